#include "live/ShortcutConversion.h"

#include <array>

namespace {

struct TKeyName {
  int Vk;
  Qt::Key Key;
  const char* Name;
};

// Keys other than letters, digits and function keys.
constexpr std::array<TKeyName, 20> kNamedKeys{{
    {0x08, Qt::Key_Backspace, "BkSp"},  {0x09, Qt::Key_Tab, "Tab"},
    {0x0D, Qt::Key_Return, "Enter"},    {0x1B, Qt::Key_Escape, "Esc"},
    {0x20, Qt::Key_Space, "Space"},     {0x21, Qt::Key_PageUp, "PgUp"},
    {0x22, Qt::Key_PageDown, "PgDn"},   {0x23, Qt::Key_End, "End"},
    {0x24, Qt::Key_Home, "Home"},       {0x25, Qt::Key_Left, "Left"},
    {0x26, Qt::Key_Up, "Up"},           {0x27, Qt::Key_Right, "Right"},
    {0x28, Qt::Key_Down, "Down"},       {0x2D, Qt::Key_Insert, "Ins"},
    {0x2E, Qt::Key_Delete, "Del"},      {0x6A, Qt::Key_Asterisk, "Num *"},
    {0x6B, Qt::Key_Plus, "Num +"},      {0x6D, Qt::Key_Minus, "Num -"},
    {0x6E, Qt::Key_Period, "Num Del"},  {0x6F, Qt::Key_Slash, "Num /"},
}};

// The Qt key of a virtual-key code, Qt::Key_unknown when there is none.
Qt::Key VkToKey(int vk) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + (vk - 'A'));
  if (vk >= '0' && vk <= '9') return static_cast<Qt::Key>(Qt::Key_0 + (vk - '0'));
  if (vk >= 0x70 && vk <= 0x87) return static_cast<Qt::Key>(Qt::Key_F1 + (vk - 0x70));
  for (const auto& k : kNamedKeys)
    if (k.Vk == vk) return k.Key;
  return Qt::Key_unknown;
}

int KeyToVk(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  if (key == Qt::Key_Enter) return 0x0D;
  if (key == Qt::Key_Backtab) return 0x09;
  for (const auto& k : kNamedKeys)
    if (k.Key == key) return k.Vk;
  return 0;
}

std::string KeyName(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
  if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x70 + 1);
  for (const auto& k : kNamedKeys)
    if (k.Vk == vk) return k.Name;
  return {};
}

bool OnlyKnownBits(int shortCut) {
  return (shortCut & ~(0xFF | kShortCutShift | kShortCutCtrl | kShortCutAlt)) == 0;
}

}  // namespace

QKeySequence ShortCutToKeySequence(int shortCut) {
  if (shortCut == 0 || !OnlyKnownBits(shortCut)) return {};
  const Qt::Key key = VkToKey(shortCut & 0xFF);
  if (key == Qt::Key_unknown) return {};
  Qt::KeyboardModifiers mods;
  if (shortCut & kShortCutShift) mods |= Qt::ShiftModifier;
  if (shortCut & kShortCutCtrl) mods |= Qt::ControlModifier;
  if (shortCut & kShortCutAlt) mods |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(mods, key));
}

int KeySequenceToShortCut(const QKeySequence& seq) {
  if (seq.isEmpty()) return 0;
  const QKeyCombination chord = seq[0];
  const int vk = KeyToVk(chord.key());
  if (vk == 0) return 0;
  int value = vk;
  const Qt::KeyboardModifiers mods = chord.keyboardModifiers();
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
  if (shortCut & kShortCutShift) text += "Shift+";
  if (shortCut & kShortCutCtrl) text += "Ctrl+";
  if (shortCut & kShortCutAlt) text += "Alt+";
  return text + name;
}

bool IsAcceptableHotKey(int shortCut) {
  return (shortCut & (kShortCutShift | kShortCutCtrl | kShortCutAlt)) != kShortCutAlt;
}
