// The shaman: its class state, factory and spirit wolves.  Base values,
// options, spells, totems, attacks and the wolves' swing come with the shaman
// module.
#include "quillbex.hpp"

// Built only by player_t::create_shaman; code outside this file sees a player_t
// and reaches the class through player_t::cast_shaman.
struct shaman_t : public player_t
{
  // Talent ranks by tree position, in the order a talent string lists them.
  struct talent_ranks_t
  {
    int elemental[25] = {};
    int enhancement[29] = {};
    int restoration[26] = {};
  } talent_ranks;

  shaman_t(sim_t* sim, const std::string& name) : player_t(sim, SHAMAN, name) {}
  void init_base() override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& elemental, std::vector<int*>& enhancement,
                        std::vector<int*>& restoration) override;
  pet_t* create_pet(const std::string& name) override;
};

namespace
{
// The spirit wolves that Feral Spirit calls.
struct spirit_wolf_pet_t : public pet_t
{
  spirit_wolf_pet_t(sim_t* sim, player_t* owner) : pet_t(sim, owner, "spirit_wolf") {}
  // The wolves' base values come with the shaman module.
  void init_base() override {}
};
}  // namespace

// The shaman's base values come with the shaman module.
void shaman_t::init_base() {}

// Hands the talent-string reader the rank field of every position of the
// elemental, enhancement and restoration trees.
bool shaman_t::get_talent_trees(std::vector<int*>& elemental, std::vector<int*>& enhancement,
                                std::vector<int*>& restoration)
{
  // built on every call: the cells point into this shaman's own fields
  talent_ranks_t& t = talent_ranks;
  const talent_translation_t translation[][3] = {
    { { 1, &t.elemental[0] }, { 1, &t.enhancement[0] }, { 1, &t.restoration[0] } },
    { { 2, &t.elemental[1] }, { 2, &t.enhancement[1] }, { 2, &t.restoration[1] } },
    { { 3, &t.elemental[2] }, { 3, &t.enhancement[2] }, { 3, &t.restoration[2] } },
    { { 4, &t.elemental[3] }, { 4, &t.enhancement[3] }, { 4, &t.restoration[3] } },
    { { 5, &t.elemental[4] }, { 5, &t.enhancement[4] }, { 5, &t.restoration[4] } },
    { { 6, &t.elemental[5] }, { 6, &t.enhancement[5] }, { 6, &t.restoration[5] } },
    { { 7, &t.elemental[6] }, { 7, &t.enhancement[6] }, { 7, &t.restoration[6] } },
    { { 8, &t.elemental[7] }, { 8, &t.enhancement[7] }, { 8, &t.restoration[7] } },
    { { 9, &t.elemental[8] }, { 9, &t.enhancement[8] }, { 9, &t.restoration[8] } },
    { { 10, &t.elemental[9] }, { 10, &t.enhancement[9] }, { 10, &t.restoration[9] } },
    { { 11, &t.elemental[10] }, { 11, &t.enhancement[10] }, { 11, &t.restoration[10] } },
    { { 12, &t.elemental[11] }, { 12, &t.enhancement[11] }, { 12, &t.restoration[11] } },
    { { 13, &t.elemental[12] }, { 13, &t.enhancement[12] }, { 13, &t.restoration[12] } },
    { { 14, &t.elemental[13] }, { 14, &t.enhancement[13] }, { 14, &t.restoration[13] } },
    { { 15, &t.elemental[14] }, { 15, &t.enhancement[14] }, { 15, &t.restoration[14] } },
    { { 16, &t.elemental[15] }, { 16, &t.enhancement[15] }, { 16, &t.restoration[15] } },
    { { 17, &t.elemental[16] }, { 17, &t.enhancement[16] }, { 17, &t.restoration[16] } },
    { { 18, &t.elemental[17] }, { 18, &t.enhancement[17] }, { 18, &t.restoration[17] } },
    { { 19, &t.elemental[18] }, { 19, &t.enhancement[18] }, { 19, &t.restoration[18] } },
    { { 20, &t.elemental[19] }, { 20, &t.enhancement[19] }, { 20, &t.restoration[19] } },
    { { 21, &t.elemental[20] }, { 21, &t.enhancement[20] }, { 21, &t.restoration[20] } },
    { { 22, &t.elemental[21] }, { 22, &t.enhancement[21] }, { 22, &t.restoration[21] } },
    { { 23, &t.elemental[22] }, { 23, &t.enhancement[22] }, { 23, &t.restoration[22] } },
    { { 24, &t.elemental[23] }, { 24, &t.enhancement[23] }, { 24, &t.restoration[23] } },
    { { 25, &t.elemental[24] }, { 25, &t.enhancement[24] }, { 25, &t.restoration[24] } },
    { { 0, nullptr }, { 26, &t.enhancement[25] }, { 26, &t.restoration[25] } },
    { { 0, nullptr }, { 27, &t.enhancement[26] }, { 0, nullptr } },
    { { 0, nullptr }, { 28, &t.enhancement[27] }, { 0, nullptr } },
    { { 0, nullptr }, { 29, &t.enhancement[28] }, { 0, nullptr } },
    { { 0, nullptr }, { 0, nullptr }, { 0, nullptr } },
  };
  return player_t::get_talent_trees(elemental, enhancement, restoration, translation);
}

// The shaman's "spirit_wolf" for that name, else null.
pet_t* shaman_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a shaman and, right after it, its spirit wolves (a pet).
player_t* player_t::create_shaman(sim_t* sim, const std::string& name)
{
  shaman_t* p = new shaman_t(sim, name);
  new spirit_wolf_pet_t(sim, p);
  return p;
}

// The player as its shaman; only code that knows it is one asks.
shaman_t* player_t::cast_shaman()
{
  assert(type == SHAMAN);
  return static_cast<shaman_t*>(this);
}
