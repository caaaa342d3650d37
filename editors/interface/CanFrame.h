#pragma once
// The CAN message layout sub-frame of the channel editor: identifier field,
// eight byte labels clicked least significant byte first, "Intel" /
// "Motorola", the AND mask and the float box. The decisions live in
// TCanLayout; this frame only shows its state and forwards the user's
// actions. Messages go over the main window; a change the user makes is
// reported with 1046 / 1000 for the selected node (the channel shown).
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "editors/interface/CanLayout.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TPictureEdit;

class TCanFrame : public QWidget {
 public:
  explicit TCanFrame(QWidget* parent = nullptr);

  void SetData(const TSetting& aSetting, T_Channel* aChannel);
  void GetData(TLoggerChannel& aChannel);
  void CheckId();
  // The channel editor's MUX / SID marks (an empty text clears a mark).
  void SetByteCaption(int tag, const std::string& caption);
  std::string ByteCaption(int tag) const;
  // Runs the byte click for the label with this tag (1..8).
  void ClickByteByTag(int tag);
  // The user clicked a byte label and the layout took the click; the
  // channel editor reports the change.
  std::function<void()> ByteLabelClicked;

  TCanLayout& Layout() { return layout_; }
  QLabel* ByteLabel(int tag) const { return tag >= 1 && tag <= 8 ? bytes_[tag - 1] : nullptr; }
  TPictureEdit* IdField() const { return idFeld_; }
  TPictureEdit* IdFieldLong() const { return idFeldLong_; }
  QRadioButton* IntelButton() const { return intel_; }
  QRadioButton* MotorolaButton() const { return motorola_; }
  QCheckBox* FloatBox() const { return floatBox_; }
  QGroupBox* MaskGroup() const { return maskGroup_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The byte numbers, captions, byte order and float mark as one text.
  std::string LayoutShown() const;
  void ShowState();
  void FormatClicked(TCanByteOrder order);

  TCanLayout layout_;
  bool filling_ = false;
  std::array<QLabel*, 8> bytes_{};
  QWidget* panel_ = nullptr;
  QLabel* idLabel_ = nullptr;
  QLabel* hexLabel_ = nullptr;
  TPictureEdit* idFeld_ = nullptr;
  TPictureEdit* idFeldLong_ = nullptr;
  QGroupBox* formatGroup_ = nullptr;
  QRadioButton* intel_ = nullptr;
  QRadioButton* motorola_ = nullptr;
  QGroupBox* maskGroup_ = nullptr;
  TPictureEdit* maskEdit_ = nullptr;
  QCheckBox* floatBox_ = nullptr;
};
