// The shaman's talent, glyph, totem relic and set-bonus numbers, one row
// each: the term set on a plain level-80 shaman, the number it changes read
// back, and beside it that number worked out by hand.  Terms the shaman's
// other tests already pin have no row; those only the stored reports of the
// example profiles caught have one, since a report regenerated for a change
// meant to alter the numbers would let them go.
//
// Each row drives a shaman at the start of a fight by hand (class_fight_t):
// a chance is read as the chance its proc's stream was asked for, and a
// proc behind a chance is rolled until it has happened once.  Durations are
// the due times of the effects' own expiration events.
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
  // The two lists are kept apart because they configure different things: options carries the
  // shaman's own talents, glyphs, weapons and set flags, while sim_options carries settings of the
  // simulation such as patch=3.2.0. Most rows leave the second one empty.
  shaman_terms_t(const std::vector<std::string>& options,
                 const std::vector<std::string>& sim_options)
    : class_fight_t("shaman", options, sim_options, "S")
  {
  }

  // Whether Shamanistic Rage is ready at this share of maximum mana.
  double rage_ready_at(double share)
  {
    // ready() gives a yes or no, which comes back as 1 or 0 so that the rows can compare it like
    // any other number. The mana is written straight into the resource after the action is built
    // and just before the question, so no spending or regeneration comes between.
    action_t* rage = build("shamanistic_rage");
    // The share is of maximum mana, not of BASE_MANA. The two rows that call this bracket the
    // threshold from both sides: 0.1 must give 0 and 0.0999 must give 1, which shows that the
    // comparison is strict.
    player->resource_current[RESOURCE_MANA] = share * player->resource_max[RESOURCE_MANA];
    return rage->ready();
  }
};

// Spell costs are fractions of this base amount: a Lightning Bolt at 0.1 costs 439.6 before
// reductions. Rows about a share of the mana pool divide by resource_max instead, and the two must
// not be swapped.
constexpr double BASE_MANA = 4396;  // level 80
// The 2.6 s speed is built into expected values further down: 2.6 / 1.25 = 2.08 for a hasted
// swing, 2 x 2.6 / 60 for a chance given in procs per minute, and the 2.6 that the Flurry count
// compares against. A different speed here means working those out again.
const std::string main_axe = "main_hand=axe,weapon=axe_2.6speed_200dps";
// Same speed and damage as the main hand, under another item name. The rows that equip it also set
// dual_wield=1.
const std::string off_axe = "off_hand=axe2,weapon=axe_2.6speed_200dps";

}  // namespace

// All terms share one test and one table, so a new term needs a row and not a new test. Each row
// reads a single number, which keeps a failure tied to one term.
TEST(shaman_terms, every_talent_glyph_relic_and_set_bonus_number)
{
  // A row holds its title, the player options, the simulation options, the function that drives
  // the shaman and reads the number, and the expected value. The table is typed on shaman_terms_t
  // rather than on its base so that a row can call rage_ready_at.
  const terms_row_t<shaman_terms_t> rows[] = {
    // --- the class ---
    { "Unleashed Rage rank 1: 4% attack power for the raid",
      { main_axe, "unleashed_rage=1" },
      {},
      [](shaman_terms_t& s) {
        // Crits are switched on before the strike because the buff comes from a critical hit. With
        // the two lines swapped the strike would be left to its ordinary crit chance and the row
        // would pass or fail by luck.
        s.crit(true);
        s.build("stormstrike")->execute();
        // The buff field holds whole percent, 4 and not 0.04, so the expected value is written the
        // same way.
        return (double)s.player->buffs.unleashed_rage;
      },
      4 },
    { "Unleashed Rage rank 2: 7%",
      { main_axe, "unleashed_rage=2" },
      {},
      [](shaman_terms_t& s) {
        s.crit(true);
        s.build("stormstrike")->execute();
        // Rank 2 gives 7 and not twice rank 1's 4, so the value can't be scaled from one rank and
        // both ranks need a row.
        return (double)s.player->buffs.unleashed_rage;
      },
      7 },
    { "Totem of Indomitability: 120 attack power after Lava Lash",
      { main_axe, off_axe, "dual_wield=1", "totem=totem_of_indomitability" },
      {},
      [](shaman_terms_t& s) {
        // Attack power is read before and after, and only the difference is returned, so whatever
        // the shaman has from level and gear drops out and the relic's 120 is left.
        double before = s.player->composite_attack_power();
        s.build("lava_lash")->execute();
        return s.player->composite_attack_power() - before;
      },
      120 },

    // --- the spell base ---
    // 0.02 x 1
    { "Blessing of the Eternals rank 1: spell crit + 2%",
      { "blessing_of_the_eternals=1" },
      {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->base_crit; },
      0.02 },
    // 0.01 x 5
    { "Thundering Strikes rank 5: spell crit + 5%",
      { "thundering_strikes=5" },
      {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->base_crit; },
      0.05 },
    { "Elemental Devastation: 10 s after a spell's crit",
      { "elemental_devastation=1" },
      {},
      [](shaman_terms_t& s) {
        s.crit(true);
        s.build("lightning_bolt")->execute();
        // The fight clock stands at 0 and execute() is called directly, so no cast time passes
        // first. The event's due time is therefore the duration itself: 10, and not 10 plus the
        // bolt's cast.
        return due_time_of(s.sim, "Elemental Devastation Expiration");
      },
      10 },
    { "Tier 4 four-piece elemental: an 11% chance on a crit",
      { "tier4_4pc=1" },
      {},
      [](shaman_terms_t& s) {
        s.crit(true);
        s.build("lightning_bolt")->execute();
        // Only the chance that was asked for is read, not the outcome of the roll, so a single
        // cast is enough and the row gives the same answer whether or not the proc happened.
        return asked_chance(s.player, "tier4_4pc");
      },
      0.11 },
    // 0.1 x 4396 - 270
    { "Tier 4 four-piece elemental: the next cast 270 mana cheaper",
      { "tier4_4pc=1" },
      {},
      [](shaman_terms_t& s) {
        // The bolt is built before the buff is set, so the row also shows that cost() looks at the
        // buff when it is called and doesn't keep a price from the time of building.
        action_t* bolt = s.build("lightning_bolt");
        // Setting the buff by hand skips the 11% roll that would grant it, which has its own row
        // above. The result is 439.6 - 270 = 169.6 mana.
        s.player->buffs.tier4_4pc = 1;
        return bolt->cost();
      },
      0.1 * BASE_MANA - 270 },
    { "Glyph of Flametongue Weapon: spell crit + 2% with the imbue",
      { main_axe, "glyphs=flametongue_weapon" },
      {},
      [](shaman_terms_t& s) {
        action_t* bolt = s.build("lightning_bolt");
        // The same bolt is asked twice, with the imbue applied in between, so its other sources of
        // crit cancel out. The bolt has to look the imbue up at each call for the difference to
        // appear.
        double before = s.crit_chance(bolt);
        s.build("flametongue_weapon")->execute();
        return s.crit_chance(bolt) - before;
      },
      0.02 },
    // a crit gives every player the Oath and the shaman two Clearcasting
    // charges; with both: x(1 + 0.05 x 2)
    { "Elemental Oath rank 2: spells x1.1 while Clearcasting",
      { "elemental_oath=2" },
      {},
      [](shaman_terms_t& s) {
        action_t* bolt = s.build("lightning_bolt");
        // A ratio to the value before the crit, rather than the bare multiplier, keeps any other
        // factor on the bolt out of the result. Two ranks at 5% each then leave exactly 1.1.
        double before = s.multiplier(bolt);
        s.crit(true);
        bolt->execute();
        return s.multiplier(bolt) / before;
      },
      1.1 },
    { "Elemental Oath: 15 s",
      { "elemental_oath=1" },
      {},
      [](shaman_terms_t& s) {
        s.crit(true);
        s.build("lightning_bolt")->execute();
        return due_time_of(s.sim, "Elemental Oath Expiration");
      },
      15 },
    // an overload of a bolt of no spell power: the rank's midpoint at half
    { "Lightning Overload: half the bolt's damage",
      { "lightning_overload=3" },
      {},
      [](shaman_terms_t& s) {
        action_t* bolt = s.build("lightning_bolt");
        // The pointer is read in the loop's very first test, before any overload has happened, so
        // the entry must already exist at this point. It is looked up after the bolt has been
        // built.
        const stats_t* overload = find_stats(s.player, "lightning_overload");
        // The loop ends with the first overload. The limit of 100 only keeps it from running
        // forever if none comes: at 33% a bolt, a hundred failures in a row have odds of about 4
        // in 10^18.
        for (int i = 0; i < 100 && overload->num_executes == 0; i++)
          bolt->execute();
        const stats_t* bolts = find_stats(s.player, "lightning_bolt");
        // Several bolts may have been cast for the one overload, so the averages per cast are
        // compared and not the totals. This works because each bolt does the same damage: three
        // bolts of 765 and one overload of 382.5 still give 0.5.
        return (overload->total_dmg / overload->num_executes) /
               (bolts->total_dmg / bolts->num_executes);
      },
      0.5 },
    // (765 + 1000 x (2.5 / 3.5 + 0.02 x 5 + 0.02 x 5)) x 0.5: Shamanism
    // counts twice in an overload
    { "Shamanism rank 5: an overload's coefficient + 0.1 more",
      { "lightning_overload=3", "shamanism=5", "gear_spell_power=1000" },
      {},
      [](shaman_terms_t& s) {
        action_t* bolt = s.build("lightning_bolt");
        const stats_t* overload = find_stats(s.player, "lightning_overload");
        for (int i = 0; i < 100 && overload->num_executes == 0; i++)
          bolt->execute();
        // The overload's damage is read directly, since the bolt has Shamanism once and the
        // overload twice, and their ratio would no longer be a half. With 1000 spell power the
        // answer is 839.64; counting the talent only once would give 789.64.
        return overload->total_dmg / overload->num_executes;
      },
      (765 + 1000 * (2.5 / 3.5 + 0.2)) * 0.5 },
    // a crit of 8% of the bolt, over four ticks of a quarter
    { "Tier 8 four-piece elemental: 8% of a crit over time",
      { "tier8_4pc=1" },
      {},
      [](shaman_terms_t& s) {
        s.crit(true);
        action_t* bolt = s.build("lightning_bolt");
        bolt->execute();
        // The row doesn't build this action itself but fetches it by name, and only after the bolt
        // has crit, because its tick damage is worked out from that crit.
        action_t* dot = s.background("tier8_4pc_elemental");
        // For a crit of 1000 the effect holds 20 a tick over four ticks, 80 in all, and 80 / 1000
        // = 0.08. This total alone would also fit another split, such as two ticks of 40; the next
        // row rules that out.
        return dot->base_td * dot->num_ticks / bolt->direct_dmg;
      },
      0.08 },
    { "Tier 8 four-piece elemental: a quarter a tick",
      { "tier8_4pc=1" },
      {},
      [](shaman_terms_t& s) {
        s.crit(true);
        action_t* bolt = s.build("lightning_bolt");
        bolt->execute();
        // The tick is divided by the whole effect's damage: 20 / (0.08 x 1000) = 0.25. Together
        // with the total checked above, this fixes the number of ticks at four.
        return s.background("tier8_4pc_elemental")->base_td / (0.08 * bolt->direct_dmg);
      },
      0.25 },

    // --- nukes and shocks ---
    { "Lightning Overload rank 1: an 11% chance on a landed bolt",
      { "lightning_overload=1" },
      {},
      [](shaman_terms_t& s) {
        // No crit is forced here, as the overload needs only a bolt that lands. One cast asks the
        // stream once, which is all the row reads.
        s.build("lightning_bolt")->execute();
        return asked_chance(s.player, "lightning_overload");
      },
      0.11 },
    { "Lightning Overload rank 2: 22%",
      { "lightning_overload=2" },
      {},
      [](shaman_terms_t& s) {
        s.build("lightning_bolt")->execute();
        return asked_chance(s.player, "lightning_overload");
      },
      0.22 },
    { "Lightning Overload rank 3: 33%",
      { "lightning_overload=3" },
      {},
      [](shaman_terms_t& s) {
        s.build("lightning_bolt")->execute();
        return asked_chance(s.player, "lightning_overload");
      },
      0.33 },
    // 0.11 x 3 / 3
    { "Lightning Overload rank 3: Chain Lightning's a third of it",
      { "lightning_overload=3" },
      {},
      [](shaman_terms_t& s) {
        // Chain Lightning asks the same named stream as Lightning Bolt. The row therefore casts
        // nothing else, so that the chance read back can only be Chain Lightning's.
        s.build("chain_lightning")->execute();
        return asked_chance(s.player, "lightning_overload");
      },
      0.11 },
    { "Glyph of Lightning Bolt: x1.04",
      { "glyphs=lightning_bolt" },
      {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->base_multiplier; },
      1.04 },
    // 0.05 x 1
    { "Call of Thunder: Lightning Bolt crit + 5%",
      { "call_of_thunder=1" },
      {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->base_crit; },
      0.05 },
    { "Call of Thunder: Chain Lightning crit + 5%",
      { "call_of_thunder=1" },
      {},
      [](shaman_terms_t& s) { return s.build("chain_lightning")->base_crit; },
      0.05 },
    // 2.0 - 0.1 x 5
    { "Lightning Mastery rank 5: Chain Lightning casts in 1.5 s",
      { "lightning_mastery=5" },
      {},
      [](shaman_terms_t& s) { return s.build("chain_lightning")->base_execute_time; },
      1.5 },
    { "Lightning Mastery rank 5: Lava Burst casts in 1.5 s",
      { "lightning_mastery=5" },
      {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->base_execute_time; },
      1.5 },
    // 0.26 x 4396 x (1 - 0.02 x 5)
    { "Convection rank 5: Chain Lightning 10% cheaper",
      { "convection=5" },
      {},
      [](shaman_terms_t& s) { return s.build("chain_lightning")->cost(); },
      0.26 * BASE_MANA * 0.9 },
    // 0.1 x 4396 x 0.9
    { "Convection rank 5: Lava Burst 10% cheaper",
      { "convection=5" },
      {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->cost(); },
      0.1 * BASE_MANA * 0.9 },
    // 0.18 x 4396 x 0.9
    { "Convection rank 5: the shocks 10% cheaper",
      { "convection=5" },
      {},
      [](shaman_terms_t& s) { return s.build("earth_shock")->cost(); },
      0.18 * BASE_MANA * 0.9 },
    // 1 + 0.01 x 5
    { "Concussion rank 5: Chain Lightning x1.05",
      { "concussion=5" },
      {},
      [](shaman_terms_t& s) { return s.build("chain_lightning")->base_multiplier; },
      1.05 },
    { "Concussion rank 5: Flame Shock's hit x1.05",
      { "concussion=5" },
      {},
      [](shaman_terms_t& s) { return s.build("flame_shock")->base_dd_multiplier; },
      1.05 },
    { "Concussion rank 5: Flame Shock's ticks x1.05",
      { "concussion=5" },
      {},
      [](shaman_terms_t& s) { return s.build("flame_shock")->base_td_multiplier; },
      1.05 },
    // 1 + 0.2 x 3
    { "Storm, Earth and Fire rank 3: Flame Shock's ticks x1.6",
      { "storm_earth_and_fire=3" },
      {},
      [](shaman_terms_t& s) { return s.build("flame_shock")->base_td_multiplier; },
      1.6 },
    { "Glyph of Flame Shock: six ticks",
      { "glyphs=flame_shock" },
      {},
      [](shaman_terms_t& s) { return (double)s.build("flame_shock")->num_ticks; },
      6 },
    // 1 + 0.02 x 3
    { "Call of Flame rank 3: Lava Burst x1.06",
      { "call_of_flame=3" },
      {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->base_multiplier; },
      1.06 },
    // 1 + 0.2 x 5
    { "Elemental Fury rank 5: Chain Lightning's crit bonus x2",
      { "elemental_fury=5" },
      {},
      [](shaman_terms_t& s) { return s.build("chain_lightning")->base_crit_bonus_multiplier; },
      2.0 },
    { "Elemental Fury rank 5: the shocks' crit bonus x2",
      { "elemental_fury=5" },
      {},
      [](shaman_terms_t& s) { return s.build("earth_shock")->base_crit_bonus_multiplier; },
      2.0 },
    { "Elemental Fury rank 5: the fire totems' crit bonus x2",
      { "elemental_fury=5" },
      {},
      [](shaman_terms_t& s) { return s.build("searing_totem")->base_crit_bonus_multiplier; },
      2.0 },
    // strikes until the first stack: 2.5 x (1 - 0.2 x 1)
    { "Maelstrom Weapon: a stack takes a fifth off Lightning Bolt's cast",
      { main_axe, "maelstrom_weapon=5" },
      {},
      [](shaman_terms_t& s) {
        action_t* strike = s.build("stormstrike");
        // A negative due time means that no such event is scheduled, so the loop goes on until the
        // first stack has started the buff's timer. Stopping right there matters, as a second
        // stack would change the cast time.
        for (int i = 0; i < 100 && due_time_of(s.sim, "Maelstrom Weapon Expiration") < 0; i++)
          strike->execute();
        // The bolt is built after the strikes and asks for the stacks now held. One stack gives
        // 2.5 x 0.8 = 2.0 s; two would give 2.5 x 0.6 = 1.5 s and fail the row.
        return s.build("lightning_bolt")->execute_time();
      },
      2.0 },
    // 0.1 x 4396 x (1 - 0.05)
    { "Tier 7 two-piece elemental: Lightning Bolt 5% cheaper",
      { "tier7_2pc=1" },
      {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->cost(); },
      0.1 * BASE_MANA * 0.95 },
    { "Tier 6 four-piece elemental: Lightning Bolt x1.05",
      { "tier6_4pc=1" },
      {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->base_multiplier; },
      1.05 },
    // 0.01 x 3
    { "Elemental Precision rank 3: Lightning Bolt hit + 3%",
      { "elemental_precision=3" },
      {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->base_hit; },
      0.03 },
    // 0.01 x 5
    { "Tidal Mastery rank 5: Lightning Bolt crit + 5%",
      { "tidal_mastery=5" },
      {},
      [](shaman_terms_t& s) { return s.build("lightning_bolt")->base_crit; },
      0.05 },
    { "Tier 5 four-piece elemental: a 25% chance on a bolt's crit",
      { "tier5_4pc=1" },
      {},
      [](shaman_terms_t& s) {
        s.crit(true);
        s.build("lightning_bolt")->execute();
        return asked_chance(s.player, "tier5_4pc");
      },
      0.25 },
    { "Tier 5 four-piece elemental: 120 mana",
      { "tier5_4pc=1" },
      {},
      [](shaman_terms_t& s) {
        s.crit(true);
        action_t* bolt = s.build("lightning_bolt");
        gain_t* g = s.player->gains.tier5_4pc;
        // Mana that finds the pool full is booked as overflow, so both parts are added to get what
        // was granted. The loop stops at the first grant, which keeps the sum at one proc's 120
        // and not a multiple of it. At 25% a crit, a hundred misses have odds of about 3 in 10^13.
        for (int i = 0; i < 100 && g->actual + g->overflow == 0; i++)
          bolt->execute();
        return g->actual + g->overflow;
      },
      120 },
    // 6 - 0.75
    { "Storm, Earth and Fire rank 1: Chain Lightning every 5.25 s",
      { "storm_earth_and_fire=1" },
      {},
      [](shaman_terms_t& s) { return s.build("chain_lightning")->cooldown; },
      5.25 },
    // 6 - 1.5
    { "Storm, Earth and Fire rank 2: every 4.5 s",
      { "storm_earth_and_fire=2" },
      {},
      [](shaman_terms_t& s) { return s.build("chain_lightning")->cooldown; },
      4.5 },
    // 0.01 x 3
    { "Elemental Precision rank 3: Chain Lightning hit + 3%",
      { "elemental_precision=3" },
      {},
      [](shaman_terms_t& s) { return s.build("chain_lightning")->base_hit; },
      0.03 },
    { "Tidal Mastery rank 5: Chain Lightning crit + 5%",
      { "tidal_mastery=5" },
      {},
      [](shaman_terms_t& s) { return s.build("chain_lightning")->base_crit; },
      0.05 },
    // 2 / 3.5 + 0.1
    { "Glyph of Lava: Lava Burst's coefficient + 0.1",
      { "glyphs=lava" },
      {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->direct_power_mod; },
      0.5714285714285714 + 0.1 },
    { "Elemental Precision rank 3: Lava Burst hit + 3%",
      { "elemental_precision=3" },
      {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->base_hit; },
      0.03 },
    // the crit bonus x(1 + 0.06), x(1 + 0.12), x(1 + 0.1)
    { "Lava Flows rank 1: Lava Burst's crit bonus x1.06",
      { "lava_flows=1" },
      {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->base_crit_bonus_multiplier; },
      1.06 },
    { "Lava Flows rank 2: x1.12",
      { "lava_flows=2" },
      {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->base_crit_bonus_multiplier; },
      1.12 },
    { "Tier 7 four-piece elemental: Lava Burst's crit bonus x1.1",
      { "tier7_4pc=1" },
      {},
      [](shaman_terms_t& s) { return s.build("lava_burst")->base_crit_bonus_multiplier; },
      1.1 },
    { "Glyph of Thunderstorm: every 38 s",
      { "thunderstorm=1", "glyphs=thunderstorm" },
      {},
      [](shaman_terms_t& s) { return s.build("thunderstorm")->cooldown; },
      38 },
    // 0.01 x 3
    { "Elemental Precision rank 3: the shocks' hit + 3%",
      { "elemental_precision=3" },
      {},
      [](shaman_terms_t& s) { return s.build("earth_shock")->base_hit; },
      0.03 },
    { "Glyph of Shocking: a shock's global cooldown 0.5 s",
      { "glyphs=shocking" },
      {},
      [](shaman_terms_t& s) { return s.build("earth_shock")->gcd(); },
      0.5 },
    // 1 + 0.1 x 2
    { "Booming Echoes rank 2: Flame Shock's hit x1.2",
      { "booming_echoes=2" },
      {},
      [](shaman_terms_t& s) { return s.build("flame_shock")->base_dd_multiplier; },
      1.2 },
    { "Booming Echoes rank 2: Frost Shock x1.2",
      { "booming_echoes=2" },
      {},
      [](shaman_terms_t& s) { return s.build("frost_shock")->base_multiplier; },
      1.2 },
    // 0.18 x 4396 x (1 - 0.02 x 3) and x (1 - 0.45 x 1)
    { "Mental Quickness rank 3: the shocks 6% cheaper",
      { "mental_quickness=3" },
      {},
      [](shaman_terms_t& s) { return s.build("earth_shock")->cost(); },
      0.18 * BASE_MANA * 0.94 },
    { "Shamanistic Focus: the shocks 45% cheaper",
      { "shamanistic_focus=1" },
      {},
      [](shaman_terms_t& s) { return s.build("earth_shock")->cost(); },
      0.18 * BASE_MANA * 0.55 },
    { "Concussion rank 5: Earth Shock x1.05",
      { "concussion=5" },
      {},
      [](shaman_terms_t& s) { return s.build("earth_shock")->base_multiplier; },
      1.05 },
    // 1 + 0.01 x 5
    { "Concussion rank 5: Frost Shock x1.05",
      { "concussion=5" },
      {},
      [](shaman_terms_t& s) { return s.build("frost_shock")->base_multiplier; },
      1.05 },

    // --- totems ---
    // 275 x (1 - 0.05 x 5)
    { "Totemic Focus rank 5: totems a quarter cheaper",
      { "totemic_focus=5" },
      {},
      [](shaman_terms_t& s) { return s.build("windfury_totem")->cost(); },
      206.25 },
    // 275 x (1 - 0.02 x 3)
    { "Mental Quickness rank 3: totems 6% cheaper",
      { "mental_quickness=3" },
      {},
      [](shaman_terms_t& s) { return s.build("windfury_totem")->cost(); },
      275 * 0.94 },
    // 1 + 0.05 x 3
    { "Call of Flame rank 3: the fire totems x1.15",
      { "call_of_flame=3" },
      {},
      [](shaman_terms_t& s) { return s.build("searing_totem")->base_multiplier; },
      1.15 },
    // 0.01 x 3
    { "Elemental Precision rank 3: the fire totems' hit + 3%",
      { "elemental_precision=3" },
      {},
      [](shaman_terms_t& s) { return s.build("searing_totem")->base_hit; },
      0.03 },
    // 91 x (1 + 0.07), 91 x (1 + 0.12)
    { "Restorative Totems rank 1: Mana Spring x1.07",
      { "restorative_totems=1" },
      {},
      [](shaman_terms_t& s) {
        s.build("mana_spring_totem")->execute();
        // The buff field holds the amount of mana itself, with the talent already worked in by the
        // time the totem has been cast, so no tick has to be waited for.
        return s.player->buffs.mana_spring;
      },
      97.37 },
    { "Restorative Totems rank 2: x1.12",
      { "restorative_totems=2" },
      {},
      [](shaman_terms_t& s) {
        s.build("mana_spring_totem")->execute();
        // Rank 2 adds 5 points to rank 1's 7 rather than doubling it, so each rank is pinned by
        // its own row.
        return s.player->buffs.mana_spring;
      },
      101.92 },
    // the first tick, at 3 s, of maximum mana
    { "Glyph of Mana Tide: 7% of maximum mana a tick",
      { "mana_tide_totem=1", "glyphs=mana_tide" },
      {},
      [](shaman_terms_t& s) {
        s.build("mana_tide_totem")->execute();
        // Unlike most rows, this one needs the clock to move, because the mana comes from a tick.
        // Stopping half a second after the first tick leaves time for that one and none for a
        // second, which would double the result.
        run_until(s.sim, 3.5);
        gain_t* g = s.player->gains.mana_tide;
        // Overflow has to be counted, since a shaman at the start of a fight may have no room for
        // the mana. The divisor is maximum mana because the glyph's 7% is a share of the pool and
        // not of base mana.
        return (g->actual + g->overflow) / s.player->resource_max[RESOURCE_MANA];
      },
      0.07 },

    // --- melee, strikes and imbues ---
    // 1 + 3 x 0.1 / 3
    { "Weapon Mastery rank 3: melee x1.1",
      { main_axe, "weapon_mastery=3" },
      {},
      [](shaman_terms_t& s) { return s.build("stormstrike")->base_multiplier; },
      1.1 },
    // 0.01 x 5
    { "Thundering Strikes rank 5: melee crit + 5%",
      { main_axe, "thundering_strikes=5" },
      {},
      [](shaman_terms_t& s) { return s.build("stormstrike")->base_crit; },
      0.05 },
    // 0.02 x 3 with a weapon in each hand
    { "Dual Wield Specialization rank 3: melee hit + 6%",
      { main_axe, off_axe, "dual_wield=1", "dual_wield_specialization=3" },
      {},
      [](shaman_terms_t& s) { return s.build("stormstrike")->base_hit; },
      0.06 },
    // 0.03 x 3 after a spell's crit
    { "Elemental Devastation rank 3: melee crit + 9%",
      { main_axe, "elemental_devastation=3" },
      {},
      [](shaman_terms_t& s) {
        s.crit(true);
        action_t* strike = s.build("stormstrike");
        // This reading is taken after crits have been switched on, so the switch is the same on
        // both sides of the subtraction. Only what the spell's crit added, 0.03 x 3, is left.
        double before = s.crit_chance(strike);
        s.build("lightning_bolt")->execute();
        return s.crit_chance(strike) - before;
      },
      0.09 },
    // a crit's three charges, each spent by a swing scheduled hasted
    { "Flurry: three swings",
      { main_axe, "flurry=5" },
      {},
      [](shaman_terms_t& s) {
        // auto_attack is built but never executed. Building it makes the main-hand swing available
        // by name, while leaving it unexecuted means that no swing runs apart from those the row
        // schedules itself.
        s.build("auto_attack");
        s.crit(true);
        s.build("stormstrike")->execute();
        action_t* swing = s.background("melee_main_hand");
        double hasted = 0;
        // Five swings are tried although three are expected, so that a fourth or fifth hasted one
        // would be counted as well. The comparison adds 1 for a swing of 2.08 s and 0 for one of
        // 2.6 s: 1 + 1 + 1 + 0 + 0 = 3.
        for (int i = 0; i < 5; i++)
        {
          // The time is read before the swing is scheduled, because scheduling is what spends the
          // charge. The other way round, the first charge would be gone before it was counted and
          // the total would be 2.
          hasted += swing->execute_time() < 2.6;
          swing->schedule_execute();
        }
        return hasted;
      },
      3 },
    // 2.6 s / (1 + 0.05 x 5)
    { "Flurry rank 5: swings 25% faster",
      { main_axe, "flurry=5" },
      {},
      [](shaman_terms_t& s) {
        s.build("auto_attack");
        s.crit(true);
        s.build("stormstrike")->execute();
        // The swing is only asked for its time and not scheduled, so the crit's charges are all
        // still there when the haste is read.
        return s.background("melee_main_hand")->execute_time();
      },
      2.08 },
    { "Glyph of Windfury Weapon: a 22% chance",
      { main_axe, "glyphs=windfury_weapon" },
      {},
      [](shaman_terms_t& s) {
        // The imbue has to be on the weapon before the strike, since the strike asks the Windfury
        // stream only for an imbued weapon. The plain chance of 20% has its own row further down.
        s.build("windfury_weapon")->execute();
        s.build("stormstrike")->execute();
        return asked_chance(s.player, "windfury_weapon");
      },
      0.22 },
    // strikes until the first proc builds the extra attack: 1 + 0.133333 x 3
    { "Elemental Weapons rank 3: Windfury's attacks x1.4",
      { main_axe, "elemental_weapons=3" },
      {},
      [](shaman_terms_t& s) {
        s.build("windfury_weapon")->execute();
        action_t* strike = s.build("stormstrike");
        proc_t* procs = s.player->get_proc("windfury");
        // The proc counter tells when the extra attack has been made. It can't be fetched before
        // that, because the first proc is what builds it. At 20% a strike, a hundred failures have
        // odds of about 2 in 10^10.
        for (int i = 0; i < 100 && procs->count == 0; i++)
          strike->execute();
        // The expected value is written with 0.133333, the rounded step per rank, and so comes to
        // 1.399999 rather than a full 1.4.
        return s.background("windfury")->base_multiplier;
      },
      1 + 0.133333 * 3 },
    // after a proc at 0 no strike rolls again before 3 s
    { "Windfury Weapon: 3 s between procs",
      { main_axe },
      {},
      [](shaman_terms_t& s) {
        s.build("windfury_weapon")->execute();
        action_t* strike = s.build("stormstrike");
        proc_t* procs = s.player->get_proc("windfury");
        // These strikes all happen at time 0, so the first proc, and with it the start of the
        // waiting time, is at 0. The moment found below is then the length of the wait itself.
        for (int i = 0; i < 100 && procs->count == 0; i++)
          strike->execute();
        const rng_t* stream = s.player->get_rng("windfury_weapon");
        // Rolls are counted instead of procs. The first roll after the wait fails four times in
        // five, so waiting for a second proc would give a random and mostly later time.
        double rolls = stream->roll_count;
        // The strike is tried every quarter second up to 10 s. During the wait it adds no roll,
        // and the first strike that does gives the answer. Quarters are exact in binary, so the
        // time comes out as exactly 3 without rounding error.
        return s.first_time(0.25, 10, 0.25, [&] {
          strike->execute();
          return stream->roll_count > rolls;
        });
      },
      3 },
    // 211 x (1 + 0.1 x 3) on the main hand
    { "Elemental Weapons rank 3: Flametongue Weapon's spell power x1.3",
      { main_axe, "elemental_weapons=3" },
      {},
      [](shaman_terms_t& s) {
        double before = s.player->composite_spell_power(SCHOOL_FIRE);
        // weapon=main keeps the imbue to one hand, so its spell power is counted once: 211 x 1.3 =
        // 274.3. The subtraction removes any spell power the shaman had before.
        s.build("flametongue_weapon", "weapon=main")->execute();
        return s.player->composite_spell_power(SCHOOL_FIRE) - before;
      },
      211 * 1.3 },
    // 2 a minute a rank: 2 x 1 x 2.6 / 60, x 1.2 with the tier-8 four-piece
    { "Maelstrom Weapon rank 1: 2 procs a minute",
      { main_axe, "maelstrom_weapon=1" },
      {},
      [](shaman_terms_t& s) {
        s.build("stormstrike")->execute();
        // A chance given per minute grows with weapon speed: 2 x 2.6 / 60 is about 0.0867 for this
        // axe, and a slower weapon would ask for more.
        return asked_chance(s.player, "maelstrom_weapon");
      },
      2 * 2.6 / 60 },
    { "Tier 8 four-piece enhancement: Maelstrom Weapon x1.2",
      { main_axe, "dual_wield=1", "maelstrom_weapon=1", "tier8_4pc=1" },
      {},
      [](shaman_terms_t& s) {
        // dual_wield=1 matters even without a second weapon. The rows that set tier8_4pc=1 alone
        // read the elemental bonus, and with dual_wield=1 the same flag gives the enhancement one.
        // Here the chance becomes 0.0867 x 1.2 = 0.104.
        s.build("stormstrike")->execute();
        return asked_chance(s.player, "maelstrom_weapon");
      },
      2 * 2.6 / 60 * 1.2 },
    { "Maelstrom Weapon: 30 s",
      { main_axe, "maelstrom_weapon=5" },
      {},
      [](shaman_terms_t& s) {
        action_t* strike = s.build("stormstrike");
        // Five ranks are taken only to reach a stack quickly, at 13/30 a strike. The clock doesn't
        // move between strikes, so it makes no difference to the due time which of them succeeds.
        for (int i = 0; i < 100 && due_time_of(s.sim, "Maelstrom Weapon Expiration") < 0; i++)
          strike->execute();
        return due_time_of(s.sim, "Maelstrom Weapon Expiration");
      },
      30 },
    // nature spells x1.28 after a landed Stormstrike
    { "Glyph of Stormstrike: Nature Vulnerability 28%",
      { main_axe, "glyphs=stormstrike" },
      {},
      [](shaman_terms_t& s) {
        action_t* bolt = s.build("lightning_bolt");
        // The bolt is only asked for its multiplier and never cast, so it uses up none of the
        // debuff's charges.
        double before = s.multiplier(bolt);
        s.build("stormstrike")->execute();
        return s.multiplier(bolt) / before;
      },
      1.28 },
    { "Nature Vulnerability: four charges",
      { main_axe },
      {},
      [](shaman_terms_t& s) {
        s.build("stormstrike")->execute();
        action_t* bolt = s.build("lightning_bolt");
        double bolts = 0;
        // The pending expiration event stands for the debuff: once the last charge is spent the
        // event is gone and its due time turns negative. Time stays at 0, well short of the 12 s
        // duration, so only spent charges can end the loop. The limit of 10 lets a wrong count
        // show instead of looping forever.
        while (bolts < 10 && due_time_of(s.sim, "Nature Vulnerability Expiration") > 0)
        {
          bolt->execute();
          bolts++;
        }
        return bolts;
      },
      4 },
    { "Nature Vulnerability: 12 s",
      { main_axe },
      {},
      [](shaman_terms_t& s) {
        s.build("stormstrike")->execute();
        return due_time_of(s.sim, "Nature Vulnerability Expiration");
      },
      12 },
    { "Unleashed Rage: 10 s",
      { main_axe, "unleashed_rage=1" },
      {},
      [](shaman_terms_t& s) {
        s.crit(true);
        s.build("stormstrike")->execute();
        return due_time_of(s.sim, "Unleashed Rage Expiration");
      },
      10 },
    // two ranks make the roll certain: 0.2 x 4396
    { "Improved Stormstrike: a fifth of base mana",
      { main_axe, "improved_stormstrike=2" },
      {},
      [](shaman_terms_t& s) {
        s.build("stormstrike")->execute();
        gain_t* g = s.player->get_gain("improved_stormstrike");
        // The strike returns 879.2 mana, of which some or all may not fit into the pool, so the
        // overflow is added to what was really gained.
        return g->actual + g->overflow;
      },
      0.2 * BASE_MANA },
    { "Tier 8 two-piece enhancement: Stormstrike x1.2",
      { main_axe, "dual_wield=1", "tier8_2pc=1" },
      {},
      [](shaman_terms_t& s) { return s.build("stormstrike")->base_multiplier; },
      1.2 },
    { "Tier 8 two-piece enhancement: Lava Lash x1.2",
      { main_axe, off_axe, "dual_wield=1", "tier8_2pc=1" },
      {},
      [](shaman_terms_t& s) { return s.build("lava_lash")->base_multiplier; },
      1.2 },
    { "Lava Lash: x1.25 with Flametongue on the off hand",
      { main_axe, off_axe, "dual_wield=1" },
      {},
      [](shaman_terms_t& s) {
        action_t* lash = s.build("lava_lash");
        double before = s.multiplier(lash);
        // No weapon= is given, unlike in the spell power row, because Lava Lash looks at the off
        // hand's imbue. With weapon=main the multiplier would stay as it was.
        s.build("flametongue_weapon")->execute();
        return s.multiplier(lash) / before;
      },
      1.25 },
    // mana of 30% (15% from 3.2.0) of the strike's attack power
    { "Shamanistic Rage: a landed strike returns 30% of attack power",
      { main_axe },
      {},
      [](shaman_terms_t& s) {
        // Calling execute() directly passes over the ready() check, which would refuse at this
        // level of mana. The effect has to be running before the strike that is to return mana.
        s.build("shamanistic_rage")->execute();
        action_t* strike = s.build("stormstrike");
        strike->execute();
        gain_t* g = s.player->get_gain("shamanistic_rage");
        // The divisor is the attack power the strike itself worked with, so it is read after the
        // strike has been executed. A strike with 1000 attack power returns 300 mana, giving 0.3.
        return (g->actual + g->overflow) / strike->player_attack_power;
      },
      0.3 },
    { "Shamanistic Rage from 3.2.0: 15%",
      { main_axe },
      { "patch=3.2.0" },
      [](shaman_terms_t& s) {
        s.build("shamanistic_rage")->execute();
        action_t* strike = s.build("stormstrike");
        strike->execute();
        gain_t* g = s.player->get_gain("shamanistic_rage");
        // The same steps as in the row above, with only the patch setting changed, so the two rows
        // together show that the value depends on the version: 150 mana for 1000 attack power.
        return (g->actual + g->overflow) / strike->player_attack_power;
      },
      0.15 },
    { "Windfury Weapon: a 20% chance on a landed attack",
      { main_axe },
      {},
      [](shaman_terms_t& s) {
        s.build("windfury_weapon")->execute();
        s.build("stormstrike")->execute();
        return asked_chance(s.player, "windfury_weapon");
      },
      0.2 },
    // 0.01 x 3
    { "Elemental Precision rank 3: Flametongue Weapon's hit + 3%",
      { main_axe, "elemental_precision=3" },
      {},
      [](shaman_terms_t& s) {
        s.build("flametongue_weapon")->execute();
        // The landed strike comes before the lookup, as it is what sets off the imbue's own
        // attack. The talent is then read on that attack and not on the strike.
        s.build("stormstrike")->execute();
        return s.background("flametongue")->base_hit;
      },
      0.03 },
    // twenty strikes roll some eight stacks (13/30 a strike); "maelstrom=N"
    // is ready up to the cap
    { "Maelstrom Weapon: five stacks at most",
      { main_axe, "maelstrom_weapon=5" },
      {},
      [](shaman_terms_t& s) {
        action_t* strike = s.build("stormstrike");
        for (int i = 0; i < 20; i++)
          strike->execute();
        // The strikes have spent mana, and ready() also refuses a spell that can't be paid for.
        // Filling the pool leaves the number of stacks as the only thing that decides.
        s.player->resource_current[RESOURCE_MANA] = s.player->resource_max[RESOURCE_MANA];
        double most = 0;
        // The counts are tried in rising order and the last one that is ready is kept. Going on to
        // 8 lets a higher cap show up: with five stacks held, 1 to 5 are ready, 6 to 8 are not,
        // and the result is 5.
        for (int n = 1; n <= 8; n++)
          if (s.build("lightning_bolt", "maelstrom=" + std::to_string(n))->ready())
            most = n;
        return most;
      },
      5 },
    { "Totem of Indomitability: 10 s",
      { main_axe, off_axe, "dual_wield=1", "totem=totem_of_indomitability" },
      {},
      [](shaman_terms_t& s) {
        s.build("lava_lash")->execute();
        return due_time_of(s.sim, "Indomitability Expiration");
      },
      10 },
    { "Totem of Dueling: 60 haste rating after Stormstrike",
      { main_axe, "totem=totem_of_dueling" },
      {},
      [](shaman_terms_t& s) {
        double before = s.player->haste_rating;
        s.build("stormstrike")->execute();
        // The relic adds haste rating to the player itself, so the plain field is compared before
        // and after the strike. The row checks the rating and not the speed that results from it.
        return s.player->haste_rating - before;
      },
      60 },
    { "Totem of Dueling: 6 s",
      { main_axe, "totem=totem_of_dueling" },
      {},
      [](shaman_terms_t& s) {
        s.build("stormstrike")->execute();
        return due_time_of(s.sim, "Totem of Dueling Expiration");
      },
      6 },
    // a crit's Flurry: 2.6 s / (1 + 0.05 x (5 + 1))
    { "Tier 7 four-piece enhancement: Flurry one rank more",
      { main_axe, "dual_wield=1", "flurry=5", "tier7_4pc=1" },
      {},
      [](shaman_terms_t& s) {
        s.build("auto_attack");
        s.crit(true);
        s.build("stormstrike")->execute();
        // Six steps of 5% make 2.6 / 1.3 = 2.0 s, against 2.08 s for the five ranks alone. As with
        // the other sets, dual_wield=1 picks the enhancement bonus.
        return s.background("melee_main_hand")->execute_time();
      },
      2.0 },
    // 0.5 x 1
    { "Improved Stormstrike rank 1: a 50% chance",
      { main_axe, "improved_stormstrike=1" },
      {},
      [](shaman_terms_t& s) {
        s.build("stormstrike")->execute();
        // Rank 1 is used because its chance is still uncertain: 0.5 a rank reaches 1 at rank 2,
        // where the chance no longer tells how much a single rank gives.
        return asked_chance(s.player, "improved_stormstrike");
      },
      0.5 },
    // with a Flametongue imbue on the off hand: x(1.25 + 0.1)
    { "Glyph of Lava Lash: x1.35 with Flametongue",
      { main_axe, off_axe, "dual_wield=1", "glyphs=lava_lash" },
      {},
      [](shaman_terms_t& s) {
        action_t* lash = s.build("lava_lash");
        double before = s.multiplier(lash);
        s.build("flametongue_weapon")->execute();
        // The glyph's 0.1 is added to the 0.25 before multiplying. Were it a factor of its own,
        // the result would be 1.25 x 1.1 = 1.375, so this row also pins how the two combine.
        return s.multiplier(lash) / before;
      },
      1.35 },

    // --- cooldowns and shields ---
    // 0.26 x 4396 x (1 - 0.02 x 3)
    { "Mental Quickness rank 3: Bloodlust 6% cheaper",
      { "mental_quickness=3" },
      {},
      [](shaman_terms_t& s) { return s.build("bloodlust")->cost(); },
      0.26 * BASE_MANA * 0.94 },
    // three charges and two a rank, spent one a discharge (6% a landed strike)
    { "Static Shock rank 3: Lightning Shield holds 9 charges",
      { main_axe, "static_shock=3" },
      {},
      [](shaman_terms_t& s) {
        s.build("lightning_shield")->execute();
        const stats_t* charges = find_stats(s.player, "lightning_shield");
        // The count is taken after the shield has been cast, so anything the cast itself recorded
        // under this name is left out and only the discharges that follow are counted.
        double before = charges->num_executes;
        action_t* strike = s.build("stormstrike");
        // At 6% a strike, 2000 strikes would set off about 120 discharges if the charges had no
        // limit. The shield is thus certain in practice to run dry, and the count stops at 3 + 2 x
        // 3 = 9.
        for (int i = 0; i < 2000; i++)
        {
          strike->execute();
          // Mana is refilled after each strike so that the cost of 2000 strikes doesn't drain the
          // pool.
          s.player->resource_current[RESOURCE_MANA] = s.player->resource_max[RESOURCE_MANA];
        }
        return charges->num_executes - before;
      },
      9 },
    { "Static Shock rank 3: a 6% chance on a landed strike",
      { main_axe, "static_shock=3" },
      {},
      [](shaman_terms_t& s) {
        // The shield must be up before the strike, as Static Shock has nothing to discharge
        // without it. The chance is 0.02 a rank, so 0.06 at rank 3.
        s.build("lightning_shield")->execute();
        s.build("stormstrike")->execute();
        return asked_chance(s.player, "static_shock");
      },
      0.06 },
    { "Shamanistic Rage: not ready at exactly 10% mana",
      {},
      {},
      [](shaman_terms_t& s) { return s.rage_ready_at(0.1); },
      0 },
    { "Shamanistic Rage: ready just below 10% mana",
      {},
      {},
      [](shaman_terms_t& s) { return s.rage_ready_at(0.0999); },
      1 },
    { "Shamanistic Rage: 15 s",
      {},
      {},
      [](shaman_terms_t& s) {
        s.build("shamanistic_rage")->execute();
        return due_time_of(s.sim, "Shamanistic Rage Expiration");
      },
      15 },
    // Lightning Shield's charge: hit 0.01 x 3; x(1 + 0.05 x 3); x(1 + 0.1)
    { "Elemental Precision rank 3: Lightning Shield's hit + 3%",
      { "elemental_precision=3" },
      {},
      [](shaman_terms_t& s) {
        // Building the shield is enough, without casting it: that creates the charge's attack,
        // which goes by the same name. The talents and bonuses sit on that attack, so it is
        // fetched with background() and the built action is dropped.
        s.build("lightning_shield");
        return s.background("lightning_shield")->base_hit;
      },
      0.03 },
    { "Improved Shields rank 3: Lightning Shield x1.15",
      { "improved_shields=3" },
      {},
      [](shaman_terms_t& s) {
        s.build("lightning_shield");
        return s.background("lightning_shield")->base_multiplier;
      },
      1.15 },
    { "Tier 7 two-piece enhancement: Lightning Shield x1.1",
      { "dual_wield=1", "tier7_2pc=1" },
      {},
      [](shaman_terms_t& s) {
        // tier7_2pc=1 alone gives the elemental bonus, the cheaper Lightning Bolt checked earlier.
        // dual_wield=1 turns it into the enhancement bonus on the shield.
        s.build("lightning_shield");
        return s.background("lightning_shield")->base_multiplier;
      },
      1.1 },
    { "Glyph of Lightning Shield: x1.2",
      { "glyphs=lightning_shield" },
      {},
      [](shaman_terms_t& s) {
        s.build("lightning_shield");
        return s.background("lightning_shield")->base_multiplier;
      },
      1.2 },
    // 1 + 0.2 x 5
    { "Elemental Fury rank 5: Lightning Shield's crit bonus x2",
      { "elemental_fury=5" },
      {},
      [](shaman_terms_t& s) {
        s.build("lightning_shield");
        // The multiplier applies to the extra damage of a crit and starts at 1, so five ranks of
        // 0.2 double that extra part and not the whole hit.
        return s.background("lightning_shield")->base_crit_bonus_multiplier;
      },
      2.0 },
    { "Shamanistic Rage from 3.2.0: every 60 s",
      {},
      { "patch=3.2.0" },
      [](shaman_terms_t& s) { return s.build("shamanistic_rage")->cooldown; },
      60 },
  };
  // The table has no written length, so a row added anywhere in it is checked without a change
  // here.
  expect_terms(rows);
}
