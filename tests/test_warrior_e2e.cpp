// The warrior seen from outside: the real binary on option text.  Damage
// worked out by hand from the rank tables, the weapon and attack power, the
// heroic strike queue and slam's push on the swing timer, the trace of the
// talent procs, the user errors of the warrior's actions, the mends of the
// swing-less lists, the empty hand and the stance switches, the default
// lists of the three trees, and the examples with worker threads.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace
{
const std::string source_dir = QUILLBEX_SOURCE_DIR;

// A level-80 warrior with a 3.6 s two-handed axe of 250 dps (900 damage a
// swing) alone against a target of its level with no armour and no raid
// buffs.  Its attack power is 220 base plus two per point of its 179
// strength: 578.
constexpr double AP = 578;
std::vector<std::string> lone_warrior(std::vector<std::string> more)
{
  std::vector<std::string> args = { "optimal_raid=0", "target_level=80", "target_armor=0",
                                    "warrior=W", "main_hand=axe,weapon=axe2h_3.6speed_250dps" };
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A trace of one fight of the lone warrior.
struct traced_t
{
  run_result_t run;
  std::string trace;
};
traced_t traced(std::vector<std::string> more)
{
  for (const char* word : { "log=1", "seed=3", "output=out.txt" })
    more.push_back(word);
  e2e_t h;
  traced_t t;
  t.run = h.run(lone_warrior(more));
  t.trace = t.run.file("out.txt");
  return t;
}

const char* const examples[] = { "warrior_arms_t8.quillbex", "warrior_fury_t8.quillbex" };

// A protection warrior's talents (7/5/44), Devastate and Shockwave among them.
const char* const protection_talents = "talents=http://www.wowarmory.com/talent-calc.xml?cid=1&tal="
                                       "3020200000000000000000000000000"
                                       "302000000000000000000000000"
                                       "203300225003012520330013301";
}  // namespace

// Every hit of an ability deals the same amount while ranges average; a crit
// doubles it.  Weapon abilities add the axe's 900 and its attack power at
// the normalised 3.3 s of a two-hander, or at its own 3.6 s.
TEST(warrior_e2e, abilities_deal_their_rank_weapon_and_attack_power_damage)
{
  struct row_t
  {
    std::vector<std::string> options;
    const char* line;
    double hit;
  };
  const row_t rows[] = {
    { { "actions=auto_attack/heroic_strike" }, "W heroic_strike hits", 495 + 900 + AP * 3.6 / 14 },
    { { "mortal_strike=1", "actions=auto_attack/mortal_strike" },
      "W mortal_strike hits",
      380 + 900 + AP * 3.3 / 14 },
    { { "bloodthirst=1", "actions=auto_attack/bloodthirst" }, "W bloodthirst hits", 1 + 0.5 * AP },
    { { "actions=stance,choose=berserker/auto_attack/whirlwind" },
      "W whirlwind hits",
      1 + 900 + AP * 3.3 / 14 },
    { { "actions=auto_attack/slam" }, "W slam hits", 250 + 900 + AP * 3.6 / 14 },
    { { "actions=auto_attack" }, "W melee_main_hand hits", 1 + 900 + AP * 3.6 / 14 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.line);
    std::vector<std::string> more = r.options;
    more.push_back("max_time=200");
    traced_t t = traced(more);
    ASSERT_EQ(t.run.status, 0) << t.run.out;
    std::vector<std::string> hits = lines_with(t.trace, r.line);
    ASSERT_GE(hits.size(), 3u) << t.trace.substr(0, 3000);
    for (const std::string& line : hits)
    {
      double factor = line.find("(crit)") != std::string::npos     ? 2.0
                      : line.find("(glance)") != std::string::npos ? 0.75
                                                                   : 1.0;
      EXPECT_NEAR(damage_of(line), factor * r.hit, 0.5) << line;
    }
  }
}

// Execute spends all the rage it may and deals 38 damage for each point
// beyond its cost of 15, on top of its rank's 1456 and a fifth of attack
// power.  What it spends is engine detail: only "debug" shows it.
TEST(warrior_e2e, execute_turns_the_rage_beyond_its_cost_into_damage)
{
  traced_t t =
    traced({ "actions=auto_attack/execute", "target_health=100000", "max_time=600", "debug=1" });
  ASSERT_EQ(t.run.status, 0) << t.run.out;
  std::vector<std::string> spends = lines_with(t.trace, "rage for execute");
  ASSERT_GE(spends.size(), 3u) << t.trace.substr(0, 3000);
  int checked = 0;
  for (const std::string& spend : spends)
  {
    double rage = std::atof(spend.c_str() + spend.find("consumes ") + 9);
    EXPECT_GE(rage, 15) << spend;
    EXPECT_LE(rage, 100) << spend;
    // the hit of the same execution follows its spend at the same moment
    size_t at = t.trace.find(spend);
    size_t next = t.trace.find("W execute hits", at);
    if (next == std::string::npos || t.trace.find("rage for execute", at + spend.size()) < next)
      continue;
    std::string line = t.trace.substr(next, t.trace.find('\n', next) - next);
    double factor = line.find("(crit)") != std::string::npos ? 2.0 : 1.0;
    // the spend is printed to a tenth: 38 x 0.05 either way
    EXPECT_NEAR(damage_of(line), factor * (1456 + 0.2 * AP + (rage - 15) * 38), 2 * factor + 0.5)
      << spend << "\n"
      << line;
    checked++;
  }
  EXPECT_GE(checked, 2);
}

// The narrative trace shows the execution but not the rage it spends.
TEST(warrior_e2e, execute_spends_its_rage_out_of_the_narrative_trace)
{
  traced_t t = traced({ "actions=auto_attack/execute", "target_health=100000", "max_time=600" });
  ASSERT_EQ(t.run.status, 0) << t.run.out;
  EXPECT_NE(t.trace.find("W performs execute"), std::string::npos);
  EXPECT_EQ(t.trace.find(" consumes "), std::string::npos);
}

// Heroic strike waits for the next main-hand swing and takes its place: the
// swings keep their 3.6 s cadence, a struck one deals no white damage.
TEST(warrior_e2e, heroic_strike_takes_the_place_of_the_next_main_hand_swing)
{
  traced_t t = traced({ "actions=auto_attack/heroic_strike", "max_time=120" });
  ASSERT_EQ(t.run.status, 0) << t.run.out;
  std::vector<double> swings;
  int strikes = 0;
  for (const std::string& line : lines_with(t.trace, "W performs "))
  {
    bool strike = line.find("performs heroic_strike") != std::string::npos;
    if (strike || line.find("performs melee_main_hand") != std::string::npos)
      swings.push_back(time_of(line));
    strikes += strike;
  }
  EXPECT_GE(strikes, 5);
  EXPECT_GE(count_of(t.trace, "W queues heroic_strike"), strikes);
  ASSERT_GE(swings.size(), 20u);
  for (size_t i = 1; i < swings.size(); i++)
    EXPECT_NEAR(swings[i] - swings[i - 1], 3.6, 0.011) << "at " << swings[i];
  // the struck swing's own white hit never happens
  for (const std::string& line : lines_with(t.trace, "W performs heroic_strike"))
    EXPECT_EQ(t.trace.find(line.substr(0, 9) + "W melee_main_hand hits"), std::string::npos)
      << line;
}

// A slam's 1.5 s cast moves the pending swing 1.5 s later, and the swing
// comes when the last push before it says.
TEST(warrior_e2e, slam_pushes_the_swing_back_by_its_cast)
{
  traced_t t = traced({ "actions=auto_attack/slam", "max_time=120" });
  ASSERT_EQ(t.run.status, 0) << t.run.out;
  EXPECT_GE(count_of(t.trace, "W slam pushes melee_main_hand back to "), 5)
    << t.trace.substr(0, 3000);
  double pushed_to = -1;
  int checked = 0;
  for (const std::string& line : lines_with(t.trace, "W "))
  {
    size_t at = line.find("W slam pushes melee_main_hand back to ");
    if (at != std::string::npos)
      pushed_to = std::atof(line.c_str() + line.find("back to ") + 8);
    else if (line.find("W performs melee_main_hand") != std::string::npos && pushed_to >= 0)
    {
      EXPECT_NEAR(time_of(line), pushed_to, 0.011) << line;
      pushed_to = -1;
      checked++;
    }
  }
  EXPECT_GE(checked, 5);
}

// With "log" on the trace shows what rage, the swings and the talents do.
TEST(warrior_e2e, trace_shows_rage_the_queue_and_the_talent_procs)
{
  e2e_t h;
  auto run =
    h.run({ source_dir + "/examples/warrior_fury_t8.quillbex", "optimal_raid=0",
            "main_hand=sword,weapon=sword2h_3.6speed_250dps", "sudden_death=3", "taste_for_blood=3",
            "sword_specialization=5", "bladestorm=1",
            "actions=auto_attack/bloodrage/heroic_strike,rage>=60/bladestorm/"
            "bloodthirst/rend/overpower/execute/slam",
            "target_health=1200000", "max_time=300", "log=1", "seed=2", "output=out.txt" });
  ASSERT_EQ(run.status, 0) << run.out;
  std::string trace = run.file("out.txt");
  const char* const lines[] = {
    "rage from mh_attack",
    "rage from oh_attack",
    "gains Flurry (3)",
    "loses Flurry",
    "rage from unbridled_wrath",
    "gains Sudden Death",
    "deep_wounds ticks",
    "gains Rampage Reflexes",
    "gains one extra attack through sword_specialization",
    "gains Overpower Activation",
    "gains Bloodsurge",
    "queues heroic_strike",
    "performs heroic_strike",
    "pushes melee_main_hand back",
    "bladestorm hits",
    "performs execute",
    "rage from bloodrage",
    "opens overpower through taste_for_blood",
  };
  for (const char* line : lines)
    EXPECT_NE(trace.find(line), std::string::npos) << line;
}

// Warrior user errors end the run with exit status 1 after their message.
TEST(warrior_e2e, user_errors_of_warrior_actions_end_the_run)
{
  struct row_t
  {
    std::vector<std::string> options;
    const char* message;
  };
  const row_t rows[] = {
    { { "actions=mortal_strike" },
      "quillbex: Player W cannot use the mortal_strike action without the mortal_strike "
      "talent.\n" },
    { { "actions=shockwave" },
      "quillbex: Player W cannot use the shockwave action without the shockwave talent.\n" },
    { { "off_hand=axe,weapon=axe2h_3.6speed_250dps", "actions=auto_attack" },
      "quillbex: Player W cannot wield a two-handed weapon beside another weapon without the "
      "titans_grip talent.\n" },
    { { "actions=cleave" },
      "quillbex: Player W has unknown action 'cleave'; docs/reference.md lists the names each "
      "class takes.\n" },
    { { "actions=stance,choose=battle,rage" }, "Unable to parse options str" },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.message);
    e2e_t h;
    std::vector<std::string> more = r.options;
    more.push_back("max_time=10");
    auto run = h.run(lone_warrior(more));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE((run.out + run.err).find(r.message), std::string::npos) << run.out << run.err;
  }
}

// Every ability that strikes with a weapon refuses an empty main hand when
// it is built; the ones that swing none run without a weapon.
TEST(warrior_e2e, weapon_abilities_refuse_an_empty_hand)
{
  const char* const talents[] = { "mortal_strike=1", "bloodthirst=1", "bladestorm=1",
                                  "devastate=1",     "shockwave=1",   "concussion_blow=1" };
  struct row_t
  {
    const char* keyword;
    const char* name;
  };
  const row_t rows[] = {
    { "auto_attack", "auto_attack" },
    { "heroic_strike", "heroic_strike" },
    { "mortal_strike", "mortal_strike" },
    { "bloodthirst", "bloodthirst" },
    { "whirlwind", "whirlwind" },
    { "execute", "execute" },
    { "overpower", "overpower" },
    { "slam", "slam" },
    { "rend", "rend" },
    { "devastate", "devastate" },
    { "revenge", "revenge" },
    { "shield_slam", "shield slam" },
    { "shockwave", "shockwave" },
    { "concussion_blow", "concussion blow" },
    { "thunderclap", "thunderclap" },
    { "bladestorm", "bladestorm" },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.keyword);
    std::vector<std::string> args = { "optimal_raid=0", "max_time=10", "warrior=W",
                                      std::string("actions=") + r.keyword };
    args.insert(args.end(), std::begin(talents), std::end(talents));
    e2e_t h;
    auto run = h.run(args);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(std::string("quillbex: Player W cannot use the ") + r.name +
                           " action with no main-hand weapon.\n"),
              std::string::npos)
      << run.out;
  }

  e2e_t h;
  auto run = h.run({ "optimal_raid=0", "max_time=30", "warrior=W",
                     "actions=stance,choose=berserker/bloodrage/berserker_rage/death_wish/"
                     "recklessness/pummel" });
  EXPECT_EQ(run.status, 0) << run.out;
}

// Swing-less lists: Sword Specialization has no swing to repeat and heroic
// strike is never ready without one; with "auto_attack" later in the list
// the queue finds the swing when it queues.
TEST(warrior_e2e, lists_without_a_swing_run_whole_fights)
{
  const std::vector<std::string> rage = { "anger_management=1", "improved_bloodrage=2" };
  {
    std::vector<std::string> more = rage;
    for (const char* o :
         { "main_hand=sword,weapon=sword2h_3.6speed_250dps", "sword_specialization=5",
           "mortal_strike=1", "actions=bloodrage/mortal_strike", "max_time=300" })
      more.push_back(o);
    traced_t t = traced(more);
    ASSERT_EQ(t.run.status, 0) << t.run.out;
    EXPECT_GE(count_of(t.trace, "W performs mortal_strike"), 3) << t.trace.substr(0, 2000);
    EXPECT_EQ(count_of(t.trace, "extra attack"), 0);
  }
  {
    std::vector<std::string> more = rage;
    for (const char* o : { "actions=bloodrage/heroic_strike", "max_time=120" })
      more.push_back(o);
    traced_t t = traced(more);
    ASSERT_EQ(t.run.status, 0) << t.run.out;
    EXPECT_EQ(count_of(t.trace, "heroic_strike"), 0) << t.trace.substr(0, 2000);
  }
  {
    traced_t t = traced({ "actions=heroic_strike/auto_attack", "max_time=120" });
    ASSERT_EQ(t.run.status, 0) << t.run.out;
    EXPECT_GE(count_of(t.trace, "W performs heroic_strike"), 5) << t.trace.substr(0, 2000);
  }
}

// Two stance entries that choose each other's stance switch once per choice
// instead of back and forth without the clock moving.
TEST(warrior_e2e, stances_that_undo_each_other_switch_once_per_choice)
{
  for (const char* list : { "actions=stance,choose=berserker/stance,choose=battle",
                            "actions=stance,choose=berserker/stance,choose=battle/auto_attack/"
                            "heroic_strike" })
  {
    SCOPED_TRACE(list);
    traced_t t = traced({ list, "max_time=60" });
    ASSERT_EQ(t.run.status, 0) << t.run.out;
    std::vector<double> switches;
    for (const std::string& line : lines_with(t.trace, "W gains "))
      if (line.find(" Stance") != std::string::npos)
        switches.push_back(time_of(line));
    ASSERT_GE(switches.size(), 2u);
    // one choice after a switch never switches again: at one moment at most
    // a switch, another action and a switch back
    for (size_t i = 2; i < switches.size(); i++)
      ASSERT_GT(switches[i] - switches[i - 2], 0.05) << "at " << switches[i];
  }
}

// The default list of each tree builds from the tree's talents and runs a
// thousand whole fights in tier-8 gear.
TEST(warrior_e2e, default_lists_of_the_three_trees_run_a_thousand_fights)
{
  struct row_t
  {
    const char* talents;  // empty: the example's own
    std::vector<const char*> actions;
  };
  const row_t rows[] = {
    { "",
      { "mortal_strike", "overpower", "rend", "bladestorm", "execute", "slam", "heroic_strike" } },
    { protection_talents, { "shield slam", "revenge", "devastate", "heroic_strike" } },
    { "talents=http://www.wowarmory.com/talent-calc.xml?cid=1&tal=0", { "melee_main_hand" } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.talents);
    std::vector<std::string> args = { source_dir + "/examples/warrior_arms_t8.quillbex",
                                      "iterations=1000", "seed=5" };
    if (*r.talents)
      args.push_back(r.talents);
    e2e_t h;
    auto run = h.run(args);
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* action : r.actions)
      EXPECT_GT(figure_after(run.out, std::string("    ") + action + " ", "Count"), 0)
        << action << "\n"
        << run.out;
  }
}

// Each example runs whole fights of its tree at a tier-8 warrior's damage,
// and a fixed seed with four worker threads prints the same report twice:
// the bleed that the first crit builds merges from every worker.
TEST(warrior_e2e, examples_run_and_repeat_with_worker_threads)
{
  for (const char* example : examples)
  {
    SCOPED_TRACE(example);
    std::vector<std::string> args = { source_dir + "/examples/" + example, "iterations=200",
                                      "threads=4", "seed=11" };
    e2e_t h;
    auto first = h.run(args);
    auto second = h.run(args);
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(without_timing(first.out), without_timing(second.out));
    static const std::regex bad_number(R"((^|[^A-Za-z_])-?(nan|inf)([^A-Za-z_]|$))",
                                       std::regex::icase);
    EXPECT_FALSE(std::regex_search(first.out, bad_number)) << first.out;
    double dps = figure_after(first.out, "Player=", "DPS");
    EXPECT_GT(dps, 4000) << first.out;
    EXPECT_LT(dps, 8000) << first.out;
    EXPECT_GT(figure_after(first.out, "    deep_wounds ", "TickCount"), 100) << first.out;
  }
}

// Deep Wounds is built on the first crit: a worker whose fights are too
// short for one has no record of it, and the merge still books every tick,
// so the actions' shares add up to the player's damage.
TEST(warrior_e2e, lazily_built_bleed_merges_from_every_worker)
{
  e2e_t h;
  auto run = h.run(lone_warrior({ "deep_wounds=3", "actions=auto_attack", "max_time=12",
                                  "iterations=100", "threads=4", "seed=9" }));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_GT(figure_after(run.out, "    deep_wounds ", "pDPS"), 0) << run.out;
  double dps = figure_after(run.out, "Player=", "DPS");
  double shares = figure_after(run.out, "    deep_wounds ", "pDPS") +
                  figure_after(run.out, "    melee_main_hand ", "pDPS");
  EXPECT_NEAR(shares, dps, 1.5) << run.out;
}
