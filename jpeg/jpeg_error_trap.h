// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csetjmp>
#include <cstdio>  // jpeglib.h expects FILE and size_t to be declared already

#include <jpeglib.h>

// libjpeg reports a fatal error by calling error_exit, whose default ends the process. This trap
// jumps back to the caller's setjmp(trap.jump) instead and keeps libjpeg's messages quiet. Used
// by the encoder and the decoder alike.
struct JpegErrorTrap {
  jpeg_error_mgr manager;  // first, so that a codec's `err` points at the whole trap
  std::jmp_buf jump;

  // The error manager to put into the codec's `err`.
  jpeg_error_mgr* install() {
    jpeg_std_error(&manager);
    manager.error_exit = jumpBack;
    manager.output_message = [](j_common_ptr) {};
    return &manager;
  }

  [[noreturn]] static void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrorTrap*>(info->err)->jump, 1);
  }
};
