// SPDX-License-Identifier: GPL-3.0-or-later
// Usage: bare-window [STEPS]
// The reference for the figures: a window of the lab's client size with as many controls of the
// same kinds, in the same style, and no logic, pictures or fonts of its own. With STEPS it then
// repaints an 18 x 3 strip of a plain filled place every 50 ms, where a column step uncovers
// one, STEPS times, prints "cpu_per_step MS ms" and ends: the floor of Qt for one step.
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "callgrind_marks.h"

namespace {
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.setFixedSize(1184, 812);

  // Four pages in one place, one of them shown, as the lab has.
  QGroupBox* shown = nullptr;
  for (int page = 0; page < 4; ++page) {
    auto* box = new QGroupBox(QStringLiteral("page %1").arg(page), &window);
    box->setGeometry(8, 8, page == 0 ? 1000 : 0, 800);
    if (!shown) shown = box;
  }
  // 16 labels, 8 frames and 7 empty picture places on the shown page.
  for (int i = 0; i < 16; ++i)
    (new QLabel(QStringLiteral("label %1").arg(i), shown))->setGeometry(16, 24 + 40 * i, 240, 32);
  for (int i = 0; i < 8; ++i) {
    auto* frame = new QFrame(shown);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(280, 240 + 56 * i, 200, 48);
  }
  for (int i = 0; i < 7; ++i) (new QLabel(shown))->setGeometry(520, 240 + 64 * i, 200, 56);
  // Four fields where the lab's answer fields are, its three exercise buttons below them.
  for (int i = 0; i < 4; ++i) (new QLineEdit(shown))->setGeometry(296 + 170 * i, 176, 121, 33);
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(QStringLiteral("button %1").arg(i), shown);
    button->setGeometry(288 + 168 * i, 712, 160, 28);
    button->setFocusPolicy(Qt::NoFocus);
  }
  // And the five page buttons beside the pages.
  QPushButton* first = nullptr;
  for (int i = 0; i < 5; ++i) {
    auto* button = new QPushButton(QStringLiteral("page %1").arg(i), &window);
    button->setGeometry(1012, i < 4 ? 580 + 32 * i : 766, 160, 28);
    if (!first) first = button;
  }
  // The focus starts on a button, as the lab's does: no cursor blinks until a field is clicked.
  first->setFocus();

  window.show();
  const int steps = argc > 1 ? std::atoi(argv[1]) : 0;
  if (steps <= 0) return application.exec();
  // A plain filled place where the lab's column stands: what Qt does for a strip at the least.
  QWidget lane(shown);
  lane.setGeometry(57, 219, 18, 420);
  lane.setAutoFillBackground(true);
  lane.show();

  // As the lab's step probe does: the window has settled, then every step and the last one's paint.
  double cpuStart = 0;
  int done = 0;
  QTimer step;
  step.setTimerType(Qt::PreciseTimer);
  step.setInterval(50);
  QObject::connect(&step, &QTimer::timeout, [&] {
    lane.update(0, 3 * done++, 18, 3);
    if (done < steps) return;
    step.stop();
    QTimer::singleShot(20, [&] {
      const double cpu = cpuMs() - cpuStart;
      BENCH_STEPS_END();
      std::printf("cpu_per_step %.4f ms\n", cpu / steps);
      std::fflush(stdout);
      application.quit();
    });
  });
  QTimer::singleShot(1500, [&] {
    BENCH_STEPS_BEGIN();
    cpuStart = cpuMs();
    lane.update(0, 3 * done++, 18, 3);
    step.start();
  });
  return application.exec();
}
