// The paladin: base values, talent positions and options, Sheath of Light,
// the abilities' costs, cooldowns and set-bonus terms, Vengeance's stacks
// and their end, Righteous Vengeance carrying its undealt damage, the
// judgement's mana and Hammer of Wrath's health gate, Avenging Wrath, and the
// faults mended on the way.
//
// Every test builds a level-80 paladin through the option parser and the
// simulation's initialisation, with the raid buffs off and a target of the
// paladin's level, then drives its actions and the clock by hand.  Rolls are
// made certain by their chances: a hit and expertise of 1 never miss, a crit
// of +10 or -10 always or never crits.  The paladin's own state is private
// to its module, so tests read what it does: action fields, resources, the
// actions it builds during a fight, and the talent fields through their
// option rows.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr double BASE_MANA = 4394;  // level 80

const std::string two_hander = "main_hand=sword,weapon=sword2h_3.6speed_250dps";

// A paladin with a two-hander whose list does nothing, initialised and
// reset for a fight, its actions driven by the test.
struct paladin_fixture_t : public class_run_t
{
  player_t* paladin;

  explicit paladin_fixture_t(const std::vector<std::string>& paladin_options = {})
    : class_run_t("paladin", joined({ "actions=wait", two_hander }, paladin_options),
                  { "max_time=300" }, "P"),
      paladin(player)
  {
    sim.init();
    sim.reset();
    land(true);
    crit(false);
  }

  void land(bool always)
  {
    paladin->attack_hit = paladin->spell_hit = always ? 1.0 : -10.0;
    paladin->attack_expertise = always ? 1.0 : 0.0;
  }
  void crit(bool always) { paladin->attack_crit = paladin->spell_crit = always ? 10.0 : -10.0; }

  // The multiplier the paladin's own buffs give its next non-crit strike.
  double damage_buff(action_t* strike)
  {
    crit(false);
    strike->execute();
    return strike->player_multiplier;
  }
};
}  // namespace

// ---------------------------------------------------------------------------
// The class
// ---------------------------------------------------------------------------

TEST(paladin_state, base_values_follow_the_level)
{
  struct row_t
  {
    int level;
    double mana, crit_per_intellect;
  };
  // clang-format off
  const row_t rows[] = {
    { 60, 1500, 1.0 / 6000 },
    { 70, 2953, 0.000125 },
    { 75, (2953 + 4394) / 2.0, (0.000125 + 0.00006002400960384154) / 2 },
    { 80, 4394, 0.00006002400960384154 },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(row.level);
    paladin_fixture_t f({ "level=" + std::to_string(row.level) });
    player_t* p = f.paladin;
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_MANA], row.mana);
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_HEALTH], 3185);
    EXPECT_DOUBLE_EQ(p->base_attack_power, row.level * 3 - 20);
    EXPECT_NEAR(p->initial_spell_crit_per_intellect, row.crit_per_intellect, 1e-12);
    EXPECT_DOUBLE_EQ(p->attack_power_per_strength, 2);
    EXPECT_DOUBLE_EQ(p->attack_power_per_agility, 0);
    EXPECT_DOUBLE_EQ(p->attack_crit_per_agility, 1 / 5208.0);
    EXPECT_DOUBLE_EQ(p->base_spell_crit, 0.0334);
    EXPECT_DOUBLE_EQ(p->base_attack_crit, 0.0327);
  }
  paladin_fixture_t f({ "divine_strength=5" });
  EXPECT_DOUBLE_EQ(f.paladin->attribute_multiplier_initial[ATTR_STRENGTH], 1.15);
  EXPECT_EQ(f.paladin->primary_resource(), RESOURCE_MANA);
  EXPECT_EQ(f.paladin->primary_role(), 4);
  EXPECT_EQ(f.paladin->primary_tree(), 12);
  EXPECT_EQ(f.paladin->scales_with[STAT_SPIRIT], 0);
  EXPECT_EQ(f.paladin->scales_with[STAT_STRENGTH], 1);
  EXPECT_EQ(f.paladin->scales_with[STAT_SPELL_POWER], 1);
}

// Each talent at its tree position, one tree after the other, 26 positions
// each; the other talents stay at 0.
TEST(paladin_state, talent_link_sets_each_talent_at_its_position)
{
  struct row_t
  {
    const char* talent;
    int tree, position;  // tree 0 holy, 1 protection, 2 retribution
  };
  // clang-format off
  const row_t rows[] = {
    { "divine_strength", 1, 2 },        { "benediction", 2, 2 },
    { "improved_judgements", 2, 3 },    { "heart_of_the_crusader", 2, 4 },
    { "improved_bom", 2, 5 },           { "conviction", 2, 7 },
    { "seal_of_command", 2, 8 },        { "sanctity_of_battle", 2, 11 },
    { "crusade", 2, 12 },               { "two_handed_weapon_spec", 2, 13 },
    { "sanctified_retribution", 2, 14 }, { "vengeance", 2, 15 },
    { "the_art_of_war", 2, 17 },        { "judgements_of_the_wise", 2, 19 },
    { "fanaticism", 2, 20 },            { "sanctified_wrath", 2, 21 },
    { "swift_retribution", 2, 22 },     { "crusader_strike", 2, 23 },
    { "sheath_of_light", 2, 24 },       { "righteous_vengeance", 2, 25 },
    { "divine_storm", 2, 26 },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(row.talent);
    std::string code(78, '0');
    code[row.tree * 26 + row.position - 1] = '2';
    paladin_fixture_t f({ "talents=http://www.wowarmory.com/talent-calc.xml?cid=2&tal=" + code });
    for (const row_t& other : rows)
      EXPECT_EQ(option_value(f.paladin, other.talent), other.talent == row.talent ? 2 : 0)
        << other.talent;
  }
}

// 5000 attack power, multiplied by 1.1, with three ranks: 1650 spell power
// more in every school.
TEST(paladin_state, sheath_of_light_adds_a_share_of_attack_power_to_spell_power)
{
  paladin_fixture_t with({ "sheath_of_light=3" }), without;
  for (paladin_fixture_t* f : { &with, &without })
  {
    player_t* p = f->paladin;
    p->attack_power += 5000 - p->composite_attack_power();
    p->attack_power_multiplier = 1.1;
    ASSERT_DOUBLE_EQ(p->composite_attack_power(), 5000);
  }
  for (int school : { (int)SCHOOL_HOLY, (int)SCHOOL_FIRE, (int)SCHOOL_PHYSICAL, (int)SCHOOL_MAX })
    EXPECT_NEAR(with.paladin->composite_spell_power(school) -
                  without.paladin->composite_spell_power(school),
                1650, 1e-9)
      << school;
}

// ---------------------------------------------------------------------------
// The abilities' fields
// ---------------------------------------------------------------------------

// Costs, cooldowns and the talent, glyph and set-bonus terms as built; ranks
// beyond a talent's last leave a cost or cooldown at 0, never below.
TEST(paladin_actions, costs_cooldowns_and_terms_as_built)
{
  struct row_t
  {
    std::vector<std::string> options;
    const char* action;
    double cost, cooldown, crit, multiplier;
  };
  const double cs = 0.08 * BASE_MANA;
  const double base_crit = 0;  // no Conviction or Sanctity of Battle
  // clang-format off
  const row_t rows[] = {
    { { "crusader_strike=1" }, "crusader_strike", cs, 6, base_crit, 1 },
    { { "crusader_strike=1", "benediction=5" }, "crusader_strike", cs * 0.9, 6, 0, 1 },
    { { "crusader_strike=1", "benediction=60" }, "crusader_strike", 0, 6, 0, 1 },
    { { "crusader_strike=1", "sanctity_of_battle=3", "the_art_of_war=2", "conviction=5" },
      "crusader_strike", cs, 6, 0.08, 1.15 * 1.1 },
    { { "crusader_strike=1", "crusade=3", "two_handed_weapon_spec=3", "tier8_4pc=1" },
      "crusader_strike", cs, 6, 0.1, 1.06 * 1.06 },
    { { "divine_storm=1", "the_art_of_war=2", "tier7_2pc=1", "tier8_4pc=1" }, "divine_storm",
      0.12 * BASE_MANA, 10, 0.1, 1.1 * 1.1 },
    { {}, "judgement", 0.05 * BASE_MANA, 10, 0, 1 },
    { { "improved_judgements=2", "tier7_4pc=1", "fanaticism=3" }, "judgement",
      0.05 * BASE_MANA, 7, 0.18, 1 },
    { { "improved_judgements=20" }, "judgement", 0.05 * BASE_MANA, 0, 0, 1 },
    { { "glyph_judgement=1", "the_art_of_war=2" }, "judgement", 0.05 * BASE_MANA, 10, 0,
      1.1 * 1.1 },
    // a "glyphs" text does not reach the paladin's glyphs
    { { "glyphs=judgement" }, "judgement", 0.05 * BASE_MANA, 10, 0, 1 },
    { {}, "hammer_of_wrath", 0.12 * BASE_MANA, 6, 0, 1 },
    { { "sanctified_wrath=2", "benediction=5" }, "hammer_of_wrath", 0.12 * BASE_MANA * 0.9, 6,
      0.5, 1 },
    { {}, "avenging_wrath", 0.08 * BASE_MANA, 180, 0, 1 },
    { { "sanctified_wrath=2", "benediction=5", "crusade=3" }, "avenging_wrath",
      0.08 * BASE_MANA, 120, 0, 1.06 },
    { { "sanctified_wrath=7" }, "avenging_wrath", 0.08 * BASE_MANA, 0, 0, 1 },
    { { "benediction=5" }, "seal_of_blood", 0.14 * BASE_MANA * 0.9, 0, 0, 1 },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    std::string trace = row.action;
    for (const std::string& o : row.options)
      trace += " " + o;
    SCOPED_TRACE(trace);
    paladin_fixture_t f(row.options);
    action_t* a = f.build(row.action);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->cost(), row.cost, 1e-9);
    EXPECT_DOUBLE_EQ(a->cooldown, row.cooldown);
    EXPECT_NEAR(a->base_crit, row.crit, 1e-12);
    EXPECT_NEAR(a->base_multiplier, row.multiplier, 1e-12);
  }
}

TEST(paladin_actions, hammer_of_wrath_takes_its_rank_by_level)
{
  struct row_t
  {
    int level;
    double min, max, cost;
  };
  // clang-format off
  const row_t rows[] = {
    { 80, 1139, 1257, 0.12 * 4394 },
    { 74, 878, 970, 0.12 * rating_t::interpolate(74, 1500, 2953, 4394) },
    { 60, 570, 628, 0.14 * 1500 },
    { 44, 351, 387, 0.14 * 1500 },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(row.level);
    paladin_fixture_t f({ "level=" + std::to_string(row.level) });
    action_t* a = f.build("hammer_of_wrath");
    EXPECT_DOUBLE_EQ(a->base_dd_min, row.min);
    EXPECT_DOUBLE_EQ(a->base_dd_max, row.max);
    EXPECT_NEAR(a->base_cost, row.cost, 1e-9);
  }
}

// Ready at exactly a fifth of the target's health and below, not above;
// while the health is unknown the target counts as whole.
TEST(paladin_actions, hammer_of_wrath_waits_for_a_fifth_of_the_health)
{
  paladin_fixture_t f;
  action_t* a = f.build("hammer_of_wrath");
  target_t* t = f.sim.target;
  EXPECT_FALSE(a->ready());
  t->initial_health = 1000;
  const struct
  {
    double health;
    bool ready;
  } rows[] = { { 1000, false }, { 201, false }, { 200, true }, { 150, true }, { -5, true } };
  for (const auto& row : rows)
  {
    t->current_health = row.health;
    EXPECT_EQ(a->ready(), row.ready) << row.health;
  }
}

// The seal is cast once a fight; judgement waits for it; the martyr's name
// builds the same seal.
TEST(paladin_actions, judgement_waits_for_the_seal_which_is_cast_once)
{
  paladin_fixture_t f;
  action_t* seal = f.build("seal_of_blood");
  action_t* martyr = f.build("seal_of_the_martyr");
  action_t* judgement = f.build("judgement");
  EXPECT_EQ(martyr->name_str, "seal_of_blood");
  EXPECT_EQ(martyr->stats, seal->stats);
  EXPECT_FALSE(seal->harmful);

  EXPECT_FALSE(judgement->ready());
  ASSERT_TRUE(seal->ready());
  double before = f.mana();
  seal->execute();
  EXPECT_NEAR(f.mana(), before - 0.14 * BASE_MANA, 1e-9);
  EXPECT_FALSE(seal->ready());
  EXPECT_FALSE(martyr->ready());
  EXPECT_TRUE(judgement->ready());

  // a new fight has no seal
  f.sim.reset();
  EXPECT_TRUE(seal->ready());
  EXPECT_FALSE(judgement->ready());
}

// ---------------------------------------------------------------------------
// Procs and talent effects
// ---------------------------------------------------------------------------

// A hit of a paladin attack fires the seal's strike; the judgement, Hammer
// of Wrath and the strike itself never do, and nothing fires without the
// seal.
TEST(paladin_procs, seal_of_blood_strikes_after_the_hits_of_paladin_attacks)
{
  struct row_t
  {
    const char* action;
    bool fires;
  };
  const row_t rows[] = { { "crusader_strike", true },
                         { "divine_storm", true },
                         { "judgement", false },
                         { "hammer_of_wrath", false } };
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(row.action);
    paladin_fixture_t f({ "crusader_strike=1", "divine_storm=1" });
    action_t* a = f.build(row.action);
    f.sim.target->initial_health = f.sim.target->current_health = 1;
    f.build("seal_of_blood")->execute();
    a->execute();
    run_until(f.sim, 0.5);
    action_t* strike = f.paladin->find_action("seal_of_blood_attack");
    EXPECT_EQ(strike != nullptr && strike->stats->num_executes == 1, row.fires);
    if (strike)
    {
      EXPECT_TRUE(strike->background);
      EXPECT_EQ(strike->school, SCHOOL_HOLY);
      EXPECT_DOUBLE_EQ(strike->weapon_multiplier, 0.48);
      EXPECT_TRUE(strike->normalize_weapon_speed);
    }
  }

  // without the seal a hit fires nothing; a miss never does
  paladin_fixture_t f({ "crusader_strike=1" });
  action_t* cs = f.build("crusader_strike");
  cs->execute();
  EXPECT_EQ(f.paladin->find_action("seal_of_blood_attack"), nullptr);
  f.build("seal_of_blood")->execute();
  f.land(false);
  cs->execute();
  EXPECT_EQ(f.paladin->find_action("seal_of_blood_attack"), nullptr);
}

// Four crits give three stacks (9% at three ranks), not four; each crit
// restarts the 30 s count, and the stacks end together.
TEST(paladin_procs, vengeance_stacks_to_three_and_lasts_from_the_latest_crit)
{
  paladin_fixture_t f({ "crusader_strike=1", "vengeance=3" });
  action_t* cs = f.build("crusader_strike");
  EXPECT_DOUBLE_EQ(f.damage_buff(cs), 1.0);
  const double expected[] = { 1.03, 1.06, 1.09, 1.09 };
  for (double m : expected)
  {
    f.crit(true);
    cs->execute();
    EXPECT_NEAR(f.damage_buff(cs), m, 1e-12);
  }
  run_until(f.sim, 20);
  f.crit(true);
  cs->execute();
  run_until(f.sim, 49.9);
  EXPECT_NEAR(f.damage_buff(cs), 1.09, 1e-12);
  run_until(f.sim, 50.1);
  EXPECT_DOUBLE_EQ(f.damage_buff(cs), 1.0);

  // without the talent a crit gives nothing
  paladin_fixture_t none({ "crusader_strike=1" });
  action_t* plain = none.build("crusader_strike");
  none.crit(true);
  plain->execute();
  EXPECT_DOUBLE_EQ(none.damage_buff(plain), 1.0);
}

// A crit leaves 0.1 per rank of its damage over 8 ticks a second apart;
// a second crit three ticks later adds the five ticks not dealt.  The ticks
// carry no multiplier, Avenging Wrath's and Vengeance's included.
TEST(paladin_procs, righteous_vengeance_carries_its_undealt_damage)
{
  paladin_fixture_t f(
    { "crusader_strike=1", "righteous_vengeance=3", "vengeance=3", "infinite_mana=1" });
  f.build("avenging_wrath")->execute();
  action_t* cs = f.build("crusader_strike");
  f.crit(true);
  cs->execute();
  double first = cs->direct_dmg;
  action_t* rv = f.paladin->find_action("righteous_vengeance");
  ASSERT_NE(rv, nullptr);
  EXPECT_TRUE(rv->background);
  EXPECT_NEAR(rv->base_td, 0.3 * first / 8, 1e-9);

  run_until(f.sim, 3.5);
  EXPECT_EQ(rv->current_tick, 3);
  EXPECT_NEAR(rv->tick_dmg, rv->base_td, 1e-9);
  cs->execute();
  double second = cs->direct_dmg;
  EXPECT_NEAR(rv->base_td, (0.3 * second + 5 * 0.3 * first / 8) / 8, 1e-9);

  // eight ticks from the latest crit, one a second
  double td = rv->base_td;
  run_until(f.sim, 11.4);
  EXPECT_EQ(rv->current_tick, 7);
  run_until(f.sim, 11.6);
  EXPECT_EQ(rv->ticking, 0);
  EXPECT_EQ(rv->stats->num_ticks, 11);
  EXPECT_NEAR(rv->tick_dmg, td, 1e-9);

  // a landed hit that does not crit starts nothing
  f.crit(false);
  cs->execute();
  EXPECT_EQ(rv->ticking, 0);
}

// With three ranks every landed judgement returns a quarter of the base
// mana; a miss returns nothing and starts no Righteous Vengeance.
TEST(paladin_procs, judgements_of_the_wise_returns_mana_on_landed_judgements)
{
  paladin_fixture_t f({ "judgements_of_the_wise=3", "righteous_vengeance=3" });
  f.build("seal_of_blood")->execute();
  action_t* j = f.build("judgement");
  f.paladin->resource_current[RESOURCE_MANA] = 2000;
  for (int i = 0; i < 3; i++)
  {
    double before = f.mana();
    j->execute();
    EXPECT_NEAR(f.mana(), before - 0.05 * BASE_MANA + 0.25 * BASE_MANA, 1e-9) << i;
  }
  f.land(false);
  f.crit(true);
  double before = f.mana();
  j->execute();
  EXPECT_TRUE(j->result_is_miss());
  EXPECT_NEAR(f.mana(), before - 0.05 * BASE_MANA, 1e-9);
  EXPECT_EQ(f.paladin->find_action("righteous_vengeance"), nullptr);
}

// 20% more for 20 s; a cooldown that extra ranks take below the buff's
// length does not cast it again while it is up.
TEST(paladin_procs, avenging_wrath_lasts_twenty_seconds_and_is_not_recast_while_up)
{
  paladin_fixture_t f({ "crusader_strike=1", "sanctified_wrath=7", "infinite_mana=1" });
  action_t* aw = f.build("avenging_wrath");
  action_t* cs = f.build("crusader_strike");
  ASSERT_TRUE(aw->ready());
  aw->execute();
  EXPECT_FALSE(aw->ready());
  EXPECT_NEAR(f.damage_buff(cs), 1.2, 1e-12);
  run_until(f.sim, 19.9);
  EXPECT_NEAR(f.damage_buff(cs), 1.2, 1e-12);
  run_until(f.sim, 20.1);
  EXPECT_DOUBLE_EQ(f.damage_buff(cs), 1.0);
  EXPECT_TRUE(aw->ready());
}
