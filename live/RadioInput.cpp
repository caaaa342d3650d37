/*
 * Decodes telemetry packages into channel values and keeps a counter of link quality.
 * MergeRadioHiLoChannels has to run before SetChannels, because it rebuilds the list whose indexes
 * the decode tables use. From then on ProcessRingBuffer takes framed packages from the ring,
 * CheckRadioPackage verifies them and DistributeVector hands the payload bytes to the channels.
 * The result of each check goes to Notice or straight into the statistics, while CycleTick lets
 * the counter decay between packages.
 */
#include "live/RadioInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Cp1252Case.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"

namespace {
// Both helpers return views into the caller's text, so that string has to stay alive while the
// result is used.
std::string_view LastTwo(std::string_view name) { return name.size() >= 2 ? name.substr(name.size() - 2) : name; }
std::string_view Stem(std::string_view name) { return name.size() >= 2 ? name.substr(0, name.size() - 2) : name; }
int OversamplingOf(const T_Channel& ch) {
  // At least 1: a zero rate, or one above the main rate, must not divide by
  // zero or stop the channel from taking its bytes.
  if (ch.Data.Status.Sampling <= 0) return 1;
  // Main samples per channel sample, rounded: a main rate of 100 and a channel rate of 25 give 4.
  const double r = std::nearbyint(ch.Data.Status.MainSampling / static_cast<double>(ch.Data.Status.Sampling));
  return r < 1 ? 1 : (r > 1e6 ? 1000000 : static_cast<int>(r));
}
}  // namespace

void MergeRadioHiLoChannels(T_Channels& List, bool IntelFormat, int Compression) {
  // Positions may be missing for some channels; the table is first filled up with -1, so both
  // halves of a pair can be indexed.
  auto raPos = [&List](int i) -> std::int32_t& {
    if (static_cast<int>(List.RaPosOfChannels.size()) < List.Count()) List.RaPosOfChannels.resize(List.Count(), -1);
    return List.RaPosOfChannels[static_cast<std::size_t>(i)];
  };
  for (int i = 0; i + 1 < List.Count(); ++i) {
    T_Channel& a = *List.GetObject(i);
    T_Channel& b = *List.GetObject(i + 1);
    const std::string an = a.Data.Name.Name.str(), bn = b.Data.Name.Name.str();
    if (an.size() < 2 || bn.size() < 2) continue;
    if (platform::Cp1252UpperText(LastTwo(an)) != "HI" || platform::Cp1252UpperText(LastTwo(bn)) != "LO") continue;
    if (Stem(an) != Stem(bn)) continue;
    if (std::nearbyint(a.Data.Status.Sampling) != std::nearbyint(b.Data.Status.Sampling)) continue;
    const std::string common = platform::Cp1252UpperText(Stem(an));
    // The surviving half must end up with the position of the first one, where the joined value
    // begins. In Intel order the first half survives and takes over the second one's Calc;
    // otherwise the second survives, already has its own Calc and inherits the position. The name
    // "-" marks the half to drop and, being one character long, cannot match as a pair again.
    if (IntelFormat) {
      a.Data.Status.Resolution = 32;
      a.Data.Calc = b.Data.Calc;
      a.Data.Name.Name = common;
      b.Data.Status.Resolution = 0;
      b.Data.Name.Name = "-";
      raPos(i + 1) = -1;
    } else {
      a.Data.Status.Resolution = 0;
      a.Data.Name.Name = "-";
      b.Data.Status.Resolution = 32;
      b.Data.Name.Name = common;
      raPos(i + 1) = raPos(i);
      raPos(i) = -1;
      if (Compression >= 5 && Compression <= 11) b.Data.SwapWords = true;
    }
  }
  T_Channels joined;
  std::vector<std::int32_t> positions;
  std::vector<int> kept;
  // Removal waits until all pairs are joined, so the index i + 1 stays valid during the search.
  for (int i = 0; i < List.Count(); ++i)
    if (List.GetObject(i)->Data.Name.Name.view() != "-") kept.push_back(i);
  joined.SetLength(static_cast<int>(kept.size()));
  for (std::size_t k = 0; k < kept.size(); ++k) {
    T_Channel* src = List.GetObject(kept[k]);
    T_Channel* dst = joined.GetObject(static_cast<int>(k));
    *dst = *src;
    dst->SetChannelValueChangedProc(src->ChannelValueChangedProc());
    joined.RaPosOfChannels[k] =
        kept[k] < static_cast<int>(List.RaPosOfChannels.size()) ? List.RaPosOfChannels[static_cast<std::size_t>(kept[k])] : -1;
  }
  List = std::move(joined);
}

int LayoutVectorSize(const T_Channels& List) {
  std::vector<int> ovr;
  int maxOvr = 0, minOvr = 10000;
  for (int i = 0; i < List.Count(); ++i) {
    const T_Channel* ch = List.GetObject(i);
    if (!ch->SwitchedOn()) continue;
    ovr.push_back(OversamplingOf(*ch));
    maxOvr = std::max(maxOvr, ovr.back());
    minOvr = std::min(minOvr, ovr.back());
  }
  if (ovr.empty()) return 0;
  minOvr = std::max(1, minOvr);
  int size = 0, k = 0;
  for (int i = 0; i < List.Count(); ++i) {
    const T_Channel* ch = List.GetObject(i);
    if (!ch->SwitchedOn()) continue;
    // Same integer scaling as in SetChannels. Two 16-bit channels with oversampling 1 and 4 occur
    // 4 times and once per vector: 4 * 2 + 1 * 2 = 10 bytes.
    const int o = std::max(1, ovr[static_cast<std::size_t>(k++)] / minOvr);
    size += (maxOvr / minOvr) / o * ((ch->Data.Status.Resolution + 7) / 8);
  }
  return size;
}

TRadioInput::TRadioInput() = default;

void TRadioInput::SetChannels(T_Channels& List, int ChannelCount, int VectorLength_) {
  list_ = &List;
  shortVectorLogged_ = false;
  VectorLength = std::max(0, VectorLength_);
  Vector.assign(static_cast<std::size_t>(VectorLength), '\0');
  // 7 header bytes before the vector and 2 check bytes after it.
  PackageLength = VectorLength + 9;
  PackageBuffer.assign(static_cast<std::size_t>(PackageLength), '\0');
  AnzahlEingeschaltet = std::clamp(ChannelCount, 0, List.Count());
  OvrCount.assign(static_cast<std::size_t>(AnzahlEingeschaltet), 1);
  BytesPerValue.assign(static_cast<std::size_t>(AnzahlEingeschaltet), 0);
  MaxOversampling = 0;
  int minOvr = 10000;
  for (int k = 0; k < AnzahlEingeschaltet; ++k) {
    const T_Channel& ch = *List.GetObject(k);
    OvrCount[static_cast<std::size_t>(k)] = OversamplingOf(ch);
    BytesPerValue[static_cast<std::size_t>(k)] = std::max(0, (ch.Data.Status.Resolution + 7) / 8);
    MaxOversampling = std::max(MaxOversampling, OvrCount[static_cast<std::size_t>(k)]);
    minOvr = std::min(minOvr, OvrCount[static_cast<std::size_t>(k)]);
  }
  minOvr = std::max(1, minOvr);
  // Scaled so that the fastest channel counts 1: oversampling 2 and 8 become 1 and 4, and
  // MaxOversampling becomes 4 steps per vector.
  for (int& o : OvrCount) o = std::max(1, o / minOvr);
  MaxOversampling /= minOvr;
  Counts.assign(static_cast<std::size_t>(AnzahlEingeschaltet), 0);
  // Below any real number, so the first good package is distributed whatever its number.
  LastPackageNumber = -1;
}

int TRadioInput::ProcessRingBuffer(TKomRingPuffer& Ring) {
  int taken = 0;
  if (Ring.TakePackage(PackageLength, PackageBuffer, &DroppedBytes)) {
    CheckRadioPackage(PackageBuffer);
    ++taken;
  }
  // A backlog above a few packages is worked off at once, so the served
  // values stay recent instead of lagging further and further behind.
  while (Ring.ByteAvailable() > MaxBacklog * PackageLength) {
    if (!Ring.TakePackage(PackageLength, PackageBuffer, &DroppedBytes)) break;
    CheckRadioPackage(PackageBuffer);
    // Counts packages taken from the ring, including those that fail the check.
    ++taken;
  }
  return taken;
}

bool TRadioInput::CheckRadioPackage(const std::string& Package) {
  const auto b = [&Package](int i) { return static_cast<std::uint8_t>(Package[static_cast<std::size_t>(i)]); };
  bool good = false;
  // The size is settled first, because b() indexes the package without a range check.
  if (static_cast<int>(Package.size()) != PackageLength || PackageLength < 9) {
    ProtWarning("Received package with data length <> vector length! " + std::to_string(Package.size()));
  } else {
    const int length = ((b(1) & 0x03) << 8) | b(2);
    if (length != VectorLength) {
      ProtWarning("Received package with data length <> vector length! " + std::to_string(length));
    } else if (b(3) != 0) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", b(3));
      ProtWarning(std::string("Received package with ident ") + hex);
    } else {
      // Starting at 0xFFFF, which is -1 modulo 65536, turns the required total of 1 into 0. Bytes
      // summing to 0x0200 need the check word 0xFE01: 0xFFFF + 0x0200 + 0xFE01 = 0x20000, whose
      // low 16 bits are 0.
      std::uint32_t sum = 0xFFFF;
      for (int i = 0; i < 7 + VectorLength; ++i) sum += b(i);
      sum += static_cast<std::uint32_t>(b(7 + VectorLength) << 8 | b(8 + VectorLength));
      if ((sum & 0xFFFF) != 0) {
        ProtError("CRC in Datapackage wrong!");
      } else {
        good = true;
        const int number = ((b(4) & 0x0F) << 16) | (b(5) << 8) | b(6);
        Vector.assign(Package, 7, static_cast<std::size_t>(VectorLength));
        // A repeated or older package does not set the channels again. Numbers below 10 pass
        // regardless, so values continue when the 20-bit number wraps from 1048575 to 0 or the
        // count starts anew.
        if (LastPackageNumber < number || number < 10) DistributeVector();
        if (LastPackageNumber - number > 1)
          ProtWrite("Package: " + std::to_string(number) + "  Last: " + std::to_string(LastPackageNumber));
        LastPackageNumber = number;
      }
    }
  }
  // With Notice set, the counters stay untouched here; its receiver has to pass the result to
  // SingleRaPackageProcessed.
  if (Notice) Notice(good);
  else SingleRaPackageProcessed(good ? 1 : 0);
  return good;
}

// Replays the interleaving of the vector: a channel takes its next bytes on every OvrCount-th
// step. With OvrCount 1 for A and 4 for B the bytes are read as A A A A B, and A is set four
// times, ending with the newest value.
void TRadioInput::DistributeVector() {
  if (!list_) return;
  std::fill(Counts.begin(), Counts.end(), 0);
  std::size_t offset = 0;
  for (int step = 0; step < MaxOversampling; ++step) {
    for (int k = 0; k < AnzahlEingeschaltet; ++k) {
      const auto ku = static_cast<std::size_t>(k);
      if (++Counts[ku] != OvrCount[ku]) continue;
      Counts[ku] = 0;
      const auto width = static_cast<std::size_t>(BytesPerValue[ku]);
      if (offset + width > Vector.size()) {
        // The channel's bytes would pass the end of the vector: no value.
        if (!shortVectorLogged_) {
          shortVectorLogged_ = true;
          ProtWarning("Telemetry vector of " + std::to_string(Vector.size()) +
                      " bytes is too short for the switched-on channels; values past its end are not set");
        }
        // The offset moves on even without a value; otherwise a narrower channel after this one
        // could pick up bytes that are not its own.
        offset += width;
        continue;
      }
      std::uint32_t value = 0;
      // Low byte first: 0x34 0x12 becomes 0x1234. Bytes beyond the fourth are skipped but still
      // consumed.
      for (std::size_t i = 0; i < width && i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(Vector[offset + i])) << (8 * i);
      offset += width;
      if (T_Channel* ch = list_->GetObject(k)) ch->SetValue(value);
    }
  }
}

void TRadioInput::RecomputeStatus() {
  // Bit 0 is the link-OK flag, the bits above it hold the counter modulo 128: a counter of 100
  // with border 80 gives 1 | 200 = 201.
  TeleStatusValue = (TeleTransmissionCounter >= Link.OKBorder ? 1 : 0) | ((TeleTransmissionCounter % 128) << 1);
}

void TRadioInput::SingleRaPackageProcessed(std::int64_t WParam) {
  // The very first package, good or bad, starts the counter at its maximum.
  if (OKPackages + BadPackages == 0) TeleTransmissionCounter = Link.CounterMaximum;
  if (WParam == 1) {
    // The limit is tested before adding, so the defaults can reach 108. From there 29 ticks
    // without a good package bring the counter to 79, below the border of 80.
    if (TeleTransmissionCounter <= Link.CounterMaximum) TeleTransmissionCounter += Link.ReceiveIncrement;
    RecomputeStatus();
    ++OKPackages;
  } else {
    ++BadPackages;
  }
  if (StatisticsChanged) StatisticsChanged();
}

void TRadioInput::CycleTick() {
  if (TeleTransmissionCounter > 0) --TeleTransmissionCounter;
  RecomputeStatus();
}
