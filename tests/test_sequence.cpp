// Action sequences: building the sub-actions from the option text, running
// them in order with skips and waits, handing down "wait_on_ready", restart,
// and keeping the player acting after a sub-action.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// An action that is ready while told so and only records its executions.
struct step_t : public action_t
{
  std::vector<std::string>* performed;
  bool is_ready = true;

  step_t(player_t* p, const std::string& n, std::vector<std::string>* performed)
    : action_t(ACTION_OTHER, n, p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false),
      performed(performed)
  {
    harmful = false;
  }
  bool ready() override { return is_ready; }
  void execute() override { performed->push_back(name_str); }
};

// Knows every action name but "unknown"; counts how often it is readied
// instead of posting ready events, so only the test drives the scan.
struct sequence_player_t : public test_player_t
{
  std::vector<std::pair<std::string, std::string>> built;
  std::vector<std::string> performed;
  int readied = 0;

  explicit sequence_player_t(sim_t* sim) : test_player_t(sim, "tester") { initialized = 1; }
  action_t* create_action(const std::string& n, const std::string& options) override
  {
    if (n == "unknown")
      return nullptr;
    built.emplace_back(n, options);
    step_t* s = new step_t(this, n, &performed);
    if (n != "plain")  // "plain" reads no options
      s->parse_options(nullptr, options);
    return s;
  }
  void schedule_ready(double, bool) override { readied++; }
};

struct sequence_test : public ::testing::Test
{
  sim_t sim;
  sequence_player_t* player;

  void SetUp() override
  {
    sim.size_wheel();
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    player = new sequence_player_t(&sim);
  }

  sequence_t* make(const std::string& text)
  {
    sequence_t* s = new sequence_t("seq", player, text);
    for (action_t* a = player->action_list; a; a = a->next)
      a->reset();
    return s;
  }

  step_t* step(sequence_t* s, int i) { return (step_t*)s->sequence_actions[i]; }

  // What the player's scan does with the sequence: one turn, run to its end.
  bool turn(sequence_t* s)
  {
    if (!s->ready())
      return false;
    s->schedule_execute();
    run_events();
    return true;
  }

  void run_events()
  {
    while (event_t* e = sim.next_event())
      run_event(sim, e);
  }

  // Stops the run like a user error does; the message goes to standard output.
  std::string build_failure(const std::string& text)
  {
    captured_t stopped = capture_stop([&] { new sequence_t("seq", player, text); });
    EXPECT_EQ(stopped.status, 1);
    return stopped.out;
  }
};
}  // namespace

TEST_F(sequence_test, the_first_piece_is_skipped_and_options_follow_the_first_comma)
{
  sequence_t* s = make("x:a:b,wait_on_ready=1");
  EXPECT_EQ(player->built, (std::vector<std::pair<std::string, std::string>> {
                             { "a", "" }, { "b", "wait_on_ready=1" } }));
  ASSERT_EQ(s->sequence_actions.size(), 2u);
  EXPECT_EQ(step(s, 1)->wait_on_ready, 1);
  for (action_t* a : s->sequence_actions)
    EXPECT_TRUE(a->background);

  // the sequence comes first in the player's list, its steps after it
  EXPECT_EQ(player->action_list, s);
  EXPECT_EQ(s->next, step(s, 0));
  EXPECT_EQ(s->type, ACTION_SEQUENCE);
  EXPECT_EQ(s->trigger_gcd, 0);
  EXPECT_FALSE(s->background);
}

TEST_F(sequence_test, a_step_that_reads_no_options_names_the_text_it_ignores)
{
  std::string out = stdout_of([&] { make("x:plain,if=time>1:a,wait_on_ready=1:plain"); });
  EXPECT_EQ(out, "quillbex: Player tester has 'plain' action that reads no options; 'if=time>1' "
                 "is ignored.\n");
}

TEST_F(sequence_test, an_empty_first_piece_still_holds_no_step)
{
  sequence_t* s = make(":a::b");
  EXPECT_EQ(player->built,
            (std::vector<std::pair<std::string, std::string>> { { "a", "" }, { "b", "" } }));
  EXPECT_EQ(s->sequence_actions.size(), 2u);
}

TEST_F(sequence_test, bad_texts_end_the_run_with_their_message)
{
  struct row_t
  {
    const char* text;
    const char* message;
  };
  const row_t rows[] = {
    { "x:a:unknown,opt=1", "quillbex: Player tester has unknown action 'unknown' in a sequence; "
                           "docs/reference.md lists the names each class takes.\n" },
    { "x", "sequence_t: No sub-actions!\n" },
    { "", "sequence_t: No sub-actions!\n" },
    { "x::", "sequence_t: No sub-actions!\n" },
  };
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(build_failure(row.text), row.message);
  }
  // the stopped sequences left the player's list; the steps built before a stop stay in it
  std::vector<std::string> left;
  for (action_t* a = player->action_list; a; a = a->next)
    left.push_back(a->name_str);
  EXPECT_EQ(left, (std::vector<std::string> { "a" }));
}

TEST_F(sequence_test, a_stop_while_building_a_step_also_takes_the_sequence_out_of_the_list)
{
  build_failure("x:a,no_such_option=1");
  std::vector<std::string> left;
  for (action_t* a = player->action_list; a; a = a->next)
    left.push_back(a->name_str);
  EXPECT_EQ(left, (std::vector<std::string> { "a" }));
}

TEST_F(sequence_test, steps_run_in_order_and_one_not_ready_is_dropped_from_the_pass)
{
  sequence_t* s = make("x:a:b:c");
  step(s, 1)->is_ready = false;
  EXPECT_TRUE(turn(s));
  EXPECT_TRUE(turn(s));
  step(s, 1)->is_ready = true;  // too late: b was passed over when its turn came
  EXPECT_FALSE(turn(s));
  EXPECT_EQ(player->performed, (std::vector<std::string> { "a", "c" }));
}

TEST_F(sequence_test, a_waiting_step_holds_the_sequence_and_the_scan)
{
  sequence_t* s = make("x:a:b,wait_on_ready=1:c");
  step(s, 1)->is_ready = false;
  EXPECT_TRUE(turn(s));
  EXPECT_FALSE(turn(s));
  EXPECT_EQ(s->wait_on_ready, 1);  // the scan stops at the sequence
  EXPECT_FALSE(turn(s));

  step(s, 1)->is_ready = true;
  EXPECT_TRUE(turn(s));
  EXPECT_EQ(s->wait_on_ready, 0);
  EXPECT_TRUE(turn(s));
  EXPECT_EQ(player->performed, (std::vector<std::string> { "a", "b", "c" }));
}

TEST_F(sequence_test, an_exhausted_sequence_starts_over_on_restart_or_reset)
{
  sequence_t* s = make("x:a:b");
  EXPECT_TRUE(turn(s));
  EXPECT_TRUE(turn(s));
  EXPECT_FALSE(turn(s));
  EXPECT_FALSE(turn(s));

  s->restart();
  EXPECT_TRUE(turn(s));
  s->reset();
  EXPECT_TRUE(turn(s));
  EXPECT_TRUE(turn(s));
  EXPECT_EQ(player->performed, (std::vector<std::string> { "a", "b", "a", "a", "b" }));
}

TEST_F(sequence_test, wait_on_ready_is_handed_down_at_the_first_reset_only)
{
  sequence_t* s = new sequence_t("seq", player, "x:a:b,wait_on_ready=0");
  s->wait_on_ready = 1;
  s->reset();
  EXPECT_EQ(step(s, 0)->wait_on_ready, 1);  // left unset
  EXPECT_EQ(step(s, 1)->wait_on_ready, 0);  // set by its own option

  step(s, 0)->wait_on_ready = -1;
  s->reset();
  EXPECT_EQ(step(s, 0)->wait_on_ready, -1);
}

TEST_F(sequence_test, a_step_keeps_its_player_acting_and_goes_back_to_the_background)
{
  sequence_t* s = make("x:a:b");
  player->last_foreground_action = s;  // the scan's choice
  ASSERT_TRUE(s->ready());
  s->schedule_execute();
  EXPECT_EQ(player->executing, step(s, 0));
  EXPECT_EQ(player->last_foreground_action, step(s, 0));
  run_events();
  EXPECT_EQ(player->performed, (std::vector<std::string> { "a" }));
  EXPECT_EQ(player->readied, 1);  // as if the player had chosen a itself

  EXPECT_FALSE(step(s, 0)->background);  // lent until the sequence is next tested
  ASSERT_TRUE(s->ready());
  EXPECT_TRUE(step(s, 0)->background);
  s->schedule_execute();
  s->reset();
  EXPECT_TRUE(step(s, 1)->background);
}
