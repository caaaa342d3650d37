#pragma once
// The small windows of a download: a downloaded table, the table-name
// question of the calculation file, the data sheet's user entry, the
// choice of a permanent data sheet and the quick info. Thin widgets over
// recorded/TableFile, CalFile, SpecSheetEntry and PermanentSheets.
#include <QDialog>
#include <string>
#include <vector>

#include "recorded/PermanentSheets.h"
#include "recorded/SpecSheetEntry.h"
#include "settings/Setting.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;
class TIniDatei;

class TFShowTable : public QDialog {
 public:
  explicit TFShowTable(QWidget* parent = nullptr);
  void SetData(const TLoggerTable& Table);
  QTableWidget* TableGrid;

 private:
  TLoggerTable Table;
};
// Modal over the main window, and without waiting beside it by kind.
int ShowTable(const TLoggerTable& Table);
void ShowTableAt(const TLoggerTable& Table, int Kind);

class TfGetTableName : public QDialog {
 public:
  TfGetTableName(const std::string& ChannelName, QWidget* parent = nullptr);
  QLineEdit* Feld;
};
bool AskTableName(const std::string& ChannelName, std::string& TableName);

class TfSpecSheetUserEntry : public QDialog {
 public:
  explicit TfSpecSheetUserEntry(QWidget* parent = nullptr);
  bool SetData(TIniDatei& aIni);
  std::vector<QLineEdit*> EditArray;
  TSpecSheetUserEntry Entry;
  void done(int r) override;

 private:
  std::vector<std::string> Values() const;
};
bool EnterSpecSheetGroups(TIniDatei& aIni);

class TfAskPermanent : public QDialog {
 public:
  explicit TfAskPermanent(QWidget* parent = nullptr);
  TAskPermanent Ask;
  QListWidget* ListBox;

 protected:
  void showEvent(QShowEvent* e) override;
};
bool ChoosePermanentFile(const std::string& OldName, const std::string& NewName, std::string& FileName);

class TFQuickInfo : public QDialog {
 public:
  explicit TFQuickInfo(QWidget* parent = nullptr);
  QPlainTextEdit* Memo;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
void ShowQuickInfo(QWidget* Owner, const std::string& FileName);

// Installs these windows where the download and the device objects ask.
void InstallDownloadWindows();
