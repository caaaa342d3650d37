// ASAP2 imports through the File menu with stand-in converters beside the
// program (the real ones are sibling programs outside the suite): a second
// import of one file and an update of the previous import show their new
// result in place of the first, and the imported setting pasted onto the
// device gives the device its CCP channels by name on free CCP slots and
// the interfaces, not the whole setting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/LoggerTree.h"
#include "settings/SettingTextWriter.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace Asap2ImportRoadTestFile {

using testsupport::SimLink;
namespace fs = std::filesystem;

// Ferrago: the A2L file (here already a setting text) as the intermediate.
const char kFerrago[] = "#!/bin/sh\ncp \"$1\" \"$2\"\n";
// Lisbane: the intermediate (the last argument but one) as the result, and
// the CCP file a later update reads beside it.
const char kLisbane[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do prev=\"$last\"; last=\"$a\"; done\n"
    "cp \"$prev\" \"$last\"\n"
    "cp \"$prev\" \"${last%.*}.CCP\"\n";

// A CAN input channel section: 16 bits, a CCP slot (SubTyp 1000h), the
// CAN identifier P1.
std::string CcpChannel(int section, const std::string& name, const std::string& p1) {
  const std::string n = std::to_string(section - 300 + 1);
  return "[" + std::to_string(section) + "]\r\n1=4,1000,0,0,1,10,64,0,0,0,\r\n2=" + p1 +
         ",0,0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n4=" + name +
         ",,,0,\"\",0,,\r\n5=0,0,0,0,0,0,\r\n6=2,0,,00" + n + ",," + n + ",\r\n7=0,0,0,0,0,\r\n";
}

// The device: the fixture logger with two free CCP slots and a CCP channel
// "Oil" measuring already.
std::string DeviceWithCcpSlots() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger() + CcpChannel(304, "CCP#0", "0") + CcpChannel(305, "CCP#1", "0") +
         CcpChannel(306, "Oil", "2FF"));
  s.SetField("200", "1", 2, "7");
  return s.PartText(0);
}

// What the converters make of an A2L file: the fixture logger's setting
// (its channels without identifiers, so not CCP channels) named Engine,
// with its CAN interface at 250 kBaud and the measured values as CAN
// channels with identifiers.
std::string ImportedSetting(const std::string& first, const std::string& second) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger() + CcpChannel(304, first, "300") + CcpChannel(305, second, "301"));
  s.SetField("200", "1", 0, "Engine");
  s.SetField("200", "1", 2, "6");
  s.SetField("100", "1", 4, "3D090");
  // A whole file, with its checksum line, as a converter writes one.
  std::string text = s.PartText(0);
  AppendSettingChecksum(text);
  return text;
}

bool IsFileLogger(QTreeWidgetItem* i) { return i->data(0, Qt::UserRole + 1).toInt() == nodekind::FileLogger; }

// The texts of the file logger's subtree; empty when there is none or
// more than one.
std::set<std::string> FileLoggerTexts(testsupport::ProgramWindow& program) {
  int count = 0;
  QTreeWidgetItem* logger = nullptr;
  program.FindItem([&](QTreeWidgetItem* i) {
    if (IsFileLogger(i)) {
      ++count;
      logger = i;
    }
    return false;
  });
  std::set<std::string> texts;
  if (count != 1) return texts;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
    texts.insert(i->text(0).toStdString());
    for (int c = 0; c < i->childCount(); ++c) walk(i->child(c));
  };
  walk(logger);
  return texts;
}

bool ShowsChannel(testsupport::ProgramWindow& program, const std::string& text) {
  return testsupport::ProcessEventsUntil([&] { return FileLoggerTexts(program).count(text) > 0; }, 10000);
}

class Asap2ImportRoad : public ::testing::TestWithParam<SimLink> {
 protected:
  void SetUp() override {
    testsupport::ProgramWindowOptions options;
    options.Link = GetParam();
    options.Loggers = {DeviceWithCcpSlots()};
    // The program's folder: the built one's files, and the converters.
    options.BeforeStart = [this] {
      const fs::path prog = home_.Path("prog");
      fs::create_directories(prog);
      for (const auto& e : fs::directory_iterator(TELVANO_BIN_DIR))
        fs::create_symlink(e.path(), prog / e.path().filename());
      testsupport::WriteFile((prog / "Ferrago").string(), kFerrago);
      testsupport::WriteFile((prog / "LISBANE.EXE").string(), kLisbane);
      ::chmod((prog / "Ferrago").c_str(), 0755);
      ::chmod((prog / "LISBANE.EXE").c_str(), 0755);
      platform::SetExecutablePathForTesting((prog / "telvano").string());
    };
    program = std::make_unique<testsupport::ProgramWindow>(options);
    ASSERT_TRUE(program->WaitForLogger());
  }
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }

  // The file named in the prompt captioned `caption`, then OK.
  static std::function<void(QWidget*)> Answer(const std::string& file) {
    return [file](QWidget* w) {
      road::TypeInto(w->findChild<QLineEdit*>("Edit"), QString::fromStdString(file));
      road::ClickButton(road::ButtonOf(w, "&OK"));
    };
  }
  static std::function<bool(QWidget*)> Prompt(const char* caption) {
    return [caption](QWidget* w) { return w->objectName() == "fGetDBCName" && w->windowTitle() == caption; };
  }
  void NewImport(const std::string& a2l) {
    road::WhenShown prompt(Prompt("A2L-Import"), Answer(a2l));
    road::ClickMenuBar(&program->Main(), {"&File", "&Import", "ASAP2 (A2L)", "&New Import"});
    EXPECT_TRUE(prompt.Done());
  }
  void UpdateImport(const std::string& a2l, const std::string& previousCcp) {
    road::WhenShown first(Prompt("A2L-Import"), Answer(a2l));
    road::WhenShown second(Prompt("CCP-Import"), Answer(previousCcp));
    road::ClickMenuBar(&program->Main(), {"&File", "&Import", "ASAP2 (A2L)", "Update previous import"});
    EXPECT_TRUE(first.Done());
    EXPECT_TRUE(second.Done());
  }

  testsupport::TempHome home_;
  std::unique_ptr<testsupport::ProgramWindow> program;
};

TEST_P(Asap2ImportRoad, ASecondImportAndAnUpdateShowTheirNewResult) {
  const std::string a2l = home_.Path("in/Engine.a2l");
  testsupport::WriteFile(a2l, ImportedSetting("Boost", "Oil"));
  NewImport(a2l);
  ASSERT_TRUE(ShowsChannel(*program, "06 Oil"));

  // The same file imported again, after the A2L file changed.
  testsupport::WriteFile(a2l, ImportedSetting("Boost", "Fuel"));
  NewImport(a2l);
  EXPECT_TRUE(ShowsChannel(*program, "06 Fuel")) << "a second import";
  EXPECT_EQ(FileLoggerTexts(*program).count("06 Oil"), 0u);

  // The earlier import updated.
  testsupport::WriteFile(a2l, ImportedSetting("Boost", "Gear"));
  // The CCP file the converter left beside the first result.
  std::string ccp;
  for (const auto& e : fs::recursive_directory_iterator(program->Home().Path("")))
    if (e.path().filename() == "Engine.CCP") ccp = e.path().string();
  ASSERT_FALSE(ccp.empty());
  UpdateImport(a2l, ccp);
  EXPECT_TRUE(ShowsChannel(*program, "06 Gear")) << "an update of the previous import";
  EXPECT_EQ(FileLoggerTexts(*program).count("06 Fuel"), 0u);
}

TEST_P(Asap2ImportRoad, TheImportPastedOnTheDeviceGivesItsCcpChannelsAndInterfaces) {
  const std::string a2l = home_.Path("in/Engine.a2l");
  testsupport::WriteFile(a2l, ImportedSetting("Boost", "Oil"));
  NewImport(a2l);
  ASSERT_TRUE(ShowsChannel(*program, "06 Oil"));

  QTreeWidget* tree = program->Main().LoggerTree();
  road::ClickItem(tree, program->FindItem(IsFileLogger));
  road::ClickPopupItem(tree, program->FindItem(IsFileLogger), "&Copy");
  road::ClickItem(tree, program->Item("Simkart"));
  // "Oil" is the device's already: overwritten when the user agrees.
  program->Ui().ExpectQuestion(platform::Answer::Yes, "Overwrite existing channel(s) Oil?");
  road::ClickPopupItem(tree, program->Item("Simkart"), "&Paste");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ApplyEnabled; }, 10000));
  road::ClickToolButton(&program->Main(), "ApplyButton");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !program->Start().ApplyEnabled; }, 60000));

  const loggersim::SettingStore held = program->Sim().Logger(0).Setting();
  // "Oil" onto the device's channel of that name, "Boost" onto the first
  // free CCP slot; the second free slot stays free.
  EXPECT_EQ(held.Field("306", "4", 0), "Oil");
  EXPECT_EQ(held.Field("306", "2", 0), "301");
  EXPECT_EQ(held.Field("304", "4", 0), "Boost");
  EXPECT_EQ(held.Field("304", "2", 0), "300");
  EXPECT_EQ(held.Field("305", "4", 0), "CCP#1");
  EXPECT_EQ(held.Field("305", "2", 0), "0");
  EXPECT_EQ(program->Ui().Pending(), 0u);
  // The interfaces: the CAN interface's rate.
  EXPECT_EQ(held.Field("100", "1", 4), "3D090");
  // Not the whole setting: the device keeps its name and its own channels.
  EXPECT_EQ(held.Field("200", "1", 0), "Simkart");
  EXPECT_EQ(held.Field("300", "4", 0), "Speed");
}

INSTANTIATE_TEST_SUITE_P(Roads, Asap2ImportRoad, ::testing::Values(SimLink::Tcp),
                         [](const auto&) { return std::string("Tcp"); });

}  // namespace Asap2ImportRoadTestFile
