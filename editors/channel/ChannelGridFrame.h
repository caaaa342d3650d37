#pragma once
// The channel grid on the main window's page "KanalGruppenSeite" (and in the
// CAN database picker and the stream options): a table view over the rows
// of TChannelGridData, drawing its switch pictures, passing mouse, keys and
// scrolling to its rules and sending the transmit list on a 10 ms one-shot
// timer.
#include <QFrame>

#include "editors/channel/ChannelGridData.h"

class QTableView;
class QTimer;
class TChannelGridModel;

class TChannelGridFrame : public QFrame, public TChannelGridData {
 public:
  explicit TChannelGridFrame(QWidget* parent = nullptr);
  ~TChannelGridFrame() override;

  // Reads the column order and widths of the program settings.
  void LoadColumns();
  int ColumnWidth(int InternalColumn) const { return ColWidths[static_cast<std::size_t>(InternalColumn)]; }

  void ShowDataLogger(TBasicLogger* Logger);
  void ShowDataLoggerStatic(TBasicLogger* Logger);
  void ShowDataLoggerMasked(TBasicLogger* Logger, int Mask, int SubType, int ExcludeSubType);
  void ShowDataCanMasked(TBasicLogger* Logger, int CanPort, bool SelectByResolution, bool Select16Bit);
  void ShowDataLoggerByGroup(TBasicLogger* Logger, int Gruppe);
  void ShowDataDisplayByPage(TBasicLogger* Logger, int Page);

  int Sortierung() const { return GetSortierung(); }
  int Row() const { return CurRow; }
  // Live values start after the events queued before the load.
  void StartGridUpdate();
  void CopyGridToClipBoard();
  void CopyAllChannelValuesToClipBoard();

  QTableView* Grid() const { return view_; }
  QTimer* TransmitListTimer() const { return timer_; }
  // The rows on screen into TopRow / VisibleRowCount.
  void ReadVisibleRows();
  // Sorted again by `Sort` (as Sortierung gives it, 0 unsorted), with the
  // cursor on `Row` and `Top` the first row on screen; rows the grid no
  // longer has are ignored.
  void RestorePosition(int Sort, int Row, int Top);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowWith(bool live, const std::function<void()>& load);
  void CalculateSize();
  void SyncCursor();

  QTableView* view_ = nullptr;
  TChannelGridModel* model_ = nullptr;
  QTimer* timer_ = nullptr;
  int fontColor_ = 0;
};
