// The demo logger that scripts/run starts (tests/fixtures/loggersim/demo.LDD
// with a recorded memory), in the program's main window with the program's
// own windows: what the README tells a new user to try is there to try.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <cmath>
#include <filesystem>

#include "app/MainCommands.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/MessageNotModal.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/MsgNotModalForm.h"
#include "editors/interface/DbcSlots.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"
#include "tools/loggersim/BankEncoder.h"

namespace DemoSettingTestFile {

namespace fs = std::filesystem;

// The basic fixture logger had no channel switched on, no memory and no
// free CAN input: no live values, no download, nowhere to import a DBC.
TEST(DemoSetting, TheDemoLoggerShowsLiveValuesHasAMemoryToDownloadAndFreeCanInputs) {
  testsupport::ProgramWindowOptions options;
  options.Loggers = {simfix::Ldd("demo.LDD")};
  testsupport::ProgramWindow program(options);
  // As scripts/run records it (--memory 3000).
  loggersim::RecordLoggerMemory(program.Sim().Logger(0), 3000);
  ASSERT_TRUE(program.WaitForLogger());
  {
    TLoggerSystemCollection* systems = program.Start().Comm.Systems();
    auto lock = systems->Lock();
    TBasicLogger* logger = systems->GetLoggerSystem(1)->GetLogger(1);
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(logger->LoggerName(), "Demo Logger");
    std::vector<std::string> on, free;
    for (int i = 0; i < logger->Channels()->Count(); ++i)
      if ((*logger->Channels())[i]->SwitchedOn()) on.push_back((*logger->Channels())[i]->Data.Name.Name.str());
    for (T_Channel* c : FreeCanInputChannels(*logger->Channels())) free.push_back(c->Data.Name.Name.str());
    EXPECT_EQ(on, (std::vector<std::string>{"Speed", "Rpm", "Temp", "Flag"}));
    EXPECT_EQ(free, (std::vector<std::string>{"CAN#0", "CAN#1", "CAN#2", "CAN#3"}));
  }

  // Live values: the channels' group on show asks for them.
  QTreeWidget* tree = program.Main().LoggerTree();
  program.Sim().Logger(0).ResetCounters();
  tree->setCurrentItem(program.Item("01 ")->parent());
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Sim().Logger(0).Counters().LiveRecords > 10; }));

  // The download: a measurement folder with a file of 3000 values per
  // switched-on channel (2 bytes for 16 and 12 bits, 1 byte for 1 bit; the
  // flag is channel 8).
  // The first download, from the logger page's button through the
  // program's download window, asks for the name template of the
  // measurements.
  road::ClickItem(tree, program.Item("Demo Logger"));
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().ActivePage == "LoggerSeite"; }));
  program.Ui().ExpectPrompt(platform::PromptKind::Text, "DEMO##", "Name of the measurement");
  road::WhenShown downloadWindow(road::Named("frmDownload"), [](QWidget*) {});
  road::ClickButton(program.Main().LoggerSettingFrame()->DownloadButton);
  const std::string folder = program.DataFolder() + "DEMO01.MES/";
  const std::vector<std::pair<std::string, std::uintmax_t>> files = {
      {"DEMO01.A01", 6000}, {"DEMO01.A02", 6000}, {"DEMO01.A03", 6000}, {"DEMO01.A08", 3000}};
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] {
    std::error_code ec;
    for (const auto& [name, size] : files)
      if (fs::file_size(folder + name, ec) != size || ec) return false;
    return true;
  }, 60000)) << folder;
  EXPECT_TRUE(downloadWindow.Done()) << "the download went without the program's download window";
  // The message window of the download says it is done; OK closes it.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return MsgNotModalWindow() && MessageNotModalOkVisible(); }));
  road::ClickButton(MsgNotModalWindow()->btnOk);
  EXPECT_TRUE(testsupport::ProcessEventsUntil([] { return !MsgNotModalWindow(); }));
  EXPECT_EQ(program.Unexpected(), "");
}


// The demo as scripts/run starts it: the simulator has recorded 3000 values
// (--memory 3000) before Telvano first reads the logger.
testsupport::ProgramWindowOptions DemoWithMemory() {
  testsupport::ProgramWindowOptions options;
  options.Loggers = {simfix::Ldd("demo.LDD")};
  options.SimReady = [](loggersim::LoggerSim& sim) { loggersim::RecordLoggerMemory(sim.Logger(0), 3000); };
  return options;
}

// A number the program shows ("12,5", "-3.4", "  7").
double Shown(const QString& text) { return text.trimmed().replace(',', '.').toDouble(); }

// Each value takes (resolution + 7) div 8 bytes (at most 4), one after the
// other: Speed, Rpm and Temp 2 bytes from 0, CAN#0 2 from 6, CAN#1 and CAN#2
// 4 from 8 and 12, CAN#3 2 from 16, the one-bit Flag 1 at 18. So no value
// crosses the edge of a 16-byte live record (nor of an 8-byte CAN message),
// and every 32-bit value arrives whole: the simulator sends position p's
// value as (p + 1) * 0x01010101 + 3 * sample.
TEST(DemoSetting, ChannelsLieInTheLiveRecordAsALoggerPlacesThemAndWideValuesArriveWhole) {
  testsupport::ProgramWindow program(DemoWithMemory());
  ASSERT_TRUE(program.WaitForLogger());
  TLoggerSystemCollection* systems = program.Start().Comm.Systems();
  {
    auto lock = systems->Lock();
    const T_Channels& channels = *systems->GetLoggerSystem(1)->GetLogger(1)->Channels();
    EXPECT_EQ(channels.RaPosOfChannels, (std::vector<std::int32_t>{0, 2, 4, 6, 8, 12, 16, 18}));
    std::vector<std::string> names;
    for (int i = 0; i < channels.Count(); ++i) names.push_back(channels[i]->Data.Name.Name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"Speed", "Rpm", "Temp", "CAN#0", "CAN#1", "CAN#2", "CAN#3", "Flag"}));
  }
  // The grid of "Digital" asks for the records of its channels: 0 and 16.
  road::ClickItem(program.Main().LoggerTree(), program.Item("01 ")->parent());
  const auto valueOf = [&](int index) {
    auto lock = systems->Lock();
    return (*systems->GetLoggerSystem(1)->GetLogger(1)->Channels())[index]->Value();
  };
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return valueOf(5) != 0 && valueOf(6) != 0; }, 20000));
  const std::uint32_t can2 = valueOf(5);  // CAN#2, 32 bits at 12: position 5 of the simulator
  EXPECT_GE(can2, 0x06060606u);
  EXPECT_EQ((can2 - 0x06060606u) % 3, 0u) << std::hex << can2;
  // CAN#3, 16 bits at 16 (the second record): position 6, 0x0707 + 3 * sample.
  const std::uint32_t can3 = valueOf(6);
  EXPECT_LT(can3, 0x10000u);
  EXPECT_EQ(((can3 - 0x0707u) & 0xFFFFu) % 3, 0u) << std::hex << can3;
  EXPECT_LE(valueOf(7), 1u);  // the flag: one bit
  EXPECT_EQ(program.Unexpected(), "");
}

// The channels have a format, a unit and a calibration: the grid's "Value"
// column and the channel page show physical values. Speed = digits / 256
// km/h (one decimal), Rpm = digits / 4 1/min (no decimal), Temp = digits /
// 20 - 40 degrees Celsius (one decimal); the program shows a number
// rounded to its decimals, so it lies within half a step of the exact one.
TEST(DemoSetting, GridAndChannelPageShowPhysicalValuesWithTheirUnits) {
  testsupport::ProgramWindow program(DemoWithMemory());
  ASSERT_TRUE(program.WaitForLogger());
  QTreeWidget* tree = program.Main().LoggerTree();
  road::ClickItem(tree, program.Item("01 ")->parent());
  TChannelGridFrame* grid = program.Main().ChannelGridFrame();
  QAbstractItemModel* model = grid->Grid()->model();
  const auto row = [&](const QString& name) {
    for (int r = 0; r < model->rowCount(); ++r)
      if (model->index(r, grid->ColOf(NameCol)).data().toString().trimmed() == name) return r;
    return -1;
  };
  const auto cell = [&](int r, int kind) { return model->index(r, grid->ColOf(kind)).data().toString(); };
  struct Expect {
    const char* name;
    const char* unit;
    double factor, offset, step;
  } rows[] = {{"Speed", "km/h", 1.0 / 256, 0, 0.1},
              {"Rpm", "1/min", 0.25, 0, 1},
              {"Temp", "\xC2\xB0" "C", 1.0 / 20, -40, 0.1}};
  for (const Expect& e : rows) {
    SCOPED_TRACE(e.name);
    const int r = row(e.name);
    ASSERT_GE(r, 0);
    // Once values stream, digits and value of one refresh belong together.
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !cell(r, ValueCol).trimmed().isEmpty(); }, 20000))
        << "no value shown";
    const double digits = cell(r, DigitsCol).trimmed().toDouble();
    EXPECT_NEAR(Shown(cell(r, ValueCol)), digits * e.factor + e.offset, e.step / 2 + 1e-6) << cell(r, ValueCol).toStdString();
    EXPECT_EQ(cell(r, DimCol).trimmed(), QString::fromUtf8(e.unit));
  }

  // The channel page of "03 Temp": digits, physical value and unit.
  road::ClickItem(tree, program.Item("03 "));
  const auto label = [&](const char* name) {
    auto* l = program.Main().findChild<QLabel*>(name);
    return l ? l->text() : QString("<no %1>").arg(name);
  };
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !label("PhysicalValueLabel").trimmed().isEmpty(); }, 20000))
      << "no value on the channel page";
  EXPECT_NEAR(Shown(label("PhysicalValueLabel")), Shown(label("AktualValueLabel")) / 20 - 40, 0.05 + 1e-6)
      << label("PhysicalValueLabel").toStdString() << " of " << label("AktualValueLabel").toStdString();
  EXPECT_EQ(label("DimensionLabel").trimmed(), QString::fromUtf8("\xC2\xB0" "C"));
  EXPECT_EQ(program.Unexpected(), "");
}

// The memory box of the logger page shows what the download reads. The
// demo's memory kind 2 counts the recording in 512-byte sectors: 3000
// vectors of 7 bytes (Speed, Rpm, Temp 2 bytes each, the flag 1), 73 to a
// sector (511 bytes), fill 42 sectors = 21504 bytes = 0.02 MB (not 42
// bytes, "0.00 MB"); the memory is 3 banks of 32768 bytes = 0.09 MB, of
// which 76800 bytes (78 %) are free.
TEST(DemoSetting, MemoryBoxShowsTheRecordedSectorsAsTheDownloadReadsThem) {
  testsupport::ProgramWindow program(DemoWithMemory());
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Demo Logger"));
  TLoggerSettingFrame* page = program.Main().LoggerSettingFrame();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return page->MemoryUsedLabel->text() == "0.02 MB"; }, 10000))
      << page->MemoryUsedLabel->text().toStdString();
  EXPECT_EQ(page->MemorySizeLabel->text().toStdString(), "0.09 MB");
  EXPECT_EQ(page->MemoryFreeLabel->text().toStdString(), "0.07 MB <--> 78 %");
  EXPECT_EQ(program.Unexpected(), "");
}

// The README's "DBC import" as a user follows it: the free CAN inputs are
// in the tree under "Channels", "CAN-In", "CAN1"; File, Import, CAN-DB
// with tests/fixtures/dbc/Kart.dbc, every signal picked, OK; the inputs
// then carry the signals' names, as the README lists them; Apply asks
// about the recording and, after the read-back, tells of the renamed "Rpm",
// as the README says.
TEST(DemoSetting, TheReadmesDbcImportFillsTheFreeCanInputsAsItSays) {
  testsupport::ProgramWindow program(DemoWithMemory());
  ASSERT_TRUE(program.WaitForLogger());
  // The tree path of an item, from the logger down.
  const auto pathOf = [](QTreeWidgetItem* item) {
    std::string path;
    for (; item && item->parent(); item = item->parent())
      path = " > " + item->text(0).toStdString() + path;
    return item ? item->text(0).toStdString() + path : path;
  };
  // The CAN inputs as the tree shows them: "nn name" under CAN1.
  const auto canInputs = [&] {
    std::vector<std::string> shown;
    QTreeWidgetItem* can1 = program.FindItem([](QTreeWidgetItem* i) {
      return i->text(0) == "CAN1" && i->parent() && i->parent()->text(0) == "CAN-In";
    });
    for (int i = 0; can1 && i < can1->childCount(); ++i) shown.push_back(can1->child(i)->text(0).toStdString());
    return shown;
  };
  ASSERT_NE(program.Item("04 "), nullptr);
  EXPECT_EQ(pathOf(program.Item("04 ")), "Demo Logger > Channels > CAN-In > CAN1 > 04 CAN#0");
  EXPECT_EQ(canInputs(), (std::vector<std::string>{"04 CAN#0", "05 CAN#1", "06 CAN#2", "07 CAN#3"}));

  road::ClickItem(program.Main().LoggerTree(), program.Item("Demo Logger"));
  const std::string dbc = std::string(TELVANO_FIXTURES) + "/dbc/Kart.dbc";
  road::WhenShown prompt(road::Named("fGetDBCName"), road::TypeDbcName(dbc));
  road::WhenShown picker(road::Named("fCanDBSelect"), [&](QWidget* w) {
    road::ClickButton(road::ButtonOf(w, "Select &all"));
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  road::ClickMenuBar(&program.Main(), {"&File", "&Import", "&CAN-DB"});
  ASSERT_TRUE(picker.Done());
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().ApplyEnabled; }));
  road::Settle();
  EXPECT_EQ(canInputs(), (std::vector<std::string>{"04 Rpm", "05 Lambda", "06 Gear", "07 Water"}));
  // Apply, as the README goes on: the demo logger holds a recording, so
  // the program asks first; Yes, and the device takes the signals. "Rpm"
  // is also the name of "02 Rpm", so the setting read back renames the CAN
  // input after its number and the program says so.
  program.Ui().ExpectQuestion(platform::Answer::Yes, "lose their data");
  program.Ui().ExpectMessage("Rpm -> Rpm4");
  road::Apply(program);
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Ui().Pending() == 0; }, 20000))
      << "no word of the renamed channel";
  road::Settle();
  const auto history = program.Ui().History();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().text.substr(0, history.back().text.find('\r')), "Problems found while reading or writing the setting:")
      << history.back().text;
  EXPECT_EQ(canInputs(), (std::vector<std::string>{"04 Rpm4", "05 Lambda", "06 Gear", "07 Water"}));
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace DemoSettingTestFile
