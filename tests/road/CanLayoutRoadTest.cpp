// The CAN message layout of a CAN input changed in the channel editor's
// "Parameter" page by clicks on its byte labels alone, or by a mask typed
// alone: the change lights Apply, and after Apply the device holds the new
// layout word or mask. Over TCP and a pseudo-terminal.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "editors/channel/ChannelSettFrame.h"
#include "editors/interface/CanFrame.h"
#include "tests/road/RoadSteps.h"

namespace CanLayoutRoadTestFile {

using road::Settle;

// "Simkart" with three CAN inputs on CAN1 beside its four channels:
//  - "05 Oil", 16 bits from bytes 2 (low) and 3 (high) of identifier 100h,
//    Intel: layout word 1010h;
//  - "06 Boost", 32 bits of which bytes 0 (low) and 1 are assigned so far,
//    identifier 101h: 1000h;
//  - "07 Gear", 16 bits from bytes 0 and 1 of identifier 102h (1000h), its
//    AND mask in use (mode bit 100h) with the mask FFFFh.
std::string LoggerWithCanInputs() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger() + road::ChannelSection(4, "4", "8900", "C0", "10", "Oil", "100", "1010") +
         road::ChannelSection(5, "4", "8900", "C0", "20", "Boost", "101", "1000") +
         road::ChannelSection(6, "4", "8900", "1C0", "10", "Gear", "102", "1000"));
  s.SetHexField("200", "1", 2, 7);
  s.SetField("306", "3", 7, "0");
  s.SetField("306", "3", 8, "FFFF");
  return s.PartText(0);
}

class CanLayoutRoad : public road::RoadTest {
 protected:
  // The channel shown, its "Parameter" page on top: the CAN sub-frame.
  TCanFrame* ShowLayoutOf(const char* channel) {
    Click(channel);
    TChannelSettFrame* frame = program->Main().ChannelSettFrame();
    road::ClickTab(frame->PageControl(), "Parameter");
    Settle();
    TCanFrame* can = frame->CanFrame();
    return road::Usable(can) ? can : nullptr;
  }
  bool ApplyLit() { return program->Main().Action("ApplyButton")->isEnabled(); }
};

// One click on a byte label, then Apply; the layout word the device then
// holds, worked out by hand (length in bits << 8 | 8 x lowest byte):
//  - Oil, label "3" (its high byte, the last assigned): released; byte 2
//    alone, 8 bits from byte 2: 0810h; byte 2 shows "Lo", byte 3 "3".
//  - Boost, label "2" (free, beside the high byte 1): the third byte; 24
//    bits from byte 0: 1800h; the captions become "LL", "LH", "HL".
// The fault: only a click that set a byte order lit Apply; the device kept
// 1010h and 1000h.
TEST_P(CanLayoutRoad, AByteLabelClickAloneReachesTheDevice) {
  OpenOn(LoggerWithCanInputs());
  const struct {
    const char* Channel;
    const char* Section;
    int Label;  // the byte number the label shows
    const char* Captions;  // bytes 0 to 3 after the click
    const char* Held;  // key 2 of the device's channel section after Apply
  } rows[] = {
      {"05 ", "304", 3, "0 1 Lo 3", "100,810,0,0,0,0,0,"},
      {"06 ", "305", 2, "LL LH HL 3", "101,1800,0,0,0,0,0,"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Channel);
    TCanFrame* can = ShowLayoutOf(r.Channel);
    ASSERT_NE(can, nullptr);
    ASSERT_FALSE(ApplyLit());
    QLabel* label = can->ByteLabel(r.Label + 1);
    ASSERT_TRUE(road::Usable(label));
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    Settle();
    std::string captions;
    for (int tag = 1; tag <= 4; ++tag) captions += (tag > 1 ? " " : "") + can->ByteLabel(tag)->text().toStdString();
    EXPECT_EQ(captions, r.Captions);
    road::Apply(*program);
    EXPECT_EQ(program->Sim().Logger(0).Setting().Values(r.Section, "2").value_or("-"), r.Held);
  }
}

// "0FF0" typed over Gear's AND mask, then Apply: the device holds the mask
// FF0h (key 3, after the data type). The fault: the typed mask lit nothing.
TEST_P(CanLayoutRoad, AMaskTypedAloneReachesTheDevice) {
  OpenOn(LoggerWithCanInputs());
  TCanFrame* can = ShowLayoutOf("07 ");
  ASSERT_NE(can, nullptr);
  ASSERT_TRUE(road::Usable(can->MaskGroup()));
  auto* mask = can->MaskGroup()->findChild<QLineEdit*>();
  ASSERT_TRUE(road::Usable(mask));
  ASSERT_EQ(mask->text(), "FFFF");
  ASSERT_FALSE(ApplyLit());
  road::TypeInto(mask, "0FF0");
  Settle();
  road::Apply(*program);
  EXPECT_EQ(road::DeviceField(*program, "306", "3", 8), "FF0");
}

INSTANTIATE_TEST_SUITE_P(Links, CanLayoutRoad, ::testing::Values(testsupport::SimLink::Tcp, testsupport::SimLink::Pty),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace CanLayoutRoadTestFile
