// SPDX-License-Identifier: GPL-3.0-or-later
// Holding stderr while the window system starts: what any writer puts there is given back
// whole, stderr is itself again afterwards, a closed stderr stays closed, and a sanitizer's
// report during the hold still gets out.
#include <QtTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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

}  // namespace

class TestHeldStderr : public QObject {
  Q_OBJECT

 private slots:
  // libxcb writes to the descriptor itself, Qt through stdio, a thread of the start on its own.
  void givesWhatEveryWriterWroteAndPutsStderrBack() {
    StderrIntoFile stderrItself;
    QVERIFY(stderrItself.isOpen());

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

  void aSanitizersReportOutlivesTheHold() {
#ifndef __SANITIZE_ADDRESS__
    QSKIP("only a build with AddressSanitizer has a report to give");
#else
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(ends[1], STDERR_FILENO);
      ::close(ends[0]);
      HeldStderr hold;
      writeToDescriptor("held before the fault\n");
      char* volatile bytes = new char[4];
      // One past the end: the sanitizer reports and ends the process.
      ::_exit(bytes[4]);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(ends[0], buffer, sizeof buffer)) > 0) said.append(buffer, count);
    ::close(ends[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) != 0, qPrintable(QString::number(status)));
    const QByteArray text = QByteArray::fromStdString(said);
    QVERIFY2(text.startsWith("held before the fault\n"), text.left(200).constData());
    QVERIFY2(text.contains("AddressSanitizer: heap-buffer-overflow"), text.left(400).constData());
#endif
  }
};

QTEST_APPLESS_MAIN(TestHeldStderr)
#include "tst_held_stderr.moc"
