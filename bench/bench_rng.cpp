// The draws behind every result roll, damage range and lag of a fight, on
// the SFMT stream the simulation uses for "global" and on the smoothing
// streams that "smooth_rng" hands to players.
#include "quillbex.hpp"

#include <benchmark/benchmark.h>

namespace
{
void sfmt_roll(benchmark::State& state)
{
  runtime_rng_t runtime;
  rng_sfmt_t rng("bench", &runtime, false, false);
  double chance = 0.05;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(rng.roll(chance));
    chance = chance < 0.9 ? chance + 0.01 : 0.05;  // varied, never certain
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sfmt_roll);

void sfmt_range(benchmark::State& state)
{
  runtime_rng_t runtime;
  rng_sfmt_t rng("bench", &runtime, false, false);  // "average_range" off: every call draws
  for (auto _ : state)
    benchmark::DoNotOptimize(rng.range(1000, 1200));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sfmt_range);

void sfmt_gauss(benchmark::State& state)
{
  runtime_rng_t runtime;
  rng_sfmt_t rng("bench", &runtime, false, false);
  for (auto _ : state)
    benchmark::DoNotOptimize(rng.gauss(0.15, 0.05));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sfmt_gauss);

// The smoothing streams' rolls, over the SFMT stream that feeds them; the
// varied chances make the distance streams refill and switch bands as a
// fight's mix of abilities does.
template <class smooth_t>
void smooth_roll(benchmark::State& state)
{
  runtime_rng_t runtime;
  rng_sfmt_t source("global", &runtime, false, false);
  smooth_t rng("bench", &source, false, false);
  double chance = 0.05;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(rng.roll(chance));
    chance = chance < 0.9 ? chance + 0.01 : 0.05;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(smooth_roll, rng_phase_shift_t);
BENCHMARK_TEMPLATE(smooth_roll, rng_distance_simple_t);
BENCHMARK_TEMPLATE(smooth_roll, rng_distance_bands_t);
BENCHMARK_TEMPLATE(smooth_roll, rng_pre_fill_t);
}  // namespace
