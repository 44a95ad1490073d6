// Every paladin ability's fixed settings, one row each: its cooldown, cost,
// weapon share, the ticks of its damage over time and the time its effect
// lasts, read on a level-80 paladin with a 3.6 s two-hander at the start of
// a fight, with the game's value beside it; then every row of Hammer of
// Wrath's rank table, read at the level that picks it; then a short fight
// merged across two workers.
//
// A cooldown is the one an execution starts; an effect's length the due
// time of its end or how long it stays.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr double BASE_MANA = 4394;  // level 80

struct paladin_fight_t : public class_fight_t
{
  paladin_fight_t(const std::vector<std::string>& options,
                  const std::vector<std::string>& sim_options)
    : class_fight_t("paladin",
                    joined({ "main_hand=sword,weapon=sword2h_3.6speed_250dps" }, options),
                    joined({ "max_time=300" }, sim_options), "P")
  {
  }

  // The seal put on, then the judgement built.
  action_t* judgement()
  {
    build("seal_of_blood")->execute();
    return build("judgement");
  }

  // The seal's strike after one landed Crusader Strike.
  action_t* seal_strike()
  {
    build("seal_of_blood")->execute();
    build("crusader_strike")->execute();
    return background("seal_of_blood_attack");
  }

  // Righteous Vengeance after one Crusader Strike crit, at rank 3.
  action_t* righteous_vengeance()
  {
    crit(true);
    build("crusader_strike")->execute();
    crit(false);
    return background("righteous_vengeance");
  }
};

using row_t = terms_row_t<paladin_fight_t>;

// The report's average time between two executions of the action ("Count=
// 6.0| 10.4sec").
double seconds_between(const std::string& report, const std::string& action)
{
  std::vector<std::string> lines = lines_with(report, "  " + action + " ");
  if (lines.empty() || lines[0].find('|') == std::string::npos)
    return -1;
  return std::atof(lines[0].c_str() + lines[0].find('|') + 1);
}

const std::vector<std::string> strikes = { "crusader_strike=1", "divine_storm=1" };
}  // namespace

TEST(paladin_settings, every_ability)
{
  const row_t rows[] = {
    { "melee: the weapon's 3.6 s swing", {}, {}, first_swing_of("auto_attack", "melee"), 3.6 },
    { "auto_attack: off the gcd", {}, {}, gcd_of("auto_attack"), 0 },
    { "crusader_strike: 6 s cooldown", strikes, {}, cooldown_of("crusader_strike"), 6 },
    { "crusader_strike: 8% of base mana",
      strikes,
      {},
      cost_of("crusader_strike"),
      0.08 * BASE_MANA },
    { "crusader_strike: 110% weapon", strikes, {}, weapon_share_of("crusader_strike"), 1.1 },
    { "crusader_strike: normalized", strikes, {}, normalized_of("crusader_strike"), 1 },
    { "crusader_strike: on the gcd", strikes, {}, gcd_of("crusader_strike"), 1.5 },
    { "divine_storm: 10 s cooldown", strikes, {}, cooldown_of("divine_storm"), 10 },
    { "divine_storm: 12% of base mana", strikes, {}, cost_of("divine_storm"), 0.12 * BASE_MANA },
    { "divine_storm: 110% weapon", strikes, {}, weapon_share_of("divine_storm"), 1.1 },
    { "divine_storm: normalized", strikes, {}, normalized_of("divine_storm"), 1 },
    { "hammer_of_wrath: 6 s cooldown", {}, {}, cooldown_of("hammer_of_wrath"), 6 },
    { "hammer_of_wrath: 15% of attack power",
      {},
      {},
      [](paladin_fight_t& f) { return f.build("hammer_of_wrath")->direct_power_mod; },
      0.15 },
    { "hammer_of_wrath: never dodged or parried",
      {},
      {},
      [](paladin_fight_t& f) {
        action_t* a = f.build("hammer_of_wrath");
        return (double)(a->may_dodge || a->may_parry);
      },
      0 },
    { "judgement: 10 s cooldown",
      {},
      {},
      [](paladin_fight_t& f) { return f.cooldown_after(f.judgement()); },
      10 },
    { "judgement: 5% of base mana", {}, {}, cost_of("judgement"), 0.05 * BASE_MANA },
    { "judgement: 26% weapon", {}, {}, weapon_share_of("judgement"), 0.26 },
    { "judgement: weapon speed not normalized",
      {},
      {},
      [](paladin_fight_t& f) {
        action_t* j = f.judgement();
        j->execute();
        return (double)j->normalize_weapon_speed;
      },
      0 },
    { "judgement: never dodged, parried or blocked",
      {},
      {},
      [](paladin_fight_t& f) {
        action_t* a = f.build("judgement");
        return (double)(a->may_dodge || a->may_parry || a->may_block);
      },
      0 },
    { "seal_of_blood: 14% of base mana", {}, {}, cost_of("seal_of_blood"), 0.14 * BASE_MANA },
    { "seal_of_blood: no cooldown", {}, {}, cooldown_of("seal_of_blood"), 0 },
    { "seal_of_blood_attack: 48% weapon",
      strikes,
      {},
      [](paladin_fight_t& f) { return f.seal_strike()->weapon_multiplier; },
      0.48 },
    { "seal_of_blood_attack: normalized",
      strikes,
      {},
      [](paladin_fight_t& f) { return (double)f.seal_strike()->normalize_weapon_speed; },
      1 },
    { "seal_of_blood_attack: free",
      strikes,
      {},
      [](paladin_fight_t& f) { return f.seal_strike()->cost(); },
      0 },
    { "avenging_wrath: 180 s cooldown", {}, {}, cooldown_of("avenging_wrath"), 180 },
    { "avenging_wrath: 8% of base mana", {}, {}, cost_of("avenging_wrath"), 0.08 * BASE_MANA },
    { "avenging_wrath: off the gcd", {}, {}, gcd_of("avenging_wrath"), 0 },
    { "avenging_wrath: lasts 20 s",
      {},
      {},
      [](paladin_fight_t& f) {
        f.build("avenging_wrath")->execute();
        return due_time_of(f.sim, "Avenging Wrath Expiration");
      },
      20 },
    { "vengeance: lasts 30 s from a crit",
      { "crusader_strike=1", "vengeance=3" },
      {},
      [](paladin_fight_t& f) {
        f.crit(true);
        f.build("crusader_strike")->execute();
        return due_time_of(f.sim, "Vengeance Expiration");
      },
      30 },
    { "righteous_vengeance: 8 ticks",
      { "crusader_strike=1", "righteous_vengeance=3" },
      {},
      [](paladin_fight_t& f) {
        action_t* rv = f.righteous_vengeance();
        run_until(f.sim, 20);
        return rv->stats->num_ticks;
      },
      8 },
    { "righteous_vengeance: runs 8 s, a tick a second",
      { "crusader_strike=1", "righteous_vengeance=3" },
      {},
      [](paladin_fight_t& f) {
        action_t* rv = f.righteous_vengeance();
        return time_held(f.sim, [rv] { return (bool)rv->ticking; });
      },
      8.01 },
    // the paladin's abilities read no options
    { "crusader_strike: an if option is ignored",
      strikes,
      {},
      [](paladin_fight_t& f) { return (double)f.build("crusader_strike", "if=0")->ready(); },
      1 },
  };
  expect_terms(rows);
}

TEST(paladin_settings, hammer_of_wrath_ranks)
{
  struct row_t
  {
    int level;
    double min, max, cost;  // cost as a share of base mana
  };
  // clang-format off
  const row_t rows[] = {
    { 80, 1139, 1257, 0.12 },
    { 74, 878, 970, 0.12 },
    { 68, 733, 809, 0.12 },
    { 60, 570, 628, 0.14 },
    { 52, 459, 507, 0.14 },
    { 44, 351, 387, 0.14 },
  };
  // clang-format on
  // each row at its own level and, but for the top one, at the level below
  // the row above it
  for (size_t i = 0; i < std::size(rows); i++)
    for (int level : { rows[i].level, i ? rows[i - 1].level - 1 : rows[i].level })
    {
      SCOPED_TRACE(level);
      paladin_fight_t f({ "level=" + std::to_string(level) }, {});
      action_t* a = f.build("hammer_of_wrath");
      ASSERT_NE(a, nullptr);
      EXPECT_DOUBLE_EQ(a->base_dd_min, rows[i].min);
      EXPECT_DOUBLE_EQ(a->base_dd_max, rows[i].max);
      EXPECT_NEAR(a->base_cost, rows[i].cost * f.player->resource_base[RESOURCE_MANA], 1e-9);
    }
}

// Four fights of about a minute on two workers: the merged report counts
// every fight's time and a judgement each 10 s cooldown, a little more for
// the lags.
TEST(paladin_settings, a_fight_merged_across_two_workers)
{
  e2e_t h;
  run_result_t run = h.run({ "optimal_raid=0", "target_level=80", "max_time=60", "target_health=0",
                             "iterations=4", "threads=2", "infinite_mana=1", "paladin=P",
                             "main_hand=sword,weapon=sword2h_3.6speed_250dps", "crusader_strike=1",
                             "actions=seal_of_blood/auto_attack/crusader_strike/judgement" });
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_GE(figure_after(run.out, "SimSeconds", "SimSeconds    "), 4 * 45) << run.out;
  double between = seconds_between(run.out, "judgement");
  EXPECT_GE(between, 10) << run.out;
  EXPECT_LE(between, 11) << run.out;
}
