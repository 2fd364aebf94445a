// SPDX-License-Identifier: GPL-3.0-or-later
#include "answers.h"

#include <charconv>
#include <system_error>

namespace exercise {

namespace {
constexpr int kSignificantDigits = 15;
}

std::string expectedAnswerText(double value, std::string_view decimalSeparator) {
  if (value == 0.0) value = 0.0;  // -0 is written as 0
  // to_chars ignores the C locale, which Qt sets from the environment; the separator is ours.
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                          std::chars_format::general, kSignificantDigits);
  if (error != std::errc{}) return {};
  std::string text;
  for (const char* c = buffer; c != end; ++c) {
    if (*c == '.')
      text += decimalSeparator;
    else
      text += *c;
  }
  return text;
}

bool answerIsRight(std::string_view typed, double value) {
  return typed == expectedAnswerText(value);
}

std::optional<char32_t> filterDryFieldKey(char32_t key, bool textHasComma) {
  if (key == kBackspace || (key >= U'0' && key <= U'9')) return key;
  if (key == U'.') key = U',';
  if (key == U',' && !textHasComma) return key;
  return std::nullopt;
}

}  // namespace exercise
