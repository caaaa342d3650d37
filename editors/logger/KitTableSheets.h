#pragma once
// The kit frame's table sheet (engine temperature table of a chosen vehicle,
// lap-trigger positions) and temperature-compensation sheet (the channel
// "LapGPS" in sixteen lanes). The kit frame owns one instance.
#include <QObject>

class QTabWidget;
class TBasicLogger;
class TLoggerSystem;
class T_Channel;

class TKitTableSheets : public QObject {
 public:
  // Adds both sheets, hidden, to the kit frame's page control. CodedChange is
  // the frame's flag: while set, field changes post nothing.
  TKitTableSheets(QTabWidget* Pages, bool& CodedChange, QObject* parent = nullptr);
  ~TKitTableSheets() override;

  // Called by a rebuilding SetData once the main logger is known.
  void StoreTMotTableCopy(TBasicLogger* MasterLogger);
  void SetTableBox(TLoggerSystem* System, TBasicLogger* MasterLogger);
  // Every SetData: hides the compensation sheet; with a "LapGPS" channel
  // (nil when none) builds and shows it.
  void SetTempCompSheet(TBasicLogger* MasterLogger, T_Channel* LapGPSChannel);
  bool TempCompSheetVisible() const;
  // The compensation part of the frame's GetData.
  void GetTempCompDataWithIni();
  // Unload: hides both sheets and forgets the system.
  void Hide();

 private:
  QTabWidget* pages_;
  bool& codedChange_;
};
