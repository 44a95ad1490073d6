// The druid: its class state, factory and treants.  Base values, forms,
// options, spells, attacks and the treants' swing come with the druid module.
#include "quillbex.hpp"

// Built only by player_t::create_druid; code outside this file sees a player_t
// and reaches the class through player_t::cast_druid.
struct druid_t : public player_t
{
  // Talent ranks by tree position, in the order a talent string lists them.
  struct talent_ranks_t
  {
    int balance[28] = {};
    int feral[30] = {};
    int restoration[26] = {};
  } talent_ranks;

  druid_t(sim_t* sim, const std::string& name) : player_t(sim, DRUID, name) {}
  void init_base() override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& balance, std::vector<int*>& feral,
                        std::vector<int*>& restoration) override;
  pet_t* create_pet(const std::string& name) override;
};

namespace
{
// The treants that Force of Nature calls.
struct treants_pet_t : public pet_t
{
  treants_pet_t(sim_t* sim, player_t* owner) : pet_t(sim, owner, "treants") {}
  // The treants' base values come with the druid module.
  void init_base() override {}
};
}  // namespace

// The druid's base values come with the druid module.
void druid_t::init_base() {}

// Hands the talent-string reader the rank field of every position of the
// balance, feral and restoration trees.
bool druid_t::get_talent_trees(std::vector<int*>& balance, std::vector<int*>& feral,
                               std::vector<int*>& restoration)
{
  // built on every call: the cells point into this druid's own fields
  talent_ranks_t& t = talent_ranks;
  const talent_translation_t translation[][3] = {
    { { 1, &t.balance[0] }, { 1, &t.feral[0] }, { 1, &t.restoration[0] } },
    { { 2, &t.balance[1] }, { 2, &t.feral[1] }, { 2, &t.restoration[1] } },
    { { 3, &t.balance[2] }, { 3, &t.feral[2] }, { 3, &t.restoration[2] } },
    { { 4, &t.balance[3] }, { 4, &t.feral[3] }, { 4, &t.restoration[3] } },
    { { 5, &t.balance[4] }, { 5, &t.feral[4] }, { 5, &t.restoration[4] } },
    { { 6, &t.balance[5] }, { 6, &t.feral[5] }, { 6, &t.restoration[5] } },
    { { 7, &t.balance[6] }, { 7, &t.feral[6] }, { 7, &t.restoration[6] } },
    { { 8, &t.balance[7] }, { 8, &t.feral[7] }, { 8, &t.restoration[7] } },
    { { 9, &t.balance[8] }, { 9, &t.feral[8] }, { 9, &t.restoration[8] } },
    { { 10, &t.balance[9] }, { 10, &t.feral[9] }, { 10, &t.restoration[9] } },
    { { 11, &t.balance[10] }, { 11, &t.feral[10] }, { 11, &t.restoration[10] } },
    { { 12, &t.balance[11] }, { 12, &t.feral[11] }, { 12, &t.restoration[11] } },
    { { 13, &t.balance[12] }, { 13, &t.feral[12] }, { 13, &t.restoration[12] } },
    { { 14, &t.balance[13] }, { 14, &t.feral[13] }, { 14, &t.restoration[13] } },
    { { 15, &t.balance[14] }, { 15, &t.feral[14] }, { 15, &t.restoration[14] } },
    { { 16, &t.balance[15] }, { 16, &t.feral[15] }, { 16, &t.restoration[15] } },
    { { 17, &t.balance[16] }, { 17, &t.feral[16] }, { 17, &t.restoration[16] } },
    { { 18, &t.balance[17] }, { 18, &t.feral[17] }, { 18, &t.restoration[17] } },
    { { 19, &t.balance[18] }, { 19, &t.feral[18] }, { 19, &t.restoration[18] } },
    { { 20, &t.balance[19] }, { 20, &t.feral[19] }, { 20, &t.restoration[19] } },
    { { 21, &t.balance[20] }, { 21, &t.feral[20] }, { 21, &t.restoration[20] } },
    { { 22, &t.balance[21] }, { 22, &t.feral[21] }, { 22, &t.restoration[21] } },
    { { 23, &t.balance[22] }, { 23, &t.feral[22] }, { 23, &t.restoration[22] } },
    { { 24, &t.balance[23] }, { 24, &t.feral[23] }, { 24, &t.restoration[23] } },
    { { 25, &t.balance[24] }, { 25, &t.feral[24] }, { 25, &t.restoration[24] } },
    { { 26, &t.balance[25] }, { 26, &t.feral[25] }, { 26, &t.restoration[25] } },
    { { 27, &t.balance[26] }, { 27, &t.feral[26] }, { 0, nullptr } },
    { { 28, &t.balance[27] }, { 28, &t.feral[27] }, { 0, nullptr } },
    { { 0, nullptr }, { 29, &t.feral[28] }, { 0, nullptr } },
    { { 0, nullptr }, { 30, &t.feral[29] }, { 0, nullptr } },
    { { 0, nullptr }, { 0, nullptr }, { 0, nullptr } },
  };
  return player_t::get_talent_trees(balance, feral, restoration, translation);
}

// The druid's "treants" for that name, else null.
pet_t* druid_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a druid and, right after it, its treants (a pet).
player_t* player_t::create_druid(sim_t* sim, const std::string& name)
{
  druid_t* p = new druid_t(sim, name);
  new treants_pet_t(sim, p);
  return p;
}

// The player as its druid; only code that knows it is one asks.
druid_t* player_t::cast_druid()
{
  assert(type == DRUID);
  return static_cast<druid_t*>(this);
}
