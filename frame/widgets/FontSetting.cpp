/*
 * Moves a font setting onto a QFont and back, converting the name between code page 1252 and UTF-8
 * and packing the four style flags into the low bits of one number.
 */
#include "frame/widgets/FontSetting.h"

#include "frame/ParamHandler.h"
#include "platform/Cp1252.h"

#include <QColor>
#include <QFont>

void ReadFontSetting(const std::string& Prefix, QFont& Font, QColor* Color) {
  const TFontSetting f = ReadFontSetting(Prefix);
  Font.setFamily(QString::fromStdString(platform::Cp1252ToUtf8(f.Name)));
  // A stored size of zero or less leaves the caller's font at its own size.
  if (f.Size > 0) Font.setPointSize(f.Size);
  Font.setBold(f.Style & 1);
  Font.setItalic(f.Style & 2);
  Font.setUnderline(f.Style & 4);
  Font.setStrikeOut(f.Style & 8);
  // Colours are stored as 0x00BBGGRR.
  if (Color) *Color = QColor(f.Color & 0xFF, (f.Color >> 8) & 0xFF, (f.Color >> 16) & 0xFF);
}

void WriteFontSetting(const std::string& Prefix, const QFont& Font, const QColor& Color) {
  TFontSetting f;
  f.Name = platform::Utf8ToCp1252(Font.family().toStdString());
  f.Size = Font.pointSize();
  // Bold and underlined gives 1 | 4 = 5.
  f.Style = (Font.bold() ? 1 : 0) | (Font.italic() ? 2 : 0) | (Font.underline() ? 4 : 0) | (Font.strikeOut() ? 8 : 0);
  f.Color = Color.red() | (Color.green() << 8) | (Color.blue() << 16);
  WriteFontSetting(Prefix, f);
}
