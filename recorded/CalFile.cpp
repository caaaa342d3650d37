/*
 * Builds the text of the .CAL file from the first logger's channels and writes it in one go at the
 * end. CalFileWriter takes the switched-on table channels, asks through the installed hook for a
 * table name where one is missing, and posts a message to the main window when an answer changes a
 * channel. The hook is shared by the process and guarded by its own mutex.
 */
#include "recorded/CalFile.h"

#include <filesystem>
#include <mutex>

#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "platform/AtomicFile.h"
#include "settings/ChannelValues.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

namespace {

std::mutex calFileHookLock;
TGetTableNameFunction getTableName;

std::string Trimmed(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}

}  // namespace

void SetGetTableNameFunction(TGetTableNameFunction fn) {
  std::lock_guard<std::mutex> l(calFileHookLock);
  getTableName = std::move(fn);
}

TGetTableNameFunction CurrentGetTableNameFunction() {
  std::lock_guard<std::mutex> l(calFileHookLock);
  return getTableName;
}

bool GetTableName(const std::string& ChannelName, std::string& TableName) {
  TGetTableNameFunction fn;
  {
    std::lock_guard<std::mutex> l(calFileHookLock);
    // The hook is copied and then called without the lock: the question may take long, and the
    // hook may itself use the functions above.
    fn = getTableName;
  }
  return fn && fn(ChannelName, TableName);
}

void CalFileWriter(TLoggerSystem& System, const std::string& BaseName) {
  ProtWrite("Creating .CAL-file for table-channels.");
  TBasicLogger* logger = System.GetLogger(-1);
  if (!logger) return;
  TSetting& s = logger->Setting;
  std::string text;
  if (T_Channels* c = s.ChannelSetting.get()) {
    const int count = std::min<int>(s.LoggerSetting.ChannelCount, c->Count());
    for (int i = 0; i < count; ++i) {
      T_Channel* ch = (*c)[i];
      // Bit 0 of Mode marks the channels that can get a section.
      if (!ch || !ch->SwitchedOn() || !(ch->Data.Status.Mode & 1)) continue;
      const std::string name = Trimmed(ch->Data.Name.Name.str());
      const int tab = ch->Data.Format.TabNr;
      // A table the logger applies itself needs no calculation.
      const bool include =
          !(tab >= 0 && tab < static_cast<int>(s.TableSetting.size()) && (ch->Data.Status.Mode & 0x10000));
      // This comes before the include test, so left-out channels get it too, and before
      // TabellenName is read below.
      SetChannelTableName(s, *ch);
      if (!include) continue;
      std::string table = Trimmed(ch->Data.User.TabellenName.str());
      if (table.empty()) {
        std::string answer;
        // OK on the empty field names no table: the channel stays as it
        // was, and nobody is told of a change.
        if (GetTableName(name, answer) && !Trimmed(answer).empty()) {
          ch->Data.User.TabellenName = answer;
          table = Trimmed(answer);
          TObjectId id;
          if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
            // The collection is locked for the id lookup alone, not while the question is open.
            const auto lock = systems->Lock();
            id = ChannelObjectId(*systems, *logger, i);
          }
          SettingsServices().PostMainWindowMessage(1046, 1000, id.ToMessageArgument());
        }
      }
      if (table.empty()) continue;
      ProtWrite("Channel using table: " + name);
      // Channel Oil with table T1 gives the section [Oil] and the line NewResult=F(#Oil,T(T1)).
      text += "[" + name + "]\r\nNewResult=F(#" + name + ",T(" + table + "))\r\n\r\n";
    }
  }
  std::filesystem::path file(BaseName);
  file.replace_extension(".CAL");
  std::string error;
  // Without a table channel the file is still written, with no text.
  if (!platform::WriteFileAtomic(file.string(), text, &error)) ProtError("Unable to write " + file.string() + ": " + error);
}
