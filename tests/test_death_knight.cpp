// The death knight from inside: base values and talents, the damage of every
// strike and spell from its rank row, weapon and attack power, runic power
// gained, charged and refunded, the rune slots a strike picks and when a
// spent rune is ready again, death runes and their refunds, and the
// diseases counted on the target.
//
// Every test builds a level-80 death knight with a 3.5 s two-handed axe of
// 200 dps (700 damage a swing) through the option parser and the
// simulation's initialisation, alone against a target of its level with no
// armour and the raid's buffs off, then drives its abilities and the clock
// by hand.  Its attack power is 185 strength x 2 - 20 = 350; the attack-power
// share of a strike's weapon damage uses the axe's normalised 3.3 s:
// 700 + 350 x 3.3 / 14 = 782.5.  Results are made certain: a hit of 1 never
// misses, an expertise of 1 is never dodged, a crit of -10 never crits.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr double AP = 350;
constexpr double WEAPON = 700 + AP * 3.3 / 14;  // a strike's weapon damage

struct death_knight_fixture_t : public class_run_t
{
  player_t* dk;

  static std::vector<std::string> armed(std::vector<std::string> options)
  {
    options.insert(options.begin(), "main_hand=axe,weapon=axe2h_3.5speed_200dps");
    return options;
  }

  explicit death_knight_fixture_t(const std::vector<std::string>& options = {},
                                  const std::vector<std::string>& sim_options = {})
    : class_run_t("death_knight", armed(options), with_bare_target(sim_options), "D")
  {
    sim.init();
    sim.reset();
    dk = player;
    land(true);
    crit(false);
  }

  static std::vector<std::string> with_bare_target(std::vector<std::string> options)
  {
    options.insert(options.begin(), "target_armor=0");
    return options;
  }

  void land(bool always)
  {
    dk->attack_hit = dk->spell_hit = always ? 1.0 : -10.0;
    dk->attack_expertise = always ? 1.0 : 0.0;
  }
  void crit(bool always) { dk->attack_crit = dk->spell_crit = always ? 10.0 : -10.0; }

  // Runs the action now when it is ready, as the walk would; false when it
  // is not ready.
  bool use(action_t* a)
  {
    if (!a->ready())
      return false;
    a->execute();
    return true;
  }

  void at(double time) { run_until(sim, time); }

  double runic_power() const { return dk->resource_current[RESOURCE_RUNIC]; }
};

// The slots named by the trace's "spends rune N" lines, in order.
std::vector<int> spent_slots(const std::string& trace)
{
  std::vector<int> slots;
  for (const std::string& line : lines_with(trace, " spends rune "))
    slots.push_back(std::atoi(line.c_str() + line.find(" spends rune ") + 13));
  return slots;
}
}  // namespace

TEST(death_knight_state, base_values_and_talents)
{
  struct row_t
  {
    std::vector<std::string> talents;
    double strength_multiplier, stamina_multiplier, expertise, runic_power;
  };
  const row_t rows[] = {
    { {}, 1.0, 1.0, 0.0, 100 },
    { { "veteran_of_the_third_war=3", "abominations_might=2" }, 1.08, 1.06, 0.015, 100 },
    { { "runic_power_mastery=1" }, 1.0, 1.0, 0.0, 115 },
    { { "runic_power_mastery=2" }, 1.0, 1.0, 0.0, 130 },
  };
  for (const row_t& r : rows)
  {
    death_knight_fixture_t f(r.talents);
    player_t* p = f.dk;
    EXPECT_DOUBLE_EQ(p->attribute_base[ATTR_STRENGTH], 185);
    EXPECT_DOUBLE_EQ(p->attribute_base[ATTR_AGILITY], 112);
    EXPECT_DOUBLE_EQ(p->attribute_base[ATTR_STAMINA], 169);
    EXPECT_NEAR(p->attribute_multiplier_initial[ATTR_STRENGTH], r.strength_multiplier, 1e-12);
    EXPECT_NEAR(p->attribute_multiplier_initial[ATTR_STAMINA], r.stamina_multiplier, 1e-12);
    EXPECT_NEAR(p->base_attack_expertise, r.expertise, 1e-12);
    EXPECT_DOUBLE_EQ(p->resource_max[RESOURCE_RUNIC], r.runic_power);
    // every fight starts with none
    EXPECT_EQ(f.runic_power(), 0);
    EXPECT_EQ(p->primary_resource(), RESOURCE_RUNIC);
    EXPECT_TRUE(p->armor_snapshots);
  }
  death_knight_fixture_t plain;
  EXPECT_NEAR(plain.dk->composite_attack_power(), AP, 1e-9);
  EXPECT_DOUBLE_EQ(plain.dk->resource_max[RESOURCE_HEALTH], 8121 + 20 + (169 - 20) * 10.0);
}

TEST(death_knight_state, bladed_armor_adds_a_share_of_the_armor_snapshot)
{
  death_knight_fixture_t f({ "bladed_armor=5" });
  f.dk->armor_snapshot = 9000;
  EXPECT_NEAR(f.dk->composite_attack_power(), AP + 250, 1e-9);
}

TEST(death_knight_state, butchery_pays_its_rank_every_five_seconds_of_regeneration)
{
  death_knight_fixture_t f({ "butchery=2" });
  for (int second = 1; second <= 15; second++)
  {
    f.dk->regen(1.0);
    EXPECT_EQ(f.runic_power(), 2 * (second / 5)) << second;
  }
}

TEST(death_knight_abilities, hits_deal_their_rank_weapon_and_attack_power_damage)
{
  struct row_t
  {
    const char* action;
    std::vector<std::string> talents;
    double hit;
    double runic_power_after;  // starting from 50
  };
  const row_t rows[] = {
    { "blood_strike", {}, 305.6 + 0.4 * WEAPON, 60 },
    { "heart_strike", { "heart_strike=1" }, 368 + 0.5 * WEAPON, 60 },
    { "death_strike", {}, 222.75 + 0.75 * WEAPON, 65 },
    { "obliterate", {}, 467.2 + 0.8 * WEAPON, 65 },
    { "plague_strike", {}, 189 + 0.5 * WEAPON, 60 },
    { "scourge_strike", {}, 357.188 + 0.45 * WEAPON, 65 },
    { "frost_strike", {}, 150 + 0.6 * WEAPON, 10 },
    // the middle of 227 to 245, and a tenth of attack power
    { "icy_touch", {}, 236 + 0.1 * AP, 60 },
    { "death_coil", {}, 443 + 0.15 * AP, 10 },
    // weapon damage x1.04, damage x1.3, whatever the weapon
    { "blood_strike",
      { "two_handed_weapon_spec=2", "bloody_strikes=2" },
      (305.6 + 0.4 * 1.04 * WEAPON) * 1.3,
      60 },
    { "death_strike", { "improved_death_strike=2" }, (222.75 + 0.75 * WEAPON) * 1.3, 65 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.action);
    death_knight_fixture_t f(r.talents);
    action_t* a = f.build(r.action);
    f.at(1);
    f.dk->resource_current[RESOURCE_RUNIC] = 50;
    ASSERT_TRUE(f.use(a));
    EXPECT_EQ(a->result, RESULT_HIT);
    EXPECT_NEAR(a->direct_dmg, r.hit, 1e-6);
    EXPECT_NEAR(f.runic_power(), r.runic_power_after, 1e-9);
  }
}

TEST(death_knight_abilities, crits_deal_double_or_more_with_might_of_mograine)
{
  struct row_t
  {
    const char* action;
    std::vector<std::string> talents;
    double factor;
  };
  const row_t rows[] = {
    { "blood_strike", {}, 2.0 },
    { "blood_strike", { "might_of_mograine=3" }, 2.45 },
    { "death_strike", { "might_of_mograine=3" }, 2.45 },
    { "obliterate", { "might_of_mograine=3" }, 2.0 },
    { "icy_touch", {}, 2.0 },
    { "death_coil", {}, 2.0 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.action);
    death_knight_fixture_t hit(r.talents), crit(r.talents);
    crit.crit(true);
    action_t* a = hit.build(r.action);
    action_t* b = crit.build(r.action);
    for (death_knight_fixture_t* f : { &hit, &crit })
    {
      f->at(1);
      f->dk->resource_current[RESOURCE_RUNIC] = 50;
    }
    ASSERT_TRUE(hit.use(a));
    ASSERT_TRUE(crit.use(b));
    EXPECT_EQ(b->result, RESULT_CRIT);
    EXPECT_NEAR(b->direct_dmg, r.factor * a->direct_dmg, 1e-6);
  }
}

TEST(death_knight_abilities, diseases_strengthen_strikes_and_obliterate_consumes_them)
{
  death_knight_fixture_t f;
  action_t* icy_touch = f.build("icy_touch", "once=0");
  action_t* plague_strike = f.build("plague_strike", "once=0");
  action_t* blood_strike = f.build("blood_strike", "once=0");
  action_t* obliterate = f.build("obliterate", "once=0");
  action_t* frost_fever = f.dk->find_action("frost_fever");
  action_t* blood_plague = f.dk->find_action("blood_plague");
  ASSERT_NE(frost_fever, nullptr);
  ASSERT_NE(blood_plague, nullptr);
  const double plain = 305.6 + 0.4 * WEAPON;

  f.at(1);
  ASSERT_TRUE(f.use(blood_strike));
  EXPECT_NEAR(blood_strike->direct_dmg, plain, 1e-6);
  ASSERT_TRUE(f.use(icy_touch));
  EXPECT_TRUE(frost_fever->ticking);
  ASSERT_TRUE(f.use(plague_strike));
  EXPECT_TRUE(blood_plague->ticking);
  ASSERT_TRUE(f.use(blood_strike));
  EXPECT_NEAR(blood_strike->direct_dmg, plain * 1.25, 1e-6);

  // ticks of 1 + 5.5% of attack power
  f.at(4.5);
  EXPECT_NEAR(frost_fever->tick_dmg, 1 + 0.055 * AP, 1e-9);

  // a recast while it ticks leaves the count at two
  f.at(11);
  ASSERT_TRUE(f.use(icy_touch));
  ASSERT_TRUE(f.use(obliterate));
  EXPECT_NEAR(obliterate->direct_dmg, (467.2 + 0.8 * WEAPON) * 1.25, 1e-6);
  EXPECT_FALSE(frost_fever->ticking);
  EXPECT_FALSE(blood_plague->ticking);

  // a missed obliterate leaves them ticking
  f.at(21);
  ASSERT_TRUE(f.use(icy_touch));
  ASSERT_TRUE(f.use(plague_strike));
  f.land(false);
  ASSERT_TRUE(f.use(obliterate));
  EXPECT_EQ(obliterate->result, RESULT_MISS);
  EXPECT_TRUE(frost_fever->ticking);
  EXPECT_TRUE(blood_plague->ticking);

  // with both gone, the strike is plain again
  f.land(true);
  f.at(40);
  ASSERT_TRUE(f.use(blood_strike));
  EXPECT_NEAR(blood_strike->direct_dmg, plain, 1e-6);
}

// A rune ready at 20.0 and spent within 2 s is ready 10 s after it became
// ready, at 30.0; spent later, 10 s after the spend.
TEST(death_knight_runes, a_rune_spent_within_two_seconds_of_ready_keeps_its_recharge)
{
  death_knight_fixture_t f;
  action_t* blood_strike = f.build("blood_strike", "once=0");
  // the first spends of a fight count from the clock: both blood runes ready at 20
  f.at(10);
  ASSERT_TRUE(f.use(blood_strike));
  ASSERT_TRUE(f.use(blood_strike));
  EXPECT_FALSE(f.use(blood_strike));

  f.capture();
  f.at(21.5);
  ASSERT_TRUE(f.use(blood_strike));  // slot 0, ready at 30.0
  f.at(22.5);
  ASSERT_TRUE(f.use(blood_strike));  // slot 1, ready at 32.5
  std::vector<std::string> spends = lines_with(f.trace(), " spends rune ");
  ASSERT_EQ(spends.size(), 2u);
  EXPECT_NE(spends[0].find("rune 0 (blood) on blood_strike, ready at 30.00"), std::string::npos)
    << spends[0];
  EXPECT_NE(spends[1].find("rune 1 (blood) on blood_strike, ready at 32.50"), std::string::npos)
    << spends[1];

  struct step_t
  {
    double time;
    bool ready;
  };
  const step_t steps[] = {
    { 29.99, false }, { 30.0, true }, { 30.0, false }, { 32.49, false }, { 32.5, true }
  };
  for (const step_t& s : steps)
  {
    f.at(s.time);
    EXPECT_EQ(f.use(blood_strike), s.ready) << s.time;
  }
}

// Plain runes pay first, the lower slot of a pair first; death runes pay
// only what plain runes cannot, from the highest slot down.  A death rune
// spent without a conversion turns plain, and a miss gives it back as a
// death rune at once.
TEST(death_knight_runes, strikes_pick_plain_runes_first_then_death_runes_from_the_top)
{
  death_knight_fixture_t f({ "death_rune_mastery=3" });
  action_t* icy_touch = f.build("icy_touch", "once=0");
  action_t* death_strike = f.build("death_strike", "once=0");
  action_t* blood_strike = f.build("blood_strike", "once=0");
  action_t* plague_strike = f.build("plague_strike", "once=0");
  f.capture();

  f.at(1);
  ASSERT_TRUE(f.use(icy_touch));     // frost slot 2
  ASSERT_TRUE(f.use(death_strike));  // frost 3 and unholy 4, both now death runes
  f.at(5);
  ASSERT_TRUE(f.use(blood_strike));  // 0
  ASSERT_TRUE(f.use(blood_strike));  // 1
  EXPECT_FALSE(f.use(blood_strike));
  std::string trace = f.trace();
  EXPECT_EQ(count_of(trace, "ready at 11.00, now a death rune"), 2) << trace;

  f.at(11);
  ASSERT_TRUE(f.use(plague_strike));  // plain unholy 5 before the death runes
  ASSERT_TRUE(f.use(blood_strike));   // no blood rune: death rune 4, the highest
  f.land(false);
  ASSERT_TRUE(f.use(blood_strike));  // death rune 3, refunded by the miss
  f.land(true);
  ASSERT_TRUE(f.use(blood_strike));   // 3 again: still a death rune
  EXPECT_FALSE(f.use(blood_strike));  // slot 2 is a plain frost rune
  ASSERT_TRUE(f.use(icy_touch));      // 2

  trace = f.trace();
  EXPECT_EQ(spent_slots(trace), (std::vector<int> { 2, 3, 4, 0, 1, 5, 4, 3, 3, 2 })) << trace;
  EXPECT_EQ(count_of(trace, "gets rune 3 (death, frost) back from blood_strike"), 1) << trace;
  EXPECT_EQ(count_of(trace, "spends rune 3 (death, frost) on blood_strike"), 2) << trace;
}

TEST(death_knight_runes, death_rune_mastery_converts_only_at_its_third_rank)
{
  for (int rank : { 0, 1, 2, 3 })
  {
    death_knight_fixture_t f({ "death_rune_mastery=" + std::to_string(rank) });
    action_t* obliterate = f.build("obliterate", "once=0");
    f.capture();
    f.at(1);
    ASSERT_TRUE(f.use(obliterate));
    EXPECT_EQ(count_of(f.trace(), "now a death rune"), rank == 3 ? 2 : 0) << rank;
  }
}

TEST(death_knight_runes, rune_options_count_the_ready_runes_of_each_type)
{
  struct row_t
  {
    const char* options;
    bool ready[3];  // with 2, 1 and 0 blood runes ready
  };
  const row_t rows[] = {
    { "blood=2", { true, false, false } },    { "blood>=1", { true, true, false } },
    { "blood<=0", { false, false, true } },   { "frost=2", { true, true, true } },
    { "unholy<=1", { false, false, false } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.options);
    death_knight_fixture_t f;
    // "blood>" set to 1 is written "blood>=1"; costs nothing, needs no rune
    action_t* probe = f.build("death_coil", std::string("once=0,") + r.options);
    action_t* blood_strike = f.build("blood_strike", "once=0");
    f.at(1);
    f.dk->resource_current[RESOURCE_RUNIC] = 100;
    for (int spent = 0; spent < 3; spent++)
    {
      EXPECT_EQ(probe->ready(), r.ready[spent]) << spent << " blood runes spent";
      if (spent < 2)
      {
        ASSERT_TRUE(f.use(blood_strike));
      }
    }
  }
}

TEST(death_knight_runes, a_miss_returns_the_runes_and_nine_tenths_of_the_runic_power)
{
  death_knight_fixture_t f;
  action_t* blood_strike = f.build("blood_strike");
  action_t* frost_strike = f.build("frost_strike");
  f.land(false);
  f.at(1);
  f.dk->resource_current[RESOURCE_RUNIC] = 50;

  // a strike paid with runes only: nothing gained, the rune back, not used
  for (int attempt = 0; attempt < 3; attempt++)
  {
    ASSERT_TRUE(f.use(blood_strike)) << attempt;
    EXPECT_EQ(blood_strike->result, RESULT_MISS);
    EXPECT_EQ(f.runic_power(), 50);
  }
  // a strike paid with runic power: 36 of its 40 back, and used for the pass
  ASSERT_TRUE(f.use(frost_strike));
  EXPECT_NEAR(f.runic_power(), 46, 1e-9);
  EXPECT_FALSE(frost_strike->ready());
  EXPECT_NEAR(f.dk->get_gain("power_refund")->actual, 36, 1e-9);
}

// Bloody Vengeance's stacks (three crits of any ability) and Hysteria each
// raise a physical strike's damage; Blood-Gorged does at full health.
TEST(death_knight_abilities, bloody_vengeance_hysteria_and_blood_gorged_raise_physical_damage)
{
  const double plain = 305.6 + 0.4 * WEAPON;
  death_knight_fixture_t f({ "bloody_vengeance=3", "hysteria=1" });
  action_t* icy_touch = f.build("icy_touch", "once=0");
  action_t* plague_strike = f.build("plague_strike", "once=0");
  action_t* blood_strike = f.build("blood_strike", "once=0");
  action_t* hysteria = f.build("hysteria");
  f.at(1);
  f.crit(true);
  for (action_t* a : { icy_touch, icy_touch, plague_strike })
    f.use(a);
  EXPECT_EQ(f.dk->get_proc("bloody_vengeance")->count, 3);
  f.crit(false);
  // the diseases' ticks add nothing to a strike, but their count does
  f.dk->find_action("frost_fever")->cancel();
  f.dk->find_action("blood_plague")->cancel();
  ASSERT_TRUE(f.use(blood_strike));
  EXPECT_NEAR(blood_strike->direct_dmg, plain * 1.09, 1e-6);

  ASSERT_TRUE(hysteria->ready());
  hysteria->execute();
  EXPECT_FALSE(hysteria->ready());
  EXPECT_TRUE(f.dk->buffs.hysteria);
  ASSERT_TRUE(f.use(blood_strike));
  EXPECT_NEAR(blood_strike->direct_dmg, plain * 1.09 * 1.2, 1e-6);
  // 30 s later both are gone
  f.at(32);
  EXPECT_FALSE(f.dk->buffs.hysteria);
  EXPECT_FALSE(hysteria->ready());
  f.at(181.01);
  EXPECT_TRUE(hysteria->ready());

  death_knight_fixture_t gorged({ "blood_gorged=5" });
  action_t* strike = gorged.build("blood_strike");
  gorged.at(1);
  ASSERT_TRUE(gorged.use(strike));
  EXPECT_NEAR(strike->direct_dmg, plain * 1.1, 1e-6);
  EXPECT_NEAR(strike->player_penetration, 0.1, 1e-12);
}

// With a weapon in each hand both swings lose 19% hit; with a two-hander
// only the main hand swings.  A second auto_attack starts nothing new.
TEST(death_knight_abilities, auto_attack_builds_one_swing_per_weapon_once)
{
  death_knight_fixture_t two_hander;
  action_t* first = two_hander.build("auto_attack");
  action_t* second = two_hander.build("auto_attack");
  EXPECT_EQ(two_hander.dk->find_action("melee_off_hand"), nullptr);
  action_t* swing = two_hander.dk->find_action("melee_main_hand");
  ASSERT_NE(swing, nullptr);
  EXPECT_DOUBLE_EQ(swing->base_hit, 0);
  EXPECT_DOUBLE_EQ(swing->base_execute_time, 3.5);
  two_hander.at(1);
  ASSERT_TRUE(first->ready());
  first->execute();
  EXPECT_FALSE(first->ready());
  EXPECT_FALSE(second->ready());

  // no gate but the idle swing: not even the move holds it back
  death_knight_fixture_t moving;
  action_t* start = moving.build("auto_attack");
  moving.at(1);
  moving.dk->moving = 1;
  EXPECT_TRUE(start->ready());

  death_knight_fixture_t dual({ "main_hand=sword,weapon=sword_2.6speed_100dps",
                                "off_hand=sword,weapon=sword_2.6speed_100dps" });
  dual.build("auto_attack");
  for (const char* hand : { "melee_main_hand", "melee_off_hand" })
  {
    action_t* a = dual.dk->find_action(hand);
    ASSERT_NE(a, nullptr) << hand;
    EXPECT_DOUBLE_EQ(a->base_hit, -0.19) << hand;
  }
}
