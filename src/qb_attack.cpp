// The attack result model: attack haste with the weapon buffs, the player's
// attack hit, expertise and crit, the chances of every outcome by level
// difference, and the one-draw attack table.
//
// The table is built on the stack each execution and the draw allocates
// nothing, so a melee swing costs no memory however long the fight.
#include "quillbex.hpp"

namespace
{
// Which avoidances an attack allows from where its player stands.
struct stance_row_t
{
  bool dodge, parry, block, glance;  // glance: unless the attack is special
};

constexpr stance_row_t stance_behind = { true, false, false, true };
constexpr stance_row_t stance_ranged = { false, false, false, false };
constexpr stance_row_t stance_front = { true, true, true, true };

const stance_row_t& stance_of(int position)
{
  if (position == POSITION_BEHIND)
    return stance_behind;
  if (position == POSITION_RANGED)
    return stance_ranged;
  return stance_front;
}

// Meta gems whose crit damage bonus (3 percent) attacks take.
bool meta_gem_boosts_attack_crit(int meta_gem)
{
  return meta_gem == META_CHAOTIC_SKYFLARE || meta_gem == META_RELENTLESS_EARTHSIEGE;
}
}  // namespace

// An attack paid in `resource`: it may miss and be resisted, is avoided as
// the player's position allows (a special attack never glances), crits for
// double damage once its class lets it crit, and is a melee action (range 0)
// with the player's base global cooldown.
attack_t::attack_t(const std::string& n, player_t* p, int r, int s, int t, bool sp)
  : action_t(ACTION_ATTACK, n, p, r, s, t, sp)
{
  may_miss = true;
  may_resist = true;
  const stance_row_t& stance = stance_of(p->position);
  may_dodge = stance.dodge;
  may_parry = stance.parry;
  may_block = stance.block;
  may_glance = stance.glance && !special;
  base_attack_power_multiplier = 1.0;
  base_crit_bonus = 1.0;
  min_gcd = 1.0;
  trigger_gcd = p->base_gcd;
  range = 0;
}

// The factor by which swings shrink (below 1 is faster).  Guardians keep
// their own attack haste only; Windfury Totem does not reach ranged attackers.
double attack_t::haste() const
{
  // the position is fixed when the player is built; the rest is stat_input_t
  const player_t* p = player;
  return p->keep(p->kept_stats.attack_haste, "attack haste", [p] {
    double h = p->attack_haste;
    if (p->type == PLAYER_GUARDIAN)
      return h;
    const player_t::buffs_t& b = p->buffs;
    if (b.bloodlust)
      h *= 1.0 / 1.3;
    if (p->sim->auras.swift_retribution || p->sim->auras.improved_moonkin_aura)
      h *= 1.0 / 1.03;
    if (p->position != POSITION_RANGED && b.windfury_totem != 0)
      h *= 1.0 / (1.0 + b.windfury_totem);
    if (b.mongoose_mh)
      h *= 1.0 / 1.02;
    if (b.mongoose_oh)
      h *= 1.0 / 1.02;
    return h;
  });
}

// The hasted swing interval; instant attacks stay instant.
double attack_t::execute_time() const
{
  if (base_execute_time == 0)
    return 0;
  return base_execute_time * haste();
}

// The base values, then the player's attack hit, expertise and crit and the
// meta gems' crit damage bonus.
void attack_t::player_buff()
{
  action_t::player_buff();
  player_hit = player->composite_attack_hit();
  player_expertise = player->composite_attack_expertise();
  player_crit = player->composite_attack_crit();
  if (meta_gem_boosts_attack_crit(player->meta_gem))
    player_crit_multiplier *= 1.03;
  if (sim->debug)
    log_t::output(sim,
                  "attack_t::player_buff: %s hit=%.2f expertise=%.2f crit=%.2f "
                  "crit_multiplier=%.2f",
                  name(), player_hit, player_expertise, player_crit, player_crit_multiplier);
}

// The base values; no debuff gives expertise.
void attack_t::target_debuff(int dmg_type)
{
  action_t::target_debuff(dmg_type);
  target_expertise = 0;
}

// 5 percent at equal levels, half a percent more per level up to two above,
// then 8 percent at three above and one more per level; less hit.
double attack_t::miss_chance(int level_diff) const
{
  double chance = level_diff <= 2 ? 0.05 + 0.005 * level_diff : 0.07 + 0.01 * (level_diff - 2);
  return chance - total_hit();
}

double attack_t::dodge_chance(int level_diff) const
{
  return 0.05 + 0.005 * level_diff - total_expertise();
}

double attack_t::parry_chance(int level_diff) const
{
  return 0.05 + 0.005 * level_diff - total_expertise();
}

// 6 percent per level from equal levels on (24 percent three levels above).
double attack_t::glance_chance(int level_diff) const
{
  return 0.06 * (level_diff + 1);
}

double attack_t::block_chance(int level_diff) const
{
  return 0.05 + 0.005 * level_diff;
}

// The crit chance less the target's suppression: 0.2 percent per level up
// to two above, then a 3 percent step and 0.6 per level (4.8 at three above).
double attack_t::crit_chance(int level_diff) const
{
  if (level_diff <= 2)
    return total_crit() - 0.002 * level_diff;
  return total_crit() - (0.03 + 0.006 * level_diff);
}

// The table of outcomes: each allowed chance above 0 in the order miss,
// dodge, parry, glance, block (only against a shield), crit (only for
// attacks that may crit and are not special), cumulated; hit takes the rest
// up to 1, and is left out when the others reach 1.
int attack_t::build_table(double* chances, int* results) const
{
  const target_t* t = sim->target;
  int d = t->level - player->level;

  int n = 0;
  double total = 0;
  auto add = [&](double chance, int result) {
    if (chance <= 0)
      return;
    total += chance;
    chances[n] = total;
    results[n] = result;
    n++;
  };
  if (sim->debug)
  {
    // the trace shows every chance, the ones the attack does not allow as 0
    const double shown[] = { may_miss ? miss_chance(d) : 0,
                             may_dodge ? dodge_chance(d) : 0,
                             may_parry ? parry_chance(d) : 0,
                             may_glance ? glance_chance(d) : 0,
                             may_block && t->shield ? block_chance(d) : 0,
                             may_crit && !special ? crit_chance(d) : 0 };
    log_t::output(sim,
                  "attack_t::build_table: %s miss=%.3f dodge=%.3f parry=%.3f glance=%.3f "
                  "block=%.3f crit=%.3f",
                  name(), shown[0], shown[1], shown[2], shown[3], shown[4], shown[5]);
    const int kinds[] = { RESULT_MISS,   RESULT_DODGE, RESULT_PARRY,
                          RESULT_GLANCE, RESULT_BLOCK, RESULT_CRIT };
    for (int i = 0; i < 6; i++)
      add(shown[i], kinds[i]);
  }
  else
  {
    // most attacks allow only some of the rows: the others cost no call
    if (may_miss)
      add(miss_chance(d), RESULT_MISS);
    if (may_dodge)
      add(dodge_chance(d), RESULT_DODGE);
    if (may_parry)
      add(parry_chance(d), RESULT_PARRY);
    if (may_glance)
      add(glance_chance(d), RESULT_GLANCE);
    if (may_block && t->shield)
      add(block_chance(d), RESULT_BLOCK);
    if (may_crit && !special)
      add(crit_chance(d), RESULT_CRIT);
  }
  if (total < 1)
  {
    chances[n] = 1.0;
    results[n] = RESULT_HIT;
    n++;
  }
  return n;
}

// One draw against the table (none for a single entry), or with
// "smooth_rng" each entry but the last on its own stream with its chance
// given that the earlier ones failed.  An attack that lands then rolls a
// full resist when it is binary, else its own crit when it is special.  An
// attack that is not harmful rolls nothing and keeps the result none.
void attack_t::calculate_result()
{
  direct_dmg = 0;
  result = RESULT_NONE;
  if (!harmful)
    return;

  double chances[RESULT_MAX];
  int results[RESULT_MAX];
  int n = build_table(chances, results);
  assert(n >= 1 && n <= RESULT_MAX);

  if (n == 1)
  {
    result = results[0];
  }
  else if (!sim->smooth_rng)
  {
    // the last entry catches any draw, even one at or past its cumulative chance
    double x = sim->rng->real();
    int i = 0;
    while (i < n - 1 && chances[i] < x)
      i++;
    result = results[i];
  }
  else
  {
    int i = 0;
    double previous = 0;
    for (; i < n - 1; i++)
    {
      // once the earlier entries sum to 1 nothing is left to fail into
      double left = 1 - previous;
      double chance = left > 0 ? (chances[i] - previous) / left : 1.0;
      if (rng[results[i]]->roll(chance))
        break;
      previous = chances[i];
    }
    result = results[i];
  }
  assert(result != RESULT_NONE);

  if (result_is_hit())
  {
    if (binary && rng[RESULT_RESIST]->roll(resistance()))
      result = RESULT_RESIST;
    else if (special && may_crit &&
             rng[RESULT_CRIT]->roll(crit_chance(sim->target->level - player->level)))
      result = RESULT_CRIT;
  }

  if (sim->debug)
    log_t::output(sim, "%s result for %s is %s", player->name(), name(),
                  util_t::result_type_string(result));
}

// The base execution, then the player's attack-result callbacks of the
// result the execution ended with.
void attack_t::execute()
{
  action_t::execute();
  assert(result >= RESULT_NONE && result < RESULT_MAX);
  trigger_callbacks(player->attack_result_callbacks[result], this);
}

// ---------------------------------------------------------------------------
// White swings
// ---------------------------------------------------------------------------

void init_white_swing(attack_t* swing, weapon_t* w)
{
  swing->weapon = w;
  swing->base_execute_time = w->swing_time;
  swing->base_dd_min = swing->base_dd_max = 1;
  swing->background = true;
  swing->repeating = true;
  swing->may_crit = true;
  swing->trigger_gcd = 0;
  if (swing->player->dual_wield())
    swing->base_hit -= 0.19;
}

bool white_swings_ready(const player_t* p, const action_t* main_hand)
{
  return !p->moving && white_swings_idle(main_hand);
}

bool white_swings_idle(const action_t* main_hand)
{
  return main_hand && !main_hand->execute_event;
}

void start_white_swings(action_t* main_hand, action_t* off_hand)
{
  main_hand->schedule_execute();
  if (off_hand)
    off_hand->schedule_execute();
}

void stop_white_swings(action_t* main_hand, action_t* off_hand)
{
  if (main_hand)
    main_hand->cancel();
  if (off_hand)
    off_hand->cancel();
}

auto_attack_t::auto_attack_t(player_t* p, action_t** main_hand, action_t** off_hand,
                             make_swing_t make_swing, bool needs_weapon)
  : attack_t("auto_attack", p), main_hand(main_hand), off_hand(off_hand)
{
  trigger_gcd = 0;
  if (needs_weapon)
  {
    weapon = &p->main_hand_weapon;
    require_weapon();
    weapon = nullptr;
  }
  if (*main_hand)
    return;
  *main_hand = make_swing(p, off_hand ? "melee_main_hand" : "melee", &p->main_hand_weapon);
  if (off_hand && p->off_hand_weapon.type != WEAPON_NONE)
    *off_hand = make_swing(p, "melee_off_hand", &p->off_hand_weapon);
}

bool auto_attack_t::ready()
{
  if (on_the_move)
    return white_swings_idle(*main_hand);
  return state_gate(white_swings_ready(player, *main_hand));
}

// No cost, no roll, no line of its own: each swing schedules its next one.
void auto_attack_t::execute()
{
  start_white_swings(*main_hand, off_hand ? *off_hand : nullptr);
}
