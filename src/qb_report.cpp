// Reports: the text report and the saved profile files.
#include "quillbex.hpp"

namespace
{
// A player's name as part of a file name: letters, digits, "_", "-" and "."
// stay, every other byte becomes "_", and "." or ".." become "_".
std::string file_safe_name(const std::string& name)
{
  std::string safe = name;
  for (char& c : safe)
  {
    unsigned char u = (unsigned char)c;
    bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                u == '_' || u == '-' || u == '.';
    if (!keep)
      c = '_';
  }
  if (safe == "." || safe == "..")
    safe = "_";
  return safe;
}
}  // namespace

// The text report.  It grows with the results analysis; for now it carries
// the run's performance figures and the global stream's counts.
void report_t::print_text(FILE* file, sim_t* sim)
{
  double sim_seconds = sim->iterations > 0 ? sim->total_seconds : 0;
  double speed_up = sim->elapsed_cpu_seconds > 0 ? sim_seconds / sim->elapsed_cpu_seconds : 0;
  fprintf(file,
          "\nBaseline Performance:\n  TotalEvents   = %lld\n  MaxEventQueue = %lld\n"
          "  TargetHealth  = %.0f\n  SimSeconds    = %.0f\n  CpuSeconds    = %.3f\n"
          "  SpeedUp       = %.0f\n\n",
          (long long)sim->total_events_processed, (long long)sim->max_events_remaining,
          sim->target->initial_health, sim_seconds, sim->elapsed_cpu_seconds, speed_up);
  if (sim->rng)
    sim->rng->report(file);
  fflush(file);
}

// Writes the text report, then the other reports, then the saved profiles.
void report_t::print_suite(sim_t* sim)
{
  print_text(sim->output_file, sim);
  print_profiles(sim);
}

// Saves each player that names a "save" file, or every player when
// "save_profiles" is on, one file each.
void report_t::print_profiles(sim_t* sim)
{
  for (player_t* p = sim->player_list; p; p = p->next)
  {
    if (p->is_pet())
      continue;
    std::string file_name = p->save_str;
    if (file_name.empty())
    {
      if (!sim->save_profiles)
        continue;
      file_name = "save_" + file_safe_name(p->name_str) + ".quillbex";
    }
    FILE* file = fopen(file_name.c_str(), "w");
    if (!file)
    {
      printf("quillbex: Unable to save profile %s for player %s\n", file_name.c_str(),
             p->name());
      continue;
    }
    p->save(file);
    fclose(file);
  }
}
