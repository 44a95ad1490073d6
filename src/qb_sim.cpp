// The simulation: program start, run and stop, initialisation, the iterations
// and the fight loop.
#include "quillbex.hpp"

#include <algorithm>
#include <cstdarg>
#include <clocale>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>

// ---------------------------------------------------------------------------
// Construction and teardown
// ---------------------------------------------------------------------------

namespace
{
// One step of splitmix64: spreads nearby inputs over the whole range, so
// that children seeded from one run seed draw unrelated streams.
uint64_t splitmix64(uint64_t x)
{
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
}  // namespace

// The target, the scale factors and the wheel, with every default.
sim_t::sim_t(sim_t* p, int index, owned_parts_t) : parent(p), thread_index(index)
{
  target = new target_t(this);
  scaling = new scaling_t(this);
  size_wheel();
  // size_wheel applies the wheel defaults; the options keep showing "not set"
  // until initialisation applies them for real.
  wheel_seconds = 0;
  wheel_granularity = 0;
}

// A simulation with every default.  One built from another parses the same
// command line again and then takes what its builder set after parsing; a
// stop in that parse runs the destructor, since the delegated constructor
// has finished.
sim_t::sim_t(sim_t* p, int index) : sim_t(p, index, owned_parts_t {})
{
  if (parent)
  {
    parse_options(parent->argc, parent->argv);
    for (const std::function<void(sim_t&)>& change : parent->after_parse)
      set_after_parse(change);
    // Seeded here, on the builder's thread, so that a run with a given seed
    // repeats whatever the number of threads: a worker child from the run's
    // seed and its index, a scale-factor simulation from its builder's stream.
    uint32_t child_seed;
    if (thread_index > 0)
      child_seed = (uint32_t)splitmix64((uint64_t)(uint32_t)parent->seed * 1000003u + thread_index);
    else
      child_seed = (uint32_t)parent->runtime_rng.rand();
    seed = (int)child_seed;
    runtime_rng.srand(child_seed);
  }
}

// Sets values on this simulation after its parse, and on every simulation
// built from it after theirs.
void sim_t::set_after_parse(std::function<void(sim_t&)> change)
{
  change(*this);
  after_parse.push_back(std::move(change));
}

void sim_t::warning(const sim_t* sim, const char* format, ...)
{
  if (sim && sim->parent)
    return;
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
}

sim_t::~sim_t()
{
  flush_events();
  while (player_t* p = player_list)
  {
    player_list = p->next;
    delete p;
  }
  while (event_t* e = free_list)
  {
    free_list = *(event_t**)e;
    event_t::deallocate(e);
  }
  delete rng;
  delete deterministic_rng;
  delete target;
  delete scaling;
  for (raid_event_t* r : raid_event_list)
    delete r;
  for (sim_t* child : children)
    delete child;
  if (output_file && output_file != stdout)
    fclose(output_file);
  if (combat_log_file)
    fclose(combat_log_file);
}

// ---------------------------------------------------------------------------
// Start, run and stop
// ---------------------------------------------------------------------------

// What a user who typed nothing, or asked for help, needs to get started.
static void print_usage()
{
  printf("\nUsage: quillbex [name=value | file | -] ...\n"
         "  Each word sets an option (name=value), reads an option file, or reads\n"
         "  standard input (-); later words win.  To simulate an example character:\n"
         "    quillbex examples/mage_fire_t8.quillbex iterations=10000 threads=8\n"
         "  How to write a character, every option and what the report means are\n"
         "  explained in README.md.\n");
  fflush(stdout);
}

// Runs the whole program on this, the first simulation, and answers the
// exit status: 0 after a normal run, 1 after a user error that ends it.
int sim_t::main(int arg_count, char** arg_values)
{
  if (arg_count < 2)
  {
    printf("quillbex: ERROR! Incorrect option format..\n");
    print_usage();
    return 1;
  }
  if (arg_count == 2 && (strcmp(arg_values[1], "--help") == 0 || strcmp(arg_values[1], "-h") == 0))
  {
    print_usage();
    return 0;
  }

  thread_t::init();
  http_t::cache_load();

  try
  {
    if (!parse_options(arg_count, arg_values))
    {
      printf("quillbex: ERROR! Incorrect option format..\n");
      fflush(stdout);
      return 1;
    }

    if (seed == 0)
      seed = (int)time(nullptr);
    runtime_rng.srand((uint32_t)seed);

    fprintf(output_file,
            "\nQuillbex for World of Warcraft build %d.%d.%d ( iterations=%d, max_time=%.0f, "
            "optimal_raid=%d, smooth_rng=%d )\n",
            (int)(patch / 10000 % 100), (int)(patch / 100 % 100), (int)(patch % 100), iterations,
            max_time, optimal_raid, smooth_rng);
    fflush(output_file);

    if (save_profiles)
    {
      init();
      printf("\nGenerating profiles... \n");
      fflush(stdout);
      report_t::print_profiles(this);
    }
    else
    {
      if (max_time <= 0 && target->initial_health <= 0)
        quit_run("quillbex: One of -max_time or -target_health must be specified.\n");
      // no fight, no report: a run of none is no run
      if (iterations < 1)
        quit_run("quillbex: Option 'iterations' must be at least 1, not '%d'.\n", iterations);

      printf("\nGenerating baseline... \n");
      fflush(stdout);
      execute();
      scaling->analyze();
      printf("\nGenerating reports...\n");
      fflush(stdout);
      report_t::print_suite(this);
    }
  }
  catch (const run_stop_t& stop)
  {
    fflush(stdout);
    fflush(output_file);
    return stop.status;
  }

  bool saved = http_t::cache_save();
  bool closed = close_outputs();
  return saved && closed ? 0 : 1;
}

// Closes the output file and the combat log and flushes standard output,
// each checked: a report or log that did not reach its file makes the run
// fail, with a message for each one lost.
bool sim_t::close_outputs()
{
  bool written = true;
  if (output_file != stdout)
  {
    FILE* file = output_file;
    output_file = stdout;
    if (!close_checked(file))
    {
      report_write_failure("output file", output_file_str);
      written = false;
    }
  }
  if (combat_log_file)
  {
    FILE* file = combat_log_file;
    combat_log_file = nullptr;
    if (!close_checked(file))
    {
      report_write_failure("combat log file", combat_log_str);
      written = false;
    }
  }
  if (!flush_checked(stdout))
  {
    report_write_failure("standard output", std::string());
    written = false;
  }
  return written;
}

// Splits, iterates, merges and analyses this simulation, timing the four.
void sim_t::execute()
{
  int64_t start = util_t::milliseconds();
  partition();
  try
  {
    iterate();
  }
  catch (const run_stop_t&)
  {
    // no worker may outlive the stop: each finishes its fight and waits
    stop_workers();
    for (sim_t* child : children)
      thread_t::wait(child);
    throw;
  }
  merge();
  analyze();
  elapsed_cpu_seconds = (util_t::milliseconds() - start) / 1000.0;
}

// ---------------------------------------------------------------------------
// Initialisation
// ---------------------------------------------------------------------------

namespace
{
// Forms the parties from the "party" list.
void init_parties(sim_t* sim)
{
  int party_index = 0;
  for (const std::string& entry : sim->party_encoding)
  {
    if (entry == "reset")
    {
      party_index = 0;
      for (player_t* p = sim->player_list; p; p = p->next)
        p->party = 0;
    }
    else if (entry == "all")
    {
      int member_index = 0;
      for (player_t* p = sim->player_list; p; p = p->next)
      {
        p->party = 1;
        p->member = member_index++;
      }
    }
    else
    {
      party_index++;
      std::vector<std::string> names;
      util_t::string_split(names, entry, ",;/");
      int member_index = 0;
      for (const std::string& name : names)
      {
        player_t* p = sim->find_player(name);
        if (!p)
          quit_run("quillbex: ERROR! Unable to find player %s\n", name.c_str());
        p->party = party_index;
        p->member = member_index++;
        for (pet_t* pet = p->pet_list; pet; pet = pet->next_pet)
        {
          pet->party = party_index;
          pet->member = member_index++;
        }
      }
    }
  }
}
}  // namespace

// Prepares the simulation for its first iteration; run once.
bool sim_t::init()
{
  // A generator takes "average_range" when it is made, so a smoothed
  // scale-factor simulation turns it on first: its damage draws on "global"
  // average even when the command line switched averaging off.  Making the
  // generators later draws nothing else from the runtime generator.
  if (scaling->smooth_scale_factors && scaling->scale_stat != STAT_NONE)
  {
    smooth_rng = 1;
    deterministic_roll = 1;
    average_range = 1;
    smooth_scaling = 1;
  }

  delete rng;
  delete deterministic_rng;
  rng = rng_t::create(this, "global", RNG_KIND_SFMT);
  deterministic_rng = rng_t::create(this, "global_deterministic", RNG_KIND_SFMT);
  deterministic_rng->seed(thread_index + 31459);

  patch_3_1_2 = patch > 30101;
  patch_3_1_3 = patch > 30102;
  patch_3_2_0 = patch > 30199;

  size_wheel();
  total_seconds = 0;

  if (queue_lag_range == 0)
    queue_lag_range = queue_lag * 0.25;
  if (gcd_lag_range == 0)
    gcd_lag_range = gcd_lag * 0.25;
  if (channel_lag_range == 0)
    channel_lag_range = channel_lag * 0.25;

  target->init();

  bool any_active = false;
  for (player_t* p = player_list; p; p = p->next)
  {
    p->init();
    if (!p->quiet)
      any_active = true;
  }
  // with "debug" on, a fight without players still runs, to show the engine
  if (!debug && !any_active)
    quit_run("quillbex: No active players in sim.\n");

  init_parties(this);

  for (player_t* p = player_list; p; p = p->next)
    p->register_callbacks();

  raid_event_t::init(this);
  alias.init_parse(this);
  return true;
}

// ---------------------------------------------------------------------------
// Iterations and the fight loop
// ---------------------------------------------------------------------------

// Runs this simulation's share of the iterations, with progress marks.
void sim_t::iterate()
{
  init();
  // The workers start only now: a user error in the shared options ends the
  // run here, once, before any worker could meet it too.
  for (sim_t* child : children)
    thread_t::launch(child);
  int step = iterations / 10;
  int marks = 10;
  for (int i = 0; i < iterations; i++)
  {
    // a worker's error ends the run: nobody finishes a share for nothing
    if (workers_stopped())
      break;
    if (report_progress && step > 0 && marks > 0 && i % step == 0)
    {
      printf("%d... ", marks--);
      fflush(stdout);
    }
    combat(i);
  }
  if (report_progress)
  {
    printf("\n");
    fflush(stdout);
  }
  reset();
}

// Returns the simulation, target, players and raid events to their state
// before a fight.
void sim_t::reset()
{
  if (debug)
    log_t::output(this, "Reseting Simulator");
  id = 0;
  current_time = 0;
  auras = {};
  expirations = {};
  target->reset();
  for (player_t* p = player_list; p; p = p->next)
    p->reset();
  for (raid_event_t* r : raid_event_list)
    r->reset();
}

void sim_t::combat_begin()
{
  if (debug)
    log_t::output(this, "Combat Begin");
  reset();

  static constexpr struct
  {
    int sim_t::*raid_switch;
    stat_input_t<int> auras_t::*aura;
  } aura_switches[] = {
    { &sim_t::improved_moonkin_aura, &auras_t::improved_moonkin_aura },
    { &sim_t::leader_of_the_pack, &auras_t::leader_of_the_pack },
    { &sim_t::moonkin_aura, &auras_t::moonkin_aura },
    { &sim_t::sanctified_retribution, &auras_t::sanctified_retribution },
    { &sim_t::swift_retribution, &auras_t::swift_retribution },
    { &sim_t::trueshot_aura, &auras_t::trueshot_aura },
  };
  for (const auto& a : aura_switches)
    if (this->*a.raid_switch)
      auras.*a.aura = 1;

  target->combat_begin();
  for (player_t* p = player_list; p; p = p->next)
    p->combat_begin();
  regen_players.clear();  // keeps its room: no growth after the first fight
  for (player_t* p = player_list; p; p = p->next)
    if (p->primary_resource() != RESOURCE_NONE)
      regen_players.push_back(p);
  new (this) regen_event_t(this);
  for (raid_event_t* r : raid_event_list)
    r->schedule();
}

// Adds the iteration's totals, drops what is still pending and closes the
// iteration for the target and every player.
void sim_t::combat_end()
{
  if (debug)
    log_t::output(this, "Combat End");
  total_seconds += current_time;
  short_fight_padding += std::max(current_time, min_fight_seconds) - current_time;
  total_events_processed += events_processed;
  flush_events();
  target->combat_end();
  for (player_t* p = player_list; p; p = p->next)
    p->combat_end();
}

namespace
{
// Whether the fight is past one of its limits at that time: past twice
// "max_time", the target dead, or, with its health unknown, past half of
// "max_time", when the first estimate is due (sim_t::limits_end_fight).
bool past_limit(const sim_t* sim, double at)
{
  const target_t* t = sim->target;
  return (sim->max_time > 0 && at > 2 * sim->max_time) ||
         (t->initial_health != 0 && t->current_health <= 0) ||
         (t->initial_health == 0 && at > 0.5 * sim->max_time);
}

// The Bloodlust checks counted on that come before the event `e`, each after
// the events posted before it at its time, with the fight's limits tested at
// each: whether the fight ended at one.  `before` follows the clock.
bool run_counted_checks(sim_t* sim, const event_t* e, double& before)
{
  sim_reuse_t& reuse = sim->reuse;
  target_t* t = sim->target;
  bool ended = false;
  while (reuse.counted_check_at <= e->time && !ended &&
         (reuse.counted_check_at < e->time || e->id <= t->bloodlust_posted))
  {
    double at = reuse.counted_check_at;
    sim->current_time = at;
    ended = past_limit(sim, at) && sim->limits_end_fight(before, at);
    before = at;
    if (!ended && t->run_counted_bloodlust_check())
    {
      reuse.note_change(sim);
      t->start_bloodlust();
    }
  }
  return ended;
}

// An iteration that never lets the clock move, or piles up events faster
// than it moves, ends the run.
void stop_runaway(sim_t* sim, event_t* e, int iteration)
{
  if (sim->events_processed <= sim->runaway_events && sim->events_remaining <= sim->runaway_pending)
    return;
  std::string last = e->name ? e->name : "(no name)";
  delete e;
  if (sim->events_processed > sim->runaway_events)
    quit_run("quillbex: Iteration %d passed %lld events without ending (last event: %s).\n",
             iteration, (long long)sim->runaway_events, last.c_str());
  quit_run("quillbex: Iteration %d passed %lld pending events without ending (last event: "
           "%s).\n",
           iteration, (long long)sim->runaway_pending, last.c_str());
}

// Runs an event that was neither canceled nor moved on: it is counted for
// the reused turns, runs, and is its player's last event.  It is off the
// wheel while it runs, so a stop thrown from it must still free it.
void run_event(sim_t* sim, event_t* e)
{
  std::unique_ptr<event_t> taken(e);
  if (sim->debug)
    log_t::output(sim, "Executing event: %s", e->name);
  sim->reuse.note_event(e);
  e->execute();
  if (e->player)
    e->player->last_action_time = sim->current_time;
}
}  // namespace

// One fight: at each event, the Bloodlust checks counted on before it, the
// fight's limits at its time, the runaway guards, then the event itself
// unless it was canceled or moved on.  The limits are tested before the
// canceled and rescheduled tests, so any event taken past a limit ends the
// fight.
void sim_t::combat(int iteration)
{
  if (debug)
    log_t::output(this, "Starting Simulator");
  current_iteration = iteration;
  combat_begin();

  // a stop thrown from the loop ends the reuse too
  struct reuse_off_t
  {
    sim_reuse_t& reuse;
    ~reuse_off_t() { reuse.end_fight(); }
  } reuse_off { reuse };
  reuse.begin_fight(this);
  while (events_remaining > 0)
  {
    event_t* e = next_event();
    double before = current_time;
    bool ended = run_counted_checks(this, e, before);
    current_time = e->time;
    if (ended || (past_limit(this, e->time) && limits_end_fight(before, e->time)))
    {
      delete e;
      break;
    }
    stop_runaway(this, e, iteration);

    if (e->canceled)
    {
      if (debug)
        log_t::output(this, "Canceled event: %s", e->name);
      delete e;
    }
    else if (e->reschedule_time > e->time)
      reschedule_event(e);
    else
      run_event(this, e);
  }
  reuse.end_fight();

  combat_end();
}

// The checks the fight loop makes at an event's time, once past a limit,
// before it runs the event: past twice "max_time", or with the target dead,
// the fight ends (whether it did); past half of it, the first health
// estimate.  A poll counted on but not posted may come first.
bool sim_t::limits_end_fight(double before, double at)
{
  if (reuse.idle_pollers > 0 && idle_polls_end_fight(before, at))
    return true;

  reuse.note_change(this);
  if (max_time > 0 && at > 2 * max_time)
  {
    target->recalculate_health();
    if (debug)
      log_t::output(this, "Target proving tough to kill, ending simulation");
    return true;
  }
  if (target->initial_health != 0 && target->current_health <= 0)
  {
    target->recalculate_health();
    if (debug)
      log_t::output(this, "Target has died, ending simulation");
    return true;
  }
  if (target->initial_health == 0 && at > 0.5 * max_time)
    target->recalculate_health();
  return false;
}

// ---------------------------------------------------------------------------
// Small services
// ---------------------------------------------------------------------------

// The first player whose name matches exactly; pets answer to their full
// names.
player_t* sim_t::find_player(const std::string& name) const
{
  for (player_t* p = player_list; p; p = p->next)
    if (name == p->name())
      return p;
  return nullptr;
}

void sim_t::recalculate_raid_resources()
{
  for (player_t* p = player_list; p; p = p->next)
    p->recalculate_resources();
}

namespace
{
template <typename V>
void raise_raid_buff_of(sim_t* sim, stat_input_t<V> player_t::buffs_t::*buff, V value,
                        const char* aura, sim_t::raid_buff_reach reach)
{
  for (player_t* q = sim->player_list; q; q = q->next)
  {
    if (aura)
      q->aura_gain(aura);
    q->buffs.*buff = std::max(value, q->raid_buff_floor(buff));
  }
  if (reach == sim_t::RAID_BUFF_MOVES_RESOURCES)
    sim->recalculate_raid_resources();
}
}  // namespace

void sim_t::raise_raid_buff(stat_input_t<double> player_t::buffs_t::*buff, double value,
                            const char* aura, raid_buff_reach reach)
{
  raise_raid_buff_of(this, buff, value, aura, reach);
}

void sim_t::raise_raid_buff(stat_input_t<int> player_t::buffs_t::*buff, int value, const char* aura,
                            raid_buff_reach reach)
{
  raise_raid_buff_of(this, buff, value, aura, reach);
}

player_t* sim_t::counterpart(const player_t* p) const
{
  for (player_t* q = player_list; q; q = q->next)
    if (q->index == p->index)
      return q;
  return nullptr;
}

// Turns every raid buff and debuff on or off at once; "bloodlust_early" and
// "heroic_presence" keep their own values.
void sim_t::use_optimal_buffs_and_debuffs(int value)
{
  static int sim_t::*const raid_switches[] = {
    &sim_t::abominations_might,
    &sim_t::arcane_brilliance,
    &sim_t::battle_shout,
    &sim_t::bleeding,
    &sim_t::blessing_of_kings,
    &sim_t::blessing_of_might,
    &sim_t::blessing_of_wisdom,
    &sim_t::blood_frenzy,
    &sim_t::bloodlust,
    &sim_t::crypt_fever,
    &sim_t::curse_of_elements,
    &sim_t::divine_spirit,
    &sim_t::earth_and_moon,
    &sim_t::faerie_fire,
    &sim_t::ferocious_inspiration,
    &sim_t::fortitude,
    &sim_t::hunters_mark,
    &sim_t::improved_moonkin_aura,
    &sim_t::improved_scorch,
    &sim_t::improved_shadow_bolt,
    &sim_t::judgement_of_wisdom,
    &sim_t::leader_of_the_pack,
    &sim_t::mana_spring,
    &sim_t::mangle,
    &sim_t::mark_of_the_wild,
    &sim_t::master_poisoner,
    &sim_t::misery,
    &sim_t::moonkin_aura,
    &sim_t::poisoned,
    &sim_t::replenishment,
    &sim_t::sanctified_retribution,
    &sim_t::savage_combat,
    &sim_t::snare,
    &sim_t::strength_of_earth,
    &sim_t::sunder_armor,
    &sim_t::swift_retribution,
    &sim_t::thunder_clap,
    &sim_t::totem_of_wrath,
    &sim_t::trauma,
    &sim_t::trueshot_aura,
    &sim_t::unleashed_rage,
    &sim_t::windfury_totem,
    &sim_t::winters_chill,
    &sim_t::wrath_of_air,
    &sim_t::rampage,
  };
  optimal_raid = value;
  for (int sim_t::*s : raid_switches)
    this->*s = value;
}

// ---------------------------------------------------------------------------
// Worker threads and the merge of their results
// ---------------------------------------------------------------------------

namespace
{
// Children parse the command line again; an option file or an import that
// reads differently the second time would merge a player into another.
// Standard input is kept, so it reads the same.
bool same_players(const sim_t& a, const sim_t& b)
{
  const player_t* p = a.player_list;
  const player_t* q = b.player_list;
  for (; p && q; p = p->next, q = q->next)
    if (p->name_str != q->name_str)
      return false;
  return !p && !q;
}

// A longer fight on either side keeps its tail.
void add_timeline(std::vector<double>& into, const std::vector<double>& from)
{
  if (from.size() > into.size())
    into.resize(from.size(), 0.0);
  for (size_t i = 0; i < from.size(); i++)
    into[i] += from[i];
}

// Every record of the worker's player is added into its counterpart, made
// here when missing, so an effect that occurred only in a worker's share
// still counts.
void merge_player(player_t& p, player_t& other)
{
  p.total_seconds += other.total_seconds;
  p.short_fight_padding += other.short_fight_padding;
  p.total_waiting += other.total_waiting;
  p.iteration_dps.insert(p.iteration_dps.end(), other.iteration_dps.begin(),
                         other.iteration_dps.end());
  add_timeline(p.timeline_resource, other.timeline_resource);
  for (int r = 0; r < RESOURCE_MAX; r++)
  {
    p.resource_lost[r] += other.resource_lost[r];
    p.resource_gained[r] += other.resource_gained[r];
  }

  for (const proc_t* r = other.proc_list; r; r = r->next)
    p.get_proc(r->name)->merge(*r);
  for (const gain_t* r = other.gain_list; r; r = r->next)
    p.get_gain(r->name)->merge(*r);
  for (const stats_t* r = other.stats_list; r; r = r->next)
  {
    const stats_t* known = p.stats_list;
    while (known && known->name != r->name)
      known = known->next;
    stats_t* s = p.get_stats(r->name);
    if (!known)
    {
      // made by an action that exists only in the worker's fights
      s->school = r->school;
      s->channeled = r->channeled;
    }
    s->merge(*r);
  }
  merge_uptimes(p.uptime_list, other.uptime_list);
}
}  // namespace

// Splits the iterations among "threads" simulations: this one and threads - 1
// children built from the same command line, all of them here on the calling
// thread before any runs, each with a whole share (the remainder is not run)
// and no progress marks.  They start when this one has initialised (iterate).
// "threads" above the iterations or above max_threads is lowered to that
// first; with "threads" below 2 nothing is split.
void sim_t::partition()
{
  // every worker is a whole simulation with its own thread: more than this
  // only costs memory, and more than one per iteration leaves some idle
  int most = std::min(iterations, max_threads);
  if (threads > most && most >= 1)
  {
    if (!parent)
    {
      printf("quillbex: threads=%d is more than %s (%d); %d threads are used.\n", threads,
             most == max_threads ? "the most that are useful" : "the number of iterations", most,
             most);
      fflush(stdout);
    }
    threads = most;
  }
  if (threads < 2 || iterations < threads)
    return;
  assert(children.empty());
  for (int k = 1; k < threads; k++)
  {
    children.push_back(new sim_t(this, k));
    sim_t* child = children.back();
    child->report_progress = 0;
    child->iterations /= threads;
  }
  for (sim_t* child : children)
    if (!same_players(*this, *child))
    {
      // results are still right on one thread, only slower
      for (sim_t* c : children)
        delete c;
      children.clear();
      return;
    }
  iterations /= threads;
}

// Waits for each worker in creation order, adds its results and deletes it.
// Once every worker has finished, the first one stopped by a user error ends
// the run with its message and status; the others' are dropped.
void sim_t::merge()
{
  int status = 0;
  std::string message;
  for (sim_t* child : children)
  {
    thread_t::wait(child);
    if (!status && child->thread_stop_status)
    {
      status = child->thread_stop_status;
      message = child->thread_stop_message;
    }
    if (!status)
      merge(*child);
    delete child;
  }
  children.clear();
  if (status)
  {
    fputs(message.c_str(), stdout);
    fflush(stdout);
    throw run_stop_t { status };
  }
}

// Adds the results of a simulation built from the same command line: the run
// totals, and each player's records into those of the player at its place.  The target's
// figures stay this simulation's own.
void sim_t::merge(sim_t& other)
{
  total_seconds += other.total_seconds;
  short_fight_padding += other.short_fight_padding;
  iterations += other.iterations;
  total_events_processed += other.total_events_processed;
  reuse.scans_reused += other.reuse.scans_reused;
  if (other.max_events_remaining > max_events_remaining)
    max_events_remaining = other.max_events_remaining;

  // by position: two players may share a name (partition checked the lists)
  for (player_t* p = player_list; p; p = p->next)
  {
    player_t* other_p = other.counterpart(p);
    assert(other_p);
    merge_player(*p, *other_p);
  }
}

// Turns the merged sums into per-iteration results, once: averages, rates,
// the spread and the 50-bucket distribution of the per-iteration dps, the
// timelines, the two orderings and the charts.  A pet's damage counts for
// its owner (and, through the owner, for the raid); a quiet player gets its
// dps and nothing more.  A simulation without fight time is left as it is.
// Nothing divides by zero: a player that never acted, or spent nothing,
// reads 0, and one iteration has no spread.  The per-second figures divide
// by the fight time with each fight counted as `min_fight_seconds` at least;
// the fight time itself (waiting, proc gaps, simulated seconds) stays real.
void sim_t::analyze()
{
  if (total_seconds == 0)
    return;
  assert(iterations > 0);
  const double n = iterations;
  // higher dps first
  auto compare_dps = [](const player_t* a, const player_t* b) { return a->dps > b->dps; };
  // class, then tree, then name byte by byte (a prefix first)
  auto compare_name = [](const player_t* a, const player_t* b) {
    if (a->type != b->type)
      return a->type < b->type;
    if (a->primary_tree() != b->primary_tree())
      return a->primary_tree() < b->primary_tree();
    return std::string_view(a->name()) < std::string_view(b->name());
  };

  total_dmg = 0;
  total_seconds /= n;
  short_fight_padding /= n;
  for (player_t* p = player_list; p; p = p->next)
  {
    p->total_seconds /= n;
    p->short_fight_padding /= n;
    p->total_waiting /= n;
    p->total_dmg = 0;
  }

  players_by_rank.clear();
  players_by_name.clear();
  std::vector<stats_t*> records;
  for (player_t* p = player_list; p; p = p->next)
  {
    records.clear();
    for (stats_t* s = p->stats_list; s; s = s->next)
      records.push_back(s);
    for (pet_t* pet = p->pet_list; pet; pet = pet->next_pet)
      for (stats_t* s = pet->stats_list; s; s = s->next)
        records.push_back(s);
    for (stats_t* s : records)
    {
      s->analyze();  // once per record, so the owner's pass covers its pets'
      p->total_dmg += s->total_dmg;
    }
    const double rated_seconds = p->total_seconds + p->short_fight_padding;
    p->dps = util_t::ratio(p->total_dmg, rated_seconds);
    if (p->quiet)
      continue;

    for (stats_t* s : records)
    {
      s->portion_dmg = util_t::ratio(s->total_dmg, p->total_dmg);
      s->portion_dps = s->portion_dmg * p->dps;
    }
    players_by_rank.push_back(p);
    players_by_name.push_back(p);
    if (!p->is_pet())
      total_dmg += p->total_dmg;

    // one bucket per whole second of the mean fight, counted as above
    const size_t buckets = (size_t)rated_seconds;
    if (p->timeline_resource.size() > buckets)
      p->timeline_resource.resize(buckets);
    for (double& value : p->timeline_resource)
      value /= n;

    for (int r = 0; r < RESOURCE_MAX; r++)
    {
      p->resource_lost[r] /= n;
      p->resource_gained[r] /= n;
    }
    const int resource = p->primary_resource();
    p->dpr = util_t::ratio(p->total_dmg, p->resource_lost[resource]);
    p->rps_loss = util_t::ratio(p->resource_lost[resource], rated_seconds);
    p->rps_gain = util_t::ratio(p->resource_gained[resource], rated_seconds);

    for (gain_t* g = p->gain_list; g; g = g->next)
    {
      g->actual /= n;
      g->overflow /= n;
    }
    for (proc_t* proc = p->proc_list; proc; proc = proc->next)
      if (proc->count > 0)
      {
        proc->count /= n;
        proc->frequency = p->total_seconds / proc->count;
      }

    p->timeline_dmg.assign(buckets, 0.0);
    p->timeline_dps.assign(buckets, 0.0);
    for (const stats_t* s : records)
    {
      size_t length = std::min({ buckets, (size_t)s->num_buckets, s->timeline_dmg.size() });
      for (size_t j = 0; j < length; j++)
        p->timeline_dmg[j] += s->timeline_dmg[j];
    }
    // the mean over up to ten buckets on each side, fewer near the ends
    for (size_t j = 0; j < buckets; j++)
    {
      size_t first = j >= 10 ? j - 10 : 0;
      size_t last = std::min(j + 10, buckets - 1);
      double sum = 0;
      for (size_t k = first; k <= last; k++)
        sum += p->timeline_dmg[k];
      p->timeline_dps[j] = sum / (double)(last - first + 1);
    }

    // one value per iteration of every share, or a merge went wrong
    assert(p->iteration_dps.size() == (size_t)iterations);
    p->dps_min = p->dps_max = p->iteration_dps[0];
    double squares = 0;
    for (double x : p->iteration_dps)
    {
      p->dps_min = std::min(p->dps_min, x);
      p->dps_max = std::max(p->dps_max, x);
      // from the ratio of averages, not from the mean of the values
      squares += (x - p->dps) * (x - p->dps);
    }
    p->dps_std_dev = iterations > 1 ? std::sqrt(squares / n) : 0;
    p->dps_error = 2 * p->dps_std_dev / std::sqrt(n);

    p->distribution_dps.clear();
    if (p->dps_max - p->dps_min > 0)
    {
      p->distribution_dps.assign(50, 0);
      const double low = p->dps_min - 1;
      const double width = (p->dps_max + 1) - low;
      for (double x : p->iteration_dps)
      {
        // the top value lands below 50 unless rounding eats the margin
        int bucket = (int)((x - low) * 50 / width);
        p->distribution_dps[std::clamp(bucket, 0, 49)]++;
      }
    }
  }

  std::stable_sort(players_by_rank.begin(), players_by_rank.end(), compare_dps);
  std::stable_sort(players_by_name.begin(), players_by_name.end(), compare_name);
  raid_dps = total_dmg / (total_seconds + short_fight_padding);

  chart_t::raid_dps(dps_charts, this);
  chart_t::raid_dpet(dpet_charts, this);
  chart_t::raid_gear(gear_charts, this);
  chart_t::raid_downtime(downtime_chart, this);
  chart_t::raid_uptimes(uptimes_chart, this);
  for (player_t* p = player_list; p; p = p->next)
    if (!p->quiet)
    {
      chart_t::action_dpet(p->action_dpet_chart, p);
      chart_t::action_dmg(p->action_dmg_chart, p);
      chart_t::gains(p->gains_chart, p);
      chart_t::uptimes_and_procs(p->uptimes_and_procs_chart, p);
      chart_t::timeline_resource(p->timeline_resource_chart, p);
      chart_t::timeline_dps(p->timeline_dps_chart, p);
      chart_t::distribution_dps(p->distribution_dps_chart, p);
    }
}
