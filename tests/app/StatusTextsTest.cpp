// The status bar's texts: the configured ports with the missing ones
// marked, the login and mode words, and the event folder shortened to fit.
#include <gtest/gtest.h>

#include "app/StatusTexts.h"

namespace StatusTextsTestFile {

TEST(StatusTexts, Ports) {
  TPortSet present;
  // Port 3 is the only one present, so a list with port 4 in it gets the marks "!!!" behind that
  // number.
  present.set(3);
  // The flags choose the parts of the text. Without serial the port list is ignored, and with both
  // off the text is empty. Blanks and a trailing comma in the list do not show.
  struct Row {
    const char* list;
    bool serial, tcp;
    const char* text;
  } rows[] = {
      {"3,4", true, false, "on COM3,4!!!"},
      {" 3,4, ", true, false, "on COM3,4!!!"},
      {"3", true, true, "on COM3 \\ TCP"},
      {"", true, true, "on COM \\ TCP"},
      {"3", false, true, "TCP"},
      {"3", false, false, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(PortStatusText(r.list, present, r.serial, r.tcp), r.text) << r.list;
  // The two blanks before the last part stay even when that part is empty.
  EXPECT_EQ(FirstPanelText(true, "on COM3", ""), "Full LogIn on COM3  ");
  EXPECT_EQ(FirstPanelText(false, "TCP", "Auto-Update"), "Smart LogIn TCP  Auto-Update");
}

// The callback answers whether a text fits; an empty one means no limit. The full text has 33
// characters. Replacing "user" by ". ." gives 32 and "data" as well gives 31, so limits of 32 and
// 31 stop at different words.
TEST(StatusTexts, EventFolderShortenedWordByWord) {
  const std::string folder = "/home/user/data/races/Run1/";
  EXPECT_EQ(EventPanelText(folder, {}), "Event: /home/user/data/races/Run1");
  EXPECT_EQ(EventPanelText(folder, [](const std::string& t) { return t.size() <= 40; }),
            "Event: /home/user/data/races/Run1");
  EXPECT_EQ(EventPanelText(folder, [](const std::string& t) { return t.size() <= 32; }),
            "Event: /home/. ./data/races/Run1");
  EXPECT_EQ(EventPanelText(folder, [](const std::string& t) { return t.size() <= 31; }),
            "Event: /home/. ./. ./races/Run1");
  // When nothing ever fits, the shortening ends once every word after the first has been replaced.
  EXPECT_EQ(EventPanelText(folder, [](const std::string&) { return false; }), "Event: /home/. ./. ./. ./. .");
  // Backslashes separate words too. The full text has 24 characters, and replacing "Event" brings
  // it to 22, which is below 23.
  EXPECT_EQ(EventPanelText("C:\\Data\\Event\\Run\\", [](const std::string& t) { return t.size() < 23; }),
            "Event: C:\\Data\\. .\\Run");
}

}  // namespace StatusTextsTestFile
