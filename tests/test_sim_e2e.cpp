// The program's start, run and stop, and the fight loop, seen from outside:
// the real binary on option text.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Splits text at the newlines, which std::getline drops. A blank line inside the text stays as an
// empty string, but a newline at the very end adds no empty last line. Empty text gives an empty
// vector.
std::vector<std::string> lines_of(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The trace lines without their clock column, in order.
std::vector<std::string> trace_texts(const std::string& text)
{
  std::vector<std::string> texts;
  // The clock column is nine characters wide: "1.00     Executing event: Regen Event" becomes
  // "Executing event: Regen Event". A line that doesn't start with a digit, or has nothing after
  // the column, is left out. The cast is needed because isdigit is undefined for a negative char.
  for (const std::string& line : lines_of(text))
    if (line.size() > 9 && (isdigit((unsigned char)line[0])))
      texts.push_back(line.substr(9));
  return texts;
}
}  // namespace

TEST(sim_e2e, no_argument_is_an_incorrect_option_format_followed_by_the_usage)
{
  e2e_t h;
  auto r = h.run({});
  // rfind with position 0 can match at the start and nowhere else, so a result of 0 means that the
  // output begins with this text.
  EXPECT_EQ(r.out.rfind("quillbex: ERROR! Incorrect option format..\n\nUsage: quillbex ", 0), 0u)
    << r.out;
  EXPECT_EQ(count_of(r.out, "examples/mage_fire_t8.quillbex"), 1) << r.out;
  EXPECT_EQ(r.status, 1);
}

TEST(sim_e2e, help_prints_the_usage_and_succeeds)
{
  for (const char* word : { "--help", "-h" })
  {
    e2e_t h;
    auto r = h.run({ word });
    EXPECT_EQ(r.out.rfind("\nUsage: quillbex ", 0), 0u) << word << ": " << r.out;
    EXPECT_EQ(count_of(r.out, "README.md"), 1) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0) << word;
    // nothing is simulated and no cache is written
    EXPECT_FALSE(r.has_file("url_cache.dat"));
  }
}

TEST(sim_e2e, banner_and_baseline_lines_are_exact)
{
  e2e_t h;
  // without players the run stops after these lines
  auto r =
    h.run({ "iterations=3", "max_time=20", "patch=3.2.0", "optimal_raid=0", "output=out.txt" });
  // With output= set, the banner goes to the named file, while the baseline line stays on standard
  // output. That is why the two are looked for in different places.
  EXPECT_EQ(r.file("out.txt").rfind("\nQuillbex for World of Warcraft build 3.2.0 ( iterations=3, "
                                    "max_time=20, optimal_raid=0, smooth_rng=0 )\n",
                                    0),
            0u);
  EXPECT_EQ(r.out.rfind("\nGenerating baseline... \n", 0), 0u) << r.out;

  // No output= here, so the banner lands on standard output. It also shows the values used when
  // the options are left out: one iteration under debug and optimal_raid=1.
  auto d = h.run({ "debug=1", "max_time=2" });
  EXPECT_EQ(d.status, 0);
  EXPECT_NE(d.out.find("( iterations=1, max_time=2, optimal_raid=1, smooth_rng=0 )\n"),
            std::string::npos);
  EXPECT_NE(d.out.find("\nGenerating reports...\n"), std::string::npos);
}

TEST(sim_e2e, without_players_and_debug_the_run_stops)
{
  e2e_t h;
  auto r = h.run({ "iterations=2" });
  EXPECT_NE(r.out.find("quillbex: No active players in sim.\n"), std::string::npos);
  EXPECT_EQ(r.status, 1);
}

TEST(sim_e2e, neither_max_time_nor_target_health_stops_the_run)
{
  e2e_t h;
  // debug=1 lets a fight run without players, so the stop seen here comes from the missing length
  // and health and not from the empty player list.
  auto r = h.run({ "max_time=0", "debug=1", "output=out.txt" });
  EXPECT_NE(r.out.find("quillbex: One of -max_time or -target_health must be specified.\n"),
            std::string::npos);
  EXPECT_EQ(r.status, 1);
}

TEST(sim_e2e, debug_fight_without_players_runs_regen_events_past_twice_max_time)
{
  e2e_t h;
  auto r = h.run({ "debug=1", "max_time=4", "bloodlust=0", "output=trace.txt" });
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> t = trace_texts(r.file("trace.txt"));
  // Gives the index of the first line equal to the text, or -1 when there is none. A missing line
  // would pass as the smaller side of a comparison, so its presence has to be asserted with a
  // check against 0.
  auto at = [&](const std::string& text) {
    for (size_t i = 0; i < t.size(); i++)
      if (t[i] == text)
        return (int)i;
    return -1;
  };
  ASSERT_GE(at("Starting Simulator"), 0);
  EXPECT_LT(at("Starting Simulator"), at("Combat Begin"));
  EXPECT_LT(at("Combat Begin"), at("Reseting Simulator"));
  // Twice max_time is 8 s. The events at 1 to 8 s are executed, since 8 is not past 8, which makes
  // eight.
  EXPECT_EQ(count_of(r.file("trace.txt"), "Executing event: Regen Event"), 8);
  // regeneration every second: the ninth one, at 9 s, is past twice max_time
  EXPECT_GE(at("Target proving tough to kill, ending simulation"), 0);
  EXPECT_GE(at("Combat End"), 0);
  // sizing the wheel at initialisation flushes no fight: the first flush
  // ends the first fight
  EXPECT_GT(at("Flush Events"), at("Combat End"));
  // the health is estimated at every event past half of max_time while nobody deals damage
  EXPECT_EQ(count_of(r.file("trace.txt"), "Target initial health calculated to be 0"), 7);
}

TEST(sim_e2e, trace_lines_carry_the_clock)
{
  e2e_t h;
  auto r = h.run({ "debug=1", "max_time=2", "bloodlust=0", "output=trace.txt" });
  ASSERT_EQ(r.status, 0);
  // The newline in front ties the match to the start of a line, so the clock column is checked
  // with its padding. The event added at 0.00 for 1.00 is the one executed at 1.00.
  EXPECT_NE(r.file("trace.txt").find("\n1.00     Executing event: Regen Event\n"),
            std::string::npos);
  EXPECT_NE(r.file("trace.txt").find("\n0.00     Add Event: Regen Event 1.00 1\n"),
            std::string::npos);
}

// An option file may append entry after entry: building and tearing down the
// list takes one pass however long it is.
TEST(sim_e2e, a_list_of_100000_actions_builds_in_one_pass)
{
  e2e_t h;
  std::string profile = "mage=M\niterations=1\nmax_time=10\nactions=wait\n";
  // The first entry comes from "actions=", and the loop appends the rest one option line at a
  // time, which is the costly way to grow a list.
  for (int i = 0; i < 100000; i++)
    profile += "actions+=/fire_ball\n";
  h.write("long.txt", profile);
  run_options_t options;
  // Walking the list from its head for each append would take about 100000 x 100000 / 2, or five
  // billion steps. The time limit keeps such a build from running on, and the ranking shows that
  // the fight was reached.
  options.timeout_seconds = 60;
  auto r = h.run({ "long.txt" }, options);
  EXPECT_EQ(r.status, 0) << r.out.substr(0, 500) << r.err;
  EXPECT_NE(r.out.find("DPS Ranking"), std::string::npos);
}

TEST(sim_unit, progress_marks_count_down_by_tenths)
{
  struct row_t
  {
    int iterations;
    const char* marks;
  } rows[] = {
    { 25, "10... 9... 8... 7... 6... 5... 4... 3... 2... 1... \n" },
    { 5, "\n" },
  };
  for (const auto& row : rows)
  {
    sim_t sim;
    sim.debug = 1;  // lets a fight without players run
    // With debug on, the simulation writes a trace. It is sent to a temporary file because the
    // captured standard output must equal the marks exactly.
    sim.output_file = tmpfile();
    sim.iterations = row.iterations;
    sim.max_time = 1;
    testing::internal::CaptureStdout();
    sim.iterate();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.marks) << row.iterations;
  }
}

TEST(sim_unit, same_seed_gives_same_global_stream_and_different_seeds_differ)
{
  sim_t a, b, c;
  a.debug = b.debug = c.debug = 1;  // no players needed
  // The seeds are set before init, which makes the generators. For a and b to agree afterwards,
  // init must also use up the same amount of randomness in both.
  a.runtime_rng.srand(1234);
  b.runtime_rng.srand(1234);
  c.runtime_rng.srand(4321);
  a.init();
  b.init();
  c.init();
  bool differs = false;
  for (int i = 0; i < 100; i++)
  {
    double x = a.rng->real(), y = b.rng->real(), z = c.rng->real();
    EXPECT_EQ(x, y);
    // One differing draw out of the hundred is enough for x and z, while x and y must agree on
    // each draw.
    differs |= x != z;
  }
  EXPECT_TRUE(differs);
}

TEST(sim_unit, init_applies_patch_switches_wheel_and_lag_defaults)
{
  struct row_t
  {
    // The patch number holds two digits for each part after the first, so 30102 is 3.1.2. A switch
    // is on from its own patch upwards: 30102 turns on patch_3_1_2 but leaves the two later ones
    // off.
    int64_t patch;
    bool p312, p313, p320;
  } rows[] = {
    { 30200, true, true, true },
    { 30102, true, false, false },
    { 30101, false, false, false },
  };
  for (const auto& row : rows)
  {
    sim_t sim;
    sim.debug = 1;
    sim.patch = row.patch;
    sim.queue_lag = 0.2;
    sim.gcd_lag_range = -1;
    sim.init();
    EXPECT_EQ(sim.patch_3_1_2, row.p312) << row.patch;
    EXPECT_EQ(sim.patch_3_1_3, row.p313) << row.patch;
    EXPECT_EQ(sim.patch_3_2_0, row.p320) << row.patch;
    EXPECT_EQ(sim.wheel_slots(), 8192);
    // A range left at 0 becomes a quarter of its lag: 0.2 / 4 = 0.05. The channel lag is not set
    // here, so 0.0625 comes from its default of 0.25. The gcd range of -1 is kept.
    EXPECT_DOUBLE_EQ(sim.queue_lag_range, 0.05);
    EXPECT_DOUBLE_EQ(sim.gcd_lag_range, -1);
    EXPECT_DOUBLE_EQ(sim.channel_lag_range, 0.0625);
  }
}

TEST(sim_unit, only_a_lag_range_of_exactly_zero_becomes_a_quarter_of_its_lag)
{
  // Pointers to members pair a lag with its range, so one loop can run the same rows over the
  // three pairs.
  struct lag_t
  {
    double sim_t::*lag;
    double sim_t::*range;
  } lags[] = {
    { &sim_t::queue_lag, &sim_t::queue_lag_range },
    { &sim_t::gcd_lag, &sim_t::gcd_lag_range },
    { &sim_t::channel_lag, &sim_t::channel_lag_range },
  };
  struct row_t
  {
    // With a lag of 0.4, a given 0 becomes 0.1. The values 0.001 either side of zero show that the
    // comparison is exact and that a negative range is not treated as unset.
    double given, kept;
  } rows[] = { { 0, 0.1 }, { -1, -1 }, { -0.001, -0.001 }, { 0.001, 0.001 } };
  for (const lag_t& l : lags)
    for (const row_t& row : rows)
    {
      sim_t sim;
      sim.debug = 1;
      sim.*l.lag = 0.4;
      sim.*l.range = row.given;
      sim.init();
      EXPECT_DOUBLE_EQ(sim.*l.range, row.kept) << row.given;
    }
}

// The two generators take "average_range" as they are made: in a smoothed
// scale-factor simulation after the switch, so its damage draws average even
// when the command line turned averaging off; the first simulation keeps the
// user's choice.
TEST(sim_unit, smoothed_scale_simulation_makes_averaging_generators)
{
  for (int scaled : { 0, 1 })
  {
    sim_t sim;
    // The constructor enters the player in the simulation, so the pointer need not be kept. With a
    // player present, init needs no debug switch.
    new test_player_t(&sim, "Ann");
    sim.average_range = 0;
    // STAT_NONE marks the first, unscaled simulation. The stat has to be chosen before init,
    // because the generators read average_range once, when they are made.
    sim.scaling->scale_stat = scaled ? STAT_ATTACK_POWER : STAT_NONE;
    sim.init();
    EXPECT_EQ(sim.rng->average_range, scaled == 1) << scaled;
    EXPECT_EQ(sim.deterministic_rng->average_range, scaled == 1) << scaled;
  }
}

TEST(sim_unit, optimal_raid_zero_keeps_bloodlust_early_and_heroic_presence)
{
  sim_t sim;
  // Set to 1 beforehand so that surviving the call can be told apart from having been 0 to begin
  // with.
  sim.bloodlust_early = 1;
  sim.use_optimal_buffs_and_debuffs(0);
  EXPECT_EQ(sim.optimal_raid, 0);
  EXPECT_EQ(sim.bloodlust, 0);
  EXPECT_EQ(sim.rampage, 0);
  EXPECT_EQ(sim.wrath_of_air, 0);
  EXPECT_EQ(sim.bloodlust_early, 1);
  EXPECT_EQ(sim.heroic_presence, 0);
}

TEST(sim_unit, iterate_leaves_clock_at_zero_and_sums_fight_lengths)
{
  sim_t sim;
  sim.debug = 0;
  sim.iterations = 3;
  sim.max_time = 5;
  sim.bloodlust = 0;
  sim.report_progress = 0;
  // no players: allow the empty fight the way debug does
  sim.debug = 1;
  FILE* sink = tmpfile();
  sim.output_file = sink;
  sim.iterate();
  EXPECT_EQ(sim.current_time, 0);
  // each fight ends on the regen event at 11 s, the first past 10 s
  EXPECT_DOUBLE_EQ(sim.total_seconds, 33);
  EXPECT_EQ(sim.events_remaining, 0);
}

TEST(sim_unit, find_player_is_case_sensitive_and_finds_pets_by_full_name)
{
  sim_t sim;
  player_t* bob = new test_player_t(&sim, "Bob");
  // The pet's full name is the owner's name, an underscore and the pet's own name. The lookup
  // needs that whole name.
  pet_t* pet = new pet_t(&sim, bob, "water_elemental");
  EXPECT_EQ(sim.find_player("Bob"), bob);
  EXPECT_EQ(sim.find_player("bob"), nullptr);
  EXPECT_EQ(sim.find_player("Bob_water_elemental"), pet);
}

TEST(sim_unit, parties_follow_the_party_list)
{
  sim_t sim;
  player_t* a = new test_player_t(&sim, "a");
  pet_t* a_pet = new pet_t(&sim, a, "imp");
  player_t* b = new test_player_t(&sim, "b");
  player_t* c = new test_player_t(&sim, "c");
  // Entries number the parties from 1, and members count from 0 within a party. A pet takes the
  // place right after its owner, so "a,b" gives a 0, a's imp 1 and b 2, and c opens party 2.
  sim.party_encoding = { "a,b", "c" };
  sim.init();
  EXPECT_EQ(a->party, 1);
  EXPECT_EQ(a->member, 0);
  EXPECT_EQ(a_pet->party, 1);
  EXPECT_EQ(a_pet->member, 1);
  EXPECT_EQ(b->party, 1);
  EXPECT_EQ(b->member, 2);
  EXPECT_EQ(c->party, 2);

  sim_t all;
  player_t* x = new test_player_t(&all, "x");
  pet_t* x_pet = new pet_t(&all, x, "imp");
  player_t* y = new test_player_t(&all, "y");
  // The single word "all" puts the players into party 1 in the order they were made, again with
  // the pet straight after its owner.
  all.party_encoding = { "all" };
  all.init();
  EXPECT_EQ(x->party, 1);
  EXPECT_EQ(x_pet->member, 1);
  EXPECT_EQ(y->member, 2);

  sim_t bad;
  new test_player_t(&bad, "x");
  bad.party_encoding = { "x,nobody" };
  // An unknown name ends the program from within init. capture_stop runs the call and hands back
  // the exit status and the text printed, so the test can go on.
  captured_t stopped = capture_stop([&] { bad.init(); });
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out, "quillbex: ERROR! Unable to find player nobody\n");
}

TEST(sim_unit, derived_simulations_get_repeatable_distinct_seeds)
{
  // parse_options takes writable char pointers, so the arguments live in named strings that
  // outlast the call. The first one stands for the program name and is counted in the 2.
  std::string program = "quillbex", seed = "seed=7";
  char* args[] = { program.data(), seed.data() };
  sim_t parent;
  ASSERT_TRUE(parent.parse_options(2, args));
  parent.runtime_rng.srand(7);

  // child_1_again is built after child_2 and still gets the seed of child_1. A child's seed must
  // therefore depend on the parent and the index, not on how many children came before. It also
  // differs from 7, the parent's own.
  sim_t child_1(&parent, 1), child_2(&parent, 2), child_1_again(&parent, 1);
  EXPECT_EQ(child_1.seed, child_1_again.seed);
  EXPECT_NE(child_1.seed, child_2.seed);
  EXPECT_NE(child_1.seed, 7);

  // a scale-factor simulation draws its seed from its builder's stream
  sim_t scaled_a(&parent, 0), scaled_b(&parent, 0);
  EXPECT_NE(scaled_a.seed, scaled_b.seed);
}
