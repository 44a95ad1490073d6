// Whole fights: the example fire mage for a given number of iterations and
// threads, timed from the split to the analysis, as `quillbex` runs them.
//
//   bench_fight [iterations] [threads] [name=value ...]
//
// The counts may also come from QUILLBEX_ITERATIONS and QUILLBEX_THREADS
// (the arguments win); the defaults are 10000 and 1.  Words with "=" are
// further options, after the profile; a bare word replaces the profile.
// Prints iterations and events per second, nanoseconds per event (wall and
// processor time) and the peak resident memory of the process.
#include "quillbex.hpp"

#include <sys/resource.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
int count_from(const char* text, int fallback)
{
  if (!text || !*text)
    return fallback;
  int value = parse_int(text);
  return value > 0 ? value : fallback;
}

// Processor seconds of every thread of the process.
double cpu_seconds()
{
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}
}  // namespace

int main(int argc, char** argv)
{
  setlocale(LC_NUMERIC, "C");
  int iterations = count_from(getenv("QUILLBEX_ITERATIONS"), 10000);
  int threads = count_from(getenv("QUILLBEX_THREADS"), 1);
  std::string profile = QUILLBEX_SOURCE_DIR "/examples/mage_fire_t8.quillbex";
  std::vector<std::string> extra;
  int counts = 0;  // numbers seen: the first is the iterations, the second the threads
  for (int i = 1; i < argc; i++)
  {
    if (strchr(argv[i], '='))
    {
      extra.push_back(argv[i]);
    }
    else if (my_isdigit(argv[i][0]) && counts < 2)
    {
      if (counts++ == 0)
        iterations = count_from(argv[i], iterations);
      else
        threads = count_from(argv[i], threads);
    }
    else
    {
      profile = argv[i];
    }
  }

  // a fixed seed, so that every run plays the same fights
  std::vector<std::string> words = { "quillbex", profile, "seed=12345",
                                     "iterations=" + std::to_string(iterations),
                                     "threads=" + std::to_string(threads) };
  words.insert(words.end(), extra.begin(), extra.end());
  std::vector<char*> sim_argv;
  for (std::string& w : words)
    sim_argv.push_back(w.data());

  thread_t::init();
  auto sim = std::make_unique<sim_t>();
  int64_t events = 0;
  double wall = 0, cpu = 0;
  try
  {
    if (!sim->parse_options((int)sim_argv.size(), sim_argv.data()))
    {
      fprintf(stderr, "bench_fight: the options do not parse\n");
      return 1;
    }
    sim->runtime_rng.srand((uint32_t)sim->seed);
    sim->report_progress = 0;
    double cpu_start = cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    sim->execute();
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu = cpu_seconds() - cpu_start;
    events = sim->total_events_processed;
    iterations = sim->iterations;  // a split runs whole shares only
  }
  catch (const run_stop_t& stop)
  {
    return stop.status;
  }

  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  printf("profile           %s\n", profile.c_str());
  printf("iterations        %d\n", iterations);
  printf("threads           %d\n", threads);
  printf("events            %lld\n", (long long)events);
  printf("wall seconds      %.3f\n", wall);
  printf("cpu seconds       %.3f\n", cpu);
  printf("iterations/s      %.0f\n", wall > 0 ? iterations / wall : 0);
  printf("events/s          %.0f\n", wall > 0 ? events / wall : 0);
  printf("ns/event (wall)   %.1f\n", events > 0 ? wall * 1e9 / events : 0);
  printf("ns/event (cpu)    %.1f\n", events > 0 ? cpu * 1e9 / events : 0);
  // ru_maxrss is in kilobytes on Linux
  printf("peak memory       %.1f MB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
