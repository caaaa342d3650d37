// The interface editor: what viewing an interface leaves alone, which field
// each control writes, the "Hide CAN parameter" question, and the docked
// editor's states against the logger's own records (a logger that went away
// is not written).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTableWidget>
#include <QLineEdit>
#include <QTabWidget>
#include <deque>
#include <memory>

#include "comm/BasicLogger.h"
#include "comm/LoggerDataSource.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "frame/FrameWidgets.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/interface/InterfaceEditModel.h"
#include "editors/interface/SendIdPage.h"
#include "editors/interface/InterfaceModal.h"
#include "editors/interface/Sio2CanDialogs.h"
#include <QTimer>
#include <QRadioButton>
#include <QLabel>
#include "settings/Channel.h"
#include "platform/UiService.h"
#include "settings/Setting.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/editors/WidgetSuite.h"

namespace InterfaceEditTestFile {


// Gives every text number a recognisable string, so the expectations can name the number: text
// 1000014 reads "T1000014".
std::string T(int id) { return "T" + std::to_string(id); }

// An interface of a kind with a non-default value in every field, values no
// list item shows and values wider than their field.
TInterface Filled(int kind) {
  TInterface i;
  i.Typ = kind;
  // Sets bits 0 to 12, so the bits that mark an option as supported, such as bit 10 for listen
  // only, do not hide a control by being clear.
  i.SubTyp = 0x1FFF;
  // Sets bits 0, 2, 6, 7 and 10. By the controls tested below, that ticks termination, 29-bit
  // identifiers, hidden CAN parameters, routing and listen only, and leaves the filter (bit 3) and
  // polling (bit 9) off.
  i.ModeNew = 0x4C5;
  i.StatusNew = 3;
  i.Baudrate = 333;  // no list offers it
  i.ReceivedMSG_Ok = 11;
  i.ReceivedMSG_Bad = 12;
  i.Name = "If";
  // Selects the record type for the kind. It has to come before the switch, because std::get
  // throws when the variant holds another type.
  i.Additional = MakeInterfaceRecord(kind);
  switch (kind) {
    case 1: {
      auto& c = std::get<TCanInterface>(i.Additional);
      c.GlobalMaskShort = 0x123456;  // wider than its four digits
      c.GlobalMaskLong = 0x1FFFFFFF;
      c.MaskLastMessage = 0x7FF;
      // The field shows the second byte first, so this pair reads "1C03".
      c.BitTimingRegister = {0x03, 0x1C};
      c.BaseCanId = 0x12345;
      c.CanParam = 9;
      c.SendCycleTime = 3000;  // 333 Hz: no item
      c.MaxIdsPerCycle = 5;
      c.CurIdsPerCycle = 9;  // beyond the list
      c.HasCycleData = true;
      c.SendIds = {0x100, 0x200};
      c.RoutingIds = {0x40000100};
      c.CanLoad.Received = true;
      c.CanLoad.BusLoad = 7;
      break;
    }
    case 2: {
      auto& s = std::get<TSerialInterface>(i.Additional);
      s.FrameHeader = 1;
      s.SioToCanId = 0x1234;  // wider than three digits
      s.CanToSioId = 0x22;
      s.RoutingInterface = 7;  // beyond the list
      s.HasSioSetting = true;
      s.XonXoff = 2;
      s.RtsCts = 6;
      s.SioBufferSize = 4096;
      // Counted in tenths of a millisecond: 25 is shown as "2.5 ms".
      s.SioWaitTime = 25;
      break;
    }
    case 3: {
      auto& t = std::get<TTcpInterface>(i.Additional);
      t.Gateway = {192, 168, 0, 1};
      t.IpAddress = {192, 168, 0, 10};
      t.SubnetMask = {255, 255, 255, 0};
      t.MacAddress = {1, 2, 3, 4, 5, 6};
      t.TimeOut = 1000;  // below what a typed time-out is raised to
      t.TcpParam1 = 4;
      break;
    }
    case 4: {
      auto& r = std::get<TRadioInterface>(i.Additional);
      // RadioChannelCount below is 10, so the channel box offers ten items and has none for this
      // number.
      r.RadioChannel = 70;  // beyond the channel list
      r.BaseFrequency = 868;
      r.TransmitPower = -7;  // no power item
      r.ModulationMode = 5;  // beyond the two names
      r.ModulationList = "FSK,GFSK";
      r.RadioList3 = {0x1234};
      r.RadioBaudRates = {125, 500};
      r.RadioChannelCount = 10;
      r.HasChannelCount = true;
      r.TransmitPowers = {0, 10};
      break;
    }
    case 5:
    case 6: {
      // The record of kind 6 derives from that of kind 5, so a reference to the base part lets
      // both kinds share the assignments below. Only the send identifiers of kind 6 need its own
      // type.
      TCcpInterface& c = kind == 5 ? std::get<TCcpInterface>(i.Additional)
                                   : static_cast<TCcpInterface&>(std::get<TCcpVariantInterface>(i.Additional));
      c.ModuleAddress = 0x12345;
      c.ReceiveId = 0x7E1;
      c.SendId = 0x7E0;
      // The two lowest bits are zero, which matches neither byte order. Choosing Intel later sets
      // them to 2 and must keep the rest: 0x18 becomes 0x1A.
      c.CcpFormat = 0x18;  // no byte order, bit 3 set
      c.BurstMode = true;
      c.DaqIds = {1};
      c.Routes = {5};
      if (kind == 6) std::get<TCcpVariantInterface>(i.Additional).SendIds = {0x300};
      break;
    }
    case 7: {
      auto& g = std::get<TGsmInterface>(i.Additional);
      g.ProviderPin = "1234";
      g.ProviderAddress = "apn";
      g.ProviderPassword = "secret";
      g.FtpPort = "21";
      g.FtpFileName = "f";
      break;
    }
    case 10: {
      auto& g = std::get<TGoProInterface>(i.Additional);
      g.CameraMode = 3;
      g.Appearance = "cam";
      g.RecordChannels = {4};
      break;
    }
    // The kinds without a case keep the common fields above and a default record.
    default: break;
  }
  return i;
}

// Puts the interface under test at position 0, followed by a CAN and a TCP interface that a serial
// interface can route to. The routing list leaves out the edited interface, so its item 0 is
// position 1 and its item 1 is position 2.
TSetting SettingWith(const TInterface& i) {
  TSetting s;
  // The send frequencies offered are this rate divided by 1, 2, 4 and so on up to 128, so the
  // expected lists depend on it.
  s.LoggerSetting.SamplingRate = 1000;
  s.InterfaceSetting.resize(3);
  s.InterfaceSetting[0].Data = i;
  s.InterfaceSetting[1].Data.Typ = 1;
  s.InterfaceSetting[1].Data.Name = "CAN 1";
  s.InterfaceSetting[2].Data.Typ = 3;
  s.InterfaceSetting[2].Data.Name = "Net";
  return s;
}

TInterfaceEditModel Loaded(const TSetting& s, int* reports = nullptr) {
  TInterfaceEditModel m;
  m.Text = T;
  // Installed before Load, so a change reported while the controls are being filled is counted
  // too. The counter belongs to the caller and must outlive the returned model.
  if (reports) m.ReportChange = [reports] { ++*reports; };
  m.Load(s, s.InterfaceSetting[0].Data);
  return m;
}


// Loading and storing without an edit must give back the identical record, even where a control
// cannot show the value: a baud rate of 333 has no list item, and still 333 must be stored and not
// an empty choice.
TEST(InterfaceEditModel, ShowThenStoreLeavesEveryKindUnchanged) {
  for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
    SCOPED_TRACE(kind);
    TSetting s = SettingWith(Filled(kind));
    int reports = 0;
    TInterfaceEditModel m = Loaded(s, &reports);
    TInterface stored = s.InterfaceSetting[0].Data;
    m.Store(stored, s.LoggerSetting.SamplingRate);
    EXPECT_EQ(stored, s.InterfaceSetting[0].Data);
    EXPECT_EQ(reports, 0);
  }
}

TEST(InterfaceEditModel, KindsShowTheirTypeGroupsAndPages) {
  struct Row {
    int kind;
    std::string type;
    std::string group;   // the kind's own group
    bool baud, canIds, daq, routing, load;
  };
  const Row rows[] = {
      // listen only supported and on (SubTyp and ModeNew bit 10): no CAN-IDs page
      {1, "T1000014", " CAN ", true, false, false, true, true},
      {2, "T1000013", "SIO- CAN-Routing", true, false, false, false, false},
      {3, "T1000016", "TCP/IP", false, false, false, false, false},
      {4, "T1000017", " Radio ", true, true, false, false, false},
      {5, "T1000018", " CCP ", true, false, true, true, false},
      {6, "T1000018 V2", " CCP ", true, true, true, true, false},
      {7, "GSM", "GSM", false, false, false, false, false},
      {11, "unknown", " General ", false, false, false, false, false},
  };
  // Beyond the type text and the group, the row fixes which pages are open. Kinds 5 and 6 differ
  // just in the type text and the CAN-IDs page, which kind 6 has in addition.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    TSetting s = SettingWith(Filled(r.kind));
    TInterfaceEditModel m = Loaded(s);
    EXPECT_EQ(m.TypeText, r.type);
    EXPECT_NE(std::find(m.Groups.begin(), m.Groups.end(), r.group), m.Groups.end());
    EXPECT_EQ(m.Control("BaudRateBox")->Visible, r.baud);
    EXPECT_EQ(m.PageVisible[epCanIds], r.canIds);
    EXPECT_EQ(m.PageVisible[epDaq], r.daq);
    EXPECT_EQ(m.PageVisible[epRouting], r.routing);
    EXPECT_EQ(m.PageVisible[epCanLoad], r.load);
  }
  // The Bluetooth and camera kinds hide the general group.
  for (int kind : {8, 9, 10}) {
    TSetting s = SettingWith(Filled(kind));
    // The control belongs to a temporary model, which lives until the end of this statement. Its
    // pointer must not be kept beyond it.
    EXPECT_FALSE(Loaded(s).Control("RoutingBox")->Visible);
  }
}

// Checks how stored values turn into texts, list items and ticks, mostly with the values from
// Filled that do not fit their control.
TEST(InterfaceEditModel, LoadedTexts) {
  {
    TSetting s = SettingWith(Filled(1));
    TInterfaceEditModel m = Loaded(s);
    EXPECT_EQ(m.Control("BTRFeld")->Text, "1C03");
    // The value is wider than the field's four digits and is still shown whole. Cutting it would
    // store a different mask.
    EXPECT_EQ(m.Control("GMSFeld")->Text, "123456");
    // 333 is not among the rates offered, so nothing is selected.
    EXPECT_EQ(m.Control("BaudRateBox")->Index, -1);
    // 1000 / 1, 2, 4 ... 128
    EXPECT_EQ(m.Control("FrameCycleFreqBox")->Items,
              (std::vector<std::string>{"1000", "500", "250", "125", "62", "31", "15", "7"}));
    // The list runs from 0 to MaxIdsPerCycle, so a maximum of 5 gives six items. The stored count
    // of 9 has no item among them.
    EXPECT_EQ(m.Control("CurrentIDPerFrameBox")->Items.size(), 6u);  // "0" to "5"
    // SubTyp bit 2 set, ModeNew bit 2 set; bit 3 off in ModeNew 0x4C5.
    EXPECT_TRUE(m.Control("LongCanBox")->Checked);
    EXPECT_FALSE(m.Control("FilterBox")->Checked);
  }
  {
    TSetting s = SettingWith(Filled(2));
    TInterfaceEditModel m = Loaded(s);
    EXPECT_EQ(m.Control("SioRoutingBox")->Items, (std::vector<std::string>{"CAN 1", "Net"}));
    // The stored routing position is 7, beyond the three interfaces, so no item is chosen.
    EXPECT_EQ(m.Control("SioRoutingBox")->Index, -1);
    EXPECT_EQ(m.Control("WaitTimeLabel")->Text, "2.5 ms");
  }
  {
    TSetting s = SettingWith(Filled(3));
    EXPECT_EQ(Loaded(s).Control("MACLabel")->Text, "01:02:03:04:05:06");
  }
  {
    TSetting s = SettingWith(Filled(4));
    TInterfaceEditModel m = Loaded(s);
    EXPECT_EQ(m.Control("BaudRateBox")->Items, (std::vector<std::string>{"125", "500"}));
    EXPECT_EQ(m.Control("BaudRateBox")->Caption, "T1009");
    EXPECT_EQ(m.Control("OpModeBox")->Items, (std::vector<std::string>{"FSK", "GFSK"}));
    // With a channel count present, the free entry field gives way to a list with one item for
    // each of the ten channels.
    EXPECT_FALSE(m.Control("RFChannelEdit")->Visible);
    EXPECT_EQ(m.Control("RFChannelNrBox")->Items.size(), 10u);
    // An empty rate list offers four rates under text 1007.
    std::get<TRadioInterface>(s.InterfaceSetting[0].Data.Additional).RadioBaudRates.clear();
    // The list was emptied in the setting, not in the model, so the model has to be loaded again
    // to see it.
    m = Loaded(s);
    EXPECT_EQ(m.Control("BaudRateBox")->Items, (std::vector<std::string>{"125", "250", "500", "1000"}));
    EXPECT_EQ(m.Control("BaudRateBox")->Caption, "T1007");
  }
  {
    TSetting s = SettingWith(Filled(7));
    TInterfaceEditModel m = Loaded(s);
    EXPECT_TRUE(m.Control("P_PinEdit")->Masked);
    EXPECT_TRUE(m.Control("P_PasswordEdit")->Masked);
    EXPECT_TRUE(m.Control("FTP_PasswordEdit")->Masked);
    EXPECT_FALSE(m.Control("FTP_PathEdit")->Masked);
  }
}

// Each row edits a single control and describes the change it should make to the loaded record.
// The whole record is compared afterwards, so a control that also touches another field fails the
// test.
TEST(InterfaceEditModel, AnEditedControlWritesItsFieldOnly) {
  struct Row {
    int kind;
    std::string control;
    std::string text;  // typed text, or "#n" for list item n, "+"/"-" for a box
    std::function<void(TInterface&)> expect;  // the change on the loaded record
  };
  // These helpers return references into the variant, so the lambdas in the table can assign to
  // one field of the expected record.
  auto can = [](TInterface& i) -> TCanInterface& { return std::get<TCanInterface>(i.Additional); };
  auto ccp = [](TInterface& i) -> TCcpInterface& { return std::get<TCcpInterface>(i.Additional); };
  auto tcp = [](TInterface& i) -> TTcpInterface& { return std::get<TTcpInterface>(i.Additional); };
  auto radio = [](TInterface& i) -> TRadioInterface& { return std::get<TRadioInterface>(i.Additional); };
  auto sio = [](TInterface& i) -> TSerialInterface& { return std::get<TSerialInterface>(i.Additional); };
  auto gsm = [](TInterface& i) -> TGsmInterface& { return std::get<TGsmInterface>(i.Additional); };
  const Row rows[] = {
      {1, "BaudRateBox", "#3", [](TInterface& i) { i.Baudrate = 250; }},
      {1, "BaudRateBox", "#0", [](TInterface& i) { i.Baudrate = 0; }},
      {1, "RoutingBox", "-", [](TInterface& i) { i.ModeNew &= ~0x80; }},
      {1, "GMSFeld", "7FF", [&](TInterface& i) { can(i).GlobalMaskShort = 0x7FF; }},
      {1, "GMLFeld", "1FFFFFF0", [&](TInterface& i) { can(i).GlobalMaskLong = 0x1FFFFFF0; }},
      {1, "BTRFeld", "2B05", [&](TInterface& i) { can(i).BitTimingRegister = {0x05, 0x2B}; }},
      {1, "CanIDFeld", "100", [&](TInterface& i) { can(i).BaseCanId = 0x100; }},
      {1, "TerminateBox", "-", [](TInterface& i) { i.ModeNew &= ~0x1; }},
      {1, "FilterBox", "+", [](TInterface& i) { i.ModeNew |= 0x8; }},
      {1, "ListenOnlyBox", "-", [](TInterface& i) { i.ModeNew &= ~0x400; }},
      // 1000000 div 250
      {1, "FrameCycleFreqBox", "#2", [&](TInterface& i) { can(i).SendCycleTime = 4000; }},
      {1, "CurrentIDPerFrameBox", "#4", [&](TInterface& i) { can(i).CurIdsPerCycle = 4; }},
      {2, "SioCanIdEdit", "123", [&](TInterface& i) { sio(i).SioToCanId = 0x123; }},
      {2, "CanSioIdEdit", "7FF", [&](TInterface& i) { sio(i).CanToSioId = 0x7FF; }},
      // item 1 is the interface at position 2 of the setting
      {2, "SioRoutingBox", "#1", [&](TInterface& i) { sio(i).RoutingInterface = 2; }},
      {2, "XonXoffBox", "+", [&](TInterface& i) { sio(i).XonXoff = 1; }},
      {2, "RtsCtsBox", "#3", [&](TInterface& i) { sio(i).RtsCts = 3; }},
      {2, "SioBufferSizeEdit", "512", [&](TInterface& i) { sio(i).SioBufferSize = 512; }},
      {2, "SioWaitTimeEdit", "100", [&](TInterface& i) { sio(i).SioWaitTime = 100; }},
      {3, "IPFeld2", "100", [&](TInterface& i) { tcp(i).IpAddress[1] = 100; }},
      {3, "GateFeld4", "254", [&](TInterface& i) { tcp(i).Gateway[3] = 254; }},
      {3, "MaskFeld3", "0", [&](TInterface& i) { tcp(i).SubnetMask[2] = 0; }},
      {3, "IPFeld1", "256", [](TInterface&) {}},  // out of range: unchanged
      {3, "TimeOutEdit", "1", [&](TInterface& i) { tcp(i).TimeOut = 5000; }},
      {3, "TimeOutEdit", "2000", [&](TInterface& i) { tcp(i).TimeOut = 5000; }},
      {3, "TimeOutEdit", "4999", [&](TInterface& i) { tcp(i).TimeOut = 5000; }},
      {3, "TimeOutEdit", "5000", [&](TInterface& i) { tcp(i).TimeOut = 5000; }},
      {3, "TimeOutEdit", "0", [&](TInterface& i) { tcp(i).TimeOut = 0; }},
      {3, "TimeOutEdit", "9000", [&](TInterface& i) { tcp(i).TimeOut = 9000; }},
      {4, "OpModeBox", "#1", [&](TInterface& i) { radio(i).ModulationMode = 2; }},
      {4, "RFTransmitPowerBox", "#1", [&](TInterface& i) { radio(i).TransmitPower = 10; }},
      {4, "RFChannelNrBox", "#9", [&](TInterface& i) { radio(i).RadioChannel = 9; }},
      {4, "BaudRateBox", "#1", [](TInterface& i) { i.Baudrate = 500; }},
      {5, "CCPModulAddressEdit", "20", [&](TInterface& i) { ccp(i).ModuleAddress = 0x20; }},
      {5, "CCPReceiveIDEdit", "1FFFFFFF", [&](TInterface& i) { ccp(i).ReceiveId = 0x1FFFFFFF; }},
      {5, "CCPSendIDEdit", "600", [&](TInterface& i) { ccp(i).SendId = 0x600; }},
      // Intel is byte order 2; the other bits stay.
      {5, "CCPFormatGroup", "#1", [&](TInterface& i) { ccp(i).CcpFormat = 0x1A; }},
      {5, "BurstBox", "-", [&](TInterface& i) { ccp(i).BurstMode = false; ccp(i).CcpFormat = 0x18 & ~0x4; }},
      {5, "PollingBox", "+", [](TInterface& i) { i.ModeNew |= 0x200; }},
      {5, "CCPTerminateBox", "-", [](TInterface& i) { i.ModeNew &= ~0x1; }},
      {5, "CCPLongCanBox", "-", [](TInterface& i) { i.ModeNew &= ~0x4; }},
      {7, "P_AddressEdit", std::string(70, 'a'), [&](TInterface& i) { gsm(i).ProviderAddress = std::string(64, 'a'); }},
      {7, "P_PinEdit", "123456789", [&](TInterface& i) { gsm(i).ProviderPin = "12345678"; }},
      {7, "FTP_PortEdit", "2121212", [&](TInterface& i) { gsm(i).FtpPort = "21212"; }},
      {7, "FTP_PasswordEdit", "pw", [&](TInterface& i) { gsm(i).FtpPassword = "pw"; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.control + " " + r.text.substr(0, 10));
    TSetting s = SettingWith(Filled(r.kind));
    int reports = 0;
    TInterfaceEditModel m = Loaded(s, &reports);
    ASSERT_NE(m.Control(r.control), nullptr);
    // The first character chooses the kind of edit: "#3" selects list item 3, a lone "+" or "-"
    // ticks or clears a box, and anything else is typed as text.
    if (r.text[0] == '#') m.EditIndex(r.control, std::stoi(r.text.substr(1)));
    else if (r.text == "+" || r.text == "-") m.EditBox(r.control, r.text == "+");
    else m.EditText(r.control, r.text);
    // One report is due for each edit, even in the row that types 256 into an address byte, where
    // the record itself stays the same.
    EXPECT_EQ(reports, 1);
    TInterface expected = s.InterfaceSetting[0].Data;
    r.expect(expected);
    // Store starts from a copy of the loaded record, not from an empty one. Fields that the edit
    // does not concern can thus be seen to keep their values.
    TInterface stored = s.InterfaceSetting[0].Data;
    m.Store(stored, 1000);
    EXPECT_EQ(stored, expected);
  }
}

// The stored value is a cycle time in microseconds, 1000000 divided by the chosen frequency. An
// item of "0" has no such quotient.
TEST(InterfaceEditModel, SendFrequencyOfZeroOrNoNumber) {
  // A sampling rate of 100 gives "100", "50", "25", "12", "6", "3", "1", "0".
  TSetting s = SettingWith(Filled(1));
  s.LoggerSetting.SamplingRate = 100;
  TInterfaceEditModel m = Loaded(s);
  // Item 7 is "0", so the cycle time keeps the 3000 it was loaded with. Item 1 below is 50 Hz and
  // gives 1000000 / 50 = 20000.
  m.EditIndex("FrameCycleFreqBox", 7);
  TInterface stored = s.InterfaceSetting[0].Data;
  m.Store(stored, 100);
  EXPECT_EQ(std::get<TCanInterface>(stored.Additional).SendCycleTime, 3000);
  m.EditIndex("FrameCycleFreqBox", 1);
  m.Store(stored, 100);
  EXPECT_EQ(std::get<TCanInterface>(stored.Additional).SendCycleTime, 20000);
}

TEST(InterfaceEditModel, HideCanParameterAsksAndRefuses) {
  for (int kind : {1, 5, 6}) {
    SCOPED_TRACE(kind);
    // The same question is tied to two boxes: kind 1 has its own, and both CCP kinds share the
    // other.
    const std::string box = kind == 1 ? "HideCanParamsBox" : "HideCanCCPBox";
    TInterface i = Filled(kind);
    // Filled sets this bit. It is cleared here so that the box starts unticked and ticking it
    // raises the question.
    i.ModeNew &= ~0x40;
    TSetting s = SettingWith(i);
    int reports = 0;
    TInterfaceEditModel m = Loaded(s, &reports);
    std::vector<std::string> asked, told;
    // One answer for each question expected: the first tick is refused, the second accepted, and
    // the third, after the box was cleared, accepted again.
    std::deque<bool> answers{false, true, true};
    m.AskYesNo = [&](const std::string& t) {
      // The comma expression records a failure and still returns a value, so a surplus question
      // fails the test without reading from the empty queue.
      if (answers.empty()) return ADD_FAILURE() << "asked once too often", false;
      asked.push_back(t);
      const bool a = answers.front();
      answers.pop_front();
      return a;
    };
    m.Message = [&](const std::string& t) { told.push_back(t); };
    // Stands for the setting's changed flag, which EditBox receives by pointer. Yes sets it to
    // true and No leaves it alone. The return value of EditBox is the state the box ends up in.
    bool changed = false;
    // No: the box goes off again, nothing reported.
    EXPECT_FALSE(m.EditBox(box, true, &changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(reports, 0);
    // Yes: the setting is marked changed and the bit written.
    EXPECT_TRUE(m.EditBox(box, true, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"T4004000\n\nT4004001", "T4004000\n\nT4004001"}));
    TInterface stored = s.InterfaceSetting[0].Data;
    m.Store(stored, 1000);
    EXPECT_EQ(stored.ModeNew, i.ModeNew | 0x40);
    // Off again is allowed now; with an unchanged setting it is refused.
    EXPECT_FALSE(m.EditBox(box, false, &changed));
    // On once more: the question comes again.
    changed = false;
    EXPECT_TRUE(m.EditBox(box, true, &changed));
    EXPECT_EQ(asked.size(), 3u);
    // Built from the unmodified Filled record, so bit 6 is set and the box starts ticked.
    TInterfaceEditModel fresh = Loaded(SettingWith(Filled(kind)));
    fresh.Message = [&](const std::string& t) { told.push_back(t); };
    bool unchanged = false;
    // With the setting unchanged the box may not be cleared: the call returns true, so the tick
    // stays, and the refusal is given as a message.
    EXPECT_TRUE(fresh.EditBox(box, false, &unchanged));
    EXPECT_EQ(told.back(), "T4004002");
  }
}

// The hint depends on the kind, on the control and on the second argument, which suppresses it
// when true. The TCP kind has no hint for the same control name.
TEST(InterfaceEditModel, HintsWhenEnteringLists) {
  TSetting can = SettingWith(Filled(1));
  TSetting radio = SettingWith(Filled(4));
  TSetting tcp = SettingWith(Filled(3));
  EXPECT_EQ(Loaded(can).EnterHint("BaudRateBox", false), "T4000900");
  EXPECT_EQ(Loaded(radio).EnterHint("OpModeBox", false), "T4000901");
  EXPECT_EQ(Loaded(can).EnterHint("BaudRateBox", true), "");
  EXPECT_EQ(Loaded(tcp).EnterHint("BaudRateBox", false), "");
  EXPECT_EQ(TInterfaceEditModel::WaitTimeText(0), "0.0 ms");
  EXPECT_EQ(TInterfaceEditModel::WaitTimeText(12345), "1234.5 ms");
}

// Main-window reports in the order they arrive: sent messages and the
// main window's re-read of the selected logger.
struct RecordingServices : TestSettingsServices {
  // Writes the message and its first argument as text and drops the last argument. A test can push
  // entries of its own into the same log and so check the order between messages and other calls.
  std::int64_t SendMainWindowMessage(std::uint32_t Msg, std::int64_t WParam, std::int64_t) override {
    Log.push_back("send " + std::to_string(Msg) + " " + std::to_string(WParam));
    return 0;
  }
  std::vector<std::string> Log;
};

// The docked editor against a running collection.
class DockedEditor : public WidgetSuite {
 protected:
  // Builds a running collection with one logger whose interface 0 is a filled CAN interface, and
  // makes it the current one. The members below are already constructed when this body runs.
  DockedEditor() {
    systems.AddDataSource(std::make_unique<TLoggerDataSource>());
    auto l = std::make_unique<TBasicLogger>(systems.GetLoggerDataSource(1), 0x11, false);
    l->Setting = SettingWith(Filled(1));
    // Set after Setting has been filled, so that assignment cannot replace it. The address stays
    // valid when the unique_ptr is moved into the collection.
    l->Setting.PointerToLogger = l.get();
    systems.AddSingleLogger(std::move(l), &logger);
    SetCurrentLoggerSystems(&systems);
  }
  // Runs before the members are destroyed, so the current collection is withdrawn while systems
  // still exists.
  ~DockedEditor() override { SetCurrentLoggerSystems(nullptr); }

  // Reads the logger's own record anew on each call, not the editor's working copy. It must not be
  // called once a test has set logger to null.
  TInterface& Edited() { return logger->Setting.InterfaceSetting[0].Data; }
  // QLineEdit emits textEdited for user input but not for setText, so the signal is sent by hand
  // to make the editor take this as typing. A failed ASSERT leaves the helper, not the test.
  void TypeInto(const char* name, const char* text) {
    auto* e = qobject_cast<QLineEdit*>(editor.Field(name));
    ASSERT_NE(e, nullptr);
    e->setText(text);
    emit e->textEdited(text);
  }

  RecordingServices services;
  TLoggerSystemCollection systems{TLoggerSystemCollection::Empty{}};
  TBasicLogger* logger = nullptr;
  std::unique_ptr<QWidget> parentOwner = std::make_unique<QWidget>();
  QWidget& parent = *parentOwner;
  // Owned by the parent widget, as Qt deletes children with their parent, so the reference is
  // never deleted here. parentOwner has to be declared first because the editor is created inside
  // it.
  TfInterfaceEdit& editor = *new TfInterfaceEdit(parentOwner.get());
};

// Walks through the editor's states. Show loads the record, Store writes it and keeps the editor
// open, Hide writes it and closes, and once hidden both Store and Hide have no effect.
TEST_F(DockedEditor, StatesOfShowStoreAndHide) {
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  ASSERT_TRUE(editor.Displayed);
  EXPECT_EQ(editor.parentWidget(), &parent);
  EXPECT_FALSE(editor.Pages()->isTabVisible(epCanIds));
  EXPECT_FALSE(editor.Pages()->isTabVisible(epDaq));
  EXPECT_TRUE(editor.Pages()->isTabVisible(epRouting));
  // Listen only switched off shows the send identifiers.
  qobject_cast<QCheckBox*>(editor.Field("ListenOnlyBox"))->setChecked(false);
  EXPECT_TRUE(editor.Pages()->isTabVisible(epCanIds));
  // Clearing the box above may already have posted a change. The list is emptied so that the count
  // below covers the typing alone.
  services.Posted.clear();

  // Show, edit, hide: written, and the change reported with the selected node.
  TypeInto("CanIDFeld", "2A0");
  ASSERT_EQ(services.Posted.size(), 1u);
  // The last argument 0 means the selected node. Other tests expect an object's own identifier in
  // this place.
  EXPECT_EQ(services.Posted[0], std::make_tuple(1046u, std::int64_t{1000}, std::int64_t{0}));
  HideInterfaceEdit();
  EXPECT_FALSE(editor.Displayed);
  EXPECT_EQ(std::get<TCanInterface>(Edited().Additional).BaseCanId, 0x2A0);

  // Show, store, edit, hide: the edit after the store is written too (the
  // editor stays shown after a store, so the user goes on editing).
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  TypeInto("CanIDFeld", "300");
  StoreInterfaceEdit();
  EXPECT_EQ(std::get<TCanInterface>(Edited().Additional).BaseCanId, 0x300);
  TypeInto("CanIDFeld", "301");
  HideInterfaceEdit();
  EXPECT_EQ(std::get<TCanInterface>(Edited().Additional).BaseCanId, 0x301);

  // Hidden: store and hide do nothing.
  StoreInterfaceEdit();
  HideInterfaceEdit();
  EXPECT_FALSE(editor.Displayed);
}

// Showing the same interface again reads the logger's record anew. The typed 300 is lost, and the
// following Hide writes back the 0x12345 that was loaded.
TEST_F(DockedEditor, ReloadDropsEditsNotWrittenBack) {
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  TypeInto("CanIDFeld", "300");
  ShowInterfaceEdit(&parent, logger->Setting, 0);  // the main window's reload
  EXPECT_TRUE(editor.Displayed);
  HideInterfaceEdit();
  EXPECT_EQ(std::get<TCanInterface>(Edited().Additional).BaseCanId, 0x12345);
}

// Before writing, the editor has to find its interface again and compare the kind. Three cases
// follow: the kind has changed, the logger has been removed, and the index does not exist.
TEST_F(DockedEditor, ALoggerGoneOrAnotherKindIsNotWritten) {
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  TypeInto("CanIDFeld", "300");
  // The search pass replaced the interface by one of another kind.
  {
    auto lock = systems.Lock();
    // Replaces the whole record while the editor still holds CAN values. Writing those would put
    // the wrong record type into a TCP interface, so Hide must leave this value as it is.
    Edited() = Filled(3);
  }
  HideInterfaceEdit();
  EXPECT_FALSE(editor.Displayed);
  EXPECT_EQ(Edited(), Filled(3));

  // Position 1 is given a full CAN record and shown by its own index, so the second case runs on
  // another interface than the first.
  logger->Setting.InterfaceSetting[1].Data = Filled(1);
  ShowInterfaceEdit(&parent, logger->Setting, 1);
  ASSERT_TRUE(editor.Displayed);
  TypeInto("CanIDFeld", "300");
  systems.RemoveSingleLogger(logger);
  // The collection owned the logger, so the pointer is dangling after the removal. Edited() may
  // not be used from here on.
  logger = nullptr;
  StoreInterfaceEdit();  // resolves nothing: closes without writing
  EXPECT_FALSE(editor.Displayed);

  // An index beyond the list shows nothing.
  TBasicLogger* other = nullptr;
  auto l = std::make_unique<TBasicLogger>(systems.GetLoggerDataSource(1), 0x12, false);
  l->Setting.PointerToLogger = l.get();
  systems.AddSingleLogger(std::move(l), &other);
  ShowInterfaceEdit(&parent, other->Setting, 4);
  EXPECT_FALSE(editor.Displayed);
}

// Checks in the docked editor what the model test checks with callbacks: the question reaches the
// user interface service, and Yes marks the setting of the logger itself.
TEST_F(DockedEditor, HideCanParameterMarksTheLoggersSetting) {
  Edited().ModeNew &= ~0x40;
  // Starts from false, so the true expected after the tick can only come from the answered
  // question.
  logger->Setting.SettingChanged = false;
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  ui.ExpectQuestion(platform::Answer::Yes, "T4004000");
  auto* box = qobject_cast<QCheckBox*>(editor.Field("HideCanParamsBox"));
  ASSERT_NE(box, nullptr);
  box->setChecked(true);
  EXPECT_TRUE(logger->Setting.SettingChanged);
  EXPECT_EQ(ui.Pending(), 0u);
  HideInterfaceEdit();
  EXPECT_EQ(Edited().ModeNew & 0x40, 0x40);
}

// Shows and hides each kind in the same editor, one after the other. The record must come back
// unchanged each time, so controls left over from the kind shown before may not leak into it.
TEST_F(DockedEditor, EveryKindShowsOffscreen) {
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
    SCOPED_TRACE(kind);
    {
      auto lock = systems.Lock();
      Edited() = Filled(kind);
    }
    ShowInterfaceEdit(&parent, logger->Setting, 0);
    EXPECT_TRUE(editor.Displayed);
    if (kind == 7) {
      auto* pin = qobject_cast<QLineEdit*>(editor.Field("P_PinEdit"));
      ASSERT_NE(pin, nullptr);
      EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    }
    HideInterfaceEdit();
    EXPECT_EQ(Edited(), Filled(kind));
  }
}

// Covers the list of identifiers on the load page and the reset of the statistics, which asks
// first when the logger holds recorded data.
TEST_F(DockedEditor, LoadPageAndResetStatistics) {
  {
    auto lock = systems.Lock();
    auto& load = std::get<TCanInterface>(Edited().Additional).CanLoad;
    load.BusLoad = 40;
    // Given in the wrong order on purpose: 0x40000050 has to come first although it is the larger
    // plain number, and the grid shows it as 0x050.
    load.LoadArray = {{0x100, 100, 30, 0, 0}, {0x40000050, 0, 10, 0, 0}};
  }
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  ASSERT_TRUE(editor.Pages()->isTabVisible(epCanLoad));
  ASSERT_EQ(editor.LoadGrid()->rowCount(), 2);
  EXPECT_EQ(editor.LoadGrid()->item(0, 0)->text().toStdString(), "0x050");
  // the interface's own list is sorted, with its shares
  const auto& entries = std::get<TCanInterface>(Edited().Additional).CanLoad.LoadArray;
  EXPECT_EQ(entries[0].ID, 0x40000050);
  EXPECT_DOUBLE_EQ(entries[1].Percentage, 30.0);

  std::vector<std::string>& log = services.Log;
  // Writes into the same log as the service, so the comparisons below also prove that the message
  // is sent before the logger is read again.
  editor.RefreshLogger = [&log] { log.push_back("re-read"); };
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  // recorded data (a bank pointer only): asked first; No does nothing
  logger->Setting.LoggerSetting.Name = "Logger A";
  // A pointer other than 0 is enough to count as recorded data, with the rest of the memory record
  // left at its defaults.
  logger->Setting.LoggerSetting.Memory.Pointer = 5;
  ui.ExpectQuestion(platform::Answer::No, "This will delete the recorded data of the device Logger A");
  editor.ResetStatistics();
  // Lets queued work run before the log is checked, so that after No nothing may arrive late
  // either.
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.empty());
  ui.ExpectQuestion(platform::Answer::Yes, "Logger A");
  editor.ResetStatistics();
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"send 1046 1008", "re-read"}));
  EXPECT_EQ(ui.Pending(), 0u);
  // no recorded data: no question
  log.clear();
  logger->Setting.LoggerSetting.Memory = {};
  editor.ResetStatistics();
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"send 1046 1008", "re-read"}));
  HideInterfaceEdit();
}

// What a whole-number field takes while the user types: an address byte
// 0 to 255, a transmit power -128 to 127, a 3-digit hexadecimal identifier
// 0 to 7FFh that refuses 1.
TEST(InterfaceEditModel, WholeNumberFieldsTakeTheirRangeOnly) {
  // The other two fields are copies of this one and change what differs. Both therefore keep
  // Whole, and the power field also keeps the number base.
  TEditControl byte;
  byte.Whole = true;
  byte.RangeMax = 255;
  TEditControl power = byte;
  power.RangeMin = -128;
  power.RangeMax = 127;
  TEditControl id = byte;
  id.Base = 16;
  id.RangeMax = 0x7FF;
  // The refused value is reported as Incomplete and not as an error while typing, because "1" is
  // also the start of "10". Rejecting it at once would make such identifiers impossible to type.
  id.NotAllowed = 1;
  using E = TNumberEntry;
  const struct {
    const TEditControl* field;
    const char* text;
    E entry;
  } rows[] = {{&byte, "30", E::Taken},        {&byte, "300", E::OutOfRange},  {&byte, "256", E::OutOfRange},
              {&byte, "255", E::Taken},       {&byte, "", E::Incomplete},     {&byte, "-", E::NoNumber},
              {&byte, "2.5", E::NoNumber},    {&byte, "x", E::NoNumber},      {&power, "-", E::Incomplete},
              {&power, "-128", E::Taken},     {&power, "-129", E::OutOfRange}, {&power, "130", E::OutOfRange},
              {&id, "7ff", E::Taken},         {&id, "800", E::OutOfRange},    {&id, "1", E::Incomplete},
              {&id, "10", E::Taken},          {&id, "G", E::NoNumber}};
  // The minus sign shows the effect of the range: alone it is Incomplete for the power, which
  // allows negative numbers, and NoNumber for the address byte, which does not.
  for (const auto& r : rows) EXPECT_EQ(CheckNumberEntry(*r.field, r.text), r.entry) << r.text;
  EXPECT_EQ(NumberEntryValue(id, "7FF"), 0x7FF);
  // "1" lies within the range but is the refused value, so as a finished entry it has no value. An
  // empty field has none either, and it is not read as 0.
  EXPECT_EQ(NumberEntryValue(id, "1"), std::nullopt);
  EXPECT_EQ(NumberEntryValue(byte, ""), std::nullopt);
  EXPECT_EQ(NumberRangeText(id, "1"), "Identifier 0x01 is not allowed!");
}

// With the loaded values the estimate is 100 * 12500 * 8 / 500000 + 0.5 = 20.5, shown as "< 20".
TEST(InterfaceEditModel, LoadEstimateFollowsFrequencyAndCount) {
  TInterface i = Filled(1);
  i.Baudrate = 500;
  auto& can = std::get<TCanInterface>(i.Additional);
  can.SendCycleTime = 10000;  // 100 Hz
  can.MaxIdsPerCycle = 10;
  can.CurIdsPerCycle = 8;
  TSetting s = SettingWith(i);
  // Makes the first frequency offered 100 Hz, which matches the cycle time of 10000, so item 0 is
  // selected.
  s.LoggerSetting.SamplingRate = 100;
  TInterfaceEditModel m = Loaded(s);
  EXPECT_EQ(m.Control("FrameCycleFreqBox")->Index, 0);
  EXPECT_EQ(m.Control("LoadEstimateLabel")->Text, "< 20");
  m.EditIndex("CurrentIDPerFrameBox", 4);  // 100 * 12500 * 4 / 500000 + 0.5 = 10.5
  EXPECT_EQ(m.Control("LoadEstimateLabel")->Text, "< 10");
  m.EditIndex("BaudRateBox", 0);  // "0": the baud change alone does not refresh
  // The text still belongs to the old rate. Changing the frequency or the count calculates it
  // anew.
  EXPECT_EQ(m.Control("LoadEstimateLabel")->Text, "< 10");
  m.EditIndex("FrameCycleFreqBox", 1);  // 50 Hz on a baud of 0
  EXPECT_EQ(m.Control("LoadEstimateLabel")->Text, "-");
}

TEST_F(DockedEditor, EnteringTheBaudListGivesAHint) {
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  ui.ExpectMessage("T4000900");
  // The event is sent straight to the control, so the test does not depend on an active window or
  // on real keyboard focus.
  QFocusEvent in(QEvent::FocusIn);
  QCoreApplication::sendEvent(editor.Field("BaudRateBox"), &in);
  EXPECT_EQ(ui.Pending(), 0u);
  HideInterfaceEdit();
}

// Before communication starts there is no collection: the editor keeps the
// device object itself.
TEST_F(DockedEditor, WithoutARunningCollection) {
  // The fixture still owns the logger through systems; it is only no longer the current
  // collection. The typed value must reach the device object all the same.
  SetCurrentLoggerSystems(nullptr);
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  ASSERT_TRUE(editor.Displayed);
  TypeInto("CanIDFeld", "7");
  HideInterfaceEdit();
  EXPECT_EQ(std::get<TCanInterface>(Edited().Additional).BaseCanId, 7);
  // The setting has three interfaces, at positions 0 to 2, so 3 is the first index past the end.
  ShowInterfaceEdit(&parent, logger->Setting, 3);  // beyond the list
  EXPECT_FALSE(editor.Displayed);
}

}  // namespace InterfaceEditTestFile

namespace InterfaceEditTestFile {

// Two CAN channels of equal resolution in the first message; the send page shown.
class SendPage : public DockedEditor {
 protected:
  // The base constructor has already created the logger and its collection. This one adds the
  // channels, opens the page by switching listen only off, and shows the editor.
  SendPage() {
    T_Channels& c = logger->Setting.ChannelSetting.emplace();
    c.SetLength(2);
    const char* names[] = {"Speed", "Rpm"};
    for (int i = 0; i < 2; ++i) {
      TLoggerChannel& d = c[i]->Data;
      d.Name.Name = names[i];
      d.Status.Typ = ChTypCanIn;
      d.Status.Resolution = 16;
      // Positions 0 and 2 lie two bytes apart, as 16-bit values need, and both fall into the first
      // message.
      d.User.PosInRARecord = 2 * i;
      d.User.ChannelNr = i + 1;
      // The channels receive on 0x150 and 0x151. The identifier check has to refuse these numbers
      // for sending on the same bus.
      d.Params.P1 = 0x150 + i;
    }
    // Clears bits 10 and 2 together.
    Edited().ModeNew &= ~0x404;  // listen only off: the page is shown; 11-bit identifiers
    ShowInterfaceEdit(&parent, logger->Setting, 0);
    services.Posted.clear();
  }
  // Hides the editor before the base destructor withdraws the collection, so the write back can
  // still find the logger.
  ~SendPage() override { HideInterfaceEdit(); }
  // Refers to the logger's stored list, so comparisons through it show what has really been
  // written.
  std::vector<std::int32_t>& Ids() { return std::get<TCanInterface>(Edited().Additional).SendIds; }
  TSendIdPage& Page() { return *editor.IdPage(); }
};

TEST_F(SendPage, GridShowsChannelsAndTheCaption) {
  ASSERT_TRUE(editor.Pages()->isTabVisible(epCanIds));
  EXPECT_EQ(editor.Pages()->tabText(epCanIds).toStdString(), "CAN-IDs");
  QTableWidget* g = Page().Grid();
  ASSERT_EQ(g->rowCount(), 2);
  EXPECT_EQ(g->item(0, 0)->text().toStdString(), "0x100");  // the 29-bit box is off (ModeNew bit 2 clear)
  EXPECT_EQ(g->item(0, 1)->text().toStdString(), "Speed");
  EXPECT_EQ(g->item(0, 2)->text().toStdString(), "Rpm");
  EXPECT_EQ(g->item(0, 1)->background().color(), QColor(255, 240, 255));
}

// The prompt is replaced by a function that tries the check it is handed and then returns a new
// value. An accepted value is written at once, without hiding the editor, and a change is posted.
TEST_F(SendPage, OneIdentifierThroughThePrompt) {
  std::vector<THexRequest> asked;
  std::int64_t answer = 0x200;  // another entry's identifier first: refused by the check
  editor.HexPrompt = [&](THexRequest& r) {
    asked.push_back(r);
    EXPECT_FALSE(r.Check(answer, 0, false).Passed);
    EXPECT_FALSE(r.Check(0x150, 0, false).Passed);  // the channel Speed on this bus
    EXPECT_TRUE(r.Check(0x100, 0, false).Passed);   // unchanged
    r.Value = 0x2A0;
    return true;
  };
  Page().SetIndex(0);
  Page().ChangeSelected();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Value, 0x100);
  EXPECT_FALSE(asked[0].Range);
  // "Speed, Rpm" is ten characters long, so this compares the end of the label, which lists the
  // channels carried by the message.
  EXPECT_EQ(asked[0].Label.substr(asked[0].Label.size() - 10), "Speed, Rpm");
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{0x2A0, 0x200}));
  EXPECT_EQ(services.Posted, (std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>>{{1046u, 1000, 0}}));
  EXPECT_EQ(Page().Grid()->item(0, 0)->text().toStdString(), "0x2A0");
  EXPECT_EQ(Page().Grid()->currentRow(), 1);  // moved one row down
  // Cancel changes nothing.
  editor.HexPrompt = [](THexRequest& r) {
    r.Value = 0x333;
    return false;
  };
  // The row has moved on, so this prompt is for the second identifier. The 0x333 it sets must be
  // ignored because it returns false.
  Page().ChangeSelected();
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{0x2A0, 0x200}));
  EXPECT_EQ(services.Posted.size(), 1u);
}

// One prompt covers all selected rows. Each identifier is the entered value plus the increment
// times the row's offset: 0x400, 0x402, 0x404.
TEST_F(SendPage, RangeOfRows) {
  {
    auto lock = systems.Lock();
    Ids() = {0x100, 0x200, 0x300};
  }
  // The identifiers were changed directly in the logger, so the editor has to be shown again to
  // list three rows.
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  QTableWidget* g = Page().Grid();
  g->setCurrentCell(0, 0);
  g->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, 4), true);
  editor.HexPrompt = [&](THexRequest& r) {
    EXPECT_TRUE(r.Range);
    EXPECT_EQ(r.First, 0);
    EXPECT_EQ(r.Last, 2);
    EXPECT_EQ(r.Check(0x10, 0, false).Messages.size(), 1u);
    r.Value = 0x400;
    r.Increment = 2;
    return true;
  };
  Page().ChangeSelected();
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{0x400, 0x402, 0x404}));
}

// Marks the first channel and exchanges it with the second. A cell can be marked if it holds a
// channel, and exchanging needs a mark and then another cell.
TEST_F(SendPage, ExchangeTwoChannels) {
  QTableWidget* g = Page().Grid();
  g->setCurrentCell(0, 0);
  EXPECT_FALSE(Page().CanMark());  // the identifier column holds no channel
  g->setCurrentCell(0, 1);
  ASSERT_TRUE(Page().CanMark());
  EXPECT_FALSE(Page().CanExchange());
  Page().MarkForExchange();
  EXPECT_EQ(g->item(0, 1)->background().color(), QColor(128, 128, 0));
  g->setCurrentCell(0, 2);
  ASSERT_TRUE(Page().CanExchange());
  Page().ExchangeMarked();
  const T_Channels& c = *logger->Setting.ChannelSetting;
  EXPECT_EQ(c[0]->Data.Name.Name.str(), "Rpm");
  // The place in the message stays with the slot: Rpm has moved to index 0 and takes over position
  // 0 from Speed.
  EXPECT_EQ(c[0]->Data.User.PosInRARecord, 0);
  EXPECT_EQ(c[1]->Data.Name.Name.str(), "Speed");
  ASSERT_EQ(services.Posted.size(), 3u);
  // Builds the message argument that identifies a channel. It is computed after the exchange, so
  // the number refers to the slot and not to the channel that was there before.
  const auto idOf = [&](int i) { return ChannelObjectId(systems, *logger, i).ToMessageArgument(); };
  EXPECT_EQ(services.Posted[0], std::make_tuple(1046u, std::int64_t{1000}, idOf(1)));
  EXPECT_EQ(services.Posted[1], std::make_tuple(1046u, std::int64_t{1000}, idOf(0)));
  EXPECT_EQ(services.Posted[2], std::make_tuple(1046u, std::int64_t{8005}, idOf(0)));
  EXPECT_EQ(Page().MarkRow, -1);
  EXPECT_EQ(g->item(0, 1)->text().toStdString(), "Rpm");
}

// Switching off 29-bit identifiers asks first when a channel sits in a message whose identifier
// needs them. Both answers are tried on the same box.
TEST_F(SendPage, SwitchingLongIdentifiersOff) {
  {
    auto lock = systems.Lock();
    Edited().ModeNew |= 0x4;  // 29-bit on
    Ids() = {0x100, 0x12345};
    logger->Setting.ChannelSetting->GetObject(1)->Data.User.PosInRARecord = 8;  // carried by 0x12345
  }
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  auto* box = qobject_cast<QCheckBox*>(editor.Field("LongCanBox"));
  ASSERT_NE(box, nullptr);
  // No: ticked again, nothing changed.
  ui.ExpectQuestion(platform::Answer::No, "T3200000\n2: Rpm");
  // setChecked raises the question before it returns, so the box already shows the outcome on the
  // next line. The text names Rpm, carried by 0x12345, and not Speed, whose 0x100 fits into 11
  // bits.
  box->setChecked(false);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{0x100, 0x12345}));
  // Yes: the list is zeroed and the page shown.
  ui.ExpectQuestion(platform::Answer::Yes, "T3200000\n2: Rpm");
  box->setChecked(false);
  EXPECT_FALSE(box->isChecked());
  // All identifiers are cleared, 0x100 included, although it would still be valid. The list keeps
  // its length.
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{0, 0}));
  EXPECT_EQ(editor.Pages()->currentIndex(), epCanIds);
  EXPECT_EQ(ui.Pending(), 0u);
  // Ticking the box again after No is itself a change of the box. This makes sure that it did not
  // raise a further question or message.
  EXPECT_TRUE(ui.Unexpected().empty());
}

class DaqPage : public DockedEditor {
 protected:
  // Replaces the CAN interface by a CCP one with two DAQ entries. The four lists run in parallel,
  // one entry per identifier, so they are given the same length.
  DaqPage() {
    TInterface i = Filled(5);
    auto& c = std::get<TCcpInterface>(i.Additional);
    c.DaqIds = {0x7E0, 0x7E1};
    c.DaqSizes = {8, 8};
    c.EventIds = {1, 2};
    c.EventTimes = {10, 20};
    logger->Setting.InterfaceSetting[0].Data = i;
    ShowInterfaceEdit(&parent, logger->Setting, 0);
    services.Posted.clear();
  }
  // As on the send page, the editor is hidden while the collection is still the current one.
  ~DaqPage() override { HideInterfaceEdit(); }
  TCcpInterface& Ccp() { return std::get<TCcpInterface>(Edited().Additional); }
};

TEST_F(DaqPage, EventAndIdentifierEdits) {
  ASSERT_TRUE(editor.Pages()->isTabVisible(epDaq));
  ASSERT_EQ(editor.DaqGrid()->rowCount(), 2);
  EXPECT_EQ(editor.DaqGrid()->item(1, 0)->text().toStdString(), "0x000007E1");  // the CCP 29-bit box is on
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  ui.ExpectPrompt(platform::PromptKind::Text, "17", "Change the event for DAQ-ID 0x7E0");
  // Column 2 holds the event number. An accepted entry is written at once and posted, and the
  // selection moves down a row.
  editor.DaqDoubleClick(0, 2);
  EXPECT_EQ(Ccp().EventIds, (std::vector<std::int32_t>{17, 2}));
  EXPECT_EQ(services.Posted.size(), 1u);
  EXPECT_EQ(editor.DaqGrid()->currentRow(), 1);
  // no integer: refused with a message, unchanged
  ui.ExpectPrompt(platform::PromptKind::Text, "x").ExpectMessage("'x' is not a valid integer value");
  editor.DaqDoubleClick(0, 2);
  EXPECT_EQ(Ccp().EventIds, (std::vector<std::int32_t>{17, 2}));
  // columns 1 and 3 do nothing
  editor.DaqDoubleClick(0, 1);
  // No prompt is queued for these two clicks, so one that opened would show up in the list of
  // unexpected calls checked at the end.
  editor.DaqDoubleClick(0, 3);
  // the identifier through the hex prompt
  editor.HexPrompt = [](THexRequest& r) {
    // The label counts from 1, so row 1 is identifier 2.
    EXPECT_EQ(r.Label, "T4005001  2");
    r.Value = 0x123;
    return true;
  };
  editor.DaqDoubleClick(1, 0);
  EXPECT_EQ(Ccp().DaqIds, (std::vector<std::int32_t>{0x7E0, 0x123}));
  EXPECT_EQ(services.Posted.size(), 2u);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

// Drives the prompt object without showing it. TryOk first tests the range, then runs the caller's
// check, and stores the value when both pass.
TEST_F(DockedEditor, HexPromptChecksRangeAndValue) {
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  THexRequest r;
  r.Value = 0x10;
  int checks = 0;
  r.Check = [&](std::int64_t v, std::int64_t, bool) {
    ++checks;
    TIdCheck c;
    if (v == 1) c = {false, {"one refused"}};
    return c;
  };
  TFGetHex prompt(r);
  EXPECT_EQ(prompt.ValueField()->text().toStdString(), "010");
  // isVisible would be false for any child here, because the prompt itself is never shown.
  // isVisibleTo tells whether the field would appear along with it.
  EXPECT_FALSE(prompt.IncrementField()->isVisibleTo(&prompt));
  ui.ExpectMessage("0x000 to 0x7FF!").ExpectMessage("one refused");
  prompt.ValueField()->setText("FFF");
  EXPECT_FALSE(prompt.TryOk());
  prompt.ValueField()->setText("001");
  EXPECT_FALSE(prompt.TryOk());
  prompt.ValueField()->setText("7FF");
  EXPECT_TRUE(prompt.TryOk());
  EXPECT_EQ(r.Value, 0x7FF);
  // Three values were tried but two checks ran: FFF failed on its range before the caller's check
  // was reached.
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(HexRangeText(false), "The value has to be in the range 0x000 to 0x7FF!");
}

// The modal identifier editor: the prompt opens once for the slot; the
// window's OK or Cancel is pressed from inside the prompt's answer.
TEST_F(DockedEditor, ModalIdentifierEditor) {
  // Refers to the list inside the logger, so it shows at once whether the dialog wrote its result
  // or left the list alone.
  auto& ids = std::get<TCanInterface>(Edited().Additional).SendIds;
  ids = {0x100, 0, 0x300};
  const std::vector<std::int32_t> before = ids;
  struct Row {
    const char* Name;
    int Index;
    std::int64_t Typed;  // -1: the prompt is cancelled
    bool Ok;
    bool Result;
    std::int32_t Id;
  } rows[] = {
      {"Cancel after a change", 1, 0x222, false, false, 0},
      {"OK with identifier 0", 1, -1, true, false, 0},
      {"OK with a value", 1, 0x222, true, true, 0x222},
      {"index beyond the list", 5, -1, true, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    {
      auto lock = systems.Lock();
      ids = before;
    }
    services.Posted.clear();
    int prompts = 0;
    const bool ok = r.Ok;
    // The timer fires in the event loop of the modal window, which carries on after the prompt has
    // returned. ok is captured by value because close has long returned by then.
    auto close = [ok] {
      QTimer::singleShot(0, [ok] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) ok ? d->accept() : d->reject();
      });
    };
    // Without a prompt there is nothing that would call close, so the timer has to be started
    // before the window blocks.
    if (r.Index >= 3) close();  // no prompt: the window is closed by the timer alone
    std::int64_t typed = r.Typed;
    int id = 0;
    // The result is true if OK was pressed and the slot holds an identifier other than 0, which is
    // then returned in id. In all other rows id stays 0.
    const bool result = EditInterfaceModal(*logger, 0, r.Index, id, nullptr, [&](THexRequest& q) {
      ++prompts;
      if (typed >= 0) q.Value = typed;
      close();
      return typed >= 0;
    });
    EXPECT_EQ(result, r.Result);
    EXPECT_EQ(id, r.Id);
    EXPECT_EQ(prompts, r.Index < 3 ? 1 : 0);
    if (r.Result) {
      EXPECT_EQ(ids, (std::vector<std::int32_t>{0x100, 0x222, 0x300}));
      const auto arg = InterfaceObjectId(systems, *logger, 0).ToMessageArgument();
      EXPECT_EQ(services.Posted, (std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>>{{1046u, 1000, arg}}));
    } else {
      // An identifier typed before Cancel must be undone or never written, and no change may be
      // posted for it.
      EXPECT_EQ(ids, before);
      EXPECT_TRUE(services.Posted.empty());
    }
  }
}

// The modal identifier editor keeps its size while it is open, its grid
// inside the page. The fault: the grid was fixed to the page's width less
// 10 pixels at every resize, which widened the page by the window's margins
// around it, and the window grew without end.
TEST_F(DockedEditor, ModalIdentifierEditorKeepsItsSize) {
  // Index 1 is a free slot among three, so the editor opens its prompt, which is cancelled below,
  // and the window then stays open for the measurement.
  std::get<TCanInterface>(Edited().Additional).SendIds = {0x100, 0, 0x300};
  std::vector<int> widths;
  bool gridInside = false;
  QTimer look;
  look.setInterval(50);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Another modal window, or none, may be active at this moment. Such a look is skipped and not
    // measured.
    if (!d || d->objectName() != "fInterfaceEditModal") return;
    widths.push_back(d->width());
    // The window stays open for 20 looks, 50 ms apart, so about a second of resizing would show as
    // a changed width. The last look also checks the grid and closes the window.
    if (widths.size() < 20) return;
    auto* grid = d->findChild<QTableWidget*>("Grid");
    gridInside = grid && grid->isVisible() && grid->geometry().left() >= 0 &&
                 grid->geometry().right() < grid->parentWidget()->width();
    d->reject();
  });
  look.start();
  int id = 0;
  EXPECT_FALSE(EditInterfaceModal(*logger, 0, 1, id, nullptr, [](THexRequest&) { return false; }));
  ASSERT_EQ(widths.size(), 20u);
  EXPECT_EQ(widths.back(), widths.front());
  EXPECT_TRUE(gridInside);
}

// Connecting sets bit 0 of the selected device's status and disconnecting clears it again, with
// the other bits kept: 0x10 becomes 0x11 and then 0x10.
TEST_F(DockedEditor, BluetoothConnectAndScan) {
  {
    auto lock = systems.Lock();
    Edited() = Filled(8);
    auto& c = std::get<TBtCentralInterface>(Edited().Additional);
    c.Peripherals.resize(2);
    c.Peripherals[1].Name = "Watch";
    c.Peripherals[1].ConnectionStatus = 0x10;
  }
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  services.Posted.clear();
  ASSERT_EQ(editor.BtGrid()->rowCount(), 2);
  EXPECT_EQ(editor.BtGrid()->item(1, 2)->text().toStdString(), "00000010");
  // The request acts on the selected row, so this decides which peripheral is changed.
  editor.BtGrid()->selectRow(1);
  editor.BtRequest(true);
  const auto& c = std::get<TBtCentralInterface>(Edited().Additional);
  EXPECT_EQ(c.Peripherals[1].ConnectionStatus, 0x11);
  EXPECT_EQ(editor.BtGrid()->item(1, 2)->text().toStdString(), "00000011");
  using Posts = std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>>;
  // Two messages are expected in this order: the general change report and then the request
  // itself.
  EXPECT_EQ(services.Posted, (Posts{{1046u, 1000, 0}, {1046u, 4, 0}}));
  services.Posted.clear();
  editor.BtRequest(false);
  EXPECT_EQ(c.Peripherals[1].ConnectionStatus, 0x10);
  services.Posted.clear();
  editor.BtScan();
  EXPECT_EQ(services.Posted, (Posts{{1046u, 13000, 0}}));
  HideInterfaceEdit();
}

TEST_F(DockedEditor, CameraChannelsChosenInTheDialog) {
  {
    auto lock = systems.Lock();
    Edited() = Filled(10);
    // Channel 2 ticked; 4 is beyond the channels.
    std::get<TGoProInterface>(Edited().Additional).RecordChannels = {2, 4};
    T_Channels& ch = logger->Setting.ChannelSetting.emplace();
    ch.SetLength(3);
  }
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  // Takes the place of the dialog. It receives one item per channel, three here, so the stored
  // number 4 is not offered.
  editor.AskChannels = [](std::vector<TGoProChannelItem>& items) {
    EXPECT_EQ(items.size(), 3u);
    for (auto& i : items) i.Ticked = false;
    return true;  // all ticks cleared, OK
  };
  editor.SelectGoProChannels();
  EXPECT_EQ(qobject_cast<QLabel*>(editor.Field("SelectedChannelsLabel"))->text().toStdString(), "-none-");
  HideInterfaceEdit();
  // A changed selection replaces the whole list, so the 4 beyond the channels goes as well.
  EXPECT_TRUE(std::get<TGoProInterface>(Edited().Additional).RecordChannels.empty());
}

// OK with the ticks as offered keeps the list as it is, a number beyond the
// channels and its order included, and reports nothing.
TEST_F(DockedEditor, CameraChannelsLeftAsOfferedStayAsTheyAre) {
  {
    auto lock = systems.Lock();
    Edited() = Filled(10);
    std::get<TGoProInterface>(Edited().Additional).RecordChannels = {3, 7, 1};
    T_Channels& ch = logger->Setting.ChannelSetting.emplace();
    ch.SetLength(3);
  }
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  services.Posted.clear();
  std::vector<bool> offered;
  editor.AskChannels = [&](std::vector<TGoProChannelItem>& items) {
    for (const auto& i : items) offered.push_back(i.Ticked);
    return true;
  };
  editor.SelectGoProChannels();
  // The ticks follow the channel order 1, 2, 3 and not the order stored. The stored 7 has no item,
  // which is why the unchanged list must not be rebuilt from the ticks.
  EXPECT_EQ(offered, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(services.Posted.empty());
  HideInterfaceEdit();
  EXPECT_EQ(std::get<TGoProInterface>(Edited().Additional).RecordChannels, (std::vector<std::int32_t>{3, 7, 1}));
}

// Each route is a 32-bit word that holds the identifier and flag bits. The frames must give back
// the same words when nothing was edited, and change just the parts that were.
TEST_F(DockedEditor, RouteFramesGiveTheirWordsBack) {
  {
    auto lock = systems.Lock();
    // The second word has its top bit set and does not fit a signed 32-bit number as written,
    // hence the cast.
    std::get<TCanInterface>(Edited().Additional).RoutingIds = {0x40000100, static_cast<std::int32_t>(0x80012345u)};
  }
  const auto& words = std::get<TCanInterface>(Edited().Additional).RoutingIds;
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  ShowInterfaceEdit(&parent, logger->Setting, 0);  // reloading leaves one frame per word
  ASSERT_EQ(editor.RouteFrames().size(), 2u);
  EXPECT_EQ(editor.findChildren<QWidget*>("CanRouteFrame0").size(), 1);
  EXPECT_EQ(editor.findChildren<QWidget*>("CanRouteFrame1").size(), 1);
  EXPECT_EQ(editor.Routes()[0].Bus, -1);  // bus 2 of a one-bus list
  HideInterfaceEdit();
  // The frame of the first word could not show its bus, as checked above. Its bits must survive
  // all the same.
  EXPECT_EQ(words, (std::vector<std::int32_t>{0x40000100, static_cast<std::int32_t>(0x80012345u)}));

  ShowInterfaceEdit(&parent, logger->Setting, 0);
  services.Posted.clear();
  QWidget* frame = editor.RouteFrames()[0];
  auto* id = frame->findChild<QLineEdit*>("IdField");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->text().toStdString(), "100");
  id->setText("1AB");
  emit id->textEdited("1AB");
  frame->findChild<QRadioButton*>("ExtendedButton")->setChecked(true);
  // Switching to extended identifiers keeps the typed number and pads it from three to eight
  // digits.
  EXPECT_EQ(id->text().toStdString(), "000001AB");
  const auto arg = InterfaceObjectId(systems, *logger, 0).ToMessageArgument();
  // One message for the typed identifier and one for the button.
  ASSERT_EQ(services.Posted.size(), 2u);
  EXPECT_EQ(services.Posted[0], std::make_tuple(1046u, std::int64_t{1000}, arg));
  HideInterfaceEdit();
  // The first word has taken the new identifier 0x1AB and gained the top bit for the extended
  // format: 0x40000100 became 0xC00001AB. The second word is untouched.
  EXPECT_EQ(words, (std::vector<std::int32_t>{static_cast<std::int32_t>(0xC00001ABu), static_cast<std::int32_t>(0x80012345u)}));
}

// A converter that goes away while its baud rate dialog is open is not written.
TEST_F(DockedEditor, ConverterGoneWhileItsDialogIsOpen) {
  {
    auto lock = systems.Lock();
    Edited() = Filled(2);
    Edited().Baudrate = 9600;
  }
  auto choose = [](bool removeFirst, TLoggerSystemCollection* from, TBasicLogger* which) {
    // Captures by value, because the arguments of choose are gone when the timer fires inside the
    // dialog's event loop.
    QTimer::singleShot(0, [=] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      d->findChild<QComboBox*>("BaudrateBox")->setCurrentIndex(1);  // 19200
      // Removes the logger after the new rate is chosen and before OK, so the dialog returns with
      // a pointer to a device that no longer exists.
      if (removeFirst) from->RemoveSingleLogger(which);
      d->accept();
    });
  };
  choose(false, &systems, logger);
  EXPECT_TRUE(ChangeSio2CanBaudRate(nullptr, logger));
  EXPECT_EQ(Edited().Baudrate, 19200);
  services.Posted.clear();
  // The logger is destroyed during this second run. Edited() would read freed memory afterwards,
  // so the checks are limited to the result and the posted messages.
  choose(true, &systems, logger);
  EXPECT_FALSE(ChangeSio2CanBaudRate(nullptr, logger));
  EXPECT_TRUE(services.Posted.empty());
}

}  // namespace InterfaceEditTestFile
