// SPDX-License-Identifier: GPL-3.0-or-later
// Usage: step-probe [RUNS]
// The lab's own window on $DISPLAY, as the program starts it, run through RUNS whole experiments
// (default 8) that all take the longest measurement: 16 and 11 degrees, 40 + 65 = 105 steps.
// Prints one line per figure: name, median over the runs (step periods: over all steps), unit.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "Unit1.h"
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

// The program's scheduler, noting when each task actually ran.
class RecordingScheduler final : public exercise::Scheduler {
 public:
  exercise::Millis now() const override { return inner_.now(); }
  exercise::TaskId at(exercise::Millis when, std::function<void()> task) override {
    return inner_.at(when, [this, task = std::move(task)] {
      ran.push_back(preciseMs());
      task();
      if (afterTask) afterTask();
    });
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
  QtScheduler inner_;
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

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return 0;
  return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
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

  std::vector<double> cpu, switches, woken, periods, drift, check;
  for (int run = 0; run < runs; ++run) {
    scheduler.ran.clear();
    const auto poolBefore = pooledThreads();
    const long switchesBefore = contextSwitches();
    const double cpuBefore = cpuMs();
    const double press = RecordingScheduler::preciseMs();
    ui.Btn_izm->click();  // the first step is taken at once, inside the click
    // Every later step, and the paint of the last one.
    waitUntil(scheduler, [&] { return scheduler.ran.size() >= kSteps - 1; });
    waitMs(20);
    cpu.push_back((cpuMs() - cpuBefore) / kSteps);
    switches.push_back(double(contextSwitches() - switchesBefore) / kSteps);
    woken.push_back(threadsWoken(poolBefore, pooledThreads()));
    std::vector<double> moments{press};
    moments.insert(moments.end(), scheduler.ran.begin(), scheduler.ran.begin() + (kSteps - 1));
    for (std::size_t i = 1; i < moments.size(); ++i) periods.push_back(moments[i] - moments[i - 1]);
    drift.push_back(std::abs(moments.back() - moments.front() - 50.0 * (kSteps - 1)));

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
    check.push_back(double(checked.nsecsElapsed()) / 1e6);
    waitUntil(scheduler, [&] { return ui.Btn_zaver->isEnabled(); });
    ui.Btn_zaver->click();
    waitMs(300);
  }
  std::printf("cpu_per_step %.3f ms\n", median(cpu));
  std::printf("switches_per_step %.1f\n", median(switches));
  std::printf("pool_threads_woken %.0f\n", *std::max_element(woken.begin(), woken.end()));
  std::printf("step_period_median %.2f ms\n", median(periods));
  std::printf("step_period_p99 %.2f ms\n", percentile(periods, 0.99));
  std::printf("drift_max %.1f ms\n", *std::max_element(drift.begin(), drift.end()));
  std::printf("check_to_colours %.2f ms\n", median(check));
  std::fflush(stdout);
  return 0;
}
