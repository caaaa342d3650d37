#pragma once
// TLDataSourceComm: the data source of a real device. It owns one transport
// and speaks the device command protocol over it: frames, packets of long
// settings texts, acknowledges, framed answers and fixed-length blocks.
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
  std::string LastCommand;  // command, blank, first parameter, blank, second parameter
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
  void Purge();
  void Drain();
  bool SendSettingPackets(int Adresse, const std::string& Cmd, int Limit, const std::string& Text,
                          bool WithChecksum, int Overhead);
  // Waits (polling every CharReadDelay ms) up to maxMs for input.
  bool WaitForInput(int maxMs);
  int PollDelay() const;
};
