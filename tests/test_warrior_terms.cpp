// The warrior's talent, glyph and set-bonus terms that no other warrior
// test pins (the examples' stored reports catch a change to some of them,
// but only as a changed report), one row each: the number a term changes on
// a level-80 warrior built through the option parser with a 3.6 s two-handed
// axe (a two-handed sword where a sword is needed), the raid's buffs off and
// a target a level below it with no armour, measured on what it shapes.  The
// expected values are worked out by hand beside each row.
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
struct warrior_terms_t : public class_run_t
{
  static std::vector<std::string> armed(std::vector<std::string> options)
  {
    bool armed = std::any_of(options.begin(), options.end(),
                             [](const std::string& o) { return o.rfind("main_hand=", 0) == 0; });
    if (!armed)
      options.insert(options.begin(), "main_hand=axe,weapon=axe2h_3.6speed_250dps");
    bool listed = std::any_of(options.begin(), options.end(),
                              [](const std::string& o) { return o.rfind("actions=", 0) == 0; });
    if (!listed)
      options.insert(options.begin(), "actions=wait");
    return options;
  }

  explicit warrior_terms_t(const std::vector<std::string>& options)
    : class_run_t("warrior", armed(options), { "target_level=79", "target_armor=0" }, "W")
  {
    sim.init();
    sim.reset();
    player->attack_hit = 1.0;
    player->attack_expertise = 1.0;
    player->attack_crit = -10.0;
    player->resource_current[RESOURCE_RAGE] = 0;  // as every fight starts
  }

  // A name "stance_<choice>" builds the stance action for that choice.
  action_t* build(const std::string& name)
  {
    bool stance = name.rfind("stance_", 0) == 0;
    action_t* a = stance ? player->create_action("stance", "choose=" + name.substr(7))
                         : player->create_action(name, "");
    EXPECT_NE(a, nullptr) << name;
    if (a)
      a->reset();
    return a;
  }

  // Executes the action `tries` times with full rage and answers the share
  // of them that counted the proc.
  double proc_rate(const std::string& action, const std::string& proc, int tries)
  {
    action_t* a = build(action);
    for (int i = 0; i < tries; i++)
    {
      player->resource_current[RESOURCE_RAGE] = 100;
      a->execute();
    }
    return procs(proc) / tries;
  }

  // A landed Rend, ended at once: only the ticks made by hand roll.
  action_t* ended_rend()
  {
    action_t* rend = build("rend");
    rend->execute();
    rend->cancel();
    return rend;
  }

  // Ticks a landed Rend by hand until the tier-7 four-piece bonus procs,
  // then ends the Rend, whose own ticks would renew the buff.
  void tier7_proc()
  {
    action_t* rend = build("rend");
    rend->execute();
    for (int i = 0; i < 1000 && player->procs.tier7_4pc->count == 0; i++)
      rend->tick();
    ASSERT_EQ(player->procs.tier7_4pc->count, 1);
    rend->cancel();
  }
};

struct term_row_t
{
  const char* term;
  std::vector<std::string> options;
  std::function<double(warrior_terms_t&)> measure;
  double expected, tolerance;
};

const char* const sword = "main_hand=sword,weapon=sword2h_3.6speed_250dps";

// A Thunder Clap that crits, with the rage for it.
action_t* critting_clap(warrior_terms_t& w)
{
  action_t* clap = w.build("thunderclap");
  w.player->attack_crit = 10;
  w.player->resource_current[RESOURCE_RAGE] = 100;
  clap->execute();
  return clap;
}
}  // namespace

TEST(warrior_terms, each_open_term_changes_its_number)
{
  auto field = [](const char* action, double action_t::*f) {
    return [action, f](warrior_terms_t& w) { return w.build(action)->*f; };
  };
  auto cost = [](const char* action) {
    return [action](warrior_terms_t& w) { return w.build(action)->cost(); };
  };
  auto rate = [](const char* action, const char* proc, int tries) {
    return [=](warrior_terms_t& w) { return w.proc_rate(action, proc, tries); };
  };
  const term_row_t rows[] = {
    // strength x (1 + 0.04 x 5 ranks) in berserker stance
    { "improved_berserker_stance",
      { "improved_berserker_stance=5" },
      [](warrior_terms_t& w) {
        w.build("stance_berserker")->execute();
        return w.player->composite_attribute_multiplier(ATTR_STRENGTH);
      },
      1.2,
      1e-12 },
    // hit 0.01 x 3 ranks on every attack
    { "precision", { "precision=3" }, field("thunderclap", &action_t::base_hit), 0.03, 1e-12 },
    // crit 0.01 x 5 ranks on every attack
    { "cruelty", { "cruelty=5" }, field("thunderclap", &action_t::base_crit), 0.05, 1e-12 },
    // a special attack's crit bonus x (1 + 0.1 x 2 ranks)
    { "impale",
      { "impale=2" },
      field("thunderclap", &action_t::base_crit_bonus_multiplier),
      1.2,
      1e-12 },
    // 0.01 x 2 ranks less dodge (against a warrior without it)
    { "weapon_mastery",
      { "weapon_mastery=2" },
      [](warrior_terms_t& w) {
        warrior_terms_t plain({});
        w.player->attack_expertise = plain.player->attack_expertise = 0;
        return static_cast<attack_t*>(plain.build("thunderclap"))->dodge_chance(0) -
               static_cast<attack_t*>(w.build("thunderclap"))->dodge_chance(0);
      },
      0.02,
      1e-12 },
    // the swing time / (1 + 0.03 x 2 ranks)
    { "blood_frenzy",
      { "blood_frenzy=2", "actions=auto_attack" },
      [](warrior_terms_t& w) { return w.player->find_action("melee_main_hand")->haste(); },
      1 / 1.06,
      1e-12 },
    // 3 procs a minute x 1 rank at the axe's 3.6 s: 3 x 3.6 / 60 = 0.18 a landed swing
    { "unbridled_wrath",
      { "unbridled_wrath=1", "actions=auto_attack" },
      [](warrior_terms_t& w) {
        action_t* swing = w.player->find_action("melee_main_hand");
        const int swings = 20000;
        for (int i = 0; i < swings; i++)
        {
          w.player->resource_current[RESOURCE_RAGE] = 0;
          swing->execute();
          swing->cancel();
        }
        return w.player->get_gain("unbridled_wrath")->actual / swings;
      },
      0.18,
      0.01 },
    // 0.03 x 3 ranks a landed attack that deals damage
    { "sudden_death",
      { "sudden_death=3" },
      rate("thunderclap", "sudden_death", 20000),
      0.09,
      0.01 },
    // execute is ready for 10 s after the proc, the target being whole
    { "sudden_death",
      { "sudden_death=100" },
      [](warrior_terms_t& w) {
        w.player->resource_current[RESOURCE_RAGE] = 100;
        w.build("thunderclap")->execute();
        action_t* execute = w.build("execute");
        return time_held(w.sim, [execute] { return execute->ready(); });
      },
      10,
      0.015 },
    // a crit: damage x (1 + 0.02 x 5 ranks)
    { "wrecking_crew",
      { "wrecking_crew=5" },
      [](warrior_terms_t& w) {
        action_t* clap = critting_clap(w);
        clap->player_buff();
        return clap->player_multiplier;
      },
      1.1,
      1e-12 },
    // for 12 s
    { "wrecking_crew",
      { "wrecking_crew=5" },
      [](warrior_terms_t& w) {
        action_t* clap = critting_clap(w);
        return time_held(w.sim, [clap] {
          clap->player_buff();
          return clap->player_multiplier > 1;
        });
      },
      12,
      0.015 },
    // a crit puts Trauma on the target for 15 s
    { "trauma",
      { "trauma=2" },
      [](warrior_terms_t& w) {
        critting_clap(w);
        return time_held(w.sim, [&w] { return w.sim.target->debuffs.trauma > 0; });
      },
      15,
      0.015 },
    // the armour of items only: 1000 x (1 + 0.02 x 5)
    { "toughness",
      { "toughness=5" },
      [](warrior_terms_t& w) {
        w.player->armor = 1000;
        return w.player->composite_armor() - w.player->agility() * w.player->armor_per_agility;
      },
      1100,
      1e-9 },
    // multiplier 1 + 0.03 at rank 1
    { "improved_mortal_strike",
      { "mortal_strike=1", "improved_mortal_strike=1" },
      field("mortal_strike", &action_t::base_multiplier),
      1.03,
      1e-12 },
    // 1 + 0.06 at rank 2
    { "improved_mortal_strike",
      { "mortal_strike=1", "improved_mortal_strike=2" },
      field("mortal_strike", &action_t::base_multiplier),
      1.06,
      1e-12 },
    // cooldown 6 - 3 / 3
    { "improved_mortal_strike",
      { "mortal_strike=1", "improved_mortal_strike=3" },
      field("mortal_strike", &action_t::cooldown),
      5,
      1e-12 },
    // multiplier 1 + 0.10 at rank 3
    { "improved_mortal_strike",
      { "mortal_strike=1", "improved_mortal_strike=3" },
      field("mortal_strike", &action_t::base_multiplier),
      1.1,
      1e-12 },
    // multiplier 1 + 0.02 x 5 ranks on bloodthirst, whirlwind and slam
    { "unending_fury",
      { "bloodthirst=1", "unending_fury=5" },
      field("bloodthirst", &action_t::base_multiplier),
      1.1,
      1e-12 },
    { "unending_fury",
      { "unending_fury=5" },
      field("whirlwind", &action_t::base_multiplier),
      1.1,
      1e-12 },
    { "unending_fury",
      { "unending_fury=5" },
      field("slam", &action_t::base_multiplier),
      1.1,
      1e-12 },
    // multiplier 1 + 0.10 x 2 ranks
    { "improved_whirlwind",
      { "improved_whirlwind=2" },
      field("whirlwind", &action_t::base_multiplier),
      1.2,
      1e-12 },
    // crit 0.25 x 2 ranks
    { "improved_overpower",
      { "improved_overpower=2" },
      field("overpower", &action_t::base_crit),
      0.5,
      1e-12 },
    // multiplier 1 + 0.10 x 2 ranks
    { "unrelenting_assault",
      { "unrelenting_assault=2" },
      field("overpower", &action_t::base_multiplier),
      1.2,
      1e-12 },
    // cast time 1.5 - 0.5 x 2 ranks
    { "improved_slam",
      { "improved_slam=2" },
      field("slam", &action_t::base_execute_time),
      0.5,
      1e-12 },
    // multiplier 1 + 0.10 x 2 ranks
    { "improved_rend",
      { "improved_rend=2" },
      field("rend", &action_t::base_multiplier),
      1.2,
      1e-12 },
    // 10 rage on a crit
    { "glyph_of_heroic_strike",
      { "glyphs=heroic_strike", "actions=auto_attack" },
      [](warrior_terms_t& w) {
        action_t* strike = w.build("heroic_strike");
        w.player->attack_crit = 10;
        w.player->resource_current[RESOURCE_RAGE] = 50;
        strike->execute();
        return w.player->get_gain("glyph_of_heroic_strike")->actual;
      },
      10,
      1e-12 },
    // 10 rage x 2 ranks
    { "improved_berserker_rage",
      { "improved_berserker_rage=2" },
      [](warrior_terms_t& w) {
        w.build("berserker_rage")->execute();
        return w.player->resource_current[RESOURCE_RAGE];
      },
      20,
      1e-12 },
    // cost 15 - 5 at rank 2
    { "improved_execute", { "improved_execute=2" }, cost("execute"), 10, 1e-12 },
    // crit 0.05 x 3 ranks (heroic strike is built after the swings)
    { "incite",
      { "incite=3", "actions=auto_attack" },
      field("heroic_strike", &action_t::base_crit),
      0.15,
      1e-12 },
    // devastate's crit: 0.10 with two ranks of Sword and Board, and 0.10
    // with the tier-8 two-piece alone (how the two combine is left open)
    { "sword_and_board",
      { "devastate=1", "sword_and_board=2" },
      field("devastate", &action_t::base_crit),
      0.10,
      1e-12 },
    { "tier8_2pc",
      { "devastate=1", "tier8_2pc=1" },
      field("devastate", &action_t::base_crit),
      0.10,
      1e-12 },
    // cost 15 - 3 ranks
    { "puncture", { "devastate=1", "puncture=3" }, cost("devastate"), 12, 1e-12 },
    // multiplier 1 + 0.10 x 2 ranks
    { "improved_revenge",
      { "improved_revenge=2" },
      field("revenge", &action_t::base_multiplier),
      1.2,
      1e-12 },
    // with Unrelenting Assault: multiplier 1 + 0.10 x 2 ranks
    { "unrelenting_assault",
      { "unrelenting_assault=2" },
      field("revenge", &action_t::base_multiplier),
      1.2,
      1e-12 },
    // and cooldown 5 - 2 x 2 ranks
    { "unrelenting_assault",
      { "unrelenting_assault=2" },
      field("revenge", &action_t::cooldown),
      1,
      1e-12 },
    // multiplier 1 + 0.05 x 2 ranks
    { "gag_order",
      { "gag_order=2" },
      field("shield_slam", &action_t::base_multiplier),
      1.1,
      1e-12 },
    // crit 0.05 x 3 ranks
    { "critical_block",
      { "critical_block=3" },
      field("shield_slam", &action_t::base_crit),
      0.15,
      1e-12 },
    // multiplier 1 + 0.10 x 3 ranks
    { "improved_thunderclap",
      { "improved_thunderclap=3" },
      field("thunderclap", &action_t::base_multiplier),
      1.3,
      1e-12 },
    // crit 0.05 x 3 ranks
    { "incite", { "incite=3" }, field("thunderclap", &action_t::base_crit), 0.15, 1e-12 },
    // 0.07 a roll at rank 1, against 0.13 at rank 2
    { "bloodsurge",
      { "bloodthirst=1", "bloodsurge=1" },
      rate("bloodthirst", "bloodsurge", 40000),
      0.07,
      0.005 },
    // 0.13 at rank 2, against 0.07 and 0.20
    { "bloodsurge",
      { "bloodthirst=1", "bloodsurge=2" },
      rate("bloodthirst", "bloodsurge", 40000),
      0.13,
      0.005 },
    // 0.20 at rank 3, against 0.13 at rank 2
    { "bloodsurge",
      { "bloodthirst=1", "bloodsurge=3" },
      rate("bloodthirst", "bloodsurge", 40000),
      0.20,
      0.005 },
    // an instant slam for 5 s after the proc
    { "bloodsurge",
      { "bloodthirst=1", "bloodsurge=3" },
      [](warrior_terms_t& w) {
        run_until(w.sim, 1);  // the buff keeps the time it came, which must not be 0
        action_t* bloodthirst = w.build("bloodthirst");
        for (int i = 0; i < 1000 && w.procs("bloodsurge") == 0; i++)
        {
          w.player->resource_current[RESOURCE_RAGE] = 100;
          bloodthirst->execute();
        }
        action_t* slam = w.build("slam");
        return time_held(w.sim, [slam] { return slam->execute_time() == 0; });
      },
      5,
      0.015 },
    // 0.1 x 1 rank a landed devastate
    { "sword_and_board",
      { "devastate=1", "sword_and_board=1" },
      rate("devastate", "sword_and_board", 20000),
      0.1,
      0.01 },
    // 0.1 x 3 ranks
    { "sword_and_board",
      { "devastate=1", "sword_and_board=3" },
      rate("devastate", "sword_and_board", 20000),
      0.3,
      0.01 },
    // 5 s of a free shield slam after the proc (ten ranks make it certain)
    { "sword_and_board",
      { "devastate=1", "sword_and_board=10" },
      [](warrior_terms_t& w) {
        run_until(w.sim, 1);  // the buff keeps the time it came, which must not be 0
        w.player->resource_current[RESOURCE_RAGE] = 100;
        w.build("devastate")->execute();
        action_t* slam = w.build("shield_slam");
        return time_held(w.sim, [slam] { return slam->cost() == 0; });
      },
      5,
      0.015 },
    // 0.01 x 5 ranks, one try every 6 s so the cooldown never stands in the way
    { "sword_specialization",
      { sword, "sword_specialization=5", "actions=auto_attack" },
      [](warrior_terms_t& w) {
        action_t* clap = w.build("thunderclap");
        const int tries = 10000;
        for (int i = 0; i < tries; i++)
        {
          run_until(w.sim, 6.0 * i);
          w.player->resource_current[RESOURCE_RAGE] = 100;
          clap->execute();
        }
        return w.procs("sword_specialization") / tries;
      },
      0.05,
      0.01 },
    // a certain proc every 3 s, but at most once in 6 s: 5 of 10 tries
    { "sword_specialization",
      { sword, "sword_specialization=100", "actions=auto_attack" },
      [](warrior_terms_t& w) {
        action_t* clap = w.build("thunderclap");
        for (int i = 0; i < 10; i++)
        {
          run_until(w.sim, 3.0 * i);
          w.player->resource_current[RESOURCE_RAGE] = 100;
          clap->execute();
        }
        return w.procs("sword_specialization");
      },
      5,
      0 },
    // the lock is 6 s: with a certain proc tried every hundredth of a second,
    // the second comes at exactly now + 6
    { "sword_specialization",
      { sword, "sword_specialization=100", "actions=auto_attack" },
      [](warrior_terms_t& w) {
        action_t* clap = w.build("thunderclap");
        w.player->resource_current[RESOURCE_RAGE] = 100;
        clap->execute();
        return time_held(w.sim, [&w, clap] {
          w.player->resource_current[RESOURCE_RAGE] = 100;
          clap->execute();
          return w.procs("sword_specialization") < 2;
        });
      },
      6,
      0.005 },
    // rank / 3 a Rend tick at rank 1, one tick every 6 s so the cooldown never
    // stands in the way (the Rend itself is ended: only the hand-made ticks roll)
    { "taste_for_blood",
      { "taste_for_blood=1" },
      [](warrior_terms_t& w) {
        action_t* rend = w.ended_rend();
        const int ticks = 6000;
        for (int i = 0; i < ticks; i++)
        {
          run_until(w.sim, 6.0 * i);
          rend->tick();
        }
        return w.procs("taste_for_blood") / ticks;
      },
      1.0 / 3,
      0.02 },
    // overpower is open for 5 s after the proc (certain at rank 3)
    { "taste_for_blood",
      { "taste_for_blood=3" },
      [](warrior_terms_t& w) {
        action_t* rend = w.ended_rend();
        rend->tick();
        action_t* overpower = w.build("overpower");
        return time_held(w.sim, [&w, overpower] {
          w.player->resource_current[RESOURCE_RAGE] = 100;
          return overpower->ready();
        });
      },
      5,
      0.015 },
    // a proc shuts the talent for 6 s: a tick at exactly now + 6 may proc
    // again (certain at rank 3), one a hundredth earlier not
    { "taste_for_blood",
      { "taste_for_blood=3" },
      [](warrior_terms_t& w) {
        action_t* rend = w.ended_rend();
        rend->tick();
        return time_held(w.sim, [&w, rend] {
          rend->tick();
          return w.procs("taste_for_blood") < 2;
        });
      },
      6,
      0.005 },
    // three special attacks get the sure crit, the fourth not (the crit
    // chance is set to cancel the stance's 0.03)
    { "recklessness",
      {},
      [](warrior_terms_t& w) {
        w.build("stance_berserker")->execute();
        w.build("recklessness")->execute();
        action_t* clap = w.build("thunderclap");
        w.player->attack_crit = -0.03;
        int crits = 0;
        for (int i = 0; i < 4; i++)
        {
          w.player->resource_current[RESOURCE_RAGE] = 100;
          clap->execute();
          crits += clap->result == RESULT_CRIT;
        }
        return (double)crits;
      },
      3,
      0 },
    // the charges last 12 s
    { "recklessness",
      {},
      [](warrior_terms_t& w) {
        w.build("stance_berserker")->execute();
        w.build("recklessness")->execute();
        action_t* clap = w.build("thunderclap");
        w.player->attack_crit = 0;
        return time_held(w.sim, [clap] {
          clap->player_buff();
          return clap->player_crit > 0.5;
        });
      },
      12,
      0.015 },
    // two crits in five of heroic strike and slam
    { "tier8_2pc",
      { "tier8_2pc=1" },
      [](warrior_terms_t& w) {
        action_t* slam = w.build("slam");
        w.player->attack_crit = 10;
        const int slams = 10000;
        for (int i = 0; i < slams; i++)
        {
          w.player->resource_current[RESOURCE_RAGE] = 100;
          slam->execute();
        }
        return w.player->procs.tier8_2pc->count / slams;
      },
      0.4,
      0.02 },
    // a tenth of the bleed ticks
    { "tier7_4pc",
      { "tier7_4pc=1" },
      [](warrior_terms_t& w) {
        action_t* rend = w.build("rend");
        rend->execute();
        const int ticks = 20000;
        for (int i = 0; i < ticks; i++)
          rend->tick();
        return w.player->procs.tier7_4pc->count / ticks;
      },
      0.1,
      0.01 },
    // 5 rage off the next ability: thunder clap's 20 - 5
    { "tier7_4pc",
      { "tier7_4pc=1" },
      [](warrior_terms_t& w) {
        w.tier7_proc();
        return w.build("thunderclap")->cost();
      },
      15,
      1e-12 },
    // for 30 s
    { "tier7_4pc",
      { "tier7_4pc=1" },
      [](warrior_terms_t& w) {
        w.tier7_proc();
        action_t* clap = w.build("thunderclap");
        return time_held(w.sim, [clap] { return clap->cost() < 20; });
      },
      30,
      0.015 },
  };
  for (const term_row_t& row : rows)
  {
    SCOPED_TRACE(std::string(row.term) + (row.options.empty() ? "" : " " + row.options.back()));
    warrior_terms_t w(row.options);
    EXPECT_NEAR(row.measure(w), row.expected, row.tolerance);
  }
}
