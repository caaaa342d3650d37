// Channels go from one logger of a system to another through the main
// window: copied in the first logger's grid and pasted into the second's
// sorted grid, copied and pasted with the tree's popup menu, or sent over
// the CAN bus with "Send to". After Apply the second device holds what the
// rows the user clicked were to receive, as worked out by hand below; the
// copy question comes on every paste, and a block the source sends without
// an identifier gets one on the way. A paste the user stops leaves the
// target as it was, with neither Apply nor a tree mark offered.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTableView>

#include <algorithm>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "settings/SettingTextWriter.h"
#include "frame/widgets/WidgetServices.h"
#include "settings/SettingsServices.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace ChannelPasteRoadTestFile {

using testsupport::SimLink;

using road::ChannelSection;

// The logger a name, an address and a serial number of its own, with
// further channel sections after the fixture's four.
std::string Logger(const std::string& name, std::uint32_t address, std::uint32_t serial, const std::string& sections,
                   int channels) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger() + sections);
  s.SetField("200", "1", 0, name);
  s.SetHexField("200", "5", 0, address);
  s.SetHexField("200", "4", 3, serial);
  s.SetHexField("200", "1", 2, static_cast<std::uint32_t>(channels));
  return s.PartText(0);
}

// "Simkart" (17) sends: its four channels, all 16 bits (Speed at byte 0,
// Rpm 2, Temp 4, Flag 6), and three CAN inputs: Torque, 32 bits at byte 8
// read from bit 0 of identifier 100h (layout word 2000h), Pressure, 32 bits
// at byte 12 read from bit 32 (2020h), Gear, 16 bits at byte 16 read from
// bit 0 of 101h (1000h). Its interface CAN1 sends the 8-byte blocks of its
// record as 120h, 121h and 122h. The logger's byte order is Motorola (mode
// bit 6 of [200] key 2 clear).
std::string SourceLogger() {
  loggersim::SettingStore s;
  s.Load(Logger("Simkart", 0x11, 0x1A2B,
                ChannelSection(4, "4", "8900", "C0", "20", "Torque", "100", "2000") +
                    ChannelSection(5, "4", "8900", "C0", "20", "Pressure", "100", "2020") +
                    ChannelSection(6, "4", "8900", "C0", "10", "Gear", "101", "1000"),
                7));
  s.SetField("303", "1", 5, "10");
  s.SetField("100", "3", 0, "120");
  s.SetField("100", "3", 1, "121");
  s.SetField("100", "3", 2, "122");
  return s.PartText(0);
}

// "Dashkart" (18) receives: Speed, Rpm, Temp and Flag, all 16 bits (bytes
// 0, 2, 4, 6), then six free 16-bit CAN inputs CAN#0..CAN#5 on CAN1 at bytes
// 8, 10, ..., 18 (sections 304 to 309).
std::string TargetLogger() {
  std::string sections;
  for (int i = 0; i < 6; ++i)
    sections += ChannelSection(4 + i, "4", "8900", "C0", "10", "CAN#" + std::to_string(i), "0", "0");
  loggersim::SettingStore s;
  s.Load(Logger("Dashkart", 0x12, 0x1A2C, sections, 10));
  s.SetField("303", "1", 5, "10");
  return s.PartText(0);
}

class ChannelPasteRoad : public ::testing::TestWithParam<SimLink> {
 protected:
  virtual std::string Source() { return SourceLogger(); }
  virtual std::string Target() { return TargetLogger(); }
  void SetUp() override {
    testsupport::ProgramWindowOptions options;
    options.Link = GetParam();
    options.Loggers = {Source(), Target()};
    options.SearchAddresses = "17,18,";
    program = std::make_unique<testsupport::ProgramWindow>(options);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return ChannelsOf("Dashkart") && ChannelsOf("Simkart") && !InSearch; },
                                                60000))
        << TreeText();
    // Two loggers in one system put their channels five levels deep.
    road::WidenTree(&Main());
  }
  std::string TreeText() {
    std::string all;
    program->Start().Tree.ForEach([&](TTreeNode& n) { all += n.Text + "|"; });
    return all;
  }
  TfMarvekMain& Main() { return program->Main(); }
  TChannelGridFrame* Grid() { return Main().ChannelGridFrame(); }
  QTableView* View() { return Grid()->Grid(); }

  // The "Channels" branch of a logger.
  QTreeWidgetItem* ChannelsOf(const std::string& logger) {
    return program->FindItem([&](QTreeWidgetItem* i) {
      return i->text(0) == "Channels" && i->parent() && i->parent()->text(0) == QString::fromStdString(logger);
    });
  }
  // A click on the branch: the grid shows the logger's channels (the
  // window active again after a closed dialog).
  void ShowChannelsOf(const std::string& logger) {
    if (QApplication::activeWindow() != &Main()) {
      Main().activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    }
    road::ClickItem(Main().LoggerTree(), ChannelsOf(logger));
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] {
      return program->Start().ActivePage == "KanalGruppenSeite" && Grid()->LoggerOfGrid &&
             Grid()->LoggerOfGrid->LoggerName() == logger && Grid()->isVisible();
    }, 5000)) << logger;
  }
  // The grid row (1 = the first) whose name cell reads `name`, as on screen.
  int RowOf(const std::string& name) {
    QAbstractItemModel* m = View()->model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->index(r, Grid()->ColOrder[NameCol]).data().toString().trimmed() == QString::fromStdString(name)) return r + 1;
    ADD_FAILURE() << "no grid row " << name;
    return 0;
  }
  // What the grid shows top down.
  std::string GridNames() {
    std::string all;
    QAbstractItemModel* m = View()->model();
    for (int r = 0; r < m->rowCount(); ++r)
      all += m->index(r, Grid()->ColOrder[NameCol]).data().toString().trimmed().toStdString() + "|";
    return all;
  }
  QPoint CellOf(int row) {
    return View()->visualRect(View()->model()->index(row - 1, Grid()->ColOrder[NameCol])).center();
  }
  void ClickRow(const std::string& name, Qt::KeyboardModifiers modifiers = {}) {
    const int row = RowOf(name);
    ASSERT_GT(row, 0);
    View()->scrollTo(View()->model()->index(row - 1, Grid()->ColOrder[NameCol]));
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, modifiers, CellOf(row));
  }
  // Clicks on the name column's title until the grid is sorted by name in
  // the direction asked.
  void SortByName(bool ascending) {
    QHeaderView* header = View()->horizontalHeader();
    const int column = Grid()->ColOrder[NameCol];
    const int wanted = ascending ? column : -column;
    for (int n = 0; n < 2 && Grid()->GetSortierung() != wanted; ++n)
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                               header->height() / 2));
    ASSERT_EQ(Grid()->GetSortierung(), wanted);
  }
  // A key on the grid, as typed.
  void Key(Qt::Key key) {
    ASSERT_EQ(QApplication::focusWidget(), View());
    QTest::keyClick(View(), key, Qt::ControlModifier);
  }
  // Opens the grid's popup menu on the row and clicks the entry.
  void GridPopup(const std::string& row, const QString& entry) {
    const QPoint at = CellOf(RowOf(row));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, View()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(View()->viewport(), &event);
    QMenu* menu = nullptr;
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] { return road::Usable(menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 5000));
    road::ClickMenuAction(menu, entry);
  }
  // Simkart's rows from `first` to `last` (shift-clicked) copied with
  // Ctrl+C; then Dashkart's channels shown.
  void CopyToDashkart(const std::string& first, const std::string& last) {
    ShowChannelsOf("Simkart");
    ClickRow(first);
    if (last != first) ClickRow(last, Qt::ShiftModifier);
    Key(Qt::Key_C);
    ShowChannelsOf("Dashkart");
  }
  // A click on the row, then Ctrl+V.
  void PasteAt(const std::string& row) {
    ClickRow(row);
    Key(Qt::Key_V);
  }
  // Apply once the button is offered (the copies report their channels
  // through posted events).
  void Apply() {
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ApplyEnabled; }, 5000));
    road::ClickToolButton(&Main(), "ApplyButton");
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !program->Start().ApplyEnabled; }, 60000));
  }
  // The target device's channel section, key 4 (name) and key 2 (CAN
  // identifier, layout word, port, alarms) after Apply.
  std::string Held(const char* section) {
    const loggersim::SettingStore s = program->Sim().Logger(1).Setting();
    return s.Field(section, "4", 0) + " " + s.Values(section, "2").value_or("-");
  }
  // The tree's channel item of the logger, by the text it shows.
  QTreeWidgetItem* ChannelItem(const std::string& logger, const std::string& text) {
    return program->FindItem([&](QTreeWidgetItem* i) {
      if (i->text(0) != QString::fromStdString(text)) return false;
      for (QTreeWidgetItem* up = i->parent(); up; up = up->parent())
        if (up->text(0) == QString::fromStdString(logger)) return true;
      return false;
    });
  }
  // A click on the logger's channel (its page shows), then the entry of
  // the tree's popup menu on it.
  void TreePopup(const std::string& logger, const std::string& channel, const QString& entry) {
    QTreeWidgetItem* item = ChannelItem(logger, channel);
    ASSERT_NE(item, nullptr) << logger << " " << channel << road::TreeShown(*program);
    road::ClickItem(Main().LoggerTree(), item);
    road::Settle();
    // Under load the page may follow the click a little later; what the
    // tree and the window stood at is told if it never does.
    if (!testsupport::ProcessEventsUntil([&] { return program->Start().ActivePage == "EinzelKanalSeite"; }, 10000)) {
      QTreeWidget* t = Main().LoggerTree();
      const QWidget* modal = QApplication::activeModalWidget();
      const QWidget* popup = QApplication::activePopupWidget();
      const QTreeWidgetItem* current = t->currentItem();
      const QRect r = t->visualItemRect(item);
      ADD_FAILURE() << "the click on " << channel << " showed no channel page: tree enabled " << t->isEnabled()
                    << ", visible " << t->isVisible() << ", current item "
                    << (current ? current->text(0).toStdString() : "none") << ", item at " << r.x() << "," << r.y()
                    << " " << r.width() << "x" << r.height() << " in a viewport of " << t->viewport()->width() << "x"
                    << t->viewport()->height() << ", modal " << (modal ? modal->metaObject()->className() : "none")
                    << ", popup " << (popup ? popup->metaObject()->className() : "none") << ", ignoring changes "
                    << program->Start().Tree.IgnoreChange << ", pause pending " << SuspendPending.load();
    }
    ASSERT_EQ(program->Start().ActivePage, "EinzelKanalSeite") << channel;
    road::ClickPopupItem(Main().LoggerTree(), ChannelItem(logger, channel), entry);
    road::Settle();
  }
  bool ApplyOffered() { return program->Start().ApplyEnabled || Main().Action("ApplyButton")->isEnabled(); }
  bool Marked(const std::string& item) {
    QTreeWidgetItem* i = program->Item(item);
    return i && i->font(0).bold();
  }
  // The program's own setting of the logger as it would write it, without
  // the channels' raw values (the live values move them), after a line
  // saying whether it holds a change not yet applied.
  std::string ProgramHolds(const std::string& logger) {
    TLoggerSystemCollection* systems = program->Start().Comm.Systems();
    auto lock = systems->Lock();
    for (int n = 1; n <= systems->Count(); ++n)
      for (const auto& l : systems->GetLoggerSystem(n)->LoggerImSystem) {
        if (l->LoggerName() != logger) continue;
        std::string text;
        WriteSettingText(l->Setting, text);
        loggersim::SettingStore s;
        s.Load(text);
        const auto sections = s.Sections();
        for (const auto& section : sections)
          if (section.Name.front() == '3') s.SetField(section.Name, "1", 7, "-");
        return std::string(l->Setting.SettingChanged ? "changed" : "unchanged") + "\n" + s.PartText(0);
      }
    return "no logger " + logger;
  }
  // A field of the program's own setting of the logger.
  std::string ProgramField(const std::string& logger, const char* section, const char* key, int index) {
    loggersim::SettingStore s;
    const std::string held = ProgramHolds(logger);
    s.Load(held.substr(held.find('\n') + 1));
    return s.Field(section, key, index);
  }

  std::unique_ptr<testsupport::ProgramWindow> program;
};

// Three pastes from Simkart into Dashkart:
//  1. Speed and Rpm onto the grid sorted by name descending (Temp, Speed,
//     Rpm, Flag, CAN#5, ..., CAN#0), pasted at row 3, Rpm: they go onto
//     Rpm and the row below, Flag; Temp keeps its name. No CAN channel is
//     written, so nothing is asked.
//  2. Torque and Pressure (32 bits each) onto the grid sorted ascending
//     (CAN#0 ... CAN#5 first), at CAN#0: the copy question, answered "Copy
//     channel properties", then per value the question whether it may take
//     two 16-bit channels, answered Yes on the message box. Each takes two
//     rows: Torque onto CAN#0 (high half) and CAN#1 (low half), Pressure
//     onto CAN#2 and CAN#3. The names are the first six characters and "Hi"
//     or "Lo"; both halves keep identifier 100h; the layout words read 16
//     bits, Intel order as the sources' (bit 15 clear): Torque from bit 0,
//     so the high half from byte 2 (1010h) and the low half from byte 0
//     (1000h); Pressure from bit 32: 1030h and 1020h.
//  3. Gear onto CAN#4: the copy question again, a run of its own; Gear's
//     identifier 101h and its layout word 1000h.
TEST_P(ChannelPasteRoad, PastedChannelsLandOnTheRowsFromTheClickedOneDown) {
  std::vector<std::unique_ptr<road::WhenShown>> hands;
  int copyQuestions = 0;
  const auto answerCopyQuestion = [&] {
    hands.push_back(std::make_unique<road::WhenShown>(road::Named("fAskCopyDrop"), [&](QWidget* w) {
      ++copyQuestions;
      road::ClickButton(road::ButtonOf(w, "Copy channel properties"));
    }));
  };
  // The pair questions on the message boxes the program shows (the widget
  // side of its question service), answered with a click on Yes.
  TQtUiService boxes;
  platform::ScopedUi realBoxes(boxes);
  int pairQuestions = 0;
  const QString pairText = WidgetText(SettingsServices().TranslatorText(2700002));
  for (int n = 0; n < 2; ++n)
    hands.push_back(std::make_unique<road::WhenShown>(
        [&, n](QWidget* w) {
          auto* box = qobject_cast<QMessageBox*>(w);
          return box && pairQuestions == n && box->text() == pairText;
        },
        [&](QWidget* w) {
          ++pairQuestions;
          road::ClickButton(qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes));
        }));

  CopyToDashkart("Speed", "Rpm");
  SortByName(false);
  ASSERT_EQ(RowOf("Rpm"), 3) << GridNames();
  PasteAt("Rpm");
  EXPECT_EQ(copyQuestions, 0);

  CopyToDashkart("Torque", "Pressure");
  SortByName(true);
  ASSERT_EQ(RowOf("CAN#0"), 1) << GridNames();
  answerCopyQuestion();
  PasteAt("CAN#0");
  EXPECT_EQ(copyQuestions, 1);
  EXPECT_EQ(pairQuestions, 2);

  CopyToDashkart("Gear", "Gear");
  answerCopyQuestion();
  PasteAt("CAN#4");
  EXPECT_EQ(copyQuestions, 2) << "the second paste onto CAN channels asks again";

  Apply();
  const std::pair<const char*, const char*> held[] = {
      {"300", "Speed 0,0,0,0,0,0,0,"},         {"301", "Speed 0,0,0,0,0,0,0,"},
      {"302", "Temp 0,0,0,0,0,0,0,"},          {"303", "Rpm 0,0,0,0,0,0,0,"},
      {"304", "TorqueHi 100,1010,0,0,0,0,0,"}, {"305", "TorqueLo 100,1000,0,0,0,0,0,"},
      {"306", "PressuHi 100,1030,0,0,0,0,0,"}, {"307", "PressuLo 100,1020,0,0,0,0,0,"},
      {"308", "Gear 101,1000,0,0,0,0,0,"},     {"309", "CAN#5 0,0,0,0,0,0,0,"},
  };
  for (const auto& [section, text] : held) EXPECT_EQ(Held(section), text) << section;
  for (const auto& h : hands) EXPECT_TRUE(h->Done());
  EXPECT_EQ(program->Unexpected(), "");
}

// Speed and Torque sent from Simkart's grid, sorted by name (Speed above
// Torque), to Dashkart over the CAN bus ("Send to"): the destination asked
// in its window; each device has one CAN port, so no port is asked. The
// channels go onto Dashkart's free CAN inputs in the grid's order:
//  - Speed (16 bits at byte 0, block 0: identifier 120h) onto CAN#0: 16
//    bits from byte 0 in Motorola order (length byte 10h + 80h): 9000h.
//  - Torque (32 bits at byte 8, block 1: 121h) needs two 16-bit channels
//    (asked in the program's own question box, answered with its Yes
//    button): CAN#1 and CAN#2 lie in one 8-byte block. Motorola order:
//    the high half from byte 0 (9000h) onto CAN#1 "TorqueHi", the low half
//    from byte 2 (9010h) onto CAN#2 "TorqueLo", both 121h.
TEST_P(ChannelPasteRoad, ChannelsSentToTheOtherLoggerReceiveTheirCanWords) {
  ShowChannelsOf("Simkart");
  SortByName(true);
  ClickRow("Speed");
  ClickRow("Torque", Qt::ControlModifier);
  int asked = 0;
  road::WhenShown destination(road::Named("fAskSendToDestination"), [&](QWidget* w) {
    ++asked;
    auto* box = w->findChild<QComboBox*>("ComboBox");
    EXPECT_TRUE(box && box->currentText().startsWith("Dashkart")) << (box ? box->currentText().toStdString() : "");
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  road::SeenDialog pair;
  program->Ui().ExpectShownQuestion(program->ProgramUi(), SettingsServices().TranslatorText(2700002));
  road::WhenShown pairQuestion(road::MessageBoxWith("two 16-bit destination channels"),
                               road::AnswerBox(pair, Qt::Key_unknown, "&Yes"));
  GridPopup("Torque", "&Send to");
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(pairQuestion.Done());
  EXPECT_EQ(pair.text,
            "The value is wider than 16 bits and needs two 16-bit destination channels (Hi and Lo). Continue?");
  EXPECT_EQ(pair.icon, QMessageBox::Question);
  Apply();
  EXPECT_EQ(Held("304"), "Speed 120,9000,0,0,0,0,0,");
  EXPECT_EQ(Held("305"), "TorqueHi 121,9000,0,0,0,0,0,");
  EXPECT_EQ(Held("306"), "TorqueLo 121,9010,0,0,0,0,0,");
  EXPECT_EQ(Held("307"), "CAN#3 0,0,0,0,0,0,0,");
  EXPECT_EQ(program->Ui().Pending(), 0u);
  EXPECT_EQ(program->Unexpected(), "");
}

// Simkart's CAN1 has no identifier for its third block yet (bytes 16 to
// 23, where Gear lies): its send list reads 120h, 121h, 0.
class SendToBlockWithoutId : public ChannelPasteRoad {
 protected:
  std::string Source() override {
    loggersim::SettingStore s;
    s.Load(SourceLogger());
    s.SetField("100", "3", 2, "0");
    return s.PartText(0);
  }
};

// Gear sent to Dashkart: the program says the block has no identifier and
// opens CAN1's identifier window with the prompt for the block's row; the
// user types 130 and Enter, then presses the window's OK. The window keeps
// its size while it is open, and its OK lies on the screen. Dashkart's
// CAN#0 receives Gear: 16 bits from byte 16 (Gear's own layout word 1000h
// gives two bytes; block 2 starts at byte 16, so byte 0 of its message) in
// Simkart's Motorola order: 9000h, identifier 130h; Simkart sends block 2
// as 130h. The fault: the window grew wider every few seconds, its grid
// fixed to the page's width less 10 pixels and the page widened by the
// window's margins around it, until OK and Cancel left the screen.
TEST_P(SendToBlockWithoutId, TheIdentifierWindowKeepsItsSizeAndItsOkFinishesTheCopy) {
  ShowChannelsOf("Simkart");
  ClickRow("Gear");
  road::WhenShown destination(road::Named("fAskSendToDestination"),
                              [&](QWidget* w) { road::ClickButton(road::ButtonOf(w, "&OK")); });
  program->Ui().ExpectMessage("No CAN identifier is set for the data block that holds channel Gear");
  road::WhenShown prompt(road::Named("FGetHex"), [&](QWidget* w) {
    auto* field = w->findChild<QLineEdit*>("HexField");
    ASSERT_TRUE(road::Usable(field));
    road::AnswerWatch watch(w, "Enter");
    road::TypeInto(field, "130");
    QTest::keyClick(field, Qt::Key_Return);
  });
  int widthAtFirst = 0, widthAfter = 0;
  QRect okAt, screen;
  road::WhenShown window(road::Named("fInterfaceEditModal"), [&](QWidget* w) {
    // The prompt answered, the window is the user's: looked at for a while.
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] { return prompt.Done() && QApplication::activeModalWidget() == w; }, 10000));
    const QPointer<QWidget> shown(w);
    widthAtFirst = w->width();
    QElapsedTimer watched;
    watched.start();
    testsupport::ProcessEventsUntil([&] { return !shown || watched.elapsed() > 1500; });
    ASSERT_TRUE(shown);
    widthAfter = w->width();
    QAbstractButton* ok = road::ButtonOf(w, "&OK");
    ASSERT_NE(ok, nullptr);
    okAt = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    screen = w->screen()->availableGeometry();
    road::AnswerWatch watch(w, "OK");
    road::ClickButton(ok);
  });
  GridPopup("Gear", "&Send to");
  EXPECT_TRUE(destination.Done());
  EXPECT_TRUE(prompt.Done());
  ASSERT_TRUE(window.Done());
  EXPECT_GT(widthAtFirst, 0);
  EXPECT_EQ(widthAfter, widthAtFirst) << "the identifier window changed its width while open";
  EXPECT_TRUE(screen.contains(okAt)) << "OK at " << okAt.x() << "," << okAt.y() << " " << okAt.width() << "x"
                                     << okAt.height() << "; screen " << screen.width() << "x" << screen.height();
  Apply();
  EXPECT_EQ(Held("304"), "Gear 130,9000,0,0,0,0,0,");
  EXPECT_EQ(Held("305"), "CAN#1 0,0,0,0,0,0,0,");
  EXPECT_EQ(program->Sim().Logger(0).Setting().Values("100", "3").value_or("-"), "120,121,130,");
  EXPECT_EQ(program->Ui().Pending(), 0u);
  EXPECT_EQ(program->Unexpected(), "");
}

// Simkart's Speed counts two units a digit (M1 2.0, 40000000h); its Rpm
// uses its table 0, named ROMTAB here, whose file lies in no table folder
// (mode bit 0: a table channel). Dashkart's first two channels, of their
// kind, are named "D0" and "D1"; D0 takes the calibration of a channel
// copied onto it (sub-kind bit 1).
class PasteOntoAnotherLogger : public ChannelPasteRoad {
 protected:
  std::string Source() override {
    loggersim::SettingStore s;
    s.Load(SourceLogger());
    s.SetField("300", "3", 3, "40000000");
    s.SetField("301", "1", 2, "1");
    s.SetField("301", "5", 0, "0");
    s.SetField("400", "1", 3, "ROMTAB");
    return s.PartText(0);
  }
  std::string Target() override {
    loggersim::SettingStore s;
    s.Load(TargetLogger());
    s.SetField("300", "4", 0, "D0");
    s.SetField("300", "1", 1, "2");
    s.SetField("301", "4", 0, "D1");
    return s.PartText(0);
  }
};

// "&Copy" on Simkart's "01 Speed", "&Paste" on Dashkart's "01 D0" (its
// page on show): the channel arrives whole, its name too: after Apply the
// device holds "Speed" with M1 2.0 and the tree shows "01 Speed". The
// fault: the change report of the copy stored the page, still showing D0,
// back over the pasted record.
// Then Simkart's "02 Rpm" onto "02 D1": the copy says which table it found
// no file for: text 3040010 ("Tables not found:"), a blank and the list
// without its last ", ": "Tables not found: ROMTAB". The fault: the
// message read a text nothing set, and named no table.
TEST_P(PasteOntoAnotherLogger, TheChannelArrivesWholeAndItsMissingTableIsNamed) {
  TreePopup("Simkart", "01 Speed", "&Copy");
  TreePopup("Dashkart", "01 D0", "&Paste");
  EXPECT_NE(ChannelItem("Dashkart", "01 Speed"), nullptr) << road::TreeShown(*program);

  program->Ui().ExpectMessage("Tables not found");
  TreePopup("Simkart", "02 Rpm", "&Copy");
  TreePopup("Dashkart", "02 D1", "&Paste");
  std::vector<std::string> shown;
  for (const auto& h : program->Ui().History()) shown.push_back(h.text);
  EXPECT_EQ(shown, std::vector<std::string>{"Tables not found: ROMTAB"});

  Apply();
  const loggersim::SettingStore held = program->Sim().Logger(1).Setting();
  EXPECT_EQ(held.Field("300", "4", 0), "Speed");
  EXPECT_EQ(held.Field("300", "3", 3), "40000000");
  EXPECT_EQ(held.Field("301", "4", 0), "Rpm");
  road::Settle();
  EXPECT_NE(ChannelItem("Dashkart", "01 Speed"), nullptr) << road::TreeShown(*program);
  EXPECT_EQ(program->Ui().Pending(), 0u);
  EXPECT_EQ(program->Unexpected(), "");
}

// Dashkart is a display (firmware type FFh): D0 to D3 at positions 0 to
// 3, and its output "Out" (position 4, mode 0) showing D3 (P3 = 3).
class PasteOnDisplayOutput : public ChannelPasteRoad {
 protected:
  std::string Target() override {
    loggersim::SettingStore s;
    s.Load(Logger("Dashkart", 0x12, 0x1A2C, ChannelSection(4, "40", "0", "0", "10", "Out", "0", "0"), 5));
    s.SetHexField("200", "4", 2, 0xFF);
    for (int i = 0; i < 4; ++i) s.SetField("30" + std::to_string(i), "4", 0, "D" + std::to_string(i));
    s.SetField("304", "2", 2, "3");
    return s.PartText(0);
  }
};

// "&Paste" on the display's "05 Out":
//  - of Simkart's "01 Speed", a channel of another logger: refused with
//    text 1070001, "\r\r" and text 1070002; Out still shows D3 and Apply
//    is not offered;
//  - of the display's own "02 D1": Out takes D1 (its name, P3 := D1's
//    index 1, and the display bit 40h in its mode, which was 0), Apply is
//    offered and the device holds that. The fault: the display's own
//    channel was refused as well.
TEST_P(PasteOnDisplayOutput, TheDisplaysOwnChannelReachesItsOutputAnotherLoggersDoesNot) {
  program->Ui().ExpectMessage("An output channel of a display can only take an output channel.\r\rNothing was copied.");
  TreePopup("Simkart", "01 Speed", "&Copy");
  TreePopup("Dashkart", "05 Out", "&Paste");
  EXPECT_EQ(program->Ui().Pending(), 0u) << "the refusal was not shown";
  EXPECT_FALSE(ApplyOffered());
  EXPECT_EQ(ProgramField("Dashkart", "304", "2", 2), "3");

  TreePopup("Dashkart", "02 D1", "&Copy");
  TreePopup("Dashkart", "05 Out", "&Paste");
  EXPECT_EQ(ProgramField("Dashkart", "304", "2", 2), "1");
  Apply();
  const loggersim::SettingStore held = program->Sim().Logger(1).Setting();
  EXPECT_EQ(held.Field("304", "4", 0), "D1");
  EXPECT_EQ(held.Field("304", "2", 2), "1");
  EXPECT_EQ(held.Field("304", "1", 2), "40");
  EXPECT_EQ(program->Unexpected(), "");
}

// Speed and Rpm of Simkart and DSpeed and DRpm of Dashkart are analog
// channels, each with a temperature correction of its own (key A; none of
// them the unset one), so a copy of either asks whether to overwrite it.
class GridPasteStopped : public ChannelPasteRoad {
 protected:
  static void Analog(loggersim::SettingStore& s, const char* section, const std::string& name,
                     const std::vector<std::string>& correction) {
    s.SetField(section, "1", 0, "2");
    s.SetField(section, "4", 0, name);
    for (std::size_t i = 0; i < correction.size(); ++i) s.SetField(section, "A", static_cast<int>(i), correction[i]);
  }
  std::string Source() override {
    loggersim::SettingStore s;
    s.Load(SourceLogger());
    Analog(s, "300", "Speed", {"5", "6", "7", "8"});
    Analog(s, "301", "Rpm", {"9", "A", "B", "C"});
    return s.PartText(0);
  }
  std::string Target() override {
    loggersim::SettingStore s;
    s.Load(TargetLogger());
    Analog(s, "300", "DSpeed", {"1", "2", "3", "4"});
    Analog(s, "301", "DRpm", {"1", "2", "3", "4"});
    return s.PartText(0);
  }
  // Speed and Rpm copied in Simkart's grid and pasted at DSpeed; the two
  // "Overwrite temperature compensation" windows answered in turn.
  void PasteAnswering(const std::vector<QString>& answers) {
    std::vector<std::unique_ptr<road::WhenShown>> hands;
    std::size_t answered = 0;
    for (std::size_t n = 0; n < answers.size(); ++n)
      hands.push_back(std::make_unique<road::WhenShown>(
          [&, n](QWidget* w) { return w->objectName() == "fAskTempCompOverWrite" && answered == n; },
          [&, n](QWidget* w) {
            ++answered;
            road::ClickButton(road::ButtonOf(w, answers[n]));
          }));
    CopyToDashkart("Speed", "Rpm");
    PasteAt("DSpeed");
    road::Settle();
    EXPECT_EQ(answered, answers.size());
  }
};

// Yes for DSpeed, then Cancel for DRpm: the paste is undone whole and
// reports nothing: Dashkart's setting as before, not changed, Apply not
// offered, no tree mark. The fault: the report of DSpeed's copy, handled
// in the second window's loop or after the paste, lit Apply and marked the
// logger. Then Yes and Yes: the paste runs to its end and reports its
// channels (Apply offered, the logger marked), and the device holds them.
TEST_P(GridPasteStopped, ACancelledPasteReportsNothingAndACompleteOneItsChannels) {
  const std::string before = ProgramHolds("Dashkart");
  ASSERT_EQ(before.rfind("unchanged\n", 0), 0u) << before;
  PasteAnswering({"Yes", "&Cancel"});
  EXPECT_EQ(ProgramHolds("Dashkart"), before);
  EXPECT_FALSE(ApplyOffered());
  EXPECT_FALSE(Marked("Dashkart"));

  PasteAnswering({"Yes", "Yes"});
  EXPECT_EQ(ProgramField("Dashkart", "300", "4", 0), "Speed");
  EXPECT_EQ(ProgramField("Dashkart", "301", "A", 0) + ProgramField("Dashkart", "301", "A", 3), "9C");
  EXPECT_TRUE(Marked("Dashkart"));
  Apply();
  const loggersim::SettingStore held = program->Sim().Logger(1).Setting();
  EXPECT_EQ(held.Field("300", "4", 0) + " " + held.Values("300", "A").value_or("-"), "Speed 5,6,7,8,");
  EXPECT_EQ(held.Field("301", "4", 0) + " " + held.Values("301", "A").value_or("-"), "Rpm 9,A,B,C,");
  EXPECT_EQ(program->Unexpected(), "");
}

// ---------------------------------------------------------------------------
// Copies that end early. Each leaves Dashkart's setting in the program as
// it was, neither Apply nor a tree mark is offered, and after the user
// changes only Dashkart's name and presses Apply the device holds what it
// held before but that name.
class EarlyEndRoad : public ChannelPasteRoad {
 protected:
  // The item with this text in the logger's branch.
  QTreeWidgetItem* ItemIn(const std::string& logger, const QString& text) {
    return program->FindItem([&](QTreeWidgetItem* i) {
      if (i->text(0) != text) return false;
      for (QTreeWidgetItem* p = i->parent(); p; p = p->parent())
        if (p->text(0) == QString::fromStdString(logger)) return true;
      return false;
    });
  }
  // The logger's node (the one holding its "Channels"; the system's node
  // above it may bear the same name).
  QTreeWidgetItem* LoggerItem(const std::string& logger) {
    return program->FindItem([&](QTreeWidgetItem* i) {
      if (i->text(0) != QString::fromStdString(logger)) return false;
      for (int c = 0; c < i->childCount(); ++c)
        if (i->child(c)->text(0) == "Channels") return true;
      return false;
    });
  }
  // The node's popup entry, the node clicked first as a user does.
  void Popup(QTreeWidgetItem* item, const QString& entry) {
    ASSERT_NE(item, nullptr) << TreeText();
    road::ClickItem(Main().LoggerTree(), item);
    road::ClickPopupItem(Main().LoggerTree(), item, entry);
  }
  // A settings text without the channels' live values (key 1, value 8),
  // which the program takes from the device while the test runs.
  static std::string WithoutValues(const std::string& text) {
    loggersim::SettingStore s;
    s.Load(text);
    for (const auto& section : s.Sections())
      if (section.Name.size() == 3 && section.Name[0] == '3') s.SetField(section.Name, "1", 7, "0");
    return s.PartText(0);
  }
  // Dashkart's setting as the program would write it now.
  std::string ProgramText() {
    TLoggerSystemCollection* systems = program->Start().Comm.Systems();
    if (!systems) return "(no loggers)";
    auto lock = systems->Lock();
    for (int s = 1; s <= systems->Count(); ++s)
      if (TLoggerSystem* system = systems->GetLoggerSystem(s))
        for (int i = 1; i <= system->LoggerAnzahl(); ++i)
          if (TBasicLogger* l = system->GetLogger(i); l && l->LoggerName() == "Dashkart") {
            std::string text;
            WriteSettingText(l->Setting, text);
            return WithoutValues(text);
          }
    return "(no Dashkart)";
  }
  std::string DeviceText() { return program->Sim().Logger(1).Setting().PartText(0); }
  // Once the program has handled what the run posted: no change offered.
  void NothingOffered() {
    road::Settle();
    EXPECT_FALSE(Main().Action("ApplyButton")->isEnabled()) << "Apply offered";
    EXPECT_FALSE(program->Start().ApplyEnabled);
    QTreeWidgetItem* dashkart = LoggerItem("Dashkart");
    ASSERT_NE(dashkart, nullptr);
    EXPECT_FALSE(dashkart->font(0).bold()) << "Dashkart marked changed";
  }
  // The user's one change: "x" after Dashkart's name, then Apply.
  void RenameDashkartAndApply() {
    if (QApplication::activeWindow() != &Main()) {
      Main().activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    }
    road::ClickItem(Main().LoggerTree(), LoggerItem("Dashkart"));
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ActivePage == "LoggerSeite"; }, 5000));
    road::TypeAtEnd(Main().LoggerSettingFrame()->NameEdit, "x");
    Apply();
  }
  // The device as before the copy but its name.
  void ExpectDeviceAsBeforeButTheName(const std::string& before) {
    loggersim::SettingStore expected;
    expected.Load(before);
    expected.SetField("200", "1", 0, "Dashkartx");
    EXPECT_EQ(WithoutValues(DeviceText()), WithoutValues(expected.PartText(0)));
  }
  // The early end checked in the program and, after the user's change, on
  // the device.
  void ExpectNothingOfTheRun(const std::string& programBefore, const std::string& deviceBefore) {
    EXPECT_EQ(program->Ui().Pending(), 0u) << "an answer the run did not ask for";
    EXPECT_EQ(ProgramText(), programBefore);
    NothingOffered();
    RenameDashkartAndApply();
    ExpectDeviceAsBeforeButTheName(deviceBefore);
    EXPECT_EQ(program->Unexpected(), "");
  }
};

// Simkart (the fixture's four channels, no CAN input) records Speed at
// 100/3 and Rpm at 25 values a second of its 100 (channel dividers 3 and
// 4, both switched on): oversamplings 3 and 4, which cannot record
// together. Its CAN1 runs at 500 kBaud (7A120h) sending 120h, 121h;
// Dashkart's at 250 kBaud (3D090h) sending 200h,
// 201h, and its Speed and Rpm may be switched on. The whole of Simkart
// pasted on Dashkart is refused for its rates: Dashkart keeps its CAN1 as
// well. The fault: the interface stayed copied, and the next Apply moved
// the device to 500 kBaud and 120h, 121h.
class CompleteCopyRefusedRoad : public EarlyEndRoad {
 protected:
  std::string Source() override {
    loggersim::SettingStore s;
    s.Load(Logger("Simkart", 0x11, 0x1A2B, "", 4));
    s.SetField("100", "3", 0, "120");
    s.SetField("100", "3", 1, "121");
    for (const auto& [section, divider] : {std::pair{"300", "3"}, std::pair{"301", "4"}}) {
      s.SetField(section, "1", 2, "80");
      s.SetField(section, "1", 4, divider);
    }
    return s.PartText(0);
  }
  std::string Target() override {
    loggersim::SettingStore s;
    s.Load(TargetLogger());
    // Speed's and Rpm's slots can be switched on (sub-kind 80h).
    s.SetField("300", "1", 1, "80");
    s.SetField("301", "1", 1, "80");
    s.SetField("100", "1", 4, "3D090");
    s.SetField("100", "3", 0, "200");
    s.SetField("100", "3", 1, "201");
    return s.PartText(0);
  }
};

TEST_P(CompleteCopyRefusedRoad, TheTargetKeepsItsInterfacesAndNoChangeIsOffered) {
  const std::string programBefore = ProgramText(), deviceBefore = DeviceText();
  ASSERT_EQ(program->Sim().Logger(1).Setting().Field("100", "1", 4), "3D090");
  Popup(LoggerItem("Simkart"), "&Copy");
  program->Ui().ExpectMessage("cannot record together");
  Popup(LoggerItem("Dashkart"), "&Paste");
  ExpectNothingOfTheRun(programBefore, deviceBefore);
  EXPECT_EQ(program->Sim().Logger(1).Setting().Field("100", "1", 4), "3D090");
  EXPECT_EQ(program->Sim().Logger(1).Setting().Values("100", "3").value_or("-").substr(0, 8), "200,201,");
}

// Simkart's CAN inputs: A16 (16 bits), B32 (32 bits), C16; Dashkart's:
// CAN#0 to CAN#3 of 16 bits, CAN#2 using table DTab0 (mode C1h). Simkart's
// "CAN-In" pasted on Dashkart's: A16 goes onto CAN#0, then B32 would take
// two 16-bit channels and the user answers No: the copy stops. The fault:
// CAN#0 stayed A16, CAN#2 lost its table (mode C0h), and the node was
// marked changed.
class ChannelClassStoppedRoad : public EarlyEndRoad {
 protected:
  std::string Source() override {
    loggersim::SettingStore s;
    s.Load(Logger("Simkart", 0x11, 0x1A2B,
                  ChannelSection(4, "4", "8900", "C0", "10", "A16", "100", "1000") +
                      ChannelSection(5, "4", "8900", "C0", "20", "B32", "101", "2000") +
                      ChannelSection(6, "4", "8900", "C0", "10", "C16", "102", "1000"),
                  7));
    s.SetField("100", "3", 0, "120");
    s.SetField("100", "3", 1, "121");
    return s.PartText(0);
  }
  std::string Target() override {
    std::string sections;
    for (int i = 0; i < 4; ++i)
      sections += ChannelSection(4 + i, "4", "8900", i == 2 ? "C1" : "C0", "10", "CAN#" + std::to_string(i), "0", "0");
    loggersim::SettingStore s;
    s.Load(Logger("Dashkart", 0x12, 0x1A2C, sections, 8));
    s.SetField("306", "6", 4, "DTab0");
    s.SetField("400", "1", 3, "DTab0");
    return s.PartText(0);
  }
};

TEST_P(ChannelClassStoppedRoad, NoToTwoChannelsLeavesTheTargetWholeWithItsTable) {
  const std::string programBefore = ProgramText(), deviceBefore = DeviceText();
  ASSERT_EQ(program->Sim().Logger(1).Setting().Field("306", "1", 2), "C1");
  Popup(ItemIn("Simkart", "CAN-In"), "&Copy");
  program->Ui().ExpectQuestion(platform::Answer::No, SettingsServices().TranslatorText(2700002));
  Popup(ItemIn("Dashkart", "CAN-In"), "&Paste");
  ExpectNothingOfTheRun(programBefore, deviceBefore);
  EXPECT_EQ(program->Sim().Logger(1).Setting().Field("304", "4", 0), "CAN#0");
  EXPECT_EQ(program->Sim().Logger(1).Setting().Field("306", "1", 2), "C1");
}

// "Send to" from Simkart's grid, set back by a failure: Speed (16 bits)
// lands on Dashkart's CAN#0 first; then
//  - Torque (32 bits) would need two 16-bit channels: No;
//  - or, with only CAN#0 free (CAN#1 to CAN#5 receive 300h to 304h), Rpm
//    finds no free CAN channel on the bus (text 3200300; Dashkart has one
//    bus, so no move window).
// The fault: the channels were set back, but Speed's change report stayed:
// Apply was offered and Dashkart marked.
struct SendCase {
  const char* name;
  const char* second;  // the row selected after Speed
  bool fullBus;
};

class SendToSetBackRoad : public EarlyEndRoad {
 protected:
  std::string Target() override {
    loggersim::SettingStore s;
    s.Load(TargetLogger());
    if (fullBus)
      for (int i = 1; i < 6; ++i) s.SetHexField("30" + std::to_string(4 + i), "2", 0, 0x300 + i - 1);
    return s.PartText(0);
  }
  bool fullBus = false;
};

TEST_P(SendToSetBackRoad, SetBackSendsReportNoChange) {
  const SendCase cases[] = {{"PairAnsweredNo", "Torque", false}, {"FullBus", "Rpm", true}};
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fullBus) {
      // A window of its own on the full bus.
      program.reset();
      fullBus = true;
      SetUp();
    }
    const std::string programBefore = ProgramText(), deviceBefore = DeviceText();
    ShowChannelsOf("Simkart");
    SortByName(true);
    ClickRow("Speed");
    ClickRow(c.second, Qt::ControlModifier);
    road::WhenShown destination(road::Named("fAskSendToDestination"),
                                [&](QWidget* w) { road::ClickButton(road::ButtonOf(w, "&OK")); });
    if (c.fullBus)
      program->Ui().ExpectMessage("There is no free CAN channel left on the chosen bus of Dashkart");
    else
      program->Ui().ExpectQuestion(platform::Answer::No, SettingsServices().TranslatorText(2700002));
    GridPopup(c.second, "&Send to");
    EXPECT_TRUE(destination.Done());
    ExpectNothingOfTheRun(programBefore, deviceBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, CompleteCopyRefusedRoad, ::testing::Values(SimLink::Tcp),
                         [](const auto&) { return std::string("Tcp"); });
INSTANTIATE_TEST_SUITE_P(Roads, ChannelClassStoppedRoad, ::testing::Values(SimLink::Tcp),
                         [](const auto&) { return std::string("Tcp"); });
INSTANTIATE_TEST_SUITE_P(Roads, SendToSetBackRoad, ::testing::Values(SimLink::Tcp),
                         [](const auto&) { return std::string("Tcp"); });

INSTANTIATE_TEST_SUITE_P(Roads, ChannelPasteRoad, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

INSTANTIATE_TEST_SUITE_P(Roads, SendToBlockWithoutId, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

INSTANTIATE_TEST_SUITE_P(Roads, PasteOntoAnotherLogger, ::testing::Values(SimLink::Tcp),
                         [](const auto& info) { return road::LinkName(info.param); });
INSTANTIATE_TEST_SUITE_P(Roads, PasteOnDisplayOutput, ::testing::Values(SimLink::Tcp),
                         [](const auto& info) { return road::LinkName(info.param); });
INSTANTIATE_TEST_SUITE_P(Roads, GridPasteStopped, ::testing::Values(SimLink::Tcp),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace ChannelPasteRoadTestFile
