// Every druid ability's and the treants' fixed settings, one row each: its
// cast, cooldown, cost, ticks and their interval, the time its effect or
// pet lasts, and what each of its own options does when not given, read on
// a plain level-80 druid at the start of a fight with the game's value
// beside it; then every row of the rank tables and of the per-combo-point
// tables, read at the level that picks it.
//
// A cooldown is the one an execution starts, ticks are the ones a lone
// execution brings (the clock following its pending tick), an effect's
// length the due time of its end or how long it holds.  Talents the
// abilities need are given on their rows; cat abilities are used in cat
// form.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// A druid with a balance talent is a caster, with mana; one without is a cat.
const std::string caster = "moonkin_form=1";
// The rank rows of claw, mangle_cat and shred pass this as a player option, so their damage is
// read with one fixed weapon in hand. The rake rows go without it.
const std::string club = "main_hand=club,weapon=staff_3.6speed_100dps";

// Adds the cat's setup and the splash lookup to the shared fixture, whose readings (ticks,
// last_tick, cooldown_after, cost_share) the rows call. Both table runners get this type as a
// template argument, so what is added here is open to their rows as well as to the tests that
// build a fight by hand.
struct druid_fight_t : public settings_fight_t
{
  // The first list holds player options such as talents, gear and level, the second settings of
  // the simulation such as "patch=3.2.0". Swapping them would still compile, as both are vectors
  // of strings.
  druid_fight_t(const std::vector<std::string>& options,
                const std::vector<std::string>& sim_options)
    : settings_fight_t("druid", options, sim_options, "D")
  {
  }

  // In cat form, with `points` combo points from claws.
  void cat(int points = 0)
  {
    // The form is executed before the claws, so they are used as cat attacks. With the default of
    // 0 points the loop is skipped and only the form is taken.
    build("cat_form")->execute();
    // One claw action is built and executed again and again, directly and with no ready() check
    // here. The argument is a number of claws, not a number of points read back: a caller that
    // needs three points relies on three claws each bringing one.
    action_t* claw = build("claw");
    for (int i = 0; i < points; i++)
      claw->execute();
  }

  // The star's splash: the second background action of the name.
  action_t* splash()
  {
    // The returned action is dropped on purpose. Building starfall is what puts its background
    // actions on the player's list, and the loop below has nothing to find without it.
    build("starfall");
    // Counts matches only: && stops at the first false test, so a foreground action or one of
    // another name never reaches ++seen. With a foreground starfall, a star and a splash on the
    // list in that order, seen goes 0, 1, 2 and the splash is returned. The result therefore rests
    // on the order of the list, and a new background action named starfall could shift it.
    int seen = 0;
    for (action_t* a = player->action_list; a; a = a->next)
      if (a->background && a->name_str == "starfall" && ++seen == 2)
        return a;
    // ADD_FAILURE marks the test as failed but does not leave the function, so a null pointer
    // still goes back to the caller. FAIL() could not be used here, as it needs a function that
    // returns void.
    ADD_FAILURE() << "no splash";
    return nullptr;
  }
};

using row_t = terms_row_t<druid_fight_t>;

}  // namespace

// A row gives a label, player options, simulation options, a reading, the expected value and,
// where needed, a tolerance. The tolerance of 0.011 stands on the rows that use time_held, which
// find a length by watching a condition. Yes-or-no readings are cast to double, so that ready
// compares with 1 like any other number.
TEST(druid_settings, every_ability_and_the_treants)
{
  // For damage over time, last_tick is the count times the interval: moonfire gives 4 x 3 s = 12,
  // insect_swarm 6 x 2 s = 12. A wrong count or a wrong interval would both show there, and the
  // row with the tick count beside it tells which of the two moved.
  const row_t rows[] = {
    // --- balance ---
    { "moonfire: instant",
      { caster },
      {},
      [](druid_fight_t& f) { return f.build("moonfire")->execute_time(); },
      0 },
    { "moonfire: 4 ticks",
      { caster },
      {},
      [](druid_fight_t& f) { return f.ticks("moonfire"); },
      4 },
    { "moonfire: 3 s apart",
      { caster },
      {},
      [](druid_fight_t& f) { return f.last_tick("moonfire"); },
      12 },
    { "moonfire: no cooldown",
      { caster },
      {},
      [](druid_fight_t& f) { return f.cooldown_after(f.build("moonfire")); },
      0 },
    { "moonfire: 21% of base mana",
      { caster },
      {},
      [](druid_fight_t& f) { return f.cost_share("moonfire"); },
      0.21 },
    { "insect_swarm: instant",
      { caster, "insect_swarm=1" },
      {},
      [](druid_fight_t& f) { return f.build("insect_swarm")->execute_time(); },
      0 },
    { "insect_swarm: 6 ticks",
      { caster, "insect_swarm=1" },
      {},
      [](druid_fight_t& f) { return f.ticks("insect_swarm"); },
      6 },
    { "insect_swarm: 2 s apart",
      { caster, "insect_swarm=1" },
      {},
      [](druid_fight_t& f) { return f.last_tick("insect_swarm"); },
      12 },
    { "insect_swarm: 8% of base mana",
      { caster, "insect_swarm=1" },
      {},
      [](druid_fight_t& f) { return f.cost_share("insect_swarm"); },
      0.08 },
    { "faerie_fire: 7% of base mana",
      { caster },
      {},
      [](druid_fight_t& f) { return f.cost_share("faerie_fire"); },
      0.07 },
    { "moonkin_form: off the global cooldown",
      { "moonkin_form=1" },
      {},
      [](druid_fight_t& f) { return f.build("moonkin_form")->gcd(); },
      0 },
    { "moonkin_form: free",
      { "moonkin_form=1" },
      {},
      [](druid_fight_t& f) { return f.build("moonkin_form")->cost(); },
      0 },
    { "starfire: 3.5 s cast",
      { caster },
      {},
      [](druid_fight_t& f) { return f.build("starfire")->execute_time(); },
      3.5 },
    { "starfire: no cooldown",
      { caster },
      {},
      [](druid_fight_t& f) { return f.cooldown_after(f.build("starfire")); },
      0 },
    { "starfire: 16% of base mana",
      { caster },
      {},
      [](druid_fight_t& f) { return f.cost_share("starfire"); },
      0.16 },
    // extendmf and instant off, no eclipse and no prev: ready with no
    // moonfire, no Eclipse, no set bonus and nothing cast before
    { "starfire: extendmf 0, instant 0, eclipse and prev empty",
      { caster },
      {},
      [](druid_fight_t& f) { return (double)f.build("starfire")->ready(); },
      1 },
    { "wrath: 2 s cast",
      { caster },
      {},
      [](druid_fight_t& f) { return f.build("wrath")->execute_time(); },
      2 },
    { "wrath: no cooldown",
      { caster },
      {},
      [](druid_fight_t& f) { return f.cooldown_after(f.build("wrath")); },
      0 },
    { "wrath: 11% of base mana",
      { caster },
      {},
      [](druid_fight_t& f) { return f.cost_share("wrath"); },
      0.11 },
    { "wrath: eclipse and prev empty",
      { caster },
      {},
      [](druid_fight_t& f) { return (double)f.build("wrath")->ready(); },
      1 },
    { "starfall: instant",
      { caster },
      {},
      [](druid_fight_t& f) { return f.build("starfall")->execute_time(); },
      0 },
    // a star and its splash each book a tick
    { "starfall: 10 stars",
      { caster },
      {},
      [](druid_fight_t& f) { return f.ticks("starfall") / 2; },
      10 },
    { "starfall: 1 s apart",
      { caster },
      {},
      [](druid_fight_t& f) { return f.last_tick("starfall"); },
      10 },
    { "starfall: 90 s cooldown",
      { caster },
      {},
      [](druid_fight_t& f) { return f.cooldown_after(f.build("starfall")); },
      90 },
    { "starfall: 39% of base mana",
      { caster },
      {},
      [](druid_fight_t& f) { return f.cost_share("starfall"); },
      0.39 },

    // --- cat form ---
    { "cat_form, stealth, auto_attack: off the global cooldown",
      {},
      {},
      [](druid_fight_t& f) {
        // Three global cooldowns are added into one reading, so a single one above 0 makes the row
        // fail. The failure shows the sum, not which of the three actions caused it.
        f.cat();
        return f.build("cat_form")->gcd() + f.build("stealth")->gcd() +
               f.build("auto_attack")->gcd();
      },
      0 },
    { "cat_form: free", {}, {}, [](druid_fight_t& f) { return f.build("cat_form")->cost(); }, 0 },
    { "cat_form: a 1 s global cooldown for the cat's attacks",
      {},
      {},
      [](druid_fight_t& f) {
        // The form's effect is read through claw, built once the form is on, because cat_form's
        // own global cooldown is 0 in the row above and would tell nothing about the cat's
        // attacks.
        f.cat();
        return f.build("claw")->gcd();
      },
      1 },
    { "melee: the claws swing each 1 s",
      {},
      {},
      [](druid_fight_t& f) {
        // The order matters: the form sets the swing being measured, and auto_attack is executed
        // before the background action "melee" is looked up. The execute time of that action is
        // the time between swings.
        f.cat();
        f.build("auto_attack")->execute();
        return f.background("melee")->execute_time();
      },
      1 },
    { "mangle_cat: 45 energy",
      { "mangle=1" },
      {},
      [](druid_fight_t& f) {
        f.cat();
        return f.build("mangle_cat")->cost();
      },
      45 },
    { "shred: 60 energy",
      {},
      {},
      [](druid_fight_t& f) {
        f.cat();
        return f.build("shred")->cost();
      },
      60 },
    { "claw: 45 energy",
      {},
      {},
      [](druid_fight_t& f) {
        f.cat();
        return f.build("claw")->cost();
      },
      45 },
    { "claw: no cooldown",
      {},
      {},
      [](druid_fight_t& f) {
        f.cat();
        return f.cooldown_after(f.build("claw"));
      },
      0 },
    { "rake: 40 energy", {}, {}, [](druid_fight_t& f) { return f.build("rake")->cost(); }, 40 },
    { "rake: 3 ticks",
      {},
      {},
      [](druid_fight_t& f) {
        // Rake has to be executed to bring its ticks, so the form is taken first. The energy row
        // above only asks for the cost and does without it.
        f.cat();
        return f.ticks("rake");
      },
      3 },
    { "rake: 3 s apart",
      {},
      {},
      [](druid_fight_t& f) {
        f.cat();
        return f.last_tick("rake");
      },
      9 },
    { "rip: 30 energy", {}, {}, [](druid_fight_t& f) { return f.build("rip")->cost(); }, 30 },
    { "rip: 6 ticks",
      {},
      {},
      [](druid_fight_t& f) {
        // Rip is a finisher, so one claw supplies a combo point first. One point is enough here
        // because only the number of ticks is read; the damage for one to five points has its own
        // test below.
        f.cat(1);
        return f.ticks("rip");
      },
      6 },
    { "rip: 2 s apart",
      {},
      {},
      [](druid_fight_t& f) {
        // The same setup as for the count, read as the time of the last tick: 6 ticks x 2 s = 12.
        f.cat(1);
        return f.last_tick("rip");
      },
      12 },
    { "ferocious_bite: 35 energy",
      {},
      {},
      [](druid_fight_t& f) { return f.build("ferocious_bite")->cost(); },
      35 },
    { "maim: 35 energy",
      {},
      {},
      [](druid_fight_t& f) {
        f.cat();
        return f.build("maim")->cost();
      },
      35 },
    { "maim: 10 s cooldown",
      {},
      {},
      [](druid_fight_t& f) {
        // A point is supplied because the cooldown is read from an execution of the finisher. The
        // cost row above needs only the form.
        f.cat(1);
        return f.cooldown_after(f.build("maim"));
      },
      10 },
    { "savage_roar: 25 energy",
      {},
      {},
      [](druid_fight_t& f) { return f.build("savage_roar")->cost(); },
      25 },
    { "tigers_fury: 30 s cooldown",
      {},
      {},
      [](druid_fight_t& f) { return f.cooldown_after(f.build("tigers_fury")); },
      30 },
    { "tigers_fury: off the global cooldown",
      {},
      {},
      [](druid_fight_t& f) { return f.build("tigers_fury")->gcd(); },
      0 },
    { "tigers_fury: 6 s",
      {},
      {},
      [](druid_fight_t& f) { return f.lasts("tigers_fury", "Tigers Fury Expiration"); },
      6 },
    { "berserk: 180 s cooldown",
      { "berserk=1" },
      {},
      [](druid_fight_t& f) { return f.cooldown_after(f.build("berserk")); },
      180 },
    { "berserk: 15 s",
      { "berserk=1" },
      {},
      [](druid_fight_t& f) { return f.lasts("berserk", "Berserk Expiration"); },
      15 },
    // tigers_fury off: ready without Tiger's Fury
    { "berserk: tigers_fury 0",
      { "berserk=1" },
      {},
      [](druid_fight_t& f) {
        f.cat();
        return (double)f.build("berserk")->ready();
      },
      1 },
    { "faerie_fire_feral: 6 s cooldown",
      {},
      {},
      [](druid_fight_t& f) {
        f.cat();
        return f.cooldown_after(f.build("faerie_fire_feral"));
      },
      6 },
    // debuff_only off: ready with the debuff already on the target
    { "faerie_fire_feral: debuff_only 0",
      {},
      {},
      [](druid_fight_t& f) {
        f.cat();
        // The debuff is set by hand rather than by casting. A cast would start the ability's own 6
        // s cooldown, and ready() could then be false for a reason that has nothing to do with
        // debuff_only.
        f.sim.target->debuffs.faerie_fire = 1;
        return (double)f.build("faerie_fire_feral")->ready();
      },
      1 },

    // --- utility and the treants ---
    { "innervate: 480 s cooldown before 3.2.0",
      { caster },
      {},
      [](druid_fight_t& f) { return f.cooldown_after(f.build("innervate")); },
      480 },
    { "innervate: 240 s from 3.2.0",
      { caster },
      { "patch=3.2.0" },
      [](druid_fight_t& f) { return f.cooldown_after(f.build("innervate")); },
      240 },
    { "innervate: 20 s before 3.2.0",
      { caster },
      {},
      [](druid_fight_t& f) {
        // The cast comes before the measurement, so the buff is already up when time_held starts
        // asking about it. Any nonzero value of the buff counts as up.
        f.build("innervate")->execute();
        return time_held(f.sim, [&f] { return f.player->buffs.innervate != 0; });
      },
      20,
      0.011 },
    { "innervate: 10 s from 3.2.0",
      { caster },
      { "patch=3.2.0" },
      [](druid_fight_t& f) {
        // The same reading under the later patch setting, where both figures halve: the buff from
        // 20 s to 10 s, the cooldown from 480 s to 240 s. A change to one side of the patch switch
        // should leave the other side's rows passing.
        f.build("innervate")->execute();
        return time_held(f.sim, [&f] { return f.player->buffs.innervate != 0; });
      },
      10,
      0.011 },
    // trigger 0: ready as soon as any mana is missing, not at full mana
    { "innervate: trigger 0",
      { caster },
      {},
      [](druid_fight_t& f) {
        action_t* innervate = f.build("innervate");
        // This has to be stored before mana is taken away, since it is the answer at full mana.
        // The row yields 1 only if the same action refuses at full mana and accepts with 1 mana
        // missing, so an innervate that is always ready fails as surely as one that never is.
        bool full = innervate->ready();
        f.player->resource_current[RESOURCE_MANA] -= 1;
        return (double)(!full && innervate->ready());
      },
      1 },
    { "mark_of_the_wild: off the global cooldown",
      { caster },
      {},
      [](druid_fight_t& f) { return f.build("mark_of_the_wild")->gcd(); },
      0 },
    { "natures_swiftness: 180 s cooldown",
      { caster, "natures_swiftness=1" },
      {},
      [](druid_fight_t& f) { return f.cooldown_after(f.build("natures_swiftness")); },
      180 },
    { "natures_swiftness: off the global cooldown",
      { caster, "natures_swiftness=1" },
      {},
      [](druid_fight_t& f) { return f.build("natures_swiftness")->gcd(); },
      0 },
    { "treants: 180 s cooldown",
      { caster, "force_of_nature=1" },
      {},
      [](druid_fight_t& f) { return f.cooldown_after(f.build("treants")); },
      180 },
    { "treants: 12% of base mana",
      { caster, "force_of_nature=1" },
      {},
      [](druid_fight_t& f) { return f.cost_share("treants"); },
      0.12 },
    { "treants: out for 30 s",
      { caster, "force_of_nature=1" },
      {},
      [](druid_fight_t& f) {
        f.build("treants")->execute();
        // The pet counts as out while it is not sleeping, so the summon must be executed first.
        // The lambda copies the pointer and asks the same pet each time.
        pet_t* treants = f.player->find_pet("treants");
        return time_held(f.sim, [treants] { return !treants->sleeping; });
      },
      30,
      0.011 },
    { "treant_melee: a 1.8 s swing",
      { "force_of_nature=1" },
      {},
      [](druid_fight_t& f) {
        f.build("treants")->execute();
        // The second argument names the pet as the one whose actions are searched, because the
        // swing belongs to the treants and not to the druid.
        return f.background("treant_melee", f.player->find_pet("treants"))->execute_time();
      },
      1.8 },
  };
  expect_terms(rows);
}

TEST(druid_settings, every_rank_row)
{
  // The columns are the ability, level, lowest and highest direct damage, tick damage, cost and
  // player options. Cost is either a share of base mana or a flat amount: moonfire at level 80
  // takes 0.21 of base mana, at level 70 it takes 495 mana, and claw takes 45 energy. The last
  // flag, set on the second group of starfall rows, turns the reading from the spell to its stars.
  const rank_row_t rows[] = {
    { "moonfire", 80, 406, 476, 200, 0.21, { caster } },
    { "moonfire", 75, 347, 407, 171, 0.21, { caster } },
    { "moonfire", 70, 305, 357, 150, 495, { caster } },
    { "moonfire", 64, 220, 220, 111, 430, { caster } },
    { "moonfire", 58, 189, 221, 96, 375, { caster } },
    { "insect_swarm", 80, 0, 0, 215, 0.08, { caster, "insect_swarm=1" } },
    { "insect_swarm", 70, 0, 0, 172, 175, { caster, "insect_swarm=1" } },
    { "insect_swarm", 60, 0, 0, 124, 155, { caster, "insect_swarm=1" } },
    { "starfire", 80, 1038, 1222, 0, 0.16, { caster } },
    { "starfire", 78, 1028, 1212, 0, 0.16, { caster } },
    { "starfire", 72, 854, 1006, 0, 0.16, { caster } },
    { "starfire", 67, 818, 964, 0, 370, { caster } },
    { "starfire", 60, 693, 817, 0, 340, { caster } },
    { "wrath", 80, 557, 627, 0, 0.11, { caster } },
    { "wrath", 79, 553, 623, 0, 0.11, { caster } },
    { "wrath", 74, 504, 568, 0, 0.11, { caster } },
    { "wrath", 69, 431, 485, 0, 255, { caster } },
    { "wrath", 61, 397, 447, 0, 210, { caster } },
    // the spell itself deals nothing, its stars the row's damage
    { "starfall", 80, 0, 0, 0, 0.39, { caster } },
    { "starfall", 75, 0, 0, 0, 0.39, { caster } },
    { "starfall", 70, 0, 0, 0, 0.39, { caster } },
    { "starfall", 60, 0, 0, 0, 0.39, { caster } },
    { "starfall", 80, 433, 503, 0, 0, { caster }, true },
    { "starfall", 75, 366, 424, 0, 0, { caster }, true },
    { "starfall", 70, 250, 290, 0, 0, { caster }, true },
    { "starfall", 60, 111, 129, 0, 0, { caster }, true },
    { "claw", 79, 370, 370, 0, 45, { club } },
    { "claw", 73, 300, 300, 0, 45, { club } },
    { "claw", 67, 190, 190, 0, 45, { club } },
    { "claw", 58, 115, 115, 0, 45, { club } },
    { "mangle_cat", 80, 634, 634, 0, 45, { "mangle=1", club } },
    { "mangle_cat", 75, 536, 536, 0, 45, { "mangle=1", club } },
    { "mangle_cat", 68, 330, 330, 0, 45, { "mangle=1", club } },
    { "mangle_cat", 58, 256, 256, 0, 45, { "mangle=1", club } },
    { "rake", 78, 190, 190, 387, 40 },
    { "rake", 72, 150, 150, 321, 40 },
    { "rake", 64, 90, 90, 138, 40 },
    { "rake", 54, 64, 90, 99, 40 },
    { "shred", 80, 742, 742, 0, 60, { club } },
    { "shred", 75, 630, 630, 0, 60, { club } },
    { "shred", 70, 405, 405, 0, 60, { club } },
    { "shred", 61, 236, 236, 0, 60, { club } },
    { "shred", 54, 180, 180, 0, 60, { club } },
  };
  // The fight type is named here because rank_row_t does not carry it, unlike row_t in the first
  // test, which has it built in.
  expect_ranks<druid_fight_t>(rows);
}

// The splash of each star, read at a level that picks each row and just
// below it.
TEST(druid_settings, splash_by_level)
{
  // Pairs of a level and the splash damage expected there. Levels 79 and 75 both give 66, which
  // pins that row to the whole span from 75 to 79, while 80 moves on to 78 and 74 falls back to
  // 45.
  const std::pair<int, double> rows[] = {
    { 80, 78 }, { 79, 66 }, { 75, 66 }, { 74, 45 }, { 70, 45 }, { 69, 20 }, { 60, 20 },
  };
  for (auto [level, damage] : rows)
  {
    // A new fight is built for each level because the level is a player option, given when the
    // druid is created. The splash is then read without being executed.
    druid_fight_t f({ caster, "level=" + std::to_string(level) }, {});
    action_t* splash = f.splash();
    // The lower and upper bounds are checked against the same number, as a splash has no damage
    // range. The level is streamed in so that a failure says which row it came from.
    EXPECT_DOUBLE_EQ(splash->base_dd_min, damage) << level;
    EXPECT_DOUBLE_EQ(splash->base_dd_max, damage) << level;
  }
}

// The finishers' damage for one to five combo points, read at a level that
// picks each table and just below it.
TEST(druid_settings, combo_point_tables_by_level)
{
  using table_t = std::vector<double>;
  // Inside this test the name hides the row_t declared at the top, which holds a reading function
  // instead of damage tables.
  struct row_t
  {
    const char* finisher;
    int level;
    table_t low, high;  // the bite's range; the others one value
    // The empty default lets most rows leave this out; only the two rip rows for patch 3.2.0 fill
    // it.
    std::vector<std::string> sim_options = {};
  };
  // Entry 0 of a table is for one combo point and entry 4 for five. Rip at level 80 grows by 99 a
  // point, 138 to 534, and by 93 a point under patch 3.2.0, 129 to 501. For rip the numbers are
  // damage per tick, for the other two direct damage.
  const row_t rows[] = {
    { "ferocious_bite", 78, { 410, 700, 990, 1280, 1570 }, { 550, 840, 1130, 1420, 1710 } },
    { "ferocious_bite", 77, { 334, 570, 806, 1042, 1278 }, { 682, 682, 918, 1154, 1390 } },
    { "ferocious_bite", 72, { 334, 570, 806, 1042, 1278 }, { 682, 682, 918, 1154, 1390 } },
    { "ferocious_bite", 71, { 226, 395, 564, 733, 902 }, { 292, 461, 630, 799, 968 } },
    { "ferocious_bite", 63, { 226, 395, 564, 733, 902 }, { 292, 461, 630, 799, 968 } },
    { "ferocious_bite", 62, { 199, 346, 493, 640, 787 }, { 259, 406, 533, 700, 847 } },
    { "maim", 74, { 224, 382, 540, 698, 856 }, {} },
    { "maim", 73, { 129, 213, 297, 381, 465 }, {} },
    { "rip", 80, { 138, 237, 336, 435, 534 }, {} },
    { "rip", 79, { 104, 176, 248, 320, 392 }, {} },
    { "rip", 71, { 104, 176, 248, 320, 392 }, {} },
    { "rip", 70, { 72, 120, 168, 216, 264 }, {} },
    { "rip", 67, { 72, 120, 168, 216, 264 }, {} },
    { "rip", 66, { 45, 73, 101, 129, 157 }, {} },
    // from 3.2.0 one table at every level
    { "rip", 80, { 129, 222, 315, 408, 501 }, {}, { "patch=3.2.0" } },
    { "rip", 66, { 129, 222, 315, 408, 501 }, {}, { "patch=3.2.0" } },
  };
  for (const row_t& r : rows)
    for (int points = 1; points <= 5; points++)
    {
      // The trace lasts for one pass of the loop and is added to each failure within it. Without
      // it the five point counts of a row could not be told apart in the output.
      SCOPED_TRACE(std::string(r.finisher) + " at level " + std::to_string(r.level) + ", " +
                   std::to_string(points) + " points");
      // Each pair of row and point count gets its own fight, so points, cooldowns and energy used
      // by one finisher cannot carry over into the next reading.
      druid_fight_t f({ "level=" + std::to_string(r.level) }, r.sim_options);
      // The points must be there before the finisher is evaluated, since they pick the entry of
      // the table.
      f.cat(points);
      action_t* a = f.build(r.finisher);
      // The name is a const char*, so it is turned into a std::string to compare the text; == on
      // the bare pointers would compare addresses.
      if (std::string(r.finisher) == "rip")
      {
        // Rip's tick damage is read after player_buff() alone, with no execution. At level 80 with
        // three points base_td should then be low[2], 336. The continue skips the direct damage
        // checks, which do not apply to rip.
        a->player_buff();
        EXPECT_DOUBLE_EQ(a->base_td, r.low[points - 1]);
        continue;
      }
      // The bite and maim are executed first and their damage bounds read afterwards, so the
      // values are those used for the points just spent.
      a->execute();
      EXPECT_DOUBLE_EQ(a->base_dd_min, r.low[points - 1]);
      // An empty high table means there is no range, and the lower value is expected for both
      // bounds. Maim at level 74 with three points expects 540 twice; the bite at level 78 with
      // three points expects 990 and 1130.
      EXPECT_DOUBLE_EQ(a->base_dd_max, r.high.empty() ? r.low[points - 1] : r.high[points - 1]);
    }
}

// Proc chances counted over many rolls at a talent's own ranks.
TEST(druid_settings, proc_chances_over_many_rolls)
{
  // Omen of Clarity: 7 swings in 120 that land bring Clearcasting
  druid_fight_t f({ "omen_of_clarity=1" }, {});
  // The form is part of the expected rate: at the cat's 1 s swing, 7 in 120 swings is 7 in 120
  // seconds, or 3.5 a minute. Another swing time could call for another chance per swing.
  f.cat();
  f.build("auto_attack")->execute();
  action_t* melee = f.background("melee");
  // Dodge, parry, glance and block are switched off before the first roll, so none of them can
  // take a swing out of the count.
  melee->may_dodge = melee->may_parry = melee->may_glance = melee->may_block = false;
  // With 2400 rolls the expected count is 2400 x 7 / 120 = 140 procs. The tolerance of 0.005 is 12
  // procs either way, so roughly 128 to 152 pass. Changing the number of rolls changes how strict
  // that tolerance is.
  const int rolls = 2400;
  for (int i = 0; i < rolls; i++)
    melee->execute();
  // Writing 7.0 keeps the division in floating point; 7 / 120 in integers would be 0.
  EXPECT_NEAR(f.procs("omen_of_clarity") / rolls, 7.0 / 120, 0.005);
}
