#pragma once
// The steps of the roads where a user edits the main window against the
// simulated logger: the program handles each key and click before the next,
// as a person's typing is; Apply is pressed and waited for; what counts is
// what the device then holds. RoadTest opens the main window on one
// simulated logger over the link its parameter names.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingTextWriter.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace road {

// The user widens the window and drags the tree wide enough to read the
// names of items several levels deep: with some font sets the pages' width
// leaves the tree too narrow for the indent, and a click there hits no item.
inline void WidenTree(QWidget* main) {
  main->resize(1200, 700);
  QCoreApplication::processEvents();
  auto* splitter = main->findChild<QSplitter*>();
  ASSERT_NE(splitter, nullptr);
  QList<int> sizes = splitter->sizes();
  const int total = sizes[0] + sizes[1];
  sizes[0] = 300;
  sizes[1] = total - 300;
  splitter->setSizes(sizes);
  QCoreApplication::processEvents();
}

// The posted messages of what was just done are handled, and what they
// post in turn: the program has done all it does for the last key or click
// (no fixed wait, so a slow machine cannot cut it short).
inline void Settle() { testsupport::DrainPostedEvents(); }

// Keys typed at the end of a field, each handled before the next; the field
// stays usable throughout (an editor that closes or rebuilds itself on the
// first key loses the rest).
inline void TypeAtEnd(QWidget* field, const char* text) {
  ASSERT_TRUE(Usable(field));
  QPointer<QWidget> at(field);
  QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
  QTest::keyClick(field, Qt::Key_End);
  for (const char* c = text; *c; ++c) {
    ASSERT_TRUE(at && Usable(at)) << "the field went before the key '" << *c << "'";
    QTest::keyClick(at, *c);
    Settle();
  }
}

// A click on the box of a check box, where a user ticks it (a box laid
// out wider than its text takes no click on its empty right part).
inline void ClickIndicator(QCheckBox* box) {
  ASSERT_TRUE(Usable(box));
  QStyleOptionButton option;
  option.initFrom(box);
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// A click on the tab with this caption.
inline void ClickTab(QTabWidget* tabs, const QString& caption) {
  ASSERT_TRUE(Usable(tabs)) << caption.toStdString();
  QTabBar* bar = tabs->tabBar();
  for (int i = 0; i < bar->count(); ++i) {
    if (bar->tabText(i) != caption) continue;
    ASSERT_TRUE(bar->isTabVisible(i) && bar->isTabEnabled(i)) << caption.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    ASSERT_EQ(tabs->currentIndex(), i) << caption.toStdString();
    return;
  }
  FAIL() << "no tab " << caption.toStdString();
}

// A key on a drop-down list that has the focus, as a user picks an item
// with the keyboard (an arrow, or the first letter of the item).
inline void KeyOnList(QComboBox* list, int key) {
  ASSERT_TRUE(Usable(list));
  list->setFocus();
  QTest::keyClick(list, static_cast<Qt::Key>(key));
}

// Opens the drop-down list with the mouse and walks to the item with this
// text by arrow keys, then Enter, as a user picks it.
inline void PickFromList(QComboBox* box, const QString& text) {
  ASSERT_TRUE(Usable(box));
  const int row = box->findText(text);
  ASSERT_GE(row, 0) << text.toStdString();
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  QAbstractItemView* list = box->view();
  ASSERT_TRUE(testsupport::WaitFor("the open list of " + text.toStdString(), [&] { return Usable(list); }, 5000));
  for (int n = 0; n < box->count() && list->currentIndex().row() != row; ++n) {
    QTest::keyClick(list, Qt::Key_Down);
    QCoreApplication::processEvents();
  }
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(testsupport::WaitFor("the list to close on " + text.toStdString(), [&] { return !list->isVisible(); }, 5000));
  ASSERT_EQ(box->currentText(), text);
}

inline void Apply(testsupport::ProgramWindow& program) {
  // A change reaches the main window once a search pass on the line has
  // ended.
  ASSERT_TRUE(testsupport::WaitFor("Apply to be offered",
                                   [&] { return program.Main().Action("ApplyButton")->isEnabled(); }));
  ClickToolButton(&program.Main(), "ApplyButton");
  ASSERT_TRUE(testsupport::WaitFor("the Apply to end", [&] { return !program.Start().ApplyEnabled; }));
  Settle();
}

// Every frame the program sent so far has reached the device: the program
// waits for the answer of each exchange, so the device sees two more of its
// frames (the search's next exchanges) only after all that came before.
inline bool DeviceSawAllSent(testsupport::ProgramWindow& program, int limitMs = 20000) {
  const std::size_t seen = program.Sim().ReceivedFrames().size();
  return testsupport::WaitFor("the device to receive the frames sent so far",
                              [&] { return program.Sim().ReceivedFrames().size() >= seen + 2; }, limitMs);
}

// The raw value the program holds for the first channel of its first logger.
inline std::uint32_t FirstChannelValue(testsupport::ProgramWindow& program) {
  TLoggerSystemCollection* systems = program.Start().Comm.Systems();
  if (!systems) return 0;
  auto lock = systems->Lock();
  TLoggerSystem* system = systems->GetLoggerSystem(1);
  TBasicLogger* logger = system ? system->GetLogger(1) : nullptr;
  return logger && logger->Channels() && logger->Channels()->Count() > 0 ? (*logger->Channels())[0]->Value() : 0;
}

// A label of the window whose text ends so ("physical / digits"), as the
// rows of the minimum/maximum window show a value.
inline bool ShowsDigits(QWidget* window, const QString& digits) {
  for (QLabel* l : window->findChildren<QLabel*>())
    if (l->text().endsWith(" / " + digits)) return true;
  return false;
}

inline std::string DeviceField(testsupport::ProgramWindow& program, const char* section, const char* key, int index) {
  return program.Sim().Logger(0).Setting().Field(section, key, index);
}

// A click on the logger's tree item shows its page; the tree may be rebuilt
// under the pointer while the search still reads the logger, and then the
// user clicks again.
inline void ShowLoggerPage(testsupport::ProgramWindow& program, const QString& logger) {
  QTreeWidget* tree = program.Main().LoggerTree();
  auto shown = [&] {
    return tree->currentItem() && tree->currentItem()->text(0) == logger &&
           program.Start().ActivePage == "LoggerSeite";
  };
  for (int attempt = 0; attempt < 5 && !shown(); ++attempt) {
    QTreeWidgetItem* item = program.FindItem([&](QTreeWidgetItem* i) { return i->text(0) == logger; });
    ASSERT_NE(item, nullptr) << logger.toStdString();
    ClickItem(tree, item);
    testsupport::ProcessEventsUntil(shown, 2000);
  }
  ASSERT_TRUE(shown()) << logger.toStdString();
}

// The program's own setting of its first logger, as the program would
// write it to the device now (empty when there is no logger).
inline loggersim::SettingStore ProgramSetting(testsupport::ProgramWindow& program) {
  loggersim::SettingStore s;
  TLoggerSystemCollection* systems = program.Start().Comm.Systems();
  if (!systems) return s;
  std::string text;
  {
    auto lock = systems->Lock();
    TLoggerSystem* system = systems->GetLoggerSystem(1);
    TBasicLogger* logger = system ? system->GetLogger(1) : nullptr;
    if (!logger) return s;
    WriteSettingText(logger->Setting, text);
  }
  s.Load(text);
  return s;
}

// One field of it.
inline std::string ProgramField(testsupport::ProgramWindow& program, const char* section, const char* key, int index) {
  const loggersim::SettingStore s = ProgramSetting(program);
  return s.Sections().empty() ? "(no logger)" : s.Field(section, key, index);
}

inline std::uint32_t DeviceHexField(testsupport::ProgramWindow& program, const char* section, const char* key,
                                    int index) {
  return program.Sim().Logger(0).Setting().HexField(section, key, index);
}

// The fields where one setting differs from another, each as
// "[section] key.index: old -> new" (a field one lacks reads "<none>").
// The channels' current raw values (key 1, field 7 of a channel section)
// are left out: live values move them.
inline std::vector<std::string> ChangedFields(const loggersim::SettingStore& before,
                                              const loggersim::SettingStore& after) {
  using Fields = std::map<std::string, std::string>;
  const auto fields = [](const loggersim::SettingStore& s) {
    Fields all;
    for (const auto& section : s.Sections())
      for (const std::string& line : section.Lines) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        std::size_t at = eq + 1;
        for (int index = 0; at <= line.size(); ++index) {
          const std::size_t comma = std::min(line.find(',', at), line.size());
          if (!(section.Name.size() == 3 && section.Name[0] == '3' && key == "1" && index == 7)) {
            char name[64];
            std::snprintf(name, sizeof name, "[%s] %s.%d", section.Name.c_str(), key.c_str(), index);
            all[name] = line.substr(at, comma - at);
          }
          at = comma + 1;
        }
      }
    return all;
  };
  const Fields a = fields(before), b = fields(after);
  std::vector<std::string> changed;
  const auto add = [&](const std::string& name, const std::string& x, const std::string& y) {
    if (x != y) changed.push_back(name + ": " + x + " -> " + y);
  };
  for (const auto& [name, x] : a) add(name, x, b.count(name) ? b.at(name) : "<none>");
  for (const auto& [name, y] : b)
    if (!a.count(name)) add(name, "<none>", y);
  return changed;
}

// A channel section of the settings text: kind, sub-kind, mode,
// resolution, name, CAN identifier and layout word, all as the text holds them.
inline std::string ChannelSection(int index, const std::string& typ, const std::string& subTyp,
                                  const std::string& mode, const std::string& resolution, const std::string& name,
                                  const std::string& p1, const std::string& p2) {
  const std::string number = std::to_string(index + 1);
  char section[8];
  std::snprintf(section, sizeof section, "3%02X", index);
  return std::string("[") + section + "]\r\n1=" + typ + "," + subTyp + "," + mode + ",0,1," + resolution +
         ",64,0,0,0,\r\n2=" + p1 + "," + p2 + ",0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n4=" + name +
         ",,,0,\"\",0,,\r\n5=0,0,0,0,0,0,\r\n6=2,0,,00" + number + ",," + number + ",\r\n7=0,0,0,0,0,\r\n";
}

class RoadTest : public ::testing::TestWithParam<testsupport::SimLink> {
 protected:
  // The main window against one simulated logger with this settings text.
  void OpenOn(const std::string& loggerText) {
    testsupport::ProgramWindowOptions options;
    options.Link = GetParam();
    options.Loggers = {loggerText};
    program = std::make_unique<testsupport::ProgramWindow>(options);
    program->Main().resize(1280, 960);
    ASSERT_TRUE(program->WaitForLogger());
    Settle();
  }
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }
  void Click(const std::string& prefix) {
    ClickItem(program->Main().LoggerTree(), program->Item(prefix));
    Settle();
  }
  std::unique_ptr<testsupport::ProgramWindow> program;
};

// The tree as it shows, one line per item, indented by depth (for the
// messages of a failed check).
inline std::string TreeShown(testsupport::ProgramWindow& p) {
  std::string all;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* i, int depth) {
    all += "\n" + std::string(static_cast<std::size_t>(depth) * 2, ' ') + i->text(0).toStdString();
    for (int c = 0; c < i->childCount(); ++c) walk(i->child(c), depth + 1);
  };
  QTreeWidget* tree = p.Main().LoggerTree();
  for (int t = 0; t < tree->topLevelItemCount(); ++t) walk(tree->topLevelItem(t), 0);
  return all;
}

// The program's file loggers, in the order of their systems: the names of
// their channels, one list each.
inline std::vector<std::vector<std::string>> FileLoggers(testsupport::ProgramWindow& program) {
  std::vector<std::vector<std::string>> out;
  TLoggerSystemCollection* systems = program.Start().Comm.Systems();
  if (!systems) return out;
  auto lock = systems->Lock();
  for (int s = 1; s <= systems->Count(); ++s) {
    TLoggerSystem* system = systems->GetLoggerSystem(s);
    for (int i = 1; system && i <= system->LoggerAnzahl(); ++i) {
      TBasicLogger* l = system->GetLogger(i);
      if (!l || l->Connected() != TConnected::Via_File) continue;
      std::vector<std::string> names;
      for (int c = 0; l->Channels() && c < l->Channels()->Count(); ++c)
        names.push_back((*l->Channels())[c]->Data.Name.Name.str());
      out.push_back(names);
    }
  }
  return out;
}

inline std::string LinkName(testsupport::SimLink link) { return link == testsupport::SimLink::Tcp ? "Tcp" : "Pty"; }

}  // namespace road
