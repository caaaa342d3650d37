/*
 * Draws the data of the temperature model in three zoomable Qt charts side by side. The
 * constructor creates the series first and the axes second, and this order matters because Axes
 * attaches only the series already in the chart. Show can then be called repeatedly: it replaces
 * the points and sets the axis ranges, creating nothing new.
 */
#include "editors/channel/TempCompCharts.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QValueAxis>

namespace {
class TZoomResetView : public QChartView {
 public:
  // The view takes ownership of the new chart, and the chart in turn owns the series and axes
  // added to it.
  explicit TZoomResetView(QWidget* parent) : QChartView(new QChart, parent) {
    setRubberBand(QChartView::RectangleRubberBand);
    setMinimumSize(200, 180);
  }

 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override { chart()->zoomReset(); }
};

QLineSeries* AddSeries(QChartView* v, const QColor& colour, const QString& title = {}) {
  auto* s = new QLineSeries;
  s->setName(title);
  v->chart()->addSeries(s);
  // Colours after adding: the theme colours a series when it is added.
  QPen pen(colour);
  pen.setWidth(2);
  s->setPen(pen);
  return s;
}

// Call this once per chart after its last AddSeries; a series added later would have no axes. An
// axis must belong to the chart before a series can attach to it.
void Axes(QChartView* v) {
  auto* x = new QValueAxis;
  auto* y = new QValueAxis;
  v->chart()->addAxis(x, Qt::AlignBottom);
  v->chart()->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* s : v->chart()->series()) s->attachAxis(x), s->attachAxis(y);
}

void Fill(QLineSeries* s, const std::vector<std::pair<double, double>>& points) {
  QList<QPointF> list;
  for (const auto& [x, y] : points) list << QPointF(x, y);
  // Replacing the list in one call updates the chart once instead of once per point.
  s->replace(list);
}

void Range(QChartView* v, Qt::Orientation o, double a, double b) {
  // An axis needs some width: with MaxDigits 0 the call Range(v, o, 0, 0) sets 0 to 1.
  if (a == b) b = a + 1;
  for (QAbstractAxis* axis : v->chart()->axes(o)) axis->setRange(a, b);
}
}  // namespace

TTempCompCharts::TTempCompCharts(QWidget* parent) : QWidget(parent) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  MChart = new TZoomResetView(this);
  OChart = new TZoomResetView(this);
  TempChart = new TZoomResetView(this);
  MChart->setObjectName("MChart");
  OChart->setObjectName("OChart");
  TempChart->setObjectName("TempChart");
  // The second series carries only the points that give a flat line a span.
  M[0] = AddSeries(MChart, Qt::black);
  M[1] = AddSeries(MChart, Qt::white);
  O[0] = AddSeries(OChart, Qt::black);
  O[1] = AddSeries(OChart, Qt::white);
  const QColor colours[4] = {Qt::blue, Qt::darkGreen, QColor(255, 128, 0), Qt::red};
  for (int i = 0; i < 4; ++i)
    Temp[i] = AddSeries(TempChart, colours[i], QString::fromLatin1(TTempCompModel::ChartTitles[static_cast<std::size_t>(i)]));
  for (QChartView* v : {MChart, OChart, TempChart}) Axes(v);
  MChart->chart()->legend()->hide();
  OChart->chart()->legend()->hide();
  for (QChartView* v : {MChart, OChart, TempChart}) lay->addWidget(v);
}

void TTempCompCharts::Show(const TTempChartData& d) {
  for (int i = 0; i < 2; ++i) Fill(M[i], d.M[i]), Fill(O[i], d.O[i]);
  for (int i = 0; i < 4; ++i) Fill(Temp[i], d.Temp[i]);
  // The same -20 and 70 degrees at which TTempCompModel::Charts places the line ends, so the lines
  // fill the width.
  Range(MChart, Qt::Horizontal, -20, 70);
  Range(OChart, Qt::Horizontal, -20, 70);
  Range(MChart, Qt::Vertical, d.MAxis.Min, d.MAxis.Max);
  Range(OChart, Qt::Vertical, d.OAxis.Min, d.OAxis.Max);
  Range(TempChart, Qt::Horizontal, 0, d.MaxDigits);
  Range(TempChart, Qt::Vertical, d.TempAxis.Min, d.TempAxis.Max);
}
