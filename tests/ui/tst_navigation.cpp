// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the four pages, leaving the program and where the keyboard focus goes.
#include <QGroupBox>

#include "window_fixture.h"

// Builds the real main window on a recorded screen mode, a manual clock and scripted random
// numbers, then checks how it starts, switches pages, closes and moves the focus. Each test makes
// its own window, so no page or focus carries over from one to the next. The tests see which page
// is up through widePage, which relies on the form showing a page by its width and hiding it with
// width zero. The metatype lets ScreenSize be a column in the test tables.
Q_DECLARE_METATYPE(ScreenSize)

namespace {

// `width`: that of a shown page, less than 1000 in a window shrunk to fit its screen.
QGroupBox* widePage(Ui::TmainForm& ui, int width = TmainForm::kPageWidth) {
  // Stays null when no page has the wanted width, so callers see "none shown" and "two shown"
  // alike.
  QGroupBox* wide = nullptr;
  for (QGroupBox* page : {ui.GB0, ui.GB1, ui.GB2, ui.GB3}) {
    if (page->width() == width) {
      if (wide) return nullptr;  // two wide pages
      wide = page;
    } else if (page->width() != 0) {
      // A hidden page has to be exactly zero wide: with 1000 wanted, one left at 851 fails the
      // whole probe instead of being skipped.
      return nullptr;
    }
  }
  return wide;
}

}  // namespace

// A slot ending in _data is not a test itself: it fills the table, and the slot it is named after
// then runs once per row.
class Navigation : public QObject {
  Q_OBJECT

 private slots:
  void startSwitchesModeAndDestroyRestoresIt_data();
  void startSwitchesModeAndDestroyRestoresIt();
  void startSeedsOnceBeforeSwitching();
  void pageButtonShowsItsPage_data();
  void pageButtonShowsItsPage();
  void closeButtonLeavesOnlyFromTitlePage_data();
  void closeButtonLeavesOnlyFromTitlePage();
  void focusStartsOnTitleButtonWhereEscDoesNothing();
  void enterAndSpacePressTheFocusedButton_data();
  void enterAndSpacePressTheFocusedButton();
  void arrowsWalkAllChildrenWithWrap_data();
  void arrowsWalkAllChildrenWithWrap();
  void focusedPageSwallowsEscEnterSpace();
};

// Centred on 1600x900 the window sits at (200, 25). A 1920x1200 screen is 320 wider and 300
// higher, and half of each is added, which gives (360, 175).
void Navigation::startSwitchesModeAndDestroyRestoresIt_data() {
  QTest::addColumn<ScreenSize>("start");
  QTest::addColumn<bool>("labModeOffered");
  QTest::addColumn<QPoint>("position");
  QTest::addColumn<double>("ratio");
  QTest::newRow("1920x1080") << ScreenSize{1920, 1080} << true << QPoint(200, 25) << 1.0;
  // The mode is requested even when the screen already has it, so this row expects the same
  // requests as the others.
  QTest::newRow("already 1600x900") << ScreenSize{1600, 900} << true << QPoint(200, 25) << 1.0;
  QTest::newRow("1280x1024") << ScreenSize{1280, 1024} << true << QPoint(200, 25) << 1.0;
  // Without the mode the window centres on the screen it has, clamped at the top-left corner.
  QTest::newRow("no lab mode, 1920x1200")
      << ScreenSize{1920, 1200} << false << QPoint(360, 175) << 1.0;
  // A screen too small for the frame shrinks the whole window until it fits.
  QTest::newRow("no lab mode, 1024x768")
      << ScreenSize{1024, 768} << false << QPoint(0, 19) << 0.851;
}

void Navigation::startSwitchesModeAndDestroyRestoresIt() {
  QFETCH(ScreenSize, start);
  QFETCH(bool, labModeOffered);
  QFETCH(QPoint, position);
  QFETCH(double, ratio);
  std::vector<ScreenSize> offered = {start};
  if (labModeOffered) offered.push_back({1600, 900});

  WindowFixture f(start, offered);
  // One request is made whether or not 1600x900 is offered; a missing mode shows only in the
  // position and the ratio.
  QCOMPARE(f.screen.requests, std::vector<ScreenSize>({{1600, 900}}));
  // These keep the size from before the switch, not 1600x900.
  QCOMPARE(ScrWidth, start.width);
  QCOMPARE(ScrHeight, start.height);
  QCOMPARE(f.window->plannedPosition(), position);
  // QCOMPARE takes doubles as equal only to about twelve digits, so 0.851 has to be the ratio
  // itself and not a longer fraction near it.
  QCOMPARE(f.window->scale().ratio(), ratio);
  QCOMPARE(widePage(f.ui(), qRound(TmainForm::kPageWidth * ratio)), f.ui().GB0);
  // The columns start at 219 in a full-size window; at 0.851 that is 186.4, rounded to 186.
  QCOMPARE(f.ui().Img_t1->y(), qRound(219 * ratio));
  QCOMPARE(f.ui().Img_t2->y(), qRound(219 * ratio));

  // Destroys the window alone; the fixture's screen lives on and holds the second request, back to
  // the starting mode.
  f.window.reset();
  QCOMPARE(f.screen.requests, std::vector<ScreenSize>({{1600, 900}, start}));
}

void Navigation::startSeedsOnceBeforeSwitching() {
  RecordingScreenMode screen({1920, 1080});
  exercise::ManualScheduler clock;
  ScriptedRandom random;
  int seedingsAtSwitch = -1;
  // Set before the window exists, because the constructor already makes the first request.
  screen.onRequest = [&](ScreenSize) {
    // Only the first request counts, as destroying the window makes another. The -1 also fails the
    // test if no request ever comes.
    if (seedingsAtSwitch < 0) seedingsAtSwitch = random.seedings;
  };
  TmainForm window(screen, clock, random);
  QCOMPARE(seedingsAtSwitch, 1);
  QCOMPARE(random.seedings, 1);
}

void Navigation::pageButtonShowsItsPage_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("page");
  QTest::newRow("заставка") << "Btn_tit"
                            << "GB0";
  QTest::newRow("ход работы") << "Btn_teor"
                              << "GB1";
  QTest::newRow("задание") << "Btn_exp1"
                           << "GB2";
  QTest::newRow("вопросы") << "Btn_vopr"
                           << "GB3";
}

void Navigation::pageButtonShowsItsPage() {
  QFETCH(QString, button);
  QFETCH(QString, page);
  WindowFixture f;
  f.showAndActivate();
  auto* pushButton = f.window->findChild<QPushButton*>(button);
  for (int press = 0; press < 2; ++press) {  // the second press changes nothing
    QTest::mouseClick(pushButton, Qt::LeftButton);
    // Guards the next line, since widePage may return null.
    QVERIFY(widePage(f.ui()));
    QCOMPARE(widePage(f.ui())->objectName(), page);
  }
  QVERIFY(f.window->isVisible());
  QCOMPARE(QApplication::focusWidget(), pushButton);  // push buttons take the focus when clicked
}

// The count includes the press that closes: one on the title page, two elsewhere, where the first
// press only goes back to the title page.
void Navigation::closeButtonLeavesOnlyFromTitlePage_data() {
  QTest::addColumn<QString>("pageButton");
  QTest::addColumn<int>("pressesToClose");
  QTest::newRow("title page") << "Btn_tit" << 1;
  QTest::newRow("procedure page") << "Btn_teor" << 2;
  QTest::newRow("task page") << "Btn_exp1" << 2;
  QTest::newRow("questions page") << "Btn_vopr" << 2;
}

void Navigation::closeButtonLeavesOnlyFromTitlePage() {
  QFETCH(QString, pageButton);
  QFETCH(int, pressesToClose);
  WindowFixture f;
  f.showAndActivate();
  f.window->findChild<QPushButton*>(pageButton)->click();
  f.ui().Btn_teor->setFocus();
  for (int press = 1; press < pressesToClose; ++press) {
    // The handler is called directly, since a mouse click would itself move the focus to the close
    // button.
    f.window->Btn_closeClick(f.ui().Btn_close);
    QCOMPARE(widePage(f.ui()), f.ui().GB0);
    QVERIFY(f.window->isVisible());
    QCOMPARE(QApplication::focusWidget(), f.ui().Btn_teor);  // the focus does not move
  }
  f.window->Btn_closeClick(f.ui().Btn_close);
  QVERIFY(!f.window->isVisible());
}

void Navigation::focusStartsOnTitleButtonWhereEscDoesNothing() {
  WindowFixture f;
  f.showAndActivate();
  QCOMPARE(QApplication::focusWidget(), f.ui().Btn_tit);
  f.press(Qt::Key_Escape);
  QVERIFY(f.window->isVisible());
  QCOMPARE(QApplication::focusWidget(), f.ui().Btn_tit);
}

void Navigation::enterAndSpacePressTheFocusedButton_data() {
  QTest::addColumn<Qt::Key>("key");
  QTest::newRow("Enter") << Qt::Key_Return;
  QTest::newRow("keypad Enter") << Qt::Key_Enter;
  QTest::newRow("Space") << Qt::Key_Space;
}

void Navigation::enterAndSpacePressTheFocusedButton() {
  QFETCH(Qt::Key, key);
  WindowFixture f;
  f.showAndActivate();
  // click() leaves the focus on Btn_tit while the questions page comes up, so the key below has a
  // page change to cause.
  f.ui().Btn_vopr->click();
  QCOMPARE(QApplication::focusWidget(), f.ui().Btn_tit);
  f.press(key);
  QCOMPARE(widePage(f.ui()), f.ui().GB0);
  // A second button shows that the key follows the focus and is not tied to the title page.
  f.ui().Btn_exp1->setFocus();
  f.press(key);
  QCOMPARE(widePage(f.ui()), f.ui().GB2);
  QVERIFY(f.window->isVisible());
}

void Navigation::arrowsWalkAllChildrenWithWrap_data() {
  QTest::addColumn<Qt::Key>("key");
  QTest::addColumn<bool>("forward");
  QTest::newRow("Right") << Qt::Key_Right << true;
  QTest::newRow("Down") << Qt::Key_Down << true;
  QTest::newRow("Left") << Qt::Key_Left << false;
  QTest::newRow("Up") << Qt::Key_Up << false;
}

// The walk is a ring of nine, five buttons and four pages, and it includes the pages that are
// hidden at zero width.
void Navigation::arrowsWalkAllChildrenWithWrap() {
  QFETCH(Qt::Key, key);
  QFETCH(bool, forward);
  WindowFixture f;
  f.showAndActivate();
  // From Btn_tit all the way round and back to it.
  QStringList order = {"Btn_teor", "Btn_exp1", "Btn_vopr", "Btn_close", "GB1",
                       "GB3",      "GB2",      "GB0",      "Btn_tit"};
  if (!forward) {
    order = {"GB0",      "GB2",      "GB3",      "GB1",    "Btn_close",
             "Btn_vopr", "Btn_exp1", "Btn_teor", "Btn_tit"};
  }
  for (const QString& next : order) {
    f.press(key);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), next);
  }
}

void Navigation::focusedPageSwallowsEscEnterSpace() {
  WindowFixture f;
  f.showAndActivate();
  f.ui().Btn_close->setFocus();
  // Down from the last button reaches GB1, although GB0 is the page on show.
  f.press(Qt::Key_Down);
  QCOMPARE(QApplication::focusWidget(), f.ui().GB1);
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) {
    f.press(key);
    QVERIFY(f.window->isVisible());
    QCOMPARE(widePage(f.ui()), f.ui().GB0);
    QCOMPARE(QApplication::focusWidget(), f.ui().GB1);
  }
}

// Provides a main with a QApplication, which widgets need. The .moc include must follow because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(Navigation)
#include "tst_navigation.moc"
