#pragma once
// One-line edit field that reads and writes its text as a number.
#include <QLineEdit>

#include <cstdint>

class TNumEdit : public QLineEdit {
 public:
  explicit TNumEdit(QWidget* parent = nullptr);

  std::uint8_t NachKomma() const { return AnzNachKomma; }
  void SetNachKomma(std::uint8_t n) { AnzNachKomma = n; }
  bool ShowAsHex() const { return AsHex; }
  // Keeps the value: read in the old mode, written in the new one.
  void SetShowAsHex(bool hex);
  int SignificantDigits() const { return FSignificantDigits; }
  void SetSignificantDigits(int digits) { FSignificantDigits = digits; }

  std::int64_t ZahlInteger() const;
  void SetZahlInteger(std::int64_t value);
  double ZahlDouble() const;
  // With NachKomma 0 the field first takes 15 decimals.
  void SetZahlDouble(double value);
  // An unreadable text becomes "0".
  float AsSingle();
  void SetAsSingle(float value);

 private:
  std::uint8_t AnzNachKomma = 0;
  bool AsHex = false;
  int FSignificantDigits = 0;
};
