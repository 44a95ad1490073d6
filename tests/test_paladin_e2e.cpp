// The paladin seen from outside: the real binary on option text.  The seal's
// strike, the strikes, the swing and the judgement worked out by hand from
// the weapon, the default list as a saved profile, what the trace shows,
// interrupts of the swing, the raid's paladin auras, the user errors, and
// whole fights of the example.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace
{
const std::string source_dir = QUILLBEX_SOURCE_DIR;
const std::string example = source_dir + "/examples/paladin_retribution_t8.quillbex";
const std::string two_hander = "main_hand=sword,weapon=sword2h_3.6speed_250dps";

// A paladin alone against a target of its level with no armour, no raid
// buffs (but those of `sim`) and no lag, holding a 3.6 s two-hander of 900
// damage.  Simulation options go before the paladin's keyword: after it the
// talent options of the same names ("sanctified_retribution",
// "swift_retribution") would take them.
std::vector<std::string> lone_paladin(std::vector<std::string> more,
                                      std::vector<std::string> sim = {})
{
  std::vector<std::string> args = { "optimal_raid=0", "target_level=80", "target_armor=0",
                                    "queue_lag=0", "gcd_lag=0" };
  args.insert(args.end(), sim.begin(), sim.end());
  args.push_back("paladin=P");
  args.push_back(two_hander);
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

const char* const every_action[] = { "crusader_strike",     "divine_storm", "hammer_of_wrath",
                                     "judgement",           "melee",        "righteous_vengeance",
                                     "seal_of_blood_attack" };
}  // namespace

// 1400 attack power and 900 weapon damage; each paladin attack adds 1.
//   Crusader Strike: 1 + 1.1 x (900 + 1400 / 14 x 3.3 normalised) = 1354,
//     x 1.15 for Sanctity of Battle 3 = 1557;
//   Divine Storm: the same 1354;
//   the seal's strike: 1 + 0.48 x (900 + 330) = 591;
//   the swing: 1 + 900 + 100 x 3.6 = 1261, a glance 3/4 of it;
//   the judgement: 0.11 x 1400 + 0.26 x (900 + 360) = 482.
// Crits deal double.  The paladin's abilities read no options: a condition
// on the judgement changes nothing.
TEST(paladin_e2e, hand_computed_seal_strikes_swing_and_judgement)
{
  e2e_t h;
  auto r = h.run(lone_paladin({ "enchant_attack_power=874", "crusader_strike=1", "divine_storm=1",
                                "sanctity_of_battle=3", "infinite_mana=1",
                                "actions=seal_of_blood/auto_attack/crusader_strike/divine_storm"
                                "/judgement,if=time>1000",
                                "log=1", "max_time=120", "seed=5", "output=out.txt" }));
  ASSERT_EQ(r.status, 0) << r.out;
  std::string trace = r.file("out.txt");
  EXPECT_EQ(lines_with(trace, "Attack Stats  power=1400 ").size(), 1u) << trace;
  expect_only(trace, "P crusader_strike hits",
              { "1557 physical damage (hit)", "3114 physical damage (crit)" });
  expect_only(trace, "P divine_storm hits",
              { "1354 physical damage (hit)", "2708 physical damage (crit)" });
  expect_only(trace, "P seal_of_blood_attack hits",
              { "591 holy damage (hit)", "1183 holy damage (crit)" });
  expect_only(trace, "P melee hits",
              { "1261 physical damage (hit)", "946 physical damage (glance)",
                "2522 physical damage (crit)" });
  expect_only(trace, "P judgement hits", { "482 holy damage (hit)", "963 holy damage (crit)" });
}

// The consumables, the seal, the swing, the item uses in slot order, then
// the cooldown and the strikes.
TEST(paladin_e2e, default_list_as_saved_profile)
{
  const struct
  {
    std::vector<std::string> options;
    const char* list;
  } rows[] = {
    { {},
      "flask,type=endless_rage/food,type=fish_feast/seal_of_blood/auto_attack/avenging_wrath"
      "/crusader_strike/hammer_of_wrath/judgement/divine_storm" },
    { { "trinket2=living_flame", "trinket1=mirror_of_truth" },
      "flask,type=endless_rage/food,type=fish_feast/seal_of_blood/auto_attack"
      "/use_item,name=living_flame/avenging_wrath/crusader_strike/hammer_of_wrath/judgement"
      "/divine_storm" },
  };
  for (const auto& row : rows)
  {
    e2e_t h;
    std::vector<std::string> args = { "paladin=P", two_hander, "crusader_strike=1",
                                      "divine_storm=1", "glyph_judgement=1" };
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.push_back("save_profiles=1");
    auto run = h.run(args);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string profile = run.file("save_P.quillbex");
    std::string list;
    for (const std::string& line : lines_with(profile, "actions"))
      list += line.substr(line.find('=') + 1);
    EXPECT_EQ(list, std::string(row.list)) << profile;
    // talents and glyphs given by option come back with the profile
    EXPECT_NE(profile.find("\ncrusader_strike=1\n"), std::string::npos) << profile;
    EXPECT_NE(profile.find("\ndivine_storm=1\n"), std::string::npos) << profile;
    EXPECT_NE(profile.find("\nglyph_judgement=1\n"), std::string::npos) << profile;
  }
}

// A saved paladin reads back to the same paladin.
TEST(paladin_e2e, saved_profile_reads_back_to_the_same_fight)
{
  e2e_t h;
  auto saved =
    h.run({ "paladin=P", two_hander, "crusader_strike=1", "divine_storm=1", "glyph_judgement=1",
            "vengeance=3", "save=p.quillbex", "iterations=20", "seed=7" });
  ASSERT_EQ(saved.status, 0) << saved.out;
  auto again = h.run({ "p.quillbex", "iterations=20", "seed=7" });
  ASSERT_EQ(again.status, 0) << again.out;
  // the same figures; the first run shows its list as the default one
  for (const char* figure : { "DPS=", "DPE=", "TotalEvents" })
    EXPECT_EQ(lines_with(again.out, figure), lines_with(saved.out, figure)) << figure;
  EXPECT_EQ(lines_with(saved.out, "Priorities:").size(), 1u);
}

// Weapon abilities from an empty hand and talent abilities without their
// talent are refused when the list is built.
TEST(paladin_e2e, user_errors_end_the_run_with_one_line)
{
  const struct
  {
    std::vector<std::string> args;
    const char* line;
  } rows[] = {
    { { "paladin=P" },
      "quillbex: Player P cannot use the auto_attack action with no main-hand weapon.\n" },
    { { "paladin=P", two_hander, "actions=crusader_strike" },
      "quillbex: Player P cannot use the crusader_strike action without the crusader_strike "
      "talent.\n" },
    { { "paladin=P", two_hander, "actions=divine_storm" },
      "quillbex: Player P cannot use the divine_storm action without the divine_storm talent.\n" },
    { { "paladin=P", "actions=judgement" },
      "quillbex: Player P cannot use the judgement action with no main-hand weapon.\n" },
    { { "paladin=P", "crusader_strike=1", "actions=crusader_strike" },
      "quillbex: Player P cannot use the crusader_strike action with no main-hand weapon.\n" },
    { { "paladin=P", "divine_storm=1", "actions=divine_storm" },
      "quillbex: Player P cannot use the divine_storm action with no main-hand weapon.\n" },
    { { "paladin=P", "level=40", "actions=hammer_of_wrath" },
      "P unable to find valid rank for hammer_of_wrath\n" },
  };
  for (const auto& row : rows)
  {
    e2e_t h;
    auto r = h.run(row.args);
    EXPECT_EQ(r.status, 1) << row.line << r.out;
    EXPECT_NE(r.out.find(row.line), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("DPS Ranking"), std::string::npos) << r.out;
  }
}

// Seal, buffs and procs in the trace: the seal before anything judges,
// Avenging Wrath for 20 s, Vengeance from the crits, the dot's ticks.
TEST(paladin_e2e, trace_shows_the_seal_buffs_and_procs)
{
  e2e_t h;
  auto r = h.run(
    lone_paladin({ "enchant_crit_rating=2000", "enchant_attack_power=2000", "crusader_strike=1",
                   "divine_storm=1", "vengeance=3", "righteous_vengeance=3", "log=1", "max_time=60",
                   "seed=3", "iterations=1", "output=out.txt" }));
  ASSERT_EQ(r.status, 0) << r.out;
  std::string trace = r.file("out.txt");
  std::vector<std::string> seal;
  for (const std::string& line : lines_with(trace, "P performs seal_of_blood"))
    if (line.size() >= 13 && line.compare(line.size() - 13, 13, "seal_of_blood") == 0)
      seal.push_back(line);
  ASSERT_EQ(seal.size(), 1u) << trace;
  std::vector<std::string> judgements = lines_with(trace, "P performs judgement");
  ASSERT_FALSE(judgements.empty()) << trace;
  EXPECT_LT(time_of(seal[0]), time_of(judgements[0]));
  EXPECT_LT(time_of(seal[0]), time_of(lines_with(trace, "P performs seal_of_blood_attack").at(0)));

  std::vector<std::string> gained = lines_with(trace, "P gains Avenging Wrath");
  std::vector<std::string> lost = lines_with(trace, "P loses Avenging Wrath");
  ASSERT_EQ(gained.size(), 1u) << trace;
  ASSERT_EQ(lost.size(), 1u) << trace;
  EXPECT_NEAR(time_of(lost[0]) - time_of(gained[0]), 20, 1e-6);

  EXPECT_GE(lines_with(trace, "P gains Vengeance").size(), 1u) << trace;
  EXPECT_GT(count_of(trace, "P righteous_vengeance ticks Fluffy Pillow"), 8) << trace;
}

// A movement drops the pending swing and keeps auto_attack unready; the
// swings start again once it ends.
TEST(paladin_e2e, movement_stops_the_swing_until_auto_attack_runs_again)
{
  e2e_t h;
  auto r = h.run(
    lone_paladin({ "actions=auto_attack", "raid_events=movement,first=10,cooldown=100,duration=5",
                   "log=1", "max_time=60", "iterations=1", "output=out.txt" }));
  ASSERT_EQ(r.status, 0) << r.out;
  std::string trace = r.file("out.txt");
  std::vector<std::string> swings = lines_with(trace, "P performs melee");
  ASSERT_GT(swings.size(), 4u) << trace;
  bool gap = false;
  for (size_t i = 1; i < swings.size(); i++)
  {
    double t0 = time_of(swings[i - 1]), t1 = time_of(swings[i]);
    EXPECT_FALSE(t1 > 10 && t1 < 15) << swings[i];
    if (t0 < 10 && t1 >= 15)
    {
      gap = true;
      EXPECT_NEAR(t1, 15 + 3.6, 0.15) << swings[i];
    }
    else
    {
      EXPECT_NEAR(t1 - t0, 3.6, 0.01) << swings[i];
    }
  }
  EXPECT_TRUE(gap) << trace;
  EXPECT_EQ(lines_with(trace, "P schedules execute for auto_attack").size(), 2u) << trace;
}

// The raid's paladin auras reach a paladin as anybody: Sanctified
// Retribution's 3% damage, Swift Retribution's 3% haste and Judgement of
// Wisdom's mana on hits.  The swing: 1 + 900 + 526 attack power / 14 x 3.6.
TEST(paladin_e2e, raid_auras_reach_the_paladin)
{
  auto melee_of = [](const std::vector<std::string>& sim) {
    e2e_t h;
    return h
      .run(lone_paladin(
        { "actions=auto_attack", "log=1", "max_time=30", "iterations=1", "output=out.txt" }, sim))
      .file("out.txt");
  };
  std::string plain = melee_of({});
  std::string sanctified = melee_of({ "sanctified_retribution=1" });
  std::string swift = melee_of({ "swift_retribution=1" });
  std::string wisdom = melee_of({ "judgement_of_wisdom=1" });
  EXPECT_GT(count_of(plain, "P melee hits Fluffy Pillow for 1036 physical damage (hit)"), 0)
    << plain;
  EXPECT_GT(count_of(sanctified, "P melee hits Fluffy Pillow for 1067 physical damage (hit)"), 0)
    << sanctified;
  for (const std::string* trace : { &plain, &swift })
  {
    std::vector<std::string> swings = lines_with(*trace, "P performs melee");
    ASSERT_GE(swings.size(), 2u) << *trace;
    EXPECT_NEAR(time_of(swings[1]) - time_of(swings[0]), trace == &swift ? 3.6 / 1.03 : 3.6, 0.01);
  }
  EXPECT_EQ(count_of(plain, "from judgement_of_wisdom"), 0);
  EXPECT_GT(count_of(wisdom, "from judgement_of_wisdom"), 0) << wisdom;
}

// The default list of a retribution paladin with its talents and a
// two-hander runs a thousand fights; every attack shows in the report.
TEST(paladin_e2e, example_runs_a_thousand_fights_with_every_attack)
{
  e2e_t h;
  auto r = h.run({ example, "iterations=1000", "threads=2", "max_time=100" });
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // a number printed as "nan" or "inf", not a word such as "pyrite_infuser"
  static const std::regex bad_number(R"((^|[^A-Za-z_])-?(nan|inf)([^A-Za-z_]|$))");
  EXPECT_FALSE(std::regex_search(r.out, bad_number)) << r.out;
  for (const char* action : every_action)
    EXPECT_EQ(lines_with(r.out, std::string("    ") + action + " ").size(), 1u) << action << r.out;
  EXPECT_NE(r.out.find("judgements_of_the_wise="), std::string::npos) << r.out;
}

// Four threads from a fixed seed give the same report twice, with the
// actions the paladin builds during a fight merged from every thread.
TEST(paladin_e2e, four_threads_repeat_and_merge_the_records_built_in_a_fight)
{
  e2e_t h;
  std::vector<std::string> args = { example, "iterations=200", "threads=4", "seed=42",
                                    "max_time=120" };
  auto first = h.run(args);
  auto second = h.run(args);
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(without_timing(first.out), without_timing(second.out));
  for (const char* action : { "righteous_vengeance", "seal_of_blood_attack" })
    EXPECT_EQ(lines_with(first.out, std::string("    ") + action + " ").size(), 1u) << action;
}

// Every keyword of the paladin in one list runs whole fights; the martyr's
// seal is the Seal of Blood under its own name.
TEST(paladin_e2e, every_keyword_runs_whole_fights)
{
  e2e_t h;
  auto r = h.run(lone_paladin({ "crusader_strike=1", "divine_storm=1", "vengeance=3",
                                "righteous_vengeance=3", "infinite_mana=1",
                                "actions=seal_of_the_martyr/auto_attack/avenging_wrath"
                                "/crusader_strike/hammer_of_wrath/judgement/divine_storm",
                                "iterations=50", "threads=2" }));
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* action : every_action)
    EXPECT_EQ(lines_with(r.out, std::string("    ") + action + " ").size(), 1u) << action << r.out;
  EXPECT_EQ(r.out.find("seal_of_the_martyr"), r.out.rfind("seal_of_the_martyr")) << r.out;

  auto trace = h.run(lone_paladin({ "actions=seal_of_the_martyr/judgement", "log=1", "max_time=20",
                                    "iterations=1", "output=out.txt" }));
  ASSERT_EQ(trace.status, 0) << trace.out;
  EXPECT_EQ(lines_with(trace.file("out.txt"), "P performs seal_of_blood").size(), 1u);
  EXPECT_GT(lines_with(trace.file("out.txt"), "P performs judgement").size(), 1u);
}
