#pragma once
// The hexadecimal identifier prompt of the send identifier and DAQ pages:
// one identifier, or a start identifier and an increment for a range of
// rows. OK closes it only when the entry is in range and the caller's check
// passes; each failing check is shown. The check runs on values (the editor
// resolves its interface for each check), so no lock is held while the
// prompt is open.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "editors/interface/SendIdGrid.h"

class QLabel;
class QLineEdit;
class QTimer;

struct THexRequest {
  std::string Caption;
  std::string Label;
  bool Long = false;         // 8 digits (0..0x1FFFFFFF) instead of 3 (0..0x7FF)
  bool Range = false;        // start and increment for rows First..Last
  int First = 0, Last = 0;   // list positions
  std::int64_t Value = 0;    // start value in, entry out
  std::int64_t Increment = 1;
  // Value, increment, range error of the entry field -> result; empty: every
  // value passes.
  std::function<TIdCheck(std::int64_t, std::int64_t, bool)> Check;
};

// The range text of an identifier field.
std::string HexRangeText(bool Long);

class TFGetHex : public QDialog {
 public:
  TFGetHex(THexRequest& Request, QWidget* Parent = nullptr);

  QLineEdit* ValueField() const { return value_; }
  QLineEdit* IncrementField() const { return increment_; }
  // OK and Enter: closes with OK when the entry passes.
  bool TryOk();
  bool MessageOpen() const { return messageOpen_; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  static QLineEdit* HexField(std::int64_t Value, int Digits);
  void Show(const std::string& Text);
  THexRequest& request_;
  QLineEdit* value_ = nullptr;
  QLineEdit* increment_ = nullptr;
  QTimer* raise_ = nullptr;
  bool messageOpen_ = false;
};

// Shows the prompt modally; the request's value (and increment) receive the
// entries in either case. A range prompt stores the increment in the
// program settings whatever the result.
bool AskHexPrompt(QWidget* Owner, THexRequest& Request);
