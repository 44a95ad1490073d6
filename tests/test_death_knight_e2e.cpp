// The death knight seen from outside: the real binary on option text.  The
// user errors of its patch, talents and weapons, the action walk's passes,
// Blood Strike's ten-second beat, Hysteria's timing, the procs and the
// bloodworms in the trace, the bloodworms found by their short names, saved
// profiles, and the blood example with worker threads.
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
const std::string example = source_dir + "/examples/death_knight_blood_t8.quillbex";

// A level-80 death knight with a two-handed axe alone against a target of
// its level without the raid's buffs, with hit and expertise enough that
// nothing it does misses or is dodged.
std::vector<std::string> lone_death_knight(std::vector<std::string> more,
                                           std::vector<std::string> sim_options = {})
{
  std::vector<std::string> args = { "optimal_raid=0", "target_level=80", "seed=7" };
  args.insert(args.end(), sim_options.begin(), sim_options.end());
  args.push_back("death_knight=D");
  args.push_back("main_hand=axe,weapon=axe2h_3.5speed_200dps");
  args.push_back("neck=sure,stats=1000hit_1000exp");
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The "ready at" time of a rune spend's trace line.
double ready_of(const std::string& line)
{
  size_t at = line.find("ready at ");
  return at == std::string::npos ? -1 : std::atof(line.c_str() + at + 9);
}

// The name and clock of each "D performs" line of the trace, in order, up to
// `limit`.
std::vector<std::pair<std::string, double>> performs(const std::string& trace, size_t limit)
{
  std::vector<std::pair<std::string, double>> out;
  for (const std::string& line : lines_with(trace, " D performs "))
  {
    if (out.size() == limit)
      break;
    std::string name = line.substr(line.find(" D performs ") + 12);
    // the diseases come with the strikes that bring them
    if (name != "frost_fever" && name != "blood_plague")
      out.emplace_back(name, time_of(line));
  }
  return out;
}
}  // namespace

// Each refusal comes before the first fight, with a "quillbex: " line
// naming what is missing, and exit status 1.
TEST(death_knight_e2e, user_errors_are_refused_when_the_player_is_built)
{
  struct row_t
  {
    std::vector<std::string> args;
    const char* message;
  };
  const char* const empty_hand = "death_knight=D";
  const row_t rows[] = {
    // the patch is checked once every option is read, wherever it stands
    { { "patch=3.0.9", "death_knight=D", "actions=blood_strike" }, "needs patch 3.1.0 or later" },
    { { "death_knight=D", "patch=3.0.9", "actions=blood_strike" }, "needs patch 3.1.0 or later" },
    { lone_death_knight({ "actions=heart_strike" }),
      "Player D cannot use the heart_strike action without the heart_strike talent." },
    { lone_death_knight({ "actions=hysteria" }),
      "Player D cannot use the hysteria action without the hysteria talent." },
    // both are talents of one rank: another rank builds nothing
    { lone_death_knight({ "heart_strike=2", "actions=heart_strike" }),
      "Player D cannot use the heart_strike action with rank 2 of the heart_strike talent; it "
      "needs rank 1." },
    { lone_death_knight({ "hysteria=3", "actions=hysteria" }),
      "Player D cannot use the hysteria action with rank 3 of the hysteria talent; it needs "
      "rank 1." },
    { { empty_hand, "actions=auto_attack" },
      "Player D cannot use the auto_attack action with no main-hand weapon." },
    { { empty_hand, "actions=blood_strike" },
      "Player D cannot use the blood_strike action with no main-hand weapon." },
    { { empty_hand, "heart_strike=1", "actions=heart_strike" },
      "Player D cannot use the heart_strike action with no main-hand weapon." },
    { { empty_hand, "actions=death_strike" },
      "Player D cannot use the death_strike action with no main-hand weapon." },
    { { empty_hand, "actions=obliterate" },
      "Player D cannot use the obliterate action with no main-hand weapon." },
    { { empty_hand, "actions=plague_strike" },
      "Player D cannot use the plague_strike action with no main-hand weapon." },
    { { empty_hand, "actions=scourge_strike" },
      "Player D cannot use the scourge_strike action with no main-hand weapon." },
    { { empty_hand, "actions=frost_strike" },
      "Player D cannot use the frost_strike action with no main-hand weapon." },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.message);
    e2e_t h;
    std::vector<std::string> args = r.args;
    args.push_back("iterations=5");
    auto run = h.run(args);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(std::string("quillbex: ") + "Player D"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(r.message), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("DPS Ranking"), std::string::npos) << run.out;
  }

  // the spells need no weapon, and 3.1.0 is late enough
  e2e_t h;
  auto run =
    h.run({ "death_knight=D", "patch=3.1.0", "actions=icy_touch/death_coil", "iterations=5" });
  EXPECT_EQ(run.status, 0) << run.out;
}

// Each ability with "once" on runs once per pass, in list order, and the
// walk waits for the next one that is not ready; "once=0" makes an ordinary
// priority entry, and a runic-power ability without the power is left out
// of the pass.
TEST(death_knight_e2e, the_walk_runs_each_once_ability_once_per_pass)
{
  struct row_t
  {
    const char* actions;
    std::vector<std::string> names;  // the first performs, in order
    std::vector<double> latest;      // each no later than this
    std::vector<double> earliest;    // and no earlier than this
  };
  const row_t rows[] = {
    // the second pass waits at the blood strike for both blood runes,
    // though a frost rune is ready for icy touch all along
    { "blood_strike,blood=2/icy_touch",
      { "blood_strike", "icy_touch", "blood_strike", "icy_touch" },
      { 0.01, 1.8, 10.2, 11.9 },
      { 0, 1.5, 10.0, 11.5 } },
    // skipped while not ready, icy touch takes the second frost rune first
    { "blood_strike,blood=2,once=0/icy_touch",
      { "blood_strike", "icy_touch", "icy_touch", "blood_strike" },
      { 0.01, 1.8, 3.6, 10.2 },
      { 0, 1.5, 3.0, 10.0 } },
    // no runic power for the coil: left out, and icy touch starts at once;
    // the next pass has the 40 it costs
    { "death_coil/icy_touch/icy_touch/plague_strike/plague_strike",
      { "icy_touch", "icy_touch", "plague_strike", "plague_strike", "death_coil" },
      { 0.01, 1.8, 3.6, 5.4, 7.2 },
      { 0, 1.5, 3.0, 4.5, 6.0 } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.actions);
    e2e_t h;
    auto run = h.run(lone_death_knight({ std::string("actions=") + r.actions },
                                       { "log=1", "iterations=1", "max_time=30" }));
    ASSERT_EQ(run.status, 0) << run.out;
    auto done = performs(run.out, r.names.size());
    ASSERT_EQ(done.size(), r.names.size()) << run.out;
    for (size_t i = 0; i < done.size(); i++)
    {
      EXPECT_EQ(done[i].first, r.names[i]) << i;
      EXPECT_LE(done[i].second, r.latest[i]) << i;
      EXPECT_GE(done[i].second, r.earliest[i]) << i;
    }
  }
}

// Alone in a list, Blood Strike spends both blood runes, then waits for the
// first: spent within 2 s of being ready, each keeps a ten-second beat
// from the fight's first strikes on.
TEST(death_knight_e2e, blood_strikes_keep_a_ten_second_beat)
{
  e2e_t h;
  auto run = h.run(
    lone_death_knight({ "actions=blood_strike" }, { "log=1", "iterations=1", "max_time=120" }));
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> first = lines_with(run.out, "spends rune 0 (blood) on blood_strike");
  std::vector<std::string> second = lines_with(run.out, "spends rune 1 (blood) on blood_strike");
  ASSERT_GE(first.size(), 10u) << run.out;
  ASSERT_GE(second.size(), 10u) << run.out;
  double beat = time_of(second[0]);  // the second strike, a global cooldown after the first
  EXPECT_GE(beat, 1.5);
  EXPECT_LT(beat, 1.8);
  for (size_t k = 0; k < 10; k++)
  {
    SCOPED_TRACE(k);
    EXPECT_NEAR(ready_of(first[k]), 10.0 * (k + 1), 0.006) << first[k];
    EXPECT_NEAR(ready_of(second[k]), beat + 10.0 * (k + 1), 0.006) << second[k];
    // each strike waits no longer than a ready check's tenth of a second
    EXPECT_LT(time_of(first[k]) - 10.0 * k, 0.11) << first[k];
  }
}

// Hysteria is ready at the fight's first walk and then only once more
// than 180 s have passed; each use lasts 30 s.
TEST(death_knight_e2e, hysteria_comes_every_three_minutes_for_thirty_seconds)
{
  e2e_t h;
  auto run = h.run(lone_death_knight({ "hysteria=1", "actions=hysteria" },
                                     { "log=1", "iterations=1", "max_time=300" }));
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> uses = lines_with(run.out, "D performs hysteria");
  std::vector<std::string> gains = lines_with(run.out, "D gains Hysteria");
  std::vector<std::string> losses = lines_with(run.out, "D loses Hysteria");
  ASSERT_GE(uses.size(), 3u) << run.out;
  ASSERT_EQ(gains.size(), uses.size());
  EXPECT_LT(time_of(uses[0]), 0.01);
  for (size_t i = 1; i < uses.size(); i++)
  {
    double gap = time_of(uses[i]) - time_of(uses[i - 1]);
    // the trace rounds to hundredths
    EXPECT_GE(gap, 180.0) << uses[i];
    EXPECT_LE(gap, 180.11) << uses[i];
  }
  for (size_t i = 0; i < losses.size(); i++)
    EXPECT_NEAR(time_of(losses[i]) - time_of(gains[i]), 30.0, 0.006) << losses[i];
}

// A trace of the example shows runes spent and ready, diseases applied and
// counted, the procs of the blood talents, and three bloodworms summoned
// together and dismissed together 20 s later; the fourth never fights.
TEST(death_knight_e2e, trace_shows_runes_diseases_procs_and_bloodworms)
{
  e2e_t h;
  auto run = h.run({ example, "log=1", "iterations=1", "max_time=200", "seed=3" });
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string& trace = run.out;
  for (const char* line :
       { "Blood_T8 spends rune 2 (frost) on icy_touch, ready at ",
         "Blood_T8 has runes ready: ", "now a death rune", "(death, frost) on heart_strike",
         "Blood_T8 performs frost_fever", "Blood_T8 has diseases on Fluffy Pillow: 1",
         "Blood_T8 has diseases on Fluffy Pillow: 2", "Blood_T8 gains Hysteria",
         "Blood_T8 gains Bloody Vengeance(1)", "Blood_T8 gains Bloody Vengeance(3)",
         "Blood_T8 gains 10 (10) runic_power from rune_abilities" })
    EXPECT_NE(trace.find(line), std::string::npos) << line;

  std::vector<std::string> summons = lines_with(trace, "Blood_T8 summons Blood_T8_bloodworm#");
  std::vector<std::string> dismissals = lines_with(trace, "Blood_T8 dismisses Blood_T8_bloodworm#");
  ASSERT_GE(summons.size(), 3u) << trace;
  ASSERT_EQ(summons.size() % 3, 0u);
  for (size_t i = 0; i + 2 < summons.size(); i += 3)
  {
    EXPECT_NE(summons[i].find("bloodworm#3."), std::string::npos) << summons[i];
    EXPECT_NE(summons[i + 1].find("bloodworm#2."), std::string::npos) << summons[i + 1];
    EXPECT_NE(summons[i + 2].find("bloodworm#1."), std::string::npos) << summons[i + 2];
    EXPECT_EQ(time_of(summons[i]), time_of(summons[i + 2]));
    if (i < dismissals.size())
    {
      EXPECT_NEAR(time_of(dismissals[i]) - time_of(summons[i]), 20.0, 0.006) << dismissals[i];
    }
  }
  EXPECT_GT(count_of(trace, "Blood_T8_bloodworm#1 bloodworm_melee hits"), 0);
  EXPECT_EQ(count_of(trace, "bloodworm#4 "), 0) << trace;
}

// Sudden Doom's coil comes at the moment of the strike that procs it, costs
// nothing and counts on its proc; Scent of Blood rolls only with a period.
TEST(death_knight_e2e, sudden_doom_and_scent_of_blood_follow_their_talents)
{
  e2e_t h;
  auto run =
    h.run(lone_death_knight({ "sudden_doom=3", "scent_of_blood=3", "scent_of_blood_interval=5",
                              "actions=auto_attack/blood_strike/blood_strike/icy_touch/icy_touch" },
                            { "log=1", "iterations=1", "max_time=300", "seed=11" }));
  ASSERT_EQ(run.status, 0) << run.out;
  // the coil's line comes right after the strike's that procs it
  int coils = 0;
  std::string previous;
  for (const std::string& line : lines_with(run.out, " D performs "))
  {
    if (line.find("D performs death_coil") != std::string::npos)
    {
      coils++;
      EXPECT_NE(previous.find("D performs blood_strike"), std::string::npos) << previous;
      EXPECT_EQ(time_of(line), time_of(previous)) << line;
    }
    else if (line.find("frost_fever") == std::string::npos)
      previous = line;
  }
  EXPECT_GT(coils, 0) << run.out;
  // the list has no coil of its own: the record is the free coil's alone
  EXPECT_EQ(figure_after(run.out, "    death_coil ", "DPR"), 0) << run.out;
  // three charges per proc, each white swing that lands taking one for 10
  int procs = count_of(run.out, "D gains Scent of Blood(3)");
  int charges = count_of(run.out, " (10) runic_power from scent_of_blood");
  EXPECT_GT(procs, 0) << run.out;
  EXPECT_LE(charges, 3 * procs);
  EXPECT_GT(charges, 0);

  e2e_t quiet;
  auto none = quiet.run(lone_death_knight({ "scent_of_blood=3", "actions=auto_attack" },
                                          { "log=1", "iterations=1", "max_time=300" }));
  ASSERT_EQ(none.status, 0) << none.out;
  EXPECT_EQ(count_of(none.out, "Scent of Blood"), 0);
}

// Abomination's Might reaches every awake player of the raid for 10 s when
// the raid's switch is off, each Death Strike (certain at rank 2) renewing
// it; with the switch on, a success only counts.
TEST(death_knight_e2e, abominations_might_reaches_the_raid_unless_the_raid_has_it)
{
  for (int raid : { 0, 1 })
  {
    SCOPED_TRACE(raid);
    e2e_t h;
    std::vector<std::string> args = lone_death_knight(
      { "abominations_might=2", "actions=death_strike,time<=15", "mage=M", "actions=wait" },
      { "log=1", "iterations=1", "max_time=60", "abominations_might=" + std::to_string(raid) });
    auto run = h.run(args);
    ASSERT_EQ(run.status, 0) << run.out;
    int gains = count_of(run.out, "M gains Abomination's Might");
    if (raid)
      EXPECT_EQ(gains, 0) << run.out;
    else
    {
      EXPECT_GT(gains, 0) << run.out;
      std::vector<std::string> on = lines_with(run.out, "M gains Abomination's Might");
      std::vector<std::string> off = lines_with(run.out, "M loses Abomination's Might");
      ASSERT_FALSE(off.empty()) << run.out;
      EXPECT_GE(time_of(off[0]) - time_of(on[0]), 10.0 - 0.006);
    }
    EXPECT_GT(figure_after(run.out, "abominations_might=", "abominations_might"), 0) << run.out;
  }
}

// The bloodworms answer to their own names: "pet" sends options to one of
// them, and the owner-prefixed name is no pet of the death knight.
TEST(death_knight_e2e, bloodworms_are_found_by_their_short_names)
{
  e2e_t h;
  auto found = h.run({ "death_knight=D", "pet=bloodworm#2", "active=owner", "iterations=2" });
  EXPECT_EQ(found.status, 0) << found.out;
  auto missing = h.run({ "death_knight=D", "pet=D_bloodworm#2", "iterations=2" });
  EXPECT_NE(missing.status, 0) << missing.out;
}

// A saved profile reads back into the same death knight: its glyph switches
// and its Scent of Blood period come with it.
TEST(death_knight_e2e, saved_profiles_keep_the_glyphs_and_scent_of_blood_period)
{
  e2e_t h;
  auto run = h.run({ "death_knight=D", "glyph_disease=1", "scent_of_blood_interval=7",
                     "actions=icy_touch", "save_profiles=1" });
  ASSERT_EQ(run.status, 0) << run.out;
  std::string profile = run.file("save_D.quillbex");
  EXPECT_NE(profile.find("\nglyph_disease=1\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("\nscent_of_blood_interval=7\n"), std::string::npos) << profile;
  EXPECT_EQ(profile.find("glyph_obliterate"), std::string::npos) << profile;
  auto again = h.run({ "save_D.quillbex", "iterations=2" });
  EXPECT_EQ(again.status, 0) << again.out;
}

// The example runs a thousand fights; on four threads a fixed seed gives
// the same report twice, with the bloodworms' and the procs' records
// merged from every worker.
TEST(death_knight_e2e, example_runs_a_thousand_fights_and_repeats_on_four_threads)
{
  e2e_t h;
  auto thousand = h.run({ example, "iterations=1000", "threads=8", "max_time=100" });
  ASSERT_EQ(thousand.status, 0) << thousand.out;

  std::vector<std::string> args = { example, "iterations=200", "max_time=120", "threads=4",
                                    "seed=11" };
  auto first = h.run(args);
  auto second = h.run(args);
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_EQ(without_timing(first.out), without_timing(second.out));
  static const std::regex bad_number(R"((^|[^A-Za-z_])-?(nan|inf)([^A-Za-z_]|$))",
                                     std::regex::icase);
  EXPECT_FALSE(std::regex_search(first.out, bad_number)) << first.out;
  for (const char* record : { "bloodworm_melee", "sudden_doom=", "bloodworms=", "bloody_vengeance=",
                              "abominations_might=" })
    EXPECT_NE(first.out.find(record), std::string::npos) << record;
  double dps = figure_after(first.out, "Player=", "DPS");
  EXPECT_GT(dps, 3000) << first.out;
  EXPECT_LT(dps, 6000) << first.out;
}

// Every keyword of the factory in one list runs whole fights, a thousand of
// them; with no list at all the death knight never acts.
TEST(death_knight_e2e, every_keyword_runs_whole_fights)
{
  const char* const keywords[] = { "icy_touch",      "plague_strike", "blood_strike",
                                   "heart_strike",   "death_strike",  "obliterate",
                                   "scourge_strike", "frost_strike",  "death_coil",
                                   "melee_main_hand" };
  e2e_t h;
  auto run = h.run(lone_death_knight(
    { "heart_strike=1", "hysteria=1", "bloodworms=3", "sudden_doom=3",
      "actions=auto_attack/hysteria/icy_touch/plague_strike/blood_strike/heart_strike/"
      "death_strike/obliterate/scourge_strike/frost_strike/death_coil" },
    { "iterations=1000", "max_time=100" }));
  ASSERT_EQ(run.status, 0) << run.out;
  for (const char* keyword : keywords)
    EXPECT_GT(figure_after(run.out, std::string("    ") + keyword + " ", "Count"), 1) << keyword;
  EXPECT_GT(figure_after(run.out, "    bloodworm_melee ", "Count"), 1) << run.out;

  auto idle = h.run({ "death_knight=D", "iterations=5" });
  ASSERT_EQ(idle.status, 0) << idle.out;
  EXPECT_NEAR(figure_after(idle.out, "Player=D ", "DPS"), 0, 0) << idle.out;
  EXPECT_EQ(idle.out.find("bloodworm_melee"), std::string::npos) << idle.out;
}
