// The druid seen from outside: the real binary on option text.  Damage
// worked out by hand from the rank and combo-point tables, Savage Roar's
// lengths and its shortening refresh, Tiger's Fury, Berserk and Ferocious
// Bite's excess energy, refunds, both Eclipses' lock-outs, the trace of
// whole fights of both builds, the user errors of the druid's actions and
// options, the weaponless cat, and the example profiles.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string source_dir = QUILLBEX_SOURCE_DIR;

// A druid alone against a target of its level, no raid buffs, no armour.
std::vector<std::string> lone_druid(std::vector<std::string> more)
{
  std::vector<std::string> args = { "optimal_raid=0", "target_level=80", "target_armor=0",
                                    "druid=D" };
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A cat whose weapon adds no feral attack power (54.8 damage per second,
// the cat's own): 565 attack power in cat form.
std::vector<std::string> lone_cat(std::vector<std::string> more)
{
  std::vector<std::string> args = lone_druid({ "main_hand=paw,weapon=staff_2speed_54.8dps" });
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The trace of one fight, written to out.txt.
std::string trace_of(const std::vector<std::string>& args)
{
  e2e_t h;
  std::vector<std::string> all = args;
  all.insert(all.end(), { "log=1", "seed=42", "output=out.txt" });
  auto run = h.run(all);
  EXPECT_EQ(run.status, 0) << run.out;
  return run.file("out.txt");
}

// Every line of `what` names one of the two amounts, and the first at least
// once: "for 956 physical damage (hit)".
void expect_hits(const std::string& trace, const std::string& what, const std::string& hit,
                 const std::string& crit)
{
  std::vector<std::string> lines = lines_with(trace, what);
  ASSERT_GE(lines.size(), 3u) << what << "\n" << trace;
  int plain = 0;
  for (const std::string& line : lines)
  {
    bool is_hit = line.find(hit) != std::string::npos;
    EXPECT_TRUE(is_hit || line.find(crit) != std::string::npos) << line;
    plain += is_hit;
  }
  EXPECT_GT(plain, 0) << what;
}

}  // namespace

// ---------------------------------------------------------------------------
// Damage by hand
// ---------------------------------------------------------------------------

// 1000 spell power, Moonfury's 10% and Vengeance's doubled crit bonus: the
// rank midpoint plus power times the coefficient, on a target of the
// druid's level (no resistance floor).
TEST(druid_e2e, balance_spells_deal_the_rank_midpoint_and_their_coefficient)
{
  struct row_t
  {
    const char* action;
    const char* line;
    const char* hit;
    const char* crit;
  };
  const row_t rows[] = {
    // (592 + 1000 x 0.5714) x 1.1
    { "wrath", "D wrath hits", "for 1280 nature damage (hit)", "for 2560 nature damage (crit)" },
    // (1130 + 1000) x 1.1
    { "starfire", "D starfire hits", "for 2343 arcane damage (hit)",
      "for 4686 arcane damage (crit)" },
    // (441 + 1000 x 0.15) x 1.1; ticks (200 + 1000 x 0.13) x 1.1 never crit
    { "moonfire", "D moonfire hits", "for 650 arcane damage (hit)",
      "for 1300 arcane damage (crit)" },
    { "moonfire", "D moonfire ticks", "for 363 arcane damage (hit)", "(never)" },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.line);
    std::string trace = trace_of(
      lone_druid({ "moonfury=3", "vengeance=5", "gear_spell_power=1000", "gear_crit_rating=400",
                   std::string("actions=") + r.action, "max_time=200" }));
    expect_hits(trace, r.line, r.hit, r.crit);
  }
}

// In cat form with a weapon of the cat's own speed and damage: 565 attack
// power, a weapon share of 54.8 + 565 / 14 per swing, doubled on a crit.
TEST(druid_e2e, cat_attacks_deal_their_rank_and_weapon_share)
{
  struct row_t
  {
    const char* actions;
    const char* patch;
    const char* line;
    const char* hit;
    const char* crit;
  };
  const row_t rows[] = {
    { "cat_form/shred", "patch=3.1.3", "D shred hits", "for 956 physical damage (hit)",
      "for 1912 physical damage (crit)" },
    { "cat_form/shred", "patch=3.2.0", "D shred hits", "for 881 physical damage (hit)",
      "for 1762 physical damage (crit)" },
    { "cat_form/mangle_cat,mangle<=20", "patch=3.1.3", "D mangle_cat hits",
      "for 824 physical damage (hit)", "for 1649 physical damage (crit)" },
    { "cat_form/mangle_cat,mangle<=20", "patch=3.2.0", "D mangle_cat hits",
      "for 756 physical damage (hit)", "for 1513 physical damage (crit)" },
    { "cat_form/claw", "patch=3.1.3", "D claw hits", "for 465 physical damage (hit)",
      "for 930 physical damage (crit)" },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(std::string(r.actions) + " " + r.patch);
    std::string trace = trace_of(
      lone_cat({ "mangle=1", std::string("actions=") + r.actions, r.patch, "max_time=200" }));
    expect_hits(trace, r.line, r.hit, r.crit);
  }
}

// Each Rip ticks for the table entry of its own combo points plus 1% of
// attack power per point; bleeds take 30% more under the druid's Mangle.
TEST(druid_e2e, rip_ticks_by_its_combo_points_and_bleeds_gain_under_mangle)
{
  struct row_t
  {
    const char* actions;
    const char* patch;
    const char* first_tick;
  };
  const row_t rows[] = {
    { "cat_form/rip,cp>=1/claw", "patch=3.1.3", "for 144 bleed damage" },
    { "cat_form/rip,cp>=2/claw", "patch=3.1.3", "for 248 bleed damage" },
    { "cat_form/rip,cp>=3/claw", "patch=3.1.3", "for 353 bleed damage" },
    { "cat_form/rip,cp>=4/claw", "patch=3.1.3", "for 458 bleed damage" },
    { "cat_form/rip,cp>=5/claw", "patch=3.1.3", "for 562 bleed damage" },
    { "cat_form/rip,cp>=5/claw", "patch=3.2.0", "for 529 bleed damage" },
    // the first point comes from the Mangle, which is up at the first tick
    { "cat_form/rip,cp>=1/mangle_cat", "patch=3.1.3", "for 187 bleed damage" },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(std::string(r.actions) + " " + r.patch);
    std::string trace = trace_of(
      lone_cat({ "mangle=1", std::string("actions=") + r.actions, r.patch, "max_time=60" }));
    std::vector<std::string> ticks = lines_with(trace, "D rip ticks");
    ASSERT_FALSE(ticks.empty()) << trace;
    EXPECT_NE(ticks[0].find(r.first_tick), std::string::npos) << ticks[0];
  }
}

// ---------------------------------------------------------------------------
// Finishers and cooldowns
// ---------------------------------------------------------------------------

// 9 s and 5 s per combo point, 8 s more with the tier-8 four-piece; the
// claws wait while it is up, so it runs out once before the next.
TEST(druid_e2e, savage_roar_lasts_by_its_combo_points)
{
  struct row_t
  {
    int points;
    const char* bonus;
    double seconds;
  };
  const row_t rows[] = {
    { 1, "tier8_4pc=0", 14 }, { 2, "tier8_4pc=0", 19 }, { 3, "tier8_4pc=0", 24 },
    { 4, "tier8_4pc=0", 29 }, { 5, "tier8_4pc=0", 34 }, { 5, "tier8_4pc=1", 42 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.points);
    std::string roar = "savage_roar,cp>=" + std::to_string(r.points);
    std::string trace = trace_of(lone_cat(
      { r.bonus, "actions=cat_form/" + roar + "/claw,savage_roar<=0.001", "max_time=120" }));
    std::vector<double> gains = times_of(trace, "D gains Savage Roar");
    std::vector<double> losses = times_of(trace, "D loses Savage Roar");
    ASSERT_FALSE(gains.empty()) << trace;
    ASSERT_FALSE(losses.empty()) << trace;
    EXPECT_NEAR(losses[0] - gains[0], r.seconds, 0.011);
    std::string spent = "D loses Combo Points (" + std::to_string(r.points) + ")";
    EXPECT_NEAR(times_of(trace, spent).at(0), gains[0], 1e-9);
  }
}

// A one-point roar while 34 s of a five-point one are left ends it 14 s on:
// the shorter end is the one that counts, and nothing ends at the old one.
TEST(druid_e2e, savage_roar_recast_shorter_ends_at_the_new_time)
{
  std::string trace = trace_of(
    lone_cat({ "gear_energy=1000", "max_time=80",
               "actions=cat_form/savage_roar,cp>=5,time<=15/savage_roar,time>=15,savage_roar>=15"
               "/claw,time<=15,savage_roar<=0.001/rake,time>=15" }));
  std::vector<double> five = times_of(trace, "D loses Combo Points (5)");
  std::vector<double> one = times_of(trace, "D loses Combo Points (1)");
  std::vector<double> losses = times_of(trace, "D loses Savage Roar");
  ASSERT_FALSE(five.empty()) << trace;
  ASSERT_FALSE(one.empty()) << trace;
  ASSERT_FALSE(losses.empty()) << trace;
  ASSERT_LT(five[0], one[0]);
  ASSERT_GT(five[0] + 34, one[0] + 14) << "the recast must end earlier";
  EXPECT_NEAR(losses[0], one[0] + 14, 0.011);
  EXPECT_EQ(count_of(trace, "D gains Savage Roar"), 1);
}

// Tiger's Fury adds 80 to the base of every direct hit for 6 s, melee
// swings included; Berserk, waiting for it, ends it at once and halves the
// costs for 15 s.
TEST(druid_e2e, tigers_fury_adds_to_each_hit_and_berserk_ends_it)
{
  std::string trace = trace_of(
    lone_cat({ "max_time=40", "king_of_the_jungle=2", "actions=cat_form/tigers_fury/claw" }));
  std::vector<double> gains = times_of(trace, "D gains Tigers Fury");
  std::vector<double> losses = times_of(trace, "D loses Tigers Fury");
  ASSERT_EQ(gains.size(), 2u) << trace;  // at 0 and 30 s
  ASSERT_FALSE(losses.empty());
  EXPECT_NEAR(losses[0] - gains[0], 6, 1e-9);
  // King of the Jungle: 40 energy a cast, offered whatever the room
  std::vector<std::string> energy = lines_with(trace, "energy from tigers_fury");
  ASSERT_EQ(energy.size(), 2u);
  for (const std::string& line : energy)
    EXPECT_NE(line.find("(40) energy"), std::string::npos) << line;
  ASSERT_EQ(losses.size(), 2u);
  auto in_fury_at = [&](double t) {
    return (t >= gains[0] && t < losses[0]) || (t >= gains[1] && t < losses[1]);
  };
  for (const std::string& line : lines_with(trace, "D claw hits"))
  {
    bool in_fury = in_fury_at(time_of(line));
    const char* hit = in_fury ? "for 545 physical damage (hit)" : "for 465 physical damage (hit)";
    const char* crit =
      in_fury ? "for 1090 physical damage (crit)" : "for 930 physical damage (crit)";
    EXPECT_TRUE(line.find(hit) != std::string::npos || line.find(crit) != std::string::npos)
      << line;
  }
  for (const std::string& line : lines_with(trace, "D melee hits"))
  {
    if (line.find("(hit)") == std::string::npos)
      continue;
    const char* swing = in_fury_at(time_of(line)) ? "for 176 physical" : "for 96 physical";
    EXPECT_NE(line.find(swing), std::string::npos) << line;
  }

  std::string berserk =
    trace_of(lone_cat({ "berserk=1", "max_time=20", "debug=1",
                        "actions=cat_form/tigers_fury/berserk,tigers_fury=1/claw" }));
  std::vector<double> rage = times_of(berserk, "D gains Berserk");
  ASSERT_EQ(rage.size(), 1u) << berserk;
  EXPECT_NEAR(times_of(berserk, "D loses Tigers Fury").at(0), rage[0], 1e-9);
  EXPECT_NEAR(times_of(berserk, "D loses Berserk").at(0), rage[0] + 15, 1e-9);
  // a claw costs 45, or 22.5 under Berserk
  for (const std::string& line : lines_with(berserk, "D consumes"))
  {
    if (line.find("for claw") == std::string::npos)
      continue;
    bool raging = time_of(line) > rage[0] && time_of(line) < rage[0] + 15;
    EXPECT_NE(line.find(raging ? "consumes 22.5 energy" : "consumes 45.0 energy"),
              std::string::npos)
      << line;
  }
}

// The bite's excess energy (30 at most) adds 9.4 damage a point on top of
// Tiger's Fury, and its share of attack power; the bite takes it only when
// it lands.
TEST(druid_e2e, ferocious_bite_adds_its_excess_energy_damage_beside_tigers_fury)
{
  // energy enough for 30 to spare at every bite of the fight
  std::string trace =
    trace_of(lone_cat({ "gear_energy=4000", "max_time=60", "debug=1",
                        "actions=cat_form/tigers_fury/ferocious_bite,cp>=5/claw" }));
  std::vector<std::string> bites = lines_with(trace, "D ferocious_bite hits");
  ASSERT_GE(bites.size(), 3u) << trace;
  int in_fury = 0;
  for (const std::string& line : bites)
  {
    // 1640 + 565 x (0.35 + 30 / 410) + 30 x 9.4, and 80 more under Tiger's Fury
    bool plain = line.find("for 2161 physical") != std::string::npos ||
                 line.find("for 4322 physical") != std::string::npos;
    bool fury = line.find("for 2241 physical") != std::string::npos ||
                line.find("for 4482 physical") != std::string::npos;
    EXPECT_TRUE(plain || fury) << line;
    in_fury += fury;
  }
  EXPECT_GT(in_fury, 0);
  EXPECT_EQ(count_of(trace, "D consumes an additional 30.0 energy for ferocious_bite"),
            (int)bites.size());
}

// Builders that fail give back 80% of what they cost; with Primal Precision
// a finisher that fails gives back 40% per rank.
TEST(druid_e2e, failed_attacks_give_energy_back)
{
  std::string trace = trace_of(lone_cat({ "primal_precision=2", "gear_energy=1000", "max_time=300",
                                          "actions=cat_form/rip,cp>=1/claw" }));
  std::vector<std::string> claw_back = lines_with(trace, "energy from energy_refund");
  std::vector<std::string> rip_back = lines_with(trace, "energy from primal_precision");
  ASSERT_FALSE(claw_back.empty()) << trace;
  ASSERT_FALSE(rip_back.empty()) << trace;
  for (const std::string& line : claw_back)
    EXPECT_NE(line.find("(36) energy"), std::string::npos) << line;
  for (const std::string& line : rip_back)
    EXPECT_NE(line.find("(24) energy"), std::string::npos) << line;
}

// Ferocity and Improved Mangle take energy off the builders; Claw keeps its
// 45.
TEST(druid_e2e, talents_lower_energy_costs)
{
  struct row_t
  {
    std::vector<std::string> talents;
    const char* action;
    const char* consumes;
  };
  const row_t rows[] = {
    { { "ferocity=3", "improved_mangle=2" },
      "mangle_cat",
      "D consumes 38.0 energy for mangle_cat" },
    { { "ferocity=5", "improved_mangle=3" },
      "mangle_cat",
      "D consumes 34.0 energy for mangle_cat" },
    { { "shredding_attacks=2" }, "shred", "D consumes 42.0 energy for shred" },
    { { "ferocity=5" }, "rake", "D consumes 35.0 energy for rake" },
    { { "ferocity=3" }, "claw", "D consumes 45.0 energy for claw" },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.consumes);
    std::vector<std::string> args = { "mangle=1", "debug=1", "max_time=5",
                                      std::string("actions=cat_form/") + r.action };
    args.insert(args.end(), r.talents.begin(), r.talents.end());
    std::string trace = trace_of(lone_cat(args));
    EXPECT_NE(trace.find(r.consumes), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// Eclipse
// ---------------------------------------------------------------------------

// Each Eclipse lasts 15 s and comes back no sooner than 30 s after it began;
// the other one waits 15 s from patch 3.2.0 on, 30 s before.
TEST(druid_e2e, eclipses_keep_their_lock_outs_by_patch)
{
  for (const char* patch : { "patch=3.1.3", "patch=3.2.0" })
  {
    SCOPED_TRACE(patch);
    std::string trace =
      trace_of(lone_druid({ patch, "moonkin_form=1", "eclipse=3", "gear_crit_rating=2000",
                            "gear_hit_rating=400", "gear_spell_power=1000", "gear_mana=1000000",
                            "max_time=600", "actions=cycle/starfire/wrath" }));
    struct gain_t
    {
      double at;
      bool starfire;
    };
    std::vector<gain_t> gains;
    for (double t : times_of(trace, "D gains Eclipse Starfire"))
      gains.push_back({ t, true });
    for (double t : times_of(trace, "D gains Eclipse Wrath"))
      gains.push_back({ t, false });
    std::sort(gains.begin(), gains.end(),
              [](const gain_t& a, const gain_t& b) { return a.at < b.at; });
    ASSERT_GE(gains.size(), 8u) << trace;

    double other = std::string(patch) == "patch=3.2.0" ? 15 : 30;
    double shortest_switch = 1e9;
    for (size_t i = 1; i < gains.size(); i++)
    {
      double gap = gains[i].at - gains[i - 1].at;
      if (gains[i].starfire == gains[i - 1].starfire)
        EXPECT_GE(gap, 30 - 1e-9) << gains[i].at;
      else
        shortest_switch = std::min(shortest_switch, gap);
    }
    EXPECT_GE(shortest_switch, other - 1e-9);
    EXPECT_LT(shortest_switch, other + 5) << "a crit soon after the lock-out ends starts it";

    std::vector<double> ends = times_of(trace, "D loses Eclipse");
    ASSERT_FALSE(ends.empty());
    EXPECT_NEAR(ends[0], gains[0].at + 15, 1e-9);
  }
}

namespace
{
// The spans of Eclipse (Starfire) in a trace.
std::vector<std::pair<double, double>> eclipse_starfire_spans(const std::string& trace)
{
  std::vector<std::pair<double, double>> spans;
  for (double t : times_of(trace, "D gains Eclipse Starfire"))
    spans.push_back({ t, t + 15 });
  return spans;
}

bool inside(const std::vector<std::pair<double, double>>& spans, double from, double to, double t)
{
  for (const auto& s : spans)
    if (t > s.first + from && t <= s.first + to)
      return true;
  return false;
}
}  // namespace

// The Eclipse options of the caster's list: "benefit" casts only inside an
// Eclipse seen for the reaction time and ending in it, "skip_on_eclipse"
// never once one has been seen, "eclipse_left>=12" not in its last 12 s.
TEST(druid_e2e, eclipse_options_time_the_casts)
{
  const std::vector<std::string> caster = { "moonkin_form=1",      "eclipse=3",
                                            "insect_swarm=1",      "gear_crit_rating=1500",
                                            "gear_hit_rating=400", "gear_mana=1000000",
                                            "max_time=600" };
  auto run = [&](const std::string& actions) {
    std::vector<std::string> args = caster;
    args.push_back("actions=" + actions);
    return trace_of(lone_druid(args));
  };

  std::string benefit = run("starfire,eclipse=benefit/wrath");
  auto spans = eclipse_starfire_spans(benefit);
  ASSERT_GE(spans.size(), 5u) << benefit;
  std::vector<double> starfires = times_of(benefit, "D performs starfire");
  ASSERT_FALSE(starfires.empty());
  for (double t : starfires)
    EXPECT_TRUE(inside(spans, 0.5, 15, t)) << t;

  std::string skip = run("insect_swarm,skip_on_eclipse=1/cycle/wrath/starfire");
  spans = eclipse_starfire_spans(skip);
  ASSERT_GE(spans.size(), 5u);
  // a cast that lands when its instant is over; the spell was chosen before
  for (double t : times_of(skip, "D performs insect_swarm"))
    EXPECT_FALSE(inside(spans, 0.5 + 1e-6, 15, t)) << t;

  std::string left = run("moonfire,eclipse_left>=12/cycle/wrath/starfire");
  spans = eclipse_starfire_spans(left);
  ASSERT_GE(spans.size(), 5u);
  int early = 0;
  for (double t : times_of(left, "D performs moonfire"))
  {
    EXPECT_FALSE(inside(spans, 3 + 1e-6, 15, t)) << t;
    early += inside(spans, 0, 3, t);
  }
  EXPECT_GT(early, 0) << "the first 3 s of an Eclipse are open";
}

// Starfire's glyph stretches a running Moonfire by a tick three times at
// most: seven ticks in all, and with "extendmf" no Starfire waits on a
// Moonfire that can take no more.
TEST(druid_e2e, starfire_glyph_stretches_moonfire_three_ticks)
{
  std::string trace =
    trace_of(lone_druid({ "glyphs=starfire", "gear_hit_rating=1000", "gear_mana=1000000",
                          "max_time=120", "actions=moonfire/starfire" }));
  std::vector<double> casts = times_of(trace, "D performs moonfire");
  std::vector<double> ticks = times_of(trace, "D moonfire ticks");
  ASSERT_GE(casts.size(), 3u) << trace;
  for (size_t i = 0; i + 1 < casts.size(); i++)
  {
    long n = std::count_if(ticks.begin(), ticks.end(),
                           [&](double t) { return t > casts[i] && t <= casts[i + 1]; });
    EXPECT_EQ(n, 7) << "between " << casts[i] << " and " << casts[i + 1];
  }

  std::string waiting =
    trace_of(lone_druid({ "glyphs=starfire", "gear_hit_rating=1000", "gear_mana=1000000",
                          "max_time=120", "actions=moonfire/starfire,extendmf=1/wrath" }));
  EXPECT_GT(count_of(waiting, "D performs wrath"), 0) << "wrath fills while starfire waits";
}

// Nature's Swiftness outlasts an instant Moonfire and makes the next
// Starfire instant; a free Clearcasting cast books what it saved.
TEST(druid_e2e, natures_swiftness_and_clearcasting_serve_the_next_cast)
{
  std::string trace =
    trace_of(lone_druid({ "natures_swiftness=1", "gear_hit_rating=1000", "max_time=20",
                          "actions=natures_swiftness/moonfire/starfire" }));
  std::vector<double> moonfire = times_of(trace, "D performs moonfire");
  std::vector<double> starfire = times_of(trace, "D performs starfire");
  ASSERT_FALSE(moonfire.empty());
  ASSERT_GE(starfire.size(), 2u) << trace;
  EXPECT_NE(trace.find("D gains Natures Swiftness"), std::string::npos);
  EXPECT_LT(starfire[0] - moonfire[0], 2.5) << "one global cooldown and a lag, no cast";
  EXPECT_GT(starfire[1] - starfire[0], 3.4) << "the next Starfire has its cast again";

  std::string free_casts = trace_of(lone_druid(
    { "omen_of_clarity=1", "gear_mana=1000000", "max_time=300", "debug=1", "actions=wrath" }));
  std::vector<std::string> lines = lines_with(free_casts, "D ");
  int served = 0;
  for (size_t i = 0; i < lines.size(); i++)
  {
    if (lines[i].find("D gains Omen of Clarity") == std::string::npos)
      continue;
    for (size_t j = i + 1; j < lines.size(); j++)
      if (lines[j].find("D consumes ") != std::string::npos)
      {
        EXPECT_NE(lines[j].find("D consumes 0.0 mana for wrath"), std::string::npos) << lines[j];
        served++;
        break;
      }
  }
  EXPECT_GT(served, 0) << free_casts;
}

// Ten stars a cast, each with its splash when it lands, all booked as
// ticks of one record.
TEST(druid_e2e, starfall_drops_ten_stars_and_their_splashes)
{
  e2e_t h;
  auto run = h.run(lone_druid({ "gear_hit_rating=1000", "gear_mana=1000000", "max_time=200",
                                "iterations=1", "seed=3", "actions=starfall/wrath" }));
  ASSERT_EQ(run.status, 0) << run.out;
  std::string line = lines_with(run.out, "    starfall ").at(0);
  int casts = std::stoi(line.substr(line.find("Count=") + 6));
  int ticks = std::stoi(line.substr(line.find("TickCount=") + 10));
  EXPECT_GE(casts, 2);
  EXPECT_EQ(ticks, 20 * casts) << line;
}

// Every one of the druid's 25 actions plays in a whole fight of its build.
TEST(druid_e2e, every_action_runs_a_whole_fight)
{
  struct row_t
  {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  const row_t rows[] = {
    { { "moonkin_form=1", "natures_swiftness=1", "force_of_nature=1", "insect_swarm=1",
        "improved_faerie_fire=3", "max_time=200",
        "actions=mark_of_the_wild/moonkin_form/innervate/natures_swiftness/treants"
        "/starfall/faerie_fire/moonfire/insect_swarm/cycle/starfire/wrath" },
      { "D performs mark_of_the_wild", "D performs moonkin_form", "D performs innervate",
        "D performs natures_swiftness", "D summons D_treants", "D performs starfall",
        "D performs faerie_fire", "D performs moonfire", "D performs insect_swarm",
        "D performs starfire", "D performs wrath" } },
    { { "mangle=1", "berserk=1", "gear_energy=1000", "max_time=200",
        "raid_events=casting,cooldown=20,duration=5",
        "actions=stealth/cat_form/auto_attack/faerie_fire_feral/tigers_fury/berserk"
        "/rip,cp>=3/ferocious_bite,cp>=3/savage_roar,savage_roar<=1/maim/mangle_cat/rake/shred/"
        "claw" },
      { "D performs stealth", "D performs cat_form", "D performs melee",
        "D performs faerie_fire_feral", "D performs tigers_fury", "D performs berserk",
        "D gains Savage Roar", "D performs maim", "D performs rip", "D performs ferocious_bite",
        "D performs mangle_cat", "D performs rake", "D performs shred", "D performs claw" } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.args.back());
    std::string trace = trace_of(lone_cat(r.args));
    for (const std::string& line : r.lines)
      EXPECT_NE(trace.find(line), std::string::npos) << line;
  }
  // without a target casting Maim never plays
  std::string still = trace_of(lone_cat({ "max_time=60", "actions=cat_form/maim/claw" }));
  EXPECT_EQ(still.find("D performs maim"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Whole fights
// ---------------------------------------------------------------------------

// What a raider reads in the trace of each build's example fight.
TEST(druid_e2e, traces_show_each_builds_effects)
{
  struct row_t
  {
    const char* profile;
    const char* patch;  // from 3.2.0 the caster list works both Eclipses
    std::vector<std::string> lines;
  };
  const row_t rows[] = {
    { "druid_balance_t8.quillbex",
      "patch=3.2.0",
      { "Balance_T8 performs moonkin_form", "Balance_T8 gains Moonkin Aura",
        "Balance_T8 gains Eclipse Starfire", "Balance_T8 loses Eclipse Starfire",
        "Balance_T8 gains Eclipse Wrath", "Balance_T8 gains Nature's Grace",
        "Fluffy Pillow gains Earth and Moon", "Balance_T8 gains Omen of Clarity",
        "Balance_T8 starfall hits Fluffy Pillow", "Balance_T8 summons Balance_T8_treants",
        "Balance_T8_treants treant_melee hits", "Balance_T8 dismisses Balance_T8_treants",
        "Balance_T8 insect_swarm ticks", "Balance_T8 gains Tier 8 4 Piece Balance" } },
    { "druid_feral_t8.quillbex",
      "patch=3.1.3",
      { "Feral_T8 performs cat_form", "Feral_T8 gains Leader of the Pack",
        "Feral_T8 gains Combo Points (1)", "Feral_T8 gains Combo Points (5)",
        "Feral_T8 loses Combo Points (5)", "Feral_T8 gains Savage Roar",
        "Feral_T8 gains Tigers Fury", "Feral_T8 gains Berserk", "Feral_T8 loses Berserk",
        "Feral_T8 gains Omen of Clarity", "Feral_T8 loses Omen of Clarity",
        "Feral_T8 gains Idol of the Corruptor", "Feral_T8 rake ticks", "Feral_T8 rip ticks",
        "Feral_T8 ferocious_bite hits" } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.profile);
    std::string trace =
      trace_of({ source_dir + "/examples/" + r.profile, r.patch, "max_time=240" });
    for (const std::string& line : r.lines)
      EXPECT_NE(trace.find(line), std::string::npos) << line;
  }
}

// Both examples run whole fights in a short time with era figures, and the
// fourth thread's records merge: a fixed seed gives the same report twice.
TEST(druid_e2e, examples_run_and_repeat_with_four_threads)
{
  struct row_t
  {
    const char* profile;
    const char* player;
    std::vector<std::string> records;  // the druid's own gains, procs and up-times
  };
  const row_t rows[] = {
    { "druid_balance_t8.quillbex",
      "Player=Balance_T8 (balance)",
      { "moonkin_form=", "omen_of_clarity=", ": eclipse_starfire", ": natures_grace",
        "treant_melee" } },
    { "druid_feral_t8.quillbex",
      "Player=Feral_T8 (feral)",
      { "energy_refund=", "tigers_fury=", "combo_points=", "primal_fury=", ": savage_roar", ": rip",
        ": rake" } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.profile);
    e2e_t h;
    std::vector<std::string> args = { source_dir + "/examples/" + r.profile, "iterations=200",
                                      "max_time=120", "threads=4", "seed=11" };
    auto first = h.run(args);
    auto second = h.run(args);
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(without_timing(first.out), without_timing(second.out));
    for (const std::string& record : r.records)
      EXPECT_NE(first.out.find(record), std::string::npos) << record;
    for (const char* bad : { "nan", "inf" })
      EXPECT_EQ(first.out.find(bad), std::string::npos) << bad;
    size_t at = first.out.find(r.player);
    ASSERT_NE(at, std::string::npos) << first.out;
    double dps = std::stod(first.out.substr(first.out.find("DPS=", at) + 4));
    EXPECT_GT(dps, 4000);
    EXPECT_LT(dps, 9000);
  }
}

// A profile saved from a default list reads back as the same druid: the
// same list, and the same fights for the same seed.
TEST(druid_e2e, default_lists_read_back_from_saved_profiles)
{
  for (const char* profile : { "druid_balance_t8.quillbex", "druid_feral_t8.quillbex" })
  {
    SCOPED_TRACE(profile);
    e2e_t h;
    auto saved = h.run({ source_dir + "/examples/" + profile, "save=saved.quillbex",
                         "iterations=30", "max_time=60", "seed=5" });
    ASSERT_EQ(saved.status, 0) << saved.out;
    std::string text = saved.file("saved.quillbex");
    EXPECT_NE(text.find("\nranged=idol_of_the_"), std::string::npos) << text;
    EXPECT_NE(text.find("\nactions=flask,type="), std::string::npos) << text;
    auto again = h.run({ "saved.quillbex", "iterations=30", "max_time=60", "seed=5" });
    ASSERT_EQ(again.status, 0) << again.out;
    std::string dps = lines_with(saved.out, "DPS=").at(0);
    EXPECT_EQ(lines_with(again.out, "DPS=").at(0), dps);
  }
}

// With nothing in the main hand the cat form's claws do the work: the
// default cat list runs and every figure is finite.
TEST(druid_e2e, weaponless_cat_runs_with_finite_figures)
{
  e2e_t h;
  auto run = h.run({ "druid=D", "mangle=1", "berserk=1", "omen_of_clarity=1", "iterations=100",
                     "max_time=120", "html=r.html", "xml=r.xml" });
  ASSERT_EQ(run.status, 0) << run.out;
  for (const std::string& text : { run.out, run.file("r.html"), run.file("r.xml") })
    for (const char* bad : { "nan", "inf" })
      EXPECT_EQ(text.find(bad), std::string::npos) << bad;
  EXPECT_NE(run.out.find("Player=D (feral)"), std::string::npos) << run.out;
}

// Feral attack power from the weapon never goes below 0: a caster without a
// weapon, a cat with a weapon weaker than its own claws (the report shows
// it out of cat form) and the balance example all report their attack power
// without it.
TEST(druid_e2e, the_report_shows_no_weapon_attack_power_below_zero)
{
  struct row_t
  {
    std::vector<std::string> args;
    std::string power;
  };
  const row_t rows[] = {
    { lone_druid({ "moonkin_form=1" }), "power=405 " },
    { lone_druid({ "moonkin_form=1", "main_hand=twig,weapon=staff_3.6speed_40dps" }),
      "power=405 " },
    { lone_druid({ "main_hand=twig,weapon=staff_3.6speed_40dps", "actions=cat_form" }),
      "power=405 " },
    { { source_dir + "/examples/druid_balance_t8.quillbex" }, "power=441 " },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.power);
    e2e_t h;
    std::vector<std::string> args = r.args;
    args.insert(args.end(), { "iterations=2", "max_time=20" });
    auto run = h.run(args);
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> stats = lines_with(run.out, "Attack Stats");
    ASSERT_EQ(stats.size(), 1u) << run.out;
    EXPECT_NE(stats[0].find(r.power), std::string::npos) << stats[0];
  }
}

// ---------------------------------------------------------------------------
// User errors and messages
// ---------------------------------------------------------------------------

TEST(druid_e2e, user_errors_of_druid_actions_end_the_run)
{
  struct row_t
  {
    std::vector<std::string> args;
    std::vector<std::string> message;
  };
  const row_t rows[] = {
    { { "actions=insect_swarm" },
      { "quillbex: Player D cannot use the insect_swarm action without the insect_swarm "
        "talent." } },
    { { "actions=moonkin_form" }, { "moonkin_form action", "moonkin_form talent" } },
    { { "actions=mangle_cat" }, { "mangle_cat action", "mangle talent" } },
    { { "actions=berserk" }, { "berserk action", "berserk talent" } },
    { { "actions=natures_swiftness" }, { "natures_swiftness action", "natures_swiftness talent" } },
    { { "actions=treants" }, { "treants action", "force_of_nature talent" } },
    { { "actions=innervate,target=Nobody" }, { "quillbex: ", "innervate", "'Nobody'" } },
    { { "actions=shred" },
      { "quillbex: Player D cannot use the shred action with no main-hand weapon." } },
    { { "actions=auto_attack" },
      { "quillbex: Player D cannot use the auto_attack action with no main-hand weapon." } },
    { { "ferocity=-1", "actions=claw" }, { "quillbex: ", "ferocity", "-1" } },
    { { "actions=wrath,bogus=1" }, { "action_t: wrath: Unable to parse options str 'bogus=1'." } },
    { { "actions=shred,rip>" }, { "shred" } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.args.back());
    std::vector<std::string> args = { "druid=D", "max_time=10", "iterations=1" };
    args.insert(args.end(), r.args.begin(), r.args.end());
    expect_user_error(args, r.message);
  }
}

// Unknown glyphs are reported by the first simulation only; the glyphs of
// no use in a fight are accepted silently.  The idol message comes from
// every simulation, and the later of "idol" and "ranged" names the item.
TEST(druid_e2e, glyph_and_idol_messages)
{
  e2e_t h;
  auto quiet = h.run({ "druid=D", "glyphs=thorns/,dash,rip", "ranged=idol_of_worship",
                       "actions=wrath", "max_time=10", "iterations=4", "threads=2" });
  EXPECT_EQ(quiet.status, 0) << quiet.out;
  EXPECT_EQ(quiet.out.find("unrecognized glyph"), std::string::npos) << quiet.out;
  EXPECT_EQ(quiet.out.find("unknown idol"), std::string::npos) << quiet.out;

  auto loud =
    h.run({ "druid=D", "glyphs=wild_growth", "ranged=idol_of_worship", "idol=idol_of_the_moon",
            "actions=wrath", "max_time=10", "iterations=4", "threads=2" });
  EXPECT_EQ(loud.status, 0) << loud.out;
  EXPECT_EQ(count_of(loud.out, "quillbex: Player D has unrecognized glyph wild_growth; "
                               "docs/reference.md lists the glyph names.\n"),
            1)
    << loud.out;
  EXPECT_EQ(count_of(loud.out, "quillbex: D was unknown idol idol_of_the_moon\n"), 2) << loud.out;

  auto empty = h.run({ "druid=D", "actions=wrath", "max_time=10", "iterations=1" });
  EXPECT_EQ(count_of(empty.out, "quillbex: D was unknown idol \n"), 1) << empty.out;
}
