// libFuzzer target: any bytes from a device as the answer to a command. The
// answer framing (STX ... ETX, in chunks of any size) either gives the text
// between the two, taken only from the bytes that came, or is refused; the
// setting text checks and conversions that follow take any answer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/Comm.h"
#include "comm/DeviceProtocol.h"
#include "comm/LinkHelpers.h"
#include "comm/LDataSourceComm.h"
#include "settings/LogClient.h"

namespace {

// A link whose device sends the fuzz bytes in chunks; after the last one
// it sends a closing ETX, so that no read waits for more.
class FuzzComm : public TComm {
 public:
  FuzzComm(std::string bytes, std::size_t chunk) : TComm("fuzz", 115200, 0, 0), chunk_(std::max<std::size_t>(chunk, 1)) {
    stream_ = std::move(bytes);
    stream_.push_back(proto::kEtx);
  }
  std::uint32_t BytesInQueue() override {
    return static_cast<std::uint32_t>(std::min(chunk_, stream_.size() - pos_));
  }
  bool ReadComm(int WantedAnzahl, int& ReceivedAnzahl, void* Buffer) override {
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(WantedAnzahl, 0)), stream_.size() - pos_);
    std::memcpy(Buffer, stream_.data() + pos_, n);
    pos_ += n;
    ReceivedAnzahl = static_cast<int>(n);
    return true;
  }
  bool ClearComm() override { return true; }
  bool WriteComm(std::uint32_t, const void*) override { return true; }

 protected:
  void Rewind() { pos_ = 0; }
  std::string stream_;
  std::size_t pos_ = 0;
  std::size_t chunk_;
};

// A device that answers each command with the next of the given answers
// (whole, at once); what a purge drops is gone.
class AnsweringComm : public FuzzComm {
 public:
  explicit AnsweringComm(std::vector<std::string> answers) : FuzzComm({}, 1 << 20), answers_(std::move(answers)) {
    stream_.clear();
  }
  bool ClearComm() override {
    stream_.clear();
    Rewind();
    return true;
  }
  bool WriteComm(std::uint32_t, const void*) override {
    stream_ = next_ < answers_.size() ? answers_[next_++] : std::string();
    Rewind();
    return true;
  }

 private:
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t chunk = 1 + data[0] % 64;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  TLDataSourceComm source(std::make_unique<FuzzComm>(bytes, chunk));
  std::string answer;
  if (source.ReadAnswer(answer)) {
    // The text between STX and ETX, never more than what came.
    if (answer.find(proto::kEtx) != std::string::npos) std::abort();
    const std::string sent = bytes + proto::kEtx;
    if (sent.find(std::string(1, proto::kStx) + answer + proto::kEtx) == std::string::npos) std::abort();
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= answer.size(); ++i) {
    if (i == answer.size() || answer[i] == '\r' || answer[i] == '\n') {
      if (i > start) lines.push_back(answer.substr(start, i - start));
      start = i + 1;
    }
  }
  std::uint16_t deviceSum = 0, computedSum = 0;
  (void)CheckTextChecksum(lines, &deviceSum, &computedSum);
  (void)FromDeviceChars(answer);
  (void)HideSettingSecrets(answer);
  (void)HasFramingBytes(answer);

  // The same bytes as answers to the serial-number request ("SE"), cut
  // into up to three answers: an identifier comes only from a whole frame
  // of eleven bytes.
  DataWaitTime = 0;
  std::vector<std::string> answers;
  for (std::size_t from = 0; from <= bytes.size() && answers.size() < 3;) {
    const std::size_t n = std::min<std::size_t>(bytes.size() - from, 8 + data[0] % 8);
    answers.push_back(bytes.substr(from, n));
    from += n;
    if (n == 0) break;
  }
  TLDataSourceComm device(std::make_unique<AnsweringComm>(answers));
  std::string identifier;
  if (device.ReadLoggerIdentifier(0x11, identifier)) {
    if (identifier.size() != 11 || identifier.compare(0, 2, "11") != 0) std::abort();
  }
  return 0;
}
