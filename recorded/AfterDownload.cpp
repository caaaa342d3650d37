#include "recorded/AfterDownload.h"

#include <filesystem>
#include <mutex>

#include "comm/LoggerSystem.h"
#include "comm/MessageNotModal.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

namespace {
std::mutex beepLock;
std::function<void()> beep;
}  // namespace

void SetExclamationBeepFunction(std::function<void()> fn) {
  std::lock_guard<std::mutex> l(beepLock);
  beep = std::move(fn);
}

void ClearLoggerMemories(TLoggerSystem& System) {
  for (int i = 1; i <= System.LoggerAnzahl(); ++i) {
    TBasicLogger* logger = System.GetLogger(i);
    if (!logger || logger->IsConnectedOverCan() || !IsRecordingStartAdress(logger->LoggerAdresse())) continue;
    TLoggerDataSource* ds = logger->LoggerDataSource();
    if (!ds) continue;
    ds->SendAufzeichnungAus(logger->Setting);
    ds->LeereSpeicher(logger->Setting);
    if (GetActAsKitSystem()) ds->Reset(logger->LoggerAdresse(), -1);
    ds->ReadLoggerMemoryPointer(logger->Setting);
  }
}

void AfterGoodDownload(TLoggerSystem& System, bool KeepSearchSuspended) {
  if (!GetEmptyLoggerAfterDownload()) return;
  ClearLoggerMemories(System);
  for (int i = 1; i <= System.LoggerAnzahl(); ++i) {
    TBasicLogger* logger = System.GetLogger(i);
    if (!logger) continue;
    const auto serial = static_cast<std::uint32_t>(logger->Setting.LoggerSetting.Version.SerienNr);
    if (!HasSendSettingAfterDownload(serial)) continue;
    OpenStatusWindow("Auto send setting", 1);
    const std::string file = GetSendSettingAfterDownload(serial);
    const std::string name = logger->LoggerName();
    ProtWrite("Auto send setting after download: Trying to send " + file + " to device " + name);
    ShowStatusLine(1, "Sending file " + file + " to device " + name);
    TLoggerDataSource* ds = logger->LoggerDataSource();
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
      const bool ok = ds && ds->LoadSettingFromFile(logger->Setting, file, false) &&
                      ds->WriteCompleteSetting(logger->Setting, true);
      if (ok) ProtWrite("Auto send setting after download: " + file + " successfully sent");
      else ProtError("Auto send setting after download: Failed to send " + file);
    } else {
      ProtError("Auto send setting after download: " + file + " not found!");
    }
    // Dropped from the queue however it went: a failing file is not sent
    // after every download again.
    SetSendSettingAfterDownload(serial, "", "");
    CloseStatusWindow();
  }
  std::function<void()> sound;
  {
    std::lock_guard<std::mutex> l(beepLock);
    sound = beep;
  }
  if (sound) sound();
  ShowAppMessageNotModal(nullptr, SettingsServices().TranslatorText(1000802), KeepSearchSuspended);
}
