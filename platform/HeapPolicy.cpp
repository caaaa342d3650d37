#include "platform/HeapPolicy.h"

#include <malloc.h>

#include <mutex>

namespace platform {

void KeepFreedHeapForReuse() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Blocks up to 32 MB come from the heap rather than from mappings of
    // their own, and the heap's free top is trimmed only beyond 64 MB.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
  });
}

}  // namespace platform
