/*
 * Exercises the plain setting records and their helpers: identification text, table lookup,
 * display status packing, raw value buffers, deep copies, and the interface list. Each test builds
 * its own records, but the steps inside a test often build on one another. The value buffer test
 * depends on this most, since one source buffer is allocated, filled, extended and then converted
 * into buffers of other element types.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "settings/Setting.h"
#include "tests/settings/SampleSetting.h"
#include "tests/support/TempFolder.h"

namespace SettingRecordsTestFile {

using ::testing::ElementsAre;

TEST(SettingRecords, LoggerIdText) {
  TSetting s;
  s.LoggerSetting.Comm.Adresse = 1;
  s.LoggerSetting.Version.SerienNr = 0x1A2B;
  EXPECT_EQ(LoggerIdText(s), "01h00001A2B");
  s.LoggerSetting.Comm.Adresse = 0x0A;
  s.LoggerSetting.Version.SerienNr = 5;
  EXPECT_EQ(LoggerIdText(s), "0Ah00000005");
  // The serial number is printed as its 32-bit pattern, so -1 becomes eight F digits instead of a
  // minus sign.
  s.LoggerSetting.Version.SerienNr = -1;
  EXPECT_EQ(LoggerIdText(s), "0AhFFFFFFFF");
}

TEST(SettingRecords, TablesByNumber) {
  TTableSetting tables(2);
  // Both tables carry number 3, so lookup and replacement have to agree on which one they mean;
  // number 9 further down matches neither.
  tables[0].Number = 3;
  tables[1].Number = 3;
  tables[1].Name = "second";
  TLoggerTable t;
  EXPECT_FALSE(GetTableByNumber({}, 3, t));
  ASSERT_TRUE(GetTableByNumber(tables, 3, t));
  EXPECT_EQ(t.Name, "") << "the first match";
  t.Name = "put";
  PutTableByNumber(tables, 3, t);
  EXPECT_EQ(tables[0].Name, "put");
  PutTableByNumber(tables, 9, t);
  EXPECT_EQ(tables.size(), 2u) << "no append";
}

TEST(SettingRecords, DisplayStatusPackAndUnpack) {
  TLoggerSetting l;
  l.Status.SubTyp = 0x12;  // wide display
  l.Status.TotalResets = 4;
  l.Status.Status = 1;
  // The wide layout has contrast in the low 16 bits (0x1234) and brightness in the byte above
  // (0x34). The top byte 0xAB belongs to neither, and the comparison after packing shows that it
  // survives.
  l.Status.Error = static_cast<std::int32_t>(0xAB341234u);
  UnpackDisplayStatus(l);
  EXPECT_EQ(l.Display.AktPage, 4);
  EXPECT_EQ(l.Display.BackLight, 1);
  EXPECT_EQ(l.Display.Contrast, 0x1234);
  EXPECT_EQ(l.Display.Brightness, 0x34);
  const TLoggerStatus before = l.Status;
  PackDisplayStatus(l);
  EXPECT_EQ(l.Status, before);

  l.Status.SubTyp = 1;
  // The narrow layout uses one byte each: 0x56 is the contrast and 0x34 the brightness.
  l.Status.Error = 0x7F3456;
  UnpackDisplayStatus(l);
  EXPECT_EQ(l.Display.Contrast, 0x56);
  EXPECT_EQ(l.Display.Brightness, 0x34);
  l.Display.Contrast = 0x1FF;
  PackDisplayStatus(l);
  EXPECT_EQ(l.Status.Error, 0x34FF) << "top byte kept (0 here), contrast cut to a byte";
}

TEST(SettingRecords, ValueBuffers) {
  Kanal_Werte_Ptr k;
  // A negative element size marks signed values; only its magnitude counts here, so 10 bytes / 2
  // gives 5. Size 0 must give 0 instead of a division by zero.
  k.ElementSize = -2;
  k.ByteSize = 10;
  EXPECT_EQ(KP_Count(k), 5);
  k.ElementSize = 0;
  EXPECT_EQ(KP_Count(k), 0);

  ASSERT_TRUE(KP_Alloc(k, 3, 2));
  EXPECT_EQ(k.ByteSize, 6);
  EXPECT_EQ(k.SampleRate, 1);
  // Three 16-bit values, low byte first: 1, 2 and 0xFFFF. Extending by one element then appends
  // two zero bytes.
  k.Buffer = {1, 0, 2, 0, 0xFF, 0xFF};
  k.SampleRate = 50;
  k.Count = 3;
  ASSERT_TRUE(KP_Extend(k, 1));
  EXPECT_THAT(k.Buffer, ElementsAre(1, 0, 2, 0, 0xFF, 0xFF, 0, 0));
  EXPECT_TRUE(KP_Extend(k, 0));
  EXPECT_EQ(k.ByteSize, 8);

  Kanal_Werte_Ptr like;
  ASSERT_TRUE(KP_AllocLike(like, k, 2));
  EXPECT_EQ(like.ElementSize, 2);
  EXPECT_EQ(like.SampleRate, 50);
  EXPECT_EQ(like.Count, 3);

  // The sign of the size selects the target type: -4 is a 32-bit integer, 4 a float, 8 a double
  // and -2 a signed 16-bit integer. f32 has room for only two of the four source values.
  Kanal_Werte_Ptr i32, f32, d64, s16, bad;
  KP_Alloc(i32, 4, -4);
  KP_Alloc(f32, 2, 4);
  KP_Alloc(d64, 4, 8);
  KP_Alloc(s16, 4, -2);
  KP_Alloc(bad, 4, 1);
  KP_CopyWerte(k, i32);
  KP_CopyWerte(k, f32);
  KP_CopyWerte(k, d64);
  KP_CopyWerte(k, s16);
  auto i = [&](int n) { std::int32_t v; std::memcpy(&v, i32.Buffer.data() + 4 * n, 4); return v; };
  auto f = [&](int n) { float v; std::memcpy(&v, f32.Buffer.data() + 4 * n, 4); return v; };
  auto d = [&](int n) { double v; std::memcpy(&v, d64.Buffer.data() + 8 * n, 8); return v; };
  auto s = [&](int n) { std::int16_t v; std::memcpy(&v, s16.Buffer.data() + 2 * n, 2); return v; };
  // The source size is +2, so 0xFFFF widens to 65535; the signed 16-bit target keeps the same bits
  // and reads them as -1.
  EXPECT_EQ(i(2), 0xFFFF);
  EXPECT_EQ(f(1), 2.0f);
  EXPECT_EQ(d(2), 65535.0);
  EXPECT_EQ(d(3), 0.0);
  EXPECT_EQ(s(2), -1);
  try {
    KP_CopyWerte(k, bad);
    FAIL() << "no conversion from 16 bits to one byte";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "KP_Work.KP_CopyWerte: Datentypen nicht implementiert");
  }
  Kanal_Werte_Ptr same;
  // With equal element types the bytes are copied as they are, cut to the two elements that fit.
  KP_Alloc(same, 2, 2);
  KP_CopyWerte(k, same);
  EXPECT_THAT(same.Buffer, ElementsAre(1, 0, 2, 0));

  Kanal_Werte_Ptr clone;
  KP_Clone(k, clone);
  EXPECT_EQ(clone, k);
  KP_Free(clone);
  EXPECT_EQ(clone.ByteSize, 0);
  EXPECT_TRUE(clone.Buffer.empty());
}

TEST(SettingRecords, ValueBufferFromFile) {
  TempFolder dir;
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // it is loaded.
  std::ofstream(dir.File("ch.A01"), std::ios::binary) << "abc";
  Kanal_Werte_Ptr k;
  ASSERT_TRUE(KP_LoadFromFile(k, dir.File("ch"), "A01"));
  EXPECT_THAT(k.Buffer, ElementsAre('a', 'b', 'c'));
  EXPECT_EQ(KP_Count(k), 3);
  // The extension may be given with or without its dot.
  ASSERT_TRUE(KP_LoadFromFile(k, dir.File("ch"), ".A01"));
  EXPECT_FALSE(KP_LoadFromFile(k, dir.File("missing"), "A01"));
}

TEST(SettingRecords, ASettingCopyIsDeep) {
  TSetting a = SampleSetting();
  TSetting b = a;
  ASSERT_NE(b.ChannelSetting.get(), a.ChannelSetting.get());
  T_Channel& ca = *a.ChannelSetting->GetObject(0);
  T_Channel& cb = *b.ChannelSetting->GetObject(0);
  EXPECT_EQ(cb.Data, ca.Data);
  EXPECT_EQ(cb.Value(), 0x123u);
  cb.SetValue(5);
  cb.Data.Name.Name = "changed";
  EXPECT_EQ(ca.Value(), 0x123u);
  EXPECT_EQ(ca.Data.Name.Name, "Speed");
  std::get<TCanInterface>(b.InterfaceSetting[0].Data.Additional).SendIds.push_back(9);
  EXPECT_EQ(std::get<TCanInterface>(a.InterfaceSetting[0].Data.Additional).SendIds.size(), 2u);
  b.TableSetting[0].Values.Buffer[0] = 0x77;
  EXPECT_EQ(a.TableSetting[0].Values.Buffer[0], 0);

  // Moving keeps the channel objects (and their value cells) where they are.
  T_Channel* where = a.ChannelSetting->GetObject(0);
  TSetting moved = std::move(a);
  EXPECT_EQ(moved.ChannelSetting->GetObject(0), where);
  EXPECT_EQ(where->Data.Status.LastValue, &*where->Data.Status.LastValue);

  // Assigning replaces the edited channels of b, so "changed" has to give way to "Speed".
  b = moved;
  EXPECT_EQ(b.ChannelSetting->GetObject(0)->Data.Name.Name, "Speed");
  FreeSetting(b);
  EXPECT_FALSE(b.ChannelSetting);
  EXPECT_TRUE(b.InterfaceSetting.empty() && b.TableSetting.empty() && b.LoggerSetting.RateDivArrayArray.empty());
}

TEST(SettingRecords, InterfacesByKind) {
  TIntArray list;
  for (int kind = 0; kind <= 11; ++kind) {
    const TInterface& i = AddInterface(list, kind);
    EXPECT_EQ(i.Typ, kind);
    // Kinds 0 and 11 lie just outside the range with an additional record: Typ keeps the number,
    // but the additional kind is 0.
    EXPECT_EQ(i.AdditionalKind(), kind >= 1 && kind <= 10 ? kind : 0) << kind;
  }
  TInterface& existing = GetOrAddInterface(3, list, 7);
  EXPECT_EQ(existing.Typ, 3) << "an existing interface keeps its kind";
  // The list holds 12 interfaces, so index 40 yields the new entry 12.
  TInterface& added = GetOrAddInterface(40, list, 4);
  EXPECT_EQ(list.size(), 13u) << "appended at the end, whatever the index";
  EXPECT_EQ(&added, &list.back().Data);
  EXPECT_EQ(added.AdditionalKind(), 4);
  FreeInterfaces(list);
  EXPECT_TRUE(list.empty());
}

TEST(SettingRecords, ShortTextsKeepTheirFirstBytes) {
  ShortString<5> s = "abcdefg";
  EXPECT_EQ(s, "abcde");
  s = std::string("xy");
  EXPECT_EQ(s.size(), 2u);
  TInterface i;
  i.Name = std::string(50, 'n');
  EXPECT_EQ(i.Name.size(), 35u);
}

}  // namespace SettingRecordsTestFile
