// The hunter: its class state and factory.  Base values, options, shots,
// aspects and its pets by family come with the hunter module.
#include "quillbex.hpp"

// Built only by player_t::create_hunter; code outside this file sees a player_t
// and reaches the class through player_t::cast_hunter.
struct hunter_t : public player_t
{
  // Talent ranks by tree position, in the order a talent string lists them.
  struct talent_ranks_t
  {
    int beast_mastery[26] = {};
    int marksmanship[27] = {};
    int survival[28] = {};
  } talent_ranks;

  hunter_t(sim_t* sim, const std::string& name) : player_t(sim, HUNTER, name) {}
  void init_base() override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& beast_mastery, std::vector<int*>& marksmanship,
                        std::vector<int*>& survival) override;
  pet_t* create_pet(const std::string& name) override;
};

// The hunter's base values come with the hunter module.
void hunter_t::init_base() {}

// Hands the talent-string reader the rank field of every position of the
// beast mastery, marksmanship and survival trees.
bool hunter_t::get_talent_trees(std::vector<int*>& beast_mastery, std::vector<int*>& marksmanship,
                                std::vector<int*>& survival)
{
  // built on every call: the cells point into this hunter's own fields
  talent_ranks_t& t = talent_ranks;
  const talent_translation_t translation[][3] = {
    { { 1, &t.beast_mastery[0] }, { 1, &t.marksmanship[0] }, { 1, &t.survival[0] } },
    { { 2, &t.beast_mastery[1] }, { 2, &t.marksmanship[1] }, { 2, &t.survival[1] } },
    { { 3, &t.beast_mastery[2] }, { 3, &t.marksmanship[2] }, { 3, &t.survival[2] } },
    { { 4, &t.beast_mastery[3] }, { 4, &t.marksmanship[3] }, { 4, &t.survival[3] } },
    { { 5, &t.beast_mastery[4] }, { 5, &t.marksmanship[4] }, { 5, &t.survival[4] } },
    { { 6, &t.beast_mastery[5] }, { 6, &t.marksmanship[5] }, { 6, &t.survival[5] } },
    { { 7, &t.beast_mastery[6] }, { 7, &t.marksmanship[6] }, { 7, &t.survival[6] } },
    { { 8, &t.beast_mastery[7] }, { 8, &t.marksmanship[7] }, { 8, &t.survival[7] } },
    { { 9, &t.beast_mastery[8] }, { 9, &t.marksmanship[8] }, { 9, &t.survival[8] } },
    { { 10, &t.beast_mastery[9] }, { 10, &t.marksmanship[9] }, { 10, &t.survival[9] } },
    { { 11, &t.beast_mastery[10] }, { 11, &t.marksmanship[10] }, { 11, &t.survival[10] } },
    { { 12, &t.beast_mastery[11] }, { 12, &t.marksmanship[11] }, { 12, &t.survival[11] } },
    { { 13, &t.beast_mastery[12] }, { 13, &t.marksmanship[12] }, { 13, &t.survival[12] } },
    { { 14, &t.beast_mastery[13] }, { 14, &t.marksmanship[13] }, { 14, &t.survival[13] } },
    { { 15, &t.beast_mastery[14] }, { 15, &t.marksmanship[14] }, { 15, &t.survival[14] } },
    { { 16, &t.beast_mastery[15] }, { 16, &t.marksmanship[15] }, { 16, &t.survival[15] } },
    { { 17, &t.beast_mastery[16] }, { 17, &t.marksmanship[16] }, { 17, &t.survival[16] } },
    { { 18, &t.beast_mastery[17] }, { 18, &t.marksmanship[17] }, { 18, &t.survival[17] } },
    { { 19, &t.beast_mastery[18] }, { 19, &t.marksmanship[18] }, { 19, &t.survival[18] } },
    { { 20, &t.beast_mastery[19] }, { 20, &t.marksmanship[19] }, { 20, &t.survival[19] } },
    { { 21, &t.beast_mastery[20] }, { 21, &t.marksmanship[20] }, { 21, &t.survival[20] } },
    { { 22, &t.beast_mastery[21] }, { 22, &t.marksmanship[21] }, { 22, &t.survival[21] } },
    { { 23, &t.beast_mastery[22] }, { 23, &t.marksmanship[22] }, { 23, &t.survival[22] } },
    { { 24, &t.beast_mastery[23] }, { 24, &t.marksmanship[23] }, { 24, &t.survival[23] } },
    { { 25, &t.beast_mastery[24] }, { 25, &t.marksmanship[24] }, { 25, &t.survival[24] } },
    { { 26, &t.beast_mastery[25] }, { 26, &t.marksmanship[25] }, { 26, &t.survival[25] } },
    { { 0, nullptr }, { 27, &t.marksmanship[26] }, { 27, &t.survival[26] } },
    { { 0, nullptr }, { 0, nullptr }, { 28, &t.survival[27] } },
    { { 0, nullptr }, { 0, nullptr }, { 0, nullptr } },
  };
  return player_t::get_talent_trees(beast_mastery, marksmanship, survival, translation);
}

// The hunter's pet of that short name once it has one, else null.
pet_t* hunter_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a hunter; its pets come later, by family, during its own
// initialisation.
player_t* player_t::create_hunter(sim_t* sim, const std::string& name)
{
  return new hunter_t(sim, name);
}

// The player as its hunter; only code that knows it is one asks.
hunter_t* player_t::cast_hunter()
{
  assert(type == HUNTER);
  return static_cast<hunter_t*>(this);
}
