// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_widgets.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include "jpeg_codec.h"
#include "pictures.h"

void ScaledControl::setPlacement(const WindowScale* scale, const QRect& described, bool covering) {
  scale_ = scale;
  described_ = described;
  covering_ = covering;
  placementChanged();
}

const WindowScale& ScaledControl::scale() const {
  static const WindowScale kDescribed;
  return scale_ ? *scale_ : kDescribed;
}

void ScaledControl::paintInDescribedPixels(QPainter& painter, const QWidget& control) const {
  const WindowScale& scale = this->scale();
  if (!scale.shrunk() || describedRect().isNull()) return;
  const QPointF exact = QPointF(describedRect().topLeft()) * scale.shrink();
  painter.translate(exact - QPointF(control.mapTo(control.window(), QPoint())));
  painter.scale(scale.shrink(), scale.shrink());
}

QSize ScaledControl::describedSize(const QWidget& control) const {
  return scale().shrunk() && !describedRect().isNull() ? describedRect().size() : control.size();
}

namespace {

// A control's rectangle in the device pixels its painter paints on, and the way to fill those
// pixels exactly: the described rectangle at the window's scale, kept to the pixels Qt gives the
// control (they may differ by a fraction where a dense screen is also shrunk).
struct DevicePlace {
  DevicePlace(QPainter& painter, const QWidget& control, const ScaledControl& scaled,
              QRect described = {})
      : line(scaled.scale().lineWidth()) {
    const WindowScale& scale = scaled.scale();
    const QPoint at = control.mapTo(control.window(), QPoint());
    own =
        QRect(scale.windowToDevice(at),
              scale.windowToDevice(at + QPoint(control.width(), control.height())) - QPoint(1, 1));
    if (described.isNull()) described = scaled.describedRect();
    box = described.isNull() ? own : scale.toDevice(described) & own;
    // The painter's device pixels start where the window's do when it paints on the window, and
    // at the control when the control alone is grabbed.
    const QPointF exact = QPointF(at) * scale.screenRatio();
    toPainter = QTransform::fromTranslate(painter.deviceTransform().dx() - exact.x(),
                                          painter.deviceTransform().dy() - exact.y()) *
                painter.deviceTransform().inverted();
  }
  void fill(QPainter& painter, const QRect& device, const QColor& colour) const {
    if (!device.isEmpty()) painter.fillRect(toPainter.mapRect(QRectF(device)), colour);
  }
  void outline(QPainter& painter, int inset, const QColor& topLeft,
               const QColor& bottomRight) const {
    const int in = inset * line;
    const QRect inside = box.adjusted(in, in, -in, -in);
    if (inside.width() < 2 * line || inside.height() < 2 * line) return;
    fill(painter, QRect(inside.left(), inside.top(), inside.width(), line), topLeft);
    fill(painter, QRect(inside.left(), inside.top(), line, inside.height()), topLeft);
    fill(painter, QRect(inside.left(), inside.bottom() - line + 1, inside.width(), line),
         bottomRight);
    fill(painter, QRect(inside.right() - line + 1, inside.top(), line, inside.height()),
         bottomRight);
  }
  const int line;
  QRect own;  // the control's pixels, in the window's device pixels
  QRect box;  // what is drawn on
  QTransform toPainter;
};

}  // namespace

void ScaledControl::outline(QPainter& painter, const QWidget& control, int inset,
                            const QColor& topLeft, const QColor& bottomRight,
                            const QRect& area) const {
  DevicePlace(painter, control, *this, area).outline(painter, inset, topLeft, bottomRight);
}

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

void TGroupBox::setFrame3D(bool on) {
  frame3D_ = on;
  update();
}

QRect TGroupBox::describedCaption() const {
  if (caption_.isNull() || captionTitle_ != title() || captionFont_ != font()) {
    const QFontMetrics metrics(font());
    captionTitle_ = title();
    captionFont_ = font();
    caption_ = QRect(8, 0, metrics.horizontalAdvance(title()), metrics.height());
  }
  return caption_;
}

QRect TGroupBox::captionRect() const {
  const QRect described = describedCaption();
  if (!scale().shrunk()) return described;
  QTransform shown;
  const QPointF exact = QPointF(describedRect().topLeft()) * scale().shrink();
  shown.translate(exact.x() - mapTo(window(), QPoint()).x(),
                  exact.y() - mapTo(window(), QPoint()).y());
  shown.scale(scale().shrink(), scale().shrink());
  return shown.mapRect(QRectF(described)).toAlignedRect();
}

void TGroupBox::paintEvent(QPaintEvent* event) {
  const QRect caption = describedCaption();
  // The frame's top line runs through the caption's middle; its other sides are the page's edges.
  QRect frame = describedRect();
  if (frame.isNull()) frame = QRect(mapTo(window(), QPoint()), size());
  frame.setTop(frame.top() + caption.height() / 2 - 1);
  const bool touchesCaption = !title().isEmpty() && event->rect().intersects(captionRect());
  // A column step repaints a strip well inside the frame, where the page draws nothing of its own.
  const QRect inside =
      scale().toWindow(frame).translated(-mapTo(window(), QPoint())).adjusted(4, 4, -4, -4);
  if (!touchesCaption && inside.contains(event->rect())) return;
  QPainter painter(this);
  if (frame3D_) {
    // A groove: sunken outside, raised inside.
    outline(painter, *this, 0, kShadow, kLight, frame);
    outline(painter, *this, 1, kLight, kShadow, frame);
  } else {
    outline(painter, *this, 0, kShadow, kShadow, frame);
  }
  if (!touchesCaption) return;
  paintInDescribedPixels(painter, *this);
  painter.fillRect(caption, palette().color(backgroundRole()));
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

QString TImage::describedSizeCopy(const QString& jpegResource) {
  const QString jpg = QStringLiteral(".jpg");
  if (!jpegResource.endsWith(jpg)) return {};
  return jpegResource.chopped(jpg.size()) + QStringLiteral("@1x.jpg");
}

void TImage::forget() {
  picture_ = QPixmap();
  pictureRatio_ = 0;
  if (host_)
    host_->pictureChanged();
  else
    update();
}

void TImage::showIn(PictureHost* host) {
  host_ = host;
  hide();
}

void TImage::setDrawing(const QString& name) {
  drawing_ = name;
  forget();
}

void TImage::setStretch(bool stretch) {
  stretch_ = stretch;
  forget();
}

void TImage::setJpegResource(const QString& path) {
  jpegResource_ = path;
  forget();
}

void TImage::setScaledResource(const QString& path) {
  scaledResource_ = path;
  forget();
}

void TImage::placementChanged() {
  // picture() draws anew if that changed anything.
  if (host_)
    host_->picturePlaced();
  else
    update();
}

std::optional<TImage::ShippedPicture> TImage::shippedPicture() const {
  if (jpegResource_.isEmpty() && scaledResource_.isEmpty()) return std::nullopt;
  const WindowScale& scale = this->scale();
  return ShippedPicture{jpegResource_, scaledResource_, scale.ratio(),
                        scale.windowToDevice(size())};
}

QImage TImage::decode(const ShippedPicture& shipped) {
  const double ratio = shipped.ratio;
  const QSize wanted = shipped.wanted;
  QImage drawn;
  if (!shipped.jpegResource.isEmpty()) {
    // At the described size a copy drawn for exactly that size is decoded whole, far cheaper
    // than the large one. At other ratios libjpeg decodes the large one straight to its size in
    // halves, so the usual screens smooth nothing (smoothing would also start Qt's thread pool).
    if (ratio == 1) drawn = loadJpegResource(describedSizeCopy(shipped.jpegResource), wanted);
    if (drawn.isNull()) drawn = loadJpegResource(shipped.jpegResource, wanted);
    return drawn;
  }
  // PNGs are read by Qt's own reader alone: guessing the format would load every image plugin.
  const int shippedScale = std::clamp(int(std::ceil(ratio)), 1, pictures::kTitleScales);
  QImageReader reader(shipped.scaledResource + QStringLiteral("@%1x.png").arg(shippedScale), "png");
  reader.setAutoDetectImageFormat(false);
  drawn = reader.read();
  if (!drawn.isNull() && drawn.size() != wanted)
    drawn = drawn.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return drawn;
}

void TImage::decodeAhead() {
  const std::optional<ShippedPicture> shipped = shippedPicture();
  if (!shipped || ahead_.valid() || pictureRatio_ == shipped->ratio) return;
  try {
    ahead_ = std::async(std::launch::async, &TImage::decode, *shipped);
    aheadOf_ = *shipped;
  } catch (const std::system_error&) {
    // No thread to be had: it is decoded as it is first shown.
  }
}

QImage TImage::decodeUsingAhead(const ShippedPicture& shipped) {
  if (ahead_.valid()) {
    QImage decoded = ahead_.get();
    // Decoded for another place or picture than the one shown now: decoded anew.
    if (aheadOf_ == shipped) return decoded;
  }
  return decode(shipped);
}

const QPixmap& TImage::picture() {
  const WindowScale& scale = this->scale();
  const double ratio = scale.ratio();
  // Qt puts the picture's first pixel where the control begins, on the device pixel nearest to
  // it; the painters need to know how far the described origin lies past it.
  const QPoint placed = scale.windowToDevice(mapTo(window(), QPoint()));
  const QPointF phase = QPointF(describedRect().topLeft()) * ratio - QPointF(placed);
  if (pictureRatio_ == ratio && picturePhase_ == phase) return picture_;
  QImage drawn;
  if (const std::optional<ShippedPicture> shipped = shippedPicture()) {
    drawn = decodeUsingAhead(*shipped);
  } else if (!drawing_.isEmpty()) {
    const QSize natural = pictures::namedSize(drawing_);
    // At the described scale a squeezed picture loses whole pixel columns, as it always has;
    // at any other it is drawn narrower, so that its rules stay whole.
    const bool drawnNarrower = stretch_ && ratio != 1 && natural.width() > 0;
    const double squeeze = drawnNarrower ? double(width()) / scale.shrink() / natural.width() : 1;
    drawn = pictures::paintNamed(drawing_, pictures::Raster(ratio, phase, squeeze));
  }
  picture_ = QPixmap::fromImage(drawn);
  picture_.setDevicePixelRatio(scale.screenRatio());
  pictureRatio_ = ratio;
  picturePhase_ = phase;
  return picture_;
}

void TImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  drawPicture(painter, event->region());
}

bool TImage::hides(const QPixmap& shown, const QRect& inControl) {
  // On whole device pixels each of the picture's pixels covers device pixels of its own, from the
  // control's origin on.
  if (shown.isNull() || !scale().wholeDevicePixels()) return false;
  const QRect drawn(QPoint(), shown.deviceIndependentSize().toSize());
  if (!drawn.contains(inControl) || (stretch_ && drawn.size() != size())) return false;
  // Qt keeps a picture with no transparent pixel in an opaque pixmap.
  if (!shown.hasAlpha()) return true;
  const int ratio = int(shown.devicePixelRatio());
  const int left = inControl.left() * ratio;
  const int right = (inControl.right() + 1) * ratio;
  if (opaqueRowsOf_ != shown.cacheKey()) {
    opaqueRows_.clear();
    opaqueRowsOf_ = shown.cacheKey();
  }
  auto known = std::ranges::find_if(opaqueRows_, [&](const OpaqueRows& span) {
    return span.left == left && span.right == right;
  });
  if (known == opaqueRows_.end()) {
    const QImage image = shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    OpaqueRows span{left, right, std::vector<bool>(std::size_t(image.height()))};
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      span.rows[std::size_t(y)] =
          std::all_of(line + left, line + right, [](QRgb pixel) { return qAlpha(pixel) == 255; });
    }
    known = opaqueRows_.insert(opaqueRows_.end(), std::move(span));
  }
  const auto first = known->rows.begin() + inControl.top() * ratio;
  return std::all_of(first, first + inControl.height() * ratio, [](bool opaque) { return opaque; });
}

void TImage::drawPicture(QPainter& painter, const QRegion& exposed, QPoint at,
                         const QWidget* behind) {
  const QPixmap& shown = picture();
  // A column step's strip lies wholly on opaque pixels of the psychrometer: filling it first
  // would only be painted over, and its pixels need no blending with what was there, only
  // copying (the same pixels, by a shorter way).
  const bool hidden = behind && hides(shown, exposed.boundingRect().translated(-at));
  if (behind && !hidden)
    painter.fillRect(exposed.boundingRect(), behind->palette().brush(behind->backgroundRole()));
  if (shown.isNull()) return;
  const QPainter::CompositionMode wasComposed = painter.compositionMode();
  if (hidden) painter.setCompositionMode(QPainter::CompositionMode_Source);
  const auto restore = qScopeGuard([&] {
    if (hidden) painter.setCompositionMode(wasComposed);
  });
  // No smoothing: a squeezed picture loses whole pixel columns and stays sharp. (At any other
  // ratio it was drawn narrower for the control, its rows on their own device pixels: a row
  // more or less than the control has is not squeezed away.)
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (stretch_ && pictureRatio_ == 1 && shown.deviceIndependentSize().toSize() != size()) {
    painter.drawPixmap(rect().translated(at), shown);
    return;
  }
  // Qt splits a draw of more than about a hundred rows over its GUI thread pool, starting threads
  // for it; bands of 60 device rows stay on this thread. Only where a band starts on a whole
  // window pixel, so the pixels are those of one draw.
  constexpr int kBand = 60;
  const double ratio = shown.devicePixelRatio();
  const double bandTop = kBand / ratio;
  if (bandTop != std::floor(bandTop)) {
    painter.drawPixmap(at, shown);
    return;
  }
  // A column step repaints a strip of three rows: only the bands that reach what is exposed are
  // drawn.
  const QRect reach = exposed.boundingRect().translated(-at);
  const int firstRow = std::max(0, int(std::floor(reach.top() * ratio)) / kBand * kBand);
  const int endRow = std::min(shown.height(), int(std::ceil((reach.bottom() + 1) * ratio)));
  for (int row = firstRow; row < endRow; row += kBand) {
    const int rows = std::min(kBand, shown.height() - row);
    const QRectF band(at.x(), at.y() + row / ratio, width(), rows / ratio);
    if (!exposed.intersects(band.toAlignedRect())) continue;
    painter.drawPixmap(band.topLeft(), shown, QRectF(0, row, shown.width(), rows));
  }
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::drawText(QPainter& painter, const QRect& box, const QString& text, bool wrap) {
  const QFontMetrics metrics(painter.font());
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
  qreal y = box.top();
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, painter.font(), painter.device());
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(box.width());
      line.setPosition(QPointF(0, lines++ * metrics.height()));
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(box.left(), y));
    y += std::max(lines, 1) * metrics.height();
  }
}

QStringList TLabel::lines(const QFont& font, int width, const QString& text, bool wrap) {
  // Laid out for a screen of ratio 1, as the layout was measured; the lines are the same on every
  // screen, drawn larger or smaller.
  QImage described(1, 1, QImage::Format_RGB32);
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
  QStringList shown;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font, &described);
    layout.setTextOption(option);
    layout.beginLayout();
    const qsizetype before = shown.size();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      shown << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (shown.size() == before) shown << QString();
  }
  return shown;
}

QStringList TLabel::shownLines() const {
  return lines(font(), describedSize(*this).width(), text(), wordWrap());
}

void TLabel::drawShown(QPainter& painter) const {
  painter.save();
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  paintInDescribedPixels(painter, *this);
  drawText(painter, QRect(contentsRect().topLeft(), describedSize(*this)), text(), wordWrap());
  painter.restore();
}

void TLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawShown(painter);
}

TShape::TShape(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::setPenColor(const QColor& color) {
  pen_ = color;
  update();
}

void TShape::setBrushColor(const QColor& color) {
  brush_ = color;
  update();
}

void TShape::setSurrounds(const QString& sibling) {
  surrounds_ = sibling;
  update();
}

const QWidget* TShape::surrounded() const {
  if (surrounds_.isEmpty() || !parentWidget()) return nullptr;
  return parentWidget()->findChild<QWidget*>(surrounds_, Qt::FindDirectChildrenOnly);
}

void TShape::followSurrounded() {
  const QWidget* inner = surrounded();
  if (!inner) return;
  // The outline and the gap, each a line thick, in whole window pixels.
  const int reach = int(std::ceil(2 * scale().lineWidth() / scale().screenRatio()));
  setGeometry(inner->geometry().adjusted(-reach, -reach, reach, reach));
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DevicePlace place(painter, *this, *this);
  if (const QWidget* inner = surrounded()) {
    const QPoint at = inner->mapTo(window(), QPoint());
    const WindowScale& scale = this->scale();
    const QRect shown(
        scale.windowToDevice(at),
        scale.windowToDevice(at + QPoint(inner->width(), inner->height())) - QPoint(1, 1));
    place.box = shown.adjusted(-2 * place.line, -2 * place.line, 2 * place.line, 2 * place.line) &
                place.own;
  }
  if (brush_.isValid())
    place.fill(painter, place.box.adjusted(place.line, place.line, -place.line, -place.line),
               brush_);
  place.outline(painter, 0, pen_, pen_);
}

TSpeedButton::TSpeedButton(QWidget* parent) : QPushButton(parent) { setFocusPolicy(Qt::NoFocus); }

TypedLengthLimit::TypedLengthLimit(int limit, QLineEdit* edit) : QValidator(edit), limit_(limit) {
  accepted_ = edit->text();
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { accepted_ = text; });
}

namespace {

// Characters as the limit counts them: code points, so a surrogate pair is one.
qsizetype characters(QStringView text) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++count)
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
  return count;
}

// Where the text may be cut: between user-perceived characters, never inside a surrogate pair
// or between a letter and its accents.
QList<qsizetype> cutPoints(const QString& text) {
  QList<qsizetype> points;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = 0; at != -1; at = finder.toNextBoundary()) points.append(at);
  return points;
}

}  // namespace

QValidator::State TypedLengthLimit::validate(QString& input, int& pos) const {
  if (bypassed_ || input == accepted_ || characters(input) <= limit_) return Acceptable;
  // The edit replaced a middle part of the accepted text; keep as much of the new part as fits.
  const QString& before = accepted_;
  qsizetype prefix = 0;
  while (prefix < before.size() && prefix < input.size() && before[prefix] == input[prefix])
    ++prefix;
  qsizetype suffix = 0;
  while (suffix < before.size() - prefix && suffix < input.size() - prefix &&
         before[before.size() - 1 - suffix] == input[input.size() - 1 - suffix])
    ++suffix;
  // The new part starts and ends between whole characters.
  const QList<qsizetype> points = cutPoints(input);
  const auto firstAfter = std::upper_bound(points.begin(), points.end(), prefix);
  const qsizetype start = *std::prev(firstAfter);
  const qsizetype end =
      *std::lower_bound(firstAfter - 1, points.end(), std::max(start, input.size() - suffix));
  const qsizetype room =
      std::max<qsizetype>(0, limit_ - characters(QStringView(input).left(start)) -
                                 characters(QStringView(input).mid(end)));
  qsizetype kept = start;
  for (auto point = firstAfter; point != points.end() && *point <= end; ++point) {
    if (characters(QStringView(input).mid(start, *point - start)) > room) break;
    kept = *point;
  }
  if (kept == end) return Acceptable;
  input = input.left(kept) + input.mid(end);
  pos = int(kept);
  return characters(input) <= limit_ || input == accepted_ ? Acceptable : Invalid;
}

TAnswerEdit::TAnswerEdit(QWidget* parent) : QLineEdit(parent) { setFrame(false); }

void TAnswerEdit::setTypedLimit(int limit) {
  typedLimit_ = limit;
  delete limit_;
  limit_ = limit > 0 ? new TypedLengthLimit(limit, this) : nullptr;
  setValidator(limit_);
}

void TAnswerEdit::setText(const QString& text) {
  if (limit_) limit_->setBypassed(true);
  QLineEdit::setText(text);
  if (limit_) limit_->setBypassed(false);
}

void TAnswerEdit::setFontColor(const QColor& color) {
  QPalette colours = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    colours.setColor(group, QPalette::Text, color);
  setPalette(colours);
}

void TAnswerEdit::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  event->accept();
}

void TAnswerEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  QPainter painter(this);
  const QColor border = palette().color(QPalette::WindowText);
  outline(painter, *this, 0, border, border);
}
