// The rogue: base values, energy and its regeneration, talent positions,
// glyphs, default action lists, the readiness windows, the damage of the
// builders and finishers by hand, combo points and their talents, poisons
// and their chances, the timed effects of the finishers and cooldowns,
// Honor Among Thieves' listeners, and the refusals of actions built wrong.
//
// Each test builds a rogue through the option parser (the class fixture)
// with the raid buffs off.  Most drive its actions and the clock by hand
// against a target ten levels below it, which neither dodges nor is missed,
// and has no armour: every attack lands.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
// Two daggers (180 and 140 damage a swing) unless the options name a hand.
std::vector<std::string> with_gear(std::vector<std::string> options)
{
  bool main_hand = false, off_hand = false;
  for (const std::string& o : options)
  {
    main_hand = main_hand || o.rfind("main_hand=", 0) == 0;
    off_hand = off_hand || o.rfind("off_hand=", 0) == 0;
  }
  if (!main_hand)
    options.insert(options.begin(), "main_hand=dagger,weapon=dagger_1.8speed_100dps");
  if (!off_hand)
    options.insert(options.begin(), "off_hand=dagger,weapon=dagger_1.4speed_100dps");
  return options;
}

std::vector<std::string> with_actions(std::vector<std::string> options)
{
  options.insert(options.begin(), "actions=wait");
  return options;
}

std::vector<std::string> at_rest_target(std::vector<std::string> options)
{
  options.insert(options.begin(), { "target_level=70", "target_armor=0" });
  return options;
}

// A rogue initialised and reset for a fight, its actions built and driven
// by the test.  Its attack power is 140 base + 113 strength + 189 agility.
struct rogue_at_rest_t : public class_run_t
{
  player_t* rogue;

  explicit rogue_at_rest_t(const std::vector<std::string>& options = {},
                           const std::vector<std::string>& sim_options = {})
    : class_run_t("rogue", with_gear(with_actions(options)), at_rest_target(sim_options), "R"),
      rogue(player)
  {
    sim.init();
    sim.reset();
    sim.target->combat_begin();
    rogue->combat_begin();
  }

  // Executes with a full bar of energy, so no cost stands in the way.
  void strike(action_t* a, int times = 1)
  {
    for (int i = 0; i < times; i++)
    {
      rogue->resource_current[RESOURCE_ENERGY] = rogue->resource_max[RESOURCE_ENERGY];
      a->execute();
    }
  }

  // Combo points as a finisher sees them: the most for which an Eviscerate
  // asking for at least that many is ready (probes are built on first use).
  int combo_points()
  {
    double saved = sim.reaction_time;
    sim.reaction_time = -1;  // every point counts at once
    double energy = rogue->resource_current[RESOURCE_ENERGY];
    rogue->resource_current[RESOURCE_ENERGY] = 100;
    int points = 0;
    for (int k = 1; k <= 5; k++)
    {
      action_t*& probe = probes[k];
      if (!probe)
        probe = build("eviscerate", "min_combo_points=" + std::to_string(k));
      if (probe->ready())
        points = k;
    }
    rogue->resource_current[RESOURCE_ENERGY] = energy;
    sim.reaction_time = saved;
    return points;
  }

  target_t::debuff_t& debuffs() { return sim.target->debuffs; }

  std::map<int, action_t*> probes;
};

constexpr double ATTACK_POWER = 140 + 113 + 189;
// The attack-power share of a normalised dagger strike.
constexpr double DAGGER_AP = ATTACK_POWER * 1.7 / 14;

// The landed damage of the action's last execution before its crit.
double hit_damage(const action_t* a)
{
  return a->result == RESULT_CRIT ? a->direct_dmg / 2 : a->direct_dmg;
}
}  // namespace

// ---------------------------------------------------------------------------
// Base values, energy and talents
// ---------------------------------------------------------------------------

TEST(rogue_state, base_values_follow_the_level_and_talents)
{
  rogue_at_rest_t plain;
  player_t* p = plain.rogue;
  const double attributes[] = { 113, 189, 105, 37, 65 };
  for (int a = ATTR_STRENGTH; a <= ATTR_SPIRIT; a++)
    EXPECT_EQ(p->attribute_base[a], attributes[a - ATTR_STRENGTH]) << a;
  EXPECT_EQ(p->resource_base[RESOURCE_HEALTH], 3524);
  EXPECT_EQ(p->health_per_stamina, 10);
  EXPECT_EQ(p->base_attack_power, 140);
  EXPECT_DOUBLE_EQ(p->base_attack_crit, -0.00298321);
  EXPECT_DOUBLE_EQ(p->attack_crit_per_agility, 0.000120085);
  EXPECT_DOUBLE_EQ(p->composite_attack_power(), ATTACK_POWER);
  EXPECT_EQ(p->base_gcd, 1.0);
  EXPECT_EQ(p->primary_resource(), RESOURCE_ENERGY);
  EXPECT_EQ(p->primary_role(), 1);
  EXPECT_EQ(p->primary_tree(), TALENT_TREE_MAX);

  rogue_at_rest_t talented(
    { "sinister_calling=5", "savage_combat=2", "deadliness=5", "weapon_expertise=2", "level=70" });
  p = talented.rogue;
  EXPECT_DOUBLE_EQ(p->attribute_multiplier_initial[ATTR_AGILITY], 1.15);
  EXPECT_DOUBLE_EQ(p->initial_attack_power_multiplier, 1.14);
  EXPECT_DOUBLE_EQ(p->base_attack_expertise, 0.025);
  EXPECT_EQ(p->base_attack_power, 120);
  EXPECT_DOUBLE_EQ(p->attack_crit_per_agility, 0.00025);
}

// Vigor raises the bar by 10 and its glyph by 10 more, the glyph alone by
// nothing; Vitality speeds regeneration by 8, 16 and 25 percent.
TEST(rogue_state, energy_bar_and_regeneration_follow_vigor_and_vitality)
{
  const struct
  {
    std::vector<std::string> options;
    double maximum, per_second;
  } rows[] = {
    { {}, 100, 10 },
    { { "glyphs=vigor" }, 100, 10 },
    { { "vigor=1" }, 110, 10 },
    { { "vigor=1", "glyphs=vigor" }, 120, 10 },
    { { "vitality=1" }, 100, 10.8 },
    { { "vitality=2" }, 100, 11.6 },
    { { "vitality=3" }, 100, 12.5 },
    { { "vitality=5" }, 100, 12.5 },
  };
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.options.empty() ? "none" : r.options.back());
    rogue_at_rest_t t(r.options);
    EXPECT_EQ(t.rogue->resource_max[RESOURCE_ENERGY], r.maximum);
    EXPECT_DOUBLE_EQ(t.rogue->energy_regen_per_second, r.per_second);
  }
}

// Look again once 20 energy are there, every 0.1 s at the soonest.
TEST(rogue_state, waiting_follows_the_energy_left)
{
  const struct
  {
    double energy, wait;
  } rows[] = { { 25, 0.1 }, { 20, 0.1 }, { 19.5, 0.1 }, { 10, 1.0 }, { 0, 2.0 } };
  rogue_at_rest_t t;
  for (const auto& r : rows)
  {
    t.rogue->resource_current[RESOURCE_ENERGY] = r.energy;
    EXPECT_DOUBLE_EQ(t.rogue->available(), r.wait) << r.energy;
  }
  rogue_at_rest_t fast({ "vitality=3" });
  fast.rogue->resource_current[RESOURCE_ENERGY] = 0;
  EXPECT_DOUBLE_EQ(fast.rogue->available(), 1.6);
}

// Adrenaline Rush regenerates a second time and Overkill a third more,
// each under its own gain and never past the bar; infinite energy takes
// none of them.
TEST(rogue_state, regeneration_adds_adrenaline_rush_and_overkill)
{
  rogue_at_rest_t t({ "adrenaline_rush=1", "overkill=1" });
  player_t* p = t.rogue;
  t.build("adrenaline_rush")->execute();
  t.build("stealth")->execute();
  p->resource_current[RESOURCE_ENERGY] = 50;
  p->regen(1.0);
  EXPECT_DOUBLE_EQ(p->resource_current[RESOURCE_ENERGY], 73);
  EXPECT_DOUBLE_EQ(t.gain("energy_regen"), 10);
  EXPECT_DOUBLE_EQ(t.gain("adrenaline_rush"), 10);
  EXPECT_DOUBLE_EQ(t.gain("overkill"), 3);

  p->resource_current[RESOURCE_ENERGY] = 95;
  p->regen(1.0);
  EXPECT_DOUBLE_EQ(p->resource_current[RESOURCE_ENERGY], 100);
  EXPECT_DOUBLE_EQ(t.gain("energy_regen"), 15);
  EXPECT_DOUBLE_EQ(p->get_gain("adrenaline_rush")->overflow, 10);

  t.sim.infinite_resource[RESOURCE_ENERGY] = 1;
  p->resource_current[RESOURCE_ENERGY] = 50;
  p->regen(1.0);
  EXPECT_DOUBLE_EQ(p->resource_current[RESOURCE_ENERGY], 50);
}

// Every talent option and the talent string's position of that talent
// write one field.
TEST(rogue_talents, options_and_tree_positions_name_the_same_fields)
{
  const struct
  {
    const char* name;
    int tree, position;
  } rows[] = {
    { "improved_eviscerate", 0, 1 },
    { "malice", 0, 3 },
    { "ruthlessness", 0, 4 },
    { "blood_spatter", 0, 5 },
    { "puncturing_wounds", 0, 6 },
    { "vigor", 0, 7 },
    { "improved_expose_armor", 0, 8 },
    { "lethality", 0, 9 },
    { "vile_poisons", 0, 10 },
    { "improved_poisons", 0, 11 },
    { "cold_blood", 0, 13 },
    { "quick_recovery", 0, 15 },
    { "seal_fate", 0, 16 },
    { "murder", 0, 17 },
    { "overkill", 0, 19 },
    { "focused_attacks", 0, 21 },
    { "find_weakness", 0, 22 },
    { "master_poisoner", 0, 23 },
    { "mutilate", 0, 24 },
    { "turn_the_tables", 0, 25 },
    { "cut_to_the_chase", 0, 26 },
    { "hunger_for_blood", 0, 27 },
    { "improved_sinister_strike", 1, 2 },
    { "dual_wield_specialization", 1, 3 },
    { "improved_slice_and_dice", 1, 4 },
    { "precision", 1, 6 },
    { "close_quarters_combat", 1, 9 },
    { "lightning_reflexes", 1, 12 },
    { "aggression", 1, 13 },
    { "mace_specialization", 1, 14 },
    { "blade_flurry", 1, 15 },
    { "sword_specialization", 1, 16 },
    { "weapon_expertise", 1, 17 },
    { "blade_twisting", 1, 18 },
    { "vitality", 1, 19 },
    { "adrenaline_rush", 1, 20 },
    { "combat_potency", 1, 23 },
    { "surprise_attacks", 1, 25 },
    { "savage_combat", 1, 26 },
    { "prey_on_the_weak", 1, 27 },
    { "killing_spree", 1, 28 },
    { "relentless_strikes", 2, 1 },
    { "opportunity", 2, 3 },
    { "sleight_of_hand", 2, 4 },
    { "ghostly_strike", 2, 8 },
    { "serrated_blades", 2, 9 },
    { "initiative", 2, 11 },
    { "improved_ambush", 2, 12 },
    { "preparation", 2, 14 },
    { "dirty_deeds", 2, 15 },
    { "hemorrhage", 2, 16 },
    { "master_of_subtlety", 2, 17 },
    { "deadliness", 2, 18 },
    { "premeditation", 2, 20 },
    { "sinister_calling", 2, 22 },
    { "honor_among_thieves", 2, 24 },
    { "shadowstep", 2, 25 },
    { "filthy_tricks", 2, 26 },
    { "slaughter_from_the_shadows", 2, 27 },
    { "shadow_dance", 2, 28 },
  };
  static_assert(sizeof rows / sizeof rows[0] == 60, "every talent once");
  sim_t sim;
  player_t* p = player_t::create(&sim, "rogue", "R");
  std::vector<int*> trees[3];
  ASSERT_TRUE(p->get_talent_trees(trees[0], trees[1], trees[2]));
  std::vector<option_t>& options = p->get_options();
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.name);
    const option_t* found = nullptr;
    for (const option_t& o : options)
      if (std::string(o.name) == r.name)
        found = &o;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->type, OPTION_TALENT);
    EXPECT_EQ(found->address, trees[r.tree][r.position - 1]);
  }
}

// A glyph text with "/" and "," between names sets what it names; an
// unknown name is reported once, a glyph of no effect silently taken.
TEST(rogue_talents, glyph_text_sets_flags_and_reports_unknown_names)
{
  captured_t c = capture_stop([] {
    rogue_at_rest_t t({ "vigor=1", "glyphs=vigor/vanish,bogus" });
  });
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(
    c.out,
    "quillbex: Player R has unrecognized glyph bogus; docs/reference.md lists the glyph names.\n");
  rogue_at_rest_t t({ "vigor=1", "glyphs=backstab/vigor" });
  EXPECT_EQ(t.rogue->resource_max[RESOURCE_ENERGY], 120);
}

// ---------------------------------------------------------------------------
// Default action lists
// ---------------------------------------------------------------------------

TEST(rogue_default_list, follows_the_tree_and_the_poison_talents)
{
  const std::string head = "flask,type=endless_rage/food,type=blackened_dragonfin/";
  const struct
  {
    std::vector<std::string> options;
    std::string list;
  } rows[] = {
    { {},
      head + "apply_poison,main_hand=wound,off_hand=deadly/auto_attack/kick/"
             "pool_energy,energy<=60,snd<=5/slice_and_dice,min_combo_points=3,snd<=2/"
             "sinister_strike,max_combo_points=4" },
    // a hand without a weapon is not coated, so the list builds
    { { "off_hand=" },
      head + "apply_poison,main_hand=wound/auto_attack/kick/"
             "pool_energy,energy<=60,snd<=5/slice_and_dice,min_combo_points=3,snd<=2/"
             "sinister_strike,max_combo_points=4" },
    { { "improved_poisons=3" },
      head + "apply_poison,main_hand=instant,off_hand=deadly/auto_attack/kick/"
             "pool_energy,energy<=60,snd<=5/slice_and_dice,min_combo_points=3,snd<=2/"
             "sinister_strike,max_combo_points=4" },
    { { "mutilate=1", "killing_spree=1", "hunger_for_blood=1", "cold_blood=1", "overkill=1",
        "cut_to_the_chase=1" },
      head + "apply_poison,main_hand=wound,off_hand=deadly/stealth/auto_attack/kick/"
             "pool_energy,for_next=1/hunger_for_blood,refresh_at=2/"
             "slice_and_dice,min_combo_points=1,snd<=1/"
             "rupture,min_combo_points=4,time_to_die>=15,time>=10,snd>=11/"
             "cold_blood,sync=envenom/envenom,min_combo_points=4,no_buff=1/"
             "envenom,min_combo_points=4,energy>=90/envenom,min_combo_points=2,snd<=2/"
             "tricks_of_the_trade/mutilate,max_combo_points=3/"
             "vanish,time>=30,energy>=50,max_combo_points=1" },
    { { "killing_spree=1", "adrenaline_rush=1", "blade_flurry=1" },
      head + "apply_poison,main_hand=wound,off_hand=deadly/auto_attack/kick/"
             "slice_and_dice,min_combo_points=1,time<=4/slice_and_dice,min_combo_points=3,snd<=2/"
             "tricks_of_the_trade/killing_spree,energy<=20,snd>=5/blade_flurry,snd>=5/"
             "rupture,min_combo_points=5,time_to_die>=10/"
             "eviscerate,min_combo_points=5,rup>=6,snd>=7/"
             "eviscerate,min_combo_points=4,rup>=5,snd>=4,energy>=40/"
             "eviscerate,min_combo_points=5,time_to_die<=10/sinister_strike,max_combo_points=4/"
             "adrenaline_rush,energy<=20" },
    { { "honor_among_thieves=3", "honor_among_thieves_interval=2", "master_of_subtlety=3",
        "hemorrhage=1", "improved_poisons=3" },
      head + "apply_poison,main_hand=instant,off_hand=deadly/stealth/auto_attack/kick/"
             "pool_energy,for_next=1/slice_and_dice,min_combo_points=4,snd<=3/"
             "tricks_of_the_trade/rupture,min_combo_points=4/envenom,min_combo_points=4,env<=1/"
             "eviscerate,min_combo_points=4/hemorrhage,max_combo_points=2,energy>=80" },
    { { "honor_among_thieves=3", "honor_among_thieves_interval=2" },
      head + "apply_poison,main_hand=wound,off_hand=deadly/auto_attack/kick/"
             "pool_energy,for_next=1/slice_and_dice,min_combo_points=4,snd<=3/"
             "tricks_of_the_trade/rupture,min_combo_points=4/eviscerate,min_combo_points=4/"
             "sinister_strike,max_combo_points=2,energy>=80" },
  };
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.options.empty() ? "none" : r.options[0]);
    class_run_t run("rogue", with_gear(r.options), {}, "R");
    run.sim.init();
    EXPECT_EQ(run.player->action_list_str, r.list);
    EXPECT_EQ(run.player->action_list_default, 1);
  }

  class_run_t own("rogue", with_gear({ "actions=sinister_strike" }), {}, "R");
  own.sim.init();
  EXPECT_EQ(own.player->action_list_str, "sinister_strike");
  EXPECT_EQ(own.player->action_list_default, 0);
}

// ---------------------------------------------------------------------------
// Readiness windows
// ---------------------------------------------------------------------------

namespace
{
// An action executed at a moment of the fight.
struct step_t
{
  double at;
  const char* action;
  const char* options;
};
}  // namespace

// Feint carries the windows: after the steps, at the query time, it is
// ready or not.  A window on an effect that is not there: a lower bound
// fails, an upper bound passes.  A combo point counts only once the
// reaction time (0.5 s) has passed since it came.
TEST(rogue_readiness, windows_on_points_energy_and_effects)
{
  const step_t three_points_and_snd[] = { { 0, "sinister_strike", "" },
                                          { 0, "sinister_strike", "" },
                                          { 0, "sinister_strike", "" },
                                          { 0, "slice_and_dice", "" } };  // ends at 15
  const step_t three_points_and_rupture[] = { { 0, "sinister_strike", "" },
                                              { 0, "sinister_strike", "" },
                                              { 0, "sinister_strike", "" },
                                              { 0, "rupture", "" } };  // six ticks: ends at 12.01
  const step_t four_points[] = { { 0, "sinister_strike", "" },
                                 { 0, "sinister_strike", "" },
                                 { 0, "sinister_strike", "" },
                                 { 0, "sinister_strike", "" } };
  const step_t five_points[] = { { 0, "sinister_strike", "" },
                                 { 0, "sinister_strike", "" },
                                 { 0, "sinister_strike", "" },
                                 { 0, "sinister_strike", "" },
                                 { 0, "sinister_strike", "" } };
  const step_t hunger[] = { { 0, "hunger_for_blood", "" } };  // ends at 60
  const struct
  {
    const char* probe;
    std::vector<step_t> steps;
    double at;
    double energy;  // below 0: a full bar
    bool ready;
  } rows[] = {
    { "snd<=2", {}, 0, -1, true },
    { "snd>=5", {}, 0, -1, false },
    { "snd>=5", { std::begin(three_points_and_snd), std::end(three_points_and_snd) }, 9, -1, true },
    { "snd>=5",
      { std::begin(three_points_and_snd), std::end(three_points_and_snd) },
      11,
      -1,
      false },
    { "snd<=2",
      { std::begin(three_points_and_snd), std::end(three_points_and_snd) },
      12,
      -1,
      false },
    { "snd<=2",
      { std::begin(three_points_and_snd), std::end(three_points_and_snd) },
      13.5,
      -1,
      true },
    { "rup>=6", {}, 0, -1, false },
    { "rup<=3", {}, 0, -1, true },
    { "rup>=6",
      { std::begin(three_points_and_rupture), std::end(three_points_and_rupture) },
      5,
      -1,
      true },
    { "rup>=6",
      { std::begin(three_points_and_rupture), std::end(three_points_and_rupture) },
      7,
      -1,
      false },
    { "rup<=3",
      { std::begin(three_points_and_rupture), std::end(three_points_and_rupture) },
      5,
      -1,
      false },
    { "rup<=3",
      { std::begin(three_points_and_rupture), std::end(three_points_and_rupture) },
      9.5,
      -1,
      true },
    { "hfb<=5", {}, 0, -1, true },
    { "hfb>=5", {}, 0, -1, false },
    { "hfb<=5", { std::begin(hunger), std::end(hunger) }, 50, -1, false },
    { "hfb<=5", { std::begin(hunger), std::end(hunger) }, 56, -1, true },
    { "hfb>=5", { std::begin(hunger), std::end(hunger) }, 54, -1, true },
    { "env>=1", {}, 0, -1, false },
    { "env<=1", {}, 0, -1, true },
    // points gained at the fight's first moment count once noticed
    { "min_combo_points=5", { std::begin(five_points), std::end(five_points) }, 0.5, -1, false },
    { "min_combo_points=5", { std::begin(five_points), std::end(five_points) }, 0.6, -1, true },
    { "cp>=5", { std::begin(four_points), std::end(four_points) }, 5, -1, false },
    // a fourth point within the reaction time goes unnoticed
    { "max_combo_points=3", { std::begin(four_points), std::end(four_points) }, 0.4, -1, true },
    { "cp<=3", { std::begin(four_points), std::end(four_points) }, 0.6, -1, false },
    { "energy>=90", {}, 0, 95, true },
    { "energy>=90", {}, 0, 85, false },
    { "energy<=60", {}, 0, 60, true },
    { "energy<=60", {}, 0, 70, false },
    { "max_energy=60,min_energy=30", {}, 0, 29, false },
  };
  for (const auto& r : rows)
  {
    SCOPED_TRACE(std::string(r.probe) + " at " + std::to_string(r.at));
    rogue_at_rest_t t({ "hunger_for_blood=1" }, { "bleeding=1" });
    std::map<std::string, action_t*> built;
    for (const step_t& s : r.steps)
    {
      action_t*& a = built[s.action];
      if (!a)
        a = t.build(s.action, s.options);
      run_until(t.sim, s.at);
      t.strike(a);
    }
    run_until(t.sim, r.at);
    action_t* feint = t.build("feint", r.probe);
    t.rogue->resource_current[RESOURCE_ENERGY] =
      r.energy < 0 ? t.rogue->resource_max[RESOURCE_ENERGY] : r.energy;
    EXPECT_EQ(feint->ready(), r.ready);
  }
}

// Energy pooling waits only for a next action that more energy would make
// ready; as the last entry it has nothing to wait for.
TEST(rogue_readiness, pool_energy_for_next_asks_the_next_entry)
{
  rogue_at_rest_t t;
  action_t* last = t.build("pool_energy", "for_next=1");
  EXPECT_FALSE(last->ready());

  rogue_at_rest_t u;
  action_t* pool = u.build("pool_energy", "for_next=1");
  u.build("sinister_strike");
  u.rogue->resource_current[RESOURCE_ENERGY] = 100;
  EXPECT_FALSE(pool->ready());  // the strike can go now
  u.rogue->resource_current[RESOURCE_ENERGY] = 30;
  EXPECT_TRUE(pool->ready());
  EXPECT_DOUBLE_EQ(u.rogue->resource_current[RESOURCE_ENERGY], 30);
  EXPECT_DOUBLE_EQ(pool->gcd(), 0.5);

  rogue_at_rest_t v;
  pool = v.build("pool_energy", "for_next=1,wait=0.25");
  v.build("eviscerate");  // no combo point: more energy changes nothing
  v.rogue->resource_current[RESOURCE_ENERGY] = 10;
  EXPECT_FALSE(pool->ready());
  EXPECT_DOUBLE_EQ(pool->gcd(), 0.25);
}

// ---------------------------------------------------------------------------
// Damage by hand
// ---------------------------------------------------------------------------

// Builders: rank damage plus the weapon's normalised share (1.7 s for a
// dagger) times the weapon multiplier; the off hand's weapon share is
// halved.  Against a poisoned target Mutilate deals a fifth more.
TEST(rogue_damage, builders_deal_rank_weapon_and_attack_power_damage)
{
  const struct
  {
    const char* action;
    std::vector<std::string> options;
    double main_hand, off_hand;  // the second strike's, for Mutilate
  } rows[] = {
    { "sinister_strike", {}, 180 + 180 + DAGGER_AP, 0 },
    { "backstab", {}, 465 + 1.5 * (180 + DAGGER_AP), 0 },
    { "mutilate", { "mutilate=1" }, 181 + 180 + DAGGER_AP, 181 + 0.5 * (140 + DAGGER_AP) },
    { "mutilate",
      { "mutilate=1", "poisoned=1" },
      1.2 * (181 + 180 + DAGGER_AP),
      1.2 * (181 + 0.5 * (140 + DAGGER_AP)) },
    { "hemorrhage", { "hemorrhage=1" }, 1 + 1.1 * (180 + DAGGER_AP), 0 },
    { "ghostly_strike", { "ghostly_strike=1" }, 1 + 1.25 * (180 + DAGGER_AP), 0 },
    // the off hand's own speed, not normalised
    { "shiv", {}, 1 + 0.5 * (140 + ATTACK_POWER * 1.4 / 14), 0 },
  };
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.action);
    std::vector<std::string> player_options, sim_options;
    for (const std::string& o : r.options)
      (o == "poisoned=1" ? sim_options : player_options).push_back(o);
    rogue_at_rest_t t(player_options, sim_options);
    action_t* a = t.build(r.action);
    if (r.off_hand == 0)
    {
      t.strike(a);
      EXPECT_NEAR(hit_damage(a), r.main_hand, 0.01);
      continue;
    }
    // Mutilate's two strikes: read the trace lines of one execution
    FILE* trace = tmpfile();
    t.sim.output_file = trace;
    t.sim.log = 1;
    t.strike(a);
    t.sim.log = 0;
    t.sim.output_file = stdout;
    std::vector<std::string> hits = lines_with(file_text(trace), "R mutilate hits");
    fclose(trace);
    ASSERT_EQ(hits.size(), 2u);
    for (size_t i = 0; i < 2; i++)
    {
      double expected = i == 0 ? r.main_hand : r.off_hand;
      bool crit = hits[i].find("(crit)") != std::string::npos;
      double dealt = std::atof(hits[i].c_str() + hits[i].find(" for ") + 5);
      EXPECT_NEAR(dealt, crit ? 2 * expected : expected, 0.5) << hits[i];
    }
    EXPECT_EQ(t.combo_points(), 2);
  }
}

// Eviscerate: the midpoint of its band for the points, plus 7 % of attack
// power per point; Envenom: its damage per dose for the doses it takes and
// 7 % per point.
TEST(rogue_damage, finishers_deal_their_band_for_the_points)
{
  const double eviscerate_min[] = { 497, 867, 1237, 1607, 1977 };
  for (int points = 1; points <= 5; points++)
  {
    SCOPED_TRACE(points);
    rogue_at_rest_t t;
    action_t* strike = t.build("sinister_strike");
    action_t* eviscerate = t.build("eviscerate");
    t.strike(strike, points);
    ASSERT_EQ(t.combo_points(), points);
    t.strike(eviscerate);
    double expected = eviscerate_min[points - 1] + 127 + 0.07 * points * ATTACK_POWER;
    EXPECT_NEAR(hit_damage(eviscerate), expected, 0.01);
    EXPECT_EQ(t.combo_points(), 0);
  }

  // the level bands: 564 to 672 with three points at level 60
  rogue_at_rest_t low({ "level=60" }, { "target_level=50" });
  action_t* strike = low.build("sinister_strike");
  action_t* eviscerate = low.build("eviscerate");
  low.strike(strike, 3);
  low.strike(eviscerate);
  double ap = 100 + 113 + 189;  // the base attack power of level 60
  EXPECT_NEAR(hit_damage(eviscerate), 618 + 0.21 * ap, 0.01);
}

// Five points and two doses: Envenom deals two doses' damage but the
// points' attack power, takes both doses and ends the poison; two points
// and five doses take two doses and leave it ticking.
TEST(rogue_damage, envenom_takes_doses_up_to_its_points)
{
  struct row_t
  {
    int points, doses;
    double damage;
    bool ticking;
  };
  const row_t rows[] = {
    { 5, 2, 2 * 216 + 0.35 * ATTACK_POWER, false },
    { 2, 5, 2 * 216 + 0.14 * ATTACK_POWER, true },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.points);
    rogue_at_rest_t t({ "master_poisoner=3" });
    t.build("apply_poison", "off_hand=deadly")->execute();
    // each Shiv applies its off hand's poison for certain, and a point
    t.strike(t.build("shiv"), r.doses);
    t.strike(t.build("slice_and_dice"));
    t.strike(t.build("sinister_strike"), r.points);
    ASSERT_EQ(t.combo_points(), r.points);
    action_t* poison = t.rogue->find_action("deadly_poison");
    ASSERT_TRUE(poison && poison->ticking);
    EXPECT_EQ(t.debuffs().master_poisoner, 1);

    action_t* envenom = t.build("envenom");
    t.strike(envenom);
    EXPECT_NEAR(hit_damage(envenom), r.damage, 0.01);
    EXPECT_EQ(poison->ticking != 0, r.ticking);
    EXPECT_EQ(t.debuffs().poisoned, r.ticking ? 1 : 0);
    EXPECT_EQ(t.debuffs().master_poisoner, r.ticking ? 1 : 0);
    EXPECT_EQ(t.combo_points(), 0);
  }
}

// ---------------------------------------------------------------------------
// Combo points and their talents
// ---------------------------------------------------------------------------

// Five points at most: a sixth is counted as wasted.  Relentless Strikes
// rolls on the points before they are spent, Ruthlessness leaves one after.
TEST(rogue_combo_points, cap_relentless_strikes_and_ruthlessness)
{
  rogue_at_rest_t t({ "relentless_strikes=5", "ruthlessness=5" });
  action_t* strike = t.build("sinister_strike");
  t.strike(strike, 6);
  EXPECT_EQ(t.combo_points(), 5);
  EXPECT_EQ(t.procs("combo_points"), 5);
  EXPECT_EQ(t.procs("combo_points_wasted"), 1);

  // 4 % per rank and point: certain at five ranks and five points
  t.strike(t.build("slice_and_dice"));
  EXPECT_DOUBLE_EQ(t.gain("relentless_strikes"), 25);
  EXPECT_EQ(t.procs("ruthlessness"), 1);
  EXPECT_EQ(t.combo_points(), 1);

  t.strike(strike, 4);
  t.strike(t.build("eviscerate"));
  EXPECT_DOUBLE_EQ(t.gain("relentless_strikes"), 50);
  EXPECT_EQ(t.combo_points(), 1);
}

// A crit of a builder brings Seal Fate's point, once per moment however
// many crits it has; Focused Attacks gives 2 energy per crit.
TEST(rogue_combo_points, seal_fate_once_per_moment_and_focused_attacks)
{
  rogue_at_rest_t t({ "cold_blood=1", "seal_fate=5", "focused_attacks=3" });
  action_t* cold_blood = t.build("cold_blood");
  action_t* strike = t.build("sinister_strike");
  for (int i = 0; i < 2; i++)
  {
    cold_blood->execute();
    t.strike(strike);
    EXPECT_EQ(strike->result, RESULT_CRIT);
  }
  EXPECT_EQ(t.combo_points(), 3);
  EXPECT_EQ(t.procs("seal_fate"), 1);
  EXPECT_DOUBLE_EQ(t.gain("focused_attacks"), 4);

  run_until(t.sim, 0.1);
  cold_blood->execute();
  t.strike(strike);
  EXPECT_EQ(t.combo_points(), 5);
  EXPECT_EQ(t.procs("seal_fate"), 2);
}

// A failed builder gives 80 % of its cost back; a failed finisher keeps its
// points and, with Quick Recovery, gives 40 % per rank back.
TEST(rogue_combo_points, failed_attacks_refund_energy_and_keep_points)
{
  // at 10 levels above, 15 % of attacks miss and 10 % are dodged
  rogue_at_rest_t t({ "level=73", "quick_recovery=2" }, { "target_level=83" });
  action_t* strike = t.build("sinister_strike");
  action_t* eviscerate = t.build("eviscerate");
  int strikes_failed = 0, finishers_failed = 0;
  for (int i = 0; i < 200; i++)
  {
    t.strike(strike);
    strikes_failed += strike->result_is_miss();
    int points = t.combo_points();
    if (points == 0)
      continue;
    t.strike(eviscerate);
    bool failed = eviscerate->result_is_miss();
    finishers_failed += failed;
    EXPECT_EQ(t.combo_points(), failed ? points : 0);
  }
  EXPECT_GT(strikes_failed, 20);
  EXPECT_GT(finishers_failed, 10);
  EXPECT_DOUBLE_EQ(t.gain("energy_refund"), 0.8 * 45 * strikes_failed);
  EXPECT_DOUBLE_EQ(t.gain("quick_recovery"), 2 * 0.4 * 35 * finishers_failed);
}

// Cold Blood makes the next attack that may crit a crit, white swings
// included, and is gone after it.
TEST(rogue_combo_points, cold_blood_serves_the_next_attack_that_may_crit)
{
  rogue_at_rest_t t({ "cold_blood=1" });
  action_t* cold_blood = t.build("cold_blood");
  t.build("auto_attack");
  action_t* swing = t.rogue->find_action("melee_main_hand");
  ASSERT_NE(swing, nullptr);
  // two weapons: a fifth of the swings miss
  int landed = 0, crits = 0;
  for (int i = 0; i < 40; i++)
  {
    cold_blood->execute();
    swing->execute();
    landed += swing->result_is_hit();
    crits += swing->result == RESULT_CRIT;
  }
  EXPECT_GT(landed, 20);
  EXPECT_EQ(crits, landed);
  action_t* strike = t.build("sinister_strike");
  int later = 0;
  for (int i = 0; i < 100; i++)
  {
    t.strike(strike);
    later += strike->result == RESULT_CRIT;
  }
  EXPECT_LT(later, 20);  // 4 % without it
}

// ---------------------------------------------------------------------------
// Poisons
// ---------------------------------------------------------------------------

// Each landed strike of a coated weapon tries its poison: instant poison at
// 8.57 procs a minute (a tenth more per rank of Improved Poisons), wound
// poison at 21.43, deadly poison 30 % (2 % more per rank), anesthetic half.
TEST(rogue_poisons, chances_follow_the_weapon_speed_and_talents)
{
  const struct
  {
    const char* poison;
    std::vector<std::string> options;
    const char* record;  // an execution per success, or a proc
    double chance;
  } rows[] = {
    { "instant", {}, "instant_poison", 8.57 * 1.8 / 60 },
    { "instant",
      { "improved_poisons=5", "main_hand=dagger,weapon=dagger_2.6speed_100dps" },
      "instant_poison",
      8.57 * 1.5 * 2.6 / 60 },
    { "wound", {}, "wound_poison", 21.43 * 1.8 / 60 },
    { "deadly", {}, "deadly_poisons", 0.30 },
    { "deadly", { "improved_poisons=5" }, "deadly_poisons", 0.40 },
    { "anesthetic", {}, "anesthetic_poison", 0.5 },
  };
  const int strikes = 4000;
  for (const auto& r : rows)
  {
    SCOPED_TRACE(std::string(r.poison) + " " + std::to_string(r.chance));
    rogue_at_rest_t t(r.options);
    t.build("apply_poison", std::string("main_hand=") + r.poison)->execute();
    EXPECT_EQ(t.rogue->main_hand_weapon.buff_type != WEAPON_BUFF_NONE, true);
    t.strike(t.build("sinister_strike"), strikes);
    const stats_t* s = find_stats(t.rogue, r.record);
    double successes = s ? s->num_executes : t.procs(r.record);
    EXPECT_NEAR(successes / strikes, r.chance, 0.03);
  }
}

// Doses stack to five; each tick deals 74 plus 3 % of attack power per dose.
TEST(rogue_poisons, deadly_poison_stacks_five_doses_on_its_ticks)
{
  for (int applications : { 1, 6 })
  {
    SCOPED_TRACE(applications);
    rogue_at_rest_t t;
    t.build("apply_poison", "off_hand=deadly")->execute();
    t.strike(t.build("shiv"), applications);
    EXPECT_EQ(t.procs("deadly_poisons"), applications);
    action_t* poison = t.rogue->find_action("deadly_poison");
    run_until(t.sim, 3.01);
    int doses = std::min(applications, 5);
    EXPECT_NEAR(poison->tick_dmg, doses * (74 + 0.03 * ATTACK_POWER), 0.01);
    EXPECT_EQ(t.debuffs().poisoned, 1);
    // four ticks 3 s apart; the counters fall with the last
    run_until(t.sim, 12.01);
    EXPECT_FALSE(poison->ticking);
    EXPECT_EQ(t.debuffs().poisoned, 0);
  }
}

// A wound poison hit keeps the target poisoned for 15 s from the newest hit,
// counted once however many hits.
TEST(rogue_poisons, wound_poison_keeps_one_count_for_fifteen_seconds)
{
  rogue_at_rest_t t;
  t.build("apply_poison", "off_hand=wound")->execute();
  action_t* shiv = t.build("shiv");
  t.strike(shiv);
  EXPECT_EQ(t.debuffs().poisoned, 1);
  run_until(t.sim, 10);
  t.strike(shiv);
  EXPECT_EQ(t.debuffs().poisoned, 1);
  run_until(t.sim, 24.9);
  EXPECT_EQ(t.debuffs().poisoned, 1);
  run_until(t.sim, 25.1);
  EXPECT_EQ(t.debuffs().poisoned, 0);
}

// An entry with only an off-hand poison looks at the off hand only; a coat
// is put on once a fight.
TEST(rogue_poisons, apply_poison_is_ready_while_its_hand_has_not_taken_the_coat)
{
  rogue_at_rest_t t;
  action_t* off = t.build("apply_poison", "off_hand=deadly");
  action_t* both = t.build("apply_poison", "main_hand=instant,off_hand=wound");
  EXPECT_TRUE(off->ready());
  EXPECT_TRUE(both->ready());
  off->execute();
  EXPECT_FALSE(off->ready());
  EXPECT_TRUE(both->ready());
  both->execute();
  EXPECT_EQ(t.rogue->main_hand_weapon.buff_type, INSTANT_POISON);
  EXPECT_EQ(t.rogue->off_hand_weapon.buff_type, WOUND_POISON);
  EXPECT_FALSE(both->ready());
  // a hand takes each coat once per fight, so two coats for one hand never
  // take turns: the deadly poison that wound replaced does not come back
  EXPECT_FALSE(off->ready());
}

// ---------------------------------------------------------------------------
// Timed effects of the finishers and cooldowns
// ---------------------------------------------------------------------------

namespace
{
// Whether a Feint with that window would be ready now (with energy).
bool window(rogue_at_rest_t& t, const std::string& option)
{
  t.rogue->resource_current[RESOURCE_ENERGY] = t.rogue->resource_max[RESOURCE_ENERGY];
  return t.build("feint", option)->ready();
}
}  // namespace

// (6 + 3 per point + 3 with the glyph) x 1.5 with two ranks: 36 s at five
// points.  A recast with one point sets the new, shorter end; Cut to the
// Chase renews it to its five-point length.
TEST(rogue_effects, slice_and_dice_lasts_by_its_points)
{
  rogue_at_rest_t t({ "improved_slice_and_dice=2", "glyphs=slice_and_dice" });
  action_t* strike = t.build("sinister_strike");
  action_t* snd = t.build("slice_and_dice");
  t.strike(strike, 5);
  t.strike(snd);
  EXPECT_TRUE(window(t, "snd>=35.9"));
  EXPECT_FALSE(window(t, "snd>=36.1"));

  run_until(t.sim, 6);
  t.strike(strike);
  t.strike(snd);
  EXPECT_TRUE(window(t, "snd>=17.9"));
  EXPECT_FALSE(window(t, "snd>=18.1"));
  run_until(t.sim, 24.1);
  EXPECT_FALSE(window(t, "snd>=0.01"));

  rogue_at_rest_t c({ "cut_to_the_chase=5" });
  strike = c.build("sinister_strike");
  c.strike(strike);
  c.strike(c.build("slice_and_dice"));  // 9 s
  c.strike(strike, 2);
  c.strike(c.build("eviscerate"));
  EXPECT_TRUE(window(c, "snd>=20.9"));
  EXPECT_EQ(c.combo_points(), 0);
}

// Expose Armor: 6 s per point (10 more with the glyph), not over Sunder
// Armor unless asked to.
TEST(rogue_effects, expose_armor_lasts_by_its_points)
{
  for (int glyph : { 0, 1 })
  {
    SCOPED_TRACE(glyph);
    rogue_at_rest_t t({ glyph ? "glyphs=expose_armor" : "glyphs=" });
    t.strike(t.build("sinister_strike"), 3);
    action_t* expose = t.build("expose_armor");
    EXPECT_TRUE(expose->ready());
    t.strike(expose);
    EXPECT_DOUBLE_EQ(t.debuffs().expose_armor, 0.2);
    EXPECT_FALSE(expose->ready());
    double end = glyph ? 28 : 18;
    run_until(t.sim, end - 0.1);
    EXPECT_DOUBLE_EQ(t.debuffs().expose_armor, 0.2);
    run_until(t.sim, end + 0.1);
    EXPECT_DOUBLE_EQ(t.debuffs().expose_armor, 0);
  }

  rogue_at_rest_t s({}, { "sunder_armor=1" });
  s.strike(s.build("sinister_strike"));
  EXPECT_FALSE(s.build("expose_armor")->ready());
  EXPECT_TRUE(s.build("expose_armor", "override_sunder=1")->ready());
}

// Envenom's buff lasts a second more than its points: 4 s at three.
TEST(rogue_effects, envenom_lasts_its_points_and_a_second)
{
  rogue_at_rest_t t;
  t.strike(t.build("sinister_strike"), 3);
  t.strike(t.build("envenom"));
  EXPECT_TRUE(window(t, "env>=3.9"));
  EXPECT_FALSE(window(t, "env>=4.1"));
}

// Ten charges of bonus damage on the target for 15 s, gone with the last
// charge; an equal one renews them, a weaker one leaves a stronger alone.
TEST(rogue_effects, hemorrhage_charges_the_target)
{
  rogue_at_rest_t t({ "hemorrhage=1" });
  action_t* hemorrhage = t.build("hemorrhage");
  action_t* strike = t.build("sinister_strike");
  t.strike(hemorrhage);
  EXPECT_DOUBLE_EQ(t.debuffs().hemorrhage, 75);
  EXPECT_EQ(t.debuffs().hemorrhage_charges, 10);
  t.strike(strike, 3);
  EXPECT_NEAR(hit_damage(strike), 180 + 180 + DAGGER_AP + 75, 0.01);
  EXPECT_EQ(t.debuffs().hemorrhage_charges, 7);
  t.strike(strike, 7);
  EXPECT_DOUBLE_EQ(t.debuffs().hemorrhage, 0);
  EXPECT_EQ(t.debuffs().hemorrhage_charges, 0);
  EXPECT_EQ(t.sim.target->expirations.hemorrhage, nullptr);
  run_until(t.sim, 10);
  t.strike(hemorrhage);
  EXPECT_EQ(t.debuffs().hemorrhage_charges, 10);
  run_until(t.sim, 24.9);
  EXPECT_EQ(t.debuffs().hemorrhage_charges, 10);
  run_until(t.sim, 25.1);
  EXPECT_EQ(t.debuffs().hemorrhage_charges, 0);

  t.debuffs().hemorrhage = 200;
  t.debuffs().hemorrhage_charges = 4;
  t.strike(hemorrhage);
  EXPECT_DOUBLE_EQ(t.debuffs().hemorrhage, 200);
  EXPECT_EQ(t.debuffs().hemorrhage_charges, 3);  // its own hit spent one
}

// With the glyph each Backstab adds a tick to the running Rupture, three
// at the most per Rupture, missed or not.
TEST(rogue_effects, backstab_glyph_extends_rupture_three_times)
{
  rogue_at_rest_t t({ "glyphs=backstab" });
  action_t* strike = t.build("sinister_strike");
  action_t* rupture = t.build("rupture");
  action_t* backstab = t.build("backstab");
  t.strike(strike);
  t.strike(rupture);
  EXPECT_EQ(rupture->num_ticks, 4);
  t.strike(backstab, 4);
  EXPECT_EQ(rupture->num_ticks, 7);
  run_until(t.sim, 14.1);  // seven ticks 2 s apart
  EXPECT_FALSE(rupture->ticking);
  // a new Rupture counts afresh (the Backstabs' points spent first)
  t.strike(t.build("slice_and_dice"));
  t.strike(strike);
  t.strike(rupture);
  EXPECT_EQ(rupture->num_ticks, 4);
  t.strike(backstab, 3);
  EXPECT_EQ(rupture->num_ticks, 7);
}

// A landed Killing Spree strikes with both weapons five times, half a
// second apart, whatever the haste.
TEST(rogue_effects, killing_spree_strikes_both_weapons_five_times)
{
  rogue_at_rest_t t({ "killing_spree=1" });
  action_t* spree = t.build("killing_spree");
  t.strike(spree);
  ASSERT_TRUE(spree->result_is_hit());
  run_until(t.sim, 2.4);
  const stats_t* s = find_stats(t.rogue, "killing_spree");
  EXPECT_EQ(s->num_ticks, 8);
  run_until(t.sim, 2.6);
  EXPECT_EQ(s->num_ticks, 10);
  EXPECT_FALSE(spree->ticking);
  EXPECT_GE(spree->cooldown_ready, 120);
}

// Preparation readies Vanish and Cold Blood, Blade Flurry only with its glyph.
TEST(rogue_effects, preparation_resets_vanish_cold_blood_and_glyphed_flurry)
{
  for (int glyph : { 0, 1 })
  {
    SCOPED_TRACE(glyph);
    rogue_at_rest_t t({ "preparation=1", "cold_blood=1", "blade_flurry=1", "filthy_tricks=2",
                        glyph ? "glyphs=preparation" : "glyphs=" });
    action_t* vanish = t.build("vanish");
    action_t* cold_blood = t.build("cold_blood");
    action_t* flurry = t.build("blade_flurry");
    action_t* preparation = t.build("preparation");
    for (action_t* a : { vanish, cold_blood, flurry })
      t.strike(a);
    EXPECT_GT(flurry->cooldown_ready, 0);
    t.strike(preparation);
    EXPECT_EQ(vanish->cooldown_ready, 0);
    EXPECT_EQ(cold_blood->cooldown_ready, 0);
    EXPECT_EQ(flurry->cooldown_ready == 0, glyph == 1);
    EXPECT_DOUBLE_EQ(preparation->cooldown_ready, 300);
  }
}

// Stealth once a fight, until the first attack; Vanish again from any
// other state.  Master of Subtlety's damage outlasts stealth by 6 s, and a
// second break does not move the first one's end.
TEST(rogue_effects, stealth_vanish_and_master_of_subtlety)
{
  rogue_at_rest_t t({ "master_of_subtlety=3" });
  action_t* stealth = t.build("stealth");
  action_t* vanish = t.build("vanish");
  action_t* strike = t.build("sinister_strike");
  double plain = 180 + 180 + DAGGER_AP;
  EXPECT_TRUE(stealth->ready());
  t.strike(stealth);
  EXPECT_FALSE(stealth->ready());
  EXPECT_FALSE(vanish->ready());
  t.strike(strike);  // breaks it
  EXPECT_NEAR(hit_damage(strike), 1.1 * plain, 0.01);
  EXPECT_FALSE(stealth->ready());
  EXPECT_TRUE(vanish->ready());

  run_until(t.sim, 3);
  t.strike(vanish);
  t.strike(strike);  // a second break
  run_until(t.sim, 5.9);
  t.strike(strike);
  EXPECT_NEAR(hit_damage(strike), 1.1 * plain, 0.01);
  run_until(t.sim, 6.1);
  t.strike(strike);
  EXPECT_NEAR(hit_damage(strike), plain, 0.01);
}

// Shadow Dance lets Ambush go without stealth: 10 s before 3.2.0 (14 with
// the glyph) with a 120 s cooldown, 6 s and 60 s from it on.
TEST(rogue_effects, shadow_dance_lasts_by_patch_and_glyph)
{
  const struct
  {
    const char* patch;
    const char* glyphs;
    double duration, cooldown;
  } rows[] = {
    { "patch=3.1.3", "glyphs=", 10, 120 },
    { "patch=3.1.3", "glyphs=shadow_dance", 14, 120 },
    { "patch=3.2.0", "glyphs=", 6, 60 },
  };
  for (const auto& r : rows)
  {
    SCOPED_TRACE(std::string(r.patch) + " " + r.glyphs);
    rogue_at_rest_t t({ "shadow_dance=1", r.glyphs }, { r.patch });
    action_t* dance = t.build("shadow_dance");
    action_t* ambush = t.build("ambush");
    EXPECT_FALSE(ambush->ready());
    t.strike(dance);
    EXPECT_DOUBLE_EQ(dance->cooldown_ready, r.cooldown);
    EXPECT_TRUE(ambush->ready());
    run_until(t.sim, r.duration - 0.1);
    EXPECT_TRUE(ambush->ready());
    run_until(t.sim, r.duration + 0.1);
    EXPECT_FALSE(ambush->ready());
  }
}

// Hunger for Blood is free and off the global cooldown before the fight's
// first blow, and needs a bleed on the target.
TEST(rogue_effects, hunger_for_blood_costs_once_in_combat_and_needs_a_bleed)
{
  rogue_at_rest_t t({ "hunger_for_blood=1" });
  action_t* hunger = t.build("hunger_for_blood", "refresh_at=5");
  EXPECT_FALSE(hunger->ready());
  t.debuffs().bleeding = 1;
  EXPECT_TRUE(hunger->ready());
  EXPECT_EQ(hunger->cost(), 0);
  EXPECT_EQ(hunger->gcd(), 0);
  t.strike(t.build("sinister_strike"));
  EXPECT_EQ(hunger->cost(), 15);
  EXPECT_EQ(hunger->gcd(), 1.0);
  t.strike(hunger);
  EXPECT_FALSE(hunger->ready());
  run_until(t.sim, 55.1);
  EXPECT_TRUE(hunger->ready());
  t.strike(hunger);
  EXPECT_TRUE(window(t, "hfb>=59.9"));
}

// The fixed costs of the utility actions and their glyphs.
TEST(rogue_effects, utility_costs_and_cooldowns)
{
  rogue_at_rest_t t({ "blade_flurry=1", "filthy_tricks=2" });
  EXPECT_EQ(t.build("blade_flurry")->cost(), 25);
  EXPECT_EQ(t.build("shadowstep")->cost(), 10);
  EXPECT_EQ(t.build("premeditation")->cooldown, 20);
  EXPECT_EQ(t.build("feint")->cost(), 20);
  EXPECT_EQ(t.build("tricks_of_the_trade", "target=self")->cooldown, 20);
  EXPECT_EQ(t.build("kick")->ready(), false);  // nothing to interrupt
  t.sim.target->casting = 1;
  EXPECT_EQ(t.rogue->find_action("kick")->ready(), true);
  // shiv: 20 plus 10 per second of the off hand's swing, a twentieth off
  // every builder with the tier-7 four-piece bonus
  EXPECT_DOUBLE_EQ(t.build("shiv")->cost(), 34);
  rogue_at_rest_t g({ "blade_flurry=1", "glyphs=blade_flurry/feint", "tier7_4pc=1",
                      "off_hand=dagger,weapon=dagger_1.8speed_100dps" });
  EXPECT_EQ(g.build("blade_flurry")->cost(), 0);
  EXPECT_EQ(g.build("feint")->cost(), 10);
  EXPECT_DOUBLE_EQ(g.build("shiv")->cost(), 36.1);
  EXPECT_DOUBLE_EQ(g.build("sinister_strike")->cost(), 42.75);
  EXPECT_DOUBLE_EQ(g.build("eviscerate")->cost(), 35);
}

// ---------------------------------------------------------------------------
// Tricks of the Trade
// ---------------------------------------------------------------------------

// Its target is nobody (empty or "none": never ready), the rogue ("self")
// or a player by name; the next landed attack hands over 15 % more damage
// for 6 s (10 with the glyph).
TEST(rogue_tricks, target_by_name_gets_the_buff_from_the_next_landed_attack)
{
  for (const char* target : { "", "none" })
  {
    rogue_at_rest_t t({ std::string("tricks_of_the_trade_target=") + target });
    EXPECT_FALSE(t.build("tricks_of_the_trade")->ready()) << target;
  }

  const struct
  {
    const char* target;
    const char* glyphs;
    const char* who;
    double duration;
  } rows[] = {
    { "target=self", "glyphs=", "R", 6 },
    { "target=M", "glyphs=tricks_of_the_trade", "M", 10 },
    { "", "glyphs=", "M", 6 },  // the class option's default
  };
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.target);
    rogue_at_rest_t t({ "tricks_of_the_trade_target=M", r.glyphs }, { "mage=M" });
    player_t* who = t.sim.find_player(r.who);
    action_t* tricks = t.build("tricks_of_the_trade", r.target);
    EXPECT_EQ(tricks->name_str, "tricks_target");
    EXPECT_TRUE(tricks->ready());
    t.strike(tricks);
    EXPECT_EQ(who->buffs.tricks_of_the_trade, 0);
    t.strike(t.build("sinister_strike"));
    EXPECT_EQ(who->buffs.tricks_of_the_trade, 15);
    // a kept answer watches the target's own field, which outlives the test
    t.sim.reuse.notes.start_watching();
    EXPECT_FALSE(tricks->ready());
    EXPECT_EQ(t.sim.reuse.notes.other, &who->buffs.tricks_of_the_trade);
    run_until(t.sim, r.duration - 0.1);
    EXPECT_EQ(who->buffs.tricks_of_the_trade, 15);
    run_until(t.sim, r.duration + 0.1);
    EXPECT_EQ(who->buffs.tricks_of_the_trade, 0);
  }
}

// ---------------------------------------------------------------------------
// Honor Among Thieves
// ---------------------------------------------------------------------------

namespace
{
size_t crit_listeners(const player_t* p)
{
  return p->attack_result_callbacks[RESULT_CRIT].size() +
         p->spell_result_callbacks[RESULT_CRIT].size();
}
}  // namespace

// The rogue hears its own crits; at an interval of 0, its party's too, but
// not their pets nor other parties.  A special attack or spell counts, a
// white swing does not.
TEST(rogue_honor_among_thieves, listens_to_its_party_without_an_interval)
{
  struct row_t
  {
    const char* interval;
    size_t member, other;
  };
  const row_t rows[] = { { "honor_among_thieves_interval=0", 2, 0 },
                         { "honor_among_thieves_interval=2", 0, 0 },
                         { "honor_among_thieves_interval=-1", 0, 0 } };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.interval);
    // baseline listeners of a mage with no rogue around
    class_run_t alone("mage", {}, { "mage=O" }, "M");
    alone.sim.init();
    size_t own = crit_listeners(alone.player);
    size_t own_pet = crit_listeners(alone.player->find_pet("water_elemental"));

    rogue_at_rest_t t({ "honor_among_thieves=3", r.interval },
                      { "mage=M", "mage=O", "party=R,M", "party=O" });
    player_t* member = t.sim.find_player("M");
    player_t* other = t.sim.find_player("O");
    EXPECT_EQ(crit_listeners(member), own + r.member);
    EXPECT_EQ(crit_listeners(member->find_pet("water_elemental")), own_pet);
    EXPECT_EQ(crit_listeners(other), own + r.other);

    if (r.member == 0)
      continue;
    // a crit of the mage's spell gives a point, a white crit does not
    action_t* spell = nullptr;
    for (action_t* a = member->action_list; a && !spell; a = a->next)
      if (a->type == ACTION_SPELL && a->special && a->harmful)
        spell = a;
    ASSERT_NE(spell, nullptr);
    trigger_callbacks(member->spell_result_callbacks[RESULT_CRIT], spell);
    EXPECT_EQ(t.combo_points(), 1);
    EXPECT_EQ(member->procs.honor_among_thieves_donor->count, 1);
    EXPECT_EQ(t.procs("honor_among_thieves_receiver"), 1);
    t.build("auto_attack");
    action_t* swing = t.rogue->find_action("melee_main_hand");
    trigger_callbacks(t.rogue->attack_result_callbacks[RESULT_CRIT], swing);
    EXPECT_EQ(t.combo_points(), 1);
  }
}

// With an interval, points come from the first second on, each a half to
// one and a half intervals after the last, drawn even while ranges average.
TEST(rogue_honor_among_thieves, interval_points_come_at_drawn_spacings)
{
  rogue_at_rest_t t({ "honor_among_thieves=3", "honor_among_thieves_interval=2" });
  action_t* spend = t.build("slice_and_dice");
  std::vector<double> times;
  double last_count = 0;
  for (double now = 0.05; now < 200; now += 0.05)
  {
    run_until(t.sim, now);
    double count = t.procs("honor_among_thieves_receiver");
    if (count > last_count)
      times.push_back(now);
    last_count = count;
    if (t.combo_points() == 5)
      t.strike(spend);
  }
  ASSERT_GT(times.size(), 60u);
  EXPECT_NEAR(times[0], 1.0, 0.05);
  std::vector<double> gaps;
  double sum = 0;
  for (size_t i = 1; i < times.size(); i++)
  {
    double gap = times[i] - times[i - 1];
    EXPECT_GE(gap, 1.0 - 0.051);
    EXPECT_LE(gap, 3.0 + 0.051);
    gaps.push_back(gap);
    sum += gap;
  }
  EXPECT_NEAR(sum / gaps.size(), 2.0, 0.25);
  double spread =
    *std::max_element(gaps.begin(), gaps.end()) - *std::min_element(gaps.begin(), gaps.end());
  EXPECT_GT(spread, 1.0);
}

// Neither a party nor an interval: the talent would hear nobody, and the
// run ends while the simulation is set up.
TEST(rogue_honor_among_thieves, needs_a_party_or_an_interval)
{
  captured_t c = capture_stop([] { rogue_at_rest_t t({ "honor_among_thieves=1" }); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out, "quillbex: R must have a party specification or "
                   "'honor_among_thieves_interval' must be set.\n");
  captured_t party = capture_stop([] {
    rogue_at_rest_t t({ "honor_among_thieves=1" }, { "mage=M", "party=R,M" });
  });
  EXPECT_EQ(party.status, -1) << party.out;
}

// ---------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------

// An action that strikes with an empty hand, lacks its talent or level, or
// names nobody to coat or to help ends the run when it is built.
TEST(rogue_refusals, actions_built_wrong_end_the_run)
{
  const struct
  {
    std::vector<std::string> options;
    std::string message;
  } rows[] = {
    { { "main_hand=", "actions=sinister_strike" },
      "quillbex: Player R cannot use the sinister_strike action with no main-hand weapon.\n" },
    { { "main_hand=", "actions=auto_attack" },
      "quillbex: Player R cannot use the auto_attack action with no main-hand weapon.\n" },
    { { "main_hand=", "actions=backstab" },
      "quillbex: Player R cannot use the backstab action with no main-hand weapon.\n" },
    { { "main_hand=", "hemorrhage=1", "actions=hemorrhage" },
      "quillbex: Player R cannot use the hemorrhage action with no main-hand weapon.\n" },
    { { "main_hand=", "killing_spree=1", "actions=killing_spree" },
      "quillbex: Player R cannot use the killing_spree action with no main-hand weapon.\n" },
    { { "off_hand=", "actions=shiv" },
      "quillbex: Player R cannot use the shiv action with no off-hand weapon.\n" },
    { { "off_hand=", "mutilate=1", "actions=mutilate" },
      "quillbex: Player R cannot use the mutilate action with no off-hand weapon.\n" },
    { { "off_hand=", "actions=apply_poison,main_hand=wound,off_hand=deadly" },
      "quillbex: Player R cannot use the apply_poison action with no off-hand weapon.\n" },
    { { "main_hand=", "actions=apply_poison,main_hand=wound" },
      "quillbex: Player R cannot use the apply_poison action with no main-hand weapon.\n" },
    { { "actions=apply_poison" },
      "quillbex: At least one of 'main_hand/off_hand' must be specified in 'apply_poison'.  "
      "Accepted values are 'anesthetic/deadly/instant/wound'.\n" },
    // a poison nobody knows would coat nothing, all fight long
    { { "actions=apply_poison,main_hand=tar" },
      "quillbex: Player R has 'apply_poison' action with main_hand=tar; main_hand takes "
      "anesthetic, deadly, instant or wound.\n" },
    { { "actions=mutilate" },
      "quillbex: Player R cannot use the mutilate action without the mutilate talent.\n" },
    { { "actions=shadow_dance" },
      "quillbex: Player R cannot use the shadow_dance action without the shadow_dance talent.\n" },
    { { "level=61", "actions=envenom" },
      "quillbex: Player R cannot use the envenom action below level 62.\n" },
    { { "actions=tricks_of_the_trade,target=Nobody" },
      "quillbex: Player R cannot use the tricks_of_the_trade action: no player is named "
      "'Nobody'.\n" },
    { { "tricks_of_the_trade_target=R", "actions=tricks_of_the_trade" },
      "quillbex: Player R cannot use the tricks_of_the_trade action on its own name 'R'; use "
      "'self'.\n" },
  };
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.options.back());
    captured_t c = capture_stop([&] {
      class_run_t run("rogue", with_gear(r.options), {}, "R");
      run.sim.init();
    });
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.out, r.message);
  }
}
