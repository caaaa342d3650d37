/*
 * Keeps settings in program-wide variables, mostly atomics that threads can read without a lock;
 * they hold built-in defaults until ReadStartValues overwrites them.
 */
#include "app/start/StartValues.h"

#include "app/core/ParamHandler.h"
#include "comm/DeviceProtocol.h"
#include "comm/LiveValueDecoder.h"

std::atomic<int> TrendHystereseCount{20};
std::atomic<int> TrendHystereseTime{500};
std::atomic<bool> FilterActive{false};
std::atomic<int> FilterDepth{5};
std::atomic<int> ReadChannelValueCycleTime{25};

namespace {
std::bitset<256> InitialStartAdresses() {
  std::bitset<256> s;
  for (int a : {17, 33, 49, 65}) s.set(a);
  return s;
}
}  // namespace

std::bitset<256> RecordingStartAdresses = InitialStartAdresses();
std::atomic<int> AdditionalStartAdress{17};

// The bitset is not atomic, so call this before other threads read it. A repeated call changes
// nothing.
void AddStartAdress81() {
  RecordingStartAdresses.set(81);
  AdditionalStartAdress = 81;
}

void ReadStartValues() {
  TrendHystereseCount = GetHystereseCount();
  TrendHystereseTime = GetHystereseTime();
  FilterActive = GetFilterActive();
  FilterDepth = GetFilterDepth();
  ReadChannelValueCycleTime = GetReadChannelValueCycleTime();
  LogLiveValueBytes = GetWriteErrorsToProtocol();
  DataWaitTime = GetMaxWaitTime();
  // 500 applies both without program settings and when the entry is missing.
  const int ack = ParamHandler ? ParamHandler->IniFile->ReadInteger("COM", "DefaultAckTimeout", 500) : 500;
  DefaultAckTimeout = ack;
}
