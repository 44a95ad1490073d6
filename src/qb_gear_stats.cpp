// Gear statistics: one number per statistic type, read and written by type
// by items, the gear and enchant overrides, reports and scale factors.
#include "quillbex.hpp"

#include <cmath>
#include <iterator>

namespace
{
// Fields of the statistic types 12 to 23, in type order.
constexpr double gear_stats_t::*scalar_fields[] = {
  &gear_stats_t::spell_power,
  &gear_stats_t::spell_penetration,
  &gear_stats_t::mp5,
  &gear_stats_t::attack_power,
  &gear_stats_t::expertise_rating,
  &gear_stats_t::armor_penetration_rating,
  &gear_stats_t::hit_rating,
  &gear_stats_t::crit_rating,
  &gear_stats_t::haste_rating,
  &gear_stats_t::weapon_dps,
  &gear_stats_t::weapon_speed,
  &gear_stats_t::armor,
};
static_assert(STAT_SPELL_POWER + std::size(scalar_fields) == STAT_ALL);
static_assert(STAT_SPIRIT - STAT_STRENGTH + ATTR_STRENGTH == ATTR_SPIRIT);
static_assert(STAT_RUNIC - STAT_HEALTH + RESOURCE_HEALTH == RESOURCE_RUNIC);

// The field of a statistic type, or null for type 0.  "All" and unknown
// types have no field: asking for one is a caller's fault.
template <typename stats_type>
auto field_of(stats_type& stats, int stat) -> decltype(&stats.armor)
{
  assert(stat >= STAT_NONE && stat < STAT_ALL);
  if (stat == STAT_NONE)
    return nullptr;
  if (stat <= STAT_SPIRIT)
    return &stats.attribute[stat - STAT_STRENGTH + ATTR_STRENGTH];
  if (stat <= STAT_RUNIC)
    return &stats.resource[stat - STAT_HEALTH + RESOURCE_HEALTH];
  return &(stats.*scalar_fields[stat - STAT_SPELL_POWER]);
}

// Weights on the raid gear chart; every type not listed weighs 1.0.
struct stat_weight_t
{
  int stat;
  double weight;
};

constexpr stat_weight_t stat_weights[] = {
  { STAT_SPELL_POWER, 0.86 },
  { STAT_SPELL_PENETRATION, 0.8 },
  { STAT_MP5, 2.5 },
  { STAT_ATTACK_POWER, 0.5 },
};
}  // namespace

// Adds to the statistic's field; type 0 is a no-op.
void gear_stats_t::add_stat(int stat, double value)
{
  if (double* field = field_of(*this, stat))
    *field += value;
}

// Sets the statistic's field; type 0 is a no-op.
void gear_stats_t::set_stat(int stat, double value)
{
  if (double* field = field_of(*this, stat))
    *field = value;
}

// The statistic's value; type 0 is always 0.
double gear_stats_t::get_stat(int stat) const
{
  const double* field = field_of(*this, stat);
  return field ? *field : 0.0;
}

// One line of " Abbrev=value" entries for the non-zero statistics, in type
// order; whole values print without decimals, the rest with three.
void gear_stats_t::print(FILE* file) const
{
  for (int stat = STAT_STRENGTH; stat < STAT_ALL; stat++)
  {
    double value = get_stat(stat);
    if (value == 0)
      continue;
    // A negative value with a fraction keeps its decimals too.
    int decimals = (value != std::trunc(value)) ? 3 : 0;
    fprintf(file, " %s=%.*f", util_t::stat_type_abbrev(stat), decimals, value);
  }
  fprintf(file, "\n");
}

// The weight of a statistic on the raid gear chart.
double gear_stats_t::stat_mod(int stat)
{
  for (const stat_weight_t& w : stat_weights)
    if (w.stat == stat)
      return w.weight;
  return 1.0;
}
