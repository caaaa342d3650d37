#pragma once
// The dialog that changes the hot key of a dashboard template.
#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QKeySequence>

class QKeySequenceEdit;
class QLabel;
class QPushButton;

class TfHotKey : public QDialog {
public:
  explicit TfHotKey(QWidget* owner = nullptr);
  // The field: one key chord; Alt as the only modifier is refused (the
  // field keeps its previous chord).
  void SetHotKey(int shortCut);
  int HotKey() const { return value_; }
  void SetTemplateName(const std::string& name);

  QLabel* NameLabel() const { return name_; }
  QKeySequenceEdit* HotKeyEdit() const { return edit_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  // Takes a chord the field shows but has not ended yet, then closes.
  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void Changed();
  // Shows the chord in the field without taking it as an entry.
  void Show(int shortCut);

  QLabel* name_ = nullptr;
  QKeySequenceEdit* edit_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  int value_ = 0;
  bool applying_ = false;
  // The field's chord as last taken or shown.
  QKeySequence taken_;
  // The field drops the keypad modifier of the keys it takes: the dialog
  // notes, per chord typed, whether its key came from the keypad.
  std::vector<bool> keypadChords_;
};

// Runs the dialog modally; tests replace it.
extern std::function<int(QDialog&)> RunHotKeyDialog;

// Shows the dialog for the template Caption preset with HotKey; HotKey gets
// the field's value whichever button closed it; true when "&OK" did.
bool AskHotKey(const std::string& caption, int& hotKey);
