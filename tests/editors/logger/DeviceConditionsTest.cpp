/*
 * Checks the text rules that tie a logger to its device description: condition lines compared with
 * the logger's settings, element names turned into kind numbers, and picture areas parsed into
 * shapes and searched by point. The condition tests share the settings built by one helper, while
 * the kind and area tests work on literal text alone. Expected results include malformed input,
 * which yields false, 0 or an empty list.
 */
#include "editors/logger/DeviceConditions.h"

#include <gtest/gtest.h>

namespace DeviceConditionsTestFile {


// Status.Typ (3) and Version.Typ (9) differ on purpose for the rows below: reading one group's
// type for the other would fail them.
TLoggerSetting Logger() {
  TLoggerSetting s;
  s.Status.Typ = 3;
  s.Status.SubTyp = 12;
  s.Version.HardwareNr = 5;
  s.Version.SoftwareNr = 120;
  s.Version.RevisionsNr = 4;
  s.Version.Typ = 9;
  s.Version.HW_Typ = 2;
  s.Version.FW_Version = 3;
  s.Version.FW_Number = 7;
  s.Version.FW_Revision = 1;
  return s;
}

TEST(DeviceConditions, ConditionLines) {
  // A trailing ",>" means at least, not strictly greater: with FW_Number 7, the limits 6 and 7
  // hold and 8 does not.
  const struct {
    const char* line;
    bool expected;
  } rows[] = {
      {"Status.Subtype=12", true},
      {"Status.Subtype=13", false},
      {"STATUS.TYP=3", true},
      {"Status.Type=3", true},
      {"Status.Type=3,>", false},  // equality only
      {"Version.FW_NR=7,>", true},
      {"Version.FW_NR=6,>", true},
      {"Version.FW_NR=8,>", false},
      {"Version.FW_NR=7", true},
      {"Version.SoftwareNr=120,>", true},
      {"Version.SoftwareNr=121,>", false},
      {"Version.Revision=4", true},
      {"Version.Typ=9", true},
      {"Version.HW_Type=2,>", true},
      {"Version.HW_Typ=3,>", false},
      {"Version.FW_Version=3", true},
      {"Version.FW_Revision=0,>", true},
      {"Version.HardwareNr=5", true},
      {"Version.HardwareNr=4,>", false},  // no at-least for the hardware number
      {"Version.HardwareNr=5,>=", false},
      {"Name.ChannelCount=40", true},
      {"Name.ChannelCount=41", false},
      {"ErrorTable=MyErrors", true},
      {"errortable.x=anything", true},
      {"Memory.BankSize=1", false},  // unknown group
      {"Version.Colour=1", false},   // unknown field
      {"Version.FW_NR=7,<", false},  // unknown operator
      {"Version.FW_NR=x,>", false},
  };
  // The 40 passed below is the channel count that the Name.ChannelCount rows compare with; it is
  // not part of the settings.
  const TLoggerSetting s = Logger();
  for (const auto& r : rows) EXPECT_EQ(DeviceConditionTrue(s, 40, r.line), r.expected) << r.line;
}

TEST(DeviceConditions, SectionMatches) {
  const TLoggerSetting s = Logger();
  // An empty list matches; otherwise one failing line is enough to reject the whole list, as the
  // last case shows with 7 against 8.
  EXPECT_TRUE(DeviceConditionsMatch(s, 1, {}));
  EXPECT_TRUE(DeviceConditionsMatch(s, 1, {"ErrorTable=A", "ErrorTable.B=C"}));
  EXPECT_TRUE(DeviceConditionsMatch(s, 1, {"Status.Subtype=12", "Version.FW_NR=7,>"}));
  EXPECT_FALSE(DeviceConditionsMatch(s, 1, {"Status.Subtype=12", "Version.FW_NR=8,>"}));
}

TEST(DeviceConditions, ElementKinds) {
  EXPECT_EQ(TextToElementKind("page"), 1);
  EXPECT_EQ(TextToElementKind("Out"), 2);
  EXPECT_EQ(TextToElementKind("ANALOG"), 3);
  EXPECT_EQ(TextToElementKind("Digital"), 4);
  EXPECT_EQ(TextToElementKind("CanInt"), 5);
  EXPECT_EQ(TextToElementKind("CAN"), 0);
}

TEST(DeviceConditions, AreaShapes) {
  // After the picture name, a shape takes a kind and four numbers; the incomplete "RECTANGLE,1" at
  // the end is dropped.
  EXPECT_EQ(AreaShapes("Grafic_1,ELLIPSE,10,20,30,40,RECTANGLE,1"),
            (std::vector<TDeviceShape>{{TShapeKind::Ellipse, 10, 20, 30, 40}}))
      << "seven words give one shape";
  // An unknown kind such as STAR still yields an entry, with kind None and its coordinates kept.
  EXPECT_EQ(AreaShapes("Grafic_0,rectangle,1,2,3,4,POLYLINE,5,6,7,8,STAR,0,0,1,1"),
            (std::vector<TDeviceShape>{{TShapeKind::Rectangle, 1, 2, 3, 4},
                                       {TShapeKind::Polyline, 5, 6, 7, 8},
                                       {TShapeKind::None, 0, 0, 1, 1}}));
  EXPECT_TRUE(AreaShapes("Grafic_0").empty());
  EXPECT_TRUE(AreaShapes("Grafic_0,ELLIPSE,1,x,3,4").empty());
}

TEST(DeviceConditions, HitTestOnlyOnTheShownPicture) {
  const std::vector<std::string> lines = {
      "Name=Logger X",
      "Grafic_0=front.jpg",
      "Analog_1=Grafic_1,RECTANGLE,0,0,100,100",
      "_Out_2=Grafic_0,ELLIPSE,10,10,20,20,RECTANGLE,50,50,60,60",
      "Out_1=Grafic_0,RECTANGLE,0,0,5,5",
  };
  EXPECT_EQ(HitTestAreas(lines, "Grafic_0", 55, 60), "_Out_2");
  // The point (10,20) is a corner of the ellipse's bounding box, outside the curve itself, so the
  // hit is decided by the box.
  EXPECT_EQ(HitTestAreas(lines, "Grafic_0", 10, 20), "_Out_2") << "edges belong to the box";
  EXPECT_EQ(HitTestAreas(lines, "Grafic_0", 30, 30), "") << "Analog_1 lies on another picture";
  EXPECT_EQ(HitTestAreas(lines, "Grafic_0", 3, 3), "Out_1");
  EXPECT_EQ(HitTestAreas(lines, "Grafic_1", 30, 30), "Analog_1");
}


}  // namespace DeviceConditionsTestFile
