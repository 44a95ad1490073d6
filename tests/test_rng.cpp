// Random streams: counting rules of roll, range and gauss, the report line,
// the SFMT generator's outputs and block refills, and the stream factory.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// A base stream that hands out a fixed list of uniform numbers and counts how
// many were taken, so each test can say exactly which draws happen.
struct scripted_rng_t : public rng_t
{
  std::vector<double> draws;
  size_t taken = 0;

  scripted_rng_t(std::vector<double> draws, bool average_range = false, bool average_gauss = false)
    : rng_t("scripted", nullptr, average_range, average_gauss), draws(std::move(draws))
  {
  }
  double real() override
  {
    EXPECT_LT(taken, draws.size()) << "stream drew more numbers than scripted";
    return taken < draws.size() ? draws[taken++] : 0.5;
  }
};

std::string report_text(const rng_t& rng)
{
  FILE* file = tmpfile();
  rng.report(file);
  std::string text(256, '\0');
  rewind(file);
  size_t n = fread(text.data(), 1, text.size(), file);
  fclose(file);
  text.resize(n);
  return text;
}

uint64_t first_two_outputs(rng_sfmt_t& rng)
{
  uint64_t low = rng.next_u32();
  uint64_t high = rng.next_u32();
  return high << 32 | low;
}
}  // namespace

// ---------------------------------------------------------------------------
// roll
// ---------------------------------------------------------------------------

TEST(rng, roll_of_certain_chances_draws_and_counts_nothing)
{
  struct roll_case_t
  {
    double chance;
    bool expected;
  };
  const roll_case_t cases[] = { { 0, false }, { -0.5, false }, { 1, true }, { 1.5, true } };
  for (const roll_case_t& c : cases)
  {
    scripted_rng_t rng({});
    EXPECT_EQ(rng.roll(c.chance), c.expected) << c.chance;
    EXPECT_EQ(rng.taken, 0u) << c.chance;
    EXPECT_EQ(rng.roll_count, 0) << c.chance;
    EXPECT_EQ(rng.roll_expected, 0) << c.chance;
    EXPECT_EQ(rng.roll_actual, 0) << c.chance;
  }
}

// A draw equal to the chance fails: success needs chance > draw.
TEST(rng, roll_succeeds_only_when_chance_exceeds_draw_and_counts_each_roll)
{
  struct roll_case_t
  {
    double chance, draw;
    bool expected;
  };
  const roll_case_t cases[] = { { 0.5, 0.25, true }, { 0.25, 0.25, false }, { 0.25, 0.75, false } };
  for (const roll_case_t& c : cases)
  {
    scripted_rng_t rng({ c.draw });
    EXPECT_EQ(rng.roll(c.chance), c.expected) << c.chance << " vs " << c.draw;
    EXPECT_EQ(rng.taken, 1u);
    EXPECT_EQ(rng.roll_count, 1);
    EXPECT_EQ(rng.roll_expected, c.chance);
    EXPECT_EQ(rng.roll_actual, c.expected ? 1 : 0);
  }
}

// ---------------------------------------------------------------------------
// range
// ---------------------------------------------------------------------------

TEST(rng, range_with_equal_bounds_counts_but_draws_nothing)
{
  scripted_rng_t rng({});
  EXPECT_EQ(rng.range(5, 5), 5);
  EXPECT_EQ(rng.taken, 0u);
  EXPECT_EQ(rng.range_count, 1);
  EXPECT_EQ(rng.range_expected, 5);
  EXPECT_EQ(rng.range_actual, 5);
}

TEST(rng, range_with_average_range_returns_midpoint_uncounted)
{
  scripted_rng_t rng({}, true);
  EXPECT_EQ(rng.range(2, 4), 3);
  EXPECT_EQ(rng.taken, 0u);
  EXPECT_EQ(rng.range_count, 0);
  EXPECT_EQ(rng.range_expected, 0);
  EXPECT_EQ(rng.range_actual, 0);
}

TEST(rng, range_scales_one_draw_and_counts_midpoint_and_result)
{
  scripted_rng_t rng({ 0.25 });
  EXPECT_EQ(rng.range(10, 30), 15);
  EXPECT_EQ(rng.taken, 1u);
  EXPECT_EQ(rng.range_count, 1);
  EXPECT_EQ(rng.range_expected, 20);
  EXPECT_EQ(rng.range_actual, 15);
}

// Bounds can come from user options; the check comes before the midpoint
// shortcut so a bad range is caught whatever "average_range" says.
TEST(rng, range_with_max_below_min_stops_the_run)
{
  for (bool average_range : { false, true })
  {
    scripted_rng_t rng({}, average_range);
    captured_t stopped = capture_stop([&] { rng.range(4, 2); });
    EXPECT_EQ(stopped.status, 1);
    const std::string& out = stopped.out;
    EXPECT_EQ(out.rfind("quillbex: ", 0), 0u) << out;
    EXPECT_NE(out.find("min <= max"), std::string::npos) << out;
    EXPECT_EQ(rng.range_count, 0);
  }
}

// ---------------------------------------------------------------------------
// gauss
// ---------------------------------------------------------------------------

// Draw pairs (0.5, 0.5) give w = 0 and (0.95, 0.95) give w >= 1; both are
// rejected.  (0.75, 0.625) gives x = 0.5, y = 0.25: the second deviate is half
// the first, so mean + stddev * z comes to mean + m for both calls below.
TEST(rng, gauss_draws_pairs_until_inside_circle_then_uses_cached_deviate_with_own_scale)
{
  scripted_rng_t rng({ 0.5, 0.5, 0.95, 0.95, 0.75, 0.625 });
  const double w = 0.5 * 0.5 + 0.25 * 0.25;
  const double m = std::sqrt(-2 * std::log(w) / w);

  EXPECT_DOUBLE_EQ(rng.gauss(10, 2), 10 + m);
  EXPECT_EQ(rng.taken, 6u);
  EXPECT_TRUE(rng.has_cached_gauss);

  EXPECT_DOUBLE_EQ(rng.gauss(100, 4), 100 + m);
  EXPECT_EQ(rng.taken, 6u);
  EXPECT_FALSE(rng.has_cached_gauss);

  EXPECT_EQ(rng.gauss_count, 2);
  EXPECT_EQ(rng.gauss_expected, 110);
  EXPECT_DOUBLE_EQ(rng.gauss_actual, 110 + 2 * m);
}

TEST(rng, gauss_below_zero_returns_zero_and_counts_zero)
{
  scripted_rng_t rng({ 0.25, 0.625 });  // x = -0.5: a negative deviate
  EXPECT_EQ(rng.gauss(1, 10), 0);
  EXPECT_EQ(rng.gauss_count, 1);
  EXPECT_EQ(rng.gauss_expected, 1);
  EXPECT_EQ(rng.gauss_actual, 0);
}

TEST(rng, gauss_with_average_gauss_returns_mean_uncounted)
{
  scripted_rng_t rng({}, false, true);
  EXPECT_EQ(rng.gauss(7, 3), 7);
  EXPECT_EQ(rng.taken, 0u);
  EXPECT_FALSE(rng.has_cached_gauss);
  EXPECT_EQ(rng.gauss_count, 0);
}

// ---------------------------------------------------------------------------
// report
// ---------------------------------------------------------------------------

TEST(rng, report_prints_actual_over_expected_and_one_for_empty_counters)
{
  rng_t untouched("global", nullptr, true, false);
  EXPECT_EQ(report_text(untouched),
            "RNG global Actual/Expected Roll=1.000000 Range=1.000000 Gauss=1.000000\n");

  scripted_rng_t rolled({ 0.25, 0.25 });
  rolled.roll(0.5);      // succeeds: actual 1, expected 0.5
  rolled.range(0, 100);  // 25 against a midpoint of 50
  EXPECT_EQ(report_text(rolled),
            "RNG scripted Actual/Expected Roll=2.000000 Range=0.500000 Gauss=1.000000\n");
}

// ---------------------------------------------------------------------------
// Runtime-generator stream
// ---------------------------------------------------------------------------

TEST(rng, runtime_stream_scales_15_bit_draws_and_seed_restarts_the_generator)
{
  runtime_rng_t runtime;
  rng_t rng("r", &runtime, false, false);
  rng.seed(99);
  runtime_rng_t copy;
  copy.srand(99);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(rng.real(), copy.rand() / 32768.0);
  EXPECT_EQ(runtime.x, copy.x);
}

// ---------------------------------------------------------------------------
// SFMT stream
// ---------------------------------------------------------------------------

// The reference generator's first two outputs for seed 4321, low word first.
// Drawing before reseeding shows that seed() also throws away the old block.
TEST(rng, sfmt_seeded_4321_matches_reference_outputs)
{
  runtime_rng_t runtime;
  rng_sfmt_t rng("s", &runtime, false, false);
  for (int i = 0; i < 5; i++)
    rng.real();
  rng.seed(4321);
  EXPECT_EQ(first_two_outputs(rng), 6791552698498011266ull);
}

TEST(rng, sfmt_is_seeded_from_one_runtime_draw_at_construction)
{
  runtime_rng_t runtime;
  runtime.srand(12345);
  runtime_rng_t copy = runtime;
  rng_sfmt_t built("a", &runtime, false, false);
  copy.rand();
  EXPECT_EQ(runtime.x, copy.x);

  rng_sfmt_t reseeded("b", &runtime, false, false);
  runtime_rng_t again;
  again.srand(12345);
  reseeded.seed((uint32_t)again.rand());
  EXPECT_EQ(first_two_outputs(built), first_two_outputs(reseeded));
}

TEST(rng, sfmt_first_and_41st_draws_regenerate_the_block)
{
  runtime_rng_t runtime;
  rng_sfmt_t rng("s", &runtime, false, false);
  EXPECT_EQ(rng.position, rng_sfmt_t::N32);
  rng.real();
  EXPECT_EQ(rng.position, 1);
  for (int i = 1; i < rng_sfmt_t::N32; i++)
    rng.real();
  EXPECT_EQ(rng.position, rng_sfmt_t::N32);

  uint32_t before[rng_sfmt_t::N32];
  memcpy(before, rng.state, sizeof before);
  double r = rng.real();
  EXPECT_EQ(rng.position, 1);
  EXPECT_NE(memcmp(before, rng.state, sizeof before), 0);
  EXPECT_EQ(r, rng.state[0] * (1.0 / 4294967295.0));
}

// Both ends are reachable, so a chance just below 1 still fails on a draw of
// exactly 1, and any positive chance succeeds on a draw of 0.
TEST(rng, sfmt_real_reaches_both_ends)
{
  runtime_rng_t runtime;
  rng_sfmt_t rng("s", &runtime, false, false);
  rng.regenerate();
  rng.state[0] = 0;
  rng.state[1] = 0xffffffffu;
  rng.state[2] = 0xffffffffu;
  rng.state[3] = 0;
  EXPECT_EQ(rng.real(), 0.0);
  EXPECT_EQ(rng.real(), 1.0);
  EXPECT_FALSE(rng.roll(0.9999999));
  EXPECT_TRUE(rng.roll(1e-9));
}

// ---------------------------------------------------------------------------
// Factory
// ---------------------------------------------------------------------------

TEST(rng, create_builds_the_kind_with_the_simulations_current_averaging)
{
  struct create_case_t
  {
    int kind;
    int average_range, average_gauss;
  };
  const create_case_t cases[] = { { RNG_KIND_RUNTIME, 1, 0 }, { RNG_KIND_SFMT, 0, 1 } };
  for (const create_case_t& c : cases)
  {
    sim_t sim;
    sim.average_range = c.average_range;
    sim.average_gauss = c.average_gauss;
    std::unique_ptr<rng_t> rng(rng_t::create(&sim, "named", c.kind));
    EXPECT_EQ(rng->type(), c.kind);
    EXPECT_EQ(rng->name, "named");
    EXPECT_EQ(rng->runtime, &sim.runtime_rng);
    EXPECT_EQ(rng->average_range, c.average_range != 0);
    EXPECT_EQ(rng->average_gauss, c.average_gauss != 0);
    EXPECT_EQ(rng->next, nullptr);
  }
}

TEST(rng, create_with_unknown_kind_stops_the_program)
{
  sim_t sim;
  EXPECT_DEATH(rng_t::create(&sim, "bad", RNG_KIND_CYCLIC), "");
  EXPECT_DEATH(rng_t::create(&sim, "bad", RNG_KIND_MAX), "");
}
