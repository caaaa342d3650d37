// The name rules and steps of the manual decompression.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/UiService.h"
#include "recorded/ManualDecompress.h"
#include "settings/Setting.h"
#include "tests/support/TempFolder.h"

namespace ManualDecompressTestFile {

namespace fs = std::filesystem;


// Checks TManualDecompress without a window: a test fills the edit fields, calls a name rule or
// Decompress, and compares the fields or the recorded calls. Files lays out a setting and a bank
// in a temporary folder, and Form points a fresh object at them. Messages are queued in ScriptedUi
// before the call that shows them, so Pending() at 0 proves that they came. The decompression
// itself is a replaceable function, which the tests fill with a recorder.
struct Files {
  TempFolder dir;
  // Built from dir, so dir has to be declared first.
  std::string raw = dir.Path() + "/raw/DATA01";
  Files() {
    fs::create_directories(dir.Path() + "/raw");
    WriteBytes(raw + ".LDD", "setting");
    WriteBytes(raw + ".000", "bank");
  }
  // MainEdit is left for the test to fill, and the folder "ev" is named here but not made.
  TManualDecompress Form() {
    TManualDecompress m;
    m.LDDEdit = raw + ".LDD";
    m.RawEdit = raw;
    m.EventPath = dir.Path() + "/ev/";
    return m;
  }
};

TEST(ManualDecompressNames, MeasurementNameIsNormalisedBeforeDecompressing) {
  // accepted is the answer to the first press, normalised the name left in the field.
  // "/d/Data/Run5.MES/Other" takes its file name from the folder and is refused once; an existing
  // ".MES" or ".mes" keeps its spelling, a new one is ".Mes". Turning "\" into "/" costs no second
  // press.
  struct Row {
    std::string main, normalised;
    bool accepted;
  } rows[] = {
      {"/d/Data/Run5", "/d/Data/Run5.Mes/Run5", false},
      {"/d/Data/Run5.MES/Run5", "/d/Data/Run5.MES/Run5", true},
      {"/d/Data/Run5.MES/Other", "/d/Data/Run5.MES/Run5", false},
      {"/d/Data/Run5.mes/Run5", "/d/Data/Run5.mes/Run5", true},
      {"/d/Data/Run5.MES", "/d/Data/Run5.MES/Run5", false},
      {"/d/Data/Run5.txt", "/d/Data/Run5.Mes/Run5", false},
      {"/Run5", "/Run5.Mes/Run5", false},
      {"\\d\\Data\\Run5.MES\\Run5", "/d/Data/Run5.MES/Run5", true},
  };
  for (const Row& row : rows) {
    Files f;
    platform::ScriptedUi ui;
    platform::ScopedUi scopedUi(ui);
    if (!row.accepted) ui.ExpectMessage();
    TManualDecompress m = f.Form();
    m.MainEdit = row.main;
    EXPECT_EQ(m.FieldsValid(), row.accepted) << row.main;
    EXPECT_EQ(m.MainEdit, row.normalised) << row.main;
    // The corrected name has to pass unchanged and without another message: one was queued for
    // both presses.
    if (!row.accepted) {
      EXPECT_TRUE(m.FieldsValid()) << "second press " << row.main;
    }
    EXPECT_EQ(ui.Pending(), 0u) << row.main;
  }
}

TEST(ManualDecompressNames, MissingFieldsAreRefusedInOrder) {
  Files f;
  platform::ScriptedUi ui;
  platform::ScopedUi scopedUi(ui);
  // The name is empty in all three calls, yet three messages are enough: a refusal stops at the
  // first bad field, in the order setting, raw file, name.
  ui.ExpectMessage().ExpectMessage().ExpectMessage();
  TManualDecompress m = f.Form();
  m.MainEdit = "";
  m.LDDEdit = f.raw + ".XYZ";
  EXPECT_FALSE(m.FieldsValid());
  m.LDDEdit = f.raw + ".LDD";
  m.RawEdit = f.raw + "X";
  EXPECT_FALSE(m.FieldsValid());
  m.RawEdit = f.raw + ".000";  // the bank itself is accepted too
  EXPECT_FALSE(m.FieldsValid());  // empty name
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST(ManualDecompressNames, RawFileChoice) {
  TManualDecompress m;
  m.LocalDownload = TDownloadType::dtDataDir;
  m.ChooseRawFile("/x/DATA01.000");
  EXPECT_EQ(m.RawEdit, "/x/DATA01.000");
  // A later bank is cut to the common base, while ".000" above stays as chosen. In this mode the
  // folder "x" then names the measurement, which gives "/x/x".
  m.ChooseRawFile("/x/DATA01.001");
  EXPECT_EQ(m.RawEdit, "/x/DATA01");
  EXPECT_EQ(m.MainEdit, "/x/x");
  m.ChooseMainName("/d/Run7.MES");
  EXPECT_EQ(m.MainEdit, "/d/Run7");
}

TEST(ManualDecompressNames, ProposalByDownloadKind) {
  Files f;
  fs::create_directories(f.dir.Path() + "/ev/Name01.MES");
  // A lone .Par file takes number 02 just as the folder takes 01, so the next proposal is Name03.
  WriteBytes(f.dir.Path() + "/ev/Name02.Par", "");
  TManualDecompress m = f.Form();
  // The setting file holds no real setting, so this function supplies the name.
  m.MeasurementNameOfSetting = [](const std::string&) { return std::string("Name"); };
  m.LocalDownload = TDownloadType::dtTempDir;
  m.SetMainEdit();
  EXPECT_EQ(m.MainEdit, f.dir.Path() + "/ev/Name03.MES/Name03");
  // From here the raw folder's own name, "raw", is proposed: dtTempKeep puts it under EventPath in
  // a .Mes folder, dtDataDir beside the raw files without one.
  m.LocalDownload = TDownloadType::dtTempKeep;
  m.SetMainEdit();
  EXPECT_EQ(m.MainEdit, f.dir.Path() + "/ev/raw.Mes/raw");
  m.LocalDownload = TDownloadType::dtDataDir;
  m.SetMainEdit();
  EXPECT_EQ(m.MainEdit, f.dir.Path() + "/raw/raw");
}

TEST(ManualDecompressNames, DroppedFolderAndFile) {
  TempFolder dir;
  fs::create_directories(dir.Path() + "/A.DL");
  WriteBytes(dir.Path() + "/A.DL/readme.txt", "");
  EXPECT_FALSE(TManualDecompress::ForFolder(dir.Path() + "/A.DL"));
  WriteBytes(dir.Path() + "/A.DL/DATA01.000", "");
  EXPECT_FALSE(TManualDecompress::ForFolder(dir.Path() + "/A.DL"));  // no setting file
  WriteBytes(dir.Path() + "/A.DL/DATA01.LDD", "");
  auto m = TManualDecompress::ForFolder(dir.Path() + "/A.DL");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->LDDEdit, dir.Path() + "/A.DL/DATA01.LDD");
  EXPECT_EQ(m->RawEdit, dir.Path() + "/A.DL/DATA01");

  const std::string card = dir.Path() + "/ZORQ-BREVIK/card";
  fs::create_directories(card);
  WriteBytes(card + "/DATA07.000", "");
  WriteBytes(card + "/DATA07.LDD", "");
  auto g = TManualDecompress::ForFile(card + "/DATA07.000");
  ASSERT_TRUE(g);
  // The name comes from the bank's file name, not from the folders above it.
  EXPECT_EQ(g->MainEdit, g->EventPath + "DATA07.MES/DATA07");
  EXPECT_FALSE(TManualDecompress::ForFile(card + "/DATA08.000"));
}

TEST(ManualDecompressRun, StepsAfterAGoodDecompression) {
  Files f;
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scopedUi(ui);
  WriteBytes(f.raw + ".LAP", "laps");
  WriteBytes(f.dir.Path() + "/raw/notes.txt", "notes");
  TManualDecompress m = f.Form();
  m.MainEdit = f.dir.Path() + "/ev/Run5.MES/Run5";
  // Decompress makes Run5.MES itself, but the parent has to exist.
  fs::create_directories(f.dir.Path() + "/ev");
  std::vector<std::string> calls;
  m.DecompressFromSettingFile = [&](const std::string& ldd, const std::string& raw, const std::string& main, TDownloadInfo&) {
    calls.push_back("decompress " + ldd + " " + raw + " " + main);
    return true;
  };
  m.WriteMeasurementFiles = [&](const std::string&, const std::string& folder, const std::string& name, const TDownloadInfo&) {
    calls.push_back("files " + folder + " " + name);
  };
  m.StartAfterDownloadPrograms = [&](const std::string& folder) { calls.push_back("after " + folder); };
  EXPECT_TRUE(m.Decompress());
  const std::string folder = f.dir.Path() + "/ev/Run5.MES";
  EXPECT_EQ(calls, (std::vector<std::string>{"decompress " + f.raw + ".LDD " + f.raw + " " + folder + "/Run5",
                                             "files " + folder + " Run5", "after " + folder}));
  // DATA01.LAP carries the raw base name and is renamed to the measurement's; notes.txt does not
  // and keeps its name.
  EXPECT_EQ(ReadBytes(folder + "/Run5.LAP"), "laps");
  EXPECT_EQ(ReadBytes(folder + "/notes.txt"), "notes");
}

TEST(ManualDecompressRun, FolderThatCannotBeMadeKeepsTheFormOpen) {
  Files f;
  platform::ScriptedUi ui;
  platform::ScopedUi scopedUi(ui);
  ui.ExpectMessage("Run5.MES");
  TManualDecompress m = f.Form();
  m.MainEdit = f.dir.Path() + "/missing/Run5.MES/Run5";  // one level only
  bool called = false;
  // Returns true, so a false from Decompress cannot come from here.
  m.DecompressFromSettingFile = [&](const std::string&, const std::string&, const std::string&, TDownloadInfo&) {
    called = true;
    return true;
  };
  EXPECT_FALSE(m.Decompress());
  EXPECT_FALSE(called);
  EXPECT_EQ(ui.Pending(), 0u);
}


}  // namespace ManualDecompressTestFile
