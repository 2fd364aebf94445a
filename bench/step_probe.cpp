// SPDX-License-Identifier: GPL-3.0-or-later
// Usage: step-probe [RUNS]
// The lab's own window on $DISPLAY, as the program starts it, run through RUNS whole experiments
// (default 8) that all take the longest measurement: 16 and 11 degrees, 40 + 65 = 105 steps.
// Prints one line per run, "run CPU_MS_PER_STEP CONTEXT_SWITCHES_PER_STEP POOL_THREADS_WOKEN
// DRIFT_MS CHECK_TO_COLOURS_MS", and one per step, "period MS"; bench/probe.sh sums them up.
// Under callgrind the first run's steps alone are dumped, as "steps".
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "Unit1.h"
#include "callgrind_marks.h"
#include "description_widgets.h"
#include "qt_scheduler.h"
#include "ui_Unit1.h"

namespace {

constexpr int kSteps = 105;

// Always the last choice: the coldest dry reading and the largest difference.
class LongestMeasurement final : public exercise::RandomSource {
 public:
  void seedFromClock() override {}
  int below(int n) override { return n - 1; }
};

// The screen stays as it is: the mode switch is part of the start-up figure, not of these.
class ScreenAsItIs final : public ScreenMode {
 public:
  std::optional<ScreenSize> currentSize() override { return std::nullopt; }
  std::optional<ScreenSize> SetResolution(std::uint16_t, std::uint16_t) override {
    return std::nullopt;
  }
};

// The program's scheduler, noting when each task actually ran. The tasks wait here and the
// scheduler is handed only a task's place among them, which std::function holds without an
// allocation, as it does the exercise's own steps: a wrapper holding the task itself would be
// allocated for every task at the press and freed at every step, which the program alone never
// does, and which turns glibc's allocator over in every step (the freed block overflows the
// thread's cache and is consolidated at the next paint).
class RecordingScheduler final : public exercise::Scheduler {
 public:
  RecordingScheduler() {
    // Room for every task of a measurement, so that none of these grows during its steps.
    constexpr std::size_t kRoom = 4 * kSteps;
    ran.reserve(kRoom);
    waiting_.reserve(kRoom);
    freeSlots_.reserve(kRoom);
  }
  exercise::Millis now() const override { return inner_.now(); }
  exercise::TaskId at(exercise::Millis when, std::function<void()> task) override {
    std::size_t slot = waiting_.size();
    if (freeSlots_.empty()) {
      waiting_.push_back(std::move(task));
    } else {
      slot = freeSlots_.back();
      freeSlots_.pop_back();
      waiting_[slot] = std::move(task);
    }
    return inner_.at(when, [this, slot] { run(slot); });
  }
  void cancel(exercise::TaskId id) override { inner_.cancel(id); }
  static double preciseMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  }
  std::vector<double> ran;
  std::function<void()> afterTask;

 private:
  void run(std::size_t slot) {
    ran.push_back(preciseMs());
    // Out of its place before it runs, as it may schedule others into it.
    const std::function<void()> task = std::move(waiting_[slot]);
    waiting_[slot] = nullptr;
    freeSlots_.push_back(slot);
    task();
    if (afterTask) afterTask();
  }

  QtScheduler inner_;
  std::vector<std::function<void()>> waiting_;
  std::vector<std::size_t> freeSlots_;
};

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long contextSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

// Time on the processor of each of Qt's pool threads, by thread id.
std::map<QString, long long> pooledThreads() {
  std::map<QString, long long> threads;
  for (const QString& tid :
       QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
    QFile sched(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
    if (!comm.open(QIODevice::ReadOnly) || !sched.open(QIODevice::ReadOnly)) continue;
    if (!comm.readAll().startsWith("Thread (pooled)")) continue;
    threads[tid] = sched.readAll().split(' ').first().toLongLong();
  }
  return threads;
}

int threadsWoken(const std::map<QString, long long>& before,
                 const std::map<QString, long long>& after) {
  int woken = 0;
  for (const auto& [tid, ns] : after) {
    const auto was = before.find(tid);
    if (was == before.end() || was->second != ns) ++woken;
  }
  return woken;
}

// Both wait in the event loop as the program does, sleeping until something happens.
void waitMs(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Everything waited for happens in one of the exercise's tasks.
void waitUntil(RecordingScheduler& scheduler, const std::function<bool()>& done) {
  if (done()) return;
  QEventLoop loop;
  scheduler.afterTask = [&] {
    if (done()) loop.quit();
  };
  loop.exec();
  scheduler.afterTask = nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
  QApplication application(argc, argv);
  application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  ScreenAsItIs screenMode;
  RecordingScheduler scheduler;
  LongestMeasurement random;
  TmainForm window(screenMode, scheduler, random);
  window.show();
  waitMs(1500);
  Ui::TmainForm& ui = window.controls();
  ui.Btn_exp1->click();
  waitMs(500);

  for (int run = 0; run < runs; ++run) {
    scheduler.ran.clear();
    const auto poolBefore = pooledThreads();
    const long switchesBefore = contextSwitches();
    const double cpuBefore = cpuMs();
    const double press = RecordingScheduler::preciseMs();
    if (run == 0) BENCH_STEPS_BEGIN();
    ui.Btn_izm->click();  // the first step is taken at once, inside the click
    // Every later step, and the paint of the last one.
    waitUntil(scheduler, [&] { return scheduler.ran.size() >= kSteps - 1; });
    waitMs(20);
    if (run == 0) BENCH_STEPS_END();
    const double cpu = (cpuMs() - cpuBefore) / kSteps;
    const double switches = double(contextSwitches() - switchesBefore) / kSteps;
    const int woken = threadsWoken(poolBefore, pooledThreads());
    std::vector<double> moments{press};
    moments.insert(moments.end(), scheduler.ran.begin(), scheduler.ran.begin() + (kSteps - 1));
    for (std::size_t i = 1; i < moments.size(); ++i)
      std::printf("period %.3f\n", moments[i] - moments[i - 1]);
    const double drift = std::abs(moments.back() - moments.front() - 50.0 * (kSteps - 1));

    // Answering: the right answers, then the press of "проверить" until its colours are shown.
    waitUntil(scheduler, [&] { return ui.Btn_prov->isEnabled(); });
    const exercise::Readings& r = window.experiment().readings();
    const std::array<QString, 4> right{QString::number(r.t1), QString::number(r.t2),
                                       QString::number(r.t1 - r.t2), QString::number(r.vlaz)};
    const std::array<TAnswerEdit*, 4> fields{ui.Edit_t1, ui.Edit_t2, ui.Edit_razn, ui.Edit_vlaz};
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i]->setText(right[i]);
    waitMs(100);
    QElapsedTimer checked;
    checked.start();
    ui.Btn_prov->click();
    window.repaint();  // the colours on the screen, not only in the palette
    const double check = double(checked.nsecsElapsed()) / 1e6;
    std::printf("run %.4f %.2f %d %.2f %.3f\n", cpu, switches, woken, drift, check);
    std::fflush(stdout);
    waitUntil(scheduler, [&] { return ui.Btn_zaver->isEnabled(); });
    ui.Btn_zaver->click();
    waitMs(300);
  }
  return 0;
}
