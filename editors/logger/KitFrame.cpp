#include "editors/logger/KitFrame.h"

#include <filesystem>
#include <system_error>

#include "comm/LoggerSearchThread.h"
#include "frame/Translator.h"
#include "settings/IniDatei.h"

TKitFrame::TKitFrame(QWidget* parent) : QFrame(parent) {}

TKitFrame::~TKitFrame() { FreeKitChannelsIni(); }

void TKitFrame::CreateKitChannelsIni(const std::string& FileName) {
  FreeKitChannelsIni();
  const std::string name =
      !FileName.empty() ? FileName : (Translator ? Translator->AppDataPath() : std::string()) + "KitChannels.ini";
  // On a fresh account the folder does not exist yet, and every change is
  // saved at once.
  std::error_code ec;
  const auto folder = std::filesystem::path(name).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  kitChannelsIni_ = std::make_unique<TIniDatei>(name, false);
  kitChannels_ = std::make_unique<TKitChannels>(*kitChannelsIni_);
  kitChannels_->MigrateOlderLayout(KitMasterAddress);
}

void TKitFrame::FreeKitChannelsIni() {
  // Every change was saved when made; only a failed save is tried again.
  if (kitChannelsIni_ && kitChannelsIni_->SomethingChanged()) kitChannelsIni_->SaveToFile(kitChannelsIni_->FileName());
  kitChannels_.reset();
  kitChannelsIni_.reset();
}

void TKitFrame::SetData(const TObjectId& aSystem, int Address, bool) {
  System = aSystem;
  PageAddress = Address;
}

void TKitFrame::SetFullLoginReadSet() {
  KitFullLoginAddresses.Clear();
  if (kitChannels_)
    for (int address : kitChannels_->FullLoginAddresses()) KitFullLoginAddresses.Include(address);
}
