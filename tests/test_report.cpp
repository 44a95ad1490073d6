// Result analysis and the text report, on hand-filled records, and the
// report suite and profile files on the real binary.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{
// A player whose tree and primary resource a test chooses.
struct ranked_player_t : public test_player_t
{
  // Both fields are read through the virtual getters below, so a test can set them after the
  // player exists, as long as it does so before the analysis or report asks for them.
  int tree = TALENT_TREE_MAX;
  int resource = RESOURCE_NONE;

  ranked_player_t(sim_t* sim, const std::string& name, int type) : test_player_t(sim, name, type) {}
  int primary_tree() const override { return tree; }
  int primary_resource() const override { return resource; }
};

// A simulation that ran `iterations` fights of `seconds` each, its players
// and records filled by hand with run sums, as the merge leaves them.
struct analysis_fixture_t
{
  sim_t sim;
  double seconds;

  // The arguments describe one fight, while the sim gets sums over the run: the defaults of 2
  // fights of 100 s store total_seconds 200, a padding sum of 0 and max_time 100. The mean fight
  // length comes back only once analyze() divides by the iterations.
  explicit analysis_fixture_t(int iterations = 2, double fight_seconds = 100)
    : seconds(fight_seconds)
  {
    sim.iterations = iterations;
    sim.total_seconds = iterations * fight_seconds;
    // padding() reads `seconds`, which the initialiser list has already set by the time this body
    // runs.
    sim.short_fight_padding = iterations * padding();
    sim.max_time = fight_seconds;
  }

  // What each fight shorter than a second adds to the rates' time.
  double padding() const { return std::max(seconds, min_fight_seconds) - seconds; }

  // A player that fought every fight to its end, with one dps value per fight.
  ranked_player_t* player(const std::string& name, std::vector<double> dps, int type = MAGE)
  {
    // The time fields are run sums like the sim's own, so sim.iterations must hold its final value
    // before this is called. `dps` should have one entry per iteration. A test that wants a player
    // who did not act overwrites total_seconds afterwards.
    ranked_player_t* p = new ranked_player_t(&sim, name, type);
    p->total_seconds = seconds * sim.iterations;
    p->short_fight_padding = padding() * sim.iterations;
    p->iteration_dps = std::move(dps);
    return p;
  }

  // A record of summed damage and executions.
  static stats_t* record(player_t* p, const std::string& name, double dmg, double executes = 0)
  {
    // The numbers are totals over all fights, not per-fight values: with 2 iterations, 20000
    // damage is analysed as 10000 a fight. Results, ticks and timelines stay untouched for the
    // test to fill in.
    stats_t* s = p->get_stats(name);
    s->total_dmg = dmg;
    s->num_executes = executes;
    return s;
  }

  // Printing changes nothing that the tests rely on, so one analysed fixture can be printed in
  // both forms. Call it after sim.analyze(), since the report prints the means that the analysis
  // leaves in the records.
  std::string text(bool detail)
  {
    FILE* file = tmpfile();
    report_t::print_text(file, &sim, detail);
    // The text has to be read before fclose, because a tmpfile is deleted as soon as it is closed.
    std::string written = file_text(file);
    fclose(file);
    return written;
  }
};

std::vector<std::string> names_of(const std::vector<player_t*>& players)
{
  // The order of the list is kept, so comparing the result with a literal vector checks sorting
  // and membership at once.
  std::vector<std::string> names;
  for (const player_t* p : players)
    names.push_back(p->name());
  return names;
}

// The text between the first `from` and the next `to` after it.
std::string section(const std::string& text, const std::string& from, const std::string& to)
{
  // The result includes `from` but stops short of `to`. A missing `from` gives an empty string,
  // which fails a comparison with expected text, and a missing `to` gives everything up to the
  // end.
  size_t start = text.find(from);
  if (start == std::string::npos)
    return "";
  // The search starts behind `from`, so a newline that ends the opening heading cannot also serve
  // as the newline that begins `to`.
  size_t end = text.find(to, start + from.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
}  // namespace

// ---------------------------------------------------------------------------
// Result analysis
// ---------------------------------------------------------------------------

TEST(result_analysis, sums_become_per_iteration_means_and_rates)
{
  // Four fights of 100 s make the divisions easy to follow. 40000 damage is 10000 a fight and 100
  // dps; 2000 mana lost is 500 a fight, so dpr is 10000 / 500 = 20 and rps_loss is 500 / 100 = 5.
  analysis_fixture_t f(4, 100);
  ranked_player_t* p = f.player("Ann", { 100, 100, 100, 100 });
  p->resource = RESOURCE_MANA;
  p->total_waiting = 40;
  stats_t* fireball = f.record(p, "fireball", 40000, 40);
  p->resource_lost[RESOURCE_MANA] = 2000;
  p->resource_gained[RESOURCE_MANA] = 1000;
  // Health is not the primary resource, so this shows that the averaging covers other resources
  // too, while rps_gain is taken from mana alone: 1000 / 4 / 100 = 2.5.
  p->resource_gained[RESOURCE_HEALTH] = 400;
  gain_t* potion = p->get_gain("mana_potion");
  potion->actual = 800;
  potion->overflow = 200;
  p->get_proc("clearcasting")->count = 20;
  // Asking for a proc by name creates it with a count of 0. Its frequency must then come out as 0
  // and not as a division by that count.
  proc_t* never = p->get_proc("never");

  f.sim.analyze();

  EXPECT_DOUBLE_EQ(f.sim.total_seconds, 100);
  EXPECT_DOUBLE_EQ(p->total_seconds, 100);
  EXPECT_DOUBLE_EQ(p->total_waiting, 10);
  EXPECT_DOUBLE_EQ(p->total_dmg, 10000);
  EXPECT_DOUBLE_EQ(p->dps, 100);
  EXPECT_DOUBLE_EQ(p->resource_lost[RESOURCE_MANA], 500);
  EXPECT_DOUBLE_EQ(p->resource_gained[RESOURCE_HEALTH], 100);
  EXPECT_DOUBLE_EQ(p->dpr, 20);
  EXPECT_DOUBLE_EQ(p->rps_loss, 5);
  EXPECT_DOUBLE_EQ(p->rps_gain, 2.5);
  EXPECT_DOUBLE_EQ(potion->actual, 200);
  EXPECT_DOUBLE_EQ(potion->overflow, 50);
  EXPECT_DOUBLE_EQ(p->get_proc("clearcasting")->count, 5);
  // Frequency is the mean gap in seconds between procs: 5 procs in a fight of 100 s are 20 s
  // apart.
  EXPECT_DOUBLE_EQ(p->get_proc("clearcasting")->frequency, 20);
  EXPECT_EQ(never->count, 0);
  EXPECT_EQ(never->frequency, 0);
  EXPECT_DOUBLE_EQ(fireball->num_executes, 10);
  EXPECT_DOUBLE_EQ(fireball->portion_dmg, 1);
  EXPECT_DOUBLE_EQ(fireball->portion_dps, 100);
  EXPECT_DOUBLE_EQ(f.sim.total_dmg, 10000);
  EXPECT_DOUBLE_EQ(f.sim.raid_dps, 100);
}

// The centre of the spread is p->dps, 20000 / 2 / 100 = 100, and not the average of the values,
// 90. The squared distances are 400 and 0, their mean is 200, and the error is twice the deviation
// over the square root of the count: 2 * 14.14 / 1.41 = 20.
TEST(result_analysis, spread_is_the_population_deviation_from_the_ratio_of_averages)
{
  analysis_fixture_t f(2, 100);
  ranked_player_t* p = f.player("Ann", { 80, 100 });
  f.record(p, "fireball", 20000);  // dps 100, while the values average 90

  f.sim.analyze();

  EXPECT_DOUBLE_EQ(p->dps, 100);
  EXPECT_EQ(p->dps_min, 80);
  EXPECT_EQ(p->dps_max, 100);
  EXPECT_NEAR(p->dps_std_dev, std::sqrt(200.0), 1e-9);
  EXPECT_NEAR(p->dps_error, 20, 1e-9);
}

// Each row pairs the per-fight values with the buckets they should land in; an empty map stands
// for no distribution at all.
TEST(result_analysis, distribution_has_fifty_buckets_only_when_values_differ)
{
  struct row_t
  {
    std::vector<double> values;
    std::map<int, int> counts;  // bucket -> count; every other bucket 0
  };
  // The buckets fit a range widened by one at each end. For 80 and 100 it runs from 79 to 101, so
  // 80 falls at 50 * 1 / 22 = 2.27, bucket 2, and 100 at 50 * 21 / 22 = 47.7, bucket 47. The
  // widening also keeps the largest value below index 50.
  const row_t rows[] = {
    { { 80, 100 }, { { 2, 1 }, { 47, 1 } } },
    { { 0, 50, 100 }, { { 0, 1 }, { 25, 1 }, { 49, 1 } } },
    { { 0, 0, 1 }, { { 16, 2 }, { 33, 1 } } },
    { { 7, 7, 7 }, {} },
  };
  for (const row_t& row : rows)
  {
    analysis_fixture_t f((int)row.values.size(), 100);
    ranked_player_t* p = f.player("Ann", row.values);
    double sum = 0;
    for (double v : row.values)
      sum += v;
    // Each fight lasts 100 s, so sum * 100 damage over n fights gives sum / n dps. The ratio of
    // averages and the average of the values then agree, and the row of equal values has a
    // deviation of exactly 0.
    f.record(p, "nuke", sum * 100);  // dps: the mean of the values
    f.sim.analyze();
    if (row.counts.empty())
    {
      EXPECT_TRUE(p->distribution_dps.empty());
      EXPECT_EQ(p->dps_std_dev, 0);
      EXPECT_EQ(p->dps_error, 0);
      EXPECT_EQ(p->dps_min, p->dps_max);
      continue;
    }
    // An assertion that stops the test, since the loop below indexes all fifty buckets and would
    // read past a shorter vector.
    ASSERT_EQ(p->distribution_dps.size(), 50u);
    for (int b = 0; b < 50; b++)
    {
      auto it = row.counts.find(b);
      EXPECT_EQ(p->distribution_dps[b], it == row.counts.end() ? 0 : it->second)
        << "bucket " << b << " of a run of " << row.values.size();
    }
  }
}

// The single value 90 differs from the ratio of 100, so a deviation worked out as usual would be
// 10. With one fight the spread, the error and the distribution are left out, while the minimum
// and maximum still report the value.
TEST(result_analysis, one_iteration_has_no_spread)
{
  analysis_fixture_t f(1, 100);
  ranked_player_t* p = f.player("Ann", { 90 });
  f.record(p, "fireball", 10000);  // a ratio of 100 beside the single value

  f.sim.analyze();

  EXPECT_EQ(p->dps_std_dev, 0);
  EXPECT_EQ(p->dps_error, 0);
  EXPECT_EQ(p->dps_min, 90);
  EXPECT_EQ(p->dps_max, 90);
  EXPECT_TRUE(p->distribution_dps.empty());
}

// The mean fight of 25.5 s is cut down to 25 buckets, for seconds 0 to 24. Sums are divided by the
// 2 iterations first and smoothed afterwards, so 42 becomes 21 in timeline_dmg, and timeline_dps
// is averaged from that.
TEST(result_analysis, timelines_cover_whole_seconds_of_the_mean_fight_and_smooth_ten_each_side)
{
  analysis_fixture_t f(2, 25.5);
  ranked_player_t* p = f.player("Ann", { 1, 1 });
  // Sixty entries are more than the fight has seconds, so the analysis has to shorten this
  // timeline to 25 as well as halve its values.
  p->timeline_resource.assign(60, 10);
  stats_t* own = f.record(p, "fireball", 100);
  own->timeline_dmg[0] = 42;
  own->timeline_dmg[30] = 1000;  // past the mean fight: not charted
  pet_t* pet = new pet_t(&f.sim, p, "wolf");
  stats_t* bite = f.record(pet, "bite", 100);
  bite->timeline_dmg[24] = 22;

  f.sim.analyze();

  ASSERT_EQ(p->timeline_resource.size(), 25u);
  EXPECT_EQ(p->timeline_resource[24], 5);
  ASSERT_EQ(p->timeline_dmg.size(), 25u);
  ASSERT_EQ(p->timeline_dps.size(), 25u);
  EXPECT_EQ(p->timeline_dmg[0], 21);
  EXPECT_EQ(p->timeline_dmg[24], 11);  // the pet's damage is its owner's
  // Each bucket averages itself and up to ten neighbours on each side, and at the ends it divides
  // by the buckets that exist. Bucket 0 covers 0 to 10, hence 21 / 11; bucket 10 covers 0 to 20,
  // hence 21 / 21. Bucket 11 starts at 1 and no longer sees the hit at 0, and bucket 14 is the
  // first to reach the one at 24.
  struct
  {
    size_t bucket;
    double dps;
  } const expected[] = {
    { 0, 21.0 / 11 }, { 10, 21.0 / 21 }, { 11, 0 }, { 13, 0 }, { 14, 11.0 / 21 }, { 24, 11.0 / 11 },
  };
  for (const auto& e : expected)
    EXPECT_DOUBLE_EQ(p->timeline_dps[e.bucket], e.dps) << "bucket " << e.bucket;
}

// Fights of half a second count as one in every per-second figure, while
// the time itself (waiting, proc gaps) stays what it was.
TEST(result_analysis, a_fight_shorter_than_a_second_counts_as_one_in_the_rates)
{
  // Two fights of 0.5 s give 1 s of time and 1 s of padding, so a mean fight is 0.5 s long but
  // counts as 1 s in the rates: 10 damage / 2 / 1 s = 5 dps.
  analysis_fixture_t f(2, 0.5);
  ranked_player_t* p = f.player("Ann", { 5, 5 });
  p->resource = RESOURCE_MANA;
  p->resource_lost[RESOURCE_MANA] = 40;
  p->total_waiting = 0.2;
  p->get_proc("clearcasting")->count = 2;
  p->timeline_resource.assign(4, 1);
  stats_t* fireball = f.record(p, "fireball", 10);
  fireball->timeline_dmg[0] = 10;

  f.sim.analyze();

  EXPECT_DOUBLE_EQ(p->total_seconds, 0.5);
  EXPECT_DOUBLE_EQ(p->dps, 5);  // not 10: the damage of a fight, over one second
  EXPECT_DOUBLE_EQ(fireball->portion_dps, 5);
  EXPECT_DOUBLE_EQ(p->rps_loss, 20);
  EXPECT_DOUBLE_EQ(f.sim.raid_dps, 5);
  // Procs use the true time: one per fight of 0.5 s is a gap of 0.5 s, where the padded time would
  // give 1.
  EXPECT_DOUBLE_EQ(p->get_proc("clearcasting")->frequency, 0.5);
  // Half a second would round down to no buckets, yet the timelines keep one, so damage dealt at
  // the start of a very short fight is still charted.
  EXPECT_EQ(p->timeline_dmg, std::vector<double>({ 5 }));
  EXPECT_EQ(p->timeline_dps, std::vector<double>({ 5 }));
  EXPECT_EQ(p->timeline_resource, std::vector<double>({ 0.5 }));
  EXPECT_EQ(p->dps_error, 0);
  // Waiting is also a share of the true time: 0.2 s / 2 fights = 0.1 s of 0.5 s, or 20%. Over the
  // padded second it would read 10%.
  EXPECT_NE(f.text(true).find("    20.0% : Ann\n"), std::string::npos) << f.text(true);
}

// The owner's total takes in the pet's: 12000 / 2 + 8000 / 2 = 10000. The raid total is the same
// 10000 and not 14000, since the pet's 4000 is already inside its owner's share.
TEST(result_analysis, pet_damage_counts_for_its_owner_and_once_for_the_raid)
{
  for (bool pet_quiet : { true, false })
  {
    analysis_fixture_t f(2, 100);
    ranked_player_t* owner = f.player("Ann", { 100, 100 });
    pet_t* pet = new pet_t(&f.sim, owner, "wolf");
    pet->quiet = pet_quiet;
    // The pet is built directly and not through player(), so its time and per-fight values have to
    // be filled in here.
    pet->total_seconds = 200;
    pet->iteration_dps = { 40, 40 };
    stats_t* fireball = f.record(owner, "fireball", 12000);
    stats_t* bite = f.record(pet, "bite", 8000);

    f.sim.analyze();

    SCOPED_TRACE(pet_quiet ? "quiet pet" : "ranked pet");
    EXPECT_DOUBLE_EQ(owner->total_dmg, 10000);
    EXPECT_DOUBLE_EQ(owner->dps, 100);
    EXPECT_DOUBLE_EQ(pet->dps, 40);  // a quiet pet still gets its dps
    EXPECT_DOUBLE_EQ(fireball->portion_dmg, 0.6);
    EXPECT_DOUBLE_EQ(fireball->portion_dps, 60);
    // The base of the share depends on the flag. A quiet pet's action is measured against its
    // owner's 10000, giving 0.4; a ranked pet's is measured against the pet's own 4000, giving 1.
    EXPECT_DOUBLE_EQ(bite->portion_dmg, pet_quiet ? 0.4 : 1.0);
    EXPECT_DOUBLE_EQ(f.sim.total_dmg, 10000);
    // A record divided by the iterations a second time would read 2000. This guards against the
    // pet's own pass repeating what the owner's pass has done.
    EXPECT_DOUBLE_EQ(bite->total_dmg, 4000);  // analysed once, in its owner's pass
    std::vector<std::string> ranked = { "Ann" };
    if (!pet_quiet)
      ranked.push_back("Ann_wolf");
    EXPECT_EQ(names_of(f.sim.players_by_rank), ranked);
  }
}

TEST(result_analysis, a_player_that_never_acted_reads_zero)
{
  analysis_fixture_t f(2, 100);
  ranked_player_t* p = f.player("Idle", { 0, 0 });
  // The fights took place but this player's own time is 0, so each rate would divide by zero. The
  // 50 mana gained makes sure that rps_gain is 0 because of the time and not for lack of a gain.
  p->total_seconds = 0;
  p->resource = RESOURCE_MANA;
  p->resource_gained[RESOURCE_MANA] = 50;

  f.sim.analyze();

  EXPECT_EQ(p->dps, 0);
  EXPECT_EQ(p->dpr, 0);
  EXPECT_EQ(p->rps_loss, 0);
  EXPECT_EQ(p->rps_gain, 0);
  EXPECT_EQ(p->dps_std_dev, 0);
  EXPECT_TRUE(p->timeline_dps.empty());
}

// With no time in the sim, analyze() returns before it divides anything: the player keeps the run
// sum of 200 s instead of a mean of 100 s, both rankings stay empty and the report prints nothing.
TEST(result_analysis, without_fight_time_nothing_changes)
{
  analysis_fixture_t f(2, 100);
  ranked_player_t* p = f.player("Ann", { 1, 2 });
  f.sim.total_seconds = 0;

  f.sim.analyze();

  EXPECT_EQ(p->total_seconds, 200);
  EXPECT_TRUE(f.sim.players_by_name.empty());
  EXPECT_TRUE(f.sim.players_by_rank.empty());
  EXPECT_EQ(f.text(true), "");
}

// By name, the class comes first, then the talent tree, then the bytes of the name. That puts the
// frost mage Zed behind the arcane mages, upper-case Anna ahead of lower-case ann, and the name
// beginning with byte 0xc3 after the ASCII ones, which needs the bytes compared as unsigned.
TEST(result_analysis, rankings_sort_by_dps_and_by_class_tree_and_name_bytes)
{
  struct row_t
  {
    const char* name;
    int type, tree;
    double dps;
  };
  const row_t rows[] = {
    { "Zed", MAGE, TREE_FROST, 500 },        { "ann", MAGE, TREE_ARCANE, 300 },
    { "Anna", MAGE, TREE_ARCANE, 200 },      { "Ann", MAGE, TREE_ARCANE, 600 },
    { "\xc3\x85sa", MAGE, TREE_ARCANE, 50 }, { "Bob", WARLOCK, TREE_AFFLICTION, 400 },
    { "Al", DRUID, TREE_BALANCE, 100 },      { "Amy", MAGE, TREE_ARCANE, 10 },
  };
  analysis_fixture_t f(1, 100);
  for (const row_t& row : rows)
  {
    ranked_player_t* p = f.player(row.name, { row.dps }, row.type);
    p->tree = row.tree;
    // One fight of 100 s, so this damage makes the analysed dps equal to the value in the row,
    // which is what the rank list sorts on.
    f.record(p, "nuke", row.dps * 100);
  }
  // A quiet player with the highest dps of the lot, 1000, would head the ranking if the flag were
  // ignored. It must be missing from both lists.
  player_t* quiet = f.player("Quiet", { 1000 });
  quiet->quiet = 1;
  f.record(quiet, "nuke", 100000);

  f.sim.analyze();

  EXPECT_EQ(
    names_of(f.sim.players_by_name),
    std::vector<std::string>({ "Al", "Amy", "Ann", "Anna", "ann", "\xc3\x85sa", "Zed", "Bob" }));
  EXPECT_EQ(
    names_of(f.sim.players_by_rank),
    std::vector<std::string>({ "Ann", "Zed", "Bob", "ann", "Anna", "Al", "\xc3\x85sa", "Amy" }));
}

// A target that dies to the opener ends the fight within a microsecond.  Each
// fight counts as one second at least in the rates, so no per-second figure
// (of a player, a pet, an action, the raid or a timeline) comes to more than
// the damage dealt: each fight's dps is at most its damage, the mean at most
// the mean damage.
TEST(result_analysis, a_fight_that_ends_at_once_counts_as_one_second_in_every_rate)
{
  struct row_t
  {
    const char* example;
    std::vector<std::string> options;
    int iterations, seed;
  };
  const row_t rows[] = {
    { "death_knight_blood_t8", { "target_health=500" }, 10, 1 },
    { "warlock_affliction_t8", { "max_time=1" }, 50, 3 },  // and its succubus
  };
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(row.example);
    sim_t sim;
    std::vector<std::string> tokens = {
      std::string(QUILLBEX_SOURCE_DIR "/examples/") + row.example + ".quillbex", "threads=1"
    };
    // The row's options go in behind the profile, so they are parsed after the profile's own
    // settings.
    tokens.insert(tokens.end(), row.options.begin(), row.options.end());
    for (const std::string& token : tokens)
      ASSERT_TRUE(option_t::parse_token(&sim, token)) << token;
    sim.report_progress = 0;
    sim.iterations = row.iterations;
    sim.seed = row.seed;
    // The generator is seeded directly along with the seed field, and the run is kept to one
    // thread, so that each row repeats the same fights.
    sim.runtime_rng.srand(row.seed);
    sim.execute();

    // Held as a double because it scales the mean damage back to the run's total, which bounds
    // what a single fight can have dealt.
    const double n = sim.iterations;
    EXPECT_GT(sim.total_dmg, 0);
    EXPECT_LE(sim.raid_dps, sim.total_dmg);
    for (const player_t* p = sim.player_list; p; p = p->next)
    {
      SCOPED_TRACE(p->name());
      // after the analysis `total_dmg` is the damage of a mean fight
      EXPECT_LE(p->dps, p->total_dmg);
      // no fight dealt more than all fights together
      EXPECT_LE(p->dps_max, n * p->total_dmg);
      // An extreme case shows the bound has room. If one of ten fights dealt all the damage, 10T
      // for a mean of T, the mean squared distance is (81 + 9) / 10 = 9 in units of T squared, the
      // deviation 3T and the error 2 * 3T / 3.16, about 1.9T, well below 10T.
      EXPECT_LE(p->dps_error, n * p->total_dmg);
      EXPECT_LE(p->rps_loss, p->resource_lost[p->primary_resource()]);
      for (double bucket : p->timeline_dps)
        EXPECT_LE(bucket, p->total_dmg);
      for (const stats_t* s = p->stats_list; s; s = s->next)
        EXPECT_LE(s->portion_dps, s->total_dmg) << s->name;
    }
  }
}

// ---------------------------------------------------------------------------
// Text report
// ---------------------------------------------------------------------------

namespace
{
// One fire mage over two fights of 100 s with two damaging actions, one
// that dealt nothing, and a little of everything the sections print.
struct report_fixture_t : public analysis_fixture_t
{
  ranked_player_t* ann;

  report_fixture_t() : analysis_fixture_t(2, 100)
  {
    // The two values lie 15 either side of 415, the dps that the records give: (60000 + 23000) / 2
    // / 100. That yields Range 15 and Error 2 * 15 / 1.41 = 21.2 in the expected block.
    ann = player("Ann", { 400, 430 });
    ann->tree = TREE_FIRE;
    ann->resource = RESOURCE_MANA;
    ann->resource_lost[RESOURCE_MANA] = 10000;
    ann->resource_gained[RESOURCE_MANA] = 6000;
    // Unlike the resource sums above, the statistics from here to the glyphs are not run totals.
    // They appear in the expected block without being divided by the iterations.
    ann->attribute[ATTR_STRENGTH] = 10;
    ann->attribute[ATTR_AGILITY] = 20;
    ann->attribute[ATTR_STAMINA] = 30;
    ann->attribute[ATTR_INTELLECT] = 400;
    ann->attribute[ATTR_SPIRIT] = 50;
    ann->resource_max[RESOURCE_HEALTH] = 8000;
    ann->resource_max[RESOURCE_MANA] = 12000;
    ann->spell_power[SCHOOL_MAX] = 1500;
    ann->spell_hit = 0.03;
    ann->spell_crit = 0.2;
    // Haste is stored as a time multiplier and printed as the speed gained: 1 / 0.8 - 1 = 25%. The
    // attack haste of 1.0 below therefore prints as 0%.
    ann->spell_haste = 0.8;
    ann->initial_mp5 = 40;
    ann->attack_power = 100;
    ann->attack_hit = 0.01;
    ann->attack_crit = 0.05;
    // Printed times 100 but without a percent sign, so this reads 0.25 in the block.
    ann->attack_expertise = 0.0025;
    ann->attack_penetration = 0.1;
    ann->attack_haste = 1.0;
    ann->armor = 300;  // and 2 per point of agility
    ann->glyphs_str = "molten_armor/living_bomb";

    stats_t* fireball = record(ann, "fireball", 60000, 40);
    // The average, fourth in the list, is left 0 for the analysis to work out: 36000 / 30 hits =
    // 1200, and 24000 / 10 crits = 2400. The crit share is 10 of 40 results, 25%.
    fireball->execute_results[RESULT_HIT] = { 30, 1000, 1400, 0, 36000, 0 };
    fireball->execute_results[RESULT_CRIT] = { 10, 2200, 2600, 0, 24000, 0 };
    // These sums feed the action line as ratios: DPET is 60000 / 60 = 1000, DPR is 60000 / 8000 =
    // 7.5, and the 5.0 s beside the count is 190 / 38.
    fireball->total_execute_time = 60;
    fireball->resource_consumed = 8000;
    fireball->total_intervals = 190;
    fireball->num_intervals = 38;

    // Casts and ticks are pooled for the miss rate: 2 + 2 misses out of 10 + 40 results is 8%. The
    // tick crit share counts missed ticks in its base, 10 of 40. DPE and pDPS come from the 23000
    // given here, not from adding up the result totals.
    stats_t* bomb = record(ann, "living_bomb", 23000, 10);
    bomb->execute_results[RESULT_MISS] = { 2, 0, 0, 0, 0, 0 };
    bomb->execute_results[RESULT_HIT] = { 8, 1000, 1000, 0, 8000, 0 };
    bomb->num_ticks = 40;
    bomb->tick_results[RESULT_MISS] = { 2, 0, 0, 0, 0, 0 };
    bomb->tick_results[RESULT_HIT] = { 28, 300, 300, 0, 8400, 0 };
    bomb->tick_results[RESULT_CRIT] = { 10, 500, 700, 0, 6000, 0 };
    bomb->total_execute_time = 15;

    // Executed twice but without damage, so it gets no line under Actions; the expected block has
    // none for it.
    record(ann, "arcane_intellect", 0, 2);
  }
};

// Compared byte for byte, column padding included, so a change to a width or a label in the report
// has to be made here as well. It begins with the newline that sets each player apart from what
// comes before.
const char* const ann_block =
  "\nPlayer=Ann (fire)  DPS=415.0 (Error=+/-21.2 Range=+/-15)  DPR=8.3  RS=50.0/30.0  (mana)\n"
  "  Core Stats:  strength=10  agility=20  stamina=30  intellect=400  spirit=50  health=8000  "
  "mana=12000\n"
  "  Spell Stats:  power=1500  hit=3.00%  crit=20.00%  penetration=0  haste=25.00%  mp5=40\n"
  "  Attack Stats  power=100  hit=1.00%  crit=5.00%  expertise=0.25  penetration=10.00%  "
  "haste=0.00%\n"
  "  Defense Stats:  armor=340\n"
  "  Glyphs: molten_armor/living_bomb\n"
  "  Actions:\n"
  "    fireball              Count= 20.0| 5.0sec  DPE=  1500|72%  DPET=  1000  DPR=   7.5  "
  "pDPS= 300  Miss=0.0%  Hit=1200  Crit= 2400| 2600|25.0%\n"
  "    living_bomb           Count=  5.0| 0.0sec  DPE=  2300|28%  DPET=  1533  DPR=   0.0  "
  "pDPS= 115  Miss=8.0%  Hit=1000  TickCount=20  Tick=300  CritTick=600|700|25.0%\n";
}  // namespace

TEST(text_report, short_form_is_the_player_blocks_and_a_blank_line)
{
  report_fixture_t f;
  f.sim.analyze();
  // The whole text is compared, so a stray section or an extra blank line in the short form fails
  // here.
  EXPECT_EQ(f.text(false), std::string(ann_block) + "\n");
}

TEST(text_report, full_form_ranks_then_lists_players_then_the_raid_sections)
{
  report_fixture_t f;
  f.sim.analyze();
  std::string text = f.text(true);

  // rfind with position 0 can match only at the very start, so this checks that the report begins
  // with the ranking.
  EXPECT_EQ(text.rfind("\nDPS Ranking:\n    415 100.0%  Raid\n    415  100.0%  Ann\n", 0), 0u)
    << text;
  EXPECT_NE(text.find(ann_block), std::string::npos);
  // Holds the first position of each heading in the order expected, so a sorted vector means the
  // sections are in place. A missing heading is reported on its own in the loop, because npos as
  // the last entry would still count as sorted.
  std::vector<size_t> order;
  for (const char* heading : { "\nDPS Ranking:\n", "\nPlayer=Ann", "\nGains:\n", "\nProcs:\n",
                               "\nUp-Times:\n", "\nWaiting:\n", "\nBaseline Performance:\n" })
  {
    order.push_back(text.find(heading));
    EXPECT_NE(order.back(), std::string::npos) << heading;
  }
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(text.find("\nScale Factors:\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

// With nothing spent, DPR would divide by zero. The line has to end straight after the range, so
// the RS figures and the resource name go too, even though 6000 mana was gained.
TEST(text_report, player_line_has_dpr_only_when_the_primary_resource_was_spent)
{
  report_fixture_t f;
  f.ann->resource_lost[RESOURCE_MANA] = 0;
  f.sim.analyze();
  EXPECT_NE(f.text(false).find("\nPlayer=Ann (fire)  DPS=415.0 (Error=+/-21.2 Range=+/-15)\n"),
            std::string::npos);
}

TEST(text_report, priorities_wrap_after_the_line_passes_eighty_characters)
{
  // Nine pieces on the first line fit a count of the pieces alone, without slashes or indent:
  // eight make 80, which is not yet past the limit, the ninth brings it to 90, and the tenth
  // starts a new line.
  std::string ten_pieces, first_nine;
  for (int i = 0; i < 10; i++)
  {
    std::string piece = "action_" + std::to_string(100 + i);  // ten characters
    ten_pieces += piece + "/";
    if (i < 9)
      first_nine += (i ? "/" : "") + piece;
  }
  const std::string long_piece(100, 'x');
  struct row_t
  {
    std::string actions, printed;
  };
  // Empty pieces between slashes are dropped, and a piece longer than the limit is printed whole,
  // with the break coming after it.
  const row_t rows[] = {
    { "flask/food/fireball", "    flask/food/fireball\n" },
    { "/a//b/", "    a/b\n" },
    { ten_pieces, "    " + first_nine + "\n    action_109\n" },
    { long_piece + "/y/z", "    " + long_piece + "\n    y/z\n" },
  };
  for (const row_t& row : rows)
  {
    report_fixture_t f;
    // The section is printed only for a default action list, so the flag has to be set by hand
    // along with the string.
    f.ann->action_list_default = 1;
    f.ann->action_list_str = row.actions;
    f.sim.analyze();
    EXPECT_EQ(section(f.text(false), "  Priorities:\n", "  Actions:\n"),
              "  Priorities:\n" + row.printed)
      << row.actions;
  }

  report_fixture_t given;
  given.ann->action_list_str = "fireball";  // an "actions" option, not the default
  given.sim.analyze();
  EXPECT_EQ(given.text(false).find("Priorities"), std::string::npos);
}

// The wolf's heading shows 4150 / 2 / 100 = 20.75, rounded to 20.8. The imp executed ten times
// without damage, so both its heading and its action are left out.
TEST(text_report, a_pet_is_headed_only_when_it_dealt_damage)
{
  report_fixture_t f;
  pet_t* wolf = new pet_t(&f.sim, f.ann, "wolf");
  wolf->total_seconds = 200;
  f.record(wolf, "bite", 4150, 10);
  pet_t* imp = new pet_t(&f.sim, f.ann, "imp");
  f.record(imp, "firebolt", 0, 10);
  f.sim.analyze();

  std::string actions = section(f.text(false), "  Actions:\n", "\n\n");
  EXPECT_NE(actions.find("\n   Ann_wolf  (DPS=20.8)\n    bite  "), std::string::npos) << actions;
  EXPECT_EQ(actions.find("Ann_imp"), std::string::npos);
  EXPECT_EQ(actions.find("firebolt"), std::string::npos);
  EXPECT_EQ(actions.find("arcane_intellect"), std::string::npos);
}

TEST(text_report, gains_procs_uptimes_and_waiting_list_what_happened)
{
  // Expected figures for the two fights: the potion's 8000 becomes 4000, with 2000 of 10000 lost,
  // or 20%; evocation loses 4 of 1004, about 0.4%; 30 procs become 15 a fight, 200 / 30 = 6.67 s
  // apart; 20 s of waiting is 10 s of each 100.
  report_fixture_t f;
  gain_t* potion = f.ann->get_gain("mana_potion");
  potion->actual = 8000;
  potion->overflow = 2000;
  gain_t* evocation = f.ann->get_gain("evocation");
  evocation->actual = 1000;
  evocation->overflow = 4;  // under 1% lost: no overflow part
  // The entries that stay at zero, here and below, are there to be left out: a gain of 0, a proc
  // that did not occur, and up-times that were only ever down.
  f.ann->get_gain("zero");
  f.ann->get_proc("clearcasting")->count = 30;
  f.ann->get_proc("never");
  f.ann->total_waiting = 20;

  // Up-times kept on the target are listed under "Global", apart from those of the players. 3 up
  // against 1 down prints as 75%.
  uptime_t* chill = f.sim.target->get_uptime("winters_chill");
  chill->up = 3;
  chill->down = 1;
  f.sim.target->get_uptime("never_up")->down = 5;
  // A buff's up-time carries two shares: 1 of 4 checks up is the leading 25%, while 30 s of 100 s
  // is the 30% D.uptime. Its 10 triggers over 2 iterations print as 5.0.
  buff_uptime_t* streak = new buff_uptime_t("hot_streak");
  streak->up = 1;
  streak->down = 3;
  streak->up_time = 30;
  streak->down_time = 70;
  streak->triggers = 10;
  streak->iterations = 2;
  // The old head has to be stored in `next` before the list points at the new entry, or the rest
  // of the list would be lost.
  streak->next = f.ann->uptime_list;
  f.ann->uptime_list = streak;
  f.ann->get_uptime("moving")->down = 4;

  f.sim.analyze();
  std::string text = f.text(true);

  EXPECT_EQ(section(text, "\nGains:\n", "\nProcs:\n"),
            "\nGains:\n\n    Ann:\n        evocation=500.0\n"
            "        mana_potion=4000.0  (overflow=20.0%)\n");
  EXPECT_EQ(section(text, "\nProcs:\n", "\nUp-Times:\n"),
            "\nProcs:\n\n    Ann:\n        clearcasting=15.0|6.67sec\n");
  EXPECT_EQ(section(text, "\nUp-Times:\n", "\nWaiting:\n"),
            "\nUp-Times:\n\n    Global:\n         75.0% : winters_chill                 \n"
            "\n    Ann:\n         25.0% : hot_streak                      (   5.0 triggers,  "
            "30.0% D.uptime )\n");
  EXPECT_EQ(section(text, "\nWaiting:\n", "\nBaseline"), "\nWaiting:\n    10.0% : Ann\n");
}

TEST(text_report, waiting_with_nobody_waiting_is_one_line)
{
  report_fixture_t f;
  f.sim.analyze();
  EXPECT_EQ(section(f.text(true), "\nWaiting:\n", "\nBaseline"),
            "\nWaiting:\n    All players active 100% of the time.\n");
}

TEST(text_report, performance_counts_every_iteration_and_zero_cpu_gives_no_speed_up)
{
  report_fixture_t f;
  // The count is a total for the run and is printed undivided. So is SimSeconds, which reads 200
  // although analyze() has cut total_seconds to the mean of 100.
  f.sim.total_events_processed = 5000000000LL;  // past 32 bits
  f.sim.max_events_remaining = 12;
  f.sim.target->initial_health = 1234567;
  f.sim.analyze();
  EXPECT_EQ(section(f.text(true), "\nBaseline Performance:\n", "\n\n\n"),
            "\nBaseline Performance:\n  TotalEvents   = 5000000000\n  MaxEventQueue = 12\n"
            "  TargetHealth  = 1234567\n  SimSeconds    = 200\n  CpuSeconds    = 0.000\n"
            "  SpeedUp       = 0");
}

// Raw mode prints 0.5 and 1.25 as they are. Normalised mode prints the values relative to spell
// power, 0.5 / 1.25 = 0.4 and 1, and adds DPS/SP=1.25 so that the raw scale is not lost. Lag has
// the same raw figure in both.
TEST(text_report, scale_factors_print_raw_or_normalised_and_always_lag)
{
  for (int normalize : { 0, 1 })
  {
    report_fixture_t f;
    f.sim.scaling->calculate_scale_factors = 1;
    f.sim.scaling->normalize_scale_factors = normalize;
    f.ann->scales_with[STAT_INTELLECT] = 1;
    f.ann->scales_with[STAT_SPELL_POWER] = 1;
    f.ann->scale_factors.set_stat(STAT_INTELLECT, 0.5);
    f.ann->scale_factors.set_stat(STAT_SPELL_POWER, 1.25);
    f.ann->scale_factors.set_stat(STAT_HASTE_RATING, 9);  // not scaled with: not printed
    f.ann->normalized_scale_factors.set_stat(STAT_INTELLECT, 0.4);
    f.ann->normalized_scale_factors.set_stat(STAT_SPELL_POWER, 1);
    f.ann->normalized_to = STAT_SPELL_POWER;
    f.ann->lag_scale_factor = 0.123;
    f.sim.analyze();

    std::string text = f.text(true);
    std::string expected =
      normalize ? "  Ann                        Int=0.40  SP=1.00  DPS/SP=1.25  Lag=0.12\n"
                : "  Ann                        Int=0.50  SP=1.25  Lag=0.12\n";
    // Compared through to the end of the text, which also fixes this section as the last one. If
    // the heading were missing, substr would throw on npos and the test would fail.
    EXPECT_EQ(text.substr(text.find("\nScale Factors:\n")), "\nScale Factors:\n" + expected + "\n");
    EXPECT_EQ(f.text(false).find("Scale Factors"), std::string::npos);
  }
}

TEST(text_report, odd_results_never_print_nan_or_inf)
{
  analysis_fixture_t f(1, 50);
  ranked_player_t* idle = f.player("Idle", { 0 });
  idle->total_seconds = 0;
  // Waiting time against no fight time: the player still gets a line under Waiting, and the share
  // has to print as 0.0% and not divide by zero.
  idle->total_waiting = 5;
  // Haste is printed through its reciprocal, so a multiplier of 0 would give an infinite
  // percentage if it were not handled.
  idle->spell_haste = 0;
  idle->attack_haste = 0;
  idle->resource = RESOURCE_MANA;
  ranked_player_t* odd = f.player("Odd", { 3 });
  stats_t* s = f.record(odd, "strange", 100, 0);
  s->execute_results[RESULT_CRIT].avg = 50;  // no count behind it
  s->execute_results[RESULT_GLANCE].avg = 5;
  f.sim.analyze();
  // This has to follow analyze(), which works the total out afresh. Set here, it makes the ranking
  // take each player's share of a raid total of 0.
  f.sim.total_dmg = 0;  // no raid damage to take a share of

  std::string text = f.text(true);
  EXPECT_FALSE(holds_nan_or_inf(text)) << text;
  EXPECT_NE(text.find("    0.0% : Idle\n"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Report files and profiles
// ---------------------------------------------------------------------------

TEST(report_suite, a_report_file_that_cannot_be_opened_ends_the_run_with_status_one)
{
  testing::internal::CaptureStderr();
  int status = capture_stop([] {
                 // Opening a file for writing does not create folders, so the path fails wherever
                 // no such folder exists. The second argument is the message format, and its %s
                 // receives the file name.
                 report_t::open_report("no_such_folder/report.html",
                                       "quillbex: Unable to open html file '%s'\n");
               }).status;
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quillbex: Unable to open html file 'no_such_folder/report.html'\n");
  EXPECT_EQ(status, 1);
}

TEST(report_suite_e2e, a_normal_run_writes_the_full_text_report)
{
  e2e_t h;
  // A short run of the real program, so the figures are not known beforehand. The checks look for
  // headings and the player's name, and for the absence of scale factors, which were not asked
  // for.
  auto r = h.run({ "mage=Ann", "iterations=20", "max_time=60", "output=out.txt" });
  std::string text = r.file("out.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(text.find("\nDPS Ranking:\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Ann\n"), std::string::npos);
  EXPECT_NE(text.find("\nPlayer=Ann ("), std::string::npos);
  EXPECT_NE(text.find("\nBaseline Performance:\n"), std::string::npos);
  EXPECT_NE(text.find("\nRNG global "), std::string::npos);
  EXPECT_EQ(text.find("\nScale Factors:\n"), std::string::npos);
  EXPECT_FALSE(holds_nan_or_inf(text)) << text;
}

TEST(report_suite_e2e, one_iteration_prints_no_nan_or_inf)
{
  e2e_t h;
  // The shortest run there is, where a spread taken over n - 1 values would divide by zero.
  auto r = h.run({ "mage=Ann", "iterations=1", "max_time=60", "output=out.txt" });
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.file("out.txt").find("\nPlayer=Ann ("), std::string::npos);
  EXPECT_FALSE(holds_nan_or_inf(r.file("out.txt"))) << r.file("out.txt");
}

TEST(report_suite_e2e, a_profile_that_cannot_be_saved_costs_only_its_own_file_and_fails_the_run)
{
  // Both ways of reaching the save step are tried: after an ordinary run with a report, and with
  // save_profiles=1.
  for (const char* mode : { "report", "save_profiles" })
  {
    SCOPED_TRACE(mode);
    e2e_t h;
    // Each save= follows the player it belongs to. Ann's path points into a folder that is not
    // there, Bob's is good, and Bob comes second, so his file shows that the failure did not stop
    // the saving.
    std::vector<std::string> args = { "mage=Ann",      "save=no_such_folder/ann.quillbex",
                                      "mage=Bob",      "save=bob.quillbex",
                                      "iterations=5",  "max_time=30",
                                      "output=out.txt" };
    if (std::string(mode) == "save_profiles")
      args.push_back("save_profiles=1");
    auto r = h.run(args);
    EXPECT_NE(r.out.find("quillbex: Unable to save profile no_such_folder/ann.quillbex for "
                         "player Ann\n"),
              std::string::npos)
      << r.out;
    EXPECT_TRUE(r.has_file("bob.quillbex"));
    EXPECT_NE(r.file("bob.quillbex").find("Bob"), std::string::npos);
    // The failure is remembered until the end: the other profile is written, yet the run still
    // exits with 1.
    EXPECT_EQ(r.status, 1);
  }
}

TEST(report_suite_e2e, profiles_are_written_only_when_asked_for)
{
  e2e_t h;
  auto plain = h.run({ "mage=Ann", "iterations=2", "max_time=30", "output=out.txt" });
  EXPECT_EQ(plain.status, 0);
  EXPECT_FALSE(plain.has_file("save_Ann.quillbex"));

  // Ann has no save= and gets the default name built from hers, while Bob's own save= replaces the
  // default, so save_Bob.quillbex must not appear beside bob.quillbex.
  auto saved = h.run({ "mage=Ann", "mage=Bob", "save=bob.quillbex", "iterations=2", "max_time=30",
                       "save_profiles=1", "output=out.txt" });
  EXPECT_EQ(saved.status, 0) << saved.out;
  EXPECT_TRUE(saved.has_file("save_Ann.quillbex"));
  EXPECT_TRUE(saved.has_file("bob.quillbex"));
  EXPECT_FALSE(saved.has_file("save_Bob.quillbex"));
}

// An item's stats can take a statistic below zero (a head of -100000
// intellect or spell power).  No report then shows "nan", and no action deals
// less than nothing: the figures stay 0 at worst.
TEST(report_suite_e2e, statistics_taken_below_zero_print_no_nan_and_no_negative_damage)
{
  // Matches nan or inf only when no letter or underscore touches it, so "DPS=nan" and "-inf" are
  // caught but a word such as "infernal" is not. This matters for the HTML and XML, which hold
  // much more text than the plain report.
  const std::regex bad_number(R"((^|[^A-Za-z_])-?(nan|inf)([^A-Za-z_]|$))");
  // Each row drives a different statistic far below zero: intellect, spell power with and without
  // a pet, and attack power for a melee form.
  const std::vector<std::vector<std::string>> rows = {
    { "warlock=W", "head=cap,stats=-100000int", "actions=shadow_bolt" },
    { "mage=M", "head=cap,stats=-100000sp" },
    { "warlock=W", "head=cap,stats=-100000sp",
      "actions=summon_pet,felguard/corruption/shadow_bolt" },
    { "druid=D", "head=cap,stats=-100000ap", "actions=cat_form/auto_attack/shred" },
  };
  for (const std::vector<std::string>& row : rows)
  {
    SCOPED_TRACE(row[0] + " " + row[1]);
    e2e_t h;
    std::vector<std::string> args = row;
    for (const char* more :
         { "iterations=5", "max_time=60", "output=out.txt", "html=out.html", "xml=out.xml" })
      args.push_back(more);
    auto r = h.run(args);
    // Stops here on a failed run, because its report files may be missing or incomplete and the
    // checks below would say little.
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* file : { "out.txt", "out.html", "out.xml" })
      EXPECT_FALSE(std::regex_search(r.file(file), bad_number)) << file << "\n" << r.file(file);
    std::string text = r.file("out.txt");
    // Makes sure a player line was printed at all; without it, the searches for negative figures
    // would pass on an empty report.
    EXPECT_NE(text.find("DPS="), std::string::npos) << text;
    EXPECT_EQ(text.find("DPS=-"), std::string::npos) << text;
    EXPECT_EQ(text.find("DPE=-"), std::string::npos) << text;
  }
}
