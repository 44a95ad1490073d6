// Stat scale factors: deltas, normalisation, and the simulations the step
// runs, in process and on the real binary.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A first simulation built from option words and run, as the main run
// leaves it before the scale-factor step.  The words outlive every
// simulation built from them.
struct first_run_t
{
  // argv points into the strings of words, so words must neither grow nor be moved once argv is
  // filled. Both are declared before sim, so they are destroyed after it.
  std::vector<std::string> words;
  std::vector<char*> argv;
  sim_t sim;

  explicit first_run_t(const std::vector<std::string>& options)
  {
    // Stands in for the program name that a command line carries at index 0, so the real options
    // start at index 1.
    words.push_back("quillbex");
    words.insert(words.end(), options.begin(), options.end());
    // Pointers are taken only once the last word is in place. A later insertion could reallocate
    // the vector and leave the earlier pointers dangling.
    for (std::string& w : words)
      argv.push_back(w.data());
    // Google Test's fatal assertions can't be used in a constructor, so a failed parse marks the
    // test as failed and the run still goes ahead.
    EXPECT_TRUE(sim.parse_options((int)argv.size(), argv.data()));
    // The first run's own progress marks are swallowed here, so what analyze() returns holds the
    // output of the step alone and its marks can be counted.
    testing::internal::CaptureStdout();
    sim.execute();
    testing::internal::GetCapturedStdout();
  }

  player_t* ann() { return sim.find_player("Ann"); }

  // Runs the step and answers what it wrote on standard output.
  std::string analyze()
  {
    // Google Test allows one capture of standard output at a time, so a caller must not hold its
    // own capture around this call.
    testing::internal::CaptureStdout();
    sim.scaling->analyze();
    return testing::internal::GetCapturedStdout();
  }
};

// The progress lines of the step, in order.
std::vector<std::string> progress_lines(const std::string& out)
{
  std::vector<std::string> lines;
  std::istringstream in(out);
  // With a start position of 0, rfind can match only at the beginning of the line, which makes it
  // a prefix test. The iteration marks stand on other lines and are dropped.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Generating", 0) == 0)
      lines.push_back(line);
  return lines;
}

// Replaces the player's whole choice of scaled statistics: every flag is cleared first, so an
// empty list leaves a player that scales with nothing. In the tests that run a first simulation it
// is called after that run, so the choice holds for the step that follows.
void scale_only(player_t* p, std::initializer_list<int> stats)
{
  std::fill(std::begin(p->scales_with), std::end(p->scales_with), 0);
  for (int stat : stats)
    p->scales_with[stat] = 1;
}

// Ten iterations print the ten progress marks once per simulation run.
const std::vector<std::string> short_run = { "mage=Ann", "iterations=10", "max_time=5",
                                             "calculate_scale_factors=1", "scale_intellect=0.5" };
}  // namespace

TEST(scale_factors, deltas_left_at_zero_take_the_smoothed_or_plain_default)
{
  // Expected delta per statistic with smoothing on and off. Hit and expertise are negative: their
  // simulations take rating away instead of adding it. The rows with 0 have no default, so these
  // statistics stay unscaled unless a delta is given.
  struct row_t
  {
    int stat;
    double smoothed, plain;
  };
  const row_t rows[] = {
    { STAT_STRENGTH, 100, 250 },          { STAT_SPIRIT, 100, 250 },
    { STAT_SPELL_POWER, 100, 250 },       { STAT_ATTACK_POWER, 100, 250 },
    { STAT_EXPERTISE_RATING, -75, -150 }, { STAT_ARMOR_PENETRATION_RATING, 100, 250 },
    { STAT_HIT_RATING, -100, -200 },      { STAT_HASTE_RATING, 100, 250 },
    { STAT_WEAPON_DPS, 25, 50 },          { STAT_MP5, 0, 0 },
    { STAT_SPELL_PENETRATION, 0, 0 },     { STAT_ARMOR, 0, 0 },
  };
  for (int smooth : { 1, 0 })
  {
    // A fresh simulation for each setting, because init_deltas() fills only deltas that are still
    // zero. Reusing one would keep the smoothed values in the plain pass.
    sim_t sim;
    sim.scaling->smooth_scale_factors = smooth;
    sim.scaling->stats[STAT_CRIT_RATING] = 7;  // given: kept
    sim.scaling->init_deltas();
    for (const row_t& row : rows)
      EXPECT_EQ(sim.scaling->stats[row.stat], smooth ? row.smoothed : row.plain)
        << util_t::stat_type_string(row.stat) << " smooth=" << smooth;
    EXPECT_EQ(sim.scaling->stats[STAT_CRIT_RATING], 7);
  }
}

TEST(scale_factors, normalising_divides_by_the_larger_of_spell_and_attack_power)
{
  // The larger power factor is the divisor. With 1 and 4, attack power wins and an intellect
  // factor of 2 becomes 2 / 4 = 0.5. The comparison is signed: of -1 and -2 the larger is -1, so 1
  // becomes -1. A divisor of zero gives 0 rather than an infinity.
  struct row_t
  {
    double spell_power, attack_power, intellect;
    int normalized_to;
    double normalized_intellect;
  };
  const row_t rows[] = {
    { 2, 1, 1, STAT_SPELL_POWER, 0.5 },    { 1, 4, 2, STAT_ATTACK_POWER, 0.5 },
    { 3, 3, 1.5, STAT_ATTACK_POWER, 0.5 },  // a tie goes to attack power
    { 0, 0, 1, STAT_ATTACK_POWER, 0 },      // nothing to divide by
    { -1, -2, 1, STAT_SPELL_POWER, -1 },
  };
  for (const row_t& row : rows)
  {
    sim_t sim;
    // Constructing the player with the simulation is enough for normalize() to reach it; nothing
    // here adds it to a list by hand.
    test_player_t* p = new test_player_t(&sim, "Ann");
    scale_only(p, { STAT_INTELLECT, STAT_SPELL_POWER, STAT_ATTACK_POWER });
    p->scale_factors.set_stat(STAT_SPELL_POWER, row.spell_power);
    p->scale_factors.set_stat(STAT_ATTACK_POWER, row.attack_power);
    p->scale_factors.set_stat(STAT_INTELLECT, row.intellect);
    p->scale_factors.set_stat(STAT_CRIT_RATING, 5);  // not scaled with: never normalised
    // Quiet players are passed over, so this one must keep STAT_NONE.
    test_player_t* quiet = new test_player_t(&sim, "Quiet");
    quiet->quiet = 1;

    sim.scaling->normalize();

    EXPECT_EQ(p->normalized_to, row.normalized_to) << row.spell_power << " " << row.attack_power;
    EXPECT_DOUBLE_EQ(p->normalized_scale_factors.get_stat(STAT_INTELLECT),
                     row.normalized_intellect);
    // The chosen power is divided by itself, which gives exactly 1 even for the negative row. The
    // row with two zero factors is left out, as it has no such quotient.
    if (row.normalized_intellect != 0)
    {
      EXPECT_EQ(p->normalized_scale_factors.get_stat(row.normalized_to), 1);
    }
    EXPECT_EQ(p->normalized_scale_factors.get_stat(STAT_CRIT_RATING), 0);
    EXPECT_EQ(quiet->normalized_to, STAT_NONE);
  }
}

TEST(scale_factors, without_calculation_nothing_runs_but_every_player_is_normalised)
{
  sim_t sim;
  test_player_t* p = new test_player_t(&sim, "Ann");
  scale_only(p, { STAT_INTELLECT });
  sim.players_by_name.push_back(p);
  // Lag is asked for as well, to show that this option alone starts no simulation while the
  // calculation is off.
  sim.scaling->scale_lag = 1;

  testing::internal::CaptureStdout();
  sim.scaling->analyze();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Both power factors are still zero, so the tie goes to attack power and the zero divisor leaves
  // intellect at 0.
  EXPECT_EQ(p->normalized_to, STAT_ATTACK_POWER);
  EXPECT_EQ(p->normalized_scale_factors.get_stat(STAT_INTELLECT), 0);
  EXPECT_EQ(sim.scaling->stats[STAT_INTELLECT], 100);  // the deltas are still completed
}

TEST(scale_factors, each_scaled_statistic_runs_its_simulations_in_order)
{
  // One run of the step: the options added to short_run, a change made to the players after the
  // first simulation, the progress lines expected, and how many simulations those lines stand for.
  // The two differ because one line can cover two simulations.
  struct row_t
  {
    const char* what;
    std::vector<std::string> options;
    std::function<void(first_run_t&)> prepare;
    std::vector<std::string> lines;
    int simulations;
  };
  // Intellect is flagged although short_run gives it a delta of 0.5. It must yield no line, which
  // shows that a delta below one is skipped.
  auto hit_and_weapon = [](first_run_t& run) {
    scale_only(run.ann(), { STAT_INTELLECT, STAT_HIT_RATING, STAT_WEAPON_DPS });
  };
  const std::string smooth = "Generating smooth baseline...";
  const std::string hit = "Generating scale factors for hit_rating...";
  const std::string weapon = "Generating scale factors for weapon_dps...";
  const std::string lag = "Generating scale factors for lag...";
  // Counts add up per line. Centred, the baseline and hit take one simulation each and weapon dps
  // two, at minus and plus half its delta: 1 + 1 + 2 = 4. A weapon delta of 1 halves to zero in
  // whole numbers, so it runs once and the sum is 3. Lag has one line but two simulations, so 3
  // becomes 5.
  const row_t rows[] = {
    { "smoothed, a delta under one skipped", {}, hit_and_weapon, { smooth, hit, weapon }, 3 },
    { "plain: the first simulation is the baseline",
      { "smooth_scale_factors=0" },
      hit_and_weapon,
      { hit, weapon },
      2 },
    { "centred: hit never, weapon dps twice",
      { "center_scale_delta=1" },
      hit_and_weapon,
      { smooth, hit, weapon },
      4 },
    { "centred, a delta of one has no halves",
      { "center_scale_delta=1", "scale_weapon_dps=1" },
      hit_and_weapon,
      { smooth, hit, weapon },
      3 },
    { "lag: two more", { "scale_lag=1" }, hit_and_weapon, { smooth, hit, weapon, lag }, 5 },
    { "only a quiet player scales",
      {},
      [](first_run_t& run) {
        // With Ann scaling nothing, the flag of the quiet player is the only one left. It must not
        // cause a spell power simulation, so just the baseline runs.
        scale_only(run.ann(), {});
        test_player_t* quiet = new test_player_t(&run.sim, "Quiet");
        quiet->quiet = 1;
        scale_only(quiet, { STAT_SPELL_POWER });
      },
      { smooth },
      1 },
  };
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(row.what);
    std::vector<std::string> options = short_run;
    options.insert(options.end(), row.options.begin(), row.options.end());
    first_run_t run(options);
    // Fatal, because prepare() goes on to dereference Ann.
    ASSERT_NE(run.ann(), nullptr);
    row.prepare(run);

    std::string out = run.analyze();

    EXPECT_EQ(progress_lines(out), row.lines) << out;
    // Every simulation prints its tenth mark once, so the number of these marks is the number of
    // simulations run.
    EXPECT_EQ(count_of(out, "10... "), row.simulations) << out;
  }
}

TEST(scale_factors, debug_writes_the_short_report_of_each_compared_pair_but_not_of_lag)
{
  std::vector<std::string> options = short_run;
  options.insert(options.end(), { "center_scale_delta=1", "debug_scale_factors=1", "scale_lag=1" });
  first_run_t run(options);
  scale_only(run.ann(), { STAT_WEAPON_DPS });
  // Redirected after the first simulation, so the file receives only what the step writes.
  run.sim.output_file = tmpfile();

  run.analyze();

  std::string written = file_text(run.sim.output_file);
  fclose(run.sim.output_file);
  // The simulation outlives the file closed above, so its output must point at a usable stream
  // again before it is destroyed.
  run.sim.output_file = stdout;
  // Weapon dps, run at both halves of its delta, gives one report for each side. Lag simulations
  // run too, and a report from them would raise the count above 2.
  EXPECT_EQ(count_of(written, "\nPlayer=Ann ("), 2) << written;
  EXPECT_EQ(written.find("DPS Ranking"), std::string::npos);
  EXPECT_EQ(written.find("Baseline Performance"), std::string::npos);
}

TEST(scale_factors, a_player_the_scaled_simulations_lack_keeps_factors_of_zero)
{
  std::vector<std::string> options = short_run;
  options.push_back("scale_lag=1");
  first_run_t run(options);
  scale_only(run.ann(), { STAT_HIT_RATING });
  // as a player read from standard input would be: in the first simulation only
  test_player_t* ghost = new test_player_t(&run.sim, "Ghost");
  scale_only(ghost, { STAT_HIT_RATING });
  run.sim.players_by_name.push_back(ghost);

  std::string out = run.analyze();

  // Shows that the hit simulations did run, so the zeros below come from the ghost having no
  // counterpart in them and not from a skipped statistic.
  EXPECT_NE(out.find("Generating scale factors for hit_rating..."), std::string::npos);
  EXPECT_EQ(ghost->scale_factors.get_stat(STAT_HIT_RATING), 0);
  EXPECT_EQ(ghost->lag_scale_factor, 0);
}

TEST(scale_factors, only_smoothed_scale_factor_simulations_smooth_their_fights)
{
  // The last field is the value expected in all four smoothing settings of the scaled simulation.
  struct case_t
  {
    const char* smooth;
    int stat;
    int smoothed;
  };
  const case_t cases[] = {
    { "smooth_scale_factors=1", STAT_INTELLECT, 1 },
    { "smooth_scale_factors=1", STAT_ALL, 1 },   // a smooth baseline
    { "smooth_scale_factors=1", STAT_NONE, 0 },  // built, but scaling nothing
    { "smooth_scale_factors=0", STAT_INTELLECT, 0 },
  };
  for (const case_t& c : cases)
  {
    SCOPED_TRACE(std::string(c.smooth) + " " + std::to_string(c.stat));
    std::vector<std::string> options = short_run;
    options.push_back(c.smooth);
    // Switched off in the parent, so a value of 1 in the scaled simulation can only come from
    // smoothing.
    options.push_back("average_range=0");
    first_run_t run(options);
    EXPECT_EQ(run.sim.smooth_rng, 0);
    sim_t scaled(&run.sim, 0);
    // Must be set before init(), which decides on smoothing from the statistic being scaled.
    scaled.scaling->scale_stat = c.stat;
    testing::internal::CaptureStdout();
    scaled.init();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(scaled.smooth_rng, c.smoothed);
    EXPECT_EQ(scaled.deterministic_roll, c.smoothed);
    EXPECT_EQ(scaled.average_range, c.smoothed);
    EXPECT_EQ(scaled.smooth_scaling, c.smoothed);
  }
}

TEST(scale_factors, gear_weights_of_a_pet_go_by_its_owners_class)
{
  sim_t sim;
  test_player_t* owner = new test_player_t(&sim, "Ann", WARLOCK);
  pet_t* imp = new pet_t(&sim, owner, "imp");
  pet_t* guardian = new pet_t(&sim, owner, "infernal", true);
  EXPECT_EQ(chart_t::player_class(owner), WARLOCK);
  EXPECT_EQ(chart_t::player_class(imp), WARLOCK);
  EXPECT_EQ(chart_t::player_class(guardian), WARLOCK);
}

// ---------------------------------------------------------------------------
// On the real binary
// ---------------------------------------------------------------------------

namespace
{
// Every statistic's delta below one, so only those named afterwards run.
std::vector<std::string> only_deltas(std::vector<std::string> given)
{
  // The given options go last because a later option overrides an earlier one:
  // "scale_intellect=25" replaces the 0.5 set here. MP5, spell penetration and armor need no
  // entry, since their deltas default to zero.
  std::vector<std::string> options;
  for (const char* stat : { "strength", "agility", "stamina", "intellect", "spirit", "spell_power",
                            "attack_power", "expertise_rating", "armor_penetration_rating",
                            "hit_rating", "crit_rating", "haste_rating", "weapon_dps" })
    options.push_back(std::string("scale_") + stat + "=0.5");
  options.insert(options.end(), given.begin(), given.end());
  return options;
}

// The "DPS=" value of every "Player=" line, in order.
std::vector<double> player_dps(const std::string& text)
{
  std::vector<double> values;
  for (size_t at = text.find("\nPlayer="); at != std::string::npos;
       at = text.find("\nPlayer=", at + 1))
  {
    // The search starts at the player's own line, so it finds that player's value; 4 is the length
    // of "DPS=". The newline in the search text keeps matches to the start of a line.
    size_t dps = text.find("DPS=", at);
    values.push_back(std::strtod(text.c_str() + dps + 4, nullptr));
  }
  return values;
}
}  // namespace

TEST(scale_factors_e2e, progress_lines_follow_the_statistics_and_the_report_lists_the_factors)
{
  e2e_t h;
  auto r = h.run({ "mage=Ann", "iterations=10", "max_time=30", "calculate_scale_factors=1",
                   "scale_lag=1", "output=out.txt" });
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> lines = progress_lines(r.out);
  // Two baselines, at least one statistic, lag and the reports make five lines. The fixed indexes
  // below rely on this.
  ASSERT_GE(lines.size(), 5u) << r.out;
  EXPECT_EQ(lines[0], "Generating baseline... ");
  EXPECT_EQ(lines[1], "Generating smooth baseline...");
  EXPECT_EQ(lines[lines.size() - 2], "Generating scale factors for lag...");
  EXPECT_EQ(lines.back(), "Generating reports...");
  int last_stat = 0;
  // Covers the lines between the two baselines and the closing lag and report lines. Each must
  // name a known statistic, with a number strictly above the last, so a repeated or misplaced one
  // fails.
  for (size_t i = 2; i + 2 < lines.size(); i++)
  {
    int stat = STAT_NONE;
    for (int s = STAT_STRENGTH; s < STAT_ALL; s++)
      if (lines[i] ==
          std::string("Generating scale factors for ") + util_t::stat_type_string(s) + "...")
        stat = s;
    EXPECT_GT(stat, last_stat) << lines[i];
    last_stat = stat;
  }

  std::string text = r.file("out.txt");
  size_t factors = text.find("\nScale Factors:\n  Ann ");
  ASSERT_NE(factors, std::string::npos) << text;
  // 16 is the length of the heading with its two newlines, so the cut starts at Ann's row and ends
  // before its line break.
  std::string line = text.substr(factors + 16, text.find('\n', factors + 16) - factors - 16);
  EXPECT_NE(line.find("  Int="), std::string::npos) << line;
  EXPECT_NE(line.find("  Lag="), std::string::npos) << line;
  EXPECT_EQ(line.find("DPS/"), std::string::npos) << line;
}

TEST(scale_factors_e2e, the_lag_factor_is_the_same_on_one_thread_and_on_four)
{
  // every worker of the lagged simulation runs with the added lag, not
  // only the share its parent runs itself
  auto lag_factor = [](const char* threads) {
    e2e_t h;
    // No statistic gets a delta of one or more, so the lag simulations are all that follows the
    // baselines.
    std::vector<std::string> args = only_deltas({ "scale_lag=1" });
    args.insert(args.begin(),
                { std::string(QUILLBEX_SOURCE_DIR) + "/examples/mage_fire_t8.quillbex",
                  "iterations=200", "max_time=60", "seed=1", threads });
    args.insert(args.end(), { "calculate_scale_factors=1", "output=out.txt" });
    auto r = h.run(args);
    EXPECT_EQ(r.status, 0) << r.out;
    std::string text = r.file("out.txt");
    size_t at = text.find("  Lag=", text.find("\nScale Factors:\n"));
    EXPECT_NE(at, std::string::npos) << text;
    // The lambda returns a number, so it can't use a fatal assertion. A missing factor comes back
    // as 0, and the check on the single-threaded result then ends the test.
    return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + 6, nullptr);
  };
  double one = lag_factor("threads=1");
  // The tolerance is a share of this value, so two factors of zero would agree without proving
  // anything. The bound rules that out. For a factor of 40, four threads may give 30 to 50.
  ASSERT_GT(one, 1) << "a fire mage loses dps to lag";
  EXPECT_NEAR(lag_factor("threads=4"), one, one * 0.25);
}

TEST(scale_factors_e2e, a_centred_odd_delta_divides_by_the_real_separation)
{
  e2e_t h;
  std::vector<std::string> args =
    only_deltas({ "scale_intellect=25", "center_scale_delta=1", "debug_scale_factors=1" });
  args.insert(args.begin(), { "mage=Ann", "iterations=20", "max_time=60" });
  args.insert(args.end(), { "calculate_scale_factors=1", "output=out.txt" });
  auto r = h.run(args);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(progress_lines(r.out),
            std::vector<std::string>({ "Generating baseline... ", "Generating smooth baseline...",
                                       "Generating scale factors for intellect...",
                                       "Generating reports..." }));

  std::string text = r.file("out.txt");
  // The debug reports of the two halves precede the ranking of the full report. Cutting there
  // leaves out the Player lines of the main run.
  std::string pair = text.substr(0, text.find("\nDPS Ranking:\n"));
  std::vector<double> dps = player_dps(pair);  // -12, then +12
  ASSERT_EQ(dps.size(), 2u) << pair;
  // Half of 25 is 12 in whole numbers, so the two runs lie 24 apart. Dividing by 25 would turn a
  // true factor of 1 into 0.96. A loss counts as zero, as in the report.
  double expected = std::max(0.0, (dps[1] - dps[0]) / 24);
  size_t at = text.find("  Int=", text.find("\nScale Factors:\n"));
  ASSERT_NE(at, std::string::npos) << text;
  // each dps is printed to 0.1, so the factor read back is good to 0.01
  EXPECT_NEAR(std::strtod(text.c_str() + at + 6, nullptr), expected, 0.011);
}

TEST(scale_factors_e2e, players_of_one_name_are_compared_by_their_place_in_the_list)
{
  e2e_t h;
  std::vector<std::string> args = only_deltas({ "scale_spell_power=100" });
  // Each actions option belongs to the mage named before it, so the first Ann casts and the second
  // only waits. A lookup by name could not tell them apart.
  args.insert(args.begin(), { "mage=Ann", "actions=fire_ball", "mage=Ann", "actions=wait",
                              "iterations=20", "max_time=30", "seed=3" });
  args.insert(args.end(), { "calculate_scale_factors=1", "output=out.txt" });
  auto r = h.run(args);
  EXPECT_EQ(r.status, 0) << r.out;
  std::string text = r.file("out.txt");
  size_t table = text.find("\nScale Factors:\n");
  ASSERT_NE(table, std::string::npos) << text;
  // Skips the heading, so the first two lines read are the rows of the two players in the order
  // they were given.
  std::istringstream lines(text.substr(table + 16));
  std::string caster, waiter;
  std::getline(lines, caster);
  std::getline(lines, waiter);
  EXPECT_EQ(caster.find("  SP=0.00"), std::string::npos) << caster;
  // the Ann who only waits gains nothing from spell power
  EXPECT_NE(waiter.find("  SP=0.00"), std::string::npos) << waiter;
}

TEST(scale_factors_e2e, a_negative_noise_threshold_lets_no_factor_print_as_minus_zero)
{
  // spirit without an armour only speeds up regeneration, which a short
  // fight never needs: the factor is noise, a faint loss with this seed
  e2e_t h;
  // The huge delta shrinks the noise further: a loss of 50 dps over 100000 spirit is -0.0005,
  // which two decimals would print as "-0.00".
  std::vector<std::string> args = only_deltas({ "scale_spirit=100000" });
  args.insert(args.begin(), { "mage=Ann", "armor_type=", "actions=fire_ball", "iterations=20",
                              "max_time=30", "seed=1" });
  args.insert(args.end(), { "calculate_scale_factors=1", "smooth_scale_factors=0",
                            "scale_factor_noise=-1", "output=out.txt" });
  auto r = h.run(args);
  EXPECT_EQ(r.status, 0) << r.out;
  std::string text = r.file("out.txt");
  // The factor has to be listed at all before its sign means anything. The last check then covers
  // the whole report, not just spirit.
  ASSERT_NE(text.find("  Spi="), std::string::npos) << text;
  EXPECT_NE(text.find("  Spi=0.00"), std::string::npos) << text;
  EXPECT_EQ(text.find("-0.00"), std::string::npos) << text;
}
