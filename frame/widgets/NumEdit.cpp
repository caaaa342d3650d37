/*
 * Shows numbers as text and parses them again on each read; no number is stored apart from the
 * text. The formatting functions work on code page 1252, so text passes through Bytes and Text.
 */
#include "frame/widgets/NumEdit.h"

#include "frame/NumEditFormat.h"
#include "platform/Cp1252.h"


namespace {
std::string Bytes(const QString& s) { return platform::Utf8ToCp1252(s.toStdString()); }
QString Text(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
}  // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {}

void TNumEdit::SetShowAsHex(bool hex) {
  // Read before AsHex changes, or the old digits would be parsed in the new mode.
  const std::int64_t value = ZahlInteger();
  AsHex = hex;
  SetZahlInteger(value);
}

std::int64_t TNumEdit::ZahlInteger() const { return NumEditReadInteger(Bytes(text()), AsHex); }

void TNumEdit::SetZahlInteger(std::int64_t value) { setText(Text(NumEditWriteInteger(value, AsHex, AnzNachKomma))); }

double TNumEdit::ZahlDouble() const { return NumEditReadDouble(Bytes(text())); }

void TNumEdit::SetZahlDouble(double value) {
  // The 15 stays, so later writes use it too.
  if (AnzNachKomma == 0) AnzNachKomma = 15;
  setText(Text(NumEditWriteDouble(value, AnzNachKomma)));
}

float TNumEdit::AsSingle() {
  float v = 0;
  if (!NumEditReadSingle(Bytes(text()), v)) setText("0");
  return v;
}

void TNumEdit::SetAsSingle(float value) { setText(Text(NumEditWriteSingle(value, FSignificantDigits))); }
