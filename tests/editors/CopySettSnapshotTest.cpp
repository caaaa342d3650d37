// The backup snapshot of a setting: a full, independent copy that a run
// writes back after a failure, with the live channel objects kept.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editors/interface/CopySett.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/Setting.h"
#include "tests/settings/LogCapture.h"

namespace CopySettSnapshotTestFile {


// Takes a snapshot of a filled setting with DuplicateSetting, changes the live one, writes the
// snapshot back with RestoreSetting and compares the two. SampleSetting supplies the same content
// on each call, so a fresh call also serves as the expected value. RestoreSetting writes into the
// existing channel objects and leaves the interfaces alone, while TSettingBackup brings the
// interfaces back as well. The snapshot has to be taken before the change and is released with
// FreeSettingCopy or by the backup object.
TSetting SampleSetting() {
  TSetting s;
  s.LoggerSetting.Name = "Logger A";
  s.LoggerSetting.SamplingRate = 1000;
  s.LoggerSetting.Comm.Adresse = 3;
  s.LoggerSetting.Debug = {4, 5};
  s.LoggerSetting.RateDivArrayArray = {{1, 2}, {4}};
  auto& ch = s.ChannelSetting.emplace();
  ch.SetLength(3);
  for (int i = 0; i < 3; ++i) {
    TLoggerChannel& d = ch[i]->Data;
    d.Name.Name = "Ch" + std::to_string(i);
    d.Status.Typ = i == 2 ? ChTypCanIn : ChTypAnalog;
    d.Params.P1 = 0x100 + i;
    d.Params.P3 = 0x21;
    d.Format.TabNr = i;
    d.User.ChannelNr = i + 1;
    // A marker address that is compared but not followed in these tests; it shows whether the
    // owner survives a copy.
    d.MyLogger = reinterpret_cast<void*>(0x1234);
  }
  for (int i = 0; i < 3; ++i) {
    TLoggerTable t;
    t.Name = "TAB" + std::to_string(i);
    t.Number = i;
    t.Count = 2;
    t.Values.Buffer = {1, 2, 3, 4};
    // The sizes agree with each other: Count 2 times ElementSize 2 gives 4.
    t.Values.ByteSize = 4;
    t.Values.ElementSize = 2;
    t.Strings = {"a", "b"};
    s.TableSetting.push_back(t);
  }
  TInterface& can = AddInterface(s.InterfaceSetting, 1);
  can.Name = "CAN 1";
  // std::get throws if the variant holds another type, so this relies on AddInterface having set
  // up the CAN record for kind 1, as it does the radio record for kind 4 below.
  std::get<TCanInterface>(can.Additional).SendIds = {0x100, 0x101};
  std::get<TCanInterface>(can.Additional).SendCycleTime = 10000;
  std::get<TCanInterface>(can.Additional).RoutingIds = {7};
  TInterface& radio = AddInterface(s.InterfaceSetting, 4);
  std::get<TRadioInterface>(radio.Additional).RadioList3 = {1, 2, 3};
  s.SettingAsText = {"[Logger]", "Name=Logger A"};
  s.LoggerVectorSize = 24;
  s.SettingChanged = true;
  s.LoggerRead = true;
  s.TableRead = true;
  s.PointerToLogger = reinterpret_cast<void*>(0x1234);
  s.ShadowFileName = "shadow.ldd";
  s.FactorySetting = "factory";
  s.DealerSetting = "dealer";
  s.ChannelQuickDownList = {0, 2};
  // Filled, like the import mark below, so that the snapshot test can show that neither is taken
  // over.
  s.LoggerChannels.resize(2);
  s.Was_A2L_Import = true;
  return s;
}

// Everything RestoreSetting puts back: the setting as a whole without its
// interfaces and its text, which a restore leaves alone.
void ExpectRestoredPartsEqual(const TSetting& a, const TSetting& b) {
  EXPECT_EQ(a.LoggerSetting, b.LoggerSetting);
  // The loop below indexes both lists by one count, so a mismatch has to stop here; the ASSERT
  // leaves this helper, not the calling test. Both settings must have a channel list, as it is
  // dereferenced unchecked.
  ASSERT_EQ(a.ChannelSetting->Count(), b.ChannelSetting->Count());
  for (int i = 0; i < a.ChannelSetting->Count(); ++i)
    EXPECT_EQ(a.ChannelSetting->GetObject(i)->Data, b.ChannelSetting->GetObject(i)->Data) << "channel " << i;
  EXPECT_EQ(a.TableSetting, b.TableSetting);
  EXPECT_EQ(a.LoggerVectorSize, b.LoggerVectorSize);
  EXPECT_EQ(a.SettingChanged, b.SettingChanged);
  EXPECT_EQ(a.LoggerRead, b.LoggerRead);
  EXPECT_EQ(a.TableRead, b.TableRead);
  EXPECT_EQ(a.PointerToLogger, b.PointerToLogger);
  EXPECT_EQ(a.ShadowFileName, b.ShadowFileName);
  EXPECT_EQ(a.FactorySetting, b.FactorySetting);
  EXPECT_EQ(a.DealerSetting, b.DealerSetting);
  EXPECT_EQ(a.ChannelQuickDownList, b.ChannelQuickDownList);
}


TEST(SettingSnapshot, IsAFullIndependentCopyWithoutTextOrImportMark) {
  TSetting live = SampleSetting();
  TSetting copy;
  // The target starts with old text, which shows that DuplicateSetting empties the field rather
  // than just not copying it.
  copy.SettingAsText = {"left over"};
  DuplicateSetting(live, copy);

  ExpectRestoredPartsEqual(copy, live);
  EXPECT_EQ(copy.InterfaceSetting, live.InterfaceSetting);  // kind records whole, send cycle and routes too
  EXPECT_TRUE(copy.SettingAsText.empty());
  EXPECT_TRUE(copy.LoggerChannels.empty());
  EXPECT_FALSE(copy.Was_A2L_Import);

  // Fresh channel objects: another object, another value cell, same owner.
  for (int i = 0; i < 3; ++i) {
    T_Channel* c = copy.ChannelSetting->GetObject(i);
    T_Channel* l = live.ChannelSetting->GetObject(i);
    EXPECT_NE(c, l);
    // The value cell is reached through a pointer, so a plain record copy would make both channels
    // write to the same cell.
    EXPECT_NE(c->Data.Status.LastValue, l->Data.Status.LastValue);
    EXPECT_EQ(c->Data.MyLogger, l->Data.MyLogger);
  }

  // Nothing is shared: a table entry, a string, a channel name or a send
  // identifier changed in the live setting does not show in the copy.
  live.TableSetting[1].Values.Buffer[0] = 99;
  live.TableSetting[1].Strings[0] = "z";
  live.ChannelSetting->GetObject(0)->Data.Name.Name = "Changed";
  // The identifiers sit in a vector inside a variant inside the interface record, the deepest
  // level that has to be copied rather than shared.
  std::get<TCanInterface>(live.InterfaceSetting[0].Data.Additional).SendIds[0] = 0x555;
  EXPECT_EQ(copy.TableSetting[1].Values.Buffer[0], 1);
  EXPECT_EQ(copy.TableSetting[1].Strings[0], "a");
  EXPECT_EQ(copy.ChannelSetting->GetObject(0)->Data.Name.Name, "Ch0");
  EXPECT_EQ(std::get<TCanInterface>(copy.InterfaceSetting[0].Data.Additional).SendIds[0], 0x100);
  FreeSettingCopy(copy);
}

// A channel list that exists but is empty stays an existing, empty list in the snapshot. Freeing
// the snapshot removes the list itself, so the optional is unset afterwards.
TEST(SettingSnapshot, EmptySettingDuplicatesAndRestoresToNothing) {
  TSetting live;
  live.ChannelSetting.emplace();
  TSetting copy;
  DuplicateSetting(live, copy);
  ASSERT_TRUE(copy.ChannelSetting);
  EXPECT_EQ(copy.ChannelSetting->Count(), 0);
  EXPECT_TRUE(copy.TableSetting.empty());
  EXPECT_TRUE(copy.InterfaceSetting.empty());
  RestoreSetting(live, copy);
  EXPECT_EQ(live.ChannelSetting->Count(), 0);
  FreeSettingCopy(copy);
  EXPECT_FALSE(copy.ChannelSetting);
}

// One change made to the live setting between snapshot and restore; the name becomes the suffix of
// the test's name.
struct Mutation {
  const char* name;
  std::function<void(TSetting&)> change;
};

class SnapshotRestore : public testing::TestWithParam<Mutation> {};

// The restore must bring the records back without replacing the objects, since observers hold on
// to the live channels. Object, value cell, owner and callback are therefore checked beside the
// content.
TEST_P(SnapshotRestore, PutsEverythingButTheInterfacesBack) {
  TSetting live = SampleSetting();
  // The expected state comes from the setting's own copy and not from the snapshot, so a field
  // lost by DuplicateSetting still shows up as a difference.
  const TSetting before = live;  // a deep copy to compare with
  TSetting copy;
  DuplicateSetting(live, copy);

  // The live channel objects with their observers, filters and values.
  int calls = 0;
  T_Channel* ch0 = live.ChannelSetting->GetObject(0);
  ch0->SetChannelValueChangedProc([&](T_Channel&) { ++calls; });
  // Set after the snapshot was taken: the 77 has to survive the restore, because a measured value
  // is not part of what is rolled back.
  ch0->SetValue(77);
  const std::uint32_t* cell = ch0->Data.Status.LastValue;
  // Setting 77 may already have called the observer, so counting starts again here and the single
  // call expected at the end belongs to 78.
  calls = 0;

  GetParam().change(live);
  RestoreSetting(live, copy);

  ExpectRestoredPartsEqual(live, before);
  EXPECT_EQ(live.ChannelSetting->GetObject(0), ch0);
  EXPECT_EQ(ch0->Data.Status.LastValue, cell);
  EXPECT_EQ(*ch0->Data.Status.LastValue, 77u);
  EXPECT_EQ(ch0->Data.MyLogger, reinterpret_cast<void*>(0x1234));
  ch0->SetValue(78);
  EXPECT_EQ(calls, 1) << "the callback stays with the live channel";
  FreeSettingCopy(copy);
}

INSTANTIATE_TEST_SUITE_P(
    Mutations, SnapshotRestore,
    testing::Values(
        Mutation{"ChannelRecord",
                 [](TSetting& s) {
                   TLoggerChannel& d = s.ChannelSetting->GetObject(1)->Data;
                   d.Name.Name = "Other";
                   d.Params.P1 = 7;
                   d.Calc.Multi = 3;
                   d.Status.Mode = 0x40;
                 }},
        Mutation{"TableReplaced",
                 [](TSetting& s) {
                   TLoggerTable t;
                   t.Name = "NEW";
                   t.Number = 1;
                   // The new buffer is shorter than the old one, 2 entries against 4, so the
                   // restore has to bring back the length as well as the content.
                   t.Values.Buffer = {9, 9};
                   t.Values.ByteSize = 2;
                   s.TableSetting[1] = t;
                 }},
        Mutation{"TableAttachedToFreeSlot",
                 [](TSetting& s) {
                   // What a copy run does when it loads a table into a slot: the entry is filled
                   // and the channel is pointed at it. Both sides must go back together, or the
                   // channel would refer to a table that is no longer there.
                   s.TableSetting[2].Name = "LOADED";
                   s.TableSetting[2].UsageCounter = 1;
                   s.TableSetting[2].Values.Buffer.assign(16, 5);
                   s.TableSetting[2].Strings.clear();
                   s.ChannelSetting->GetObject(0)->Data.Format.TabNr = 2;
                   s.ChannelSetting->GetObject(0)->Data.Status.Mode |= 1;
                 }},
        Mutation{"LoggerPart",
                 [](TSetting& s) {
                   s.LoggerSetting.Name = "B";
                   s.LoggerSetting.SamplingRate = 300;
                   s.LoggerSetting.Debug.push_back(1);
                   s.LoggerSetting.RateDivArrayArray.clear();
                 }},
        Mutation{"QuickDownloadList", [](TSetting& s) { s.ChannelQuickDownList = {1, 1, 1}; }},
        Mutation{"Flags",
                 [](TSetting& s) {
                   s.SettingChanged = false;
                   s.LoggerVectorSize = 4;
                   s.FactorySetting = "x";
                   s.ShadowFileName = "y";
                 }}),
    [](const testing::TestParamInfo<Mutation>& info) { return std::string(info.param.name); });

// Counterpart to the mutations above: interface changes made after the snapshot are still there
// after RestoreSetting, both inside the CAN record and in the common name field.
TEST(SettingSnapshot, RestoreLeavesTheRunsInterfaceChanges) {
  TSetting live = SampleSetting();
  TSetting copy;
  DuplicateSetting(live, copy);
  std::get<TCanInterface>(live.InterfaceSetting[0].Data.Additional).SendIds[1] = 0x7FF;
  live.InterfaceSetting[1].Data.Name = "Radio";
  RestoreSetting(live, copy);
  EXPECT_EQ(std::get<TCanInterface>(live.InterfaceSetting[0].Data.Additional).SendIds[1], 0x7FF);
  EXPECT_EQ(live.InterfaceSetting[1].Data.Name, "Radio");
  FreeSettingCopy(copy);
}

TEST(SettingSnapshot, CountMismatchRestoresTheCommonPartAndLogsIt) {
  LogTestHome();
  LogCapture log;
  TSetting live = SampleSetting();
  TSetting copy;
  DuplicateSetting(live, copy);
  // The live setting shrinks to 2 channels and 1 table against 3 and 3 in the snapshot. The
  // restore writes back the common 2 and 1 and does not add the rest again.
  live.ChannelSetting->SetLength(2);
  live.TableSetting.resize(1);
  for (int i = 0; i < 2; ++i) live.ChannelSetting->GetObject(i)->Data.Name.Name = "X";
  live.TableSetting[0].Name = "X";
  RestoreSetting(live, copy);
  ASSERT_EQ(live.ChannelSetting->Count(), 2);
  ASSERT_EQ(live.TableSetting.size(), 1u);
  EXPECT_EQ(live.ChannelSetting->GetObject(0)->Data.Name.Name, "Ch0");
  EXPECT_EQ(live.ChannelSetting->GetObject(1)->Data.Name.Name, "Ch1");
  EXPECT_EQ(live.TableSetting[0].Name, "TAB0");
  const auto lines = log.Lines();
  int errors = 0;
  for (const auto& l : lines)
    if (l.find("Setting restore") != std::string::npos) ++errors;
  // The channels and the tables each log their own mismatch.
  EXPECT_EQ(errors, 2);

  // A live setting without channels at all.
  live.ChannelSetting.reset();
  // Without a live channel list the restore does not create one, although the snapshot still holds
  // three channels.
  RestoreSetting(live, copy);
  EXPECT_FALSE(live.ChannelSetting);
  FreeSettingCopy(copy);
}

// The target comes first in CopyChannelRecord. The name crosses over, but the owner and the
// pointer to the value cell stay with the target.
TEST(SettingSnapshot, RecordCopyKeepsTheTargetsCellAndOwner) {
  T_Channel a, b;
  a.Data.Name.Name = "A";
  a.Data.MyLogger = reinterpret_cast<void*>(1);
  b.Data.MyLogger = reinterpret_cast<void*>(2);
  CopyChannelRecord(b.Data, a.Data);
  EXPECT_EQ(b.Data.Name.Name, "A");
  EXPECT_EQ(b.Data.MyLogger, reinterpret_cast<void*>(2));
  // Had the cell pointer been copied, this 5 would also be read through a, whose value has to stay
  // 0.
  b.SetValue(5);
  EXPECT_EQ(a.Value(), 0u);
  EXPECT_EQ(*b.Data.Status.LastValue, 5u);
}

TEST(SettingSnapshot, BackupObjectRestoresAndFrees) {
  TSetting live = SampleSetting();
  {
    TSettingBackup backup(live);
    live.ChannelSetting->GetObject(2)->Data.Params.P1 = 0;
    std::get<TCanInterface>(live.InterfaceSetting[0].Data.Additional).SendIds[0] = 0x555;
    live.InterfaceSetting[0].Data.Baudrate = 250000;
    // The restore is an explicit call; leaving the block then releases the snapshot.
    backup.RestoreInto(live);
  }
  // SampleSetting gives channel 2 the value 0x100 + 2, so 0x102 replaces the 0 written above.
  EXPECT_EQ(live.ChannelSetting->GetObject(2)->Data.Params.P1, 0x102);
  // A run's backup covers the interfaces it may have copied.
  EXPECT_EQ(std::get<TCanInterface>(live.InterfaceSetting[0].Data.Additional).SendIds[0], 0x100);
  // Comparing the whole list with a fresh sample also covers the changed baud rate and the
  // untouched radio interface.
  EXPECT_EQ(live.InterfaceSetting, SampleSetting().InterfaceSetting);
}

}  // namespace CopySettSnapshotTestFile
