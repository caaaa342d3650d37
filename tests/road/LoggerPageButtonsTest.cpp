// The logger page's buttons in the program's main window, with the
// program's own windows, against the simulated logger over TCP and a
// pseudo-terminal: "Download (F9)" and the F9 key (on the logger's page, a
// channel group's grid and a channel's page) download the
// logger's memory of several banks through the program's download window
// into a measurement folder of the event, named after the template the
// name prompt asked for, after which the message window closes with OK;
// a missing event folder is said and nothing is read; "(F5)" reads the
// logger again; "Empty" and the replay group's record button clear the
// device's memory after the question; "Upload" sends the banks of a
// download back into the device.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QToolBar>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "comm/MessageNotModal.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/channel/MsgNotModalForm.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "settings/IniDatei.h"
#include "settings/SettingTextWriter.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RecorderLogger.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/ProgramWindow.h"
#include "tools/loggersim/BankEncoder.h"

namespace LoggerPageButtonsTestFile {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A value per channel and sample, different from sample to sample.
std::uint64_t Signal(int position, std::int64_t sample) {
  return static_cast<std::uint64_t>(position + 1) * 0x0101u + static_cast<std::uint64_t>(sample) * 7u;
}

// The device records the two 16-bit channels at one rate: a vector is 4
// bytes, a 512-byte sector takes 128 of them and a bank of 64 sectors
// 8192; 20000 vectors fill two banks and part of a third.
constexpr std::int64_t kVectors = 20000;
constexpr std::size_t kBanks = 3;

// The event of the user's settings ([START] EVENT in "Mivo.ini"), a folder
// of the data folder.
constexpr const char* kEvent = "Hockenheim";

// The program with the recorder found and its page shown; the simulator
// holds a recorded memory of three banks.
class LoggerPageButtons : public ::testing::TestWithParam<testsupport::SimLink> {
 protected:
  LoggerPageButtons() {
    loggersim::SettingStore s = road::SimkartRecorder();
    loggersim::EncodeOptions o;
    o.Vectors = kVectors;
    memory = loggersim::EncodeMemory(s, Signal, o);
    loggersim::ApplyMemoryFields(s, memory);
    options.Link = GetParam();
    options.Loggers = {s.PartText(0)};
  }
  ~LoggerPageButtons() override {
    // Every pause the commands asked of the search was granted.
    if (log) {
      for (const std::string& line : log->Lines())
        EXPECT_EQ(line.find("Unable to suspend thread"), std::string::npos) << line;
    }
  }

  // The measurement folders are named "ROAD01", "ROAD02", ... unless the
  // test lets the name prompt ask; the event folder is there unless the
  // test leaves it out.
  void Start(bool nameTemplate = true, bool eventFolder = true) {
    options.ExtraMivo = std::string("[START]\r\nEVENT=") + kEvent + "\r\n" + (nameTemplate ? "Mastername=Road##\r\n" : "");
    log.emplace();
    program = std::make_unique<testsupport::ProgramWindow>(options);
    // A search that does not pause is found out in seconds, not in half a
    // minute (put back with the program's process state).
    SetSuspendWaitLimitMs(5000);
    Record();
    if (eventFolder) fs::create_directory(EventFolder());
    ASSERT_TRUE(program->WaitForLogger());
    SelectItem("Simkart");
    frame = program->Main().LoggerSettingFrame();
    program->Sim().ClearReceivedFrames();
  }

  std::string EventFolder() const { return program->DataFolder() + kEvent + "/"; }

  // A click on the logger's tree item with this text shows its page.
  // The tree may be rebuilt under the pointer while the search still reads
  // the logger: then the click found no item, and the user clicks again.
  void SelectItem(const std::string& text) {
    QTreeWidget* tree = program->Main().LoggerTree();
    auto shown = [&] {
      return tree->currentItem() && tree->currentItem()->text(0).toStdString() == text &&
             program->Start().ActivePage == "LoggerSeite";
    };
    for (int attempt = 0; attempt < 5 && (attempt == 0 || !shown()); ++attempt) {
      QTreeWidgetItem* item = program->FindItem([&](QTreeWidgetItem* i) { return i->text(0).toStdString() == text; });
      ASSERT_NE(item, nullptr) << text;
      tree->scrollToItem(item);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
      testsupport::ProcessEventsUntil(shown, 2000);
    }
    ASSERT_EQ(program->Start().ActivePage, "LoggerSeite");
    ASSERT_TRUE(program->Main().LoggerSettingFrame()->isVisible());
  }

  // The device records (again): its memory holds the banks.
  void Record() { loggersim::PutMemory(program->Sim().Logger(0), memory); }
  // What the device says of its memory: current bank and pointer.
  std::pair<std::uint32_t, std::uint32_t> DeviceMemory() {
    const loggersim::SettingStore s = program->Sim().Logger(0).Setting();
    return {s.HexField("200", "3", 0), s.HexField("200", "3", 1)};
  }

  void Click(QPushButton* button) {
    ASSERT_TRUE(button->isVisible()) << button->text().toStdString();
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }

  std::vector<std::string> Commands() {
    std::vector<std::string> c;
    for (const auto& f : program->Sim().ReceivedFrames()) c.push_back(f.Command);
    return c;
  }
  int Count(const std::string& command) {
    const std::vector<std::string> c = Commands();
    return static_cast<int>(std::count(c.begin(), c.end(), command));
  }
  int BankRequests() { return Count("QQ") + Count("DL") + Count("QD") + Count("YK"); }

  // The measurement folder of the event holds what the device recorded:
  // the raw banks as the device sent them, a file per recorded channel with
  // every value of the device's signal, the setting copies and the data
  // sheet.
  void ExpectMeasurement(const std::string& name) {
    const std::string mes = EventFolder() + name + ".MES/";
    ASSERT_TRUE(fs::is_directory(mes)) << mes;
    ASSERT_EQ(memory.Files.size(), kBanks);
    for (std::size_t b = 0; b < kBanks; ++b)
      EXPECT_TRUE(Bytes(mes + "11Simkart.00" + std::to_string(b)) == memory.Files[b]) << name << " bank " << b;
    // The program names a channel's file after the logger's address and
    // the channel's number: address 0x11, channels 1 and 2 give A01, A02.
    // A value is two bytes, least significant first, one per sample.
    for (int position = 0; position < 2; ++position) {
      const std::string file = mes + name + ".A0" + std::to_string(position + 1);
      const std::vector<std::uint8_t> values = Bytes(file);
      ASSERT_EQ(values.size(), static_cast<std::size_t>(kVectors) * 2) << file;
      int wrong = 0;
      for (std::int64_t sample = 0; sample < kVectors; ++sample) {
        const auto at = static_cast<std::size_t>(sample) * 2;
        const unsigned got = values[at] | values[at + 1] << 8;
        const unsigned want = static_cast<unsigned>(Signal(position, sample) & 0xFFFF);
        if (got != want && ++wrong <= 3) ADD_FAILURE() << file << " sample " << sample << ": " << got << ", not " << want;
      }
      EXPECT_EQ(wrong, 0) << file;
    }
    for (const std::string& f : {std::string("11Simkart.LDD"), name + ".LDD"}) EXPECT_TRUE(fs::exists(mes + f)) << f;
    TIniDatei hed(mes + name + ".HED", true);
    EXPECT_EQ(hed.ReadString("DOWNLOAD", "Loggername", ""), "Simkart") << name;
  }

  // The message window of the download says the work is done; OK closes it.
  // With OK, or with a key pressed in the main window, which only closes it.
  void CloseMessageWindow(bool withKey) {
    ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return MsgNotModalWindow() && MessageNotModalOkVisible(); }));
    TFMsgNotModal* window = MsgNotModalWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Label1->text().toStdString(), "The work is done. Close this window with OK.");
    EXPECT_EQ(window->windowTitle().toStdString(), "Telvano") << "the program's title";
    if (withKey) {
      program->Main().activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
      QTest::keyClick(program->Main().LoggerTree(), Qt::Key_Space);
    } else {
      Click(window->btnOk);
    }
    EXPECT_TRUE(testsupport::ProcessEventsUntil([] { return !MsgNotModalWindow(); }));
    EXPECT_FALSE(MessageWindowVisible());
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(w->isVisible() && w->objectName() == "FMsgNotModal") << "the message window stays";
  }

  testsupport::ProgramWindowOptions options;
  loggersim::EncodedMemory memory;
  std::optional<LogCapture> log;
  std::unique_ptr<testsupport::ProgramWindow> program;
  TLoggerSettingFrame* frame = nullptr;
};

// The program's download window, watched while it reads the banks: the
// highest progress it showed.
struct DownloadWindowWatch {
  DownloadWindowWatch()
      : hand(road::Named("frmDownload"), [this](QWidget* w) {
          auto* bar = w->findChild<QProgressBar*>();
          ASSERT_NE(bar, nullptr);
          QObject::connect(bar, &QProgressBar::valueChanged, [this](int v) { highest = std::max(highest, v); });
        }) {}
  road::WhenShown hand;
  int highest = -1;
};

// Each way to the download, one after the other: the device records again
// in between, and "(F5)" shows the page that there is something to download.
// F9 is pressed while the grid of a channel group is on show (its live
// values read), whose channels the download reads again; "(F5)" on the
// logger page then reads the logger, no longer the grid's live values.
// F9 is pressed again while a channel's page is on show, typed in the
// channel editor's name field where the user's focus is; afterwards a name
// typed into that channel reaches the device.
// The first download asks for the name template (typed into the program's
// prompt); the later ones take it from the settings.
TEST_P(LoggerPageButtons, DownloadButtonAndF9DownloadTheMemoryAndTheRefreshButtonShowsNewData) {
  Start(false);
  struct Way {
    const char* name;
    std::function<void()> start;
    bool closeWithKey;
  } ways[] = {
      {"the page's Download button", [&] { Click(frame->DownloadButton); }, false},
      {"F9 on a channel group's grid",
       [&] {
         // The user looks at the grid of the logger's channels; the key goes
         // to the main window, back in front after the message window.
         road::ClickItem(program->Main().LoggerTree(), program->Item("Digital"));
         ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ActivePage == "KanalGruppenSeite"; }));
         program->Main().activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
         QTest::keyClick(program->Main().LoggerTree(), Qt::Key_F9);
       },
       true},
      {"F9 on a channel's page",
       [&] {
         road::ClickItem(program->Main().LoggerTree(), program->Item("01 "));
         ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ActivePage == "EinzelKanalSeite"; }));
         program->Main().activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
         auto* field = qobject_cast<QLineEdit*>(program->Main().ChannelSettFrame()->Control("NameEdit"));
         ASSERT_TRUE(road::Usable(field));
         QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
         ASSERT_TRUE(field->hasFocus());
         QTest::keyClick(field, Qt::Key_F9);
       },
       false},
  };
  int number = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::string name = "ROAD0" + std::to_string(++number);
    if (number > 1) {
      // Emptied by the last download; the page knows it.
      if (program->Start().ActivePage != "LoggerSeite") SelectItem("Simkart");
      EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return !frame->DownloadButton->isEnabled(); }));
      Record();
      program->Sim().ClearReceivedFrames();
      Click(frame->BitBtn1);
      ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return frame->DownloadButton->isEnabled(); }))
          << "\"(F5)\" read the logger again";
      program->Sim().ClearReceivedFrames();
    }
    road::SeenDialog prompt;
    std::optional<road::WhenShown> typing;
    if (number == 1) {
      program->Ui().ExpectShownPrompt(program->ProgramUi(), platform::PromptKind::Text, "Name of the measurement");
      typing.emplace(road::AnInputDialog(), road::TypeIntoPrompt(prompt, "Road##"));
    }
    DownloadWindowWatch window;
    way.start();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return MessageNotModalOkVisible(); }, 60000));
    if (typing) {
      EXPECT_TRUE(typing->Done());
      EXPECT_EQ(prompt.title, "Name of the measurement");
      EXPECT_EQ(prompt.text, "Please enter the name template of the measurements (## for the number):");
    }
    EXPECT_TRUE(window.hand.Done()) << "the download window was not shown";
    EXPECT_EQ(window.highest, 100) << "the download window did not reach the last bank";
    ExpectMeasurement(name);
    // The device is emptied after the last bank arrived.
    const std::vector<std::string> c = Commands();
    const auto bank = std::find_if(c.rbegin(), c.rend(), [](const std::string& s) {
      return s == "QQ" || s == "DL" || s == "QD" || s == "YK";
    });
    const auto cleared = std::find(c.begin(), c.end(), "RP");
    ASSERT_NE(bank, c.rend());
    ASSERT_NE(cleared, c.end());
    EXPECT_LT((bank.base() - 1) - c.begin(), cleared - c.begin());
    EXPECT_EQ(DeviceMemory(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    CloseMessageWindow(way.closeWithKey);
    if (program->Start().ActivePage == "EinzelKanalSeite") {
      // The channel shown through the download is still the logger's: a
      // name typed into it reaches the device on Apply.
      auto* field = qobject_cast<QLineEdit*>(program->Main().ChannelSettFrame()->Control("NameEdit"));
      ASSERT_TRUE(road::Usable(field));
      QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
      QTest::keyClick(field, Qt::Key_End);
      QTest::keyClicks(field, "Max", Qt::NoModifier, 20);
      ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ApplyEnabled; }, 5000));
      road::ClickToolButton(&program->Main(), "ApplyButton");
      EXPECT_TRUE(testsupport::ProcessEventsUntil([&] {
        return program->Sim().Logger(0).Setting().Field("300", "4", 0) == "SpeedMax";
      }, 20000)) << program->Sim().Logger(0).Setting().Field("300", "4", 0);
    }
  }
  EXPECT_EQ(program->Ui().Pending(), 0u);
  EXPECT_EQ(program->Unexpected(), "");
}

// The event folder the settings name is not there: the program says so in
// its error box, which the user closes with Enter; nothing is read from the
// device and nothing is written.
TEST_P(LoggerPageButtons, AMissingEventFolderIsSaidAndNothingIsDownloaded) {
  Start(true, false);
  road::SeenDialog seen;
  program->Ui().ExpectShownMessage(program->ProgramUi(), "The event folder does not exist.");
  road::WhenShown hand(road::MessageBoxWith("The event folder does not exist."), road::AnswerBox(seen, Qt::Key_Return));
  Click(frame->DownloadButton);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return hand.Done(); }, 20000));
  EXPECT_EQ(seen.title, "Telvano");
  EXPECT_EQ(seen.text, "The event folder does not exist.");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, "OK");
  // What the click set going has run, and the device saw all it was sent.
  road::Settle();
  ASSERT_TRUE(road::DeviceSawAllSent(*program));
  EXPECT_FALSE(fs::exists(EventFolder()));
  EXPECT_EQ(BankRequests(), 0);
  EXPECT_EQ(Count("RP"), 0);
  EXPECT_EQ(DeviceMemory(), (std::pair<std::uint32_t, std::uint32_t>{static_cast<std::uint32_t>(memory.AktBank),
                                                                     static_cast<std::uint32_t>(memory.Pointer)}));
  EXPECT_EQ(program->Ui().Pending(), 0u);
  EXPECT_EQ(program->Unexpected(), "");
}

// "Empty" asks first and clears the device's memory only on Yes; the replay
// group's record button empties through the same command and shows the
// logger read again. The question of the page's button is the program's own
// box, answered with a click on No and with the key Y.
TEST_P(LoggerPageButtons, EmptyAndTheRecordButtonClearTheDevicesMemoryAfterTheQuestion) {
  Start();
  QPushButton* rec = frame->ReplayButtons.at(TReplayDown::Rec);
  struct Case {
    const char* name;
    QPushButton* button;
    platform::Answer answer;  // scripted
    bool onScreen;
    Qt::Key key;
    const char* click;
    bool cleared;
  } cases[] = {
      {"Empty, No", frame->EmptyButton, platform::Answer::No, true, Qt::Key_unknown, "&No", false},
      {"Empty, Yes", frame->EmptyButton, platform::Answer::Yes, true, Qt::Key_Y, nullptr, true},
      {"record button, Yes", rec, platform::Answer::Yes, false, Qt::Key_unknown, nullptr, true},
  };
  const QString question = "Clear the memory of the selected logger? All recorded data will be lost!";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record();
    program->Sim().ClearReceivedFrames();
    road::SeenDialog seen;
    std::optional<road::WhenShown> hand;
    if (c.onScreen) {
      program->Ui().ExpectShownQuestion(program->ProgramUi(), question.toStdString());
      hand.emplace(road::MessageBoxWith(question), road::AnswerBox(seen, c.key, c.click ? QString(c.click) : QString()));
    } else {
      program->Ui().ExpectQuestion(c.answer, question.toStdString());
    }
    Click(c.button);
    EXPECT_EQ(program->Ui().Pending(), 0u);
    if (hand) {
      EXPECT_TRUE(hand->Done());
      EXPECT_EQ(seen.icon, QMessageBox::Question);
      EXPECT_EQ(seen.text, question.toStdString());
    }
    if (c.cleared) {
      // Recording stopped, then the memory cleared.
      const std::vector<std::string> cmds = Commands();
      const auto stop = std::find(cmds.begin(), cmds.end(), "AA");
      const auto clear = std::find(cmds.begin(), cmds.end(), "RP");
      ASSERT_NE(stop, cmds.end());
      ASSERT_NE(clear, cmds.end());
      EXPECT_LT(stop, clear);
      EXPECT_EQ(DeviceMemory(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    } else {
      EXPECT_EQ(Count("RP"), 0);
      EXPECT_EQ(DeviceMemory(), (std::pair<std::uint32_t, std::uint32_t>{static_cast<std::uint32_t>(memory.AktBank),
                                                                         static_cast<std::uint32_t>(memory.Pointer)}));
    }
  }
  // The page shows the emptied logger: nothing to download.
  EXPECT_FALSE(frame->DownloadButton->isEnabled());
  EXPECT_EQ(program->Unexpected(), "");
}

// "Upload": the setting file of a download is chosen, the device's recorded
// data is given up on Yes, the file's CAN channels and interfaces are
// applied to the device and its banks are sent back; a logger that is not
// connected and a missing file are refused.
TEST_P(LoggerPageButtons, UploadSendsTheBanksOfADownloadBackIntoTheDevice) {
  Start();
  // A download as the program stores it: the logger's setting file beside
  // its banks. Its CAN interface runs at 250 kbit/s (the device at 500),
  // its first channel has another name.
  const std::string folder = program->Home().Path("replay/");
  std::string text = program->Sim().Logger(0).SettingText();
  ASSERT_EQ(program->Sim().Logger(0).Setting().Field("100", "1", 4), "7A120");
  text.replace(text.find("1=1,0,0,0,7A120,"), 16, "1=1,0,0,0,3D090,");
  text.replace(text.find("4=Speed,"), 8, "4=Upl,");
  AppendSettingChecksum(text);  // a whole file, as the program saves one
  testsupport::WriteFile(folder + "11Simkart.LDD", text);
  for (std::size_t b = 0; b < memory.Files.size(); ++b)
    testsupport::WriteFile(folder + "11Simkart.00" + std::to_string(b),
                           std::string(memory.Files[b].begin(), memory.Files[b].end()));

  // The file opened as a logger of its own: it is not connected, so it
  // takes no upload.
  QAction* open = nullptr;
  for (QAction* a : program->Main().findChildren<QAction*>())
    if (a->text() == "&Load logger from file") open = a;
  ASSERT_NE(open, nullptr);
  program->Ui().ExpectPrompt(platform::PromptKind::OpenFile, folder + "11Simkart.LDD", "");
  open->trigger();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Item("Simkart   [11Simkart.LDD]"); }));
  SelectItem("Simkart   [11Simkart.LDD]");
  program->Ui().ExpectMessage("The logger is not connected!");
  Click(frame->UploadButton);
  EXPECT_EQ(program->Ui().Pending(), 0u);
  SelectItem("Simkart");
  ASSERT_EQ(frame->Logger->Connected(), TConnected::Via_Comm);

  // A file that is not there: said so, nothing sent.
  program->Ui().ExpectPrompt(platform::PromptKind::OpenFile, folder + "gone.LDD",
                             "Select the logger setting file of the download!");
  program->Ui().ExpectMessage("File " + folder + "gone.LDD not found!");
  Click(frame->UploadButton);
  EXPECT_EQ(program->Ui().Pending(), 0u);
  // The user keeps the recorded data: nothing sent either.
  program->Ui().ExpectPrompt(platform::PromptKind::OpenFile, folder + "11Simkart.LDD",
                             "Select the logger setting file of the download!");
  program->Ui().ExpectQuestion(platform::Answer::No, "This function will destroy data stored in the device!");
  Click(frame->UploadButton);
  EXPECT_EQ(program->Ui().Pending(), 0u);
  EXPECT_EQ(Count("RP"), 0);
  EXPECT_EQ(Count("UL"), 0);
  EXPECT_EQ(Count("CW"), 0);

  // Yes: the file's CAN channels and interfaces are taken over (nothing
  // else of it), then the memory is cleared, and again by Apply after they
  // were written; then every bank.
  program->Ui().ExpectPrompt(platform::PromptKind::OpenFile, folder + "11Simkart.LDD",
                             "Select the logger setting file of the download!");
  program->Ui().ExpectQuestion(platform::Answer::Yes, "This function will destroy data stored in the device!");
  Click(frame->UploadButton);
  EXPECT_EQ(program->Ui().Pending(), 0u);
  EXPECT_EQ(program->Sim().Logger(0).Setting().Field("100", "1", 4), "3D090");
  EXPECT_EQ(program->Sim().Logger(0).Setting().Field("300", "4", 0), "Speed");
  EXPECT_EQ(Count("RP"), 2);
  EXPECT_EQ(Count("UL"), static_cast<int>(memory.Files.size()));
  for (std::size_t b = 0; b < memory.Files.size(); ++b)
    EXPECT_TRUE(program->Sim().Logger(0).UploadedBank(static_cast<int>(b)) == memory.Files[b]) << "bank " << b;
  EXPECT_EQ(program->Unexpected(), "");
}

// A rate picked in the page's rate box marks the logger changed and
// enables Apply at once, and Apply sends it: the device's main rate
// (100 Hz, [200] key 1 value 1 = 64h) offers 400, 200, 100, 50 and 25 with
// 100 selected; one step down is 50 (32h).
TEST_P(LoggerPageButtons, ARatePickedInTheRateBoxIsMarkedAndSentOnApply) {
  Start();
  ASSERT_EQ(program->Sim().Logger(0).Setting().Field("200", "1", 1), "64");
  TLoggerSettingFrame* page = program->Main().LoggerSettingFrame();
  QComboBox* rates = page->SamplingCombo;
  ASSERT_EQ(rates->currentText().toStdString(), "100");
  ASSERT_FALSE(program->Start().ApplyEnabled);
  rates->setFocus();
  QTest::keyClick(rates, Qt::Key_Down);
  EXPECT_EQ(rates->currentText().toStdString(), "50");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ApplyEnabled; }, 5000))
      << "picking a rate marks the logger";
  // The device holds a recording: Apply asks first.
  program->Ui().ExpectQuestion(platform::Answer::Yes, "lose their data");
  for (QToolBar* bar : program->Main().findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (a->objectName() == "ApplyButton") QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !program->Start().ApplyEnabled; }, 20000))
      << program->Unexpected();
  EXPECT_EQ(program->Sim().Logger(0).Setting().Field("200", "1", 1), "32");
  EXPECT_EQ(program->Unexpected(), "");
}

// "Z" typed after the logger's name, CAN1's baud rate moved from 500 to
// 250 kbaud in the interface editor and "Max" typed after the first
// channel's name, not applied, and F9 pressed on that channel's page: the
// measurement is saved with the device's setting (the logger still
// "Simkart", the channel "Speed"), while the edits stay in the program,
// shown in the tree, marked and with Apply lit; Apply afterwards sends
// them all. The faults: the download read the device's setting over the
// edits and cleared every mark, so the tree showed a name the setting no
// longer held and Apply sent nothing; the logger part read before the
// download went over the logger's name; the interface edits were not put
// back with the channels'.
TEST_P(LoggerPageButtons, ADownloadKeepsTheEditsNotYetApplied) {
  {
    // CAN1 at 500 kbaud (the editor's list counts kbaud).
    loggersim::SettingStore s;
    s.Load(options.Loggers.front());
    s.SetHexField("100", "1", 4, 500);
    options.Loggers = {s.PartText(0)};
  }
  Start();
  road::TypeAtEnd(frame->NameEdit, "Z");
  road::ClickItem(program->Main().LoggerTree(), program->Item("CAN1"));
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return fInterfaceEdit && fInterfaceEdit->Displayed; }, 5000));
  auto* baud = qobject_cast<QComboBox*>(fInterfaceEdit->Field("BaudRateBox"));
  ASSERT_TRUE(road::Usable(baud));
  ASSERT_EQ(baud->currentText(), "500");
  road::KeyOnList(baud, Qt::Key_Up);  // 250
  ASSERT_EQ(baud->currentText(), "250");
  road::Settle();
  road::ClickItem(program->Main().LoggerTree(), program->Item("01 "));
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ActivePage == "EinzelKanalSeite"; }));
  auto* field = qobject_cast<QLineEdit*>(program->Main().ChannelSettFrame()->Control("NameEdit"));
  ASSERT_TRUE(road::Usable(field));
  QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
  QTest::keyClick(field, Qt::Key_End);
  QTest::keyClicks(field, "Max", Qt::NoModifier, 20);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ApplyEnabled; }, 5000));
  program->Main().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
  QTest::keyClick(program->Main().LoggerTree(), Qt::Key_F9);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return MessageNotModalOkVisible(); }, 60000));
  ExpectMeasurement("ROAD01");
  std::ifstream in(EventFolder() + "ROAD01.MES/11Simkart.LDD", std::ios::binary);
  loggersim::SettingStore saved;
  saved.Load(std::string(std::istreambuf_iterator<char>(in), {}));
  EXPECT_EQ(saved.Field("300", "4", 0), "Speed") << "the measurement's setting is the device's";
  CloseMessageWindow(false);
  road::Settle();

  EXPECT_NE(program->Item("01 SpeedMax"), nullptr);
  EXPECT_NE(program->Item("SimkartZ"), nullptr);
  {
    // The tree shows what the program's setting holds.
    auto lock = program->Start().Comm.Systems()->Lock();
    const TTreeNode* node = program->Start().Tree.Selected;
    const TBasicLogger* logger = program->Start().Tree.GetLoggerFromNode(node);
    ASSERT_NE(logger, nullptr);
    ASSERT_NE(logger->Channels(), nullptr);
    EXPECT_EQ(logger->Channels()->GetObject(0)->Data.Name.Name.str(), "SpeedMax");
    EXPECT_EQ(logger->LoggerName(), "SimkartZ");
  }
  EXPECT_TRUE(program->Start().ApplyEnabled);
  EXPECT_TRUE(program->Main().Action("ApplyButton")->isEnabled());
  bool marked = false;
  program->Start().Tree.ForEach([&](TTreeNode& n) { marked = marked || (n.Changed && n.Text == "01 SpeedMax"); });
  EXPECT_TRUE(marked) << "the edited channel lost its mark";
  EXPECT_EQ(program->Sim().Logger(0).Setting().Field("300", "4", 0), "Speed");
  road::ClickToolButton(&program->Main(), "ApplyButton");
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] {
    return program->Sim().Logger(0).Setting().Field("300", "4", 0) == "SpeedMax";
  }, 20000)) << program->Sim().Logger(0).Setting().Field("300", "4", 0);
  EXPECT_EQ(program->Sim().Logger(0).Setting().Field("200", "1", 0), "SimkartZ");
  // The baud rate the number 250 (FAh).
  EXPECT_EQ(program->Sim().Logger(0).Setting().Field("100", "1", 4), "FA");
  EXPECT_EQ(program->Ui().Pending(), 0u);
  EXPECT_EQ(program->Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Links, LoggerPageButtons, ::testing::Values(testsupport::SimLink::Tcp, testsupport::SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == testsupport::SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace LoggerPageButtonsTestFile
