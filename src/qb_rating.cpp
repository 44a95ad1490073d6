// Rating conversion: the rating worth 100 percent of each rated statistic at
// the player's level, and the level interpolation that class modules also use
// to pick level-dependent constants.
#include "quillbex.hpp"

namespace
{
// The rating worth 1.0 of one statistic at levels 60, 70 and 80.
struct rating_row_t
{
  double rating_t::*field;
  double at_60, at_70, at_80;
};

constexpr rating_row_t rating_table[] = {
  { &rating_t::spell_haste, 1000, 1576, 3279 }, { &rating_t::spell_hit, 800, 1262, 2623 },
  { &rating_t::spell_crit, 1400, 2208, 4591 },  { &rating_t::attack_haste, 1000, 1576, 3279 },
  { &rating_t::attack_hit, 1000, 1576, 3279 },  { &rating_t::attack_crit, 1400, 2208, 4591 },
  { &rating_t::expertise, 1000, 1576, 3279 },   { &rating_t::armor_penetration, 376, 592, 1232 },
};
}  // namespace

// Sets every conversion for the level; levels outside 60-80 take the nearer
// end's table.
void rating_t::init(int level)
{
  for (const rating_row_t& row : rating_table)
    this->*row.field = interpolate(level, row.at_60, row.at_70, row.at_80);
}

// Linear between the three anchor levels, held flat below 60 and above 80.
double rating_t::interpolate(int level, double value_60, double value_70, double value_80)
{
  if (level <= 60)
    return value_60;
  if (level < 70)
    return value_60 + (value_70 - value_60) * (level - 60) / 10.0;
  if (level < 80)
    return value_70 + (value_80 - value_70) * (level - 70) / 10.0;
  return value_80;
}
