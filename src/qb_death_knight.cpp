// The death knight: its class state, factory and bloodworms.  Base values,
// runes, options, abilities and the bloodworms' attacks come with the death
// knight module.
#include "quillbex.hpp"

// Built only by player_t::create_death_knight; code outside this file sees a
// player_t and reaches the class through player_t::cast_death_knight.
struct death_knight_t : public player_t
{
  // Talent ranks by tree position, in the order a talent string lists them.
  struct talent_ranks_t
  {
    int blood[28] = {};
    int frost[28] = {};
    int unholy[30] = {};
  } talent_ranks;

  death_knight_t(sim_t* sim, const std::string& name) : player_t(sim, DEATH_KNIGHT, name) {}
  void init_base() override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& blood, std::vector<int*>& frost,
                        std::vector<int*>& unholy) override;
  pet_t* create_pet(const std::string& name) override;
};

namespace
{
// A bloodworm, one of the four guardians that Bloodworms talent procs summon.
struct bloodworm_pet_t : public pet_t
{
  bloodworm_pet_t(sim_t* sim, player_t* owner, const std::string& name)
    : pet_t(sim, owner, name, true)
  {
  }
  // The bloodworm's base values come with the death knight module.
  void init_base() override {}
};

// The guardians' own names, in the order they are built.
const char* const bloodworm_names[] = { "bloodworm#1", "bloodworm#2", "bloodworm#3",
                                        "bloodworm#4" };
}  // namespace

// The death knight's base values come with the death knight module.
void death_knight_t::init_base() {}

// Hands the talent-string reader the rank field of every position of the
// blood, frost and unholy trees.
bool death_knight_t::get_talent_trees(std::vector<int*>& blood, std::vector<int*>& frost,
                                      std::vector<int*>& unholy)
{
  // built on every call: the cells point into this death knight's own fields
  talent_ranks_t& t = talent_ranks;
  const talent_translation_t translation[][3] = {
    { { 1, &t.blood[0] }, { 1, &t.frost[0] }, { 1, &t.unholy[0] } },
    { { 2, &t.blood[1] }, { 2, &t.frost[1] }, { 2, &t.unholy[1] } },
    { { 3, &t.blood[2] }, { 3, &t.frost[2] }, { 3, &t.unholy[2] } },
    { { 4, &t.blood[3] }, { 4, &t.frost[3] }, { 4, &t.unholy[3] } },
    { { 5, &t.blood[4] }, { 5, &t.frost[4] }, { 5, &t.unholy[4] } },
    { { 6, &t.blood[5] }, { 6, &t.frost[5] }, { 6, &t.unholy[5] } },
    { { 7, &t.blood[6] }, { 7, &t.frost[6] }, { 7, &t.unholy[6] } },
    { { 8, &t.blood[7] }, { 8, &t.frost[7] }, { 8, &t.unholy[7] } },
    { { 9, &t.blood[8] }, { 9, &t.frost[8] }, { 9, &t.unholy[8] } },
    { { 10, &t.blood[9] }, { 10, &t.frost[9] }, { 10, &t.unholy[9] } },
    { { 11, &t.blood[10] }, { 11, &t.frost[10] }, { 11, &t.unholy[10] } },
    { { 12, &t.blood[11] }, { 12, &t.frost[11] }, { 12, &t.unholy[11] } },
    { { 13, &t.blood[12] }, { 13, &t.frost[12] }, { 13, &t.unholy[12] } },
    { { 14, &t.blood[13] }, { 14, &t.frost[13] }, { 14, &t.unholy[13] } },
    { { 15, &t.blood[14] }, { 15, &t.frost[14] }, { 15, &t.unholy[14] } },
    { { 16, &t.blood[15] }, { 16, &t.frost[15] }, { 16, &t.unholy[15] } },
    { { 17, &t.blood[16] }, { 17, &t.frost[16] }, { 17, &t.unholy[16] } },
    { { 18, &t.blood[17] }, { 18, &t.frost[17] }, { 18, &t.unholy[17] } },
    { { 19, &t.blood[18] }, { 19, &t.frost[18] }, { 19, &t.unholy[18] } },
    { { 20, &t.blood[19] }, { 20, &t.frost[19] }, { 20, &t.unholy[19] } },
    { { 21, &t.blood[20] }, { 21, &t.frost[20] }, { 21, &t.unholy[20] } },
    { { 22, &t.blood[21] }, { 22, &t.frost[21] }, { 22, &t.unholy[21] } },
    { { 23, &t.blood[22] }, { 23, &t.frost[22] }, { 23, &t.unholy[22] } },
    { { 24, &t.blood[23] }, { 24, &t.frost[23] }, { 24, &t.unholy[23] } },
    { { 25, &t.blood[24] }, { 25, &t.frost[24] }, { 25, &t.unholy[24] } },
    { { 26, &t.blood[25] }, { 26, &t.frost[25] }, { 26, &t.unholy[25] } },
    { { 27, &t.blood[26] }, { 27, &t.frost[26] }, { 27, &t.unholy[26] } },
    { { 28, &t.blood[27] }, { 28, &t.frost[27] }, { 28, &t.unholy[27] } },
    { { 0, nullptr }, { 0, nullptr }, { 29, &t.unholy[28] } },
    { { 0, nullptr }, { 0, nullptr }, { 30, &t.unholy[29] } },
    { { 0, nullptr }, { 0, nullptr }, { 0, nullptr } },
  };
  return player_t::get_talent_trees(blood, frost, unholy, translation);
}

// The bloodworm of that short name ("bloodworm#1" to "bloodworm#4"), else null.
pet_t* death_knight_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a death knight and, right after it, its four bloodworm guardians.
player_t* player_t::create_death_knight(sim_t* sim, const std::string& name)
{
  death_knight_t* p = new death_knight_t(sim, name);
  for (const char* worm : bloodworm_names)
    new bloodworm_pet_t(sim, p, worm);
  return p;
}

// The player as its death knight; only code that knows it is one asks.
death_knight_t* player_t::cast_death_knight()
{
  assert(type == DEATH_KNIGHT);
  return static_cast<death_knight_t*>(this);
}
