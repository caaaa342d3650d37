// Rebuilding the logger tree (message 1045) for one system of 250 to 2000
// channels and for eight systems of 250: milliseconds per rebuild. The
// cost should grow linearly with the channels.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/LoggerTree.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "settings/Channel.h"
#include "settings/Channels.h"

namespace {

// A recording logger with channels of every common kind and two CAN ports.
void AddLogger(TLoggerSystemCollection& c, int dataSource, int channels) {
  // The data source number counts from 1, and that source must have been added to the collection
  // beforehand.
  auto l = std::make_unique<TBasicLogger>(c.GetLoggerDataSource(dataSource), 0x11, false);
  l->Setting.LoggerSetting.Name = "Bench";
  l->Setting.LoggerSetting.Comm.Adresse = 0x11;
  l->Setting.ChannelRead = true;
  AddInterface(l->Setting.InterfaceSetting, 1).Name = "CAN1";
  AddInterface(l->Setting.InterfaceSetting, 1).Name = "CAN2";
  l->Setting.TableSetting.resize(4);
  T_Channels& ch = *l->Setting.ChannelSetting;
  ch.SetLength(channels);
  const int kinds[] = {2, 2, 1, 4, 4, 8, 16, 32, 128, 256, 1024, 2048, 4096, 8192};
  for (int i = 0; i < channels; ++i) {
    T_Channel& x = *ch[i];
    // The 14 must match the length of the table. Kinds 2 and 4 stand in it twice, at an even and
    // an odd place, so they occur with both values of P3; the other kinds keep one value.
    x.Data.Status.Typ = kinds[i % 14];
    x.Data.Status.SubTyp = (i % 3 == 0) ? 4096 : 0;
    x.Data.Params.P3 = i % 2;
    x.Data.User.ChannelNr = i + 1;
    // Sets one of eight group bits in turn: channel 0 gets 1, channel 7 gets 128, channel 8 gets 1
    // again.
    x.Data.Diverse.InGruppen = 1 << (i % 8);
    x.Data.Name.Name = "Channel" + std::to_string(i);
  }
  c.AddSingleLogger(std::move(l));
}

void Rebuild(benchmark::State& state, int systems, int channels) {
  TLoggerSystemCollection c{TLoggerSystemCollection::Empty{}};
  for (int s = 1; s <= systems; ++s) {
    c.AddDataSource(std::make_unique<TLoggerDataSource>());
    AddLogger(c, s, channels);
  }
  // Declared after the collection it points to, and so destroyed before it.
  TLoggerTree tree;
  tree.SetSystems(&c);
  for (auto _ : state) {
    // Clearing is part of the measured time: from the second pass on it removes the full tree of
    // the pass before.
    tree.Clear();
    for (int s = 1; s <= systems; ++s) tree.UpdateLoggerTree(s);
    benchmark::DoNotOptimize(tree.Roots.data());
  }
  state.counters["nodes"] = tree.NodeCount();
  // Counts channels, not rebuilds, so the rate stays about level across sizes if the cost is
  // linear.
  state.SetItemsProcessed(state.iterations() * systems * channels);
}

void BM_UpdateLoggerTree(benchmark::State& state) { Rebuild(state, 1, static_cast<int>(state.range(0))); }
BENCHMARK(BM_UpdateLoggerTree)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// 8 times 250 is 2000 channels, comparable with the largest single system above.
void BM_UpdateLoggerTreeEightSystems(benchmark::State& state) { Rebuild(state, 8, 250); }
BENCHMARK(BM_UpdateLoggerTreeEightSystems)->Unit(benchmark::kMillisecond);

void BM_UpdateLoggerTreeByGroup(benchmark::State& state) {
  TLoggerSystemCollection c{TLoggerSystemCollection::Empty{}};
  c.AddDataSource(std::make_unique<TLoggerDataSource>());
  AddLogger(c, 1, static_cast<int>(state.range(0)));
  TLoggerTree tree;
  // Selects the other sort order before the tree is given its systems; the rest matches the
  // single-system case.
  tree.StandardSort = false;
  tree.SetSystems(&c);
  for (auto _ : state) {
    tree.Clear();
    tree.UpdateLoggerTree(1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateLoggerTreeByGroup)->Arg(250)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
