// Pets: players that belong to an owner.  A pet is in the simulation's player
// list like any player, sleeps from every reset and acts only while summoned.
#include "quillbex.hpp"

// A pet joins the simulation's list like any player (the player constructor
// appends it), goes to the front of its owner's pet list, and is named after
// its owner and itself.
pet_t::pet_t(sim_t* s, player_t* o, const std::string& pet_name, bool guardian)
  : player_t(s, guardian ? PLAYER_GUARDIAN : PLAYER_PET, pet_name), owner(o)
{
  level = owner->level;
  reuse.family = owner->reuse.family;
  full_name_str = owner->name_str + "_" + pet_name;
  base_spell_crit = 0.05;
  base_attack_crit = 0.05;
  next_pet = owner->pet_list;
  owner->pet_list = this;
  party = owner->party;
  stamina_per_owner = 0.75;
  intellect_per_owner = 0.3;
  quiet = 1;
}

// The combat-log unit text of a pet, built on first use from its index and
// its own (short) name unless the "id" option set it.
const char* pet_t::id()
{
  if (id_str.empty())
    id_str = string_printf("0xF140601FC5%06X,\"%s\",0x1111", index, name_str.c_str());
  return id_str.c_str();
}

// Runs the player's chain, then takes the owner's level again: the owner's
// "level" option is usually read after the pet was built.
void pet_t::init()
{
  player_t::init();
  level = owner->level;
}

// Every iteration starts with the pet asleep until something summons it.
void pet_t::reset()
{
  player_t::reset();
  sleeping = 1;
  summon_time = 0;
}

// Wakes the pet with full resources and readies it.  A stunned pet is readied
// when its stun ends; a pet that still has a ready event pending keeps that
// one, and a pet still casting or channelling is readied by that action: a
// player has at most one ready event.
void pet_t::summon()
{
  if (sim->log)
  {
    log_t::output(sim, "%s summons %s.", owner->name(), name());
    log_t::summon_event(this);
  }
  sleeping = 0;
  init_resources(true);
  summon_time = sim->current_time;
  post_idle_poll();
  if (stunned == 0 && !readying && !executing && !channeling)
    schedule_ready(0, false);
}

// Puts the pet to sleep and leaves nothing of it to run: its actions are
// canceled and every pending event of the pet is marked canceled.
void pet_t::dismiss()
{
  if (sim->log)
    log_t::output(sim, "%s dismisses %s", owner->name(), name());
  post_idle_poll();
  sleeping = 1;
  readying = nullptr;
  for (action_t* a = action_list; a; a = a->next)
    a->cancel();
  sim->cancel_events(this);
}

// The owner's share of stamina counts in place of the pet's own raid buffs.
double pet_t::stamina() const
{
  return (owner->stamina() * stamina_per_owner + attribute[ATTR_STAMINA]) *
         composite_attribute_multiplier(ATTR_STAMINA);
}

// The owner's share of intellect counts in place of the pet's own raid buffs.
double pet_t::intellect() const
{
  return (owner->intellect() * intellect_per_owner + attribute[ATTR_INTELLECT]) *
         composite_attribute_multiplier(ATTR_INTELLECT);
}

// A pet has the generic actions and consumables of every player; class pets
// build their own abilities first and fall back to this.
action_t* pet_t::create_action(const std::string& action_name, const std::string& options_str)
{
  return player_t::create_action(action_name, options_str);
}
