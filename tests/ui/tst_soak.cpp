// SPDX-License-Identifier: GPL-3.0-or-later
// A long lesson: ten thousand whole experiments in a row through the real window on the manual
// clock, and the memory the program holds must level off after the first hundred. The figures
// are taken where no timing can change them: Qt splits large draws over its pool of threads, and
// on a busy machine it starts more of them, each leaving a malloc arena, a cached stack and its own
// caches of freed memory behind; deleted objects wait in the event queue.
// HUMIDITY_SOAK_EXPERIMENTS sets another number (at least 200).
#include <malloc.h>

#include <QFile>
#include <QThreadPool>

#include "window_fixture.h"

namespace {

// Resident memory in KiB, as the kernel counts it.
long residentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

// Bytes the program has taken from malloc and not given back, once the objects deleted later have
// gone and the pool's threads have ended, handing their caches of freed memory back.
long heapInUse() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QThreadPool::globalInstance()->waitForDone();
  return long(mallinfo2().uordblks);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // its allocator keeps freed memory in quarantine
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

class SoakTest : public QObject {
  Q_OBJECT

 private slots:
  void tenThousandExperiments();
};

void SoakTest::tenThousandExperiments() {
  // One helper thread, started by the first split draw, however busy the machine: no load can
  // then make the pool start more of them later in the lesson. The pixels are the same.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  WindowFixture f;
  f.showAndActivate();
  Ui::TmainForm& ui = f.ui();
  ui.Btn_exp1->click();
  const std::array<TAnswerEdit*, 4> fields{ui.Edit_t1, ui.Edit_t2, ui.Edit_razn, ui.Edit_vlaz};

  // One of each of the 45 possible readings in turn; a wrong try first now and then.
  auto experiment = [&](int n) {
    const int t1 = 16 + n % 9, difference = 1 + (n / 9) % 5;
    f.random.script(t1, difference);
    QTest::mouseClick(ui.Btn_izm, Qt::LeftButton);
    f.clock.runAll();
    const exercise::Readings& r = f.window->experiment().readings();
    const std::array<QString, 4> right{QString::number(t1), QString::number(t1 - difference),
                                       QString::number(difference), QString::number(r.vlaz)};
    if (n % 7 == 0) {
      QTest::keyClicks(fields[3], QStringLiteral("1"));
      QTest::mouseClick(ui.Btn_prov, Qt::LeftButton);
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      fields[i]->setFocus(Qt::MouseFocusReason);
      fields[i]->selectAll();
      QTest::keyClick(fields[i], Qt::Key_Backspace);
      QTest::keyClicks(fields[i], right[i]);
    }
    QTest::mouseClick(ui.Btn_prov, Qt::LeftButton);
    f.clock.runAll();
    QTest::mouseClick(ui.Btn_zaver, Qt::LeftButton);
    QCoreApplication::processEvents();  // paint the page as it is now
  };

  // Resident memory and heap after the first hundred, half way and at the end.
  // A sanitizer build checks every access, not the memory figures: a thousand are plenty there.
  const int total = qEnvironmentVariableIntValue("HUMIDITY_SOAK_EXPERIMENTS") >= 200
                        ? qEnvironmentVariableIntValue("HUMIDITY_SOAK_EXPERIMENTS")
                        : (kSanitized ? 1000 : 10000);
  const std::array<int, 3> marks{100, total / 2, total};
  std::array<long, 3> rss{}, heap{};
  int n = 0;
  for (std::size_t m = 0; m < marks.size(); ++m) {
    for (; n < marks[m]; ++n) {
      experiment(n);
      if (QTest::currentTestFailed()) return;
    }
    heap[m] = heapInUse();
    rss[m] = residentKiB();
    qInfo("after %5d experiments: resident %ld KiB, heap in use %ld bytes", n, rss[m], heap[m]);
  }
  // Every experiment ended where the next one can start.
  QVERIFY(ui.Btn_izm->isEnabled() && !ui.Btn_zaver->isEnabled());
  QVERIFY(f.clock.idle());
  if (kSanitized) QSKIP("memory figures mean nothing under the address sanitizer's allocator");
  // The allocator and Qt's caches settle within the first two thousand or so; from then on
  // nothing may grow. Half the run leaking even 8 bytes an experiment would exceed this.
  QVERIFY2(heap[2] - heap[1] < 32 * 1024, "the heap grows with every experiment");
  QVERIFY2(rss[2] - rss[1] < 128, "resident memory grows with every experiment");
  // And what the first hundred left is most of what the lesson ever takes.
  QVERIFY2(heap[2] - heap[0] < 256 * 1024, "the heap keeps growing after the first hundred");
  QVERIFY2(rss[2] - rss[0] < 512, "resident memory keeps growing after the first hundred");
}

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
