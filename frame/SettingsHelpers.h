#pragma once
// Small services many parts share, kept beside the program settings: the
// function passwords, channel group names, recent-file lists, numbered
// backups, file-name helpers, the TCP search addresses, the raw log of the
// telemetry server, DBC channel lists and a few file and text helpers.
// (The millisecond clock and the link helpers are in LinkHelpers.h.)
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The millisecond clock is a steady clock, always available.
bool HasPerformanceCounter();

// --- passwords (asked once per run; a right answer opens the function for
// the rest of the run)
bool AskPassword(const std::string& caption, const std::string& prompt, std::string& text);
bool CheckStorePermanentPassword();
bool CheckTimingsPassword();
void ResetPasswordGrants();  // tests

// --- channel group names from the user's "Groups.txt"
std::string GetGroupName(int index);
void ForgetGroupNames();  // tests

// --- recent files
void LoadFileHistory(std::vector<std::string>& list);
void LoadUpdateFileHistory(std::vector<std::string>& list);
void SaveFileHistory(const std::vector<std::string>& list);
void SaveUpdateFileHistory(const std::vector<std::string>& list);

// --- files
// name_1 … name_(n-1) hold the older versions (newest in _1); the file
// itself is moved to _1. n is the "BackupFileCount" setting.
void RotateBackups(const std::string& fileName);
// Every character but blank, "#", "-", digits, ASCII letters, "_" and "~"
// becomes "_"; an empty result is "-".
std::string SanitizeFileName(const std::string& text);
// folder + "/" + the folder's own name without extension.
std::string MakeFolderFileBase(const std::string& folder);
// A "\\" path or one on a network file system.
bool IsNetworkPath(const std::string& path);
bool FixDefIniExists();
// Copies the files matching mask; nothing when both folders are the same.
void CopyFilesOfFolder(const std::string& source, const std::string& target, const std::string& mask);
bool IsHobrinVersionSufficient();

// --- TCP search addresses (the eight slots of section "COM", kTCPSlotCount)
std::string GetTCPSearchAddressText();
void AddTCPSearchAddresses(const std::vector<std::string>& addresses);

// --- raw log of the telemetry server ("Logs/TeleServer.Bin" and ".txt")
void OpenTeleServerLog();
void WriteTeleServerLog(const std::string& bytes);
void CloseTeleServerLog();
bool TeleServerLogOpen();

// --- DBC channel lists (section "DBCChannels of " + file)
void SaveDBCChannels(const std::string& file, const std::vector<std::string>& list);
void LoadDBCChannels(const std::string& file, std::vector<std::string>& list);

// --- data folder check
extern std::atomic<bool> DataDirMissing;
// Sets DataDirMissing; a missing folder is told unless Warned, which the
// call then sets (the caller keeps it, so that it tells once in its life).
void CheckDataDirectory(bool& Warned);

// Clears what the adapters 0 to 9 learned of the loggers' addresses from
// their neighbour (ARP) caches while TCP search is on (frame/NeighbourCache.h
// says what stays); what happened is logged per adapter, never reported to
// the caller.
void FlushArpCache();

// Duration of count samples at rate: text and unit ("h", "min", "sec").
void FormatDuration(double count, int decimals, double rate, std::string& text, std::string& unit);
