// The spell result model: spell haste, the hasted global cooldown and cast,
// the player's spell hit and crit, the target's spell debuffs, and the rolls
// of miss, full resist and crit.
//
// A spell is never dodged, parried, blocked or glancing, and its crit chance
// does not fall with the target's level.
#include "quillbex.hpp"

#include <algorithm>

namespace
{
// Meta gems whose crit damage bonus (3 percent) spells take.
bool meta_gem_boosts_spell_crit(int meta_gem)
{
  return meta_gem == META_CHAOTIC_SKYFIRE || meta_gem == META_CHAOTIC_SKYFLARE ||
         meta_gem == META_RELENTLESS_EARTHSIEGE || meta_gem == META_RELENTLESS_EARTHSTORM;
}
}  // namespace

// A spell paid in `resource`: it may miss and be resisted, crits for 50
// percent more once its class lets it crit, and triggers the player's base
// global cooldown, hasted down to 1 s at the least.
spell_t::spell_t(const std::string& n, player_t* p, int r, int s, int t)
  : action_t(ACTION_SPELL, n, p, r, s, t, true)
{
  may_miss = true;
  may_resist = true;
  base_crit_bonus = 0.5;
  base_spell_power_multiplier = 1.0;
  min_gcd = 1.0;
  trigger_gcd = p->base_gcd;
}

// The factor by which casts shrink (below 1 is faster).  Guardians keep
// their own spell haste only.  Power Infusion does not add to Bloodlust.
double spell_t::haste() const
{
  const player_t* p = player;
  return p->keep(p->kept_stats.spell_haste, "spell haste", [p] {
    double h = p->spell_haste;
    if (p->type == PLAYER_GUARDIAN)
      return h;
    const player_t::buffs_t& b = p->buffs;
    if (b.bloodlust)
      h *= 1.0 / 1.3;
    else if (b.power_infusion)
      h *= 1.0 / 1.2;
    if (p->sim->auras.swift_retribution || p->sim->auras.improved_moonkin_aura)
      h *= 1.0 / 1.03;
    if (b.wrath_of_air)
      h *= 1.0 / 1.05;
    return h;
  });
}

// The hasted global cooldown, never below `min_gcd`; 0 for actions that
// trigger none.
double spell_t::gcd() const
{
  if (trigger_gcd == 0)
    return 0;
  return std::max(min_gcd, trigger_gcd * haste());
}

// The hasted cast time after the player's cast-time reduction, which never
// makes it negative; an instant spell stays instant.
double spell_t::execute_time() const
{
  if (base_execute_time == 0)
    return 0;
  return haste() * std::max(0.0, base_execute_time - player->buffs.cast_time_reduction);
}

// Only a channel's ticks are hasted; a damage-over-time spell ticks at its
// base rate.
double spell_t::tick_time() const
{
  return channeled ? base_tick_time * haste() : base_tick_time;
}

// The base values, then the player's spell hit and crit and the meta gems'
// crit damage bonus.
void spell_t::player_buff()
{
  action_t::player_buff();
  player_hit = player->composite_spell_hit();
  player_crit = player->composite_spell_crit();
  if (meta_gem_boosts_spell_crit(player->meta_gem))
    player_crit_multiplier *= 1.03;
  if (sim->debug)
    log_t::output(sim, "spell_t::player_buff: %s hit=%.2f crit=%.2f crit_multiplier=%.2f", name(),
                  player_hit, player_crit, player_crit_multiplier);
}

// The base values, then the target's spell debuffs: the best spell-hit
// debuff (Improved Faerie Fire or Misery, in percent) and the best spell-crit
// debuff (Improved Scorch, Winter's Chill or Improved Shadow Bolt).
void spell_t::target_debuff(int dmg_type)
{
  action_t::target_debuff(dmg_type);
  target_t* t = sim->target;
  const target_t::debuff_t& d = t->debuffs;
  target_hit += std::max(d.improved_faerie_fire, d.misery) / 100.0;
  target_crit +=
    std::max(std::max(d.improved_scorch, d.winters_chill), d.improved_shadow_bolt) / 100.0;
  sample(t->uptimes.winters_chill, d.winters_chill != 0);
  sample(t->uptimes.improved_scorch, d.improved_scorch != 0);
  sample(t->uptimes.improved_shadow_bolt, d.improved_shadow_bolt != 0);
  if (sim->debug)
    log_t::output(sim, "spell_t::target_debuff: %s multiplier=%.2f hit=%.2f crit=%.2f", name(),
                  target_multiplier, target_hit, target_crit);
}

// 4 percent at equal levels, one more per level up to two above, then 11
// per level from 17 percent at three above; 0 for a target four or more
// levels below, at most 99 percent.
double spell_t::level_based_miss_chance(int player_level, int target_level) const
{
  int d = target_level - player_level;
  double chance = d <= 2 ? 0.04 + 0.01 * d : 0.17 + 0.11 * (d - 3);
  return std::clamp(chance, 0.0, 0.99);
}

// Miss (when the spell may miss), then for a binary spell a full resist,
// and for a spell that lands a crit (when it may crit).  A spell that is not
// harmful rolls nothing and keeps the result none.
void spell_t::calculate_result()
{
  direct_dmg = 0;
  result = RESULT_NONE;
  if (!harmful)
    return;

  if (may_miss && rng[RESULT_MISS]->roll(
                    level_based_miss_chance(player->level, sim->target->level) - total_hit()))
    result = RESULT_MISS;

  if (result == RESULT_NONE)
  {
    if (may_resist && binary && rng[RESULT_RESIST]->roll(resistance()))
      result = RESULT_RESIST;
    else
    {
      result = RESULT_HIT;
      if (may_crit && rng[RESULT_CRIT]->roll(total_crit()))
        result = RESULT_CRIT;
    }
  }

  if (sim->debug)
    log_t::output(sim, "%s result for %s is %s", player->name(), name(),
                  util_t::result_type_string(result));
}

// The base execution, then the player's spell-result callbacks of the
// result the execution ended with (none after a recast that restarted
// running ticks).
void spell_t::execute()
{
  action_t::execute();
  assert(result >= RESULT_NONE && result < RESULT_MAX);
  trigger_callbacks(player->spell_result_callbacks[result], this);
}
