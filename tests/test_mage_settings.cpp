// Every mage ability's and pet ability's fixed settings, one row each: its
// cast, cooldown, cost, ticks and their interval, the time its effect or
// pet lasts, and what each of its own options does when not given, read on
// a plain level-80 mage at the start of a fight with the game's value
// beside it; then every row of the rank tables, read at the level that
// picks it.
//
// A cooldown is the one an execution starts, ticks are the ones a lone
// execution brings (the clock following its pending tick), an effect's
// length the due time of its end or how long the pet stays out.  Talents
// the abilities need are given on their rows.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The only way to the icy veins talent: a talent link.
const std::string icy_veins_talent = talent_link({ 30, 28, 28 }, { { 2, 9 } });

// The fight that the rows below measure. It fixes the class and the player's name and adds what
// only pet rows need; building actions, reading cooldowns, costs and ticks, and the clock come
// from settings_fight_t.
struct mage_fight_t : public settings_fight_t
{
  // The row's player options are joined after "armor_type=", while its simulator options, such as
  // average_range=1, travel separately. The name M is the one the fight's player goes by.
  mage_fight_t(const std::vector<std::string>& options, const std::vector<std::string>& sim_options)
    : settings_fight_t("mage", joined({ "armor_type=" }, options), sim_options, "M")
  {
  }

  // How long the pet stays out once summoned by the action now.
  double out_for(const std::string& action, const std::string& pet)
  {
    // The summon is executed directly, without asking ready() and without a cast time passing
    // first, so the pet's time out is measured from the present moment.
    build(action)->execute();
    // The lookup is by name and the result is used unchecked in the lambda below, so the name must
    // be that of a pet the mage has.
    pet_t* p = player->find_pet(pet);
    // A pet counts as out while its sleeping flag is clear. The lambda copies the pointer and
    // reads the flag afresh on each call, so it sees the change when the pet leaves.
    return time_held(
      sim, [p] { return !p->sleeping; }, 100);
  }

  // An action of a pet's own list.
  action_t* pet_action(const std::string& pet, const std::string& action)
  {
    // The pet need not be summoned first: the water_bolt row reads the elemental's action without
    // the talent and without casting anything, so pets and their action lists exist from the start
    // of the fight.
    action_t* a = player->find_pet(pet)->find_action(action);
    // The callers use the returned pointer at once, so a missing action is reported here with the
    // names of both pet and action.
    EXPECT_NE(a, nullptr) << pet << " " << action;
    return a;
  }
};

using row_t = terms_row_t<mage_fight_t>;

}  // namespace

// A row holds a label, the player's options, the simulator's options, a lambda that measures one
// figure, the expected figure and, on a few rows, a tolerance. Many lambdas change the fight they
// are given, by spending mana, setting debuffs or moving the clock, so a figure holds only for a
// fight at its start. A new ability needs a row for each setting, not one row for all.
TEST(mage_settings, every_ability_and_pet)
{
  // All figures are doubles, so yes-or-no answers from ready() are written as 1 or 0 and costs as
  // a share of base mana, 0.08 being 8%. The interval between ticks is not read directly:
  // last_tick gives the time of the final one, which is the count times the interval. Pyroblast's
  // 4 ticks 3 s apart give 12, the 5 missiles 1 s apart give 5. A wrong interval and a wrong count
  // are therefore told apart by reading the two rows together.
  const row_t rows[] = {
    // --- arcane ---
    { "arcane_blast: 2.5 s cast",
      {},
      {},
      [](mage_fight_t& f) { return f.build("arcane_blast")->execute_time(); },
      2.5 },
    { "arcane_blast: no cooldown",
      {},
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("arcane_blast")); },
      0 },
    { "arcane_blast: 8% of base mana",
      {},
      {},
      [](mage_fight_t& f) { return f.cost_share("arcane_blast"); },
      0.08 },
    { "arcane_blast: its stack lasts 10 s",
      {},
      {},
      [](mage_fight_t& f) { return f.lasts("arcane_blast", "Arcane Blast Expiration"); },
      10 },
    // max 0: never blocks, three stacks up
    { "arcane_blast: max 0",
      {},
      {},
      [](mage_fight_t& f) {
        // One action object is used for the casts and for the final question, so ready() is asked
        // of the same arcane_blast that built the stacks.
        action_t* blast = f.build("arcane_blast");
        // The casts follow each other with no time passing, so the 10 s life of the stack cannot
        // run out between them.
        for (int i = 0; i < 3; i++)
          blast->execute();
        // The three casts have cost mana. Filling it up again leaves the stacks as the reason that
        // could hold the spell back, which is what this row is about.
        f.player->resource_current[RESOURCE_MANA] = f.player->resource_max[RESOURCE_MANA];
        return (double)blast->ready();
      },
      1 },
    { "arcane_barrage: instant",
      { "arcane_barrage=1" },
      {},
      [](mage_fight_t& f) { return f.build("arcane_barrage")->execute_time(); },
      0 },
    { "arcane_barrage: 3 s cooldown",
      { "arcane_barrage=1" },
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("arcane_barrage")); },
      3 },
    { "arcane_barrage: 18% of base mana",
      { "arcane_barrage=1" },
      {},
      [](mage_fight_t& f) { return f.cost_share("arcane_barrage"); },
      0.18 },
    { "arcane_missiles: 5 missiles",
      {},
      {},
      [](mage_fight_t& f) { return f.ticks("arcane_missiles"); },
      5 },
    { "arcane_missiles: 1 s apart",
      {},
      {},
      [](mage_fight_t& f) { return f.last_tick("arcane_missiles"); },
      5 },
    { "arcane_missiles: no cooldown",
      {},
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("arcane_missiles")); },
      0 },
    { "arcane_missiles: 31% of base mana",
      {},
      {},
      [](mage_fight_t& f) { return f.cost_share("arcane_missiles"); },
      0.31 },
    // barrage and clearcast off: ready with neither buff
    { "arcane_missiles: barrage 0, clearcast 0",
      {},
      {},
      [](mage_fight_t& f) { return (double)f.build("arcane_missiles")->ready(); },
      1 },
    { "arcane_power: 120 s cooldown",
      { "arcane_power=1" },
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("arcane_power")); },
      120 },
    { "arcane_power: 15 s",
      { "arcane_power=1" },
      {},
      [](mage_fight_t& f) { return f.lasts("arcane_power", "Arcane Power Expiration"); },
      15 },
    { "arcane_power: free",
      { "arcane_power=1" },
      {},
      [](mage_fight_t& f) { return f.build("arcane_power")->cost(); },
      0 },
    { "presence_of_mind: 120 s cooldown",
      { "presence_of_mind=1" },
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("presence_of_mind", "arcane_blast")); },
      120 },
    { "presence_of_mind: the spell's global cooldown",
      { "presence_of_mind=1" },
      {},
      [](mage_fight_t& f) { return f.build("presence_of_mind", "arcane_blast")->gcd(); },
      1.5 },
    { "slow: no cooldown",
      { "slow=1" },
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("slow")); },
      0 },
    { "slow: 12% of base mana",
      { "slow=1" },
      {},
      [](mage_fight_t& f) { return f.cost_share("slow"); },
      0.12 },
    { "slow: 15 s",
      { "slow=1" },
      {},
      [](mage_fight_t& f) { return f.lasts("slow", "Slow Expiration"); },
      15 },

    // --- fire ---
    { "fire_ball: 3.5 s cast",
      {},
      {},
      [](mage_fight_t& f) { return f.build("fire_ball")->execute_time(); },
      3.5 },
    { "fire_ball: no cooldown",
      {},
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("fire_ball")); },
      0 },
    { "fire_ball: 19% of base mana",
      {},
      {},
      [](mage_fight_t& f) { return f.cost_share("fire_ball"); },
      0.19 },
    // brain_freeze off: ready without Brain Freeze
    { "fire_ball: brain_freeze 0",
      {},
      {},
      [](mage_fight_t& f) { return (double)f.build("fire_ball")->ready(); },
      1 },
    { "pyroblast: 5 s cast",
      { "pyroblast=1" },
      {},
      [](mage_fight_t& f) { return f.build("pyroblast")->execute_time(); },
      5 },
    { "pyroblast: 4 ticks",
      { "pyroblast=1" },
      {},
      [](mage_fight_t& f) { return f.ticks("pyroblast"); },
      4 },
    { "pyroblast: 3 s apart",
      { "pyroblast=1" },
      {},
      [](mage_fight_t& f) { return f.last_tick("pyroblast"); },
      12 },
    { "pyroblast: 22% of base mana",
      { "pyroblast=1" },
      {},
      [](mage_fight_t& f) { return f.cost_share("pyroblast"); },
      0.22 },
    // hot_streak off: ready without Hot Streak
    { "pyroblast: hot_streak 0",
      { "pyroblast=1" },
      {},
      [](mage_fight_t& f) { return (double)f.build("pyroblast")->ready(); },
      1 },
    { "fire_blast: instant",
      {},
      {},
      [](mage_fight_t& f) { return f.build("fire_blast")->execute_time(); },
      0 },
    { "fire_blast: 8 s cooldown",
      {},
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("fire_blast")); },
      8 },
    { "fire_blast: 21% of base mana",
      {},
      {},
      [](mage_fight_t& f) { return f.cost_share("fire_blast"); },
      0.21 },
    { "living_bomb: instant",
      { "living_bomb=1" },
      {},
      [](mage_fight_t& f) { return f.build("living_bomb")->execute_time(); },
      0 },
    { "living_bomb: 4 ticks",
      { "living_bomb=1" },
      {},
      [](mage_fight_t& f) { return f.ticks("living_bomb"); },
      4 },
    { "living_bomb: 3 s apart",
      { "living_bomb=1" },
      {},
      [](mage_fight_t& f) { return f.last_tick("living_bomb"); },
      12 },
    { "living_bomb: 22% of base mana",
      { "living_bomb=1" },
      {},
      [](mage_fight_t& f) { return f.cost_share("living_bomb"); },
      0.22 },
    { "frostfire_bolt: 3 s cast",
      {},
      {},
      [](mage_fight_t& f) { return f.build("frostfire_bolt")->execute_time(); },
      3 },
    { "frostfire_bolt: 14% of base mana",
      {},
      {},
      [](mage_fight_t& f) { return f.cost_share("frostfire_bolt"); },
      0.14 },
    // dot_wait off: no ticks at all
    { "frostfire_bolt: dot_wait 0",
      {},
      {},
      [](mage_fight_t& f) { return f.ticks("frostfire_bolt"); },
      0 },
    { "frostfire_bolt: 3 ticks with dot_wait",
      {},
      {},
      [](mage_fight_t& f) { return f.ticks("frostfire_bolt", "dot_wait=1"); },
      3 },
    { "frostfire_bolt: 3 s apart with dot_wait",
      {},
      {},
      [](mage_fight_t& f) { return f.last_tick("frostfire_bolt", "dot_wait=1"); },
      9 },
    { "scorch: 1.5 s cast",
      {},
      {},
      [](mage_fight_t& f) { return f.build("scorch")->execute_time(); },
      1.5 },
    { "scorch: no cooldown",
      {},
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("scorch")); },
      0 },
    { "scorch: 8% of base mana",
      {},
      {},
      [](mage_fight_t& f) { return f.cost_share("scorch"); },
      0.08 },
    // debuff off: ready though the target has the debuff in full
    { "scorch: debuff 0",
      {},
      {},
      [](mage_fight_t& f) {
        // The debuff is written straight onto the target instead of being built up with casts, so
        // the row depends on no hit roll and no talent.
        f.sim.target->debuffs.improved_scorch = 5;
        return (double)f.build("scorch")->ready();
      },
      1 },
    { "combustion: 180 s cooldown",
      { "combustion=1" },
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("combustion")); },
      180 },
    { "combustion: free",
      { "combustion=1" },
      {},
      [](mage_fight_t& f) { return f.build("combustion")->cost(); },
      0 },

    // --- frost ---
    { "frost_bolt: 3 s cast",
      {},
      {},
      [](mage_fight_t& f) { return f.build("frost_bolt")->execute_time(); },
      3 },
    { "frost_bolt: no cooldown",
      {},
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("frost_bolt")); },
      0 },
    { "frost_bolt: 13% of base mana",
      {},
      {},
      [](mage_fight_t& f) { return f.cost_share("frost_bolt"); },
      0.13 },
    // frozen off: ready on a target that is not frozen
    { "frost_bolt: frozen 0",
      {},
      {},
      [](mage_fight_t& f) { return (double)f.build("frost_bolt")->ready(); },
      1 },
    { "ice_lance: instant",
      {},
      {},
      [](mage_fight_t& f) { return f.build("ice_lance")->execute_time(); },
      0 },
    { "ice_lance: no cooldown",
      {},
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("ice_lance")); },
      0 },
    { "ice_lance: 7% of base mana",
      {},
      {},
      [](mage_fight_t& f) { return f.cost_share("ice_lance"); },
      0.07 },
    // frozen and fb_priority off: ready on a target that is not frozen
    { "ice_lance: frozen 0, fb_priority 0",
      {},
      {},
      [](mage_fight_t& f) { return (double)f.build("ice_lance")->ready(); },
      1 },
    { "icy_veins: 180 s cooldown",
      { icy_veins_talent },
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("icy_veins")); },
      180 },
    { "icy_veins: 20 s",
      { icy_veins_talent },
      {},
      [](mage_fight_t& f) { return f.lasts("icy_veins", "Icy Veins Expiration"); },
      20 },
    { "cold_snap: 600 s cooldown",
      { "cold_snap=1" },
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("cold_snap")); },
      600 },
    { "cold_snap: free",
      { "cold_snap=1" },
      {},
      [](mage_fight_t& f) { return f.build("cold_snap")->cost(); },
      0 },

    // --- mana, rotation and utility ---
    { "mana_gem: off the global cooldown",
      {},
      {},
      [](mage_fight_t& f) { return f.build("mana_gem")->gcd(); },
      0 },
    // min 3330 and max 3500: the midpoint while ranges are averaged
    { "mana_gem: min 3330, max 3500",
      {},
      { "average_range=1" },
      [](mage_fight_t& f) {
        // With the mana at zero the whole gain fits below the maximum. On a full bar the gem would
        // have no room to restore anything and the recorded gain could not show its range.
        f.player->resource_current[RESOURCE_MANA] = 0;
        f.build("mana_gem")->execute();
        // The figure is the gain booked under the gem's name, not the change in the mana bar. With
        // average_range=1 it is one fixed number: (3330 + 3500) / 2 = 3415.
        return f.gain("mana_gem");
      },
      3415 },
    // trigger left at 0 becomes max: ready once more than 3500 is missing
    { "mana_gem: trigger 0",
      {},
      {},
      [](mage_fight_t& f) {
        // Two questions are asked on either side of the limit, and the row passes only if the
        // first says no and the second says yes. Had the trigger stayed at 0, 3500 missing mana
        // would already be enough and the first answer would spoil the result.
        action_t* gem = f.build("mana_gem");
        double max = f.player->resource_max[RESOURCE_MANA];
        // Exactly 3500 is missing here, which must not be enough yet: the comparison is strict.
        f.player->resource_current[RESOURCE_MANA] = max - 3500;
        bool at = gem->ready();
        // One more point is missing, 3501 in all, and now the gem has to be ready.
        f.player->resource_current[RESOURCE_MANA] = max - 3501;
        return (double)(!at && gem->ready());
      },
      1 },
    // 15% of maximum mana a tick
    { "evocation: 4 ticks",
      {},
      {},
      [](mage_fight_t& f) {
        // Four ticks of 15% restore 60% of the maximum, so starting from zero none of it is cut
        // off at the top. On a full bar the gain would not show the size of the ticks.
        f.player->resource_current[RESOURCE_MANA] = 0;
        // The call is made for its effect: it carries the channel through its ticks. The times it
        // returns are not needed here.
        f.tick_times(f.build("evocation"));
        // Dividing the booked gain by the size of one tick turns it into a tick count. The row
        // thus checks the 15% as well: four ticks of 10% would come out as about 2.67, not 4.
        return f.gain("evocation") / (0.15 * f.player->resource_max[RESOURCE_MANA]);
      },
      4 },
    { "evocation: 2 s apart",
      {},
      {},
      [](mage_fight_t& f) {
        // The clock starts at zero and follows the ticks, so after the channel it stands at the
        // last one: 4 * 2 s = 8. Mana is left alone because only the time is read, and the small
        // tolerance allows for rounding in the clock.
        f.tick_times(f.build("evocation"));
        return f.sim.current_time;
      },
      8,
      1e-5 },
    { "evocation: 240 s cooldown",
      {},
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("evocation")); },
      240 },
    { "evocation: free", {}, {}, [](mage_fight_t& f) { return f.build("evocation")->cost(); }, 0 },
    // cooldown 10: first ready 10 s into the fight
    { "choose_rotation: cooldown 10",
      {},
      {},
      [](mage_fight_t& f) {
        // The action is built before the clock moves, and then the same object is asked just
        // before and exactly at 10 s. Both answers count: a cooldown of 9 s would be ready too
        // early, one of 11 s not ready at the second question.
        action_t* choose = f.build("choose_rotation");
        run_until(f.sim, 9.99);
        // This answer has to be taken before the clock moves on, since ready() speaks only for the
        // current time.
        bool early = choose->ready();
        run_until(f.sim, 10);
        return (double)(!early && choose->ready());
      },
      1 },
    { "choose_rotation, mage_armor, molten_armor, arcane_brilliance: off the global cooldown",
      {},
      {},
      [](mage_fight_t& f) {
        // Four global cooldowns are checked in one figure. None can be below zero, so a sum of 0
        // means that each of them is 0; a single 1.5 s among them would give 1.5.
        return f.build("choose_rotation")->gcd() + f.build("mage_armor")->gcd() +
               f.build("molten_armor")->gcd() + f.build("arcane_brilliance")->gcd();
      },
      0 },
    { "focus_magic: the spell's global cooldown",
      { "focus_magic=1" },
      {},
      [](mage_fight_t& f) { return f.build("focus_magic")->gcd(); },
      1.5 },
    { "counterspell: 24 s cooldown",
      {},
      {},
      [](mage_fight_t& f) {
        // A counterspell needs a spell to interrupt, so the target is marked as casting before the
        // action is used. The row that reads only the global cooldown does without this.
        f.sim.target->casting = 1;
        return f.cooldown_after(f.build("counterspell"));
      },
      24 },
    { "counterspell: off the global cooldown",
      {},
      {},
      [](mage_fight_t& f) { return f.build("counterspell")->gcd(); },
      0 },
    { "counterspell: 9% of base mana",
      {},
      {},
      [](mage_fight_t& f) { return f.cost_share("counterspell"); },
      0.09 },

    // --- the pets ---
    { "mirror_image: 180 s cooldown",
      {},
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("mirror_image")); },
      180 },
    { "mirror_image: 10% of base mana",
      {},
      {},
      [](mage_fight_t& f) { return f.cost_share("mirror_image"); },
      0.1 },
    // eight 3 s bolts each, the blasts taking no time
    { "mirror_image: out for 24 s",
      {},
      {},
      [](mage_fight_t& f) { return f.out_for("mirror_image", "mirror_image"); },
      24,
      0.011 },
    { "mirror_bolt: 3 s cast, mirror_blast: instant",
      {},
      {},
      [](mage_fight_t& f) {
        // Two cast times are packed into one figure, the bolt's scaled by ten: 3 * 10 + 0 = 30. A
        // blast that took 1 s would give 31, and a bolt of 2.5 s would give 25.
        return f.pet_action("mirror_image", "mirror_bolt")->execute_time() * 10 +
               f.pet_action("mirror_image", "mirror_blast")->execute_time();
      },
      30 },
    { "water_elemental: 180 s cooldown",
      { "water_elemental=1" },
      {},
      [](mage_fight_t& f) { return f.cooldown_after(f.build("water_elemental")); },
      180 },
    { "water_elemental: 16% of base mana",
      { "water_elemental=1" },
      {},
      [](mage_fight_t& f) { return f.cost_share("water_elemental"); },
      0.16 },
    { "water_elemental: the spell's global cooldown",
      { "water_elemental=1" },
      {},
      [](mage_fight_t& f) { return f.build("water_elemental")->gcd(); },
      1.5 },
    { "water_elemental: out for 45 s",
      { "water_elemental=1" },
      {},
      [](mage_fight_t& f) { return f.out_for("water_elemental", "water_elemental"); },
      45,
      0.011 },
    { "water_bolt: 2.5 s cast",
      {},
      {},
      [](mage_fight_t& f) { return f.pet_action("water_elemental", "water_bolt")->execute_time(); },
      2.5 },
  };
  // The fight type is not named here because it is part of row_t, unlike in the rank test below.
  expect_terms(rows);
}

// Where the test above reads the settings that hold for an ability as a whole, this one walks
// through the damage and cost of its ranks. Changing a rank means changing its row here, and a new
// rank needs a row at the level where it takes over.
TEST(mage_settings, every_rank_row)
{
  // After the ability and the level come the lowest and highest direct damage, the damage of a
  // tick and the cost, then the options needed. A cost below 1 is a share of base mana, a larger
  // one a plain amount: arcane_blast costs 0.08 from level 71 but 195 mana at 64. A rank stays in
  // use until the next one: the fire_ball row for level 78, 888 to 1132, is also what a level-80
  // mage casts. The missiles show a cost of 0 because the channel pays, and their flag tells
  // expect_ranks to read the missile.
  const rank_row_t rows[] = {
    { "arcane_blast", 80, 1185, 1377, 0, 0.08 },
    { "arcane_blast", 76, 1047, 1215, 0, 0.08 },
    { "arcane_blast", 71, 897, 1041, 0, 0.08 },
    { "arcane_blast", 64, 842, 978, 0, 195 },
    { "arcane_barrage", 80, 936, 1144, 0, 0.18, { "arcane_barrage=1" } },
    { "arcane_barrage", 70, 709, 865, 0, 0.18, { "arcane_barrage=1" } },
    { "arcane_barrage", 60, 386, 470, 0, 0.18, { "arcane_barrage=1" } },
    // the missiles of the channel
    { "arcane_missiles", 79, 360, 360, 0, 0, {}, true },
    { "arcane_missiles", 75, 320, 320, 0, 0, {}, true },
    { "arcane_missiles", 70, 280, 280, 0, 0, {}, true },
    { "arcane_missiles", 69, 260, 260, 0, 0, {}, true },
    { "arcane_missiles", 63, 240, 240, 0, 0, {}, true },
    { "arcane_missiles", 60, 230, 230, 0, 0, {}, true },
    // rank 11, also of level 60, only through the "rank" option
    { "fire_ball", 78, 888, 1132, 0, 0.19 },
    { "fire_ball", 74, 783, 997, 0, 0.19 },
    { "fire_ball", 70, 717, 913, 0, 0.19 },
    { "fire_ball", 66, 633, 805, 0, 425 },
    { "fire_ball", 60, 596, 760, 0, 410 },
    { "pyroblast", 77, 1190, 1510, 75, 0.22, { "pyroblast=1" } },
    { "pyroblast", 73, 1014, 1286, 64, 0.22, { "pyroblast=1" } },
    { "pyroblast", 70, 939, 1191, 59, 500, { "pyroblast=1" } },
    { "pyroblast", 66, 846, 1074, 52, 460, { "pyroblast=1" } },
    { "pyroblast", 60, 708, 898, 45, 440, { "pyroblast=1" } },
    { "fire_blast", 80, 925, 1095, 0, 0.21 },
    { "fire_blast", 74, 760, 900, 0, 0.21 },
    { "fire_blast", 70, 664, 786, 0, 465 },
    { "fire_blast", 61, 539, 637, 0, 400 },
    { "fire_blast", 54, 431, 509, 0, 340 },
    // the direct damage is the explosion
    { "living_bomb", 80, 759, 759, 690, 0.22, { "living_bomb=1" } },
    { "living_bomb", 70, 568, 568, 512, 0.22, { "living_bomb=1" } },
    { "living_bomb", 60, 336, 336, 306, 0.22, { "living_bomb=1" } },
    { "frostfire_bolt", 80, 722, 838, 30, 0.14 },
    { "frostfire_bolt", 75, 629, 731, 20, 0.14 },
    { "scorch", 78, 376, 444, 0, 0.08 },
    { "scorch", 73, 321, 379, 0, 0.08 },
    { "scorch", 70, 305, 361, 0, 180 },
    { "scorch", 64, 269, 317, 0, 165 },
    { "scorch", 58, 233, 275, 0, 150 },
    { "frost_bolt", 79, 799, 861, 0, 0.13 },
    { "frost_bolt", 75, 702, 758, 0, 0.13 },
    { "frost_bolt", 70, 630, 680, 0, 0.13 },
    { "frost_bolt", 68, 597, 644, 0, 330 },
    { "frost_bolt", 62, 522, 563, 0, 300 },
    { "frost_bolt", 60, 515, 555, 0, 290 },
    { "frost_bolt", 56, 429, 463, 0, 260 },
    { "frost_bolt", 50, 353, 383, 0, 225 },
    { "frost_bolt", 44, 292, 316, 0, 195 },
    { "ice_lance", 78, 221, 255, 0, 0.07 },
    { "ice_lance", 72, 182, 210, 0, 0.07 },
    { "ice_lance", 66, 161, 187, 0, 150 },
  };
  // rank_row_t carries no fight type, so the kind of fight to build for the rows has to be named
  // here.
  expect_ranks<mage_fight_t>(rows);
}

// Proc chances counted over many rolls at a talent's own ranks.
TEST(mage_settings, proc_chances_over_many_rolls)
{
  // Arcane Concentration rank 5: Clearcasting after one landed spell in ten
  mage_fight_t f({ "arcane_concentration=5" }, {});
  // frost_bolt serves only as a spell that can land and so set off the talent; its own damage and
  // cost play no part in the result.
  action_t* bolt = f.build("frost_bolt");
  const int rolls = 2000;
  // The casts are executed back to back without asking ready() and without moving the clock, so
  // neither cast time nor mana decides how many rolls are made.
  for (int i = 0; i < rolls; i++)
    bolt->execute();
  // One in ten of 2000 casts is 200 procs, and the margin of 0.01 lets the count lie between 180
  // and 220. The divisor is the number of casts, not of landed spells, so the figure is close to
  // 0.1 only while nearly every cast lands. procs() has to give a floating-point number, because
  // dividing two integers here would yield 0.
  EXPECT_NEAR(f.procs("clearcasting") / rolls, 0.1, 0.01);
}
