// Limits that keep extreme option values from costing all the memory or
// leaving the wheel without an event to take: the wheel's size, the
// times it can count in slots, the resource timeline and the per-iteration
// results.  Found by fuzzing and by sweeping every option with extreme
// numbers.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
struct order_t
{
  std::vector<double> times;
};

struct timed_event_t : public event_t
{
  order_t* order;
  timed_event_t(sim_t* sim, order_t* o, double delay) : event_t(sim, nullptr, "timed"), order(o)
  {
    sim->add_event(this, delay);
  }
  void execute() override { order->times.push_back(sim->current_time); }
};

// Takes every event the way the fight loop does; false when the wheel
// still claims events after `limit` takes.
bool drain(sim_t& sim, int limit = 1000)
{
  for (int taken = 0; taken < limit; taken++)
  {
    event_t* e = sim.next_event();
    if (!e)
      return true;
    run_event(sim, e);
  }
  return false;
}

// A mage built through the options and initialised, as a run builds it.
struct built_t
{
  sim_t sim;
  player_t* mage = nullptr;
  explicit built_t(const std::vector<std::string>& words)
  {
    for (std::string word : words)
      EXPECT_TRUE(option_t::parse_line(&sim, word.data())) << word;
    mage = sim.find_player("M");
    sim.init();
  }
};
}  // namespace

TEST(hardening, a_wheel_asked_for_billions_of_slots_keeps_to_a_million)
{
  const std::pair<int, double> cases[] = {
    { 2000000000, 10 },  // once 8 GiB of slots
    { 600, 1e300 },      // more slots than an integer counts
    { 2000000000, 2000000000 },
  };
  for (auto [seconds, granularity] : cases)
  {
    sim_t sim;
    sim.wheel_seconds = seconds;
    sim.wheel_granularity = granularity;
    sim.size_wheel();
    EXPECT_EQ(sim.wheel_slots(), 1 << 20) << seconds << " " << granularity;
  }
}

TEST(hardening, a_granularity_that_is_no_number_takes_the_default)
{
  sim_t sim;
  sim.wheel_granularity = std::nan("");
  sim.size_wheel();
  EXPECT_EQ(sim.wheel_granularity, 10);
  EXPECT_EQ(sim.wheel_slots(), 8192);
}

TEST(hardening, events_keep_their_order_however_fine_the_slots)
{
  // with 1e300 slots per second every time is beyond counting in slots
  for (double granularity : { 10.0, 1e300 })
  {
    sim_t sim;
    sim.wheel_granularity = granularity;
    sim.size_wheel();
    order_t order;
    for (double delay : { 3.0, 1.0, 2.0, 1e6, 0.5 })
      new (&sim) timed_event_t(&sim, &order, delay);
    ASSERT_TRUE(drain(sim)) << granularity;
    EXPECT_EQ(order.times, (std::vector<double> { 0.5, 1.0, 2.0, 3.0, 1e6 })) << granularity;
  }
}

TEST(hardening, an_event_at_an_endless_time_is_still_taken_from_an_empty_wheel)
{
  sim_t sim;
  sim.size_wheel();
  order_t order;
  new (&sim) timed_event_t(&sim, &order, 1.0);
  new (&sim) timed_event_t(&sim, &order, HUGE_VAL);
  ASSERT_TRUE(drain(sim));
  ASSERT_EQ(order.times.size(), 2u);
  EXPECT_EQ(order.times[0], 1.0);
  EXPECT_EQ(order.times[1], HUGE_VAL);
}

TEST(hardening, the_resource_timeline_of_a_long_fight_starts_at_two_days)
{
  const std::pair<const char*, size_t> cases[] = {
    { "max_time=300", 600 },
    { "max_time=1000000000", 2 * 86400 },  // once 16 GB before the first fight
    { "max_time=3000000000", 2 * 86400 },  // beyond an int
    { "max_time=0.5", 1 },
  };
  for (auto [option, length] : cases)
  {
    built_t b({ option, "target_health=1000", "mage=M", "actions=wait" });
    EXPECT_EQ(b.mage->timeline_resource.size(), length) << option;
  }
}

TEST(hardening, results_of_a_billion_iterations_grow_as_the_fights_end)
{
  built_t b({ "iterations=1000000000", "max_time=10", "mage=M", "actions=wait" });
  // a million entries at first, not the 8 GB a billion would take
  EXPECT_EQ(b.mage->iteration_dps.size(), 1000000u);
  b.sim.current_iteration = 1500000;
  b.mage->last_action_time = 2;
  b.mage->iteration_dmg = 10;
  b.mage->combat_end();
  ASSERT_EQ(b.mage->iteration_dps.size(), 1500001u);
  EXPECT_EQ(b.mage->iteration_dps[1500000], 5);
  EXPECT_EQ(b.mage->iteration_dps[1499999], 0);
}

TEST(hardening, a_fight_whose_pending_events_pile_up_stops_as_a_runaway)
{
  // each one posts two more: the events pending double every second
  struct doubling_t : public event_t
  {
    doubling_t(sim_t* s) : event_t(s, nullptr, "Doubling") { s->add_event(this, 1); }
    void execute() override
    {
      new (sim) doubling_t(sim);
      new (sim) doubling_t(sim);
    }
  };
  built_t b({ "max_time=100", "mage=M", "actions=wait" });
  b.sim.runaway_pending = 1000;
  new (&b.sim) doubling_t(&b.sim);
  testing::internal::CaptureStdout();
  EXPECT_THROW(b.sim.combat(0), run_stop_t);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "quillbex: Iteration 0 passed 1000 pending events without ending (last event: "
                 "Doubling).\n");
  EXPECT_LE(b.sim.events_remaining, 1002);
}

TEST(hardening, the_runaway_guard_stops_at_the_simulations_own_limit)
{
  // a regeneration period below 0 posts every tick at once: the clock never
  // moves (no option can set one; the guard is the net for such faults)
  built_t b({ "max_time=10", "mage=M", "actions=wait" });
  b.sim.regen_periodicity = -5;
  b.sim.runaway_events = 1000;
  captured_t stopped = capture_stop([&] { b.sim.combat(0); });
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out,
            "quillbex: Iteration 0 passed 1000 events without ending (last event: Regen Event).\n");
  EXPECT_EQ(b.sim.events_processed, 1001);
}
