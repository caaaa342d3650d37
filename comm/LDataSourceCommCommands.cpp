// TLDataSourceComm: the short device commands (reset, rates, bus scan,
// address fixing, recording, zeroing, displays, permanent storing, replay,
// upload and firmware).
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <set>
#include <vector>

#include "comm/LinkHelpers.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "comm/CommEvents.h"
#include "comm/DeviceProtocol.h"
#include "comm/LDataSourceComm.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

std::string LDataSourceCommCommandsHex2(int address) { return IntToHexText(address, 2); }

// Lets the GUI repaint while a command waits for the device; only on the
// thread of the application object.
void ProcessWindowMessages() {
  // Events handled here run inside the waiting command, so a slot may start before that command
  // has returned. Without an application object, as in a plain console run, nothing happens.
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}

// The port numbers of [COM] "WINCOM_PORT" (a comma list; words that are no
// number are skipped).
std::set<int> ConfiguredPorts() {
  std::set<int> ports;
  // Without an ini file the set stays empty, and SomebodyConnected then turns down a serial port
  // that has a number above 0.
  if (!ParamHandler || !ParamHandler->IniFile) return ports;
  const std::string list = ParamHandler->IniFile->ReadString("COM", "WINCOM_PORT", "");
  std::size_t start = 0;
  // The bound includes size(): after a trailing comma start equals the length, substr gives an
  // empty word there and the loop ends at the missing comma. "3, 4,COM5" gives 3 and 4; "COM5" is
  // dropped because of its letters.
  while (start <= list.size()) {
    const std::size_t comma = list.find(',', start);
    const std::string word = Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
      ports.insert(TextToInt(word));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ports;
}

// The kind of link is told by the transport's name alone, and the match is case-sensitive. A TCP
// link skips the port list and the write error event in SomebodyConnected.
bool IsTcpLink(const TComm& comm) { return comm.CommName.find("TCP") != std::string::npos; }

// Joins the digits wherever they stand in the name: "COM12" gives 12, a name without digits gives
// 0. The write error event of SomebodyConnected carries this number.
std::int64_t DigitsOf(const std::string& name) {
  std::string digits;
  for (char c : name)
    if (c >= '0' && c <= '9') digits += c;
  return digits.empty() ? 0 : TextToInt(digits);
}

}  // namespace

// Waits for an empty input queue, sends "RS", gives the device time to restart and then asks for
// its identifier until it answers. True therefore means that the device was heard again at this
// address, not just that the command went out.
bool TLDataSourceComm::Reset(int Adresse, int Grad) {
  if (!fComm) return false;
  // At most 19 checks, 500 ms apart: 9 s for the device to stop sending.
  constexpr int kChecks = 19;
  bool pending = true;
  for (int check = 1; check <= kChecks; ++check) {
    if (fComm->BytesInQueue() == 0) {
      pending = false;
      break;
    }
    // No pause follows the last check, so 18 pauses of 500 ms make up the 9 s.
    if (check < kChecks) ShortDelay(500);
  }
  if (pending) {
    ProtError("Device with adress 0x" + LDataSourceCommCommandsHex2(Adresse) + " timed out clearing the buffers");
    return false;
  }
  bool sent;
  // A negative Grad sends the bare command and expects no acknowledge, which is how
  // FixLoggerAdress calls it with -1. 9999 sends the letter F, and other values go out as decimal
  // text, 0 as "0".
  if (Grad < 0) sent = WriteCommand(Adresse, "RS", "", false, false);
  else if (Grad == 9999) sent = WriteDataAcknowledged(Adresse, "RS", "F", false, false);
  else sent = WriteDataAcknowledged(Adresse, "RS", IntToText(Grad), false, false);
  if (!sent) {
    ProtError("Could not send reset to Logger with adress 0x" + LDataSourceCommCommandsHex2(Adresse));
    return false;
  }
  // 20 slices of 40 ms give the device 800 ms before the first question; slicing lets the window
  // repaint in between.
  for (int i = 0; i < 20; ++i) {
    ProcessWindowMessages();
    ShortDelay(40);
  }
  const std::uint32_t t0 = GetMilliseconds();
  bool back = false;
  std::string id;
  {
    // Only this thread's polling goes quiet; other threads keep logging,
    // and the thread logs again however the wait ends.
    ProtThreadSilence quiet;
    // The time is checked after a failed question, so the device is asked at least once and the
    // wait may run past 5000 ms by the length of one attempt. The exit lies before
    // ReleaseComInterface, so each release is followed by its ReAssignComInterface and the loop
    // ends with the interface assigned.
    for (;;) {
      back = ReadLoggerIdentifier(Adresse, id);
      if (back || MillisecondsSince(t0) > 5000) break;
      ReleaseComInterface();
      ProcessWindowMessages();
      ShortDelay(500);
      ReAssignComInterface();
    }
  }
  if (!back) {
    ProtError("Logger with adress 0x" + LDataSourceCommCommandsHex2(Adresse) + " timed out at reset operation!");
    return false;
  }
  return true;
}

// Sends the same bare "RS" as Reset with a negative Grad, but takes the acknowledge as the sign of
// success and does not ask for the identifier afterwards.
bool TLDataSourceComm::StoringReset(int Adresse) {
  if (!WriteCommand(Adresse, "RS", "", false, false)) {
    ProtError("Could not send reset to Logger with adress 0x" + LDataSourceCommCommandsHex2(Adresse));
    return false;
  }
  if (!WaitForAck(8000, true)) {
    ProtError("Received no ACK for storing reset at adress 0x" + LDataSourceCommCommandsHex2(Adresse));
    return false;
  }
  return true;
}

// The device is told first, at the old rate, and the port follows once the acknowledge is in.
// Changing the port earlier would lose that acknowledge; after a refusal both sides stay at the
// old rate.
bool TLDataSourceComm::SetDTXRate(int Adresse, int Rate) {
  if (!WriteDataAcknowledged(Adresse, "TX", BaudRateToDeviceText(Rate), false, false)) {
    ProtError("Unable to set DTX-rate at adress 0x" + LDataSourceCommCommandsHex2(Adresse));
    return false;
  }
  if (fComm) fComm->SetBaudRateProperty(Rate);
  ProtWrite("DTX-Rate for adress 0x" + LDataSourceCommCommandsHex2(Adresse) + " set to " + IntToText(MapAliasedBaud(Rate)));
  return true;
}

void TLDataSourceComm::SetComRate(int Adresse, int Rate) {
  const std::string code = BaudRateToDeviceText(Rate);
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Clearing before each attempt keeps a late answer to the previous one from counting as the
    // acknowledge of this one.
    Purge();
    if (WriteCommand(Adresse, "SB", code, false, false) && WaitForAck(500, false)) break;
  }
  Purge();
  if (fComm) fComm->SetBaudRateProperty(Rate);
}

void TLDataSourceComm::StopRecording(int Adresse) { WriteDataAcknowledged(Adresse, "AA", "", false, false); }

// Sends the same "AA" as StopRecording, with the address taken from the setting. The outcome is
// not passed back to the caller.
void TLDataSourceComm::SendAufzeichnungAus(TSetting& Setting) {
  WriteDataAcknowledged(Setting.LoggerSetting.Comm.Adresse, "AA", "", false, false);
}

void TLDataSourceComm::SendAufzeichnungEin(TSetting& Setting) {
  WriteDataAcknowledged(Setting.LoggerSetting.Comm.Adresse, "AE", "", false, false);
}

void TLDataSourceComm::LeereSpeicher(TSetting& Setting) {
  const int address = Setting.LoggerSetting.Comm.Adresse;
  const std::string name = Setting.LoggerSetting.Name;
  if (WriteDataAcknowledged(address, "RP", "0", false, false)) {
    ProtWrite((Translator ? Translator->GetStringConstant(1000906) : std::string()) + ": " + name);
    // The banks of an interrupted download are gone with the memory: the
    // next download must not continue it into what the logger records next.
    const auto serial = static_cast<std::uint32_t>(Setting.LoggerSetting.Version.SerienNr);
    // Zero stands for no interrupted download. The mark is cleared only after the acknowledge,
    // because after a failed clearing the banks may still be there to continue with.
    if (GetDownloadBreak(serial) != 0) {
      SetDownloadBreak(serial, 0);
      ProtWrite("Interrupted download of " + name + " forgotten: the memory was cleared");
    }
  } else {
    ProtError("Unable to clear memory of logger " + name);
    PostCommEvent(kMsgCommEvent, 4001, address);
  }
}

// Name keeps its old value when no answer comes.
bool TLDataSourceComm::ReadLoggerName(int Adresse, std::string& Name) {
  std::string answer;
  if (!SendCommandAndReadAnswer(Adresse, "LN", "", answer)) return false;
  Name = Trim(answer);
  return true;
}

// Asks "SE" and expects exactly 11 bytes: STX, nine characters, ETX. The result is the address as
// two hex digits followed by those nine characters. Reset and FlashProgram use it as the test
// whether the device is back.
bool TLDataSourceComm::ReadLoggerIdentifier(int Adresse, std::string& Identifier) {
  if (!fComm) return false;
  const std::string frame = MakeCommand(Adresse, "SE", "", "");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    Purge();
    if (!fComm->WriteText(frame)) continue;
    const std::uint32_t t0 = GetMilliseconds();
    while (fComm->BytesInQueue() < 11 && MillisecondsSince(t0) < static_cast<std::uint32_t>(DataWaitTime.load()))
      ShortDelay(10);
    // The read itself waits with the transport's time-outs, so an answer
    // that comes a little after the wait is still taken.
    char buffer[11] = {};
    int got = 0;
    fComm->ReadComm(11, got, buffer);
    // Both frame marks must be in place, as 11 bytes may also be the tail of another answer. A
    // short or shifted answer is purged and asked for again, up to three attempts in all.
    if (got == 11 && buffer[0] == proto::kStx && buffer[10] == proto::kEtx) {
      Identifier = LDataSourceCommCommandsHex2(Adresse) + std::string(buffer + 1, 9);
      return true;
    }
    Purge();
    if (got == 0) return false;  // nothing came: the device is not there
  }
  return false;
}

bool TLDataSourceComm::ReadLoggerMemoryPointer(TSetting& Setting) { return ReadLoggerMemoryByLoggerSetting(Setting); }

// Sends "NA" to address 0 in three passes and collects the answers. FoundAdresses is the union of
// the passes, so a device that misses one pass can still be found in another.
bool TLDataSourceComm::SomebodyConnected(TAdressenSet& FoundAdresses, TAdressenSet& DoppelteAdressen) {
  FoundAdresses.reset();
  DoppelteAdressen.reset();
  if (!fComm) return false;
  const bool tcp = IsTcpLink(*fComm);
  // A serial port missing from the configured list is left alone: nothing is written to it and
  // both sets stay empty. A port number of 0 or below is not checked against the list.
  if (!tcp && fComm->ComPortNumber > 0 && !ConfiguredPorts().count(fComm->ComPortNumber)) return false;
  const std::string frame = MakeCommand(0, "NA", "", "");
  bool received = false;
  bool writeFailed = false;
  for (int pass = 0; pass < 3; ++pass) {
    Purge();
    if (!fComm->WriteText(frame)) {
      ProtError("WriteError in SomebodyConnected");
      writeFailed = true;
      break;
    }
    ProtWrite("00NA written on " + fComm->CommName + " [baud: " + IntToText(fComm->BaudRate()) + "]");
    // The set is new for each pass. A single device answers once per pass, three times in total,
    // and a set kept across passes would report it as a duplicate.
    TAdressenSet passSet;
    if (WaitForData(1)) {
      ShortDelay(100);
      std::string text;
      // More answers may arrive while the first are being read, so the queue is asked again until
      // it is empty. A failed or empty read ends the loop, which could otherwise spin on a count
      // that does not fall.
      for (std::uint32_t n = fComm->BytesInQueue(); n > 0; n = fComm->BytesInQueue()) {
        std::string chunk(n, '\0');
        int got = 0;
        if (!fComm->ReadComm(static_cast<int>(n), got, chunk.data()) || got <= 0) break;
        text.append(chunk, 0, static_cast<std::size_t>(got));
      }
      received = received || !text.empty();
      ProtWrite("Received: " + text);
      std::string piece;
      auto takePiece = [&] {
        // An answer is the letter h and four hex digits: "h0011" is address 17. "h0111" would be
        // 273 and is dropped by the range check, which also keeps the index inside the 256 bits of
        // the set.
        const bool hex = piece.size() == 5 && piece[0] == 'h' &&
                         std::all_of(piece.begin() + 1, piece.end(),
                                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
        if (hex) {
          const int a = HexTextToInt(piece.substr(1));
          if (a >= 0 && a <= 255) {
            // The second "h0011" within one pass means that two devices share address 0x11. The
            // address then stands in both sets.
            if (passSet.test(static_cast<std::size_t>(a))) DoppelteAdressen.set(static_cast<std::size_t>(a));
            else passSet.set(static_cast<std::size_t>(a));
          }
        }
        piece.clear();
      };
      for (char c : text) {
        if (c == proto::kStx || c == proto::kEtx) takePiece();
        else piece += c;
      }
      // The text may end without a closing mark; this takes what is left after the last one.
      takePiece();
    } else {
      ShortDelay(50);
      Purge();
    }
    FoundAdresses |= passSet;
  }
  auto listOf = [](const TAdressenSet& set) {
    std::string text;
    for (int a = 0; a < 256; ++a)
      if (set.test(static_cast<std::size_t>(a))) text += "0x" + LDataSourceCommCommandsHex2(a) + " ";
    return text;
  };
  if (DoppelteAdressen.any()) ProtWrite("Duplicate adress found: " + listOf(DoppelteAdressen));
  if (FoundAdresses.any()) ProtWrite("Adresses found: " + listOf(FoundAdresses));
  // ThereWasAWriteError blocks further writes, so it is set here for a serial port and not for a
  // TCP link. Addresses found in earlier passes stay in the sets, and the result still tells
  // whether bytes came.
  if (writeFailed && !tcp) {
    ThereWasAWriteError = true;
    PostCommEvent(kMsgCommEvent, 6001, DigitsOf(fComm->CommName));
  }
  return received;
}

// Asks a list of addresses for their identifier and looks for the serial, as eight hex digits, in
// the raw answer. FallBackAdress is both the first address tried and the result; it changes only
// when the device is found.
bool TLDataSourceComm::FindDeviceBySerial(std::uint32_t Serial, std::uint8_t& FallBackAdress) {
  if (!fComm) return false;
  const std::string serialText = IntToHexText(Serial, 8);
  std::vector<int> order{FallBackAdress};
  // An odd start address leads to 0x11, 0x21 and so on up to 0xE1, an even one to 0x11 to 0x1F and
  // then 0x21, 0x31 and 0x41. With the start address that is 15 or 19 questions, so at 100 ms each
  // a vain search takes about 1.5 or 1.9 s.
  if (FallBackAdress & 1) {
    for (int n = 1; n <= 14; ++n) order.push_back(n * 16 + 1);
  } else {
    for (int a = 0x11; a <= 0x1F; ++a) order.push_back(a);
    for (int a : {0x21, 0x31, 0x41}) order.push_back(a);
  }
  for (int address : order) {
    Purge();
    if (!fComm->WriteText(MakeCommand(address, "SE", "", ""))) continue;
    ShortDelay(100);
    std::string answer;
    const std::uint32_t n = fComm->BytesInQueue();
    if (n > 0) {
      answer.resize(n);
      int got = 0;
      fComm->ReadComm(static_cast<int>(n), got, answer.data());
      // Cut to the bytes really read, so that the zero filling is not searched; a negative count
      // is taken as none.
      answer.resize(static_cast<std::size_t>(std::max(0, got)));
    }
    if (answer.find(serialText) != std::string::npos) {
      ProtWrite("Found device with serial " + serialText + " at adress 0x" + LDataSourceCommCommandsHex2(address));
      FallBackAdress = static_cast<std::uint8_t>(address);
      return true;
    }
  }
  ProtWrite("Cound not find a device with serial: " + serialText);
  return false;
}

// The command goes to address 0 and names the device by its serial, which is turned from hex into
// decimal text: "1F" is sent as 31. Success needs the acknowledge and then a device that answers
// at NewAdress after the reset.
bool TLDataSourceComm::FixLoggerAdress(const std::string& SerialAsHexStr, int NewAdress) {
  if (!fComm) return false;
  const auto serial = static_cast<std::uint32_t>(HexTextToInt(Trim(SerialAsHexStr)));
  Purge();
  if (!fComm->WriteText(MakeCommand(0, "FA", IntToText(serial), IntToText(NewAdress)))) return false;
  ShortDelay(500);
  bool acked = false;
  if (WaitForData(1)) {
    for (std::uint32_t n = fComm->BytesInQueue(); n > 0; n = fComm->BytesInQueue()) {
      std::string bytes(n, '\0');
      int got = 0;
      if (!fComm->ReadComm(static_cast<int>(n), got, bytes.data()) || got <= 0) break;
      // An acknowledge counts wherever it stands among the bytes, so other input before it does no
      // harm.
      if (bytes.find(static_cast<char>(proto::kAck)) != std::string::npos ||
          bytes.find(static_cast<char>(proto::kAltAck)) != std::string::npos)
        acked = true;
    }
  }
  if (!acked) return false;
  return Reset(NewAdress, -1);
}

// Repeats the command only when the write itself fails, since no acknowledge is read for address
// 0. The 3 s pause follows in either case and blocks the caller.
void TLDataSourceComm::PleaseZero() {
  for (int attempt = 0; attempt < 3; ++attempt)
    if (WriteCommand(0, "PZ", "", false, false)) break;
  ShortDelay(3000);
}

// True means that the command was written, not that a device has zeroed the channel. With ToAll it
// goes to address 0 instead of the logger's own.
bool TLDataSourceComm::PleaseZeroByName(TSetting& Setting, const std::string& ChannelName, bool ToAll) {
  const int address = ToAll ? 0 : Setting.LoggerSetting.Comm.Adresse;
  bool sent = false;
  for (int attempt = 0; attempt < 3 && !sent; ++attempt) sent = WriteCommand(address, "PZ", ChannelName, false, false);
  ShortDelay(1000);
  return sent;
}

// The mask keeps the value at two hex digits: 255 is sent as FF, 256 as 00.
bool TLDataSourceComm::SendBackLightToDisplay(TSetting& Setting, int BackLight) {
  return WriteCommand(Setting.LoggerSetting.Comm.Adresse, "HL", IntToHexText(BackLight & 0xFF, 2), false, false);
}

bool TLDataSourceComm::SendBrightnessToDisplay(TSetting& Setting, int Brightness) {
  return WriteCommand(Setting.LoggerSetting.Comm.Adresse, "BR", IntToHexText(Brightness & 0xFF, 2), false, false);
}

bool TLDataSourceComm::SendContrastToDisplay(TSetting& Setting, int Contrast) {
  const TLoggerSetting& l = Setting.LoggerSetting;
  const int address = l.Comm.Adresse;
  const bool midi = l.Status.Typ == 255 && l.Version.HardwareNr == 9 && l.Version.RevisionsNr == 6;
  // Devices whose two low SubTyp bits are 2, such as 2 or 6, get the contrast in two commands:
  // 0x1234 goes out as "CM" 34 and, 20 ms later, "CS" 12. The midi combination has a single "CO"
  // value even with such a SubTyp.
  if ((l.Status.SubTyp & 3) == 2 && !midi) {
    WriteCommand(address, "CM", IntToHexText(Contrast & 0xFF, 2), false, false);
    ShortDelay(20);
    return WriteCommand(address, "CS", IntToHexText((Contrast >> 8) & 0xFF, 2), false, false);
  }
  return WriteCommand(address, "CO", IntToHexText(Contrast, 2), false, false);
}

bool TLDataSourceComm::SendTableSetCommand(TSetting& Setting, int TabNr) {
  // -1 sends the command without a parameter; table 0 is sent as "0" and so stays distinct from
  // it.
  return WriteDataAcknowledged(Setting.LoggerSetting.Comm.Adresse, "TS", TabNr == -1 ? "" : IntToText(TabNr), false,
                               false);
}

bool TLDataSourceComm::MakeSettingPermanent(TSetting& Setting, bool IsKitTevrin08) {
  // The longer acknowledge time holds for this command alone. The old value is put back after
  // success and failure alike, so a return added in between would leave 5000 ms in force for later
  // commands.
  const int previous = AckTimeOut.exchange(5000);
  const bool ok =
      WriteDataAcknowledged(Setting.LoggerSetting.Comm.Adresse, IsKitTevrin08 ? "FK" : "FC", "S", false, false);
  AckTimeOut = previous;
  return ok;
}

int TLDataSourceComm::ReadBluetoothMSecsToWait(TSetting& Setting) {
  std::string answer;
  int ms = 0;
  if (SendCommandAndReadAnswer(Setting.LoggerSetting.Comm.Adresse, "BT", "", answer)) {
    const std::string trimmed = Trim(answer);
    // The time is the hex number before the first comma: "1F4,7" gives 500 ms. Without a comma the
    // whole answer is read. When no answer comes, 0 is logged and returned.
    ms = HexTextToInt(Trim(trimmed.substr(0, trimmed.find(','))));
  }
  ProtWrite("Bluetooth waittime " + IntToText(ms) + " ms read from device " + Setting.LoggerSetting.Name);
  return ms;
}

bool TLDataSourceComm::SendBtStartScan(TSetting& Setting) {
  return WriteDataAcknowledged(Setting.LoggerSetting.Comm.Adresse, "BS", "", false, false);
}

bool TLDataSourceComm::SendQuickDownList(TSetting& Setting) {
  std::string list;
  // Two hex digits per index and no separator, so the fixed width is what keeps the entries apart:
  // 1, 10 and 255 become "010AFF".
  for (std::int32_t index : Setting.ChannelQuickDownList) list += IntToHexText(index & 0xFF, 2);
  if (WriteDataAcknowledged(Setting.LoggerSetting.Comm.Adresse, "QL", list, false, false)) {
    ProtWrite("Sent QuickDown list " + list + " successfully!");
    return true;
  }
  ProtError("Error sending QuickDown list " + list + "!");
  return false;
}

bool TLDataSourceComm::GetReplayMode(TSetting& Setting, int& Mode, int& BlockNumber) {
  // Cleared first, so the caller gets 0 and 0 when the device does not answer. An answer "2 15"
  // gives mode 2 and block 15; a missing word or one with other characters than digits counts as
  // 0.
  Mode = 0;
  BlockNumber = 0;
  std::string answer;
  if (!SendCommandAndReadAnswer(Setting.LoggerSetting.Comm.Adresse, "SP", "", answer)) return false;
  auto number = [](const std::string& word) {
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    return static_cast<int>(TextToInt(word));
  };
  Mode = number(ExtractWord(1, answer, " "));
  BlockNumber = number(ExtractWord(2, answer, " "));
  return true;
}

bool TLDataSourceComm::SetReplayMode(TSetting& Setting, int Mode, int BlockNumber) {
  const int address = Setting.LoggerSetting.Comm.Adresse;
  const std::string param = IntToText(Mode) + " " + IntToText(BlockNumber);
  // A missing acknowledge repeats the command as a failed write does. Sending the same mode and
  // block again sets the same state.
  for (int attempt = 0; attempt < 3; ++attempt)
    if (WriteCommand(address, "SP", param, false, false) && WaitForAck(500, true)) return true;
  return false;
}

// The order on the line is fixed: the "UL" command, a pause, the raw block, its two sum bytes,
// then the acknowledge of the device. A failure at one step ends the upload of this block without
// a repeat.
bool TLDataSourceComm::UploadDataBlock(TSetting& Setting, int BlockNumber, Kanal_Werte_Ptr& KP) {
  if (!fComm) return false;
  const std::string n = IntToText(BlockNumber);
  if (!fComm->WriteText(MakeCommand(Setting.LoggerSetting.Comm.Adresse, "UL", n, ""))) {
    ProtError("Could not send command UL " + n + "!");
    return false;
  }
  const int wait = GetUploadWaitTime();
  // 0 means no pause; other values below 10 are raised to 10 ms.
  if (wait != 0) ShortDelay(std::max(10, wait));
  // Stale answers go; a purge would also discard the command itself while
  // it is still on its way out, and the device would take the block for noise.
  Drain();
  // The length is held within the buffer: 5000 announced bytes in a buffer of 4096 send 4096, and
  // a negative size sends none. The sum below covers the same length, so it matches what was sent.
  const auto size = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(KP.ByteSize, 0, static_cast<std::int64_t>(KP.Buffer.size())));
  if (!fComm->WriteCommPacket(size, GetStreamPacketSize(), 0, KP.Buffer.data())) {
    ProtError("Could not send data block " + n + "!");
    return false;
  }
  const std::uint16_t sum = ByteSum16(KP.Buffer.data(), size);
  // The low byte goes first: a sum of 0x1234 is sent as 34 12.
  const std::uint8_t sumBytes[2] = {static_cast<std::uint8_t>(sum & 0xFF), static_cast<std::uint8_t>(sum >> 8)};
  // Written as a packet, not with WriteComm: its purge would throw away the
  // end of the block still on its way out.
  if (!fComm->WriteCommPacket(2, 2, 0, sumBytes)) {
    ProtError("Could not send CRC for data block " + n + "!");
    return false;
  }
  if (!WaitForAck(5000, true)) {
    ProtError("Received no ACK for data block!");
    return false;
  }
  // Moves on only after the acknowledge, so a block that failed is not counted as sent.
  OnPacketSendAmountOffset += static_cast<int>(size);
  return true;
}

// Announces one block with "FP", sends its text after the acknowledge and waits for the device to
// identify itself again. The result tells whether that last answer came.
bool TLDataSourceComm::FlashProgram(TSetting& Setting, const std::string& HexFileAsString, int NumberOf16KBlock) {
  if (!fComm) return false;
  const int address = Setting.LoggerSetting.Comm.Adresse;
  // The block number takes two hex digits after the fixed "10": block 3 gives "1003", block 26
  // gives "101A".
  const std::string p = "10" + IntToHexText(NumberOf16KBlock & 0xFF, 2);
  Purge();
  bool acked = false;
  if (WriteCommand(address, "FP", p, false, false)) {
    ProtWrite("Command FP " + p + " sent...");
    ShortDelay(50);
    acked = WaitForAck(5000, true);
  } else {
    ProtError("Could not send command FP " + p);
  }
  bool blockSent = false;
  if (acked) {
    ProtWrite("Received ACK!");
    Purge();
    blockSent = fComm->WriteCommPacket(static_cast<std::uint32_t>(HexFileAsString.size()), 1024, 10,
                                       HexFileAsString.data());
    if (!blockSent) ProtError("Could not send HEX-block!");
  }
  // The port goes to 38400 on failure too, and the identifier is asked for at this rate. The
  // device is asked at least once, then until it answers or 5000 ms have passed.
  fComm->SetBaudRateProperty(38400);
  bool ok = false;
  if (blockSent) {
    ProtWrite("HEX-block sent!");
    const std::uint32_t t0 = GetMilliseconds();
    std::string id;
    while (!(ok = ReadLoggerIdentifier(address, id)) && MillisecondsSince(t0) <= 5000) ShortDelay(10);
    if (!ok) ProtError("Logger timed out after receiving one hex-block!");
  }
  // This command still goes out at 38400; the port follows to 115200 when the device acknowledges.
  // Its outcome does not change the result of the flash.
  SetDTXRate(address, 115200);
  return ok;
}
