// Unique gear: the meta-gem step of the player's initialisation, and the
// proc callbacks of item effects.
#include "quillbex.hpp"

// For a raid member, a "meta_gem" option naming a meta gem ("unknown"
// included, which clears it) replaces the one the items' gems set; then an
// ember skyflare raises the intellect multiplier by 2 percent.  Pets keep
// what they have.
void unique_gear_t::init(player_t* p)
{
  if (p->is_pet())
    return;
  for (int gem = META_GEM_NONE; gem < META_GEM_MAX; gem++)
  {
    if (p->meta_gem_str == util_t::meta_gem_type_string(gem))
    {
      p->meta_gem = gem;
      break;
    }
  }
  if (p->meta_gem == META_EMBER_SKYFLARE)
    p->attribute_multiplier_initial[ATTR_INTELLECT] *= 1.02;
}

// Registers the proc callbacks of the player's item effects.  Items decode
// no equip effects yet and the special items are not built, so there is
// nothing to register.
void unique_gear_t::register_callbacks(player_t*) {}
