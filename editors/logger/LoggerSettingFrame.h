#pragma once
// The logger setting frame on the main window's page "LoggerSeite": the
// logger-wide part of one logger's setting, page by page. What each control
// shows and writes back is decided by LoggerPages, MemoryBar,
// StartConditions and Replay; the frame only shows it, reports each user
// change to the main window (1046/1000) and writes every page back in
// GetData.
#include <QFrame>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editors/logger/DisplayPages.h"
#include "editors/logger/LoggerPages.h"
#include "editors/logger/MemoryBar.h"
#include "editors/logger/Replay.h"
#include "editors/logger/StartConditions.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QSlider;
class QTabWidget;
class QTableWidget;
class QFormLayout;
class TBasicLogger;
class TNumEdit;
class TPictureEdit;
class QTimer;
class TFlashPatternFrame;
class TShiftLightModuleFrame;

// Set by ShowLogger, cleared by StoreLogger; the main window clears it
// when it drops what its editors hold.
extern bool LoggerFrameFilled;

class TLoggerSettingFrame : public QFrame {
 public:
  explicit TLoggerSettingFrame(QWidget* parent = nullptr);
  ~TLoggerSettingFrame() override;

  TBasicLogger* Logger = nullptr;

  // Shows a logger after reading its replay state; nothing for none.
  void ShowLogger(TBasicLogger* aLogger, bool SetFirstPage = false);
  // Before the selection changes and before Apply: writes the frame back
  // when it holds a change not yet stored.
  void StoreLogger();
  // A change the user made (event 1000): the frame is written back at once
  // and stays filled for the next one.
  void StoreChange();
  // Fills every page (a null logger empties the frame).
  void SetData(TBasicLogger* aLogger, bool SetFirstPage);
  // Writes every page back into the logger's setting (never a calibration
  // file).
  void GetData(TBasicLogger* aLogger);
  void DrawMemoryBar();
  void SetRateArrayGroup();
  void SetDDDSheet();
  void SetLoggerTabSheets();
  void LoggerPageControlChange();
  // Places the group boxes of every page by their rules (centred, 10-pixel
  // gaps); run on every resize and whenever a box is shown or hidden.
  void FrameResize();
  // The user turned to another page (not while the frame fills itself);
  // LedPage when it is the LED page. The main window reads what the logger
  // still lacks.
  std::function<void(bool LedPage)> UserPageChanged;
  bool CodedChange() const { return fCodedChange; }
  void SetCodedChange(bool on) { fCodedChange = on; }

  // The shared change handler: posts 1046/1000 unless the frame fills.
  void NameEditChange();
  void NameEditExit();
  void Button1Click();  // "Insert System Time"
  void ReplayButtonClick(TReplayButton Button);
  void RecButtonClick();
  void DownloadButtonClick();
  // The host's Upload handler asks for the setting file of the download.
  std::optional<std::string> UploadOpenDialog();
  // Dashboard page: filled and stored with the frame; a screen bar's
  // movement sends its value 200 ms after the last one.
  void SetDisplayData();
  void GetDisplayData();
  void ScreenBarChange(TScreenChange Change);
  void ScreenTimerTimer();

  // Where the memory figures come from; the program sets them, tests too.
  static std::function<TRecordingFigures(TBasicLogger&)> RecordingTimes;
  static std::function<TVectorFigures(TBasicLogger&)> VectorSizeAndInterval;

  // Replaced by the old change flag of the main window: a user change was
  // reported since the last filling.
  bool HeldChange = false;
  bool ErrorTableCanBeShown = false;
  std::string ErrorTableFileName;
  bool ChangeSent = false;
  TReplayState Replay;

  // Controls the host and tests reach.
  QTabWidget* LoggerPageControl;
  std::array<QWidget*, kLoggerPageCount> Pages{};
  QLineEdit* NameEdit;
  QWidget* NameRow;
  QGroupBox* MemoryBarBox;
  QGroupBox *HardwareBox, *FirmwareBox, *BootBox;
  QGroupBox *DashboardBox, *ScreenBox;
  QPushButton *DownloadButton, *BitBtn1, *UploadButton, *EmptyButton;
  QLabel *MemorySizeLabel, *MemoryUsedLabel, *MemoryFreeLabel;
  QFrame *UntergrundPanel, *ProgressPanel, *MemoryPosBevel;
  QCheckBox* WrapCheckBox;
  QGroupBox* WrapAroundBox;
  QSlider* WrapSlider;
  QLabel *WrapNumberOfBlocksLabel, *WrapMemoryLabel, *WrapTimeLabel;
  QGroupBox* StartCondBox;
  QCheckBox* AutomaticModeBox;
  QRadioButton *DistanceButton, *TimeButton, *UserButton;
  TNumEdit* StartValueEdit;
  QLabel* DimensionLabel;
  QComboBox* ChannelNrBox;
  QGroupBox* ReplayGroup;
  std::map<TReplayDown, QPushButton*> ReplayButtons;
  QComboBox* SamplingCombo;
  QGroupBox* RateArrayGroup;
  QButtonGroup* RateButtons;
  QGroupBox* ModeGroup;
  std::array<QCheckBox*, 6> ModeBoxes{};
  QPushButton *FactoryButton, *DealerButton;
  QCheckBox* VarCANBox;
  QGroupBox *InfoLineGroup, *ModuleListGroup;
  QLineEdit* InfoLineEdit;
  QPlainTextEdit* ModuleListMemo;
  QComboBox* OpModeBox;
  QTableWidget* DebugGrid;
  TNumEdit *GapTrackLengthEdit, *GapExpLaptimeEdit;
  QCheckBox *GapUpdateBox, *GapResetBox;
  std::array<QLineEdit*, 6> ClockEdits{};
  // Masked and bounded as the device's fields hold them.
  std::array<TPictureEdit*, 3> AngleEdits{};
  TPictureEdit* RegressionEdit;
  std::array<QGroupBox*, AdditionalOpModeGroups> OpModeFrames{};
  std::array<QComboBox*, AdditionalOpModeGroups> OpModeCombos{};
  QLabel *DisplayStatusLabel, *PageCountLabel, *SegmentLabel;
  QComboBox* PageBox;
  QSlider *BackLightBar, *ContrastMatrixBar, *BrightnessBar, *ContrastSegmentBar;
  QTimer* ScreenTimer;
  TScreenChange ScreenChange = TScreenChange::None;
  TFlashPatternFrame* FlashPatternFrame;
  TShiftLightModuleFrame* ShiftLightModuleFrame;
  // The value label of each caption, per page.
  std::map<std::string, QLabel*> StatusValues, MemoryValues, VersionValues, CommValues, ChannelValues, DDDValues;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildGeneralPage(QWidget* page);
  void BuildPages();
  void BuildDashboardPage(QWidget* page);
  void FillStartConditions();
  // The wrap-around box as the setting holds it (the slider's range too).
  void UpdateWrapAroundBox(const TWrapAroundView& View);
  void ShowReplayState();
  void ArrangeAddOpModes();
  void PlacePage(int page);
  QGroupBox* AddPageBox(int page, const char* caption = "");
  void SetErrorLabel();
  void StartChoiceClick();
  void StartValueEditChange();
  void StartValueEditExit();
  // The threshold field as leaving it corrects it; true when it changed.
  bool CorrectStartValue();
  void MountPosEditExit();
  void GapEditExit();
  // A field left shows what the setting holds of it, unless it shows that
  // value already (Shown: the field's value, none when it holds none).
  static void ShowHeld(QLineEdit* Edit, std::optional<double> Shown, double Held, const QString& HeldText);
  bool PageShown(int page) const;
  bool ShownOnPage(const QWidget* w, int page) const;
  TSetting* Setting() const;

  bool fCodedChange = false;
  // The dashboard page as filled (page and bars): only what the user changed
  // since is stored, for a bar shows a held value beyond its range clamped.
  std::array<int, 5> dashShown_{};
  std::array<int, 5> DashShown() const;
  // The start threshold last shown as a number: a field left empty shows it
  // again, and it is what is stored.
  QString startValueHeld_;
  // The threshold was typed since it was shown or last left.
  bool startValueTyped_ = false;
  // The boxes stacked on the plain pages, top to bottom.
  std::array<std::vector<QWidget*>, kLoggerPageCount> pageBoxes_;
  TStartConditions start_;
  TGapChannels gap_;
};
