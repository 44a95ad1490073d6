// Chart addresses and gear-weight texts, on hand-filled results: what each
// chart draws, its exact parameters, the simple encoding and thinning, and
// names made safe for an address.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <utility>
#include <vector>

namespace
{
const std::string base = chart_t::chart_service;

// A simulation whose players and records a test fills by hand, as the
// analysis leaves them.
struct chart_fixture_t
{
  sim_t sim;

  // Matches the 100 seconds given to each player below, so a waiting time in seconds reads
  // directly as a percentage.
  chart_fixture_t() { sim.total_seconds = 100; }

  // A ranked player of a class with a dps.
  player_t* player(const std::string& name, int type = MAGE, double dps = 0)
  {
    player_t* p = new test_player_t(&sim, name, type);
    p->dps = dps;
    p->total_seconds = 100;
    // Players are ranked in the order they are added, whatever their dps. A test that needs a true
    // ranking has to add the highest first or fill the list itself.
    sim.players_by_rank.push_back(p);
    sim.players_by_name.push_back(p);
    return p;
  }

  // An action record with damage and damage per execute time.
  static stats_t* record(player_t* p, const std::string& name, double dmg, double dpet = 0,
                         int school = SCHOOL_ARCANE, double executes = 10)
  {
    stats_t* s = p->get_stats(name);
    s->total_dmg = dmg;
    s->dpet = dpet;
    s->school = school;
    // The defaults, 10 executes and an execute time of 1, let a record pass the filters of the
    // execute-time charts. Tests lower them to get a record left out.
    s->num_executes = executes;
    s->total_execute_time = 1;
    return s;
  }
};

// A player whose primary resource a test chooses.
struct resource_player_t : public test_player_t
{
  int resource;
  resource_player_t(sim_t* sim, int resource) : test_player_t(sim, "Ann", MAGE), resource(resource)
  {
  }
  int primary_resource() const override { return resource; }
};

// The value of parameter `key` ("chd=" ...) of an address, up to the next separator.
std::string param(const std::string& address, const std::string& key)
{
  // The key is looked for right behind a separator, "?" for the first parameter and the escaped
  // ampersand for the others, so the same letters inside a value do not match. A key may include
  // an encoding prefix such as "chd=s:" to have it stripped.
  size_t start = address.find("?" + key);
  if (start == std::string::npos)
    start = address.find("&amp;" + key);
  if (start == std::string::npos)
    return "<missing>";
  // Searches again for the key itself from the separator on, because the two separators differ in
  // length.
  start = address.find(key, start) + key.size();
  size_t end = address.find("&amp;", start);
  return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
}  // namespace

// ---------------------------------------------------------------------------
// Raid charts
// ---------------------------------------------------------------------------

TEST(raid_charts, dps_ranking_draws_each_player_in_its_class_colour_a_pet_in_its_owners)
{
  chart_fixture_t f;
  player_t* ann = f.player("Ann", MAGE, 1000);
  pet_t* imp = new pet_t(&f.sim, f.player("Lock", WARLOCK, 200), "imp");
  // Replaces the ranking built by the fixture: the pet takes a place of its own and its owner
  // drops out.
  f.sim.players_by_rank = { ann, imp };
  imp->dps = 500;

  std::vector<std::string> charts;
  EXPECT_EQ(chart_t::raid_dps(charts, &f.sim), 1);
  ASSERT_EQ(charts.size(), 1u);
  // The scale ends at 2.5 times the top dps, 2.5 x 1000 = 2500, and the height is 20 for each bar
  // plus 30, so 70 for two. The pet appears under its full name, Lock_imp, in the warlock colour.
  EXPECT_EQ(charts[0], base +
                         "chs=450x70&amp;cht=bhg&amp;chbh=15&amp;chd=t:1000|500&amp;chds=0,2500"
                         "&amp;chco=69CCF0,9482CA&amp;chm=t++1000++Ann,69CCF0,0,0,15|"
                         "t++500++Lock_imp,9482CA,1,0,15&amp;chtt=DPS+Ranking&amp;chts=000000,20");
}

TEST(raid_charts, dps_ranking_draws_25_players_a_chart_all_scaled_to_the_top_player)
{
  chart_fixture_t f;
  for (int i = 0; i < 26; i++)
    f.player(string_printf("P%d", i), MAGE, 2000 - i);
  std::vector<std::string> charts;
  EXPECT_EQ(chart_t::raid_dps(charts, &f.sim), 2);
  ASSERT_EQ(charts.size(), 2u);
  // The height shows how many bars a chart holds: 25 x 20 + 30 = 530 here and 1 x 20 + 30 = 50 for
  // the 26th player.
  EXPECT_EQ(param(charts[0], "chs="), "450x530");
  EXPECT_EQ(param(charts[1], "chs="), "450x50");
  EXPECT_EQ(param(charts[0], "chds="), "0,5000");
  // The second chart has a top of 1975 but keeps the scale of the first, 2.5 x 2000, so bars can
  // be compared between charts.
  EXPECT_EQ(param(charts[1], "chds="), "0,5000");
  // The bar number in a marker starts again at 0 on each chart, so P25 is bar 0 here.
  EXPECT_EQ(param(charts[1], "chm="), "t++1975++P25,69CCF0,0,0,15");
}

TEST(raid_charts, without_ranked_players_the_raid_charts_draw_nothing)
{
  chart_fixture_t f;
  std::vector<std::string> dps, dpet, gear;
  // A value set beforehand shows that a chart without content leaves the caller's string as it
  // was, besides returning null.
  std::string downtime = "kept";
  EXPECT_EQ(chart_t::raid_dps(dps, &f.sim), 0);
  EXPECT_EQ(chart_t::raid_dpet(dpet, &f.sim), 0);
  EXPECT_EQ(chart_t::raid_gear(gear, &f.sim), 0);
  EXPECT_EQ(chart_t::raid_downtime(downtime, &f.sim), nullptr);
  EXPECT_TRUE(dps.empty() && dpet.empty() && gear.empty());
  EXPECT_EQ(downtime, "kept");
}

TEST(raid_charts, damage_per_execute_time_draws_the_best_hundred_frequent_own_actions)
{
  chart_fixture_t f;
  player_t* ann = f.player("Ann", MAGE, 100);
  for (int i = 0; i < 130; i++)
    chart_fixture_t::record(ann, string_printf("a%d", 1000 + i), 1, 1000 + i);
  // The highest value among Ann's own actions, yet 4.9 executes are too few for it to be drawn.
  chart_fixture_t::record(ann, "rare", 1, 5000, SCHOOL_FIRE, 4.9);
  stats_t* channel = chart_fixture_t::record(ann, "channel", 1, 4000);
  // An action without execute time is normally left out, as "instant" below is. Being channeled
  // lets this one through all the same.
  channel->total_execute_time = 0;
  channel->channeled = true;
  chart_fixture_t::record(ann, "instant", 1, 3000)->total_execute_time = 0;
  player_t* lock = f.player("Lock", WARLOCK, 100);
  chart_fixture_t::record(new pet_t(&f.sim, lock, "imp"), "firebolt", 1, 6000);

  std::vector<std::string> charts;
  // Of the records that pass, the best hundred are drawn, 25 to a chart, which makes 4 charts.
  EXPECT_EQ(chart_t::raid_dpet(charts, &f.sim), 4);
  ASSERT_EQ(charts.size(), 4u);
  // the channel leads; the rare, the instant and the pet's action are never drawn
  EXPECT_EQ(param(charts[0], "chds="), "0,10000");
  EXPECT_EQ(param(charts[0], "chs="), "500x405");
  EXPECT_EQ(param(charts[0], "chm=")
              .find("t++4000++channel+(Ann),69CCF0,0,0,10|"
                    "t++1129++a1129+(Ann),69CCF0,1,0,10|"),
            0u);
  EXPECT_EQ(param(charts[0], "chtt="), "Raid+Damage+Per+Execute+Time");
  std::string all = charts[0] + charts[1] + charts[2] + charts[3];
  EXPECT_EQ(all.find("rare"), std::string::npos);
  EXPECT_EQ(all.find("instant"), std::string::npos);
  EXPECT_EQ(all.find("firebolt"), std::string::npos);
  // The channel takes the first of the hundred places, leaving 99 for the numbered actions: a1129
  // down to a1031. a1030 would be the 101st.
  EXPECT_NE(charts[3].find("++a1031+"), std::string::npos);
  EXPECT_EQ(all.find("++a1030+"), std::string::npos);
}

TEST(raid_charts, damage_per_execute_time_with_nothing_frequent_answers_zero)
{
  chart_fixture_t f;
  chart_fixture_t::record(f.player("Ann"), "rare", 1, 100, SCHOOL_FIRE, 4);
  // An entry already in the list must survive, since the raid charts append to the vector and do
  // not clear it.
  std::vector<std::string> charts = { "earlier" };
  EXPECT_EQ(chart_t::raid_dpet(charts, &f.sim), 0);
  EXPECT_EQ(charts.size(), 1u);
}

TEST(raid_charts, gear_overview_stacks_weighted_gear_and_enchants_scaled_with_stamina_too)
{
  chart_fixture_t f;
  player_t* ann = f.player("Ann", MAGE, 2);
  player_t* bob = f.player("Bob", WARRIOR, 1);
  ann->gear.set_stat(STAT_SPELL_POWER, 1000);
  ann->enchant.set_stat(STAT_SPELL_POWER, 100);  // 1100 x 0.86 = 946
  // The weight brings regeneration onto the scale of the other statistics: 10 x 2.5 = 25.
  ann->gear.set_stat(STAT_MP5, 10);              // x 2.5
  bob->gear.set_stat(STAT_STRENGTH, 300);
  bob->gear.set_stat(STAT_STAMINA, 2000);  // not drawn, yet part of the scale

  std::vector<std::string> charts;
  EXPECT_EQ(chart_t::raid_gear(charts, &f.sim), 1);
  ASSERT_EQ(charts.size(), 1u);
  // Each group of the data is one statistic with a value for Ann, then for Bob. The scale is the
  // larger total, Bob's 300 + 2000 = 2300 against Ann's 946 + 25 = 971. The axis names run the
  // other way, because the axis is labelled from the bottom up.
  EXPECT_EQ(charts[0],
            base +
              "chs=450x70&amp;cht=bhs&amp;chbh=15&amp;chd=t:0,300|0,0|0,0|0,0|946,0|0,0|25,0|"
              "0,0|0,0|0,0|0,0|0,0|0,0&amp;chds=0,2300&amp;chco=C79C6E,9BB453,69CCF0,FF7D0A,"
              "9482CA,00FF00,FF7D0A,E09000,C41F3B,00FF00,333333,F58CBA,2459FF&amp;chxt=y&amp;"
              "chxl=0:|Bob|Ann&amp;chxs=0,000000,15&amp;chdl=Str|Agi|Int|Spi|SP|SPen|MP5|AP|Exp|"
              "ArPen|Hit|Crit|Haste&amp;chtt=Gear+Overview&amp;chts=000000,20");
}

TEST(raid_charts, downtime_draws_players_who_waited_more_than_one_percent)
{
  chart_fixture_t f;
  f.player("Ann", MAGE)->total_waiting = 1;  // exactly 1%
  f.player("Bob", WARRIOR)->total_waiting = 20;
  f.player("Cid", HUNTER)->total_waiting = 5;
  std::string chart;
  ASSERT_NE(chart_t::raid_downtime(chart, &f.sim), nullptr);
  // Ann's 1 of 100 seconds does not exceed the limit, so two bars remain and the height is 2 x 30
  // + 30 = 90. The scale ends at twice the largest share, 2 x 20 = 40. The percent sign in a
  // marker is written as %25.
  EXPECT_EQ(chart, base +
                     "chs=500x90&amp;cht=bhg&amp;chd=t:20|5&amp;chds=0,40&amp;chco=C79C6E,9BB453"
                     "&amp;chm=t++20%25++Bob,C79C6E,0,0,15|t++5%25++Cid,9BB453,1,0,15&amp;"
                     "chtt=Raid+Down-Time&amp;chts=000000,20");

  chart_fixture_t idle;
  idle.player("Ann")->total_waiting = 1;
  std::string none = "kept";
  EXPECT_EQ(chart_t::raid_downtime(none, &idle.sim), nullptr);
  EXPECT_EQ(none, "kept");
}

TEST(raid_charts, global_uptimes_draw_every_target_record_ever_up)
{
  chart_fixture_t f;
  f.player("Ann");
  uptime_t* chill = f.sim.target->get_uptime("chill");
  chill->up = 1;
  // 1 of 1000 samples is cut to 0 percent for the text and the bar, but the record counts as drawn
  // because it was up at all. The player chart is stricter and asks for a whole percent.
  chill->down = 999;  // 0.1%: still drawn on the raid chart
  f.sim.target->get_uptime("never")->down = 10;
  uptime_t* scorch = f.sim.target->get_uptime("scorch");
  scorch->up = 3;
  scorch->down = 1;

  std::string chart;
  ASSERT_NE(chart_t::raid_uptimes(chart, &f.sim), nullptr);
  // The records form one data series, so the markers keep series 0 and count the point, "0,0" then
  // "0,1". The ranking chart has one series for each bar and counts "0,0" then "1,0".
  EXPECT_EQ(chart, base + "chs=500x90&amp;cht=bhs&amp;chd=t:0,75&amp;chds=0,200&amp;"
                          "chm=t++0%25++chill,000000,0,0,15|t++75%25++scorch,000000,0,1,15&amp;"
                          "chtt=Global+Up-Times&amp;chts=000000,20");

  chart_fixture_t quiet;
  quiet.sim.target->get_uptime("never")->down = 10;
  EXPECT_EQ(chart_t::raid_uptimes(chart, &quiet.sim), nullptr);
}

// ---------------------------------------------------------------------------
// Player charts
// ---------------------------------------------------------------------------

TEST(player_charts, damage_per_execute_time_lets_pets_hit_harder_than_the_player)
{
  chart_fixture_t f;
  player_t* lock = f.player("Lock", WARLOCK, 100);
  chart_fixture_t::record(lock, "bolt", 1, 300, SCHOOL_SHADOW);
  chart_fixture_t::record(lock, "outlier", 1, 800, SCHOOL_FIRE);  // above 5 x dps
  // The same 800 that drops the player's "outlier" is kept for the pet: the limit of 5 x dps, here
  // 500, is applied to the player's own actions and not to those of a pet.
  chart_fixture_t::record(new pet_t(&f.sim, lock, "imp"), "firebolt", 1, 800, SCHOOL_FIRE);

  std::string chart;
  ASSERT_NE(chart_t::action_dpet(chart, lock), nullptr);
  // Bars are sorted from the largest down and coloured by the school of the action. The scale is
  // twice the top value, 2 x 800 = 1600.
  EXPECT_EQ(chart, base + "chs=500x125&amp;cht=bhg&amp;chd=t:800|300&amp;chds=0,1600&amp;"
                          "chco=C41F3B,9482CA&amp;chm=t++800++firebolt,C41F3B,0,0,15|"
                          "t++300++bolt,9482CA,1,0,15&amp;chtt=Lock|Damage+Per+Execute+Time&amp;"
                          "chts=000000,20");

  player_t* idle = f.player("Idle");
  std::string none = "kept";
  EXPECT_EQ(chart_t::action_dpet(none, idle), nullptr);
  EXPECT_EQ(none, "kept");
}

TEST(player_charts, damage_sources_are_shares_of_the_players_damage_pets_included)
{
  chart_fixture_t f;
  player_t* lock = f.player("Lock", WARLOCK);
  // The shares are taken of this total, which has to include the pet's damage: 250 / 1000 = 25
  // percent and 750 / 1000 = 75 percent.
  lock->total_dmg = 1000;
  chart_fixture_t::record(lock, "bolt", 250, 0, SCHOOL_SHADOW);
  // A record without damage gets neither a slice nor a label.
  chart_fixture_t::record(lock, "idle", 0);
  chart_fixture_t::record(new pet_t(&f.sim, lock, "imp"), "firebolt", 750, 0, SCHOOL_FIRE);

  std::string chart;
  ASSERT_NE(chart_t::action_dmg(chart, lock), nullptr);
  EXPECT_EQ(chart, base +
                     "chs=500x220&amp;cht=p&amp;chd=t:75,25&amp;chds=0,100&amp;"
                     "chco=C41F3B,9482CA&amp;chl=firebolt|bolt&amp;chtt=Lock+Damage+Sources&amp;"
                     "chts=000000,20");
  // A player without any damage gets no chart, which also avoids a share of a zero total.
  EXPECT_EQ(chart_t::action_dmg(chart, f.player("Idle")), nullptr);
}

TEST(player_charts, gains_are_shares_of_all_gained_in_the_class_colour)
{
  chart_fixture_t f;
  player_t* ann = f.player("Ann", MAGE);
  // The whole is the sum of the gains themselves, 100 + 0 + 300 = 400, so the shares are 25 and
  // 75. The empty gain is left out and the larger one comes first.
  ann->get_gain("blessing")->actual = 100;
  ann->get_gain("nothing")->actual = 0;
  ann->get_gain("regen")->actual = 300;

  std::string chart;
  ASSERT_NE(chart_t::gains(chart, ann), nullptr);
  EXPECT_EQ(chart, base +
                     "chs=550x220&amp;cht=p&amp;chd=t:75,25&amp;chds=0,100&amp;chco=69CCF0&amp;"
                     "chl=regen|blessing&amp;chtt=Ann+Resource+Gains&amp;chts=000000,20");
  EXPECT_EQ(chart_t::gains(chart, f.player("Idle")), nullptr);
}

TEST(player_charts, uptimes_of_a_whole_percent_and_procs_once_a_fight_are_drawn)
{
  chart_fixture_t f;
  player_t* ann = f.player("Ann", MAGE);
  uptime_t* almost = ann->get_uptime("almost");
  almost->up = 9;
  almost->down = 991;  // 0.9%: floor 0
  uptime_t* buff = ann->get_uptime("buff");
  buff->up = 1;
  buff->down = 3;
  proc_t* rare = ann->get_proc("rare");
  // Counts are averages over the fights, so 0.8 means less than once in each fight and is not
  // drawn. Exactly 1, as in "some", is enough.
  rare->count = 0.8;
  proc_t* often = ann->get_proc("often");
  often->count = 4;
  often->frequency = 25;
  proc_t* some = ann->get_proc("some");
  some->count = 1;
  some->frequency = 100;

  std::string chart;
  ASSERT_NE(chart_t::uptimes_and_procs(chart, ann), nullptr);
  EXPECT_EQ(param(chart, "chs="), "500x155");
  // An up-time bar is its percentage, 1 / (1 + 3) = 25. A proc bar is scaled to the most frequent
  // proc: 4 / 4 gives 100 and 1 / 4 gives 25, while the marker text shows the real count.
  EXPECT_EQ(param(chart, "chd="), "t:25|100|25");
  // Up-times are green and procs red, with the up-times drawn first.
  EXPECT_EQ(param(chart, "chco="), "00FF00,FF0000,FF0000");
  EXPECT_EQ(param(chart, "chm="), "t++25%25++buff,000000,0,0,15|"
                                  "t++4+(25.00sec)++often,000000,1,0,15|"
                                  "t++1+(100.00sec)++some,000000,2,0,15");
  EXPECT_EQ(param(chart, "chtt="), "Ann|Up-Times+and+Procs+(100sec)");

  player_t* quiet = f.player("Quiet");
  quiet->get_uptime("almost")->up = 0;
  quiet->get_proc("rare")->count = 0.8;
  EXPECT_EQ(chart_t::uptimes_and_procs(chart, quiet), nullptr);
}

TEST(player_charts, timelines_are_simple_encoded_against_their_largest_value)
{
  chart_fixture_t f;
  // Made directly and not through the fixture, because the class must override the primary
  // resource. This player is in none of the fixture's lists, which the player charts do not need.
  resource_player_t* ann = new resource_player_t(&f.sim, RESOURCE_MANA);
  ann->dps = 50;
  ann->timeline_resource = { 0, 30, 60, 120, -5 };
  ann->timeline_dps = { 100, 50, 0, 25 };

  std::string resource, dps;
  ASSERT_NE(chart_t::timeline_resource(resource, ann), nullptr);
  // Values are scaled by 60 / 120 and written as one character each, with A to Z for 0 to 25, a to
  // z from 26 and digits from 52: 0 is A, 30 gives 15, P; 60 gives 30, e; 120 gives 60, 8. The
  // negative value is held at A.
  EXPECT_EQ(resource, base +
                        "chs=425x150&amp;cht=lc&amp;chd=s:APe8A&amp;chds=0,60&amp;chxt=x,y&amp;"
                        "chxl=0:|0|sec=5|1:|0|max=120&amp;chtt=Ann|Resource+(mana)+Timeline&amp;"
                        "chts=000000,20");
  ASSERT_NE(chart_t::timeline_dps(dps, ann), nullptr);
  // The average on the axis is the player's dps, 50, and not the mean of the points, 43.75. Its
  // label stands at 50 / 100 of the axis height, the third number of chxp.
  EXPECT_EQ(dps, base + "chs=425x130&amp;cht=lc&amp;chd=s:8eAP&amp;chds=0,60&amp;chxt=x,y&amp;"
                        "chxl=0:|0|sec=4|1:|0|avg=50|max=100&amp;chxp=1,1,50,100&amp;"
                        "chtt=Ann+DPS+Timeline&amp;chts=000000,20");
}

TEST(player_charts, an_endless_timeline_value_draws_without_nan)
{
  chart_fixture_t f;
  resource_player_t* ann = new resource_player_t(&f.sim, RESOURCE_MANA);
  // Against an infinite maximum the factor 60 / infinity is 0. The finite points then become 0,
  // and 0 x infinity is not a number, which has to be turned into the lowest code before it is
  // used as a character.
  ann->timeline_resource = { 1, HUGE_VAL, 2 };
  std::string resource;
  ASSERT_NE(chart_t::timeline_resource(resource, ann), nullptr);
  EXPECT_EQ(resource.find("nan"), std::string::npos) << resource;
  EXPECT_NE(resource.find("chd=s:AAA"), std::string::npos) << resource;
}

TEST(player_charts, timelines_are_thinned_to_at_most_600_points)
{
  struct case_t
  {
    size_t seconds, points;
  };
  // Above 600 values, every n-th one is kept, with n = seconds / 600 + 1 in whole numbers. 601
  // gives n = 2 and 301 points; 1200 gives n = 3, not 2, and so 400 points; 1201 gives 401, as the
  // rest adds one.
  for (case_t c :
       { case_t { 600, 600 }, case_t { 601, 301 }, case_t { 1200, 400 }, case_t { 1201, 401 } })
  {
    SCOPED_TRACE(c.seconds);
    chart_fixture_t f;
    player_t* ann = f.player("Ann");
    // A constant timeline makes each point the maximum, code 8, so the expected text is simply as
    // many 8s as there are points.
    ann->timeline_dps.assign(c.seconds, 7);
    std::string chart;
    chart_t::timeline_dps(chart, ann);
    EXPECT_EQ(param(chart, "chd=s:"), std::string(c.points, '8'));
    // Thinning changes the points and not the axis, which still names the full length in seconds.
    // The average is 0 because this player was given no dps.
    EXPECT_EQ(param(chart, "chxl="), "0:|0|sec=" + std::to_string(c.seconds) + "|1:|0|avg=0|max=7");
  }
}

TEST(player_charts, the_largest_value_of_a_timeline_is_always_the_top_code)
{
  // maxima for which 60 / m x m rounds below 60
  for (double m : { 11.0, 13.0, 22.0, 103.0, 1.5714285714285714, 3.142857142857143 })
  {
    SCOPED_TRACE(m);
    chart_fixture_t f;
    player_t* ann = f.player("Ann");
    // The expected codes are 60, 30 and 1, that is 8, e and B. Cutting a product just below 60
    // down to 59 would give 7 for the maximum.
    ann->timeline_dps = { m, m / 2, m / 60 };
    std::string chart;
    chart_t::timeline_dps(chart, ann);
    EXPECT_EQ(param(chart, "chd=s:"), "8eB");
  }
}

TEST(player_charts, a_resource_timeline_needs_a_primary_resource_and_samples)
{
  chart_fixture_t f;
  // The two players each lack one condition: this one has samples but no resource, the next has a
  // resource but no samples.
  resource_player_t* none = new resource_player_t(&f.sim, RESOURCE_NONE);
  none->timeline_resource = { 1, 2 };
  resource_player_t* empty = new resource_player_t(&f.sim, RESOURCE_MANA);
  std::string chart = "kept";
  EXPECT_EQ(chart_t::timeline_resource(chart, none), nullptr);
  EXPECT_EQ(chart_t::timeline_resource(chart, empty), nullptr);
  EXPECT_EQ(chart, "kept");
}

TEST(player_charts, flat_timelines_and_distributions_draw_without_nan_or_inf)
{
  chart_fixture_t f;
  player_t* ann = f.player("Ann", MAGE, 0);
  ann->timeline_dps.assign(30, 0);  // nothing dealt: every point "A", no maximum
  player_t* once = f.player("Once", MAGE, 250);
  // With min and max equal, the place of the mean on the axis would be 0 / 0.
  once->dps_min = once->dps_max = 250;  // one iteration: no spread, no buckets

  std::string timeline, distribution, empty_timeline;
  chart_t::timeline_dps(timeline, ann);
  chart_t::distribution_dps(distribution, once);
  chart_t::timeline_dps(empty_timeline, once);
  EXPECT_EQ(param(timeline, "chd=s:"), std::string(30, 'A'));
  // With a maximum of 0 the average has no proper place on the axis, so its label is put at 0.
  EXPECT_EQ(param(timeline, "chxp="), "1,1,0,100");
  EXPECT_EQ(distribution, base +
                            "chs=525x130&amp;cht=bvs&amp;chd=t:&amp;chds=0,0&amp;chbh=5&amp;"
                            "chxt=x&amp;chxl=0:|min=250|avg=250|max=250&amp;chxp=0,1,0,100&amp;"
                            "chtt=Once+DPS+Distribution&amp;chts=000000,20");
  // Without samples the chart is still built and its data is empty. param answers "<missing>" for
  // an absent key, so an empty text here means that the key is present.
  EXPECT_EQ(param(empty_timeline, "chd=s:"), "");
  for (const std::string& chart : { timeline, distribution, empty_timeline })
    EXPECT_FALSE(holds_nan_or_inf(chart)) << chart;
}

TEST(player_charts, distribution_marks_the_mean_between_min_and_max)
{
  chart_fixture_t f;
  player_t* ann = f.player("Ann", MAGE, 150);
  ann->dps_min = 100;
  ann->dps_max = 300;
  ann->distribution_dps = { 3, 0, 7 };
  std::string chart;
  chart_t::distribution_dps(chart, ann);
  EXPECT_EQ(param(chart, "chd="), "t:3,0,7");
  EXPECT_EQ(param(chart, "chds="), "0,7");
  EXPECT_EQ(param(chart, "chxl="), "0:|min=100|avg=150|max=300");
  // The mean stands at (150 - 100) / (300 - 100) = 25 percent of the axis, between min at 1 and
  // max at 100.
  EXPECT_EQ(param(chart, "chxp="), "0,1,25,100");
}

// ---------------------------------------------------------------------------
// Names inside addresses
// ---------------------------------------------------------------------------

TEST(chart_names, names_are_percent_encoded_in_every_address)
{
  struct case_t
  {
    const char* name;
    // Letters, digits and - . _ ~ stay as they are, and each other byte becomes a % with two hex
    // digits. A character of two bytes in UTF-8 gives two such escapes.
    const char* encoded;
  };
  const case_t cases[] = {
    { "Plain_name-1.~", "Plain_name-1.~" }, { "A&B", "A%26B" },
    { "two words", "two%20words" },         { "<b>\"q\"'", "%3Cb%3E%22q%22%27" },
    { "x|y,z+%", "x%7Cy%2Cz%2B%25" },       { "\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9" },
  };
  for (const case_t& c : cases)
  {
    SCOPED_TRACE(c.name);
    chart_fixture_t f;
    player_t* p = f.player(c.name, MAGE, 100);
    p->total_dmg = 100;
    p->total_waiting = 50;
    // One record of each kind gets the same name and values that pass each chart's filter: a dpet
    // of 100 is within 5 x dps, 50 seconds of waiting is 50 percent, and up-times with no down
    // samples are 100 percent. So the name has to turn up in each chart.
    chart_fixture_t::record(p, c.name, 100, 100);
    p->get_gain(c.name)->actual = 1;
    p->get_uptime(c.name)->up = 1;
    f.sim.target->get_uptime(c.name)->up = 1;
    p->timeline_dps = { 1 };

    std::vector<std::string> charts;
    chart_t::raid_dps(charts, &f.sim);
    chart_t::raid_dpet(charts, &f.sim);
    chart_t::raid_gear(charts, &f.sim);
    // The six player charts have the same signature, so they can be called through one list. A new
    // player chart belongs in this list, and the expected count below must follow.
    for (auto build :
         { chart_t::action_dpet, chart_t::action_dmg, chart_t::gains, chart_t::uptimes_and_procs,
           chart_t::timeline_dps, chart_t::distribution_dps })
    {
      std::string chart;
      ASSERT_NE(build(chart, p), nullptr);
      charts.push_back(chart);
    }
    std::string downtime, uptimes;
    charts.push_back(chart_t::raid_downtime(downtime, &f.sim));
    charts.push_back(chart_t::raid_uptimes(uptimes, &f.sim));

    // Three raid charts appended to the list, six player charts, and the downtime and up-time
    // charts make 11. A chart that was skipped would otherwise pass unseen.
    ASSERT_EQ(charts.size(), 11u);
    for (const std::string& chart : charts)
    {
      EXPECT_NE(chart.find(c.encoded), std::string::npos) << chart;
      // what is left of the address is the service's own text
      EXPECT_EQ(chart.find_first_of("<>\"' \x80\xC3"), std::string::npos) << chart;
    }
  }
}

TEST(chart_names, addresses_start_with_the_runs_chart_service)
{
  chart_fixture_t f;
  // The service set on the simulation takes the place of chart_t::chart_service, which the other
  // tests expect as their base. It ends with the question mark, as the first parameter follows it
  // directly.
  f.sim.chart_service_url = "http://127.0.0.1:8080/chart?";
  player_t* p = f.player("Ann", MAGE, 100);
  std::vector<std::string> charts;
  chart_t::raid_dps(charts, &f.sim);
  std::string timeline;
  chart_t::timeline_dps(timeline, p);
  charts.push_back(timeline);
  for (const std::string& chart : charts)
    EXPECT_EQ(chart.rfind("http://127.0.0.1:8080/chart?chs=", 0), 0u) << chart;
}

TEST(chart_names, a_piece_longer_than_1023_bytes_is_cut_without_half_an_escape)
{
  chart_fixture_t f;
  // "chtt=" and 339 escapes are 1022 bytes: the 340th escape would pass the limit
  player_t* p = f.player(std::string(400, '&'), MAGE, 10);
  std::string chart;
  chart_t::distribution_dps(chart, p);
  std::string title = param(chart, "chtt=");
  // The limit holds for one piece of the address, key included: 5 + 339 x 3 = 1022, and one more
  // escape would make 1025. Whole escapes are dropped, so the title does not end in a lone % or
  // %2.
  EXPECT_EQ(title.size(), 339u * 3);
  EXPECT_EQ(title.substr(title.size() - 3), "%26");
  // The piece after the title must follow in full: the limit shortens the long piece and not the
  // rest of the address.
  EXPECT_EQ(chart.substr(chart.size() - 22), "%26&amp;chts=000000,20");
}

// ---------------------------------------------------------------------------
// Gear-weight links and the add-on string
// ---------------------------------------------------------------------------

namespace
{
// A player of a class with the given raw scale factors.
struct weighted_t
{
  sim_t sim;
  player_t* p;

  explicit weighted_t(int type, std::vector<std::pair<int, double>> factors = {})
  {
    p = new test_player_t(&sim, "Ann", type);
    // Statistics that are not listed keep the factor they start with, so a test names just those
    // it wants to see in the links.
    for (auto [stat, factor] : factors)
      p->scale_factors.set_stat(stat, factor);
  }
  // The three builders write into the same member, so each call overwrites the last text.
  // Returning a std::string by value gives the test a copy that stays valid afterwards.
  std::string wowhead() { return chart_t::gear_weights_wowhead(link, p); }
  std::string lootrank() { return chart_t::gear_weights_lootrank(link, p); }
  std::string pawn() { return chart_t::gear_weights_pawn(link, p); }
  std::string link;
};

const std::string database = chart_t::item_database_site;
const std::string ranking = chart_t::item_ranking_site;
}  // namespace

TEST(gear_weights, links_and_string_of_a_mage_list_the_weighted_statistics)
{
  weighted_t w(MAGE, { { STAT_INTELLECT, 0.5 }, { STAT_SPELL_POWER, 1.0 } });
  // Ids and weights are two parallel lists, joined by colons and matched by position: 23 belongs
  // to 0.50 and 123 to 1.00. An id written without its weight would shift the ones behind it.
  EXPECT_EQ(w.wowhead(), database + "?items&amp;filter=ub=8;gm=3;gb=1;wt=23:123;wtv=0.50:1.00;");
  EXPECT_EQ(w.lootrank(), ranking +
                            "wow/wr.asp?Gem=3&amp;Cla=128&amp;Int=0.50&amp;spd=1.00&amp;Ver=6&amp;"
                            "usr=&amp;ser=&amp;grp=www");
  // The add-on string is sorted by weight, so SpellDamage with 1.00 comes before Intellect,
  // although the links list Intellect first.
  EXPECT_EQ(w.pawn(), "( Pawn: v1: \"Ann\":  SpellDamage=1.00, Intellect=0.50 )");
}

TEST(gear_weights, a_quote_in_the_name_cannot_end_the_add_ons_name)
{
  weighted_t w(MAGE, { { STAT_INTELLECT, 0.5 } });
  w.p->name_str = "Ann \"the\" Red";
  // The name stands between double quotes in this format, so the ones inside it are replaced by
  // single quotes.
  EXPECT_EQ(w.pawn(), "( Pawn: v1: \"Ann 'the' Red\":  Intellect=0.50 )");
}

TEST(gear_weights, without_factors_only_the_frames_remain)
{
  weighted_t w(WARLOCK);
  // The class and the fixed parts are still written, and both lists stay empty. The ranking link
  // has no such lists and just leaves out the keys.
  EXPECT_EQ(w.wowhead(), database + "?items&amp;filter=ub=9;gm=3;gb=1;wt=;wtv=;");
  EXPECT_EQ(w.lootrank(),
            ranking + "wow/wr.asp?Gem=3&amp;Cla=256&amp;Ver=6&amp;usr=&amp;ser=&amp;grp=www");
  EXPECT_EQ(w.pawn(), "( Pawn: v1: \"Ann\":  )");
}

TEST(gear_weights, each_class_has_its_site_codes)
{
  struct case_t
  {
    int type;
    const char* database;
    const char* ranking;
  };
  const case_t cases[] = {
    { DEATH_KNIGHT, "ub=6;", "Cla=2048" }, { DRUID, "ub=11;", "Cla=1024" },
    { HUNTER, "ub=3;", "Cla=4" },          { MAGE, "ub=8;", "Cla=128" },
    { PALADIN, "ub=2;", "Cla=2" },         { PRIEST, "ub=5;", "Cla=16" },
    { ROGUE, "ub=4;", "Cla=8" },           { SHAMAN, "ub=7;", "Cla=64" },
    { WARLOCK, "ub=9;", "Cla=256" },       { WARRIOR, "ub=1;", "Cla=1" },
  };
  for (const case_t& c : cases)
  {
    SCOPED_TRACE(c.type);
    weighted_t w(c.type);
    // Two things share a name here: `database` is the site address declared above, c.database the
    // class code of this row.
    EXPECT_EQ(w.wowhead(), database + "?items&amp;filter=" + c.database + "gm=3;gb=1;wt=;wtv=;");
    EXPECT_EQ(w.lootrank(), ranking + "wow/wr.asp?Gem=3&amp;" + c.ranking +
                              "&amp;Ver=6&amp;usr=&amp;ser=&amp;grp=www");
  }
}

TEST(gear_weights, weapon_dps_is_ranged_for_a_hunter_and_melee_for_the_others)
{
  struct case_t
  {
    int type;
    const char* id;
    const char* ranking_key;
    const char* addon_key;
  };
  for (case_t c :
       { case_t { HUNTER, "138", "rdps", "RangedDps" }, case_t { WARRIOR, "32", "dps", "MeleeDps" },
         case_t { ROGUE, "32", "dps", "MeleeDps" } })
  {
    SCOPED_TRACE(c.type);
    weighted_t w(c.type, { { STAT_WEAPON_DPS, 2.25 } });
    EXPECT_NE(w.wowhead().find(std::string("wt=") + c.id + ";wtv=2.25;"), std::string::npos);
    // The separator in front of the key matters: "dps=2.25" alone would also be found inside
    // "rdps=2.25" and would hide a wrong choice of key.
    EXPECT_NE(w.lootrank().find(std::string("&amp;") + c.ranking_key + "=2.25&amp;Ver=6"),
              std::string::npos);
    EXPECT_EQ(w.pawn(), std::string("( Pawn: v1: \"Ann\":  ") + c.addon_key + "=2.25 )");
  }
}

TEST(gear_weights, statistics_without_a_key_are_never_written)
{
  // The five statistics without a key have the larger factors and stamina the smallest. What is
  // left out is thus decided by the statistic and not by the size of its weight.
  weighted_t w(MAGE, { { STAT_SPELL_PENETRATION, 3 },
                       { STAT_MP5, 2 },
                       { STAT_MANA, 1 },
                       { STAT_WEAPON_SPEED, 1 },
                       { STAT_ARMOR, 1 },
                       { STAT_STAMINA, 0.1 } });
  EXPECT_EQ(w.wowhead(), database + "?items&amp;filter=ub=8;gm=3;gb=1;wt=22;wtv=0.10;");
  EXPECT_EQ(w.lootrank(), ranking +
                            "wow/wr.asp?Gem=3&amp;Cla=128&amp;Sta=0.10&amp;Ver=6&amp;usr=&amp;"
                            "ser=&amp;grp=www");
  EXPECT_EQ(w.pawn(), "( Pawn: v1: \"Ann\":  Stamina=0.10 )");
}

TEST(gear_weights, the_links_keep_statistic_order_and_the_string_falls_by_value)
{
  // The factors are given out of order on purpose of the check: strength comes last here and first
  // in the links, which follow the order of the statistics.
  weighted_t w(ROGUE, { { STAT_AGILITY, 1.1 },
                        { STAT_ATTACK_POWER, 0.5 },
                        { STAT_EXPERTISE_RATING, 1.7 },
                        { STAT_ARMOR_PENETRATION_RATING, 0.004 },
                        { STAT_HIT_RATING, -0.5 },
                        { STAT_CRIT_RATING, 0.9 },
                        { STAT_HASTE_RATING, 0.7 },
                        { STAT_STRENGTH, 0.55 } });
  EXPECT_EQ(w.wowhead(), database +
                           "?items&amp;filter=ub=4;gm=3;gb=1;wt=20:21:77:117:114:119:96:103;"
                           "wtv=0.55:1.10:0.50:1.70:0.00:-0.50:0.90:0.70;");
  EXPECT_EQ(w.lootrank(), ranking +
                            "wow/wr.asp?Gem=3&amp;Cla=8&amp;Str=0.55&amp;Agi=1.10&amp;map=0.50"
                            "&amp;Exp=1.70&amp;arp=0.00&amp;mhit=-0.50&amp;mcr=0.90&amp;mh=0.70"
                            "&amp;Ver=6&amp;usr=&amp;ser=&amp;grp=www");
  // Sorted by the exact weight and then written with two decimals. 0.004 prints as 0.00 but is not
  // zero, so it is kept, and it stands before the negative -0.50. Negative weights are written as
  // well.
  EXPECT_EQ(w.pawn(), "( Pawn: v1: \"Ann\":  ExpertiseRating=1.70, Agility=1.10, "
                      "CritRating=0.90, HasteRating=0.70, Strength=0.55, Ap=0.50, "
                      "ArmorPenetration=0.00, HitRating=-0.50 )");
}

TEST(gear_weights, a_pet_is_weighted_for_its_owners_class)
{
  sim_t sim;
  player_t* owner = new test_player_t(&sim, "Hunt", HUNTER);
  pet_t* cat = new pet_t(&sim, owner, "cat");
  // Weapon dps is the statistic whose key depends on the class, so it shows whether the pet is
  // treated as a hunter: the owner's class gives the ranged key, while the name in the string is
  // the pet's own.
  cat->scale_factors.set_stat(STAT_WEAPON_DPS, 1);
  std::string link;
  EXPECT_NE(std::string(chart_t::gear_weights_wowhead(link, cat)).find("ub=3;"), std::string::npos);
  EXPECT_NE(std::string(chart_t::gear_weights_lootrank(link, cat)).find("Cla=4&amp;rdps=1.00"),
            std::string::npos);
  EXPECT_EQ(std::string(chart_t::gear_weights_pawn(link, cat)),
            "( Pawn: v1: \"Hunt_cat\":  RangedDps=1.00 )");
}

// ---------------------------------------------------------------------------
// Drawings: the charts the HTML report draws from the addresses
// ---------------------------------------------------------------------------

TEST(chart_drawing, the_drawing_shows_what_the_address_encodes)
{
  const std::string service = "http://c/chart?";
  struct case_t
  {
    const char* what;
    std::string address;
    // Each piece is searched for behind the one before it, so a text listed twice, such as
    // ">0</text>" for the two axes, must really be drawn twice.
    std::vector<std::string> drawn;  // pieces of the drawing, in order
    const char* counted;             // an element, and how often it is drawn
    int count;
  };
  // Bar widths follow value / range x full width. In the first row 100 / 250 gives 175.2 and 50 /
  // 250 gives 87.6. In the stacked row 10 / 40 gives 100 and 30 / 40 gives 300, starting where the
  // first part ends. The last row shows that a drawing without a chart still holds one rectangle,
  // which the other rectangle counts include.
  const case_t cases[] = {
    { "grouped bars scaled to the range, with their markers",
      service + "chs=450x70&amp;cht=bhg&amp;chbh=15&amp;chd=t:100|50&amp;chds=0,250&amp;"
                "chco=69CCF0,C79C6E&amp;chm=t++100++Ann,69CCF0,0,0,15|t++50%25++Bob,C79C6E,1,0,15"
                "&amp;chtt=DPS+Ranking&amp;chts=000000,20",
      { "width=\"450\" height=\"70\"", ">DPS Ranking</text>", "width=\"175.2\"", "fill=\"#69CCF0\"",
        ">  100  Ann</text>", "width=\"87.6\"", "fill=\"#C79C6E\"", ">  50%  Bob</text>" },
      "<rect",
      3 },
    { "stacked bars named bottom up, with their legend",
      service + "chs=437x90&amp;cht=bhs&amp;chd=t:10,20|30,0&amp;chds=0,40&amp;"
                "chco=FF0000,00FF00&amp;chxt=y&amp;chxl=0:|Bob|Ann&amp;chdl=Str|Agi",
      { "width=\"100.0\"", "fill=\"#FF0000\"", "x=\"131.0\"", "width=\"300.0\"", "fill=\"#00FF00\"",
        ">Ann</text>", "width=\"200.0\"", ">Bob</text>", ">Str</text>", ">Agi</text>" },
      "<rect",
      7 },
    { "a pie of shares with one colour each and their labels",
      service + "chs=500x220&amp;cht=p&amp;chd=t:75,25&amp;chds=0,100&amp;"
                "chco=C41F3B,69CCF0&amp;chl=fire+ball|frost",
      { "fill=\"#C41F3B\"", ">fire ball</text>", "fill=\"#69CCF0\"", ">frost</text>" },
      "<path",
      2 },
    { "a line through the simple-encoded values over labelled axes",
      service + "chs=425x150&amp;cht=lc&amp;chd=s:A9A&amp;chds=0,60&amp;chxt=x,y&amp;"
                "chxl=0:|0|sec=3|1:|0|max=9",
      { ">0</text>", ">max=9</text>", ">0</text>", ">sec=3</text>", "<polyline" },
      ",",
      3 },
    { "a histogram of vertical bars",
      service + "chs=525x130&amp;cht=bvs&amp;chd=t:1,3,2&amp;chds=0,3&amp;chbh=5&amp;"
                "chxt=x&amp;chxl=0:|min=1|avg=2|max=3&amp;chxp=0,1,50,100",
      { ">min=1</text>", ">avg=2</text>", ">max=3</text>" },
      "<rect",
      4 },
    { "an address of another service, read after its question mark",
      "http://elsewhere/x?chs=300x40&amp;cht=bhg&amp;chd=t:1&amp;chds=0,2&amp;chtt=Mine",
      { "width=\"300\" height=\"40\"", ">Mine</text>", "width=\"144.0\"" },
      "<rect",
      2 },
    { "no address: a note that there is no chart",
      "",
      { "<title>Ann Resource Timeline</title>", ">No chart for Ann Resource Timeline</text>" },
      "<rect",
      1 },
  };
  for (const case_t& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The name matters where there is no address: it then becomes the title and the text of the
    // note. With an address, the title comes from chtt.
    std::string name = c.address.empty() ? "Ann Resource Timeline" : "chart";
    std::string svg = chart_t::svg(c.address, service, name);
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" ", 0), 0u) << svg;
    size_t at = 0;
    for (const std::string& piece : c.drawn)
    {
      size_t found = svg.find(piece, at);
      ASSERT_NE(found, std::string::npos) << piece << "\n" << svg;
      at = found + piece.size();
    }
    // Commas also occur elsewhere in a drawing, so for the line chart they are counted inside the
    // points attribute alone.
    if (std::string(c.counted) == ",")
    {
      // three points of the line: "x,y " each
      size_t line = svg.find("points=\"");
      ASSERT_NE(line, std::string::npos);
      // Cuts out the text between the quotes; 8 is the length of the searched text, points=" with
      // its opening quote.
      std::string points = svg.substr(line + 8, svg.find('"', line + 8) - line - 8);
      EXPECT_EQ(count_of(points, ","), 3) << points;
    }
    else
      EXPECT_EQ(count_of(svg, c.counted), c.count) << svg;
    // Applies to each row, the one without an address included, as a width or position that is not
    // a number would spoil the drawing without changing the counts.
    EXPECT_FALSE(holds_nan_or_inf(svg)) << svg;
  }
}

TEST(chart_drawing, the_image_source_carries_the_drawing_percent_encoded)
{
  // An empty address gives the drawing with the note, which contains the name. That way the name's
  // special characters pass through both encodings.
  std::string source = chart_t::image_source("", base, "A&B <x>");
  ASSERT_EQ(source.rfind("data:image/svg+xml,%3Csvg%20", 0), 0u) << source;
  // None of these characters may remain, since the source is placed in an HTML attribute, where a
  // quote would end it.
  EXPECT_EQ(source.find_first_of("<>\"& "), std::string::npos) << source;
  // The name is escaped twice, and the order counts: first for the SVG text, where & becomes
  // &amp;, then for the address, where that becomes %26amp%3B. Decoding the address gives back
  // valid SVG.
  EXPECT_NE(source.find("A%26amp%3BB%20%26lt%3Bx%26gt%3B"), std::string::npos) << source;
}
