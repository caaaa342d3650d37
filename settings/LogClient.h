#pragma once
// The log client: every part of the system writes its diagnostic lines
// through these functions. They hand each line to the log library
// "Prot_Zorq.so", loaded at run time from the program's own folder (never
// through the library search path); without it every call does nothing.
// Nothing here fails towards the caller. Any thread may call any function.
//
// Texts are Windows-1252 bytes and reach the library cut to 255 bytes. The
// line calls of all threads and processes are serialised through the named
// mutex "Zorq Protocol" (a line that cannot get it within 2000 ms is
// dropped), and a flood of lines is cut off: once a burst (lines less than a
// second apart) holds 1000 lines at more than 1000 lines per second, one
// warning is logged and the rest of the burst is dropped.
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ShortString.h"

// A line as it crosses to the library: one length byte, up to 255 bytes.
using ProtShortStr = ShortString<255>;

// Outside texts (file names, hand-over text, command line) as they go into
// a log line: control bytes (below 0x20 except tab, and 0x7F) become
// "\xHH", so such a text cannot split or forge a line.
std::string LogSafe(std::string_view text);
// A file-system path as log text, escaped likewise.
std::string LogPath(std::string_view path);

// Loads the library and opens the log under `logName` (the program's base
// name); then writes the three header lines unless the client runs inside a
// shared library. Does nothing while the log is open.
void ProtOpen(std::string_view logName);
void ProtOpenShortStr(const ProtShortStr& logName);

// The four levels of log lines, and the replacement of the last line.
void ProtWrite(std::string_view text);
void ProtOverWrite(std::string_view text);
void ProtWarning(std::string_view text);
void ProtError(std::string_view text);
void ProtCritical(std::string_view text);
void ProtWriteShortStr(const ProtShortStr& line);
void ProtOverWriteShortStr(const ProtShortStr& line);
void ProtWarningShortStr(const ProtShortStr& line);
void ProtErrorShortStr(const ProtShortStr& line);
void ProtCriticalShortStr(const ProtShortStr& line);

// Copies the log to the file `path`; ProtSaveComplete into the folder `path`.
// Paths are UTF-8 (as all paths in memory); the ShortStr forms take them as
// Windows-1252 text, "\" or "/" between components.
void ProtSave(std::string_view path);
void ProtSaveShortStr(const ProtShortStr& path);
void ProtSaveComplete(std::string_view path);
void ProtSaveCompleteShortStr(const ProtShortStr& path);

void ProtActivateTimeStamps();
// Keep on: the library makes each line durable at once (around downloads).
void ProtSetKeep(bool keep);

// Saves the log as <data folder>/Protocol/<program file name> and keeps it
// open: what is logged afterwards reaches the log as before.
void ProtSaveInDataFolder();

// Saves the log as ProtSaveInDataFolder does and closes it.
// The library stays loaded until the program ends, as other threads may
// still be logging; the log may be opened again.
void ProtClose();

bool ProtIsOpen();

// Calls the library's export `exportName` with the line when both exist; no
// lock, no burst guard, no test of "open".
void ProtocolCall(const char* exportName, const ProtShortStr& line);
// The burst-guarded, mutex-guarded call of a line export.
void ProtocolPost(const char* exportName, const ProtShortStr& line);

// Switches the line calls of the calling thread off or on (other threads
// keep logging); returns the previous state. A device reset silences its
// polling this way.
bool ProtSetThreadLogging(bool on);
// Whether the calling thread's lines reach the log.
bool ProtThreadLogging();

// Silences the calling thread's lines for its own lifetime, whatever way
// the scope is left.
class ProtThreadSilence {
 public:
  ProtThreadSilence() : before_(ProtSetThreadLogging(false)) {}
  ~ProtThreadSilence() { ProtSetThreadLogging(before_); }
  ProtThreadSilence(const ProtThreadSilence&) = delete;
  ProtThreadSilence& operator=(const ProtThreadSilence&) = delete;

 private:
  bool before_;
};

// Code that runs inside a shared library (Dexorn) sets this: it writes no
// header lines when it opens the log.
void ProtSetInsideLibrary(bool inside);

// For tests: the millisecond tick the burst guard reads (nullptr: the steady
// clock); setting it restarts the burst bookkeeping as at program start.
using ProtTickSource = std::uint32_t (*)();
void ProtSetTickSource(ProtTickSource source);
