// SPDX-License-Identifier: GPL-3.0-or-later
// Holding stderr while the window system starts: what any writer puts there is given back
// whole, stderr is itself again afterwards, a closed stderr stays closed, and a death during the
// hold (an abort, a crash, a sanitizer's report) still gets it out.
#include <QtTest>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "held_stderr.h"

namespace {

std::string contents(int descriptor) {
  std::string text;
  char buffer[256];
  ssize_t count;
  off_t offset = 0;
  while ((count = ::pread(descriptor, buffer, sizeof buffer, offset)) > 0) {
    text.append(buffer, std::size_t(count));
    offset += count;
  }
  return text;
}

void writeToDescriptor(const char* text) {
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Puts the test's own stderr aside for the length of one test, and back afterwards.
class OwnStderrAside {
 public:
  OwnStderrAside() : saved_(::dup(STDERR_FILENO)) {}
  ~OwnStderrAside() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

// stderr itself for one test: a file, read back with written().
class StderrIntoFile : OwnStderrAside {
 public:
  bool isOpen() { return file_.open() && ::dup2(file_.handle(), STDERR_FILENO) == STDERR_FILENO; }
  QByteArray written() { return QByteArray::fromStdString(contents(file_.handle())); }

 private:
  QTemporaryFile file_;
};

// Present in a build with UndefinedBehaviorSanitizer that does not recover.
extern "C" void __ubsan_handle_add_overflow_abort() __attribute__((weak));

enum class Death { Abort, Crash, CrashWithHandlerBefore, HeapOverflow, SignedOverflow };

void saySoAndEnd(int) {
  writeToDescriptor("handler before\n");
  ::_exit(3);
}

[[noreturn]] void dieWhileHolding(Death death) {
  if (death == Death::CrashWithHandlerBefore) std::signal(SIGSEGV, saySoAndEnd);
  // Not a null pointer, which the undefined behaviour sanitizer would report first.
  void* const noAccess = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  HeldStderr hold;
  writeToDescriptor("held before the death\n");
  switch (death) {
    case Death::Abort:
      std::abort();
    case Death::Crash:
    case Death::CrashWithHandlerBefore:
      *static_cast<volatile int*>(noAccess) = 1;
      break;
    case Death::HeapOverflow: {
      char* volatile bytes = new char[4];
      // One past the end: the sanitizer reports and ends the process.
      ::_exit(bytes[4]);
    }
    case Death::SignedOverflow: {
      volatile int largest = std::numeric_limits<int>::max();
      ::_exit(largest + 1);
    }
  }
  ::_exit(99);
}

}  // namespace

class TestHeldStderr : public QObject {
  Q_OBJECT

 private slots:
  // libxcb writes to the descriptor itself, Qt through stdio, a thread of the start on its own.
  void givesWhatEveryWriterWroteAndPutsStderrBack() {
    StderrIntoFile stderrItself;
    QVERIFY(stderrItself.isOpen());

    struct sigaction before {};
    ::sigaction(SIGSEGV, nullptr, &before);
    std::string held;
    {
      HeldStderr hold;
      writeToDescriptor("descriptor\n");
      std::fputs("stdio\n", stderr);
      std::thread([] { writeToDescriptor("thread\n"); }).join();
      held = hold.take();
      writeToDescriptor("after\n");
    }
    QCOMPARE(QByteArray::fromStdString(held), QByteArray("descriptor\nstdio\nthread\n"));
    QCOMPARE(stderrItself.written(), QByteArray("after\n"));
    struct sigaction after {};
    ::sigaction(SIGSEGV, nullptr, &after);
    QVERIFY(after.sa_handler == before.sa_handler);
  }

  // What is not taken is dropped: the program says why the display failed it instead.
  void dropsWhatIsNotTaken() {
    StderrIntoFile stderrItself;
    QVERIFY(stderrItself.isOpen());
    {
      HeldStderr hold;
      writeToDescriptor("dropped\n");
    }
    writeToDescriptor("after\n");
    QCOMPARE(stderrItself.written(), QByteArray("after\n"));
  }

  // A launcher may leave stderr closed: nothing is held, and no file of ours takes its place.
  void leavesAClosedStderrClosed() {
    OwnStderrAside aside;
    ::close(STDERR_FILENO);
    HeldStderr hold;
    QCOMPARE(::fcntl(STDERR_FILENO, F_GETFD), -1);
    QCOMPARE(hold.take(), std::string());
    QCOMPARE(::fcntl(STDERR_FILENO, F_GETFD), -1);
  }

  // Qt aborts after a warning with QT_FATAL_WARNINGS, a plugin may crash, a sanitizer reports:
  // the held lines are what says why, and whoever had the signal before still has it.
  void aDeathDuringTheHoldGivesWhatWasHeld_data() {
    QTest::addColumn<int>("death");
    QTest::addColumn<QByteArray>("thenSaid");
    QTest::addColumn<int>("exitStatus");  // 0: killed by the signal instead
    QTest::addColumn<int>("signal");
    QTest::newRow("abort") << int(Death::Abort) << QByteArray() << 0 << SIGABRT;
    QTest::newRow("a handler before the hold")
        << int(Death::CrashWithHandlerBefore) << QByteArray("handler before\n") << 3 << 0;
#ifdef __SANITIZE_ADDRESS__
    QTest::newRow("crash") << int(Death::Crash) << QByteArray("AddressSanitizer: SEGV") << 1 << 0;
    QTest::newRow("address sanitizer")
        << int(Death::HeapOverflow) << QByteArray("AddressSanitizer: heap-buffer-overflow") << 1
        << 0;
#else
    QTest::newRow("crash") << int(Death::Crash) << QByteArray() << 0 << SIGSEGV;
#endif
    if (__ubsan_handle_add_overflow_abort)
      QTest::newRow("undefined behaviour sanitizer")
          << int(Death::SignedOverflow) << QByteArray("runtime error: signed integer overflow") << 1
          << 0;
  }
  void aDeathDuringTheHoldGivesWhatWasHeld() {
    QFETCH(int, death);
    QFETCH(QByteArray, thenSaid);
    QFETCH(int, exitStatus);
    QFETCH(int, signal);
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(ends[1], STDERR_FILENO);
      ::close(ends[0]);
      dieWhileHolding(Death(death));
    }
    ::close(ends[1]);
    std::string said;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(ends[0], buffer, sizeof buffer)) > 0) said.append(buffer, count);
    ::close(ends[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    const QByteArray text = QByteArray::fromStdString(said);
    QVERIFY2(text.startsWith("held before the death\n"), text.left(200).constData());
    QVERIFY2(text.contains(thenSaid), text.left(400).constData());
    if (exitStatus != 0) {
      QVERIFY2(WIFEXITED(status), qPrintable(QString::number(status)));
      QCOMPARE(WEXITSTATUS(status), exitStatus);
    } else {
      QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status)));
      QCOMPARE(WTERMSIG(status), signal);
    }
  }
};

QTEST_APPLESS_MAIN(TestHeldStderr)
#include "tst_held_stderr.moc"
