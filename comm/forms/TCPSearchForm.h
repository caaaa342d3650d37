#pragma once
// TfTCPSearch, "Search devices over TCP/IP": the address range in eight
// fields, the start button and the search protocol, over TTcpSearch.
#include <QDialog>

#include <array>

#include "comm/TcpSearch.h"

class QLineEdit;
class QPlainTextEdit;

class TfTCPSearch : public QDialog {
 public:
  explicit TfTCPSearch(QWidget* parent = nullptr);

  void done(int result) override;  // FormClose: the range is stored

 private:
  void Button1Click();
  void FieldsToSearch();

  TTcpSearch search_;
  std::array<QLineEdit*, 4> Start{};
  std::array<QLineEdit*, 4> Stop{};
  QPlainTextEdit* Memo;
};

void ShowTCPSearchWindow();
