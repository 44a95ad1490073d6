// Every shaman ability's and the spirit wolf's fixed settings, one row
// each: its cast, cooldown, cost, ticks and their interval, the time its
// effect or pet lasts, and what each of its own options does when not
// given, read on a plain level-80 shaman at the start of a fight with the
// game's value beside it; then every row of the rank tables, read at the
// level that picks it.
//
// A cooldown is the one an execution starts, ticks are the ones a lone
// execution brings (the clock following its pending tick), an effect's
// length the due time of its end or how long the pet stays out.  Talents
// the abilities need are given on their rows; the weapon strikes get axes.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Item options shared by the rows that need a weapon. The 2.6 in the text is the swing time that
// the melee_main_hand row expects back, so a different speed here changes that row too.
const std::string main_axe = "main_hand=axe,weapon=axe_2.6speed_200dps";
// The rows that wear this second axe also give dual_wield=1, because auto_attack is refused to a
// shaman with two weapons and no such talent.
const std::string off_axe = "off_hand=axe2,weapon=axe_2.6speed_200dps";

// Fixes the class to shaman and the player's name to S, leaving just the two option lists open.
// That is the shape the row type, the rank check and the proc test below rely on when they name
// this type.
struct shaman_fight_t : public settings_fight_t
{
  // Player options come first and simulation options second, as in { "natures_swiftness=1" }
  // beside { "patch=3.2.0" }. Both lists have the same type, so swapping them still compiles.
  shaman_fight_t(const std::vector<std::string>& options,
                 const std::vector<std::string>& sim_options)
    : settings_fight_t("shaman", options, sim_options, "S")
  {
  }
};

using row_t = terms_row_t<shaman_fight_t>;

}  // namespace

// Reads each setting from a live action instead of from the tables behind it, so a wrong
// constructor value, a wrong default option or a wrong patch switch shows up as one labelled row.
// A setting that depends on level, patch or combat state gets one row for each case, such as
// Strength of Earth at 300 mana and, with level=64, at 275.
TEST(shaman_settings, every_ability_and_the_wolf)
{
  // A row holds its label, the player options, the simulation options, a function that takes the
  // fight and returns the measured number, and the expected number. A sixth value, given on the
  // Mana Tide tick row and on the row for how long the wolf stays out, sets that row's own
  // tolerance.
  const row_t rows[] = {
    // --- nukes and shocks ---
    { "lightning_bolt: 2.5 s cast",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("lightning_bolt")->execute_time(); },
      2.5 },
    { "lightning_bolt: no cooldown",
      {},
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("lightning_bolt")); },
      0 },
    { "lightning_bolt: 10% of base mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.cost_share("lightning_bolt"); },
      0.1 },
    // maelstrom 0 and ss_wait off: ready with no Maelstrom Weapon stack and
    // no Nature Vulnerability
    { "lightning_bolt: maelstrom 0, ss_wait 0",
      {},
      {},
      [](shaman_fight_t& f) { return (double)f.build("lightning_bolt")->ready(); },
      1 },
    { "chain_lightning: 2 s cast",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("chain_lightning")->execute_time(); },
      2 },
    { "chain_lightning: 6 s cooldown",
      {},
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("chain_lightning")); },
      6 },
    { "chain_lightning: 26% of base mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.cost_share("chain_lightning"); },
      0.26 },
    // lvb_cd< 0 and maelstrom 0: ready while lava burst cools down
    { "chain_lightning: lvb_cd< 0, maelstrom 0",
      {},
      {},
      [](shaman_fight_t& f) {
        // Starts Lava Burst's 8 s cooldown first. Without this step Lava Burst would be ready and
        // the row could not tell whether an lvb_cd option left out really puts no condition on
        // Chain Lightning.
        f.build("lava_burst")->execute();
        // Rows compare numbers, so a ready action is cast to 1 and one that is held back to 0.
        return (double)f.build("chain_lightning")->ready();
      },
      1 },
    { "lava_burst: 2 s cast",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("lava_burst")->execute_time(); },
      2 },
    { "lava_burst: 8 s cooldown",
      {},
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("lava_burst")); },
      8 },
    { "lava_burst: 10% of base mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.cost_share("lava_burst"); },
      0.1 },
    // flame_shock off and max_ticks_consumed 0: ready without flame shock
    { "lava_burst: flame_shock 0, max_ticks_consumed 0",
      {},
      {},
      [](shaman_fight_t& f) { return (double)f.build("lava_burst")->ready(); },
      1 },
    { "thunderstorm: 45 s cooldown",
      { "thunderstorm=1" },
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("thunderstorm")); },
      45 },
    { "thunderstorm: free",
      { "thunderstorm=1" },
      {},
      [](shaman_fight_t& f) { return f.build("thunderstorm")->cost(); },
      0 },
    { "earth_shock: instant",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("earth_shock")->execute_time(); },
      0 },
    { "earth_shock: 6 s cooldown",
      {},
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("earth_shock")); },
      6 },
    { "earth_shock: 18% of base mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.cost_share("earth_shock"); },
      0.18 },
    { "earth_shock: ss_wait 0",
      {},
      {},
      [](shaman_fight_t& f) { return (double)f.build("earth_shock")->ready(); },
      1 },
    // the shocks share one cooldown
    { "earth_shock: holds flame_shock back for its 6 s",
      {},
      {},
      [](shaman_fight_t& f) {
        // Flame Shock is built before Earth Shock runs and kept by pointer, so the polling below
        // asks the same action each time.
        action_t* flame = f.build("flame_shock");
        // Only Earth Shock is executed. Any wait seen on Flame Shock therefore comes from the
        // shared cooldown and not from one of its own.
        f.build("earth_shock")->execute();
        // Looks between 0 and 10 s in steps of 0.5 s for the first moment Flame Shock is ready.
        // The expected 6 falls exactly on a step (the twelfth) and well before the limit; a
        // cooldown that is no multiple of 0.5 would need a finer step.
        return f.first_time(0, 10, 0.5, [flame] { return flame->ready(); });
      },
      6 },
    { "flame_shock: instant",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("flame_shock")->execute_time(); },
      0 },
    { "flame_shock: 4 ticks", {}, {}, [](shaman_fight_t& f) { return f.ticks("flame_shock"); }, 4 },
    { "flame_shock: 3 s apart",
      {},
      {},
      [](shaman_fight_t& f) { return f.last_tick("flame_shock"); },
      12 },
    { "flame_shock: 6 s cooldown",
      {},
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("flame_shock")); },
      6 },
    { "flame_shock: 17% of base mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.cost_share("flame_shock"); },
      0.17 },
    { "frost_shock: instant",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("frost_shock")->execute_time(); },
      0 },
    { "frost_shock: 6 s cooldown",
      {},
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("frost_shock")); },
      6 },
    { "frost_shock: 18% of base mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.cost_share("frost_shock"); },
      0.18 },
    { "wind_shock: 6 s cooldown",
      {},
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("wind_shock")); },
      6 },
    { "wind_shock: off the global cooldown",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("wind_shock")->gcd(); },
      0 },
    { "wind_shock: 9% of base mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.cost_share("wind_shock"); },
      0.09 },

    // --- totems ---
    { "searing_totem: 24 ticks",
      {},
      {},
      [](shaman_fight_t& f) { return f.ticks("searing_totem"); },
      24 },
    { "searing_totem: 2.5 s apart",
      {},
      {},
      [](shaman_fight_t& f) { return f.last_tick("searing_totem"); },
      60 },
    { "searing_totem: 7% of base mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.cost_share("searing_totem"); },
      0.07 },
    // none before the first harmful action, a second after it
    { "searing_totem: no global cooldown out of combat",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("searing_totem")->gcd(); },
      0 },
    { "searing_totem: a 1 s global cooldown in combat",
      {},
      {},
      [](shaman_fight_t& f) {
        // The bolt is the harmful action that puts the shaman in combat. Leave it out and the row
        // measures the same thing as the one before it, which expects 0.
        f.build("lightning_bolt")->execute();
        // The totem is asked for its global cooldown after the bolt, since the answer depends on
        // the combat state at the moment of the call: 0 before, 1 after.
        return f.build("searing_totem")->gcd();
      },
      1 },
    { "magma_totem: 10 ticks",
      {},
      {},
      [](shaman_fight_t& f) { return f.ticks("magma_totem"); },
      10 },
    { "magma_totem: 2 s apart",
      {},
      {},
      [](shaman_fight_t& f) { return f.last_tick("magma_totem"); },
      20 },
    { "magma_totem: 27% of base mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.cost_share("magma_totem"); },
      0.27 },
    { "totem_of_wrath: 400 mana",
      { "totem_of_wrath=1" },
      {},
      [](shaman_fight_t& f) { return f.build("totem_of_wrath")->cost(); },
      400 },
    { "totem_of_wrath: 300 s",
      { "totem_of_wrath=1" },
      {},
      [](shaman_fight_t& f) { return f.lasts("totem_of_wrath", "Totem of Wrath Expiration"); },
      300 },
    { "flametongue_totem: 11% of base mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.cost_share("flametongue_totem"); },
      0.11 },
    { "flametongue_totem: 300 s",
      {},
      {},
      [](shaman_fight_t& f) {
        // The effect's end is found by the name of its event, so this text has to match the name
        // the totem gives its expiration. The fight starts at 0, which makes the due time of that
        // event equal to the length, here 300.
        return f.lasts("flametongue_totem", "Flametongue Totem Expiration");
      },
      300 },
    { "windfury_totem: 275 mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("windfury_totem")->cost(); },
      275 },
    { "windfury_totem: 300 s",
      {},
      {},
      [](shaman_fight_t& f) { return f.lasts("windfury_totem", "Windfury Totem Expiration"); },
      300 },
    { "wrath_of_air_totem: 320 mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("wrath_of_air_totem")->cost(); },
      320 },
    { "wrath_of_air_totem: 300 s",
      {},
      {},
      [](shaman_fight_t& f) {
        // The event name is spelled with a small "of", unlike the action keyword with its
        // underscores; renaming the event means changing this text as well.
        return f.lasts("wrath_of_air_totem", "Wrath of Air Totem Expiration");
      },
      300 },
    { "strength_of_earth_totem: 300 mana from level 65",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("strength_of_earth_totem")->cost(); },
      300 },
    { "strength_of_earth_totem: 275 mana below it",
      { "level=64" },
      {},
      [](shaman_fight_t& f) { return f.build("strength_of_earth_totem")->cost(); },
      275 },
    { "strength_of_earth_totem: 300 s",
      {},
      {},
      [](shaman_fight_t& f) {
        // Measures the totem's own end. The length is the same at each rank tested here or not at
        // all: this row runs at level 80, while the level-64 row above looks at the cost alone.
        return f.lasts("strength_of_earth_totem", "Strength of Earth Totem Expiration");
      },
      300 },
    { "mana_spring_totem: 120 mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("mana_spring_totem")->cost(); },
      120 },
    { "mana_tide_totem: 320 mana",
      { "mana_tide_totem=1" },
      {},
      [](shaman_fight_t& f) { return f.build("mana_tide_totem")->cost(); },
      320 },
    { "mana_tide_totem: 300 s cooldown",
      { "mana_tide_totem=1" },
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("mana_tide_totem")); },
      300 },
    { "mana_tide_totem: 4 ticks",
      { "mana_tide_totem=1" },
      {},
      [](shaman_fight_t& f) {
        // Called for its effect on the clock: it plays the totem's ticks through, and the times it
        // reports are dropped.
        f.tick_times(f.build("mana_tide_totem"));
        // What is compared is the clock after the last tick and not a count: four ticks 3 s apart
        // end at 4 x 3 = 12. A change of either the number or the interval moves this value, and
        // the row allows 1e-5 around it.
        return f.sim.current_time;
      },
      12,
      1e-5 },

    // --- melee, strikes and imbues ---
    { "auto_attack: off the global cooldown",
      { main_axe },
      {},
      [](shaman_fight_t& f) { return f.build("auto_attack")->gcd(); },
      0 },
    { "melee_main_hand: the weapon's 2.6 s swing",
      { main_axe },
      {},
      [](shaman_fight_t& f) {
        // The swing is a background action that no action list names; auto_attack is what sets it
        // going, so it has to run before the swing is looked at.
        f.build("auto_attack")->execute();
        // With no haste on this plain shaman the swing takes the axe's own 2.6 s. A haste effect
        // added to the default fight would shorten it and fail the row.
        return f.background("melee_main_hand")->execute_time();
      },
      2.6 },
    { "stormstrike: 8 s cooldown",
      { main_axe },
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("stormstrike")); },
      8 },
    { "stormstrike: 8% of base mana",
      { main_axe },
      {},
      [](shaman_fight_t& f) { return f.cost_share("stormstrike"); },
      0.08 },
    { "lava_lash: 6 s cooldown",
      { main_axe, off_axe, "dual_wield=1" },
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("lava_lash")); },
      6 },
    { "lava_lash: 4% of base mana",
      { main_axe, off_axe, "dual_wield=1" },
      {},
      [](shaman_fight_t& f) { return f.cost_share("lava_lash"); },
      0.04 },
    { "windfury_weapon, flametongue_weapon: off the global cooldown",
      { main_axe },
      {},
      [](shaman_fight_t& f) {
        // One row covers both imbues by adding their global cooldowns. Neither can be negative, so
        // the sum is 0 just when both are 0; a failure does not tell which of the two changed.
        return f.build("windfury_weapon")->gcd() + f.build("flametongue_weapon")->gcd();
      },
      0 },
    // weapon left empty: both hands
    { "windfury_weapon: weapon both",
      { main_axe, off_axe, "dual_wield=1" },
      {},
      [](shaman_fight_t& f) {
        // Built without a weapon option on purpose, as the default choice of hands is what the row
        // is about. Both axes must be worn for the off hand to count.
        f.build("windfury_weapon")->execute();
        // Gives 1 when both weapons carry the imbue and 0 when either lacks it, so an imbue that
        // reached the main hand alone would fail.
        return (double)(f.player->main_hand_weapon.buff_type == WINDFURY &&
                        f.player->off_hand_weapon.buff_type == WINDFURY);
      },
      1 },
    { "flametongue_weapon: weapon both",
      { main_axe, off_axe, "dual_wield=1" },
      {},
      [](shaman_fight_t& f) {
        // Flametongue has a row of its own because the default hand is an option of each imbue
        // action, and Windfury's result says nothing about this one.
        f.build("flametongue_weapon")->execute();
        // The mark is compared with FLAMETONGUE itself, so a weapon left bare or carrying Windfury
        // gives 0.
        return (double)(f.player->main_hand_weapon.buff_type == FLAMETONGUE &&
                        f.player->off_hand_weapon.buff_type == FLAMETONGUE);
      },
      1 },

    // --- cooldowns and shields ---
    { "bloodlust: 300 s cooldown",
      {},
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("bloodlust")); },
      300 },
    { "bloodlust: 26% of base mana",
      {},
      {},
      [](shaman_fight_t& f) { return f.cost_share("bloodlust"); },
      0.26 },
    { "bloodlust: 40 s",
      {},
      {},
      [](shaman_fight_t& f) { return f.lasts("bloodlust", "Bloodlust Expiration"); },
      40 },
    { "elemental_mastery: 180 s cooldown",
      { "elemental_mastery=1" },
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("elemental_mastery")); },
      180 },
    { "elemental_mastery: off the global cooldown",
      { "elemental_mastery=1" },
      {},
      [](shaman_fight_t& f) { return f.build("elemental_mastery")->gcd(); },
      0 },
    { "elemental_mastery: 15 s",
      { "elemental_mastery=1" },
      {},
      [](shaman_fight_t& f) {
        // The 15 s is how long the buff stays, read from its expiration event; the 180 s in the
        // row further up is the wait between two uses.
        return f.lasts("elemental_mastery", "Elemental Mastery Expiration");
      },
      15 },
    { "natures_swiftness: 180 s cooldown before 3.2.0",
      { "natures_swiftness=1" },
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("natures_swiftness")); },
      180 },
    { "natures_swiftness: 120 s from 3.2.0",
      { "natures_swiftness=1" },
      { "patch=3.2.0" },
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("natures_swiftness")); },
      120 },
    { "natures_swiftness: off the global cooldown",
      { "natures_swiftness=1" },
      {},
      [](shaman_fight_t& f) { return f.build("natures_swiftness")->gcd(); },
      0 },
    { "lightning_shield: free",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("lightning_shield")->cost(); },
      0 },
    { "water_shield: off the global cooldown",
      {},
      {},
      [](shaman_fight_t& f) { return f.build("water_shield")->gcd(); },
      0 },
    { "shamanistic_rage: 120 s cooldown before 3.2.0",
      {},
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("shamanistic_rage")); },
      120 },
    { "shamanistic_rage: 60 s from 3.2.0",
      {},
      { "patch=3.2.0" },
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("shamanistic_rage")); },
      60 },
    { "shamanistic_rage: 15 s",
      {},
      {},
      [](shaman_fight_t& f) { return f.lasts("shamanistic_rage", "Shamanistic Rage Expiration"); },
      15 },

    // --- the spirit wolf ---
    { "spirit_wolf: 180 s cooldown",
      { "feral_spirit=1" },
      {},
      [](shaman_fight_t& f) { return f.cooldown_after(f.build("spirit_wolf")); },
      180 },
    { "spirit_wolf: off the global cooldown",
      { "feral_spirit=1" },
      {},
      [](shaman_fight_t& f) { return f.build("spirit_wolf")->gcd(); },
      0 },
    { "spirit_wolf: 12% of maximum mana",
      { "feral_spirit=1" },
      {},
      [](shaman_fight_t& f) {
        // The wolf is priced by maximum mana, so the cost is divided by the player's full pool
        // instead of going through cost_share, which serves the base mana rows. With a pool of
        // 10000, a cost of 1200 gives 0.12.
        return f.build("spirit_wolf")->cost() / f.player->resource_max[RESOURCE_MANA];
      },
      0.12 },
    // trigger 0: ready at full health of the target
    { "spirit_wolf: trigger 0",
      { "feral_spirit=1" },
      {},
      [](shaman_fight_t& f) { return (double)f.build("spirit_wolf")->ready(); },
      1 },
    { "spirit_wolf: out for 45 s",
      { "feral_spirit=1" },
      {},
      [](shaman_fight_t& f) {
        // Summons the wolf; until then there is no time out to measure.
        f.build("spirit_wolf")->execute();
        // The pet bears the same name as the action that summons it. The pointer is used while the
        // fight f is still alive, since the function returns the result before f goes away.
        pet_t* wolf = f.player->find_pet("spirit_wolf");
        // Measures how long the wolf stays awake from the summoning on, sleeping being the flag
        // that tells a dismissed pet. The row's tolerance of 0.011 lets a reading of 44.99 or
        // 45.01 pass.
        return time_held(f.sim, [wolf] { return !wolf->sleeping; });
      },
      45,
      0.011 },
    { "wolf_melee: a 1.5 s swing",
      { "feral_spirit=1" },
      {},
      [](shaman_fight_t& f) {
        // The wolf's swing is read in the state it has after a real summoning, so the summoning
        // comes first.
        f.build("spirit_wolf")->execute();
        // The swing belongs to the pet, so the pet is passed as the second argument; the
        // melee_main_hand row leaves that argument out and finds the shaman's own.
        return f.background("wolf_melee", f.player->find_pet("spirit_wolf"))->execute_time();
      },
      1.5 },
  };
  // Building the table runs none of the functions in it, they are just stored. The measuring
  // starts with this call, which knows the fight type from the rows themselves.
  expect_terms(rows);
}

// Pins the rank tables number by number. The damage worked out by hand in the end-to-end tests
// starts from the same rows, for example 715 to 815 for Lightning Bolt, so a changed rank shows up
// in both places.
TEST(shaman_settings, every_rank_row)
{
  // The columns are the action, the player level, the lowest and highest direct damage, the damage
  // of one tick, and the cost. A cost below 1 is a share of base mana and a larger one is flat
  // mana: Lightning Bolt costs 0.1 of base mana at level 73 and 330 mana at level 67. The two fire
  // totems keep their damage in the lowest and highest columns, with 0 as tick damage.
  const rank_row_t rows[] = {
    { "lightning_bolt", 79, 715, 815, 0, 0.1 },
    { "lightning_bolt", 73, 595, 679, 0, 0.1 },
    { "lightning_bolt", 67, 563, 643, 0, 330 },
    { "lightning_bolt", 62, 495, 565, 0, 300 },
    { "lightning_bolt", 56, 419, 467, 0, 265 },
    { "lightning_bolt", 50, 347, 389, 0, 230 },
    { "lightning_bolt", 44, 282, 316, 0, 195 },
    { "chain_lightning", 80, 973, 1111, 0, 0.26 },
    { "chain_lightning", 74, 806, 920, 0, 0.26 },
    { "chain_lightning", 70, 734, 838, 0, 760 },
    { "chain_lightning", 63, 603, 687, 0, 650 },
    { "chain_lightning", 56, 493, 551, 0, 550 },
    { "lava_burst", 80, 1192, 1518, 0, 0.1 },
    { "lava_burst", 75, 1012, 1290, 0, 0.1 },
    { "earth_shock", 79, 849, 895, 0, 0.18 },
    { "earth_shock", 74, 723, 761, 0, 0.18 },
    { "earth_shock", 69, 658, 692, 0, 535 },
    { "earth_shock", 60, 517, 545, 0, 450 },
    { "earth_shock", 48, 359, 381, 0, 345 },
    { "flame_shock", 80, 500, 500, 139, 0.17 },
    { "flame_shock", 75, 425, 425, 119, 0.17 },
    { "flame_shock", 70, 377, 377, 105, 500 },
    { "flame_shock", 60, 309, 309, 86, 450 },
    { "frost_shock", 78, 802, 848, 0, 0.18 },
    { "frost_shock", 73, 681, 719, 0, 0.18 },
    { "frost_shock", 68, 640, 676, 0, 525 },
    { "frost_shock", 58, 486, 514, 0, 430 },
    { "frost_shock", 46, 333, 353, 0, 325 },
    { "searing_totem", 80, 90, 120, 0, 0.07 },
    { "searing_totem", 75, 77, 103, 0, 0.07 },
    { "searing_totem", 71, 68, 92, 0, 0.07 },
    { "searing_totem", 69, 56, 74, 0, 0.07 },
    { "searing_totem", 60, 40, 54, 0, 0.09 },
    { "magma_totem", 78, 371, 371, 0, 0.27 },
    { "magma_totem", 73, 314, 314, 0, 0.27 },
    { "magma_totem", 65, 180, 180, 0, 0.27 },
    { "magma_totem", 56, 131, 131, 0, 0.27 },
    // the damage of each charge
    { "lightning_shield", 80, 380, 380, 0, 0 },
    { "lightning_shield", 75, 325, 325, 0, 0 },
    { "lightning_shield", 70, 287, 287, 0, 0 },
    { "lightning_shield", 63, 232, 232, 0, 0 },
    { "lightning_shield", 56, 198, 198, 0, 0 },
    // the cost column is the mana each 5 s the shield gives
    { "water_shield", 76, 0, 0, 0, 100 },
    { "water_shield", 69, 0, 0, 0, 50 },
    { "water_shield", 62, 0, 0, 0, 43 },
    { "water_shield", 55, 0, 0, 0, 38 },
  };
  // The fight type is written out here because a rank row names no fight, unlike the rows of the
  // test above, whose type carries it.
  expect_ranks<shaman_fight_t>(rows);
}

// Proc chances counted over many rolls at a talent's own ranks.
TEST(shaman_settings, proc_chances_over_many_rolls)
{
  // Lightning Overload rank 3: one bolt in three strikes again, a chain
  // lightning one in nine
  const struct
  {
    // The action keyword handed to build; it also labels a failure, as both rows share one check.
    const char* spell;
    // Expected overloads for each cast. At rank 3 the bolt has 0.33, and Chain Lightning a third
    // of that, 0.33 / 3 = 0.11.
    double share;
  } rows[] = { { "lightning_bolt", 0.33 }, { "chain_lightning", 0.11 } };
  for (const auto& r : rows)
  {
    // A new fight for each spell, because both spells' overloads are counted under the one name
    // lightning_overload. In a shared fight the bolt's roughly 990 would be added to Chain
    // Lightning's 330.
    shaman_fight_t f({ "lightning_overload=3" }, {});
    // One action object serves all the casts of its fight, so it is built once outside the loop.
    action_t* spell = f.build(r.spell);
    // More rolls narrow the random spread around the share, which falls with the square root of
    // their number: four times as many halve it. Lowering this number calls for a wider tolerance
    // below.
    const int rolls = 3000;
    // Executes directly, without asking ready() or moving the clock in between, so Chain
    // Lightning's 6 s cooldown does not hold the casts back.
    for (int i = 0; i < rolls; i++)
      spell->execute();
    // The band of 0.01 means 960 to 1020 overloads in 3000 bolts, and 300 to 360 in 3000 chain
    // lightnings. Since rolls is an int, the quotient keeps its fraction only as long as executes
    // returns a floating-point number.
    EXPECT_NEAR(f.executes("lightning_overload") / rolls, r.share, 0.01) << r.spell;
  }
}
