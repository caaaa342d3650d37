#pragma once
// The kit frame's three display sheets (mini, big, midi): the display's
// screen values, sent at once, and its eight shift-light steps. The kit
// frame owns one instance and calls it from SetData, GetData and Unload.
#include <QObject>

class QTabWidget;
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
  // Refills the visible sheets without change events.
  void UpdateDashValues();
  // The display part of the frame's GetData.
  void GetData();
  // Unload: hides every sheet and forgets the display.
  void Hide();
  // The visible sheet, in the order mini, midi, big; nil when none.
  QWidget* VisibleSheet() const;

  bool RPM_WithoutAdditional = false;

 private:
  QTabWidget* pages_;
  bool& codedChange_;
};
