// SPDX-License-Identifier: GPL-3.0-or-later
// The window as the pupil sees it right after start-up: every control where the layout puts it,
// with its text, font and state, and every text inside its rectangle.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "description_widgets.h"
#include "psychrometer_picture_geometry.h"
#include "results_header_geometry.h"
#include "window_fixture.h"

namespace {

// Checks a freshly built window against literal expectations, first through widget properties and
// then through the pixels of grabbed pictures. Each test makes its own WindowFixture, so clicks,
// hidden controls and filled fields do not carry over to the next test. Two tests take their rows
// from a function of the same name ending in _data, and Qt Test runs them once per row. The
// helpers here read a control's text whatever its class and measure how far a label's ink really
// goes. The palette test alone changes state of the whole application, and it puts that back
// before it judges its pictures.
QString textOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->title();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  return {};
}

const QString kNewLine = QStringLiteral("\n");

// How far the label's text reaches when laid out as the label lays it out, with room to spill.
QSize inkExtent(const QLabel* label) {
  // The spare 100 pixels to the right and below give overflowing ink somewhere to land; on a
  // canvas of the label's own size it would be clipped and go unnoticed. Ink that spills over the
  // left or top edge is not measured.
  const int spill = 100;
  QImage canvas(label->width() + spill, label->height() + spill, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.setFont(label->font());
  painter.setPen(Qt::black);
  // The rectangle keeps the label's real width, so that lines wrap where they do in the label, and
  // only its height is extended.
  TLabel::drawText(painter, QRect(0, 0, label->width(), label->height() + spill), label->text(),
                   label->wordWrap());
  painter.end();
  int right = 0, bottom = 0;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (canvas.pixel(x, y) != qRgb(255, 255, 255)) {
        // Both extents are one past the last inked pixel, so they compare directly with a width or
        // height: ink in column 99 gives 100, which still fits a label 100 wide. Any pixel that is
        // not pure white counts, faint edge smoothing included, and a text without ink gives 0 x
        // 0.
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
      }
  return {right, bottom};
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data is not a test but fills the table for its namesake, so the two must be
// renamed together.
class WindowDescription : public QObject {
  Q_OBJECT

 private slots:
  void controlStandsWhereDescribed_data();
  void controlStandsWhereDescribed();
  void windowChildrenStackInCreationOrder();
  void tabOrderRunsThroughButtonsThenFields();
  void everyTextFitsItsControl();
  void windowFrame();
  void pageLooks_data();
  void pageLooks();
  void taskPageCaptionIsWhole();
  void picturesAndControlsShareTheirGeometry();
  void looksStayWhenTheDesktopPaletteChanges();
};

void WindowDescription::controlStandsWhereDescribed_data() {
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("rect");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("pixelSize");
  QTest::addColumn<QColor>("color");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("shown");

  const QColor black(0, 0, 0), maroon(128, 0, 0);
  // The row's name doubles as the object name by which the test looks the control up, so it must
  // match exactly. A pixel size of -1 marks a control whose font and colour are not checked. The
  // defaults describe the common case: black, enabled and shown.
  auto row = [&](const char* name, const char* parent, QRect rect, const QString& text, int px,
                 QColor color = QColor(0, 0, 0), bool enabled = true, bool shown = true) {
    QTest::newRow(name) << QString::fromLatin1(parent) << rect << text << px << color << enabled
                        << shown;
  };

  // Pages: the title page is the wide one after start-up, whatever the layout held.
  row("GB0", "mainForm", {8, 8, 1000, 800}, "Лабораторная работа", 24);
  // The pages that are not open are 0 wide rather than hidden, so they still count as shown, and
  // the controls on them keep their full geometry.
  row("GB1", "mainForm", {8, 8, 0, 800}, "Ход работы", 24);
  row("GB2", "mainForm", {8, 8, 0, 800}, "Определение влажности воздуха", 24);
  row("GB3", "mainForm", {8, 8, 0, 800}, "Контрольные вопросы", 24);
  row("Btn_tit", "mainForm", {1012, 580, 160, 28}, "заставка", 24);
  row("Btn_teor", "mainForm", {1012, 612, 160, 28}, "ход работы", 24);
  row("Btn_exp1", "mainForm", {1012, 644, 160, 28}, "задание", 24);
  row("Btn_vopr", "mainForm", {1012, 676, 160, 28}, "вопросы", 24);
  row("Btn_close", "mainForm", {1012, 766, 160, 28}, "выход", 24);

  row("Shape1", "GB0", {22, 38, 280, 180}, "", -1);
  // The picture lies 2 pixels inside Shape1 on every side: 22 + 2 = 24 on the left, and 24 + 276 =
  // 300 against 22 + 280 = 302 on the right.
  row("Image1", "GB0", {24, 40, 276, 176}, "", -1);
  row("Image2", "GB0", {312, 64, 434, 33}, "", -1);
  row("Label1", "GB0", {764, 14, 219, 21}, "humidity-lab, 2026", 16);

  row("Label2", "GB1", {8, 40, 145, 27}, "Цель работы", 24, maroon);
  row("Shape3", "GB1", {8, 76, 953, 37}, "", -1);
  row("Label5", "GB1", {16, 80, 477, 27}, "Научиться определять влажность воздуха.", 24);
  row("Label3", "GB1", {8, 136, 163, 27}, "Оборудование", 24, maroon);
  row("Shape4", "GB1", {8, 164, 953, 70}, "", -1);
  row("Label6", "GB1", {16, 168, 773, 54},
      "Психрометр, кусочек ваты или марли, вода комнатной температуры, психрометрическая таблица.",
      24);
  row("Label4", "GB1", {8, 254, 129, 27}, "Ход работы", 24, maroon);
  row("Shape2", "GB1", {8, 288, 953, 49}, "", -1);
  // The run of spaces after t leaves room for an index, which is a label of its own laid over this
  // one: Label7 begins 290 - 16 = 274 pixels into the text and 8 pixels below its top. Changing
  // the wording, the spaces or the font moves the gap away from the digit.
  row("Label8", "GB1", {16, 296, 870, 27},
      "Измерьте температуру t   , воздуха в классе — показания сухого термометра.", 24);
  row("Label7", "GB1", {290, 304, 13, 29}, "1", 24);
  row("Shape6", "GB1", {8, 344, 953, 89}, "", -1);
  row("Label9", "GB1", {16, 352, 827, 54},
      "Запишите минимальное значение температуры t   — показания влажного термометра.", 24);
  row("Label10", "GB1", {562, 360, 13, 29}, "2", 24);
  row("Shape7", "GB1", {8, 444, 953, 61}, "", -1);
  // Two gaps here take Label11 and Label12, which start 350 and 400 pixels into this label.
  row("Label21", "GB1", {12, 456, 409, 27}, "Найдите разность температур t   - t  ", 24);
  row("Label11", "GB1", {362, 464, 13, 29}, "1", 24);
  row("Label12", "GB1", {412, 464, 13, 29}, "2", 24);
  row("Shape5", "GB1", {8, 516, 953, 61}, "", -1);
  row("Label13", "GB1", {12, 520, 885, 54},
      "С помощью психометрической таблицы определите относительную влажность воздуха.", 24);

  row("Image3", "GB2", {8, 24, 248, 752}, "", -1);
  // The columns are drawn by the lanes they move in, not as widgets of their own.
  row("Img_t1", "GB2", {57, 219, 18, 210}, "", -1, black, true, false);
  row("Img_t2", "GB2", {187, 219, 18, 210}, "", -1, black, true, false);
  row("Lbl_rez", "GB2", {288, 24, 636, 27}, "Результаты измерений и вычислений занесите в таблицу",
      24, maroon, true, false);
  row("Image4", "GB2", {288, 56, 681, 167}, "", -1);
  row("Image5", "GB2", {288, 240, 681, 462}, "", -1);
  row("Btn_izm", "GB2", {288, 712, 160, 28}, "измерить", 24);
  // Checking and finishing are disabled at start-up, as are the four answer fields below; only
  // measuring is open to the pupil.
  row("Btn_prov", "GB2", {456, 712, 160, 28}, "проверить", 24, black, false);
  row("Btn_zaver", "GB2", {624, 712, 160, 28}, "завершить", 24, black, false);
  row("Edit_t1", "GB2", {296, 176, 121, 33}, "", 24, black, false);
  row("Edit_t2", "GB2", {432, 176, 121, 33}, "", 24, black, false);
  row("Edit_razn", "GB2", {608, 176, 121, 33}, "", 24, black, false);
  row("Edit_vlaz", "GB2", {808, 176, 121, 33}, "", 24, black, false);

  row("Shape10", "GB3", {24, 72, 700, 569}, "", -1);
  row("Label44", "GB3", {40, 80, 608, 351},
      "1.  Какой воздух в вашем классе: сухой или влажный?" + kNewLine + kNewLine + kNewLine +
          "2.  Какие физические величины характеризуют влажность воздуха? " + kNewLine + kNewLine +
          kNewLine + "3.  Относительная влажность - физическая величина, показывающая..." +
          kNewLine + kNewLine + kNewLine +
          "4.  Как изменяется относительная влажность воздуха летним ясным днем от раннего утра к "
          "полудню? ",
      24);
}

void WindowDescription::controlStandsWhereDescribed() {
  QFETCH(QString, parent);
  QFETCH(QRect, rect);
  QFETCH(QString, text);
  QFETCH(int, pixelSize);
  QFETCH(QColor, color);
  QFETCH(bool, enabled);
  QFETCH(bool, shown);

  WindowFixture f;
  auto* control = f.window->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
  // A failed check returns from the test function, so a misspelt name stops here and the pointer
  // is not used.
  QVERIFY(control);
  QCOMPARE(control->parentWidget()->objectName(), parent);
  // Geometry is relative to the parent, which is why the parent's name is compared as well: the
  // same numbers on another page would be another place.
  QCOMPARE(control->geometry(), rect);
  QCOMPARE(textOf(control), text);
  if (pixelSize > 0) {
    QCOMPARE(control->font().pixelSize(), pixelSize);
    QCOMPARE(control->font().family(), description::embeddedFamily());
    // No font of the window is bold or italic, and none is drawn from a bold or italic face.
    QCOMPARE(control->font().weight(), QFont::Normal);
    QCOMPARE(control->font().italic(), false);
    // QFont holds what was asked for, while QFontInfo tells which face was matched to it; a
    // substituted bold or italic face would show only here.
    const QFontInfo drawn(control->font());
    QCOMPARE(drawn.weight(), int(QFont::Normal));
    QCOMPARE(drawn.italic(), false);
    // The colour is read from the active group even for disabled controls, so the rows give the
    // plain text colour and not a greyed one.
    QCOMPARE(control->palette().color(QPalette::Active, QPalette::WindowText), color);
  }
  QCOMPARE(control->isEnabled(), enabled);
  // This asks whether the control would be seen if the window were, so the answer does not depend
  // on the window being on the screen.
  QCOMPARE(control->isVisibleTo(f.window.get()), shown);
}

void WindowDescription::windowChildrenStackInCreationOrder() {
  WindowFixture f;
  QStringList order;
  // Qt keeps sibling widgets in the children list from bottom to top, so this order is also the
  // stacking order, and raising or lowering a control would change it. Children that are not
  // widgets are skipped.
  for (QObject* child : f.window->children())
    if (auto* widget = qobject_cast<QWidget*>(child)) order << widget->objectName();
  QCOMPARE(order, QStringList({"GB2", "GB0", "Btn_tit", "Btn_teor", "Btn_exp1", "Btn_vopr",
                               "Btn_close", "GB1", "GB3"}));
}

void WindowDescription::tabOrderRunsThroughButtonsThenFields() {
  WindowFixture f;
  const QStringList expected = {"Btn_tit", "Btn_teor", "Btn_exp1",  "Btn_vopr", "Btn_close",
                                "Edit_t1", "Edit_t2",  "Edit_razn", "Edit_vlaz"};
  QWidget* at = f.ui().Btn_tit;
  for (const QString& name : expected) {
    QCOMPARE(at->objectName(), name);
    // The focus chain is a ring that also holds widgets Tab does not stop at, so the step repeats
    // until one accepts Tab. Coming back to Btn_tit ends it too, or a ring without further stops
    // would loop for ever. Disabled fields remain in the ring, which is why the answer fields are
    // found before any measurement.
    do at = at->nextInFocusChain();
    while (!(at->focusPolicy() & Qt::TabFocus) && at != f.ui().Btn_tit);
  }
  // Being back at the start after the last field shows that no further control takes Tab.
  QCOMPARE(at->objectName(), QStringLiteral("Btn_tit"));
  for (QWidget* never :
       std::initializer_list<QWidget*>{f.ui().Btn_izm, f.ui().Btn_prov, f.ui().Btn_zaver,
                                       f.ui().GB0, f.ui().GB1, f.ui().GB2, f.ui().GB3})
    QCOMPARE(never->focusPolicy(), Qt::NoFocus);
}

void WindowDescription::everyTextFitsItsControl() {
  WindowFixture f;
  // A label's text fits when no ink would fall outside its rectangle.
  for (QLabel* label : f.window->findChildren<QLabel*>()) {
    const QSize ink = inkExtent(label);
    QVERIFY2(ink.width() <= label->width() && ink.height() <= label->height(),
             qPrintable(QStringLiteral("%1 inks %2 x %3")
                            .arg(label->objectName())
                            .arg(ink.width())
                            .arg(ink.height())));
  }
  for (QAbstractButton* button : f.window->findChildren<QAbstractButton*>()) {
    // Buttons are measured by the text's advance width, with 8 pixels kept free across for the
    // button's edges.
    const int needed = QFontMetrics(button->font()).horizontalAdvance(button->text());
    QVERIFY2(
        needed + 8 <= button->width() && QFontMetrics(button->font()).height() <= button->height(),
        qPrintable(button->objectName()));
  }
  for (QLineEdit* edit : f.window->findChildren<QLineEdit*>()) {
    const QFontMetrics metrics(edit->font());
    // The fields are empty at start-up, so their own text would prove nothing. The word measured
    // is the one a failed check writes into them.
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("ошибка")) + 8 <= edit->width());
    QVERIFY(metrics.height() + 2 <= edit->height());
  }
  // Titles are held against the full page width, because three of the four pages are 0 wide at
  // this moment.
  for (QGroupBox* page : {f.ui().GB0, f.ui().GB1, f.ui().GB2, f.ui().GB3})
    QVERIFY(QFontMetrics(page->font()).horizontalAdvance(page->title()) < TmainForm::kPageWidth);
}

void WindowDescription::windowFrame() {
  WindowFixture f;
  QCOMPARE(f.window->windowTitle(), QStringLiteral("Лабораторные работы, 8 класс"));
  QCOMPARE(f.window->size(), QSize(1184, 812));
  // Equal minimum and maximum sizes are what keep the window from being resized.
  QCOMPARE(f.window->minimumSize(), f.window->maximumSize());
  const Qt::WindowFlags flags = f.window->windowFlags();
  QVERIFY(flags & Qt::WindowStaysOnTopHint);
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  QCOMPARE(f.window->palette().color(QPalette::Window), QColor(Qt::white));
  QCOMPARE(f.ui().GB2->palette().color(QPalette::Window), QColor(Qt::white));
  // A child widget paints its palette's window colour only when it fills its own background, so
  // the white compared above needs this flag to appear.
  QVERIFY(f.ui().GB2->autoFillBackground());
}

// Each page on white, framed by a line through its caption's middle that passes above all of its
// controls; the task page's frame is etched in two tones, the others' is one plain line.
void WindowDescription::pageLooks_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("page");
  QTest::addColumn<bool>("etched");
  // Here the tags are only descriptions; the objects are looked up by the names in the columns.
  QTest::newRow("title") << "Btn_tit"
                         << "GB0" << false;
  QTest::newRow("procedure") << "Btn_teor"
                             << "GB1" << false;
  QTest::newRow("task") << "Btn_exp1"
                        << "GB2" << true;
  QTest::newRow("questions") << "Btn_vopr"
                             << "GB3" << false;
}

void WindowDescription::pageLooks() {
  QFETCH(QString, button);
  QFETCH(QString, page);
  QFETCH(bool, etched);
  WindowFixture f;
  f.window->findChild<QAbstractButton*>(button)->click();
  auto* box = f.window->findChild<TGroupBox*>(page);
  // Three of the pages start 0 wide, so the full width shows that the click opened the page.
  QCOMPARE(box->width(), 1000);
  const QImage shot = f.window->grab().toImage();
  // Page pixels; the page stands at 8, 8 in the window.
  auto at = [&shot](int x, int y) { return shot.pixel(8 + x, 8 + y) & 0xffffff; };
  const QRgb white = 0xffffff, shadow = 0x808080, light = 0xe3e3e3;

  for (QPoint inside : {QPoint(985, 400), QPoint(500, 790), QPoint(985, 30)})
    QCOMPARE(at(inside.x(), inside.y()), white);
  QCOMPARE(at(990, 11), white);
  QCOMPARE(at(990, 12), shadow);
  QCOMPARE(at(0, 400), shadow);
  // The etched frame is two pixels thick, dark then light on every side: columns 0 and 1 on the
  // left, 998 and 999 on the right, rows 12 and 13 on top, 798 and 799 at the bottom. The plain
  // frame is one dark pixel at the outer edge, so column 998 is white there and 999 dark.
  if (etched) {
    QCOMPARE(at(990, 13), light);
    QCOMPARE(at(1, 400), light);
    QCOMPARE(at(998, 400), shadow);
    QCOMPARE(at(999, 400), light);
    QCOMPARE(at(500, 798), shadow);
    QCOMPARE(at(500, 799), light);
    QCOMPARE(at(990, 14), white);
    QCOMPARE(at(2, 400), white);
  } else {
    QCOMPARE(at(990, 13), white);
    QCOMPARE(at(1, 400), white);
    QCOMPARE(at(998, 400), white);
    QCOMPARE(at(999, 400), shadow);
    QCOMPARE(at(500, 798), white);
    QCOMPARE(at(500, 799), shadow);
  }
  // Only direct children are taken, because y() counts from the parent and would not be a page
  // coordinate for anything nested deeper.
  for (QWidget* control : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    QVERIFY2(control->y() > 12, qPrintable(control->objectName()));
}

// The caption's descenders reach into the psychrometer's top rows, which let them show.
void WindowDescription::taskPageCaptionIsWhole() {
  WindowFixture f;
  f.ui().Btn_exp1->click();
  TGroupBox* page = f.ui().GB2;
  const QRect caption = page->captionRect();
  // Without this overlap, hiding the picture could not change the caption's area and the
  // comparison below would prove nothing.
  QVERIFY(caption.intersects(f.ui().Image3->geometry()));
  const QImage shown = page->grab(caption).toImage();
  f.ui().Image3->hide();
  const QImage alone = page->grab(caption).toImage();
  QCOMPARE(shown, alone);
  // Rows are scanned downwards, so the last assignment wins and leaves the lowest dark row, turned
  // into a page coordinate by adding the caption's top. It has to reach Image3's top, row 24, to
  // show that the caption really has ink where the two overlap.
  int lowestInk = -1;
  for (int y = 0; y < alone.height(); ++y)
    for (int x = 0; x < alone.width(); ++x)
      if (qGray(alone.pixel(x, y)) < 128) lowestInk = caption.top() + y;
  QVERIFY(lowestInk >= f.ui().Image3->y());
}

// The pictures are drawn for the places the layout gives the controls beside and over them.
void WindowDescription::picturesAndControlsShareTheirGeometry() {
  WindowFixture f;
  Ui::TmainForm& ui = f.ui();
  QCOMPARE(
      ui.Image3->geometry(),
      QRect(psychrometer_picture::kPsychrometerLeft, psychrometer_picture::kPsychrometerTop,
            psychrometer_picture::kPsychrometerWidth, psychrometer_picture::kPsychrometerHeight));
  // Equal sizes mean that the picture is shown pixel for pixel, without scaling.
  QCOMPARE(ui.Image3->picture().size(), ui.Image3->size());
  for (auto [column, left] : {std::pair{ui.Img_t1, psychrometer_picture::kDry.laneLeft},
                              {ui.Img_t2, psychrometer_picture::kWet.laneLeft}}) {
    QCOMPARE(column->geometry(), QRect(left, geometry::kRestTop, psychrometer_picture::kColumnWidth,
                                       psychrometer_picture::kColumnHeight));
    QCOMPARE(column->picture().size(), column->size());
  }
  QCOMPARE(ui.Image4->geometry(), QRect(results_header::kLeft, results_header::kTop,
                                        results_header::kWidth, results_header::kHeight));
  QCOMPARE(ui.Image4->picture().size(), ui.Image4->size());
  const std::array<QLineEdit*, 4> fields = {ui.Edit_t1, ui.Edit_t2, ui.Edit_razn, ui.Edit_vlaz};
  // The fields and kFieldLefts are matched by index, so both must keep the order of the table's
  // columns.
  for (std::size_t i = 0; i < fields.size(); ++i)
    QCOMPARE(fields[i]->geometry(),
             QRect(results_header::kFieldLefts[i], results_header::kFieldTop,
                   results_header::kFieldWidth, results_header::kFieldHeight));
  QCOMPARE(ui.Image5->picture().size(), QSize(686, 462));  // shown squeezed into 681 x 462
  QCOMPARE(ui.Image1->picture().size(), ui.Image1->size());
  QCOMPARE(ui.Image2->picture().size(), ui.Image2->size());
}

// A platform theme's palette changes no pixel of the window, whether the application has it when
// the window is made or gets it while the window is open (qt6ct sets it when its colour scheme
// changes): the window has a whole palette of its own. Taken with the answer fields enabled and
// marked «ошибка».
void WindowDescription::looksStayWhenTheDesktopPaletteChanges() {
  // qt6ct's "darker" scheme, every role in the order of QPalette::ColorRole.
  const QStringList darker =
      QStringLiteral(
          "#ffffff #424245 #979797 #5e5c5b #302f2e #4a4947 #ffffff #ffffff #ffffff #3d3d3d #222020 "
          "#e7e4e0 #12608a #f9f9f9 #0986d3 #a70b06 #5c5b5a #ffffff #3f3f36 #ffffff #80ffffff")
          .split(QLatin1Char(' '));
  // This also guards the indexing below: with a Qt that has another number of roles the test stops
  // here instead of reading past the list or leaving roles unset.
  QCOMPARE(darker.size(), int(QPalette::NColorRoles));
  QPalette dark;
  for (int role = 0; role < QPalette::NColorRoles; ++role)
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      dark.setColor(group, QPalette::ColorRole(role), QColor::fromString(darker[role]));

  // Brings a window to the same state each time, so that the pictures can be compared. The random
  // values must be scripted before the measurement is started, and the clock run to its end before
  // checking, since the check button starts out disabled. Nothing is typed, so the check finds the
  // answers wrong.
  auto checkedPage = [](WindowFixture& f) {
    f.ui().Btn_exp1->click();
    f.random.script(22, 3);
    QTest::mouseClick(f.ui().Btn_izm, Qt::LeftButton);
    f.clock.runAll();
    QTest::mouseClick(f.ui().Btn_prov, Qt::LeftButton);
  };
  const QPalette previous = QApplication::palette();
  WindowFixture before;
  checkedPage(before);
  // Makes sure the reference picture really contains the marked fields.
  QCOMPARE(before.ui().Edit_t1->text(), QStringLiteral("ошибка"));
  const QImage described = before.window->grab().toImage();

  QApplication::setPalette(dark);
  QEvent themeChange(QEvent::ThemeChange);
  // sendEvent delivers at once, so the window has handled the change before it is grabbed on the
  // next line.
  QCoreApplication::sendEvent(before.window.get(), &themeChange);
  const QImage changed = before.window->grab().toImage();
  WindowFixture after;
  checkedPage(after);
  const QImage madeDark = after.window->grab().toImage();
  // The palette is restored before the checks, because a failing one returns at once and would
  // leave the dark palette to later tests. For the same reason no check may stand between setting
  // and restoring it.
  QApplication::setPalette(previous);

  QVERIFY2(changed == described, "the window follows a palette set while it is open");
  QVERIFY2(madeDark == described, "the window takes the application's palette when it is made");
}

// Supplies main() with an application object. The .moc file has to be included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WindowDescription)
#include "tst_window_description.moc"
