// The hot-key dialog of a dashboard template: its texts, the preset chord,
// Alt alone refused, one chord kept, and the value handed back whichever
// button closed it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>

#include <string>

#include "live/ShortcutConversion.h"
#include "live/forms/HotKey.h"
#include "tests/live/LiveApp.h"

namespace HotKeyTestFile {


using liveapp::EnsureApp;

struct DialogScript {
  explicit DialogScript(std::function<int(QDialog&)> f) : previous(RunHotKeyDialog) { RunHotKeyDialog = std::move(f); }
  ~DialogScript() { RunHotKeyDialog = previous; }
  std::function<int(QDialog&)> previous;
};

// One key pressed and released in the field, the focus left where it is.
void TypeChord(TfHotKey& f, int key, Qt::KeyboardModifiers mods) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QCoreApplication::sendEvent(f.HotKeyEdit(), &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QCoreApplication::sendEvent(f.HotKeyEdit(), &release);
}

TEST(HotKeyDialog, TextsPresetAndOk) {
  EnsureApp();
  DialogScript script([](QDialog& d) {
    auto& f = static_cast<TfHotKey&>(d);
    EXPECT_EQ(f.windowTitle(), "Change Hotkey for Software Dashboard");
    EXPECT_EQ(f.NameLabel()->text(), "Race");
    EXPECT_TRUE(f.NameLabel()->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(f.HotKeyEdit()->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(f.OkButton()->text(), "&OK");
    EXPECT_EQ(f.CancelButton()->text(), "&Cancel");
    // Alt alone is refused: the field keeps Ctrl+R.
    f.HotKeyEdit()->setKeySequence(QKeySequence(Qt::ALT | Qt::Key_F));
    EXPECT_EQ(f.HotKey(), 0x4052);
    EXPECT_EQ(f.HotKeyEdit()->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_R));
    // Ctrl+Alt is fine; a second chord is dropped.
    f.HotKeyEdit()->setKeySequence(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_F),
                                                QKeyCombination(Qt::Key_G)));
    EXPECT_EQ(f.HotKey(), 0xC046);
    EXPECT_EQ(f.HotKeyEdit()->keySequence(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    f.OkButton()->click();
    return f.result();
  });
  int key = 0x4052;  // Ctrl+R
  EXPECT_TRUE(AskHotKey("Race", key));
  EXPECT_EQ(key, 0xC046);
}

TEST(HotKeyDialog, CancelStillHandsTheFieldBack) {
  EnsureApp();
  DialogScript script([](QDialog& d) {
    auto& f = static_cast<TfHotKey&>(d);
    f.HotKeyEdit()->setKeySequence(QKeySequence(Qt::Key_F6));
    f.CancelButton()->click();
    return f.result();
  });
  int key = 0;
  EXPECT_FALSE(AskHotKey("Track", key));
  EXPECT_EQ(key, 0x75);
}

// Typed into the field: Ctrl with the keypad's "+" is "Num +" (0x406B),
// with the main keyboard's "+" the OEM key (0x40BB).
TEST(HotKeyDialog, KeypadPlusAndMainPlusStayApart) {
  EnsureApp();
  struct Row {
    Qt::KeyboardModifiers mods;
    int key;
    int value;
  } rows[] = {{Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus, 0x406B},
              {Qt::ControlModifier, Qt::Key_Plus, 0x40BB},
              {Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_7, 0x4067},
              {Qt::ControlModifier, Qt::Key_7, 0x4037}};
  for (const Row& r : rows) {
    TfHotKey f;
    TypeChord(f, r.key, r.mods);
    // The entry ends as the focus goes on to the buttons.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(f.HotKeyEdit(), &out);
    EXPECT_EQ(f.HotKey(), r.value) << r.key << " " << r.mods.toInt();
    // Shown again as the chord it is.
    f.SetHotKey(f.HotKey());
    EXPECT_EQ(KeySequenceToShortCut(f.HotKeyEdit()->keySequence()), r.value) << r.key;
  }
}

// A chord typed and the dialog closed before the field ended its entry
// (no focus change reached it, the second's wait not over): the value is
// the chord the field shows, whichever button closed it; the field's late
// end of the entry as the dialog goes keeps the keypad's chord.
TEST(HotKeyDialog, AChordTypedJustBeforeClosingIsTaken) {
  EnsureApp();
  struct Row {
    const char* button;
    Qt::KeyboardModifiers mods;
    int key;
    int value;
  } rows[] = {{"ok", Qt::ControlModifier, Qt::Key_F5, 0x4074},
              {"cancel", Qt::ControlModifier, Qt::Key_F5, 0x4074},
              {"ok", Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus, 0x406B}};
  for (const Row& r : rows) {
    TfHotKey f;
    TypeChord(f, r.key, r.mods);
    (std::string(r.button) == "ok" ? f.OkButton() : f.CancelButton())->click();
    EXPECT_EQ(f.HotKey(), r.value) << r.button << " " << r.key;
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(f.HotKeyEdit(), &out);
    EXPECT_EQ(f.HotKey(), r.value) << "after the field's own end " << r.key;
  }
}

TEST(HotKeyDialog, AltAloneIsNoAcceptableChord) {
  struct Row {
    int value;
    bool ok;
  } rows[] = {{0, true}, {0x41, true}, {0x8041, false}, {0xC041, true}, {0xA041, true}, {0x2041, true}, {0x8000, false}};
  for (const Row& r : rows) EXPECT_EQ(IsAcceptableHotKey(r.value), r.ok) << r.value;
  EnsureApp();
  TfHotKey f;
  f.SetHotKey(0x8041);  // refused as a preset too
  EXPECT_EQ(f.HotKey(), 0);
}


}  // namespace HotKeyTestFile
