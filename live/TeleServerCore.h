#pragma once
// TTeleServerCore: the telemetry server without its window. It serves the
// radio logger's setting on the setting port and the current values as
// float packages on the data port, runs the server cycle and keeps the
// connection log (the window shows it).
//
// Everything runs in the thread that owns the core (a Qt event loop);
// sockets are written without waiting, so a slow or silent viewer never
// holds up the cycle or the other viewers. Only the radio read thread runs
// elsewhere, and it meets the core only through the ring buffer.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/TelemetryReadThread.h"
#include "live/RadioInput.h"
#include "live/RingBuffer.h"

class QTcpServer;
class QTcpSocket;
class QTimer;
class TBasicLogger;
class TLDataSourceComm;
class T_Channel;

// The server's [Telemetry] settings. The five cycle and link values are
// read with the value of the last read as default, so a value read once
// stays the default for later server windows of the same run.
struct TTeleServerSettings {
  int SettingPort = 20001;
  int DataPort = 20000;
  int ServerCycleTime = 10;
  int ServerSendDecrement = 1;
  TRadioLinkSettings Link;
};
TTeleServerSettings ReadTeleServerSettings();

// One network interface as the caption's address choice sees it.
struct TServerInterface {
  bool Up = false;
  bool Loopback = false;
  std::vector<std::string> Ipv4;  // dotted addresses
};
// The first IPv4 address of an up, non-loopback interface, else 127.0.0.1.
std::string CaptionAddress(const std::vector<TServerInterface>& Interfaces);
std::vector<TServerInterface> SystemInterfaces();

// A text received from a peer: whether it is a setting request, and its
// refresh time (at least 10, a multiple of 10) when it names a number.
struct TSettingRequest {
  bool IsRequest = false;
  bool HasNumber = false;
  int RefreshTime = 0;
};
TSettingRequest ParseSettingRequest(const std::string& Text);
// Received text as the log shows it: at most 200 characters, control bytes
// as ".".
std::string ShownReceivedText(const std::string& Text);
// 0x2d, the count, the floats (little-endian), their byte sum, 0xD2.
std::string BuildDataPackage(const std::vector<float>& Values);

// The vector size of a logger's setting as the recorded data gives it,
// installed by the recorded-data layer; a new server core starts with it.
// Without one the channels' own layout gives the size.
void SetTeleServerVectorSize(std::function<int(TBasicLogger&)> Fn);
std::function<int(TBasicLogger&)> CurrentTeleServerVectorSize();

constexpr int kMaxServedRadioChannels = 251;
constexpr int kMemoLines = 2000;
constexpr int kSettingReplyTimeoutMs = 2500;

class TTeleServerCore {
 public:
  // The logger and its data source are not owned; the data source may be
  // absent (then there is no port to purge or stop).
  TTeleServerCore(TBasicLogger& Logger, TLDataSourceComm* DataSource, const TTeleServerSettings& Settings,
                  TMillisecondClock Clock = MonotonicMilliseconds);
  ~TTeleServerCore();
  TTeleServerCore(const TTeleServerCore&) = delete;
  TTeleServerCore& operator=(const TTeleServerCore&) = delete;

  // ---- outside hooks ----
  std::function<void(const std::string& Line)> OnMemo;  // a new connection-log line
  std::function<void()> OnStatistics;                   // counters or rate changed
  // The vector size of the logger's setting; without one the channels'
  // own layout gives it.
  std::function<int(TBasicLogger&)> VectorSize;

  enum class TSetupResult { Ok, NoChannels, TooManyChannels };
  // Served channel list, decode tables, setting text, served values and the
  // (paused) read thread. Setting requests that came before are answered
  // now, and a data client that came before gets the radio values. When it
  // fails both ports are closed: there is nothing to serve.
  TSetupResult SetChannels();
  // Both servers listen on every address. False when one could not
  // (memo and error line given).
  bool StartListening();
  void StopListening();
  // Stops everything the window's close stops (timer, servers, read thread,
  // callbacks).
  void Shutdown();

  // One server cycle.
  void TransmitTick();
  // The diagnostic hot keys: Ctrl+Alt+C, D (dump to FileName), R, L.
  void RestartAverage();
  bool DumpRing(const std::string& FileName);
  void ResetRing() { ring_->Reset(); }
  void ActivateRawLog();
  // A checked package reported by the device layer's own decoder (1035).
  void SingleRaPackageProcessed(std::int64_t WParam);
  // Closes setting connections whose reply made no progress for 2500 ms
  // (also run by a timer of its own).
  void CheckSettingTimeouts();

  // ---- state ----
  TKomRingPuffer& Ring() { return *ring_; }
  TRadioInput& Radio() { return radio_; }
  const std::vector<std::string>& SettingText() const { return settingText_; }
  const std::vector<float>& SingleArray() const { return singleArray_; }
  std::uint16_t SettingPortInUse() const;
  std::uint16_t DataPortInUse() const;
  int DataClientCount() const { return static_cast<int>(dataClients_.size()); }
  int SettingClientCount() const { return static_cast<int>(settingClients_.size()); }
  int CurrentRefreshTime() const { return currentRefreshTime_; }
  int WantedRefreshTime() const { return wantedRefreshTime_; }
  bool TransmissionTimerActive() const { return timerActive_; }
  std::uint32_t ServPCount() const { return servPCount_; }
  double AverageCycleTime() const;  // ms, 0 before the first cycle
  std::int64_t TimerEventCounter() const { return timerEventCounter_; }
  const std::deque<std::string>& MemoLines() const { return memo_; }
  TTelemetryReadThread* ReadThread() const { return readThread_.get(); }
  std::int64_t PendingSettingBytes() const;  // unsent reply bytes of all setting connections
  std::int64_t MaxPendingDataBytes() const;  // the largest unsent data of one client
  int RepliesSent() const { return repliesSent_; }
  std::uint64_t SkippedPackages() const { return skipped_; }  // packages not queued for a slow client

 private:
  struct DataClient {
    QTcpSocket* Socket;
    std::string Address;
    int SendCounter, SendCounterValue;
    bool Stalled = false;
  };
  struct SettingClient {
    QTcpSocket* Socket;
    std::string Address;
    std::int64_t LastProgress = 0;
    bool IgnoredNoted = false;  // the memo told of a request ignored during this reply
    int HeldRefreshTime = 0;    // a request that came before the channel setup (0: none)
  };

  void Memo(const std::string& Text);  // time + " " + text
  void AcceptSetting();
  void AcceptData();
  void ReadSetting(QTcpSocket* Socket);
  void AnswerSettingRequest(SettingClient& Client, int RefreshTime);
  // Closes both servers and every connection.
  void CloseConnections();
  void SendSettingText(SettingClient& Client, int RefreshTime);
  void AddDataClient(QTcpSocket* Socket, const std::string& Address);
  void RemoveDataClient(QTcpSocket* Socket, const std::string& Address);
  void RemoveSettingClient(QTcpSocket* Socket);
  void StartTransmissionTimer();
  void StopTransmissionTimer();
  void ChannelValueChanged(T_Channel& Channel);
  void UpdateServerClock();
  void SetServerChannel(int FromEnd, std::uint32_t Raw);
  void PurgePort();

  TBasicLogger& logger_;
  TLDataSourceComm* dataSource_;
  const TTeleServerSettings settings_;
  const TMillisecondClock clock_;
  std::unique_ptr<TKomRingPuffer> ring_;
  TRadioInput radio_;
  std::unique_ptr<QTcpServer> settingServer_, dataServer_;
  std::unique_ptr<QTimer> cycleTimer_, timeoutTimer_;
  std::vector<DataClient> dataClients_;
  std::vector<SettingClient> settingClients_;
  std::vector<std::string> settingText_;
  std::vector<float> singleArray_;
  std::deque<std::string> memo_;
  std::unique_ptr<TTelemetryReadThread> readThread_;
  int wantedRefreshTime_ = 0;
  int currentRefreshTime_ = 10;
  bool timerActive_ = false;
  std::uint32_t servPCount_ = 0;
  std::int64_t startOfTimerTime_ = 0;
  std::int64_t timerEventCounter_ = 0;
  bool channelsSet_ = false;
  int repliesSent_ = 0;
  std::uint64_t skipped_ = 0;
};
