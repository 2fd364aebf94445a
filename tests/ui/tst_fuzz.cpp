// SPDX-License-Identifier: GPL-3.0-or-later
// Random pupils: a fixed-seed stream of clicks, keys, pastes, page switches, clock advances and
// close requests through the real window on the manual clock, with the page's rules checked after
// every single event. HUMIDITY_FUZZ_EVENTS sets the number of events (default 100000).
#include <QClipboard>
#include <random>

#include "window_fixture.h"

namespace {

using exercise::State;

// What the task page shows in each state, as the page's state table lists it.
struct Row {
  State state;
  bool izm, prov, zaver, fields, fieldsEmpty, prompt, timer;
};
constexpr Row kStateTable[] = {
    {State::Ready, true, false, false, false, true, false, false},
    {State::Measuring, true, false, false, false, false, false, false},
    {State::Prompting, true, false, false, true, false, true, true},
    {State::Answering, false, true, false, true, false, false, false},
    {State::Passed, false, false, true, true, false, false, false},
};

const char* name(State state) {
  constexpr const char* names[] = {"Ready", "Measuring", "Prompting", "Answering", "Passed"};
  return names[int(state)];
}

// The experiment's own random source, seeded from the fuzzer instead of the clock.
class SeededRandom final : public exercise::RandomSource {
 public:
  explicit SeededRandom(std::mt19937& engine) : engine_(engine) {}
  void seedFromClock() override {}
  int below(int n) override { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

 private:
  std::mt19937& engine_;
};

// Texts a pupil might type or paste: odd, long, control characters, other scripts.
const QStringList kOddTexts = {
    QStringLiteral("22"),
    QStringLiteral("2,5"),
    QStringLiteral("1.5"),
    QStringLiteral("-3"),
    QStringLiteral("ошибка"),
    QStringLiteral("  7 "),
    QStringLiteral("\t\r\n"),
    QString(QChar(0)) + QStringLiteral("x"),
    QString::fromUcs4(U"\U0001F321\U0001F4A7"),  // outside the basic plane: surrogate pairs
    QStringLiteral("e\u0301\u0308"),             // combining marks
    QStringLiteral("\u202E12"),                  // right-to-left override
    QString(300, QLatin1Char('9')),
    QString(70000, QChar(0x0416)),
    QStringLiteral("%1%n%s"),
    QStringLiteral("1,2,3,4,5,6"),
};

// One window of a run, on the manual clock, with a recorded screen mode.
struct Lab {
  explicit Lab(std::mt19937& engine)
      : screen({1920, 1080}, {{1920, 1080}, {1600, 900}}), random(engine) {
    window = std::make_unique<TmainForm>(screen, clock, random);
  }
  Ui::TmainForm& ui() { return window->controls(); }
  exercise::Experiment& experiment() { return window->experiment(); }

  RecordingScreenMode screen;
  exercise::ManualScheduler clock;
  SeededRandom random;
  std::unique_ptr<TmainForm> window;
};

QtMessageHandler testHandler = nullptr;

// Random text in scripts that no installed font shapes makes Qt say so once per font and
// script; that is the machine's fonts, not the program.
void quietAboutFonts(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("OpenType support missing"))) return;
  testHandler(type, context, message);
}

}  // namespace

class FuzzTest : public QObject {
  Q_OBJECT

 private slots:
  void randomPupils();

 private:
  void startRun();
  void endRun();
  void checkPage(const char* event, bool clockEvent);
  void randomEvent(std::string& what);
  void clickSomewhere(std::string& what);
  void typeKey(std::string& what);
  void paste(std::string& what);
  void typeRightAnswer(std::string& what);
  QString randomText();

  std::mt19937 engine_{20261222u};
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

  std::unique_ptr<Lab> f_;
  State previous_ = State::Ready;
  bool closeAsked_ = false;
  long long event_ = 0;
  std::string last_;  // the latest event, for the failure message
  // What the stream reached, so a change that starves it of a path is noticed.
  int runs_ = 0, measurements_ = 0, passes_ = 0, finishes_ = 0, closesDuringMeasurement_ = 0;
};

void FuzzTest::startRun() {
  f_ = std::make_unique<Lab>(engine_);
  f_->window->show();
  f_->window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(f_->window.get()));
  previous_ = State::Ready;
  closeAsked_ = false;
  ++runs_;
}

void FuzzTest::endRun() {
  const ScreenSize start{1920, 1080};
  QVERIFY2(
      f_->experiment().state() != State::Measuring,
      ("the window closed mid-measurement at event " + std::to_string(event_) + " (" + last_ + ")")
          .c_str());
  f_->window.reset();
  QCOMPARE(f_->screen.requests.back(), start);
  // Nothing of the gone window may still be waiting to run.
  QVERIFY(f_->clock.idle());
  f_.reset();
}

void FuzzTest::checkPage(const char* event, bool clockEvent) {
  TmainForm& window = *f_->window;
  Ui::TmainForm& ui = f_->ui();
  const State state = window.experiment().state();
  const std::string where = "after event " + std::to_string(event_) + " (" + event + ") in " +
                            name(state) + " from " + name(previous_);

  const Row* row = nullptr;
  for (const Row& each : kStateTable)
    if (each.state == state) row = &each;
  QVERIFY2(row, where.c_str());
  const std::array<TAnswerEdit*, 4> fields{ui.Edit_t1, ui.Edit_t2, ui.Edit_razn, ui.Edit_vlaz};
  QVERIFY2(ui.Btn_izm->isEnabled() == row->izm, where.c_str());
  QVERIFY2(ui.Btn_prov->isEnabled() == row->prov, where.c_str());
  QVERIFY2(ui.Btn_zaver->isEnabled() == row->zaver, where.c_str());
  QVERIFY2(ui.Lbl_rez->isVisibleTo(ui.GB2) == row->prompt, where.c_str());
  // The prompt's timer is the only thing a prompting page waits for; a ready one waits for none.
  if (row->timer) QVERIFY2(!f_->clock.idle(), where.c_str());
  if (state == State::Ready) QVERIFY2(f_->clock.idle(), where.c_str());
  for (TAnswerEdit* field : fields) {
    QVERIFY2(field->isEnabled() == row->fields, where.c_str());
    if (row->fieldsEmpty) QVERIFY2(field->text().isEmpty(), where.c_str());
    // Only the check's own word may be longer than what typing and pasting let in; the limit
    // counts code points, so an emoji is one character.
    const bool fits =
        field->text().toUcs4().size() <= 5 || field->text() == QStringLiteral("ошибка");
    QVERIFY2(fits, (where + ": " + field->objectName().toStdString() + " holds \"" +
                    field->text().left(12).toStdString() + "\"")
                       .c_str());
  }

  // The only moves go round Ready, Measuring, Prompting, Answering, Passed; one clock advance
  // may end a measurement and its prompt together.
  const int forward = (int(state) - int(previous_) + 5) % 5;
  QVERIFY2(forward <= (clockEvent ? 2 : 1), where.c_str());
  if (previous_ == State::Ready && state == State::Measuring) ++measurements_;
  if (previous_ == State::Answering && state == State::Passed) ++passes_;
  if (previous_ == State::Passed && state == State::Ready) ++finishes_;
  previous_ = state;

  const int dry = ui.Img_t1->y(), wet = ui.Img_t2->y();
  switch (state) {
    case State::Ready:
      QVERIFY2(dry == 219 && wet == 219, where.c_str());
      break;
    case State::Measuring:
      for (int top : {dry, wet})
        QVERIFY2(top >= 219 && top <= 414 && (top - 219) % 3 == 0, where.c_str());
      break;
    default: {
      const exercise::Readings& r = window.experiment().readings();
      QVERIFY2(dry == 579 - 15 * r.t1 && wet == 579 - 15 * r.t2, where.c_str());
    }
  }
}

QString FuzzTest::randomText() {
  if (pick(3) == 0) return kOddTexts[pick(int(kOddTexts.size()))];
  QString text;
  const int length = pick(4) == 0 ? 1 + pick(40) : 1 + pick(7);
  for (int i = 0; i < length; ++i) {
    switch (pick(5)) {
      case 0:
        text += QChar(u'0' + pick(10));
        break;
      case 1:
        text += QChar(pick(32));
        break;  // control characters
      case 2:
        text += QChar(u'а' + pick(32));
        break;
      case 3:
        text += QLatin1Char(",.-+ eE"[pick(7)]);
        break;
      default:
        text += QChar(0x20 + pick(0x3000));
        break;
    }
  }
  return text;
}

void FuzzTest::clickSomewhere(std::string& what) {
  // Clicks land where a pupil's would: on whatever is on top at a point of a shown control.
  TmainForm* window = f_->window.get();
  const QList<QWidget*> controls = window->findChildren<QWidget*>();
  QWidget* control = controls[pick(int(controls.size()))];
  if (!control->isVisible() || control->width() < 1 || control->height() < 1) {
    what = "click on nothing";
    return;
  }
  const QPoint inControl(pick(control->width()), pick(control->height()));
  const QPoint inWindow = control->mapTo(window, inControl);
  QWidget* hit = window->childAt(inWindow);
  if (!hit) hit = window;
  what = "click on " + hit->objectName().toStdString();
  const Qt::MouseButton button = pick(8) == 0 ? Qt::RightButton : Qt::LeftButton;
  QTest::mouseClick(hit, button, Qt::NoModifier, hit->mapFrom(window, inWindow));
}

void FuzzTest::typeKey(std::string& what) {
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  };
  static const Key keys[] = {
      {Qt::Key_Tab, Qt::NoModifier, "\t"},
      {Qt::Key_Backtab, Qt::ShiftModifier, ""},
      {Qt::Key_Left, Qt::NoModifier, ""},
      {Qt::Key_Right, Qt::NoModifier, ""},
      {Qt::Key_Up, Qt::NoModifier, ""},
      {Qt::Key_Down, Qt::NoModifier, ""},
      {Qt::Key_Return, Qt::NoModifier, "\r"},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r"},
      {Qt::Key_Space, Qt::NoModifier, " "},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b"},
      {Qt::Key_Backspace, Qt::NoModifier, "\b"},
      {Qt::Key_Delete, Qt::NoModifier, "\x7f"},
      {Qt::Key_Home, Qt::NoModifier, ""},
      {Qt::Key_End, Qt::ShiftModifier, ""},
      {Qt::Key_A, Qt::ControlModifier, "\x01"},
      {Qt::Key_C, Qt::ControlModifier, "\x03"},
      {Qt::Key_X, Qt::ControlModifier, "\x18"},
      {Qt::Key_Z, Qt::ControlModifier, "\x1a"},
      {Qt::Key_Y, Qt::ControlModifier, "\x19"},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a"},
      {Qt::Key_Period, Qt::NoModifier, "."},
      {Qt::Key_Comma, Qt::NoModifier, ","},
      {Qt::Key_F4, Qt::AltModifier, ""},
      // The speed buttons' keys: "измерить", "проверить", "завершить".
      {Qt::Key_F5, Qt::NoModifier, ""},
      {Qt::Key_F6, Qt::NoModifier, ""},
      {Qt::Key_F7, Qt::NoModifier, ""},
  };
  QWidget* focused = QApplication::focusWidget();
  if (!focused) focused = f_->window.get();
  if (pick(3) == 0) {
    const Key& key = keys[pick(int(std::size(keys)))];
    what = "key " + std::to_string(key.key) + " to " + focused->objectName().toStdString();
    QTest::sendKeyEvent(QTest::Click, focused, key.key, QString::fromLatin1(key.text),
                        key.modifiers);
    return;
  }
  // A typed character: the key code a keyboard would give for it, and the text it types.
  const QString text = randomText().left(pick(4) == 0 ? 2 : 1);
  const QChar first = text.isEmpty() ? QChar() : text.front();
  Qt::Key code = Qt::Key_unknown;
  if (first.isDigit() && first.unicode() < 128) code = Qt::Key(Qt::Key_0 + (first.unicode() - '0'));
  what =
      "typed U+" + std::to_string(first.unicode()) + " to " + focused->objectName().toStdString();
  QTest::sendKeyEvent(QTest::Click, focused, code, text, Qt::NoModifier);
}

void FuzzTest::paste(std::string& what) {
  QApplication::clipboard()->setText(randomText());
  QWidget* focused = QApplication::focusWidget();
  if (!focused) focused = f_->window.get();
  what = "paste to " + focused->objectName().toStdString();
  if (pick(2) == 0)
    QTest::keyClick(focused, Qt::Key_V, Qt::ControlModifier);
  else
    QTest::keyClick(focused, Qt::Key_Insert, Qt::ShiftModifier);
}

void FuzzTest::typeRightAnswer(std::string& what) {
  // Right answers now and then, so that checks pass and experiments get finished.
  Ui::TmainForm& ui = f_->ui();
  const std::array<TAnswerEdit*, 4> fields{ui.Edit_t1, ui.Edit_t2, ui.Edit_razn, ui.Edit_vlaz};
  const exercise::Readings& r = f_->window->experiment().readings();
  const std::array<int, 4> right{int(r.t1), int(r.t2), int(r.t1 - r.t2), r.vlaz};
  const bool all = pick(2) == 0;
  const int which = pick(4);
  what = all ? "right answers" : "right answer into " + fields[which]->objectName().toStdString();
  for (int i = 0; i < 4; ++i) {
    TAnswerEdit* field = fields[std::size_t(i)];
    if ((!all && i != which) || !field->isEnabled()) continue;
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();  // as a double click would; Ctrl+A is dropped in the dry-bulb field
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QString::number(right[std::size_t(i)]));
  }
  if (all && pick(2) == 0) {
    what += " and check";
    QTest::mouseClick(ui.Btn_prov, Qt::LeftButton);
  }
}

void FuzzTest::randomEvent(std::string& what) {
  Ui::TmainForm& ui = f_->ui();
  const int kind = pick(100);
  if (kind < 25) return clickSomewhere(what);
  if (kind < 55) return typeKey(what);
  if (kind < 60) return paste(what);
  if (kind < 72) return typeRightAnswer(what);
  if (kind < 80) {
    QPushButton* buttons[] = {ui.Btn_izm, ui.Btn_izm, ui.Btn_prov, ui.Btn_zaver, ui.Btn_exp1};
    QPushButton* button = buttons[pick(5)];
    what = "press " + button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    return;
  }
  if (kind < 84) {
    QPushButton* pages[] = {ui.Btn_tit, ui.Btn_teor, ui.Btn_exp1, ui.Btn_vopr};
    QPushButton* page = pages[pick(4)];
    what = "page " + page->objectName().toStdString();
    page->click();
    return;
  }
  if (kind < 99 || pick(10) != 0) {
    const exercise::Millis by = pick(4) == 0 ? pick(4000) : pick(120);
    what = "clock +" + std::to_string(by);
    f_->clock.advance(by);
    return;
  }
  what = "close request";
  const bool measuring = f_->experiment().state() == State::Measuring;
  f_->window->close();
  if (measuring) {
    QVERIFY2(f_->window->isVisible(), "a close during a measurement took effect at once");
    closeAsked_ = true;
    ++closesDuringMeasurement_;
  }
}

void FuzzTest::randomPupils() {
  testHandler = qInstallMessageHandler(quietAboutFonts);
  const long long events = qEnvironmentVariableIsSet("HUMIDITY_FUZZ_EVENTS")
                               ? qEnvironmentVariable("HUMIDITY_FUZZ_EVENTS").toLongLong()
                               : 100000;
  startRun();
  if (QTest::currentTestFailed()) return;
  for (event_ = 0; event_ < events; ++event_) {
    std::string what;
    randomEvent(what);
    last_ = what;
    if (QTest::currentTestFailed()) return;
    // Queued work (a close that waited for a measurement) and, now and then, painting.
    if (event_ % 64 == 0)
      QCoreApplication::processEvents();
    else
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (closeAsked_ && f_->experiment().state() != State::Measuring)
      QVERIFY2(!f_->window->isVisible(), "a close asked for during a measurement never came");
    if (!f_->window->isVisible()) {
      endRun();
      if (QTest::currentTestFailed()) return;
      startRun();
      if (QTest::currentTestFailed()) return;
      continue;
    }
    checkPage(what.c_str(), what.starts_with("clock"));
    if (QTest::currentTestFailed()) return;
  }
  // The last window goes the way every window may: closed, and gone once a measurement ends.
  f_->window->close();
  f_->clock.runAll();
  QCoreApplication::processEvents();
  QVERIFY(!f_->window->isVisible());
  endRun();
  qInfo(
      "%lld events: %d windows, %d measurements, %d passes, %d finishes, %d closes while "
      "measuring",
      events, runs_, measurements_, passes_, finishes_, closesDuringMeasurement_);
  // A stream that no longer reaches every state tests much less than it seems to.
  if (events >= 100000) {
    QVERIFY(passes_ > 100);
    QVERIFY(finishes_ > 100);
    QVERIFY(closesDuringMeasurement_ > 10);
  }
}

QTEST_MAIN(FuzzTest)
#include "tst_fuzz.moc"
