#pragma once
// The modal communication options window over TCommParamsModel: the
// controls only show the model and hand user changes to it.
#include <QPointer>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "frame/widgets/UniForm.h"
#include "editors/logger/CommParamsModel.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TNumEdit;

class TFEditCommParams : public TfUniForm {
 public:
  explicit TFEditCommParams(QWidget* parent = nullptr);
  ~TFEditCommParams() override;

  TCommParamsModel Model;
  // The model as the window showed it when filled: OK writes only what
  // differs from it.
  TCommParamsModel Shown;
  // True while SetData fills the controls.
  bool CodedChange = false;

  void SetData(const TCustomIniFile& Ini);
  // The controls' values into the model (before FinishCommParams).
  void GetData();
  // Shows the window application-modal; true when OK closed it.
  bool RunModal();

  // The board templates' hot keys as text, and the hot-key dialog; set by
  // the program (the dashboard layer), else the number and no dialog.
  static std::function<std::string(int)> HotKeyText;
  static std::function<bool(const std::string&, int&)> AskHotKey;

  // Controls (named as the tests and the help reach them).
  QTabWidget* Pages = nullptr;
  QPushButton *OkButton = nullptr, *CancelButton = nullptr;
  std::array<QComboBox*, commparams::PortRows> ComBox{}, ComComboBox{}, DtxComboBox{};
  std::array<QLabel*, commparams::PortRows> TypeLabel{};
  std::array<QLineEdit*, commparams::TcpRows> TCPIPAdressEdit{}, TCPPortEdit{};
  std::array<QCheckBox*, commparams::TcpRows> TCPUseBox{};
  QCheckBox *QuickInfoCheck, *AutoAnalyzerBox, *AutoDLReturnBox, *TerminateBox, *TimerBox, *AnalyzerReadBox,
      *AnalyzerWriteBox, *SerialBox, *TCPBox, *FilterActiveBox, *DiffBaudCheck, *USBTerminateBox, *IgnoreSIOBox,
      *BTSearchBox, *AutoSearchBox, *DevideStartStopBox, *DevideOnOffBox, *TeleSwitchBox, *SpeedButtonBox,
      *UseRingBufferBox, *TeleErrorBox;
  QComboBox *LocalDLBox, *TelemetryBaudBox, *TeleIncrementBox;
  QButtonGroup *LoginGroup, *UserInterfaceGroupBox, *PortWatcherGroup, *AutoSearchPortsBox, *AutoExchangeGroup;
  QLineEdit *GraphicEdit, *TeleSettingEdit;
  QLabel* PreviewImage = nullptr;  // the user graphic when its file exists
  TNumEdit *BackupEdit, *FilterDepthEdit, *SearchLoopEdit, *PingTimeoutEdit, *DevideMinEdit, *DevideSecEdit,
      *DataTimeoutEdit, *AckTimeoutEdit, *CharSendDelayEdit, *CharReadDelayEdit, *PortSettEdit, *PortDatenEdit,
      *TeleCOMEdit, *TeleCounterOKBorderEdit;
  QPushButton *ActivateButton, *DefaultTimingsButton, *DeleteButton;
  std::vector<std::pair<int, QCheckBox*>> AdCheck, DLCheck;
  QTableWidget* SoftDashGrid = nullptr;

  void ComBoxChange(int Row);
  void ActivateTimingsClick();
  void SetDefaultTimingsClick();
  void DeleteBoardClick();
  // Leaving an address field (each way: Tab, a click, Enter, OK): it shows
  // the address cleaned, which the row holds.
  void LeaveTcpAddress(int Row);
  // The board files' rows; with KeepShownKeys a board still listed keeps
  // the key the window shows for it, else its key comes from the settings.
  void FillSoftDashGrid(bool KeepShownKeys);

 private:
  void ShowPortRow(int Row);
  void ShowPreview();
  void ShowTimings();
  void MarkUser(commparams::Control Control);
};
