// The memory formats of compression kinds 1 to 6 and 8 to 11: delta-coded
// blocks, sector vectors and continuous vector streams.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "comm/BasicLogger.h"
#include "recorded/Zerteiler.h"
#include "settings/LogClient.h"

namespace {

// Marker of an absolute value, by channel position.
constexpr std::uint8_t kRowMarkers[8] = {130, 129, 126, 127, 128, 128, 125, 125};
constexpr int kBlockSize = 32768;
constexpr int kRowArea = 32734;

inline void StoreLow16(std::uint8_t* out, std::uint32_t x) {
  const std::uint16_t stored = static_cast<std::uint16_t>(x);
  std::memcpy(out, &stored, 2);
}

// A channel's running sum as its two stored bytes, widened where the value
// is signed and narrower.
inline void StoreDeltaSum(std::uint8_t* out, std::uint32_t sum, std::uint32_t signBit, std::uint32_t signFill) {
  std::uint32_t v = sum & 0xFFFFu;
  if (v & signBit) v |= signFill;
  const std::uint16_t stored = static_cast<std::uint16_t>(v);
  std::memcpy(out, &stored, 2);
}

// Adds the deltas at places p[n..stop) of v to sum, storing each sum at its
// value's place in out; the last sum.
template <bool Widen>
std::uint32_t SumDeltaRun(const std::int16_t* v, const int* p, std::size_t n, std::size_t stop, std::uint32_t sum,
                          std::uint8_t* out, std::uint32_t signBit, std::uint32_t signFill) {
  if constexpr (!Widen) {
#if defined(__SSE2__)
    // Eight at a time: the deltas gathered into one register, summed there
    // and stored at once.
    if (n + 8 <= stop) {
      __m128i carry = _mm_set1_epi16(static_cast<short>(sum));
      for (; n + 8 <= stop; n += 8) {
        const int* const q = p + n;
        __m128i x = _mm_cvtsi32_si128(static_cast<std::uint16_t>(v[q[0]]));
        x = _mm_insert_epi16(x, v[q[1]], 1);
        x = _mm_insert_epi16(x, v[q[2]], 2);
        x = _mm_insert_epi16(x, v[q[3]], 3);
        x = _mm_insert_epi16(x, v[q[4]], 4);
        x = _mm_insert_epi16(x, v[q[5]], 5);
        x = _mm_insert_epi16(x, v[q[6]], 6);
        x = _mm_insert_epi16(x, v[q[7]], 7);
        x = _mm_add_epi16(x, _mm_slli_si128(x, 2));
        x = _mm_add_epi16(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi16(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi16(x, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * n), x);
        carry = _mm_shuffle_epi32(_mm_shufflehi_epi16(x, 0xFF), 0xFF);
      }
      sum = static_cast<std::uint32_t>(_mm_extract_epi16(carry, 0));
    }
#endif
    // Four at a time: the sums depend on each other, the loads do not.
    for (; n + 4 <= stop; n += 4) {
      const std::uint32_t a = sum + static_cast<std::uint32_t>(v[p[n]]);
      const std::uint32_t b2 = a + static_cast<std::uint32_t>(v[p[n + 1]]);
      const std::uint32_t c = b2 + static_cast<std::uint32_t>(v[p[n + 2]]);
      sum = c + static_cast<std::uint32_t>(v[p[n + 3]]);
      // One store per value: packing the four first costs more.
      StoreLow16(out + 2 * n, a);
      StoreLow16(out + 2 * n + 2, b2);
      StoreLow16(out + 2 * n + 4, c);
      StoreLow16(out + 2 * n + 6, sum);
    }
  }
  for (; n < stop; ++n) {
    sum += static_cast<std::uint32_t>(v[p[n]]);
    StoreDeltaSum(out + 2 * n, sum, signBit, signFill);
  }
  return sum;
}

}  // namespace

// ---------------------------------------------------------------------------
// Kinds 1 and 3

bool TZerteiler::DecompressKind13() {
  try {
    // In the thread only messages go out: nothing would close a window opened there.
    Report(2, 0, "Decompressing data...");
    Report(4, BlockCount, "");
    LetzterWert.assign(static_cast<std::size_t>(AnzahlEingeschaltet), 0);
    BuildDeltaSchedule();
    std::vector<std::uint8_t> block;
    dropsPending_ = DropsPending();
    while (ReadBlock(block)) {
      Report(6, 0, "");
      DecodeDeltaBlock(block);
      if (dropsPending_) dropsPending_ = DropsPending();
      if (Cancelled()) break;
    }
    LetzterWert.clear();
    Report(3, 0, "");
    return true;
  } catch (const std::exception& e) {
    Report(3, 0, "");
    KindFailed(e.what());
    return false;
  }
}

void TZerteiler::BuildDeltaSchedule() {
  deltaDue_.clear();
  deltaRowStart_.assign(1, 0);
  deltaStates_.clear();
  deltaRows_ = 0;
  deltaTile_ = 0;
  deltaRowWise_ = false;
  const std::size_t used = static_cast<std::size_t>(AnzahlEingeschaltet);
  deltaMarker_.assign(used, 0);
  deltaSignBit_.assign(used, 0);
  deltaSignFill_.assign(used, 0);
  for (std::size_t i = 0; i < used && i < UsedChannels.size() && i < signBits_.size(); ++i) {
    deltaMarker_[i] = kRowMarkers[UsedChannels[i] % 8];
    // A signed value narrower than the two stored bytes is widened.
    const int bits = signBits_[i];
    if (bits > 0 && bits < 16) {
      deltaSignBit_[i] = 1u << (bits - 1);
      deltaSignFill_[i] = 0xFFFFu & (~0u << bits);
    }
  }
  if (used == 0 || Decrement <= 0 || ChannelOversampling.size() < used) return;
  // After the priming row every counter holds its channel's oversampling.
  std::vector<int> c(ChannelOversampling.begin(), ChannelOversampling.begin() + static_cast<std::ptrdiff_t>(used));
  const std::vector<int> start = c;
  constexpr std::size_t kLimit = 1 << 20;
  std::vector<int> states = start;
  for (int r = 1;; ++r) {
    for (std::size_t i = 0; i < used; ++i) {
      c[i] -= Decrement;
      if (c[i] != 0) continue;
      c[i] = ChannelOversampling[i];
      deltaDue_.push_back(static_cast<int>(i));
    }
    deltaRowStart_.push_back(static_cast<int>(deltaDue_.size()));
    if (c == start) {
      deltaRows_ = r;
      break;
    }
    states.insert(states.end(), c.begin(), c.end());
    // A counter that passes zero never comes back: no period, and a long
    // one is not worth keeping.
    if (states.size() > kLimit || deltaDue_.size() > kLimit) {
      deltaDue_.clear();
      deltaRowStart_.assign(1, 0);
      return;
    }
  }
  deltaStates_ = std::move(states);
  deltaPerPeriod_.assign(used, 0);
  for (int i : deltaDue_) ++deltaPerPeriod_[static_cast<std::size_t>(i)];
  // The numbers are added up a tile of whole periods at a time; each
  // channel's places in one tile.
  const std::int64_t period = static_cast<std::int64_t>(deltaDue_.size());
  deltaTile_ = std::max<std::int64_t>(4096 / period, 1) * period;
  deltaTilePos_.assign(used, {});
  // One row of all channels in their order, none widened: summed row-wise.
  deltaRowWise_ = deltaRows_ == 1 && period == static_cast<std::int64_t>(used);
  for (std::size_t k = 0; k < deltaDue_.size() && deltaRowWise_; ++k)
    if (deltaDue_[k] != static_cast<int>(k) || deltaSignFill_[k] != 0) deltaRowWise_ = false;
  deltaRank_.assign(deltaDue_.size(), 0);
  {
    std::vector<int> seen(used, 0);
    for (std::size_t k = 0; k < deltaDue_.size(); ++k) deltaRank_[k] = seen[static_cast<std::size_t>(deltaDue_[k])]++;
  }
  for (std::int64_t from = 0; from < deltaTile_; from += period)
    for (std::size_t k = 0; k < deltaDue_.size(); ++k)
      deltaTilePos_[static_cast<std::size_t>(deltaDue_[k])].push_back(static_cast<int>(from + static_cast<std::int64_t>(k)));
}

// The rows of a block in two passes: the bytes become one delta per value
// (an absolute value goes to its channel's list instead), then each channel
// adds up its own. False, with nothing changed, when the block holds
// anything but well-formed values; the row-by-row decoding then takes it.
bool TZerteiler::DecodeDeltaRowsAtOnce(const std::uint8_t* b, int pos, int cycles) {
  const std::size_t used = static_cast<std::size_t>(AnzahlEingeschaltet);
  const std::int64_t rowsPerCycle = (MaxOversampling + Decrement - 1) / Decrement;
  const std::int64_t rows = cycles > 0 ? static_cast<std::int64_t>(cycles) * rowsPerCycle : 1;
  const std::int64_t period = static_cast<std::int64_t>(deltaDue_.size());
  if (period <= 0 || deltaTile_ <= 0) return false;
  const std::int64_t slots = rows / deltaRows_ * period + deltaRowStart_[static_cast<std::size_t>(rows % deltaRows_)];
  // Every value takes at least one byte of the row area.
  if (slots > kRowArea - pos) return false;
  deltaValues_.resize(static_cast<std::size_t>(slots) + 16);
  deltaAbsolutes_.resize(used);
  for (auto& a : deltaAbsolutes_) a.clear();
  deltaAbsoluteSlots_.clear();
  std::int16_t* const vals = deltaValues_.data();
  const int* const due = deltaDue_.data();
  const int* const rank = deltaRank_.data();
  const std::int64_t* const perPeriod = deltaPerPeriod_.data();
  std::int64_t k = 0, inPeriod = 0, periods = 0;  // k = periods * period + inPeriod
  int at = pos;
  while (k < slots) {
#if defined(__SSE2__)
    if (at + 16 <= kRowArea) {
      // Sixteen bytes at once while they hold no marker.
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
      // Bytes 121..134 are markers: x - 121 below 14, unsigned.
      const __m128i shifted = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(121 + 128)));
      const __m128i marks = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(14 - 128)));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(marks));
      const __m128i sign = _mm_cmplt_epi8(x, _mm_setzero_si128());
      __m128i* out = reinterpret_cast<__m128i*>(vals + k);
      _mm_storeu_si128(out, _mm_unpacklo_epi8(x, sign));
      _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(x, sign));
      const int plain = mask == 0 ? 16 : __builtin_ctz(mask);
      const std::int64_t take = std::min<std::int64_t>(plain, slots - k);
      k += take;
      inPeriod += take;
      while (inPeriod >= period) {
        inPeriod -= period;
        ++periods;
      }
      at += static_cast<int>(take);
      if (take < plain || k >= slots || plain == 16) continue;
    }
#endif
    if (at >= kRowArea) return false;
    const std::uint8_t c = b[at];
    if (static_cast<std::uint8_t>(c - 121) <= 13) {
      const std::size_t channel = static_cast<std::size_t>(due[inPeriod]);
      if (c != deltaMarker_[channel] || at + 3 > kRowArea) return false;
      // Which of the channel's values of the block this is.
      const std::int64_t index = periods * perPeriod[channel] + rank[inPeriod];
      const std::uint16_t absolute = static_cast<std::uint16_t>((b[at + 1] << 8) | b[at + 2]);
      deltaAbsolutes_[channel].push_back({index, absolute});
      deltaAbsoluteSlots_.push_back({k, absolute});
      vals[k] = 0;
      at += 3;
    } else {
      vals[k] = static_cast<std::int8_t>(c);
      at += 1;
    }
    ++k;
    if (++inPeriod == period) {
      inPeriod = 0;
      ++periods;
    }
  }
#if defined(__SSE2__)
  if (deltaRowWise_) {
    SumDeltaRows(vals, slots / period);
    std::copy_n(deltaStates_.begin(), used, OvrCount.begin());
    return true;
  }
#endif
  // Each channel adds up its deltas a few thousand numbers at a time, while
  // they are still in the cache; an absolute value starts the sum afresh.
  const std::int64_t tile = deltaTile_;
  deltaAbsCursor_.assign(used, 0);
  for (std::int64_t from = 0; from < slots; from += tile) {
    const std::int64_t to = std::min(from + tile, slots);
    const std::int16_t* const v = vals + from;
    for (std::size_t i = 0; i < used; ++i) {
      const std::vector<int>& places = deltaTilePos_[i];
      if (places.empty()) continue;
      const int* const p = places.data();
      std::size_t end = places.size();
      if (to - from < tile) end = static_cast<std::size_t>(std::lower_bound(p, p + end, static_cast<int>(to - from)) - p);
      std::uint8_t* const out = buffers_[i].get() + ChannelMemory[i].Count;
      const std::uint32_t signBit = deltaSignBit_[i], signFill = deltaSignFill_[i];
      const std::vector<DeltaAbsolute>& absolutes = deltaAbsolutes_[i];
      std::size_t& next = deltaAbsCursor_[i];
      // The channel's values before this tile.
      const std::int64_t before = from / period * perPeriod[i];
      std::uint32_t sum = static_cast<std::uint32_t>(LetzterWert[i]);
      std::size_t n = 0;
      for (;;) {
        std::size_t stop = end;
        const bool absolute = next < absolutes.size() && absolutes[next].Index - before < static_cast<std::int64_t>(end);
        if (absolute) stop = static_cast<std::size_t>(absolutes[next].Index - before);
        sum = signFill == 0 ? SumDeltaRun<false>(v, p, n, stop, sum, out, 0, 0)
                            : SumDeltaRun<true>(v, p, n, stop, sum, out, signBit, signFill);
        n = stop;
        if (!absolute) break;
        sum = absolutes[next].Value;
        StoreDeltaSum(out + 2 * n, sum, signBit, signFill);
        ++n;
        ++next;
      }
      LetzterWert[i] = static_cast<std::int32_t>(sum);
      if (n > 0) lastLen_[i] = 2;
      ChannelMemory[i].Count += static_cast<std::int32_t>(2 * n);
    }
  }
  const std::size_t r = static_cast<std::size_t>(rows % deltaRows_);
  std::copy_n(deltaStates_.begin() + static_cast<std::ptrdiff_t>(r * used), used, OvrCount.begin());
  return true;
}

#if defined(__SSE2__)
// Every row holds one value of every channel, in channel order: eight
// channels are summed at once, and eight rows of them turned into eight
// values of each channel.
void TZerteiler::SumDeltaRows(std::int16_t* vals, std::int64_t rows) {
  const std::size_t used = static_cast<std::size_t>(AnzahlEingeschaltet);
  const std::size_t groups = (used + 7) / 8;
  std::vector<std::uint16_t>& acc = deltaRowSums_;
  acc.assign(groups * 8, 0);
  for (std::size_t i = 0; i < used; ++i) acc[i] = static_cast<std::uint16_t>(LetzterWert[i]);
  deltaRowHistory_.resize(groups * 64);
  std::uint16_t* const history = deltaRowHistory_.data();  // [group][row of eight][lane]
  deltaRowOut_.resize(used);
  for (std::size_t i = 0; i < used; ++i) deltaRowOut_[i] = buffers_[i].get() + ChannelMemory[i].Count;
  const std::int64_t width = static_cast<std::int64_t>(used);
  const std::vector<DeltaAbsolute>& absolutes = deltaAbsoluteSlots_;
  std::size_t next = 0;
  for (std::int64_t q0 = 0; q0 < rows; q0 += 8) {
    const std::int64_t n = std::min<std::int64_t>(8, rows - q0);
    for (std::int64_t r = 0; r < n; ++r) {
      std::int16_t* const row = vals + (q0 + r) * width;
      // An absolute value becomes the step from the channel's last sum to it.
      const std::int64_t rowEnd = (q0 + r + 1) * width;
      for (; next < absolutes.size() && absolutes[next].Index < rowEnd; ++next) {
        const std::size_t ch = static_cast<std::size_t>(absolutes[next].Index - (q0 + r) * width);
        row[ch] = static_cast<std::int16_t>(static_cast<std::uint16_t>(absolutes[next].Value - acc[ch]));
      }
      for (std::size_t g = 0; g < groups; ++g) {
        // The last group reads past the row into the next one or the
        // numbers' spare tail; those lanes are never stored.
        __m128i* const a = reinterpret_cast<__m128i*>(acc.data() + 8 * g);
        const __m128i sum = _mm_add_epi16(_mm_loadu_si128(a), _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 8 * g)));
        _mm_storeu_si128(a, sum);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(history + 64 * g + 8 * r), sum);
      }
    }
    for (std::size_t g = 0; g < groups; ++g) {
      const std::uint16_t* const h = history + 64 * g;
      const std::size_t lanes = std::min<std::size_t>(8, used - 8 * g);
      if (n < 8) {
        for (std::size_t l = 0; l < lanes; ++l)
          for (std::int64_t r = 0; r < n; ++r) StoreLow16(deltaRowOut_[8 * g + l] + 2 * (q0 + r), h[8 * r + l]);
        continue;
      }
      auto row = [&](int r) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 8 * r)); };
      const __m128i a0 = row(0), a1 = row(1), a2 = row(2), a3 = row(3), a4 = row(4), a5 = row(5), a6 = row(6), a7 = row(7);
      const __m128i t0 = _mm_unpacklo_epi16(a0, a1), t1 = _mm_unpackhi_epi16(a0, a1);
      const __m128i t2 = _mm_unpacklo_epi16(a2, a3), t3 = _mm_unpackhi_epi16(a2, a3);
      const __m128i t4 = _mm_unpacklo_epi16(a4, a5), t5 = _mm_unpackhi_epi16(a4, a5);
      const __m128i t6 = _mm_unpacklo_epi16(a6, a7), t7 = _mm_unpackhi_epi16(a6, a7);
      const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
      const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
      const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
      const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
      const __m128i channel[8] = {_mm_unpacklo_epi64(u0, u4), _mm_unpackhi_epi64(u0, u4), _mm_unpacklo_epi64(u1, u5),
                                  _mm_unpackhi_epi64(u1, u5), _mm_unpacklo_epi64(u2, u6), _mm_unpackhi_epi64(u2, u6),
                                  _mm_unpacklo_epi64(u3, u7), _mm_unpackhi_epi64(u3, u7)};
      for (std::size_t l = 0; l < lanes; ++l)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(deltaRowOut_[8 * g + l] + 2 * q0), channel[l]);
    }
  }
  for (std::size_t i = 0; i < used; ++i) {
    LetzterWert[i] = acc[i];
    if (rows > 0) lastLen_[i] = 2;
    ChannelMemory[i].Count += static_cast<std::int32_t>(2 * rows);
  }
}
#endif

bool TZerteiler::DecodeDeltaBlock(const std::vector<std::uint8_t>& block) {
  const int cycles = block[kRowArea] | (block[kRowArea + 1] << 8);
  const std::size_t used = static_cast<std::size_t>(AnzahlEingeschaltet);
  std::fill(LetzterWert.begin(), LetzterWert.end(), 0);
  std::fill(OvrCount.begin(), OvrCount.end(), 1);
  int pos = 0;
  // One value of channel i; false when it met a wrong mark or would run
  // past the row area.
  auto value = [&](std::size_t i, bool store) {
    const std::uint8_t marker = kRowMarkers[UsedChannels[i] % 8];
    if (pos >= kRowArea) return false;
    const std::uint8_t b = block[static_cast<std::size_t>(pos)];
    if (b == marker) {
      if (pos + 3 > kRowArea) return false;
      LetzterWert[i] = (block[static_cast<std::size_t>(pos) + 1] << 8) | block[static_cast<std::size_t>(pos) + 2];
      pos += 3;
    } else if (b >= 121 && b <= 134) {
      ProtCritical("Fatal decompress error! Wrong mark found!");
      return false;
    } else {
      LetzterWert[i] += static_cast<std::int8_t>(b);
      pos += 1;
    }
    if (store) {
      // Least significant byte first, as StoreValue takes it.
      const std::uint32_t v = static_cast<std::uint32_t>(LetzterWert[i]);
      const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
      Put(i, bytes, 2);
    }
    return true;
  };
  // One row: every due channel reads its value; false when a value failed
  // (the row still goes on with the other channels).
  auto row = [&](int step, bool store) {
    bool ok = true;
    for (std::size_t i = 0; i < used; ++i) {
      OvrCount[i] -= step;
      if (OvrCount[i] != 0) continue;
      OvrCount[i] = ChannelOversampling[i];
      if (!value(i, store)) ok = false;
    }
    return ok;
  };
  if (!row(1, false)) return false;
  int done = 0;
  int s = MaxOversampling;
  if (deltaRows_ > 0 && !dropsPending_) {
    // As below, with the values written straight into the buffers. The
    // rows of this block give each channel at most so many values: when
    // every buffer has room for them (after one flush if need be), no
    // value checks for room.
    const std::int64_t rowsPerCycle = (MaxOversampling + Decrement - 1) / Decrement;
    const std::int64_t rows = static_cast<std::int64_t>(std::max(cycles, 1)) * rowsPerCycle;
    auto fits = [&] {
      for (std::size_t i = 0; i < used; ++i) {
        const std::int64_t values = std::min<std::int64_t>((rows / deltaRows_ + 2) * deltaPerPeriod_[i], kRowArea);
        if (static_cast<std::int64_t>(ChannelMemory[i].Count) + 2 * values > ChannelMemory[i].ByteSize) return false;
      }
      return true;
    };
    bool roomy = fits();
    if (!roomy) {
      Write(false);
      roomy = fits();
    }
    if (roomy && DecodeDeltaRowsAtOnce(block.data(), pos, cycles)) return true;
    if (roomy) {
      using Lane = DeltaLane;
      std::vector<Lane>& lanes = lanes_;
      lanes.resize(used);
      for (std::size_t i = 0; i < used; ++i)
        lanes[i] = {buffers_[i].get() + ChannelMemory[i].Count, LetzterWert[i], deltaSignBit_[i], deltaSignFill_[i], deltaMarker_[i]};
      Lane* const lane = lanes.data();
      const std::uint8_t* const b = block.data();
      const int* const due = deltaDue_.data();
      const int* const rowStart = deltaRowStart_.data();
      const int rowsInPeriod = deltaRows_;
      const int decrement = Decrement;
      const int maxOversampling = MaxOversampling;
      int r = 0;
      bool ok = true;
      int at = pos;
      do {
        s -= decrement;
        const int kEnd = rowStart[r + 1];
        for (int k = rowStart[r]; k < kEnd; ++k) {
          Lane& l = lane[due[k]];
          if (at >= kRowArea) {
            ok = false;
            continue;
          }
          const std::uint8_t c = b[at];
          if (static_cast<std::uint8_t>(c - 121) <= 13) {
            // A marker: the absolute value of this channel, or a wrong one.
            if (c != l.Marker) {
              ProtCritical("Fatal decompress error! Wrong mark found!");
              ok = false;
              continue;
            }
            if (at + 3 > kRowArea) {
              ok = false;
              continue;
            }
            l.Last = (b[at + 1] << 8) | b[at + 2];
            at += 3;
          } else {
            l.Last += static_cast<std::int8_t>(c);
            at += 1;
          }
          std::uint32_t v = static_cast<std::uint32_t>(l.Last) & 0xFFFFu;
          if (v & l.SignBit) v |= l.SignFill;
          const std::uint16_t stored = static_cast<std::uint16_t>(v);
          std::uint8_t* o = l.Out;
          std::memcpy(o, &stored, 2);
          l.Out = o + 2;
        }
        r = r + 1 == rowsInPeriod ? 0 : r + 1;
        if (!ok) break;
        if (s <= 0) {
          ++done;
          s = maxOversampling;
        }
      } while (done < cycles);
      for (std::size_t i = 0; i < used; ++i) {
        LetzterWert[i] = lane[i].Last;
        const std::int32_t count = static_cast<std::int32_t>(lane[i].Out - buffers_[i].get());
        if (count != ChannelMemory[i].Count) lastLen_[i] = 2;
        ChannelMemory[i].Count = count;
      }
      std::copy_n(deltaStates_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r) * used), used, OvrCount.begin());
      return ok;
    }
  }
  if (deltaRows_ > 0) {
    // The same rows as below from the schedule: only the due channels are
    // visited, and the counters end where the rows leave them.
    int r = 0;
    bool ok = true;
    do {
      s -= Decrement;
      const int* due = deltaDue_.data();
      for (int k = deltaRowStart_[static_cast<std::size_t>(r)]; k < deltaRowStart_[static_cast<std::size_t>(r) + 1]; ++k)
        if (!value(static_cast<std::size_t>(due[k]), true)) ok = false;
      r = r + 1 == deltaRows_ ? 0 : r + 1;
      if (!ok) break;
      if (s <= 0) {
        ++done;
        s = MaxOversampling;
      }
    } while (done < cycles);
    std::copy_n(deltaStates_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r) * used), used, OvrCount.begin());
    return ok;
  }
  do {
    s -= Decrement;
    if (!row(Decrement, true)) return false;
    if (s <= 0) {
      ++done;
      s = MaxOversampling;
    }
  } while (done < cycles);
  return true;
}

// ---------------------------------------------------------------------------
// Kind 2

bool TZerteiler::DecompressKind2() {
  try {
    Report(2, 0, "Decompressing data...");
    Report(4, SectorCount, "");
    std::vector<std::uint8_t> sector, last(512);
    bool any = false;
    Counts.assign(static_cast<std::size_t>(AnzahlEingeschaltet), 0);
    if (VectorSize > 0) BuildVectorProgram();
    dropsPending_ = DropsPending();
    constexpr std::int64_t kSectorsPerBatch = 64;
    while (VectorSize > 0) {
      // Sectors that lie whole in the read buffer are decoded from there,
      // many at once; the others are read one by one.
      std::int64_t m = 0;
      const std::uint8_t* first = nullptr;
      if (SectorCounter < SectorCount && FileOpened && chunkLen_ - chunkPos_ >= 512) {
        m = std::min<std::int64_t>({static_cast<std::int64_t>((chunkLen_ - chunkPos_) / 512), SectorCount - SectorCounter,
                                    kSectorsPerBatch});
        first = chunk_.data() + chunkPos_;
        chunkPos_ += static_cast<std::size_t>(m) * 512;
        rawPos_ += m * 512;
        SectorCounter += m;
        // The buffer keeps its bytes when the file closes.
        if (rawPos_ >= rawSize_) CloseRawFile();
      } else {
        if (!ReadSector(sector)) break;
        m = 1;
        first = sector.data();
      }
      batch_.clear();
      for (std::int64_t q = 0; q < m; ++q) {
        Report(6, 0, "");
        for (int v = 0; v < VectorsPerSector; ++v) batch_.push_back(first + q * 512 + v * VectorSize);
      }
      if (SectorCounter >= SectorCount) {
        // The last sector's values stay in the buffers, where its end
        // vectors are taken back below: a flush comes before it, not
        // inside it.
        const std::size_t lastStart = batch_.size() - static_cast<std::size_t>(VectorsPerSector);
        DecodeVectors(batch_.data(), lastStart);
        bool filled = false;
        for (const Kanal_Werte_Ptr& k : ChannelMemory) filled = filled || k.Count > 0;
        if (useProgram_ && filled && VectorsThatFit(static_cast<std::size_t>(VectorsPerSector)) < static_cast<std::size_t>(VectorsPerSector))
          Write(false);
        DecodeVectors(batch_.data() + lastStart, static_cast<std::size_t>(VectorsPerSector));
      } else {
        DecodeVectors(batch_.data(), batch_.size());
      }
      std::memcpy(last.data(), first + (m - 1) * 512, 512);
      any = true;
      if (Cancelled()) break;
    }
    if (any && VectorsPerSector > 0) {
      // Vectors the device never wrote end in 0xFE 0xFE; take back what
      // they gave each channel.
      int n = 0;
      for (int v = VectorsPerSector - 1; v >= 0; --v) {
        const std::size_t end = static_cast<std::size_t>((v + 1) * VectorSize);
        if (last[end - 1] == 0xFE && last[end - 2] == 0xFE) ++n;
        else break;
      }
      if (n > 0) {
        for (int i = 0; i < AnzahlEingeschaltet; ++i) {
          const std::size_t u = static_cast<std::size_t>(i);
          const std::int64_t values = static_cast<std::int64_t>(MaxOversampling / ChannelOversampling[u]) * n;
          const std::int64_t bytes = values * StoredWidth(i);
          ChannelMemory[u].Count = static_cast<std::int32_t>(std::max<std::int64_t>(ChannelMemory[u].Count - bytes, 0));
        }
      }
    }
    Report(3, 0, "");
    return true;
  } catch (const std::exception& e) {
    Report(3, 0, "");
    KindFailed(e.what());
    return false;
  }
}

// ---------------------------------------------------------------------------
// Kinds 4, 5, 6, 8, 9, 10, 11

void TZerteiler::ComputeVectorCount() {
  const TLoggerSetting& ls = Logger->Setting.LoggerSetting;
  const TLoggerMemory& m = ls.Memory;
  const std::int64_t blocks = Logger->BlocksToDownload();
  const std::int64_t bank = m.BankSize;
  std::int64_t bytes;
  if (CompressionType == 5 || CompressionType == 6)
    bytes = (blocks - 1) * bank + m.Pointer;
  else
    bytes = m.Pointer <= 0 ? blocks * bank : (blocks - 1) * bank + m.Pointer;
  VectorCount = VectorSize > 0 ? std::max<std::int64_t>(bytes, 0) / VectorSize : 0;
  if (CompressionType != 4 && (ls.Status.Mode & 0x8000) && m.SpeicherLaeufe > 0 && VectorSize > 0)
    VectorCount = static_cast<std::int64_t>(std::trunc((static_cast<double>(m.StopAdresse) * bank - 512) / VectorSize)) - 2;
  VectorCount = std::max<std::int64_t>(VectorCount, 0);
}

// ---------------------------------------------------------------------------
// One vector of kinds 2, 4, 5, 6, 8, 9, 10, 11

template <class Emit>
void TZerteiler::WalkVector(Emit&& emit) {
  const std::size_t used = static_cast<std::size_t>(AnzahlEingeschaltet);
  const int kind = CompressionType;
  int pos = 0;
  // A value must lie inside the vector, however the setting spreads them.
  auto take = [&](std::size_t i, int reach, int advance) {
    if (pos < 0 || reach < 0 || pos + reach > VectorSize) throw EZerteilerError("Vector layout runs past the vector");
    emit(static_cast<int>(i), pos);
    pos += advance;
  };
  if (kind == 2 || kind == 4) {
    // Step order: each channel counts down; due at zero or below.
    for (int s = MaxOversampling; s > 0; s -= Decrement)
      for (std::size_t i = 0; i < used; ++i) {
        OvrCount[i] -= Decrement;
        if (OvrCount[i] > 0) continue;
        OvrCount[i] = ChannelOversampling[i];
        take(i, BytesPerValue[i], BytesPerValue[i]);
      }
    return;
  }
  std::fill(Counts.begin(), Counts.end(), 0);
  if (kind == 11) {
    const std::size_t over = std::min(static_cast<std::size_t>(NumberOfOversampledChannels), used);
    const int rounds = (MaxOversampling + OverSampFactor - 1) / OverSampFactor;
    for (int n = 0; n < rounds; ++n) {
      for (int f = 0; f < OverSampFactor; ++f)
        for (std::size_t j = 0; j < over; ++j)
          if (++Counts[j] == ChannelOversampling[j]) {
            take(j, std::max(BytesPerValue[j], ByteByCAN[j]), BytesPerValue[j]);
            Counts[j] = 0;
          }
      for (std::size_t i = over; i < used; ++i) {
        ++Counts[i];
        if (Counts[i] == OvrCountPlusOffsets[i]) take(i, std::max(BytesPerValue[i], ByteByCAN[i]), BytesPerValue[i]);
        if (Counts[i] == OvrCount[i]) Counts[i] = 0;
      }
    }
    return;
  }
  if (used == 1 && kind != 9 && kind != 10) {
    // A single channel's vector is its value.
    take(0, ByteByCAN[0], VectorSize);
    return;
  }
  for (int t = 1; t <= MaxOversampling; ++t)
    for (std::size_t i = 0; i < used; ++i) {
      ++Counts[i];
      if (kind == 9 || kind == 10) {
        if (Counts[i] == OvrCount[i]) {
          if (kind == 9) take(i, std::max(OrgBytesPerValue[i], ByteByCAN[i]), OrgBytesPerValue[i]);
          else take(i, BytesPerValue[i], BytesPerValue[i]);
          Counts[i] = 0;
        }
      } else {
        if (Counts[i] == OvrCountPlusOffsets[i]) take(i, std::max(BytesPerValue[i], ByteByCAN[i]), BytesPerValue[i]);
        if (Counts[i] == OvrCount[i]) Counts[i] = 0;
      }
    }
}

// The value of channel i at b in the kind's coding, as stored (least
// significant byte first); its length, 0 for a width the kind skips.
int TZerteiler::Convert(std::size_t u, const std::uint8_t* b, std::uint8_t* out) const {
  switch (CompressionType) {
    case 2:
      switch (BytesPerValue[u]) {
        case 1: out[0] = b[0]; return 1;
        case 2: out[0] = b[1]; out[1] = b[0]; return 2;
        case 3: out[0] = b[0]; out[1] = 0; out[2] = b[2]; out[3] = b[1]; return 4;
        case 4: out[0] = b[1]; out[1] = b[0]; out[2] = b[3]; out[3] = b[2]; return 4;
        default: return 0;
      }
    case 4:
      switch (BytesPerValue[u]) {
        case 1: out[0] = b[0]; return 1;
        case 2: out[0] = b[1]; out[1] = b[0]; return 2;
        case 3: out[0] = b[2]; out[1] = b[1]; out[2] = b[0]; out[3] = 0; return 4;
        case 4: out[0] = b[3]; out[1] = b[2]; out[2] = b[1]; out[3] = b[0]; return 4;
        default: return 0;
      }
    case 10: {
      const int bpv = BytesPerValue[u];
      const bool negative = SignedArray[u] && bpv > 0 && (b[bpv - 1] & 0x80);
      std::memset(out, negative ? 0xFF : 0x00, 8);
      std::memcpy(out, b, static_cast<std::size_t>(bpv));
      return ByteByCAN[u];
    }
    default:
      CopySmall(out, b, ByteByCAN[u]);
      return ByteByCAN[u];
  }
}

void TZerteiler::DecodeAt(int i, const std::uint8_t* b) {
  std::uint8_t out[8];
  const std::size_t u = static_cast<std::size_t>(i);
  const int len = Convert(u, b, out);
  if (len > 0) Put(u, out, len);
}

bool TZerteiler::BuildVectorProgram() {
  program_.clear();
  groups_.clear();
  const std::vector<int> before = OvrCount;
  WalkVector([&](int i, int pos) { program_.push_back({i, pos}); });
  // Counters that carry over between vectors must come back to where they
  // started, or the next vector's layout differs.
  useProgram_ = OvrCount == before;
  OvrCount = before;
  // The same values by channel: each channel's values of a vector go to
  // its buffer in one run (the channels' files do not depend on the order
  // in which the buffers fill).
  std::vector<int> groupOf(static_cast<std::size_t>(AnzahlEingeschaltet), -1);
  std::uint8_t probe[8] = {0, 0, 0, 0, 0, 0, 0, 0}, out[8];
  for (const VectorOp& op : program_) {
    const std::size_t u = static_cast<std::size_t>(op.Index);
    if (groupOf[u] < 0) {
      groupOf[u] = static_cast<int>(groups_.size());
      groups_.push_back({op.Index, Convert(u, probe, out), {}, {}});
    }
    groups_[static_cast<std::size_t>(groupOf[u])].Pos.push_back(op.Pos);
  }
  const bool plain = CompressionType != 2 && CompressionType != 4 && CompressionType != 10;
  for (ChannelGroup& g : groups_) {
    for (int pos : g.Pos) {
      if (!g.Runs.empty() && g.Runs.back().first + g.Runs.back().second * g.Len == pos) ++g.Runs.back().second;
      else g.Runs.push_back({pos, 1});
    }
    const std::size_t u = static_cast<std::size_t>(g.Index);
    const int bpv = BytesPerValue[u];
    g.PerVector = g.Len * static_cast<int>(g.Pos.size());
    if (plain || (CompressionType == 10 && g.Len <= bpv) || ((CompressionType == 2 || CompressionType == 4) && bpv == 1))
      g.How = ChannelGroup::AsStored;
    else if ((CompressionType == 2 || CompressionType == 4) && bpv == 2)
      g.How = ChannelGroup::Swap2;
    else if (CompressionType == 4 && bpv == 4)
      g.How = ChannelGroup::Swap4;
    else
      g.How = ChannelGroup::Converted;
    const int bits = u < signBits_.size() ? signBits_[u] : 0;
    g.SignBit = g.SignFill = 0;
    if (g.Len > 0 && g.Len <= 4 && bits > 0 && bits < 8 * g.Len) {
      g.SignBit = 1u << (bits - 1);
      g.SignFill = (g.Len == 4 ? ~0u : (1u << (8 * g.Len)) - 1u) & (~0u << bits);
    }
  }
  return useProgram_;
}

namespace {

// The value at pos of each vector, one after the other.
template <int L>
void Gather(std::uint8_t* out, const std::uint8_t* const* vectors, std::size_t n, int pos) {
  for (std::size_t q = 0; q < n; ++q) std::memcpy(out + q * L, vectors[q] + pos, L);
}

// The values at the positions of each vector, vector after vector.
template <int L>
void Scatter(std::uint8_t* out, const std::uint8_t* const* vectors, std::size_t n, const std::vector<int>& positions) {
  const int* pos = positions.data();
  const std::size_t count = positions.size();
  for (std::size_t q = 0; q < n; ++q) {
    const std::uint8_t* v = vectors[q];
    for (std::size_t j = 0; j < count; ++j) std::memcpy(out + j * L, v + pos[j], L);
    out += count * L;
  }
}

}  // namespace

bool TZerteiler::DropsPending() const {
  if (!ShiftNeeded) return false;
  for (std::size_t i = 0; i < Dropped.size() && i < DropCounts.size(); ++i)
    if (Dropped[i] < DropCounts[i]) return true;
  return false;
}

std::size_t TZerteiler::VectorsThatFit(std::size_t n) const {
  for (const ChannelGroup& g : groups_) {
    if (g.Len <= 0 || g.PerVector <= 0) continue;
    const Kanal_Werte_Ptr& k = ChannelMemory[static_cast<std::size_t>(g.Index)];
    const std::int64_t room = std::max<std::int64_t>(static_cast<std::int64_t>(k.ByteSize) - k.Count, 0);
    n = std::min(n, static_cast<std::size_t>(room / g.PerVector));
  }
  return n;
}

void TZerteiler::DecodeVectors(const std::uint8_t* const* vectors, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    if (!useProgram_ || dropsPending_) {
      DecodeVector(vectors[done++]);
      if (dropsPending_) dropsPending_ = DropsPending();
      continue;
    }
    std::size_t fit = VectorsThatFit(n - done);
    if (fit == 0) {
      // One buffer has no room for another vector: all are flushed, as a
      // value that does not fit flushes them.
      bool any = false;
      for (const Kanal_Werte_Ptr& k : ChannelMemory) any = any || k.Count > 0;
      if (any) {
        Write(false);
        fit = VectorsThatFit(n - done);
      }
    }
    if (fit == 0) {
      // A buffer smaller than one vector's values: value by value.
      DecodeVector(vectors[done++]);
      continue;
    }
    DecodeBatch(vectors + done, fit);
    done += fit;
  }
}

void TZerteiler::DecodeBatch(const std::uint8_t* const* vectors, std::size_t n) {
  for (const ChannelGroup& g : groups_) {
    if (g.Len <= 0) continue;
    const std::size_t u = static_cast<std::size_t>(g.Index);
    Kanal_Werte_Ptr& k = ChannelMemory[u];
    std::uint8_t* const begin = buffers_[u].get() + k.Count;
    std::uint8_t* out = begin;
    const int len = g.Len;
    const std::size_t step = static_cast<std::size_t>(len);
    switch (g.How) {
      case ChannelGroup::AsStored:
        if (g.Runs.size() == 1 && g.Runs[0].second == 1) {
          const int pos = g.Runs[0].first;
          switch (len) {
            case 1: Gather<1>(out, vectors, n, pos); break;
            case 2: Gather<2>(out, vectors, n, pos); break;
            case 3: Gather<3>(out, vectors, n, pos); break;
            case 4: Gather<4>(out, vectors, n, pos); break;
            case 8: Gather<8>(out, vectors, n, pos); break;
            default:
              for (std::size_t q = 0; q < n; ++q) std::memcpy(out + q * step, vectors[q] + pos, step);
              break;
          }
          out += n * step;
        } else if (g.Runs.size() * 4 > g.Pos.size() && (len == 1 || len == 2 || len == 4 || len == 8)) {
          // Short runs: value by value with a fixed-width copy is quicker
          // than a library copy per run.
          switch (len) {
            case 1: Scatter<1>(out, vectors, n, g.Pos); break;
            case 2: Scatter<2>(out, vectors, n, g.Pos); break;
            case 4: Scatter<4>(out, vectors, n, g.Pos); break;
            default: Scatter<8>(out, vectors, n, g.Pos); break;
          }
          out += n * g.Pos.size() * step;
        } else {
          for (std::size_t q = 0; q < n; ++q)
            for (const auto& [pos, count] : g.Runs) {
              const std::size_t bytes = static_cast<std::size_t>(count) * step;
              std::memcpy(out, vectors[q] + pos, bytes);
              out += bytes;
            }
        }
        break;
      case ChannelGroup::Swap2:
        if (g.Pos.size() == 1) {
          // One value per vector: a strided gather.
          const int pos = g.Pos[0];
          for (std::size_t q = 0; q < n; ++q) {
            std::uint16_t x;
            std::memcpy(&x, vectors[q] + pos, 2);
            x = __builtin_bswap16(x);
            std::memcpy(out + 2 * q, &x, 2);
          }
          out += 2 * n;
          break;
        }
        for (std::size_t q = 0; q < n; ++q)
          for (int pos : g.Pos) {
            std::uint16_t x;
            std::memcpy(&x, vectors[q] + pos, 2);
            x = __builtin_bswap16(x);
            std::memcpy(out, &x, 2);
            out += 2;
          }
        break;
      case ChannelGroup::Swap4:
        for (std::size_t q = 0; q < n; ++q)
          for (int pos : g.Pos) {
            std::uint32_t x;
            std::memcpy(&x, vectors[q] + pos, 4);
            x = __builtin_bswap32(x);
            std::memcpy(out, &x, 4);
            out += 4;
          }
        break;
      case ChannelGroup::Converted: {
        std::uint8_t value[8];
        for (std::size_t q = 0; q < n; ++q)
          for (int pos : g.Pos) {
            Convert(u, vectors[q] + pos, value);
            CopySmall(out, value, len);
            out += len;
          }
        break;
      }
    }
    if (g.SignFill != 0) {
      // A signed value narrower than its stored width is widened in place.
      for (std::uint8_t* p = begin; p < out; p += step) {
        std::uint32_t x = 0;
        std::memcpy(&x, p, step);
        if (x & g.SignBit) {
          x |= g.SignFill;
          std::memcpy(p, &x, step);
        }
      }
    }
    k.Count += static_cast<std::int32_t>(out - begin);
    lastLen_[u] = len;
  }
}

void TZerteiler::DecodeVector(const std::uint8_t* v) {
  if (!useProgram_) {
    WalkVector([&](int i, int pos) { DecodeAt(i, v + pos); });
    return;
  }
  const bool plain = CompressionType != 2 && CompressionType != 4 && CompressionType != 10;
  if (program_.size() < 2 * groups_.size()) {
    // About one value per channel: value by value is quicker. A plain kind
    // stores the first ByteByCAN bytes as they stand, straight from the
    // vector.
    if (plain) {
      for (const VectorOp& op : program_) {
        const std::size_t u = static_cast<std::size_t>(op.Index);
        const int len = ByteByCAN[u];
        if (len > 0) Put(u, v + op.Pos, len);
      }
    } else {
      for (const VectorOp& op : program_) DecodeAt(op.Index, v + op.Pos);
    }
    return;
  }
  for (const ChannelGroup& g : groups_) {
    const std::size_t u = static_cast<std::size_t>(g.Index);
    if (g.Len <= 0) continue;
    Kanal_Werte_Ptr& k = ChannelMemory[u];
    const std::int64_t total = static_cast<std::int64_t>(g.Len) * static_cast<std::int64_t>(g.Pos.size());
    if ((ShiftNeeded && Dropped[u] < DropCounts[u]) || k.Count + total > k.ByteSize) {
      for (int pos : g.Pos) DecodeAt(g.Index, v + pos);
      continue;
    }
    std::uint8_t* out = buffers_[u].get() + k.Count;
    const int bits = signBits_[u];
    const int len = g.Len;
    if (plain && (bits <= 0 || len > 4)) {
      for (const auto& [pos, count] : g.Runs) {
        if (count == 1) {
          CopySmall(out, v + pos, len);
        } else {
          std::memcpy(out, v + pos, static_cast<std::size_t>(count) * static_cast<std::size_t>(len));
        }
        out += static_cast<std::ptrdiff_t>(count) * len;
      }
    } else {
      std::uint8_t value[8];
      for (int pos : g.Pos) {
        Convert(u, v + pos, value);
        if (len <= 4 && bits > 0 && bits < 32) {
          std::uint32_t x = 0;
          CopySmall(reinterpret_cast<std::uint8_t*>(&x), value, len);
          if ((x >> (bits - 1)) & 1u) x |= ~0u << bits;
          CopySmall(out, reinterpret_cast<const std::uint8_t*>(&x), len);
        } else {
          CopySmall(out, value, len);
        }
        out += len;
      }
    }
    k.Count += static_cast<std::int32_t>(total);
    lastLen_[u] = len;
  }
}

bool TZerteiler::DecompressVectors() {
  try {
    const int kind = CompressionType;
    if (kind == 4) {
      // The element size of the memory channels follows their raw width.
      if (T_Channels* all = Logger->Channels()) {
        for (int i = 0; i < all->Count(); ++i) {
          TLoggerChannel& d = all->GetObject(i)->Data;
          if (!(d.Status.Typ & ChTypMemory)) continue;
          if (d.Params.P2 == 2) d.User.Storage = (d.Calc.DataType & 1) ? -2 : 2;
          else if (d.Params.P2 == 4) d.User.Storage = -4;
        }
      }
    }
    ComputeVectorCount();
    VectorCounter = 0;
    Counts.assign(static_cast<std::size_t>(AnzahlEingeschaltet), 0);
    Report(2, 0, "Decompressing data...");
    Report(4, 100, "");
    std::int64_t lastPercent = -1;
    if (VectorSize > 0) BuildVectorProgram();
    dropsPending_ = DropsPending();
    const bool progress = reporter_->WantsProgress();
    const std::size_t want = static_cast<std::size_t>(std::max(VectorSize, 1));
    // About 32 KiB of vectors per batch: they stay in the cache while each
    // channel picks its values out of them.
    const std::size_t perBatch = std::clamp<std::size_t>(32768 / want, 1, 4096);
    for (;;) {
      std::size_t n = 0;
      if (VectorCounter < VectorCount && FileOpened && chunkLen_ - chunkPos_ >= want) {
        // Whole vectors in the read buffer: taken where they lie.
        n = std::min({(chunkLen_ - chunkPos_) / want, perBatch, static_cast<std::size_t>(VectorCount - VectorCounter)});
        batch_.resize(n);
        for (std::size_t q = 0; q < n; ++q) batch_[q] = chunk_.data() + chunkPos_ + q * want;
        chunkPos_ += n * want;
        rawPos_ += static_cast<std::int64_t>(n * want);
        VectorCounter += static_cast<std::int64_t>(n);
        // The buffer keeps its bytes when the file closes.
        if (rawPos_ >= rawSize_ && chunkPos_ == chunkLen_) CloseRawFile();
      } else {
        const std::uint8_t* v = NextVector();
        if (!v) break;
        batch_.assign(1, v);
        n = 1;
      }
      if (progress) {
        for (std::size_t q = 0; q < n; ++q) {
          const std::int64_t counter = VectorCounter - static_cast<std::int64_t>(n - q - 1);
          const std::int64_t percent = VectorCount > 0 ? (counter * 200 + VectorCount) / (2 * VectorCount) : 100;
          if (percent != lastPercent) {
            Report(6, 0, "");
            lastPercent = percent;
          }
        }
      }
      DecodeVectors(batch_.data(), n);
      if (Cancelled()) break;
    }
    Report(3, 0, "");
    return true;
  } catch (const std::exception& e) {
    Report(3, 0, "");
    KindFailed(e.what());
    return false;
  }
}
