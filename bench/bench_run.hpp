// What the whole-run benchmarks share: their counts, the example profile,
// the command line they hand to a simulation and the engine's limit.
#pragma once

#include "quillbex.hpp"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace bench
{
inline int count_from(const char* text, int fallback)
{
  if (!text || !*text)
    return fallback;
  int value = parse_int(text);
  return value > 0 ? value : fallback;
}

// Processor seconds of every thread of the process.
inline double cpu_seconds()
{
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Processor seconds of the calling thread: a one-thread run is timed by
// what it got of the machine, not by what other work took from it.
inline double thread_seconds()
{
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

inline double wall_seconds()
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Seconds of both clocks.
struct clocks_t
{
  double cpu = thread_seconds(), wall = wall_seconds();
  clocks_t since(const clocks_t& start) const
  {
    clocks_t d = *this;
    d.cpu -= start.cpu;
    d.wall -= start.wall;
    return d;
  }
};

// "[iterations] [threads] [name=value ...] [profile]", the counts defaulting
// to QUILLBEX_ITERATIONS and QUILLBEX_THREADS, then to the given values.
struct run_args_t
{
  int iterations, threads;
  std::string profile = QUILLBEX_SOURCE_DIR "/examples/mage_fire_t8.quillbex";
  std::vector<std::string> extra;

  run_args_t(int argc, char** argv, int default_iterations, int default_threads)
  {
    iterations = count_from(getenv("QUILLBEX_ITERATIONS"), default_iterations);
    threads = count_from(getenv("QUILLBEX_THREADS"), default_threads);
    int counts = 0;  // numbers seen: the first is the iterations, the second the threads
    for (int i = 1; i < argc; i++)
    {
      if (strchr(argv[i], '='))
        extra.push_back(argv[i]);
      else if (my_isdigit(argv[i][0]) && counts < 2)
      {
        if (counts++ == 0)
          iterations = count_from(argv[i], iterations);
        else
          threads = count_from(argv[i], threads);
      }
      else
        profile = argv[i];
    }
  }

  // The simulation's command line with a fixed seed, so that every run plays
  // the same fights; `more` goes before the caller's own options.
  std::vector<std::string> words(const std::vector<std::string>& more = {}) const
  {
    std::vector<std::string> w = { "quillbex", profile, "seed=12345",
                                   "iterations=" + std::to_string(iterations),
                                   "threads=" + std::to_string(threads) };
    w.insert(w.end(), more.begin(), more.end());
    w.insert(w.end(), extra.begin(), extra.end());
    return w;
  }
};

// A simulation and the command line it was parsed from, which must live as
// long as it does: simulations built from it parse the same words again.
struct parsed_sim_t
{
  std::vector<std::string> words;
  std::vector<char*> argv;
  std::unique_ptr<sim_t> sim = std::make_unique<sim_t>();

  // Parses the words and seeds the generator as `quillbex` does; false when
  // the options do not parse.
  explicit parsed_sim_t(std::vector<std::string> w) : words(std::move(w))
  {
    for (std::string& word : words)
      argv.push_back(word.data());
  }
  bool parse()
  {
    if (!sim->parse_options((int)argv.size(), argv.data()))
      return false;
    sim->runtime_rng.srand((uint32_t)sim->seed);
    sim->report_progress = 0;
    return true;
  }
};

// The engine's limit: fights whose events do nothing but one roll and one
// range on the simulation's SFMT stream before posting their successor.
// Each event is posted on the wheel, taken by a loop with the fight loop's
// tests, executed and returned to the pool, so its cost is the floor that a
// fight's nanoseconds per event can approach.  With 11 events pending, a
// fight of 300 s takes about as many events as the example fire mage.
struct limit_t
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

  sim_t sim;
  int pending;
  double max_time;

  limit_t(int pending_events = 11, double fight_seconds = 300)
    : pending(pending_events), max_time(fight_seconds)
  {
    sim.runtime_rng.srand(12345);
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    sim.size_wheel();
    fight();  // warms the pool and the caches
  }

  // One fight with the fight loop's shape: take, end test, canceled and
  // rescheduled tests, execute, delete; then the pending events are flushed.
  void fight()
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

  // Plays the fights; answers the events they took.
  int64_t run(int iterations)
  {
    sim.total_events_processed = 0;
    for (int i = 0; i < iterations; i++)
      fight();
    return sim.total_events_processed;
  }
};
}  // namespace bench
