// What the whole-run benchmarks share: their counts, the example profile and
// the command line they hand to a simulation.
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
}  // namespace bench
