// Smoothing random streams: the bucketed distributions, the four smoothing
// kinds' rolls, ranges and normal draws, their construction draws, and the
// factory's choice of source stream.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// A source stream that hands out prepared uniform numbers and counts how many
// were taken, so each test can say exactly which draws happen.
struct scripted_rng_t : public rng_t
{
  std::vector<double> draws;
  size_t taken = 0;

  explicit scripted_rng_t(std::vector<double> draws, runtime_rng_t* runtime = nullptr)
    : rng_t("scripted", runtime, false, false), draws(std::move(draws))
  {
  }
  double real() override
  {
    EXPECT_LT(taken, draws.size()) << "stream drew more numbers than scripted";
    return taken < draws.size() ? draws[taken++] : 0.5;
  }
};

// The source draws each kind takes when built.
int construction_draws(int kind)
{
  switch (kind)
  {
  case RNG_KIND_PHASE_SHIFT:
    return 3;
  case RNG_KIND_DISTANCE_SIMPLE:
    return 3;
  case RNG_KIND_DISTANCE_BANDS:
    return 3 + rng_distance_bands_t::BANDS;
  default:
    return 2;
  }
}

std::unique_ptr<rng_t> make_smooth(int kind, rng_t* source, bool average_range = false,
                                   bool average_gauss = false)
{
  switch (kind)
  {
  case RNG_KIND_PHASE_SHIFT:
    return std::make_unique<rng_phase_shift_t>("s", source, average_range, average_gauss);
  case RNG_KIND_DISTANCE_SIMPLE:
    return std::make_unique<rng_distance_simple_t>("s", source, average_range, average_gauss);
  case RNG_KIND_DISTANCE_BANDS:
    return std::make_unique<rng_distance_bands_t>("s", source, average_range, average_gauss);
  default:
    return std::make_unique<rng_pre_fill_t>("s", source, average_range, average_gauss);
  }
}

// Construction draws of 0.5, then what the test scripts.
std::vector<double> after_construction(int kind, std::vector<double> rest = {})
{
  std::vector<double> draws(construction_draws(kind), 0.5);
  draws.insert(draws.end(), rest.begin(), rest.end());
  return draws;
}

const int SMOOTH_KINDS[] = { RNG_KIND_PHASE_SHIFT, RNG_KIND_DISTANCE_SIMPLE,
                             RNG_KIND_DISTANCE_BANDS, RNG_KIND_PRE_FILL };
}  // namespace

// ---------------------------------------------------------------------------
// Bucket choice
// ---------------------------------------------------------------------------

// Buckets of chances 0.5, 0.3, 0.2 and values 1, 2, 3.
TEST(rng_smooth, distribution_picks_closest_bucket_still_below_its_share)
{
  struct pick_case_t
  {
    const char* what;
    std::vector<int64_t> counts;
    int64_t draws;
    double target;
    int last_bucket;
    int expected;
  };
  // clang-format off
  const pick_case_t cases[] = {
    { "closest to target", { 0, 0, 0 }, 0, 2.2, 2, 1 },
    { "tie goes to the lower index", { 0, 0, 0 }, 0, 2.5, 2, 1 },
    { "bucket at its share is passed over", { 0, 1, 0 }, 2, 2.2, 2, 2 },
    { "none below share: last bucket", { 5, 5, 5 }, 0, 2.2, 2, 2 },
    { "none below share: last bucket in use", { 5, 5, 5 }, 0, 2.2, 1, 1 },
    { "buckets past the last in use are never picked", { 0, 0, 0 }, 0, 3, 1, 1 },
  };
  // clang-format on
  for (const pick_case_t& c : cases)
  {
    distribution_t dist(3);
    dist.chances = { 0.5, 0.3, 0.2 };
    dist.values = { 1, 2, 3 };
    dist.counts = c.counts;
    dist.draws = c.draws;
    dist.target = c.target;
    dist.last_bucket = c.last_bucket;
    EXPECT_EQ(dist.next_bucket(), c.expected) << c.what;
    EXPECT_EQ(dist.draws, c.draws + 1) << c.what;
    EXPECT_EQ(dist.counts[c.expected], c.counts[c.expected] + 1) << c.what;
    EXPECT_EQ(dist.total, dist.values[c.expected]) << c.what;
    EXPECT_EQ(dist.target, c.target) << c.what;
  }
}

TEST(rng_smooth, new_distribution_is_empty_and_uses_every_bucket)
{
  distribution_t dist(4);
  EXPECT_EQ(dist.size, 4);
  EXPECT_EQ(dist.last_bucket, 3);
  EXPECT_EQ(dist.draws, 0);
  EXPECT_EQ(dist.total, 0);
  EXPECT_EQ(dist.target, 0);
  EXPECT_EQ(dist.chances, std::vector<double>(4, 0.0));
  EXPECT_EQ(dist.values, std::vector<double>(4, 0.0));
  EXPECT_EQ(dist.counts, std::vector<int64_t>(4, 0));
}

// Every bucket keeps within one pick of its share, and the range offsets'
// running sum stays within one bucket of half the number of picks.
TEST(rng_smooth, range_and_gauss_distributions_hold_shares_and_steer_their_sums)
{
  range_distribution_t range;
  gauss_distribution_t gauss;
  EXPECT_DOUBLE_EQ(range.values[0], 0.05);
  EXPECT_DOUBLE_EQ(range.values[9], 0.95);
  EXPECT_EQ(gauss.values, (std::vector<double> { -2.5, -1.5, -0.5, 0.5, 1.5, 2.5 }));
  for (int n = 1; n <= 1000; n++)
  {
    range.next_value();
    EXPECT_EQ(range.target, 0.5 * n);
    EXPECT_LE(std::fabs(range.total - range.target), 0.5) << n;
    gauss.next_bucket();
    EXPECT_LE(std::fabs(gauss.total), 2.5) << n;
  }
  for (int i = 0; i < 10; i++)
    EXPECT_NEAR((double)range.counts[i], 100, 1) << i;
  for (int i = 0; i < 6; i++)
    EXPECT_NEAR((double)gauss.counts[i], 1000 * gauss.chances[i], 1) << i;
  EXPECT_EQ(gauss.target, 0);
}

TEST(rng_smooth, verify_prints_chosen_counts_beside_plain_draws)
{
  distribution_t dist(2);
  dist.chances = { 0.25, 0.75 };
  dist.counts = { 1, 2 };
  dist.draws = 3;
  scripted_rng_t rng({ 0.1, 0.5, 0.9 });  // buckets 0, 1, 1
  EXPECT_EQ(stdout_of([&] { dist.verify(&rng); }),
            "distribution_t::verify:\n\tsum: 1.000000\n\t1 : 1\n\t2 : 2\n");
  EXPECT_EQ(rng.taken, 3u);
}

// ---------------------------------------------------------------------------
// Distances between successes
// ---------------------------------------------------------------------------

// At 0.25 the geometric tail falls below 0.001 after 25 buckets; the rest of
// the mass joins the last one.
TEST(rng_smooth, roll_distribution_fill_builds_geometric_distances_for_mean_chance)
{
  roll_distribution_t dist(200);
  dist.reaches = 4;
  dist.target = 1;
  dist.fill();
  EXPECT_EQ(dist.last_bucket, 24);
  EXPECT_EQ(dist.filled_chance, 0.25);
  double sum = 0;
  for (int i = 0; i <= dist.last_bucket; i++)
  {
    EXPECT_DOUBLE_EQ(dist.values[i], 1 - 0.25 * (i + 1)) << i;
    if (i < dist.last_bucket)
    {
      EXPECT_DOUBLE_EQ(dist.chances[i], 0.25 * std::pow(0.75, i)) << i;
    }
    sum += dist.chances[i];
  }
  EXPECT_DOUBLE_EQ(dist.chances[24], 0.25 * std::pow(0.75, 24) + std::pow(0.75, 25));
  EXPECT_NEAR(sum, 1, 1e-12);
}

// At 0.001 the 200 buckets leave 0.82 of the mass: the last bucket holds the
// chance of 199 failures in a row.
TEST(rng_smooth, roll_distribution_of_tiny_chance_ends_in_an_open_tail)
{
  roll_distribution_t dist(200);
  dist.reaches = 1000;
  dist.target = 1;
  dist.fill();
  EXPECT_EQ(dist.last_bucket, 199);
  EXPECT_TRUE(dist.open_tail);
  EXPECT_DOUBLE_EQ(dist.chances[198], 0.001 * std::pow(0.999, 198));
  EXPECT_NEAR(dist.chances[199], std::pow(0.999, 199), 1e-12);
  EXPECT_DOUBLE_EQ(dist.values[199], -0.001 * 199);

  dist.reaches = 4;  // 0.25 fits in 25 buckets
  dist.fill();
  EXPECT_FALSE(dist.open_tail);
  EXPECT_DOUBLE_EQ(dist.values[24], 1 - 0.25 * 25);
}

// The open tail is a run of 199 failures; the 200th roll picks afresh.
TEST(rng_smooth, roll_distribution_open_tail_fails_through_then_picks_again)
{
  roll_distribution_t dist(200);
  dist.reaches = 1000;
  dist.target = 1;
  dist.fill();
  dist.reaches = 0;
  dist.target = 0;
  for (int i = 0; i < 199; i++)
    dist.counts[i] = 1000;  // only the tail is below its share
  for (int i = 0; i < 199; i++)
    EXPECT_FALSE(dist.reach(0.001)) << i;
  EXPECT_EQ(dist.draws, 1);
  EXPECT_EQ(dist.counts[199], 1);
  EXPECT_TRUE(dist.in_tail);

  dist.counts[199] = 1000;
  dist.counts[0] = 0;  // now only the shortest distance is below its share
  EXPECT_TRUE(dist.reach(0.001));
  EXPECT_EQ(dist.draws, 2);
  EXPECT_FALSE(dist.in_tail);
}

// Capping every distance at 200 rolls would make a chance of 0.001 succeed
// over five times too often; 0.3 needs no tail at all.
TEST(rng_smooth, roll_distribution_holds_small_and_large_chances_to_their_rate)
{
  struct rate_case_t
  {
    double chance;
    int rolls;
    double tolerance;  // relative
  };
  const rate_case_t cases[] = { { 0.001, 1000000, 0.15 },
                                { 0.01, 1000000, 0.03 },
                                { 0.3, 100000, 0.01 } };
  for (const rate_case_t& c : cases)
  {
    roll_distribution_t dist(200);
    int successes = 0;
    for (int i = 0; i < c.rolls; i++)
      successes += dist.reach(c.chance);
    double expected = c.chance * c.rolls;
    EXPECT_NEAR(successes, expected, expected * c.tolerance) << c.chance;
  }
}

TEST(rng_smooth, roll_distribution_rebuilds_only_when_mean_chance_moves_by_a_hundredth)
{
  struct refill_case_t
  {
    double mean;
    bool rebuilt;
  };
  const refill_case_t cases[] = {
    { 0.2591, false }, { 0.2409, false }, { 0.2601, true }, { 0.2399, true }, { 0.5, true }
  };
  for (const refill_case_t& c : cases)
  {
    roll_distribution_t dist(200);
    dist.reaches = 4;
    dist.target = 1;
    dist.fill();
    dist.counts[0] = 7;
    dist.draws = 9;
    dist.total = 0.125;
    dist.reaches = 10000;
    dist.target = c.mean * 10000;
    dist.fill();
    EXPECT_EQ(dist.filled_chance, c.rebuilt ? dist.target / 10000 : 0.25) << c.mean;
    EXPECT_EQ(dist.chances[0], c.rebuilt ? dist.target / 10000 : 0.25) << c.mean;
    // The picks made so far carry over a rebuild.
    EXPECT_EQ(dist.counts[0], 7) << c.mean;
    EXPECT_EQ(dist.draws, 9) << c.mean;
    EXPECT_EQ(dist.total, 0.125) << c.mean;
  }
}

// With no chance seen the mean chance is 0 / 0: the table stays unbuilt.
TEST(rng_smooth, roll_distribution_fill_before_any_roll_builds_nothing)
{
  roll_distribution_t dist(200);
  dist.fill();
  EXPECT_EQ(dist.filled_chance, 0);
  EXPECT_EQ(dist.last_bucket, 199);
  for (int i = 0; i < dist.size; i++)
  {
    EXPECT_EQ(dist.chances[i], 0) << i;
    EXPECT_EQ(dist.values[i], 0) << i;
  }
}

// A countdown of 2 succeeds on the second roll; only the roll after that
// builds the table and picks the next distance.
TEST(rng_smooth, roll_distribution_counts_down_between_successes_and_picks_after)
{
  roll_distribution_t dist(200);
  dist.countdown = 2;
  EXPECT_FALSE(dist.reach(0.25));
  EXPECT_TRUE(dist.reach(0.25));
  EXPECT_EQ(dist.draws, 0);
  EXPECT_EQ(dist.filled_chance, 0);
  EXPECT_EQ(dist.reaches, 2);
  EXPECT_EQ(dist.target, 0.5);

  bool success = dist.reach(0.25);
  EXPECT_EQ(dist.draws, 1);
  EXPECT_EQ(dist.filled_chance, 0.25);
  EXPECT_EQ(success, dist.countdown == 0);
}

// ---------------------------------------------------------------------------
// Shared rules of the smoothing kinds
// ---------------------------------------------------------------------------

TEST(rng_smooth, normalized_base_draws_from_source_and_answers_averages_uncounted)
{
  scripted_rng_t source({ 0.25, 0.75 });
  rng_normalized_t rng("n", &source, false, false);
  EXPECT_EQ(rng.type(), RNG_KIND_RUNTIME);
  EXPECT_EQ(rng.real(), 0.25);
  EXPECT_EQ(rng.range(2, 6), 4);
  EXPECT_EQ(rng.gauss(3, 1), 3);
  EXPECT_EQ(rng.real(), 0.75);
  EXPECT_EQ(rng.range_count, 0);
  EXPECT_EQ(rng.gauss_count, 0);
  EXPECT_EQ(rng.source, &source);
}

TEST(rng_smooth, normalized_base_roll_is_an_internal_error)
{
  scripted_rng_t source({});
  rng_normalized_t rng("n", &source, false, false);
  EXPECT_DEATH(rng.roll(0.5), "");
}

// A chance that is not a number counts as one that cannot succeed, so it
// never reaches the expected sum, a band index or a block size.
TEST(rng_smooth, smoothing_roll_of_certain_chances_draws_and_counts_nothing)
{
  struct roll_case_t
  {
    double chance;
    bool expected;
  };
  const roll_case_t cases[] = { { 0, false },
                                { -0.5, false },
                                { std::numeric_limits<double>::quiet_NaN(), false },
                                { 1, true },
                                { 1.5, true } };
  for (int kind : SMOOTH_KINDS)
    for (const roll_case_t& c : cases)
    {
      scripted_rng_t source(after_construction(kind));
      std::unique_ptr<rng_t> rng = make_smooth(kind, &source);
      double phase = rng->roll_actual;
      EXPECT_EQ(rng->roll(c.chance), c.expected) << kind << " " << c.chance;
      EXPECT_EQ(source.taken, source.draws.size()) << kind << " " << c.chance;
      EXPECT_EQ(rng->roll_count, 0) << kind << " " << c.chance;
      EXPECT_EQ(rng->roll_expected, 0) << kind << " " << c.chance;
      EXPECT_EQ(rng->roll_actual, phase) << kind << " " << c.chance;
    }
}

TEST(rng_smooth, smoothing_averages_return_midpoint_and_mean_and_move_nothing)
{
  for (int kind : SMOOTH_KINDS)
  {
    scripted_rng_t source(after_construction(kind));
    std::unique_ptr<rng_t> rng = make_smooth(kind, &source, true, true);
    for (int i = 0; i < 12; i++)
    {
      EXPECT_EQ(rng->range(2, 4), 3) << kind;
      EXPECT_EQ(rng->gauss(7, 3), 7) << kind;
    }
    EXPECT_EQ(source.taken, source.draws.size()) << kind;
    EXPECT_EQ(rng->range_count + rng->range_expected + rng->range_actual, 0) << kind;
    EXPECT_EQ(rng->gauss_count + rng->gauss_expected + rng->gauss_actual, 0) << kind;
    if (auto* shift = dynamic_cast<rng_phase_shift_t*>(rng.get()))
    {
      EXPECT_EQ(shift->range_position + shift->gauss_position, 10);
    }
    if (auto* fill = dynamic_cast<rng_pre_fill_t*>(rng.get()))
    {
      EXPECT_EQ(fill->range_position + fill->gauss_position, 10);
    }
    if (auto* distance = dynamic_cast<rng_distance_simple_t*>(rng.get()))
    {
      EXPECT_EQ(distance->range_dist.draws + distance->gauss_dist.draws, 0);
    }
  }
}

// Each kind's first normal offset here is its most negative one (-2.1 for
// the tables, -2.5 for the distribution pulled there by a starting sum of
// 2.5); the base stream's clamp to 0 does not apply.
TEST(rng_smooth, smoothing_gauss_may_return_negative_values_and_counts_them)
{
  struct gauss_case_t
  {
    int kind;
    std::vector<double> draws;
    double expected;
  };
  // clang-format off
  const gauss_case_t cases[] = {
    { RNG_KIND_PHASE_SHIFT, { 0.5, 0.8, 0.5 }, -1.1 },
    { RNG_KIND_PRE_FILL, { 0.5, 0.8 }, -1.1 },
    { RNG_KIND_DISTANCE_SIMPLE, { 0.5, 0.5, 1.0 }, -1.5 },
    { RNG_KIND_DISTANCE_BANDS, { 0.5, 0.5, 1.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 },
      -1.5 },
  };
  // clang-format on
  for (const gauss_case_t& c : cases)
  {
    scripted_rng_t source(c.draws);
    std::unique_ptr<rng_t> rng = make_smooth(c.kind, &source);
    EXPECT_DOUBLE_EQ(rng->gauss(1, 1), c.expected) << c.kind;
    EXPECT_EQ(rng->gauss_count, 1) << c.kind;
    EXPECT_EQ(rng->gauss_expected, 1) << c.kind;
    EXPECT_DOUBLE_EQ(rng->gauss_actual, c.expected) << c.kind;
    EXPECT_EQ(source.taken, source.draws.size()) << c.kind;
  }
}

// Over many draws a smoothing stream keeps its actual sums close to the
// expected ones, where independent draws would stray by about 65 successes.
// The distance streams hold a mixed set of chances less tightly (their table
// follows the mean chance only to 0.01), so they roll one constant chance.
TEST(rng_smooth, smoothing_streams_keep_outcomes_near_expectation_over_a_long_run)
{
  struct long_run_case_t
  {
    int kind;
    bool mixed;
    double roll_bound, range_bound, gauss_bound;
  };
  // clang-format off
  const long_run_case_t cases[] = {
    { RNG_KIND_PHASE_SHIFT, true, 1, 1e-9, 1e-9 },
    { RNG_KIND_PRE_FILL, true, 8, 2, 6 },
    { RNG_KIND_DISTANCE_SIMPLE, false, 40, 1, 3 },
    { RNG_KIND_DISTANCE_BANDS, false, 40, 1, 3 },
  };
  // clang-format on
  for (const long_run_case_t& c : cases)
  {
    runtime_rng_t runtime;
    rng_sfmt_t source("global", &runtime, false, false);
    source.seed(4321);
    std::unique_ptr<rng_t> rng = make_smooth(c.kind, &source);
    double varied = 0.05;
    for (int i = 0; i < 10000; i++)
    {
      rng->roll(0.3);
      rng->roll(c.mixed ? varied : 0.3);
      varied = varied < 0.9 ? varied + 0.01 : 0.05;
      rng->range(0, 1);
      rng->gauss(0, 1);
      ASSERT_LE(std::fabs(rng->roll_actual - rng->roll_expected), c.roll_bound)
        << c.kind << " at " << i;
    }
    EXPECT_EQ(rng->roll_count, 20000) << c.kind;
    EXPECT_NEAR(rng->range_actual, rng->range_expected, c.range_bound) << c.kind;
    EXPECT_NEAR(rng->gauss_actual, rng->gauss_expected, c.gauss_bound) << c.kind;
  }
}

// ---------------------------------------------------------------------------
// Phase shift
// ---------------------------------------------------------------------------

TEST(rng_smooth, phase_shift_draws_table_positions_then_phase)
{
  scripted_rng_t source({ 0.35, 0.99, 0.8 });
  rng_phase_shift_t rng("p", &source, false, false);
  EXPECT_EQ(rng.range_position, 3);
  EXPECT_EQ(rng.gauss_position, 9);
  EXPECT_DOUBLE_EQ(rng.roll_actual, 0.3);
  EXPECT_EQ(source.taken, 3u);

  EXPECT_DOUBLE_EQ(rng.range(0, 100), 75);   // offset 4
  EXPECT_DOUBLE_EQ(rng.gauss(10, 2), 10.6);  // offset 9 wraps to 0
  EXPECT_EQ(rng.range_count, 1);
  EXPECT_EQ(rng.range_expected, 50);
  EXPECT_DOUBLE_EQ(rng.range_actual, 75);
  EXPECT_EQ(rng.gauss_expected, 10);
  EXPECT_DOUBLE_EQ(rng.gauss_actual, 10.6);
  EXPECT_EQ(source.taken, 3u);
}

// The phase is the draw minus 0.5.  A success comes each time the expected
// sum passes the actual count: the first roll succeeds for a phase below
// 0.25, and a negative phase owes that first success at once, so the second
// comes sooner; from the second on, every fourth roll succeeds.
TEST(rng_smooth, phase_shift_at_quarter_chance_settles_into_every_fourth_roll)
{
  struct phase_case_t
  {
    double draw;
    int first, second;  // rolls counted from 0
  };
  const phase_case_t cases[] = { { 0.0, 0, 2 },  { 0.2, 0, 2 },  { 0.4, 0, 3 },
                                 { 0.74, 0, 4 }, { 0.75, 1, 5 }, { 0.99, 1, 5 } };
  for (const phase_case_t& c : cases)
  {
    scripted_rng_t source({ 0.5, 0.5, c.draw });
    rng_phase_shift_t rng("p", &source, false, false);
    int successes = 0;
    for (int i = 0; i < 40; i++)
    {
      bool expected = i == c.first || (i >= c.second && (i - c.second) % 4 == 0);
      EXPECT_EQ(rng.roll(0.25), expected) << c.draw << " roll " << i;
      successes += expected;
    }
    EXPECT_EQ(rng.roll_count, 40);
    EXPECT_EQ(rng.roll_expected, 10);
    EXPECT_DOUBLE_EQ(rng.roll_actual, c.draw - 0.5 + successes);
    EXPECT_EQ(source.taken, 3u);
  }
}

TEST(rng_smooth, phase_shift_cycles_offsets_and_a_start_of_ten_wraps_like_nine)
{
  const double offsets[] = { 0.55, 0.45, 0.65, 0.35, 0.75, 0.25, 0.85, 0.15, 0.95, 0.05 };
  for (double start : { 1.0, 0.95 })
  {
    scripted_rng_t source({ start, start, 0.5 });
    rng_phase_shift_t rng("p", &source, false, false);
    EXPECT_EQ(rng.range_position, start == 1.0 ? 10 : 9);
    for (int i = 0; i < 12; i++)
    {
      EXPECT_DOUBLE_EQ(rng.range(10, 20), 10 + 10 * offsets[i % 10]) << start << " " << i;
      EXPECT_EQ(rng.range_position, i % 10);
    }
    EXPECT_DOUBLE_EQ(rng.range_actual, 12 * 10 + 10 * (5 + 0.55 + 0.45));
    EXPECT_EQ(source.taken, 3u);
  }
}

// ---------------------------------------------------------------------------
// Distance streams
// ---------------------------------------------------------------------------

TEST(rng_smooth, distance_streams_draw_starting_sums_in_order)
{
  std::vector<double> draws = { 0.1, 0.7, 0.9 };
  for (int band = 0; band < rng_distance_bands_t::BANDS; band++)
    draws.push_back(0.05 * band);
  scripted_rng_t simple_source(draws);
  rng_distance_simple_t simple("d", &simple_source, false, false);
  EXPECT_DOUBLE_EQ(simple.roll_dist.total, -0.4);
  EXPECT_DOUBLE_EQ(simple.range_dist.total, 0.2);
  EXPECT_DOUBLE_EQ(simple.gauss_dist.total, 2.0);
  EXPECT_EQ(simple_source.taken, 3u);
  EXPECT_EQ(simple.roll_dist.size, 200);
  EXPECT_EQ(simple.range_dist.size, 10);
  EXPECT_EQ(simple.gauss_dist.size, 6);

  scripted_rng_t bands_source(draws);
  rng_distance_bands_t bands("b", &bands_source, false, false);
  EXPECT_DOUBLE_EQ(bands.gauss_dist.total, 2.0);
  ASSERT_EQ(bands.band_dists.size(), 10u);
  for (int band = 0; band < rng_distance_bands_t::BANDS; band++)
  {
    EXPECT_DOUBLE_EQ(bands.band_dists[band].total, 0.05 * band - 0.5) << band;
    EXPECT_EQ(bands.band_dists[band].size, 200) << band;
  }
  EXPECT_EQ(bands_source.taken, draws.size());
}

TEST(rng_smooth, distance_range_with_equal_bounds_still_takes_a_bucket_and_counts)
{
  scripted_rng_t source(after_construction(RNG_KIND_DISTANCE_SIMPLE));
  rng_distance_simple_t rng("d", &source, false, false);
  EXPECT_EQ(rng.range(5, 5), 5);
  EXPECT_EQ(rng.range_dist.draws, 1);
  EXPECT_EQ(rng.range_count, 1);
  EXPECT_EQ(rng.range_expected, 5);
  EXPECT_EQ(rng.range_actual, 5);
  EXPECT_EQ(source.taken, source.draws.size());
}

TEST(rng_smooth, distance_simple_roll_counts_through_its_one_distribution)
{
  scripted_rng_t source(after_construction(RNG_KIND_DISTANCE_SIMPLE));
  rng_distance_simple_t rng("d", &source, false, false);
  rng.roll_dist.countdown = 2;
  EXPECT_FALSE(rng.roll(0.4));
  EXPECT_TRUE(rng.roll(0.4));
  EXPECT_EQ(rng.roll_count, 2);
  EXPECT_DOUBLE_EQ(rng.roll_expected, 0.8);
  EXPECT_EQ(rng.roll_actual, 1);
  EXPECT_EQ(rng.roll_dist.reaches, 2);
  EXPECT_EQ(source.taken, source.draws.size());
}

TEST(rng_smooth, distance_bands_roll_on_the_band_of_their_chance)
{
  struct band_case_t
  {
    double chance;
    int band;
  };
  const band_case_t cases[] = { { 0.1, 0 }, { 0.19, 1 }, { 0.5, 4 }, { 0.999, 9 }, { 1e-9, 0 } };
  for (const band_case_t& c : cases)
  {
    scripted_rng_t source(after_construction(RNG_KIND_DISTANCE_BANDS));
    rng_distance_bands_t rng("b", &source, false, false);
    rng.band_dists[c.band].countdown = 1;  // this roll succeeds
    EXPECT_TRUE(rng.roll(c.chance)) << c.chance;
    for (int band = 0; band < rng_distance_bands_t::BANDS; band++)
      EXPECT_EQ(rng.band_dists[band].reaches, band == c.band ? 1 : 0) << c.chance << " " << band;
    EXPECT_EQ(rng.band_dists[c.band].target, c.chance);
    EXPECT_EQ(rng.roll_dist.reaches, 0) << c.chance;
    EXPECT_EQ(rng.roll_count, 1);
    EXPECT_EQ(rng.roll_expected, c.chance);
    EXPECT_EQ(rng.roll_actual, 1);
  }
}

// ---------------------------------------------------------------------------
// Pre-filled blocks
// ---------------------------------------------------------------------------

TEST(rng_smooth, pre_fill_draws_table_positions_and_starts_with_a_used_up_block)
{
  scripted_rng_t source({ 0.35, 0.99 });
  rng_pre_fill_t rng("f", &source, false, false);
  EXPECT_EQ(rng.range_position, 3);
  EXPECT_EQ(rng.gauss_position, 9);
  EXPECT_EQ(rng.roll_position, 10);
  for (int i = 0; i < 10; i++)
    EXPECT_EQ(rng.roll_block[i], 0);
  EXPECT_EQ(rng.roll_actual, 0);
  EXPECT_EQ(source.taken, 2u);
}

// At a constant 0.5 with no history the block needs exactly 5 successes and
// the fraction is 0, so the source is rolled for nothing.  Entries come from
// the draws times 9.999; a draw on an entry already set is drawn again.
TEST(rng_smooth, pre_fill_first_block_at_even_chance_places_five_successes)
{
  scripted_rng_t source({ 0.5, 0.5, 0.05, 0.05, 0.15, 0.95, 1.0, 0.5, 0.3 });
  rng_pre_fill_t rng("f", &source, false, false);
  const bool expected[10] = { true, true, true, false, true, false, false, false, false, true };
  for (int i = 0; i < 10; i++)
  {
    EXPECT_EQ(rng.roll(0.5), expected[i]) << i;
    EXPECT_EQ(rng.roll_position, i);
  }
  EXPECT_EQ(source.taken, source.draws.size());
  EXPECT_EQ(source.roll_count, 0);
  EXPECT_EQ(rng.roll_actual, 5);
  EXPECT_EQ(rng.roll_expected, 5);
}

// The block's successes: the needed count's whole part, one more when the
// source's roll on the fraction succeeds, then clamped to 0 .. 10.  Past 5
// the block starts full and the failures are placed instead.
TEST(rng_smooth, pre_fill_block_holds_the_successes_history_needs)
{
  struct block_case_t
  {
    const char* what;
    double count, expected, actual;  // history before the roll
    double chance;
    std::vector<double> draws;  // after construction
    std::vector<double> block;
    double source_rolls;
  };
  // clang-format off
  const block_case_t cases[] = {
    { "7.5 rounded up by the source", 0, 0, 0, 0.75, { 0.2, 0.35, 0.65 },
      { 1, 1, 1, 0, 1, 1, 0, 1, 1, 1 }, 1 },
    { "7.5 rounded down by the source", 0, 0, 0, 0.75, { 0.7, 0.35, 0.65, 0.05 },
      { 0, 1, 1, 0, 1, 1, 0, 1, 1, 1 }, 1 },
    { "ahead of expectation: an empty block", 10, 1, 12, 0.1, {},
      { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
    { "far behind: a full block", 10, 7.5, 0, 0.75, {}, { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }, 0 },
    { "mean chance of history, not this roll's", 8, 2, 1, 0.9, { 0.45, 0.05, 0.25, 0.45, 0.65 },
      { 1, 0, 1, 0, 1, 0, 1, 0, 0, 0 }, 1 },
  };
  // clang-format on
  for (const block_case_t& c : cases)
  {
    std::vector<double> draws = { 0.5, 0.5 };
    draws.insert(draws.end(), c.draws.begin(), c.draws.end());
    scripted_rng_t source(draws);
    rng_pre_fill_t rng("f", &source, false, false);
    rng.roll_count = c.count;
    rng.roll_expected = c.expected;
    rng.roll_actual = c.actual;
    rng.roll(c.chance);
    EXPECT_EQ(std::vector<double>(rng.roll_block, rng.roll_block + 10), c.block) << c.what;
    EXPECT_EQ(rng.roll_position, 0) << c.what;
    EXPECT_EQ(rng.roll_count, c.count + 1) << c.what;
    EXPECT_EQ(rng.roll_expected, c.expected + c.chance) << c.what;
    EXPECT_EQ(rng.roll_actual, c.actual + c.block[0]) << c.what;
    EXPECT_EQ(source.roll_count, c.source_rolls) << c.what;
    EXPECT_EQ(source.taken, draws.size()) << c.what;
  }
}

// Draws of 0 swap every entry with the first, which rotates the table by one.
TEST(rng_smooth, pre_fill_shuffles_its_table_each_time_it_wraps)
{
  std::vector<double> draws = { 0.95, 0.95 };
  draws.insert(draws.end(), 10, 0.0);
  scripted_rng_t source(draws);
  rng_pre_fill_t rng("f", &source, false, false);
  const double rotated[] = { 0.05, 0.55, 0.45, 0.65, 0.35, 0.75, 0.25, 0.85, 0.15, 0.95 };
  for (int i = 0; i < 10; i++)
  {
    EXPECT_DOUBLE_EQ(rng.range(0, 100), 100 * rotated[i]) << i;
    EXPECT_EQ(rng.range_position, i);
  }
  EXPECT_EQ(source.taken, source.draws.size());
  EXPECT_EQ(rng.range_count, 10);
  EXPECT_NEAR(rng.range_actual, 500, 1e-9);
}

// Entry i swaps with entry trunc(draw x 10 x 0.999): draws that fall into
// every part of the table give one order exactly.
TEST(rng_smooth, pre_fill_shuffle_swaps_with_the_entry_each_draw_names)
{
  std::vector<double> draws = { 0.95, 0.95 };
  for (double d : { 0.95, 0.05, 0.85, 0.15, 0.75, 0.25, 0.65, 0.35, 0.55, 0.45 })
    draws.push_back(d);
  scripted_rng_t source(draws);
  rng_pre_fill_t rng("f", &source, false, false);
  const double shuffled[] = { 0.45, 0.35, 0.25, 0.75, 0.55, 0.65, 0.85, 0.05, 0.95, 0.15 };
  for (int i = 0; i < 10; i++)
    EXPECT_DOUBLE_EQ(rng.range(0, 100), 100 * shuffled[i]) << i;
  EXPECT_EQ(source.taken, source.draws.size());
}

// A draw of exactly 1 gives a starting position of 10, which wraps as 9
// does; a shuffle draw of 1 still lands inside the table.
TEST(rng_smooth, pre_fill_start_of_ten_wraps_like_nine)
{
  for (double start : { 1.0, 0.95 })
  {
    std::vector<double> draws = { 0.5, start };
    draws.insert(draws.end(), 10, 1.0);
    scripted_rng_t source(draws);
    rng_pre_fill_t rng("f", &source, false, false);
    double total = 0;
    for (int i = 0; i < 10; i++)
      total += rng.gauss(0, 1);
    EXPECT_NEAR(total, 0, 1e-12) << start;
    EXPECT_EQ(rng.gauss_position, 9) << start;
    EXPECT_EQ(source.taken, source.draws.size()) << start;
  }
}

// ---------------------------------------------------------------------------
// Factory
// ---------------------------------------------------------------------------

TEST(rng_smooth, create_builds_smoothing_kinds_over_global_or_deterministic_stream)
{
  for (int kind : SMOOTH_KINDS)
    for (int deterministic_roll : { 0, 1 })
    {
      sim_t sim;
      auto* global = new scripted_rng_t(std::vector<double>(13, 0.5), &sim.runtime_rng);
      auto* deterministic = new scripted_rng_t(std::vector<double>(13, 0.5), &sim.runtime_rng);
      sim.rng = global;  // the simulation owns both
      sim.deterministic_rng = deterministic;
      sim.deterministic_roll = deterministic_roll;
      sim.average_range = 0;
      sim.average_gauss = 1;
      std::unique_ptr<rng_t> rng(rng_t::create(&sim, "named", kind));
      scripted_rng_t* used = deterministic_roll ? deterministic : global;
      scripted_rng_t* unused = deterministic_roll ? global : deterministic;
      EXPECT_EQ(rng->type(), kind);
      EXPECT_EQ(rng->name, "named");
      EXPECT_EQ(static_cast<rng_normalized_t*>(rng.get())->source, used);
      EXPECT_EQ(rng->runtime, &sim.runtime_rng);
      EXPECT_FALSE(rng->average_range);
      EXPECT_TRUE(rng->average_gauss);
      EXPECT_EQ(rng->next, nullptr);
      EXPECT_EQ(used->taken, (size_t)construction_draws(kind)) << kind;
      EXPECT_EQ(unused->taken, 0u) << kind;
    }
}
