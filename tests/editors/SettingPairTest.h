#pragma once
// Two loggers whose settings are read from the hand-written position
// fixtures, either from the files themselves or from the simulated logger
// holding them, with the services and prompts a copy between them needs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LDataSourceFile.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/editors/CopyTestSupport.h"

class SettingPairTest : public testing::TestWithParam<SettingRoad> {
 protected:
  SettingPairTest() { CopyRunState() = TCopyRunState{}; }

  // A: `source` at `sourceAddress`; B: "Receiver.LDD" at 0x12.
  void ReadPair(const char* source, int sourceAddress) {
    if (GetParam() == SettingRoad::File) {
      for (const char* name : {source, "Receiver.LDD"})
        files.push_back(std::make_unique<TLDataSourceFile>(PositionsFixturePath(name)));
      A = std::make_unique<TBasicLogger>(files[0].get(), sourceAddress, true);
      B = std::make_unique<TBasicLogger>(files[1].get(), 0x12, true);
      ASSERT_TRUE(files[0]->ReadCompleteSetting(A->Setting));
      ASSERT_TRUE(files[1]->ReadCompleteSetting(B->Setting));
    } else {
      sim.AddLogger(PositionsFixtureText(source));
      sim.AddLogger(PositionsFixtureText("Receiver.LDD"));
      ds = dsfix::Connect(sim, dsfix::LinkKind::Tcp);
      A = std::make_unique<TBasicLogger>(ds.get(), sourceAddress, true);
      B = std::make_unique<TBasicLogger>(ds.get(), 0x12, true);
      ASSERT_TRUE(ds->ReadCompleteSetting(A->Setting));
      ASSERT_TRUE(ds->ReadCompleteSetting(B->Setting));
    }
  }

  static TLoggerChannel& D(TBasicLogger& l, int i) { return l.Setting.ChannelSetting->GetObject(i)->Data; }

  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  dsfix::EventLog events;
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scopedUi{ui};
  ScriptedCopyPrompts prompts;
  loggersim::LoggerSim sim;
  std::unique_ptr<TLDataSourceComm> ds;
  std::vector<std::unique_ptr<TLDataSourceFile>> files;
  std::unique_ptr<TBasicLogger> A, B;
};
