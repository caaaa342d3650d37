#include "settings/StZorqExpression.h"

#include <benchmark/benchmark.h>

// Ten terms over five identifiers, as an instrument formula combines channel
// values (a blank after a name would be part of it). Parsed and evaluated in
// one pass per call.
static const char* const kFormula =
    "speed*3.6 + rpm/1000 - oil*0.5 + water^2 + sin(speed) - gear*rpm+"
    "min(oil, water) - If(gear>3, 1, 0) + abs(speed-rpm) + 7";

static void Run(benchmark::State& state, TStZorqExpression& e) {
  e.SetExpression(kFormula);
  for (auto _ : state) benchmark::DoNotOptimize(e.AnalyzeExpression());
  state.SetItemsProcessed(state.iterations());
}

// Values as constants of the evaluator.
static void BM_ExpressionTenTermsFiveIdentifiers(benchmark::State& state) {
  TStZorqExpression e;
  e.AddConstant("speed", 123.5);
  e.AddConstant("rpm", 6500);
  e.AddConstant("oil", 98.25);
  e.AddConstant("water", 87);
  e.AddConstant("gear", 4);
  Run(state, e);
}
BENCHMARK(BM_ExpressionTenTermsFiveIdentifiers)->Unit(benchmark::kMicrosecond);

// Values supplied through the identifier event.
static void BM_ExpressionValuesThroughEvent(benchmark::State& state) {
  TStZorqExpression e;
  e.OnGetIdentValue = [](TStZorqExpression&, const std::string& name, Extended& v) {
    v = static_cast<Extended>(name.size());
  };
  Run(state, e);
}
BENCHMARK(BM_ExpressionValuesThroughEvent)->Unit(benchmark::kMicrosecond);
