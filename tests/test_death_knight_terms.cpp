// The death knight's talent terms that no other death knight test pins (the
// examples' stored reports catch a change to some of them, but only as a
// changed report), one row each: the number a term changes on a level-80
// death knight built through the option parser with a 3.5 s two-handed axe
// of 200 dps (700 damage a swing), alone against a target of its level with
// no armour and the raid's buffs off, measured on what it shapes.  The
// expected values are worked out by hand beside each row.
//
// Every attack lands and none crits unless the row says so.  The attack
// power is 185 strength x 2 - 20 = 350, so a strike's weapon damage, at the
// axe's normalised 3.3 s, is 700 + 350 x 3.3 / 14.  A chance is counted over
// enough rolls to tell it from the chances of the neighbouring ranks;
// strikes come every 10 s, when their runes are ready again.  A duration is
// the time, in steps of a hundredth of a second, until its effect is gone,
// or the gap between its lines in the trace.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double AP = 350;
constexpr double WEAPON = 700 + AP * 3.3 / 14;

struct death_knight_terms_t : public class_run_t
{
  static std::vector<std::string> armed(std::vector<std::string> options)
  {
    options.insert(options.begin(), "main_hand=axe,weapon=axe2h_3.5speed_200dps");
    return options;
  }

  explicit death_knight_terms_t(const std::vector<std::string>& options)
    : class_run_t("death_knight", armed(options), { "target_armor=0" }, "D")
  {
    sim.init();
    sim.reset();
    player->attack_hit = player->spell_hit = 1.0;
    player->attack_expertise = 1.0;
    crit(false);
  }

  void crit(bool always) { player->attack_crit = player->spell_crit = always ? 10.0 : -10.0; }

  action_t* build(const std::string& name)
  {
    action_t* a = player->create_action(name, "once=0");
    EXPECT_NE(a, nullptr) << name;
    if (a)
      a->reset();
    return a;
  }

  void at(double time) { run_until(sim, time); }

  // Runs the ability now; it must be ready.
  void use(action_t* a)
  {
    EXPECT_TRUE(a->ready()) << a->name_str << " at " << sim.current_time;
    a->execute();
  }

  // The share of `uses` strikes, two every 10 s as the runes come back, that
  // counted the proc.
  double proc_rate(const std::string& action, const std::string& proc, int uses)
  {
    action_t* a = build(action);
    for (int i = 0; i < uses; i += 2)
    {
      at(1 + 10.0 * (i / 2));
      use(a);
      use(a);
    }
    return procs(proc) / uses;
  }

  // The damage of the strike with both diseases on the target, as a share
  // of its damage without them.
  double with_diseases(const std::string& action, double plain)
  {
    action_t* a = build(action);
    at(1);
    use(build("icy_touch"));
    use(build("plague_strike"));
    use(a);
    return a->direct_dmg / plain;
  }

  // The seconds between the first trace line holding `from` and the first
  // one after it holding `to`.
  double trace_gap(const std::string& from, const std::string& to)
  {
    std::string text = trace();
    size_t a = text.find(from);
    size_t b = a == std::string::npos ? a : text.find(to, a);
    if (b == std::string::npos)
    {
      ADD_FAILURE() << "no \"" << from << "\" then \"" << to << "\" in\n" << text;
      return -1;
    }
    auto time_at = [&](size_t at) { return std::atof(text.c_str() + text.rfind('\n', at) + 1); };
    return time_at(b) - time_at(a);
  }
};

struct term_row_t
{
  const char* term;
  std::vector<std::string> options;
  std::function<double(death_knight_terms_t&)> measure;
  double expected, tolerance;
};
}  // namespace

TEST(death_knight_terms, each_open_term_changes_its_number)
{
  auto base_crit = [](const char* action) {
    return [action](death_knight_terms_t& d) { return d.build(action)->base_crit; };
  };
  auto rate = [](const char* action, const char* proc, int uses) {
    return [=](death_knight_terms_t& d) { return d.proc_rate(action, proc, uses); };
  };
  // the death runes one strike leaves behind
  auto death_runes = [](const char* action) {
    return [action](death_knight_terms_t& d) {
      action_t* a = d.build(action);
      d.capture();
      d.at(1);
      d.use(a);
      return (double)count_of(d.trace(), "now a death rune");
    };
  };
  // the strike's damage multiplier at a share of the death knight's health
  auto gorged_at = [](double share) {
    return [share](death_knight_terms_t& d) {
      action_t* strike = d.build("blood_strike");
      d.at(1);
      d.player->resource_current[RESOURCE_HEALTH] = share * d.player->resource_max[RESOURCE_HEALTH];
      d.use(strike);
      return strike->player_multiplier;
    };
  };
  const term_row_t rows[] = {
    // crit 0.01 x 5 ranks, on strikes and spells alike
    { "dark_conviction", { "dark_conviction=5" }, base_crit("blood_strike"), 0.05, 1e-12 },
    { "dark_conviction", { "dark_conviction=5" }, base_crit("icy_touch"), 0.05, 1e-12 },
    // crit 0.03 x 3 ranks
    { "subversion", { "subversion=3" }, base_crit("blood_strike"), 0.09, 1e-12 },
    { "subversion", { "subversion=3" }, base_crit("obliterate"), 0.09, 1e-12 },
    // crit 0.03 x 2 ranks
    { "improved_death_strike",
      { "improved_death_strike=2" },
      base_crit("death_strike"),
      0.06,
      1e-12 },
    // rank 2 / 3 is 0 as a whole number: no death rune; rank 3: both runes
    { "death_rune_mastery", { "death_rune_mastery=2" }, death_runes("death_strike"), 0, 0 },
    { "death_rune_mastery", { "death_rune_mastery=3" }, death_runes("death_strike"), 2, 0 },
    // at exactly three quarters of its health: 1 + 0.02 x 5 ranks
    { "blood_gorged", { "blood_gorged=5" }, gorged_at(0.75), 1.1, 1e-12 },
    // below three quarters, nothing
    { "blood_gorged", { "blood_gorged=5" }, gorged_at(0.74), 1.0, 1e-12 },
    // two diseases: 1 + 0.1 x 2
    { "heart_strike",
      { "heart_strike=1" },
      [](death_knight_terms_t& d) { return d.with_diseases("heart_strike", 368 + 0.5 * WEAPON); },
      1.2,
      1e-9 },
    // two diseases: 1 + 0.11 x 2
    { "scourge_strike",
      {},
      [](death_knight_terms_t& d) {
        return d.with_diseases("scourge_strike", 357.188 + 0.45 * WEAPON);
      },
      1.22,
      1e-9 },
    // rank 1 x 0.25 a landed blood strike, against 0.5 at rank 2
    { "abominations_might",
      { "abominations_might=1" },
      rate("blood_strike", "abominations_might", 4000),
      0.25,
      0.02 },
    // rank 1 x 0.5 a landed death strike or obliterate
    { "abominations_might",
      { "abominations_might=1" },
      rate("death_strike", "abominations_might", 4000),
      0.5,
      0.03 },
    { "abominations_might",
      { "abominations_might=1" },
      rate("obliterate", "abominations_might", 4000),
      0.5,
      0.03 },
    // the aura lasts 10 s (certain at rank 2 on a death strike)
    { "abominations_might",
      { "abominations_might=2" },
      [](death_knight_terms_t& d) {
        d.at(1);
        d.use(d.build("death_strike"));
        return time_held(d.sim, [&d] { return d.player->buffs.abominations_might != 0; });
      },
      10,
      0.015 },
    // 0.05 x 3 ranks a landed blood strike
    { "sudden_doom", { "sudden_doom=3" }, rate("blood_strike", "sudden_doom", 4000), 0.15, 0.02 },
    // three crits and a fourth still give 3 stacks: 1 + 0.01 x 3 ranks x 3
    { "bloody_vengeance",
      { "bloody_vengeance=3" },
      [](death_knight_terms_t& d) {
        action_t* icy_touch = d.build("icy_touch");
        action_t* strike = d.build("blood_strike");
        d.crit(true);
        for (int i = 0; i < 4; i++)
        {
          d.at(1 + 10.0 * i);
          d.use(icy_touch);
        }
        d.crit(false);
        d.player->find_action("frost_fever")->cancel();
        d.use(strike);
        return strike->direct_dmg / (305.6 + 0.4 * WEAPON);
      },
      1.09,
      1e-9 },
    // the stacks last 30 s from the last crit
    { "bloody_vengeance",
      { "bloody_vengeance=3" },
      [](death_knight_terms_t& d) {
        d.capture();
        d.crit(true);
        d.at(1);
        d.use(d.build("icy_touch"));
        d.at(40);
        return d.trace_gap("D gains Bloody Vengeance(1)", "D loses Bloody Vengeance");
      },
      30,
      0.006 },
    // 0.03 x 3 ranks a landed white swing; one swing every 21 s, past the
    // 20 s lock, each taken back before it swings again by itself
    { "bloodworms",
      { "bloodworms=3", "actions=auto_attack" },
      [](death_knight_terms_t& d) {
        action_t* swing = d.player->find_action("melee_main_hand");
        const int swings = 4000;
        for (int i = 0; i < swings; i++)
        {
          d.at(1 + 21.0 * i);
          swing->execute();
          swing->cancel();
        }
        return d.procs("bloodworms") / swings;
      },
      0.09,
      0.015 },
    // a certain proc locks the next one out for 20 s: with a swing every
    // hundredth of a second the second comes 20.01 s after the first
    { "bloodworms",
      { "bloodworms=100", "actions=auto_attack" },
      [](death_knight_terms_t& d) {
        action_t* swing = d.player->find_action("melee_main_hand");
        double first = -1;
        for (int k = 0; k < 3000 && d.procs("bloodworms") < 2; k++)
        {
          d.at(1 + 0.01 * k);
          swing->execute();
          swing->cancel();
          if (first < 0 && d.procs("bloodworms") == 1)
            first = d.sim.current_time;
        }
        return d.sim.current_time - first;
      },
      20.01,
      1e-6 },
    // 0.15 a roll, one roll a second
    { "scent_of_blood",
      { "scent_of_blood=1", "scent_of_blood_interval=1" },
      [](death_knight_terms_t& d) {
        d.player->combat_begin();
        d.at(40000.5);
        return d.procs("scent_of_blood") / 40000;
      },
      0.15,
      0.006 },
    // two charges at rank 2: of five landed white swings two give 10 each
    { "scent_of_blood",
      { "scent_of_blood=2", "scent_of_blood_interval=1", "actions=auto_attack" },
      [](death_knight_terms_t& d) {
        d.player->combat_begin();
        for (int t = 1; t < 1000 && d.procs("scent_of_blood") == 0; t++)
          d.at(t + 0.5);
        action_t* swing = d.player->find_action("melee_main_hand");
        for (int i = 0; i < 5; i++)
        {
          swing->execute();
          swing->cancel();
        }
        return d.player->get_gain("scent_of_blood")->actual;
      },
      20,
      1e-9 },
    // the charges last 10 s; a roll every 11 s never renews them
    { "scent_of_blood",
      { "scent_of_blood=3", "scent_of_blood_interval=11" },
      [](death_knight_terms_t& d) {
        d.capture();
        d.player->combat_begin();
        d.at(2000);
        return d.trace_gap("D gains Scent of Blood(3)", "D loses Scent of Blood");
      },
      10,
      0.006 },
  };
  for (const term_row_t& row : rows)
  {
    SCOPED_TRACE(std::string(row.term) + (row.options.empty() ? "" : " " + row.options.front()));
    death_knight_terms_t d(row.options);
    EXPECT_NEAR(row.measure(d), row.expected, row.tolerance);
  }
}
