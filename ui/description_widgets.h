// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QValidator>
#include <QWidget>
#include <future>
#include <optional>
#include <vector>

#include "window_scale.h"

class QPainter;

// What shows a picture that is not shown by itself (TImage::showIn).
class PictureHost {
 public:
  virtual ~PictureHost() = default;
  // The picture was given a new place or scale.
  virtual void picturePlaced() = 0;
  // The picture will be drawn anew.
  virtual void pictureChanged() = 0;
};

// The kinds of control the window description is made of, beyond Qt's own labels and group boxes.

// A control the program draws itself, told the scale its window is drawn at and its own place in
// the description, so that what it draws falls on the device pixels the description's pixels do.
class ScaledControl {
 public:
  virtual ~ScaledControl() = default;
  // `scale` is the window's, and outlives the control; `described` is in described pixels from
  // the window's top-left corner.
  // `covering`: the control stands on every window pixel its described place touches.
  void setPlacement(const WindowScale* scale, const QRect& described, bool covering = false);
  // The window's scale; 1 where none was given.
  const WindowScale& scale() const;
  QRect describedRect() const { return described_; }
  bool coversDescribedPlace() const { return covering_; }

  // A control that keeps its described type and draws it shrunk with the window, so that its
  // texts keep their described line breaks and fit as they do at the described size.
  virtual bool drawsDescribedType() const { return false; }
  // Sets `painter` up to paint in the control's described pixels: the window's shrink applied
  // from the control's exact described place, whichever window pixel it was rounded to.
  void paintInDescribedPixels(QPainter& painter, const QWidget& control) const;
  // The control's size in described pixels.
  QSize describedSize(const QWidget& control) const;

  // Draws a 1-pixel outline of the description on whole device pixels, `inset` lines in from the
  // edge of `area` (described pixels in the window; the control's own place if null): every side
  // the same whole number of device pixels thick. The top and left sides take `topLeft`.
  void outline(QPainter& painter, const QWidget& control, int inset, const QColor& topLeft,
               const QColor& bottomRight, const QRect& area = {}) const;

 protected:
  virtual void placementChanged() {}

 private:
  const WindowScale* scale_ = nullptr;
  QRect described_;
  bool covering_ = false;
};

// A page: its caption at the top left, on the page's own background, and a frame whose top line
// runs through the caption's middle. `frame3D` draws the frame etched in two tones, otherwise it
// is one plain line.
class TGroupBox : public QGroupBox, public ScaledControl {
  Q_OBJECT
  Q_PROPERTY(bool frame3D READ frame3D WRITE setFrame3D)

 public:
  explicit TGroupBox(QWidget* parent = nullptr);
  bool frame3D() const { return frame3D_; }
  void setFrame3D(bool on);
  // Where the caption is drawn, and so where the page's own background shows behind it.
  QRect captionRect() const;
  bool drawsDescribedType() const override { return true; }

  static constexpr QColor kShadow{128, 128, 128};
  static constexpr QColor kLight{227, 227, 227};

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The same in described pixels.
  QRect describedCaption() const;

  bool frame3D_ = false;
  // The caption's place, shaped once for each title and font: every column step repaints a strip
  // of the task page, and shaping the caption cost more than the rest of that repaint.
  mutable QString captionTitle_;
  mutable QFont captionFont_;
  mutable QRect caption_;
};

// A picture: drawn at its own size, or squeezed into the control ("stretch"). `drawing` names
// one of the program's painters, `jpegResource` a JPEG photograph for the program's own
// decoder (with "<name>@1x.jpg" beside it, drawn for the control's described size and used
// where exactly that size is wanted), `scaledResource` a picture shipped at whole scales. Either
// is made for the device pixels the control covers, once for each ratio it is shown at, so it is
// sharp on every screen.
class TImage : public QWidget, public ScaledControl {
  Q_OBJECT
  Q_PROPERTY(QString drawing READ drawing WRITE setDrawing)
  Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
  Q_PROPERTY(QString jpegResource READ jpegResource WRITE setJpegResource)
  Q_PROPERTY(QString scaledResource READ scaledResource WRITE setScaledResource)

 public:
  explicit TImage(QWidget* parent = nullptr);
  // The picture as drawn for the control's present ratio; kept until the control is drawn anew.
  const QPixmap& picture();
  QString drawing() const { return drawing_; }
  void setDrawing(const QString& name);
  bool stretch() const { return stretch_; }
  void setStretch(bool stretch);
  QString jpegResource() const { return jpegResource_; }
  void setJpegResource(const QString& path);
  // Names pictures shipped at whole scales, PATH@1x.png, PATH@2x.png, ...: the one at the next
  // scale up is smoothed down to the ratio.
  QString scaledResource() const { return scaledResource_; }
  void setScaledResource(const QString& path);
  // ":/pictures/image1.jpg" -> ":/pictures/image1@1x.jpg"; empty for a name not ending in .jpg.
  static QString describedSizeCopy(const QString& jpegResource);

  // Leaves showing this picture to `host`, which draws it where this control stands. The control
  // keeps its place and its picture but is not shown by itself.
  void showIn(PictureHost* host);
  // Draws the picture as the control shows it, its top left corner at `at` in the painter's
  // pixels; only what reaches `exposed` (in the painter's pixels too) need be drawn. Where
  // `behind` is given, what is exposed is first filled with its background, unless the picture
  // hides all of it.
  void drawPicture(QPainter& painter, const QRegion& exposed, QPoint at = QPoint(),
                   const QWidget* behind = nullptr);
  // Starts decoding a shipped picture (a photograph or a PNG) for the control's present place
  // on a thread of its own, so that the first paint finds it decoded. Drawings are painted as
  // they are shown.
  void decodeAhead();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void placementChanged() override;

 private:
  // Whether `shown`, drawn at the control's origin, leaves no pixel of `inControl` showing what
  // is behind it.
  bool hides(const QPixmap& shown, const QRect& inControl);
  // What a shipped picture is decoded from, and to.
  struct ShippedPicture {
    QString jpegResource;
    QString scaledResource;
    double ratio = 1;
    QSize wanted;
    bool operator==(const ShippedPicture&) const = default;
  };
  std::optional<ShippedPicture> shippedPicture() const;
  // Touches no widget, so it may run on any thread.
  static QImage decode(const ShippedPicture& shipped);
  QImage decodeUsingAhead(const ShippedPicture& shipped);
  void forget();

  QString drawing_;
  bool stretch_ = false;
  QString jpegResource_;
  QString scaledResource_;
  QPixmap picture_;  // for pictureRatio_ device pixels per window pixel
  double pictureRatio_ = 0;
  QPointF picturePhase_;  // in device pixels
  PictureHost* host_ = nullptr;
  // For each span of device pixel columns asked about, which of the picture's device rows are
  // opaque all along it: worked out once for each picture, as a column's lane asks about the
  // same span at every step.
  struct OpaqueRows {
    int left = 0;
    int right = 0;
    std::vector<bool> rows;
  };
  std::vector<OpaqueRows> opaqueRows_;
  qint64 opaqueRowsOf_ = 0;    // the cache key of the picture they were worked out for
  std::future<QImage> ahead_;  // waited for as the control goes
  ShippedPicture aheadOf_;     // what ahead_ decodes, while it is valid
};

// A label whose lines follow each other at the font's height with no extra leading, the spacing
// the layout's rectangles were measured with (Qt's own labels add the font's leading).
class TLabel : public QLabel, public ScaledControl {
  Q_OBJECT

 public:
  explicit TLabel(QWidget* parent = nullptr);
  // Draws `text` into `box` the way a label does: top-left, wrapped at words when asked, each
  // LF (or CR LF) starting a new line.
  static void drawText(QPainter& painter, const QRect& box, const QString& text, bool wrap);
  // The lines the label shows its text in.
  static QStringList lines(const QFont& font, int width, const QString& text, bool wrap);
  QStringList shownLines() const;
  // Draws the text as the label shows it, in the label's own pixels, unclipped.
  void drawShown(QPainter& painter) const;
  bool drawsDescribedType() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A rectangle with a 1-pixel outline and an optional fill.
class TShape : public QWidget, public ScaledControl {
  Q_OBJECT
  Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor)
  Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)
  Q_PROPERTY(QString surrounds READ surrounds WRITE setSurrounds)

 public:
  explicit TShape(QWidget* parent = nullptr);
  QColor penColor() const { return pen_; }
  void setPenColor(const QColor& color);
  // An invalid colour means no fill.
  QColor brushColor() const { return brush_; }
  void setBrushColor(const QColor& color);
  // Names a sibling the outline frames with a 1-pixel gap of page, the same on every side at
  // every scale: the shape then stands where that sibling does rather than where it was put.
  QString surrounds() const { return surrounds_; }
  void setSurrounds(const QString& sibling);
  // Stands round the sibling it surrounds, wherever that now stands.
  void followSurrounded();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QWidget* surrounded() const;

  QColor pen_ = Qt::black;
  QColor brush_;
  QString surrounds_;
};

// A button drawn by the window that never takes the keyboard focus and clicks on release.
class TSpeedButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TSpeedButton(QWidget* parent = nullptr);
};

// Lets at most `limit` characters in by typing or pasting, but leaves a longer text that the
// program itself set (the check's "ошибка") whole, and editable the way a pupil expects.
// Characters are code points (an emoji is one, though UTF-16 needs two units for it); a paste that
// does not fit is cut between user-perceived characters only, so no surrogate pair is split and
// no accent is parted from its letter: what does not fit whole is left out.
class TypedLengthLimit : public QValidator {
  Q_OBJECT

 public:
  TypedLengthLimit(int limit, QLineEdit* edit);
  State validate(QString& input, int& pos) const override;
  // While set, any text passes: the program is setting it, not the pupil.
  void setBypassed(bool bypassed) { bypassed_ = bypassed; }

 private:
  int limit_;
  bool bypassed_ = false;
  QString accepted_;  // the field's text before the edit being validated
};

// A single-line answer field with a flat border. It keeps every key it receives for itself, so
// neither Esc nor the arrow keys reach the window while it has the focus.
class TAnswerEdit : public QLineEdit, public ScaledControl {
  Q_OBJECT
  Q_PROPERTY(int typedLimit READ typedLimit WRITE setTypedLimit)

 public:
  explicit TAnswerEdit(QWidget* parent = nullptr);
  int typedLimit() const { return typedLimit_; }
  void setTypedLimit(int limit);
  // Sets the font colour, keeping the rest of the palette.
  void setFontColor(const QColor& color);
  // The program's own texts are shown whole, whatever their length. (QLineEdit::setText would
  // send them through the typing limit; call this one on a TAnswerEdit.)
  void setText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int typedLimit_ = 0;
  TypedLengthLimit* limit_ = nullptr;
};
