// Raid events: the "raid_events" list and its refusals, the cooldown and
// duration draws and the start times they give, the distance band, what
// each kind does to the target and the players, its trace lines, and a stun
// in a real run.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// What standard output and the output file received while the call ran,
// and the exit status it stopped the run with (-1 when it returned).
struct stop_t
{
  std::string out, file;
  int status = -1;
};

// The output file is read through the simulation's own handle once the call has stopped, so
// sim.output_file must be open for reading as well as writing by then; the tests here give it a
// tmpfile().
stop_t stop_of(sim_t& sim, const std::function<void()>& call)
{
  captured_t stopped = capture_stop(call);
  return { stopped.out, file_text(sim.output_file), stopped.status };
}

// Records what the raid events ask of it; its interruption is the readiness
// area's, so here it is only noted.
struct recording_player_t : public test_player_t
{
  // Not owned: the list belongs to the test. Players of one test can share it, so the order of its
  // entries also shows which player was reached first.
  std::vector<std::string>* calls;
  recording_player_t(sim_t* sim, const std::string& name, std::vector<std::string>* calls)
    : test_player_t(sim, name), calls(calls)
  {
  }
  // The base method is not called here or in clear_debuffs(), so nothing is really canceled on
  // this player. The test that checks lost ticks uses a plain test_player_t for that reason.
  void interrupt() override { calls->push_back(name_str + " interrupt"); }
  void clear_debuffs() override { calls->push_back(name_str + " clear_debuffs"); }
  // Unlike the two methods above, this one also passes the request on to the base, after noting
  // it. An entry therefore means that readying was asked for, whatever the base then does with it.
  void schedule_ready(double delta, bool waiting) override
  {
    calls->push_back(name_str + " ready");
    player_t::schedule_ready(delta, waiting);
  }
};

// Notes the times of its starts and finishes, to show the base schedule.
struct probe_event_t : public raid_event_t
{
  // Simulation times in the order they happened. A start whose finish lies beyond the end of the
  // run leaves started one longer than finished.
  std::vector<double> started, finished;
  explicit probe_event_t(sim_t* sim) : raid_event_t(sim, "probe") {}
  void start() override
  {
    raid_event_t::start();
    started.push_back(sim->current_time);
  }
  // Replaces the base's finish without calling it, whereas start() runs the base part first and
  // then notes the time.
  void finish() override { finished.push_back(sim->current_time); }
};

// Runs the wheel the way the fight loop does, up to the time limit; ready
// events are dropped unexecuted, as no test player has actions.
void run_wheel_until(sim_t& sim, double limit)
{
  while (event_t* e = sim.next_event())
  {
    // The clock must move before the event runs, because the probe's start() and finish() read it
    // to note their times.
    sim.current_time = e->time;
    // The limit is inclusive: with a limit of 100, an event at 100 still runs. The first event
    // past it is taken off the wheel, deleted unexecuted, and ends the loop.
    bool run = e->time <= limit;
    if (run && !e->canceled)
    {
      // The event is deleted below, so the player's pointer to it must be cleared here. Left set,
      // it would dangle and make the player look as if a ready event were still pending.
      if (std::string(e->name) == "Player-Ready")
        e->player->readying = nullptr;
      else
        e->execute();
    }
    // An event taken from the wheel is the loop's to delete, whether it ran, was canceled or came
    // too late.
    delete e;
    if (!run)
      break;
  }
  // Removes what is still posted beyond the limit. Those events may refer to a probe event on the
  // caller's stack, which goes away before the simulation does.
  sim.flush_events();
}

// A simulation with its streams and target, its output in a temporary file.
struct raid_event_test : public ::testing::Test
{
  sim_t sim;
  std::vector<std::string> calls;

  void SetUp() override
  {
    sim.output_file = tmpfile();  // the simulation closes it
    make_streams();
    sim.target->init();
  }
  // Replaces whatever streams the simulation holds. Deleting a null pointer does nothing, so it
  // does not matter whether there were any before.
  void make_streams()
  {
    delete sim.rng;
    delete sim.deterministic_rng;
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    sim.deterministic_rng = rng_t::create(&sim, "global_deterministic", RNG_KIND_SFMT);
  }
  // The defaults give an awake player at distance 0; a nonzero sleeping makes one that the events
  // treat as asleep. The player is tied to the fixture's simulation, and its calls go to the
  // shared list.
  recording_player_t* player(const std::string& name, double distance = 0, int sleeping = 0)
  {
    auto* p = new recording_player_t(&sim, name, &calls);
    p->distance = distance;
    p->sleeping = sleeping;
    // an action of its own, so that the end of a stun may ready it
    p->initialized = 1;
    new action_t(ACTION_OTHER, "cast", p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false);
    return p;
  }
  // The one event that the text makes, reset as at the start of a fight.
  raid_event_t* make(const std::string& text)
  {
    // The list must be empty on entry, since init() adds to it and one event is expected
    // afterwards. A test that needs two events clears the list between the calls, and then has to
    // delete both itself.
    sim.raid_events_str = text;
    raid_event_t::init(&sim);
    EXPECT_EQ(sim.raid_event_list.size(), 1u) << text;
    raid_event_t* e = sim.raid_event_list.back();
    // Needed even for an event that is started by hand: reset() puts the default bounds in place
    // of those left at zero and clears the count of starts.
    e->reset();
    return e;
  }
  // Returns what has been written to the file so far, so a test that wants only later lines has to
  // put in a new file first.
  std::string trace() { return file_text(sim.output_file); }
};

// Keeps the order of the list, so a comparison with expected names checks the order of the players
// as well as who is there.
std::vector<std::string> names_of(const std::vector<player_t*>& players)
{
  std::vector<std::string> names;
  for (player_t* p : players)
    names.push_back(p->name());
  return names;
}
}  // namespace

// ---------------------------------------------------------------------------
// The list and its options
// ---------------------------------------------------------------------------

TEST_F(raid_event_test, list_makes_one_event_per_piece_named_after_its_kind)
{
  // Both '/' and '\' separate pieces, and empty pieces between or around them make no event. Names
  // are the kind's full one, whichever spelling the text used: "invul" gives "invulnerable" and
  // "moving" gives "movement".
  const struct
  {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
    { "", {} },
    { "//stun,cooldown=30//", { "stun" } },
    { "/\\stun,cooldown=30\\", { "stun" } },
    { "casting,cooldown=10/invul,cooldown=10\\invulnerable,cooldown=10",
      { "casting", "invulnerable", "invulnerable" } },
    { "movement,cooldown=10/moving,cooldown=10,to=5/damage,cooldown=10,amount=3,amount_stddev=1",
      { "movement", "movement", "damage" } },
    { "stun,cooldown=10/vulnerable,period=10", { "stun", "vulnerable" } },
  };
  for (const auto& c : cases)
  {
    // A fresh simulation for each row, so that events of an earlier row are not counted again.
    sim_t s;
    s.raid_events_str = c.text;
    raid_event_t::init(&s);
    std::vector<std::string> names;
    for (raid_event_t* e : s.raid_event_list)
      names.push_back(e->name());
    EXPECT_EQ(names, c.names) << c.text;
  }
}

TEST_F(raid_event_test, every_common_option_sets_its_field)
{
  // The '>' or '<' is part of the option's name and the '=' after it is the usual separator. So
  // "cooldown>=7.5" sets the option "cooldown>" to 7.5 and is no comparison operator of its own.
  const struct
  {
    const char* option;
    double raid_event_t::*field;
  } rows[] = {
    { "first", &raid_event_t::first },
    { "last", &raid_event_t::last },
    { "cooldown_stddev", &raid_event_t::cooldown_stddev },
    { "cooldown>", &raid_event_t::cooldown_min },
    { "cooldown<", &raid_event_t::cooldown_max },
    { "duration", &raid_event_t::duration },
    { "duration_stddev", &raid_event_t::duration_stddev },
    { "duration>", &raid_event_t::duration_min },
    { "duration<", &raid_event_t::duration_max },
    { "distance>", &raid_event_t::distance_min },
    { "distance<", &raid_event_t::distance_max },
  };
  for (const auto& row : rows)
  {
    sim_t s;
    // The cooldown of 40 keeps each row valid, as it must exceed both the deviation and the
    // duration, here 7.5. Checking it again below shows that options such as "cooldown<" do not
    // overwrite "cooldown" itself.
    s.raid_events_str = std::string("stun,cooldown=40,") + row.option + "=7.5";
    raid_event_t::init(&s);
    ASSERT_EQ(s.raid_event_list.size(), 1u);
    raid_event_t* e = s.raid_event_list[0];
    // Read before any reset(), so this is the parsed value and not a default filled in later.
    EXPECT_EQ(e->*row.field, 7.5) << row.option;
    EXPECT_EQ(e->cooldown, 40) << row.option;
  }

  // "period" is a second spelling of "cooldown" and fills the same field.
  sim_t s;
  s.raid_events_str = "stun,period=12.5";
  raid_event_t::init(&s);
  EXPECT_EQ(s.raid_event_list[0]->cooldown, 12.5);
}

TEST_F(raid_event_test, zero_bounds_take_their_defaults_at_reset)
{
  // A bound left at zero becomes half or one and a half times its mean: the cooldown of 30 gives a
  // minimum of 15, and the duration of 10 gives 5 and 15. The given upper bound of 40 is kept
  // where the default would have been 45.
  raid_event_t* e = make("stun,cooldown=30,duration=10,cooldown<=40");
  EXPECT_EQ(e->cooldown_min, 15);
  EXPECT_EQ(e->cooldown_max, 40);
  EXPECT_EQ(e->duration_min, 5);
  EXPECT_EQ(e->duration_max, 15);
  EXPECT_EQ(e->starts, 0);
  EXPECT_TRUE(e->affected.empty());
}

TEST_F(raid_event_test, draws_come_from_the_deterministic_stream_when_rolls_are)
{
  EXPECT_EQ(make("stun,cooldown=30")->rng, sim.rng);
  // The stream is picked when the event is created, so the flag has to be set before create(); the
  // event made above has already taken the ordinary stream.
  sim.deterministic_roll = 1;
  // Made directly and not through init(), so it is in no list and the test has to delete it.
  raid_event_t* e = raid_event_t::create(&sim, "stun", "cooldown=30");
  EXPECT_EQ(e->rng, sim.deterministic_rng);
  delete e;
}

TEST(raid_event_create, kind_texts_match_exactly)
{
  // Case, a trailing space, a shortened or lengthened word and the empty text each give a null
  // pointer, and nothing is printed or stopped at this level. Turning an unknown kind into an
  // error that ends the run is left to init().
  sim_t sim;
  for (const char* kind : { "Stun", "stun ", "invulnerability", "move", "" })
    EXPECT_EQ(raid_event_t::create(&sim, kind, ""), nullptr) << kind;
}

TEST_F(raid_event_test, bad_lists_end_the_run_with_their_message)
{
  // Refusals come out in one of two places. A bad kind or a bad value is reported on standard
  // output, while an option that cannot be parsed is reported in the output file. Each row checks
  // both, so a message in the wrong place fails too. "movement,amount=5" has no cooldown either,
  // yet reports the option: parsing comes before the cooldown check.
  const struct
  {
    const char* text;
    const char* out;   // standard output
    const char* file;  // the output file
  } cases[] = {
    { "Stun,cooldown=30", "quillbex: Unknown raid event: Stun,cooldown=30\n", "" },
    { "stun,cooldown=30/boss", "quillbex: Unknown raid event: boss\n", "" },
    { "stun", "quillbex: Raid event 'stun': cooldown must be greater than 0.\n", "" },
    { "stun,cooldown=-5",
      "quillbex: Raid event 'stun,cooldown=-5': cooldown must be greater than 0.\n", "" },
    { "stun,cooldown=10,cooldown_stddev=10",
      "quillbex: Raid event 'stun,cooldown=10,cooldown_stddev=10': cooldown must be greater "
      "than cooldown_stddev.\n",
      "" },
    { "casting,cooldown=10,duration=10",
      "quillbex: Raid event 'casting,cooldown=10,duration=10': cooldown must be greater than "
      "duration.\n",
      "" },
    // the damage check comes first, before the cooldown's
    { "damage,duration=1",
      "quillbex: Raid event 'damage,duration=1': a damage event must have a duration of 0.\n", "" },
    { "stun,cooldown=10,cooldown>=-1",
      "quillbex: Raid event 'stun,cooldown=10,cooldown>=-1': the bound 'cooldown>' must not be "
      "negative.\n",
      "" },
    { "stun,cooldown=10,cooldown<=-1",
      "quillbex: Raid event 'stun,cooldown=10,cooldown<=-1': the bound 'cooldown<' must not be "
      "negative.\n",
      "" },
    { "stun,cooldown=10,duration>=-1",
      "quillbex: Raid event 'stun,cooldown=10,duration>=-1': the bound 'duration>' must not be "
      "negative.\n",
      "" },
    { "stun,cooldown=10,duration<=-0.5",
      "quillbex: Raid event 'stun,cooldown=10,duration<=-0.5': the bound 'duration<' must not "
      "be negative.\n",
      "" },
    { "stun,cooldown=10,bogus=1", "",
      "stun: Unexpected parameter 'bogus'.\n"
      "raid_event_t: stun: Unable to parse options str 'cooldown=10,bogus=1'.\n" },
    { "invul,cooldown", "",
      "invulnerable: Unexpected parameter 'cooldown'.  Expected format: name=value\n"
      "raid_event_t: invulnerable: Unable to parse options str 'cooldown'.\n" },
    // a kind's own options belong to that kind alone
    { "stun,cooldown=10,to=5", "",
      "stun: Unexpected parameter 'to'.\n"
      "raid_event_t: stun: Unable to parse options str 'cooldown=10,to=5'.\n" },
    { "movement,amount=5", "",
      "movement: Unexpected parameter 'amount'.\n"
      "raid_event_t: movement: Unable to parse options str 'amount=5'.\n" },
  };
  for (const auto& c : cases)
  {
    sim_t s;
    // The parse errors are written to this file, so it has to be in place before init() runs.
    s.output_file = tmpfile();
    s.raid_events_str = c.text;
    // The call is expected to end the run, which stop_of() turns into a status that can be
    // compared. Had init() returned, the status would be -1.
    stop_t stop = stop_of(s, [&] { raid_event_t::init(&s); });
    EXPECT_EQ(stop.status, 1) << c.text;
    EXPECT_EQ(stop.out, c.out) << c.text;
    EXPECT_EQ(stop.file, c.file) << c.text;
  }
}

TEST_F(raid_event_test, negative_duration_alone_is_accepted_and_finishes_at_once)
{
  // with the cooldown bounds positive the next start is always ahead
  probe_event_t e(&sim);
  // A probe is no kind that the list can name, so the steps are done by hand and in this order:
  // options, then reset() for the bounds, then schedule() to post the first start.
  e.parse_options(nullptr, "cooldown=10,duration=-4");
  e.reset();
  e.schedule();
  run_wheel_until(sim, 30);
  // Half the cooldown of 10 gives the first start at 5, then one follows every 10 seconds; 35
  // would lie beyond the limit of 30.
  EXPECT_EQ(e.started, (std::vector<double> { 5, 15, 25 }));
  EXPECT_EQ(e.finished, e.started);
}

// ---------------------------------------------------------------------------
// Schedule and draws
// ---------------------------------------------------------------------------

namespace
{
struct schedule_t
{
  std::vector<double> started, finished;
  // How many normal draws the stream made during the run, which shows whether a value was really
  // drawn or just set to its mean.
  double gauss_draws;
};

// The starts and finishes of one probe event over a fight of `limit` seconds.
schedule_t schedule_of(const std::string& options, double limit, int average_gauss = 0,
                       int average_range = 1, uint32_t seed = 4242)
{
  // The simulation is local and its stream is seeded, so the same options, seed and switches give
  // the same times again. The results are copied out before both the probe and the simulation go.
  sim_t sim;
  sim.average_gauss = average_gauss;
  sim.average_range = average_range;
  sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
  sim.rng->seed(seed);
  // Declared after the simulation, so it is destroyed before it; run_wheel_until() has emptied the
  // wheel by then.
  probe_event_t e(&sim);
  e.parse_options(nullptr, options);
  e.reset();
  e.schedule();
  run_wheel_until(sim, limit);
  return { e.started, e.finished, sim.rng->gauss_count };
}

void expect_times(const std::vector<double>& actual, const std::vector<double>& expected,
                  const std::string& what)
{
  // Stops this helper when the lengths differ, so the loop below never indexes past the shorter
  // list. It does not stop the calling test, which goes on to its next check.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); i++)
    EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " #" << i;
}
}  // namespace

TEST(raid_event_schedule, fixed_draws_give_exact_start_and_finish_times)
{
  // The limit cuts the lists: a start at 100 counts with a limit of 100, but its finish at 105
  // does not, which is why some rows have one finish fewer. In the row with "duration>=12" the
  // start at 5 finishes at 17 and the next start follows 0.01 later at 17.01. That one finishes at
  // 29.01, and its successor at 29.02 would finish only after the limit of 40.
  const struct
  {
    const char* options;
    double limit;
    std::vector<double> started, finished;
  } cases[] = {
    // the first start comes at half the cooldown
    { "cooldown=30,duration=5", 100, { 15, 45, 75 }, { 20, 50, 80 } },
    { "period=30,duration=5", 100, { 15, 45, 75 }, { 20, 50, 80 } },
    // put off by "first": first plus the draw's distance from the mean
    { "cooldown=30,duration=5,first=10", 100, { 10, 40, 70, 100 }, { 15, 45, 75 } },
    // the start at 90 whose next would come at 105 is the last before 100
    { "cooldown=15,first=90,last=100", 200, { 90 }, { 90 } },
    { "cooldown=30,duration=5,last=100", 200, { 15, 45, 75 }, { 20, 50, 80 } },
    // a next start due exactly at "last" does not happen
    { "cooldown=30,last=75", 200, { 15, 45 }, { 15, 45 } },
    // the first start ignores "last"
    { "cooldown=30,first=150,last=100", 300, { 150 }, { 150 } },
    // a duration raised above the cooldown puts the next start just after the finish
    { "cooldown=10,duration=9,duration>=12", 40, { 5, 17.01, 29.02 }, { 17, 29.01 } },
    // so does one raised to the cooldown itself
    { "cooldown=10,duration=9,duration>=10", 40, { 5, 15.01, 25.02, 35.03 }, { 15, 25.01, 35.02 } },
    // without a duration every start finishes at once
    { "cooldown=20", 60, { 10, 30, 50 }, { 10, 30, 50 } },
    // bounds clamp the drawn cooldown: raised, then lowered
    { "cooldown=20,cooldown>=25", 80, { 10, 35, 60 }, { 10, 35, 60 } },
    { "cooldown=20,cooldown<=12", 40, { 10, 22, 34 }, { 10, 22, 34 } },
  };
  for (const auto& c : cases)
    for (int average_gauss : { 0, 1 })
    {
      // No row sets a deviation, so each draw equals its mean with or without averaging, and both
      // passes must give the same times.
      schedule_t s = schedule_of(c.options, c.limit, average_gauss);
      std::string what = std::string(c.options) + " average_gauss=" + std::to_string(average_gauss);
      expect_times(s.started, c.started, what);
      expect_times(s.finished, c.finished, what);
    }
}

TEST(raid_event_schedule, first_start_draws_only_when_put_off_or_varying)
{
  // A limit of 1 ends the run before the first start, at 15 or at 10, so the draws counted are
  // those made while scheduling it. With neither "first" nor a deviation, the first start is
  // simply half the cooldown and needs no draw.
  EXPECT_EQ(schedule_of("cooldown=30", 1).gauss_draws, 0);
  // a deviation of 0 still consumes a draw without "average_gauss"
  EXPECT_EQ(schedule_of("cooldown=30,first=10", 1).gauss_draws, 1);
  // With averaging on, the mean is used directly and the stream is left untouched.
  EXPECT_EQ(schedule_of("cooldown=30,first=10", 1, 1).gauss_draws, 0);
}

TEST(raid_event_schedule, varying_cooldown_puts_first_start_its_drawn_distance_from_the_mean)
{
  int below_mean = 0;
  for (uint32_t seed = 1; seed <= 20; seed++)
    for (double first : { 0.0, 10.0 })
    {
      // A second simulation whose stream has the same kind and seed. Its first normal draw is
      // therefore the one the event will make, which lets the test work out the expected start on
      // its own.
      sim_t twin;
      twin.rng = rng_t::create(&twin, "global", RNG_KIND_SFMT);
      twin.rng->seed(seed);
      double g = twin.rng->gauss(30, 10);
      // Counts the draws that fell below the mean. There the distance is g's shortfall and not its
      // excess: with g at 24 and "first" at 10, the start comes at 10 + 6 = 16, not at 4. The
      // check after the loops makes sure that such draws did occur.
      below_mean += g < 30;
      std::string options = "cooldown=30,cooldown_stddev=10,first=" + std::to_string(first);
      schedule_t s = schedule_of(options, 200, 0, 1, seed);
      // Has to stop the test here, because the next check reads the first element.
      ASSERT_FALSE(s.started.empty());
      // a delay of 0 is posted as the wheel's smallest one
      EXPECT_NEAR(s.started[0], first + std::fabs(g - 30), 1e-6) << options << " seed " << seed;
    }
  EXPECT_GT(below_mean, 0);
}

TEST(raid_event_schedule, drawn_cooldowns_and_durations_stay_within_their_bounds)
{
  // The first row leaves the bounds to their defaults, half and one and a half times the mean: 15
  // to 45 for the cooldown and 3 to 9 for the duration. The second sets tighter ones. The large
  // deviations make draws beyond the bounds common.
  const struct
  {
    const char* options;
    double cooldown_min, cooldown_max, duration_min, duration_max;
  } cases[] = {
    { "cooldown=30,cooldown_stddev=29,duration=6,duration_stddev=5", 15, 45, 3, 9 },
    { "cooldown=30,cooldown_stddev=29,duration=6,duration_stddev=5,cooldown>=20,cooldown<=35,"
      "duration>=4,duration<=7",
      20, 35, 4, 7 },
  };
  for (const auto& c : cases)
    for (int average_range : { 0, 1 })
    {
      schedule_t s = schedule_of(c.options, 3000, 0, average_range);
      // Even if each gap were the longest allowed, 45 seconds, 3000 seconds would hold more than
      // 60 starts, so fewer than that means a broken schedule and not bad luck.
      ASSERT_GT(s.started.size(), 50u) << c.options;
      // Starting values that the first gap is sure to replace.
      double low = 1e9, high = 0;
      for (size_t i = 1; i < s.started.size(); i++)
      {
        // The gap is the drawn cooldown itself, because the longest duration, 9 or 7, is below the
        // shortest cooldown, 15 or 20. No start is pushed back by a finish that comes late.
        double gap = s.started[i] - s.started[i - 1];
        EXPECT_GE(gap, c.cooldown_min - 1e-9) << c.options;
        EXPECT_LE(gap, c.cooldown_max + 1e-9) << c.options;
        low = std::min(low, gap);
        high = std::max(high, gap);
      }
      // Runs over the finishes, since the last start may have none before the limit. Finish i
      // belongs to start i because occurrences never overlap with these bounds.
      for (size_t i = 0; i < s.finished.size(); i++)
      {
        double length = s.finished[i] - s.started[i];
        EXPECT_GE(length, c.duration_min - 1e-9) << c.options;
        EXPECT_LE(length, c.duration_max + 1e-9) << c.options;
      }
      // the draws vary and reach both bounds
      EXPECT_NEAR(low, c.cooldown_min, 1e-9) << c.options;
      EXPECT_NEAR(high, c.cooldown_max, 1e-9) << c.options;
    }
}

TEST(raid_event_schedule, average_gauss_turns_every_draw_into_its_mean)
{
  for (int average_range : { 0, 1 })
  {
    // The averaged draw is the mean of 30, so its distance from the mean is 0 and the first start
    // comes exactly at "first". Each later start adds 30 and each finish adds 6, as in 3, 9, 33,
    // 39.
    schedule_t s = schedule_of("cooldown=30,cooldown_stddev=20,duration=6,duration_stddev=5,"
                               "first=3",
                               100, 1, average_range);
    expect_times(s.started, { 3, 33, 63, 93 }, "average_gauss");
    expect_times(s.finished, { 9, 39, 69, 99 }, "average_gauss");
    EXPECT_EQ(s.gauss_draws, 0);
  }
}

// ---------------------------------------------------------------------------
// Who is affected, and what each kind does
// ---------------------------------------------------------------------------

TEST_F(raid_event_test, distance_band_chooses_players_with_bounds_inclusive)
{
  player_t* ann = player("Ann", 0);
  player("Bob", 5);
  player("Cid", 10, 1);  // sleeping players count too
  player("Dee", 20);
  player("Eve", 30);
  // A pet is judged by its own distance and not by its owner's: with "distance>=10" the imp at 10
  // is affected while Ann at 0 is not.
  pet_t* imp = new pet_t(&sim, ann, "imp");
  imp->distance = 10;

  const struct
  {
    // Without a bound on a side there is no limit there, so the empty text takes in the player at
    // 30 too. The last row lies strictly between Dee at 20 and Eve at 30 and picks nobody.
    const char* band;
    std::vector<std::string> names;
  } cases[] = {
    { "", { "Ann", "Bob", "Cid", "Dee", "Eve", "Ann_imp" } },
    { ",distance>=10", { "Cid", "Dee", "Eve", "Ann_imp" } },
    { ",distance<=10", { "Ann", "Bob", "Cid", "Ann_imp" } },
    { ",distance>=5,distance<=20", { "Bob", "Cid", "Dee", "Ann_imp" } },
    { ",distance>=21,distance<=29", {} },
  };
  for (const auto& c : cases)
  {
    // From the second pass on, the list still holds the event deleted at the end of the pass
    // before. Clearing drops that pointer and gives make() the empty list it needs.
    sim.raid_event_list.clear();
    raid_event_t* e = make(std::string("stun,cooldown=30") + c.band);
    e->start();
    EXPECT_EQ(names_of(e->affected), c.names) << c.band;
    EXPECT_EQ(e->starts, 1);
    // Takes back the stun that start() put on the players, so that the next row begins with none
    // stunned.
    e->finish();
    delete e;
  }
  // The last event is already deleted, so the simulation must not be left with a pointer to it.
  sim.raid_event_list.clear();
}

TEST_F(raid_event_test, stun_and_movement_count_in_the_band_and_interrupt_awake_players)
{
  // only the end of the last stun readies, and only the awake player; the
  // end of a movement readies nobody (the interruption already did)
  const struct
  {
    const char* kind;
    // A pointer to the player's counter that this kind raises, so that both kinds go through the
    // same steps below.
    int player_t::*counter;
    std::vector<std::string> at_last_finish;
  } kinds[] = { { "stun", &player_t::stunned, { "Ann ready" } },
                { "movement", &player_t::moving, {} } };
  player_t* ann = player("Ann", 5);
  player_t* bob = player("Bob", 30);
  player_t* cid = player("Cid", 5, 1);
  for (const auto& k : kinds)
  {
    calls.clear();
    sim.raid_event_list.clear();
    raid_event_t* first = make(std::string(k.kind) + ",cooldown=30,distance<=10");
    // Takes the first event out of the list, which make() needs empty again. From here on the test
    // owns it, and deletes it at the end of the pass.
    sim.raid_event_list.clear();
    raid_event_t* second = make(std::string(k.kind) + ",cooldown=30,distance<=10");
    sim.raid_event_list.clear();

    // Two overlapping events of one kind: each start raises the counter by 1 and each finish
    // lowers it by 1, so the state lasts until the counter is back at 0. A plain flag would free
    // the player at the first finish.
    first->start();
    second->start();
    EXPECT_EQ(ann->*k.counter, 2) << k.kind;
    EXPECT_EQ(bob->*k.counter, 0) << k.kind;
    EXPECT_EQ(cid->*k.counter, 2) << k.kind;  // raised, but not interrupted
    EXPECT_EQ(calls, (std::vector<std::string> { "Ann interrupt", "Ann interrupt" })) << k.kind;

    calls.clear();
    first->finish();
    EXPECT_EQ(ann->*k.counter, 1) << k.kind;
    EXPECT_TRUE(calls.empty()) << k.kind;  // still stunned or moving: nothing readies it
    second->finish();
    EXPECT_EQ(ann->*k.counter, 0) << k.kind;
    EXPECT_EQ(cid->*k.counter, 0) << k.kind;
    EXPECT_EQ(calls, k.at_last_finish) << k.kind;
    delete first;
    delete second;
  }
}

TEST(raid_event_stun, end_of_last_stun_readies_only_a_player_free_to_act)
{
  const struct
  {
    const char* situation;
    // Puts the player into one situation between the start and the end of the stun. The lambdas
    // capture nothing, which is what lets them be stored as plain function pointers.
    void (*arrange)(player_t* p, action_t* cast);
    int readied;
  } cases[] = {
    { "idle", [](player_t*, action_t*) {}, 1 },
    { "ready event pending",
      [](player_t* p, action_t*) { p->readying = new (p->sim) player_ready_event_t(p->sim, p, 1); },
      0 },
    { "executing", [](player_t* p, action_t* cast) { p->executing = cast; }, 0 },
    { "channeling", [](player_t* p, action_t* cast) { p->channeling = cast; }, 0 },
    { "asleep", [](player_t* p, action_t*) { p->sleeping = 1; }, 0 },
  };
  for (const auto& c : cases)
  {
    // A new simulation for each situation, so that a ready event or an action left by one does not
    // affect the next.
    sim_t sim;
    std::vector<std::string> calls;
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    player_t* ann = new recording_player_t(&sim, "Ann", &calls);
    ann->initialized = 1;
    // the player owns it; a player without actions is never readied
    action_t* cast =
      new action_t(ACTION_OTHER, "cast", ann, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false);
    sim.raid_events_str = "stun,cooldown=30";
    raid_event_t::init(&sim);
    raid_event_t* stun = sim.raid_event_list[0];
    stun->reset();
    stun->start();
    // Done after start() and before finish(), since finish() is what looks at the player's
    // situation.
    c.arrange(ann, cast);
    // Drops the entries made by the start and by the arranging, so that the count below covers the
    // finish alone.
    calls.clear();
    stun->finish();
    // Readying is counted, not merely looked for, so a player readied twice would fail as well.
    // The stun ends in each case, even where nobody is readied.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Ann ready"), c.readied) << c.situation;
    EXPECT_EQ(ann->stunned, 0) << c.situation;
    // The situations set these by hand without the action really running, so they are taken back
    // before the simulation and its player are torn down.
    ann->executing = nullptr;
    ann->channeling = nullptr;
  }
}

TEST_F(raid_event_test, invulnerable_interrupts_and_clears_every_awake_player_anywhere)
{
  player("Ann", 5);
  player("Bob", 50);
  player("Cid", 5, 1);
  raid_event_t* e = make("invulnerable,cooldown=30,distance<=10");
  e->start();
  // The band in the text has no effect on this kind: Bob at 50 is reached despite "distance<=10".
  // Cid is passed over because he sleeps. Each player is interrupted before the debuffs are
  // cleared, one player after the other.
  EXPECT_EQ(calls, (std::vector<std::string> { "Ann interrupt", "Ann clear_debuffs",
                                               "Bob interrupt", "Bob clear_debuffs" }));
  EXPECT_EQ(sim.target->invulnerable, 1);
  e->finish();
  EXPECT_EQ(sim.target->invulnerable, 0);
}

TEST(raid_event_invulnerable, a_real_player_loses_its_running_ticks)
{
  sim_t sim;
  sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
  sim.target->init();
  // A player without the recording overrides, so that the real interrupt() and clear_debuffs()
  // run.
  player_t* ann = new test_player_t(&sim, "Ann");
  ann->initialized = 1;
  action_t* dot =
    new action_t(ACTION_OTHER, "dot", ann, RESOURCE_NONE, SCHOOL_BLEED, TREE_NONE, true);
  dot->num_ticks = 3;
  dot->base_tick_time = 3;
  dot->schedule_tick();
  // Kept because the action's own pointer becomes null when the event starts. The canceled tick
  // stays on the wheel, so it can still be read through this one.
  event_t* tick = dot->tick_event;
  ASSERT_TRUE(dot->ticking);
  // Confirms that the bleed is really counted on the target first; otherwise the 0 expected below
  // would prove nothing.
  ASSERT_EQ(sim.target->debuffs.bleeding, 1);

  sim.raid_events_str = "invulnerable,cooldown=30";
  raid_event_t::init(&sim);
  raid_event_t* invulnerable = sim.raid_event_list[0];
  invulnerable->reset();
  invulnerable->start();
  EXPECT_FALSE(dot->ticking);
  EXPECT_TRUE(tick->canceled);
  EXPECT_EQ(dot->tick_event, nullptr);
  EXPECT_EQ(sim.target->debuffs.bleeding, 0);
  invulnerable->finish();
}

TEST_F(raid_event_test, casting_and_vulnerable_touch_only_the_target)
{
  const struct
  {
    const char* kind;
    // The counter on the target that this kind raises. As with stuns, two overlapping events bring
    // it to 2 and it must return to 0.
    int target_t::*counter;
  } kinds[] = { { "casting", &target_t::casting }, { "vulnerable", &target_t::vulnerable } };
  player_t* ann = player("Ann");
  for (const auto& k : kinds)
  {
    sim.raid_event_list.clear();
    raid_event_t* first = make(std::string(k.kind) + ",cooldown=30");
    sim.raid_event_list.clear();
    raid_event_t* second = make(std::string(k.kind) + ",cooldown=30");
    sim.raid_event_list.clear();
    first->start();
    second->start();
    EXPECT_EQ(sim.target->*k.counter, 2) << k.kind;
    first->finish();
    second->finish();
    EXPECT_EQ(sim.target->*k.counter, 0) << k.kind;
    EXPECT_EQ(ann->stunned + ann->moving, 0) << k.kind;
    delete first;
    delete second;
  }
  // Checked after both kinds, since the list is not cleared in between: neither of them
  // interrupted or readied the player.
  EXPECT_TRUE(calls.empty());
}

TEST_F(raid_event_test, damage_reaches_awake_players_in_the_band)
{
  // With infinite health a loss would leave the current value as it is, so it is turned off to
  // make the damage visible.
  sim.infinite_resource[RESOURCE_HEALTH] = 0;
  player_t* ann = player("Ann", 5);
  player_t* bob = player("Bob", 30);
  player_t* cid = player("Cid", 5, 1);
  for (player_t* p : { ann, bob, cid })
    p->resource_current[RESOURCE_HEALTH] = 1000;

  // No deviation is given, so the amount is exactly 150 and leaves Ann with 1000 - 150 = 850. Bob
  // is outside the band and Cid sleeps, so both keep 1000.
  raid_event_t* e = make("damage,cooldown=30,amount=150,distance<=10");
  e->start();
  EXPECT_EQ(ann->resource_current[RESOURCE_HEALTH], 850);
  EXPECT_EQ(bob->resource_current[RESOURCE_HEALTH], 1000);
  EXPECT_EQ(cid->resource_current[RESOURCE_HEALTH], 1000);
  EXPECT_TRUE(calls.empty());

  // with infinite health the loss is booked but nothing is subtracted
  sim.infinite_resource[RESOURCE_HEALTH] = 1;
  e->start();
  EXPECT_EQ(ann->resource_current[RESOURCE_HEALTH], 850);
  // The total covers both hits, 150 + 150, although the current health took just the first.
  EXPECT_EQ(ann->resource_lost[RESOURCE_HEALTH], 300);
}

TEST_F(raid_event_test, damage_amount_is_drawn_around_its_mean)
{
  sim.infinite_resource[RESOURCE_HEALTH] = 0;
  player_t* ann = player("Ann");
  raid_event_t* e = make("damage,cooldown=30,amount=100,amount_stddev=20");
  double total = 0, low = 1e9, high = 0;
  for (int i = 0; i < 400; i++)
  {
    // The damage is measured as a difference around each start, so the health the player begins
    // with does not matter.
    double before = ann->resource_current[RESOURCE_HEALTH];
    e->start();
    double taken = before - ann->resource_current[RESOURCE_HEALTH];
    total += taken;
    low = std::min(low, taken);
    high = std::max(high, taken);
  }
  // With a deviation of 20, the mean of 400 draws has a standard error of 20 / 20 = 1, which makes
  // a tolerance of 5 very wide. The two checks below ask for draws more than one deviation from
  // the mean on either side, which 400 draws can hardly miss.
  EXPECT_NEAR(total / 400, 100, 5);
  EXPECT_LT(low, 80);
  EXPECT_GT(high, 120);
}

// ---------------------------------------------------------------------------
// Trace lines
// ---------------------------------------------------------------------------

TEST_F(raid_event_test, each_kind_traces_its_start_and_last_finish_while_log_is_on)
{
  player("Ann");
  player("Cid", 0, 1);
  // The number in brackets is the counter after the start. The first finish writes nothing,
  // because the counter is still 1 then, and the second writes the closing line. Damage has
  // neither a counter nor a closing line. Cid sleeps and so appears in none of the traces.
  const struct
  {
    const char* text;
    const char* trace;
  } cases[] = {
    { "casting,cooldown=30",
      "0.00     Fluffy Pillow is casting (1).\n0.00     Fluffy Pillow is casting (2).\n"
      "0.00     Fluffy Pillow is no longer casting.\n" },
    { "vulnerable,cooldown=30",
      "0.00     Fluffy Pillow is vulnerable (1).\n0.00     Fluffy Pillow is vulnerable (2).\n"
      "0.00     Fluffy Pillow is no longer vulnerable.\n" },
    { "invul,cooldown=30",
      "0.00     Fluffy Pillow is invulnerable (1).\n0.00     Fluffy Pillow is invulnerable (2).\n"
      "0.00     Fluffy Pillow is no longer invulnerable.\n" },
    { "movement,cooldown=30", "0.00     Ann is moving (1).\n0.00     Ann is moving (2).\n"
                              "0.00     Ann is no longer moving.\n" },
    { "stun,cooldown=30", "0.00     Ann is stunned (1).\n0.00     Ann is stunned (2).\n"
                          "0.00     Ann is no longer stunned.\n" },
    { "damage,cooldown=30", "0.00     Ann takes raid damage.\n0.00     Ann takes raid damage.\n" },
  };
  sim.log = 1;
  for (const auto& c : cases)
  {
    sim.raid_event_list.clear();
    raid_event_t* first = make(c.text);
    sim.raid_event_list.clear();
    raid_event_t* second = make(c.text);
    sim.raid_event_list.clear();
    // Swaps the file after both events are made, so that the comparison sees just the lines from
    // the starts and finishes. The old one is closed here because the simulation loses its handle.
    fclose(sim.output_file);
    sim.output_file = tmpfile();
    first->start();
    second->start();
    first->finish();
    second->finish();
    EXPECT_EQ(trace(), c.trace) << c.text;
    delete first;
    delete second;
  }
}

TEST_F(raid_event_test, nothing_is_traced_while_log_and_debug_are_off)
{
  player("Ann");
  // One event of each kind, run through the wheel with starts and finishes, so that each place
  // that might trace is passed.
  sim.raid_events_str = "casting,cooldown=4,duration=1/invul,cooldown=4,duration=1/"
                        "movement,cooldown=4,duration=1/damage,cooldown=4/stun,cooldown=4,"
                        "duration=1/vulnerable,cooldown=4,duration=1";
  raid_event_t::init(&sim);
  for (raid_event_t* e : sim.raid_event_list)
  {
    e->reset();
    e->schedule();
  }
  run_wheel_until(sim, 30);
  EXPECT_EQ(trace(), "");
  // Shows that the silence is not due to nothing having happened: with a cooldown of 4 the starts
  // come at 2, 6, ... 30, which is 8 of them up to and including the limit.
  EXPECT_EQ(sim.raid_event_list[0]->starts, 8);
}

TEST_F(raid_event_test, debug_traces_creating_and_scheduling)
{
  sim.debug = 1;
  raid_event_t* e = make("stun,cooldown=30");
  e->schedule();
  std::string text = trace();
  EXPECT_NE(text.find("0.00     Creating raid event: stun,cooldown=30\n"), std::string::npos);
  EXPECT_NE(text.find("0.00     Scheduling raid event: stun\n"), std::string::npos);
  // The start is posted for 15.00, half the cooldown of 30.
  EXPECT_NE(text.find("Add Event: stun 15.00"), std::string::npos) << text;
  // The start that was posted is never run, so it is taken off the wheel before the fixture goes
  // away.
  sim.flush_events();
}

// ---------------------------------------------------------------------------
// Whole fights
// ---------------------------------------------------------------------------

namespace
{
// A mana user, so that the regeneration event samples its states.
struct caster_t : public test_player_t
{
  caster_t(sim_t* sim, const std::string& name, double distance) : test_player_t(sim, name)
  {
    // The parameter hides the member of the same name, so "this->" is needed to set the member.
    this->distance = distance;
  }
  int primary_resource() const override { return RESOURCE_MANA; }
};
}  // namespace

TEST(raid_event_fight, stuns_and_movement_show_in_the_up_times_of_the_band)
{
  sim_t sim;
  sim.output_file = tmpfile();
  sim.max_time = 100;
  sim.bloodlust = 0;
  sim.report_progress = 0;
  // stunned 4.5 to 8.5, 13.5 to 17.5, ...; moving 24.5 to 44.5, 73.5 to
  // 93.5, ...; invulnerable 50.5 to 80.5 and 151.5 to 181.5: no change of
  // state falls on a sample
  sim.raid_events_str = "stun,cooldown=9,duration=4/movement,cooldown=49,duration=20,"
                        "distance<=10/invulnerable,cooldown=101,duration=30";
  // The two differ only in distance: the movement is limited to 10 and so misses Far at 40, while
  // the stun has no band and reaches both.
  player_t* near = new caster_t(&sim, "Near", 5);
  player_t* far = new caster_t(&sim, "Far", 40);
  sim.init();
  sim.combat(0);

  // the regeneration event samples at every whole second up to 200 s
  EXPECT_EQ(near->uptimes.stunned->up, 88u);
  // Each stun covers 4 whole seconds, the first being 5, 6, 7 and 8. With 22 stuns that makes 88
  // samples, and the other 112 of the 200 are down.
  EXPECT_EQ(near->uptimes.stunned->down, 112u);
  EXPECT_EQ(far->uptimes.stunned->up, 88u);
  // Each movement covers 20 whole seconds, the first being 25 to 44, and 4 movements make 80.
  EXPECT_EQ(near->uptimes.moving->up, 80u);
  EXPECT_EQ(far->uptimes.moving->up, 0u);
  EXPECT_EQ(far->uptimes.moving->down, 200u);
  // Seconds 51 to 80 and 152 to 181, 30 samples each. A third start would come at 252.5, after the
  // fight.
  EXPECT_EQ(sim.target->uptimes.invulnerable->up, 60u);
  // Starts at 4.5, 13.5, ... 193.5, as the next at 202.5 is too late. The movement starts at 24.5,
  // 73.5, 122.5 and 171.5.
  EXPECT_EQ(sim.raid_event_list[0]->starts, 22);
  EXPECT_EQ(sim.raid_event_list[1]->starts, 4);

  // the next fight starts from cleared counters
  sim.reset();
  EXPECT_EQ(near->stunned + near->moving + sim.target->invulnerable, 0);
  EXPECT_EQ(sim.raid_event_list[0]->starts, 0);
}

TEST(raid_event_e2e, stun_in_a_log_run)
{
  e2e_t h;
  // a player that deals no damage, so the fight runs to twice "max_time"
  auto r = h.run({ "mage=Ann", "actions=wait", "raid_events=stun,cooldown=30,duration=5", "log=1",
                   "max_time=100", "output=out.txt" });
  EXPECT_EQ(r.status, 0) << r.out;
  std::string out = r.file("out.txt");
  // Both lines are searched for as one text, so the interruption has to come directly before the
  // stun, at the same moment.
  EXPECT_NE(out.find("15.00    Ann is interrupted\n15.00    Ann is stunned (1).\n"),
            std::string::npos)
    << out;
  EXPECT_NE(out.find("20.00    Ann is no longer stunned.\n"), std::string::npos) << out;
  // starts at 15, 45, ... 195 in a fight that runs to twice "max_time"
  EXPECT_EQ(count_of(out, "Ann is stunned (1).\n"), 7);
  // The last stun starts at 195 and ends at 200, the very end of the fight, so its closing line
  // appears only if events at that moment still run.
  EXPECT_EQ(count_of(out, "Ann is no longer stunned.\n"), 7);
  // Each stun of 5 seconds is over long before the next one starts 30 seconds after it, so the
  // counter never reaches 2.
  EXPECT_EQ(count_of(out, "is stunned (2)"), 0);
}

TEST(raid_event_e2e, refused_lists_end_the_run_with_status_1)
{
  e2e_t h;
  // A refused bound is reported on standard output, so no output file is needed to see it.
  auto bound = h.run({ "mage=Ann", "raid_events=stun,cooldown=30,duration<=-1", "max_time=100" });
  EXPECT_EQ(bound.status, 1);
  EXPECT_NE(bound.out.find("quillbex: Raid event 'stun,cooldown=30,duration<=-1': the bound "
                           "'duration<' must not be negative.\n"),
            std::string::npos)
    << bound.out;

  // An unknown option is reported in the output file, so the run names one and the message is
  // looked for there.
  auto option =
    h.run({ "mage=Ann", "raid_events=stun,cooldown=30,speed=2", "max_time=100", "output=out.txt" });
  EXPECT_EQ(option.status, 1);
  EXPECT_NE(option.file("out.txt").find("stun: Unexpected parameter 'speed'.\nraid_event_t: stun: "
                                        "Unable to parse options str 'cooldown=30,speed=2'.\n"),
            std::string::npos)
    << option.file("out.txt");
}
