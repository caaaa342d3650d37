/*
 * Records the channels' digits at timer ticks and draws them as a chart with one record per pixel
 * column. A tick goes from WMFlash to GetData, which appends a record, scrolls if needed, draws
 * the new columns into FBmpTrend and shows it through ShowChart. PaintStatic fixes the geometry
 * and creates that bitmap; PaintDynamic copies it out and adds the cursor line. Two numbers tie
 * this together: FTrendOffset is the record at column 0, and FPointPos is the column drawn last. A
 * redraw from the start needs DrawBackground first, because it sets FPointPos back to 0.
 */
#include "gauges/AbTrend.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "gauges/GaugeClock.h"
#include "gauges/GaugeDrawing.h"
#include "gauges/GaugeMath.h"

namespace {
constexpr TColor kChannelColors[kTrendChannels] = {clLime, clYellow, clRed, clFuchsia, 0x004080FF, clAqua, clBtnFace,
                                                   clBtnHighlight};

// A dotted line, every other pixel.
void DottedLine(TGaugeCanvas& can, int x0, int y0, int x1, int y1) {
  // Pixels are set directly on the image, so clipping has to be done here. The line must be
  // horizontal or vertical, and its end is exclusive: from 0 to 5 sets 0, 2 and 4.
  QImage& img = can.Image();
  const QRgb c = ToQColor(can.Pen.Color).rgb();
  if (y0 == y1) {
    if (y0 < 0 || y0 >= img.height()) return;
    for (int x = std::max(x0, 0); x < std::min(x1, img.width()); x += 2) img.setPixel(x, y0, c);
  } else {
    if (x0 < 0 || x0 >= img.width()) return;
    for (int y = std::max(y0, 0); y < std::min(y1, img.height()); y += 2) img.setPixel(x0, y, c);
  }
}
}  // namespace

TAbTrend::TAbTrend(QWidget* parent) : TAbGraphicControl(parent) {
  BeginUpdate();  // no painting until Loaded
  resize(500, 300);
  for (int i = 0; i < kTrendChannels; ++i) {
    FChannels[static_cast<std::size_t>(i)] = std::make_unique<TChSettings>();
    FChannels[static_cast<std::size_t>(i)]->SetColor(kChannelColors[i]);
    FChannels[static_cast<std::size_t>(i)]->Recompute();
  }
  FLimitUpper.SetValue(90);
  FLimitLower.SetValue(10);
  FBevelInner.SetStyle(TBevelStyle::bsLowered);
  FBevelInner.SetSpacing(1);
  FBevelInner.SetWidth(2);
  FBevelInner.SetBevelLine(TBevelLine::blNone);
  FBevelInner.SetColor(clBlack);
  FBevelOuter.SetSpacing(10);
  FBevelOuter.SetWidth(2);
  FBevelOuter.SetBevelLine(TBevelLine::blOuter);
  FCaptionFont.SetStyle(fsUnderline);
  FOptions = TTrendOption::opCaption | TTrendOption::opGrid | TTrendOption::opCursorOnRec | TTrendOption::opSeparator |
             TTrendOption::opTime | TTrendOption::opLeftScale | TTrendOption::opRightScale;
  setMouseTracking(true);
  FlashTimerAdd(this, FInterval);
}

TAbTrend::~TAbTrend() {
  // Set before the timer is removed, so that GetData does nothing from here on.
  AbDestroy = true;
  FlashTimerRemove(this);
}

void TAbTrend::Loaded() {
  // The handlers are attached here and not in the constructor, so the initial settings made there
  // do not come back as changes. EndUpdate stays last, when handlers and digits are in place.
  TNotifyEvent repaint = [this](TAbObject* Sender) { ParamChange(Sender); };
  TNotifyEvent copyDigits = [this](TAbObject*) { CopyAbsDigits(); };
  for (auto& c : FChannels) {
    c->OnChange = repaint;
    c->OnValueChange = copyDigits;
  }
  for (TTrendLimit* l : {&FLimitUpper, &FLimitLower}) {
    l->OnChange = repaint;
    l->OnValueChange = copyDigits;
  }
  FBevelInner.OnChange = repaint;
  FBevelOuter.OnChange = repaint;
  FFont.OnChange = repaint;
  CopyAbsDigits();
  EndUpdate();
}

void TAbTrend::ParamChange(TAbObject* Sender) {
  TAbGraphicControl::ParamChange(Sender);
  // Before the first static paint there is no chart bitmap, and that paint will use the new
  // setting anyway.
  if (!FBmpTrend.isNull()) Invalidate();
}

void TAbTrend::CopyAbsDigits() {
  for (int i = 0; i < kTrendChannels; ++i)
    AbsolutDigitCh[static_cast<std::size_t>(i)] = FChannels[static_cast<std::size_t>(i)]->AbsDigit;
}

void TAbTrend::WMFlash(std::int32_t, std::int32_t) {
  if (DesignState() || !FStartRecording) return;
  GetData();
  if (OnInterval) OnInterval(this);
}

void TAbTrend::UpdateInfo() {
  records_.UpdateInfo(RecordInfo);
  if (OnRecNoChanged) OnRecNoChanged(this);
}

void TAbTrend::GetData() {
  if (AbDestroy) return;
  // Keeps MoveCursor out while records and offset are being changed.
  GetNewData = true;
  const int drop = records_.OverflowDrop(FFlow, FMaxRecords, FGridXPixel);
  if (drop > 0) {
    FDeleteTilRecord = drop;
    // Called before the deletion, so the handler can still read the records that are about to go.
    if (OnMaxRecords) OnMaxRecords(this);
    // At least one record stays, even if the drop would cover them all.
    records_.DeleteRecords(std::min(drop, records_.Count() - 1));
    // Record numbers have shifted, so the old column and offset no longer fit; the chart starts
    // again at record 0.
    FPointPos = 0;
    FTrendOffset = 0;
    DrawBackground();
    DrawRecords(FTrendOffset, records_.LastIndex());
  }
  CopyAbsDigits();
  records_.Append(SignRec{GaugeNow(), AbsolutDigitCh});
  UpdateInfo();
  const int last = records_.LastIndex();
  bool moved = false;
  if (FFlow) {
    // Scrolls by whole grid steps, which keeps the time labels on the same records. With 400
    // visible records, a step of 50 and last = 401, the offset becomes 50 and the new record lands
    // in column 351. The loop catches up over several steps, as after FFlow was off for a while.
    while (FMaxVisRecords + FTrendOffset < last) {
      FTrendOffset += FGridXPixel;
      moved = true;
    }
    if (moved) FPointPos = 0;
  }
  // A resting cursor reads the record now under its line: the chart moved
  // under it, or the new record reached it.
  if (CursorX >= 0 && (drop > 0 || moved || CursorX + FTrendOffset == last)) TakeCursorRecord();
  // Unless the chart scrolled, the background stays and DrawRecords adds just the columns after
  // FPointPos.
  if (FTrendOffset + FPointPos < last) {
    if (moved) DrawBackground();
    DrawRecords(FTrendOffset, last);
    ShowChart(inTrend);
  }
  GetNewData = false;
}

void TAbTrend::ClearRecords() {
  const bool recording = FStartRecording;
  // Recording rests during the clear. It is resumed with no records left, so SetStartRecording
  // adds no separator.
  SetStartRecording(false);
  records_.Clear();
  FTrendOffset = 0;
  FPointPos = 0;
  if (!AbDestroy) Invalidate();
  SetStartRecording(recording);
  // Zeroed before UpdateInfo, because that call informs OnRecNoChanged.
  RecordInfo.FirstDisplayedRec = 0;
  RecordInfo.LastDisplayedRec = 0;
  UpdateInfo();
}

void TAbTrend::DeleteRecords(int no) {
  if (records_.DeleteRecords(no)) UpdateInfo();
}

void TAbTrend::AddSeparator(int Pos2) {
  if (!(FOptions & TTrendOption::opSeparator)) return;
  if (records_.AddSeparator(Pos2)) UpdateInfo();
}

void TAbTrend::PaintRecords(int RecordFrom, int RecordTo) {
  if (!ControlVisible() || FBmpTrend.isNull()) return;
  // Also resets FPointPos, so RecordFrom is drawn at column 0.
  DrawBackground();
  DrawRecords(std::max(RecordFrom, 0), std::min(RecordTo, records_.LastIndex()));
  ShowChart(inTrend);
}

void TAbTrend::SetAbsScaleCh(int v) {
  // Channels count from 1; 0 chooses the percent scale. Other values are ignored, since the number
  // is later used to look up a channel.
  if (v < 0 || v > kTrendChannels) return;
  FAbsScaleCh = v;
  Invalidate();
}
void TAbTrend::SetLeftScaleCh(int v) {
  if (v < 0 || v > kTrendChannels) return;
  FLeftScaleCh = v;
  Invalidate();
}
void TAbTrend::SetFillChannelNo(int v) {
  // With 0 no channel is filled, as the drawing loops start at channel 1.
  if (v < 0 || v > kTrendChannels) return;
  FFillChannelNo = v;
  Invalidate();
}
void TAbTrend::SetGridYSteps(int v) {
  // The lower bound matters because PaintStatic divides by this number.
  if (v < 1 || v > 10) return;
  FGridYSteps = v;
  Invalidate();
}
void TAbTrend::SetGridXPixel(int v) {
  // A step of 0 would keep the grid loops from ending and break the remainder taken for the
  // labels. The scales do not depend on the step, so redrawing the chart is enough.
  if (v < 30) return;
  FGridXPixel = v;
  if (FBmpTrend.isNull()) return;
  DrawBackground();
  DrawRecords(FTrendOffset, records_.LastIndex());
  ShowChart(inTrend);
}
void TAbTrend::SetInterval(std::uint32_t v) {
  if (v < 100 || v == FInterval) return;
  FInterval = v;
  if (FStartRecording && !DesignState()) {
    // Marks the place from which the records lie at a different distance in time. When not
    // recording, the new interval is simply kept for the next start.
    if (records_.Count() >= 2) AddSeparator(records_.LastIndex());
    FlashTimerAdd(this, FInterval);
  }
}
void TAbTrend::SetInterval2(std::uint32_t v) {
  if (v >= 100) FInterval2 = v;
}
void TAbTrend::SetMaxRecords(int v) {
  if (v >= 100) FMaxRecords = v;
}
void TAbTrend::SetFlow(bool v) { FFlow = v; }
void TAbTrend::SetStartRecording(bool v) {
  FStartRecording = v;
  if (!v || DesignState()) {
    FlashTimerRemove(this);
    return;
  }
  FlashTimerAdd(this, FInterval);
  // Sets the new recording apart from the one before it; with fewer than two records there is
  // nothing to separate.
  if (records_.Count() >= 2) AddSeparator(records_.LastIndex());
}
void TAbTrend::SetOptions(TTrendOptions v) {
  FOptions = v;
  Invalidate();
}
void TAbTrend::SetTimeFormat(const std::string& v) {
  FTimeFormat = v;
  Invalidate();
}
void TAbTrend::SetColorTime(TColor v) {
  FColorTime = v;
  Invalidate();
}
void TAbTrend::SetColorGrid(TColor v) {
  FColorGrid = v;
  Invalidate();
}

int TAbTrend::BaseLine() const { return chartBottom_; }

int TAbTrend::RowOf(int channel, std::int64_t digit) const {
  // The channel number counts from 1 and the array from 0. PixelPerDigit comes from PaintStatic,
  // so rows are meaningful only after it has run.
  return TrendRow(chartBottom_, digit, FChannels[static_cast<std::size_t>(channel - 1)]->PixelPerDigit);
}

void TAbTrend::PaintStatic(TGaugeCanvas& can) {
  if (UpdateCount() != 0) return;
  TRect R{0, 0, width(), height()};
  FBevelOuter.PaintFilledBevel(can, R);
  can.Font.AssignFrom(FFont);
  const int h = can.TextHeight("X");
  // Kept for DrawRecords, which places the date row one text height below the time row.
  labelH_ = h;
  const bool leftScale = FOptions & TTrendOption::opLeftScale, rightScale = FOptions & TTrendOption::opRightScale;
  if (FOptions & TTrendOption::opCaption) {
    can.Font.AssignFrom(FCaptionFont);
    const TTextSize ts = can.TextExtent(Caption);
    can.Brush.Style = TBrushStyle::bsClear;
    can.TextOut(width() / 2 - ts.cx / 2, R.Top, Caption);
    R.Top += ts.cy + FBevelOuter.Spacing();
    can.Font.AssignFrom(FFont);
  } else if (leftScale || rightScale) {
    // Without a caption this leaves a text row above the chart for the units of the scales.
    R.Top += h;
  }
  auto labelsOf = [&](int ch) {
    if (ch == 0) return TrendScaleLabels(0, 100, "##0.#", FGridYSteps);
    TChSettings& c = Channel(ch);
    return TrendScaleLabels(c.ValueFrom(), c.TotalValue, c.ValueFormat(), FGridYSteps);
  };
  const std::vector<std::string> leftLabels = labelsOf(FLeftScaleCh), rightLabels = labelsOf(FAbsScaleCh);
  auto widest = [&](const std::vector<std::string>& l) {
    int w = 0;
    for (const std::string& s : l) w = std::max(w, can.TextWidth(s));
    return w;
  };
  const int c = std::clamp(FBevelOuter.Spacing(), 2, 8);
  // Ticks are c long and labels start s away from the chart: an outer spacing of 10 gives c = 8
  // and s = 12.
  const int s = std::clamp(c + c / 2, 4, 12);
  TRect rRel{R.Left, R.Top, R.Left, R.Bottom}, rAbs{R.Right, R.Top, R.Right, R.Bottom};
  if (leftScale) {
    R.Left += widest(leftLabels) + s;
    rRel.Right = R.Left;
  }
  if (rightScale) {
    R.Right -= widest(rightLabels) + s;
    rAbs.Left = R.Right;
  }
  const bool date = FOptions & TTrendOption::opDate, time = FOptions & TTrendOption::opTime;
  // Makes room below the chart for the channel name under a scale. With date or time shown, their
  // rows already leave that room.
  if (!date && !time && ((leftScale && FLeftScaleCh > 0) || (rightScale && FAbsScaleCh > 0))) R.Bottom -= h + 4;
  FBevelInner.PaintFilledBevel(can, R);
  rTrend = R;
  FMaxVisRecords = std::max(rTrend.Width(), 0);
  const int labelRows = (date ? h : 0) + (time ? h : 0);
  // The last chart row, counted from the top of the bitmap. A height of 200 with date and time
  // rows of 13 each gives 200 - 1 - 26 - 4 = 169. The minimum of 1 keeps the factors derived from
  // it above zero.
  chartBottom_ = std::max(rTrend.Height() - 1 - labelRows - ((date || time) ? 4 : 0), 1);
  chartTop_ = 0;
  const float hC = static_cast<float>(chartBottom_);
  // A channel with no digit range keeps its old factor, which avoids a division by zero.
  for (auto& ch : FChannels)
    if (ch->TotalDigit != 0) ch->PixelPerDigit = hC / static_cast<float>(ch->TotalDigit);
  // Limits are percentages of the chart height, so 100 stands for the full height whatever the
  // channels' ranges are.
  FLimitUpper.PixelPerDigit = FLimitLower.PixelPerDigit = hC / 100.0f;
  PixelPerPPT = hC / 1000.0f;
  tickRows_.clear();
  // Rows count from the top: a chartBottom_ of 200 and 4 steps give 0, 50, 100, 150 and 200.
  // Scales and grid share these rows, which keeps them in line.
  for (int k = 0; k <= FGridYSteps; ++k)
    tickRows_.push_back(RoundOr(1000.0 / FGridYSteps * k * PixelPerPPT, 0));
  // Scales beside the chart: ticks and labels at the chart's rows.
  can.Brush.Style = TBrushStyle::bsClear;
  auto scale = [&](const std::vector<std::string>& labels, int ch, bool left) {
    const TRect& sr = left ? rRel : rAbs;
    can.Pen.Color = clBlack;
    for (int k = 0; k <= FGridYSteps; ++k) {
      const int y = rTrend.Top + tickRows_[static_cast<std::size_t>(k)];
      const int x0 = left ? sr.Right - c : sr.Left, x1 = left ? sr.Right : sr.Left + c;
      can.MoveTo(x0, y);
      can.LineTo(x1, y);
      can.Font.SetColor(clBlack);
      TextOutAligned(can, left ? sr.Right - s : sr.Left + s, y, left ? 5 : 3, labels[static_cast<std::size_t>(k)]);
    }
    const std::string unit = ch == 0 ? std::string("%") : Channel(ch).ValueUnit();
    TextOutAligned(can, (sr.Left + sr.Right) / 2, rTrend.Top - 2, 7, unit);
    if (ch > 0) {
      can.Font.SetColor(Channel(ch).Color());
      TextOutAligned(can, (sr.Left + sr.Right) / 2, rTrend.Top + chartBottom_ + h / 2 + 2, 1,
                     " Ch" + std::to_string(ch) + " ");
    }
  };
  if (leftScale) scale(leftLabels, FLeftScaleCh, true);
  if (rightScale) scale(rightLabels, FAbsScaleCh, false);
  // At least one pixel each way, so the bitmap is not null even if the control has no room for a
  // chart.
  FBmpTrend = NewGaugeImage(std::max(rTrend.Width(), 1), std::max(rTrend.Height(), 1), FBevelInner.Color());
  DrawBackground();
  DrawRecords(FTrendOffset, records_.LastIndex());
}

void TAbTrend::PaintDynamic(TGaugeCanvas& can) {
  if (FBmpTrend.isNull() || UpdateCount() != 0) return;
  // Copying the whole chart also wipes the last cursor line, which is never drawn into FBmpTrend
  // itself.
  can.Draw(rTrend.Left, rTrend.Top, FBmpTrend);
  if (inTrend && CursorX >= 0) {
    can.Pen.Color = ColorCursorLine;
    can.Pen.Mode = CursorLinePenMode;
    can.Pen.Width = 1;
    can.MoveTo(rTrend.Left + CursorX, rTrend.Top);
    can.LineTo(rTrend.Left + CursorX, rTrend.Top + chartBottom_ + 1);
    can.Pen.Mode = TPenMode::pmCopy;
  }
}

void TAbTrend::ShowChart(bool) {
  // With the static part outdated, rTrend and the bitmap may no longer fit, so a full redraw is
  // requested instead of painting directly.
  if (!StaticValid()) {
    update();
    return;
  }
  {
    TGaugeCanvas can(VisibleLayer());
    PaintDynamic(can);
  }
  update();
}

void TAbTrend::DrawBackground() {
  if (FBmpTrend.isNull()) return;
  ++fullChartDraws_;
  FBmpTrend.fill(ToQColor(FBevelInner.Color()));
  TGaugeCanvas can(FBmpTrend);
  const int W = FBmpTrend.width();
  auto limit = [&](TTrendLimit& l, bool upper) {
    if (!l.Enabled()) return;
    // A limit of 90 with chartBottom_ at 200 has 2 pixels per percent and lies at row 20. Filled
    // limits colour from there to the top or to the base line. The grid is drawn afterwards, so it
    // stays visible on them.
    const int y = chartBottom_ - RoundOr(static_cast<double>(l.Value()) * l.PixelPerDigit, 0);
    can.Brush.Color = l.Color();
    can.Pen.Color = l.Color();
    if (l.Filled()) can.FillRect(upper ? TRect{0, 0, W, y} : TRect{0, y, W, chartBottom_ + 1});
    else {
      can.MoveTo(0, y);
      can.LineTo(W, y);
    }
  };
  limit(FLimitUpper, true);
  limit(FLimitLower, false);
  if (FOptions & TTrendOption::opGrid) {
    can.Pen.Color = FColorGrid;
    for (int y : tickRows_) DottedLine(can, 0, y, W, y);
    for (int x = 0; x < W; x += FGridXPixel) DottedLine(can, x, 0, x, chartBottom_ + 1);
  }
  FPointPos = 0;
}

void TAbTrend::DrawRecords(int F, int L) {
  if (!ControlVisible() || records_.Count() < 2 || FBmpTrend.isNull()) return;
  const int first = std::max(F, 0), last = std::min(L, records_.LastIndex());
  if (last < first) return;
  RecordInfo.FirstDisplayedRec = first;
  RecordInfo.LastDisplayedRec = std::min(first + FMaxVisRecords, last);
  // Record first + col belongs to column col, and what lies beyond the bitmap is cut off.
  // Successive calls that continue at FPointPos must therefore pass the same F.
  const int maxCol = std::min(FBmpTrend.width() - 1, last - first);
  if (maxCol < FPointPos) return;
  const int B = chartBottom_;
  TGaugeCanvas can(FBmpTrend);
  auto rowOf = [&](int ch, int rec) { return RowOf(ch, records_[rec].Ch[static_cast<std::size_t>(ch - 1)]); };
  const bool ul = FOptions & TTrendOption::opCh7isUL, ll = FOptions & TTrendOption::opCh8isLL;
  auto isArea = [&](int ch) { return (ch == 7 && ul) || (ch == 8 && ll) || ch == FFillChannelNo; };
  bool areas = false;
  // Areas come first, so that the curves drawn later lie on top of them.
  for (int ch = 1; ch <= kTrendChannels; ++ch) {
    if (!isArea(ch)) continue;
    areas = true;
    can.Pen.Color = Channel(ch).Color();
    can.Pen.Width = 1;
    for (int col = FPointPos; col <= maxCol; ++col) {
      // Rows grow downwards, so the minimum stops a value below the scale at the base line.
      const int y = std::min(rowOf(ch, first + col), B);
      if (ch == 7 && ul) {
        can.MoveTo(col, 0);
        can.LineTo(col, y + 1);
      } else if (ch == 8 && ll) {
        can.MoveTo(col, B);
        can.LineTo(col, y - 1);
      } else {
        can.MoveTo(col, B - 4);
        can.LineTo(col, y);
      }
    }
  }
  // The areas have covered the grid, so it is drawn again over the columns just painted.
  if (areas && (FOptions & TTrendOption::opGrid)) {
    can.Pen.Color = FColorGrid;
    for (int y : tickRows_) DottedLine(can, FPointPos, y, maxCol + 1, y);
    for (int x = 0; x <= maxCol; x += FGridXPixel)
      if (x >= FPointPos) DottedLine(can, x, 0, x, B + 1);
  }
  for (int ch = 1; ch <= kTrendChannels; ++ch) {
    if (isArea(ch) || !Channel(ch).Visible()) continue;
    can.Pen.Color = Channel(ch).Color();
    can.Pen.Width = Channel(ch).PenWidth();
    // Starts at column 1 at the earliest, as each step needs the record before it.
    for (int col = std::max(FPointPos, 1); col <= maxCol; ++col) {
      const int prev = rowOf(ch, first + col - 1), now = rowOf(ch, first + col);
      can.MoveTo(col - 1, prev);
      // Draws a staircase: the old value holds until the next record, then jumps. Rows 50 and 40
      // at column 10 give (9,50), (10,50), (10,40).
      can.LineTo(col, prev);
      can.LineTo(col, now);
    }
  }
  can.Pen.Width = 1;
  can.Font.AssignFrom(FFont);
  can.Font.SetColor(FColorTime);
  can.Brush.Style = TBrushStyle::bsClear;
  for (int col = FPointPos; col <= maxCol; ++col) {
    const SignRec& r = records_[first + col];
    if (r.Time == kSeparatorTime) {
      can.Pen.Color = ColorSeparator;
      can.MoveTo(col, 0);
      can.LineTo(col, B + 1);
    }
    // Labels stand on the vertical grid lines; the one at column 0 is left out.
    if (col != 0 && col % FGridXPixel == 0) {
      int y = B + 4;
      if (FOptions & TTrendOption::opTime) {
        TextOutAligned(can, col, y, 1, TrendTimeLabel(r.Time, FTimeFormat));
        y += labelH_;
      }
      if (FOptions & TTrendOption::opDate) TextOutAligned(can, col, y, 1, TrendDateLabel(r.Time));
    }
  }
  // The next call resumes at this column, so the new part joins the curve without a gap.
  FPointPos = maxCol;
}

void TAbTrend::MoveCursor(int mx, int my) {
  if ((Flowing() && !(FOptions & TTrendOption::opCursorOnRec)) || !CursorLine || GetNewData) return;
  const int x = mx - rTrend.Left;
  if (x == CursorX) return;
  const bool inside = x >= 0 && x < FMaxVisRecords && my >= rTrend.Top && my < rTrend.Bottom;
  if (inside) {
    CursorX = x;
    TakeCursorRecord();
    ShowChart(inTrend);
  } else {
    // The event below is raised once on leaving, because inTrend is false from then on.
    CursorX = -1;  // no longer resting over a column
    if (!inTrend) return;
    inTrend = false;
    ValueAtCursor.DataValid = false;
    if (OnNewCursorPos) OnNewCursorPos(this);
    ShowChart(false);
  }
}

void TAbTrend::TakeCursorRecord() {
  // Column 120 with an offset of 50 reads record 170.
  FCursorLinePos = CursorX + FTrendOffset;
  // The cursor is right of the newest record. CursorX is kept, so GetData can take the record once
  // it arrives there.
  if (FCursorLinePos > records_.LastIndex()) {
    inTrend = false;
    ValueAtCursor.DataValid = false;
    if (OnNewCursorPos) OnNewCursorPos(this);
    return;
  }
  inTrend = true;
  const SignRec& r = records_[FCursorLinePos];
  // A separator carries no valid time, so it is reported as invalid, though its number and channel
  // values are still filled in.
  ValueAtCursor.DataValid = r.Time != kSeparatorTime;
  ValueAtCursor.RecordNo = FCursorLinePos;
  ValueAtCursor.Time = r.Time;
  for (int i = 0; i < kTrendChannels; ++i)
    ValueAtCursor.ValueCh[static_cast<std::size_t>(i)] = Channel(i + 1).AbsDigitToValue(r.Ch[static_cast<std::size_t>(i)]);
  if (OnNewCursorPos) OnNewCursorPos(this);
}

void TAbTrend::mouseMoveEvent(QMouseEvent* event) {
  TAbGraphicControl::mouseMoveEvent(event);
  const QPoint p = event->position().toPoint();
  MoveCursor(p.x(), p.y());
}

TGaugeLayout TAbTrend::Layout() const {
  TGaugeLayout l;
  l.Rects["Chart"] = rTrend;
  if (inTrend && CursorX >= 0) l.Points["Cursor"] = TPoint{rTrend.Left + CursorX, rTrend.Top + chartBottom_ / 2};
  return l;
}
