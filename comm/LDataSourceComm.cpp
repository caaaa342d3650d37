/*
 * Carries the command dialogue with a logger over a TComm link. MakeCommand builds the frame and
 * WriteCommand sends it; a parameter too long for one frame goes through SendSettingPackets, which
 * calls WriteCommand again for each packet and waits for the acknowledge between packets. After
 * the write a caller waits for an acknowledge, reads a framed answer or reads a block of known
 * length. Input left from earlier is emptied before a command, because any waiting byte would be
 * taken for the reply. fError is set to a step's number before the step is tried.
 */
#include "comm/LDataSourceComm.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "comm/LinkHelpers.h"
#include "frame/ParamHandler.h"
#include "comm/DeviceProtocol.h"
#include "settings/LogClient.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"

namespace {
// An answer that never ends would otherwise be read for ever.
constexpr std::size_t kMaxAnswerBytes = 16u << 20;
// Applies to the first byte and again to each pause within an answer, so a long answer may take
// longer in total.
constexpr int kAnswerGapMs = 2000;
}  // namespace

// The link may be null; the methods that use it test for that or rely on their caller having done
// so. With a buffer size of 58 a parameter without a sum can have 50 bytes before it is split.
TLDataSourceComm::TLDataSourceComm(std::unique_ptr<TComm> Comm) : fComm(std::move(Comm)) {
  fError = 0;
  LoggerBufferSize = 58;
  ThereWasAWriteError = false;
}

TLDataSourceComm::~TLDataSourceComm() = default;

// At least 1 ms, so that the waiting loops do not spin when no delay is set.
int TLDataSourceComm::PollDelay() const { return fComm && fComm->CharReadDelay > 0 ? fComm->CharReadDelay : 1; }

void TLDataSourceComm::Purge() {
  if (fComm) fComm->ClearComm();
}

void TLDataSourceComm::Drain() {
  if (!fComm) return;
  // A device that streams would keep the loop going: a bounded number of
  // rounds is enough to empty what waits now.
  std::vector<char> buf;
  for (int round = 0; round < 64; ++round) {
    std::uint32_t n = fComm->BytesInQueue();
    if (n == 0) return;
    buf.resize(n);
    int got = 0;
    if (!fComm->ReadComm(static_cast<int>(n), got, buf.data())) return;
  }
}

// Address 1, command "QQ" and parameter "0" give 0x04, "01QQ", 0x02, "0", 0x03. Without Param1 the
// frame ends in 0x05 right after the command, and Param2 is ignored.
std::string TLDataSourceComm::MakeCommand(int LoggerAddress, const std::string& Cmd, const std::string& Param1,
                                          const std::string& Param2) {
  std::string frame(1, proto::kStart);
  frame += IntToHexText(LoggerAddress, 2) + Cmd;
  if (!Param1.empty()) {
    frame += proto::kStx + Param1;
    if (!Param2.empty()) frame += " " + Param2;
    frame += proto::kEtx;
  } else {
    frame += proto::kEnq;
  }
  // Only log lines show it; a settings text may carry a PIN or password.
  LastCommand = Cmd + " " + HideSettingSecrets(Param1) + " " + Param2;
  return frame;
}

bool TLDataSourceComm::WriteCommand(int Adresse, const std::string& Cmd, const std::string& Param, bool AllowPackets,
                                    bool WithChecksum) {
  Drain();
  const int overhead = WithChecksum ? 14 : 8;
  PacketOverhead = overhead;
  // Once this flag is set nothing more is written until ReleaseComInterface or
  // ReAssignComInterface clears it.
  if (ThereWasAWriteError) return false;
  fError = 1;
  if (!fComm) return false;
  // Tested before any splitting, so a text with such a byte is refused as a whole and not after
  // some of its packets have already reached the device.
  if (HasFramingBytes(Param)) {
    // The bytes would end the frame early and the rest would reach the
    // device as a command of its own.
    ProtError("Parameter of command " + Cmd + " to logger with adress " + IntToHexText(Adresse, 2) +
              " holds framing bytes; not sent");
    return false;
  }
  // With a buffer of 58 bytes and a sum, 44 bytes still go out as one frame and 45 are split. The
  // size is taken before the sum is added, since the overhead already allows for it.
  if (AllowPackets && LoggerBufferSize - overhead < static_cast<int>(Param.size())) {
    if (!SendSettingPackets(Adresse, Cmd, LoggerBufferSize, Param, WithChecksum, overhead)) return false;
    fError = 0;
    return true;
  }
  std::string p = Param;
  if (WithChecksum) AppendSettingChecksum(p);
  if (!fComm->WriteText(MakeCommand(Adresse, Cmd, p, ""))) {
    ReportRefusedFrame(Adresse);
    return false;
  }
  fError = 0;
  return true;
}

void TLDataSourceComm::ReportRefusedFrame(int Adresse) {
  Purge();
  // The detail is set before the error is reported, so that it is in place when the report is
  // handled.
  SetLastErrorDetail("Loggeradress: 0x" + IntToHexText(Adresse, 2));
  ReportCommError(kErrFrameRefused);
}

bool TLDataSourceComm::SendSettingPackets(int Adresse, const std::string& Cmd, int Limit, const std::string& Text,
                                          bool WithChecksum, int Overhead) {
  bool reported = false;  // a packet whose frame was refused reported itself
  bool refused = false;
  const bool ok = SplitSettingPackets(Cmd, Limit, Text, WithChecksum, Overhead, [&](const std::string& param, bool last) {
    // The parameter already carries its sum if it needs one, so no second one is added, and
    // splitting is off so that a packet is not split again.
    if (!WriteCommand(Adresse, Cmd, param, false, false)) {
      reported = true;
      return false;
    }
    // The last packet's acknowledge is the caller's to wait for.
    refused = !last && !WaitForAck(1500, true);
    return !refused;
  });
  if (ok) return true;
  if (!reported) {
    // A line that cannot be cut, or a packet the device refused: the split
    // write fails like a refused frame.
    if (!refused)
      ProtError("A line of the setting for logger with adress " + IntToHexText(Adresse, 2) +
                " does not fit its frame size " + IntToText(Limit));
    ReportRefusedFrame(Adresse);
  }
  return false;
}

bool TLDataSourceComm::WriteDataAcknowledged(int Adresse, const std::string& Cmd, const std::string& Param,
                                             bool AllowPackets, bool WithChecksum) {
  if (ThereWasAWriteError) return false;
  bool written = false, acked = false;
  // Each of the up to three attempts repeats the whole write, including every packet of a split
  // text.
  for (int attempt = 0; attempt < 3 && !(written && acked); ++attempt) {
    Purge();
    written = WriteCommand(Adresse, Cmd, Param, AllowPackets, WithChecksum);
    // The wait is skipped when the write failed, and it does not report, so that one lost
    // acknowledge followed by a good attempt leaves no error.
    acked = written && WaitForAck(AckTimeOut, false);
  }
  if (written && acked) return true;
  // The parameter may be a settings text with a PIN or password.
  const std::string shown = HideSettingSecrets(Param);
  if (!written) ProtError("Error writing in WriteDataAcknowledged!\rCommand: " + Cmd + "\rParameter: " + shown);
  else ProtError("Error in WriteDataAcknowledged No ACK!\rCommand: " + Cmd + "\rParameter: " + shown);
  return false;
}

// Polls every 10 ms until a byte is queued, and that first byte alone decides: 0x06 or 0xFC is an
// acknowledge, anything else a refusal. The input is emptied whatever the result, so call it only
// when nothing but the acknowledge is expected. A negative TimeOut counts as 0 and still looks at
// the queue once.
bool TLDataSourceComm::WaitForAck(int TimeOut, bool Report) {
  if (!fComm) {
    fError = 2;
    return false;
  }
  const std::uint32_t t0 = GetMilliseconds();
  std::uint32_t queued = fComm->BytesInQueue();
  while (queued == 0 && MillisecondsSince(t0) < static_cast<std::uint32_t>(std::max(0, TimeOut))) {
    ShortDelay(10);
    queued = fComm->BytesInQueue();
  }
  fError = 2;
  bool ok = false;
  std::string problem;
  if (queued == 0) {
    problem = " ACK expected nothing received!";
  } else {
    std::uint8_t byte = 0;
    int n = 0;
    if (!fComm->ReadComm(1, n, &byte) || n != 1) {
      problem = " ACK expected read-attempt failed!";
    } else if (byte == proto::kAck || byte == proto::kAltAck) {
      ok = true;
    } else {
      problem = " ACK expected NACK received! " + IntToText(byte);
    }
  }
  fError = ok ? 0 : 5;
  if (!ok && Report) ProtError("For " + LastCommand + problem);
  // A late answer must not be taken for the next one.
  Purge();
  if (!ok && Report) ReportCommError(kErrNoAck);
  return ok;
}

// Does not test fComm; the caller must have done so.
bool TLDataSourceComm::WaitForInput(int maxMs) {
  const std::uint32_t t0 = GetMilliseconds();
  while (fComm->BytesInQueue() == 0) {
    if (MillisecondsSince(t0) > static_cast<std::uint32_t>(maxMs)) return false;
    ShortDelay(PollDelay());
  }
  return true;
}

// Collects the text between STX and ETX, neither of them included. "x", STX, "AB", ETX, "y" in one
// read gives "AB". After a time-out in the middle Answer holds the part received so far, so use it
// only when the result is true.
bool TLDataSourceComm::ReadAnswer(std::string& Answer) {
  fError = 2;
  Answer.clear();
  if (!fComm) return false;
  if (!WaitForInput(kAnswerGapMs)) {
    ProtWrite("ReadToETX Timed out in wait-cycle");
    return false;
  }
  auto readQueued = [&](std::string& into) {
    std::uint32_t n = fComm->BytesInQueue();
    std::string buf(n, '\0');
    int got = 0;
    // Runs only after WaitForInput has seen input, so an empty queue counts as a failed read here.
    if (n == 0 || !fComm->ReadComm(static_cast<int>(n), got, buf.data())) {
      ProtError("Could not read " + IntToText(n) + " bytes!");
      return false;
    }
    into.assign(buf.data(), static_cast<std::size_t>(got));
    return true;
  };
  std::string text;
  if (!readQueued(text)) return false;
  std::size_t stx = text.find(proto::kStx);
  if (stx == std::string::npos) return false;  // nothing but noise
  text.erase(0, stx);
  std::size_t etx = text.find(proto::kEtx);
  if (etx != std::string::npos) text.resize(etx + 1);
  fError = 3;
  if (text.empty() || text[0] != proto::kStx) {
    // Cannot happen after the bytes before STX were dropped; kept for the
    // report the design gives it.
    do {
      fComm->ClearComm();
      ShortDelay(10);
    } while (fComm->BytesInQueue() > 0);
    ReportCommError(kErrAnswerNotFramed);
    return false;
  }
  fError = 4;
  Answer = text.substr(1);
  if (!Answer.empty() && Answer.back() == proto::kEtx) {
    Answer.pop_back();
  } else {
    for (;;) {
      if (!WaitForInput(kAnswerGapMs)) {
        ProtWrite("ReadToETX Timed out in wait-cycle");
        return false;
      }
      std::string more;
      if (!readQueued(more)) return false;
      std::size_t end = more.find(proto::kEtx);
      // Without an ETX end is npos, and the append takes the whole piece; with one it stops just
      // before it.
      Answer.append(more, 0, end);
      if (end != std::string::npos) break;
      if (Answer.size() > kMaxAnswerBytes) {
        ProtError("Answer without end after " + IntToText(static_cast<std::int64_t>(Answer.size())) + " bytes!");
        return false;
      }
    }
  }
  fError = 0;
  return true;
}

// When the command cannot be sent, Answer keeps its previous content, because only ReadAnswer
// clears it.
bool TLDataSourceComm::SendCommandAndReadAnswer(int Adresse, const std::string& Cmd, const std::string& Param,
                                                std::string& Answer) {
  Purge();
  if (!WriteCommand(Adresse, Cmd, Param, true, false)) {
    ProtError("Could not send command " + Cmd + " to logger with adress " + IntToHexText(Adresse, 2));
    return false;
  }
  if (!ReadAnswer(Answer)) {
    ProtError("Error reading answer for command " + Cmd + " to logger with adress " + IntToHexText(Adresse, 2));
    return false;
  }
  return true;
}

bool TLDataSourceComm::WaitForData(int Count) {
  if (!fComm) return false;
  const std::uint32_t t0 = GetMilliseconds();
  for (;;) {
    // Tested before the time, so data already queued counts even when DataWaitTime is 0.
    if (fComm->BytesInQueue() >= static_cast<std::uint32_t>(std::max(0, Count))) return true;
    if (MillisecondsSince(t0) >= static_cast<std::uint32_t>(DataWaitTime.load())) return false;
    ShortDelay(PollDelay());
  }
}

// Buffer must have room for Wanted bytes. They are read in pieces of at most 4096, so 10000 bytes
// are asked for as 4096, 4096 and 1808 when every read is complete. The waiting time starts afresh
// for each piece, and Count ends as the number of bytes really stored, also on failure.
bool TLDataSourceComm::ReadDataCount(int Wanted, int& Count, void* Buffer) {
  fError = 2;
  Count = Wanted;
  int got = 0;
  auto* out = static_cast<char*>(Buffer);
  while (got < Wanted && fComm) {
    const int chunk = std::min(Wanted - got, 4096);
    bool timedOut = false;
    if (!WaitForData(1)) {
      ProtWrite("ReadDataCount timed out in WaitForData!");
      timedOut = true;
    } else {
      const std::uint32_t t0 = GetMilliseconds();
      while (fComm->BytesInQueue() < static_cast<std::uint32_t>(chunk)) {
        if (MillisecondsSince(t0) > static_cast<std::uint32_t>(DataWaitTime.load())) {
          ProtWrite("ReadDataCount timed out waiting for correct amount of data!");
          timedOut = true;
          break;
        }
        ShortDelay(PollDelay());
      }
    }
    if (!timedOut) {
      int n = 0;
      if (!fComm->ReadComm(chunk, n, out + got) || n <= 0) {
        SetLastErrorDetail("Wanted: " + IntToText(Wanted) + " Got: " + IntToText(got) + "  ReadComm Fail");
        ReportCommError(kErrReadFailed);
        break;
      }
      got += n;
    } else {
      // More may have arrived since the time-out; the limit keeps the read inside the buffer. If
      // this completes the block, it still counts as a success.
      const int queued = static_cast<int>(std::min<std::uint32_t>(fComm->BytesInQueue(),
                                                                  static_cast<std::uint32_t>(Wanted - got)));
      int n = 0;
      if (queued > 0 && fComm->ReadComm(queued, n, out + got) && n > 0) got += n;
      if (got < Wanted) {
        SetLastErrorDetail(IntToText(Wanted) + " Rest: " + IntToText(Wanted - got));
        ReportCommError(kErrBlockIncomplete);
        // Late bytes of the broken block must not be read as the start of the next one.
        Purge();
        break;
      }
    }
  }
  fError = 0;
  Count = got;
  return got == Wanted;
}

// Sends the probe up to three times and waits 500 ms after each for one byte. NAK means no and any
// other byte means yes; both end the attempts. Without a link nothing is written and the result is
// false.
bool TLDataSourceComm::TestQQCommand(int Adresse) {
  const std::string frame = MakeCommand(Adresse, "QQ", "0", "");
  bool written = false;
  std::optional<bool> decided;
  for (int attempt = 0; attempt < 3 && !decided && fComm; ++attempt) {
    Purge();
    written = fComm->WriteText(frame);
    const std::uint32_t t0 = GetMilliseconds();
    while (fComm->BytesInQueue() == 0 && MillisecondsSince(t0) < 500) ShortDelay(10);
    if (fComm->BytesInQueue() > 0) {
      std::uint8_t byte = 0;
      int n = 0;
      if (fComm->ReadComm(1, n, &byte) && n == 1) decided = byte != proto::kNak;
    }
  }
  // A device may take the probe for a request of bank 0 and send it: what
  // is still coming would otherwise be read as the head of the next bank.
  if (decided.value_or(false)) WaitUntilQuiet();
  Purge();
  // A device that never answers counts as accepting, when the probe went out.
  return decided.value_or(written);
}

void TLDataSourceComm::WaitUntilQuiet() {
  constexpr std::uint32_t kQuietMs = 250;
  // Bounded for a device that never stops: two minutes are more than a
  // bank of several hundred kilobytes takes at 38400 baud.
  constexpr std::uint32_t kLongestMs = 120000;
  std::vector<char> buf;
  const std::uint32_t t0 = GetMilliseconds();
  // Starting from t0 makes even a silent line wait the full 250 ms, which leaves time for data
  // that has not begun to arrive.
  std::uint32_t lastByte = t0;
  std::size_t dropped = 0;
  for (;;) {
    // Quiet means nothing queued once the quiet time has passed: a reader
    // that was itself held up longer than that must not mistake the bytes
    // that came meanwhile for silence.
    const std::uint32_t n = fComm->BytesInQueue();
    if (n == 0 && MillisecondsSince(lastByte) >= kQuietMs) return;
    if (MillisecondsSince(t0) > kLongestMs) {
      ProtWarning("The line did not go quiet after the QQ probe; " + IntToText(static_cast<std::int64_t>(dropped)) +
                  " bytes dropped");
      return;
    }
    if (n == 0) {
      ShortDelay(PollDelay());
      continue;
    }
    buf.resize(n);
    int got = 0;
    // A failed read ends the wait without a warning, as there is nothing more to drop.
    if (!fComm->ReadComm(static_cast<int>(n), got, buf.data()) || got <= 0) return;
    dropped += static_cast<std::size_t>(got);
    lastByte = GetMilliseconds();
  }
}

// The device is probed once per serial number and the outcome is kept, also when it came from a
// device that did not answer. Later calls for that number send nothing.
bool TLDataSourceComm::AcceptsQQCommand(TSetting& Setting) {
  const auto serial = static_cast<std::uint32_t>(Setting.LoggerSetting.Version.SerienNr);
  if (IsInQQTestList(serial)) return GetQQTestList(serial);
  bool accepts = TestQQCommand(Setting.LoggerSetting.Comm.Adresse);
  SetQQTestList(serial, accepts);
  return accepts;
}

// The link object is kept, so ReAssignComInterface can use it again. The write error is cleared
// even without a link.
void TLDataSourceComm::ReleaseComInterface() {
  ThereWasAWriteError = false;
  if (!fComm) return;
  fComm->Release();
  ProtWrite(fComm->CommName + " released!");
}

void TLDataSourceComm::ReAssignComInterface() {
  ThereWasAWriteError = false;
  if (!fComm) return;
  fComm->ReAssign();
  ProtWrite(fComm->CommName + " reassigned!");
}
