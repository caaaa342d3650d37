#pragma once
// Moving CAN channels between the buses of one device, sending selected
// channels to another device of the system over the CAN bus, and one
// sampling rate for selected channels. The decisions live here; the three
// small windows only show these models (SendToForms.h).
//
// Bus numbers: a CAN channel's bus (P3 bits 0-3) counts the interfaces of
// kinds 1 and 6; the port prompt counts kinds 1, 4 and 6. PortToCanBus turns
// the one into the other, so that no number crosses between countings.
//
// Everything runs on the GUI thread; the writing entry points hold a
// TSearchSuspendGuard for their run.
#include <cstdint>
#include <string>
#include <vector>

class TBasicLogger;
class TLoggerSystem;
class T_Channel;

// The number of CAN buses (interfaces of kinds 1 and 6) and their names.
int CanBusCount(const TBasicLogger& Logger);
std::string CanBusName(const TBasicLogger& Logger, int Bus);
// The P3 bus of the interface that is port Port of the port prompt; -1 for
// a radio port or a port that does not exist.
int PortToCanBus(const TBasicLogger& Logger, int Port);

// ---------------------------------------------------------------------------
// The move window's model.
class TMoveCanChannelsModel {
 public:
  // Fills both lists. Equal buses: another source bus is chosen among the
  // device's own buses; a bus outside 0..N-1 is never selected.
  void SetLogger(TBasicLogger* Logger, int SourceBus, int DestBus);

  int BusCount() const { return busCount_; }
  std::vector<std::string> BusNames() const;
  int SourceBus() const { return source_; }
  int DestBus() const { return dest_; }
  bool OnlyUnused() const { return onlyUnused_; }

  const std::vector<T_Channel*>& Left() const { return left_; }
  const std::vector<T_Channel*>& Right() const { return right_; }
  // "  7  Name": the number right-aligned in three places, two blanks, the name.
  static std::string ItemText(const T_Channel& Channel);

  // Moves the items at these positions to the other list (sorted by text).
  void MoveRight(const std::vector<int>& Selected);
  void MoveLeft(const std::vector<int>& Selected);
  // The check box: writes both lists, then refills them.
  void SetOnlyUnused(bool On);
  // A new source bus; false (with form text 10000 shown, nothing changed)
  // when it is the destination bus.
  bool ChangeSource(int Bus);
  // OK: writes both lists and posts the refresh.
  void Accept();

 private:
  void Fill(std::vector<T_Channel*>& List, int Bus) const;
  void Apply(const std::vector<T_Channel*>& List, int Bus) const;
  static void Move(std::vector<T_Channel*>& From, std::vector<T_Channel*>& To, const std::vector<int>& Selected);

  TBasicLogger* logger_ = nullptr;
  int busCount_ = 0;
  int source_ = 0, dest_ = 0;
  bool onlyUnused_ = false;
  std::vector<T_Channel*> left_, right_;
};

// ---------------------------------------------------------------------------
// Sending channels.

bool HasCanChannels(const TBasicLogger& Logger);

// The devices of the system other than Source that have CAN channels, with
// their entry texts ("Name   (0x0A)").
struct TSendDestination {
  std::string Text;
  TBasicLogger* Logger = nullptr;
};
std::vector<TSendDestination> SendDestinations(const TLoggerSystem& System, const TBasicLogger& Source);

// Reorders Slots so that wide sources meet 32-bit slots and narrow ones
// 16-bit slots where such a slot comes later.
void MatchSlotWidths(const std::vector<T_Channel*>& Channels, std::vector<T_Channel*>& Slots);

// Sets up CAN channels of Dest on P3 bus DestBus to receive the given
// source channels, sent through the source's port SourceCanPort (port
// prompt counting). CopyAborted of the run state tells a cancel.
void SendChannelsTo(TBasicLogger& Source, TBasicLogger& Dest, std::vector<T_Channel*> Channels, int SourceCanPort,
                    int DestBus);

// ---------------------------------------------------------------------------
// Sampling rate of selected channels.

// The rates a channel can have: MainSampling / 1, 2, 4 ... 128 as texts
// without trailing zeros ("1000", ..., "62.5", "7.8125").
std::vector<std::string> SamplingRateTexts(double MainSampling);
// Writes Rate into every channel whose rate differs by more than 0.1 and
// reports each one; returns how many were changed.
int ApplySamplingRate(std::vector<T_Channel*>& Channels, double Rate);
