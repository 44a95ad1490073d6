// The mage: its class state, factory and pets.  Base values, options,
// glyphs, spells and the pets' abilities come with the mage module.
#include "quillbex.hpp"

// Built only by player_t::create_mage; code outside this file sees a player_t
// and reaches the class through player_t::cast_mage.
struct mage_t : public player_t
{
  // Talent ranks by tree position, in the order a talent string lists them.
  struct talent_ranks_t
  {
    int arcane[30] = {};
    int fire[28] = {};
    int frost[28] = {};
  } talent_ranks;
  std::string armor_type_str;          // option "armor_type"
  std::string focus_magic_target_str;  // option "focus_magic_target": who receives Focus Magic

  mage_t(sim_t* sim, const std::string& name) : player_t(sim, MAGE, name) {}
  void init_base() override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& arcane, std::vector<int*>& fire,
                        std::vector<int*>& frost) override;
  bool save(FILE* file) override;
  pet_t* create_pet(const std::string& name) override;
};

namespace
{
// Three images that cast a fixed chain of spells once summoned.
struct mirror_image_pet_t : public pet_t
{
  mirror_image_pet_t(sim_t* sim, player_t* owner) : pet_t(sim, owner, "mirror_image", true) {}
  // The images' base values come with the mage module.
  void init_base() override {}
};

// The frost elemental that casts Waterbolt while it is out.
struct water_elemental_pet_t : public pet_t
{
  water_elemental_pet_t(sim_t* sim, player_t* owner) : pet_t(sim, owner, "water_elemental") {}
  // The elemental's base values come with the mage module.
  void init_base() override {}
};
}  // namespace

// The mage's base values come with the mage module.
void mage_t::init_base() {}

// Hands the talent-string reader the rank field of every position of the
// arcane, fire and frost trees (30, 28 and 28 positions).
bool mage_t::get_talent_trees(std::vector<int*>& arcane, std::vector<int*>& fire,
                              std::vector<int*>& frost)
{
  // built on every call: the cells point into this mage's own fields
  talent_ranks_t& t = talent_ranks;
  const talent_translation_t translation[][3] = {
    { { 1, &t.arcane[0] }, { 1, &t.fire[0] }, { 1, &t.frost[0] } },
    { { 2, &t.arcane[1] }, { 2, &t.fire[1] }, { 2, &t.frost[1] } },
    { { 3, &t.arcane[2] }, { 3, &t.fire[2] }, { 3, &t.frost[2] } },
    { { 4, &t.arcane[3] }, { 4, &t.fire[3] }, { 4, &t.frost[3] } },
    { { 5, &t.arcane[4] }, { 5, &t.fire[4] }, { 5, &t.frost[4] } },
    { { 6, &t.arcane[5] }, { 6, &t.fire[5] }, { 6, &t.frost[5] } },
    { { 7, &t.arcane[6] }, { 7, &t.fire[6] }, { 7, &t.frost[6] } },
    { { 8, &t.arcane[7] }, { 8, &t.fire[7] }, { 8, &t.frost[7] } },
    { { 9, &t.arcane[8] }, { 9, &t.fire[8] }, { 9, &t.frost[8] } },
    { { 10, &t.arcane[9] }, { 10, &t.fire[9] }, { 10, &t.frost[9] } },
    { { 11, &t.arcane[10] }, { 11, &t.fire[10] }, { 11, &t.frost[10] } },
    { { 12, &t.arcane[11] }, { 12, &t.fire[11] }, { 12, &t.frost[11] } },
    { { 13, &t.arcane[12] }, { 13, &t.fire[12] }, { 13, &t.frost[12] } },
    { { 14, &t.arcane[13] }, { 14, &t.fire[13] }, { 14, &t.frost[13] } },
    { { 15, &t.arcane[14] }, { 15, &t.fire[14] }, { 15, &t.frost[14] } },
    { { 16, &t.arcane[15] }, { 16, &t.fire[15] }, { 16, &t.frost[15] } },
    { { 17, &t.arcane[16] }, { 17, &t.fire[16] }, { 17, &t.frost[16] } },
    { { 18, &t.arcane[17] }, { 18, &t.fire[17] }, { 18, &t.frost[17] } },
    { { 19, &t.arcane[18] }, { 19, &t.fire[18] }, { 19, &t.frost[18] } },
    { { 20, &t.arcane[19] }, { 20, &t.fire[19] }, { 20, &t.frost[19] } },
    { { 21, &t.arcane[20] }, { 21, &t.fire[20] }, { 21, &t.frost[20] } },
    { { 22, &t.arcane[21] }, { 22, &t.fire[21] }, { 22, &t.frost[21] } },
    { { 23, &t.arcane[22] }, { 23, &t.fire[22] }, { 23, &t.frost[22] } },
    { { 24, &t.arcane[23] }, { 24, &t.fire[23] }, { 24, &t.frost[23] } },
    { { 25, &t.arcane[24] }, { 25, &t.fire[24] }, { 25, &t.frost[24] } },
    { { 26, &t.arcane[25] }, { 26, &t.fire[25] }, { 26, &t.frost[25] } },
    { { 27, &t.arcane[26] }, { 27, &t.fire[26] }, { 27, &t.frost[26] } },
    { { 28, &t.arcane[27] }, { 28, &t.fire[27] }, { 28, &t.frost[27] } },
    { { 29, &t.arcane[28] }, { 0, nullptr }, { 0, nullptr } },
    { { 30, &t.arcane[29] }, { 0, nullptr }, { 0, nullptr } },
    { { 0, nullptr }, { 0, nullptr }, { 0, nullptr } },
  };
  return player_t::get_talent_trees(arcane, fire, frost, translation);
}

// The common profile, then the mage's armour and Focus Magic target when set.
bool mage_t::save(FILE* file)
{
  player_t::save(file);
  if (!armor_type_str.empty())
    fprintf(file, "armor_type=%s\n", armor_type_str.c_str());
  if (!focus_magic_target_str.empty())
    fprintf(file, "focus_magic_target=%s\n", focus_magic_target_str.c_str());
  return true;
}

// The pet of that short name that the mage was built with ("mirror_image",
// "water_elemental"), else null.
pet_t* mage_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a mage and, right after it, its mirror images (a guardian) and its
// water elemental (a pet).
player_t* player_t::create_mage(sim_t* sim, const std::string& name)
{
  mage_t* p = new mage_t(sim, name);
  new mirror_image_pet_t(sim, p);
  new water_elemental_pet_t(sim, p);
  return p;
}

// The player as its mage; only code that knows it is one asks.
mage_t* player_t::cast_mage()
{
  assert(type == MAGE);
  return static_cast<mage_t*>(this);
}
