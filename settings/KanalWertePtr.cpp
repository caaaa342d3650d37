/*
 * Manages byte buffers whose element type is given only by a signed size code. Sizing runs through
 * Resize, which keeps ByteSize equal to the buffer's length, and KP_Count derives the number of
 * elements from ByteSize, not from the header's Count. KP_CopyWerte fills the room the target
 * already has, so the target must be allocated first.
 */
#include "settings/KanalWertePtr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

int KanalWertePtrAbsSize(std::int8_t s) { return s < 0 ? -s : s; }

void CopyHeader(const Kanal_Werte_Ptr& from, Kanal_Werte_Ptr& to) {
  to.Count = from.Count;
  to.SampleRate = from.SampleRate;
  to.Param1 = from.Param1;
  to.Param2 = from.Param2;
  to.ReduceMode = from.ReduceMode;
}

bool Resize(Kanal_Werte_Ptr& k, std::int64_t bytes) {
  // ByteSize is a 32-bit field, so 268435456 Doubles (2147483648 bytes) are refused, one byte over
  // the limit.
  if (bytes < 0 || bytes > std::numeric_limits<std::int32_t>::max()) return false;
  try {
    // New bytes are zeroed. If the memory is lacking, the old bytes and ByteSize stay, so a failed
    // KP_Extend loses no values.
    k.Buffer.resize(static_cast<std::size_t>(bytes));
  } catch (const std::bad_alloc&) {
    return false;
  }
  k.ByteSize = static_cast<std::int32_t>(bytes);
  return true;
}

}  // namespace

void KP_Init(Kanal_Werte_Ptr& k) { k = Kanal_Werte_Ptr{}; }

std::int32_t KP_Count(const Kanal_Werte_Ptr& k) {
  if (k.ElementSize == 0) return 0;
  // An incomplete last element is not counted: 10 bytes of size 4 give 2.
  return k.ByteSize / KanalWertePtrAbsSize(k.ElementSize);
}

bool KP_Alloc(Kanal_Werte_Ptr& k, std::int64_t n, int elementSize) {
  KP_Init(k);
  k.ElementSize = static_cast<std::int8_t>(elementSize);
  if (n < 0) n = 0;
  if (!Resize(k, n * KanalWertePtrAbsSize(k.ElementSize))) {
    k.Buffer.clear();
    k.ByteSize = 0;
    return false;
  }
  return true;
}

void KP_Free(Kanal_Werte_Ptr& k) {
  // The swap gives the memory back, which clear() would keep as capacity. Element size and header
  // stay.
  std::vector<std::uint8_t>().swap(k.Buffer);
  k.ByteSize = 0;
}

bool KP_Extend(Kanal_Werte_Ptr& k, std::int64_t n) {
  if (n < 1) return true;
  return Resize(k, static_cast<std::int64_t>(k.ByteSize) + n * KanalWertePtrAbsSize(k.ElementSize));
}

bool KP_AllocLike(Kanal_Werte_Ptr& k, const Kanal_Werte_Ptr& like, std::int64_t n) {
  const bool ok = KP_Alloc(k, n, like.ElementSize);
  // Must follow KP_Alloc, which resets the header to its defaults.
  CopyHeader(like, k);
  return ok;
}

void KP_Clone(const Kanal_Werte_Ptr& source, Kanal_Werte_Ptr& target) { target = source; }

void KP_CopyWerte(const Kanal_Werte_Ptr& source, Kanal_Werte_Ptr& target) {
  if (source.ElementSize == target.ElementSize) {
    // The shorter buffer sets the length; surplus target elements keep their old values.
    const std::int32_t n = std::min(source.ByteSize, target.ByteSize);
    if (n > 0) std::memcpy(target.Buffer.data(), source.Buffer.data(), static_cast<std::size_t>(n));
    return;
  }
  if (source.ElementSize != 2 ||
      (target.ElementSize != -4 && target.ElementSize != -2 && target.ElementSize != 4 && target.ElementSize != 8))
    throw std::runtime_error("KP_Work.KP_CopyWerte: Datentypen nicht implementiert");
  const std::int32_t n = std::min(KP_Count(source), KP_Count(target));
  for (std::int32_t i = 0; i < n; ++i) {
    std::uint16_t v;
    std::memcpy(&v, source.Buffer.data() + 2 * i, 2);
    std::uint8_t* out = target.Buffer.data() + static_cast<std::size_t>(i) * KanalWertePtrAbsSize(target.ElementSize);
    switch (target.ElementSize) {
      case -4: {
        const std::int32_t w = v;
        std::memcpy(out, &w, 4);
        break;
      }
      case -2: {
        // Values from 32768 up wrap to negative: 40000 becomes -25536, while the 4-byte integer
        // case keeps 40000.
        const std::int16_t w = static_cast<std::int16_t>(v);
        std::memcpy(out, &w, 2);
        break;
      }
      case 4: {
        const float w = static_cast<float>(v) * 1.0f;
        std::memcpy(out, &w, 4);
        break;
      }
      default: {
        const double w = v;
        std::memcpy(out, &w, 8);
        break;
      }
    }
  }
}

bool KP_LoadFromFile(Kanal_Werte_Ptr& k, const std::string& fileName, const std::string& extension) {
  std::string path = fileName;
  if (!extension.empty()) {
    if (extension[0] != '.') path += '.';
    path += extension;
  }
  // Opening at the end lets tellg deliver the file size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  // From here on the old content of k is gone; the failures above leave it untouched.
  if (!KP_Alloc(k, size, 1)) return false;
  if (size > 0 && !in.read(reinterpret_cast<char*>(k.Buffer.data()), size)) {
    KP_Free(k);
    return false;
  }
  return true;
}
