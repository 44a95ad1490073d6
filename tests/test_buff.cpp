// Buff objects: triggers with their cooldown, chance and refreshes, stacks,
// expiry and cancel, up-time sampling and periods, the reaction-time tests,
// the buff list, and the merge of up-time records.
#include "quillbex.hpp"
#include "test_player.hpp"
#include "test_result.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// One simulation with a real global stream and one player.  The wheel runs
// like the fight loop's, up to a moment.
struct world_t
{
  sim_t sim;
  test_player_t* player;

  world_t()
  {
    sim.size_wheel();
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    player = new test_player_t(&sim, "tester");
  }

  // Runs every event due before `time` (a stop posted last runs before
  // events due at the very same moment), then sets the clock to it.
  void run_until(double time) { ::run_until(sim, time); }

  // A new fight: the wheel emptied, the clock at 0, every buff reset.
  void next_fight()
  {
    // Pending events are dropped along with the clock change, so an expiration left from the last
    // fight cannot come due in the new one. The reset here covers the buffs and not the rest of
    // the player; player_reset_resets_its_buffs goes through the player's own reset instead.
    sim.flush_events();
    sim.current_time = 0;
    player->buff_list.reset_buffs();
  }

  // Answers the rolls of the buff of that name, made after this call.
  answering_rng_t* answer_rolls(const std::string& buff_name, std::vector<bool> answers)
  {
    // Call this before the buff is made, because the buff picks its stream while it is
    // constructed. It finds the stream by name, "x_buff" for a buff "x", so a stream of that name
    // already at the head of the player's list is used and its prepared answers decide the
    // triggers.
    sim.smooth_rng = 1;
    answering_rng_t* r = new answering_rng_t(std::move(answers));
    r->name = buff_name + "_buff";
    r->next = player->rng_list;
    player->rng_list = r;
    return r;
  }

  // Counts the trace lines that hold `text`.
  int lines_with(const std::string& text) { return count_of(trace_of(sim), text); }
};

// A file-wide counter, since on_expire is given a plain function without arguments that has no
// test object to write to. The test that uses it must set it to 0 first.
int expiries = 0;
void count_expiry()
{
  expiries++;
}
}  // namespace

// ---------------------------------------------------------------------------
// Triggers
// ---------------------------------------------------------------------------

TEST(buff_trigger, disabled_cooldown_and_chance_decide_each_trigger)
{
  struct row_t
  {
    const char* what;
    // A trigger is accepted when more than this many seconds have passed since the last accepted
    // one. The comparison is strict: with 10, a trigger at 1 refuses one at 11 (11 - 1 = 10) and
    // allows one at 11.001.
    double cooldown;
    bool disabled;
    // 0 means that no stream is attached and no roll is made; a negative value is rolled as its
    // magnitude, so -0.2 asks the stream for 0.2.
    double chance;
    std::vector<bool> answers;  // rolls of the buff's stream
    std::vector<double> times;  // when trigger is called
    std::vector<bool> triggered;
    std::vector<double> rolled;  // chances the stream was asked
  };
  // clang-format off
  const row_t rows[] = {
    { "no chance triggers without a roll", 0, false, 0, {}, { 1 }, { true }, {} },
    { "disabled never triggers", 0, true, 0, {}, { 1, 2 }, { false, false }, {} },
    { "cooldown 0 refuses a second trigger at the same moment", 0, false, 0, {}, { 1, 1, 1.001 },
      { true, false, true }, {} },
    { "cooldown 10 refuses at 10 s and accepts just after", 10, false, 0, {}, { 1, 11, 11.001 },
      { true, false, true }, {} },
    { "a failed roll refuses", 0, false, 0.3, { false, true }, { 1, 2 }, { false, true },
      { 0.3, 0.3 } },
    { "a negative chance rolls its magnitude", 0, false, -0.2, { true }, { 1 }, { true }, { 0.2 } },
    { "no roll while disabled or on cooldown", 10, false, 0.5, { true }, { 1, 5 }, { true, false },
      { 0.5 } },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(row.what);
    world_t w;
    // The answering stream has to be in the player's list before the next line constructs the
    // buff. Rows with chance 0 expect a null stream, which the comparison with b->rng covers too.
    answering_rng_t* stream = row.chance != 0 ? w.answer_rolls("x", row.answers) : nullptr;
    // The arguments after the name are default duration, cooldown, aura id, value, disabled and
    // chance. A duration of 100 keeps the buff up past the last trigger time of the table, 11.001,
    // so no expiry mixes into the results.
    pbuff_t* b = new pbuff_t(w.player, "x", 100, row.cooldown, 0, 1, row.disabled, row.chance);
    EXPECT_EQ(b->rng, stream);

    std::vector<bool> triggered;
    for (double t : row.times)
    {
      w.run_until(t);
      triggered.push_back(b->trigger());
    }
    EXPECT_EQ(triggered, row.triggered);
    int successes = 0;
    for (bool t : row.triggered)
      successes += t;
    // Attempts count each call, refused or not, while triggers count the accepted ones. In the row
    // { 1, 11, 11.001 } that makes 3 attempts and 2 triggers, and the up-time record must agree
    // with the buff.
    EXPECT_EQ(b->attempts, (int)row.times.size());
    EXPECT_EQ(b->triggers, successes);
    EXPECT_EQ(b->uptime->triggers, successes);
    if (stream)
    {
      // Compares the chances that were really asked, which shows whether a refused trigger used up
      // a roll. In the last row the call at 5 is stopped by the cooldown, so the stream sees 0.5
      // once and not twice.
      EXPECT_EQ(stream->chances, row.rolled);
    }
  }
}

TEST(buff_trigger, chance_sign_picks_the_stream_kind)
{
  struct row_t
  {
    double chance;
    int kind;  // of the stream made with "smooth_rng" on; 0 for none
  };
  // clang-format off
  const row_t rows[] = {
    { 0.5, RNG_KIND_DISTANCE_BANDS },  // asked as distributed
    { -0.5, RNG_KIND_PHASE_SHIFT },    // asked as cyclic
    { 0, 0 },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(row.chance);
    world_t w;
    // Has to be on before the buff is made, since the kind of stream is settled in the buff's
    // constructor.
    w.sim.smooth_rng = 1;
    pbuff_t* b = new pbuff_t(w.player, "x", 10, 0, 0, 1, false, row.chance);
    if (row.kind == 0)
    {
      EXPECT_EQ(b->rng, nullptr);
      continue;
    }
    ASSERT_NE(b->rng, nullptr);
    EXPECT_EQ(b->rng->name, "x_buff");
    EXPECT_EQ(b->rng->type(), row.kind);
    // The sign has done its work once the stream is chosen; the buff keeps the magnitude, so -0.5
    // is stored as 0.5.
    EXPECT_DOUBLE_EQ(b->chance, 0.5);
  }
}

TEST(buff_trigger, internal_cooldown_is_ready_at_the_start_of_every_fight)
{
  world_t w;
  // The duration of 5 is much shorter than the cooldown of 45. At 30 the buff has long run out, so
  // the refusal there can come from nothing but the cooldown.
  pbuff_t* b = new pbuff_t(w.player, "x", 5, 45);
  EXPECT_TRUE(b->trigger());  // at time 0 of the first fight
  w.run_until(30);
  EXPECT_FALSE(b->trigger());

  w.next_fight();
  EXPECT_TRUE(b->trigger());  // the last fight's trigger does not carry over
  EXPECT_EQ(b->last_trigger, 0);

  w.next_fight();
  w.run_until(3);
  // If the trigger at time 0 of the fight before were still remembered, 3 seconds would be less
  // than the cooldown of 45 and this call would be refused.
  EXPECT_TRUE(b->trigger());
}

TEST(buff_trigger, player_reset_resets_its_buffs)
{
  world_t w;
  pbuff_t* b = new pbuff_t(w.player, "x", 5, 45);
  w.run_until(1);
  ASSERT_TRUE(b->trigger());
  // The wheel and the clock are set back by hand instead of through next_fight, which would reset
  // the buffs itself and hide whether the player's reset reaches them.
  w.sim.flush_events();
  w.sim.current_time = 0;
  w.player->reset();
  EXPECT_EQ(b->stacks, 0);
  EXPECT_EQ(b->expiration, nullptr);
  EXPECT_EQ(b->last_trigger, pbuff_t::NEVER);
  // Each reset counts one iteration, the divisor that avg_triggers uses later.
  EXPECT_EQ(b->uptime->iterations, 1);
  EXPECT_TRUE(b->trigger());
}

// ---------------------------------------------------------------------------
// Expiry, refresh and cancel
// ---------------------------------------------------------------------------

TEST(buff_expiry, a_refresh_moves_the_single_expiration)
{
  world_t w;
  w.sim.log = 1;
  capture_trace(w.sim);
  pbuff_t* b = new pbuff_t(w.player, "x", 10, 0, 4711);
  w.run_until(1);
  ASSERT_TRUE(b->trigger());
  // Kept to compare with the event after the refresh: the buff must go on with the same event
  // object and not post a second one.
  buff_expiration_t* first = b->expiration;
  EXPECT_STREQ(first->name, "x_Expiration");
  EXPECT_EQ(first->aura_id, 4711);
  w.run_until(5);
  ASSERT_TRUE(b->trigger(2));
  EXPECT_EQ(b->expiration, first);
  // The event carries the number of the latest accepted trigger, 2 after this refresh.
  EXPECT_EQ(first->trigger_count, b->triggers);
  EXPECT_DOUBLE_EQ(b->expires_at, 15);

  // The first trigger alone would have ended the buff at 1 + 10 = 11. Still being up at 14.9 shows
  // that the refresh moved the end to 5 + 10 = 15.
  w.run_until(14.9);
  EXPECT_TRUE(b->is_up());
  EXPECT_EQ(b->stacks, 2);
  w.run_until(15.1);
  EXPECT_FALSE(b->is_up());
  EXPECT_EQ(b->expiration, nullptr);
  EXPECT_EQ(b->expires_at, 0);
  EXPECT_EQ(w.lines_with("tester gains x"), 1);
  EXPECT_EQ(w.lines_with("tester loses x"), 1);
}

TEST(buff_expiry, a_refresh_with_a_shorter_duration_ends_the_buff_sooner)
{
  world_t w;
  w.sim.log = 1;
  capture_trace(w.sim);
  pbuff_t* b = new pbuff_t(w.player, "x", 10);
  w.run_until(1);
  ASSERT_TRUE(b->trigger());
  w.run_until(2);
  // The refresh sets the end to 2 + 3 = 5, earlier than the 11 of the first trigger. A refresh
  // therefore replaces the remaining time and does not take the longer of the two.
  ASSERT_TRUE(b->trigger(1, 3));
  w.run_until(4.9);
  EXPECT_TRUE(b->is_up());
  EXPECT_NEAR(b->expiration_time(), 0.1, 1e-9);
  w.run_until(5.1);
  EXPECT_FALSE(b->is_up());
  // Runs past 11, when the first trigger would have ended the buff. A leftover event from it would
  // show as a second "loses" line.
  w.run_until(20);
  EXPECT_EQ(w.lines_with("tester gains x"), 1);
  EXPECT_EQ(w.lines_with("tester loses x"), 1);
}

TEST(buff_expiry, duration_zero_takes_the_default_and_a_zero_default_drops_at_once)
{
  struct row_t
  {
    // The triggers happen at time 1, so up_until is 1 plus the duration in force: 1 + 8 = 9 for
    // the default, 1 + 2 = 3 for a given duration.
    double default_duration, duration, up_until;
  };
  // clang-format off
  const row_t rows[] = {
    { 8, 0, 9 },
    { 8, 2, 3 },
    { 0, 0, 1.0000001 },  // the wheel's smallest delay
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(row.default_duration);
    world_t w;
    pbuff_t* b = new pbuff_t(w.player, "x", row.default_duration);
    w.run_until(1);
    ASSERT_TRUE(b->trigger(1, row.duration));
    // The margin is half of the smallest delay, 0.0000001, so that in the third row the buff can
    // be seen up before its end and down after it.
    w.run_until(row.up_until - 0.00000005);
    EXPECT_TRUE(b->is_up(true));
    w.run_until(row.up_until + 0.00000005);
    EXPECT_FALSE(b->is_up(true));
  }
}

TEST(buff_expiry, expiry_reports_runs_on_expire_and_moves_the_counter)
{
  world_t w;
  int effects = 0;
  expiries = 0;
  pbuff_t* b = new pbuff_t(w.player, "x", 10, 0, 0, 1.5);
  // The hook and the counter are attached before the first trigger, so the counter sees the buff
  // go up and come down in pairs.
  b->on_expire = count_expiry;
  b->counter = &effects;
  w.run_until(1);
  ASSERT_TRUE(b->trigger());
  EXPECT_EQ(effects, 1);
  w.run_until(2);
  ASSERT_TRUE(b->trigger());
  EXPECT_EQ(effects, 1);  // a refresh counts the buff once
  w.run_until(13);
  EXPECT_EQ(effects, 0);
  EXPECT_EQ(expiries, 1);
  // The expiry lowers the counted value but leaves the buff attached to it, so a later trigger
  // would count again.
  EXPECT_EQ(b->counter, &effects);
}

TEST(buff_expiry, cancel_ends_the_buff_and_drops_its_expiration)
{
  world_t w;
  w.sim.log = 1;
  capture_trace(w.sim);
  int effects = 0;
  pbuff_t* b = new pbuff_t(w.player, "x", 10);
  b->counter = &effects;
  w.run_until(1);
  ASSERT_TRUE(b->trigger());
  w.run_until(2);
  b->cancel();
  EXPECT_EQ(b->stacks, 0);
  EXPECT_EQ(b->expiration, nullptr);
  EXPECT_EQ(effects, 0);
  EXPECT_EQ(w.lines_with("tester loses x"), 1);

  // the dropped event must not end the next trigger early
  w.run_until(3);
  // This trigger runs until 3 + 10 = 13, while the cancelled one was due at 11. Being up at 12
  // proves that the old expiration no longer acts on the buff.
  ASSERT_TRUE(b->trigger());
  w.run_until(12);
  EXPECT_TRUE(b->is_up(true));
  w.run_until(14);
  EXPECT_FALSE(b->is_up(true));
  EXPECT_EQ(w.lines_with("tester loses x"), 2);

  b->cancel();  // a down buff reports nothing
  EXPECT_EQ(w.lines_with("tester loses x"), 2);
  EXPECT_EQ(effects, 0);
}

// A dismissed pet's buff ends with it and holds nothing of the dropped
// event: a later trigger starts the buff afresh and runs its whole length.
TEST(buff_expiry, a_dismissed_pets_buff_ends_and_triggers_afresh)
{
  world_t w;
  w.sim.log = 1;
  capture_trace(w.sim);
  pet_t* pet = new pet_t(&w.sim, w.player, "wolf");
  // The pet is woken by hand, as no summoning takes place here, and again before the trigger that
  // follows the dismissal.
  pet->sleeping = 0;
  pbuff_t* b = new pbuff_t(pet, "frenzy", 10);
  w.run_until(1);
  ASSERT_TRUE(b->trigger());
  w.run_until(2);
  pet->dismiss();
  EXPECT_EQ(b->stacks, 0);
  EXPECT_EQ(b->expiration, nullptr);

  w.run_until(12);  // the dropped event comes due and goes
  pet->sleeping = 0;
  // The second run lasts from 12 to 22, hence the looks at 21 and 23. It counts as a new start and
  // not as a refresh, which is why two "gains" lines are expected.
  ASSERT_TRUE(b->trigger());
  w.run_until(21);
  EXPECT_TRUE(b->is_up(true));
  w.run_until(23);
  EXPECT_FALSE(b->is_up(true));
  EXPECT_EQ(w.lines_with("gains frenzy"), 2);
}

TEST(buff_expiry, expiration_time_is_zero_down_time_left_up_and_one_when_due)
{
  world_t w;
  pbuff_t* b = new pbuff_t(w.player, "x", 10);
  EXPECT_EQ(b->expiration_time(), 0);
  w.run_until(1);
  ASSERT_TRUE(b->trigger());
  w.run_until(4);
  EXPECT_DOUBLE_EQ(b->expiration_time(), 7);
  w.run_until(11);  // due now; the expiry has not run yet
  EXPECT_TRUE(b->is_up(true));
  // At the due moment 11 - 11 leaves 0 seconds, but 0 is the answer for a buff that is down.
  // Answering 1 keeps a buff that is still up apart from one that is not.
  EXPECT_EQ(b->expiration_time(), 1);
}

// ---------------------------------------------------------------------------
// Stacks
// ---------------------------------------------------------------------------

TEST(buff_stacks, dec_buff_takes_whole_stacks_only)
{
  struct row_t
  {
    double stacks;  // 0: never triggered
    bool still_up;
    double left;
    // A call that takes a stack samples the record once, as up if stacks remain and as down if the
    // last one went. With half a stack or none there is nothing to take, and no sample is made.
    uint64_t up_samples, down_samples;
    int losses;
  };
  // clang-format off
  const row_t rows[] = {
    { 3, true, 2, 1, 0, 0 },
    { 1, false, 0, 0, 1, 1 },
    { 0.5, true, 0.5, 0, 0, 0 },
    { 0, false, 0, 0, 0, 0 },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(row.stacks);
    world_t w;
    w.sim.log = 1;
    capture_trace(w.sim);
    pbuff_t* b = new pbuff_t(w.player, "x", 10);
    w.run_until(1);
    if (row.stacks != 0)
    {
      ASSERT_TRUE(b->trigger(row.stacks));
    }
    // Traced: 3 stacks become 2 and the buff stays up; 1 becomes 0 and ends the buff with its
    // event and a "loses" line; 0.5 is less than a whole stack, so it is left alone and the buff
    // still answers up.
    EXPECT_EQ(b->dec_buff(), row.still_up);
    EXPECT_DOUBLE_EQ(b->stacks, row.left);
    EXPECT_EQ(b->uptime->up, row.up_samples);
    EXPECT_EQ(b->uptime->down, row.down_samples);
    EXPECT_EQ(w.lines_with("tester loses x"), row.losses);
    if (!row.still_up)
    {
      EXPECT_EQ(b->expiration, nullptr);
    }
  }
}

TEST(buff_stacks, a_trigger_sets_the_stacks_it_is_given)
{
  world_t w;
  pbuff_t* b = new pbuff_t(w.player, "x", 10);
  w.run_until(1);
  // A trigger replaces the stack count and does not add to it, so the caller works out the new
  // count and its cap: min(0 + 1, 2) = 1, then 2, then min(2 + 1, 2) = 2.
  ASSERT_TRUE(b->trigger(std::min(b->stacks + 1, 2.0)));
  w.run_until(2);
  ASSERT_TRUE(b->trigger(std::min(b->stacks + 1, 2.0)));
  w.run_until(3);
  ASSERT_TRUE(b->trigger(std::min(b->stacks + 1, 2.0)));
  EXPECT_EQ(b->stacks, 2);  // the caller's maximum
  EXPECT_TRUE(b->dec_buff(true));
  EXPECT_FALSE(b->dec_buff(true));
}

// ---------------------------------------------------------------------------
// Up-time
// ---------------------------------------------------------------------------

TEST(buff_uptime, queries_answer_the_value_and_sample_unless_asked_not_to)
{
  struct row_t
  {
    bool up, no_sample;
    bool is_up;
    // While the buff is down the answers are the neutral ones, 1 for a factor and 0 for a summand,
    // so a caller can use them without checking first.
    double mul, add;
    uint64_t up_samples, down_samples;  // after the three queries
  };
  // clang-format off
  const row_t rows[] = {
    { true, false, true, 1.25, 1.25, 3, 0 },
    { false, false, false, 1, 0, 0, 3 },
    { true, true, true, 1.25, 1.25, 0, 0 },
    { false, true, false, 1, 0, 0, 0 },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(testing::Message() << "up " << row.up << " no_sample " << row.no_sample);
    world_t w;
    pbuff_t* b = new pbuff_t(w.player, "x", 10, 0, 0, 1.25);
    w.run_until(1);
    if (row.up)
    {
      ASSERT_TRUE(b->trigger());
    }
    // Each of the three queries makes its own sample. A formula that asks more than once therefore
    // weighs more in the up-time share, unless it passes true.
    EXPECT_EQ(b->is_up(row.no_sample), row.is_up);
    EXPECT_DOUBLE_EQ(b->mul_value(row.no_sample), row.mul);
    EXPECT_DOUBLE_EQ(b->add_value(row.no_sample), row.add);
    EXPECT_EQ(b->uptime->up, row.up_samples);
    EXPECT_EQ(b->uptime->down, row.down_samples);
  }
}

TEST(buff_uptime, periods_add_up_in_simulated_seconds_without_the_open_one)
{
  world_t w;
  pbuff_t* b = new pbuff_t(w.player, "x", 3);
  EXPECT_EQ(b->uptime->percentage_time(), 0);  // never up
  w.run_until(2);
  ASSERT_TRUE(b->trigger());  // up 2 to 5
  w.run_until(8);
  ASSERT_TRUE(b->trigger(1, 2));  // up 8 to 10
  w.run_until(11);
  // Up 2 to 5 and 8 to 10 makes 3 + 2 = 5; down 0 to 2 and 5 to 8 makes 2 + 3 = 5. The second from
  // 10 to 11 is still open and stays out.
  EXPECT_DOUBLE_EQ(b->uptime->up_time, 5);
  EXPECT_DOUBLE_EQ(b->uptime->down_time, 5);
  EXPECT_DOUBLE_EQ(b->uptime->percentage_time(), 50);
  EXPECT_DOUBLE_EQ(b->uptime->avg_triggers(), 2);  // before any reset: the raw count

  // up when the fight ends: that last period is never booked
  ASSERT_TRUE(b->trigger(1, 100));
  // Going up at 11 closes the down period that began at 10: 5 + 1 = 6.
  EXPECT_DOUBLE_EQ(b->uptime->down_time, 6);
  w.run_until(20);
  w.next_fight();
  w.run_until(4);
  ASSERT_TRUE(b->trigger());  // the new fight's first 4 s count as down
  EXPECT_DOUBLE_EQ(b->uptime->up_time, 5);
  EXPECT_DOUBLE_EQ(b->uptime->down_time, 10);
  EXPECT_EQ(b->uptime->iterations, 1);
  // Triggers survive the reset: 2 in the first part, 1 at the time 11 and 1 in the new fight make
  // 4, divided by 1 iteration.
  EXPECT_DOUBLE_EQ(b->uptime->avg_triggers(), 4);
}

// ---------------------------------------------------------------------------
// Reaction time and lasting through a cast
// ---------------------------------------------------------------------------

TEST(buff_reaction, terms_need_the_buff_up_seen_long_enough_and_lasting)
{
  world_t w;
  w.sim.reaction_time = 0.5;
  pbuff_t* b = new pbuff_t(w.player, "x", 4);
  EXPECT_FALSE(b->may_react());
  // Being down refuses even a cast of no length.
  EXPECT_FALSE(b->lasts_through(0));
  w.run_until(1);
  ASSERT_TRUE(b->trigger());  // up until 5

  struct row_t
  {
    double time, execute_time;
    bool reacts, lasts;
  };
  // clang-format off
  const row_t rows[] = {
    { 1.4, 2, false, true },
    { 1.5, 2, false, true },  // seen for exactly the reaction time: not yet
    { 1.6, 2, true, true },
    { 3.5, 1.5, true, true },
    { 3.5, 1.6, true, false },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(testing::Message() << row.time << " " << row.execute_time);
    // The rows share one world and its clock, so their times must not fall. The end is at 5: 3.5 +
    // 1.5 = 5 still lasts, 3.5 + 1.6 = 5.1 does not.
    w.run_until(row.time);
    EXPECT_EQ(b->may_react(), row.reacts);
    EXPECT_EQ(b->lasts_through(row.execute_time), row.lasts);
  }
  w.run_until(6);
  EXPECT_FALSE(b->may_react());
}

// ---------------------------------------------------------------------------
// The buff list
// ---------------------------------------------------------------------------

TEST(buff_list, finds_the_latest_buff_of_a_name_in_option_form)
{
  world_t w;
  pbuff_t* first = new pbuff_t(w.player, "Molten Core", 10);
  pbuff_t* second = new pbuff_t(w.player, "molten_core", 10);
  pbuff_t* other = new pbuff_t(w.player, "pyroclasm", 10);
  buff_list_t& list = w.player->buff_list;
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.head, other);
  // Names are compared in their option form, so "Molten Core", "molten_core" and "MOLTEN CORE" are
  // one name. New buffs go to the head of the list, and the search stops at the first match, the
  // one made last.
  EXPECT_EQ(list.find_buff("MOLTEN CORE"), second);
  EXPECT_EQ(list.find_buff("pyroclasm"), other);
  EXPECT_EQ(list.find_buff("backdraft"), nullptr);
  EXPECT_NE(first, second);

  // False has two meanings here: the buff exists but is down, or there is no buff of that name.
  EXPECT_FALSE(list.chk_buff("pyroclasm"));
  w.run_until(1);
  ASSERT_TRUE(other->trigger());
  EXPECT_TRUE(list.chk_buff("pyroclasm"));
  EXPECT_FALSE(list.chk_buff("backdraft"));
}

TEST(buff_list, every_buff_gets_its_own_record_in_name_order)
{
  world_t w;
  uptime_t* plain = w.player->get_uptime("x");
  w.player->get_uptime("w");
  w.player->get_uptime("y");
  pbuff_t* a = new pbuff_t(w.player, "x", 10);
  pbuff_t* b = new pbuff_t(w.player, "x", 10);
  EXPECT_NE(a->uptime, b->uptime);

  std::vector<uptime_t*> order;
  // Takes just the names from "w" to "y", so that further records of the player outside this range
  // would not disturb the comparison.
  for (uptime_t* u = w.player->uptime_list; u; u = u->next)
    if (u->name >= "w" && u->name <= "y")
      order.push_back(u);
  // each new record goes in front of its namesakes
  EXPECT_EQ(order, (std::vector<uptime_t*> { w.player->get_uptime("w"), b->uptime, a->uptime, plain,
                                             w.player->get_uptime("y") }));
}

// ---------------------------------------------------------------------------
// Merging worker results
// ---------------------------------------------------------------------------

TEST(buff_merge, a_buff_record_adds_all_six_counts)
{
  buff_uptime_t into("x"), from("x");
  from.up = 3;
  from.down = 1;
  from.up_time = 2.5;
  from.down_time = 7.5;
  from.triggers = 4;
  from.iterations = 2;
  into.merge(from);
  into.merge(from);
  EXPECT_EQ(into.up, 6u);
  EXPECT_EQ(into.down, 2u);
  EXPECT_DOUBLE_EQ(into.up_time, 5);
  EXPECT_DOUBLE_EQ(into.down_time, 15);
  EXPECT_EQ(into.triggers, 8);
  EXPECT_EQ(into.iterations, 4);
  // The shares come from the merged sums and not from an average of shares: 5 / (5 + 15) = 25
  // percent, and 8 triggers / 4 iterations = 2.
  EXPECT_DOUBLE_EQ(into.percentage_time(), 25);
  EXPECT_DOUBLE_EQ(into.avg_triggers(), 2);

  // A plain record has samples but no triggers, so merging it changes the samples alone: 6 + 5 =
  // 11.
  uptime_t plain("x");
  plain.up = 5;
  into.merge(plain);
  EXPECT_EQ(into.up, 11u);
  EXPECT_EQ(into.triggers, 8);
}

TEST(buff_merge, records_of_one_name_pair_by_position_and_never_fold)
{
  world_t main, worker;
  pbuff_t* main_a = new pbuff_t(main.player, "x", 10);
  pbuff_t* main_b = new pbuff_t(main.player, "x", 10);
  pbuff_t* worker_a = new pbuff_t(worker.player, "x", 10);
  pbuff_t* worker_b = new pbuff_t(worker.player, "x", 10);
  worker_a->uptime->triggers = 1;
  worker_b->uptime->triggers = 20;
  main_a->uptime->triggers = 100;
  worker.player->get_uptime("stunned")->up = 7;

  // Both lists hold b before a, as new records go in front. The pairs are b with b, 0 + 20, and a
  // with a, 100 + 1. Merging both into the first record of the name would give 21 there.
  merge_uptimes(main.player->uptime_list, worker.player->uptime_list);
  EXPECT_EQ(main_a->uptime->triggers, 101);
  EXPECT_EQ(main_b->uptime->triggers, 20);
  EXPECT_EQ(main.player->get_uptime("stunned")->up, 7u);  // made where missing
}

TEST(buff_merge, a_missing_record_is_made_of_the_same_kind_after_its_namesakes)
{
  world_t main, worker;
  pbuff_t* main_a = new pbuff_t(main.player, "x", 10);
  new pbuff_t(worker.player, "x", 10);
  pbuff_t* worker_b = new pbuff_t(worker.player, "x", 10);  // first in the worker's list
  worker_b->uptime->down_time = 3;

  // The worker's b meets main's single record and brings its 3 seconds. The worker's a finds no
  // partner, so a new record is placed behind main_a's.
  merge_uptimes(main.player->uptime_list, worker.player->uptime_list);
  EXPECT_DOUBLE_EQ(main_a->uptime->down_time, 3);
  uptime_t* made = main_a->uptime->next;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "x");
  // The new record must be of the buff kind, since a plain one has no place for triggers, times
  // and iterations.
  EXPECT_NE(dynamic_cast<buff_uptime_t*>(made), nullptr);
}
