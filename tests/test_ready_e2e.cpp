// Readiness and the action list through the real binary: the trace of a
// player's choices stamped at the times the lag rules give, and the
// messages of action lists that cannot be built.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// The time stamps of the trace lines that end with `text`.
std::vector<std::string> stamps_of(const std::string& out, const std::string& text)
{
  std::vector<std::string> stamps;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.size() > text.size() &&
        line.compare(line.size() - text.size(), text.size(), text) == 0)
      stamps.push_back(line.substr(0, line.find(' ')));
  return stamps;
}
}  // namespace

TEST(ready_e2e, a_waiting_player_acts_at_the_times_the_lag_rules_give)
{
  // The first look comes at once.  The first wait holds for no time, so the
  // second look comes after the queue lag; from then on every wait holds for
  // its 1 s and the next look waits out that global cooldown plus the gcd lag.
  struct row_t
  {
    std::vector<std::string> lags;
    std::vector<std::string> stamps;
  };
  const row_t rows[] = {
    { {}, { "0.00", "0.08", "1.23", "2.38", "3.53", "4.68" } },
    { { "queue_lag=0.3" }, { "0.00", "0.30", "1.45", "2.60", "3.75", "4.90" } },
    { { "gcd_lag=0.5" }, { "0.00", "0.08", "1.58", "3.08", "4.58", "6.08" } },
  };
  for (const row_t& row : rows)
  {
    e2e_t h;
    std::vector<std::string> args = { "mage=Ann",        "actions=wait",   "log=1",
                                      "average_gauss=1", "optimal_raid=0", "max_time=5" };
    args.insert(args.end(), row.lags.begin(), row.lags.end());
    run_result_t r = h.run(args);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> stamps = stamps_of(r.out, " Ann schedules execute for wait");
    ASSERT_GE(stamps.size(), row.stamps.size()) << r.out;
    stamps.resize(row.stamps.size());
    EXPECT_EQ(stamps, row.stamps) << r.out;
  }
}

TEST(ready_e2e, waiting_counts_only_the_holds_within_the_fight)
{
  // The waits hold from 0.08 s for 1 s each, one every 1.15 s; the fight
  // time is the last event of the player, and the hold that the end of the
  // fight cuts short counts for nothing, nor does the wait booked for it.
  struct row_t
  {
    const char* max_time;
    const char* line;  // 1 s of 1.225 s, 3 s of 3.525 s
  } rows[] = { { "max_time=1", "    81.6% : Ann\n" }, { "max_time=2", "    85.1% : Ann\n" } };
  for (const row_t& row : rows)
  {
    e2e_t h;
    run_result_t r = h.run({ "mage=Ann", "actions=wait", "average_gauss=1", "optimal_raid=0",
                             row.max_time, "iterations=1" });
    ASSERT_EQ(r.status, 0) << r.out;
    size_t at = r.out.find("\nWaiting:\n");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(at + 10, std::string(row.line).size()), row.line) << row.max_time;
  }
  // a player whose one action is never ready waits the whole fight, no more
  e2e_t h;
  run_result_t r = h.run({ "mage=Ann", "actions=arcane_brilliance", "max_time=1", "iterations=1" });
  EXPECT_NE(r.out.find("\nWaiting:\n    100.0% : Ann\n"), std::string::npos) << r.out;
}

TEST(ready_e2e, action_lists_that_cannot_be_built_end_the_run)
{
  struct row_t
  {
    const char* actions;
    const char* message;
  };
  const row_t rows[] = {
    { "actions=wait/fireball_x,rank=3", "quillbex: Player Ann has unknown action 'fireball_x'; "
                                        "docs/reference.md lists the names each class takes.\n" },
    { "actions=use_item", "quillbex: Player Ann has 'use_item' action with no 'name=' option.\n" },
    { "actions=use_item,name=wand_of_nothing",
      "quillbex: Player Ann attempting 'use_item' action with item 'wand_of_nothing' which is "
      "not currently equipped.\n" },
    { "actions=wait/cycle", "quillbex: player Ann has no actions after 'cycle'\n" },
  };
  for (const row_t& row : rows)
  {
    e2e_t h;
    run_result_t r = h.run({ "mage=Ann", row.actions, "optimal_raid=0", "max_time=5" });
    EXPECT_EQ(r.status, 1) << row.actions << "\n" << r.out;
    EXPECT_EQ(count_of(r.out, row.message), 1) << row.actions << "\n" << r.out;
  }
}

TEST(ready_e2e, an_item_without_a_use_effect_cannot_be_used)
{
  e2e_t h;
  run_result_t r = h.run({ "mage=Ann", "trinket1=plain_stone", "actions=use_item,name=plain_stone",
                           "optimal_raid=0", "max_time=5" });
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(count_of(r.out, "quillbex: Player Ann attempting 'use_item' action with item "
                            "'plain_stone' which has no 'use=' encoding.\n"),
            1)
    << r.out;
}
