#pragma once
// A typed value buffer: the entries of a conversion table and the values of
// a channel data file. ElementSize 1, 2, 4 or 8 bytes; a negative size is a
// signed integer of that size; positive 4 and 8 are Single and Double, 1 and
// 2 unsigned integers. Count, SampleRate, Param1, Param2 and ReduceMode form
// the header that the copy operations carry over.
#include <cstdint>
#include <string>
#include <vector>

struct Kanal_Werte_Ptr {
  std::vector<std::uint8_t> Buffer;
  std::int32_t ByteSize = 0;
  std::int32_t Count = 0;
  std::int32_t SampleRate = 1;
  std::int32_t Param1 = 1;
  std::uint16_t Param2 = 1;
  std::int8_t ElementSize = 0;
  std::uint8_t ReduceMode = 0;
  bool operator==(const Kanal_Werte_Ptr&) const = default;
};

void KP_Init(Kanal_Werte_Ptr& k);
// Number of elements: ByteSize div |ElementSize|; 0 without an element size.
std::int32_t KP_Count(const Kanal_Werte_Ptr& k);
// KP_Init, then room for n zeroed elements; false (ByteSize 0) when the
// memory cannot be had.
bool KP_Alloc(Kanal_Werte_Ptr& k, std::int64_t n, int elementSize);
void KP_Free(Kanal_Werte_Ptr& k);
// Grows by n elements keeping the values; n < 1 changes nothing.
bool KP_Extend(Kanal_Werte_Ptr& k, std::int64_t n);
// n elements with the element size of like, and like's header.
bool KP_AllocLike(Kanal_Werte_Ptr& k, const Kanal_Werte_Ptr& like, std::int64_t n);
// target := a duplicate of source (values and header).
void KP_Clone(const Kanal_Werte_Ptr& source, Kanal_Werte_Ptr& target);
// Copies values into target; throws std::runtime_error for element size
// pairs that have no conversion.
void KP_CopyWerte(const Kanal_Werte_Ptr& source, Kanal_Werte_Ptr& target);
// Reads a whole file (name plus extension; a "." is put in front of an
// extension lacking one) into a byte buffer; false when it is missing or
// cannot be read completely.
bool KP_LoadFromFile(Kanal_Werte_Ptr& k, const std::string& fileName, const std::string& extension);
