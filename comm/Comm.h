#pragma once
// TComm: the transport of one device link. The base class is the complete
// serial-port transport except for the baud-rate property and connecting,
// which TSerial supplies; TTcpCom replaces the byte operations with a TCP
// connection.
//
// One transport is used in turn by the search thread, the read and collect
// threads and the GUI thread. A lock covers each call; it is held while the
// call waits for the device, never while it waits for another thread, and
// closing the port (DisConnect, Release, destruction) wakes a call that is
// blocked waiting for bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Progress of WriteCommPacket: (total size, bytes sent so far).
using TOnPacketSentProc = std::function<void(std::uint32_t& TotalSize, std::uint32_t& AlreadySent)>;

// The serial settings last read from and written to the port; of the
// original device-control block only the rate matters on this platform.
struct TControlDeviceBlock {
  int BaudRate = 0;
};

// The application error code of a short serial write.
constexpr std::uint32_t kShortWriteError = 0x20000001;

// The calling thread's last system error (errno values, or the application
// code above); every transport call that fails sets it.
std::uint32_t GetLastCommSystemError();
void SetLastCommSystemError(std::uint32_t code);

class TComm {
 public:
  // Steps of the original constructor that need no virtual call; the
  // derived class connects (TSerial opens the port in its constructor).
  TComm(std::string cName, int aCOMBaud, int aCharSendDelay, int aCharReadDelay);
  virtual ~TComm();
  TComm(const TComm&) = delete;
  TComm& operator=(const TComm&) = delete;

  // Fields, in the original order.
  bool CommOK = true;
  int hComm = -1;
  TControlDeviceBlock ControlDeviceBlock;
  bool SingleCharComm = false;
  int CharSendDelay = 0;
  std::string CommName;
  int ComPortNumber = -1;
  int COMBaud = 0;
  int CharReadDelay = 0;
  TOnPacketSentProc OnPacketSentProc;
  int ReleaseBaudRate = 0;
  bool ComReleased = false;

  int BaudRate() { return GetBaudRate(); }
  void SetBaudRateProperty(int rate) { SetBaudRate(rate); }
  bool Connected() const { return FConnected; }

  // Virtual operations in slot order.
  virtual int GetBaudRate();
  virtual void SetBaudRate(int rate);
  virtual bool Init(int aCharSendDelay, int aCharReadDelay);
  virtual bool ClearComm();
  virtual bool WriteComm(std::uint32_t BytesToWrite, const void* Buffer);
  virtual bool WriteCommPacket(std::uint32_t BytesToWrite, int PacketSize, int SleepTime, const void* Buffer);
  virtual std::uint32_t BytesInQueue();
  virtual std::uint32_t BytesOutQueue();
  // Wanted 0 returns true and leaves Received as it was.
  virtual bool ReadComm(int WantedAnzahl, int& ReceivedAnzahl, void* Buffer);
  virtual std::uint32_t CommError();
  virtual int GetHandle();
  virtual bool SetTimeOut(std::uint32_t ReadIntervalTimeout, std::uint32_t ReadTotalTimeoutMultiplier,
                          std::uint32_t ReadTotalTimeoutConstant, std::uint32_t WriteTotalTimeoutMultiplier,
                          std::uint32_t WriteTotalTimeoutConstant);
  virtual void Reset();
  virtual void Release();
  virtual void ReAssign();
  virtual bool Connect();
  virtual void DisConnect();

  // Convenience for callers holding bytes in a string.
  bool WriteText(const std::string& bytes) {
    return WriteComm(static_cast<std::uint32_t>(bytes.size()), bytes.data());
  }

 protected:
  void SetConnected(bool value) { FConnected = value; }

  // The device path behind CommName ("COM7" through the port map, or a path
  // given directly).
  std::string DevicePath() const;
  // The packet loop of WriteCommPacket; writePacket returns the bytes it
  // wrote, 0 on failure.
  bool SendPackets(bool ready, std::uint32_t BytesToWrite, int PacketSize, int SleepTime, const void* Buffer,
                   const std::function<std::uint32_t(const std::uint8_t*, std::uint32_t)>& writePacket);
  // Closes hComm after waking a call blocked on it.
  void CloseHandleWaking();
  // Writes all bytes within the write time-outs; returns the count written.
  // Sets the last system error when the write fails.
  std::size_t WriteRaw(const std::uint8_t* data, std::size_t count);
  // Reads up to wanted bytes within the read time-outs.
  std::size_t ReadRaw(std::uint8_t* data, std::size_t wanted, bool& failed);
  // Moves what the kernel holds into our input buffer.
  bool PullInput();
  std::size_t TakeInput(std::uint8_t* data, std::size_t wanted);
  void DropInput();
  std::size_t InputBuffered() const { return inBuf_.size() - inPos_; }
  // Poll on fd (and the wake event); false when woken or on time-out.
  enum class WaitResult { Ready, TimedOut, Woken, Error };
  WaitResult WaitFd(int fd, short events, int timeoutMs);
  void SignalWake();
  void ClearWake();

  std::recursive_mutex ioMutex_;

 private:
  bool FConnected = false;
  int wakeFd_ = -1;
  std::vector<std::uint8_t> inBuf_;
  std::size_t inPos_ = 0;
  struct Timeouts {
    std::uint32_t ReadInterval = 0, ReadMultiplier = 0, ReadConstant = 0, WriteMultiplier = 0, WriteConstant = 0;
  } timeouts_;
};
