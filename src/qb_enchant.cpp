// Weapon enchants: the enchant step of the player's initialisation, and the
// enchant procs.
#include "quillbex.hpp"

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

const item_t* slot_item(const player_t* p, int slot)
{
  for (const item_t& item : p->items)
    if (item.slot == slot)
      return &item;
  return nullptr;
}
}  // namespace

// For a raid member, copies the weapon items' enchants onto the three
// weapons; a ranged scope adds bonus damage by level.  Pets have no items.
void enchant_t::init(player_t* p)
{
  if (p->is_pet())
    return;
  for (const enchant_slot_t& s : enchant_slots)
    if (const item_t* item = slot_item(p, s.slot))
      (p->*s.weapon).enchant = item->enchant;
  if (p->ranged_weapon.enchant == ENCHANT_SCOPE)
    p->ranged_weapon.enchant_bonus = util_t::ability_rank(p->level, 15.0, 72, 12.0, 67, 7.0, 0);
}

// Registers the weapon-enchant procs.  The enchant procs are not built yet,
// so there is nothing to register.
void enchant_t::register_callbacks(player_t*) {}
