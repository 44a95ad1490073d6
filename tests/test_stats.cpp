// The player's named records (gains, procs, up-times, action statistics and
// random streams): find-or-create order, the stream kinds, the fixed sets of
// the initialisation chain, and the booking, merge and analysis of action
// statistics.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>

namespace
{
// Minimum that a result slot holds until its first booking. The tests compare it exactly, so it
// must equal the library's starting value bit for bit.
constexpr double NO_MIN = 3.4028234663852886e38;

// A simulation with its two shared streams, as its initialisation makes them.
struct stats_fixture : public testing::Test
{
  sim_t sim;
  test_player_t* player;

  stats_fixture()
  {
    // get_rng hands out these two pointers for the shared kinds, so the tests compare against them
    // by address.
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    sim.deterministic_rng = rng_t::create(&sim, "global_deterministic", RNG_KIND_SFMT);
    player = new test_player_t(&sim, "ann");
  }

  // Books one result at the given clock.
  void add_at(stats_t* s, double now, double amount, int dmg_type, int result, double time)
  {
    // add takes no clock argument and reads the simulation's current time, so the clock is set
    // first. The time parameter is the duration of the execution or tick, not the moment it
    // happens.
    sim.current_time = now;
    s->add(amount, dmg_type, result, time);
  }
};

// Follows the next pointers until null, so the names come out in list order and an empty list
// gives an empty vector. Comparing the result therefore checks order as well as content.
template <typename record_t>
std::vector<std::string> names_of(const record_t* list)
{
  std::vector<std::string> names;
  for (const record_t* r = list; r; r = r->next)
    names.push_back(r->name);
  return names;
}

// Runs the same find-or-create checks on one of the player's lists.
template <typename record_t, typename get_t>
void check_find_or_create(record_t* const& list, get_t get)
{
  // The order of requests makes each insertion different: "b" enters an empty list, "a" goes
  // before the head, and "ab" lands between the two.
  record_t* b = get("b");
  record_t* a = get("a");
  record_t* ab = get("ab");
  EXPECT_EQ(get("b"), b);
  EXPECT_EQ(get("a"), a);
  // "a" is a prefix of "ab", so a lookup that compared just the shorter length would wrongly
  // return the same record.
  EXPECT_NE(a, ab);
  get("mana");
  get("Mana");
  // The literal is split because a hex escape takes as many hex digits as follow it. Joined up,
  // the "c" of "clair" would be read as part of the second escape.
  const char* eclair = "\xc3\xa9"
                       "clair";  // bytes of 0x80 and above sort after every ASCII letter
  get(eclair);
  get("z");
  get("");
  // Byte order puts the empty name first, "Mana" (M is 77) before "a" (97), a prefix before the
  // longer name, and the byte 0xc3 (195) after "z" (122). Comparing as signed characters would
  // move that last name to the front.
  std::vector<std::string> expected = { "", "Mana", "a", "ab", "b", "mana", "z", eclair };
  EXPECT_EQ(names_of(list), expected);
  EXPECT_EQ(get("ab"), ab);
  // The repeated lookup above must not have inserted a second "ab".
  EXPECT_EQ(names_of(list).size(), expected.size());
}
}  // namespace

// ---------------------------------------------------------------------------
// Find or create
// ---------------------------------------------------------------------------

TEST_F(stats_fixture, every_list_keeps_ascending_byte_order_and_lists_a_name_once)
{
  {
    SCOPED_TRACE("gains");
    // The helper takes the list head by reference, because insertions before the first record
    // change the head. A copy taken at the call would still hold the old one. The list must also
    // start empty, since the helper expects exactly its own eight names.
    check_find_or_create(player->gain_list, [&](const char* n) { return player->get_gain(n); });
  }
  {
    SCOPED_TRACE("procs");
    check_find_or_create(player->proc_list, [&](const char* n) { return player->get_proc(n); });
  }
  {
    SCOPED_TRACE("uptimes");
    check_find_or_create(player->uptime_list, [&](const char* n) { return player->get_uptime(n); });
  }
  {
    SCOPED_TRACE("stats");
    check_find_or_create(player->stats_list, [&](const char* n) { return player->get_stats(n); });
  }
  {
    SCOPED_TRACE("target uptimes");
    // The target keeps its own list, so the names already given to the player's up-times must be
    // created here afresh.
    check_find_or_create(sim.target->uptime_list,
                         [&](const char* n) { return sim.target->get_uptime(n); });
  }
}

TEST_F(stats_fixture, new_records_start_at_zero_and_stats_come_initialised)
{
  gain_t* g = player->get_gain("mana_potion");
  EXPECT_EQ(g->actual, 0);
  EXPECT_EQ(g->overflow, 0);
  EXPECT_EQ(g->id, 0);
  proc_t* p = player->get_proc("clearcasting");
  EXPECT_EQ(p->count, 0);
  EXPECT_EQ(p->frequency, 0);
  uptime_t* u = player->get_uptime("moving");
  EXPECT_EQ(u->up, 0u);
  EXPECT_EQ(u->down, 0u);

  stats_t* s = player->get_stats("fireball");
  EXPECT_TRUE(s->initialized);
  EXPECT_EQ(s->sim, &sim);
  EXPECT_EQ(s->player, player);
  // -1 marks that no execution has been seen yet; reset returns to the same value.
  EXPECT_EQ(s->last_execute, -1);
  for (int r = 0; r < RESULT_MAX; r++)
  {
    EXPECT_EQ(s->execute_results[r].count, 0);
    // The minimum starts very high and the maximum at 0, so the first positive amount booked
    // replaces both.
    EXPECT_EQ(s->execute_results[r].min, NO_MIN);
    EXPECT_EQ(s->tick_results[r].min, NO_MIN);
    EXPECT_EQ(s->tick_results[r].max, 0);
  }
}

TEST_F(stats_fixture, uptime_percentage_counts_samples)
{
  uptime_t* u = player->get_uptime("moving");
  // With no samples there is nothing to divide by, and the result must be 0 rather than NaN.
  EXPECT_EQ(u->percentage(), 0);
  for (bool up : { true, true, false, true })
    u->update(up);
  // Three of the four samples are up, and 3 / 4 gives 75 percent.
  EXPECT_DOUBLE_EQ(u->percentage(), 75);
  uptime_t* never = player->get_uptime("stunned");
  never->update(false);
  EXPECT_EQ(never->percentage(), 0);
}

// ---------------------------------------------------------------------------
// Random streams
// ---------------------------------------------------------------------------

TEST_F(stats_fixture, without_smooth_rng_every_kind_gets_the_global_stream)
{
  for (int kind = 0; kind < RNG_KIND_MAX; kind++)
    EXPECT_EQ(player->get_rng("fireball", kind), sim.rng) << "kind " << kind;
  // Handing out the shared stream must not create a list entry for the requested name.
  EXPECT_EQ(player->rng_list, nullptr);
}

TEST_F(stats_fixture, with_smooth_rng_kinds_one_and_two_get_the_simulation_streams)
{
  // The option is read when a stream is requested, so it has to be set before the first get_rng
  // call.
  sim.smooth_rng = 1;
  EXPECT_EQ(player->get_rng("fireball", RNG_KIND_GLOBAL), sim.rng);
  EXPECT_EQ(player->get_rng("fireball", RNG_KIND_DETERMINISTIC), sim.deterministic_rng);
  EXPECT_EQ(player->rng_list, nullptr);
}

TEST_F(stats_fixture, with_smooth_rng_a_name_keeps_the_stream_its_first_request_made)
{
  sim.smooth_rng = 1;
  const struct
  {
    // The kind asked for and the kind the made stream reports. Default and cyclic both become
    // phase shift and distributed becomes distance bands, while the other rows keep the kind
    // requested.
    int kind, made_as;
  } rows[] = {
    { RNG_KIND_DEFAULT, RNG_KIND_PHASE_SHIFT },
    { RNG_KIND_CYCLIC, RNG_KIND_PHASE_SHIFT },
    { RNG_KIND_DISTRIBUTED, RNG_KIND_DISTANCE_BANDS },
    { RNG_KIND_RUNTIME, RNG_KIND_RUNTIME },
    { RNG_KIND_SFMT, RNG_KIND_SFMT },
    { RNG_KIND_PHASE_SHIFT, RNG_KIND_PHASE_SHIFT },
    { RNG_KIND_DISTANCE_SIMPLE, RNG_KIND_DISTANCE_SIMPLE },
    { RNG_KIND_DISTANCE_BANDS, RNG_KIND_DISTANCE_BANDS },
    { RNG_KIND_PRE_FILL, RNG_KIND_PRE_FILL },
  };
  for (const auto& row : rows)
  {
    // Each row needs a name of its own, because a reused name would return the stream of an
    // earlier row whatever kind is asked for.
    std::string name = "stream_" + std::to_string(row.kind);
    SCOPED_TRACE(name);
    rng_t* r = player->get_rng(name, row.kind);
    EXPECT_NE(r, sim.rng);
    EXPECT_EQ(r->name, name);
    EXPECT_EQ(r->type(), row.made_as);
    EXPECT_EQ(player->rng_list, r) << "made streams go to the head of the list";
    // For a known name the requested kind is ignored. The stream made as phase shift for the
    // default row, for example, comes back unchanged when SFMT is requested.
    EXPECT_EQ(player->get_rng(name, RNG_KIND_SFMT), r);
    EXPECT_EQ(player->get_rng(name, RNG_KIND_DISTRIBUTED), r);
  }
  // One entry for each row shows that the repeated requests added nothing.
  EXPECT_EQ(names_of(player->rng_list).size(), std::size(rows));
}

// A stream that must always draw: the player's own is switched itself; a
// shared one keeps averaging for everybody else, and the player draws the
// shared stream's own next numbers through a view.
TEST_F(stats_fixture, drawing_stream_draws_ranges_and_leaves_shared_streams_averaging)
{
  // The flag is set before the global stream is rebuilt, and the assertion below confirms that the
  // new stream carries it. The swap also precedes the first get_drawing_rng call, so the view is
  // made over the new stream.
  sim.average_range = 1;
  delete sim.rng;
  sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
  ASSERT_TRUE(sim.rng->average_range);

  // smooth_rng is still off here, so all three kinds resolve to the global stream and the same
  // name must give the same view.
  for (int kind : { (int)RNG_KIND_DEFAULT, (int)RNG_KIND_DISTRIBUTED, (int)RNG_KIND_GLOBAL })
  {
    SCOPED_TRACE(kind);
    rng_t* view = player->get_drawing_rng("interval", kind);
    EXPECT_NE(view, sim.rng);
    EXPECT_FALSE(view->average_range);
    EXPECT_TRUE(sim.rng->average_range) << "the shared stream keeps averaging";
    EXPECT_EQ(player->get_drawing_rng("interval", kind), view) << "one view per name";
    // An averaging stream returns the middle of the range, (2 + 4) / 2 = 3, instead of a random
    // value.
    EXPECT_EQ(sim.rng->range(2, 4), 3);

    // the view's draws are the shared stream's next ones
    rng_sfmt_t twin("twin", &sim.runtime_rng, false, false);
    // The twin receives the shared stream's state and both positions are set to N32, so the two
    // generators continue from the same point. Without this the twin would produce numbers
    // unrelated to the view's.
    static_cast<rng_sfmt_t&>(*sim.rng).position = rng_sfmt_t::N32;
    std::copy(std::begin(static_cast<rng_sfmt_t&>(*sim.rng).state),
              std::end(static_cast<rng_sfmt_t&>(*sim.rng).state), std::begin(twin.state));
    twin.position = rng_sfmt_t::N32;
    double drawn = view->range(0, 10);
    // range(0, 10) scales one uniform draw by 10, so the twin's next real() must reproduce it. The
    // twin has its own copy of the state, which the view's draw does not advance.
    EXPECT_DOUBLE_EQ(drawn, 10 * twin.real());
  }
  EXPECT_EQ(names_of(player->rng_list).size(), 1u) << "global and default share one view";

  // With smooth streams on, a default request makes a stream belonging to the player. It can be
  // switched to drawing directly, so no view is needed and get_rng returns the same pointer.
  sim.smooth_rng = 1;
  rng_t* own = player->get_drawing_rng("own_interval", RNG_KIND_DEFAULT);
  EXPECT_EQ(own, player->get_rng("own_interval", RNG_KIND_DEFAULT));
  EXPECT_FALSE(own->average_range);
  // The deterministic stream is shared even with smooth streams on, so it still needs a view and
  // must itself keep averaging.
  rng_t* det = player->get_drawing_rng("det", RNG_KIND_DETERMINISTIC);
  EXPECT_NE(det, sim.deterministic_rng);
  EXPECT_FALSE(det->average_range);
  EXPECT_TRUE(sim.deterministic_rng->average_range);
}

// ---------------------------------------------------------------------------
// The fixed sets of the initialisation chain
// ---------------------------------------------------------------------------

namespace
{
// Every slot of a record struct, as the array of pointers it is made of.
template <typename record_t, typename slots_t>
std::vector<record_t*> slots_of(const slots_t& slots)
{
  // The size check catches a member that breaks the pointer-sized layout. It cannot tell a pointer
  // from another member of the same size, so the struct must hold record pointers and nothing
  // else.
  static_assert(sizeof(slots_t) % sizeof(record_t*) == 0);
  std::vector<record_t*> all(sizeof(slots_t) / sizeof(record_t*));
  // Copying the bytes reads the members as an array without accessing the struct through a pointer
  // of another type.
  std::memcpy(all.data(), &slots, sizeof(slots_t));
  return all;
}

// Each slot filled, with its own record, and the list holding no more.
template <typename record_t, typename slots_t>
void check_fixed_set(const slots_t& slots, const record_t* list, size_t expected)
{
  // The counts catch different mistakes: a member added without updating the expected number, two
  // slots sharing one record, a slot left null, and a record created in the list without belonging
  // to a slot.
  std::vector<record_t*> all = slots_of<record_t>(slots);
  EXPECT_EQ(all.size(), expected);
  std::set<record_t*> distinct(all.begin(), all.end());
  EXPECT_EQ(distinct.size(), expected);
  EXPECT_EQ(distinct.count(nullptr), 0u);
  EXPECT_EQ(names_of(list).size(), expected);
}
}  // namespace

TEST_F(stats_fixture, base_player_fixed_sets_fill_every_slot_with_the_record_of_its_name)
{
  player->init_gains();
  player->init_procs();
  player->init_uptimes();
  player->init_rng();
  // These numbers follow the members of each struct, so adding or removing a slot means changing
  // the number here.
  check_fixed_set(player->gains, player->gain_list, 31);
  check_fixed_set(player->procs, player->proc_list, 15);
  check_fixed_set(player->uptimes, player->uptime_list, 17);

  const struct
  {
    const char* name;
    // A pointer to member ties each name to its slot. The counting check above would still pass if
    // two slots had their records swapped, so the names are compared separately.
    gain_t* player_t::gains_t::*slot;
  } gains[] = {
    { "blessing_of_wisdom", &player_t::gains_t::blessing_of_wisdom },
    { "glyph_of_innervate", &player_t::gains_t::glyph_of_innervate },
    { "innervate", &player_t::gains_t::innervate },
    { "spirit_intellect_regen", &player_t::gains_t::spirit_intellect_regen },
    { "water_elemental", &player_t::gains_t::water_elemental },
    { "tier4_2pc", &player_t::gains_t::tier4_2pc },
    { "tier10_4pc", &player_t::gains_t::tier10_4pc },
  };
  for (const auto& row : gains)
    EXPECT_EQ((player->gains.*row.slot)->name, row.name);
  EXPECT_EQ(player->procs.honor_among_thieves_donor->name, "honor_among_thieves_donor");
  EXPECT_EQ(player->procs.tier8_4pc->name, "tier8_4pc");
  EXPECT_EQ(player->uptimes.moving->name, "moving");
  EXPECT_EQ(player->uptimes.replenishment->name, "replenishment");
  EXPECT_EQ(player->uptimes.stunned->name, "stunned");
  EXPECT_EQ(player->uptimes.tier9_2pc->name, "tier9_2pc");

  // Without "smooth_rng" every fixed stream is the global one.
  for (rng_t* r : slots_of<rng_t>(player->rngs))
    EXPECT_EQ(r, sim.rng);
  EXPECT_EQ(player->rng_list, nullptr);
}

TEST_F(stats_fixture, with_smooth_rng_init_rng_puts_seventeen_streams_before_earlier_ones)
{
  sim.smooth_rng = 1;
  // Made before init_rng under a name outside the fixed set, so it must end up last in the list
  // and in none of the slots.
  rng_t* earlier = player->get_rng("fireball_crit", RNG_KIND_DISTRIBUTED);
  player->init_rng();

  // New streams go to the head, so this is creation order reversed: init_rng makes tier4_2pc first
  // and lag_queue last. Moving a creation inside init_rng changes this list.
  std::vector<std::string> expected = { "lag_queue",  "lag_gcd",      "lag_channel", "tier10_4pc",
                                        "tier10_2pc", "tier9_4pc",    "tier9_2pc",   "tier8_4pc",
                                        "tier8_2pc",  "tier7_4pc",    "tier7_2pc",   "tier6_4pc",
                                        "tier6_2pc",  "tier5_4pc",    "tier5_2pc",   "tier4_4pc",
                                        "tier4_2pc",  "fireball_crit" };
  EXPECT_EQ(names_of(player->rng_list), expected);
  EXPECT_EQ(player->rngs.lag_gcd->name, "lag_gcd");
  EXPECT_EQ(player->rngs.lag_channel->name, "lag_channel");
  EXPECT_EQ(player->rngs.lag_queue->name, "lag_queue");
  EXPECT_EQ(player->rngs.tier4_2pc->name, "tier4_2pc");
  EXPECT_EQ(player->rngs.tier10_4pc->name, "tier10_4pc");
  std::vector<rng_t*> all = slots_of<rng_t>(player->rngs);
  // Seventeen different pointers mean that each slot has its own stream, and the null check is
  // covered by the names above plus the count of list entries.
  EXPECT_EQ(std::set<rng_t*>(all.begin(), all.end()).size(), 17u);
  EXPECT_EQ(std::count(all.begin(), all.end(), earlier), 0);
}

// ---------------------------------------------------------------------------
// Action statistics: booking
// ---------------------------------------------------------------------------

TEST_F(stats_fixture, timeline_starts_at_twice_the_fight_length)
{
  // There are two buckets for each whole second: 150.9 becomes 150 and gives 300. A limit whose
  // integer part is not positive, or which is NaN, falls back to 1200, and the one-day cap gives 2
  // * 86400 = 172800.
  const struct
  {
    double max_time;
    int buckets;
  } rows[] = {
    { 300, 600 },      { 150.9, 300 },  // the integer part
    { 0, 1200 },                        // fight length by target health
    { 0.5, 1200 },     { -20, 1200 },  { std::nan(""), 1200 },
    { 1e300, 172800 },  // an absurd limit is sized as one day; the timeline grows past it
  };
  for (const auto& row : rows)
  {
    sim.max_time = row.max_time;
    // The timeline is sized when the record is created, so max_time is set first and each row uses
    // a new name. An existing record would keep its earlier size.
    stats_t* s = player->get_stats("at_" + std::to_string(row.max_time));
    EXPECT_EQ(s->num_buckets, row.buckets) << row.max_time;
    EXPECT_EQ(s->timeline_dmg.size(), (size_t)row.buckets) << row.max_time;
  }
}

TEST_F(stats_fixture, booking_past_the_timeline_extends_it_by_the_second_reached)
{
  stats_t* s = player->get_stats("corruption");
  // Second 700 lies past the 600 buckets of the new record, so the timeline grows by 700 to 1300.
  // The clock is cut to whole seconds, which puts 700.6 in bucket 700.
  add_at(s, 700.6, 55, DMG_OVER_TIME, RESULT_HIT, 3);
  EXPECT_EQ(s->num_buckets, 1300);
  EXPECT_EQ(s->timeline_dmg.size(), 1300u);
  EXPECT_EQ(s->timeline_dmg[700], 55);
  add_at(s, 701.2, 5, DMG_OVER_TIME, RESULT_HIT, 3);
  // Bucket 701 already exists after the first growth, so the size stays the same.
  EXPECT_EQ(s->num_buckets, 1300);
  EXPECT_EQ(s->timeline_dmg[701], 5);

  // A record that never ran init still books without writing out of bounds.
  stats_t bare("bare", player);
  // Here the timeline is empty and the second reached is 0. Growing by that second alone would
  // leave 0 buckets, so the growth must also make room for the index being written.
  add_at(&bare, 0.3, 7, DMG_DIRECT, RESULT_HIT, 1);
  ASSERT_EQ(bare.timeline_dmg.size(), 1u);
  EXPECT_EQ(bare.timeline_dmg[0], 7);
}

TEST_F(stats_fixture, add_books_results_damage_times_and_the_players_iteration_damage)
{
  stats_t* s = player->get_stats("fireball");
  add_at(s, 0.0, 100, DMG_DIRECT, RESULT_HIT, 1.5);
  add_at(s, 2.0, 300, DMG_DIRECT, RESULT_HIT, 1.5);
  add_at(s, 2.4, 0, DMG_DIRECT, RESULT_MISS, 1.5);
  add_at(s, 5.0, 40, DMG_OVER_TIME, RESULT_CRIT, 1.0);

  EXPECT_EQ(player->iteration_dmg, 440);
  EXPECT_EQ(s->total_dmg, 440);
  // The miss counts as an execution although it did no damage, while the tick is counted
  // separately.
  EXPECT_EQ(s->num_executes, 3);
  EXPECT_EQ(s->num_ticks, 1);
  // Three executions of 1.5 s each, the miss included.
  EXPECT_DOUBLE_EQ(s->total_execute_time, 4.5);
  EXPECT_DOUBLE_EQ(s->total_tick_time, 1.0);

  const stats_t::stats_results_t& hit = s->execute_results[RESULT_HIT];
  EXPECT_EQ(hit.count, 2);
  EXPECT_EQ(hit.total, 400);
  EXPECT_EQ(hit.min, 100);
  EXPECT_EQ(hit.max, 300);
  const stats_t::stats_results_t& miss = s->execute_results[RESULT_MISS];
  EXPECT_EQ(miss.count, 1);
  // The miss was booked with amount 0, which replaces the starting minimum. A slot without
  // bookings would still hold NO_MIN.
  EXPECT_EQ(miss.min, 0);
  EXPECT_EQ(miss.max, 0);
  EXPECT_EQ(s->tick_results[RESULT_CRIT].count, 1);
  EXPECT_EQ(s->tick_results[RESULT_CRIT].total, 40);
  EXPECT_EQ(s->execute_results[RESULT_CRIT].count, 0) << "ticks and executions are apart";

  EXPECT_EQ(s->timeline_dmg[0], 100);
  // The miss at 2.4 falls in this bucket too and adds 0.
  EXPECT_EQ(s->timeline_dmg[2], 300);
  EXPECT_EQ(s->timeline_dmg[5], 40);
}

TEST_F(stats_fixture, gaps_start_at_the_first_execution_after_time_zero)
{
  const struct
  {
    std::vector<double> times;
    // Expected number of gaps and their sum in seconds. For 1, 2 and 5 the gaps are 1 and 3, so 2
    // gaps and 4 s; for 0, 2 and 5 just the one from 2 to 5 counts.
    double intervals, total;
  } rows[] = {
    { { 0.0, 2.0, 5.0 }, 1, 3.0 },  // an execution at 0 opens no gap
    { { 1.0, 2.0, 5.0 }, 2, 4.0 },
    { { 1.0, 1.0, 3.0 }, 1, 2.0 },  // a second execution at the same moment opens none
    { { 4.0 }, 0, 0 },
  };
  for (const auto& row : rows)
  {
    // The loop variable refers to the array element itself, so subtracting the array start gives
    // the row index and a separate record for each row.
    stats_t* s = player->get_stats("gap_" + std::to_string(&row - rows));
    for (double t : row.times)
      add_at(s, t, 10, DMG_DIRECT, RESULT_HIT, 1);
    // If ticks were measured, the first row would gain a gap of 9 - 5 = 4 s.
    add_at(s, 9.0, 10, DMG_OVER_TIME, RESULT_HIT, 1);  // ticks never count
    EXPECT_EQ(s->num_intervals, row.intervals) << row.times.size();
    EXPECT_DOUBLE_EQ(s->total_intervals, row.total);
  }
}

TEST_F(stats_fixture, reset_restarts_the_gap_measurement_and_copies_the_channel_flag)
{
  stats_t* s = player->get_stats("mind_flay");
  // Built directly because reset needs an action to read the channel flag from.
  action_t detached(ACTION_SPELL, "mind_flay", player, SCHOOL_SHADOW);
  action_t* action = &detached;
  action->channeled = 1;
  add_at(s, 4.0, 10, DMG_DIRECT, RESULT_HIT, 1);
  s->reset(action);
  EXPECT_EQ(s->last_execute, -1);
  EXPECT_TRUE(s->channeled);
  // The clock moves back as it does between iterations. The 4.0 remembered from the first
  // execution lies after the new one, so it must not take part in a measurement.
  add_at(s, 1.0, 10, DMG_DIRECT, RESULT_HIT, 1);
  EXPECT_EQ(s->num_intervals, 0) << "no gap across iterations";
  EXPECT_EQ(s->num_executes, 2) << "reset keeps the sums";
  action->channeled = 0;
  // The second reset shows that the flag is copied in both directions and not merely switched on.
  s->reset(action);
  EXPECT_FALSE(s->channeled);
}

// ---------------------------------------------------------------------------
// Action statistics: analysis
// ---------------------------------------------------------------------------

TEST_F(stats_fixture, analyze_turns_sums_into_per_iteration_figures_once)
{
  sim.iterations = 2;
  stats_t* s = player->get_stats("fireball");
  add_at(s, 1.0, 100, DMG_DIRECT, RESULT_HIT, 2.0);
  add_at(s, 3.0, 300, DMG_DIRECT, RESULT_CRIT, 2.0);
  add_at(s, 4.0, 0, DMG_DIRECT, RESULT_MISS, 2.0);
  add_at(s, 5.0, 200, DMG_DIRECT, RESULT_HIT, 2.0);
  s->resource_consumed = 160;

  // A second analyze must change nothing. Dividing again would turn the total of 300 into 150 and
  // the count of executions from 2 into 1.
  for (int pass = 0; pass < 2; pass++)
  {
    s->analyze();
    SCOPED_TRACE(pass);
    EXPECT_DOUBLE_EQ(s->dpe, 150);            // 600 over 4 executions
    EXPECT_DOUBLE_EQ(s->dpet, 75);            // 600 over 8 s
    EXPECT_DOUBLE_EQ(s->dpr, 3.75);           // 600 over 160
    // Executions at 1, 3, 4 and 5 s leave three gaps adding up to 4 s. The miss takes part in the
    // measurement.
    EXPECT_DOUBLE_EQ(s->frequency, 4.0 / 3);  // gaps of 2, 1 and 1 s
    EXPECT_DOUBLE_EQ(s->total_dmg, 300);
    EXPECT_DOUBLE_EQ(s->num_executes, 2);
    EXPECT_DOUBLE_EQ(s->total_execute_time, 4);
    EXPECT_DOUBLE_EQ(s->resource_consumed, 80);
    const stats_t::stats_results_t& hit = s->execute_results[RESULT_HIT];
    // The average is for one hit, (100 + 200) / 2 = 150. Count and total are per iteration, so 2
    // hits become 1 and 300 damage becomes 150.
    EXPECT_DOUBLE_EQ(hit.avg, 150);
    EXPECT_DOUBLE_EQ(hit.count, 1);
    EXPECT_DOUBLE_EQ(hit.total, 150);
    // Minimum and maximum describe single results, so they are not divided by the iterations.
    EXPECT_EQ(hit.min, 100);
    EXPECT_EQ(hit.max, 200);
    EXPECT_DOUBLE_EQ(s->execute_results[RESULT_CRIT].avg, 300);
    EXPECT_DOUBLE_EQ(s->execute_results[RESULT_CRIT].count, 0.5);
    // A result that did not occur keeps its starting minimum, and its average is 0 instead of 0 /
    // 0.
    EXPECT_EQ(s->execute_results[RESULT_GLANCE].min, NO_MIN);
    EXPECT_EQ(s->execute_results[RESULT_GLANCE].avg, 0);
    EXPECT_DOUBLE_EQ(s->timeline_dmg[1], 50);
    EXPECT_DOUBLE_EQ(s->timeline_dmg[3], 150);
    EXPECT_DOUBLE_EQ(s->timeline_dmg[5], 100);
  }
}

TEST_F(stats_fixture, a_direct_result_without_damage_counts_but_is_not_averaged)
{
  // a bomb: the cast lands with no damage, the explosion later with all of it
  sim.iterations = 2;
  stats_t* bomb = player->get_stats("bomb");
  stats_t* worker = player->get_stats("bomb_of_a_worker");
  add_at(bomb, 1.0, 0, DMG_DIRECT, RESULT_HIT, 1.5);
  add_at(bomb, 13.0, 1159, DMG_DIRECT, RESULT_HIT, 0);
  add_at(worker, 1.0, 0, DMG_DIRECT, RESULT_CRIT, 1.5);
  add_at(worker, 13.0, 2000, DMG_DIRECT, RESULT_CRIT, 0);
  // The two records have different names, so merge does not depend on matching ones. All the crits
  // come from the worker, which shows that merge carries over what the average needs to leave out
  // empty results.
  bomb->merge(*worker);
  bomb->analyze();
  const stats_t::stats_results_t& hit = bomb->execute_results[RESULT_HIT];
  const stats_t::stats_results_t& crit = bomb->execute_results[RESULT_CRIT];
  // The average divides by the results that did damage: 1159 / 1. Counting the empty cast as well
  // would give 579.5.
  EXPECT_DOUBLE_EQ(hit.avg, 1159);
  EXPECT_DOUBLE_EQ(crit.avg, 2000);
  // every execution still counts, for the crit rate among them
  EXPECT_DOUBLE_EQ(hit.count, 1);
  EXPECT_DOUBLE_EQ(crit.count, 1);
  EXPECT_DOUBLE_EQ(bomb->num_executes, 2);
}

TEST_F(stats_fixture, damage_ratios_with_nothing_to_divide_by_are_zero)
{
  const struct
  {
    // Also the name of the record, so each row needs a different text to start from empty sums.
    const char* what;
    bool channeled;
    double direct, tick, execute_time, tick_time, resource;
    // In the first row 200 damage over 1 execution gives 200, over 2 + 3 s gives 40 and over 50
    // resource gives 4. Without the channel flag the ticking time is left out: 200 / 2 = 100.
    double dpe, dpet, dpr;
  } rows[] = {
    { "channelled adds tick time", true, 100, 100, 2, 3, 50, 200, 40, 4 },
    { "others use execute time", false, 100, 100, 2, 3, 0, 200, 100, 0 },
    { "no damage", false, 0, 0, 2, 3, 50, 0, 0, 0 },
    { "ticks only", false, 0, 90, 0, 3, 30, 0, 0, 3 },
    { "ticks only, channelled", true, 0, 90, 0, 3, 0, 0, 30, 0 },
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.what);
    stats_t* s = player->get_stats(row.what);
    s->channeled = row.channeled;
    // An execution time of 0 means that no execution is booked at all, which leaves the number of
    // executions at 0 and tests that divisor too.
    if (row.execute_time > 0)
      add_at(s, 1, row.direct, DMG_DIRECT, RESULT_HIT, row.execute_time);
    add_at(s, 2, row.tick, DMG_OVER_TIME, RESULT_HIT, row.tick_time);
    s->resource_consumed = row.resource;
    s->analyze();
    EXPECT_DOUBLE_EQ(s->dpe, row.dpe);
    EXPECT_DOUBLE_EQ(s->dpet, row.dpet);
    EXPECT_DOUBLE_EQ(s->dpr, row.dpr);
    EXPECT_TRUE(std::isfinite(s->dpe) && std::isfinite(s->dpet) && std::isfinite(s->dpr));
  }
}

TEST_F(stats_fixture, analyze_without_iterations_leaves_finite_zeros)
{
  sim.iterations = 0;
  stats_t* s = player->get_stats("idle");
  s->analyze();
  EXPECT_EQ(s->total_dmg, 0);
  EXPECT_EQ(s->num_executes, 0);
  // A plain division would give 0 / 0, which is NaN, and NaN does not compare equal to 0.
  EXPECT_EQ(s->timeline_dmg[0], 0);
}

// ---------------------------------------------------------------------------
// Action statistics: merging a worker's record
// ---------------------------------------------------------------------------

TEST_F(stats_fixture, merge_adds_sums_and_results_and_keeps_both_timeline_tails)
{
  sim_t worker_sim;
  test_player_t* worker = new test_player_t(&worker_sim, "ann");

  // Both limits are set before the records exist, so the timelines get different lengths: 600 and
  // 1000 buckets.
  sim.max_time = 300;
  worker_sim.max_time = 500;
  stats_t* s = player->get_stats("fireball");
  stats_t* w = worker->get_stats("fireball");
  ASSERT_EQ(s->timeline_dmg.size(), 600u);
  ASSERT_EQ(w->timeline_dmg.size(), 1000u);

  add_at(s, 1.0, 100, DMG_DIRECT, RESULT_HIT, 2);
  add_at(s, 3.0, 100, DMG_DIRECT, RESULT_HIT, 2);
  s->resource_consumed = 10;
  // add_at moves the clock of the fixture's simulation, but this record reads the worker's, so the
  // clock is set by hand.
  worker_sim.current_time = 1.0;
  w->add(400, DMG_DIRECT, RESULT_HIT, 2);
  worker_sim.current_time = 5.0;
  w->add(50, DMG_DIRECT, RESULT_HIT, 2);
  // Bucket 899 exists in the worker's timeline but lies beyond the 600 buckets of the receiving
  // record, so merge has to extend that one before adding.
  worker_sim.current_time = 899.5;
  w->add(30, DMG_OVER_TIME, RESULT_CRIT, 1);
  w->resource_consumed = 20;

  s->merge(*w);
  EXPECT_EQ(s->num_executes, 4);
  EXPECT_EQ(s->num_ticks, 1);
  // 200 from this side plus 400 + 50 + 30 from the worker.
  EXPECT_EQ(s->total_dmg, 680);
  EXPECT_EQ(s->total_execute_time, 8);
  EXPECT_EQ(s->total_tick_time, 1);
  EXPECT_EQ(s->resource_consumed, 30);
  EXPECT_EQ(s->execute_results[RESULT_HIT].count, 4);
  EXPECT_EQ(s->execute_results[RESULT_HIT].min, 50);
  EXPECT_EQ(s->execute_results[RESULT_HIT].max, 400);
  // The receiving side had no crit ticks, so its starting minimum gives way to the worker's 30.
  EXPECT_EQ(s->tick_results[RESULT_CRIT].min, 30);
  // Neither side booked a miss, so merging two starting values leaves the starting value.
  EXPECT_EQ(s->execute_results[RESULT_MISS].min, NO_MIN);
  // Gaps of both sides: 2 s here and 4 s there.
  EXPECT_EQ(s->num_intervals, 2);
  // The gaps are 3 - 1 = 2 s and 5 - 1 = 4 s. No gap is measured between executions of different
  // sides.
  EXPECT_EQ(s->total_intervals, 6);

  EXPECT_EQ(s->num_buckets, 1000);
  ASSERT_EQ(s->timeline_dmg.size(), 1000u);
  // Second 1 holds damage from both sides, 100 + 400.
  EXPECT_EQ(s->timeline_dmg[1], 500);
  EXPECT_EQ(s->timeline_dmg[3], 100);
  EXPECT_EQ(s->timeline_dmg[5], 50);
  EXPECT_EQ(s->timeline_dmg[899], 30) << "the worker's tail is kept";

  // Merged the other way, the longer side keeps its own tail.
  sim_t small_sim;
  test_player_t* small = new test_player_t(&small_sim, "ann");
  // Ten seconds give 20 buckets, far fewer than the 1000 of the receiving record.
  small_sim.max_time = 10;
  stats_t* short_record = small->get_stats("fireball");
  small_sim.current_time = 2.5;
  short_record->add(7, DMG_DIRECT, RESULT_HIT, 1);
  s->merge(*short_record);
  // Merging a shorter timeline must not cut the longer one. Bucket 2 receives the new damage, and
  // bucket 899 from the earlier merge remains.
  ASSERT_EQ(s->timeline_dmg.size(), 1000u);
  EXPECT_EQ(s->timeline_dmg[2], 7);
  EXPECT_EQ(s->timeline_dmg[899], 30);
}
