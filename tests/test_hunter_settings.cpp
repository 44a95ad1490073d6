// Every hunter ability's and pet ability's fixed settings, one row each:
// its cost, cooldown, global cooldown, cast time, weapon share and power
// coefficient, the ticks of its damage over time, the time its effect lasts
// and the defaults of its own options, read on a level-80 hunter with a
// 3.0 s bow at the start of a fight, with the game's value beside it; then
// every row of the rank tables, read at the level that picks it; then a
// short fight merged across two workers.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Reads single settings off a hunter driven by hand and compares them with the game's numbers.
// Each table row pairs hunter and sim options with a function that takes a fight built from them
// and returns one number. That function builds an ability, reads a field or executes it, and may
// run the clock forward to see what follows. Pet rows go through summon(), which leaves the pet
// out but idle, so that nothing happens except what the row asks for. The last test takes the
// other road and parses the printed report of a whole run.
struct hunter_fight_t : public settings_fight_t
{
  // The bow and infinite_mana come first and the row's own options are joined behind them. The
  // swing and cast time rows count on this 3.0 s bow. Rows about mana set resource_current by
  // hand.
  hunter_fight_t(const std::vector<std::string>& options,
                 const std::vector<std::string>& sim_options)
    : settings_fight_t("hunter", joined({ "ranged=bow,weapon=bow_3.0speed_150dps" }, options),
                       joined({ "infinite_mana=1" }, sim_options), "H")
  {
  }

  // The pet of that name summoned and idle, never dodged.
  pet_t* summon(const std::string& name)
  {
    // The result is used unchecked, so the name has to be one of the player's pets.
    pet_t* p = player->find_pet(name);
    p->summon();
    // A hit or expertise of 1 is 100%: the first line serves the pet's melee attacks, the second
    // its breaths.
    p->attack_expertise = 1;
    p->spell_hit = 1;
    // A summoned pet may already have an event pending that would make it choose an action. The
    // flag stops that event and the null leaves no pointer to it. Without this the pet could act
    // on its own once a row runs the clock, as roar_share does for up to 30 s.
    if (p->readying)
    {
      p->readying->canceled = 1;
      p->readying = nullptr;
    }
    return p;
  }

  // One of the pet's abilities, the pet summoned first.
  action_t* pet_ability(const std::string& pet, const std::string& name)
  {
    // The summon is an argument, so it finishes before build() starts and the ability is made for
    // a pet that is already out. Every call summons again, so a row calls this once and keeps the
    // pointer if it needs two readings.
    return build(name, "", summon(pet));
  }

  // The share of its maximum mana that the hunter has gained by `time`
  // from one Roar of Recovery cast at 0, from none.
  double roar_share(double time)
  {
    action_t* roar = pet_ability("wind_serpent", "roar_of_recovery");
    // Emptied after the summon and before the roar, so that the mana read at the end is the gain
    // itself.
    player->resource_current[RESOURCE_MANA] = 0;
    roar->execute();
    // The ticks fall at 3, 6 and 9 s. By 30 s all three have given their tenth, 0.3; by 8.99 s
    // only two have, 0.2, which pins the spacing together with the count.
    run_until(sim, time);
    return player->resource_current[RESOURCE_MANA] / player->resource_max[RESOURCE_MANA];
  }
};

using row_t = terms_row_t<hunter_fight_t>;
using fight_t = hunter_fight_t;

// The number of talents in each of the three trees, which talent_link needs to turn a tree and a
// position into a place in the link.
const std::vector<int> hunter_trees = { 26, 27, 28 };
}  // namespace

TEST(hunter_settings, every_ability)
{
  // Like the helpers below, this returns a function that runs later, on the row's own fight. It
  // captures the bare pointer, not a copy of the text, so names have to be string literals or
  // otherwise outlive the table.
  auto cost = [](const char* name) { return [name](fight_t& f) { return f.cost_share(name); }; };
  auto ticks = [](const char* name) { return [name](fight_t& f) { return f.ticks(name); }; };
  // Read together with the tick count to pin the spacing: Black Arrow's 5 ticks ending at 15 s are
  // 3 s apart, while Explosive Shot's 3 ending at 2 s fall at 0, 1 and 2 s.
  auto last_tick = [](const char* name) {
    return [name](fight_t& f) { return f.last_tick(name); };
  };
  // The second name is that of the expiration event and must match its spelling, such as "Hunter's
  // Mark Expiration" for hunters_mark.
  auto lasts = [](const char* name, const char* expiration) {
    return [name, expiration](fight_t& f) { return f.lasts(name, expiration); };
  };
  // Focus costs are compared as plain points, not as a share of a pool as the hunter's mana costs
  // are.
  auto pet_cost = [](const char* pet, const char* name) {
    return [pet, name](fight_t& f) { return f.pet_ability(pet, name)->cost(); };
  };
  auto pet_cooldown = [](const char* pet, const char* name) {
    return [pet, name](fight_t& f) { return f.cooldown_after(f.pet_ability(pet, name)); };
  };
  // Read straight from the field without executing the ability; 0 means off the global cooldown.
  auto pet_gcd = [](const char* pet, const char* name) {
    return [pet, name](fight_t& f) { return f.pet_ability(pet, name)->trigger_gcd; };
  };
  auto pet_damage = [](const char* pet, const char* name) {
    return [pet, name](fight_t& f) {
      action_t* a = f.pet_ability(pet, name);
      // Packs both ends of the damage range into one number, so one row checks the two: 143 to 143
      // gives 143143, and a minimum of 142 would give 143142. The ends stay apart as long as the
      // minimum is a whole number below 1000.
      return a->base_dd_min + 1000 * a->base_dd_max;
    };
  };
  // The count is cast because a row's function returns a double.
  auto pet_ticks = [](const char* pet, const char* name) {
    return
      [pet, name](fight_t& f) { return (double)f.tick_times(f.pet_ability(pet, name)).size(); };
  };
  // Rake's 3 ticks with the last at 9 s make them 3 s apart; Savage Rend's 3 with the last at 15 s
  // make them 5 s apart.
  auto pet_last_tick = [](const char* pet, const char* name) {
    return [pet, name](fight_t& f) { return f.last_of(f.tick_times(f.pet_ability(pet, name))); };
  };
  const std::vector<std::string> aimed = { "aimed_shot=1" };
  // Trees count from 0 here, so 2 is the third tree, the one with 28 talents.
  const std::vector<std::string> arrow = { talent_link(hunter_trees, { { 2, 25 } }) };
  const std::vector<std::string> chimera = { "chimera_shot=1" };
  const std::vector<std::string> explosive = { "explosive_shot=1" };
  const std::vector<std::string> scatter = { "scatter_shot=1" };
  const std::vector<std::string> silencing = { "silencing_shot=1" };
  // The talent and the pet's family together; the rows that cast Bestial Wrath still summon the
  // cat themselves.
  const std::vector<std::string> wrath = { "bestial_wrath=1", "pet=cat" };
  const std::vector<std::string> cat = { "pet=cat" };
  const std::vector<std::string> wolf = { "pet=wolf" };
  const std::vector<std::string> raptor = { "pet=raptor" };
  const std::vector<std::string> devilsaur = { "pet=devilsaur" };
  const std::vector<std::string> serpent = { "pet=wind_serpent" };
  // The columns are the label, the hunter's options, the sim's options, the reader and the
  // expected value. Hasted times are left as quotients to show their origin: 3 / 1.15 is about
  // 2.61 s and 2 / 1.15 about 1.74 s. Defaults are checked through behaviour: the row leaves the
  // option out and asks ready() on the side of the limit that tells.
  const row_t rows[] = {
    // --- shots; costs as shares of base mana ---
    // the quiver's 1.15 speeds every shot
    { "auto_shot: the bow's 3.0 s", {}, {}, first_swing_of("auto_shot", "ranged"), 3 / 1.15 },
    { "auto_shot: off the gcd", {}, {}, gcd_of("auto_shot"), 0 },
    { "aimed_shot: 8% of base mana", aimed, {}, cost("aimed_shot"), 0.08, 1e-3 },
    { "aimed_shot: 10 s cooldown", aimed, {}, cooldown_of("aimed_shot"), 10 },
    { "aimed_shot: on the 1.5 s gcd", aimed, {}, gcd_of("aimed_shot"), 1.5 },
    { "arcane_shot: 5% of base mana", {}, {}, cost("arcane_shot"), 0.05, 1e-3 },
    { "arcane_shot: 6 s cooldown", {}, {}, cooldown_of("arcane_shot"), 6 },
    { "arcane_shot: no weapon damage", {}, {}, weapon_share_of("arcane_shot"), 0 },
    { "arcane_shot: 15% of attack power", {}, {}, power_of("arcane_shot"), 0.15 },
    { "black_arrow: 6% of base mana", arrow, {}, cost("black_arrow"), 0.06, 1e-3 },
    { "black_arrow: 30 s cooldown", arrow, {}, cooldown_of("black_arrow"), 30 },
    { "black_arrow: 5 ticks", arrow, {}, ticks("black_arrow"), 5 },
    { "black_arrow: 3 s apart", arrow, {}, last_tick("black_arrow"), 15 },
    { "black_arrow: 2% of attack power a tick", arrow, {}, tick_power_of("black_arrow"), 0.02 },
    { "chimera_shot: 12% of base mana", chimera, {}, cost("chimera_shot"), 0.12, 1e-3 },
    { "chimera_shot: 10 s cooldown", chimera, {}, cooldown_of("chimera_shot"), 10 },
    { "chimera_shot: 125% weapon", chimera, {}, weapon_share_of("chimera_shot"), 1.25 },
    // active_sting 1: waits for a serpent sting
    { "chimera_shot: active_sting 1 by default",
      chimera,
      {},
      [](fight_t& f) { return (double)f.build("chimera_shot")->ready(); },
      0 },
    { "explosive_shot: 7% of base mana", explosive, {}, cost("explosive_shot"), 0.07, 1e-3 },
    { "explosive_shot: 6 s cooldown", explosive, {}, cooldown_of("explosive_shot"), 6 },
    { "explosive_shot: 3 explosions", explosive, {}, ticks("explosive_shot"), 3 },
    { "explosive_shot: at once and a second apart", explosive, {}, last_tick("explosive_shot"), 2 },
    { "kill_shot: 7% of base mana", {}, {}, cost("kill_shot"), 0.07, 1e-3 },
    { "kill_shot: 15 s cooldown", {}, {}, cooldown_of("kill_shot"), 15 },
    { "kill_shot: 200% weapon", {}, {}, weapon_share_of("kill_shot"), 2 },
    { "kill_shot: 40% of attack power", {}, {}, power_of("kill_shot"), 0.4 },
    { "multi_shot: 9% of base mana", {}, {}, cost("multi_shot"), 0.09, 1e-3 },
    { "multi_shot: 10 s cooldown", {}, {}, cooldown_of("multi_shot"), 10 },
    // one cooldown for aimed shot and multi-shot
    { "multi_shot: shares aimed shot's cooldown",
      aimed,
      {},
      [](fight_t& f) {
        // Multi-Shot is built but not cast, so a ready() of 0 afterwards comes from Aimed Shot's
        // cast. With separate cooldowns it would be 1.
        action_t* multi = f.build("multi_shot");
        f.build("aimed_shot")->execute();
        return (double)multi->ready();
      },
      0 },
    { "scatter_shot: 8% of base mana", scatter, {}, cost("scatter_shot"), 0.08, 1e-3 },
    { "scatter_shot: 30 s cooldown", scatter, {}, cooldown_of("scatter_shot"), 30 },
    { "scatter_shot: half the weapon", scatter, {}, weapon_share_of("scatter_shot"), 0.5 },
    { "serpent_sting: 9% of base mana", {}, {}, cost("serpent_sting"), 0.09, 1e-3 },
    { "serpent_sting: 5 ticks", {}, {}, ticks("serpent_sting"), 5 },
    { "serpent_sting: 3 s apart", {}, {}, last_tick("serpent_sting"), 15 },
    { "serpent_sting: 4% of attack power a tick", {}, {}, tick_power_of("serpent_sting"), 0.04 },
    // force 0: not cast again while it ticks
    { "serpent_sting: force 0 by default",
      {},
      {},
      [](fight_t& f) {
        action_t* sting = f.build("serpent_sting");
        sting->execute();
        // At 3.5 s the tick at 3 s is past and four of the five are still to come, so the sting is
        // on the target. The 1.5 s global cooldown is long over and can't be what holds it back.
        run_until(f.sim, 3.5);
        return (double)sting->ready();
      },
      0 },
    { "silencing_shot: 6% of base mana", silencing, {}, cost("silencing_shot"), 0.06, 1e-3 },
    { "silencing_shot: 20 s cooldown", silencing, {}, cooldown_of("silencing_shot"), 20 },
    { "silencing_shot: off the gcd", silencing, {}, gcd_of("silencing_shot"), 0 },
    { "silencing_shot: half the weapon", silencing, {}, weapon_share_of("silencing_shot"), 0.5 },
    { "steady_shot: 5% of base mana", {}, {}, cost("steady_shot"), 0.05, 1e-3 },
    { "steady_shot: 2 s cast",
      {},
      {},
      [](fight_t& f) { return f.build("steady_shot")->execute_time(); },
      2 / 1.15 },
    { "steady_shot: no cooldown", {}, {}, cooldown_of("steady_shot"), 0 },
    // --- cooldowns, marks and aspects ---
    { "bestial_wrath: 10% of base mana", wrath, {}, cost("bestial_wrath"), 0.1, 1e-3 },
    { "bestial_wrath: 120 s cooldown",
      wrath,
      {},
      [](fight_t& f) {
        // Bestial Wrath works on the pet, so the cat has to be out before the cast. The cost row
        // casts nothing and needs no summon.
        f.summon("cat");
        return f.cooldown_after(f.build("bestial_wrath"));
      },
      120 },
    { "bestial_wrath: lasts 18 s",
      wrath,
      {},
      [](fight_t& f) {
        f.summon("cat");
        f.build("bestial_wrath")->execute();
        // The cast is at time 0, so the due time is the duration itself. A negative number would
        // mean that no such event is pending.
        return due_time_of(f.sim, "Bestial Wrath Expiration");
      },
      18 },
    { "hunters_mark: lasts 300 s", {}, {}, lasts("hunters_mark", "Hunter's Mark Expiration"), 300 },
    { "kill_command: 3% of base mana", cat, {}, cost("kill_command"), 0.03, 1e-3 },
    { "kill_command: off the gcd", cat, {}, gcd_of("kill_command"), 0 },
    { "kill_command: 60 s cooldown",
      cat,
      {},
      [](fight_t& f) {
        // The cast needs the pet out, unlike the cost and global cooldown rows, which only read
        // the ability.
        f.summon("cat");
        return f.cooldown_after(f.build("kill_command"));
      },
      60 },
    { "rapid_fire: 3% of base mana", {}, {}, cost("rapid_fire"), 0.03, 1e-3 },
    { "rapid_fire: off the gcd", {}, {}, gcd_of("rapid_fire"), 0 },
    { "rapid_fire: 300 s cooldown", {}, {}, cooldown_of("rapid_fire"), 300 },
    { "rapid_fire: lasts 15 s", {}, {}, lasts("rapid_fire", "Rapid Fire Expiration"), 15 },
    // shots cast 1.4 times faster
    { "rapid_fire: 40% faster shots",
      {},
      {},
      [](fight_t& f) {
        action_t* steady = f.build("steady_shot");
        // The same action is read before and after, so its 2 s base and the quiver's 1.15 cancel
        // out: about 1.74 s over 1.24 s leaves 1.4.
        double before = steady->execute_time();
        f.build("rapid_fire")->execute();
        return before / steady->execute_time();
      },
      1.4 },
    { "readiness: 180 s cooldown", { "readiness=1" }, {}, cooldown_of("readiness"), 180 },
    { "readiness: a 1 s gcd", { "readiness=1" }, {}, gcd_of("readiness"), 1 },
    { "trueshot_aura: off the gcd", { "trueshot_aura=1" }, {}, gcd_of("trueshot_aura"), 0 },
    { "aspect: off the gcd", {}, {}, gcd_of("aspect"), 0 },
    // viper_start 5: viper once mana falls below 5%
    { "aspect: viper_start 5 by default",
      {},
      {},
      [](fight_t& f) {
        action_t* aspect = f.build("aspect");
        aspect->execute();  // hawk
        // 5.1% and 4.9% stand just either side of the limit, so a default moved by even one point
        // fails the row.
        f.player->resource_current[RESOURCE_MANA] = 0.051 * f.player->resource_max[RESOURCE_MANA];
        double at_5 = aspect->ready();
        f.player->resource_current[RESOURCE_MANA] = 0.049 * f.player->resource_max[RESOURCE_MANA];
        // Two answers in one number: 1 means ready only below the limit, 10 only above it, 11 at
        // both and 0 at neither.
        return 10 * at_5 + aspect->ready();
      },
      1 },
    // viper_stop 25: back to hawk above 25%
    { "aspect: viper_stop 25 by default",
      {},
      {},
      [](fight_t& f) {
        action_t* aspect = f.build("aspect");
        f.player->resource_current[RESOURCE_MANA] = 0;
        // With no mana the cast picks viper, the state from which viper_stop matters.
        aspect->execute();  // viper
        // Exactly 25% must not switch back yet, which pins the comparison as strictly above; 26%
        // then must. The two answers are packed as in the viper_start row, so 1 is the only right
        // result.
        f.player->resource_current[RESOURCE_MANA] = 0.25 * f.player->resource_max[RESOURCE_MANA];
        double at_25 = aspect->ready();
        f.player->resource_current[RESOURCE_MANA] = 0.26 * f.player->resource_max[RESOURCE_MANA];
        return 10 * at_25 + aspect->ready();
      },
      1 },
    // --- pet abilities; costs in focus ---
    { "claw: 25 focus", cat, {}, pet_cost("cat", "claw"), 25 },
    { "claw: 143 damage", cat, {}, pet_damage("cat", "claw"), 143 + 1000 * 143 },
    { "bite: 25 focus", wolf, {}, pet_cost("wolf", "bite"), 25 },
    { "call_of_the_wild: 300 s cooldown", cat, {}, pet_cooldown("cat", "call_of_the_wild"), 300 },
    { "call_of_the_wild: off the gcd", cat, {}, pet_gcd("cat", "call_of_the_wild"), 0 },
    { "rabid: 45 s cooldown", cat, {}, pet_cooldown("cat", "rabid"), 45 },
    { "rabid: off the gcd", cat, {}, pet_gcd("cat", "rabid"), 0 },
    { "rake: 20 focus", cat, {}, pet_cost("cat", "rake"), 20 },
    { "rake: 10 s cooldown", cat, {}, pet_cooldown("cat", "rake"), 10 },
    { "rake: 57 damage", cat, {}, pet_damage("cat", "rake"), 57 + 1000 * 57 },
    { "rake: 3 ticks", cat, {}, pet_ticks("cat", "rake"), 3 },
    { "rake: 3 s apart", cat, {}, pet_last_tick("cat", "rake"), 9 },
    { "rake: 21 a tick",
      cat,
      {},
      [](fight_t& f) { return f.pet_ability("cat", "rake")->base_td_init; },
      21 },
    { "rake: 1.75% of attack power a tick",
      cat,
      {},
      [](fight_t& f) { return f.pet_ability("cat", "rake")->tick_power_mod; },
      0.0175 },
    { "furious_howl: 20 focus", wolf, {}, pet_cost("wolf", "furious_howl"), 20 },
    { "furious_howl: 40 s cooldown", wolf, {}, pet_cooldown("wolf", "furious_howl"), 40 },
    { "furious_howl: off the gcd", wolf, {}, pet_gcd("wolf", "furious_howl"), 0 },
    { "savage_rend: 20 focus", raptor, {}, pet_cost("raptor", "savage_rend"), 20 },
    { "savage_rend: 60 s cooldown", raptor, {}, pet_cooldown("raptor", "savage_rend"), 60 },
    { "savage_rend: 71 damage", raptor, {}, pet_damage("raptor", "savage_rend"), 71 + 1000 * 71 },
    { "savage_rend: 3 ticks", raptor, {}, pet_ticks("raptor", "savage_rend"), 3 },
    { "savage_rend: 5 s apart", raptor, {}, pet_last_tick("raptor", "savage_rend"), 15 },
    { "savage_rend: 24 a tick",
      raptor,
      {},
      [](fight_t& f) { return f.pet_ability("raptor", "savage_rend")->base_td_init; },
      24 },
    { "monstrous_bite: 20 focus", devilsaur, {}, pet_cost("devilsaur", "monstrous_bite"), 20 },
    { "monstrous_bite: 10 s cooldown",
      devilsaur,
      {},
      pet_cooldown("devilsaur", "monstrous_bite"),
      10 },
    { "monstrous_bite: 107 damage",
      devilsaur,
      {},
      pet_damage("devilsaur", "monstrous_bite"),
      107 + 1000 * 107 },
    { "lightning_breath: 20 focus", serpent, {}, pet_cost("wind_serpent", "lightning_breath"), 20 },
    { "lightning_breath: 10 s cooldown",
      serpent,
      {},
      pet_cooldown("wind_serpent", "lightning_breath"),
      10 },
    { "lightning_breath: 100 damage",
      serpent,
      {},
      pet_damage("wind_serpent", "lightning_breath"),
      100 + 1000 * 100 },
    { "lightning_breath: 3/7 of attack power",
      serpent,
      {},
      [](fight_t& f) {
        // About 0.4286. The expected value is written 3.0 / 7 because 3 / 7 in integers would be
        // 0.
        return f.pet_ability("wind_serpent", "lightning_breath")->direct_power_mod;
      },
      3.0 / 7 },
    { "wolverine_bite: 10 s cooldown",
      serpent,
      {},
      pet_cooldown("wind_serpent", "wolverine_bite"),
      10 },
    // 5 x the pet's level 80
    { "wolverine_bite: 400 damage",
      serpent,
      {},
      pet_damage("wind_serpent", "wolverine_bite"),
      400 + 1000 * 400 },
    { "roar_of_recovery: 360 s cooldown",
      serpent,
      {},
      pet_cooldown("wind_serpent", "roar_of_recovery"),
      360 },
    // each tick gives the owner a tenth of its mana
    { "roar_of_recovery: 3 ticks", serpent, {}, [](fight_t& f) { return f.roar_share(30); }, 0.3 },
    { "roar_of_recovery: 3 s apart",
      serpent,
      {},
      [](fight_t& f) { return f.roar_share(8.99); },
      0.2 },
  };
  // Up to here the table only holds functions; the fights and comparisons happen in this call.
  expect_terms(rows);
}

// Each row names an ability and a level, then the lowest and highest direct damage, the damage of
// a tick and the share of base mana. Aimed Shot gives 408 at level 80 but 150 at level 60, where
// its cost is 12% instead of 8%. Explosive Shot's rows carry a cost of 0; its 7% is checked in
// every_ability.
TEST(hunter_settings, rank_tables)
{
  const std::vector<std::string> aimed = { "aimed_shot=1" };
  const std::vector<std::string> arrow = { talent_link(hunter_trees, { { 2, 25 } }) };
  // clang-format off
  const rank_row_t rows[] = {
    { "aimed_shot", 80, 408, 408, 0, 0.08, aimed }, { "aimed_shot", 75, 345, 345, 0, 0.08, aimed },
    { "aimed_shot", 70, 205, 205, 0, 0.08, aimed }, { "aimed_shot", 60, 150, 150, 0, 0.12, aimed },
    { "arcane_shot", 79, 492, 492, 0, 0.05 }, { "arcane_shot", 73, 402, 402, 0, 0.05 },
    { "arcane_shot", 69, 273, 273, 0, 0.05 }, { "arcane_shot", 60, 200, 200, 0, 0.07 },
    { "black_arrow", 80, 0, 0, 553, 0.06, arrow }, { "black_arrow", 75, 0, 0, 448, 0.06, arrow },
    { "black_arrow", 69, 0, 0, 296, 0.06, arrow }, { "black_arrow", 63, 0, 0, 250, 0.06, arrow },
    { "black_arrow", 57, 0, 0, 188, 0.06, arrow }, { "black_arrow", 50, 0, 0, 157, 0.06, arrow },
    { "explosive_shot", 80, 386, 464, 0, 0, { "explosive_shot=1" }, true },
    { "explosive_shot", 75, 325, 391, 0, 0, { "explosive_shot=1" }, true },
    { "explosive_shot", 70, 221, 265, 0, 0, { "explosive_shot=1" }, true },
    { "explosive_shot", 60, 160, 192, 0, 0, { "explosive_shot=1" }, true },
    { "kill_shot", 80, 650, 650, 0, 0.07 }, { "kill_shot", 75, 500, 500, 0, 0.07 },
    { "kill_shot", 71, 410, 410, 0, 0.07 },
    { "multi_shot", 80, 408, 408, 0, 0.09 }, { "multi_shot", 74, 333, 333, 0, 0.09 },
    { "multi_shot", 67, 205, 205, 0, 0.09 }, { "multi_shot", 60, 150, 150, 0, 0.13 },
    { "serpent_sting", 79, 0, 0, 242, 0.09 }, { "serpent_sting", 73, 0, 0, 198, 0.09 },
    { "serpent_sting", 67, 0, 0, 132, 0.09 }, { "serpent_sting", 60, 0, 0, 111, 0.13 },
    { "steady_shot", 77, 252, 252, 0, 0.05 }, { "steady_shot", 71, 198, 198, 0, 0.05 },
    { "steady_shot", 62, 108, 108, 0, 0.05 }, { "steady_shot", 50, 45, 45, 0, 0.05 },
  };
  // clang-format on
  expect_ranks<hunter_fight_t>(rows);
}

// Four fights of about a minute on two workers: the merged report counts
// every fight's time and an arcane shot each 6 s cooldown, a little more for
// the lags and the steady shots between.
TEST(hunter_settings, a_fight_merged_across_two_workers)
{
  e2e_t h;
  // Four iterations on two threads, so the totals come out right only if both workers' results
  // reach the report.
  run_result_t run =
    h.run({ "optimal_raid=0", "target_level=80", "max_time=60", "target_health=0", "iterations=4",
            "threads=2", "infinite_mana=1", "hunter=H", "ranged=bow,weapon=bow_3.0speed_150dps",
            "actions=auto_shot/arcane_shot/steady_shot" });
  // Stops the test at once, since everything below reads numbers out of the printed report.
  ASSERT_EQ(run.status, 0) << run.out;
  // The floor is 180 s, leaving room for fights that end short of 60 s. Two fights alone, about
  // 120 s, would not reach it.
  EXPECT_GE(figure_after(run.out, "SimSeconds", "SimSeconds    "), 4 * 45) << run.out;
  // The spaces around the name pick the ability's own line in the report, not the action list,
  // where slashes surround it.
  std::vector<std::string> lines = lines_with(run.out, "  arcane_shot ");
  // Must come before lines[0] is read, which is undefined on an empty vector.
  ASSERT_FALSE(lines.empty()) << run.out;
  // Takes the first number after the first bar; atof stops at "sec". Without a bar, find() returns
  // npos, npos + 1 wraps to 0 and atof reads the ability's name as 0, which fails the check below.
  double between = std::atof(lines[0].c_str() + lines[0].find('|') + 1);  // "| 6.2sec"
  // No gap can be shorter than the 6 s cooldown. The two limits also catch a merge that joins the
  // time but not the counts, or the reverse: a true 6.2 s would show as about 12.4 or 3.1.
  EXPECT_GE(between, 6) << run.out;
  EXPECT_LE(between, 8) << run.out;
}
