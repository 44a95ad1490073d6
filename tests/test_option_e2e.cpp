// The option reader seen from outside: the real binary on command lines,
// option files and standard input.  Values are read back through the banner
// the run writes to its output file.
#include "e2e.hpp"

#include <gtest/gtest.h>

namespace
{
std::string banner(int iterations, int max_time, int smooth_rng = 0, int optimal_raid = 1)
{
  return "\nQuillbex for World of Warcraft build 3.1.3 ( iterations=" + std::to_string(iterations) +
         ", max_time=" + std::to_string(max_time) +
         ", optimal_raid=" + std::to_string(optimal_raid) +
         ", smooth_rng=" + std::to_string(smooth_rng) + " )\n";
}

bool starts_with(const std::string& text, const std::string& prefix)
{
  return text.rfind(prefix, 0) == 0;
}
}  // namespace

TEST(option_e2e, a_failing_command_line_stops_before_the_run)
{
  struct case_t
  {
    std::vector<std::string> args;
    const char* out;
  };
  const case_t cases[] = {
    { {}, "quillbex: ERROR! Incorrect option format..\n" },
    { { "iterations=3", "bogus=1", "output=out.txt" },
      "quillbex: Unknown option/value pair: 'bogus' : '1'\n"
      "quillbex: ERROR! Incorrect option format..\n" },
  };
  for (const case_t& c : cases)
  {
    e2e_t h;
    auto r = h.run(c.args);
    // no argument at all is followed by the usage
    EXPECT_TRUE(starts_with(r.out, c.out)) << r.out;
    EXPECT_EQ(r.status, 1);
    // no file is opened once a word failed
    EXPECT_FALSE(r.has_file("out.txt"));
  }
}

TEST(option_e2e, a_failing_token_in_a_file_skips_only_the_rest_of_its_line)
{
  e2e_t h;
  h.write("a.txt", "# iterations=99\n"
                   "iterations=7 bogus=1 max_time=11\n"
                   "\n"
                   "  \t \r\n"
                   "max_time=22\n");
  auto r = h.run({ "output=out.txt", "a.txt" });
  EXPECT_TRUE(starts_with(r.out, "quillbex: Unknown option/value pair: 'bogus' : '1'\n")) << r.out;
  EXPECT_TRUE(starts_with(r.file("out.txt"), banner(7, 22))) << r.file("out.txt");
}

TEST(option_e2e, nested_files_are_read_where_they_are_named)
{
  e2e_t h;
  h.write("outer.txt", "inner.txt iterations=6 max_time=44\n"
                       "input=last.txt\n");
  h.write("inner.txt", "iterations=5 optimal_raid=0 max_time=1\n");
  h.write("last.txt", "smooth_rng=1\n");
  auto r = h.run({ "output=out.txt", "outer.txt" });
  EXPECT_TRUE(starts_with(r.file("out.txt"), banner(6, 44, 1, 0))) << r.file("out.txt") << r.out;
}

TEST(option_e2e, standard_input_is_read_where_the_dash_stands)
{
  e2e_t h;
  auto r = h.run({ "output=out.txt", "max_time=10", "-", "max_time=50" },
                 "iterations=9 max_time=40\n#iterations=1\nsmooth_rng=1");
  EXPECT_TRUE(starts_with(r.file("out.txt"), banner(9, 50, 1))) << r.file("out.txt") << r.out;
}

TEST(option_e2e, a_second_dash_reads_nothing)
{
  e2e_t h;
  // a dash more on the command line creates no second player
  auto twice = h.run({ "-", "-", "iterations=10", "max_time=20" }, "mage=Ann\n");
  EXPECT_EQ(twice.status, 0) << twice.out;
  EXPECT_EQ(count_of(twice.out, "\nPlayer=Ann "), 1) << twice.out;
  // nor does a dash inside standard input stop the run
  auto inside = h.run({ "-" }, "mage=Ann actions=wait\n-\nmax_time=20 iterations=5\n");
  EXPECT_EQ(inside.status, 0) << inside.out;
  EXPECT_TRUE(starts_with(inside.out, banner(5, 20))) << inside.out;
  EXPECT_EQ(count_of(inside.out, "\nPlayer=Ann "), 1) << inside.out;
}

// A line is read whole however long: the tail of a long comment is no
// option, and an option across the 1023rd character stays one option (no
// bare word "3" naming an option file).
TEST(option_e2e, a_long_file_line_is_read_whole)
{
  std::string straddling = "iterations=5";
  straddling += std::string(1023 - straddling.size() - 11, ' ');
  straddling += "max_time=123" + std::string(2000, ' ') + "\n";
  std::string comment = "#" + std::string(1022, 'x') + " max_time=100 smooth_rng=1\n";
  std::string actions = "mage=M actions=" + std::string(200, '/') + "fire_ball" +
                        std::string(2000, '/') + "wait\niterations=5\n";
  struct case_t
  {
    std::string line;
    std::string banner;
  };
  const case_t cases[] = {
    { "mage=M\n" + straddling, banner(5, 123) },
    { "mage=M\n" + comment + "iterations=5\n", banner(5, 300) },
    { actions, banner(5, 300) },
  };
  for (const case_t& c : cases)
  {
    e2e_t h;
    h.write("long.txt", c.line);
    h.write("3", "smooth_rng=1\n");
    auto r = h.run({ "output=out.txt", "long.txt" });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("quillbex: "), std::string::npos) << r.out;
    EXPECT_TRUE(starts_with(r.file("out.txt"), c.banner)) << r.file("out.txt") << r.out;
  }
}

TEST(option_e2e, user_errors_while_reading_options_end_the_run_with_status_1)
{
  struct case_t
  {
    std::vector<std::string> args;
    const char* message;
  };
  const case_t cases[] = {
    { { "missing.txt" },
      "quillbex: Unable to read option file 'missing.txt': No such file or directory (an option "
      "is written name=value)\n" },
    { { "input=missing.txt" }, "quillbex: Unable to open input parameter file 'missing.txt'\n" },
    // a "#" after leading blanks is no comment but a bare word
    { { "indented.txt" },
      "quillbex: Unable to read option file '#': No such file or directory (an option is written "
      "name=value)\n" },
    { { "loop.txt" }, "quillbex: Option files nest too deeply at 'loop.txt'\n" },
    { { "ping.txt" }, "quillbex: Option files nest too deeply at 'ping.txt'\n" },
    { { "output=no_folder/out.txt" },
      "quillbex: Unable to open output file 'no_folder/out.txt'\n" },
    { { "combat_log=no_folder/log.txt" },
      "quillbex: Unable to open combat log file 'no_folder/log.txt'\n" },
    { { "armory=us,realm" },
      "quillbex: Expected format is: armory=region,server,player1,player2,...\n" },
    { { "active=owner" }, "quillbex: 'active=owner' needs an active pet or guardian.\n" },
  };
  for (const case_t& c : cases)
  {
    e2e_t h;
    h.write("indented.txt", "  # a note\n");
    h.write("loop.txt", "iterations=2 loop.txt\n");
    h.write("ping.txt", "pong.txt\n");
    h.write("pong.txt", "ping.txt\n");
    auto r = h.run(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.out, c.message) << c.args[0];
  }
}

TEST(option_e2e, debug_dumps_the_options_as_given_then_forces_one_iteration)
{
  e2e_t h;
  auto r = h.run({ "debug=1", "iterations=50", "max_time=20", "output=out.txt" });
  std::string out = r.file("out.txt");
  EXPECT_TRUE(starts_with(out, "\nWorld of Warcraft Raid Simulator Options:\n\nSimulation Engine:\n"
                               "iterations=50\nmax_time=20.00\n"))
    << out;
  EXPECT_EQ(count_of(out, "Raid Simulator Options"), 1);
  EXPECT_NE(out.find(banner(1, 20)), std::string::npos) << out;
}

// Worker threads and scale-factor simulations read the command line again
// and build their own players; each warning is still said once.
TEST(option_e2e, a_warning_is_said_once_however_many_simulations_read_the_options)
{
  e2e_t h;
  h.write("a.txt", "mage=A\nbogus=1\nactions=fire_ball,wait_on_ready=2\n");
  auto r =
    h.run({ "a.txt", "iterations=40", "max_time=20", "threads=4", "calculate_scale_factors=1" });
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(lines_with(r.out, "quillbex: Unknown option/value pair: 'bogus' : '1'").size(), 1u)
    << r.out;
  // an action's options are read as each simulation builds its players
  EXPECT_EQ(lines_with(r.out, "Acceptable values for 'wait_on_ready'").size(), 1u) << r.out;
  EXPECT_NE(r.out.find("Scale Factors:"), std::string::npos) << r.out;
}
