// The paladin's talent, glyph and set-bonus terms that no other paladin
// test pins, one row each: the number a term changes on a level-80 paladin
// built through the option parser with a 3.6 s two-hander, the raid's buffs
// off and a target of its level, measured on the action it shapes.  The
// expected values are worked out by hand beside each row.
//
// Every attack lands and none crits.  A chance is counted over enough
// landed judgements to tell it from the chances of the neighbouring ranks
// (3000 rolls: one standard deviation is below 0.01).
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double BASE_MANA = 4394;  // level 80

struct paladin_terms_t : public class_run_t
{
  static std::vector<std::string> armed(std::vector<std::string> options)
  {
    options.insert(options.begin(),
                   { "actions=wait", "main_hand=sword,weapon=sword2h_3.6speed_250dps" });
    return options;
  }

  explicit paladin_terms_t(const std::vector<std::string>& options)
    : class_run_t("paladin", armed(options), { "max_time=300" })
  {
    sim.init();
    sim.reset();
    // every attack lands and none crits
    player->attack_hit = player->spell_hit = 1.0;
    player->attack_expertise = 1.0;
    player->attack_crit = player->spell_crit = -10.0;
  }

  // The share of `rolls` landed judgements that return mana.
  double mana_returns(int rolls)
  {
    build("seal_of_blood")->execute();
    action_t* judgement = build("judgement");
    int returned = 0;
    for (int i = 0; i < rolls; i++)
    {
      player->resource_current[RESOURCE_MANA] = 1000;
      judgement->execute();
      returned += player->resource_current[RESOURCE_MANA] > 1000;
    }
    return (double)returned / rolls;
  }
};

struct term_row_t
{
  const char* term;
  std::vector<std::string> options;
  std::function<double(paladin_terms_t&)> measure;
  double expected, tolerance;
};
}  // namespace

TEST(paladin_terms, each_open_term_changes_its_number)
{
  auto base_crit_of = [](const char* action) {
    return [action](paladin_terms_t& f) { return f.build(action)->base_crit; };
  };
  auto returns = [](paladin_terms_t& f) { return f.mana_returns(3000); };
  const term_row_t rows[] = {
    // a spell's crit: 0.01 x 2 ranks
    { "conviction", { "conviction=2" }, base_crit_of("avenging_wrath"), 0.02, 1e-12 },
    // 0.01 x 3 ranks
    { "sanctity_of_battle",
      { "sanctity_of_battle=3" },
      base_crit_of("avenging_wrath"),
      0.03,
      1e-12 },
    // rank / 3: 1 / 3 at rank 1, between the neighbours 0 and 2 / 3
    { "judgements_of_the_wise", { "judgements_of_the_wise=1" }, returns, 1.0 / 3, 0.03 },
    // 2 / 3 at rank 2
    { "judgements_of_the_wise", { "judgements_of_the_wise=2" }, returns, 2.0 / 3, 0.03 },
  };
  for (const term_row_t& row : rows)
  {
    SCOPED_TRACE(std::string(row.term) + " " + row.options.front());
    paladin_terms_t f(row.options);
    EXPECT_NEAR(row.measure(f), row.expected, row.tolerance);
  }
}
