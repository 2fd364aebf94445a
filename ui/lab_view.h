// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "experiment.h"
#include "window_scale.h"

class QWidget;
namespace Ui {
class TmainForm;
}

// The four pages; exactly one is shown.
enum class Page { Title, Procedure, Task, Questions };

// What the window's helpers read of it: the window and its controls, the experiment, which page
// is shown and the scale it is drawn at. The window owns all of it and outlives the view.
struct LabView {
  QWidget& window;
  Ui::TmainForm& controls;
  const exercise::Experiment& experiment;
  const Page& shownPage;
  const WindowScale& scale;
};
