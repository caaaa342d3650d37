#pragma once
// The kit frame on the main window's page "KitSeite" (the program acting as
// kit system). For now it keeps the system and device page it shows; its
// tiles come with the kit editor, which keeps these operations and calls.
#include <QFrame>

#include "comm/ObjectIds.h"

class TKitFrame : public QFrame {
 public:
  explicit TKitFrame(QWidget* parent = nullptr);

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

  TObjectId System;
  int PageAddress = -1;
  int GetDataCalls = 0, RefreshCalls = 0, DashUpdates = 0;
  // Set after each Apply: the values are read again when a system is shown.
  bool ReloadNeeded = false;
};
