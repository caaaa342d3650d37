#pragma once
// The device command protocol's program-wide values and plain functions:
// frame bytes, time-outs, the 8-bit characters of the link, text sums, rate
// texts, and the splitting of a long settings text into packets.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace proto {
constexpr char kStart = 0x04;
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr char kEnq = 0x05;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kAltAck = 0xFC;  // some devices acknowledge with it
constexpr std::uint8_t kNak = 0x15;
}  // namespace proto

// Error codes posted with message 1046 / wParam 6.
constexpr std::int64_t kErrFrameRefused = 2000017;
constexpr std::int64_t kErrNoAck = 2000018;
constexpr std::int64_t kErrBlockIncomplete = 2000019;
constexpr std::int64_t kErrReadFailed = 2000020;
constexpr std::int64_t kErrAnswerNotFramed = 2000021;

// Program-wide values (the program sets them at start and after the
// communication parameters dialog).
extern std::atomic<int> PacketOverhead;      // 8, or 14 for writes with a sum trailer
extern std::atomic<int> AckTimeOut;          // ms, 1500
extern std::atomic<int> DefaultAckTimeout;   // ms, 500
extern std::atomic<int> DataWaitTime;        // ms, 100
extern std::atomic<bool> UseSpecialBufferSize;
extern std::atomic<int> SpecialBufferSize;   // 128
extern std::atomic<bool> IgnoreChecksumErrors;

// The text of the last reported failure (at most 255 characters).
std::string GetLastErrorDetail();
void SetLastErrorDetail(std::string_view text);
// Takes the text and empties it in one step (a text set in between is not lost).
std::string TakeLastErrorDetail();

// The degree sign and the superscript two travel as 0x80 and 0x81.
std::string ToDeviceChars(std::string_view text);
std::string FromDeviceChars(std::string_view text);

// The sum check of a setting block read from a device: with fewer than two
// lines it passes; otherwise the last line is the device's sum in hex
// (invalid text counts as 0) and is removed, and the byte sum of the other
// lines, each followed by CR LF, must equal it.
bool CheckTextChecksum(std::vector<std::string>& lines, std::uint16_t* deviceSum = nullptr,
                       std::uint16_t* computedSum = nullptr);

// The rate parameter of "TX" and "SB".
std::string BaudRateToDeviceText(int rate);

// 16-bit sum of a byte block.
std::uint16_t ByteSum16(const void* data, std::size_t count);

// A parameter holding one of the framing bytes 0x02..0x05 would end or
// start a frame inside the frame; such parameters are never sent.
bool HasFramingBytes(std::string_view param);

// A settings text for a log line: the values of the lines that may carry a
// PIN or password (keys 2 and 3 of an interface section of the GSM kind, or
// of unknown kind) are replaced by "<hidden>".
std::string HideSettingSecrets(std::string_view text);

// Splits a settings text into the packets of one write when it does not fit
// the device's frame size (Limit): at section and line boundaries, every
// packet repeating its section line, a single long line cut at a comma and
// continued as "K:III=" with the 1-based index of the next value in hex.
// sendPacket gets each packet's parameter (section + lines + CR LF, with
// the sum trailer when withChecksum) and whether it is the last one; it
// returns whether the packet went through. Returns false when a packet
// failed or a line could not be cut.
bool SplitSettingPackets(const std::string& Cmd, int Limit, std::string Text, bool WithChecksum, int Overhead,
                         const std::function<bool(const std::string& param, bool last)>& sendPacket);
