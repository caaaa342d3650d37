/*
 * Bridges a radio link to network viewers over two TCP ports. The read thread queues received
 * strings in ring_; TransmitTick lets radio_ decode them, the channels' change callbacks put the
 * values into singleArray_, and the tick sends that array as one package to the viewers that are
 * due. On the setting side, a request is answered with the text SetChannels prepared, and its
 * refresh time becomes the rate of data connections made afterwards. SetChannels has to succeed
 * before anything flows: until channelsSet_ is true, ticks do nothing and requests are held.
 * Shutdown takes the callbacks and the thread down again.
 */
#include "live/TeleServerCore.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "comm/BasicLogger.h"
#include "comm/DataSourceForwarders.h"
#include "comm/LDataSourceComm.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "comm/LiveValueDecoder.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"
#include "settings/SettingTextWriter.h"

namespace {
// The five unit-level values: a value read once stays the default.
TTeleServerSettings g_unitSettings;
// The constructor copies this into VectorSize, so a function installed later reaches only cores
// created after it.
std::function<int(TBasicLogger&)> g_vectorSize;

std::string TimeOfDay() { return QTime::currentTime().toString("hh:mm:ss").toStdString(); }

// A server listening on QHostAddress::Any may report an IPv4 peer as an IPv6-mapped address.
// toIPv4Address succeeds for that form too, so the log shows the dotted notation; a genuine IPv6
// peer keeps its own.
std::string PeerAddress(const QTcpSocket* s) {
  QHostAddress a = s->peerAddress();
  bool ok = false;
  const quint32 v4 = a.toIPv4Address(&ok);
  if (ok) return QHostAddress(v4).toString().toStdString();
  return a.toString().toStdString();
}
}  // namespace

void SetTeleServerVectorSize(std::function<int(TBasicLogger&)> Fn) { g_vectorSize = std::move(Fn); }
std::function<int(TBasicLogger&)> CurrentTeleServerVectorSize() {
  return g_vectorSize;
}

TTeleServerSettings ReadTeleServerSettings() {
  TTeleServerSettings s = g_unitSettings;
  s.SettingPort = GetSettingPort();
  s.DataPort = GetDataPort();
  // Without an ini file the five values stay as last read, or at the struct's defaults on the
  // first read. Both ports are asked for anew on each call.
  if (ParamHandler && ParamHandler->IniFile) {
    auto* ini = ParamHandler->IniFile;
    s.ServerCycleTime = ini->ReadInteger("Telemetry", "ServerCycleTime", s.ServerCycleTime);
    s.ServerSendDecrement = ini->ReadInteger("Telemetry", "ServerSendDecrement", s.ServerSendDecrement);
    s.Link.CounterMaximum = ini->ReadInteger("Telemetry", "ServerCounterMaximum", s.Link.CounterMaximum);
    s.Link.ReceiveIncrement = ini->ReadInteger("Telemetry", "ServerReceiveIncrement", s.Link.ReceiveIncrement);
    s.Link.OKBorder = ini->ReadInteger("Telemetry", "ServerOKBorder", s.Link.OKBorder);
  }
  g_unitSettings = s;
  return s;
}

std::string CaptionAddress(const std::vector<TServerInterface>& Interfaces) {
  for (const TServerInterface& i : Interfaces)
    if (i.Up && !i.Loopback && !i.Ipv4.empty()) return i.Ipv4.front();
  return "127.0.0.1";
}

std::vector<TServerInterface> SystemInterfaces() {
  std::vector<TServerInterface> out;
  for (const QNetworkInterface& qi : QNetworkInterface::allInterfaces()) {
    TServerInterface i;
    // IsUp also holds for an enabled adapter without a working link, so IsRunning is required as
    // well; otherwise CaptionAddress could offer an address nobody can reach.
    i.Up = qi.flags().testFlag(QNetworkInterface::IsUp) && qi.flags().testFlag(QNetworkInterface::IsRunning);
    i.Loopback = qi.flags().testFlag(QNetworkInterface::IsLoopBack);
    for (const QNetworkAddressEntry& e : qi.addressEntries())
      if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) i.Ipv4.push_back(e.ip().toString().toStdString());
    // An interface without an IPv4 address is still listed; CaptionAddress skips it because Ipv4
    // is empty.
    out.push_back(std::move(i));
  }
  return out;
}

// "GetSetting 47" gives 40, "GetSetting 3" and "GetSetting -5" give 10, and a trailing line end is
// trimmed away. A missing or non-numeric second word leaves IsRequest true but HasNumber false,
// and ReadSetting does not answer that.
TSettingRequest ParseSettingRequest(const std::string& Text) {
  TSettingRequest r;
  if (Text.compare(0, 10, "GetSetting") != 0 || Text.size() < 10) return r;
  r.IsRequest = true;
  // The second word, separated by blanks, trimmed of blanks and control bytes.
  std::size_t p = Text.find(' ');
  if (p == std::string::npos) return r;
  while (p < Text.size() && Text[p] == ' ') ++p;
  std::size_t e = Text.find(' ', p);
  std::string word = Text.substr(p, e == std::string::npos ? std::string::npos : e - p);
  while (!word.empty() && static_cast<unsigned char>(word.back()) <= ' ') word.pop_back();
  std::size_t b = 0;
  while (b < word.size() && static_cast<unsigned char>(word[b]) <= ' ') ++b;
  word.erase(0, b);
  // At most nine characters means at most 999999999, which fits an int, so stoi below cannot throw
  // for overflow.
  if (word.empty() || word.size() > 9) return r;
  std::size_t i = (word[0] == '-' || word[0] == '+') ? 1 : 0;
  // A sign alone has no digits and would make stoi throw.
  if (i == word.size()) return r;
  for (std::size_t k = i; k < word.size(); ++k)
    if (word[k] < '0' || word[k] > '9') return r;
  int value = std::stoi(word);
  if (value < 10) value = 10;
  r.HasNumber = true;
  // Rounds down to whole tens, because AddDataClient divides the refresh time by 10 to get its
  // cycle count.
  r.RefreshTime = value / 10 * 10;
  return r;
}

std::string ShownReceivedText(const std::string& Text) {
  std::string s = Text.substr(0, 200);
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would turn
  // into dots too; they are kept as received.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '.';
  return s;
}

// The one value 1.0 (bits 0x3F800000) gives 2D 01 00 00 80 3F BF D2: the sum 0x80 + 0x3F = 0xBF
// covers the float bytes only, not the start byte or the count.
std::string BuildDataPackage(const std::vector<float>& Values) {
  std::string p;
  p.reserve(Values.size() * 4 + 4);
  p.push_back(0x2d);
  // The count has a single byte. SetChannels keeps the list within 251 radio channels plus 4
  // server channels, 255 in all, so nothing is cut off here.
  p.push_back(static_cast<char>(Values.size() & 0xFF));
  std::uint8_t sum = 0;
  for (float v : Values) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) {
      // Shifting the bits instead of copying memory gives the low byte first on any host. The sum
      // simply wraps modulo 256.
      const auto byte = static_cast<std::uint8_t>(bits >> (8 * i));
      sum = static_cast<std::uint8_t>(sum + byte);
      p.push_back(static_cast<char>(byte));
    }
  }
  p.push_back(static_cast<char>(sum));
  p.push_back(static_cast<char>(0xD2));
  return p;
}

// Only wires things up: nothing listens before StartListening and nothing is served before
// SetChannels. ring_ is built from clock_, so clock_ must stay declared ahead of it in the class.
// An empty Clock falls back to the monotonic one.
TTeleServerCore::TTeleServerCore(TBasicLogger& Logger, TLDataSourceComm* DataSource,
                                 const TTeleServerSettings& Settings, TMillisecondClock Clock)
    : logger_(Logger),
      dataSource_(DataSource),
      settings_(Settings),
      clock_(Clock ? std::move(Clock) : MonotonicMilliseconds),
      ring_(std::make_unique<TKomRingPuffer>(65536, ReadRingBufferRates(), clock_)),
      settingServer_(std::make_unique<QTcpServer>()),
      dataServer_(std::make_unique<QTcpServer>()),
      cycleTimer_(std::make_unique<QTimer>()),
      timeoutTimer_(std::make_unique<QTimer>()) {
  VectorSize = g_vectorSize;
  radio_.Link = settings_.Link;
  radio_.StatisticsChanged = [this] {
    SetServerChannel(1, static_cast<std::uint32_t>(radio_.TeleStatusValue));
    if (OnStatistics) OnStatistics();
  };
  // Checked packages are reported after the cycle that took them, as the
  // device layer's own decoder does.
  radio_.Notice = [this](bool good) {
    // cycleTimer_ serves as the context object: a call still pending when the timer is destroyed
    // is dropped, so it cannot reach a core that is gone.
    QTimer::singleShot(0, cycleTimer_.get(), [this, good] { radio_.SingleRaPackageProcessed(good ? 1 : 0); });
  };
  // Qt's default coarse timer may deviate by some percent; the send rate is counted in these
  // ticks, so the precise type is used.
  cycleTimer_->setTimerType(Qt::PreciseTimer);
  // An interval of 0 would fire on every pass of the event loop, so 1 ms is the least.
  cycleTimer_->setInterval(std::max(1, settings_.ServerCycleTime));
  QObject::connect(cycleTimer_.get(), &QTimer::timeout, [this] {
    if (!dataClients_.empty()) TransmitTick();
  });
  timeoutTimer_->setInterval(100);
  QObject::connect(timeoutTimer_.get(), &QTimer::timeout, [this] { CheckSettingTimeouts(); });
  QObject::connect(settingServer_.get(), &QTcpServer::newConnection, [this] { AcceptSetting(); });
  QObject::connect(dataServer_.get(), &QTcpServer::newConnection, [this] { AcceptData(); });
}

TTeleServerCore::~TTeleServerCore() { Shutdown(); }

// The line is stored before OnMemo runs, so a listener that looks at MemoLines already finds it.
// Beyond kMemoLines the oldest lines go.
void TTeleServerCore::Memo(const std::string& Text) {
  const std::string line = TimeOfDay() + " " + Text;
  memo_.push_back(line);
  while (memo_.size() > kMemoLines) memo_.pop_front();
  if (OnMemo) OnMemo(line);
}

// Gives 0 while the server is not listening. With a configured port of 0 the system picks a free
// one, and this tells which.
std::uint16_t TTeleServerCore::SettingPortInUse() const { return settingServer_->serverPort(); }
std::uint16_t TTeleServerCore::DataPortInUse() const { return dataServer_->serverPort(); }

// Elapsed time divided by ticks: 1000 ms with 100 ticks gives 10. The check for zero avoids a
// division by zero right after a restart.
double TTeleServerCore::AverageCycleTime() const {
  if (timerEventCounter_ == 0) return 0;
  return static_cast<double>(clock_() - startOfTimerTime_) / static_cast<double>(timerEventCounter_);
}

void TTeleServerCore::PurgePort() {
  if (dataSource_) DataSourceClearComm(dataSource_);
}

// Replaces the logger's own channel list: afterwards it holds the switched-on channels, merged,
// followed by the four server channels. Slot i of that list is slot i of singleArray_ and of each
// data package, so the order must not change once this has run.
TTeleServerCore::TSetupResult TTeleServerCore::SetChannels() {
  TSetting& setting = logger_.Setting;
  if (!setting.ChannelSetting) setting.ChannelSetting.emplace();
  T_Channels& all = *setting.ChannelSetting;
  // Must come before the copying below, which takes the positions over from this list.
  all.UpdateRaPositions();
  T_Channels served;
  std::vector<int> on;
  for (int i = 0; i < all.Count(); ++i)
    if (all.GetObject(i)->SwitchedOn()) on.push_back(i);
  served.SetLength(static_cast<int>(on.size()));
  for (std::size_t k = 0; k < on.size(); ++k) {
    *served.GetObject(static_cast<int>(k)) = *all.GetObject(on[k]);
    // The positions are kept in the list beside the channels, not in them, so they are carried
    // over separately; on[k] is the index in the full list. A channel without an entry gets -1.
    served.RaPosOfChannels[k] = on[k] < static_cast<int>(all.RaPosOfChannels.size())
                                    ? all.RaPosOfChannels[static_cast<std::size_t>(on[k])]
                                    : -1;
  }
  MergeRadioHiLoChannels(served, logger_.IsIntelFormat(), setting.LoggerSetting.Memory.Compression);
  // Counted after the merge, since the limit, the decoder and the server channels' slots all refer
  // to the merged list.
  const int radioCount = served.Count();
  all = std::move(served);
  T_Channels& list = *setting.ChannelSetting;
  // The limit of 251 leaves room for the four server channels in the package's one-byte count. On
  // failure the logger is left with the reduced list, without server channels.
  if (radioCount == 0 || radioCount > kMaxServedRadioChannels) {
    // No viewer may take the setting without channels for one.
    CloseConnections();
    return radioCount == 0 ? TSetupResult::NoChannels : TSetupResult::TooManyChannels;
  }

  int vectorSize = VectorSize ? VectorSize(logger_) : 0;
  if (!VectorSize) {
    vectorSize = LayoutVectorSize(list);
    ProtWarning("TeleServer: no recorded vector size available, the channels' layout gives " +
                std::to_string(vectorSize) + " bytes");
  }
  // Handed over while the list holds radio channels only; the server channels appended next are
  // filled by this class, not from radio data.
  radio_.SetChannels(list, radioCount, vectorSize);

  // The four server channels.
  const std::int32_t rate = setting.LoggerSetting.SamplingRate;
  struct ServerChannel {
    const char* name;
    std::int32_t divi;
    float m1;
  } serverChannels[] = {{"ServPCount", 1, 1.0f}, {"T_HHMM", 100, 0.01f}, {"T_MMSS", 100, 0.01f}, {"TeleStatus", 2, 0.5f}};
  // SetServerChannel addresses these from the end: 4 is ServPCount, 3 T_HHMM, 2 T_MMSS, 1
  // TeleStatus. Reordering the table or appending another channel would shift all of these
  // numbers.
  list.SetLength(radioCount + 4);
  for (int s = 0; s < 4; ++s) {
    T_Channel& ch = *list.GetObject(radioCount + s);
    ClearChannel(ch, rate);
    ch.Data.Name.Name = serverChannels[s].name;
    ch.Data.Calc.Multi = 1;
    ch.Data.Calc.Divi = serverChannels[s].divi;
    ch.Data.Calc.Offset = 0;
    ch.Data.Calc.Calibration = TCalibration{serverChannels[s].m1, 0, 0, 1};
    ch.Data.Status.Typ = 1;
    ch.Data.Status.Resolution = 16;
    ch.SetSwitchedOn(true);
    list.RaPosOfChannels[static_cast<std::size_t>(radioCount + s)] = -1;
  }
  list.NumberChannels();
  PurgePort();

  // The setting text: every served channel as a float that already is the
  // physical value.
  {
    TSetting copy = setting;
    for (int i = 0; i < copy.ChannelSetting->Count(); ++i) {
      TLoggerChannel& d = copy.ChannelSetting->GetObject(i)->Data;
      // The packages carry results of GetChannelValue, already scaled. With the original factors
      // in the text a viewer would scale them a second time.
      d.Calc.Multi = 1;
      d.Calc.Divi = 1;
      d.Calc.Offset = 0;
      d.Calc.Calibration = TCalibration{1, 0, 0, 1};
      d.Status.Resolution = 32;
      d.User.Storage = 4;
      d.User.StorageType = "F";
    }
    settingText_.clear();
    WriteSettingText(copy, settingText_);
  }

  // Filled here so that a package has a value for every channel even before radio data arrives.
  // The array gets its full size before any callback is installed, because the callbacks write
  // into it.
  singleArray_.assign(static_cast<std::size_t>(list.Count()), 0.0f);
  for (int i = 0; i < list.Count(); ++i) {
    T_Channel* ch = list.GetObject(i);
    singleArray_[static_cast<std::size_t>(i)] = static_cast<float>(GetChannelValue(ch));
    ch->SetChannelValueChangedProc([this](T_Channel& c) { ChannelValueChanged(c); });
  }
  // The read thread only enqueues; the callback is in place before the
  // thread can run and removed after it ended.
  if (dataSource_) {
    // The callback runs in the read thread, so it captures only the ring and touches nothing else
    // of the core. Shutdown removes it before ring_ is destroyed.
    TKomRingPuffer* ring = ring_.get();
    dataSource_->SetGetAutoReadResultCallBack([ring](const std::string& s) { ring->EnQueue(s); });
  }
  readThread_ = std::make_unique<TTelemetryReadThread>(&logger_, CommEventSink{});
  // From here on ticks send, SetServerChannel writes and ReadSetting answers directly, so the
  // list, text and array must be complete by now.
  channelsSet_ = true;
  // A viewer that came before the setup: its data now flows, its request
  // is answered now.
  if (!dataClients_.empty()) {
    PurgePort();
    readThread_->ResumeIfSuspended();
  }
  for (SettingClient& c : settingClients_) {
    // Cleared before answering, so a held request is answered once. A socket no longer connected
    // gets no reply.
    const int held = c.HeldRefreshTime;
    c.HeldRefreshTime = 0;
    if (held > 0 && c.Socket->state() == QAbstractSocket::ConnectedState) AnswerSettingRequest(c, held);
  }
  return TSetupResult::Ok;
}

// ChannelNr counts from 1, so channel 1 writes slot 0. A number outside the array is ignored.
void TTeleServerCore::ChannelValueChanged(T_Channel& Channel) {
  const int index = Channel.Data.User.ChannelNr - 1;
  if (index < 0 || index >= static_cast<int>(singleArray_.size())) return;
  float v = static_cast<float>(GetChannelValue(&Channel));
  const std::string_view name = Channel.Data.Name.Name.view();
  // These channels are folded from 0..360 to -180..180: 350 becomes -10, while 180 stays 180.
  if ((name == "LAT_DE" || name == "LON_DE" || name == "LONGITUDE") && v > 180) v -= 360;
  singleArray_[static_cast<std::size_t>(index)] = v;
}

// With 10 radio channels the list has 14 entries, so FromEnd 4 is index 10, the first server
// channel. Before the setup the last entries would be radio channels, hence the check of
// channelsSet_.
void TTeleServerCore::SetServerChannel(int FromEnd, std::uint32_t Raw) {
  if (!channelsSet_) return;
  T_Channels* list = logger_.Setting.ChannelSetting.get();
  if (!list || list->Count() < FromEnd) return;
  list->GetObject(list->Count() - FromEnd)->SetValue(Raw);
}

bool TTeleServerCore::StartListening() {
  bool ok = true;
  struct {
    QTcpServer* server;
    int port;
    const char* memo;
  } servers[] = {{settingServer_.get(), settings_.SettingPort, "Started listening for setting request!"},
                 {dataServer_.get(), settings_.DataPort, "Started listening for data request!"}};
  // The ports are independent: one that fails does not keep the other from opening, and a server
  // already listening is left alone, so the call can be repeated.
  for (auto& s : servers) {
    if (s.server->isListening()) continue;
    if (s.server->listen(QHostAddress::Any, static_cast<quint16>(s.port))) {
      Memo(s.memo);
    } else {
      const std::string reason = s.server->errorString().toStdString();
      Memo("Unable to listen on port " + std::to_string(s.port) + ": " + reason);
      ProtError("TeleServer: Unable to listen on port " + std::to_string(s.port) + ": " + reason);
      ok = false;
    }
  }
  timeoutTimer_->start();
  PurgePort();
  return ok;
}

// Only stops new connections and the timeout check; accepted connections stay open until
// CloseConnections.
void TTeleServerCore::StopListening() {
  settingServer_->close();
  dataServer_->close();
  timeoutTimer_->stop();
}

void TTeleServerCore::CloseConnections() {
  StopTransmissionTimer();
  StopListening();
  for (auto& c : dataClients_) {
    // Drops the signal handlers first: abort would otherwise emit disconnected, and
    // RemoveDataClient would erase from the vector this loop is walking. The setting clients below
    // need the same order.
    c.Socket->disconnect();
    c.Socket->abort();
    c.Socket->deleteLater();
  }
  dataClients_.clear();
  for (auto& c : settingClients_) {
    c.Socket->disconnect();
    c.Socket->abort();
    c.Socket->deleteLater();
  }
  settingClients_.clear();
}

// Can run twice, once by the window and again from the destructor; the second pass finds nothing
// left to stop. It uses the logger and the data source, so both must outlive the core.
void TTeleServerCore::Shutdown() {
  CloseConnections();
  if (T_Channels* list = logger_.Setting.ChannelSetting.get())
    for (int i = 0; i < list->Count(); ++i) list->GetObject(i)->SetChannelValueChangedProc({});
  if (readThread_) {
    bool wasRunning = false;
    PauseTelemetryReadThread(readThread_.get(), wasRunning);
    readThread_.reset();  // terminates and waits
  }
  // Only after the thread has ended, since the thread may call this function until then.
  if (dataSource_) dataSource_->SetGetAutoReadResultCallBack({});
  channelsSet_ = false;
}

void TTeleServerCore::AcceptSetting() {
  // One newConnection signal may stand for several waiting connections, so all are taken.
  while (QTcpSocket* s = settingServer_->nextPendingConnection()) {
    const std::string address = PeerAddress(s);
    Memo("Accepting setting connection to " + address);
    settingClients_.push_back(SettingClient{s, address, clock_()});
    // The handlers capture the socket and look its entry up each time; a reference to the entry
    // would dangle once the vector grows or erases.
    QObject::connect(s, &QTcpSocket::readyRead, [this, s] { ReadSetting(s); });
    QObject::connect(s, &QTcpSocket::bytesWritten, [this, s](qint64) {
      for (auto& c : settingClients_)
        if (c.Socket == s) c.LastProgress = clock_();
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError e) {
      // A viewer that closes its connection after the setting is no error.
      if (e == QAbstractSocket::RemoteHostClosedError) return;
      Memo("Error eeGeneral: " + std::to_string(static_cast<int>(e)));
    });
    QObject::connect(s, &QTcpSocket::disconnected, [this, s] { RemoveSettingClient(s); });
  }
}

// Does nothing for an unknown socket. It may be called from the socket's own disconnected signal,
// so the socket is deleted later by the event loop, not here.
void TTeleServerCore::RemoveSettingClient(QTcpSocket* Socket) {
  auto it = std::find_if(settingClients_.begin(), settingClients_.end(),
                         [Socket](const SettingClient& c) { return c.Socket == Socket; });
  if (it == settingClients_.end()) return;
  settingClients_.erase(it);
  Socket->disconnect();
  Socket->deleteLater();
}

void TTeleServerCore::ReadSetting(QTcpSocket* Socket) {
  auto it = std::find_if(settingClients_.begin(), settingClients_.end(),
                         [Socket](const SettingClient& c) { return c.Socket == Socket; });
  if (it == settingClients_.end()) return;
  const QByteArray data = Socket->readAll();
  const std::string text(data.constData(), static_cast<std::size_t>(data.size()));
  Memo("Received: " + ShownReceivedText(text));
  // The first 64 bytes are enough for the keyword and a number of nine characters; the rest is not
  // parsed.
  const TSettingRequest r = ParseSettingRequest(text.substr(0, 64));
  if (!r.IsRequest || !r.HasNumber) return;
  if (Socket->bytesToWrite() > 0) {
    // One reply at a time per connection; the request changes nothing.
    if (!it->IgnoredNoted) Memo("Setting still being sent, request ignored!");
    // Keeps the memo to one line however many requests arrive during a reply; the next accepted
    // request clears it.
    it->IgnoredNoted = true;
    return;
  }
  it->IgnoredNoted = false;
  // Before the channel setup there is no setting to give: a reply now
  // would look like a setting without channels. The request waits.
  if (!channelsSet_) {
    // A later request on the same connection overwrites this, so SetChannels answers only the last
    // one.
    it->HeldRefreshTime = r.RefreshTime;
    return;
  }
  AnswerSettingRequest(*it, r.RefreshTime);
}

// The refresh time is shared by the whole core: the last answered request, from whichever viewer,
// sets the rate of the next data connection. Data clients already connected keep theirs.
void TTeleServerCore::AnswerSettingRequest(SettingClient& Client, int RefreshTime) {
  wantedRefreshTime_ = RefreshTime;
  if (dataClients_.empty()) {
    ProtWrite("TeleServer: Refreshtime set to " + std::to_string(wantedRefreshTime_));
    Memo("Refreshtime set to " + std::to_string(wantedRefreshTime_));
  }
  currentRefreshTime_ = wantedRefreshTime_;
  SendSettingText(Client, RefreshTime);
}

void TTeleServerCore::SendSettingText(SettingClient& Client, int RefreshTime) {
  std::string reply;
  for (const std::string& line : settingText_) reply += line + "\r\n";
  reply += "Supported RefreshTime: " + std::to_string(RefreshTime);
  // Starts the timeout at this reply, not at the accept, which may lie long back. Each
  // bytesWritten signal moves it on.
  Client.LastProgress = clock_();
  ++repliesSent_;
  Client.Socket->write(reply.data(), static_cast<qint64>(reply.size()));
  Memo("Setting sent!");
  Memo("RefreshTime sent: " + std::to_string(RefreshTime) + "!");
}

void TTeleServerCore::CheckSettingTimeouts() {
  const std::int64_t now = clock_();
  // Collected first, because RemoveSettingClient erases from the vector being walked. A connection
  // with nothing left to send is never late, however long it idles.
  std::vector<QTcpSocket*> late;
  for (const auto& c : settingClients_)
    if (c.Socket->bytesToWrite() > 0 && now - c.LastProgress >= kSettingReplyTimeoutMs) late.push_back(c.Socket);
  for (QTcpSocket* s : late) {
    ProtError("Timeout sending setting!");
    Memo("Timeout sending setting!");
    // Removing first cuts the signals, so abort triggers no handler. The socket is still valid for
    // abort because its deletion is deferred.
    RemoveSettingClient(s);
    s->abort();
  }
}

std::int64_t TTeleServerCore::PendingSettingBytes() const {
  std::int64_t n = 0;
  for (const auto& c : settingClients_) n += c.Socket->bytesToWrite();
  return n;
}

std::int64_t TTeleServerCore::MaxPendingDataBytes() const {
  std::int64_t n = 0;
  for (const auto& c : dataClients_) n = std::max<std::int64_t>(n, c.Socket->bytesToWrite());
  return n;
}

void TTeleServerCore::AcceptData() {
  while (QTcpSocket* s = dataServer_->nextPendingConnection()) {
    const std::string address = PeerAddress(s);
    Memo("Accepting data connection to " + address);
    // Whatever a data viewer sends is read and logged but has no effect on what it receives.
    QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
      const QByteArray data = s->readAll();
      Memo("Received: " + ShownReceivedText(std::string(data.constData(), static_cast<std::size_t>(data.size()))));
    });
    // The address is captured as text because Qt no longer gives the peer address once the socket
    // is disconnected.
    QObject::connect(s, &QTcpSocket::disconnected, [this, s, address] { RemoveDataClient(s, address); });
    // A connected socket can be written at once: it is registered now.
    AddDataClient(s, address);
  }
}

void TTeleServerCore::AddDataClient(QTcpSocket* Socket, const std::string& Address) {
  for (const auto& c : dataClients_)
    if (c.Socket == Socket) return;
  if (currentRefreshTime_ < 10) currentRefreshTime_ = 40;
  StopTransmissionTimer();
  // Only for the first viewer: what is left in the ring from earlier is dropped. Doing so for
  // later viewers would take data away from those already served.
  if (dataClients_.empty()) {
    logger_.fConnected = TConnected::Via_Comm;
    ring_->Reset();
  }
  // The number of send steps between packages: a refresh time of 40 gives 4, so with a 10 ms cycle
  // and a decrement of 1 the client gets a package every 40 ms. Storing it per client fixes the
  // rate for the life of the connection.
  const int reload = currentRefreshTime_ / 10;
  dataClients_.push_back(DataClient{Socket, Address, reload, reload});
  const std::string count = std::to_string(dataClients_.size());
  ProtWrite("TeleServer: Started sending data. Connection number: " + count +
            " Refreshtime: " + std::to_string(currentRefreshTime_));
  Memo("Started sending data. Connection number: " + count + " Refreshtime: " + std::to_string(currentRefreshTime_) +
       " ms");
  // The port is purged before the read thread resumes, so reading does not begin with old input.
  PurgePort();
  if (readThread_) readThread_->ResumeIfSuspended();
  StartTransmissionTimer();
  startOfTimerTime_ = clock_();
  timerEventCounter_ = 0;
}

void TTeleServerCore::RemoveDataClient(QTcpSocket* Socket, const std::string& Address) {
  const bool wasActive = timerActive_;
  StopTransmissionTimer();
  Memo("Client-disconnect from data connection: " + Address);
  auto it = std::find_if(dataClients_.begin(), dataClients_.end(),
                         [Socket](const DataClient& c) { return c.Socket == Socket; });
  if (it == dataClients_.end()) {
    Memo("Clientsocket for release not found!");
  } else {
    dataClients_.erase(it);
    Memo("Datasocket found and released! Remaining connections: " + std::to_string(dataClients_.size()));
    Socket->disconnect();
    Socket->deleteLater();
  }
  if (!dataClients_.empty()) {
    // The timer was stopped only to change the list; it runs on for the remaining clients, and the
    // average starts anew.
    if (wasActive) StartTransmissionTimer();
    return;
  }
  // The last client left: the logger stops sending; the read thread runs on.
  if (dataSource_) dataSource_->StopAutoReadChannels(logger_.Setting);
  logger_.ActiveReading = false;
  PurgePort();
}

void TTeleServerCore::StartTransmissionTimer() {
  if (timerActive_) return;
  cycleTimer_->start();
  timerActive_ = true;
  startOfTimerTime_ = clock_();
  timerEventCounter_ = 0;
}

void TTeleServerCore::StopTransmissionTimer() {
  if (!timerActive_) return;
  cycleTimer_->stop();
  timerActive_ = false;
}

void TTeleServerCore::RestartAverage() {
  timerEventCounter_ = 0;
  startOfTimerTime_ = clock_();
  Memo("Average transmission time reseted!");
}

bool TTeleServerCore::DumpRing(const std::string& FileName) {
  return ring_->DumpToFile(FileName, radio_.PackageLength);
}

void TTeleServerCore::ActivateRawLog() {
  // Added directly rather than through Memo, which would put the time in front.
  memo_.push_back("Writing to log files activated!");
  while (memo_.size() > kMemoLines) memo_.pop_front();
  if (OnMemo) OnMemo(memo_.back());
  OpenTeleServerLog();
  // Set after the log has been opened, so code that tests the flag does not meet an unopened log.
  TeleServerLogActive = true;
}

void TTeleServerCore::SingleRaPackageProcessed(std::int64_t WParam) { radio_.SingleRaPackageProcessed(WParam); }

// At 14:05:09 the raw values are 1405 for T_HHMM and 509 for T_MMSS. servPCount_ grows by one with
// each tick that gets this far, whether or not a package was due.
void TTeleServerCore::UpdateServerClock() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  ++servPCount_;
  SetServerChannel(3, static_cast<std::uint32_t>(local.tm_hour * 100 + local.tm_min));
  SetServerChannel(2, static_cast<std::uint32_t>(local.tm_min * 100 + local.tm_sec));
  SetServerChannel(4, servPCount_);
}

void TTeleServerCore::TransmitTick() {
  if (!channelsSet_) return;
  // Decoding comes first so that the package holds the newest radio values. The clock, counter and
  // status are set after sending and therefore travel with the next tick's package.
  radio_.ProcessRingBuffer(*ring_);
  const std::string package = BuildDataPackage(singleArray_);
  ++timerEventCounter_;
  for (DataClient& c : dataClients_) {
    c.SendCounter -= settings_.ServerSendDecrement;
    if (c.SendCounter <= 0) {
      // Whole packages only, and only while less than two are unsent: a slow
      // viewer skips packages instead of holding up the others.
      if (c.Socket->bytesToWrite() < 2 * static_cast<qint64>(package.size())) {
        c.Stalled = false;
        if (c.Socket->write(package.data(), static_cast<qint64>(package.size())) < 0)
          ProtWrite("TeleServer: Not all data sent to " + c.Address);
      } else {
        ++skipped_;
        // Logged once per stall; a package that can be queued again clears the mark, while
        // skipped_ counts each one.
        if (!c.Stalled) ProtWrite("TeleServer: Not all data sent to " + c.Address);
        c.Stalled = true;
      }
      // Reloaded after a skip as well, so a slow client waits its full interval before the next
      // try.
      c.SendCounter = c.SendCounterValue;
    }
  }
  UpdateServerClock();
  radio_.CycleTick();
  SetServerChannel(1, static_cast<std::uint32_t>(radio_.TeleStatusValue));
  if (OnStatistics) OnStatistics();
}
