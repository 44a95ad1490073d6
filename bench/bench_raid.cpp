// A raid beside its players run alone: the raid's processor time per
// iteration on one thread, and each of its players' in a simulation of its
// own, built from the raid profile's own lines, so that the sum is what the
// raid's players cost when nothing else shares the caches with them.
//
//   bench_raid [iterations] [rounds] [name=value ...] [profile ...]
//
// The defaults are 300 iterations and 1 round of
// examples/raid_ten_classes_t8.quillbex and examples/raid_25_t8.quillbex;
// bare words name the profiles instead.  A profile is split at each line
// that makes a player ("mage=...", "rogue=..."): the lines before the first
// go with every player, each player takes its own lines up to the next.
// With several rounds every simulation runs that many times in turns and
// the least time of each is printed.  Prints, for the raid and each player,
// the events executed per iteration and the microseconds per iteration by
// the thread's processor time and by the wall clock, then the players' sum
// and the raid's time over that sum.
#include "bench_run.hpp"

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>

namespace
{
constexpr const char* PLAYER_KEYS[] = { "death_knight", "druid", "hunter", "mage",    "paladin",
                                        "priest",       "rogue", "shaman", "warlock", "warrior" };

// The player a line makes, or an empty name.
std::string player_made_by(const std::string& line)
{
  size_t eq = line.find('=');
  if (eq == std::string::npos)
    return "";
  std::string key = line.substr(0, eq);
  for (const char* player_key : PLAYER_KEYS)
    if (key == player_key)
      return line.substr(eq + 1);
  return "";
}

struct player_lines_t
{
  std::string name;
  std::vector<std::string> lines;
};

// The lines every player shares, and each player's own; comments and blank
// lines are left out.
bool split_profile(const std::string& path, std::vector<std::string>& shared,
                   std::vector<player_lines_t>& players)
{
  std::ifstream file(path);
  if (!file)
    return false;
  std::string line;
  while (std::getline(file, line))
  {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (line.empty() || line[0] == '#')
      continue;
    std::string name = player_made_by(line);
    if (!name.empty())
      players.push_back({ name, {} });
    if (players.empty())
      shared.push_back(line);
    else
      players.back().lines.push_back(line);
  }
  return true;
}

struct timed_t
{
  std::string label;
  std::vector<std::string> words;
  double events = 0;  // executed per iteration
  bench::clocks_t best { 0, 0 };
  bool timed = false;
};

// One simulation of the words; false when it could not run.
bool run_once(timed_t& t)
{
  bench::parsed_sim_t run(t.words);
  bench::clocks_t took;
  try
  {
    if (!run.parse())
    {
      fprintf(stderr, "bench_raid: the options of %s do not parse\n", t.label.c_str());
      return false;
    }
    bench::clocks_t start;
    run.sim->execute();
    took = bench::clocks_t().since(start);
  }
  catch (const run_stop_t&)
  {
    return false;
  }
  int played = std::max(run.sim->iterations, 1);
  t.events = (double)run.sim->total_events_processed / played;
  took.cpu *= 1e6 / played;
  took.wall *= 1e6 / played;
  if (!t.timed || took.cpu < t.best.cpu)
    t.best.cpu = took.cpu;
  if (!t.timed || took.wall < t.best.wall)
    t.best.wall = took.wall;
  t.timed = true;
  return true;
}

void print_row(const char* label, double events, double cpu, double wall)
{
  printf("  %-28s %9.0f %10.1f %10.1f\n", label, events, cpu, wall);
}
}  // namespace

int main(int argc, char** argv)
{
  setlocale(LC_NUMERIC, "C");
  int iterations = bench::count_from(getenv("QUILLBEX_ITERATIONS"), 300), rounds = 1;
  std::vector<std::string> profiles, extra;
  int counts = 0;
  for (int i = 1; i < argc; i++)
  {
    if (strchr(argv[i], '='))
      extra.push_back(argv[i]);
    else if (my_isdigit(argv[i][0]) && counts < 2)
    {
      if (counts++ == 0)
        iterations = bench::count_from(argv[i], iterations);
      else
        rounds = bench::count_from(argv[i], rounds);
    }
    else
      profiles.push_back(argv[i]);
  }
  if (profiles.empty())
    profiles = { QUILLBEX_SOURCE_DIR "/examples/raid_ten_classes_t8.quillbex",
                 QUILLBEX_SOURCE_DIR "/examples/raid_25_t8.quillbex" };

  thread_t::init();
  for (const std::string& profile : profiles)
  {
    std::vector<std::string> shared;
    std::vector<player_lines_t> players;
    if (!split_profile(profile, shared, players) || players.empty())
    {
      fprintf(stderr, "bench_raid: %s names no player\n", profile.c_str());
      return 1;
    }
    bench::run_args_t args(0, nullptr, iterations, 1);
    args.profile = profile;
    args.extra = extra;

    // the raid, then each player with the shared lines and its own, with the
    // same seed, counts and further options as the raid
    std::vector<timed_t> runs;
    runs.push_back({ "raid", args.words(), 0, {}, false });
    for (const player_lines_t& player : players)
    {
      std::vector<std::string> words = { "quillbex" };
      words.insert(words.end(), shared.begin(), shared.end());
      words.insert(words.end(), player.lines.begin(), player.lines.end());
      // the seed, the counts and the further options: past the program and the profile
      std::vector<std::string> counted = args.words();
      words.insert(words.end(), counted.begin() + 2, counted.end());
      runs.push_back({ player.name, words, 0, {}, false });
    }
    for (int round = 0; round < rounds; round++)
      for (timed_t& t : runs)
        if (!run_once(t))
          return 1;

    printf("%s: %d iterations, %d players, best of %d\n",
           std::filesystem::path(profile).stem().string().c_str(), iterations, (int)players.size(),
           rounds);
    printf("  %-28s %9s %10s %10s\n", "", "events/it", "us/it cpu", "us/it wall");
    double events = 0, cpu = 0, wall = 0;
    for (size_t i = 1; i < runs.size(); i++)
    {
      print_row(runs[i].label.c_str(), runs[i].events, runs[i].best.cpu, runs[i].best.wall);
      events += runs[i].events;
      cpu += runs[i].best.cpu;
      wall += runs[i].best.wall;
    }
    print_row("players alone, summed", events, cpu, wall);
    const timed_t& raid = runs[0];
    print_row("raid", raid.events, raid.best.cpu, raid.best.wall);
    printf("  %-28s %9.2f %10.2f %10.2f\n\n", "raid / players alone",
           events > 0 ? raid.events / events : 0, cpu > 0 ? raid.best.cpu / cpu : 0,
           wall > 0 ? raid.best.wall / wall : 0);
    fflush(stdout);
  }
  return 0;
}
