// The druid's talent, glyph, idol and set-bonus numbers, one row each: the
// term set on a plain level-80 druid, the number it changes read back, and
// beside it that number worked out by hand.  Terms the druid's other tests
// already pin have no row; those only the stored reports of the example
// profiles caught have one, since a report regenerated for a change meant
// to alter the numbers would let them go.
//
// Each row drives a druid at the start of a fight by hand (class_fight_t):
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
// A level-80 druid at the start of a fight, its actions driven by the row.
struct druid_terms_t : public class_fight_t
{
  // The two lists reach the base unchanged. A row fills them from its second and third fields:
  // talents, glyphs, idols, set bonuses and gear in the first, and settings of the simulation such
  // as "patch=3.1.3" in the second.
  druid_terms_t(const std::vector<std::string>& options,
                const std::vector<std::string>& sim_options)
    : class_fight_t("druid", options, sim_options, "D")
  {
  }

  // Into cat form, whose claws take the main hand.
  void cat() { build("cat_form")->execute(); }

  // Executes `a` until the proc named `proc` has happened once (at most 100
  // times); the proc's count then.
  double until_proc(action_t* a, const std::string& proc)
  {
    // The proc is looked up by name once and its counter polled. The loop does nothing if the proc
    // has already happened, and it does not move the clock itself, so an effect started here at
    // the start of a fight still has a due time equal to its duration.
    proc_t* p = player->get_proc(proc);
    // The count is tested before each cast, so casting stops right after the first proc and no
    // second one follows it. At the 50% of the Unseen Moon idol, 100 failures in a row have a
    // chance of 0.5^100, about 8e-31.
    for (int i = 0; i < 100 && p->count == 0; i++)
      a->execute();
    // Zero here means that all 100 casts went by without the proc. The rows below ignore this
    // value: without the proc the number they read afterwards differs from the expected one, and
    // that fails the row.
    return p->count;
  }
};

// The weapon for rows that need weapon attack power. Its 100 dps enters their expected values by
// way of 100 - 54.8 = 45.2, and 45.2 x 14 = 632.8, so another dps here means working out both
// Predatory Strikes numbers again. The speed does not appear in those sums.
const std::string club = "main_hand=club,weapon=staff_3.6speed_100dps";

}  // namespace

// One test holds the whole table, so a new term needs a row and no new test. The text that opens a
// row is what tells it apart from the others, which is why it names the rank and the number.
TEST(druid_terms, every_talent_glyph_idol_and_set_bonus_number)
{
  // A row is its description, the druid's options, the simulation's options, a function that
  // drives the druid and returns one number, and the number expected. Where other effects could be
  // part of the reading, the function reads before and after and returns a difference for added
  // terms or a quotient for multipliers, so that only the term is left.
  const terms_row_t<druid_terms_t> rows[] = {
    // --- base values and composite statistics ---
    { "Intensity rank 1: 17% of regeneration while casting",
      { "intensity=1" },
      {},
      [](druid_terms_t& d) { return d.player->mana_regen_while_casting; },
      0.17 },
    { "Intensity rank 3: 50%",
      { "intensity=3" },
      {},
      [](druid_terms_t& d) { return d.player->mana_regen_while_casting; },
      0.5 },
    { "Dreamstate rank 1: 4% of intellect as mp5",
      { "dreamstate=1" },
      {},
      [](druid_terms_t& d) { return d.player->mp5_per_intellect; },
      0.04 },
    { "Dreamstate rank 2: 7%",
      { "dreamstate=2" },
      {},
      [](druid_terms_t& d) { return d.player->mp5_per_intellect; },
      0.07 },
    // 405 + 80 x 1 x 0.5 + (100 - 54.8) x 14 x 1.07 = 445 + 677.096
    { "Predatory Strikes rank 1: weapon attack power x1.07",
      { club, "predatory_strikes=1" },
      {},
      [](druid_terms_t& d) { return d.player->composite_attack_power(); },
      1122.096 },
    // 405 + 80 x 2 x 0.5 + 632.8 x 1.14 = 485 + 721.392
    { "Predatory Strikes rank 2: x1.14",
      { club, "predatory_strikes=2" },
      {},
      [](druid_terms_t& d) { return d.player->composite_attack_power(); },
      1206.392 },

    // --- the spell base and the balance procs ---
    { "Tier 4 two-piece balance: a 5% chance on every spell",
      { "moonkin_form=1", "tier4_2pc=1" },
      {},
      [](druid_terms_t& d) {
        // The cast has to come first, because the chance is read from what the proc's stream was
        // asked during it. Whether the roll then succeeds does not matter, so one cast is enough
        // even at 5%.
        d.build("wrath")->execute();
        return asked_chance(d.player, "tier4_2pc");
      },
      0.05 },
    { "Tier 4 two-piece balance: 120 mana",
      { "moonkin_form=1", "tier4_2pc=1" },
      {},
      [](druid_terms_t& d) {
        // Here the amount is wanted and not the chance, so the proc really has to happen. The gain
        // itself is polled for that: it stays at zero until the first 120 mana arrive.
        action_t* wrath = d.build("wrath");
        gain_t* g = d.player->gains.tier4_2pc;
        // Stopping at the first nonzero sum keeps the reading to a single proc; two would read as
        // 240. If 100 casts bring none, the row reads 0 and fails.
        for (int i = 0; i < 100 && g->actual + g->overflow == 0; i++)
          wrath->execute();
        // Mana that does not fit under the maximum is counted as overflow. Close to a full bar the
        // 120 may be split between the two counters or land wholly in one, and the sum is 120 in
        // each case.
        return g->actual + g->overflow;
      },
      120 },
    // 1 / (1 + 0.01 x 3)
    { "Celestial Focus rank 3: casts 3% faster",
      { "celestial_focus=3" },
      {},
      [](druid_terms_t& d) { return d.build("wrath")->haste(); },
      1 / 1.03 },
    { "Moonkin Form: a crit returns 2% of maximum mana",
      { "moonkin_form=1" },
      {},
      [](druid_terms_t& d) {
        // The form has to be up and the crit forced before the wrath is cast, as the mana comes
        // from a crit made in the form.
        d.build("moonkin_form")->execute();
        d.crit(true);
        d.build("wrath")->execute();
        gain_t* g = d.player->get_gain("moonkin_form");
        // Dividing by the maximum gives the share itself, so the expected 0.02 does not depend on
        // how much mana the druid has. The overflow is added because a druid near full mana cannot
        // take in the whole return.
        return (g->actual + g->overflow) / d.player->resource_max[RESOURCE_MANA];
      },
      0.02 },
    // 1 + 0.01 x 3
    { "Earth and Moon rank 3: spells x1.03",
      { "earth_and_moon=3" },
      {},
      [](druid_terms_t& d) { return d.multiplier(d.build("wrath")); },
      1.03 },
    // 0.01 x 3 while any faerie fire is on the target
    { "Improved Faerie Fire rank 3: spell crit + 3%",
      { "improved_faerie_fire=3" },
      {},
      [](druid_terms_t& d) {
        // The crit from the target's debuffs is held in target_crit, which target_debuff() works
        // out. It is called again after the faerie fire; without the second call the old value
        // would be read and the difference would be 0.
        action_t* wrath = d.build("wrath");
        wrath->target_debuff(DMG_DIRECT);
        double before = wrath->target_crit;
        d.build("faerie_fire")->execute();
        wrath->target_debuff(DMG_DIRECT);
        return wrath->target_crit - before;
      },
      0.03 },
    { "Omen of Clarity: a spell's chance 7/120",
      { "omen_of_clarity=1" },
      {},
      [](druid_terms_t& d) {
        d.build("wrath")->execute();
        return asked_chance(d.player, "omen_of_clarity");
      },
      7.0 / 120 },
    // 1 / 3 on a crit
    { "Nature's Grace rank 1: a third of a chance",
      { "natures_grace=1" },
      {},
      [](druid_terms_t& d) {
        // The chance depends on the wrath being a crit, so the crit is forced before the cast.
        // Rank 1 is used because its third can be told from a certainty; at rank 3 the chance has
        // grown to 1.
        d.crit(true);
        d.build("wrath")->execute();
        return asked_chance(d.player, "natures_grace");
      },
      1.0 / 3 },
    // 1 / (1 + 0.2)
    { "Nature's Grace: casts 20% faster",
      { "natures_grace=3" },
      {},
      [](druid_terms_t& d) {
        // At rank 3 a single crit is sure to start the buff, so no loop is needed. The haste is
        // read after the cast, while the buff is up. It is a factor on the cast time, hence 1 /
        // 1.2 = 0.833 and not 1.2.
        d.crit(true);
        action_t* wrath = d.build("wrath");
        wrath->execute();
        return wrath->haste();
      },
      1 / 1.2 },
    { "Nature's Grace: 3 s",
      { "natures_grace=3" },
      {},
      [](druid_terms_t& d) {
        // The cast happens at time 0, so the due time of the expiration is the duration itself.
        // Rows that start an effect later have to take the start into account.
        d.crit(true);
        d.build("wrath")->execute();
        return due_time_of(d.sim, "Nature's Grace Expiration");
      },
      3 },
    // 1 + 0.02 x 2
    { "Master Shapeshifter in moonkin form: spells x1.02 a rank",
      { "moonkin_form=1", "master_shapeshifter=2" },
      {},
      [](druid_terms_t& d) {
        // The same wrath is measured outside the form and in it. The quotient drops whatever
        // multiplies the spell in both states and leaves 1.04 for the form with two ranks.
        action_t* wrath = d.build("wrath");
        double before = d.multiplier(wrath);
        d.build("moonkin_form")->execute();
        return d.multiplier(wrath) / before;
      },
      1.04 },
    { "Improved Faerie Fire: the hit debuff lasts 300 s",
      { "improved_faerie_fire=1" },
      {},
      [](druid_terms_t& d) {
        // This expiration is reached through the target, which holds the debuff, and not by its
        // name as the druid's own effects are. The faerie fire must be cast first, since that is
        // what starts the event.
        d.build("faerie_fire")->execute();
        return d.sim.target->expirations.improved_faerie_fire->due();
      },
      300 },
    // 0.2 x 2 on a wrath crit; at rank 5 the chance is past 1 and no roll
    // shows it
    { "Eclipse rank 2: a wrath crit starts Eclipse (Starfire) at 0.4",
      { "moonkin_form=1", "eclipse=2" },
      {},
      [](druid_terms_t& d) {
        // Both directions of Eclipse are read under the one name "eclipse". The row therefore
        // casts a wrath and no starfire, so that the chance read belongs to the wrath.
        d.crit(true);
        d.build("wrath")->execute();
        return asked_chance(d.player, "eclipse");
      },
      0.4 },
    // 2 / 3 on a starfire crit
    { "Eclipse rank 2: a starfire crit starts Eclipse (Wrath) at 2/3",
      { "moonkin_form=1", "eclipse=2" },
      {},
      [](druid_terms_t& d) {
        // The counterpart of the row above, with a starfire as the one spell cast. Two ranks give
        // 2/3 here against 0.4 for a wrath, so a mix-up of the two chances would show.
        d.crit(true);
        d.build("starfire")->execute();
        return asked_chance(d.player, "eclipse");
      },
      2.0 / 3 },
    { "Eclipse (Starfire): 15 s",
      { "moonkin_form=1", "eclipse=5" },
      {},
      [](druid_terms_t& d) {
        // With five ranks the chance reaches 0.2 x 5 = 1, so one forced crit starts Eclipse
        // without a loop. The other rows with "eclipse=5" rely on this too.
        d.crit(true);
        d.build("wrath")->execute();
        return due_time_of(d.sim, "Eclipse Starfire Expiration");
      },
      15 },
    // a wrath crit at 0 starts Eclipse (Starfire); wrath crits every 0.5 s
    // after its end start it again at 0 + 30
    { "Eclipse: the same side again after 30 s",
      { "moonkin_form=1", "eclipse=5" },
      {},
      [](druid_terms_t& d) {
        d.crit(true);
        action_t* wrath = d.build("wrath");
        wrath->execute();
        // The polling starts at 15.5 because the first Eclipse runs to 15. Before that its own
        // expiration would still be pending and the condition would hold at once. The steps of 0.5
        // s meet 30 exactly: 15.5 + 29 x 0.5.
        return d.first_time(15.5, 60, 0.5, [&] {
          wrath->execute();
          return due_time_of(d.sim, "Eclipse Starfire Expiration") > 0;
        });
      },
      30 },
    // a starfire crit at 1 s starts Eclipse (Wrath) and locks Eclipse
    // (Starfire) out until 1 + 30; "eclipse=trigger" opens 3 s before: 31 - 3
    { "Wrath eclipse=trigger: ready 3 s before the lock-out ends",
      { "moonkin_form=1", "eclipse=5" },
      { "patch=3.1.3" },
      [](druid_terms_t& d) {
        // The patch is fixed for the sake of the 30 s lock-out. With the 15 s of 3.2.0 it would
        // end at 1 + 15 = 16 and the wrath would be ready from 13, before the polling even begins
        // at 20. With 30 s the steps of 0.25 s meet 28 exactly.
        run_until(d.sim, 1);
        d.crit(true);
        d.build("starfire")->execute();
        action_t* wrath = d.build("wrath", "eclipse=trigger");
        return d.first_time(20, 40, 0.25, [&] { return wrath->ready(); });
      },
      28 },
    // a wrath crit at 1 s starts Eclipse (Starfire), 15 s long:
    // "eclipse_left>=12" holds while 12 s or more are left, to 1 + 3
    { "Moonfire eclipse_left: Eclipse (Starfire) lasts 15 s",
      { "moonkin_form=1", "eclipse=5" },
      {},
      [](druid_terms_t& d) {
        // The condition is negated, as the row looks for the end of the span in which the moonfire
        // may be cast. Eclipse runs from 1 to 16: at 4.0 there are 12 s left and
        // "eclipse_left>=12" still holds, at 4.25 there are 11.75 left and it fails. The expected
        // value is thus one step past 4.
        run_until(d.sim, 1);
        d.crit(true);
        d.build("wrath")->execute();
        action_t* moonfire = d.build("moonfire", "eclipse_left>=12");
        return d.first_time(1.25, 20, 0.25, [&] { return !moonfire->ready(); });
      },
      4.25 },
    // a wrath crit at 1 s starts Eclipse (Starfire): starfire crit + 0.3,
    // + 0.45 with the tier-8 two-piece
    { "Eclipse (Starfire): Starfire crit + 30%",
      { "moonkin_form=1", "eclipse=5" },
      {},
      [](druid_terms_t& d) {
        // The first reading is taken before Eclipse and the second during it, on the same
        // starfire, so its ordinary crit chance cancels out. The clock is moved to 1 s before the
        // wrath because an Eclipse begun at 0 would read as none and the difference would be 0.
        d.crit(true);
        action_t* starfire = d.build("starfire");
        double before = d.crit_chance(starfire);
        run_until(d.sim, 1);
        d.build("wrath")->execute();
        return d.crit_chance(starfire) - before;
      },
      0.3 },
    { "Tier 8 two-piece balance: Eclipse (Starfire) crit + (0.3 + 0.15)",
      { "moonkin_form=1", "eclipse=5", "tier8_2pc=1" },
      {},
      [](druid_terms_t& d) {
        // The same steps as without the set. The two parts are read as one sum, 0.45, since the
        // bonus enlarges Eclipse's own crit and shows only while Eclipse is up.
        d.crit(true);
        action_t* starfire = d.build("starfire");
        double before = d.crit_chance(starfire);
        run_until(d.sim, 1);
        d.build("wrath")->execute();
        return d.crit_chance(starfire) - before;
      },
      0.45 },
    // the first Insect Swarm tick, at 2 s
    { "Tier 8 four-piece balance: an 8% chance an Insect Swarm tick",
      { "moonkin_form=1", "insect_swarm=1", "tier8_4pc=1" },
      {},
      [](druid_terms_t& d) {
        // Running to 2.5 s lets the first tick at 2 s happen and stops short of the second at 4 s,
        // so the chance read comes from exactly one tick.
        d.build("insect_swarm")->execute();
        run_until(d.sim, 2.5);
        return asked_chance(d.player, "tier8_4pc");
      },
      0.08 },
    // Insect Swarms one after another, six ticks 2 s apart each, until a
    // tick procs; the buff ends 10 s after that tick
    { "Tier 8 four-piece balance: 10 s",
      { "moonkin_form=1", "insect_swarm=1", "tier8_4pc=1" },
      {},
      [](druid_terms_t& d) {
        // An 8% proc cannot be counted on within one Insect Swarm, so ticks are stepped through
        // one at a time and a new swarm is cast after every sixth. Going tick by tick tells which
        // one procced, and the duration has to be measured from that tick.
        action_t* swarm = d.build("insect_swarm");
        swarm->execute();
        double cast = 0;
        for (int k = 1; k <= 200; k++)
        {
          // The number k runs on over all the swarms, and the remainder turns it into the tick's
          // place in the current one. For k = 8 it is (8 - 1) % 6 + 1 = 2, the second tick of the
          // second swarm, at cast + 4.
          double tick = cast + 2 * ((k - 1) % 6 + 1);
          // The extra thousandth of a second takes the clock just past the tick, so that the tick
          // and its roll have happened before the buff is looked for.
          run_until(d.sim, tick + 0.001);
          double due = due_time_of(d.sim, "Tier 8 4 Piece Balance");
          // A due time above 0 means that the buff is up. As the search ends at the first proc,
          // the buff has not been started anew, and due - tick is one full duration.
          if (due > 0)
            return due - tick;
          if (k % 6 == 0)
          {
            // The new start is taken from the clock and not worked out, because the clock may
            // stand slightly after the sixth tick. The later tick times are counted from it, so a
            // small offset does not add up over many swarms.
            cast = d.sim.current_time;
            swarm->execute();
          }
        }
        // A value no duration can have, for the case that none of the 200 ticks procs. At 8% a
        // tick that has a chance of 0.92^200, about 6 in 100 million.
        return -1.0;
      },
      10 },
    // a wrath crit at 0 starts Eclipse (Starfire) and locks Eclipse (Wrath)
    // out until 0 + 15 from 3.2.0 on; starfire crits every 0.5 s from 10 s
    { "Eclipse from 3.2.0: the other side waits 15 s",
      { "moonkin_form=1", "eclipse=5" },
      { "patch=3.2.0" },
      [](druid_terms_t& d) {
        // The polling may begin at 10, while Eclipse (Starfire) still runs, because the condition
        // asks for the expiration of the other side. That event is pending only once a starfire
        // has started Eclipse (Wrath). The steps of 0.5 s meet 15 exactly.
        d.crit(true);
        d.build("wrath")->execute();
        action_t* starfire = d.build("starfire");
        return d.first_time(10, 40, 0.5, [&] {
          starfire->execute();
          return due_time_of(d.sim, "Eclipse Wrath Expiration") > 0;
        });
      },
      15 },
    // ... and until 0 + 30 before it
    { "Eclipse before 3.2.0: the other side waits 30 s",
      { "moonkin_form=1", "eclipse=5" },
      { "patch=3.1.3" },
      [](druid_terms_t& d) {
        // The steps are those of the row above and only the patch differs, so the pair pins both
        // sides of the change. The polling range up to 40 has room for either answer.
        d.crit(true);
        d.build("wrath")->execute();
        action_t* starfire = d.build("starfire");
        return d.first_time(10, 40, 0.5, [&] {
          starfire->execute();
          return due_time_of(d.sim, "Eclipse Wrath Expiration") > 0;
        });
      },
      30 },
    // the lock-out ends at 30 (before 3.2.0); "eclipse=trigger" opens 1.5 s
    // before it: 30 - 1.5
    { "Starfire eclipse=trigger: ready 1.5 s before the lock-out ends",
      { "moonkin_form=1", "eclipse=5" },
      { "patch=3.1.3" },
      [](druid_terms_t& d) {
        // Here the wrath is cast at 0 and not at 1, so the lock-out needs no offset. The margin is
        // 1.5 s for a starfire against 3 s for a wrath, and the steps of 0.25 s meet 28.5 exactly.
        d.crit(true);
        d.build("wrath")->execute();
        action_t* starfire = d.build("starfire", "eclipse=trigger");
        return d.first_time(20, 40, 0.25, [&] { return starfire->ready(); });
      },
      28.5 },
    // the idol's proc: 50% on every moonfire, 140 spell power for 10 s
    { "Idol of the Unseen Moon: a 50% chance",
      { "moonkin_form=1", "idol=idol_of_the_unseen_moon" },
      {},
      [](druid_terms_t& d) {
        // Moonfire rolls for this idol when it is cast, so no time has to pass before the chance
        // is read. The Lunar Fury idol below rolls on ticks and needs the clock moved.
        d.build("moonfire")->execute();
        return asked_chance(d.player, "unseen_moon");
      },
      0.5 },
    { "Idol of the Unseen Moon: 140 spell power",
      { "moonkin_form=1", "idol=idol_of_the_unseen_moon" },
      {},
      [](druid_terms_t& d) {
        // The amount needs a real proc, hence until_proc() and not a single cast. Both readings
        // use the same school, so the difference is the idol's 140 and nothing that belongs to a
        // school.
        double before = d.player->composite_spell_power(SCHOOL_ARCANE);
        d.until_proc(d.build("moonfire"), "unseen_moon");
        return d.player->composite_spell_power(SCHOOL_ARCANE) - before;
      },
      140 },
    { "Idol of the Unseen Moon: 10 s",
      { "moonkin_form=1", "idol=idol_of_the_unseen_moon" },
      {},
      [](druid_terms_t& d) {
        // However many moonfires it takes, they are all cast at time 0, so the due time is the 10
        // s duration.
        d.until_proc(d.build("moonfire"), "unseen_moon");
        return due_time_of(d.sim, "Idol of the Unseen Moon");
      },
      10 },
    // the idol's proc: 70% on every moonfire tick, 200 crit rating (spell
    // crit + 200 / 4591, the level-80 rating of 100%) for 12 s; the first
    // tick at 3 s procs
    { "Idol of Lunar Fury: a 70% chance",
      { "moonkin_form=1", "idol=idol_of_lunar_fury" },
      {},
      [](druid_terms_t& d) {
        // The clock stops at 3.5 s, after the first tick at 3 s and before the next one at 6 s.
        d.build("moonfire")->execute();
        run_until(d.sim, 3.5);
        return asked_chance(d.player, "lunar_fury");
      },
      0.7 },
    { "Idol of Lunar Fury: 200 crit rating",
      { "moonkin_form=1", "idol=idol_of_lunar_fury" },
      {},
      [](druid_terms_t& d) {
        // The rating shows up in the spell crit as a fraction: 200 / 4591 is about 0.0436. At 3.5
        // s the buff, which runs from 3 to 15, is still up.
        double before = d.player->spell_crit;
        d.build("moonfire")->execute();
        run_until(d.sim, 3.5);
        return d.player->spell_crit - before;
      },
      200.0 / 4591 },
    { "Idol of Lunar Fury: 12 s",
      { "moonkin_form=1", "idol=idol_of_lunar_fury" },
      {},
      [](druid_terms_t& d) {
        // The buff begins with the tick and not with the cast, so the due time is 15 and not 12.
        d.build("moonfire")->execute();
        run_until(d.sim, 3.5);
        return due_time_of(d.sim, "Idol of Lunar Fury");
      },
      3 + 12 },

    // --- the balance spells ---
    { "Moonfury rank 1: x1.03",
      { "moonfury=1" },
      {},
      [](druid_terms_t& d) { return d.build("wrath")->base_multiplier; },
      1.03 },
    { "Moonfury rank 2: x1.06",
      { "moonfury=2" },
      {},
      [](druid_terms_t& d) { return d.build("wrath")->base_multiplier; },
      1.06 },
    // 0.11 x 3496 (the base mana of level 80) x (1 - 0.03 x 3)
    { "Moonglow rank 3: balance spells 9% cheaper",
      { "moonkin_form=1", "moonglow=3" },
      {},
      [](druid_terms_t& d) { return d.build("wrath")->cost(); },
      0.11 * 3496 * 0.91 },
    // 0.05 x 2
    { "Improved Moonfire rank 2: Moonfire crit + 10%",
      { "improved_moonfire=2" },
      {},
      [](druid_terms_t& d) { return d.build("moonfire")->base_crit; },
      0.1 },
    { "Improved Moonfire rank 2: Moonfire's hit x1.1",
      { "improved_moonfire=2" },
      {},
      [](druid_terms_t& d) { return d.build("moonfire")->base_dd_multiplier; },
      1.1 },
    // 4 + 1
    { "Nature's Splendor: Moonfire ticks 5 times",
      { "natures_splendor=1" },
      {},
      [](druid_terms_t& d) {
        // The moonfire is cast before its ticks are read, so the count is the one that holds for a
        // running Moonfire. For Insect Swarm, in the next row, the built action already shows it.
        action_t* moonfire = d.build("moonfire");
        moonfire->execute();
        return (double)moonfire->num_ticks;
      },
      5 },
    // 6 + 1
    { "Nature's Splendor: Insect Swarm ticks 7 times",
      { "insect_swarm=1", "natures_splendor=1" },
      {},
      [](druid_terms_t& d) { return (double)d.build("insect_swarm")->num_ticks; },
      7 },
    { "Glyph of Insect Swarm: x1.3",
      { "insect_swarm=1", "glyphs=insect_swarm" },
      {},
      [](druid_terms_t& d) { return d.build("insect_swarm")->base_multiplier; },
      1.3 },
    { "Idol of the Crying Wind: Insect Swarm + 374 spell power",
      { "insect_swarm=1", "idol=idol_of_the_crying_wind" },
      {},
      [](druid_terms_t& d) { return d.build("insect_swarm")->base_spell_power; },
      374 },
    // 3.5 - 0.1 x 5 and 2.0 - 0.1 x 5
    { "Starlight Wrath rank 5: Starfire casts in 3 s",
      { "starlight_wrath=5" },
      {},
      [](druid_terms_t& d) { return d.build("starfire")->base_execute_time; },
      3.0 },
    { "Starlight Wrath rank 5: Wrath casts in 1.5 s",
      { "starlight_wrath=5" },
      {},
      [](druid_terms_t& d) { return d.build("wrath")->base_execute_time; },
      1.5 },
    // 1.0 + 0.04 x 5 and 2 / 3.5 + 0.02 x 5
    { "Wrath of Cenarius rank 5: Starfire's coefficient 1.2",
      { "wrath_of_cenarius=5" },
      {},
      [](druid_terms_t& d) { return d.build("starfire")->direct_power_mod; },
      1.2 },
    { "Wrath of Cenarius rank 5: Wrath's coefficient + 0.1",
      { "wrath_of_cenarius=5" },
      {},
      [](druid_terms_t& d) { return d.build("wrath")->direct_power_mod; },
      0.5714285714285714 + 0.1 },
    // 0.02 x 2
    { "Nature's Majesty rank 2: Starfire crit + 4%",
      { "natures_majesty=2" },
      {},
      [](druid_terms_t& d) { return d.build("starfire")->base_crit; },
      0.04 },
    { "Nature's Majesty rank 2: Wrath crit + 4%",
      { "natures_majesty=2" },
      {},
      [](druid_terms_t& d) { return d.build("wrath")->base_crit; },
      0.04 },
    { "Nature's Majesty rank 2: Starfall's stars crit + 4%",
      { "natures_majesty=2" },
      {},
      [](druid_terms_t& d) {
        // The spell is built for its side effect: the stars are a separate background action that
        // comes with it. The crit is read from that action, as the stars are what deals the
        // damage. The Glyph of Focus row does the same.
        d.build("starfall");
        return d.background("starfall")->base_crit;
      },
      0.04 },
    { "Glyph of Starfall: every 60 s",
      { "glyphs=starfall" },
      {},
      [](druid_terms_t& d) { return d.build("starfall")->cooldown; },
      60 },
    // each landed Starfire stretches the Moonfire by a tick; "extendmf"
    // holds the next one back once it has been stretched 3 times
    { "Glyph of Starfire: extendmf waits after the third stretch",
      { "glyphs=starfire" },
      {},
      [](druid_terms_t& d) {
        // A Moonfire has to be running before the starfires, or there is nothing to stretch. The
        // loop does not move the clock, so the Moonfire cannot run out in between, and it is the
        // count of stretches that ends the loop.
        d.build("moonfire")->execute();
        action_t* starfire = d.build("starfire", "extendmf=1");
        int casts = 0;
        // The bound of 10 lies well above the expected 3. Were the limit gone, the row would end
        // with 10 and fail instead of looping forever.
        for (; casts < 10 && starfire->ready(); casts++)
          starfire->execute();
        return casts;
      },
      3 },
    // 0.01 x 3 while Moonfire ticks
    { "Improved Insect Swarm rank 3: Starfire crit + 3% on Moonfire",
      { "improved_insect_swarm=3" },
      {},
      [](druid_terms_t& d) {
        // The one thing that happens between the two readings is the Moonfire, so the difference
        // is what the talent gives Starfire for it.
        action_t* starfire = d.build("starfire");
        double before = d.crit_chance(starfire);
        d.build("moonfire")->execute();
        return d.crit_chance(starfire) - before;
      },
      0.03 },
    // 1 + 0.01 x 3 while Insect Swarm ticks
    { "Improved Insect Swarm rank 3: Wrath x1.03 on Insect Swarm",
      { "insect_swarm=1", "improved_insect_swarm=3" },
      {},
      [](druid_terms_t& d) {
        // Wrath is paired with Insect Swarm and gains a multiplier, while Starfire is paired with
        // Moonfire and gains crit. That is why this row divides where the one before subtracts.
        action_t* wrath = d.build("wrath");
        double before = d.multiplier(wrath);
        d.build("insect_swarm")->execute();
        return d.multiplier(wrath) / before;
      },
      1.03 },
    // 1 + 0.01 x 5
    { "Genesis rank 5: Moonfire's ticks x1.05",
      { "genesis=5" },
      {},
      [](druid_terms_t& d) { return d.build("moonfire")->base_td_multiplier; },
      1.05 },
    { "Genesis rank 5: Insect Swarm x1.05",
      { "insect_swarm=1", "genesis=5" },
      {},
      [](druid_terms_t& d) { return d.build("insect_swarm")->base_multiplier; },
      1.05 },
    // 1 + 0.75
    { "Glyph of Moonfire: ticks x1.75",
      { "glyphs=moonfire" },
      {},
      [](druid_terms_t& d) { return d.build("moonfire")->base_td_multiplier; },
      1.75 },
    // 1 - 0.9
    { "Glyph of Moonfire: the direct hit x0.1",
      { "glyphs=moonfire" },
      {},
      [](druid_terms_t& d) { return d.build("moonfire")->base_dd_multiplier; },
      0.1 },
    // 4 + 1
    { "Tier 6 two-piece balance: Moonfire ticks 5 times",
      { "moonkin_form=1", "tier6_2pc=1" },
      {},
      [](druid_terms_t& d) {
        action_t* moonfire = d.build("moonfire");
        moonfire->execute();
        return (double)moonfire->num_ticks;
      },
      5 },
    // 1 + 0.1
    { "Tier 7 two-piece balance: Insect Swarm x1.1",
      { "moonkin_form=1", "insect_swarm=1", "tier7_2pc=1" },
      {},
      [](druid_terms_t& d) { return d.build("insect_swarm")->base_multiplier; },
      1.1 },
    // 1038 + 165
    { "Idol of the Shooting Star: Starfire's damage + 165",
      { "moonkin_form=1", "idol=idol_of_the_shooting_star" },
      {},
      [](druid_terms_t& d) { return d.build("starfire")->base_dd_min; },
      1203 },
    { "Tier 5 four-piece balance: Starfire x1.1 while Moonfire ticks",
      { "moonkin_form=1", "tier5_4pc=1" },
      {},
      [](druid_terms_t& d) {
        // The quotient of the two readings leaves out whatever already applies to a starfire
        // without a Moonfire on the target.
        action_t* starfire = d.build("starfire");
        double before = d.multiplier(starfire);
        d.build("moonfire")->execute();
        return d.multiplier(starfire) / before;
      },
      1.1 },
    { "Tier 6 four-piece balance: Starfire crit + 5%",
      { "moonkin_form=1", "tier6_4pc=1" },
      {},
      [](druid_terms_t& d) { return d.build("starfire")->base_crit; },
      0.05 },
    { "Tier 7 four-piece balance: Starfire crit + 5%",
      { "moonkin_form=1", "tier7_4pc=1" },
      {},
      [](druid_terms_t& d) { return d.build("starfire")->base_crit; },
      0.05 },
    { "Tier 7 four-piece balance: Wrath crit + 5%",
      { "moonkin_form=1", "tier7_4pc=1" },
      {},
      [](druid_terms_t& d) { return d.build("wrath")->base_crit; },
      0.05 },
    { "Tier 9 four-piece balance: Starfire crit + 5%",
      { "moonkin_form=1", "tier9_4pc=1" },
      {},
      [](druid_terms_t& d) { return d.build("starfire")->base_crit; },
      0.05 },
    // 557 + 70
    { "Idol of Steadfast Renewal: Wrath's damage + 70",
      { "moonkin_form=1", "idol=idol_of_steadfast_renewal" },
      {},
      [](druid_terms_t& d) { return d.build("wrath")->base_dd_min; },
      627 },
    // a starfire crit at 1 s starts Eclipse (Wrath) (one begun at 0 would
    // read as none): wrath x1.3, x1.45 with the tier-8 two-piece
    { "Eclipse (Wrath): Wrath x1.3",
      { "moonkin_form=1", "eclipse=5" },
      {},
      [](druid_terms_t& d) {
        // The wrath is measured before Eclipse starts and again while it is up. The crit is forced
        // for the starfire's sake; what is read from the wrath is its multiplier, which needs no
        // cast.
        action_t* wrath = d.build("wrath");
        double before = d.multiplier(wrath);
        run_until(d.sim, 1);
        d.crit(true);
        d.build("starfire")->execute();
        return d.multiplier(wrath) / before;
      },
      1.3 },
    { "Tier 8 two-piece balance: Eclipse (Wrath) x(1.3 + 0.15)",
      { "moonkin_form=1", "eclipse=5", "tier8_2pc=1" },
      {},
      [](druid_terms_t& d) {
        // The set's 0.15 is added to Eclipse's bonus and not multiplied with it: 1 + 0.3 + 0.15 =
        // 1.45, where 1.3 x 1.15 would give 1.495.
        action_t* wrath = d.build("wrath");
        double before = d.multiplier(wrath);
        run_until(d.sim, 1);
        d.crit(true);
        d.build("starfire")->execute();
        return d.multiplier(wrath) / before;
      },
      1.45 },
    { "Glyph of Focus: Starfall's stars x1.2",
      { "moonkin_form=1", "glyphs=focus" },
      {},
      [](druid_terms_t& d) {
        d.build("starfall");
        return d.background("starfall")->base_multiplier;
      },
      1.2 },

    // --- the cat ---
    { "Predatory Instincts rank 1: crit bonus x1.03",
      { "predatory_instincts=1" },
      {},
      [](druid_terms_t& d) {
        // The form comes before the claw is built, so that the claw finds the cat's own weapon in
        // the main hand. Each of the three ranks has its row because the steps are uneven: 3, 7
        // and 10%, which no fixed amount per rank would give.
        d.cat();
        return d.build("claw")->base_crit_multiplier;
      },
      1.03 },
    { "Predatory Instincts rank 2: x1.07",
      { "predatory_instincts=2" },
      {},
      [](druid_terms_t& d) {
        d.cat();
        return d.build("claw")->base_crit_multiplier;
      },
      1.07 },
    { "Predatory Instincts rank 3: x1.10",
      { "predatory_instincts=3" },
      {},
      [](druid_terms_t& d) {
        d.cat();
        return d.build("claw")->base_crit_multiplier;
      },
      1.10 },
    // 1 + 0.1 x 2
    { "Savage Fury rank 2: Claw x1.2",
      { "savage_fury=2" },
      {},
      [](druid_terms_t& d) {
        d.cat();
        return d.build("claw")->base_multiplier;
      },
      1.2 },
    // 1 + 0.02 x 5, whatever else is up
    { "Naturalist rank 5: cat attacks x1.1",
      { "naturalist=5" },
      {},
      [](druid_terms_t& d) {
        // This is the whole multiplier and not a quotient, so it would also show any other effect
        // on the claw. A plain druid in cat form has none, and 1.1 is left.
        d.cat();
        return d.multiplier(d.build("claw"));
      },
      1.1 },
    // a claw's point spent on the roar
    { "Savage Roar: cat attacks x1.3",
      {},
      {},
      [](druid_terms_t& d) {
        // The claw serves twice: as the attack whose multiplier is read and, once executed, as the
        // source of the combo point that the roar spends. Without that cast the roar would have no
        // point to work with.
        d.cat();
        action_t* claw = d.build("claw");
        double before = d.multiplier(claw);
        claw->execute();
        d.build("savage_roar")->execute();
        return d.multiplier(claw) / before;
      },
      1.3 },
    { "Glyph of Savage Roar: x(1.3 + 0.03)",
      { "glyphs=savage_roar" },
      {},
      [](druid_terms_t& d) {
        // The glyph adds to the roar's bonus: 1.3 + 0.03 = 1.33. Multiplied, 1.3 x 1.03, it would
        // be 1.339, and the row tells the two apart.
        d.cat();
        action_t* claw = d.build("claw");
        double before = d.multiplier(claw);
        claw->execute();
        d.build("savage_roar")->execute();
        return d.multiplier(claw) / before;
      },
      1.33 },
    // 0.5 x 1
    { "Primal Fury rank 1: a 50% chance on a builder's crit",
      { "primal_fury=1" },
      {},
      [](druid_terms_t& d) {
        // The talent answers a crit of an attack that builds combo points, so the crit is forced
        // before the claw. Rank 1 is read because its 0.5 cannot be mistaken for a certainty.
        d.cat();
        d.crit(true);
        d.build("claw")->execute();
        return asked_chance(d.player, "primal_fury");
      },
      0.5 },
    { "Glyph of Mangle: the druid's Mangle lasts 18 s",
      { "mangle=1", "glyphs=mangle" },
      {},
      [](druid_terms_t& d) {
        // Cast at time 0, so the due time is the duration: 18 s with the glyph, against 12 s in
        // the next row without it.
        d.cat();
        d.build("mangle_cat")->execute();
        return due_time_of(d.sim, "Mangle Cat Expiration");
      },
      18 },
    { "Mangle (Cat): the druid's Mangle lasts 12 s",
      { "mangle=1" },
      {},
      [](druid_terms_t& d) {
        d.cat();
        d.build("mangle_cat")->execute();
        return due_time_of(d.sim, "Mangle Cat Expiration");
      },
      12 },
    { "Idol of the Corruptor: 153 agility after Mangle",
      { "mangle=1", "idol=idol_of_the_corruptor" },
      {},
      [](druid_terms_t& d) {
        // The agility is read right after the Mangle, with no time passing. The difference is the
        // plain 153, so nothing on this druid scales the idol's agility.
        d.cat();
        double before = d.player->agility();
        d.build("mangle_cat")->execute();
        return d.player->agility() - before;
      },
      153 },
    { "Idol of the Corruptor: 12 s",
      { "mangle=1", "idol=idol_of_the_corruptor" },
      {},
      [](druid_terms_t& d) {
        // Mangle's own debuff also ends at 12 s in this row. The two events are told apart by name
        // alone, so the idol's must be the one asked for.
        d.cat();
        d.build("mangle_cat")->execute();
        return due_time_of(d.sim, "Idol of the Corruptor Expiration");
      },
      12 },
    // on a bleeding target: x(1 + 0.04 x 5)
    { "Rend and Tear rank 5: Shred x1.2 on a bleeding target",
      { "rend_and_tear=5" },
      {},
      [](druid_terms_t& d) {
        // The bleed is set directly on the target and not caused by a cast, so nothing else
        // changes between the two readings of the Shred.
        d.cat();
        action_t* shred = d.build("shred");
        double before = d.multiplier(shred);
        d.sim.target->debuffs.bleeding = 1;
        return d.multiplier(shred) / before;
      },
      1.2 },
    // on a bleeding target: crit + 0.05 x 5
    { "Rend and Tear rank 5: Ferocious Bite crit + 25% on a bleeding target",
      { "rend_and_tear=5" },
      {},
      [](druid_terms_t& d) {
        // The claw comes before the first reading, so the bite has its combo point in both
        // readings and the bleed is the sole difference between them.
        d.cat();
        d.build("claw")->execute();
        action_t* bite = d.build("ferocious_bite");
        double before = d.crit_chance(bite);
        d.sim.target->debuffs.bleeding = 1;
        return d.crit_chance(bite) - before;
      },
      0.25 },
    // a one-point Rip, then four Shreds: three ticks more, no fourth
    { "Glyph of Shred: three ticks at most on one Rip",
      { "glyphs=shred" },
      {},
      [](druid_terms_t& d) {
        // Four Shreds are needed to show a limit of three: after three of them a Rip without a
        // limit would read the same. The claw gives the combo point the Rip is cast with.
        d.cat();
        d.build("claw")->execute();
        action_t* rip = d.build("rip");
        rip->execute();
        action_t* shred = d.build("shred");
        for (int i = 0; i < 4; i++)
          shred->execute();
        return (double)rip->added_ticks;
      },
      3 },
    // 6 + 2
    { "Glyph of Rip: Rip ticks 8 times",
      { "glyphs=rip" },
      {},
      [](druid_terms_t& d) { return (double)d.build("rip")->num_ticks; },
      8 },
    // 1 + 0.03 x 5
    { "Feral Aggression rank 5: Ferocious Bite x1.15",
      { "feral_aggression=5" },
      {},
      [](druid_terms_t& d) { return d.build("ferocious_bite")->base_multiplier; },
      1.15 },
    // Rake's first tick, at 3 s
    { "Tier 8 two-piece feral: a 2% chance a bleed tick",
      { "tier8_2pc=1" },
      {},
      [](druid_terms_t& d) {
        // The roll is made by the tick and not by the Rake's hit, so the clock goes past 3 s. It
        // stops before a second tick at 6 s.
        d.cat();
        d.build("rake")->execute();
        run_until(d.sim, 3.5);
        return asked_chance(d.player, "tier8_2pc");
      },
      0.02 },
    // 7 / 120 on a landed swing
    { "Omen of Clarity: a swing's chance 7/120",
      { "omen_of_clarity=1" },
      {},
      [](druid_terms_t& d) {
        // Building the auto attack brings the background action for the swing, which is then
        // executed directly. The row thus gets one swing without starting the fight's swing timer
        // or moving the clock.
        d.cat();
        d.build("auto_attack");
        d.background("melee")->execute();
        return asked_chance(d.player, "omen_of_clarity");
      },
      7.0 / 120 },
    // 742 + 203
    { "Idol of the Ravenous Beast: Shred's damage + 203",
      { "idol=idol_of_the_ravenous_beast" },
      {},
      [](druid_terms_t& d) {
        d.cat();
        return d.build("shred")->base_dd_min;
      },
      945 },
    // 3 + 1
    { "Tier 9 two-piece feral: Rake ticks 4 times",
      { "tier9_2pc=1" },
      {},
      [](druid_terms_t& d) { return (double)d.build("rake")->num_ticks; },
      4 },
    // 6 + 2
    { "Tier 7 two-piece feral: Rip ticks 8 times",
      { "tier7_2pc=1" },
      {},
      [](druid_terms_t& d) { return (double)d.build("rip")->num_ticks; },
      8 },
    // a one-point Rip ticks for 138 + 21 x 1
    { "Idol of Worship: Rip's tick + 21 a combo point",
      { "idol=idol_of_worship" },
      {},
      [](druid_terms_t& d) {
        // The Rip is not executed: player_buff() alone works the combo points into the tick's base
        // damage, and the claw's point is still there to be counted. With two points the idol
        // would add 42 and not 21, so the single claw matters.
        d.cat();
        d.build("claw")->execute();
        action_t* rip = d.build("rip");
        rip->player_buff();
        return rip->base_td;
      },
      159 },
    { "Tier 9 four-piece feral: Rip crit + 5%",
      { "tier9_4pc=1" },
      {},
      [](druid_terms_t& d) { return d.build("rip")->base_crit; },
      0.05 },
    { "Tier 9 four-piece feral: Ferocious Bite crit + 5%",
      { "tier9_4pc=1" },
      {},
      [](druid_terms_t& d) { return d.build("ferocious_bite")->base_crit; },
      0.05 },
    // 30 - 3
    { "Tier 7 four-piece feral: Tiger's Fury every 27 s",
      { "tier7_4pc=1" },
      {},
      [](druid_terms_t& d) { return d.build("tigers_fury")->cooldown; },
      27 },
    { "Glyph of Berserk: Berserk lasts 20 s",
      { "berserk=1", "glyphs=berserk" },
      {},
      [](druid_terms_t& d) {
        // Berserk is cast without going into cat form first. It starts at time 0, so the due time
        // is its duration.
        d.build("berserk")->execute();
        return due_time_of(d.sim, "Berserk Expiration");
      },
      20 },

    // --- utility spells and the treants ---
    // 480 - 48
    { "Tier 4 four-piece balance: Innervate every 432 s",
      { "moonkin_form=1", "tier4_4pc=1" },
      {},
      [](druid_terms_t& d) { return d.build("innervate")->cooldown; },
      432 },
    // (1 + 0.05 x 3) x 3 treants
    { "Brambles rank 3: the treants x1.15",
      { "brambles=3" },
      {},
      [](druid_terms_t& d) {
        // The treants' swing belongs to the pet, so the background action is looked up on the pet
        // and not on the druid. One pet stands for all three treants and its multiplier includes
        // their number, so the talent's 1.15 is read as 1.15 x 3 = 3.45.
        return d.background("treant_melee", d.player->find_pet("treants"))->base_multiplier;
      },
      3.45 },
  };
  // The rows do nothing until this call, which takes the table, runs each row's function and
  // compares its result with the number expected.
  expect_terms(rows);
}
