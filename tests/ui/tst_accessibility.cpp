// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology is told about the window: names, roles and descriptions, the pages
// not shown hidden, the psychrometer's readings, the humidity table cell by cell, the check's
// verdicts in words, and the keys that press the buttons that never take the focus.
#include <QAccessible>
#include <QAccessibleWidget>

#include "accessibility.h"
#include "window_fixture.h"

namespace {

// Qt caches the interface and owns it, so callers keep the bare pointer and must not delete it.
// One object gives the same pointer each time, which the pointer comparisons below rely on.
QAccessibleInterface* accessible(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

QString descriptionOf(QObject* object) {
  return accessible(object)->text(QAccessible::Description);
}

// The notification child the window announces through.
QAccessibleInterface* announcer(TmainForm& window) {
  // Looks among the window's direct children and goes by role, not by object name. The first
  // notification found is taken; nullptr means there is none.
  QAccessibleInterface* frame = accessible(&window);
  for (int i = 0; i < frame->childCount(); ++i)
    if (frame->child(i)->role() == QAccessible::Notification) return frame->child(i);
  return nullptr;
}

// The fixture of the tests below: a window on a manual clock with scripted draws. Showing and
// activating it in the constructor matters to the focus checks, because
// QApplication::focusWidget() is null while no window of the application is active.
struct Lab : WindowFixture {
  Lab() { showAndActivate(); }
  // The order here is the order of the answers in type() and of the verdicts in the check test:
  // dry, wet, difference, humidity.
  std::array<TAnswerEdit*, 4> fields() {
    return {ui().Edit_t1, ui().Edit_t2, ui().Edit_razn, ui().Edit_vlaz};
  }
  // Queues the two draws before the click, since ScriptedRandom throws when it is asked with none
  // left. measure(22, 3) queues 24 - 22 = 2 and 3 - 1 = 2. Running the clock out afterwards leaves
  // the columns at rest and the fields ready for answers.
  void measure(int t1, int difference) {
    random.script(t1, difference);
    ui().Btn_izm->click();
    clock.runAll();
  }
  void type(const std::array<QString, 4>& answers) {
    for (std::size_t i = 0; i < answers.size(); ++i) {
      // With the old text selected, insert() replaces it, and an empty answer clears the field.
      // Without the selection a second round of answers would be added to the first.
      fields()[i]->selectAll();
      fields()[i]->insert(answers[i]);
    }
  }
  QString announced() {
    QAccessibleInterface* notification = announcer(*window);
    return notification ? notification->text(QAccessible::Name) : QStringLiteral("<none>");
  }
};

}  // namespace

// Qt Test calls a slot named with _data first and then runs its partner once for each row. Each
// test function builds its own Lab, so no page, answer or announcement carries over from one row
// to the next.
class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsAreNamed_data();
  void controlsAreNamed();
  void onlyTheShownPageIsShowing_data();
  void onlyTheShownPageIsShowing();
  void decorationsStayOutOfTheTree();
  void psychrometerTellsItsReadings();
  void humidityTableReadsCellByCell_data();
  void humidityTableReadsCellByCell();
  void humidityTableShape();
  void resultsHeaderTellsItsTitles();
  void checkSaysRightOrWrongInWords_data();
  void checkSaysRightOrWrongInWords();
  void keysPressTheSpeedButtonsWithoutTakingTheFocus();
  void keysDoNothingOffTheTaskPageOrWhileDisabled();
  void buttonsShowTheirKeys_data();
  void buttonsShowTheirKeys();
  void windowTellsTheKeys();
  void pageButtonsSayThePageShown_data();
  void pageButtonsSayThePageShown();
  void readingsKeySaysWhatTheThermometersShow();
  void disabledButtonKeySaysSo_data();
  void disabledButtonKeySaysSo();
  void fieldTextIsOneAttributeRun_data();
  void fieldTextIsOneAttributeRun();
};

// The first column is the widget's object name in the form, which the test looks up at run time.
// Renaming a widget there needs the same change here, or its row fails at the lookup.
void AccessibilityTest::controlsAreNamed_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QAccessible::Role>("role");
  QTest::addColumn<QString>("name");

  QTest::newRow("title page") << "GB0" << QAccessible::Grouping << "Лабораторная работа";
  QTest::newRow("procedure page") << "GB1" << QAccessible::Grouping << "Ход работы";
  QTest::newRow("task page") << "GB2" << QAccessible::Grouping << "Определение влажности воздуха";
  QTest::newRow("questions page") << "GB3" << QAccessible::Grouping << "Контрольные вопросы";
  QTest::newRow("page button") << "Btn_teor" << QAccessible::Button << "ход работы";
  QTest::newRow("exit button") << "Btn_close" << QAccessible::Button << "выход";
  QTest::newRow("measure") << "Btn_izm" << QAccessible::Button << "измерить";
  QTest::newRow("check") << "Btn_prov" << QAccessible::Button << "проверить";
  QTest::newRow("finish") << "Btn_zaver" << QAccessible::Button << "завершить";
  QTest::newRow("dry field") << "Edit_t1" << QAccessible::EditableText
                             << "Показания сухого термометра, °C";
  QTest::newRow("wet field") << "Edit_t2" << QAccessible::EditableText
                             << "Показания влажного термометра, °C";
  QTest::newRow("difference field") << "Edit_razn" << QAccessible::EditableText
                                    << "Разность показаний сухого и влажного термометров, °C";
  QTest::newRow("humidity field") << "Edit_vlaz" << QAccessible::EditableText
                                  << "Относительная влажность, %";
  QTest::newRow("photograph") << "Image1" << QAccessible::Graphic << "Фотография";
  QTest::newRow("title") << "Image2" << QAccessible::Graphic << "Определение влажности воздуха";
  QTest::newRow("psychrometer") << "Image3" << QAccessible::Graphic << "Психрометр";
  QTest::newRow("results header") << "Image4" << QAccessible::Graphic
                                  << "Заголовок таблицы результатов";
  // The one image in these rows with the Table role instead of Graphic: its cells can be read one
  // by one, as humidityTableReadsCellByCell checks.
  QTest::newRow("humidity table") << "Image5" << QAccessible::Table << "Психрометрическая таблица";
  QTest::newRow("prompt") << "Lbl_rez" << QAccessible::StaticText
                          << "Результаты измерений и вычислений занесите в таблицу";
  // The digit belongs to the sentence's name as a subscript character, so the sentence is read
  // whole. decorationsStayOutOfTheTree checks that no lone "1" is exposed beside it.
  QTest::newRow("sentence with a subscript")
      << "Label8" << QAccessible::StaticText
      << "Измерьте температуру t₁, воздуха в классе — показания сухого термометра.";
  QTest::newRow("heading") << "Label2" << QAccessible::StaticText << "Цель работы";
}

void AccessibilityTest::controlsAreNamed() {
  QFETCH(QString, control);
  QFETCH(QAccessible::Role, role);
  QFETCH(QString, name);
  Lab f;
  // Looked up as a plain QWidget because the rows mix pages, buttons, fields, images and labels.
  QObject* widget = f.window->findChild<QWidget*>(control);
  QVERIFY(widget);
  QAccessibleInterface* iface = accessible(widget);
  QVERIFY(iface && iface->isValid());
  QCOMPARE(iface->role(), role);
  QCOMPARE(iface->text(QAccessible::Name), name);
  // Every control the pupil can reach hangs in the window's tree under its parent.
  QAccessibleInterface* parent = iface->parent();
  QVERIFY(parent);
  // Goes down from the parent again and must reach the same interface. A control that its parent
  // leaves out of the tree would have index -1, which leads to no child.
  QCOMPARE(parent->child(parent->indexOfChild(iface)), iface);
}

void AccessibilityTest::onlyTheShownPageIsShowing_data() {
  QTest::addColumn<QString>("pageButton");
  // An index into the pages array of the test, where GB0 to GB3 stand at 0 to 3.
  QTest::addColumn<int>("shownPage");
  QTest::newRow("title") << "Btn_tit" << 0;
  QTest::newRow("procedure") << "Btn_teor" << 1;
  QTest::newRow("task") << "Btn_exp1" << 2;
  QTest::newRow("questions") << "Btn_vopr" << 3;
}

void AccessibilityTest::onlyTheShownPageIsShowing() {
  QFETCH(QString, pageButton);
  QFETCH(int, shownPage);
  Lab f;
  f.window->findChild<QPushButton*>(pageButton)->click();
  // Each page, and a control on it.
  const std::array<std::pair<QWidget*, QWidget*>, 4> pages = {{{f.ui().GB0, f.ui().Image1},
                                                               {f.ui().GB1, f.ui().Label6},
                                                               {f.ui().GB2, f.ui().Edit_vlaz},
                                                               {f.ui().GB3, f.ui().Label44}}};
  for (int page = 0; page < 4; ++page) {
    for (QWidget* widget : {pages[page].first, pages[page].second}) {
      QAccessibleInterface* iface = accessible(widget);
      const bool shown = page == shownPage;
      // The page and the control on it are checked alike, so a hidden page whose contents still
      // count as visible fails too. The message names the widget, as one row covers eight of them.
      QVERIFY2(iface->state().invisible == !shown, qPrintable(widget->objectName()));
      // A hidden control must also have no area on the screen, or a tool that goes by position
      // could still land on it.
      QVERIFY2(iface->rect().isEmpty() == !shown, qPrintable(widget->objectName()));
    }
  }
  // The page buttons are always there.
  QVERIFY(!accessible(f.ui().Btn_close)->state().invisible);
  QVERIFY(!accessible(f.window.get())->state().invisible);
}

void AccessibilityTest::decorationsStayOutOfTheTree() {
  Lab f;
  // The page is not opened first: its children have to be in the tree while it is hidden as well.
  QAccessibleInterface* procedure = accessible(f.ui().GB1);
  QStringList names;
  for (int i = 0; i < procedure->childCount(); ++i) {
    QCOMPARE(procedure->child(i)->role(), QAccessible::StaticText);
    names << procedure->child(i)->text(QAccessible::Name);
  }
  QVERIFY(!names.contains(QStringLiteral("1")));  // the subscripts are in their sentences
  QVERIFY(names.contains(QStringLiteral("Найдите разность температур t₁ - t₂")));
  // The exact count catches extra children that the name checks above do not look for, such as
  // another subscript exposed on its own.
  QCOMPARE(names.size(), 9);  // 3 headings, 6 sentences; no frames

  // The two moving columns are compared by object, not by name. What they show is told in the
  // description of Image3 instead.
  QAccessibleInterface* task = accessible(f.ui().GB2);
  for (int i = 0; i < task->childCount(); ++i)
    QVERIFY(task->child(i)->object() != f.ui().Img_t1 && task->child(i)->object() != f.ui().Img_t2);
}

void AccessibilityTest::psychrometerTellsItsReadings() {
  Lab f;
  f.ui().Btn_exp1->click();
  QCOMPARE(descriptionOf(f.ui().Image3),
           QStringLiteral("Сухой термометр: 24 °C. Влажный термометр: 24 °C."));
  // The script queues 24 - 21 = 3 and 4 - 1 = 3, which makes the wet reading 21 - 4 = 17.
  f.random.script(21, 4);  // dry 15 steps, wet 35 steps, one every 50 ms from the press
  f.ui().Btn_izm->click();
  QCOMPARE(descriptionOf(f.ui().Image3), QStringLiteral("Столбики термометров движутся."));
  QCOMPARE(f.announced(), QStringLiteral("Столбики термометров движутся."));
  // The columns take 15 + 35 = 50 steps. With the first at the press, the last comes after 49
  // intervals, at 49 * 50 = 2450 ms. Stopping at 2449 leaves one step to go, so the description
  // must still say that the columns move.
  f.clock.advance(49 * 50 - 1);
  QCOMPARE(descriptionOf(f.ui().Image3), QStringLiteral("Столбики термометров движутся."));
  f.clock.advance(1);  // the last step: both columns at rest, before the prompt
  QCOMPARE(descriptionOf(f.ui().Image3),
           QStringLiteral("Сухой термометр: 21 °C. Влажный термометр: 17 °C."));
  // The description follows the columns at once, but the announcement waits for the prompt. Until
  // then the notification keeps its earlier text.
  QCOMPARE(f.announced(), QStringLiteral("Столбики термометров движутся."));
  // 2450 + 50 + 500 - 1 puts the clock at 2999 ms, one short of the prompt at 3000. The two halves
  // of the check fix the moment to the millisecond.
  f.clock.advance(50 + 500 - 1);  // the look-up one step later, then the pause
  QVERIFY(!f.ui().Lbl_rez->isVisible());
  QCOMPARE(f.announced(), QStringLiteral("Столбики термометров движутся."));
  f.clock.advance(1);  // the prompt: told with the readings, in one announcement
  QVERIFY(f.ui().Lbl_rez->isVisible());
  QCOMPARE(f.announced(),
           QStringLiteral("Сухой термометр: 21 °C. Влажный термометр: 17 °C. Результаты измерений "
                          "и вычислений занесите в таблицу. Проверить — F6."));
  QVERIFY(!announcer(*f.window)->state().invisible);

  f.clock.runAll();
  f.type({"21", "17", "4", "64"});
  f.ui().Btn_prov->click();
  // The clock runs out between the check and the finish, as in the other tests that go on to
  // finish. click() does nothing on a button that is still disabled, so finishing too early would
  // leave the experiment as it was.
  f.clock.runAll();
  f.ui().Btn_zaver->click();
  QCOMPARE(descriptionOf(f.ui().Image3),
           QStringLiteral("Сухой термометр: 24 °C. Влажный термометр: 24 °C."));
  QCOMPARE(f.announced(), QStringLiteral("Опыт завершён. Новое измерение — F5."));

  // Queues 8 and 4, the top of both scripted ranges, so the wet column ends at 16 - 5 = 11. It
  // also shows that a finished experiment can be measured again in the same window.
  f.measure(16, 5);  // the lowest the columns go
  QCOMPARE(descriptionOf(f.ui().Image3),
           QStringLiteral("Сухой термометр: 16 °C. Влажный термометр: 11 °C."));
}

// Rows start at 16 °C and go up by one degree; columns start at 0,5 and go up by a half. So row =
// t - 16 and column = difference / 0,5 - 1: for 20 °C and 4,0 that is row 4, column 7.
void AccessibilityTest::humidityTableReadsCellByCell_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("column");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("rowHeader");
  QTest::addColumn<QString>("columnHeader");
  QTest::newRow("16 °C, 0,5") << 0 << 0 << "94"
                              << "16 °C"
                              << "0,5";
  QTest::newRow("17 °C, 0,5") << 1 << 0 << "95"
                              << "17 °C"
                              << "0,5";
  // A blank cell says so: a row read as one line keeps every value under its heading.
  QTest::newRow("18 °C, 0,5 is blank") << 2 << 0 << "пусто"
                                       << "18 °C"
                                       << "0,5";
  QTest::newRow("24 °C, 0,5 is blank") << 8 << 0 << "пусто"
                                       << "24 °C"
                                       << "0,5";
  QTest::newRow("16 °C, 1,0") << 0 << 1 << "89"
                              << "16 °C"
                              << "1,0";
  QTest::newRow("20 °C, 4,0") << 4 << 7 << "63"
                              << "20 °C"
                              << "4,0";
  QTest::newRow("22 °C, 3,0") << 6 << 5 << "73"
                              << "22 °C"
                              << "3,0";
  QTest::newRow("24 °C, 5,0") << 8 << 9 << "59"
                              << "24 °C"
                              << "5,0";
}

void AccessibilityTest::humidityTableReadsCellByCell() {
  QFETCH(int, row);
  QFETCH(int, column);
  QFETCH(QString, text);
  QFETCH(QString, rowHeader);
  QFETCH(QString, columnHeader);
  Lab f;
  // The task page has to be open, because the cells of a hidden table have empty rectangles and
  // the position checks at the end would fail.
  f.ui().Btn_exp1->click();
  QAccessibleInterface* table = accessible(f.ui().Image5);
  QVERIFY(table->tableInterface());
  // Row and column count the value cells alone. The headings lie outside this grid and are reached
  // through the cell, so (0, 0) is the first humidity and not a corner.
  QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
  QVERIFY(cell);
  QCOMPARE(cell->role(), QAccessible::Cell);
  QCOMPARE(cell->text(QAccessible::Name), text);
  QAccessibleTableCellInterface* position = cell->tableCellInterface();
  QVERIFY(position);
  QCOMPARE(position->rowIndex(), row);
  QCOMPARE(position->columnIndex(), column);
  QCOMPARE(position->table(), table);
  QCOMPARE(position->rowHeaderCells().size(), 1);
  QCOMPARE(position->rowHeaderCells().first()->text(QAccessible::Name), rowHeader);
  QCOMPARE(position->rowHeaderCells().first()->role(), QAccessible::RowHeader);
  QCOMPARE(position->columnHeaderCells().size(), 1);
  QCOMPARE(position->columnHeaderCells().first()->text(QAccessible::Name), columnHeader);
  QCOMPARE(position->columnHeaderCells().first()->role(), QAccessible::ColumnHeader);
  // The same heading is offered by two routes, as a header cell and as the table's description of
  // the row or column. Both must give the same text.
  QCOMPARE(table->tableInterface()->rowDescription(row), rowHeader);
  QCOMPARE(table->tableInterface()->columnDescription(column), columnHeader);

  // The cell is where the picture shows it, and the tree reaches it the same way.
  QVERIFY(table->rect().contains(cell->rect()));
  QVERIFY(!cell->rect().isEmpty());
  // The index itself is left open, so the order of the table's children may change as long as both
  // directions agree.
  QCOMPARE(table->child(table->indexOfChild(cell)), cell);
  QCOMPARE(cell->parent(), table);
  // childAt() takes screen coordinates, the same that rect() returns, so the centre needs no
  // mapping. The centre also keeps clear of the borders, where a neighbour might answer.
  QCOMPARE(table->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
}

// The header's titles as the picture shows them, in the order of the fields below them.
void AccessibilityTest::resultsHeaderTellsItsTitles() {
  Lab f;
  QCOMPARE(descriptionOf(f.ui().Image4),
           QStringLiteral("Четыре столбца: показания сухого термометра t₁,°C; показания влажного "
                          "термометра t₂, °C; разность показаний сухого и влажного термометров "
                          "t₁ – t₂, °C; относительная влажность, %. Под каждым заголовком — поле "
                          "для ответа."));
}

void AccessibilityTest::humidityTableShape() {
  Lab f;
  QAccessibleInterface* table = accessible(f.ui().Image5);
  QCOMPARE(table->tableInterface()->rowCount(), 9);
  QCOMPARE(table->tableInterface()->columnCount(), 11);
  // The last column is index 10, and (10 + 1) * 0,5 = 5,5.
  QCOMPARE(table->tableInterface()->columnDescription(10), QStringLiteral("5,5"));
  // One step past either end must give null. An unchecked flat index, row * 11 + column, would
  // turn (0, 11) into the first cell of the next row.
  QVERIFY(!table->tableInterface()->cellAt(9, 0));
  QVERIFY(!table->tableInterface()->cellAt(0, 11));
  // Hidden with the task page, cells included.
  QVERIFY(table->state().invisible);
  // The window is still on its first page here. The cells exist all the same; they are marked
  // invisible and have no area, instead of being null.
  QVERIFY(table->tableInterface()->cellAt(0, 0)->state().invisible);
  QVERIFY(table->tableInterface()->cellAt(0, 0)->rect().isEmpty());
}

void AccessibilityTest::checkSaysRightOrWrongInWords_data() {
  QTest::addColumn<QStringList>("answers");
  QTest::addColumn<QStringList>("verdicts");
  QTest::addColumn<QString>("announcement");
  // t1 = 22, t2 = 19: the right answers are 22, 19, 3 and 73.
  // The field itself shows "ошибка"; its description says "неверно", so the word is not said
  // twice. The verdict names the wrong answers.
  QTest::newRow("all right") << QStringList{"22", "19", "3", "73"}
                             << QStringList{"верно", "верно", "верно", "верно"}
                             << "Все ответы верны. Завершить опыт — F7.";
  QTest::newRow("three right") << QStringList{"22", "19", "3", "82"}
                               << QStringList{"верно", "верно", "верно", "неверно"}
                               << "3 из 4 ответов верны. Неверно: относительная влажность.";
  // "22,0" is the right number in another spelling and still counts as wrong, as "022" does in the
  // next row: the answer has to be written as expected. An empty field is wrong too.
  QTest::newRow("two right") << QStringList{"22,0", "19", "", "73"}
                             << QStringList{"неверно", "верно", "неверно", "верно"}
                             << "2 из 4 ответов верны. Неверно: показания сухого термометра, "
                                "разность показаний.";
  // A single right answer takes the singular "верен", while two and three take "верны". None right
  // has a sentence of its own in the row below.
  QTest::newRow("one right") << QStringList{"022", "19", "4", "ошибка"}
                             << QStringList{"неверно", "верно", "неверно", "неверно"}
                             << "1 из 4 ответов верен. Неверно: показания сухого термометра, "
                                "разность показаний, относительная влажность.";
  QTest::newRow("none right") << QStringList{"", "", "", ""}
                              << QStringList{"неверно", "неверно", "неверно", "неверно"}
                              << "Ни один из 4 ответов не верен. Неверно: показания сухого "
                                 "термометра, показания влажного термометра, разность "
                                 "показаний, относительная влажность.";
}

void AccessibilityTest::checkSaysRightOrWrongInWords() {
  QFETCH(QStringList, answers);
  QFETCH(QStringList, verdicts);
  QFETCH(QString, announcement);
  Lab f;
  f.ui().Btn_exp1->click();
  f.measure(22, 3);
  // Before the check no field may carry a verdict, not even an empty one that would be judged
  // wrong.
  for (TAnswerEdit* field : f.fields()) QCOMPARE(descriptionOf(field), QString());
  f.type({answers[0], answers[1], answers[2], answers[3]});
  f.ui().Btn_prov->click();
  for (int i = 0; i < 4; ++i) QCOMPARE(descriptionOf(f.fields()[std::size_t(i)]), verdicts[i]);
  QCOMPARE(f.announced(), announcement);

  // A second try on the same measurement: the right answers replace whatever the fields hold after
  // the first check. In the "all right" row the expected announcement is the same both times.
  f.type({"22", "19", "3", "73"});
  f.ui().Btn_prov->click();
  QCOMPARE(f.announced(), QStringLiteral("Все ответы верны. Завершить опыт — F7."));
  f.clock.runAll();
  f.ui().Btn_zaver->click();
  // Finishing takes the verdicts away, so the next measurement starts with fields that say nothing
  // about the last one.
  for (TAnswerEdit* field : f.fields()) QCOMPARE(descriptionOf(field), QString());
}

void AccessibilityTest::keysPressTheSpeedButtonsWithoutTakingTheFocus() {
  Lab f;
  f.ui().Btn_exp1->setFocus();
  f.press(Qt::Key_Space);  // the task page, by keyboard
  // The width tells that the task page is up: a page that is not shown is narrowed to nothing, as
  // the every-size test expects of the title page.
  QCOMPARE(f.ui().GB2->width(), 1000);

  f.random.script(22, 3);
  f.press(Qt::Key_F5);
  QCOMPARE(f.window->experiment().state(), exercise::State::Measuring);
  QCOMPARE(QApplication::focusWidget(), f.ui().Btn_exp1);
  f.clock.runAll();

  // From the task button the three Tabs pass "вопросы" and "выход" and land in the first field.
  // The speed buttons have no focus policy, so they take no stop in between.
  f.press(Qt::Key_Tab);
  f.press(Qt::Key_Tab);
  f.press(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), f.ui().Edit_t1);
  // Types into whatever has the focus, so the loop also checks that Tab goes through the fields in
  // the order of the answers. A wrong order would put 19 or 3 in the wrong field and spoil the
  // verdict below.
  for (const char* answer : {"22", "19", "3", "73"}) {
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(answer));
    f.press(Qt::Key_Tab);
  }
  // The loop's last Tab has moved the focus off the humidity field, so it is put back to try F6
  // from inside a field.
  f.ui().Edit_vlaz->setFocus();
  f.press(Qt::Key_F6);  // from inside an answer field
  QCOMPARE(f.announced(), QStringLiteral("Все ответы верны. Завершить опыт — F7."));
  QCOMPARE(QApplication::focusWidget(), f.ui().Edit_vlaz);
  QCOMPARE(f.ui().Edit_vlaz->text(), QStringLiteral("73"));  // the key typed nothing
  f.clock.runAll();
  QCOMPARE(f.window->experiment().state(), exercise::State::Passed);

  // The focus goes to a page button before F7 because finishing disables the answer fields, and a
  // disabled widget cannot keep the focus. From a field the comparison below would fail for that
  // reason alone.
  f.ui().Btn_vopr->setFocus();
  f.press(Qt::Key_F7);
  QCOMPARE(f.window->experiment().state(), exercise::State::Ready);
  QCOMPARE(QApplication::focusWidget(), f.ui().Btn_vopr);
}

void AccessibilityTest::keysDoNothingOffTheTaskPageOrWhileDisabled() {
  Lab f;
  f.ui().Btn_vopr->click();
  // These draws are for the last press of the test. The presses before it must leave them in the
  // queue.
  f.random.script(22, 3);
  f.press(Qt::Key_F5);  // on the questions page
  QCOMPARE(f.window->experiment().state(), exercise::State::Ready);
  // Assistive technology can press the button without a key or the mouse, so this route has to be
  // refused off the task page just as F5 is.
  accessible(f.ui().Btn_izm)
      ->actionInterface()
      ->doAction(QAccessibleActionInterface::pressAction());
  QCOMPARE(f.window->experiment().state(), exercise::State::Ready);

  f.ui().Btn_exp1->click();
  f.press(Qt::Key_F6);  // "проверить" is disabled
  f.press(Qt::Key_F7);  // so is "завершить"
  QCOMPARE(f.window->experiment().state(), exercise::State::Ready);
  // The same action on the task page does start a measurement, which shows that the refusal above
  // came from the page and not from a dead action.
  accessible(f.ui().Btn_izm)
      ->actionInterface()
      ->doAction(QAccessibleActionInterface::pressAction());
  QCOMPARE(f.window->experiment().state(), exercise::State::Measuring);
}

void AccessibilityTest::buttonsShowTheirKeys_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("key");
  QTest::newRow("измерить") << "Btn_izm"
                            << "F5";
  QTest::newRow("проверить") << "Btn_prov"
                             << "F6";
  QTest::newRow("завершить") << "Btn_zaver"
                             << "F7";
}

void AccessibilityTest::buttonsShowTheirKeys() {
  QFETCH(QString, button);
  QFETCH(QString, key);
  Lab f;
  auto* speedButton = f.window->findChild<TSpeedButton*>(button);
  QCOMPARE(speedButton->toolTip(), QStringLiteral("Клавиша ") + key);
  QCOMPARE(speedButton->focusPolicy(), Qt::NoFocus);
  QAccessibleActionInterface* actions = accessible(speedButton)->actionInterface();
  QVERIFY(actions);
  // Press is the whole list: there is no action to set the focus, in line with the focus policy
  // above. "проверить" and "завершить" are disabled in a new window and must list their action and
  // key even so.
  QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
           QStringList{key});
  QCOMPARE(descriptionOf(speedButton), QStringLiteral("Клавиша ") + key);
}

void AccessibilityTest::windowTellsTheKeys() {
  Lab f;
  QCOMPARE(descriptionOf(f.window.get()),
           QStringLiteral("На странице задания: F5 — измерить, F6 — проверить, F7 — завершить, "
                          "F8 — показания термометров."));
  QCOMPARE(f.announced(), QString());  // start-up announces nothing; the window is told
}

void AccessibilityTest::pageButtonsSayThePageShown_data() {
  QTest::addColumn<QStringList>("buttons");
  QTest::addColumn<QString>("announcement");
  // The title page is already up in a new window, and pressing its button still announces it.
  QTest::newRow("заставка") << QStringList{"Btn_tit"} << "Страница «Лабораторная работа»";
  QTest::newRow("ход работы") << QStringList{"Btn_teor"} << "Страница «Ход работы»";
  QTest::newRow("задание") << QStringList{"Btn_exp1"} << "Страница «Определение влажности воздуха»";
  QTest::newRow("вопросы") << QStringList{"Btn_vopr"} << "Страница «Контрольные вопросы»";
  // From another page "выход" leads back to the title page, so the window stays open and has
  // something to announce.
  QTest::newRow("выход away from the title page")
      << QStringList{"Btn_vopr", "Btn_close"} << "Страница «Лабораторная работа»";
  QTest::newRow("the page already shown")
      << QStringList{"Btn_teor", "Btn_tit", "Btn_teor"} << "Страница «Ход работы»";
}

void AccessibilityTest::pageButtonsSayThePageShown() {
  QFETCH(QStringList, buttons);
  QFETCH(QString, announcement);
  Lab f;
  // The announcements of the earlier buttons are not compared; what counts is that the last one
  // has replaced them.
  for (const QString& button : buttons) f.window->findChild<QPushButton*>(button)->click();
  QCOMPARE(f.announced(), announcement);
  QVERIFY(!announcer(*f.window)->state().invisible);
}

void AccessibilityTest::readingsKeySaysWhatTheThermometersShow() {
  Lab f;
  // Gives the focus without a click, so the window stays on the title page and the F8 below is
  // pressed off the task page.
  f.ui().Btn_teor->setFocus();
  f.press(Qt::Key_F8);  // the thermometers are on the task page only
  QCOMPARE(f.announced(), QString());

  f.ui().Btn_exp1->click();
  f.press(Qt::Key_F8);
  QCOMPARE(f.announced(), QStringLiteral("Сухой термометр: 24 °C. Влажный термометр: 24 °C."));
  f.random.script(20, 3);
  f.press(Qt::Key_F5);
  f.clock.advance(50);
  f.press(Qt::Key_F8);
  QCOMPARE(f.announced(), QStringLiteral("Столбики термометров движутся."));
  f.clock.runAll();
  f.ui().Edit_vlaz->setFocus();
  f.press(Qt::Key_F8);  // from an answer field too, typing nothing into it
  // The end of the measurement announced the readings together with the prompt. The readings
  // alone, 20 and 20 - 3 = 17, can therefore only come from this F8.
  QCOMPARE(f.announced(), QStringLiteral("Сухой термометр: 20 °C. Влажный термометр: 17 °C."));
  QCOMPARE(f.ui().Edit_vlaz->text(), QString());
  QCOMPARE(QApplication::focusWidget(), f.ui().Edit_vlaz);
}

void AccessibilityTest::disabledButtonKeySaysSo_data() {
  QTest::addColumn<Qt::Key>("key");
  QTest::addColumn<QString>("announcement");
  QTest::newRow("F6 before a measurement") << Qt::Key_F6 << "Кнопка «проверить» сейчас недоступна.";
  QTest::newRow("F7 before a measurement") << Qt::Key_F7 << "Кнопка «завершить» сейчас недоступна.";
}

void AccessibilityTest::disabledButtonKeySaysSo() {
  QFETCH(Qt::Key, key);
  QFETCH(QString, announcement);
  Lab f;
  // Opening the page announces its title, so the message about the disabled button has to replace
  // that text and cannot be a leftover.
  f.ui().Btn_exp1->click();
  f.press(key);
  QCOMPARE(f.announced(), announcement);
  QCOMPARE(f.window->experiment().state(), exercise::State::Ready);
}

void AccessibilityTest::fieldTextIsOneAttributeRun_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("offset");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  // A screen reader reads a field's text run by run: a run that stopped at its offset cut the
  // last letter of "ошибка".
  QTest::newRow("ошибка at its start") << "ошибка" << 0 << 0 << 6;
  QTest::newRow("ошибка at its last letter") << "ошибка" << 5 << 0 << 6;
  // An offset equal to the length is the place of the cursor after the last letter and still
  // belongs to the run. One further, as in "past the end" with 3 in a text of 2, gives -1 for both
  // ends.
  QTest::newRow("ошибка at its end") << "ошибка" << 6 << 0 << 6;
  QTest::newRow("a number") << "73" << 1 << 0 << 2;
  QTest::newRow("past the end") << "73" << 3 << -1 << -1;
  QTest::newRow("empty") << "" << 0 << 0 << 0;
}

void AccessibilityTest::fieldTextIsOneAttributeRun() {
  QFETCH(QString, text);
  QFETCH(int, offset);
  QFETCH(int, start);
  QFETCH(int, end);
  Lab f;
  f.ui().Edit_vlaz->setText(text);
  QAccessibleTextInterface* field = accessible(f.ui().Edit_vlaz)->textInterface();
  QVERIFY(field);
  // Starts at -2, which no row expects. If attributes() left an end unwritten, the comparison
  // would fail, even in the row that expects -1.
  int runStart = -2;
  int runEnd = -2;
  QCOMPARE(field->attributes(offset, &runStart, &runEnd), QString());
  QCOMPARE(runStart, start);
  QCOMPARE(runEnd, end);
  // Reads the text back through the run's own ends, which must cover the whole field. The row past
  // the end has no run to read.
  if (start >= 0) QCOMPARE(field->text(runStart, runEnd), text);
}

// Supplies main() with an application object and runs the slots. The .moc file has to be included
// after it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
