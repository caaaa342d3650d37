#pragma once
// The widget of every instrument control. It keeps two images: the static
// layer (bevels, gradients, scales, sectors, captions), painted once per full
// redraw, and the visible image, to which a value update copies the static
// part under the moving elements and draws them anew. paintEvent only copies
// the visible image; value updates call update(), so repaints coalesce.
#include <cstdint>

#include <QImage>
#include <QWidget>

#include "gauges/AbGraphicState.h"
#include "gauges/AbInfo.h"
#include "gauges/FlashTimer.h"
#include "gauges/GaugeCanvas.h"
#include "gauges/GaugeLayout.h"

class TAbGraphicControl : public QWidget, public virtual TAbGraphicState, public TFlashReceiver {
 public:
  explicit TAbGraphicControl(QWidget* parent = nullptr);
  ~TAbGraphicControl() override;

  TControlBounds Bounds() const override;
  void SetBounds(int left, int top, int width, int height) override;
  void Invalidate() override;
  void WMFlash(std::int32_t, std::int32_t) override {}

  TAbInfo& AbInfo() { return SharedAbInfo(); }

  // The picture as it is shown now (a full redraw first when one is pending).
  const QImage& VisibleImage();
  const QImage& StaticImage() const { return static_; }
  // How often the static layer has been painted.
  int StaticPaintCount() const { return staticPaints_; }
  // The layout of the last full redraw.
  virtual TGaugeLayout Layout() const { return TGaugeLayout{}; }
  // Shows a hint ("\r" is a line break).
  void SetHintText(const std::string& hint);
  // Visible as a control's own setting: until it is hidden on purpose, a
  // control counts as visible also while its window is not shown.
  bool ControlVisible() const {
    return !(testAttribute(Qt::WA_WState_Hidden) && testAttribute(Qt::WA_WState_ExplicitShowHide));
  }

 protected:
  // The static layer, drawn on a fresh image of the control's size.
  virtual void PaintStatic(TGaugeCanvas&) {}
  // The moving parts, drawn on the visible image.
  virtual void PaintDynamic(TGaugeCanvas&) {}
  // A value update: copies the static layer back under `area` and redraws
  // the moving parts there.
  void RestoreStatic(const TRect& area);
  // Redraws the moving parts on the visible image (after RestoreStatic).
  void RepaintDynamic();
  // The red cross of a missing channel.
  void PaintCross(TGaugeCanvas& can);
  void FullPaint();
  bool StaticValid() const { return !CompInvalidate && !static_.isNull() && static_.size() == size(); }
  // The visible image, for drawing the moving parts outside a full redraw
  // (only while StaticValid()).
  QImage& VisibleLayer() { return visible_; }
  QImage& StaticLayer() { return static_; }

  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void moveEvent(QMoveEvent*) override;

 private:
  QImage static_;
  QImage visible_;
  int staticPaints_ = 0;
};
