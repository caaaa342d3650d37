// Every copy ends whole or not at all: each road of the main window that
// copies a setting, or part of one, from one logger into another (the
// tree's "&Copy" and "&Paste" of a logger, an interface, a channel class, a
// channel; the grid's Ctrl+C and Ctrl+V; "&Send to"; the move of a CAN
// channel to another bus), with each question it asks answered each way,
// and the roads it refuses. Before and after, the whole setting text of
// every logger is compared, as the program holds it and, after the user
// changed only the target's name and pressed Apply, as the devices hold it.
// A copy that ran to its end changes exactly the lines worked out by hand
// for it; a copy refused, stopped, cancelled or set back changes nothing,
// offers no Apply and marks nothing in the tree.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTableView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/CopyRunState.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "tests/road/GridInput.h"
#include "tests/road/HeldSettings.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace CopyWholeRoadTestFile {

using loggersim::SettingStore;
using platform::Answer;
using road::ChannelSection;
using testsupport::ProgramWindow;

// A key line of a section written whole, field by field.
void SetLine(SettingStore& s, const std::string& section, const std::string& key,
             const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) s.SetField(section, key, static_cast<int>(i), fields[i]);
}

// A 16-bit analog input that takes a copied channel's calculation (sub-kind
// 2): kind, sub-kind and mode on key 1, the rest of the basic fixture's line.
void MakeAnalog(SettingStore& s, const std::string& section, const std::string& name) {
  s.SetField(section, "1", 0, "2");
  s.SetField(section, "1", 1, "2");
  s.SetField(section, "4", 0, name);
}

// The logger of the basic fixture with a name, an address and a serial
// number of its own, and further channel sections after its four.
SettingStore Logger(const std::string& name, std::uint32_t address, std::uint32_t serial, const std::string& sections,
                    int channels) {
  SettingStore s;
  s.Load(testsupport::SimkartLogger() + sections);
  s.SetField("200", "1", 0, name);
  s.SetHexField("200", "5", 0, address);
  s.SetHexField("200", "4", 3, serial);
  s.SetHexField("200", "1", 2, static_cast<std::uint32_t>(channels));
  // Flag 16 bits wide: the CAN inputs start at byte 8.
  s.SetField("303", "1", 5, "10");
  return s;
}

// A CAN input that keeps its switched-on and recording bits in a copy
// (sub-kind 89C0h holds the mode C0h).
std::string CanInput(int index, const std::string& resolution, const std::string& name, const std::string& id,
                     const std::string& layout) {
  return ChannelSection(index, "4", "89C0", "C0", resolution, name, id, layout);
}

// "Simkart" (11h), the source: analog Speed (calibration M1 2.0 with its multiplier 2, temperature
// compensation 1,2,3,4), analog Rpm (temperature compensation 5,6,7,8),
// analog Temp (12 bits, cross compensation 1,2,3), digital Flag, and under
// "CAN-In" on CAN1 Gear (16 bits from bit 0 of 101h), Torque (32 bits from
// bit 0 of 100h) and Pressure (32 bits from bit 32 of 100h). CAN1 runs at
// 500 kBaud and sends its record's blocks as 120h, 121h, 122h.
SettingStore Source() {
  SettingStore s = Logger("Simkart", 0x11, 0x1A2B,
                          CanInput(4, "10", "Gear", "101", "1000") + CanInput(5, "20", "Torque", "100", "2000") +
                              CanInput(6, "20", "Pressure", "100", "2020"),
                          7);
  MakeAnalog(s, "300", "Speed");
  s.SetField("300", "3", 0, "2");
  s.SetField("300", "3", 3, "40000000");
  SetLine(s, "300", "A", {"1", "2", "3", "4"});
  MakeAnalog(s, "301", "Rpm");
  SetLine(s, "301", "A", {"5", "6", "7", "8"});
  MakeAnalog(s, "302", "Temp");
  SetLine(s, "302", "C", {"1", "2", "3"});
  SetLine(s, "100", "3", {"120", "121", "122"});
  return s;
}

// "Dashkart" (12h), the target: analog DSpeed (temperature compensation
// 11,12,13,14), DRpm (15,16,17,18), DTemp (cross compensation 4,5,6),
// digital DFlag, and six free 16-bit CAN inputs CAN#0..CAN#5 on CAN1 (bytes
// 8 to 18). CAN1 runs at 250 kBaud and sends 200h, 201h.
SettingStore Target() {
  std::string sections;
  for (int i = 0; i < 6; ++i) sections += CanInput(4 + i, "10", "CAN#" + std::to_string(i), "0", "0");
  SettingStore s = Logger("Dashkart", 0x12, 0x1A2C, sections, 10);
  MakeAnalog(s, "300", "DSpeed");
  SetLine(s, "300", "A", {"11", "12", "13", "14"});
  MakeAnalog(s, "301", "DRpm");
  SetLine(s, "301", "A", {"15", "16", "17", "18"});
  MakeAnalog(s, "302", "DTemp");
  SetLine(s, "302", "C", {"4", "5", "6"});
  s.SetField("303", "4", 0, "DFlag");
  s.SetField("100", "1", 4, "3D090");
  SetLine(s, "100", "3", {"200", "201", "0"});
  return s;
}

// For the copies of a whole logger: the target holds the source's own
// channels and tables (no compensation or pair question comes), with its
// own name, address and serial number, CAN1 at 250 kBaud sending 200h,
// 201h, 0.
SettingStore TargetLikeSource(const SettingStore& source) {
  SettingStore s;
  s.Load(source.PartText(0));
  s.SetField("200", "1", 0, "Dashkart");
  s.SetHexField("200", "5", 0, 0x12);
  s.SetHexField("200", "4", 3, 0x1A2C);
  s.SetField("100", "1", 4, "3D090");
  SetLine(s, "100", "3", {"200", "201", "0"});
  return s;
}

// The target with `buses` CAN interfaces (CAN1, CAN2, ...) of the basic
// fixture's kind.
void WithBuses(SettingStore& target, int buses) {
  std::string more;
  for (int i = 1; i < buses; ++i)
    more += "[10" + std::to_string(i) + "]\r\n1=1,0,0,0,7A120,0,0,CAN" + std::to_string(i + 1) +
            ",\r\n2=7FF,1FFFFFFF,0,1C,0,100,0,\r\n";
  SettingStore t;
  t.Load(target.PartText('1') + more + target.PartText('2') + target.PartText('3') + target.PartText('4'));
  target = t;
}

// A line the copy writes into the target's text: section and key line as
// the settings text holds them.
struct Line {
  std::string Section;  // "[300]"
  std::string Text;     // "4=Speed,V,,0,\"\",0,,"
};

// A settings text with an empty text field written as 0x7F (as the writer
// keeps an empty field's place once it wrote the channel itself) read as
// the empty field it is.
std::string Plain(std::string text) {
  std::erase(text, '\x7F');
  return text;
}

class CopyWholeRoad;

struct Row {
  Row(std::string road, std::string answer, std::function<void(SettingStore&, SettingStore&)> loggers,
      std::function<void(CopyWholeRoad&)> run, std::vector<Line> copied = {}, std::string into = "Dashkart")
      : Road(std::move(road)), Answer(std::move(answer)), Loggers(std::move(loggers)), Run(std::move(run)),
        Copied(std::move(copied)), Into(std::move(into)) {}
  std::string Road;
  std::string Answer;
  // Changes to the two loggers' texts this road needs (none: Source and
  // Target as above).
  std::function<void(SettingStore& source, SettingStore& target)> Loggers;
  // The road, with the user's answers.
  std::function<void(CopyWholeRoad&)> Run;
  // The lines a complete copy changes on the target; empty: the copy ends
  // early and changes nothing.
  std::vector<Line> Copied;
  // The logger copied into (its name).
  std::string Into;
};

std::string RowName(const Row& r) { return r.Road + " / " + r.Answer; }
void PrintTo(const Row& r, std::ostream* os) { *os << RowName(r); }

// `text` (as ProgramHolds or DeviceHolds gives it) with the lines of the
// block whose header starts with `block` replaced by `lines`; a line not
// found fails.
std::string WithLines(const std::string& text, const std::string& block, const std::vector<Line>& lines) {
  std::vector<bool> used(lines.size(), false);
  std::istringstream in(text);
  std::string out, section;
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() == '<') inBlock = line.rfind(block, 0) == 0;
    if (!line.empty() && line.front() == '[') section = line;
    for (std::size_t i = 0; i < lines.size() && inBlock; ++i) {
      const std::string key = lines[i].Text.substr(0, lines[i].Text.find('=') + 1);
      if (section == lines[i].Section && line.rfind(key, 0) == 0) {
        line = lines[i].Text;
        used[i] = true;
      }
    }
    out += line + "\n";
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!used[i]) ADD_FAILURE() << "no line " << lines[i].Section << " " << lines[i].Text << " in " << block;
  return out;
}

// The key line of a section inside one block of such a text.
std::string LineOf(const std::string& text, const std::string& block, const std::string& section,
                   const std::string& key) {
  std::istringstream in(text);
  std::string current;
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() == '<') inBlock = line.rfind(block, 0) == 0;
    if (!line.empty() && line.front() == '[') current = line;
    if (inBlock && current == section && line.rfind(key + "=", 0) == 0) return line;
  }
  return {};
}

class CopyWholeRoad : public ::testing::TestWithParam<Row> {
 public:
  ProgramWindow& P() { return *program; }
  TfMarvekMain& Main() { return program->Main(); }

  // The tree item with this text below the logger's node; with `parent`,
  // the item whose parent reads so.
  QTreeWidgetItem* Node(const std::string& logger, const std::string& text, const std::string& parent = {}) {
    return program->FindItem([&](QTreeWidgetItem* i) {
      if (i->text(0) != QString::fromStdString(text)) return false;
      if (!parent.empty() && (!i->parent() || i->parent()->text(0) != QString::fromStdString(parent))) return false;
      for (QTreeWidgetItem* up = i->parent(); up; up = up->parent())
        if (up->text(0) == QString::fromStdString(logger)) return true;
      return false;
    });
  }
  void ClickNode(QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr) << road::TreeShown(*program);
    road::ClickItem(Main().LoggerTree(), item);
    road::Settle();
  }
  // A tree item looked for anew at each step: a click may rebuild the tree.
  using Find = std::function<QTreeWidgetItem*()>;
  Find At(const std::string& logger, const std::string& text, const std::string& parent = {}) {
    return [=, this] { return Node(logger, text, parent); };
  }
  Find LoggerNode(const std::string& logger) {
    return [=, this] {
      QTreeWidgetItem* channels = Node(logger, "Channels");
      return channels ? channels->parent() : nullptr;
    };
  }
  // The node's popup menu entry, after a click on the node.
  void Popup(const Find& item, const QString& entry) {
    ClickNode(item());
    QTreeWidgetItem* clicked = item();
    ASSERT_NE(clicked, nullptr) << road::TreeShown(*program);
    road::ClickPopupItem(Main().LoggerTree(), clicked, entry);
    road::Settle();
  }
  // "&Copy" on one node, "&Paste" on the other.
  void TreePaste(const Find& from, const Find& onto) {
    Popup(from, "&Copy");
    Popup(onto, "&Paste");
  }

  // The logger's "Channels" branch clicked: the grid shows its channels.
  void ShowChannelsOf(const std::string& logger) {
    // The window active again after a closed dialog: the grid takes the keys.
    if (QApplication::activeWindow() != &Main()) {
      Main().activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    }
    ClickNode(Node(logger, "Channels"));
    TChannelGridFrame* grid = Main().ChannelGridFrame();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] {
      return program->Start().ActivePage == "KanalGruppenSeite" && grid->LoggerOfGrid &&
             grid->LoggerOfGrid->LoggerName() == logger && grid->isVisible();
    }, 5000)) << logger;
  }
  // The rows of these channels of the logger selected in its grid (the first
  // clicked, the others with Ctrl).
  void SelectRows(const std::string& logger, const std::vector<std::string>& names) {
    ShowChannelsOf(logger);
    for (std::size_t i = 0; i < names.size(); ++i)
      road::ClickGridChannel(Main().ChannelGridFrame(), names[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
  }
  void GridKey(Qt::Key key) {
    QTableView* view = Main().ChannelGridFrame()->Grid();
    ASSERT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, key, Qt::ControlModifier);
    road::Settle();
  }
  // Ctrl+C on Simkart's rows, Ctrl+V on Dashkart's row `at`.
  void GridPaste(const std::vector<std::string>& names, const std::string& at) {
    SelectRows("Simkart", names);
    GridKey(Qt::Key_C);
    ShowChannelsOf("Dashkart");
    road::ClickGridChannel(Main().ChannelGridFrame(), at);
    GridKey(Qt::Key_V);
  }
  // The grid's popup menu entry on the row of this channel (the selection
  // stays).
  void GridPopup(const std::string& name, const QString& entry) {
    const QPoint at = road::GridChannelPoint(Main().ChannelGridFrame(), name);
    road::ClickPopupAt(Main().ChannelGridFrame()->Grid()->viewport(), at, entry);
    road::Settle();
  }

  // The window of this object name answered with a click on its button of
  // this object name, or by its close box when `button` is empty.
  void Answer(const QString& window, const QString& button) {
    hands.push_back(std::make_unique<road::WhenShown>(road::Named(window), [button](QWidget* w) {
      road::AnswerWatch watch(w, button.isEmpty() ? "the close box" : "a click");
      if (button.isEmpty()) {
        w->close();
        return;
      }
      auto* b = w->findChild<QAbstractButton*>(button);
      ASSERT_TRUE(road::Usable(b)) << button.toStdString();
      road::ClickButton(b);
    }));
  }
  // The program's own message box with this text answered with a click on
  // the button of this text, or with this key when `button` is empty.
  void Box(const std::string& text, const QString& button, Qt::Key key = Qt::Key_unknown) {
    program->Ui().ExpectShownQuestion(program->ProgramUi(), text);
    seen.push_back(std::make_unique<road::SeenDialog>());
    hands.push_back(std::make_unique<road::WhenShown>(road::MessageBoxWith(QString::fromStdString(text)),
                                                      road::AnswerBox(*seen.back(), key, button)));
  }

  std::unique_ptr<ProgramWindow> program;
  std::vector<std::unique_ptr<road::WhenShown>> hands;
  std::vector<std::unique_ptr<road::SeenDialog>> seen;

 protected:
  void SetUp() override { keptRun = CopyRunState(); }
  void TearDown() override {
    hands.clear();
    if (program) {
      EXPECT_EQ(program->Unexpected(), "") << RowName(GetParam());
    }
    program.reset();
    CopyRunState() = keptRun;
  }
  TCopyRunState keptRun;
};

// Nodes of the tree that are marked changed.
std::string Marks(ProgramWindow& p) {
  std::string all;
  p.Start().Tree.ForEach([&](TTreeNode& n) {
    if (n.Changed) all += n.Text + "|";
  });
  return all;
}

TEST_P(CopyWholeRoad, EndsWholeOrNotAtAll) {
  const Row& r = GetParam();
  const std::string row = RowName(r);
  SettingStore source = Source(), target = Target();
  if (r.Loggers) r.Loggers(source, target);
  testsupport::ProgramWindowOptions options;
  options.Link = testsupport::SimLink::Tcp;
  options.Loggers = {source.PartText(0), target.PartText(0)};
  options.SearchAddresses = "17,18,";
  program = std::make_unique<ProgramWindow>(options);
  ProgramWindow& p = *program;
  for (std::size_t i = 0; i < p.Sim().LoggerCount(); ++i)
    p.Sim().Logger(i).SetSignal([](int position, std::uint64_t) { return 100u * static_cast<std::uint32_t>(position + 1); });
  p.Main().resize(1280, 960);
  ASSERT_TRUE(testsupport::ProcessEventsUntil(
      [&] { return Node("Simkart", "Channels") && Node("Dashkart", "Channels") && !InSearch; }, 60000))
      << row << road::TreeShown(p);
  road::Settle();
  const std::string programBefore = Plain(road::ProgramHolds(p));
  const std::string deviceBefore = Plain(road::DeviceHolds(p));
  ASSERT_EQ(Marks(p), "");

  r.Run(*this);
  road::Settle();
  for (const auto& h : hands) EXPECT_TRUE(h->Done()) << row;
  hands.clear();
  EXPECT_EQ(p.Ui().Pending(), 0u) << row << ": a question or message of the road did not come";
  ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return !InSearch; }, 60000));
  road::Settle();

  const bool complete = !r.Copied.empty();
  const std::string into = "<" + r.Into;
  std::string programExpected = WithLines(programBefore, into, r.Copied);
  if (complete) {
    const std::size_t at = programExpected.find(into + ">");
    if (at != std::string::npos) programExpected.replace(at, into.size() + 1, into + " changed>");
  }
  const std::string programAfter = Plain(road::ProgramHolds(p));
  EXPECT_TRUE(programAfter == programExpected) << row << ": the program holds" << road::Differences(programExpected, programAfter);
  if (!complete) {
    EXPECT_FALSE(p.Start().ApplyEnabled) << row << ": Apply is offered after a copy that changed nothing";
    EXPECT_EQ(Marks(p), "") << row << ": the tree marks nodes of a copy that changed nothing";
  }

  // One unrelated change, the target's name, then Apply.
  ClickNode(LoggerNode(r.Into)());
  ASSERT_EQ(p.Start().ActivePage, "LoggerSeite") << row;
  road::TypeAtEnd(p.Main().LoggerSettingFrame()->NameEdit, "x");
  road::Apply(p);
  ASSERT_TRUE(road::DeviceSawAllSent(p));
  road::Settle();
  const std::string device = r.Into == "Simkart" ? "<device 0>" : "<device 1>";
  std::vector<Line> sent = r.Copied;
  std::string named = LineOf(deviceBefore, device, "[200]", "1");
  named.insert(std::string("1=").size() + r.Into.size(), "x");
  sent.push_back({"[200]", named});
  const std::string deviceExpected = WithLines(deviceBefore, device, sent);
  const std::string deviceAfter = Plain(road::DeviceHolds(p));
  EXPECT_TRUE(deviceAfter == deviceExpected) << row << ": after Apply the devices hold"
                                              << road::Differences(deviceExpected, deviceAfter);
}

// ---------------------------------------------------------------------------
// The rows. Expected lines of complete copies, worked out by hand: a channel
// copied onto another takes the source's record except what the slot keeps
// (its kind, width, position, number and file extension; its calculation
// unless its sub-kind has 2h; its mode only as far as its sub-kind allows;
// a temperature or cross compensation only when the user allows it).

const std::string kSpeedName = "4=Speed,V,,0,\"\",0,,";
const std::string kSpeedCalc = "3=2,1,0,40000000,0,0,3F800000,";

void SpeedOntoDSpeed(CopyWholeRoad& t) { t.TreePaste(t.At("Simkart", "01 Speed"), t.At("Dashkart", "01 DSpeed")); }
void GearOntoCan0(CopyWholeRoad& t) { t.TreePaste(t.At("Simkart", "05 Gear"), t.At("Dashkart", "05 CAN#0")); }
void TorqueOntoCan0(CopyWholeRoad& t) { t.TreePaste(t.At("Simkart", "06 Torque"), t.At("Dashkart", "05 CAN#0")); }
void LoggerOntoLogger(CopyWholeRoad& t) {
  t.TreePaste(t.LoggerNode("Simkart"), t.LoggerNode("Dashkart"));
}
void OverwritePrompt(CopyWholeRoad& t, const QString& button) { t.Answer("fAskTempCompOverWrite", button); }
void CopyDrop(CopyWholeRoad& t, const QString& button) { t.Answer("fAskCopyDrop", button); }
// Two temperature compensation windows, each answered in its turn (the
// second hand waits for the first).
void TwoOverwritePrompts(CopyWholeRoad& t, const QString& first, const QString& second) {
  OverwritePrompt(t, first);
  road::WhenShown* before = t.hands.back().get();
  t.hands.push_back(std::make_unique<road::WhenShown>(
      [before](QWidget* w) { return w->objectName() == "fAskTempCompOverWrite" && before->Done(); },
      [second](QWidget* w) {
        road::AnswerWatch watch(w, "a click");
        road::ClickButton(w->findChild<QAbstractButton*>(second));
      }));
}
const std::string kPair = "needs two 16-bit destination channels";

// Speed's and Rpm's names, Speed's calibration and, where allowed, their
// temperature compensations on DSpeed and DRpm.
std::vector<Line> SpeedAndRpm(bool speedTc, bool rpmTc) {
  std::vector<Line> l = {{"[300]", kSpeedCalc}, {"[300]", kSpeedName}, {"[301]", "4=Rpm,V,,0,\"\",0,,"}};
  if (speedTc) l.push_back({"[300]", "A=1,2,3,4,"});
  if (rpmTc) l.push_back({"[301]", "A=5,6,7,8,"});
  return l;
}

// Torque split onto CAN#0 and CAN#1: 16 bits each from identifier 100h in
// Intel order (Torque's layout word 2000h: bit 0, 32 bits), the high half
// from byte 2 (1010h), the low half from byte 0 (1000h); names of six
// characters and "Hi" / "Lo".
const std::vector<Line> kTorqueSplit = {{"[304]", "2=100,1010,0,0,0,0,0,"},
                                        {"[304]", "4=TorqueHi,,,0,\"\",0,,"},
                                        {"[305]", "2=100,1000,0,0,0,0,0,"},
                                        {"[305]", "4=TorqueLo,,,0,\"\",0,,"}};

// The target's firmware is of another day, and its Flag is analog: the
// copy asks in its own window.
void OtherFirmwareAndClasses(SettingStore& source, SettingStore& target) {
  target = TargetLikeSource(source);
  target.SetField("200", "4", 0, "02.01.24");
  target.SetField("303", "1", 0, "2");
}

std::vector<Row> TreeRows() {
  std::vector<Row> rows;
  // A channel onto another logger's channel; the temperature compensations
  // differ.
  rows.push_back({"tree paste of a channel onto another logger", "temperature compensation Yes", nullptr,
                  [](CopyWholeRoad& t) {
                    OverwritePrompt(t, "YesButton");
                    SpeedOntoDSpeed(t);
                  },
                  {{"[300]", kSpeedCalc}, {"[300]", kSpeedName}, {"[300]", "A=1,2,3,4,"}}});
  rows.push_back({"tree paste of a channel onto another logger", "temperature compensation No", nullptr,
                  [](CopyWholeRoad& t) {
                    OverwritePrompt(t, "NoButton");
                    SpeedOntoDSpeed(t);
                  },
                  {{"[300]", kSpeedCalc}, {"[300]", kSpeedName}}});
  rows.push_back({"tree paste of a channel onto another logger", "temperature compensation Cancel", nullptr,
                  [](CopyWholeRoad& t) {
                    OverwritePrompt(t, "btnCancel");
                    SpeedOntoDSpeed(t);
                  }});
  // The close box answers nothing: the compensation is not overwritten.
  rows.push_back({"tree paste of a channel onto another logger", "temperature compensation close box", nullptr,
                  [](CopyWholeRoad& t) {
                    OverwritePrompt(t, "");
                    SpeedOntoDSpeed(t);
                  },
                  {{"[300]", kSpeedCalc}, {"[300]", kSpeedName}}});
  rows.push_back({"tree paste of a channel onto another logger", "cross compensation Cancel", nullptr,
                  [](CopyWholeRoad& t) {
                    t.Answer("fAskCrossCompOverWrite", "btnCancel");
                    t.TreePaste(t.At("Simkart", "03 Temp"), t.At("Dashkart", "03 DTemp"));
                  }});
  // A CAN input onto another logger's CAN input: transfer or copy?
  rows.push_back({"tree paste of a CAN channel onto another logger", "Copy channel properties", nullptr,
                  [](CopyWholeRoad& t) {
                    CopyDrop(t, "CopyButton");
                    GearOntoCan0(t);
                  },
                  {{"[304]", "2=101,1000,0,0,0,0,0,"}, {"[304]", "4=Gear,,,0,\"\",0,,"}}});
  rows.push_back({"tree paste of a CAN channel onto another logger", "Cancel", nullptr, [](CopyWholeRoad& t) {
                    CopyDrop(t, "btnCancel");
                    GearOntoCan0(t);
                  }});
  rows.push_back({"tree paste of a CAN channel onto another logger", "close box", nullptr, [](CopyWholeRoad& t) {
                    CopyDrop(t, "");
                    GearOntoCan0(t);
                  }});
  // A 32-bit value onto a 16-bit channel: two 16-bit channels? (the
  // program's own message box).
  rows.push_back({"tree paste of a 32-bit channel onto a 16-bit one", "two 16-bit channels No", nullptr,
                  [](CopyWholeRoad& t) {
                    CopyDrop(t, "CopyButton");
                    t.Box(kPair, "&No");
                    TorqueOntoCan0(t);
                  }});
  rows.push_back({"tree paste of a 32-bit channel onto a 16-bit one", "two 16-bit channels Yes", nullptr,
                  [](CopyWholeRoad& t) {
                    CopyDrop(t, "CopyButton");
                    t.Box(kPair, "&Yes");
                    TorqueOntoCan0(t);
                  },
                  kTorqueSplit});
  // A channel class: Gear goes onto CAN#0, then Torque onto CAN#1 asks for
  // two channels; No stops the copy.
  rows.push_back({"tree paste of the channel class CAN-In", "two 16-bit channels No", nullptr,
                  [](CopyWholeRoad& t) {
                    t.P().Ui().ExpectQuestion(Answer::No, kPair);
                    t.TreePaste(t.At("Simkart", "CAN-In"), t.At("Dashkart", "CAN-In"));
                  }});
  // Refused: a digital channel onto an analog one.
  rows.push_back({"tree paste of a channel onto another logger's channel of another kind", "refused", nullptr,
                  [](CopyWholeRoad& t) {
                    t.P().Ui().ExpectMessage("channel cannot be copied onto a");
                    t.TreePaste(t.At("Simkart", "04 Flag"), t.At("Dashkart", "01 DSpeed"));
                  }});
  rows.push_back({"tree paste of a channel within one logger onto one of another kind", "refused", nullptr,
                  [](CopyWholeRoad& t) {
                    t.P().Ui().ExpectMessage("channel cannot be copied onto a");
                    t.TreePaste(t.At("Simkart", "04 Flag"), t.At("Simkart", "01 Speed"));
                  },
                  {},
                  "Simkart"});
  // Refused: another logger's channel onto a display's output.
  rows.push_back({"tree paste of a channel onto a display's output from another logger", "refused", 
                  [](SettingStore&, SettingStore& target) {
                    target.SetHexField("200", "4", 2, 0xFF);
                    target.SetHexField("200", "1", 2, 11);
                    SettingStore t;
                    t.Load(target.PartText(0) + "[30A]\r\n1=40,0,40,0,1,1,64,0,0,0,\r\n2=5,0,0,0,0,0,0,\r\n"
                                                "3=1,1,0,3F800000,0,0,3F800000,\r\n4=Out,V,,0,\"\",0,,\r\n"
                                                "5=0,0,0,0,0,0,\r\n6=1,0,,00B,,B,\r\n7=0,0,0,0,0,\r\n");
                    target = t;
                  },
                  [](CopyWholeRoad& t) {
                    t.P().Ui().ExpectMessage("An output channel of a display can only take an output channel.");
                    t.TreePaste(t.At("Simkart", "01 Speed"), [&t] {
                      return t.P().FindItem([](QTreeWidgetItem* i) { return i->text(0).endsWith(" Out"); });
                    });
                  }});
  // A channel whose table file is nowhere, onto a logger whose two tables
  // are both in use: the missing table is named, the user does not go on.
  rows.push_back({"tree paste of a channel with a table onto a logger without free tables", "go on without tables No",
                  [](SettingStore& source, SettingStore& target) {
                    source.SetField("400", "1", 3, "ROMTAB");
                    // Table channels: mode 1 in slots whose sub-kind allows it.
                    source.SetField("303", "1", 1, "1");
                    source.SetField("303", "1", 2, "1");
                    source.SetField("303", "5", 0, "0");
                    target.SetField("303", "1", 1, "1");
                    source.SetField("303", "6", 4, "ROMTAB");
                    for (int i = 0; i < 2; ++i) {
                      target.SetField("30" + std::to_string(i), "1", 1, "3");
                      target.SetField("30" + std::to_string(i), "1", 2, "1");
                      target.SetField("30" + std::to_string(i), "5", 0, std::to_string(i));
                    }
                  },
                  [](CopyWholeRoad& t) {
                    t.P().Ui().ExpectMessage("Tables not found:");
                    t.P().Ui().ExpectQuestion(Answer::No, "There is no free table left on device Dashkart");
                    t.TreePaste(t.At("Simkart", "04 Flag"), t.At("Dashkart", "04 DFlag"));
                    std::string told;
                    for (const auto& shown : t.P().Ui().History())
                      if (shown.text.rfind("Tables not found:", 0) == 0) told = shown.text;
                    EXPECT_EQ(told, "Tables not found: ROMTAB") << "the missing table is named";
                  }});
  // The interface: CAN1 onto CAN1 takes the rate and the send identifiers.
  rows.push_back({"tree paste of an interface onto another logger's", "no question", nullptr,
                  [](CopyWholeRoad& t) {
                    t.TreePaste(t.At("Simkart", "CAN1", "Interfaces"), t.At("Dashkart", "CAN1", "Interfaces"));
                  },
                  {{"[100]", "1=1,0,0,0,7A120,0,0,CAN1,"}, {"[100]", "3=120,121,122,"}}});
  // A whole logger onto another.
  rows.push_back({"tree paste of a logger", "rates that cannot record together: refused",
                  [](SettingStore& source, SettingStore& target) {
                    // Speed at 33.3/s and Rpm at 25/s of 100/s (dividers 3 and 4),
                    // both recorded.
                    for (const char* section : {"300", "301"}) {
                      source.SetField(section, "1", 1, "C2");
                      source.SetField(section, "1", 2, "C0");
                    }
                    source.SetField("300", "1", 4, "3");
                    source.SetField("301", "1", 4, "4");
                    target = TargetLikeSource(Source());
                    for (const char* section : {"300", "301"}) target.SetField(section, "1", 1, "C2");
                  },
                  [](CopyWholeRoad& t) {
                    t.P().Ui().ExpectMessage("");
                    LoggerOntoLogger(t);
                  }});
  rows.push_back({"tree paste of a logger", "other firmware No",
                  [](SettingStore& source, SettingStore& target) {
                    target = TargetLikeSource(source);
                    target.SetField("200", "4", 0, "02.01.24");
                  },
                  [](CopyWholeRoad& t) {
                    t.Box("The two devices have different firmware.", "&No");
                    LoggerOntoLogger(t);
                  }});
  rows.push_back({"tree paste of a logger", "other firmware and channel classes No",
                  OtherFirmwareAndClasses,
                  [](CopyWholeRoad& t) {
                    t.Answer("fCopyConfirm", "Button2");
                    LoggerOntoLogger(t);
                  }});
  rows.push_back({"tree paste of a logger", "other firmware and channel classes close box",
                  OtherFirmwareAndClasses,
                  [](CopyWholeRoad& t) {
                    t.Answer("fCopyConfirm", "");
                    LoggerOntoLogger(t);
                  }});
  rows.push_back({"tree paste of a logger", "acceleration compensations differ No",
                  [](SettingStore& source, SettingStore& target) {
                    target = TargetLikeSource(source);
                    SetLine(target, "302", "C", {"4", "5", "6"});
                  },
                  [](CopyWholeRoad& t) {
                    t.P().Ui().ExpectQuestion(Answer::No, "The acceleration compensations of the two devices differ");
                    LoggerOntoLogger(t);
                  }});
  return rows;
}

std::vector<Row> GridRows() {
  std::vector<Row> rows;
  const auto speedAndRpm = [](CopyWholeRoad& t) { t.GridPaste({"Speed", "Rpm"}, "DSpeed"); };
  rows.push_back({"grid paste", "temperature compensation Yes, Yes", nullptr,
                  [=](CopyWholeRoad& t) {
                    TwoOverwritePrompts(t, "YesButton", "YesButton");
                    speedAndRpm(t);
                  },
                  SpeedAndRpm(true, true)});
  rows.push_back({"grid paste", "temperature compensation Yes all", nullptr,
                  [=](CopyWholeRoad& t) {
                    // One window: the answer holds for Rpm too.
                    OverwritePrompt(t, "YesAllButton");
                    speedAndRpm(t);
                  },
                  SpeedAndRpm(true, true)});
  rows.push_back({"grid paste", "temperature compensation No all", nullptr,
                  [=](CopyWholeRoad& t) {
                    OverwritePrompt(t, "NoAllButton");
                    speedAndRpm(t);
                  },
                  SpeedAndRpm(false, false)});
  rows.push_back({"grid paste", "temperature compensation No, Yes", nullptr,
                  [=](CopyWholeRoad& t) {
                    TwoOverwritePrompts(t, "NoButton", "YesButton");
                    speedAndRpm(t);
                  },
                  SpeedAndRpm(false, true)});
  rows.push_back({"grid paste", "temperature compensation Yes, Cancel", nullptr, [=](CopyWholeRoad& t) {
                    TwoOverwritePrompts(t, "YesButton", "btnCancel");
                    speedAndRpm(t);
                  }});
  rows.push_back({"grid paste", "cross compensation Yes", nullptr,
                  [](CopyWholeRoad& t) {
                    t.Answer("fAskCrossCompOverWrite", "YesButton");
                    t.GridPaste({"Temp"}, "DTemp");
                  },
                  {{"[302]", "4=Temp,V,,0,\"\",0,,"}, {"[302]", "C=1,2,3,"}}});
  rows.push_back({"grid paste", "cross compensation Cancel", nullptr, [](CopyWholeRoad& t) {
                    t.Answer("fAskCrossCompOverWrite", "btnCancel");
                    t.GridPaste({"Temp"}, "DTemp");
                  }});
  rows.push_back({"grid paste of a CAN channel", "transfer or copy Cancel", nullptr, [](CopyWholeRoad& t) {
                    CopyDrop(t, "btnCancel");
                    t.GridPaste({"Gear"}, "CAN#0");
                  }});
  rows.push_back({"grid paste of a 32-bit channel onto 16-bit ones", "two 16-bit channels No (Esc)", nullptr,
                  [](CopyWholeRoad& t) {
                    CopyDrop(t, "CopyButton");
                    t.Box(kPair, "", Qt::Key_Escape);
                    t.GridPaste({"Torque"}, "CAN#0");
                  }});
  rows.push_back({"grid paste of a 32-bit channel onto 16-bit ones", "two 16-bit channels Yes", nullptr,
                  [](CopyWholeRoad& t) {
                    CopyDrop(t, "CopyButton");
                    t.Box(kPair, "&Yes");
                    t.GridPaste({"Torque"}, "CAN#0");
                  },
                  kTorqueSplit});
  // Gear onto CAN#4, then Torque needs two rows where one is left: both
  // lists are cut to Gear and CAN#4, the user is told, and Gear is pasted.
  rows.push_back({"grid paste of more channels than rows below", "cut to the rows below", nullptr,
                  [](CopyWholeRoad& t) {
                    CopyDrop(t, "CopyButton");
                    t.P().Ui().ExpectMessage("There are not enough destination channels");
                    t.GridPaste({"Gear", "Torque"}, "CAN#4");
                  },
                  {{"[308]", "2=101,1000,0,0,0,0,0,"}, {"[308]", "4=Gear,,,0,\"\",0,,"}}});
  // Speed onto DSpeed, then Flag onto DRpm: kinds differ.
  rows.push_back({"grid paste onto a channel of another kind", "refused", nullptr, [](CopyWholeRoad& t) {
                    OverwritePrompt(t, "YesButton");
                    t.P().Ui().ExpectMessage("channel cannot be copied onto a");
                    t.GridPaste({"Speed", "Flag"}, "DSpeed");
                  }});
  return rows;
}

// "&Send to" on Simkart's grid rows; Dashkart is the only other device.
void SendTo(CopyWholeRoad& t, const std::vector<std::string>& names, const QString& destinationButton) {
  t.hands.push_back(std::make_unique<road::WhenShown>(road::Named("fAskSendToDestination"), [=](QWidget* w) {
    road::AnswerWatch watch(w, "a click");
    road::ClickButton(w->findChild<QAbstractButton*>(destinationButton));
  }));
  t.SelectRows("Simkart", names);
  t.GridPopup(names.back(), "&Send to");
}

std::vector<Row> SendAndMoveRows() {
  std::vector<Row> rows;
  rows.push_back({"Send to", "destination Cancel", nullptr,
                  [](CopyWholeRoad& t) { SendTo(t, {"Speed"}, "btnCancel"); }});
  // Speed placed on CAN#0, then Torque asks for two channels: No.
  rows.push_back({"Send to", "two 16-bit channels No", nullptr, [](CopyWholeRoad& t) {
                    t.Box(kPair, "&No");
                    SendTo(t, {"Speed", "Torque"}, "btnOk");
                  }});
  // A channel named Speed on the bus: overwrite it? No.
  rows.push_back({"Send to", "overwrite No",
                  [](SettingStore&, SettingStore& target) { target.SetField("306", "4", 0, "Speed"); },
                  [](CopyWholeRoad& t) {
                    t.P().Ui().ExpectQuestion(Answer::No, "Speed Overwrite?");
                    SendTo(t, {"Speed"}, "btnOk");
                  }});
  // One free CAN input on the only bus: Speed takes it, Rpm finds none.
  rows.push_back({"Send to", "no free CAN channel on the bus: refused",
                  [](SettingStore&, SettingStore& target) {
                    for (int i = 5; i <= 9; ++i) target.SetField("30" + std::to_string(i), "2", 0, std::to_string(300 + i));
                  },
                  [](CopyWholeRoad& t) {
                    t.P().Ui().ExpectMessage("There is no free CAN channel left on the chosen bus of Dashkart");
                    SendTo(t, {"Speed", "Rpm"}, "btnOk");
                  }});
  // The same with a second bus: the move window offered, Cancel.
  rows.push_back({"Send to", "no free CAN channel, move window Cancel",
                  [](SettingStore&, SettingStore& target) {
                    for (int i = 5; i <= 9; ++i) target.SetField("30" + std::to_string(i), "2", 0, std::to_string(300 + i));
                    WithBuses(target, 2);
                  },
                  [](CopyWholeRoad& t) {
                    t.P().Ui().ExpectMessage("There is no free CAN channel left on the chosen bus of Dashkart");
                    t.Answer("fMoveCanChannels", "btnCancel");
                    t.hands.push_back(std::make_unique<road::WhenShown>(
                        road::Named("fAskCanPort"), [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "&OK")); },
                        road::WhenShown::Must::MayNotRun));
                    SendTo(t, {"Speed", "Rpm"}, "btnOk");
                  }});
  // The move of CAN#0 to the other bus: with two buses nothing is asked;
  // the channel's port (P3) becomes 1.
  rows.push_back({"move of a CAN channel to the other bus", "no question",
                  [](SettingStore&, SettingStore& target) { WithBuses(target, 2); },
                  [](CopyWholeRoad& t) {
                    t.Popup(t.At("Dashkart", "05 CAN#0"), "&Move selected channel to other CAN bus: CAN2");
                  },
                  {{"[304]", "2=0,0,1,0,0,0,0,"}}});
  rows.push_back({"move of a CAN channel to another bus", "port window close box",
                  [](SettingStore&, SettingStore& target) { WithBuses(target, 3); },
                  [](CopyWholeRoad& t) {
                    t.Answer("fAskCanPort", "");
                    t.Popup(t.At("Dashkart", "05 CAN#0"), "&Move selected channel to other CAN bus");
                  }});
  return rows;
}

std::vector<Row> Rows() {
  std::vector<Row> all = TreeRows();
  for (auto* more : {&GridRows, &SendAndMoveRows})
    for (Row& r : more()) all.push_back(std::move(r));
  return all;
}

INSTANTIATE_TEST_SUITE_P(Roads, CopyWholeRoad, ::testing::ValuesIn(Rows()), [](const auto& info) {
  std::string name;
  for (char c : RowName(info.param)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace CopyWholeRoadTestFile
