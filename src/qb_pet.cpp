// Pets: players that belong to an owner.
#include "quillbex.hpp"

// A pet joins the simulation's list like any player, goes to the front of its
// owner's pet list, and is named after its owner and itself.
pet_t::pet_t(sim_t* s, player_t* o, const std::string& pet_name, bool guardian)
  : player_t(s, guardian ? PLAYER_GUARDIAN : PLAYER_PET, pet_name), owner(o)
{
  full_name_str = owner->name_str + "_" + pet_name;
  level = owner->level;
  party = owner->party;
  quiet = 1;
  next_pet = owner->pet_list;
  owner->pet_list = this;
}

const char* pet_t::id()
{
  if (id_str.empty())
    id_str = string_printf("0xF140601FC5%06X,\"%s\",0x1111", index, name_str.c_str());
  return id_str.c_str();
}

void pet_t::init()
{
  player_t::init();
  level = owner->level;
}

void pet_t::reset()
{
  player_t::reset();
  sleeping = 1;
  summon_time = 0;
}

double pet_t::stamina() const { return player_t::stamina(); }
double pet_t::intellect() const { return player_t::intellect(); }
action_t* pet_t::create_action(const std::string& n, const std::string& o)
{
  return player_t::create_action(n, o);
}
void pet_t::summon() {}
void pet_t::dismiss() {}
