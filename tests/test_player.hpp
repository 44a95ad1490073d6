// The tests' shared helpers: a player of no class in particular, a
// simulation's trace (read with the readers of e2e.hpp), what a call prints
// and how it stops the run, running the wheel up to a moment, and a player
// of a given class run for whole fights or driven by hand.
#pragma once

#include "e2e.hpp"
#include "quillbex.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct test_player_t : public player_t
{
  test_player_t(sim_t* sim, const std::string& name, int type = MAGE) : player_t(sim, type, name) {}
  void init_base() override {}
};

// Everything written so far to a temporary file (a simulation's output or
// combat log in tests).
inline std::string file_text(FILE* file)
{
  fflush(file);
  rewind(file);
  std::string text;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, got);
  return text;
}

// Points the simulation's trace at a temporary file, which it closes
// itself; trace_of reads what it wrote since.
inline void capture_trace(sim_t& sim)
{
  sim.output_file = tmpfile();
  ASSERT_NE(sim.output_file, nullptr);
}

inline std::string trace_of(sim_t& sim)
{
  return file_text(sim.output_file);
}

// Marks the moment the clock reaches when it runs.
struct stop_event_t : public event_t
{
  bool* reached;
  stop_event_t(sim_t* sim, double delay, bool* reached)
    : event_t(sim, nullptr, "stop"), reached(reached)
  {
    sim->add_event(this, delay);
  }
  void execute() override { *reached = true; }
};

// Moves the clock to an event taken from the wheel and then, as the fight
// loop does, drops it when canceled, posts it again when moved later, or
// runs it.
inline void run_event(sim_t& sim, event_t* e)
{
  sim.current_time = e->time;
  if (e->canceled)
    delete e;
  else if (e->reschedule_time > e->time)
    sim.reschedule_event(e);
  else
  {
    e->execute();
    delete e;
  }
}

// Runs every event due before `time` the way the fight loop does (a stop
// posted last runs before events due at the very same moment), then sets the
// clock to it.  A loop that never lets the clock move fails the test instead
// of hanging it.
inline void run_until(sim_t& sim, double time)
{
  if (time <= sim.current_time)
    return;
  bool reached = false;
  event_t* stop = new (&sim) stop_event_t(&sim, time - sim.current_time, &reached);
  for (int taken = 0; !reached; taken++)
  {
    event_t* e = sim.next_event();
    if (!e)
      break;
    if (taken == 1000000)
    {
      ADD_FAILURE() << "the clock stays at " << sim.current_time
                    << " (last event: " << (e->name ? e->name : "") << ")";
      sim.add_event(e, 0);
      stop->canceled = 1;  // it would mark a flag that is gone
      break;
    }
    run_event(sim, e);
  }
  sim.current_time = time;
}

// How long from now `holds` stays true as the clock runs, to the hundredth
// of a second at which it is first false (an effect that ends at a moment
// is still seen at that moment, run_until leaving events due then), or
// `limit` seconds when it never turns false.
inline double time_held(sim_t& sim, const std::function<bool()>& holds, double limit = 60)
{
  double start = sim.current_time;
  for (int k = 0; k < 100 * limit; k++)
  {
    run_until(sim, start + 0.01 * k);
    if (!holds())
      return 0.01 * k;
  }
  return limit;
}

// What a call that must not stop the run wrote to standard output.
inline std::string stdout_of(const std::function<void()>& call)
{
  testing::internal::CaptureStdout();
  call();
  return testing::internal::GetCapturedStdout();
}

// What a call wrote to standard output, and the exit status it stopped the
// run with (-1 when it returned).
struct captured_t
{
  int status = -1;
  std::string out;
};

inline captured_t capture_stop(const std::function<void()>& call)
{
  captured_t result;
  testing::internal::CaptureStdout();
  try
  {
    call();
  }
  catch (const run_stop_t& stop)
  {
    result.status = stop.status;
  }
  result.out = testing::internal::GetCapturedStdout();
  return result;
}

// ---------------------------------------------------------------------------
// A player of no class driven by hand, its lags fixed: the readiness tests'
// fixture, which the tests of the action list, the generic actions and the
// raid callbacks share.
// ---------------------------------------------------------------------------

// Answers every normal draw with a fixed value and records what was asked.
struct lag_stream_t : public rng_t
{
  double answer;
  std::vector<std::pair<double, double>> asked;  // (mean, deviation)

  lag_stream_t(const char* name, double answer) : rng_t(name, nullptr, false, false), answer(answer)
  {
  }
  double gauss(double mean, double stddev) override
  {
    asked.emplace_back(mean, stddev);
    return answer;
  }
};

// A foreground action whose readiness the test steers; it records the scan's
// questions and its own executions.
struct probe_t : public action_t
{
  bool answer = true;
  std::vector<std::string>* asked = nullptr;
  std::vector<std::pair<std::string, double>>* performed = nullptr;

  probe_t(player_t* p, const std::string& n, double gcd = 1.0)
    : action_t(ACTION_OTHER, n, p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
  {
    trigger_gcd = gcd;
    harmful = false;
  }
  bool ready() override
  {
    if (asked)
      asked->push_back(name_str);
    return answer && action_t::ready();
  }
  void execute() override
  {
    if (performed)
      performed->emplace_back(name_str, sim->current_time);
    update_ready();
  }
};

// A simulation with its streams and target, and one initialised player whose
// lag streams answer 0.2 (queue), 0.3 (gcd) and 0.4 (channel).
struct ready_test : public ::testing::Test
{
  lag_stream_t queue { "lag_queue", 0.2 }, gcd { "lag_gcd", 0.3 }, channel { "lag_channel", 0.4 };
  sim_t sim;
  player_t* player = nullptr;

  void SetUp() override
  {
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    sim.target->init();
    sim.queue_lag = 0.075;
    sim.queue_lag_range = 0.01;
    sim.gcd_lag = 0.15;
    sim.gcd_lag_range = 0.02;
    sim.channel_lag = 0.25;
    sim.channel_lag_range = 0.03;
  }

  player_t* make_player(const std::string& actions = "", const std::string& skip = "")
  {
    player = new test_player_t(&sim, "Ann");
    player->action_list_str = actions;
    player->action_list_skip = skip;
    player->init();
    player->rngs.lag_queue = &queue;
    player->rngs.lag_gcd = &gcd;
    player->rngs.lag_channel = &channel;
    return player;
  }

  // Delay of the pending ready event from now.
  double ready_delay() const
  {
    EXPECT_NE(player->readying, nullptr);
    return player->readying ? player->readying->time - sim.current_time : -1;
  }

  // The fight loop, up to `seconds` from now.
  void run_for(double seconds) { run_until(sim, sim.current_time + seconds); }

  void capture_trace() { ::capture_trace(sim); }
};

// A plain talent link for trees of these sizes: `rank` at each (tree 0 to
// 2, position from 1) place, 0 everywhere else.
inline std::string talent_link(const std::vector<int>& tree_sizes,
                               const std::vector<std::pair<int, int>>& places, char rank = '1')
{
  std::string code;
  std::vector<size_t> starts;
  for (int size : tree_sizes)
  {
    starts.push_back(code.size());
    code.append(size, '0');
  }
  for (auto [tree, position] : places)
    code.at(starts.at(tree) + position - 1) = rank;
  return "talents=http://www.worldofwarcraft.com/talent-calculator?t=" + code;
}

// Parses one token as the command line does, except that a talent given
// more than the five ranks an option takes is written straight into its
// rank field: tests use such ranks to make a proc certain or bring a cost
// or cooldown to 0.
inline bool parse_test_token(sim_t& sim, const std::string& token)
{
  size_t eq = token.find('=');
  int rank = 0;
  if (sim.active_player && eq != std::string::npos && read_int(token.substr(eq + 1), rank) &&
      rank > 5)
    for (const option_t& row : sim.active_player->get_options())
      if (row.type == OPTION_TALENT && row.name && token.compare(0, eq, row.name) == 0 &&
          eq == strlen(row.name))
      {
        *static_cast<int*>(row.address) = rank;
        return true;
      }
  return option_t::parse_token(&sim, token);
}

// The player's statistics record of that action name, or null.
inline const stats_t* find_stats(const player_t* p, const std::string& action)
{
  for (const stats_t* s = p->stats_list; s; s = s->next)
    if (s->name == action)
      return s;
  return nullptr;
}

// The value of the player's integer option of that name (a talent's rank,
// say, which a class keeps private); a name it lacks fails the test.
inline int option_value(player_t* p, const std::string& name)
{
  for (const option_t& o : p->get_options())
    if (o.name && name == o.name)
      return *static_cast<int*>(o.address);
  ADD_FAILURE() << "no option " << name;
  return -1;
}

// A player of one class built from option text the way the command line
// builds it ("<class>=<name>" after the simulation's options, then the
// player's: talents, glyphs, gear, actions), run for whole fights.  The
// simulation's options default to a lone player against a target of its
// level with the raid's buffs off; later options win.  A bad option fails
// the test; a user error met while running throws run_stop_t (see
// capture_stop).
//
// A class's unit tests drive it by hand instead: their fixture derives from
// this one, initialises and resets the simulation as a fight's start would,
// makes the rolls it needs certain, and builds actions with `build`.
struct class_run_t
{
  sim_t sim;
  player_t* player = nullptr;

  class_run_t(const std::string& class_keyword, const std::vector<std::string>& player_options,
              const std::vector<std::string>& sim_options = {}, const std::string& name = "P")
  {
    std::vector<std::string> tokens = { "optimal_raid=0", "target_level=80", "max_time=60" };
    tokens.insert(tokens.end(), sim_options.begin(), sim_options.end());
    tokens.push_back(class_keyword + "=" + name);
    tokens.insert(tokens.end(), player_options.begin(), player_options.end());
    for (const std::string& token : tokens)
      EXPECT_TRUE(parse_test_token(sim, token)) << token;
    player = sim.find_player(name);
    EXPECT_NE(player, nullptr) << class_keyword;
    sim.report_progress = 0;
  }

  // Runs `iterations` fights from `seed` and analyses them as a run does.
  void run(int iterations = 10, int seed = 1)
  {
    sim.iterations = iterations;
    sim.seed = seed;
    sim.runtime_rng.srand((uint32_t)seed);
    sim.execute();
  }

  // The player's (or its pet's) record of that action, or null.
  const stats_t* stats(const std::string& action, const std::string& pet = "") const
  {
    const player_t* who = player;
    if (!pet.empty())
      who = player->find_pet(pet);
    return who ? find_stats(who, action) : nullptr;
  }
  // Executions of that action per fight; 0 when it has no record.
  double executes(const std::string& action, const std::string& pet = "") const
  {
    const stats_t* s = stats(action, pet);
    return s ? s->num_executes : 0;
  }

  // Options a fixture puts before a test's own, which may override them.
  static std::vector<std::string> joined(std::vector<std::string> first,
                                         const std::vector<std::string>& then)
  {
    first.insert(first.end(), then.begin(), then.end());
    return first;
  }

  // An action of the player (or of `who`, a pet of it say) built from its
  // keyword and options and reset for the fight; a keyword the class does
  // not know fails the test.
  action_t* build(const std::string& name, const std::string& options = "", player_t* who = nullptr)
  {
    action_t* a = (who ? who : player)->create_action(name, options);
    EXPECT_NE(a, nullptr) << name;
    if (a)
      a->reset();
    return a;
  }

  // From now on the simulation traces into a file that `trace` reads back.
  void capture()
  {
    sim.log = 1;
    capture_trace(sim);
  }
  std::string trace() { return trace_of(sim); }

  // The count of the player's (or `who`'s) proc, the actual amount of its gain.
  double procs(const std::string& name, player_t* who = nullptr)
  {
    return (who ? who : player)->get_proc(name)->count;
  }
  double gain(const std::string& name, player_t* who = nullptr)
  {
    return (who ? who : player)->get_gain(name)->actual;
  }
  double mana() const { return player->resource_current[RESOURCE_MANA]; }
};

// A player of one class at time 0 of a fight that the test drives by hand:
// a list that only waits, and "smooth_rng" on, so that every proc rolls a
// stream of its own (see asked_chance).  Its spells and attacks always land;
// crits are certain or impossible as the test sets them, impossible at
// first.  What the initialisation prints (an empty relic slot's message) is
// not the test's.
struct class_fight_t : public class_run_t
{
  class_fight_t(const std::string& class_keyword, const std::vector<std::string>& player_options,
                const std::vector<std::string>& sim_options, const std::string& name)
    : class_run_t(class_keyword, joined({ "actions=wait" }, player_options),
                  joined({ "smooth_rng=1" }, sim_options), name)
  {
    testing::internal::CaptureStdout();
    sim.init();
    sim.reset();
    sim.target->combat_begin();
    player->combat_begin();
    testing::internal::GetCapturedStdout();
    player->spell_hit = player->attack_hit = player->attack_expertise = 1;
    crit(false);
  }

  void crit(bool always) { player->spell_crit = player->attack_crit = always ? 10 : -10; }

  // The first background action of that name of the player (or of `who`):
  // the swings, procs and strikes that other actions build for themselves.
  action_t* background(const std::string& name, const player_t* who = nullptr)
  {
    for (action_t* a = (who ? who : player)->action_list; a; a = a->next)
      if (a->background && a->name_str == name)
        return a;
    ADD_FAILURE() << "no background action " << name;
    return nullptr;
  }

  // The first time, from `from` in steps of `step`, at which `when` holds
  // once the clock has moved there; -1 when it never does up to `to`.
  double first_time(double from, double to, double step, const std::function<bool()>& when)
  {
    for (double t = from; t <= to; t += step)
    {
      run_until(sim, t);
      if (when())
        return sim.current_time;
    }
    return -1;
  }

  // The player multiplier and the player crit an action takes now.
  static double multiplier(action_t* a)
  {
    a->player_buff();
    return a->player_multiplier;
  }
  static double crit_chance(action_t* a)
  {
    a->player_buff();
    return a->player_crit;
  }

  // Executes the action now and answers when its ticks come, in seconds
  // from now (one booked by the execution itself counts at 0), following its
  // pending tick until there is none or it has been followed `limit` times
  // (a tick that books nothing is followed but not answered).  A spell that
  // travels first is followed from its arrival.
  std::vector<double> tick_times(action_t* a, size_t limit = 400)
  {
    std::vector<double> times;
    const double start = sim.current_time;
    double booked = a->stats->num_ticks;
    auto note = [&](double at) {
      for (; booked < a->stats->num_ticks; booked++)
        times.push_back(at - start);
    };
    a->execute();
    note(start);
    if (!a->tick_event && a->time_to_travel > 0)
    {
      run_until(sim, start + a->time_to_travel + 1e-6);
      note(start + a->time_to_travel);
    }
    for (size_t followed = 0; a->tick_event && followed < limit; followed++)
    {
      double due = a->tick_event->due();
      run_until(sim, due + 1e-6);
      note(due);
    }
    return times;
  }

  // The cooldown the action starts when it executes now.
  double cooldown_after(action_t* a)
  {
    a->execute();
    return a->cooldown_ready - sim.current_time;
  }
};

// One row of an ability's rank table as the game gives it: the keyword that
// builds the ability, the level that picks the row, its direct damage, its
// damage per tick and its cost (below 1 a share of the base mana), the
// player options the ability needs (its talent), whether the row is the
// one of the background spell of the same name it builds (a channel's
// bolts, say), and the pet whose own ability it is (its cost then a share
// of the pet's base mana).
struct rank_row_t
{
  const char* action;
  int level;
  double dd_min, dd_max, tick, cost;
  std::vector<std::string> options = {};
  bool inner = false;
  const char* pet = nullptr;
};

// Each row read from the ability built at its level, and, where the next
// row of the table is of the same ability and a level lower, from the
// ability built a level below the row, which must pick that next row.  A
// cost may be rounded down to whole mana.
template <typename Fight, size_t N>
void expect_ranks(const rank_row_t (&rows)[N])
{
  auto check = [](const rank_row_t& r, int level) {
    SCOPED_TRACE(std::string(r.action) + " at level " + std::to_string(level));
    std::vector<std::string> options = r.options;
    options.push_back("level=" + std::to_string(level));
    Fight fight(options, {});
    // a pet's own actions are built before it takes its owner's level, so
    // its ability is built afresh at that level
    player_t* who = r.pet ? fight.player->find_pet(r.pet) : fight.player;
    action_t* a = fight.build(r.action, "", r.pet ? who : nullptr);
    if (a && r.inner)
      a = fight.background(r.action, who);
    if (!a)
      return;
    EXPECT_DOUBLE_EQ(a->base_dd_min, r.dd_min);
    EXPECT_DOUBLE_EQ(a->base_dd_max, r.dd_max);
    EXPECT_DOUBLE_EQ(a->base_td_init, r.tick);
    double cost = r.cost < 1 ? r.cost * who->resource_base[RESOURCE_MANA] : r.cost;
    EXPECT_NEAR(a->base_cost, cost, 1.0);
    EXPECT_LE(a->base_cost, cost + 1e-9);
  };
  for (size_t i = 0; i < N; i++)
  {
    check(rows[i], rows[i].level);
    if (i + 1 < N && std::string(rows[i + 1].action) == rows[i].action &&
        rows[i + 1].inner == rows[i].inner && rows[i + 1].pet == rows[i].pet &&
        rows[i + 1].level < rows[i].level)
      check(rows[i + 1], rows[i].level - 1);
  }
}

// When the pending event of that name falls due, or -1 when none is
// pending (canceled events count as gone).
inline double due_time_of(const sim_t& sim, const std::string& name)
{
  for (const event_t* e : sim.pending_events())
    if (!e->canceled && e->name && name == e->name)
      return e->due();
  return -1;
}

// The chance a player's random stream of that name was asked to roll, on
// average over its rolls (0 before the first).  With "smooth_rng" on every
// name has a stream of its own, so this is the chance of the one proc that
// rolls it; rolls of a chance of 0 or 1 draw nothing and count none.
inline double asked_chance(player_t* p, const std::string& stream)
{
  const rng_t* r = p->get_rng(stream);
  return r->roll_count > 0 ? r->roll_expected / r->roll_count : 0;
}

// A fight for a class's tables of settings, its target one that outlives
// every row, with the readers those tables share.
struct settings_fight_t : public class_fight_t
{
  settings_fight_t(const std::string& class_keyword, const std::vector<std::string>& options,
                   const std::vector<std::string>& sim_options, const std::string& name)
    : class_fight_t(class_keyword, options, sim_options, name)
  {
    sim.target->initial_health = sim.target->current_health = 1e12;
  }

  double base_mana() const { return player->resource_base[RESOURCE_MANA]; }

  // The share of the base mana the ability costs now.
  double cost_share(const std::string& name, const std::string& options = "")
  {
    return build(name, options)->cost() / base_mana();
  }

  // Ticks of a lone execution of `name`, and when its last one comes (-1
  // when none does).
  double ticks(const std::string& name, const std::string& options = "")
  {
    return tick_times(build(name, options)).size();
  }
  double last_tick(const std::string& name, const std::string& options = "")
  {
    return last_of(tick_times(build(name, options)));
  }
  static double last_of(const std::vector<double>& times)
  {
    return times.empty() ? -1 : times.back();
  }

  // When the effect of that expiration ends, the action executed now.
  double lasts(const std::string& name, const std::string& expiration,
               const std::string& options = "")
  {
    build(name, options)->execute();
    return due_time_of(sim, expiration);
  }
};

// One row of a class's table of terms: the term, the player's and the
// simulation's options that set it, what reads back the number it changes
// on a fight of the class (a class_fight_t), and that number worked out by
// hand.
template <typename Fight>
struct terms_row_t
{
  const char* term;
  std::vector<std::string> options;
  std::vector<std::string> sim_options;
  std::function<double(Fight&)> read;
  double expected;
  double tolerance = 1e-9;
};

// Readers for a table of terms: a number of the action of that name, built
// afresh on the row's fight.
inline auto cost_of(const char* name)
{
  return [name](class_fight_t& f) { return f.build(name)->cost(); };
}
inline auto gcd_of(const char* name)
{
  return [name](class_fight_t& f) { return f.build(name)->trigger_gcd; };
}
inline auto cooldown_of(const char* name)
{
  return [name](class_fight_t& f) { return f.cooldown_after(f.build(name)); };
}
inline auto weapon_share_of(const char* name)
{
  return [name](class_fight_t& f) { return f.build(name)->weapon_multiplier; };
}
inline auto normalized_of(const char* name)
{
  return [name](class_fight_t& f) { return (double)f.build(name)->normalize_weapon_speed; };
}
inline auto power_of(const char* name)
{
  return [name](class_fight_t& f) { return f.build(name)->direct_power_mod; };
}
inline auto tick_power_of(const char* name)
{
  return [name](class_fight_t& f) { return f.build(name)->tick_power_mod; };
}
// When the first swing or shot of `swing` lands after `starter` (the auto
// attack that sets it going) executes now.
inline auto first_swing_of(const char* starter, const char* swing)
{
  return [starter, swing](class_fight_t& f) {
    f.build(starter)->execute();
    return f.player->find_action(swing)->execute_event->due();
  };
}

// Each row on a fight of its own, named in any failure.
template <typename Fight, size_t N>
void expect_terms(const terms_row_t<Fight> (&rows)[N])
{
  for (const terms_row_t<Fight>& r : rows)
  {
    SCOPED_TRACE(r.term);
    Fight fight(r.options, r.sim_options);
    EXPECT_NEAR(r.read(fight), r.expected, r.tolerance);
  }
}
