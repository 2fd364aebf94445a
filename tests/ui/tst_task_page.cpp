// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise through the real window on a manual clock: measuring, answering, checking and
// finishing, the answer fields' key rules, and closing in the middle of a measurement.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTestEventList>

#include "qt_translation.h"
#include "window_fixture.h"

namespace {

// Drives the exercise as a pupil would: draw the readings, wait for the columns, fill in four
// answers, check them and finish. Each test builds a TaskPage, a window already on the task page,
// and moves time only through its manual clock, so a moment can be checked to the last
// millisecond. The answer fields accept input only after a measurement, which is why the field
// tests call measure first. The clipboard and the installed translation belong to the application
// and are shared by all tests, so a test that pastes sets the clipboard itself.
const QColor kGreen(0, 128, 0), kRed(255, 0, 0), kBlack(0, 0, 0);

// Reads the Active colour group whatever state the field is in, so the answer is the same for a
// field that has been disabled.
QColor fontColor(const QLineEdit* field) {
  return field->palette().color(QPalette::Active, QPalette::Text);
}

// Opens the task page with click(), which does not move the focus, so a test that needs the focus
// in a field has to put it there.
struct TaskPage : WindowFixture {
  TaskPage() {
    showAndActivate();
    ui().Btn_exp1->click();
  }
  // The order t1, t2, difference, humidity is the one in which type() takes its answers.
  std::array<TAnswerEdit*, 4> fields() {
    return {ui().Edit_t1, ui().Edit_t2, ui().Edit_razn, ui().Edit_vlaz};
  }
  // Presses "измерить" and runs the clock until "проверить" is offered.
  void measure(int t1, int difference) {
    // The readings must be scripted before the press, because the press draws them.
    random.script(t1, difference);
    QTest::mouseClick(ui().Btn_izm, Qt::LeftButton);
    // Runs through the whole sequence, the steps of both columns, the pause and the prompt, so no
    // timer of the measurement is left. A failed check below ends only this helper; the test is
    // marked as failed but goes on.
    clock.runAll();
    QVERIFY(ui().Btn_prov->isEnabled());
  }
  // Replaces whatever each field holds, including an "ошибка" from an earlier check. insert()
  // sends no key events, so the dry field's key filter plays no part here.
  void type(const std::array<QString, 4>& answers) {
    for (std::size_t i = 0; i < answers.size(); ++i) {
      fields()[i]->selectAll();
      fields()[i]->insert(answers[i]);
    }
  }
  void check() { QTest::mouseClick(ui().Btn_prov, Qt::LeftButton); }
};

}  // namespace

// Qt Test runs initTestCase once before the others, and if it fails none of them run.
class TaskPageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void measurementShowsPromptThenOffersCheck();
  void wholeExperimentsInARow();
  void wrongAnswersTurnRedAndSayError();
  void dryFieldKeyFilter_data();
  void dryFieldKeyFilter();
  void contextMenuIsRussian_data();
  void contextMenuIsRussian();
  void fiveCharactersInEveryField_data();
  void fiveCharactersInEveryField();
  void typedLengthLimit_data();
  void typedLengthLimit();
  void errorTextCanBeEditedAway();
  void finishForgetsTheAnswersUndoHistory();
  void pagesWorkDuringMeasurement();
  void closeDuringMeasurementWaitsForItsEnd();
  void escClosesAfterFinishDisabledTheFocusedField();
  void reactivationFocusesTheTitleButton();
  void tabReachesEnabledFieldsFromAnyPage();
};

// The context menu test compares Russian captions, which come from Qt's own translation and not
// from the program's texts.
void TaskPageTest::initTestCase() { QVERIFY(installQtRussian(*QCoreApplication::instance())); }

void TaskPageTest::measurementShowsPromptThenOffersCheck() {
  TaskPage f;
  // A degree is 15 pixels and a step 3, counted down from 24 degrees at 219. Dry 22 is 30 pixels
  // or 10 steps, to 249; wet 19 is 75 pixels or 25 steps, to 294.
  f.random.script(22, 3);  // dry 10 steps, wet 25 steps
  QTest::mouseClick(f.ui().Btn_izm, Qt::LeftButton);
  QCOMPARE(f.ui().Img_t1->y(), 222);  // the first step is taken at once
  // The columns move one after the other, 10 + 25 = 35 steps at 50 ms. The first was taken at the
  // press, so 34 intervals finish both.
  f.clock.advance(34 * 50);
  QCOMPARE(f.ui().Img_t1->y(), 249);
  QCOMPARE(f.ui().Img_t2->y(), 294);
  QVERIFY(!f.ui().Edit_t1->isEnabled());
  // The prompt is due at 35 * 50 + 500 = 2250 ms; this stops at 2249.
  f.clock.advance(50 + 499);
  QVERIFY(!f.ui().Lbl_rez->isVisibleTo(f.window.get()));
  f.clock.advance(1);
  QVERIFY(f.ui().Lbl_rez->isVisibleTo(f.window.get()));
  for (TAnswerEdit* field : f.fields()) QVERIFY(field->isEnabled());
  // While the prompt is up the fields are already open, but the buttons have not changed over yet.
  QVERIFY(f.ui().Btn_izm->isEnabled());
  QVERIFY(!f.ui().Btn_prov->isEnabled());
  // The prompt stays for 1500 ms, so it is still there at 3749 and gone at 3750, when "проверить"
  // takes over from "измерить".
  f.clock.advance(1499);
  QVERIFY(f.ui().Lbl_rez->isVisibleTo(f.window.get()));
  f.clock.advance(1);
  QVERIFY(!f.ui().Lbl_rez->isVisibleTo(f.window.get()));
  QVERIFY(!f.ui().Btn_izm->isEnabled());
  QVERIFY(f.ui().Btn_prov->isEnabled());
  QVERIFY(!f.ui().Btn_zaver->isEnabled());
}

// Runs nine experiments in one window, one for each dry reading from 16 to 24, so anything that
// finishing fails to reset shows up in the next round.
void TaskPageTest::wholeExperimentsInARow() {
  TaskPage f;
  // Dry reading, difference, the humidity the pupil reads, and where the columns stop.
  struct Experiment {
    int t1, difference, vlaz, dryTop, wetTop;
  };
  const Experiment experiments[] = {
      {16, 2, 78, 339, 369}, {17, 3, 69, 324, 369}, {18, 4, 60, 309, 369},
      {19, 5, 52, 294, 369}, {20, 1, 90, 279, 294}, {21, 2, 81, 264, 294},
      {22, 3, 73, 249, 294}, {23, 4, 65, 234, 294}, {24, 5, 59, 219, 294},
  };
  for (const auto& [t1, difference, humidity, dryTop, wetTop] : experiments) {
    // Holds in the first round from the start, and in later rounds only if finishing put the
    // columns back.
    QCOMPARE(f.ui().Img_t1->y(), 219);
    QCOMPARE(f.ui().Img_t2->y(), 219);
    f.measure(t1, difference);
    QCOMPARE(f.ui().Img_t1->y(), dryTop);
    QCOMPARE(f.ui().Img_t2->y(), wetTop);

    const QString vlaz = QString::number(humidity);
    // The table's differences run from 1 to 5, so 9 is wrong in each round.
    f.type({QString::number(t1), QString::number(t1 - difference), QStringLiteral("9"), vlaz});
    f.check();
    QCOMPARE(fontColor(f.ui().Edit_razn), kRed);
    QVERIFY(f.ui().Btn_prov->isEnabled());

    f.type(
        {QString::number(t1), QString::number(t1 - difference), QString::number(difference), vlaz});
    f.check();
    for (TAnswerEdit* field : f.fields()) QCOMPARE(fontColor(field), kGreen);
    f.check();  // during the pause a further press does nothing
    // Passing takes effect after 500 ms; until then "завершить" stays off.
    f.clock.advance(499);
    QVERIFY(!f.ui().Btn_zaver->isEnabled());
    f.clock.advance(1);
    QVERIFY(!f.ui().Btn_prov->isEnabled());
    QVERIFY(f.ui().Btn_zaver->isEnabled());
    for (TAnswerEdit* field : f.fields())
      QVERIFY(field->isEnabled());  // still editable when passed

    // Finishing has to undo all that the round left behind: field texts, colours, enabled fields
    // and the state of the three buttons.
    QTest::mouseClick(f.ui().Btn_zaver, Qt::LeftButton);
    for (TAnswerEdit* field : f.fields()) {
      QVERIFY(!field->isEnabled());
      QVERIFY(field->text().isEmpty());
      QCOMPARE(fontColor(field), kBlack);
    }
    QVERIFY(f.ui().Btn_izm->isEnabled());
    QVERIFY(!f.ui().Btn_prov->isEnabled());
    QVERIFY(!f.ui().Btn_zaver->isEnabled());
  }
}

void TaskPageTest::wrongAnswersTurnRedAndSayError() {
  TaskPage f;
  f.measure(22, 3);
  // For 22 and 3 the right humidity is 73, so only the last answer is wrong.
  f.type({"22", "19", "3", "82"});
  f.check();
  for (int i = 0; i < 3; ++i) QCOMPARE(fontColor(f.fields()[i]), kGreen);
  QCOMPARE(fontColor(f.ui().Edit_vlaz), kRed);
  // The program's own word has six characters, one more than a pupil may type, and is still shown
  // in full.
  QCOMPARE(f.ui().Edit_vlaz->text(), QStringLiteral("ошибка"));
  f.check();  // "ошибка" is wrong again, and the right ones stay right
  QCOMPARE(f.ui().Edit_vlaz->text(), QStringLiteral("ошибка"));
  QCOMPARE(fontColor(f.ui().Edit_t1), kGreen);
  // Lets any waiting task run, to show that a failed check does not lead to "завершить" later on.
  f.clock.runAll();
  QVERIFY(f.ui().Btn_prov->isEnabled());
  QVERIFY(!f.ui().Btn_zaver->isEnabled());
}

// Each row replays a list of keys in one field. The clipboard holds "x.y", so any paste that gets
// through is visible in the result.
void TaskPageTest::dryFieldKeyFilter_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QTestEventList>("keys");
  QTest::addColumn<QString>("expected");

  auto typed = [](const char* text) {
    QTestEventList keys;
    keys.addKeyClicks(QString::fromUtf8(text));
    return keys;
  };
  QTest::newRow("full stop becomes a comma") << "Edit_t1" << typed("2.5") << "2,5";
  // The first comma stays; the full stop after it would be a second separator and is dropped, and
  // so is the last comma, which leaves "2,5".
  QTest::newRow("second separator swallowed") << "Edit_t1" << typed("2,.5,") << "2,5";
  QTest::newRow("letters swallowed") << "Edit_t1" << typed("a1bZ2") << "12";
  QTest::newRow("comma before the digits") << "Edit_t1" << typed(",12") << ",12";
  QTest::newRow("letters typed in the wet field") << "Edit_t2" << typed("a1b") << "a1b";
  QTest::newRow("full stop kept in the humidity field") << "Edit_vlaz" << typed("7.3") << "7.3";
  QTest::newRow("five characters at most") << "Edit_razn" << typed("1234567") << "12345";

  QTestEventList backspace = typed("123");
  backspace.addKeyClick(Qt::Key_Backspace);
  // Typed after the backspace to show that the filter still turns a full stop into a comma in the
  // shortened text.
  backspace.addKeyClicks(QStringLiteral("."));
  QTest::newRow("backspace passes") << "Edit_t1" << backspace << "12,";

  QTestEventList deleteKey = typed("123");
  deleteKey.addKeyClick(Qt::Key_Home);
  deleteKey.addKeyClick(Qt::Key_Delete);
  QTest::newRow("delete and Home still work") << "Edit_t1" << deleteKey << "23";

  // If select all and cut got through, "12" would be lost; if only the paste did, the result would
  // be "12x.y".
  QTestEventList clipboardKeys = typed("12");
  clipboardKeys.addKeyClick(Qt::Key_A, Qt::ControlModifier);
  clipboardKeys.addKeyClick(Qt::Key_X, Qt::ControlModifier);
  clipboardKeys.addKeyClick(Qt::Key_V, Qt::ControlModifier);
  QTest::newRow("Ctrl+A, Ctrl+X, Ctrl+V do nothing") << "Edit_t1" << clipboardKeys << "12";

  // The filter works on typed characters, so pasted text keeps its letter and its full stop.
  QTestEventList shiftInsert = typed("1");
  shiftInsert.addKeyClick(Qt::Key_Insert, Qt::ShiftModifier);
  QTest::newRow("Shift+Insert pastes unfiltered") << "Edit_t1" << shiftInsert << "1x.y";

  // The clipboard keys that do work in the dry field.
  QTestEventList menuKeys = typed("123");
  // Selects and cuts the leading "1", which replaces "x.y" on the clipboard, then pastes it at the
  // end: "123" becomes "23" and then "231".
  menuKeys.addKeyClick(Qt::Key_Home);
  menuKeys.addKeyClick(Qt::Key_Right, Qt::ShiftModifier);
  menuKeys.addKeyClick(Qt::Key_Delete, Qt::ShiftModifier);
  menuKeys.addKeyClick(Qt::Key_End);
  menuKeys.addKeyClick(Qt::Key_Insert, Qt::ShiftModifier);
  QTest::newRow("Shift+Del cuts, Shift+Insert pastes") << "Edit_t1" << menuKeys << "231";
  QTestEventList ctrlV = typed("1");
  ctrlV.addKeyClick(Qt::Key_V, Qt::ControlModifier);
  QTest::newRow("Ctrl+V pastes in the other fields") << "Edit_t2" << ctrlV << "1x.y";
}

void TaskPageTest::dryFieldKeyFilter() {
  QFETCH(QString, field);
  QFETCH(QTestEventList, keys);
  QFETCH(QString, expected);
  TaskPage f;
  f.measure(20, 2);
  // Set anew for each row, because an earlier row may have cut its own text to the clipboard.
  QApplication::clipboard()->setText(QStringLiteral("x.y"));
  auto* edit = f.window->findChild<TAnswerEdit*>(field);
  edit->setFocus();
  keys.simulate(edit);
  QCOMPARE(edit->text(), expected);
}

// Qt's own menu in Russian; in the dry field it names no key that the filter swallows.
void TaskPageTest::contextMenuIsRussian_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QStringList>("entries");
  QTest::newRow("dry field")
      << "Edit_t1"
      << QStringList{"&Отменить действие", "&Повторить действие", "",        "&Вырезать",
                     "&Копировать",        "В&ставить",           "Удалить", "",
                     "Выделить всё"};
  // The part after the tab is the shortcut shown beside the caption. Empty entries stand for the
  // separators, whose actions have no text.
  QTest::newRow("wet field") << "Edit_t2" << QStringList{"&Отменить действие\tCtrl+Z",
                                                         "&Повторить действие\tCtrl+Y",
                                                         "",
                                                         "&Вырезать\tCtrl+X",
                                                         "&Копировать\tCtrl+C",
                                                         "В&ставить\tCtrl+V",
                                                         "Удалить",
                                                         "",
                                                         "Выделить всё\tCtrl+A"};
}

void TaskPageTest::contextMenuIsRussian() {
  QFETCH(QString, field);
  QFETCH(QStringList, entries);
  TaskPage f;
  f.measure(20, 2);
  auto* edit = f.window->findChild<TAnswerEdit*>(field);
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                            edit->mapToGlobal(QPoint(5, 5)));
  // The event is delivered at once and the menu opens without blocking, so the next line can find
  // it as the active popup.
  QApplication::sendEvent(edit, &request);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  QVERIFY(menu);
  QStringList shown;
  for (const QAction* action : menu->actions()) shown << action->text();
  // Closed before the comparison, since a failing QCOMPARE returns at once and would leave the
  // popup open for later tests.
  menu->close();
  QCOMPARE(shown, entries);
}

void TaskPageTest::fiveCharactersInEveryField_data() {
  QTest::addColumn<QString>("field");
  for (const char* field : {"Edit_t1", "Edit_t2", "Edit_razn", "Edit_vlaz"})
    QTest::newRow(field) << QString::fromLatin1(field);
}

// Typing and pasting reach the field by different ways, and both must stop at five characters.
void TaskPageTest::fiveCharactersInEveryField() {
  QFETCH(QString, field);
  TaskPage f;
  f.measure(20, 2);
  auto* edit = f.window->findChild<TAnswerEdit*>(field);
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("1234567"));
  QCOMPARE(edit->text(), QStringLiteral("12345"));
  edit->clear();
  QApplication::clipboard()->setText(QStringLiteral("7654321"));
  edit->paste();
  QCOMPARE(edit->text(), QStringLiteral("76543"));
}

// Each row pastes into a field that already holds text, either at its end or over a full
// selection. The limit is on what the field holds afterwards, so replaced text frees its room.
void TaskPageTest::typedLengthLimit_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<bool>("selectAll");
  QTest::addColumn<QString>("expected");
  QTest::newRow("paste cut to fit") << "12"
                                    << "345678" << false << "12345";
  QTest::newRow("paste over everything") << "12"
                                         << "abcdefg" << true << "abcde";
  QTest::newRow("nothing fits") << "12345"
                                << "6" << false << "12345";
  // Text that is already too long is neither cut nor added to.
  QTest::newRow("nothing fits after ошибка") << "ошибка"
                                             << "7" << false << "ошибка";
  QTest::newRow("replacing ошибка") << "ошибка"
                                    << "1234567" << true << "12345";
  // Characters, not UTF-16 units: an emoji is one, and a cut never halves it.
  QTest::newRow("six emoji give five")
      << ""
      << "😀😁😂🤣😃😄" << false << "😀😁😂🤣😃";
  QTest::newRow("an emoji after four characters") << "1234"
                                                  << "😀😁" << false << "1234😀";
  QTest::newRow("four emoji leave room for one more") << "😀😁😂🤣"
                                                      << "56" << false << "😀😁😂🤣5";
  // Both emoji start with the same UTF-16 unit and differ in the second, so comparing old and new
  // text unit by unit would split the pair.
  QTest::newRow("an emoji over one that shares its first half") << "😀"
                                                                << "😃😃😃😃😃😃" << true << "😃😃😃😃😃";
  // A flag is two characters. "12" and one flag make four; a second would make six, so it is left
  // out whole and the fifth place stays empty.
  QTest::newRow("a flag is never halved") << "12"
                                          << "🇷🇺🇷🇺" << false << "12🇷🇺";
  // An accent is a character of its own, and it stays with its letter.
  QTest::newRow("accented letters cut whole")
      << ""
      << "e\u0301e\u0301e\u0301" << false << "e\u0301e\u0301";
  QTest::newRow("a letter and its accent fit exactly") << "123"
                                                       << "e\u0301" << false << "123e\u0301";
  // Letter and accent need two places and only one is free, so neither goes in.
  QTest::newRow("no room for the accent leaves the letter out") << "1234"
                                                                << "e\u0301" << false << "1234";
}

void TaskPageTest::typedLengthLimit() {
  QFETCH(QString, before);
  QFETCH(QString, pasted);
  QFETCH(bool, selectAll);
  QFETCH(QString, expected);
  TaskPage f;
  f.measure(20, 2);
  TAnswerEdit* edit = f.ui().Edit_t2;
  // setText is how the program writes into a field, and the limit does not apply to it.
  edit->setText(before);
  QCOMPARE(edit->text(), before);  // the program's own texts are shown whole
  if (selectAll)
    edit->selectAll();
  else
    edit->end(false);
  QApplication::clipboard()->setText(pasted);
  edit->paste();
  QCOMPARE(edit->text(), expected);
}

// Without this rule, undo in the next experiment would bring back the answers of the one before.
void TaskPageTest::finishForgetsTheAnswersUndoHistory() {
  TaskPage f;
  f.measure(18, 4);
  const std::array<QString, 4> answers{"18", "14", "4", "60"};
  for (std::size_t i = 0; i < answers.size(); ++i) {
    f.fields()[i]->setFocus();
    // Real key clicks are used so that each field has an undo history to forget.
    QTest::keyClicks(f.fields()[i], answers[i]);
    QCOMPARE(f.fields()[i]->text(), answers[i]);
  }
  f.check();
  f.clock.runAll();
  QTest::mouseClick(f.ui().Btn_zaver, Qt::LeftButton);
  // A second measurement opens the fields again, so undo is tried on fields that accept input.
  f.measure(20, 2);
  for (TAnswerEdit* field : f.fields()) {
    QVERIFY(!field->isUndoAvailable());
    QVERIFY(!field->isRedoAvailable());
    field->undo();  // as the context menu's "Отменить" would
    QCOMPARE(field->text(), QString());
  }
  f.ui().Edit_vlaz->setFocus();
  // The same attempt through the keyboard shortcut, which the humidity field does not filter.
  QTest::keyClick(f.ui().Edit_vlaz, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(f.ui().Edit_vlaz->text(), QString());
}

void TaskPageTest::errorTextCanBeEditedAway() {
  TaskPage f;
  f.measure(22, 3);
  // An empty answer counts as wrong and also gets "ошибка".
  f.type({"22", "19", "3", ""});
  f.check();
  TAnswerEdit* edit = f.ui().Edit_vlaz;
  QCOMPARE(edit->text(), QStringLiteral("ошибка"));
  edit->setFocus();
  edit->end(false);
  QTest::keyClicks(edit, QStringLiteral("7"));
  QCOMPARE(edit->text(), QStringLiteral("ошибка"));  // no room for a sixth typed character
  // One backspace leaves five characters, which is still full, so the 7 is refused; only the
  // second backspace makes room for it.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, QStringLiteral("7"));
  QCOMPARE(edit->text(), QStringLiteral("ошибк"));
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, QStringLiteral("7"));
  QCOMPARE(edit->text(), QStringLiteral("ошиб7"));
  // Ctrl+A works here, unlike in the dry field, so the two digits replace the whole text.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, QStringLiteral("73"));
  QCOMPARE(edit->text(), QStringLiteral("73"));
  f.check();
  QCOMPARE(fontColor(edit), kGreen);
}

void TaskPageTest::pagesWorkDuringMeasurement() {
  TaskPage f;
  f.random.script(16, 5);
  f.ui().Btn_izm->click();
  f.clock.advance(500);
  f.ui().Btn_vopr->click();
  QCOMPARE(f.ui().GB2->width(), 0);
  // The measurement takes 105 * 50 + 500 + 1500 = 7250 ms, so this goes well past its end.
  f.clock.advance(10000);  // the prompt ends while another page is shown
  f.ui().Btn_exp1->click();
  QCOMPARE(f.ui().Img_t1->y(), 339);
  QCOMPARE(f.ui().Img_t2->y(), 414);
  QVERIFY(f.ui().Btn_prov->isEnabled());
}

// A close request during a measurement is held back and carried out when the columns are done and
// the pause is over, at the moment the prompt would appear.
void TaskPageTest::closeDuringMeasurementWaitsForItsEnd() {
  TaskPage f;
  f.random.script(16, 5);
  f.ui().Btn_izm->click();
  f.clock.advance(1000);
  f.window->close();
  QVERIFY(f.window->isVisible());
  f.ui().Btn_izm->click();  // refused: the columns keep showing the drawn readings
  // Dry 16 takes 40 steps and wet 11 takes 65, 105 in all. The end is at 5250 + 500 = 5750 ms;
  // 1000 have passed, and this stops one short.
  f.clock.advance(50 * 105 - 1000 + 500 - 1);
  QVERIFY(f.window->isVisible());
  f.clock.advance(1);
  // Gives queued events a chance to run before the window is checked.
  QCoreApplication::processEvents();
  QVERIFY(!f.window->isVisible());
  // The window is only hidden so far, not destroyed, so its columns can still be read; readings
  // drawn anew would have left them elsewhere.
  QCOMPARE(f.ui().Img_t1->y(), 339);
  QCOMPARE(f.ui().Img_t2->y(), 414);
  f.window.reset();
  // Leaving this way must also restore the screen, here to the fixture's starting size.
  QCOMPARE(f.screen.requests.back(), (ScreenSize{1920, 1080}));
}

void TaskPageTest::escClosesAfterFinishDisabledTheFocusedField() {
  TaskPage f;
  f.measure(18, 4);
  f.type({"18", "14", "4", "60"});
  f.ui().Edit_razn->setFocus();
  f.press(Qt::Key_Escape);  // Esc in a field stays in the field
  QVERIFY(f.window->isVisible());
  f.check();
  f.clock.runAll();
  QTest::mouseClick(f.ui().Btn_zaver, Qt::LeftButton);
  // With the fields disabled again no control holds the focus, so the next Esc goes to the window,
  // which closes on it.
  QCOMPARE(QApplication::focusWidget(), f.window.get());
  f.press(Qt::Key_Escape);
  QVERIFY(!f.window->isVisible());
}

// Once "завершить" has left the focus on the window itself, coming back to the window from
// another one puts it on "заставка", and Esc is then no longer the window's.
void TaskPageTest::reactivationFocusesTheTitleButton() {
  TaskPage f;
  f.measure(18, 4);
  f.type({"18", "14", "4", "60"});
  f.ui().Edit_t1->setFocus();
  f.check();
  f.clock.runAll();
  QTest::mouseClick(f.ui().Btn_zaver, Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), f.window.get());

  // A second top-level window is needed to take the activation away and hand it back.
  QWidget other;
  other.show();
  other.activateWindow();
  // Activation goes through the window system and arrives later, so each change is waited for
  // before the focus is read.
  QVERIFY(QTest::qWaitForWindowActive(&other));
  f.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
  QCOMPARE(QApplication::focusWidget(), f.ui().Btn_tit);
  f.press(Qt::Key_Escape);
  QVERIFY(f.window->isVisible());

  // A control that held the focus keeps it.
  f.ui().Btn_vopr->setFocus();
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  f.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
  QCOMPARE(QApplication::focusWidget(), f.ui().Btn_vopr);
}

// Tab passes over disabled fields but not over fields on a hidden page, so what follows Btn_close
// depends on whether a measurement has been made.
void TaskPageTest::tabReachesEnabledFieldsFromAnyPage() {
  TaskPage f;
  f.ui().Btn_close->setFocus();
  f.press(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), f.ui().Btn_tit);  // disabled fields are skipped

  f.measure(21, 2);
  // Moves to another page while the fields stay enabled, which is what makes the focus land out of
  // sight.
  f.ui().Btn_vopr->click();
  f.ui().Btn_close->setFocus();
  f.press(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), f.ui().Edit_t1);
  // Sent to whatever holds the focus, as a keyboard would, to show that the hidden field really
  // takes the text.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("21"));
  f.press(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), f.ui().Edit_t2);
  QCOMPARE(f.ui().Edit_t1->text(), QStringLiteral("21"));  // typed unseen into the hidden page
  QCOMPARE(f.ui().GB2->width(), 0);
}

// The clipboard, the popup and the widgets all need the QApplication that this main creates.
QTEST_MAIN(TaskPageTest)
#include "tst_task_page.moc"
