/*
 * Unpacks a channel's eight multiplexed bytes into editable form and packs them back. Each byte
 * has a 16-bit slot in the four TempCorrection words, holding a source channel and a byte
 * selector, while P3 holds the port, the counter's position and its value. Load comes first, the
 * Choose and Set methods change single bytes and refresh their texts, and Store writes the result.
 * Separate helpers find and format the identifier of the message a record position belongs to.
 */
#include "editors/channel/CalcMuxGroup.h"

#include "settings/LoggerChannel.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

// Three-byte sources use the four-part names too. A single byte needs no name and gives an empty
// text, as does a selector out of range.
std::string ByteHalfName(int Selector, int ByteCount) {
  static const char* const two[2] = {"Lo", "Hi"};
  static const char* const four[4] = {"LL", "LH", "HL", "HH"};
  if (ByteCount == 2 && Selector >= 0 && Selector < 2) return two[Selector];
  if (ByteCount >= 3 && Selector >= 0 && Selector < 4) return four[Selector];
  return {};
}

void GetCalcMuxMessageId(const TIntArray& Interfaces, std::int32_t P3, std::int32_t PosInRARecord, std::int32_t& Id,
                         bool& Extended) {
  Id = 0;
  Extended = false;
  // Eight positions make one message: position 19 belongs to message 2, the third send identifier.
  const std::int32_t msg = PosInRARecord / 8;
  const int port = P3 & 0xF;
  int count = 0;
  for (const TInterfaceComponent& c : Interfaces) {
    const TInterface& i = c.Data;
    if (i.Typ != 1 && i.Typ != 6) continue;
    // The port counts only interfaces of the two accepted types, so the counter advances on each
    // of these, matching or not.
    if (count++ != port) continue;
    const std::vector<std::int32_t>* ids = nullptr;
    if (const auto* can = std::get_if<TCanInterface>(&i.Additional)) ids = &can->SendIds;
    if (const auto* ccp = std::get_if<TCcpVariantInterface>(&i.Additional)) ids = &ccp->SendIds;
    if (ids && msg >= 0 && msg < static_cast<std::int32_t>(ids->size())) {
      Id = (*ids)[static_cast<std::size_t>(msg)];
      Extended = (i.ModeNew & 0x4) != 0;
    }
    // The port is found, so the search ends even without a matching identifier; Id then stays 0.
    return;
  }
}

std::string CalcMuxIdText(std::int32_t Id, bool Extended) { return "0x" + IntToHexText(Id, Extended ? 8 : 3); }

// Two slots share a word, the even byte in the lower half: byte 5 is the upper half of M2.
std::uint16_t TCalcMuxGroup::Slot(const TLoggerChannel& d, int Byte) {
  const std::int32_t words[4] = {d.TempCorrection.M1, d.TempCorrection.O1, d.TempCorrection.M2, d.TempCorrection.O2};
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(words[Byte / 2]) >> (16 * (Byte % 2)));
}

void TCalcMuxGroup::Load(const TLoggerChannel& d, const std::vector<TCalcMuxSource>& Sources) {
  sources_ = Sources;
  Port = d.Params.P3 & 0xF;
  const int counterPos = (d.Params.P3 >> 4) & 0xF;
  const int counterValue = (d.Params.P3 >> 8) & 0xFF;
  for (int n = 0; n < 8; ++n) {
    TCalcMuxByte& b = Bytes[static_cast<std::size_t>(n)];
    b = {};
    b.LoadedSlot = Slot(d, n);
    b.IsCounter = n == counterPos;
    if (b.IsCounter) b.CounterText = std::to_string(counterValue);
    // The low 13 bits are the source index, the top 3 the selector: 0x4003 means source 3,
    // selector 2.
    const int source = b.LoadedSlot & 0x1FFF;
    b.Selector = b.LoadedSlot >> 13;
    if (source < static_cast<int>(sources_.size())) b.Channel = source;
    Refresh(n);
  }
  Filled = true;
}

// Rebuilds the derived fields of one byte, so it has to follow each change to its inputs.
void TCalcMuxGroup::Refresh(int n) {
  TCalcMuxByte& b = Bytes[static_cast<std::size_t>(n)];
  if (b.IsCounter) {
    b.Usage = Trim(b.CounterText);
    return;
  }
  if (b.Channel < 0 || b.Channel >= static_cast<int>(sources_.size())) {
    b.ByteEnabled = {};
    b.Usage.clear();
    return;
  }
  const TCalcMuxSource& s = sources_[static_cast<std::size_t>(b.Channel)];
  // Rounded up to whole bytes: 12 bits need 2, which enables the first two selectors.
  const int bytes = (s.Resolution + 7) / 8;
  for (int j = 0; j < 4; ++j) b.ByteEnabled[static_cast<std::size_t>(j)] = j <= bytes - 1;
  b.Usage = ByteHalfName(b.Selector, bytes) + "(" + s.Name + ")";
}

void TCalcMuxGroup::ChooseChannel(int n, int Channel) {
  TCalcMuxByte& b = Bytes[static_cast<std::size_t>(n)];
  b.Channel = Channel;
  b.ChannelChosen = true;
  // The old selector may not exist in the new source, so it starts at the first byte.
  b.Selector = 0;
  Refresh(n);
}

void TCalcMuxGroup::ChooseCounter(int n) {
  // There is always exactly one counter byte.
  for (int i = 0; i < 8; ++i) {
    TCalcMuxByte& b = Bytes[static_cast<std::size_t>(i)];
    b.IsCounter = i == n;
    if (b.IsCounter) b.CounterText = "0";
    Refresh(i);
  }
}

void TCalcMuxGroup::ChooseSelector(int n, int Selector) {
  Bytes[static_cast<std::size_t>(n)].Selector = Selector & 7;
  Refresh(n);
}

void TCalcMuxGroup::SetCounterText(int n, const std::string& Text) {
  Bytes[static_cast<std::size_t>(n)].CounterText = Text;
  Refresh(n);
}

void TCalcMuxGroup::Store(TLoggerChannel& d) const {
  if (!Filled) return;
  // Starting from the present words leaves the counter byte's slot untouched.
  std::uint32_t words[4] = {static_cast<std::uint32_t>(d.TempCorrection.M1), static_cast<std::uint32_t>(d.TempCorrection.O1),
                            static_cast<std::uint32_t>(d.TempCorrection.M2), static_cast<std::uint32_t>(d.TempCorrection.O2)};
  int counterPos = 0, counterValue = 0;
  for (int n = 0; n < 8; ++n) {
    const TCalcMuxByte& b = Bytes[static_cast<std::size_t>(n)];
    if (b.IsCounter) {
      counterPos = n;
      // The value has 8 bits in P3, so 300 is stored as 44.
      counterValue = TextToInt(Trim(b.CounterText)) & 0xFF;
      continue;
    }
    // A byte without a chosen channel keeps its slot as read.
    const std::uint16_t slot = b.Channel < 0 ? b.LoadedSlot
                                             : static_cast<std::uint16_t>(((b.Selector & 7) << 13) | (b.Channel & 0x1FFF));
    const int shift = 16 * (n % 2);
    std::uint32_t& w = words[n / 2];
    // Clears only this byte's half, keeping its neighbour in the same word.
    w = (w & ~(0xFFFFu << shift)) | (static_cast<std::uint32_t>(slot) << shift);
  }
  d.TempCorrection.M1 = static_cast<std::int32_t>(words[0]);
  d.TempCorrection.O1 = static_cast<std::int32_t>(words[1]);
  d.TempCorrection.M2 = static_cast<std::int32_t>(words[2]);
  d.TempCorrection.O2 = static_cast<std::int32_t>(words[3]);
  // Port 2, position 3 and value 10 give 0xA32. The port bits come from the record itself.
  d.Params.P3 = (d.Params.P3 & 0xF) | (counterPos << 4) | (counterValue << 8);
}
