// The failure roads of the channel editing and of the CAN database import,
// each taken by a user in the main window against the simulated logger: a
// refused entry, a Cancel, a No, a damaged or missing file, an output that
// cannot be written. Each row checks what the user is told (the system's
// own texts), that nothing is half done (the device and the program's
// setting as before, or the whole of what was confirmed), and that the
// program goes on: a channel renamed afterwards reaches the device and the
// log gets the lines of that Apply.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/interface/DbcConverterBinding.h"
#include "tests/road/FreeCanInputs.h"
#include "tests/road/GridInput.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/ProgramWindow.h"
#include "tools/loggersim/BankEncoder.h"
#include "tools/loggersim/SettingStore.h"

namespace ChannelFailureRoadTestFile {

namespace fs = std::filesystem;
using testsupport::ProgramWindow;
using Changes = std::vector<std::string>;

// Each instance is named after its row.
const auto RowName = [](const auto& info) { return std::string(info.param.name); };

// ---- the loggers the rows start from ----

// Speed and Rpm may be calibrated (SubTyp bit 1) and record (Mode 80h):
// both take part in the minimum/maximum sampling.
std::string TwoCalibratableChannels() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLoggerWithSpeedOn());
  s.SetField("301", "1", 1, "2");
  s.SetField("301", "1", 2, "80");
  return s.PartText(0);
}

// "02" a multiplexed CAN input (SubTyp and Mode bit 10) of message 100h:
// its value in bytes 0 and 1 (start bit 0, 16 bits, P2 1000h), the
// multiplexer value 3 in byte 2 (P3 320h).
std::string MultiplexedCanInput() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("301", "1", 0, "4");
  s.SetField("301", "1", 1, "AD00");
  s.SetField("301", "1", 2, "440");
  s.SetField("301", "2", 0, "100");
  s.SetField("301", "2", 1, "1000");
  s.SetField("301", "2", 2, "320");
  return s.PartText(0);
}

// The rich fixture logger whose "09 Lamp" drives its LEDs from channel 63h,
// which it does not have (it has 15).
std::string LampOfAMissingChannel() {
  loggersim::SettingStore s;
  s.Load(simfix::Ldd("rich.LDD"));
  s.SetField("308", "2", 2, "63");
  return s.PartText(0);
}

std::string SystemFile(const std::string& name) {
  return (fs::path(std::getenv("HOME")).parent_path() / "system" / name).string();
}

// ---- the user's hands ----

void ShowAnalysisPageOf(ProgramWindow& p, const char* item) {
  road::ClickItem(p.Main().LoggerTree(), p.Item(item));
  road::ClickTabOf(p.Main().ChannelSettFrame(), "AnalyseSeite");
  road::Settle();
}

void ClickFrameButton(ProgramWindow& p, const char* name) {
  auto* button = p.Main().ChannelSettFrame()->findChild<QAbstractButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  road::ClickButton(button);
}

// The channel grid with these channels selected (the first clicked, the
// others added with Ctrl); returns the cell of the last one.
QPoint SelectInGrid(ProgramWindow& p, const std::vector<std::string>& names) {
  road::ClickItem(p.Main().LoggerTree(), p.Item("Digital"));
  QPoint cell;
  for (std::size_t i = 0; i < names.size(); ++i)
    cell = road::ClickGridChannel(p.Main().ChannelGridFrame(), names[i],
                                  i == 0 ? Qt::KeyboardModifiers{} : Qt::ControlModifier);
  return cell;
}

void CalibrateAutomatically(ProgramWindow& p, const std::vector<std::string>& names) {
  const QPoint cell = SelectInGrid(p, names);
  ASSERT_FALSE(cell.isNull());
  road::ClickPopupAt(p.Main().ChannelGridFrame()->Grid()->viewport(), cell, "Calibration automatic");
}

void Escape(QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }

// Waits until a row of the minimum/maximum window shows these digits.
bool WaitForDigits(QWidget* w, const char* digits) {
  return testsupport::WaitFor(std::string("the row to show ") + digits, [&] { return road::ShowsDigits(w, digits); },
                              20000);
}

int LabelsReading(QWidget* w, const QString& text) {
  int n = 0;
  for (QLabel* l : w->findChildren<QLabel*>()) n += l->text() == text;
  return n;
}

// Answers the windows of this name that come one after the other, each
// with the next of `acts`; a window that does not come fails the test.
class InTurn {
 public:
  InTurn(const char* name, std::vector<std::function<void(QWidget*)>> acts) : name_(name), acts_(std::move(acts)) {
    Next();
  }
  std::size_t Answered() const { return answered_; }

 private:
  void Next() {
    if (hands_.size() >= acts_.size()) return;
    const std::size_t i = hands_.size();
    // The hands stay until the end: the next is made inside the last one's run.
    hands_.push_back(std::make_unique<road::WhenShown>(road::Named(name_), [this, i](QWidget* w) {
      acts_[i](w);
      ++answered_;
      Next();
    }));
  }
  QString name_;
  std::vector<std::function<void(QWidget*)>> acts_;
  std::vector<std::unique_ptr<road::WhenShown>> hands_;
  std::size_t answered_ = 0;
};

// The converter's own message boxes, answered by Enter as they come, one
// after the other; their texts as shown.
class ConverterBoxes {
 public:
  explicit ConverterBoxes(const std::vector<const char*>& starts) {
    for (const char* text : starts)
      hands_.push_back(std::make_unique<road::WhenShown>(road::MessageBoxWith(text), [this](QWidget* w) {
        said_.push_back(qobject_cast<QMessageBox*>(w)->text().toStdString());
        QTest::keyClick(w, Qt::Key_Return);
      }));
  }
  const std::vector<std::string>& Said() const { return said_; }

 private:
  std::vector<std::string> said_;
  std::vector<std::unique_ptr<road::WhenShown>> hands_;
};

// ---- the rows of the channel editing ----

struct Road {
  const char* name;
  std::string logger;
  std::string fixDef;   // "FixDef.ini" of the system folder; empty: none
  bool recorded;        // the logger holds a recording when the program starts
  // The raw value of a channel (by its index) at a live sample; null: the
  // simulator's own.
  std::function<std::uint32_t(int, std::uint64_t)> signal;
  std::function<void(ProgramWindow&)> steps;
  // What differs on the device after the road (ChangedFields): nothing,
  // or the whole of what the user confirmed.
  Changes device;
  // A line the log holds afterwards (a part of it); nullptr: not checked.
  const char* logged = nullptr;
  // A message the program shows when it first shows the logger; nullptr: none.
  const char* atStart = nullptr;
};

void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

// Two points that do not differ are refused, the dialog
// stays; Cancel then leaves the channel as it was, and the choice dialog
// stays open until the user leaves it.
std::function<void(ProgramWindow&)> EqualPointsRefused(const char* dialog) {
  return [dialog](ProgramWindow& p) {
    ShowAnalysisPageOf(p, "01 ");
    p.Ui().ExpectMessage("The two points must differ in their raw and in their physical values!");
    bool stayed = false, choiceStayed = false;
    road::WhenShown calibration(road::Named(dialog), [&](QWidget* w) {
      road::TypeInto(w->findChild<QLineEdit*>("LowerPhysEdit"), "50");
      road::TypeInto(w->findChild<QLineEdit*>("UpperPhysEdit"), "50");
      road::ClickButton(road::ButtonOf(w, "&OK"));
      stayed = w->isVisible();
      road::ClickButton(road::ButtonOf(w, "&Cancel"));
    });
    road::WhenShown choice(road::Named("fFixCalibration"), [&](QWidget* w) {
      road::ClickButton(road::ButtonOf(w, "Rule of Three &manual"));
      choiceStayed = w->isVisible();
      Escape(w);
    });
    ClickFrameButton(p, "RuleButton");
    EXPECT_TRUE(stayed) << dialog << " closed on the refused points";
    EXPECT_TRUE(choiceStayed) << "the choice dialog closed on the cancelled calibration";
  };
}

const Road kRoads[] = {
    {"RuleOfThreeEqualPoints", testsupport::SimkartLoggerWithSpeedOn(), "", false, nullptr,
     EqualPointsRefused("fCalDlg"), {}},
    {"FixpointEqualPoints", testsupport::SimkartLoggerWithFixpointSpeed(), "", false, nullptr, EqualPointsRefused("fFixCalDlg"), {}},

    // A formula that cannot be expressed is explained (message and
    // the channel's graph under it), then asked about; No returns to the
    // dialog with its entries, Cancel there leaves the channel as it was.
    // The offered points 0 V and 5 V are the raw ends 0 and 65535 of the
    // 16-bit channel; the physical values 0 and 10 would squeeze them into
    // the 11 fixpoint digits 0..10, fewer than 64.
    {"FixpointFormulaRejectedAnsweredNo", testsupport::SimkartLoggerWithFixpointSpeed(), "", false, nullptr,
     [](ProgramWindow& p) {
       ShowAnalysisPageOf(p, "01 ");
       p.Ui().ExpectMessage("With this calibration the channel would use fewer than 64 fixpoint digits");
       p.Ui().ExpectQuestion(platform::Answer::No, "Use this formula anyway?");
       std::string upperAgain;
       InTurn dialog("fFixCalDlg", {[](QWidget* w) {
                                      road::TypeInto(w->findChild<QLineEdit*>("LowerPhysEdit"), "0");
                                      road::TypeInto(w->findChild<QLineEdit*>("UpperPhysEdit"), "10");
                                      road::ClickButton(road::ButtonOf(w, "&OK"));
                                    },
                                    [&](QWidget* w) {
                                      upperAgain = w->findChild<QLineEdit*>("UpperPhysEdit")->text().toStdString();
                                      road::ClickButton(road::ButtonOf(w, "&Cancel"));
                                    }});
       road::WhenShown graph(road::Named("FChannelGraph"), [](QWidget* w) { Escape(w); });
       road::WhenShown choice(road::Named("fFixCalibration"), [&](QWidget* w) {
         road::ClickButton(road::ButtonOf(w, "Rule of Three &manual"));
         Escape(w);
       });
       ClickFrameButton(p, "RuleButton");
       EXPECT_EQ(dialog.Answered(), 2u) << "the dialog did not come again after No";
       EXPECT_EQ(QString::fromStdString(upperAgain).toDouble(), 10.0) << upperAgain;
     },
     {}},

    // Zeroing a fixpoint channel of a logger with a recording asks
    // first; No sends nothing (no zero, no memory cleared) and leaves the
    // zero dialog open.
    {"ZeroOnRecordingAnsweredNo", testsupport::SimkartLoggerWithFixpointSpeed(), "", true, nullptr,
     [](ProgramWindow& p) {
       ShowAnalysisPageOf(p, "01 ");
       p.Ui().ExpectQuestion(platform::Answer::No,
                             "The logger holds recorded data, which will be deleted after setting the channel to zero.");
       p.Sim().ClearReceivedFrames();
       bool stayed = false;
       road::WhenShown zero(road::Named("fFixZeroSet"), [&](QWidget* w) {
         road::ClickButton(road::ButtonOf(w, "Zero &manual"));
         stayed = w->isVisible();
         Escape(w);
       });
       ClickFrameButton(p, "ZeroButton");
       EXPECT_TRUE(stayed) << "the zero dialog closed on No";
       EXPECT_TRUE(road::DeviceSawAllSent(p));
       EXPECT_TRUE(p.Sim().Logger(0).ZeroRequests().empty());
       for (const auto& f : p.Sim().ReceivedFrames()) EXPECT_NE(f.Command, "RP") << "the memory was cleared";
     },
     {}},

    // A logger that zeroes the channel itself (Mode bit 2) and then stops
    // answering: the zeroed channel cannot be read back; the user is told,
    // the program keeps the channel as it was and the recording is not
    // cleared.
    {"DeviceSilentAfterTheZero", testsupport::SimkartLoggerWithFixpointSpeed(0x4), "", false, nullptr,
     [](ProgramWindow& p) {
       ShowAnalysisPageOf(p, "01 ");
       p.Ui().ExpectMessage("Could not read channels of Simkart after auto zero!");
       const int silence = p.Sim().Logger(0).AddFault({loggersim::FaultKind::NoAnswer, "CR", 0, -1, 0});
       p.Sim().ClearReceivedFrames();
       road::WhenShown zero(road::Named("fFixZeroSet"),
                            [&](QWidget* w) { road::ClickButton(road::ButtonOf(w, "Zero &manual")); });
       ClickFrameButton(p, "ZeroButton");
       EXPECT_GT(p.Sim().Logger(0).FaultHits(silence), 0);
       p.Sim().Logger(0).ClearFaults();
       EXPECT_EQ(p.Sim().Logger(0).ZeroRequests(), std::vector<std::string>{"Speed"});
       EXPECT_TRUE(road::DeviceSawAllSent(p));
       for (const auto& f : p.Sim().ReceivedFrames()) EXPECT_NE(f.Command, "RP") << "the memory was cleared";
     },
     {}},

    // Refresh with no row selected is refused with a word.
    {"RefreshWithoutSelection", testsupport::SimkartLoggerWithSpeedOn(), "", false, nullptr,
     [](ProgramWindow& p) {
       p.Ui().ExpectMessage("Select at least one channel first!");
       road::WhenShown window(road::Named("fMinMax"), [&](QWidget* w) {
         // The row's box; the box of simultaneous sampling is hidden for one row.
         QCheckBox* use = nullptr;
         for (QCheckBox* box : w->findChildren<QCheckBox*>())
           if (box->text().isEmpty()) use = box;
         ASSERT_NE(use, nullptr);
         road::ClickIndicator(use);
         ASSERT_FALSE(use->isChecked());
         road::ClickButton(road::ButtonOf(w, "Refresh &minimum"));
         road::ClickButton(road::ButtonOf(w, "&Cancel"));
       });
       CalibrateAutomatically(p, {"Speed"});
     },
     {}},

    // The timed sampling prompt cancelled before it samples gives
    // no value: each row's minimum is still scanned; the next row's prompt
    // still comes.
    {"TimedSamplingCancelled", TwoCalibratableChannels(), "", false, nullptr,
     [](ProgramWindow& p) {
       int scanning = 0, fixed = -1;
       const auto cancel = [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "&Cancel")); };
       InTurn prompts("FBeepMessage", {cancel, cancel});
       road::WhenShown window(road::Named("fMinMax"), [&](QWidget* w) {
         road::ClickButton(road::ButtonOf(w, "Refresh &minimum"));
         road::Settle();
         testsupport::WaitFor("the rows to be shown again", [&] { return LabelsReading(w, "Scanning") == 4; }, 5000);
         scanning = LabelsReading(w, "Scanning");
         fixed = LabelsReading(w, "Fixed");
         road::ClickButton(road::ButtonOf(w, "&Cancel"));
       });
       CalibrateAutomatically(p, {"Speed", "Rpm"});
       EXPECT_EQ(prompts.Answered(), 2u);
       // Both ends of both rows.
       EXPECT_EQ(scanning, 4);
       EXPECT_EQ(fixed, 0);
     },
     {}},

    // A calibration dialog cancelled leaves its channel as it was;
    // the next row's dialog still comes, and its calibration is sent whole.
    // Rpm's raw value is 100, then 1100 by turns: typed 0 and 500 give
    // M1 = 500 / 1000 = 0.5 (3F000000), M2 = 0 - 100 * 0.5 = -50
    // (C2480000), Multi 1 / Divi 2 and Offset -(-50) / 0.5 = 100 (64h); the
    // four thresholds (digit 0, physically 0) become (0 + 50) / 0.5 = 64h.
    {"OneCalibrationCancelledTheOtherGoesOn", TwoCalibratableChannels(), "", false,
     [](int position, std::uint64_t sample) -> std::uint32_t { return position == 1 && sample % 2 ? 1100u : 100u; },
     [](ProgramWindow& p) {
       std::vector<std::string> captions;
       road::WhenShown window(road::Named("fMinMax"), [&](QWidget* w) {
         // The rows start from the values the program held when the window
         // opened; once the live values flow the user starts again.
         ASSERT_TRUE(WaitForDigits(w, "1100"));
         road::ClickButton(road::ButtonOf(w, "&Reset"));
         ASSERT_TRUE(testsupport::WaitFor("Speed's ends and Rpm's minimum at 100, Rpm's maximum at 1100", [&] {
           int at100 = 0;
           for (QLabel* l : w->findChildren<QLabel*>()) at100 += l->text().endsWith(" / 100");
           return at100 == 3 && road::ShowsDigits(w, "1100");
         }, 20000));
         road::ClickButton(road::ButtonOf(w, "&OK"));
       });
       InTurn dialogs("fCalDlg", {[&](QWidget* w) {
                                    captions.push_back(w->windowTitle().toStdString());
                                    road::ClickButton(road::ButtonOf(w, "&Cancel"));
                                  },
                                  [&](QWidget* w) {
                                    captions.push_back(w->windowTitle().toStdString());
                                    road::TypeInto(w->findChild<QLineEdit*>("LowerPhysEdit"), "0");
                                    road::TypeInto(w->findChild<QLineEdit*>("UpperPhysEdit"), "500");
                                    road::ClickButton(road::ButtonOf(w, "&OK"));
                                  }});
       CalibrateAutomatically(p, {"Speed", "Rpm"});
       EXPECT_EQ(captions, (std::vector<std::string>{"Calibrate channel 01 Speed", "Calibrate channel 02 Rpm"}));
       road::Apply(p);
     },
     {"[301] 2.3: 0 -> 64", "[301] 2.4: 0 -> 64", "[301] 2.5: 0 -> 64", "[301] 2.6: 0 -> 64", "[301] 3.1: 1 -> 2",
      "[301] 3.2: 0 -> 64", "[301] 3.3: 3F800000 -> 3F000000", "[301] 3.4: 0 -> C2480000"}},

    // The fix offset cannot take the zero (the raw value 40000 under
    // the fix formula 1 / 1 + 0 would need the offset -40000): told, the
    // formula stays; the channel is still reported as changed, so the
    // setting is sent, as it was.
    {"ZeroBeyondTheFixOffset", testsupport::SimkartLoggerWithFixpointSpeed(), "", false,
     [](int position, std::uint64_t) -> std::uint32_t { return position == 0 ? 40000u : 0u; },
     [](ProgramWindow& p) {
       ShowAnalysisPageOf(p, "01 ");
       p.Ui().ExpectMessage("The offset of the fixpoint formula cannot take this zero");
       road::WhenShown window(road::Named("fMinMax"), [&](QWidget* w) {
         ASSERT_TRUE(WaitForDigits(w, "40000"));
         road::ClickButton(road::ButtonOf(w, "&OK"));
       });
       road::WhenShown zero(road::Named("fFixZeroSet"),
                            [&](QWidget* w) { road::ClickButton(road::ButtonOf(w, "Zero &automatic")); });
       ClickFrameButton(p, "ZeroButton");
       EXPECT_EQ(road::ProgramField(p, "300", "9", 2), "0");
     },
     {}},

    // A byte of the CAN message that carries the channel's value
    // cannot take the multiplexer: told, nothing changes.
    {"MultiplexerOnAValueByte", MultiplexedCanInput(), "", false, nullptr,
     [](ProgramWindow& p) {
       road::WidenTree(&p.Main());
       road::ClickItem(p.Main().LoggerTree(), p.Item("02 "));
       road::ClickTabOf(p.Main().ChannelSettFrame(), "ParameterSeite");
       road::Settle();
       p.Ui().ExpectMessage("A recorded byte can not be used as multiplex byte!");
       ClickFrameButton(p, "TntLabel1");
       road::Settle();
     },
     {}},

    // An LED definition whose first channel (P3) is not in the logger:
    // told and logged as an error, where the logger page's shift-light
    // module shows it and again when the user opens the channel; the rest
    // of the page still loads.
    {"LedDefinitionOfAMissingChannel", LampOfAMissingChannel(), "", false, nullptr,
     [](ProgramWindow& p) {
       p.Ui().ExpectMessage("Error setting LED-Sheet! Invalid first channel number!");
       road::ClickItem(p.Main().LoggerTree(), p.Item("09 Lamp"));
       road::ClickTabOf(p.Main().ChannelSettFrame(), "LEDSheet");
       road::Settle();
       bool pageShown = false;
       for (QCheckBox* box : p.Main().ChannelSettFrame()->LEDFrame()->findChildren<QCheckBox*>())
         pageShown = pageShown || (box->text() == "Shift light function active" && box->isVisible());
       EXPECT_TRUE(pageShown) << "the LED page did not load";
     },
     {}, "Error setting LED-Sheet! Invalid first channel number!",
     "Error setting LED-Sheet! Invalid first channel number!"},

    // The channel initialisation wizard cancelled changes nothing
    // and opens nothing else.
    {"WizardCancelled", testsupport::SimkartLoggerWithFixpointSpeed(), "[Definitions]\r\nPressure=0,5,2,100,3,2,10,bar,,5.1\r\n", false, nullptr,
     [](ProgramWindow& p) {
       ShowAnalysisPageOf(p, "01 ");
       road::WhenShown wizard(road::Named("fChannelDef"),
                              [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "&Cancel")); });
       road::WhenShown calibration(road::Named("fFixCalibration"), [](QWidget* w) { Escape(w); },
                                   road::WhenShown::Must::MayNotRun);
       ClickFrameButton(p, "RuleButton");
       EXPECT_TRUE(wizard.Done());
       road::Settle();
       EXPECT_FALSE(calibration.Done()) << "the fixpoint calibration opened after the cancelled wizard";
     },
     {}},

    // A "FixDef.ini" without definitions: the wizard offers nothing, and
    // OK is refused with a word.
    {"WizardWithoutDefinitions", testsupport::SimkartLoggerWithFixpointSpeed(), "[Definitions]\r\n", false, nullptr,
     [](ProgramWindow& p) {
       ShowAnalysisPageOf(p, "01 ");
       p.Ui().ExpectMessage("Choose a predefined formula first!");
       bool stayed = false;
       road::WhenShown wizard(road::Named("fChannelDef"), [&](QWidget* w) {
         road::ClickButton(road::ButtonOf(w, "&OK"));
         stayed = w->isVisible();
         road::ClickButton(road::ButtonOf(w, "&Cancel"));
       });
       ClickFrameButton(p, "RuleButton");
       EXPECT_TRUE(stayed) << "the wizard closed on OK without a formula";
     },
     {}},

    // A number field of "FixDef.ini" that is no number: the wizard
    // does not open and the user is told why.
    {"WizardFileDamaged", testsupport::SimkartLoggerWithFixpointSpeed(), "[Definitions]\r\nPressure=0,5,x,100,3,2,10,bar,,5.1\r\n", false, nullptr,
     [](ProgramWindow& p) {
       ShowAnalysisPageOf(p, "01 ");
       p.Ui().ExpectMessage("Pressure=");
       road::WhenShown wizard(road::Named("fChannelDef"), [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "&Cancel")); },
                              road::WhenShown::Must::MayNotRun);
       ClickFrameButton(p, "RuleButton");
       road::Settle();
       EXPECT_FALSE(wizard.Done()) << "the wizard opened on a damaged file";
       const auto shown = p.Ui().History();
       ASSERT_FALSE(shown.empty());
       EXPECT_NE(shown.back().text.find("cannot be read"), std::string::npos) << shown.back().text;
     },
     {}},
};

// After a road the program goes on: the user renames the first channel and
// presses Apply; the device holds the name and the log the lines of it.
void GoesOn(ProgramWindow& p, const LogCapture& log) {
  const std::size_t lines = log.Lines().size();
  road::ClickItem(p.Main().LoggerTree(), p.Item("01 "));
  road::ClickTabOf(p.Main().ChannelSettFrame(), "GeneralSeite");
  road::TypeInto(p.Main().ChannelSettFrame()->findChild<QLineEdit*>("NameEdit"), "Goes");
  road::Apply(p);
  EXPECT_EQ(road::DeviceField(p, "300", "4", 0), "Goes");
  EXPECT_GT(log.Lines().size(), lines) << "the log got no line of the Apply";
}

class ChannelFailureRoad : public ::testing::TestWithParam<Road> {};

TEST_P(ChannelFailureRoad, TheUserIsToldNothingIsHalfDoneAndTheProgramGoesOn) {
  const Road& road = GetParam();
  LogCapture log;
  testsupport::ProgramWindowOptions options;
  options.Loggers = {road.logger};
  if (!road.fixDef.empty())
    options.BeforeStart = [&] { testsupport::WriteFile(SystemFile("FixDef.ini"), road.fixDef); };
  if (road.recorded)
    options.SimReady = [](loggersim::LoggerSim& sim) { loggersim::RecordLoggerMemory(sim.Logger(0), 300); };
  if (road.atStart) options.StartDialogs = [&](platform::ScriptedUi& ui) { ui.ExpectMessage(road.atStart); };
  ProgramWindow program(options);
  if (road.signal) program.Sim().Logger(0).SetSignal(road.signal);
  ASSERT_TRUE(program.WaitForLogger());
  const loggersim::SettingStore device = program.Sim().Logger(0).Setting();
  const loggersim::SettingStore held = road::ProgramSetting(program);

  road.steps(program);
  road::Settle();
  EXPECT_EQ(program.Ui().Pending(), 0u) << "a message or question of the road did not come";
  EXPECT_EQ(program.Unexpected(), "");
  EXPECT_EQ(road::ChangedFields(device, program.Sim().Logger(0).Setting()), road.device);
  if (road.device.empty()) {
    EXPECT_EQ(road::ChangedFields(held, road::ProgramSetting(program)), Changes{});
  }
  EXPECT_FALSE(program.Start().ApplyEnabled) << "a change is left for the next Apply";
  if (road.logged) {
    bool found = false;
    for (const std::string& line : log.Lines()) found = found || line.find(road.logged) != std::string::npos;
    EXPECT_TRUE(found) << "the log holds no line with \"" << road.logged << "\"";
  }

  if (road.recorded) program.Ui().ExpectQuestion(platform::Answer::Yes, "lose their data");
  GoesOn(program, log);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, ChannelFailureRoad, ::testing::ValuesIn(kRoads),
                         RowName);

// ---- the rows of the CAN database import ----

struct DbcRoad {
  const char* name;
  // Prepares the DBC file (or what stands in its place) and returns the
  // name the user types.
  std::function<std::string(ProgramWindow&, const TempFolder&)> file;
  // The messages the converter shows, one box after the other (the start
  // of each text).
  std::vector<const char*> converterSays;
  // A message of the program itself: its start, then further parts of it;
  // empty: none.
  std::vector<const char*> programSays;
  bool picker;              // the signal picker opens
  // The free CAN inputs that receive a signal after Apply: section, name.
  std::vector<std::pair<const char*, const char*>> placed;
};

void PrintTo(const DbcRoad& r, std::ostream* os) { *os << r.name; }

std::function<std::string(ProgramWindow&, const TempFolder&)> DbcText(std::string text) {
  return [text](ProgramWindow&, const TempFolder& dir) {
    WriteBytes(dir.File("in.dbc"), text);
    return dir.File("in.dbc");
  };
}

// One message 256 with a readable signal and one whose start bit is no
// number.
const char* const kDamaged =
    "BO_ 256 Engine: 8 ECU\r\n"
    " SG_ Good : 0|16@1+ (1,0) [0|0] \"rpm\" X\r\n"
    " SG_ Bad : x|16@1+ (1,0) [0|0] \"\" X\r\n";

const DbcRoad kDbcRoads[] = {
    {"MissingFile", [](ProgramWindow&, const TempFolder& dir) { return dir.File("missing.dbc"); }, {},
     {"File ", "/missing.dbc not found!"}, false, {}},
    {"FolderInsteadOfFile",
     [](ProgramWindow&, const TempFolder& dir) {
       fs::create_directory(dir.File("folder.dbc"));
       return dir.File("folder.dbc");
     },
     {}, {"File ", "/folder.dbc not found!"}, false, {}},
    // The pre-scan of the message reaches the bad line first, then the
    // line's own reading; the readable signal is offered and placed.
    {"DamagedSignalLine", DbcText(kDamaged), {"Error checking linefor multiplexor: ", "Error converting line: "},
     {}, true, {{"304", "Good"}}},
    // No message: the picker offers nothing.
    {"EmptyFile", DbcText(""), {}, {}, true, {}},
    // The working folder cannot be made (a file has its name): the .LDD
    // file cannot be written there, and the user hears so before anything
    // is converted.
    {"OutputCannotBeWritten",
     [](ProgramWindow&, const TempFolder& dir) {
       const std::string target = DbcConversionTarget(dir.File("in.dbc"));
       EXPECT_FALSE(target.empty());
       const std::string folder = fs::path(target).parent_path().string();
       fs::remove_all(folder);
       WriteBytes(folder, "a file where the folder belongs");
       WriteBytes(dir.File("in.dbc"), "BO_ 256 Engine: 8 ECU\r\n SG_ Good : 0|16@1+ (1,0) [0|0] \"rpm\" X\r\n");
       return dir.File("in.dbc");
     },
     {}, {"Error writing file ", "/Temp/DbcImport/in.LDD :Not a directory"}, false, {}},
};

class DbcFailureRoad : public ::testing::TestWithParam<DbcRoad> {};

TEST_P(DbcFailureRoad, TheUserIsToldNothingIsPlacedButWhatWasReadAndTheProgramGoesOn) {
  const DbcRoad& road = GetParam();
  LogCapture log;
  TempFolder dir;
  testsupport::ProgramWindowOptions options;
  options.Loggers = {road::LoggerWithFreeCanInputs()};
  ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  const loggersim::SettingStore device = program.Sim().Logger(0).Setting();
  const loggersim::SettingStore held = road::ProgramSetting(program);
  const std::string dbc = road.file(program, dir);
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));

  if (!road.programSays.empty()) program.Ui().ExpectMessage(road.programSays[0]);
  ConverterBoxes boxes(road.converterSays);
  road::WhenShown prompt(road::Named("fGetDBCName"), road::TypeDbcName(dbc));
  road::WhenShown picker(
      road::Named("fCanDBSelect"),
      [](QWidget* w) {
        road::ClickButton(road::ButtonOf(w, "Select &all"));
        road::ClickButton(road::ButtonOf(w, "&OK"));
      },
      road.picker ? road::WhenShown::Must::Run : road::WhenShown::Must::MayNotRun);
  road::ClickMenuBar(&program.Main(), {"&File", "&Import", "&CAN-DB"});
  road::Settle();
  EXPECT_EQ(picker.Done(), road.picker);
  const std::vector<std::string>& said = boxes.Said();
  ASSERT_EQ(said.size(), road.converterSays.size());
  for (std::size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i].rfind(road.converterSays[i], 0), 0u) << said[i];
  // Each converter message names the line or file it is about.
  for (const std::string& text : said) EXPECT_NE(text.find(road.converterSays.size() > 1 ? "SG_ Bad" : "DbcImport"), std::string::npos) << text;
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
  if (!road.programSays.empty()) {
    const auto shown = program.Ui().History();
    const auto told = std::find_if(shown.begin(), shown.end(),
                                   [&](const auto& d) { return d.text.rfind(road.programSays[0], 0) == 0; });
    ASSERT_TRUE(told != shown.end()) << "the program did not say \"" << road.programSays[0] << "...\"";
    for (const char* part : road.programSays) EXPECT_NE(told->text.find(part), std::string::npos) << told->text;
  }

  if (road.placed.empty()) {
    EXPECT_FALSE(program.Start().ApplyEnabled) << "a change is left for the next Apply";
    EXPECT_EQ(road::ChangedFields(held, road::ProgramSetting(program)), Changes{});
  } else {
    road::Apply(program);
    for (const auto& [section, name] : road.placed) EXPECT_EQ(road::DeviceField(program, section, "4", 0), name);
  }
  // Nothing else reached the device: the other free inputs stay free.
  for (const char* section : {"304", "305", "306", "307"}) {
    bool placedHere = false;
    for (const auto& placed : road.placed) placedHere = placedHere || std::string(placed.first) == section;
    if (!placedHere) {
      EXPECT_EQ(road::DeviceField(program, section, "4", 0), device.Field(section, "4", 0)) << section;
    }
  }
  GoesOn(program, log);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, DbcFailureRoad, ::testing::ValuesIn(kDbcRoads),
                         RowName);

// ---- the same files through the converter's export ----

struct ExportRoad {
  const char* name;
  std::function<std::string(const TempFolder&)> file;  // as DbcRoad, without the program
  std::vector<const char*> converterSays;
  bool unwritable;       // the .LDD file goes into a folder that is a file
  const char* lddHolds;  // what the .LDD file starts with; nullptr: there is none
};

void PrintTo(const ExportRoad& r, std::ostream* os) { *os << r.name; }

const ExportRoad kExportRoads[] = {
    {"MissingFile", [](const TempFolder& dir) { return dir.File("missing.dbc"); }, {"Error reading file "}, false,
     nullptr},
    {"FolderInsteadOfFile",
     [](const TempFolder& dir) {
       fs::create_directory(dir.File("folder.dbc"));
       return dir.File("folder.dbc");
     },
     {"Error reading file "}, false, nullptr},
    {"DamagedSignalLine",
     [](const TempFolder& dir) {
       WriteBytes(dir.File("in.dbc"), kDamaged);
       return dir.File("in.dbc");
     },
     {"Error checking linefor multiplexor: ", "Error converting line: "}, false, "[300]\r\n1=4,CCF,40,"},
    {"EmptyFile",
     [](const TempFolder& dir) {
       WriteBytes(dir.File("in.dbc"), "");
       return dir.File("in.dbc");
     },
     {}, false, ""},
    {"OutputCannotBeWritten",
     [](const TempFolder& dir) {
       WriteBytes(dir.File("in.dbc"), "BO_ 256 Engine: 8 ECU\r\n SG_ Good : 0|16@1+ (1,0) [0|0] \"rpm\" X\r\n");
       return dir.File("in.dbc");
     },
     {"Error writing file "}, true, nullptr},
};

class DbcExportFailure : public ::testing::TestWithParam<ExportRoad> {};

TEST_P(DbcExportFailure, TheConverterSaysWhyAndLeavesNoResultOrAWholeOne) {
  const ExportRoad& road = GetParam();
  const std::string library = std::string(TELVANO_BIN_DIR) + "/Dexorn.so";
  ASSERT_TRUE(fs::exists(library)) << library;
  TempFolder dir;
  const std::string dbc = road.file(dir);
  std::string ldd = dir.File("out.LDD");
  if (road.unwritable) {
    WriteBytes(dir.File("plain"), "");
    ldd = dir.File("plain/out.LDD");
  } else {
    // An old result must not pass for this conversion's.
    WriteBytes(ldd, "from an earlier import");
  }
  std::vector<std::string> bindingSaid;
  TDbcConverterBinding binding(library, [&](const std::string& m) { bindingSaid.push_back(m); });
  ConverterBoxes boxes(road.converterSays);
  binding.CallConvertDbcToLdd(dbc, ldd);
  EXPECT_TRUE(bindingSaid.empty());
  ASSERT_EQ(boxes.Said().size(), road.converterSays.size());
  for (std::size_t i = 0; i < road.converterSays.size(); ++i)
    EXPECT_EQ(boxes.Said()[i].rfind(road.converterSays[i], 0), 0u) << boxes.Said()[i];
  if (!road.lddHolds) {
    EXPECT_FALSE(fs::exists(ldd));
  } else {
    ASSERT_TRUE(fs::exists(ldd));
    const std::string text = ReadBytes(ldd);
    EXPECT_EQ(text.substr(0, std::string(road.lddHolds).size()), road.lddHolds);
    EXPECT_EQ(text.find("[301]"), std::string::npos) << "the damaged line got a channel";
  }
  // Nothing but the result beside the source.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.Path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected{fs::path(dbc).filename().string()};
  if (road.lddHolds) expected.push_back("out.LDD");
  if (road.unwritable) expected.push_back("plain");
  if (!fs::exists(dbc)) expected.erase(expected.begin());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

INSTANTIATE_TEST_SUITE_P(Roads, DbcExportFailure, ::testing::ValuesIn(kExportRoads),
                         RowName);

}  // namespace ChannelFailureRoadTestFile
