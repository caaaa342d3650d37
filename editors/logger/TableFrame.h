#pragma once
// The table page on the main window's page "TabellenSeite": one conversion
// table of a logger with its four commands (load a file into it, show it,
// unload it, save it as a file). TableFrameModel decides what is possible.
#include <QFrame>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "settings/Setting.h"

class QLabel;
class QPushButton;
class TBasicLogger;

class TTableFrame : public QFrame {
 public:
  explicit TTableFrame(QWidget* parent = nullptr);
  void SetData(TBasicLogger* aLogger, TLoggerTable* aTable);

  void LoadButtonClick();
  void ShowButtonClick();
  void UnloadButtonClick();
  void SaveButtonClick();

  TBasicLogger* Logger = nullptr;
  TLoggerTable* Table = nullptr;
  TSetting Setting;  // the copy taken by SetData
  std::map<std::string, QLabel*> Values;
  QPushButton *LoadButton, *ShowButton, *UnloadButton, *SaveButton;

  // The table window of the recorded-data layer (the program sets it).
  static std::function<void(const TLoggerTable&)> ShowTableProc;
  // Starts the outside table editor on a file, not waiting.
  static std::function<void(const std::string& Program, const std::vector<std::string>& Arguments)> RunProgramProc;
  // How long the temporary file for the editor stays.
  int TempFileLifeMs = 3000;

 private:
  bool DeviceReachable() const;
  void ReadContentsIfNeeded(bool Always);
  void StartEditor(const std::string& File);
  void ReportChange();
};
