// Weapons: the group of a weapon type, its normalised speed, and the chance
// per swing of an effect given in procs per minute.
#include "quillbex.hpp"

#include <iterator>

namespace
{
// Group marker and normalised speed (seconds) of each weapon type.  Beast
// weapons and the empty slot belong to no group (0) and have no speed.
struct weapon_class_t
{
  int group;
  double normalized_speed;
};

constexpr weapon_class_t weapon_classes[] = {
  { WEAPON_NONE, 0 },      // none
  { WEAPON_SMALL, 1.7 },   // dagger
  { WEAPON_SMALL, 1.7 },   // small
  { WEAPON_NONE, 0 },      // beast
  { WEAPON_1H, 2.4 },      // sword
  { WEAPON_1H, 2.4 },      // mace
  { WEAPON_1H, 2.4 },      // axe
  { WEAPON_1H, 2.4 },      // fist
  { WEAPON_1H, 2.4 },      // one-handed
  { WEAPON_NONE, 0 },      // beast2h
  { WEAPON_2H, 3.3 },      // sword2h
  { WEAPON_2H, 3.3 },      // mace2h
  { WEAPON_2H, 3.3 },      // axe2h
  { WEAPON_2H, 3.3 },      // staff
  { WEAPON_2H, 3.3 },      // polearm
  { WEAPON_2H, 3.3 },      // two-handed
  { WEAPON_RANGED, 2.8 },  // bow
  { WEAPON_RANGED, 2.8 },  // crossbow
  { WEAPON_RANGED, 2.8 },  // gun
  { WEAPON_RANGED, 2.8 },  // wand
  { WEAPON_RANGED, 2.8 },  // thrown
  { WEAPON_RANGED, 2.8 },  // ranged
};
static_assert(std::size(weapon_classes) == WEAPON_MAX);

const weapon_class_t* class_of(int type)
{
  if (type < 0 || type >= WEAPON_MAX)
    return &weapon_classes[WEAPON_NONE];
  return &weapon_classes[type];
}
}  // namespace

// The weapon's group marker (small, one-handed, two-handed, ranged), 0 for
// an empty slot, beast weapons and unknown types.
int weapon_t::group() const
{
  return class_of(type)->group;
}

// The speed that normalising attacks use in place of the swing time.  A
// weapon of no group has no normalised speed; it keeps its own swing time so
// such attacks on an empty slot still get a speed in seconds.
double weapon_t::normalized_weapon_speed() const
{
  const weapon_class_t* c = class_of(type);
  return c->group == WEAPON_NONE ? swing_time : c->normalized_speed;
}

// Chance that one swing of the given duration (0: the weapon's own swing
// time) triggers an effect averaging ppm procs per minute.
double weapon_t::proc_chance_on_swing(double ppm, double adjusted_swing_time) const
{
  double t = adjusted_swing_time != 0 ? adjusted_swing_time : swing_time;
  return ppm * t / 60.0;
}
