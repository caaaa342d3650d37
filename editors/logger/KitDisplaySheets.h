#pragma once
// The kit frame's three display sheets (mini, big, midi): the display's
// screen values, sent at once, and its eight shift-light steps. The kit
// frame owns one instance and calls it from SetData, GetData and Unload.
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

#include "editors/logger/DisplayPages.h"
#include "editors/logger/KitDisplayModel.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTabWidget;
class QTimer;
class QWidget;
class TBasicLogger;
class TLoggerSystem;

class TKitDisplaySheets : public QObject {
 public:
  // Adds the three sheets, hidden, to the kit frame's page control.
  // CodedChange is the frame's flag: while set, changes post and send nothing.
  TKitDisplaySheets(QTabWidget* Pages, bool& CodedChange, QObject* parent = nullptr);
  ~TKitDisplaySheets() override;

  // A rebuilding SetData of the frame: the system's display (nil when none)
  // gets its captions and picture prepared.
  void Prepare(TLoggerSystem* System, TBasicLogger* Display);
  // Shows the one sheet that fits the display, hides the others.
  void SetVisibility();
  // Refills the visible sheets without change events; a sheet the user
  // changed since the last GetData keeps what the user set, and a screen
  // send it waits for stays pending.
  void UpdateDashValues();
  // The display part of the frame's GetData.
  void GetData();
  // Unload: hides every sheet and stops a pending screen send; the display
  // is not touched again until the next Prepare. SetVisibility afterwards
  // shows the sheet of the display prepared last (the frame prepares the
  // sheets before it unloads its pages).
  void Hide();
  // The visible sheet, in the order mini, midi, big; nil when none.
  QWidget* VisibleSheet() const;
  // The frame's resize: on every sheet the screen box and below it, 10
  // pixels apart, the shift-light box, both centred in Width.
  void ArrangeBoxes(int Width);
  QGroupBox* ScreenBox(TKitDashKind Kind) const;
  QGroupBox* ShiftLightBox(TKitDashKind Kind) const;

  bool RPM_WithoutAdditional = false;

  // The sheets and their controls.
  QWidget* MiniDashSheet = nullptr;
  QWidget* BigDashSheet = nullptr;
  QWidget* MidiDashSheet = nullptr;
  QSlider* MDBackLightBar = nullptr;
  QSlider* MDBrightnessBar = nullptr;
  QSlider* BDBackLightBar = nullptr;
  QSlider* BDBrightnessBar = nullptr;
  QSlider* BDContrastMatrixBar = nullptr;
  QSlider* BDContrastSegmentBar = nullptr;
  QSlider* MidiDashBackLightBar = nullptr;
  QSlider* MidiDashBrightnessBar = nullptr;
  std::array<QLineEdit*, kShiftSteps> MDSLEdit{};
  std::array<QLineEdit*, kShiftSteps> BDSLEdit{};
  std::array<QLineEdit*, kShiftSteps> MidiDashSLEdit{};
  QLabel* MDPicture = nullptr;
  QLabel* BDPicture = nullptr;
  QLabel* MidiDashPicture = nullptr;
  QTimer* ScreenTimer = nullptr;
  TScreenChange ScreenChange = TScreenChange::None;

  // The sheets' show handlers (also run when a sheet becomes visible).
  void MiniDashSheetShow() { SheetShow(TKitDashKind::Mini); }
  void BigDashSheetShow() { SheetShow(TKitDashKind::Big); }
  void MidiDashSheetShow() { SheetShow(TKitDashKind::Midi); }
  // Change handlers of the bars and the shift-light fields.
  void BackLightBarChange(TKitDashKind Kind);
  void BrightnessBarChange(TKitDashKind Kind);
  void BDContrastMatrixBarChange();
  void MDSLEdit1Change();
  // A shift-light field left shows the step the display holds of it.
  void StepLeft(TKitDashKind Kind, int Step);
  void ScreenTimerTimer();

  // The files the pictures are loaded from (below the system folder's
  // "Bilder/", found without regard to case).
  static constexpr const char* kMiniDashPicture = "Telvano_MiniDash.BMP";
  static constexpr const char* kMidiDashPicture = "Telvano_MidiDash.BMP";

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  struct TSheet {
    QWidget* Sheet = nullptr;
    QSlider* BackLight = nullptr;
    QSlider* Brightness = nullptr;
    QSlider* Matrix = nullptr;   // big sheet only
    QSlider* Segment = nullptr;  // big sheet only
    std::array<QLineEdit*, kShiftSteps>* Steps = nullptr;
    QLabel* Picture = nullptr;
    QGroupBox* ScreenBox = nullptr;
    QGroupBox* ShiftLightBox = nullptr;
    QPointer<QWidget> Guard;  // the sheet while it exists
    bool Filled = false;  // filled for the display since the last Prepare
    // The user changed a bar or a step since the setting was last taken
    // from it: a refresh leaves the sheet as the user set it.
    bool Edited = false;
    // What the bars and the step fields showed when last filled or taken.
    TKitScreenValues Shown{};
    std::array<QString, kShiftSteps> ShownSteps{};
  };
  // The values the bars show (0 for bars the sheet lacks).
  static TKitScreenValues ShownValues(const TSheet& S);
  static constexpr int kBoxTop = 10;
  static constexpr int kBoxGap = 10;
  void BuildSheet(TKitDashKind Kind, TSheet& S);
  void ArrangeBoxes(TSheet& S, int Width);
  TSheet* SheetOf(TKitDashKind Kind);
  const TSheet* SheetOf(TKitDashKind Kind) const;
  bool SheetShown(const TSheet& S) const;
  void SetSheetShown(TSheet& S, bool On);
  void SheetShow(TKitDashKind Kind);
  void Fill(TKitDashKind Kind);
  void ScreenBarChange(TScreenChange Change, TKitDashKind Kind);
  void PostChanged();
  std::int64_t DisplayId() const;
  void LoadPictures();

  QPointer<QTabWidget> pages_;
  bool& codedChange_;
  TSheet mini_, big_, midi_;
  TLoggerSystem* system_ = nullptr;
  TBasicLogger* display_ = nullptr;
  TKitDashKind kind_ = TKitDashKind::None;
};
