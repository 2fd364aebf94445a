// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg_codec.h"

#include <QFile>

#include "jpeg_error_trap.h"

namespace {

// Level -1 is a warning about damaged data (e.g. a truncated stream padded with grey): we would
// rather show nothing than a half-grey photograph. Higher levels are trace chatter.
void failOnWarning(j_common_ptr info, int level) {
  if (level < 0) JpegErrorTrap::jumpBack(info);
}

// Picks the output colour space libjpeg should convert to; false when we do not show this kind.
// Greyscale stays one channel: the 6b interface does not promise grey-to-RGB conversion.
bool chooseOutput(jpeg_decompress_struct& info, QImage::Format* format) {
  switch (info.jpeg_color_space) {
    case JCS_YCbCr:
    case JCS_RGB:
      info.out_color_space = JCS_RGB;
      *format = QImage::Format_RGB888;
      return true;
    case JCS_GRAYSCALE:
      info.out_color_space = JCS_GRAYSCALE;
      *format = QImage::Format_Grayscale8;
      return true;
    default:
      return false;
  }
}

int componentsOf(QImage::Format format) { return format == QImage::Format_Grayscale8 ? 1 : 3; }

bool sizeIsSane(JDIMENSION width, JDIMENSION height) {
  return width > 0 && height > 0 && width <= kMaxJpegSide && height <= kMaxJpegSide;
}

// Only C objects and references live in this frame, so the longjmp skips no destructor;
// the image belongs to the caller, who drops it when this fails.
bool decompress(const QByteArray& data, QSize atLeast, QImage& image) {
  jpeg_decompress_struct info{};  // zeroed, so destroying it is safe even before it was created
  JpegErrorTrap trap;
  info.err = trap.install();
  trap.manager.emit_message = failOnWarning;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
               static_cast<unsigned long>(data.size()));
  QImage::Format format = QImage::Format_Invalid;
  const bool accepted = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK &&
                        sizeIsSane(info.image_width, info.image_height) &&
                        chooseOutput(info, &format);
  if (!accepted) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // The decoder scales by n/8 while it decodes, far cheaper than decoding whole and shrinking.
  if (!atLeast.isEmpty()) {
    unsigned eighths = 1;
    while (eighths < 8 && (info.image_width * eighths < unsigned(atLeast.width()) * 8 ||
                           info.image_height * eighths < unsigned(atLeast.height()) * 8))
      ++eighths;
    info.scale_num = eighths;
    info.scale_denom = 8;
  }
  jpeg_start_decompress(&info);
  image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), format);
  if (image.isNull() || info.output_components != componentsOf(format)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

QImage decodeJpeg(const QByteArray& data, QSize size) {
  QImage image;
  if (!decompress(data, size, image)) return {};
  if (size.isEmpty() || image.size() == size) return image;
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage loadJpegResource(const QString& path, QSize size) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return decodeJpeg(file.readAll(), size);
}
