/*
 * Converts keyboard shortcuts between an integer form, Qt key sequences and display text. The
 * integer holds a Windows virtual-key code in its low byte and modifier flags above it. Letters,
 * digits and function keys are computed from their code ranges; the rest is looked up in one table
 * that serves all three directions, so a key added there is known to each of them. Input that
 * cannot be converted yields an empty sequence, an empty text or 0.
 */
#include "live/ShortcutConversion.h"

#include <array>

namespace {

// One Qt key may stand in two entries, such as Key_Plus for 0x6B and 0xBB; Keypad tells them
// apart.
struct TKeyName {
  int Vk;
  Qt::Key Key;
  bool Keypad;
  const char* Name;
};

// Keys other than letters, digits and function keys. The keypad's keys
// have codes of their own; the main keyboard's "+", ",", "-", "." and "/"
// are the OEM keys (0xBB ... 0xBF).
constexpr std::array<TKeyName, 25> kNamedKeys{{
    {0x08, Qt::Key_Backspace, false, "BkSp"}, {0x09, Qt::Key_Tab, false, "Tab"},
    {0x0D, Qt::Key_Return, false, "Enter"},   {0x1B, Qt::Key_Escape, false, "Esc"},
    {0x20, Qt::Key_Space, false, "Space"},    {0x21, Qt::Key_PageUp, false, "PgUp"},
    {0x22, Qt::Key_PageDown, false, "PgDn"},  {0x23, Qt::Key_End, false, "End"},
    {0x24, Qt::Key_Home, false, "Home"},      {0x25, Qt::Key_Left, false, "Left"},
    {0x26, Qt::Key_Up, false, "Up"},          {0x27, Qt::Key_Right, false, "Right"},
    {0x28, Qt::Key_Down, false, "Down"},      {0x2D, Qt::Key_Insert, false, "Ins"},
    {0x2E, Qt::Key_Delete, false, "Del"},     {0x6A, Qt::Key_Asterisk, true, "Num *"},
    {0x6B, Qt::Key_Plus, true, "Num +"},      {0x6D, Qt::Key_Minus, true, "Num -"},
    {0x6E, Qt::Key_Period, true, "Num Del"},  {0x6F, Qt::Key_Slash, true, "Num /"},
    {0xBB, Qt::Key_Plus, false, "+"},         {0xBC, Qt::Key_Comma, false, ","},
    {0xBD, Qt::Key_Minus, false, "-"},        {0xBE, Qt::Key_Period, false, "."},
    {0xBF, Qt::Key_Slash, false, "/"},
}};

// The Qt key of a virtual-key code (and whether it lies on the keypad),
// Qt::Key_unknown when there is none.
Qt::Key VkToKey(int vk, bool& keypad) {
  keypad = false;
  if (vk >= 'A' && vk <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + (vk - 'A'));
  if (vk >= '0' && vk <= '9') return static_cast<Qt::Key>(Qt::Key_0 + (vk - '0'));
  // Keypad digits share Qt's digit keys and differ only by the flag: 0x65 becomes Key_5 with
  // keypad set.
  if (vk >= 0x60 && vk <= 0x69) {
    keypad = true;
    return static_cast<Qt::Key>(Qt::Key_0 + (vk - 0x60));
  }
  // 24 consecutive codes, F1 to F24; 0x74 is F5.
  if (vk >= 0x70 && vk <= 0x87) return static_cast<Qt::Key>(Qt::Key_F1 + (vk - 0x70));
  for (const auto& k : kNamedKeys)
    if (k.Vk == vk) {
      keypad = k.Keypad;
      return k.Key;
    }
  return Qt::Key_unknown;
}

int KeyToVk(int key, bool keypad) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? 0x60 : '0') + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  // Qt has separate keys for the keypad's Enter and the main Return, but both share one code here,
  // so converting back gives Return.
  if (key == Qt::Key_Enter) return 0x0D;
  // Qt reports Shift+Tab as Backtab; the Shift flag is added separately by the caller.
  if (key == Qt::Key_Backtab) return 0x09;
  // The keypad's arrows, Home, Ins ... are the main keys' codes; a main
  // key never takes a keypad code ("*" has none of its own).
  int main = 0;
  // An entry on the same side of the keyboard wins at once. Otherwise only a keypad key may fall
  // back to the main entry: keypad Home gives 0x24, while a main "*" gives 0.
  for (const auto& k : kNamedKeys) {
    if (k.Key != key) continue;
    if (k.Keypad == keypad) return k.Vk;
    if (!k.Keypad && main == 0) main = k.Vk;
  }
  return keypad ? main : 0;
}

std::string KeyName(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
  if (vk >= 0x60 && vk <= 0x69) return "Num " + std::to_string(vk - 0x60);
  if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x70 + 1);
  for (const auto& k : kNamedKeys)
    if (k.Vk == vk) return k.Name;
  // Empty means the code has no name, which ShortCutToText passes on as empty text.
  return {};
}

bool OnlyKnownBits(int shortCut) {
  // A stray bit outside the key byte and the three modifiers rejects the whole value instead of
  // being silently dropped.
  return (shortCut & ~(0xFF | kShortCutShift | kShortCutCtrl | kShortCutAlt)) == 0;
}

}  // namespace

QKeySequence ShortCutToKeySequence(int shortCut) {
  if (shortCut == 0 || !OnlyKnownBits(shortCut)) return {};
  bool keypad = false;
  const Qt::Key key = VkToKey(shortCut & 0xFF, keypad);
  if (key == Qt::Key_unknown) return {};
  Qt::KeyboardModifiers mods;
  // Without this flag keypad "+" and main "+" would be the same sequence, and KeyToVk could not
  // find the way back to 0x6B.
  if (keypad) mods |= Qt::KeypadModifier;
  if (shortCut & kShortCutShift) mods |= Qt::ShiftModifier;
  if (shortCut & kShortCutCtrl) mods |= Qt::ControlModifier;
  if (shortCut & kShortCutAlt) mods |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(mods, key));
}

int KeySequenceToShortCut(const QKeySequence& seq) {
  if (seq.isEmpty()) return 0;
  // A sequence can hold several chords; only the first fits into the integer.
  const QKeyCombination chord = seq[0];
  const Qt::KeyboardModifiers mods = chord.keyboardModifiers();
  const int vk = KeyToVk(chord.key(), mods.testFlag(Qt::KeypadModifier));
  // Modifiers alone are no shortcut, so an unknown key discards them too.
  if (vk == 0) return 0;
  int value = vk;
  if (mods & Qt::ShiftModifier) value |= kShortCutShift;
  if (mods & Qt::ControlModifier) value |= kShortCutCtrl;
  if (mods & Qt::AltModifier) value |= kShortCutAlt;
  return value;
}

std::string ShortCutToText(int shortCut) {
  if (shortCut == 0 || !OnlyKnownBits(shortCut)) return {};
  const std::string name = KeyName(shortCut & 0xFF);
  if (name.empty()) return {};
  std::string text;
  // Fixed order whatever was pressed first: A with Ctrl and Shift reads "Shift+Ctrl+A".
  if (shortCut & kShortCutShift) text += "Shift+";
  if (shortCut & kShortCutCtrl) text += "Ctrl+";
  if (shortCut & kShortCutAlt) text += "Alt+";
  return text + name;
}

bool IsAcceptableHotKey(int shortCut) {
  // Refuses Alt as the sole modifier. Alt together with Shift or Ctrl passes, as does a key
  // without modifiers; the key itself is not examined, so 0 passes too.
  return (shortCut & (kShortCutShift | kShortCutCtrl | kShortCutAlt)) != kShortCutAlt;
}
