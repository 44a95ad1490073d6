// Player options, talent links and saved profiles through the real binary:
// a profile read back saves the same bytes, pets take their own options,
// and talent links that cannot be decoded stop or refuse as they should.
#include "e2e.hpp"

#include <gtest/gtest.h>

namespace
{
// 30 + 28 + 28 digits: every position of the mage's three trees.
const std::string mage_code = "235050300000000000000000000001"
                              "0000000000000000000000000000"
                              "0000000000000000000000000015";
}  // namespace

TEST(profile_e2e, a_saved_profile_read_back_saves_the_same_bytes)
{
  e2e_t h;
  auto first = h.run({ "mage=Ann", "level=70",
                       "talents=http://www.wowarmory.com/talent-calc.xml?cid=8&tal=" + mage_code,
                       "glyphs=frostfire", "actions=/wait,sec=2/restore_mana", "actions+=/wait",
                       "head=hat_of_ann,stats=50int", "save_profiles=1" });
  ASSERT_EQ(first.status, 0) << first.out;
  std::string saved = first.file("save_Ann.quillbex");
  EXPECT_EQ(saved.substr(0, saved.find("# Gear Summary\n")),
            "mage=Ann\n"
            "level=70\n"
            "talents=http://www.wowarmory.com/talent-calc.xml?cid=8&tal=" +
              mage_code +
              "\n"
              "glyphs=frostfire\n"
              "actions=wait,sec=2\n"
              "actions+=/restore_mana\n"
              "actions+=/wait\n"
              "head=hat_of_ann,stats=50int\n");

  h.write("profile.quillbex", saved);
  auto second = h.run({ "profile.quillbex", "save_profiles=1" });
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(second.file("save_Ann.quillbex"), saved);
}

TEST(profile_e2e, pet_options_go_to_the_pet_until_active_owner)
{
  e2e_t h;
  auto r = h.run({ "mage=Ann", "pet=water_elemental", "level=71", "active=owner", "level=72",
                   "save_profiles=1" });
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.file("save_Ann.quillbex").find("mage=Ann\nlevel=72\n"), std::string::npos)
    << r.file("save_Ann.quillbex");
  // pets are never saved
  EXPECT_FALSE(r.has_file("save_Ann_water_elemental.quillbex"));
}

TEST(profile_e2e, a_pet_has_no_slot_keys)
{
  e2e_t h;
  auto r = h.run({ "mage=Ann", "pet=water_elemental", "head=hat" });
  EXPECT_EQ(
    r.out,
    "quillbex: Unknown option/value pair: 'head' : 'hat' (player "
    "Ann_water_elemental has no talent or option of that name; docs/reference.md lists them)\n"
    "quillbex: ERROR! Incorrect option format..\n");
  EXPECT_EQ(r.status, 1);
}

TEST(profile_e2e, a_talent_link_that_does_not_decode_is_refused)
{
  e2e_t h;
  auto r = h.run({ "mage=Ann", "talents=12345" });
  EXPECT_EQ(r.out, "quillbex: Unable to decode talent string 12345 for Ann\n"
                   "quillbex: Unknown option/value pair: 'talents' : '12345'\n"
                   "quillbex: ERROR! Incorrect option format..\n");
  EXPECT_EQ(r.status, 1);
}

TEST(profile_e2e, a_malformed_wowhead_code_ends_the_run)
{
  struct case_t
  {
    const char* link;
    const char* out;
  };
  const case_t cases[] = {
    { "talents=http://www.wowhead.com/?talent#oB",
      "Malformed wowhead talent string. Translation for 'B' unknown.\n" },
    { "talents=http://www.wowhead.com/?talent#oZZZ0",
      "Malformed wowhead talent string. Too many trees specified.\n" },
  };
  for (const case_t& c : cases)
  {
    e2e_t h;
    auto r = h.run({ "mage=Ann", c.link, "iterations=1" });
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 1);
  }
}

// Each class's saved profile keeps its talents given by name and its
// set-bonus switches: read back, it is the same character, which fights the
// same fights for the same seed and saves the same bytes again.
TEST(profile_e2e, every_class_reads_back_its_talents_by_name_and_bonus_switches)
{
  struct row_t
  {
    const char* keyword;
    std::vector<std::string> options;  // talents by name first, then gear
  };
  const std::string blade = ",weapon=dagger_1.8speed_120dps";
  const std::string great_sword = "main_hand=sword,weapon=sword2h_3.6speed_250dps";
  const row_t rows[] = {
    { "death_knight", { "heart_strike=1", "bloody_strikes=3", great_sword } },
    { "druid", { "moonkin_form=1", "starlight_wrath=5" } },
    { "hunter", { "aimed_shot=1", "careful_aim=3", "ranged=bow,weapon=bow_3.0speed_220dps" } },
    { "mage", { "improved_fire_ball=5", "pyroblast=1" } },
    { "paladin",
      { "crusader_strike=1", "divine_storm=1", "two_handed_weapon_spec=3", great_sword } },
    { "priest", { "shadow_form=1", "darkness=5" } },
    { "rogue", { "mutilate=1", "opportunity=2", "main_hand=a" + blade, "off_hand=b" + blade } },
    { "shaman", { "lightning_overload=5", "concussion=5" } },
    { "warlock", { "haunt=1", "shadow_mastery=5" } },
    { "warrior", { "mortal_strike=1", "twohanded_weapon_specialization=2", great_sword } },
  };
  const std::vector<std::string> fights = { "iterations=5", "max_time=30", "seed=7",
                                            "optimal_raid=0" };
  for (const row_t& row : rows)
  {
    SCOPED_TRACE(row.keyword);
    e2e_t h;
    std::vector<std::string> args = fights;
    args.push_back(std::string(row.keyword) + "=P");
    args.insert(args.end(), row.options.begin(), row.options.end());
    for (const char* more : { "tier6_2pc=1", "tier8_4pc=1", "save=first.quillbex" })
      args.push_back(more);
    auto first = h.run(args);
    ASSERT_EQ(first.status, 0) << first.out;
    std::string profile = first.file("first.quillbex");
    for (const std::string& option : row.options)
    {
      if (option.find(",weapon=") != std::string::npos)
        continue;
      EXPECT_EQ(count_of(profile, "\n" + option + "\n"), 1) << option << "\n" << profile;
    }
    EXPECT_EQ(count_of(profile, "\ntier6_2pc=1\ntier8_4pc=1\n"), 1) << profile;

    args = fights;
    for (const char* more : { "first.quillbex", "save=again.quillbex" })
      args.push_back(more);
    auto again = h.run(args);
    ASSERT_EQ(again.status, 0) << again.out;
    // the same damage, action by action (the report lists the read-back's
    // actions as given, the first run's as its default list)
    for (const char* part : { "DPS=", "Count=" })
      EXPECT_EQ(lines_with(again.out, part), lines_with(first.out, part)) << part;
    EXPECT_EQ(again.file("again.quillbex"), profile);
  }
}

// A saved hunter comes back with the pets its "pet" keywords built, their
// talents and lists, so the default summon calls the same pet: the read-back
// fights the same fights, the pets' lines included.
TEST(profile_e2e, a_saved_hunter_keeps_the_pets_its_keywords_built)
{
  const std::vector<std::vector<std::string>> hunters = {
    // a pet's talent taken away and its list changed; the cat, given first,
    // is the one the summon calls
    { "hunter=P", "ranged=bow,weapon=bow_3.0speed_220dps", "pet=cat", "spiked_collar=0",
      "actions=auto_attack/claw", "active=owner", "pet=wolf", "active=owner",
      "actions=summon_pet/auto_shot/steady_shot" },
    { QUILLBEX_SOURCE_DIR "/examples/hunter_survival_t8.quillbex" },
  };
  for (const std::vector<std::string>& hunter : hunters)
  {
    SCOPED_TRACE(hunter[0]);
    e2e_t h;
    std::vector<std::string> args = hunter;
    for (const char* option : { "save=p.quillbex", "iterations=20", "max_time=60", "seed=5" })
      args.push_back(option);
    auto saved = h.run(args);
    ASSERT_EQ(saved.status, 0) << saved.out;
    auto again = h.run({ "p.quillbex", "iterations=20", "max_time=60", "seed=5" });
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(lines_with(again.out, "DPS="), lines_with(saved.out, "DPS="))
      << saved.file("p.quillbex");
  }
}
