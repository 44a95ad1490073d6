// The rogue: its class state and factory.  Base values, energy, combo
// points, options, poisons and attacks come with the rogue module.
#include "quillbex.hpp"

// Built only by player_t::create_rogue; code outside this file sees a player_t
// and reaches the class through player_t::cast_rogue.
struct rogue_t : public player_t
{
  // Talent ranks by tree position, in the order a talent string lists them.
  struct talent_ranks_t
  {
    int assassination[27] = {};
    int combat[28] = {};
    int subtlety[28] = {};
  } talent_ranks;

  rogue_t(sim_t* sim, const std::string& name) : player_t(sim, ROGUE, name) {}
  void init_base() override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& assassination, std::vector<int*>& combat,
                        std::vector<int*>& subtlety) override;
};

// The rogue's base values come with the rogue module.
void rogue_t::init_base() {}

// Hands the talent-string reader the rank field of every position of the
// assassination, combat and subtlety trees.
bool rogue_t::get_talent_trees(std::vector<int*>& assassination, std::vector<int*>& combat,
                               std::vector<int*>& subtlety)
{
  // built on every call: the cells point into this rogue's own fields
  talent_ranks_t& t = talent_ranks;
  const talent_translation_t translation[][3] = {
    { { 1, &t.assassination[0] }, { 1, &t.combat[0] }, { 1, &t.subtlety[0] } },
    { { 2, &t.assassination[1] }, { 2, &t.combat[1] }, { 2, &t.subtlety[1] } },
    { { 3, &t.assassination[2] }, { 3, &t.combat[2] }, { 3, &t.subtlety[2] } },
    { { 4, &t.assassination[3] }, { 4, &t.combat[3] }, { 4, &t.subtlety[3] } },
    { { 5, &t.assassination[4] }, { 5, &t.combat[4] }, { 5, &t.subtlety[4] } },
    { { 6, &t.assassination[5] }, { 6, &t.combat[5] }, { 6, &t.subtlety[5] } },
    { { 7, &t.assassination[6] }, { 7, &t.combat[6] }, { 7, &t.subtlety[6] } },
    { { 8, &t.assassination[7] }, { 8, &t.combat[7] }, { 8, &t.subtlety[7] } },
    { { 9, &t.assassination[8] }, { 9, &t.combat[8] }, { 9, &t.subtlety[8] } },
    { { 10, &t.assassination[9] }, { 10, &t.combat[9] }, { 10, &t.subtlety[9] } },
    { { 11, &t.assassination[10] }, { 11, &t.combat[10] }, { 11, &t.subtlety[10] } },
    { { 12, &t.assassination[11] }, { 12, &t.combat[11] }, { 12, &t.subtlety[11] } },
    { { 13, &t.assassination[12] }, { 13, &t.combat[12] }, { 13, &t.subtlety[12] } },
    { { 14, &t.assassination[13] }, { 14, &t.combat[13] }, { 14, &t.subtlety[13] } },
    { { 15, &t.assassination[14] }, { 15, &t.combat[14] }, { 15, &t.subtlety[14] } },
    { { 16, &t.assassination[15] }, { 16, &t.combat[15] }, { 16, &t.subtlety[15] } },
    { { 17, &t.assassination[16] }, { 17, &t.combat[16] }, { 17, &t.subtlety[16] } },
    { { 18, &t.assassination[17] }, { 18, &t.combat[17] }, { 18, &t.subtlety[17] } },
    { { 19, &t.assassination[18] }, { 19, &t.combat[18] }, { 19, &t.subtlety[18] } },
    { { 20, &t.assassination[19] }, { 20, &t.combat[19] }, { 20, &t.subtlety[19] } },
    { { 21, &t.assassination[20] }, { 21, &t.combat[20] }, { 21, &t.subtlety[20] } },
    { { 22, &t.assassination[21] }, { 22, &t.combat[21] }, { 22, &t.subtlety[21] } },
    { { 23, &t.assassination[22] }, { 23, &t.combat[22] }, { 23, &t.subtlety[22] } },
    { { 24, &t.assassination[23] }, { 24, &t.combat[23] }, { 24, &t.subtlety[23] } },
    { { 25, &t.assassination[24] }, { 25, &t.combat[24] }, { 25, &t.subtlety[24] } },
    { { 26, &t.assassination[25] }, { 26, &t.combat[25] }, { 26, &t.subtlety[25] } },
    { { 27, &t.assassination[26] }, { 27, &t.combat[26] }, { 27, &t.subtlety[26] } },
    { { 0, nullptr }, { 28, &t.combat[27] }, { 28, &t.subtlety[27] } },
    { { 0, nullptr }, { 0, nullptr }, { 0, nullptr } },
  };
  return player_t::get_talent_trees(assassination, combat, subtlety, translation);
}

// Builds a rogue; it has no pets.
player_t* player_t::create_rogue(sim_t* sim, const std::string& name)
{
  return new rogue_t(sim, name);
}

// The player as its rogue; only code that knows it is one asks.
rogue_t* player_t::cast_rogue()
{
  assert(type == ROGUE);
  return static_cast<rogue_t*>(this);
}
