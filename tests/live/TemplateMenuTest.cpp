// Template hot keys: the "Template" menu built from [SoftDashKeys], the
// template file names, and the shortcut values both ways with their text.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "live/ShortcutConversion.h"
#include "live/TemplateMenu.h"

#include "frame/ParamHandler.h"
#include "platform/AtomicFile.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/live/StateGuards.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace TemplateMenuTestFile {


// One list with each kind of line. Lines are taken in order, and the first value that is no number
// ends the work: After has a file and a key, yet gives no item.
TEST(TemplateMenu, ItemsDeletionsAndTheLineThatEndsIt) {
  // The name \"..\" is listed as present on purpose: it must be dropped for its form, not because
  // the lookup fails.
  const std::set<std::string> files{"NoKey", "Race", "Track", "After", "D", ".."};
  // 16465 is 0x4051, the Ctrl bit 0x4000 with key code 0x51 (Q); 115 is 0x73, the code just before
  // F5.
  const std::vector<std::string> lines{"NoKey=0", "Race=16465", "Track=115", "D/E=65", "..=66",
                                       "Gone=67", "Bad=x", "After=68"};
  const TTemplateMenuPlan plan =
      PlanTemplateMenu(lines, [&](const std::string& n) { return files.count(n) > 0; });
  ASSERT_EQ(plan.Items.size(), 2u);
  EXPECT_EQ(plan.Items[0].Name, "Race");
  EXPECT_EQ(plan.Items[0].ShortCut, 16465);
  // The number counts menu items and not lines: Race is on the second line but is the first item.
  EXPECT_EQ(plan.Items[0].ComponentName, "MItem1");
  EXPECT_EQ(plan.Items[1].Name, "Track");
  EXPECT_EQ(plan.Items[1].ComponentName, "MItem2");
  // 0 stays; a name that cannot be a file name counts as missing.
  EXPECT_EQ(plan.KeysToDelete, (std::vector<std::string>{"D/E", "..", "Gone"}));
  ASSERT_TRUE(plan.BadValueKey.has_value());
  EXPECT_EQ(*plan.BadValueKey, "Bad");
}

TEST(TemplateMenu, NoHotKeyGivesNoMenu) {
  // Each name counts as found here, so only the value 0 can keep the menu empty. The blank in
  // front of the second 0 does no harm.
  const TTemplateMenuPlan plan = PlanTemplateMenu({"A=0", "B= 0"}, [](const std::string&) { return true; });
  EXPECT_TRUE(plan.Items.empty());
  EXPECT_TRUE(plan.KeysToDelete.empty());
  EXPECT_FALSE(plan.BadValueKey.has_value());
}

TEST(TemplateMenu, ValuesThatAreNoWholeNumber) {
  // Empty, a fraction, trailing letters, no equals sign, and a number too large for 32 bits (the
  // limit is 2147483647). Each comes first, so the good line B behind it must not give an item
  // either.
  for (const char* line : {"A=", "A=1.5", "A=12x", "A", "A=99999999999"}) {
    const TTemplateMenuPlan plan = PlanTemplateMenu({line, "B=65"}, [](const std::string&) { return true; });
    EXPECT_TRUE(plan.Items.empty()) << line;
    EXPECT_EQ(plan.BadValueKey.value_or(""), "A") << line;
  }
  const TTemplateMenuPlan plan = PlanTemplateMenu({"A=-65"}, [](const std::string&) { return true; });
  ASSERT_EQ(plan.Items.size(), 1u);  // a whole number, though no key
}

TEST(TemplateMenu, FileNamesAndCaptions) {
  // The folder may end with a slash or not; the path is the same.
  EXPECT_EQ(TemplateFileName("/home/u/Zorq/", "Race").value_or(""), "/home/u/Zorq/SoftDash/Race.BRD");
  EXPECT_EQ(TemplateFileName("/home/u/Zorq", "Race").value_or(""), "/home/u/Zorq/SoftDash/Race.BRD");
  // Empty, the two dot names, both kinds of slash, a colon and a control character: such a name
  // gives no path at all, so an entry cannot lead out of the template folder.
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:d", "x\ty"})
    EXPECT_FALSE(TemplateFileName("/d/", bad).has_value()) << bad;
  // Every & is removed, not just the first.
  EXPECT_EQ(TemplateNameFromCaption("&Race &Track"), "Race Track");
  EXPECT_EQ(TemplateNameFromCaption("Plain"), "Plain");
}

TEST(ShortcutConversion, ValuesKeySequencesAndTexts) {
  // The low byte of value is the key code, and the bits above it are the modifiers: 0x2000 Shift,
  // 0x4000 Ctrl, 0x8000 Alt. So 0xC046 is Alt + Ctrl + 0x46 (F), and 0xE020 is all three with 0x20
  // (Space).
  struct Row {
    int value;
    QKeySequence seq;
    const char* text;
  };
  const Row rows[] = {
      {0x41, QKeySequence(Qt::Key_A), "A"},
      {0x2041, QKeySequence(Qt::SHIFT | Qt::Key_A), "Shift+A"},
      {0xC046, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), "Ctrl+Alt+F"},
      {0x74, QKeySequence(Qt::Key_F5), "F5"},
      {0x4078, QKeySequence(Qt::CTRL | Qt::Key_F9), "Ctrl+F9"},
      {0x2E, QKeySequence(Qt::Key_Delete), "Del"},
      {0x8031, QKeySequence(Qt::ALT | Qt::Key_1), "Alt+1"},
      {0xE020, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_Space), "Shift+Ctrl+Alt+Space"},
      // The keypad's keys and the main keyboard's stay apart: VK_ADD 0x6B
      // against VK_OEM_PLUS 0xBB, and so on.
      {0x406B, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)), "Ctrl+Num +"},
      {0x40BB, QKeySequence(Qt::CTRL | Qt::Key_Plus), "Ctrl++"},
      {0x6D, QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus)), "Num -"},
      {0xBD, QKeySequence(Qt::Key_Minus), "-"},
      {0x6E, QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key_Period)), "Num Del"},
      {0xBE, QKeySequence(Qt::Key_Period), "."},
      {0x6F, QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key_Slash)), "Num /"},
      {0xBF, QKeySequence(Qt::Key_Slash), "/"},
      {0x6A, QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key_Asterisk)), "Num *"},
      {0x4065, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_5)), "Ctrl+Num 5"},
      {0x4035, QKeySequence(Qt::CTRL | Qt::Key_5), "Ctrl+5"},
      {0, QKeySequence(), ""},
  };
  // Each row has to hold in both directions, so no two values may share a key sequence. That is
  // why the keypad rows carry KeypadModifier: 0x4065 and 0x4035 are both Ctrl with a 5 and differ
  // only in it.
  for (const Row& r : rows) {
    EXPECT_EQ(ShortCutToKeySequence(r.value), r.seq) << r.value;
    EXPECT_EQ(KeySequenceToShortCut(r.seq), r.value) << r.value;
    EXPECT_EQ(ShortCutToText(r.value), r.text) << r.value;
  }
}

TEST(ShortcutConversion, UnknownKeysAndBits) {
  // An unknown code gives an empty sequence and an empty text, the same as the value 0 for no
  // shortcut.
  EXPECT_TRUE(ShortCutToKeySequence(0x07).isEmpty());  // no key behind the code
  EXPECT_EQ(ShortCutToText(0x07), "");
  EXPECT_TRUE(ShortCutToKeySequence(0x1041).isEmpty());  // a bit that is no modifier
  EXPECT_EQ(ShortCutToText(0x2000), "");                  // a modifier alone
  // A modifier key pressed alone is no shortcut, matching the empty text for 0x2000 above.
  EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::Key_Shift)), 0);
  EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::Key_Enter)), 0x0D);  // keypad Enter as Enter
  // The keypad's arrows are the arrow keys; the main keyboard's "*" has no
  // code of its own and never becomes the keypad's.
  EXPECT_EQ(KeySequenceToShortCut(QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key_Left))), 0x25);
  EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::Key_Asterisk)), 0);
}




// The same rules with a real folder and ini file, where the planned deletions are also carried
// out.
TEST(TemplateMenuSettings, MissingTemplatesLoseTheirLineAndABadValueIsLogged) {
  testsupport::TempHome home;
  // Must exist before ReadTemplateMenu, so that the message about the bad value is caught.
  LogCapture log;
  stateguard::ScopedProgramSettings settings(home.Path("Telvano.Ini"));
  TSharedProtIniDatei& ini = *settings->IniFile;
  // The slash at the end is needed, as the paths below are made by plain joining.
  const std::string data = home.Path("data/");
  std::filesystem::create_directories(data + "SoftDash");
  platform::WriteFileAtomic(data + "SoftDash/Race.BRD", "[WINDOW]\r\n");
  platform::WriteFileAtomic(data + "SoftDash/Zero.brd", "[WINDOW]\r\n");  // found without regard to case
  // The order of these entries matters: Bad has to come after Gone, which is to be deleted, and
  // before Later, which is to stay.
  ini.WriteInteger("SoftDashKeys", "Zero", 0);
  ini.WriteInteger("SoftDashKeys", "Race", 16465);
  ini.WriteInteger("SoftDashKeys", "Gone", 115);
  // The name of a key is not accepted here; the entry has to be the number.
  ini.WriteString("SoftDashKeys", "Bad", "F5");
  // Has no template file either, so it would be deleted like Gone if the reading went on past Bad.
  ini.WriteInteger("SoftDashKeys", "Later", 116);
  const TTemplateMenuPlan plan = ReadTemplateMenu(data);
  ASSERT_EQ(plan.Items.size(), 1u);
  EXPECT_EQ(plan.Items[0].Name, "Race");
  // The default comes back only when the entry is missing, so \"deleted\" proves that the line is
  // gone and any other result that it is still there.
  EXPECT_EQ(ini.ReadString("SoftDashKeys", "Gone", "deleted"), "deleted");
  EXPECT_EQ(ini.ReadString("SoftDashKeys", "Zero", "deleted"), "0");
  EXPECT_EQ(ini.ReadString("SoftDashKeys", "Later", "deleted"), "116");  // after the bad line: not looked at
  // Exactly one line: the message names the value, the section and the key, and is not repeated.
  EXPECT_EQ(dsfix::LinesWith(log, "'F5' is not a valid integer value ([SoftDashKeys] Bad)").size(), 1u);
}


}  // namespace TemplateMenuTestFile
