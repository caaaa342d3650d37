#pragma once
// TTcpCom: the transport over a TCP connection to a logger with a network
// interface. Plain blocking-style sockets with poll time-outs stand in for
// the message-driven socket component of the original design; the
// behaviour is the same: connect with a 5000 ms wait after a successful
// ping, reads that end after 100 ms without a new byte, one reconnect and
// retry after a socket error.
#include <string>

#include "comm/Comm.h"

class TTcpCom : public TComm {
 public:
  // Unconnected until the first Connect, WriteComm or ReadComm.
  TTcpCom(std::string aIPAdress, std::string aPort);
  ~TTcpCom() override;

  // Fields in the original order (the socket is a descriptor here).
  int CSocket = -1;
  int fError = 0;  // 0, 1 (opening the socket raised), 10001 (connect failed)
  std::string Port;
  bool TCPConnected = false;
  bool TCPReConnect = false;
  bool TCPLogOnError = false;
  std::string IPAdress;

  int GetBaudRate() override { return 0; }
  void SetBaudRate(int) override {}
  bool Init(int aCharSendDelay, int aCharReadDelay) override;
  bool ClearComm() override;
  bool WriteComm(std::uint32_t BytesToWrite, const void* Buffer) override;
  bool WriteCommPacket(std::uint32_t BytesToWrite, int PacketSize, int SleepTime, const void* Buffer) override;
  std::uint32_t BytesInQueue() override;
  std::uint32_t BytesOutQueue() override { return 0; }
  bool ReadComm(int WantedAnzahl, int& ReceivedAnzahl, void* Buffer) override;
  std::uint32_t CommError() override { return static_cast<std::uint32_t>(fError); }
  bool Connect() override;
  void DisConnect() override;

  // How long Init waits for the connection (5000 ms).
  static constexpr int kConnectWaitMs = 5000;
  // A read ends after this long without a new byte.
  static constexpr int kReadInactivityMs = 100;

 private:
  void CreateSocket();
  void CloseSocket(bool logDisconnect);
  // One connect attempt on a new socket; true when connected, false with
  // fError set when the attempt raised, false with fError 0 when the host
  // refused or did not answer yet.
  bool OpenSocket(int timeoutMs);
  // A transfer failed with a socket error: log, disconnect, reconnect once.
  bool ReconnectAfterError(const std::string& what, int code);
  int PortNumber() const;
};
