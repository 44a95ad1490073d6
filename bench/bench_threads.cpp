// One fixed fight, 8,000 iterations, on 1, 2, 4 and 8 threads: the wall
// time of the whole baseline (split, iterations, merge, analysis) and its
// speed-up over one thread.
#include "quillbex.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
constexpr int ITERATIONS = 8000;

// Wall seconds of the one-thread run, measured first: threads are
// registered in ascending order.
double one_thread_seconds = 0;

void baseline_on_threads(benchmark::State& state)
{
  thread_t::init();
  const int threads = (int)state.range(0);
  std::vector<std::string> words = { "quillbex", "mage=Ann", "seed=5",
                                     "iterations=" + std::to_string(ITERATIONS),
                                     "threads=" + std::to_string(threads) };
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());

  double seconds = 0;
  int64_t runs = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto sim = std::make_unique<sim_t>();
    sim->parse_options((int)argv.size(), argv.data());
    sim->runtime_rng.srand((uint32_t)sim->seed);
    sim->report_progress = 0;
    state.ResumeTiming();

    auto start = std::chrono::steady_clock::now();
    sim->execute();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    runs++;
    benchmark::DoNotOptimize(sim->total_seconds);

    state.PauseTiming();
    sim.reset();
    state.ResumeTiming();
  }

  double mean = runs > 0 ? seconds / runs : 0;
  if (threads == 1)
    one_thread_seconds = mean;
  state.counters["speed_up"] = mean > 0 && one_thread_seconds > 0 ? one_thread_seconds / mean : 0;
  state.SetItemsProcessed(state.iterations() * ITERATIONS);
}
BENCHMARK(baseline_on_threads)
  ->Arg(1)
  ->Arg(2)
  ->Arg(4)
  ->Arg(8)
  ->UseRealTime()
  ->Unit(benchmark::kMillisecond);
}  // namespace
