// Every rogue ability's fixed settings, one row each: its energy cost,
// cooldown, global cooldown, weapon share and power coefficient, the ticks
// of its bleeds, the time its effect lasts, a talent chance counted over
// many rolls and the defaults of the abilities' own options, read on a
// level-80 rogue with a 1.8 s dagger in the main hand and a 1.4 s dagger in
// the off hand at the start of a fight, with the game's value beside it;
// then every row of the rank and level tables, read at the level that picks
// it; then a short fight merged across two workers.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Measures one rogue ability at a time. A probe builds an action, executes it and then reads the
// player, the action or the sim's queued events. The two daggers come first in the option list and
// a test's own options are joined after them, so a talent or a level can be added without
// repeating the gear.
struct rogue_fight_t : public class_fight_t
{
  rogue_fight_t(const std::vector<std::string>& options,
                const std::vector<std::string>& sim_options)
    : class_fight_t("rogue",
                    joined({ "main_hand=dagger,weapon=dagger_1.8speed_100dps",
                             "off_hand=dagger,weapon=dagger_1.4speed_100dps" },
                           options),
                    joined({ "target_armor=0" }, sim_options), "R")
  {
  }

  double energy() const { return player->resource_current[RESOURCE_ENERGY]; }
  // Writes the bar directly instead of waiting for energy to come back, so no sim time has to pass
  // between two executions. spent() subtracts from this same 100, so the two figures must change
  // together.
  void fill() { player->resource_current[RESOURCE_ENERGY] = 100; }

  // `n` combo points from landed sinister strikes.
  void points(int n)
  {
    // One action is built and executed n times. With n = 0 it is built but never executed, so a
    // caller that needs no combo points can still pass through here.
    action_t* ss = build("sinister_strike");
    for (int i = 0; i < n; i++)
    {
      // A strike costs 45, so a bar of 100 pays for only two of them; five points need the refill
      // before each strike. After the last one the bar stands at 55.
      fill();
      ss->execute();
    }
  }

  // The energy one execution takes from a full bar.
  double spent(action_t* a)
  {
    // Starting from a known 100 makes the result independent of what ran before. Whatever the
    // execution gives back is counted too: the result is the net change, so a Mutilate charged
    // once reads 60 and one charged for each hand would read more.
    fill();
    a->execute();
    return 100 - energy();
  }

  // When the effect the action starts now ends.
  double lasts(action_t* a, const char* expiration)
  {
    fill();
    a->execute();
    // The expiration is looked up by its event name and due_time_of gives a moment on the sim's
    // clock, so the current time is taken off to leave a duration. The string in a row must match
    // the event's name exactly.
    return due_time_of(sim, expiration) - sim.current_time;
  }
};

using row_t = terms_row_t<rogue_fight_t>;
using fight_t = rogue_fight_t;
}  // namespace

TEST(rogue_settings, every_ability)
{
  // These helpers return probes that run later, when a fight exists. They capture the name by
  // value, and the pointer stays good because the rows pass string literals.
  auto cooldown = [](const char* name) {
    return [name](fight_t& f) {
      f.fill();
      return f.cooldown_after(f.build(name));
    };
  };
  // The inner lasts is the fixture's method, not this lambda. Abilities that are no finishers
  // leave points at 0 and so start without a single strike; the finishers pass the number of
  // points their duration depends on.
  auto lasts = [](const char* name, const char* expiration, int points = 0) {
    return [name, expiration, points](fight_t& f) {
      f.points(points);
      return f.lasts(f.build(name), expiration);
    };
  };
  // the finisher's ticks after `points` combo points
  auto ticks = [](const char* name, int points) {
    // The points must be earned before the finisher runs, as it spends them and takes its number
    // of ticks from them: one point gives Rupture 3 + 1 = 4 ticks, five give 3 + 5 = 8.
    return [name, points](fight_t& f) {
      f.points(points);
      f.fill();
      return f.tick_times(f.build(name));
    };
  };
  auto tick_count = [ticks](const char* name, int points) {
    return [name, points, ticks](fight_t& f) { return (double)ticks(name, points)(f).size(); };
  };
  // Together with tick_count this fixes the spacing: six Garrote ticks with the last at 18 s are 3
  // s apart, and four Rupture ticks with the last at 8 s are 2 s apart. An effect that never
  // ticked gives -1, which no row expects, because back() on an empty vector is undefined.
  auto last_tick = [ticks](const char* name, int points) {
    return [name, points, ticks](fight_t& f) {
      std::vector<double> t = ticks(name, points)(f);
      return t.empty() ? -1 : t.back();
    };
  };
  const std::vector<std::string> mutilate = { "mutilate=1" };
  const std::vector<std::string> hemorrhage = { "hemorrhage=1" };
  const std::vector<std::string> ghostly = { "ghostly_strike=1" };
  // A row holds a label, the rogue's options, the sim's options, the probe and the value expected
  // from it. A sixth figure widens the tolerance where the result is sampled, either by stepping
  // through time or by counting random rolls. Flags and schools are turned into doubles so that
  // one row type fits them all.
  const row_t rows[] = {
    // --- builders ---
    { "backstab: 60 energy", {}, {}, cost_of("backstab"), 60 },
    { "backstab: 150% weapon", {}, {}, weapon_share_of("backstab"), 1.5 },
    { "backstab: normalized", {}, {}, normalized_of("backstab"), 1 },
    { "backstab: no cooldown", {}, {}, cooldown("backstab"), 0 },
    { "backstab: on the 1 s gcd", {}, {}, gcd_of("backstab"), 1 },
    // both strikes land, the cost is charged once
    { "mutilate: 60 energy, once",
      mutilate,
      {},
      [](fight_t& f) { return f.spent(f.build("mutilate")); },
      60 },
    { "mutilate: normalized", mutilate, {}, normalized_of("mutilate"), 1 },
    { "sinister_strike: 45 energy", {}, {}, cost_of("sinister_strike"), 45 },
    { "sinister_strike: whole weapon", {}, {}, weapon_share_of("sinister_strike"), 1 },
    { "sinister_strike: normalized", {}, {}, normalized_of("sinister_strike"), 1 },
    { "hemorrhage: 35 energy", hemorrhage, {}, cost_of("hemorrhage"), 35 },
    { "hemorrhage: 110% weapon", hemorrhage, {}, weapon_share_of("hemorrhage"), 1.1 },
    { "hemorrhage: its debuff lasts 15 s",
      hemorrhage,
      {},
      lasts("hemorrhage", "Hemorrhage Expiration"),
      15 },
    { "hemorrhage: 75 a hit at level 80",
      hemorrhage,
      {},
      [](fight_t& f) {
        // The amount is read from the target, where the strike leaves it for later hits, and not
        // from the action. It depends on the level: the finisher table below expects 42 at level
        // 79.
        f.fill();
        f.build("hemorrhage")->execute();
        return f.sim.target->debuffs.hemorrhage;
      },
      75 },
    { "hemorrhage: 10 charges",
      hemorrhage,
      {},
      [](fight_t& f) {
        // The count is read right after the strike that puts the debuff up, so the row also holds
        // that this strike uses none of the ten charges itself.
        f.fill();
        f.build("hemorrhage")->execute();
        return (double)f.sim.target->debuffs.hemorrhage_charges;
      },
      10 },
    { "ghostly_strike: 40 energy", ghostly, {}, cost_of("ghostly_strike"), 40 },
    { "ghostly_strike: 20 s cooldown", ghostly, {}, cooldown("ghostly_strike"), 20 },
    { "ghostly_strike: 125% weapon", ghostly, {}, weapon_share_of("ghostly_strike"), 1.25 },
    { "ambush: 60 energy", {}, {}, cost_of("ambush"), 60 },
    { "ambush: 275% weapon", {}, {}, weapon_share_of("ambush"), 2.75 },
    { "ambush: needs stealth",
      {},
      {},
      [](fight_t& f) { return (double)f.build("ambush")->ready(); },
      0 },
    { "garrote: 50 energy", {}, {}, cost_of("garrote"), 50 },
    { "garrote: 6 ticks", {}, {}, tick_count("garrote", 0), 6 },
    { "garrote: 3 s apart", {}, {}, last_tick("garrote", 0), 18 },
    { "garrote: 7% of attack power a tick",
      {},
      {},
      [](fight_t& f) { return f.build("garrote")->tick_power_mod; },
      0.07 },
    { "garrote: a bleed",
      {},
      {},
      [](fight_t& f) { return (double)f.build("garrote")->school; },
      SCHOOL_BLEED },
    // 20 + 10 x the off hand's 1.4 s
    { "shiv: 34 energy with a 1.4 s off hand", {}, {}, cost_of("shiv"), 34 },
    { "shiv: the off hand's own speed", {}, {}, normalized_of("shiv"), 0 },
    // --- finishers ---
    { "eviscerate: 35 energy", {}, {}, cost_of("eviscerate"), 35 },
    { "eviscerate: 7% of attack power a combo point",
      {},
      {},
      [](fight_t& f) {
        // Four points at 0.07 each make 0.28. The modifier is read after execute() because it
        // depends on the points the finisher finds when it runs.
        f.points(4);
        f.fill();
        action_t* e = f.build("eviscerate");
        e->execute();
        return e->direct_power_mod;
      },
      0.28 },
    { "envenom: 35 energy", {}, {}, cost_of("envenom"), 35 },
    { "envenom: its buff lasts a second a combo point and one more",
      {},
      {},
      lasts("envenom", "Envenom Expiration", 2),
      3 },
    { "envenom: min_doses 1 by default, so not ready without a dose",
      {},
      {},
      [](fight_t& f) {
        // Five points are there and the last strike leaves 100 - 45 = 55 energy, more than the 35
        // Envenom costs, so the missing poison dose is what keeps it from being ready.
        f.points(5);
        return (double)f.build("envenom")->ready();
      },
      0 },
    { "rupture: 25 energy", {}, {}, cost_of("rupture"), 25 },
    { "rupture: 3 ticks and one a combo point", {}, {}, tick_count("rupture", 1), 4 },
    { "rupture: 2 s apart", {}, {}, last_tick("rupture", 1), 8 },
    { "rupture: 8 ticks at 5 points", {}, {}, tick_count("rupture", 5), 8 },
    { "rupture: a bleed",
      {},
      {},
      [](fight_t& f) { return (double)f.build("rupture")->school; },
      SCHOOL_BLEED },
    { "slice_and_dice: 25 energy", {}, {}, cost_of("slice_and_dice"), 25 },
    // 6 + 3 a combo point
    { "slice_and_dice: 9 s at 1 point",
      {},
      {},
      lasts("slice_and_dice", "Slice and Dice Expiration", 1),
      9 },
    { "slice_and_dice: 21 s at 5 points",
      {},
      {},
      lasts("slice_and_dice", "Slice and Dice Expiration", 5),
      21 },
    { "expose_armor: 25 energy", {}, {}, cost_of("expose_armor"), 25 },
    // 6 s a combo point
    { "expose_armor: 18 s at 3 points",
      {},
      {},
      lasts("expose_armor", "Expose Armor Expiration", 3),
      18 },
    // --- cooldowns and utility ---
    { "adrenaline_rush: 180 s cooldown",
      { "adrenaline_rush=1" },
      {},
      cooldown("adrenaline_rush"),
      180 },
    { "adrenaline_rush: off the gcd", { "adrenaline_rush=1" }, {}, gcd_of("adrenaline_rush"), 0 },
    { "adrenaline_rush: lasts 15 s",
      { "adrenaline_rush=1" },
      {},
      lasts("adrenaline_rush", "Adrenaline Rush Expiration"),
      15 },
    { "blade_flurry: 25 energy", { "blade_flurry=1" }, {}, cost_of("blade_flurry"), 25 },
    { "blade_flurry: 120 s cooldown", { "blade_flurry=1" }, {}, cooldown("blade_flurry"), 120 },
    { "blade_flurry: lasts 15 s",
      { "blade_flurry=1" },
      {},
      lasts("blade_flurry", "Blade Flurry Expiration"),
      15 },
    { "cold_blood: 180 s cooldown", { "cold_blood=1" }, {}, cooldown("cold_blood"), 180 },
    { "cold_blood: off the gcd", { "cold_blood=1" }, {}, gcd_of("cold_blood"), 0 },
    { "hunger_for_blood: 15 energy in a fight",
      { "hunger_for_blood=1" },
      {},
      [](fight_t& f) {
        // The cost depends on this flag, so it is set by hand before asking. The next row asks the
        // same question without it and expects 0.
        f.player->in_combat = true;
        return f.build("hunger_for_blood")->cost();
      },
      15 },
    { "hunger_for_blood: free before it",
      { "hunger_for_blood=1" },
      {},
      cost_of("hunger_for_blood"),
      0 },
    { "hunger_for_blood: lasts 60 s",
      { "hunger_for_blood=1" },
      {},
      lasts("hunger_for_blood", "Hunger For Blood Expiration"),
      60 },
    // refresh_at 5: ready again once 5 s are left, not before
    { "hunger_for_blood: refresh_at 5 by default",
      { "hunger_for_blood=1" },
      {},
      [](fight_t& f) {
        // Hunger for Blood lasts 60 s, so with refresh_at at 5 it must stay unready for 60 - 5 =
        // 55 s after this first use. The bleed is set before the execution as well as during the
        // wait.
        action_t* hfb = f.build("hunger_for_blood");
        f.sim.target->debuffs.bleeding = 1;
        f.fill();
        hfb->execute();
        return time_held(
          f.sim,
          [&f, hfb] {
            // Energy and the bleed are restored at every check, so that neither can be the reason
            // for a refusal and the time measured is that of the refresh rule alone.
            f.fill();
            f.sim.target->debuffs.bleeding = 1;  // a bleed stays on the target
            return !hfb->ready();
          },
          60);
      },
      55,
      0.015 },
    { "killing_spree: 120 s cooldown", { "killing_spree=1" }, {}, cooldown("killing_spree"), 120 },
    { "killing_spree: 5 strikes",
      { "killing_spree=1" },
      {},
      [](fight_t& f) {
        // Both hands strike at the same moment, so each tick's time appears twice in a row.
        // std::unique drops only neighbouring equals, which is enough because the times come in
        // order: ten strikes become five ticks.
        std::vector<double> t = f.tick_times(f.build("killing_spree"));
        t.erase(std::unique(t.begin(), t.end()), t.end());  // a strike of each hand a tick
        return (double)t.size();
      },
      5 },
    { "killing_spree: half a second apart",
      { "killing_spree=1" },
      {},
      [](fight_t& f) {
        // Doubled times do no harm here, since only the last one counts: five ticks half a second
        // apart end at 5 x 0.5 = 2.5 s.
        std::vector<double> t = f.tick_times(f.build("killing_spree"));
        return t.empty() ? -1 : t.back();
      },
      2.5 },
    { "premeditation: 20 s cooldown", {}, {}, cooldown("premeditation"), 20 },
    { "preparation: 600 s cooldown", { "preparation=1" }, {}, cooldown("preparation"), 600 },
    { "preparation: off the gcd", { "preparation=1" }, {}, gcd_of("preparation"), 0 },
    // before game patch 3.2.0
    { "shadow_dance: 120 s cooldown", { "shadow_dance=1" }, {}, cooldown("shadow_dance"), 120 },
    { "shadow_dance: lasts 10 s",
      { "shadow_dance=1" },
      {},
      lasts("shadow_dance", "Shadow Dance Expiration"),
      10 },
    { "shadow_dance: 60 s cooldown from 3.2.0",
      { "shadow_dance=1" },
      { "patch=3.2.0" },
      cooldown("shadow_dance"),
      60 },
    { "shadow_dance: lasts 6 s from 3.2.0",
      { "shadow_dance=1" },
      { "patch=3.2.0" },
      lasts("shadow_dance", "Shadow Dance Expiration"),
      6 },
    { "shadow_dance: off the gcd", { "shadow_dance=1" }, {}, gcd_of("shadow_dance"), 0 },
    { "shadowstep: 10 energy", {}, {}, cost_of("shadowstep"), 10 },
    { "shadowstep: 30 s cooldown", {}, {}, cooldown("shadowstep"), 30 },
    { "shadowstep: off the gcd", {}, {}, gcd_of("shadowstep"), 0 },
    { "vanish: 180 s cooldown", {}, {}, cooldown("vanish"), 180 },
    { "vanish: off the gcd", {}, {}, gcd_of("vanish"), 0 },
    { "feint: 20 energy", {}, {}, cost_of("feint"), 20 },
    { "feint: 10 s cooldown", {}, {}, cooldown("feint"), 10 },
    { "kick: 25 energy", {}, {}, cost_of("kick"), 25 },
    { "kick: 10 s cooldown", {}, {}, cooldown("kick"), 10 },
    { "kick: off the gcd", {}, {}, gcd_of("kick"), 0 },
    { "stealth: off the gcd", {}, {}, gcd_of("stealth"), 0 },
    // --- a talent chance over 3000 rolls: one deviation is below 0.01 ---
    // rank / 3
    { "initiative: a third of ambushes at rank 1",
      { "initiative=1" },
      {},
      [](fight_t& f) {
        f.sim.reaction_time = -1;  // every point counts at once
        // Ambush is not ready outside stealth, as its own row above shows, but execute() is called
        // directly and does not ask ready(), so the rogue need not return to stealth for each of
        // the 3000 rolls.
        action_t* ambush = f.build("ambush");
        // The probe is a detector for the second point: with min_combo_points=2 it is ready after
        // an Initiative proc and not after a plain Ambush.
        action_t* probe = f.build("eviscerate", "min_combo_points=2");
        double extra = 0;
        const int rolls = 3000;
        for (int i = 0; i < rolls; i++)
        {
          f.fill();
          ambush->execute();  // one point, and one more on an Initiative proc
          f.fill();
          // Adds 1 or 0. The bar was refilled just before, so the answer turns on the combo points
          // and not on the energy Ambush took.
          extra += probe->ready();
          // Executed whether or not it was ready, so that every roll starts from zero points. A
          // single point left over would make the next plain Ambush look like a proc.
          probe->execute();  // spends them
        }
        // The deviation of the share is sqrt(1/3 x 2/3 / 3000), about 0.0086, so the tolerance of
        // 0.03 is some three and a half deviations wide.
        return extra / rolls;
      },
      1.0 / 3,
      0.03 },
  };
  expect_terms(rows);
}

// Each row gives the ability, the level, the least and greatest direct damage, the damage of a
// tick, the cost and any options needed. Garrote has no direct damage, so its two damage figures
// are 0 and the tick carries the rank. Mutilate's rows bring their talent along at every level.
TEST(rogue_settings, rank_tables)
{
  // clang-format off
  const rank_row_t rows[] = {
    { "backstab", 80, 465, 465, 0, 60 }, { "backstab", 74, 383, 383, 0, 60 },
    { "backstab", 68, 255, 255, 0, 60 }, { "backstab", 60, 225, 225, 0, 60 },
    { "mutilate", 80, 181, 181, 0, 60, { "mutilate=1" } },
    { "mutilate", 75, 153, 153, 0, 60, { "mutilate=1" } },
    { "mutilate", 70, 101, 101, 0, 60, { "mutilate=1" } },
    { "mutilate", 60, 88, 88, 0, 60, { "mutilate=1" } },
    { "sinister_strike", 80, 180, 180, 0, 45 }, { "sinister_strike", 76, 150, 150, 0, 45 },
    { "sinister_strike", 70, 98, 98, 0, 45 }, { "sinister_strike", 62, 80, 80, 0, 45 },
    { "sinister_strike", 54, 68, 68, 0, 45 },
    { "ambush", 80, 908, 908, 0, 60 }, { "ambush", 75, 770, 770, 0, 60 },
    { "ambush", 70, 509, 509, 0, 60 }, { "ambush", 66, 369, 369, 0, 60 },
    { "ambush", 58, 319, 319, 0, 60 },
    { "garrote", 80, 0, 0, 119, 50 }, { "garrote", 75, 0, 0, 110, 50 },
    { "garrote", 70, 0, 0, 102, 50 },
  };
  // clang-format on
  expect_ranks<rogue_fight_t>(rows);
}

// The finishers' tables by level: eviscerate's damage at one and at five
// combo points, rupture's tick at one and at five, envenom's damage a dose,
// hemorrhage's damage a hit.
TEST(rogue_settings, finisher_tables_by_level)
{
  // Hides the row_t of the namespace above within this test. The levels are chosen in pairs on
  // both sides of a change: from 80 to 79 only Hemorrhage drops, from 74 to 73 only Rupture, from
  // 73 to 72 only Eviscerate. A rank moved by one level therefore fails a row.
  struct row_t
  {
    int level;
    // Points raise both ends of the range alike: at level 80 four more points add 1480 to each,
    // which is 370 a point, and the spread stays 254.
    double eviscerate_1_min, eviscerate_1_max, eviscerate_5_min, eviscerate_5_max;
    double rupture_1, rupture_5;
    double hemorrhage;
  };
  // clang-format off
  const row_t rows[] = {
    { 80, 497, 751, 1977, 2231, 145, 217, 75 },
    { 79, 497, 751, 1977, 2231, 145, 217, 42 },
    { 78, 405, 613, 1609, 1817, 122, 182, 42 },
    { 74, 405, 613, 1609, 1817, 122, 182, 42 },
    { 73, 405, 613, 1609, 1817, 81, 125, 42 },
    { 72, 245, 365, 985, 1105, 81, 125, 42 },
    { 70, 245, 365, 985, 1105, 81, 125, 42 },
    { 69, 245, 365, 985, 1105, 81, 125, 29 },
    { 68, 245, 365, 985, 1105, 81, 125, 29 },
    { 67, 245, 365, 985, 1105, 68, 100, 29 },
    { 64, 245, 365, 985, 1105, 68, 100, 29 },
    { 63, 224, 332, 904, 1012, 68, 100, 29 },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.level);
    // Builds a fresh fight at the row's level, earns the points and runs the finisher once. The
    // fight is returned along with the action because the action is a bare pointer into it;
    // returning the pointer alone would destroy the fight and leave the pointer dangling.
    auto after = [&r](const char* name, int points) {
      auto f = std::make_unique<rogue_fight_t>(
        std::vector<std::string> { "hemorrhage=1", "level=" + std::to_string(r.level) },
        std::vector<std::string> {});
      f->points(points);
      f->fill();
      action_t* a = f->build(name);
      a->execute();
      return std::make_pair(std::move(f), a);
    };
    {
      // f is not read here but must stay bound, as it keeps the fight behind e alive until the
      // block ends. The damage fields are read after the execution, since they depend on the
      // points spent.
      auto [f, e] = after("eviscerate", 1);
      EXPECT_DOUBLE_EQ(e->base_dd_min, r.eviscerate_1_min);
      EXPECT_DOUBLE_EQ(e->base_dd_max, r.eviscerate_1_max);
    }
    {
      auto [f, e] = after("eviscerate", 5);
      EXPECT_DOUBLE_EQ(e->base_dd_min, r.eviscerate_5_min);
      EXPECT_DOUBLE_EQ(e->base_dd_max, r.eviscerate_5_max);
    }
    {
      auto [f, rupture] = after("rupture", 1);
      EXPECT_DOUBLE_EQ(rupture->base_td, r.rupture_1);
    }
    {
      auto [f, rupture] = after("rupture", 5);
      EXPECT_DOUBLE_EQ(rupture->base_td, r.rupture_5);
    }
    {
      // No points are needed for a builder, and the figure is read from the target's debuff, so
      // here f is the one used and the action is not.
      auto [f, h] = after("hemorrhage", 0);
      EXPECT_DOUBLE_EQ(f->sim.target->debuffs.hemorrhage, r.hemorrhage);
    }
  }
}

// Four fights of about a minute on two workers: the merged report counts
// every fight's time and the builders that the energy allows, a little more
// than one every 4.5 s (45 energy at 10 a second).
TEST(rogue_settings, a_fight_merged_across_two_workers)
{
  e2e_t h;
  run_result_t run = h.run(
    { "optimal_raid=0", "target_level=80", "max_time=60", "target_health=0", "iterations=4",
      "threads=2", "rogue=R", "main_hand=dagger,weapon=dagger_1.8speed_100dps",
      "off_hand=dagger,weapon=dagger_1.4speed_100dps", "actions=auto_attack/sinister_strike" });
  ASSERT_EQ(run.status, 0) << run.out;
  // Four fights of about 60 s make some 240 s. The bound of 180 leaves room for shorter fights,
  // yet the time of only two of them, about 120 s, would fall below it.
  EXPECT_GE(figure_after(run.out, "SimSeconds", "SimSeconds    "), 4 * 45) << run.out;
  std::vector<std::string> lines = lines_with(run.out, "  sinister_strike ");
  // Ends the test here if the report has no line for the ability, because lines[0] is read next.
  ASSERT_FALSE(lines.empty()) << run.out;
  double between = std::atof(lines[0].c_str() + lines[0].find('|') + 1);  // "| 4.5sec"
  // A full bar of 100 at the start adds to the 600 energy of a minute: 700 / 45 is about 15
  // strikes, or one every 4 s. The bounds therefore reach further below 4.5 than above it.
  EXPECT_GE(between, 3.5) << run.out;
  EXPECT_LE(between, 5) << run.out;
}
