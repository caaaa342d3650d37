#pragma once
// Forwarders that reach the transport behind any data source without
// knowing its class: only a device data source ("TLDataSourceComm") has a
// transport; every other source answers with the neutral default. And the
// search for a file below a folder.
#include <cstdint>
#include <memory>
#include <string>

class TComm;
class TLoggerDataSource;

// A device data source on the transport (which it takes over).
bool CreateCommDataSource(std::unique_ptr<TLoggerDataSource>& DS, std::unique_ptr<TComm> Comm);

int DataSourceCOMBaud(TLoggerDataSource* DS);                 // 0
void DataSourceSetBaud(TLoggerDataSource* DS, int Baud);      // nothing
std::string DataSourceCommName(TLoggerDataSource* DS);        // empty
int DataSourceCharReadDelay(TLoggerDataSource* DS);           // 0
bool DataSourceClearComm(TLoggerDataSource* DS);              // true
bool DataSourceWriteComm(TLoggerDataSource* DS, std::uint32_t Count, const void* Buffer);  // true
bool DataSourceWriteCommPacket(TLoggerDataSource* DS, std::uint32_t Count, int PacketSize, int SleepTime,
                               const void* Buffer);           // true
std::uint32_t DataSourceBytesInQueue(TLoggerDataSource* DS);  // 0
bool DataSourceReadComm(TLoggerDataSource* DS, int Wanted, int& Received, void* Buffer);  // true, nothing read
bool DataSourceSetTimeOut(TLoggerDataSource* DS, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                          std::uint32_t d, std::uint32_t e);  // true

// Looks for FileName in Folder, then in its sub-folders (depth first, names
// starting with "." skipped, symbolic links not followed); names compare
// without regard to case. On success FileName becomes the full path. A name
// with a path separator or ".." is never looked for.
bool FindFileInTree(const std::string& Folder, std::string& FileName);
