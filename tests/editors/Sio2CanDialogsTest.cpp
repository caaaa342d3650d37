// The send identifier and baud rate of a serial-to-CAN converter: what is
// shown at start, the reserved identifier, and that only a real change is
// written and reported.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "comm/BasicLogger.h"
#include "editors/interface/Sio2CanDialogs.h"
#include "platform/UiService.h"
#include "settings/SettingsServices.h"

namespace Sio2CanDialogsTestFile {


class Reports : public TSettingsServices {
 public:
  // Registers itself as the global settings services, and the destructor sets them back to null.
  // The object must therefore live as long as the model calls that may post.
  Reports() { SetSettingsServices(this); }
  ~Reports() override { SetSettingsServices(nullptr); }
  void PostMainWindowMessage(std::uint32_t msg, std::int64_t w, std::int64_t l) override {
    posted.emplace_back(msg, w, l);
  }
  std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>> posted;
};

class Sio2CanTest : public testing::Test {
 protected:
  void SetUp() override {
    converter.Setting.LoggerSetting.Name = "Sio A";
    AddInterface(converter.Setting.InterfaceSetting, 1);
    // Filled in before the next interface is added, because growing the list could move its
    // elements and leave this reference dangling.
    TInterface& serial = AddInterface(converter.Setting.InterfaceSetting, 2);
    serial.Baudrate = 115200;
    std::get<TSerialInterface>(serial.Additional).SioToCanId = 0x2A0;
    AddInterface(converter.Setting.InterfaceSetting, 2).Baudrate = 9600;  // only the first counts
  }
  // Index 1 is the first serial interface added in SetUp. std::get throws if that entry holds
  // another kind of interface.
  TSerialInterface& Serial() { return std::get<TSerialInterface>(converter.Setting.InterfaceSetting[1].Data.Additional); }
  std::int32_t Baud() { return converter.Setting.InterfaceSetting[1].Data.Baudrate; }

  Reports reports;
  platform::ScriptedUi ui;
  platform::ScopedUi scoped{ui};
  TBasicLogger converter{nullptr, 1, false};
};

TEST_F(Sio2CanTest, SendIdentifierShownAndChanged) {
  TSio2CanSendIdModel model;
  model.SetData(&converter);
  EXPECT_EQ(model.Caption(), "Change CAN send ID for Sio A");
  EXPECT_EQ(model.StartText(), "2A0");
  EXPECT_FALSE(model.GetData("2A0"));
  EXPECT_TRUE(reports.posted.empty()) << "unchanged: no report";

  ui.ExpectMessage("Idetifier 0x01 is reserved!");
  EXPECT_FALSE(model.Validate("001"));
  EXPECT_TRUE(model.Validate("002"));
  // Nothing pending means the message for 001 was shown; nothing unexpected means 002 raised none.
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());

  EXPECT_TRUE(model.GetData("002"));
  EXPECT_EQ(Serial().SioToCanId, 2);
  // The last value is 0 because no id maker is set here; a later test installs one and gets 101.
  EXPECT_EQ(reports.posted, (std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>>{{1046u, 1000, 0}}));
}

TEST_F(Sio2CanTest, AWiderIdentifierIsKeptWhenNotTypedOver) {
  Serial().SioToCanId = 0x1234;
  TSio2CanSendIdModel model;
  model.SetData(&converter);
  EXPECT_EQ(model.StartText(), "234");
  // Only the last three hex digits of 0x1234 fit the field. Typing back the shown 234 counts as no
  // change, so the leading digit survives.
  EXPECT_FALSE(model.GetData("234"));
  EXPECT_EQ(Serial().SioToCanId, 0x1234);
  EXPECT_TRUE(model.GetData("235")) << "typed over: the new value";
  EXPECT_EQ(Serial().SioToCanId, 0x235);
}

TEST_F(Sio2CanTest, ReportNamesTheInterfaceThroughTheIdMaker) {
  SetSio2CanInterfaceIdMaker([](const TBasicLogger&, int index) { return std::int64_t{100 + index}; });
  TSio2CanBaudRateModel model;
  model.SetData(&converter);
  EXPECT_TRUE(model.GetData(0));
  // The maker is global, so it is removed before the ASSERT, which could leave the test early and
  // let it reach later tests.
  SetSio2CanInterfaceIdMaker(nullptr);
  ASSERT_EQ(reports.posted.size(), 1u);
  EXPECT_EQ(std::get<2>(reports.posted[0]), 101) << "the serial interface is number 1";
}

TEST_F(Sio2CanTest, BaudRateSelectionAndChange) {
  TSio2CanBaudRateModel model;
  model.SetData(&converter);
  EXPECT_EQ(model.Caption(), "Change baud rate for Sio A");
  EXPECT_EQ(model.StartIndex(), 4);
  EXPECT_FALSE(model.GetData(4)) << "the same rate";
  EXPECT_TRUE(reports.posted.empty());
  // Index 4 stood for 115200, index 7 stands for 921600.
  EXPECT_TRUE(model.GetData(7));
  EXPECT_EQ(Baud(), 921600);
  EXPECT_EQ(reports.posted.size(), 1u);

  converter.Setting.InterfaceSetting[1].Data.Baudrate = 4800;
  model.SetData(&converter);
  EXPECT_EQ(model.StartIndex(), -1) << "4800 is not listed";
  // With nothing selected, the unlisted 4800 stays in place.
  EXPECT_FALSE(model.GetData(-1));
  EXPECT_EQ(Baud(), 4800);
}

TEST_F(Sio2CanTest, ConverterWithoutSerialInterfaceChangesNothing) {
  // Only the first, non-serial interface remains, so Serial() and Baud() must not be called in
  // this test: they index entry 1.
  converter.Setting.InterfaceSetting.resize(1);
  TSio2CanSendIdModel id;
  id.SetData(&converter);
  EXPECT_EQ(id.StartText(), "000");
  EXPECT_FALSE(id.GetData("123"));
  TSio2CanBaudRateModel baud;
  baud.SetData(&converter);
  EXPECT_EQ(baud.StartIndex(), -1);
  EXPECT_FALSE(baud.GetData(2));
  EXPECT_TRUE(reports.posted.empty());
}


}  // namespace Sio2CanDialogsTestFile
