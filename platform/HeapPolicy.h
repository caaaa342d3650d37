#pragma once
// How the C library's allocator treats memory the program gives back.
//
// A setting of a few thousand channels is several megabytes of records that
// are read, copied and freed again all the time (the search thread, the
// editors' copies, the download's snapshots). By default the allocator
// hands the freed top of the heap back to the system and serves large
// blocks from fresh mappings, so the next read faults the same pages in
// again and spends most of its time in the kernel. Once this has run, freed
// memory up to a few tens of megabytes stays with the process for reuse.
namespace platform {

// Idempotent and thread-safe; the settings text reader and writer call it.
void KeepFreedHeapForReuse();

}  // namespace platform
