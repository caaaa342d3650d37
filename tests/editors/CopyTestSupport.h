#pragma once
// Two device objects with hand-made settings, scripted copy prompts, a
// scripted message service and recorded main-window reports, for the tests
// of the setting copy.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/CopyRunState.h"
#include "editors/interface/CopyPrompts.h"
#include "editors/interface/CopySett.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"

// The hand-written settings of the byte-position and kept-field tests, and
// where a test takes them from: the file, or the simulated logger holding it.
inline std::string PositionsFixturePath(const std::string& name) {
  return std::string(TELVANO_FIXTURES) + "/positions/" + name;
}
inline std::string PositionsFixtureText(const std::string& name) {
  return testsupport::ReadFile(PositionsFixturePath(name));
}
enum class SettingRoad { File, Device };

// Answers the copy prompts from queues; a question without a queued answer
// fails the test.
class ScriptedCopyPrompts : public TCopyPrompts {
 public:
  ScriptedCopyPrompts() { SetCopyPrompts(this); }
  ~ScriptedCopyPrompts() override { SetCopyPrompts(nullptr); }

  bool AskTempCompOverWrite(const TLoggerChannel& n, const TLoggerChannel& o) override {
    temp.emplace_back(n.Name.Name.str(), o.Name.Name.str());
    return Take(tempAnswers, "temperature compensation");
  }
  bool AskCrossCompOverWrite(const TLoggerChannel& n, const TLoggerChannel& o) override {
    cross.emplace_back(n.Name.Name.str(), o.Name.Name.str());
    return Take(crossAnswers, "cross compensation");
  }
  TAskCopyDropAnswer AskCopyDrop() override {
    ++copyDropAsked;
    if (copyDrop.empty()) {
      ADD_FAILURE() << "unexpected transfer-or-copy question";
      return cdaCancel;
    }
    const TAskCopyDropAnswer a = copyDrop.front();
    copyDrop.pop_front();
    return a;
  }
  bool ConfirmCopyDifferentFirmware(const std::string& text) override {
    firmwareTexts.push_back(text);
    return Take(firmwareAnswers, "firmware confirmation");
  }
  bool DoNotConfirmCopyOfDifferentFirmware() override { return doNotConfirm; }
  bool AskCanPortCopySource(TBasicLogger&, TBasicLogger&, int& port) override {
    ++portAsked;
    if (ports.empty()) {
      ADD_FAILURE() << "unexpected port question";
      port = -1;
      return false;
    }
    port = ports.front();
    ports.pop_front();
    return port >= 0;
  }
  // Writes the scripted identifier into the slot, as the editor's OK does.
  bool EditInterfaceModal(TBasicLogger& logger, int interfaceIndex, int index, int& identifier) override {
    edits.emplace_back(interfaceIndex, index);
    if (editIds.empty()) {
      ADD_FAILURE() << "unexpected interface editor";
      return false;
    }
    const int id = editIds.front();
    editIds.pop_front();
    if (id <= 0) return false;
    auto& i = logger.Setting.InterfaceSetting[static_cast<std::size_t>(interfaceIndex)].Data;
    if (auto* can = std::get_if<TCanInterface>(&i.Additional)) can->SendIds[static_cast<std::size_t>(index)] = id;
    identifier = id;
    return true;
  }
  bool ShowMoveCanChannels(TBasicLogger&, int left, int right, bool) override {
    moves.emplace_back(left, right);
    return Take(moveAnswers, "move window");
  }

  std::deque<bool> tempAnswers, crossAnswers, firmwareAnswers, moveAnswers;
  std::deque<TAskCopyDropAnswer> copyDrop;
  std::deque<int> ports, editIds;
  std::vector<std::pair<std::string, std::string>> temp, cross;
  std::vector<std::string> firmwareTexts;
  std::vector<std::pair<int, int>> edits, moves;
  int copyDropAsked = 0, portAsked = 0;
  bool doNotConfirm = false;

 private:
  static bool Take(std::deque<bool>& q, const char* what) {
    if (q.empty()) {
      ADD_FAILURE() << "unexpected " << what;
      return false;
    }
    const bool a = q.front();
    q.pop_front();
    return a;
  }
};

class CopyTest : public testing::Test {
 protected:
  CopyTest() : ui([this](const std::string& d) { unexpected.push_back(d); }) {
    CopyRunState() = TCopyRunState{};
    ResetCopyState();
    for (TBasicLogger* l : {&a, &b}) {
      l->Setting.ChannelSetting.emplace();
      l->Setting.LoggerSetting.SamplingRate = 1000;
      l->Setting.LoggerRead = true;
    }
    a.SetLoggerName("Source");
    b.SetLoggerName("Dest");
  }
  ~CopyTest() override { EXPECT_TRUE(unexpected.empty()) << unexpected.front(); }

  // A channel appended to the logger: number, place in the raw record
  // (2 bytes per channel unless given), owner and the device's base rate.
  static T_Channel& Add(TBasicLogger& l, std::int32_t typ, const std::string& name, std::int32_t resolution = 16,
                        std::int32_t subTyp = 0, int pos = -1) {
    T_Channels& c = *l.Setting.ChannelSetting;
    const int n = c.Count();
    c.SetLength(n + 1);
    T_Channel& ch = *c[n];
    TLoggerChannel& d = ch.Data;
    d.Status.Typ = typ;
    d.Status.SubTyp = subTyp;
    d.Status.Resolution = resolution;
    d.Status.MainSampling = l.Setting.LoggerSetting.SamplingRate;
    d.Status.Sampling = 10;
    d.Name.Name = name;
    d.User.ChannelNr = n + 1;
    d.User.PosInRARecord = pos >= 0 ? pos : n * 2;
    d.Calc.Multi = 1;
    d.Calc.Divi = 1;
    d.Calc.Calibration = TCalibration{1, 0, 0, 1};
    d.MyLogger = &l;
    return ch;
  }
  static TLoggerChannel& D(TBasicLogger& l, int i) { return (*l.Setting.ChannelSetting)[i]->Data; }

  // The 1046 codes posted, in order.
  std::vector<std::int64_t> Codes() const {
    std::vector<std::int64_t> codes;
    for (const auto& [msg, w, l] : services.Posted)
      if (msg == 1046) codes.push_back(w);
    return codes;
  }
  int CountCode(std::int64_t code) const {
    int n = 0;
    for (std::int64_t c : Codes()) n += c == code;
    return n;
  }
  // Texts of the message boxes and questions shown so far.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& s : ui.History()) texts.push_back(s.text);
    return texts;
  }

  TestSettingsServices services;
  std::vector<std::string> unexpected;
  platform::ScriptedUi ui;
  platform::ScopedUi scopedUi{ui};
  ScriptedCopyPrompts prompts;
  TBasicLogger a{nullptr, 1, false};
  TBasicLogger b{nullptr, 2, false};
};
