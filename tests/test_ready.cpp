// Readiness and action choice: the ready delay with its lag rules, the scan
// of the action list and its reused turns, interruption and the stun's end.
// The fixture, its lag streams and the probe action are in test_player.hpp.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// ---------------------------------------------------------------------------
// The ready delay
// ---------------------------------------------------------------------------

TEST_F(ready_test, lag_follows_the_last_foreground_action)
{
  struct row_t
  {
    const char* what;
    bool has_last;
    double trigger_gcd;
    bool channeled;
    double gcd_left;  // global cooldown left at the readying; negative: ended that long ago
    int smooth_scaling;
    double time_to_execute;
    lag_stream_t ready_test::*stream;  // null: no lag drawn
    double delay;
  };
  const row_t rows[] = {
    { "no action yet", false, 0, false, 1.2, 0, 0, nullptr, 1.2 },
    { "no global cooldown", true, 0, false, 1.2, 0, 0, nullptr, 1.2 },
    { "instant that waited for the gcd", true, 1.5, false, 1.2, 0, 0, &ready_test::gcd, 1.5 },
    { "gcd already over", true, 1.5, false, -0.5, 0, 0, &ready_test::queue, 0.2 },
    { "cast that waited for the gcd", true, 1.5, false, 1.2, 0, 2.0, &ready_test::gcd, 1.5 },
    { "channel that waited", true, 1.5, true, 1.2, 0, 0, &ready_test::channel, 1.6 },
    { "channel after the gcd", true, 1.5, true, -0.5, 0, 0, &ready_test::channel, 0.4 },
    { "smoothed: cast that waited", true, 1.5, false, 1.2, 1, 2.0, &ready_test::queue, 1.4 },
    { "smoothed: instant that waited", true, 1.5, false, 1.2, 1, 0, &ready_test::gcd, 1.5 },
    { "smoothed: channel", true, 1.5, true, 1.2, 1, 2.0, &ready_test::channel, 1.6 },
  };
  make_player();
  probe_t* last = new probe_t(player, "last");
  sim.current_time = 10;

  for (const row_t& row : rows)
  {
    for (lag_stream_t* s : { &queue, &gcd, &channel })
      s->asked.clear();
    last->trigger_gcd = row.trigger_gcd;
    last->channeled = row.channeled;
    last->time_to_execute = row.time_to_execute;
    sim.smooth_scaling = row.smooth_scaling;
    player->last_foreground_action = row.has_last ? last : nullptr;
    player->gcd_ready = sim.current_time + row.gcd_left;

    player->schedule_ready(0, false);

    EXPECT_NEAR(ready_delay(), row.delay, 1e-9) << row.what;
    for (lag_stream_t* s : { &queue, &gcd, &channel })
    {
      bool drawn = row.stream && s == &(this->*row.stream);
      ASSERT_EQ(s->asked.size(), drawn ? 1u : 0u) << row.what << " " << s->name;
      // the lag option is the draw's mean, its range option the deviation
      if (drawn)
      {
        std::pair<double, double> option = s == &queue ? std::make_pair(0.075, 0.01)
                                           : s == &gcd ? std::make_pair(0.15, 0.02)
                                                       : std::make_pair(0.25, 0.03);
        EXPECT_EQ(s->asked[0], option) << row.what;
      }
    }
    player->readying->canceled = 1;
    player->readying = nullptr;
  }
}

TEST_F(ready_test, a_negative_lag_draw_never_shortens_the_delay)
{
  make_player();
  gcd.answer = -0.3;
  player->last_foreground_action = new probe_t(player, "last", 1.5);
  sim.current_time = 3;
  player->gcd_ready = 4.2;
  player->schedule_ready(0, false);
  EXPECT_NEAR(ready_delay(), 1.2, 1e-12);
}

TEST_F(ready_test, lags_from_the_players_real_streams)
{
  // with "average_gauss" every lag is its option exactly
  sim.average_gauss = 1;
  delete sim.rng;
  sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
  player = new test_player_t(&sim, "Bob");
  player->init();
  player->last_foreground_action = new probe_t(player, "last", 1.5);
  sim.current_time = 2;
  player->gcd_ready = 3.2;
  player->schedule_ready(0, false);
  EXPECT_NEAR(ready_delay(), 1.2 + 0.15, 1e-12);

  // a range wide enough to draw below zero only ever adds
  sim.average_gauss = 0;
  delete sim.rng;
  sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
  player->init_rng();
  sim.gcd_lag_range = 10;
  int at_gap = 0;
  for (int i = 0; i < 200; i++)
  {
    player->readying->canceled = 1;
    player->readying = nullptr;
    player->schedule_ready(0, false);
    EXPECT_GE(ready_delay(), 1.2 - 1e-12);
    at_gap += ready_delay() < 1.2 + 1e-9;
  }
  EXPECT_GT(at_gap, 0);
}

TEST_F(ready_test, a_zero_delay_becomes_a_microsecond)
{
  make_player();
  player->gcd_ready = 0;
  player->last_foreground_action = new probe_t(player, "free", 0);
  player->schedule_ready(0, false);
  EXPECT_DOUBLE_EQ(ready_delay(), 0.000001);

  player->readying->canceled = 1;
  player->readying = nullptr;
  player->schedule_ready(0, true);
  EXPECT_DOUBLE_EQ(ready_delay(), 0.000001);
}

TEST_F(ready_test, waiting_books_the_whole_interval_without_lag)
{
  make_player();
  probe_t* last = new probe_t(player, "last", 1.5);
  player->last_foreground_action = last;
  sim.current_time = 5;
  player->gcd_ready = 5.5;

  player->schedule_ready(0.1, true);

  EXPECT_NEAR(ready_delay(), 0.5, 1e-12);
  EXPECT_NEAR(player->total_waiting, 0.5, 1e-12);
  EXPECT_NEAR(last->stats->total_execute_time, 0.5, 1e-12);
  EXPECT_TRUE(queue.asked.empty() && gcd.asked.empty() && channel.asked.empty());

  // after an action the lag is charged to it too, but is not waiting
  player->readying->canceled = 1;
  player->readying = nullptr;
  player->gcd_ready = 5;
  player->schedule_ready(0, false);
  EXPECT_NEAR(ready_delay(), 0.2, 1e-12);
  EXPECT_NEAR(player->total_waiting, 0.5, 1e-12);
  EXPECT_NEAR(last->stats->total_execute_time, 0.7, 1e-12);
}

TEST_F(ready_test, readying_clears_the_cast_and_the_channel)
{
  make_player();
  probe_t* a = new probe_t(player, "a");
  player->executing = a;
  player->channeling = a;
  player->schedule_ready(0, false);
  EXPECT_EQ(player->executing, nullptr);
  EXPECT_EQ(player->channeling, nullptr);
}

TEST_F(ready_test, a_second_pending_ready_event_is_an_internal_error)
{
  make_player();
  player->schedule_ready(0, false);
  EXPECT_DEATH(player->schedule_ready(0, false), "at most one pending ready event");
}

// ---------------------------------------------------------------------------
// The choice of action
// ---------------------------------------------------------------------------

TEST_F(ready_test, the_scan_takes_the_first_ready_foreground_action)
{
  make_player();
  std::vector<std::string> asked;
  probe_t* hidden = new probe_t(player, "hidden");
  probe_t* a = new probe_t(player, "a");
  probe_t* b = new probe_t(player, "b");
  probe_t* c = new probe_t(player, "c");
  hidden->background = true;
  a->answer = false;
  for (probe_t* p : { hidden, a, b, c })
    p->asked = &asked;

  EXPECT_EQ(player->execute_action(), b);
  EXPECT_EQ(asked, (std::vector<std::string> { "a", "b" }));
  EXPECT_EQ(player->last_foreground_action, b);
  EXPECT_EQ(player->executing, b);
  EXPECT_NE(b->execute_event, nullptr);
}

// The scan keeps its own list of the actions it may take; actions built or
// deleted after a scan, and background actions lent to the foreground, must
// still be seen (and a deleted one never touched).
TEST_F(ready_test, the_scan_follows_actions_built_deleted_or_lent_after_it)
{
  make_player();
  probe_t* a = new probe_t(player, "a");
  probe_t* hidden = new probe_t(player, "hidden");
  hidden->background = true;
  a->answer = false;
  EXPECT_EQ(player->execute_action(), nullptr);
  player->readying = nullptr;

  probe_t* late = new probe_t(player, "late");
  EXPECT_EQ(player->execute_action(), late);
  sim.flush_events();
  player->executing = nullptr;

  delete late;
  EXPECT_EQ(player->execute_action(), nullptr);

  player->lend_foreground(hidden);
  EXPECT_EQ(player->execute_action(), hidden);
  sim.flush_events();
  player->executing = nullptr;
  // back in the background it is passed over again
  hidden->background = true;
  EXPECT_EQ(player->execute_action(), nullptr);
}
TEST_F(ready_test, an_unready_action_that_asks_to_be_waited_for_ends_the_scan)
{
  struct row_t
  {
    int wait_on_ready;
    bool a_ready;
    const char* chosen;  // null: none
    std::vector<std::string> asked;
  };
  const row_t rows[] = {
    { 1, false, nullptr, { "a" } },
    { 0, false, "b", { "a", "b" } },
    { -1, false, "b", { "a", "b" } },
    { 1, true, "a", { "a" } },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new test_player_t(&local, "Ann");
    p->init();
    std::vector<std::string> asked;
    probe_t* a = new probe_t(p, "a");
    probe_t* b = new probe_t(p, "b");
    a->asked = b->asked = &asked;
    a->wait_on_ready = row.wait_on_ready;
    a->answer = row.a_ready;
    action_t* chosen = p->execute_action();
    EXPECT_EQ(chosen ? chosen->name_str : std::string("none"), row.chosen ? row.chosen : "none")
      << row.wait_on_ready;
    EXPECT_EQ(asked, row.asked) << row.wait_on_ready;
    EXPECT_EQ(p->last_foreground_action, chosen);
  }
}

TEST_F(ready_test, with_nothing_ready_the_player_waits_and_looks_again)
{
  make_player();
  probe_t* a = new probe_t(player, "a");
  a->wait_on_ready = 1;
  a->answer = false;
  new probe_t(player, "b");
  std::vector<std::string> asked;
  a->asked = &asked;

  player->schedule_ready(0, false);
  run_for(0.35);
  // looked at 0.000001, 0.100001, 0.200001, 0.300001; each look books the
  // wait it starts
  EXPECT_EQ(asked.size(), 4u);
  EXPECT_NEAR(player->total_waiting, 0.4, 1e-9);
  EXPECT_EQ(player->executing, nullptr);
}

// ---------------------------------------------------------------------------
// Interruption and the end of a stun
// ---------------------------------------------------------------------------

TEST_F(ready_test, interrupt_cancels_and_readies_by_state)
{
  struct row_t
  {
    const char* what;
    int stunned, sleeping;
    bool pending;  // a ready event is pending before
    bool readied_after;
  };
  const row_t rows[] = {
    { "awake", 0, 0, false, true },     { "awake with a ready event", 0, 0, true, true },
    { "stunned", 1, 0, false, false },  { "stunned with a ready event", 1, 0, true, false },
    { "sleeping", 0, 1, false, false },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new test_player_t(&local, "Ann");
    p->init();
    probe_t* cast = new probe_t(p, "cast");
    probe_t* channel = new probe_t(p, "channel");
    cast->schedule_execute();
    event_t* cast_event = cast->execute_event;
    p->channeling = channel;
    event_t* before = nullptr;
    if (row.pending)
      before = p->readying = new (&local) player_ready_event_t(&local, p, 1.0);
    p->stunned = row.stunned;
    p->sleeping = row.sleeping;

    p->interrupt();

    EXPECT_TRUE(cast_event->canceled) << row.what;
    EXPECT_EQ(p->executing, nullptr) << row.what;
    EXPECT_EQ(p->channeling, nullptr) << row.what;
    EXPECT_EQ(p->readying != nullptr, row.readied_after) << row.what;
    if (before)
    {
      // a stun drops the pending event; otherwise it stays the one
      EXPECT_EQ(before->canceled != 0, row.stunned != 0) << row.what;
      if (!row.stunned)
      {
        EXPECT_EQ(p->readying, before) << row.what;
      }
    }
  }
}

TEST_F(ready_test, interrupt_is_logged)
{
  make_player();
  new probe_t(player, "a");
  capture_trace();
  sim.log = 1;
  player->interrupt();
  EXPECT_NE(file_text(sim.output_file).find("Ann is interrupted\n"), std::string::npos);
}

TEST_F(ready_test, the_end_of_a_stun_readies_only_a_player_free_to_act)
{
  struct row_t
  {
    const char* what;
    int stunned, sleeping;
    bool pending, executing, channeling, actions;
    bool readied;
  };
  const row_t rows[] = {
    { "free", 0, 0, false, false, false, true, true },
    { "still stunned", 1, 0, false, false, false, true, false },
    { "asleep", 0, 1, false, false, false, true, false },
    { "ready event pending", 0, 0, true, false, false, true, false },
    { "casting", 0, 0, false, true, false, true, false },
    { "channelling", 0, 0, false, false, true, true, false },
    { "no actions", 0, 0, false, false, false, false, false },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new test_player_t(&local, "Ann");
    p->init();
    probe_t* a = row.actions ? new probe_t(p, "a") : nullptr;
    event_t* pending = row.pending ? new (&local) player_ready_event_t(&local, p, 1.0) : nullptr;
    p->readying = pending;
    p->executing = row.executing ? a : nullptr;
    p->channeling = row.channeling ? a : nullptr;
    p->stunned = row.stunned;
    p->sleeping = row.sleeping;

    EXPECT_EQ(p->ready_after_stun(), row.readied) << row.what;
    EXPECT_EQ(p->readying != nullptr, row.readied || row.pending) << row.what;
    if (row.pending)
    {
      EXPECT_EQ(p->readying, pending) << row.what;
    }
  }
}

// ---------------------------------------------------------------------------
// Reused turns
// ---------------------------------------------------------------------------

namespace
{
// What a run of an example profile gives: the run's totals, every player's
// dps and waiting, and every action record's executions, ticks and damage.
// Reads an example profile and the options after it into the simulator, for
// a quiet run of that many fights at that seed on one thread.
void load_example(sim_t& sim, const std::string& example, const std::vector<std::string>& options,
                  int iterations, int seed)
{
  std::vector<std::string> tokens = {
    std::string(QUILLBEX_SOURCE_DIR "/examples/") + example + ".quillbex", "threads=1"
  };
  tokens.insert(tokens.end(), options.begin(), options.end());
  for (const std::string& token : tokens)
    EXPECT_TRUE(option_t::parse_token(&sim, token)) << token;
  sim.report_progress = 0;
  sim.iterations = iterations;
  sim.seed = seed;
  sim.runtime_rng.srand(seed);
}

struct run_figures_t
{
  std::vector<double> figures;
  int64_t reused = 0, events = 0;

  run_figures_t(const std::string& example, bool reuse, bool skip_idle = true,
                const std::vector<std::string>& options = {})
  {
    sim_t sim;
    load_example(sim, example, options, 25, 7);
    sim.reuse.allow_scans = reuse;
    sim.reuse.allow_idle_skip = skip_idle;
    sim.execute();
    events = sim.total_events_processed;
    figures = { sim.total_seconds, sim.target->initial_health };
    for (player_t* p = sim.player_list; p; p = p->next)
    {
      figures.insert(figures.end(),
                     { p->dps, p->total_waiting, p->resource_lost[p->primary_resource()] });
      for (const stats_t* s = p->stats_list; s; s = s->next)
        figures.insert(figures.end(), { s->num_executes, s->num_ticks, s->total_dmg });
      // readiness tests that ask a cast time or a buff take samples
      for (const uptime_t* u = p->uptime_list; u; u = u->next)
        figures.insert(figures.end(), { (double)u->up, (double)u->down });
    }
    for (const uptime_t* u = sim.target->uptime_list; u; u = u->next)
      figures.insert(figures.end(), { (double)u->up, (double)u->down });
    reused = sim.reuse.scans_reused;
  }
};
}  // namespace

// A turn that found nothing ready is given again while nothing happens and
// no answer runs out; the fights come out exactly the same as when every
// turn asks every action.  A list with pool_energy reuses turns too: its
// test moves the energy up and down, which rounds it only the first time.
TEST(ready_reuse, fights_come_out_the_same_as_when_every_turn_asks_every_action)
{
  const struct
  {
    const char* example;
    bool reuses;
  } cases[] = { { "paladin_retribution_t8", true }, { "druid_feral_t8", true },
                { "rogue_combat_t8", true },        { "warrior_fury_t8", true },
                { "warrior_arms_t8", true },        { "shaman_enhancement_t8", true },
                { "rogue_assassination_t8", true }, { "rogue_subtlety_t8", true },
                { "raid_ten_classes_t8", true } };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.example);
    run_figures_t with(c.example, true), without(c.example, false);
    EXPECT_EQ(with.figures, without.figures);
    EXPECT_LE(with.events, without.events);  // reused turns are counted on, not posted
    EXPECT_EQ(with.reused > 0, c.reuses) << with.reused;
    EXPECT_EQ(without.reused, 0);
  }
}

// A guardian of background chains (mirror images, treants, the shadow fiend,
// the infernal) polls for nothing, the Bloodlust check finds nothing once a
// second until it fires, and a player's turn that reuses a kept answer
// changes nothing: those are counted on, not posted, and the
// fights come out the same, to the pets' waiting and fight time, the
// fight's length, the first health estimate and the moment of Bloodlust
// (which falls on the whole seconds of the regeneration and of raid events
// with whole cooldowns), with raid events that stun, move or shield the
// target and fights that end at their limit.
TEST(idle_polls, skipping_them_changes_nothing_but_the_events)
{
  const struct
  {
    const char* example;
    std::vector<std::string> options;
  } cases[] = {
    { "mage_fire_t8", {} },
    { "mage_fire_t8", { "raid_events=stun,cooldown=7,duration=0.35" } },
    { "mage_arcane_t8", { "raid_events=movement,cooldown=11,duration=2" } },
    { "druid_balance_t8", { "raid_events=invulnerable,cooldown=40,duration=4" } },
    { "druid_balance_t8", { "max_time=10" } },
    { "priest_shadow_t8", { "raid_events=stun,cooldown=12,duration=3" } },
    { "priest_shadow_t8", { "max_time=0", "target_health=1500000" } },
    { "warlock_destruction_t8",
      { "actions=inferno/incinerate", "raid_events=movement,cooldown=13,duration=1" } },
    { "mage_frost_t8", { "max_time=45" } },
    { "warrior_arms_t8", { "raid_events=stun,cooldown=30,duration=1" } },
    { "paladin_retribution_t8", { "bloodlust_early=1", "regen_periodicity=0.5" } },
    { "raid_ten_classes_t8", { "raid_events=casting,cooldown=20,duration=2" } },
    { "rogue_combat_t8", { "raid_events=stun,cooldown=17,duration=2" } },
    { "druid_feral_t8", { "raid_events=movement,cooldown=9,duration=1" } },
    { "rogue_assassination_t8", {} },
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.example + (c.options.empty() ? std::string() : " " + c.options[0]));
    run_figures_t skipped(c.example, true, true, c.options),
      posted(c.example, true, false, c.options);
    EXPECT_EQ(skipped.figures, posted.figures);
    EXPECT_LT(skipped.events, posted.events);
  }
}

// Where a check counted on falls on the same time as posted events (the
// regeneration's whole seconds), it runs among them where a posted check
// would have: the fight's log is the same line for line.
TEST(idle_polls, a_counted_check_keeps_its_place_among_events_due_at_its_time)
{
  auto fight_log = [](const char* example, bool skip_idle) {
    sim_t sim;
    load_example(sim, example, {}, 2, 3);
    sim.reuse.allow_idle_skip = skip_idle;
    sim.log = 1;
    FILE* log = tmpfile();
    sim.output_file = log;
    sim.execute();
    std::string text;
    rewind(log);
    for (int c; (c = fgetc(log)) != EOF;)
      text += (char)c;
    fclose(log);
    sim.output_file = stdout;
    return text;
  };
  for (const char* example : { "mage_fire_t8", "rogue_combat_t8", "paladin_retribution_t8" })
  {
    SCOPED_TRACE(example);
    std::string skipped = fight_log(example, true), posted = fight_log(example, false);
    EXPECT_NE(skipped.find("gains Bloodlust"), std::string::npos);
    EXPECT_TRUE(skipped == posted);
  }
}

// Where the common test takes no sample, a warlock spell tests its own gates
// first (Life Tap's mana, Soul Fire's Decimation, Immolation's form): the
// fights, samples included, come out the same as in the order of the list.
TEST(ready_reuse, warlock_gates_tested_first_change_nothing)
{
  for (const char* example :
       { "warlock_affliction_t8", "warlock_demonology_t8", "warlock_destruction_t8" })
  {
    SCOPED_TRACE(example);
    run_figures_t with(example, true), without(example, false);
    EXPECT_EQ(with.figures, without.figures);
    EXPECT_EQ(with.events, without.events);
    EXPECT_EQ(with.reused, 0);
  }
}
