// The priest: its class state, factory and shadow fiend.  Base values,
// options, spells and the fiend's attack come with the priest module.
#include "quillbex.hpp"

// Built only by player_t::create_priest; code outside this file sees a player_t
// and reaches the class through player_t::cast_priest.
struct priest_t : public player_t
{
  // Talent ranks by tree position, in the order a talent string lists them.
  struct talent_ranks_t
  {
    int discipline[28] = {};
    int holy[27] = {};
    int shadow[27] = {};
  } talent_ranks;

  priest_t(sim_t* sim, const std::string& name) : player_t(sim, PRIEST, name) {}
  void init_base() override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& discipline, std::vector<int*>& holy,
                        std::vector<int*>& shadow) override;
  pet_t* create_pet(const std::string& name) override;
};

namespace
{
// The shadow fiend: a melee pet that returns mana to the priest.
struct shadow_fiend_pet_t : public pet_t
{
  shadow_fiend_pet_t(sim_t* sim, player_t* owner) : pet_t(sim, owner, "shadow_fiend")
  {
    stamina_per_owner = 0.51;
  }
  // The fiend's base values come with the priest module.
  void init_base() override {}
};
}  // namespace

// The priest's base values come with the priest module.
void priest_t::init_base() {}

// Hands the talent-string reader the rank field of every position of the
// discipline, holy and shadow trees.
bool priest_t::get_talent_trees(std::vector<int*>& discipline, std::vector<int*>& holy,
                                std::vector<int*>& shadow)
{
  // built on every call: the cells point into this priest's own fields; every
  // patch reads the current layout until the priest module brings the earlier
  // patches' own (a holy tree one position shorter)
  talent_ranks_t& t = talent_ranks;
  const talent_translation_t translation[][3] = {
    { { 1, &t.discipline[0] }, { 1, &t.holy[0] }, { 1, &t.shadow[0] } },
    { { 2, &t.discipline[1] }, { 2, &t.holy[1] }, { 2, &t.shadow[1] } },
    { { 3, &t.discipline[2] }, { 3, &t.holy[2] }, { 3, &t.shadow[2] } },
    { { 4, &t.discipline[3] }, { 4, &t.holy[3] }, { 4, &t.shadow[3] } },
    { { 5, &t.discipline[4] }, { 5, &t.holy[4] }, { 5, &t.shadow[4] } },
    { { 6, &t.discipline[5] }, { 6, &t.holy[5] }, { 6, &t.shadow[5] } },
    { { 7, &t.discipline[6] }, { 7, &t.holy[6] }, { 7, &t.shadow[6] } },
    { { 8, &t.discipline[7] }, { 8, &t.holy[7] }, { 8, &t.shadow[7] } },
    { { 9, &t.discipline[8] }, { 9, &t.holy[8] }, { 9, &t.shadow[8] } },
    { { 10, &t.discipline[9] }, { 10, &t.holy[9] }, { 10, &t.shadow[9] } },
    { { 11, &t.discipline[10] }, { 11, &t.holy[10] }, { 11, &t.shadow[10] } },
    { { 12, &t.discipline[11] }, { 12, &t.holy[11] }, { 12, &t.shadow[11] } },
    { { 13, &t.discipline[12] }, { 13, &t.holy[12] }, { 13, &t.shadow[12] } },
    { { 14, &t.discipline[13] }, { 14, &t.holy[13] }, { 14, &t.shadow[13] } },
    { { 15, &t.discipline[14] }, { 15, &t.holy[14] }, { 15, &t.shadow[14] } },
    { { 16, &t.discipline[15] }, { 16, &t.holy[15] }, { 16, &t.shadow[15] } },
    { { 17, &t.discipline[16] }, { 17, &t.holy[16] }, { 17, &t.shadow[16] } },
    { { 18, &t.discipline[17] }, { 18, &t.holy[17] }, { 18, &t.shadow[17] } },
    { { 19, &t.discipline[18] }, { 19, &t.holy[18] }, { 19, &t.shadow[18] } },
    { { 20, &t.discipline[19] }, { 20, &t.holy[19] }, { 20, &t.shadow[19] } },
    { { 21, &t.discipline[20] }, { 21, &t.holy[20] }, { 21, &t.shadow[20] } },
    { { 22, &t.discipline[21] }, { 22, &t.holy[21] }, { 22, &t.shadow[21] } },
    { { 23, &t.discipline[22] }, { 23, &t.holy[22] }, { 23, &t.shadow[22] } },
    { { 24, &t.discipline[23] }, { 24, &t.holy[23] }, { 24, &t.shadow[23] } },
    { { 25, &t.discipline[24] }, { 25, &t.holy[24] }, { 25, &t.shadow[24] } },
    { { 26, &t.discipline[25] }, { 26, &t.holy[25] }, { 26, &t.shadow[25] } },
    { { 27, &t.discipline[26] }, { 27, &t.holy[26] }, { 27, &t.shadow[26] } },
    { { 28, &t.discipline[27] }, { 0, nullptr }, { 0, nullptr } },
    { { 0, nullptr }, { 0, nullptr }, { 0, nullptr } },
  };
  return player_t::get_talent_trees(discipline, holy, shadow, translation);
}

// The priest's "shadow_fiend" for that name, else null.
pet_t* priest_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a priest and, right after it, its shadow fiend (a pet).
player_t* player_t::create_priest(sim_t* sim, const std::string& name)
{
  priest_t* p = new priest_t(sim, name);
  new shadow_fiend_pet_t(sim, p);
  return p;
}

// The player as its priest; only code that knows it is one asks.
priest_t* player_t::cast_priest()
{
  assert(type == PRIEST);
  return static_cast<priest_t*>(this);
}
