// Every priest ability's fixed settings, one row each: its cooldown, cost,
// ticks and their interval, the time its effect or pet lasts, and what each
// of its own options does when not given, read on a plain level-80 priest
// at the start of a fight with the game's value beside it; then every row
// of the rank tables, read at the level that picks it.
//
// A cooldown is the one an execution starts, ticks are the ones a lone
// execution brings (the clock following its pending tick), an effect's
// length the due time of its end or how long the pet stays out.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Every reading in this suite works on one of these fights. The base brings the shared probes such
// as build, ticks and cooldown_after; this type adds the two things particular to the priest, the
// mana pool that percentages are taken of and the shadow fiend. The type is also the template
// argument of both row tables, so a probe added here is at hand in each row's lambda.
struct priest_fight_t : public settings_fight_t
{
  // The two lists come in the order a row gives them: the priest's own options first, such as a
  // talent or a tier bonus, then those of the simulation, such as patch=3.1.3 or
  // infinite_health=0. Both may be empty.
  priest_fight_t(const std::vector<std::string>& options,
                 const std::vector<std::string>& sim_options)
    : settings_fight_t("priest", options, sim_options, "P")
  {
  }

  // This is the full pool, the measure for the returns of Dispersion and the fiend. Costs are
  // measured against base_mana() instead, so the two must not be swapped.
  double max_mana() const { return player->resource_max[RESOURCE_MANA]; }

  // The pet is looked up by name at each call, and fiend_out() uses the result without a check, so
  // the name here has to stay the one the pet is registered under.
  pet_t* fiend() { return player->find_pet("shadow_fiend"); }

  // How long the fiend stays out once summoned now.
  double fiend_out()
  {
    // Calling execute() directly skips ready(), which would refuse at full mana as the trigger row
    // below shows. The clock then runs for as long as the pet is awake, so a call uses up the
    // whole stay and leaves the fiend asleep again.
    build("shadow_fiend")->execute();
    return time_held(sim, [this] { return !fiend()->sleeping; });
  }
};

using row_t = terms_row_t<priest_fight_t>;

}  // namespace

// Each row holds a label, the priest's options, the simulation's options, a lambda that takes one
// number from the fight, and the number expected. A sixth value, where given, is the tolerance:
// the two rows that time the fiend's stay allow 0.011 s. Readings that are yes or no are cast to
// double, so 1 stands for ready.
TEST(priest_settings, every_ability_and_the_fiend)
{
  // Count and interval are pinned by two rows together: 6 ticks with the last at 18 s means 3 s
  // apart. Penance differs because its first bolt comes at 0, so 3 bolts end at 2 s. Costs are
  // given either as a share of base mana or as whole points; the latter also pin the rounding,
  // since 0.25 x 3863 = 965.75 must give 965 and not 966.
  const row_t rows[] = {
    // --- shadow ---
    { "shadow_word_pain: 6 ticks",
      {},
      {},
      [](priest_fight_t& f) { return f.ticks("shadow_word_pain"); },
      6 },
    { "shadow_word_pain: 3 s apart",
      {},
      {},
      [](priest_fight_t& f) { return f.last_tick("shadow_word_pain"); },
      18 },
    { "shadow_word_pain: no cooldown",
      {},
      {},
      [](priest_fight_t& f) { return f.cooldown_after(f.build("shadow_word_pain")); },
      0 },
    { "shadow_word_pain: 22% of base mana",
      {},
      {},
      [](priest_fight_t& f) { return f.build("shadow_word_pain")->cost() / f.base_mana(); },
      0.22 },
    // shadow_weaving_wait off: ready with no Shadow Weaving stack
    { "shadow_word_pain: shadow_weaving_wait 0",
      { "shadow_weaving=3" },
      {},
      [](priest_fight_t& f) { return (double)f.build("shadow_word_pain")->ready(); },
      1 },
    { "vampiric_touch: 1.5 s cast",
      { "vampiric_touch=1" },
      {},
      [](priest_fight_t& f) { return f.build("vampiric_touch")->execute_time(); },
      1.5 },
    { "vampiric_touch: 5 ticks",
      { "vampiric_touch=1" },
      {},
      [](priest_fight_t& f) { return f.ticks("vampiric_touch"); },
      5 },
    { "vampiric_touch: 3 s apart",
      { "vampiric_touch=1" },
      {},
      [](priest_fight_t& f) { return f.last_tick("vampiric_touch"); },
      15 },
    { "vampiric_touch: no cooldown",
      { "vampiric_touch=1" },
      {},
      [](priest_fight_t& f) { return f.cooldown_after(f.build("vampiric_touch")); },
      0 },
    // 0.16 x 3863, rounded down
    { "vampiric_touch: 16% of base mana",
      { "vampiric_touch=1" },
      {},
      [](priest_fight_t& f) { return f.build("vampiric_touch")->cost(); },
      618 },
    { "devouring_plague: 8 ticks",
      {},
      {},
      [](priest_fight_t& f) { return f.ticks("devouring_plague"); },
      8 },
    { "devouring_plague: 3 s apart",
      {},
      {},
      [](priest_fight_t& f) { return f.last_tick("devouring_plague"); },
      24 },
    { "devouring_plague: 24 s cooldown",
      {},
      {},
      [](priest_fight_t& f) { return f.cooldown_after(f.build("devouring_plague")); },
      24 },
    // 0.25 x 3863, rounded down
    { "devouring_plague: 25% of base mana",
      {},
      {},
      [](priest_fight_t& f) { return f.build("devouring_plague")->cost(); },
      965 },
    // a tick heals the priest for 15% of its damage
    { "devouring_plague: heals 15% of a tick",
      {},
      { "infinite_health=0" },
      [](priest_fight_t& f) {
        player_t* p = f.player;
        // Starting from a single point of health leaves room for the whole heal, so the maximum
        // cannot cut it short, and the 1 is taken off again in the reading.
        p->resource_current[RESOURCE_HEALTH] = 1;
        action_t* plague = f.build("devouring_plague");
        plague->execute();
        // The first tick is due at 3 s and the second at 6 s, so stopping just past 3 s lets
        // exactly one tick heal.
        run_until(f.sim, 3.01);
        // With a single tick behind it, tick_dmg belongs to the same tick as the heal. A tick of
        // 200 would heal 30, leaving 31 health, and (31 - 1) / 200 = 0.15. Running on to a second
        // tick would set two heals against the damage of one.
        return (p->resource_current[RESOURCE_HEALTH] - 1) / plague->tick_dmg;
      },
      0.15 },
    { "mind_blast: 1.5 s cast",
      {},
      {},
      [](priest_fight_t& f) { return f.build("mind_blast")->execute_time(); },
      1.5 },
    { "mind_blast: 8 s cooldown",
      {},
      {},
      [](priest_fight_t& f) { return f.cooldown_after(f.build("mind_blast")); },
      8 },
    // 0.17 x 3863, rounded down
    { "mind_blast: 17% of base mana",
      {},
      {},
      [](priest_fight_t& f) { return f.build("mind_blast")->cost(); },
      656 },
    { "shadow_word_death: instant",
      {},
      {},
      [](priest_fight_t& f) { return f.build("shadow_word_death")->execute_time(); },
      0 },
    { "shadow_word_death: 12 s cooldown",
      {},
      {},
      [](priest_fight_t& f) { return f.cooldown_after(f.build("shadow_word_death")); },
      12 },
    // 0.12 x 3863, rounded down
    { "shadow_word_death: 12% of base mana",
      {},
      {},
      [](priest_fight_t& f) { return f.build("shadow_word_death")->cost(); },
      463 },
    // mb_wait 0 and mb_priority off: ready while mind blast cools down for 8 s;
    // devious_mind_filler off: ready without Devious Mind waiting
    { "shadow_word_death: mb_wait 0, mb_priority 0, devious_mind_filler 0",
      { "tier8_4pc=1" },
      {},
      [](priest_fight_t& f) {
        // The blast is executed only to start its cooldown, and the clock is not moved afterwards,
        // so the next line asks while all 8 s are still to run.
        f.build("mind_blast")->execute();
        // One answer covers three options at once, so a 0 here says that some default holds the
        // spell back but not which one.
        return (double)f.build("shadow_word_death")->ready();
      },
      1 },
    { "mind_flay: 3 ticks",
      { "mind_flay=1" },
      {},
      [](priest_fight_t& f) { return f.ticks("mind_flay"); },
      3 },
    { "mind_flay: 1 s apart",
      { "mind_flay=1" },
      {},
      [](priest_fight_t& f) { return f.last_tick("mind_flay"); },
      3 },
    // 0.09 x 3863, rounded down
    { "mind_flay: 9% of base mana",
      { "mind_flay=1" },
      {},
      [](priest_fight_t& f) { return f.build("mind_flay")->cost(); },
      347 },
    { "mind_flay: no cooldown",
      { "mind_flay=1" },
      {},
      [](priest_fight_t& f) { return f.cooldown_after(f.build("mind_flay")); },
      0 },
    // swp_refresh off: ready without shadow_word_pain; mb_wait 0: ready with
    // mind blast ready; devious_mind_wait and _priority off: ready without
    // Devious Mind
    { "mind_flay: swp_refresh 0, mb_wait 0, devious_mind_wait 0, devious_mind_priority 0",
      { "mind_flay=1", "tier8_4pc=1" },
      {},
      [](priest_fight_t& f) { return (double)f.build("mind_flay")->ready(); },
      1 },
    { "mind_flay: devious_mind_wait 0 while Devious Mind waits",
      { "mind_flay=1", "tier8_4pc=1", "devious_mind_delay=1" },
      {},
      [](priest_fight_t& f) {
        // With a delay of 1 s and the clock left where it is, Devious Mind is on its way but not
        // yet up when mind_flay is asked. The row before covers the other case, in which no blast
        // has been cast at all.
        f.build("mind_blast")->execute();
        return (double)f.build("mind_flay")->ready();
      },
      1 },
    { "vampiric_embrace: one tick",
      { "vampiric_embrace=1" },
      {},
      [](priest_fight_t& f) { return f.ticks("vampiric_embrace"); },
      1 },
    { "vampiric_embrace: of 300 s",
      { "vampiric_embrace=1" },
      {},
      [](priest_fight_t& f) { return f.last_tick("vampiric_embrace"); },
      300 },
    { "vampiric_embrace: free",
      { "vampiric_embrace=1" },
      {},
      [](priest_fight_t& f) { return f.build("vampiric_embrace")->cost(); },
      0 },

    // --- cooldowns, forms and buffs ---
    { "shadow_form: off the global cooldown",
      { "shadow_form=1" },
      {},
      [](priest_fight_t& f) { return f.build("shadow_form")->gcd(); },
      0 },
    { "dispersion: 6 ticks",
      { "dispersion=1" },
      {},
      [](priest_fight_t& f) { return f.ticks("dispersion"); },
      6 },
    { "dispersion: 1 s apart",
      { "dispersion=1" },
      {},
      [](priest_fight_t& f) { return f.last_tick("dispersion"); },
      6 },
    { "dispersion: 180 s cooldown",
      { "dispersion=1" },
      {},
      [](priest_fight_t& f) { return f.cooldown_after(f.build("dispersion")); },
      180 },
    { "dispersion: free",
      { "dispersion=1" },
      {},
      [](priest_fight_t& f) { return f.build("dispersion")->cost(); },
      0 },
    { "dispersion: 6% of maximum mana a tick",
      { "dispersion=1" },
      {},
      [](priest_fight_t& f) {
        // An empty pool has room for all that Dispersion gives back, 36% of the maximum over the
        // six ticks.
        f.player->resource_current[RESOURCE_MANA] = 0;
        // The tick times are not needed here; the call is made to play the effect through, so that
        // every tick has booked its mana before the gain is read. The sum is 6 x 0.06 = 0.36,
        // which is why the row expects that and not 0.06.
        f.tick_times(f.build("dispersion"));
        return f.gain("dispersion") / f.max_mana();
      },
      0.36 },
    { "inner_focus: 180 s cooldown",
      { "inner_focus=1" },
      {},
      [](priest_fight_t& f) { return f.cooldown_after(f.build("inner_focus", "smite")); },
      180 },
    { "power_infusion: 120 s cooldown",
      { "power_infusion=1" },
      {},
      [](priest_fight_t& f) { return f.cooldown_after(f.build("power_infusion")); },
      120 },
    { "power_infusion: 15 s",
      { "power_infusion=1" },
      {},
      [](priest_fight_t& f) {
        f.build("power_infusion")->execute();
        // The fight is at its start, so the time at which the buff's end is due is also its
        // length, and there is no need to run the 15 s. The text must match the name of the
        // expiration event.
        return due_time_of(f.sim, "Power Infusion Expiration");
      },
      15 },
    { "power_infusion: off the global cooldown",
      { "power_infusion=1" },
      {},
      [](priest_fight_t& f) { return f.build("power_infusion")->gcd(); },
      0 },
    { "fortitude, divine_spirit, inner_fire: off the global cooldown",
      {},
      {},
      [](priest_fight_t& f) {
        // Global cooldowns are not negative, so the sum is 0 only if all three are 0.
        return f.build("fortitude")->gcd() + f.build("divine_spirit")->gcd() +
               f.build("inner_fire")->gcd();
      },
      0 },

    // --- holy and discipline ---
    { "holy_fire: 2 s cast",
      {},
      {},
      [](priest_fight_t& f) { return f.build("holy_fire")->execute_time(); },
      2 },
    { "holy_fire: 7 ticks", {}, {}, [](priest_fight_t& f) { return f.ticks("holy_fire"); }, 7 },
    { "holy_fire: 1 s apart",
      {},
      {},
      [](priest_fight_t& f) { return f.last_tick("holy_fire"); },
      7 },
    { "holy_fire: 10 s cooldown",
      {},
      {},
      [](priest_fight_t& f) { return f.cooldown_after(f.build("holy_fire")); },
      10 },
    { "holy_fire: 11% of base mana",
      {},
      {},
      [](priest_fight_t& f) { return f.build("holy_fire")->cost() / f.base_mana(); },
      0.11 },
    { "smite: 2.5 s cast",
      {},
      {},
      [](priest_fight_t& f) { return f.build("smite")->execute_time(); },
      2.5 },
    { "smite: no cooldown",
      {},
      {},
      [](priest_fight_t& f) { return f.cooldown_after(f.build("smite")); },
      0 },
    { "smite: 15% of base mana",
      {},
      {},
      [](priest_fight_t& f) { return f.build("smite")->cost() / f.base_mana(); },
      0.15 },
    // one as the channel starts, then two a second apart
    { "penance: 3 bolts",
      { "penance=1" },
      {},
      [](priest_fight_t& f) { return f.ticks("penance"); },
      3 },
    { "penance: the first at once",
      { "penance=1" },
      {},
      [](priest_fight_t& f) { return f.tick_times(f.build("penance")).at(0); },
      0 },
    { "penance: the last 2 s later",
      { "penance=1" },
      {},
      [](priest_fight_t& f) { return f.last_tick("penance"); },
      2 },
    { "penance: 16% of base mana",
      { "penance=1" },
      {},
      [](priest_fight_t& f) { return f.build("penance")->cost() / f.base_mana(); },
      0.16 },
    { "penance: 10 s cooldown before 3.2.0",
      { "penance=1" },
      { "patch=3.1.3" },
      [](priest_fight_t& f) { return f.cooldown_after(f.build("penance")); },
      10 },
    { "penance: 12 s from 3.2.0",
      { "penance=1" },
      { "patch=3.2.0" },
      [](priest_fight_t& f) { return f.cooldown_after(f.build("penance")); },
      12 },

    // --- the shadow fiend ---
    { "shadow_fiend: 300 s cooldown",
      {},
      {},
      [](priest_fight_t& f) { return f.cooldown_after(f.build("shadow_fiend")); },
      300 },
    { "shadow_fiend: free",
      {},
      {},
      [](priest_fight_t& f) { return f.build("shadow_fiend")->cost(); },
      0 },
    // trigger 0: ready as soon as any mana is missing, not at full mana
    { "shadow_fiend: trigger 0",
      {},
      {},
      [](priest_fight_t& f) {
        // The same action is asked twice, before and after one point of mana is taken away. Both
        // answers count: an action that is ready at full mana fails the row just as one that stays
        // unready with a point missing.
        action_t* fiend = f.build("shadow_fiend");
        bool full = fiend->ready();
        f.player->resource_current[RESOURCE_MANA] -= 1;
        return (double)(!full && fiend->ready());
      },
      1 },
    { "shadow_fiend: out for 15.1 s",
      {},
      {},
      [](priest_fight_t& f) { return f.fiend_out(); },
      15.1,
      0.011 },
    { "shadow_fiend: 18.1 s with the tier-4 two-piece",
      { "tier4_2pc=1" },
      {},
      [](priest_fight_t& f) { return f.fiend_out(); },
      18.1,
      0.011 },
    // the first at the summon, then one each 1.5 s up to 15.0 s
    { "fiend melee: a swing each 1.5 s",
      {},
      {},
      [](priest_fight_t& f) {
        // The call is made to let the fiend fight out its stay, and the time it returns is
        // dropped. Swings at 0, 1.5 and so on up to 15.0 make 11; the next would be due at 16.5,
        // after the fiend has left at 15.1.
        f.fiend_out();
        return f.executes("melee", "shadow_fiend");
      },
      11 },
    { "fiend melee: 101 to 211 damage",
      {},
      {},
      [](priest_fight_t& f) {
        f.build("shadow_fiend")->execute();
        action_t* melee = f.background("melee", f.fiend());
        // A row compares one number, so both ends of the range are packed into it: 101 x 1000 +
        // 211 = 101211. The digits stay apart as long as the upper end is below 1000.
        return melee->base_dd_min * 1000 + melee->base_dd_max;
      },
      101211 },
    { "fiend melee: 5% of maximum mana a damaging swing",
      {},
      {},
      [](priest_fight_t& f) {
        f.player->resource_current[RESOURCE_MANA] = 0;
        f.build("shadow_fiend")->execute();
        // The clock has not moved since the summon, so only the swing that comes with it has
        // landed and the gain is that of one swing. Letting time pass first would add a further 5%
        // for each later swing that deals damage.
        return f.gain("shadow_fiend") / f.max_mana();
      },
      0.05 },
  };
  expect_terms(rows);
}

// The columns are the spell, the priest's level, the lowest and highest direct damage, the damage
// of a tick, and the cost as a share of base mana. Talents the spell needs may follow, and a final
// true marks the rows that read the damage dealt behind the cast, a channel's bolts or the
// plague's burst, which carry a cost of 0.
TEST(priest_settings, every_rank_row)
{
  // The level decides which rank is read, so neighbouring levels can give different rows:
  // mind_blast is 997 to 1053 at 80 but 992 to 1048 at 79. The burst rows repeat the tick of the
  // same level as both ends of their range, 172 at level 79, so a changed tick has to be changed
  // in both places.
  const rank_row_t rows[] = {
    { "shadow_word_pain", 80, 0, 0, 230, 0.22 },
    { "shadow_word_pain", 75, 0, 0, 196, 0.22 },
    { "shadow_word_pain", 70, 0, 0, 186, 0.22 },
    { "shadow_word_pain", 65, 0, 0, 151, 0.25 },
    { "shadow_word_pain", 58, 0, 0, 128, 0.25 },
    { "vampiric_touch", 80, 0, 0, 170, 0.16, { "vampiric_touch=1" } },
    { "vampiric_touch", 75, 0, 0, 147, 0.16, { "vampiric_touch=1" } },
    { "vampiric_touch", 70, 0, 0, 130, 0.16, { "vampiric_touch=1" } },
    { "vampiric_touch", 60, 0, 0, 120, 0.18, { "vampiric_touch=1" } },
    { "devouring_plague", 79, 0, 0, 172, 0.25 },
    { "devouring_plague", 73, 0, 0, 143, 0.25 },
    { "devouring_plague", 68, 0, 0, 136, 0.25 },
    { "devouring_plague", 60, 0, 0, 113, 0.28 },
    // Improved Devouring Plague's burst: one tick's damage as its base
    { "devouring_plague", 79, 172, 172, 0, 0, { "improved_devouring_plague=1" }, true },
    { "devouring_plague", 73, 143, 143, 0, 0, { "improved_devouring_plague=1" }, true },
    { "devouring_plague", 68, 136, 136, 0, 0, { "improved_devouring_plague=1" }, true },
    { "devouring_plague", 60, 113, 113, 0, 0, { "improved_devouring_plague=1" }, true },
    { "mind_blast", 80, 997, 1053, 0, 0.17 },
    { "mind_blast", 79, 992, 1048, 0, 0.17 },
    { "mind_blast", 74, 837, 883, 0, 0.17 },
    { "mind_blast", 69, 708, 748, 0, 0.17 },
    { "mind_blast", 63, 557, 587, 0, 0.19 },
    { "mind_blast", 58, 503, 531, 0, 0.19 },
    // the bolts of the channel
    { "mind_flay", 80, 196, 196, 0, 0, { "mind_flay=1" }, true },
    { "mind_flay", 74, 164, 164, 0, 0, { "mind_flay=1" }, true },
    { "mind_flay", 68, 150, 150, 0, 0, { "mind_flay=1" }, true },
    { "mind_flay", 60, 121, 121, 0, 0, { "mind_flay=1" }, true },
    { "shadow_word_death", 80, 750, 870, 0, 0.12 },
    { "shadow_word_death", 75, 639, 741, 0, 0.12 },
    { "shadow_word_death", 70, 572, 664, 0, 0.12 },
    { "shadow_word_death", 62, 450, 522, 0, 0.14 },
    { "holy_fire", 80, 900, 1140, 50, 0.11 },
    { "holy_fire", 78, 890, 1130, 50, 0.11 },
    { "holy_fire", 72, 732, 928, 47, 0.11 },
    { "holy_fire", 66, 412, 523, 33, 0.11 },
    { "holy_fire", 60, 355, 449, 29, 0.13 },
    { "smite", 80, 713, 799, 0, 0.15 },
    { "smite", 79, 707, 793, 0, 0.15 },
    { "smite", 75, 604, 676, 0, 0.15 },
    { "smite", 69, 545, 611, 0, 0.15 },
    { "smite", 61, 405, 455, 0, 0.17 },
    { "smite", 54, 371, 415, 0, 0.17 },
    // the bolts of the channel
    { "penance", 80, 288, 288, 0, 0, { "penance=1" }, true },
    { "penance", 76, 256, 256, 0, 0, { "penance=1" }, true },
    { "penance", 68, 224, 224, 0, 0, { "penance=1" }, true },
    { "penance", 60, 184, 184, 0, 0, { "penance=1" }, true },
  };
  // These rows do not name a fight type as those of the first table do, so it is given here.
  expect_ranks<priest_fight_t>(rows);
}

// Proc chances counted over many rolls at a talent's own ranks.
TEST(priest_settings, proc_chances_over_many_rolls)
{
  // Surge of Light rank 2: every other critical spell makes the next smite
  // free
  priest_fight_t f({ "surge_of_light=2" }, {});
  // Both actions are built once and executed directly in every round. Since ready() is never
  // asked, the blast's 8 s cooldown does not hold the loop up.
  action_t* blast = f.build("mind_blast");
  action_t* smite = f.build("smite");
  const int rolls = 2000;
  int free_smites = 0;
  for (int i = 0; i < rolls; i++)
  {
    // The blast is made to crit so that each round has one critical spell to roll the proc on;
    // without it the count would mix the crit chance into the proc chance.
    f.crit(true);
    blast->execute();
    // The cost is read between the two casts, while a proc from this round's blast is still
    // unspent. The comparison adds 1 for a free smite and 0 otherwise.
    free_smites += smite->cost() == 0;
    // The smite must not crit, or it could bring a proc of its own. Casting it spends the one that
    // is up, so the next round starts without a free smite left over.
    f.crit(false);
    smite->execute();
  }
  // The bound allows 980 to 1020 free smites out of 2000. The cast to double is needed, as
  // whole-number division would give 0 for any count below 2000.
  EXPECT_NEAR(free_smites / (double)rolls, 0.5, 0.01);
}
