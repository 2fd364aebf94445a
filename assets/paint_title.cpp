// SPDX-License-Identifier: GPL-3.0-or-later
// The title page's heading: bevelled blue lettering with a white halo and a soft grey shadow.
// Every pixel is either fully opaque or fully clear, as the title has always been shown; the
// soft edges are blended against the page's white instead of alpha.
#include "embedded_fonts.h"
#include "painter_support.h"
#include "pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBaseWidth = pictures::kTitleSize.width();
constexpr int kBaseHeight = pictures::kTitleSize.height();
const char16_t* const kTitleText = u"Определение влажности воздуха";
constexpr int kLetterPixelSize = 24;    // capitals come out 17 px tall
constexpr qreal kRoundingWidth = 1.0;   // a round-joined outline that rounds off the corners
constexpr qreal kHaloWidth = 1.5;       // beyond the letters' edge
constexpr qreal kShadowOffset = 3;      // toward the lower right
constexpr qreal kShadowSoftness = 1.5;  // how far the shadow fades out past its edge
constexpr int kShadowDarkest = 150;     // grey level at the shadow's core, on the white page
constexpr int kVisibleShadow = 3;       // darker than white by at least this, or left clear

const QColor kLetterBlue{28, 78, 205};
const QColor kBevelLight{150, 190, 255};
const QColor kBevelDark{8, 30, 110};

QPainterPath titlePath(int scale) {
  QFont font(QString::fromLatin1(embedded_fonts::kFamily));
  font.setBold(true);
  font.setPixelSize(kLetterPixelSize * scale);
  font.setHintingPreference(QFont::PreferNoHinting);  // the same shapes at every scale
  QPainterPath path;
  path.addText(0, 0, font, QString::fromUtf16(kTitleText));
  // Centre the letters together with their shadow.
  const QRectF ink = path.boundingRect();
  const qreal width = ink.width() + kShadowOffset * scale,
              height = ink.height() + kShadowOffset * scale;
  path.translate(std::round((kBaseWidth * scale - width) / 2 - ink.left()),
                 std::round((kBaseHeight * scale - height) / 2 - ink.top()));
  return path;
}

// The letters grown by `grow` pixels, with round corners.
QPainterPath grown(const QPainterPath& path, qreal grow) {
  QPainterPathStroker stroker;
  stroker.setWidth(2 * grow);
  stroker.setJoinStyle(Qt::RoundJoin);
  stroker.setCapStyle(Qt::RoundCap);
  return stroker.createStroke(path).united(path);
}

// Coverage of a shape, 0..255 per pixel, antialiased.
class Mask {
 public:
  Mask(int width, int height) : image_(width, height, QImage::Format_ARGB32_Premultiplied) {
    image_.fill(Qt::transparent);
  }
  void add(const QPainterPath& shape, int opacity = 255) {
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, QColor(255, 255, 255, opacity));
  }
  // Outside the picture counts as uncovered.
  float at(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
    return static_cast<float>(qAlpha(image_.pixel(x, y))) / 255;
  }

 private:
  QImage image_;
};

QColor blend(const QColor& from, const QColor& to, float t) {
  const auto channel = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                channel(from.blue(), to.blue()));
}

// Inside the letters: lighter where the edge above is near, darker where the edge below is.
QColor bevelled(const Mask& letters, int x, int y, int scale) {
  float fromTop = 0, fromBottom = 0;
  for (int step = 1; step <= 2 * scale; ++step) {
    fromTop += std::max(0.0f, letters.at(x, y) - letters.at(x - step / 2, y - step));
    fromBottom += std::max(0.0f, letters.at(x, y) - letters.at(x + step / 2, y + step));
  }
  const float light = std::min(1.0f, fromTop / static_cast<float>(scale));
  const float dark = std::min(1.0f, fromBottom / static_cast<float>(scale));
  return blend(blend(kLetterBlue, kBevelLight, 0.75f * light), kBevelDark, 0.6f * dark);
}

}  // namespace

QImage pictures::paintTitle(int scale) {
  scale = std::max(scale, 1);
  const int width = kBaseWidth * scale, height = kBaseHeight * scale;
  const QPainterPath letters = grown(titlePath(scale), kRoundingWidth * scale / 2);

  Mask body(width, height), halo(width, height), shadow(width, height);
  body.add(letters);
  halo.add(grown(letters, kHaloWidth * scale));
  // Rings of growing width and falling opacity give the shadow its soft edge.
  const QPainterPath cast = letters.translated(kShadowOffset * scale, kShadowOffset * scale);
  constexpr int kRings = 4;
  for (int ring = kRings; ring >= 1; --ring)
    shadow.add(grown(cast, kShadowSoftness * scale * ring / kRings), 255 / (kRings + 1));
  shadow.add(cast, 255 / (kRings + 1));

  const QColor white(Qt::white), grey(kShadowDarkest, kShadowDarkest, kShadowDarkest + 8);
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const float shade = shadow.at(x, y), rim = halo.at(x, y), ink = body.at(x, y);
      QColor colour = blend(white, grey, shade);
      colour = blend(colour, white, rim);
      colour = blend(colour, bevelled(body, x, y, scale), ink);
      const bool shows = std::max(ink, rim) >= 0.5f || 255 - colour.red() >= kVisibleShadow;
      line[x] = shows ? colour.rgb() : qRgba(0, 0, 0, 0);
    }
  }
  return image;
}
