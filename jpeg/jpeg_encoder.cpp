// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg_codec.h"

#include <QSaveFile>

#include <cstdlib>

#include "jpeg_error_trap.h"

namespace {

// Only C objects live in this frame, so the longjmp skips no destructor.
// On success *buffer holds `*size` bytes allocated by libjpeg with malloc.
bool compress(const QImage& rgb, int quality, JpegColour colour, unsigned char** buffer,
              unsigned long* size) {
  jpeg_compress_struct info{};  // zeroed, so destroying it is safe even before it was created
  JpegErrorTrap trap;
  info.err = trap.install();
  if (setjmp(trap.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(rgb.width());
  info.image_height = static_cast<JDIMENSION>(rgb.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);  // baseline JFIF, sequential Huffman coding
  jpeg_set_quality(&info, quality, TRUE);
  if (colour == JpegColour::Full) {
    info.comp_info[0].h_samp_factor = 1;
    info.comp_info[0].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg only reads the row, its API just lacks the const.
    JSAMPROW row = const_cast<uchar*>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool writeJpeg(const QImage& image, const QString& path, int quality, JpegColour colour) {
  if (image.isNull()) return false;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool compressed = compress(rgb, quality, colour, &buffer, &size);
  bool written = false;
  if (compressed) {
    QSaveFile file(path);
    written = file.open(QIODevice::WriteOnly) &&
              file.write(reinterpret_cast<const char*>(buffer), static_cast<qint64>(size)) ==
                  static_cast<qint64>(size) &&
              file.commit();
  }
  std::free(buffer);  // libjpeg may have allocated it even when compression failed
  return written;
}
