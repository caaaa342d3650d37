#pragma once
// The kit frame on the main window's page "KitSeite" (the program acting as
// kit system). For now it keeps the system and device page it shows; its
// tiles come with the kit editor, which keeps these operations and calls.
#include <QFrame>

#include <memory>
#include <string>

#include "comm/ObjectIds.h"
#include "editors/logger/KitChannels.h"

class TIniDatei;

class TKitFrame : public QFrame {
 public:
  explicit TKitFrame(QWidget* parent = nullptr);
  ~TKitFrame() override;

  // Builds the kit pages for a system (named by its id).
  void SetData(const TObjectId& System, int Address, bool SystemWasUpdated);
  void GetData() { ++GetDataCalls; }
  void ReFresh() { ++RefreshCalls; }
  void SetPageByAdress(int Address) { PageAddress = Address; }
  void SendTransmitList() {}
  void UpdateDashValues() { ++DashUpdates; }
  void SetValues() {}
  // The addresses read completely at login (the search thread's
  // KitFullLoginAddresses), from the kit-channels ini.
  void SetFullLoginReadSet();

  // Opens the kit layout file (by default "KitChannels.ini" in the
  // application-data folder) and brings an older layout into the
  // per-device sections; Free saves and closes it.
  void CreateKitChannelsIni(const std::string& FileName = {});
  void FreeKitChannelsIni();
  // The open layout file, or nil.
  TKitChannels* KitChannels() const { return kitChannels_.get(); }

  // Bus address of the main logger shown last.
  static inline int KitMasterAddress = 0x11;

  TObjectId System;
  int PageAddress = -1;
  int GetDataCalls = 0, RefreshCalls = 0, DashUpdates = 0;
  // Set after each Apply: the values are read again when a system is shown.
  bool ReloadNeeded = false;

 private:
  std::unique_ptr<TIniDatei> kitChannelsIni_;
  std::unique_ptr<TKitChannels> kitChannels_;
};
