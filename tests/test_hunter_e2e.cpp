// The hunter seen from outside: the real binary on option text.  Damage
// worked out by hand from the rank tables and the weapon, the ranged haste
// of Improved Aspect of the Hawk, Kill Command's charges, the user errors
// of the hunter's actions, pets and options, the aspect and summon mends,
// the examples of the three trees, and their reports with worker threads.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string source_dir = QUILLBEX_SOURCE_DIR;

// A level-80 hunter with a 3.0 s bow of 150 dps (450 damage a swing) alone
// against a target of its level with no armour and no raid buffs.  Its
// attack power is 150 base plus 177 agility: 327.
std::vector<std::string> lone_hunter(std::vector<std::string> more)
{
  std::vector<std::string> args = { "optimal_raid=0", "target_level=80", "target_armor=0",
                                    "hunter=H", "ranged=bow,weapon=bow_3.0speed_150dps" };
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

const char* const examples[] = { "hunter_beast_mastery_t8.quillbex",
                                 "hunter_marksmanship_t8.quillbex", "hunter_survival_t8.quillbex" };
}  // namespace

// Every hit of a shot deals the same amount while ranges average; a crit
// doubles it.
TEST(hunter_e2e, shots_deal_their_rank_weapon_and_attack_power_damage)
{
  struct row_t
  {
    const char* actions;
    const char* line;  // "H <action> hits"
    double hit;
  };
  const row_t rows[] = {
    // 252 + 450 x 2.8 / 3.0 + 0.1 x 327 + 10 ammunition per second x 2.8
    { "steady_shot", "H steady_shot hits", 252 + 420 + 32.7 + 28 },
    // 492 + 0.15 x 327: no weapon, no ammunition
    { "arcane_shot", "H arcane_shot hits", 492 + 49.05 },
    // 1 + 450 + 327 x 3.0 / 14 + 10 x 3.0
    { "auto_shot", "H ranged hits", 1 + 450 + 327 * 3.0 / 14 + 30 },
    // 408 + 450 + 327 x 2.8 / 14 + 10 x 2.8, from the normalised speed
    { "aimed_shot", "H aimed_shot hits", 408 + 450 + 327 * 2.8 / 14 + 28 },
    // 650 + 2 x (450 + 327 x 2.8 / 14) + 0.4 x 327 + 2 x 10 x 2.8, once
    // Steady Shots have brought the target below a fifth of its health
    { "kill_shot/steady_shot", "H kill_shot hits", 650 + 2 * (450 + 327 * 0.2) + 0.4 * 327 + 56 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.actions);
    e2e_t h;
    auto run = h.run(lone_hunter({ "ammo_dps=10", "aimed_shot=1", "target_health=40000",
                                   "infinite_mana=1", std::string("actions=") + r.actions, "log=1",
                                   "max_time=300", "seed=3", "output=out.txt" }));
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    std::vector<std::string> hits = lines_with(trace, r.line);
    ASSERT_GE(hits.size(), 2u) << trace;
    for (const std::string& line : hits)
    {
      bool crit = line.find("(crit)") != std::string::npos;
      EXPECT_NEAR(damage_of(line), crit ? 2 * r.hit : r.hit, 0.5) << line;
    }
  }
}

// A sting of 5 ticks (7 with the glyph) of 242 + 4% of attack power,
// raised a tenth per rank of Improved Stings.
TEST(hunter_e2e, serpent_sting_ticks_its_rank_damage)
{
  struct row_t
  {
    std::vector<std::string> more;
    int ticks;
    double tick;
  };
  const row_t rows[] = {
    { {}, 5, 242 + 0.04 * 327 },
    { { "glyphs=serpent_sting" }, 7, 242 + 0.04 * 327 },
    { { "improved_stings=3" }, 5, (242 + 0.04 * 327) * 1.3 },
  };
  for (const row_t& r : rows)
  {
    e2e_t h;
    std::vector<std::string> more = r.more;
    for (const char* word :
         { "actions=serpent_sting", "log=1", "max_time=40", "seed=1", "output=out.txt" })
      more.push_back(word);
    auto run = h.run(lone_hunter(more));
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    std::vector<std::string> ticks = lines_with(trace, "H serpent_sting ticks");
    ASSERT_GE(ticks.size(), (size_t)r.ticks) << trace;
    for (const std::string& line : ticks)
      EXPECT_NEAR(damage_of(line), r.tick, 0.5) << line;
    // the first sting's ticks come 3 s apart and the next cast waits for the last
    std::vector<std::string> casts = lines_with(trace, "H performs serpent_sting");
    ASSERT_GE(casts.size(), 2u);
    double first = std::atof(casts[0].c_str()), second = std::atof(casts[1].c_str());
    EXPECT_NEAR(second - first, 3.0 * r.ticks, 0.3) << casts[1];
  }
}

// The ranged swing of a 3.0 s bow takes 3.0 / 1.15 with the quiver; a proc
// of Improved Aspect of the Hawk (5 ranks, 15%, and 6% more with the glyph)
// shortens it to 3.0 / 1.15 / 1.21, and only in Aspect of the Hawk.
TEST(hunter_e2e, improved_aspect_of_the_hawk_hastens_the_swing_in_hawk_only)
{
  for (const char* aspect : { "aspect", "aspect,viper_start=101,viper_stop=101" })
  {
    SCOPED_TRACE(aspect);
    e2e_t h;
    auto run = h.run(lone_hunter({ "improved_aspect_of_the_hawk=5", "glyphs=the_hawk",
                                   std::string("actions=") + aspect + "/auto_shot", "log=1",
                                   "max_time=200", "seed=7", "output=out.txt" }));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("unrecognized glyph"), std::string::npos) << run.out;
    std::vector<std::string> swings = lines_with(run.file("out.txt"), "H performs ranged");
    ASSERT_GE(swings.size(), 60u);
    std::map<long, int> intervals;  // hundredths of a second
    for (size_t i = 1; i < swings.size(); i++)
      intervals[std::lround(100 *
                            (std::atof(swings[i].c_str()) - std::atof(swings[i - 1].c_str())))]++;
    // the trace prints hundredths, so an interval reads within 0.01 s of its length
    auto near = [&](long hundredths) {
      return intervals[hundredths - 1] + intervals[hundredths] + intervals[hundredths + 1];
    };
    bool hawk = std::string(aspect) == "aspect";
    EXPECT_GT(near(261), 0);
    if (hawk)
    {
      EXPECT_GT(near(216), 0);
    }
    else
    {
      EXPECT_EQ(near(261), (int)swings.size() - 1);
    }
  }
}

// With three charges the pet's next special attacks deal 1.6, 1.4 and 1.2
// times as much, and a miss or dodge spends a charge too.
TEST(hunter_e2e, kill_command_charges_raise_three_special_attacks)
{
  e2e_t h;
  auto run = h.run(
    lone_hunter({ "pet=cat", "actions=claw", "active=owner", "actions=summon_pet/kill_command",
                  "log=1", "max_time=40", "seed=2", "output=out.txt" }));
  ASSERT_EQ(run.status, 0) << run.out;
  std::string trace = run.file("out.txt");
  EXPECT_GE(count_of(trace, "H_cat loses Kill Command"), 1);

  // each claw ends in a hit, a crit or an avoidance line, in order; the
  // claws between the first Kill Command and the next one count
  std::vector<std::string> claws;
  bool charged = false;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);)
  {
    if (line.find("H_cat gains Kill Command") != std::string::npos)
    {
      if (charged)
        break;
      charged = true;
    }
    else if (charged && (line.find("H_cat claw hits") != std::string::npos ||
                         line.find("avoids claw") != std::string::npos))
      claws.push_back(line);
  }
  ASSERT_GE(claws.size(), 6u) << trace;
  double base = -1;
  for (size_t i = 3; i < claws.size(); i++)
    if (claws[i].find("(hit)") != std::string::npos)
      base = damage_of(claws[i]);
  ASSERT_GT(base, 143);
  for (int i = 0; i < 3; i++)
  {
    if (claws[i].find("(hit)") == std::string::npos)
      continue;
    EXPECT_NEAR(damage_of(claws[i]), base * (1.6 - 0.2 * i), 1.0) << claws[i];
  }
}

TEST(hunter_e2e, user_errors_of_hunter_actions_pets_and_options_end_the_run)
{
  struct row_t
  {
    std::vector<std::string> args;
    std::vector<std::string> message;
  };
  const std::string bow = "ranged=bow,weapon=bow_3.0speed_150dps";
  const row_t rows[] = {
    { { "actions=auto_shot" },
      { "quillbex: Player H cannot use the auto_shot action with no ranged weapon.\n" } },
    { { "actions=steady_shot" }, { "quillbex: ", "steady_shot action with no ranged weapon" } },
    { { "actions=arcane_shot" }, { "quillbex: ", "arcane_shot action with no ranged weapon" } },
    { { "actions=multi_shot" }, { "quillbex: ", "multi_shot action with no ranged weapon" } },
    { { "actions=kill_shot" }, { "quillbex: ", "kill_shot action with no ranged weapon" } },
    { { "explosive_shot=1", "actions=explosive_shot" },
      { "quillbex: ", "explosive_shot action with no ranged weapon" } },
    { { bow, "actions=aimed_shot" }, { "quillbex: ", "aimed_shot action", "aimed_shot talent" } },
    { { bow, "actions=bestial_wrath" }, { "bestial_wrath action", "bestial_wrath talent" } },
    { { bow, "actions=black_arrow" }, { "black_arrow action", "black_arrow talent" } },
    { { bow, "actions=chimera_shot" }, { "chimera_shot action", "chimera_shot talent" } },
    { { bow, "actions=explosive_shot" }, { "explosive_shot action", "explosive_shot talent" } },
    { { bow, "actions=readiness" }, { "readiness action", "readiness talent" } },
    { { bow, "actions=scatter_shot" }, { "scatter_shot action", "scatter_shot talent" } },
    { { bow, "actions=silencing_shot" }, { "silencing_shot action", "silencing_shot talent" } },
    { { bow, "actions=trueshot_aura" }, { "trueshot_aura action", "trueshot_aura talent" } },
    { { bow, "actions=summon_pet,bear" },
      { "quillbex: Player H cannot summon pet 'bear': it has no pet of that name.\n" } },
    { { bow, "summon_pet=imp", "actions=summon_pet" }, { "quillbex: ", "'imp'" } },
    { { bow, "pet=cat", "active=owner", "actions=summon_pet,wolf" }, { "quillbex: ", "'wolf'" } },
    { { bow, "pet=bear" }, { "quillbex: Pet bear is not yet supported.\n" } },
    { { bow, "pet=chimera" }, { "quillbex: Pet chimera is not yet supported.\n" } },
    { { bow, "pet=dragon" }, { "quillbex: " } },
    { { bow, "pet=wolf", "rabid=0" }, { "quillbex: ", "rabid action", "rabid talent" } },
    { { bow, "pet=cat", "actions=furious_howl" },
      { "quillbex: Pet H_cat cannot use the furious_howl action: only a wolf has it.\n" } },
    { { bow, "pet=wind_serpent", "actions=rake" }, { "quillbex: ", "rake", "cat" } },
    { { bow, "quiver_haste=1.2" }, { "quillbex: option 'quiver_haste' has been deprecated.\n" } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.args.back());
    std::vector<std::string> args = { "hunter=H", "max_time=10", "iterations=1" };
    args.insert(args.end(), r.args.begin(), r.args.end());
    expect_user_error(args, r.message);
  }
}

TEST(hunter_e2e, unknown_glyphs_are_reported_once_and_known_ones_in_any_separators)
{
  e2e_t h;
  auto known = h.run(lone_hunter({ "glyphs=steady_shot/kill_shot,,rapid_fire,the_hawk",
                                   "max_time=10", "iterations=4", "threads=2" }));
  EXPECT_EQ(known.status, 0) << known.out;
  EXPECT_EQ(known.out.find("unrecognized glyph"), std::string::npos) << known.out;

  auto unknown =
    h.run(lone_hunter({ "glyphs=Steady_shot/volley", "max_time=10", "iterations=4", "threads=2" }));
  EXPECT_EQ(unknown.status, 0) << unknown.out;
  EXPECT_EQ(count_of(unknown.out, "quillbex: Player H has unrecognized glyph Steady_shot; "
                                  "docs/reference.md lists the glyph names.\n"),
            1)
    << unknown.out;
  EXPECT_EQ(count_of(unknown.out, "unrecognized glyph"), 2);
}

// Without the mend the aspects would switch back and forth at one instant
// until the runaway guard ended the run.
TEST(hunter_e2e, aspects_that_undo_each_other_switch_once_per_choice)
{
  const char* lists[] = {
    "actions=aspect,viper_start=101,viper_stop=-1/steady_shot",
    "actions=aspect,hawk_always=1/aspect,viper_start=101/steady_shot",
    "actions=aspect,viper_start=30,viper_stop=25/steady_shot",
  };
  for (const char* list : lists)
  {
    SCOPED_TRACE(list);
    e2e_t h;
    auto run = h.run(lone_hunter({ list, "log=1", "max_time=60", "seed=3", "output=out.txt" }));
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    int switches = count_of(trace, "H performs Aspect of the");
    int shots = count_of(trace, "H performs steady_shot");
    EXPECT_GE(shots, 20) << trace.substr(0, 3000);
    EXPECT_GE(switches, 1);
    EXPECT_LE(switches, shots + 1);
  }
}

// A hunter given only a cat summons it with the default list; the one
// without pets gets five and calls the wolf.
TEST(hunter_e2e, default_list_summons_the_pet_the_hunter_has)
{
  struct row_t
  {
    std::vector<std::string> more;
    const char* summoned;
  };
  const row_t rows[] = {
    { { "pet=cat" }, "H summons H_cat." },
    { {}, "H summons H_wolf." },
    { { "summon_pet=raptor" }, "H summons H_raptor." },
    { { "pet=devilsaur", "active=owner", "pet=wind_serpent" }, "H summons H_devilsaur." },
  };
  for (const row_t& r : rows)
  {
    e2e_t h;
    std::vector<std::string> more = { "log=1", "max_time=60", "seed=2", "output=out.txt" };
    more.insert(more.end(), r.more.begin(), r.more.end());
    auto run = h.run(lone_hunter(more));
    SCOPED_TRACE(r.summoned);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    EXPECT_EQ(count_of(trace, " summons "), 1) << trace.substr(0, 2000);
    EXPECT_EQ(count_of(trace, r.summoned), 1);
    EXPECT_GE(count_of(trace, "H performs steady_shot"), 10);
  }
}

// Each example runs whole fights of its tree at a tier-8 hunter's damage,
// and a fixed seed with four worker threads prints the same report twice.
TEST(hunter_e2e, examples_run_and_repeat_with_worker_threads)
{
  for (const char* example : examples)
  {
    SCOPED_TRACE(example);
    std::vector<std::string> args = { source_dir + "/examples/" + example, "iterations=200",
                                      "max_time=120", "threads=4", "seed=11" };
    e2e_t h;
    auto first = h.run(args);
    auto second = h.run(args);
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(without_timing(first.out), without_timing(second.out));
    // a number printed as "nan" or "inf", not a word such as "pyrite_infuser"
    static const std::regex bad_number(R"((^|[^A-Za-z_])-?(nan|inf)([^A-Za-z_]|$))",
                                       std::regex::icase);
    EXPECT_FALSE(std::regex_search(first.out, bad_number)) << first.out;
    double dps = figure_after(first.out, "Player=", "DPS");
    EXPECT_GT(dps, 4000) << first.out;
    EXPECT_LT(dps, 8000) << first.out;
  }
}

// Each example ends back on its hunter after the pet's block, so an option
// given after the file is the hunter's, as the saved profile shows.
TEST(hunter_e2e, an_option_after_an_example_goes_to_the_hunter_not_its_pet)
{
  const char* const hunters[] = { "Beast_Mastery_T8", "Marksmanship_T8", "Survival_T8" };
  for (size_t i = 0; i < std::size(examples); i++)
  {
    SCOPED_TRACE(examples[i]);
    e2e_t h;
    auto run = h.run({ source_dir + "/examples/" + examples[i], "level=70", "save_profiles=1" });
    ASSERT_EQ(run.status, 0) << run.out;
    std::string profile = run.file(std::string("save_") + hunters[i] + ".quillbex");
    EXPECT_NE(profile.find("\nlevel=70\n"), std::string::npos) << profile;
  }
}

// Wild Quiver's shot is built on its first proc: a worker that never had
// one has no record of it, and the merge must still count every shot.
TEST(hunter_e2e, lazily_built_shots_merge_from_every_worker)
{
  e2e_t h;
  auto run = h.run(lone_hunter({ "wild_quiver=3", "actions=auto_shot/steady_shot", "max_time=6",
                                 "iterations=12", "threads=4", "seed=5" }));
  ASSERT_EQ(run.status, 0) << run.out;
  double procs = figure_after(run.out, "wild_quiver=", "wild_quiver");
  double shots = figure_after(run.out, "wild_quiver ", "Count");
  ASSERT_GT(procs, 0) << run.out;
  EXPECT_NEAR(shots, procs, 0.051) << run.out;
}

// The trace of each tree shows its procs, charges and the pet's attacks.
TEST(hunter_e2e, trace_shows_the_procs_of_each_tree)
{
  struct row_t
  {
    const char* example;
    std::vector<std::string> lines;
    const char* more;  // one more option, given before the example
  };
  const row_t rows[] = {
    { "hunter_beast_mastery_t8.quillbex",
      { "performs bestial_wrath", "_wolf gains Kill Command", "_wolf loses Kill Command",
        "_wolf gains Frenzy", "_wolf performs bite", "gains Ferocious Inspiration",
        "gains Furious Howl", "gains Cobra Strikes" },
      "ferocious_inspiration=0" },
    { "hunter_marksmanship_t8.quillbex",
      { "performs wild_quiver", "piercing_shots ticks", "performs chimera_serpent",
        "_cat performs claw", "_cat performs rake" },
      "seed=4" },
    { "hunter_survival_t8.quillbex",
      { "gains Lock and Load", "loses Lock and Load", "gains Expose Weakness",
        "gains Master Tactician", "explosive_shot hits", "_wind_serpent performs bite",
        "_wind_serpent performs lightning_breath" },
      "seed=4" },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.example);
    e2e_t h;
    // without the raid's switch the pet's crits give the raid Ferocious
    // Inspiration; after the example the name would be the hunter's talent
    auto run = h.run({ r.more, source_dir + "/examples/" + r.example, "log=1", "max_time=300",
                       "seed=4", "output=out.txt" });
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    for (const std::string& line : r.lines)
      EXPECT_NE(trace.find(line), std::string::npos) << line;
  }
}

// Improved Steady Shot is up part of the fight but writes no "gains" or
// "loses" line of its own.
TEST(hunter_e2e, improved_steady_shot_writes_no_trace_line)
{
  e2e_t h;
  auto run = h.run({ source_dir + "/examples/hunter_marksmanship_t8.quillbex", "log=1",
                     "max_time=300", "seed=4", "output=out.txt" });
  ASSERT_EQ(run.status, 0) << run.out;
  std::string trace = run.file("out.txt");
  EXPECT_NE(trace.find("performs steady_shot"), std::string::npos);
  EXPECT_EQ(count_of(trace, "Improved Steady Shot"), 0);
  std::vector<std::string> up = lines_with(trace, "% : improved_steady_shot");
  ASSERT_EQ(up.size(), 1u) << trace;
  EXPECT_GT(std::atof(up[0].c_str()), 0) << up[0];
}

// Each family the module builds fights whole fights with its default list,
// and its abilities show in the owner's report.
TEST(hunter_e2e, every_buildable_pet_fights_with_its_abilities)
{
  struct row_t
  {
    const char* family;
    std::vector<std::string> abilities;
  };
  const row_t rows[] = {
    { "cat", { "melee", "rake", "claw" } },
    { "devilsaur", { "melee", "monstrous_bite", "bite" } },
    { "raptor", { "melee", "savage_rend", "claw" } },
    { "wolf", { "melee", "bite" } },
    { "wind_serpent", { "melee", "lightning_breath", "bite", "wolverine_bite" } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.family);
    e2e_t h;
    auto run = h.run(lone_hunter({ std::string("summon_pet=") + r.family, "infinite_mana=1",
                                   "iterations=20", "max_time=120", "seed=9" }));
    ASSERT_EQ(run.status, 0) << run.out;
    std::string pet_line = std::string("H_") + r.family + "  (DPS=";
    size_t pet = run.out.find(pet_line);
    ASSERT_NE(pet, std::string::npos) << run.out;
    for (const std::string& ability : r.abilities)
      EXPECT_GT(figure_after(run.out.substr(pet), "    " + ability + " ", "Count"), 0) << ability;
  }
}

// A saved hunter keeps its ammunition and the pet it summons.
TEST(hunter_e2e, saved_profile_keeps_the_ammunition_and_the_pet)
{
  e2e_t h;
  auto run = h.run(lone_hunter(
    { "ammo_dps=67.5", "summon_pet=cat", "save=h.txt", "iterations=2", "max_time=10" }));
  ASSERT_EQ(run.status, 0) << run.out;
  std::string profile = run.file("h.txt");
  EXPECT_NE(profile.find("\nammo_dps=67.50\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("\nsummon_pet=cat\n"), std::string::npos) << profile;

  auto again = h.run({ "h.txt", "optimal_raid=0", "log=1", "max_time=10", "output=out.txt" });
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(count_of(again.file("out.txt"), "H summons H_cat."), 1);
}
