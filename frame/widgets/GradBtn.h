#pragma once
// The program's coloured push button: a gradient face in one of six
// patterns, a three-dimensional frame that flips when pressed, and a flat,
// raised or inset caption.
#include <QAbstractButton>
#include <QImage>

#include <cstdint>
#include <functional>
#include <string>

using TColor = std::uint32_t;  // 0x00BBGGRR

enum TGradientStyle { gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter };
enum TTextStyle { tsNormal, tsRaised, tsInset };
enum TShadeType { stLight, stHeavy };
enum TJustification { jLeft, jCenter, jRight };

// Step i of n between two colours, each part begin + i × (end − begin) / n;
// n 0 gives the begin colour.
TColor GradientStep(TColor begin, TColor end, std::int64_t i, std::int64_t n);

// The caption without accelerator marks: a single "&" is dropped, "&&"
// gives "&", the last character is always kept.
std::string CaptionWithoutAccelerators(const std::string& caption);

class TGradBtn : public QAbstractButton {
 public:
  explicit TGradBtn(QWidget* parent = nullptr);

  TColor BeginColor() const { return FBeginClr; }
  TColor EndColor() const { return FEndClr; }
  void SetBeginColor(TColor c);
  void SetEndColor(TColor c);
  void SetBtnHiliteClr(TColor c);
  void SetBtnShadowClr(TColor c);
  void SetTxtHiliteClr(TColor c);
  void SetTxtShadowClr(TColor c);
  void SetDisabledColor(TColor c);
  void SetGradientStyle(TGradientStyle s);
  void SetJustification(TJustification j);
  void SetTextStyle(TTextStyle s);
  void SetTextShadeType(TShadeType s);
  void SetSwapColors(bool swap) { FSwapClr = swap; }
  void SetShowFocus(bool show) { FShowFocus = show; }
  // Accepted only when at most half the width − 5 and half the height − 5.
  void SetBtnFrameSize(int size);
  int BtnFrameSize() const { return FBtnFrameSize; }
  TGradientStyle GradientStyle() const { return FGradientStyle; }

  // Caption as the system's 8-bit text.
  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return FCaption; }
  std::string Caption2() const { return CaptionWithoutAccelerators(FCaption); }

  // The whole face as painted (the off-screen picture).
  QImage PaintFace() const;

  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;

  QSize sizeHint() const override { return {75, 25}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  void Changed();
  void PaintGradient(QImage& bm, TColor begin, TColor end) const;

  TColor FDisabledColor;
  TColor FBtnHiliteClr;
  TColor FBtnShadowClr;
  int FBtnFrameSize = 1;
  TColor FTxtHiliteClr;
  TColor FTxtShadowClr;
  TColor FBeginClr = 0x800000;
  TColor FEndClr = 0xFFFF00;
  bool FSwapClr = true;
  bool FShowFocus = true;
  TGradientStyle FGradientStyle = gsVertCenter;
  TTextStyle FTextStyle = tsRaised;
  TShadeType FShadeType = stLight;
  TJustification FJustify = jCenter;
  std::string FCaption;
};
