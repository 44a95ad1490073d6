// Reports: the text report, the order of the report suite, and the saved
// profile files.  Every writer only reads an analysed simulation.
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

// A haste factor multiplies cast times, so 1 / factor - 1 is the haste
// gained, as a percentage.
double haste_percent(double factor)
{
  return factor > 0 ? (1 / factor - 1) * 100 : 0;
}

// Ends the run after a file of the suite could not be written.  The URL
// cache is kept as after a normal run; the stop closes the open files.
[[noreturn]] void end_after_failed_file()
{
  fflush(stdout);
  fflush(stderr);
  http_t::cache_save();
  throw run_stop_t { 1 };
}

// One action's line; nothing for an action that dealt no damage.  Counts
// and amounts are per-iteration means.
void print_action(FILE* file, const stats_t* s)
{
  if (s->total_dmg == 0)
    return;
  fprintf(file,
          "    %-20s  Count=%5.1f|%4.1fsec  DPE=%6.0f|%2.0f%%  DPET=%6.0f  DPR=%6.1f  pDPS=%4.0f",
          s->name.c_str(), s->num_executes, s->frequency, s->dpe, s->portion_dmg * 100, s->dpet,
          s->dpr, s->portion_dps);
  fprintf(
    file, "  Miss=%.1f%%",
    util_t::percent(s->execute_results[RESULT_MISS].count + s->tick_results[RESULT_MISS].count,
                    s->num_executes + s->num_ticks));

  const stats_t::stats_results_t& hit = s->execute_results[RESULT_HIT];
  const stats_t::stats_results_t& crit = s->execute_results[RESULT_CRIT];
  const stats_t::stats_results_t& glance = s->execute_results[RESULT_GLANCE];
  const stats_t::stats_results_t& dodge = s->execute_results[RESULT_DODGE];
  const stats_t::stats_results_t& tick = s->tick_results[RESULT_HIT];
  const stats_t::stats_results_t& crit_tick = s->tick_results[RESULT_CRIT];
  if (hit.avg > 0)
    fprintf(file, "  Hit=%4.0f", hit.avg);
  if (crit.avg > 0)
    fprintf(file, "  Crit=%5.0f|%5.0f|%.1f%%", crit.avg, crit.max,
            util_t::percent(crit.count, s->num_executes));
  if (glance.avg > 0)
    fprintf(file, "  Glance=%4.0f|%.1f%%", glance.avg,
            util_t::percent(glance.count, s->num_executes));
  if (dodge.count > 0)
    fprintf(file, "  Dodge=%.1f%%", util_t::percent(dodge.count, s->num_executes));
  if (s->num_ticks > 0)
    fprintf(file, "  TickCount=%.0f", s->num_ticks);
  if (tick.avg > 0)
    fprintf(file, "  Tick=%.0f", tick.avg);
  if (crit_tick.avg > 0)
    fprintf(file, "  CritTick=%.0f|%.0f|%.1f%%", crit_tick.avg, crit_tick.max,
            util_t::percent(crit_tick.count, s->num_ticks));
  fprintf(file, "\n");
}

void print_ranking(FILE* file, const sim_t* sim)
{
  fprintf(file, "\nDPS Ranking:\n");
  fprintf(file, "%7.0f 100.0%%  Raid\n", sim->raid_dps);
  for (const player_t* p : sim->players_by_rank)
    fprintf(file, "%7.0f  %4.1f%%  %s\n", p->dps, util_t::percent(p->total_dmg, sim->total_dmg),
            p->name());
}

// The default action list, "/"-joined, wrapped once a line passes 80
// characters (a line may hold the piece that carries it past).
void print_priorities(FILE* file, const player_t* p)
{
  fprintf(file, "  Priorities:\n");
  std::vector<std::string> pieces;
  util_t::string_split(pieces, p->action_list_str, "/");
  size_t length = 0;
  for (const std::string& piece : pieces)
  {
    if (length > 80)
    {
      fprintf(file, "\n");
      length = 0;
    }
    fprintf(file, "%s%s", length == 0 ? "    " : "/", piece.c_str());
    length += piece.size();
  }
  fprintf(file, "\n");
}

void print_player(FILE* file, player_t* p)
{
  fprintf(file, "\nPlayer=%s (%s)  DPS=%.1f (Error=+/-%.1f Range=+/-%.0f)", p->name(),
          util_t::talent_tree_string(p->primary_tree()), p->dps, p->dps_error,
          (p->dps_max - p->dps_min) / 2);
  if (p->rps_loss > 0)
    fprintf(file, "  DPR=%.1f  RS=%.1f/%.1f  (%s)", p->dpr, p->rps_loss, p->rps_gain,
            util_t::resource_type_string(p->primary_resource()));
  fprintf(file, "\n");

  fprintf(file,
          "  Core Stats:  strength=%.0f  agility=%.0f  stamina=%.0f  intellect=%.0f  spirit=%.0f  "
          "health=%.0f  mana=%.0f\n",
          p->strength(), p->agility(), p->stamina(), p->intellect(), p->spirit(),
          p->resource_max[RESOURCE_HEALTH], p->resource_max[RESOURCE_MANA]);
  fprintf(file,
          "  Spell Stats:  power=%.0f  hit=%.2f%%  crit=%.2f%%  penetration=%.0f  haste=%.2f%%  "
          "mp5=%.0f\n",
          p->composite_spell_power(SCHOOL_MAX) * p->composite_spell_power_multiplier(),
          p->composite_spell_hit() * 100, p->composite_spell_crit() * 100,
          p->composite_spell_penetration(), haste_percent(p->spell_haste), p->initial_mp5);
  fprintf(file,
          "  Attack Stats  power=%.0f  hit=%.2f%%  crit=%.2f%%  expertise=%.2f  "
          "penetration=%.2f%%  haste=%.2f%%\n",
          p->composite_attack_power() * p->composite_attack_power_multiplier(),
          p->composite_attack_hit() * 100, p->composite_attack_crit() * 100,
          p->composite_attack_expertise() * 100, p->composite_attack_penetration() * 100,
          haste_percent(p->attack_haste));
  fprintf(file, "  Defense Stats:  armor=%.0f\n", p->composite_armor());
  fprintf(file, "  Glyphs: %s\n", p->glyphs_read ? p->glyphs_str.c_str() : "");

  if (p->action_list_default)
    print_priorities(file, p);

  fprintf(file, "  Actions:\n");
  for (const stats_t* s = p->stats_list; s; s = s->next)
    if (s->total_dmg > 0)
      print_action(file, s);
  for (const pet_t* pet = p->pet_list; pet; pet = pet->next_pet)
  {
    bool first = true;
    for (const stats_t* s = pet->stats_list; s; s = s->next)
    {
      if (s->total_dmg <= 0)
        continue;
      if (first)
        fprintf(file, "   %s  (DPS=%.1f)\n", pet->name(), pet->dps);
      first = false;
      print_action(file, s);
    }
  }
}

// The player's name heads its lines, before the first of them only.
void print_heading(FILE* file, const char* name, bool& headed)
{
  if (!headed)
    fprintf(file, "\n    %s:\n", name);
  headed = true;
}

void print_gains(FILE* file, const sim_t* sim)
{
  fprintf(file, "\nGains:\n");
  for (const player_t* p = sim->player_list; p; p = p->next)
  {
    if (p->quiet)
      continue;
    bool headed = false;
    for (const gain_t* g = p->gain_list; g; g = g->next)
    {
      if (g->actual <= 0)
        continue;
      print_heading(file, p->name(), headed);
      fprintf(file, "        %s=%.1f", g->name.c_str(), g->actual);
      double overflow = util_t::percent(g->overflow, g->overflow + g->actual);
      if (overflow > 1)
        fprintf(file, "  (overflow=%.1f%%)", overflow);
      fprintf(file, "\n");
    }
  }
}

void print_procs(FILE* file, const sim_t* sim)
{
  fprintf(file, "\nProcs:\n");
  for (const player_t* p = sim->player_list; p; p = p->next)
  {
    if (p->quiet)
      continue;
    bool headed = false;
    for (const proc_t* proc = p->proc_list; proc; proc = proc->next)
    {
      if (proc->count <= 0)
        continue;
      print_heading(file, p->name(), headed);
      fprintf(file, "        %s=%.1f|%.2fsec\n", proc->name.c_str(), proc->count, proc->frequency);
    }
  }
}

// The sampled up-times of one list above 0, headed by `name`; a buff's
// record adds its triggers and its share of the fight's time.
void print_uptime_list(FILE* file, const char* name, const uptime_t* list)
{
  bool headed = false;
  for (const uptime_t* u = list; u; u = u->next)
  {
    double percentage = u->percentage();
    if (percentage <= 0)
      continue;
    print_heading(file, name, headed);
    fprintf(file, "        %5.1f%% : %-30s", percentage, u->name.c_str());
    if (const buff_uptime_t* b = dynamic_cast<const buff_uptime_t*>(u))
      if (b->percentage_time() > 0)
        fprintf(file, "  ( %5.1f triggers, %5.1f%% D.uptime )", b->avg_triggers(),
                b->percentage_time());
    fprintf(file, "\n");
  }
}

void print_uptimes(FILE* file, const sim_t* sim)
{
  fprintf(file, "\nUp-Times:\n");
  print_uptime_list(file, "Global", sim->target->uptime_list);
  for (const player_t* p = sim->player_list; p; p = p->next)
    if (!p->quiet)
      print_uptime_list(file, p->name(), p->uptime_list);
}

void print_waiting(FILE* file, const sim_t* sim)
{
  fprintf(file, "\nWaiting:\n");
  bool any = false;
  for (const player_t* p = sim->player_list; p; p = p->next)
  {
    if (p->quiet || p->total_waiting == 0)
      continue;
    fprintf(file, "    %4.1f%% : %s\n", util_t::percent(p->total_waiting, p->total_seconds),
            p->name());
    any = true;
  }
  if (!any)
    fprintf(file, "    All players active 100%% of the time.\n");
}

// `total_seconds` is the mean fight by now, so the simulated time is that
// times the iterations run.
void print_performance(FILE* file, const sim_t* sim)
{
  double sim_seconds = sim->iterations * sim->total_seconds;
  double speed_up = sim->elapsed_cpu_seconds > 0 ? sim_seconds / sim->elapsed_cpu_seconds : 0;
  fprintf(file,
          "\nBaseline Performance:\n  TotalEvents   = %lld\n  MaxEventQueue = %lld\n"
          "  TargetHealth  = %.0f\n  SimSeconds    = %.0f\n  CpuSeconds    = %.3f\n"
          "  SpeedUp       = %.0f\n\n",
          (long long)sim->total_events_processed, (long long)sim->max_events_remaining,
          sim->target->initial_health, sim_seconds, sim->elapsed_cpu_seconds, speed_up);
  if (sim->rng)
    sim->rng->report(file);
}

void print_scale_factors(FILE* file, const sim_t* sim)
{
  const scaling_t* scaling = sim->scaling;
  fprintf(file, "\nScale Factors:\n");
  for (const player_t* p : sim->players_by_name)
  {
    fprintf(file, "  %-25s", p->name());
    const gear_stats_t& factors =
      scaling->normalize_scale_factors ? p->normalized_scale_factors : p->scale_factors;
    for (int i = 0; i < STAT_ALL; i++)
      if (p->scales_with[i])
        fprintf(file, "  %s=%.2f", util_t::stat_type_abbrev(i), factors.get_stat(i));
    if (scaling->normalize_scale_factors)
      fprintf(file, "  DPS/%s=%.2f", util_t::stat_type_abbrev(p->normalized_to),
              p->scale_factors.get_stat(p->normalized_to));
    fprintf(file, "  Lag=%.2f", p->lag_scale_factor);
    fprintf(file, "\n");
  }
}
}  // namespace

// The ranking, the player blocks, then the raid-wide sections; without
// `detail` the player blocks alone.  Both forms end with a blank line.
void report_t::print_text(FILE* file, sim_t* sim, bool detail)
{
  if (sim->total_seconds == 0)
    return;

  if (detail)
    print_ranking(file, sim);
  for (player_t* p : sim->players_by_name)
    print_player(file, p);
  if (detail)
  {
    print_gains(file, sim);
    print_procs(file, sim);
    print_uptimes(file, sim);
    print_waiting(file, sim);
    print_performance(file, sim);
    if (sim->scaling->calculate_scale_factors)
      print_scale_factors(file, sim);
  }
  fprintf(file, "\n");
  fflush(file);
}

namespace
{
// The failure texts of the three markup reports.
const char* const html_failure = "quillbex: Unable to open html file '%s'\n";
const char* const wiki_failure = "quillbex: Unable to open wiki file '%s'\n";
const char* const xml_failure = "quillbex: Unable to open xml file '%s'\n";

// An address built for markup (a chart or a gear-weight link).
std::string address(const std::string& text)
{
  return markup(text, true);
}

// A name inside an HTML comment: markup as above, and no two hyphens in a
// row, which would end or break the comment.
std::string comment(const std::string& text)
{
  std::string escaped = markup(text);
  std::string out;
  for (char c : escaped)
  {
    if (c == '-' && !out.empty() && out.back() == '-')
      out += "&#45;";
    else
      out += c;
  }
  return out;
}

// The full text report, as the markup reports embed it; false when no
// scratch file could be made for it.
bool full_text_report(sim_t* sim, std::string& text)
{
  FILE* scratch = tmpfile();
  if (!scratch)
    return false;
  report_t::print_text(scratch, sim, true);
  rewind(scratch);
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, scratch)) > 0;)
    text.append(buffer, got);
  bool read = !ferror(scratch);
  fclose(scratch);
  return read;
}

// Ends the run for a report file that could not be made or written.
[[noreturn]] void fail_report(const std::string& file_name, const char* failure_format)
{
  fprintf(stderr, failure_format, file_name.c_str());
  end_after_failed_file();
}

// Closes a finished report.  One that could not be written to the end (a
// full disk) fails the run, rather than passing for done; `what` names the
// kind of report in the message.
void close_report(FILE* file, const std::string& file_name, const char* what)
{
  if (!close_checked(file))
  {
    report_write_failure(what, file_name);
    end_after_failed_file();
  }
}

// Opens the report named by `file_name` and makes its embedded text report;
// null (nothing opened) when there is nothing to report: no file name, no
// ranked player or no fight time.
FILE* start_report(sim_t* sim, const std::string& file_name, const char* failure_format,
                   std::string& text)
{
  if (file_name.empty() || sim->players_by_name.empty() || sim->total_seconds == 0)
    return nullptr;
  if (!full_text_report(sim, text))
    fail_report(file_name, failure_format);
  return report_t::open_report(file_name, failure_format);
}

// Whether the scale-factor tables have a column for the statistic: every
// statistic with a delta has one, also one that no player scales with.
bool has_delta(const sim_t* sim, int stat)
{
  return sim->scaling->stats[stat] != 0;
}

// The wiki cell of a chart: its address as an image link, or the fixed text.
std::string wiki_chart(const std::string& chart, const char* missing)
{
  return chart.empty() ? std::string(missing) : chart + "&dummy=dummy.png";
}

// One player's wiki section: its talents link and its seven charts, two to
// a row.
void print_wiki_player(FILE* file, const player_t* p)
{
  std::string dpet = wiki_chart(p->action_dpet_chart, "No chart for Damage Per Execute Time");
  std::string uptimes = wiki_chart(p->uptimes_and_procs_chart, "No chart for Up-Times and Procs");
  std::string sources = wiki_chart(p->action_dmg_chart, "No chart for Damage Sources");
  std::string gains = wiki_chart(p->gains_chart, "No chart for Resource Gains");
  std::string timeline = wiki_chart(p->timeline_dps_chart, "No chart for DPS Timeline");
  std::string distribution = wiki_chart(p->distribution_dps_chart, "No chart for DPS Distribution");
  std::string resource = wiki_chart(p->timeline_resource_chart, "No chart for Resource Timeline");

  fprintf(file, "\n");
  fprintf(file, "----\n----\n----\n");
  fprintf(file, "= %s =\n", p->name());
  fprintf(file, "[%s Talents]\n", p->talents_str.c_str());
  fprintf(file, "\n");
  fprintf(file, "|| %s || %s ||\n", dpet.c_str(), uptimes.c_str());
  fprintf(file, "|| %s || %s ||\n", sources.c_str(), gains.c_str());
  fprintf(file, "|| %s || %s ||\n", timeline.c_str(), distribution.c_str());
  fprintf(file, "|| %s || ||\n", resource.c_str());
}

// An HTML image of a chart, headed by a comment naming it.  The page draws
// the chart itself (no chart service is left to draw it from its address):
// the image carries its own drawing, and its alternative text names it.
void print_html_chart(FILE* file, const sim_t* sim, const char* heading, const std::string& chart)
{
  fprintf(file, "\n<!-- %s: -->\n", heading);
  fprintf(file, "<img src=\"%s\" alt=\"%s\" title=\"%s\" />\n",
          chart_t::image_source(chart, sim->chart_service_url, heading).c_str(), heading, heading);
}

// A player's HTML image of a chart, grouped by `group` for the menu.
void print_html_player_chart(FILE* file, const player_t* p, const char* heading, const char* group,
                             const std::string& chart)
{
  std::string name = std::string(p->name()) + " " + heading;
  fprintf(file, "\n<!-- %s %s: -->\n", comment(p->name()).c_str(), heading);
  fprintf(file, "<img name=\"%s\" src=\"%s\" alt=\"%s\" title=\"%s\" />\n", group,
          chart_t::image_source(chart, p->sim->chart_service_url, name).c_str(),
          markup(name).c_str(), markup(name).c_str());
}

const char* const html_script =
  "<script type=\"text/javascript\">\n"
  "function hideElement(el) {if (el) el.style.display='none';}\n"
  "function showElement(el) {if (el) el.style.display='';}\n"
  "function hideElements(els) {if (els) {for (var i = 0; i < els.length; i++) "
  "hideElement(els[i]);}}\n"
  "function showElements(els) {if (els) {for (var i = 0; i < els.length; i++) "
  "showElement(els[i]);}}\n"
  "</script>\n";

// The chart menu's show and hide links, one pair per group of charts.
const char* const html_menu[] = {
  "<a href=\"javascript:hideElement(document.getElementById('trigger_menu'));\">-</a> ",
  "<a href=\"javascript:showElement(document.getElementById('trigger_menu'));\">+</a> ",
  "Menu\n",
  "<div id=\"trigger_menu\" style=\"display:none;\">\n",
  "  <a href=\"javascript:hideElements(document.getElementById('players')."
  "getElementsByTagName('img'));\">-</a> ",
  "<a href=\"javascript:showElements(document.getElementById('players')."
  "getElementsByTagName('img'));\">+</a> ",
  "All Charts<br />\n",
  "  <a href=\"javascript:hideElements(document.getElementsByName('chart_dpet'));\">-</a> ",
  "<a href=\"javascript:showElements(document.getElementsByName('chart_dpet'));\">+</a> ",
  "DamagePerExecutionTime<br />\n",
  "  <a href=\"javascript:hideElements(document.getElementsByName('chart_uptimes'));\">-</a> ",
  "<a href=\"javascript:showElements(document.getElementsByName('chart_uptimes'));\">+</a> ",
  "Up-Times and Procs<br />\n",
  "  <a href=\"javascript:hideElements(document.getElementsByName('chart_sources'));\">-</a> ",
  "<a href=\"javascript:showElements(document.getElementsByName('chart_sources'));\">+</a> ",
  "Damage Sources<br />\n",
  "  <a href=\"javascript:hideElements(document.getElementsByName('chart_gains'));\">-</a> ",
  "<a href=\"javascript:showElements(document.getElementsByName('chart_gains'));\">+</a> ",
  "Resource Gains<br />\n",
  "  <a href=\"javascript:hideElements(document.getElementsByName('chart_dps_timeline'));\">-"
  "</a> ",
  "<a href=\"javascript:showElements(document.getElementsByName('chart_dps_timeline'));\">+"
  "</a> ",
  "DPS Timeline<br />\n",
  "  <a href=\"javascript:hideElements(document.getElementsByName('chart_dps_distribution'));"
  "\">-</a> ",
  "<a href=\"javascript:showElements(document.getElementsByName('chart_dps_distribution'));\">"
  "+</a> ",
  "DPS Distribution<br />\n",
  "  <a href=\"javascript:hideElements(document.getElementsByName('chart_resource_timeline'));"
  "\">-</a> ",
  "<a href=\"javascript:showElements(document.getElementsByName('chart_resource_timeline'));"
  "\">+</a> ",
  "Resource Timeline<br />\n",
  "</div>\n",
  "<hr />\n",
};

const char* const html_legend =
  "<ul>\n"
  " <li><b>DPS=Num:</b> <i>Num</i> is the <i>damage per second</i></li>\n"
  " <li><b>DPR=Num:</b> <i>Num</i> is the <i>damage per resource</i></li>\n"
  " <li><b>RPS=Num1/Num2:</b> <i>Num1</i> is the <i>resource consumed per second</i> and "
  "<i>Num2</i> is the <i>resource regenerated per second</i></li>\n"
  " <li><b>Count=Num|Time:</b> <i>Num</i> is number of casts per fight and <i>Time</i> is "
  "average time between casts</li>\n"
  " <li><b>DPE=Num:</b> <i>Num</i> is the <i>damage per execute</i></li>\n"
  " <li><b>DPET=Num:</b> <i>Num</i> is the <i>damage per execute</i> divided by the <i>time "
  "to execute</i> (this value includes GCD costs and Lag in the calculation of <i>time to "
  "execute</i>)</li>\n"
  " <li><b>Hit=Num:</b> <i>Num</i> is the average damage per non-crit hit</li>\n"
  " <li><b>Crit=Num1|Num2|Pct:</b> <i>Num1</i> is average crit damage, <i>Num2</i> is the max "
  "crit damage, and <i>Pct</i> is the percentage of crits <i>per execute</i> (not <i>per "
  "hit</i>)</li>\n"
  " <li><b>Tick=Num:</b> <i>Num</i> is the average tick of damage for the <i>damage over "
  "time</i> portion of actions</li>\n"
  " <li><b>Up-Time:</b> This is <i>not</i> the percentage of time the buff/debuff is present, "
  "but rather the ratio of <i>actions it affects</i> over <i>total number of actions it could "
  "affect</i>.  If spell S is cast 10 times and buff B is present for 3 of those casts, then "
  "buff B has an up-time of 30%.</li>\n"
  " <li><b>Waiting</b>: This is percentage of total time not doing anything (except "
  "auto-attack in the case of physical dps classes).  This can occur because the player is "
  "resource constrained (Mana, Energy, Rage) or cooldown constrained (as in the case of "
  "Enhancement Shaman).</li>\n"
  "</ul>\n";

const char* const wiki_legend =
  "\n= Raw Text Output =\n"
  "*Super-Secret Decoder Ring (remember that these values represent the average over all "
  "iterations)*\n"
  " * *DPS=Num:* _Num_ is the _damage per second_\n"
  " * *DPR=Num:* _Num_ is the _damage per resource_\n"
  " * *RPS=Num1/Num2:* _Num1_ is the _resource consumed per second_ and _Num2_ is the "
  "_resource regenerated per second_\n"
  " * *Count=Num|Time:* _Num_ is number of casts per fight and _Time_ is average time between "
  "casts\n"
  " * *DPE=Num:* _Num_ is the _damage per execute_\n"
  " * *DPET=Num:* _Num_ is the _damage per execute_ divided by the _time to execute_ (this "
  "value includes GCD costs and Lag in the calculation of _time to execute_)\n"
  " * *Hit=Num:* _Num_ is the average damage per non-crit hit\n"
  " * *Crit=Num1|Num2|Pct:* _Num1_ is average crit damage, _Num2_ is the max crit damage, and "
  "_Pct_ is the percentage of crits _per execute_ (not _per hit_)\n"
  " * *Tick=Num:* _Num_ is the average tick of damage for the _damage over time_ portion of "
  "actions\n"
  " * *Up-Time:* This is _not_ the percentage of time the buff/debuff is present, but rather "
  "the ratio of _actions it affects_ over _total number of actions it could affect_.  If spell "
  "S is cast 10 times and buff B is present for 3 of those casts, then buff B has an up-time of "
  "30%.\n"
  " * *Waiting*: This is percentage of total time not doing anything (except auto-attack in the "
  "case of physical dps classes).  This can occur because the player is resource constrained "
  "(Mana, Energy, Rage) or cooldown constrained (as in the case of Enhancement Shaman).\n"
  "\n";
}  // namespace

// One XHTML page: the raid charts (with more than one player), the scale
// factors and gear-weight links, the menu, each player's charts, the legend
// and the escaped text report.  Nothing without a file name, a ranked
// player or fight time.
void report_t::print_html(sim_t* sim)
{
  std::string text;
  FILE* file = start_report(sim, sim->html_file_str, html_failure, text);
  if (!file)
    return;
  const bool raid = sim->players_by_name.size() > 1;

  fprintf(file, "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n");
  fprintf(file, "<html>\n");
  fprintf(file, "<head>\n");
  fprintf(file, "<title>Quillbex Results</title>\n");
  if (raid)
    fprintf(file, "%s", html_script);
  fprintf(file, "</head>\n");
  fprintf(file, "<body>\n");

  if (raid)
  {
    fprintf(file, "<h1>Raid</h1>\n");
    // the assertion's text is what the user reads when it stops the program
    // clang-format off
    assert(sim -> dps_charts.size() == sim -> gear_charts.size());
    // clang-format on
    for (size_t i = 0; i < sim->dps_charts.size(); i++)
    {
      print_html_chart(file, sim, "DPS Ranking", sim->dps_charts[i]);
      print_html_chart(file, sim, "Gear Overview", sim->gear_charts[i]);
    }
    if (!sim->downtime_chart.empty())
      print_html_chart(file, sim, "Raid Downtime", sim->downtime_chart);
    if (!sim->uptimes_chart.empty())
      print_html_chart(file, sim, "Global Up-Times", sim->uptimes_chart);
    for (const std::string& chart : sim->dpet_charts)
      print_html_chart(file, sim, "Raid Damage Per Execute Time", chart);
    fprintf(file, "<hr />\n");
  }

  if (sim->scaling->calculate_scale_factors)
  {
    fprintf(file, "<h1>DPS Scale Factors (dps increase per unit stat)</h1>\n");
    fprintf(file, "<style type=\"text/css\">\n  table.scale_factors td, table.scale_factors th "
                  "{ padding: 4px; border: 1px inset; }\n  table.scale_factors { border: 1px "
                  "outset; }</style>\n");
    fprintf(file, "<table class=\"scale_factors\">\n");
    fprintf(file, "  <tr>\n    <th>profile</th>\n");
    for (int i = 0; i < STAT_ALL; i++)
      if (has_delta(sim, i))
        fprintf(file, "    <th>%s</th>\n", markup(util_t::stat_type_abbrev(i)).c_str());
    fprintf(file, "    <th>Lag</th>\n    <th>lootrank</th>\n    <th>wowhead</th>\n    "
                  "<th>pawn</th>\n  </tr>\n");
    for (const player_t* p : sim->players_by_name)
    {
      fprintf(file, "  <tr>\n    <td>%s</td>\n", markup(p->name()).c_str());
      for (int i = 0; i < STAT_ALL; i++)
        if (has_delta(sim, i))
          fprintf(file, "    <td>%.2f</td>\n", p->scale_factors.get_stat(i));
      fprintf(file, "    <td>%.2f</td>\n", p->lag_scale_factor);
      fprintf(file, "    <td><a href=\"%s\"> lootrank</a></td>\n",
              address(p->gear_weights_lootrank_link).c_str());
      fprintf(file, "    <td><a href=\"%s\"> wowhead </a></td>\n",
              address(p->gear_weights_wowhead_link).c_str());
      fprintf(file,
              "    <td>\n      <div style=\"margin:1px; margin-top:1px\">\n        <pre "
              "class=\"alt2\" dir=\"ltr\" style=\"margin: 0px;padding: 3px;border: 1px "
              "inset;width: 64px;height: 30px;text-align: left;overflow: auto\">%s</pre>\n      "
              "</div>\n    </td>\n",
              markup(p->gear_weights_pawn_string).c_str());
      fprintf(file, "  </tr>\n");
    }
    fprintf(file, "</table>\n");
    fprintf(file, "<hr />\n");
  }

  if (raid)
    for (const char* line : html_menu)
      fprintf(file, "%s", line);

  fprintf(file, "<div id=\"players\">\n");
  for (const player_t* p : sim->players_by_name)
  {
    fprintf(file, "<h1><a href=\"%s\">%s</a></h1>\n", markup(p->talents_str).c_str(),
            markup(p->name()).c_str());
    if (!p->action_dpet_chart.empty())
      print_html_player_chart(file, p, "Damage Per Execute Time", "chart_dpet",
                              p->action_dpet_chart);
    if (!p->uptimes_and_procs_chart.empty())
      print_html_player_chart(file, p, "Up-Times and Procs", "chart_uptimes",
                              p->uptimes_and_procs_chart);
    fprintf(file, "<br />\n");
    if (!p->action_dmg_chart.empty())
      print_html_player_chart(file, p, "Damage Sources", "chart_sources", p->action_dmg_chart);
    if (!p->gains_chart.empty())
      print_html_player_chart(file, p, "Resource Gains", "chart_gains", p->gains_chart);
    fprintf(file, "<br />\n");
    // always there, empty or not, so that the menu finds every group
    print_html_player_chart(file, p, "DPS Timeline", "chart_dps_timeline", p->timeline_dps_chart);
    print_html_player_chart(file, p, "DPS Distribution", "chart_dps_distribution",
                            p->distribution_dps_chart);
    print_html_player_chart(file, p, "Resource Timeline", "chart_resource_timeline",
                            p->timeline_resource_chart);
    fprintf(file, "<hr />\n");
  }
  fprintf(file, "</div>\n");

  fprintf(file, "<h1>Raw Text Output</h1>\n");
  fprintf(file, "%s", html_legend);
  fprintf(file, "<pre>\n");
  fprintf(file, "%s", markup(text).c_str());
  fprintf(file, "</pre>\n");
  fprintf(file, "</body>\n");
  fprintf(file, "</html>");
  close_report(file, sim->html_file_str, "html file");
}

// The wiki page: the raid charts, the scale factors, each player's section,
// the legend and the text report, as the wiki shows them (no escaping).
void report_t::print_wiki(sim_t* sim)
{
  std::string text;
  FILE* file = start_report(sim, sim->wiki_file_str, wiki_failure, text);
  if (!file)
    return;

  if (sim->players_by_name.size() > 1)
  {
    fprintf(file, "----\n----\n----\n");
    fprintf(file, "= Raid Charts =\n");
    // the assertion's text is what the user reads when it stops the program
    // clang-format off
    assert(sim -> dps_charts.size() == sim -> gear_charts.size());
    // clang-format on
    for (size_t i = 0; i < sim->dps_charts.size(); i++)
      fprintf(file, "|| %s&dummy=dummy.png || %s&dummy=dummy.png ||\n", sim->dps_charts[i].c_str(),
              sim->gear_charts[i].c_str());
    fprintf(file, "|| %s || %s ||\n",
            wiki_chart(sim->downtime_chart, "No chart for Raid Down-Time").c_str(),
            wiki_chart(sim->uptimes_chart, "No chart for Raid Up-Times").c_str());
    for (size_t i = 0; i < sim->dpet_charts.size(); i += 2)
    {
      fprintf(file, "|| %s ", wiki_chart(sim->dpet_charts[i], "").c_str());
      if (i + 1 < sim->dpet_charts.size())
        fprintf(file, "|| %s ", wiki_chart(sim->dpet_charts[i + 1], "").c_str());
      fprintf(file, "||\n");
    }
    fprintf(file, "\n");
  }

  if (sim->scaling->calculate_scale_factors)
  {
    fprintf(file, "----\n----\n----\n");
    fprintf(file, "== DPS Scale Factors (dps increase per unit stat) ==\n");
    fprintf(file, "|| ||");
    for (int i = 0; i < STAT_ALL; i++)
      if (has_delta(sim, i))
        fprintf(file, " %s ||", util_t::stat_type_abbrev(i));
    fprintf(file, "lag || lootrank || wowhead || pawn ||\n");
    for (const player_t* p : sim->players_by_name)
    {
      fprintf(file, "|| %-25s ||", p->name());
      for (int i = 0; i < STAT_ALL; i++)
        if (has_delta(sim, i))
          fprintf(file, " %.2f ||", p->scale_factors.get_stat(i));
      fprintf(file, " %.2f ||", p->lag_scale_factor);
      fprintf(file, " [%s lootrank] ||", p->gear_weights_lootrank_link.c_str());
      fprintf(file, " [%s wowhead] ||", p->gear_weights_wowhead_link.c_str());
      fprintf(file, " %s ||", p->gear_weights_pawn_string.c_str());
      fprintf(file, "\n");
    }
  }

  for (const player_t* p : sim->players_by_name)
    print_wiki_player(file, p);

  fprintf(file, "%s", wiki_legend);
  fprintf(file, "{{{\n");
  fprintf(file, "%s", text.c_str());
  fprintf(file, "}}}\n");
  close_report(file, sim->wiki_file_str, "wiki file");
}

// The XML document: raid charts, each player's charts and scale factors,
// and the escaped text report.  Well-formed whatever the names hold.
void report_t::print_xml(sim_t* sim)
{
  std::string text;
  FILE* file = start_report(sim, sim->xml_file_str, xml_failure, text);
  if (!file)
    return;

  fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  fprintf(file, "<xml>\n");
  fprintf(file, "  <raid_summary>\n");
  if (sim->players_by_name.size() > 1)
  {
    // the assertion's text is what the user reads when it stops the program
    // clang-format off
    assert(sim -> dps_charts.size() == sim -> gear_charts.size());
    // clang-format on
    for (size_t i = 0; i < sim->dps_charts.size(); i++)
    {
      fprintf(file, "    <chart name=\"DPS Ranking\" url=\"%s\" />\n",
              address(sim->dps_charts[i]).c_str());
      fprintf(file, "    <chart name=\"Gear Overview\" url=\"%s\" />\n",
              address(sim->gear_charts[i]).c_str());
    }
    if (!sim->downtime_chart.empty())
      fprintf(file, "    <chart name=\"Raid Downtime\" url=\"%s\" />\n",
              address(sim->downtime_chart).c_str());
    if (!sim->uptimes_chart.empty())
      fprintf(file, "    <chart name=\"Global Up-Times\" url=\"%s\" />\n",
              address(sim->uptimes_chart).c_str());
    for (const std::string& chart : sim->dpet_charts)
      fprintf(file, "    <chart name=\"Raid Damage Per Execute Time\" url=\"%s\" />\n",
              address(chart).c_str());
  }
  fprintf(file, "  </raid_summary>\n");
  fprintf(file, "  <players>\n");

  for (const player_t* p : sim->players_by_name)
  {
    fprintf(file, "    <player name=\"%s\" talent_url=\"%s\">\n", markup(p->name()).c_str(),
            markup(p->talents_str).c_str());
    if (!p->action_dpet_chart.empty())
      fprintf(file,
              "      <chart name=\"Damage Per Execute Time\" type=\"chart_dpet\" url=\"%s\" />\n",
              address(p->action_dpet_chart).c_str());
    if (!p->uptimes_and_procs_chart.empty())
      fprintf(file,
              "      <chart name=\"Up-Times and Procs\" type=\"chart_uptimes\" url=\"%s\" />\n",
              address(p->uptimes_and_procs_chart).c_str());
    if (!p->action_dmg_chart.empty())
      fprintf(file, "      <chart name=\"Damage Sources\" type=\"chart_sources\" url=\"%s\" />\n",
              address(p->action_dmg_chart).c_str());
    if (!p->gains_chart.empty())
      fprintf(file, "      <chart name=\"Resource Gains\" type=\"chart_gains\" url=\"%s\" />\n",
              address(p->gains_chart).c_str());
    fprintf(file, "      <chart name=\"DPS Timeline\" type=\"chart_dps_timeline\" url=\"%s\" />\n",
            address(p->timeline_dps_chart).c_str());
    fprintf(file,
            "      <chart name=\"DPS Distribution\" type=\"chart_dps_distribution\" url=\"%s\" "
            "/>\n",
            address(p->distribution_dps_chart).c_str());
    fprintf(file,
            "      <chart name=\"Resource Timeline\" type=\"chart_resource_timeline\" url=\"%s\" "
            "/>\n",
            address(p->timeline_resource_chart).c_str());
    if (sim->scaling->calculate_scale_factors)
    {
      fprintf(file, "      <scale_factors>\n");
      for (int i = 0; i < STAT_ALL; i++)
        if (has_delta(sim, i))
          fprintf(file, "        <scale_factor name=\"%s\" value=\"%.2f\" />\n",
                  markup(util_t::stat_type_abbrev(i)).c_str(), p->scale_factors.get_stat(i));
      fprintf(file, "        <scale_factor name=\"Lag\" value=\"%.2f\" />\n", p->lag_scale_factor);
      fprintf(file, "        <scale_factor_link type=\"lootrank\" url=\"%s\" />\n",
              address(p->gear_weights_lootrank_link).c_str());
      fprintf(file, "        <scale_factor_link type=\"wowhead\" url=\"%s\" />\n",
              address(p->gear_weights_wowhead_link).c_str());
      fprintf(file, "        <pawn_string>%s</pawn_string>\n",
              markup(p->gear_weights_pawn_string).c_str());
      fprintf(file, "      </scale_factors>\n");
    }
    fprintf(file, "    </player>\n");
  }

  fprintf(file, "  </players>\n");
  fprintf(file, "  <simulation_details>\n");
  fprintf(file, "    <raw_text>\n");
  fprintf(file, "%s", markup(text).c_str());
  fprintf(file, "    </raw_text>\n");
  fprintf(file, "  </simulation_details>\n");
  fprintf(file, "</xml>");
  close_report(file, sim->xml_file_str, "xml file");
}

// A file that cannot be opened ends the run like a user error, with the URL
// cache kept.
FILE* report_t::open_report(const std::string& file_name, const char* failure_format)
{
  FILE* file = fopen(file_name.c_str(), "w");
  if (!file)
  {
    fprintf(stderr, failure_format, file_name.c_str());
    end_after_failed_file();
  }
  return file;
}

// Writes the text report, then the other reports, then the saved profiles.
void report_t::print_suite(sim_t* sim)
{
  print_text(sim->output_file, sim, true);
  print_html(sim);
  print_wiki(sim);
  print_xml(sim);
  print_profiles(sim);
}

std::string report_t::profile_file_name(const sim_t* sim, const player_t* p)
{
  if (p->is_pet())
    return std::string();
  if (!p->save_str.empty() || !sim->save_profiles)
    return p->save_str;
  return "save_" + file_safe_name(p->name_str) + ".quillbex";
}

// Every player but pets, quiet ones included; a file that cannot be opened
// or written lets the next player follow and fails the run at the end.  No
// two profiles share a file: the options were refused before the run.
void report_t::print_profiles(sim_t* sim)
{
  bool failed = false;
  for (player_t* p = sim->player_list; p; p = p->next)
  {
    std::string file_name = profile_file_name(sim, p);
    if (file_name.empty())
      continue;
    FILE* file = fopen(file_name.c_str(), "w");
    if (!file)
    {
      printf("quillbex: Unable to save profile %s for player %s\n", file_name.c_str(), p->name());
      failed = true;
      continue;
    }
    p->save(file);
    if (!close_checked(file))
    {
      fprintf(stderr, "quillbex: Unable to write profile '%s' for player %s\n", file_name.c_str(),
              p->name());
      failed = true;
    }
  }
  if (failed)
    end_after_failed_file();
}
