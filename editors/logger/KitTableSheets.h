#pragma once
// The kit frame's table sheet (engine temperature table of a chosen vehicle,
// lap-trigger positions) and temperature-compensation sheet (the channel
// "LapGPS" in sixteen lanes). The kit frame owns one instance.
#include <QObject>

#include <array>
#include <string>

#include "editors/logger/TempCompLanes.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TBasicLogger;
class TCustomIniFile;
class TLoggerSystem;
class TPictureEdit;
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

  // The table sheet's buttons.
  void TempTableButtonClick();
  void TrackPosTableButtonClick();
  // Change handler of the sixteen fields; the line-file reader.
  void TCField1Change();
  // Left, the fields show what the lanes hold.
  void TCFieldExit();
  void LineFileReadButtonClick();
  bool TableSheetVisible() const;
  // The frame's resize: the table sheet's two boxes, 10 pixels apart,
  // stand at TableLeft; the compensation box is centred in Width.
  void ArrangeBoxes(int Width, int TableLeft);

  // The table sheet.
  QWidget* TableSheet = nullptr;
  QGroupBox* TempTableGroup = nullptr;
  QPushButton* TempTableButton = nullptr;
  QGroupBox* TrackPosTableGroup = nullptr;
  QPushButton* TrackPosTableButton = nullptr;
  // The temperature-compensation sheet.
  QWidget* TempCompSheet = nullptr;
  QGroupBox* TempCompBox = nullptr;
  std::array<QLabel*, 16> TCLabel{};
  // Masked and bounded as "TempComp.ini" describes them.
  std::array<TPictureEdit*, 16> TCField{};
  QPushButton* TempCompButton = nullptr;
  // What the compensation sheet shows (fields, captions, layout).
  TTempCompLanes Lanes;

  // The description of the compensation fields; nil: the channel editor's
  // "TempComp.ini". The vehicle folder of the chooser; empty: the program's.
  TCustomIniFile* TempCompIniFile = nullptr;
  std::string VehicleFolder;

 private:
  static constexpr int kBoxTop = 8;
  static constexpr int kBoxGap = 10;
  void SetTempCompSheetFromIni();
  void SetSheetVisible(QWidget* Sheet, bool Visible);
  QWidget* Owner() const;

  QTabWidget* pages_;
  bool& codedChange_;
  TLoggerSystem* system_ = nullptr;
  TBasicLogger* master_ = nullptr;
  T_Channel* lapGps_ = nullptr;
};
