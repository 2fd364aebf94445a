// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace exercise {

// A value in general number format: up to 15 significant digits, trailing zeros dropped, no
// thousands separator, the given decimal separator. Whole numbers come out as plain digits.
std::string expectedAnswerText(double value, std::string_view decimalSeparator = ",");

// Right only when the typed text equals the expected text character for character.
bool answerIsRight(std::string_view typed, double value);

// The word a wrong answer is replaced with.
inline constexpr std::string_view kWrongAnswerText = "ошибка";

// The character a Backspace key press delivers.
inline constexpr char32_t kBackspace = U'\b';

// The dry-bulb field's key filter: the character to insert, or nothing when the key is dropped.
// Backspace and digits pass, a full stop becomes a comma, a comma passes only when the text has
// none yet; everything else, control characters included, is dropped.
std::optional<char32_t> filterDryFieldKey(char32_t key, bool textHasComma);

}  // namespace exercise
