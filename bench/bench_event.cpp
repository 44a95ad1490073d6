// Posting and taking events on the timing wheel, the innermost operations of
// every fight.
#include "quillbex.hpp"

#include <benchmark/benchmark.h>

namespace
{
struct bench_event_t : public event_t
{
  bench_event_t(sim_t* sim, double delay) : event_t(sim, nullptr, "bench")
  {
    sim->add_event(this, delay);
  }
  void execute() override {}
};

// A steady state like a fight's: a few dozen events pending, each one taken
// is replaced by a new one a short, varying delay ahead.
void wheel_post_and_take(benchmark::State& state)
{
  sim_t sim;
  sim.size_wheel();
  const int pending = (int)state.range(0);
  for (int i = 0; i < pending; i++)
    new (&sim) bench_event_t(&sim, 0.1 + (i % 37) * 0.13);
  int64_t n = 0;
  for (auto _ : state)
  {
    event_t* e = sim.next_event();
    sim.current_time = e->time;
    delete e;
    new (&sim) bench_event_t(&sim, 0.05 + (n++ % 41) * 0.11);
    if (sim.current_time > 3600)
    {
      state.PauseTiming();
      sim.flush_events();
      sim.current_time = 0;
      for (int i = 0; i < pending; i++)
        new (&sim) bench_event_t(&sim, 0.1 + (i % 37) * 0.13);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(wheel_post_and_take)->Arg(8)->Arg(64)->Arg(512);
}  // namespace
