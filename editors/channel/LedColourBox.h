#pragma once
// The LED colour box of the channel editors: items 0..7, items 1 to 7 with
// a filled circle of their LED colour (0 none, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 yellow, 7 white).
class QColor;
class QComboBox;

QColor LedColour(int index);
// Gives every item whose text is a colour number 1..7 its circle.
void DrawLedColourItems(QComboBox* box);
