// The spell result model: the miss chance by level difference, the rolls of
// miss, full resist and crit, haste, the global cooldown and cast times, the
// player's and the target's contributions, and the spell-result callbacks;
// then the walk of the result callbacks that spells and attacks share.
#include "test_result.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Makes a spell without a resource cost, so that no test has to supply mana. The spell joins the
// player's action list as it is built.
spell_t* make_spell(result_fixture_t& f, int school = SCHOOL_FIRE)
{
  return new spell_t("bolt", f.player, RESOURCE_NONE, school);
}

TEST(spell_result, construction_sets_the_spell_defaults)
{
  result_fixture_t f;
  // Must come before the spell is made: the constructor copies the player's base_gcd into
  // trigger_gcd, which is checked below.
  f.player->base_gcd = 1.2;
  spell_t* s = make_spell(f);
  EXPECT_EQ(s->type, ACTION_SPELL);
  EXPECT_TRUE(s->special);
  EXPECT_TRUE(s->may_miss);
  EXPECT_TRUE(s->may_resist);
  EXPECT_FALSE(s->may_crit);
  EXPECT_FALSE(s->may_dodge || s->may_parry || s->may_glance || s->may_block);
  EXPECT_TRUE(s->harmful);
  EXPECT_EQ(s->base_crit_bonus, 0.5);
  EXPECT_EQ(s->base_spell_power_multiplier, 1.0);
  EXPECT_EQ(s->min_gcd, 1.0);
  EXPECT_EQ(s->trigger_gcd, 1.2);
  EXPECT_EQ(s->range, -1);
  EXPECT_EQ(s->school, SCHOOL_FIRE);
  // The spell enters itself at the head of the player's list during construction, with no call
  // from the test.
  EXPECT_EQ(f.player->action_list, s);
}

// The chance is 4 percent at equal level and moves by 1 point per level up to a difference of 2,
// reaching 0 at -4. Beyond 2 each level adds 11 points: 5 levels give 0.06 + 3 x 0.11 = 0.39. At
// 11 levels the sum would be 1.05, so the cap of 0.99 applies.
TEST(spell_result, miss_chance_by_level_difference)
{
  struct row_t
  {
    int level_diff;
    double chance;
  };
  // clang-format off
  const row_t rows[] = {
    { -12, 0.0 }, { -5, 0.0 },  { -4, 0.0 },  { -3, 0.01 }, { -1, 0.03 },
    { 0, 0.04 },  { 1, 0.05 },  { 2, 0.06 },  { 3, 0.17 },  { 4, 0.28 },
    { 5, 0.39 },  { 11, 0.99 }, { 12, 0.99 }, { 20, 0.99 },
  };
  // clang-format on
  result_fixture_t f;
  spell_t* s = make_spell(f);
  for (const row_t& r : rows)
    EXPECT_NEAR(s->level_based_miss_chance(80, 80 + r.level_diff), r.chance, 1e-12)
      << "level difference " << r.level_diff;
  // the difference counts, not the levels themselves
  EXPECT_NEAR(s->level_based_miss_chance(70, 73), 0.17, 1e-12);
}

// The miss roll asks the level-based chance less the player's, the spell's
// and the target's hit; a chance of 0 or less draws nothing and never misses.
TEST(spell_result, miss_roll_takes_hit_from_player_spell_and_debuffs)
{
  // Chance is the value passed to the miss roll. Misery and Improved Faerie Fire are worth one
  // point per unit and don't add up: with 1 and 3 the chance is 0.17 - 0.03 = 0.14. The last row
  // gives 0.17 - 0.15 - 0.03 = -0.01.
  struct row_t
  {
    int target_level;
    double spell_hit, base_hit;
    int misery, improved_faerie_fire;
    double chance;
  };
  // clang-format off
  const row_t rows[] = {
    { 83, 0, 0, 0, 0, 0.17 },      // a raid boss, before hit
    { 82, 0, 0, 0, 0, 0.06 },
    { 80, 0, 0, 0, 0, 0.04 },
    { 83, 0.10, 0, 0, 0, 0.07 },   // the player's spell hit
    { 83, 0, 0.03, 0, 0, 0.14 },   // the spell's own hit (talents)
    { 83, 0, 0, 3, 0, 0.14 },      // Misery
    { 83, 0, 0, 3, 1, 0.14 },      // the larger of Misery and Improved Faerie Fire only
    { 83, 0, 0, 1, 3, 0.14 },
    { 83, 0.15, 0, 3, 0, -0.01 },  // more hit than needed: no draw
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    // A new fixture per row keeps the debuffs, the script and the recorded chances of one row out
    // of the next.
    result_fixture_t f;
    f.sim.target->level = r.target_level;
    f.sim.target->debuffs.misery = r.misery;
    f.sim.target->debuffs.improved_faerie_fire = r.improved_faerie_fire;
    f.player->spell_hit = r.spell_hit;
    spell_t* s = make_spell(f);
    s->base_hit = r.base_hit;
    // The comparison leaves a margin for rounding, because the chance is a result of subtractions
    // in floating point.
    bool draws = r.chance > 1e-12;
    // A draw of 0.99 lies above the largest chance in the table, so the spell lands. The row
    // without a draw gets an empty script.
    f.global->script(draws ? std::vector<double> { 0.99 } : std::vector<double> {});
    // These two calls fill in player_hit and target_hit, which calculate_result subtracts. Without
    // them the roll would not see the player's hit or the debuffs.
    s->player_buff();
    s->target_debuff(DMG_DIRECT);
    s->calculate_result();
    ASSERT_FALSE(f.global->chances.empty());
    // The generator records the chance it is asked for even when it takes no draw, so the negative
    // chance can still be checked while taken stays 0.
    EXPECT_NEAR(f.global->chances[0], r.chance, 1e-12) << "target level " << r.target_level;
    EXPECT_EQ(f.global->taken, draws ? 1u : 0u);
    EXPECT_EQ(s->result, RESULT_HIT);
  }
}

// Draws are uniform numbers; a roll succeeds when its chance is above the
// draw.  The spell is fire against a level-80 target (4 percent miss) with
// 50 percent fire resistance for a binary spell and 30 percent crit.
TEST(spell_result, rolls_miss_then_full_resist_for_binary_then_crit)
{
  // The draws are listed in the order miss, resist, crit, leaving out a roll that isn't made. For
  // the resisted binary spell, 0.5 is above the 0.04 miss chance and so lands, then 0.49 is below
  // the 0.5 resist chance and the crit roll is skipped.
  struct row_t
  {
    const char* name;
    bool may_miss, may_resist, binary, may_crit;
    std::vector<double> draws;
    int result;
  };
  // clang-format off
  const row_t rows[] = {
    { "a miss rolls nothing more", true, true, true, true, { 0.03 }, RESULT_MISS },
    { "a hit that may not crit", true, true, false, false, { 0.5 }, RESULT_HIT },
    { "a crit", true, true, false, true, { 0.5, 0.29 }, RESULT_CRIT },
    { "a crit roll that fails", true, true, false, true, { 0.5, 0.31 }, RESULT_HIT },
    { "a non-binary spell is never resisted in full", true, true, false, true, { 0.5, 0.9 },
      RESULT_HIT },
    { "a binary spell resisted is not rolled for crit", true, true, true, true, { 0.5, 0.49 },
      RESULT_RESIST },
    { "a binary spell that lands may crit", true, true, true, true, { 0.5, 0.51, 0.1 },
      RESULT_CRIT },
    { "a binary spell that may not resist rolls no resist", true, false, true, true, { 0.5, 0.9 },
      RESULT_HIT },
    { "a spell that may not miss rolls only its crit", false, true, false, true, { 0.1 },
      RESULT_CRIT },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    result_fixture_t f;
    // The level matters twice: it sets the miss chance to 4 percent and it is part of the divisor
    // for the resistance.
    f.sim.target->level = 80;
    f.sim.target->resistance[SCHOOL_FIRE] = 200;  // 200 / (5 x 80): half
    spell_t* s = make_spell(f);
    s->may_miss = r.may_miss;
    s->may_resist = r.may_resist;
    s->binary = r.binary;
    s->may_crit = r.may_crit;
    s->base_crit = 0.3;
    f.global->script(r.draws);
    s->calculate_result();
    EXPECT_EQ(s->result, r.result) << r.name;
    // Comparing the number of draws catches an extra or a missing roll that would leave the result
    // unchanged.
    EXPECT_EQ(f.global->taken, r.draws.size()) << r.name;
  }
}

TEST(spell_result, rolls_on_the_streams_of_miss_resist_and_crit)
{
  result_fixture_t f;
  f.sim.target->level = 80;
  f.sim.target->resistance[SCHOOL_FIRE] = 200;
  spell_t* s = make_spell(f);
  s->binary = true;
  s->may_crit = true;
  s->base_crit = 0.3;
  // These generators give the listed answers in place of a draw and record the chance they were
  // asked for. With miss and resist answered false, the spell gets as far as its crit roll.
  answering_rng_t miss({ false }), resist({ false }), crit({ true });
  // The spell's streams are indexed by the result that they decide. Putting a different generator
  // in each slot shows which roll uses which one.
  s->rng[RESULT_MISS] = &miss;
  s->rng[RESULT_RESIST] = &resist;
  s->rng[RESULT_CRIT] = &crit;
  s->calculate_result();
  EXPECT_EQ(s->result, RESULT_CRIT);
  ASSERT_EQ(miss.chances.size(), 1u);
  EXPECT_NEAR(miss.chances[0], 0.04, 1e-12);
  ASSERT_EQ(resist.chances.size(), 1u);
  EXPECT_NEAR(resist.chances[0], 0.5, 1e-12);
  ASSERT_EQ(crit.chances.size(), 1u);
  // player_buff was not called, so the crit chance is the spell's base_crit of 0.3 alone.
  EXPECT_NEAR(crit.chances[0], 0.3, 1e-12);
  // With the three streams replaced, nothing falls through to the global generator that the other
  // tests script.
  EXPECT_EQ(f.global->taken, 0u);
}

TEST(spell_result, non_harmful_spell_keeps_result_none_and_draws_nothing)
{
  result_fixture_t f;
  spell_t* s = make_spell(f);
  s->harmful = false;
  s->may_crit = true;
  // Leftovers of an earlier execution are planted here, because calculate_result must clear both
  // the result and the damage before it returns early for a spell that is not harmful.
  s->result = RESULT_CRIT;
  s->direct_dmg = 1234;
  capture_trace(f.sim);
  f.sim.debug = 1;
  s->calculate_result();
  EXPECT_EQ(s->result, RESULT_NONE);
  EXPECT_EQ(s->direct_dmg, 0);
  EXPECT_TRUE(f.global->chances.empty());
  // Debug is on, so the missing line shows that the early return comes before the trace as well.
  EXPECT_EQ(trace_of(f.sim).find("result for"), std::string::npos);
}

TEST(spell_result, traces_the_result_only_with_debug)
{
  result_fixture_t f;
  spell_t* s = make_spell(f);
  capture_trace(f.sim);
  f.global->script({ 0.99 });
  s->calculate_result();
  EXPECT_EQ(trace_of(f.sim), "");

  f.sim.debug = 1;
  // The first calculation used up its draw, so the second needs a new script.
  f.global->script({ 0.99 });
  s->calculate_result();
  EXPECT_NE(trace_of(f.sim).find("tester result for bolt is hit\n"), std::string::npos);
}

TEST(spell_haste, by_raid_effects)
{
  struct row_t
  {
    // Haste is a factor on times, so smaller is faster. The effects multiply: the row with all of
    // them gives 0.9 / 1.3 / 1.03 / 1.05, about 0.640. Power infusion is left out while bloodlust
    // is up, and the two auras share one factor. A guardian takes none of the raid's effects.
    const char* name;
    double spell_haste;
    int bloodlust, power_infusion, swift_retribution, improved_moonkin_aura, wrath_of_air;
    int type;
    double haste;
  };
  // A bonus of 30 percent speed divides the time by 1.3, hence the reciprocals.
  const double lust = 1.0 / 1.3, infusion = 1.0 / 1.2, aura = 1.0 / 1.03, air = 1.0 / 1.05;
  // clang-format off
  const row_t rows[] = {
    { "none", 1.0, 0, 0, 0, 0, 0, MAGE, 1.0 },
    { "the player's own haste", 0.8, 0, 0, 0, 0, 0, MAGE, 0.8 },
    { "bloodlust", 1.0, 1, 0, 0, 0, 0, MAGE, lust },
    { "power infusion", 1.0, 0, 1, 0, 0, 0, MAGE, infusion },
    { "power infusion does not add to bloodlust", 1.0, 1, 1, 0, 0, 0, MAGE, lust },
    { "swift retribution", 1.0, 0, 0, 1, 0, 0, MAGE, aura },
    { "improved moonkin aura", 1.0, 0, 0, 0, 1, 0, MAGE, aura },
    { "the two auras count once", 1.0, 0, 0, 1, 1, 0, MAGE, aura },
    { "wrath of air", 1.0, 0, 0, 0, 0, 1, MAGE, air },
    { "all of them", 0.9, 1, 1, 1, 1, 1, MAGE, 0.9 * lust * aura * air },
    { "a guardian keeps its own haste", 0.9, 1, 1, 1, 1, 1, PLAYER_GUARDIAN, 0.9 },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    result_fixture_t f(2, r.type);
    f.player->spell_haste = r.spell_haste;
    f.player->buffs.bloodlust = r.bloodlust;
    f.player->buffs.power_infusion = r.power_infusion;
    f.player->buffs.wrath_of_air = r.wrath_of_air;
    // The two auras are held by the simulation, while the other effects are buffs of the player.
    f.sim.auras.swift_retribution = r.swift_retribution;
    f.sim.auras.improved_moonkin_aura = r.improved_moonkin_aura;
    EXPECT_NEAR(make_spell(f)->haste(), r.haste, 1e-12) << r.name;
  }
}

TEST(spell_haste, global_cooldown_cast_and_tick_times)
{
  struct row_t
  {
    // The hasted cooldown is raised to the spell's min_gcd of 1.0: 1.5 x 0.6 = 0.9 becomes 1.0. A
    // cooldown of 0 is exempt from that floor. The cast-time reduction comes off before haste,
    // (2.5 - 0.5) x 0.5 = 1.0, and stops at 0. Tick time follows haste for a channel and keeps its
    // base otherwise.
    const char* name;
    double spell_haste, trigger_gcd, base_execute_time, cast_time_reduction, base_tick_time;
    bool channeled;
    double gcd, execute_time, tick_time;
  };
  // clang-format off
  const row_t rows[] = {
    { "unhasted", 1.0, 1.5, 2.5, 0, 3, false, 1.5, 2.5, 3 },
    { "hasted", 0.8, 1.5, 2.5, 0, 3, false, 1.2, 2.0, 3 },
    { "the global cooldown's floor", 0.6, 1.5, 2.5, 0, 3, false, 1.0, 1.5, 3 },
    { "no global cooldown stays none", 0.6, 0, 2.5, 0, 3, false, 0, 1.5, 3 },
    { "a cast-time reduction before haste", 0.5, 1.5, 2.5, 0.5, 3, false, 1.0, 1.0, 3 },
    { "a reduction beyond the cast is 0", 0.8, 1.5, 2.5, 3.0, 3, false, 1.2, 0, 3 },
    { "an instant stays instant", 0.5, 1.5, 0, 0, 3, false, 1.0, 0, 3 },
    { "a channel's ticks are hasted", 0.8, 1.5, 0, 0, 1, true, 1.2, 0, 0.8 },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    result_fixture_t f;
    f.player->spell_haste = r.spell_haste;
    f.player->buffs.cast_time_reduction = r.cast_time_reduction;
    spell_t* s = make_spell(f);
    s->trigger_gcd = r.trigger_gcd;
    s->base_execute_time = r.base_execute_time;
    s->base_tick_time = r.base_tick_time;
    s->channeled = r.channeled;
    EXPECT_NEAR(s->gcd(), r.gcd, 1e-12) << r.name;
    EXPECT_NEAR(s->execute_time(), r.execute_time, 1e-12) << r.name;
    EXPECT_NEAR(s->tick_time(), r.tick_time, 1e-12) << r.name;
  }
}

TEST(spell_buffs, player_hit_crit_and_meta_gem_crit_damage)
{
  struct row_t
  {
    // Four of the listed gems raise crit damage by 3 percent. The others leave the multiplier at
    // 1.0.
    int meta_gem;
    double crit_multiplier;
  };
  // clang-format off
  const row_t rows[] = {
    { META_GEM_NONE, 1.0 },           { META_AUSTERE_EARTHSIEGE, 1.0 },
    { META_CHAOTIC_SKYFIRE, 1.03 },   { META_CHAOTIC_SKYFLARE, 1.03 },
    { META_EMBER_SKYFLARE, 1.0 },     { META_RELENTLESS_EARTHSIEGE, 1.03 },
    { META_RELENTLESS_EARTHSTORM, 1.03 },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    result_fixture_t f;
    f.player->meta_gem = r.meta_gem;
    f.player->spell_hit = 0.07;
    f.player->spell_crit = 0.25;
    spell_t* s = make_spell(f);
    s->player_buff();
    // Hit and crit are compared with the player's own composite values, so the test holds whatever
    // the player adds to the raw 0.07 and 0.25.
    EXPECT_NEAR(s->player_hit, f.player->composite_spell_hit(), 1e-12);
    EXPECT_NEAR(s->player_crit, f.player->composite_spell_crit(), 1e-12);
    EXPECT_NEAR(s->player_crit_multiplier, r.crit_multiplier, 1e-12)
      << util_t::meta_gem_type_string(r.meta_gem);
  }
}

TEST(spell_buffs, target_spell_hit_and_crit_debuffs)
{
  struct row_t
  {
    // Misery and Improved Faerie Fire share one hit bonus, the larger counting 1 percent per unit,
    // and Winter's Grasp comes on top: 0.03 + 0.02 = 0.05. The three crit debuffs share one bonus
    // in the same way, so 5, 3 and 4 give 0.05 and not 0.12.
    int misery, improved_faerie_fire, improved_scorch, winters_chill, improved_shadow_bolt,
      winters_grasp;
    double hit, crit;
  };
  // clang-format off
  const row_t rows[] = {
    { 0, 0, 0, 0, 0, 0, 0, 0 },       { 3, 0, 0, 0, 0, 0, 0.03, 0 },
    { 3, 1, 0, 0, 0, 0, 0.03, 0 },    { 0, 3, 0, 0, 0, 0, 0.03, 0 },
    { 3, 0, 0, 0, 0, 1, 0.05, 0 },    // Winter's Grasp's 2 percent adds
    { 0, 0, 5, 0, 0, 0, 0, 0.05 },    { 0, 0, 0, 5, 0, 0, 0, 0.05 },
    { 0, 0, 0, 0, 5, 0, 0, 0.05 },    { 0, 0, 5, 3, 4, 0, 0, 0.05 },  // only the largest
    { 0, 0, 2, 5, 0, 0, 0, 0.05 },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    result_fixture_t f;
    target_t::debuff_t& d = f.sim.target->debuffs;
    d.misery = r.misery;
    d.improved_faerie_fire = r.improved_faerie_fire;
    d.improved_scorch = r.improved_scorch;
    d.winters_chill = r.winters_chill;
    d.improved_shadow_bolt = r.improved_shadow_bolt;
    d.winters_grasp = r.winters_grasp;
    spell_t* s = make_spell(f);
    // player_buff is not needed here, because target_hit and target_crit hold the target's part
    // separately from the player's.
    s->target_debuff(DMG_DIRECT);
    EXPECT_NEAR(s->target_hit, r.hit, 1e-12);
    EXPECT_NEAR(s->target_crit, r.crit, 1e-12);
  }
}

TEST(spell_buffs, target_debuff_samples_the_spell_crit_debuff_uptimes)
{
  result_fixture_t f;
  f.sim.target->debuffs.winters_chill = 5;
  spell_t* s = make_spell(f);
  // One call for direct damage and one for a tick, each taking a sample, so the counts are 2.
  // Debuffs that are not up are sampled as down, so up and down together give the number of calls.
  s->target_debuff(DMG_DIRECT);
  s->target_debuff(DMG_OVER_TIME);
  const target_t::uptimes_t& u = f.sim.target->uptimes;
  EXPECT_EQ(u.winters_chill->up, 2u);
  EXPECT_EQ(u.winters_chill->down, 0u);
  EXPECT_EQ(u.improved_scorch->up, 0u);
  EXPECT_EQ(u.improved_scorch->down, 2u);
  EXPECT_EQ(u.improved_shadow_bolt->down, 2u);
}

// ---------------------------------------------------------------------------
// Result callbacks of spells and attacks
// ---------------------------------------------------------------------------

// Writes its tag into a shared record when triggered, and can run one
// extra piece of work the first time.
struct recording_callback_t : public action_callback_t
{
  // Borrowed, not owned. Several callbacks write to the same vector, which is what makes the order
  // between them visible, and it must outlive their last trigger.
  std::vector<std::string>* record;
  std::string tag;
  // May be left empty, in which case trigger only records.
  std::function<void(action_t*)> first_time;
  int triggers = 0;
  // Stays -1 until the first trigger, so a callback that has not run can be told apart from one
  // that saw a result.
  int result_seen = -1;

  // The parameter hides the member of the same name. In the initialiser list the outer record is
  // the member and the inner one the parameter.
  recording_callback_t(player_t* p, std::vector<std::string>* record, std::string tag)
    : action_callback_t(p->sim, p), record(record), tag(std::move(tag))
  {
  }
  void trigger(action_t* a) override
  {
    // The tag is written before the extra work runs, so whatever that work records comes after it.
    record->push_back(tag);
    result_seen = a->result;
    // The count goes up before first_time is called. A trigger nested inside that work therefore
    // finds a count above 0 and doesn't start it again.
    if (triggers++ == 0 && first_time)
      first_time(a);
  }
};

typedef std::vector<action_callback_t*> callback_list_t;

// Returns the base type so that its address fits the same function pointer as make_strike in the
// table of models.
action_t* make_bolt(player_t* p)
{
  return new spell_t("bolt", p, RESOURCE_NONE, SCHOOL_FIRE);
}

action_t* make_strike(player_t* p)
{
  return new attack_t("strike", p, RESOURCE_NONE, SCHOOL_PHYSICAL, TREE_NONE, true);
}

// Spells run the spell-result lists, attacks the attack-result lists.  Both
// actions land on one draw of 0.99 against a target of the player's level.
struct model_row_t
{
  const char* name;
  action_t* (*make)(player_t* p);
  // Points to a member of player_t that is an array with one callback list per result. A use needs
  // the parentheses in (p->*m.lists)[RESULT_HIT], because the index binds tighter than ->*.
  callback_list_t (player_t::*lists)[RESULT_MAX];
  // The lists of the other kind of action. A callback put there must stay silent.
  callback_list_t (player_t::*other_lists)[RESULT_MAX];
};

// clang-format off
const model_row_t models[] = {
  { "spell", make_bolt, &player_t::spell_result_callbacks, &player_t::attack_result_callbacks },
  { "attack", make_strike, &player_t::attack_result_callbacks, &player_t::spell_result_callbacks },
};
// clang-format on

TEST(result_callbacks, run_last_registered_first_for_the_booked_result)
{
  for (const model_row_t& m : models)
  {
    result_fixture_t f;
    f.sim.target->level = 80;
    std::vector<std::string> record;
    player_t* p = f.player;
    // Kept in a variable because the test reads back the result it saw.
    auto* a = new recording_callback_t(p, &record, "A");
    (p->*m.lists)[RESULT_HIT].push_back(a);
    (p->*m.lists)[RESULT_HIT].push_back(new recording_callback_t(p, &record, "B"));
    (p->*m.lists)[RESULT_CRIT].push_back(new recording_callback_t(p, &record, "crit"));
    (p->*m.lists)[RESULT_MISS].push_back(new recording_callback_t(p, &record, "miss"));
    (p->*m.other_lists)[RESULT_HIT].push_back(new recording_callback_t(p, &record, "other"));
    action_t* action = m.make(p);
    f.global->script({ 0.99 });
    action->execute();
    // A was registered before B, so the walk runs from the back of the list. The tags "crit",
    // "miss" and "other" must be absent, since those lists belong to other results or to the other
    // kind of action.
    EXPECT_EQ(record, (std::vector<std::string> { "B", "A" })) << m.name;
    // The action's result is already set when the callbacks run, so a callback can rely on reading
    // it.
    EXPECT_EQ(a->result_seen, RESULT_HIT) << m.name;
    EXPECT_EQ(f.global->taken, 1u) << m.name;
  }
}

TEST(result_callbacks, one_registered_during_a_walk_runs_from_the_next_walk)
{
  for (const model_row_t& m : models)
  {
    result_fixture_t f;
    f.sim.target->level = 80;
    std::vector<std::string> record;
    player_t* p = f.player;
    callback_list_t& hits = (p->*m.lists)[RESULT_HIT];
    auto* a = new recording_callback_t(p, &record, "A");
    // The first trigger of A appends C to the list being walked. push_back can move the vector's
    // storage, so the walk must not hold an iterator or reference into the list across a trigger.
    // The lambda captures by reference and so needs these locals alive through both executions.
    a->first_time = [&](action_t*) { hits.push_back(new recording_callback_t(p, &record, "C")); };
    hits.push_back(a);
    action_t* action = m.make(p);
    f.global->script({ 0.99 });
    action->execute();
    EXPECT_EQ(record, (std::vector<std::string> { "A" })) << m.name;
    f.global->script({ 0.99 });
    action->execute();
    // The record is not cleared in between: the first "A" is from the first walk, then C, the
    // newer one, runs ahead of A. A does not add another callback, as its first time is over.
    EXPECT_EQ(record, (std::vector<std::string> { "A", "C", "A" })) << m.name;
  }
}

TEST(result_callbacks, non_harmful_action_runs_the_callbacks_of_result_none)
{
  for (const model_row_t& m : models)
  {
    result_fixture_t f;
    std::vector<std::string> record;
    player_t* p = f.player;
    (p->*m.lists)[RESULT_NONE].push_back(new recording_callback_t(p, &record, "none"));
    (p->*m.lists)[RESULT_HIT].push_back(new recording_callback_t(p, &record, "hit"));
    action_t* action = m.make(p);
    // An action that is not harmful rolls nothing, so no script is given. Its result none has a
    // callback list of its own, which is still walked.
    action->harmful = false;
    action->execute();
    EXPECT_EQ(record, (std::vector<std::string> { "none" })) << m.name;
    EXPECT_EQ(action->result, RESULT_NONE) << m.name;
    EXPECT_EQ(f.global->taken, 0u) << m.name;
  }
}

// The recast ends the running ticks, which resets the spell: its execution
// ends with the result none, and so do its callbacks.
TEST(result_callbacks, recast_over_running_ticks_runs_the_callbacks_of_the_rolled_result)
{
  result_fixture_t f;
  f.sim.target->level = 80;
  std::vector<std::string> record;
  player_t* p = f.player;
  p->spell_result_callbacks[RESULT_NONE].push_back(new recording_callback_t(p, &record, "none"));
  p->spell_result_callbacks[RESULT_HIT].push_back(new recording_callback_t(p, &record, "hit"));
  spell_t* s = make_spell(f);
  // Three ticks two seconds apart. No events are processed in this test, so the ticks are still
  // pending when the spell is executed again.
  s->num_ticks = 3;
  s->base_tick_time = 2;
  f.global->script({ 0.99 });
  s->execute();
  // Guards the premise: unless ticks are running, the second execution would not be a recast over
  // them.
  ASSERT_TRUE(s->ticking);
  f.global->script({ 0.99 });
  s->execute();
  // Both executions rolled a hit and both reach the callbacks of that result. The list of the
  // result none is not run, even though the second one found ticks to end.
  EXPECT_EQ(record, (std::vector<std::string> { "hit", "hit" }));
}

TEST(result_callbacks, building_a_callback_registers_nothing)
{
  result_fixture_t f;
  std::vector<std::string> record;
  // Can live on the stack because construction leaves no pointer to it in the player's lists.
  // Registering is a separate push_back by whoever wants the callback to run.
  recording_callback_t cb(f.player, &record, "A");
  EXPECT_EQ(cb.sim, &f.sim);
  EXPECT_EQ(cb.listener, f.player);
  for (int r = 0; r < RESULT_MAX; r++)
  {
    EXPECT_TRUE(f.player->spell_result_callbacks[r].empty());
    EXPECT_TRUE(f.player->attack_result_callbacks[r].empty());
  }
  EXPECT_TRUE(f.player->direct_damage_callbacks.empty());
  EXPECT_TRUE(f.player->tick_callbacks.empty());
  // The recorder does not override reset, so this reaches the base version. It must not trigger
  // the callback, which is why the record is still empty.
  cb.reset();  // the base keeps no per-fight state
  EXPECT_TRUE(record.empty());
}
}  // namespace
