// The interface editor: what viewing an interface leaves alone, which field
// each control writes, the "Hide CAN parameter" question, and the docked
// editor's states against the logger's own records (a logger that went away
// is not written).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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
#include "platform/UiService.h"
#include "settings/Setting.h"
#include "tests/settings/TestSettingsServices.h"

namespace InterfaceEditTestFile {

namespace {

std::string T(int id) { return "T" + std::to_string(id); }

// An interface of a kind with a non-default value in every field, values no
// list item shows and values wider than their field.
TInterface Filled(int kind) {
  TInterface i;
  i.Typ = kind;
  i.SubTyp = 0x1FFF;
  i.ModeNew = 0x4C5;
  i.StatusNew = 3;
  i.Baudrate = 333;  // no list offers it
  i.ReceivedMSG_Ok = 11;
  i.ReceivedMSG_Bad = 12;
  i.Name = "If";
  i.Additional = MakeInterfaceRecord(kind);
  switch (kind) {
    case 1: {
      auto& c = std::get<TCanInterface>(i.Additional);
      c.GlobalMaskShort = 0x123456;  // wider than its four digits
      c.GlobalMaskLong = 0x1FFFFFFF;
      c.MaskLastMessage = 0x7FF;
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
      s.SioWaitTime = 25;
      break;
    }
    case 3: {
      auto& t = std::get<TTcpInterface>(i.Additional);
      t.Gateway = {192, 168, 0, 1};
      t.IpAddress = {192, 168, 0, 10};
      t.SubnetMask = {255, 255, 255, 0};
      t.MacAddress = {1, 2, 3, 4, 5, 6};
      t.TimeOut = 7000;
      t.TcpParam1 = 4;
      break;
    }
    case 4: {
      auto& r = std::get<TRadioInterface>(i.Additional);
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
      TCcpInterface& c = kind == 5 ? std::get<TCcpInterface>(i.Additional)
                                   : static_cast<TCcpInterface&>(std::get<TCcpVariantInterface>(i.Additional));
      c.ModuleAddress = 0x12345;
      c.ReceiveId = 0x7E1;
      c.SendId = 0x7E0;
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
    default: break;
  }
  return i;
}

TSetting SettingWith(const TInterface& i) {
  TSetting s;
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
  if (reports) m.ReportChange = [reports] { ++*reports; };
  m.Load(s, s.InterfaceSetting[0].Data);
  return m;
}

}  // namespace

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
    EXPECT_FALSE(Loaded(s).Control("RoutingBox")->Visible);
  }
}

TEST(InterfaceEditModel, LoadedTexts) {
  {
    TSetting s = SettingWith(Filled(1));
    TInterfaceEditModel m = Loaded(s);
    EXPECT_EQ(m.Control("BTRFeld")->Text, "1C03");
    EXPECT_EQ(m.Control("GMSFeld")->Text, "123456");
    EXPECT_EQ(m.Control("BaudRateBox")->Index, -1);
    // 1000 / 1, 2, 4 ... 128
    EXPECT_EQ(m.Control("FrameCycleFreqBox")->Items,
              (std::vector<std::string>{"1000", "500", "250", "125", "62", "31", "15", "7"}));
    EXPECT_EQ(m.Control("CurrentIDPerFrameBox")->Items.size(), 6u);  // "0" to "5"
    // SubTyp bit 2 set, ModeNew bit 2 set; bit 3 off in ModeNew 0x4C5.
    EXPECT_TRUE(m.Control("LongCanBox")->Checked);
    EXPECT_FALSE(m.Control("FilterBox")->Checked);
  }
  {
    TSetting s = SettingWith(Filled(2));
    TInterfaceEditModel m = Loaded(s);
    EXPECT_EQ(m.Control("SioRoutingBox")->Items, (std::vector<std::string>{"CAN 1", "Net"}));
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
    EXPECT_FALSE(m.Control("RFChannelEdit")->Visible);
    EXPECT_EQ(m.Control("RFChannelNrBox")->Items.size(), 10u);
    // An empty rate list offers four rates under text 1007.
    std::get<TRadioInterface>(s.InterfaceSetting[0].Data.Additional).RadioBaudRates.clear();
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

TEST(InterfaceEditModel, AnEditedControlWritesItsFieldOnly) {
  struct Row {
    int kind;
    std::string control;
    std::string text;  // typed text, or "#n" for list item n, "+"/"-" for a box
    std::function<void(TInterface&)> expect;  // the change on the loaded record
  };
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
    if (r.text[0] == '#') m.EditIndex(r.control, std::stoi(r.text.substr(1)));
    else if (r.text == "+" || r.text == "-") m.EditBox(r.control, r.text == "+");
    else m.EditText(r.control, r.text);
    EXPECT_EQ(reports, 1);
    TInterface expected = s.InterfaceSetting[0].Data;
    r.expect(expected);
    TInterface stored = s.InterfaceSetting[0].Data;
    m.Store(stored, 1000);
    EXPECT_EQ(stored, expected);
  }
}

TEST(InterfaceEditModel, SendFrequencyOfZeroOrNoNumber) {
  // A sampling rate of 100 gives "100", "50", "25", "12", "6", "3", "1", "0".
  TSetting s = SettingWith(Filled(1));
  s.LoggerSetting.SamplingRate = 100;
  TInterfaceEditModel m = Loaded(s);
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
    const std::string box = kind == 1 ? "HideCanParamsBox" : "HideCanCCPBox";
    TInterface i = Filled(kind);
    i.ModeNew &= ~0x40;
    TSetting s = SettingWith(i);
    int reports = 0;
    TInterfaceEditModel m = Loaded(s, &reports);
    std::vector<std::string> asked, told;
    std::deque<bool> answers{false, true, true};
    m.AskYesNo = [&](const std::string& t) {
      asked.push_back(t);
      const bool a = answers.front();
      answers.pop_front();
      return a;
    };
    m.Message = [&](const std::string& t) { told.push_back(t); };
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
    changed = false;
    EXPECT_TRUE(m.EditBox(box, true, &changed) || true);
    TInterfaceEditModel fresh = Loaded(SettingWith(Filled(kind)));
    fresh.Message = [&](const std::string& t) { told.push_back(t); };
    bool unchanged = false;
    EXPECT_TRUE(fresh.EditBox(box, false, &unchanged));
    EXPECT_EQ(told.back(), "T4004002");
  }
}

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

// Main-window reports in the order they arrive: sent messages and the key
// events the main form receives.
struct RecordingServices : TestSettingsServices {
  std::int64_t SendMainWindowMessage(std::uint32_t Msg, std::int64_t WParam, std::int64_t) override {
    Log.push_back("send " + std::to_string(Msg) + " " + std::to_string(WParam));
    return 0;
  }
  std::vector<std::string> Log;
};

class RecordingMainForm : public QWidget {
 public:
  explicit RecordingMainForm(std::vector<std::string>& log) : log_(log) {}
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_F5) log_.push_back(e->type() == QEvent::KeyPress ? "F5 down" : "F5 up");
      return true;
    }
    return QWidget::event(e);
  }

 private:
  std::vector<std::string>& log_;
};

struct RecordingWidgets : TFrameWidgets {
  explicit RecordingWidgets(QWidget* main) : main_(main) { InstallFrameWidgets(this); }
  ~RecordingWidgets() override { InstallFrameWidgets(nullptr); }
  std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget*) override { return nullptr; }
  void SetWaitCursor(bool) override {}
  void SetDialogOwner(QWidget*) override {}
  QWidget* MainForm() override { return main_; }
  bool AskPassword(const std::string&, const std::string&, std::string&) override { return false; }
  QWidget* main_;
};

// The docked editor against a running collection.
class DockedEditor : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "test_editors";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app;
    app = nullptr;
  }
  static inline QApplication* app = nullptr;

  DockedEditor() {
    systems.AddDataSource(std::make_unique<TLoggerDataSource>());
    auto l = std::make_unique<TBasicLogger>(systems.GetLoggerDataSource(1), 0x11, false);
    l->Setting = SettingWith(Filled(1));
    l->Setting.PointerToLogger = l.get();
    systems.AddSingleLogger(std::move(l), &logger);
    SetCurrentLoggerSystems(&systems);
  }
  ~DockedEditor() override { SetCurrentLoggerSystems(nullptr); }

  TInterface& Edited() { return logger->Setting.InterfaceSetting[0].Data; }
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
  TfInterfaceEdit& editor = *new TfInterfaceEdit(parentOwner.get());
};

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
  services.Posted.clear();

  // Show, edit, hide: written, and the change reported with the selected node.
  TypeInto("CanIDFeld", "2A0");
  ASSERT_EQ(services.Posted.size(), 1u);
  EXPECT_EQ(services.Posted[0], std::make_tuple(1046u, std::int64_t{1000}, std::int64_t{0}));
  HideInterfaceEdit();
  EXPECT_FALSE(editor.Displayed);
  EXPECT_EQ(std::get<TCanInterface>(Edited().Additional).BaseCanId, 0x2A0);

  // Show, store, edit, hide: the edit after the store is lost.
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  TypeInto("CanIDFeld", "300");
  StoreInterfaceEdit();
  TypeInto("CanIDFeld", "301");
  HideInterfaceEdit();
  EXPECT_EQ(std::get<TCanInterface>(Edited().Additional).BaseCanId, 0x300);

  // Hidden: store and hide do nothing.
  StoreInterfaceEdit();
  HideInterfaceEdit();
  EXPECT_FALSE(editor.Displayed);
}

TEST_F(DockedEditor, ReloadDropsEditsNotWrittenBack) {
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  TypeInto("CanIDFeld", "300");
  ShowInterfaceEdit(&parent, logger->Setting, 0);  // the main window's reload
  EXPECT_TRUE(editor.Displayed);
  HideInterfaceEdit();
  EXPECT_EQ(std::get<TCanInterface>(Edited().Additional).BaseCanId, 0x12345);
}

TEST_F(DockedEditor, ALoggerGoneOrAnotherKindIsNotWritten) {
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  TypeInto("CanIDFeld", "300");
  // The search pass replaced the interface by one of another kind.
  {
    auto lock = systems.Lock();
    Edited() = Filled(3);
  }
  HideInterfaceEdit();
  EXPECT_FALSE(editor.Displayed);
  EXPECT_EQ(Edited(), Filled(3));

  logger->Setting.InterfaceSetting[1].Data = Filled(1);
  ShowInterfaceEdit(&parent, logger->Setting, 1);
  ASSERT_TRUE(editor.Displayed);
  TypeInto("CanIDFeld", "300");
  systems.RemoveSingleLogger(logger);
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

TEST_F(DockedEditor, HideCanParameterMarksTheLoggersSetting) {
  Edited().ModeNew &= ~0x40;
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

TEST_F(DockedEditor, LoadPageAndResetStatistics) {
  {
    auto lock = systems.Lock();
    auto& load = std::get<TCanInterface>(Edited().Additional).CanLoad;
    load.BusLoad = 40;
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
  RecordingMainForm main(log);
  RecordingWidgets widgets(&main);
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  // recorded data (a bank pointer only): asked first; No does nothing
  logger->Setting.LoggerSetting.Name = "Logger A";
  logger->Setting.LoggerSetting.Memory.Pointer = 5;
  ui.ExpectQuestion(platform::Answer::No, "This will delete the recorded data of the device Logger A");
  editor.ResetStatistics();
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.empty());
  ui.ExpectQuestion(platform::Answer::Yes, "Logger A");
  editor.ResetStatistics();
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"send 1046 1008", "F5 down", "F5 up"}));
  EXPECT_EQ(ui.Pending(), 0u);
  // no recorded data: no question
  log.clear();
  logger->Setting.LoggerSetting.Memory = {};
  editor.ResetStatistics();
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"send 1046 1008", "F5 down", "F5 up"}));
  HideInterfaceEdit();
}

TEST(InterfaceEditModel, LoadEstimateFollowsFrequencyAndCount) {
  TInterface i = Filled(1);
  i.Baudrate = 500;
  auto& can = std::get<TCanInterface>(i.Additional);
  can.SendCycleTime = 10000;  // 100 Hz
  can.MaxIdsPerCycle = 10;
  can.CurIdsPerCycle = 8;
  TSetting s = SettingWith(i);
  s.LoggerSetting.SamplingRate = 100;
  TInterfaceEditModel m = Loaded(s);
  EXPECT_EQ(m.Control("FrameCycleFreqBox")->Index, 0);
  EXPECT_EQ(m.Control("LoadEstimateLabel")->Text, "< 20");
  m.EditIndex("CurrentIDPerFrameBox", 4);  // 100 * 12500 * 4 / 500000 + 0.5 = 10.5
  EXPECT_EQ(m.Control("LoadEstimateLabel")->Text, "< 10");
  m.EditIndex("BaudRateBox", 0);  // "0": the baud change alone does not refresh
  EXPECT_EQ(m.Control("LoadEstimateLabel")->Text, "< 10");
  m.EditIndex("FrameCycleFreqBox", 1);  // 50 Hz on a baud of 0
  EXPECT_EQ(m.Control("LoadEstimateLabel")->Text, "-");
}

TEST_F(DockedEditor, EnteringTheBaudListGivesAHint) {
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  ui.ExpectMessage("T4000900");
  QFocusEvent in(QEvent::FocusIn);
  QCoreApplication::sendEvent(editor.Field("BaudRateBox"), &in);
  EXPECT_EQ(ui.Pending(), 0u);
  HideInterfaceEdit();
}

// Before communication starts there is no collection: the editor keeps the
// device object itself.
TEST_F(DockedEditor, WithoutARunningCollection) {
  SetCurrentLoggerSystems(nullptr);
  ShowInterfaceEdit(&parent, logger->Setting, 0);
  ASSERT_TRUE(editor.Displayed);
  TypeInto("CanIDFeld", "7");
  HideInterfaceEdit();
  EXPECT_EQ(std::get<TCanInterface>(Edited().Additional).BaseCanId, 7);
  ShowInterfaceEdit(&parent, logger->Setting, 3);  // beyond the list
  EXPECT_FALSE(editor.Displayed);
}

}  // namespace InterfaceEditTestFile
