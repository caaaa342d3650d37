/*
 * Collects a requested number of bytes on a thread of its own that pauses between requests.
 * Collect waits for the pause, sets up buffer and count, resumes the thread and waits for the next
 * pause; Execute polls the transport and ends the request when the count is reached, the line goes
 * quiet or Cancel was called. The buffer and count are plain members, so they are touched from
 * outside only while the thread is paused. A mutex guards the pointer to the process-wide
 * instance, not the requests running on it.
 */
#include "comm/DataCollectThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "comm/LinkHelpers.h"
#include "frame/ParamHandler.h"
#include "comm/Comm.h"
#include "comm/MainThreadPump.h"
#include "comm/PortDiscovery.h"
#include "comm/Serial.h"
#include "comm/TcpCom.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

TDataCollectThread::TDataCollectThread(TComm* aComm, int aCollectTimeOutTime)
    : Comm(aComm), CollectTimeOutTime(aCollectTimeOutTime) {}

// The thread must end here, while data_ and the atomics that Execute uses still exist.
TDataCollectThread::~TDataCollectThread() { TerminateAndWait(-1); }

void TDataCollectThread::SetNumberOfBytesToRead(int n) {
  n = std::max(n, 0);
  if (data_.size() != static_cast<std::size_t>(n)) {
    data_.assign(static_cast<std::size_t>(n), 0);
  } else {
    std::fill(data_.begin(), data_.end(), 0);
  }
  fNumberOfBytesToRead = n;
  datenGelesen_ = false;
}

void TDataCollectThread::Execute() {
  using clock = std::chrono::steady_clock;
  std::uint32_t last = GetMilliseconds();
  int got = 0;
  int firstChunk = 0;
  clock::time_point firstAt, lastAt;
  datenGelesen_ = false;
  while (!Terminated()) {
    const int wanted = fNumberOfBytesToRead - got;
    int n = 0;
    bool readFailed = false;
    // Asking for no more than is already queued keeps ReadComm from waiting for bytes, and the cap
    // at wanted keeps the write inside data_.
    if (Comm && wanted > 0) n = static_cast<int>(std::min<std::uint32_t>(Comm->BytesInQueue(), static_cast<std::uint32_t>(wanted)));
    if (n > 0) {
      int received = 0;
      if (Comm->ReadComm(n, received, data_.data() + got) && received > 0) {
        lastAt = clock::now();
        if (got == 0) {
          firstChunk = received;
          firstAt = lastAt;
        }
        got += received;
        // Each successful read restarts the quiet time, so the time-out limits the gap between
        // bytes and not the whole request.
        last = GetMilliseconds();
      } else {
        readFailed = true;
      }
    } else {
      // Never a busy loop: at least a millisecond between looks at the line.
      Sleep(Comm && Comm->CharSendDelay > 0 ? Comm->CharSendDelay : 1, false);
    }
    // Published before the end check, so a waiting caller finds the final count once the thread
    // pauses.
    anzahlGelesen_ = got;
    const bool complete = got >= fNumberOfBytesToRead;
    // The line is quiet only when nothing waits in the queue after the
    // time-out: a thread that slept longer than that (a loaded machine) has
    // bytes to take, not a silent device. Bytes that cannot be read do not
    // hold it.
    const bool quiet = MillisecondsSince(last) > static_cast<std::uint32_t>(std::max(CollectTimeOutTime, 0)) &&
                       (readFailed || !(Comm && Comm->BytesInQueue() > 0));
    if (complete || quiet || cancelled_.load()) {
      SuspendSelf([&] {
        // The first read only marks the start of the timing, so its bytes are left out: 100 bytes
        // first and 1000 in total give 900 bytes over the time from first to last read.
        phase_.Bytes = got - firstChunk;
        phase_.Seconds = got > 0 ? std::chrono::duration<double>(lastAt - firstAt).count() : 0;
        datenGelesen_ = true;
      });
      // Runs after the next Resume: count and quiet time start afresh, otherwise the time spent
      // paused would count as silence.
      got = 0;
      datenGelesen_ = false;
      last = GetMilliseconds();
    }
  }
}

bool TDataCollectThread::Collect(int Count, void* Buffer) {
  // A request starts only on a paused thread (never started counts).
  WaitUntilSuspended(-1);
  if (Finished()) return false;
  SetNumberOfBytesToRead(Count);
  // Cleared while the thread is paused, so a Cancel meant for an earlier request does not end this
  // one.
  cancelled_ = false;
  Resume();
  WaitUntilSuspended(-1, MainThreadMessagePump());
  const int got = std::min(AnzahlGelesen(), Count);
  if (got > 0 && Buffer) std::memcpy(Buffer, data_.data(), static_cast<std::size_t>(got));
  if (got < Count) {
    ProtError("Wanted number of bytes: " + IntToText(Count) + " Received number: " + IntToText(AnzahlGelesen()));
  }
  return AnzahlGelesen() >= Count;
}

int CollectTimeOutFor(TComm& Comm) {
  int timeout = 2000;
  if (dynamic_cast<TSerial*>(&Comm)) {
    const int port = PortNumberOfName(Comm.CommName);
    const int kind = port >= 0 ? GetPortType(port) : 0;
    const int rate = Comm.BaudRate();
    if ((kind == kPortNative || kind == kPortFtdi || kind == kPortBluetooth) && rate != 0 && rate != 19200) {
      // At 115200 baud this gives 5000 ms, at 9600 it gives 60000 ms; 19200 keeps the default of
      // 2000.
      timeout = static_cast<int>(std::nearbyint(576000000.0 / rate));
    }
  } else if (dynamic_cast<TTcpCom*>(&Comm)) {
    timeout = GetTCPDownloadTimeOut();
  }
  return timeout;
}

namespace {
std::mutex g_collectMutex;
std::unique_ptr<TDataCollectThread> g_collect;
}  // namespace

void CreateDataCollectThread(TComm* Comm) {
  const int timeout = Comm ? CollectTimeOutFor(*Comm) : 2000;
  ProtWrite("Creating DataCollectThread with timeout " + IntToText(timeout));
  auto fresh = std::make_unique<TDataCollectThread>(Comm, timeout);
  std::unique_ptr<TDataCollectThread> old;
  {
    std::lock_guard lock(g_collectMutex);
    // The old instance is moved out and destroyed after the lock is released, because its
    // destructor waits for the thread to end and would hold up everyone asking for the instance.
    old = std::move(g_collect);
    g_collect = std::move(fresh);
  }
}

void FreeDataCollectThread() {
  std::unique_ptr<TDataCollectThread> old;
  {
    std::lock_guard lock(g_collectMutex);
    old = std::move(g_collect);
  }
}

TDataCollectThread* DataCollectThread() {
  std::lock_guard lock(g_collectMutex);
  // The lock covers only reading the pointer; the instance lives until the next
  // CreateDataCollectThread or FreeDataCollectThread.
  return g_collect.get();
}

bool WaitForCollectedData(int Count, void* Buffer) {
  TDataCollectThread* thread = DataCollectThread();
  if (!thread) return false;
  return thread->Collect(Count, Buffer);
}
