// The hunter's talent, glyph and set-bonus numbers, and those of its pets,
// one row each: the term set on a plain level-80 hunter with a bow, the
// number it changes read back, and beside it that number worked out by
// hand.  Terms the hunter's other tests already pin have no row; those only
// the stored reports of the example profiles caught have one, since a
// report regenerated for a change meant to alter the numbers would let them
// go.
//
// Each row drives a hunter at the start of a fight by hand (class_fight_t),
// its pets' attacks landing too: a chance is read as the chance its proc's
// stream was asked for, and a proc behind a chance is rolled until it has
// happened once.  Durations are the due times of the effects' own
// expiration events.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A level-80 hunter with a 3.0 s bow at the start of a fight, its actions
// driven by the row.
struct hunter_terms_t : public class_fight_t
{
  hunter_terms_t(const std::vector<std::string>& options,
                 const std::vector<std::string>& sim_options)
    : class_fight_t("hunter", joined({ "ranged=bow,weapon=bow_3.0speed_150dps" }, options),
                    sim_options, "H")
  {
  }

  // Summons the pet of that family, whose attacks then land and crit as the
  // row says; its own choices of action are left to the row.
  pet_t* summon(const std::string& family, bool crits = false)
  {
    pet_t* pet = player->find_pet(family);
    pet->summon();
    pet->attack_hit = pet->attack_expertise = 1;
    pet->attack_crit = crits ? 10 : -10;
    return pet;
  }
};

// Black Arrow has no option: only the survival tree's 25th position sets it.
const std::string black_arrow_talent = talent_link({ 26, 27, 28 }, { { 2, 25 } });

// What Bestial Wrath multiplies a shot by, the wolf out.
double bestial_wrath_factor(hunter_terms_t& h)
{
  h.summon("wolf");
  action_t* shot = h.build("arcane_shot");
  double before = h.multiplier(shot);
  h.build("bestial_wrath")->execute();
  return h.multiplier(shot) / before;
}

}  // namespace

TEST(hunter_terms, every_talent_glyph_and_set_bonus_number)
{
  const terms_row_t<hunter_terms_t> rows[] = {
    // --- the shot core ---
    { "Ranged Weapon Specialization rank 1: shots x1.01",
      { "ranged_weapon_specialization=1" },
      {},
      [](hunter_terms_t& h) { return h.build("arcane_shot")->base_multiplier; },
      1.01 },
    { "Ranged Weapon Specialization rank 2: x1.03",
      { "ranged_weapon_specialization=2" },
      {},
      [](hunter_terms_t& h) { return h.build("arcane_shot")->base_multiplier; },
      1.03 },
    // 1 + 0.01 x 5 on a target with Hunter's Mark
    { "Marked for Death rank 5: shots x1.05 on a marked target",
      { "marked_for_death=5" },
      {},
      [](hunter_terms_t& h) {
        action_t* shot = h.build("arcane_shot");
        double before = h.multiplier(shot);
        h.build("hunters_mark")->execute();
        return h.multiplier(shot) / before;
      },
      1.05 },
    // 1 + 0.01 x 2 with a pet out
    { "Focused Fire rank 2: shots x1.02 with a pet out",
      { "focused_fire=2" },
      {},
      [](hunter_terms_t& h) {
        action_t* shot = h.build("arcane_shot");
        double before = h.multiplier(shot);
        h.summon("wolf");
        return h.multiplier(shot) / before;
      },
      1.02 },
    // 0.02 x 2
    { "Survival Instincts rank 2: Arcane Shot crit + 4%",
      { "survival_instincts=2" },
      {},
      [](hunter_terms_t& h) { return h.build("arcane_shot")->base_crit; },
      0.04 },
    { "Survival Instincts rank 2: Steady Shot crit + 4%",
      { "survival_instincts=2" },
      {},
      [](hunter_terms_t& h) { return h.build("steady_shot")->base_crit; },
      0.04 },
    { "Glyph of Steady Shot: x1.1 while Serpent Sting ticks",
      { "glyphs=steady_shot" },
      {},
      [](hunter_terms_t& h) {
        action_t* steady = h.build("steady_shot");
        double before = h.multiplier(steady);
        h.build("serpent_sting")->execute();
        return h.multiplier(steady) / before;
      },
      1.1 },
    { "Improved Steady Shot rank 1: a 5% chance",
      { "improved_steady_shot=1" },
      {},
      [](hunter_terms_t& h) {
        h.build("steady_shot")->execute();
        return asked_chance(h.player, "improved_steady_shot");
      },
      0.05 },
    { "Improved Steady Shot: 12 s",
      { "improved_steady_shot=1" },
      {},
      [](hunter_terms_t& h) {
        action_t* steady = h.build("steady_shot");
        for (int i = 0; i < 200 && due_time_of(h.sim, "Improved Steady Shot Expiration") < 0; i++)
          steady->execute();
        return due_time_of(h.sim, "Improved Steady Shot Expiration");
      },
      12 },
    { "Tier 8 four-piece: a 10% chance on a landed Steady Shot",
      { "tier8_4pc=1" },
      {},
      [](hunter_terms_t& h) {
        h.build("steady_shot")->execute();
        return asked_chance(h.player, "tier8_4pc");
      },
      0.1 },
    { "Tier 8 four-piece: 600 attack power",
      { "tier8_4pc=1" },
      {},
      [](hunter_terms_t& h) {
        double before = h.player->composite_attack_power();
        action_t* steady = h.build("steady_shot");
        for (int i = 0; i < 200 && due_time_of(h.sim, "Precision Shots Expiration") < 0; i++)
          steady->execute();
        return h.player->composite_attack_power() - before;
      },
      600 },
    { "Tier 8 four-piece: 15 s",
      { "tier8_4pc=1" },
      {},
      [](hunter_terms_t& h) {
        action_t* steady = h.build("steady_shot");
        for (int i = 0; i < 200 && due_time_of(h.sim, "Precision Shots Expiration") < 0; i++)
          steady->execute();
        return due_time_of(h.sim, "Precision Shots Expiration");
      },
      15 },
    // the ranged swing in Aspect of the Hawk
    { "Improved Aspect of the Hawk: a 10% chance on a landed swing",
      { "improved_aspect_of_the_hawk=1" },
      {},
      [](hunter_terms_t& h) {
        h.build("auto_shot");
        h.build("aspect")->execute();
        h.background("ranged")->execute();
        return asked_chance(h.player, "improved_aspect_of_the_hawk");
      },
      0.1 },
    { "Improved Aspect of the Hawk: 12 s",
      { "improved_aspect_of_the_hawk=1" },
      {},
      [](hunter_terms_t& h) {
        h.build("auto_shot");
        h.build("aspect")->execute();
        action_t* swing = h.background("ranged");
        for (int i = 0; i < 200 && due_time_of(h.sim, "Improved Aspect of the Hawk Expiration") < 0;
             i++)
          swing->execute();
        return due_time_of(h.sim, "Improved Aspect of the Hawk Expiration");
      },
      12 },
    // 0.04 x 1
    { "Wild Quiver rank 1: a 4% chance on a landed swing",
      { "wild_quiver=1" },
      {},
      [](hunter_terms_t& h) {
        h.build("auto_shot");
        h.background("ranged")->execute();
        return asked_chance(h.player, "wild_quiver");
      },
      0.04 },
    { "Wild Quiver: the extra shot deals 80%",
      { "wild_quiver=1" },
      {},
      [](hunter_terms_t& h) {
        h.build("auto_shot");
        action_t* swing = h.background("ranged");
        proc_t* procs = h.player->get_proc("wild_quiver");
        for (int i = 0; i < 500 && procs->count == 0; i++)
          swing->execute();
        return h.background("wild_quiver")->base_multiplier;
      },
      0.8 },
    // 1 / 3
    { "Hunting Party rank 1: a third of a chance on an Arcane Shot crit",
      { "hunting_party=1" },
      {},
      [](hunter_terms_t& h) {
        h.crit(true);
        h.build("arcane_shot")->execute();
        return asked_chance(h.player, "hunting_party");
      },
      1.0 / 3 },
    // the first of Black Arrow's ticks, at 3 s, rolls 0.1 x 3 / 3
    { "Lock and Load before 3.1.2: 10% a tick at rank 3",
      { black_arrow_talent, "lock_and_load=3" },
      { "patch=3.1.0" },
      [](hunter_terms_t& h) {
        h.build("black_arrow")->execute();
        run_until(h.sim, 3.5);
        return asked_chance(h.player, "lock_and_load");
      },
      0.1 },
    // 0.02 x 3 from 3.1.2 on
    { "Lock and Load rank 3: 6% a tick",
      { black_arrow_talent, "lock_and_load=3" },
      {},
      [](hunter_terms_t& h) {
        h.build("black_arrow")->execute();
        run_until(h.sim, 3.5);
        return asked_chance(h.player, "lock_and_load");
      },
      0.06 },
    // Black Arrows one after another, five ticks 3 s apart each, until a
    // tick (0.1 at five ranks) procs; the effect ends 12 s after that tick
    { "Lock and Load: 12 s",
      { black_arrow_talent, "lock_and_load=5" },
      {},
      [](hunter_terms_t& h) {
        action_t* arrow = h.build("black_arrow");
        arrow->execute();
        double cast = 0;
        for (int k = 1; k <= 200; k++)
        {
          double tick = cast + 3 * ((k - 1) % 5 + 1);
          run_until(h.sim, tick + 0.001);
          double due = due_time_of(h.sim, "Lock and Load Expiration");
          if (due > 0)
            return due - tick;
          if (k % 5 == 0)
          {
            cast = h.sim.current_time;
            arrow->execute();
          }
        }
        return -1.0;
      },
      12 },
    // 0.2 x 1 on an Arcane Shot crit
    { "Cobra Strikes rank 1: a 20% chance",
      { "cobra_strikes=1" },
      {},
      [](hunter_terms_t& h) {
        h.crit(true);
        h.build("arcane_shot")->execute();
        return asked_chance(h.player, "cobra_strikes");
      },
      0.2 },
    { "Cobra Strikes: 10 s",
      { "cobra_strikes=5" },
      {},
      [](hunter_terms_t& h) {
        h.crit(true);
        h.build("arcane_shot")->execute();
        return due_time_of(h.sim, "Cobra Strikes Expiration");
      },
      10 },
    { "Master Tactician: a 10% chance on a landed shot",
      { "master_tactician=1" },
      {},
      [](hunter_terms_t& h) {
        h.build("arcane_shot")->execute();
        return asked_chance(h.player, "master_tactician");
      },
      0.1 },
    // 0.02 x 5
    { "Master Tactician rank 5: crit + 10%",
      { "master_tactician=5" },
      {},
      [](hunter_terms_t& h) {
        action_t* shot = h.build("arcane_shot");
        double before = h.crit_chance(shot);
        for (int i = 0; i < 100 && due_time_of(h.sim, "Master Tactician Expiration") < 0; i++)
          shot->execute();
        return h.crit_chance(shot) - before;
      },
      0.1 },
    { "Master Tactician: 8 s",
      { "master_tactician=1" },
      {},
      [](hunter_terms_t& h) {
        action_t* shot = h.build("arcane_shot");
        for (int i = 0; i < 100 && due_time_of(h.sim, "Master Tactician Expiration") < 0; i++)
          shot->execute();
        return due_time_of(h.sim, "Master Tactician Expiration");
      },
      8 },
    // 1 + 0.01 x 3 while the sting ticks
    { "Noxious Stings rank 3: shots x1.03 while Serpent Sting ticks",
      { "noxious_stings=3" },
      {},
      [](hunter_terms_t& h) {
        action_t* shot = h.build("arcane_shot");
        double before = h.multiplier(shot);
        h.build("serpent_sting")->execute();
        return h.multiplier(shot) / before;
      },
      1.03 },
    { "Black Arrow: shots x1.06 while it ticks",
      { black_arrow_talent },
      {},
      [](hunter_terms_t& h) {
        action_t* shot = h.build("arcane_shot");
        double before = h.multiplier(shot);
        h.build("black_arrow")->execute();
        return h.multiplier(shot) / before;
      },
      1.06 },

    // --- aspects ---
    // mana below 5%: viper, whose shots deal 0.6 with Aspect Mastery
    { "Aspect Mastery: Aspect of the Viper's shots x0.6",
      { "aspect_mastery=1" },
      {},
      [](hunter_terms_t& h) {
        action_t* shot = h.build("arcane_shot");
        double before = h.multiplier(shot);
        h.player->resource_current[RESOURCE_MANA] = 0;
        h.build("aspect")->execute();
        return h.multiplier(shot) / before;
      },
      0.6 },

    // --- shots ---
    { "Glyph of Trueshot Aura: Aimed Shot crit + 10% under the aura",
      { "aimed_shot=1", "trueshot_aura=1", "glyphs=trueshot_aura" },
      {},
      [](hunter_terms_t& h) {
        action_t* aimed = h.build("aimed_shot");
        aimed->player_buff();
        double before = aimed->player_crit;
        h.build("trueshot_aura")->execute();
        aimed->player_buff();
        return aimed->player_crit - before;
      },
      0.1 },
    // 1 + 0.04 x 3
    { "Barrage rank 3: Multi-Shot x1.12",
      { "barrage=3" },
      {},
      [](hunter_terms_t& h) { return h.build("multi_shot")->base_multiplier; },
      1.12 },
    // 0.04 x 3
    { "Improved Barrage rank 3: Multi-Shot crit + 12%",
      { "improved_barrage=3" },
      {},
      [](hunter_terms_t& h) { return h.build("multi_shot")->base_crit; },
      0.12 },
    // 1 + 0.02 x 3
    { "Sniper Training rank 3: Steady Shot x1.06",
      { "sniper_training=3" },
      {},
      [](hunter_terms_t& h) { return h.build("steady_shot")->base_multiplier; },
      1.06 },
    { "Sniper Training rank 3: Explosive Shot's explosions x1.06",
      { "explosive_shot=1", "sniper_training=3" },
      {},
      [](hunter_terms_t& h) {
        h.build("explosive_shot");
        return h.background("explosive_shot")->base_multiplier;
      },
      1.06 },
    { "TNT rank 3: Explosive Shot's explosions x1.06",
      { "explosive_shot=1", "tnt=3" },
      {},
      [](hunter_terms_t& h) {
        h.build("explosive_shot");
        return h.background("explosive_shot")->base_multiplier;
      },
      1.06 },
    // 0.02 x 2
    { "Survival Instincts rank 2: the explosions' crit + 4%",
      { "explosive_shot=1", "survival_instincts=2" },
      {},
      [](hunter_terms_t& h) {
        h.build("explosive_shot");
        return h.background("explosive_shot")->base_crit;
      },
      0.04 },
    { "Glyph of Explosive Shot: the explosions' crit + 4%",
      { "explosive_shot=1", "glyphs=explosive_shot" },
      {},
      [](hunter_terms_t& h) {
        h.build("explosive_shot");
        return h.background("explosive_shot")->base_crit;
      },
      0.04 },
    { "The Beast Within: shots x1.1 under Bestial Wrath",
      { "bestial_wrath=1", "beast_within=1" },
      {},
      bestial_wrath_factor,
      1.1 },
    // the x1.1 comes with the talent, not with Bestial Wrath itself
    { "Bestial Wrath without The Beast Within: shots x1",
      { "bestial_wrath=1" },
      {},
      bestial_wrath_factor,
      1 },

    // --- pets ---
    // 0.5 x 1 on a crit of a special attack
    { "Invigoration rank 1: a 50% chance on a pet's special crit",
      { "invigoration=1" },
      {},
      [](hunter_terms_t& h) {
        pet_t* wolf = h.summon("wolf", true);
        h.build("bite", "", wolf)->execute();
        return asked_chance(h.player, "invigoration");
      },
      0.5 },
    // 0.01 x 3
    { "Focused Aim rank 3: the pet's attacks hit + 3%",
      { "focused_aim=3" },
      {},
      [](hunter_terms_t& h) { return h.build("bite", "", h.summon("wolf"))->base_hit; },
      0.03 },
    // 0.01 x 3
    { "Focused Aim rank 3: the pet's breaths hit + 3%",
      { "focused_aim=3" },
      {},
      [](hunter_terms_t& h) {
        return h.build("lightning_breath", "", h.summon("wind_serpent"))->base_hit;
      },
      0.03 },
    { "Savage Rend: the raptor's attacks x1.1 after its crit",
      {},
      {},
      [](hunter_terms_t& h) {
        pet_t* raptor = h.summon("raptor", true);
        action_t* claw = h.build("claw", "", raptor);
        double before = h.multiplier(claw);
        h.build("savage_rend", "", raptor)->execute();
        return h.multiplier(claw) / before;
      },
      1.1 },
    // an Arcane Shot crit with 5 ranks (0.2 x 5) gives two charges
    { "Cobra Strikes: the pet's special attack crit + 100%",
      { "cobra_strikes=5" },
      {},
      [](hunter_terms_t& h) {
        action_t* bite = h.build("bite", "", h.summon("wolf"));
        double before = h.crit_chance(bite);
        h.crit(true);
        h.build("arcane_shot")->execute();
        return h.crit_chance(bite) - before;
      },
      1.0 },
    { "Cobra Strikes: the pet's breath crit + 100%",
      { "cobra_strikes=5" },
      {},
      [](hunter_terms_t& h) {
        action_t* breath = h.build("lightning_breath", "", h.summon("wind_serpent"));
        double before = h.crit_chance(breath);
        h.crit(true);
        h.build("arcane_shot")->execute();
        return h.crit_chance(breath) - before;
      },
      1.0 },
    { "Bestial Wrath: the pet's breath x1.5",
      { "bestial_wrath=1" },
      {},
      [](hunter_terms_t& h) {
        action_t* breath = h.build("lightning_breath", "", h.summon("wind_serpent"));
        double before = h.multiplier(breath);
        h.build("bestial_wrath")->execute();
        return h.multiplier(breath) / before;
      },
      1.5 },
    // Kill Command's charges: crit + 0.1 x 2
    { "Focused Fire rank 2: the pet's breath crit + 20% under Kill Command",
      { "focused_fire=2" },
      {},
      [](hunter_terms_t& h) {
        action_t* breath = h.build("lightning_breath", "", h.summon("wind_serpent"));
        double before = h.crit_chance(breath);
        h.build("kill_command")->execute();
        return h.crit_chance(breath) - before;
      },
      0.2 },
    // 0.2 x 1 on a crit of a pet's attack
    { "Frenzy rank 1: a 20% chance on a pet's crit",
      { "frenzy=1" },
      {},
      [](hunter_terms_t& h) {
        h.build("bite", "", h.summon("wolf", true))->execute();
        return asked_chance(h.player, "frenzy");
      },
      0.2 },
    // two ranks make the roll certain: 0.01 of the hunter's maximum mana
    { "Invigoration: 1% of maximum mana",
      { "invigoration=2" },
      {},
      [](hunter_terms_t& h) {
        h.build("bite", "", h.summon("wolf", true))->execute();
        gain_t* g = h.player->get_gain("invigoration");
        return (g->actual + g->overflow) / h.player->resource_max[RESOURCE_MANA];
      },
      0.01 },
    { "Frenzy: 8 s",
      { "frenzy=5" },
      {},
      [](hunter_terms_t& h) {
        h.build("bite", "", h.summon("wolf", true))->execute();
        return due_time_of(h.sim, "Frenzy Expiration");
      },
      8 },
    // the wind serpent's two ranks: 0.15 x 2 after a special attack
    { "Owl's Focus rank 2: a 30% chance",
      {},
      {},
      [](hunter_terms_t& h) {
        h.build("bite", "", h.summon("wind_serpent"))->execute();
        return asked_chance(h.player, "owls_focus");
      },
      0.3 },
    { "Owl's Focus: 8 s",
      {},
      {},
      [](hunter_terms_t& h) {
        action_t* bite = h.build("bite", "", h.summon("wind_serpent"));
        for (int i = 0; i < 100 && due_time_of(h.sim, "Owls Focus Expiration") < 0; i++)
          bite->execute();
        return due_time_of(h.sim, "Owls Focus Expiration");
      },
      8 },
    // the wind serpent's two ranks of Feeding Frenzy: nothing at exactly
    // 35% of the target's health, x(1 + 0.06 x 2) below it
    { "Feeding Frenzy: nothing at exactly 35% health",
      {},
      {},
      [](hunter_terms_t& h) {
        action_t* bite = h.build("bite", "", h.summon("wind_serpent"));
        h.sim.target->initial_health = 100;
        h.sim.target->current_health = 100;
        double before = h.multiplier(bite);
        h.sim.target->current_health = 35;
        return h.multiplier(bite) / before;
      },
      1 },
    { "Feeding Frenzy rank 2: x1.12 below 35% health",
      {},
      {},
      [](hunter_terms_t& h) {
        action_t* bite = h.build("bite", "", h.summon("wind_serpent"));
        h.sim.target->initial_health = 100;
        h.sim.target->current_health = 100;
        double before = h.multiplier(bite);
        h.sim.target->current_health = 34.9;
        return h.multiplier(bite) / before;
      },
      1.12 },
    // a wolf's attacks: 1.05 x 1.25 x (1 + 0.03 x 3) spiked collar, then the
    // term
    { "Shark Attack rank 2 (the owner's Beast Mastery): x1.06",
      { "beast_mastery=1" },
      {},
      [](hunter_terms_t& h) { return h.build("bite", "", h.summon("wolf"))->base_multiplier; },
      1.05 * 1.25 * 1.09 * 1.06 },
    { "Unleashed Fury rank 5: the pet x1.15",
      { "unleashed_fury=5" },
      {},
      [](hunter_terms_t& h) { return h.build("bite", "", h.summon("wolf"))->base_multiplier; },
      1.05 * 1.25 * 1.09 * 1.15 },
    { "Kindred Spirits rank 5: the pet x1.2",
      { "kindred_spirits=5" },
      {},
      [](hunter_terms_t& h) { return h.build("bite", "", h.summon("wolf"))->base_multiplier; },
      1.05 * 1.25 * 1.09 * 1.2 },
    // 1.05 x (1 + 0.03 x 3)
    { "Spiked Collar rank 3: the pet's breaths x1.09",
      {},
      {},
      [](hunter_terms_t& h) {
        return h.build("lightning_breath", "", h.summon("wind_serpent"))->base_multiplier;
      },
      1.05 * 1.09 },
    // the hunter's 327 attack power / 8
    { "Pet spells: an eighth of the owner's attack power as spell power",
      {},
      {},
      [](hunter_terms_t& h) {
        action_t* breath = h.build("lightning_breath", "", h.summon("wind_serpent"));
        breath->player_buff();
        return breath->player_spell_power;
      },
      327.0 / 8 },
    // three charges: x(1 + 0.2 x 3)
    { "Kill Command: the pet's breath x1.6",
      {},
      {},
      [](hunter_terms_t& h) {
        action_t* breath = h.build("lightning_breath", "", h.summon("wind_serpent"));
        double before = h.multiplier(breath);
        h.build("kill_command")->execute();
        return h.multiplier(breath) / before;
      },
      1.6 },
    // 2.0 s / (1 + 0.15 x 2) cobra reflexes / (1 + 0.04 x 5)
    { "Serpent's Swiftness rank 5: the pet's swings 20% faster",
      { "serpents_swiftness=5" },
      {},
      [](hunter_terms_t& h) {
        pet_t* wolf = h.summon("wolf");
        h.build("auto_attack", "", wolf);
        return h.background("melee", wolf)->base_execute_time;
      },
      2.0 / 1.3 / 1.2 },
    // the owner's attack power x1.1 for Call of the Wild's 20 s
    { "Call of the Wild: the hunter's attack power x1.1",
      {},
      {},
      [](hunter_terms_t& h) {
        pet_t* wolf = h.summon("wolf");
        double before = h.player->composite_attack_power();
        h.build("call_of_the_wild", "", wolf)->execute();
        return h.player->composite_attack_power() / before;
      },
      1.1 },
    // the wolf's 331 x 2 - 20, and 0.22 x (1 + 0.1 x 1) of the hunter's 327
    // x 1.1, all x 1.1
    { "Call of the Wild: the pet's attack power x1.1",
      {},
      {},
      [](hunter_terms_t& h) {
        pet_t* wolf = h.summon("wolf");
        h.build("call_of_the_wild", "", wolf)->execute();
        return wolf->composite_attack_power();
      },
      (331 * 2 - 20 + 0.22 * 1.1 * 327 * 1.1) * 1.1 },
    { "Call of the Wild: 20 s",
      {},
      {},
      [](hunter_terms_t& h) {
        h.build("call_of_the_wild", "", h.summon("wolf"))->execute();
        return due_time_of(h.sim, "Call of the Wild Expiration");
      },
      20 },
    { "Rabid: 20 s",
      {},
      {},
      [](hunter_terms_t& h) {
        h.build("rabid", "", h.summon("wolf"))->execute();
        return due_time_of(h.sim, "Rabid Expiration");
      },
      20 },
    { "Rabid Power: a 50% chance on a landed attack",
      {},
      {},
      [](hunter_terms_t& h) {
        pet_t* wolf = h.summon("wolf");
        h.build("rabid", "", wolf)->execute();
        h.build("bite", "", wolf)->execute();
        return asked_chance(h.player, "rabid_power");
      },
      0.5 },
    // bites until the first stack: x(1 + 0.05 x 1)
    { "Rabid Power: the pet's attack power + 5% a stack",
      {},
      {},
      [](hunter_terms_t& h) {
        pet_t* wolf = h.summon("wolf");
        h.build("rabid", "", wolf)->execute();
        double before = wolf->composite_attack_power();
        action_t* bite = h.build("bite", "", wolf);
        for (int i = 0; i < 100 && wolf->composite_attack_power() == before; i++)
          bite->execute();
        return wolf->composite_attack_power() / before;
      },
      1.05 },
    // forty bites roll some twenty stacks: x(1 + 0.05 x 5) at most
    { "Rabid Power: five stacks at most",
      {},
      {},
      [](hunter_terms_t& h) {
        pet_t* wolf = h.summon("wolf");
        h.build("rabid", "", wolf)->execute();
        double before = wolf->composite_attack_power();
        action_t* bite = h.build("bite", "", wolf);
        for (int i = 0; i < 40; i++)
          bite->execute();
        return wolf->composite_attack_power() / before;
      },
      1.25 },
    // Kill Command's charges: crit + 0.1 x 2
    { "Focused Fire rank 2: the pet's special attacks crit + 20% under Kill Command",
      { "focused_fire=2" },
      {},
      [](hunter_terms_t& h) {
        action_t* bite = h.build("bite", "", h.summon("wolf"));
        double before = h.crit_chance(bite);
        h.build("kill_command")->execute();
        return h.crit_chance(bite) - before;
      },
      0.2 },
    // a wolf's swing: 1.05 x 1.25 x (1 + 0.03 x 3) spiked collar
    // x (1 - 0.075 x 2) cobra reflexes, then x 1.05
    { "Tier 7 two-piece: the pet's swings x1.05",
      { "tier7_2pc=1" },
      {},
      [](hunter_terms_t& h) {
        pet_t* wolf = h.summon("wolf");
        h.build("auto_attack", "", wolf);
        return h.background("melee", wolf)->base_multiplier;
      },
      1.05 * 1.25 * 1.09 * 0.85 * 1.05 },
  };
  expect_terms(rows);
}
