#pragma once
// The alarm flash patterns of a display module: one tab per alarm priority
// ("0" ... "7"), one box of LED check boxes and the blinking time moved
// onto the active tab. FlashView decides what it shows.
#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QTabWidget;
class TBasicLogger;
class TNumEdit;

class TFlashPatternFrame : public QWidget {
 public:
  explicit TFlashPatternFrame(QWidget* parent = nullptr);

  void SetData(TBasicLogger* aLogger);
  // The active tab's record from the boxes.
  void GetData();

  TBasicLogger* Logger = nullptr;
  bool CodedChange = false;
  QTabWidget* PageControl;
  QGroupBox* FlashBox;
  std::array<QCheckBox*, 10> LEDBoxes{};
  TNumEdit* FlashTimeEdit;

 private:
  void LoadTab(int Tab);
  void LED1BoxClick();
  int shownTab_ = 0;
};
