// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a window manager runs, and the frame it will put round the window, asked before the
// window is made, against a real X server: with none, with the names a manager leaves on the root
// window planted by hand, and with openbox and xfwm4 themselves, whose frame asked ahead must be
// the one a window with the same hints really gets. Runs on the throwaway server that
// with_dummy_xorg.sh starts, inside a session bus of its own (xfwm4 does not start without one).
#include <QtTest>

#include <QProcess>
#include <QWidget>

#include <cstring>
#include <optional>

#include <xcb/xcb.h>

#include "frame_hints.h"
#include "xcb_reply.h"

namespace {

// The test's own connection, apart from Qt's, for planting names and reading what the window
// manager wrote.
class Connection {
 public:
  Connection() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~Connection() { xcb_disconnect(connection_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ok() const { return !xcb_connection_has_error(connection_); }
  xcb_window_t root() const {
    return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }

  xcb_atom_t atom(const char* name) {
    const auto reply = xcbreply::ask(connection_, xcb_intern_atom, xcb_intern_atom_reply,
                                     std::uint8_t(0), std::uint16_t(std::strlen(name)), name);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  }

  xcb_window_t newWindow() {
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
  }
  void destroy(xcb_window_t window) { xcb_destroy_window(connection_, window); }

  // _NET_SUPPORTING_WM_CHECK on `window`, naming `named`.
  void name(xcb_window_t window, xcb_window_t named) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, checkAtom(), XCB_ATOM_WINDOW,
                        32, 1, &named);
  }
  void unname(xcb_window_t window) { xcb_delete_property(connection_, window, checkAtom()); }
  bool rootNamesAWindow() { return cardinals(root(), checkAtom(), XCB_ATOM_WINDOW, 1).has_value(); }

  // The first `count` 32-bit values of a property, if it has as many.
  std::optional<QList<std::uint32_t>> cardinals(xcb_window_t window, xcb_atom_t name,
                                                xcb_atom_t type, unsigned count) {
    const auto reply = xcbreply::ask(connection_, xcb_get_property, xcb_get_property_reply,
                                     std::uint8_t(0), window, name, type, std::uint32_t(0), count);
    if (!reply || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < int(4 * count))
      return std::nullopt;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return QList<std::uint32_t>(data, data + count);
  }

  // Done on the server once this returns.
  void sync() { xcbreply::ask(connection_, xcb_get_input_focus, xcb_get_input_focus_reply); }

 private:
  xcb_atom_t checkAtom() { return atom("_NET_SUPPORTING_WM_CHECK"); }
  xcb_connection_t* connection_;
};

// A window manager started by the test, stopped by its own process id.
class Manager {
 public:
  explicit Manager(const QString& program) {
    // Their warnings (no session manager, no GL) are about this bare session, not the test.
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(program, {});
  }
  ~Manager() { stop(); }
  bool started() { return process_.waitForStarted(5000); }
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

 private:
  QProcess process_;
};

// "nothing known", "no frame" or the frame's sides, for comparing and for the failure's message.
QString describe(const std::optional<QMargins>& frame) {
  if (!frame) return QStringLiteral("nothing known");
  if (frame->isNull()) return QStringLiteral("no frame");
  return QStringLiteral("left %1, top %2, right %3, bottom %4")
      .arg(frame->left())
      .arg(frame->top())
      .arg(frame->right())
      .arg(frame->bottom());
}

// The frame a window manager says it has put round a window, as QMargins.
std::optional<QMargins> frameExtents(Connection& x, xcb_window_t window) {
  const auto got = x.cardinals(window, x.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
  if (!got) return std::nullopt;
  // left, right, top, bottom
  return QMargins(int(got->at(0)), int(got->at(2)), int(got->at(1)), int(got->at(3)));
}

}  // namespace

class FrameHintsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void plantedNames_data();
  void plantedNames();
  void realManagers_data();
  void realManagers();

 private:
  Connection x_;
};

void FrameHintsTest::initTestCase() {
  QVERIFY2(x_.ok(), "no X server: run under with_dummy_xorg.sh");
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QVERIFY2(!x_.rootNamesAWindow(), "a window manager already runs on the test's server");
}

void FrameHintsTest::cleanup() {
  x_.unname(x_.root());
  x_.sync();
}

enum class Planted { Nothing, GoneWindow, WindowNamingNothing, WindowNamingAnother, SilentManager };
Q_DECLARE_METATYPE(Planted)

void FrameHintsTest::plantedNames_data() {
  QTest::addColumn<Planted>("planted");
  QTest::addColumn<bool>("runs");
  QTest::addColumn<QString>("frame");

  QTest::newRow("no name on the root window")
      << Planted::Nothing << false << QStringLiteral("no frame");
  // What a manager that has ended leaves behind.
  QTest::newRow("the root names a window that has gone")
      << Planted::GoneWindow << false << QStringLiteral("no frame");
  QTest::newRow("the named window does not name itself")
      << Planted::WindowNamingNothing << false << QStringLiteral("no frame");
  QTest::newRow("the named window names another")
      << Planted::WindowNamingAnother << false << QStringLiteral("no frame");
  // A manager that never answers a request for the frame it will draw.
  QTest::newRow("a manager that does not answer")
      << Planted::SilentManager << true << QStringLiteral("nothing known");
}

void FrameHintsTest::plantedNames() {
  QFETCH(Planted, planted);
  QFETCH(bool, runs);
  QFETCH(QString, frame);

  const xcb_window_t named = x_.newWindow();
  const xcb_window_t other = x_.newWindow();
  if (planted != Planted::Nothing) x_.name(x_.root(), named);
  if (planted == Planted::GoneWindow) x_.destroy(named);
  if (planted == Planted::WindowNamingAnother) {
    x_.name(named, other);
    x_.name(other, other);
  }
  if (planted == Planted::SilentManager) x_.name(named, named);
  x_.sync();

  // Looked for once, as the start does, and handed on.
  const bool managed = windowManagerRuns();
  QCOMPARE(managed, runs);
  QElapsedTimer asked;
  asked.start();
  QCOMPARE(describe(frameToCome(managed)), frame);
  // The start waits for an answer a quarter of a second at most, and not at all with no manager.
  if (runs)
    QVERIFY2(asked.elapsed() >= 250 && asked.elapsed() < 1000,
             qPrintable(QString::number(asked.elapsed())));
  else
    QVERIFY2(asked.elapsed() < 200, qPrintable(QString::number(asked.elapsed())));

  if (planted != Planted::GoneWindow) x_.destroy(named);
  x_.destroy(other);
}

void FrameHintsTest::realManagers_data() {
  QTest::addColumn<QString>("manager");
  QTest::newRow("openbox") << QStringLiteral("openbox");
  QTest::newRow("xfwm4") << QStringLiteral("xfwm4");
}

void FrameHintsTest::realManagers() {
  QFETCH(QString, manager);
  QVERIFY2(!QStandardPaths::findExecutable(manager).isEmpty(),
           qPrintable(manager + " is not installed"));

  {
    Manager running(manager);
    QVERIFY(running.started());
    QVERIFY2(QTest::qWaitFor([this] { return x_.rootNamesAWindow(); }, 20000),
             "the window manager did not name itself on the root window");
    QVERIFY(windowManagerRuns());
    // openbox names itself a moment before it answers requests for a frame: asked until it does.
    std::optional<QMargins> ahead;
    QVERIFY2(QTest::qWaitFor([&] { return (ahead = frameToCome(windowManagerRuns())).has_value(); },
                             20000),
             "the window manager did not say which frame it will draw");

    // A window with the same hints, shown: the frame it gets is the frame asked ahead.
    QWidget window;
    window.setFixedSize(400, 300);
    window.winId();
    askForCloseBoxOnly(window);
    window.show();
    const auto id = xcb_window_t(window.winId());
    std::optional<QMargins> got;
    QVERIFY2(QTest::qWaitFor([&] { return (got = frameExtents(x_, id)).has_value(); }, 20000),
             "the window manager put no frame round the window");
    QCOMPARE(describe(ahead), describe(got));
    // A title bar: the hints ask for a title and a border.
    QVERIFY2(got->top() > got->left(), qPrintable(describe(got)));
  }
  // Once the manager has ended, whatever it left on the root window names no manager.
  QVERIFY(QTest::qWaitFor([] { return !windowManagerRuns(); }, 5000));
  QCOMPARE(describe(frameToCome(windowManagerRuns())), QStringLiteral("no frame"));
}

QTEST_MAIN(FrameHintsTest)
#include "tst_frame_hints.moc"
