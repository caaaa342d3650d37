// Device, Language through the main window's menus, with language files of
// the test's own: the shipped English file and a German one beside it.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TempFolder.h"

namespace LanguageSwitchRoadTestFile {

namespace fs = std::filesystem;

// Every item of the window that carries a tag, as "tag: text | status tip |
// tool tip", by object name.
std::map<std::string, std::string> TaggedItems(QWidget* window) {
  std::map<std::string, std::string> items;
  for (QAction* a : window->findChildren<QAction*>()) {
    const int tag = a->property("Tag").toInt();
    if (tag == 0) continue;
    items[a->objectName().toStdString() + "/" + std::to_string(tag)] =
        a->text().toStdString() + " | " + a->statusTip().toStdString() + " | " + a->toolTip().toStdString();
  }
  return items;
}

// The titles of the menu bar, then the items of "Device" and of its
// "Language" menu, as a user reads them.
std::vector<std::string> DeviceMenuTexts(QWidget* window) {
  std::vector<std::string> texts;
  QMenuBar* bar = window->findChild<QMenuBar*>();
  if (!bar) return {"<no menu bar>"};
  for (QAction* title : bar->actions()) {
    texts.push_back(title->text().toStdString());
    if (title->property("Tag").toInt() != 5000 || !title->menu()) continue;
    for (QAction* a : title->menu()->actions()) {
      if (a->isSeparator()) continue;
      texts.push_back("  " + a->text().toStdString());
      if (a->menu() && a->property("Tag").toInt() == 5300)
        for (QAction* l : a->menu()->actions()) texts.push_back("    " + l->text().toStdString());
    }
  }
  return texts;
}

// The language folder: the program's English file as it ships and a German
// file with an entry for every tagged item of the window, most of them
// "D<tag>*Hinweis"; the items of the road read as German menus do.
class LanguageFolder {
 public:
  LanguageFolder() {
    fs::create_directories(folder_.File("LANDIR"));
    fs::copy_file(std::string(TELVANO_BIN_DIR) + "/LANDIR/TelvanoENG.LAN", folder_.File("LANDIR/TelvanoENG.LAN"));
  }
  // The folder as the product family's settings name it: relative to the
  // program's folder.
  std::string MivoLine() const {
    return "LANDIR=" + fs::relative(folder_.File("LANDIR"), TELVANO_BIN_DIR).string() + "/\r\n";
  }
  void WriteGerman(QWidget* window) const {
    const std::map<int, std::string> named = {
        {5000, "&Geraet"}, {5300, "&Sprache"}, {5301, "&Deutsch"}, {5302, "&Englisch"}, {5004, "&Einstellungen*Optionen"}};
    std::map<int, std::string> entries;
    for (QAction* a : window->findChildren<QAction*>())
      if (const int tag = a->property("Tag").toInt(); tag != 0)
        entries[tag] = named.count(tag) ? named.at(tag) : "D" + std::to_string(tag) + "*Hinweis";
    std::string text = "[fMarvekMain]\r\n";
    for (const auto& [tag, entry] : entries) text += std::to_string(tag) + "=" + entry + "\r\n";
    WriteBytes(folder_.File("LANDIR/TelvanoDEU.LAN"), text);
  }

 private:
  TempFolder folder_;
};

// German, English, German: each switch shows the chosen language's texts,
// and the program's own where the file has none (the English file has no
// entry for the menu items). The fault: a caption without an entry was
// left as it was, so the menus stayed German ("&Geraet", "&Sprache",
// "&Deutsch") after English was chosen, until the program restarted.
TEST(LanguageSwitchRoad, BackToEnglishTheMenusShowTheProgramsOwnTextsAgain) {
  LanguageFolder languages;
  testsupport::ProgramWindowOptions options;
  options.Link = testsupport::SimLink::None;
  options.ExtraMivo = languages.MivoLine();
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
  QWidget* main = &program.Main();
  languages.WriteGerman(main);
  const auto ownItems = TaggedItems(main);
  const std::vector<std::string> english = {
      "&File",    "&System",         "&View",          "&Recorded data", "&Device",
      "  &Reset to dealer defaults", "  Reset to Zorq default", "  &Fix loggeradresses", "  Update Firmware",
      "  Send dealer setting to device", "  Send factory setting to device", "  Build stream blocks for upload",
      "  Make current setting permanent", "  Search devices over &TCP", "  &Scan COM-ports",
      "  &Poll communication port(s)", "  &Autoupdate", "  Auto-&Download", "  &Language", "    &German",
      "    &English", "    &Spanish", "    &Italian", "    &Japanese", "    French", "  &Settings", "&Help"};
  ASSERT_EQ(DeviceMenuTexts(main), english);

  road::ClickMenuBar(main, {"&Device", "&Language", "&German"});
  road::Settle();
  const std::vector<std::string> german = {
      "D1000", "D2000", "D4000", "D6000", "&Geraet", "  D5009", "  D5015", "  D5006", "  Update Firmware",
      "  D5018", "  D5019", "  D5017", "  D5013", "  D5014", "  D5007", "  D5001", "  D5002", "  D5005",
      "  &Sprache", "    &Deutsch", "    &Englisch", "    D5303", "    D5304", "    D5305", "    D5306",
      "  &Einstellungen", "D9000"};
  EXPECT_EQ(DeviceMenuTexts(main), german);
  EXPECT_EQ(main->findChild<QAction*>("MenuItem5004")->statusTip().toStdString(), "Optionen 5004");

  road::ClickMenuBar(main, {"&Geraet", "&Sprache", "&Englisch"});
  road::Settle();
  EXPECT_EQ(DeviceMenuTexts(main), english);
  EXPECT_EQ(TaggedItems(main), ownItems);

  road::ClickMenuBar(main, {"&Device", "&Language", "&German"});
  road::Settle();
  EXPECT_EQ(DeviceMenuTexts(main), german);
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace LanguageSwitchRoadTestFile
