// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// Qt's own texts (the answer fields' context menu, for one) in Russian like every other text of
// the window, whatever language the user's session asks for. Returns false when Qt's Russian
// translation is not installed; the texts then stay English.
bool installQtRussian(QCoreApplication& application);
