/*
 * Logarithms and powers go through natural logarithms; decades round on the logarithmic scale, so
 * 40 becomes 100.
 */
#include "gauges/GaugeMath.h"

double Log10Of(double x) { return std::log(x) / std::log(10.0); }

double PowerOf(double exponent, double base) { return std::exp(exponent * std::log(base)); }

double RoundToDecade(double x, int& exponent) {
  if (!(x > 0) || !std::isfinite(x)) x = 1;
  exponent = RoundOr(std::log10(x), 0);
  return std::pow(10.0, exponent);
}
