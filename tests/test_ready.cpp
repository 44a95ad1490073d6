// Readiness and action choice: the ready delay with its lag rules, the scan
// of the action list, interruption and the stun's end; the action list's
// parsing and the generic actions; Replenishment and the standard raid
// callbacks.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"
#include "test_result.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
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

// A sequence stand-in: counts its restarts.
struct sequence_probe_t : public action_t
{
  int restarts = 0;
  sequence_probe_t(player_t* p, const std::string& n)
    : action_t(ACTION_SEQUENCE, n, p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
  {
  }
  void restart() override { restarts++; }
};

// A mana user with 1000 base mana and nothing else.
struct caster_t : public player_t
{
  caster_t(sim_t* sim, const std::string& name, int type = MAGE) : player_t(sim, type, name) {}
  void init_base() override { resource_base[RESOURCE_MANA] = 1000; }
  int primary_resource() const override { return RESOURCE_MANA; }
};

// A simulation with its streams and target, and one initialised player whose
// lag streams answer 0.2 (queue), 0.3 (gcd) and 0.4 (channel).
struct ready_test : public ::testing::Test
{
  lag_stream_t queue{ "lag_queue", 0.2 }, gcd{ "lag_gcd", 0.3 }, channel{ "lag_channel", 0.4 };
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

  void capture_trace()
  {
    sim.output_file = tmpfile();  // the simulation closes it
    ASSERT_NE(sim.output_file, nullptr);
  }
};

std::vector<std::string> names_of(const std::vector<std::pair<std::string, double>>& performed)
{
  std::vector<std::string> names;
  for (const auto& p : performed)
    names.push_back(p.first);
  return names;
}
}  // namespace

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
  EXPECT_EQ(asked, (std::vector<std::string>{ "a", "b" }));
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
    EXPECT_EQ(chosen ? chosen->name_str : std::string("none"),
              row.chosen ? row.chosen : "none")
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
    { "awake", 0, 0, false, true },
    { "awake with a ready event", 0, 0, true, true },
    { "stunned", 1, 0, false, false },
    { "stunned with a ready event", 1, 0, true, false },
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
// The action list
// ---------------------------------------------------------------------------

TEST_F(ready_test, the_list_builds_one_action_per_entry_in_order)
{
  make_player("wait,sec=2//restore_mana:mana=5/wait:sec=3/");
  std::vector<std::string> names;
  for (action_t* a = player->action_list; a; a = a->next)
    names.push_back(a->name_str);
  EXPECT_EQ(names, (std::vector<std::string>{ "wait", "restore_mana", "wait" }));
  for (action_t* a = player->action_list; a; a = a->next)
    EXPECT_EQ(a->type, ACTION_GENERIC);

  // "," and ":" both open the options: the waits took their "sec"
  action_t* first = player->action_list;
  action_t* third = first->next->next;
  first->execute();
  third->execute();
  EXPECT_DOUBLE_EQ(first->trigger_gcd, 2);
  EXPECT_DOUBLE_EQ(third->trigger_gcd, 3);
}

TEST_F(ready_test, an_unknown_entry_ends_the_run_naming_the_whole_entry)
{
  player = new test_player_t(&sim, "Ann");
  player->action_list_str = "wait/fireball_x,rank=3/restore_mana";
  captured_t stop = capture_stop([&] { player->init(); });
  EXPECT_EQ(stop.out, "player_t: Unknown action: fireball_x,rank=3\n");
  EXPECT_EQ(stop.status, 1);
}

TEST_F(ready_test, skip_actions_hides_the_first_action_of_each_name)
{
  make_player("wait/restore_mana/wait", "wait//no_such_action/");
  action_t* first = player->action_list;
  EXPECT_TRUE(first->background);
  EXPECT_FALSE(first->next->background);
  EXPECT_FALSE(first->next->next->background);
  // a hidden action is never chosen, but the list goes on behind it
  EXPECT_EQ(player->execute_action(), first->next);
}

TEST_F(ready_test, bad_options_of_a_generic_action_end_the_run)
{
  capture_trace();
  player = new test_player_t(&sim, "Ann");
  player->action_list_str = "wait,seconds=2";
  captured_t stop = capture_stop([&] { player->init(); });
  EXPECT_EQ(stop.status, 1);
  EXPECT_NE(file_text(sim.output_file).find("Unexpected parameter 'seconds'"), std::string::npos);
}

TEST_F(ready_test, the_list_is_traced_with_debug)
{
  capture_trace();
  sim.debug = 1;
  player = new test_player_t(&sim, "Ann");
  player->action_list_str = "wait";
  player->action_list_default = 1;
  player->action_list_skip = "wait";
  player->init();
  std::string trace = file_text(sim.output_file);
  EXPECT_NE(trace.find("Player Ann using default actions\n"), std::string::npos);
  EXPECT_NE(trace.find("Player Ann: action_list_str=wait\n"), std::string::npos);
  EXPECT_NE(trace.find("Player Ann: action_list_skip=wait\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Generic actions
// ---------------------------------------------------------------------------

TEST_F(ready_test, restore_mana_fills_up_to_the_maximum)
{
  struct row_t
  {
    const char* options;
    double missing;
    double restored;
  };
  const row_t rows[] = {
    { "", 300, 300 },         { "mana=0", 300, 300 }, { "mana=500", 300, 300 },
    { "mana=200", 300, 200 }, { "", 0, 0 },           { "mana=-5", 300, 0 },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new caster_t(&local, "Cas");
    p->init();
    p->reset();
    action_t* a = p->create_action("restore_mana", row.options);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->trigger_gcd, 0);
    double full = p->resource_max[RESOURCE_MANA];
    p->resource_current[RESOURCE_MANA] = full - row.missing;
    a->execute();
    EXPECT_DOUBLE_EQ(p->resource_current[RESOURCE_MANA], full - row.missing + row.restored)
      << row.options;
    EXPECT_DOUBLE_EQ(p->gains.restore_mana->actual, row.restored) << row.options;
    EXPECT_EQ(a->stats->num_executes, 0) << row.options;
  }
}

TEST_F(ready_test, wait_holds_until_the_first_cooldown_or_effect_runs_out)
{
  struct row_t
  {
    const char* what;
    const char* options;
    double cooldown_left, duration_left, execute_time;
    bool background;
    double wait, waited;
  };
  const row_t rows[] = {
    { "nothing running", "sec=0.5", 0, 0, 0, false, 0.5, 0.5 },
    { "default sec", "", 0, 0, 0, false, 1.0, 1.0 },
    { "cooldown ends first", "", 0.3, 0, 0, false, 0.3, 0.3 },
    { "effect runs out before the cast ends", "", 0, 2.0, 1.5, false, 0.5, 0.5 },
    { "background actions do not count", "", 0.3, 0, 0, true, 1.0, 1.0 },
    // the recast is already due: the next wait holds for no time and none is booked
    { "late recast", "", 0, 1.0, 1.5, false, -0.5, 0 },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new test_player_t(&local, "Ann");
    p->init();
    action_t* wait = p->create_action("wait", row.options);
    probe_t* other = new probe_t(p, "other");
    local.current_time = 20;
    other->cooldown_ready = row.cooldown_left ? 20 + row.cooldown_left : 0;
    other->duration_ready = row.duration_left ? 20 + row.duration_left : 0;
    other->base_execute_time = row.execute_time;
    other->background = row.background;
    EXPECT_EQ(wait->trigger_gcd, 0) << row.what;

    wait->execute();

    EXPECT_NEAR(wait->trigger_gcd, row.wait, 1e-12) << row.what;
    EXPECT_NEAR(p->total_waiting, row.waited, 1e-12) << row.what;
    // a new fight's first wait holds the player for no time again
    wait->reset();
    EXPECT_EQ(wait->trigger_gcd, 0) << row.what;
  }
}

TEST_F(ready_test, the_wait_computed_is_the_global_cooldown_of_the_next_wait)
{
  make_player("wait,sec=0.5");
  action_t* wait = player->action_list;
  player->reset();
  player->schedule_ready(0, false);
  run_for(0.01);
  // the first wait held for no time: the next look came after the queue lag
  EXPECT_EQ(queue.asked.size(), 1u);
  run_for(0.3);
  // chosen again at 0.0000011 + 0.2, holding the global cooldown for 0.5 s
  EXPECT_NEAR(player->gcd_ready, 0.0000011 + 0.2 + 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(wait->trigger_gcd, 0.5);
}

TEST_F(ready_test, restart_sequence_restarts_the_named_or_every_sequence)
{
  struct row_t
  {
    const char* options;
    int opener, filler;
  };
  const row_t rows[] = { { "name=opener", 1, 0 }, { "", 1, 1 }, { "name=filler", 0, 1 } };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new test_player_t(&local, "Ann");
    p->init();
    // the restart may stand before the sequences it names
    action_t* restart = p->create_action("restart_sequence", row.options);
    ASSERT_NE(restart, nullptr);
    sequence_probe_t* opener = new sequence_probe_t(p, "opener");
    sequence_probe_t* filler = new sequence_probe_t(p, "filler");
    new probe_t(p, "opener");  // same name, not a sequence
    p->reset();
    restart->execute();
    EXPECT_EQ(opener->restarts, row.opener) << row.options;
    EXPECT_EQ(filler->restarts, row.filler) << row.options;
    EXPECT_EQ(restart->trigger_gcd, 0);
  }
}

TEST_F(ready_test, restart_sequence_of_a_sequence_the_player_lacks_ends_the_run)
{
  make_player();
  action_t* restart = player->create_action("restart_sequence", "name=opener");
  new sequence_probe_t(player, "openers");
  captured_t stop = capture_stop([&] { restart->reset(); });
  EXPECT_EQ(stop.out, "quillbex: Player Ann has 'restart_sequence' action for sequence 'opener', "
                      "which it does not have.\n");
  EXPECT_EQ(stop.status, 1);
}

TEST_F(ready_test, cycle_runs_the_actions_after_it_as_a_rotation)
{
  queue.answer = gcd.answer = channel.answer = 0;
  make_player("cycle");
  std::vector<std::pair<std::string, double>> performed;
  probe_t* a = new probe_t(player, "a");
  probe_t* b = new probe_t(player, "b");
  probe_t* c = new probe_t(player, "c");
  for (probe_t* p : { a, b, c })
    p->performed = &performed;
  player->reset();
  for (probe_t* p : { a, b, c })
    EXPECT_TRUE(p->background);
  // b's turn comes before it is ready: nothing runs until it is
  b->cooldown = 1;
  player->schedule_ready(0, false);
  run_for(0.5);
  b->cooldown_ready = 4.5;
  run_for(6.2);

  ASSERT_EQ(names_of(performed), (std::vector<std::string>{ "a", "b", "c", "a" }));
  EXPECT_NEAR(performed[0].second, 0, 1e-5);
  EXPECT_NEAR(performed[1].second, 4.5, 0.11);  // the player looked every 0.1 s
  EXPECT_NEAR(performed[2].second, performed[1].second + 1, 1e-5);
  EXPECT_GT(player->total_waiting, 3.3);
  // the rotation's action held the global cooldown and was charged the time after it
  EXPECT_GT(b->stats->total_execute_time, 0.9);
  EXPECT_TRUE(b->background);

  // the next fight goes on with the rotation where this one stopped
  sim.flush_events();
  sim.current_time = 0;
  performed.clear();
  player->reset();
  player->schedule_ready(0, false);
  run_for(0.5);
  EXPECT_EQ(names_of(performed), (std::vector<std::string>{ "b" }));
}

TEST_F(ready_test, cycle_leaves_actions_run_by_others_out_of_the_rotation)
{
  queue.answer = gcd.answer = channel.answer = 0;
  make_player("cycle");
  std::vector<std::pair<std::string, double>> performed;
  probe_t* a = new probe_t(player, "a");
  probe_t* discharge = new probe_t(player, "discharge");  // as an item's spell is
  probe_t* b = new probe_t(player, "b");
  discharge->background = true;
  for (probe_t* p : { a, discharge, b })
    p->performed = &performed;
  player->reset();
  player->schedule_ready(0, false);
  run_for(2.5);
  EXPECT_EQ(names_of(performed), (std::vector<std::string>{ "a", "b", "a" }));
}

TEST_F(ready_test, cycle_ignores_its_options_and_needs_an_action_after_it)
{
  struct row_t
  {
    const char* actions;
    bool hidden_follower;
  };
  for (const row_t& row : { row_t{ "cycle,sec=3", false }, row_t{ "cycle", true } })
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new test_player_t(&local, "Ann");
    p->action_list_str = row.actions;
    p->init();
    if (row.hidden_follower)
      (new probe_t(p, "discharge"))->background = true;
    captured_t stop = capture_stop([&] { p->reset(); });
    EXPECT_EQ(stop.out, "quillbex: player Ann has no actions after 'cycle'\n") << row.actions;
    EXPECT_EQ(stop.status, 1);
  }
}

TEST_F(ready_test, cycle_is_not_ready_while_its_next_action_is_not)
{
  make_player("cycle");
  probe_t* a = new probe_t(player, "a");
  probe_t* b = new probe_t(player, "b");
  player->reset();
  action_t* cycle = player->action_list;
  a->answer = false;
  EXPECT_FALSE(cycle->ready());
  EXPECT_EQ(player->execute_action(), nullptr);  // b is never taken on its own
  a->answer = true;
  EXPECT_EQ(player->execute_action(), cycle);
  EXPECT_EQ(player->last_foreground_action, a);
  EXPECT_EQ(player->executing, a);
  (void)b;
}

// ---------------------------------------------------------------------------
// use_item
// ---------------------------------------------------------------------------

namespace
{
// Equips an item of that name in the slot, with a use effect.
item_t& equip(player_t* p, int slot, const std::string& item_name, int stat, int school,
              double amount, double duration, double cooldown)
{
  item_t& item = p->items[slot];
  item.encoded_name_str = item_name;
  item.use.stat = stat;
  item.use.school = school;
  item.use.amount = amount;
  item.use.duration = duration;
  item.use.cooldown = cooldown;
  return item;
}
}  // namespace

TEST_F(ready_test, use_item_refusals)
{
  struct row_t
  {
    const char* options;
    int stat, school;
    double cooldown;
    const char* message;
  };
  const row_t rows[] = {
    { "", STAT_SPELL_POWER, SCHOOL_NONE, 60,
      "quillbex: Player Ann has 'use_item' action with no 'name=' option.\n" },
    { "name=other_trinket", STAT_SPELL_POWER, SCHOOL_NONE, 60,
      "quillbex: Player Ann attempting 'use_item' action with item 'other_trinket' which is not "
      "currently equipped.\n" },
    { "name=trinket_a", STAT_NONE, SCHOOL_NONE, 60,
      "quillbex: Player Ann attempting 'use_item' action with item 'trinket_a' which has no "
      "'use=' encoding.\n" },
    { "name=trinket_a", STAT_SPELL_POWER, SCHOOL_NONE, 0,
      "quillbex: Player Ann attempting 'use_item' action with item 'trinket_a' whose 'use=' "
      "effect has no cooldown.\n" },
    { "name=trinket_a", STAT_NONE, SCHOOL_FIRE, 0,
      "quillbex: Player Ann attempting 'use_item' action with item 'trinket_a' whose 'use=' "
      "effect has no cooldown.\n" },
    { "name=trinket_a", STAT_WEAPON_DPS, SCHOOL_NONE, 60,
      "quillbex: Player Ann attempting 'use_item' action with item 'trinket_a' whose 'use=' "
      "effect names statistic 'weapon_dps', which a fight cannot change.\n" },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new test_player_t(&local, "Ann");
    p->init();
    equip(p, SLOT_TRINKET_1, "trinket_a", row.stat, row.school, 100, 20, row.cooldown);
    captured_t stop = capture_stop([&] { p->create_action("use_item", row.options); });
    EXPECT_EQ(stop.out, row.message);
    EXPECT_EQ(stop.status, 1);
  }
}

TEST_F(ready_test, use_item_gains_the_statistic_for_the_duration)
{
  make_player();
  player->reset();
  equip(player, SLOT_TRINKET_1, "trinket_a", STAT_SPELL_POWER, SCHOOL_NONE, 100, 20, 120);
  equip(player, SLOT_TRINKET_2, "trinket_b", STAT_HASTE_RATING, SCHOOL_NONE, 50, 10, 60);
  action_t* use_a = player->create_action("use_item", "name=trinket_a");
  action_t* use_b = player->create_action("use_item", "name=trinket_b");
  ASSERT_NE(use_a, nullptr);
  EXPECT_EQ(use_a->trigger_gcd, 0);
  EXPECT_EQ(use_a->cooldown, 120);
  capture_trace();
  sim.log = 1;
  sim.current_time = 5;

  use_a->execute();

  EXPECT_EQ(player->get_proc("trinket_a")->count, 1);
  EXPECT_DOUBLE_EQ(player->spell_power[SCHOOL_MAX], 100);
  // one cooldown group: the other item waits at least this one's cooldown
  EXPECT_DOUBLE_EQ(use_a->cooldown_ready, 125);
  EXPECT_DOUBLE_EQ(use_b->cooldown_ready, 125);
  EXPECT_FALSE(use_b->ready());

  run_for(19.9);
  EXPECT_DOUBLE_EQ(player->spell_power[SCHOOL_MAX], 100);
  run_for(0.2);
  EXPECT_DOUBLE_EQ(player->spell_power[SCHOOL_MAX], 0);
  std::string trace = file_text(sim.output_file);
  EXPECT_NE(trace.find("Ann performs use_item\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Ann gains trinket_a\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Ann loses trinket_a\n"), std::string::npos) << trace;
}

TEST_F(ready_test, use_item_of_a_school_fires_its_discharge_spell)
{
  make_player();
  player->reset();
  equip(player, SLOT_TRINKET_1, "pendulum", STAT_NONE, SCHOOL_FIRE, 500, 0, 45);
  action_t* use = player->create_action("use_item", "name=pendulum");
  action_t* discharge = player->find_action("pendulum");
  ASSERT_NE(discharge, nullptr);
  EXPECT_EQ(discharge->type, ACTION_SPELL);
  EXPECT_EQ(discharge->school, SCHOOL_FIRE);
  EXPECT_TRUE(discharge->background);
  EXPECT_TRUE(discharge->may_crit);
  EXPECT_EQ(discharge->base_dd_min, 500);
  EXPECT_EQ(discharge->base_dd_max, 500);
  EXPECT_EQ(discharge->base_spell_power_multiplier, 0);
  EXPECT_EQ(discharge->trigger_gcd, 0);

  use->execute();

  EXPECT_EQ(discharge->stats->num_executes, 1);
  EXPECT_EQ(player->get_proc("pendulum")->count, 1);
  EXPECT_DOUBLE_EQ(use->cooldown_ready, 45);
}

// ---------------------------------------------------------------------------
// Replenishment
// ---------------------------------------------------------------------------

TEST_F(ready_test, replenishment_changes_nothing_while_the_raid_provides_it)
{
  player_t* provider = new caster_t(&sim, "Pro");
  provider->init();
  provider->reset();
  provider->trigger_replenishment();
  EXPECT_EQ(provider->buffs.replenishment, 0);
  EXPECT_EQ(provider->expirations.replenishment, nullptr);
  EXPECT_EQ(sim.events_remaining, 0);
}

TEST_F(ready_test, raid_wide_replenishment_counts_providers)
{
  sim.replenishment = 0;
  player_t* first = new caster_t(&sim, "One");
  player_t* second = new caster_t(&sim, "Two");
  player_t* rogue = new test_player_t(&sim, "Three", ROGUE);
  for (player_t* p : { first, second, rogue })
  {
    p->init();
    p->reset();
  }
  capture_trace();
  sim.log = 1;

  first->trigger_replenishment();
  run_for(5);
  second->trigger_replenishment();
  for (player_t* p : { first, second, rogue })
    EXPECT_EQ(p->buffs.replenishment, 2) << p->name();

  run_for(10.5);  // the first provider's ends at 15
  for (player_t* p : { first, second, rogue })
    EXPECT_EQ(p->buffs.replenishment, 1) << p->name();
  EXPECT_EQ(first->expirations.replenishment, nullptr);
  std::string trace = file_text(sim.output_file);
  EXPECT_EQ(count_of(trace, "gains Replenishment"), 3);
  EXPECT_EQ(count_of(trace, "loses Replenishment"), 0);

  // a repeat trigger while pending only moves the end
  event_t* pending = second->expirations.replenishment;
  second->trigger_replenishment();
  EXPECT_EQ(second->expirations.replenishment, pending);
  EXPECT_DOUBLE_EQ(pending->reschedule_time, sim.current_time + 15);
  EXPECT_EQ(first->buffs.replenishment, 1);
  run_for(15.1);
  EXPECT_EQ(first->buffs.replenishment, 0);
  EXPECT_EQ(count_of(file_text(sim.output_file), "loses Replenishment"), 3);
}

TEST_F(ready_test, targeted_replenishment_feeds_the_lowest_mana)
{
  sim.replenishment = 0;
  sim.replenishment_targets = 1;
  player_t* provider = new caster_t(&sim, "Pro");
  player_t* a = new caster_t(&sim, "A");
  player_t* b = new caster_t(&sim, "B");
  player_t* guardian = new caster_t(&sim, "G", PLAYER_GUARDIAN);
  player_t* rogue = new test_player_t(&sim, "R", ROGUE);
  for (player_t* p : { provider, a, b, guardian, rogue })
  {
    p->init();
    p->reset();
  }
  provider->resource_current[RESOURCE_MANA] = 1000;
  a->resource_current[RESOURCE_MANA] = 500;
  b->resource_current[RESOURCE_MANA] = 500;
  guardian->resource_current[RESOURCE_MANA] = 1;

  provider->trigger_replenishment();

  EXPECT_EQ(sim.replenishment_candidates, (std::vector<player_t*>{ provider, a, b }));
  EXPECT_EQ(provider->replenishment_targets, (std::vector<player_t*>{ b }));
  EXPECT_EQ(b->buffs.replenishment, 1);
  EXPECT_EQ(a->buffs.replenishment, 0);

  run_for(1.05);
  double tick = b->resource_max[RESOURCE_MANA] * 0.0025;
  EXPECT_DOUBLE_EQ(b->resource_current[RESOURCE_MANA], 500 + tick);
  EXPECT_DOUBLE_EQ(b->gains.replenishment->actual, tick);

  // a fresh choice moves it to the new lowest and takes it from the old one
  a->resource_current[RESOURCE_MANA] = 100;
  provider->trigger_replenishment();
  EXPECT_EQ(provider->replenishment_targets, (std::vector<player_t*>{ a }));
  EXPECT_EQ(a->buffs.replenishment, 1);
  EXPECT_EQ(b->buffs.replenishment, 0);
}

TEST_F(ready_test, targeted_replenishment_with_fewer_candidates_than_targets)
{
  sim.replenishment = 0;
  sim.replenishment_targets = 5;
  player_t* provider = new caster_t(&sim, "Pro");
  player_t* a = new caster_t(&sim, "A");
  player_t* asleep = new caster_t(&sim, "Zz");
  for (player_t* p : { provider, a, asleep })
  {
    p->init();
    p->reset();
  }
  asleep->sleeping = 1;
  a->resource_current[RESOURCE_MANA] = 0;

  provider->trigger_replenishment();
  EXPECT_EQ(provider->replenishment_targets.size(), 2u);
  EXPECT_EQ(asleep->buffs.replenishment, 0);

  // all fed: no new choice, the 15 ticks start over
  run_for(10.05);
  provider->trigger_replenishment();
  EXPECT_EQ(provider->replenishment_targets.size(), 2u);
  run_for(30);
  double tick = a->resource_max[RESOURCE_MANA] * 0.0025;
  EXPECT_NEAR(a->gains.replenishment->actual, 25 * tick, 1e-9);
  // after the last tick the recipients keep the buff, and get no more mana
  EXPECT_EQ(a->buffs.replenishment, 1);
  EXPECT_EQ(provider->expirations.replenishment, nullptr);
}

// ---------------------------------------------------------------------------
// Standard raid callbacks
// ---------------------------------------------------------------------------

namespace
{
bool holds(const std::vector<action_callback_t*>& list, action_callback_t* cb)
{
  for (action_callback_t* c : list)
    if (c == cb)
      return true;
  return false;
}
}  // namespace

TEST_F(ready_test, mana_users_register_judgement_of_wisdom_on_landed_results)
{
  player_t* caster = new caster_t(&sim, "Cas");
  player_t* rogue = new test_player_t(&sim, "Rog", ROGUE);
  for (player_t* p : { caster, rogue })
  {
    p->init();
    p->register_callbacks();
  }
  ASSERT_FALSE(caster->attack_result_callbacks[RESULT_HIT].empty());
  action_callback_t* jow = caster->attack_result_callbacks[RESULT_HIT].front();
  ASSERT_FALSE(caster->spell_result_callbacks[RESULT_CRIT].empty());
  action_callback_t* fm = caster->spell_result_callbacks[RESULT_CRIT].back();
  EXPECT_NE(jow, fm);
  for (int r = 0; r < RESULT_MAX; r++)
  {
    bool landed = r == RESULT_BLOCK || r == RESULT_GLANCE || r == RESULT_CRIT || r == RESULT_HIT;
    EXPECT_EQ(holds(caster->attack_result_callbacks[r], jow), landed) << r;
    EXPECT_EQ(holds(caster->spell_result_callbacks[r], jow), landed) << r;
    EXPECT_EQ(holds(caster->spell_result_callbacks[r], fm), r == RESULT_CRIT) << r;
    EXPECT_FALSE(holds(caster->attack_result_callbacks[r], fm)) << r;
  }
  // no Judgement of Wisdom for a player without mana; Focus Magic for anyone
  for (int r = 0; r < RESULT_MAX; r++)
    EXPECT_EQ(rogue->attack_result_callbacks[r].size(), 0u) << r;
  EXPECT_EQ(rogue->spell_result_callbacks[RESULT_CRIT].size(), 1u);
}

TEST(ready_callbacks, judgement_of_wisdom_procs_fifteen_times_a_minute)
{
  struct row_t
  {
    const char* what;
    bool weapon, channeled;
    double execute_time, tick_time;
    double chance;
  };
  const row_t rows[] = {
    { "instant spell", false, false, 0, 0, 15 * 1.5 / 60 },
    { "cast", false, false, 2.5, 0, 15 * 2.5 / 60 },
    { "channel", false, true, 0, 1.0, 15 * 1.0 / 60 },
    { "weapon swing", true, false, 0, 0, 15 * 2.6 / 60 },
  };
  for (const row_t& row : rows)
  {
    result_fixture_t f;  // its global stream is scripted
    f.sim.target->debuffs.judgement_of_wisdom = 1;
    caster_t* c = new caster_t(&f.sim, "Cas");
    c->initialized = 1;
    c->resource_base[RESOURCE_MANA] = 3000;
    c->resource_max[RESOURCE_MANA] = 10000;
    c->main_hand_weapon.swing_time = 2.6;
    c->register_callbacks();
    action_callback_t* jow = c->spell_result_callbacks[RESULT_HIT].front();
    action_t* a =
      new action_t(ACTION_OTHER, "probe", c, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false);
    a->weapon = row.weapon ? &c->main_hand_weapon : nullptr;
    a->channeled = row.channeled;
    a->base_execute_time = row.execute_time;
    a->base_tick_time = row.tick_time;

    f.global->script({ 0.99, 0.0 });
    jow->trigger(a);  // 0.99 is above every chance
    jow->trigger(a);
    ASSERT_EQ(f.global->chances.size(), 2u) << row.what;
    EXPECT_NEAR(f.global->chances[0], row.chance, 1e-12) << row.what;
    // 2% of base mana, once
    EXPECT_DOUBLE_EQ(c->resource_current[RESOURCE_MANA], 60) << row.what;
    EXPECT_EQ(c->get_proc("judgement_of_wisdom")->count, 1) << row.what;
    EXPECT_DOUBLE_EQ(c->get_gain("judgement_of_wisdom")->actual, 60) << row.what;

    // without the debuff on the target nothing is rolled
    f.sim.target->debuffs.judgement_of_wisdom = 0;
    jow->trigger(a);
    EXPECT_EQ(f.global->chances.size(), 2u) << row.what;
  }
}

TEST_F(ready_test, focus_magic_feedback_lasts_ten_seconds_from_the_last_crit)
{
  player_t* mage = new caster_t(&sim, "Mag");
  player_t* friend_ = new caster_t(&sim, "Fri");
  for (player_t* p : { mage, friend_ })
  {
    p->init();
    p->reset();
    p->register_callbacks();
  }
  action_callback_t* fm = friend_->spell_result_callbacks[RESULT_CRIT].back();
  action_t* spell = new probe_t(friend_, "spell");

  fm->trigger(spell);  // no Focus Magic on the friend: nothing
  EXPECT_EQ(mage->buffs.focus_magic_feedback, 0);
  EXPECT_EQ(sim.events_remaining, 0);

  friend_->buffs.focus_magic = mage;
  fm->trigger(spell);
  EXPECT_EQ(mage->buffs.focus_magic_feedback, 1);
  ASSERT_NE(mage->expirations.focus_magic_feedback, nullptr);
  EXPECT_EQ(mage->expirations.focus_magic_feedback->player, friend_);
  EXPECT_STREQ(mage->expirations.focus_magic_feedback->name, "Focus Magic Feedback Expiration");

  run_for(4);
  fm->trigger(spell);
  run_for(9.9);
  EXPECT_EQ(mage->buffs.focus_magic_feedback, 1);
  run_for(0.2);
  EXPECT_EQ(mage->buffs.focus_magic_feedback, 0);
  EXPECT_EQ(mage->expirations.focus_magic_feedback, nullptr);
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
  std::vector<std::string> tokens = { std::string(QUILLBEX_SOURCE_DIR "/examples/") + example +
                                        ".quillbex",
                                      "threads=1" };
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
    sim.allow_scan_reuse = reuse;
    sim.allow_idle_skip = skip_idle;
    sim.execute();
    events = sim.total_events_processed;
    figures = { sim.total_seconds, sim.target->initial_health };
    for (player_t* p = sim.player_list; p; p = p->next)
    {
      figures.insert(figures.end(), { p->dps, p->total_waiting, p->resource_lost[p->primary_resource()] });
      for (const stats_t* s = p->stats_list; s; s = s->next)
        figures.insert(figures.end(), { s->num_executes, s->num_ticks, s->total_dmg });
      // readiness tests that ask a cast time or a buff take samples
      for (const uptime_t* u = p->uptime_list; u; u = u->next)
        figures.insert(figures.end(), { (double)u->up, (double)u->down });
    }
    for (const uptime_t* u = sim.target->uptime_list; u; u = u->next)
      figures.insert(figures.end(), { (double)u->up, (double)u->down });
    reused = sim.scans_reused;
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
  } cases[] = { { "paladin_retribution_t8", true },
                { "druid_feral_t8", true },
                { "rogue_combat_t8", true },
                { "warrior_fury_t8", true },
                { "warrior_arms_t8", true },
                { "shaman_enhancement_t8", true },
                { "rogue_assassination_t8", true },
                { "rogue_subtlety_t8", true },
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
    sim.allow_idle_skip = skip_idle;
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
