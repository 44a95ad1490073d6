// Whole runs with a fixed seed must print the same report, byte for byte,
// as the stored one: a change to the engine that makes it faster must not
// change a single draw or the order of a single event.  Only the two lines
// of processor time differ from run to run and are left out.
//
// After a change that is meant to alter the figures, run the test once with
// QUILLBEX_UPDATE_REGRESSION=1 to store the new reports, and review them.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string source_dir = QUILLBEX_SOURCE_DIR;

struct case_t
{
  const char* profile;  // in examples/
  const char* stored;   // in tests/data/
  std::vector<std::string> options;
};

void expect_stored_report(const case_t& c)
{
  std::vector<std::string> args = { source_dir + "/examples/" + c.profile };
  args.insert(args.end(), c.options.begin(), c.options.end());
  e2e_t h;
  auto run = h.run(args);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string report = without_timing(run.out);
  const std::string stored_path = source_dir + "/tests/data/" + c.stored;

  const char* update = getenv("QUILLBEX_UPDATE_REGRESSION");
  if (update && *update == '1')
  {
    std::ofstream(stored_path, std::ios::binary) << report;
    GTEST_SKIP() << "stored " << stored_path;
  }

  std::string stored = read_file(stored_path);
  ASSERT_FALSE(stored.empty()) << "no stored report at " << stored_path;
  EXPECT_TRUE(report == stored) << c.stored << " differs at " << first_difference(stored, report);
}
}  // namespace

TEST(regression, fire_mage_with_a_fixed_seed_prints_the_stored_report)
{
  expect_stored_report({ "mage_fire_t8.quillbex",
                         "regression_fire_t8.txt",
                         { "seed=12345", "iterations=200", "threads=1" } });
}

// The split, the workers' seeds and the merge of their records.
TEST(regression, fire_mage_on_four_threads_prints_the_stored_report)
{
  expect_stored_report({ "mage_fire_t8.quillbex",
                         "regression_fire_t8_threads4.txt",
                         { "seed=12345", "iterations=200", "threads=4" } });
}

// The raid of 25 over fewer fights than the others: a sanitized build takes
// minutes over 200 of them.
TEST(regression, raid_of_25_with_a_fixed_seed_prints_the_stored_report)
{
  expect_stored_report({ "raid_25_t8.quillbex",
                         "regression_raid_25_t8.txt",
                         { "seed=12345", "iterations=50", "threads=1" } });
}

// Every other example, so a change to any class's numbers shows in the
// commit that makes it (and is explained there).
class regression_example_t : public testing::TestWithParam<const char*>
{
};

TEST_P(regression_example_t, prints_the_stored_report_with_a_fixed_seed)
{
  std::string profile = GetParam();
  std::string stored =
    "regression_" + profile.substr(0, profile.size() - sizeof ".quillbex" + 1) + ".txt";
  expect_stored_report(
    { GetParam(), stored.c_str(), { "seed=12345", "iterations=200", "threads=1" } });
}

INSTANTIATE_TEST_SUITE_P(
  regression, regression_example_t,
  testing::Values(
    "death_knight_blood_t8.quillbex", "druid_balance_t8.quillbex", "druid_feral_t8.quillbex",
    "hunter_beast_mastery_t8.quillbex", "hunter_marksmanship_t8.quillbex",
    "hunter_survival_t8.quillbex", "mage_arcane_t8.quillbex", "mage_frost_t8.quillbex",
    "paladin_retribution_t8.quillbex", "priest_shadow_t8.quillbex", "raid_ten_classes_t8.quillbex",
    "rogue_assassination_t8.quillbex", "rogue_combat_t8.quillbex", "rogue_subtlety_t8.quillbex",
    "shaman_elemental_t8.quillbex", "shaman_enhancement_t8.quillbex",
    "warlock_affliction_t8.quillbex", "warlock_demonology_t8.quillbex",
    "warlock_destruction_t8.quillbex", "warrior_arms_t8.quillbex", "warrior_fury_t8.quillbex"),
  [](const testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    return name.substr(0, name.find('.'));
  });
