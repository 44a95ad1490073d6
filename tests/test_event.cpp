// The event wheel and its pool: posting, taking, lazy rescheduling,
// cancelling, flushing and the overflow beyond the wheel's span.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <set>
#include <unordered_map>

namespace
{
// Records the order and time at which events run.
struct trace_t
{
  std::vector<std::pair<std::string, double>> runs;
};

struct probe_event_t : public event_t
{
  trace_t* trace;
  probe_event_t(sim_t* sim, trace_t* t, const char* n, double delay, player_t* p = nullptr)
    : event_t(sim, p, n), trace(t)
  {
    sim->add_event(this, delay);
  }
  void execute() override { trace->runs.emplace_back(name, sim->current_time); }
};

// Takes events the way the fight loop does, until the wheel is empty.
void drain(sim_t& sim)
{
  while (event_t* e = sim.next_event())
  {
    ASSERT_GE(e->time, sim.current_time) << "the clock moved backwards at " << e->name;
    run_event(sim, e);
  }
}

std::vector<std::string> names(const trace_t& t)
{
  std::vector<std::string> n;
  for (auto& r : t.runs)
    n.push_back(r.first);
  return n;
}

struct wheel_test : public ::testing::Test
{
  sim_t sim;
  trace_t trace;
  void SetUp() override { sim.size_wheel(); }
};

}  // namespace

TEST_F(wheel_test, default_wheel_has_8192_slots)
{
  EXPECT_EQ(sim.wheel_slots(), 8192);
  EXPECT_EQ(sim.wheel_seconds, 600);
  EXPECT_DOUBLE_EQ(sim.wheel_granularity, 10);
}

TEST_F(wheel_test, wheel_runs_same_time_events_last_posted_first)
{
  new (&sim) probe_event_t(&sim, &trace, "first", 0);
  new (&sim) probe_event_t(&sim, &trace, "second", -3);  // a negative delay behaves like 0
  new (&sim) probe_event_t(&sim, &trace, "third", 0);
  drain(sim);
  EXPECT_EQ(names(trace), (std::vector<std::string> { "third", "second", "first" }));
  for (auto& r : trace.runs)
    EXPECT_DOUBLE_EQ(r.second, 0.0000001);
}

TEST_F(wheel_test, wheel_runs_events_of_one_slot_in_time_order)
{
  // all three fall into slot 10 at 10 slots per second
  new (&sim) probe_event_t(&sim, &trace, "b", 1.05);
  new (&sim) probe_event_t(&sim, &trace, "c", 1.09);
  new (&sim) probe_event_t(&sim, &trace, "a", 1.01);
  new (&sim) probe_event_t(&sim, &trace, "later", 2.5);
  drain(sim);
  EXPECT_EQ(names(trace), (std::vector<std::string> { "a", "b", "c", "later" }));
}

TEST_F(wheel_test, events_beyond_the_span_run_at_their_own_time_after_earlier_ones)
{
  // the span is 819.2 s; the reach of the slots is 819.1 s
  new (&sim) probe_event_t(&sim, &trace, "far", 819.15);
  new (&sim) probe_event_t(&sim, &trace, "very_far", 2000.0);
  new (&sim) probe_event_t(&sim, &trace, "near", 0.05);
  new (&sim) probe_event_t(&sim, &trace, "almost_far", 819.0);
  new (&sim) probe_event_t(&sim, &trace, "same_time_as_far", 819.15);
  drain(sim);
  EXPECT_EQ(names(trace), (std::vector<std::string> { "near", "almost_far", "same_time_as_far",
                                                      "far", "very_far" }));
  EXPECT_DOUBLE_EQ(trace.runs.back().second, 2000.0);
}

TEST_F(wheel_test, the_slots_reach_one_slot_short_of_the_span)
{
  // From 0.15 s the slots reach 819.1 s ahead: an event due later would
  // share slot 1 with the current lap and run before one due at 1.15 s.
  sim.current_time = 0.15;
  new (&sim) probe_event_t(&sim, &trace, "near", 1.0);
  new (&sim) probe_event_t(&sim, &trace, "within_reach", 819.04);
  ASSERT_TRUE(sim.overflow_events().empty()) << "an event within the reach goes into its slot";
  new (&sim) probe_event_t(&sim, &trace, "beyond_reach", 819.16);
  std::vector<event_t*> beyond = sim.overflow_events();
  ASSERT_EQ(beyond.size(), 1u);
  EXPECT_STREQ(beyond[0]->name, "beyond_reach");
  drain(sim);
  EXPECT_EQ(names(trace), (std::vector<std::string> { "near", "within_reach", "beyond_reach" }));
  EXPECT_DOUBLE_EQ(trace.runs.back().second, 0.15 + 819.16);
}

TEST_F(wheel_test, an_event_posted_later_but_due_earlier_overtakes_an_overflow_event)
{
  struct poster_t : public event_t
  {
    trace_t* trace;
    poster_t(sim_t* s, trace_t* t) : event_t(s, nullptr, "poster"), trace(t)
    {
      s->add_event(this, 500);
    }
    void execute() override
    {
      trace->runs.emplace_back(name, sim->current_time);
      new (sim) probe_event_t(sim, trace, "from_poster", 600);  // due at 1100 s
    }
  };
  new (&sim) probe_event_t(&sim, &trace, "overflow", 1200);
  new (&sim) poster_t(&sim, &trace);
  drain(sim);
  EXPECT_EQ(names(trace), (std::vector<std::string> { "poster", "from_poster", "overflow" }));
}

TEST_F(wheel_test, lazy_reschedule_moves_later_but_never_earlier)
{
  event_t* later = new (&sim) probe_event_t(&sim, &trace, "later", 10);
  event_t* earlier = new (&sim) probe_event_t(&sim, &trace, "earlier", 10);
  int old_id = later->id;
  later->reschedule(15);
  earlier->reschedule(5);
  drain(sim);
  ASSERT_EQ(trace.runs.size(), 2u);
  EXPECT_EQ(trace.runs[0], std::make_pair(std::string("earlier"), 10.0));
  EXPECT_EQ(trace.runs[1], std::make_pair(std::string("later"), 15.0));
  EXPECT_GT(sim.id, old_id);  // the re-post took a new id
}

TEST_F(wheel_test, cancel_events_flags_only_that_players_events)
{
  // the simulation owns and deletes its players
  player_t* bob = new test_player_t(&sim, "bob");
  player_t* ann = new test_player_t(&sim, "ann");
  event_t* bobs = new (&sim) probe_event_t(&sim, &trace, "bobs", 1, bob);
  event_t* anns = new (&sim) probe_event_t(&sim, &trace, "anns", 1, ann);
  event_t* nobodys = new (&sim) probe_event_t(&sim, &trace, "nobodys", 1);
  event_t* bobs_far = new (&sim) probe_event_t(&sim, &trace, "bobs_far", 1000, bob);
  sim.cancel_events(bob);
  EXPECT_TRUE(bobs->canceled);
  EXPECT_TRUE(bobs_far->canceled);
  EXPECT_FALSE(anns->canceled);
  EXPECT_FALSE(nobodys->canceled);
  drain(sim);
  EXPECT_EQ(names(trace), (std::vector<std::string> { "nobodys", "anns" }));
}

// A player stunned again and again loses its ready event each time and gets
// a new one due a little later: the canceled ones leave the slot once a post
// has a long walk past them, so the slot never piles up and no post walks a
// pile.
TEST_F(wheel_test, a_canceled_event_is_walked_past_once)
{
  event_t* ready = nullptr;
  for (int i = 0; i < 100000; i++)
  {
    if (ready)
      ready->canceled = 1;
    ready = new (&sim) probe_event_t(&sim, &trace, "ready", 1.5 + i * 1e-9);
  }
  // at most a short walk's worth stays in the slot
  EXPECT_LE(sim.events_in_slot(15), 20);
  EXPECT_EQ(sim.events_remaining, 100000);
  // the canceled ones still come up at their time, each as one event
  drain(sim);
  EXPECT_EQ(names(trace), (std::vector<std::string> { "ready" }));
  EXPECT_EQ(sim.events_processed, 100000);
}

// Any mix of posts near and beyond the span, cancels and takes: events come
// up by time, the last posted first among equal times, canceled ones among
// them in their place, and the clock never moves backwards.
TEST_F(wheel_test, events_come_up_in_order_whatever_is_canceled)
{
  struct marker_t : public event_t
  {
    marker_t(sim_t* s, double delay) : event_t(s, nullptr, "marker") { s->add_event(this, delay); }
    void execute() override {}
  };
  auto first_taken = [](const std::pair<double, int>& a, const std::pair<double, int>& b) {
    return a.first < b.first || (a.first == b.first && a.second > b.second);
  };
  std::set<std::pair<double, int>, decltype(first_taken)> expected(first_taken);
  std::vector<event_t*> pending;
  std::unordered_map<int, size_t> place;  // by id, in pending
  const double delays[] = { 0, 1e-7, 0.05, 0.1, 0.15, 1, 1, 2.5, 819, 819.15, 900, 2000 };
  runtime_rng_t rng;
  rng.srand(7);

  // false once an event comes up out of order
  auto take = [&] {
    event_t* e = sim.next_event();
    EXPECT_NE(e, nullptr);
    if (!e)
      return false;
    EXPECT_EQ(std::make_pair(e->time, e->id), *expected.begin());
    if (std::make_pair(e->time, e->id) != *expected.begin())
      return false;
    expected.erase(expected.begin());
    sim.current_time = e->time;
    size_t at = place[e->id];
    pending[at] = pending.back();
    place[pending[at]->id] = at;
    pending.pop_back();
    place.erase(e->id);
    delete e;
    return true;
  };
  for (int step = 0; step < 20000; step++)
  {
    int roll = rng.rand() % 10;
    if (roll < 5)
    {
      event_t* e = new (&sim) marker_t(&sim, delays[rng.rand() % 12]);
      expected.insert({ e->time, e->id });
      place[e->id] = pending.size();
      pending.push_back(e);
    }
    else if (roll < 8 && !pending.empty())
      pending[rng.rand() % pending.size()]->canceled = 1;
    else if (!pending.empty() && !take())
      return;
    // now and then down to the last few, far or canceled, events
    if (step % 500 == 499)
      while (pending.size() > 3)
        if (!take())
          return;
  }
  while (!pending.empty())
    if (!take())
      return;
  EXPECT_EQ(sim.next_event(), nullptr);
}

TEST_F(wheel_test, flush_empties_the_wheel_and_restarts_ids)
{
  new (&sim) probe_event_t(&sim, &trace, "a", 3);
  new (&sim) probe_event_t(&sim, &trace, "b", 5000);
  sim.flush_events();
  EXPECT_EQ(sim.events_remaining, 0);
  EXPECT_EQ(sim.id, 0);
  EXPECT_EQ(sim.next_event(), nullptr);
  event_t* e = new (&sim) probe_event_t(&sim, &trace, "c", 1);
  EXPECT_EQ(e->id, 1);
  drain(sim);
  EXPECT_EQ(names(trace), (std::vector<std::string> { "c" }));
}

TEST_F(wheel_test, pool_requests_no_memory_once_it_holds_the_peak)
{
  for (int round = 0; round < 3; round++)
  {
    for (int i = 0; i < 50; i++)
      new (&sim) probe_event_t(&sim, &trace, "e", 1 + i * 0.3);
    drain(sim);
    EXPECT_EQ(sim.pool_blocks(), 50) << "round " << round;
  }
  EXPECT_EQ(sim.max_events_remaining, 50);
}

TEST(event_pool, a_deleted_block_serves_the_next_allocation)
{
  sim_t sim;
  trace_t trace;
  event_t* a = new (&sim) probe_event_t(&sim, &trace, "a", 1);
  sim.flush_events();
  event_t* b = new (&sim) probe_event_t(&sim, &trace, "b", 1);
  EXPECT_EQ((void*)a, (void*)b);
}

// ---------------------------------------------------------------------------
// Timed effects
// ---------------------------------------------------------------------------

namespace
{
// When each undo ran and the amount it was given, and its last source.
std::vector<std::pair<double, double>> undos;
void* undo_source = nullptr;

void record_undo(expiration_t& e)
{
  undos.emplace_back(e.sim->current_time, e.amount);
  undo_source = e.source;
}

const effect_t probe_effect = { "Probe Expiration", 10, record_undo };

struct effect_test : public wheel_test
{
  event_t* slot = nullptr;
  void SetUp() override
  {
    wheel_test::SetUp();
    undos.clear();
  }
};
}  // namespace

// A later end moves the pending event; an earlier one cancels it and posts
// anew, so the effect never outlives its newest length.  Either way the undo
// runs once, with the amount and source it was posted with.
TEST_F(effect_test, refresh_moves_a_later_end_and_reposts_an_earlier_one)
{
  struct row_t
  {
    double refresh_at, duration, ends_at;
  };
  const row_t rows[] = {
    { 4, 10, 14 },  // later: moved
    { 4, 6, 10 },   // the same moment: stays
    { 4, 2, 6 },    // earlier: canceled and posted anew
    { 0, 1, 1 },    // earlier at once
  };
  for (const row_t& r : rows)
  {
    sim.flush_events();
    sim.current_time = 0;
    undos.clear();
    undo_source = nullptr;
    probe_effect.post(&sim, nullptr, slot, 250, &trace);
    run_until(sim, r.refresh_at);
    ASSERT_TRUE(expiration_t::refresh(slot, r.duration)) << r.duration;
    EXPECT_DOUBLE_EQ(expiration_t::remains(slot), r.ends_at - r.refresh_at) << r.duration;
    EXPECT_STREQ(slot->name, "Probe Expiration");
    run_until(sim, 100);
    EXPECT_EQ(undos, (std::vector<std::pair<double, double>> { { r.ends_at, 250 } })) << r.duration;
    EXPECT_EQ(undo_source, &trace) << r.duration;
    EXPECT_EQ(slot, nullptr);
  }
  EXPECT_FALSE(probe_effect.refresh(slot));  // nothing pending: the caller starts it
}

// Whatever ends it, the slot never keeps an event that is gone.
TEST_F(effect_test, slot_empties_when_the_effect_fires_ends_early_or_is_flushed)
{
  probe_effect.post(&sim, nullptr, slot);
  run_until(sim, 11);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(undos.size(), 1u);

  probe_effect.post(&sim, nullptr, slot);
  run_until(sim, 13);
  expiration_t::end_early(slot);
  EXPECT_EQ(slot, nullptr);
  ASSERT_EQ(undos.size(), 2u);
  EXPECT_EQ(undos[1].first, 13);
  run_until(sim, 40);
  EXPECT_EQ(undos.size(), 2u);  // the dropped event never runs
  expiration_t::end_early(slot);
  EXPECT_EQ(undos.size(), 2u);

  probe_effect.post(&sim, nullptr, slot);
  sim.flush_events();
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(undos.size(), 2u);
  EXPECT_EQ(expiration_t::remains(slot), 0);
}
