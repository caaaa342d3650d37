// Change one field, keep the rest: every page, sheet and dialog that holds
// more than one stored value, opened through the main window on a setting
// whose values it cannot show exactly (more decimals than it shows, high
// bytes a bar does not show, values beyond a bar, a field's range or a
// list), one field changed as a user changes it, then OK or Apply. What the
// devices hold and what the program keeps (or the program's settings, or
// the board's file) differ from before in exactly that field, with the value
// worked out by hand. A row that changes anything else fails with its
// window's and field's names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/channel/AlarmFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/channel/IniFieldSheet.h"
#include "editors/channel/LEDDefinitionFrame.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/logger/KitDisplaySheets.h"
#include "editors/logger/KitFrame.h"
#include "editors/logger/KitTableSheets.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "frame/widgets/PictureEdit.h"
#include "live/forms/ObInsMeter.h"
#include "settings/FileHelpers.h"
#include "settings/SettingTextWriter.h"
#include "tests/road/RichBusRoad.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace ChangeOneFieldRoadTestFile {

using testsupport::ProgramWindow;
using namespace richbus;

// The devices of the bus, in the order the simulator holds them, by the
// names the program gives their loggers.
const char* const kDevices[] = {"Rich Logger", "Modkart", "Display", "Dashkart"};
constexpr int kRich = 0, kModkart = 1, kDisplay = 2, kDashkart = 3;
// What a change names besides a device: the program's settings or the
// board's file.
constexpr int kFile = -1;

// One field that differs after the row: a device's (and the program's
// setting of that device), or the file's; its text as the device, the
// program or the file then holds it.
struct Change {
  int Who;
  std::string Section, Key;
  int Index;
  std::string Value;
  // Held by the program (and its shadow setting) alone: a channel's user
  // and display groups (keys 6 and 7) are not written to a device that
  // already holds a setting.
  bool ProgramOnly = false;
};

// Each field of a text of sections and "key=value,value," lines, named
// "<who> [section] key #n".
using Fields = std::map<std::string, std::string>;

// The values of a line at its commas; a quoted text is one value.
std::vector<std::string> Pieces(const std::string& value) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : value) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

// The fields of `text` under `who`. Left out: lines that are no key (the
// checksum trailer) and each channel's current raw value (key 1, value 8),
// which the live values move. A section met again is counted.
void AddFields(Fields& out, const std::string& who, const std::string& text) {
  std::istringstream in(text);
  std::string line, section;
  std::map<std::string, int> seen;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[') {
      const int n = ++seen[line];
      section = n > 1 ? line + "(" + std::to_string(n) + ")" : line;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::vector<std::string> values = Pieces(line.substr(eq + 1));
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (section.rfind("[3", 0) == 0 && key == "1" && i == 7) continue;
      out["<" + who + "> " + section + " " + key + " #" + std::to_string(i)] = values[i];
    }
  }
}

std::string FieldName(const std::string& who, const std::string& section, const std::string& key, int index) {
  return "<" + who + "> [" + section + "] " + key + " #" + std::to_string(index);
}

// What the devices hold: each one's setting, dealer and factory texts.
Fields DeviceFields(ProgramWindow& p) {
  Fields out;
  for (std::size_t i = 0; i < p.Sim().LoggerCount(); ++i) {
    loggersim::SimLogger& l = p.Sim().Logger(i);
    const std::string who = std::string("device ") + kDevices[i];
    AddFields(out, who, l.Setting().PartText(0));
    out["<" + who + "> dealer"] = l.DealerText();
    out["<" + who + "> factory"] = l.FactoryText();
  }
  return out;
}

// What the program keeps of each logger: its setting as the program writes
// it, and whether it holds a change not yet applied.
Fields ProgramFields(ProgramWindow& p) {
  Fields out;
  TLoggerSystemCollection* systems = p.Start().Comm.Systems();
  if (!systems) return out;
  auto lock = systems->Lock();
  for (int s = 1; s <= systems->Count(); ++s) {
    TLoggerSystem* system = systems->GetLoggerSystem(s);
    if (!system) continue;
    for (const auto& l : system->LoggerImSystem) {
      const std::string who = "program " + l->LoggerName();
      std::string text;
      WriteSettingText(l->Setting, text);
      AddFields(out, who, text);
      out["<" + who + "> changed"] = l->Setting.SettingChanged ? "1" : "0";
    }
  }
  return out;
}

// The program's settings as the settings file holds them, but for the
// main window's own layout ([Appearance]), which the main window writes as
// it stands whenever the options are taken over.
std::string SettingsFileText(ProgramWindow&) {
  TSharedProtIniDatei& ini = *ParamHandler->IniFile;
  std::vector<std::string> sections;
  ini.ReadSections(sections);
  std::string out;
  for (const std::string& s : sections) {
    if (s == "Appearance") continue;
    out += "[" + s + "]\n";
    std::vector<std::string> lines;
    ini.ReadSectionValues(s, lines);
    for (const std::string& l : lines) out += l + "\n";
  }
  return out;
}

// Where `after` differs from `before` otherwise than `expected` says: each
// field that should hold another value, and each that changed without
// being named.
std::string Unexpected(const Fields& before, const Fields& after, const Fields& expected) {
  std::string out;
  std::map<std::string, bool> names;
  for (const Fields* f : {&before, &after, &expected})
    for (const auto& kv : *f) names[kv.first] = true;
  const auto at = [](const Fields& f, const std::string& k) {
    const auto it = f.find(k);
    return it == f.end() ? std::string("<none>") : it->second;
  };
  for (const auto& name : names) {
    const std::string& k = name.first;
    const std::string b = at(before, k), a = at(after, k);
    const auto e = expected.find(k);
    if (e != expected.end()) {
      if (a != e->second) out += "\n  " + k + ": " + b + " -> " + a + ", should be " + e->second;
    } else if (a != b) {
      out += "\n  also changed " + k + ": " + b + " -> " + a;
    }
    if (out.size() > 4000) break;
  }
  return out;
}

// The texts of a file that exists only while the row acts (a board's file
// before and after its dialog).
struct Texts {
  std::string Before, After;
};

struct Row {
  std::string Window, Field;  // as the failure names them
  // Changes the one field as a user does and applies it (OK, or leaves the
  // page); the main window's Apply follows when it is lit.
  std::function<void(ProgramWindow&, Texts&)> Act;
  std::vector<Change> Expected;
  // Further values the devices hold (by device, in kDevices' order).
  std::function<void(std::vector<loggersim::SettingStore>&)> Hold = {};
  bool Kit = false;      // the program acts as kit system (no Dashkart on the bus)
  std::string Ini = {};  // further program settings
  // Files and keys of the program's own before the row.
  std::function<void(ProgramWindow&)> Prepare = {};
  // The file compared besides the devices (the program's settings).
  std::function<std::string(ProgramWindow&)> File = {};
  // Undoes what Prepare did to the process.
  std::function<void()> Cleanup = {};
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.Window << ": " << r.Field; }

// The basic fixture logger with a screen line (status 0, page 0, backlight
// 1, contrast A1Fh, brightness 0): a display of type FFh that is no segment
// display, whose matrix bar shows the contrast's low byte only.
std::string Dashkart() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  loggersim::SettingStore d;
  d.Load(s.PartText('1') + s.PartText('2') + "9=0,0,1,A1F,0,\r\n" + s.PartText('3') + s.PartText('4'));
  d.SetField("200", "1", 0, "Dashkart");
  d.SetHexField("200", "4", 2, 0xFF);
  d.SetHexField("200", "4", 3, 0x2222);
  d.SetHexField("200", "5", 0, 0x22);
  return d.PartText(0);
}

// The bus every row starts from: the rich kit bus and the display Dashkart,
// with values no page shows exactly. "01 Speed": a multiplicator of
// 0.123456789 and an offset of 1.23456789 (floats 3DFCD6EAh, 3F9E0652h;
// as whole numbers Multi 10, Divi 81, Offset -10 digits), a graph from
// -12.3456789 to 250.987654 (C14587E7h, 437AFCD7h). The midi
// display: backlight 7 in its status word, beyond its bar's end (4), and a
// contrast of 1234h in the low half of the next word, beyond its bar.
std::vector<loggersim::SettingStore> Bus(bool dashkart) {
  std::vector<loggersim::SettingStore> bus;
  for (const std::string& text : KitBus()) {
    bus.emplace_back();
    bus.back().Load(text);
  }
  loggersim::SettingStore& rich = bus[kRich];
  rich.SetField("300", "3", 0, "A");
  rich.SetField("300", "3", 1, "51");
  rich.SetField("300", "3", 2, "FFFFFFF6");
  rich.SetField("300", "3", 3, "3DFCD6EA");
  rich.SetField("300", "3", 4, "3F9E0652");
  rich.SetField("300", "7", 2, "C14587E7");
  rich.SetField("300", "7", 3, "437AFCD7");
  loggersim::SettingStore& display = bus[kDisplay];
  display.SetHexField("200", "2", 3, 7);
  display.SetHexField("200", "2", 4, 0x1234);
  if (dashkart) {
    bus.emplace_back();
    bus.back().Load(Dashkart());
  }
  return bus;
}

// Replaces a field's text key by key and leaves it with Tab; the field then
// shows `shown` (what was typed unless told).
void TypeAndTab(QLineEdit* field, const char* text, const char* shown = nullptr) {
  ASSERT_TRUE(road::Usable(field));
  QPointer<QLineEdit> at(field);
  QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
  // A user types once the caret stands in the field: a dialog just opened
  // takes the focus (and selects the field's text) only when its window has
  // become active.
  road::Settle();
  ASSERT_TRUE(at && at->window()->focusWidget() == at) << "the field has no caret before typing";
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  for (const char* c = text; *c; ++c) {
    ASSERT_TRUE(at && road::Usable(at)) << "the field went before the key '" << *c << "'";
    QTest::keyClick(at, *c);
    road::Settle();
  }
  if (at) QTest::keyClick(at, Qt::Key_Tab);
  road::Settle();
  if (at) {
    EXPECT_EQ(at->text().toStdString(), shown ? shown : text) << at->objectName().toStdString() << " once left";
  }
}

// The channel page of `channel`, its sheet `sheet` shown; `field` of it
// typed over with `text` and left.
void TypeOnChannelPage(ProgramWindow& p, const char* channel, const char* sheet, const char* field,
                       const char* text) {
  ClickNode(p, channel);
  ASSERT_EQ(p.Start().ActivePage, "EinzelKanalSeite");
  TChannelSettFrame* frame = p.Main().ChannelSettFrame();
  road::ClickTabOf(frame, sheet);
  road::Settle();
  TypeAndTab(qobject_cast<QLineEdit*>(frame->Control(field)), text);
}

// A row on the channel page: the field typed, the page left (which stores
// it).
Row ChannelPageRow(const char* channel, const char* sheet, const char* field, const char* text,
                   std::vector<Change> expected) {
  return {std::string("channel page ") + channel + " " + sheet, field,
          [=](ProgramWindow& p, Texts&) { TypeOnChannelPage(p, channel, sheet, field, text); }, std::move(expected)};
}

// A bar of a page moved with the keyboard, `key` pressed `times`.
void MoveBar(QSlider* bar, Qt::Key key, int times) {
  ASSERT_TRUE(road::Usable(bar));
  bar->setFocus();
  for (int i = 0; i < times; ++i) {
    QTest::keyClick(bar, key);
    road::Settle();
  }
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  // ---- the channel page and its sheets ("01 Speed": 4=Speed,km/h,,0,"wheel",3,SN1,)
  rows.push_back(ChannelPageRow("01 Speed", "GeneralSeite", "DimensionEdit", "mph", {{kRich, "300", "4", 1, "mph"}}));
  rows.push_back(ChannelPageRow("01 Speed", "GeneralSeite", "NameEdit", "Tempo", {{kRich, "300", "4", 0, "Tempo"}}));
  // 300 is the float 43960000h; the device keeps its display border.
  rows.push_back(ChannelPageRow("01 Speed", "AnalyseSeite", "UpperBorderEdit", "300",
                                {{kRich, "300", "7", 3, "43960000", true}}));
  rows.push_back(
      ChannelPageRow("01 Speed", "SensorSheet", "SensorSerNumEdit", "SN2", {{kRich, "300", "4", 6, "SN2"}}));
  // The fix formula of "02 Pressure" (9=14E,14D,5): the offset 7.
  rows.push_back(
      ChannelPageRow("02 Pressure", "FixFormulaSheet", "FixOffsetEdit", "7", {{kRich, "301", "9", 2, "7"}}));

  // ---- the display alarm of "13 Alarm" (turned on): it checks "03 InA"
  // (P3 2; 0.00001 V a digit) against 1234 digits (P2 4D2h, 0.01234 V), its
  // delay 5 (MinAlarm). The delay typed 7 is MinAlarm 7; the compare value
  // stays 1234 digits.
  {
    Row r{"channel page 13 Alarm", "DelayEdit",
          [](ProgramWindow& p, Texts&) {
            ClickNode(p, "13 Alarm");
            TChannelSettFrame* frame = p.Main().ChannelSettFrame();
            ASSERT_NE(frame->AlarmFrame(), nullptr);
            road::ShowPageOf(frame, frame->AlarmFrame());
            TypeAndTab(frame->AlarmFrame()->DelayEdit(), "7");
          },
          {{kRich, "30C", "2", 3, "7"}}};
    r.Hold = [](std::vector<loggersim::SettingStore>& bus) {
      bus[kRich].SetHexField("30C", "2", 1, 0x4D2);
      bus[kRich].SetHexField("30C", "2", 2, 2);
      bus[kRich].SetHexField("30C", "2", 3, 5);
    };
    rows.push_back(r);
    // The same with a checked channel the logger lacks (P3 20h): the
    // compare value stays as well.
    r.Window = "channel page 13 Alarm checking a missing channel";
    r.Hold = [](std::vector<loggersim::SettingStore>& bus) {
      bus[kRich].SetHexField("30C", "2", 1, 0x4D2);
      bus[kRich].SetHexField("30C", "2", 2, 0x20);
      bus[kRich].SetHexField("30C", "2", 3, 5);
    };
    rows.push_back(r);
  }

  // ---- the LED page of "09 Lamp" (two LEDs of three colours, the logger's
  // LED line): its column compares "01 Speed", here of 32 bits, at the
  // thresholds 12345678 and 12345680 (BC614Eh, BC6150h). Step 1's first LED
  // turned from colour 1 to colour 2 (one down its list): the step's pattern
  // is 2 (LED 2 keeps 0); the thresholds stay.
  {
    Row r{"channel page 09 Lamp LEDSheet", "colour of step 1, LED 1",
          [](ProgramWindow& p, Texts&) {
            ClickNode(p, "09 Lamp");
            TChannelSettFrame* frame = p.Main().ChannelSettFrame();
            road::ClickTabOf(frame, "LEDSheet");
            road::Settle();
            TLEDDefinitionFrame* led = frame->LEDFrame();
            ASSERT_NE(led, nullptr);
            QComboBox* box = led->ColourBox(0, 0);
            ASSERT_TRUE(road::Usable(box)) << "sheet shown " << frame->CurrentPage() << ", box visible "
                                           << (box && box->isVisible()) << ", enabled " << (box && box->isEnabled());
            ASSERT_EQ(box->currentIndex(), 1);
            road::KeyOnList(box, Qt::Key_Down);
            road::Settle();
            ASSERT_EQ(box->currentIndex(), 2);
          },
          {{kRich, "308", "B", 0, "2"}}};
    r.Hold = [](std::vector<loggersim::SettingStore>& bus) {
      bus[kRich].SetHexField("300", "1", 5, 0x20);
      bus[kRich].SetHexField("308", "B", 3, 12345678);
      bus[kRich].SetHexField("308", "B", 4, 12345680);
    };
    rows.push_back(r);
  }

  // ---- the Channel-Setting window, OK
  rows.push_back({"Channel-Setting window 01 Speed", "DimensionEdit",
                  [](ProgramWindow& p, Texts&) {
                    ClickRich(p, "Channels");
                    TChannelGridFrame* grid = p.Main().ChannelGridFrame();
                    const QPoint at = road::ClickGridChannel(grid, "Speed");
                    ASSERT_FALSE(at.isNull());
                    When(
                        "fChannelSetting",
                        [](QWidget* w) {
                          road::Settle();
                          road::ClickTabOf(w, "GeneralSeite");
                          road::Settle();
                          auto* field = w->findChild<QLineEdit*>("DimensionEdit");
                          TypeAndTab(field, "mph");
                          PressOk(w);
                        },
                        [&] { QTest::mouseDClick(grid->Grid()->viewport(), Qt::LeftButton, {}, at); });
                  },
                  {{kRich, "300", "4", 1, "mph"}}});

  // ---- the logger page: the mounting position of the rich logger (key E:
  // angles X, Y, Z in hundredths of a degree, the regression in samples at
  // 100 Hz) holds a regression of 20000 samples, 200 s, beyond the field's
  // 99 s. X typed 12.5 is 1250 (4E2h); the regression stays.
  {
    Row r{"logger page of Rich Logger, Mounting position", "AngleX",
          [](ProgramWindow& p, Texts&) {
            ClickNode(p, "Rich Logger");
            ASSERT_EQ(p.Start().ActivePage, "LoggerSeite");
            TLoggerSettingFrame* page = p.Main().LoggerSettingFrame();
            road::ClickTab(page->LoggerPageControl, "Mounting position");
            road::Settle();
            TypeAndTab(page->AngleEdits[0], "12.5");
          },
          {{kRich, "200", "E", 0, "4E2"}}};
    r.Hold = [](std::vector<loggersim::SettingStore>& bus) {
      std::string text = bus[kRich].PartText(0);
      text.insert(text.find("[300]"), "E=0,0,0,4E20,\r\n");
      bus[kRich].Load(text);
    };
    rows.push_back(r);
  }

  // ---- the logger page of the module: its mode word holds bits no box
  // shows (80000001h). "Enable status report" ticked is bit 10h:
  // 80000011h.
  {
    Row r{"logger page of Modkart, Status", "Enable status report",
          [](ProgramWindow& p, Texts&) {
            ClickNode(p, "Modkart");
            ASSERT_EQ(p.Start().ActivePage, "LoggerSeite");
            TLoggerSettingFrame* page = p.Main().LoggerSettingFrame();
            // The routing boxes change only once their lock is off.
            p.Ui().ExpectMessage("Changability of logger-routing and CAN-sending toggled!");
            p.Main().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&p.Main()));
            QWidget* focus = QApplication::focusWidget();
            QTest::keySequence(focus && focus->window() == &p.Main() ? focus : &p.Main(),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
            road::Settle();
            ClickNode(p, "Rich Logger");
            ClickNode(p, "Modkart");
            road::ClickTab(page->LoggerPageControl, "Status");
            road::Settle();
            QCheckBox* box = page->ModeBoxes[3];
            ASSERT_FALSE(box->isChecked());
            road::ClickIndicator(box);
            road::Settle();
            ASSERT_TRUE(box->isChecked());
            ClickNode(p, "Rich Logger");
          },
          {{kModkart, "200", "2", 2, "80000011"}}};
    r.Hold = [](std::vector<loggersim::SettingStore>& bus) { bus[kModkart].SetHexField("200", "2", 2, 0x80000001u); };
    rows.push_back(r);
  }

  // ---- the rule-of-three dialog of "01 Speed" (reached by the rule button
  // of its calibration sheet and the manual rule of three): only the unit
  // typed; the calibration it shows rounded stays as held.
  rows.push_back({"rule-of-three calibration (fCalDlg) of 01 Speed", "DimensionEdit",
                  [](ProgramWindow& p, Texts&) {
                    ClickNode(p, "01 Speed");
                    TChannelSettFrame* frame = p.Main().ChannelSettFrame();
                    road::ClickTabOf(frame, "AnalyseSeite");
                    road::Settle();
                    road::WhenShown dialog(road::Named("fCalDlg"), [](QWidget* w) {
                      TypeAndTab(w->findChild<QLineEdit*>("DimensionEdit"), "mph");
                      PressOk(w);
                    });
                    When(
                        "fFixCalibration",
                        [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "Rule of Three &manual")); },
                        [&] { road::ClickButton(frame->findChild<QAbstractButton*>("RuleButton")); });
                    EXPECT_TRUE(dialog.Done()) << "fCalDlg did not show";
                  },
                  {{kRich, "300", "4", 1, "mph"}}});

  // ---- the Dashboard page of a display that is no segment display: the
  // brightness bar moved right twice is brightness 2; the contrast A1Fh
  // stays whole.
  rows.push_back({"Dashboard page of Dashkart", "BrightnessBar",
                  [](ProgramWindow& p, Texts&) {
                    ClickNode(p, "Dashkart");
                    ASSERT_EQ(p.Start().ActivePage, "LoggerSeite");
                    TLoggerSettingFrame* page = p.Main().LoggerSettingFrame();
                    road::ClickTab(page->LoggerPageControl, "Dashboard");
                    road::Settle();
                    MoveBar(page->BrightnessBar, Qt::Key_Right, 2);
                    // The display takes the bar 200 ms after its last move.
                    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] {
                      const auto shown = p.Sim().Logger(kDashkart).DisplayValues();
                      return shown.count("BR") && shown.at("BR") == "02";
                    }));
                  },
                  {{kDashkart, "200", "9", 4, "2"}}});

  // ---- the kit display sheet of the midi display: the brightness bar moved
  // right once is brightness 1 in the high half of the status word's next
  // field (10000h), its low half the contrast 1234h held; the backlight 7
  // stays.
  {
    Row r{"kit page of Display", "MidiDashBrightnessBar",
          [](ProgramWindow& p, Texts&) {
            ClickNode(p, "Rich Logger");
            ClickNode(p, "Display");
            ASSERT_EQ(p.Start().ActivePage, "KitSeite");
            QSlider* bar = p.Main().KitFrame()->DisplaySheets->MidiDashBrightnessBar;
            ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return road::Usable(bar); }));
            MoveBar(bar, Qt::Key_Right, 1);
          },
          {{kDisplay, "200", "2", 4, "11234"}}};
    r.Kit = true;
    rows.push_back(r);
  }

  // ---- the kit sheet "Temp comp" of the main logger's "LapGPS" (the rich
  // logger's first channel renamed): words M1 0, O1 4D2h, M2 4D2h. O1 is
  // shown with one decimal at Multi 100 (12.3 for 12.34), M2 as a whole
  // number at Multi 10 (123 for 123.4). 77 typed into M1 is the word 4Dh;
  // O1 and M2 keep 4D2h.
  {
    Row r{"kit page of Rich Logger, sheet Temp comp", "M1Field",
          [](ProgramWindow& p, Texts&) {
            ClickNode(p, "Rich Logger");
            ASSERT_EQ(p.Start().ActivePage, "KitSeite");
            TKitTableSheets* sheets = p.Main().KitFrame()->TableSheets.get();
            ASSERT_NE(sheets, nullptr);
            QTabWidget* tabs = nullptr;
            for (QWidget* up = sheets->TempCompSheet ? sheets->TempCompSheet->parentWidget() : nullptr; up && !tabs;
                 up = up->parentWidget())
              tabs = qobject_cast<QTabWidget*>(up);
            ASSERT_NE(tabs, nullptr) << "the sheet Temp comp lies on no tabs";
            road::ClickTab(tabs, "Temp comp");
            road::Settle();
            TypeAndTab(sheets->TCField[0], "77");
            ClickNode(p, "Modkart");
          },
          {{kRich, "300", "A", 0, "4D"}}};
    r.Kit = true;
    r.Hold = [](std::vector<loggersim::SettingStore>& bus) {
      loggersim::SettingStore& rich = bus[kRich];
      rich.SetField("300", "4", 0, "LapGPS");
      std::string text = rich.PartText(0);
      const std::size_t speed = text.find("[301]");
      text.insert(speed, "A=0,4D2,4D2,0,\r\n");
      rich.Load(text);
    };
    r.Prepare = [](ProgramWindow&) {
      std::filesystem::create_directories(GetDataFolder() + "System");
      std::ofstream(GetDataFolder() + "System/TempComp.ini", std::ios::binary)
          << "[LapGPS]\r\nTabCaption='Temp comp'\r\nM1FieldEnabled=1\r\nM1FieldMask=iiii\r\n"
             "O1FieldEnabled=1\r\nO1FieldMask=iiii.i\r\nO1FieldMulti=100\r\n"
             "M2FieldEnabled=1\r\nM2FieldMask=iiii\r\nM2FieldMulti=10\r\n";
      ResetSheetInis();
    };
    r.Cleanup = [] { ResetSheetInis(); };
    rows.push_back(r);
  }

  // ---- the interface editor of CAN1: the baud rate 250 kBit (FAh) picked.
  rows.push_back({"interface editor CAN1", "BaudRateBox",
                  [](ProgramWindow& p, Texts&) {
                    ShowInterface(p, "CAN1");
                    auto* box = qobject_cast<QComboBox*>(fInterfaceEdit->Field("BaudRateBox"));
                    ASSERT_NE(box, nullptr);
                    // The list ascends: 250 kBit stands just above 500.
                    ASSERT_TRUE(box->currentText().startsWith("500")) << box->currentText().toStdString();
                    road::KeyOnList(box, Qt::Key_Up);
                    road::Settle();
                    ASSERT_TRUE(box->currentText().startsWith("250")) << box->currentText().toStdString();
                    ClickNode(p, "Modkart");
                  },
                  {{kRich, "100", "1", 4, "FA"}}});

  // ---- the options window: backup copies 7, with stored values it cannot
  // show (search loops beyond its field, a ping time-out below it, a port
  // list that is not ascending, a download choice no list offers).
  {
    Row r{"communication options (FEditCommParams)", "BackupEdit",
          [](ProgramWindow& p, Texts&) {
            When(
                "FEditCommParams",
                [](QWidget* w) {
                  auto* field = w->findChild<QLineEdit*>("BackupEdit");
                  ASSERT_NE(field, nullptr);
                  road::ShowPageOf(w, field);
                  TypeAndTab(field, "7");
                  PressOk(w);
                },
                [&] { road::ClickMenuBar(&p.Main(), {"&Device", "&Settings"}); });
          },
          {{kFile, "Special", "BackupFileCount", 0, "7"}}};
    r.Ini = "SearchLoops=25\r\nTCP PingTimeout=50\r\nWINCOM_PORT=5,3\r\nLocalDownload=Sometimes\r\n"
            "[Special]\r\nBackupFileCount=0\r\n";
    r.File = SettingsFileText;
    rows.push_back(r);
  }

  // ---- the options window: row 1's TCP address typed with leading zeros
  // and left: cleaned to 127.0.0.1 as it leaves the field, which is what
  // the program already holds. The typing is a change of the window: OK
  // asks whether to restart the communication (Yes), the loggers are found
  // again, and nothing else changes.
  {
    Row r{"communication options (FEditCommParams), Communication TCP", "IP adress of row 1",
          [](ProgramWindow& p, Texts&) {
            When(
                "FEditCommParams",
                [&p](QWidget* w) {
                  auto* field = w->findChild<QLineEdit*>("TCPIPAdressEdit1");
                  ASSERT_NE(field, nullptr);
                  road::ShowPageOf(w, field);
                  ASSERT_EQ(field->text(), "127.0.0.1");
                  TypeAndTab(field, "127.000.0.001", "127.0.0.1");
                  p.Ui().ExpectQuestion(platform::Answer::Yes);
                  PressOk(w);
                },
                [&] { road::ClickMenuBar(&p.Main(), {"&Device", "&Settings"}); });
            WaitForBus(p, {kDevices[kRich], kDevices[kModkart], kDevices[kDisplay], kDevices[kDashkart]});
          },
          {}};
    r.File = SettingsFileText;
    rows.push_back(r);
  }

  // ---- the options window, "Software Dashboard": boards Lap (no hot key)
  // and Race (Ctrl+B, 4042h). Lap's hot key set to Ctrl+F5 in its hot key
  // dialog: scCtrl 4000h + F5 74h = 4074h = 16500; Race keeps its key.
  {
    Row r{"hot key of a dashboard (fHotKey)", "HotKeyEdit",
          [](ProgramWindow& p, Texts&) {
            When(
                "FEditCommParams",
                [](QWidget* w) {
                  road::ClickTab(w->findChild<QTabWidget*>(), "Software Dashboard");
                  auto* grid = w->findChild<QTableWidget*>("SoftDashGrid");
                  ASSERT_TRUE(road::Usable(grid));
                  const auto found = grid->findItems("Lap", Qt::MatchExactly);
                  ASSERT_EQ(found.size(), 1);
                  const QPoint at = grid->visualItemRect(grid->item(found[0]->row(), 1)).center();
                  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                  When(
                      "fHotKey",
                      [](QWidget* d) {
                        QWidget* edit = d->findChild<QWidget*>("HotKeyEdit");
                        ASSERT_TRUE(road::Usable(edit));
                        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
                        QTest::keyClick(edit, Qt::Key_F5, Qt::ControlModifier);
                        road::Settle();
                        PressOk(d);
                      },
                      [&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at); });
                  PressOk(w);
                },
                [&] { road::ClickMenuBar(&p.Main(), {"&Device", "&Settings"}); });
          },
          {{kFile, "SoftDashKeys", "Lap", 0, "16500"}}};
    r.Prepare = [](ProgramWindow&) {
      const std::string folder = Translator->UserDataPath() + "SoftDash";
      std::filesystem::create_directories(folder);
      std::ofstream(folder + "/Lap.BRD") << "[Window]\n";
      std::ofstream(folder + "/Race.BRD") << "[Window]\n";
      ParamHandler->IniFile->WriteInteger("SoftDashKeys", "Race", 0x4042);
    };
    r.File = SettingsFileText;
    rows.push_back(r);
  }

  // ---- the single-channel instrument dialog: the shortest alarm 250 ms.
  rows.push_back({"single-channel instrument (fObIns_Meter)", "MinAlarmTimeField",
                  [](ProgramWindow& p, Texts& t) {
                    const auto [before, after] = InstrumentReopened(
                        p, 1, "fObIns_Meter", PickMeterChannel("Speed"), [](QWidget* w) {
                          QLineEdit* field = static_cast<TfObIns_Meter*>(w)->MinAlarmTimeField;
                          TypeAndTab(field, "250");
                          PressOk(w);
                        });
                    t.Before = before;
                    t.After = after;
                  },
                  {{kFile, "0", "MinAlarmTime1", 0, "250"}}});
  return rows;
}

class ChangeOneField : public ::testing::TestWithParam<Row> {
 protected:
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "") << GetParam().Window;
    }
    program.reset();
    if (GetParam().Cleanup) GetParam().Cleanup();
  }
  std::unique_ptr<ProgramWindow> program;
};

TEST_P(ChangeOneField, ChangesThatFieldAlone) {
  const Row& r = GetParam();
  const std::string name = r.Window + ": " + r.Field;
  std::vector<loggersim::SettingStore> bus = Bus(!r.Kit);
  if (r.Hold) r.Hold(bus);
  testsupport::ProgramWindowOptions options;
  for (const loggersim::SettingStore& s : bus) options.Loggers.push_back(s.PartText(0));
  options.SearchAddresses = r.Kit ? "17,33,243," : "17,33,243,34,";
  options.ExtraIni = r.Ini + (r.Kit ? "[User Interface]\r\nActAsKitSystem=1\r\n" : "");
  std::vector<QString> names;
  for (std::size_t i = 0; i < bus.size(); ++i) names.push_back(kDevices[i]);
  OpenOnBus(program, options, r.Kit, names);
  if (HasFatalFailure()) return;
  ProgramWindow& p = *program;

  if (r.Prepare) r.Prepare(p);
  Texts file;
  if (r.File) file.Before = r.File(p);
  const Fields deviceBefore = DeviceFields(p), programBefore = ProgramFields(p);

  r.Act(p, file);
  road::Settle();
  // Leaving the page stores it, as a click elsewhere does.
  ClickNode(p, "Modkart");
  // A change reaches the program's setting and the main window's Apply once
  // a search pass has ended: a logger the program holds as changed is
  // applied when it is offered.
  ASSERT_TRUE(road::DeviceSawAllSent(p));
  road::Settle();
  bool changed = p.Start().ApplyEnabled;
  for (const auto& [k, v] : ProgramFields(p))
    changed = changed || (k.size() > 8 && k.compare(k.size() - 8, 8, " changed") == 0 && v == "1");
  if (changed) road::Apply(p);
  ASSERT_TRUE(road::DeviceSawAllSent(p));
  road::Settle();
  if (r.File) file.After = r.File(p);

  Fields deviceExpected, programExpected, fileExpected;
  for (const Change& c : r.Expected) {
    if (c.Who == kFile) {
      fileExpected[FieldName("file", c.Section, c.Key, c.Index)] = c.Value;
      continue;
    }
    if (!c.ProgramOnly)
      deviceExpected[FieldName(std::string("device ") + kDevices[c.Who], c.Section, c.Key, c.Index)] = c.Value;
    programExpected[FieldName(std::string("program ") + kDevices[c.Who], c.Section, c.Key, c.Index)] = c.Value;
  }
  EXPECT_EQ(Unexpected(deviceBefore, DeviceFields(p), deviceExpected), "")
      << name << ": what the devices hold after the change";
  EXPECT_EQ(Unexpected(programBefore, ProgramFields(p), programExpected), "")
      << name << ": what the program keeps after the change";
  if (r.File || !fileExpected.empty()) {
    Fields before, after;
    AddFields(before, "file", file.Before);
    AddFields(after, "file", file.After);
    EXPECT_FALSE(file.Before.empty()) << name << ": no file was read";
    EXPECT_EQ(Unexpected(before, after, fileExpected), "") << name << ": what the file holds after the change";
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, ChangeOneField, ::testing::ValuesIn(Rows()), [](const auto& info) {
  std::string name;
  for (char c : info.param.Window + " " + info.param.Field) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace ChangeOneFieldRoadTestFile
