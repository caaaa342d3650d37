#pragma once
// TLDataSourceComm: the data source of a real device. It owns one transport
// and speaks the device command protocol over it: frames, packets of long
// settings texts, acknowledges, framed answers and fixed-length blocks.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "comm/Comm.h"
#include "comm/LoggerDataSource.h"

using TGetAutoReadResultCallBack = std::function<void(const std::string& s)>;

class TLDataSourceComm : public TLoggerDataSource {
 public:
  // Takes the transport over (it is freed with the data source).
  explicit TLDataSourceComm(std::unique_ptr<TComm> Comm);
  ~TLDataSourceComm() override;

  std::string ClassName() const override { return "TLDataSourceComm"; }
  TComm* Comm() const { return fComm.get(); }

  // Fields, in the original order.
  std::unique_ptr<TComm> fComm;
  // Command, blank, first parameter, blank, second parameter of the last
  // frame, for log lines: secrets of a settings text are hidden.
  std::string LastCommand;
  TGetAutoReadResultCallBack GetAutoReadResultCallBack;
  bool ThereWasAWriteError = false;  // while set nothing is written

  // ---- overrides of the protocol layer ----
  bool SendCommandAndReadAnswer(int Adresse, const std::string& Cmd, const std::string& Param,
                                std::string& Answer) override;
  bool ReadDataCount(int Wanted, int& Count, void* Buffer) override;
  bool AcceptsQQCommand(TSetting& Setting) override;
  std::string MakeCommand(int LoggerAddress, const std::string& Cmd, const std::string& Param1,
                          const std::string& Param2) override;
  void ReleaseComInterface() override;
  void ReAssignComInterface() override;

  // ---- the setting: reading, writing, the shadow (LDataSourceCommSetting.cpp) ----
  bool ReadLoggerSetting(TSetting& Setting) override;
  bool WriteLoggerSetting(TSetting& Setting) override;
  bool ReadChannelsAfterAutoZero(TSetting& Setting, const std::string& ChannelName) override;
  bool WriteChannelSetting(TSetting& Setting) override;
  bool WriteTableSetting(TSetting& Setting, int TableNumber) override;
  bool WriteInterfaceSetting(TSetting& Setting) override;
  bool ReadTablesContent(TSetting& Setting, int Number) override;
  bool ReadTablesContentWhenNeeded(TSetting& Setting) override;
  bool WriteCompleteSetting(TSetting& Setting, bool Minimize) override;
  void MinimizeSettingText(TSetting& Setting, const std::vector<std::string>& OldText,
                           const std::vector<std::string>& KeepSections, std::vector<std::string>& NewText) override;
  bool SendOneSingleParameter(int Adresse, int Group, int GroupIndex, const std::string& Row, int Index,
                              const std::string& Value) override;
  bool SendDealerSetting(TSetting& Setting, const std::string& SettingFileText) override;
  bool SendFactorySetting(TSetting& Setting, const std::string& SettingFileText) override;
  bool ReadDealerSetting(TSetting& Setting) override;
  bool ReadFactorySetting(TSetting& Setting) override;
  // The text as the logger keeps it (OnlyLoggerLines), so that the
  // minimised write compares like with like.
  void SettingToText(TSetting& Setting, std::vector<std::string>& SettingText, bool OnlyLoggerLines) override;
  // "RR": the channel part read back after a complete write.
  bool ReReadChannelSetting(TSetting& Setting);

  // ---- live values (LDataSourceCommLive.cpp) ----
  bool ReadAktualValueString(int Adresse, std::string& ValueString) override;
  bool ReadChannelValues(TSetting& Setting) override;
  bool StartAutoReadChannels(TSetting& Setting) override;
  void StopAutoReadChannels(TSetting& Setting) override;
  void GetAutoReadResults(TSetting& Setting, bool& SomethingReceived) override;
  bool SetTransmitList(TSetting& Setting, const TTransmitList& TransmitList) override;

  // ---- memory banks (BankTransfer.cpp) ----
  int ReadBank(TSetting& Setting, Kanal_Werte_Ptr& Data, std::uint16_t Bank, int& FehlerAnzahl) override;

  // ---- device commands (LDataSourceCommCommands.cpp) ----
  bool Reset(int Adresse, int Grad) override;
  bool SetDTXRate(int Adresse, int Rate) override;
  bool ReadLoggerName(int Adresse, std::string& Name) override;
  void StopRecording(int Adresse) override;
  bool ReadLoggerIdentifier(int Adresse, std::string& Identifier) override;
  bool ReadLoggerMemoryPointer(TSetting& Setting) override;
  void LeereSpeicher(TSetting& Setting) override;
  bool FixLoggerAdress(const std::string& SerialAsHexStr, int NewAdress) override;
  void SendAufzeichnungAus(TSetting& Setting) override;
  void SendAufzeichnungEin(TSetting& Setting) override;
  void PleaseZero() override;
  bool PleaseZeroByName(TSetting& Setting, const std::string& ChannelName, bool ToAll) override;
  bool FlashProgram(TSetting& Setting, const std::string& HexFileAsString, int NumberOf16KBlock) override;
  bool SendTableSetCommand(TSetting& Setting, int TabNr) override;
  bool SendContrastToDisplay(TSetting& Setting, int Contrast) override;
  bool SendBackLightToDisplay(TSetting& Setting, int BackLight) override;
  bool SendBrightnessToDisplay(TSetting& Setting, int Brightness) override;
  bool MakeSettingPermanent(TSetting& Setting, bool IsKitTevrin08) override;
  bool FindDeviceBySerial(std::uint32_t Serial, std::uint8_t& FallBackAdress) override;
  bool UploadDataBlock(TSetting& Setting, int BlockNumber, Kanal_Werte_Ptr& KP) override;
  bool GetReplayMode(TSetting& Setting, int& Mode, int& BlockNumber) override;
  bool SetReplayMode(TSetting& Setting, int Mode, int BlockNumber) override;
  bool SendQuickDownList(TSetting& Setting) override;
  int ReadBluetoothMSecsToWait(TSetting& Setting) override;
  bool SendBtStartScan(TSetting& Setting) override;
  // The device's communication rate, then the port's own rate (whatever the
  // device answered).
  void SetComRate(int Adresse, int Rate);
  // A plain reset after which the device stores its setting and acknowledges
  // within 8000 ms.
  bool StoringReset(int Adresse);
  // "NA" to every device: the addresses that answered, and those answered
  // twice in one pass. True when any byte came.
  bool SomebodyConnected(TAdressenSet& FoundAdresses, TAdressenSet& DoppelteAdressen);

  // ---- added operations (virtual, in this order) ----
  // Writes one command, in packets when the parameter does not fit the
  // device's frame; reads no answer.
  virtual bool WriteCommand(int Adresse, const std::string& Cmd, const std::string& Param, bool AllowPackets,
                            bool WithChecksum);
  // Reads one framed answer (the text between STX and ETX).
  virtual bool ReadAnswer(std::string& Answer);
  // Waits for one acknowledge byte (ACK or 0xFC).
  virtual bool WaitForAck(int TimeOut, bool Report);
  // True as soon as Count bytes wait; false after DataWaitTime without.
  virtual bool WaitForData(int Count);

  // WriteCommand and the acknowledge, up to three times.
  bool WriteDataAcknowledged(int Adresse, const std::string& Cmd, const std::string& Param, bool AllowPackets,
                             bool WithChecksum);
  // The "QQ" probe: false when the device refuses it with NAK.
  bool TestQQCommand(int Adresse);
  void SetGetAutoReadResultCallBack(TGetAutoReadResultCallBack callback) {
    GetAutoReadResultCallBack = std::move(callback);
  }

 private:
  // The address the last start of automatic transmission went to, −1 when
  // none streams: the records on the line do not say whose they are, so
  // only that logger's reads take them.
  std::atomic<int> streamingAddress_{-1};

  void Purge();
  void Drain();
  bool SendSettingPackets(int Adresse, const std::string& Cmd, int Limit, const std::string& Text,
                          bool WithChecksum, int Overhead);
  // Purge, detail and event 2000017 of a write that did not go out.
  void ReportRefusedFrame(int Adresse);
  // Reads and drops input until the line has been quiet for a while.
  void WaitUntilQuiet();
  // Waits (polling every CharReadDelay ms) up to maxMs for input.
  bool WaitForInput(int maxMs);
  int PollDelay() const;
};
