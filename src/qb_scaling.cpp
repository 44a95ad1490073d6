// Scale factors: the options that choose which statistics are scaled and by
// how much, and the runs that measure each statistic's worth.
#include "quillbex.hpp"

#include <cmath>

// Appends the scale-factor rows, addressed into this record.  A delta of 0
// leaves the statistic at its built-in delta; a delta beyond any amount of
// the game would measure nothing but overflow.
void scaling_t::get_options(std::vector<option_t>& options)
{
  const option_t scaling_options[] = {
    { "calculate_scale_factors", OPTION_SWITCH, &calculate_scale_factors },
    { "smooth_scale_factors", OPTION_SWITCH, &smooth_scale_factors },
    { "normalize_scale_factors", OPTION_SWITCH, &normalize_scale_factors },
    { "debug_scale_factors", OPTION_SWITCH, &debug_scale_factors },
    { "center_scale_delta", OPTION_SWITCH, &center_scale_delta },
    { "scale_lag", OPTION_SWITCH, &scale_lag },
    { "scale_factor_noise", OPTION_REAL, &scale_factor_noise },
    { "scale_strength", OPTION_REAL, &stats[STAT_STRENGTH], -MAX_TYPED_AMOUNT, MAX_TYPED_AMOUNT },
    { "scale_agility", OPTION_REAL, &stats[STAT_AGILITY], -MAX_TYPED_AMOUNT, MAX_TYPED_AMOUNT },
    { "scale_stamina", OPTION_REAL, &stats[STAT_STAMINA], -MAX_TYPED_AMOUNT, MAX_TYPED_AMOUNT },
    { "scale_intellect", OPTION_REAL, &stats[STAT_INTELLECT], -MAX_TYPED_AMOUNT, MAX_TYPED_AMOUNT },
    { "scale_spirit", OPTION_REAL, &stats[STAT_SPIRIT], -MAX_TYPED_AMOUNT, MAX_TYPED_AMOUNT },
    { "scale_spell_power", OPTION_REAL, &stats[STAT_SPELL_POWER], -MAX_TYPED_AMOUNT,
      MAX_TYPED_AMOUNT },
    { "scale_attack_power", OPTION_REAL, &stats[STAT_ATTACK_POWER], -MAX_TYPED_AMOUNT,
      MAX_TYPED_AMOUNT },
    { "scale_expertise_rating", OPTION_REAL, &stats[STAT_EXPERTISE_RATING], -MAX_TYPED_AMOUNT,
      MAX_TYPED_AMOUNT },
    { "scale_armor_penetration_rating", OPTION_REAL, &stats[STAT_ARMOR_PENETRATION_RATING],
      -MAX_TYPED_AMOUNT, MAX_TYPED_AMOUNT },
    { "scale_hit_rating", OPTION_REAL, &stats[STAT_HIT_RATING], -MAX_TYPED_AMOUNT,
      MAX_TYPED_AMOUNT },
    { "scale_crit_rating", OPTION_REAL, &stats[STAT_CRIT_RATING], -MAX_TYPED_AMOUNT,
      MAX_TYPED_AMOUNT },
    { "scale_haste_rating", OPTION_REAL, &stats[STAT_HASTE_RATING], -MAX_TYPED_AMOUNT,
      MAX_TYPED_AMOUNT },
    { "scale_weapon_dps", OPTION_REAL, &stats[STAT_WEAPON_DPS], -MAX_TYPED_AMOUNT,
      MAX_TYPED_AMOUNT },
    { nullptr, OPTION_END, nullptr },
  };
  option_t::copy(options, scaling_options);
}

namespace
{
// The built-in delta of each statistic that has one, for smoothed and for
// plain scale-factor runs.  Hit and expertise step downward: past their caps
// more of them is worth nothing, while less shows what they are worth.
struct default_delta_t
{
  int stat;
  double smoothed, plain;
};

constexpr default_delta_t default_deltas[] = {
  { STAT_STRENGTH, 100, 250 },
  { STAT_AGILITY, 100, 250 },
  { STAT_STAMINA, 100, 250 },
  { STAT_INTELLECT, 100, 250 },
  { STAT_SPIRIT, 100, 250 },
  { STAT_SPELL_POWER, 100, 250 },
  { STAT_ATTACK_POWER, 100, 250 },
  { STAT_EXPERTISE_RATING, -75, -150 },
  { STAT_ARMOR_PENETRATION_RATING, 100, 250 },
  { STAT_HIT_RATING, -100, -200 },
  { STAT_CRIT_RATING, 100, 250 },
  { STAT_HASTE_RATING, 100, 250 },
  { STAT_WEAPON_DPS, 25, 50 },
};

// A simulation from the first one's command line that adds `value` to
// `stat` of every player (STAT_ALL changes nothing); not run yet.
std::unique_ptr<sim_t> scaled_sim(sim_t* base, int stat, double value)
{
  auto scaled = std::make_unique<sim_t>(base, 0);
  scaled->set_after_parse([stat, value](sim_t& s) {
    s.scaling->scale_stat = stat;
    s.scaling->scale_value = value;
  });
  return scaled;
}

// Runs a simulation built by scaled_sim and books its time with its builder.
void run_scaled(sim_t* base, sim_t* scaled)
{
  scaled->execute();
  base->scaling->simulations_run++;
  base->scaling->simulation_seconds += scaled->elapsed_cpu_seconds;
}

// Whether a player that is neither quiet nor a pet scales with the statistic.
bool anyone_scales_with(const sim_t* sim, int stat)
{
  for (const player_t* p = sim->player_list; p; p = p->next)
    if (!p->quiet && !p->is_pet() && p->scales_with[stat])
      return true;
  return false;
}

// The dps difference of one player between two simulations per unit of
// `separation`, the player found by its place in the list (two may share a
// name); false when either lacks it.
bool dps_difference(const player_t* p, const sim_t* higher, const sim_t* lower, double separation,
                    double& factor)
{
  const player_t* high = higher->counterpart(p);
  const player_t* low = lower->counterpart(p);
  if (!high || !low)
    return false;
  factor = (high->dps - low->dps) / separation;
  return true;
}
// A factor is kept when it is at least the noise threshold.  One that would
// print as -0.00 (a negative threshold lets the faintest losses through)
// shows no effect at all, so it stays 0.
bool kept_factor(double factor, double noise)
{
  return factor >= noise && !(factor < 0 && factor > -0.005);
}
}  // namespace

// The gear weights read the raw factors, so they come before normalising.
void scaling_t::analyze()
{
  init_deltas();
  analyze_stats();
  analyze_lag();
  analyze_gear_weights();
  normalize();
}

// A delta given by its option stays, whatever its sign or size.
void scaling_t::init_deltas()
{
  for (const default_delta_t& d : default_deltas)
    if (stats[d.stat] == 0)
      stats[d.stat] = smooth_scale_factors ? d.smoothed : d.plain;
}

// For each statistic with a whole delta that some player scales with: a
// simulation with the delta added (or +half and -half when centring),
// compared player by player with the baseline.  A factor below the noise
// threshold (or not a number) leaves the factor at 0.
void scaling_t::analyze_stats()
{
  if (!calculate_scale_factors || sim->players_by_name.empty())
    return;

  std::unique_ptr<sim_t> smooth_baseline;
  sim_t* baseline = sim;
  if (smooth_scale_factors)
  {
    printf("\nGenerating smooth baseline...\n");
    fflush(stdout);
    smooth_baseline = scaled_sim(sim, STAT_ALL, 0);
    run_scaled(sim, smooth_baseline.get());
    baseline = smooth_baseline.get();
  }

  for (int i = 0; i < STAT_ALL; i++)
  {
    double delta = std::trunc(stats[i]);
    if (delta == 0 || !anyone_scales_with(sim, i))
      continue;
    printf("\nGenerating scale factors for %s...\n", util_t::stat_type_string(i));
    fflush(stdout);

    // Downward deltas are never centred; a delta of one has no halves.
    double half = std::trunc(delta / 2);
    bool centred =
      center_scale_delta && i != STAT_HIT_RATING && i != STAT_EXPERTISE_RATING && half != 0;
    std::unique_ptr<sim_t> changed = scaled_sim(sim, i, centred ? half : delta);
    run_scaled(sim, changed.get());
    std::unique_ptr<sim_t> lowered;
    sim_t* reference = baseline;
    if (centred)
    {
      lowered = scaled_sim(sim, i, -half);
      run_scaled(sim, lowered.get());
      reference = lowered.get();
    }
    // An odd delta puts the halves one point closer than the delta.
    double separation = centred ? 2 * half : delta;

    for (player_t* p : sim->players_by_name)
    {
      double factor;
      if (p->scales_with[i] && dps_difference(p, changed.get(), reference, separation, factor) &&
          kept_factor(factor, scale_factor_noise))
        p->scale_factors.set_stat(i, factor);
    }

    if (debug_scale_factors)
    {
      report_t::print_text(sim->output_file, reference, false);
      report_t::print_text(sim->output_file, changed.get(), false);
    }
  }
}

// The dps each player loses per millisecond when every lag grows by 0.1 s.
void scaling_t::analyze_lag()
{
  if (!calculate_scale_factors || !scale_lag || sim->players_by_name.empty())
    return;
  printf("\nGenerating scale factors for lag...\n");
  fflush(stdout);

  std::unique_ptr<sim_t> reference = scaled_sim(sim, STAT_ALL, 0);
  run_scaled(sim, reference.get());
  std::unique_ptr<sim_t> lagged = scaled_sim(sim, STAT_ALL, 0);
  lagged->set_after_parse([](sim_t& s) {
    s.queue_lag += 0.1;
    s.gcd_lag += 0.1;
    s.channel_lag += 0.1;
  });
  run_scaled(sim, lagged.get());

  double added_ms = (lagged->queue_lag - sim->queue_lag) * 1000;
  for (player_t* p : sim->players_by_name)
  {
    double factor;
    if (dps_difference(p, reference.get(), lagged.get(), added_ms, factor) &&
        kept_factor(factor, scale_factor_noise))
      p->lag_scale_factor = factor;
  }
}

// Built whether or not factors were calculated: all-zero factors still give
// the links their class and fixed parts.
void scaling_t::analyze_gear_weights()
{
  for (player_t* p = sim->player_list; p; p = p->next)
    if (!p->quiet)
    {
      chart_t::gear_weights_lootrank(p->gear_weights_lootrank_link, p);
      chart_t::gear_weights_wowhead(p->gear_weights_wowhead_link, p);
      chart_t::gear_weights_pawn(p->gear_weights_pawn_string, p);
    }
}

// Quiet players (pets) have no factors and keep no unit.
void scaling_t::normalize()
{
  for (player_t* p = sim->player_list; p; p = p->next)
  {
    if (p->quiet)
      continue;
    double spell_power = p->scale_factors.get_stat(STAT_SPELL_POWER);
    double attack_power = p->scale_factors.get_stat(STAT_ATTACK_POWER);
    p->normalized_to = spell_power > attack_power ? STAT_SPELL_POWER : STAT_ATTACK_POWER;
    double unit = p->scale_factors.get_stat(p->normalized_to);
    if (unit == 0)
      continue;
    for (int i = 0; i < STAT_ALL; i++)
      if (p->scales_with[i])
        p->normalized_scale_factors.set_stat(i, p->scale_factors.get_stat(i) / unit);
  }
}
