// TLDataSourceComm: live values, one record on request or streamed, and
// the transmit list that selects them.
#include <algorithm>

#include "comm/LinkHelpers.h"
#include "frame/SettingsHelpers.h"
#include "comm/BasicLogger.h"
#include "comm/DeviceProtocol.h"
#include "comm/LDataSourceComm.h"
#include "settings/LogClient.h"

namespace {
// Tests the two framing bytes only, not the content. The buffer must hold kLiveRecordSize bytes,
// as the last one is read too.
bool IsRecord(const char* r) { return r[0] == proto::kStx && r[kLiveRecordSize - 1] == proto::kEtx; }
}  // namespace

// Sends the request up to three times. ValueString gets the bytes between the framing bytes, so
// two fewer than the record has, and keeps its old content when all three attempts fail.
bool TLDataSourceComm::ReadAktualValueString(int Adresse, std::string& ValueString) {
  if (!fComm) return false;
  const std::string frame = MakeCommand(Adresse, "RA", "", "");
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!fComm->WriteText(frame) || !WaitForData(1)) continue;
    char record[kLiveRecordSize] = {};
    int count = 0;
    if (ReadDataCount(kLiveRecordSize, count, record) && IsRecord(record)) {
      ValueString.assign(record + 1, kLiveRecordSize - 2);
      return true;
    }
  }
  return false;
}

bool TLDataSourceComm::ReadChannelValues(TSetting& Setting) {
  if (!fComm) return false;
  const std::string frame = MakeCommand(Setting.LoggerSetting.Comm.Adresse, "RA", "", "");
  for (int attempt = 0; attempt < 3; ++attempt) {
    Purge();
    if (!fComm->WriteText(frame)) continue;
    char record[kLiveRecordSize] = {};
    int count = 0;
    if (ReadDataCount(kLiveRecordSize, count, record) && IsRecord(record)) {
      // The decoder gets the whole record with its framing bytes, unlike ReadAktualValueString,
      // which strips them.
      FillString2Channels(Setting, std::string_view(record, kLiveRecordSize));
      return true;
    }
    Purge();
  }
  return false;
}

bool TLDataSourceComm::StartAutoReadChannels(TSetting& Setting) {
  LiveDecoder.ClearBusy();
  // The error stands until the command was written, so a missing link and three failed writes both
  // leave 2 behind.
  fError = 2;
  if (!fComm) return false;
  // The "0" argument separates this from the single request, which passes an empty one;
  // StopAutoReadChannels sends that empty form to end the stream.
  const std::string frame = MakeCommand(Setting.LoggerSetting.Comm.Adresse, "RA", "0", "");
  bool written = false;
  for (int attempt = 0; attempt < 3 && !written; ++attempt) {
    Purge();
    written = fComm->WriteText(frame);
    if (!written) ShortDelay(10);
  }
  if (written) {
    fError = 0;
    // From now on the records on the line are this logger's.
    streamingAddress_ = Setting.LoggerSetting.Comm.Adresse;
  }
  ProtWrite("Started channel value transmission!");
  return written;
}

void TLDataSourceComm::StopAutoReadChannels(TSetting& Setting) {
  if (!fComm) return;
  const std::string frame = MakeCommand(Setting.LoggerSetting.Comm.Adresse, "RA", "", "");
  for (int attempt = 0; attempt < 3; ++attempt) {
    Purge();
    if (fComm->WriteText(frame)) break;
  }
  int streaming = Setting.LoggerSetting.Comm.Adresse;
  // Cleared only if this logger is the one streaming: with 5 streaming, a stop for 7 leaves 5 in
  // place.
  streamingAddress_.compare_exchange_strong(streaming, -1);
  ProtWrite("Stopped channel value transmission!");
  ShortDelay(250);
  // Records still in flight must not reach the next command.
  Purge();
  LiveDecoder.Clear();
}

void TLDataSourceComm::GetAutoReadResults(TSetting& Setting, bool& SomethingReceived) {
  SomethingReceived = false;
  if (!fComm) return;
  // Another logger of the line streams: its records are not this one's.
  if (const int streaming = streamingAddress_; streaming >= 0 && streaming != Setting.LoggerSetting.Comm.Adresse) return;
  // Only what is already queued is asked for, so a chunk need not begin or end at a record
  // boundary.
  const std::uint32_t queued = fComm->BytesInQueue();
  if (queued == 0) return;
  std::string bytes(queued, '\0');
  int count = 0;
  ReadDataCount(static_cast<int>(queued), count, bytes.data());
  bytes.resize(static_cast<std::size_t>(std::max(0, count)));
  SomethingReceived = !bytes.empty();
  if (bytes.empty()) return;
  if (TeleServerLogActive) WriteTeleServerLog(bytes);
  // A set callback takes the bytes instead of the channels; Setting is then not filled here.
  if (GetAutoReadResultCallBack) GetAutoReadResultCallBack(bytes);
  else FillString2Channels(Setting, bytes);
}

bool TLDataSourceComm::SetTransmitList(TSetting& Setting, const TTransmitList& TransmitList) {
  return WriteDataAcknowledged(Setting.LoggerSetting.Comm.Adresse, "TL", TransmitListToHex(TransmitList), false,
                               false);
}
