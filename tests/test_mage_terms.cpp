// The mage's talent, glyph and set-bonus numbers that no other mage test
// pins, one row each: the term set on a plain level-80 mage without armour,
// the number it changes read back, and beside it that number worked out by
// hand.  Terms the mage's other tests already pin have no row; those only the
// stored reports of the example profiles caught have one, since a report
// regenerated for a change meant to alter the numbers would let them go.
//
// Where several talents reach a spell through one shared term (the cost,
// crit-bonus and fire-crit terms), one row sets them all at ranks that give
// each a share of its own, so that any of them lost or changed moves the
// number.
//
// Each row drives the mage at the start of a fight by hand (class_fight_t):
// a chance is read as the chance its proc's stream was asked for, and a proc
// behind a chance is rolled until it has happened once.  Durations are the
// due times of the effects' own expiration events, from a clock moved off 0.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A level-80 mage without armour at the start of a fight, its spells driven
// by the row.
struct mage_terms_t : public class_fight_t
{
  mage_terms_t(const std::vector<std::string>& options, const std::vector<std::string>& sim_options)
    : class_fight_t("mage", joined({ "armor_type=" }, options), sim_options, "M")
  {
  }

  // The missile that each tick of the Arcane Missiles channel fires.
  action_t* missile()
  {
    build("arcane_missiles");
    return background("arcane_missiles");
  }

  // Executes a new action of that name once, with the clock moved off 0 so
  // that a buff it gains reads as up, and with a full mana bar.
  action_t* cast(const std::string& name, const std::string& options = "")
  {
    run_until(sim, 1.0);
    action_t* a = build(name, options);
    player->resource_current[RESOURCE_MANA] = player->resource_max[RESOURCE_MANA];
    a->execute();
    return a;
  }

  // How long from now the pending event of that name has left.
  double left(const std::string& event) { return due_time_of(sim, event) - sim.current_time; }

  // Frost bolts, each with a full mana bar, until the tier-8 two-piece has
  // come once.
  void until_tier8_2pc()
  {
    run_until(sim, 1.0);
    action_t* bolt = build("frost_bolt");
    for (int i = 0; i < 200 && player->procs.tier8_2pc->count == 0; i++)
    {
      player->resource_current[RESOURCE_MANA] = player->resource_max[RESOURCE_MANA];
      bolt->execute();
    }
  }
};

constexpr double BASE_MANA = 3268;  // level 80
// Icy Veins has no option: only the frost tree's ninth position sets it.
const std::string icy_veins_talent = talent_link({ 30, 28, 28 }, { { 2, 9 } });

// A field of a spell as built.
std::function<double(mage_terms_t&)> field(const char* action, double action_t::*f,
                                           const char* options = "")
{
  return [=](mage_terms_t& m) { return m.build(action, options)->*f; };
}

// A field of the missile as built.
std::function<double(mage_terms_t&)> missile_field(double action_t::*f)
{
  return [=](mage_terms_t& m) { return m.missile()->*f; };
}

// The chance the stream of that name was asked for by one cast of the spell.
std::function<double(mage_terms_t&)> chance_on(const char* action, const char* stream,
                                               bool crit = false)
{
  return [=](mage_terms_t& m) {
    m.crit(crit);
    m.cast(action);
    return asked_chance(m.player, stream);
  };
}

// The mana per second choose_rotation counts on coming back to a mage with
// these options.  Its 20000 mana stays full for 20 s (no regular income),
// then 6000 go, 300 a second: the rotation goes over to DPM when the mana
// left runs out before the target dies at 300 a second less that income.
// The least mana at which it stays, found by halving, is then the target's
// time to live x (300 - income).
std::function<double(mage_terms_t&)> rotation_income(const std::vector<std::string>& options)
{
  return [=](mage_terms_t&) {
    double died_in = 0;
    auto goes_over = [&](double mana) {
      mage_terms_t m(options, { "max_time=80" });
      action_t* choose = m.build("choose_rotation");
      action_t* dpm_only = m.build("fire_ball", "dpm=1");
      player_t* p = m.player;
      p->resource_max[RESOURCE_MANA] = p->resource_current[RESOURCE_MANA] = 20000;
      run_until(m.sim, 20);
      p->resource_loss(RESOURCE_MANA, 6000);
      p->resource_current[RESOURCE_MANA] = mana;
      died_in = m.sim.target->time_to_die();
      choose->execute();
      return dpm_only->ready();
    };
    double low = 1000, high = 20000;  // enough for the fireball that asks
    EXPECT_TRUE(goes_over(low));
    EXPECT_FALSE(goes_over(high));
    for (int i = 0; i < 60; i++)
    {
      double middle = (low + high) / 2;
      (goes_over(middle) ? low : high) = middle;
    }
    return 300 - low / died_in;
  };
}

// Whether the mana gem is ready with that much mana missing.
std::function<double(mage_terms_t&)> gem_ready_missing(double missing)
{
  return [=](mage_terms_t& m) {
    action_t* gem = m.build("mana_gem");
    m.player->resource_current[RESOURCE_MANA] = m.player->resource_max[RESOURCE_MANA] - missing;
    return (double)gem->ready();
  };
}

// The shared terms: a damage spell's cost is x 0.99 x 0.96 (x 0.98 for the
// arcane spells), a crit's bonus 1 + 0.25 + 0.1 + 0.05 = 1.4, and a fire
// spell's crit + 0.01 + 0.04 + 0.02 = 0.07.
const std::vector<std::string> cost_terms = { "precision=1", "frost_channeling=1" };
const std::vector<std::string> arcane_cost_terms = { "precision=1", "arcane_focus=2",
                                                     "frost_channeling=1" };
const std::vector<std::string> crit_bonus_terms = { "spell_power=1", "burnout=1", "tier7_4pc=1" };
const std::vector<std::string> fire_crit_terms = { "arcane_instability=1", "critical_mass=2",
                                                   "pyromaniac=2" };
constexpr double COST_TERMS = 0.99 * 0.96, ARCANE_COST_TERMS = 0.99 * 0.98 * 0.96;
}  // namespace

TEST(mage_terms, every_talent_glyph_and_set_bonus_number)
{
  double action_t::*const multiplier = &action_t::base_multiplier;
  double action_t::*const crit = &action_t::base_crit;
  double action_t::*const crit_bonus = &action_t::base_crit_bonus_multiplier;
  double action_t::*const cost = &action_t::base_cost;
  const terms_row_t<mage_terms_t> rows[] = {
    // --- the class ---
    // a thirtieth a rank, not a table's 4% at rank 1: 1 + 1 / 30
    { "Student of the Mind rank 1: spirit x(1 + 1/30)",
      { "student_of_the_mind=1" },
      {},
      [](mage_terms_t& m) { return m.player->attribute_multiplier_initial[ATTR_SPIRIT]; },
      1 + 1.0 / 30 },

    // --- the procs of every mage spell ---
    // 0.02 x 3
    { "Arcane Concentration rank 3: Clearcasting on 6% of landed spells",
      { "arcane_concentration=3" },
      {},
      chance_on("fire_ball", "arcane_concentration"),
      0.06 },
    // 0.075 x 1
    { "Fingers of Frost rank 1: two charges on 7.5% of landed frost spells",
      { "fingers_of_frost=1" },
      {},
      chance_on("frost_bolt", "fingers_of_frost"),
      0.075 },
    { "Winter's Chill rank 1: a stack on a third of landed frost spells",
      { "winters_chill=1" },
      {},
      chance_on("frost_bolt", "winters_chill"),
      1.0 / 3 },
    // 0.05 x 1
    { "Brain Freeze rank 1: 5% of frost spells",
      { "brain_freeze=1" },
      {},
      chance_on("frost_bolt", "brain_freeze"),
      0.05 },
    // 0.05 x 2
    { "Frostbite rank 2: 10% of landed frost spells",
      { "frostbite=2" },
      {},
      chance_on("frost_bolt", "frostbite"),
      0.1 },
    // 0.05 x 3
    { "Winter's Grasp rank 3: 15% of landed frost spells",
      { "winters_grasp=3" },
      {},
      chance_on("frost_bolt", "winters_grasp"),
      0.15 },
    // the mana a crit cost, x 0.01 x 5 on top
    { "Burnout rank 5: a crit burns 5% of its cost more",
      { "burnout=5" },
      {},
      [](mage_terms_t& m) {
        m.crit(true);
        action_t* fire_ball = m.cast("fire_ball");
        double spent = m.player->resource_max[RESOURCE_MANA] - m.mana();
        return (spent - fire_ball->resource_consumed) / fire_ball->resource_consumed;
      },
      0.05 },
    // 0.1 x 3 x 0.19 x 3268
    { "Master of Elements rank 3: a crit gives back 30% of the base cost",
      { "master_of_elements=3" },
      {},
      [](mage_terms_t& m) {
        m.crit(true);
        m.cast("fire_ball");
        return m.gain("master_of_elements");
      },
      0.3 * 0.19 * BASE_MANA },
    // 2 x 0.5 / 3
    { "Shatter rank 2: frost spells crit + 1/3 against a frozen target",
      { "shatter=2" },
      {},
      [](mage_terms_t& m) {
        action_t* lance = m.build("ice_lance");
        double before = m.crit_chance(lance);
        m.sim.target->debuffs.frozen = 0.5;
        return m.crit_chance(lance) - before;
      },
      1.0 / 3 },

    // --- the talent and proc triggers ---
    // 0.04 x 3
    { "Missile Barrage rank 3: 12% of landed Arcane Blasts",
      { "missile_barrage=3" },
      {},
      chance_on("arcane_blast", "missile_barrage"),
      0.12 },
    { "Missile Barrage: 15 s",
      { "missile_barrage=25" },
      {},
      [](mage_terms_t& m) {
        m.cast("arcane_blast");
        return m.left("Missile Barrage Expiration");
      },
      15 },
    { "Hot Streak rank 1: a third of the crits count",
      { "hot_streak=1" },
      {},
      chance_on("fire_ball", "hot_streak", true),
      1.0 / 3 },
    { "Hot Streak: 10 s",
      { "hot_streak=3" },
      {},
      [](mage_terms_t& m) {
        m.crit(true);
        m.cast("fire_ball");
        m.cast("fire_ball");
        return m.left("Hot Streak Expiration");
      },
      10 },
    { "Brain Freeze: 15 s",
      { "brain_freeze=20" },
      {},
      [](mage_terms_t& m) {
        m.cast("frost_bolt");
        return m.left("Brain Freeze Expiration");
      },
      15 },
    { "Frostbite: frozen for 5 s",
      { "frostbite=20" },
      {},
      [](mage_terms_t& m) {
        m.cast("frost_bolt");
        return m.left("Frozen Expiration");
      },
      5 },
    { "Winter's Chill: 15 s",
      { "winters_chill=3" },
      {},
      [](mage_terms_t& m) {
        m.cast("frost_bolt");
        return m.left("Winters Chill Expiration");
      },
      15 },
    { "Improved Scorch rank 1: a stack on a third of landed Scorches",
      { "improved_scorch=1" },
      {},
      chance_on("scorch", "improved_scorch"),
      1.0 / 3 },
    { "Empowered Fire rank 1 from 3.2.0: mana on a third of the ignite ticks",
      { "ignite=1", "empowered_fire=1" },
      { "patch=3.2.0" },
      [](mage_terms_t& m) {
        m.crit(true);
        m.cast("fire_ball");
        run_until(m.sim, 3.01);  // the first tick
        return asked_chance(m.player, "empowered_fire");
      },
      1.0 / 3 },
    { "Tier 5 four-piece: 6 s",
      { "tier5_4pc=1" },
      {},
      [](mage_terms_t& m) {
        m.crit(true);
        m.cast("fire_ball");
        return m.left("Tier5 Buff Expiration");
      },
      6 },
    { "Tier 8 two-piece: 25% of landed Frostbolts",
      { "tier8_2pc=1" },
      {},
      chance_on("frost_bolt", "tier8_2pc"),
      0.25 },
    { "Tier 8 two-piece: 350 spell power",
      { "tier8_2pc=1" },
      {},
      [](mage_terms_t& m) {
        m.until_tier8_2pc();
        return m.player->spell_power[SCHOOL_MAX];
      },
      350 },
    { "Tier 8 two-piece: 15 s",
      { "tier8_2pc=1" },
      {},
      [](mage_terms_t& m) {
        m.until_tier8_2pc();
        return m.left("Tier 8 2 Piece Expiration");
      },
      15 },
    { "Tier 8 two-piece: none again for 45 s",
      { "tier8_2pc=1" },
      {},
      [](mage_terms_t& m) {
        m.until_tier8_2pc();
        return m.player->cooldowns.tier8_2pc - m.sim.current_time;
      },
      45 },
    { "Tier 8 two-piece: again from 45 s after a proc",
      { "tier8_2pc=1" },
      {},
      [](mage_terms_t& m) {
        m.until_tier8_2pc();
        run_until(m.sim, m.sim.current_time + 45);
        action_t* bolt = m.build("frost_bolt");
        for (int i = 0; i < 200 && m.player->procs.tier8_2pc->count < 2; i++)
        {
          m.player->resource_current[RESOURCE_MANA] = m.player->resource_max[RESOURCE_MANA];
          bolt->execute();
        }
        return m.player->procs.tier8_2pc->count;
      },
      2 },
    { "Tier 8 four-piece: Brain Freeze kept by 10% of the Fireballs it frees",
      { "brain_freeze=20", "tier8_4pc=1" },
      {},
      [](mage_terms_t& m) {
        m.cast("frost_bolt");
        m.cast("fire_ball");
        return asked_chance(m.player, "tier8_4pc");
      },
      0.1 },

    // --- arcane ---
    // 0.08 x 3268 x 1.05
    { "Tier 5 two-piece: Arcane Blast costs 5% more",
      { "tier5_2pc=1" },
      {},
      [](mage_terms_t& m) { return m.build("arcane_blast")->cost(); },
      0.08 * BASE_MANA * 1.05 },
    { "Arcane Instability rank 3: Arcane Blast x1.03",
      { "arcane_instability=3" },
      {},
      field("arcane_blast", multiplier),
      1.03 },
    // 0.01 x 3
    { "Arcane Instability rank 3: Arcane Blast crit + 3%",
      { "arcane_instability=3" },
      {},
      field("arcane_blast", crit),
      0.03 },
    // 0.02 x 3
    { "Arcane Impact rank 3: Arcane Blast crit + 6%",
      { "arcane_impact=3" },
      {},
      field("arcane_blast", crit),
      0.06 },
    // 0.02 x 3
    { "Incineration rank 3: Arcane Blast crit + 6%",
      { "incineration=3" },
      {},
      field("arcane_blast", crit),
      0.06 },
    // 0.01 x 3
    { "Arcane Focus rank 3: Arcane Blast hit + 3%",
      { "arcane_focus=3" },
      {},
      field("arcane_blast", &action_t::base_hit),
      0.03 },
    { "Crit-bonus terms: Arcane Blast",
      crit_bonus_terms,
      {},
      field("arcane_blast", crit_bonus),
      1.4 },
    // 0.18 x 3268
    { "Cost terms: Arcane Barrage",
      class_run_t::joined({ "arcane_barrage=1" }, arcane_cost_terms),
      {},
      field("arcane_barrage", cost),
      0.18 * BASE_MANA * ARCANE_COST_TERMS },
    { "Arcane Instability rank 3: Arcane Barrage x1.03",
      { "arcane_barrage=1", "arcane_instability=3" },
      {},
      field("arcane_barrage", multiplier),
      1.03 },
    { "Arcane Instability rank 3: Arcane Barrage crit + 3%",
      { "arcane_barrage=1", "arcane_instability=3" },
      {},
      field("arcane_barrage", crit),
      0.03 },
    { "Crit-bonus terms: Arcane Barrage",
      class_run_t::joined({ "arcane_barrage=1" }, crit_bonus_terms),
      {},
      field("arcane_barrage", crit_bonus),
      1.4 },
    // 0.31 x 3268
    { "Cost terms: the Arcane Missiles channel",
      arcane_cost_terms,
      {},
      field("arcane_missiles", cost),
      0.31 * BASE_MANA * ARCANE_COST_TERMS },
    // 1 / 3.5 + 0.03 x 3
    { "Arcane Empowerment rank 3: the missile's coefficient + 0.09",
      { "arcane_empowerment=3" },
      {},
      missile_field(&action_t::direct_power_mod),
      1 / 3.5 + 0.09 },
    { "Arcane Instability rank 3: the missile x1.03",
      { "arcane_instability=3" },
      {},
      missile_field(multiplier),
      1.03 },
    { "Tier 6 four-piece: the missile x1.05",
      { "tier6_4pc=1" },
      {},
      missile_field(multiplier),
      1.05 },
    { "Arcane Instability rank 3: the missile crit + 3%",
      { "arcane_instability=3" },
      {},
      missile_field(crit),
      0.03 },
    { "Arcane Focus rank 3: the missile hit + 3%",
      { "arcane_focus=3" },
      {},
      missile_field(&action_t::base_hit),
      0.03 },
    { "Crit-bonus terms: the missile", crit_bonus_terms, {}, missile_field(crit_bonus), 1.4 },
    // 1 + 0.04 x 3
    { "Torment the Weak rank 3: the missile x1.12 against a slowed target",
      { "torment_the_weak=3" },
      {},
      [](mage_terms_t& m) {
        action_t* missile = m.missile();
        double before = m.multiplier(missile);
        m.sim.target->debuffs.slow = 1;
        return m.multiplier(missile) / before;
      },
      1.12 },
    { "Tier 8 four-piece: Missile Barrage kept by 10% of the channels it hastens",
      { "missile_barrage=25", "tier8_4pc=1" },
      {},
      [](mage_terms_t& m) {
        m.cast("arcane_blast");
        m.cast("arcane_missiles");
        return asked_chance(m.player, "tier8_4pc");
      },
      0.1 },
    // 120 x (1 - 0.15 x 2)
    { "Arcane Flows rank 2: Presence of Mind every 84 s",
      { "presence_of_mind=1", "arcane_flows=2" },
      {},
      field("presence_of_mind", &action_t::cooldown, "arcane_blast"),
      84 },
    { "Slow: 15 s",
      { "slow=1" },
      {},
      [](mage_terms_t& m) {
        m.cast("slow");
        return m.left("Slow Expiration");
      },
      15 },

    // --- fire ---
    { "Arcane Instability rank 3: Fireball x1.03",
      { "arcane_instability=3" },
      {},
      field("fire_ball", multiplier),
      1.03 },
    // 1 + 0.02 x 3
    { "Spell Impact rank 3: Fireball x1.06",
      { "spell_impact=3" },
      {},
      field("fire_ball", multiplier),
      1.06 },
    { "Arcane Instability rank 3: Fireball crit + 3%",
      { "arcane_instability=3" },
      {},
      field("fire_ball", crit),
      0.03 },
    // 0.22 x 3268
    { "Cost terms: Pyroblast",
      class_run_t::joined({ "pyroblast=1" }, cost_terms),
      {},
      field("pyroblast", cost),
      0.22 * BASE_MANA * COST_TERMS },
    // 1 + 0.02 x 5
    { "Fire Power rank 5: Pyroblast x1.1",
      { "pyroblast=1", "fire_power=5" },
      {},
      field("pyroblast", multiplier),
      1.1 },
    { "Arcane Instability rank 3: Pyroblast x1.03",
      { "pyroblast=1", "arcane_instability=3" },
      {},
      field("pyroblast", multiplier),
      1.03 },
    { "Fire-crit terms: Pyroblast",
      class_run_t::joined({ "pyroblast=1" }, fire_crit_terms),
      {},
      field("pyroblast", crit),
      0.07 },
    // 0.02 x 3
    { "World in Flames rank 3: Pyroblast crit + 6%",
      { "pyroblast=1", "world_in_flames=3" },
      {},
      field("pyroblast", crit),
      0.06 },
    { "Crit-bonus terms: Pyroblast",
      class_run_t::joined({ "pyroblast=1" }, crit_bonus_terms),
      {},
      field("pyroblast", crit_bonus),
      1.4 },
    // 0.21 x 3268
    { "Cost terms: Fire Blast",
      cost_terms,
      {},
      field("fire_blast", cost),
      0.21 * BASE_MANA * COST_TERMS },
    { "Fire Power rank 5: Fire Blast x1.1",
      { "fire_power=5" },
      {},
      field("fire_blast", multiplier),
      1.1 },
    { "Arcane Instability rank 3: Fire Blast x1.03",
      { "arcane_instability=3" },
      {},
      field("fire_blast", multiplier),
      1.03 },
    { "Spell Impact rank 3: Fire Blast x1.06",
      { "spell_impact=3" },
      {},
      field("fire_blast", multiplier),
      1.06 },
    { "Fire-crit terms: Fire Blast", fire_crit_terms, {}, field("fire_blast", crit), 0.07 },
    // 0.02 x 3
    { "Incineration rank 3: Fire Blast crit + 6%",
      { "incineration=3" },
      {},
      field("fire_blast", crit),
      0.06 },
    { "Crit-bonus terms: Fire Blast", crit_bonus_terms, {}, field("fire_blast", crit_bonus), 1.4 },
    // 0.22 x 3268
    { "Cost terms: Living Bomb",
      class_run_t::joined({ "living_bomb=1" }, cost_terms),
      {},
      field("living_bomb", cost),
      0.22 * BASE_MANA * COST_TERMS },
    { "Fire Power rank 5: Living Bomb x1.1",
      { "living_bomb=1", "fire_power=5" },
      {},
      field("living_bomb", multiplier),
      1.1 },
    { "Arcane Instability rank 3: Living Bomb x1.03",
      { "living_bomb=1", "arcane_instability=3" },
      {},
      field("living_bomb", multiplier),
      1.03 },
    { "Fire-crit terms: Living Bomb",
      class_run_t::joined({ "living_bomb=1" }, fire_crit_terms),
      {},
      field("living_bomb", crit),
      0.07 },
    { "World in Flames rank 3: Living Bomb crit + 6%",
      { "living_bomb=1", "world_in_flames=3" },
      {},
      field("living_bomb", crit),
      0.06 },
    { "Glyph of Living Bomb: its ticks may crit",
      { "living_bomb=1", "glyphs=living_bomb" },
      {},
      [](mage_terms_t& m) {
        m.crit(true);
        m.cast("living_bomb");
        run_until(m.sim, 4.01);  // the first tick
        return m.stats("living_bomb")->tick_results[RESULT_CRIT].count;
      },
      1 },
    { "Crit-bonus terms: Living Bomb",
      class_run_t::joined({ "living_bomb=1" }, crit_bonus_terms),
      {},
      field("living_bomb", crit_bonus),
      1.4 },
    // 3 / 3.5 + 0.05 x 5
    { "Empowered Fire rank 5: Frostfire Bolt's coefficient + 0.25",
      { "empowered_fire=5" },
      {},
      field("frostfire_bolt", &action_t::direct_power_mod),
      3 / 3.5 + 0.25 },
    // 0.14 x 3268
    { "Cost terms: Frostfire Bolt",
      cost_terms,
      {},
      field("frostfire_bolt", cost),
      0.14 * BASE_MANA * COST_TERMS },
    { "Fire Power rank 5: Frostfire Bolt x1.1",
      { "fire_power=5" },
      {},
      field("frostfire_bolt", multiplier),
      1.1 },
    { "Arcane Instability rank 3: Frostfire Bolt x1.03",
      { "arcane_instability=3" },
      {},
      field("frostfire_bolt", multiplier),
      1.03 },
    // 1 + 0.02 x 3
    { "Piercing Ice rank 3: Frostfire Bolt x1.06",
      { "piercing_ice=3" },
      {},
      field("frostfire_bolt", multiplier),
      1.06 },
    // 1 + 0.01 x 5
    { "Arctic Winds rank 5: Frostfire Bolt x1.05",
      { "arctic_winds=5" },
      {},
      field("frostfire_bolt", multiplier),
      1.05 },
    // 1 + 0.01 x 5
    { "Chilled to the Bone rank 5: Frostfire Bolt x1.05",
      { "chilled_to_the_bone=5" },
      {},
      field("frostfire_bolt", multiplier),
      1.05 },
    { "Fire-crit terms: Frostfire Bolt", fire_crit_terms, {}, field("frostfire_bolt", crit), 0.07 },
    // 0.01 x 3
    { "Improved Scorch rank 3: Frostfire Bolt crit + 3%",
      { "improved_scorch=3" },
      {},
      field("frostfire_bolt", crit),
      0.03 },
    { "Crit-bonus terms: Frostfire Bolt",
      crit_bonus_terms,
      {},
      field("frostfire_bolt", crit_bonus),
      1.4 },
    // 1 + 3 / 3
    { "Ice Shards rank 3: Frostfire Bolt's crit bonus x2",
      { "ice_shards=3" },
      {},
      field("frostfire_bolt", crit_bonus),
      2 },
    // 0.08 x 3268
    { "Cost terms: Scorch", cost_terms, {}, field("scorch", cost), 0.08 * BASE_MANA * COST_TERMS },
    { "Fire Power rank 5: Scorch x1.1", { "fire_power=5" }, {}, field("scorch", multiplier), 1.1 },
    { "Arcane Instability rank 3: Scorch x1.03",
      { "arcane_instability=3" },
      {},
      field("scorch", multiplier),
      1.03 },
    { "Spell Impact rank 3: Scorch x1.06",
      { "spell_impact=3" },
      {},
      field("scorch", multiplier),
      1.06 },
    { "Fire-crit terms: Scorch", fire_crit_terms, {}, field("scorch", crit), 0.07 },
    { "Incineration rank 3: Scorch crit + 6%",
      { "incineration=3" },
      {},
      field("scorch", crit),
      0.06 },
    { "Improved Scorch rank 3: Scorch crit + 3%",
      { "improved_scorch=3" },
      {},
      field("scorch", crit),
      0.03 },
    { "Crit-bonus terms: Scorch", crit_bonus_terms, {}, field("scorch", crit_bonus), 1.4 },

    // --- frost ---
    // a fifteenth a rank, not a table's 7% at rank 1: 180 x (1 - 1 / 15)
    { "Ice Floes rank 1: Icy Veins every 168 s",
      { icy_veins_talent, "ice_floes=1" },
      {},
      field("icy_veins", &action_t::cooldown),
      168 },
    // 0.13 x 3268
    { "Cost terms: Frostbolt",
      cost_terms,
      {},
      field("frost_bolt", cost),
      0.13 * BASE_MANA * COST_TERMS },
    { "Piercing Ice rank 3: Frostbolt x1.06",
      { "piercing_ice=3" },
      {},
      field("frost_bolt", multiplier),
      1.06 },
    { "Arctic Winds rank 5: Frostbolt x1.05",
      { "arctic_winds=5" },
      {},
      field("frost_bolt", multiplier),
      1.05 },
    { "Arcane Instability rank 3: Frostbolt x1.03",
      { "arcane_instability=3" },
      {},
      field("frost_bolt", multiplier),
      1.03 },
    { "Chilled to the Bone rank 5: Frostbolt x1.05",
      { "chilled_to_the_bone=5" },
      {},
      field("frost_bolt", multiplier),
      1.05 },
    { "Tier 6 four-piece: Frostbolt x1.05",
      { "tier6_4pc=1" },
      {},
      field("frost_bolt", multiplier),
      1.05 },
    { "Arcane Instability rank 3: Frostbolt crit + 3%",
      { "arcane_instability=3" },
      {},
      field("frost_bolt", crit),
      0.03 },
    // 0.02 x 2
    { "Empowered Frostbolt rank 2: Frostbolt crit + 4%",
      { "empowered_frost_bolt=2" },
      {},
      field("frost_bolt", crit),
      0.04 },
    // 0.01 x 3
    { "Winter's Chill rank 3: Frostbolt crit + 3%",
      { "winters_chill=3" },
      {},
      field("frost_bolt", crit),
      0.03 },
    { "Improved Water Elemental rank 1: Replenishment on a third of landed Frostbolts",
      { "improved_water_elemental=1" },
      {},
      chance_on("frost_bolt", "improved_water_elemental"),
      1.0 / 3 },
    // 0.07 x 3268
    { "Cost terms: Ice Lance",
      cost_terms,
      {},
      field("ice_lance", cost),
      0.07 * BASE_MANA * COST_TERMS },
    { "Arcane Instability rank 3: Ice Lance x1.03",
      { "arcane_instability=3" },
      {},
      field("ice_lance", multiplier),
      1.03 },
    { "Arctic Winds rank 5: Ice Lance x1.05",
      { "arctic_winds=5" },
      {},
      field("ice_lance", multiplier),
      1.05 },
    { "Chilled to the Bone rank 5: Ice Lance x1.05",
      { "chilled_to_the_bone=5" },
      {},
      field("ice_lance", multiplier),
      1.05 },
    { "Arcane Instability rank 3: Ice Lance crit + 3%",
      { "arcane_instability=3" },
      {},
      field("ice_lance", crit),
      0.03 },
    // a target one level above the mage already counts as higher
    { "Glyph of Ice Lance: x4 against a frozen target of level 81",
      { "glyphs=ice_lance" },
      { "target_level=81" },
      [](mage_terms_t& m) {
        action_t* lance = m.build("ice_lance");
        double before = m.multiplier(lance);
        m.sim.target->debuffs.frozen = 0.5;
        return m.multiplier(lance) / before;
      },
      4 },
    { "Crit-bonus terms: Ice Lance", crit_bonus_terms, {}, field("ice_lance", crit_bonus), 1.4 },
    // The summons take a thirtieth a rank off their cost, not the spells'
    // 4% at rank 1.  0.16 x 3268 x (1 - 1 / 30)
    { "Frost Channeling rank 1: the water elemental's summon costs a thirtieth less",
      { "water_elemental=1", "frost_channeling=1" },
      {},
      field("water_elemental", cost),
      0.16 * BASE_MANA * (1 - 1.0 / 30) },
    // 0.1 x 3268 x (1 - 1 / 30)
    { "Frost Channeling rank 1: Mirror Image costs a thirtieth less",
      { "frost_channeling=1" },
      {},
      field("mirror_image", cost),
      0.1 * BASE_MANA * (1 - 1.0 / 30) },

    // --- mana ---
    { "Tier 7 two-piece: the mana gem's spell power for 15 s",
      { "tier7_2pc=1" },
      {},
      [](mage_terms_t& m) {
        run_until(m.sim, 1.0);
        m.player->resource_current[RESOURCE_MANA] = 0;
        m.build("mana_gem")->execute();
        return m.left("Tier7 2-Piece Expiration");
      },
      15 },
    // 5 ticks of 0.15 of the maximum
    { "Tier 6 two-piece: Evocation gives 75% of the maximum mana",
      { "tier6_2pc=1" },
      {},
      [](mage_terms_t& m) {
        m.player->resource_current[RESOURCE_MANA] = 0;
        m.build("evocation")->execute();
        run_until(m.sim, 10.01);
        return m.gain("evocation") / m.player->resource_max[RESOURCE_MANA];
      },
      0.75 },
    // 3500 x 1.4: not at that much missing mana...
    { "Tier 7 two-piece: the mana gem waits for 4900 missing mana",
      { "tier7_2pc=1" },
      {},
      gem_ready_missing(4900),
      0 },
    // ...and ready just past it
    { "Tier 7 two-piece: the mana gem is ready past 4900 missing mana",
      { "tier7_2pc=1" },
      {},
      gem_ready_missing(4901),
      1 },
    // 0.6 x 20000 / (240 - 60 x 1) + 3400 / 120
    { "Arcane Flows rank 1: the rotation counts an Evocation every 180 s",
      {},
      {},
      rotation_income({ "arcane_flows=1" }),
      0.6 * 20000 / 180 + 3400.0 / 120 },
    // 0.6 x 20000 / 240 + 3400 x 1.4 / 120
    { "Glyph of Mana Gem: the rotation counts 40% more from the gem",
      {},
      {},
      rotation_income({ "glyphs=mana_gem" }),
      0.6 * 20000 / 240 + 3400 * 1.4 / 120 },
    // 0.6 x 20000 / 240 + 3400 x 1.4 / 120
    { "Tier 7 two-piece: the rotation counts 40% more from the gem",
      {},
      {},
      rotation_income({ "tier7_2pc=1" }),
      0.6 * 20000 / 240 + 3400 * 1.4 / 120 },
  };
  expect_terms(rows);
}
