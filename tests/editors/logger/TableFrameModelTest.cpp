/*
 * Checks the rules behind the table page without a page or a device: the words for a type, which
 * buttons are enabled, the figures listed, when contents must be read first, what unloading resets
 * and how temporary files are named. The functions work on plain table values, most of them built
 * by Table, and some also take the setting because the logger address changes the answer. Type
 * bits, table number, entry count and name act together, so many rows sit on either side of a
 * limit such as 239 and 240.
 */
#include "editors/logger/TableFrameModel.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

#include <filesystem>

namespace TableFrameModelTestFile {

TLoggerTable Table(int number, std::int32_t typ, int count, const char* name = "Temp") {
  TLoggerTable t;
  t.Number = number;
  t.Typ = typ;
  t.Count = count;
  t.Name = name;
  return t;
}

TEST(TableFrameModel, TypeWords) {
  // Each word brings its own trailing blank. If no set bit has a word, the whole type is printed
  // in decimal: 0x20 + 0x100 = 32 + 256 = 288.
  EXPECT_EQ(TableTypeText(0x10 | 0x40 | 0x1000), "Data Loadable Interpolate ");
  EXPECT_EQ(TableTypeText(0x80 | 0x200 | 0x400 | 0x800), "ROM String bitcoded GPS-trig ");
  EXPECT_EQ(TableTypeText(0x20 | 0x100), "288");  // bits without a word
  EXPECT_EQ(TableTypeText(0), "0");
}

TEST(TableFrameModel, ButtonRules) {
  struct Row {
    const char* name;
    TLoggerTable table;
    int usage;
    bool load, show, unload;
  };
  // Type bit 0x100 lifts two limits on unloading, the use by a channel and the number from 240 on,
  // but it does not allow loading at 240. The name "Empty" is matched in either case and blocks
  // unloading even when entries exist.
  const Row rows[] = {
      {"plain table", Table(3, 0, 5), 0, true, true, true},
      {"used by a channel", Table(3, 0, 5), 1, true, true, false},
      {"loadable ROM", Table(3, 0xC0, 5), 0, true, true, true},
      {"ROM only", Table(3, 0x80, 5), 0, false, true, false},
      {"data table", Table(3, 0x10, 0), 0, false, true, false},
      {"bit 0x20: neither loaded nor unloaded", Table(3, 0x20, 5), 0, false, true, false},
      {"named empty, no entries", Table(3, 0, 0, "EMPTY"), 0, true, false, false},
      {"named Empty with entries", Table(3, 0, 2, "Empty"), 0, true, true, false},
      {"number 239", Table(239, 0, 0), 0, true, true, true},
      {"number 240 without entries", Table(240, 0, 0), 0, false, false, false},
      {"number 240 with entries", Table(240, 0, 4), 0, false, true, false},
      {"0x100 with entries", Table(240, 0x100, 4), 1, false, true, true},
      {"0x100 without entries", Table(3, 0x100, 0), 0, true, false, true},
  };
  TSetting s;
  for (Row r : rows) {
    SCOPED_TRACE(r.name);
    r.table.UsageCounter = r.usage;
    const TTableButtons b = TableButtons(s, r.table);
    EXPECT_EQ(b.Load, r.load);
    EXPECT_EQ(b.Show, r.show);
    EXPECT_EQ(b.Unload, r.unload);
    // Below 0xF0 only a loadable ROM table with entries is sent.
    EXPECT_EQ(b.Save, (r.table.Typ & 0xC0) == 0xC0 && r.table.Count > 0);
  }
  // At address 0xF0 a plain table can be saved too, but it still needs entries.
  TSetting device;
  device.LoggerSetting.Comm.Adresse = 0xF0;
  EXPECT_TRUE(TableButtons(device, Table(3, 0, 5)).Save);
  EXPECT_FALSE(TableButtons(device, Table(3, 0, 0)).Save);
}

TEST(TableFrameModel, Figures) {
  TLoggerTable t = Table(0, 0x40, 3);
  t.Calc.M1 = 1.5f;
  t.Calc.M2 = -2;
  const auto f = TableFigures(t);
  // Table numbers are stored from zero and shown from one, so number 0 gives "1".
  EXPECT_EQ(f.back(), (std::pair<std::string, std::string>{"Number", "1"}));
  EXPECT_EQ(f[6].second, "1.5000");
  EXPECT_EQ(f[7].second, "-2.0000");
}

TEST(TableFrameModel, Unloading) {
  TLoggerTable t = Table(251, 0, 4, "Gear");
  t.Calc.M1 = 3;
  t.Calc.Multi = 7;
  t.Calc.CalcRead = true;
  t.Strings = {"a"};
  UnloadTable(t);
  EXPECT_EQ(t.Name, "Gear");  // 251 keeps its name
  EXPECT_TRUE(t.HasToBeSend);
  EXPECT_EQ(t.Count, 0);
  EXPECT_EQ(t.Calc.M1, 1.0f);
  EXPECT_EQ(t.Calc.Multi, 1);
  EXPECT_FALSE(t.Calc.CalcRead);
  EXPECT_TRUE(t.Strings.empty());

  TLoggerTable other = Table(5, 0, 4, "Gear");
  UnloadTable(other);
  EXPECT_EQ(other.Name, "Empty");
  EXPECT_FALSE(other.HasToBeSend);

  // Type bit 0x800 or the name "gap" limits unloading to the count. M1 is set to 3 so that a reset
  // to 1 would show.
  for (TLoggerTable kept : {Table(5, 0x800, 4, "Trig"), Table(5, 0, 4, "gap")}) {
    kept.Calc.M1 = 3;
    UnloadTable(kept);
    EXPECT_EQ(kept.Count, 0);
    EXPECT_EQ(kept.Calc.M1, 3.0f);  // only the count goes
    EXPECT_NE(kept.Name, "Empty");
  }
}

TEST(TableFrameModel, ReadBeforeShowing) {
  TSetting s;
  TLoggerTable t = Table(240, 0, 4);
  t.ContentsRead = true;
  EXPECT_TRUE(TableNeedsRead(s, t));  // from 240 always
  // Below 240 a table with type bit 0x10 is read once, until ContentsRead is set.
  t = Table(3, 0x10, 4);
  EXPECT_TRUE(TableNeedsRead(s, t));
  t.ContentsRead = true;
  EXPECT_FALSE(TableNeedsRead(s, t));
  t = Table(3, 0, 4);
  EXPECT_FALSE(TableNeedsRead(s, t));  // a table from a file
  // Bit 0x100 is enough at a low number; without it the number decides, with 240 as the first one
  // shown in the window.
  EXPECT_TRUE(TableShownInWindow(Table(3, 0x100, 1)));
  EXPECT_TRUE(TableShownInWindow(Table(240, 0x10, 1)));
  EXPECT_FALSE(TableShownInWindow(Table(239, 0x10, 1)));
}

TEST(TableFrameModel, FilesStayInTheirFolders) {
  EXPECT_EQ(TempTableFile("/t/Tables/", "Gear"), "/t/Tables/Temp__Gear.TBL");
  // Separators inside the name become underscores, so "../x/y" yields one file name and cannot
  // lead out of the folder. The folder may come with or without its final slash.
  EXPECT_EQ(TempTableFile("/t/Tables", "../x/y"), "/t/Tables/Temp__.._x_y.TBL");
  testsupport::TempHome home;
  EXPECT_EQ(FindNucket(home.Path("")), "");
  testsupport::WriteFile(home.Path("NUCKET.EXE"), "");
  EXPECT_EQ(std::filesystem::path(FindNucket(home.Path(""))).filename(), "NUCKET.EXE");
}

}  // namespace TableFrameModelTestFile
