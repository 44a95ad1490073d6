// Every warlock ability's and every demon ability's fixed settings, one row
// each: its cast, cooldown, cost, ticks and their interval, the time its
// effect or demon lasts, and what each of its own options does when not
// given, read on a plain level-80 warlock at the start of a fight with the
// game's value beside it; then every row of the rank tables, read at the
// level that picks it.
//
// A cooldown is the one an execution starts, ticks are the ones a lone
// execution brings (the clock following its pending tick), an effect's
// length the due time of its end or how long the demon stays out.  Talents
// the abilities need are given on their rows.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The only way to the shadowfury talent: a talent link.
const std::string shadowfury_talent = talent_link({ 28, 27, 26 }, { { 2, 23 } });

// The fight each row of the tables below is measured on: one warlock named W, built from the row's
// options. The base supplies what works for any class (build, ticks, last_tick, cooldown_after,
// cost_share); this type adds what needs a demon. The helpers change the fight they are called on,
// since summoning, executing and running the clock all leave their mark, so a measurement relies
// on starting from a fresh fight.
struct warlock_fight_t : public settings_fight_t
{
  // The two lists follow the order in which the rows give them: first the player's own options,
  // such as talents and glyphs, then those of the simulation. Swapping them would hand a talent to
  // the wrong parser. The class and the name W are fixed here, so a row never states them.
  warlock_fight_t(const std::vector<std::string>& options,
                  const std::vector<std::string>& sim_options)
    : settings_fight_t("warlock", options, sim_options, "W")
  {
  }

  // Looks a demon up by name and does not call it out. Code that needs it on the field goes
  // through summon(), or executes an ability that brings it, as the inferno row does.
  pet_t* demon(const std::string& name) { return player->find_pet(name); }
  // Calls the demon out at the current moment of the fight, with no summoning cast to wait for,
  // and hands it back, so a row can go straight on to the demon's abilities or to an ability of
  // the warlock that needs a demon present.
  pet_t* summon(const std::string& name)
  {
    player->summon_pet(name.c_str());
    return demon(name);
  }
  // An ability of a demon's own list, the demon summoned.
  action_t* demon_action(const std::string& name, const std::string& action)
  {
    // Searches the demon's own actions, not the warlock's. This matters for a name both use:
    // immolation is an aura of the infernal here and also an ability the warlock builds under
    // Metamorphosis.
    action_t* a = summon(name)->find_action(action);
    // An EXPECT, because googletest's ASSERT macros return without a value and so cannot stand in
    // a function that returns a pointer. The message gives demon and action, since many rows share
    // this helper.
    EXPECT_NE(a, nullptr) << name << " " << action;
    return a;
  }
  // The cost in points divided by the base mana of the demon itself. Dividing by the warlock's
  // pool would give another figure: cleave's 0.1 means a tenth of what the felguard has. Abilities
  // with a flat cost, such as fire_bolt's 180, are read with cost() instead.
  double demon_cost_share(const std::string& name, const std::string& action)
  {
    return demon_action(name, action)->cost() / demon(name)->resource_base[RESOURCE_MANA];
  }

  // How long the demon stays out once it is out.
  double out_for(const std::string& name)
  {
    // Expects the demon to be out already. If it were still asleep the condition below would be
    // false from the start, and the time measured would say nothing about how long the demon
    // stays.
    pet_t* d = demon(name);
    // The lambda holds a copy of the pointer and reads the sleeping flag afresh at each call, so
    // it notices the demon's dismissal while the clock runs on. Measuring moves the fight forward,
    // so anything to be read at the start of the fight has to be read before this.
    return time_held(
      sim, [d] { return !d->sleeping; }, 100);
  }

  // When the demon's Demonic Empowerment ends, summoned and empowered now.
  double empowered_for(const std::string& name)
  {
    // The demon has to be out first: the empowerment acts on the active demon, and its length
    // depends on which one that is, 15 s for the felguard, 30 s for the imp and 0.01 s for the
    // succubus.
    summon(name);
    build("demonic_empowerment")->execute();
    // The end is found as a pending event by its name, so this text has to match the one the
    // ability gives its event. Nothing has moved the clock yet, so the due time equals the length:
    // an empowerment at 0 that ends at 15 lasted 15 s.
    return due_time_of(sim, "Demonic Empowerment Expiration");
  }
};

using row_t = terms_row_t<warlock_fight_t>;

}  // namespace

// Checks one fixed setting per row, so a failure names the setting that moved. A row gives its
// label, the player options, the simulation options, a function that measures the fight and
// returns a number, and the number expected. The label often repeats the expected value in words,
// so the two have to be changed together.
TEST(warlock_settings, every_ability_and_demon)
{
  // Yes-or-no answers are cast to double, with 1 for yes, so that they fit the same column as
  // seconds, mana and ticks. Rows about an option at its default leave the option out and then set
  // up the very state in which switching it on would change the answer.
  const row_t rows[] = {
    // --- affliction and shadow ---
    { "corruption: instant",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("corruption")->execute_time(); },
      0 },
    { "corruption: 6 ticks", {}, {}, [](warlock_fight_t& f) { return f.ticks("corruption"); }, 6 },
    { "corruption: 3 s apart",
      {},
      {},
      [](warlock_fight_t& f) { return f.last_tick("corruption"); },
      18 },
    { "corruption: no cooldown",
      {},
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("corruption")); },
      0 },
    { "corruption: 14% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("corruption"); },
      0.14 },
    { "unstable_affliction: 1.5 s cast",
      { "unstable_affliction=1" },
      {},
      [](warlock_fight_t& f) { return f.build("unstable_affliction")->execute_time(); },
      1.5 },
    { "unstable_affliction: 5 ticks",
      { "unstable_affliction=1" },
      {},
      [](warlock_fight_t& f) { return f.ticks("unstable_affliction"); },
      5 },
    { "unstable_affliction: 3 s apart",
      { "unstable_affliction=1" },
      {},
      [](warlock_fight_t& f) { return f.last_tick("unstable_affliction"); },
      15 },
    { "unstable_affliction: 15% of base mana",
      { "unstable_affliction=1" },
      {},
      [](warlock_fight_t& f) { return f.cost_share("unstable_affliction"); },
      0.15 },
    { "haunt: 1.5 s cast",
      { "haunt=1" },
      {},
      [](warlock_fight_t& f) { return f.build("haunt")->execute_time(); },
      1.5 },
    { "haunt: 8 s cooldown",
      { "haunt=1" },
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("haunt")); },
      8 },
    { "haunt: 12% of base mana",
      { "haunt=1" },
      {},
      [](warlock_fight_t& f) { return f.cost_share("haunt"); },
      0.12 },
    // debuff off: ready again off cooldown while Haunted lasts
    { "haunt: debuff 0",
      { "haunt=1" },
      {},
      [](warlock_fight_t& f) {
        // The same action object is executed and asked again later, because the cooldown being
        // waited out belongs to that execution.
        action_t* haunt = f.build("haunt");
        haunt->execute();
        // A hair past the 8 s cooldown, so the cooldown can no longer be what holds haunt back and
        // the debuff is the one reason left. The 1.5 s cast adds nothing, since execute() is
        // called directly and the cooldown starts at 0.
        run_until(f.sim, 8.01);
        return (double)haunt->ready();
      },
      1 },
    { "shadow_bolt: 3 s cast",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("shadow_bolt")->execute_time(); },
      3 },
    { "shadow_bolt: no cooldown",
      {},
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("shadow_bolt")); },
      0 },
    { "shadow_bolt: 17% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("shadow_bolt"); },
      0.17 },
    { "shadow_bolt: travels at 21",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("shadow_bolt")->travel_speed; },
      21 },
    // shadow_trance and isb_benefit off: ready without Shadow Trance and
    // without the debuff; isb_trigger off: ready with it
    { "shadow_bolt: shadow_trance 0, isb_benefit 0, isb_trigger 0",
      {},
      {},
      [](warlock_fight_t& f) {
        // One row covers three switches by asking twice, before and after the debuff appears. The
        // order matters: the first answer has to be taken while the target is still bare.
        action_t* bolt = f.build("shadow_bolt");
        bool plain = bolt->ready();
        // The debuff is written straight onto the target, so the row does not depend on a crit
        // being rolled to put it there. From here on a bolt that waited for the debuff to be gone
        // would refuse.
        f.sim.target->debuffs.improved_shadow_bolt = 5;
        // Both answers have to be yes for a 1. A refusal in either state gives 0, and the label
        // then leaves three options to look at: shadow_trance and isb_benefit for the first
        // answer, isb_trigger for the second.
        return (double)(plain && bolt->ready());
      },
      1 },
    { "death_coil: instant",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("death_coil")->execute_time(); },
      0 },
    { "death_coil: 120 s cooldown",
      {},
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("death_coil")); },
      120 },
    { "death_coil: 23% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("death_coil"); },
      0.23 },
    { "life_tap: free", {}, {}, [](warlock_fight_t& f) { return f.build("life_tap")->cost(); }, 0 },
    // trigger, mana_perc, max and inferno off: ready at full mana; glyph and
    // tier7_4pc off: ready without the glyph and the set
    { "life_tap: trigger 0, mana_perc 0, max 0, inferno 0, glyph 0, tier7_4pc 0",
      {},
      {},
      [](warlock_fight_t& f) { return (double)f.build("life_tap")->ready(); },
      1 },
    // glyph_skip off: ready while the glyph's buff is up
    { "life_tap: glyph_skip 0",
      { "glyphs=life_tap" },
      {},
      [](warlock_fight_t& f) {
        // The first tap is there to put the glyph's buff up. The question is then asked of a
        // second tap at the same instant, while the buff is certain to be running.
        action_t* tap = f.build("life_tap");
        tap->execute();
        // Mana is emptied so that a full pool cannot be a reason to refuse the second tap. What is
        // left to decide the answer is the buff, which is the state glyph_skip looks at.
        f.player->resource_current[RESOURCE_MANA] = 0;
        return (double)tap->ready();
      },
      1 },
    // tier7_4pc_skip off: ready while Spirits of the Damned is up
    { "life_tap: tier7_4pc_skip 0",
      { "tier7_4pc=1" },
      {},
      [](warlock_fight_t& f) {
        // The same two steps as for the glyph, here with the four-piece set switched on by option
        // so that the tap raises the set's buff. No gear is needed for it.
        action_t* tap = f.build("life_tap");
        tap->execute();
        f.player->resource_current[RESOURCE_MANA] = 0;
        return (double)tap->ready();
      },
      1 },
    { "dark_pact: free",
      { "dark_pact=1" },
      {},
      [](warlock_fight_t& f) { return f.build("dark_pact")->cost(); },
      0 },

    // --- destruction ---
    { "immolate: 2 s cast",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("immolate")->execute_time(); },
      2 },
    { "immolate: 5 ticks", {}, {}, [](warlock_fight_t& f) { return f.ticks("immolate"); }, 5 },
    { "immolate: 3 s apart",
      {},
      {},
      [](warlock_fight_t& f) { return f.last_tick("immolate"); },
      15 },
    { "immolate: no cooldown",
      {},
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("immolate")); },
      0 },
    { "immolate: 17% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("immolate"); },
      0.17 },
    { "conflagrate: instant",
      { "conflagrate=1" },
      {},
      [](warlock_fight_t& f) { return f.build("conflagrate")->execute_time(); },
      0 },
    { "conflagrate: 10 s cooldown",
      { "conflagrate=1" },
      {},
      [](warlock_fight_t& f) {
        // Conflagrate works on an immolate already burning on the target, so one is put up before
        // the execution whose cooldown is read. The cost row below does without it, because
        // reading a cost executes nothing.
        f.build("immolate")->execute();
        return f.cooldown_after(f.build("conflagrate"));
      },
      10 },
    { "conflagrate: 16% of base mana",
      { "conflagrate=1" },
      {},
      [](warlock_fight_t& f) { return f.cost_share("conflagrate"); },
      0.16 },
    // ticks_lost off: ready on an immolate with all its ticks to come
    { "conflagrate: ticks_lost 0",
      { "conflagrate=1" },
      {},
      [](warlock_fight_t& f) {
        // Executed at this very instant, so none of the five ticks has gone by. This is the state
        // in which a conflagrate told to wait for lost ticks would hold back.
        f.build("immolate")->execute();
        return (double)f.build("conflagrate")->ready();
      },
      1 },
    { "incinerate: 2.5 s cast",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("incinerate")->execute_time(); },
      2.5 },
    { "incinerate: no cooldown",
      {},
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("incinerate")); },
      0 },
    { "incinerate: 14% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("incinerate"); },
      0.14 },
    { "incinerate: travels at 21",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("incinerate")->travel_speed; },
      21 },
    { "chaos_bolt: 2.5 s cast",
      { "chaos_bolt=1" },
      {},
      [](warlock_fight_t& f) { return f.build("chaos_bolt")->execute_time(); },
      2.5 },
    { "chaos_bolt: 12 s cooldown",
      { "chaos_bolt=1" },
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("chaos_bolt")); },
      12 },
    { "chaos_bolt: 7% of base mana",
      { "chaos_bolt=1" },
      {},
      [](warlock_fight_t& f) { return f.cost_share("chaos_bolt"); },
      0.07 },
    { "soul_fire: 6 s cast",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("soul_fire")->execute_time(); },
      6 },
    { "soul_fire: no cooldown",
      {},
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("soul_fire")); },
      0 },
    { "soul_fire: 9% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("soul_fire"); },
      0.09 },
    // decimation off: ready without Decimation
    { "soul_fire: decimation 0",
      {},
      {},
      [](warlock_fight_t& f) { return (double)f.build("soul_fire")->ready(); },
      1 },
    { "searing_pain: 1.5 s cast",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("searing_pain")->execute_time(); },
      1.5 },
    { "searing_pain: no cooldown",
      {},
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("searing_pain")); },
      0 },
    { "searing_pain: 8% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("searing_pain"); },
      0.08 },
    { "shadow_burn: instant",
      { "shadow_burn=1" },
      {},
      [](warlock_fight_t& f) { return f.build("shadow_burn")->execute_time(); },
      0 },
    { "shadow_burn: 15 s cooldown",
      { "shadow_burn=1" },
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("shadow_burn")); },
      15 },
    { "shadow_burn: 20% of base mana",
      { "shadow_burn=1" },
      {},
      [](warlock_fight_t& f) { return f.cost_share("shadow_burn"); },
      0.2 },
    { "shadowflame: instant",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("shadowflame")->execute_time(); },
      0 },
    { "shadowflame: 4 ticks",
      {},
      {},
      [](warlock_fight_t& f) { return f.ticks("shadowflame"); },
      4 },
    { "shadowflame: 2 s apart",
      {},
      {},
      [](warlock_fight_t& f) { return f.last_tick("shadowflame"); },
      8 },
    { "shadowflame: 15 s cooldown",
      {},
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("shadowflame")); },
      15 },
    { "shadowflame: 25% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("shadowflame"); },
      0.25 },
    { "shadowfury: instant",
      { shadowfury_talent },
      {},
      [](warlock_fight_t& f) { return f.build("shadowfury")->execute_time(); },
      0 },
    { "shadowfury: 20 s cooldown",
      { shadowfury_talent },
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("shadowfury")); },
      20 },
    { "shadowfury: 27% of base mana",
      { shadowfury_talent },
      {},
      [](warlock_fight_t& f) { return f.cost_share("shadowfury"); },
      0.27 },
    // cast_gcd left at -1: its own half-second global cooldown
    { "shadowfury: cast_gcd -1, a 0.5 s global cooldown",
      { shadowfury_talent },
      {},
      [](warlock_fight_t& f) { return f.build("shadowfury")->gcd(); },
      0.5 },

    // --- curses and drains ---
    { "curse_of_agony: instant",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("curse_of_agony")->execute_time(); },
      0 },
    { "curse_of_agony: 12 ticks",
      {},
      {},
      [](warlock_fight_t& f) { return f.ticks("curse_of_agony"); },
      12 },
    { "curse_of_agony: 2 s apart",
      {},
      {},
      [](warlock_fight_t& f) { return f.last_tick("curse_of_agony"); },
      24 },
    { "curse_of_agony: 10% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("curse_of_agony"); },
      0.1 },
    { "curse_of_doom: one tick",
      {},
      {},
      [](warlock_fight_t& f) { return f.ticks("curse_of_doom"); },
      1 },
    { "curse_of_doom: of 60 s",
      {},
      {},
      [](warlock_fight_t& f) { return f.last_tick("curse_of_doom"); },
      60 },
    { "curse_of_doom: 15% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("curse_of_doom"); },
      0.15 },
    { "curse_of_elements: 260 mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("curse_of_elements")->cost(); },
      260 },
    { "curse_of_elements: 300 s",
      {},
      {},
      [](warlock_fight_t& f) {
        // Executed at the start of the fight, so the due time of the end, 300, is also the length.
        // The event is looked up by the exact text below, which has to stay the same as the name
        // the ability gives it.
        f.build("curse_of_elements")->execute();
        return due_time_of(f.sim, "Cure of Elements Expiration");
      },
      300 },
    { "drain_life: 5 ticks", {}, {}, [](warlock_fight_t& f) { return f.ticks("drain_life"); }, 5 },
    { "drain_life: 1 s apart",
      {},
      {},
      [](warlock_fight_t& f) { return f.last_tick("drain_life"); },
      5 },
    { "drain_life: 17% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("drain_life"); },
      0.17 },
    // interrupt off: all five ticks though an action listed first is ready
    { "drain_soul: 5 ticks, interrupt 0",
      {},
      {},
      [](warlock_fight_t& f) {
        // Built and never executed, which puts it ahead of drain_soul in the list and leaves it
        // ready throughout. With interrupt on, the channel would end after an early tick; all five
        // ticks show that the switch is off by default.
        f.build("corruption");
        return f.ticks("drain_soul");
      },
      5 },
    { "drain_soul: 3 s apart",
      {},
      {},
      [](warlock_fight_t& f) { return f.last_tick("drain_soul"); },
      15 },
    { "drain_soul: 14% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("drain_soul"); },
      0.14 },

    // --- demonology and utility ---
    { "fel_armor, fire_stone, spell_stone, summon_pet, sacrifice_pet: off the global cooldown",
      {},
      {},
      [](warlock_fight_t& f) {
        // Five abilities share one row because a global cooldown is never negative: the sum can be
        // 0 only if each of the five is 0. summon_pet is given a demon because it takes one as its
        // option.
        return f.build("fel_armor")->gcd() + f.build("fire_stone")->gcd() +
               f.build("spell_stone")->gcd() + f.build("summon_pet", "imp")->gcd() +
               f.build("sacrifice_pet")->gcd();
      },
      0 },
    // the first 5 s after it is put on, the next 5 s later, and so on to the
    // end of the fight
    { "fel_armor: ticks 5 s apart",
      {},
      {},
      [](warlock_fight_t& f) {
        // Fel Armor has no last tick to wait for, so ticks() and last_tick() do not suit it. The
        // row looks at the timing of a single pending tick instead.
        action_t* armor = f.build("fel_armor");
        armor->execute();
        // Just past the first tick at 5 s, so that tick has been dealt with and the next one is
        // already queued.
        run_until(f.sim, 5.01);
        // The next tick is due at 5 + 5 = 10, which proves the interval and not just the first
        // delay. With no tick pending the row reports -1, a time no event can have, and fails with
        // a readable number.
        return armor->tick_event ? armor->tick_event->due() : -1;
      },
      10 },
    { "immolation: 15 ticks",
      { "metamorphosis=1" },
      {},
      [](warlock_fight_t& f) {
        // Immolation burns while the warlock is in demon form, so the form comes first. Its 30 s
        // outlast the 15 ticks of 1 s, and the count is not cut short by the form ending.
        f.build("metamorphosis")->execute();
        return f.ticks("immolation");
      },
      15 },
    { "immolation: 1 s apart",
      { "metamorphosis=1" },
      {},
      [](warlock_fight_t& f) {
        // The last of 15 ticks falls at 15 s, so together with the count in the row above this
        // fixes the interval at 1 s. Either figure alone would allow other spacings.
        f.build("metamorphosis")->execute();
        return f.last_tick("immolation");
      },
      15 },
    { "immolation: 30 s cooldown",
      { "metamorphosis=1" },
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("immolation")); },
      30 },
    { "immolation: 64% of base mana",
      { "metamorphosis=1" },
      {},
      [](warlock_fight_t& f) { return f.cost_share("immolation"); },
      0.64 },
    { "metamorphosis: off the global cooldown",
      { "metamorphosis=1" },
      {},
      [](warlock_fight_t& f) { return f.build("metamorphosis")->gcd(); },
      0 },
    { "metamorphosis: 180 s cooldown",
      { "metamorphosis=1" },
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("metamorphosis")); },
      180 },
    { "metamorphosis: 30 s",
      { "metamorphosis=1" },
      {},
      [](warlock_fight_t& f) {
        // Nothing has run before it, so the form begins at 0 and the due time of its end reads
        // directly as its length.
        f.build("metamorphosis")->execute();
        return due_time_of(f.sim, "Metamorphosis Expiration");
      },
      30 },
    { "demonic_empowerment: off the global cooldown",
      { "demonic_empowerment=1" },
      {},
      [](warlock_fight_t& f) { return f.build("demonic_empowerment")->gcd(); },
      0 },
    { "demonic_empowerment: 60 s cooldown",
      { "demonic_empowerment=1" },
      {},
      [](warlock_fight_t& f) {
        // A demon has to be out for the empowerment to be executed. The imp serves as well as
        // another here, since the cooldown belongs to the warlock's ability and not to the demon.
        f.summon("imp");
        return f.cooldown_after(f.build("demonic_empowerment"));
      },
      60 },
    // needs 6% of base mana, spends none
    { "demonic_empowerment: free",
      { "demonic_empowerment=1" },
      {},
      [](warlock_fight_t& f) {
        // Summoned before the mana is noted, so whatever calling the demon does to the pool stays
        // out of the difference.
        f.summon("imp");
        double before = f.mana();
        // The pool is compared around a real execution instead of asking cost(), because the
        // ability requires mana that it does not take. Spending would show as a negative result.
        f.build("demonic_empowerment")->execute();
        return f.mana() - before;
      },
      0 },
    { "demonic_empowerment: 15 s on the felguard",
      { "demonic_empowerment=1" },
      {},
      [](warlock_fight_t& f) { return f.empowered_for("felguard"); },
      15 },
    { "demonic_empowerment: 30 s on the imp",
      { "demonic_empowerment=1" },
      {},
      [](warlock_fight_t& f) { return f.empowered_for("imp"); },
      30 },
    { "demonic_empowerment: 0.01 s on the succubus",
      { "demonic_empowerment=1" },
      {},
      [](warlock_fight_t& f) { return f.empowered_for("succubus"); },
      0.01 },
    // demonic_frenzy off: ready with a demon that has no frenzy
    { "demonic_empowerment: demonic_frenzy 0",
      { "demonic_empowerment=1" },
      {},
      [](warlock_fight_t& f) {
        // A demon other than the one whose empowerment is a frenzy. An ability told to wait for
        // the frenzy would refuse here; with the option at its default it is ready.
        f.summon("succubus");
        return (double)f.build("demonic_empowerment")->ready();
      },
      1 },
    { "inferno: 1.5 s cast",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("inferno")->execute_time(); },
      1.5 },
    { "inferno: 1200 s cooldown",
      {},
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.build("inferno")); },
      1200 },
    { "inferno: 80% of base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.cost_share("inferno"); },
      0.8 },
    { "inferno: time_to_die< 60 when no health or time option is given",
      {},
      {},
      [](warlock_fight_t& f) { return f.build("inferno")->max_time_to_die; },
      60 },
    { "inferno: the infernal out for 60 s",
      {},
      {},
      [](warlock_fight_t& f) {
        // The infernal arrives with this execution, which is the moment out_for() counts from. The
        // 1.5 s cast is not part of the 60 s.
        f.build("inferno")->execute();
        return f.out_for("infernal");
      },
      60,
      0.011 },

    // --- the demons ---
    { "felguard melee: a 2 s swing",
      {},
      {},
      [](warlock_fight_t& f) {
        // A demon's melee is an action like its spells, so the time between swings is read as its
        // cast time. Nothing in the row hastes the demon, so this is the plain weapon speed.
        return f.demon_action("felguard", "felguard_melee")->execute_time();
      },
      2 },
    { "felguard cleave: 6 s cooldown",
      {},
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.demon_action("felguard", "cleave")); },
      6 },
    { "felguard cleave: 10% of the felguard's base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.demon_cost_share("felguard", "cleave"); },
      0.1 },
    { "felguard cleave: instant",
      {},
      {},
      [](warlock_fight_t& f) { return f.demon_action("felguard", "cleave")->execute_time(); },
      0 },
    { "felhunter melee: a 2 s swing",
      {},
      {},
      [](warlock_fight_t& f) {
        return f.demon_action("felhunter", "felhunter_melee")->execute_time();
      },
      2 },
    { "felhunter shadow_bite: 6 s cooldown",
      {},
      {},
      [](warlock_fight_t& f) {
        // The cooldown is started by the demon's action itself, so the demon must be out and the
        // action taken from its own list; building it on the warlock would not find it.
        return f.cooldown_after(f.demon_action("felhunter", "shadow_bite"));
      },
      6 },
    { "felhunter shadow_bite: 3% of the felhunter's base mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.demon_cost_share("felhunter", "shadow_bite"); },
      0.03 },
    { "imp fire_bolt: 2.5 s cast",
      {},
      {},
      [](warlock_fight_t& f) { return f.demon_action("imp", "fire_bolt")->execute_time(); },
      2.5 },
    { "imp fire_bolt: no cooldown",
      {},
      {},
      [](warlock_fight_t& f) { return f.cooldown_after(f.demon_action("imp", "fire_bolt")); },
      0 },
    { "imp fire_bolt: 180 mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.demon_action("imp", "fire_bolt")->cost(); },
      180 },
    { "succubus lash_of_pain: 12 s cooldown",
      {},
      {},
      [](warlock_fight_t& f) {
        return f.cooldown_after(f.demon_action("succubus", "lash_of_pain"));
      },
      12 },
    { "succubus lash_of_pain: 250 mana",
      {},
      {},
      [](warlock_fight_t& f) { return f.demon_action("succubus", "lash_of_pain")->cost(); },
      250 },
    { "infernal melee: a 2 s swing",
      {},
      {},
      [](warlock_fight_t& f) {
        return f.demon_action("infernal", "infernal_melee")->execute_time();
      },
      2 },
    { "infernal immolation: every 2 s, free",
      {},
      {},
      [](warlock_fight_t& f) {
        // The infernal's aura, not the warlock's ability of the same name. It repeats through its
        // cast time, as a melee swing does, so the interval is read from execute_time().
        action_t* aura = f.demon_action("infernal", "immolation");
        // Neither part can be negative in a correct setting, so 2 + 0 = 2 checks the interval and
        // the absence of a cost together. A cost of 10 mana would make it 12.
        return aura->execute_time() + aura->cost();
      },
      2 },
    { "doomguard melee: a 2 s swing",
      {},
      {},
      [](warlock_fight_t& f) {
        return f.demon_action("doomguard", "doomguard_melee")->execute_time();
      },
      2 },
  };
  expect_terms(rows);
}

// Checks the rank tables themselves, one row for each level that picks a new rank. A warlock takes
// the highest rank its level reaches: at 80 shadow_bolt uses the row of level 79, whose 690 to 770
// has the midpoint 730.
TEST(warlock_settings, every_rank_row)
{
  // Stands in the options column of the demons' rows. They need no talent, but the columns are
  // filled by position, so something has to be there before the demon's name can be given.
  const std::vector<std::string> none;
  // The columns are the ability, the level, the least and greatest direct damage, the damage of a
  // tick, the cost and the options needed. A cost below 1 is a share of base mana and others are
  // points, so corruption costs 0.14 of the base at 77 but a flat 370 at 65. Equal bounds mean a
  // fixed amount, as with death_coil's 790, and zeros mean that the ability has no such part.
  const rank_row_t rows[] = {
    { "corruption", 77, 0, 0, 180, 0.14 },
    { "corruption", 71, 0, 0, 165, 0.14 },
    { "corruption", 65, 0, 0, 150, 370 },
    { "corruption", 60, 0, 0, 137, 340 },
    { "unstable_affliction", 80, 0, 0, 230, 0.15, { "unstable_affliction=1" } },
    { "unstable_affliction", 75, 0, 0, 197, 0.15, { "unstable_affliction=1" } },
    { "unstable_affliction", 70, 0, 0, 175, 400, { "unstable_affliction=1" } },
    { "unstable_affliction", 60, 0, 0, 155, 315, { "unstable_affliction=1" } },
    { "haunt", 80, 645, 753, 0, 0.12, { "haunt=1" } },
    { "haunt", 75, 550, 642, 0, 0.12, { "haunt=1" } },
    { "haunt", 70, 487, 569, 0, 0.12, { "haunt=1" } },
    { "haunt", 60, 405, 473, 0, 0.12, { "haunt=1" } },
    // rank 9, also of level 60, only through the "rank" option
    { "shadow_bolt", 79, 690, 770, 0, 0.17 },
    { "shadow_bolt", 74, 596, 664, 0, 0.17 },
    { "shadow_bolt", 69, 541, 603, 0, 420 },
    { "shadow_bolt", 60, 482, 538, 0, 380 },
    { "death_coil", 78, 790, 790, 0, 0.23 },
    { "death_coil", 73, 670, 670, 0, 0.23 },
    { "death_coil", 68, 519, 519, 0, 600 },
    { "death_coil", 58, 400, 400, 0, 480 },
    { "dark_pact", 80, 1200, 1200, 0, 0, { "dark_pact=1" } },
    { "dark_pact", 70, 700, 700, 0, 0, { "dark_pact=1" } },
    { "dark_pact", 60, 545, 545, 0, 0, { "dark_pact=1" } },
    // rank 7, also of level 60, only through the "rank" option
    { "immolate", 80, 460, 460, 157, 0.17 },
    { "immolate", 75, 370, 370, 139, 0.17 },
    { "immolate", 69, 327, 327, 123, 445 },
    { "immolate", 60, 279, 279, 102, 380 },
    { "conflagrate", 40, 0, 0, 0, 0.16, { "conflagrate=1" } },
    { "incinerate", 80, 582, 676, 0, 0.14 },
    { "incinerate", 74, 485, 563, 0, 0.14 },
    { "incinerate", 70, 429, 497, 0, 300 },
    { "incinerate", 64, 357, 413, 0, 256 },
    { "chaos_bolt", 80, 1429, 1813, 0, 0.07, { "chaos_bolt=1" } },
    { "chaos_bolt", 75, 1217, 1545, 0, 0.07, { "chaos_bolt=1" } },
    { "chaos_bolt", 70, 1077, 1367, 0, 0.07, { "chaos_bolt=1" } },
    { "chaos_bolt", 60, 837, 1061, 0, 0.09, { "chaos_bolt=1" } },
    { "soul_fire", 80, 1323, 1657, 0, 0.09 },
    { "soul_fire", 75, 1137, 1423, 0, 0.09 },
    { "soul_fire", 70, 1003, 1257, 0, 455 },
    { "soul_fire", 64, 839, 1051, 0, 390 },
    { "soul_fire", 56, 703, 881, 0, 335 },
    { "searing_pain", 79, 343, 405, 0, 0.08 },
    { "searing_pain", 74, 295, 349, 0, 0.08 },
    { "searing_pain", 70, 270, 320, 0, 205 },
    { "searing_pain", 65, 243, 287, 0, 191 },
    { "searing_pain", 58, 204, 240, 0, 168 },
    { "shadow_burn", 80, 775, 865, 0, 0.2, { "shadow_burn=1" } },
    { "shadow_burn", 75, 662, 738, 0, 0.2, { "shadow_burn=1" } },
    { "shadow_burn", 70, 597, 665, 0, 0.2, { "shadow_burn=1" } },
    { "shadow_burn", 63, 518, 578, 0, 0.27, { "shadow_burn=1" } },
    { "shadow_burn", 56, 450, 502, 0, 0.27, { "shadow_burn=1" } },
    { "shadowflame", 80, 615, 671, 128, 0.25 },
    { "shadowflame", 75, 520, 568, 108, 0.25 },
    { "shadowfury", 80, 968, 1152, 0, 0.27, { shadowfury_talent } },
    { "shadowfury", 75, 822, 978, 0, 0.27, { shadowfury_talent } },
    { "shadowfury", 70, 612, 728, 0, 0.27, { shadowfury_talent } },
    { "shadowfury", 60, 459, 547, 0, 0.37, { shadowfury_talent } },
    { "curse_of_agony", 79, 0, 0, 145, 0.1 },
    { "curse_of_agony", 73, 0, 0, 120, 0.1 },
    { "curse_of_agony", 67, 0, 0, 113, 265 },
    { "curse_of_agony", 58, 0, 0, 87, 215 },
    { "curse_of_doom", 80, 0, 0, 7300, 0.15 },
    { "curse_of_doom", 70, 0, 0, 4200, 380 },
    { "curse_of_doom", 60, 0, 0, 3200, 300 },
    { "curse_of_elements", 67, 0, 0, 0, 260 },
    { "curse_of_elements", 56, 0, 0, 0, 200 },
    { "drain_life", 78, 0, 0, 133, 0.17 },
    { "drain_life", 69, 0, 0, 108, 425 },
    { "drain_life", 62, 0, 0, 87, 355 },
    { "drain_life", 54, 0, 0, 71, 300 },
    { "drain_soul", 77, 0, 0, 142, 0.14 },
    { "drain_soul", 67, 0, 0, 124, 360 },
    { "drain_soul", 52, 0, 0, 91, 290 },
    // the demons' abilities, a cost below 1 a share of the demon's base mana
    { "cleave", 76, 124, 124, 0, 0.1, none, false, "felguard" },
    { "cleave", 68, 78, 78, 0, 0.1, none, false, "felguard" },
    { "shadow_bite", 74, 118, 118, 0, 0.03, none, false, "felhunter" },
    { "shadow_bite", 66, 101, 101, 0, 0.03, none, false, "felhunter" },
    { "fire_bolt", 78, 203, 227, 0, 180, none, false, "imp" },
    { "fire_bolt", 68, 110, 124, 0, 145, none, false, "imp" },
    { "fire_bolt", 58, 83, 93, 0, 115, none, false, "imp" },
    { "lash_of_pain", 80, 237, 237, 0, 250, none, false, "succubus" },
    { "lash_of_pain", 74, 193, 193, 0, 220, none, false, "succubus" },
    { "lash_of_pain", 68, 123, 123, 0, 190, none, false, "succubus" },
    { "lash_of_pain", 60, 99, 99, 0, 160, none, false, "succubus" },
  };
  // The fixture is named explicitly because rank_row_t does not mention it. The rows of the other
  // table carry it in their type, so expect_terms() can deduce it.
  expect_ranks<warlock_fight_t>(rows);
}

// Proc chances counted over many rolls at a talent's own ranks.
TEST(warlock_settings, proc_chances_over_many_rolls)
{
  // Soul Leech rank 3: three landed bolts in ten heal
  warlock_fight_t f({ "soul_leech=3" }, { "infinite_health=0" });
  // Built once and executed again for each roll, so all rolls come from one fight and one
  // continuing random sequence.
  action_t* bolt = f.build("shadow_bolt");
  // The spread of a counted share shrinks with the square root of the number of rolls: about 0.010
  // for a chance of 0.3 at 2000 rolls, about 0.020 at 500. Lowering this number calls for a wider
  // tolerance below.
  const int rolls = 2000;
  int heals = 0;
  for (int i = 0; i < rolls; i++)
  {
    // Health is put back to 1 before each bolt. At full health a heal would have nothing to add
    // and go unseen, and without the reset the first heal would make later bolts look like heals.
    // This relies on infinite_health=0 above, which makes health a real pool.
    f.player->resource_current[RESOURCE_HEALTH] = 1;
    // Executed without asking ready() and with no time passing, so neither cast time nor mana
    // limits the number of bolts. A heal has to arrive within this call to be counted.
    bolt->execute();
    // The comparison adds 1 or 0, so a bolt counts once however much it heals.
    heals += f.player->resource_current[RESOURCE_HEALTH] > 1;
  }
  // The cast keeps the division from being done in whole numbers, which would give 0. A share
  // within 0.01 of 0.3 means roughly 580 to 620 heals in 2000 bolts.
  EXPECT_NEAR(heals / (double)rolls, 0.3, 0.01);
}
