// The warlock seen from outside: the real binary on option text.  Damage
// worked out by hand from the rank tables, the user errors of the warlock's
// actions and options, the glyph report, actions that would repeat at one
// instant, the drains' interrupt, condition terms, Demonic Pact in a raid,
// what a trace shows, and whole fights of the example profiles and every
// default list.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::string source_dir = QUILLBEX_SOURCE_DIR;

std::string example(const char* tree)
{
  return source_dir + "/examples/warlock_" + tree + "_t8.quillbex";
}

// A warlock alone against a target so deep that it stays near full health
// for the whole (twice max_time) fight, with no raid buffs.
std::vector<std::string> lone_warlock(const std::string& target_level,
                                      std::vector<std::string> more)
{
  std::vector<std::string> args = { "optimal_raid=0", "target_level=" + target_level,
                                    "target_health=1000000000", "max_time=15", "warlock=W" };
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Shadowfury has no option: only the 23rd destruction digit sets it.
const std::string shadowfury_talent =
  "talents=http://www.wowarmory.com/talent-calc.xml?cid=9&tal=" + std::string(55 + 22, '0') + "1";
}  // namespace

// The rank's midpoint with no spell power, half again on a crit, less 2% per
// level the target stands above the warlock, except where nothing resists:
// chaos bolt, and the binary drains and death coil.
TEST(warlock_e2e, lone_spells_deal_the_rank_midpoint_less_the_level_floor)
{
  struct row_t
  {
    const char* level;
    std::vector<std::string> options;
    const char* line;  // the trace lines checked
    const char* hit;
    const char* crit;  // empty: crits not checked
  };
  const row_t rows[] = {
    { "80",
      { "actions=shadow_bolt" },
      "W shadow_bolt hits",
      "for 730 shadow damage (hit)",
      "for 1095 shadow damage (crit)" },
    { "83",
      { "actions=shadow_bolt" },
      "W shadow_bolt hits",
      "for 686 shadow damage (hit)",
      "for 1029 shadow damage (crit)" },
    { "83",
      { "actions=incinerate" },
      "W incinerate hits",
      "for 591 fire damage (hit)",
      "for 887 fire damage (crit)" },
    { "83",
      { "chaos_bolt=1", "actions=chaos_bolt" },
      "W chaos_bolt hits",
      "for 1621 fire damage (hit)",
      "" },
    { "83",
      { "actions=soul_fire" },
      "W soul_fire hits",
      "for 1401 fire damage (hit)",
      "for 2101 fire damage (crit)" },
    { "83", { "actions=immolate" }, "W immolate hits", "for 432 fire damage (hit)", "" },
    { "80", { "actions=immolate" }, "W immolate ticks", "for 157 fire damage (hit)", "" },
    { "83", { "actions=immolate" }, "W immolate ticks", "for 148 fire damage (hit)", "" },
    { "83", { "actions=corruption" }, "W corruption ticks", "for 169 shadow damage (hit)", "" },
    { "80",
      { "actions=curse_of_agony" },
      "W curse_of_agony ticks",
      "for 145 shadow damage (hit)",
      "" },
    { "80",
      { "glyphs=curse_of_agony", "actions=curse_of_agony" },
      "W curse_of_agony ticks",
      "for 166 shadow damage (hit)",
      "" },
    { "83",
      { "unstable_affliction=1", "actions=unstable_affliction" },
      "W unstable_affliction ticks",
      "for 216 shadow damage (hit)",
      "" },
    { "83", { "actions=drain_soul" }, "W drain_soul ticks", "for 142 shadow damage (hit)", "" },
    { "83", { "actions=drain_life" }, "W drain_life ticks", "for 133 shadow damage (hit)", "" },
    { "83",
      { "actions=death_coil/shadow_bolt" },
      "W death_coil hits",
      "for 790 shadow damage (hit)",
      "" },
    { "83", { "haunt=1", "actions=haunt" }, "W haunt hits", "for 657 shadow damage (hit)", "" },
    { "83", { "actions=searing_pain" }, "W searing_pain hits", "for 352 fire damage (hit)", "" },
    { "83",
      { "shadow_burn=1", "actions=shadow_burn/shadow_bolt" },
      "W shadow_burn hits",
      "for 771 shadow damage (hit)",
      "" },
    { "80",
      { "actions=shadowflame/shadow_bolt" },
      "W shadowflame hits",
      "for 643 shadow damage (hit)",
      "" },
    { "80",
      { "actions=shadowflame/shadow_bolt" },
      "W shadowflame ticks",
      "for 128 fire damage (hit)",
      "" },
    { "83",
      { shadowfury_talent, "actions=shadowfury/shadow_bolt" },
      "W shadowfury hits",
      "for 996 fire damage (hit)",
      "" },
    { "83",
      { "actions=summon_pet,imp/wait" },
      "W_imp fire_bolt hits",
      "for 202 fire damage (hit)",
      "" },
    { "83",
      { "actions=summon_pet,succubus/wait" },
      "W_succubus lash_of_pain hits",
      "for 223 shadow damage (hit)",
      "" },
    { "80",
      { "actions=summon_pet,felhunter/wait" },
      "W_felhunter shadow_bite hits",
      "for 118 shadow damage (hit)",
      "" },
  };
  for (const row_t& r : rows)
  {
    e2e_t h;
    std::vector<std::string> more = r.options;
    for (const char* o : { "log=1", "seed=42", "output=out.txt" })
      more.push_back(o);
    auto run = h.run(lone_warlock(r.level, more));
    SCOPED_TRACE(std::string(r.line) + " at " + r.level);
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> hits = lines_with(run.file("out.txt"), r.line);
    ASSERT_GE(hits.size(), 1u) << run.file("out.txt");
    int plain = 0;
    for (const std::string& line : hits)
    {
      bool is_hit = line.find(r.hit) != std::string::npos;
      bool is_crit = *r.crit && line.find(r.crit) != std::string::npos;
      EXPECT_TRUE(is_hit || is_crit || (!*r.crit && line.find("(crit)") != std::string::npos))
        << line;
      plain += is_hit;
    }
    EXPECT_GT(plain, 0);
  }
}

TEST(warlock_e2e, user_errors_of_warlock_actions_and_options_end_the_run)
{
  struct row_t
  {
    std::vector<std::string> args;
    std::vector<std::string> message;
  };
  const row_t rows[] = {
    { { "actions=wait_for_decimation" },
      { "quillbex: Player W cannot use the wait_for_decimation action without the decimation "
        "talent.\n" } },
    { { "soul_siphon=-1", "actions=shadow_bolt" }, { "quillbex: ", "soul_siphon" } },
    { { "actions=summon_pet,voidwalker" },
      { "quillbex: Player W has 'summon_pet' action with 'voidwalker'; summon_pet takes "
        "felguard, felhunter, imp, succubus, infernal or doomguard.\n" } },
    { { "haunt=1", "actions=haunt,only_for_debuff=1" },
      { "'only_for_debuff' has been deprecated", "'debuff'" } },
    { { "actions=immolate,target_pct=20" },
      { "'target_pct' has been deprecated", "'health_percentage>'" } },
    { { "actions=drain_soul,target_pct=20" },
      { "'target_pct' has been deprecated", "'health_percentage<'" } },
    { { "actions=inferno,time_remaining=20" },
      { "'time_remaining' has been deprecated", "'time_to_die<'" } },
    { { "actions=shadow_bolt,bogus=1" },
      { "action_t: shadow_bolt: Unable to parse options str 'bogus=1'." } },
    { { "level=59", "actions=shadow_bolt" }, { "W unable to find valid rank for shadow_bolt\n" } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.args.back());
    std::vector<std::string> args = { "warlock=W", "max_time=10", "iterations=1" };
    args.insert(args.end(), r.args.begin(), r.args.end());
    expect_user_error(args, r.message);
  }
}

// Without its talent a talent action is built and never chosen; the run goes
// on with the rest of the list.  With the talent the same list casts it.
TEST(warlock_e2e, talent_actions_without_their_talent_are_built_and_never_ready)
{
  struct row_t
  {
    const char* action;
    std::string talent;
    std::string actions;  // the action with what makes it ready once talented
  };
  const row_t rows[] = {
    { "chaos_bolt", "chaos_bolt=1", "chaos_bolt/shadow_bolt" },
    { "conflagrate", "conflagrate=1", "immolate/conflagrate/shadow_bolt" },
    { "dark_pact", "dark_pact=1", "dark_pact/shadow_bolt" },
    { "demonic_empowerment", "demonic_empowerment=1",
      "summon_pet,felguard/demonic_empowerment/shadow_bolt" },
    { "haunt", "haunt=1", "haunt/shadow_bolt" },
    { "metamorphosis", "metamorphosis=1", "metamorphosis/shadow_bolt" },
    { "sacrifice_pet", "demonic_sacrifice=1", "summon_pet,felguard/sacrifice_pet/shadow_bolt" },
    { "shadow_burn", "shadow_burn=1", "shadow_burn/shadow_bolt" },
    { "shadowfury", shadowfury_talent, "shadowfury/shadow_bolt" },
    { "unstable_affliction", "unstable_affliction=1", "unstable_affliction/shadow_bolt" },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.action);
    const std::string performs = std::string("W performs ") + r.action;
    for (bool talented : { false, true })
    {
      std::vector<std::string> more = { "actions=" + r.actions, "max_time=60", "log=1", "seed=42",
                                        "output=out.txt" };
      if (talented)
        more.push_back(r.talent);
      e2e_t h;
      auto run = h.run(lone_warlock("80", more));
      ASSERT_EQ(run.status, 0) << run.out;
      std::string trace = run.file("out.txt");
      EXPECT_GE(count_of(trace, "W performs shadow_bolt"), 1) << trace;
      if (talented)
        EXPECT_GE(count_of(trace, performs), 1) << trace;
      else
        EXPECT_EQ(count_of(trace, performs), 0) << trace;
    }
  }
}

// Soul Siphon has rows for ranks 0 to 2: a higher rank ends the run only
// when a drain computes its damage with it, never when the warlock is built
// or a drain merely waits in its list.
TEST(warlock_e2e, soul_siphon_past_its_rows_stops_the_run_only_when_a_drain_uses_it)
{
  for (const char* actions :
       { "actions=shadow_bolt", "actions=drain_soul,health_percentage<=25/shadow_bolt" })
  {
    SCOPED_TRACE(actions);
    e2e_t h;
    auto run = h.run(lone_warlock("80", { "soul_siphon=3", actions, "iterations=4", "threads=2" }));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("soul_siphon"), std::string::npos) << run.out;
  }

  const std::string message = "quillbex: Player W has soul_siphon=3; soul_siphon takes 0 to 2.\n";
  for (const char* threads : { "threads=1", "threads=2" })
  {
    SCOPED_TRACE(threads);
    e2e_t h;
    auto run = h.run(lone_warlock("80", { "soul_siphon=3", "actions=shadow_bolt,time<=3/drain_life",
                                          "iterations=4", threads }));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(count_of(run.out, message), 1) << run.out;
  }
}

TEST(warlock_e2e, glyphs_that_change_nothing_pass_in_silence_and_unknown_ones_are_reported_once)
{
  e2e_t h;
  auto known = h.run({ "warlock=W", "glyphs=life_tap/haunt,kilrogg,souls,shadowflame/drain_soul",
                       "actions=shadow_bolt", "max_time=10", "iterations=4", "threads=2" });
  EXPECT_EQ(known.status, 0) << known.out;
  EXPECT_EQ(known.out.find("unrecognized glyph"), std::string::npos) << known.out;

  auto unknown = h.run({ "warlock=W", "glyphs=Life_Tap/haunt", "actions=shadow_bolt", "max_time=10",
                         "iterations=4", "threads=2" });
  EXPECT_EQ(unknown.status, 0) << unknown.out;
  EXPECT_EQ(count_of(unknown.out, "quillbex: Player W has unrecognized glyph Life_Tap; "
                                  "docs/reference.md lists the glyph names.\n"),
            1)
    << unknown.out;
  EXPECT_EQ(count_of(unknown.out, "unrecognized glyph"), 1);
}

// Without the mends, two stones (or Fel Armor below level 62) would take
// turns at one instant for ever.
TEST(warlock_e2e, actions_without_a_global_cooldown_never_repeat_at_one_instant)
{
  struct row_t
  {
    std::vector<std::string> args;
    std::vector<std::string> once;
  };
  const row_t rows[] = {
    { { "actions=fire_stone/spell_stone/shadow_bolt" },
      { "W performs fire_stone", "W performs spell_stone" } },
    { { "level=61", "actions=fel_armor/shadow_bolt" }, { "W performs fel_armor" } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.args.back());
    std::vector<std::string> args = { "warlock=W", "log=1", "max_time=60", "seed=42",
                                      "output=out.txt" };
    args.insert(args.end(), r.args.begin(), r.args.end());
    e2e_t h;
    auto run = h.run(args);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    for (const std::string& line : r.once)
      EXPECT_EQ(count_of(trace, line), 1) << line;
    EXPECT_GE(count_of(trace, "W performs shadow_bolt"), 10);

    // and every fight of a longer run does the same, in normal time
    std::vector<std::string> many = { "warlock=W", "max_time=300", "iterations=50" };
    many.insert(many.end(), r.args.begin(), r.args.end());
    auto longer = h.run(many);
    ASSERT_EQ(longer.status, 0) << longer.out;
  }
}

// The channel ends after the tick at which an action listed before it is
// ready (here shadow burn, from 4 s on); without the switch it runs whole.
TEST(warlock_e2e, drain_soul_interrupt_ends_the_channel_once_an_earlier_action_is_ready)
{
  for (bool interrupt : { true, false })
  {
    e2e_t h;
    std::string drain = interrupt ? "drain_soul,interrupt=1" : "drain_soul";
    auto run = h.run(lone_warlock("80", { "shadow_burn=1", "actions=shadow_burn,time>=4/" + drain,
                                          "log=1", "seed=42", "output=out.txt" }));
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    size_t burn = trace.find("W performs shadow_burn");
    ASSERT_NE(burn, std::string::npos) << trace;
    EXPECT_EQ(count_of(trace.substr(0, burn), "W drain_soul ticks"), interrupt ? 2 : 5) << trace;
  }
}

// "decimation_queue.empty" with no travel is always true, so incinerate is
// never cast; at 30 yards the first bolt is still in flight at every later
// choice.  "buff.decimation" lets soul fire go only while Decimation is up.
TEST(warlock_e2e, warlock_condition_terms_evaluate_in_if_conditions)
{
  for (const char* distance : { "distance=0", "distance=30" })
  {
    e2e_t h;
    auto run = h.run(
      lone_warlock("80", { distance, "actions=shadow_bolt,if=decimation_queue.empty/incinerate",
                           "log=1", "seed=42", "output=out.txt" }));
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    SCOPED_TRACE(distance);
    if (std::string(distance) == "distance=0")
    {
      EXPECT_EQ(count_of(trace, "W performs incinerate"), 0);
      EXPECT_GE(count_of(trace, "W performs shadow_bolt"), 5);
    }
    else
    {
      EXPECT_EQ(count_of(trace, "W performs shadow_bolt"), 1);
      EXPECT_GE(count_of(trace, "W performs incinerate"), 5);
    }
  }

  e2e_t h;
  auto run = h.run({ "optimal_raid=0", "max_time=60", "warlock=W", "decimation=2",
                     "actions=soul_fire,if=buff.decimation&decimation_queue>0/shadow_bolt/life_tap",
                     "log=1", "seed=42", "output=out.txt" });
  ASSERT_EQ(run.status, 0) << run.out;
  std::string trace = run.file("out.txt");
  int fires = count_of(trace, "W performs soul_fire");
  EXPECT_GT(fires, 0) << trace;
  EXPECT_LE(fires, count_of(trace, "W gains Decimation"));
}

// A mage in the warlock's raid gains the pact from the felguard's crits.
TEST(warlock_e2e, demonic_pact_reaches_a_mage_in_the_raid)
{
  e2e_t h;
  auto run =
    h.run({ "max_time=60", "warlock=W", "demonic_pact=5", "actions=summon_pet,felguard/shadow_bolt",
            "mage=M", "actions=fire_ball", "log=1", "seed=42", "output=out.txt" });
  ASSERT_EQ(run.status, 0) << run.out;
  std::string trace = run.file("out.txt");
  EXPECT_GE(count_of(trace, "M gains Demonic Pact"), 1) << trace;
  EXPECT_GE(count_of(trace, "W_felguard gains Demonic Pact"), 1);
  EXPECT_GE(count_of(trace, "W gains Demonic Pact"), 1);
}

// The trace of each example shows the procs and triggers of its tree and its
// demon's own actions.
TEST(warlock_e2e, traces_show_each_tree_procs_and_demon_actions)
{
  struct row_t
  {
    const char* tree;
    std::vector<std::string> shown;
  };
  const row_t rows[] = {
    { "affliction",
      { "gains Shadow Trance", "gains Haunted", "gains eradication", "gains shadow_embrace",
        "Fluffy Pillow gains Improved Shadow Bolt", "succubus performs lash_of_pain",
        "succubus performs succubus_melee", "performs drain_soul" } },
    { "demonology",
      { "gains Decimation", "gains molten_core", "gains Demonic Pact", "gains Metamorphosis",
        "felguard gains Demonic Empowerment", "felguard performs cleave",
        "felguard performs felguard_melee", "performs soul_fire" } },
    { "destruction",
      { "gains backdraft", "gains pyroclasm", "mana from soul_leech", "gains empowered_imp",
        "imp performs fire_bolt", "performs conflagrate", "performs chaos_bolt" } },
  };
  for (const row_t& r : rows)
  {
    e2e_t h;
    auto run = h.run({ example(r.tree), "log=1", "seed=7", "output=out.txt" });
    SCOPED_TRACE(r.tree);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    for (const std::string& part : r.shown)
      EXPECT_NE(trace.find(part), std::string::npos) << part;
  }
}

// Every branch of the default lists builds and runs whole fights with the
// examples' gear; the examples themselves are the first three rows.  The
// report shows the demon's block within its warlock's.
TEST(warlock_e2e, default_lists_of_every_branch_run_a_thousand_fights)
{
  struct row_t
  {
    const char* tree;  // the example whose gear is worn
    std::vector<std::string> talents;
    const char* player_tree;
    const char* shown;  // a piece of the priorities only that branch has
    const char* demon;
  };
  const row_t rows[] = {
    { "affliction", {}, "affliction", "haunt,debuff=1/corruption/curse_of_agony", "succubus" },
    { "demonology", {}, "demonology", "demonic_empowerment/life_tap,trigger=10000", "felguard" },
    { "destruction",
      {},
      "destruction",
      "curse_of_doom,time_to_die>=80/immolate/conflagrate",
      "imp" },
    { "demonology",
      { "metamorphosis=0", "emberstorm=5" },
      "demonology",
      "soul_fire,decimation=1/immolate/curse_of_agony/corruption",
      "felguard" },
    { "destruction",
      { "chaos_bolt=0", "decimation=2" },
      "demonology",
      "soul_fire,decimation=1/immolate/conflagrate/curse_of_agony",
      "imp" },
    { "affliction",
      { "haunt=0" },
      "affliction",
      "corruption/curse_of_agony/immolate/shadow_bolt",
      "succubus" },
  };
  for (const row_t& r : rows)
  {
    std::vector<std::string> args = { example(r.tree) };
    args.insert(args.end(), r.talents.begin(), r.talents.end());
    for (const char* more : { "iterations=1000", "threads=4" })
      args.push_back(more);
    e2e_t h;
    auto run = h.run(args);
    SCOPED_TRACE(std::string(r.tree) + " " + r.shown);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(std::string(" (") + r.player_tree + ")  DPS="), std::string::npos)
      << run.out;
    EXPECT_NE(run.out.find(r.shown), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(std::string("_T8_") + r.demon + "  (DPS="), std::string::npos);
    EXPECT_EQ(run.out.find("nan"), std::string::npos);
    EXPECT_EQ(run.out.find("inf"), std::string::npos);
  }
}

// With a fixed seed and thread count the merged report is the same twice,
// the records the demons and the procs build included.
TEST(warlock_e2e, a_fixed_seed_gives_the_same_report_twice_with_four_threads)
{
  for (const char* tree : { "affliction", "demonology", "destruction" })
  {
    e2e_t h;
    std::vector<std::string> args = { example(tree), "iterations=200", "threads=4", "seed=11",
                                      "travel_variance=0.2" };
    auto first = h.run(args);
    auto second = h.run(args);
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(without_timing(first.out), without_timing(second.out)) << tree;
  }
}
