#pragma once
// The kit layout file "KitChannels.ini": which channels each device page of
// a kit system shows, in which column and order, what each tile offers,
// which channels the tiles may switch and where calibrations are shared.
// Sections per device carry its bus address as two upper-case hex digits.
#include <optional>
#include <string>
#include <vector>

class TCustomIniFile;

// One key of a device's "ShowChannels_" section, in file order.
struct TKitShownChannel {
  std::string Name;
  int Column = 0;  // 0 left, 1 middle, 2 right; other values place nothing
};

class TKitChannels {
 public:
  explicit TKitChannels(TCustomIniFile& Ini) : Ini_(Ini) {}

  static std::string AddressHex(int Address);

  // Older files kept one layout for every device: when "ShowChannels"
  // exists but neither the master's section nor "ShowChannels_21" does, the
  // old sections are copied into both devices' sections (once).
  void MigrateOlderLayout(int MasterAddress);

  // "Display"/"ShowChannels": displays also get device pages.
  bool ShowDisplays() const;

  std::vector<TKitShownChannel> ShownChannels(int Address) const;
  // Upper-case names of the device's "ExcludeList_" section.
  std::vector<std::string> Excluded(int Address) const;
  // Names never offered for insertion ("DoNotShow").
  std::vector<std::string> DoNotShow() const;

  // The device's own entry, else the general one, else -1.
  int ShowType(int Address, const std::string& Name) const;
  // Written into the general section and the device's own one.
  void WriteShowType(int Address, const std::string& Name, int Type);

  // True: the device's tile may not switch the channel on or off.
  bool RecordingFix(int Address, const std::string& Name) const;
  void WriteRecordingFix(int Address, const std::string& Name, bool Fixed);

  // The devices that receive a copy of the channel's calibration: the items
  // after the first of "CalibrateInDevice"; items that are no hex number
  // above 0 are skipped.
  std::vector<int> CalibrationCopyTargets(const std::string& Name) const;
  // Every address named in "CalibrateInDevice" (a bad item counts as 0):
  // those devices are read completely at login.
  std::vector<int> FullLoginAddresses() const;

  // Puts Name into column (1..3; anything else counts as 1) of the device's
  // layout: before TileAbove (the name of the tile at the clicked row of
  // that column) when given and found, else at the column's end. The
  // section is rewritten left, middle, right, and every written name leaves
  // the exclusion list.
  void InsertIntoShowChannels(int Address, const std::string& Name, int Column,
                              const std::optional<std::string>& TileAbove);
  // Drops the first line of Name from the layout and excludes it from being
  // placed automatically.
  void RemoveFromShowChannels(int Address, const std::string& Name);
  // "Hide Channel complete": never offered again, and removed.
  void HideComplete(int Address, const std::string& Name);

  // Upper-case page tile names plus "DoNotShow": what the chooser leaves out.
  std::vector<std::string> InsertExclusion(const std::vector<std::string>& PageTileNames) const;

 private:
  TCustomIniFile& Ini_;
};

// A hexadecimal number (surrounding blanks allowed); 0 when it is none.
int KitHexAddress(const std::string& Text);
