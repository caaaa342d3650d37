// Copy runs: the kinds and their channel classes, the reports to the main
// window, the transfer decision of a single-channel copy, the backup put
// back after a failed run, and the suspend of the search around every run.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/editors/CopyTestSupport.h"

#include "comm/LoggerDataSource.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"

namespace CopyRunsTestFile {


// Drives CopySetting between small loggers and checks what a run leaves behind: the destination
// channels, the messages posted to the main window, and the balance of suspend pushes and pops.
// The predicates behind a run, ChannelMatchesKind, DecideTransferOverCan and XcpCompatible, are
// also called directly with hand-made records. The decision and the names of missing tables live
// in CopyRunState(), which outlasts the call and can therefore be read after it. Answers and
// messages that a run will ask for have to be queued in prompts or ui before the call. The last
// test swaps the bare loggers for a real system collection, so that the ids in the reports can be
// resolved to objects.
struct KindCase {
  int kind;
  std::int32_t typ, subTyp;
  bool matches;
};

class KindMembership : public testing::TestWithParam<KindCase> {};

// Both the type mask and the sub-type rule must hold. For kind 4, sub-type 0x10000 fails because
// it is not 0 and 0x10000 & 0xFFFF is 0, while 0x10001 leaves bit 1 and passes. For kind 22,
// 0x0800 fails although it would pass as "any", since bit 0x1000 is missing.
TEST_P(KindMembership, ClassMaskAndSubTypeRule) {
  TLoggerChannel c;
  c.Status.Typ = GetParam().typ;
  c.Status.SubTyp = GetParam().subTyp;
  EXPECT_EQ(ChannelMatchesKind(c, GetParam().kind), GetParam().matches)
      << "kind " << GetParam().kind << " typ " << GetParam().typ << " sub " << GetParam().subTyp;
}

// "Any" sub-type: SubTyp shares a bit with 0xFFFF or is 0; the flagged
// kinds need (22, 27) or exclude (23, 26) SubTyp 0x1000.
INSTANTIATE_TEST_SUITE_P(
    Table, KindMembership,
    testing::Values(KindCase{3, 0x1, 0, true}, KindCase{3, 0x2, 0, false}, KindCase{4, 0x2, 0x10000, false},
                    KindCase{4, 0x2, 0x10001, true}, KindCase{5, 0x4, 0, true}, KindCase{5, 0x8, 0x20, true},
                    KindCase{6, 0x4, 0, false}, KindCase{6, 0x8, 0, true}, KindCase{7, 0x20, 0, true},
                    KindCase{8, 0x80, 0, true}, KindCase{9, 0x40, 0, true}, KindCase{10, 0x10, 0, true},
                    KindCase{11, 0x100, 0, true}, KindCase{12, 0x1000, 0, true}, KindCase{13, 0x2000, 0, true},
                    KindCase{14, 0x400, 0, true}, KindCase{15, 0x800, 0, true}, KindCase{15, 0x400, 0, false},
                    KindCase{22, 0x2, 0x1000, true}, KindCase{22, 0x2, 0, false}, KindCase{22, 0x2, 0x0800, false},
                    KindCase{23, 0x2, 0, true}, KindCase{23, 0x2, 0x1001, false}, KindCase{23, 0x2, 0x0001, true},
                    KindCase{26, 0x1, 0, true}, KindCase{26, 0x1, 0x1000, false}, KindCase{27, 0x1, 0x1000, true},
                    KindCase{27, 0x1, 0, false}, KindCase{27, 0x2, 0x1000, false}, KindCase{16, 0x1, 0, false},
                    KindCase{0, 0x1, 0, false}, KindCase{2, 0x1, 0, false}));


// True means that nothing failed, not that something was copied. These calls return before the run
// begins, so there is neither a start message nor a suspend.
TEST_F(CopyTest, KindZeroOrAMissingLoggerDoesNothing) {
  EXPECT_TRUE(CopySetting(&a, &b, 0, 0, 0, false));
  EXPECT_TRUE(CopySetting(nullptr, &b, 4, 0, 0, false));
  EXPECT_TRUE(CopySetting(&a, nullptr, 4, 0, 0, false));
  EXPECT_TRUE(services.Posted.empty());
  EXPECT_EQ(services.Pushes, 0);
}

// A run that finds nothing to copy is still a complete run: it suspends the search, resumes it and
// reports its start and end. P and Q have the same type, yet Q keeps its name under each of these
// kinds.
TEST_F(CopyTest, KindsWithoutWorkReportOnlyStartAndEnd) {
  Add(a, ChTypPID, "P");
  Add(b, ChTypPID, "Q");
  for (int kind : {12, 13, 20, 21, 25, 28, 255}) {
    // The posted messages pile up over the calls, so they are cleared for each kind; the push and
    // pop counters run on and are compared with the total after the loop.
    services.Posted.clear();
    EXPECT_TRUE(CopySetting(&a, &b, kind, 0, 0, false)) << kind;
    EXPECT_EQ(Codes(), (std::vector<std::int64_t>{8003, 8004, 1007})) << kind;
    EXPECT_EQ(D(b, 0).Name.Name, "Q");
  }
  EXPECT_EQ(services.Pushes, 7);
  EXPECT_EQ(services.Pops, 7);
}

// Switching the reports off must not change the copying itself: A1 still arrives, but even the
// start and end messages are missing.
TEST_F(CopyTest, NotificationOffPostsNothing) {
  Add(a, ChTypAnalog, "A1");
  Add(b, ChTypAnalog, "B1");
  DisableCopyNotify();
  EXPECT_TRUE(CopySetting(&a, &b, 4, 0, 0, false));
  EXPECT_EQ(D(b, 0).Name.Name, "A1");
  EXPECT_TRUE(services.Posted.empty());
  // The switch belongs to no logger and no run, so it is turned on again here; the EXPECT checks
  // above do not leave the test early, so a failed one cannot skip this.
  EnableCopyNotify();
}

// With -1 for both indexes the whole setting is copied. The n-th analog source goes to the n-th
// analog slot, whatever lies between them: A1 goes to slot 1 and A2 to slot 2. A3 finds no slot
// left and is dropped without making the run fail.
TEST_F(CopyTest, ChannelClassesPairInOrderWithinTheirKind) {
  Add(a, ChTypAnalog, "A1");
  Add(a, ChTypDigital, "D1");
  Add(a, ChTypAnalog, "A2");
  Add(a, ChTypAnalog, "A3");
  Add(b, ChTypDigital, "x");
  Add(b, ChTypAnalog, "y");
  Add(b, ChTypAnalog, "z");
  EXPECT_TRUE(CopySetting(&a, &b, 4, -1, -1, false));
  EXPECT_EQ(D(b, 0).Name.Name, "x");
  EXPECT_EQ(D(b, 1).Name.Name, "A1");
  EXPECT_EQ(D(b, 2).Name.Name, "A2");
  // The slot keeps its own place, number and owner.
  EXPECT_EQ(D(b, 1).User.ChannelNr, 2);
  EXPECT_EQ(D(b, 1).User.PosInRARecord, 2);
  EXPECT_EQ(D(b, 1).MyLogger, &b);
  // One 1000 is posted per slot written, between start and end; the dropped A3 adds none.
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{8003, 1000, 1000, 8004, 1007}));
}

// The sub-type rule filters both sides before pairing, so "flagged" from place 0 lands in slot 1,
// the first slot with bit 0x1000. Kind 23 then serves the slot that kind 22 passed over.
TEST_F(CopyTest, SubTypeKindsAndKindTwoCopiesCanOutputsTwice) {
  Add(a, ChTypAnalog, "flagged", 16, 0x1000);
  Add(a, ChTypAnalog, "plain", 16, 0x1);
  Add(b, ChTypAnalog, "p", 16, 0x1);
  Add(b, ChTypAnalog, "f", 16, 0x1000);
  EXPECT_TRUE(CopySetting(&a, &b, 22, -1, -1, false));
  EXPECT_EQ(D(b, 1).Name.Name, "flagged");
  EXPECT_EQ(D(b, 0).Name.Name, "p");
  EXPECT_TRUE(CopySetting(&a, &b, 23, -1, -1, false));
  EXPECT_EQ(D(b, 0).Name.Name, "plain");

  // Kind 2 runs kind 5 (inputs and outputs) and then kind 6 (outputs):
  // the output slot is written twice.
  TBasicLogger s{nullptr, 3, false}, d{nullptr, 4, false};
  s.Setting.ChannelSetting.emplace();
  d.Setting.ChannelSetting.emplace();
  s.Setting.LoggerSetting.SamplingRate = d.Setting.LoggerSetting.SamplingRate = 1000;
  Add(s, ChTypCanIn, "in1");
  Add(s, ChTypCanOut, "out1");
  Add(d, ChTypCanIn, "x");
  Add(d, ChTypCanOut, "y");
  services.Posted.clear();
  EXPECT_TRUE(CopySetting(&s, &d, 2, -1, -1, true));
  EXPECT_EQ(D(d, 0).Name.Name, "in1");
  EXPECT_EQ(D(d, 1).Name.Name, "out1");
  // Kind 5 writes x and y, which makes two reports, and kind 6 writes y again, which makes the
  // third.
  EXPECT_EQ(CountCode(1000), 3);
}

// A single-channel copy between unlike classes is refused with a message. The call returns false,
// marks the run as aborted and reports no changed channel.
TEST_F(CopyTest, IncompatibleClassesCopyNothing) {
  Add(a, ChTypAnalog, "A1");
  Add(b, ChTypDigital, "D1");
  // The script names just the beginning of the text; the full text, with its second part, is
  // checked below through Shown().
  ui.ExpectMessage("T4009000");
  EXPECT_FALSE(CopySetting(&a, &b, 16, 0, 0, false));
  EXPECT_EQ(D(b, 0).Name.Name, "D1");
  EXPECT_TRUE(CopyRunState().CopyAborted);
  EXPECT_EQ(Shown().at(0), "T4009000\r\rT4009001");
  EXPECT_EQ(CountCode(1000), 0);
}

TEST_F(CopyTest, WithinOneDeviceAnOutputReferencesItsSource) {
  Add(a, ChTypAnalog, "A1");
  Add(a, ChTypAnalog, "A2");
  Add(a, ChTypOutput, "O1");
  // Cleared first, so that the 1 expected below can come from nowhere but the copy.
  D(a, 2).Params.P3 = 0;
  // Copied onto an output of its own device, a channel is not duplicated as an analog channel: the
  // output takes the name, keeps its type and stores the source's index, here 1, in Params.P3.
  EXPECT_TRUE(CopySetting(&a, &a, 16, 1, 2, false));
  EXPECT_EQ(D(a, 2).Params.P3, 1);
  EXPECT_EQ(D(a, 2).Status.Typ, ChTypOutput);
  EXPECT_EQ(D(a, 2).Name.Name, "A2");
}

// A source index past the end or a negative slot is no error for kind 16: the call returns true
// and the slot is untouched. Here -1 does not stand for the whole setting, as it does for the
// class kinds.
TEST_F(CopyTest, KindSixteenOutOfRangeEndsNormally) {
  Add(a, ChTypAnalog, "A1");
  Add(b, ChTypAnalog, "B1");
  EXPECT_TRUE(CopySetting(&a, &b, 16, 1, 0, false));
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, -1, false));
  EXPECT_EQ(D(b, 0).Name.Name, "B1");
}

// The seven rules of the transfer decision, each on a fresh run.
struct TransferCase {
  const char* name;
  // Bit masks that may combine classes: 0x104 carries the CAN input bit 0x4 together with the
  // calculated bit 0x100.
  std::int32_t sourceTyp, destTyp;
  bool sameDevice, sourceHasCan, fromFile;
  int expected;  // 0 false, 1 true, 2 asked (answer: transfer)
};

class TransferDecision : public CopyTest, public testing::WithParamInterface<TransferCase> {};

// The decision is left in CopyRunState().TransferOverCan. The return value says whether the run
// may go on, and is therefore true in each row, also where no transfer takes place.
TEST_P(TransferDecision, Rule) {
  const TransferCase& c = GetParam();
  if (c.sourceHasCan) AddInterface(a.Setting.InterfaceSetting, 1);
  if (c.fromFile) a.fConnected = TConnected::Via_File;
  TLoggerChannel s, d;
  s.Status.Typ = c.sourceTyp;
  d.Status.Typ = c.destTyp;
  CopyRunState().TransferOverCan = true;  // rules 1, 3, 4 and 6 clear it
  if (c.expected == 2) prompts.copyDrop.push_back(cdaTransferData);
  TBasicLogger& dest = c.sameDevice ? a : b;
  // Both one-device rows expect 0, so the flag starts false there: a rule that leaves it alone and
  // a rule that clears it then give the same result.
  if (c.sameDevice) CopyRunState().TransferOverCan = c.expected == 1;  // rule 2 leaves it within one device
  EXPECT_TRUE(DecideTransferOverCan(a, dest, s, d));
  // Expected values 1 and 2 both end in a transfer; they differ in whether the user was asked,
  // which the next two checks tell apart.
  EXPECT_EQ(CopyRunState().TransferOverCan, c.expected != 0);
  EXPECT_EQ(prompts.copyDropAsked, c.expected == 2 ? 1 : 0);
  EXPECT_EQ(CopyRunState().CopyDropAsked, c.expected == 2);
}

// The rows also fix the order of the rules. A calculated source is transferred although its device
// has no CAN interface, so that rule comes before the interface check. A CAN source read from a
// file is settled before the question is reached, while the same pair from a connected device
// asks.
INSTANTIATE_TEST_SUITE_P(
    Rules, TransferDecision,
    testing::Values(TransferCase{"DestNotCan", 0x4, 0x2, false, true, false, 0},
                    TransferCase{"DestCalculatedCan", 0x4, 0x104, false, true, false, 0},
                    TransferCase{"CalculatedSourceOntoCan", 0x100, 0x4, false, false, false, 1},
                    TransferCase{"CalculatedSourceSameDeviceUnchanged", 0x100, 0x4, true, true, false, 0},
                    TransferCase{"SourceWithoutCanInterface", 0x2, 0x4, false, false, false, 0},
                    TransferCase{"SameDevice", 0x2, 0x4, true, true, false, 0},
                    TransferCase{"AnalogOntoCan", 0x2, 0x4, false, true, false, 1},
                    TransferCase{"CanFromFile", 0x4, 0x4, false, true, true, 0},
                    TransferCase{"CanOntoCanAsks", 0x8, 0x4, false, true, false, 2}),
    [](const testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

// CAN onto CAN between two devices is the case that asks. The first answer is kept for the rest of
// the run, so a paste of many channels asks once; ResetCopyState starts a new run, and the
// question comes again.
TEST_F(CopyTest, TransferQuestionAskedOncePerRunAndItsAnswerKept) {
  AddInterface(a.Setting.InterfaceSetting, 1);
  TLoggerChannel s, d;
  s.Status.Typ = d.Status.Typ = ChTypCanIn;
  prompts.copyDrop.push_back(cdaCopy);
  EXPECT_TRUE(DecideTransferOverCan(a, b, s, d));
  EXPECT_FALSE(CopyRunState().TransferOverCan);
  EXPECT_TRUE(DecideTransferOverCan(a, b, s, d));
  EXPECT_EQ(prompts.copyDropAsked, 1);
  ResetCopyState();
  prompts.copyDrop.push_back(cdaTransferData);
  EXPECT_TRUE(DecideTransferOverCan(a, b, s, d));
  EXPECT_TRUE(CopyRunState().TransferOverCan);
  EXPECT_EQ(prompts.copyDropAsked, 2);
}

// Cancel counts as a failed run: the call returns false and the slot has its old content. The
// suspend is still taken back and the end is still reported, so the main window is not left
// waiting.
TEST_F(CopyTest, CancelledTransferQuestionRestoresTheBackup) {
  AddInterface(a.Setting.InterfaceSetting, 1);
  Add(a, ChTypCanIn, "S");
  Add(b, ChTypCanIn, "D");
  Add(b, ChTypAnalog, "other");
  // The paste changed a channel before in the same run: not this call's backup.
  prompts.copyDrop.push_back(cdaCancel);
  // The counter is compared with its value before the call, which shows that restoring the backup
  // takes no second suspend.
  const int pushes = services.Pushes;
  EXPECT_FALSE(CopySetting(&a, &b, 16, 0, 0, false));
  EXPECT_EQ(D(b, 0).Name.Name, "D");
  EXPECT_TRUE(CopyRunState().CopyAborted);
  EXPECT_TRUE(CopyRunState().CopyDropAsked);
  EXPECT_EQ(services.Pushes, pushes + 1);
  EXPECT_EQ(services.Pops, services.Pushes);
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{8003, 8004, 1007}));
}

TEST_F(CopyTest, NoFreeTableAskedOnceNoRestoresTheBackupYesMakesPlainChannels) {
  // Source: two table channels of a table whose file is missing.
  TLoggerTable st;
  st.Name = "GONE";
  st.Number = 1;
  a.Setting.TableSetting.push_back(st);
  for (const char* n : {"T1", "T2"}) {
    TLoggerChannel& s = Add(a, ChTypAnalog, n).Data;
    s.Status.Mode = 1;
    // TabNr is a position in TableSetting, not a table number: 0 finds GONE, whose Number is 1.
    // Bit 0 of Mode marks the channel as using a table.
    s.Format.TabNr = 0;
    // A factor other than 1, so that the reset to a plain channel shows in the second run.
    s.Calc.Multi = 7;
  }
  Add(b, ChTypAnalog, "x", 16, 0x2);
  Add(b, ChTypAnalog, "y", 16, 0x2);
  // One destination table, in use.
  TLoggerTable used;
  used.Name = "USED";
  used.Number = 1;
  // A usage count above 0 keeps this entry from being taken as a free slot, and the destination
  // has no other.
  used.UsageCounter = 1;
  b.Setting.TableSetting.push_back(used);

  ui.ExpectQuestion(platform::Answer::No, "T4000810");
  EXPECT_FALSE(CopySetting(&a, &b, 4, -1, -1, false));
  EXPECT_EQ(D(b, 0).Name.Name, "x");
  EXPECT_EQ(D(b, 1).Name.Name, "y");
  EXPECT_EQ(b.Setting.TableSetting[0].UsageCounter, 1);
  EXPECT_EQ(Shown().at(0), "T4000810\rT4000811\r\rT4000812");
  // Two channels miss the same file, but the main window is told once per run.
  EXPECT_EQ(CountCode(8007), 1);
  EXPECT_EQ(CopyRunState().MissingTables, "GONE, ");

  // Yes: the run goes on, both channels become plain channels, asked once.
  services.Posted.clear();
  // One answer is scripted for two channels, so a second question in the same run would find no
  // answer.
  ui.ExpectQuestion(platform::Answer::Yes, "T4000810");
  EXPECT_TRUE(CopySetting(&a, &b, 4, -1, -1, false));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(D(b, i).Status.Mode & 1, 0) << i;
    EXPECT_EQ(D(b, i).Calc.Multi, 1) << i;
    EXPECT_EQ(D(b, i).Calc.Calibration, (TCalibration{1, 0, 0, 1})) << i;
  }
  EXPECT_EQ(D(b, 1).Name.Name, "T2");
  EXPECT_EQ(CopyRunState().MissingTables, "GONE, ") << "each name once";
}

TEST_F(CopyTest, MissingTableFilesReportedOnceEachNameOnceNewestFirst) {
  for (const char* n : {"GONE", "LOST"}) {
    TLoggerTable t;
    t.Name = n;
    // The size before the push gives the numbers 0 and 1, equal to the positions.
    t.Number = static_cast<std::int32_t>(a.Setting.TableSetting.size());
    a.Setting.TableSetting.push_back(t);
  }
  int tab[] = {0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    TLoggerChannel& s = Add(a, ChTypAnalog, "S" + std::to_string(i)).Data;
    s.Status.Mode = 1;
    s.Format.TabNr = tab[i];
    Add(b, ChTypAnalog, "D" + std::to_string(i));
  }
  for (int i = 0; i < 3; ++i) {
    TLoggerTable t;
    t.Number = i;
    b.Setting.TableSetting.push_back(t);  // free slots
  }
  EXPECT_TRUE(CopySetting(&a, &b, 4, -1, -1, false));
  EXPECT_EQ(CountCode(8007), 1);
  // New names go in front and known ones are skipped. The channels use tables 0, 1 and 0, so the
  // list grows from "GONE, " to "LOST, GONE, " and the third channel changes nothing.
  EXPECT_EQ(CopyRunState().MissingTables, "LOST, GONE, ");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(D(b, i).Status.Mode & 1, 1) << "still given a slot";
}

TEST_F(CopyTest, AnExceptionThatIsNoCopyExceptionRestoresAndIsPassedOn) {
  Add(a, ChTypAnalog, "A1");
  Add(a, ChTypAnalog, "A2");
  Add(b, ChTypAnalog, "x");
  Add(b, ChTypAnalog, "y", 16, 0);
  // The second pair's linear-amplification message is not in the script:
  // the scripted service throws from inside the run.
  D(a, 1).Status.SubTyp = 0x100;
  // An empty script replaces the fixture's for the rest of the test, so the first dialog shown
  // throws.
  platform::ScriptedUi throwing;
  platform::ScopedUi scoped(throwing);
  // A1 has already been written to x when the second pair throws. The backup must bring x back
  // before the exception leaves CopySetting.
  EXPECT_THROW(CopySetting(&a, &b, 4, -1, -1, false), platform::UnexpectedDialog);
  EXPECT_EQ(D(b, 0).Name.Name, "x");
  EXPECT_EQ(D(b, 1).Name.Name, "y");
  // The first pair's report went with the run it belonged to.
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{8003, 8004, 1007}));
  EXPECT_EQ(services.Pops, services.Pushes);
}

// Bit 0x100 in the source's ModeNew asks for XCP, and the same bit in the destination's SubTyp
// grants it. The destination has two candidate interfaces: the first grants it, but the later one
// does not, and the later one counts.
TEST_F(CopyTest, XcpRefusedWhenTheDestinationsCcpCannotTakeIt) {
  AddInterface(a.Setting.InterfaceSetting, 5).ModeNew = 0x100;
  AddInterface(b.Setting.InterfaceSetting, 6).SubTyp = 0x100;
  AddInterface(b.Setting.InterfaceSetting, 5).SubTyp = 0;  // the last one decides
  EXPECT_FALSE(XcpCompatible(a, b));
  b.Setting.InterfaceSetting[1].Data.SubTyp = 0x100;
  EXPECT_TRUE(XcpCompatible(a, b));
  a.Setting.InterfaceSetting[0].Data.ModeNew = 0;
  b.Setting.InterfaceSetting[1].Data.SubTyp = 0;
  EXPECT_TRUE(XcpCompatible(a, b)) << "a source without XCP";

  // The destination still refuses from the step before, so asking for XCP again is enough to reach
  // the message. Called directly, CopyXcpSetting passes its CopyException on to the caller.
  a.Setting.InterfaceSetting[0].Data.ModeNew = 0x100;
  ui.ExpectMessage("XCP setting not usable on device Dest");
  EXPECT_THROW(CopyXcpSetting(a, b), CopyException);
  EXPECT_EQ(services.Pops, services.Pushes);
}


TEST(CopyReports, NameTheChangedChannelAndInterfaceByTheirIds) {
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  CopyRunState() = TCopyRunState{};
  TLoggerSystemCollection systems{TLoggerSystemCollection::Empty{}};
  systems.AddDataSource(std::make_unique<TLoggerDataSource>());
  // Builds a logger with two analog channels and hands it to the collection, which owns it from
  // then on; the returned pointer is valid as long as the collection keeps the logger.
  auto add = [&](int address) {
    auto l = std::make_unique<TBasicLogger>(systems.GetLoggerDataSource(1), address, false);
    l->Setting.LoggerSetting.Comm.Adresse = address;
    l->Setting.LoggerSetting.SamplingRate = 1000;
    T_Channels& ch = l->Setting.ChannelSetting.emplace();
    ch.SetLength(2);
    for (int i = 0; i < 2; ++i) {
      // The pointer stays right after the hand-over below, because moving a unique_ptr does not
      // move the logger.
      ch[i]->Data.MyLogger = l.get();
      ch[i]->Data.User.ChannelNr = i + 1;
      ch[i]->Data.Status.Typ = ChTypAnalog;
      ch[i]->Data.Status.MainSampling = 1000;
    }
    AddInterface(l->Setting.InterfaceSetting, 2);
    TBasicLogger* kept = nullptr;
    systems.AddSingleLogger(std::move(l), &kept);
    return kept;
  };
  TBasicLogger* a = add(0x11);
  TBasicLogger* b = add(0x12);
  // Sets the current collection for the time of the copies and clears it on leaving the block,
  // also by an exception, so that no pointer to the local collection stays behind.
  struct Running {
    explicit Running(TLoggerSystemCollection* s) { SetCurrentLoggerSystems(s); }
    ~Running() { SetCurrentLoggerSystems(nullptr); }
  };
  {
    Running running(&systems);
    EXPECT_TRUE(CopySetting(a, b, 16, 0, 1, false));
    EXPECT_TRUE(CopySetting(a, b, 17, 0, 0, false));
  }
  std::vector<std::int64_t> ids;
  for (const auto& [msg, w, l] : services.Posted)
    if (w == 1000) ids.push_back(l);
  ASSERT_EQ(ids.size(), 2u);
  auto lock = systems.Lock();
  // The id names the slot that was written, channel 1 of b, and not the source channel 0 of a.
  EXPECT_EQ(ResolveChannel(systems, TObjectId::FromMessageArgument(ids[0])), (*b->Setting.ChannelSetting)[1]);
  EXPECT_EQ(ResolveInterface(systems, TObjectId::FromMessageArgument(ids[1])), &b->Setting.InterfaceSetting[0]);
}

}  // namespace CopyRunsTestFile
