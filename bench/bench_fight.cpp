// Whole fights: the example fire mage for a given number of iterations and
// threads, timed from the split to the analysis, as `quillbex` runs them.
//
//   bench_fight [iterations] [threads] [name=value ...] [profile]
//
// The counts may also come from QUILLBEX_ITERATIONS and QUILLBEX_THREADS
// (the arguments win); the defaults are 10000 and 1.  Words with "=" are
// further options, after the profile; a bare word replaces the profile.
// Prints iterations and events per second, nanoseconds per event (wall and
// processor time) and the peak resident memory of the process.
#include "bench_run.hpp"

#include <sys/resource.h>

#include <chrono>
#include <clocale>

int main(int argc, char** argv)
{
  setlocale(LC_NUMERIC, "C");
  bench::run_args_t args(argc, argv, 10000, 1);

  thread_t::init();
  bench::parsed_sim_t run(args.words());
  int64_t events = 0;
  int iterations = 0;
  double wall = 0, cpu = 0;
  try
  {
    if (!run.parse())
    {
      fprintf(stderr, "bench_fight: the options do not parse\n");
      return 1;
    }
    double cpu_start = bench::cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    run.sim->execute();
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu = bench::cpu_seconds() - cpu_start;
    events = run.sim->total_events_processed;
    iterations = run.sim->iterations;  // a split runs whole shares only
  }
  catch (const run_stop_t& stop)
  {
    return stop.status;
  }

  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  printf("profile           %s\n", args.profile.c_str());
  printf("iterations        %d\n", iterations);
  printf("threads           %d\n", args.threads);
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
