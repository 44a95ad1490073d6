// Every warrior ability's fixed settings, one row each: its rage cost,
// cooldown, global cooldown, weapon share and power coefficient, the ticks
// of its damage over time, the time its effect lasts, the chances of the
// talent procs counted over many rolls and the defaults of the abilities'
// own options, read on a level-80 warrior with a 3.6 s two-handed axe at
// the start of a fight, with the game's value beside it; then every row of
// the rank tables, read at the level that picks it; then a short fight
// merged across two workers.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Each row's lambda gets a fight of this type and builds its actions in it. The axe and the
// unarmoured level-79 target are common to every fight, and a test adds its own warrior options
// and simulation options to them. The rows mostly call execute() directly, which skips the ready()
// question, so stance and health rules matter only where a row asks ready().
struct warrior_fight_t : public class_fight_t
{
  warrior_fight_t(const std::vector<std::string>& options,
                  const std::vector<std::string>& sim_options)
    : class_fight_t("warrior", joined({ "main_hand=axe,weapon=axe2h_3.6speed_250dps" }, options),
                    joined({ "target_level=79", "target_armor=0" }, sim_options), "W")
  {
    // Without rage in hand a ready() row could read 0 for want of rage, hiding the stance, proc or
    // option it is about. A full bar covers the dearest cost listed here, mortal strike's 30.
    rage(100);
  }

  // Writes the resource directly with no clamp, so a test can put 120 in the bar, as the row on
  // execute's limit does.
  void rage(double r) { player->resource_current[RESOURCE_RAGE] = r; }
  double rage() const { return player->resource_current[RESOURCE_RAGE]; }

  // Takes a percentage, not a fraction: health(20) leaves 200 of 1000, exactly the fifth at which
  // execute becomes ready.
  void health(double percent)
  {
    // Both figures are set together so that the ratio holds whatever health the target had before.
    sim.target->initial_health = 1000;
    sim.target->current_health = 10 * percent;
  }

  // The share of `rolls` executions of the action after which the proc's
  // count went up.
  double proc_share(action_t* a, const std::string& proc, int rolls = 10000)
  {
    // The count is compared with its value on entry, so procs from earlier in the same fight do
    // not enter the share.
    double before = procs(proc);
    for (int i = 0; i < rolls; i++)
    {
      // Refilled before every roll: bloodthirst at 20 rage would otherwise empty the bar after
      // five executions, long before 10000 rolls are done.
      rage(100);
      a->execute();
    }
    // The count is a double, so this is no integer division; rolls must be above zero. For a 9%
    // chance over 10000 rolls one standard deviation is about 0.0029, which makes that row's
    // tolerance of 0.009 roughly three deviations.
    return (procs(proc) - before) / rolls;
  }

  // The damage adder of an execute with `rage` rage at the start of a fight.
  double execute_adder(double rage_now)
  {
    // Rage is set after the build and just before the execution, so the figure given is what
    // execute finds. With 25 rage at level 80 the 15 of the cost leave 10, and 10 x 38 gives an
    // adder of 380.
    action_t* e = build("execute");
    rage(rage_now);
    e->execute();
    // Read from the action after the execution, since the adder depends on the rage that this
    // execution spent.
    return e->base_dd_adder;
  }
};

using row_t = terms_row_t<warrior_fight_t>;
using fight_t = warrior_fight_t;
}  // namespace

TEST(warrior_settings, every_ability)
{
  // The three flags are joined by "or", so the expected 0 holds only if dodge, parry and block are
  // all off; a single one left on gives 1.
  auto avoidable = [](const char* name) {
    // The name is captured by value because the returned lambda runs after this helper has
    // returned. The pointer itself stays valid since the rows pass string literals.
    return [name](fight_t& f) {
      action_t* a = f.build(name);
      return (double)(a->may_dodge || a->may_parry || a->may_block);
    };
  };
  // Asks a newly built action at the start of the fight, in battle stance and on full rage. That
  // is why whirlwind, revenge and recklessness read 0 here, and why the choice of battle stance
  // reads 0 as well.
  auto ready = [](const char* name, const char* options = "") {
    return [name, options](fight_t& f) { return (double)f.build(name, options)->ready(); };
  };
  // The action is executed before the clock has moved, so the moment at which the named expiration
  // is due equals the length of the effect. The name has to match the event's own, as in "Death
  // Wish Expiration".
  auto lasts = [](const char* name, const char* expiration) {
    return [name, expiration](fight_t& f) {
      f.build(name)->execute();
      return due_time_of(f.sim, expiration);
    };
  };
  // These abilities come from talents, and a warrior without the talent is refused the action with
  // a user error, as the end-to-end tests show for mortal strike and shockwave. Their rows
  // therefore have to carry the talent option.
  const std::vector<std::string> bladestorm = { "bladestorm=1" };
  const std::vector<std::string> bloodthirst = { "bloodthirst=1" };
  const std::vector<std::string> mortal = { "mortal_strike=1" };
  const std::vector<std::string> devastate = { "devastate=1" };
  const std::vector<std::string> shockwave = { "shockwave=1" };
  const std::vector<std::string> concussion = { "concussion_blow=1" };
  // A row holds its label, the warrior's options, the simulation's options, the reading and the
  // expected value. A sixth figure, where present, is the tolerance, needed by the rows that count
  // random procs or watch a state over time.
  const row_t rows[] = {
    // --- weapon attacks ---
    { "bladestorm: 25 rage", bladestorm, {}, cost_of("bladestorm"), 25 },
    { "bladestorm: 90 s cooldown", bladestorm, {}, cooldown_of("bladestorm"), 90 },
    { "bladestorm: 7 strikes",
      bladestorm,
      {},
      [](fight_t& f) { return (double)f.tick_times(f.build("bladestorm")).size(); },
      7 },
    { "bladestorm: one a second, the first at once",
      bladestorm,
      {},
      [](fight_t& f) {
        std::vector<double> t = f.tick_times(f.build("bladestorm"));
        // Packs three readings into one number: first tick, gap and last tick weigh 1, 10 and 100.
        // Strikes at 0, 1 and so on to 6 s give 0 + 10 + 600 = 610. Fewer than two ticks give -1,
        // which keeps t[1] and back() within the vector.
        return t.size() < 2 ? -1 : t.front() + 10 * (t[1] - t[0]) + 100 * t.back();
      },
      0 + 10 * 1 + 100 * 6 },
    { "bloodthirst: 20 rage", bloodthirst, {}, cost_of("bloodthirst"), 20 },
    { "bloodthirst: 4 s cooldown", bloodthirst, {}, cooldown_of("bloodthirst"), 4 },
    { "bloodthirst: no weapon damage", bloodthirst, {}, weapon_share_of("bloodthirst"), 0 },
    { "bloodthirst: 50% of attack power", bloodthirst, {}, power_of("bloodthirst"), 0.5 },
    { "bloodthirst: on the 1.5 s gcd", bloodthirst, {}, gcd_of("bloodthirst"), 1.5 },
    { "mortal_strike: 30 rage", mortal, {}, cost_of("mortal_strike"), 30 },
    { "mortal_strike: 6 s cooldown", mortal, {}, cooldown_of("mortal_strike"), 6 },
    { "mortal_strike: whole weapon", mortal, {}, weapon_share_of("mortal_strike"), 1 },
    { "mortal_strike: normalized", mortal, {}, normalized_of("mortal_strike"), 1 },
    { "whirlwind: 25 rage", {}, {}, cost_of("whirlwind"), 25 },
    { "whirlwind: 10 s cooldown", {}, {}, cooldown_of("whirlwind"), 10 },
    { "whirlwind: normalized", {}, {}, normalized_of("whirlwind"), 1 },
    { "whirlwind: not in battle stance", {}, {}, ready("whirlwind"), 0 },
    { "execute: 15 rage", {}, {}, cost_of("execute"), 15 },
    { "execute: no cooldown", {}, {}, cooldown_of("execute"), 0 },
    { "execute: no weapon damage", {}, {}, weapon_share_of("execute"), 0 },
    { "execute: 20% of attack power", {}, {}, power_of("execute"), 0.2 },
    // 10 rage past the cost, 38 damage each at level 80
    { "execute: 38 damage a rage", {}, {}, [](fight_t& f) { return f.execute_adder(25); }, 380 },
    { "execute: at most 100 rage",
      {},
      {},
      [](fight_t& f) {
        // The bar is forced to 120, beyond what execute may take. It spends 100, its cost
        // included, and the 20 left over prove the limit.
        f.execute_adder(120);
        return f.rage();
      },
      20 },
    { "overpower: 5 rage", {}, {}, cost_of("overpower"), 5 },
    { "overpower: 5 s cooldown", {}, {}, cooldown_of("overpower"), 5 },
    { "overpower: normalized", {}, {}, normalized_of("overpower"), 1 },
    { "overpower: never dodged, parried or blocked", {}, {}, avoidable("overpower"), 0 },
    { "overpower: on the 1.5 s gcd", {}, {}, gcd_of("overpower"), 1.5 },
    { "slam: 15 rage", {}, {}, cost_of("slam"), 15 },
    { "slam: no cooldown", {}, {}, cooldown_of("slam"), 0 },
    { "slam: 1.5 s cast", {}, {}, [](fight_t& f) { return f.build("slam")->execute_time(); }, 1.5 },
    { "slam: the weapon's own speed", {}, {}, normalized_of("slam"), 0 },
    { "rend: 10 rage", {}, {}, cost_of("rend"), 10 },
    { "rend: 5 ticks",
      {},
      {},
      [](fight_t& f) { return (double)f.tick_times(f.build("rend")).size(); },
      5 },
    { "rend: 3 s apart",
      {},
      {},
      [](fight_t& f) {
        std::vector<double> t = f.tick_times(f.build("rend"));
        // The last of five ticks 3 s apart falls at 15 s; the row above fixes the number of ticks.
        // An empty list returns -1 because back() needs an element.
        return t.empty() ? -1 : t.back();
      },
      15 },
    { "rend: a bleed",
      {},
      {},
      [](fight_t& f) { return (double)f.build("rend")->school; },
      SCHOOL_BLEED },
    { "devastate: 15 rage", devastate, {}, cost_of("devastate"), 15 },
    { "devastate: half the weapon", devastate, {}, weapon_share_of("devastate"), 0.5 },
    { "devastate: normalized", devastate, {}, normalized_of("devastate"), 1 },
    { "devastate: no cooldown", devastate, {}, cooldown_of("devastate"), 0 },
    { "revenge: 5 rage", {}, {}, cost_of("revenge"), 5 },
    { "revenge: 5 s cooldown", {}, {}, cooldown_of("revenge"), 5 },
    { "revenge: 20.7% of attack power", {}, {}, power_of("revenge"), 0.207 },
    { "revenge: defensive stance only", {}, {}, ready("revenge"), 0 },
    { "shield_slam: 20 rage", {}, {}, cost_of("shield_slam"), 20 },
    { "shield_slam: 6 s cooldown", {}, {}, cooldown_of("shield_slam"), 6 },
    { "shield_slam: no attack power", {}, {}, power_of("shield_slam"), 0 },
    { "shockwave: 15 rage", shockwave, {}, cost_of("shockwave"), 15 },
    { "shockwave: 20 s cooldown", shockwave, {}, cooldown_of("shockwave"), 20 },
    { "shockwave: 75% of attack power", shockwave, {}, power_of("shockwave"), 0.75 },
    { "shockwave: never dodged, parried or blocked", shockwave, {}, avoidable("shockwave"), 0 },
    { "concussion_blow: 15 rage", concussion, {}, cost_of("concussion_blow"), 15 },
    { "concussion_blow: 30 s cooldown", concussion, {}, cooldown_of("concussion_blow"), 30 },
    { "concussion_blow: 75% of attack power", concussion, {}, power_of("concussion_blow"), 0.75 },
    { "thunderclap: 20 rage", {}, {}, cost_of("thunderclap"), 20 },
    { "thunderclap: 6 s cooldown", {}, {}, cooldown_of("thunderclap"), 6 },
    { "thunderclap: 12% of attack power", {}, {}, power_of("thunderclap"), 0.12 },
    { "thunderclap: never dodged, parried or blocked", {}, {}, avoidable("thunderclap"), 0 },
    { "heroic_strike: 15 rage", {}, {}, cost_of("heroic_strike"), 15 },
    { "heroic_strike: off the gcd", {}, {}, gcd_of("heroic_strike"), 0 },
    { "melee_main_hand: the axe's 3.6 s swing",
      {},
      {},
      first_swing_of("auto_attack", "melee_main_hand"),
      3.6 },
    // --- stances and rage cooldowns ---
    { "stance: battle by default, the stance a fight starts in", {}, {}, ready("stance"), 0 },
    { "stance: off the gcd", {}, {}, gcd_of("stance"), 0 },
    { "bloodrage: 60 s cooldown", {}, {}, cooldown_of("bloodrage"), 60 },
    { "bloodrage: off the gcd", {}, {}, gcd_of("bloodrage"), 0 },
    { "bloodrage: 10 rage at once",
      {},
      {},
      [](fight_t& f) {
        // Starts from an empty bar, so that what is left afterwards is exactly what bloodrage
        // gave.
        f.rage(0);
        f.build("bloodrage")->execute();
        return f.rage();
      },
      10 },
    { "bloodrage: then 1 a second for 10 s",
      {},
      {},
      [](fight_t& f) {
        f.rage(0);
        f.build("bloodrage")->execute();
        // Stops just short of the tenth tick at 10 s: the 10 rage at once and nine ticks make 19.
        run_until(f.sim, 9.99);
        double first = f.rage();
        // Runs far past the end of the effect. The tenth tick brings the bar to 20, and a tick too
        // many would show as 21 or more.
        run_until(f.sim, 30);
        // Both readings share one number, the earlier one weighted by 100: 100 x 19 + 20 = 1920.
        return 100 * first + f.rage();
      },
      100 * 19 + 20 },
    { "berserker_rage: 30 s cooldown", {}, {}, cooldown_of("berserker_rage"), 30 },
    { "berserker_rage: on the 1.5 s gcd", {}, {}, gcd_of("berserker_rage"), 1.5 },
    { "death_wish: 10 rage", {}, {}, cost_of("death_wish"), 10 },
    { "death_wish: 180 s cooldown", {}, {}, cooldown_of("death_wish"), 180 },
    { "death_wish: off the gcd", {}, {}, gcd_of("death_wish"), 0 },
    { "death_wish: lasts 30 s", {}, {}, lasts("death_wish", "Death Wish Expiration"), 30 },
    { "recklessness: 300 s cooldown", {}, {}, cooldown_of("recklessness"), 300 },
    { "recklessness: on the 1.5 s gcd", {}, {}, gcd_of("recklessness"), 1.5 },
    { "recklessness: lasts 12 s", {}, {}, lasts("recklessness", "Recklessness Expiration"), 12 },
    { "recklessness: berserker stance only", {}, {}, ready("recklessness"), 0 },
    // three special attacks crit, the fourth does not
    { "recklessness: 3 charges",
      {},
      {},
      [](fight_t& f) {
        action_t* slam = f.build("slam");
        // The baseline has to be read before recklessness is executed, or the raised chance would
        // be compared with itself.
        double plain = fight_t::crit_chance(slam);
        // Executed directly in battle stance: the berserker-only rule is one that ready() reports,
        // and it is not asked here.
        f.build("recklessness")->execute();
        double raised = 0;
        // Four rounds for three charges, so that a charge too many would count 4 instead of
        // passing unnoticed.
        for (int i = 0; i < 4; i++)
        {
          // The chance is read before each slam uses up a charge. The margin of 0.5 tells
          // recklessness's large bonus from small changes in the crit chance, and each raised
          // reading adds 1.
          raised += fight_t::crit_chance(slam) > plain + 0.5;
          f.rage(100);
          slam->execute();
        }
        return raised;
      },
      3 },
    { "pummel: 10 rage", {}, {}, cost_of("pummel"), 10 },
    { "pummel: 10 s cooldown", {}, {}, cooldown_of("pummel"), 10 },
    { "pummel: off the gcd", {}, {}, gcd_of("pummel"), 0 },
    // --- the talent effects ---
    { "sudden_death: lasts 10 s",
      { "sudden_death=34" },
      {},
      [](fight_t& f) {
        // At 3% a rank the 34 ranks in the options come to 102%, so this one slam is sure to give
        // Sudden Death.
        f.build("slam")->execute();
        // Half health is well above the fifth that execute normally needs, so only Sudden Death
        // can make it ready.
        f.health(50);
        action_t* e = f.build("execute");
        // Measures how long ready() stays true instead of asking for an expiration event, so the
        // row allows 0.015 s of slack.
        return time_held(f.sim, [e] { return e->ready(); });
      },
      10,
      0.015 },
    { "bloodsurge: lasts 5 s",
      { "bloodthirst=1", "bloodsurge=3" },
      {},
      [](fight_t& f) {
        action_t* bt = f.build("bloodthirst");
        // Stops at the first proc, with a limit so that a broken proc cannot loop forever. At 20%
        // a roll, a thousand misses in a row are practically impossible.
        for (int i = 0; i < 1000 && f.procs("bloodsurge") < 1; i++)
        {
          f.rage(100);
          bt->execute();
        }
        return due_time_of(f.sim, "Bloodsurge Expiration");
      },
      5 },
    { "sword_and_board: lasts 5 s",
      { "devastate=1", "sword_and_board=34" },
      {},
      [](fight_t& f) {
        // At 10% a rank, 34 ranks are far beyond certainty, so a single devastate is enough to
        // start the buff.
        f.build("devastate")->execute();
        return due_time_of(f.sim, "Sword and Board Expiration");
      },
      5 },
    { "wrecking_crew: lasts 12 s",
      { "wrecking_crew=5" },
      {},
      [](fight_t& f) {
        // The talent answers to a crit, so crits are switched on before the slam; an ordinary hit
        // would leave no expiration to read. The trauma and rampage rows below do the same.
        f.crit(true);
        f.build("slam")->execute();
        return due_time_of(f.sim, "Wrecking Crew Expiration");
      },
      12 },
    { "trauma: lasts 15 s",
      { "trauma=2" },
      {},
      [](fight_t& f) {
        f.crit(true);
        f.build("slam")->execute();
        return due_time_of(f.sim, "Trauma Expiration");
      },
      15 },
    { "rampage: lasts 10 s",
      { "rampage=1" },
      {},
      [](fight_t& f) {
        f.crit(true);
        f.build("slam")->execute();
        return due_time_of(f.sim, "Rampage Reflexes Expiration");
      },
      10 },
    // --- chances over 10000 rolls: one deviation is below 0.005 ---
    { "sudden_death: 3% a rank",
      { "sudden_death=3" },
      {},
      [](fight_t& f) { return f.proc_share(f.build("slam"), "sudden_death"); },
      0.09,
      0.009 },
    // 0.07, 0.13, 0.20 by rank
    { "bloodsurge: 7% at rank 1",
      { "bloodthirst=1", "bloodsurge=1" },
      {},
      [](fight_t& f) { return f.proc_share(f.build("bloodthirst"), "bloodsurge"); },
      0.07,
      0.008 },
    { "bloodsurge: 13% at rank 2",
      { "bloodthirst=1", "bloodsurge=2" },
      {},
      [](fight_t& f) { return f.proc_share(f.build("bloodthirst"), "bloodsurge"); },
      0.13,
      0.008 },
    { "bloodsurge: 20% at rank 3",
      { "bloodthirst=1", "bloodsurge=3" },
      {},
      [](fight_t& f) { return f.proc_share(f.build("bloodthirst"), "bloodsurge"); },
      0.20,
      0.01 },
    { "sword_and_board: 10% a rank",
      { "devastate=1", "sword_and_board=3" },
      {},
      [](fight_t& f) { return f.proc_share(f.build("devastate"), "sword_and_board"); },
      0.3,
      0.015 },
    // --- the abilities' own options ---
    { "execute: sudden_death 0, ready at a fifth of the health",
      {},
      {},
      [](fight_t& f) {
        f.health(20);
        return (double)f.build("execute")->ready();
      },
      1 },
    { "execute: sudden_death 1 waits for Sudden Death",
      {},
      {},
      [](fight_t& f) {
        // Same health as in the row above, so the option alone turns the answer from 1 to 0.
        f.health(20);
        return (double)f.build("execute", "sudden_death=1")->ready();
      },
      0 },
    { "slam: bloodsurge 0, ready without it", {}, {}, ready("slam"), 1 },
    { "slam: bloodsurge 1 waits for Bloodsurge", {}, {}, ready("slam", "bloodsurge=1"), 0 },
    { "shield_slam: sword_and_board 0, ready without it", {}, {}, ready("shield_slam"), 1 },
    { "shield_slam: sword_and_board 1 waits for the buff",
      {},
      {},
      ready("shield_slam", "sword_and_board=1"),
      0 },
    { "whirlwind: ready in berserker stance",
      {},
      {},
      [](fight_t& f) {
        // The stance is really switched by its own action, the counterpart of the row in which
        // whirlwind reads 0 in battle stance.
        f.build("stance", "choose=berserker")->execute();
        return (double)f.build("whirlwind")->ready();
      },
      1 },
  };
  expect_terms(rows);
}

// The columns are the action, the warrior's level, the low and high end of its direct damage, the
// damage of a tick, the rage cost and any talent option the action needs. A zero stands for a part
// the ability lacks: rend has only its tick, 76 at level 76, and the others only direct damage.
TEST(warrior_settings, rank_tables)
{
  const std::vector<std::string> mortal = { "mortal_strike=1" };
  const std::vector<std::string> devastate = { "devastate=1" };
  // clang-format off
  const rank_row_t rows[] = {
    { "mortal_strike", 80, 380, 380, 0, 30, mortal }, { "mortal_strike", 75, 320, 320, 0, 30, mortal },
    { "mortal_strike", 70, 210, 210, 0, 30, mortal }, { "mortal_strike", 66, 185, 185, 0, 30, mortal },
    { "mortal_strike", 60, 160, 160, 0, 30, mortal },
    { "execute", 80, 1456, 1456, 0, 15 }, { "execute", 73, 1142, 1142, 0, 15 },
    { "execute", 70, 865, 865, 0, 15 }, { "execute", 65, 687, 687, 0, 15 },
    { "execute", 56, 554, 554, 0, 15 },
    { "slam", 80, 250, 250, 0, 15 }, { "slam", 74, 220, 220, 0, 15 },
    { "slam", 69, 140, 140, 0, 15 }, { "slam", 61, 105, 105, 0, 15 },
    { "slam", 54, 87, 87, 0, 15 },
    { "rend", 76, 0, 0, 76, 10 }, { "rend", 71, 0, 0, 63, 10 },
    { "rend", 68, 0, 0, 43, 10 }, { "rend", 60, 0, 0, 37, 10 },
    { "devastate", 80, 505, 505, 0, 15, devastate }, { "devastate", 75, 425, 425, 0, 15, devastate },
    { "devastate", 70, 280, 280, 0, 15, devastate },
    { "revenge", 80, 1454, 1776, 0, 5 }, { "revenge", 70, 855, 1045, 0, 5 },
    { "revenge", 63, 699, 853, 0, 5 }, { "revenge", 60, 643, 785, 0, 5 },
    { "revenge", 54, 498, 608, 0, 5 },
    // the rank's damage and 1200 more at both ends
    { "shield_slam", 80, 990 + 1200, 1040 + 1200, 0, 20 },
    { "shield_slam", 75, 837 + 1200, 879 + 1200, 0, 20 },
    { "shield_slam", 70, 549 + 1200, 577 + 1200, 0, 20 },
    { "shield_slam", 66, 499 + 1200, 523 + 1200, 0, 20 },
    { "shield_slam", 60, 447 + 1200, 469 + 1200, 0, 20 },
    { "thunderclap", 78, 300, 300, 0, 20 }, { "thunderclap", 73, 247, 247, 0, 20 },
    { "thunderclap", 67, 123, 123, 0, 20 }, { "thunderclap", 58, 103, 103, 0, 20 },
    { "thunderclap", 48, 82, 82, 0, 20 },
    { "heroic_strike", 76, 495, 495, 0, 15 }, { "heroic_strike", 72, 432, 432, 0, 15 },
    { "heroic_strike", 70, 317, 317, 0, 15 }, { "heroic_strike", 66, 234, 234, 0, 15 },
    { "heroic_strike", 60, 201, 201, 0, 15 }, { "heroic_strike", 56, 178, 178, 0, 15 },
  };
  // clang-format on
  expect_ranks<warrior_fight_t>(rows);
}

// Execute's damage for each point of rage past its cost, by level.
TEST(warrior_settings, execute_damage_per_rage_by_level)
{
  // Hides the file's own row_t alias inside this test.
  struct row_t
  {
    int level;
    double per_rage;
  };
  // The levels lie on both sides of each step, so a threshold moved by one level fails: 80 and 79,
  // 73 and 72, 70 and 69, 65 and 64.
  const row_t rows[] = { { 80, 38 }, { 79, 30 }, { 73, 30 }, { 72, 21 }, { 70, 21 },
                         { 69, 18 }, { 65, 18 }, { 64, 15 }, { 60, 15 } };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.level);
    warrior_fight_t f({ "level=" + std::to_string(r.level) }, {});
    // 25 rage leaves 10 past the cost of 15 at every level, so level 72 is expected to give 10 x
    // 21 = 210.
    EXPECT_DOUBLE_EQ(f.execute_adder(25), 10 * r.per_rage);
  }
}

// Four fights of about a minute on two workers: the merged report counts
// every fight's time and a mortal strike each 6 s cooldown, a little more
// for the lags.
TEST(warrior_settings, a_fight_merged_across_two_workers)
{
  e2e_t h;
  // With infinite rage the strikes wait for their cooldown and never for rage. Slam fills the time
  // between them, and its 1.5 s cast can hold up a strike that has just become ready.
  run_result_t run = h.run({ "optimal_raid=0", "target_level=80", "max_time=60", "target_health=0",
                             "iterations=4", "threads=2", "infinite_rage=1", "warrior=W",
                             "main_hand=axe,weapon=axe2h_3.6speed_250dps", "mortal_strike=1",
                             "actions=auto_attack/mortal_strike/slam" });
  ASSERT_EQ(run.status, 0) << run.out;
  // The sum over all four fights, with 45 s as the least for each: 180 s in total. A merge that
  // dropped a worker's two fights would stay well below it at about 120.
  EXPECT_GE(figure_after(run.out, "SimSeconds", "SimSeconds    "), 4 * 45) << run.out;
  std::vector<std::string> lines = lines_with(run.out, "  mortal_strike ");
  // Stops the test here when the report has no such line, since lines[0] is read next.
  ASSERT_FALSE(lines.empty()) << run.out;
  // atof skips the blanks after the bar and stops at the letters of "sec", leaving the bare
  // number.
  double between = std::atof(lines[0].c_str() + lines[0].find('|') + 1);  // "| 6.2sec"
  // The cooldown sets the floor of 6 s between strikes; the upper bound grants an average delay of
  // one second.
  EXPECT_GE(between, 6) << run.out;
  EXPECT_LE(between, 7) << run.out;
}
