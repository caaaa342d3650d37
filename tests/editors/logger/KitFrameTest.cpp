// The kit frame against the simulated logger over TCP: a bus with a master
// at 0x11, a module at 0x12 and a display at 0xF1. Device pages, the page
// change to a device not read completely, the transmit list, the tile menu
// and the calibration shared between devices.
#include "editors/logger/KitFrame.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <QPointer>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSearchThread.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "editors/logger/ChannelFrame.h"
#include "editors/logger/ChannelSelect.h"
#include "editors/logger/KitDisplaySheets.h"
#include "editors/logger/KitTableSheets.h"
#include "editors/channel/ZeroAndCalibration.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/IniDatei.h"
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include "settings/TextHelpers.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/LogCapture.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSupport.h"

namespace KitFrameTestFile {

// Records the sent messages too, with the suspend depth at the time.
class KitServices : public TestSettingsServices {
 public:
  std::int64_t SendMainWindowMessage(std::uint32_t Msg, std::int64_t WParam, std::int64_t LParam) override {
    Sent.emplace_back(Msg, WParam, LParam);
    SuspendedWhenSent.push_back(Pushes - Pops);
    return 0;
  }
  std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>> Sent;
  std::vector<int> SuspendedWhenSent;
};

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

TSetting Named(TSetting s, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) s.ChannelSetting->GetChannel(static_cast<int>(i))->Data.Name.Name = names[i];
  return s;
}

class KitFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = Named(setfix::LiveSetting(0x11, 2, 0, {16, 16, 16, 16}), {"Ch1", "Ch2", "RecTime", "Oil"});
    master.LoggerSetting.Name = "Master";
    master.ChannelSetting->GetChannel(2)->SetSwitchedOn(false);  // RecTime: no tile of its own
    module = Named(setfix::LiveSetting(0x12, 2, 0, {16, 16}), {"Oil", "Speed"});
    module.LoggerSetting.Name = "Module";
    module.LoggerSetting.Version.SerienNr = 0x78;
    module.ChannelSetting->GetChannel(0)->Data.Status.Typ = 0x4;  // a CAN-in channel
    display = setfix::LiveSetting(0xF1, 2, 0, {16});
    display.LoggerSetting.Name = "Dash";
    display.LoggerSetting.Version.Typ = display.LoggerSetting.Status.Typ = 255;
    display.LoggerSetting.Version.SerienNr = 0x79;
    for (TSetting* s : {&master, &module, &display}) sim.AddLogger(setfix::Text(*s));
  }
  // The program's side: the module read completely or only its logger part.
  void Start(bool ModuleComplete, const std::vector<std::string>& IniLines = {},
             std::vector<TSetting*> Devices = {}) {
    if (Devices.empty()) Devices = {&master, &module, &display};
    WriteBytes(ini.File("KitChannels.ini"), JoinLines(IniLines));
    auto ds = dsfix::Connect(sim, dsfix::LinkKind::Tcp);
    if (!ds->Comm()->Connected()) ds->Comm()->Connect();
    TLoggerDataSource* source = ds.get();
    systems.AddDataSource(std::move(ds));
    for (TSetting* s : Devices) {
      auto l = std::make_unique<TBasicLogger>(source, s->LoggerSetting.Comm.Adresse, false);
      l->Setting = *s;
      if (s == &module && !ModuleComplete) {
        l->Setting.ChannelSetting.reset();
        l->Setting.ChannelRead = l->Setting.InterfaceRead = l->Setting.TableRead = false;
      }
      l->fConnected = TConnected::Via_Comm;
      l->Setting.PointerToLogger = l.get();
      systems.AddSingleLogger(std::move(l));
    }
    SetCurrentLoggerSystems(&systems);
    system = systems.GetLoggerSystem(1);
    ASSERT_EQ(system->LoggerAnzahl(), static_cast<int>(Devices.size()));
    frame = std::make_unique<TKitFrame>();
    frame->resize(900, 600);
    frame->show();
    frame->CreateKitChannelsIni(ini.File("KitChannels.ini"));
    sim.ClearReceivedFrames();
  }
  void TearDown() override {
    frame.reset();
    SetCurrentLoggerSystems(nullptr);
    SetChannelSelectRunner(nullptr);
    SetFixZeroSetWindow(nullptr);
    KitPropertiesUnlocked = false;
  }
  TBasicLogger* Device(int Address) { return system->GetLoggerByAdress(static_cast<std::uint8_t>(Address)); }
  // The device pages' tabs, in tab order (the display and table sheets
  // come after them).
  std::vector<std::string> Tabs() {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < frame->DeviceArray.size(); ++i) {
      const int index = frame->PageControl->indexOf(frame->DeviceArray[i].DeviceSheet);
      EXPECT_EQ(index, static_cast<int>(i));
      EXPECT_TRUE(frame->PageControl->isTabVisible(index));
      out.push_back(frame->PageControl->tabText(index).toStdString());
    }
    return out;
  }
  std::vector<std::string> TileNames(int Page) {
    std::vector<std::string> out;
    for (TChannelFrame* t : frame->DeviceArray.at(static_cast<std::size_t>(Page)).FrameArray)
      out.push_back(t->Channel->Data.Name.Name.str());
    return out;
  }
  // The commands the bus received, as address + command, reads and sends
  // of settings and transmit lists only.
  std::vector<std::string> Commands() {
    std::vector<std::string> out;
    for (const auto& f : sim.ReceivedFrames())
      if (f.Command == "TL" || f.Command == "CR" || f.Command == "IR" || f.Command == "TR")
        out.push_back(IntToHexText(f.Address, 2) + " " + f.Command);
    return out;
  }
  std::string TransmitParam(int Address) {
    std::string last;
    for (const auto& f : sim.ReceivedFrames())
      if (f.Command == "TL" && f.Address == Address) last = f.Param;
    return last;
  }
  // The transmit list a device gets for these channel numbers, in this order.
  std::string ExpectedList(const TSetting& Setting, const std::vector<int>& Numbers) {
    TBasicLogger scratch(nullptr, Setting.LoggerSetting.Comm.Adresse, false);
    scratch.Setting = Setting;
    scratch.ClearTransmitList();
    for (int n : Numbers) scratch.AddChannelNrToTransmitList(static_cast<std::uint16_t>(n));
    return TransmitListToHex(scratch.TransmitList);
  }
  std::vector<std::pair<std::int64_t, TObjectId>> Posted(std::int64_t Code) {
    std::vector<std::pair<std::int64_t, TObjectId>> out;
    for (const auto& [msg, w, l] : services.Posted)
      if (msg == 1046 && w == Code) out.emplace_back(w, TObjectId::FromMessageArgument(l));
    return out;
  }
  TChannelFrame* Tile(int Page, const std::string& Name) {
    for (TChannelFrame* t : frame->DeviceArray.at(static_cast<std::size_t>(Page)).FrameArray)
      if (t->Channel->Data.Name.Name.str() == Name) return t;
    return nullptr;
  }

  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  KitServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
  TempFolder ini;
  loggersim::LoggerSim sim;
  TSetting master, module, display;
  TLoggerSystemCollection systems{TLoggerSystemCollection::Empty{}};
  TLoggerSystem* system = nullptr;
  std::unique_ptr<TKitFrame> frame;
};

using Lines = std::vector<std::string>;

TEST_F(KitFrameTest, OnePagePerDeviceAndTheDisplayOnlyWhenShown) {
  Start(true);
  frame->SetData(system, 0x11, false);
  EXPECT_EQ(Tabs(), (Lines{"Master", "Module"}));
  EXPECT_EQ(frame->MasterLogger, Device(0x11));
  EXPECT_EQ(frame->Display, Device(0xF1));
  EXPECT_NE(frame->DisplaySheets->VisibleSheet(), nullptr);  // the display's own sheet
  EXPECT_EQ(frame->NumberOfDevices, 2);
  EXPECT_EQ(TKitFrame::KitMasterAddress, 0x11);
  EXPECT_EQ(frame->PageControl->currentWidget(), frame->DeviceArray[0].DeviceSheet);
  EXPECT_FALSE(frame->CodedChange);
  // The display has no page of its own here: its address shows its sheet.
  frame->SetPageByAdress(0xF1);
  EXPECT_EQ(frame->PageControl->currentWidget(), frame->DisplaySheets->VisibleSheet());
  frame->SetPageByAdress(0x12);
  EXPECT_EQ(frame->PageControl->currentWidget(), frame->DeviceArray[1].DeviceSheet);

  WriteBytes(ini.File("KitChannels.ini"), JoinLines({"[Display]", "ShowChannels=1"}));
  frame->CreateKitChannelsIni(ini.File("KitChannels.ini"));
  frame->SetData(system, 0x11, true);
  EXPECT_EQ(Tabs(), (Lines{"Master", "Module", "Dash"}));
  EXPECT_EQ(frame->DeviceArray[2].DeviceSheet->objectName(), "DeviceSheet3");
}

TEST_F(KitFrameTest, ADisplayAloneGetsItsPage) {
  Start(true, {}, {&display});
  frame->SetData(system, 0xF1, false);
  EXPECT_EQ(Tabs(), Lines{"Dash"});
  EXPECT_EQ(frame->Display, Device(0xF1));
  EXPECT_EQ(frame->NumberOfDevices, 0);
}

TEST_F(KitFrameTest, TheMasterPageSendsItsTilesAndRecTime) {
  LogCapture log;
  Start(true, {"[ShowChannels_11]", "Oil=1"});
  frame->SetData(system, 0x11, false);
  // Oil in the middle above the divider; Ch1 and Ch2 below it, left and
  // middle; RecTime is switched off and gets no tile.
  EXPECT_EQ(TileNames(0), (Lines{"Oil", "Ch1", "Ch2"}));
  const TKitDevice& page = frame->DeviceArray[0];
  const int w = page.DeviceSheet->width();
  ASSERT_GT(w, 3 * 186);
  struct Row {
    int Left, Top, RowNr;
  } rows[] = {
      {(w / 3 - 186) / 2 + w / 3, 0, 0},  // Oil: middle, 55 high
      {(w / 3 - 186) / 2, 63, 0},         // divider at 55 + 5, tiles 8 lower
      {(w / 3 - 186) / 2 + w / 3, 63, 1},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(page.FrameArray[i]->x(), rows[i].Left);
    EXPECT_EQ(page.FrameArray[i]->y(), rows[i].Top);
    EXPECT_EQ(page.FrameArray[i]->Row, rows[i].RowNr);
  }
  EXPECT_EQ(page.DivideBevel->y(), 60);
  EXPECT_TRUE(page.DivideBevel->isVisibleTo(page.ScrollBox->widget()));
  EXPECT_EQ(page.LeftBevel->x(), (w - 4) / 3);
  EXPECT_EQ(page.RightBevel->x(), w - (w - 4) / 3 - 4);
  EXPECT_EQ(Commands(), Lines{"11 TL"});
  EXPECT_EQ(TransmitParam(0x11), ExpectedList(master, {4, 1, 2, 3}));
  const auto lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "KitFrame: Transmitlist sent: " + ExpectedList(master, {4, 1, 2, 3})),
            lines.end());
  // The page change reports the device to the main window.
  ASSERT_FALSE(Posted(11000).empty());
  EXPECT_EQ(Posted(11000).back().second, LoggerObjectId(systems, *Device(0x11)));
  EXPECT_EQ(systems.ActiveLogger(), Device(0x11));
  EXPECT_EQ(services.Pushes, services.Pops);
  EXPECT_TRUE(services.Sent.empty());  // complete: nothing read
}

TEST_F(KitFrameTest, APageChangeToAnIncompleteDeviceReadsItsRestThenSendsItsList) {
  module.LoggerSetting.InfoLine = "Rev B";
  Start(false);
  frame->SetData(system, 0x11, false);
  sim.ClearReceivedFrames();
  const int pushes = services.Pushes;
  frame->PageControl->setCurrentIndex(1);
  // Events 2 and 3 sent (not posted) around the read, inside one push.
  ASSERT_EQ(services.Sent.size(), 2u);
  EXPECT_EQ(services.Sent[0], std::make_tuple(1046u, std::int64_t{2}, std::int64_t{0x12}));
  EXPECT_EQ(services.Sent[1], std::make_tuple(1046u, std::int64_t{3}, std::int64_t{0}));
  EXPECT_EQ(services.SuspendedWhenSent, (std::vector<int>{1, 1}));
  EXPECT_EQ(services.Pushes, pushes + 1);
  EXPECT_EQ(services.Pushes, services.Pops);
  EXPECT_TRUE(Device(0x12)->Setting.ChannelRead);
  EXPECT_EQ(Commands(), (Lines{"12 IR", "12 CR", "12 TR", "12 TL"}));
  // The page was rebuilt with the channels read, and stays shown.
  EXPECT_EQ(TileNames(1), (Lines{"Oil", "Speed"}));
  EXPECT_EQ(frame->PageControl->currentIndex(), 1);
  EXPECT_EQ(TransmitParam(0x12), ExpectedList(module, {1, 2}));
  EXPECT_EQ(systems.ActiveLogger(), Device(0x12));
  EXPECT_EQ(Posted(11000).back().second, LoggerObjectId(systems, *Device(0x12)));
  EXPECT_EQ(frame->HintLabel->text(), "Module: Rev B");
  EXPECT_TRUE(frame->HintTimer->isActive());
  EXPECT_EQ(frame->HintTimer->interval(), 15000);

  // Back and forth again: read once only.
  sim.ClearReceivedFrames();
  frame->SetPageByAdress(0x11);
  frame->SetPageByAdress(0x12);
  EXPECT_EQ(services.Sent.size(), 2u);
  EXPECT_EQ(Commands(), (Lines{"11 TL", "12 TL"}));
}

TEST_F(KitFrameTest, InsertingAndRemovingRewriteTheDevicesSection) {
  Start(true, {"[ShowChannels_11]", "Oil=1"});
  frame->SetData(system, 0x11, false);
  // Insert above the middle tile of row 0 (Oil).
  std::vector<std::string> offered;
  SetChannelSelectRunner([&](TfChannelSelect& d) {
    for (int i = 0; i < d.ComboBox->count(); ++i) offered.push_back(d.ComboBox->itemText(i).toStdString());
    d.ComboBox->setCurrentIndex(d.ComboBox->findText("RecTime"));
    d.btnOkClick();
    return true;
  });
  TChannelFrame* oil = Tile(0, "Oil");
  ASSERT_TRUE(oil);
  frame->KitPopUpMenuPopup(oil, oil->mapTo(frame->PageControl, QPoint(5, 5)));
  EXPECT_EQ(frame->PopUpColumn, 2);
  EXPECT_EQ(frame->PopUpRow, 0);
  EXPECT_TRUE(frame->Remove1->isEnabled());
  EXPECT_FALSE(frame->Properties->menuAction()->isVisible());
  frame->Insert1Click();
  EXPECT_EQ(offered, (Lines{"None", "RecTime"}));  // the page's tiles are left out
  EXPECT_EQ(TileNames(0), (Lines{"RecTime", "Oil", "Ch1", "Ch2"}));
  TIniDatei check(ini.File("KitChannels.ini"), false);
  std::vector<std::string> section;
  check.ReadSectionValues("ShowChannels_11", section);
  EXPECT_EQ(section, (Lines{"RecTime=1", "Oil=1"}));

  // Remove Ch1 (below the divider): excluded from then on.
  TChannelFrame* ch1 = Tile(0, "Ch1");
  frame->KitPopUpMenuPopup(ch1, ch1->mapTo(frame->PageControl, QPoint(5, 5)));
  EXPECT_EQ(frame->PopUpColumn, 1);
  frame->Remove1Click();
  EXPECT_EQ(TileNames(0), (Lines{"RecTime", "Oil", "Ch2"}));
  TIniDatei after(ini.File("KitChannels.ini"), false);
  EXPECT_EQ(after.ReadString("ExcludeList_11", "Ch1", ""), "1");

  // On the empty page area of the right third: no tile, nothing to remove.
  QWidget* content = frame->DeviceArray[0].ScrollBox->widget();
  const int w = frame->DeviceArray[0].DeviceSheet->width();
  frame->KitPopUpMenuPopup(content, content->mapTo(frame->PageControl, QPoint(w - 20, 400)));
  EXPECT_EQ(frame->PopUpColumn, 3);
  EXPECT_EQ(frame->PopUpRow, -1);
  EXPECT_FALSE(frame->Remove1->isEnabled());
  // Inserting the removed channel there puts it at the right column's end
  // and takes it off the exclusion list.
  SetChannelSelectRunner([&](TfChannelSelect& d) {
    d.ComboBox->setCurrentIndex(d.ComboBox->findText("Ch1"));
    d.btnOkClick();
    return true;
  });
  frame->Insert1Click();
  TIniDatei again(ini.File("KitChannels.ini"), false);
  section.clear();
  again.ReadSectionValues("ShowChannels_11", section);
  EXPECT_EQ(section, (Lines{"RecTime=1", "Oil=1", "Ch1=2"}));
  EXPECT_FALSE(again.ValueExists("ExcludeList_11", "Ch1"));
  EXPECT_EQ(TileNames(0), (Lines{"RecTime", "Oil", "Ch1", "Ch2"}));
}

TEST_F(KitFrameTest, ASystemThatWentWhileTheChooserWasOpenIsNotTouched) {
  Start(true, {"[ShowChannels_11]", "Oil=1"});
  frame->SetData(system, 0x11, false);
  SetChannelSelectRunner([&](TfChannelSelect& d) {
    systems.RemoveLoggerSystem(1);  // a search pass freed it meanwhile
    d.ComboBox->setCurrentIndex(d.ComboBox->findText("RecTime"));
    d.btnOkClick();
    return true;
  });
  TChannelFrame* oil = Tile(0, "Oil");
  frame->KitPopUpMenuPopup(oil, oil->mapTo(frame->PageControl, QPoint(5, 5)));
  frame->Insert1Click();
  TIniDatei check(ini.File("KitChannels.ini"), false);
  std::vector<std::string> section;
  check.ReadSectionValues("ShowChannels_11", section);
  EXPECT_EQ(section, Lines{"Oil=1"});
  // What runs later leaves the freed devices alone too.
  services.Posted.clear();
  frame->SendTransmitList();
  frame->SetValues();
  frame->GetData();
  frame->ReFresh();
  frame->SetPageByAdress(0x12);
  EXPECT_EQ(frame->DisplayAddress(), -1);
  frame->Release();
  EXPECT_TRUE(frame->DeviceArray.empty());
  EXPECT_EQ(frame->DisplaySheets->VisibleSheet(), nullptr);
}

TEST_F(KitFrameTest, PropertiesShowOnlyWhenUnlockedAndWriteTheShowType) {
  Start(true, {"[ShowChannels_11]", "Oil=0"});
  frame->SetData(system, 0x11, false);
  TChannelFrame* oil = Tile(0, "Oil");
  frame->KitPopUpMenuPopup(oil, oil->mapTo(frame->PageControl, QPoint(5, 5)));
  EXPECT_FALSE(frame->Properties->menuAction()->isVisible());
  EXPECT_FALSE(frame->HideChannelComplete->isVisible());
  KitPropertiesUnlocked = true;
  frame->KitPopUpMenuPopup(oil, oil->mapTo(frame->PageControl, QPoint(5, 5)));
  EXPECT_TRUE(frame->Properties->menuAction()->isVisible());
  EXPECT_TRUE(frame->HideChannelComplete->isVisible());
  // An analog tile of show type 4 (from -1): neither box checked.
  EXPECT_FALSE(frame->ParameterVisible->isVisible());
  EXPECT_TRUE(frame->Calibratable->isVisible());
  EXPECT_FALSE(frame->Calibratable->isChecked());
  EXPECT_FALSE(frame->ZeroSetable->isChecked());
  frame->Calibratable->trigger();  // through the menu item: now only calibratable
  TIniDatei check(ini.File("KitChannels.ini"), false);
  EXPECT_EQ(check.ReadString("ShowButFix", "Oil", ""), "3");
  EXPECT_EQ(check.ReadString("ShowButFix11", "Oil", ""), "3");
  oil = Tile(0, "Oil");
  EXPECT_EQ(oil->ShowType, 3);
  frame->KitPopUpMenuPopup(oil, oil->mapTo(frame->PageControl, QPoint(5, 5)));
  EXPECT_TRUE(frame->Calibratable->isChecked());
  frame->ZeroSetable->trigger();  // both: 0
  TIniDatei both(ini.File("KitChannels.ini"), false);
  EXPECT_EQ(both.ReadString("ShowButFix11", "Oil", ""), "0");

  oil = Tile(0, "Oil");
  frame->KitPopUpMenuPopup(oil, oil->mapTo(frame->PageControl, QPoint(5, 5)));
  EXPECT_FALSE(frame->RecordingNotSwitchable->isChecked());
  frame->RecordingNotSwitchable->trigger();
  oil = Tile(0, "Oil");
  EXPECT_FALSE(oil->OnOffAble);

  frame->KitPopUpMenuPopup(oil, oil->mapTo(frame->PageControl, QPoint(5, 5)));
  frame->HideChannelComplete->trigger();
  TIniDatei hidden(ini.File("KitChannels.ini"), false);
  EXPECT_EQ(hidden.ReadString("DoNotShow", "Oil", ""), "1");
  EXPECT_EQ(hidden.ReadString("ExcludeList_11", "Oil", ""), "1");
  EXPECT_EQ(TileNames(0), (Lines{"Ch1", "Ch2"}));
}

TEST_F(KitFrameTest, ACalibrationReachesTheCanInChannelOfTheSameNameInTheListedDevices) {
  Start(true, {"[ShowChannels_11]", "Oil=0", "[CalibrateInDevice]", "Oil=11, 12 ,zz", "[ShowChannels_12]", "Oil=0"});
  frame->SetData(system, 0x11, false);
  T_Channel* source = Device(0x11)->Channels()->GetChannel(3);
  source->Data.Status.SubTyp = 0x2;
  SetFixZeroSetWindow([&](TFixZeroSetLogic&) {
    source->Data.Calc.Multi = 7;
    source->Data.Calc.Divi = 3;
    source->Data.Calc.Offset = -12;
    source->Data.Calc.Calibration = {2.5f, 1.0f, 0.5f, 4.0f};
  });
  frame->SetData(system, 0x11, true);
  TChannelFrame* oil = Tile(0, "Oil");
  ASSERT_TRUE(oil);
  oil->SetData(oil->Channel, oil->Position, 0, true, false);
  services.Posted.clear();
  oil->ZeroButton->click();
  // The main window resolves the channel of 10000 and hands it over.
  ASSERT_EQ(Posted(10000).size(), 1u);
  const TObjectId id = Posted(10000)[0].second;
  T_Channel* resolved = ResolveChannel(systems, id);
  ASSERT_EQ(resolved, source);
  frame->CopyCalibratedFormulaIfNeeded(resolved);
  const T_Channel* target = Device(0x12)->Channels()->GetChannel(0);
  EXPECT_EQ(target->Data.Calc.Multi, 7);
  EXPECT_EQ(target->Data.Calc.Divi, 3);
  EXPECT_EQ(target->Data.Calc.Offset, -12);
  EXPECT_EQ(target->Data.Calc.Calibration, (TCalibration{2.5f, 1.0f, 0.5f, 4.0f}));
  EXPECT_TRUE(Device(0x12)->Setting.SettingChanged);
  EXPECT_FALSE(Device(0x11)->Setting.SettingChanged);  // the first item is the source
  ASSERT_EQ(Posted(1000).size(), 1u);
  EXPECT_EQ(Posted(1000)[0].second, ChannelObjectId(systems, *target));
  // The module's other channel is no CAN-in channel and stays as it was.
  EXPECT_EQ(Device(0x12)->Channels()->GetChannel(1)->Data.Calc.Multi, 1);
}

TEST_F(KitFrameTest, WithoutTheLayoutFileEverySwitchedOnChannelIsPlaced) {
  Start(true, {"[ShowChannels_11]", "Oil=1"});
  frame->FreeKitChannelsIni();
  frame->SetData(system, 0x11, true);
  EXPECT_EQ(TileNames(0), (Lines{"Ch1", "Ch2", "Oil"}));
  EXPECT_TRUE(frame->DeviceArray[0].DivideBevel->isVisibleTo(frame->DeviceArray[0].ScrollBox->widget()));
}

TEST_F(KitFrameTest, TheFullLoginSetHoldsEveryListedAddress) {
  Start(true, {"[CalibrateInDevice]", "Oil=11,12", "Speed=21,,x"});
  frame->SetFullLoginReadSet();
  for (int a : {0x11, 0x12, 0x21, 0}) EXPECT_TRUE(KitFullLoginAddresses.Contains(a)) << a;
  EXPECT_FALSE(KitFullLoginAddresses.Contains(0x13));
  KitFullLoginAddresses.Clear();
}

TEST_F(KitFrameTest, RefreshOnlyKeepsTheTilesAndClearsTheFlag) {
  Start(true);
  frame->SetData(system, 0x11, false);
  TChannelFrame* first = frame->DeviceArray[0].FrameArray[0];
  TKitFrame::KitRefreshOnly = true;
  frame->SetData(system, 0x11, false);
  EXPECT_EQ(frame->DeviceArray[0].FrameArray[0], first);
  EXPECT_FALSE(TKitFrame::KitRefreshOnly);
  // The same system with the same devices is not rebuilt either.
  frame->SetData(system, 0x12, false);
  EXPECT_EQ(frame->DeviceArray[0].FrameArray[0], first);
  EXPECT_EQ(frame->SelectedAddress, 0x12);
}

// A display found after the pages were built leaves the count of devices
// below 241 as it was: the pages are built anew all the same, because the
// system changed.
TEST_F(KitFrameTest, ADeviceThatJoinedWithoutChangingTheCountRebuildsThePages) {
  Start(true, {}, {&master, &module});
  frame->SetData(system, 0x11, false);
  EXPECT_EQ(frame->Display, nullptr);
  EXPECT_EQ(frame->DisplaySheets->VisibleSheet(), nullptr);
  // (A new tile may take the freed one's address: the old one is watched.)
  QPointer<TChannelFrame> first = frame->DeviceArray[0].FrameArray[0];
  auto dash = std::make_unique<TBasicLogger>(Device(0x11)->LoggerDataSource(), 0xF1, false);
  dash->Setting = display;
  dash->fConnected = TConnected::Via_Comm;
  dash->Setting.PointerToLogger = dash.get();
  ASSERT_EQ(systems.AddSingleLogger(std::move(dash)), 1);
  frame->SetData(system, 0x11, false);
  EXPECT_EQ(frame->Display, Device(0xF1));
  EXPECT_NE(frame->DisplaySheets->VisibleSheet(), nullptr);
  EXPECT_TRUE(first.isNull()) << "the old tiles were kept";
  EXPECT_EQ(Tabs(), (Lines{"Master", "Module"}));
}

// The user moves the display's brightness bar; a refresh of the shown
// values before the 200 ms have passed neither puts the bar back nor stops
// the send: the device gets the new brightness.
TEST_F(KitFrameTest, ARefreshKeepsABarTheUserMovedAndItsSend) {
  Start(true);
  frame->SetData(system, 0x11, false);
  frame->SetPageByAdress(0xF1);
  TKitDisplaySheets& sheets = *frame->DisplaySheets;
  ASSERT_EQ(frame->PageControl->currentWidget(), sheets.MiniDashSheet);
  QSlider* bar = sheets.MDBrightnessBar;
  ASSERT_EQ(bar->value(), 0);
  bar->setValue(40);
  ASSERT_TRUE(sheets.ScreenTimer->isActive());
  frame->UpdateDashValues();
  EXPECT_EQ(bar->value(), 40);
  EXPECT_TRUE(sheets.ScreenTimer->isActive());
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return sim.Logger(2).DisplayValues()["BR"] == "28"; }, 5000));
  // Later refreshes still leave it; once the setting took the sheet's
  // values (GetData before Apply), a refresh shows the setting again.
  frame->UpdateDashValues();
  EXPECT_EQ(bar->value(), 40);
  frame->GetData();
  EXPECT_EQ(Device(0xF1)->Setting.LoggerSetting.Display.Brightness, 40);
  StoreKitScreenValues(Device(0xF1)->Setting.LoggerSetting, TKitDashKind::Mini, {0, 50, 0, 0});
  frame->UpdateDashValues();
  EXPECT_EQ(bar->value(), 50);
}

TEST_F(KitFrameTest, TheMemoryLineAndTheDownloadButton) {
  Start(true);
  frame->SetData(system, 0x11, false);
  frame->RecordedTime = 125;
  frame->MaxRecordingTime = 100;
  frame->ShowMemoryState();
  EXPECT_EQ(frame->MaxRecordingTime, 125);
  EXPECT_EQ(frame->MemoryLabel->text().toStdString(), SecondsToText(125) + " / " + SecondsToText(125));
  EXPECT_TRUE(frame->DownloadButton->isEnabled());  // recorded time above 0
  frame->RecordedTime = 0;
  Device(0x11)->Setting.LoggerSetting.Memory.Pointer = 1;
  frame->ShowMemoryState();
  EXPECT_FALSE(frame->DownloadButton->isEnabled());
  Device(0x11)->Setting.LoggerSetting.Memory.AktBank = 1;
  frame->ShowMemoryState();
  EXPECT_TRUE(frame->DownloadButton->isEnabled());
  Device(0x11)->fConnected = TConnected::Via_File;
  frame->ShowMemoryState();
  EXPECT_FALSE(frame->DownloadButton->isEnabled());
  frame->DownloadButton->setText("Memory&dump");
  frame->DownloadButton->setEnabled(true);
  frame->ShowMemoryState();
  EXPECT_TRUE(frame->DownloadButton->isEnabled());  // left alone in the dump mode
}

// The boxes of the display, table and compensation sheets and the bottom
// panel follow the frame's width.
TEST(KitFrameResize, SheetBoxesAndBottomPanelArePlacedByTheirRules) {
  for (int width : {900, 1201}) {
    SCOPED_TRACE(width);
    TKitFrame frame;
    frame.resize(width, 700);
    frame.show();
    QCoreApplication::processEvents();
    frame.FrameResize();
    const int w = frame.DisplaySheets->MiniDashSheet->width();
    ASSERT_GT(w, 400);
    for (TKitDashKind kind : {TKitDashKind::Mini, TKitDashKind::Big, TKitDashKind::Midi}) {
      const QGroupBox* screen = frame.DisplaySheets->ScreenBox(kind);
      const QGroupBox* shift = frame.DisplaySheets->ShiftLightBox(kind);
      ASSERT_TRUE(screen && shift);
      // Centred: as much room left as right (one pixel for an odd rest).
      const int screenRight = w - screen->x() - screen->width();
      EXPECT_GE(screenRight - screen->x(), 0);
      EXPECT_LE(screenRight - screen->x(), 1);
      const int shiftRight = w - shift->x() - shift->width();
      EXPECT_GE(shiftRight - shift->x(), 0);
      EXPECT_LE(shiftRight - shift->x(), 1);
      EXPECT_EQ(shift->y(), screen->y() + screen->height() + 10);
    }
    const int miniShiftLeft = frame.DisplaySheets->ShiftLightBox(TKitDashKind::Mini)->x();
    EXPECT_EQ(frame.TableSheets->TempTableGroup->x(), miniShiftLeft);
    EXPECT_EQ(frame.TableSheets->TrackPosTableGroup->x(), miniShiftLeft);
    const QGroupBox* temp = frame.TableSheets->TempCompBox;
    const int tempRight = w - temp->x() - temp->width();
    EXPECT_GE(tempRight - temp->x(), 0);
    EXPECT_LE(tempRight - temp->x(), 1);

    const int panel = frame.BottomPanel->width();
    EXPECT_EQ(panel, width);
    EXPECT_EQ(frame.DownloadButton->x(), 10);
    EXPECT_EQ(frame.EmptyButton->x() + frame.EmptyButton->width(), panel - 10);
    for (const QWidget* middle : {static_cast<const QWidget*>(frame.ProgressBar),
                                  static_cast<const QWidget*>(frame.MemoryLabel)}) {
      const int right = panel - middle->x() - middle->width();
      EXPECT_GE(right - middle->x(), 0);
      EXPECT_LE(right - middle->x(), 1);
      EXPECT_GT(middle->width(), 0);
    }
  }
}

}  // namespace KitFrameTestFile
