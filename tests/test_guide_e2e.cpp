// What the README tells a new user about writing a character, run as it says.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::string mage = "mage=M";

std::string report(const e2e_t& h, std::vector<std::string> args)
{
  args.insert(args.begin(), mage);
  args.push_back("seed=3");
  auto r = h.run(args);
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}
}  // namespace

// actions+= without actions= starts a list of its own: the default list
// (and its Priorities line) is gone.
TEST(guide_e2e, actions_plus_without_actions_replaces_the_default_list)
{
  e2e_t h;
  std::string own = report(h, { "actions+=/fire_ball", "iterations=2" });
  EXPECT_EQ(own.find("Priorities"), std::string::npos) << own;
  EXPECT_EQ(own.find("arcane_missiles "), std::string::npos) << own;
  EXPECT_NE(own.find("    fire_ball "), std::string::npos) << own;
  std::string default_list = report(h, { "iterations=2" });
  EXPECT_NE(default_list.find("Priorities"), std::string::npos) << default_list;
}

// Only a line whose first character is "#" is a comment; a "#" after
// options, or after blanks, is read as an option file's name.
TEST(guide_e2e, a_hash_that_does_not_start_the_line_is_no_comment)
{
  for (const char* line : { "iterations=2 # a note", "  # an indented note" })
  {
    SCOPED_TRACE(line);
    e2e_t h;
    h.write("p.quillbex", "# a comment\nmage=M\n" + std::string(line) + "\n");
    auto r = h.run({ "p.quillbex" });
    EXPECT_NE(r.out.find("quillbex: Unable to read option file '#'"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);
  }
}

// Race is kept, but the character's statistics are its gear's and its
// talents'.
TEST(guide_e2e, race_changes_no_statistic)
{
  e2e_t h;
  auto stats = [&](const char* race) {
    std::string out = report(h, { race, "iterations=2" });
    std::vector<std::string> lines = lines_with(out, " Stats");
    EXPECT_EQ(lines.size(), 4u) << out;
    return lines;
  };
  EXPECT_EQ(stats("race=troll"), stats("race=human"));
  EXPECT_EQ(stats("race=gnome"), stats("race=orc"));
}

// A buff with no end of its own (Bloodlust) reads 1 or 0 in a comparison,
// never its seconds left; "\" divides, since "/" ends an entry.
TEST(guide_e2e, buff_terms_and_division_read_as_the_conditions_table_says)
{
  e2e_t h;
  std::string never = report(h, { "actions=fire_ball,if=buff.bloodlust>5", "iterations=2" });
  EXPECT_EQ(figure_after(never, "Player=M", "DPS"), 0) << never;
  std::string up = report(h, { "actions=fire_ball,if=buff.bloodlust>=1", "bloodlust_early=1",
                               "iterations=2", "max_time=60" });
  EXPECT_GT(figure_after(up, "Player=M", "DPS"), 0) << up;

  auto r = h.run({ mage, "actions=fire_ball,if=time<100\\2", "debug_exp=1", "iterations=1" });
  EXPECT_NE(r.out.find("VALUE(50.00)"), std::string::npos) << r.out;
}

// Each thread runs iterations / threads fights, rounded down.
TEST(guide_e2e, iterations_are_rounded_down_to_a_multiple_of_the_threads)
{
  e2e_t h;
  // the banner repeats the option as typed; the fights follow it
  auto fights = [&](const char* iterations) {
    std::string out = without_timing(report(h, { iterations, "threads=4" }));
    return out.substr(out.find("DPS Ranking"));
  };
  EXPECT_EQ(fights("iterations=10"), fights("iterations=8"));
}

// An unknown term that is the whole condition is left out with a warning;
// inside a compound condition it ends the run.
TEST(guide_e2e, an_unknown_term_is_left_out_only_when_it_is_the_whole_condition)
{
  e2e_t h;
  auto alone = h.run({ mage, "actions=fire_ball,if=bogus", "iterations=2" });
  EXPECT_NE(alone.out.find("Warning(fire_ball): Unknown term (bogus) is left out of the condition"),
            std::string::npos)
    << alone.out;
  EXPECT_GT(figure_after(alone.out, "Player=M", "DPS"), 0) << alone.out;
  EXPECT_EQ(alone.status, 0);

  for (const char* condition : { "bogus&time>1", "time>1|bogus", "!bogus", "bogus>3" })
  {
    SCOPED_TRACE(condition);
    auto r = h.run({ mage, std::string("actions=fire_ball,if=") + condition, "iterations=2" });
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.find("DPS Ranking"), std::string::npos) << r.out;
  }
}
