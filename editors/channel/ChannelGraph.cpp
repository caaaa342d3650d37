/*
 * Shows the values of a channel over its digits as one line in a modal window. RunChannelGraph
 * keeps the window on the stack, SetData fetches the points and fits the axes, and ShowModal then
 * blocks in a local event loop until closeEvent ends it. SetData therefore has to come before
 * ShowModal.
 */
#include "editors/channel/ChannelGraph.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineSeries>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QValueAxis>

#include "editors/channel/ChannelGraphData.h"
#include "platform/Cp1252.h"

namespace {
// The channel texts are Cp1252 bytes, so they go through UTF-8 to keep umlauts and units intact.
QString ChannelGraphQ(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
}  // namespace

TFChannelGraph::TFChannelGraph(QWidget* parent) : TfUniForm("TFChannelGraph", "FChannelGraph", parent) {
  setWindowTitle("Channel Graph");
  Chart = new QChart();
  Chart->legend()->hide();
  Chart->setBackgroundBrush(Qt::white);
  Series1 = new QLineSeries();
  // A cosmetic one-pixel pen takes the painter's fast line path; a scaled
  // pen would go through the path stroker for 65536 points.
  QPen pen(Qt::red);
  pen.setWidth(0);
  pen.setCosmetic(true);
  Series1->setPen(pen);
  Series1->setPointsVisible(false);
  Chart->addSeries(Series1);
  auto* x = new QValueAxis();
  x->setTitleText("Digits");
  auto* y = new QValueAxis();
  Chart->addAxis(x, Qt::AlignBottom);
  Chart->addAxis(y, Qt::AlignLeft);
  // An axis can be attached only after chart and series know each other, hence addSeries and
  // addAxis first.
  Series1->attachAxis(x);
  Series1->attachAxis(y);
  // The view takes over the chart, which in turn owns the series and the axes.
  auto* view = new QChartView(Chart, this);
  setCentralWidget(view);
  if (UseDefaultGeometry) resize(600, 400);  // else the stored size stays
}

void TFChannelGraph::SetData(T_Channel& aChannel) {
  const TChannelGraphData data = ChannelGraphData(aChannel);
  Chart->setTitle(ChannelGraphQ(data.Title));
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(data.Points.size()));
  double lo = 0, hi = 0;
  for (std::size_t i = 0; i < data.Points.size(); ++i) {
    const TGraphPoint& p = data.Points[i];
    points.append(QPointF(p.X, p.Y));
    if (i == 0 || p.Y < lo) lo = p.Y;
    if (i == 0 || p.Y > hi) hi = p.Y;
  }
  // The axes first, then the points in one call: the series lays out its
  // 65536 points once, for the final ranges.
  const auto axesX = Chart->axes(Qt::Horizontal);
  const auto axesY = Chart->axes(Qt::Vertical);
  if (!axesX.isEmpty()) axesX.first()->setRange(0, points.isEmpty() ? 1 : points.last().x());
  if (!axesY.isEmpty()) {
    // An empty range cannot be drawn. No points or a constant 0 leave lo and hi at 0, which
    // becomes -1 to 1.
    if (hi == lo) {
      lo -= 1;
      hi += 1;
    }
    axesY.first()->setRange(lo, hi);
    axesY.first()->setTitleText(ChannelGraphQ(data.LeftTitle));
  }
  Series1->replace(points);
}

void TFChannelGraph::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  TfUniForm::keyPressEvent(e);
}

void TFChannelGraph::closeEvent(QCloseEvent* e) {
  TfUniForm::closeEvent(e);
  if (Loop) Loop->quit();
}

void TFChannelGraph::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  Loop = &loop;
  loop.exec();
  // Loop points to a local object, so it is reset before that goes out of scope.
  Loop = nullptr;
}

void RunChannelGraph(T_Channel& Channel) {
  TFChannelGraph form(QApplication::activeWindow());
  form.SetData(Channel);
  form.ShowModal();
}
