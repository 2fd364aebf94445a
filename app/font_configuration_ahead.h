// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

// Fontconfig reads its whole configuration the first time anything asks for a font, a few
// milliseconds that Qt would spend building the window's first control. This reads it on a
// thread of its own while Qt connects to the window system; the window is built after wait().
class FontConfigurationAhead {
 public:
  FontConfigurationAhead();
  ~FontConfigurationAhead();
  FontConfigurationAhead(const FontConfigurationAhead&) = delete;
  FontConfigurationAhead& operator=(const FontConfigurationAhead&) = delete;

  void wait();

 private:
  std::thread reading_;
};
