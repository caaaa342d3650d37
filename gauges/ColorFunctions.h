#pragma once
// Colour derivations that keep texts and bars readable on coloured
// backgrounds, and the overlap test that keeps a dragged instrument off the
// others.
#include <cstdint>

#include "gauges/GaugeColor.h"
#include "gauges/GaugeGeometry.h"

// Mode 1: a colour within Tolerance of RefColor (each channel) moves away
// from it by Delta (down when any channel is above 127, else up); mode 5:
// ShiftLightness by Delta. Other modes, and a colour not near the
// reference, give Color's RGB value. NewColor and Factor are not read.
TColor AdjustColor(TColor color, TColor refColor, std::uint8_t mode, TColor tolerance, TColor delta,
                   TColor newColor = clBlack, float factor = 1.0f);
// Color with its lightness (0 … 240) moved by Delta; darkened instead where
// lightening would wash it out.
TColor ShiftLightness(TColor color, int delta);
// True when A overlaps B shrunk by Margin; Edges: 1 right, 2 left, 4 bottom,
// 8 top edge of that rectangle crossed (15 for equal rectangles).
bool RectOverlapEdges(const TRect& a, const TRect& b, std::uint8_t& edges, int margin);
