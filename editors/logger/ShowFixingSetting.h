#pragma once
// "Dealer/Factorysetting": the dealer or factory setting text of a logger,
// shown modally; Escape, Enter and "&OK" close it.
#include <QDialog>

#include <string>

class QPlainTextEdit;

class TfShowFixingSetting : public QDialog {
 public:
  explicit TfShowFixingSetting(QWidget* Owner = nullptr);
  QPlainTextEdit* Memo;
};

// Creates the window owned by Owner, shows the text modally and frees it.
void ShowFixingSetting(QWidget* Owner, const std::string& Text);
