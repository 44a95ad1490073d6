// The attack result model: the chances by level difference, the avoidance
// flags by position, the attack table, the one-draw roll against it and its
// smoothed variant, the separate resist and crit rolls after a landing,
// haste and swing times, and the player's and the target's contributions.
#include "test_result.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// These stand for the position values handed to result_fixture_t. The fixture's default acts like
// BEHIND, since the tests that pass no position expect a table with dodge and glance but no parry
// or block.
constexpr int BEHIND = 2, RANGED = 3, FRONT = 1;

// The name follows the kind, so messages tell the two apart: the trace test looks for "melee" and
// the empty-hand test for "strike".
attack_t* make_attack(result_fixture_t& f, bool special, int school = SCHOOL_PHYSICAL)
{
  return new attack_t(special ? "strike" : "melee", f.player, RESOURCE_NONE, school, TREE_NONE,
                      special);
}

// An entry's own chance is the difference from the entry before it: a dodge at 0.145 after a miss
// at 0.08 is a 0.065 chance to dodge.
struct entry_t
{
  int result;
  double chance;  // cumulative
};

// Turns the two parallel arrays filled by build_table into one list. The arrays hold RESULT_MAX
// slots, enough as long as a result is entered at most once, and just the first n are read because
// the rest are never set.
std::vector<entry_t> table_of(const attack_t* a)
{
  double chances[RESULT_MAX];
  int results[RESULT_MAX];
  int n = a->build_table(chances, results);
  std::vector<entry_t> table;
  for (int i = 0; i < n; i++)
    table.push_back({ results[i], chances[i] });
  return table;
}

std::string describe(const std::vector<entry_t>& table)
{
  std::string text;
  for (const entry_t& e : table)
    text += string_printf("%s %.4f, ", util_t::result_type_string(e.result), e.chance);
  return text;
}

// Compares order as well as values. The tolerance absorbs rounding from summing the chances.
void expect_table(const attack_t* a, const std::vector<entry_t>& expected, const char* name)
{
  std::vector<entry_t> table = table_of(a);
  // A failed ASSERT leaves this helper but not the test that called it. That keeps the loop below
  // from indexing past the shorter list, while the caller still goes on to its next row.
  ASSERT_EQ(table.size(), expected.size()) << name << ": " << describe(table);
  for (size_t i = 0; i < table.size(); i++)
  {
    EXPECT_EQ(table[i].result, expected[i].result) << name << ": " << describe(table);
    EXPECT_NEAR(table[i].chance, expected[i].chance, 1e-9) << name << ": " << describe(table);
  }
}

TEST(attack_result, construction_sets_the_attack_defaults)
{
  result_fixture_t f;
  // Set before the attack is built, because trigger_gcd is checked below with no call in between
  // and so must be taken during construction.
  f.player->base_gcd = 1.2;
  attack_t* a = make_attack(f, true);
  EXPECT_EQ(a->type, ACTION_ATTACK);
  EXPECT_TRUE(a->special);
  EXPECT_TRUE(a->may_miss);
  EXPECT_TRUE(a->may_resist);
  // Crits are off by default, so a test that wants a crit in the table or a crit roll after a
  // landing has to turn this on itself.
  EXPECT_FALSE(a->may_crit);
  EXPECT_EQ(a->base_attack_power_multiplier, 1.0);
  EXPECT_EQ(a->base_crit_bonus, 1.0);
  EXPECT_EQ(a->min_gcd, 1.0);
  EXPECT_EQ(a->trigger_gcd, 1.2);
  EXPECT_EQ(a->range, 0);
  EXPECT_EQ(a->base_expertise, 0);
  EXPECT_EQ(a->player_expertise, 0);
  EXPECT_EQ(a->target_expertise, 0);
  EXPECT_FALSE(make_attack(f, false)->special);
}

// Position 0 is expected to behave like FRONT, so a position that is neither behind nor ranged
// leaves every avoidance on. Glancing also needs an auto attack: the special rows never have it.
TEST(attack_result, avoidance_flags_by_position)
{
  struct row_t
  {
    int position;
    bool special;
    bool dodge, parry, block, glance;
  };
  // clang-format off
  const row_t rows[] = {
    { BEHIND, false, true, false, false, true }, { BEHIND, true, true, false, false, false },
    { RANGED, false, false, false, false, false }, { RANGED, true, false, false, false, false },
    { FRONT, false, true, true, true, true },    { FRONT, true, true, true, true, false },
    { 0, false, true, true, true, true },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    // The position goes in with the fixture, before the attack exists, because the flags are read
    // straight after construction.
    result_fixture_t f(r.position);
    attack_t* a = make_attack(f, r.special);
    std::string name = string_printf("position %d, special %d", r.position, r.special);
    EXPECT_EQ(a->may_dodge, r.dodge) << name;
    EXPECT_EQ(a->may_parry, r.parry) << name;
    EXPECT_EQ(a->may_block, r.block) << name;
    EXPECT_EQ(a->may_glance, r.glance) << name;
  }
}

// A level-80 player with 20 percent crit, no hit and no expertise.
TEST(attack_result, chances_by_level_difference)
{
  // Most chances are linear in the difference d: dodge, parry and block are 0.05 + 0.005d, glance
  // 0.06 + 0.06d. Miss and crit change their slope at 3: miss goes from 0.05 + 0.005d to 0.05 +
  // 0.01d (0.06 at 2, 0.08 at 3), and the crit loss from 0.002d to 0.03 + 0.006d (0.004 at 2,
  // 0.048 at 3). Glance at -2 is -0.06, so the chance functions do not clamp at 0.
  struct row_t
  {
    int level_diff;
    double miss, dodge, parry, glance, block, crit;
  };
  // clang-format off
  const row_t rows[] = {
    { -2, 0.040, 0.040, 0.040, -0.06, 0.040, 0.204 },
    { -1, 0.045, 0.045, 0.045, 0.00, 0.045, 0.202 },
    { 0, 0.050, 0.050, 0.050, 0.06, 0.050, 0.200 },
    { 1, 0.055, 0.055, 0.055, 0.12, 0.055, 0.198 },
    { 2, 0.060, 0.060, 0.060, 0.18, 0.060, 0.196 },
    { 3, 0.080, 0.065, 0.065, 0.24, 0.065, 0.152 },  // a raid boss
    { 4, 0.090, 0.070, 0.070, 0.30, 0.070, 0.146 },
    { 5, 0.100, 0.075, 0.075, 0.36, 0.075, 0.140 },
  };
  // clang-format on
  result_fixture_t f;
  attack_t* a = make_attack(f, false);
  // The chance functions are called directly, without player_buff, so the crit comes from this
  // base value alone.
  a->base_crit = 0.2;
  for (const row_t& r : rows)
  {
    int d = r.level_diff;
    EXPECT_NEAR(a->miss_chance(d), r.miss, 1e-12) << "miss at " << d;
    EXPECT_NEAR(a->dodge_chance(d), r.dodge, 1e-12) << "dodge at " << d;
    EXPECT_NEAR(a->parry_chance(d), r.parry, 1e-12) << "parry at " << d;
    EXPECT_NEAR(a->glance_chance(d), r.glance, 1e-12) << "glance at " << d;
    EXPECT_NEAR(a->block_chance(d), r.block, 1e-12) << "block at " << d;
    EXPECT_NEAR(a->crit_chance(d), r.crit, 1e-12) << "crit at " << d;
  }
}

// Hit lowers the miss chance, expertise the dodge and parry chances; neither
// touches glance or block.
TEST(attack_result, hit_and_expertise_lower_their_chances)
{
  // The base and player parts add up before they are subtracted. At a difference of 3, miss is
  // 0.08 - 0.02 - 0.01 = 0.05, and dodge and parry are 0.065 - 0.025 = 0.04.
  result_fixture_t f;
  attack_t* a = make_attack(f, false);
  a->player_hit = 0.02;
  a->base_hit = 0.01;
  a->player_expertise = 0.015;
  a->base_expertise = 0.01;
  EXPECT_NEAR(a->total_expertise(), 0.025, 1e-12);
  EXPECT_NEAR(a->miss_chance(3), 0.05, 1e-12);
  EXPECT_NEAR(a->dodge_chance(3), 0.04, 1e-12);
  EXPECT_NEAR(a->parry_chance(3), 0.04, 1e-12);
  EXPECT_NEAR(a->glance_chance(3), 0.24, 1e-12);
  EXPECT_NEAR(a->block_chance(3), 0.065, 1e-12);
}

// Against the default level-83 target.
TEST(attack_result, table_by_position_flags_and_shield)
{
  // Entries come in the order miss, dodge, parry, glance, block, crit, hit, each adding its own
  // chance to the running sum. The first row goes 0.08, + 0.065 = 0.145, + 0.24 = 0.385, + 0.152 =
  // 0.537, and hit takes the rest up to 1.
  struct row_t
  {
    const char* name;
    int position;
    bool special, may_crit;
    int shield;
    // These go to base_hit and base_crit, before the level difference is applied. A crit of 0.04
    // becomes 0.04 - 0.048 = -0.008 and drops out, and a hit of 0.09 turns the 0.08 miss into
    // -0.01. A crit of 0.9 becomes 0.852 and lifts the sum from 0.515 to 1.367, which is kept
    // unclamped.
    double hit, crit;
    std::vector<entry_t> table;
  };
  // clang-format off
  const row_t rows[] = {
    { "auto attack from behind", BEHIND, false, true, 0, 0, 0.2,
      { { RESULT_MISS, 0.08 }, { RESULT_DODGE, 0.145 }, { RESULT_GLANCE, 0.385 },
        { RESULT_CRIT, 0.537 }, { RESULT_HIT, 1 } } },
    { "special attack from behind: no glance, no crit in the table", BEHIND, true, true, 0, 0,
      0.2, { { RESULT_MISS, 0.08 }, { RESULT_DODGE, 0.145 }, { RESULT_HIT, 1 } } },
    { "in front of a target without a shield: no block", FRONT, false, false, 0, 0, 0,
      { { RESULT_MISS, 0.08 }, { RESULT_DODGE, 0.145 }, { RESULT_PARRY, 0.21 },
        { RESULT_GLANCE, 0.45 }, { RESULT_HIT, 1 } } },
    { "in front of a shield", FRONT, true, false, 1, 0, 0,
      { { RESULT_MISS, 0.08 }, { RESULT_DODGE, 0.145 }, { RESULT_PARRY, 0.21 },
        { RESULT_BLOCK, 0.275 }, { RESULT_HIT, 1 } } },
    { "from range only miss and crit remain", RANGED, false, true, 1, 0, 0.2,
      { { RESULT_MISS, 0.08 }, { RESULT_CRIT, 0.232 }, { RESULT_HIT, 1 } } },
    { "hit above the miss chance leaves no miss entry", BEHIND, true, false, 0, 0.09, 0,
      { { RESULT_DODGE, 0.065 }, { RESULT_HIT, 1 } } },
    { "a crit of 0 or less leaves no crit entry", RANGED, false, true, 0, 0, 0.04,
      { { RESULT_MISS, 0.08 }, { RESULT_HIT, 1 } } },
    { "avoidances and crit past 1 leave no hit entry", FRONT, false, true, 1, 0, 0.9,
      { { RESULT_MISS, 0.08 }, { RESULT_DODGE, 0.145 }, { RESULT_PARRY, 0.21 },
        { RESULT_GLANCE, 0.45 }, { RESULT_BLOCK, 0.515 }, { RESULT_CRIT, 1.367 } } },
    { "nothing to avoid and no crit: hit alone", RANGED, true, false, 0, 0.1, 0,
      { { RESULT_HIT, 1 } } },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    result_fixture_t f(r.position);
    // A block entry needs a shield on the target as well as the front position: the front row with
    // shield 0 goes from glance straight to hit.
    f.sim.target->shield = r.shield;
    attack_t* a = make_attack(f, r.special);
    a->may_crit = r.may_crit;
    a->base_hit = r.hit;
    a->base_crit = r.crit;
    expect_table(a, r.table, r.name);
  }
}

// The attack stands in front of a shield, where each kind of entry could appear, so a missing one
// can be put down to its cleared flag.
TEST(attack_result, flags_remove_their_entries)
{
  result_fixture_t f(FRONT);
  f.sim.target->shield = 1;
  attack_t* a = make_attack(f, false);
  a->may_crit = true;
  a->base_crit = 0.2;
  a->may_miss = false;
  a->may_dodge = false;
  a->may_parry = false;
  a->may_glance = false;
  a->may_block = false;
  expect_table(a, { { RESULT_CRIT, 0.152 }, { RESULT_HIT, 1 } }, "crit only");
  // The same attack is used again, so build_table has to read the flags at each call rather than
  // keep an earlier table.
  a->may_crit = false;
  expect_table(a, { { RESULT_HIT, 1 } }, "nothing");
}

// The first entry whose cumulative chance is at least the draw wins; each
// roll takes exactly one number from the "global" stream.
TEST(attack_result, one_draw_takes_the_first_entry_at_or_above_the_draw)
{
  result_fixture_t f;
  attack_t* a = make_attack(f, false);
  a->may_crit = true;
  a->base_crit = 0.2;
  // The bounds are taken from the attack's own table so that a draw can equal one exactly. A
  // literal such as 0.385 could differ from the computed sum in its last bit and land on the next
  // entry.
  std::vector<entry_t> table = table_of(a);  // miss, dodge, glance, crit, hit
  // Has to stop the test on a wrong size, since the rows below index the table.
  ASSERT_EQ(table.size(), 5u);
  // The draws test both ends of an entry: one just above the previous bound and one exactly on its
  // own. With the dodge ending at 0.145, a draw of 0.145 is still a dodge and 0.1451 is a glance.
  struct row_t
  {
    double draw;
    int result;
  };
  // clang-format off
  const row_t rows[] = {
    { 0.0, RESULT_MISS },          { table[0].chance, RESULT_MISS },
    { 0.0801, RESULT_DODGE },      { table[1].chance, RESULT_DODGE },
    { 0.1451, RESULT_GLANCE },     { table[2].chance, RESULT_GLANCE },
    { 0.3851, RESULT_CRIT },       { table[3].chance, RESULT_CRIT },
    { 0.5371, RESULT_HIT },        { 32767.0 / 32768, RESULT_HIT },
    { 1.0, RESULT_HIT },  // even a draw of 1 finds the last entry
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    // Scripting anew also restarts the count of numbers taken, which is why the check below
    // expects 1 for each row on the one fixture.
    f.global->script({ r.draw });
    a->calculate_result();
    EXPECT_EQ(a->result, r.result) << "draw " << r.draw;
    EXPECT_EQ(f.global->taken, 1u) << "draw " << r.draw;
  }
}

// The avoidances end at 0.515 and the crit entry at 1.367, so 0.6 and 0.99 both find the crit. Its
// nominal 0.852 shrinks in effect to the 0.485 left below 1, and the avoidances in front keep
// their full share.
TEST(attack_result, table_past_1_sends_every_late_draw_to_its_last_entry)
{
  result_fixture_t f(FRONT);
  f.sim.target->shield = 1;
  attack_t* a = make_attack(f, false);
  a->may_crit = true;
  a->base_crit = 0.9;
  for (double draw : { 0.6, 0.99 })
  {
    f.global->script({ draw });
    a->calculate_result();
    EXPECT_EQ(a->result, RESULT_CRIT) << "draw " << draw;
  }
}

// A single entry is the result at once, with or without "smooth_rng".
TEST(attack_result, single_entry_table_draws_nothing)
{
  // From range there is no dodge, parry, glance or block, so the hit value settles the table. With
  // 0.1 the miss is 0.08 - 0.1 = -0.02 and drops out; with -1.0 it is 1.08, which leaves no room
  // for a hit.
  struct row_t
  {
    const char* name;
    double hit;
    int result;
  };
  // clang-format off
  const row_t rows[] = {
    { "hit alone", 0.1, RESULT_HIT },
    { "a miss chance of 1 or more: miss alone", -1.0, RESULT_MISS },
  };
  // clang-format on
  for (int smooth = 0; smooth <= 1; smooth++)
    for (const row_t& r : rows)
    {
      result_fixture_t f(RANGED);
      // may_crit stays off; otherwise the special attack that hits would make its own crit roll
      // and the counts below would not be 0.
      attack_t* a = make_attack(f, true);
      a->base_hit = r.hit;
      // Each result gets its own recording stream, so an empty list of chances shows that no roll
      // was asked of it, whatever the answer would have been.
      answering_rng_t streams[RESULT_MAX];
      for (int i = 0; i < RESULT_MAX; i++)
        a->rng[i] = &streams[i];
      f.sim.smooth_rng = smooth;
      f.global->script({});
      a->calculate_result();
      EXPECT_EQ(a->result, r.result) << r.name;
      EXPECT_EQ(f.global->taken, 0u) << r.name;
      for (int i = 0; i < RESULT_MAX; i++)
        EXPECT_TRUE(streams[i].chances.empty()) << r.name << ", stream " << i;
    }
}

// With "smooth_rng" every entry but the last rolls on its own result's
// stream, in table order, with its chance given that the earlier ones
// failed; the first success decides and the last entry is never rolled.
TEST(attack_result, smooth_table_rolls_each_entry_with_its_conditional_chance)
{
  struct row_t
  {
    const char* name;
    bool special;
    std::vector<std::pair<int, std::vector<bool>>> answers;  // per stream, in order
    int result;
    std::vector<std::pair<int, double>> rolls;  // stream and chance, in order
  };
  // Each divisor is what the earlier entries leave over: 1 - 0.08 = 0.92, 1 - 0.145 = 0.855 and 1
  // - 0.385 = 0.615. This keeps the overall chance the same as in the one-draw roll: a dodge comes
  // up 0.92 x (0.065 / 0.92) = 0.065 of the time.
  const double miss = 0.08, dodge = 0.065 / 0.92, glance = 0.24 / 0.855, crit = 0.152 / 0.615;
  // clang-format off
  const row_t rows[] = {
    { "special: both fail, hit without a roll", true,
      { { RESULT_MISS, { false } }, { RESULT_DODGE, { false } } }, RESULT_HIT,
      { { RESULT_MISS, miss }, { RESULT_DODGE, dodge } } },
    { "special: the miss decides", true, { { RESULT_MISS, { true } } }, RESULT_MISS,
      { { RESULT_MISS, miss } } },
    { "special: the dodge decides", true,
      { { RESULT_MISS, { false } }, { RESULT_DODGE, { true } } }, RESULT_DODGE,
      { { RESULT_MISS, miss }, { RESULT_DODGE, dodge } } },
    { "auto attack: the crit decides", false,
      { { RESULT_MISS, { false } },
        { RESULT_DODGE, { false } },
        { RESULT_GLANCE, { false } },
        { RESULT_CRIT, { true } } },
      RESULT_CRIT,
      { { RESULT_MISS, miss },
        { RESULT_DODGE, dodge },
        { RESULT_GLANCE, glance },
        { RESULT_CRIT, crit } } },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    result_fixture_t f;
    attack_t* a = make_attack(f, r.special);
    a->may_crit = true;
    a->base_crit = 0.2;
    answering_rng_t streams[RESULT_MAX];
    for (int i = 0; i < RESULT_MAX; i++)
      a->rng[i] = &streams[i];
    // a special attack's own crit roll after a hit fails here
    streams[RESULT_CRIT].answers = { false };
    // Comes after the preset crit answer so that a row with its own, such as the auto attack that
    // crits, replaces it.
    for (const auto& [stream, answers] : r.answers)
      streams[stream].answers = answers;
    f.sim.smooth_rng = 1;
    f.global->script({});
    a->calculate_result();
    EXPECT_EQ(a->result, r.result) << r.name;
    EXPECT_EQ(f.global->taken, 0u) << r.name;
    EXPECT_TRUE(streams[RESULT_HIT].chances.empty()) << r.name;
    for (const auto& [stream, chance] : r.rolls)
    {
      // Stops the test before the first chance is read from an empty list.
      ASSERT_FALSE(streams[stream].chances.empty()) << r.name << ", stream " << stream;
      EXPECT_NEAR(streams[stream].chances[0], chance, 1e-12) << r.name << ", stream " << stream;
    }
    for (int i = 0; i < RESULT_MAX; i++)
    {
      bool listed = false;
      for (const auto& roll : r.rolls)
        listed = listed || roll.first == i;
      // A special attack that hits rolls its crit on the crit stream after the table. That roll is
      // not part of the table and so not in the row's list, and it is excused here. After a miss
      // or a dodge nothing has landed, and the crit stream must stay untouched.
      bool own_crit_roll = r.special && i == RESULT_CRIT && r.result == RESULT_HIT;
      if (!listed && !own_crit_roll)
      {
        EXPECT_TRUE(streams[i].chances.empty()) << r.name << ", stream " << i;
      }
    }
  }
}

// Against the level-83 target a special attack's own crit chance is its crit
// less 4.8 percent (20 percent crit: 15.2); only attacks that land roll it.
// The binary attacks are fire, against 50 percent fire resistance.
TEST(attack_result, landing_rolls_full_resist_when_binary_else_the_special_crit)
{
  // The draws are listed in the order they are used: the table, then the full resist of a binary
  // attack, then the special crit. In the last row 0.5 lands as a hit, 0.51 is above the 0.5
  // resist chance, and 0.1 is within the 0.152 crit chance.
  struct row_t
  {
    const char* name;
    int position;
    bool special, binary;
    std::vector<double> draws;
    int result;
  };
  // clang-format off
  const row_t rows[] = {
    { "a special hit that crits", BEHIND, true, false, { 0.5, 0.15 }, RESULT_CRIT },
    { "a special hit that does not", BEHIND, true, false, { 0.5, 0.153 }, RESULT_HIT },
    { "a miss rolls nothing more", BEHIND, true, false, { 0.01 }, RESULT_MISS },
    { "a dodge rolls nothing more", BEHIND, true, false, { 0.1 }, RESULT_DODGE },
    { "a parry rolls nothing more", FRONT, true, false, { 0.2 }, RESULT_PARRY },
    { "a block can still crit", FRONT, true, false, { 0.25, 0.1 }, RESULT_CRIT },
    { "a block that does not crit", FRONT, true, false, { 0.25, 0.9 }, RESULT_BLOCK },
    { "a tabled crit rolls no second crit", BEHIND, false, false, { 0.5 }, RESULT_CRIT },
    { "a glance is not turned into a crit", BEHIND, false, false, { 0.3 }, RESULT_GLANCE },
    { "a binary hit resisted in full", BEHIND, true, true, { 0.5, 0.49 }, RESULT_RESIST },
    { "a binary hit not resisted may crit", BEHIND, true, true, { 0.5, 0.51, 0.1 },
      RESULT_CRIT },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    result_fixture_t f(r.position);
    // Gives the front rows a block entry from 0.21 to 0.275, which the draw of 0.25 falls into.
    // The rows from behind are not changed by it.
    f.sim.target->shield = 1;
    f.sim.target->resistance[SCHOOL_FIRE] = 200;  // 200 / (5 x 80): half
    attack_t* a = make_attack(f, r.special, r.binary ? SCHOOL_FIRE : SCHOOL_PHYSICAL);
    a->binary = r.binary;
    a->may_crit = true;
    a->base_crit = 0.2;
    f.global->script(r.draws);
    a->calculate_result();
    EXPECT_EQ(a->result, r.result) << r.name;
    // An exact count catches an extra roll as well as a missing one, for example a second crit
    // roll after a tabled crit.
    EXPECT_EQ(f.global->taken, r.draws.size()) << r.name;
    // In these rows the last roll is the special crit. The binary row with two draws is left out
    // because it ends on the resist roll, whose chance is one half.
    if (r.draws.size() == 2 && !r.binary)
    {
      EXPECT_NEAR(f.global->chances.back(), 0.152, 1e-12) << r.name;
    }
  }
}

TEST(attack_result, non_harmful_attack_keeps_result_none_and_draws_nothing)
{
  result_fixture_t f;
  attack_t* a = make_attack(f, true);
  a->harmful = false;
  a->may_crit = true;
  // Leftover values from an earlier use, set to prove that calculate_result clears the result and
  // the damage even when it rolls nothing.
  a->result = RESULT_HIT;
  a->direct_dmg = 99;
  a->calculate_result();
  EXPECT_EQ(a->result, RESULT_NONE);
  EXPECT_EQ(a->direct_dmg, 0);
  EXPECT_TRUE(f.global->chances.empty());
}

TEST(attack_result, traces_the_table_and_the_result_only_with_debug)
{
  result_fixture_t f;
  attack_t* a = make_attack(f, false);
  capture_trace(f.sim);
  // The same draw is scripted for both runs, so the debug switch is the one difference between
  // them. 0.99 lies above the glance bound of 0.385 and gives a hit.
  f.global->script({ 0.99 });
  a->calculate_result();
  EXPECT_EQ(trace_of(f.sim), "");

  f.sim.debug = 1;
  f.global->script({ 0.99 });
  a->calculate_result();
  std::string trace = trace_of(f.sim);
  // Entries that do not apply are still printed, as 0.000: parry and block because the attack
  // comes from behind, crit because may_crit is off.
  EXPECT_NE(trace.find("attack_t::build_table: melee miss=0.080 dodge=0.065 parry=0.000 "
                       "glance=0.240 block=0.000 crit=0.000\n"),
            std::string::npos)
    << trace;
  EXPECT_NE(trace.find("tester result for melee is hit\n"), std::string::npos) << trace;
}

TEST(attack_haste, by_raid_effects_and_weapon_buffs)
{
  // Haste is a factor on time, so a smaller value is faster and the effects multiply. With all of
  // them it is 0.9 / 1.3 / 1.03 / 1.2 / 1.02 / 1.02, about 0.538.
  struct row_t
  {
    const char* name;
    double attack_haste;
    int bloodlust, swift_retribution, improved_moonkin_aura;
    // Holds the size of the bonus rather than a switch: 0.2 gives the factor 1 / (1 + 0.2).
    double windfury_totem;
    int mongoose_mh, mongoose_oh, position, type;
    double haste;
  };
  const double lust = 1.0 / 1.3, aura = 1.0 / 1.03, wf = 1.0 / 1.2, goose = 1.0 / 1.02;
  // clang-format off
  const row_t rows[] = {
    { "none", 1.0, 0, 0, 0, 0, 0, 0, BEHIND, MAGE, 1.0 },
    { "the player's own haste", 0.8, 0, 0, 0, 0, 0, 0, BEHIND, MAGE, 0.8 },
    { "bloodlust", 1.0, 1, 0, 0, 0, 0, 0, BEHIND, MAGE, lust },
    { "the two auras count once", 1.0, 0, 1, 1, 0, 0, 0, BEHIND, MAGE, aura },
    { "windfury totem", 1.0, 0, 0, 0, 0.2, 0, 0, BEHIND, MAGE, wf },
    { "windfury totem does not reach range", 1.0, 0, 0, 0, 0.2, 0, 0, RANGED, MAGE, 1.0 },
    { "mongoose on the main hand", 1.0, 0, 0, 0, 0, 1, 0, BEHIND, MAGE, goose },
    { "mongoose on both hands", 1.0, 0, 0, 0, 0, 1, 1, BEHIND, MAGE, goose * goose },
    { "all of them", 0.9, 1, 1, 0, 0.2, 1, 1, FRONT, MAGE, 0.9 * lust * aura * wf * goose * goose },
    { "a guardian keeps its own haste", 0.9, 1, 1, 0, 0.2, 1, 1, FRONT, PLAYER_GUARDIAN, 0.9 },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    result_fixture_t f(r.position, r.type);
    f.player->attack_haste = r.attack_haste;
    f.player->buffs.bloodlust = r.bloodlust;
    f.player->buffs.windfury_totem = r.windfury_totem;
    f.player->buffs.mongoose_mh = r.mongoose_mh;
    f.player->buffs.mongoose_oh = r.mongoose_oh;
    // The raid auras are kept on the simulation and the other effects on the player, so haste()
    // has to gather from both.
    f.sim.auras.swift_retribution = r.swift_retribution;
    f.sim.auras.improved_moonkin_aura = r.improved_moonkin_aura;
    EXPECT_NEAR(make_attack(f, false)->haste(), r.haste, 1e-12) << r.name;
  }
}

// The swing is hasted; the global cooldown and ticks are not.
TEST(attack_haste, swing_is_hasted_global_cooldown_and_ticks_are_not)
{
  result_fixture_t f;
  f.player->attack_haste = 0.8;
  f.player->buffs.bloodlust = 1;
  attack_t* a = make_attack(f, false);
  a->base_execute_time = 2.6;
  a->base_tick_time = 3;
  a->channeled = true;
  // 2.6 x 0.8 / 1.3 is a swing of 1.6.
  EXPECT_NEAR(a->execute_time(), 2.6 * 0.8 / 1.3, 1e-12);
  EXPECT_EQ(a->gcd(), 1.5);
  EXPECT_EQ(a->tick_time(), 3);
  // An attack with no base time stays instant, whatever the haste.
  a->base_execute_time = 0;
  EXPECT_EQ(a->execute_time(), 0);
}

TEST(attack_buffs, player_hit_expertise_crit_and_meta_gem_crit_damage)
{
  // The gem's bonus reaches the crit multiplier, not the crit chance. Just two of the listed gems
  // raise it, so similar names such as the two Skyflares must not be treated alike.
  struct row_t
  {
    int meta_gem;
    double crit_multiplier;
  };
  // clang-format off
  const row_t rows[] = {
    { META_GEM_NONE, 1.0 },          { META_AUSTERE_EARTHSIEGE, 1.0 },
    { META_CHAOTIC_SKYFIRE, 1.0 },   { META_CHAOTIC_SKYFLARE, 1.03 },
    { META_EMBER_SKYFLARE, 1.0 },    { META_RELENTLESS_EARTHSIEGE, 1.03 },
    { META_RELENTLESS_EARTHSTORM, 1.0 },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    result_fixture_t f;
    f.player->meta_gem = r.meta_gem;
    f.player->attack_hit = 0.05;
    f.player->attack_expertise = 0.04;
    f.player->attack_crit = 0.3;
    attack_t* a = make_attack(f, false);
    a->player_buff();
    // Hit and crit are compared with the player's composite values instead of the numbers set
    // above, so the test does not depend on what else those totals include.
    EXPECT_NEAR(a->player_hit, f.player->composite_attack_hit(), 1e-12);
    EXPECT_NEAR(a->player_expertise, 0.04, 1e-12);
    EXPECT_NEAR(a->player_crit, f.player->composite_attack_crit(), 1e-12);
    EXPECT_NEAR(a->player_crit_multiplier, r.crit_multiplier, 1e-12)
      << util_t::meta_gem_type_string(r.meta_gem);
  }
}

TEST(attack_buffs, target_debuff_gives_no_expertise)
{
  result_fixture_t f;
  attack_t* a = make_attack(f, false);
  // A leftover value, to show that target_debuff resets the expertise rather than adding to it.
  a->target_expertise = 0.5;
  a->target_debuff(DMG_DIRECT);
  EXPECT_EQ(a->target_expertise, 0);
}

// Through the whole execution: buffs and debuffs are taken before the roll.
TEST(attack_result, execution_rolls_with_the_players_hit_and_expertise)
{
  // 0.09 hit beats the 0.08 miss chance and 0.07 expertise the 0.065 dodge chance. If the roll
  // came before the player's values were taken, both entries would still be in the table and a
  // draw would be used.
  result_fixture_t f;
  f.player->attack_hit = 0.09;
  f.player->attack_expertise = 0.07;
  attack_t* a = make_attack(f, true);
  // no miss, no dodge: the table is hit alone and takes no draw
  f.global->script({});
  a->execute();
  EXPECT_EQ(a->result, RESULT_HIT);
  EXPECT_EQ(f.global->taken, 0u);
}
}  // namespace

// The shared white-swing rules: the settings of a swing, one hand or two,
// the auto-attack's readiness, and starting and stopping both hands.
TEST(white_swings, settings_readiness_start_and_stop)
{
  // The weapons are set before any swing is initialised, because init_white_swing needs to know
  // whether the player wields two.
  for (bool two_hands : { false, true })
  {
    result_fixture_t f;
    f.player->main_hand_weapon = weapon_t(WEAPON_AXE, 300, 2.6);
    f.player->main_hand_weapon.slot = SLOT_MAIN_HAND;
    if (two_hands)
    {
      f.player->off_hand_weapon = weapon_t(WEAPON_SWORD, 200, 1.8);
      f.player->off_hand_weapon.slot = SLOT_OFF_HAND;
    }
    EXPECT_EQ(f.player->dual_wield(), two_hands);

    attack_t* mh = make_attack(f, false);
    init_white_swing(mh, &f.player->main_hand_weapon);
    // Stays null with one weapon, so that start_white_swings and stop_white_swings are also tried
    // without an off hand.
    attack_t* oh = nullptr;
    if (two_hands)
    {
      oh = make_attack(f, false);
      init_white_swing(oh, &f.player->off_hand_weapon);
      EXPECT_EQ(oh->base_execute_time, 1.8);
    }
    EXPECT_EQ(mh->weapon, &f.player->main_hand_weapon);
    EXPECT_EQ(mh->base_execute_time, 2.6);
    EXPECT_EQ(mh->base_dd_min, 1);
    EXPECT_EQ(mh->base_dd_max, 1);
    EXPECT_TRUE(mh->background && mh->repeating && mh->may_crit);
    EXPECT_EQ(mh->trigger_gcd, 0);
    // Wielding two weapons costs the main hand 0.19 hit as well. Against the level-83 target that
    // raises its miss chance from 0.08 to 0.27.
    EXPECT_DOUBLE_EQ(mh->base_hit, two_hands ? -0.19 : 0.0);

    // Readiness needs a main-hand swing that exists, a player who is not moving, and no swing
    // pending. The checks here and after the start break one condition at a time.
    EXPECT_TRUE(white_swings_ready(f.player, mh));
    EXPECT_FALSE(white_swings_ready(f.player, nullptr));
    f.player->moving = 1;
    EXPECT_FALSE(white_swings_ready(f.player, mh));
    f.player->moving = 0;

    start_white_swings(mh, oh);
    EXPECT_NE(mh->execute_event, nullptr);
    EXPECT_FALSE(white_swings_ready(f.player, mh));
    if (oh)
    {
      EXPECT_NE(oh->execute_event, nullptr);
    }
    // Kept because the stop clears execute_event. Stopping must do both: cancel the event so that
    // it does not fire, and null the pointer, without which the swing would count as pending and
    // could not be started again.
    event_t* pending = mh->execute_event;
    stop_white_swings(mh, oh);
    EXPECT_TRUE(pending->canceled);
    EXPECT_EQ(mh->execute_event, nullptr);
    if (oh)
    {
      EXPECT_EQ(oh->execute_event, nullptr);
    }
    EXPECT_TRUE(white_swings_ready(f.player, mh));
    stop_white_swings(nullptr, nullptr);  // nothing built, nothing to stop
  }
}

namespace
{
// The factory handed to auto_attack_t, which picks the name and the weapon and calls it when a
// hand has no swing yet.
action_t* make_plain_swing(player_t* p, const char* name, weapon_t* w)
{
  attack_t* swing = new attack_t(name, p);
  init_white_swing(swing, w);
  return swing;
}
}  // namespace

// The auto-attack makes each hand's swing once, names them by the hands the
// class swings, waits off the move (unless told otherwise) while the main
// hand's swing is pending, and starts both.
TEST(white_swings, auto_attack_makes_the_swings_once_and_starts_them)
{
  result_fixture_t f;
  f.player->main_hand_weapon = weapon_t(WEAPON_AXE, 300, 2.6);
  f.player->off_hand_weapon = weapon_t(WEAPON_SWORD, 200, 1.8);
  // The pointers belong to the caller and are passed by address. The constructor fills one that is
  // null and leaves one that is set, so several auto-attack actions share the same two swings.
  action_t *mh = nullptr, *oh = nullptr;
  auto_attack_t* first = new auto_attack_t(f.player, &mh, &oh, make_plain_swing);
  ASSERT_NE(mh, nullptr);
  ASSERT_NE(oh, nullptr);
  EXPECT_EQ(mh->name_str, "melee_main_hand");
  EXPECT_EQ(oh->name_str, "melee_off_hand");
  EXPECT_EQ(oh->weapon, &f.player->off_hand_weapon);
  EXPECT_EQ(first->trigger_gcd, 0);
  EXPECT_EQ(first->weapon, nullptr);  // it strikes with nothing itself
  action_t *built_mh = mh, *built_oh = oh;
  auto_attack_t* second = new auto_attack_t(f.player, &mh, &oh, make_plain_swing);
  EXPECT_EQ(mh, built_mh);
  EXPECT_EQ(oh, built_oh);

  EXPECT_TRUE(first->ready());
  f.player->moving = 1;
  EXPECT_FALSE(first->ready());
  // Set on the second action alone, so the first still shows the default of waiting while the
  // player moves.
  second->on_the_move = true;
  EXPECT_TRUE(second->ready());
  f.player->moving = 0;
  first->execute();
  EXPECT_NE(mh->execute_event, nullptr);
  EXPECT_NE(oh->execute_event, nullptr);
  EXPECT_FALSE(first->ready());
  // The second action was never executed, but it watches the same main-hand swing and so has to
  // wait too. on_the_move lifts the movement check, not this one.
  EXPECT_FALSE(second->ready());

  // a class that swings its main hand only
  action_t* only = nullptr;
  // A null off-hand slot means no off-hand swing is made, even though the player holds an off-hand
  // weapon here. With one hand to name, the swing is plain "melee".
  new auto_attack_t(f.player, &only, nullptr, make_plain_swing);
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(only->name_str, "melee");
}

TEST(white_swings, auto_attack_needs_a_main_hand_weapon_unless_told_not_to)
{
  result_fixture_t f;
  f.player->off_hand_weapon = weapon_t(WEAPON_SWORD, 200, 1.8);
  action_t *mh = nullptr, *oh = nullptr;
  // capture_stop runs the constructor and reports the exit status and the output if it stops the
  // program, so the refusal can be checked without ending the test run.
  captured_t c = capture_stop([&] { new auto_attack_t(f.player, &mh, &oh, make_plain_swing); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out, "quillbex: Player tester cannot use the auto_attack action with no main-hand "
                   "weapon.\n");
  // The refusal comes before any swing is made, so the caller's pointer is left as it was.
  EXPECT_EQ(mh, nullptr);

  // the claws a cat form brings take the main hand's place later
  new auto_attack_t(f.player, &mh, nullptr, make_plain_swing, false);
  EXPECT_NE(mh, nullptr);
}

// An ability that deals weapon damage is refused when built from a hand that
// holds no weapon; one that deals none, or a hand that holds one, is not.
TEST(attack_weapon, weapon_damage_from_an_empty_hand_is_refused_when_built)
{
  struct row_t
  {
    // A pointer to member lets a row name the hand before any player exists; it is applied to the
    // fixture's player in the loop.
    weapon_t player_t::*hand;
    int type;
    double multiplier;
    const char* message;  // null: built
  };
  // clang-format off
  const row_t rows[] = {
    { &player_t::main_hand_weapon, WEAPON_NONE, 1,
      "quillbex: Player tester cannot use the strike action with no main-hand weapon.\n" },
    { &player_t::off_hand_weapon, WEAPON_NONE, 1,
      "quillbex: Player tester cannot use the strike action with no off-hand weapon.\n" },
    { &player_t::ranged_weapon, WEAPON_NONE, 0.5,
      "quillbex: Player tester cannot use the strike action with no ranged weapon.\n" },
    { &player_t::main_hand_weapon, WEAPON_SWORD, 1, nullptr },
    { &player_t::main_hand_weapon, WEAPON_BEAST, 1, nullptr },
    { &player_t::main_hand_weapon, WEAPON_NONE, 0, nullptr },  // no weapon damage
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    result_fixture_t f;
    weapon_t& w = f.player->*r.hand;
    w.type = r.type;
    attack_t* a = make_attack(f, true);
    // An empty hand is a weapon_t of type WEAPON_NONE, not a null pointer. require_weapon has to
    // look at the type, and at the multiplier: with 0 the empty hand is accepted.
    a->weapon = &w;
    a->weapon_multiplier = r.multiplier;
    captured_t c = capture_stop([&] { a->require_weapon(); });
    // A status of -1 means the call returned without stopping the program.
    EXPECT_EQ(c.status, r.message ? 1 : -1) << r.type;
    EXPECT_EQ(c.out, r.message ? r.message : "");
  }
  result_fixture_t f;
  attack_t* unarmed = make_attack(f, true);  // no weapon at all: nothing to check
  EXPECT_EQ(capture_stop([&] { unarmed->require_weapon(); }).status, -1);
}
