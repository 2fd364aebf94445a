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
bool decompress(const QByteArray& data, QImage& image) {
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

QImage decodeJpeg(const QByteArray& data) {
  QImage image;
  if (!decompress(data, image)) return {};
  return image;
}

QImage loadJpegResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return decodeJpeg(file.readAll());
}
