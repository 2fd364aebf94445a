// SPDX-License-Identifier: GPL-3.0-or-later
#include "gif_writer.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace gif {

namespace {

// Indexes are single bytes, so 256 entries is the ceiling; indexed() gives one of them up when the
// picture has clear pixels.
constexpr int kMaxColours = 256;
constexpr int kOpaqueAlpha = 128;
// GIF's LZW codes grow to at most 12 bits, so 4095 is the last code compress() can assign before
// it must start a new table.
constexpr int kMaxCodeBits = 12;
constexpr int kMaxCode = (1 << kMaxCodeBits) - 1;
constexpr qint64 kFlatAreaPixels = 32;  // a colour this frequent is a flat area or a line

// The image as the GIF stores it: palette indexes row after row.
struct IndexedImage {
  QList<QRgb> palette;  // opaque colours; a transparent index, if any, follows them
  bool transparent = false;
  std::vector<std::uint8_t> indexes;
};

// ---- Colour reduction -------------------------------------------------------------------------

struct ColourCount {
  // The count is at least 1, because indexed() enters only colours it has met; weightedMean()
  // relies on that when it divides by the total.
  QRgb colour;
  qint64 count;
};

int channel(QRgb colour, int which) {
  return which == 0 ? qRed(colour) : which == 1 ? qGreen(colour) : qBlue(colour);
}

// The box must not be empty, as both extremes are dereferenced. Starting `range` at -1 lets red
// win even with a spread of 0, and on a tie the earlier channel stays.
int widestChannel(const std::vector<ColourCount>& box, int& range) {
  int widest = 0;
  range = -1;
  for (int c = 0; c < 3; ++c) {
    const auto [low, high] = std::minmax_element(box.begin(), box.end(), [c](auto& a, auto& b) {
      return channel(a.colour, c) < channel(b.colour, c);
    });
    const int r = channel(high->colour, c) - channel(low->colour, c);
    if (r > range) {
      range = r;
      widest = c;
    }
  }
  return widest;
}

// Weighting by pixels pulls the result towards common colours: red 10 on 3 pixels and red 20 on 1
// pixel give 12.5, rounded to 13.
QRgb weightedMean(const std::vector<ColourCount>& box) {
  double sum[3] = {0, 0, 0};
  double total = 0;
  for (const ColourCount& item : box) {
    for (int c = 0; c < 3; ++c) sum[c] += double(channel(item.colour, c)) * double(item.count);
    total += double(item.count);
  }
  return qRgb(qRound(sum[0] / total), qRound(sum[1] / total), qRound(sum[2] / total));
}

// Median cut: split the box with the widest spread at the pixel-weighted median of that channel.
QList<QRgb> medianCut(std::vector<ColourCount> colours, int boxes) {
  std::vector<std::vector<ColourCount>> cut;
  cut.push_back(std::move(colours));
  while (static_cast<int>(cut.size()) < boxes) {
    // With bestRange at 0, only a box whose colours really differ can be chosen; if none is left,
    // the loop ends with fewer boxes than asked for.
    int best = -1, bestRange = 0, bestChannel = 0;
    for (int i = 0; i < static_cast<int>(cut.size()); ++i) {
      if (cut[i].size() < 2) continue;
      int range = 0;
      const int c = widestChannel(cut[i], range);
      if (range > bestRange) {
        best = i;
        bestRange = range;
        bestChannel = c;
      }
    }
    if (best < 0) break;
    std::vector<ColourCount>& box = cut[best];
    // A stable sort keeps colours equal in this channel in their earlier order, so the same
    // picture gives the same palette on every run.
    std::stable_sort(box.begin(), box.end(), [c = bestChannel](auto& a, auto& b) {
      return channel(a.colour, c) < channel(b.colour, c);
    });
    qint64 total = 0;
    for (const ColourCount& item : box) total += item.count;
    qint64 running = 0;
    std::size_t split = 1;
    // `split` stays between 1 and size - 1, so neither half is empty. Counts 10, 50, 40 total 100:
    // after the first colour 2 * 10 is too little, and the bound then stops at 2, leaving 10 and
    // 50 below and 40 above.
    for (; split < box.size() - 1; ++split) {
      running += box[split - 1].count;
      if (2 * running >= total) break;
    }
    std::vector<ColourCount> upper(box.begin() + static_cast<std::ptrdiff_t>(split), box.end());
    box.resize(split);
    // Growing `cut` may move its boxes and leave the reference `box` dangling, so the lower half
    // is cut to size before this and not touched after it.
    cut.push_back(std::move(upper));
  }
  QList<QRgb> palette;
  for (const auto& box : cut) palette.append(weightedMean(box));
  return palette;
}

int distance(QRgb a, QRgb b) {
  const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
  return dr * dr + dg * dg + db * db;
}

// The palette must have at least one entry; among equally near colours the lowest index wins.
int nearest(const QList<QRgb>& palette, QRgb colour) {
  int best = 0;
  for (int i = 1; i < palette.size(); ++i)
    if (distance(palette[i], colour) < distance(palette[best], colour)) best = i;
  return best;
}

// Keeps black, white and the colours of flat areas and lines exact, up to half the palette;
// the rest share what remains.
QList<QRgb> reducedPalette(const std::map<QRgb, qint64>& counts, int capacity) {
  std::vector<ColourCount> byFrequency;
  for (const auto& [colour, count] : counts) byFrequency.push_back({colour, count});
  // Colours with equal counts stay in the map's order, by value, which keeps the choice of exact
  // colours repeatable.
  std::stable_sort(byFrequency.begin(), byFrequency.end(),
                   [](auto& a, auto& b) { return a.count > b.count; });

  QList<QRgb> kept;
  for (QRgb pure : {qRgb(0, 0, 0), qRgb(255, 255, 255)})
    if (counts.count(pure)) kept.append(pure);
  for (const ColourCount& item : byFrequency) {
    // Counts only fall from here on, so the first rare colour ends the search. Half the palette is
    // 128 entries of 256, or 127 of 255 beside a transparent one.
    if (kept.size() >= capacity / 2 || item.count < kFlatAreaPixels) break;
    if (!kept.contains(item.colour)) kept.append(item.colour);
  }
  std::vector<ColourCount> rest;
  for (const ColourCount& item : byFrequency)
    if (!kept.contains(item.colour)) rest.push_back(item);
  // Called only with more colours than `capacity`, so `rest` has more colours than there are
  // places left and medianCut() never averages an empty box.
  return kept + medianCut(std::move(rest), capacity - static_cast<int>(kept.size()));
}

IndexedImage indexed(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  // Asked of the source, because the converted copy is ARGB32 and would always report an alpha
  // channel.
  const bool hasAlpha = source.hasAlphaChannel();
  auto isClear = [hasAlpha](QRgb pixel) { return hasAlpha && qAlpha(pixel) < kOpaqueAlpha; };

  IndexedImage result;
  std::map<QRgb, qint64> counts;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (isClear(line[x]))
        result.transparent = true;
      else
        ++counts[line[x] | 0xff000000u];
    }
  }

  const int capacity = kMaxColours - (result.transparent ? 1 : 0);
  std::unordered_map<QRgb, std::uint8_t> indexOf;
  // Everything fits, so each colour gets its own entry, in the map's order, and nothing is
  // rounded.
  if (static_cast<int>(counts.size()) <= capacity) {
    for (const auto& entry : counts) {
      indexOf[entry.first] = static_cast<std::uint8_t>(result.palette.size());
      result.palette.append(entry.first);
    }
  } else {
    result.palette = reducedPalette(counts, capacity);
    // Mapping every distinct colour once here leaves only a lookup per pixel below; the palette
    // search would be far slower if repeated for each pixel.
    for (const auto& entry : counts) {
      const qsizetype exact = result.palette.indexOf(entry.first);
      indexOf[entry.first] =
          static_cast<std::uint8_t>(exact >= 0 ? exact : nearest(result.palette, entry.first));
    }
  }

  // The entry just past the opaque colours, which encode() names as transparent. With 256 opaque
  // colours the cast wraps to 0, but then no pixel is clear and the value goes unused.
  const auto transparentIndex = static_cast<std::uint8_t>(result.palette.size());
  result.indexes.reserve(static_cast<std::size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      result.indexes.push_back(isClear(line[x]) ? transparentIndex
                                                : indexOf.at(line[x] | 0xff000000u));
  }
  return result;
}

// ---- LZW --------------------------------------------------------------------------------------

// Codes packed least significant bit first, as GIF wants.
class BitPacker {
 public:
  // At most 7 bits wait between calls, so a 12-bit code brings the buffer to 19 bits and cannot
  // overflow its 32.
  void put(int code, int bits) {
    buffer_ |= static_cast<std::uint32_t>(code) << used_;
    used_ += bits;
    while (used_ >= 8) {
      bytes_.append(static_cast<char>(buffer_ & 0xff));
      buffer_ >>= 8;
      used_ -= 8;
    }
  }
  QByteArray finish() {
    // The last partial byte is padded with zero bits above the code.
    if (used_ > 0) bytes_.append(static_cast<char>(buffer_ & 0xff));
    buffer_ = 0;
    used_ = 0;
    return bytes_;
  }

 private:
  QByteArray bytes_;
  std::uint32_t buffer_ = 0;
  int used_ = 0;
};

// `indexes` must not be empty, and each must be below the clear code. Pixels 1 1 1 1 with
// minCodeBits 2 give clear 4, then 1 (adding 6 for "1 1"), 6 (adding 7), 1 and end 5.
QByteArray compress(const std::vector<std::uint8_t>& indexes, int minCodeBits) {
  const int clearCode = 1 << minCodeBits;
  const int endCode = clearCode + 1;
  std::unordered_map<std::uint32_t, int> table;  // (prefix code << 8 | index) -> code
  int nextCode = endCode + 1;
  int codeBits = minCodeBits + 1;
  BitPacker out;

  out.put(clearCode, codeBits);
  int prefix = indexes.front();
  for (std::size_t i = 1; i < indexes.size(); ++i) {
    // An index fills the low 8 bits and a prefix is at most 4095, so no two pairs share a key.
    const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | indexes[i];
    if (const auto found = table.find(key); found != table.end()) {
      prefix = found->second;
      continue;
    }
    out.put(prefix, codeBits);
    // With minCodeBits 2 the first free code is 6 and codes take 3 bits; adding code 8 makes
    // nextCode 9, past 8, and the following code takes 4 bits.
    if (nextCode <= kMaxCode) {
      table.emplace(key, nextCode++);
      // The reader widens its codes one entry later than we add them, i.e. past 2^bits.
      if (nextCode > (1 << codeBits) && codeBits < kMaxCodeBits) ++codeBits;
    } else {
      // The clear code still goes out at the old width, since the reader resets only after reading
      // it. The current pixel then starts the new table as a plain index, which is valid in any
      // table.
      out.put(clearCode, codeBits);
      table.clear();
      nextCode = endCode + 1;
      codeBits = minCodeBits + 1;
    }
    prefix = indexes[i];
  }
  out.put(prefix, codeBits);
  // The reader adds an entry for this last code too, and may widen before the end code.
  if (nextCode >= (1 << codeBits) && codeBits < kMaxCodeBits) ++codeBits;
  // In the example of four equal pixels nextCode ends at 8 with 3-bit codes, so the end code is
  // written in 4 bits.
  out.put(endCode, codeBits);
  return out.finish();
}

// ---- File layout ------------------------------------------------------------------------------

void appendWord(QByteArray& out, int value) {
  out.append(static_cast<char>(value & 0xff));
  out.append(static_cast<char>((value >> 8) & 0xff));
}

void appendByte(QByteArray& out, int value) { out.append(static_cast<char>(value)); }

// The smallest power of two that holds the entries, never below 1 bit: 5 entries need 3 bits, 256
// need 8.
int bitsFor(qsizetype entries) {
  int bits = 1;
  while ((qsizetype(1) << bits) < entries) ++bits;
  return bits;
}

}  // namespace

QByteArray encode(const QImage& image) {
  if (image.isNull()) return {};
  const IndexedImage picture = indexed(image);
  const int tableBits = bitsFor(picture.palette.size() + (picture.transparent ? 1 : 0));
  // GIF allows no LZW minimum below 2, even for a table of two colours.
  const int minCodeBits = std::max(2, tableBits);

  QByteArray out("GIF89a");
  appendWord(out, image.width());
  appendWord(out, image.height());
  // Sizes are stored as bits minus one: a table of 8 bits gives 0x80 | 0x70 | 0x07 = 0xf7.
  appendByte(out, 0x80 | (tableBits - 1) << 4 | (tableBits - 1));  // global table, its size
  appendByte(out, 0);                                              // background index
  appendByte(out, 0);                                              // square pixels
  // The reader expects exactly the declared power of two, so black fills the unused entries and
  // the transparent one: 5 colours and a transparent one write 8 entries, 24 bytes.
  for (int i = 0; i < (1 << tableBits); ++i) {
    const QRgb colour = i < picture.palette.size() ? picture.palette[i] : qRgb(0, 0, 0);
    appendByte(out, qRed(colour));
    appendByte(out, qGreen(colour));
    appendByte(out, qBlue(colour));
  }

  if (picture.transparent) {  // Graphic Control Extension naming the transparent index
    out.append("\x21\xf9\x04\x01", 4);
    appendWord(out, 0);
    appendByte(out, static_cast<int>(picture.palette.size()));
    appendByte(out, 0);
  }

  appendByte(out, 0x2c);  // image descriptor: the whole screen, no local table, not interlaced
  appendWord(out, 0);
  appendWord(out, 0);
  appendWord(out, image.width());
  appendWord(out, image.height());
  appendByte(out, 0);

  appendByte(out, minCodeBits);
  const QByteArray data = compress(picture.indexes, minCodeBits);
  // A block's length is one byte, so it holds at most 255 bytes; the zero length after the loop
  // ends the data.
  for (qsizetype at = 0; at < data.size(); at += 255) {
    const QByteArray block = data.mid(at, 255);
    appendByte(out, static_cast<int>(block.size()));
    out.append(block);
  }
  appendByte(out, 0);
  appendByte(out, 0x3b);  // trailer
  return out;
}

bool write(const QImage& image, const QString& path) {
  const QByteArray bytes = encode(image);
  // Checked before the file is opened, so a null image does not truncate a file already at `path`.
  if (bytes.isEmpty()) return false;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const bool written = file.write(bytes) == bytes.size();
  // QFile buffers, so a full byte count alone proves little; closing flushes, and the error is
  // read after it.
  file.close();
  return written && file.error() == QFileDevice::NoError;
}

}  // namespace gif
