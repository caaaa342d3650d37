#pragma once
// TLDataSourceFile: a setting file standing in for a device. Reading the
// "device" reads the file (.LDD, or .DDD for a calibration file, with the
// raw factory and dealer settings in the companions .FLDD and .DLDD),
// writing it writes the file. Commands that only make sense for a real
// device succeed without doing anything, so editors and menus need no
// special cases.
#include <string>
#include <string_view>

#include "comm/LoggerDataSource.h"

#include <vector>

// True when the lines hold at least one section the setting reader knows
// ("[1..]" to "[4..]" with a hex number); anything else is not a setting.
bool HoldsSettingSection(const std::vector<std::string>& lines);

// What a setting file's text lacks to be whole, in words for the user
// ("it ends in the middle of a line of section [303] and its checksum line
// is missing"); empty when its checksum line is there and fits. A whole
// file ends in the sum of its bytes as four hex digits; a line end after
// them is taken as an editor's.
std::string SettingFileDamage(std::string_view text);

// The user's words for a file that is no setting ("Can not load file …!
// It is not a setting file.") and for a damaged one ("The setting file …
// is damaged: …"), the same on every road that reads a setting file.
std::string NotASettingFileMessage(const std::string& FileName);
std::string DamagedSettingFileMessage(const std::string& FileName, const std::string& Damage);

// Before a setting file is loaded into a logger that goes to a device: a
// file that is no setting is refused (told, false) before anything of the
// logger is touched; a damaged one is told with the words above and goes
// on only when the user answers Yes (default No); a whole one goes on
// without a word. A missing or unreadable file is told as such.
bool SettingFileFitToSend(const std::string& FileName, const std::string& LoggerName);

class TLDataSourceFile : public TLoggerDataSource {
 public:
  explicit TLDataSourceFile(const std::string& FileName);

  std::string ClassName() const override { return "TLDataSourceFile"; }
  const std::string& FileName() const { return fFileName; }
  void SetFileName(const std::string& name) { fFileName = name; }

  bool SendCommandAndReadAnswer(int Adresse, const std::string& Cmd, const std::string& Param,
                                std::string& Answer) override;
  bool ReadDataCount(int Wanted, int& Count, void* Buffer) override;
  bool WriteLoggerSetting(TSetting& Setting) override;
  bool ReadRestOfIncompleteLogger(TSetting& Setting) override;
  bool WriteChannelSetting(TSetting& Setting) override;
  bool ReadCompleteSetting(TSetting& Setting) override;
  bool ReadTablesContentWhenNeeded(TSetting& Setting) override;
  bool WriteCompleteSetting(TSetting& Setting, bool Minimize) override;
  bool SetDTXRate(int Adresse, int Rate) override;
  bool ReadLoggerName(int Adresse, std::string& Name) override;
  void StopRecording(int Adresse) override;
  int ReadBank(TSetting& Setting, Kanal_Werte_Ptr& Data, std::uint16_t Bank, int& FehlerAnzahl) override;
  bool Reset(int Adresse, int Grad) override;
  bool ReadChannelValues(TSetting& Setting) override;
  // 17 equal bytes that change every few milliseconds (a dummy value for
  // the live views).
  bool ReadAktualValueString(int Adresse, std::string& ValueString) override;
  bool FixLoggerAdress(const std::string& SerialAsHexStr, int NewAdress) override;
  // The file's extension is ".DDD" in any letter case.
  bool IsCalibrationFile() override;

  // Saves SettingAsText under the file name and the raw factory and dealer
  // settings as companions (a companion whose text is empty is deleted).
  // A failure is shown ("Write-protected?") and gives false.
  bool SaveSettingFile(TSetting& Setting);
  // The last failed read told the user why (a file that is no setting, a
  // read error); one that did not exist told nothing.
  bool FailureShown() const { return failureShown_; }
  // A file the user opens as a logger: a damaged one is told (once); the
  // program's own reads of files it made keep quiet.
  void SetTellDamage(bool tell) { tellDamage_ = tell; }

 private:
  // Tells the user once per source that the file is damaged.
  void TellDamage(const std::string& text);

  std::string fFileName;
  bool tellDamage_ = false;
  bool damageTold_ = false;
  bool failureShown_ = false;
};
