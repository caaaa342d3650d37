#pragma once
// TLoggerDataSource: the one door through which the rest of the system
// reads and writes a device: the logger setting and its parts, live values,
// memory banks, commands to displays and modules. TLDataSourceComm talks to
// a device over a transport, TLDataSourceFile stands in for one with a
// setting file. Callers never test the class: an operation that makes no
// sense for a source answers with a neutral default.
//
// The operations are virtual, in the slot order of the design. An operation
// the design leaves abstract in the base logs an error and answers false
// (or nothing) when a class that does not override it is asked.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comm/LiveValueDecoder.h"
#include "settings/KanalWertePtr.h"
#include "settings/Setting.h"
#include "settings/SettingTextContext.h"

// A set of bus addresses 0..255.
using TAdressenSet = std::bitset<256>;

// The order in which a device sends its live value records, and the
// channels it transmits.
struct TTransmitList {
  std::array<std::uint8_t, 32> TransmitArray{};         // record identifiers; 255 = slot not taken
  std::array<std::uint32_t, 64> ChannelsToTransmit{};   // bit n: channel number n (0..2047)
  bool operator==(const TTransmitList&) const = default;
};

class TLoggerDataSource {
 public:
  TLoggerDataSource();
  virtual ~TLoggerDataSource();
  TLoggerDataSource(const TLoggerDataSource&) = delete;
  TLoggerDataSource& operator=(const TLoggerDataSource&) = delete;

  // Fields, in the original order.
  std::uint8_t fError = 0;          // state of the last protocol step, see GetError
  int LoggerBufferSize = 58;        // largest frame the device takes
  TAdressenSet CurrentUsedAdresses;
  int OnPacketSendAmountOffset = 0;

  // The class name as the forwarders compare it ("TLDataSourceComm", ...).
  virtual std::string ClassName() const { return "TLoggerDataSource"; }

  // ---- virtual operations in slot order ----
  virtual bool SendCommandAndReadAnswer(int Adresse, const std::string& Cmd, const std::string& Param,
                                        std::string& Answer);
  // Reads exactly Wanted bytes into Buffer (room for Wanted bytes).
  virtual bool ReadDataCount(int Wanted, int& Count, void* Buffer);
  virtual void LoggerSettingToText(TSetting& Setting, std::vector<std::string>& Text);
  virtual bool AcceptsQQCommand(TSetting& Setting);
  virtual void MinimizeSettingText(TSetting& Setting, const std::vector<std::string>& OldText,
                                   const std::vector<std::string>& KeepSections, std::vector<std::string>& NewText);
  virtual std::string MakeCommand(int LoggerAddress, const std::string& Cmd, const std::string& Param1,
                                  const std::string& Param2);
  virtual void ChannelSettingToText(TSetting& Setting, std::vector<std::string>& SettingText);
  virtual void InterfaceSettingToText(TSetting& Setting, std::vector<std::string>& SettingText);
  virtual void TableSettingToText(TSetting& Setting, std::vector<std::string>& SettingText);
  // The whole setting with its sum trailer. A setting kept in a file keeps
  // every field of the channel name lines; the device data source takes
  // OnlyLoggerLines for the form the logger itself keeps.
  virtual void SettingToText(TSetting& Setting, std::vector<std::string>& SettingText, bool OnlyLoggerLines);
  virtual void TextToSetting(const std::vector<std::string>& SettingText, TSetting& Setting);
  // The same with the reader's options and findings (another device's
  // setting copied in: Context.CopyOption).
  virtual void TextToSetting(const std::vector<std::string>& SettingText, TSetting& Setting,
                             TSettingTextContext& Context);
  virtual bool ReadLoggerSetting(TSetting& Setting);
  virtual bool WriteLoggerSetting(TSetting& Setting);
  virtual bool ReadRestOfIncompleteLogger(TSetting& Setting);
  virtual bool ReadChannelSetting(TSetting& Setting);
  virtual bool ReadChannelsAfterAutoZero(TSetting& Setting, const std::string& ChannelName);
  virtual bool WriteChannelSetting(TSetting& Setting);
  virtual bool ReadTableSetting(TSetting& Setting);
  virtual bool WriteTableSetting(TSetting& Setting, int TableNumber);
  virtual bool ReadInterfaceSetting(TSetting& Setting);
  virtual bool WriteInterfaceSetting(TSetting& Setting);
  virtual bool ReadLoggerChannel(TSetting& Setting, int& Channel);
  virtual bool ReadLoggerMemoryPointer(TSetting& Setting);
  virtual bool ReadLoggerMemoryByLoggerSetting(TSetting& Setting);
  virtual bool ReadCompleteSetting(TSetting& Setting);
  virtual bool ReadTablesContent(TSetting& Setting, int Number);
  virtual bool ReadTablesContentWhenNeeded(TSetting& Setting);
  virtual bool WriteCompleteSetting(TSetting& Setting, bool Minimize);
  // The last complete write was taken by the device but could not be read
  // back: it failed, yet the device may hold the setting written.
  bool LastWriteNotConfirmed = false;
  virtual bool SetDTXRate(int Adresse, int Rate);
  virtual bool ReadLaps(TSetting& Setting);
  virtual bool ReadLoggerName(int Adresse, std::string& Name);
  virtual void StopRecording(int Adresse);
  virtual int ReadBank(TSetting& Setting, Kanal_Werte_Ptr& Data, std::uint16_t Bank, int& FehlerAnzahl);
  virtual bool Reset(int Adresse, int Grad);
  virtual std::uint8_t GetError();
  virtual bool ReadChannelValues(TSetting& Setting);
  virtual bool StartAutoReadChannels(TSetting& Setting);
  virtual void StopAutoReadChannels(TSetting& Setting);
  virtual void GetAutoReadResults(TSetting& Setting, bool& SomethingReceived);
  virtual bool WriteSettingToFile(TSetting& Setting, const std::string& FileName);
  virtual bool LoadSettingFromFile(TSetting& Setting, const std::string& FileName, bool ClearAllObjectsBefore);
  virtual bool ReadAktualValueString(int Adresse, std::string& ValueString);
  virtual bool ReadLoggerIdentifier(int Adresse, std::string& Identifier);
  virtual bool WriteLoggerIdentifier(const std::string& Identifier);
  virtual void RestoreSettingFromText(TSetting& Setting);
  virtual void LeereSpeicher(TSetting& Setting);
  virtual bool SetTransmitList(TSetting& Setting, const TTransmitList& TransmitList);
  virtual void MergeSettingsWrite(TSetting& Setting);
  virtual void MergeSettingsRead(TSetting& Setting);
  virtual bool FixLoggerAdress(const std::string& SerialAsHexStr, int NewAdress);
  virtual void SendAufzeichnungAus(TSetting& Setting);
  virtual void SendAufzeichnungEin(TSetting& Setting);
  virtual void PleaseZero();
  // True when one of the attempts went out.
  virtual bool PleaseZeroByName(TSetting& Setting, const std::string& ChannelName, bool ToAll);
  virtual bool SendOneSingleParameter(int Adresse, int Group, int GroupIndex, const std::string& Row, int Index,
                                      const std::string& Value);
  virtual bool FlashProgram(TSetting& Setting, const std::string& HexFileAsString, int NumberOf16KBlock);
  virtual bool SendTableSetCommand(TSetting& Setting, int TabNr);
  virtual bool SendContrastToDisplay(TSetting& Setting, int Contrast);
  virtual bool SendBackLightToDisplay(TSetting& Setting, int BackLight);
  virtual bool SendBrightnessToDisplay(TSetting& Setting, int Brightness);
  virtual bool MakeSettingPermanent(TSetting& Setting, bool IsKitTevrin08);
  virtual void ReleaseComInterface();
  virtual void ReAssignComInterface();
  virtual bool FindDeviceBySerial(std::uint32_t Serial, std::uint8_t& FallBackAdress);
  virtual bool UploadDataBlock(TSetting& Setting, int BlockNumber, Kanal_Werte_Ptr& KP);
  virtual bool GetReplayMode(TSetting& Setting, int& Mode, int& BlockNumber);
  virtual bool SetReplayMode(TSetting& Setting, int Mode, int BlockNumber);
  virtual bool IsCalibrationFile();
  virtual bool SendDealerSetting(TSetting& Setting, const std::string& SettingFileText);
  virtual bool SendFactorySetting(TSetting& Setting, const std::string& SettingFileText);
  virtual bool ReadDealerSetting(TSetting& Setting);
  virtual bool ReadFactorySetting(TSetting& Setting);
  virtual bool SendQuickDownList(TSetting& Setting);
  virtual int ReadBluetoothMSecsToWait(TSetting& Setting);
  virtual bool SendBtStartScan(TSetting& Setting);

  // ---- operations of the base for every source ----
  // Sends Cmd to the setting's address, checks the sum of the answer and
  // reads it into the setting.
  bool ReadSettingBlock(const std::string& Cmd, TSetting& Setting, const std::string& Param);
  // "CR" with each channel index in turn, 3 attempts each.
  bool ReadChannelSettingOneByOne(TSetting& Setting);
  // Posts event 1046 / 6 with the code to the main window.
  void ReportCommError(std::int64_t Code);
  // Decodes live value records from Data into the setting's channels.
  bool FillString2Channels(TSetting& Setting, std::string_view Data);

  // The live value records of this source (never mixed with another's).
  TLiveValueDecoder LiveDecoder;

 protected:
  // The report of an operation this class does not provide.
  void AbstractCalled(const char* operation) const;
};
