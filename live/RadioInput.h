#pragma once
// TRadioInput: the radio telemetry packages of a logger, taken from the ring
// buffer, checked and spread over the channels of the served list, with the
// link-quality counter that becomes the TeleStatus channel.
//
// Package: 0x2d, 10-bit data length (= vector length V), ident 0, 20-bit
// package number, V vector bytes, check word (high byte first) that makes
// the byte sum of the package 1 modulo 65536.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "live/RingBuffer.h"

class T_Channels;

// The link-quality counter's [Telemetry] settings.
struct TRadioLinkSettings {
  int CounterMaximum = 100;   // ServerCounterMaximum
  int ReceiveIncrement = 8;   // ServerReceiveIncrement
  int OKBorder = 80;          // ServerOKBorder
};

// Joins 16-bit HI/LO channel pairs (names ending in "HI" and "LO", the same
// stem, the same rounded sampling rate) into one 32-bit channel, in the
// byte order of the logger, and drops the other half from the list (the
// telemetry server's form; the board keeps both halves, live/HiLoMerge.h).
void MergeRadioHiLoChannels(T_Channels& List, bool IntelFormat, int Compression);

// The vector size of a list of channels as the spreading consumes it.
int LayoutVectorSize(const T_Channels& List);

class TRadioInput {
 public:
  TRadioInput();

  // Decode tables for the first ChannelCount channels of List (the
  // switched-on, joined channels); the list must outlive the input.
  void SetChannels(T_Channels& List, int ChannelCount, int VectorLength);

  // Takes one package per call and, when more than MaxBacklog complete
  // packages are still queued, more (oldest first) until at most that many
  // remain. Returns the number of packages taken.
  int ProcessRingBuffer(TKomRingPuffer& Ring);
  // Checks one package and spreads its vector; true for a good package.
  bool CheckRadioPackage(const std::string& Package);
  void DistributeVector();

  // The statistics of one checked package (message 1035: 1 good, else bad).
  void SingleRaPackageProcessed(std::int64_t WParam);
  // Once per server cycle: the counter falls by one while above 0.
  void CycleTick();

  // Where the check reports a package (message 1035). Without one the
  // statistics are applied at once.
  std::function<void(bool Good)> Notice;
  // Called after a statistics change (labels, TeleStatus).
  std::function<void()> StatisticsChanged;

  TRadioLinkSettings Link;
  static constexpr int MaxBacklog = 5;

  // Decode tables and statistics (read by the window and the tests).
  int VectorLength = 0;
  int PackageLength = 9;
  int MaxOversampling = 0;
  std::vector<int> OvrCount;
  int AnzahlEingeschaltet = 0;
  std::vector<int> BytesPerValue;
  std::vector<int> Counts;
  std::string PackageBuffer;
  std::string Vector;
  int LastPackageNumber = -1;
  int TeleStatusValue = 0;
  int TeleTransmissionCounter = 0;
  int OKPackages = 0;
  int BadPackages = 0;
  std::uint64_t DroppedBytes = 0;

 private:
  void RecomputeStatus();
  T_Channels* list_ = nullptr;
  bool shortVectorLogged_ = false;
};
