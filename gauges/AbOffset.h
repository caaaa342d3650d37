/*
 * Shrinks a rectangle by four separate margins; the setters go through SetProp and so notify the
 * owner when a margin really changes.
 */
#pragma once
// An inset of a rectangle on each side.
#include "gauges/AbPersistent.h"
#include "gauges/GaugeGeometry.h"

class TAbOffset : public TAbPersistent {
 public:
  int Top() const { return FTop; }
  void SetTop(int v) { SetProp(FTop, v); }
  int Left() const { return FLeft; }
  void SetLeft(int v) { SetProp(FLeft, v); }
  int Right() const { return FRight; }
  void SetRight(int v) { SetProp(FRight, v); }
  int Bottom() const { return FBottom; }
  void SetBottom(int v) { SetProp(FBottom, v); }

  // Left + Left, Top + Top, Right − Right, Bottom − Bottom.
  TRect SetOffset(TRect r) const {
    // The result isn't clamped: margins of 6 and 6 turn a width of 10 into -2.
    r.Left += FLeft;
    r.Top += FTop;
    r.Right -= FRight;
    r.Bottom -= FBottom;
    return r;
  }

  void Assign(const TAbPersistent& source) { AssignSame(*this, source); }
  // Copies all four margins first and then notifies once, even if none of them differs.
  void AssignFrom(const TAbOffset& s) {
    FTop = s.FTop;
    FLeft = s.FLeft;
    FRight = s.FRight;
    FBottom = s.FBottom;
    Change();
  }

 private:
  int FTop = 0, FLeft = 0, FRight = 0, FBottom = 0;
};
