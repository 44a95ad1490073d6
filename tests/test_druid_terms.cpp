// The druid's talent, glyph, idol and set-bonus numbers, one row each: the
// term set on a plain level-80 druid, the number it changes read back, and
// beside it that number worked out by hand.  Terms other tests already pin
// (the damage and cost figures of the druid's own tests, the example
// profiles' reports) have no row here.
//
// Each row drives a druid at the start of a fight by hand (class_fight_t):
// a chance is read as the chance its proc's stream was asked for, and a
// proc behind a chance is rolled until it has happened once.  Durations are
// the due times of the effects' own expiration events, posted at time 0.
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
  druid_terms_t(const std::vector<std::string>& options, const std::vector<std::string>& sim_options)
    : class_fight_t("druid", options, sim_options, "D")
  {
  }

  // Into cat form, whose claws take the main hand.
  void cat() { build("cat_form")->execute(); }

  // Executes `a` until the proc named `proc` has happened once (at most 100
  // times); the proc's count then.
  double until_proc(action_t* a, const std::string& proc)
  {
    proc_t* p = player->get_proc(proc);
    for (int i = 0; i < 100 && p->count == 0; i++)
      a->execute();
    return p->count;
  }

  // The first time, from `from` in steps of `step`, at which `when` holds
  // after the clock has moved there; -1 when it never does before `to`.
  double first_time(double from, double to, double step, const std::function<bool()>& when)
  {
    for (double t = from; t <= to; t += step)
    {
      run_until(sim, t);
      if (when())
        return sim.current_time;
    }
    return -1;
  }
};

const std::string club = "main_hand=club,weapon=staff_3.6speed_100dps";

struct row_t
{
  const char* term;
  std::vector<std::string> options;
  std::vector<std::string> sim_options;
  std::function<double(druid_terms_t&)> read;
  double expected;
};
}  // namespace

TEST(druid_terms, every_talent_glyph_idol_and_set_bonus_number)
{
  const row_t rows[] = {
    // --- base values and composite statistics ---
    { "Intensity rank 1: 17% of regeneration while casting", { "intensity=1" }, {},
      [](druid_terms_t& d) { return d.player->mana_regen_while_casting; }, 0.17 },
    { "Intensity rank 3: 50%", { "intensity=3" }, {},
      [](druid_terms_t& d) { return d.player->mana_regen_while_casting; }, 0.5 },
    { "Dreamstate rank 1: 4% of intellect as mp5", { "dreamstate=1" }, {},
      [](druid_terms_t& d) { return d.player->mp5_per_intellect; }, 0.04 },
    { "Dreamstate rank 2: 7%", { "dreamstate=2" }, {},
      [](druid_terms_t& d) { return d.player->mp5_per_intellect; }, 0.07 },
    // 405 + 80 x 1 x 0.5 + (100 - 54.8) x 14 x 1.07 = 445 + 677.096
    { "Predatory Strikes rank 1: weapon attack power x1.07", { club, "predatory_strikes=1" }, {},
      [](druid_terms_t& d) { return d.player->composite_attack_power(); }, 1122.096 },
    // 405 + 80 x 2 x 0.5 + 632.8 x 1.14 = 485 + 721.392
    { "Predatory Strikes rank 2: x1.14", { club, "predatory_strikes=2" }, {},
      [](druid_terms_t& d) { return d.player->composite_attack_power(); }, 1206.392 },

    // --- the spell base and the balance procs ---
    { "Tier 4 two-piece balance: a 5% chance on every spell", { "moonkin_form=1", "tier4_2pc=1" },
      {},
      [](druid_terms_t& d) {
        d.build("wrath")->execute();
        return asked_chance(d.player, "tier4_2pc");
      },
      0.05 },
    { "Tier 4 two-piece balance: 120 mana", { "moonkin_form=1", "tier4_2pc=1" }, {},
      [](druid_terms_t& d) {
        action_t* wrath = d.build("wrath");
        gain_t* g = d.player->gains.tier4_2pc;
        for (int i = 0; i < 100 && g->actual + g->overflow == 0; i++)
          wrath->execute();
        return g->actual + g->overflow;
      },
      120 },
    // 1 + 0.02 x 2
    { "Master Shapeshifter in moonkin form: spells x1.02 a rank",
      { "moonkin_form=1", "master_shapeshifter=2" }, {},
      [](druid_terms_t& d) {
        action_t* wrath = d.build("wrath");
        double before = d.multiplier(wrath);
        d.build("moonkin_form")->execute();
        return d.multiplier(wrath) / before;
      },
      1.04 },
    { "Improved Faerie Fire: the hit debuff lasts 300 s", { "improved_faerie_fire=1" }, {},
      [](druid_terms_t& d) {
        d.build("faerie_fire")->execute();
        return d.sim.target->expirations.improved_faerie_fire->due();
      },
      300 },
    // a wrath crit at 0 starts Eclipse (Starfire) and locks Eclipse (Wrath)
    // out until 0 + 15 from 3.2.0 on; starfire crits every 0.5 s from 10 s
    { "Eclipse from 3.2.0: the other side waits 15 s", { "moonkin_form=1", "eclipse=5" },
      { "patch=3.2.0" },
      [](druid_terms_t& d) {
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
    { "Eclipse before 3.2.0: the other side waits 30 s", { "moonkin_form=1", "eclipse=5" },
      { "patch=3.1.3" },
      [](druid_terms_t& d) {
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
      { "moonkin_form=1", "eclipse=5" }, { "patch=3.1.3" },
      [](druid_terms_t& d) {
        d.crit(true);
        d.build("wrath")->execute();
        action_t* starfire = d.build("starfire", "eclipse=trigger");
        return d.first_time(20, 40, 0.25, [&] { return starfire->ready(); });
      },
      28.5 },
    // the idol's proc: 50% on every moonfire, 140 spell power for 10 s
    { "Idol of the Unseen Moon: a 50% chance", { "moonkin_form=1", "idol=idol_of_the_unseen_moon" },
      {},
      [](druid_terms_t& d) {
        d.build("moonfire")->execute();
        return asked_chance(d.player, "unseen_moon");
      },
      0.5 },
    { "Idol of the Unseen Moon: 140 spell power",
      { "moonkin_form=1", "idol=idol_of_the_unseen_moon" }, {},
      [](druid_terms_t& d) {
        double before = d.player->composite_spell_power(SCHOOL_ARCANE);
        d.until_proc(d.build("moonfire"), "unseen_moon");
        return d.player->composite_spell_power(SCHOOL_ARCANE) - before;
      },
      140 },
    { "Idol of the Unseen Moon: 10 s", { "moonkin_form=1", "idol=idol_of_the_unseen_moon" }, {},
      [](druid_terms_t& d) {
        d.until_proc(d.build("moonfire"), "unseen_moon");
        return due_time_of(d.sim, "Idol of the Unseen Moon");
      },
      10 },
    // the idol's proc: 70% on every moonfire tick, 200 crit rating (spell
    // crit + 200 / 4591, the level-80 rating of 100%) for 12 s; the first
    // tick at 3 s procs
    { "Idol of Lunar Fury: a 70% chance", { "moonkin_form=1", "idol=idol_of_lunar_fury" }, {},
      [](druid_terms_t& d) {
        d.build("moonfire")->execute();
        run_until(d.sim, 3.5);
        return asked_chance(d.player, "lunar_fury");
      },
      0.7 },
    { "Idol of Lunar Fury: 200 crit rating", { "moonkin_form=1", "idol=idol_of_lunar_fury" }, {},
      [](druid_terms_t& d) {
        double before = d.player->spell_crit;
        d.build("moonfire")->execute();
        run_until(d.sim, 3.5);
        return d.player->spell_crit - before;
      },
      200.0 / 4591 },
    { "Idol of Lunar Fury: 12 s", { "moonkin_form=1", "idol=idol_of_lunar_fury" }, {},
      [](druid_terms_t& d) {
        d.build("moonfire")->execute();
        run_until(d.sim, 3.5);
        return due_time_of(d.sim, "Idol of Lunar Fury");
      },
      3 + 12 },

    // --- the balance spells ---
    { "Moonfury rank 1: x1.03", { "moonfury=1" }, {},
      [](druid_terms_t& d) { return d.build("wrath")->base_multiplier; }, 1.03 },
    { "Moonfury rank 2: x1.06", { "moonfury=2" }, {},
      [](druid_terms_t& d) { return d.build("wrath")->base_multiplier; }, 1.06 },
    // 1 + 0.01 x 5
    { "Genesis rank 5: Moonfire's ticks x1.05", { "genesis=5" }, {},
      [](druid_terms_t& d) { return d.build("moonfire")->base_td_multiplier; }, 1.05 },
    { "Genesis rank 5: Insect Swarm x1.05", { "insect_swarm=1", "genesis=5" }, {},
      [](druid_terms_t& d) { return d.build("insect_swarm")->base_multiplier; }, 1.05 },
    // 1 + 0.75
    { "Glyph of Moonfire: ticks x1.75", { "glyphs=moonfire" }, {},
      [](druid_terms_t& d) { return d.build("moonfire")->base_td_multiplier; }, 1.75 },
    // 1 - 0.9
    { "Glyph of Moonfire: the direct hit x0.1", { "glyphs=moonfire" }, {},
      [](druid_terms_t& d) { return d.build("moonfire")->base_dd_multiplier; }, 0.1 },
    // 4 + 1
    { "Tier 6 two-piece balance: Moonfire ticks 5 times", { "moonkin_form=1", "tier6_2pc=1" }, {},
      [](druid_terms_t& d) {
        action_t* moonfire = d.build("moonfire");
        moonfire->execute();
        return (double)moonfire->num_ticks;
      },
      5 },
    // 1 + 0.1
    { "Tier 7 two-piece balance: Insect Swarm x1.1",
      { "moonkin_form=1", "insect_swarm=1", "tier7_2pc=1" }, {},
      [](druid_terms_t& d) { return d.build("insect_swarm")->base_multiplier; }, 1.1 },
    // 1038 + 165
    { "Idol of the Shooting Star: Starfire's damage + 165",
      { "moonkin_form=1", "idol=idol_of_the_shooting_star" }, {},
      [](druid_terms_t& d) { return d.build("starfire")->base_dd_min; }, 1203 },
    { "Tier 5 four-piece balance: Starfire x1.1 while Moonfire ticks",
      { "moonkin_form=1", "tier5_4pc=1" }, {},
      [](druid_terms_t& d) {
        action_t* starfire = d.build("starfire");
        double before = d.multiplier(starfire);
        d.build("moonfire")->execute();
        return d.multiplier(starfire) / before;
      },
      1.1 },
    { "Tier 6 four-piece balance: Starfire crit + 5%", { "moonkin_form=1", "tier6_4pc=1" }, {},
      [](druid_terms_t& d) { return d.build("starfire")->base_crit; }, 0.05 },
    { "Tier 7 four-piece balance: Starfire crit + 5%", { "moonkin_form=1", "tier7_4pc=1" }, {},
      [](druid_terms_t& d) { return d.build("starfire")->base_crit; }, 0.05 },
    { "Tier 7 four-piece balance: Wrath crit + 5%", { "moonkin_form=1", "tier7_4pc=1" }, {},
      [](druid_terms_t& d) { return d.build("wrath")->base_crit; }, 0.05 },
    { "Tier 9 four-piece balance: Starfire crit + 5%", { "moonkin_form=1", "tier9_4pc=1" }, {},
      [](druid_terms_t& d) { return d.build("starfire")->base_crit; }, 0.05 },
    // 557 + 70
    { "Idol of Steadfast Renewal: Wrath's damage + 70",
      { "moonkin_form=1", "idol=idol_of_steadfast_renewal" }, {},
      [](druid_terms_t& d) { return d.build("wrath")->base_dd_min; }, 627 },
    // a starfire crit at 1 s starts Eclipse (Wrath) (one begun at 0 would
    // read as none): wrath x1.3, x1.45 with the tier-8 two-piece
    { "Eclipse (Wrath): Wrath x1.3", { "moonkin_form=1", "eclipse=5" }, {},
      [](druid_terms_t& d) {
        action_t* wrath = d.build("wrath");
        double before = d.multiplier(wrath);
        run_until(d.sim, 1);
        d.crit(true);
        d.build("starfire")->execute();
        return d.multiplier(wrath) / before;
      },
      1.3 },
    { "Tier 8 two-piece balance: Eclipse (Wrath) x(1.3 + 0.15)",
      { "moonkin_form=1", "eclipse=5", "tier8_2pc=1" }, {},
      [](druid_terms_t& d) {
        action_t* wrath = d.build("wrath");
        double before = d.multiplier(wrath);
        run_until(d.sim, 1);
        d.crit(true);
        d.build("starfire")->execute();
        return d.multiplier(wrath) / before;
      },
      1.45 },
    { "Glyph of Focus: Starfall's stars x1.2", { "moonkin_form=1", "glyphs=focus" }, {},
      [](druid_terms_t& d) {
        d.build("starfall");
        return d.background("starfall")->base_multiplier;
      },
      1.2 },

    // --- the cat ---
    { "Predatory Instincts rank 1: crit bonus x1.03", { "predatory_instincts=1" }, {},
      [](druid_terms_t& d) {
        d.cat();
        return d.build("claw")->base_crit_multiplier;
      },
      1.03 },
    { "Predatory Instincts rank 2: x1.07", { "predatory_instincts=2" }, {},
      [](druid_terms_t& d) {
        d.cat();
        return d.build("claw")->base_crit_multiplier;
      },
      1.07 },
    // 0.5 x 1
    { "Primal Fury rank 1: a 50% chance on a builder's crit", { "primal_fury=1" }, {},
      [](druid_terms_t& d) {
        d.cat();
        d.crit(true);
        d.build("claw")->execute();
        return asked_chance(d.player, "primal_fury");
      },
      0.5 },
    { "Glyph of Mangle: the druid's Mangle lasts 18 s", { "mangle=1", "glyphs=mangle" }, {},
      [](druid_terms_t& d) {
        d.cat();
        d.build("mangle_cat")->execute();
        return due_time_of(d.sim, "Mangle Cat Expiration");
      },
      18 },
    // 742 + 203
    { "Idol of the Ravenous Beast: Shred's damage + 203", { "idol=idol_of_the_ravenous_beast" },
      {},
      [](druid_terms_t& d) {
        d.cat();
        return d.build("shred")->base_dd_min;
      },
      945 },
    // 3 + 1
    { "Tier 9 two-piece feral: Rake ticks 4 times", { "tier9_2pc=1" }, {},
      [](druid_terms_t& d) { return (double)d.build("rake")->num_ticks; }, 4 },
    // 6 + 2
    { "Tier 7 two-piece feral: Rip ticks 8 times", { "tier7_2pc=1" }, {},
      [](druid_terms_t& d) { return (double)d.build("rip")->num_ticks; }, 8 },
    // a one-point Rip ticks for 138 + 21 x 1
    { "Idol of Worship: Rip's tick + 21 a combo point", { "idol=idol_of_worship" }, {},
      [](druid_terms_t& d) {
        d.cat();
        d.build("claw")->execute();
        action_t* rip = d.build("rip");
        rip->player_buff();
        return rip->base_td;
      },
      159 },
    { "Tier 9 four-piece feral: Rip crit + 5%", { "tier9_4pc=1" }, {},
      [](druid_terms_t& d) { return d.build("rip")->base_crit; }, 0.05 },
    { "Tier 9 four-piece feral: Ferocious Bite crit + 5%", { "tier9_4pc=1" }, {},
      [](druid_terms_t& d) { return d.build("ferocious_bite")->base_crit; }, 0.05 },
    // 30 - 3
    { "Tier 7 four-piece feral: Tiger's Fury every 27 s", { "tier7_4pc=1" }, {},
      [](druid_terms_t& d) { return d.build("tigers_fury")->cooldown; }, 27 },
    { "Glyph of Berserk: Berserk lasts 20 s", { "berserk=1", "glyphs=berserk" }, {},
      [](druid_terms_t& d) {
        d.build("berserk")->execute();
        return due_time_of(d.sim, "Berserk Expiration");
      },
      20 },

    // --- utility spells and the treants ---
    // 480 - 48
    { "Tier 4 four-piece balance: Innervate every 432 s", { "moonkin_form=1", "tier4_4pc=1" }, {},
      [](druid_terms_t& d) { return d.build("innervate")->cooldown; }, 432 },
    // (1 + 0.05 x 3) x 3 treants
    { "Brambles rank 3: the treants x1.15", { "brambles=3" }, {},
      [](druid_terms_t& d) {
        return d.background("treant_melee", d.player->find_pet("treants"))->base_multiplier;
      },
      3.45 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.term);
    druid_terms_t d(r.options, r.sim_options);
    EXPECT_NEAR(r.read(d), r.expected, 1e-9);
  }
}
