/*
 * Builds status texts from plain values, so the caller supplies whatever depends on the window,
 * such as the Fits test for the available width.
 */
#include "app/StatusTexts.h"

#include <vector>

#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

std::string DeviceNameOfAddress(int a) {
  // Folds the address ranges into one index from 0 to 47, from which the name follows. Address 34
  // becomes 17, "Slave 15"; 241 becomes 47, "Dashboard 15"; 255 becomes 33, "Dashboard 1". Address
  // 100 stays 100, matches no name and gives "0x64".
  int index = a;
  if (a >= 17 && a <= 31) index = a - 16;
  else if (a >= 33 && a <= 47) index = a - 17;
  else if (a == 49) index = 31;
  else if (a == 65) index = 32;
  else if (a >= 241 && a <= 255) index = 288 - a;
  if (index == 0) return "Default";
  if (index == 1) return "Master 1";
  if (index >= 2 && index <= 15) return "Slave " + IntToText(index - 1);
  if (index == 16) return "Master 2";
  if (index >= 17 && index <= 30) return "Slave " + IntToText(index - 2);
  if (index == 31) return "Master 3";
  if (index == 32) return "Master 4";
  if (index >= 33 && index <= 47) return "Dashboard " + IntToText(index - 32);
  return "0x" + IntToHexText(a & 0xFF, 2);
}

std::string PortStatusText(const std::string& WincomPort, const TPortSet& Present, bool Serial, bool Tcp) {
  std::string text;
  if (Serial) {
    const std::string list = Trim(WincomPort);
    std::string ports;
    const std::size_t words = WordCount(list, ",");
    for (std::size_t w = 1; w <= words; ++w) {
      const std::string word = Trim(ExtractWord(w, list, ","));
      if (word.empty()) continue;
      const int n = TextToInt(word);
      // The range is checked before the set is asked; a number outside it counts as not present.
      const bool present = n >= 0 && n < static_cast<int>(Present.size()) && Present.test(static_cast<std::size_t>(n));
      ports += word + (present ? "," : "!!!,");
    }
    // Drops the comma after the last port: "3, 7" with only 3 present gives "on COM3,7!!!".
    if (!ports.empty()) ports.pop_back();
    text = "on COM" + ports;
  }
  if (Tcp) text = text.empty() ? "TCP" : text + " \\ TCP";
  return text;
}

std::string FirstPanelText(bool FullLogIn, const std::string& PortText, const std::string& ModeText) {
  return std::string(FullLogIn ? "Full LogIn " : "Smart LogIn ") + PortText + "  " + ModeText;
}

std::string EventPanelText(const std::string& EventFolder, const std::function<bool(const std::string&)>& Fits) {
  std::string folder = EventFolder;
  if (!folder.empty()) folder.pop_back();
  std::string text = "Event: " + folder;
  // Without a Fits function the full text is returned.
  if (!Fits || Fits(text)) return text;
  // Words with their separators, so the path keeps its own "/" or "\".
  std::vector<std::string> words(1);
  std::vector<char> seps;
  for (char c : folder) {
    if (c == '/' || c == '\\') {
      seps.push_back(c);
      words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  auto join = [&] {
    std::string out = words[0];
    for (std::size_t i = 1; i < words.size(); ++i) out += std::string(1, seps[i - 1]) + words[i];
    return "Event: " + out;
  };
  // The first two words always stay. "C:/Data/Race/Day1/" first becomes "C:/Data/. ./Day1", then
  // "C:/Data/. ./. .". If that is still too long, it is returned anyway.
  for (std::size_t i = 2; i < words.size(); ++i) {
    words[i] = ". .";
    text = join();
    if (Fits(text)) break;
  }
  return text;
}
