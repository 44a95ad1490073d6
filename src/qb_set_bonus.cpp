// Tier set bonuses: worn pieces counted from the items' encoded names, the
// bonus switches of the player options, and the two- and four-piece tests.
//
// Layout of `count`: 0 pieces of no known set; for tier N (4 to 10) the
// pieces at 1 + 3 * (N - 4), its two-piece switch one after, its four-piece
// switch two after; 22 the Spellstrike pieces.
#include "quillbex.hpp"

#include <algorithm>

#include <iterator>

namespace
{
constexpr int spellstrike_slot = 22;

constexpr int pieces_slot(int tier)
{
  return 1 + 3 * (tier - 4);
}

static_assert(pieces_slot(10) + 2 == spellstrike_slot - 1);

// Set names as they appear inside encoded item names, tried in order; the
// first row with any matching substring gives the set slot.  One class's
// tier 7, 8 and 9 sets follow each other, so an item naming two sets counts
// toward the earlier row.
struct set_name_row_t
{
  const char* names[2];
  int slot;
};

constexpr set_name_row_t set_names[] = {
  { { "scourgeborne", nullptr }, pieces_slot(7) },
  { { "darkruned", nullptr }, pieces_slot(8) },
  { { "koltira", "thassarian" }, pieces_slot(9) },
  { { "dreamwalker", nullptr }, pieces_slot(7) },
  { { "nightsong", nullptr }, pieces_slot(8) },
  { { "stormrage", "runetotem" }, pieces_slot(9) },
  { { "cryptstalker", nullptr }, pieces_slot(7) },
  { { "scourgestalker", nullptr }, pieces_slot(8) },
  { { "windrunner", nullptr }, pieces_slot(9) },
  { { "frostfire", nullptr }, pieces_slot(7) },
  { { "kirin_tor", nullptr }, pieces_slot(8) },
  { { "sunstrider", "khadgar" }, pieces_slot(9) },
  { { "redemption", nullptr }, pieces_slot(7) },
  { { "aegis", nullptr }, pieces_slot(8) },
  { { "turalyon", "liadrin" }, pieces_slot(9) },
  { { "faith", nullptr }, pieces_slot(7) },
  { { "sanctification", nullptr }, pieces_slot(8) },
  { { "zabra", "velen" }, pieces_slot(9) },
  { { "bonescythe", nullptr }, pieces_slot(7) },
  { { "terrorblade", nullptr }, pieces_slot(8) },
  { { "vancleef", "garona" }, pieces_slot(9) },
  { { "earthshatter", nullptr }, pieces_slot(7) },
  { { "worldbreaker", nullptr }, pieces_slot(8) },
  { { "nobundo", "thrall" }, pieces_slot(9) },
  { { "plagueheart", nullptr }, pieces_slot(7) },
  { { "deathbringer", nullptr }, pieces_slot(8) },
  { { "kelthuzad", "guldan" }, pieces_slot(9) },
  { { "dreadnaught", nullptr }, pieces_slot(7) },
  { { "siegebreaker", nullptr }, pieces_slot(8) },
  { { "wrynn", "hellscream" }, pieces_slot(9) },
  // Without this row no item could ever count toward Spellstrike and its
  // proc would never apply.
  { { "spellstrike", nullptr }, spellstrike_slot },
};
static_assert(std::size(set_bonus_t {}.count) == spellstrike_slot + 1);

bool bonus_active(const set_bonus_t& s, int tier, int pieces)
{
  int slot = pieces_slot(tier);
  int option_switch = s.count[slot + (pieces == 2 ? 1 : 2)];
  return option_switch != 0 || s.count[slot] >= pieces;
}
}  // namespace

// Counts every item of the player toward the set its encoded name names.
// Runs once, while the items are initialised; the option switches in the
// same array are left alone.
bool set_bonus_t::init(player_t* p)
{
  // only what is worn in the equipment slots counts, not extra "items" entries
  size_t slots = std::min(p->items.size(), (size_t)SLOT_MAX);
  for (size_t i = 0; i < slots; i++)
    count[decode(p->items[i].encoded_name_str)]++;
  return true;
}

// The set slot of an encoded item name: tier 7, 8 or 9 pieces, Spellstrike
// pieces, or 0 for no known set (an empty name included).  Matching is by
// case-sensitive substring, first row wins.
int set_bonus_t::decode(const std::string& name)
{
  if (name.empty())
    return 0;
  for (const set_name_row_t& row : set_names)
    for (const char* set_name : row.names)
      if (set_name && name.find(set_name) != std::string::npos)
        return row.slot;
  return 0;
}

// Each bonus is active through its option switch or enough worn pieces.
bool set_bonus_t::tier4_2pc() const
{
  return bonus_active(*this, 4, 2);
}
bool set_bonus_t::tier4_4pc() const
{
  return bonus_active(*this, 4, 4);
}
bool set_bonus_t::tier5_2pc() const
{
  return bonus_active(*this, 5, 2);
}
bool set_bonus_t::tier5_4pc() const
{
  return bonus_active(*this, 5, 4);
}
bool set_bonus_t::tier6_2pc() const
{
  return bonus_active(*this, 6, 2);
}
bool set_bonus_t::tier6_4pc() const
{
  return bonus_active(*this, 6, 4);
}
bool set_bonus_t::tier7_2pc() const
{
  return bonus_active(*this, 7, 2);
}
bool set_bonus_t::tier7_4pc() const
{
  return bonus_active(*this, 7, 4);
}
bool set_bonus_t::tier8_2pc() const
{
  return bonus_active(*this, 8, 2);
}
bool set_bonus_t::tier8_4pc() const
{
  return bonus_active(*this, 8, 4);
}
bool set_bonus_t::tier9_2pc() const
{
  return bonus_active(*this, 9, 2);
}
bool set_bonus_t::tier9_4pc() const
{
  return bonus_active(*this, 9, 4);
}
bool set_bonus_t::tier10_2pc() const
{
  return bonus_active(*this, 10, 2);
}
bool set_bonus_t::tier10_4pc() const
{
  return bonus_active(*this, 10, 4);
}

// Two Spellstrike pieces; the set has no option switch.
bool set_bonus_t::spellstrike() const
{
  return count[spellstrike_slot] >= 2;
}
