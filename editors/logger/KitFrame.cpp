#include "editors/logger/KitFrame.h"

#include "comm/LoggerSearchThread.h"

TKitFrame::TKitFrame(QWidget* parent) : QFrame(parent) {}

void TKitFrame::SetData(const TObjectId& aSystem, int Address, bool) {
  System = aSystem;
  PageAddress = Address;
}

void TKitFrame::SetFullLoginReadSet() { KitFullLoginAddresses.Clear(); }
