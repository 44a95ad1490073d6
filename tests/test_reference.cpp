// docs/reference.md, the reference of every name a character's options
// take, must be what the program writes from its own tables: a name added
// to a factory, an option table, a talent column or a glyph table without
// the reference fails here, and so does one the reference lists that no
// factory takes.
//
// After a change meant to add or remove names, write the file again with
// QUILLBEX_UPDATE_REFERENCE=1 and review the difference.
#include "e2e.hpp"
#include "quillbex.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const std::string reference_path = std::string(QUILLBEX_SOURCE_DIR) + "/docs/reference.md";
const char* const update_command =
  "QUILLBEX_UPDATE_REFERENCE=1 ./build/tests/quillbex_tests --gtest_filter='reference*'";

// The reference as the program writes it now; the classes' initialisation
// prints a line or two of its own (a druid without an idol), which is
// dropped.
std::string written_reference(std::vector<std::string>& problems)
{
  testing::internal::CaptureStdout();
  std::string text = name_reference(&problems);
  testing::internal::GetCapturedStdout();
  return text;
}
}  // namespace

TEST(reference, the_checked_in_reference_is_what_the_program_writes_from_its_tables)
{
  std::vector<std::string> problems;
  std::string text = written_reference(problems);
  for (const std::string& problem : problems)
    ADD_FAILURE() << problem;

  const char* update = getenv("QUILLBEX_UPDATE_REFERENCE");
  if (update && *update == '1')
  {
    std::ofstream out(reference_path, std::ios::binary);
    out << text;
    out.close();
    ASSERT_TRUE(out) << "unable to write " << reference_path;
    GTEST_SKIP() << "wrote " << reference_path;
  }
  std::string stored = read_file(reference_path);
  EXPECT_TRUE(text == stored) << "docs/reference.md is not what the program's tables give, at "
                              << first_difference(stored, text)
                              << "\nAfter a change meant to add or remove names, write it again "
                                 "with\n  "
                              << update_command << "\nand review the difference.";
}

// The pieces a reader looks for are there, in the order the sections come.
TEST(reference, each_class_lists_its_actions_talents_glyphs_options_and_pets)
{
  std::vector<std::string> problems;
  std::string text = written_reference(problems);
  for (const std::string& keyword : player_t::class_keywords())
  {
    size_t at = text.find("\n## " + keyword + "\n");
    ASSERT_NE(at, std::string::npos) << keyword;
    for (const char* section :
         { "### Actions", "### Talents", "### Glyphs", "### Options", "### Pets" })
    {
      at = text.find(section, at);
      EXPECT_NE(at, std::string::npos) << keyword << ": " << section;
    }
  }
  // a few names of each kind, where a user would look for them
  for (const char* piece :
       { "| `fire_ball` |", "| `arcane_barrage` | `arcane_barrage` |", "`improved_fire_ball`",
         "`fire_ball` (or `fireball`)", "`armor_type=molten`", "#### water_elemental",
         "| `water_bolt` |", "| `wait` | `sec=1` |", "`type=` (one of `blinding_light`",
         "`glyph_blood_tap=0`", "| `shadow_bite` |" })
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
}
