/*
 * Lets callers use the transport of a data source without knowing the source's class. Each
 * forwarder asks TransportOf for the transport and either passes the call on or returns a neutral
 * value, so a true result can also mean that there was nothing to talk to. The file search is
 * separate: FindFileInTree checks the name and prepares the folder, and FindBelow walks the tree
 * recursively.
 */
#include "comm/DataSourceForwarders.h"

#include <filesystem>
#include <system_error>

#include "comm/Comm.h"
#include "comm/LDataSourceComm.h"
#include "platform/Cp1252Case.h"

namespace {

// The transport when the source is a device data source.
TComm* TransportOf(TLoggerDataSource* DS) {
  // The class name is compared exactly and guards the static_cast below; a source reporting
  // another name, even a derived one, counts as having no transport.
  if (!DS || DS->ClassName() != "TLDataSourceComm") return nullptr;
  return static_cast<TLDataSourceComm*>(DS)->Comm();
}

namespace fs = std::filesystem;

// Files of a folder are checked before its sub-folders are entered, so a match higher up on a path
// wins over a deeper one. The start folder has depth 0, which allows 64 levels below it.
bool FindBelow(const fs::path& folder, const std::string& name, std::string& found, int depth) {
  // A deep chain of folders ends the search rather than the stack.
  if (depth > 64) return false;
  std::error_code ec;
  std::vector<fs::path> folders;
  // The error_code overloads keep an unreadable folder from throwing; the loop just ends, and
  // sub-folders gathered so far are still searched.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string entryName = entry.path().filename().string();
    std::error_code sec;
    // symlink_status describes the link itself, which is neither a regular file nor a directory,
    // so links are passed over and cannot lead the search in a circle.
    const fs::file_status status = entry.symlink_status(sec);
    if (sec) continue;
    if (fs::is_regular_file(status) && platform::Cp1252EqualNoCase(entryName, name)) {
      found = entry.path().string();
      return true;
    }
    if (fs::is_directory(status) && !entryName.empty() && entryName[0] != '.') folders.push_back(entry.path());
  }
  for (const fs::path& sub : folders) {
    if (FindBelow(sub, name, found, depth + 1)) return true;
  }
  return false;
}

}  // namespace

bool CreateCommDataSource(std::unique_ptr<TLoggerDataSource>& DS, std::unique_ptr<TComm> Comm) {
  // The data source takes over the transport; the caller's pointer is empty afterwards.
  DS = std::make_unique<TLDataSourceComm>(std::move(Comm));
  return DS != nullptr;
}

int DataSourceCOMBaud(TLoggerDataSource* DS) {
  TComm* c = TransportOf(DS);
  return c ? c->COMBaud : 0;
}

void DataSourceSetBaud(TLoggerDataSource* DS, int Baud) {
  if (TComm* c = TransportOf(DS)) c->SetBaudRate(Baud);
}

std::string DataSourceCommName(TLoggerDataSource* DS) {
  TComm* c = TransportOf(DS);
  return c ? c->CommName : std::string();
}

int DataSourceCharReadDelay(TLoggerDataSource* DS) {
  TComm* c = TransportOf(DS);
  return c ? c->CharReadDelay : 0;
}

bool DataSourceClearComm(TLoggerDataSource* DS) {
  TComm* c = TransportOf(DS);
  return c ? c->ClearComm() : true;
}

bool DataSourceWriteComm(TLoggerDataSource* DS, std::uint32_t Count, const void* Buffer) {
  TComm* c = TransportOf(DS);
  return c ? c->WriteComm(Count, Buffer) : true;
}

bool DataSourceWriteCommPacket(TLoggerDataSource* DS, std::uint32_t Count, int PacketSize, int SleepTime,
                               const void* Buffer) {
  TComm* c = TransportOf(DS);
  return c ? c->WriteCommPacket(Count, PacketSize, SleepTime, Buffer) : true;
}

std::uint32_t DataSourceBytesInQueue(TLoggerDataSource* DS) {
  TComm* c = TransportOf(DS);
  return c ? c->BytesInQueue() : 0;
}

bool DataSourceReadComm(TLoggerDataSource* DS, int Wanted, int& Received, void* Buffer) {
  TComm* c = TransportOf(DS);
  // Without a transport Received keeps its old value, so callers should set it before the call.
  return c ? c->ReadComm(Wanted, Received, Buffer) : true;
}

bool DataSourceSetTimeOut(TLoggerDataSource* DS, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                          std::uint32_t d, std::uint32_t e) {
  TComm* t = TransportOf(DS);
  return t ? t->SetTimeOut(a, b, c, d, e) : true;
}

bool FindFileInTree(const std::string& Folder, std::string& FileName) {
  // Only a bare name passes. The test for ".." matches anywhere, so a name such as "a..b" is
  // refused too.
  if (FileName.empty() || FileName.find('/') != std::string::npos || FileName.find('\\') != std::string::npos ||
      FileName.find("..") != std::string::npos)
    return false;
  std::string folder = Folder;
  // Backslashes become slashes, so "data\tables" is searched as "data/tables".
  for (char& ch : folder) {
    if (ch == '\\') ch = '/';
  }
  const fs::path start = folder.empty() ? fs::current_path() : fs::path(folder);
  std::string found;
  if (!FindBelow(start, FileName, found, 0)) return false;
  // The result carries the spelling found on disk, which may differ in case from the name asked
  // for; on failure FileName stays unchanged.
  FileName = found;
  return true;
}
