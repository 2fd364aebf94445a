// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMargins>
#include <QMenu>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "accessibility.h"
#include "answers.h"
#include "column_lane.h"
#include "control_placement.h"
#include "description_fonts.h"
#include "description_widgets.h"
#include "psychrometer_picture_geometry.h"
#include "ui_Unit1.h"
#include "window_fit.h"

std::uint16_t ScrWidth = 0;
std::uint16_t ScrHeight = 0;
TmainForm* mainForm = nullptr;

namespace {

const QColor kRightColor(0, 128, 0);
const QColor kWrongColor(255, 0, 0);
const QColor kClearedColor(0, 0, 0);

constexpr char16_t kEscape = 27;

// Where the session cannot tell what its panels take of the screen (Wayland), room is left for
// one, in window pixels.
constexpr int kPanelRoom = 48;

// The primary screen as Qt sees it, in device pixels like the mode sizes.
struct ScreenArea {
  QSize size;
  QMargins panels;  // what docks and panels take off each side
  double ratio = 1;
};

std::optional<ScreenArea> primaryScreenArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  const double ratio = screen->devicePixelRatio();
  const QRect whole = screen->geometry();
  QRect free = screen->availableGeometry();
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && free == whole)
    free.setHeight(std::max(0, free.height() - kPanelRoom));
  auto device = [scale = WindowScale(ratio)](int pixels) { return scale.windowToDevice(pixels); };
  return ScreenArea{
      QSize(device(whole.width()), device(whole.height())),
      QMargins(device(free.left() - whole.left()), device(free.top() - whole.top()),
               device(whole.right() - free.right()), device(whole.bottom() - free.bottom())),
      ratio};
}

std::uint16_t modeSide(int pixels) { return std::uint16_t(std::clamp(pixels, 0, int(UINT16_MAX))); }

// The character a key press types, as a single-byte-era program would receive it: Ctrl with a
// letter gives its control character, and keys that type nothing (Delete, arrows, Shift+Insert)
// give none. Tab moves the focus before it could type anything.
std::optional<char32_t> typedCharacter(const QKeyEvent* key) {
  if (key->key() == Qt::Key_Backspace) return exercise::kBackspace;
  if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
    return std::nullopt;
  const Qt::KeyboardModifiers mods = key->modifiers();
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key->key() >= Qt::Key_A &&
      key->key() <= Qt::Key_Z)
    return char32_t(key->key() - Qt::Key_A + 1);
  const QList<uint> text = key->text().toUcs4();
  if (text.isEmpty()) return std::nullopt;
  return char32_t(text.first());
}

// Whether a key the dry field's filter would see gets through it to the field.
bool passesDryFieldFilter(const QKeySequence& keys) {
  if (keys.count() != 1) return false;
  const QKeyEvent press(QEvent::KeyPress, keys[0].key(), keys[0].keyboardModifiers());
  const std::optional<char32_t> typed = typedCharacter(&press);
  return !typed || exercise::filterDryFieldKey(*typed, false).has_value();
}

}  // namespace

TmainForm::TmainForm(ScreenMode& screenMode, exercise::Scheduler& scheduler,
                     exercise::RandomSource& random, QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::TmainForm>()),
      screenMode_(screenMode),
      random_(random),
      experiment_(scheduler, random) {
  mainForm = this;
  description::prepareForControls(this);
  ui->setupUi(this);
  description::applyLooks(this);
  // Each column is shown by the lane it moves in, over the psychrometer: a step repaints a strip
  // of that lane alone. The lane holds every place a measurement can give the column.
  std::vector<ColumnLane*> lanes;
  for (TImage* column : {ui->Img_t1, ui->Img_t2}) {
    auto* lane = new ColumnLane(column, ui->Image3, ui->GB2);
    lane->setObjectName(column->objectName() + QStringLiteral("_lane"));
    lane->setGeometry(column->x(), geometry::kRestTop, column->width(),
                      psychrometer_picture::kPaintedLiquidTop +
                          psychrometer_picture::kColumnHeight - geometry::kRestTop);
    lane->stackUnder(column);
    lanes.push_back(lane);
  }
  placement::recordDescribedPlaces(this);
  // On every window pixel its column may touch.
  for (ColumnLane* lane : lanes)
    placement::place(lane, placement::describedRectInParent(lane), scale_,
                     placement::Fit::Covering);
  // A fixed dialog frame with a close box only, above every other window.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setFixedSize(size());

  fields_ = {ui->Edit_t1, ui->Edit_t2, ui->Edit_razn, ui->Edit_vlaz};
  arrowOrder_ = {ui->GB0,       ui->Btn_tit, ui->Btn_teor, ui->Btn_exp1, ui->Btn_vopr,
                 ui->Btn_close, ui->GB1,     ui->GB3,      ui->GB2};
  for (QWidget* child : arrowOrder_) child->installEventFilter(this);
  ui->Edit_t1->installEventFilter(this);

  connect(ui->Btn_tit, &QPushButton::clicked, this, [this] { Btn_titClick(ui->Btn_tit); });
  connect(ui->Btn_teor, &QPushButton::clicked, this, [this] { Btn_teorClick(ui->Btn_teor); });
  connect(ui->Btn_exp1, &QPushButton::clicked, this, [this] { Btn_exp1Click(ui->Btn_exp1); });
  connect(ui->Btn_vopr, &QPushButton::clicked, this, [this] { Btn_voprClick(ui->Btn_vopr); });
  connect(ui->Btn_close, &QPushButton::clicked, this, [this] { Btn_closeClick(ui->Btn_close); });
  connect(ui->Btn_izm, &QPushButton::clicked, this, [this] { Btn_izmClick(ui->Btn_izm); });
  connect(ui->Btn_prov, &QPushButton::clicked, this, [this] { Btn_provClick(ui->Btn_prov); });
  connect(ui->Btn_zaver, &QPushButton::clicked, this, [this] { Btn_zaverClick(ui->Btn_zaver); });

  accessibility_ = new LabAccessibility(LabView{*this, *ui, experiment_, shownPage_, scale_});
  experiment_.setListener([this] { showExperiment(); });
  FormCreate();
}

TmainForm::~TmainForm() {
  FormDestroy();
  experiment_.setListener({});
  if (mainForm == this) mainForm = nullptr;
}

void TmainForm::FormCreate() {
  random_.seedFromClock();

  const ScreenArea screen = primaryScreenArea().value_or(ScreenArea{});
  const ScreenSize start = screenMode_.currentSize().value_or(
      ScreenSize{modeSide(screen.size.width()), modeSide(screen.size.height())});
  ScrWidth = start.width;
  ScrHeight = start.height;

  const WindowScale unshrunk(screen.ratio);
  const ScreenSize wanted = labMode();
  const std::optional<ScreenSize> switched = screenMode_.SetResolution(wanted.width, wanted.height);
  // Qt hears of the new screen size only later, so fit the window to what the switch reports.
  desktop_ = switched ? QSize(switched->width, switched->height) : screen.size;
  available_ = QRect(QPoint(), desktop_).marginsRemoved(screen.panels);
  // The described frame, drawn at the screen's ratio, until the real one is known.
  auto device = [&unshrunk](int pixels) { return unshrunk.toDevice(pixels); };
  const QSize border(kOuterWidth - kClientWidth, kOuterHeight - kClientHeight);
  frame_ = QMargins(device(border.width() / 2), device(border.height() - border.width() / 2),
                    device(border.width() / 2), device(border.width() / 2));
  scale_ = unshrunk;
  fitToDesktop();

  showPage(Page::Title);
  experiment_.putColumnsAtRest();
  // Qt paints every widget double-buffered, so the moving columns never flicker.
}

ScreenSize TmainForm::labMode() {
  // Measured in the window's pixels: a denser screen needs more of its own.
  const WindowScale unshrunk(primaryScreenArea().value_or(ScreenArea{}).ratio);
  return {modeSide(unshrunk.toDevice(kLabWidth)), modeSide(unshrunk.toDevice(kLabHeight))};
}

void TmainForm::fitToDesktop() {
  const WindowFit fit =
      fitWindow(desktop_, available_, scale_.screenRatio(), QSize(kClientWidth, kClientHeight),
                QSize(kOuterWidth, kOuterHeight), frame_);
  scale_ = fit.scale;
  placement::placeAll(this, scale_);
  setFixedSize(scale_.toWindow(QSize(kClientWidth, kClientHeight)));
  plannedPosition_ = fit.position;
  move(plannedPosition_);
  update();
}

void TmainForm::useFrame(QMargins frame) {
  if (frameKnown_ && frame == frame_) return;
  frameKnown_ = true;
  frame_ = frame;
  fitToDesktop();
}

void TmainForm::checkFrame() {
  const QWindow* handle = windowHandle();
  if (!handle || !isVisible()) return;
  const QMargins shown = handle->frameMargins();
  // Qt reports no frame until the window manager has put one round the window; that there is
  // none at all, whoever starts the window tells.
  if (shown.isNull()) return;
  // Qt reports it in window pixels, rounded: the exact frame already known stays.
  const double ratio = scale_.screenRatio();
  auto window = [ratio](int device) { return qRound(device / ratio); };
  if (frameKnown_ && shown == QMargins(window(frame_.left()), window(frame_.top()),
                                       window(frame_.right()), window(frame_.bottom())))
    return;
  useFrame(QMargins(scale_.windowToDevice(shown.left()), scale_.windowToDevice(shown.top()),
                    scale_.windowToDevice(shown.right()), scale_.windowToDevice(shown.bottom())));
}

void TmainForm::FormDestroy() { screenMode_.SetResolution(ScrWidth, ScrHeight); }

void TmainForm::FormKeyPress(char16_t key) {
  if (key == kEscape) close();
}

void TmainForm::showPage(Page page) {
  shownPage_ = page;
  for (Page each : {Page::Title, Page::Procedure, Page::Task, Page::Questions}) {
    QGroupBox* box = pageBox(each);
    QRect described = placement::describedRectInParent(box);
    described.setWidth(each == page ? kPageWidth : 0);
    placement::place(box, described, scale_);
  }
  accessibility_->pageShown();
}

QGroupBox* TmainForm::pageBox(Page page) const {
  switch (page) {
    case Page::Title:
      return ui->GB0;
    case Page::Procedure:
      return ui->GB1;
    case Page::Task:
      return ui->GB2;
    case Page::Questions:
      return ui->GB3;
  }
  return ui->GB0;
}

void TmainForm::Btn_titClick(QObject*) { showPage(Page::Title); }
void TmainForm::Btn_teorClick(QObject*) { showPage(Page::Procedure); }
void TmainForm::Btn_exp1Click(QObject*) { showPage(Page::Task); }
void TmainForm::Btn_voprClick(QObject*) { showPage(Page::Questions); }

void TmainForm::Btn_closeClick(QObject*) {
  if (shownPage_ == Page::Title)
    close();
  else
    Btn_titClick(ui->Btn_tit);
}

void TmainForm::Btn_izmClick(QObject*) { experiment_.measure(); }

void TmainForm::Btn_provClick(QObject*) {
  exercise::Answers answers;
  for (std::size_t i = 0; i < fields_.size(); ++i) answers[i] = fields_[i]->text().toStdString();
  const exercise::Experiment::CheckResult result = experiment_.check(answers);
  if (!result.checked) return;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (result.right[i]) {
      fields_[i]->setFontColor(kRightColor);
    } else {
      fields_[i]->setFontColor(kWrongColor);
      fields_[i]->setText(QString::fromUtf8(exercise::kWrongAnswerText.data(),
                                            qsizetype(exercise::kWrongAnswerText.size())));
    }
  }
  accessibility_->answersChecked(result.right);
}

void TmainForm::Btn_zaverClick(QObject*) {
  if (experiment_.state() != exercise::State::Passed) return;
  setFieldsEnabled(false);
  // Unlike clear(), setting the text forgets the undo history: Ctrl+Z in the next experiment must
  // not bring these answers back.
  for (TAnswerEdit* field : fields_) field->setText(QString());
  for (TAnswerEdit* field : fields_) field->setFontColor(kClearedColor);
  accessibility_->answersCleared();
  experiment_.finish();
}

bool TmainForm::Edit_t1KeyPress(char32_t& Key) {
  const std::optional<char32_t> passed =
      exercise::filterDryFieldKey(Key, ui->Edit_t1->text().contains(QLatin1Char(',')));
  if (!passed) return false;
  Key = *passed;
  return true;
}

void TmainForm::showExperiment() {
  placeColumn(ui->Img_t1, experiment_.dryTop());
  placeColumn(ui->Img_t2, experiment_.wetTop());
  // The controls follow the experiment's state alone, so a column step leaves them as they are.
  if (controlsShownFor_ != experiment_.state()) {
    controlsShownFor_ = experiment_.state();
    const exercise::ControlStates shown = experiment_.controls();
    ui->Lbl_rez->setVisible(shown.promptShown);
    setFieldsEnabled(shown.fieldsEnabled);
    ui->Btn_izm->setEnabled(shown.izmEnabled);
    ui->Btn_prov->setEnabled(shown.provEnabled);
    ui->Btn_zaver->setEnabled(shown.zaverEnabled);
  }
  accessibility_->experimentShown();

  // A close asked for during a measurement takes effect once the measurement is over.
  if (closeRequested_ && experiment_.state() != exercise::State::Measuring) {
    closeRequested_ = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

void TmainForm::placeColumn(TImage* column, int top) {
  // Every step shows both columns, and only one of them moves.
  PlacedColumn& placed = column == ui->Img_t1 ? placedColumns_[0] : placedColumns_[1];
  if (placed.top == top && placed.scale == scale_) return;
  placed = {top, scale_};
  // Where the place falls between whole pixels, the control stands on every pixel it touches and
  // its picture is drawn at the place itself, so the liquid begins exactly under its mark and in
  // line with the liquid drawn below it.
  QRect described = placement::describedRectIn(*column, *ui->GB2);
  described.moveTop(top);
  placement::placeIn(*column, *ui->GB2, described, scale_, placement::Fit::Covering);
}

void TmainForm::setFieldsEnabled(bool enabled) {
  // A focused field that goes grey hands the focus to the window itself, not to the next control.
  if (!enabled && std::find(fields_.begin(), fields_.end(), focusWidget()) != fields_.end())
    setFocus();
  for (TAnswerEdit* field : fields_) field->setEnabled(enabled);
}

bool TmainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->Edit_t1 && event->type() == QEvent::ContextMenu) {
    showDryFieldMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == ui->Edit_t1) return handleDryFieldKey(key);
    auto* child = qobject_cast<QWidget*>(watched);
    if (std::find(arrowOrder_.begin(), arrowOrder_.end(), child) != arrowOrder_.end())
      return handleNavigationKey(child, key);
  }
  return QWidget::eventFilter(watched, event);
}

bool TmainForm::handleNavigationKey(QWidget* focused, QKeyEvent* key) {
  const auto at = std::find(arrowOrder_.begin(), arrowOrder_.end(), focused);
  const std::ptrdiff_t index = at - arrowOrder_.begin();
  const std::ptrdiff_t count = std::ptrdiff_t(arrowOrder_.size());
  auto* button = qobject_cast<QPushButton*>(focused);
  switch (key->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      arrowOrder_[std::size_t((index + 1) % count)]->setFocus(Qt::OtherFocusReason);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
      arrowOrder_[std::size_t((index + count - 1) % count)]->setFocus(Qt::OtherFocusReason);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (button) button->click();
      return true;
    case Qt::Key_Space:
      return button == nullptr;  // a button presses itself on Space; a page ignores it
    case Qt::Key_Escape:
      return true;  // no button cancels, and a page keeps Esc from the window
    default:
      return false;
  }
}

bool TmainForm::handleDryFieldKey(QKeyEvent* key) {
  const std::optional<char32_t> typed = typedCharacter(key);
  if (!typed) return false;
  char32_t character = *typed;
  if (!Edit_t1KeyPress(character)) return true;
  if (character == *typed) return false;
  ui->Edit_t1->insert(QString::fromUcs4(&character, 1));
  return true;
}

void TmainForm::showDryFieldMenu(QPoint at) {
  // Qt's own menu, without the shortcuts that the filter swallows here (Ctrl with a letter).
  QMenu* menu = ui->Edit_t1->createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (QAction* action : menu->actions()) {
    const QString text = action->text();
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0 && !passesDryFieldFilter(
                        QKeySequence::fromString(text.mid(tab + 1), QKeySequence::NativeText)))
      action->setText(text.left(tab));
  }
  menu->popup(at);
}

void TmainForm::keyPressEvent(QKeyEvent* event) {
  // Only what is typed while the window itself holds the focus reaches the window's handler.
  const QWidget* focused = focusWidget();
  if (focused && focused != this) return QWidget::keyPressEvent(event);
  if (event->key() == Qt::Key_Escape) return FormKeyPress(kEscape);
  const QString text = event->text();
  if (!text.isEmpty()) FormKeyPress(text.front().unicode());
}

void TmainForm::closeEvent(QCloseEvent* event) {
  if (experiment_.state() == exercise::State::Measuring) {
    closeRequested_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

void TmainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!placed_) {
    placed_ = true;
    move(plannedPosition_);
  }
  focusFirstControlIfNone();
  // Some platforms know the frame as soon as the window is shown, before anything moves it.
  QMetaObject::invokeMethod(this, &TmainForm::checkFrame, Qt::QueuedConnection);
  // The shown page's photographs are decoded while the window system maps and frames the
  // window: started once the window is on its way, so that the decoding does not hold that up.
  QMetaObject::invokeMethod(
      this,
      [this] {
        for (TImage* image : pageBox(shownPage_)->findChildren<TImage*>()) image->decodeAhead();
      },
      Qt::QueuedConnection);
}

void TmainForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // A window manager moves the window as it frames it.
  checkFrame();
}

bool TmainForm::event(QEvent* event) {
  // Moved to a screen of another density: the same shrink, drawn for the new screen.
  if (event->type() == QEvent::ScreenChangeInternal &&
      devicePixelRatioF() != scale_.screenRatio()) {
    scale_ = scale_.onScreenOfRatio(devicePixelRatioF());
    update();
  }
  return QWidget::event(event);
}

void TmainForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) focusFirstControlIfNone();
  // The window has no minimise box, and where a window manager minimises it all the same there
  // may be no taskbar to bring it back: it comes straight back.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!(windowState() & Qt::WindowMinimized)) return;
          setWindowState(windowState() & ~Qt::WindowMinimized);
          show();
          raise();
          activateWindow();
        },
        Qt::QueuedConnection);
}

void TmainForm::focusFirstControlIfNone() {
  // The window itself holding the focus (after "завершить") counts as no control focused.
  const QWidget* focused = focusWidget();
  if (!focused || focused == this) ui->Btn_tit->setFocus(Qt::ActiveWindowFocusReason);
}
