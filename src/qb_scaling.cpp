// Scale factors: the options that choose which statistics are scaled and by
// how much, and the runs that measure each statistic's worth.
#include "quillbex.hpp"

// Appends the scale-factor rows, addressed into this record.  A delta of 0
// leaves the statistic at its built-in delta.
void scaling_t::get_options(std::vector<option_t>& options)
{
  const option_t scaling_options[] = {
    { "calculate_scale_factors", OPTION_SWITCH, &calculate_scale_factors },
    { "smooth_scale_factors", OPTION_SWITCH, &smooth_scale_factors },
    { "normalize_scale_factors", OPTION_SWITCH, &normalize_scale_factors },
    { "debug_scale_factors", OPTION_SWITCH, &debug_scale_factors },
    { "center_scale_delta", OPTION_SWITCH, &center_scale_delta },
    { "scale_lag", OPTION_SWITCH, &scale_lag },
    { "scale_factor_noise", OPTION_REAL, &scale_factor_noise },
    { "scale_strength", OPTION_REAL, &stats[STAT_STRENGTH] },
    { "scale_agility", OPTION_REAL, &stats[STAT_AGILITY] },
    { "scale_stamina", OPTION_REAL, &stats[STAT_STAMINA] },
    { "scale_intellect", OPTION_REAL, &stats[STAT_INTELLECT] },
    { "scale_spirit", OPTION_REAL, &stats[STAT_SPIRIT] },
    { "scale_spell_power", OPTION_REAL, &stats[STAT_SPELL_POWER] },
    { "scale_attack_power", OPTION_REAL, &stats[STAT_ATTACK_POWER] },
    { "scale_expertise_rating", OPTION_REAL, &stats[STAT_EXPERTISE_RATING] },
    { "scale_armor_penetration_rating", OPTION_REAL, &stats[STAT_ARMOR_PENETRATION_RATING] },
    { "scale_hit_rating", OPTION_REAL, &stats[STAT_HIT_RATING] },
    { "scale_crit_rating", OPTION_REAL, &stats[STAT_CRIT_RATING] },
    { "scale_haste_rating", OPTION_REAL, &stats[STAT_HASTE_RATING] },
    { "scale_weapon_dps", OPTION_REAL, &stats[STAT_WEAPON_DPS] },
    { nullptr, OPTION_END, nullptr },
  };
  option_t::copy(options, scaling_options);
}

// The scale-factor runs come with the reports.
void scaling_t::analyze() {}
