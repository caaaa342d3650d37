#pragma once
// The main window on a rich kit bus, as the whole-window road tables drive
// it: the rich setting at 0x11 ("Rich Logger"), a module and a display; what
// the devices and the program then hold as text, the clicks that reach a
// page or a dialog, and a board made with one instrument whose dialog is
// opened again.
#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/interface/InterfaceEdit.h"
#include "gauges/AbGraphicControl.h"
#include "live/forms/InstrumentBoard.h"
#include "live/forms/ObInsMeter.h"
#include "settings/SettingTextWriter.h"
#include "tests/road/GridInput.h"
#include "tests/road/HeldSettings.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace richbus {

using testsupport::ProgramWindow;

// The rich setting at 0x11 ("Rich Logger"), a module of the kit system at
// 0x21 ("Modkart") and a display at 0xF3.
inline std::vector<std::string> KitBus() {
  loggersim::SettingStore rich, module, display;
  rich.Load(simfix::Ldd("rich.LDD"));
  module.Load(testsupport::SimkartLogger());
  module.SetHexField("200", "5", 0, 0x21);
  module.SetHexField("200", "4", 3, 0x2121);
  module.SetField("200", "1", 0, "Modkart");
  display.Load(simfix::Ldd("display.LDD"));
  return {rich.PartText(0), module.PartText(0), display.PartText(0)};
}

// The channels of the rich setting, one of each kind, in their order, as
// the tree shows them (the second PID channel heads its branch by name).
inline const char* const kChannels[] = {"01 Speed", "02 Pressure", "03 InA",   "04 InB",    "05 OutA",
                                 "06 OutB",  "07 Count",    "08 Event", "09 Lamp",   "10 Laptime",
                                 "11 Calc",  "12 Memory",   "13 Alarm", "14 Pid",    "Pid2"};

// The channel's name, as the grid shows it.
inline std::string ChannelName(const std::string& shown) {
  return shown.size() > 3 && shown[2] == ' ' ? shown.substr(3) : shown;
}

using road::DeviceHolds;
using road::Differences;
using road::ProgramHolds;
using road::Steady;

using road::TreeShown;

// The tree item whose text is exactly `text`.
inline QTreeWidgetItem* Exactly(ProgramWindow& p, const QString& text) {
  return p.FindItem([&](QTreeWidgetItem* i) { return i->text(0) == text; });
}

inline void ClickNode(ProgramWindow& p, const QString& text) {
  QTreeWidgetItem* item = Exactly(p, text);
  ASSERT_NE(item, nullptr) << text.toStdString() << TreeShown(p);
  road::ClickItem(p.Main().LoggerTree(), item);
  road::Settle();
}

// The tree item with this text below the rich logger's node.
inline QTreeWidgetItem* RichNode(ProgramWindow& p, const QString& text) {
  return p.FindItem([&](QTreeWidgetItem* i) {
    if (i->text(0) != text) return false;
    for (QTreeWidgetItem* up = i->parent(); up; up = up->parent())
      if (up->text(0).startsWith("Rich Logger")) return true;
    return false;
  });
}

inline void ClickRich(ProgramWindow& p, const QString& text) {
  QTreeWidgetItem* item = RichNode(p, text);
  ASSERT_NE(item, nullptr) << text.toStdString() << TreeShown(p);
  road::ClickItem(p.Main().LoggerTree(), item);
  road::Settle();
}

// A modal window shown by the program: found when it shows; `act` looks at
// it and closes it (OK). A window that never shows fails the row.
inline void When(const QString& name, std::function<void(QWidget*)> act, const std::function<void()>& open) {
  road::WhenShown hand(road::Named(name), std::move(act));
  open();
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return hand.Done(); }, 15000)) << name.toStdString()
                                                                                       << " did not show";
  road::Settle();
}

// OK, as a user presses it; a window that OK does not close fails the row
// and is closed, so that no row waits for a user who is not there.
inline void PressOk(QWidget* w) {
  road::AnswerWatch watch(w, "OK");
  road::ClickButton(road::ButtonOf(w, "&OK"));
}

// The popup of the grid row that shows the channel (its name cell clicked
// first, as a user selects the row), entry `entry`.
inline void GridRowPopup(ProgramWindow& p, const std::string& channel, const QString& entry) {
  ClickRich(p, "Channels");
  TChannelGridFrame* grid = p.Main().ChannelGridFrame();
  const QPoint at = road::ClickGridChannel(grid, channel);
  ASSERT_FALSE(at.isNull());
  road::ClickPopupAt(grid->Grid()->viewport(), at, entry);
}

// The interface editor on the rich logger's interface `bus`.
inline void ShowInterface(ProgramWindow& p, const QString& bus) {
  QTreeWidgetItem* node = p.FindItem([&](QTreeWidgetItem* i) {
    return i->text(0) == bus && i->parent() && i->parent()->text(0) == "Interfaces";
  });
  ASSERT_NE(node, nullptr) << bus.toStdString() << TreeShown(p);
  road::ClickItem(p.Main().LoggerTree(), node);
  road::Settle();
  ASSERT_NE(fInterfaceEdit, nullptr);
  ASSERT_TRUE(fInterfaceEdit->isVisible());
}

// What the board keeps of its instruments: its board file.
inline std::string BoardFileText(TfInstrumentBoard& board, const std::string& file) {
  EXPECT_TRUE(board.SaveFile(file)) << file;
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A board of the rich logger with one instrument of `type`, made as a user
// makes it (dropped from the toolbar, its dialog filled by `fill`); its
// dialog then opened again with a double click and handled by `again`: the
// board file before and after `again`.
inline std::pair<std::string, std::string> InstrumentReopened(ProgramWindow& p, int type, const QString& dialog,
                                                              std::function<void(QWidget*)> fill,
                                                              std::function<void(QWidget*)> again) {
  ClickNode(p, "Rich Logger");
  bool shown = false;
  const std::string before = p.Home().Path("before.BRD"), after = p.Home().Path("after.BRD");
  std::string kept, keptAfter;
  road::WhenShown board(road::Named("fInstrumentBoard"), [&](QWidget* w) {
    shown = true;
    auto* b = static_cast<TfInstrumentBoard*>(w);
    {
      road::WhenShown made(road::Named(dialog), fill);
      road::DropInstrument(w, type);
      testsupport::ProcessEventsUntil([&] { return made.Done(); }, 10000);
      EXPECT_TRUE(made.Done()) << dialog.toStdString() << " did not show for the new instrument";
    }
    road::Settle();
    if (b->Instruments().empty()) {
      ADD_FAILURE() << "no instrument of type " << type << " was made";
      w->close();
      return;
    }
    kept = BoardFileText(*b, before);
    QWidget* instrument = b->Instruments().front().Instrument;
    When(dialog, again, [&] { QTest::mouseDClick(instrument, Qt::LeftButton, {}, instrument->rect().center()); });
    keptAfter = BoardFileText(*b, after);
    w->close();
  });
  road::ClickMenuBar(&p.Main(), {"&View", "Software-Dashboard", "Create &New"});
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return board.Done(); }, 15000));
  EXPECT_TRUE(shown) << "no board showed";
  return {kept, keptAfter};
}

// A channel picked in the single-channel instrument dialog, then OK.
inline std::function<void(QWidget*)> PickMeterChannel(const QString& channel) {
  return [channel](QWidget* w) {
    road::PickFromList(static_cast<TfObIns_Meter*>(w)->ChannelBox, channel);
    PressOk(w);
  };
}

// Until the tree shows every device named and no search runs.
inline void WaitForBus(ProgramWindow& p, const std::vector<QString>& names) {
  ASSERT_TRUE(testsupport::ProcessEventsUntil(
      [&] {
        for (const QString& n : names)
          if (!Exactly(p, n)) return false;
        return !InSearch;
      },
      60000))
      << TreeShown(p);
  road::Settle();
}

// The main window on the loggers of `options`, their live values steady (what
// a grid shows stays as it was), once the tree shows each of `names` and the
// search rests. A kit system's tree shows its devices without their
// channels.
inline void OpenOnBus(std::unique_ptr<ProgramWindow>& program, const testsupport::ProgramWindowOptions& options,
                      bool kit, const std::vector<QString>& names) {
  program = std::make_unique<ProgramWindow>(options);
  ProgramWindow& p = *program;
  for (std::size_t i = 0; i < p.Sim().LoggerCount(); ++i)
    p.Sim().Logger(i).SetSignal(
        [](int position, std::uint64_t) { return 100u * static_cast<std::uint32_t>(position + 1); });
  p.Main().resize(1280, 960);
  if (!kit) {
    ASSERT_TRUE(p.WaitForLogger()) << TreeShown(p);
  }
  WaitForBus(p, names);
}

}  // namespace richbus
