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
// iteration, the floor's nanoseconds per event and the ratio of the fight's
// cost to that floor times its events, each by the thread's processor time
// (steady on a busy machine) and by the wall clock.  The events are those
// the fight has with every idle pet's poll posted (an untimed second run):
// the polls skipped are work saved, not a smaller fight; "run/it" is what
// the timed run executed.
#include "bench_run.hpp"

#include <algorithm>
#include <clocale>
#include <filesystem>

namespace
{
// Nanoseconds per event of the limit, by both clocks, over about as many
// events as a fight of `iterations` takes.
bench::clocks_t floor_ns(bench::limit_t& limit, int iterations)
{
  bench::clocks_t start;
  int64_t events = limit.run(iterations);
  bench::clocks_t d = bench::clocks_t().since(start);
  if (events > 0)
  {
    d.cpu *= 1e9 / events;
    d.wall *= 1e9 / events;
  }
  return d;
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
  printf("%-28s %9s %8s %10s %10s %8s %8s %6s %6s\n", "", "", "", "us/it", "us/it", "floor",
         "floor", "ratio", "ratio");
  printf("%-28s %9s %8s %10s %10s %8s %8s %6s %6s\n", "profile", "events/it", "run/it", "cpu",
         "wall", "ns cpu", "ns wall", "cpu", "wall");
  for (const std::string& profile : profiles)
  {
    bench::run_args_t args(0, nullptr, iterations, 1);
    args.profile = profile;
    args.extra = extra;
    bench::parsed_sim_t run(args.words());
    bench::clocks_t before = floor_ns(limit, iterations), fight;
    try
    {
      if (!run.parse())
      {
        fprintf(stderr, "bench_classes: the options of %s do not parse\n", profile.c_str());
        return 1;
      }
      bench::clocks_t start;
      run.sim->execute();
      fight = bench::clocks_t().since(start);
    }
    catch (const run_stop_t& stop)
    {
      return stop.status;
    }
    bench::clocks_t after = floor_ns(limit, iterations);
    int played = std::max(run.sim->iterations, 1);
    double executed = (double)run.sim->total_events_processed / played;
    bench::parsed_sim_t posted(args.words());
    try
    {
      posted.parse();
      posted.sim->reuse.allow_idle_skip = false;
      posted.sim->execute();
    }
    catch (const run_stop_t& stop)
    {
      return stop.status;
    }
    double events = (double)posted.sim->total_events_processed / played;
    double floor_cpu = (before.cpu + after.cpu) / 2, floor_wall = (before.wall + after.wall) / 2;
    double cpu = fight.cpu * 1e6 / played, wall = fight.wall * 1e6 / played;
    // the ratio of a fight's cost to what its events would cost at the floor
    auto ratio = [events](double us, double ns) { return ns > 0 ? us * 1e3 / (ns * events) : 0; };
    printf("%-28s %9.0f %8.0f %10.1f %10.1f %8.1f %8.1f %6.2f %6.2f\n",
           std::filesystem::path(profile).stem().string().c_str(), events, executed, cpu, wall,
           floor_cpu, floor_wall, ratio(cpu, floor_cpu), ratio(wall, floor_wall));
    fflush(stdout);
  }
  return 0;
}
