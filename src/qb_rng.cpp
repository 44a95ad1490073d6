// Random streams: the runtime-generator stream, the SFMT stream, the
// smoothing streams with their bucketed distributions, and the factory that
// builds a stream of any kind.
//
// Every chance, range and normal draw of a fight passes through here, so the
// draws allocate nothing, lock nothing and throw only on a user's bad range.
#include "quillbex.hpp"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// SFMT parameters for Mersenne exponent 1279:
// "SFMT-1279:7-14-3-5-1:f7fefffd-7fefcfff-aff3ef3f-b5ffff7f".
constexpr int SFMT_N = 10;  // 128-bit words of state
constexpr int SFMT_POS1 = 7;
constexpr int SFMT_SL1 = 14;  // bits, per 32-bit word
constexpr int SFMT_SL2 = 3;   // bytes, across the 128-bit word
constexpr int SFMT_SR1 = 5;   // bits, per 32-bit word
constexpr int SFMT_SR2 = 1;   // bytes, across the 128-bit word
constexpr uint32_t SFMT_MSK[4] = { 0xf7fefffdu, 0x7fefcfffu, 0xaff3ef3fu, 0xb5ffff7fu };
constexpr uint32_t SFMT_PARITY[4] = { 0x00000001u, 0x00000000u, 0x00000000u, 0x20000000u };

#if !defined(__SSE2__)
// A 128-bit word as two 64-bit halves: 32-bit word 0 is the lowest quarter
// of `low`.  Whole halves let each step of the recursion work on two 32-bit
// words at once.
struct w128_t
{
  uint64_t low, high;
};

w128_t load_128(const uint32_t* s)
{
  return { s[0] | (uint64_t)s[1] << 32, s[2] | (uint64_t)s[3] << 32 };
}

void store_128(uint32_t* s, w128_t w)
{
  s[0] = (uint32_t)w.low;
  s[1] = (uint32_t)(w.low >> 32);
  s[2] = (uint32_t)w.high;
  s[3] = (uint32_t)(w.high >> 32);
}

constexpr uint64_t pair(uint32_t low, uint32_t high)
{
  return (uint64_t)high << 32 | low;
}

// The per-32-bit-word shifts done on 64-bit halves carry bits across the
// middle of each half; these masks clear them (and apply MSK on the way).
constexpr uint64_t SR1_KEEP = pair(0xffffffffu >> SFMT_SR1, 0xffffffffu >> SFMT_SR1);
constexpr uint64_t SL1_KEEP = pair(0xffffffffu << SFMT_SL1, 0xffffffffu << SFMT_SL1);
constexpr uint64_t MSK_LOW = pair(SFMT_MSK[0], SFMT_MSK[1]) & SR1_KEEP;
constexpr uint64_t MSK_HIGH = pair(SFMT_MSK[2], SFMT_MSK[3]) & SR1_KEEP;

// a ^ (a << SL2 bytes) ^ ((b >> SR1) & MSK) ^ (c >> SR2 bytes) ^ (d << SL1),
// the byte shifts across the 128-bit word, the bit shifts per 32-bit word.
w128_t sfmt_recursion(w128_t a, w128_t b, w128_t c, w128_t d)
{
  constexpr int left = SFMT_SL2 * 8, right = SFMT_SR2 * 8;
  uint64_t x_high = (a.high << left) | (a.low >> (64 - left));
  uint64_t x_low = a.low << left;
  uint64_t y_high = c.high >> right;
  uint64_t y_low = (c.low >> right) | (c.high << (64 - right));
  return {
    a.low ^ x_low ^ ((b.low >> SFMT_SR1) & MSK_LOW) ^ y_low ^ ((d.low << SFMT_SL1) & SL1_KEEP),
    a.high ^ x_high ^ ((b.high >> SFMT_SR1) & MSK_HIGH) ^ y_high ^ ((d.high << SFMT_SL1) & SL1_KEEP)
  };
}
#endif

// The base stream's roll, range and normal draw on uniform numbers from
// `draw`: the base passes its virtual real(), the SFMT stream its block.
template <class draw_t>
inline bool roll_drawing(rng_t& rng, double chance, draw_t draw)
{
  if (chance <= 0)
    return false;
  if (chance >= 1)
    return true;
  rng.roll_count++;
  double r = draw();
  rng.roll_expected += chance;
  bool success = chance > r;
  if (success)
    rng.roll_actual++;
  return success;
}

template <class draw_t>
inline double range_drawing(rng_t& rng, double min, double max, draw_t draw)
{
  if (max < min)
    quit_run("quillbex: Random range requires min <= max (min=%f, max=%f).\n", min, max);
  double mid = (min + max) * 0.5;
  if (rng.average_range)
    return mid;
  rng.range_count++;
  rng.range_expected += mid;
  double result = max > min ? min + draw() * (max - min) : mid;
  rng.range_actual += result;
  return result;
}

template <class draw_t>
inline double gauss_drawing(rng_t& rng, double mean, double stddev, draw_t draw)
{
  if (rng.average_gauss)
    return mean;
  double z;
  if (rng.has_cached_gauss)
  {
    z = rng.cached_gauss;
    rng.has_cached_gauss = false;
  }
  else
  {
    double x, y, w;
    do
    {
      x = 2 * draw() - 1;
      y = 2 * draw() - 1;
      w = x * x + y * y;
    } while (w <= 0 || w >= 1);
    double m = std::sqrt(-2 * std::log(w) / w);
    z = x * m;
    rng.cached_gauss = y * m;
    rng.has_cached_gauss = true;
  }
  double result = mean + stddev * z;
  if (result < 0)
    result = 0;
  rng.gauss_count++;
  rng.gauss_expected += mean;
  rng.gauss_actual += result;
  return result;
}

// A ratio for the report; an empty divisor means nothing was asked, which
// reads as "as expected".
double report_ratio(double actual, double expected)
{
  return expected == 0 ? 1.0 : actual / expected;
}

// Offsets of the cycling and shuffling smoothing streams, in pairs around the
// middle so that any ten consecutive draws average out exactly.
constexpr double SMOOTH_RANGE_OFFSETS[rng_normalized_t::TABLE_SIZE] = { 0.55, 0.45, 0.65, 0.35,
                                                                        0.75, 0.25, 0.85, 0.15,
                                                                        0.95, 0.05 };
constexpr double SMOOTH_GAUSS_OFFSETS[rng_normalized_t::TABLE_SIZE] = {
  0.3, -0.3, 0.5, -0.5, 0.8, -0.8, 1.3, -1.3, 2.1, -2.1
};

// Standard normal mass of the six unit-wide buckets centred on -2.5 .. 2.5.
constexpr int GAUSS_BUCKETS = 6;
constexpr double GAUSS_BUCKET_CHANCES[GAUSS_BUCKETS] = { 0.022, 0.136, 0.342, 0.342, 0.136, 0.022 };
constexpr double GAUSS_BUCKET_VALUES[GAUSS_BUCKETS] = { -2.5, -1.5, -0.5, 0.5, 1.5, 2.5 };

constexpr int RANGE_BUCKETS = 10;

// A smoothing roll answers a chance that cannot fail or cannot succeed
// without a draw or a count.  A chance that is not a number counts as one
// that cannot succeed: counted, it would poison the expected sum for good and
// turn into a band or block size that is no index at all.
bool smooth_roll_is_certain(double chance, bool* answer)
{
  if (!(chance > 0))
  {
    *answer = false;
    return true;
  }
  if (chance >= 1)
  {
    *answer = true;
    return true;
  }
  return false;
}

// The next entry of a table of ten used in turn.  A position of 10 (from a
// starting draw of exactly 1) wraps like 9.
int next_table_position(int position)
{
  return position + 1 >= rng_normalized_t::TABLE_SIZE ? 0 : position + 1;
}

// A starting position of 0 to 10 from one uniform draw.
int table_position(double draw)
{
  return (int)(10 * draw);
}

// Books one counted range or normal draw of a smoothing stream.
double book_range(rng_t& rng, double min, double max, double result)
{
  rng.range_count++;
  rng.range_expected += (min + max) * 0.5;
  rng.range_actual += result;
  return result;
}

double book_gauss(rng_t& rng, double mean, double result)
{
  rng.gauss_count++;
  rng.gauss_expected += mean;
  rng.gauss_actual += result;
  return result;
}

// Shuffles a table of ten in place, one draw per entry.
void shuffle_table(double* table, rng_t* source)
{
  for (int i = 0; i < rng_normalized_t::TABLE_SIZE; i++)
  {
    int j = (int)(source->real() * 10 * 0.999);
    double swap = table[i];
    table[i] = table[j];
    table[j] = swap;
  }
}

// Sets `count` distinct entries of a block of ten that holds the opposite
// value everywhere; a draw that lands on an entry already set is drawn again.
void place_in_block(double* block, int count, double value, rng_t* source)
{
  while (count > 0)
  {
    int i = (int)(source->real() * 10 * 0.9999);
    if (block[i] == value)
      continue;
    block[i] = value;
    count--;
  }
}

// A smoothing stream's base `seed` restarts its source's runtime generator.
runtime_rng_t* source_runtime(rng_t* source)
{
  assert(source);
  return source->runtime;
}

// Smoothing streams take their few draws from "global_deterministic" when
// "deterministic_roll" is on, so their phases depend only on the thread.
rng_t* smoothing_source(sim_t* sim)
{
  rng_t* source = sim->deterministic_roll ? sim->deterministic_rng : sim->rng;
  assert(source);
  return source;
}
}  // namespace

// ---------------------------------------------------------------------------
// Base stream: the simulation's runtime generator
// ---------------------------------------------------------------------------

rng_t::rng_t(const std::string& name, runtime_rng_t* runtime, bool average_range,
             bool average_gauss)
  : name(name), runtime(runtime), average_range(average_range), average_gauss(average_gauss)
{
}

// A uniform number from 0 to 32767/32768, one runtime draw.
double rng_t::real()
{
  return runtime->rand() / 32768.0;
}

// Whether a chance succeeds.  Certain outcomes (chance at or beyond 0 or 1)
// draw nothing and stay out of the counters.
bool rng_t::roll(double chance)
{
  return roll_drawing(*this, chance, [this] { return real(); });
}

// A uniform value between min and max.  With "average_range" the midpoint,
// uncounted; equal bounds are counted but draw nothing.
double rng_t::range(double min, double max)
{
  return range_drawing(*this, min, max, [this] { return real(); });
}

// A normal value around mean, never below 0.  The polar method makes two
// deviates; the second waits for the next call, which scales it by its own
// mean and deviation.  With "average_gauss" the mean, uncounted.
double rng_t::gauss(double mean, double stddev)
{
  return gauss_drawing(*this, mean, stddev, [this] { return real(); });
}

// Restarts the simulation's runtime generator, which every kind-5 stream and
// every SFMT stream built afterwards draws from.
void rng_t::seed(uint32_t seed)
{
  runtime->srand(seed);
}

// One line of actual/expected ratios for rolls, ranges and normal draws.
void rng_t::report(FILE* file) const
{
  fprintf(file, "RNG %s Actual/Expected Roll=%.6f Range=%.6f Gauss=%.6f\n", name.c_str(),
          report_ratio(roll_actual, roll_expected), report_ratio(range_actual, range_expected),
          report_ratio(gauss_actual, gauss_expected));
}

// ---------------------------------------------------------------------------
// SFMT stream
// ---------------------------------------------------------------------------

rng_sfmt_t::rng_sfmt_t(const std::string& name, runtime_rng_t* runtime, bool average_range,
                       bool average_gauss)
  : rng_t(name, runtime, average_range, average_gauss)
{
  seed((uint32_t)runtime->rand());
}

// Initialisation by one 32-bit integer, then the period certification: the
// state must not lie in the short-period subspace the parity words describe.
// The next draw generates a fresh block.
void rng_sfmt_t::seed(uint32_t seed)
{
  state[0] = seed;
  for (int i = 1; i < N32; i++)
    state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + (uint32_t)i;

  uint32_t inner = 0;
  for (int i = 0; i < 4; i++)
    inner ^= state[i] & SFMT_PARITY[i];
  for (int i = 16; i > 0; i >>= 1)
    inner ^= inner >> i;
  if ((inner & 1) == 0)
  {
    // Flip the lowest set bit of the parity words.
    bool flipped = false;
    for (int i = 0; i < 4 && !flipped; i++)
      for (int bit = 0; bit < 32 && !flipped; bit++)
        if (SFMT_PARITY[i] & (1u << bit))
        {
          state[i] ^= 1u << bit;
          flipped = true;
        }
  }
  position = N32;
}

// Runs the recursion over the whole state; c and d are the two most recently
// produced 128-bit words.  b is a word not yet renewed in this pass for the
// first N - POS1 words, one already renewed after them.
#if defined(__SSE2__)
void rng_sfmt_t::regenerate()
{
  __m128i* w = reinterpret_cast<__m128i*>(state);
  const __m128i mask =
    _mm_set_epi32((int)SFMT_MSK[3], (int)SFMT_MSK[2], (int)SFMT_MSK[1], (int)SFMT_MSK[0]);
  __m128i r1 = _mm_load_si128(&w[SFMT_N - 2]);
  __m128i r2 = _mm_load_si128(&w[SFMT_N - 1]);
  for (int i = 0; i < SFMT_N; i++)
  {
    int j = i + SFMT_POS1 < SFMT_N ? i + SFMT_POS1 : i + SFMT_POS1 - SFMT_N;
    __m128i a = _mm_load_si128(&w[i]);
    __m128i r = _mm_xor_si128(a, _mm_slli_si128(a, SFMT_SL2));
    r = _mm_xor_si128(r, _mm_and_si128(_mm_srli_epi32(_mm_load_si128(&w[j]), SFMT_SR1), mask));
    r = _mm_xor_si128(r, _mm_srli_si128(r1, SFMT_SR2));
    r = _mm_xor_si128(r, _mm_slli_epi32(r2, SFMT_SL1));
    _mm_store_si128(&w[i], r);
    r1 = r2;
    r2 = r;
  }
  position = 0;
}
#else
void rng_sfmt_t::regenerate()
{
  w128_t r1 = load_128(&state[(SFMT_N - 2) * 4]);
  w128_t r2 = load_128(&state[(SFMT_N - 1) * 4]);
  for (int i = 0; i < SFMT_N; i++)
  {
    int j = i + SFMT_POS1 < SFMT_N ? i + SFMT_POS1 : i + SFMT_POS1 - SFMT_N;
    w128_t r = sfmt_recursion(load_128(&state[i * 4]), load_128(&state[j * 4]), r1, r2);
    store_128(&state[i * 4], r);
    r1 = r2;
    r2 = r;
  }
  position = 0;
}
#endif

// A uniform number from 0 to 1, both ends possible.
double rng_sfmt_t::real()
{
  return next_real();
}

// The base's draws, on numbers taken straight from the block.
bool rng_sfmt_t::roll(double chance)
{
  return roll_drawing(*this, chance, [this] { return next_real(); });
}

double rng_sfmt_t::range(double min, double max)
{
  return range_drawing(*this, min, max, [this] { return next_real(); });
}

double rng_sfmt_t::gauss(double mean, double stddev)
{
  return gauss_drawing(*this, mean, stddev, [this] { return next_real(); });
}

// ---------------------------------------------------------------------------
// Bucketed distributions
// ---------------------------------------------------------------------------

distribution_t::distribution_t(int size)
  : size(size), last_bucket(size - 1), chances(size, 0.0), values(size, 0.0), counts(size, 0)
{
  assert(size > 0);
}

// The bucket for the next pick: among those still below their share of the
// picks, the one that brings `total` closest to `target`, the lower index on
// a tie; the last bucket in use when none is below its share.
int distribution_t::next_bucket()
{
  draws++;
  double d = (double)draws;
  int chosen = -1;
  double best = 0;
  for (int i = 0; i <= last_bucket; i++)
  {
    if (!((double)counts[i] < d * chances[i]))
      continue;
    double distance = std::fabs(total + values[i] - target);
    if (chosen < 0 || distance < best)
    {
      chosen = i;
      best = distance;
    }
  }
  if (chosen < 0)
    chosen = last_bucket;
  total += values[chosen];
  counts[chosen]++;
  return chosen;
}

// The value of the next pick.
double distribution_t::next_value()
{
  int bucket = next_bucket();
  return values[bucket];
}

// Prints the buckets' picks beside as many plain uniform draws sorted into
// the same buckets, to compare the steered counts with independent ones.
void distribution_t::verify(rng_t* rng)
{
  printf("distribution_t::verify:\n");
  double sum = 0;
  for (int i = 0; i <= last_bucket; i++)
    sum += chances[i];
  printf("\tsum: %f\n", sum);
  std::vector<int64_t> samples(last_bucket + 1, 0);
  for (int64_t n = 0; n < draws; n++)
  {
    double x = rng->real();
    int i = 0;
    while (i < last_bucket)
    {
      x -= chances[i];
      if (x < 0)
        break;
      i++;
    }
    samples[i]++;
  }
  for (int i = 0; i <= last_bucket; i++)
    printf("\t%lld : %lld\n", (long long)counts[i], (long long)samples[i]);
}

// Rebuilds the table of distances for the mean chance seen so far, unless it
// was built for one less than 0.01 away.  A tail below 0.001 joins the last
// bucket.  A larger tail, left when the buckets run out, makes the last
// bucket the chance of that many failures in a row: geometric distances have
// no memory, so a fresh distance after them keeps the rate exact, where a
// success at the last bucket would cap every distance.  Counts and the
// running sum carry over a rebuild.
void roll_distribution_t::fill()
{
  if (reaches == 0)
    return;  // no chance seen yet: nothing to build for
  double b = target / (double)reaches;
  if (filled_chance > 0 && std::fabs(b - filled_chance) < 0.01)
    return;
  double c = 1;
  int i = 0;
  for (;; i++)
  {
    values[i] = 1 - b * (i + 1);
    chances[i] = b * c;
    c = c - b * c;
    if (c < 0.001 || i + 1 == size)
      break;
  }
  last_bucket = i;
  chances[last_bucket] += c;
  open_tail = c >= 0.001 && last_bucket > 0;
  if (open_tail)
    values[last_bucket] = -b * last_bucket;  // no success over those rolls
  filled_chance = b;
}

// Whether this roll of the given chance succeeds: a success falls where the
// last picked distance ends, and the roll after it picks the next distance.
// An open tail's run of failures ends one roll early, on a failure, so that
// the roll after it is the first of the fresh distance.
bool roll_distribution_t::reach(double chance)
{
  target += chance;
  reaches++;
  countdown--;
  if (countdown >= 0)
    return countdown == 0 && !in_tail;
  fill();
  int bucket = next_bucket();
  in_tail = open_tail && bucket == last_bucket;
  countdown = in_tail ? bucket - 1 : bucket;
  return countdown == 0 && !in_tail;
}

range_distribution_t::range_distribution_t() : distribution_t(RANGE_BUCKETS)
{
  for (int i = 0; i < RANGE_BUCKETS; i++)
  {
    chances[i] = 0.1;
    values[i] = 0.05 + 0.1 * i;
  }
}

// Each pick expects the values' mean of 0.5, so the steering keeps the sum of
// the offsets at half the number of picks.
int range_distribution_t::next_bucket()
{
  target += 0.5;
  return distribution_t::next_bucket();
}

gauss_distribution_t::gauss_distribution_t() : distribution_t(GAUSS_BUCKETS)
{
  for (int i = 0; i < GAUSS_BUCKETS; i++)
  {
    chances[i] = GAUSS_BUCKET_CHANCES[i];
    values[i] = GAUSS_BUCKET_VALUES[i];
  }
}

// ---------------------------------------------------------------------------
// Smoothing streams
// ---------------------------------------------------------------------------

rng_normalized_t::rng_normalized_t(const std::string& name, rng_t* source, bool average_range,
                                   bool average_gauss)
  : rng_t(name, source_runtime(source), average_range, average_gauss), source(source)
{
}

// A uniform number of the source stream.
double rng_normalized_t::real()
{
  return source->real();
}

// Every smoothing kind has its own roll; reaching this one is a fault.
bool rng_normalized_t::roll(double)
{
  assert(0);
  abort();
}

// The midpoint, uncounted.
double rng_normalized_t::range(double min, double max)
{
  return (min + max) * 0.5;
}

// The mean, uncounted.
double rng_normalized_t::gauss(double mean, double)
{
  return mean;
}

// Draws the starting positions of both tables, then the phase.
rng_phase_shift_t::rng_phase_shift_t(const std::string& name, rng_t* source, bool average_range,
                                     bool average_gauss)
  : rng_normalized_t(name, source, average_range, average_gauss)
{
  for (int i = 0; i < TABLE_SIZE; i++)
  {
    range_offsets[i] = SMOOTH_RANGE_OFFSETS[i];
    gauss_offsets[i] = SMOOTH_GAUSS_OFFSETS[i];
  }
  range_position = table_position(source->real());
  gauss_position = table_position(source->real());
  roll_actual = source->real() - 0.5;
}

// Succeeds whenever the expected successes run ahead of the actual ones; the
// phase in `roll_actual` decides where in the rhythm the first success falls.
bool rng_phase_shift_t::roll(double chance)
{
  bool answer;
  if (smooth_roll_is_certain(chance, &answer))
    return answer;
  roll_count++;
  roll_expected += chance;
  if (roll_expected > roll_actual)
  {
    roll_actual++;
    return true;
  }
  return false;
}

// The next offset of the cycle, scaled into the range; no check of min <= max.
double rng_phase_shift_t::range(double min, double max)
{
  if (average_range)
    return (min + max) * 0.5;
  range_position = next_table_position(range_position);
  return book_range(*this, min, max, min + (max - min) * range_offsets[range_position]);
}

// The next normal offset of the cycle; the result may be negative.
double rng_phase_shift_t::gauss(double mean, double stddev)
{
  if (average_gauss)
    return mean;
  gauss_position = next_table_position(gauss_position);
  return book_gauss(*this, mean, mean + stddev * gauss_offsets[gauss_position]);
}

// Draws the starting sums of the distance, range and normal distributions.
rng_distance_simple_t::rng_distance_simple_t(const std::string& name, rng_t* source,
                                             bool average_range, bool average_gauss)
  : rng_normalized_t(name, source, average_range, average_gauss), roll_dist(ROLL_BUCKETS)
{
  roll_dist.total = source->real() - 0.5;
  range_dist.total = source->real() - 0.5;
  gauss_dist.total = (source->real() - 0.5) * 5;
}

// Succeeds where the current drawn distance between successes ends.
bool rng_distance_simple_t::roll(double chance)
{
  bool answer;
  if (smooth_roll_is_certain(chance, &answer))
    return answer;
  roll_count++;
  roll_expected += chance;
  bool success = roll_dist.reach(chance);
  if (success)
    roll_actual++;
  return success;
}

// A steered offset scaled into the range; equal bounds still take a bucket.
double rng_distance_simple_t::range(double min, double max)
{
  if (average_range)
    return (min + max) * 0.5;
  int bucket = range_dist.next_bucket();
  return book_range(*this, min, max, min + (max - min) * range_dist.values[bucket]);
}

// A steered normal offset; the result may be negative.
double rng_distance_simple_t::gauss(double mean, double stddev)
{
  if (average_gauss)
    return mean;
  int bucket = gauss_dist.next_bucket();
  return book_gauss(*this, mean, mean + stddev * gauss_dist.values[bucket]);
}

// After the simple stream's three draws, one starting sum per band.
rng_distance_bands_t::rng_distance_bands_t(const std::string& name, rng_t* source,
                                           bool average_range, bool average_gauss)
  : rng_distance_simple_t(name, source, average_range, average_gauss),
    band_dists(BANDS, roll_distribution_t(ROLL_BUCKETS))
{
  for (roll_distribution_t& band : band_dists)
    band.total = source->real() - 0.5;
}

// As the simple stream, on the distances of the chance's band; the factor
// just below 10 keeps 0.1 in the lowest band and 0.999 in the highest.
bool rng_distance_bands_t::roll(double chance)
{
  bool answer;
  if (smooth_roll_is_certain(chance, &answer))
    return answer;
  roll_count++;
  roll_expected += chance;
  int band = (int)(chance * 9.9999);
  assert(band >= 0 && band < BANDS);
  bool success = band_dists[band].reach(chance);
  if (success)
    roll_actual++;
  return success;
}

// Draws the starting positions of both tables; the first roll builds a block.
rng_pre_fill_t::rng_pre_fill_t(const std::string& name, rng_t* source, bool average_range,
                               bool average_gauss)
  : rng_normalized_t(name, source, average_range, average_gauss)
{
  for (int i = 0; i < TABLE_SIZE; i++)
  {
    roll_block[i] = 0;
    range_table[i] = SMOOTH_RANGE_OFFSETS[i];
    gauss_table[i] = SMOOTH_GAUSS_OFFSETS[i];
  }
  range_position = table_position(source->real());
  gauss_position = table_position(source->real());
  roll_position = TABLE_SIZE;
}

// Reads the next outcome of the block.  A used-up block is rebuilt with the
// successes the next ten rolls need, at the mean chance so far, for the
// actual count to meet the expected one: the whole part of that number, one
// more by a roll of the source on its fraction, from none up to ten.
bool rng_pre_fill_t::roll(double chance)
{
  bool answer;
  if (smooth_roll_is_certain(chance, &answer))
    return answer;
  double expected = roll_expected;
  double mean = roll_count > 0 ? expected / roll_count : chance;
  roll_count++;
  roll_position++;
  if (roll_position >= TABLE_SIZE)
  {
    double needed = expected + mean * TABLE_SIZE - roll_actual;
    double whole = std::floor(needed);
    double successes = whole + (source->roll(needed - whole) ? 1 : 0);
    // Clamped before it becomes an int: history can ask for any number.
    int k = successes <= 0 ? 0 : successes >= TABLE_SIZE ? TABLE_SIZE : (int)successes;
    bool mostly_failures = k <= TABLE_SIZE / 2;
    for (int i = 0; i < TABLE_SIZE; i++)
      roll_block[i] = mostly_failures ? 0 : 1;
    if (mostly_failures)
      place_in_block(roll_block, k, 1, source);
    else
      place_in_block(roll_block, TABLE_SIZE - k, 0, source);
    roll_position = 0;
  }
  roll_expected += chance;
  bool success = roll_block[roll_position] != 0;
  if (success)
    roll_actual++;
  return success;
}

// The next offset of the shuffled table, reshuffled each time it wraps.
double rng_pre_fill_t::range(double min, double max)
{
  if (average_range)
    return (min + max) * 0.5;
  range_position++;
  if (range_position >= TABLE_SIZE)
  {
    shuffle_table(range_table, source);
    range_position = 0;
  }
  return book_range(*this, min, max, min + (max - min) * range_table[range_position]);
}

// The next normal offset of the shuffled table; the result may be negative.
double rng_pre_fill_t::gauss(double mean, double stddev)
{
  if (average_gauss)
    return mean;
  gauss_position++;
  if (gauss_position >= TABLE_SIZE)
  {
    shuffle_table(gauss_table, source);
    gauss_position = 0;
  }
  return book_gauss(*this, mean, mean + stddev * gauss_table[gauss_position]);
}

// ---------------------------------------------------------------------------
// Factory
// ---------------------------------------------------------------------------

// A new stream of the given kind, with the simulation's current
// "average_range" and "average_gauss"; the caller owns it.
rng_t* rng_t::create(sim_t* sim, const std::string& name, int kind)
{
  bool average_range = sim->average_range != 0;
  bool average_gauss = sim->average_gauss != 0;
  switch (kind)
  {
  case RNG_KIND_RUNTIME:
    return new rng_t(name, &sim->runtime_rng, average_range, average_gauss);
  case RNG_KIND_SFMT:
    return new rng_sfmt_t(name, &sim->runtime_rng, average_range, average_gauss);
  case RNG_KIND_PHASE_SHIFT:
    return new rng_phase_shift_t(name, smoothing_source(sim), average_range, average_gauss);
  case RNG_KIND_DISTANCE_SIMPLE:
    return new rng_distance_simple_t(name, smoothing_source(sim), average_range, average_gauss);
  case RNG_KIND_DISTANCE_BANDS:
    return new rng_distance_bands_t(name, smoothing_source(sim), average_range, average_gauss);
  case RNG_KIND_PRE_FILL:
    return new rng_pre_fill_t(name, smoothing_source(sim), average_range, average_gauss);
  default:
    assert(0);
    abort();
  }
}
