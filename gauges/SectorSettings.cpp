/*
 * Looks up a per-mille position in the three sectors and copies sector settings between objects.
 */
#include "gauges/SectorSettings.h"

bool TSectorSettings::CheckSectorColor(std::int32_t PPT, TColor& Col) const {
  // Lower sectors win where ranges overlap; with the defaults, 333 is still sector 1 and 334
  // already sector 2.
  if (FSector1From <= PPT && PPT <= FSector1To) {
    Col = FSector1Color;
    return true;
  }
  if (FSector2From <= PPT && PPT <= FSector2To) {
    Col = FSector2Color;
    return true;
  }
  if (FSector3From <= PPT && PPT <= FSector3To) {
    Col = FSector3Color;
    return true;
  }
  return false;
}

void TSectorSettings::AssignFrom(const TSectorSettings& s) {
  // Goes through the setters; LogScale is not copied.
  SetSector1Color(s.FSector1Color);
  SetSector1From(s.FSector1From);
  SetSector1To(s.FSector1To);
  SetSector2Color(s.FSector2Color);
  SetSector2From(s.FSector2From);
  SetSector2To(s.FSector2To);
  SetSector3Color(s.FSector3Color);
  SetSector3From(s.FSector3From);
  SetSector3To(s.FSector3To);
  SetOffset(s.FOffset);
  SetWidthOffset(s.FWidthOffset);
}
