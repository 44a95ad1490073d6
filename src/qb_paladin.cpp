// The paladin: its class state and factory.  Base values, options, seals,
// judgements and its other actions come with the paladin module.
#include "quillbex.hpp"

// Built only by player_t::create_paladin; code outside this file sees a player_t.
struct paladin_t : public player_t
{
  // Talent ranks by tree position, in the order a talent string lists them.
  struct talent_ranks_t
  {
    int holy[26] = {};
    int protection[26] = {};
    int retribution[26] = {};
  } talent_ranks;

  paladin_t(sim_t* sim, const std::string& name) : player_t(sim, PALADIN, name) {}
  void init_base() override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& holy, std::vector<int*>& protection,
                        std::vector<int*>& retribution) override;
};

// The paladin's base values come with the paladin module.
void paladin_t::init_base() {}

// Hands the talent-string reader the rank field of every position of the
// holy, protection and retribution trees.
bool paladin_t::get_talent_trees(std::vector<int*>& holy, std::vector<int*>& protection,
                                 std::vector<int*>& retribution)
{
  // built on every call: the cells point into this paladin's own fields
  talent_ranks_t& t = talent_ranks;
  const talent_translation_t translation[][3] = {
    { { 1, &t.holy[0] }, { 1, &t.protection[0] }, { 1, &t.retribution[0] } },
    { { 2, &t.holy[1] }, { 2, &t.protection[1] }, { 2, &t.retribution[1] } },
    { { 3, &t.holy[2] }, { 3, &t.protection[2] }, { 3, &t.retribution[2] } },
    { { 4, &t.holy[3] }, { 4, &t.protection[3] }, { 4, &t.retribution[3] } },
    { { 5, &t.holy[4] }, { 5, &t.protection[4] }, { 5, &t.retribution[4] } },
    { { 6, &t.holy[5] }, { 6, &t.protection[5] }, { 6, &t.retribution[5] } },
    { { 7, &t.holy[6] }, { 7, &t.protection[6] }, { 7, &t.retribution[6] } },
    { { 8, &t.holy[7] }, { 8, &t.protection[7] }, { 8, &t.retribution[7] } },
    { { 9, &t.holy[8] }, { 9, &t.protection[8] }, { 9, &t.retribution[8] } },
    { { 10, &t.holy[9] }, { 10, &t.protection[9] }, { 10, &t.retribution[9] } },
    { { 11, &t.holy[10] }, { 11, &t.protection[10] }, { 11, &t.retribution[10] } },
    { { 12, &t.holy[11] }, { 12, &t.protection[11] }, { 12, &t.retribution[11] } },
    { { 13, &t.holy[12] }, { 13, &t.protection[12] }, { 13, &t.retribution[12] } },
    { { 14, &t.holy[13] }, { 14, &t.protection[13] }, { 14, &t.retribution[13] } },
    { { 15, &t.holy[14] }, { 15, &t.protection[14] }, { 15, &t.retribution[14] } },
    { { 16, &t.holy[15] }, { 16, &t.protection[15] }, { 16, &t.retribution[15] } },
    { { 17, &t.holy[16] }, { 17, &t.protection[16] }, { 17, &t.retribution[16] } },
    { { 18, &t.holy[17] }, { 18, &t.protection[17] }, { 18, &t.retribution[17] } },
    { { 19, &t.holy[18] }, { 19, &t.protection[18] }, { 19, &t.retribution[18] } },
    { { 20, &t.holy[19] }, { 20, &t.protection[19] }, { 20, &t.retribution[19] } },
    { { 21, &t.holy[20] }, { 21, &t.protection[20] }, { 21, &t.retribution[20] } },
    { { 22, &t.holy[21] }, { 22, &t.protection[21] }, { 22, &t.retribution[21] } },
    { { 23, &t.holy[22] }, { 23, &t.protection[22] }, { 23, &t.retribution[22] } },
    { { 24, &t.holy[23] }, { 24, &t.protection[23] }, { 24, &t.retribution[23] } },
    { { 25, &t.holy[24] }, { 25, &t.protection[24] }, { 25, &t.retribution[24] } },
    { { 26, &t.holy[25] }, { 26, &t.protection[25] }, { 26, &t.retribution[25] } },
    { { 0, nullptr }, { 0, nullptr }, { 0, nullptr } },
  };
  return player_t::get_talent_trees(holy, protection, retribution, translation);
}

// Builds a paladin; it has no pets.
player_t* player_t::create_paladin(sim_t* sim, const std::string& name)
{
  return new paladin_t(sim, name);
}
