// The action base: construction, common options, readiness, ranks and
// costs, the damage and mitigation formulas, ticks, travel, cooldown and
// duration groups, cancellation and the damage callbacks.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// An action whose result the test chooses; background, so that its
// execution never readies the player unless a test asks for it.
struct probe_action_t : public action_t
{
  // Read at each execution, so a test may change it between two casts of the same action.
  int chosen_result = RESULT_HIT;
  std::vector<std::pair<int, double>> arrivals;  // (result, damage) of every travel

  probe_action_t(player_t* p, const std::string& n, int school = SCHOOL_FIRE,
                 int resource = RESOURCE_NONE)
    : action_t(ACTION_OTHER, n, p, resource, school, TREE_NONE, false)
  {
    background = true;
  }
  // Stands in for the roll, so a test decides between hit, miss and crit without depending on any
  // random stream.
  void calculate_result() override { result = chosen_result; }
  // The base class does its work first and the arrival is noted after it. An action without
  // distance or speed never gets here, which the travel tests use: their list stays empty.
  void travel(int r, double dmg) override
  {
    action_t::travel(r, dmg);
    arrivals.emplace_back(r, dmg);
  }
};

// Appends its tag to a shared list whenever it runs.
struct tag_callback_t : public action_callback_t
{
  // Borrowed from the test: the callback keeps only the pointer, so it must not be triggered after
  // the test's vector is gone.
  std::vector<std::string>* order;
  std::string tag;
  tag_callback_t(player_t* p, std::vector<std::string>* o, const std::string& t)
    : action_callback_t(p->sim, p), order(o), tag(t)
  {
  }
  void trigger(action_t*) override { order->push_back(tag); }
};

// One event taken off the wheel. The name is copied into a string because drain() deletes the
// event right after listing it.
struct ran_t
{
  std::string name;
  double time;
};

// A simulation ready for fights (streams, target records), with one
// initialised player.
struct action_test : public ::testing::Test
{
  sim_t sim;
  player_t* player = nullptr;

  void SetUp() override
  {
    // The global stream has to exist before an action is built, since without "smooth_rng" the
    // action's result streams are this very pointer.
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    sim.target->init();
    player = new test_player_t(&sim, "Ann");
    // Set by hand, with no init call here: a test that depends on a level, a resource or a power
    // writes that field itself.
    player->initialized = 1;
  }

  // Each call adds one more action to the player's list. Actions of one name share a statistics
  // record and a cooldown group, so a loop that makes "probe" for every case must not count on an
  // empty record or an untouched group.
  probe_action_t* make(const std::string& name, int school = SCHOOL_FIRE,
                       int resource = RESOURCE_NONE)
  {
    return new probe_action_t(player, name, school, resource);
  }

  // Runs the wheel the way the fight loop does and lists what ran; the
  // player's ready events are listed but not run, so no action is chosen.
  std::vector<ran_t> drain()
  {
    std::vector<ran_t> ran;
    // The bound ends the test when events keep scheduling new ones, where an open loop would hang.
    for (int guard = 0; guard < 10000; guard++)
    {
      event_t* e = sim.next_event();
      if (!e)
        break;
      // The clock moves before the event runs, because whatever the event schedules or stamps is
      // measured from the current time.
      sim.current_time = e->time;
      // A cancelled event still comes off the wheel when its time is reached; it is neither listed
      // nor run, but it is deleted like the others.
      if (!e->canceled)
      {
        ran.push_back({ e->name, e->time });
        if (std::string(e->name) != "Player-Ready")
          e->execute();
      }
      delete e;
    }
    return ran;
  }

  // Sends the simulation's output file to a fresh temporary file.
  void capture_output()
  {
    // Closes the previous capture, so each case of a loop starts with an empty file and can
    // compare the whole text. Standard output is left open.
    if (sim.output_file && sim.output_file != stdout)
      fclose(sim.output_file);
    sim.output_file = tmpfile();  // the simulation closes it
  }
};

int count_named(const std::vector<ran_t>& ran, const std::string& name)
{
  int n = 0;
  for (const ran_t& r : ran)
    n += r.name == name;
  return n;
}

// These must equal the names the events carry. Tests that expect a count of 0 would go on passing
// if the two drifted apart, so a renamed event has to be renamed here too.
const char* const tick_event = "Action Tick";
const char* const travel_event = "Action Travel";
}  // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TEST_F(action_test, actions_join_the_list_in_order_and_share_records_by_name)
{
  // Two actions of one name with another between them, and of different schools: this shows that
  // records are shared by name alone and that the list keeps the order of construction, duplicates
  // included.
  action_t* first = make("fireball", SCHOOL_FIRE);
  action_t* other = make("scorch");
  action_t* second = make("fireball", SCHOOL_FROSTFIRE);

  EXPECT_EQ(player->action_list, first);
  EXPECT_EQ(first->next, other);
  EXPECT_EQ(other->next, second);
  EXPECT_EQ(second->next, nullptr);

  EXPECT_EQ(first->stats, second->stats);
  EXPECT_NE(first->stats, other->stats);
  EXPECT_EQ(first->stats->school, SCHOOL_FROSTFIRE);  // the last one built wins
  EXPECT_EQ(first->cooldown_group, "fireball");
  EXPECT_EQ(first->duration_group, "fireball");
  // With two actions of the same name the lookup answers the earlier one.
  EXPECT_EQ(player->find_action("fireball"), first);
  // The lookup is case-sensitive.
  EXPECT_EQ(player->find_action("Fireball"), nullptr);
}

TEST_F(action_test, a_new_action_has_the_documented_defaults)
{
  action_t* a = make("fireball");
  EXPECT_EQ(a->sim, &sim);
  EXPECT_EQ(a->result, RESULT_NONE);
  EXPECT_TRUE(a->harmful);
  // -1 is the unset range; a range of 0 is what the readiness cases use for melee, which cannot be
  // used on the move.
  EXPECT_DOUBLE_EQ(a->range, -1);
  // 14 attack power are worth one damage per second of swing: 1400 power on a 1.4 s weapon add
  // 1400 x 1.4 / 14 = 140.
  EXPECT_DOUBLE_EQ(a->weapon_power_mod, 1.0 / 14);
  EXPECT_DOUBLE_EQ(a->weapon_multiplier, 1);
  // -1 means that no rank was asked for, so init_rank goes by the player's level.
  EXPECT_EQ(a->rank_index, -1);
  EXPECT_EQ(a->wait_on_ready, -1);
  // -1 means the condition has not been looked at yet; the first readiness test that gets as far
  // as the condition settles it.
  EXPECT_EQ(a->if_state, -1);
  // With both multipliers at 0 an action gains nothing from its player's power until it sets one
  // of them.
  EXPECT_DOUBLE_EQ(a->base_spell_power_multiplier, 0);
  EXPECT_DOUBLE_EQ(a->base_attack_power_multiplier, 0);
  EXPECT_DOUBLE_EQ(a->base_crit_bonus, 0);
}

TEST_F(action_test, without_smooth_rng_every_result_stream_is_the_global_one)
{
  action_t* a = make("fireball");
  // Compares pointers, not values: every result draws from the same stream object.
  for (rng_t* r : a->rng)
    EXPECT_EQ(r, sim.rng);
}

TEST_F(action_test, with_smooth_rng_result_streams_are_named_after_action_and_result)
{
  // Has to come before the actions are built, as the named streams are already in place when the
  // constructor is done.
  sim.smooth_rng = 1;
  action_t* a = make("fireball");
  action_t* b = make("fireball");
  // The order follows the result constants, because one index picks both the stream and its name.
  // A new result needs its name here, or the loop runs past the array.
  const char* names[] = { "none",  "miss",   "resist", "dodge", "parry",
                          "block", "glance", "crit",   "hit" };
  for (int i = 0; i < RESULT_MAX; i++)
  {
    // Stops the test here on a null stream, since the next line reads through the pointer.
    ASSERT_NE(a->rng[i], nullptr);
    EXPECT_EQ(a->rng[i]->name, std::string("fireball_") + names[i]);
    EXPECT_EQ(a->rng[i], b->rng[i]) << names[i];  // same-named actions share streams
  }
  // Hit and crit streams are different kinds of generator, not just different objects.
  EXPECT_NE(a->rng[RESULT_CRIT]->type(), a->rng[RESULT_HIT]->type());
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

TEST_F(action_test, common_options_set_their_fields_without_a_class_table)
{
  // The text is parsed into a new action, and the check then reads the fields it should have set.
  struct case_t
  {
    const char* text;
    std::function<bool(const action_t&)> check;
  };
  // The comparison sign belongs to the option's name, so "time>=" and "time<=" fill two fields and
  // may come in either order. "allow_early_cast" and "allow_early_recast" write the same field,
  // and a bloodlust of -1 reads back as 1.
  const case_t cases[] = {
    { "time>=10,time<=20",
      [](const action_t& a) { return a.min_current_time == 10 && a.max_current_time == 20; } },
    // an empty text before a ":" drops nothing
    { ":time>=10", [](const action_t& a) { return a.min_current_time == 10; } },
    { "time_to_die>=30,time_to_die<=90",
      [](const action_t& a) { return a.min_time_to_die == 30 && a.max_time_to_die == 90; } },
    { "health_percentage<=20,health_percentage>=5",
      [](const action_t& a) {
        return a.max_health_percentage == 20 && a.min_health_percentage == 5;
      } },
    { "bloodlust=-1", [](const action_t& a) { return a.bloodlust_active == 1; } },
    { "moving=1,vulnerable=1,invulnerable=0",
      [](const action_t& a) { return a.moving == 1 && a.vulnerable == 1 && a.invulnerable == 0; } },
    { "allow_early_cast=1", [](const action_t& a) { return a.allow_early_recast == 1; } },
    { "allow_early_recast=2", [](const action_t& a) { return a.allow_early_recast == 2; } },
    { "rank=11", [](const action_t& a) { return a.rank_index == 11; } },
    { "sync=scorch", [](const action_t& a) { return a.sync_str == "scorch"; } },
    { "travel_speed=24.5", [](const action_t& a) { return a.travel_speed == 24.5; } },
    { "wait_on_ready=1", [](const action_t& a) { return a.wait_on_ready == 1; } },
    { "if=", [](const action_t& a) { return a.if_expr_str.empty(); } },
    { "", [](const action_t& a) { return a.min_current_time == 0 && a.rank_index == -1; } },
  };
  // Keeps anything the parser prints in a temporary file, away from the test's own output.
  capture_output();
  for (const case_t& c : cases)
  {
    // A new action for each case: the empty text at the end checks for defaults, which an option
    // left over from an earlier case would spoil.
    action_t* a = make("fireball");
    a->parse_options(nullptr, c.text);
    EXPECT_TRUE(c.check(*a)) << c.text;
  }
}

TEST_F(action_test, a_class_option_shadows_the_common_option_of_its_name)
{
  int class_rank = 0;
  double power = 0;
  // The row without a name ends the table; no length is passed along with it.
  const option_t class_options[] = {
    { "rank", OPTION_INT, &class_rank },
    { "power", OPTION_REAL, &power },
    { nullptr, OPTION_NONE, nullptr },
  };
  action_t* a = make("fireball");
  // "rank" and "power" are in the class table, "time>=" is not and falls through to the common
  // options, so one text fills both.
  a->parse_options(class_options, "rank=3,power=1.5,time>=4");
  EXPECT_EQ(class_rank, 3);
  // The common "rank" must stay at -1; if it took the 3 as well, init_rank would go looking for
  // that rank.
  EXPECT_EQ(a->rank_index, -1);
  EXPECT_DOUBLE_EQ(power, 1.5);
  EXPECT_DOUBLE_EQ(a->min_current_time, 4);
}

TEST_F(action_test, merged_tables_end_with_one_unnamed_row_whichever_table_is_missing)
{
  int x = 0;
  // All rows point at the same variable, since only the names and their order are checked and
  // nothing is parsed.
  const option_t one[] = { { "one", OPTION_INT, &x }, { nullptr, OPTION_NONE, nullptr } };
  const option_t two[] = { { "two", OPTION_INT, &x },
                           { "three", OPTION_INT, &x },
                           { nullptr, OPTION_NONE, nullptr } };
  struct case_t
  {
    const option_t* class_options;
    const option_t* common_options;
    std::vector<std::string> names;
  };
  const case_t cases[] = {
    { one, two, { "one", "two", "three" } },
    { one, nullptr, { "one" } },
    { nullptr, two, { "two", "three" } },
    { nullptr, nullptr, {} },
  };
  action_t* a = make("fireball");
  for (const case_t& c : cases)
  {
    // Starts with a leftover row to show that merging replaces what the vector held and does not
    // append to it.
    std::vector<option_t> merged = { { "stale", OPTION_INT, &x } };
    option_t* first = a->merge_options(merged, c.class_options, c.common_options);
    // One row more than the names, for the unnamed row that ends the table. When both tables are
    // missing that row is all there is.
    ASSERT_EQ(merged.size(), c.names.size() + 1);
    // The result points into the vector's own storage, so it holds only as long as the vector
    // lives and does not grow.
    EXPECT_EQ(first, merged.data());
    for (size_t i = 0; i < c.names.size(); i++)
      EXPECT_EQ(merged[i].name, c.names[i]);
    EXPECT_EQ(merged.back().name, nullptr);
  }
}

TEST_F(action_test, a_bad_option_is_reported_under_the_action_name_and_ends_the_run)
{
  struct case_t
  {
    const char* text;
    const char* report;
  };
  // An unknown name and a name without a value give different first lines. The second line quotes
  // the whole text as it was given, the leading ":" and the good "time>=1" included.
  const case_t cases[] = {
    { "bogus=1", "fireball: Unexpected parameter 'bogus'.\n"
                 "action_t: fireball: Unable to parse options str 'bogus=1'.\n" },
    { ":time>=1,rank", "fireball: Unexpected parameter 'rank'.  Expected format: name=value\n"
                       "action_t: fireball: Unable to parse options str ':time>=1,rank'.\n" },
  };
  for (const case_t& c : cases)
  {
    capture_output();
    action_t* a = make("fireball");
    // capture_stop hands back the exit status of the run that the call ends, and the test goes on.
    // What was written to the output file before the end can still be read.
    EXPECT_EQ(capture_stop([&] { a->parse_options(nullptr, c.text); }).status, 1) << c.text;
    EXPECT_EQ(file_text(sim.output_file), c.report);
  }
}

// ---------------------------------------------------------------------------
// Readiness
// ---------------------------------------------------------------------------

TEST_F(action_test, readiness_gates_answer_in_their_documented_cases)
{
  // The setup may change the new action, the player or the target. The loop puts the latter two
  // back before each case.
  struct case_t
  {
    const char* what;
    std::function<void(action_t&)> setup;
    bool ready;
  };
  target_t& t = *sim.target;
  // The clock stands at 1 in every case. Ticks until 4 refuse a 2 s cast, which would land at 3;
  // ticks until 3 allow it, as does a cooldown that ends exactly at 1. The three time_to_die cases
  // hold together only if the target's remaining time lies between 200 and 400 s.
  const case_t cases[] = {
    { "nothing set", [](action_t&) {}, true },
    { "3 s of ticks left, a 2 s cast",
      [&](action_t& a) {
        a.duration_ready = 4;
        a.base_execute_time = 2;
      },
      false },
    { "3 s of ticks left, a 2 s cast, early recast allowed",
      [&](action_t& a) {
        a.duration_ready = 4;
        a.base_execute_time = 2;
        a.allow_early_recast = 1;
      },
      true },
    { "ticks end as the cast lands",
      [&](action_t& a) {
        a.duration_ready = 3;
        a.base_execute_time = 2;
      },
      true },
    { "cooldown running", [](action_t& a) { a.cooldown_ready = 1.5; }, false },
    { "cooldown ended", [](action_t& a) { a.cooldown_ready = 1; }, true },
    { "cost above the mana left",
      [&](action_t& a) {
        a.resource = RESOURCE_MANA;
        a.base_cost = 100;
        player->resource_current[RESOURCE_MANA] = 99;
      },
      false },
    { "cost within the mana left",
      [&](action_t& a) {
        a.resource = RESOURCE_MANA;
        a.base_cost = 100;
        player->resource_current[RESOURCE_MANA] = 100;
      },
      true },
    { "before time>", [](action_t& a) { a.min_current_time = 10; }, false },
    { "after time<", [&](action_t& a) { a.max_current_time = 0.5; }, false },
    { "time_to_die below time_to_die>", [](action_t& a) { a.min_time_to_die = 400; }, false },
    { "time_to_die above time_to_die<", [](action_t& a) { a.max_time_to_die = 200; }, false },
    { "time_to_die within", [](action_t& a) { a.max_time_to_die = 400; }, true },
    { "health above health_percentage<",
      [&](action_t& a) {
        t.initial_health = 1000;
        t.current_health = 500;
        a.max_health_percentage = 35;
      },
      false },
    { "health below health_percentage>",
      [&](action_t& a) {
        t.initial_health = 1000;
        t.current_health = 200;
        a.min_health_percentage = 35;
      },
      false },
    { "bloodlust wanted, absent", [](action_t& a) { a.bloodlust_active = 1; }, false },
    { "bloodlust wanted, present",
      [&](action_t& a) {
        a.bloodlust_active = 1;
        player->buffs.bloodlust = 1;
      },
      true },
    { "invulnerable target", [&](action_t&) { t.invulnerable = 1; }, false },
    { "invulnerable target, harmless action",
      [&](action_t& a) {
        t.invulnerable = 1;
        a.harmful = false;
      },
      true },
    { "moving, instant spell", [&](action_t&) { player->moving = 1; }, true },
    { "moving, melee",
      [&](action_t& a) {
        player->moving = 1;
        a.range = 0;
      },
      false },
    { "moving, cast time",
      [&](action_t& a) {
        player->moving = 1;
        a.base_execute_time = 1.5;
      },
      false },
    { "moving, channelled",
      [&](action_t& a) {
        player->moving = 1;
        a.channeled = true;
      },
      false },
    { "moving wanted, standing", [](action_t& a) { a.moving = 1; }, false },
    { "moving wanted, moving",
      [&](action_t& a) {
        a.moving = 1;
        player->moving = 1;
      },
      true },
    { "vulnerable wanted, absent", [](action_t& a) { a.vulnerable = 1; }, false },
    { "vulnerable wanted, present",
      [&](action_t& a) {
        a.vulnerable = 1;
        t.vulnerable = 1;
      },
      true },
    { "invulnerable wanted, absent", [](action_t& a) { a.invulnerable = 1; }, false },
  };
  for (const case_t& c : cases)
  {
    sim.current_time = 1;
    // Cleared by hand because the health cases write it. The reset that follows must also take
    // down the invulnerable flag, or the harmful instant spell later in the table would be
    // refused. Mana left over from the cost cases does not matter: a new probe uses no resource.
    t.initial_health = 0;
    t.reset();
    player->moving = 0;
    player->buffs = {};
    // A new action each time, so no gate set by an earlier case is still closed.
    action_t* a = make("probe");
    c.setup(*a);
    EXPECT_EQ(a->ready(), c.ready) << c.what;
  }
}

TEST_F(action_test, a_time_window_of_options_opens_between_its_ends)
{
  action_t* a = make("fireball");
  a->parse_options(nullptr, "time>=10,time<=20");
  // Both ends belong to the window: 10 and 20 are ready, 5 and 25 are not.
  const std::pair<double, bool> cases[] = {
    { 5, false }, { 10, true }, { 15, true }, { 20, true }, { 25, false }
  };
  for (const auto& [now, ready] : cases)
  {
    sim.current_time = now;
    EXPECT_EQ(a->ready(), ready) << now;
  }
}

TEST_F(action_test, the_first_readiness_test_settles_an_empty_condition_once)
{
  action_t* a = make("fireball");
  // The cooldown is tested before the condition, so a failure here leaves the condition untouched.
  a->cooldown_ready = 10;
  EXPECT_FALSE(a->ready());
  EXPECT_EQ(a->if_state, -1);  // an earlier gate failed: not compiled yet
  a->cooldown_ready = 0;
  EXPECT_TRUE(a->ready());
  // 0 means settled, with no condition to evaluate.
  EXPECT_EQ(a->if_state, 0);
  a->reset();
  // A reset does not go back to -1, so the condition is not compiled again for every fight.
  EXPECT_EQ(a->if_state, 0);
}

TEST_F(action_test, sync_finds_a_later_action_at_the_first_reset_and_waits_for_it)
{
  action_t* a = make("fireball");
  // Parsing keeps only the partner's name. The partner does not exist yet at this point, which is
  // why the lookup waits for the reset.
  a->parse_options(nullptr, "sync=scorch");
  action_t* partner = make("scorch");
  a->reset();
  ASSERT_EQ(a->sync_action, partner);
  // Nothing on the action itself changes from here on: the partner's cooldown alone turns the
  // answer.
  EXPECT_TRUE(a->ready());
  partner->cooldown_ready = 5;
  EXPECT_FALSE(a->ready());
}

TEST_F(action_test, sync_lookups_that_cannot_work_end_the_run_at_the_first_reset)
{
  struct case_t
  {
    const char* what;
    std::vector<std::pair<const char*, const char*>> actions;  // name, sync
  };
  // In the last case the action that is reset is not part of the loop: fireball leads to scorch,
  // which goes to blast and back to scorch. A search that only watched for its own starting point
  // would never end there.
  const case_t cases[] = {
    { "no such action", { { "fireball", "frostbolt" } } },
    { "itself", { { "fireball", "fireball" } } },
    { "a loop of two", { { "fireball", "scorch" }, { "scorch", "fireball" } } },
    { "a loop behind the partner",
      { { "fireball", "scorch" }, { "scorch", "blast" }, { "blast", "scorch" } } },
  };
  for (const case_t& c : cases)
  {
    // Every case gets its own simulation, because partners are found by name and an action left
    // from an earlier case could be found instead.
    sim_t s;
    s.rng = rng_t::create(&s, "global", RNG_KIND_SFMT);
    player_t* p = new test_player_t(&s, "Bea");
    p->initialized = 1;
    std::vector<action_t*> built;
    for (const auto& [name, sync] : c.actions)
    {
      // All actions of the case are built before the reset, so a failure comes from the links
      // between them and not from the order of construction.
      built.push_back(new probe_action_t(p, name));
      built.back()->sync_str = sync;
    }
    // Only the first action is reset; following the links has to find a loop further on.
    captured_t stopped = capture_stop([&] { built.front()->reset(); });
    EXPECT_EQ(stopped.status, 1) << c.what;
    // A search backwards from position 0 can match only at the start, so this tests that the
    // message begins with the program's name.
    EXPECT_EQ(stopped.out.rfind("quillbex: ", 0), 0u) << c.what;
  }
}

TEST_F(action_test, a_missing_sync_partner_names_both_actions)
{
  action_t* a = make("fireball");
  // Writes the field that the "sync=" option fills, without going through the parser.
  a->sync_str = "frostbolt";
  captured_t c = capture_stop([&] { a->reset(); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out,
            "quillbex: Unable to find sync action 'frostbolt' for primary action 'fireball'\n");
}

TEST_F(action_test, reset_clears_the_fight_state_and_the_observer)
{
  action_t* watched = nullptr;
  action_t* a = make("fireball");
  // The observer is the address of the test's pointer. The action writes through it, so the
  // pointer must outlive the action's last reset or execution.
  a->observer = &watched;
  watched = a;
  // Every field gets a value other than its cleared one, so a field that the reset skips shows up
  // below.
  a->result = RESULT_CRIT;
  a->ticking = 1;
  a->current_tick = 2;
  a->added_ticks = 1;
  a->cooldown_ready = 9;
  a->duration_ready = 8;
  a->stats->last_execute = 4;
  a->reset();
  EXPECT_EQ(a->result, RESULT_NONE);
  EXPECT_EQ(a->ticking, 0);
  EXPECT_EQ(a->current_tick, 0);
  EXPECT_EQ(a->added_ticks, 0);
  EXPECT_EQ(a->cooldown_ready, 0);
  EXPECT_EQ(a->duration_ready, 0);
  EXPECT_EQ(watched, nullptr);
  // -1 stands for "not executed yet"; 0 would be a real time at the start of a fight.
  EXPECT_EQ(a->stats->last_execute, -1);

  a->secondary = true;
  // The reset above left -1, so the 4 is put back to show that this one does not touch it.
  a->stats->last_execute = 4;
  a->reset();
  EXPECT_EQ(a->stats->last_execute, 4);  // a secondary action leaves the record alone
}

// ---------------------------------------------------------------------------
// Ranks and costs
// ---------------------------------------------------------------------------

namespace
{
// Each row holds level, rank, lowest and highest hit, tick damage and cost, from the highest level
// down, and a row of zeros ends the table. Ranks 12 and 11 both need level 60: the higher one
// stands first and is taken unless the other is asked for. A cost of 0.19 is a fraction of base
// mana, one of 425 is in points.
const rank_t example_ranks[] = {
  { 78, 16, 888, 1132, 0, 0.19 }, { 74, 15, 783, 997, 0, 0.19 }, { 70, 14, 717, 913, 0, 0.19 },
  { 66, 13, 633, 805, 0, 425 },   { 60, 12, 596, 760, 0, 410 },  { 60, 11, 561, 715, 0, 395 },
  { 0, 0, 0, 0, 0, 0 },
};
}  // namespace

TEST_F(action_test, init_rank_takes_the_highest_rank_the_level_allows_or_the_one_asked_for)
{
  struct case_t
  {
    int level;
    int rank_option;
    int rank;
    double dd_min, cost;
  };
  // Level 77 misses the row for 78 and takes the one for 74; level 68 falls to the row for 66,
  // whose cost is a flat 425. With 3000 base mana the fraction comes to 0.19 x 3000 = 570. A rank
  // that is asked for wins over a higher one the level would allow.
  const case_t cases[] = {
    { 80, -1, 16, 888, 0.19 * 3000 }, { 78, -1, 16, 888, 0.19 * 3000 },
    { 77, -1, 15, 783, 0.19 * 3000 }, { 68, -1, 13, 633, 425 },
    { 60, -1, 12, 596, 410 },         { 60, 11, 11, 561, 395 },
    { 80, 13, 13, 633, 425 },
  };
  player->resource_base[RESOURCE_MANA] = 3000;
  for (const case_t& c : cases)
  {
    player->level = c.level;
    action_t* a = make("fireball", SCHOOL_FIRE, RESOURCE_MANA);
    a->rank_index = c.rank_option;
    const rank_t* row = a->init_rank(example_ranks, 42833);
    // The row is read on the next line, so a null answer must end the test here.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->rank, c.rank) << c.level << " " << c.rank_option;
    EXPECT_DOUBLE_EQ(a->base_dd_min, c.dd_min);
    EXPECT_DOUBLE_EQ(a->base_dd_max, row->dd_max);
    EXPECT_DOUBLE_EQ(a->base_cost, c.cost);
    // The second argument of init_rank ends up as the action's id.
    EXPECT_EQ(a->id, 42833);
  }
  EXPECT_DOUBLE_EQ(example_ranks[0].cost, 0.19);  // the shared table is never written
}

TEST_F(action_test, init_rank_with_no_fitting_row_reports_to_the_output_file_and_ends_the_run)
{
  // Holds nothing but the ending row, so it offers no rank at any level.
  const rank_t empty[] = { { 0, 0, 0, 0, 0, 0 } };
  struct case_t
  {
    int level;
    int rank_option;
    const rank_t* ranks;
  };
  // A rank that is not in the table, a level below the lowest row (59 against 60), an empty table
  // and no table at all: the four end in the same way.
  const case_t cases[] = {
    { 60, 17, example_ranks },
    { 59, -1, example_ranks },
    { 80, -1, empty },
    { 80, -1, nullptr },
  };
  for (const case_t& c : cases)
  {
    capture_output();
    player->level = c.level;
    action_t* a = make("fireball", SCHOOL_FIRE, RESOURCE_MANA);
    a->rank_index = c.rank_option;
    EXPECT_EQ(capture_stop([&] { a->init_rank(c.ranks, 1); }).status, 1);
    // This message goes to the simulation's output file, unlike the one for a failed sync, which
    // capture_stop picks up itself.
    EXPECT_EQ(file_text(sim.output_file), "Ann unable to find valid rank for fireball\n");
  }
}

TEST_F(action_test, only_mana_costs_below_one_are_fractions_of_base_mana)
{
  // A cost of 0.5 is the test: for mana it is 0.5 x 2000 = 1000, for rage it stays half a point.
  const rank_t ranks[] = { { 1, 1, 10, 20, 5, 0.5 }, { 0, 0, 0, 0, 0, 0 } };
  player->resource_base[RESOURCE_MANA] = 2000;
  action_t* mana = make("a", SCHOOL_FIRE, RESOURCE_MANA);
  action_t* rage = make("b", SCHOOL_PHYSICAL, RESOURCE_RAGE);
  mana->init_rank(ranks, 0);
  rage->init_rank(ranks, 0);
  EXPECT_DOUBLE_EQ(mana->base_cost, 1000);
  EXPECT_DOUBLE_EQ(rage->base_cost, 0.5);
  // The fifth column is the tick damage.
  EXPECT_DOUBLE_EQ(mana->base_td_init, 5);

  // a cost of exactly 1 is one point of mana, not all of the base mana
  const rank_t one[] = { { 1, 1, 10, 20, 5, 1 }, { 0, 0, 0, 0, 0, 0 } };
  action_t* cheap = make("c", SCHOOL_FIRE, RESOURCE_MANA);
  cheap->init_rank(one, 0);
  EXPECT_DOUBLE_EQ(cheap->base_cost, 1);
}

TEST_F(action_test, two_players_pay_their_own_fraction_of_their_base_mana)
{
  player_t* other = new test_player_t(&sim, "Bea");
  other->initialized = 1;
  // The same row gives 0.19 x 3000 = 570 to one player and 0.19 x 5000 = 950 to the other. Each
  // action keeps its own result, so the order in which the two take their rank does not matter.
  player->resource_base[RESOURCE_MANA] = 3000;
  other->resource_base[RESOURCE_MANA] = 5000;
  action_t* a = make("fireball", SCHOOL_FIRE, RESOURCE_MANA);
  action_t* b = new probe_action_t(other, "fireball", SCHOOL_FIRE, RESOURCE_MANA);
  a->init_rank(example_ranks, 0);
  b->init_rank(example_ranks, 0);
  EXPECT_DOUBLE_EQ(a->cost(), 570);
  EXPECT_DOUBLE_EQ(b->cost(), 950);
}

TEST_F(action_test, cost_takes_the_mana_reductions_in_order_and_never_goes_below_zero)
{
  struct case_t
  {
    int resource;
    double reduction;
    int power_infusion;
    double cost;
  };
  // The flat reduction comes off first and the fifth after it: (400 - 100) x 0.8 = 240, where the
  // other order would give 220. A reduction of 500 would go below zero and ends at 0. Rage takes
  // neither.
  const case_t cases[] = {
    { RESOURCE_MANA, 0, 0, 400 }, { RESOURCE_MANA, 100, 0, 300 }, { RESOURCE_MANA, 100, 1, 240 },
    { RESOURCE_MANA, 0, 1, 320 }, { RESOURCE_MANA, 500, 1, 0 },   { RESOURCE_RAGE, 100, 1, 400 },
  };
  for (const case_t& c : cases)
  {
    action_t* a = make("probe", SCHOOL_FIRE, c.resource);
    a->base_cost = 400;
    // Both buffs are written in every case, so none carries over from the one before.
    player->buffs.mana_cost_reduction = c.reduction;
    player->buffs.power_infusion = c.power_infusion;
    EXPECT_DOUBLE_EQ(a->cost(), c.cost)
      << c.resource << " " << c.reduction << " " << c.power_infusion;
  }
}

TEST_F(action_test, consume_resource_charges_the_player_and_the_record)
{
  action_t* a = make("fireball", SCHOOL_FIRE, RESOURCE_MANA);
  a->base_cost = 250;
  player->resource_current[RESOURCE_MANA] = 1000;
  // One call has to agree in three places: the action remembers what it paid, the player loses it
  // and the shared record adds it up.
  a->consume_resource();
  EXPECT_DOUBLE_EQ(a->resource_consumed, 250);
  EXPECT_DOUBLE_EQ(player->resource_current[RESOURCE_MANA], 750);
  EXPECT_DOUBLE_EQ(a->stats->resource_consumed, 250);
}

// ---------------------------------------------------------------------------
// The player's and the target's contributions
// ---------------------------------------------------------------------------

TEST_F(action_test, player_damage_buffs_apply_by_school_and_never_to_guardians)
{
  struct case_t
  {
    const char* what;
    int school;
    std::function<void()> setup;
    double multiplier;
  };
  // Sanctified retribution and ferocious inspiration are one kind of bonus, so together they give
  // 1.03 and not 1.03 x 1.03. Tricks of the trade holds a percentage: 15 becomes 1.15. Different
  // kinds multiply: 1.15 x 1.03 x 1.1 is about 1.303.
  const case_t cases[] = {
    { "none", SCHOOL_FIRE, [] {}, 1 },
    { "shadow form on shadow", SCHOOL_SHADOW, [&] { player->buffs.shadow_form = 1; }, 1.15 },
    { "shadow form on fire", SCHOOL_FIRE, [&] { player->buffs.shadow_form = 1; }, 1 },
    { "hysteria on physical", SCHOOL_PHYSICAL, [&] { player->buffs.hysteria = 1; }, 1.2 },
    { "hysteria on bleed", SCHOOL_BLEED, [&] { player->buffs.hysteria = 1; }, 1 },
    { "sanctified and ferocious once", SCHOOL_FIRE,
      [&] {
        sim.auras.sanctified_retribution = 1;
        player->buffs.ferocious_inspiration = 1;
      },
      1.03 },
    { "tricks of the trade", SCHOOL_FIRE, [&] { player->buffs.tricks_of_the_trade = 15; }, 1.15 },
    { "all on shadow", SCHOOL_SHADOW,
      [&] {
        player->buffs.shadow_form = 1;
        player->buffs.ferocious_inspiration = 1;
        player->buffs.tricks_of_the_trade = 10;
      },
      1.15 * 1.03 * 1.1 },
  };
  for (const case_t& c : cases)
  {
    // Buffs sit on the player and auras on the simulation, so both are emptied or a case would
    // inherit the last one's bonus.
    player->buffs = {};
    sim.auras = {};
    c.setup();
    action_t* a = make("probe", c.school);
    a->player_buff();
    EXPECT_NEAR(a->player_multiplier, c.multiplier, 1e-12) << c.what;
  }

  // The last argument makes the pet a guardian. It carries the buff itself, which would give a
  // player 1.15, and still comes out at exactly 1.
  pet_t* guardian = new pet_t(&sim, player, "spirit", true);
  guardian->initialized = 1;
  guardian->buffs.tricks_of_the_trade = 15;
  action_t* g = new probe_action_t(guardian, "bite");
  g->player_buff();
  EXPECT_DOUBLE_EQ(g->player_multiplier, 1);
}

TEST_F(action_test, player_buff_reads_penetration_by_school_and_powers_where_they_count)
{
  player->attack_penetration = 0.2;
  player->spell_penetration = 50;
  player->attack_power = 3000;
  player->spell_power[SCHOOL_FIRE] = 1500;
  // Physical actions read the attack penetration, a fraction, and fire reads the spell
  // penetration, in points of resistance. A bleed reads neither.
  const std::pair<int, double> penetration[] = { { SCHOOL_PHYSICAL, 0.2 },
                                                 { SCHOOL_BLEED, 0 },
                                                 { SCHOOL_FIRE, 50 } };
  for (const auto& [school, expected] : penetration)
  {
    action_t* a = make("probe", school);
    a->player_buff();
    EXPECT_DOUBLE_EQ(a->player_penetration, expected) << school;
  }

  action_t* a = make("probe", SCHOOL_FIRE);
  a->player_buff();
  // The player has both powers, but the action's multipliers are still 0, so neither is picked up.
  EXPECT_DOUBLE_EQ(a->player_spell_power, 0);
  EXPECT_DOUBLE_EQ(a->player_attack_power, 0);
  a->base_spell_power_multiplier = 1;
  a->base_attack_power_multiplier = 1;
  // The same action is asked a second time: player_buff works its values out afresh and picks up
  // the multipliers set since the first call.
  a->player_buff();
  EXPECT_DOUBLE_EQ(a->player_spell_power, 1500);
  EXPECT_DOUBLE_EQ(a->player_attack_power, 3000);
}

TEST_F(action_test, target_debuffs_of_one_kind_count_once)
{
  struct case_t
  {
    const char* what;
    int school;
    std::function<void(target_t::debuff_t&)> setup;
    double multiplier, adder, penetration;
  };
  // Debuffs of one kind give their bonus once: 1.04 for frenzy with savage combat, 1.3 for mangle
  // with trauma, 1.13 for the two at 13. Different kinds multiply: 1.04 x 1.3 = 1.352. Only the
  // curse brings the 88 penetration, and hemorrhage is a flat 75 added to the hit, not a factor.
  const case_t cases[] = {
    { "blood frenzy and savage combat", SCHOOL_PHYSICAL,
      [](target_t::debuff_t& d) { d.blood_frenzy = d.savage_combat = 1; }, 1.04, 0, 0 },
    { "mangle and trauma on a bleed", SCHOOL_BLEED,
      [](target_t::debuff_t& d) { d.mangle = d.trauma = 1; }, 1.3, 0, 0 },
    { "mangle on physical", SCHOOL_PHYSICAL, [](target_t::debuff_t& d) { d.mangle = 1; }, 1, 0, 0 },
    { "frenzy and mangle on a bleed", SCHOOL_BLEED,
      [](target_t::debuff_t& d) { d.blood_frenzy = d.mangle = 1; }, 1.04 * 1.3, 0, 0 },
    { "curse of elements and earth and moon", SCHOOL_ARCANE,
      [](target_t::debuff_t& d) { d.curse_of_elements = d.earth_and_moon = 13; }, 1.13, 0, 88 },
    { "earth and moon alone", SCHOOL_NATURE, [](target_t::debuff_t& d) { d.earth_and_moon = 4; },
      1.04, 0, 0 },
    { "curse of elements on physical", SCHOOL_PHYSICAL,
      [](target_t::debuff_t& d) { d.curse_of_elements = 13; }, 1, 0, 0 },
    { "hemorrhage adds to physical", SCHOOL_PHYSICAL,
      [](target_t::debuff_t& d) { d.hemorrhage = 75; }, 1, 75, 0 },
    { "hemorrhage ignores bleeds", SCHOOL_BLEED, [](target_t::debuff_t& d) { d.hemorrhage = 75; },
      1, 0, 0 },
  };
  for (const case_t& c : cases)
  {
    // Clears the debuffs of the case before; without it they would pile up through the table.
    sim.target->reset();
    c.setup(sim.target->debuffs);
    action_t* a = make("probe", c.school);
    a->target_debuff(DMG_DIRECT);
    EXPECT_NEAR(a->target_multiplier, c.multiplier, 1e-12) << c.what;
    EXPECT_DOUBLE_EQ(a->target_dd_adder, c.adder) << c.what;
    EXPECT_DOUBLE_EQ(a->target_penetration, c.penetration) << c.what;
  }
}

TEST_F(action_test, target_debuff_adds_crit_hit_hunters_mark_and_doubles_for_vulnerable)
{
  target_t& t = *sim.target;
  t.reset();
  t.debuffs.totem_of_wrath = 1;
  t.debuffs.winters_grasp = 1;
  t.debuffs.hunters_mark = 500;
  t.debuffs.curse_of_elements = 13;
  t.vulnerable = 1;
  // Fire, so that the curse of elements counts and its 1.13 can be doubled.
  action_t* a = make("probe", SCHOOL_FIRE);
  // Set so that a missing hunter's mark below comes from the player's position, not from an action
  // that uses no attack power.
  a->base_attack_power_multiplier = 1;
  a->target_debuff(DMG_OVER_TIME);
  EXPECT_DOUBLE_EQ(a->target_crit, 0.03);
  EXPECT_DOUBLE_EQ(a->target_hit, 0.02);
  EXPECT_DOUBLE_EQ(a->target_attack_power, 0);  // only at range
  // 1.13 from the curse, then twice that for the vulnerable target.
  EXPECT_NEAR(a->target_multiplier, 2.26, 1e-12);

  // Only the position changes between the two calls, and with it the 500 attack power appears.
  player->position = POSITION_RANGED;
  a->target_debuff(DMG_DIRECT);
  EXPECT_DOUBLE_EQ(a->target_attack_power, 500);
  // Reading a debuff also books its uptime, so the calls above have counted the totem as up.
  EXPECT_GT(t.uptimes.totem_of_wrath->up, 0u);
}

// ---------------------------------------------------------------------------
// Totals and damage
// ---------------------------------------------------------------------------

TEST_F(action_test, total_power_adds_only_the_powers_whose_multiplier_is_above_zero)
{
  struct case_t
  {
    double spell_multiplier, attack_multiplier, power;
  };
  // The spell side is (900 + 100) x 1.1 = 1100. The attack side is (1500 + 500) x 0.5 x 1.2 = 1200
  // at half weight, so the last case totals 2300.
  const case_t cases[] = { { 0, 0, 0 },
                           { 1, 0, 1000 * 1.1 },
                           { 0, 1, 2000 * 1.2 },
                           { 1, 0.5, 1000 * 1.1 + 2000 * 0.5 * 1.2 } };
  action_t* a = make("probe");
  a->player_spell_power = 900;
  a->base_spell_power = 100;
  a->player_attack_power = 1500;
  a->target_attack_power = 500;
  a->player_spell_power_multiplier = 1.1;
  a->player_attack_power_multiplier = 1.2;
  for (const case_t& c : cases)
  {
    a->base_spell_power_multiplier = c.spell_multiplier;
    a->base_attack_power_multiplier = c.attack_multiplier;
    EXPECT_NEAR(a->total_power(), c.power, 1e-9) << c.spell_multiplier << c.attack_multiplier;
  }
}

TEST_F(action_test, a_crit_meta_gem_multiplies_the_whole_crit)
{
  action_t* a = make("probe");
  a->base_crit_bonus = 0.5;
  a->player_crit_multiplier = 1.03;
  // The gem scales the whole crit and not just the bonus: 1.5 x 1.03 = 1.545 leaves a bonus of
  // 0.545, where scaling the bonus alone would give 0.515.
  EXPECT_NEAR(a->total_crit_bonus(), 1.5 * 1.03 - 1, 1e-12);
  a->player_crit_bonus_multiplier = 2;
  // The bonus multiplier comes last and doubles the finished bonus to 1.09.
  EXPECT_NEAR(a->total_crit_bonus(), 2 * (1.5 * 1.03 - 1), 1e-12);
}

TEST_F(action_test, direct_damage_follows_the_formula_for_each_result)
{
  struct case_t
  {
    int result;
    double expected;
  };
  // (1000 base + 50 adder + 2000 power x 0.5) x 1.2 x 1.1 + 30 + 20
  const double hit = (1000 + 50 + 2000 * 0.5) * 1.2 * 1.1 + 30 + 20;
  // The hit is 2050 x 1.32 + 50 = 2756. The flat 30 and 20 come after the multipliers, so they are
  // not scaled, but a crit (4134) and a glance (2067) do scale them. A block takes its 300 off at
  // the end and leaves 2456.
  const case_t cases[] = {
    { RESULT_HIT, hit },         { RESULT_CRIT, hit * 1.5 }, { RESULT_GLANCE, hit * 0.75 },
    { RESULT_BLOCK, hit - 300 }, { RESULT_NONE, hit },
  };
  // The target can block in every case; only the block result may use it, which the blocked damage
  // at the end checks.
  sim.target->block = 300;
  for (const case_t& c : cases)
  {
    action_t* a = make("probe");
    a->base_dd_min = 900;
    a->base_dd_max = 1100;  // "average_range" is on by default: the midpoint
    a->base_dd_adder = 50;
    a->direct_power_mod = 0.5;
    a->base_spell_power_multiplier = 1;
    a->player_spell_power = 2000;
    a->base_dd_multiplier = 1.2;
    a->player_multiplier = 1.1;
    a->player_dd_adder = 30;
    a->target_dd_adder = 20;
    a->base_crit_bonus = 0.5;
    a->result = c.result;
    EXPECT_NEAR(a->calculate_direct_damage(), c.expected, 1e-9) << c.result;
    // Asks twice on purpose: a second call must give the same damage, with nothing added up from
    // the first.
    EXPECT_DOUBLE_EQ(a->direct_dmg, a->calculate_direct_damage());
    EXPECT_DOUBLE_EQ(a->blocked_dmg, c.result == RESULT_BLOCK ? 300 : 0);
  }
}

TEST_F(action_test, a_block_larger_than_the_hit_leaves_nothing_and_books_the_whole_block)
{
  action_t* a = make("probe");
  // Equal ends fix the damage at 200, so the result does not depend on how the range is drawn.
  a->base_dd_min = a->base_dd_max = 200;
  a->result = RESULT_BLOCK;
  sim.target->block = 300;
  EXPECT_DOUBLE_EQ(a->calculate_direct_damage(), 0);
  // The record takes the target's full 300, not the 200 that the hit had to give.
  EXPECT_DOUBLE_EQ(a->blocked_dmg, 300);
}

TEST_F(action_test, zero_base_damage_ignores_weapon_and_power)
{
  // Type, damage and swing time. Weapon, power and adder are all set to values that would show,
  // while the base damage stays 0 and has to switch them all off.
  weapon_t sword(WEAPON_SWORD, 500, 2.6);
  action_t* a = make("probe", SCHOOL_PHYSICAL);
  a->weapon = &sword;
  a->direct_power_mod = 1;
  a->base_attack_power_multiplier = 1;
  a->player_attack_power = 5000;
  a->base_dd_adder = 100;
  a->result = RESULT_HIT;
  EXPECT_DOUBLE_EQ(a->calculate_direct_damage(), 0);
  EXPECT_DOUBLE_EQ(a->direct_dmg, 0);
}

TEST_F(action_test, resistance_removes_its_share_unless_the_action_is_binary)
{
  sim.target->resistance[SCHOOL_FIRE] = 100;  // 100 / (5 x 80) = 0.25
  action_t* a = make("probe", SCHOOL_FIRE);
  // Without this flag no resistance would be looked up at all.
  a->may_resist = true;
  a->base_dd_min = a->base_dd_max = 1000;
  a->result = RESULT_HIT;
  EXPECT_DOUBLE_EQ(a->calculate_direct_damage(), 750);
  EXPECT_DOUBLE_EQ(a->resisted_dmg, 250);
  // The same action again, so this also checks that the resisted 250 of the last call is cleared
  // and not left standing.
  a->binary = true;
  EXPECT_DOUBLE_EQ(a->calculate_direct_damage(), 1000);
  EXPECT_DOUBLE_EQ(a->resisted_dmg, 0);
}

TEST_F(action_test, weapon_damage_by_normalisation_and_hand)
{
  // The slot and the two flags each change one part of the formula that the loop works out again
  // on its own.
  struct case_t
  {
    const char* what;
    bool normalize_damage, normalize_speed;
    int slot;
    double multiplier;
  };
  const case_t cases[] = {
    { "plain", false, false, SLOT_MAIN_HAND, 1 },
    { "normalised damage", true, false, SLOT_MAIN_HAND, 1 },
    { "normalised speed", false, true, SLOT_MAIN_HAND, 1 },
    { "off hand", false, false, SLOT_OFF_HAND, 1 },
    { "half share", false, false, SLOT_MAIN_HAND, 0.5 },
    { "no share", false, false, SLOT_MAIN_HAND, 0 },
  };
  for (const case_t& c : cases)
  {
    weapon_t dagger(WEAPON_DAGGER, 140, 1.4);
    dagger.slot = c.slot;
    action_t* a = make("probe", SCHOOL_PHYSICAL);
    a->weapon = &dagger;
    a->weapon_multiplier = c.multiplier;
    a->normalize_weapon_damage = c.normalize_damage;
    a->normalize_weapon_speed = c.normalize_speed;
    a->base_attack_power_multiplier = 1;
    a->player_attack_power = 1400;
    // Normalised damage is rescaled to a 2.8 s swing: 140 x 2.8 / 1.4 = 280.
    double d = c.normalize_damage ? 140 * 2.8 / 1.4 : 140;
    double s = c.normalize_speed ? dagger.normalized_weapon_speed() : 1.4;
    // Plain: 140 + 1400 x 1.4 / 14 = 280. With normalised damage the first part doubles and the
    // sum is 420; a share of 0.5 cuts the plain one to 140.
    double expected = c.multiplier * (d + 1400 * s / 14);
    // The off hand halves the whole sum, attack power included.
    if (c.slot == SLOT_OFF_HAND)
      expected *= 0.5;
    EXPECT_NEAR(a->calculate_weapon_damage(), expected, 1e-9) << c.what;
  }

  action_t* bare = make("probe", SCHOOL_PHYSICAL);
  // Without a weapon the answer is 0; the pointer may be null.
  EXPECT_DOUBLE_EQ(bare->calculate_weapon_damage(), 0);

  weapon_t broken(WEAPON_DAGGER, 140, 0);  // no swing time: nothing to normalise from
  bare->weapon = &broken;
  bare->normalize_weapon_damage = true;
  // The weapon's own 140 comes back unscaled, with no division by the zero swing time.
  EXPECT_DOUBLE_EQ(bare->calculate_weapon_damage(), 140);
}

TEST_F(action_test, tick_damage_takes_the_rank_value_power_and_crit)
{
  action_t* a = make("probe", SCHOOL_SHADOW);
  a->base_td_init = 200;
  a->tick_power_mod = 0.2;
  a->base_spell_power_multiplier = 1;
  a->player_spell_power = 1000;
  a->base_td_multiplier = 1.5;
  a->target_multiplier = 2;
  a->base_crit_bonus = 0.5;
  a->result = RESULT_HIT;
  // (200 + 200) x 1.5 x 2 = 1200, and the crit below makes it 1800.
  EXPECT_DOUBLE_EQ(a->calculate_tick_damage(), (1000 * 0.2 + 200) * 1.5 * 2);
  // The base stays the plain rank value; power and multipliers go into the result only.
  EXPECT_DOUBLE_EQ(a->base_td, 200);
  a->result = RESULT_CRIT;
  EXPECT_DOUBLE_EQ(a->calculate_tick_damage(), (1000 * 0.2 + 200) * 1.5 * 2 * 1.5);

  // Has power worth 1000 a tick but no rank value: as with direct damage, a base of 0 turns the
  // whole tick off.
  action_t* none = make("none", SCHOOL_SHADOW);
  none->tick_power_mod = 1;
  none->base_spell_power_multiplier = 1;
  none->player_spell_power = 1000;
  EXPECT_DOUBLE_EQ(none->calculate_tick_damage(), 0);
}

// ---------------------------------------------------------------------------
// Mitigation
// ---------------------------------------------------------------------------

TEST_F(action_test, armour_debuffs_of_one_kind_never_stack)
{
  target_t& t = *sim.target;
  t.armor = 10000;
  t.debuffs.sunder_armor = 0.2;
  t.debuffs.expose_armor = 0.2;
  t.debuffs.faerie_fire = 0.05;
  action_t* a = make("probe", SCHOOL_PHYSICAL);
  // Sunder and expose count as one fifth, then faerie fire takes its share of the rest: 10000 x
  // 0.8 x 0.95 = 7600. Stacked, the first two would leave 6080.
  EXPECT_DOUBLE_EQ(a->armor(), 10000 * 0.8 * 0.95);
}

TEST_F(action_test, mitigation_by_school_level_and_penetration)
{
  // K at level 80: 400 + 85 x (80 + 4.5 x 21)
  const double k80 = 400 + 85 * (80 + 4.5 * 21);
  // Penetration is a fraction of the armour in the physical cases and points of resistance in the
  // others.
  struct case_t
  {
    const char* what;
    int school;
    int player_level, target_level;
    double armor, penetration;
    int fire, frost;
    bool binary, may_resist;
    double fraction;
  };
  // K is 15232.5. Penetration can reach at most (armour + K) / 3: for 6000 that is 7077.5, more
  // than there is, so nothing is left; for 30000 it is 15077.5 and 14922.5 remain. Resistance is
  // divided by 5 x the player's level: (100 - 40) / 400 = 0.15. The floor is 0.02 for each level
  // the target is above and replaces a smaller fraction, but adds nothing to the 0.25.
  const case_t cases[] = {
    { "armour", SCHOOL_PHYSICAL, 80, 83, 10000, 0, 0, 0, false, true, 10000 / (10000 + k80) },
    { "no armour", SCHOOL_PHYSICAL, 80, 83, 0, 0, 0, 0, false, true, 0 },
    { "full penetration, armour below the cap", SCHOOL_PHYSICAL, 80, 83, 6000, 1, 0, 0, false, true,
      0 },
    { "full penetration, armour above the cap", SCHOOL_PHYSICAL, 80, 83, 30000, 1, 0, 0, false,
      true, (30000 - (30000 + k80) / 3) / (30000 - (30000 + k80) / 3 + k80) },
    { "cannot resist", SCHOOL_PHYSICAL, 80, 83, 10000, 0, 0, 0, false, false, 0 },
    { "bleed", SCHOOL_BLEED, 80, 83, 10000, 0, 0, 0, false, true, 0 },
    { "fire resistance", SCHOOL_FIRE, 80, 80, 0, 0, 100, 0, false, true, 0.25 },
    { "fire, penetrated", SCHOOL_FIRE, 80, 80, 0, 40, 100, 0, false, true, 0.15 },
    { "penetration above resistance", SCHOOL_FIRE, 80, 80, 0, 200, 100, 0, false, true, 0 },
    { "resistance above the cap", SCHOOL_FIRE, 80, 80, 0, 0, 1000, 0, false, true, 1 },
    { "frostfire takes the smaller", SCHOOL_FROSTFIRE, 80, 80, 0, 0, 50, 100, false, true,
      50 / 400.0 },
    { "level floor three above", SCHOOL_FIRE, 80, 83, 0, 0, 0, 0, false, true, 0.06 },
    { "level floor below resistance", SCHOOL_FIRE, 80, 83, 0, 0, 100, 0, false, true, 0.25 },
    { "binary has no floor", SCHOOL_FIRE, 80, 83, 0, 0, 0, 0, true, true, 0 },
    { "no floor against a lower target", SCHOOL_FIRE, 80, 78, 0, 0, 0, 0, false, true, 0 },
  };
  target_t& t = *sim.target;
  for (const case_t& c : cases)
  {
    // The reset comes first, then the case's values, so the reset cannot overwrite them.
    t.reset();
    t.armor = (int)c.armor;
    t.level = c.target_level;
    t.resistance[SCHOOL_FIRE] = c.fire;
    t.resistance[SCHOOL_FROST] = c.frost;
    player->level = c.player_level;
    action_t* a = make("probe", c.school);
    a->binary = c.binary;
    a->may_resist = c.may_resist;
    a->base_penetration = c.penetration;
    EXPECT_NEAR(a->resistance(), c.fraction, 1e-12) << c.what;
  }
}

TEST_F(action_test, armour_mitigation_stays_a_fraction_at_low_levels)
{
  target_t& t = *sim.target;
  t.armor = 10000;
  // Taking the 4.5 x 21 above as 4.5 x (level - 59) and carrying it below 59 would turn K
  // negative: at level 40 it is -3467.5, and 10000 / 6532.5 is above 1. The levels on both sides
  // of that border check that the extra term stops there.
  for (int level : { 0, 1, 20, 40, 58, 59 })
  {
    player->level = level;
    action_t* a = make("probe", SCHOOL_PHYSICAL);
    a->may_resist = true;
    double r = a->resistance();
    EXPECT_GT(r, 0) << level;
    EXPECT_LT(r, 1) << level;
  }
}

// One action asked again after its armour, penetration or level moved must
// answer as a fresh action does, and as before once they move back.
TEST_F(action_test, armour_mitigation_follows_every_change_of_its_inputs)
{
  target_t& t = *sim.target;
  t.reset();
  t.armor = 10000;
  t.level = 83;
  player->level = 80;
  // This one action lives through all steps, so a value it kept from an earlier step would show
  // against the new one.
  action_t* a = make("probe", SCHOOL_PHYSICAL);
  a->may_resist = true;
  struct step_t
  {
    const char* what;
    double sunder, penetration;
    int level;
  };
  // The second step repeats the first to ask with unchanged inputs. The last goes back to the
  // first one's values, after all three inputs have moved.
  const step_t steps[] = {
    { "first query", 0, 0, 80 },     { "asked again", 0, 0, 80 },
    { "sundered", 0.2, 0, 80 },      { "penetration", 0.2, 0.3, 80 },
    { "lower level", 0.2, 0.3, 70 }, { "back to the start", 0, 0, 80 },
  };
  for (const step_t& s : steps)
  {
    t.debuffs.sunder_armor = s.sunder;
    a->base_penetration = s.penetration;
    player->level = s.level;
    action_t* fresh = make("fresh", SCHOOL_PHYSICAL);
    fresh->may_resist = true;
    fresh->base_penetration = s.penetration;
    double expected = fresh->resistance();
    // Makes sure that the comparison below is not just zero against zero.
    EXPECT_GT(expected, 0) << s.what;
    // Exact equality, not nearness: the same inputs must give the very same number whether or not
    // the action was asked before.
    EXPECT_EQ(a->resistance(), expected) << s.what;
  }
}

// ---------------------------------------------------------------------------
// Execution
// ---------------------------------------------------------------------------

TEST_F(action_test, a_foreground_action_takes_the_executing_slot_and_the_global_cooldown)
{
  sim.current_time = 2;
  probe_action_t* a = make("fireball");
  // The probe's constructor makes it a background action, which would take neither the slot nor
  // the global cooldown.
  a->background = false;
  a->trigger_gcd = 1.5;
  a->base_execute_time = 2.5;
  a->schedule_execute();
  EXPECT_EQ(player->executing, a);
  // The global cooldown runs from the start of the cast: 2 + 1.5 = 3.5, a second before the cast
  // itself ends at 4.5.
  EXPECT_DOUBLE_EQ(player->gcd_ready, 3.5);
  ASSERT_NE(a->execute_event, nullptr);
  EXPECT_DOUBLE_EQ(a->time_to_execute, 2.5);

  probe_action_t* b = make("melee");
  // Scheduled while the first is still casting, which only a background action may do without
  // disturbing the slot.
  b->schedule_execute();
  EXPECT_EQ(player->executing, a);  // a background action leaves both alone
  EXPECT_DOUBLE_EQ(player->gcd_ready, 3.5);
}

TEST_F(action_test, a_hit_deals_books_and_puts_the_player_in_combat)
{
  probe_action_t* a = make("fireball");
  a->base_dd_min = a->base_dd_max = 1000;
  a->base_execute_time = 2;
  a->schedule_execute();
  drain();
  EXPECT_DOUBLE_EQ(sim.target->total_dmg, 1000);
  EXPECT_EQ(a->stats->num_executes, 1);
  EXPECT_EQ(a->stats->execute_results[RESULT_HIT].count, 1);
  EXPECT_DOUBLE_EQ(a->stats->execute_results[RESULT_HIT].total, 1000);
  // The cast time is booked with the execution, so damage per second of casting can be had from
  // the record.
  EXPECT_DOUBLE_EQ(a->stats->total_execute_time, 2);
  EXPECT_DOUBLE_EQ(player->iteration_dmg, 1000);
  // Nothing here sets this flag; landing the damage does.
  EXPECT_TRUE(player->in_combat);
}

TEST_F(action_test, a_miss_pays_books_zero_and_starts_its_cooldown_but_not_its_ticks)
{
  probe_action_t* a = make("corruption", SCHOOL_SHADOW, RESOURCE_MANA);
  // Only the result differs from an ordinary cast; cost, cooldown and ticks are all set, so each
  // can be seen to happen or not.
  a->chosen_result = RESULT_MISS;
  a->base_cost = 100;
  a->cooldown = 8;
  a->num_ticks = 3;
  a->base_tick_time = 3;
  a->base_td_init = 100;
  player->resource_current[RESOURCE_MANA] = 500;
  a->schedule_execute();
  std::vector<ran_t> ran = drain();
  EXPECT_EQ(count_named(ran, tick_event), 0);
  // A miss pays the full 100 of its 500 mana.
  EXPECT_DOUBLE_EQ(player->resource_current[RESOURCE_MANA], 400);
  EXPECT_EQ(a->stats->execute_results[RESULT_MISS].count, 1);
  // The miss is booked as a result with 0 damage, not left out of the record.
  EXPECT_DOUBLE_EQ(a->stats->execute_results[RESULT_MISS].min, 0);
  EXPECT_NEAR(a->cooldown_ready, 8, 1e-6);  // executed a moment after 0
  // The duration stays at 0, so once the cooldown is over nothing keeps the player from casting
  // again.
  EXPECT_DOUBLE_EQ(a->duration_ready, 0);
}

TEST_F(action_test, a_parry_starts_no_ticks_but_shares_its_duration)
{
  probe_action_t* a = make("rend", SCHOOL_BLEED);
  a->chosen_result = RESULT_PARRY;
  a->num_ticks = 5;
  a->base_tick_time = 3;
  a->execute();
  EXPECT_EQ(a->tick_event, nullptr);
  EXPECT_EQ(a->ticking, 0);
  // Unlike a miss, a parry does start the shared duration: 0.01 + 5 x 3 = 15.01, although not one
  // tick will come.
  EXPECT_DOUBLE_EQ(a->duration_ready, 0.01 + 15);
}

TEST_F(action_test, the_narrative_trace_names_the_player_action_and_target)
{
  capture_output();
  // Turns on the narrative lines; the capture has to be in place before the first of them is
  // written.
  sim.log = 1;
  probe_action_t* a = make("fireball");
  a->base_dd_min = a->base_dd_max = 4100;
  a->chosen_result = RESULT_CRIT;
  // Without a crit bonus the crit stays at 4100, so the number in the text is the one set above.
  a->base_crit_bonus = 0;
  a->execute();
  a->chosen_result = RESULT_DODGE;
  a->execute();
  // Read once, after both casts, so the hit and the dodge are looked for in the same text.
  std::string text = file_text(sim.output_file);
  EXPECT_NE(text.find("Ann performs fireball\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Ann fireball hits Fluffy Pillow for 4100 fire damage (crit)\n"),
            std::string::npos)
    << text;
  EXPECT_NE(text.find("Fluffy Pillow avoids fireball (dodge)\n"), std::string::npos) << text;
}

TEST_F(action_test, an_observer_holds_the_action_only_while_an_execute_is_pending)
{
  action_t* watched = nullptr;
  probe_action_t* a = make("fireball");
  a->observer = &watched;
  a->schedule_execute();
  // The pointer is filled when the execution is scheduled, not when it happens.
  EXPECT_EQ(watched, a);
  drain();
  EXPECT_EQ(watched, nullptr);
}

// ---------------------------------------------------------------------------
// Ticks
// ---------------------------------------------------------------------------

TEST_F(action_test, ticks_run_at_their_interval_and_end_with_the_last)
{
  struct case_t
  {
    bool tick_zero;
    std::vector<double> times;
  };
  const case_t cases[] = {
    { false, { 2, 4, 6 } }, { true, { 0, 2, 4, 6 } },  // the tick at zero is outside the count
  };
  for (const case_t& c : cases)
  {
    // A simulation for each case, so the clock starts at 0 again and the expected times hold for
    // both.
    sim_t s;
    s.rng = rng_t::create(&s, "global", RNG_KIND_SFMT);
    s.target->init();
    player_t* p = new test_player_t(&s, "Bea");
    p->initialized = 1;
    probe_action_t* a = new probe_action_t(p, "corruption", SCHOOL_SHADOW);
    a->num_ticks = 3;
    a->base_tick_time = 2;
    a->base_td_init = 100;
    a->tick_zero = c.tick_zero;
    a->execute();

    std::vector<double> times;
    // The tick at zero never goes through the wheel, so the loop below cannot see it and its time
    // is put in by hand.
    if (c.tick_zero)
      times.push_back(0);  // ran inside the execution
    EXPECT_EQ(a->ticking, 1);
    // drain() works on the fixture's simulation, so this one has its own loop. It lists every
    // event, which makes any event besides the expected ticks fail the size check.
    for (int guard = 0; guard < 100; guard++)
    {
      event_t* e = s.next_event();
      if (!e)
        break;
      s.current_time = e->time;
      times.push_back(e->time);
      e->execute();
      delete e;
    }
    ASSERT_EQ(times.size(), c.times.size()) << c.tick_zero;
    for (size_t i = 0; i < times.size(); i++)
      EXPECT_NEAR(times[i], c.times[i], 1e-6) << c.tick_zero << " tick " << i;
    // The tick at zero is outside the count of 3 but is booked like the others: 4 ticks and 400
    // damage in the second case.
    EXPECT_EQ(a->stats->num_ticks, (double)c.times.size());
    EXPECT_DOUBLE_EQ(s.target->total_dmg, 100.0 * c.times.size());
    EXPECT_EQ(a->ticking, 0);
    EXPECT_EQ(a->current_tick, 0);
    // The shared duration is 3 x 2 s and a hundredth more; the tick at zero does not lengthen it.
    EXPECT_NEAR(a->duration_ready, 0.01 + 6, 1e-12);
  }
}

TEST_F(action_test, a_bleed_counts_on_the_target_while_it_ticks)
{
  probe_action_t* a = make("rend", SCHOOL_BLEED);
  a->num_ticks = 2;
  a->base_tick_time = 3;
  a->base_td_init = 50;
  a->execute();
  // A counter that goes up with the first tick's scheduling and down after the last, so effects
  // that need a bleeding target can read it.
  EXPECT_EQ(sim.target->debuffs.bleeding, 1);
  drain();
  EXPECT_EQ(sim.target->debuffs.bleeding, 0);
}

TEST_F(action_test, recasting_running_ticks_ends_them_and_keeps_the_rolled_result)
{
  probe_action_t* a = make("rend", SCHOOL_BLEED);
  a->num_ticks = 5;
  a->base_tick_time = 3;
  a->base_td_init = 50;
  a->cooldown = 1;
  a->execute();
  // Kept so that the old tick can be told from the new one after the recast.
  event_t* first_tick = a->tick_event;
  ASSERT_NE(first_tick, nullptr);

  // The old ticks would run until 15, so at 1 the action is recast with its first tick still
  // pending.
  sim.current_time = 1;
  a->chosen_result = RESULT_CRIT;
  a->execute();
  // The cancelled event can still be read here: it stays on the wheel until its time comes, and
  // nothing has taken it off.
  EXPECT_TRUE(first_tick->canceled);
  EXPECT_NE(a->tick_event, first_tick);
  EXPECT_EQ(sim.target->debuffs.bleeding, 1);  // down with the old run, up with the new
  // ending the old ticks resets the action, but not what the new execution rolled
  EXPECT_EQ(a->result, RESULT_CRIT);
  EXPECT_EQ(a->stats->execute_results[RESULT_CRIT].count, 1);
  EXPECT_EQ(a->stats->execute_results[RESULT_NONE].count, 0);
  // The recast at 1 adds its own cooldown of 1. The reset on the way cleared the old value, and
  // the new one must be written after it.
  EXPECT_DOUBLE_EQ(a->cooldown_ready, 2);  // set afresh
  EXPECT_NEAR(a->duration_ready, 1 + 0.01 + 15, 1e-12);
}

TEST_F(action_test, a_channel_readies_its_player_only_at_its_last_tick)
{
  probe_action_t* a = make("mind_flay", SCHOOL_SHADOW);
  a->background = false;
  a->channeled = true;
  a->num_ticks = 3;
  a->base_tick_time = 1;
  a->base_td_init = 10;
  a->schedule_execute();

  // The wheel holds four events in turn, the cast and three ticks. These are the cast and the
  // first two ticks, and after each the channel still holds the player.
  for (int step = 0; step < 3; step++)
  {
    event_t* e = sim.next_event();
    ASSERT_NE(e, nullptr);
    sim.current_time = e->time;
    e->execute();
    delete e;
    EXPECT_EQ(player->channeling, a) << step;
    EXPECT_EQ(player->readying, nullptr) << step;
  }
  event_t* last = sim.next_event();
  ASSERT_NE(last, nullptr);
  sim.current_time = last->time;
  last->execute();
  delete last;
  // The last tick frees the player by scheduling the event with which it chooses again.
  EXPECT_NE(player->readying, nullptr);
  EXPECT_DOUBLE_EQ(a->duration_ready, 0);  // a channel shares no duration
}

TEST_F(action_test, a_cancelled_channel_leaves_its_player_unreadied)
{
  probe_action_t* a = make("mind_flay", SCHOOL_SHADOW);
  a->background = false;
  a->channeled = true;
  a->num_ticks = 3;
  a->base_tick_time = 1;
  a->base_td_init = 10;
  a->schedule_execute();
  // The first event is the cast; running it starts the channel, with its first tick pending.
  event_t* e = sim.next_event();
  sim.current_time = e->time;
  e->execute();
  delete e;
  ASSERT_EQ(player->channeling, a);

  // Saved first, because cancelling empties the action's own pointer while the event stays on the
  // wheel.
  event_t* pending = a->tick_event;
  a->cancel();
  EXPECT_TRUE(pending->canceled);
  EXPECT_EQ(player->channeling, nullptr);
  EXPECT_EQ(a->ticking, 0);
  EXPECT_EQ(a->tick_event, nullptr);
  std::vector<ran_t> ran = drain();
  EXPECT_TRUE(ran.empty());
  // Cancelling schedules nothing for the player, so it stays idle until something else readies it.
  EXPECT_EQ(player->readying, nullptr);
}

TEST_F(action_test, refresh_restarts_the_count_and_extend_adds_ticks_to_the_duration)
{
  probe_action_t* a = make("corruption", SCHOOL_SHADOW);
  a->num_ticks = 4;
  a->base_tick_time = 3;
  a->base_td_init = 10;
  a->execute();
  event_t* e = sim.next_event();
  sim.current_time = e->time;
  e->execute();  // first tick at 3, the next due at 6
  delete e;
  ASSERT_EQ(a->current_tick, 1);

  a->refresh_duration();
  EXPECT_EQ(a->current_tick, 0);
  // The pending tick keeps its time and becomes the first of four: 6, 9, 12 and 15.
  EXPECT_DOUBLE_EQ(a->duration_ready, 6 + 3 * 3);

  a->extend_duration(2);
  EXPECT_EQ(a->num_ticks, 6);
  EXPECT_EQ(a->added_ticks, 2);
  // Two more ticks of 3 s move the end from 15 to 21.
  EXPECT_DOUBLE_EQ(a->duration_ready, 15 + 6);

  // The extension still adds its tick, which the count at the end shows, but the shared duration
  // stays at 21.
  a->skip_duration_share = true;
  a->extend_duration(1);
  EXPECT_DOUBLE_EQ(a->duration_ready, 21);

  std::vector<ran_t> ran = drain();
  EXPECT_EQ(count_named(ran, tick_event), 7);  // the refreshed run of 4, extended by 3
}

// ---------------------------------------------------------------------------
// Travel
// ---------------------------------------------------------------------------

TEST_F(action_test, travel_time_is_distance_over_speed_and_nothing_travels_without_either)
{
  struct case_t
  {
    double distance, speed, time;
  };
  // the one that travels comes last: the clock only moves forward
  const case_t cases[] = { { 0, 20, 0 }, { 30, 0, 0 }, { 30, 20, 1.5 } };
  for (const case_t& c : cases)
  {
    player->distance = c.distance;
    probe_action_t* a = make("frostbolt", SCHOOL_FROST);
    a->travel_speed = c.speed;
    a->base_dd_min = a->base_dd_max = 500;
    a->execute();
    // The damage of an action without travel is dealt inside execute(), so no arrival is left for
    // the wheel to run.
    std::vector<ran_t> ran = drain();
    EXPECT_DOUBLE_EQ(a->time_to_travel, c.time);
    if (c.time == 0)
    {
      EXPECT_EQ(count_named(ran, travel_event), 0);
      EXPECT_TRUE(a->arrivals.empty());
    }
    else
    {
      // execute() is called directly, so the arrival is the only event there is. The size is
      // asserted because the next line reads the first entry.
      ASSERT_EQ(ran.size(), 1u);
      EXPECT_NEAR(ran[0].time, c.time, 1e-6);
      ASSERT_EQ(a->arrivals.size(), 1u);
      EXPECT_EQ(a->arrivals[0].first, RESULT_HIT);
      EXPECT_DOUBLE_EQ(a->arrivals[0].second, 500);
    }
  }
}

TEST_F(action_test, travel_variance_draws_from_the_action_travel_stream)
{
  sim_t s;
  // Makes a normal draw answer its mean, so a variance of 0.5 still gives the exact 30 / 20 = 1.5.
  s.average_gauss = 1;
  s.smooth_rng = 1;
  s.travel_variance = 0.5;
  s.rng = rng_t::create(&s, "global", RNG_KIND_SFMT);
  s.deterministic_rng = rng_t::create(&s, "global_deterministic", RNG_KIND_SFMT);
  player_t* p = new test_player_t(&s, "Bea");
  p->initialized = 1;
  p->distance = 30;
  probe_action_t* a = new probe_action_t(p, "frostbolt", SCHOOL_FROST);
  a->travel_speed = 20;
  // The stream is created by the first call of travel_time, not with the action.
  EXPECT_EQ(a->rng_travel, nullptr);
  EXPECT_DOUBLE_EQ(a->travel_time(), 1.5);  // the mean, with "average_gauss"
  ASSERT_NE(a->rng_travel, nullptr);
  EXPECT_EQ(a->rng_travel->name, "frostbolt_travel");
}

TEST_F(action_test, a_projectile_that_travels_always_arrives)
{
  // a draw clamped to 0, or a negative speed, must not lose the arrival
  player->distance = 30;
  probe_action_t* a = make("frostbolt", SCHOOL_FROST);
  // Taken as it is, this gives -1.5 s; the time has to come out above 0, because an action with no
  // time to travel schedules no arrival.
  a->travel_speed = -20;
  a->base_dd_min = a->base_dd_max = 500;
  a->execute();
  EXPECT_GT(a->time_to_travel, 0);
  drain();
  EXPECT_EQ(a->arrivals.size(), 1u);
}

// ---------------------------------------------------------------------------
// Cooldown and duration groups, cancellation
// ---------------------------------------------------------------------------

TEST_F(action_test, a_cooldown_group_makes_every_member_unready_and_never_shortens)
{
  // Two items with the same name fall into one cooldown group without being told; the third
  // action, of another name, must stay out of it.
  probe_action_t* trinket_a = make("use_item");
  probe_action_t* trinket_b = make("use_item");
  probe_action_t* other = make("fireball");
  trinket_a->cooldown = 120;
  trinket_b->cooldown = 60;
  trinket_a->harmful = trinket_b->harmful = false;

  // Only one member is used, yet its 120 s reach every member of the group.
  trinket_a->update_ready();
  EXPECT_DOUBLE_EQ(trinket_a->cooldown_ready, 120);
  EXPECT_DOUBLE_EQ(trinket_b->cooldown_ready, 120);
  EXPECT_DOUBLE_EQ(other->cooldown_ready, 0);
  EXPECT_FALSE(trinket_b->ready());

  sim.current_time = 10;
  // Its own cooldown would end at 10 + 60 = 70. A group keeps the later end, so using the short
  // one cannot free the long one early.
  trinket_b->update_ready();
  EXPECT_DOUBLE_EQ(trinket_a->cooldown_ready, 120);  // 70 is earlier: kept
  EXPECT_DOUBLE_EQ(trinket_b->cooldown_ready, 120);
}

TEST_F(action_test, a_duration_group_spans_actions_of_different_names)
{
  probe_action_t* a = make("curse_of_agony", SCHOOL_SHADOW);
  probe_action_t* b = make("curse_of_doom", SCHOOL_SHADOW);
  // By default the group is the action's own name; giving both the same group ties them together.
  a->duration_group = b->duration_group = "curse";
  a->num_ticks = 12;
  a->base_tick_time = 2;
  a->update_ready();
  // 12 x 2 s and a hundredth: the second curse is held back although it has never been cast.
  EXPECT_NEAR(b->duration_ready, 24.01, 1e-12);
  EXPECT_NEAR(a->duration_ready, 24.01, 1e-12);
  // The cast would land at 1.5, long before 24.01, so the running curse refuses it.
  b->base_execute_time = 1.5;
  EXPECT_FALSE(b->ready());
}

TEST_F(action_test, cancel_drops_pending_events_frees_the_slots_and_resets)
{
  probe_action_t* a = make("fireball");
  a->background = false;
  a->base_execute_time = 3;
  a->num_ticks = 2;
  a->base_tick_time = 1;
  a->base_td_init = 10;
  a->schedule_execute();
  // Scheduled by hand beside the cast, so that both kinds of event are pending when the action is
  // cancelled.
  a->schedule_tick();
  a->cooldown_ready = 30;
  // Both pointers are saved, since cancelling empties the action's own.
  event_t* execute = a->execute_event;
  event_t* tick = a->tick_event;
  ASSERT_EQ(player->executing, a);

  a->cancel();
  EXPECT_TRUE(execute->canceled);
  EXPECT_TRUE(tick->canceled);
  EXPECT_EQ(a->execute_event, nullptr);
  EXPECT_EQ(a->tick_event, nullptr);
  EXPECT_EQ(player->executing, nullptr);
  EXPECT_EQ(a->ticking, 0);
  // Cancelling includes a reset, so a running cooldown of 30 is lost with it.
  EXPECT_DOUBLE_EQ(a->cooldown_ready, 0);
  EXPECT_TRUE(drain().empty());
}

TEST_F(action_test, cancel_leaves_another_action_in_the_slots_alone)
{
  probe_action_t* a = make("fireball");
  probe_action_t* b = make("scorch");
  // Put in by hand, so the cancelled action holds neither slot and must check whose they are
  // before emptying them.
  player->executing = b;
  player->channeling = b;
  a->cancel();
  EXPECT_EQ(player->executing, b);
  EXPECT_EQ(player->channeling, b);
}

// ---------------------------------------------------------------------------
// Statistics and callbacks
// ---------------------------------------------------------------------------

TEST_F(action_test, update_time_books_time_without_a_result)
{
  action_t* a = make("fireball");
  // The two times differ, so a value booked under the wrong damage type would show.
  a->time_to_execute = 2.5;
  a->time_to_tick = 1.5;
  a->update_time(DMG_DIRECT);
  a->update_time(DMG_OVER_TIME);
  EXPECT_DOUBLE_EQ(a->stats->total_execute_time, 2.5);
  EXPECT_DOUBLE_EQ(a->stats->total_tick_time, 1.5);
  EXPECT_EQ(a->stats->num_executes, 0);
  EXPECT_EQ(a->stats->num_ticks, 0);
}

TEST_F(action_test, a_secondary_action_books_nothing_of_its_executions)
{
  probe_action_t* a = make("ignite");
  // The damage still reaches the target; only the count of executions is left to others.
  a->secondary = true;
  a->base_dd_min = a->base_dd_max = 100;
  a->execute();
  EXPECT_EQ(a->stats->num_executes, 0);
  EXPECT_DOUBLE_EQ(sim.target->total_dmg, 100);
}

TEST_F(action_test, damage_callbacks_run_last_registered_first_by_damage_type)
{
  std::vector<std::string> order;
  // The list is walked from its end, so B, registered after A, runs before it.
  player->direct_damage_callbacks.push_back(new tag_callback_t(player, &order, "direct A"));
  player->direct_damage_callbacks.push_back(new tag_callback_t(player, &order, "direct B"));
  player->tick_damage_callbacks.push_back(new tag_callback_t(player, &order, "tick damage"));
  player->tick_callbacks.push_back(new tag_callback_t(player, &order, "tick"));

  probe_action_t* a = make("immolate");
  a->base_dd_min = a->base_dd_max = 100;
  // One tick after the direct hit: the execution runs the first two callbacks, and the tick at 3
  // runs the damage callback before the plain tick callback.
  a->num_ticks = 1;
  a->base_tick_time = 3;
  a->base_td_init = 20;
  a->execute();
  drain();
  EXPECT_EQ(order, (std::vector<std::string> { "direct B", "direct A", "tick damage", "tick" }));
}

TEST_F(action_test, a_callback_registered_during_a_walk_runs_from_the_next_walk)
{
  // Adds to the very list that is being walked. Growing a vector can move its storage, so the walk
  // must not hold iterators or references into it across a trigger.
  struct registering_t : public action_callback_t
  {
    std::vector<std::string>* order;
    registering_t(player_t* p, std::vector<std::string>* o) : action_callback_t(p->sim, p), order(o)
    {
    }
    void trigger(action_t*) override
    {
      order->push_back("registering");
      listener->direct_damage_callbacks.push_back(new tag_callback_t(listener, order, "late"));
    }
  };
  std::vector<std::string> order;
  player->direct_damage_callbacks.push_back(new registering_t(player, &order));
  action_t* a = make("fireball");
  // assess_damage is called without an execution, so the result it reads has to be set by hand.
  a->result = RESULT_HIT;
  a->assess_damage(100, DMG_DIRECT);
  EXPECT_EQ(order, (std::vector<std::string> { "registering" }));
  order.clear();
  a->assess_damage(100, DMG_DIRECT);
  // The new callback is last in the list and so runs first. The second walk adds another one,
  // which does not run in that walk either.
  EXPECT_EQ(order, (std::vector<std::string> { "late", "registering" }));
}

// ---------------------------------------------------------------------------
// Class action tables
// ---------------------------------------------------------------------------

namespace
{
// A class with two talents and a table of three actions, one of them gated.
struct talented_player_t : public test_player_t
{
  // Each member is the number of ranks in one talent; they start at 0, so a new player has
  // neither.
  struct talents_t
  {
    int heavy_blow, quick_hands;
  } talents = {};
  using test_player_t::test_player_t;
};

// Keeps its option text, so the test can see that the table passed it on.
struct named_action_t : public probe_action_t
{
  std::string options;
  named_action_t(talented_player_t* p, const std::string& o)
    : probe_action_t(p, "named"), options(o)
  {
  }
};

// Its constructor takes no options, which is the form that make_plain_action builds.
struct plain_action_t : public probe_action_t
{
  explicit plain_action_t(talented_player_t* p) : probe_action_t(p, "plain") {}
};

typedef talented_player_t::talents_t TT;
// Each row holds the keyword, the talent it needs as a member pointer, that talent's name for the
// message, and the function that builds the action. Two null pointers mean that no talent is
// needed.
const action_row_t<talented_player_t, TT> talented_actions[] = {
  { "blow", &TT::heavy_blow, "heavy_blow", make_action<named_action_t> },
  { "jab", nullptr, nullptr, make_plain_action<plain_action_t> },
  { "blow", nullptr, nullptr, make_plain_action<plain_action_t> },  // never reached
};
}  // namespace

// The first row of the keyword wins; its talent must have a rank, or the run
// ends before anything is built.
TEST_F(action_test, class_table_finds_the_first_row_and_checks_its_talent)
{
  talented_player_t* p = new talented_player_t(&sim, "Tal");
  p->initialized = 1;
  // An unknown keyword answers null and does not end the run, so the caller can look elsewhere.
  EXPECT_EQ(find_action_row(p, p->talents, talented_actions, "missing"), nullptr);

  const auto* jab = find_action_row(p, p->talents, talented_actions, "jab");
  ASSERT_NE(jab, nullptr);
  // A plain row accepts the option text like the others and drops it.
  EXPECT_EQ(jab->create(p, "ignored")->name_str, "plain");

  // The third row would allow "blow" without a talent, but the search does not go on past the
  // first match.
  captured_t refused =
    capture_stop([&] { find_action_row(p, p->talents, talented_actions, "blow"); });
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out,
            "quillbex: Player Tal cannot use the blow action without the heavy_blow talent.\n");

  p->talents.heavy_blow = 1;
  const auto* blow = find_action_row(p, p->talents, talented_actions, "blow");
  // Compares addresses, since the third row has the same keyword.
  ASSERT_EQ(blow, &talented_actions[0]);
  // The cast is sound only because the first row builds this type, which the check above has made
  // sure of.
  auto* built = static_cast<named_action_t*>(blow->create(p, "power=2"));
  EXPECT_EQ(built->options, "power=2");
}
