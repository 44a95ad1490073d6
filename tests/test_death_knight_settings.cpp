// Every death knight ability's fixed settings, one row each: the runes it
// spends, the runic power it costs or gains, its weapon share and power
// coefficient, its global cooldown and cooldown, the ticks of the diseases,
// the time each talent effect lasts, the chances of the talent procs counted
// over many rolls, and the defaults of the abilities' own options, read on a
// level-80 death knight with a 3.5 s two-handed axe at the start of a fight,
// with the game's value beside it; then every row of the rank tables, read
// at the level that picks it; then a short fight merged across two workers.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct death_knight_fight_t : public class_fight_t
{
  death_knight_fight_t(const std::vector<std::string>& options,
                       const std::vector<std::string>& sim_options)
    : class_fight_t("death_knight",
                    joined({ "main_hand=axe,weapon=axe2h_3.5speed_200dps" }, options),
                    joined({ "target_armor=0" }, sim_options), "D")
  {
  }

  double runic_power() const { return player->resource_current[RESOURCE_RUNIC]; }

  // The runes one execution at 1 s spends, as blood x 100 + frost x 10 +
  // unholy (rune slots 0-1 blood, 2-3 frost, 4-5 unholy).
  double runes_spent(const std::string& name)
  {
    action_t* a = build(name);
    capture();
    run_until(sim, 1);
    player->resource_current[RESOURCE_RUNIC] = 50;
    EXPECT_TRUE(a->ready()) << name;  // which marks the runes to spend
    a->execute();
    double runes = 0;
    for (const std::string& line : lines_with(trace(), " spends rune "))
    {
      int slot = std::atoi(line.c_str() + line.find(" spends rune ") + 13);
      runes += slot < 2 ? 100 : slot < 4 ? 10 : 1;
    }
    return runes;
  }

  // The runic power one landed execution at 1 s leaves, from 50.
  double runic_power_change(const std::string& name)
  {
    action_t* a = build(name);
    run_until(sim, 1);
    player->resource_current[RESOURCE_RUNIC] = 50;
    EXPECT_TRUE(a->ready()) << name;
    a->execute();
    return runic_power() - 50;
  }

  // The share of `rolls` landed strikes, 10 s apart so that their runes are
  // back, after which the proc's count went up.
  double proc_share(const std::string& strike, const std::string& proc, int rolls = 10000)
  {
    action_t* a = build(strike, "once=0");
    double before = procs(proc);
    for (int i = 0; i < rolls; i++)
    {
      run_until(sim, sim.current_time + 10);
      if (a->ready())
        a->execute();
    }
    return (procs(proc) - before) / rolls;
  }
};

using row_t = terms_row_t<death_knight_fight_t>;
using fight_t = death_knight_fight_t;
}  // namespace

TEST(death_knight_settings, every_ability)
{
  auto runes = [](const char* name) { return [name](fight_t& f) { return f.runes_spent(name); }; };
  auto power = [](const char* name) {
    return [name](fight_t& f) { return f.runic_power_change(name); };
  };
  // ready again once used, the walk's pass not yet over
  auto again = [](const char* name, const char* options) {
    return [name, options](fight_t& f) {
      action_t* a = f.build(name, options);
      run_until(f.sim, 1);
      f.player->resource_current[RESOURCE_RUNIC] = 100;
      a->execute();
      run_until(f.sim, 12);
      return (double)a->ready();
    };
  };
  const std::vector<std::string> heart = { "heart_strike=1" };
  const row_t rows[] = {
    // --- strikes: runes (blood, frost, unholy), runic power, weapon share ---
    { "blood_strike: a blood rune", {}, {}, runes("blood_strike"), 100 },
    { "blood_strike: gains 10 runic power", {}, {}, power("blood_strike"), 10 },
    { "blood_strike: 40% weapon", {}, {}, weapon_share_of("blood_strike"), 0.4 },
    { "blood_strike: normalized", {}, {}, normalized_of("blood_strike"), 1 },
    { "blood_strike: on the 1.5 s gcd", {}, {}, gcd_of("blood_strike"), 1.5 },
    { "blood_strike: no cooldown", {}, {}, cooldown_of("blood_strike"), 0 },
    { "heart_strike: a blood rune", heart, {}, runes("heart_strike"), 100 },
    { "heart_strike: gains 10 runic power", heart, {}, power("heart_strike"), 10 },
    { "heart_strike: 50% weapon", heart, {}, weapon_share_of("heart_strike"), 0.5 },
    { "death_strike: a frost and an unholy rune", {}, {}, runes("death_strike"), 11 },
    { "death_strike: gains 15 runic power", {}, {}, power("death_strike"), 15 },
    { "death_strike: 75% weapon", {}, {}, weapon_share_of("death_strike"), 0.75 },
    { "obliterate: a frost and an unholy rune", {}, {}, runes("obliterate"), 11 },
    { "obliterate: gains 15 runic power", {}, {}, power("obliterate"), 15 },
    { "obliterate: 80% weapon", {}, {}, weapon_share_of("obliterate"), 0.8 },
    { "plague_strike: an unholy rune", {}, {}, runes("plague_strike"), 1 },
    { "plague_strike: gains 10 runic power", {}, {}, power("plague_strike"), 10 },
    { "plague_strike: 50% weapon", {}, {}, weapon_share_of("plague_strike"), 0.5 },
    { "scourge_strike: a frost and an unholy rune", {}, {}, runes("scourge_strike"), 11 },
    { "scourge_strike: gains 15 runic power", {}, {}, power("scourge_strike"), 15 },
    { "scourge_strike: 45% weapon", {}, {}, weapon_share_of("scourge_strike"), 0.45 },
    { "scourge_strike: shadow",
      {},
      {},
      [](fight_t& f) { return (double)f.build("scourge_strike")->school; },
      SCHOOL_SHADOW },
    { "frost_strike: no runes", {}, {}, runes("frost_strike"), 0 },
    { "frost_strike: costs 40 runic power", {}, {}, power("frost_strike"), -40 },
    { "frost_strike: 60% weapon", {}, {}, weapon_share_of("frost_strike"), 0.6 },
    { "frost_strike: frost",
      {},
      {},
      [](fight_t& f) { return (double)f.build("frost_strike")->school; },
      SCHOOL_FROST },
    // --- spells ---
    { "icy_touch: a frost rune", {}, {}, runes("icy_touch"), 10 },
    { "icy_touch: gains 10 runic power", {}, {}, power("icy_touch"), 10 },
    { "icy_touch: 10% of attack power",
      {},
      {},
      [](fight_t& f) { return f.build("icy_touch")->direct_power_mod; },
      0.1 },
    { "icy_touch: instant",
      {},
      {},
      [](fight_t& f) { return f.build("icy_touch")->execute_time(); },
      0 },
    { "icy_touch: on the 1.5 s gcd", {}, {}, gcd_of("icy_touch"), 1.5 },
    { "death_coil: no runes", {}, {}, runes("death_coil"), 0 },
    { "death_coil: costs 40 runic power", {}, {}, power("death_coil"), -40 },
    { "death_coil: 15% of attack power",
      {},
      {},
      [](fight_t& f) { return f.build("death_coil")->direct_power_mod; },
      0.15 },
    { "death_coil: instant",
      {},
      {},
      [](fight_t& f) { return f.build("death_coil")->execute_time(); },
      0 },
    { "death_coil: no cooldown", {}, {}, cooldown_of("death_coil"), 0 },
    // the free coil of Sudden Doom
    { "sudden doom coil: free and off the gcd",
      { "sudden_doom=1" },
      {},
      [](fight_t& f) {
        action_t* coil = f.player->find_action("death_coil");
        return coil->cost() + coil->trigger_gcd;
      },
      0 },
    // --- diseases: 5 ticks 3 s apart, 5.5% of attack power a tick ---
    { "frost_fever: 5 ticks",
      {},
      {},
      [](fight_t& f) {
        f.build("icy_touch")->execute();
        run_until(f.sim, 30);
        return f.stats("frost_fever")->num_ticks;
      },
      5 },
    { "frost_fever: runs 15 s",
      {},
      {},
      [](fight_t& f) {
        f.build("icy_touch")->execute();
        action_t* fever = f.player->find_action("frost_fever");
        return time_held(f.sim, [fever] { return (bool)fever->ticking; });
      },
      15.01,
      0.005 },
    { "frost_fever: first tick after 3 s",
      {},
      {},
      [](fight_t& f) {
        f.build("icy_touch")->execute();
        action_t* fever = f.player->find_action("frost_fever");
        return time_held(f.sim, [fever] { return fever->stats->num_ticks == 0; });
      },
      3.01,
      0.005 },
    { "frost_fever: 5.5% of attack power",
      {},
      {},
      [](fight_t& f) { return f.player->find_action("frost_fever")->tick_power_mod; },
      0.055 },
    { "blood_plague: 5 ticks",
      {},
      {},
      [](fight_t& f) {
        f.build("plague_strike")->execute();
        run_until(f.sim, 30);
        return f.stats("blood_plague")->num_ticks;
      },
      5 },
    { "blood_plague: runs 15 s",
      {},
      {},
      [](fight_t& f) {
        f.build("plague_strike")->execute();
        action_t* plague = f.player->find_action("blood_plague");
        return time_held(f.sim, [plague] { return (bool)plague->ticking; });
      },
      15.01,
      0.005 },
    { "blood_plague: 5.5% of attack power",
      {},
      {},
      [](fight_t& f) { return f.player->find_action("blood_plague")->tick_power_mod; },
      0.055 },
    // --- white swings and hysteria ---
    { "auto_attack: off the gcd", {}, {}, gcd_of("auto_attack"), 0 },
    { "melee_main_hand: the axe's 3.5 s swing",
      {},
      {},
      first_swing_of("auto_attack", "melee_main_hand"),
      3.5 },
    { "hysteria: off the gcd", { "hysteria=1" }, {}, gcd_of("hysteria"), 0 },
    { "hysteria: lasts 30 s",
      { "hysteria=1" },
      {},
      [](fight_t& f) {
        run_until(f.sim, 1);
        f.build("hysteria")->execute();
        return due_time_of(f.sim, "Hysteria Expiration") - 1;
      },
      30 },
    // ready again only once more than 180 s have passed
    { "hysteria: 180 s cooldown",
      { "hysteria=1" },
      {},
      [](fight_t& f) {
        run_until(f.sim, 1);
        action_t* h = f.build("hysteria");
        h->execute();
        return time_held(
          f.sim, [h] { return !h->ready(); }, 200);
      },
      180.01,
      0.005 },
    // --- the talent effects ---
    { "bloodworms: out for 20 s",
      { "bloodworms=34" },
      {},
      [](fight_t& f) {
        run_until(f.sim, 1);
        f.build("blood_strike")->execute();
        pet_t* worm = f.player->find_pet("bloodworm#1");
        return time_held(f.sim, [worm] { return !worm->sleeping; });
      },
      20.01,
      0.005 },
    { "bloodworms: three of them",
      { "bloodworms=34" },
      {},
      [](fight_t& f) {
        run_until(f.sim, 1);
        f.build("blood_strike")->execute();
        double awake = 0;
        for (const char* worm : { "bloodworm#1", "bloodworm#2", "bloodworm#3", "bloodworm#4" })
          awake += !f.player->find_pet(worm)->sleeping;
        return awake;
      },
      3 },
    { "bloodworms: a bite every 2 s",
      { "bloodworms=34" },
      {},
      [](fight_t& f) {
        run_until(f.sim, 1);
        f.build("blood_strike")->execute();
        action_t* bite = f.player->find_pet("bloodworm#1")->find_action("bloodworm_melee");
        return bite->execute_event->due() - 1;
      },
      2 },
    { "abominations_might: lasts 10 s",
      { "abominations_might=2" },
      {},
      [](fight_t& f) {
        run_until(f.sim, 1);
        f.build("death_strike")->execute();
        return due_time_of(f.sim, "Abomination's Might Expiration") - 1;
      },
      10 },
    { "bloody_vengeance: lasts 30 s",
      { "bloody_vengeance=3" },
      {},
      [](fight_t& f) {
        run_until(f.sim, 1);
        f.crit(true);
        f.build("blood_strike")->execute();
        return due_time_of(f.sim, "Bloody Vengeance Expiration") - 1;
      },
      30 },
    // --- chances over 10000 rolls: one deviation is below 0.005 ---
    // 0.05 x 3 ranks
    { "sudden_doom: 15% of blood strikes",
      { "sudden_doom=3" },
      {},
      [](fight_t& f) { return f.proc_share("blood_strike", "sudden_doom"); },
      0.15,
      0.012 },
    // factor 0.25 at rank 1
    { "abominations_might: 25% of blood strikes",
      { "abominations_might=1" },
      {},
      [](fight_t& f) { return f.proc_share("blood_strike", "abominations_might"); },
      0.25,
      0.013 },
    // factor 0.5 at rank 1
    { "abominations_might: 50% of death strikes",
      { "abominations_might=1" },
      {},
      [](fight_t& f) { return f.proc_share("death_strike", "abominations_might"); },
      0.5,
      0.015 },
    // 0.15 every interval
    { "scent_of_blood: 15% of its beats",
      { "scent_of_blood=3", "scent_of_blood_interval=5" },
      {},
      [](fight_t& f) {
        run_until(f.sim, 5 * 10000 + 1);
        return f.procs("scent_of_blood") / 10000;
      },
      0.15,
      0.012 },
    { "scent_of_blood: its interval is off by default",
      { "scent_of_blood=3" },
      {},
      [](fight_t& f) { return due_time_of(f.sim, "Scent of Blood Proc"); },
      -1 },
    // --- the abilities' own options ---
    { "blood_strike: once a pass by default", {}, {}, again("blood_strike", ""), 0 },
    { "blood_strike: once=0 makes it ready again", {}, {}, again("blood_strike", "once=0"), 1 },
    { "frost_strike: once a pass by default", {}, {}, again("frost_strike", ""), 0 },
    // the rune options ask nothing unless given
    { "icy_touch: no rune condition by default",
      {},
      {},
      [](fight_t& f) {
        run_until(f.sim, 1);
        return (double)f.build("icy_touch")->ready();
      },
      1 },
  };
  expect_terms(rows);
}

TEST(death_knight_settings, rank_tables)
{
  struct rank_t
  {
    const char* action;
    int level;
    double min, max, runic_power;  // gained on a hit, or charged when negative
  };
  // clang-format off
  const rank_t rows[] = {
    { "blood_strike", 80, 305.6, 305.6, 10 }, { "blood_strike", 74, 250, 250, 10 },
    { "blood_strike", 69, 164.4, 164.4, 10 }, { "blood_strike", 64, 138.8, 138.8, 10 },
    { "blood_strike", 59, 118, 118, 10 }, { "blood_strike", 55, 104, 104, 10 },
    { "heart_strike", 80, 368, 368, 10 }, { "heart_strike", 74, 300.5, 300.5, 10 },
    { "heart_strike", 69, 197.5, 197.5, 10 }, { "heart_strike", 64, 167, 167, 10 },
    { "heart_strike", 59, 142, 142, 10 }, { "heart_strike", 55, 125, 125, 10 },
    { "death_strike", 80, 222.75, 222.75, 15 }, { "death_strike", 75, 150, 150, 15 },
    { "death_strike", 70, 123.75, 123.75, 15 }, { "death_strike", 63, 97.5, 97.5, 15 },
    { "death_strike", 56, 84, 84, 15 },
    { "obliterate", 79, 467.2, 467.2, 15 }, { "obliterate", 73, 381.6, 381.6, 15 },
    { "obliterate", 67, 244, 244, 15 }, { "obliterate", 61, 198.4, 198.4, 15 },
    { "plague_strike", 80, 189, 189, 10 }, { "plague_strike", 75, 157, 157, 10 },
    { "plague_strike", 70, 108, 108, 10 }, { "plague_strike", 65, 89, 89, 10 },
    { "plague_strike", 60, 75.5, 75.5, 10 }, { "plague_strike", 55, 62.5, 62.5, 10 },
    { "scourge_strike", 79, 357.188, 357.188, 15 }, { "scourge_strike", 73, 291.375, 291.375, 15 },
    { "scourge_strike", 67, 186.75, 186.75, 15 }, { "scourge_strike", 55, 151.875, 151.875, 15 },
    { "frost_strike", 80, 150, 150, -40 }, { "frost_strike", 75, 120.6, 120.6, -40 },
    { "frost_strike", 70, 85.2, 85.2, -40 }, { "frost_strike", 65, 69, 69, -40 },
    { "frost_strike", 60, 61.8, 61.8, -40 }, { "frost_strike", 55, 52.2, 52.2, -40 },
    { "icy_touch", 78, 227, 245, 10 }, { "icy_touch", 73, 187, 203, 10 },
    { "icy_touch", 67, 161, 173, 10 }, { "icy_touch", 61, 144, 156, 10 },
    { "icy_touch", 55, 127, 137, 10 },
    { "death_coil", 80, 443, 443, -40 }, { "death_coil", 76, 381, 381, -40 },
    { "death_coil", 68, 275, 275, -40 }, { "death_coil", 62, 208, 208, -40 },
    { "death_coil", 55, 184, 184, -40 },
  };
  // clang-format on
  auto check = [](const rank_t& r, int level) {
    SCOPED_TRACE(std::string(r.action) + " at level " + std::to_string(level));
    death_knight_fight_t f({ "heart_strike=1", "level=" + std::to_string(level) }, {});
    action_t* a = f.build(r.action);
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->base_dd_min, r.min);
    EXPECT_DOUBLE_EQ(a->base_dd_max, r.max);
    EXPECT_DOUBLE_EQ(f.runic_power_change(r.action), r.runic_power);
  };
  // each row at its own level and at the level below the row above it
  for (size_t i = 0; i < std::size(rows); i++)
  {
    check(rows[i], rows[i].level);
    if (i > 0 && std::string(rows[i - 1].action) == rows[i].action)
      check(rows[i], rows[i - 1].level - 1);
  }
}

// Four fights of about a minute on two workers: the merged report counts
// every fight's time and a strike of each kind about every 5 s, as its two
// runes come back 10 s after they are spent.
TEST(death_knight_settings, a_fight_merged_across_two_workers)
{
  e2e_t h;
  run_result_t run =
    h.run({ "optimal_raid=0", "target_level=80", "max_time=60", "target_health=0", "iterations=4",
            "threads=2", "death_knight=D", "main_hand=axe,weapon=axe2h_3.5speed_200dps",
            "hysteria=1", "actions=auto_attack/hysteria/icy_touch/plague_strike/blood_strike" });
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_GE(figure_after(run.out, "SimSeconds", "SimSeconds    "), 4 * 45) << run.out;
  for (const char* strike : { "blood_strike", "icy_touch", "plague_strike" })
  {
    SCOPED_TRACE(strike);
    std::vector<std::string> lines = lines_with(run.out, std::string("  ") + strike + " ");
    ASSERT_FALSE(lines.empty()) << run.out;
    double between = std::atof(lines[0].c_str() + lines[0].find('|') + 1);  // "| 5.1sec"
    EXPECT_GE(between, 4) << run.out;
    EXPECT_LE(between, 6) << run.out;
  }
}
