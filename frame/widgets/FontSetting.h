#pragma once
// A font of the program settings ("User Interface", prefix + " FontName" …)
// on a widget font.
#include <string>

class QColor;
class QFont;

// Sets font (and, when given, colour) from the settings of that prefix.
void ReadFontSetting(const std::string& Prefix, QFont& Font, QColor* Color = nullptr);
void WriteFontSetting(const std::string& Prefix, const QFont& Font, const QColor& Color);
