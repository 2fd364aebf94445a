// SPDX-License-Identifier: GPL-3.0-or-later
#include "tab_vlaz.h"

#include <cmath>

namespace exercise {

namespace {

// Whole-number part of x when it lies in first ... last; compared as a double so that NaN and
// huge values never reach an integer conversion.
bool truncatedInRange(double x, int first, int last, int& result) {
  const double whole = std::trunc(x);
  if (!(whole >= first && whole <= last)) return false;
  result = static_cast<int>(whole);
  return true;
}

// Saturation vapour pressure over water, kPa (Buck).
double saturationPressure(double degrees) {
  return 0.61121 * std::exp((18.678 - degrees / 234.5) * degrees / (257.14 + degrees));
}

constexpr double kPsychrometerConstant = 8.8e-4;  // 1/K, ventilated psychrometer
constexpr double kAirPressure = 101.325;          // kPa, normal pressure

}  // namespace

bool lookupVlaz(double t1, double t2, std::int32_t& vlaz) {
  int row = 0;
  int column = 0;
  if (!truncatedInRange(t1, kTableFirstDegree, kTableLastDegree, row)) return false;
  if (!truncatedInRange(t1 - t2, kTableFirstDifference, kTableFirstDifference + kTableColumns - 1,
                        column))
    return false;
  vlaz = Tab_vlaz[row - kTableFirstDegree][column - kTableFirstDifference];
  return true;
}

int psychrometricHumidity(double dryDegrees, double difference) {
  const double vapour = saturationPressure(dryDegrees - difference) -
                        kPsychrometerConstant * kAirPressure * difference;
  return static_cast<int>(std::lround(100.0 * vapour / saturationPressure(dryDegrees)));
}

}  // namespace exercise
