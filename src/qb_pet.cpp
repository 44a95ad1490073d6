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
