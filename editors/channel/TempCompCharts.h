#pragma once
// The three charts of the temperature model: m over temperature, o over
// temperature and corrected digits over ADC digits at four temperatures.
// A double click on a chart undoes its zoom.
#include <QWidget>

#include "editors/channel/TempCompModel.h"

class QChartView;
class QLineSeries;

class TTempCompCharts : public QWidget {
 public:
  explicit TTempCompCharts(QWidget* parent = nullptr);
  void Show(const TTempChartData& data);

  QChartView* MChart = nullptr;
  QChartView* OChart = nullptr;
  QChartView* TempChart = nullptr;
  QLineSeries* M[2] = {};
  QLineSeries* O[2] = {};
  QLineSeries* Temp[4] = {};
};
