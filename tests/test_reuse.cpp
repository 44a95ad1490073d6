// Reused turns' own checks: the self-check's fresh scan stops the run at a
// readiness test that lies about its false answer or changes the fight, a
// whole fight with such a test stops in the self-check build, and an
// ability's own gate goes first only where the trace does not show the
// order; and a kept statistic whose formula reads a field that counts no
// write stops the run there too.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

namespace
{
const std::string source_dir = QUILLBEX_SOURCE_DIR;

// A readiness test that only reads, but lies about its false answer: it
// says the answer holds until something happens, while the clock alone
// makes it pass from `opens_at` on.
struct lying_gate_t : public action_t
{
  double opens_at;

  lying_gate_t(player_t* p, double opens_at)
    : action_t(ACTION_OTHER, "lying_gate", p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false),
      opens_at(opens_at)
  {
    trigger_gcd = 1;
    harmful = false;
  }
  bool ready_reads_only() const override { return true; }
  bool ready() override { return sim->current_time >= opens_at || unready_until(INFINITY); }
  void execute() override { update_ready(); }
};

// A readiness test that says it only reads but draws from a random stream.
struct drawing_gate_t : public action_t
{
  explicit drawing_gate_t(player_t* p)
    : action_t(ACTION_OTHER, "drawing_gate", p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
  {
    harmful = false;
  }
  bool ready_reads_only() const override { return true; }
  bool ready() override { return sim->rng->roll(0.01) || unready_until(INFINITY); }
};

// A player of no class whose only action is the lying gate, opening at
// 4.55 s: between two regeneration ticks, whose events end a reused answer.
struct lying_player_t : public player_t
{
  lying_player_t(sim_t* sim, const std::string& name) : player_t(sim, MAGE, name) {}
  void init_base() override {}
  action_t* create_action(const std::string& name, const std::string& options) override
  {
    if (name == "lying_gate")
      return new lying_gate_t(this, 4.55);
    return player_t::create_action(name, options);
  }
};

// A test names the field of another player's records it reads, whose
// address the kept answer watches past the test: the field itself, never a
// value made from it on the way.
template <typename Field>
concept noted_as_read = requires(const action_t& a, Field&& f)
{
  a.reads_other(std::forward<Field>(f));
};
static_assert(noted_as_read<stat_input_t<int>&> && noted_as_read<const stat_input_t<int>&>);
static_assert(!noted_as_read<int> && !noted_as_read<const int&> &&
              !noted_as_read<stat_input_t<int>>);

struct reuse_check_test : public ::testing::Test
{
  sim_t sim;
  player_t* player = nullptr;

  void SetUp() override
  {
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    sim.target->init();
    player = new test_player_t(&sim, "Ann");
    player->init();
  }
};
}  // namespace

// The fresh scan finds the action the kept answer said was not ready, at
// the time the answer was reused, and the run stops naming both.
TEST_F(reuse_check_test, a_test_that_lies_about_how_long_it_holds_stops_the_run)
{
  new lying_gate_t(player, 4.0);
  sim.current_time = 6;
  EXPECT_EQ(capture_stop([&] { player->check_nothing_ready(3.5, "the kept scan"); }).status, -1);
  EXPECT_EQ(sim.current_time, 6);  // the scan ran at 3.5 s and left the clock as it was

  captured_t stop = capture_stop([&] { player->check_nothing_ready(4.25, "the turn counted on"); });
  EXPECT_EQ(stop.status, 1);
  EXPECT_EQ(stop.out, "quillbex: Reuse check: Ann's lying_gate is ready at 4.250000 s, where the "
                      "turn counted on said nothing was.\n");
}

TEST_F(reuse_check_test, a_test_that_changes_the_fight_stops_the_run)
{
  new drawing_gate_t(player);
  captured_t stop = capture_stop([&] { player->check_nothing_ready(2, "the kept scan"); });
  EXPECT_EQ(stop.status, 1);
  EXPECT_EQ(stop.out, "quillbex: Reuse check: the readiness test of Ann's drawing_gate changed "
                      "the fight at 2.000000 s.\n");
}

// The fresh scan leaves the notes of the scan being made as they were.
TEST_F(reuse_check_test, the_fresh_scan_leaves_the_notes_as_they_were)
{
  new lying_gate_t(player, 4.0);
  sim.reuse.notes.until = 1.5;
  sim.reuse.notes.health_low = 20;
  player->check_nothing_ready(3, "the kept scan");
  EXPECT_EQ(sim.reuse.notes.until, 1.5);
  EXPECT_EQ(sim.reuse.notes.health_low, 20);
}

// In a whole fight the lie is met at the first answer reused after the gate
// opened.  Only the self-check build checks in the fight; the others never
// notice.
TEST(reuse_check, a_fight_with_a_lying_test_stops_in_the_self_check_build)
{
#ifndef QUILLBEX_CHECK_REUSE
  GTEST_SKIP() << "a build with QUILLBEX_CHECK_REUSE checks the fight";
#endif
  sim_t sim;
  for (const char* token : { "optimal_raid=0", "max_time=20", "threads=1" })
    EXPECT_TRUE(option_t::parse_token(&sim, token)) << token;
  player_t* p = new lying_player_t(&sim, "Ann");
  p->action_list_str = "lying_gate";
  sim.report_progress = 0;
  sim.iterations = 1;
  captured_t stop = capture_stop([&] { sim.execute(); });
  EXPECT_EQ(stop.status, 1) << stop.out;
  EXPECT_EQ(count_of(stop.out, "quillbex: Reuse check: Ann's lying_gate is ready at 4."), 1)
    << stop.out;
}

// A player whose strength multiplier reads a plain field, which counts no
// write: the attack power kept before the field changed is stale.
struct plain_field_player_t : public test_player_t
{
  double fervour = 1;

  plain_field_player_t(sim_t* sim) : test_player_t(sim, "Bea") {}
  double composite_attribute_multiplier(int attr) const override
  {
    return player_t::composite_attribute_multiplier(attr) * fervour;
  }
};

TEST(reuse_check, a_kept_statistic_that_reads_a_plain_field_stops_in_the_self_check_build)
{
#ifndef QUILLBEX_CHECK_REUSE
  GTEST_SKIP() << "a build with QUILLBEX_CHECK_REUSE works kept values out again";
#endif
  sim_t sim;
  sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
  sim.deterministic_rng = rng_t::create(&sim, "global_deterministic", RNG_KIND_SFMT);
  plain_field_player_t* p = new plain_field_player_t(&sim);
  p->attribute_base[ATTR_STRENGTH] = 100;
  p->init();
  p->reset();
  p->attack_power_per_strength = 2;
  double before = p->composite_attack_power();
  p->fervour = 2;
  captured_t stop = capture_stop([&] { p->composite_attack_power(); });
  EXPECT_EQ(stop.status, 1) << stop.out;
  EXPECT_EQ(count_of(stop.out, string_printf("quillbex: Stat check: Bea's kept attack power is "
                                             "%.17g where its formula gives %.17g.",
                                             before, before + 100 * 2)),
            1)
    << stop.out;
}

// Under "debug" the trace shows every cost asked, so an ability's own gate
// no longer goes first: Shred waiting for Clearcasting, Hunger for Blood
// waiting for a bleed and a Mana Spring Totem already down ask their costs
// at every test.
TEST(reuse_check, own_gates_keep_the_list_order_under_debug)
{
  const struct
  {
    const char* example;
    const char* actions;
    const char* cost_line;
  } rows[] = {
    { "druid_feral_t8", "actions=auto_attack/shred,omen_of_clarity=1", "action_t::cost: shred " },
    { "rogue_assassination_t8", "actions=auto_attack/hunger_for_blood/mutilate",
      "action_t::cost: hunger_for_blood " },
    { "shaman_enhancement_t8", "actions=auto_attack/mana_spring_totem/stormstrike",
      "action_t::cost: mana_spring_totem " },
  };
  for (const auto& row : rows)
  {
    e2e_t h;
    run_result_t r = h.run({ source_dir + "/examples/" + row.example + ".quillbex", row.actions,
                             "max_time=20", "iterations=1", "debug=1" });
    ASSERT_EQ(r.status, 0) << row.example << "\n" << r.out;
    EXPECT_GT(count_of(r.out, row.cost_line), 10) << row.example;
  }
}
