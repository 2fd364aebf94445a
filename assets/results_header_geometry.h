// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

// The results table on the task page: the header picture Image4 draws its rules, and the four
// answer fields stand in its bottom row. Task-page pixels.
namespace results_header {

inline constexpr int kLeft = 288;
inline constexpr int kTop = 56;
inline constexpr int kWidth = 681;
inline constexpr int kHeight = 167;

inline constexpr int kColumns = 4;

// 1-pixel rules: the first and last of each list are the picture's outer edges.
inline constexpr std::array<int, kColumns + 1> kVerticalLines = {288, 424, 560, 779, 968};
inline constexpr std::array<int, 3> kHorizontalLines = {56, 166, 222};  // top, middle, bottom

static_assert(kVerticalLines.front() == kLeft && kVerticalLines.back() == kLeft + kWidth - 1);
static_assert(kHorizontalLines.front() == kTop && kHorizontalLines.back() == kTop + kHeight - 1);

// Where the window description puts the answer fields Edit_t1, Edit_t2, Edit_razn, Edit_vlaz.
inline constexpr std::array<int, kColumns> kFieldLefts = {296, 432, 608, 808};
inline constexpr int kFieldTop = 176;
inline constexpr int kFieldWidth = 121;
inline constexpr int kFieldHeight = 33;

}  // namespace results_header
