// Copy runs that end early: a refused check, a No or Cancel to a question,
// a full destination. Each leaves the destination's whole setting as it
// was (its settings text, interfaces and tables included) and leaves no
// change report for the main window, so that neither a tree mark nor Apply
// is offered and a later Apply sends nothing of the run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "editors/interface/SendTo.h"
#include "settings/SettingTextWriter.h"
#include "tests/editors/CopyTestSupport.h"

namespace CopyEarlyEndTestFile {

// The transfer prompts' Cancel: the run stops.
class CancellingPrompts : public ScriptedCopyPrompts {
 public:
  bool AskTempCompOverWrite(const TLoggerChannel& n, const TLoggerChannel& o) override {
    temp.emplace_back(n.Name.Name.str(), o.Name.Name.str());
    CopyRunState().CopyAborted = true;
    return false;
  }
};

class EarlyEnd;

struct EarlyEndCase {
  const char* name;
  // Builds both devices and scripts the answers.
  std::function<void(EarlyEnd&)> setup;
  // Runs the copy; true when it reports a run that completed.
  std::function<bool(EarlyEnd&)> run;
};

class EarlyEnd : public CopyTest, public testing::WithParamInterface<EarlyEndCase> {
 public:
  using CopyTest::Add;
  using CopyTest::D;
  TBasicLogger& Source() { return a; }
  TBasicLogger& Dest() { return b; }
  platform::ScriptedUi& Ui() { return ui; }
  ScriptedCopyPrompts& Prompts() { return cancelling ? *cancelling : prompts; }
  void CancelAtPrompts() { cancelling = std::make_unique<CancellingPrompts>(); }
  int Reports() const { return CountCode(1000) + CountCode(1005); }
  static T_Channel* C(TBasicLogger& l, int i) { return (*l.Setting.ChannelSetting)[i]; }

  // A CAN interface sending these identifiers at this rate.
  static void Can(TBasicLogger& l, std::int32_t baud, std::vector<std::int32_t> ids) {
    TInterface& i = AddInterface(l.Setting.InterfaceSetting, 1);
    i.Baudrate = baud;
    std::get<TCanInterface>(i.Additional).SendIds = std::move(ids);
  }
  // A table of the device; its usage count as given.
  static void Table(TBasicLogger& l, const char* name, std::int32_t usage) {
    TLoggerTable t;
    t.Name = name;
    t.Number = static_cast<std::int32_t>(l.Setting.TableSetting.size());
    t.UsageCounter = usage;
    l.Setting.TableSetting.push_back(t);
  }
  // A channel using table `tab` (Mode bit 0).
  static void OnTable(TLoggerChannel& c, int tab) {
    c.Status.Mode |= 1;
    c.Format.TabNr = tab;
  }
  static std::string Text(TBasicLogger& l) {
    std::string text;
    WriteSettingText(l.Setting, text);
    return text;
  }

 private:
  std::unique_ptr<CancellingPrompts> cancelling;
};

TEST_P(EarlyEnd, LeavesTheDestinationAsItWasAndReportsNoChange) {
  // Read whole: the settings text holds the channels, tables and interfaces.
  for (TBasicLogger* l : {&a, &b}) l->Setting.ChannelRead = l->Setting.InterfaceRead = l->Setting.TableRead = true;
  GetParam().setup(*this);
  const std::string before = Text(b);
  const TIntArray interfacesBefore = b.Setting.InterfaceSetting;
  const bool changedBefore = b.Setting.SettingChanged;
  EXPECT_FALSE(GetParam().run(*this)) << "the run says it ended early";
  EXPECT_EQ(Text(b), before);
  EXPECT_EQ(b.Setting.InterfaceSetting, interfacesBefore);
  EXPECT_EQ(b.Setting.SettingChanged, changedBefore);
  EXPECT_EQ(Reports(), 0) << "a change report of an undone run";
  EXPECT_EQ(ui.Pending(), 0u) << "every scripted answer asked for";
  EXPECT_EQ(services.Pushes, services.Pops);
}

bool Copy(EarlyEnd& t, int kind, int sourceIndex = -1, int destIndex = -1, bool flag = false) {
  return CopySetting(&t.Source(), &t.Dest(), kind, sourceIndex, destIndex, flag);
}
bool Send(EarlyEnd& t, std::vector<int> channels, int bus) {
  std::vector<T_Channel*> list;
  for (int i : channels) list.push_back(EarlyEnd::C(t.Source(), i));
  SendChannelsTo(t.Source(), t.Dest(), list, 0, bus);
  return !CopyRunState().CopyAborted;
}
// The sending device: its CAN port sends blocks 0 to 2 as 100h to 102h.
void SourceSends(EarlyEnd& t) {
  t.Source().Setting.LoggerSetting.Status.Mode = 0x40;
  EarlyEnd::Can(t.Source(), 500000, {0x100, 0x101, 0x102});
  CopyRunState().CanPortChosen = true;
}

const EarlyEndCase kCases[] = {
    // Source: Speed at 100/3 and Rpm at 25 of 100/s record together only
    // as oversamplings 3 and 4, which do not divide each other. Its CAN
    // runs at 500 kBaud sending 120h, 121h; the destination's at 250 kBaud
    // with 200h, 201h, and both its channels are off. The whole copy ran,
    // interfaces included, before the rate check refused it.
    {"CompleteCopyRefusedForItsRates",
     [](EarlyEnd& t) {
       for (TBasicLogger* l : {&t.Source(), &t.Dest()}) {
         l->Setting.LoggerSetting.SamplingRate = 100;
         l->Setting.LoggerSetting.Memory.AnzBank = 1;
       }
       EarlyEnd::Add(t.Source(), ChTypAnalog, "Speed").Data.Status.Sampling = 100.0f / 3;
       EarlyEnd::Add(t.Source(), ChTypAnalog, "Rpm").Data.Status.Sampling = 25;
       for (int i = 0; i < 2; ++i) EarlyEnd::D(t.Source(), i).Status.Mode = 0x80;
       // Slots that can be switched on (SubTyp 80h).
       EarlyEnd::Add(t.Dest(), ChTypAnalog, "D0", 16, 0x80);
       EarlyEnd::Add(t.Dest(), ChTypAnalog, "D1", 16, 0x80);
       EarlyEnd::Can(t.Source(), 500000, {0x120, 0x121});
       EarlyEnd::Can(t.Dest(), 250000, {0x200, 0x201});
       t.Ui().ExpectMessage("cannot record together");
     },
     [](EarlyEnd& t) { return Copy(t, 1); }},
    // The CAN inputs A16, B32, C16 onto CAN#0 to CAN#3, CAN#2 using table
    // DTab0: A16 lands on CAN#0, then B32 would take two 16-bit channels
    // and the user says No. The first pass had freed CAN#2's table.
    {"ChannelClassStoppedByNoToTwoChannels",
     [](EarlyEnd& t) {
       EarlyEnd::Add(t.Source(), ChTypCanIn, "A16").Data.Params.P2 = 0x1000;
       EarlyEnd::Add(t.Source(), ChTypCanIn, "B32", 32, 0, 2).Data.Params.P2 = 0x2000;
       EarlyEnd::Add(t.Source(), ChTypCanIn, "C16", 16, 0, 6).Data.Params.P2 = 0x1000;
       for (int i = 0; i < 4; ++i) EarlyEnd::Add(t.Dest(), ChTypCanIn, "CAN#" + std::to_string(i));
       EarlyEnd::Table(t.Dest(), "DTab0", 1);
       EarlyEnd::OnTable(EarlyEnd::D(t.Dest(), 2), 0);
       t.Ui().ExpectQuestion(platform::Answer::No, "T2700002");
     },
     [](EarlyEnd& t) { return Copy(t, 5); }},
    // A1 onto x, then A2's temperature compensation differs from y's:
    // Cancel in the prompt.
    {"ChannelClassCancelledAtTheTemperatureCompensation",
     [](EarlyEnd& t) {
       t.CancelAtPrompts();
       EarlyEnd::Add(t.Source(), ChTypAnalog, "A1");
       TLoggerChannel& a2 = EarlyEnd::Add(t.Source(), ChTypAnalog, "A2").Data;
       EarlyEnd::Add(t.Dest(), ChTypAnalog, "x");
       TLoggerChannel& y = EarlyEnd::Add(t.Dest(), ChTypAnalog, "y").Data;
       a2.TempCorrection = {2, 0, 0, 0, true};
       y.TempCorrection = {3, 5, 0, 0, true};
     },
     [](EarlyEnd& t) { return Copy(t, 4); }},
    // Two analog pairs; the second source channel's table is in no table
    // folder and the destination has no free table: No to "go on without".
    {"ChannelClassRefusedForWantOfTables",
     [](EarlyEnd& t) {
       EarlyEnd::Table(t.Source(), "GONE", 0);
       EarlyEnd::Add(t.Source(), ChTypAnalog, "P");
       EarlyEnd::OnTable(EarlyEnd::Add(t.Source(), ChTypAnalog, "T").Data, 0);
       EarlyEnd::Add(t.Dest(), ChTypAnalog, "x");
       EarlyEnd::Add(t.Dest(), ChTypAnalog, "y");
       EarlyEnd::Table(t.Dest(), "USED", 1);
       t.Ui().ExpectQuestion(platform::Answer::No, "T4000810");
     },
     [](EarlyEnd& t) { return Copy(t, 4); }},
    {"ChannelOfOtherClassRefused",
     [](EarlyEnd& t) {
       EarlyEnd::Add(t.Source(), ChTypAnalog, "A1");
       EarlyEnd::Add(t.Dest(), ChTypDigital, "D1");
       t.Ui().ExpectMessage("T4009000");
     },
     [](EarlyEnd& t) { return Copy(t, 16, 0, 0); }},
    {"ChannelTransferQuestionCancelled",
     [](EarlyEnd& t) {
       EarlyEnd::Can(t.Source(), 500000, {0x100});
       EarlyEnd::Add(t.Source(), ChTypCanIn, "S");
       EarlyEnd::Add(t.Dest(), ChTypCanIn, "D");
       t.Prompts().copyDrop.push_back(cdaCancel);
     },
     [](EarlyEnd& t) { return Copy(t, 16, 0, 0); }},
    // The CAN channels of bus 0: the first pair copied, the second source
    // uses a table that cannot be placed, and the user does not go on.
    {"CanBusChannelsRefusedForWantOfTables",
     [](EarlyEnd& t) {
       EarlyEnd::Table(t.Source(), "GONE", 0);
       EarlyEnd::Add(t.Source(), ChTypCanIn, "S0");
       EarlyEnd::OnTable(EarlyEnd::Add(t.Source(), ChTypCanIn, "S1").Data, 0);
       EarlyEnd::Add(t.Dest(), ChTypCanIn, "x");
       EarlyEnd::Add(t.Dest(), ChTypCanIn, "y");
       EarlyEnd::Table(t.Dest(), "USED", 1);
       t.Ui().ExpectQuestion(platform::Answer::No, "T4000810");
     },
     [](EarlyEnd& t) { return Copy(t, 24, 0, 0); }},
    // Two CCP channels for one free CCP slot: the first is placed, the
    // second finds no room (text 3050008). The interfaces differ.
    {"XcpCopyWithFewerFreeSlotsThanChannels",
     [](EarlyEnd& t) {
       EarlyEnd::Add(t.Source(), ChTypCanIn, "N1").Data.Params.P1 = 0x300;
       EarlyEnd::Add(t.Source(), ChTypCanIn, "N2").Data.Params.P1 = 0x301;
       EarlyEnd::Add(t.Dest(), ChTypCanIn, "CCP#0", 16, 0x1000);
       EarlyEnd::Can(t.Source(), 500000, {0x120});
       EarlyEnd::Can(t.Dest(), 250000, {0x200});
       t.Prompts().copyDrop.push_back(cdaCopy);
       t.Ui().ExpectMessage("T3050008");
     },
     [](EarlyEnd& t) { return CopyXcpSetting(t.Source(), t.Dest()); }},
    {"XcpCopyOverwriteAnsweredNo",
     [](EarlyEnd& t) {
       EarlyEnd::Add(t.Source(), ChTypCanIn, "N1").Data.Params.P1 = 0x300;
       EarlyEnd::Add(t.Dest(), ChTypCanIn, "N1", 16, 0x1000).Data.Params.P1 = 0x310;
       EarlyEnd::Add(t.Dest(), ChTypCanIn, "CCP#1", 16, 0x1000);
       EarlyEnd::Can(t.Source(), 500000, {0x120});
       EarlyEnd::Can(t.Dest(), 250000, {0x200});
       t.Ui().ExpectQuestion(platform::Answer::No, "Overwrite existing channel(s) N1?");
     },
     [](EarlyEnd& t) { return CopyXcpSetting(t.Source(), t.Dest()); }},
    // Speed and Torque (32 bits) sent onto four free 16-bit CAN inputs:
    // Speed is placed, Torque would take two of them: No.
    {"SendToStoppedByNoToTwoChannels",
     [](EarlyEnd& t) {
       SourceSends(t);
       EarlyEnd::Can(t.Dest(), 250000, {0x200});
       EarlyEnd::Add(t.Source(), ChTypAnalog, "Speed", 16, 0, 0);
       EarlyEnd::Add(t.Source(), ChTypAnalog, "Torque", 32, 0, 8);
       for (int i = 0; i < 4; ++i) EarlyEnd::Add(t.Dest(), ChTypCanIn, "CAN#" + std::to_string(i), 16, 0x2, i * 2);
       t.Ui().ExpectQuestion(platform::Answer::No, "T2700002");
     },
     [](EarlyEnd& t) { return Send(t, {0, 1}, 0); }},
    // Two channels for one free CAN input of a one-bus device: the first
    // is placed, then the bus is full (text 3200300).
    {"SendToOntoAFullBus",
     [](EarlyEnd& t) {
       SourceSends(t);
       EarlyEnd::Can(t.Dest(), 250000, {0x200});
       EarlyEnd::Add(t.Source(), ChTypAnalog, "S0", 16, 0, 0);
       EarlyEnd::Add(t.Source(), ChTypAnalog, "S1", 16, 0, 2);
       EarlyEnd::Add(t.Dest(), ChTypCanIn, "free", 16, 0x2, 0);
       t.Ui().ExpectMessage("T3200300");
     },
     [](EarlyEnd& t) { return Send(t, {0, 1}, 0); }},
    // The same on a two-bus device: the move window offered, Cancel.
    {"SendToOntoAFullBusMoveWindowCancelled",
     [](EarlyEnd& t) {
       SourceSends(t);
       EarlyEnd::Can(t.Dest(), 250000, {0x200});
       EarlyEnd::Can(t.Dest(), 250000, {0x210});
       EarlyEnd::Add(t.Source(), ChTypAnalog, "S0", 16, 0, 0);
       EarlyEnd::Add(t.Source(), ChTypAnalog, "S1", 16, 0, 2);
       EarlyEnd::Add(t.Dest(), ChTypCanIn, "free", 16, 0x2, 0);
       EarlyEnd::Add(t.Dest(), ChTypCanIn, "other", 16, 0x2, 2).Data.Params.P3 = 1;
       t.Ui().ExpectMessage("T3200300");
       t.Prompts().moveAnswers = {false};
     },
     [](EarlyEnd& t) { return Send(t, {0, 1}, 0); }},
};

INSTANTIATE_TEST_SUITE_P(Roads, EarlyEnd, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EarlyEndCase>& info) { return std::string(info.param.name); });

// The reports of a run are held until it ends: a run that ends whole
// posts them, after the copy's start and before its end; within an outer
// run they wait for that run.
TEST_F(CopyTest, AWholeRunReportsItsChangesWhenItEnds) {
  Add(a, ChTypAnalog, "A1");
  Add(a, ChTypAnalog, "A2");
  Add(b, ChTypAnalog, "x");
  Add(b, ChTypAnalog, "y");
  EXPECT_TRUE(CopySetting(&a, &b, 4, -1, -1, false));
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{8003, 1000, 1000, 8004, 1007}));

  services.Posted.clear();
  {
    TCopyRun outer(b.Setting);
    EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 1, false));
    EXPECT_EQ(Codes(), (std::vector<std::int64_t>{8003, 8004, 1007})) << "held by the outer run";
    outer.Commit();
  }
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{8003, 8004, 1007, 1000}));
  EXPECT_EQ(D(b, 1).Name.Name, "A1");

  // An outer run undone takes back what its inner runs completed.
  services.Posted.clear();
  D(a, 0).Name.Name = "Other";
  {
    TCopyRun outer(b.Setting);
    EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, false));
    EXPECT_EQ(D(b, 0).Name.Name, "Other");
  }
  EXPECT_EQ(D(b, 0).Name.Name, "A1");
  EXPECT_EQ(CountCode(1000), 0);
}

}  // namespace CopyEarlyEndTestFile
