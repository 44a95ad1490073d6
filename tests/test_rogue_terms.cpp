// The rogue's talent, glyph and set-bonus terms that no other rogue test
// pins (the examples' stored reports catch a change to some of them, but
// only as a changed report), one row each: the number a term changes on a
// level-80 rogue built through the option parser with two daggers (1.8 s and
// 1.4 s), the raid's buffs off and a target ten levels below it with no
// armour, measured on what it shapes.  The expected values are worked out by
// hand beside each row.
//
// Every attack lands and none crits unless the row says so.  A chance is
// counted over enough rolls to tell it from the chances of the neighbouring
// ranks; a duration is the time, in steps of a hundredth of a second, until
// its effect is gone.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
struct rogue_terms_t : public class_run_t
{
  static std::vector<std::string> armed(std::vector<std::string> options)
  {
    auto has = [&](const char* prefix) {
      return std::any_of(options.begin(), options.end(),
                         [&](const std::string& o) { return o.rfind(prefix, 0) == 0; });
    };
    if (!has("main_hand="))
      options.insert(options.begin(), "main_hand=dagger,weapon=dagger_1.8speed_100dps");
    if (!has("off_hand="))
      options.insert(options.begin(), "off_hand=dagger,weapon=dagger_1.4speed_100dps");
    if (!has("actions="))
      options.insert(options.begin(), "actions=wait");
    return options;
  }

  static std::vector<std::string> at_rest(std::vector<std::string> options)
  {
    options.insert(options.begin(), { "target_level=70", "target_armor=0" });
    return options;
  }

  explicit rogue_terms_t(const std::vector<std::string>& options,
                         const std::vector<std::string>& sim_options = {})
    : class_run_t("rogue", armed(options), at_rest(sim_options), "R")
  {
    sim.init();
    sim.reset();
    sim.target->combat_begin();
    player->combat_begin();
    player->attack_hit = player->spell_hit = 1.0;
    player->attack_expertise = 1.0;
    crit(false);
  }

  void crit(bool always) { player->attack_crit = player->spell_crit = always ? 10.0 : -10.0; }

  // Executes with `energy` energy (a full bar by default).
  void strike(action_t* a, int times = 1, double energy = -1)
  {
    for (int i = 0; i < times; i++)
    {
      player->resource_current[RESOURCE_ENERGY] =
        energy < 0 ? player->resource_max[RESOURCE_ENERGY] : energy;
      a->execute();
    }
  }

  // The player-side values a strike gathers now, without executing it.
  action_t* gathered(const std::string& name)
  {
    action_t* a = build(name);
    a->player_buff();
    return a;
  }

  void health(double percent)
  {
    sim.target->initial_health = 1000;
    sim.target->current_health = 10 * percent;
  }

  action_t* swing() { return player->find_action("melee_main_hand"); }

  // How long a cast Adrenaline Rush lets a regeneration gain a second time.
  double rushed_for()
  {
    build("adrenaline_rush")->execute();
    return time_held(sim, [this] {
      double before = gain("adrenaline_rush");
      player->resource_current[RESOURCE_ENERGY] = 0;
      player->regen(1);
      return gain("adrenaline_rush") > before;
    });
  }
};

struct term_row_t
{
  const char* term;
  std::vector<std::string> options;
  std::function<double(rogue_terms_t&)> measure;
  double expected, tolerance;
  std::vector<std::string> sim_options = {};
};

const char* const mace = "main_hand=mace,weapon=mace_2.6speed_100dps";
const char* const sword = "main_hand=sword,weapon=sword_2.6speed_100dps";
}  // namespace

TEST(rogue_terms, each_open_term_changes_its_number)
{
  auto field = [](const char* action, double action_t::*f) {
    return [action, f](rogue_terms_t& r) { return r.build(action)->*f; };
  };
  auto crit_of = [](const char* action) {
    return [action](rogue_terms_t& r) {
      return r.gathered(action)->player_crit - r.player->composite_attack_crit();
    };
  };
  // the multiplier a strike gathers after stealth
  auto after_stealth = [](rogue_terms_t& r) {
    r.build("stealth")->execute();
    return r.gathered("sinister_strike")->player_multiplier;
  };
  // the swing's haste factor with Slice and Dice up
  auto slice_and_dice_haste = [](rogue_terms_t& r) {
    r.strike(r.build("sinister_strike"));
    r.strike(r.build("slice_and_dice"));
    return r.swing()->haste();
  };
  auto dirty_deeds_at = [](double percent) {
    return [percent](rogue_terms_t& r) {
      r.health(percent);
      return r.gathered("sinister_strike")->player_multiplier;
    };
  };
  // the poison actions' fields, built by the first apply_poison
  auto poison_field = [](const char* poison, double action_t::*f) {
    return [poison, f](rogue_terms_t& r) {
      r.build("apply_poison", "main_hand=instant,off_hand=deadly");
      return r.player->find_action(poison)->*f;
    };
  };
  // deadly poison's chance on strikes made while Envenom is up
  auto deadly_under_envenom = [](rogue_terms_t& r) {
    r.build("apply_poison", "main_hand=deadly")->execute();
    action_t* strike = r.build("sinister_strike");
    for (int i = 0; i < 100 && r.procs("deadly_poisons") == 0; i++)
      r.strike(strike);
    r.strike(r.build("envenom"));  // up for the points + 1 s; the clock stays
    double before = r.procs("deadly_poisons");
    const int strikes = 8000;
    r.strike(strike, strikes);
    return (r.procs("deadly_poisons") - before) / strikes;
  };
  // whether a one-point Rupture's first tick crits, the crit made certain
  auto rupture_tick_crits = [](rogue_terms_t& r) {
    r.crit(true);
    r.strike(r.build("sinister_strike"));
    action_t* rupture = r.build("rupture");
    r.strike(rupture);
    rupture->tick();
    return rupture->result == RESULT_CRIT ? 1.0 : 0.0;
  };
  const term_row_t rows[] = {
    // crit 0.01 x 5 ranks, hit 0.01 x 5 ranks on every rogue attack
    { "malice", { "malice=5" }, field("sinister_strike", &action_t::base_crit), 0.05, 1e-12 },
    { "precision", { "precision=5" }, field("sinister_strike", &action_t::base_hit), 0.05, 1e-12 },
    // a crit's bonus x (1 + 0.06 x 5 ranks)
    { "lethality",
      { "lethality=5" },
      field("sinister_strike", &action_t::base_crit_bonus_multiplier), 1.3, 1e-12 },
    // the off hand's damage x (1 + 0.1 x 5 ranks)
    { "dual_wield_specialization",
      { "dual_wield_specialization=5", "actions=auto_attack" },
      [](rogue_terms_t& r) {
        action_t* off_hand = r.player->find_action("melee_off_hand");
        off_hand->player_buff();
        return off_hand->player_multiplier;
      },
      1.5, 1e-12 },
    // Serrated Blades: 3 ranks x level 80 x 8 / 3 = 640 armour less, below 0
    { "serrated_blades",
      { "serrated_blades=3" },
      [](rogue_terms_t& r) { return r.build("sinister_strike")->armor(); },
      -640, 1e-9 },
    // the next attack that may crit: crit + 1.0
    { "cold_blood",
      { "cold_blood=1" },
      [](rogue_terms_t& r) {
        r.build("cold_blood")->execute();
        return r.gathered("sinister_strike")->player_crit - r.player->composite_attack_crit();
      },
      1.0, 1e-12 },
    // while the spree lasts every attack deals x 1.2
    { "killing_spree",
      { "killing_spree=1" },
      [](rogue_terms_t& r) {
        r.strike(r.build("killing_spree"));
        return r.gathered("sinister_strike")->player_multiplier;
      },
      1.2, 1e-12 },
    // with a bleed on the target: x (1 + 0.01 x 15)
    { "hunger_for_blood",
      { "hunger_for_blood=1" },
      [](rogue_terms_t& r) {
        r.sim.target->debuffs.bleeding = 1;
        r.strike(r.build("hunger_for_blood"));
        return r.gathered("sinister_strike")->player_multiplier;
      },
      1.15, 1e-12 },
    // x (1 + 0.01 x 15 + 0.03) with the glyph
    { "glyph_of_hunger_for_blood",
      { "hunger_for_blood=1", "glyphs=hunger_for_blood" },
      [](rogue_terms_t& r) {
        r.sim.target->debuffs.bleeding = 1;
        r.strike(r.build("hunger_for_blood"));
        return r.gathered("sinister_strike")->player_multiplier;
      },
      1.18, 1e-12 },
    // against a humanoid: x (1 + 0.02 x 2 ranks)
    { "murder",
      { "murder=2" },
      [](rogue_terms_t& r) { return r.gathered("sinister_strike")->player_multiplier; },
      1.04, 1e-12, { "target_race=humanoid" } },
    // at or below its health option (100 %, so always): crit damage x (1 + 0.04 x 5)
    { "prey_on_the_weak",
      { "prey_on_the_weak=5" },
      [](rogue_terms_t& r) { return r.gathered("sinister_strike")->player_crit_multiplier; },
      1.2, 1e-12 },
    // with its option at 50: at exactly 50 % of the target's health it applies...
    { "prey_on_the_weak",
      { "prey_on_the_weak=5", "prey_on_the_weak_hp=50" },
      [](rogue_terms_t& r) {
        r.health(50);
        return r.gathered("sinister_strike")->player_crit_multiplier;
      },
      1.2, 1e-12 },
    // ...and above it not
    { "prey_on_the_weak",
      { "prey_on_the_weak=5", "prey_on_the_weak_hp=50" },
      [](rogue_terms_t& r) {
        r.health(51);
        return r.gathered("sinister_strike")->player_crit_multiplier;
      },
      1.0, 1e-12 },
    // 0.04 x 1 rank x 5 points: 25 energy on a fifth of the five-point finishers
    { "relentless_strikes",
      { "relentless_strikes=1" },
      [](rogue_terms_t& r) {
        action_t* strike = r.build("sinister_strike");
        action_t* eviscerate = r.build("eviscerate");
        const int finishers = 4000;
        for (int i = 0; i < finishers; i++)
        {
          r.strike(strike, 5);
          r.strike(eviscerate);
        }
        return r.gain("relentless_strikes") / 25 / finishers;
      },
      0.2, 0.02 },
    // 0.2 x 1 rank a landed finisher
    { "ruthlessness",
      { "ruthlessness=1" },
      [](rogue_terms_t& r) {
        action_t* strike = r.build("sinister_strike");
        action_t* eviscerate = r.build("eviscerate");
        const int finishers = 6000;
        for (int i = 0; i < finishers; i++)
        {
          r.strike(strike);
          r.strike(eviscerate);
        }
        return r.procs("ruthlessness") / finishers;
      },
      0.2, 0.02 },
    // 0.01 x 5 ranks a landed sword strike
    { "sword_specialization",
      { sword, "sword_specialization=5", "actions=auto_attack" },
      [](rogue_terms_t& r) {
        const int strikes = 20000;
        r.strike(r.build("sinister_strike"), strikes);
        return r.procs("sword_specialization") / strikes;
      },
      0.05, 0.01 },
    // 0.2 a landed off-hand swing, for 3 x 5 ranks energy
    { "combat_potency",
      { "combat_potency=5", "actions=auto_attack" },
      [](rogue_terms_t& r) {
        action_t* off_hand = r.player->find_action("melee_off_hand");
        const int swings = 10000;
        for (int i = 0; i < swings; i++)
        {
          r.player->resource_current[RESOURCE_ENERGY] = 0;
          off_hand->execute();
          off_hand->cancel();
        }
        return r.gain("combat_potency") / 15 / swings;
      },
      0.2, 0.015 },
    // each success gives 3 x 2 ranks
    { "combat_potency",
      { "combat_potency=2", "actions=auto_attack" },
      [](rogue_terms_t& r) {
        action_t* off_hand = r.player->find_action("melee_off_hand");
        for (int i = 0; i < 1000 && r.gain("combat_potency") == 0; i++)
        {
          r.player->resource_current[RESOURCE_ENERGY] = 0;
          off_hand->execute();
          off_hand->cancel();
        }
        return r.gain("combat_potency");
      },
      6, 1e-12 },
    // the swing time / (1 + 0.04) at rank 1, / (1 + 0.10) at rank 3
    { "lightning_reflexes",
      { "lightning_reflexes=1", "actions=auto_attack" },
      [](rogue_terms_t& r) { return r.swing()->haste(); },
      1 / 1.04, 1e-12 },
    { "lightning_reflexes",
      { "lightning_reflexes=3", "actions=auto_attack" },
      [](rogue_terms_t& r) { return r.swing()->haste(); },
      1 / 1.10, 1e-12 },
    // Blade Flurry: the swing time / 1.2
    { "blade_flurry",
      { "blade_flurry=1", "actions=auto_attack" },
      [](rogue_terms_t& r) {
        r.strike(r.build("blade_flurry"));
        return r.swing()->haste();
      },
      1 / 1.2, 1e-12 },
    // the poisons' damage x (1 + 0.20) at rank 3
    { "vile_poisons",
      { "vile_poisons=3" },
      poison_field("wound_poison", &action_t::base_multiplier), 1.2, 1e-12 },
    // wound poison: 21.43 procs a minute on the 1.8 s dagger, 21.43 x 1.8 / 60
    { "wound_poison",
      {},
      [](rogue_terms_t& r) {
        r.build("apply_poison", "main_hand=wound")->execute();
        const int strikes = 60000;
        r.strike(r.build("sinister_strike"), strikes);
        return r.player->find_action("wound_poison")->stats->num_executes / strikes;
      },
      21.43 * 1.8 / 60, 0.008 },
    // each deadly poison tick gives 1 energy with the tier-8 two-piece
    { "tier8_2pc",
      { "tier8_2pc=1" },
      [](rogue_terms_t& r) {
        r.build("apply_poison", "main_hand=deadly")->execute();
        action_t* strike = r.build("sinister_strike");
        for (int i = 0; i < 100 && r.procs("deadly_poisons") == 0; i++)
          r.strike(strike);
        r.player->resource_current[RESOURCE_ENERGY] = 0;
        run_until(r.sim, 3.01);  // one tick
        return r.player->gains.tier8_2pc->actual;
      },
      1, 1e-12 },
    // energy regenerates 30 % more for 20 s after stealth breaks
    { "overkill",
      { "overkill=1" },
      [](rogue_terms_t& r) {
        r.build("stealth")->execute();
        r.strike(r.build("sinister_strike"));
        return time_held(r.sim, [&r] {
          double before = r.gain("overkill");
          r.player->resource_current[RESOURCE_ENERGY] = 0;
          r.player->regen(1);
          return r.gain("overkill") > before;
        });
      },
      20, 0.015 },
    // The builders, as built (each base value 1 for the multipliers, 0 for
    // crit, the rank row's cost).  Backstab:
    // cost 60 - 3 x 3 ranks
    { "slaughter_from_the_shadows",
      { "slaughter_from_the_shadows=3" },
      field("backstab", &action_t::base_cost), 51, 1e-12 },
    // weapon 1.5 + 0.02 x 5 ranks
    { "sinister_calling",
      { "sinister_calling=5" },
      field("backstab", &action_t::weapon_multiplier), 1.6, 1e-12 },
    // 1 + 0.03 x 3
    { "aggression", { "aggression=3" }, field("backstab", &action_t::base_multiplier), 1.09, 1e-12 },
    // 1 + 0.05 x 2
    { "blade_twisting",
      { "blade_twisting=2" },
      field("backstab", &action_t::base_multiplier), 1.10, 1e-12 },
    // 1 + 0.02 x 3
    { "find_weakness",
      { "find_weakness=3" },
      field("backstab", &action_t::base_multiplier), 1.06, 1e-12 },
    // 1 + 0.10 x 2
    { "opportunity", { "opportunity=2" }, field("backstab", &action_t::base_multiplier), 1.2, 1e-12 },
    // 1 + 0.10 x 1
    { "surprise_attacks",
      { "surprise_attacks=1" },
      field("backstab", &action_t::base_multiplier), 1.1, 1e-12 },
    // 1 + 0.06
    { "tier6_4pc", { "tier6_4pc=1" }, field("backstab", &action_t::base_multiplier), 1.06, 1e-12 },
    // crit 0.02 x 3
    { "turn_the_tables",
      { "turn_the_tables=3" },
      field("backstab", &action_t::base_crit), 0.06, 1e-12 },
    // crit 0.10 x 3
    { "puncturing_wounds",
      { "puncturing_wounds=3" },
      field("backstab", &action_t::base_crit), 0.3, 1e-12 },
    // Mutilate: cost 60 - 5 with the glyph
    { "glyph_of_mutilate",
      { "mutilate=1", "glyphs=mutilate" },
      field("mutilate", &action_t::base_cost), 55, 1e-12 },
    // 1 + 0.02 x 3
    { "find_weakness",
      { "mutilate=1", "find_weakness=3" },
      field("mutilate", &action_t::base_multiplier), 1.06, 1e-12 },
    // 1 + 0.10 x 2
    { "opportunity",
      { "mutilate=1", "opportunity=2" },
      field("mutilate", &action_t::base_multiplier), 1.2, 1e-12 },
    // 1 + 0.06
    { "tier6_4pc",
      { "mutilate=1", "tier6_4pc=1" },
      field("mutilate", &action_t::base_multiplier), 1.06, 1e-12 },
    // crit 0.02 x 3
    { "turn_the_tables",
      { "mutilate=1", "turn_the_tables=3" },
      field("mutilate", &action_t::base_crit), 0.06, 1e-12 },
    // crit 0.05 x 3
    { "puncturing_wounds",
      { "mutilate=1", "puncturing_wounds=3" },
      field("mutilate", &action_t::base_crit), 0.15, 1e-12 },
    // Sinister Strike: cost 45 - 3 at rank 1, 45 - 5 at rank 2
    { "improved_sinister_strike",
      { "improved_sinister_strike=1" },
      field("sinister_strike", &action_t::base_cost), 42, 1e-12 },
    { "improved_sinister_strike",
      { "improved_sinister_strike=2" },
      field("sinister_strike", &action_t::base_cost), 40, 1e-12 },
    // 1 + 0.03 x 3
    { "aggression",
      { "aggression=3" },
      field("sinister_strike", &action_t::base_multiplier), 1.09, 1e-12 },
    // 1 + 0.05 x 2
    { "blade_twisting",
      { "blade_twisting=2" },
      field("sinister_strike", &action_t::base_multiplier), 1.10, 1e-12 },
    // 1 + 0.02 x 3
    { "find_weakness",
      { "find_weakness=3" },
      field("sinister_strike", &action_t::base_multiplier), 1.06, 1e-12 },
    // 1 + 0.10 x 1
    { "surprise_attacks",
      { "surprise_attacks=1" },
      field("sinister_strike", &action_t::base_multiplier), 1.1, 1e-12 },
    // 1 + 0.06
    { "tier6_4pc",
      { "tier6_4pc=1" },
      field("sinister_strike", &action_t::base_multiplier), 1.06, 1e-12 },
    // crit 0.02 x 3
    { "turn_the_tables",
      { "turn_the_tables=3" },
      field("sinister_strike", &action_t::base_crit), 0.06, 1e-12 },
    // a crit brings a second point half the time: 1 + 0.5 points a strike
    { "glyph_of_sinister_strike",
      { "glyphs=sinister_strike" },
      [](rogue_terms_t& r) {
        r.crit(true);
        const int strikes = 8000;
        r.strike(r.build("sinister_strike"), strikes);
        return (r.procs("combo_points") + r.procs("combo_points_wasted")) / strikes;
      },
      1.5, 0.02 },
    // Hemorrhage: cost 35 - 3 ranks
    { "slaughter_from_the_shadows",
      { "hemorrhage=1", "slaughter_from_the_shadows=3" },
      field("hemorrhage", &action_t::base_cost), 32, 1e-12 },
    // weapon 1.1 + 0.02 x 5
    { "sinister_calling",
      { "hemorrhage=1", "sinister_calling=5" },
      field("hemorrhage", &action_t::weapon_multiplier), 1.2, 1e-12 },
    // 1 + 0.02 x 3
    { "find_weakness",
      { "hemorrhage=1", "find_weakness=3" },
      field("hemorrhage", &action_t::base_multiplier), 1.06, 1e-12 },
    // 1 + 0.10 x 1
    { "surprise_attacks",
      { "hemorrhage=1", "surprise_attacks=1" },
      field("hemorrhage", &action_t::base_multiplier), 1.1, 1e-12 },
    // 1 + 0.06
    { "tier6_4pc",
      { "hemorrhage=1", "tier6_4pc=1" },
      field("hemorrhage", &action_t::base_multiplier), 1.06, 1e-12 },
    // crit 0.02 x 3
    { "turn_the_tables",
      { "hemorrhage=1", "turn_the_tables=3" },
      field("hemorrhage", &action_t::base_crit), 0.06, 1e-12 },
    // the debuff's 75 a hit at level 80, x 1.4 with the glyph
    { "glyph_of_hemorrhage",
      { "hemorrhage=1", "glyphs=hemorrhage" },
      [](rogue_terms_t& r) {
        r.strike(r.build("hemorrhage"));
        return r.sim.target->debuffs.hemorrhage;
      },
      105, 1e-9 },
    // Ghostly Strike: cooldown 30 and weapon 1.65 with the glyph
    { "glyph_of_ghostly_strike",
      { "ghostly_strike=1", "glyphs=ghostly_strike" },
      field("ghostly_strike", &action_t::cooldown), 30, 1e-12 },
    { "glyph_of_ghostly_strike",
      { "ghostly_strike=1", "glyphs=ghostly_strike" },
      field("ghostly_strike", &action_t::weapon_multiplier), 1.65, 1e-12 },
    // 1 + 0.02 x 3
    { "find_weakness",
      { "ghostly_strike=1", "find_weakness=3" },
      field("ghostly_strike", &action_t::base_multiplier), 1.06, 1e-12 },
    // crit 0.02 x 3
    { "turn_the_tables",
      { "ghostly_strike=1", "turn_the_tables=3" },
      field("ghostly_strike", &action_t::base_crit), 0.06, 1e-12 },
    // Ambush: cost 60 - 3 x 3
    { "slaughter_from_the_shadows",
      { "slaughter_from_the_shadows=3" },
      field("ambush", &action_t::base_cost), 51, 1e-12 },
    // 1 + 0.10 x 2
    { "opportunity", { "opportunity=2" }, field("ambush", &action_t::base_multiplier), 1.2, 1e-12 },
    // 1 + 0.02 x 3
    { "find_weakness",
      { "find_weakness=3" },
      field("ambush", &action_t::base_multiplier), 1.06, 1e-12 },
    // crit 0.25 x 2
    { "improved_ambush",
      { "improved_ambush=2" },
      field("ambush", &action_t::base_crit), 0.5, 1e-12 },
    // a landed opener brings a second point with rank / 3: 1 + 1 / 3 points
    { "initiative",
      { "initiative=1" },
      [](rogue_terms_t& r) {
        action_t* ambush = r.build("ambush");
        const int strikes = 8000;
        r.strike(ambush, strikes);
        return (r.procs("combo_points") + r.procs("combo_points_wasted")) / strikes;
      },
      1 + 1.0 / 3, 0.02 },
    // Garrote: cost 50 - 10 x 2
    { "dirty_deeds", { "dirty_deeds=2" }, field("garrote", &action_t::base_cost), 30, 1e-12 },
    // 1 + 0.02 x 3
    { "find_weakness",
      { "find_weakness=3" },
      field("garrote", &action_t::base_multiplier), 1.06, 1e-12 },
    // 1 + 0.10 x 2
    { "opportunity", { "opportunity=2" }, field("garrote", &action_t::base_multiplier), 1.2, 1e-12 },
    // 1 + 0.15 x 2
    { "blood_spatter",
      { "blood_spatter=2" },
      field("garrote", &action_t::base_multiplier), 1.3, 1e-12 },
    // Shiv: 1 + 0.02 x 3, 1 + 0.10 x 1, crit 0.02 x 3
    { "find_weakness", { "find_weakness=3" }, field("shiv", &action_t::base_multiplier), 1.06, 1e-12 },
    { "surprise_attacks",
      { "surprise_attacks=1" },
      field("shiv", &action_t::base_multiplier), 1.1, 1e-12 },
    { "turn_the_tables", { "turn_the_tables=3" }, field("shiv", &action_t::base_crit), 0.06, 1e-12 },
    // The finishers.  Eviscerate: 1 + 0.03 x 3, 1 + 0.02 x 3, and
    // 1 + 0.07, 0.14, 0.20 at the three ranks of Improved Eviscerate
    { "aggression", { "aggression=3" }, field("eviscerate", &action_t::base_multiplier), 1.09, 1e-12 },
    { "find_weakness",
      { "find_weakness=3" },
      field("eviscerate", &action_t::base_multiplier), 1.06, 1e-12 },
    { "improved_eviscerate",
      { "improved_eviscerate=1" },
      field("eviscerate", &action_t::base_multiplier), 1.07, 1e-12 },
    { "improved_eviscerate",
      { "improved_eviscerate=2" },
      field("eviscerate", &action_t::base_multiplier), 1.14, 1e-12 },
    { "improved_eviscerate",
      { "improved_eviscerate=3" },
      field("eviscerate", &action_t::base_multiplier), 1.20, 1e-12 },
    // crit 0.10 with the glyph
    { "glyph_of_eviscerate",
      { "glyphs=eviscerate" },
      field("eviscerate", &action_t::base_crit), 0.10, 1e-12 },
    // Rupture: 1 + 0.15 x 2, 1 + 0.02 x 3, 1 + 0.10 x 3, 1 + 0.10
    { "blood_spatter",
      { "blood_spatter=2" },
      field("rupture", &action_t::base_multiplier), 1.3, 1e-12 },
    { "find_weakness",
      { "find_weakness=3" },
      field("rupture", &action_t::base_multiplier), 1.06, 1e-12 },
    { "serrated_blades",
      { "serrated_blades=3" },
      field("rupture", &action_t::base_multiplier), 1.3, 1e-12 },
    { "tier7_2pc", { "tier7_2pc=1" }, field("rupture", &action_t::base_multiplier), 1.1, 1e-12 },
    // its ticks may crit only with the tier-8 four-piece: with a certain crit,
    // the first tick crits (1) with it and not (0) without
    { "tier8_4pc", { "tier8_4pc=1" }, rupture_tick_crits, 1, 0 },
    { "tier8_4pc", {}, rupture_tick_crits, 0, 0 },
    // five points and the glyph: 5 + 5 ticks
    { "glyph_of_rupture",
      { "glyphs=rupture" },
      [](rogue_terms_t& r) {
        r.strike(r.build("sinister_strike"), 5);
        action_t* rupture = r.build("rupture");
        r.strike(rupture);
        return (double)rupture->num_ticks;
      },
      10, 0 },
    // Expose Armor: cost 25 - 5 x 2
    { "improved_expose_armor",
      { "improved_expose_armor=2" },
      field("expose_armor", &action_t::base_cost), 15, 1e-12 },
    // 0.2 x 1 rank a landed Eviscerate renews Slice and Dice to its five-point
    // 6 + 3 x 5 = 21 s; each try starts from a one-point Slice and Dice of 9 s
    { "cut_to_the_chase",
      { "cut_to_the_chase=1" },
      [](rogue_terms_t& r) {
        action_t* strike = r.build("sinister_strike");
        action_t* snd = r.build("slice_and_dice");
        action_t* eviscerate = r.build("eviscerate");
        action_t* long_snd = r.build("sinister_strike", "snd>=20");
        const int tries = 4000;
        int renewed = 0;
        for (int i = 0; i < tries; i++)
        {
          run_until(r.sim, 25.0 * i);
          r.strike(strike);
          r.strike(snd);
          r.strike(strike);
          r.strike(eviscerate);
          r.player->resource_current[RESOURCE_ENERGY] = 100;
          renewed += long_snd->ready();
        }
        return (double)renewed / tries;
      },
      0.2, 0.02 },
    // The cooldowns.  Adrenaline Rush doubles the regeneration for 15 s,
    // 20 s with the glyph
    { "adrenaline_rush",
      { "adrenaline_rush=1" },
      [](rogue_terms_t& r) { return r.rushed_for(); },
      15, 0.015 },
    { "glyph_of_adrenaline_rush",
      { "adrenaline_rush=1", "glyphs=adrenaline_rush" },
      [](rogue_terms_t& r) { return r.rushed_for(); },
      20, 0.015 },
    // Blade Flurry's faster swings last 15 s
    { "blade_flurry",
      { "blade_flurry=1", "actions=auto_attack" },
      [](rogue_terms_t& r) {
        r.strike(r.build("blade_flurry"));
        return time_held(r.sim, [&r] { return r.swing()->haste() < 1; });
      },
      15, 0.015 },
    // Killing Spree: cooldown 75 with the glyph
    { "glyph_of_killing_spree",
      { "killing_spree=1", "glyphs=killing_spree" },
      field("killing_spree", &action_t::cooldown), 75, 1e-12 },
    // its strike: 1 + 0.02 x 3
    { "find_weakness",
      { "killing_spree=1", "find_weakness=3" },
      [](rogue_terms_t& r) {
        r.build("killing_spree");
        for (action_t* a = r.player->action_list; a; a = a->next)
          if (a->name_str == "killing_spree" && a->background)
            return a->base_multiplier;
        return 0.0;
      },
      1.06, 1e-12 },
    // Honor Among Thieves: a point on rank / 3 of its own crits at rank 1
    { "honor_among_thieves",
      { "honor_among_thieves=1", "honor_among_thieves_interval=1000" },
      [](rogue_terms_t& r) {
        r.crit(true);
        const int strikes = 6000;
        r.strike(r.build("sinister_strike"), strikes);
        return r.player->procs.honor_among_thieves_donor->count / strikes;
      },
      1.0 / 3, 0.02 },
    // the interval's points come between half and one and a half intervals
    // apart, one an interval on average: 0.5 a second with 2 s
    { "honor_among_thieves_interval",
      { "honor_among_thieves=1", "honor_among_thieves_interval=2" },
      [](rogue_terms_t& r) {
        run_until(r.sim, 20000);
        return r.procs("honor_among_thieves_receiver") / 20000;
      },
      0.5, 0.005 },
    // from stealth: damage x (1 + 0.04) at rank 1
    { "master_of_subtlety", { "master_of_subtlety=1" }, after_stealth, 1.04, 1e-12 },
    // x (1 + 0.07) at rank 2
    { "master_of_subtlety", { "master_of_subtlety=2" }, after_stealth, 1.07, 1e-12 },
    // armour penetration 0.03 x 5 ranks with a mace
    { "mace_specialization",
      { mace, "mace_specialization=5" },
      [](rogue_terms_t& r) { return r.gathered("sinister_strike")->player_penetration; },
      0.15, 1e-12 },
    // crit 0.01 x 5 ranks with a dagger
    { "close_quarters_combat", { "close_quarters_combat=5" }, crit_of("backstab"), 0.05, 1e-12 },
    // Sinister Strike takes it twice with a dagger: 2 x 0.01 x 5
    { "close_quarters_combat",
      { "close_quarters_combat=5" },
      crit_of("sinister_strike"), 0.10, 1e-12 },
    // the next attack deals x 1.2
    { "shadowstep",
      {},
      [](rogue_terms_t& r) {
        r.strike(r.build("shadowstep"));
        return r.gathered("sinister_strike")->player_multiplier;
      },
      1.2, 1e-12 },
    // below 35 % of the target's health: x (1 + 0.1 x 2 ranks)
    { "dirty_deeds", { "dirty_deeds=2" }, dirty_deeds_at(34), 1.2, 1e-12 },
    // at exactly 35 %: nothing
    { "dirty_deeds", { "dirty_deeds=2" }, dirty_deeds_at(35), 1.0, 1e-12 },
    // rank / 3 a crit: 2 energy on a third of the crits at rank 1
    { "focused_attacks",
      { "focused_attacks=1" },
      [](rogue_terms_t& r) {
        r.crit(true);
        const int strikes = 6000;
        r.strike(r.build("sinister_strike"), strikes, 50);
        return r.gain("focused_attacks") / 2 / strikes;
      },
      1.0 / 3, 0.02 },
    // 0.2 x 1 rank a builder's crit, one crit a moment
    { "seal_fate",
      { "seal_fate=1" },
      [](rogue_terms_t& r) {
        r.crit(true);
        action_t* strike = r.build("sinister_strike");
        const int strikes = 6000;
        for (int i = 0; i < strikes; i++)
        {
          run_until(r.sim, 0.01 * (i + 1));
          r.strike(strike);
        }
        return r.procs("seal_fate") / strikes;
      },
      0.2, 0.02 },
    // the swing time / (1 + 0.07) at rank 2
    { "lightning_reflexes",
      { "lightning_reflexes=2", "actions=auto_attack" },
      [](rogue_terms_t& r) { return r.swing()->haste(); },
      1 / 1.07, 1e-12 },
    // Slice and Dice: the swing time / 1.4
    { "slice_and_dice", { "actions=auto_attack" }, slice_and_dice_haste, 1 / 1.4, 1e-12 },
    // / 1.45 with the tier-6 two-piece
    { "tier6_2pc",
      { "tier6_2pc=1", "actions=auto_attack" },
      slice_and_dice_haste, 1 / 1.45, 1e-12 },
    // the poisons' hit: 0.01 x 3 ranks
    { "precision",
      { "precision=3" },
      poison_field("instant_poison", &action_t::base_hit), 0.03, 1e-12 },
    // the poisons' damage x (1 + 0.07) at rank 1
    { "vile_poisons",
      { "vile_poisons=1" },
      poison_field("instant_poison", &action_t::base_multiplier), 1.07, 1e-12 },
    // x (1 + 0.14) at rank 2
    { "vile_poisons",
      { "vile_poisons=2" },
      poison_field("deadly_poison", &action_t::base_multiplier), 1.14, 1e-12 },
    // deadly poison under Envenom: 0.3 + 0.15
    { "envenom", {}, deadly_under_envenom, 0.45, 0.025 },
    // and with Master Poisoner: 0.3 + 0.15 + 0.15 x 1 rank
    { "master_poisoner", { "master_poisoner=1" }, deadly_under_envenom, 0.6, 0.025 },
  };
  for (const term_row_t& row : rows)
  {
    SCOPED_TRACE(std::string(row.term) + (row.options.empty() ? "" : " " + row.options.back()));
    rogue_terms_t r(row.options, row.sim_options);
    EXPECT_NEAR(row.measure(r), row.expected, row.tolerance);
  }
}
