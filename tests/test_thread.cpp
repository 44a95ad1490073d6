// Worker threads: the split of the iterations, the children's streams, the
// merge of their results, stops on a worker, and the locks made on first use.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace
{
// A command line that outlives the simulations that parse it, as the
// program's own does.
struct command_t
{
  std::vector<std::string> words;
  std::vector<char*> argv;

  explicit command_t(std::vector<std::string> options) : words(std::move(options))
  {
    words.insert(words.begin(), "quillbex");
    for (std::string& w : words)
      argv.push_back(w.data());
  }
  int argc() const { return (int)argv.size(); }
};

// A first simulation as sim_t::main has it just before its baseline, minus
// the progress marks.
std::unique_ptr<sim_t> parsed_sim(command_t& command, const std::string& stdin_text = "")
{
  thread_t::init();
  auto sim = std::make_unique<sim_t>();
  if (!stdin_text.empty())
  {
    sim->stdin_text = stdin_text;
    sim->stdin_read = true;
  }
  EXPECT_TRUE(sim->parse_options(command.argc(), command.argv.data()));
  sim->runtime_rng.srand((uint32_t)sim->seed);
  sim->report_progress = 0;
  return sim;
}

// Every record of every player and pet by its place in the player list:
// the executions, ticks and damage of its actions, its procs, gains and
// up-times, each under a key that names the place and the record.
std::map<std::string, double> records_by_place(const sim_t& sim)
{
  std::map<std::string, double> records;
  int place = 0;
  for (const player_t* p = sim.player_list; p; p = p->next, place++)
  {
    const std::string at = std::to_string(place) + " " + p->name_str + " ";
    for (const stats_t* s = p->stats_list; s; s = s->next)
    {
      records[at + "executes " + s->name] = s->num_executes;
      records[at + "ticks " + s->name] = s->num_ticks;
      records[at + "damage " + s->name] = s->total_dmg;
    }
    for (const proc_t* r = p->proc_list; r; r = r->next)
      records[at + "proc " + r->name] = r->count;
    for (const gain_t* g = p->gain_list; g; g = g->next)
      records[at + "gain " + g->name] = g->actual;
    for (const uptime_t* u = p->uptime_list; u; u = u->next)
      records[at + "up " + u->name] = (double)u->up;
  }
  return records;
}

}  // namespace

// ---------------------------------------------------------------------------
// The split
// ---------------------------------------------------------------------------

TEST(thread_partition, splits_whole_shares_and_runs_no_remainder)
{
  const struct
  {
    int threads, iterations;
    size_t children;
    int share;
  } cases[] = {
    { 0, 1000, 0, 1000 }, { 1, 1000, 0, 1000 }, { 4, 3, 2, 1 },      { 2, 1, 0, 1 },
    { 2, 2, 1, 1 },       { 4, 4, 3, 1 },       { 3, 1000, 2, 333 }, { 4, 1000, 3, 250 },
  };
  for (const auto& c : cases)
  {
    command_t command({ "mage=Ann", "threads=" + std::to_string(c.threads),
                        "iterations=" + std::to_string(c.iterations) });
    auto sim = parsed_sim(command);
    sim->report_progress = 1;
    sim->partition();
    SCOPED_TRACE(command.words[2] + " " + command.words[3]);
    EXPECT_EQ(sim->iterations, c.share);
    EXPECT_EQ(sim->report_progress, 1);
    ASSERT_EQ(sim->children.size(), c.children);
    for (size_t k = 0; k < sim->children.size(); k++)
    {
      const sim_t* child = sim->children[k];
      EXPECT_EQ(child->parent, sim.get());
      EXPECT_EQ(child->thread_index, (int)k + 1);
      EXPECT_EQ(child->iterations, c.share);
      EXPECT_EQ(child->report_progress, 0);
      // workers start only once their parent has initialised
      EXPECT_EQ(child->thread_handle, nullptr);
      EXPECT_NE(child->find_player("Ann"), nullptr);
    }
  }
}

TEST(thread_partition, threads_above_the_iterations_or_256_are_lowered_with_a_message)
{
  const struct
  {
    int threads, iterations, used;
    const char* message;
  } cases[] = {
    { 400, 1000, 256,
      "quillbex: threads=400 is more than the most that are useful (256); 256 "
      "threads are used.\n" },
    { 8, 3, 3,
      "quillbex: threads=8 is more than the number of iterations (3); 3 threads are "
      "used.\n" },
    { 256, 1000, 256, "" },
  };
  for (const auto& c : cases)
  {
    command_t command({ "mage=Ann", "threads=" + std::to_string(c.threads),
                        "iterations=" + std::to_string(c.iterations) });
    auto sim = parsed_sim(command);
    EXPECT_EQ(stdout_of([&] { sim->partition(); }), c.message);
    EXPECT_EQ(sim->threads, c.used);
    EXPECT_EQ(sim->children.size(), (size_t)c.used - 1);
    EXPECT_EQ(sim->iterations, c.iterations / c.used);
  }
}

TEST(thread_partition, players_from_standard_input_reach_every_child)
{
  command_t command({ "-", "threads=3", "iterations=30" });
  auto sim = parsed_sim(command, "mage=Bob\n");
  ASSERT_NE(sim->find_player("Bob"), nullptr);
  sim->partition();
  ASSERT_EQ(sim->children.size(), 2u);
  for (const sim_t* child : sim->children)
    EXPECT_NE(child->find_player("Bob"), nullptr);
}

TEST(thread_partition, children_carry_what_was_set_after_the_parse_and_pass_it_on)
{
  command_t command({ "mage=Ann", "threads=3", "iterations=30", "queue_lag=0.2" });
  auto first = parsed_sim(command);
  // a scale-factor simulation as the scale-factor step builds one, then split
  sim_t scaled(first.get(), 0);
  scaled.set_after_parse([](sim_t& s) {
    s.scaling->scale_stat = STAT_HASTE_RATING;
    s.scaling->scale_value = 40;
  });
  scaled.set_after_parse([](sim_t& s) { s.queue_lag += 0.1; });
  scaled.report_progress = 0;
  scaled.partition();
  ASSERT_EQ(scaled.children.size(), 2u);
  std::vector<const sim_t*> sims = { &scaled };
  sims.insert(sims.end(), scaled.children.begin(), scaled.children.end());
  sim_t grandchild(scaled.children.back(), 0);  // a simulation built from a worker
  sims.push_back(&grandchild);
  for (const sim_t* s : sims)
  {
    EXPECT_EQ(s->scaling->scale_stat, STAT_HASTE_RATING);
    EXPECT_EQ(s->scaling->scale_value, 40);
    EXPECT_DOUBLE_EQ(s->queue_lag, 0.3);
    EXPECT_EQ(s->gcd_lag, first->gcd_lag);
  }
  EXPECT_EQ(first->queue_lag, 0.2);
  EXPECT_EQ(first->scaling->scale_stat, STAT_NONE);
}

TEST(thread_partition, children_that_read_other_players_leave_the_run_on_one_thread)
{
  e2e_t h;
  const std::string file = h.dir + "/raid.txt";
  h.write("raid.txt", "mage=Ann\n");
  command_t command({ file, "threads=4", "iterations=40", "seed=2" });
  auto sim = parsed_sim(command);
  // read again by each child: no namesake for Ann to merge from
  h.write("raid.txt", "mage=Bob\n");
  sim->execute();
  EXPECT_TRUE(sim->children.empty());
  EXPECT_EQ(sim->iterations, 40);
  EXPECT_EQ(sim->find_player("Ann")->iteration_dps.size(), 40u);
}

TEST(thread_partition, children_draw_streams_of_their_own_that_repeat_with_the_seed)
{
  // the first draw of each simulation's "global" stream, parent first
  auto first_draws = [](int seed) {
    command_t command({ "mage=Ann", "threads=4", "iterations=40", "seed=" + std::to_string(seed) });
    auto sim = parsed_sim(command);
    sim->partition();
    std::vector<double> draws;
    sim->init();
    draws.push_back(sim->rng->real());
    for (sim_t* child : sim->children)
    {
      child->init();
      draws.push_back(child->rng->real());
    }
    return draws;
  };
  std::vector<double> draws = first_draws(11);
  ASSERT_EQ(draws.size(), 4u);
  for (size_t i = 0; i < draws.size(); i++)
    for (size_t j = i + 1; j < draws.size(); j++)
      EXPECT_NE(draws[i], draws[j]) << i << " and " << j;
  EXPECT_EQ(first_draws(11), draws);
  EXPECT_NE(first_draws(12), draws);
}

// ---------------------------------------------------------------------------
// The merge
// ---------------------------------------------------------------------------

TEST(thread_merge, shares_add_up_to_every_iteration_run)
{
  const struct
  {
    int threads, iterations, run;
  } cases[] = { { 4, 100, 100 }, { 3, 10, 9 }, { 1, 10, 10 } };
  for (const auto& c : cases)
  {
    command_t command({ "mage=Ann", "threads=" + std::to_string(c.threads),
                        "iterations=" + std::to_string(c.iterations), "seed=3" });
    auto sim = parsed_sim(command);
    sim->execute();
    SCOPED_TRACE(command.words[2]);
    EXPECT_EQ(sim->iterations, c.run);
    EXPECT_TRUE(sim->children.empty());
    for (player_t* p = sim->player_list; p; p = p->next)
      EXPECT_EQ(p->iteration_dps.size(), (size_t)c.run) << p->name();
  }
}

TEST(thread_merge, worker_totals_and_records_add_into_the_namesakes)
{
  command_t command({ "mage=Ann", "iterations=3", "seed=7" });
  auto sim = parsed_sim(command);
  std::unique_ptr<sim_t> worker(new sim_t(sim.get(), 1));
  worker->iterations = 2;
  worker->max_time = 450;  // longer fights: a longer resource timeline
  sim->iterate();
  worker->iterate();

  player_t* p = sim->find_player("Ann");
  player_t* w = worker->find_player("Ann");
  ASSERT_TRUE(p && w);
  // the fights have no actions yet: the records get values of their own
  p->iteration_dps = { 1, 2, 3 };
  w->iteration_dps = { 4, 5 };
  p->total_waiting = 1.5;
  w->total_waiting = 2;
  p->resource_gained[RESOURCE_MANA] = 10;
  w->resource_gained[RESOURCE_MANA] = 20;
  w->resource_lost[RESOURCE_RAGE] = 3;
  p->get_gain("initial_mana")->actual = 100;
  w->get_gain("initial_mana")->actual = 50;
  w->get_gain("initial_mana")->overflow = 5;
  p->get_uptime("moving")->update(true);
  w->get_uptime("moving")->update(false);
  w->get_uptime("moving")->update(false);
  const uint64_t moving_up = p->get_uptime("moving")->up + w->get_uptime("moving")->up;
  const uint64_t moving_down = p->get_uptime("moving")->down + w->get_uptime("moving")->down;
  ASSERT_GT(w->timeline_resource.size(), p->timeline_resource.size());
  p->timeline_resource.front() = 1;
  w->timeline_resource.front() = 2;
  w->timeline_resource.back() = 7;
  w->get_proc("worker_only")->count = 2;
  stats_t* worker_stats = w->get_stats("worker_only_spell");
  worker_stats->school = SCHOOL_FIRE;
  worker_stats->num_executes = 4;
  worker->max_events_remaining = sim->max_events_remaining + 5;

  const double seconds = sim->total_seconds + worker->total_seconds;
  const int64_t events = sim->total_events_processed + worker->total_events_processed;
  const double player_seconds = p->total_seconds + w->total_seconds;
  const size_t timeline_length = w->timeline_resource.size();

  sim->merge(*worker);

  EXPECT_EQ(sim->iterations, 5);
  EXPECT_EQ(sim->total_seconds, seconds);
  EXPECT_EQ(sim->total_events_processed, events);
  EXPECT_EQ(sim->max_events_remaining, worker->max_events_remaining);
  EXPECT_EQ(p->total_seconds, player_seconds);
  EXPECT_EQ(p->total_waiting, 3.5);
  EXPECT_EQ(p->iteration_dps, (std::vector<double> { 1, 2, 3, 4, 5 }));
  EXPECT_EQ(p->resource_gained[RESOURCE_MANA], 30);
  EXPECT_EQ(p->resource_lost[RESOURCE_RAGE], 3);
  EXPECT_EQ(p->get_gain("initial_mana")->actual, 150);
  EXPECT_EQ(p->get_gain("initial_mana")->overflow, 5);
  EXPECT_EQ(p->get_uptime("moving")->up, moving_up);
  EXPECT_EQ(p->get_uptime("moving")->down, moving_down);
  // the longer fights keep their tail
  ASSERT_EQ(p->timeline_resource.size(), timeline_length);
  EXPECT_EQ(p->timeline_resource.front(), 3);
  EXPECT_EQ(p->timeline_resource.back(), 7);
  // an effect seen only in the worker's fights still counts
  EXPECT_EQ(p->get_proc("worker_only")->count, 2);
  EXPECT_EQ(p->get_stats("worker_only_spell")->num_executes, 4);
  EXPECT_EQ(p->get_stats("worker_only_spell")->school, SCHOOL_FIRE);
}

// Short fights of five classes with their pets out, run by the parent and
// by a worker and merged: every record of every player and pet, those the
// classes build during a fight included, holds the sum of the two shares.
TEST(thread_merge, class_and_pet_records_add_across_two_workers)
{
  command_t command(
    { "max_time=40", "iterations=2", "seed=11", "optimal_raid=0",
      // the mirror images and the water elemental
      "mage=Ann", "water_elemental=1", "actions=mirror_image/water_elemental/fire_ball",
      // the imp, and the infernal
      "warlock=Bea", "actions=summon_pet,imp/corruption/shadow_bolt", "warlock=Bob",
      "actions=inferno,time_to_die<=1000/shadow_bolt",
      // the shadow fiend
      "priest=Cid", "actions=mind_blast/shadow_fiend/smite",
      // the treants
      "druid=Dot", "moonkin_form=1", "force_of_nature=1", "actions=treants/moonfire/wrath",
      // the spirit wolf
      "shaman=Eve", "feral_spirit=1", "main_hand=axe,weapon=axe_2.6speed_200dps",
      "actions=spirit_wolf/auto_attack/stormstrike/lightning_bolt" });
  auto sim = parsed_sim(command);
  std::unique_ptr<sim_t> worker(new sim_t(sim.get(), 1));
  // what the players without a relic print is not the test's
  testing::internal::CaptureStdout();
  sim->iterate();
  worker->iterate();
  testing::internal::GetCapturedStdout();
  std::map<std::string, double> parent = records_by_place(*sim);
  std::map<std::string, double> child = records_by_place(*worker);
  // each pet fought in both shares
  for (const char* pet : { "mirror_image", "water_elemental", "imp", "infernal", "shadow_fiend",
                           "treants", "spirit_wolf" })
  {
    bool fought = false;
    for (const auto& [key, value] : child)
      fought |= key.find(" " + std::string(pet) + " executes ") != std::string::npos && value > 0;
    EXPECT_TRUE(fought) << pet;
  }

  sim->merge(*worker);

  std::map<std::string, double> merged = records_by_place(*sim);
  for (const auto& [key, value] : child)
  {
    SCOPED_TRACE(key);
    ASSERT_EQ(merged.count(key), 1u) << "a record of the worker's share is lost";
    EXPECT_DOUBLE_EQ(merged[key], parent[key] + value);
  }
  for (const auto& [key, value] : parent)
    EXPECT_EQ(merged.count(key), 1u) << key;
}

TEST(thread_merge, players_of_one_name_merge_by_their_place_in_the_list)
{
  command_t command({ "mage=Ann", "actions=fire_ball", "mage=Ann", "actions=wait", "threads=2",
                      "iterations=40", "max_time=30", "seed=4" });
  auto sim = parsed_sim(command);
  sim->execute();
  ASSERT_TRUE(sim->children.empty());
  std::vector<player_t*> anns;
  for (player_t* p = sim->player_list; p; p = p->next)
    if (!p->is_pet())
      anns.push_back(p);
  ASSERT_EQ(anns.size(), 2u);
  for (player_t* p : anns)
    ASSERT_EQ(p->iteration_dps.size(), 40u);
  // the worker's caster goes into the caster alone; the waiting Ann stays at 0
  for (double dps : anns[0]->iteration_dps)
    EXPECT_GT(dps, 0);
  for (double dps : anns[1]->iteration_dps)
    EXPECT_EQ(dps, 0);
  EXPECT_EQ(anns[1]->dps, 0);
}

TEST(thread_merge, same_seed_and_threads_give_the_same_report)
{
  e2e_t h;
  std::vector<std::string> args = { "mage=Ann", "threads=4", "iterations=200", "seed=5",
                                    "output=out.txt" };
  auto a = h.run(args);
  std::string first = a.file("out.txt");
  auto b = h.run(args);
  ASSERT_EQ(a.status, 0) << a.out;
  ASSERT_NE(first.find("TotalEvents"), std::string::npos);
  EXPECT_EQ(without_timing(b.file("out.txt")), without_timing(first));

  // the players' source does not matter: standard input is kept for the workers
  auto from_stdin =
    h.run({ "-", "threads=4", "iterations=200", "seed=5", "output=out.txt" }, "mage=Ann\n");
  EXPECT_EQ(from_stdin.status, 0) << from_stdin.out << from_stdin.err;
  EXPECT_EQ(without_timing(from_stdin.file("out.txt")), without_timing(first));
}

TEST(thread_merge, a_worker_that_cannot_start_runs_its_share_on_the_main_thread)
{
#if defined(__SANITIZE_THREAD__)
  // the thread sanitizer's runtime lays out its memory from the stack limit
  // and cannot start at all under this one
  GTEST_SKIP() << "a terabyte stack limit leaves no room for the thread sanitizer";
#endif
  e2e_t h;
  std::vector<std::string> args = { "mage=Ann", "threads=4", "iterations=200", "seed=5",
                                    "output=out.txt" };
  auto normal = h.run(args);
  ASSERT_EQ(normal.status, 0) << normal.out;
  std::string expected = without_timing(normal.file("out.txt"));

  // a stack limit of a terabyte makes every thread ask for a stack no
  // system grants
  run_options_t options;
  options.stack_limit_kb = 1L << 30;
  auto starved = h.run(args, options);
  EXPECT_EQ(starved.status, 0) << starved.out << starved.err;
  EXPECT_EQ(without_timing(starved.file("out.txt")), expected);
  if (starved.out.find("quillbex: Unable to start worker thread 1 (") == std::string::npos)
    GTEST_SKIP() << "this system started the threads anyway";
  EXPECT_EQ(count_of(starved.out, "; its iterations run on the main thread.\n"), 3) << starved.out;
}

// ---------------------------------------------------------------------------
// Progress and stops
// ---------------------------------------------------------------------------

TEST(thread_progress, only_the_parent_marks_its_share)
{
  const std::string expected = "\nGenerating baseline... \n"
                               "10... 9... 8... 7... 6... 5... 4... 3... 2... 1... \n"
                               "\nGenerating reports...\n";
  for (const char* threads : { "threads=1", "threads=3", "threads=4" })
  {
    e2e_t h;
    auto r = h.run({ "mage=Ann", threads, "iterations=100", "output=out.txt" });
    EXPECT_EQ(r.status, 0) << threads;
    EXPECT_EQ(r.out, expected) << threads;
  }
}

TEST(thread_stop, an_error_in_the_shared_options_ends_the_run_once)
{
  e2e_t h;
  auto r = h.run({ "mage=Ann", "party=Nobody", "threads=4", "iterations=100" });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_of(r.out, "quillbex: ERROR! Unable to find player Nobody\n"), 1) << r.out;
  EXPECT_EQ(r.out.find("Generating reports"), std::string::npos);
}

TEST(thread_stop, an_error_on_a_worker_ends_the_run_with_its_status_after_the_join)
{
  e2e_t h;
  const std::string file = h.dir + "/raid.txt";
  h.write("raid.txt", "mage=Ann\n");
  command_t command({ file, "threads=2", "iterations=4", "seed=2" });
  auto sim = parsed_sim(command);
  // the worker reads the file again, after it has changed: only it fails
  h.write("raid.txt", "mage=Ann\nparty=Nobody\n");
  captured_t stopped = capture_stop([&] { sim->execute(); });
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(count_of(stopped.out, "quillbex: ERROR! Unable to find player Nobody\n"), 1)
    << stopped.out;
  EXPECT_TRUE(sim->children.empty());
  // nothing of the failed worker was merged
  EXPECT_EQ(sim->iterations, 2);
}

TEST(thread_stop, an_error_on_a_worker_stops_the_parents_share_early)
{
  e2e_t h;
  const std::string file = h.dir + "/raid.txt";
  h.write("raid.txt", "mage=Ann actions=wait\n");
  command_t command({ file, "threads=2", "iterations=2000000", "max_time=1", "seed=2" });
  auto sim = parsed_sim(command);
  // only the worker reads the changed file: it stops before its first fight
  h.write("raid.txt", "mage=Ann actions=wait\nparty=Nobody\n");
  captured_t stopped = capture_stop([&] { sim->execute(); });
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(count_of(stopped.out, "quillbex: ERROR! Unable to find player Nobody\n"), 1)
    << stopped.out;
  // the parent left its million fights long before the end
  EXPECT_LT(sim->current_iteration, 999999);
}

TEST(thread_stop, a_stopped_run_starts_no_further_fight_in_any_of_its_simulations)
{
  command_t command({ "mage=Ann", "threads=2", "iterations=20", "max_time=5" });
  auto sim = parsed_sim(command);
  sim_t child(sim.get(), 1);  // run here, as its worker thread would run it
  sim->stop_workers();
  // the worker reads its parent's flag, between fights
  for (sim_t* s : { sim.get(), &child })
  {
    s->current_iteration = -1;
    s->iterate();
    EXPECT_EQ(s->current_iteration, -1) << s->thread_index;
    EXPECT_EQ(s->total_seconds, 0) << s->thread_index;
  }
}

TEST(thread_stop, an_error_in_the_parents_share_waits_for_the_workers)
{
  // with neither a fight length nor a target health no fight ends: the
  // runaway guard stops the parent and the worker alike
  command_t command({ "mage=Ann", "max_time=0", "threads=2", "iterations=2", "seed=2" });
  auto sim = parsed_sim(command);
  captured_t stopped = capture_stop([&] { sim->execute(); });
  EXPECT_EQ(stopped.status, 1);
  EXPECT_NE(stopped.out.find("quillbex: Iteration 0 passed 10000000 events without ending"),
            std::string::npos)
    << stopped.out;
  ASSERT_EQ(sim->children.size(), 1u);
  EXPECT_EQ(sim->children[0]->thread_handle, nullptr);
}

// ---------------------------------------------------------------------------
// Locks
// ---------------------------------------------------------------------------

TEST(thread_lock, first_use_from_many_threads_makes_one_recursive_lock)
{
  thread_t::init();
  // locks live as long as the process, like the caches they guard
  static mutex_handle_t handle = nullptr;
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; i++)
      {
        thread_t::mutex_lock(handle);
        thread_t::mutex_lock(handle);  // the holder may enter again
        counter++;
        thread_t::mutex_unlock(handle);
        thread_t::mutex_unlock(handle);
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(counter, 8 * 2000);
  ASSERT_NE(handle, nullptr);

  mutex_handle_t made = handle;
  thread_t::mutex_init(handle);
  EXPECT_EQ(handle, made);
  static mutex_handle_t fresh = nullptr;
  thread_t::mutex_init(fresh);
  EXPECT_NE(fresh, nullptr);
}
