/*
 * Moves CAN channels between the buses of one logger and sends channels from one logger into free
 * CAN slots of another. The move model holds two lists of channel pointers that it does not own;
 * moves change just the lists until Apply writes the bus into the channels. SendChannelsTo first
 * finds name conflicts and asks, then copies channels with a matching name onto their counterparts
 * and places the others in free slots. Its copies run inside a TCopyRun that is either committed
 * or undone as a whole. When the slots run out, it can open the move window and start again.
 */
#include "editors/interface/SendTo.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "comm/BasicLogger.h"
#include "comm/CopyRunState.h"
#include "comm/LoggerSystem.h"
#include "editors/interface/CopyPrompts.h"
#include "editors/interface/CopySett.h"
#include "frame/MessageBoxes.h"
#include "frame/Translator.h"
#include "platform/Cp1252Case.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

constexpr std::int32_t kSendToCan = ChTypCanIn | ChTypCanOut;

std::string SendToText(int id, const std::string& p1 = {}) {
  if (Translator != nullptr) return Translator->GetStringConstantWithPlaceHolders(id, p1);
  return SettingsServices().TranslatorText(id);
}

bool SendToIsCan(const TLoggerChannel& c) { return (c.Status.Typ & kSendToCan) != 0; }
int Bus(const TLoggerChannel& c) { return c.Params.P3 & 0xF; }
// The length is the seven bits from bit 8 of P2: 0x1008 gives 16.
int BitLength(const TLoggerChannel& c) { return (c.Params.P2 >> 8) & 0x7F; }
std::string SendToUpper(const std::string& s) { return platform::Cp1252UpperText(s); }

// Positions of the CAN buses (kinds 1 and 6) in the interface list.
std::vector<int> BusInterfaces(const TBasicLogger& logger) {
  std::vector<int> result;
  const auto& list = logger.Setting.InterfaceSetting;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Data.Typ == 1 || list[i].Data.Typ == 6) result.push_back(static_cast<int>(i));
  return result;
}

}  // namespace

int CanBusCount(const TBasicLogger& Logger) { return static_cast<int>(BusInterfaces(Logger).size()); }

std::string CanBusName(const TBasicLogger& Logger, int Bus) {
  const std::vector<int> buses = BusInterfaces(Logger);
  if (Bus < 0 || Bus >= static_cast<int>(buses.size())) return {};
  return Logger.Setting.InterfaceSetting[static_cast<std::size_t>(buses[static_cast<std::size_t>(Bus)])].Data.Name.str();
}

// Ports count kinds 1, 4 and 6, buses only 1 and 6. With kinds 1, 4, 6, port 0 is bus 0, port 1
// gives -1 and port 2 is bus 1.
int PortToCanBus(const TBasicLogger& Logger, int Port) {
  int port = 0, bus = 0;
  for (const auto& i : Logger.Setting.InterfaceSetting) {
    const int k = i.Data.Typ;
    if (k != 1 && k != 4 && k != 6) continue;
    if (port == Port) return k == 4 ? -1 : bus;
    ++port;
    if (k != 4) ++bus;
  }
  return -1;
}

// ---------------------------------------------------------------------------

void TMoveCanChannelsModel::SetLogger(TBasicLogger* Logger, int SourceBus, int DestBus) {
  // Logger may be null; both buses are then -1 and both lists stay empty. Otherwise the pointer is
  // kept, so the logger has to outlive its use here.
  logger_ = Logger;
  busCount_ = Logger ? CanBusCount(*Logger) : 0;
  const int n = busCount_;
  dest_ = n > 0 ? std::clamp(DestBus, 0, n - 1) : -1;
  source_ = SourceBus;
  // Both sides should show different buses. With three buses and destination 2 the source becomes
  // 1, with destination 1 it becomes 2. A single bus leaves no choice, and the next step puts both
  // sides on bus 0.
  if (source_ == dest_) source_ = n == dest_ + 1 ? n - 2 : n - 1;
  if (n == 0) source_ = -1;
  else if (source_ < 0 || source_ >= n) source_ = dest_ == 0 && n > 1 ? 1 : 0;
  Fill(left_, source_);
  Fill(right_, dest_);
}

std::vector<std::string> TMoveCanChannelsModel::BusNames() const {
  std::vector<std::string> names;
  for (int b = 0; logger_ && b < busCount_; ++b) names.push_back(CanBusName(*logger_, b));
  return names;
}

std::string TMoveCanChannelsModel::ItemText(const T_Channel& Channel) {
  std::string number = std::to_string(Channel.Data.User.ChannelNr);
  // Padding makes the text order follow the numbers up to 999: "  9" sorts before " 10", which
  // Move relies on.
  if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
  return number + "  " + Channel.Data.Name.Name.str();
}

// Reads the bus from the channels themselves, so moves not yet written by Apply are lost when a
// list is filled again.
void TMoveCanChannelsModel::Fill(std::vector<T_Channel*>& List, int Bus) const {
  List.clear();
  const T_Channels* channels = logger_ ? logger_->Channels() : nullptr;
  if (!channels || Bus < 0) return;
  for (int i = 0; i < channels->Count(); ++i) {
    T_Channel* c = channels->GetObject(i);
    if (!SendToIsCan(c->Data) || ::Bus(c->Data) != Bus) continue;
    // An identifier of 0 marks an unused channel.
    if (onlyUnused_ && c->Data.Params.P1 != 0) continue;
    List.push_back(c);
  }
}

void TMoveCanChannelsModel::Apply(const std::vector<T_Channel*>& List, int Bus) const {
  if (Bus < 0) return;
  for (T_Channel* c : List) {
    // Channels already on the bus are skipped, so change notices go out only for those that moved.
    if (::Bus(c->Data) == Bus) continue;
    // Only the bus changes; multiplexer position, value and SID stay.
    c->Data.Params.P3 = (c->Data.Params.P3 & ~0xF) | (Bus & 0xF);
    NotifySettingChanged(*c);
  }
}

void TMoveCanChannelsModel::Move(std::vector<T_Channel*>& From, std::vector<T_Channel*>& To,
                                 const std::vector<int>& Selected) {
  std::vector<int> picked = Selected;
  std::sort(picked.begin(), picked.end());
  picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  // Goes from the highest index down, because erasing an entry shifts those behind it. With 1 and
  // 3 picked, removing 3 first leaves 1 valid. Duplicates were dropped above, as the second one
  // would take a neighbour.
  for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
    if (*it < 0 || *it >= static_cast<int>(From.size())) continue;
    To.push_back(From[static_cast<std::size_t>(*it)]);
    From.erase(From.begin() + *it);
  }
  std::stable_sort(To.begin(), To.end(), [](const T_Channel* x, const T_Channel* y) { return ItemText(*x) < ItemText(*y); });
}

void TMoveCanChannelsModel::MoveRight(const std::vector<int>& Selected) { Move(left_, right_, Selected); }
void TMoveCanChannelsModel::MoveLeft(const std::vector<int>& Selected) { Move(right_, left_, Selected); }

void TMoveCanChannelsModel::SetOnlyUnused(bool On) {
  // Pending moves are written before the filter changes; refilling first would show the channels
  // back on their old bus.
  Apply(left_, source_);
  Apply(right_, dest_);
  onlyUnused_ = On;
  Fill(left_, source_);
  Fill(right_, dest_);
}

bool TMoveCanChannelsModel::ChangeSource(int Bus) {
  // A refused bus changes nothing. Only choosing the destination bus is explained to the user; an
  // index out of range is refused silently.
  if (Bus == dest_ || Bus < 0 || Bus >= busCount_) {
    // A text of the window's own section of the language file.
    constexpr int kFormSameBus = 10000;
    if (Bus == dest_)
      ShowMessageHidingStatus(Translator ? Translator->GetFormString("fMoveCanChannels", kFormSameBus)
                                         : SettingsServices().TranslatorText(kFormSameBus));
    return false;
  }
  // Must run while source_ still names the old bus, or the left list would be moved to the newly
  // chosen one.
  Apply(left_, source_);
  Apply(right_, dest_);
  source_ = Bus;
  Fill(left_, source_);
  Fill(right_, dest_);
  return true;
}

// Writes what is still pending. Switching the filter or the source has already written earlier
// moves, so Accept is not the only place where channels change.
void TMoveCanChannelsModel::Accept() {
  Apply(left_, source_);
  Apply(right_, dest_);
  SettingsServices().PostMainWindowMessage(1046, 1007, 0);
}

// ---------------------------------------------------------------------------

bool HasCanChannels(const TBasicLogger& Logger) {
  const T_Channels* channels = Logger.Channels();
  for (int i = 0; channels && i < channels->Count(); ++i)
    if (SendToIsCan(channels->GetObject(i)->Data)) return true;
  return false;
}

std::vector<TSendDestination> SendDestinations(const TLoggerSystem& System, const TBasicLogger& Source) {
  std::vector<TSendDestination> result;
  // Logger ids start at 1, and gaps are skipped. The source itself and loggers without CAN
  // channels cannot receive anything and are left out.
  for (int id = 1; id <= System.LoggerAnzahl(); ++id) {
    TBasicLogger* l = System.GetLogger(id);
    if (!l || l == &Source || !HasCanChannels(*l)) continue;
    result.push_back({l->LoggerName() + "   (0x" + IntToHexText(l->LoggerAdresse(), 2) + ")", l});
  }
  return result;
}

namespace {
// A CAN channel with a 32-bit resolution but only 12 bits on the bus counts as narrow, since its
// value fits a 16-bit slot.
bool WideSource(const TLoggerChannel& c) {
  return c.Status.Resolution > 16 && !(SendToIsCan(c) && BitLength(c) <= 16);
}
}  // namespace

// Pairs channel i with slot i and swaps in a later slot of the fitting width where needed. A
// narrow and a wide channel facing slots of 32 and 16 bits end up with 16 and 32. Only later slots
// are searched, so pairs already settled stay; without a fitting slot the order is left alone.
void MatchSlotWidths(const std::vector<T_Channel*>& Channels, std::vector<T_Channel*>& Slots) {
  for (std::size_t i = 0; i < Channels.size() && i < Slots.size(); ++i) {
    const bool wide = WideSource(Channels[i]->Data);
    const std::int32_t width = Slots[i]->Data.Status.Resolution;
    const std::int32_t wanted = wide && width == 16 ? 32 : !wide && width == 32 ? 16 : 0;
    if (wanted == 0) continue;
    for (std::size_t k = i + 1; k < Slots.size(); ++k)
      if (Slots[k]->Data.Status.Resolution == wanted) {
        std::swap(Slots[i], Slots[k]);
        break;
      }
  }
}

// Everything up to the overwrite question only gathers data, so a No leaves before any channel is
// copied. Slots are chosen after that, first for names that match, then for the rest in order.
void SendChannelsTo(TBasicLogger& Source, TBasicLogger& Dest, std::vector<T_Channel*> Channels, int SourceCanPort,
                    int DestBus) {
  TSearchSuspendGuard suspend;
  TCopyRunState& run = CopyRunState();
  T_Channels* dc = Dest.Channels();
  if (!dc) return;
  // Kept for the restart after a full bus, which has to begin with the complete list again.
  const std::vector<T_Channel*> original = Channels;
  // Blocks and byte positions are judged on the current raw records (the
  // setting read leaves them unset).
  if (T_Channels* sc = Source.Channels()) sc->UpdateRaPositions();
  dc->UpdateRaPositions();

  std::map<std::string, int> names;  // upper-case name -> destination index (-1: none)
  int free32 = 0;
  for (int i = 0; i < dc->Count(); ++i) {
    const TLoggerChannel& d = dc->GetObject(i)->Data;
    if (SendToIsCan(d) && Bus(d) == DestBus && d.Params.P1 == 0 && d.Status.Resolution == 32) ++free32;
  }
  auto indexIn = [](const T_Channels& list, const T_Channel* c) {
    for (int i = 0; i < list.Count(); ++i)
      if (list.GetObject(i) == c) return i;
    return -1;
  };
  std::string conflicts;
  int j = 0;
  for (const T_Channel* s : Channels) {
    const TLoggerChannel& sd = s->Data;
    // j counts only the wide channels, thanks to the short circuit. With one free 32-bit slot, the
    // second wide channel is the first that has to be split over two slots.
    const bool needsPair = sd.Status.Resolution > 16 && ++j > free32;
    const T_Channel* e = dc->FindByNameAndTyp(sd.Name.Name.view(), kSendToCan);
    // A channel of the same name is a target only if it is on the destination bus and large
    // enough, by resolution or because the source uses fewer bits than it offers.
    if (e && Bus(e->Data) == DestBus &&
        (e->Data.Status.Resolution >= sd.Status.Resolution || BitLength(sd) < e->Data.Status.Resolution)) {
      conflicts += sd.Name.Name.str() + ", ";
      names[SendToUpper(sd.Name.Name.str())] = indexIn(*dc, e);
    } else if (needsPair) {
      // A split channel is looked up under the first six characters of its name plus a suffix:
      // "EngineSpeed" gives "EngineHi" and "EngineLo".
      const std::string hi = sd.Name.Name.str().substr(0, 6) + "Hi";
      const T_Channel* h = dc->FindByNameAndTyp(hi, kSendToCan);
      if (h && Bus(h->Data) == DestBus) {
        const std::string lo = hi.substr(0, hi.size() - 2) + "Lo";
        conflicts += hi + ", " + lo + ", ";
        names[SendToUpper(hi)] = indexIn(*dc, h);
        // With -1 the slot may be overwritten, but it is not a copy target of its own. emplace
        // leaves an index already stored for that name in place.
        names.emplace(SendToUpper(lo), -1);
      }
    }
  }
  bool overwrite = true;
  if (!conflicts.empty()) {
    // Drops the last ", ".
    conflicts.resize(conflicts.size() - 2);
    overwrite = AskYesNoOverForm(nullptr, conflicts + " Overwrite?");
    if (!overwrite) return;
  }

  std::vector<T_Channel*> slotList;
  for (int i = 0; i < dc->Count(); ++i) {
    T_Channel* c = dc->GetObject(i);
    const TLoggerChannel& d = c->Data;
    if (SendToIsCan(d) && !c->Disabled && Bus(d) == DestBus &&
        (d.Params.P1 == 0 || (overwrite && names.count(SendToUpper(d.Name.Name.str())))))
      slotList.push_back(c);
  }
  MatchSlotWidths(Channels, slotList);

  // A send set back (a No, a full bus, a failed transfer) leaves the
  // destination as it was, its tables included, and reports no change.
  TCopyRun copyRun(Dest.Setting);
  run.CopyAborted = false;
  run.TransferOverCan = true;
  // The channel number starts at 1 and serves as the source index, so the source's numbering must
  // match its list order.
  auto sourceIndex = [&](const T_Channel* s) { return s->Data.User.ChannelNr - 1; };

  std::vector<T_Channel*> rest;
  for (T_Channel* s : Channels) {
    const auto it = names.find(SendToUpper(s->Data.Name.Name.str()));
    // Names without a direct target wait for the second pass. After an abort the remaining
    // channels land there too, where the loop no longer runs.
    if (it == names.end() || it->second < 0 || run.CopyAborted) {
      rest.push_back(s);
      continue;
    }
    CopyChannel(Source, Dest, sourceIndex(s), it->second, true, SourceCanPort);
    T_Channel* target = dc->GetObject(it->second);
    // The slot is now taken; left in the list, the second pass could overwrite the channel just
    // copied.
    slotList.erase(std::remove(slotList.begin(), slotList.end(), target), slotList.end());
  }

  std::size_t p = 0;
  for (std::size_t k = 0; k < rest.size() && !run.CopyAborted; ++k) {
    const TLoggerChannel& s = rest[k]->Data;
    run.CopyAborted = false;
    run.TransferOverCan = true;
    bool wide = WideSource(s);
    // A slot of 32 bits takes a wide channel whole, so no pair is needed.
    if (p < slotList.size()) wide = wide && slotList[p]->Data.Status.Resolution < 32;
    if (wide) {
      auto pairFits = [&](const T_Channel* slot) {
        const int at = indexIn(*dc, slot);
        const T_Channel* next = dc->GetObject(at + 1);
        // The pair needs four bytes within one 8-byte message, so it may start at byte 4 at the
        // latest, and the following channel must be unused and on the same bus.
        return slot->Data.User.PosInRARecord % 8 <= 4 && next && next->Data.Params.P1 == 0 &&
               Bus(next->Data) == DestBus;
      };
      while (p + 1 < slotList.size() && !names.count(SendToUpper(slotList[p]->Data.Name.Name.str())) && !pairFits(slotList[p])) ++p;
    }
    // Undone before the move window opens, so the user rearranges the destination as it was, not a
    // half-filled one. If no slot can be freed or the window is declined, the send ends as
    // aborted.
    if (p >= slotList.size()) {
      ShowMessageHidingStatus(SendToText(3200300, Dest.LoggerName()));
      copyRun.Undo();
      // The move window needs a second bus of the destination to free one.
      if (CanBusCount(Dest) < 2 || !CopyPrompts().ShowMoveCanChannels(Dest, DestBus, DestBus, false)) {
        run.CopyAborted = true;
        dc->NumberChannels();
        return;
      }
      // Everything of this send was set back: the send starts again.
      SendChannelsTo(Source, Dest, original, SourceCanPort, DestBus);
      return;
    }
    CopyChannel(Source, Dest, sourceIndex(rest[k]), indexIn(*dc, slotList[p]), true, SourceCanPort);
    // A split channel has used the following slot as well.
    p += run.PairSplit ? 2 : 1;
  }
  if (run.CopyAborted) copyRun.Undo();
  else copyRun.Commit();
  dc->NumberChannels();
}

// ---------------------------------------------------------------------------

std::vector<std::string> SamplingRateTexts(double MainSampling) {
  std::vector<std::string> texts;
  for (int i = 0; i < 8; ++i) {
    std::string t = Trim(FormatPicture("#####.#######", std::ldexp(MainSampling, -i)));
    // Zeros are removed only while a separator is present: "50.0" becomes "50", but "100" keeps
    // its zeros. Both separators are handled, as the formatted text may use either.
    for (char sep : {'.', ','}) {
      while (!t.empty() && ((t.find(sep) != std::string::npos && t.back() == '0') || t.back() == sep)) t.pop_back();
    }
    texts.push_back(t);
  }
  return texts;
}

int ApplySamplingRate(std::vector<T_Channel*>& Channels, double Rate) {
  TSearchSuspendGuard suspend;
  int changed = 0;
  for (T_Channel* c : Channels) {
    // Rates within 0.1 count as equal, so 50.05 against 50 changes nothing and sends no notice.
    // Only real changes are counted in the result.
    if (std::fabs(static_cast<double>(c->Data.Status.Sampling) - Rate) <= 0.1) continue;
    c->Data.Status.Sampling = static_cast<float>(Rate);
    NotifySettingChanged(*c);
    ++changed;
  }
  return changed;
}
