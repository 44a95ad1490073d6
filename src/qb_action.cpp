// The action base: construction and the common options, readiness, the
// execution with its ticks, travel, cooldowns and statistics, ranks and
// costs, and the damage and mitigation formulas every ability shares.
//
// The spell and attack result models derive from it and override the
// timing, the buffs and the result roll.  Traces are formatted only while
// "log" or "debug" asks for them; nothing here allocates on the way through
// an execution or a tick, apart from the travel stream made once per action.
#include "quillbex.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The compiled state of the action's condition: 0 for none, 1 when
// `if_expression` holds it.  Usually compiled at the end of the
// simulation's initialisation already; an action made later compiles here.
int compile_condition(action_t* a)
{
  return act_expression_t::compile(a);
}

// The partner "sync" names.  A chain of partners that comes back round would
// make every readiness test recurse without end, so it ends the run too.
action_t* find_sync_action(action_t* a)
{
  action_t* partner = a->player->find_action(a->sync_str);
  if (!partner)
    quit_run("quillbex: Unable to find sync action '%s' for primary action '%s'\n",
             a->sync_str.c_str(), a->name());

  int actions = 0;
  for (action_t* b = a->player->action_list; b; b = b->next)
    actions++;
  const action_t* link = partner;
  for (int steps = 0; link; steps++)
  {
    if (link == a || steps > actions)
      quit_run("quillbex: Sync action '%s' for primary action '%s' leads back round in a loop\n",
               a->sync_str.c_str(), a->name());
    if (link->sync_str.empty())
      break;
    link = link->sync_action ? link->sync_action : a->player->find_action(link->sync_str);
  }
  return partner;
}

// The shortest delay the engine distinguishes from "at once".
constexpr double MIN_DELAY = 0.000001;

}  // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

// Owns the compiled condition.  An action whose construction stopped the run
// leaves its player's list here, so the player never deletes it twice.
action_t::~action_t()
{
  delete if_expression;
  if (!player)
    return;
  player->foreground_actions_stale = true;
  player->action_list_version++;
  for (action_t** link = &player->action_list; *link; link = &(*link)->next)
    if (*link == this)
    {
      *link = next;
      if (player->action_list_end == &next)
        player->action_list_end = link;
      break;
    }
}

action_t::action_t(int t, const std::string& n, player_t* p, int r, int s, int tr, bool sp)
  : sim(p->sim), player(p), resource(r), type(t), name_str(n), school(s), tree(tr), special(sp),
    cooldown_group(n), duration_group(n)
{
  if (sim->debug)
    log_t::output(sim, "Player %s creates action %s", player->name(), name());

  if (!player->initialized)
  {
    printf("quillbex: Actions must not be created before player_t::init().  Culprit: %s %s\n",
           player->name(), name());
    fflush(stdout);
    assert(false && "action created before its player's initialisation");
  }

  // appended at the end the player keeps, so a list of any length builds in
  // one pass
  *player->action_list_end = this;
  player->action_list_end = &next;
  player->foreground_actions_stale = true;
  player->action_list_version++;

  for (int i = RESULT_NONE; i < RESULT_MAX; i++)
  {
    int kind = i == RESULT_CRIT ? RNG_KIND_DISTRIBUTED : RNG_KIND_CYCLIC;
    rng[i] = player->get_rng(name_str + "_" + util_t::result_type_string(i), kind);
  }

  stats = player->get_stats(name_str);
  stats->school = school;
}

action_t::action_t(int t, const char* n, player_t* p, int s)
  : sim(p->sim), player(p), resource(RESOURCE_NONE), type(t), name_str(n), school(s),
    tree(TREE_NONE), special(false), cooldown_group(n), duration_group(n)
{
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

// The common options come after the class's own, so a class option shadows
// a common one of the same name.  A bad pair is reported under the action's
// name and ends the run, and so does text before a ":", which no option
// would read.
void action_t::parse_options(const option_t* options, const std::string& options_str)
{
  options_read = true;
  const option_t common_options[] = {
    { "allow_early_cast", OPTION_INT, &allow_early_recast },
    { "allow_early_recast", OPTION_INT, &allow_early_recast },
    { "bloodlust", OPTION_SWITCH, &bloodlust_active },
    { "health_percentage<", OPTION_REAL, &max_health_percentage },
    { "health_percentage>", OPTION_REAL, &min_health_percentage },
    { "if", OPTION_STRING, &if_expr_str },
    { "if_buff", OPTION_STRING, &if_expr_str },
    { "invulnerable", OPTION_SWITCH, &invulnerable },
    { "moving", OPTION_SWITCH, &moving },
    { "rank", OPTION_INT, &rank_index },
    { "sync", OPTION_STRING, &sync_str },
    { "time<", OPTION_REAL, &max_current_time },
    { "time>", OPTION_REAL, &min_current_time },
    { "time_to_die<", OPTION_REAL, &max_time_to_die },
    { "time_to_die>", OPTION_REAL, &min_time_to_die },
    { "travel_speed", OPTION_REAL, &travel_speed },
    { "vulnerable", OPTION_SWITCH, &vulnerable },
    { "wait_on_ready", OPTION_SWITCH, &wait_on_ready },
    { nullptr, OPTION_NONE, nullptr },
  };

  if (sim->option_notes)
    sim->option_notes->parsed(this, options, common_options);
  std::vector<option_t> merged;
  merge_options(merged, options, common_options);

  size_t colon = options_str.find(':');
  if (colon != std::string::npos && colon > 0)
    quit_run("quillbex: Player %s has '%s' action with '%s' before ':' in '%s'; separate its "
             "options with ','.\n",
             player->name(), name(), options_str.substr(0, colon).c_str(), options_str.c_str());
  std::string text = colon == std::string::npos ? options_str : options_str.substr(colon + 1);
  if (!text.empty() && !option_t::parse(sim, name(), merged, text))
    quit_run_in(sim->output_file, "action_t: %s: Unable to parse options str '%s'.\n", name(),
                options_str.c_str());
}

// Class rows, then common rows, then the unnamed row that ends a table.
option_t* action_t::merge_options(std::vector<option_t>& merged, const option_t* class_options,
                                  const option_t* common_options)
{
  merged.clear();
  if (class_options)
    option_t::copy(merged, class_options);
  if (common_options)
    option_t::copy(merged, common_options);
  merged.push_back(option_t { nullptr, OPTION_NONE, nullptr });
  return merged.data();
}

// ---------------------------------------------------------------------------
// Readiness and reset
// ---------------------------------------------------------------------------

// Whether the player may start the action now: the gates in a fixed order,
// the first that fails answers false.  The condition is compiled once, on
// the first test that passes every other gate.
bool action_t::ready()
{
  double now = sim->current_time;
  target_t* t = sim->target;

  // a damage-over-time effect is not recast before it would run out when the new cast lands
  if (duration_ready > 0 && !allow_early_recast)
  {
    double cast = execute_time();
    if (duration_ready > now + cast)
      return unready_for(duration_ready - cast - now);
  }
  if (cooldown_ready > now)
    return unready_until(cooldown_ready);
  // resources and costs change only when something happens
  if (!player->resource_available(resource, cost()))
    return unready_until(INFINITY);

  // most actions have none of the optional gates: one test passes them all
  if (option_gates < 0)
    option_gates = min_current_time > 0 || max_current_time > 0 || min_time_to_die > 0 ||
                   max_time_to_die > 0 || min_health_percentage > 0 || max_health_percentage > 0 ||
                   bloodlust_active || sync_action || moving || vulnerable || invulnerable;
  if (option_gates)
  {
    if (min_current_time > 0 && min_current_time > now)
      return unready_until(min_current_time);
    if (max_current_time > 0 && now > max_current_time)
      return unready_until(INFINITY);
    // the time to die moves with the clock
    if (min_time_to_die > 0 && t->time_to_die_below(min_time_to_die))
      return unready_until(t->time_to_die_reaches(min_time_to_die) - 1e-6);
    if (max_time_to_die > 0 && !t->time_to_die_below(std::nextafter(max_time_to_die, INFINITY)))
      return unready_until(t->time_to_die_reaches(max_time_to_die) - 1e-6);
    if (min_health_percentage > 0 &&
        !t->health_above(std::nextafter(min_health_percentage, -INFINITY)))
      return unready_until(INFINITY);
    if (max_health_percentage > 0 && t->health_above(max_health_percentage))
      return unready_until(INFINITY);

    if (bloodlust_active && !player->buffs.bloodlust)
      return unready_until(INFINITY);
    // the partner's false answer holds as long as the partner says
    sim->reuse.notes.until = now;
    if (sync_action && !sync_action->ready())
      return false;
  }
  if (t->invulnerable && harmful)
    return unready_until(INFINITY);

  // on the move only instant actions that are neither channelled nor melee
  if (player->moving && (channeled || range == 0 || execute_time() > 0))
    return unready_until(INFINITY);
  if (option_gates)
  {
    if (moving && !player->moving)
      return unready_until(INFINITY);
    if (vulnerable && !t->vulnerable)
      return unready_until(INFINITY);
    if (invulnerable && !t->invulnerable)
      return unready_until(INFINITY);
  }

  if (if_state < 0)
    if_state = compile_condition(this);
  // a condition may read the clock
  if (if_state == 1 && !if_expression->ok())
    return unready_until(now);
  sim->reuse.notes.until = now;
  return true;
}

// Back to the state before a fight.  The "sync" partner is found at the
// first reset, so it may stand later in the list; the condition stays.
void action_t::reset()
{
  if (!sync_str.empty() && !sync_action)
    sync_action = find_sync_action(this);

  result = RESULT_NONE;
  added_ticks = 0;
  ticking = 0;
  current_tick = 0;
  cooldown_ready = 0;
  duration_ready = 0;
  execute_event = nullptr;
  tick_event = nullptr;
  if (observer)
    *observer = nullptr;
  option_gates = -1;  // found again at the next test, with the partner above

  if (!secondary && stats)
    stats->reset(this);
}

// ---------------------------------------------------------------------------
// Execution
// ---------------------------------------------------------------------------

// Posts the execute event after the cast time; a foreground action takes
// the player's executing slot and starts its global cooldown.
void action_t::schedule_execute()
{
  if (sim->log)
  {
    log_t::output(sim, "%s schedules execute for %s", player->name(), name());
    log_t::start_event(this);
  }

  time_to_execute = execute_time();
  execute_event = new (sim) action_execute_event_t(sim, this, time_to_execute);

  if (observer)
    *observer = this;

  if (!background)
  {
    player->executing = this;
    player->gcd_ready = sim->current_time + gcd();
  }
}

// Buffs, result, cost, damage and ticks, cooldown and duration, statistics,
// travel and repetition, in that order.  A hit while ticks still run ends
// them first and starts a new run; ending them resets the action, but the
// new execution keeps the result it rolled, so its statistics and result
// callbacks follow that roll.
void action_t::execute()
{
  if (!secondary)
    log_performs();

  if (observer)
    *observer = nullptr;

  player_buff();
  target_debuff(DMG_DIRECT);
  calculate_result();
  consume_resource();

  if (result_is_hit())
  {
    calculate_direct_damage();
    if (direct_dmg > 0)
      assess_damage(direct_dmg, DMG_DIRECT);
    if (num_ticks > 0)
    {
      if (ticking)
      {
        int rolled = result;
        cancel();
        result = rolled;
      }
      current_tick = 0;
      added_ticks = 0;
      schedule_tick();
    }
  }
  else if (sim->log)
  {
    log_t::output(sim, "%s avoids %s (%s)", sim->target->name.c_str(), name(),
                  util_t::result_type_string(result));
    log_t::miss_event(this);
  }

  update_ready();
  if (!secondary)
    update_stats(DMG_DIRECT);
  schedule_travel();

  if (repeating && !proc)
    schedule_execute();
  if (harmful)
    player->in_combat = true;
}

// Pays the cost through the player, without naming the action, so the
// player's resource-loss callbacks never run for an action's own cost.
void action_t::consume_resource()
{
  resource_consumed = cost();
  if (sim->debug)
    log_t::output(sim, "%s consumes %.1f %s for %s", player->name(), resource_consumed,
                  util_t::resource_type_string(resource), name());
  player->resource_loss(resource, resource_consumed);
  stats->resource_consumed += resource_consumed;
}

// Hands the damage to the target, then runs the player's tick-damage or
// direct-damage callbacks.
void action_t::assess_damage(double amount, int dmg_type)
{
  if (sim->log)
  {
    log_t::output(sim, "%s %s %ss %s for %.0f %s damage (%s)", player->name(), name(),
                  util_t::dmg_type_string(dmg_type), sim->target->name.c_str(), amount,
                  util_t::school_type_string(school), util_t::result_type_string(result));
    log_t::damage_event(this, amount, dmg_type);
  }

  sim->target->assess_damage(amount, school, dmg_type);

  trigger_callbacks(dmg_type == DMG_OVER_TIME ? player->tick_damage_callbacks
                                              : player->direct_damage_callbacks,
                    this);
}

void trigger_callbacks(std::vector<action_callback_t*>& callbacks, action_t* action)
{
  // indices below the starting size stay valid while a callback registers more
  for (size_t i = callbacks.size(); i > 0; i--)
    callbacks[i - 1]->trigger(action);
}

// ---------------------------------------------------------------------------
// Ticks
// ---------------------------------------------------------------------------

// Posts the next tick.  When ticks start, a bleed counts on the target and
// a tick at zero runs at once, outside the count of ticks.
void action_t::schedule_tick()
{
  if (sim->debug)
    log_t::output(sim, "%s schedules tick for %s", player->name(), name());

  if (current_tick == 0)
  {
    if (school == SCHOOL_BLEED)
      sim->target->debuffs.bleeding++;
    if (tick_zero)
    {
      time_to_tick = 0;
      tick();
    }
  }

  ticking = 1;
  time_to_tick = tick_time();
  tick_event = new (sim) action_tick_event_t(sim, this, time_to_tick);

  if (channeled)
    player->channeling = this;
  if (observer)
    *observer = this;
}

// One tick: result hit or a rolled crit, damage (assessed even when 0), the
// tick callbacks, then the booking.
void action_t::tick()
{
  if (sim->debug)
    log_t::output(sim, "%s ticks (%d of %d)", name(), current_tick, num_ticks);

  result = RESULT_HIT;
  target_debuff(DMG_OVER_TIME);
  if (tick_may_crit && rng[RESULT_CRIT]->roll(total_crit()))
    result = RESULT_CRIT;

  calculate_tick_damage();
  assess_damage(tick_dmg, DMG_OVER_TIME);
  trigger_callbacks(player->tick_callbacks, this);
  update_stats(DMG_OVER_TIME);
}

void action_t::last_tick()
{
  if (sim->debug)
    log_t::output(sim, "%s fades from %s", name(), sim->target->name.c_str());

  ticking = 0;
  time_to_tick = 0;
  if (school == SCHOOL_BLEED)
    sim->target->debuffs.bleeding--;
  if (observer)
    *observer = nullptr;
}

// Restarts running ticks without a new application: the pending tick
// becomes the first of a full new run.
void action_t::refresh_duration()
{
  if (sim->debug)
    log_t::output(sim, "%s refreshes duration of %s", player->name(), name());

  assert(tick_event && "refresh_duration needs a pending tick");
  if (!tick_event)
    return;
  player_buff();

  if (!skip_duration_share)
  {
    // a rescheduled tick is due at its new time
    double due = tick_event->due();
    duration_ready = due + base_tick_time * (num_ticks - 1);
    share_duration(duration_ready);
  }
  current_tick = 0;
}

// Adds ticks to the running application; they last until class code sets
// `num_ticks` again.
void action_t::extend_duration(int extra_ticks)
{
  num_ticks += extra_ticks;
  added_ticks += extra_ticks;

  if (!skip_duration_share)
  {
    duration_ready += tick_time() * extra_ticks;
    share_duration(duration_ready);
  }

  if (sim->debug)
    log_t::output(sim, "%s extends duration of %s, adding %d tick(s), totalling %d ticks",
                  player->name(), name(), extra_ticks, num_ticks);
}

// ---------------------------------------------------------------------------
// Travel
// ---------------------------------------------------------------------------

// Seconds from the execution to the arrival; 0 when nothing travels.
double action_t::travel_time()
{
  if (travel_speed == 0 || player->distance == 0)
    return 0;

  double t = player->distance / travel_speed;
  if (sim->travel_variance != 0)
  {
    if (!rng_travel)
      rng_travel = player->get_rng(name_str + "_travel", RNG_KIND_DISTRIBUTED);
    t = rng_travel->gauss(t, sim->travel_variance);
  }
  // a projectile never lands before it is cast, and one that travels always lands
  return t > 0 ? t : MIN_DELAY;
}

void action_t::schedule_travel()
{
  time_to_travel = travel_time();
  if (time_to_travel == 0)
    return;

  if (sim->log)
    log_t::output(sim, "%s schedules travel for %s", player->name(), name());
  new (sim) action_travel_event_t(sim, this, time_to_travel);
}

// The base only traces: its damage was assessed when it executed.
void action_t::travel(int travel_result, double dmg)
{
  if (sim->log)
    log_t::output(sim, "%s from %s arrives on target (%s for %.0f)", name(), player->name(),
                  util_t::result_type_string(travel_result), dmg);
}

// ---------------------------------------------------------------------------
// Cooldowns, durations and statistics
// ---------------------------------------------------------------------------

// Starts the cooldown for the cooldown group and, for ticks that landed, the
// duration for the duration group.  A shorter time never shortens a longer
// pending one.
void action_t::update_ready()
{
  if (cooldown > 0)
  {
    if (sim->debug)
      log_t::output(sim, "%s shares cooldown for %s (%s)", player->name(), name(),
                    cooldown_group.c_str());
    share_cooldown(cooldown);
  }

  if (!channeled && num_ticks >= 1 && !result_is_miss())
  {
    if (sim->debug)
      log_t::output(sim, "%s shares duration for %s (%s)", player->name(), name(),
                    duration_group.c_str());
    share_duration(sim->current_time + 0.01 + tick_time() * num_ticks);
  }
}

// Books the last execution (type 0) or tick (type 1) with its result.
void action_t::update_stats(int dmg_type)
{
  assert((dmg_type == DMG_DIRECT || dmg_type == DMG_OVER_TIME) && "damage type is 0 or 1");
  if (dmg_type == DMG_DIRECT)
    stats->add(direct_dmg, DMG_DIRECT, result, time_to_execute);
  else
    stats->add(tick_dmg, DMG_OVER_TIME, result, time_to_tick);
}

// Books the time of the last execution or tick without a result.
void action_t::update_time(int dmg_type)
{
  assert((dmg_type == DMG_DIRECT || dmg_type == DMG_OVER_TIME) && "damage type is 0 or 1");
  if (dmg_type == DMG_DIRECT)
    stats->total_execute_time += time_to_execute;
  else
    stats->total_tick_time += time_to_tick;
}

// Stops everything pending (a channel so stopped does not ready its
// player) and resets the action.
void action_t::cancel()
{
  if (ticking)
    last_tick();

  if (player->executing == this)
    player->executing = nullptr;
  if (player->channeling == this)
    player->channeling = nullptr;

  if (execute_event)
  {
    execute_event->canceled = 1;
    execute_event = nullptr;
  }
  if (tick_event)
  {
    tick_event->canceled = 1;
    tick_event = nullptr;
  }

  reset();
}

// ---------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------

// The base has no result model: spells and attacks bring their own.
void action_t::calculate_result()
{
  assert(false && "calculate_result of the action base");
}

// A parry is neither a hit nor a miss.
bool action_t::result_is_miss() const
{
  return result == RESULT_MISS || result == RESULT_DODGE || result == RESULT_RESIST;
}

// ---------------------------------------------------------------------------
// Ranks and costs
// ---------------------------------------------------------------------------

// The row the "rank" option names, else the highest rank the player's level
// has.  A mana cost strictly between 0 and 1 is a fraction of the player's
// base mana, resolved into the action's own cost: the table is shared.
const rank_t* action_t::init_rank(const rank_t* ranks, int rank_id)
{
  const rank_t* chosen = nullptr;
  for (const rank_t* r = ranks; r && r->level > 0 && !chosen; r++)
    if (rank_index > 0 ? r->rank == rank_index : r->level <= player->level)
      chosen = r;

  if (!chosen)
    quit_run_in(sim->output_file, "%s unable to find valid rank for %s\n", player->name(), name());

  base_dd_min = chosen->dd_min;
  base_dd_max = chosen->dd_max;
  base_td_init = chosen->tick;
  base_cost = chosen->cost;
  if (resource == RESOURCE_MANA && chosen->cost > 0 && chosen->cost < 1)
    base_cost = chosen->cost * player->resource_base[RESOURCE_MANA];
  id = rank_id;
  return chosen;
}

int lowest_rank_level(const rank_t* ranks)
{
  int lowest = std::numeric_limits<int>::max();
  for (const rank_t* r = ranks; r && r->level > 0; r++)
    lowest = std::min(lowest, r->level);
  return lowest;
}

// The base cost less the player's mana cost reduction (never below 0), and
// a fifth off under Power Infusion, for mana actions.
double action_t::cost() const
{
  double c = base_cost;
  if (resource == RESOURCE_MANA)
  {
    c = std::max(0.0, c - player->buffs.mana_cost_reduction);
    if (player->buffs.power_infusion)
      c *= 0.8;
  }
  if (sim->debug)
    log_t::output(sim, "action_t::cost: %s %.2f %.2f %s", name(), base_cost, c,
                  util_t::resource_type_string(resource));
  return c;
}

// ---------------------------------------------------------------------------
// The player's and the target's contributions
// ---------------------------------------------------------------------------

// The player's values for the next execution: penetration by school, the
// raid's damage buffs, and its powers where the action counts them.
void action_t::player_buff()
{
  player_multiplier = 1;
  player_hit = 0;
  player_crit = 0;
  player_crit_multiplier = 1;
  player_crit_bonus_multiplier = 1;
  player_penetration = 0;
  player_dd_adder = 0;
  player_spell_power = 0;
  player_attack_power = 0;
  player_spell_power_multiplier = 1;
  player_attack_power_multiplier = 1;

  if (school == SCHOOL_PHYSICAL)
    player_penetration = player->composite_attack_penetration();
  else if (school != SCHOOL_BLEED)
    player_penetration = player->composite_spell_penetration();

  // guardians take none of the raid's damage buffs
  if (player->type != PLAYER_GUARDIAN)
  {
    const player_t::buffs_t& b = player->buffs;
    if (school == SCHOOL_SHADOW && b.shadow_form)
      player_multiplier *= 1.15;
    else if (school == SCHOOL_PHYSICAL && b.hysteria)
      player_multiplier *= 1.2;
    // Sanctified Retribution and Ferocious Inspiration are one buff and never stack
    if (sim->auras.sanctified_retribution || b.ferocious_inspiration)
      player_multiplier *= 1.03;
    if (b.tricks_of_the_trade)
      player_multiplier *= 1.0 + b.tricks_of_the_trade / 100.0;
  }

  if (base_attack_power_multiplier > 0)
  {
    player_attack_power = player->composite_attack_power();
    player_attack_power_multiplier = player->composite_attack_power_multiplier();
  }
  if (base_spell_power_multiplier > 0)
  {
    player_spell_power = player->composite_spell_power(school);
    player_spell_power_multiplier = player->composite_spell_power_multiplier();
  }

  if (sim->debug)
    log_t::output(sim,
                  "action_t::player_buff: %s hit=%.2f crit=%.2f penetration=%.0f "
                  "spell_power=%.2f attack_power=%.2f ",
                  name(), player_hit, player_crit, player_penetration, player_spell_power,
                  player_attack_power);
}

// The target's values for the next execution or tick.  Debuffs of one kind
// from different sources never stack: the larger one counts.
void action_t::target_debuff(int /*dmg_type*/)
{
  target_t* t = sim->target;
  const target_t::debuff_t& d = t->debuffs;

  target_hit = 0;
  target_crit = 0;
  target_crit_multiplier = 1;
  target_crit_bonus_multiplier = 1;
  target_attack_power = 0;
  target_spell_power = 0;
  target_dd_adder = 0;

  double m = 1;
  if (school == SCHOOL_PHYSICAL || school == SCHOOL_BLEED)
  {
    target_penetration = 0;
    if (d.blood_frenzy || d.savage_combat)
      m = 1.04;
    sample(t->uptimes.blood_frenzy, d.blood_frenzy != 0);
    sample(t->uptimes.savage_combat, d.savage_combat != 0);
    if (school == SCHOOL_BLEED)
    {
      if (d.mangle || d.trauma)
        m *= 1.3;
      sample(t->uptimes.mangle, d.mangle != 0);
      sample(t->uptimes.trauma, d.trauma != 0);
    }
    else
    {
      target_dd_adder = d.hemorrhage;
    }
  }
  else
  {
    m = 1.0 + std::max(d.curse_of_elements, d.earth_and_moon) / 100.0;
    target_penetration = d.curse_of_elements ? 88 : 0;
  }
  target_multiplier = m;

  if (d.totem_of_wrath || d.master_poisoner)
    target_crit = 0.03;
  if (base_attack_power_multiplier > 0 && player->position == POSITION_RANGED)
    target_attack_power = d.hunters_mark;
  if (t->vulnerable)
    target_multiplier = 2 * m;
  sample(t->uptimes.totem_of_wrath, d.totem_of_wrath != 0);
  sample(t->uptimes.master_poisoner, d.master_poisoner != 0);

  if (d.winters_grasp)
    target_hit = 0.02;
  sample(t->uptimes.winters_grasp, d.winters_grasp != 0);

  if (sim->debug)
    log_t::output(sim,
                  "action_t::target_debuff: %s multiplier=%.2f hit=%.2f crit=%.2f "
                  "attack_power=%.2f spell_power=%.2f penetration=%.0f",
                  name(), target_multiplier, target_hit, target_crit, target_attack_power,
                  target_spell_power, target_penetration);
}

// ---------------------------------------------------------------------------
// Totals
// ---------------------------------------------------------------------------

// The extra damage of a crit as a fraction of the hit: 1.5 x 1.03 - 1 for a
// spell with a crit meta gem.
double action_t::total_crit_bonus() const
{
  double bonus = base_crit_bonus_multiplier * player_crit_bonus_multiplier *
                 target_crit_bonus_multiplier *
                 ((1 + base_crit_bonus) * base_crit_multiplier * player_crit_multiplier *
                    target_crit_multiplier -
                  1);
  if (sim->debug)
    log_t::output(sim,
                  "%s crit_bonus for %s: cb=%.3f b_cb=%.2f b_cm=%.2f p_cm=%.2f t_cm=%.2f "
                  "b_cbm=%.2f p_cbm=%.2f t_cbm=%.2f",
                  player->name(), name(), bonus, base_crit_bonus, base_crit_multiplier,
                  player_crit_multiplier, target_crit_multiplier, base_crit_bonus_multiplier,
                  player_crit_bonus_multiplier, target_crit_bonus_multiplier);
  return bonus;
}

double action_t::total_spell_power() const
{
  return (player_spell_power + base_spell_power + target_spell_power) *
         base_spell_power_multiplier * player_spell_power_multiplier;
}

double action_t::total_attack_power() const
{
  return (player_attack_power + base_attack_power + target_attack_power) *
         base_attack_power_multiplier * player_attack_power_multiplier;
}

// Each power counts only when the action's own multiplier for it is above 0.
double action_t::total_power() const
{
  double power = 0;
  if (base_spell_power_multiplier > 0)
    power += total_spell_power();
  if (base_attack_power_multiplier > 0)
    power += total_attack_power();
  return power;
}

// ---------------------------------------------------------------------------
// Build-time checks of class abilities
// ---------------------------------------------------------------------------

void quit_missing_talent(const player_t* p, const char* action, const char* talent)
{
  quit_run("quillbex: Player %s cannot use the %s action without the %s talent.\n", p->name(),
           action, talent);
}

void quit_unknown_action(const player_t* p, const std::string& name, const char* where)
{
  quit_run("quillbex: Player %s has unknown action '%s'%s; docs/reference.md lists the names "
           "each class takes.\n",
           p->name(), name.c_str(), where);
}

void quit_talent_rank(const player_t* p, const char* action, const char* talent, int rank,
                      int needed)
{
  quit_run("quillbex: Player %s cannot use the %s action with rank %d of the %s talent; it "
           "needs rank %d.\n",
           p->name(), action, rank, talent, needed);
}

// An empty hand has no speed or damage a weapon ability could use.
void action_t::require_weapon() const
{
  if (!weapon || weapon_multiplier <= 0 || weapon->type != WEAPON_NONE)
    return;
  const char* hand = weapon == &player->off_hand_weapon ? "off-hand"
                     : weapon == &player->ranged_weapon ? "ranged"
                                                        : "main-hand";
  quit_run("quillbex: Player %s cannot use the %s action with no %s weapon.\n", player->name(),
           name(), hand);
}

// A name outside the set would otherwise stand for nothing, silently: a
// coat that never goes on, a stance that is no stance.
int action_t::option_value(const char* option, const std::string& text,
                           std::span<const option_name_t> names) const
{
  if (sim->option_notes)
    sim->option_notes->named(this, option, names);
  std::vector<const char*> taken;
  for (const option_name_t& n : names)
  {
    if (text == n.name)
      return n.value;
    if (*n.name)
      taken.push_back(n.name);
  }
  std::string list;
  for (size_t i = 0; i < taken.size(); i++)
    list.append(i == 0 ? "" : i + 1 == taken.size() ? " or " : ", ").append(taken[i]);
  if (option)
    quit_run("quillbex: Player %s has '%s' action with %s=%s; %s takes %s.\n", player->name(),
             name(), option, text.c_str(), option, list.c_str());
  quit_run("quillbex: Player %s has '%s' action with '%s'; %s takes %s.\n", player->name(), name(),
           text.c_str(), name(), list.c_str());
}

// ---------------------------------------------------------------------------
// Damage
// ---------------------------------------------------------------------------

// The weapon's share: its damage (scaled to a 2.8 s swing when normalised)
// plus attack power per second of swing; the off hand deals half.
double action_t::calculate_weapon_damage()
{
  if (!weapon || weapon_multiplier <= 0)
    return 0;

  double d = weapon->damage;
  // a weapon without a swing time has nothing to normalise from
  if (normalize_weapon_damage && weapon->swing_time > 0)
    d *= 2.8 / weapon->swing_time;
  double s = normalize_weapon_speed ? weapon->normalized_weapon_speed() : weapon->swing_time;

  double w = weapon_multiplier * (d + total_attack_power() * s * weapon_power_mod);
  if (weapon->slot == SLOT_OFF_HAND)
    w *= 0.5;
  return w;
}

// Base draw, adders, weapon and power; multipliers; glance or crit; then
// partial resistance and the block.  The weapon and power terms only add to
// a non-zero base draw.
double action_t::calculate_direct_damage()
{
  direct_dmg = 0;
  resisted_dmg = 0;
  blocked_dmg = 0;

  double base = sim->range(base_dd_min, base_dd_max);
  if (base == 0)
    return 0;

  direct_dmg = base + base_dd_adder;
  direct_dmg += calculate_weapon_damage();
  direct_dmg += total_power() * direct_power_mod;

  double multiplied = total_dd_multiplier() * direct_dmg;
  // the player's and the target's adders come after the multipliers
  direct_dmg = target_dd_adder + player_dd_adder + multiplied;

  if (result == RESULT_GLANCE)
    direct_dmg *= 0.75;
  else if (result == RESULT_CRIT)
    direct_dmg *= 1.0 + total_crit_bonus();

  if (!binary)
  {
    resisted_dmg = resistance() * direct_dmg;
    direct_dmg -= resisted_dmg;
  }

  if (result == RESULT_BLOCK)
  {
    blocked_dmg = sim->target->block;
    direct_dmg -= blocked_dmg;
  }
  // power or a multiplier taken below zero by option values deals nothing,
  // never less
  if (direct_dmg < 0)
    direct_dmg = 0;

  if (sim->debug)
    log_t::output(sim,
                  "%s dmg for %s: dd=%.0f i_dd=%.0f b_dd=%.0f mod=%.2f power=%.0f b_mult=%.2f "
                  "p_mult=%.2f t_mult=%.2f",
                  player->name(), name(), direct_dmg, multiplied, base, direct_power_mod,
                  total_power(), base_dd_multiplier * base_multiplier, player_multiplier,
                  target_multiplier);
  return direct_dmg;
}

// Power and base tick damage, multiplied; a crit; partial resistance.
// Ticks never glance and are never blocked.
double action_t::calculate_tick_damage()
{
  tick_dmg = 0;
  resisted_dmg = 0;
  blocked_dmg = 0;

  if (base_td == 0)
    base_td = base_td_init;
  if (base_td == 0)
    return 0;

  tick_dmg = total_power() * tick_power_mod + base_td;
  tick_dmg *= total_td_multiplier();
  double multiplied = tick_dmg;

  if (result == RESULT_CRIT)
    tick_dmg *= 1.0 + total_crit_bonus();

  if (!binary)
  {
    resisted_dmg = resistance() * tick_dmg;
    tick_dmg -= resisted_dmg;
  }
  if (tick_dmg < 0)
    tick_dmg = 0;

  if (sim->debug)
    log_t::output(sim,
                  "%s dmg for %s: td=%.0f i_td=%.0f b_td=%.0f mod=%.2f power=%.0f b_mult=%.2f "
                  "p_mult=%.2f t_mult=%.2f",
                  player->name(), name(), tick_dmg, multiplied, base_td, tick_power_mod,
                  total_power(), base_td_multiplier * base_multiplier, player_multiplier,
                  target_multiplier);
  return tick_dmg;
}

// ---------------------------------------------------------------------------
// Mitigation
// ---------------------------------------------------------------------------

// The target's armour in this fight after the armour debuffs; Sunder Armor
// and Expose Armor never stack.
double action_t::armor() const
{
  const target_t* t = sim->target;
  return t->base_armor() * (1.0 - std::max(t->debuffs.expose_armor, t->debuffs.sunder_armor)) *
         (1.0 - t->debuffs.faerie_fire);
}

// The fraction of damage armour (physical) or resistance (other schools)
// removes, from 0 to 1.  Resistance counts per level of the player, and a
// non-binary spell loses at least 2 percent per level the target has above
// the player.
double action_t::resistance() const
{
  if (!may_resist || school == SCHOOL_BLEED)
    return 0;

  const target_t* t = sim->target;
  double penetration = player_penetration + base_penetration + target_penetration;
  // levels below 1 would divide by zero
  int level = std::max(player->level, 1);
  double fraction;

  if (school == SCHOOL_PHYSICAL)
  {
    double a = armor();
    if (a == armor_memo_armor && penetration == armor_memo_penetration && level == armor_memo_level)
    {
      fraction = armor_memo_fraction;
    }
    else
    {
      // the armour constant gains its steeper slope only past level 59
      double k = 400 + 85 * (level + 4.5 * std::max(0, level - 59));
      double effective = a - penetration * std::min(a, (a + k) / 3);
      fraction = effective > 0 ? effective / (effective + k) : 0;
      armor_memo_armor = a;
      armor_memo_penetration = penetration;
      armor_memo_level = level;
      armor_memo_fraction = fraction;
    }
  }
  else
  {
    double r = school == SCHOOL_FROSTFIRE
                 ? std::min(t->resistance[SCHOOL_FROST], t->resistance[SCHOOL_FIRE])
                 : t->resistance[school];
    fraction = std::clamp((r - penetration) / (5.0 * level), 0.0, 1.0);
    if (!binary && t->level > level)
      fraction = std::max(fraction, 0.02 * (t->level - level));
  }
  fraction = std::clamp(fraction, 0.0, 1.0);

  if (sim->debug)
    log_t::output(sim, "%s queries resistance for %s: %.2f", player->name(), name(), fraction);
  return fraction;
}

// ---------------------------------------------------------------------------
// The player's action list services
// ---------------------------------------------------------------------------

action_t* player_t::find_action(const std::string& action_name)
{
  for (action_t* a = action_list; a; a = a->next)
    if (a->name_str == action_name)
      return a;
  return nullptr;
}

// `duration` is a length of time from now.
void player_t::share_cooldown(const std::string& group, double duration)
{
  double ready = sim->current_time + duration;
  for (action_t* a = action_list; a; a = a->next)
    if (a->cooldown_group == group && ready > a->cooldown_ready)
      a->cooldown_ready = ready;
}

// `ready_time` is an absolute clock time: when the effect runs out.
void player_t::share_duration(const std::string& group, double ready_time)
{
  for (action_t* a = action_list; a; a = a->next)
    if (a->duration_group == group && ready_time > a->duration_ready)
      a->duration_ready = ready_time;
}

namespace
{
// The groups of an action are compared by name once per version of its
// player's list, not on every execution.
void find_peers(action_t* a)
{
  a->cooldown_peers.clear();
  a->duration_peers.clear();
  for (action_t* b = a->player->action_list; b; b = b->next)
  {
    if (b->cooldown_group == a->cooldown_group)
      a->cooldown_peers.push_back(b);
    if (b->duration_group == a->duration_group)
      a->duration_peers.push_back(b);
  }
  a->peers_version = a->player->action_list_version;
}
}  // namespace

void action_t::share_cooldown(double duration)
{
  if (peers_version != player->action_list_version)
    find_peers(this);
  double ready = sim->current_time + duration;
  for (action_t* a : cooldown_peers)
    if (ready > a->cooldown_ready)
      a->cooldown_ready = ready;
}

void action_t::share_duration(double ready_time)
{
  if (peers_version != player->action_list_version)
    find_peers(this);
  for (action_t* a : duration_peers)
    if (ready_time > a->duration_ready)
      a->duration_ready = ready_time;
}

// ---------------------------------------------------------------------------
// Conditions
// ---------------------------------------------------------------------------

act_expression_t* action_t::create_expression(const std::string& term, const std::string& prefix,
                                              const std::string& suffix, int kind)
{
  return player->create_expression(this, term, prefix, suffix, kind);
}
