/*
 * Builds the product record on first use and returns that same object.
 */
#include "gauges/AbInfo.h"

TAbInfo& SharedAbInfo() {
  static TAbInfo info;
  return info;
}
