#pragma once
// The channel grid on the main window's page "KanalGruppenSeite": the rows
// of one logger's channels chosen by kind, CAN port, group or display page,
// the column layout of the program settings and the row selection. For now
// it keeps the row buffer (Puffer) and the column order; its drawing, live
// values, sorting and keys come with the channel grid, which keeps these
// operations and their calls.
#include <QFrame>
#include <vector>

#include "frame/GridColumns.h"

class TBasicLogger;
class T_Channel;

using TChannelArray = std::vector<T_Channel*>;

// Which channels the masked loadings take (widget-free, tested directly).
bool ChannelInTypeMask(const T_Channel& Channel, int Mask, int SubType, int ExcludeSubType);
bool ChannelOnCanPort(const TBasicLogger& Logger, const T_Channel& Channel, int CanPort, bool SelectByResolution,
                      bool Select16Bit);

class TChannelGridFrame : public QFrame {
 public:
  explicit TChannelGridFrame(QWidget* parent = nullptr);

  // For each internal column its grid column, -1 when hidden.
  TGridColumns ColOrder{};
  // One entry per grid row: the channel it shows.
  TChannelArray Puffer;
  TBasicLogger* LoggerOfGrid = nullptr;
  bool ComputeUpdateMessage = false;
  bool KeyPressed = false;
  bool LiveValuesEnabled = false;

  // Reads the column order and widths of the program settings.
  void LoadColumns();
  int ColumnWidth(int InternalColumn) const { return widths_[static_cast<std::size_t>(InternalColumn)]; }

  void ShowDataLogger(TBasicLogger* Logger);
  void ShowDataLoggerStatic(TBasicLogger* Logger);
  void ShowDataLoggerMasked(TBasicLogger* Logger, int Mask, int SubType, int ExcludeSubType);
  void ShowDataCanMasked(TBasicLogger* Logger, int CanPort, bool SelectByResolution, bool Select16Bit);
  void ShowDataLoggerByGroup(TBasicLogger* Logger, int Gruppe);
  void ShowDataDisplayByPage(TBasicLogger* Logger, int Page);

  void RefreshData();
  void UpdateGrid();
  void ClearComputeUpdateMessage() { ComputeUpdateMessage = false; }
  // The grid no longer uses its logger (it is about to be freed).
  void SetLoggerToNil();
  // The channels of the selected rows in row order (of Source when given).
  void GetGridSelection(TChannelArray& SelectionArray, const TChannelArray* SourceArray);
  // Moves the cursor one row and opens that channel in the channel editor.
  void NextChannel(int FieldToSet);
  void PrevChannel(int FieldToSet);
  // An editor changed Channel: event 1000 names it to the main window.
  void ChangesMade(T_Channel& Channel);

  int Sortierung() const { return fSortierung; }
  void SetSortierung(int Value) { fSortierung = Value; }
  int Row() const { return row_; }
  void SetRow(int Row) { row_ = Row; }

  // What the main window's wiring observes until the grid is complete.
  int NextChannelCalls = 0, PrevChannelCalls = 0, LastFieldToSet = 0;

 private:
  template <class Take>
  void Fill(TBasicLogger* Logger, bool live, Take take);

  int fSortierung = 0;
  int row_ = 0;
  TGridColumns widths_{};
};
