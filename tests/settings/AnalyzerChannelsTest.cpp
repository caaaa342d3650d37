#include "settings/AnalyzerChannels.h"

#include <gtest/gtest.h>

#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/settings/TestSettingsServices.h"

namespace AnalyzerChannelsTestFile {


void Name(T_Channel& ch, const char* name) {
  ch.Data.Name.Name = name;
  ch.Data.Format.Format = {1, 5};
  ch.Data.Format.TabNr = 4;
  ch.Data.Format.Filter = 6;
  ch.Data.Diverse.Farbe = 0xFF;
  ch.Data.Diverse.AnzeigeFormat = 9;
}


TEST(AnalyzerChannels, ReadingTakesOnlyDigitsGroupColourAndLimits) {
  TestSettingsServices services;
  WriteBytes(services.UserDir() + "Channels.txt",
             "[Speed]\r\n5=0,32,0,0,0,0,\r\n7=1,0,0,42C80000,\r\n\r\n"
             "[Oil]\r\n7=3,FF00,0,0,5,\r\n\r\n");
  T_Channels channels;
  channels.SetLength(3);
  Name(*channels[0], "Speed");
  Name(*channels[1], "Oil");
  Name(*channels[2], "Water");
  const TLoggerChannel water = channels[2]->Data;

  T_Channel& speed = *channels[0];
  EXPECT_FALSE(ReadAnalyzerChannel(speed));  // the program setting is off
  EXPECT_EQ(speed.Data.Format.Format, (TFrmtRec{1, 5}));
  services.ReadFromAnalyzer = true;
  EXPECT_TRUE(ReadAnalyzerChannel(speed));
  EXPECT_EQ(speed.Data.Format.Format, (TFrmtRec{2, 3}));
  EXPECT_EQ(speed.Data.Format.TabNr, 4);  // nothing else of group 5
  EXPECT_EQ(speed.Data.Format.Filter, 6);
  EXPECT_EQ(speed.Data.Diverse.InGruppen, 1);
  EXPECT_EQ(speed.Data.Diverse.Farbe, 0xFF);  // a zero colour is not taken
  EXPECT_EQ(speed.Data.Diverse.GrenzeUnten, 0.0f);
  EXPECT_EQ(speed.Data.Diverse.GrenzeOben, 100.0f);
  EXPECT_EQ(speed.Data.Diverse.AnzeigeFormat, 9);
  EXPECT_TRUE(speed.Data.Diverse.ReceivedFromDevice);
  EXPECT_FALSE(ReadAnalyzerChannel(*channels[2]));  // no section

  services.ReadFromAnalyzer = false;  // the list reader does not ask
  ReadAnalyzerChannels(channels);
  EXPECT_EQ(channels[1]->Data.Diverse.InGruppen, 3);
  EXPECT_EQ(channels[1]->Data.Diverse.Farbe, 0xFF00);
  EXPECT_EQ(channels[1]->Data.Diverse.AnzeigeFormat, 9);
  EXPECT_EQ(channels[2]->Data, water);
}

TEST(AnalyzerChannels, WritingKeepsTheAnalysisProgramsFields) {
  TestSettingsServices services;
  const std::string file = services.UserDir() + "Channels.txt";
  const std::string foreign =
      "[Speed]\r\n"
      "5=9,51,7,8,9,10,\r\n"          // digits as the channel has them; the rest is the analysis program's
      "7=0,FF,0,0,77,\r\n"
      "X=kept\r\n"
      "\r\n"
      "[Other]\r\n"
      "5=1,2,3,\r\n"
      "\r\n";
  WriteBytes(file, foreign);
  T_Channels channels;
  channels.SetLength(2);
  Name(*channels[0], "Speed");
  Name(*channels[1], "New");
  channels[1]->Data.Diverse.InGruppen = 2;
  channels[1]->Data.Diverse.GrenzeOben = 100;

  WriteAnalyzerChannels(channels);
  // Speed agrees with the file in its digits and in the first four values
  // of group 7: nothing of it changes. The new channel gets a section.
  EXPECT_EQ(ReadBytes(file),
            "[Speed]\r\n"
            "5=9,51,7,8,9,10,\r\n"
            "7=0,FF,0,0,77,\r\n"
            "X=kept\r\n"
            "\r\n"
            "[Other]\r\n"
            "5=1,2,3,\r\n"
            "\r\n"
            "[New]\r\n"
            "7=2,FF,0,42C80000,,\r\n"  // a new section gets key 7 only
            "\r\n");

  channels[0]->Data.Format.Format = {2, 3};
  channels[0]->Data.Diverse.InGruppen = 4;
  WriteAnalyzerChannels(channels);
  const std::string after = ReadBytes(file);
  EXPECT_NE(after.find("[Speed]\r\n5=9,32,7,8,9,10,\r\n7=4,FF,0,0,77,\r\nX=kept\r\n"), std::string::npos) << after;
}

}  // namespace AnalyzerChannelsTestFile
