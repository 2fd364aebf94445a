// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QIcon>
#include <QtGlobal>

#include "held_stderr.h"

namespace startup {

// While it lives, a fatal Qt error (a window system that cannot be started) prints one line and
// ends the program instead of aborting it, and stderr is held: once released, what was written
// meanwhile goes out; on such an error, it goes out only where the display is not the cause.
class PlatformStartGuard {
 public:
  PlatformStartGuard();
  ~PlatformStartGuard();
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
  void release();

 private:
  HeldStderr held_;
  QtMessageHandler previous_;
  bool active_ = true;
};

}  // namespace startup

class QWidget;

// The program's application object: the guarded start, then its name, version, domain and
// desktop entry.
class HumidityLabApplication : private startup::PlatformStartGuard, public QApplication {
 public:
  HumidityLabApplication(int& argc, char** argv);
  // Gives the application icon once the first frame of `window` is painted.
  void giveIconOnceShown(QWidget& window);
  // The icon in every size the icon theme has.
  static QIcon labIcon();

 private:
  class FirstPaint : public QObject {
   public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
  };
};
