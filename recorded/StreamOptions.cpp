/*
 * Keeps the stream switches and the list of extra channels between the settings, a list file and
 * the options window. Load reads the file, drops the marked copies of an earlier logger and puts
 * fresh ones on top, which is why Save can write the list as it stands. Channels from a setting
 * file or a CAN database both pass through AppendNew, which keeps names from being added twice.
 * The database way works only once its three callbacks are set.
 */
#include "recorded/StreamOptions.h"

#include <filesystem>

#include "comm/BasicLogger.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/AtomicFile.h"
#include "platform/PathNames.h"
#include "settings/ChannelFunctions.h"
#include "settings/LogClient.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"

namespace fs = std::filesystem;

namespace {

// A system path such as C:\Sys becomes C:/Sys/ before the file is added. Without a translator the
// path stays relative to the working folder.
std::string DefaultListFile() {
  std::string system = Translator ? Translator->SystemPath() : std::string();
  for (char& c : system)
    if (c == '\\') c = '/';
  if (!system.empty() && system.back() != '/') system += '/';
  const std::string file = system + "LddFiles/AdditionalStreamChannels.LDD";
  return platform::ResolvePathNoCase(file);
}

bool IsMarked(const T_Channel& c) { return c.Data.Name.SensorInfo.str() == kOrgLoggerChannel; }

// Removes channel i; the channels behind it move up one place.
void RemoveAt(T_Channels& list, int i) {
  // Only the Data of the channels moves, the channel objects keep their places. Removing 1 from A,
  // B, C copies C over B and cuts the last place. The index must be valid, as the list loses its
  // last place in any case.
  for (int k = i; k + 1 < list.Count(); ++k) list[k]->Data = list[k + 1]->Data;
  list.SetLength(list.Count() - 1);
}

// Inserts a copy of Record at position 0; the others move down one place.
void InsertFirst(T_Channels& list, const TLoggerChannel& Record) {
  list.SetLength(list.Count() + 1);
  // Runs from the end so that each entry is copied before it is overwritten. Record must not refer
  // into the same list, because the entries have moved by the time it is copied.
  for (int k = list.Count() - 1; k > 0; --k) list[k]->Data = list[k - 1]->Data;
  list[0]->Data = Record;
}

}  // namespace

TStreamOptions::TStreamOptions()
    : CreateStatisticChannels(GetCreateStatisticChannels()),
      ShowStreamStatistics(GetShowStreamStatistics()),
      ShowOptions(GetShowStreamOptions()),
      ListFile(DefaultListFile()) {}

std::string TStreamOptions::Caption(const std::string& FileName) {
  std::string name = FileName;
  for (char& c : name)
    if (c == '\\') c = '/';
  // Only the last extension goes: D:\runs\lap.one.rec gives lap.one.
  const std::string stem = fs::path(name).stem().string();
  return "Decompress options for stream logger   " + platform::PathToText(stem);
}

TGridColumns TStreamOptions::StreamGridColumns() {
  TGridColumns columns = ReadGridColumns();
  for (int hidden : {6, 5, 18, 16, 3}) {
    int& v = columns[static_cast<std::size_t>(hidden)];
    // A negative entry marks a hidden column; the test keeps one that is hidden already from being
    // turned visible again.
    if (v > 0) v = -v;
  }
  return columns;
}

void TStreamOptions::Load(TBasicLogger* Logger) {
  Channels.SetLength(0);
  std::string text;
  // A missing list file is no error and leaves the list empty. One that cannot be read or
  // understood is logged, and a half-read list is cleared.
  if (const auto found = platform::FindPathNoCase(ListFile)) {
    std::string error;
    if (platform::ReadWholeFile(*found, text, &error)) {
      if (!ReadChannelSettingText(SplitSettingLines(text), Channels)) {
        ProtError("Unable to read the stream channels of " + *found);
        Channels.SetLength(0);
      }
    } else {
      ProtError("Unable to read " + *found + ": " + error);
    }
  }
  // Goes backward because RemoveAt moves the later channels down; a forward walk would skip the
  // one after each removal.
  for (int i = Channels.Count() - 1; i >= 0; --i)
    if (IsMarked(*Channels[i])) RemoveAt(Channels, i);
  if (Logger && Logger->Setting.ChannelSetting) {
    const T_Channels& own = *Logger->Setting.ChannelSetting;
    // Also backward, since each copy goes to the top: of X and Y, Y is inserted first and X then
    // lands above it, so the logger's order is kept.
    for (int i = own.Count() - 1; i >= 0; --i) {
      const TLoggerChannel& d = own[i]->Data;
      if ((d.Status.Typ & (ChTypCanIn | ChTypCanOut)) == 0 || d.Params.P1 == 0) continue;
      InsertFirst(Channels, d);
      // The mark is set on the copy only, not on the logger's channel, and is what the next Load
      // recognises for removal.
      Channels[0]->Data.Name.SensorInfo = kOrgLoggerChannel;
    }
  }
}

// The switches are stored before the list is written and so are kept even when false is returned.
// An error in making the folder is not reported by itself; it shows up as the failed write.
bool TStreamOptions::Save(std::string* Reason) {
  SetCreateStatisticChannels(CreateStatisticChannels);
  SetShowStreamStatistics(ShowStreamStatistics);
  SetShowStreamOptions(ShowOptions);
  std::vector<std::string> lines;
  WriteChannelsToStrings(Channels, lines);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  std::error_code ec;
  // A fresh account has no "LddFiles" folder yet.
  const fs::path folder = fs::path(ListFile).parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);
  std::string reason;
  if (platform::WriteFileAtomic(ListFile, text, &reason)) return true;
  ProtError("Unable to write " + ListFile + ": " + reason);
  if (Reason) *Reason = reason;
  return false;
}

void TStreamOptions::AddStreamChannel() {
  Channels.SetLength(Channels.Count() + 1);
  T_Channel& c = *Channels[Channels.Count() - 1];
  ClearChannel(c, 0);
  c.Data.Status.Typ = ChTypCanIn;
  c.Data.Status.SubTyp = 3531;
  c.Data.Status.Mode = 64;
  c.Data.Name.Name = "CAN";
  c.Data.Status.Resolution = 32;
  c.Data.Status.Sampling = 400.0f;
  c.Data.Status.MainSampling = 400;
  Channels.NumberChannels();
}

bool TStreamOptions::RemoveSelectedStreamChannels() {
  bool removed = false;
  // Backward for the same reason as in Load: a removal shifts only channels already looked at.
  for (int i = Channels.Count() - 1; i >= 0; --i) {
    if (!Channels[i]->Data.Selected) continue;
    RemoveAt(Channels, i);
    removed = true;
  }
  if (removed) Channels.NumberChannels();
  return removed;
}

void TStreamOptions::SwitchAll(bool On) {
  for (int i = 0; i < Channels.Count(); ++i)
    if (Channels[i]->Data.Status.Typ & ChTypCanIn) Channels[i]->SetSwitchedOn(On);
}

// The name is looked up in the growing list, so a name that occurs twice in From is taken once: A,
// B, A added to a list holding B adds one channel.
int TStreamOptions::AppendNew(const T_Channels& From, const std::function<bool(const T_Channel&)>& Take) {
  int added = 0;
  for (int i = 0; i < From.Count(); ++i) {
    const T_Channel& c = *From[i];
    if (!Take(c) || Channels.FindByNameAndSubTyp(c.Data.Name.Name.str(), 0x80, false)) continue;
    Channels.SetLength(Channels.Count() + 1);
    Channels[Channels.Count() - 1]->Data = c.Data;
    ++added;
  }
  return added;
}

int TStreamOptions::LoadSetting(const std::string& FileName) {
  std::string text, error;
  if (!platform::ReadWholeFile(FileName, text, &error)) {
    ProtError("Unable to read " + FileName + ": " + error);
    return 0;
  }
  T_Channels read;
  if (!ReadChannelSettingText(SplitSettingLines(text), read)) return 0;
  return AppendNew(read, [](const T_Channel& c) {
    return (c.Data.Status.Typ & ChTypCanIn) != 0 && c.Data.Params.P1 != 0;
  });
}

// A callback that is not set, a cancelled question and a path that is no regular file all end with
// 0 and an unchanged list. With ec passed, the file tests report failure instead of throwing. The
// user's choice is the filter here, so the predicate takes every channel.
int TStreamOptions::LoadCanDb() {
  if (!AskDbcFileName || !ConvertDbcToLdd || !ChooseChannelsFromLdd) return 0;
  const auto dbc = AskDbcFileName();
  std::error_code ec;
  if (!dbc || dbc->empty() || !fs::is_regular_file(*dbc, ec)) return 0;
  const std::string ldd = ConvertDbcToLdd(*dbc);
  if (ldd.empty() || !fs::is_regular_file(ldd, ec)) return 0;
  T_Channels picked;
  if (!ChooseChannelsFromLdd(ldd, picked)) return 0;
  return AppendNew(picked, [](const T_Channel&) { return true; });
}
