// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAccessibleInterface;

// Tells AT-SPI clients that an object was shown or hidden: its "showing" and its "visible"
// state, both. Qt's bridge has events for "showing" only (ObjectShow, ObjectHide), so a client
// that caches states, as Orca does, would keep a "visible" that is no longer true and go on
// treating a shown page as hidden. The "visible" change is sent on the bridge's own connection,
// so that it comes from the same application as the object's other events; where the bridge is
// not connected (no assistive technology), nothing is sent.
void tellShownState(QAccessibleInterface* object, bool shown);
