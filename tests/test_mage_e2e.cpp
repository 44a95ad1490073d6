// The mage seen from outside: the real binary on option text.  Damage
// worked out by hand from the rank tables, the user errors of the mage's
// actions and options, the glyph report, the armours in one list, and
// whole fights of the three trees.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// A mage alone against a target of its level, no raid buffs, no armour.
std::vector<std::string> lone_mage(std::vector<std::string> more)
{
  // The shared options come first and the caller's are appended, so a caller can give one of them
  // again: the fire_ball test below adds target_level=83 after the target_level=80 here and
  // expects the lower damage of the later value.
  std::vector<std::string> args = { "optimal_raid=0", "target_level=80", "mage=M", "armor_type=" };
  args.insert(args.end(), more.begin(), more.end());
  return args;
}
}  // namespace

// The rank's midpoint (888 to 1132), half again on a crit, less 2% per
// level the target stands above the mage.
TEST(mage_e2e, lone_fire_ball_deals_the_rank_midpoint_less_the_level_floor)
{
  struct row_t
  {
    const char* target_level;
    const char* hit;
    const char* crit;
  };
  // Worked out: (888 + 1132) / 2 = 1010, and 1010 * 1.5 = 1515 on a crit. At level 83 the target
  // stands three levels higher, so 6% is lost: 1010 * 0.94 = 949.4, logged as 949, and 949.4 * 1.5
  // = 1424.1, logged as 1424.
  const row_t rows[] = {
    { "target_level=80", "for 1010 fire damage (hit)", "for 1515 fire damage (crit)" },
    { "target_level=83", "for 949 fire damage (hit)", "for 1424 fire damage (crit)" },
  };
  for (const row_t& r : rows)
  {
    e2e_t h;
    auto run = h.run(lone_mage({ "actions=fire_ball", r.target_level, "log=1", "max_time=100",
                                 "seed=42", "output=out.txt" }));
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> hits = lines_with(run.file("out.txt"), "M fire_ball hits");
    // The loop below would pass on an empty list, so a minimum number of hits is demanded first.
    ASSERT_GE(hits.size(), 5u) << run.file("out.txt");
    int plain = 0;
    for (const std::string& line : hits)
    {
      // A line must carry one of the two exact amounts; any other damage fails. Plain hits are
      // also counted, because a trace of crits alone would leave the first figure untested.
      bool is_hit = line.find(r.hit) != std::string::npos;
      EXPECT_TRUE(is_hit || line.find(r.crit) != std::string::npos) << line;
      plain += is_hit;
    }
    EXPECT_GT(plain, 0);
  }
}

// Without the mend the two armours would take turns at one instant for ever.
TEST(mage_e2e, two_armors_in_one_list_are_put_on_once_each)
{
  e2e_t h;
  auto r = h.run({ "mage=M", "actions=mage_armor/molten_armor/fire_ball", "log=1", "max_time=60",
                   "seed=42", "output=out.txt" });
  ASSERT_EQ(r.status, 0) << r.out;
  std::string trace = r.file("out.txt");
  // Both armours stand ahead of fire_ball in the list. If putting on one made the other ready
  // again, the list would not get down to fire_ball, which is why its casts are counted too.
  EXPECT_EQ(count_of(trace, "M performs mage_armor"), 1) << trace;
  EXPECT_EQ(count_of(trace, "M performs molten_armor"), 1);
  EXPECT_GE(count_of(trace, "M performs fire_ball"), 5);

  // and every fight of a longer run does the same, in normal time
  auto many = h.run(
    { "mage=M", "actions=mage_armor/molten_armor/fire_ball", "max_time=300", "iterations=50" });
  // This run asks for no log, so its exit status is the only evidence looked at.
  ASSERT_EQ(many.status, 0) << many.out;
}

// Each row adds its options to one short base run and lists the texts its error must hold. Rows
// for a missing talent leave the talent out; rows about a later check, such as a bad focus_magic
// target, give it so that the run gets that far.
TEST(mage_e2e, user_errors_of_mage_actions_end_the_run)
{
  struct row_t
  {
    std::vector<std::string> args;
    std::vector<std::string> message;
  };
  const row_t rows[] = {
    { { "presence_of_mind=1", "actions=presence_of_mind,foo,bar=1" },
      { "quillbex: Player M has unknown action 'foo' after presence_of_mind; docs/reference.md" } },
    { { "presence_of_mind=1", "actions=presence_of_mind" },
      { "quillbex: The presence_of_mind action must be coupled with a second action." } },
    { { "actions=arcane_barrage" },
      { "quillbex: ", "arcane_barrage action", "arcane_barrage talent" } },
    { { "actions=arcane_power" }, { "quillbex: ", "arcane_power action", "arcane_power talent" } },
    { { "actions=presence_of_mind,arcane_blast" },
      { "quillbex: ", "presence_of_mind action", "presence_of_mind talent" } },
    { { "actions=slow" }, { "quillbex: ", "slow action", "slow talent" } },
    { { "actions=pyroblast" }, { "quillbex: ", "pyroblast action", "pyroblast talent" } },
    { { "actions=living_bomb" }, { "quillbex: ", "living_bomb action", "living_bomb talent" } },
    { { "actions=combustion" }, { "quillbex: ", "combustion action", "combustion talent" } },
    { { "actions=icy_veins" }, { "quillbex: ", "icy_veins action", "icy_veins talent" } },
    { { "actions=cold_snap" }, { "quillbex: ", "cold_snap action", "cold_snap talent" } },
    { { "actions=focus_magic" }, { "quillbex: ", "focus_magic action", "focus_magic talent" } },
    { { "actions=water_elemental" },
      { "quillbex: ", "water_elemental action", "summon_water_elemental talent" } },
    { { "actions=scorch,debuff=1" }, { "quillbex: ", "scorch", "improved_scorch talent" } },
    { { "actions=choose_rotation,cooldown=0.5" },
      { "quillbex: choose_rotation cannot have cooldown less than 1.0sec" } },
    { { "actions=mana_gem,min=0,max=0" }, { "quillbex: ", "mana_gem", "max > 0 && trigger > 0" } },
    { { "focus_magic=1", "actions=focus_magic,target=Nobody" },
      { "quillbex: ", "Nobody", "focus_magic_target != 0" } },
    { { "focus_magic=1", "actions=focus_magic,target=M" },
      { "quillbex: ", "focus_magic_target != p" } },
    { { "armor_type=cloth", "actions=fire_ball" },
      { "quillbex: Unknown armor type 'cloth' for player M\n" } },
    { { "actions=arcane_blast,ap_burn=1" }, { "'ap_burn' has been deprecated", "'arcane_power'" } },
    { { "actions=arcane_blast,bogus=1" },
      { "action_t: arcane_blast: Unable to parse options str 'bogus=1'." } },
    { { "improved_fire_ball=-1", "actions=fire_ball" },
      { "quillbex: Talent 'improved_fire_ball' cannot have the negative rank '-1'.\n" } },
    { { "winters_grasp=-3", "actions=fire_ball" },
      { "quillbex: Talent 'winters_grasp' cannot have the negative rank '-3'.\n" } },
  };
  for (const row_t& r : rows)
  {
    // The last option labels a failure, so a row's args must not be empty. Three rows end in
    // actions=fire_ball and are told apart by their expected message.
    SCOPED_TRACE(r.args.back());
    // The player is named first because the row's options that follow, such as talents and
    // armor_type, are meant for M.
    std::vector<std::string> args = { "mage=M", "max_time=10", "iterations=1" };
    args.insert(args.end(), r.args.begin(), r.args.end());
    expect_user_error(args, r.message);
  }
}

TEST(mage_e2e, unknown_glyphs_are_reported_once_by_the_first_simulation)
{
  e2e_t h;
  // The names are split by commas and a slash, with an empty item between two commas, and none of
  // this may be reported.
  auto known = h.run({ "mage=M", "glyphs=arcane_power,,fire_ball/mana_gem", "actions=fire_ball",
                       "max_time=10", "iterations=4", "threads=2" });
  EXPECT_EQ(known.status, 0) << known.out;
  EXPECT_EQ(known.out.find("unrecognized glyph"), std::string::npos) << known.out;

  // Glyph names are matched by case: Fire_ball is reported while fire_ball above is not. The run
  // still has to end with status 0, so an unknown glyph does not stop it.
  auto unknown = h.run({ "mage=M", "glyphs=Fire_ball/frostfire", "actions=fire_ball", "max_time=10",
                         "iterations=4", "threads=2" });
  EXPECT_EQ(unknown.status, 0) << unknown.out;
  EXPECT_EQ(count_of(unknown.out, "quillbex: Player M has unrecognized glyph Fire_ball; "
                                  "docs/reference.md lists the glyph names.\n"),
            1)
    << unknown.out;
  // The shorter text is counted as well, so a second report in other words, or one about
  // frostfire, would show up here.
  EXPECT_EQ(count_of(unknown.out, "unrecognized glyph"), 1);
}

TEST(mage_e2e, default_list_runs_whole_fights_for_each_tree)
{
  struct row_t
  {
    const char* tree;
    std::vector<std::string> talents;
  };
  const row_t rows[] = {
    { "arcane",
      { "arcane_empowerment=3", "arcane_power=1", "arcane_barrage=1", "missile_barrage=5",
        "arcane_flows=2", "presence_of_mind=1", "arcane_concentration=5", "arcane_potency=2",
        "incanters_absorption=3", "focus_magic=1", "spell_power=2", "torment_the_weak=3" } },
    { "fire",
      { "ignite=5", "hot_streak=3", "pyroblast=1", "living_bomb=1", "empowered_fire=5",
        "critical_mass=3", "combustion=1", "presence_of_mind=1", "improved_scorch=3",
        "master_of_elements=3", "burnout=5", "arcane_concentration=5", "arcane_potency=2",
        "molten_fury=2", "playing_with_fire=3" } },
    { "frost",
      { "empowered_frost_bolt=2", "water_elemental=1", "improved_water_elemental=3", "cold_snap=1",
        "fingers_of_frost=2", "brain_freeze=3", "shatter=3", "winters_chill=3", "frostbite=3",
        "ice_shards=3", "piercing_ice=3", "precision=3" } },
  };
  for (const row_t& r : rows)
  {
    // No action list and no armour are given, so the program has to choose both by itself.
    std::vector<std::string> args = { "mage=M" };
    args.insert(args.end(), r.talents.begin(), r.talents.end());
    for (const char* more : { "max_time=300", "iterations=40", "threads=2", "save=m.txt" })
      args.push_back(more);
    e2e_t h;
    auto run = h.run(args);
    SCOPED_TRACE(r.tree);
    ASSERT_EQ(run.status, 0) << run.out;
    // The tree shown beside the name has to follow from the talents alone, since no option states
    // it.
    EXPECT_NE(run.out.find(std::string("Player=M (") + r.tree + ")"), std::string::npos) << run.out;
    std::string profile = run.file("m.txt");
    // The line breaks on both sides make this match a whole line of the saved profile, not the
    // start of a longer value.
    EXPECT_NE(profile.find("\narmor_type=molten\n"), std::string::npos) << profile;
  }
}

TEST(mage_e2e, mirror_images_cast_thirty_six_spells_per_summon)
{
  e2e_t h;
  // one summon: its cooldown (180 s) outlasts the fight
  auto r = h.run(lone_mage(
    { "actions=mirror_image/fire_ball", "log=1", "max_time=60", "seed=42", "output=out.txt" }));
  ASSERT_EQ(r.status, 0) << r.out;
  std::string trace = r.file("out.txt");
  // The counts fit three images with eight bolts and four blasts each: 3 * 8 = 24 and 3 * 4 = 12,
  // together 36. The trace gives all images one name, so they are counted together.
  EXPECT_EQ(count_of(trace, "M_mirror_image performs mirror_blast"), 12) << trace;
  EXPECT_EQ(count_of(trace, "M_mirror_image performs mirror_bolt"), 24);
  EXPECT_EQ(count_of(trace, "M summons M_mirror_image."), 1);
  EXPECT_EQ(count_of(trace, "M dismisses M_mirror_image"), 1);
}

// Smoothed fights stand for the plain ones: a smoothed fire mage gets as
// many Hot Streaks and deals the same damage, within the runs' error.
TEST(mage_e2e, a_smoothed_fire_mage_fights_as_a_plain_one)
{
  // Runs the example profile with the extra options and returns its DPS and its Hot Streak count.
  // The checks inside are EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  auto figures = [](const std::vector<std::string>& more) {
    std::vector<std::string> args = { std::string(QUILLBEX_SOURCE_DIR) +
                                        "/examples/mage_fire_t8.quillbex",
                                      "iterations=2000", "threads=4", "seed=1" };
    args.insert(args.end(), more.begin(), more.end());
    e2e_t h;
    run_result_t r = h.run(args);
    EXPECT_EQ(r.status, 0) << r.out;
    // The search for DPS= starts at the player's own line, so an earlier figure with the same
    // label is passed over.
    size_t dps = r.out.find("DPS=", r.out.find("\nPlayer="));
    size_t streaks = r.out.find("hot_streak_pyroblast=");
    EXPECT_NE(dps, std::string::npos);
    EXPECT_NE(streaks, std::string::npos);
    // The offsets 4 and 21 are the lengths of "DPS=" and "hot_streak_pyroblast=", and std::stod
    // stops at the first character that cannot belong to the number. A renamed label needs its
    // offset changed too.
    return std::make_pair(std::stod(r.out.substr(dps + 4)), std::stod(r.out.substr(streaks + 21)));
  };
  auto [plain_dps, plain_streaks] = figures({});
  auto [smooth_dps, smooth_streaks] = figures({ "smooth_rng=1", "deterministic_roll=1" });
  // Both margins are shares of the plain run's figure: 5% for the streaks and 1% for the damage.
  EXPECT_NEAR(smooth_streaks, plain_streaks, 0.05 * plain_streaks);
  EXPECT_NEAR(smooth_dps, plain_dps, 0.01 * plain_dps);
}
