// SPDX-License-Identifier: GPL-3.0-or-later
// The same behaviour on every screen of the table: a full-size screen, two small ones the window
// shrinks for, and two dense ones. The test runs once at each device pixel ratio (QT_SCALE_FACTOR)
// and tries the rows of its ratio; the screen modes are faked.
#include <QAccessible>
#include <QPainter>
#include <QScreen>

#include "window_fixture.h"

Q_DECLARE_METATYPE(ScreenSize)

namespace {

bool dark(QRgb pixel) { return qGray(pixel) < 96; }
// The liquid in all its shades, its highlight too.
bool isLiquid(QRgb pixel) {
  return qRed(pixel) > 120 && qRed(pixel) - qGreen(pixel) > 100 && qRed(pixel) - qBlue(pixel) > 100;
}

// The task page stands at 8, 8 in the window; its rows and columns in the window's description.
constexpr int kPage = 8;

// A window rectangle in the device pixels of a grab of the window.
QRect inGrab(const QRect& global, const QWidget& window, double ratio) {
  const QPoint origin = window.mapToGlobal(QPoint());
  auto device = [ratio](int pixels) { return int(std::lround(pixels * ratio)); };
  const int left = device(global.left() - origin.x()), top = device(global.top() - origin.y());
  return QRect(left, top, device(global.left() - origin.x() + global.width()) - left,
               device(global.top() - origin.y() + global.height()) - top);
}

struct Lab : WindowFixture {
  using WindowFixture::WindowFixture;
  // Keys go where the platform sends them: to the window's focused control, or to the window,
  // whether it is active or not.
  void key(Qt::Key key) {
    QWidget* focused = window->focusWidget();
    QTest::keyClick(focused ? focused : window.get(), key);
  }
  void type(const QString& text) {
    QWidget* focused = window->focusWidget();
    QTest::keyClicks(focused ? focused : window.get(), text);
  }
  // Another window, active while the lab's is not.
  std::unique_ptr<QWidget> other;
};

}  // namespace

class EverySize : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void keyboardExperiment_data() { screens(true); }
  void keyboardExperiment();
  void tableCellsLieOverTheirDrawnCells_data() { screens(false); }
  void tableCellsLieOverTheirDrawnCells();
  void framesAreEvenAllRound_data() { screens(false); }
  void framesAreEvenAllRound();
  void everyTextFitsItsControl_data() { screens(false); }
  void everyTextFitsItsControl();
  void subscriptsKeepTheirGaps_data() { screens(false); }
  void subscriptsKeepTheirGaps();
  void columnStepsShowWhatAWholeRepaintDraws_data() { screens(false); }
  void columnStepsShowWhatAWholeRepaintDraws();

 private:
  static void screens(bool alsoInactive);
  static std::unique_ptr<Lab> labOnRow(bool active = true);
};

void EverySize::init() {
  QFETCH(double, screenRatio);
  if (QGuiApplication::primaryScreen()->devicePixelRatio() != screenRatio)
    QSKIP("a row for another ratio");
}

// The table of screens; with `alsoInactive` each screen twice, the second time with the keys
// reaching the window while another window is active, as they do in a session that has no
// window manager to activate it.
void EverySize::screens(bool alsoInactive) {
  QTest::addColumn<ScreenSize>("start");
  QTest::addColumn<std::vector<ScreenSize>>("offered");
  QTest::addColumn<double>("screenRatio");
  QTest::addColumn<double>("ratio");  // device pixels per described pixel
  QTest::addColumn<int>("line");      // device pixels of a 1-pixel line of the description
  QTest::addColumn<bool>("active");

  struct Screen {
    const char* name;
    ScreenSize start;
    std::vector<ScreenSize> offered;
    double screenRatio, ratio;
    int line;
  };
  const Screen table[] = {
      {"1920x1080", {1920, 1080}, {{1920, 1080}, {1600, 900}}, 1, 1, 1},
      {"1366x768", {1366, 768}, {{1366, 768}}, 1, 0.940, 1},
      {"1024x768", {1024, 768}, {{1024, 768}}, 1, 0.861, 1},
      {"2560x1440 at 1.5", {2560, 1440}, {{2560, 1440}}, 1.5, 1.5, 2},
      {"3840x2160 at 2", {3840, 2160}, {{3840, 2160}, {3200, 1800}}, 2, 2, 2},
  };
  for (const Screen& screen : table) {
    for (const bool active : {true, false}) {
      if (!active && !alsoInactive) continue;
      QTest::addRow("%s%s", screen.name, active ? "" : ", window not active")
          << screen.start << screen.offered << screen.screenRatio << screen.ratio << screen.line
          << active;
    }
  }
}

// The window on the row's screen, shown, and framed as the offscreen platform frames windows
// (2 pixels all round), which it then fits itself to.
std::unique_ptr<Lab> EverySize::labOnRow(bool active) {
  QFETCH(ScreenSize, start);
  QFETCH(std::vector<ScreenSize>, offered);
  QFETCH(double, ratio);
  auto lab = std::make_unique<Lab>(start, offered);
  if (active) {
    lab->showAndActivate();
  } else {
    lab->window->show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(lab->window.get())); }();
    lab->other = std::make_unique<QWidget>();
    lab->other->show();
    lab->other->activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowActive(lab->other.get())); }();
  }
  QCoreApplication::processEvents();
  [&] { QCOMPARE(lab->window->scale().ratio(), ratio); }();
  return lab;
}

// A whole experiment with the keyboard alone: Tab and Space to the task page, F5, the readings
// typed, F6, F7. Both columns stand at their readings' marks.
void EverySize::keyboardExperiment() {
  QFETCH(double, screenRatio);
  QFETCH(double, ratio);
  QFETCH(bool, active);
  const std::unique_ptr<Lab> lab = labOnRow(active);
  if (QTest::currentTestFailed()) return;
  QCOMPARE(lab->window->isActiveWindow(), active);
  Ui::TmainForm& ui = lab->ui();
  QCOMPARE(lab->window->focusWidget(), ui.Btn_tit);
  lab->key(Qt::Key_Tab);
  lab->key(Qt::Key_Tab);
  lab->key(Qt::Key_Space);  // «задание»
  QVERIFY(ui.GB2->width() > 0 && ui.GB0->width() == 0);

  lab->random.script(22, 3);
  lab->key(Qt::Key_F5);
  QCOMPARE(lab->window->experiment().state(), exercise::State::Measuring);
  lab->clock.runAll();
  QCOMPARE(lab->window->experiment().state(), exercise::State::Answering);

  // The dry column at 22 °C, the wet one at 19 °C: the liquid starts right under the mark of its
  // reading (page row 578 - 15 t), which lies at that row of the screen.
  const QImage shown = lab->window->grab().toImage();
  const std::pair<TImage*, int> columns[] = {{ui.Img_t1, 22}, {ui.Img_t2, 19}};
  for (const auto& [column, degrees] : columns) {
    const QPoint at = column->mapTo(lab->window.get(), QPoint());
    const int middle = int(std::lround((at.x() + column->width() / 2.0) * screenRatio));
    int liquidTop = int(std::lround(at.y() * screenRatio));
    while (liquidTop < shown.height() && !isLiquid(shown.pixel(middle, liquidTop))) ++liquidTop;
    const double markEnd = (kPage + 578 - 15 * degrees + 1) * ratio;
    QVERIFY2(std::abs(liquidTop - markEnd) <= 1,
             qPrintable(QStringLiteral("%1: the liquid starts at device row %2, the mark of %3 °C "
                                       "ends at %4")
                            .arg(column->objectName())
                            .arg(liquidTop)
                            .arg(degrees)
                            .arg(markEnd)));
    const int markX = middle - int(std::lround(18 * ratio));  // on the long marks only
    QVERIFY2(dark(shown.pixel(markX, liquidTop - 1)) && !dark(shown.pixel(markX, liquidTop)),
             qPrintable(column->objectName() + QStringLiteral(" does not meet its mark")));
  }

  lab->key(Qt::Key_Tab);  // «вопросы»
  lab->key(Qt::Key_Tab);  // «выход»
  lab->key(Qt::Key_Tab);
  QCOMPARE(lab->window->focusWidget(), ui.Edit_t1);
  const QStringList answers = {"22", "19", "3", "73"};
  for (qsizetype i = 0; i < answers.size(); ++i) {
    lab->type(answers[i]);
    if (i + 1 < answers.size()) lab->key(Qt::Key_Tab);
  }
  QCOMPARE(ui.Edit_vlaz->text(), QStringLiteral("73"));
  lab->key(Qt::Key_F6);
  lab->clock.runAll();
  QCOMPARE(lab->window->experiment().state(), exercise::State::Passed);
  for (TAnswerEdit* field : {ui.Edit_t1, ui.Edit_t2, ui.Edit_razn, ui.Edit_vlaz})
    QCOMPARE(field->palette().color(QPalette::Text), QColor(0, 128, 0));
  lab->key(Qt::Key_F7);
  QCOMPARE(lab->window->experiment().state(), exercise::State::Ready);
  QVERIFY(ui.Edit_t1->text().isEmpty() && !ui.Edit_t1->isEnabled());
}

// Every cell of the humidity table that assistive technology is told of lies over the cell the
// picture draws on the screen: within its rules, and holding ink exactly where it has a text.
void EverySize::tableCellsLieOverTheirDrawnCells() {
  QFETCH(double, screenRatio);
  const std::unique_ptr<Lab> lab = labOnRow();
  if (QTest::currentTestFailed()) return;
  lab->ui().Btn_exp1->click();
  const QImage shown = lab->window->grab().toImage();
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(lab->ui().Image5);
  QAccessibleTableInterface* cells = table->tableInterface();
  QVERIFY(cells);
  const QRect picture = inGrab(table->rect(), *lab->window, screenRatio);

  QList<QAccessibleInterface*> all;
  for (int row = 0; row < cells->rowCount(); ++row)
    for (int column = 0; column < cells->columnCount(); ++column) all << cells->cellAt(row, column);
  for (int column = 0; column < cells->columnCount(); ++column)
    all << cells->cellAt(0, column)->tableCellInterface()->columnHeaderCells();
  for (int row = 0; row < cells->rowCount(); ++row)
    all << cells->cellAt(row, 0)->tableCellInterface()->rowHeaderCells();

  QList<QRect> rects;
  const int reach = int(std::ceil(2 * screenRatio)) + 1;  // from a cell's edge to its rule
  for (QAccessibleInterface* cell : all) {
    const QString name = cell->text(QAccessible::Name);
    const QRect box = inGrab(cell->rect(), *lab->window, screenRatio);
    const QString what = QStringLiteral("cell %1 at %2,%3 %4x%5")
                             .arg(name.isEmpty() ? QStringLiteral("(empty)") : name)
                             .arg(box.x())
                             .arg(box.y())
                             .arg(box.width())
                             .arg(box.height());
    QVERIFY2(!box.isEmpty() && picture.contains(box), qPrintable(what + " is off the table"));
    for (const QRect& other : rects)
      QVERIFY2(!other.intersects(box), qPrintable(what + " overlaps another cell"));
    rects << box;

    // No rule runs across the inside; one runs along each side, just outside.
    const QRect inside = box.adjusted(1, 1, -1, -1);
    int ink = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      int across = 0;
      for (int x = inside.left(); x <= inside.right(); ++x) across += dark(shown.pixel(x, y));
      QVERIFY2(across < inside.width(), qPrintable(what + " has a rule across it"));
      ink += across;
    }
    for (int x = inside.left(); x <= inside.right(); ++x) {
      int down = 0;
      for (int y = inside.top(); y <= inside.bottom(); ++y) down += dark(shown.pixel(x, y));
      QVERIFY2(down < inside.height(), qPrintable(what + " has a rule down it"));
    }
    auto ruleFrom = [&](QPoint from, QPoint step) {
      for (int i = 0; i <= reach; ++i, from += step)
        if (dark(shown.pixel(from))) return true;
      return false;
    };
    const QPoint centre = box.center();
    QVERIFY2(ruleFrom({centre.x(), box.top()}, {0, -1}), qPrintable(what + ": no rule above"));
    QVERIFY2(ruleFrom({centre.x(), box.bottom()}, {0, 1}), qPrintable(what + ": no rule below"));
    QVERIFY2(ruleFrom({box.left(), centre.y()}, {-1, 0}), qPrintable(what + ": no rule left"));
    QVERIFY2(ruleFrom({box.right(), centre.y()}, {1, 0}), qPrintable(what + ": no rule right"));
    // A blank cell of the picture says "пусто".
    QVERIFY2((ink > 0) == (name != QStringLiteral("пусто")),
             qPrintable(what + QStringLiteral(" holds %1 ink pixels").arg(ink)));
  }
}

namespace {

bool near(QRgb pixel, QColor colour) {
  return std::abs(qRed(pixel) - colour.red()) <= 12 &&
         std::abs(qGreen(pixel) - colour.green()) <= 12 &&
         std::abs(qBlue(pixel) - colour.blue()) <= 12;
}

// What lies across one side of a control, from just outside its edge inwards: the lengths of the
// runs of the colours given, in order, after whatever lies outside.
QList<int> across(const QImage& shown, const QWidget& control, double screenRatio, int side,
                  const QList<QColor>& colours) {
  const QPoint at = control.mapTo(control.window(), QPoint());
  auto device = [screenRatio](double pixels) { return int(std::lround(pixels * screenRatio)); };
  const int left = device(at.x()), right = device(at.x() + control.width()) - 1;
  const int top = device(at.y()), bottom = device(at.y() + control.height()) - 1;
  // The middle of each side; a page's top side away from its caption.
  const int middleX = device(at.x() + control.width() * 0.7), middleY = (top + bottom) / 2;
  const QPoint start[] = {{middleX, std::max(0, top - 4)},
                          {std::min(shown.width() - 1, right + 4), middleY},
                          {middleX, std::min(shown.height() - 1, bottom + 4)},
                          {std::max(0, left - 4), middleY}};
  const QPoint step[] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  QList<int> lengths;
  QPoint from = start[side];
  for (const QColor& colour : colours) {
    int skipped = 0;
    while (shown.rect().contains(from) && !near(shown.pixel(from), colour) && skipped++ < 48)
      from += step[side];
    int length = 0;
    while (shown.rect().contains(from) && near(shown.pixel(from), colour)) {
      ++length;
      from += step[side];
    }
    lengths << length;
  }
  return lengths;
}

const char* const kSides[] = {"top", "right", "bottom", "left"};

}  // namespace

// Every 1-pixel line of the description (the frames of the pages, of the procedure's texts, of
// the questions, of the photograph, and the answer fields' borders) is the same whole number of
// device pixels on all four sides, and so is the photograph's 1-pixel gap inside its frame.
void EverySize::framesAreEvenAllRound() {
  QFETCH(double, screenRatio);
  QFETCH(int, line);
  const std::unique_ptr<Lab> lab = labOnRow();
  if (QTest::currentTestFailed()) return;
  Ui::TmainForm& ui = lab->ui();
  const QColor gray(128, 128, 128), black(0, 0, 0), light(227, 227, 227), white(255, 255, 255);
  struct Frame {
    QPushButton* pageButton;
    QWidget* control;
    QList<QColor> topLeft;  // the line colours from outside in
    QList<QColor> bottomRight;
  };
  const QColor border = ui.Edit_t1->palette().color(QPalette::WindowText);
  const QList<Frame> frames = {
      {ui.Btn_tit, ui.GB0, {gray}, {gray}},
      {ui.Btn_tit, ui.Shape1, {black, white}, {black, white}},  // the frame, then the gap
      {ui.Btn_teor, ui.GB1, {gray}, {gray}},
      {ui.Btn_teor, ui.Shape3, {gray}, {gray}},
      {ui.Btn_teor, ui.Shape4, {gray}, {gray}},
      {ui.Btn_teor, ui.Shape2, {gray}, {gray}},
      {ui.Btn_teor, ui.Shape6, {gray}, {gray}},
      {ui.Btn_teor, ui.Shape7, {gray}, {gray}},
      {ui.Btn_teor, ui.Shape5, {gray}, {gray}},
      {ui.Btn_exp1, ui.GB2, {gray, light}, {light, gray}},
      {ui.Btn_exp1, ui.Edit_t1, {border}, {border}},
      {ui.Btn_exp1, ui.Edit_t2, {border}, {border}},
      {ui.Btn_exp1, ui.Edit_razn, {border}, {border}},
      {ui.Btn_exp1, ui.Edit_vlaz, {border}, {border}},
      {ui.Btn_vopr, ui.GB3, {gray}, {gray}},
      {ui.Btn_vopr, ui.Shape10, {gray}, {gray}},
  };
  QPushButton* shownBy = nullptr;
  QImage shown;
  for (const Frame& frame : frames) {
    if (frame.pageButton != shownBy) {
      frame.pageButton->click();
      shown = lab->window->grab().toImage();
      shownBy = frame.pageButton;
    }
    for (int side = 0; side < 4; ++side) {
      const QList<QColor>& colours = side == 0 || side == 3 ? frame.topLeft : frame.bottomRight;
      const QList<int> lengths = across(shown, *frame.control, screenRatio, side, colours);
      for (int i = 0; i < lengths.size(); ++i)
        QVERIFY2(lengths[i] == line,
                 qPrintable(QStringLiteral("%1, %2 side: line %3 is %4 device pixels, not %5")
                                .arg(frame.control->objectName())
                                .arg(kSides[side])
                                .arg(i + 1)
                                .arg(lengths[i])
                                .arg(line)));
    }
  }
}

namespace {

// Where a label's text leaves ink, drawn as the label draws it but with room to spill, in device
// pixels from the label's top-left corner.
QRect inkOf(const TLabel& label, double screenRatio) {
  constexpr int kSpill = 40;
  QImage canvas(QSize(label.width() + 2 * kSpill, label.height() + 2 * kSpill) * screenRatio,
                QImage::Format_RGB32);
  canvas.setDevicePixelRatio(screenRatio);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.translate(kSpill, kSpill);
  label.drawShown(painter);
  painter.end();
  QRect ink;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (qGray(canvas.pixel(x, y)) < 200) ink |= QRect(x, y, 1, 1);
  return ink.translated(-QPoint(kSpill, kSpill) * screenRatio);
}

}  // namespace

// Every text fits its control, a label's in the lines it is laid out in at the described size.
void EverySize::everyTextFitsItsControl() {
  QFETCH(double, screenRatio);
  const std::unique_ptr<Lab> lab = labOnRow();
  if (QTest::currentTestFailed()) return;
  // The labels of more than one line, as the described layout breaks them.
  const QHash<QString, QStringList> wrapped = {
      {"Label6",
       {"Психрометр, кусочек ваты или марли, вода комнатной температуры,",
        "психрометрическая таблица."}},
      {"Label9",
       {"Запишите минимальное значение температуры t   — показания влажного", "термометра."}},
      {"Label13",
       {"С помощью психометрической таблицы определите относительную влажность", "воздуха."}},
      {"Label44",
       {"1.  Какой воздух в вашем классе: сухой или влажный?", "", "",
        "2.  Какие физические величины характеризуют", "влажность воздуха?", "", "",
        "3.  Относительная влажность - физическая величина,", "показывающая...", "", "",
        "4.  Как изменяется относительная влажность воздуха",
        "летним ясным днем от раннего утра к полудню?"}},
  };
  for (TLabel* label : lab->window->findChildren<TLabel*>()) {
    QStringList lines;
    for (const QString& line : label->shownLines()) lines << line.trimmed();
    const QStringList described = wrapped.value(label->objectName(), {label->text().trimmed()});
    QVERIFY2(lines == described,
             qPrintable(label->objectName() + QStringLiteral(" shows \"") +
                        lines.join(QStringLiteral("|")) + QStringLiteral("\", not \"") +
                        described.join(QStringLiteral("|")) + QStringLiteral("\"")));
    const QRect ink = inkOf(*label, screenRatio);
    const QRect room(QPoint(), QSize(int(std::ceil(label->width() * screenRatio)),
                                     int(std::ceil(label->height() * screenRatio))));
    QVERIFY2(room.contains(ink), qPrintable(QStringLiteral("%1 inks %2,%3 %4x%5 in %6x%7")
                                                .arg(label->objectName())
                                                .arg(ink.x())
                                                .arg(ink.y())
                                                .arg(ink.width())
                                                .arg(ink.height())
                                                .arg(room.width())
                                                .arg(room.height())));
  }
  for (QAbstractButton* button : lab->window->findChildren<QAbstractButton*>()) {
    const QFontMetrics metrics(button->font());
    QVERIFY2(metrics.horizontalAdvance(button->text()) + 8 <= button->width() &&
                 metrics.height() <= button->height(),
             qPrintable(button->objectName()));
  }
  for (QLineEdit* edit : lab->window->findChildren<QLineEdit*>()) {
    const QFontMetrics metrics(edit->font());
    QVERIFY2(metrics.horizontalAdvance(QStringLiteral("ошибка")) + 8 <= edit->width() &&
                 metrics.height() + 2 <= edit->height(),
             qPrintable(edit->objectName()));
  }
  for (TGroupBox* page : lab->window->findChildren<TGroupBox*>()) {
    const QRect caption = page->captionRect();
    QVERIFY2(caption.right() < lab->window->scale().toWindow(1000), qPrintable(page->objectName()));
  }
}

// The subscript digits stand in the gaps their sentences leave after each t: a column of page
// shows on either side of each, between it and its t and between it and what follows.
void EverySize::subscriptsKeepTheirGaps() {
  QFETCH(double, screenRatio);
  const std::unique_ptr<Lab> lab = labOnRow();
  if (QTest::currentTestFailed()) return;
  Ui::TmainForm& ui = lab->ui();
  ui.Btn_teor->click();
  const QImage shown = lab->window->grab().toImage();
  for (TLabel* subscript : {ui.Label7, ui.Label10, ui.Label11, ui.Label12}) {
    const QRect glyph =
        inkOf(*subscript, screenRatio)
            .translated(
                QPointF(subscript->mapTo(lab->window.get(), QPoint()) * screenRatio).toPoint());
    QVERIFY(!glyph.isEmpty());
    for (const int x : {glyph.left() - 1, glyph.right() + 1})
      for (int y = glyph.top(); y <= glyph.bottom(); ++y)
        QVERIFY2(qGray(shown.pixel(x, y)) >= 200,
                 qPrintable(QStringLiteral("%1 touches the sentence's ink at %2,%3")
                                .arg(subscript->text())
                                .arg(x)
                                .arg(y)));
  }
}

// Each column step repaints only what it changes, and so does «завершить», which puts both columns
// back at once: the screen then shows what painting the whole window draws.
void EverySize::columnStepsShowWhatAWholeRepaintDraws() {
  const std::unique_ptr<Lab> lab = labOnRow();
  if (QTest::currentTestFailed()) return;
  Ui::TmainForm& ui = lab->ui();
  ui.Btn_exp1->click();
  QCoreApplication::processEvents();
  lab->random.script(16, 5);  // the longest measurement: both columns to their lowest
  ui.Btn_izm->click();
  while (!lab->clock.idle()) {
    lab->clock.advance(50);
    QCoreApplication::processEvents();  // each step painted as the screen gets it
  }
  QCOMPARE(lab->window->experiment().dryTop(), 339);
  QCOMPARE(lab->window->experiment().wetTop(), 414);
  QVERIFY(!lab->shownOnScreen().isNull());
  QVERIFY2(lab->shownOnScreen() == lab->wholeRepaint(),
           "the measurement left the screen unlike the window");

  const QStringList answers = {"16", "11", "5", "48"};
  const std::array fields = {ui.Edit_t1, ui.Edit_t2, ui.Edit_razn, ui.Edit_vlaz};
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i]->setText(answers[qsizetype(i)]);
  ui.Btn_prov->click();
  lab->clock.runAll();
  QCOMPARE(lab->window->experiment().state(), exercise::State::Passed);
  QCoreApplication::processEvents();
  ui.Btn_zaver->click();
  QCoreApplication::processEvents();
  QVERIFY2(lab->shownOnScreen() == lab->wholeRepaint(),
           "«завершить» left the screen unlike the window");
}

QTEST_MAIN(EverySize)
#include "tst_every_size.moc"
