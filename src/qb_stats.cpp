// Per-action statistics, and the player's named records: gains, procs,
// up-times and random streams, found by name and made on first request.
#include "quillbex.hpp"

#include <limits>

namespace
{
// The initial timeline covers twice the fight; a limit this long (or a
// missing one) is sized as if it were this many seconds, and the timeline
// grows on demand past it.
constexpr int DEFAULT_TIMELINE_SECONDS = 600;
constexpr int MAX_TIMELINE_SECONDS = 86400;

constexpr double NO_MIN = std::numeric_limits<float>::max();

void clear_results(stats_t::stats_results_t (&results)[RESULT_MAX])
{
  for (stats_t::stats_results_t& r : results)
    r = { 0, NO_MIN, 0, 0, 0, 0 };
}

void book_result(stats_t::stats_results_t& r, double amount)
{
  r.count++;
  r.total += amount;
  if (amount < r.min)
    r.min = amount;
  if (amount > r.max)
    r.max = amount;
}

void merge_results(stats_t::stats_results_t (&into)[RESULT_MAX],
                   const stats_t::stats_results_t (&from)[RESULT_MAX])
{
  for (int i = 0; i < RESULT_MAX; i++)
  {
    const stats_t::stats_results_t& o = from[i];
    if (o.count == 0)
      continue;
    stats_t::stats_results_t& r = into[i];
    r.count += o.count;
    r.total += o.total;
    r.without_damage += o.without_damage;
    if (o.min < r.min)
      r.min = o.min;
    if (o.max > r.max)
      r.max = o.max;
  }
}

void average_results(stats_t::stats_results_t (&results)[RESULT_MAX], double iterations)
{
  for (stats_t::stats_results_t& r : results)
  {
    if (r.count == 0)
      continue;
    double damaging = r.count - r.without_damage;
    r.avg = damaging > 0 ? r.total / damaging : 0;
    r.count /= iterations;
    r.total /= iterations;
    r.without_damage /= iterations;
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// Per-action statistics
// ---------------------------------------------------------------------------

stats_t::stats_t(const std::string& n, player_t* p) : name(n), sim(p->sim), player(p) {}

// Sizes the timeline to twice the fight ("max_time" seconds, or 600 when the
// fight lasts until the target dies) and clears the sums; runs once.
void stats_t::init()
{
  if (initialized)
    return;
  initialized = true;

  double limit = sim->max_time;
  int seconds = DEFAULT_TIMELINE_SECONDS;
  if (limit >= MAX_TIMELINE_SECONDS)
    seconds = MAX_TIMELINE_SECONDS;
  else if (limit >= 1)
    seconds = (int)limit;
  num_buckets = 2 * seconds;
  timeline_dmg.assign(num_buckets, 0.0);

  clear_results(execute_results);
  clear_results(tick_results);
  resource_consumed = 0;
  num_executes = num_ticks = 0;
  total_execute_time = total_tick_time = 0;
  total_dmg = portion_dmg = 0;
  dpe = dpet = dpr = 0;
  total_intervals = num_intervals = 0;
}

// Starts the iteration's gap measurement; the sums run on.
void stats_t::reset(action_t* action)
{
  last_execute = -1;
  channeled = action->channeled != 0;
}

// Books one result of an execution (dmg_type 0) or a tick (any other) at
// the current clock, and adds the amount to the player's iteration damage.
void stats_t::add(double amount, int dmg_type, int result, double time)
{
  assert(result >= 0 && result < RESULT_MAX);
  player->iteration_dmg += amount;
  total_dmg += amount;

  double now = sim->current_time;
  if (dmg_type == DMG_DIRECT)
  {
    num_executes++;
    total_execute_time += time;
    book_result(execute_results[result], amount);
    if (amount == 0)
      execute_results[result].without_damage++;
    // The start of the fight, an execution at time 0 and a second execution
    // at the same moment open no gap.
    if (last_execute > 0 && last_execute != now)
    {
      num_intervals++;
      total_intervals += now - last_execute;
    }
    last_execute = now;
  }
  else
  {
    num_ticks++;
    total_tick_time += time;
    book_result(tick_results[result], amount);
  }

  assert(now >= 0);
  size_t second = (size_t)now;
  if (second >= timeline_dmg.size())
  {
    // Rare: only a fight that outlasts every earlier one gets here.  The
    // timeline at least doubles, so it grows a few times per run at most.
    size_t length = timeline_dmg.size() + second;
    if (length <= second)
      length = second + 1;
    timeline_dmg.resize(length, 0.0);
    num_buckets = (int)length;
  }
  timeline_dmg[second] += amount;
}

// Adds a worker simulation's record of the same name into this one.  A
// longer timeline on either side keeps its tail, and the gaps of both are
// pooled, so the figures do not depend on the number of threads.
void stats_t::merge(const stats_t& other)
{
  resource_consumed += other.resource_consumed;
  num_executes += other.num_executes;
  num_ticks += other.num_ticks;
  total_execute_time += other.total_execute_time;
  total_tick_time += other.total_tick_time;
  total_dmg += other.total_dmg;
  total_intervals += other.total_intervals;
  num_intervals += other.num_intervals;

  merge_results(execute_results, other.execute_results);
  merge_results(tick_results, other.tick_results);

  if (other.timeline_dmg.size() > timeline_dmg.size())
  {
    timeline_dmg.resize(other.timeline_dmg.size(), 0.0);
    num_buckets = (int)timeline_dmg.size();
  }
  for (size_t i = 0; i < other.timeline_dmg.size(); i++)
    timeline_dmg[i] += other.timeline_dmg[i];
}

// Turns the run's sums into per-iteration means and derives damage per
// execution, per second of execute time (plus tick time when channelled)
// and per point of resource; a ratio with nothing to divide by is 0.  Runs
// once.
void stats_t::analyze()
{
  if (analyzed)
    return;
  analyzed = true;

  // With no iteration run every sum is 0; dividing by 1 keeps them 0.
  double n = sim->iterations > 0 ? sim->iterations : 1;

  average_results(execute_results, n);
  average_results(tick_results, n);

  if (total_dmg > 0)
  {
    dpe = util_t::ratio(total_dmg, num_executes);
    dpet = util_t::ratio(total_dmg,
                         channeled ? total_execute_time + total_tick_time : total_execute_time);
    dpr = util_t::ratio(total_dmg, resource_consumed);
  }
  frequency = num_intervals != 0 ? total_intervals / num_intervals : 0;

  resource_consumed /= n;
  num_executes /= n;
  num_ticks /= n;
  total_execute_time /= n;
  total_tick_time /= n;
  total_dmg /= n;
  for (double& d : timeline_dmg)
    d /= n;
}

// ---------------------------------------------------------------------------
// Named records
// ---------------------------------------------------------------------------

namespace
{
// The record of that name in a list kept in ascending name order; a new one,
// built by `make`, goes before the first record whose name sorts after it.
// Names compare byte by byte as unsigned values, the shorter of a prefix
// pair first, case-sensitive.
template <typename record_t, typename make_t>
record_t* find_or_insert(record_t*& list, const std::string& name, make_t make)
{
  record_t** link = &list;
  for (; *link; link = &(*link)->next)
  {
    int order = (*link)->name.compare(name);  // char_traits<char> compares unsigned bytes
    if (order == 0)
      return *link;
    if (order > 0)
      break;
  }
  record_t* r = make();
  r->next = *link;
  *link = r;
  return r;
}

template <typename slots_t, typename record_t>
struct record_row_t
{
  const char* name;
  record_t* slots_t::*slot;
};

typedef player_t::gains_t gains_t;
typedef player_t::procs_t procs_t;
typedef player_t::uptimes_t uptimes_t;
typedef player_t::rngs_t rngs_t;

// The fourteen set-bonus slots, in the order every fixed set requests them.
#define QB_SET_BONUS_ROWS(slots)                                                                   \
  { "tier4_2pc", &slots::tier4_2pc }, { "tier4_4pc", &slots::tier4_4pc },                          \
    { "tier5_2pc", &slots::tier5_2pc }, { "tier5_4pc", &slots::tier5_4pc },                        \
    { "tier6_2pc", &slots::tier6_2pc }, { "tier6_4pc", &slots::tier6_4pc },                        \
    { "tier7_2pc", &slots::tier7_2pc }, { "tier7_4pc", &slots::tier7_4pc },                        \
    { "tier8_2pc", &slots::tier8_2pc }, { "tier8_4pc", &slots::tier8_4pc },                        \
    { "tier9_2pc", &slots::tier9_2pc }, { "tier9_4pc", &slots::tier9_4pc },                        \
    { "tier10_2pc", &slots::tier10_2pc },                                                          \
  {                                                                                                \
    "tier10_4pc", &slots::tier10_4pc                                                               \
  }

const record_row_t<gains_t, gain_t> gain_rows[] = {
  { "blessing_of_wisdom", &gains_t::blessing_of_wisdom },
  { "dark_rune", &gains_t::dark_rune },
  { "energy_regen", &gains_t::energy_regen },
  { "focus_regen", &gains_t::focus_regen },
  { "innervate", &gains_t::innervate },
  { "glyph_of_innervate", &gains_t::glyph_of_innervate },
  { "judgement_of_wisdom", &gains_t::judgement_of_wisdom },
  { "mana_potion", &gains_t::mana_potion },
  { "mana_spring", &gains_t::mana_spring },
  { "mana_tide", &gains_t::mana_tide },
  { "mp5_regen", &gains_t::mp5_regen },
  { "replenishment", &gains_t::replenishment },
  { "restore_mana", &gains_t::restore_mana },
  { "spellsurge", &gains_t::spellsurge },
  { "spirit_intellect_regen", &gains_t::spirit_intellect_regen },
  { "vampiric_touch", &gains_t::vampiric_touch },
  { "water_elemental", &gains_t::water_elemental },
  QB_SET_BONUS_ROWS(gains_t),
};

const record_row_t<procs_t, proc_t> proc_rows[] = {
  { "honor_among_thieves_donor", &procs_t::honor_among_thieves_donor },
  QB_SET_BONUS_ROWS(procs_t),
};

const record_row_t<uptimes_t, uptime_t> uptime_rows[] = {
  { "moving", &uptimes_t::moving },
  { "replenishment", &uptimes_t::replenishment },
  { "stunned", &uptimes_t::stunned },
  QB_SET_BONUS_ROWS(uptimes_t),
};

// Requested in this order, each at the head of the stream list.
const record_row_t<rngs_t, rng_t> rng_rows[] = {
  QB_SET_BONUS_ROWS(rngs_t),
  { "lag_channel", &rngs_t::lag_channel },
  { "lag_gcd", &rngs_t::lag_gcd },
  { "lag_queue", &rngs_t::lag_queue },
};

#undef QB_SET_BONUS_ROWS

// The generator kind a player's own stream of each requested kind is made
// as; the kinds the player makes no stream for are answered before this.
constexpr int rng_stream_kind[RNG_KIND_MAX] = {
  RNG_KIND_PHASE_SHIFT,     // default
  RNG_KIND_GLOBAL,          // global: the simulation's
  RNG_KIND_DETERMINISTIC,   // deterministic: the simulation's
  RNG_KIND_PHASE_SHIFT,     // cyclic
  RNG_KIND_DISTANCE_BANDS,  // distributed
  RNG_KIND_RUNTIME,         RNG_KIND_SFMT,           RNG_KIND_PHASE_SHIFT,
  RNG_KIND_DISTANCE_SIMPLE, RNG_KIND_DISTANCE_BANDS, RNG_KIND_PRE_FILL,
};

// A player's view of a shared stream with an averaging flag of its own:
// every number comes from the shared stream, so rolls and draws through it
// are the shared stream's own next draws.
struct rng_shared_view_t : public rng_t
{
  rng_t* source;

  rng_shared_view_t(const std::string& name, rng_t* source)
    : rng_t(name, source->runtime, false, source->average_gauss), source(source)
  {
  }
  int type() const override { return source->type(); }
  double real() override { return source->real(); }
  // the shared stream is seeded by its simulation, never through a view
  void seed(uint32_t) override {}
};
}  // namespace

// The record of that name in an up-time list, made on first request.
uptime_t* find_or_insert_uptime(uptime_t*& list, const std::string& name)
{
  return find_or_insert(list, name, [&] { return new uptime_t(name); });
}

// The player's gain of that name, made with zero counters on first request.
gain_t* player_t::get_gain(const std::string& name)
{
  return find_or_insert(gain_list, name, [&] { return new gain_t(name); });
}

// The player's proc of that name, made with zero counters on first request.
proc_t* player_t::get_proc(const std::string& name)
{
  return find_or_insert(proc_list, name, [&] { return new proc_t(name); });
}

// The player's up-time of that name, made with zero counters on first request.
uptime_t* player_t::get_uptime(const std::string& name)
{
  return find_or_insert_uptime(uptime_list, name);
}

// The player's action statistics of that name, made and initialised on
// first request.
stats_t* player_t::get_stats(const std::string& name)
{
  return find_or_insert(stats_list, name, [&] {
    stats_t* s = new stats_t(name, this);
    s->init();
    return s;
  });
}

// The stream a named effect draws from.  With "smooth_rng" off every name
// and kind gets the simulation's global stream; with it on, kinds 1 and 2
// get the simulation's global and deterministic streams, and every other
// kind the player's own stream of that name, whatever kind first made it.
rng_t* player_t::get_rng(const std::string& name, int kind)
{
  assert(sim->rng);
  assert(kind >= 0 && kind < RNG_KIND_MAX);
  if (!sim->smooth_rng || kind == RNG_KIND_GLOBAL)
    return sim->rng;
  if (kind == RNG_KIND_DETERMINISTIC)
    return sim->deterministic_rng;

  for (rng_t* r = rng_list; r; r = r->next)
    if (r->name == name)
      return r;
  rng_t* r = rng_t::create(sim, name, rng_stream_kind[kind]);
  r->next = rng_list;
  rng_list = r;
  return r;
}

// A stream the player owns is switched itself; a shared one is reached
// through a view of the player's own, made once per name.
rng_t* player_t::get_drawing_rng(const std::string& name, int kind)
{
  rng_t* r = get_rng(name, kind);
  if (r != sim->rng && r != sim->deterministic_rng)
  {
    r->average_range = false;
    return r;
  }
  for (rng_t* own = rng_list; own; own = own->next)
    if (own->name == name)
    {
      rng_shared_view_t* view = dynamic_cast<rng_shared_view_t*>(own);
      if (view && view->source == r)
        return view;
    }
  rng_t* view = new rng_shared_view_t(name, r);
  view->next = rng_list;
  rng_list = view;
  return view;
}

// The base player's fixed gains; class overrides call this first.
void player_t::init_gains()
{
  for (const auto& row : gain_rows)
    gains.*row.slot = get_gain(row.name);
}

// The base player's fixed procs; class overrides call this first.
void player_t::init_procs()
{
  for (const auto& row : proc_rows)
    procs.*row.slot = get_proc(row.name);
}

// The base player's fixed up-times; class overrides call this first.
void player_t::init_uptimes()
{
  for (const auto& row : uptime_rows)
    uptimes.*row.slot = get_uptime(row.name);
}

// The base player's fixed streams, all of the default kind; class
// overrides call this first.
void player_t::init_rng()
{
  for (const auto& row : rng_rows)
    rngs.*row.slot = get_rng(row.name, RNG_KIND_DEFAULT);
}
