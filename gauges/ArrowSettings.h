/*
 * Keeps one shape number and six colours as a settings object. The setters go through SetProp,
 * whereas AssignFrom writes the fields directly and ends with a single Change.
 */
#pragma once
// The pointer's outline and the colours of the pointer and its two centre
// discs.
#include "gauges/AbPersistent.h"
#include "gauges/GaugeColor.h"

class TArrowSettings : public TAbPersistent {
 public:
  int Shape() const { return FShape; }
  void SetShape(int v) { SetProp(FShape, v); }
  TColor ColorPen() const { return FColorPen; }
  void SetColorPen(TColor v) { SetProp(FColorPen, v); }
  TColor ColorBrush() const { return FColorBrush; }
  void SetColorBrush(TColor v) { SetProp(FColorBrush, v); }
  TColor ColorCP1Pen() const { return FColorCP1Pen; }
  void SetColorCP1Pen(TColor v) { SetProp(FColorCP1Pen, v); }
  TColor ColorCP1Brush() const { return FColorCP1Brush; }
  void SetColorCP1Brush(TColor v) { SetProp(FColorCP1Brush, v); }
  TColor ColorCP2Pen() const { return FColorCP2Pen; }
  void SetColorCP2Pen(TColor v) { SetProp(FColorCP2Pen, v); }
  TColor ColorCP2Brush() const { return FColorCP2Brush; }
  void SetColorCP2Brush(TColor v) { SetProp(FColorCP2Brush, v); }

  void Assign(const TAbPersistent& source) { AssignSame(*this, source); }
  // The fields are written before Change is called, so whoever it informs finds the complete new
  // set and not a mixture of old and new colours. A field added to the class has to be copied here
  // as well, or the target keeps its former value after an assignment.
  void AssignFrom(const TArrowSettings& s) {
    FShape = s.FShape;
    FColorPen = s.FColorPen;
    FColorBrush = s.FColorBrush;
    FColorCP1Pen = s.FColorCP1Pen;
    FColorCP1Brush = s.FColorCP1Brush;
    FColorCP2Pen = s.FColorCP2Pen;
    FColorCP2Brush = s.FColorCP2Brush;
    Change();
  }

 private:
  int FShape = 0;
  TColor FColorPen = clBlack;
  TColor FColorBrush = clLime;
  TColor FColorCP1Pen = clBlack;
  TColor FColorCP1Brush = clBlack;
  TColor FColorCP2Pen = clBlack;
  TColor FColorCP2Brush = clBtnFace;
};
