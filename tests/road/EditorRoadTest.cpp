// The editors of the main window on the roads where a user makes several
// changes in a row, and the commands that change a setting behind a shown
// page: the logger's name typed key by key, the clock button from the
// logger page and from a channel group, the interface editor changed twice,
// the grid after Apply. Each key and click is handled by the program before
// the next, as a person's typing is; what counts is what the device holds.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/MarvekMain.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "platform/WindowMessages.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/road/GridInput.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace EditorRoadTestFile {

using road::Apply;
using road::ClickIndicator;
using road::Settle;
using road::TypeAtEnd;
using testsupport::SimLink;

std::string DeviceField(testsupport::ProgramWindow& program, const char* section, const char* key, int index) {
  return road::DeviceField(program, section, key, index);
}

class EditorRoad : public road::RoadTest {
 protected:
  // The basic fixture logger with further edits of its setting.
  void Open(const std::function<void(loggersim::SettingStore&)>& edit = {}) {
    loggersim::SettingStore s;
    s.Load(testsupport::SimkartLogger());
    if (edit) edit(s);
    OpenOn(s.PartText(0));
  }
};

// "x" then "y" after "Simkart": the setting and, after Apply, the device
// hold "Simkartxy". The fault: only the first change after the selection
// was stored, and Apply sent "Simkartx".
TEST_P(EditorRoad, TheLoggerNameTypedKeyByKeyReachesTheDeviceWhole) {
  Open();
  Click("Simkart");
  TLoggerSettingFrame* frame = program->Main().LoggerSettingFrame();
  ASSERT_EQ(program->Start().ActivePage, "LoggerSeite");
  TypeAtEnd(frame->NameEdit, "xy");
  EXPECT_EQ(frame->NameEdit->text(), "Simkartxy");
  EXPECT_EQ(std::string(frame->Logger->Setting.LoggerSetting.Name), "Simkartxy");
  Apply(*program);
  EXPECT_EQ(DeviceField(*program, "200", "1", 0), "Simkartxy");
}

// The clock button sets the device's clock to the computer's time whatever
// the tree shows. The fault: with the logger page on show, Apply stored the
// page's old clock fields over the new time.
TEST_P(EditorRoad, TheClockButtonSetsTheDeviceClockFromTheLoggerPageAndFromAChannelGroup) {
  for (const char* node : {"Simkart", "Channels"}) {
    SCOPED_TRACE(node);
    Open([](loggersim::SettingStore& s) { s.SetField("200", "D", 0, "2001"); });
    Click(node);
    ASSERT_EQ(program->Start().ActivePage, std::string(node) == "Simkart" ? "LoggerSeite" : "KanalGruppenSeite");
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(program->Main().Action("ClockButton")->isVisible()) << program->Start().ActivePage;
    road::ClickToolButton(&program->Main(), "ClockButton");
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return DeviceField(*program, "200", "D", 0) != "2001"; }));
    Settle();
    // The fields the computer's local time gives (stored without leading
    // zeros); the date as it was at the click or a second later.
    std::tm at{};
    localtime_r(&before, &at);
    EXPECT_EQ(DeviceField(*program, "200", "D", 0), std::to_string(at.tm_year + 1900));
    EXPECT_EQ(DeviceField(*program, "200", "D", 1), std::to_string(at.tm_mon + 1));
    EXPECT_EQ(DeviceField(*program, "200", "D", 2), std::to_string(at.tm_mday));
    EXPECT_EQ(DeviceField(*program, "200", "D", 3), std::to_string(at.tm_hour));
    // The page on show shows the new clock, so a later edit keeps it.
    if (program->Start().ActivePage == "LoggerSeite") {
      TypeAtEnd(program->Main().LoggerSettingFrame()->NameEdit, "z");
      Apply(*program);
      EXPECT_EQ(DeviceField(*program, "200", "1", 0), "Simkartz");
      EXPECT_EQ(DeviceField(*program, "200", "D", 0), std::to_string(at.tm_year + 1900));
    }
    EXPECT_EQ(program->Unexpected(), "");
    program.reset();
  }
}

// CAN1: "Terminate CAN line" ticked with the mouse, then the baud rate
// picked with a key: both reach the device on Apply, and the editor stays
// on show throughout and after Apply. The faults: the first change closed
// the editor (the second was lost), and Apply left an empty page.
TEST_P(EditorRoad, TwoChangesInTheInterfaceEditorBothReachTheDeviceAndTheEditorStays) {
  // CAN1 at 500 kbaud (the list's numbers are kbaud), mode 0; its subtype
  // offers the terminating resistor (bit 0).
  Open([](loggersim::SettingStore& s) {
    s.SetHexField("100", "1", 1, 1);
    s.SetHexField("100", "1", 4, 500);
  });
  Click("CAN1");
  ASSERT_NE(fInterfaceEdit, nullptr);
  ASSERT_TRUE(fInterfaceEdit->Displayed);
  auto* terminate = qobject_cast<QCheckBox*>(fInterfaceEdit->Field("TerminateBox"));
  auto* baud = qobject_cast<QComboBox*>(fInterfaceEdit->Field("BaudRateBox"));
  ASSERT_TRUE(road::Usable(terminate));
  ASSERT_TRUE(road::Usable(baud));
  ASSERT_EQ(baud->currentText(), "500");
  ClickIndicator(terminate);
  Settle();
  ASSERT_TRUE(fInterfaceEdit->Displayed) << "the editor closed after its first change";
  ASSERT_TRUE(road::Usable(baud));
  baud->setFocus();
  QTest::keyClick(baud, Qt::Key_Up);  // 250
  Settle();
  EXPECT_TRUE(fInterfaceEdit->Displayed);
  // The change reaches the main window once the search pass on the line
  // has ended.
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Main().Action("ApplyButton")->isEnabled(); }));
  Apply(*program);
  // ModeNew bit 0 set; the baud rate the number 250 (FAh).
  EXPECT_EQ(DeviceField(*program, "100", "1", 2), "1");
  EXPECT_EQ(DeviceField(*program, "100", "1", 4), "FA");
  EXPECT_TRUE(fInterfaceEdit->Displayed) << "the editor left the page after Apply";
  EXPECT_TRUE(road::Usable(fInterfaceEdit));
  EXPECT_TRUE(qobject_cast<QCheckBox*>(fInterfaceEdit->Field("TerminateBox"))->isChecked());
}

// A CCP interface "CcpEcu" with one routing word beside CAN1.
void WithCcpEcu(loggersim::SettingStore& s) {
  s.Load(s.PartText('1') + "[101]\r\n1=5,800,0,0,1F4,0,0,CcpEcu,\r\n2=1,100,101,1,\r\n8=100,\r\n" + s.PartText('2') +
         s.PartText('3') + s.PartText('4'));
}

// The caption of the interface editor's page on show.
std::string ShownInterfacePage() {
  return fInterfaceEdit && fInterfaceEdit->Displayed
             ? fInterfaceEdit->Pages()->tabText(fInterfaceEdit->Pages()->currentIndex()).toStdString()
             : std::string("(no editor)");
}

// A CCP interface "CcpEcu" with one routing word: the user clicks its
// "Direct CAN routing" page, then a channel, then the interface again: the
// routing page shows, as the user chose it. CAN1, which has no routing
// page, shows "General"; "CcpEcu" clicked after it shows the routing page
// again. The fault: every showing started on "General".
TEST_P(EditorRoad, TheInterfaceEditorShowsThePageTheUserChoseLast) {
  Open(WithCcpEcu);
  Click("CcpEcu");
  ASSERT_EQ(ShownInterfacePage(), "General");
  road::ClickTab(fInterfaceEdit->Pages(), "Direct CAN routing");
  Settle();
  for (const auto& [node, page] : {std::pair{"01 ", ""}, std::pair{"CcpEcu", "Direct CAN routing"},
                                   std::pair{"CAN1", "General"}, std::pair{"CcpEcu", "Direct CAN routing"}}) {
    Click(node);
    if (*page) {
      EXPECT_EQ(ShownInterfacePage(), page) << "after a click on " << node;
    }
  }
}

// The CCP interface "CcpEcu": its burst box ticked on "General",
// then the "Direct CAN routing" page chosen; a channel clicked and the
// interface again: the editor shows the routing page, as the user chose it
// after the tick. The fault: a tick left the editor
// placing its pages, and no page chosen afterwards was recorded.
TEST_P(EditorRoad, TheInterfaceEditorRecordsThePageChosenAfterATick) {
  Open(WithCcpEcu);
  Click("CcpEcu");
  ASSERT_EQ(ShownInterfacePage(), "General");
  auto* burst = qobject_cast<QCheckBox*>(fInterfaceEdit->Field("BurstBox"));
  ASSERT_TRUE(road::Usable(burst));
  const bool was = burst->isChecked();
  ClickIndicator(burst);
  Settle();
  ASSERT_NE(burst->isChecked(), was);
  road::ClickTab(fInterfaceEdit->Pages(), "Direct CAN routing");
  Settle();
  Click("01 ");
  Click("CcpEcu");
  EXPECT_EQ(ShownInterfacePage(), "Direct CAN routing");
}

// The fixture logger's four channels and `extra` more, "C00", "C01", ...,
// sampled like Speed.
void AddChannels(loggersim::SettingStore& s, int extra) {
  std::string sections;
  for (int i = 0; i < extra; ++i) {
    char section[16], name[16];
    std::snprintf(section, sizeof section, "3%02X", 4 + i);
    std::snprintf(name, sizeof name, "C%02d", i);
    const std::string number = std::to_string(5 + i);
    sections += std::string("[") + section + "]\r\n1=1,0,0,0,1,10,64,0,0,0,\r\n2=0,0,0,0,0,0,0,\r\n"
                "3=1,1,0,3F800000,0,0,3F800000,\r\n4=" + name + ",V,,0,\"\",0,,\r\n5=0,0,0,0,0,0,\r\n"
                "6=2,0,,0" + number + ",," + number + ",\r\n7=0,0,0,0,0,\r\n";
  }
  s.Load(s.PartText(0) + sections);
  s.SetHexField("200", "1", 2, static_cast<std::uint32_t>(4 + extra));
}

// The grid on show when Apply runs shows the setting as it is afterwards,
// sorted as the user sorted it, with the current row and the top row where
// the user left them: 60 channels sorted by name ("C00" ... "C55", "Flag",
// "Rpm", "Speed", "Temp") in a low window, the grid scrolled by the
// keyboard to the middle (End, then up to a row above the view, which
// scrolls it to the top, then three rows down). "Rpm" becomes "Arpm5" (first in the sort) on another
// way; after Apply the rows show the new sort, and the same row numbers
// are current and on top. The faults: the grid kept the names it was
// filled with until another node was selected; the grid came back at its
// first row.
TEST_P(EditorRoad, TheGridShowsTheNewNamesAfterApplyInItsSortOrder) {
  Open([](loggersim::SettingStore& s) { AddChannels(s, 56); });
  // A window of 600 pixels shows less than half of the rows.
  program->Main().resize(1280, 600);
  Settle();
  Click("Channels");
  ASSERT_EQ(program->Start().ActivePage, "KanalGruppenSeite");
  TChannelGridFrame* grid = program->Main().ChannelGridFrame();
  QTableView* view = grid->Grid();
  int nameColumn = -1;
  for (int c = 0; c < view->model()->columnCount(); ++c)
    if (view->model()->headerData(c, Qt::Horizontal).toString() == "Name") nameColumn = c;
  ASSERT_GE(nameColumn, 0);
  QHeaderView* header = view->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(nameColumn) + header->sectionSize(nameColumn) / 2,
                           header->height() / 2));
  Settle();
  auto names = [&] {
    std::vector<std::string> shown;
    for (int r = 0; r < view->model()->rowCount(); ++r)
      shown.push_back(view->model()->index(r, nameColumn).data().toString().trimmed().toStdString());
    return shown;
  };
  // The names in sort order with the four fixture channels after the 56
  // numbered ones (and `first` before them, when given).
  auto sorted = [](const std::vector<std::string>& first, const std::vector<std::string>& last) {
    std::vector<std::string> all = first;
    for (int i = 0; i < 56; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "C%02d", i);
      all.push_back(name);
    }
    all.insert(all.end(), last.begin(), last.end());
    return all;
  };
  ASSERT_EQ(names(), sorted({}, {"Flag", "Rpm", "Speed", "Temp"}));
  // The row shown at the top of the grid and the current row (1 is the
  // first channel).
  auto topRow = [&] { return view->rowAt(0) + 1; };
  auto currentRow = [&] { return view->currentIndex().row() + 1; };
  road::ClickGridChannel(grid, "C02");
  Settle();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_End);
  const int bottomTop = topRow();
  ASSERT_GT(bottomTop, 25) << "the grid shows most of its rows";
  for (int up = 0; up < 45; ++up) QTest::keyClick(view, Qt::Key_Up);
  for (int down = 0; down < 3; ++down) QTest::keyClick(view, Qt::Key_Down);
  Settle();
  const int top = topRow();
  const int current = currentRow();
  ASSERT_EQ(top, 15);
  ASSERT_EQ(current, 18);
  ASSERT_EQ(grid->Row(), current);
  // Another window renames "Rpm" and reports the change (1046/999).
  TObjectId rpm;
  {
    TLoggerSystemCollection* systems = program->Start().Comm.Systems();
    auto lock = systems->Lock();
    T_Channel* channel = systems->GetLoggerSystem(1)->GetLogger(-1)->Channels()->GetObject(1);
    channel->Data.Name.Name = "Arpm5";
    rpm = ChannelObjectId(*systems, *channel);
  }
  platform::PostWindowMessage(program->Main().Handle(), 1046, 999, rpm.ToMessageArgument());
  Settle();
  Apply(*program);
  EXPECT_EQ(DeviceField(*program, "301", "4", 0), "Arpm5");
  EXPECT_EQ(program->Start().ActivePage, "KanalGruppenSeite");
  EXPECT_EQ(names(), sorted({"Arpm5"}, {"Flag", "Speed", "Temp"}));
  EXPECT_EQ(grid->Row(), current);
  EXPECT_EQ(currentRow(), current);
  EXPECT_EQ(topRow(), top);
}

INSTANTIATE_TEST_SUITE_P(Roads, EditorRoad, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace EditorRoadTestFile
