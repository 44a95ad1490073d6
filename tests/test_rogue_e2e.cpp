// The rogue seen from outside: the real binary on option text.  Every
// action of the factory in one fight, the traces of its effects, the three
// examples and the default lists over many fights and four threads, Honor
// Among Thieves beside another player's averaged damage, the refusals that
// end a run before its first fight, and saved profiles read back.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const std::string source_dir = QUILLBEX_SOURCE_DIR;

const char* const examples[] = { "rogue_assassination_t8.quillbex", "rogue_combat_t8.quillbex",
                                 "rogue_subtlety_t8.quillbex" };

std::string example(const char* name)
{
  return source_dir + "/examples/" + name;
}

// A rogue with two daggers and every talent an action of the factory needs.
std::vector<std::string> talented_rogue(std::vector<std::string> more)
{
  std::vector<std::string> args = { "optimal_raid=0",
                                    "rogue=R",
                                    "main_hand=dagger,weapon=dagger_1.8speed_160dps",
                                    "off_hand=dagger,weapon=dagger_1.4speed_160dps",
                                    "adrenaline_rush=1",
                                    "blade_flurry=1",
                                    "cold_blood=1",
                                    "ghostly_strike=1",
                                    "hemorrhage=1",
                                    "hunger_for_blood=1",
                                    "killing_spree=1",
                                    "mutilate=1",
                                    "preparation=1",
                                    "shadow_dance=1" };
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The trace of one fight written to a file.
std::string trace_of(const std::vector<std::string>& args)
{
  e2e_t h;
  std::vector<std::string> all = args;
  for (const char* word : { "log=1", "seed=3", "output=trace.txt" })
    all.push_back(word);
  run_result_t run = h.run(all);
  EXPECT_EQ(run.status, 0) << run.out;
  return run.file("trace.txt");
}
}  // namespace

// Each of the thirty keywords performs in one fight (with energy left
// infinite, so that the order of the list decides and not the bar).
TEST(rogue_e2e, every_action_of_the_factory_runs_in_a_fight)
{
  const std::string actions =
    "actions=apply_poison,main_hand=instant,off_hand=deadly/stealth/premeditation/garrote/ambush/"
    "auto_attack/kick/shadow_dance/shadowstep/cold_blood/preparation,time>=60/hunger_for_blood/"
    "adrenaline_rush/blade_flurry/killing_spree/vanish,time>=20/tricks_of_the_trade,target=self/"
    "feint,time>=50/eviscerate,min_combo_points=5,time<=50/envenom,min_combo_points=4,time>=50/"
    "rupture,min_combo_points=3/slice_and_dice,min_combo_points=2,snd<=2/"
    "expose_armor,override_sunder=1,time>=80/shiv,time>=30,time<=40/ghostly_strike/"
    "hemorrhage,time>=60,time<=70/backstab,time>=70,time<=80/sinister_strike,time>=80,time<=90/"
    "pool_energy,wait=0.2,time>=100,time<=101/mutilate";
  std::vector<std::string> args =
    talented_rogue({ "infinite_energy=1", "bleeding=1",
                     "raid_events=casting,cooldown=20,duration=3", "max_time=120", actions });
  std::string trace = trace_of(args);
  const char* const performed[] = {
    "apply_poison",
    "stealth",
    "premeditation",
    "garrote",
    "ambush",
    "melee_main_hand",
    "melee_off_hand",
    "kick",
    "shadow_dance",
    "shadowstep",
    "cold_blood",
    "preparation",
    "hunger_for_blood",
    "adrenaline_rush",
    "blade_flurry",
    "killing_spree",
    "vanish",
    "tricks_target",
    "feint",
    "eviscerate",
    "envenom",
    "rupture",
    "slice_and_dice",
    "expose_armor",
    "shiv",
    "ghostly_strike",
    "hemorrhage",
    "backstab",
    "sinister_strike",
    "pool_energy",
    "mutilate",
    "instant_poison",
    "deadly_poison",
  };
  for (const char* name : performed)
    EXPECT_FALSE(lines_with(trace, std::string("R performs ") + name).empty()) << name;

  // and over many fights every figure stays finite
  e2e_t h;
  args.push_back("iterations=50");
  run_result_t run = h.run(args);
  ASSERT_EQ(run.status, 0) << run.out;
  for (const char* bad : { "nan", "inf" })
    EXPECT_EQ(run.out.find(bad), std::string::npos) << bad;
}

// The trace shows combo points gained and spent (and the talents that bring
// them), the talents' energy,
// poison doses, the buffs, stealth and Vanish, Killing Spree's strikes and
// Tricks of the Trade passing to its target.
TEST(rogue_e2e, traces_show_each_effect)
{
  const struct
  {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  } rows[] = {
    { { example("rogue_assassination_t8.quillbex"), "max_time=120" },
      { "gains Combo Points (1)", "gains Combo Points (5)", "loses Combo Points (",
        "energy from relentless_strikes", "energy from focused_attacks",
        "performs deadly_poison (5)", "gains Slice and Dice", "gains Hunger For Blood",
        "gains Envenom", "performs stealth", "performs vanish", "performs mutilate",
        "gains a combo point through seal_fate", "gains a combo point through ruthlessness" } },
    { { example("rogue_combat_t8.quillbex"), "max_time=180" },
      { "energy from combat_potency", "performs killing_spree", "killing_spree hits",
        "gains Adrenaline Rush", "energy from adrenaline_rush", "gains Blade Flurry",
        "performs rupture", "performs eviscerate" } },
    { { example("rogue_subtlety_t8.quillbex"), "max_time=120" },
      { "performs hemorrhage", "performs stealth", "loses Master of Subtlety",
        "performs eviscerate", "gains a combo point through honor_among_thieves" } },
    { { "mage=M", "actions=fire_ball", "infinite_mana=1", "rogue=R",
        "main_hand=sword,weapon=sword_2.6speed_160dps",
        "actions=tricks_of_the_trade,target=M/sinister_strike", "max_time=60" },
      { "R performs tricks_target", "R grants M Tricks of the Trade", "M gains Tricks of the Trade",
        "M loses Tricks of the Trade" } },
  };
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.args[0]);
    std::string trace = trace_of(r.args);
    for (const std::string& line : r.lines)
      EXPECT_NE(trace.find(line), std::string::npos) << line;
  }
}

// Killing Spree strikes at each weapon's own speed, not the normalised one:
// with 442 attack power and the spree's 20 %, the 2.6 s sword strikes for
// (1 + 260 + 442 x 2.6 / 14) x 1.2 = 412 (404 at the normalised 2.4 s) and
// the 1.4 s dagger for (1 + (140 + 442 x 1.4 / 14) / 2) x 1.2 = 112 (117 at
// 1.7 s).
TEST(rogue_e2e, killing_spree_strikes_at_each_weapons_own_speed)
{
  e2e_t h;
  run_result_t run = h.run(
    { "optimal_raid=0", "target_level=80", "target_armor=0", "max_time=10", "rogue=R",
      "killing_spree=1", "main_hand=s,weapon=sword_2.6speed_100dps",
      "off_hand=d,weapon=dagger_1.4speed_100dps", "actions=killing_spree", "log=1", "seed=1" });
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> strikes = lines_with(run.out, "R killing_spree hits");
  ASSERT_GE(strikes.size(), 3u) << run.out;
  strikes.erase(strikes.begin());  // the spree's own point of damage
  int main_hand = 0, off_hand = 0;
  for (const std::string& line : strikes)
  {
    main_hand += line.find(" for 412 physical damage (hit)") != std::string::npos;
    off_hand += line.find(" for 112 physical damage (hit)") != std::string::npos;
  }
  EXPECT_GT(main_hand, 0) << run.out;
  EXPECT_EQ(main_hand, off_hand) << run.out;
  EXPECT_EQ(main_hand + off_hand, (int)strikes.size()) << run.out;
}

// Filthy Tricks beyond its last rank leaves Preparation no cooldown: it then
// readies Cold Blood only once an attack has used it, and Vanish only once
// stealth has broken, instead of being used again and again at one moment.
TEST(rogue_e2e, preparation_without_a_cooldown_waits_for_something_to_ready)
{
  for (const char* list : { "actions=preparation", "actions=cold_blood/preparation",
                            "actions=cold_blood/vanish/preparation/sinister_strike" })
  {
    SCOPED_TRACE(list);
    e2e_t h;
    run_options_t options;
    options.timeout_seconds = 30;
    run_result_t run = h.run({ "optimal_raid=0", "rogue=R", "preparation=1", "cold_blood=1",
                               "filthy_tricks=4", "main_hand=s,weapon=sword_2.6speed_100dps", list,
                               "max_time=60", "log=1", "seed=3", "output=out.txt" },
                             options);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    int preparations = count_of(trace, "R performs preparation");
    int strikes = count_of(trace, "R performs sinister_strike");
    // each one readies what an attack (or nothing, without attacks) has used
    EXPECT_LE(preparations, strikes) << trace.substr(0, 3000);
    EXPECT_EQ(preparations > 0, strikes > 0) << trace.substr(0, 3000);
  }
}

// The three examples run with era figures, their records merge from four
// threads, and a fixed seed gives the same report twice.
TEST(rogue_e2e, examples_run_and_repeat_with_four_threads)
{
  const struct
  {
    const char* profile;
    const char* player;
    std::vector<std::string> records;
  } rows[] = {
    { examples[0],
      "Assassination_T8 (assassination)",
      { "seal_fate=", "deadly_poisons=", "ruthlessness=", "focused_attacks=", ": envenom",
        ": hunger_for_blood", ": slice_and_dice", ": rupture" } },
    { examples[1],
      "Combat_T8 (combat)",
      { "combat_potency=", "adrenaline_rush=", "sword_specialization=", ": blade_flurry",
        "killing_spree" } },
    { examples[2],
      "Subtlety_T8 (subtlety)",
      { "honor_among_thieves_receiver=", "honor_among_thieves_donor=", "relentless_strikes=",
        "hemorrhage" } },
  };
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.profile);
    e2e_t h;
    std::vector<std::string> args = { example(r.profile), "iterations=200", "max_time=120",
                                      "threads=4", "seed=11" };
    run_result_t first = h.run(args);
    run_result_t second = h.run(args);
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(without_timing(first.out), without_timing(second.out));
    for (const std::string& record : r.records)
      EXPECT_NE(first.out.find(record), std::string::npos) << record;
    for (const char* bad : { "nan", "inf" })
      EXPECT_EQ(first.out.find(bad), std::string::npos) << bad;
    std::string player = r.player;
    double dps = figure_after(first.out, "Player=" + player.substr(0, player.find(' ')), "DPS");
    EXPECT_NE(first.out.find(std::string("Player=") + r.player), std::string::npos);
    EXPECT_GT(dps, 4000);
    EXPECT_LT(dps, 7500);
  }
}

// The three trees' lists and the list of a rogue with none of them run a
// thousand fights with realistic gear.
TEST(rogue_e2e, default_lists_run_a_thousand_fights)
{
  const std::string no_talents =
    "talents=http://www.wowarmory.com/talent-calc.xml?cid=4&tal=" + std::string(83, '0');
  const struct
  {
    std::vector<std::string> args;
    const char* entry;  // an entry only that list has
  } rows[] = {
    { { example(examples[0]) }, "mutilate,max_combo_points=3" },
    { { example(examples[1]) }, "killing_spree,energy<=20,snd>=5" },
    { { example(examples[2]) }, "hemorrhage,max_combo_points=2,energy>=80" },
    { { example(examples[0]), no_talents }, "sinister_strike,max_combo_points=4" },
  };
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.args.back());
    e2e_t h;
    std::vector<std::string> args = r.args;
    for (const char* word : { "iterations=1000", "max_time=60", "threads=4", "seed=2" })
      args.push_back(word);
    run_result_t run = h.run(args);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(r.entry), std::string::npos) << run.out;
    for (const char* bad : { "nan", "inf" })
      EXPECT_EQ(run.out.find(bad), std::string::npos) << bad;
  }
}

// Honor Among Thieves' intervals are drawn on a stream of their own: a
// mage beside the rogue still deals the midpoint of its range with every
// hit, and the run repeats for its seed.
TEST(rogue_e2e, honor_among_thieves_leaves_others_damage_averaged)
{
  std::vector<std::string> args = { "optimal_raid=0",
                                    "mage=M",
                                    "actions=fire_ball",
                                    "infinite_mana=1",
                                    "rogue=R",
                                    "main_hand=dagger,weapon=dagger_1.8speed_160dps",
                                    "honor_among_thieves=3",
                                    "honor_among_thieves_interval=2",
                                    "actions=eviscerate,min_combo_points=5",
                                    "max_time=120" };
  std::string trace = trace_of(args);
  EXPECT_EQ(without_timing(trace), without_timing(trace_of(args)));
  std::vector<std::string> hits = lines_with(trace, "M fire_ball hits Fluffy Pillow for");
  ASSERT_GT(hits.size(), 10u);
  std::string first;
  for (const std::string& line : hits)
  {
    if (line.find("(hit)") == std::string::npos)
      continue;
    std::string amount = line.substr(line.find(" for "));
    if (first.empty())
      first = amount;
    EXPECT_EQ(amount, first) << line;
  }
  // the rogue's points come from the interval alone, at drawn spacings
  std::vector<std::string> points = lines_with(trace, "R gains Combo Points (1)");
  ASSERT_GT(points.size(), 4u);
  std::vector<double> times;
  for (const std::string& line : points)
    times.push_back(std::atof(line.c_str()));
  EXPECT_DOUBLE_EQ(times[0], 1.0);
  bool spread = false;
  for (size_t i = 2; i < times.size(); i++)
    spread = spread || std::abs((times[i] - times[i - 1]) - (times[1] - times[0])) > 0.01;
  EXPECT_TRUE(spread);
}

// A negative interval with a party: no timed points and no ear for the
// party, so the mage's crits give nothing and the rogue's own still count.
TEST(rogue_e2e, a_negative_honor_among_thieves_interval_counts_only_the_rogues_crits)
{
  e2e_t h;
  auto r = h.run({ "optimal_raid=0", "mage=M", "actions=fire_ball", "infinite_mana=1", "rogue=R",
                   "main_hand=dagger,weapon=dagger_1.8speed_160dps", "head=cap,stats=1500crit",
                   "honor_among_thieves=3", "honor_among_thieves_interval=-1",
                   "actions=sinister_strike/eviscerate,min_combo_points=5", "party=R,M",
                   "max_time=120", "iterations=20", "seed=1" });
  ASSERT_EQ(r.status, 0) << r.out;
  std::string procs = r.out.substr(r.out.find("\nProcs:\n"));
  procs = procs.substr(0, procs.find("\nUp-Times:"));
  EXPECT_NE(procs.find("    R:\n"), std::string::npos) << procs;
  EXPECT_NE(procs.find("honor_among_thieves_donor="), std::string::npos) << procs;
  EXPECT_EQ(procs.find("    M:\n"), std::string::npos) << procs;
  EXPECT_EQ(procs.find("honor_among_thieves_receiver"), std::string::npos) << procs;
}

// Mistakes in a rogue's setup end the run with exit status 1 before the
// first fight: no progress mark is written.
TEST(rogue_e2e, setup_errors_end_the_run_before_the_first_fight)
{
  const struct
  {
    std::vector<std::string> args;
    const char* message;
  } rows[] = {
    { { "rogue=R", "main_hand=dagger,weapon=dagger_1.8speed_160dps", "honor_among_thieves=3",
        "actions=sinister_strike" },
      "quillbex: R must have a party specification or 'honor_among_thieves_interval' must be "
      "set.\n" },
    { { "rogue=R", "main_hand=dagger,weapon=dagger_1.8speed_160dps",
        "actions=apply_poison,main_hand=wound,off_hand=deadly/sinister_strike" },
      "quillbex: Player R cannot use the apply_poison action with no off-hand weapon.\n" },
    { { "rogue=R", "main_hand=dagger,weapon=dagger_1.8speed_160dps",
        "actions=tricks_of_the_trade,target=Nobody" },
      "quillbex: Player R cannot use the tricks_of_the_trade action: no player is named "
      "'Nobody'.\n" },
  };
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.message);
    e2e_t h;
    std::vector<std::string> args = r.args;
    for (const char* word : { "iterations=100", "threads=4" })
      args.push_back(word);
    run_result_t run = h.run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(r.message), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("10... "), std::string::npos) << run.out;
  }
}

// A saved rogue keeps its options and talents (its link, and a rank given by
// name over it) and reads back into the same fights.
TEST(rogue_e2e, saved_profile_reads_back)
{
  e2e_t h;
  run_result_t saved = h.run({ example(examples[2]), "tricks_of_the_trade_target=self",
                               "prey_on_the_weak_hp=30", "honor_among_thieves=2",
                               "save=saved.quillbex", "iterations=30", "max_time=60", "seed=5" });
  ASSERT_EQ(saved.status, 0) << saved.out;
  std::string text = saved.file("saved.quillbex");
  for (const char* line : { "\nhonor_among_thieves_interval=2\n",
                            "\ntricks_of_the_trade_target=self\n", "\nprey_on_the_weak_hp=30\n",
                            "\ntalents=http://www.wowarmory.com/talent-calc.xml?cid=4&tal=",
                            "\nhonor_among_thieves=2\n" })
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  run_result_t again = h.run({ "saved.quillbex", "iterations=30", "max_time=60", "seed=5" });
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(lines_with(again.out, "DPS=").at(0), lines_with(saved.out, "DPS=").at(0));
}
