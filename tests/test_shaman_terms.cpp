// The shaman's talent, glyph, totem relic and set-bonus numbers, one row
// each: the term set on a plain level-80 shaman, the number it changes read
// back, and beside it that number worked out by hand.  Terms other tests
// already pin (the shaman's own tests, the example profiles' reports) have
// no row here.
//
// Each row drives a shaman at the start of a fight by hand (class_fight_t):
// a chance is read as the chance its proc's stream was asked for, and a
// proc behind a chance is rolled until it has happened once.  Durations are
// the due times of the effects' own expiration events, posted at time 0.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A level-80 shaman at the start of a fight, its actions driven by the row.
struct shaman_terms_t : public class_fight_t
{
  shaman_terms_t(const std::vector<std::string>& options,
                 const std::vector<std::string>& sim_options)
    : class_fight_t("shaman", options, sim_options, "S")
  {
  }

  // Whether Shamanistic Rage is ready at this share of maximum mana.
  double rage_ready_at(double share)
  {
    action_t* rage = build("shamanistic_rage");
    player->resource_current[RESOURCE_MANA] = share * player->resource_max[RESOURCE_MANA];
    return rage->ready();
  }
};

constexpr double BASE_MANA = 4396;  // level 80
const std::string main_axe = "main_hand=axe,weapon=axe_2.6speed_200dps";
const std::string off_axe = "off_hand=axe2,weapon=axe_2.6speed_200dps";

struct row_t
{
  const char* term;
  std::vector<std::string> options;
  std::vector<std::string> sim_options;
  std::function<double(shaman_terms_t&)> read;
  double expected;
};
}  // namespace

TEST(shaman_terms, every_talent_glyph_relic_and_set_bonus_number)
{
  const row_t rows[] = {
    // --- the class ---
    { "Unleashed Rage rank 1: 4% attack power for the raid", { main_axe, "unleashed_rage=1" }, {},
      [](shaman_terms_t& s) {
        s.crit(true);
        s.build("stormstrike")->execute();
        return (double)s.player->buffs.unleashed_rage;
      },
      4 },
    { "Unleashed Rage rank 2: 7%", { main_axe, "unleashed_rage=2" }, {},
      [](shaman_terms_t& s) {
        s.crit(true);
        s.build("stormstrike")->execute();
        return (double)s.player->buffs.unleashed_rage;
      },
      7 },
    { "Totem of Indomitability: 120 attack power after Lava Lash",
      { main_axe, off_axe, "dual_wield=1", "totem=totem_of_indomitability" }, {},
      [](shaman_terms_t& s) {
        double before = s.player->composite_attack_power();
        s.build("lava_lash")->execute();
        return s.player->composite_attack_power() - before;
      },
      120 },

    // --- the spell base ---
    // 0.02 x 1
    { "Blessing of the Eternals rank 1: spell crit + 2%", { "blessing_of_the_eternals=1" }, {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->base_crit; }, 0.02 },
    { "Tier 4 four-piece elemental: an 11% chance on a crit", { "tier4_4pc=1" }, {},
      [](shaman_terms_t& s) {
        s.crit(true);
        s.build("lightning_bolt")->execute();
        return asked_chance(s.player, "tier4_4pc");
      },
      0.11 },
    // 0.1 x 4396 - 270
    { "Tier 4 four-piece elemental: the next cast 270 mana cheaper", { "tier4_4pc=1" }, {},
      [](shaman_terms_t& s) {
        action_t* bolt = s.build("lightning_bolt");
        s.player->buffs.tier4_4pc = 1;
        return bolt->cost();
      },
      0.1 * BASE_MANA - 270 },
    { "Glyph of Flametongue Weapon: spell crit + 2% with the imbue",
      { main_axe, "glyphs=flametongue_weapon" }, {},
      [](shaman_terms_t& s) {
        action_t* bolt = s.build("lightning_bolt");
        double before = s.crit_chance(bolt);
        s.build("flametongue_weapon")->execute();
        return s.crit_chance(bolt) - before;
      },
      0.02 },

    // --- nukes and shocks ---
    { "Lightning Overload rank 1: an 11% chance on a landed bolt", { "lightning_overload=1" }, {},
      [](shaman_terms_t& s) {
        s.build("lightning_bolt")->execute();
        return asked_chance(s.player, "lightning_overload");
      },
      0.11 },
    { "Lightning Overload rank 2: 22%", { "lightning_overload=2" }, {},
      [](shaman_terms_t& s) {
        s.build("lightning_bolt")->execute();
        return asked_chance(s.player, "lightning_overload");
      },
      0.22 },
    // strikes until the first stack: 2.5 x (1 - 0.2 x 1)
    { "Maelstrom Weapon: a stack takes a fifth off Lightning Bolt's cast",
      { main_axe, "maelstrom_weapon=5" }, {},
      [](shaman_terms_t& s) {
        action_t* strike = s.build("stormstrike");
        for (int i = 0; i < 100 && due_time_of(s.sim, "Maelstrom Weapon Expiration") < 0; i++)
          strike->execute();
        return s.build("lightning_bolt")->execute_time();
      },
      2.0 },
    // 0.1 x 4396 x (1 - 0.05)
    { "Tier 7 two-piece elemental: Lightning Bolt 5% cheaper", { "tier7_2pc=1" }, {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->cost(); },
      0.1 * BASE_MANA * 0.95 },
    { "Tier 6 four-piece elemental: Lightning Bolt x1.05", { "tier6_4pc=1" }, {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->base_multiplier; }, 1.05 },
    // 0.01 x 3
    { "Elemental Precision rank 3: Lightning Bolt hit + 3%", { "elemental_precision=3" }, {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->base_hit; }, 0.03 },
    // 0.01 x 5
    { "Tidal Mastery rank 5: Lightning Bolt crit + 5%", { "tidal_mastery=5" }, {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->base_crit; }, 0.05 },
    { "Tier 5 four-piece elemental: a 25% chance on a bolt's crit", { "tier5_4pc=1" }, {},
      [](shaman_terms_t& s) {
        s.crit(true);
        s.build("lightning_bolt")->execute();
        return asked_chance(s.player, "tier5_4pc");
      },
      0.25 },
    { "Tier 5 four-piece elemental: 120 mana", { "tier5_4pc=1" }, {},
      [](shaman_terms_t& s) {
        s.crit(true);
        action_t* bolt = s.build("lightning_bolt");
        gain_t* g = s.player->gains.tier5_4pc;
        for (int i = 0; i < 100 && g->actual + g->overflow == 0; i++)
          bolt->execute();
        return g->actual + g->overflow;
      },
      120 },
    // 6 - 0.75
    { "Storm, Earth and Fire rank 1: Chain Lightning every 5.25 s", { "storm_earth_and_fire=1" },
      {}, [](shaman_terms_t& s) { return s.build("chain_lightning")->cooldown; }, 5.25 },
    // 6 - 1.5
    { "Storm, Earth and Fire rank 2: every 4.5 s", { "storm_earth_and_fire=2" }, {},
      [](shaman_terms_t& s) { return s.build("chain_lightning")->cooldown; }, 4.5 },
    // 0.01 x 3
    { "Elemental Precision rank 3: Chain Lightning hit + 3%", { "elemental_precision=3" }, {},
      [](shaman_terms_t& s) { return s.build("chain_lightning")->base_hit; }, 0.03 },
    { "Tidal Mastery rank 5: Chain Lightning crit + 5%", { "tidal_mastery=5" }, {},
      [](shaman_terms_t& s) { return s.build("chain_lightning")->base_crit; }, 0.05 },
    // 2 / 3.5 + 0.1
    { "Glyph of Lava: Lava Burst's coefficient + 0.1", { "glyphs=lava" }, {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->direct_power_mod; },
      0.5714285714285714 + 0.1 },
    { "Elemental Precision rank 3: Lava Burst hit + 3%", { "elemental_precision=3" }, {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->base_hit; }, 0.03 },
    // the crit bonus x(1 + 0.06), x(1 + 0.12), x(1 + 0.1)
    { "Lava Flows rank 1: Lava Burst's crit bonus x1.06", { "lava_flows=1" }, {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->base_crit_bonus_multiplier; }, 1.06 },
    { "Lava Flows rank 2: x1.12", { "lava_flows=2" }, {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->base_crit_bonus_multiplier; }, 1.12 },
    { "Tier 7 four-piece elemental: Lava Burst's crit bonus x1.1", { "tier7_4pc=1" }, {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->base_crit_bonus_multiplier; }, 1.1 },
    { "Glyph of Thunderstorm: every 38 s", { "thunderstorm=1", "glyphs=thunderstorm" }, {},
      [](shaman_terms_t& s) { return s.build("thunderstorm")->cooldown; }, 38 },
    // 0.01 x 3
    { "Elemental Precision rank 3: the shocks' hit + 3%", { "elemental_precision=3" }, {},
      [](shaman_terms_t& s) { return s.build("earth_shock")->base_hit; }, 0.03 },
    { "Glyph of Shocking: a shock's global cooldown 0.5 s", { "glyphs=shocking" }, {},
      [](shaman_terms_t& s) { return s.build("earth_shock")->gcd(); }, 0.5 },
    // 1 + 0.1 x 2
    { "Booming Echoes rank 2: Flame Shock's hit x1.2", { "booming_echoes=2" }, {},
      [](shaman_terms_t& s) { return s.build("flame_shock")->base_dd_multiplier; }, 1.2 },
    { "Booming Echoes rank 2: Frost Shock x1.2", { "booming_echoes=2" }, {},
      [](shaman_terms_t& s) { return s.build("frost_shock")->base_multiplier; }, 1.2 },
    // 1 + 0.01 x 5
    { "Concussion rank 5: Frost Shock x1.05", { "concussion=5" }, {},
      [](shaman_terms_t& s) { return s.build("frost_shock")->base_multiplier; }, 1.05 },

    // --- totems ---
    // 275 x (1 - 0.05 x 5)
    { "Totemic Focus rank 5: totems a quarter cheaper", { "totemic_focus=5" }, {},
      [](shaman_terms_t& s) { return s.build("windfury_totem")->cost(); }, 206.25 },
    // 0.01 x 3
    { "Elemental Precision rank 3: the fire totems' hit + 3%", { "elemental_precision=3" }, {},
      [](shaman_terms_t& s) { return s.build("searing_totem")->base_hit; }, 0.03 },
    // 91 x (1 + 0.07), 91 x (1 + 0.12)
    { "Restorative Totems rank 1: Mana Spring x1.07", { "restorative_totems=1" }, {},
      [](shaman_terms_t& s) {
        s.build("mana_spring_totem")->execute();
        return s.player->buffs.mana_spring;
      },
      97.37 },
    { "Restorative Totems rank 2: x1.12", { "restorative_totems=2" }, {},
      [](shaman_terms_t& s) {
        s.build("mana_spring_totem")->execute();
        return s.player->buffs.mana_spring;
      },
      101.92 },
    // the first tick, at 3 s, of maximum mana
    { "Glyph of Mana Tide: 7% of maximum mana a tick", { "mana_tide_totem=1", "glyphs=mana_tide" },
      {},
      [](shaman_terms_t& s) {
        s.build("mana_tide_totem")->execute();
        run_until(s.sim, 3.5);
        gain_t* g = s.player->gains.mana_tide;
        return (g->actual + g->overflow) / s.player->resource_max[RESOURCE_MANA];
      },
      0.07 },

    // --- melee, strikes and imbues ---
    // mana of 30% (15% from 3.2.0) of the strike's attack power
    { "Shamanistic Rage: a landed strike returns 30% of attack power", { main_axe }, {},
      [](shaman_terms_t& s) {
        s.build("shamanistic_rage")->execute();
        action_t* strike = s.build("stormstrike");
        strike->execute();
        gain_t* g = s.player->get_gain("shamanistic_rage");
        return (g->actual + g->overflow) / strike->player_attack_power;
      },
      0.3 },
    { "Shamanistic Rage from 3.2.0: 15%", { main_axe }, { "patch=3.2.0" },
      [](shaman_terms_t& s) {
        s.build("shamanistic_rage")->execute();
        action_t* strike = s.build("stormstrike");
        strike->execute();
        gain_t* g = s.player->get_gain("shamanistic_rage");
        return (g->actual + g->overflow) / strike->player_attack_power;
      },
      0.15 },
    { "Windfury Weapon: a 20% chance on a landed attack", { main_axe }, {},
      [](shaman_terms_t& s) {
        s.build("windfury_weapon")->execute();
        s.build("stormstrike")->execute();
        return asked_chance(s.player, "windfury_weapon");
      },
      0.2 },
    // 0.01 x 3
    { "Elemental Precision rank 3: Flametongue Weapon's hit + 3%",
      { main_axe, "elemental_precision=3" }, {},
      [](shaman_terms_t& s) {
        s.build("flametongue_weapon")->execute();
        s.build("stormstrike")->execute();
        return s.background("flametongue")->base_hit;
      },
      0.03 },
    // twenty strikes roll some eight stacks (13/30 a strike); "maelstrom=N"
    // is ready up to the cap
    { "Maelstrom Weapon: five stacks at most", { main_axe, "maelstrom_weapon=5" }, {},
      [](shaman_terms_t& s) {
        action_t* strike = s.build("stormstrike");
        for (int i = 0; i < 20; i++)
          strike->execute();
        s.player->resource_current[RESOURCE_MANA] = s.player->resource_max[RESOURCE_MANA];
        double most = 0;
        for (int n = 1; n <= 8; n++)
          if (s.build("lightning_bolt", "maelstrom=" + std::to_string(n))->ready())
            most = n;
        return most;
      },
      5 },
    { "Totem of Indomitability: 10 s", { main_axe, off_axe, "dual_wield=1",
                                         "totem=totem_of_indomitability" },
      {},
      [](shaman_terms_t& s) {
        s.build("lava_lash")->execute();
        return due_time_of(s.sim, "Indomitability Expiration");
      },
      10 },
    { "Totem of Dueling: 60 haste rating after Stormstrike", { main_axe, "totem=totem_of_dueling" },
      {},
      [](shaman_terms_t& s) {
        double before = s.player->haste_rating;
        s.build("stormstrike")->execute();
        return s.player->haste_rating - before;
      },
      60 },
    { "Totem of Dueling: 6 s", { main_axe, "totem=totem_of_dueling" }, {},
      [](shaman_terms_t& s) {
        s.build("stormstrike")->execute();
        return due_time_of(s.sim, "Totem of Dueling Expiration");
      },
      6 },
    // a crit's Flurry: 2.6 s / (1 + 0.05 x (5 + 1))
    { "Tier 7 four-piece enhancement: Flurry one rank more",
      { main_axe, "dual_wield=1", "flurry=5", "tier7_4pc=1" }, {},
      [](shaman_terms_t& s) {
        s.build("auto_attack");
        s.crit(true);
        s.build("stormstrike")->execute();
        return s.background("melee_main_hand")->execute_time();
      },
      2.0 },
    // 0.5 x 1
    { "Improved Stormstrike rank 1: a 50% chance", { main_axe, "improved_stormstrike=1" }, {},
      [](shaman_terms_t& s) {
        s.build("stormstrike")->execute();
        return asked_chance(s.player, "improved_stormstrike");
      },
      0.5 },
    // with a Flametongue imbue on the off hand: x(1.25 + 0.1)
    { "Glyph of Lava Lash: x1.35 with Flametongue",
      { main_axe, off_axe, "dual_wield=1", "glyphs=lava_lash" }, {},
      [](shaman_terms_t& s) {
        action_t* lash = s.build("lava_lash");
        double before = s.multiplier(lash);
        s.build("flametongue_weapon")->execute();
        return s.multiplier(lash) / before;
      },
      1.35 },

    // --- cooldowns and shields ---
    { "Shamanistic Rage: not ready at exactly 10% mana", {}, {},
      [](shaman_terms_t& s) { return s.rage_ready_at(0.1); }, 0 },
    { "Shamanistic Rage: ready just below 10% mana", {}, {},
      [](shaman_terms_t& s) { return s.rage_ready_at(0.0999); }, 1 },
    { "Shamanistic Rage: 15 s", {}, {},
      [](shaman_terms_t& s) {
        s.build("shamanistic_rage")->execute();
        return due_time_of(s.sim, "Shamanistic Rage Expiration");
      },
      15 },
    // Lightning Shield's charge: hit 0.01 x 3; x(1 + 0.05 x 3); x(1 + 0.1)
    { "Elemental Precision rank 3: Lightning Shield's hit + 3%", { "elemental_precision=3" }, {},
      [](shaman_terms_t& s) {
        s.build("lightning_shield");
        return s.background("lightning_shield")->base_hit;
      },
      0.03 },
    { "Improved Shields rank 3: Lightning Shield x1.15", { "improved_shields=3" }, {},
      [](shaman_terms_t& s) {
        s.build("lightning_shield");
        return s.background("lightning_shield")->base_multiplier;
      },
      1.15 },
    { "Tier 7 two-piece enhancement: Lightning Shield x1.1", { "dual_wield=1", "tier7_2pc=1" },
      {},
      [](shaman_terms_t& s) {
        s.build("lightning_shield");
        return s.background("lightning_shield")->base_multiplier;
      },
      1.1 },
    { "Glyph of Lightning Shield: x1.2", { "glyphs=lightning_shield" }, {},
      [](shaman_terms_t& s) {
        s.build("lightning_shield");
        return s.background("lightning_shield")->base_multiplier;
      },
      1.2 },
    // 1 + 0.2 x 5
    { "Elemental Fury rank 5: Lightning Shield's crit bonus x2", { "elemental_fury=5" }, {},
      [](shaman_terms_t& s) {
        s.build("lightning_shield");
        return s.background("lightning_shield")->base_crit_bonus_multiplier;
      },
      2.0 },
    { "Shamanistic Rage from 3.2.0: every 60 s", {}, { "patch=3.2.0" },
      [](shaman_terms_t& s) { return s.build("shamanistic_rage")->cooldown; }, 60 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.term);
    shaman_terms_t s(r.options, r.sim_options);
    EXPECT_NEAR(r.read(s), r.expected, 1e-9);
  }
}
