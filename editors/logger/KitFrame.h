#pragma once
// The kit frame on the main window's page "KitSeite" (the program acting as
// kit system): one page per device of a bus system with its channel tiles
// in three columns, laid out by "KitChannels.ini", the display sheets, the
// table and temperature-compensation sheets, a hint line and the memory
// line with the download and empty buttons (which the main window wires).
#include <QFrame>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comm/ObjectIds.h"
#include "editors/logger/KitChannels.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class TBasicLogger;
class TChannelFrame;
class TIniDatei;
class TKitDisplaySheets;
class TKitTableSheets;
class TLoggerSystem;
class T_Channel;

// Set by the main window once the kit access code was entered: the tile
// menu offers its properties and "Hide Channel complete".
extern std::atomic<bool> KitPropertiesUnlocked;

// One device page.
struct TKitDevice {
  TBasicLogger* Device = nullptr;
  int HeightLeft = 0, HeightMiddle = 0, HeightRight = 0;
  int CountLeft = 0, CountMiddle = 0, CountRight = 0;
  QWidget* DeviceSheet = nullptr;
  QScrollArea* ScrollBox = nullptr;
  QFrame* LeftBevel = nullptr;
  QFrame* RightBevel = nullptr;
  QFrame* DivideBevel = nullptr;
  std::vector<TChannelFrame*> FrameArray;
};

class TKitFrame : public QFrame {
 public:
  explicit TKitFrame(QWidget* parent = nullptr);
  ~TKitFrame() override;

  // Shows a system; the pages are rebuilt when its device count changed,
  // when forced, for a refresh-only pass or for another system.
  void SetData(TLoggerSystem* aLoggerSystem, int aSelectedAddress, bool ForceSetData);
  void GetData();
  void Unload();
  // Before the loggers are freed: the pages go and the system is forgotten.
  void Release();
  void SetValues();
  void ReFresh();
  // The channels of the active device page (and "RecTime" of the main
  // logger) become its device's transmit list.
  void SendTransmitList();
  void SetPageByAdress(int Adress);
  void UpdateDashValues();
  // After a tile zeroed or calibrated Channel: the devices listed for it in
  // "CalibrateInDevice" get its formula and calibration on their CAN-in
  // channel of the same name.
  void CopyCalibratedFormulaIfNeeded(T_Channel* Channel);
  // The addresses read completely at login (the search thread's
  // KitFullLoginAddresses), from the kit-channels ini.
  void SetFullLoginReadSet();

  // Opens the kit layout file (by default "KitChannels.ini" in the
  // application-data folder) and brings an older layout into the
  // per-device sections; Free saves and closes it.
  void CreateKitChannelsIni(const std::string& FileName = {});
  void FreeKitChannelsIni();
  // The open layout file, or nil.
  TKitChannels* KitChannels() const { return kitChannels_.get(); }

  void FillDeviceArray();
  void BuildChannelTiles();
  void AddChannelTile(const std::string& Name, int Column, int ShowType, TKitDevice& Page);
  void FrameResize();
  void ShowMemoryState();

  // The tile menu opened at Pos (relative to the page control) on Clicked
  // (a tile or a page's scroll box).
  void KitPopUpMenuPopup(QWidget* Clicked, QPoint Pos);
  void Insert1Click();
  void Remove1Click();
  void HideChannelCompleteClick();
  void ParameterVisibleClick();
  void ParameterEnabledClick();
  void CalibratableClick();
  void ZeroSetableClick();
  void RecordingNotSwitchableClick();
  // A sheet of the page control was activated.
  void PageControlChange();

  // Bus address of the system's display; -1 when none (or the system went).
  int DisplayAddress() const;

  // The device page shown (nil when a display or table sheet is).
  TKitDevice* ActiveDevicePage();

  // Controls.
  QLabel* HintLabel;
  QTabWidget* PageControl;
  QWidget* BottomPanel;
  QPushButton* DownloadButton;
  QPushButton* EmptyButton;
  QProgressBar* ProgressBar;
  QLabel* MemoryLabel;
  QTimer* HintTimer;
  QMenu* KitPopUpMenu;
  QAction* Insert1;
  QAction* Remove1;
  QAction* HideChannelComplete;
  QMenu* Properties;
  QAction* ParameterVisible;
  QAction* ParameterEnabled;
  QAction* Calibratable;
  QAction* ZeroSetable;
  QAction* RecordingNotSwitchable;

  // Fields.
  TBasicLogger* MasterLogger = nullptr;
  TBasicLogger* Display = nullptr;
  TLoggerSystem* LoggerSystem = nullptr;
  int VectorSize = 0, MaxRecordingTime = 0, RecordedTime = 0;
  bool CodedChange = false;
  int PopUpColumn = 1, PopUpRow = -1;
  int NumberOfDevices = 0;
  T_Channel* LapGPSChannel = nullptr;
  std::vector<TKitDevice> DeviceArray;
  QWidget* MenuPopedAt = nullptr;
  int SelectedAddress = 0;

  std::unique_ptr<TKitDisplaySheets> DisplaySheets;
  std::unique_ptr<TKitTableSheets> TableSheets;

  // The next SetData only refreshes the existing tiles (set by the main
  // window's menu dispatcher and Apply; SetData clears it).
  static inline bool KitRefreshOnly = false;
  // Bus address of the main logger shown last.
  static inline int KitMasterAddress = 0x11;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TChannelFrame* MenuTile() const;
  int PageWidth() const;
  void PlaceTiles(TKitDevice& Page);
  bool IsBoxSheet(const QObject* Object) const;
  // The boxes of the display and table sheets and the bottom panel.
  void ArrangeBoxes();
  void FinishPropertyCommand(int ShowType);
  void RebuildAfterCommand();
  bool SystemAlive() const;

  std::unique_ptr<TIniDatei> kitChannelsIni_;
  std::unique_ptr<TKitChannels> kitChannels_;
  std::uint64_t shownChanges_ = 0;  // the system's Changes when its pages were built
  int pageChangeDepth_ = 0;
  bool building_ = false;
};
