#pragma once
// Cutting a measurement into several at the moments of its start/stop
// (".STP") or on/off (".ONO") table. The first piece stays in the
// measurement's own folder; every further piece becomes a new measurement
// folder of the same event, marked with "DividedFrom.txt" so that dividing
// the same measurement again reuses the folders it made before.
//
// The channel files and the lap file are first copied to backups ("_" +
// base name + extension) that the pieces are cut from; the backups are
// removed afterwards, or kept (and named in the log) when a piece could not
// be written, because the first piece has already replaced the originals.
#include <cstdint>
#include <string>
#include <vector>

class T_Channels;

// The next range of the tick table T (T[0] = 0): pieces shorter than MinRun
// join the next one, a short tail joins the last; Stop -1 is "to the end".
// False when Idx is past the table or the range starts less than 100 ticks
// before Total.
bool NextDivideRange(const std::vector<std::int64_t>& T, std::int64_t MinRun, std::size_t& Idx, std::int64_t& Stop,
                     std::int64_t& Start, std::int64_t Total);

class TMeasurementDivider {
 public:
  // MesPath: the measurement folder.
  TMeasurementDivider(std::string MesPath, bool ByOnOff);
  ~TMeasurementDivider();
  void Divide();

  // Folder receiving the new pieces (with a trailing "/"); default the
  // translator's event folder.
  std::string EventPath;
  // Run length in table ticks; negative: from the program settings.
  std::int64_t MinRun = -1;

  // Results for the caller and tests.
  std::vector<std::string> Pieces;  // target folders, in order
  bool Failed = false;              // a piece could not be written

 private:
  bool LoadChannels();
  void BackupChannels();
  bool ReadTable(std::vector<std::int64_t>& T);
  void DivideRange(std::int64_t Start, std::int64_t Stop);
  std::string CreateDivisionFolder();
  void CopyChannelRange(const std::string& TargetBase, std::int64_t Start, std::int64_t End);
  void CopyMeasurementFiles(const std::string& Target);
  void CopyLapRange(const std::string& TargetBase, std::int64_t Start, std::int64_t End);
  void RemoveBackups();

  struct Channel {
    std::string Component;  // base name + "." + extension, one path component
    std::string Extension;
    int Storage = 0;
    float Sampling = 0;
    std::int32_t MainSampling = 0;
  };
  std::string mesPath_, folder_, base_, name_, prefix_;
  bool byOnOff_ = false;
  int number_ = 1;
  std::int32_t rate_ = 0;
  double mainSampling_ = 0;
  std::vector<Channel> channels_;
  std::vector<std::string> backups_;
};

// Divides the measurement in MesPath by its on/off (ByOnOff) or its
// start/stop table; nothing when the table does not exist.
void DivideMeasurement(const std::string& MesPath, bool ByOnOff);
