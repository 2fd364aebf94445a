// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>

#include "atspi_states.h"
#include "description_widgets.h"
#include "humidity_table_geometry.h"
#include "humidity_table_texts.h"
#include "pictures.h"
#include "psychrometer_geometry.h"
#include "results_header_geometry.h"
#include "ui_Unit1.h"

namespace {

// Controls a sighted pupil reads as part of something else (frames, subscript digits, the
// liquid columns the psychrometer's description already tells) stay out of the tree.
constexpr char kDecorationProperty[] = "accessibleDecoration";
constexpr char kHumidityTableProperty[] = "accessibleHumidityTable";
constexpr char kKeyProperty[] = "accessibleKey";
constexpr char kAnnouncementProperty[] = "announcement";

struct ControlText {
  const char* control;
  const char* name;
  const char* description;
};

// Pages and buttons are named by their own captions; these are the controls whose picture or
// layout says more than their text.
constexpr ControlText kControlTexts[] = {
    {"Image1", "Фотография",
     "Капли воды на ярко-зелёном листе, снятые крупным планом, на чёрном фоне."},
    {"Image2", "Определение влажности воздуха", "Название лабораторной работы."},
    {"Image3", "Психрометр", nullptr},  // its description follows the thermometers
    {"Image4", "Заголовок таблицы результатов", nullptr},  // told by its own titles
    {"Image5", "Психрометрическая таблица",
     "Относительная влажность воздуха, %. Строки — показания сухого термометра, °C; столбцы — "
     "разность показаний сухого и влажного термометров, °C."},
    {"Edit_t1", "Показания сухого термометра, °C", nullptr},
    {"Edit_t2", "Показания влажного термометра, °C", nullptr},
    {"Edit_razn", "Разность показаний сухого и влажного термометров, °C", nullptr},
    {"Edit_vlaz", "Относительная влажность, %", nullptr},
    // The sentences leave gaps that separate labels fill with subscript digits.
    {"Label8", "Измерьте температуру t₁, воздуха в классе — показания сухого термометра.", nullptr},
    {"Label9", "Запишите минимальное значение температуры t₂ — показания влажного термометра.",
     nullptr},
    {"Label21", "Найдите разность температур t₁ - t₂", nullptr},
};

constexpr const char* kDecorations[] = {"Img_t1",  "Img_t2",  "Label7",
                                        "Label10", "Label11", "Label12"};

// The results header's titles as the picture draws them, one column after the other.
QString resultsHeaderDescription() {
  QStringList columns;
  for (int column = 0; column < results_header::kColumns; ++column) {
    QString title = pictures::resultsHeaderTitle(column).join(QLatin1Char(' '));
    if (!title.isEmpty()) title[0] = title[0].toLower();
    columns.append(title);
  }
  return QStringLiteral("Четыре столбца: %1. Под каждым заголовком — поле для ответа.")
      .arg(columns.join(QStringLiteral("; ")));
}

bool isDecoration(const QObject* object) {
  return object->inherits("TShape") || object->inherits("ColumnLane") ||
         object->property(kDecorationProperty).toBool();
}

QRect globalRect(const QWidget* widget) {
  return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The part of a widget the pupil can see: a page of width 0 clips itself and all its controls
// away, although Qt still counts them as visible.
QRect shownArea(const QWidget* widget) {
  if (!widget->isVisible()) return {};
  QRect area = globalRect(widget);
  for (const QWidget* outer = widget; !outer->isWindow() && (outer = outer->parentWidget());)
    area &= globalRect(outer);
  return area.isEmpty() ? QRect() : area;
}

QList<QWidget*> presentedChildren(const QWidget* widget) {
  QList<QWidget*> children;
  for (QObject* child : widget->children()) {
    auto* control = qobject_cast<QWidget*>(child);
    if (control && !control->isWindow() && !isDecoration(control)) children.append(control);
  }
  return children;
}

// A control of the window, hidden from assistive technology where the pupil cannot see it.
class ControlInterface : public QAccessibleWidget {
 public:
  ControlInterface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QRect rect() const override { return shownArea(widget()); }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (shownArea(widget()).isEmpty()) state.invisible = true;
    return state;
  }
  int childCount() const override { return int(presentedChildren(widget()).size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> children = presentedChildren(widget());
    return index >= 0 && index < children.size()
               ? QAccessible::queryAccessibleInterface(children[index])
               : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    auto* control = child ? qobject_cast<QWidget*>(child->object()) : nullptr;
    return control ? int(presentedChildren(widget()).indexOf(control)) : -1;
  }

 protected:
  // The accessible name when one was given, otherwise what the control shows.
  QString nameOr(const QString& shown) const {
    const QString name = widget()->accessibleName();
    return name.isEmpty() ? shown : name;
  }
};

class PageInterface : public ControlInterface {
 public:
  explicit PageInterface(QGroupBox* page) : ControlInterface(page, QAccessible::Grouping) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return nameOr(static_cast<QGroupBox*>(widget())->title());
    return ControlInterface::text(t);
  }
};

class LabelInterface : public ControlInterface {
 public:
  explicit LabelInterface(QLabel* label) : ControlInterface(label, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return nameOr(static_cast<QLabel*>(widget())->text());
    return ControlInterface::text(t);
  }
};

class SpeedButtonInterface : public ControlInterface {
 public:
  explicit SpeedButtonInterface(QAbstractButton* button)
      : ControlInterface(button, QAccessible::Button) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return nameOr(button()->text());
    if (t == QAccessible::Accelerator) return button()->property(kKeyProperty).toString();
    return ControlInterface::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    // Pressed only as a pupil could press it: enabled and on the page shown.
    if (action == pressAction() && button()->isEnabled() && !shownArea(button()).isEmpty())
      button()->click();
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    const QString key = button()->property(kKeyProperty).toString();
    if (action == pressAction() && !key.isEmpty()) return {key};
    return {};
  }

 private:
  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// An answer field: its text, caret and selection for a screen reader to read and follow.
class AnswerFieldInterface : public ControlInterface, public QAccessibleTextInterface {
 public:
  explicit AnswerFieldInterface(QLineEdit* edit)
      : ControlInterface(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return ControlInterface::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return edit()->text();
    return ControlInterface::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = ControlInterface::state();
    state.editable = !edit()->isReadOnly();
    state.selectableText = true;
    return state;
  }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !edit()->hasSelectedText()) return;
    *startOffset = edit()->selectionStart();
    *endOffset = edit()->selectionEnd();
  }
  int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0) edit()->deselect();
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex == 0) edit()->setSelection(startOffset, endOffset - startOffset);
  }
  int cursorPosition() const override { return edit()->cursorPosition(); }
  void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
  QString text(int startOffset, int endOffset) const override {
    return edit()->text().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return int(edit()->text().size()); }
  QRect characterRect(int offset) const override {
    const QString text = edit()->text();
    if (offset < 0 || offset >= text.size()) return {};
    const QFontMetrics metrics(edit()->font());
    const QRect inside = edit()->contentsRect();
    const int left = textLeft() + metrics.horizontalAdvance(text.left(offset));
    const QRect box(left, inside.center().y() - metrics.height() / 2,
                    metrics.horizontalAdvance(text.mid(offset, 1)), metrics.height());
    return QRect(edit()->mapToGlobal(box.topLeft()), box.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = edit()->mapFromGlobal(point);
    const QString text = edit()->text();
    const QFontMetrics metrics(edit()->font());
    for (int i = 0; i < text.size(); ++i)
      if (local.x() < textLeft() + metrics.horizontalAdvance(text.left(i + 1))) return i;
    return -1;
  }
  void scrollToSubstring(int, int) override {}  // five characters always fit
  // The whole text is one run without attributes. (A screen reader that splits the text by its
  // runs would otherwise read it one character short.)
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    const int count = characterCount();
    if (offset < 0 || offset > count) {
      *startOffset = *endOffset = -1;
      return {};
    }
    *startOffset = 0;
    *endOffset = count;
    return {};
  }

 private:
  QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
  // Where the text starts: inside the frame, after the text margins and the edit's own 2 pixels.
  int textLeft() const { return edit()->contentsRect().left() + edit()->textMargins().left() + 2; }
};

class HumidityTableInterface;

// A cell, a column heading or a row heading of the humidity table picture.
class TableCellInterface : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  enum class Kind { Data, ColumnHeader, RowHeader };
  TableCellInterface(const HumidityTableInterface* table, Kind kind, int row, int column)
      : table_(table), kind_(kind), row_(row), column_(column) {}

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override {
    switch (kind_) {
      case Kind::ColumnHeader:
        return QAccessible::ColumnHeader;
      case Kind::RowHeader:
        return QAccessible::RowHeader;
      case Kind::Data:
        break;
    }
    return QAccessible::Cell;
  }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableCellInterface)
      return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
  }

  bool isSelected() const override { return false; }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override;
  // A heading belongs to its column or its row only.
  int columnIndex() const override { return kind_ == Kind::RowHeader ? -1 : column_; }
  int rowIndex() const override { return kind_ == Kind::ColumnHeader ? -1 : row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

 private:
  const HumidityTableInterface* table_;
  Kind kind_;
  int row_;
  int column_;
};

// Image5 read cell by cell: its 9 rows of dry-bulb readings and 11 columns of differences.
class HumidityTableInterface : public ControlInterface, public QAccessibleTableInterface {
 public:
  static constexpr int kRows = humidity_table::kDataRows;
  static constexpr int kColumns = humidity_table::kDifferenceColumns;
  // Children: the data cells row after row, then the column headings, then the row headings.
  static constexpr int kDataCells = kRows * kColumns;
  static constexpr int kChildren = kDataCells + kColumns + kRows;

  explicit HumidityTableInterface(TImage* picture)
      : ControlInterface(picture, QAccessible::Table) {}
  ~HumidityTableInterface() override {
    for (const QAccessible::Id id : ids_)
      if (id) QAccessible::deleteAccessibleInterface(id);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return ControlInterface::interface_cast(type);
  }
  int childCount() const override { return kChildren; }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= kChildren) return nullptr;
    if (!ids_[std::size_t(index)]) {
      auto* cell = index < kDataCells ? new TableCellInterface(this, TableCellInterface::Kind::Data,
                                                               index / kColumns, index % kColumns)
                   : index < kDataCells + kColumns
                       ? new TableCellInterface(this, TableCellInterface::Kind::ColumnHeader, 0,
                                                index - kDataCells)
                       : new TableCellInterface(this, TableCellInterface::Kind::RowHeader,
                                                index - kDataCells - kColumns, 0);
      ids_[std::size_t(index)] = QAccessible::registerAccessibleInterface(cell);
    }
    return QAccessible::accessibleInterface(ids_[std::size_t(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    const auto at = std::find(ids_.begin(), ids_.end(), id);
    return at == ids_.end() ? -1 : int(at - ids_.begin());
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < kChildren; ++i)
      if (child(i)->rect().contains(x, y)) return child(i);
    return nullptr;
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return nullptr;
    return child(row * kColumns + column);
  }
  QAccessibleInterface* columnHeader(int column) const { return child(kDataCells + column); }
  QAccessibleInterface* rowHeader(int row) const { return child(kDataCells + kColumns + row); }
  int selectedCellCount() const override { return 0; }
  QList<QAccessibleInterface*> selectedCells() const override { return {}; }
  QString columnDescription(int column) const override {
    return humidity_table::differenceText(column);
  }
  QString rowDescription(int row) const override { return readingName(row); }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override { return kColumns; }
  int rowCount() const override { return kRows; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}  // the table never changes

  static QString readingName(int row) {
    return humidity_table::readingText(row) + QStringLiteral(" °C");
  }

  // A rectangle of the picture, in screen pixels: the control squeezes the picture's width into
  // its described one, and the window's scale maps that to where it is shown.
  QRect onScreen(const QRect& inPicture) const {
    constexpr double kSqueeze = double(humidity_table::kShownWidth) / humidity_table::kWidth;
    const auto* picture = static_cast<const TImage*>(widget());
    const QPointF origin = picture->describedRect().topLeft();
    const QRectF described(origin + QPointF(inPicture.x() * kSqueeze, inPicture.y()),
                           QSizeF(inPicture.width() * kSqueeze, inPicture.height()));
    const QRect inWindow = picture->scale().toWindow(described);
    const QRect area =
        QRect(widget()->window()->mapToGlobal(inWindow.topLeft()), inWindow.size()) & rect();
    return area.isEmpty() ? QRect() : area;
  }

 private:
  mutable std::array<QAccessible::Id, kChildren> ids_{};
};

bool TableCellInterface::isValid() const { return table_->isValid(); }
QWindow* TableCellInterface::window() const { return table_->window(); }
QAccessibleInterface* TableCellInterface::parent() const {
  return const_cast<HumidityTableInterface*>(table_);
}
QAccessibleInterface* TableCellInterface::table() const { return parent(); }

QString TableCellInterface::text(QAccessible::Text t) const {
  if (t != QAccessible::Name) return {};
  switch (kind_) {
    case Kind::ColumnHeader:
      return humidity_table::differenceText(column_);
    case Kind::RowHeader:
      return HumidityTableInterface::readingName(row_);
    case Kind::Data:
      break;
  }
  // An empty cell says so, so that a row read as a line keeps every value under its heading.
  const QString shown = humidity_table::cellText(row_, column_);
  return shown.isEmpty() ? QStringLiteral("пусто") : shown;
}

QRect TableCellInterface::rect() const {
  switch (kind_) {
    case Kind::ColumnHeader:
      return table_->onScreen(humidity_table::headingCell(column_));
    case Kind::RowHeader:
      return table_->onScreen(humidity_table::readingCell(row_));
    case Kind::Data:
      break;
  }
  return table_->onScreen(humidity_table::dataCell(row_, column_));
}

QAccessible::State TableCellInterface::state() const {
  QAccessible::State state;
  state.invisible = table_->state().invisible;
  state.readOnly = true;
  return state;
}

QList<QAccessibleInterface*> TableCellInterface::columnHeaderCells() const {
  if (kind_ != Kind::Data) return {};
  return {table_->columnHeader(column_)};
}

QList<QAccessibleInterface*> TableCellInterface::rowHeaderCells() const {
  if (kind_ != Kind::Data) return {};
  return {table_->rowHeader(row_)};
}

// The window, with the announcements among its children.
class WindowInterface : public ControlInterface {
 public:
  WindowInterface(QWidget* window, QObject* announcer)
      : ControlInterface(window, QAccessible::Window), announcer_(announcer) {}
  int childCount() const override { return ControlInterface::childCount() + 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == ControlInterface::childCount()) return announcer();
    return ControlInterface::child(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child && child == announcer()) return ControlInterface::childCount();
    return ControlInterface::indexOfChild(child);
  }

 private:
  QAccessibleInterface* announcer() const {
    return announcer_ ? QAccessible::queryAccessibleInterface(announcer_) : nullptr;
  }
  QPointer<QObject> announcer_;
};

// What the window says without a control to say it: a notification a screen reader speaks when
// it appears.
class AnnouncementInterface : public QAccessibleObject {
 public:
  AnnouncementInterface(QObject* announcer, QWidget* window)
      : QAccessibleObject(announcer), window_(window) {}
  QAccessibleInterface* parent() const override {
    return window_ ? QAccessible::queryAccessibleInterface(window_) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? announcement() : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = announcement().isEmpty() || !window_ || !window_->isVisible();
    return state;
  }

 private:
  QString announcement() const { return object()->property(kAnnouncementProperty).toString(); }
  QPointer<QWidget> window_;
};

QAccessibleInterface* labInterfaceFactory(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (className == QLatin1String("TAnswerEdit"))
    return new AnswerFieldInterface(static_cast<QLineEdit*>(widget));
  if (className == QLatin1String("TSpeedButton"))
    return new SpeedButtonInterface(static_cast<QAbstractButton*>(widget));
  if (className == QLatin1String("TLabel")) return new LabelInterface(static_cast<QLabel*>(widget));
  if (className == QLatin1String("TImage")) {
    if (widget->property(kHumidityTableProperty).toBool())
      return new HumidityTableInterface(static_cast<TImage*>(widget));
    return new ControlInterface(widget, QAccessible::Graphic);
  }
  if (className == QLatin1String("TShape"))
    return new ControlInterface(widget, QAccessible::Border);
  // The pages are the window's group boxes.
  if (className == QLatin1String("QGroupBox") && widget->parentWidget() &&
      widget->parentWidget()->inherits("TmainForm"))
    return new PageInterface(static_cast<QGroupBox*>(widget));
  return nullptr;
}

void notify(QObject* object, QAccessible::Event type) {
  QAccessibleEvent event(object, type);
  QAccessible::updateAccessibility(&event);
}

std::array<QWidget*, exercise::kAnswerFields> answerFields(Ui::TmainForm& ui) {
  return {ui.Edit_t1, ui.Edit_t2, ui.Edit_razn, ui.Edit_vlaz};
}

// The answers as the verdict names them, in the fields' order.
constexpr const char* kAnswerNames[] = {"показания сухого термометра",
                                        "показания влажного термометра", "разность показаний",
                                        "относительная влажность"};
static_assert(std::size(kAnswerNames) == exercise::kAnswerFields);

int degreesShownAt(int columnTop) {
  return geometry::kHighestDegree - (columnTop - geometry::kRestTop) / geometry::kPixelsPerDegree;
}

QString keyName(const QKeySequence& key) { return key.toString(QKeySequence::NativeText); }

QWidget* pageControl(Ui::TmainForm& ui, Page page) {
  switch (page) {
    case Page::Title:
      return ui.GB0;
    case Page::Procedure:
      return ui.GB1;
    case Page::Task:
      return ui.GB2;
    case Page::Questions:
      break;
  }
  return ui.GB3;
}

// Tells assistive technology the shown state of a control and of everything in it, as it is
// now: a page's width decides whether any of it can be seen, and Qt reports no change of it.
void tellShownStates(QAccessibleInterface* control) {
  if (!control) return;
  tellShownState(control, !control->state().invisible);
  for (int i = 0; i < control->childCount(); ++i) tellShownStates(control->child(i));
}

void tellShownStates(QWidget* control) {
  if (QAccessible::isActive()) tellShownStates(QAccessible::queryAccessibleInterface(control));
}

}  // namespace

LabAccessibility::LabAccessibility(const LabView& window)
    : QObject(&window.window), window_(window), announcer_(new QObject(this)) {
  // Installed after Qt's own factory, so asked first.
  QAccessible::installFactory(labInterfaceFactory);
  describeControls();
  addKey(window_.controls.Btn_izm, measureKey());
  addKey(window_.controls.Btn_prov, checkKey());
  addKey(window_.controls.Btn_zaver, finishKey());

  // Interfaces made while the controls were being built (a screen reader may already be
  // listening) lack what was set since; the next query makes them anew.
  QList<QWidget*> controls = window_.window.findChildren<QWidget*>();
  controls.prepend(&window_.window);
  for (QWidget* control : controls)
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(control))
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  QAccessible::registerAccessibleInterface(new WindowInterface(&window_.window, announcer_));
  QAccessible::registerAccessibleInterface(new AnnouncementInterface(announcer_, &window_.window));

  // The keys are read wherever the window's controls receive them, as Tab and Enter are: also
  // where no window is active, in a session without a window manager.
  for (QWidget* control : controls) control->installEventFilter(this);
}

void LabAccessibility::describeControls() {
  for (const ControlText& text : kControlTexts) {
    auto* control = window_.window.findChild<QWidget*>(QLatin1String(text.control));
    if (!control) continue;
    control->setAccessibleName(QString::fromUtf8(text.name));
    if (text.description) control->setAccessibleDescription(QString::fromUtf8(text.description));
  }
  for (const char* name : kDecorations)
    if (auto* control = window_.window.findChild<QWidget*>(QLatin1String(name)))
      control->setProperty(kDecorationProperty, true);
  window_.controls.Image4->setAccessibleDescription(resultsHeaderDescription());
  window_.controls.Image5->setProperty(kHumidityTableProperty, true);
  // A screen reader reads the window's description when the window becomes active.
  window_.window.setAccessibleDescription(keysText());
}

void LabAccessibility::addKey(QAbstractButton* button, const QKeySequence& key) {
  const QString name = keyName(key);
  button->setToolTip(QStringLiteral("Клавиша %1").arg(name));
  button->setProperty(kKeyProperty, name);
  keys_.push_back({button, key});
}

bool LabAccessibility::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    const auto fields = answerFields(window_.controls);
    if (std::find(fields.begin(), fields.end(), watched) != fields.end())
      retellCaret(static_cast<QLineEdit*>(watched));
  }
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* press = static_cast<QKeyEvent*>(event);
  const QKeySequence pressed(press->keyCombination());
  // Keys act once per press, and only on the task page, as a pupil sees its buttons.
  const bool acts = !press->isAutoRepeat() && window_.shownPage == Page::Task;
  if (pressed == readingsKey()) {
    // A sighted pupil looks at the thermometers again; this key says what they show. It means
    // nothing else to the window, so a sighted pupil's keys are all as they were; and a focus
    // stop on the psychrometer would have added a step to every Tab round.
    if (acts) announce(shownReadings());
    return true;
  }
  for (const ButtonKey& each : keys_) {
    if (pressed != each.key) continue;
    // The speed buttons never take the focus, so the key presses its button wherever the focus
    // is; a disabled one says so, as a sighted pupil sees it grey.
    if (acts && each.button->isEnabled())
      each.button->click();
    else if (acts)
      announce(unavailableText(each.button->text()));
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void LabAccessibility::retellCaret(QLineEdit* field) {
  // A field that takes the focus places its caret and selection before Qt tells the focus
  // itself. A screen reader that has not met the field yet takes the caret's field for the one
  // in focus and, when the focus is told, finds nothing new to name. Telling the caret and the
  // selection again once the focus has been told makes it set the first ones aside (a newer
  // event of their kind follows) and name the field.
  QMetaObject::invokeMethod(
      this,
      [field = QPointer<QLineEdit>(field)] {
        if (!field || !field->hasFocus()) return;
        QAccessibleTextSelectionEvent selection(field, field->selectionStart(),
                                                field->selectionEnd());
        QAccessible::updateAccessibility(&selection);
        QAccessibleTextCursorEvent caret(field, field->cursorPosition());
        QAccessible::updateAccessibility(&caret);
      },
      Qt::QueuedConnection);
}

QString LabAccessibility::keysText() {
  return QStringLiteral(
             "На странице задания: %1 — измерить, %2 — проверить, %3 — завершить, "
             "%4 — показания термометров.")
      .arg(keyName(measureKey()), keyName(checkKey()), keyName(finishKey()),
           keyName(readingsKey()));
}

QString LabAccessibility::readingsText(int dryDegrees, int wetDegrees) {
  return QStringLiteral("Сухой термометр: %1 °C. Влажный термометр: %2 °C.")
      .arg(dryDegrees)
      .arg(wetDegrees);
}

QString LabAccessibility::movingText() { return QStringLiteral("Столбики термометров движутся."); }

QString LabAccessibility::verdictText(const exercise::Verdicts& right) {
  const auto count = std::count(right.begin(), right.end(), true);
  const auto total = qsizetype(right.size());
  if (count == total) return QStringLiteral("Все ответы верны");
  if (count == 0) return QStringLiteral("Ни один из %1 ответов не верен").arg(total);
  if (count == 1) return QStringLiteral("1 из %1 ответов верен").arg(total);
  return QStringLiteral("%1 из %2 ответов верны").arg(count).arg(total);
}

QString LabAccessibility::checkedText(const exercise::Verdicts& right) {
  QStringList wrong;
  for (std::size_t i = 0; i < right.size(); ++i)
    if (!right[i]) wrong << QString::fromUtf8(kAnswerNames[i]);
  if (wrong.isEmpty())
    return QStringLiteral("%1. Завершить опыт — %2.").arg(verdictText(right), keyName(finishKey()));
  return QStringLiteral("%1. Неверно: %2.")
      .arg(verdictText(right), wrong.join(QStringLiteral(", ")));
}

QString LabAccessibility::unavailableText(const QString& button) {
  return QStringLiteral("Кнопка «%1» сейчас недоступна.").arg(button);
}

QString LabAccessibility::finishedText() {
  return QStringLiteral("Опыт завершён. Новое измерение — %1.").arg(keyName(measureKey()));
}

void LabAccessibility::pageShown() {
  QWidget* page = pageControl(window_.controls, window_.shownPage);
  const std::optional<Page> hidden = std::exchange(toldPage_, window_.shownPage);
  if (hidden != window_.shownPage) {
    if (hidden) tellShownStates(pageControl(window_.controls, *hidden));
    tellShownStates(page);
  }
  // A page button was pressed: say which page is shown now. (At start-up the window is not
  // shown yet; a screen reader tells the window itself when it appears.)
  if (window_.window.isVisible())
    if (QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(page))
      announce(QStringLiteral("Страница «%1»").arg(shown->text(QAccessible::Name)));
}

QString LabAccessibility::shownReadings() const {
  const exercise::Experiment& experiment = window_.experiment;
  const exercise::Readings& readings = experiment.readings();
  // The columns have come to rest once they stand at the readings drawn for this measurement.
  const bool atReadings = experiment.dryTop() == geometry::columnTop(int(readings.t1)) &&
                          experiment.wetTop() == geometry::columnTop(int(readings.t2));
  if (experiment.state() == exercise::State::Measuring && !atReadings) return movingText();
  return readingsText(degreesShownAt(experiment.dryTop()), degreesShownAt(experiment.wetTop()));
}

void LabAccessibility::experimentShown() {
  const exercise::State state = window_.experiment.state();
  QWidget* psychrometer = window_.controls.Image3;
  // Qt tells assistive technology of every call: only changes are worth telling, not every step.
  const QString readings = shownReadings();
  if (psychrometer->accessibleDescription() != readings)
    psychrometer->setAccessibleDescription(readings);

  const exercise::State before = std::exchange(state_, state);
  if (before == state) return;
  QLabel* prompt = window_.controls.Lbl_rez;
  if (state == exercise::State::Measuring) {
    announce(movingText());
  } else if (state == exercise::State::Prompting) {
    tellShownStates(prompt);
    // The readings and the prompt in one announcement: a second one so soon after would cut
    // the first short.
    announce(QStringLiteral("%1 %2. Проверить — %3.")
                 .arg(shownReadings(), prompt->text(), keyName(checkKey())));
  } else if (before == exercise::State::Prompting) {
    tellShownStates(prompt);
  }
  if (before == exercise::State::Passed && state == exercise::State::Ready)
    announce(finishedText());
}

void LabAccessibility::answersChecked(const exercise::Verdicts& right) {
  const auto fields = answerFields(window_.controls);
  for (std::size_t i = 0; i < fields.size(); ++i)
    fields[i]->setAccessibleDescription(right[i] ? QStringLiteral("верно")
                                                 : QStringLiteral("неверно"));
  announce(checkedText(right));
}

void LabAccessibility::answersCleared() {
  for (QWidget* field : answerFields(window_.controls)) field->setAccessibleDescription({});
}

QString LabAccessibility::announcement() const {
  return announcer_->property(kAnnouncementProperty).toString();
}

void LabAccessibility::announce(const QString& text) {
  announcer_->setProperty(kAnnouncementProperty, text);
  notify(announcer_, QAccessible::NameChanged);
  notify(announcer_, QAccessible::ObjectShow);
}
