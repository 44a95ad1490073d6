// The shaman seen from outside: the real binary on option text.  Damage
// worked out by hand from the rank tables, totems at the start of a fight,
// the default lists as saved profiles, Lightning Overload and the lightning
// set bonuses, the melee swings and casts, Mana Tide's party, what the trace
// shows, the user errors, and whole fights of the two examples.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string source_dir = QUILLBEX_SOURCE_DIR;

// A shaman alone against a target of its level with no armour, no raid
// buffs and no lag.
std::vector<std::string> lone_shaman(std::vector<std::string> more)
{
  std::vector<std::string> args = { "optimal_raid=0", "target_level=80", "target_armor=0",
                                    "queue_lag=0",    "gcd_lag=0",       "shaman=S" };
  args.insert(args.end(), more.begin(), more.end());
  return args;
}
}  // namespace

// 1000 spell power, the rank's midpoint, no resistance floor at equal
// levels: Lightning Bolt (715 + 815) / 2 + 1000 x (2.5/3.5 + 0.02 x 5
// Shamanism), x 1.03 for Concussion 3, crits doubled by Elemental Fury 5;
// Lava Burst (1192 + 1518) / 2 + 1000 x (2/3.5 + 0.04 x 5), x 1.03, always a
// crit on the ticking Flame Shock, worth 1 + 2.24 x 0.5 with Lava Flows 3.
TEST(shaman_e2e, hand_computed_lightning_bolt_and_lava_burst)
{
  e2e_t h;
  auto r = h.run(
    lone_shaman({ "enchant_spell_power=1000", "enchant_crit_rating=2000", "enchant_hit_rating=200",
                  "concussion=3", "shamanism=5", "elemental_fury=5", "lava_flows=3",
                  "actions=flame_shock/lava_burst,flame_shock=1/lightning_bolt", "log=1",
                  "max_time=120", "seed=5", "output=out.txt" }));
  ASSERT_EQ(r.status, 0) << r.out;
  std::string trace = r.file("out.txt");
  expect_only(trace, "S lightning_bolt hits",
              { "1627 nature damage (hit)", "3253 nature damage (crit)" });
  expect_only(trace, "S lava_burst hits", { "4643 fire damage (crit)" });
}

// 520 weapon damage (2.6 s at 200 per second) + 1400 attack power x 2.6 /
// 14 + the base 1 for the main hand; the off hand deals half its weapon
// damage; crits double.
TEST(shaman_e2e, hand_computed_stormstrike_with_both_weapons)
{
  e2e_t h;
  auto r = h.run(lone_shaman({ "enchant_attack_power=1066", "enchant_crit_rating=1000",
                               "dual_wield=1", "main_hand=axe,weapon=axe_2.6speed_200dps",
                               "off_hand=axe2,weapon=axe_2.6speed_200dps", "actions=stormstrike",
                               "log=1", "max_time=200", "seed=5", "output=out.txt" }));
  ASSERT_EQ(r.status, 0) << r.out;
  std::string trace = r.file("out.txt");
  expect_only(trace, "S stormstrike hits",
              { "781 physical damage (hit)", "391 physical damage (hit)",
                "1562 physical damage (crit)", "782 physical damage (crit)" });
  EXPECT_GT(count_of(trace, "S gains Nature Vulnerability"), 0);
}

// Totems cast before the first harmful action cost no global cooldown:
// all five go down at 0.00, and the bolt after them lands 2.5 s / 1.05 of
// Wrath of Air's haste later.
TEST(shaman_e2e, opening_totems_cost_no_global_cooldown)
{
  e2e_t h;
  auto r = h.run(lone_shaman({ "actions=wrath_of_air_totem/strength_of_earth_totem/windfury_totem"
                               "/mana_spring_totem/flametongue_totem/lightning_bolt",
                               "log=1", "max_time=20", "output=out.txt" }));
  ASSERT_EQ(r.status, 0) << r.out;
  std::string trace = r.file("out.txt");
  for (const char* totem : { "wrath_of_air_totem", "strength_of_earth_totem", "windfury_totem",
                             "mana_spring_totem", "flametongue_totem" })
  {
    std::vector<std::string> casts = lines_with(trace, std::string("S performs ") + totem);
    ASSERT_EQ(casts.size(), 1u) << totem << "\n" << trace;
    EXPECT_EQ(time_of(casts[0]), 0) << casts[0];
  }
  std::vector<std::string> bolts = lines_with(trace, "S performs lightning_bolt");
  ASSERT_GE(bolts.size(), 2u) << trace;
  EXPECT_EQ(bolts[0].substr(0, 4), "2.38") << bolts[0];
  EXPECT_NEAR(time_of(bolts[1]) - time_of(bolts[0]), 2.5 / 1.05, 0.01) << bolts[1];
}

// The default lists, by tree and by the talents that gate their entries,
// read back from saved profiles.
TEST(shaman_e2e, default_lists_as_saved_profiles)
{
  const std::string elemental_talents[] = { "totem_of_wrath=1", "elemental_mastery=1",
                                            "thunderstorm=1" };
  const std::string enhancement_talents[] = { "shamanistic_rage=1", "stormstrike=1", "lava_lash=1",
                                              "feral_spirit=1" };
  struct row_t
  {
    std::vector<std::string> options;
    const char* list;
  };
  std::vector<std::string> all_elemental(std::begin(elemental_talents),
                                         std::end(elemental_talents));
  std::vector<std::string> all_enhancement(std::begin(enhancement_talents),
                                           std::end(enhancement_talents));
  all_enhancement.push_back("dual_wield=1");
  const row_t rows[] = {
    { all_elemental,
      "flask,type=frost_wyrm/food,type=tender_shoveltusk_steak/flametongue_weapon,weapon=main"
      "/water_shield/wind_shock/mana_spring_totem/wrath_of_air_totem/speed_potion"
      "/elemental_mastery/flame_shock/lava_burst,flame_shock=1/searing_totem"
      "/chain_lightning,lvb_cd<=1.5/lightning_bolt/thunderstorm" },
    { {},
      "flask,type=frost_wyrm/food,type=tender_shoveltusk_steak/flametongue_weapon,weapon=main"
      "/water_shield/wind_shock/mana_spring_totem/speed_potion/flame_shock"
      "/lava_burst,flame_shock=1/searing_totem/chain_lightning,lvb_cd<=1.5/lightning_bolt" },
    { { "stormstrike=1", "lava_lash=1" },  // no dual_wield: the elemental list
      "flask,type=frost_wyrm/food,type=tender_shoveltusk_steak/flametongue_weapon,weapon=main"
      "/water_shield/wind_shock/mana_spring_totem/speed_potion/flame_shock"
      "/lava_burst,flame_shock=1/searing_totem/chain_lightning,lvb_cd<=1.5/lightning_bolt" },
    { all_enhancement,
      "flask,type=endless_rage/food,type=fish_feast/windfury_weapon,weapon=main"
      "/flametongue_weapon,weapon=off/wind_shock/strength_of_earth_totem/windfury_totem"
      "/bloodlust,time_to_die<=60/auto_attack/lightning_bolt,maelstrom=5/shamanistic_rage"
      "/stormstrike/earth_shock/magma_totem/lightning_shield/lava_lash/spirit_wolf" },
    { { "dual_wield=1", "trinket1=living_flame" },
      "flask,type=endless_rage/food,type=fish_feast/windfury_weapon,weapon=main"
      "/flametongue_weapon,weapon=off/use_item,name=living_flame/wind_shock"
      "/strength_of_earth_totem/windfury_totem/bloodlust,time_to_die<=60/auto_attack"
      "/lightning_bolt,maelstrom=5/earth_shock/magma_totem/lightning_shield" },
  };
  for (const row_t& r : rows)
  {
    e2e_t h;
    std::vector<std::string> args = { "shaman=S", "main_hand=axe,weapon=axe_2.6speed_200dps",
                                      "off_hand=axe2,weapon=axe_2.6speed_200dps" };
    args.insert(args.end(), r.options.begin(), r.options.end());
    args.push_back("save_profiles=1");
    auto run = h.run(args);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string list;
    for (const std::string& line : lines_with(run.file("save_S.quillbex"), "actions"))
    {
      ASSERT_EQ(line.rfind("actions", 0), 0u) << line;
      list += line.substr(line.find('=') + 1);
    }
    EXPECT_EQ(list, std::string(r.list)) << run.file("save_S.quillbex");
  }
}

// After Lightning Overload the bolt goes on with its own result: each crit,
// of a bolt or of its overload, starts the tier-8 damage over time once and
// no other result starts it; the tier-5 mana comes only with crits too.
TEST(shaman_e2e, lightning_overload_keeps_the_bolts_own_result)
{
  e2e_t h;
  auto r = h.run(lone_shaman({ "enchant_spell_power=1000", "enchant_crit_rating=1100",
                               "enchant_hit_rating=200", "lightning_overload=3", "tier8_4pc=1",
                               "tier5_4pc=1", "infinite_mana=1", "actions=lightning_bolt",
                               "debug=1", "max_time=300", "seed=11", "output=out.txt" }));
  ASSERT_EQ(r.status, 0) << r.out;
  std::string trace = r.file("out.txt");

  // the lines of one cast share its clock: the bolt, then its overload
  std::istringstream in(trace);
  std::string cast_clock;
  int crits = 0, dots = 0, mana = 0, casts = 0, mixed = 0;
  auto close_cast = [&]() {
    if (cast_clock.empty())
      return;
    EXPECT_EQ(dots, crits) << "at " << cast_clock;
    EXPECT_LE(mana, crits) << "at " << cast_clock;
    mixed += crits == 1 && dots == 1;
    casts++;
  };
  for (std::string line; std::getline(in, line);)
  {
    std::string clock = line.substr(0, line.find(' '));
    if (line.find("S performs lightning_bolt") != std::string::npos && clock != cast_clock)
    {
      close_cast();
      cast_clock = clock;
      crits = dots = mana = 0;
    }
    if (clock != cast_clock)
      continue;
    if (line.find("S lightning_bolt hits") != std::string::npos &&
        line.find("(crit)") != std::string::npos)
      crits++;
    if (line.find("schedules tick for tier8_4pc_elemental") != std::string::npos)
      dots++;
    if (line.find("mana from tier5_4pc") != std::string::npos)
      mana++;
  }
  close_cast();
  EXPECT_GT(casts, 50);
  EXPECT_GT(mixed, 5);  // casts where exactly one of bolt and overload crit
  EXPECT_GT(count_of(trace, "S procs Lightning Overload"), 10);
}

// Both hands start swinging at once; a cast stops both swings and
// auto_attack starts them again once it is over.
TEST(shaman_e2e, a_cast_stops_both_swings_and_auto_attack_restarts_them)
{
  e2e_t h;
  auto r = h.run(lone_shaman({ "dual_wield=1", "main_hand=axe,weapon=axe_2.6speed_200dps",
                               "off_hand=axe2,weapon=axe_1.8speed_150dps",
                               "actions=auto_attack/lightning_bolt,time>=10/wait", "log=1",
                               "max_time=20", "seed=3", "output=out.txt" }));
  ASSERT_EQ(r.status, 0) << r.out;
  std::string trace = r.file("out.txt");
  std::vector<std::string> main_starts = lines_with(trace, "schedules execute for melee_main_hand");
  std::vector<std::string> off_starts = lines_with(trace, "schedules execute for melee_off_hand");
  ASSERT_FALSE(main_starts.empty()) << trace;
  ASSERT_FALSE(off_starts.empty());
  EXPECT_EQ(time_of(main_starts[0]), 0);
  EXPECT_EQ(time_of(off_starts[0]), 0);

  std::vector<std::string> bolts = lines_with(trace, "schedules execute for lightning_bolt");
  ASSERT_FALSE(bolts.empty()) << trace;
  double cast_start = time_of(bolts[0]);
  EXPECT_GE(cast_start, 10);
  std::vector<std::string> bolt_lands = lines_with(trace, "S performs lightning_bolt");
  ASSERT_FALSE(bolt_lands.empty());
  double cast_end = time_of(bolt_lands[0]);
  for (const std::string& line : lines_with(trace, "S performs melee_"))
    EXPECT_FALSE(time_of(line) > cast_start && time_of(line) < cast_end) << line;
  // restarted after the cast, from the moment auto_attack runs again
  bool restarted = false;
  for (const std::string& line : main_starts)
    restarted |= time_of(line) >= cast_end;
  EXPECT_TRUE(restarted) << trace;
}

// What the trace shows of the shaman's procs and buffs.
TEST(shaman_e2e, the_trace_shows_the_procs_and_buffs)
{
  struct row_t
  {
    std::vector<std::string> options;
    std::vector<const char*> shown;
  };
  const row_t rows[] = {
    { { source_dir + "/examples/shaman_elemental_t8.quillbex", "elemental_devastation=3",
        "elemental_oath=2" },
      { "procs Lightning Overload", "gains Elemental Focus", "loses Elemental Focus",
        "gains Elemental Mastery", "loses Elemental Mastery", "gains Elemental Oath",
        "gains Water Shield", "gains Elemental Devastation" } },
    { { source_dir + "/examples/shaman_enhancement_t8.quillbex", "static_shock=3" },
      { "gains Flurry", "loses Flurry", "procs Windfury", "performs windfury",
        "performs flametongue", "gains Maelstrom Weapon 5", "gains Maelstrom Weapon",
        "loses Maelstrom Weapon", "discharges Static Shock", "Lightning Shield charges left",
        "gains Lightning Shield", "gains Unleashed Rage", "gains Nature Vulnerability",
        "summons Enhancement_T8_spirit_wolf", "Enhancement_T8_spirit_wolf performs wolf_melee" } },
  };
  for (const row_t& r : rows)
  {
    e2e_t h;
    std::vector<std::string> args = r.options;
    for (const char* more : { "log=1", "max_time=120", "seed=9", "output=out.txt" })
      args.push_back(more);
    auto run = h.run(args);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    for (const char* text : r.shown)
      EXPECT_GT(count_of(trace, text), 0) << text << " " << r.options[0];
    if (r.options[0].find("enhancement") == std::string::npos)
      continue;
    // two extra attacks a proc
    EXPECT_EQ(count_of(trace, "performs windfury\n"), 2 * count_of(trace, "procs Windfury"));
    // at five stacks the bolt is instant and leaves the swings running: every
    // swing but the pending last one lands
    std::vector<std::string> scheduled = lines_with(trace, "schedules execute for lightning_bolt");
    std::vector<std::string> performed = lines_with(trace, "performs lightning_bolt");
    ASSERT_EQ(scheduled.size(), performed.size());
    ASSERT_FALSE(scheduled.empty());
    for (size_t i = 0; i < scheduled.size(); i++)
      EXPECT_EQ(time_of(scheduled[i]), time_of(performed[i])) << performed[i];
    int swings = count_of(trace, "schedules execute for melee_main_hand");
    EXPECT_EQ(count_of(trace, "performs melee_main_hand") + 1, swings);
  }

  // Shamanistic Rage comes below 10% mana (the totems spend it fast); a
  // Windfury proc waits 3 s for the next
  e2e_t h;
  auto run = h.run({ source_dir + "/examples/shaman_enhancement_t8.quillbex", "optimal_raid=0",
                     "actions=windfury_weapon/auto_attack/shamanistic_rage"
                     "/magma_totem,allow_early_recast=1",
                     "log=1", "max_time=120", "seed=9", "output=out.txt" });
  ASSERT_EQ(run.status, 0) << run.out;
  std::string trace = run.file("out.txt");
  EXPECT_GT(count_of(trace, "gains Shamanistic Rage"), 0) << trace;
  EXPECT_GT(count_of(trace, "mana from shamanistic_rage"), 0);
  std::vector<std::string> procs = lines_with(trace, "procs Windfury");
  ASSERT_GT(procs.size(), 2u);
  for (size_t i = 1; i < procs.size(); i++)
    EXPECT_GE(time_of(procs[i]) - time_of(procs[i - 1]), 3.0) << procs[i];
}

// Mana Tide gives its mana to every player of the shaman's party and to
// nobody else.
TEST(shaman_e2e, mana_tide_reaches_the_shamans_party)
{
  for (bool same_party : { true, false })
  {
    e2e_t h;
    std::vector<std::string> args = { "optimal_raid=0",
                                      "shaman=S",
                                      "mana_tide_totem=1",
                                      "actions=mana_tide_totem/lightning_bolt",
                                      "mage=M",
                                      "actions=fire_ball",
                                      "max_time=120",
                                      "iterations=5" };
    if (same_party)
      args.push_back("party=S,M");
    else
    {
      args.push_back("party=S");
      args.push_back("party=M");
    }
    auto run = h.run(args);
    ASSERT_EQ(run.status, 0) << run.out;
    size_t mage_gains = run.out.find("    M:", run.out.find("Gains:"));
    size_t shaman_gains = run.out.find("    S:", run.out.find("Gains:"));
    ASSERT_NE(mage_gains, std::string::npos) << run.out;
    ASSERT_NE(shaman_gains, std::string::npos) << run.out;
    std::string mage_block =
      run.out.substr(mage_gains, run.out.find("\n\n", mage_gains) - mage_gains);
    std::string shaman_block =
      run.out.substr(shaman_gains, run.out.find("\n\n", shaman_gains) - shaman_gains);
    EXPECT_NE(shaman_block.find("mana_tide="), std::string::npos) << run.out;
    EXPECT_EQ(mage_block.find("mana_tide=") != std::string::npos, same_party) << run.out;
  }
}

// The shaman's user errors: each ends the run with its message and status 1.
TEST(shaman_e2e, user_errors_end_the_run)
{
  struct row_t
  {
    std::vector<std::string> options;
    const char* message;
  };
  const row_t rows[] = {
    { { "actions=thunderstorm" },
      "quillbex: Player S cannot use the thunderstorm action without the thunderstorm talent." },
    { { "actions=spirit_wolf" },
      "quillbex: Player S cannot use the spirit_wolf action without the feral_spirit talent." },
    { { "actions=totem_of_wrath" },
      "quillbex: Player S cannot use the totem_of_wrath action without the totem_of_wrath "
      "talent." },
    { { "actions=stormstrike" },
      "quillbex: Player S cannot use the stormstrike action with no main-hand weapon." },
    { { "main_hand=axe,weapon=axe_2.6speed_200dps", "actions=lava_lash" },
      "quillbex: Player S cannot use the lava_lash action with no off-hand weapon." },
    { { "actions=auto_attack" },
      "quillbex: Player S cannot use the auto_attack action with no main-hand weapon." },
    { { "main_hand=axe,weapon=axe_2.6speed_200dps", "off_hand=axe2,weapon=axe_2.6speed_200dps",
        "actions=auto_attack" },
      "quillbex: Player S cannot use the auto_attack action without the dual_wield talent." },
    { { "actions=earth_shock,rank=99" }, "S unable to find valid rank for earth_shock" },
    { { "actions=flame_shock,rank=99" }, "S unable to find valid rank for flame_shock" },
    { { "actions=frost_shock,rank=99" }, "S unable to find valid rank for frost_shock" },
    { { "actions=bloodlust,target_pct=20" }, "quillbex: please use 'health_percentage<' instead." },
    { { "convection=-1" }, "quillbex: Talent 'convection' cannot have the negative rank '-1'." },
    { { "toughness=-2" }, "quillbex: Talent 'toughness' cannot have the negative rank '-2'." },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.message);
    std::vector<std::string> args = { "shaman=S" };
    args.insert(args.end(), r.options.begin(), r.options.end());
    expect_user_error(args, { r.message });
  }

  // a talent code with a character that is no rank changes no talent
  {
    e2e_t h;
    auto run =
      h.run({ "shaman=S", "talents=http://www.worldofwarcraft.com/talent-calculator?t=55x3",
              "actions=thunderstorm" });
    EXPECT_NE(run.out.find("quillbex: Talent rank 'x' in talent code 55x3 is not a digit"),
              std::string::npos)
      << run.out;
  }

  // an imbue's hand is main, off or both, and the refusal names the text,
  // on standard output as every other refused name
  e2e_t h;
  auto run = h.run({ "shaman=S", "actions=windfury_weapon,weapon=left", "output=out.txt" });
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("quillbex: Player S has 'windfury_weapon' action with weapon=left; weapon "
                         "takes main, off or both.\n"),
            std::string::npos)
    << run.out << run.file("out.txt");
}

// A glyph name the shaman has none of is reported by the first simulation
// only; a missing relic by every simulation that builds the shaman.
TEST(shaman_e2e, unknown_glyph_once_missing_relic_per_simulation)
{
  e2e_t h;
  auto run = h.run({ "shaman=S", "glyphs=lava,shocking/windfury_weapon/Lava", "actions=wait",
                     "threads=4", "iterations=8", "max_time=10" });
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(
    count_of(
      run.out,
      "quillbex: Player S has unrecognized glyph Lava; docs/reference.md lists the glyph names.\n"),
    1)
    << run.out;
  EXPECT_EQ(count_of(run.out, "has unrecognized glyph"), 1);
  EXPECT_EQ(count_of(run.out, "quillbex: S was unknown totem \n"), 4);
}

// The two examples: whole fights with realistic gear, numbers of the era,
// every record built during fights merged from the worker threads, and the
// same report for the same seed and thread count.
TEST(shaman_e2e, examples_run_whole_fights)
{
  struct row_t
  {
    const char* profile;
    double dps_min, dps_max;
    std::vector<const char*> records;  // built only once a fight needs them
  };
  const row_t rows[] = {
    { "shaman_elemental_t8.quillbex", 6000, 8000, { "lightning_overload", "tier8_4pc_elemental" } },
    { "shaman_enhancement_t8.quillbex", 5000, 7000, { "windfury ", "flametongue ", "wolf_melee" } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.profile);
    e2e_t h;
    std::vector<std::string> args = { source_dir + "/examples/" + r.profile, "iterations=1000",
                                      "threads=4", "seed=21" };
    auto first = h.run(args);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    auto second = h.run(args);
    EXPECT_EQ(without_timing(first.out), without_timing(second.out));
    EXPECT_EQ(first.out.find("nan"), std::string::npos);
    EXPECT_EQ(first.out.find(" inf"), std::string::npos);
    EXPECT_EQ(first.out.find("quillbex:"), std::string::npos) << first.out;
    for (const char* record : r.records)
      EXPECT_NE(first.out.find(std::string("    ") + record), std::string::npos) << record;
    std::vector<std::string> players = lines_with(first.out, "Player=");
    ASSERT_EQ(players.size(), 1u);
    double dps = std::stod(players[0].substr(players[0].find("DPS=") + 4));
    EXPECT_GT(dps, r.dps_min) << players[0];
    EXPECT_LT(dps, r.dps_max) << players[0];
  }
}

// Outside debug some actions test their own gates before the common ones
// (Bloodlust's "time_to_die<=", Chain Lightning's "lvb_cd<"), while the
// trace keeps the common order: both orders must give the same fights.
// Without the raid's Bloodlust the shaman casts its own.
TEST(shaman_e2e, the_examples_fight_the_same_with_and_without_the_trace)
{
  auto report = [](const std::string& text) {
    size_t at = text.find("DPS Ranking:");
    return at == std::string::npos ? std::string() : without_timing_or_events(text.substr(at));
  };
  for (const char* profile : { "shaman_elemental_t8", "shaman_enhancement_t8" })
    for (const char* seed : { "seed=1", "seed=2", "seed=3" })
    {
      SCOPED_TRACE(std::string(profile) + " " + seed);
      e2e_t h;
      std::vector<std::string> args = { source_dir + "/examples/" + profile + ".quillbex",
                                        "iterations=1", "bloodlust=0", seed };
      auto plain = h.run(args);
      args.insert(args.end(), { "debug=1", "output=trace.txt" });
      auto traced = h.run(args);
      ASSERT_EQ(plain.status, 0) << plain.out;
      ASSERT_EQ(traced.status, 0) << traced.out;
      std::string expected = report(plain.out);
      ASSERT_NE(expected, "");
      EXPECT_EQ(report(traced.file("trace.txt")), expected);
    }
}

// Every keyword of the shaman's factory in one list, with every talent it
// needs, runs whole fights; the damage dealers all book damage.  (Water
// Shield comes last: the two shields end each other, so both in front
// would take turns for ever.)
TEST(shaman_e2e, every_action_keyword_runs_a_fight)
{
  e2e_t h;
  auto run =
    h.run({ "shaman=S", "dual_wield=1", "thunderstorm=1", "totem_of_wrath=1", "mana_tide_totem=1",
            "elemental_mastery=1", "natures_swiftness=1", "feral_spirit=1", "static_shock=3",
            "maelstrom_weapon=5", "main_hand=axe,weapon=axe_2.6speed_200dps",
            "off_hand=axe2,weapon=axe_2.6speed_200dps", "enchant_spell_power=500",
            "actions=auto_attack/bloodlust/totem_of_wrath/wrath_of_air_totem"
            "/windfury_totem/strength_of_earth_totem/mana_spring_totem/flametongue_totem"
            "/windfury_weapon,weapon=main/flametongue_weapon,weapon=off/lightning_shield"
            "/natures_swiftness/elemental_mastery/spirit_wolf/shamanistic_rage"
            "/mana_tide_totem/thunderstorm/stormstrike/lava_lash/earth_shock,ss_wait=1"
            "/flame_shock/frost_shock/wind_shock/lava_burst,flame_shock=1"
            "/chain_lightning,maelstrom=3/searing_totem/magma_totem"
            "/lightning_bolt,maelstrom=5/lightning_bolt/water_shield",
            "raid_events=casting,cooldown=20,duration=2", "iterations=20", "seed=4" });
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  for (const char* action :
       { "melee_main_hand", "melee_off_hand", "windfury", "flametongue", "stormstrike", "lava_lash",
         "earth_shock", "flame_shock", "lava_burst", "chain_lightning", "searing_totem",
         "lightning_shield", "lightning_bolt", "wind_shock", "wolf_melee" })
    EXPECT_NE(run.out.find(std::string("    ") + action + " "), std::string::npos) << action;
  EXPECT_EQ(run.out.find("nan"), std::string::npos);
}
