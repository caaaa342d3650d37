/*
 * Copies program settings into atomics, which can be read while a later call of ReadStartValues
 * overwrites them.
 */
#include "app/StartValues.h"

#include "frame/ParamHandler.h"
#include "comm/DeviceProtocol.h"
#include "comm/LiveValueDecoder.h"
#include "settings/ChannelValues.h"

std::atomic<int> TrendHystereseCount{20};
std::atomic<int> TrendHystereseTime{500};
std::atomic<int> FilterDepth{5};

void ReadStartValues() {
  TrendHystereseCount = GetHystereseCount();
  TrendHystereseTime = GetHystereseTime();
  FilterActive = GetFilterActive();
  FilterDepth = GetFilterDepth();
  LogLiveValueBytes = GetWriteErrorsToProtocol();
  DataWaitTime = GetMaxWaitTime();
  // Without program settings the time-out is 500, the same value a missing entry gives.
  const int ack = ParamHandler ? ParamHandler->IniFile->ReadInteger("COM", "DefaultAckTimeout", 500) : 500;
  DefaultAckTimeout = ack;
}
