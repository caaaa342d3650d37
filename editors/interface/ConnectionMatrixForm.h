#pragma once
// "SIO2CAN Connection matrix": the converters of one logger system as
// sources and destinations; a click connects or disconnects, double clicks
// change a converter's baud rate or send identifier, Apply stores the
// stream-to-text lists and asks the main window to send the settings.
#include <QDialog>
#include <QTableWidget>

#include <functional>

#include "editors/interface/ConnectionMatrix.h"

class QPushButton;
class TLoggerSystem;

// The grid paints the connection pictures and, over the cells, the lines
// from a connected source to its destination (a cell cannot draw beyond
// itself).
class TMatrixGrid : public QTableWidget {
 public:
  TMatrixGrid(const TConnectionMatrix& Matrix, QWidget* Parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  const TConnectionMatrix& matrix_;
};

class TfConnectionMatrix : public QDialog {
 public:
  explicit TfConnectionMatrix(QWidget* Parent = nullptr);

  TConnectionMatrix Matrix;
  void SetData(TLoggerSystem& System);
  QTableWidget* Grid() const { return grid_; }
  QPushButton* ApplyButton() const { return apply_; }
  int ClickedRow = -1, ClickedCol = -1;

  void CellPressed(int Row, int Col);
  void EditBaudRate(int Index);
  void EditSendId(int Index);
  void Apply();
  // The converter dialogs; tests answer them themselves.
  std::function<bool(QWidget*, TBasicLogger*)> AskBaudRate;
  std::function<bool(QWidget*, TBasicLogger*)> AskSendId;

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void Refresh();
  TMatrixGrid* grid_ = nullptr;
  QPushButton* apply_ = nullptr;
};

// Opens the matrix modally for the system.
void ShowConnectionMatrix(TLoggerSystem& System);
