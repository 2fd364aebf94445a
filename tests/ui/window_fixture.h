// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QTest>
#include <memory>

#include "Unit1.h"
#include "description_fonts.h"
#include "description_widgets.h"
#include "manual_scheduler.h"
#include "recording_screen_mode.h"
#include "scripted_random.h"
#include "tab_vlaz.h"
#include "ui_Unit1.h"

// The real window on a manual clock, a scripted random source and a recorded screen mode.
struct WindowFixture {
  explicit WindowFixture(ScreenSize start = {1920, 1080},
                         std::vector<ScreenSize> offered = {{1920, 1080},
                                                            {1600, 900},
                                                            {1280, 1024}})
      : screen(start, std::move(offered)) {
    window = std::make_unique<TmainForm>(screen, clock, random);
  }
  Ui::TmainForm& ui() { return window->controls(); }
  // Sends a key to whatever holds the keyboard focus, as typing does.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : window.get(), key, modifiers);
  }
  void showAndActivate() {
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
  }

  // What the window system was given, one pixel per device pixel: the offscreen platform keeps
  // it in the backing store. Null where the backing store is not an image.
  QImage shownOnScreen() const {
    QPaintDevice* device = window->backingStore()->paintDevice();
    if (device->devType() != QInternal::Image) return {};
    return devicePixels(*static_cast<QImage*>(device));
  }
  // What painting the whole window draws, the same way.
  QImage wholeRepaint() const { return devicePixels(window->grab().toImage()); }

  RecordingScreenMode screen;
  exercise::ManualScheduler clock;
  ScriptedRandom random;
  std::unique_ptr<TmainForm> window;

 private:
  static QImage devicePixels(QImage image) {
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_RGB32);
  }
};
