/*
 * Compares a wanted setting with the one read back and turns each mismatch found into readable
 * lines. SettingDifferenceReport walks the device data, the channels and the interfaces and passes
 * one collector by reference through the compare functions, which only append to it. Channels and
 * interfaces are paired by position, so a differing count yields a single entry in place of the
 * detailed comparison. ReportSettingDifferences writes the lines to disk first and then hands the
 * path to the opener. That opener is the only state kept between calls and is guarded by a mutex.
 */
#include "comm/SettingDifferences.h"

#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/AtomicFile.h"
#include "platform/ProcessRunner.h"
#include "settings/Channel.h"
#include "settings/FileHelpers.h"
#include "settings/IniDatei.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"
#include "settings/CustomIniFile.h"

namespace {

// Guards g_opener. It is held only while the pointer is replaced or copied, not while an opener
// runs.
std::mutex g_openerMutex;
// Null means DefaultOpener is used. Shared ownership keeps a function alive for a caller that is
// still running it while SetDocumentOpener installs another one.
std::shared_ptr<TDocumentOpener> g_opener;

// A program that does not start is only logged. The report file already exists by then, so
// ReportSettingDifferences still returns true.
void DefaultOpener(const std::string& path) {
  const platform::ProcessResult r = platform::RunProcess("xdg-open", {path}, false);
  if (!r.started) ProtError("Could not open " + path + ": " + r.errorText);
}

std::string Num(std::int64_t v) { return IntToText(v); }
std::string Real(double v) { return IniText::FormatFloat(v); }

// An identifier is written as its interface sends it (bit 2 of the mode:
// 29-bit identifiers): a small extended identifier keeps its 8 digits.
bool SendsExtendedIds(const TInterface& i) { return (static_cast<std::uint32_t>(i.ModeNew) & 0x4u) != 0; }

// The cast keeps the 32-bit pattern of a negative value. With the identifier 0x12 the result is
// 012 for a base identifier and 00000012 for an extended one; the "0x" in front comes from
// CompareIds.
std::string IdText(std::int32_t id, bool extended) {
  return IntToHexText(static_cast<std::uint32_t>(id), extended ? 8 : 3);
}

// Collects the report body. Entries are counted apart from the lines because an entry has one or
// more lines plus its closing blank line.
class SettingDifferencesReport {
 public:
  // An entry of two lines, wanted and received, therefore adds three lines to the list but counts
  // once.
  void Entry(std::vector<std::string> lines) {
    lines_.insert(lines_.end(), lines.begin(), lines.end());
    lines_.push_back("");
    ++entries_;
  }
  // The list must not be empty, since its first line is rewritten. The index counts from 0 and the
  // text from 1: index 0 becomes "Channel number: 1". Only the first line gets the number; a
  // second "Received" line stays as passed.
  void ChannelEntry(int index, std::vector<std::string> lines) {
    lines.front() = "Channel number: " + Num(index + 1) + " " + lines.front();
    Entry(std::move(lines));
  }
  // Zero is how SettingDifferenceReport recognizes that nothing differs.
  int Entries() const { return entries_; }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  int entries_ = 0;
};

// The shift is done on the unsigned value so that bit 31 of a negative mode is read like the
// others. The bit number must lie between 0 and 31.
bool Bit(std::int32_t v, int bit) { return (static_cast<std::uint32_t>(v) >> bit) & 1u; }

// Compares the mode word bit by bit. The bits checked first mean the same for every channel, while
// bits 8 to 11 are read according to the wanted channel's type.
void CompareModeBits(SettingDifferencesReport& r, int index, const TLoggerChannel& w, const TLoggerChannel& g) {
  const std::string name = w.Name.Name.str();
  // The wanted state picks the text: with bit 7 set in the wanted mode and clear in the received
  // one, the entry says that recording could not be turned on. The text must end in a blank
  // because the channel name is appended directly.
  auto bit = [&](int b, const char* on, const char* off) {
    if (Bit(w.Status.Mode, b) == Bit(g.Status.Mode, b))
      return;
    r.ChannelEntry(index, {std::string(Bit(w.Status.Mode, b) ? on : off) + name});
  };
  bit(7, "The device did not accept to turn recording on for channel ",
      "The device did not accept to turn recording off for channel ");
  bit(4, "The device did not accept to activate the alarm for the channel ",
      "The device did not accept to deactivate the alarm for the channel ");
  bit(2, "The device did not accept to activate the auto zero for the channel ",
      "The device did not accept to deactivate the auto zero for the channel ");
  bit(0, "The device did not accept to activate the table function for the channel ",
      "The device did not accept to deactivate the table function for the channel ");
  bit(16, "The device did not accept to activate the internal linearization for the channel ",
      "The device did not accept to deactivate the internal linearization for the channel ");
  bit(14, "The device did not accept to hide the parameters for the channel ",
      "The device did not accept to unhide the parameters for the channel ");
  // Bit 15 is compared only if the wanted channel carries a fixpoint formula; without one a
  // difference in this bit gives no entry.
  if (w.FixFormula.GotFixFormula)
    bit(15, "The device did not accept to activate the fixpoint calibration for the channel ",
        "The device did not accept to deactivate the fixpoint calibration for the channel ");
  // The same bit has another meaning for each type: bit 10 is differential measuring for analog,
  // the counting edge for digital and the multiplex function for CAN channels. A new text must go
  // into the block of its type, or it would be reported for the wrong channels.
  const std::int32_t typ = w.Status.Typ;
  if (typ & ChTypAnalog) {
    bit(8, "The device did not accept to activate the linear amplification for the channel ",
        "The device did not accept to deactivate the linear amplification for the channel ");
    bit(9, "The device did not accept to activate the pullup for the channel ",
        "The device did not accept to deactivate the pullup for the channel ");
    bit(10, "The device did not accept to activate the differential measureing for the channel ",
        "The device did not accept to deactivate the differential measureing for the channel ");
    bit(11, "The device did not accept to activate the bipolar measureing for the channel ",
        "The device did not accept to deactivate the bipolar measureing for the channel ");
  }
  if (typ & ChTypDigital) {
    bit(8, "The device did not accept to activate the ext formula for the channel ",
        "The device did not accept to deactivate the ext formula for the channel ");
    // Both texts are the same here, so the entry tells that the edge setting differs but not which
    // edge was wanted.
    bit(10, "The device did not accept to change the usage of rising or falling edge for the channel ",
        "The device did not accept to change the usage of rising or falling edge for the channel ");
    bit(11, "The device did not accept to activate TTL level for the channel ",
        "The device did not accept to deactivate TTL level for the channel ");
  }
  if (typ & (ChTypCanIn | ChTypCanOut)) {
    bit(8, "The device did not accept to activate the CAN mask for the channel ",
        "The device did not accept to deactivate the CAN mask for the channel ");
    bit(9, "The device did not accept to activate CAN to zero function for the channel ",
        "The device did not accept to deactivate CAN to tero function for the channel ");
    bit(10, "The device did not accept to activate the multiplex function for the channel ",
        "The device did not accept to deactivate the multiplex function for the channel ");
    bit(11, "The device did not accept to use extended CAN identifier for the channel ",
        "The device did not accept to use base CAN identifier for the channel ");
  }
}

// Compares one pair of channels. The wanted channel supplies the name and the type for all texts,
// so the entries of a channel stay recognizable even when the device returned another name.
void CompareChannel(SettingDifferencesReport& r, int index, const TLoggerChannel& w, const TLoggerChannel& g) {
  const std::string name = w.Name.Name.str();
  const std::int32_t typ = w.Status.Typ;
  const bool can = typ & (ChTypCanIn | ChTypCanOut);
  const bool digital = typ & ChTypDigital;
  const bool analog = typ & ChTypAnalog;
  // The channel with exactly this name, in capitals, is left out of the sampling rate and analysis
  // formula comparisons below.
  const bool trigger = name == "TRIGGER";
  if (w.Name.Name != g.Name.Name)
    r.ChannelEntry(index, {"Wanted channel name:   " + name, "Received channel name: " + g.Name.Name.str()});
  if (w.Name.Dimension != g.Name.Dimension)
    r.ChannelEntry(index, {"Wanted dimension for channel " + name + ":   " + w.Name.Dimension.str(),
                           "Received dimension for channel " + name + ": " + g.Name.Dimension.str()});
  // For calculated channels the sensor text holds the formula. Both sides are trimmed, so blanks
  // around the formula do not count as a change. For other types a differing sensor text gives no
  // entry.
  if ((typ & ChTypCalc) && Trim(w.Name.SensorInfo.view()) != Trim(g.Name.SensorInfo.view()))
    r.ChannelEntry(index, {"Wanted calculation formula for channel " + name + ":   " + Trim(w.Name.SensorInfo.view()),
                           "Received calculation formula for channel " + name + ":   " +
                               Trim(g.Name.SensorInfo.view())});
  CompareModeBits(r, index, w, g);
  if (!trigger && w.Status.Sampling != g.Status.Sampling)
    r.ChannelEntry(index, {"The device did not accept the selected samplingrate for the channel " + name,
                           "Wanted rate: " + Real(w.Status.Sampling) + " received rate: " + Real(g.Status.Sampling)});
  // P1 means something else for each type. The first matching type wins, in the order CAN,
  // digital, analog, event; the rest get the general wording.
  if (w.Params.P1 != g.Params.P1) {
    const char* text = can        ? "The device did not accept to change the CAN identifier of the channel "
                       : digital  ? "The device did not accept to change the cirumference of the channel "
                       : analog   ? "The device did not accept to change the amplification of the channel "
                       : (typ & ChTypEvent) ? "The device did not accept to change the timeout the channel "
                                            : "The device did not accept to change parameter P1 of the channel ";
    r.ChannelEntry(index, {text + name});
  }
  // Only CAN and digital channels have a text for P2; for the other types a difference gives no
  // entry.
  if (w.Params.P2 != g.Params.P2) {
    if (can)
      r.ChannelEntry(index, {"The device did not accept to change the size and first bit of the CAN definition of "
                             "the channel " + name});
    else if (digital)
      r.ChannelEntry(index, {"The device did not accept to change the pulses of the channel " + name});
  }
  // Analog channels have no wording of their own here and fall through to the general P3 text.
  if (w.Params.P3 != g.Params.P3) {
    const char* text = can       ? "The device did not accept to change the CAN port or MUX settings of the channel "
                       : digital ? "The device did not accept to change digital timeout of the channel "
                       : (typ & ChTypEvent) ? "The device did not accept to change the source channel of the channel "
                                            : "The device did not accept to change parameter P3 of the channel ";
    r.ChannelEntry(index, {text + name});
  }
  if (!trigger && (w.Calc.Calibration.M1 != g.Calc.Calibration.M1 || w.Calc.Calibration.M2 != g.Calc.Calibration.M2))
    r.ChannelEntry(index, {"The device did not accept to change the analysis formula of the channel " + name});
  if (w.Calc.DataType != g.Calc.DataType)
    r.ChannelEntry(index, {"The device did not accept to change the datatype of the channel " + name});
  if (w.Format.TabNr != g.Format.TabNr)
    r.ChannelEntry(index, {"The device did not accept to change the used table of the channel " + name});
  // Here the received channel decides, unlike bit 15 in CompareModeBits, which depends on the
  // wanted one. If the device returned no fixpoint formula, its three numbers are not compared.
  if (g.FixFormula.GotFixFormula &&
      (w.FixFormula.FixMulti != g.FixFormula.FixMulti || w.FixFormula.FixDivi != g.FixFormula.FixDivi ||
       w.FixFormula.FixOffset != g.FixFormula.FixOffset))
    r.ChannelEntry(index, {"The device did not accept to change the fixpoint fomula of the channel " + name});
}

// Identifier lists (CAN send identifiers, RF and DAQ identifiers) of the
// wanted interface wi and the received one gi.
void CompareIds(SettingDifferencesReport& r, const TInterface& wi, const std::vector<std::int32_t>& w,
                const TInterface& gi, const std::vector<std::int32_t>& g, const char* what,
                const std::string& countText, const std::string& name) {
  // Only the positions both lists have are compared. With three wanted and two received
  // identifiers, two pairs are checked and the missing third shows up in the count entry below.
  // The order matters: the same identifiers in another order give an entry for each position that
  // differs.
  for (std::size_t k = 0; k < std::min(w.size(), g.size()); ++k)
    if (w[k] != g[k])
      r.Entry({"The device did not accept to change the " + std::string(what) + " 0x" +
               IdText(w[k], SendsExtendedIds(wi)) + " to 0x" + IdText(g[k], SendsExtendedIds(gi)) + " for interface " +
               name});
  if (w.size() != g.size()) r.Entry({countText + name});
}

// Compares one pair of interfaces: first what every type has, then the part in Additional that
// belongs to the type.
void CompareInterface(SettingDifferencesReport& r, const TInterface& w, const TInterface& g) {
  const std::string name = w.Name.str();
  // With different types the two Additional parts are not comparable, so this entry ends the
  // comparison. The code below relies on both types being equal.
  if (w.Typ != g.Typ) {
    r.Entry({"The type of the interface " + name + " changed! Contact Zorq!"});
    return;
  }
  if (w.Name != g.Name) r.Entry({"The device did not accept to change the name of interface " + name});
  if (w.Baudrate != g.Baudrate) r.Entry({"The device did not accept to change the baudrate of interface " + name});
  // Unlike the channel bits, an interface bit has one text for both directions.
  auto modeBit = [&](int b, const char* text) {
    if (Bit(w.ModeNew, b) != Bit(g.ModeNew, b)) r.Entry({text + name});
  };
  // std::get_if gives null when Additional holds another alternative than the type number says.
  // The type's own fields are then skipped instead of raising an exception.
  switch (w.Typ) {
    case 1: {
      modeBit(0, "The device did not accept to change the CAN termination of interface ");
      // SendsExtendedIds reads this same bit. When the two sides differ in it, CompareIds writes
      // the wanted and the received identifier with different widths.
      modeBit(2, "The device did not accept to change the CAN send identifier type for interface ");
      modeBit(3, "The device did not accept to change the CAN filtering for interface ");
      modeBit(6, "The device did not accept to change the hidden flag for interface ");
      modeBit(7, "The device did not accept to change the routing flag for interface ");
      const auto* a = std::get_if<TCanInterface>(&w.Additional);
      const auto* b = std::get_if<TCanInterface>(&g.Additional);
      if (a && b)
        CompareIds(r, w, a->SendIds, g, b->SendIds, "CAN identifier", "The number of CAN send identifier changed for interface ",
                   name);
      break;
    }
    case 3: {
      const auto* a = std::get_if<TTcpInterface>(&w.Additional);
      const auto* b = std::get_if<TTcpInterface>(&g.Additional);
      if (!a || !b) break;
      if (a->Gateway != b->Gateway) r.Entry({"THe device did not accept to change the gateway of the TCP/IP interface."});
      if (a->SubnetMask != b->SubnetMask) r.Entry({"THe device did not accept to change the mask of the TCP/IP interface."});
      if (a->IpAddress != b->IpAddress) r.Entry({"THe device did not accept to change the address of the TCP/IP interface."});
      // The four values share one entry, so several changed timeouts are reported once.
      if (a->TimeOut != b->TimeOut || a->TcpParam1 != b->TcpParam1 || a->TcpParam2 != b->TcpParam2 ||
          a->TcpParam3 != b->TcpParam3)
        r.Entry({"THe device did not accept to change the timeouts of the TCP/IP interface."});
      break;
    }
    case 4: {
      const auto* a = std::get_if<TRadioInterface>(&w.Additional);
      const auto* b = std::get_if<TRadioInterface>(&g.Additional);
      if (!a || !b) break;
      if (a->RadioChannel != b->RadioChannel)
        r.Entry({"The device did not accept to change the channel number of interface " + name});
      if (a->BaseFrequency != b->BaseFrequency)
        r.Entry({"The device did not accept to change base frequency of interface " + name});
      if (a->TransmitPower != b->TransmitPower)
        r.Entry({"The device did not accept to change the transmission power of interface " + name});
      if (a->ModulationMode != b->ModulationMode)
        r.Entry({"The device did not accept to change the operation mode of interface " + name});
      CompareIds(r, w, a->RadioList3, g, b->RadioList3, "RF identifier", "The number of RF identifier changed for interface ",
                 name);
      if (a->RadioParam != b->RadioParam)
        r.Entry({"The device did not accept to change the modul address of interface " + name});
      break;
    }
    // Both types share the CCP comparison. std::get_if asks for the exact alternative, so type 6
    // must be fetched as TCcpVariantInterface and then converted to its base; a null pointer stays
    // null in that conversion.
    case 5:
    case 6: {
      const TCcpInterface* a = w.Typ == 5 ? std::get_if<TCcpInterface>(&w.Additional)
                                          : static_cast<const TCcpInterface*>(std::get_if<TCcpVariantInterface>(&w.Additional));
      const TCcpInterface* b = g.Typ == 5 ? std::get_if<TCcpInterface>(&g.Additional)
                                          : static_cast<const TCcpInterface*>(std::get_if<TCcpVariantInterface>(&g.Additional));
      if (!a || !b) break;
      if (a->ReceiveId != b->ReceiveId)
        r.Entry({"The device did not accept to change the CCP receive identifier of interface " + name});
      if (a->SendId != b->SendId)
        r.Entry({"The device did not accept to change the CCP send identifier of interface " + name});
      // Only the two lowest bits count: the formats 1 and 5 are taken as equal, since 5 & 3 is 1.
      if ((a->CcpFormat & 3) != (b->CcpFormat & 3))
        r.Entry({"The device did not accept to change the CCP format of interface " + name});
      if (a->BurstMode != b->BurstMode)
        r.Entry({"The device did not accept to change the burst mode of interface " + name});
      CompareIds(r, w, a->DaqIds, g, b->DaqIds, "DAQ identifier", "The number of DAQ identifier changed for interface ",
                 name);
      // Both pointers are valid here: the types are equal and the null check above already covered
      // the same alternatives.
      if (w.Typ == 6) {
        const auto* va = std::get_if<TCcpVariantInterface>(&w.Additional);
        const auto* vb = std::get_if<TCcpVariantInterface>(&g.Additional);
        CompareIds(r, w, va->SendIds, g, vb->SendIds, "CAN identifier",
                   "The number of CAN send identifier changed for interface ", name);
      }
      break;
    }
    case 7: {
      const auto* a = std::get_if<TGsmInterface>(&w.Additional);
      const auto* b = std::get_if<TGsmInterface>(&g.Additional);
      if (!a || !b) break;
      // Takes the result of the comparison and not the values, so that a PIN or password cannot
      // get into the report text.
      auto field = [&](bool differs, const char* what) {
        if (differs) r.Entry({std::string("The device did not accept to change the ") + what + " of interface " + name});
      };
      field(a->ProviderPin != b->ProviderPin, "provider PIN");
      field(a->ProviderAddress != b->ProviderAddress, "provider address");
      field(a->ProviderUser != b->ProviderUser, "provider username");
      field(a->FtpAddress != b->FtpAddress, "FTP address");
      field(a->FtpPort != b->FtpPort, "FTP port");
      field(a->FtpUser != b->FtpUser, "FTP username");
      field(a->FtpPassword != b->FtpPassword, "FTP password");
      field(a->FtpPath != b->FtpPath, "FTP path");
      field(a->FtpFileName != b->FtpFileName, "FTP filename");
      break;
    }
    // For the remaining types only name and baudrate are compared.
    default: break;
  }
}

}  // namespace

// An empty function is stored as null, which brings back DefaultOpener.
void SetDocumentOpener(TDocumentOpener opener) {
  std::lock_guard lock(g_openerMutex);
  g_opener = opener ? std::make_shared<TDocumentOpener>(std::move(opener)) : nullptr;
}

// The folder is joined without a separator, so GetDataFolder has to deliver its trailing one.
std::string SettingDifferenceFileName() { return GetDataFolder() + "Protocol/SettingDifference.txt"; }

std::vector<std::string> SettingDifferenceReport(const TSetting& Wanted, const TSetting& Received) {
  SettingDifferencesReport r;
  const TLoggerSetting& wl = Wanted.LoggerSetting;
  const TLoggerSetting& gl = Received.LoggerSetting;
  if (wl.Name != gl.Name) r.Entry({"Wanted device name:   " + wl.Name, "Received device name: " + gl.Name});
  if (wl.SamplingRate != gl.SamplingRate)
    r.Entry({"Wanted main sampling rate:   " + Num(wl.SamplingRate), "Received main sampling rate: " + Num(gl.SamplingRate)});

  // A part is compared only if it was read on both sides; otherwise a part that was merely not
  // read would look like a change refused by the device.
  if (Wanted.ChannelRead && Received.ChannelRead) {
    // A missing channel list counts as 0 channels. When the counts are equal and above 0, both
    // lists exist, so the loop may use both pointers unchecked.
    const int wc = Wanted.ChannelSetting ? Wanted.ChannelSetting->Count() : 0;
    const int gc = Received.ChannelSetting ? Received.ChannelSetting->Count() : 0;
    if (wc != gc) {
      r.Entry({"The number of channels changed! Contact Zorq!"});
    } else {
      for (int i = 0; i < wc; ++i)
        CompareChannel(r, i, Wanted.ChannelSetting->GetObject(i)->Data, Received.ChannelSetting->GetObject(i)->Data);
    }
  }
  if (Wanted.InterfaceRead && Received.InterfaceRead) {
    if (Wanted.InterfaceSetting.size() != Received.InterfaceSetting.size()) {
      r.Entry({"The number of interfaces changed! Contact Zorq!"});
    } else {
      for (std::size_t i = 0; i < Wanted.InterfaceSetting.size(); ++i)
        CompareInterface(r, Wanted.InterfaceSetting[i].Data, Received.InterfaceSetting[i].Data);
    }
  }
  // The empty list tells ReportSettingDifferences to write and open nothing. The heading is
  // therefore added only after this test.
  if (r.Entries() == 0) return {};
  std::vector<std::string> lines = {"Not all changes you sent to the device " + wl.Name +
                                        " were accepted by the firmware!",
                                    std::string(80, '='), ""};
  lines.insert(lines.end(), r.Lines().begin(), r.Lines().end());
  return lines;
}

bool ReportSettingDifferences(const TSetting& Wanted, const TSetting& Received) {
  const std::vector<std::string> lines = SettingDifferenceReport(Wanted, Received);
  if (lines.empty()) return false;
  const std::string path = SettingDifferenceFileName();
  // Made before the write so that the file finds its folder.
  ForceFolder(GetDataFolder() + "Protocol");
  std::string text, error;
  for (const std::string& l : lines) text += l + "\r\n";
  // The exception leaves before the opener is reached, so an older report is not opened in place
  // of the new one.
  if (!platform::WriteFileAtomic(path, text, &error))
    throw std::runtime_error("Could not write " + path + ": " + error);
  // The pointer is copied under the lock and called after its release. An opener may then take its
  // time, or call SetDocumentOpener itself, without blocking on the mutex.
  std::shared_ptr<TDocumentOpener> opener;
  {
    std::lock_guard lock(g_openerMutex);
    opener = g_opener;
  }
  if (opener) (*opener)(path);
  else DefaultOpener(path);
  return true;
}
