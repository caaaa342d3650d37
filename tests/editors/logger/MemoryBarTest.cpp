/*
 * Checks the texts, bar and wrap-around box that ComputeMemoryBar and ComputeWrapAroundBox derive
 * from a logger's memory settings. Most cases build a setting, wrap the vector size and sampling
 * interval in a connected input, and compare the returned view with figures worked out by hand,
 * for a bar 200 units wide. ComputeMemoryBar also writes the vector size and time it obtains back
 * into the setting, and ComputeWrapAroundBox reads them from there, so a test that wants a
 * recording time in the box has to compute the bar first.
 */
#include "editors/logger/MemoryBar.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace MemoryBarTestFile {


// Takes the first figure whose caption matches exactly. The captions are therefore part of what is
// tested: renaming one makes the lookups for it fail.
std::string Figure(const TMemoryBarView& v, const std::string& caption) {
  for (const auto& [c, value] : v.Figures)
    if (c == caption) return value;
  // A visible marker rather than an empty string, so a failed expectation tells a missing caption
  // apart from a figure with no text.
  return "<missing>";
}

// Fills just the fields the memory figures depend on. Address 1 lies below 240, where the data
// rate is no longer shown, and Status.Mode keeps its default, which leaves wrap-around storage off
// until a test sets 0x8000.
TLoggerSetting Setting(std::int32_t compression, std::int32_t bankSize, std::int32_t banks, std::int32_t aktBank,
                       std::int32_t pointer) {
  TLoggerSetting s;
  s.Comm.Adresse = 1;
  s.Memory.Compression = compression;
  s.Memory.BankSize = bankSize;
  s.Memory.AnzBank = banks;
  s.Memory.AktBank = aktBank;
  s.Memory.Pointer = pointer;
  return s;
}

// An input for a connected logger that reports the given vector size in bytes and interval in
// seconds. ChannelRead and RecordingTimes keep their defaults, so a test about recording times has
// to set both.
TMemoryBarInput Connected(std::int32_t vectorSize, double vectorTime) {
  TMemoryBarInput in;
  in.Connected = true;
  // The lambda copies both numbers. It is called after this function has returned, when references
  // to the parameters would no longer be valid.
  in.VectorSizeAndInterval = [=] { return TVectorFigures{vectorSize, vectorTime}; };
  return in;
}

// Kind 3 counts whole banks and the bytes of the bank being written.
TEST(MemoryBar, VectorOf24BytesUncompressed) {
  // 16 full banks of 65536 bytes are 1 MB of the 4 MB in 64 banks, so a quarter of the 200 units
  // is filled and 75 % is free. Pointer 0 adds nothing from the current bank.
  TLoggerSetting s = Setting(3, 65536, 64, 16, 0);
  s.Memory.VectorSize = 24;  // as known before this refresh
  const TMemoryBarView v = ComputeMemoryBar(s, Connected(24, 0.01), 200);
  EXPECT_EQ(Figure(v, "Akt Bank"), "16");
  // 512 / 24 gives 21 whole vectors per sector. They take 504 bytes, and the 8 left over are the
  // lost space checked below.
  EXPECT_EQ(Figure(v, "Vectorsize"), "24 --> 21 Vectors/Sector");
  EXPECT_EQ(Figure(v, "Data rate"), "2400 byte/s (4125 Telemetry)");  // 33 * 10 / 0.08
  EXPECT_EQ(Figure(v, "Lost space in Sector"), "1.56 %");               // 8 * 100 / 512
  EXPECT_EQ(Figure(v, "Max. recordingtime"), "unknown");
  EXPECT_EQ(Figure(v, "Remaining recordingtime"), "unknown");
  EXPECT_EQ(v.SizeText, "4.00 MB");
  EXPECT_EQ(v.UsedText, "1.00 MB");
  EXPECT_EQ(v.FreeText, "3.00 MB <--> 75 %");
  EXPECT_EQ(v.Colour, TBarColour::Blue);
  EXPECT_EQ(v.FilledWidth, 50);
  EXPECT_FALSE(v.MarkVisible);
  EXPECT_TRUE(v.DownloadEnabled);
  // The call changes the setting it is given: the time was never set here, yet it holds the
  // reported 0.01 afterwards.
  EXPECT_EQ(s.Memory.VectorSize, 24);
  EXPECT_EQ(s.Memory.VectorTime, 0.01);
}

// Kinds 4, 5, 11 and 1 lose no space at sector ends. Kind 1 still shows the vectors per sector,
// 512 / 40 = 12 rounded down, while the other three show the size alone.
TEST(MemoryBar, CompressedDeviceShowsBareVectorSizeAndNoLostSpace) {
  for (int compression : {4, 5, 11, 1}) {
    SCOPED_TRACE(compression);
    TLoggerSetting s = Setting(compression, 65536, 64, 0, 0);
    s.Memory.VectorSize = 40;
    const TMemoryBarView v = ComputeMemoryBar(s, Connected(40, 0.01), 200);
    EXPECT_EQ(Figure(v, "Vectorsize"), compression == 1 ? "40 --> 12 Vectors/Sector" : "40");
    // Looks for a 0 and for no other digit, which accepts zero in whatever number of decimals it
    // is written.
    EXPECT_NE(Figure(v, "Lost space in Sector").find_first_of("0"), std::string::npos);
    EXPECT_EQ(Figure(v, "Lost space in Sector").find_first_of("123456789"), std::string::npos);
  }
}

// The loss is the rest of 512 divided by the vector size, as a share of 512. Sizes of 0 and from
// 512 up have to be caught before that division: 512 mod 512 is 0 and would read as no loss, and a
// size of 0 cannot be divided by.
TEST(MemoryBar, LostSpaceRulesInOrder) {
  const struct {
    std::int32_t compression, vectorSize;
    const char* lost;
  } rows[] = {
      {2, 512, "100.00 %"},   // a vector fills a sector
      {2, 600, "100.00 %"},
      {2, 100, "2.34 %"},     // 12 * 100 / 512 = 2.34375
      {2, 0, "100.00 %"},     // no vector size
      {7, 256, "0.00 %"},      // 512 mod 256 = 0
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.vectorSize);
    TLoggerSetting s = Setting(r.compression, 65536, 64, 0, 0);
    EXPECT_EQ(Figure(ComputeMemoryBar(s, Connected(r.vectorSize, 0.01), 200), "Lost space in Sector"), r.lost);
  }
}

// The used memory in the unit the memory kind counts in: kinds 0 and 2 count
// the whole recording in 512-byte sectors (the download reads Pointer
// sectors), the other kinds whole banks and the bytes of the current bank.
TEST(MemoryBar, UsedMemoryInTheUnitOfTheMemoryKind) {
  const struct {
    std::int32_t compression, aktBank, pointer;
    std::int64_t used;
    const char* usedText;
    const char* freeText;
    int filled;
  } rows[] = {
      // 42 sectors = 21504 bytes of 3 banks of 32768 (98304): 76800 free, 78.125 %.
      {2, 0, 42, 21504, "0.02 MB", "0.07 MB <--> 78 %", 44},
      // 100 sectors reach into the second bank: still 100 * 512 = 51200.
      {2, 1, 100, 51200, "0.05 MB", "0.04 MB <--> 48 %", 104},
      {0, 0, 64, 32768, "0.03 MB", "0.06 MB <--> 67 %", 67},
      // Kind 4: one bank and 100 bytes = 32868.
      {4, 1, 100, 32868, "0.03 MB", "0.06 MB <--> 67 %", 67},
  };
  // Texts and bar are rounded separately from the exact byte counts. In the first row 21504 /
  // 98304 * 200 = 43.75 gives 44 units, while 76800 free bytes, 78.125 %, read 78 %.
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.compression) + "/" + std::to_string(r.pointer));
    TLoggerSetting s = Setting(r.compression, 32768, 3, r.aktBank, r.pointer);
    const TMemoryBarView v = ComputeMemoryBar(s, Connected(7, 0.01), 200);
    EXPECT_EQ(v.Total, 98304);
    EXPECT_EQ(v.Used, r.used);
    EXPECT_EQ(v.SizeText, "0.09 MB");
    EXPECT_EQ(v.UsedText, r.usedText);
    EXPECT_EQ(v.FreeText, r.freeText);
    EXPECT_EQ(v.FilledWidth, r.filled);
  }
}

// Kind 1 counts vectors in Pointer, and the used bytes are estimated at 0.7 of their uncompressed
// size. The remaining 4177504 of 4194304 bytes are 99.6 %, so the free share reads 100 % although
// something is recorded.
TEST(MemoryBar, CompressionOneEstimatesTheUsedPart) {
  TLoggerSetting s = Setting(1, 65536, 64, 0, 1000);
  const TMemoryBarView v = ComputeMemoryBar(s, Connected(24, 0.01), 200);
  EXPECT_EQ(v.Used, 16800);  // 1000 * 24 * 0.7
  EXPECT_EQ(v.FreeText, "3.98 MB <--> 100 %");
}

// With mode bit 0x8000 set and laps counted, the size comes from the 32 blocks in StopAdresse, 32
// * 65536 = 2 MB, and not from the 64 banks. The bar is filled completely, and the mark shows the
// write position at bank 8.
TEST(MemoryBar, FullWrapAroundMemoryShowsGreenBarWithMark) {
  TLoggerSetting s = Setting(3, 65536, 64, 8, 0);
  s.Status.Mode = 0x8000;
  s.Memory.SpeicherLaeufe = 2;
  s.Memory.StopAdresse = 32;
  const TMemoryBarView v = ComputeMemoryBar(s, Connected(24, 0.01), 200);
  EXPECT_TRUE(v.Full);
  EXPECT_EQ(v.SizeText, "2.00 MB");
  EXPECT_EQ(v.UsedText, "2.00 MB");
  EXPECT_EQ(v.FreeText, "0.00 MB <--> 100 %");
  EXPECT_EQ(v.Colour, TBarColour::Green);
  EXPECT_EQ(v.FilledWidth, 200);
  EXPECT_TRUE(v.MarkVisible);
  EXPECT_EQ(v.MarkOffset, 50);  // 524288 of 2097152
  EXPECT_TRUE(v.DownloadEnabled);

  // Has to follow ComputeMemoryBar, which has put the vector size and time into the setting.
  // Without them the time text would be "0 sec".
  const TWrapAroundView w = ComputeWrapAroundBox(s);
  EXPECT_TRUE(w.Active);
  EXPECT_EQ(w.SliderMin, 1);
  EXPECT_EQ(w.SliderMax, 64);
  EXPECT_EQ(w.SliderValue, 32);
  EXPECT_EQ(w.BlocksText, "32");
  EXPECT_EQ(w.MemoryText, "2.00 mb");
  EXPECT_EQ(w.TimeText, "14:34 min");  // 65536 / 24 * 0.01 * 32 = 873.8 s
}

// StopAdresse 0 makes the total 0, so the mark's position, a fraction of that total, cannot be
// worked out. The bar still turns green after a single lap.
TEST(MemoryBar, FullWrapAroundMemoryWithoutTotalHidesTheMark) {
  TLoggerSetting s = Setting(2, 65536, 64, 8, 0);
  s.Status.Mode = 0x8000;
  s.Memory.SpeicherLaeufe = 1;
  s.Memory.StopAdresse = 0;
  const TMemoryBarView v = ComputeMemoryBar(s, Connected(24, 0.01), 200);
  EXPECT_EQ(v.Colour, TBarColour::Green);
  EXPECT_FALSE(v.MarkVisible);
}

// The unit changes only above 1 MB and above 1 GB, so the exact limits stay in the smaller unit.
// The last row, 3 * 1073741824 bytes, does not fit in a signed 32-bit number, so the product must
// be formed in a wider type.
TEST(MemoryBar, WrapAroundAmountUnits) {
  const struct {
    std::int32_t blocks, bankSize;
    const char* text;
  } rows[] = {
      {16, 65536, "1024.00 kb"},  // exactly 1 MB still in kb
      {3, 1048576, "3.00 mb"},
      {1024, 1048576, "1024.00 mb"},  // exactly 1 GB still in mb
      {3, 1073741824, "3.00 gb"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    TLoggerSetting s = Setting(2, r.bankSize, 4096, 0, 0);
    s.Status.Mode = 0x8000;
    s.Memory.StopAdresse = r.blocks;
    EXPECT_EQ(ComputeWrapAroundBox(s).MemoryText, r.text);
    EXPECT_EQ(ComputeWrapAroundBox(s).TimeText, "0 sec");  // no vector size
  }
  // Without mode bit 0x8000 the box is inactive.
  TLoggerSetting off = Setting(2, 65536, 64, 0, 0);
  EXPECT_FALSE(ComputeWrapAroundBox(off).Active);
}

// Switched on, wrap-around storage takes at least one block and at most
// the banks there are; a number of blocks held outside the slider's range
// widens the range, so that the slider shows what "Number of blocks" and
// the setting hold.
TEST(MemoryBar, WrapAroundBlocksAndTheSliderAgree) {
  const struct {
    std::int32_t held, banks, blocks;  // StopAdresse, AnzBank, blocks once switched on
    int min, max;                      // the slider's range for the held value
  } rows[] = {
      {0, 16, 1, 0, 16},    // nothing set aside: one block
      {-3, 16, 1, -3, 16},
      {1, 16, 1, 1, 16},
      {9, 16, 9, 1, 16},
      {16, 16, 16, 1, 16},
      {20, 16, 16, 1, 20},  // more than there are: all banks
      {0, 0, 1, 0, 0},      // a memory without banks still takes one block
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.held) + " of " + std::to_string(r.banks));
    TLoggerSetting s = Setting(2, 65536, r.banks, 0, 0);
    s.Status.Mode = 0x8000;
    s.Memory.StopAdresse = r.held;
    // The lower limit of one block wins over the number of banks: 0 held of 0 banks still gives 1.
    // The slider follows the held value instead, so 20 held of 16 banks gives 16 blocks here but
    // 20 on the slider.
    EXPECT_EQ(WrapAroundBlocks(s.Memory), r.blocks);
    const TWrapAroundView w = ComputeWrapAroundBox(s);
    EXPECT_EQ(w.SliderMin, r.min);
    EXPECT_EQ(w.SliderMax, r.max);
    EXPECT_EQ(w.SliderValue, r.held);
    EXPECT_EQ(w.BlocksText, std::to_string(r.held));
  }
}

// Bank 3 and pointer 100 mean there is data and the logger is connected, so the address alone
// keeps the download disabled. MemoryDumpMode lifts that, as the second call shows.
TEST(MemoryBar, AddressFrom240ShowsNoRateAndNeverEnablesDownloadItself) {
  TLoggerSetting s = Setting(2, 65536, 64, 3, 100);
  s.Comm.Adresse = 240;
  TMemoryBarInput in = Connected(24, 0.01);
  TMemoryBarView v = ComputeMemoryBar(s, in, 200);
  EXPECT_EQ(Figure(v, "Data rate"), "-");
  EXPECT_FALSE(v.DownloadEnabled);
  in.MemoryDumpMode = true;
  EXPECT_TRUE(ComputeMemoryBar(s, in, 200).DownloadEnabled);
}

// A pointer of 1 in bank 0 counts as empty and 2 is the first that counts as data. In a later bank
// pointer 0 is enough, since a whole bank lies before it. Without a connection the data makes no
// difference.
TEST(MemoryBar, DownloadNeedsConnectionAndData) {
  const struct {
    bool connected;
    std::int32_t aktBank, pointer;
    bool enabled;
  } rows[] = {
      {true, 0, 1, false},  // pointer 1: nothing recorded
      {true, 0, 2, true},
      {true, 1, 0, true},
      {false, 1, 100, false},
  };
  for (const auto& r : rows) {
    TLoggerSetting s = Setting(2, 65536, 64, r.aktBank, r.pointer);
    TMemoryBarInput in = Connected(24, 0.01);
    in.Connected = r.connected;
    EXPECT_EQ(ComputeMemoryBar(s, in, 200).DownloadEnabled, r.enabled) << r.aktBank << " " << r.pointer;
  }
}

// Covers the divisions by zero: no banks, vector size 0 and interval 0.
TEST(MemoryBar, ZeroTotalAndZeroTimesAreNoFault) {
  TLoggerSetting s = Setting(2, 65536, 0, 0, 100);
  s.Memory.VectorSize = 24;  // the refresh finds none
  const TMemoryBarView v = ComputeMemoryBar(s, Connected(0, 0), 200);
  // The size text still shows the 24 held in the setting, while the data rate and the lost space
  // are worked out from the reported 0.
  EXPECT_EQ(Figure(v, "Vectorsize"), "24 --> 21 Vectors/Sector");
  EXPECT_EQ(Figure(v, "Data rate"), "0 byte/s (0 Telemetry)");
  EXPECT_EQ(Figure(v, "Lost space in Sector"), "100.00 %");
  TLoggerSetting none = Setting(2, 65536, 64, 0, 0);
  EXPECT_EQ(Figure(ComputeMemoryBar(none, Connected(0, 0), 200), "Vectorsize"), "0 --> 0 Vectors/Sector");
  EXPECT_EQ(v.Total, 0);
  // Pointer 100 would stand for 51200 bytes in kind 2, but a memory without banks shows nothing
  // used. The bar is then red over its full width.
  EXPECT_EQ(v.Used, 0);
  EXPECT_EQ(v.SizeText, "0.00 MB");
  EXPECT_EQ(v.FreeText, "0.00 MB <--> 0 %");
  EXPECT_EQ(v.Colour, TBarColour::Red);
  EXPECT_EQ(v.FilledWidth, 200);
}

TEST(MemoryBar, RecordingTimesWhenChannelsAreRead) {
  TLoggerSetting s = Setting(2, 65536, 64, 0, 0);
  TMemoryBarInput in = Connected(24, 0.01);
  in.ChannelRead = true;
  // The second number is the longest recording time in seconds and the third the time already
  // used: 3661 s is 1:01:01, and 3661 - 61 = 3600 s remain, 1:00:00.
  in.RecordingTimes = [] { return TRecordingFigures{24, 3661, 61}; };
  TMemoryBarView v = ComputeMemoryBar(s, in, 200);
  EXPECT_EQ(Figure(v, "Max. recordingtime"), "1:01:01 h");
  EXPECT_EQ(Figure(v, "Remaining recordingtime"), "1:00:00 h");
  // Kind 7 has no recording time to show, even with the channels read and the times supplied.
  s.Memory.Compression = 7;
  v = ComputeMemoryBar(s, in, 200);
  EXPECT_EQ(Figure(v, "Max. recordingtime"), "unknown");
}


}  // namespace MemoryBarTestFile
