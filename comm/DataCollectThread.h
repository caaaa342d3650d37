#pragma once
// TDataCollectThread: gathers a fixed number of bytes from a transport for
// the memory download while the GUI thread waits. It runs one request at a
// time: WaitForCollectedData hands it the count and wakes it, the thread
// reads until the count is there or the line has been quiet for the
// collect gap, then publishes the result and pauses in one step, so the
// waiting caller can never miss the end of a request. One process-wide
// instance serves the download.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/PausableThread.h"

class TComm;

class TDataCollectThread : public platform::PausableThread {
 public:
  // Created paused; the transport is not owned.
  TDataCollectThread(TComm* aComm, int aCollectTimeOutTime);
  ~TDataCollectThread() override;

  TComm* const Comm;
  const int CollectTimeOutTime;  // ms without a new byte that end a request

  int NumberOfBytesToRead() const { return fNumberOfBytesToRead; }
  // Only while the thread is paused: (re)allocates the buffer when its size
  // changes, zeroes it and clears DatenGelesen.
  void SetNumberOfBytesToRead(int n);

  bool DatenGelesen() const { return datenGelesen_.load(); }
  int AnzahlGelesen() const { return anzahlGelesen_.load(); }
  // The buffer of the last request (read it while the thread is paused).
  const std::vector<std::uint8_t>& Data() const { return data_; }

  // The data phase of the last request: the bytes that came after the first
  // read and the seconds from that read to the last one (download
  // statistics and benchmarks).
  struct TDataPhase {
    int Bytes = 0;
    double Seconds = 0;
  };
  TDataPhase DataPhase() const { return phase_; }

  // Ends the running request early with the bytes it has (any thread).
  void Cancel() { cancelled_.store(true); }

  // Runs one request and waits for its end: true when Count bytes came.
  // While waiting, the GUI thread's events are handled when a pump is
  // installed. Copies what came (at most Count bytes) to Buffer.
  bool Collect(int Count, void* Buffer);

 protected:
  void Execute() override;

 private:
  int fNumberOfBytesToRead = 0;
  std::vector<std::uint8_t> data_;
  std::atomic<bool> datenGelesen_{false};
  std::atomic<int> anzahlGelesen_{0};
  std::atomic<bool> cancelled_{false};
  TDataPhase phase_;  // written by the thread while a request runs
};

// The collect gap for a transport: 2000 ms; on a native, FTDI or Bluetooth
// serial port at a rate other than 0 and 19200: Round(576000000 / rate);
// on TCP [COM] "TCPDownloadTimeOut" (2000).
int CollectTimeOutFor(TComm& Comm);

// Replaces the process-wide instance by a new one on Comm.
void CreateDataCollectThread(TComm* Comm);
// Ends and frees the process-wide instance.
void FreeDataCollectThread();
TDataCollectThread* DataCollectThread();

// One request on the process-wide instance; false when there is none or
// fewer than Count bytes came (the shortfall is logged). Buffer has room
// for Count bytes.
bool WaitForCollectedData(int Count, void* Buffer);
