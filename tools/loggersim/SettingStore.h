#pragma once
// The simulated logger's setting, held as settings text the way a device
// holds it: sections ("[200]", "[1nn]", "[3nn]", "[4nn]") with their key
// lines, changed line by line as setting packets arrive. It does not parse
// the text into records; it knows only the few fields a device acts on.
//
// Written from the device side of the protocol, independently of the
// program's setting reader and writer, so that a misunderstanding of the
// format does not hide in both.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loggersim {

// A value position the device does not take: a write of it keeps the old
// value (section without brackets, key, 0-based value index).
struct RejectEntry {
  std::string Section;
  std::string Key;
  int Position = 0;
};

struct ApplyResult {
  int LinesApplied = 0;
  int LinesIgnored = 0;          // no "=" or before any section line
  int ValuesRejected = 0;        // kept by the reject list
  int OrphanContinuations = 0;   // a continuation with no line just split
};

class SettingStore {
 public:
  struct Section {
    std::string Name;                // without brackets
    std::vector<std::string> Lines;  // without line ends
  };

  // Reads a settings text (an .LDD file): CR LF or LF line ends; the
  // checksum trailer and empty lines are dropped.
  void Load(std::string_view text);

  // The text of the sections whose names start with prefix ('1', '2', '3',
  // '4'; 0 for all), each as "[name]" CR LF and its lines with CR LF.
  std::string PartText(char prefix) const;
  // One section, empty when missing.
  std::string SectionText(const std::string& name) const;
  bool HasSection(const std::string& name) const;
  const std::vector<Section>& Sections() const { return sections_; }

  // Applies the lines of a setting packet (already without its sum line).
  ApplyResult Apply(std::string_view text, const std::vector<RejectEntry>& rejects);
  // Forgets the line just split (a restart ends a transfer).
  void ForgetSplitLine() { lastSection_.clear(); lastKey_.clear(); }

  // A key line's values (the text after "="), or nothing.
  std::optional<std::string> Values(const std::string& section, const std::string& key) const;
  // One comma field of a key line; empty when missing.
  std::string Field(const std::string& section, const std::string& key, int index) const;
  std::uint32_t HexField(const std::string& section, const std::string& key, int index) const;
  void SetField(const std::string& section, const std::string& key, int index, const std::string& value);
  void SetHexField(const std::string& section, const std::string& key, int index, std::uint32_t value);

  // The channel sections' numbers and resolutions, in position order.
  struct ChannelInfo {
    int Position = 0;
    int Resolution = 0;
    std::string Name;
  };
  std::vector<ChannelInfo> Channels() const;

 private:
  Section* FindSection(const std::string& name);
  const Section* FindSection(const std::string& name) const;
  Section& GetOrAddSection(const std::string& name);
  std::string* FindLine(Section& s, const std::string& key);
  bool IsWholeLineKey(const Section& s, const std::string& key) const;
  void MergeLine(Section& s, const std::string& key, const std::string& values, std::size_t start,
                 const std::vector<RejectEntry>& rejects, ApplyResult& result);

  std::vector<Section> sections_;
  std::string lastSection_, lastKey_;
};

// Settings text helpers of the device.
std::uint16_t ByteSum16(std::string_view text);
// Makes the text end in CR LF and appends the sum as four hex digits.
std::string WithSumTrailer(std::string text);
// Splits at CR LF (a lone LF too).
std::vector<std::string> SplitLines(std::string_view text);
std::uint32_t ParseHex(std::string_view text, bool* ok = nullptr);
std::string Hex(std::uint32_t value, int minDigits = 1);

}  // namespace loggersim
