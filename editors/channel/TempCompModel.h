#pragma once
// The linear temperature model of the compensation page's formula editor:
// corrected = m(T) * digits + o(T), m(T) = MulM * T + OffM,
// o(T) = MulO * T + OffO, from the four signed correction words. Also the
// CCP use of the same words. Widget-free: the page draws what this gives.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TTempCorrection;

struct TChartRange {
  double Min = 0, Max = 0;
};

struct TTempChartData {
  // m over temperature and o over temperature: series 0 the model's line,
  // series 1 only the auxiliary points that give a flat line an axis span.
  std::vector<std::pair<double, double>> M[2], O[2];
  TChartRange MAxis, OAxis;
  // Corrected digits over ADC digits for 0, 20, 45 and 70 degrees.
  std::vector<std::pair<double, double>> Temp[4];
  TChartRange TempAxis;  // left axis
  double MaxDigits = 0;  // bottom axis maximum
};

class TTempCompModel {
 public:
  TTempCompModel(std::int32_t M1, std::int32_t O1, std::int32_t M2, std::int32_t O2);

  double MulM, OffM, MulO, OffO;
  double m(double T) const { return MulM * T + OffM; }
  double o(double T) const { return MulO * T + OffO; }

  // The three coefficient labels.
  std::string MulMText() const;
  std::string OffMText() const;
  std::string MulOText() const;

  TTempChartData Charts(int Resolution) const;

  static constexpr std::array<double, 4> ChartTemps = {0, 20, 45, 70};
  static constexpr std::array<const char*, 4> ChartTitles = {"0\xB0", "20\xB0", "45\xB0", "70\xB0"};
};

// CCP addressing in the correction words: the memory address in M1 and the
// mask in O2 as eight hexadecimal digits, the DAQ number in O1.
struct TCcpFields {
  std::string MemAddress, DaqNumber, Mask;
  static TCcpFields Load(const TTempCorrection& t);
  void Store(TTempCorrection& t) const;
};
