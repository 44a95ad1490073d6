// Random streams: the runtime-generator stream, the SFMT stream and the
// factory that builds a stream of any kind.
//
// Every chance, range and normal draw of a fight passes through here, so the
// draws allocate nothing, lock nothing and throw only on a user's bad range.
#include "quillbex.hpp"

#include <cmath>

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

// Word 0 is the lowest 32 bits of a 128-bit word.
void shift_left_128(uint32_t out[4], const uint32_t in[4], int bytes)
{
  uint64_t high = ((uint64_t)in[3] << 32) | in[2];
  uint64_t low = ((uint64_t)in[1] << 32) | in[0];
  uint64_t out_high = (high << (bytes * 8)) | (low >> (64 - bytes * 8));
  uint64_t out_low = low << (bytes * 8);
  out[0] = (uint32_t)out_low;
  out[1] = (uint32_t)(out_low >> 32);
  out[2] = (uint32_t)out_high;
  out[3] = (uint32_t)(out_high >> 32);
}

void shift_right_128(uint32_t out[4], const uint32_t in[4], int bytes)
{
  uint64_t high = ((uint64_t)in[3] << 32) | in[2];
  uint64_t low = ((uint64_t)in[1] << 32) | in[0];
  uint64_t out_high = high >> (bytes * 8);
  uint64_t out_low = (low >> (bytes * 8)) | (high << (64 - bytes * 8));
  out[0] = (uint32_t)out_low;
  out[1] = (uint32_t)(out_low >> 32);
  out[2] = (uint32_t)out_high;
  out[3] = (uint32_t)(out_high >> 32);
}

// r = a ^ (a << SL2) ^ ((b >> SR1) & MSK) ^ (c >> SR2) ^ (d << SL1); r may be a.
void sfmt_recursion(uint32_t r[4], const uint32_t a[4], const uint32_t b[4], const uint32_t c[4],
                    const uint32_t d[4])
{
  uint32_t x[4], y[4];
  shift_left_128(x, a, SFMT_SL2);
  shift_right_128(y, c, SFMT_SR2);
  for (int k = 0; k < 4; k++)
    r[k] = a[k] ^ x[k] ^ ((b[k] >> SFMT_SR1) & SFMT_MSK[k]) ^ y[k] ^ (d[k] << SFMT_SL1);
}

// A ratio for the report; an empty divisor means nothing was asked, which
// reads as "as expected".
double report_ratio(double actual, double expected)
{
  return expected == 0 ? 1.0 : actual / expected;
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
  if (chance <= 0)
    return false;
  if (chance >= 1)
    return true;
  roll_count++;
  double r = real();
  roll_expected += chance;
  bool success = chance > r;
  if (success)
    roll_actual++;
  return success;
}

// A uniform value between min and max.  With "average_range" the midpoint,
// uncounted; equal bounds are counted but draw nothing.
double rng_t::range(double min, double max)
{
  if (max < min)
    quit_run("quillbex: Random range requires min <= max (min=%f, max=%f).\n", min, max);
  double mid = (min + max) * 0.5;
  if (average_range)
    return mid;
  range_count++;
  range_expected += mid;
  double result = max > min ? min + real() * (max - min) : mid;
  range_actual += result;
  return result;
}

// A normal value around mean, never below 0.  The polar method makes two
// deviates; the second waits for the next call, which scales it by its own
// mean and deviation.  With "average_gauss" the mean, uncounted.
double rng_t::gauss(double mean, double stddev)
{
  if (average_gauss)
    return mean;
  double z;
  if (has_cached_gauss)
  {
    z = cached_gauss;
    has_cached_gauss = false;
  }
  else
  {
    double x, y, w;
    do
    {
      x = 2 * real() - 1;
      y = 2 * real() - 1;
      w = x * x + y * y;
    } while (w <= 0 || w >= 1);
    double m = std::sqrt(-2 * std::log(w) / w);
    z = x * m;
    cached_gauss = y * m;
    has_cached_gauss = true;
  }
  double result = mean + stddev * z;
  if (result < 0)
    result = 0;
  gauss_count++;
  gauss_expected += mean;
  gauss_actual += result;
  return result;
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
// produced 128-bit words.
void rng_sfmt_t::regenerate()
{
  uint32_t* r1 = &state[(SFMT_N - 2) * 4];
  uint32_t* r2 = &state[(SFMT_N - 1) * 4];
  for (int i = 0; i < SFMT_N; i++)
  {
    uint32_t* a = &state[i * 4];
    const uint32_t* b = &state[((i + SFMT_POS1) % SFMT_N) * 4];
    sfmt_recursion(a, a, b, r1, r2);
    r1 = r2;
    r2 = a;
  }
  position = 0;
}

// The next raw 32-bit output, lowest word of each 128-bit word first.
uint32_t rng_sfmt_t::next_u32()
{
  if (position >= N32)
    regenerate();
  return state[position++];
}

// A uniform number from 0 to 1, both ends possible.
double rng_sfmt_t::real()
{
  return next_u32() * (1.0 / 4294967295.0);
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
  case RNG_KIND_DISTANCE_SIMPLE:
  case RNG_KIND_DISTANCE_BANDS:
  case RNG_KIND_PRE_FILL:
    // Smoothing streams are not built yet; a plain SFMT stream stands in.
    return new rng_sfmt_t(name, &sim->runtime_rng, average_range, average_gauss);
  default:
    assert(0);
    abort();
  }
}
