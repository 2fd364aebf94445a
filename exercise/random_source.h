// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <random>

namespace exercise {

// Uniform, independent integers; the program seeds its source once from the clock.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void seedFromClock() = 0;
  virtual int below(int n) = 0;  // 0 ... n - 1, for n >= 1
};

class ClockSeededRandom final : public RandomSource {
 public:
  explicit ClockSeededRandom(std::mt19937::result_type seed = 5489u) : engine_(seed) {}
  void seedFromClock() override;
  int below(int n) override;

 private:
  std::mt19937 engine_;
};

}  // namespace exercise
