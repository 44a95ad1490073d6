// Every special item's effect as its name gives it, one row each: what
// sets it off, the statistic it raises or the school it strikes with, by how
// much, its chance, its stacks, how long it lasts and its cooldown, read
// from the item a level-80 player wears, with the game's value beside it.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The item of that name worn as the first trinket, decoded as a fight's
// initialisation decodes it.
struct worn_t : public class_run_t
{
  explicit worn_t(const std::string& item) : class_run_t("mage", { "trinket1=" + item })
  {
    testing::internal::CaptureStdout();
    sim.init();
    testing::internal::GetCapturedStdout();
  }
  const item_t& item() const { return player->items[SLOT_TRINKET_1]; }
};
}  // namespace

TEST(gear_settings, every_item_used_by_hand)
{
  struct row_t
  {
    const char* item;
    int stat;
    double amount, duration, cooldown;
  };
  const row_t rows[] = {
    { "energy_siphon", STAT_SPELL_POWER, 408, 20, 120 },
    { "hyperspeed_accelerators", STAT_HASTE_RATING, 340, 10, 60 },
    { "living_flame", STAT_SPELL_POWER, 505, 20, 120 },
    { "mark_of_norgannon", STAT_HASTE_RATING, 491, 20, 120 },
    { "platinum_disks_of_battle", STAT_ATTACK_POWER, 752, 20, 120 },
    { "platinum_disks_of_swiftness", STAT_HASTE_RATING, 375, 20, 120 },
    { "platinum_disks_of_sorcery", STAT_SPELL_POWER, 440, 20, 120 },
    { "scale_of_fates", STAT_HASTE_RATING, 432, 20, 120 },
    { "spirit_world_glass", STAT_SPIRIT, 336, 20, 120 },
    { "wrathstone", STAT_ATTACK_POWER, 856, 20, 120 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.item);
    worn_t w(r.item);
    const item_t::use_t& use = w.item().use;
    EXPECT_EQ(use.stat, r.stat);
    EXPECT_DOUBLE_EQ(use.amount, r.amount);
    EXPECT_DOUBLE_EQ(use.duration, r.duration);
    EXPECT_DOUBLE_EQ(use.cooldown, r.cooldown);
  }
}

TEST(gear_settings, every_item_that_procs)
{
  struct row_t
  {
    const char* item;
    const char* trigger;
    int stat, school;
    double amount, chance;  // a chance of 0: every trigger
    int stacks;
    double duration, cooldown;
  };
  const int none = STAT_NONE, no_school = SCHOOL_NONE;
  // clang-format off
  const row_t rows[] = {
    { "blood_of_the_old_god", "onattackcrit", STAT_ATTACK_POWER, no_school, 1284, 0.10, 1, 10, 50 },
    { "comets_trail", "onattackhit", STAT_HASTE_RATING, no_school, 612, 0.10, 1, 10, 45 },
    { "dark_matter", "onattackhit", STAT_CRIT_RATING, no_school, 612, 0.15, 1, 10, 45 },
    { "darkmoon_card_crusade", "onspellhit", STAT_SPELL_POWER, no_school, 8, 0, 10, 10, 0 },
    { "dying_curse", "onspellhit", STAT_SPELL_POWER, no_school, 765, 0.15, 1, 10, 45 },
    { "elemental_focus_stone", "onspellhit", STAT_HASTE_RATING, no_school, 522, 0.10, 1, 10, 45 },
    { "embrace_of_the_spider", "onspellhit", STAT_HASTE_RATING, no_school, 505, 0.10, 1, 10, 45 },
    { "eye_of_magtheridon", "onspellmiss", STAT_SPELL_POWER, no_school, 170, 0, 1, 10, 0 },
    { "eye_of_the_broodmother", "onspellhit", STAT_SPELL_POWER, no_school, 25, 0, 5, 10, 0 },
    { "flare_of_the_heavens", "onspellhit", STAT_SPELL_POWER, no_school, 850, 0.10, 1, 10, 45 },
    { "forge_ember", "onspellhit", STAT_SPELL_POWER, no_school, 512, 0.10, 1, 10, 45 },
    { "fury_of_the_five_flights", "onattackhit", STAT_SPELL_POWER, no_school, 16, 0, 20, 10, 0 },
    { "grim_toll", "onattackhit", STAT_ARMOR_PENETRATION_RATING, no_school, 612, 0.15, 1, 10, 45 },
    { "illustration_of_the_dragon_soul", "onspellhit", STAT_SPELL_POWER, no_school, 20, 0, 10, 10, 0 },
    { "mark_of_defiance", "onspellhit", STAT_MANA, no_school, 150, 0.15, 1, 0, 15 },
    { "mirror_of_truth", "onattackcrit", STAT_SPELL_POWER, no_school, 1000, 0.10, 1, 10, 50 },
    { "mjolnir_runestone", "onattackhit", STAT_ARMOR_PENETRATION_RATING, no_school, 665, 0.15, 1, 10, 45 },
    { "pandoras_plea", "onspellhit", STAT_SPELL_POWER, no_school, 850, 0.10, 1, 10, 45 },
    { "pyrite_infuser", "onattackcrit", STAT_ATTACK_POWER, no_school, 1234, 0.10, 1, 10, 50 },
    { "quagmirrans_eye", "onspellhit", STAT_HASTE_RATING, no_school, 320, 0.10, 1, 6, 45 },
    { "shiffars_nexus_horn", "onspellcrit", STAT_SPELL_POWER, no_school, 225, 0.20, 1, 10, 45 },
    { "sextant_of_unstable_currents", "onspellcrit", STAT_SPELL_POWER, no_school, 190, 0.20, 1, 15, 45 },
    { "sundial_of_the_exiled", "onspellhit", STAT_SPELL_POWER, no_school, 590, 0.10, 1, 10, 45 },
    { "wrath_of_cenarius", "onspellhit", STAT_SPELL_POWER, no_school, 132, 0.05, 1, 10, 0 },
    { "bandits_insignia", "onattackhit", none, SCHOOL_ARCANE, 1880, 0.15, 1, 0, 45 },
    { "extract_of_necromantic_power", "ontick", none, SCHOOL_SHADOW, 1050, 0.10, 1, 0, 15 },
    { "lightning_capacitor", "onspellcrit", none, SCHOOL_NATURE, 750, 0, 3, 0, 2.5 },
    { "timbals_crystal", "ontick", none, SCHOOL_SHADOW, 380, 0.10, 1, 0, 15 },
    { "thunder_capacitor", "onspellcrit", none, SCHOOL_NATURE, 1276, 0, 3, 0, 2.5 },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.item);
    worn_t w(r.item);
    const item_t::equip_t& equip = w.item().equip;
    EXPECT_EQ(equip.trigger_str, r.trigger);
    EXPECT_EQ(equip.stat, r.stat);
    EXPECT_EQ(equip.school, r.school);
    EXPECT_DOUBLE_EQ(equip.amount, r.amount);
    EXPECT_DOUBLE_EQ(equip.proc_chance, r.chance);
    EXPECT_EQ(std::max(equip.max_stacks, 1), r.stacks);
    EXPECT_DOUBLE_EQ(equip.duration, r.duration);
    EXPECT_DOUBLE_EQ(equip.cooldown, r.cooldown);
  }
}

namespace
{
// A level-80 player of the class whose weapon carries the enchant, at the
// start of a fight driven by hand.
struct enchanted_t : public class_fight_t
{
  enchanted_t(const std::string& class_keyword, const std::string& weapon, int level = 80)
    : class_fight_t(class_keyword, { weapon, "actions=wait", "level=" + std::to_string(level) },
                    { "infinite_mana=1", "infinite_rage=1" }, "P")
  {
  }

  // The share of the stream's rolls that succeeded.
  double success_share(const std::string& stream)
  {
    const rng_t* r = player->get_rng(stream);
    return r->roll_count > 0 ? r->roll_actual / r->roll_count : -1;
  }

  // Swings the main hand `times` times at once: each landed swing rolls,
  // whether the enchant is up or not.
  void swing(int times)
  {
    if (!player->find_action("melee_main_hand"))
      build("auto_attack");
    action_t* melee = player->find_action("melee_main_hand");
    for (int i = 0; i < times; i++)
      melee->execute();
  }
};

const std::string axe = "main_hand=axe,weapon=axe2h_3.6speed_250dps,enchant=";
}  // namespace

// The melee enchants' chances, asked and counted over 100000 swings of a
// 3.6 s axe (one deviation is below 0.001), and how long each lasts, and spellsurge's chance
// over 10000 spells (below 0.004) and its ticks and cooldown.
TEST(gear_settings, every_weapon_enchant)
{
  struct row_t
  {
    const char* what;
    std::string weapon;
    int level;
    const char* stream;
    double chance;  // procs per minute x 3.6 s / 60
    const char* expiration;
  };
  const row_t rows[] = {
    { "berserking: 1.2 a minute", axe + "berserking", 80, "berserking_mh", 1.2 * 3.6 / 60,
      "Berserking Expiration" },
    // up all along, mongoose swings 2% faster, and a faster swing is a smaller
    // chance
    { "mongoose: 1.0 a minute at level 80", axe + "mongoose", 80, "mongoose_mh",
      1.0 * 3.6 / 1.02 / 60, "Mongoose Expiration" },
    { "mongoose: 1.2 a minute at level 70", axe + "mongoose", 70, "mongoose_mh",
      1.2 * 3.6 / 1.02 / 60, "Mongoose Expiration" },
    { "executioner: 1.2 a minute", axe + "executioner", 80, "executioner", 1.2 * 3.6 / 60,
      "Executioner Expiration" },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.what);
    enchanted_t f("warrior", r.weapon, r.level);
    f.swing(100000);
    EXPECT_NEAR(f.success_share(r.stream), r.chance, 0.003);
    // the first swings, before the first proc, are of the plain speed
    EXPECT_NEAR(asked_chance(f.player, r.stream), r.chance, 1e-5);
    // 15 s from the first proc
    enchanted_t first("warrior", r.weapon, r.level);
    for (int i = 0; i < 1000 && due_time_of(first.sim, r.expiration) < 0; i++)
      first.swing(1);
    EXPECT_DOUBLE_EQ(due_time_of(first.sim, r.expiration), 15);
  }

  // 15% of the spells, 10 ticks a second apart, 60 s before the next
  enchanted_t f("mage", "main_hand=staff,weapon=staff_3.0speed_100dps,enchant=spellsurge");
  action_t* blast = f.build("fire_blast");
  action_t* surge = f.player->find_action("spellsurge");
  ASSERT_NE(surge, nullptr);
  for (int i = 0; i < 10000; i++)
  {
    surge->cooldown_ready = 0;  // it rolls only when ready
    blast->execute();
  }
  EXPECT_NEAR(f.success_share("spellsurge"), 0.15, 0.01);
  EXPECT_DOUBLE_EQ(surge->cooldown, 60);
  EXPECT_EQ(surge->num_ticks, 10);
  EXPECT_DOUBLE_EQ(surge->base_tick_time, 1);
}
