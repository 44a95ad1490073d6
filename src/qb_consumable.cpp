// Consumables: flasks, food, potions, runes, health stones and weapon oil,
// used as actions of the player's action list.
#include "quillbex.hpp"

// Hooks of the consumable initialisation step; consumables take effect only
// when used, so there is nothing to set up.
void consumable_t::init_flask(player_t*) {}
void consumable_t::init_elixirs(player_t*) {}
void consumable_t::init_food(player_t*) {}

// The consumable action of that name.  No consumable is built yet, so every
// name answers null and the caller reports the unknown action.
action_t* consumable_t::create_action(player_t*, const std::string&, const std::string&)
{
  return nullptr;
}
