// The warrior: its class state and factory.  Base values, rage, stances,
// options and attacks come with the warrior module.
#include "quillbex.hpp"

// Built only by player_t::create_warrior; code outside this file sees a player_t
// and reaches the class through player_t::cast_warrior.
struct warrior_t : public player_t
{
  // Talent ranks by tree position, in the order a talent string lists them.
  struct talent_ranks_t
  {
    int arms[31] = {};
    int fury[27] = {};
    int protection[27] = {};
  } talent_ranks;

  warrior_t(sim_t* sim, const std::string& name) : player_t(sim, WARRIOR, name) {}
  void init_base() override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& arms, std::vector<int*>& fury,
                        std::vector<int*>& protection) override;
};

// The warrior's base values come with the warrior module.
void warrior_t::init_base() {}

// Hands the talent-string reader the rank field of every position of the
// arms, fury and protection trees.
bool warrior_t::get_talent_trees(std::vector<int*>& arms, std::vector<int*>& fury,
                                 std::vector<int*>& protection)
{
  // built on every call: the cells point into this warrior's own fields
  talent_ranks_t& t = talent_ranks;
  const talent_translation_t translation[][3] = {
    { { 1, &t.arms[0] }, { 1, &t.fury[0] }, { 1, &t.protection[0] } },
    { { 2, &t.arms[1] }, { 2, &t.fury[1] }, { 2, &t.protection[1] } },
    { { 3, &t.arms[2] }, { 3, &t.fury[2] }, { 3, &t.protection[2] } },
    { { 4, &t.arms[3] }, { 4, &t.fury[3] }, { 4, &t.protection[3] } },
    { { 5, &t.arms[4] }, { 5, &t.fury[4] }, { 5, &t.protection[4] } },
    { { 6, &t.arms[5] }, { 6, &t.fury[5] }, { 6, &t.protection[5] } },
    { { 7, &t.arms[6] }, { 7, &t.fury[6] }, { 7, &t.protection[6] } },
    { { 8, &t.arms[7] }, { 8, &t.fury[7] }, { 8, &t.protection[7] } },
    { { 9, &t.arms[8] }, { 9, &t.fury[8] }, { 9, &t.protection[8] } },
    { { 10, &t.arms[9] }, { 10, &t.fury[9] }, { 10, &t.protection[9] } },
    { { 11, &t.arms[10] }, { 11, &t.fury[10] }, { 11, &t.protection[10] } },
    { { 12, &t.arms[11] }, { 12, &t.fury[11] }, { 12, &t.protection[11] } },
    { { 13, &t.arms[12] }, { 13, &t.fury[12] }, { 13, &t.protection[12] } },
    { { 14, &t.arms[13] }, { 14, &t.fury[13] }, { 14, &t.protection[13] } },
    { { 15, &t.arms[14] }, { 15, &t.fury[14] }, { 15, &t.protection[14] } },
    { { 16, &t.arms[15] }, { 16, &t.fury[15] }, { 16, &t.protection[15] } },
    { { 17, &t.arms[16] }, { 17, &t.fury[16] }, { 17, &t.protection[16] } },
    { { 18, &t.arms[17] }, { 18, &t.fury[17] }, { 18, &t.protection[17] } },
    { { 19, &t.arms[18] }, { 19, &t.fury[18] }, { 19, &t.protection[18] } },
    { { 20, &t.arms[19] }, { 20, &t.fury[19] }, { 20, &t.protection[19] } },
    { { 21, &t.arms[20] }, { 21, &t.fury[20] }, { 21, &t.protection[20] } },
    { { 22, &t.arms[21] }, { 22, &t.fury[21] }, { 22, &t.protection[21] } },
    { { 23, &t.arms[22] }, { 23, &t.fury[22] }, { 23, &t.protection[22] } },
    { { 24, &t.arms[23] }, { 24, &t.fury[23] }, { 24, &t.protection[23] } },
    { { 25, &t.arms[24] }, { 25, &t.fury[24] }, { 25, &t.protection[24] } },
    { { 26, &t.arms[25] }, { 26, &t.fury[25] }, { 26, &t.protection[25] } },
    { { 27, &t.arms[26] }, { 27, &t.fury[26] }, { 27, &t.protection[26] } },
    { { 28, &t.arms[27] }, { 0, nullptr }, { 0, nullptr } },
    { { 29, &t.arms[28] }, { 0, nullptr }, { 0, nullptr } },
    { { 30, &t.arms[29] }, { 0, nullptr }, { 0, nullptr } },
    { { 31, &t.arms[30] }, { 0, nullptr }, { 0, nullptr } },
    { { 0, nullptr }, { 0, nullptr }, { 0, nullptr } },
  };
  return player_t::get_talent_trees(arms, fury, protection, translation);
}

// Builds a warrior; it has no pets.
player_t* player_t::create_warrior(sim_t* sim, const std::string& name)
{
  return new warrior_t(sim, name);
}

// The player as its warrior; only code that knows it is one asks.
warrior_t* player_t::cast_warrior()
{
  assert(type == WARRIOR);
  return static_cast<warrior_t*>(this);
}
