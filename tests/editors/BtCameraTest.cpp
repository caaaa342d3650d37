// Bluetooth and action camera groups: rows and state texts, connect and
// start requests, camera option reactions, channel choice and the trigger
// channel's store.
#include <gtest/gtest.h>

#include "editors/interface/BtCamera.h"
#include "editors/interface/InterfaceEditModel.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Setting.h"

namespace BtCameraTestFile {

std::string T(int id) { return "T" + std::to_string(id); }

TEST(BtCamera, PeripheralAndServiceRows) {
  TBtCentralInterface c;
  TBtSinglePeripheralDevice p;
  p.Typ = 1;
  p.ConnectionStatus = 0x10;
  p.Name = "Watch";
  p.CentralHwAdress = "AA:BB";
  c.Peripherals = {p};
  // The status is shown as eight hexadecimal digits: 0x10 reads 00000010, not 16.
  EXPECT_EQ(BtCentralRows(c), (std::vector<std::array<std::string, 4>>{{"00000001", "Watch", "00000010", "AA:BB"}}));

  // The text ids do not follow the state order: 3 and 5 have their own texts, while 2, 4 and the
  // out-of-range -1 share 4200004.
  struct Row {
    int State, Text;
  } states[] = {{0, 4200000}, {1, 4200001}, {2, 4200004}, {3, 4200002}, {4, 4200004}, {5, 4200003}, {-1, 4200004}};
  for (const Row& r : states) EXPECT_EQ(BtServiceStateText(r.State), r.Text) << r.State;
  EXPECT_EQ(BtServiceTypeText(1), "SPP-Service");
  EXPECT_EQ(BtServiceTypeText(2), "GoPro-Service");
  EXPECT_EQ(BtServiceTypeText(3), "Unknown type");
  TBtPeripheralInterface per;
  p.Typ = 2;
  p.ConnectionStatus = 4;
  per.Services = {p};
  EXPECT_EQ(BtServiceRows(per, T), (std::vector<std::array<std::string, 3>>{{"GoPro-Service", "Watch", "T4200004"}}));
}

TEST(BtCamera, RequestsAndServiceNames) {
  std::vector<TBtSinglePeripheralDevice> d(2);
  // A higher bit is set beforehand to show that a request changes bit 0 alone: 0x10 becomes 0x11
  // and returns to 0x10.
  d[1].ConnectionStatus = 0x10;
  EXPECT_TRUE(SetBtRequest(d, 1, true));
  EXPECT_EQ(d[1].ConnectionStatus, 0x11);
  EXPECT_TRUE(SetBtRequest(d, 1, false));
  EXPECT_EQ(d[1].ConnectionStatus, 0x10);
  // Index 2 is one past the end of two devices; it is refused just like a negative index.
  EXPECT_FALSE(SetBtRequest(d, 2, true));
  EXPECT_FALSE(SetBtRequest(d, -1, true));
  std::vector<TBtSinglePeripheralDevice> none;
  EXPECT_FALSE(SetBtRequest(none, 0, true));
  TBtPeripheralInterface p;
  p.Services.resize(1);
  // An overlong name still counts as a successful edit; 140 characters are cut to 128.
  EXPECT_TRUE(EditBtServiceName(p, 0, std::string(140, 'n')));
  EXPECT_EQ(p.Services[0].Name.str(), std::string(128, 'n'));
  EXPECT_FALSE(EditBtServiceName(p, 1, "x"));
}

TEST(BtCamera, OptionReactionsAndChannelText) {
  EXPECT_TRUE(CameraVideoMode("video"));
  EXPECT_FALSE(CameraVideoMode("Photo"));
  // Both conditions must hold, video mode and the channels profile, and letter case does not
  // matter in either.
  EXPECT_TRUE(CameraSelectChannels("Video", "channels"));
  EXPECT_FALSE(CameraSelectChannels("Photo", "CHANNELS"));
  EXPECT_FALSE(CameraSelectChannels("VIDEO", "Simple"));
  EXPECT_EQ(SelectedChannelsText({}), "-none-");
  EXPECT_EQ(SelectedChannelsText({1, 4}), "1, 4");
}

TSetting CameraSetting() {
  TSetting s;
  AddInterface(s.InterfaceSetting, 10);
  T_Channels& c = s.ChannelSetting.emplace();
  c.SetLength(3);
  const char* names[] = {"Speed", "Rpm", "GOPRO_TRIGGER"};
  for (int i = 0; i < 3; ++i) {
    TLoggerChannel& d = c[i]->Data;
    d.Name.Name = names[i];
    d.Status.Typ = ChTypAnalog;
    d.Status.Resolution = 16;
    d.Calc.Calibration = {2, 0, 0, 1};  // value = 2 x digits
    // Channel numbers start at 1 while list positions start at 0, so Rpm is position 1 but number
    // 2. P3 holds a position; the recorded channels are numbers.
    d.User.ChannelNr = i + 1;
  }
  c[0]->Data.Name.Dimension = "km/h";
  c[1]->Data.Name.Dimension = "1/min";
  auto& trigger = c[2]->Data;
  trigger.Params.P3 = 7;        // beyond the list
  trigger.Params.P1 = 123456;
  // One digit equals one unit here, unlike the factor 2 of the other channels, so a stored
  // threshold reveals whose calibration was used.
  trigger.Calc.Calibration = {1, 0, 0, 1};
  return s;
}

TEST(BtCamera, TriggerLoadAndStore) {
  TSetting s = CameraSetting();
  TTriggerView v;
  ASSERT_TRUE(LoadTrigger(s, v));
  // P3 is 7 but the list has three channels, so loading succeeds with no channel chosen and no
  // unit.
  EXPECT_EQ(v.Index, -1);
  EXPECT_EQ(v.Unit, "");
  EXPECT_EQ(TriggerItems(s)[1], "Rpm  (2: " + ChannelTypeText(ChTypAnalog) + ")");

  TParams& p = s.ChannelSetting->GetObject(2)->Data.Params;
  // None chosen: P3 := 0, P1 untouched.
  StoreGoProTrigger(s, -1, 50);
  EXPECT_EQ(p.P3, 0);
  EXPECT_EQ(p.P1, 123456);
  struct Row {
    int Index;
    double Value;
    std::int32_t P1;
  } rows[] = {
      {0, 10.0, 5},           // the chosen channel's digits: 10 / 2
      {1, 5.0, 2},            // 2.5 to the even neighbour
      {1, 7.0, 4},            // 3.5 likewise
      {5, 7.5, 8},            // beyond the list: the trigger's own calibration, 7.5 -> 8
      {5, 6.5, 6},
      {5, 3e9, 0},            // outside an Integer
      {5, -2147483648.0, 0},  // the limits themselves are outside
  };
  // The rows share one record, so each store must replace what the previous one left: 3e9 has to
  // turn the 6 before it into 0.
  for (const Row& r : rows) {
    StoreGoProTrigger(s, r.Index, r.Value);
    // The position is stored as given, even 5, which is beyond the list.
    EXPECT_EQ(p.P3, r.Index);
    EXPECT_EQ(p.P1, r.P1) << r.Index << " " << r.Value;
  }
  // A calibration that cannot be inverted stores 0.
  s.ChannelSetting->GetObject(2)->Data.Calc.Calibration = {0, 1, 0, 1};
  // With a factor of 0 the digits no longer influence the value, so no digits lead back to 3.0.
  StoreGoProTrigger(s, 5, 3.0);
  EXPECT_EQ(p.P1, 0);

  p.P3 = 1;
  p.P1 = 3;
  // The view still holds -1 and an empty unit from the first load; both must be overwritten.
  ASSERT_TRUE(LoadTrigger(s, v));
  EXPECT_EQ(v.Index, 1);
  EXPECT_EQ(v.Unit, "1/min");
  // Without a trigger channel there is nothing to load or store.
  TSetting none;
  none.ChannelSetting.emplace();
  EXPECT_FALSE(LoadTrigger(none, v));
  StoreGoProTrigger(none, 0, 1);
}

TEST(BtCamera, ChannelDialogItems) {
  TSetting s = CameraSetting();
  // These are channel numbers: 3 ticks the item at position 2, and 9 matches no channel, so it
  // adds no item.
  auto items = GoProChannelItems(s, {3, 9});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Text, "Speed   (1)");
  EXPECT_FALSE(items[0].Ticked);
  EXPECT_TRUE(items[2].Ticked);
  items[0].Ticked = true;
  // Numbers come back in list order, from the ticked items alone, so the unmatched 9 is gone.
  EXPECT_EQ(GoProChannelNumbers(items), (std::vector<std::int32_t>{1, 3}));
  for (auto& i : items) i.Ticked = false;
  EXPECT_TRUE(GoProChannelNumbers(items).empty());
}

TEST(BtCamera, CameraGroupInTheEditorModel) {
  TSetting s = CameraSetting();
  TInterface& i = s.InterfaceSetting[0].Data;
  i.Name = "Cam";
  auto& g = std::get<TGoProInterface>(i.Additional);
  g.ModeOptions = {"Video", "Photo"};
  g.CameraMode = 1;  // photo
  g.ProfileOptions = {"Simple", "Channels"};
  g.Profile = 1;
  g.PhotoOptions = {"12MP"};
  g.CameraStatus = 0x2AB;
  g.SerialNumber = "S1";
  g.HwAddress = "H1";
  TInterfaceEditModel m;
  m.Text = T;
  int reports = 0;
  m.ReportChange = [&] { ++reports; };
  m.Load(s, i);
  EXPECT_EQ(m.Control("CameraStateLabel")->Text, "2AB");
  EXPECT_EQ(m.Control("SerialLabel")->Text, "S1   -   H1");
  EXPECT_FALSE(m.Control("ProfileBox")->Enabled);
  EXPECT_TRUE(m.Control("PhotoResolutionBox")->Enabled);
  // The profile is already the channels one, but photo mode alone keeps the selection disabled;
  // switching to video below is enough to enable it.
  EXPECT_FALSE(m.SelectChannelsEnabled);
  EXPECT_FALSE(m.Control("BaudRateBox")->Visible);
  EXPECT_EQ(m.Control("SelectedChannelsLabel")->Text, "-none-");
  m.EditIndex("CameraModeBox", 0);
  EXPECT_TRUE(m.Control("ProfileBox")->Enabled);
  EXPECT_FALSE(m.Control("PhotoResolutionBox")->Enabled);
  EXPECT_TRUE(m.SelectChannelsEnabled);
  m.EditIndex("TriggerChannelBox", 0);
  EXPECT_EQ(m.Control("TriggerUnitLabel")->Text, "km/h");
  m.EditText("TriggerValueEdit", "10");
  m.SetRecordChannels({2});
  EXPECT_EQ(m.Control("SelectedChannelsLabel")->Text, "2");
  // One report for each of the four edits: mode, trigger channel, trigger value and recorded
  // channels. Loading reports nothing.
  EXPECT_EQ(reports, 4);

  TInterface stored = i;
  m.Store(stored, 1000);
  auto& sg = std::get<TGoProInterface>(stored.Additional);
  EXPECT_EQ(sg.CameraMode, 0);
  EXPECT_EQ(sg.Profile, 1);
  EXPECT_EQ(sg.RecordChannels, (std::vector<std::int32_t>{2}));
  m.StoreTrigger(s);
  EXPECT_EQ(s.ChannelSetting->GetObject(2)->Data.Params.P3, 0);
  // The entered 10 is converted with the calibration of Speed, 2 per digit, giving 5.
  EXPECT_EQ(s.ChannelSetting->GetObject(2)->Data.Params.P1, 5);

  // A store without an edit: a trigger beyond the list (7) shows no channel
  // and is stored as none chosen, P3 0, its threshold kept; one in the list
  // (1, Rpm) stays with its threshold as it was, not the rounded shown one.
  const struct Row {
    std::int32_t p3, p1;
    std::int32_t storedP3;
  } rows[] = {{7, 123456, 0}, {1, 12345, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.p3);
    // A new setting for each row keeps the previous row's store out of the next check.
    TSetting fresh = CameraSetting();
    fresh.ChannelSetting->GetObject(2)->Data.Params.P3 = row.p3;
    fresh.ChannelSetting->GetObject(2)->Data.Params.P1 = row.p1;
    TInterfaceEditModel view;
    view.Load(fresh, fresh.InterfaceSetting[0].Data);
    view.StoreTrigger(fresh);
    EXPECT_EQ(fresh.ChannelSetting->GetObject(2)->Data.Params.P3, row.storedP3);
    EXPECT_EQ(fresh.ChannelSetting->GetObject(2)->Data.Params.P1, row.p1);
  }
}

TEST(BtCamera, CentralNameIsWrittenCut) {
  TSetting s;
  AddInterface(s.InterfaceSetting, 8).Name = "Old";
  TInterfaceEditModel m;
  m.Load(s, s.InterfaceSetting[0].Data);
  EXPECT_EQ(m.Control("BtNameEdit")->Text, "Old");
  m.EditText("BtNameEdit", std::string(40, 'b'));
  TInterface stored = s.InterfaceSetting[0].Data;
  m.Store(stored, 0);
  // This name is limited to 32 characters, not the 128 of a service name.
  EXPECT_EQ(stored.Name.str(), std::string(32, 'b'));
}

}  // namespace BtCameraTestFile
