#pragma once
// The table frame on the main window's page "TabellenSeite": one
// conversion table of a logger. For now it keeps what it shows; its grid
// comes with the table editor, which keeps this operation.
#include <QFrame>

class TBasicLogger;
struct TLoggerTable;

class TTableFrame : public QFrame {
 public:
  explicit TTableFrame(QWidget* parent = nullptr);
  void SetData(TBasicLogger* aLogger, TLoggerTable* aTable);

  TBasicLogger* Logger = nullptr;
  TLoggerTable* Table = nullptr;
};
