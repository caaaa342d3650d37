// The instrument parameter records: fixed-capacity texts and the two texts
// made from an entry.
#include <gtest/gtest.h>

#include <string>

#include "gauges/InstrumentParameter.h"
#include "settings/SettingsServices.h"

namespace InstrumentParameterTestFile {


TEST(InstrumentParameter, TextsAreCutToTheirCapacities) {
  TInstrumentenParameterOneChannel e;
  const std::string longText(300, 'x');
  e.NameOfChannel = longText;
  e.Name1 = longText;
  e.Name2 = longText;
  e.Dimension = longText;
  e.FormatStr = longText;
  e.LowAlarmSoundFileName = longText;
  e.HighAlarmSoundFileName = longText;
  e.CalcLine = longText;
  EXPECT_EQ(e.NameOfChannel.size(), 35u);
  EXPECT_EQ(e.Name1.size(), 32u);
  EXPECT_EQ(e.Name2.size(), 32u);
  EXPECT_EQ(e.Dimension.size(), 6u);
  EXPECT_EQ(e.FormatStr.size(), 20u);
  EXPECT_EQ(e.LowAlarmSoundFileName.size(), 128u);
  EXPECT_EQ(e.HighAlarmSoundFileName.size(), 128u);
  EXPECT_EQ(e.CalcLine.size(), 128u);
  // A later, shorter text replaces the cut one completely; nothing of the 300 characters stays
  // behind.
  e.Dimension = "km/h";
  EXPECT_EQ(e.Dimension, "km/h");
  // A record is copied as a whole.
  TInstrumentenParameter p;
  p.ParamArray.push_back(e);
  p.ParamArray[0].Dimension = "bar";
  EXPECT_EQ(e.Dimension, "km/h");
  EXPECT_FALSE(p.DrawNames);
}

// Answers one text number only. A lookup with any other number yields "?", which makes the
// comparison with "Missing channel" fail.
struct FixedTexts : TSettingsServices {
  std::string TranslatorText(int Number) override { return Number == 1300001 ? "Missing channel" : "?"; }
};

TEST(InstrumentParameter, DisplayNameAndMissingChannelText) {
  // A non-empty Name2 wins over Name1, and Name1 is used only when Name2 is empty. With both empty
  // the display name is empty too, and the message becomes "Missing channel !".
  struct Row {
    const char *name1, *name2, *display;
  } rows[] = {{"Oil", "Temp", "Temp"}, {"Oil", "", "Oil"}, {"", "Temp", "Temp"}, {"", "", ""}};
  FixedTexts texts;
  // The services are shared by the whole program, so the current ones are remembered before the
  // swap.
  TSettingsServices* previous = &SettingsServices();
  SetSettingsServices(&texts);
  for (const Row& r : rows) {
    TInstrumentenParameterOneChannel e;
    e.Name1 = r.name1;
    e.Name2 = r.name2;
    EXPECT_EQ(EntryDisplayName(e), r.display) << r.name1 << "/" << r.name2;
    EXPECT_EQ(MissingChannelText(e), std::string("Missing channel ") + r.display + "!");
  }
  // texts is a local object: left installed, it would be a dangling pointer for later tests. The
  // loop uses EXPECT, which does not return early, so a failed row still reaches this line.
  SetSettingsServices(previous);
}


}  // namespace InstrumentParameterTestFile
