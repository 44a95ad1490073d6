// The priest's talent, glyph and set-bonus numbers that no other priest test
// pins, one row each: the term set on a plain level-80 priest, the number it
// changes read back, and beside it that number worked out by hand.  Terms
// the priest's other tests already pin (its base values, the mind blast and
// mind flay costs, the raid buffs, the penance cooldown, the damage the
// end-to-end tests work out) have no row.
//
// Each row drives a priest at the start of a fight by hand (class_fight_t):
// a chance is read as the chance its proc's stream was asked for, a proc
// behind a chance is rolled until it has happened once, and a duration is
// the due time of the effect's own expiration event.  A threshold is read at
// its boundary, with a row just past it where no other test has one.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A level-80 priest at the start of a fight, its actions driven by the row.
struct priest_terms_t : public class_fight_t
{
  // Both lists go straight on to class_fight_t: `options` holds the priest's own settings such as
  // "meditation=1", `sim_options` those of the simulation such as "max_time=300". A row gives them
  // in the same order, and an empty list leaves the defaults.
  priest_terms_t(const std::vector<std::string>& options,
                 const std::vector<std::string>& sim_options)
    : class_fight_t("priest", options, sim_options, "P")
  {
  }

  // Writes the pool directly instead of going through a gain, so refilling does not add to what
  // gain() reports for any source.
  void full_mana()
  {
    player->resource_current[RESOURCE_MANA] = player->resource_max[RESOURCE_MANA];
  }

  // Lands `times` mind blasts (every Shadow Weaving roll succeeds at rank 3).
  void blast(int times = 1)
  {
    // One action is built and cast again and again. execute() is called without asking ready(),
    // and the clock is not moved in between, so all the casts fall at the same simulation time.
    action_t* blast = build("mind_blast");
    for (int i = 0; i < times; i++)
    {
      // The refill comes before each cast, not after it: the last blast's cost is still missing on
      // return, and a row that goes on to ask ready() has to refill once more.
      full_mana();
      blast->execute();
    }
  }

  // The target at this percentage of its health.
  void health(double percent)
  {
    // Both fields are set, so the share does not depend on the health the target was set up with:
    // 34.9 gives 349 of 1000, and 35 gives 350 of 1000.
    sim.target->initial_health = 1000;
    sim.target->current_health = 10 * percent;
  }

  // The player multiplier an action takes now over the one it took before
  // `change`.
  double multiplier_change(action_t* a, const std::function<void()>& change)
  {
    // Read before `change` runs, and on the same action object. Factors that hold both before and
    // after cancel in the division, so only what the change itself switches on is left, and the
    // first reading must not be zero.
    double before = multiplier(a);
    change();
    return multiplier(a) / before;
  }

  // Whether Dispersion is ready at `now` with this share of the initial mana
  // left, all of the rest spent so far.
  double dispersion_ready(double share, double now = 100)
  {
    // Returns ready() as 0 or 1, so that a row can compare it like any other number. The share is
    // taken of the initial mana, whereas the fiend's helper below counts from the maximum.
    action_t* dispersion = build("dispersion");
    // The clock moves first and the mana is written afterwards. The other way round, whatever the
    // pool regained in those 100 s would shift the share away from the boundary being tested.
    run_until(sim, now);
    player->resource_current[RESOURCE_MANA] = share * player->resource_initial[RESOURCE_MANA];
    return dispersion->ready();
  }

  // Whether the fiend with a "trigger" of 1000 is ready with this much mana
  // missing.
  double fiend_ready_missing(double missing)
  {
    // The amount missing is counted from the maximum and the pool is set after the build, just
    // before ready() is asked. The rows using it show that the trigger itself is excluded: 1000
    // missing gives 0, 1001 gives 1.
    action_t* fiend = build("shadow_fiend", "trigger=1000");
    player->resource_current[RESOURCE_MANA] = player->resource_max[RESOURCE_MANA] - missing;
    return fiend->ready();
  }
};

// Kept as a double because some costs are compared unrounded, such as 0.22 x 3863 = 849.86 before
// a talent's reduction. Rows whose cost is rounded down give the whole number instead.
constexpr double BASE_MANA = 3863;  // level 80

}  // namespace

// Numbers fixed when an action is built (base cost, crit, multiplier, cooldown) are read off it
// without a cast. Chances, durations and buffs need the cast, and sometimes the clock, before
// there is anything to read.
TEST(priest_terms, every_talent_glyph_and_set_bonus_number)
{
  // A row holds its name, the player options, the simulation options, the reading and the expected
  // value. The readings capture nothing, so each can work only on the priest handed to it and the
  // rows share no state through them.
  const terms_row_t<priest_terms_t> rows[] = {
    // --- the class ---
    { "Meditation rank 1: 17% of spirit regeneration while casting",
      { "meditation=1" },
      {},
      [](priest_terms_t& p) {
        // The share is read only after a regen step, so the row pins what regen leaves in the
        // field and not what set-up put there.
        p.player->regen(1);
        return p.player->mana_regen_while_casting;
      },
      0.17 },
    { "Meditation rank 2: 33%",
      { "meditation=2" },
      {},
      [](priest_terms_t& p) {
        p.player->regen(1);
        return p.player->mana_regen_while_casting;
      },
      0.33 },
    { "Improved Spirit Tap rank 1: 17% more while it is up",
      { "improved_spirit_tap=1" },
      {},
      [](priest_terms_t& p) {
        // The buff comes from a critical strike, so crits are forced before the blast. Meditation
        // is not among the options, which is why the buff's 17% is the whole of the expected
        // value.
        p.crit(true);
        p.blast();
        p.player->regen(1);
        return p.player->mana_regen_while_casting;
      },
      0.17 },
    { "Improved Spirit Tap: 8 s",
      { "improved_spirit_tap=2" },
      {},
      [](priest_terms_t& p) {
        p.crit(true);
        p.blast();
        // A due time is a point on the simulation clock, not a length. It equals the duration here
        // because the blast lands at time 0.
        return due_time_of(p.sim, "Improved Spirit Tap Expiration");
      },
      8 },

    // --- the spell base ---
    // 0.01 x 5
    { "Force of Will rank 5: spell crit + 5%",
      { "force_of_will=5" },
      {},
      [](priest_terms_t& p) { return p.build("smite")->base_crit; },
      0.05 },
    { "Force of Will rank 5: spells x1.05",
      { "force_of_will=5" },
      {},
      [](priest_terms_t& p) { return p.build("smite")->base_multiplier; },
      1.05 },
    // 1 / (1 + 0.01 x 5)
    { "Enlightenment rank 5: casts 5% faster",
      { "enlightenment=5" },
      {},
      [](priest_terms_t& p) { return p.build("smite")->haste(); },
      1 / 1.05 },
    { "Shadow Weaving rank 1: a third of the landed shadow spells",
      { "shadow_weaving=1" },
      {},
      [](priest_terms_t& p) {
        // One blast is enough, since the row reads the chance that was asked for and not whether
        // the roll succeeded.
        p.blast();
        return asked_chance(p.player, "shadow_weaving");
      },
      1.0 / 3 },
    { "Shadow Weaving: a new run lasts 15.01 s",
      { "shadow_weaving=3" },
      {},
      [](priest_terms_t& p) {
        // Rank 3 makes the stack certain. At a lower rank the single blast could miss its roll,
        // and there would be no expiration event to read.
        p.blast();
        return due_time_of(p.sim, "Shadow Weaving Expiration");
      },
      15.01 },
    // a stack at 5 s: 5 + 15
    { "Shadow Weaving: a stack renews it for 15 s",
      { "shadow_weaving=3" },
      {},
      [](priest_terms_t& p) {
        // The first blast at 0 s starts a run due at 15.01 s, and the second at 5 s moves it to
        // 20. A reading of 15.01 would mean the stack renewed nothing, and 20.01 that it was timed
        // like a new run.
        p.blast();
        run_until(p.sim, 5);
        p.blast();
        return due_time_of(p.sim, "Shadow Weaving Expiration");
      },
      20 },
    // 0.25 x 1
    { "Surge of Light rank 1: a quarter of the crits",
      { "surge_of_light=1" },
      {},
      [](priest_terms_t& p) {
        // Only a crit asks for this chance, so the cast is forced to crit; otherwise there might
        // be no request to read.
        p.crit(true);
        p.build("holy_fire")->execute();
        return asked_chance(p.player, "surge_of_light");
      },
      0.25 },
    { "Tier 5 two-piece: a 6% chance on a harmful spell",
      { "tier5_2pc=1" },
      {},
      [](priest_terms_t& p) {
        p.build("smite")->execute();
        return asked_chance(p.player, "tier5_2pc");
      },
      0.06 },
    // 0.15 x 3863 - 150
    { "Tier 5 two-piece: the next spell 150 mana cheaper",
      { "tier5_2pc=1" },
      {},
      [](priest_terms_t& p) {
        action_t* smite = p.build("smite");
        // At 6% a cast the buff takes about 17 casts on average, and the chance of 2000 failures
        // in a row is practically nil. The cap only keeps a broken proc from looping forever: the
        // cost would then read 579.45 instead of 429.45.
        for (int i = 0; i < 2000 && !p.player->buffs.tier5_2pc; i++)
        {
          p.full_mana();
          smite->execute();
        }
        // The loop ends as soon as the buff is up, and cost() is asked without another cast, so
        // the buff is still there to be counted: 579.45 - 150 = 429.45.
        return smite->cost();
      },
      0.15 * BASE_MANA - 150 },
    { "Tier 5 four-piece: a 40% chance on a Shadow Word: Pain tick",
      { "tier5_4pc=1" },
      {},
      [](priest_terms_t& p) {
        p.build("shadow_word_pain")->execute();
        // The chance is asked by a tick and not by the cast, so the clock has to run past the
        // first tick before there is a request to read.
        run_until(p.sim, 3.5);
        return asked_chance(p.player, "tier5_4pc");
      },
      0.4 },
    { "Tier 5 four-piece: 100 spell power for the next spell",
      { "tier5_4pc=1" },
      {},
      [](priest_terms_t& p) {
        // Taken before the first cast, so that the difference holds only what the buff adds and
        // not the spell power the priest starts with.
        double before = p.player->spell_power[SCHOOL_MAX];
        action_t* pain = p.build("shadow_word_pain");
        // Even with a single tick per cast, 50 failures at 40% have a chance of 0.6^50, below one
        // in a hundred billion. The buff is looked at once per round, after the clock has moved,
        // so it must still be up at that point for the loop to stop.
        for (int i = 0; i < 50 && !p.player->buffs.tier5_4pc; i++)
        {
          p.full_mana();
          pain->execute();
          // run_until takes a point on the clock, so the 19 s are added to the current time: the
          // first round runs to 19 s, the second to 38 s. A plain 19 would move nothing after the
          // first round.
          run_until(p.sim, p.sim.current_time + 19);
        }
        return p.player->spell_power[SCHOOL_MAX] - before;
      },
      100 },
    { "Tier 8 four-piece: Devious Mind lasts 4 s",
      { "tier8_4pc=1" },
      {},
      [](priest_terms_t& p) {
        p.blast();
        return due_time_of(p.sim, "Devious Mind Expiration");
      },
      4 },
    { "Tier 8 four-piece: a delay of 0.01 s is waited for",
      { "tier8_4pc=1", "devious_mind_delay=0.01" },
      {},
      [](priest_terms_t& p) {
        // The rating is read on both sides of the blast with no run_until in between. With a delay
        // of even 0.01 s the haste must not have arrived yet, so the difference is exactly 0.
        double before = p.player->haste_rating;
        p.blast();
        return p.player->haste_rating - before;
      },
      0 },

    // --- the shadow spells ---
    // 0.22 x 3863 x (1 - 0.04), (1 - 0.07), (1 - 0.10), not rounded
    { "Mental Agility rank 1: Shadow Word: Pain 4% cheaper",
      { "mental_agility=1" },
      {},
      [](priest_terms_t& p) { return p.build("shadow_word_pain")->base_cost; },
      0.22 * BASE_MANA * 0.96 },
    { "Mental Agility rank 2: 7%",
      { "mental_agility=2" },
      {},
      [](priest_terms_t& p) { return p.build("shadow_word_pain")->base_cost; },
      0.22 * BASE_MANA * 0.93 },
    { "Mental Agility rank 3: 10%",
      { "mental_agility=3" },
      {},
      [](priest_terms_t& p) { return p.build("shadow_word_pain")->base_cost; },
      0.22 * BASE_MANA * 0.90 },
    // 0.03 x 2
    { "Mind Melt rank 2: Shadow Word: Pain crit + 6%",
      { "mind_melt=2" },
      {},
      [](priest_terms_t& p) { return p.build("shadow_word_pain")->base_crit; },
      0.06 },
    { "Shadow Word: Pain waiting for Shadow Weaving: not ready at 4 stacks",
      { "shadow_weaving=3" },
      {},
      [](priest_terms_t& p) {
        p.blast(4);
        // The fourth blast has just been paid for. Without the refill, ready() could answer 0 for
        // want of mana, and the row would pass without testing the stacks at all.
        p.full_mana();
        return (double)p.build("shadow_word_pain", "shadow_weaving_wait=1")->ready();
      },
      0 },
    { "Shadow Word: Pain waiting for Shadow Weaving: ready at 5",
      { "shadow_weaving=3" },
      {},
      [](priest_terms_t& p) {
        // The boundary's other side: the same steps with one more blast turn the answer to 1, so
        // the fifth stack alone makes the difference between the two rows.
        p.blast(5);
        p.full_mana();
        return (double)p.build("shadow_word_pain", "shadow_weaving_wait=1")->ready();
      },
      1 },
    // 0.16 x 3863 x (1 - 0.02 x 3) = 580.99, rounded down
    { "Shadow Focus rank 3: Vampiric Touch 6% cheaper",
      { "vampiric_touch=1", "shadow_focus=3" },
      {},
      [](priest_terms_t& p) { return p.build("vampiric_touch")->base_cost; },
      580 },
    // 1 + 0.02 x 5
    { "Darkness rank 5: Vampiric Touch x1.1",
      { "vampiric_touch=1", "darkness=5" },
      {},
      [](priest_terms_t& p) { return p.build("vampiric_touch")->base_multiplier; },
      1.1 },
    { "Mind Melt rank 2: Vampiric Touch crit + 6%",
      { "vampiric_touch=1", "mind_melt=2" },
      {},
      [](priest_terms_t& p) { return p.build("vampiric_touch")->base_crit; },
      0.06 },
    // 0.25 x 3863 x (1 - 0.02 x 3) = 907.81, rounded down
    { "Shadow Focus rank 3: Devouring Plague 6% cheaper",
      { "shadow_focus=3" },
      {},
      [](priest_terms_t& p) { return p.build("devouring_plague")->base_cost; },
      907 },
    { "Darkness rank 5: Devouring Plague x1.1",
      { "darkness=5" },
      {},
      [](priest_terms_t& p) { return p.build("devouring_plague")->base_multiplier; },
      1.1 },
    // 1 + 0.01 x 5
    { "Twin Disciplines rank 5: Devouring Plague x1.05",
      { "twin_disciplines=5" },
      {},
      [](priest_terms_t& p) { return p.build("devouring_plague")->base_multiplier; },
      1.05 },
    { "Tier 8 two-piece: Devouring Plague x1.15",
      { "tier8_2pc=1" },
      {},
      [](priest_terms_t& p) { return p.build("devouring_plague")->base_multiplier; },
      1.15 },
    // the gear's 1000, without the 0.05 x 5 of spirit
    { "Spiritual Guidance: none of its spell power for the plague's burst",
      { "improved_devouring_plague=1", "spiritual_guidance=5", "gear_spell_power=1000" },
      {},
      [](priest_terms_t& p) {
        // The returned action is not used. The build comes first because the burst is a separate
        // background action, looked up by name on the next line.
        p.build("devouring_plague");
        action_t* burst = p.background("devouring_plague");
        // player_spell_power is worked out by player_buff(), so it has to be called before the
        // field is read. Any spirit counted by mistake would show as an amount above the gear's
        // 1000.
        burst->player_buff();
        return burst->player_spell_power;
      },
      1000 },
    { "Mind Melt rank 2: Devouring Plague crit + 6%",
      { "mind_melt=2" },
      {},
      [](priest_terms_t& p) { return p.build("devouring_plague")->base_crit; },
      0.06 },
    { "Tier 6 four-piece: Mind Blast x1.1",
      { "tier6_4pc=1" },
      {},
      [](priest_terms_t& p) { return p.build("mind_blast")->base_multiplier; },
      1.1 },
    // 0.02 x 2
    { "Mind Melt rank 2: Mind Blast crit + 4%",
      { "mind_melt=2" },
      {},
      [](priest_terms_t& p) { return p.build("mind_blast")->base_crit; },
      0.04 },
    // 1 + 0.02 x 5
    { "Twisted Faith rank 5: Mind Blast x1.1 with Shadow Word: Pain up",
      { "twisted_faith=5" },
      {},
      [](priest_terms_t& p) {
        // The blast is built and read while Shadow Word: Pain is still down; the lambda then casts
        // it between the two readings. Twisted Faith is thus the factor that appears, 1 + 0.02 x 5
        // = 1.1.
        action_t* blast = p.build("mind_blast");
        return p.multiplier_change(blast, [&p] { p.build("shadow_word_pain")->execute(); });
      },
      1.1 },
    { "Tier 4 four-piece: Mind Flay x1.05",
      { "mind_flay=1", "tier4_4pc=1" },
      {},
      [](priest_terms_t& p) {
        p.build("mind_flay");
        // The bonus is read from the background bolt, which deals the damage, and not from the
        // channel that was built a line earlier.
        return p.background("mind_flay")->base_multiplier;
      },
      1.05 },
    { "Mind Melt rank 2: Mind Flay crit + 4%",
      { "mind_flay=1", "mind_melt=2" },
      {},
      [](priest_terms_t& p) {
        p.build("mind_flay");
        return p.background("mind_flay")->base_crit;
      },
      0.04 },
    { "Twisted Faith rank 5: Mind Flay x1.1 with Shadow Word: Pain up",
      { "mind_flay=1", "twisted_faith=5" },
      {},
      [](priest_terms_t& p) {
        p.build("mind_flay");
        action_t* bolt = p.background("mind_flay");
        return p.multiplier_change(bolt, [&p] { p.build("shadow_word_pain")->execute(); });
      },
      1.1 },
    // (1 + 0.02 x 5) x 1.1
    { "Glyph of Shadow Word: Pain: Mind Flay x1.1 more with Twisted Faith",
      { "mind_flay=1", "twisted_faith=5", "glyphs=shadow_word_pain" },
      {},
      [](priest_terms_t& p) {
        p.build("mind_flay");
        action_t* bolt = p.background("mind_flay");
        // The expected 1.21 also pins when the glyph counts. A glyph factor that applied all the
        // time would be in both readings and cancel, leaving 1.1; it shows up only because it too
        // waits for Shadow Word: Pain.
        return p.multiplier_change(bolt, [&p] { p.build("shadow_word_pain")->execute(); });
      },
      1.1 * 1.1 },
    { "Pain and Suffering rank 1: a third of the landed Mind Flay bolts",
      { "mind_flay=1", "pain_and_suffering=1" },
      {},
      [](priest_terms_t& p) {
        // Shadow Word: Pain goes up first, so that the talent has one to renew when the bolt
        // lands. The bolt is then executed by itself, without running the channel on the clock.
        p.build("shadow_word_pain")->execute();
        p.build("mind_flay");
        p.background("mind_flay")->execute();
        return asked_chance(p.player, "pain_and_suffering");
      },
      1.0 / 3 },
    // 0.12 x 3863 x (1 - 0.10) = 417.20, rounded down
    { "Mental Agility rank 3: Shadow Word: Death 10% cheaper",
      { "mental_agility=3" },
      {},
      [](priest_terms_t& p) { return p.build("shadow_word_death")->base_cost; },
      417 },
    { "Darkness rank 5: Shadow Word: Death x1.1",
      { "darkness=5" },
      {},
      [](priest_terms_t& p) { return p.build("shadow_word_death")->base_multiplier; },
      1.1 },
    { "Twin Disciplines rank 5: Shadow Word: Death x1.05",
      { "twin_disciplines=5" },
      {},
      [](priest_terms_t& p) { return p.build("shadow_word_death")->base_multiplier; },
      1.05 },
    { "Tier 7 four-piece: Shadow Word: Death crit + 10%",
      { "tier7_4pc=1" },
      {},
      [](priest_terms_t& p) { return p.build("shadow_word_death")->base_crit; },
      0.1 },
    // 1 + 0.2 x 5
    { "Shadow Power rank 5: Shadow Word: Death's crit bonus x2",
      { "shadow_power=5" },
      {},
      [](priest_terms_t& p) { return p.build("shadow_word_death")->base_crit_bonus_multiplier; },
      2 },
    { "Glyph of Shadow Word: Death: x1.1 below 35% of the target's health",
      { "glyphs=shadow_word_death" },
      {},
      [](priest_terms_t& p) {
        action_t* death = p.build("shadow_word_death");
        // The first reading is at the target's starting health, above the threshold, and the
        // second at 349 of 1000. The ratio is therefore the glyph's factor alone.
        return p.multiplier_change(death, [&p] { p.health(34.9); });
      },
      1.1 },
    { "Glyph of Shadow Word: Death: nothing at exactly 35%",
      { "glyphs=shadow_word_death" },
      {},
      [](priest_terms_t& p) {
        action_t* death = p.build("shadow_word_death");
        // Exactly 350 of 1000 must leave the multiplier unchanged: the glyph's comparison is a
        // strict "below", and a ratio of 1.1 here would mean that it had become "at or below".
        return p.multiplier_change(death, [&p] { p.health(35); });
      },
      1 },
    // 0.01 x 3, set rather than added
    { "Shadow Focus rank 3: Vampiric Embrace hit + 3%",
      { "vampiric_embrace=1", "shadow_focus=3" },
      {},
      [](priest_terms_t& p) { return p.build("vampiric_embrace")->base_hit; },
      0.03 },

    // --- cooldowns, forms and buffs ---
    // six ticks of 0.06 of 6178 maximum mana
    { "Dispersion: 36% of maximum mana",
      { "dispersion=1" },
      {},
      [](priest_terms_t& p) {
        // The pool is emptied so that no tick runs into the maximum and loses part of its mana.
        p.player->resource_current[RESOURCE_MANA] = 0;
        p.build("dispersion")->execute();
        // Half a second beyond 6 s leaves room for all six ticks: 6 x 0.06 = 0.36.
        run_until(p.sim, 6.5);
        // Only mana credited to Dispersion is counted, so ordinary regeneration during those
        // seconds does not matter. Dividing by the maximum makes the result a share: about 2224 of
        // 6178 is 0.36.
        return p.gain("dispersion") / p.player->resource_max[RESOURCE_MANA];
      },
      0.36 },
    // with half the mana spent in 100 s the mana lasts 0.5 / (0.5 / 100 x
    // 1.1) = 90.9 s, less than the 200 s left
    { "Dispersion: not ready at exactly half mana",
      { "dispersion=1" },
      { "max_time=300" },
      [](priest_terms_t& p) { return p.dispersion_ready(0.5); },
      0 },
    { "Dispersion: ready just below half mana",
      { "dispersion=1" },
      { "max_time=300" },
      [](priest_terms_t& p) { return p.dispersion_ready(0.499); },
      1 },
    // 0.4 / (0.6 / 100 x 1.1) = 60.61 s of mana against 60.7 s and 60.5 s
    // left: a tenth faster than spent so far, neither more nor less
    { "Dispersion: ready while the mana runs out before the target dies",
      { "dispersion=1" },
      { "max_time=160.7" },
      [](priest_terms_t& p) { return p.dispersion_ready(0.4); },
      1 },
    { "Dispersion: not ready while the target dies first",
      { "dispersion=1" },
      { "max_time=160.5" },
      [](priest_terms_t& p) { return p.dispersion_ready(0.4); },
      0 },
    // under Bloodlust: 0.33 / (0.67 / 100 x 1.1) = 44.8 s, 0.335 / (0.665 /
    // 100 x 1.1) = 45.8 s
    { "Dispersion under Bloodlust: ready with 44.8 s of mana",
      { "dispersion=1" },
      { "max_time=300" },
      [](priest_terms_t& p) {
        // Bloodlust is switched on by writing its field, before the helper runs the clock. At 33%
        // the mana is below half and lasts far less than the 200 s left, so the row checks that
        // Bloodlust does not hold back a priest this short of mana.
        p.player->buffs.bloodlust = 1;
        return p.dispersion_ready(0.33);
      },
      1 },
    { "Dispersion under Bloodlust: not ready with 45.8 s",
      { "dispersion=1" },
      { "max_time=300" },
      [](priest_terms_t& p) {
        // Without Bloodlust this share would be ready, being below half with 45.8 s of mana
        // against 200 s left. The 0 therefore comes from Bloodlust's own limit, which these two
        // rows place between 44.8 s and 45.8 s.
        p.player->buffs.bloodlust = 1;
        return p.dispersion_ready(0.335);
      },
      0 },
    // 180 x (1 - 0.1 x 2)
    { "Aspiration rank 2: Inner Focus every 144 s",
      { "inner_focus=1", "aspiration=2" },
      {},
      [](priest_terms_t& p) { return p.build("inner_focus", "smite")->cooldown; },
      144 },
    // 120 x (1 - 0.1 x 2)
    { "Aspiration rank 2: Power Infusion every 96 s",
      { "power_infusion=1", "aspiration=2" },
      {},
      [](priest_terms_t& p) { return p.build("power_infusion")->cooldown; },
      96 },
    { "Power Infusion: 15 s",
      { "power_infusion=1" },
      {},
      [](priest_terms_t& p) {
        // Cast at time 0, so the due time of the expiration is the duration itself.
        p.build("power_infusion")->execute();
        return due_time_of(p.sim, "Power Infusion Expiration");
      },
      15 },

    // --- holy and discipline ---
    // 1 + 0.05 x 5
    { "Searing Light rank 5: Holy Fire x1.25",
      { "searing_light=5" },
      {},
      [](priest_terms_t& p) { return p.build("holy_fire")->base_multiplier; },
      1.25 },
    // 0.01 x 5
    { "Holy Specialization rank 5: Holy Fire crit + 5%",
      { "holy_specialization=5" },
      {},
      [](priest_terms_t& p) { return p.build("holy_fire")->base_crit; },
      0.05 },
    { "Holy Specialization rank 5: Smite crit + 5%",
      { "holy_specialization=5" },
      {},
      [](priest_terms_t& p) { return p.build("smite")->base_crit; },
      0.05 },
    { "Tier 4 four-piece: Smite x1.05",
      { "tier4_4pc=1" },
      {},
      [](priest_terms_t& p) { return p.build("smite")->base_multiplier; },
      1.05 },
    { "Searing Light rank 5: Penance x1.25",
      { "penance=1", "searing_light=5" },
      {},
      [](priest_terms_t& p) {
        // As with Mind Flay, the build is made for the background action that comes with it. The
        // multiplier under test sits on that action, which is fetched by name.
        p.build("penance");
        return p.background("penance")->base_multiplier;
      },
      1.25 },
    { "Twin Disciplines rank 5: Penance x1.05",
      { "penance=1", "twin_disciplines=5" },
      {},
      [](priest_terms_t& p) {
        p.build("penance");
        return p.background("penance")->base_multiplier;
      },
      1.05 },
    { "Holy Specialization rank 5: Penance crit + 5%",
      { "penance=1", "holy_specialization=5" },
      {},
      [](priest_terms_t& p) {
        p.build("penance");
        return p.background("penance")->base_crit;
      },
      0.05 },

    // --- the shadow fiend ---
    // 300 - 60 x 1
    { "Veiled Shadows rank 1: the fiend every 240 s",
      { "veiled_shadows=1" },
      {},
      [](priest_terms_t& p) { return p.build("shadow_fiend")->cooldown; },
      240 },
    { "Veiled Shadows rank 2: every 180 s",
      { "veiled_shadows=2" },
      {},
      [](priest_terms_t& p) { return p.build("shadow_fiend")->cooldown; },
      180 },
    // 280 + 75
    { "Tier 4 two-piece: the fiend's base stamina 355",
      { "tier4_2pc=1" },
      {},
      [](priest_terms_t& p) {
        // No summoning spell is built or cast: the pet already belongs to the player, and the
        // bonus is in its base stamina before it ever enters the fight.
        return p.player->find_pet("shadow_fiend")->attribute_base[ATTR_STAMINA];
      },
      355 },
    { "Tier 4 two-piece: the fiend stays 18.1 s",
      { "tier4_2pc=1" },
      {},
      [](priest_terms_t& p) {
        p.build("shadow_fiend")->execute();
        // The event that ends the fiend's stay carries no name of its own and is found as
        // "unknown". The row depends on that: giving the event a name, or having another unnamed
        // one picked up instead, would break the reading.
        return due_time_of(p.sim, "unknown");
      },
      18.1 },
    { "Shadow fiend with trigger 1000: not ready with exactly 1000 mana missing",
      {},
      {},
      [](priest_terms_t& p) { return p.fiend_ready_missing(1000); },
      0 },
    { "Shadow fiend with trigger 1000: ready with 1001 missing",
      {},
      {},
      [](priest_terms_t& p) { return p.fiend_ready_missing(1001); },
      1 },
  };
  // Nothing is driven until this call; the table above only stores the readings. A further number
  // needs just a further row, with a name that says which term is meant.
  expect_terms(rows);
}
