// The engine's limit: fights whose events do nothing but one roll and one
// range on the simulation's SFMT stream before posting their successor.
// Each event is posted on the wheel, taken by a loop with the fight loop's
// tests, executed and returned to the pool, so its cost is the floor that a
// fight's nanoseconds per event can approach.
//
//   bench_limit [iterations] [pending]
//
// The defaults, 10000 fights of 300 s with 11 events pending, take about as
// many events per fight as the example fire mage (some 1,800).
#include "bench_run.hpp"

#include <chrono>
#include <clocale>

namespace
{
struct limit_event_t : public event_t
{
  limit_event_t(sim_t* sim, double delay) : event_t(sim, nullptr, "Limit")
  {
    sim->add_event(this, delay);
  }
  // The least any fight event does: a result roll, a damage or lag draw.
  void execute() override
  {
    bool hit = sim->roll(0.3);
    double delay = sim->range(1.0, 3.0);
    new (sim) limit_event_t(sim, hit ? delay - 0.5 : delay);
  }
};

// One fight with the fight loop's shape: take, end test, canceled and
// rescheduled tests, execute, delete; then the pending events are flushed.
void fight(sim_t& sim, int pending, double max_time)
{
  sim.current_time = 0;
  for (int i = 0; i < pending; i++)
    new (&sim) limit_event_t(&sim, 0.1 * (i + 1));
  while (sim.events_remaining > 0)
  {
    event_t* e = sim.next_event();
    sim.current_time = e->time;
    if (sim.current_time > max_time)
    {
      delete e;
      break;
    }
    if (e->canceled)
      delete e;
    else if (e->reschedule_time > e->time)
      sim.reschedule_event(e);
    else
    {
      e->execute();
      delete e;
    }
  }
  sim.total_events_processed += sim.events_processed;
  sim.flush_events();
}
}  // namespace

int main(int argc, char** argv)
{
  setlocale(LC_NUMERIC, "C");
  const int iterations = bench::count_from(argc > 1 ? argv[1] : nullptr, 10000);
  const int pending = bench::count_from(argc > 2 ? argv[2] : nullptr, 11);
  const double max_time = 300;

  sim_t sim;
  sim.runtime_rng.srand(12345);
  sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
  sim.size_wheel();

  fight(sim, pending, max_time);  // warms the pool and the caches
  sim.total_events_processed = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iterations; i++)
    fight(sim, pending, max_time);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  int64_t events = sim.total_events_processed;
  printf("iterations        %d\n", iterations);
  printf("pending           %d\n", pending);
  printf("events            %lld\n", (long long)events);
  printf("events/iteration  %.0f\n", (double)events / iterations);
  printf("wall seconds      %.3f\n", seconds);
  printf("events/s          %.0f\n", seconds > 0 ? events / seconds : 0);
  printf("ns/event          %.1f\n", events > 0 ? seconds * 1e9 / events : 0);
  return 0;
}
