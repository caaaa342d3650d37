#pragma once
// The proxy question after a failed direct connection to the update server.
#include <QDialog>

#include "fetchora/Downloader.h"

class QLineEdit;

class TfGetProxySettings : public QDialog, public TProxyDialog {
 public:
  explicit TfGetProxySettings(QWidget* owner = nullptr);
  bool Ask(std::string& server, std::int32_t& port, std::string& user, std::string& password) override;

  QLineEdit* ServerEdit = nullptr;
  QLineEdit* PortEdit = nullptr;
  QLineEdit* UserEdit = nullptr;
  QLineEdit* PWEdit = nullptr;
};
