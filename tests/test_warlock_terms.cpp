// The warlock's talent, glyph and set-bonus numbers that no other warlock
// test pins, its demons' included, one row each: the term set on a plain
// level-80 warlock, the number it changes read back, and beside it that
// number worked out by hand.  Terms the warlock's other tests already pin
// have no row; those only the stored reports of the example profiles caught
// have one, since a report regenerated for a change meant to alter the
// numbers would let them go.
//
// Each row drives a warlock at the start of a fight by hand (class_fight_t):
// its spells always land and never crit unless the row says so, a chance is
// read as the chance its proc's stream was asked for, and a proc behind a
// chance is rolled until it has happened once.  A duration is the time, in
// steps of a hundredth of a second, until its effect is gone.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// A level-80 warlock at the start of a fight, its actions driven by the row.
struct warlock_terms_t : public class_fight_t
{
  // The row's first brace of options arrives as `options`, for the warlock itself, and the second
  // as `sim_options`, for the simulator: that second one is how a row sets patch=3.1.0 to get the
  // rules from before 3.1.2.
  warlock_terms_t(const std::vector<std::string>& options,
                  const std::vector<std::string>& sim_options)
    : class_fight_t("warlock", options, sim_options, "W")
  {
  }

  // bring_up uses the returned pointer unchecked, so the name has to be that of a buff the warlock
  // already holds in its list.
  pbuff_t* buff(const std::string& name) { return player->buff_list.find_buff(name); }

  // Triggers the buff until its chance lets it up (a thousand tries).
  void bring_up(const std::string& name)
  {
    // Goes through the buff's own trigger, so that the length it gets is the one the warlock's
    // code gave it, which the duration rows then measure.
    pbuff_t* b = buff(name);
    // Stops at the first success, so the buff is gained once and not refreshed. The loop does not
    // run the clock, so the whole duration still lies ahead. Even at a chance of 0.05 a thousand
    // misses in a row are out of reach, about 5 in 10^23; should it happen, the method returns
    // quietly and the row misses its number.
    for (int i = 0; i < 1000 && !b->is_up(); i++)
      b->trigger(1);
  }

  pet_t* summon(const std::string& name)
  {
    // The demon exists before this call, since rows read its actions and attributes unsummoned.
    // Summoning is what a row needs when the demon's presence changes the warlock, or when the
    // warlock's spell acts on the demon that is out.
    player->summon_pet(name.c_str());
    return player->find_pet(name);
  }

  // An action of a demon's own list, summoned or not.
  action_t* demon_action(const std::string& demon, const std::string& action)
  {
    // The demon must be one the warlock has, as its pointer is used at once. An unknown action is
    // reported by name, but EXPECT does not end the function, so the null still goes back to the
    // row.
    action_t* a = player->find_pet(demon)->find_action(action);
    EXPECT_NE(a, nullptr) << demon << " " << action;
    return a;
  }

  // Executes as its scheduling would (the cast time recorded first), with
  // the mana for it.
  void cast(action_t* a)
  {
    // Refilled for each cast, which tier4_power depends on with up to a hundred in a row: an
    // incinerate costs 0.14 x 3863 = 540.8 mana, so a pool of 5938 would pay for ten.
    player->resource_current[RESOURCE_MANA] = player->resource_max[RESOURCE_MANA];
    // Read before execute(), because the cast itself can change what shortens casts: a conflagrate
    // with Backdraft, for instance, starts such an effect.
    a->time_to_execute = a->execute_time();
    a->execute();
  }

  // The target's health at exactly `percent`, of a pool so deep (a power of
  // two) that a row's hits leave the percentage as it is.
  void health(double percent)
  {
    // Scaling by 2^100 changes the exponent alone, so 35 of 100 keeps the ratio it would have
    // unscaled. Near 35 x 2^100 neighbouring doubles lie 2^53 apart, about 9 x 10^15, so taking
    // off a hit of some thousands rounds back to the same value and the target stays at exactly
    // 35%.
    sim.target->initial_health = std::ldexp(100.0, 100);
    // Both values have to be set together, since the percentage is the one over the other. A row
    // calls this again to move the target, as the shadowburn glyph row does from 100 to 35.
    sim.target->current_health = std::ldexp(percent, 100);
  }

  // A condition term of the warlock, as an "if" option reads it.
  double term(const std::string& text, int kind)
  {
    // The expression is created for an action, and the warlock's "wait" serves as that action.
    // `kind` is the result type the caller wants, such as EXP_RES_BOOL for a buff being up.
    act_expression_t* e = act_expression_t::create(player->find_action("wait"), text, "", kind);
    EXPECT_NE(e, nullptr) << text;
    // A text that does not parse yields -1, which cannot pass for the 0 or 1 the Decimation rows
    // expect, so a misspelt term fails there instead of reading as "not up".
    double v = e ? e->evaluate() : -1;
    // The expression belongs to the caller once created; deleting a null one does nothing.
    delete e;
    return v;
  }

  // The warlock's own health gained while the clock runs to `until`.
  double healed_until(double until)
  {
    // Starting from 1000 leaves room above, so that a heal is not lost against a full health pool.
    // What comes back is the net change, so the row has to cast its spell first and let nothing
    // else touch the warlock's health.
    player->resource_current[RESOURCE_HEALTH] = 1000;
    // `until` is a time on the fight's clock, not a length. With a spell cast at 0 that ticks
    // every 3 s, 3.01 lets in the tick at 3 and stops well short of the one at 6.
    run_until(sim, until);
    return player->resource_current[RESOURCE_HEALTH] - 1000;
  }

  // The spell power a spell gathers now over what it gathered at first,
  // once `cast` has brought the tier-4 two-piece proc (a hundred tries).
  double tier4_power(const char* caster, const char* reader)
  {
    // One action does the casting and the other is just asked for its spell power, so a row could
    // proc with one school and read with another.
    action_t* spell = build(caster);
    action_t* gatherer = build(reader);
    // player_spell_power holds what the last player_buff() gathered, so it must be gathered once
    // before the first cast to have a plain value to compare with.
    gatherer->player_buff();
    double plain = gatherer->player_spell_power;
    // If none of the hundred casts brings the proc, the gain comes out as 0, which no row expects.
    for (int i = 0; i < 100; i++)
    {
      cast(spell);
      // Gathered anew after the cast; without this the field would keep its old value and the proc
      // would go unseen.
      gatherer->player_buff();
      // Leaving at the first rise keeps the proc at its first gain. As the loop does not run the
      // clock either, the 15 s row can start measuring as soon as this method returns.
      if (gatherer->player_spell_power > plain)
        break;
    }
    return gatherer->player_spell_power - plain;
  }

  // The Demonic Sacrifice of that demon, then what a spell is multiplied by.
  double sacrificed(const char* demon, const char* spell)
  {
    // The order matters: the sacrifice takes the demon that is out, and the multiplier is read
    // once the demon is gone and its effect has been left behind.
    summon(demon);
    build("sacrifice_pet")->execute();
    // The multiplier is returned as it is, not over an earlier reading, so the rows lean on a
    // warlock without other talents having a spell multiplier of 1: 1.07 here is the sacrifice
    // alone.
    return multiplier(build(spell));
  }

  // How much more crit a spell takes once `change` has run.
  double crit_gained(action_t* a, const std::function<void()>& change)
  {
    // Taking the difference drops the crit the warlock has anyway, so a row states the gain by
    // itself. The action is built as the argument, before `change` runs; building it inside
    // `change` would leave nothing to compare.
    double before = crit_chance(a);
    change();
    return crit_chance(a) - before;
  }
};

// The rows take a spell's cost as a share of this, not of the maximum: incinerate's 0.14 x 3863 is
// 540.82, and a tenth off makes 486.738.
constexpr double BASE_MANA = 3863;  // level 80
// That is 3863 + 20 + 2055, from 157 intellect in all. The Mana Feed row expects one percent of
// it, 59.38.
constexpr double MAX_MANA = 5938;   // 3863 base, 20 for the first 20 intellect, 15 x 137
// Life tap's mana rests on it: 3 x 171 + 1490 = 2003.
constexpr double SPIRIT = 171;      // the base spirit, no raid buffs

// A field of the action as that keyword builds it.
std::function<double(warlock_terms_t&)> field(const char* action, double action_t::*f)
{
  // Nothing is built until the row runs, since the warlock does not exist while the table is being
  // filled. The action is read without being cast, so this suits numbers fixed when the action is
  // built, not those gathered at cast time. The captured name is a bare pointer, which holds
  // because the rows pass string literals.
  return [action, f](warlock_terms_t& w) { return w.build(action)->*f; };
}

// A field of a demon's action.
std::function<double(warlock_terms_t&)> demon_field(const char* demon, const char* action,
                                                    double action_t::*f)
{
  // The demon need not be out: its action is found in its own list, with the talents' share
  // already in the field.
  return [demon, action, f](warlock_terms_t& w) { return w.demon_action(demon, action)->*f; };
}

// The chance a stream was asked for once `act` has run.
std::function<double(warlock_terms_t&)>
chance_after(const char* stream, const std::function<void(warlock_terms_t&)>& act)
{
  // `act` is copied into the function, so a lambda written inside the table may be gone by the
  // time the row runs.
  return [stream, act](warlock_terms_t& w) {
    // The chance can be read only after the proc has been attempted. Since it is the chance asked
    // for and not the outcome of the roll, one attempt is enough whichever way it falls.
    act(w);
    return asked_chance(w.player, stream);
  };
}

// A corruption cast and its first tick.
void corruption_ticks(warlock_terms_t& w)
{
  // The cast happens at 0 and the first tick at 3, so 3.01 takes in one tick and not the second.
  // The direct cast alone would not do, as the procs measured with this are asked for by the tick.
  w.cast(w.build("corruption"));
  run_until(w.sim, 3.01);
}

// A demon's action's crit over the demon's own attack crit.
double attack_crit_share(warlock_terms_t& w, const char* demon, const char* action)
{
  // Compares what the action gathers with what the demon has of its own, so the demon's crit
  // cancels out and the glyph's 0.06 is left, whatever attributes the demon has.
  action_t* a = w.demon_action(demon, action);
  // Must come first: player_crit is filled by this call.
  a->player_buff();
  return a->player_crit - w.player->find_pet(demon)->composite_attack_crit();
}
}  // namespace

TEST(warlock_talent_terms, every_open_talent_glyph_and_set_bonus_number)
{
  // clang-format off
  const terms_row_t<warlock_terms_t> rows[] = {
    // --- the spell base ---
    { "Metamorphosis: spells x1.2 in the form",
      { "metamorphosis=1" }, {},
      [](warlock_terms_t& w) {
        // The bolt is built and read before the form, so the quotient is the form's share alone.
        action_t* bolt = w.build("shadow_bolt");
        double before = w.multiplier(bolt);
        w.build("metamorphosis")->execute();
        return w.multiplier(bolt) / before;
      },
      1.2 },
    { "Glyph of Metamorphosis: the form lasts 30 + 6 s",
      { "metamorphosis=1", "glyphs=metamorphosis" }, {},
      [](warlock_terms_t& w) {
        action_t* bolt = w.build("shadow_bolt");
        w.build("metamorphosis")->execute();
        // The multiplier is worked out again at each step. The mark of 1.1 lies midway between the
        // plain 1 and the form's 1.2, so rounding cannot tip it.
        return time_held(w.sim, [&] { return w.multiplier(bolt) > 1.1; });
      },
      36, 0.015 },
    { "Demonic Sacrifice of the felguard: shadow spells x1.07",
      { "demonic_sacrifice=1" }, {},
      [](warlock_terms_t& w) { return w.sacrificed("felguard", "shadow_bolt"); },
      1.07 },
    { "Demonic Sacrifice of the felguard: fire spells x1.07",
      { "demonic_sacrifice=1" }, {},
      [](warlock_terms_t& w) { return w.sacrificed("felguard", "incinerate"); },
      1.07 },
    { "Demonic Sacrifice of the succubus: shadow spells x1.1",
      { "demonic_sacrifice=1" }, {},
      [](warlock_terms_t& w) { return w.sacrificed("succubus", "shadow_bolt"); },
      1.1 },
    { "Demonic Sacrifice of the imp: fire spells x1.1",
      { "demonic_sacrifice=1" }, {},
      [](warlock_terms_t& w) { return w.sacrificed("imp", "incinerate"); },
      1.1 },
    // 1 + 0.01 x 5
    { "Master Demonologist 5 with the felguard out: every spell x1.05",
      { "master_demonologist=5" }, {},
      [](warlock_terms_t& w) {
        // Incinerate stands in for the spells at large here, and the demon must be out before the
        // multiplier is read.
        w.summon("felguard");
        return w.multiplier(w.build("incinerate"));
      },
      1.05 },
    // 0.01 x 5
    { "Master Demonologist 5 with the imp out: fire spells' crit + 0.05",
      { "master_demonologist=5" }, {},
      [](warlock_terms_t& w) {
        // Incinerate is built as the argument, before the imp is summoned, so the first reading is
        // without the imp.
        return w.crit_gained(w.build("incinerate"), [&] { w.summon("imp"); });
      },
      0.05 },
    { "Master Demonologist 5 with the imp out: fire spells x1.05",
      { "master_demonologist=5" }, {},
      [](warlock_terms_t& w) {
        w.summon("imp");
        return w.multiplier(w.build("incinerate"));
      },
      1.05 },
    { "Master Demonologist 5 with the succubus out: shadow spells' crit + 0.05",
      { "master_demonologist=5" }, {},
      [](warlock_terms_t& w) {
        return w.crit_gained(w.build("shadow_bolt"), [&] { w.summon("succubus"); });
      },
      0.05 },
    { "Master Demonologist 5 with the succubus out: shadow spells x1.05",
      { "master_demonologist=5" }, {},
      [](warlock_terms_t& w) {
        w.summon("succubus");
        return w.multiplier(w.build("shadow_bolt"));
      },
      1.05 },
    // 1 + 0.02 x 2
    { "Pyroclasm 2: shadow spells x1.04 after a critical conflagrate",
      { "pyroclasm=2", "conflagrate=1" }, {},
      [](warlock_terms_t& w) {
        // Conflagrate needs an immolate on the target. Crits are switched on after that immolate,
        // so that the conflagrate is the first spell able to crit and the effect can be put down
        // to it.
        w.cast(w.build("immolate"));
        w.crit(true);
        w.cast(w.build("conflagrate"));
        return w.multiplier(w.build("shadow_bolt"));
      },
      1.04 },
    { "Pyroclasm: 10 s after a critical searing pain",
      { "pyroclasm=2" }, {},
      [](warlock_terms_t& w) {
        // Built and kept from the start so the same spell can be asked at each step; the mark of
        // 1.01 lies between the plain 1 and the 1.04 of two ranks.
        action_t* incinerate = w.build("incinerate");
        w.crit(true);
        w.cast(w.build("searing_pain"));
        return time_held(w.sim, [&] { return w.multiplier(incinerate) > 1.01; });
      },
      10, 0.015 },
    { "Molten Core 3: fire spells x1.1",
      { "molten_core=3" }, {},
      [](warlock_terms_t& w) {
        // The talent's own chance decides when the buff comes, so it is rolled until up and the
        // multiplier read after that.
        w.bring_up("molten_core");
        return w.multiplier(w.build("incinerate"));
      },
      1.1 },
    { "Molten Core: 12 s",
      { "molten_core=3" }, {},
      [](warlock_terms_t& w) {
        // The mark of 1.05 lies midway between 1 and the 1.1 of three ranks.
        action_t* incinerate = w.build("incinerate");
        w.bring_up("molten_core");
        return time_held(w.sim, [&] { return w.multiplier(incinerate) > 1.05; });
      },
      12, 0.015 },
    // 3.0 / (1 + 0.06 x 3 + 0.02)
    { "Eradication 3: a 3 s shadow bolt casts in 2.5 s",
      { "eradication=3" }, {},
      [](warlock_terms_t& w) {
        // The ranks add up to 0.18 and a further 0.02 makes 0.2 haste; the cast time is divided by
        // 1.2, not cut by a fifth, which would give 2.4 s.
        w.bring_up("eradication");
        return w.build("shadow_bolt")->execute_time();
      },
      2.5 },
    { "Eradication: 10 s",
      { "eradication=3" }, {},
      [](warlock_terms_t& w) {
        action_t* bolt = w.build("shadow_bolt");
        w.bring_up("eradication");
        // The cast takes 2.5 s with the buff and 3 s without, so a time under 2.9 s means it is
        // still up.
        return time_held(w.sim, [&] { return bolt->execute_time() < 2.9; });
      },
      10, 0.015 },
    // 3.0 x (1 - 0.1 x 3)
    { "Backdraft 3: shadow bolt casts in 2.1 s after conflagrate",
      { "backdraft=3", "conflagrate=1" }, {},
      [](warlock_terms_t& w) {
        // The bolt is asked for its cast time but not cast, so the reading does not spend the
        // effect that conflagrate left.
        w.cast(w.build("immolate"));
        w.cast(w.build("conflagrate"));
        return w.build("shadow_bolt")->execute_time();
      },
      2.1 },
    // 6.0 x 0.7
    { "Backdraft 3: soul fire casts in 4.2 s after conflagrate",
      { "backdraft=3", "conflagrate=1" }, {},
      [](warlock_terms_t& w) {
        // The same cut on a longer cast: the 0.3 is a share of the cast time and not a fixed
        // number of seconds, so here it takes off 1.8 s against shadow bolt's 0.9 s.
        w.cast(w.build("immolate"));
        w.cast(w.build("conflagrate"));
        return w.build("soul_fire")->execute_time();
      },
      4.2 },
    { "Backdraft: 15 s",
      { "backdraft=3", "conflagrate=1" }, {},
      [](warlock_terms_t& w) {
        // Incinerate is polled and not cast, so the effect ends by its time and not by being used
        // up. The mark of 2.4 s lies between its shortened and its plain cast time.
        action_t* incinerate = w.build("incinerate");
        w.cast(w.build("immolate"));
        w.cast(w.build("conflagrate"));
        return time_held(w.sim, [&] { return incinerate->execute_time() < 2.4; });
      },
      15, 0.015 },
    { "Empowered Imp: 8 s",
      { "empowered_imp=3" }, {},
      [](warlock_terms_t& w) {
        action_t* bolt = w.build("shadow_bolt");
        w.summon("imp");
        // Read after the imp is out and before the buff, so whatever the imp's presence does is in
        // the plain value and the rise is the buff's own.
        double plain = w.crit_chance(bolt);
        w.bring_up("empowered_imp");
        return time_held(w.sim, [&] { return w.crit_chance(bolt) > plain + 0.1; });
      },
      8, 0.015 },
    { "Tier 4 two-piece: a landed hit asks 0.05",
      { "tier4_2pc=1" }, {},
      chance_after("tier4_2pc", [](warlock_terms_t& w) { w.cast(w.build("shadow_bolt")); }),
      0.05 },
    { "Tier 4 two-piece: shadow spells + 135 spell power after a shadow proc",
      { "tier4_2pc=1" }, {},
      [](warlock_terms_t& w) { return w.tier4_power("shadow_bolt", "shadow_bolt"); },
      135 },
    { "Tier 4 two-piece: fire spells + 135 spell power after a fire proc",
      { "tier4_2pc=1" }, {},
      [](warlock_terms_t& w) { return w.tier4_power("incinerate", "incinerate"); },
      135 },
    { "Tier 4 two-piece: 15 s",
      { "tier4_2pc=1" }, {},
      [](warlock_terms_t& w) {
        // The plain spell power is taken before tier4_power runs, as on its return the proc is
        // already up.
        action_t* bolt = w.build("shadow_bolt");
        bolt->player_buff();
        double plain = bolt->player_spell_power;
        w.tier4_power("shadow_bolt", "shadow_bolt");
        return time_held(w.sim, [&] {
          // The field keeps its last value until gathered again, so without this call the proc
          // would seem never to end.
          bolt->player_buff();
          return bolt->player_spell_power > plain;
        });
      },
      15, 0.015 },
    { "Tier 7 two-piece: a tick asks 0.15 for Demonic Soul",
      { "tier7_2pc=1" }, {},
      chance_after("tier7_2pc", corruption_ticks),
      0.15 },
    { "Demonic Soul: shadow bolt's crit + 0.1",
      { "tier7_2pc=1" }, {},
      [](warlock_terms_t& w) {
        // Demonic Soul is switched on by hand, since the 0.15 chance of a tick is pinned by the
        // row above and this one is about the crit alone.
        return w.crit_gained(w.build("shadow_bolt"), [&] { w.player->buffs.tier7_2pc = 1; });
      },
      0.1 },
    { "Demonic Soul: incinerate's crit + 0.1",
      { "tier7_2pc=1" }, {},
      [](warlock_terms_t& w) {
        return w.crit_gained(w.build("incinerate"), [&] { w.player->buffs.tier7_2pc = 1; });
      },
      0.1 },
    { "Glyph of Haunt: Haunted raises shadow ticks x1.23",
      { "haunt=1", "glyphs=haunt" }, {},
      [](warlock_terms_t& w) {
        // The corruption is not cast; it is asked what the target adds to its ticks. target_debuff
        // must follow the haunt, as it is the call that fills target_multiplier, and DMG_OVER_TIME
        // asks for the ticks' share and not a direct hit's.
        action_t* corruption = w.build("corruption");
        w.cast(w.build("haunt"));
        corruption->target_debuff(DMG_OVER_TIME);
        return corruption->target_multiplier;
      },
      1.23 },

    // --- the shared triggers ---
    // 0.1 x 3
    { "Soul Leech 3: a landed hit asks 0.3",
      { "soul_leech=3" }, {},
      chance_after("soul_leech", [](warlock_terms_t& w) { w.cast(w.build("shadow_bolt")); }),
      0.3 },
    // 0.5 x 1
    { "Improved Soul Leech 1: Replenishment asked 0.5 a leech",
      { "soul_leech=10", "improved_soul_leech=1" }, {},
      chance_after("improved_soul_leech",
                   [](warlock_terms_t& w) { w.cast(w.build("shadow_bolt")); }),
      0.5 },
    // 0.01 x 1 x the warlock's maximum mana
    { "Mana Feed: the demon gets Improved Soul Leech's mana",
      { "soul_leech=10", "improved_soul_leech=1", "mana_feed=1" }, {},
      [](warlock_terms_t& w) {
        // Soul Leech's chance is 0.1 a rank, so soul_leech=10 makes the leech certain.
        pet_t* felguard = w.summon("felguard");
        // Emptied first, so that what the demon holds afterwards is exactly what it was given. The
        // cast does not run the clock, so no regeneration over time is mixed in.
        felguard->resource_current[RESOURCE_MANA] = 0;
        w.cast(w.build("shadow_bolt"));
        return felguard->resource_current[RESOURCE_MANA];
      },
      0.01 * MAX_MANA },
    // 3 x 171 spirit + 1490
    { "Mana Feed: the demon gets life tap's mana",
      { "mana_feed=1" }, {},
      [](warlock_terms_t& w) {
        pet_t* felguard = w.summon("felguard");
        // Emptied before the tap for a clean reading; the 2003 expected is the full mana of the
        // tap, not a share of it.
        felguard->resource_current[RESOURCE_MANA] = 0;
        w.build("life_tap")->execute();
        return felguard->resource_current[RESOURCE_MANA];
      },
      3 * SPIRIT + 1490 },
    { "Improved Shadow Bolt: the target's debuff lasts 30 s",
      { "improved_shadow_bolt=5" }, {},
      [](warlock_terms_t& w) {
        w.cast(w.build("shadow_bolt"));
        // Asks whether the debuff is there at all and not how strong it is, so the row pins its
        // length alone.
        return time_held(w.sim,
                         [&] { return w.sim.target->debuffs.improved_shadow_bolt != 0; });
      },
      30, 0.015 },

    // --- affliction and shadow spells ---
    // 1 + 0.03 x 5
    { "Shadow Mastery 5: unstable affliction x1.15",
      { "shadow_mastery=5" }, {},
      field("unstable_affliction", &action_t::base_multiplier), 1.15 },
    { "Tier 8 two-piece: unstable affliction x1.2",
      { "tier8_2pc=1" }, {},
      field("unstable_affliction", &action_t::base_multiplier), 1.2 },
    { "Siphon Life: unstable affliction x1.05",
      { "siphon_life=1" }, {},
      field("unstable_affliction", &action_t::base_multiplier), 1.05 },
    // 0.2 + 0.01 x 5
    { "Everlasting Affliction 5: unstable affliction's tick coefficient 0.25",
      { "everlasting_affliction=5" }, {},
      field("unstable_affliction", &action_t::tick_power_mod), 0.25 },
    { "Shadow Mastery 5: haunt x1.15",
      { "shadow_mastery=5" }, {},
      field("haunt", &action_t::base_multiplier), 1.15 },
    // 0.2 x 2
    { "Everlasting Affliction 2: a landed haunt asks 0.4 to renew corruption",
      { "haunt=1", "everlasting_affliction=2" }, {},
      chance_after("everlasting_affliction",
                   [](warlock_terms_t& w) {
                     // Corruption has to be on the target before the haunt lands, or there would
                     // be nothing to renew and the chance would not be asked.
                     w.cast(w.build("corruption"));
                     w.cast(w.build("haunt"));
                   }),
      0.4 },
    { "Tier 6 four-piece: shadow bolt x1.06",
      { "tier6_4pc=1" }, {},
      field("shadow_bolt", &action_t::base_multiplier), 1.06 },
    { "Tier 8 four-piece: shadow bolt's crit + 0.05",
      { "tier8_4pc=1" }, {},
      field("shadow_bolt", &action_t::base_crit), 0.05 },
    // 0.01 x 3
    { "Suppression 3: shadow bolt's hit + 0.03",
      { "suppression=3" }, {},
      field("shadow_bolt", &action_t::base_hit), 0.03 },
    // 0.02 x 2
    { "Nightfall 2: a corruption tick asks 0.04 for Shadow Trance",
      { "nightfall=2" }, {},
      chance_after("nightfall", corruption_ticks),
      0.04 },
    { "Glyph of Corruption: a corruption tick asks 0.04 for Shadow Trance",
      { "glyphs=corruption" }, {},
      chance_after("shadow_trance", corruption_ticks),
      0.04 },
    { "Tier 6 two-piece: a corruption tick heals 70",
      { "tier6_2pc=1" }, {},
      [](warlock_terms_t& w) {
        // Cast before healed_until resets the health, so the one tick at 3 s is all that is
        // counted.
        w.cast(w.build("corruption"));
        return w.healed_until(3.01);
      },
      70 },
    { "Shadow Mastery 5: death coil x1.15",
      { "shadow_mastery=5" }, {},
      field("death_coil", &action_t::base_multiplier), 1.15 },
    // 1 x (1 + 0.2 x 5)
    { "Ruin 5: death coil's crit bonus x2",
      { "ruin=5" }, {},
      field("death_coil", &action_t::base_crit_bonus_multiplier), 2.0 },

    // --- destruction spells ---
    { "Devastation: immolate's crit + 0.05",
      { "devastation=1" }, {},
      field("immolate", &action_t::base_crit), 0.05 },
    { "Ruin 5: immolate's crit bonus x2",
      { "ruin=5" }, {},
      field("immolate", &action_t::base_crit_bonus_multiplier), 2.0 },
    { "Suppression 3: immolate's hit + 0.03",
      { "suppression=3" }, {},
      field("immolate", &action_t::base_hit), 0.03 },
    // 0.2 + 0.01 x 5
    { "Fire and Brimstone 5 before 3.1.2: immolate's direct coefficient 0.25",
      { "fire_and_brimstone=5" }, { "patch=3.1.0" },
      field("immolate", &action_t::direct_power_mod), 0.25 },
    // 0.2 + 0.02 x 5 / 5
    { "Fire and Brimstone 5 before 3.1.2: immolate's tick coefficient 0.22",
      { "fire_and_brimstone=5" }, { "patch=3.1.0" },
      field("immolate", &action_t::tick_power_mod), 0.22 },
    { "Tier 6 two-piece: an immolate tick heals 35",
      { "tier6_2pc=1" }, {},
      [](warlock_terms_t& w) {
        // Immolate's direct hit is over before the counting starts, leaving its first tick at 3 s.
        w.cast(w.build("immolate"));
        return w.healed_until(3.01);
      },
      35 },
    // 157 x 1.1
    { "Tier 5 four-piece: a landed incinerate raises immolate's ticks x1.1",
      { "tier5_4pc=1" }, {},
      [](warlock_terms_t& w) {
        // The action is kept because the incinerate changes the immolate already running, and it
        // is that action's base_td which goes from 157 to 172.7. An immolate built afterwards
        // would not show it.
        action_t* immolate = w.build("immolate");
        w.cast(immolate);
        w.cast(w.build("incinerate"));
        return immolate->base_td;
      },
      157 * 1.1 },
    // 0.14 x 3863 x (1 - (0.03 x 3 + 0.01))
    { "Cataclysm 3: incinerate costs a tenth less",
      { "cataclysm=3" }, {},
      field("incinerate", &action_t::base_cost), 0.14 * BASE_MANA * 0.9 },
    { "Aftermath 2: conflagrate x1.06",
      { "aftermath=2" }, {},
      field("conflagrate", &action_t::base_multiplier), 1.06 },
    { "Improved Immolate 3: conflagrate x1.3",
      { "improved_immolate=3" }, {},
      field("conflagrate", &action_t::base_multiplier), 1.3 },
    { "Emberstorm 5: conflagrate x1.15",
      { "emberstorm=5" }, {},
      field("conflagrate", &action_t::base_multiplier), 1.15 },
    { "Tier 8 two-piece: conflagrate x1.1",
      { "tier8_2pc=1" }, {},
      field("conflagrate", &action_t::base_multiplier), 1.1 },
    { "Devastation: conflagrate's crit + 0.05",
      { "devastation=1" }, {},
      field("conflagrate", &action_t::base_crit), 0.05 },
    // 0.05 x 5
    { "Fire and Brimstone 5 from 3.1.2: conflagrate's crit + 0.25",
      { "fire_and_brimstone=5" }, {},
      field("conflagrate", &action_t::base_crit), 0.25 },
    { "Ruin 5: conflagrate's crit bonus x2",
      { "ruin=5" }, {},
      field("conflagrate", &action_t::base_crit_bonus_multiplier), 2.0 },
    // before 3.1.2, with at most 2 of immolate's 5 ticks left: 0.05 x 5
    { "Fire and Brimstone 5 before 3.1.2: conflagrate's crit + 0.25 at 2 ticks left",
      { "conflagrate=1", "fire_and_brimstone=5" }, { "patch=3.1.0" },
      [](warlock_terms_t& w) {
        // The first reading is taken with no immolate on the target. It then ticks at 3, 6 and 9
        // s, so at 9.01 three of its five ticks are gone and two are left, the most that still
        // earns the crit.
        action_t* conflagrate = w.build("conflagrate");
        return w.crit_gained(conflagrate, [&] {
          w.cast(w.build("immolate"));
          run_until(w.sim, 9.01);
        });
      },
      0.25 },
    { "Fire and Brimstone 5 before 3.1.2: nothing at 3 ticks left",
      { "conflagrate=1", "fire_and_brimstone=5" }, { "patch=3.1.0" },
      [](warlock_terms_t& w) {
        // At 6.01 the ticks at 3 and 6 s are gone and three are left, one too many. Together with
        // the row above this fixes the limit from both sides, and shows that immolate's mere
        // presence adds no crit.
        action_t* conflagrate = w.build("conflagrate");
        return w.crit_gained(conflagrate, [&] {
          w.cast(w.build("immolate"));
          run_until(w.sim, 6.01);
        });
      },
      0 },
    { "Devastation: incinerate's crit + 0.05",
      { "devastation=1" }, {},
      field("incinerate", &action_t::base_crit), 0.05 },
    { "Tier 8 four-piece: incinerate's crit + 0.05",
      { "tier8_4pc=1" }, {},
      field("incinerate", &action_t::base_crit), 0.05 },
    // 2.5 / 3.5 x (1 + 0.04 x 5)
    { "Shadow and Flame 5: incinerate's coefficient x1.2",
      { "shadow_and_flame=5" }, {},
      field("incinerate", &action_t::direct_power_mod), 2.5 / 3.5 * 1.2 },
    { "Ruin 5: incinerate's crit bonus x2",
      { "ruin=5" }, {},
      field("incinerate", &action_t::base_crit_bonus_multiplier), 2.0 },
    // 2.5 - 0.1 x 5
    { "Bane 5: chaos bolt casts in 2 s",
      { "bane=5" }, {},
      field("chaos_bolt", &action_t::base_execute_time), 2.0 },
    { "Emberstorm 5: chaos bolt x1.15",
      { "emberstorm=5" }, {},
      field("chaos_bolt", &action_t::base_multiplier), 1.15 },
    { "Devastation: chaos bolt's crit + 0.05",
      { "devastation=1" }, {},
      field("chaos_bolt", &action_t::base_crit), 0.05 },
    { "Shadow and Flame 5: chaos bolt's coefficient x1.2",
      { "shadow_and_flame=5" }, {},
      field("chaos_bolt", &action_t::direct_power_mod), 2.5 / 3.5 * 1.2 },
    { "Ruin 5: chaos bolt's crit bonus x2",
      { "ruin=5" }, {},
      field("chaos_bolt", &action_t::base_crit_bonus_multiplier), 2.0 },
    { "Emberstorm 5: soul fire x1.15",
      { "emberstorm=5" }, {},
      field("soul_fire", &action_t::base_multiplier), 1.15 },
    { "Devastation: soul fire's crit + 0.05",
      { "devastation=1" }, {},
      field("soul_fire", &action_t::base_crit), 0.05 },
    { "Ruin 5: soul fire's crit bonus x2",
      { "ruin=5" }, {},
      field("soul_fire", &action_t::base_crit_bonus_multiplier), 2.0 },
    { "Emberstorm 5: searing pain x1.15",
      { "emberstorm=5" }, {},
      field("searing_pain", &action_t::base_multiplier), 1.15 },
    // 1 + 0.2 x 5 + 0.2: added, not multiplied
    { "Ruin 5 and the searing pain glyph: its crit bonus x2.2",
      { "ruin=5", "glyphs=searing_pain" }, {},
      field("searing_pain", &action_t::base_crit_bonus_multiplier), 2.2 },
    { "Shadow Mastery 5: shadowburn x1.15",
      { "shadow_mastery=5" }, {},
      field("shadow_burn", &action_t::base_multiplier), 1.15 },
    { "Ruin 5: shadowburn's crit bonus x2",
      { "ruin=5" }, {},
      field("shadow_burn", &action_t::base_crit_bonus_multiplier), 2.0 },
    // 1.5 / 3.5 x (1 + 0.04 x 5), from 3.1.2
    { "Shadow and Flame 5: shadowburn's coefficient x1.2",
      { "shadow_and_flame=5" }, {},
      field("shadow_burn", &action_t::direct_power_mod), 1.5 / 3.5 * 1.2 },
    { "Shadow and Flame 5 before 3.1.2: shadowburn's coefficient as it is",
      { "shadow_and_flame=5" }, { "patch=3.1.0" },
      field("shadow_burn", &action_t::direct_power_mod), 1.5 / 3.5 },
    // below 35% only
    { "Glyph of Shadowburn: no crit at exactly 35% health",
      { "shadow_burn=1", "glyphs=shadow_burn" }, {},
      [](warlock_terms_t& w) {
        // The first reading needs the target well above the limit. The second is exactly on it,
        // where a "35% or less" test would already give the glyph's crit, so an expected 0 tells
        // the two apart.
        w.health(100);
        return w.crit_gained(w.build("shadow_burn"), [&] { w.health(35); });
      },
      0 },
    { "Devastation: shadowflame's crit + 0.05",
      { "devastation=1" }, {},
      field("shadowflame", &action_t::base_crit), 0.05 },
    { "Ruin 5: shadowflame's crit bonus x2",
      { "ruin=5" }, {},
      field("shadowflame", &action_t::base_crit_bonus_multiplier), 2.0 },
    { "Shadow Mastery 5: shadowflame's shadow hit x1.15",
      { "shadow_mastery=5" }, {},
      field("shadowflame", &action_t::base_dd_multiplier), 1.15 },
    { "Emberstorm 5: shadowflame's fire ticks x1.15",
      { "emberstorm=5" }, {},
      field("shadowflame", &action_t::base_td_multiplier), 1.15 },
    { "Emberstorm 5: shadowfury x1.15",
      { "emberstorm=5" }, {},
      field("shadowfury", &action_t::base_multiplier), 1.15 },
    { "Devastation: shadowfury's crit + 0.05",
      { "devastation=1" }, {},
      field("shadowfury", &action_t::base_crit), 0.05 },
    { "Ruin 5: shadowfury's crit bonus x2",
      { "ruin=5" }, {},
      field("shadowfury", &action_t::base_crit_bonus_multiplier), 2.0 },

    // --- demonology and utility ---
    // the swing time / 1.2
    { "Demonic Empowerment: the felguard swings 1.2 times as fast",
      { "demonic_empowerment=1" }, {},
      [](warlock_terms_t& w) {
        // The felguard must be out when the spell is cast, as the spell acts on the active demon.
        w.summon("felguard");
        action_t* swing = w.demon_action("felguard", "felguard_melee");
        double before = swing->execute_time();
        w.build("demonic_empowerment")->execute();
        // A quotient of times, so faster means smaller: 1 / 1.2 is about 0.833, whatever the
        // weapon's own speed.
        return swing->execute_time() / before;
      },
      1 / 1.2 },
    { "Demonic Empowerment: 15 s on the felguard",
      { "demonic_empowerment=1" }, {},
      [](warlock_terms_t& w) {
        w.summon("felguard");
        action_t* swing = w.demon_action("felguard", "felguard_melee");
        w.build("demonic_empowerment")->execute();
        // The mark of 1.9 s lies between the felguard's plain swing time and the quickened one.
        return time_held(w.sim, [&] { return swing->execute_time() < 1.9; });
      },
      15, 0.015 },
    { "Demonic Empowerment: the imp's fire bolt crit + 0.2",
      { "demonic_empowerment=1" }, {},
      [](warlock_terms_t& w) {
        // The imp gets crit from the same spell that gives the felguard speed, so which demon is
        // out decides what there is to measure.
        w.summon("imp");
        return w.crit_gained(w.demon_action("imp", "fire_bolt"),
                             [&] { w.build("demonic_empowerment")->execute(); });
      },
      0.2 },
    { "Demonic Empowerment: 30 s on the imp",
      { "demonic_empowerment=1" }, {},
      [](warlock_terms_t& w) {
        w.summon("imp");
        action_t* bolt = w.demon_action("imp", "fire_bolt");
        // Taken with the imp out but before the spell; the mark is then set at half of the 0.2 it
        // adds.
        double plain = w.crit_chance(bolt);
        w.build("demonic_empowerment")->execute();
        return time_held(w.sim, [&] { return w.crit_chance(bolt) > plain + 0.1; });
      },
      30, 0.015 },
    { "Suppression 3: immolation's hit + 0.03",
      { "suppression=3" }, {},
      field("immolation", &action_t::base_hit), 0.03 },
    // at 35% or less
    { "Wait for Decimation: waits at exactly 35% health",
      { "decimation=2" }, {},
      [](warlock_terms_t& w) {
        // The health is set before the cast, so the bolt is cast on a target already at the limit.
        // Unlike the glyph of shadowburn, this limit includes 35 itself.
        w.health(35);
        w.cast(w.build("shadow_bolt"));
        // Asked straight after the cast, without running the clock. ready() is a yes or no, turned
        // into 1 or 0 to fit the table.
        return (double)w.build("wait_for_decimation", "time=10")->ready();
      },
      1 },
    { "Wait for Decimation: not at 35.1% health",
      { "decimation=2" }, {},
      [](warlock_terms_t& w) {
        // Just over the limit, so that this row and the one before it pin the comparison from both
        // sides.
        w.health(35.1);
        w.cast(w.build("shadow_bolt"));
        return (double)w.build("wait_for_decimation", "time=10")->ready();
      },
      0 },

    { "Decimation: a bolt landing at exactly 35% health brings it up",
      { "decimation=2" }, {},
      [](warlock_terms_t& w) {
        w.health(35);
        w.cast(w.build("shadow_bolt"));
        // Gives the bolt time to land, since it is the landing and not the cast that brings the
        // buff up.
        run_until(w.sim, 5);
        return w.term("buff.decimation", EXP_RES_BOOL);
      },
      1 },
    { "Decimation: not landing at 35.1% health",
      { "decimation=2" }, {},
      [](warlock_terms_t& w) {
        // The same steps a tenth of a percent higher; the buff's term then has to read 0, and not
        // the -1 of a term that failed to parse.
        w.health(35.1);
        w.cast(w.build("shadow_bolt"));
        run_until(w.sim, 5);
        return w.term("buff.decimation", EXP_RES_BOOL);
      },
      0 },

    // --- the demons ---
    // 1 + 0.03 x 3
    { "Fel Stamina 3: the demons' stamina x1.09",
      { "fel_stamina=3" }, {},
      [](warlock_terms_t& w) {
        // Read from a felguard that was not summoned: the multiplier is already set on the demon
        // by then.
        return w.player->find_pet("felguard")->attribute_multiplier_initial[ATTR_STAMINA];
      },
      1.09 },
    // 1 + 0.05 x 2
    { "Fel Vitality 2: the demons' stamina x1.1",
      { "fel_vitality=2" }, {},
      [](warlock_terms_t& w) {
        return w.player->find_pet("felguard")->attribute_multiplier_initial[ATTR_STAMINA];
      },
      1.1 },
    { "Fel Intellect 3: the demons' intellect x1.09",
      { "fel_intellect=3" }, {},
      [](warlock_terms_t& w) {
        // The imp is used here where the stamina rows use the felguard, so the row covers a second
        // demon's setup as well.
        return w.player->find_pet("imp")->attribute_multiplier_initial[ATTR_INTELLECT];
      },
      1.09 },
    { "Fel Vitality 2: the demons' intellect x1.1",
      { "fel_vitality=2" }, {},
      [](warlock_terms_t& w) {
        return w.player->find_pet("imp")->attribute_multiplier_initial[ATTR_INTELLECT];
      },
      1.1 },
    { "Master Demonologist 5: lash of pain's crit + 0.05",
      { "master_demonologist=5" }, {},
      demon_field("succubus", "lash_of_pain", &action_t::base_crit), 0.05 },
    { "Master Demonologist 5: lash of pain x1.05",
      { "master_demonologist=5" }, {},
      demon_field("succubus", "lash_of_pain", &action_t::base_multiplier), 1.05 },
    // 12 - 3 x 2
    { "Improved Lash of Pain 2: lash of pain's cooldown 6 s",
      { "improved_lash_of_pain=2" }, {},
      demon_field("succubus", "lash_of_pain", &action_t::cooldown), 6 },
    // 12 - 3 x 1
    { "Demonic Power 1: lash of pain's cooldown 9 s",
      { "demonic_power=1" }, {},
      demon_field("succubus", "lash_of_pain", &action_t::cooldown), 9 },
    // 1 + 0.05 x 3
    { "Empowered Imp 3: fire bolt x1.15",
      { "empowered_imp=3" }, {},
      demon_field("imp", "fire_bolt", &action_t::base_multiplier), 1.15 },
    // no spell power to share: the swing's attack power is the felguard's own
    { "Glyph of Felguard: the felguard's attack power x1.2",
      { "glyphs=felguard" }, {},
      [](warlock_terms_t& w) {
        pet_t* felguard = w.summon("felguard");
        action_t* swing = w.demon_action("felguard", "felguard_melee");
        // Gathers player_attack_power, which the next line divides by the demon's own to leave the
        // glyph's factor.
        swing->player_buff();
        return swing->player_attack_power / felguard->composite_attack_power();
      },
      1.2 },
    // 1 + 0.05 x 2 dots
    { "Shadow bite: x1.1 with two of the warlock's dots on the target",
      {}, {},
      [](warlock_terms_t& w) {
        w.summon("felhunter");
        action_t* bite = w.demon_action("felhunter", "shadow_bite");
        // Read with the felhunter out and no dots yet, so the quotient holds nothing but what the
        // two dots add.
        double before = w.multiplier(bite);
        w.cast(w.build("corruption"));
        w.cast(w.build("immolate"));
        return w.multiplier(bite) / before;
      },
      1.1 },
    { "Glyph of Felhunter: shadow bite's crit + 0.06",
      { "glyphs=felhunter" }, {},
      [](warlock_terms_t& w) {
        // attack_crit_share does not summon by itself, so the row does it first.
        w.summon("felhunter");
        return attack_crit_share(w, "felhunter", "shadow_bite");
      },
      0.06 },

    // --- curses and drains ---
    { "Shadow Mastery 5: curse of agony x1.15",
      { "shadow_mastery=5" }, {},
      field("curse_of_agony", &action_t::base_multiplier), 1.15 },
    { "Contagion 5: curse of agony x1.05",
      { "contagion=5" }, {},
      field("curse_of_agony", &action_t::base_multiplier), 1.05 },
    { "Improved Curse of Agony 2: curse of agony x1.1",
      { "improved_curse_of_agony=2" }, {},
      field("curse_of_agony", &action_t::base_multiplier), 1.1 },
    { "Amplify Curse: curse of elements' global cooldown 1 s",
      { "amplify_curse=1" }, {},
      field("curse_of_elements", &action_t::trigger_gcd), 1.0 },
    { "Shadow Mastery 5: drain life x1.15",
      { "shadow_mastery=5" }, {},
      field("drain_life", &action_t::base_multiplier), 1.15 },
    { "Shadow Mastery 5: drain soul x1.15",
      { "shadow_mastery=5" }, {},
      field("drain_soul", &action_t::base_multiplier), 1.15 },
    // four effects x 0.03 = 0.12, held at 0.09
    { "Soul Siphon 1: the drains' gain stops at 0.09",
      { "soul_siphon=1", "haunt=1" }, {},
      [](warlock_terms_t& w) {
        // Three effects would reach 0.09 on their own, so the fourth is what shows the limit at
        // work: without it the drain would read 1.12. All four must be on the target before the
        // drain is asked.
        for (const char* effect : { "corruption", "curse_of_agony", "unstable_affliction", "haunt" })
          w.cast(w.build(effect));
        return w.multiplier(w.build("drain_life"));
      },
      1.09 },
  };
  // clang-format on
  expect_terms(rows);
}
