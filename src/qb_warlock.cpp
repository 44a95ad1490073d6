// The warlock: its class state, factory and demons.  Base values, options,
// spells and the demons' abilities come with the warlock module.
#include "quillbex.hpp"

// Built only by player_t::create_warlock; code outside this file sees a player_t
// and reaches the class through player_t::cast_warlock.
struct warlock_t : public player_t
{
  // Talent ranks by tree position, in the order a talent string lists them.
  struct talent_ranks_t
  {
    int affliction[28] = {};
    int demonology[27] = {};
    int destruction[26] = {};
  } talent_ranks;

  warlock_t(sim_t* sim, const std::string& name) : player_t(sim, WARLOCK, name) {}
  void init_base() override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& affliction, std::vector<int*>& demonology,
                        std::vector<int*>& destruction) override;
  pet_t* create_pet(const std::string& name) override;
};

namespace
{
// What every demon shares.  A demon is a pet of its warlock, never a guardian.
struct warlock_pet_t : public pet_t
{
  int pet_type;  // demon kind: 1 felguard, 2 felhunter, 3 imp, 5 succubus, 6 infernal, 7 doomguard

  warlock_pet_t(sim_t* sim, player_t* owner, const std::string& name, int pet_type)
    : pet_t(sim, owner, name), pet_type(pet_type)
  {
  }
  // The demons' base values come with the warlock module.
  void init_base() override {}
};

struct felguard_pet_t : public warlock_pet_t
{
  felguard_pet_t(sim_t* sim, player_t* owner) : warlock_pet_t(sim, owner, "felguard", 1) {}
};

struct felhunter_pet_t : public warlock_pet_t
{
  felhunter_pet_t(sim_t* sim, player_t* owner) : warlock_pet_t(sim, owner, "felhunter", 2) {}
};

struct imp_pet_t : public warlock_pet_t
{
  imp_pet_t(sim_t* sim, player_t* owner) : warlock_pet_t(sim, owner, "imp", 3) {}
};

struct succubus_pet_t : public warlock_pet_t
{
  succubus_pet_t(sim_t* sim, player_t* owner) : warlock_pet_t(sim, owner, "succubus", 5) {}
};

struct infernal_pet_t : public warlock_pet_t
{
  infernal_pet_t(sim_t* sim, player_t* owner) : warlock_pet_t(sim, owner, "infernal", 6) {}
};

struct doomguard_pet_t : public warlock_pet_t
{
  doomguard_pet_t(sim_t* sim, player_t* owner) : warlock_pet_t(sim, owner, "doomguard", 7) {}
};
}  // namespace

// The warlock's base values come with the warlock module.
void warlock_t::init_base() {}

// Hands the talent-string reader the rank field of every position of the
// affliction, demonology and destruction trees.
bool warlock_t::get_talent_trees(std::vector<int*>& affliction, std::vector<int*>& demonology,
                                 std::vector<int*>& destruction)
{
  // built on every call: the cells point into this warlock's own fields
  talent_ranks_t& t = talent_ranks;
  const talent_translation_t translation[][3] = {
    { { 1, &t.affliction[0] }, { 1, &t.demonology[0] }, { 1, &t.destruction[0] } },
    { { 2, &t.affliction[1] }, { 2, &t.demonology[1] }, { 2, &t.destruction[1] } },
    { { 3, &t.affliction[2] }, { 3, &t.demonology[2] }, { 3, &t.destruction[2] } },
    { { 4, &t.affliction[3] }, { 4, &t.demonology[3] }, { 4, &t.destruction[3] } },
    { { 5, &t.affliction[4] }, { 5, &t.demonology[4] }, { 5, &t.destruction[4] } },
    { { 6, &t.affliction[5] }, { 6, &t.demonology[5] }, { 6, &t.destruction[5] } },
    { { 7, &t.affliction[6] }, { 7, &t.demonology[6] }, { 7, &t.destruction[6] } },
    { { 8, &t.affliction[7] }, { 8, &t.demonology[7] }, { 8, &t.destruction[7] } },
    { { 9, &t.affliction[8] }, { 9, &t.demonology[8] }, { 9, &t.destruction[8] } },
    { { 10, &t.affliction[9] }, { 10, &t.demonology[9] }, { 10, &t.destruction[9] } },
    { { 11, &t.affliction[10] }, { 11, &t.demonology[10] }, { 11, &t.destruction[10] } },
    { { 12, &t.affliction[11] }, { 12, &t.demonology[11] }, { 12, &t.destruction[11] } },
    { { 13, &t.affliction[12] }, { 13, &t.demonology[12] }, { 13, &t.destruction[12] } },
    { { 14, &t.affliction[13] }, { 14, &t.demonology[13] }, { 14, &t.destruction[13] } },
    { { 15, &t.affliction[14] }, { 15, &t.demonology[14] }, { 15, &t.destruction[14] } },
    { { 16, &t.affliction[15] }, { 16, &t.demonology[15] }, { 16, &t.destruction[15] } },
    { { 17, &t.affliction[16] }, { 17, &t.demonology[16] }, { 17, &t.destruction[16] } },
    { { 18, &t.affliction[17] }, { 18, &t.demonology[17] }, { 18, &t.destruction[17] } },
    { { 19, &t.affliction[18] }, { 19, &t.demonology[18] }, { 19, &t.destruction[18] } },
    { { 20, &t.affliction[19] }, { 20, &t.demonology[19] }, { 20, &t.destruction[19] } },
    { { 21, &t.affliction[20] }, { 21, &t.demonology[20] }, { 21, &t.destruction[20] } },
    { { 22, &t.affliction[21] }, { 22, &t.demonology[21] }, { 22, &t.destruction[21] } },
    { { 23, &t.affliction[22] }, { 23, &t.demonology[22] }, { 23, &t.destruction[22] } },
    { { 24, &t.affliction[23] }, { 24, &t.demonology[23] }, { 24, &t.destruction[23] } },
    { { 25, &t.affliction[24] }, { 25, &t.demonology[24] }, { 25, &t.destruction[24] } },
    { { 26, &t.affliction[25] }, { 26, &t.demonology[25] }, { 26, &t.destruction[25] } },
    { { 27, &t.affliction[26] }, { 27, &t.demonology[26] }, { 0, nullptr } },
    { { 28, &t.affliction[27] }, { 0, nullptr }, { 0, nullptr } },
    { { 0, nullptr }, { 0, nullptr }, { 0, nullptr } },
  };
  return player_t::get_talent_trees(affliction, demonology, destruction, translation);
}

// The demon of that short name that the warlock was built with, else null.
pet_t* warlock_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a warlock and, right after it, its six demons: felguard, felhunter,
// imp, succubus, infernal and doomguard.
player_t* player_t::create_warlock(sim_t* sim, const std::string& name)
{
  warlock_t* p = new warlock_t(sim, name);
  new felguard_pet_t(sim, p);
  new felhunter_pet_t(sim, p);
  new imp_pet_t(sim, p);
  new succubus_pet_t(sim, p);
  new infernal_pet_t(sim, p);
  new doomguard_pet_t(sim, p);
  return p;
}

// The player as its warlock; only code that knows it is one asks.
warlock_t* player_t::cast_warlock()
{
  assert(type == WARLOCK);
  return static_cast<warlock_t*>(this);
}
