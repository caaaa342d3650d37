/*
 * Reads the same two channel keys with the copy option off and on, and checks that the values
 * arrive either way while the received mark is set only without it.
 */
#include <gtest/gtest.h>

#include "settings/Setting.h"
#include "settings/SettingTextReader.h"

namespace SettingTextCopyOptionTestFile {

TEST(SettingTextCopyOption, ACopiedSettingIsNotMarkedAsReceivedFromTheDevice) {
  const std::vector<std::string> text = {"[300]", "1=2,0,C0,0,1,C,64,", "7=1,FF,0,0,0,"};
  for (bool copy : {false, true}) {
    SCOPED_TRACE(copy);
    // A fresh setting for each pass keeps the first mark from leaking into the second.
    TSetting setting;
    setting.ChannelSetting.emplace();
    TSettingTextContext ctx;
    ctx.CopyOption = copy;
    ASSERT_TRUE(ReadSettingText(text, setting, ctx));
    const auto& diverse = setting.ChannelSetting->GetObject(0)->Data.Diverse;
    EXPECT_EQ(diverse.InGruppen, 1);
    EXPECT_EQ(diverse.Farbe, 0xFF);
    EXPECT_EQ(diverse.ReceivedFromDevice, !copy);
  }
}

}  // namespace SettingTextCopyOptionTestFile
