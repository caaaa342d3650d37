/*
 * Stores the bounds and colours that decide how parts of a scale are tinted. Setters pass values
 * to SetProp without checking them, and the readers deal with odd bounds: CheckSectorColor tests
 * the ranges in order, while RMeterSectorPies clips them to the scale.
 */
#pragma once
// Three coloured sectors of a scale, bounds in per mille: sector 1 the low
// alarm range, sector 3 the high one.
#include <cstdint>

#include "gauges/AbPersistent.h"
#include "gauges/GaugeColor.h"

class TSectorSettings : public TAbPersistent {
 public:
  TColor Sector1Color() const { return FSector1Color; }
  void SetSector1Color(TColor v) { SetProp(FSector1Color, v); }
  std::int32_t Sector1From() const { return FSector1From; }
  // Bounds may be negative, exceed 1000 or overlap other sectors. A From above its To makes the
  // sector match no position in CheckSectorColor.
  void SetSector1From(std::int32_t v) { SetProp(FSector1From, v); }
  std::int32_t Sector1To() const { return FSector1To; }
  void SetSector1To(std::int32_t v) { SetProp(FSector1To, v); }
  TColor Sector2Color() const { return FSector2Color; }
  void SetSector2Color(TColor v) { SetProp(FSector2Color, v); }
  std::int32_t Sector2From() const { return FSector2From; }
  void SetSector2From(std::int32_t v) { SetProp(FSector2From, v); }
  std::int32_t Sector2To() const { return FSector2To; }
  void SetSector2To(std::int32_t v) { SetProp(FSector2To, v); }
  TColor Sector3Color() const { return FSector3Color; }
  void SetSector3Color(TColor v) { SetProp(FSector3Color, v); }
  std::int32_t Sector3From() const { return FSector3From; }
  void SetSector3From(std::int32_t v) { SetProp(FSector3From, v); }
  std::int32_t Sector3To() const { return FSector3To; }
  void SetSector3To(std::int32_t v) { SetProp(FSector3To, v); }
  std::int32_t Offset() const { return FOffset; }
  void SetOffset(std::int32_t v) { SetProp(FOffset, v); }
  std::int32_t WidthOffset() const { return FWidthOffset; }
  void SetWidthOffset(std::int32_t v) { SetProp(FWidthOffset, v); }

  // The colour of the first sector (1, 2, 3) whose closed range holds PPT;
  // false and Col untouched when none does.
  bool CheckSectorColor(std::int32_t PPT, TColor& Col) const;

  void Assign(const TAbPersistent& source) { AssignSame(*this, source); }
  void AssignFrom(const TSectorSettings& s);

  // A plain member, so writing it bypasses SetProp, and AssignFrom leaves it as it is.
  bool LogScale = false;

 private:
  TColor FSector1Color = clYellow;
  // Both ends belong to the range, so the next sector starts one higher. The default bounds thus
  // cover the whole numbers from 0 to 1000 without gap or overlap.
  std::int32_t FSector1From = 0;
  std::int32_t FSector1To = 333;
  TColor FSector2Color = clGreen;
  std::int32_t FSector2From = 334;
  std::int32_t FSector2To = 666;
  TColor FSector3Color = clRed;
  std::int32_t FSector3From = 667;
  std::int32_t FSector3To = 1000;
  std::int32_t FOffset = 0;
  std::int32_t FWidthOffset = 0;
};
