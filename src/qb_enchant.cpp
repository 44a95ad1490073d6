// Weapon enchants: the enchant step of the player's initialisation, and the
// enchant procs: berserking, mongoose and executioner on landed attacks,
// spellsurge's party mana on any spell result.
#include "quillbex.hpp"

#include <algorithm>

namespace
{
// The weapon that each weapon slot's item enchants.
struct enchant_slot_t
{
  int slot;
  weapon_t player_t::*weapon;
};

constexpr enchant_slot_t enchant_slots[] = {
  { SLOT_MAIN_HAND, &player_t::main_hand_weapon },
  { SLOT_OFF_HAND, &player_t::off_hand_weapon },
  { SLOT_RANGED, &player_t::ranged_weapon },
};

constexpr int LANDED_MASK =
  (1 << RESULT_BLOCK) | (1 << RESULT_GLANCE) | (1 << RESULT_CRIT) | (1 << RESULT_HIT);
constexpr double MELEE_ENCHANT_DURATION = 15;

// ---------------------------------------------------------------------------
// Melee enchants
// ---------------------------------------------------------------------------

struct melee_enchant_callback_t;

// One timed effect of a melee enchant: a hand's, or one both hands share.
struct enchant_effect_t
{
  melee_enchant_callback_t* cb = nullptr;
  stat_input_t<int>* up;  // the flag others may read; `own_up` unless the player keeps it
  stat_input_t<int> own_up = 0;
  event_t* expiration = nullptr;
  uptime_t* uptime = nullptr;
  rng_t* rng = nullptr;
};

// Ends the effect the expiration's source is.
void expire_enchant(expiration_t& e);

// The rule the three melee enchants share: each landed attack with a weapon
// rolls the enchant's procs per minute at the attack's own swing time; a
// success starts the effect, or moves its end to 15 s from now when it is
// up, and the effect's up-time takes a sample either way.
struct melee_enchant_callback_t : public action_callback_t
{
  const char* aura;
  const char* expiration_name;
  double ppm;

  melee_enchant_callback_t(player_t* p, const char* aura, const char* expiration_name, double ppm)
    : action_callback_t(p->sim, p), aura(aura), expiration_name(expiration_name), ppm(ppm)
  {
  }

  // The effect an attack with that weapon rolls for.
  virtual enchant_effect_t& effect_of(const weapon_t& w) = 0;
  // Applies (+1) or removes (-1) the effect's statistic change.
  virtual void change(double sign) = 0;

  void init_effect(enchant_effect_t& e, player_t* p, const char* name, stat_input_t<int>* up)
  {
    e.cb = this;
    e.up = up ? up : &e.own_up;
    e.uptime = p->get_uptime(name);
    e.rng = p->get_rng(name, RNG_KIND_DISTRIBUTED);
  }

  void trigger(action_t* a) override
  {
    weapon_t* w = a->weapon;
    if (!w)
      return;
    enchant_effect_t& e = effect_of(*w);
    if (e.rng->roll(w->proc_chance_on_swing(ppm, a->time_to_execute)))
    {
      if (!expiration_t::refresh(e.expiration, MELEE_ENCHANT_DURATION))
      {
        listener->aura_gain(aura);
        *e.up = 1;
        change(+1);
        new (sim) expiration_t(sim, listener, expiration_name, MELEE_ENCHANT_DURATION,
                               expire_enchant, &e.expiration, 0, &e);
      }
    }
    e.uptime->update(*e.up != 0);
  }

  void expire(enchant_effect_t& e)
  {
    listener->aura_loss(aura);
    *e.up = 0;
    e.expiration = nullptr;
    change(-1);
  }
};

void expire_enchant(expiration_t& e)
{
  enchant_effect_t* effect = static_cast<enchant_effect_t*>(e.source);
  effect->cb->expire(*effect);
}

// Either hand's weapon: main for the main-hand slot, off for any other.
int hand_of(const weapon_t& w)
{
  return w.slot == SLOT_MAIN_HAND ? 0 : 1;
}

// +400 attack power for 15 s, each hand on its own.
struct berserking_callback_t : public melee_enchant_callback_t
{
  enchant_effect_t hands[2];

  explicit berserking_callback_t(player_t* p)
    : melee_enchant_callback_t(p, "Berserking", "Berserking Expiration", 1.2)
  {
    init_effect(hands[0], p, "berserking_mh", nullptr);
    init_effect(hands[1], p, "berserking_oh", nullptr);
  }
  enchant_effect_t& effect_of(const weapon_t& w) override { return hands[hand_of(w)]; }
  void change(double sign) override { listener->attack_power += sign * 400; }
  void reset() override
  {
    for (enchant_effect_t& e : hands)
    {
      e.own_up = 0;
      e.expiration = nullptr;
    }
  }
};

// +120 agility for 15 s, each hand on its own; the hands' flags are the
// player's, which the attack model reads for the haste.
struct mongoose_callback_t : public melee_enchant_callback_t
{
  enchant_effect_t hands[2];

  explicit mongoose_callback_t(player_t* p)
    : melee_enchant_callback_t(p, "Mongoose Lightning Speed", "Mongoose Expiration",
                               1.2 - 0.02 * (std::max(p->level, 70) - 70))
  {
    init_effect(hands[0], p, "mongoose_mh", &p->buffs.mongoose_mh);
    init_effect(hands[1], p, "mongoose_oh", &p->buffs.mongoose_oh);
  }
  enchant_effect_t& effect_of(const weapon_t& w) override { return hands[hand_of(w)]; }
  void change(double sign) override { listener->attribute[ATTR_AGILITY] += sign * 120; }
  void reset() override
  {
    // the flags themselves are cleared with the player's buff record
    for (enchant_effect_t& e : hands)
      e.expiration = nullptr;
  }
};

// +120 armour penetration rating for 15 s, one effect for both hands.
struct executioner_callback_t : public melee_enchant_callback_t
{
  enchant_effect_t effect;

  explicit executioner_callback_t(player_t* p)
    : melee_enchant_callback_t(p, "Executioner", "Executioner Expiration", 1.2)
  {
    init_effect(effect, p, "executioner", nullptr);
  }
  enchant_effect_t& effect_of(const weapon_t&) override { return effect; }
  void change(double sign) override
  {
    listener->attack_penetration += sign * 120 / listener->rating.armor_penetration;
  }
  void reset() override
  {
    effect.own_up = 0;
    effect.expiration = nullptr;
  }
};

// ---------------------------------------------------------------------------
// Spellsurge
// ---------------------------------------------------------------------------

const std::string spellsurge_name = "spellsurge";

// Ten one-second ticks of 10 mana for every member of the caster's party,
// at most once a minute.  It costs nothing and rolls nothing.
struct spellsurge_t : public spell_t
{
  explicit spellsurge_t(player_t* p)
    : spell_t(spellsurge_name, p, RESOURCE_MANA, SCHOOL_ARCANE, TREE_NONE)
  {
    background = true;
    // a gift of mana: an invulnerable target does not hold it back
    harmful = false;
    trigger_gcd = 0;
    base_cost = 0;
    num_ticks = 10;
    base_tick_time = 1.0;
    cooldown = 60;
    reset();
  }

  void execute() override
  {
    assert(current_tick == 0);
    schedule_tick();
    cooldown_ready = sim->current_time + cooldown;
  }

  void tick() override
  {
    for (player_t* p = sim->player_list; p; p = p->next)
    {
      if (p->party != player->party)
        continue;
      if (sim->log)
        log_t::output(sim, "Player %s gains mana from %s 's Spellsurge.", p->name(),
                      player->name());
      p->resource_gain(RESOURCE_MANA, 10, p->gains.spellsurge);
    }
  }
};

// Ends the ticks of a party member's running spellsurge so that one party
// never gets two at once.  The member's cooldown stays: the cancel is the
// other caster's doing, not a fresh start of its own.
void stop_ticks(action_t* a)
{
  if (a->ticking)
    a->last_tick();
  if (a->tick_event)
  {
    a->tick_event->canceled = 1;
    a->tick_event = nullptr;
  }
  a->ticking = 0;
  a->current_tick = 0;
}

struct spellsurge_callback_t : public action_callback_t
{
  spellsurge_t* spell;  // in the player's action list; the player deletes it
  rng_t* rng;

  explicit spellsurge_callback_t(player_t* p)
    : action_callback_t(p->sim, p), spell(new spellsurge_t(p)),
      rng(p->get_rng(spellsurge_name, RNG_KIND_DEFAULT))
  {
  }

  void trigger(action_t*) override
  {
    if (!spell->ready())
      return;
    if (!rng->roll(0.15))
      return;
    for (player_t* p = sim->player_list; p; p = p->next)
    {
      if (p->party != listener->party)
        continue;
      action_t* running = p->find_action(spellsurge_name);
      if (running && running->ticking)
      {
        stop_ticks(running);
        break;
      }
    }
    spell->execute();
  }
};

bool either_hand_has(const player_t* p, int enchant)
{
  return p->main_hand_weapon.enchant == enchant || p->off_hand_weapon.enchant == enchant;
}
}  // namespace

// For a raid member, copies the weapon items' enchants onto the three
// weapons; a ranged scope adds bonus damage by level.  Pets have no items.
void enchant_t::init(player_t* p)
{
  if (p->is_pet())
    return;
  for (const enchant_slot_t& s : enchant_slots)
    if (const item_t* item = p->slot_item(s.slot))
      (p->*s.weapon).enchant = item->enchant;
  if (p->ranged_weapon.enchant == ENCHANT_SCOPE)
    p->ranged_weapon.enchant_bonus = util_t::ability_rank(p->level, 15.0, 72, 12.0, 67, 7.0, 0);
}

// For a raid member, one proc per kind of enchant on either melee weapon:
// berserking, executioner and mongoose on landed attacks with any weapon,
// spellsurge on every spell result.
void enchant_t::register_callbacks(player_t* p)
{
  if (p->is_pet())
    return;
  if (either_hand_has(p, ENCHANT_BERSERKING))
    p->register_attack_result_callback(LANDED_MASK, new berserking_callback_t(p));
  if (either_hand_has(p, ENCHANT_EXECUTIONER))
    p->register_attack_result_callback(LANDED_MASK, new executioner_callback_t(p));
  if (either_hand_has(p, ENCHANT_MONGOOSE))
    p->register_attack_result_callback(LANDED_MASK, new mongoose_callback_t(p));
  if (either_hand_has(p, ENCHANT_SPELLSURGE))
    p->register_spell_result_callback(-1, new spellsurge_callback_t(p));
}
