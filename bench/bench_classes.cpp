// Every example profile against the engine's limit: each fight's processor
// time per iteration beside what its events would cost at the floor of
// bench::limit_t, measured just before and just after it so that both see
// the same machine.
//
//   bench_classes [iterations] [name=value ...] [profile ...]
//
// The default is 2000 iterations of every examples/*.quillbex on one thread
// (the raid of every class included); bare words name the profiles instead.
// Prints, for each profile, its events per iteration, its microseconds per
// iteration, the floor's nanoseconds per event, that floor times the fight's
// events, and the ratio of the two.
#include "bench_run.hpp"

#include <algorithm>
#include <clocale>
#include <filesystem>

namespace
{
// Processor seconds of the calling thread: a one-thread run is timed by
// what it got of the machine, not by what other work took from it.
double thread_seconds()
{
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Nanoseconds per event of the limit, over about as many events as a fight
// of `iterations` takes.
double floor_ns(bench::limit_t& limit, int iterations)
{
  double start = thread_seconds();
  int64_t events = limit.run(iterations);
  return events > 0 ? (thread_seconds() - start) * 1e9 / events : 0;
}

std::vector<std::string> example_profiles()
{
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(QUILLBEX_SOURCE_DIR "/examples"))
    if (entry.path().extension() == ".quillbex")
      found.push_back(entry.path().string());
  std::sort(found.begin(), found.end());
  return found;
}
}  // namespace

int main(int argc, char** argv)
{
  setlocale(LC_NUMERIC, "C");
  int iterations = bench::count_from(getenv("QUILLBEX_ITERATIONS"), 2000);
  std::vector<std::string> profiles, extra;
  for (int i = 1; i < argc; i++)
  {
    if (strchr(argv[i], '='))
      extra.push_back(argv[i]);
    else if (my_isdigit(argv[i][0]))
      iterations = bench::count_from(argv[i], iterations);
    else
      profiles.push_back(argv[i]);
  }
  if (profiles.empty())
    profiles = example_profiles();

  thread_t::init();
  bench::limit_t limit;
  printf("%-32s %9s %11s %9s %11s %6s\n", "profile", "events/it", "us/it", "floor ns", "floor us/it",
         "ratio");
  for (const std::string& profile : profiles)
  {
    bench::run_args_t args(0, nullptr, iterations, 1);
    args.profile = profile;
    args.extra = extra;
    bench::parsed_sim_t run(args.words());
    double before = floor_ns(limit, iterations), seconds = 0;
    try
    {
      if (!run.parse())
      {
        fprintf(stderr, "bench_classes: the options of %s do not parse\n", profile.c_str());
        return 1;
      }
      double start = thread_seconds();
      run.sim->execute();
      seconds = thread_seconds() - start;
    }
    catch (const run_stop_t& stop)
    {
      return stop.status;
    }
    double floor = (before + floor_ns(limit, iterations)) / 2;
    int played = std::max(run.sim->iterations, 1);
    double events = (double)run.sim->total_events_processed / played;
    double cost = seconds * 1e6 / played, at_floor = floor * events / 1e3;
    printf("%-32s %9.0f %11.1f %9.1f %11.1f %6.2f\n",
           std::filesystem::path(profile).stem().string().c_str(), events, cost, floor, at_floor,
           at_floor > 0 ? cost / at_floor : 0);
    fflush(stdout);
  }
  return 0;
}
