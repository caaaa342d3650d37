// The tire sensor tables editor: adding through the text prompt with its
// refusals, removing, clearing and moving through the grids, the events
// naming the table and the device, the TRSS file, and a device with three
// tables.
#include "editors/logger/TireTableDialogs.h"

#include <QGroupBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "platform/UiService.h"
#include "settings/KanalWertePtr.h"
#include "settings/SettingTextReader.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/settings/TestSettingsServices.h"

namespace TireTableDialogsTestFile {

// Builds a table of 16-bit entries, each stored low byte first: 0x0102 becomes the bytes 02 01. An
// empty list gives a named table with Count 0, which the editor still shows as one row.
TLoggerTable Table(const char* name, std::vector<std::uint16_t> ids) {
  TLoggerTable t;
  t.Name = name;
  KP_Alloc(t.Values, static_cast<std::int64_t>(ids.size()), 2);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    t.Values.Buffer[2 * i] = static_cast<std::uint8_t>(ids[i]);
    t.Values.Buffer[2 * i + 1] = static_cast<std::uint8_t>(ids[i] >> 8);
  }
  t.Count = static_cast<std::int32_t>(ids.size());
  return t;
}

// One device with four wheel tables in the order FL, FR, RL, RR, which is also the index order of
// the editor's Groups and Grids. FR starts empty, and no identifier occurs twice, so a test that
// wants a duplicate has to type one in.
class TireEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    systems.AddDataSource(std::make_unique<TLoggerDataSource>());
    // The logger is built on the data source, so the source has to be in the collection first.
    auto l = std::make_unique<TBasicLogger>(systems.GetLoggerDataSource(1), 0x21, false);
    l->Setting.LoggerSetting.Name = "Tires";
    l->Setting.LoggerSetting.Comm.Adresse = 0x21;
    // Address and serial number return as hexadecimal digits in the file name that
    // TheTrssSettingFile expects.
    l->Setting.LoggerSetting.Version.SerienNr = 0x1234;
    l->Setting.TableSetting = {Table("FL", {0x0101, 0x0102, 0x0103}), Table("FR", {}), Table("RL", {0x0301}),
                               Table("RR", {0x0401})};
    // The raw pointer outlives the move below: moving the unique_ptr passes on ownership but
    // leaves the logger at its address.
    l->Setting.PointerToLogger = l.get();
    systems.AddSingleLogger(std::move(l), &device);
    SetCurrentLoggerSystems(&systems);
    editor = std::make_unique<TfEditTireTables>();
    editor->SetData(device);
  }
  void TearDown() override {
    // The editor goes before the global pointer to the systems is cleared, the reverse of SetUp,
    // so it never exists without current systems.
    editor.reset();
    SetCurrentLoggerSystems(nullptr);
    // The hook is static and may hold a lambda that refers to locals of a finished test, so it
    // must not last into the next one.
    TfEditTireTables::AskDestination = nullptr;
  }
  // The ids the 1000 events carried.
  std::vector<TObjectId> Ids() {
    // Keeps the order of posting, which the tests rely on to tell table and device notices apart.
    std::vector<TObjectId> ids;
    for (const auto& [msg, w, l] : services.Posted)
      if (msg == kMsgCommEvent && w == 1000) ids.push_back(TObjectId::FromMessageArgument(l));
    return ids;
  }
  TObjectId TableId(int t) { return TableObjectId(systems, *device, t); }
  // Reads column 1, which holds the identifier. A missing item and an empty text both give "", so
  // a test that cares about the rows checks rowCount too.
  std::string Cell(int wheel, int row) {
    QTableWidgetItem* i = editor->Grids[wheel]->item(row, 1);
    return i ? i->text().toStdString() : "";
  }

  // Members are destroyed in reverse order, so the editor goes before the systems it works on, and
  // the scope before the ScriptedUi it refers to.
  dsfix::ProgramFolders program;
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
  TLoggerSystemCollection systems{TLoggerSystemCollection::Empty{}};
  TBasicLogger* device = nullptr;
  std::unique_ptr<TfEditTireTables> editor;
};

TEST_F(TireEditor, AddShowsTheIdentifierAndReportsTableThenDevice) {
  EXPECT_EQ(editor->Groups[1]->title(), "FR");
  EXPECT_EQ(editor->Grids[1]->rowCount(), 1);  // an empty table: one empty row
  ui.ExpectPrompt(platform::PromptKind::Text, "1A2B", "Enter a new tite sensor identifier");
  editor->AddClick(1);
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_EQ(Cell(1, 0), " 0x1A2B");
  EXPECT_TRUE(device->Setting.TableSetting[1].HasToBeSend);
  EXPECT_TRUE(device->Setting.TableSetting[1].ContentsRead);
  ASSERT_EQ(Ids().size(), 2u);
  // The table's notice comes before the device's.
  EXPECT_EQ(Ids()[0], TableId(1));
  EXPECT_EQ(Ids()[1], LoggerObjectId(systems, *device));
}

// Each refusal shows its message and then prompts again within the same AddClick, so the script
// alternates between the two. Input is read as hexadecimal: "401" is 0x0401, held by RR, and
// "0102" is in the edited table itself. The last prompt answers with no text, which is Cancel and
// the way out of the loop.
TEST_F(TireEditor, RefusalsAskAgainAndCancelAddsNothing) {
  ui.ExpectPrompt(platform::PromptKind::Text, "0")
      .ExpectMessage("0x0000 is no valid identifier!")
      .ExpectPrompt(platform::PromptKind::Text, "401")
      .ExpectMessage("Indetifier 0x0401 is already in the table RR")
      .ExpectPrompt(platform::PromptKind::Text, "0102")
      .ExpectMessage("Indetifier 0x0102 is already in the table!")
      .ExpectPrompt(platform::PromptKind::Text, "xyz")
      .ExpectMessage("no hexadecimal identifier")
      .ExpectPrompt(platform::PromptKind::Text, std::nullopt);
  editor->AddClick(0);
  // The streamed part runs only when the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(ui.Unexpected().empty()) << ui.Unexpected().front();
  EXPECT_EQ(device->Setting.TableSetting[0].Count, 3);
  EXPECT_TRUE(services.Posted.empty());
}

// The module's tables as read from its setting; a refused identifier comes
// back in the prompt to be corrected, and the accepted one follows the list.
TEST_F(TireEditor, ARefusedIdentifierStaysInThePrompt) {
  device->Setting.TableSetting.clear();
  ASSERT_TRUE(ReadSettingText("[400]\r\n1=10,2,10,FL,40,0,0,\r\n2=101,102,\r\n"
                              "[401]\r\n1=10,0,10,FR,40,1,0,\r\n2=\r\n"
                              "[402]\r\n1=10,1,10,RL,40,2,0,\r\n2=301,\r\n"
                              "[403]\r\n1=10,1,10,RR,40,3,0,\r\n2=401,\r\n",
                              device->Setting));
  // The tables were replaced after SetUp filled the editor, so it has to be given the device
  // again.
  editor->SetData(device);
  ui.ExpectPrompt(platform::PromptKind::Text, "401")
      .ExpectMessage("Indetifier 0x0401 is already in the table RR")
      .ExpectPrompt(platform::PromptKind::Text, "1x2B")
      .ExpectMessage("no hexadecimal identifier")
      .ExpectPrompt(platform::PromptKind::Text, "1A2B");
  editor->AddClick(0);
  EXPECT_TRUE(ui.Unexpected().empty()) << ui.Unexpected().front();
  // The history holds messages as well as prompts; only the prompts' starting texts matter. The
  // first is empty, and each later one is the text just refused.
  std::vector<std::string> starts;
  for (const auto& shown : ui.History())
    if (shown.prompt) starts.push_back(shown.start);
  EXPECT_EQ(starts, (std::vector<std::string>{"", "401", "1x2B"}));
  // Two identifiers were read and one was added. The grid follows this count and not the room for
  // 16 entries, so the new identifier lands in row 2, counted from 0.
  EXPECT_EQ(device->Setting.TableSetting[0].Count, 3);
  EXPECT_EQ(editor->Grids[0]->rowCount(), 3);
  EXPECT_EQ(Cell(0, 2), " 0x1A2B");
}

TEST_F(TireEditor, RemoveClearAndMove) {
  // Grid rows count from 0, so this selects 0x0102; the entry after it then closes the gap.
  editor->Grids[0]->setCurrentCell(1, 0);
  editor->RemoveClick(0);
  EXPECT_EQ(Cell(0, 0), " 0x0101");
  EXPECT_EQ(Cell(0, 1), " 0x0103");
  EXPECT_EQ(device->Setting.TableSetting[0].Count, 2);

  // Front left -> rear right (the third of the other wheels).
  std::string caption;
  TfEditTireTables::AskDestination = [&](const std::string& c, const std::vector<std::string>& names) {
    caption = c;
    EXPECT_EQ(names, (std::vector<std::string>{"FR", "RL", "RR"}));
    return 2;
  };
  editor->Grids[0]->setCurrentCell(0, 0);
  // Drops the notices of the removal, so that Ids() below holds only those of the move.
  services.Posted.clear();
  editor->MoveClick(0);
  EXPECT_EQ(caption, "Move tire sensor 0x0101");
  EXPECT_EQ(Cell(0, 0), " 0x0103");
  EXPECT_EQ(Cell(3, 1), " 0x0101");  // appended at the end
  EXPECT_TRUE(device->Setting.TableSetting[0].HasToBeSend);
  EXPECT_TRUE(device->Setting.TableSetting[3].HasToBeSend);
  const auto ids = Ids();
  ASSERT_FALSE(ids.empty());
  // The destination table is reported last, after the source.
  EXPECT_EQ(ids.back(), TableId(3));

  editor->ClearClick(2);
  // The one row left is a placeholder; Count below tells that the table is empty.
  EXPECT_EQ(editor->Grids[2]->rowCount(), 1);
  EXPECT_EQ(Cell(2, 0), "");
  EXPECT_EQ(device->Setting.TableSetting[2].Count, 0);
  EXPECT_TRUE(device->Setting.TableSetting[2].HasToBeSend);

  // Nothing to remove or move on the empty row.
  services.Posted.clear();
  // Selecting the placeholder row makes sure the clicks are refused because the table has no
  // entry, not because no row is selected.
  editor->Grids[1]->setCurrentCell(0, 0);
  editor->RemoveClick(1);
  editor->MoveClick(1);
  EXPECT_TRUE(services.Posted.empty());
}

// No table is preselected, so OK stays disabled until one is chosen. Chosen() is the position in
// the names passed in, not a wheel index: for a move from FL, 1 means RL, which is wheel 2.
TEST_F(TireEditor, TheDestinationDialogNeedsAChoice) {
  TfGetDestinationTireTable d("Move tire sensor 0x0101", {"FR", "RL", "RR"}, nullptr);
  EXPECT_EQ(d.windowTitle(), "Move tire sensor 0x0101");
  EXPECT_FALSE(d.OkButton->isEnabled());
  d.Items[1]->setChecked(true);
  EXPECT_TRUE(d.OkButton->isEnabled());
  EXPECT_EQ(d.Chosen(), 1);
}

// The name is the address in hexadecimal, an "h" and the serial number as eight digits: 0x21 and
// 0x1234 give 21h00001234. After OK the telemetry setting must name this same file.
TEST_F(TireEditor, TheTrssSettingFile) {
  editor->TRSS_UsageBox->setChecked(true);
  editor->OkClick();
  const std::string file = TrssSettingFile(*device);
  EXPECT_EQ(std::filesystem::path(file).filename(), "21h00001234.LDD");
  EXPECT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(GetTelemetrySetting(), file);
}

// The refusal comes as a message from EditTireTables itself; any further dialog would turn up in
// Unexpected().
TEST_F(TireEditor, ThreeTablesCannotBeEdited) {
  device->Setting.TableSetting.resize(3);
  ui.ExpectMessage("Device Tires does not have four tire tables! Editing not possible!");
  EditTireTables(*device, nullptr);
  EXPECT_TRUE(ui.Unexpected().empty());
}

}  // namespace TireTableDialogsTestFile
