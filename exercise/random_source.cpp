// SPDX-License-Identifier: GPL-3.0-or-later
#include "random_source.h"

#include <chrono>

namespace exercise {

void ClockSeededRandom::seedFromClock() {
  // Two runs started within one clock tick still differ thanks to the device's entropy.
  const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
  const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
  std::random_device device;
  std::seed_seq seeds{static_cast<std::uint32_t>(wall),
                      static_cast<std::uint32_t>(wall >> 32),
                      static_cast<std::uint32_t>(steady),
                      static_cast<std::uint32_t>(steady >> 32),
                      device(),
                      device()};
  engine_.seed(seeds);
}

int ClockSeededRandom::below(int n) {
  return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

}  // namespace exercise
