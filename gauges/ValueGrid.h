#pragma once
// The table instruments: one row per channel with its name, current value
// and unit. The value cell is coloured by the row's warning and alarm
// ranges and carries a level bar; an alarm excursion plays the row's sound
// once after its minimum time. The trend grid adds a "Trend" column, red
// while the value rises and blue while it falls.
//
// A row's colour state, level and alarm state are decided when its text is
// written, so a hidden or scrolled-off grid still sounds its alarms; the
// cell delegate only paints that state.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <Qt>

#include "gauges/AbAnalogGControl.h"
#include "gauges/InstrumentParameter.h"
#include "gauges/ValueGridLogic.h"

class QObject;
class QPainter;
class QRect;
class QTableWidget;

// Mouse events of the grid: Sender is the string grid, coordinates are the
// grid's own.
using TGridMouseEvent = std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TGridNotifyEvent = std::function<void(QObject* Sender)>;

class TValueGrid : public TAbAnalogGControl {
 public:
  explicit TValueGrid(QWidget* parent = nullptr);
  ~TValueGrid() override;

  QTableWidget* Grid() const { return grid_; }
  // Writes a data row's value text (Index from 0); higher indices are ignored.
  virtual void SetValueStrings(int Index, const std::string& Value);
  // Appends a row and returns its grid row number (the header is row 0).
  virtual int Add(T_Channel* Channel, const std::string& ChName, const std::string& ChDim,
                  const TInstrumentenParameterOneChannel& InstParam);
  // Removes the first row of that channel.
  virtual void Remove(T_Channel* Channel);
  // 0 for a column that does not exist; writes to it are ignored.
  int ColWidth(int Index) const;
  void SetColWidth(int Index, int Width);

  int DataRowCount() const { return static_cast<int>(ParamArray.size()); }
  // Text of a cell by grid row (0 the header) and column.
  std::string CellText(int Row, int Col) const;
  const TValueCell& ValueCell(int Index) const { return cells_[static_cast<std::size_t>(Index)]; }
  // A cell's rectangle in the control's coordinates.
  TRect CellRect(int Row, int Col) const;
  // Paints a data cell (grid row >= 1) from the rows' state.
  virtual void PaintDataCell(QPainter& p, const QRect& rect, int Row, int Col) const;

  std::vector<TInstrumentenParameterOneChannel> ParamArray;
  std::vector<TAlarmRec> AlarmRecArray;
  TGridMouseEvent OnMouseDown, OnMouseUp, OnMouseMove;
  TGridNotifyEvent OnDblClick;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Moves the row state of data row `from` to `to` (Remove).
  virtual void MoveRowState(int from, int to);
  virtual void DropLastRowState();
  void PaintTextCell(QPainter& p, const QRect& rect, TColor background, const std::string& text) const;

  QTableWidget* grid_ = nullptr;

 private:
  std::vector<TValueCell> cells_;
  std::vector<T_Channel*> channels_;
};

class TTrendValueGrid : public TValueGrid {
 public:
  explicit TTrendValueGrid(QWidget* parent = nullptr);

  // History length and sample spacing as the program settings give them;
  // out-of-range values take the defaults with a warning line.
  void SetHistory(int storedCount, int storedTime);
  int HistoryCount() const { return historyCount_; }
  int HistoryTime() const { return historyTime_; }

  void SetValueStrings(int Index, const std::string& Value) override;
  int Add(T_Channel* Channel, const std::string& ChName, const std::string& ChDim,
          const TInstrumentenParameterOneChannel& InstParam) override;
  void PaintDataCell(QPainter& p, const QRect& rect, int Row, int Col) const override;

  std::vector<TRowInfo> RowInfo;

 protected:
  void MoveRowState(int from, int to) override;
  void DropLastRowState() override;

 private:
  int historyCount_ = kTrendHistoryCount;
  int historyTime_ = kTrendHistoryTime;
};
