#pragma once
// The folder of the pictures tests write for people to look at (never
// compared): one folder of the build beside the programs' folder, never the
// programs' folder itself.
#include <QDir>
#include <QString>

#include <string>

// test-pictures/<subfolder> of the build folder, made when missing.
inline QString TestPicturesFolder(const std::string& subfolder) {
  const QString folder = QDir::cleanPath(QString::fromStdString(std::string(TELVANO_BIN_DIR) + "/../test-pictures/" + subfolder));
  QDir().mkpath(folder);
  return folder;
}
