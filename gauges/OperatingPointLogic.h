#pragma once
// The numbers of the operating-point cross, without any widget: the
// per-mille position on each axis, the cross in the plot picture, the tail
// buffer of recent positions and the origin marks.
#include <cstdint>
#include <vector>

#include "gauges/GaugeGeometry.h"

// round(1000 / total × (value − from)) held to 0 … 1000; a value that
// cannot be scaled counts as the nearer end.
std::int16_t OperatingPointPPT(float value, float valueFrom, float totalValue);
// The cross in a working picture w × h (5 pixels of margin; y grows upwards).
TPoint OperatingPointPosition(std::int16_t pptX, std::int16_t pptY, int w, int h);

// The recent positions, newest first: a buffer of Size + 2 points of which
// PointAnz are valid.
class TOperatingPointTail {
 public:
  TOperatingPointTail() { SetSize(20); }
  int Size() const { return FSize; }
  // Above 8189 ignored; otherwise held to 2 … 100; the tail starts empty.
  void SetSize(int n);
  int PointAnz() const { return FPointAnz; }
  // Puts the new point first; the points the tail is drawn through are then
  // Points()[0 … PointAnz() − 1].
  void Place(TPoint p);
  // After drawing: the points move one place back, one more is valid (up to
  // the size).
  void MoveOn();
  const std::vector<TPoint>& Points() const { return FArray; }
  std::vector<TPoint> TailPoints() const;

 private:
  int FSize = 20;
  int FPointAnz = 0;
  std::vector<TPoint> FArray;
};

// The origin marks of the axes on the plot rectangle: a small circle at the
// origin and two ellipses, half and full size.
struct TOriginMarks {
  bool Valid = false;
  TPoint Origin;
  TRect Circle, Half, Full;
};
TOriginMarks OperatingPointOriginMarks(const TRect& xyRect, float fromX, float toX, float fromY, float toY);
