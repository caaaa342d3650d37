/*
 * Keeps the channels of a setting in raw memory blocks: Slot hands out the memory, placement new
 * builds a channel there, and DestroyFrom ends channels from the back and then frees the blocks
 * left over. Copying and SetLength go through these steps, and a move hands over both vectors, so
 * channels_ and blocks_ must change together. Numbering, record offsets, renaming of clashing
 * names and the lookups by name, type or offset work on that list. Renaming builds names from
 * ChannelNr, so the channels have to be numbered before it.
 */
#include "settings/Channels.h"

#include <algorithm>
#include <map>
#include <new>

#include "platform/Cp1252Case.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

// Case counts here. An empty text as prefix matches each name; a text longer than the name does
// not match, as substr stops at the name's end.
bool NameMatches(std::string_view name, std::string_view text, bool prefix) {
  if (prefix) return name.substr(0, text.size()) == text;
  return name == text;
}

}  // namespace

// Runs no destructors: DestroyFrom has to end the channels before their block goes. The count must
// be the one Slot gave to allocate.
void T_Channels::BlockFree::operator()(T_Channel* block) const noexcept {
  std::allocator<T_Channel>().deallocate(block, kChannelsPerBlock);
}

// Returns raw memory in which the caller still has to construct the channel. Index 40 lies in
// block 40 / 32 = 1 at place 40 % 32 = 8.
T_Channel* T_Channels::Slot(std::size_t index) {
  const std::size_t block = index / kChannelsPerBlock;
  while (blocks_.size() <= block)
    blocks_.emplace_back(std::allocator<T_Channel>().allocate(kChannelsPerBlock));
  return blocks_[block].get() + index % kChannelsPerBlock;
}

void T_Channels::DestroyFrom(std::size_t count) {
  while (channels_.size() > count) {
    channels_.back()->~T_Channel();
    channels_.pop_back();
  }
  // Blocks without a channel go; the last one in use stays.
  const std::size_t blocksInUse = (count + kChannelsPerBlock - 1) / kChannelsPerBlock;
  // The block count is rounded up: 33 channels need (33 + 31) / 32 = 2 blocks, 0 channels need
  // none.
  if (blocks_.size() > blocksInUse) blocks_.resize(blocksInUse);
}

T_Channels::T_Channels(const T_Channels& other) : RaPosOfChannels(other.RaPosOfChannels) {
  // Reserved first, so that push_back cannot throw after a channel was built and leave it without
  // an owner.
  channels_.reserve(other.channels_.size());
  try {
    for (const T_Channel* c : other.channels_) {
      T_Channel* slot = Slot(channels_.size());
      channels_.push_back(new (slot) T_Channel(*c));
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the channels built so
    // far must be ended here.
    DestroyFrom(0);
    throw;
  }
}

T_Channels& T_Channels::operator=(const T_Channels& other) {
  if (this != &other) {
    // The copy is complete before this object changes; if copying throws, the old channels are
    // still there.
    T_Channels copy(other);
    *this = std::move(copy);
  }
  return *this;
}

T_Channels::T_Channels(T_Channels&& other) noexcept
    : RaPosOfChannels(std::move(other.RaPosOfChannels)),
      channels_(std::move(other.channels_)),
      blocks_(std::move(other.blocks_)) {
  // The pointers now belong to this object; left in other, they would let both destructors end the
  // same channels.
  other.channels_.clear();
  other.blocks_.clear();
}

T_Channels& T_Channels::operator=(T_Channels&& other) noexcept {
  if (this != &other) {
    // Must come before the vectors are replaced: assigning them would free the blocks without
    // running a channel's destructor.
    DestroyFrom(0);
    RaPosOfChannels = std::move(other.RaPosOfChannels);
    channels_ = std::move(other.channels_);
    blocks_ = std::move(other.blocks_);
    other.channels_.clear();
    other.blocks_.clear();
  }
  return *this;
}

T_Channels::~T_Channels() { DestroyFrom(0); }

void T_Channels::SetLength(int c) {
  if (c < 0) c = 0;
  const auto wanted = static_cast<std::size_t>(c);
  DestroyFrom(std::min(wanted, channels_.size()));
  // The capacity at least doubles, so growing channel by channel does not reallocate the pointer
  // list each time.
  if (channels_.capacity() < wanted) channels_.reserve(std::max(wanted, 2 * channels_.capacity()));
  while (channels_.size() < wanted) {
    T_Channel* slot = Slot(channels_.size());
    channels_.push_back(new (slot) T_Channel());
  }
  RaPosOfChannels.resize(wanted);
}

T_Channel* T_Channels::GetObject(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return channels_[static_cast<std::size_t>(index)];
}

void T_Channels::FreeAllChannels() { DestroyFrom(0); }

void T_Channels::NumberChannels() {
  for (int i = 0; i < Count(); ++i) channels_[i]->Data.User.ChannelNr = i + 1;
}

// Resolution counts bits and is rounded up to whole bytes: channels of 12, 8 and 32 bits get the
// offsets 0, 2 and 3.
void T_Channels::UpdateRaPositions() {
  NumberChannels();
  RaPosOfChannels.resize(channels_.size());
  std::int32_t pos = 0;
  for (int i = 0; i < Count(); ++i) {
    TLoggerChannel& d = channels_[i]->Data;
    d.User.PosInRARecord = pos;
    RaPosOfChannels[i] = pos;
    const std::int32_t res = d.Status.Resolution;
    pos += res / 8 + (res % 8 != 0 ? 1 : 0);
  }
}

void T_Channels::InitChannelsFrom(int index, std::int32_t mainSampling) {
  for (int i = index < 0 ? 0 : index; i < Count(); ++i) {
    TLoggerChannel& d = channels_[i]->Data;
    d.User.ChannelNr = i + 1;
    d.Status.Typ = 0;
    d.User.Storage = -4;
    d.User.StorageType = "U";
    d.Status.MainSampling = mainSampling;
  }
}

void T_Channels::CopyChannelsTo(ValuePtr<T_Channels>& target) const {
  T_Channels& t = target.emplace();
  if (&t == this) return;
  t.SetLength(Count());
  for (int i = 0; i < Count(); ++i) {
    // The record assignment overwrites LastValue. The target's own pointer is put back, or both
    // containers would point at the same value cell.
    std::uint32_t* cell = t.channels_[i]->Data.Status.LastValue;
    t.channels_[i]->Data = channels_[i]->Data;
    t.channels_[i]->Data.Status.LastValue = cell;
  }
}

void T_Channels::MarkFloatChannels() {
  for (auto& c : channels_) {
    TLoggerChannel& d = c->Data;
    // DataType counts only where GotDataType is set; channels of another width are passed over
    // even with the bit set.
    if (d.Status.Resolution == 32 && d.Calc.GotDataType && (d.Calc.DataType & 2)) {
      d.User.Storage = 4;
      d.User.StorageType = "F";
    }
  }
}

void T_Channels::MakeNamesUnique(std::string& report) {
  report.clear();
  // The old name is cut to 125 characters and trimmed before the number is added: "Temp" with
  // ChannelNr 7 becomes "Temp7".
  auto rename = [&report](TLoggerChannel& d) {
    const std::string old = d.Name.Name.str();
    std::string renamed(TrimView(old.substr(0, 125)));
    renamed += IntToText(d.User.ChannelNr);
    d.Name.Name = renamed;
    report += old + " -> " + renamed + "\r";
  };

  // An event channel keeps this name wherever it stands in the list. This runs before the general
  // pass, which would favour the first channel, and it also renames switched-off channels.
  bool eventNamed = false;
  for (auto& c : channels_)
    if ((c->Data.Status.Typ & ChTypEvent) && platform::Cp1252UpperText(c->Data.Name.Name) == "EVENTTRG")
      eventNamed = true;
  if (eventNamed)
    for (auto& c : channels_)
      if (!(c->Data.Status.Typ & ChTypEvent) && platform::Cp1252UpperText(c->Data.Name.Name) == "EVENTTRG")
        rename(c->Data);

  // The first switched-on channel of a name keeps it.
  std::map<std::string, int> seen;
  for (auto& c : channels_) {
    if (!c->SwitchedOn()) continue;
    const std::string key = platform::Cp1252UpperText(c->Data.Name.Name);
    // The key is in upper case, so "Temp" and "TEMP" clash. The count is 0 for the first channel
    // of a name, which stays; later ones are renamed.
    if (seen[key]++ > 0) rename(c->Data);
  }
}

T_Channel* T_Channels::FindByName(std::string_view text, bool prefix) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (NameMatches(channels_[i]->Data.Name.Name, text, prefix)) return channels_[i];
  return nullptr;
}

T_Channel* T_Channels::FindByNameAndSubTyp(std::string_view text, std::int32_t mask, bool prefix) const {
  for (int i = Count() - 1; i >= 0; --i) {
    const TLoggerChannel& d = channels_[i]->Data;
    if (NameMatches(d.Name.Name, text, prefix) && (d.Status.SubTyp & mask) != 0) return channels_[i];
  }
  return nullptr;
}

T_Channel* T_Channels::FindByNameAndTyp(std::string_view text, std::int32_t mask) const {
  for (int i = Count() - 1; i >= 0; --i) {
    const TLoggerChannel& d = channels_[i]->Data;
    if ((d.Status.Typ & mask) != 0 && SameTextNoCase(d.Name.Name, text)) return channels_[i];
  }
  return nullptr;
}

T_Channel* T_Channels::FindByNameAndTypAt(std::string_view text, std::int32_t mask, int index) const {
  // The index is only a hint tried first; if the channel there does not fit, the full search
  // decides.
  if (T_Channel* c = GetObject(index))
    if ((c->Data.Status.Typ & mask) != 0 && SameTextNoCase(c->Data.Name.Name, text)) return c;
  return FindByNameAndTyp(text, mask);
}

T_Channel* T_Channels::FindByNameAndRefTyp(std::string_view text, std::int32_t mask, std::int32_t refMask) const {
  for (int i = Count() - 1; i >= 0; --i) {
    const TLoggerChannel& d = channels_[i]->Data;
    if ((d.Status.Typ & mask) == 0 || !SameTextNoCase(d.Name.Name, text)) continue;
    // The low 16 bits of P3 serve as a channel index; past the end GetObject gives nullptr and the
    // candidate is skipped.
    const T_Channel* ref = GetObject(d.Params.P3 & 0xFFFF);
    if (ref && (ref->Data.Status.Typ & refMask) != 0) return channels_[i];
  }
  return nullptr;
}

T_Channel* T_Channels::FindByNameTypAndRaPos(std::string_view text, std::int32_t mask, std::int32_t pos) const {
  for (int i = Count() - 1; i >= 0; --i) {
    const TLoggerChannel& d = channels_[i]->Data;
    if ((d.Status.Typ & mask) != 0 && d.User.PosInRARecord == pos && SameTextNoCase(d.Name.Name, text))
      return channels_[i];
  }
  // Without a channel at this offset, name and type alone decide.
  return FindByNameAndTyp(text, mask);
}

int T_Channels::IndexOfName(std::string_view text) const {
  const std::string_view wanted = TrimView(text);
  for (int i = 0; i < Count(); ++i)
    if (SameTextNoCase(TrimView(channels_[i]->Data.Name.Name), wanted)) return i;
  return -1;
}
