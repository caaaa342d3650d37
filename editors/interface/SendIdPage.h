#pragma once
// The "CAN-IDs" page: the send identifier grid of a CAN, radio or CCP V2
// interface, its identifier prompts and the exchange of two CAN channels.
// The docked editor and the modal identifier editor each hold one. The page
// reaches the logger's records only through Access, which resolves them
// again under the collection's lock for every read and write; the prompts
// run on values with no lock held.
#include <QWidget>

#include <cstdint>
#include <functional>

#include "editors/interface/GetHex.h"
#include "editors/interface/SendIdGrid.h"

class QTableWidget;
class QMenu;
class TBasicLogger;

class TSendIdPage : public QWidget {
 public:
  using Action = std::function<void(TBasicLogger&, TInterface&)>;
  // Runs the action on the logger and the interface; false when either is gone.
  using Access = std::function<bool(const Action&)>;

  explicit TSendIdPage(Access Resolve, QWidget* Parent = nullptr);

  // The 29-bit box's state (8 or 3 digits).
  std::function<bool()> LongIds;
  // The prompt; tests answer it themselves.
  std::function<bool(THexRequest&)> HexPrompt;
  // 1046 with a code and the object's message argument (0: the selected node).
  std::function<void(int, std::int64_t)> Report;

  QTableWidget* Grid() const { return grid_; }
  const std::vector<TSendIdRow>& Rows() const { return rows_; }
  int MarkCol = -1, MarkRow = -1;

  void Fill();
  // Double click, Enter or "Change send IDs" on the selected rows.
  void ChangeSelected();
  // Selects row Index + 1 (header row 0) and scrolls it into view.
  void SetIndex(int Index);
  bool CanMark() const;
  bool CanExchange() const;
  void MarkForExchange();
  void ExchangeMarked();
  // Room kept under the grid (the modal editor's buttons).
  int ButtonSpace = 0;
  void ApplyLayout();
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void Paint();
  int CurrentRow() const;  // header row 0
  Access resolve_;
  QTableWidget* grid_ = nullptr;
  std::vector<TSendIdRow> rows_;
};
