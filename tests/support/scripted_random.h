// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <stdexcept>

#include "random_source.h"

// Hands out the draws a test scripted, in order; counts seedings.
class ScriptedRandom final : public exercise::RandomSource {
 public:
  void seedFromClock() override { ++seedings; }
  int below(int n) override {
    if (draws.empty()) throw std::logic_error("no scripted draw left");
    const int value = draws.front();
    draws.pop_front();
    if (value < 0 || value >= n) throw std::logic_error("scripted draw out of range");
    return value;
  }
  // A measurement draws k (0..8, t1 = 24 - k) and then d - 1 (difference d = 1..5).
  void script(int t1, int difference) {
    draws.push_back(24 - t1);
    draws.push_back(difference - 1);
  }
  std::deque<int> draws;
  int seedings = 0;
};
