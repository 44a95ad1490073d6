// Player options, talents and saved profiles, unit by unit: the option
// table, the four talent-calculator links, the plain and wowhead codes with
// their failures, and the profile text a player writes.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

namespace
{
// A class with three small trees (3, 2 and 4 positions; the second
// position of tree 3 is a talent the class does not model).  Every rank
// starts at 9, a value no decode in these tests writes, so untouched ranks
// show.
struct talented_player_t : public test_player_t
{
  int first[3], second[2], third[4];

  explicit talented_player_t(sim_t* sim) : test_player_t(sim, "Tal")
  {
    for (int* field : { first, first + 1, first + 2, second, second + 1, third, third + 1,
                        third + 2, third + 3 })
      *field = 9;
  }

  bool get_talent_trees(std::vector<int*>& tree1, std::vector<int*>& tree2,
                        std::vector<int*>& tree3) override
  {
    const talent_translation_t table[][3] = {
      { { 1, &first[0] }, { 1, &second[0] }, { 1, &third[0] } },
      { { 2, &first[1] }, { 2, &second[1] }, { 2, nullptr } },
      { { 3, &first[2] }, { 0, nullptr }, { 3, &third[2] } },
      { { 0, nullptr }, { 0, nullptr }, { 4, &third[3] } },
      { { 0, nullptr }, { 0, nullptr }, { 0, nullptr } },
    };
    return player_t::get_talent_trees(tree1, tree2, tree3, table);
  }

  // The ranks as "abc|de|fghi".
  std::string ranks() const
  {
    std::string text;
    for (int r : first)
      text += std::to_string(r);
    text += "|";
    for (int r : second)
      text += std::to_string(r);
    text += "|";
    for (int r : third)
      text += std::to_string(r);
    return text;
  }
};

// What the simulation wrote into a temporary output file.
std::string output_of(sim_t& sim)
{
  return file_text(sim.output_file);
}

void capture_output(sim_t& sim)
{
  sim.output_file = tmpfile();
  ASSERT_NE(sim.output_file, nullptr);
}

// Offers one pair to the player's own option rows, as the reader does for
// the active player.
bool set_option(player_t* p, const std::string& key, const std::string& value)
{
  p->sim->active_player = p;
  return option_t::parse(p->sim, p->get_options(), key, value);
}

std::vector<std::string> keys_of(player_t* p)
{
  std::vector<std::string> keys;
  for (const option_t& option : p->get_options())
    keys.push_back(option.name);
  return keys;
}

std::string saved_profile(player_t* p)
{
  FILE* file = tmpfile();
  EXPECT_NE(file, nullptr);
  EXPECT_TRUE(p->save(file));
  std::string text = file_text(file);
  fclose(file);
  return text;
}

// Names a slot item the way item initialisation does, so that it is active.
void wear(player_t* p, int slot, const std::string& text, const std::string& name)
{
  p->items[slot].options_str = text;
  p->items[slot].encoded_name_str = name;
}
}  // namespace

// ---------------------------------------------------------------------------
// Option table
// ---------------------------------------------------------------------------

TEST(profile_options, a_player_offers_100_rows_in_table_order_and_a_pet_the_74_without_slots)
{
  const std::vector<std::string> identity = {
    "name",    "id",       "talents",  "glyphs", "race", "level", "distance", "professions",
    "actions", "actions+", "sleeping", "quiet",  "save", "items", "items+",
  };
  const std::vector<std::string> slots = {
    "head", "neck",      "shoulders", "shirt",   "chest",   "waist",    "legs",
    "feet", "wrists",    "hands",     "finger1", "finger2", "trinket1", "trinket2",
    "back", "main_hand", "off_hand",  "ranged",  "tabard",
  };
  const std::vector<std::string> bonuses = {
    "tier4_2pc", "tier4_4pc", "tier5_2pc",  "tier5_4pc",  "tier6_2pc",
    "tier6_4pc", "tier7_2pc", "tier7_4pc",  "tier8_2pc",  "tier8_4pc",
    "tier9_2pc", "tier9_4pc", "tier10_2pc", "tier10_4pc", "meta_gem",
  };
  const std::vector<std::string> extra_slots = {
    "shoulder", "leg", "foot", "wrist", "hand", "ring1", "ring2",
  };
  const std::vector<std::string> statistics = {
    "gear_strength",
    "gear_agility",
    "gear_stamina",
    "gear_intellect",
    "gear_spirit",
    "gear_spell_power",
    "gear_mp5",
    "gear_attack_power",
    "gear_expertise_rating",
    "gear_armor_penetration_rating",
    "gear_haste_rating",
    "gear_hit_rating",
    "gear_crit_rating",
    "gear_health",
    "gear_mana",
    "gear_rage",
    "gear_energy",
    "gear_focus",
    "gear_runic",
    "gear_armor",
    "enchant_strength",
    "enchant_agility",
    "enchant_stamina",
    "enchant_intellect",
    "enchant_spirit",
    "enchant_spell_power",
    "enchant_mp5",
    "enchant_attack_power",
    "enchant_expertise_rating",
    "enchant_armor_penetration",
    "enchant_armor",
    "enchant_haste_rating",
    "enchant_hit_rating",
    "enchant_crit_rating",
    "enchant_health",
    "enchant_mana",
    "enchant_rage",
    "enchant_energy",
    "enchant_focus",
    "enchant_runic",
    "skip_actions",
    "elixirs",
    "flask",
    "food",
  };
  auto join = [](std::initializer_list<const std::vector<std::string>*> parts) {
    std::vector<std::string> all;
    for (const auto* part : parts)
      all.insert(all.end(), part->begin(), part->end());
    return all;
  };

  sim_t sim;
  player_t* owner = new test_player_t(&sim, "Ann");
  pet_t* pet = new pet_t(&sim, owner, "spot");

  std::vector<std::string> player_keys =
    join({ &identity, &slots, &bonuses, &extra_slots, &statistics });
  EXPECT_EQ(player_keys.size(), 100u);
  EXPECT_EQ(keys_of(owner), player_keys);
  EXPECT_EQ(keys_of(pet), join({ &identity, &bonuses, &statistics }));
  // built once: a second request answers the same vector
  EXPECT_EQ(&owner->get_options(), &owner->get_options());
  EXPECT_EQ(owner->get_options().size(), 100u);
}

TEST(profile_options, rows_write_the_fields_they_name)
{
  struct case_t
  {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::function<bool(player_t&)> holds;
  };
  const case_t cases[] = {
    { { { "actions", "/a" }, { "actions+", "/b" } },
      [](player_t& p) { return p.action_list_str == "/a/b"; } },
    { { { "shoulder", "x" }, { "shoulders", "y" } },
      [](player_t& p) { return p.items[SLOT_SHOULDERS].options_str == "y"; } },
    { { { "shoulders", "y" }, { "shoulder", "x" } },
      [](player_t& p) { return p.items[SLOT_SHOULDERS].options_str == "x"; } },
    { { { "ring2", "band" } },
      [](player_t& p) { return p.items[SLOT_FINGER_2].options_str == "band"; } },
    { { { "level", "70" }, { "distance", "12.5" } },
      [](player_t& p) { return p.level == 70 && p.distance == 12.5; } },
    { { { "gear_spell_power", "120" }, { "gear_runic", "5" } },
      [](player_t& p) {
        return p.gear.spell_power == 120 && p.gear.resource[RESOURCE_RUNIC] == 5;
      } },
    { { { "enchant_armor_penetration", "15" } },
      [](player_t& p) { return p.enchant.armor_penetration_rating == 15; } },
    { { { "tier5_4pc", "1" } },
      [](player_t& p) { return p.set_bonus.tier5_4pc() && !p.set_bonus.tier5_2pc(); } },
    { { { "tier10_2pc", "1" } },
      [](player_t& p) { return p.set_bonus.tier10_2pc() && !p.set_bonus.tier9_2pc(); } },
    { { { "skip_actions", "a/b" }, { "food", "fish_feast" } },
      [](player_t& p) { return p.action_list_skip == "a/b" && p.food_str == "fish_feast"; } },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    player_t* p = new test_player_t(&sim, "Ann");
    for (const auto& [key, value] : c.pairs)
      EXPECT_TRUE(set_option(p, key, value)) << key;
    EXPECT_TRUE(c.holds(*p)) << c.pairs[0].first;
  }
}

// ---------------------------------------------------------------------------
// Talent trees and codes
// ---------------------------------------------------------------------------

TEST(profile_talents, a_translation_table_gives_each_column_up_to_its_end_cell)
{
  sim_t sim;
  talented_player_t* p = new talented_player_t(&sim);
  std::vector<int*> tree1, tree2, tree3;
  ASSERT_TRUE(p->get_talent_trees(tree1, tree2, tree3));
  EXPECT_EQ(tree1, (std::vector<int*> { &p->first[0], &p->first[1], &p->first[2] }));
  EXPECT_EQ(tree2, (std::vector<int*> { &p->second[0], &p->second[1] }));
  EXPECT_EQ(tree3, (std::vector<int*> { &p->third[0], nullptr, &p->third[2], &p->third[3] }));

  // the base class has no trees, so no code decodes
  player_t* plain = new test_player_t(&sim, "Plain");
  EXPECT_FALSE(plain->get_talent_trees(tree1, tree2, tree3));
  EXPECT_FALSE(plain->parse_talents("123"));
  EXPECT_FALSE(plain->parse_talents_wowhead("_ob"));
}

TEST(profile_talents, plain_digits_fill_the_trees_in_turn_and_leave_what_they_do_not_reach)
{
  struct case_t
  {
    const char* code;
    const char* ranks;
  };
  const case_t cases[] = {
    { "123451230", "123|45|1930" },
    { "1234", "123|49|9999" },  // tree 2 cut short, tree 3 untouched
    { "12", "129|99|9999" },
    { "", "999|99|9999" },
    { "12345123012", "123|45|1930" },  // digits past the last tree are ignored
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    talented_player_t* p = new talented_player_t(&sim);
    EXPECT_TRUE(p->parse_talents(c.code)) << c.code;
    EXPECT_EQ(p->ranks(), c.ranks) << c.code;
  }
}

TEST(profile_talents, the_encoding_picks_the_decoder)
{
  struct case_t
  {
    const char* code;
    int encoding;
    bool decoded;
    const char* ranks;
  };
  const case_t cases[] = {
    { "123450000", 1, true, "123|45|0900" },  { "123450000", 2, true, "123|45|0900" },
    { "_obkdr", 3, true, "102|11|2922" },     { "123450000", 0, false, "999|99|9999" },
    { "123450000", 4, false, "999|99|9999" },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    talented_player_t* p = new talented_player_t(&sim);
    EXPECT_EQ(p->parse_talents(c.code, c.encoding), c.decoded) << c.encoding;
    EXPECT_EQ(p->ranks(), c.ranks) << c.encoding;
  }
}

TEST(profile_talents, a_rank_that_is_no_digit_is_refused_before_any_rank_changes)
{
  struct case_t
  {
    const char* code;
    const char* message;
  };
  const case_t cases[] = {
    // tree 1 is fine, but the whole code is checked before anything is written
    { "123a", "quillbex: Talent rank 'a' in talent code 123a is not a digit\n" },
    { "-23", "quillbex: Talent rank '-' in talent code -23 is not a digit\n" },
    { "12345/", "quillbex: Talent rank '/' in talent code 12345/ is not a digit\n" },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    talented_player_t* p = new talented_player_t(&sim);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(p->parse_talents(c.code)) << c.code;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    EXPECT_EQ(p->ranks(), "999|99|9999") << c.code;
  }

  // a stray character past the digits a tree reads does no harm
  sim_t sim;
  talented_player_t* p = new talented_player_t(&sim);
  std::vector<int*> tree = { &p->first[0], &p->first[1] };
  EXPECT_TRUE(p->parse_talents(tree, "12x"));
  EXPECT_EQ(p->ranks(), "129|99|9999");
}

TEST(profile_talents, every_wowhead_code_character_stands_for_its_two_ranks)
{
  struct code_t
  {
    char code;
    const char* ranks;
  };
  const code_t codes[] = {
    { '0', "00" }, { 'z', "01" }, { 'M', "02" }, { 'c', "03" }, { 'm', "04" }, { 'V', "05" },
    { 'o', "10" }, { 'k', "11" }, { 'R', "12" }, { 's', "13" }, { 'a', "14" }, { 'q', "15" },
    { 'b', "20" }, { 'd', "21" }, { 'r', "22" }, { 'f', "23" }, { 'w', "24" }, { 'i', "25" },
    { 'h', "30" }, { 'u', "31" }, { 'G', "32" }, { 'I', "33" }, { 'N', "34" }, { 'A', "35" },
    { 'L', "40" }, { 'p', "41" }, { 'T', "42" }, { 'j', "43" }, { 'n', "44" }, { 'y', "45" },
    { 'x', "50" }, { 't', "51" }, { 'g', "52" }, { 'e', "53" }, { 'v', "54" }, { 'E', "55" },
  };
  for (const code_t& c : codes)
  {
    sim_t sim;
    talented_player_t* p = new talented_player_t(&sim);
    EXPECT_TRUE(p->parse_talents_wowhead(std::string("_") + c.code));
    EXPECT_EQ(p->ranks(), std::string(c.ranks) + "9|99|9999") << c.code;
  }

  // every other character but "Z" and ":" ends the run, case included
  sim_t sim;
  capture_output(sim);
  talented_player_t* p = new talented_player_t(&sim);
  std::string expected;
  for (int byte = 1; byte < 256; byte++)
  {
    char c = (char)byte;
    bool known = c == 'Z' || c == ':';
    for (const code_t& code : codes)
      known = known || code.code == c;
    if (known)
      continue;
    EXPECT_THROW(p->parse_talents_wowhead(std::string("_o") + c), run_stop_t) << byte;
    expected +=
      std::string("Malformed wowhead talent string. Translation for '") + c + "' unknown.\n";
  }
  EXPECT_EQ(output_of(sim), expected);
}

TEST(profile_talents, wowhead_codes_move_tree_by_tree)
{
  struct case_t
  {
    const char* code;
    const char* ranks;
  };
  const case_t cases[] = {
    // the first pair overshoots tree 1 (3 positions); its extra digit is dropped
    { "_obkdr", "102|11|2922" },
    // "Z" ends tree 1 after one pair; its last rank stays
    { "_oZkdr", "109|11|2922" },
    // ":" while tree 3 is still being read ends the code quietly
    { "_obkd:rr", "102|11|2999" },
    { "_obkZ", "102|11|9999" },
    // the first character is skipped unread, whatever it is
    { "?", "999|99|9999" },
    { "", "999|99|9999" },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    talented_player_t* p = new talented_player_t(&sim);
    EXPECT_TRUE(p->parse_talents_wowhead(c.code)) << c.code;
    EXPECT_EQ(p->ranks(), c.ranks) << c.code;
  }
}

TEST(profile_talents, wowhead_characters_after_the_third_tree_end_the_run)
{
  const char* codes[] = { "_obkdrk", "_obkdr:", "_obkZZ", "_ZZZ:" };
  for (const char* code : codes)
  {
    sim_t sim;
    capture_output(sim);
    talented_player_t* p = new talented_player_t(&sim);
    EXPECT_EQ(capture_stop([&] { p->parse_talents_wowhead(code); }).status, 1) << code;
    EXPECT_EQ(output_of(sim), "Malformed wowhead talent string. Too many trees specified.\n")
      << code;
  }
}

TEST(profile_talents, debug_shows_the_wowhead_digits_of_each_tree)
{
  sim_t sim;
  capture_output(sim);
  talented_player_t* p = new talented_player_t(&sim);
  sim.debug = 1;
  EXPECT_TRUE(p->parse_talents_wowhead("_oZk"));
  EXPECT_EQ(output_of(sim), "Tal tree1: 10\nTal tree2: 11\nTal tree3: \n");
}

// ---------------------------------------------------------------------------
// Talent links
// ---------------------------------------------------------------------------

TEST(profile_talents, each_site_link_gives_its_code)
{
  struct case_t
  {
    const char* link;
    const char* ranks;
  };
  const case_t cases[] = {
    // after the first "=": the rest of the link runs past the last tree
    { "http://www.worldofwarcraft.com/talents?cls=123451230&v=1", "123|45|1930" },
    // after the last "=": earlier signs do not matter
    { "http://www.wowarmory.com/talent-calc.xml?cls=123451230&v=1", "199|99|9999" },
    { "http://www.wowarmory.com/talent-calc.xml?cid=8&tal=123450000", "123|45|0900" },
    // the first "&" piece, after its first "="
    { "http://www.mmo-champion.com/talents?t=123451230&class=mage", "123|45|1930" },
    // after the first "#" or "=", whichever comes first
    { "http://www.wowhead.com/?talent#_obkdr", "102|11|2922" },
    { "http://www.wowhead.com/?talent#_obkd:=", "102|11|2999" },
    { "http://www.wowhead.com/?talent=_obkd:#", "102|11|2999" },
    // the site words are tried in order: wowarmory before wowhead
    { "http://www.wowhead.com/?wowarmory=1234", "123|49|9999" },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    talented_player_t* p = new talented_player_t(&sim);
    EXPECT_TRUE(set_option(p, "talents", c.link)) << c.link;
    EXPECT_EQ(p->ranks(), c.ranks) << c.link;
    EXPECT_EQ(p->talents_str, c.link);
  }
}

TEST(profile_talents, a_link_that_does_not_decode_is_refused_and_still_kept)
{
  const char* links[] = {
    "123451230",                                 // plain digits name no site
    "http://www.worldofwarcraft.com/talents",    // no "="
    "http://www.wowhead.com/talents",            // no "#" nor "="
    "http://www.mmo-champion.com/talents&t=12",  // the first "&" piece has no "="
    "http://www.worldofwarcraft.com/t?c=12x",    // a rank that is no digit
  };
  for (const char* link : links)
  {
    sim_t sim;
    talented_player_t* p = new talented_player_t(&sim);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(set_option(p, "talents", link)) << link;
    std::string out = testing::internal::GetCapturedStdout();
    std::string refusal =
      std::string("quillbex: Unable to decode talent string ") + link + " for Tal\n";
    EXPECT_GE(out.size(), refusal.size());
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), refusal.size())), refusal);
    EXPECT_EQ(p->talents_str, link);
    EXPECT_EQ(p->ranks(), "999|99|9999") << link;
  }

  // a class without talent trees refuses every link
  sim_t sim;
  player_t* p = new test_player_t(&sim, "Plain");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(set_option(p, "talents", "http://www.wowarmory.com/t?tal=123"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "quillbex: Unable to decode talent string http://www.wowarmory.com/t?tal=123 for "
            "Plain\n");
}

// No talent has more than five ranks: a digit above 5 that the trees would
// use ends the run, and nothing of the code is written; one past the trees
// is ignored like any digit there.
TEST(profile_talents, a_rank_above_five_in_a_link_ends_the_run)
{
  for (const char* code : { "123456", "000000009" })
  {
    sim_t sim;
    talented_player_t* p = new talented_player_t(&sim);
    std::string link = std::string("http://www.wowarmory.com/t?tal=") + code;
    captured_t stopped = capture_stop([&] { set_option(p, "talents", link); });
    EXPECT_EQ(stopped.status, 1) << code;
    char rank = code[strlen(code) - 1];
    EXPECT_EQ(stopped.out, std::string("quillbex: Talent rank '") + rank + "' in talent code " +
                             code + " is above 5; no talent has more than 5 ranks.\n");
    EXPECT_EQ(p->ranks(), "999|99|9999") << code;
  }
  sim_t sim;
  talented_player_t* p = new talented_player_t(&sim);
  EXPECT_TRUE(set_option(p, "talents", "http://www.wowarmory.com/t?tal=12345123099"));
  EXPECT_EQ(p->ranks(), "123|45|1930");
}

TEST(profile_talents, a_later_link_decodes_over_the_earlier_ranks)
{
  sim_t sim;
  talented_player_t* p = new talented_player_t(&sim);
  EXPECT_TRUE(set_option(p, "talents", "http://www.wowarmory.com/t?tal=123451230"));
  EXPECT_TRUE(set_option(p, "talents", "http://www.wowarmory.com/t?tal=0000"));
  EXPECT_EQ(p->ranks(), "000|05|1930");
  EXPECT_EQ(p->talents_str, "http://www.wowarmory.com/t?tal=0000");
}

// ---------------------------------------------------------------------------
// Saved profiles
// ---------------------------------------------------------------------------

TEST(profile_save, a_bare_player_writes_its_class_name_level_and_the_summary_heading)
{
  sim_t sim;
  player_t* p = new test_player_t(&sim, "Ann", WARLOCK);
  EXPECT_EQ(saved_profile(p), "warlock=Ann\nlevel=80\n# Gear Summary\n");
}

TEST(profile_save, a_full_player_writes_every_line_in_order)
{
  sim_t sim;
  player_t* p = new test_player_t(&sim, "Ann");
  set_option(p, "level", "70");
  p->talents_str = "http://www.wowarmory.com/t?tal=123";
  set_option(p, "glyphs", "molten_armor,frostfire");
  // the empty entry between b and c is dropped
  set_option(p, "actions", "a/b//c");
  set_option(p, "items", "x,y");
  set_option(p, "tier4_2pc", "1");  // tiers 4 to 6 are never summarised, but their switch is kept
  set_option(p, "tier7_2pc", "1");
  set_option(p, "tier10_4pc", "1");
  wear(p, SLOT_HEAD, "Hat_of_Ann,stats=50int,enchant=spellsurge", "hat_of_ann");
  wear(p, SLOT_TRINKET_1, "charm,use=50sp_20dur_120cd", "charm");
  p->items[SLOT_TRINKET_1].use.stat = STAT_SPELL_POWER;
  wear(p, SLOT_TRINKET_2, "idol,equip=onspellhit", "idol");
  p->items[SLOT_TRINKET_2].equip.school = SCHOOL_FIRE;
  wear(p, SLOT_MAIN_HAND, "staff,weapon=staff_2.6speed", "staff");
  p->items[SLOT_MAIN_HAND].encoded_weapon_str = "staff_2.6speed";
  p->items[SLOT_MAIN_HAND].enchant = ENCHANT_SPELLSURGE;
  p->items[SLOT_MAIN_HAND].unique = 1;
  // a slot text whose item has no name is not written
  p->items[SLOT_NECK].options_str = "nameless";
  p->stats.attribute[ATTR_INTELLECT] = 50.4;
  p->stats.spell_power = -12.6;
  p->stats.armor = 0;
  p->meta_gem = META_EMBER_SKYFLARE;

  EXPECT_EQ(saved_profile(p), "mage=Ann\n"
                              "level=70\n"
                              "talents=http://www.wowarmory.com/t?tal=123\n"
                              "glyphs=molten_armor,frostfire\n"
                              "actions=a\n"
                              "actions+=/b\n"
                              "actions+=/c\n"
                              "head=Hat_of_Ann,stats=50int,enchant=spellsurge\n"
                              "trinket1=charm,use=50sp_20dur_120cd\n"
                              "trinket2=idol,equip=onspellhit\n"
                              "main_hand=staff,weapon=staff_2.6speed\n"
                              "items=x,y\n"
                              "tier4_2pc=1\n"
                              "tier7_2pc=1\n"
                              "tier10_4pc=1\n"
                              "# Gear Summary\n"
                              "# gear_intellect=50\n"
                              "# gear_spell_power=-13\n"
                              "# meta_gem=ember_skyflare\n"
                              "# tier7_2pc=1\n"
                              "# tier10_4pc=1\n"
                              "# main_hand=staff,weapon=staff_2.6speed,enchant=spellsurge\n"
                              "# items=charm/idol/staff\n");
}

// ---------------------------------------------------------------------------
// Talents of the real classes
// ---------------------------------------------------------------------------

TEST(profile_talents, each_class_reads_trees_of_its_own_sizes)
{
  struct case_t
  {
    const char* keyword;
    size_t sizes[3];
  };
  // the priest's trees follow the patch level and are left to its module
  const case_t cases[] = {
    { "death_knight", { 28, 28, 30 } }, { "druid", { 28, 30, 26 } },
    { "hunter", { 26, 27, 28 } },       { "mage", { 30, 28, 28 } },
    { "paladin", { 26, 26, 26 } },      { "rogue", { 27, 28, 28 } },
    { "shaman", { 25, 29, 26 } },       { "warlock", { 28, 27, 26 } },
    { "warrior", { 31, 27, 27 } },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    player_t* p = player_t::create(&sim, c.keyword, "Ann");
    ASSERT_NE(p, nullptr) << c.keyword;
    std::vector<int*> trees[3];
    ASSERT_TRUE(p->get_talent_trees(trees[0], trees[1], trees[2])) << c.keyword;
    for (int k = 0; k < 3; k++)
      EXPECT_EQ(trees[k].size(), c.sizes[k]) << c.keyword << " tree " << k + 1;
  }
}

TEST(profile_talents, a_mage_link_of_86_digits_sets_every_position_and_40_digits_only_the_first_40)
{
  struct case_t
  {
    size_t digits;
    size_t reached[3];
  };
  const case_t cases[] = {
    { 86, { 30, 28, 28 } },
    { 40, { 30, 10, 0 } },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    player_t* p = player_t::create(&sim, "mage", "Ann");
    ASSERT_NE(p, nullptr);
    std::vector<int*> trees[3];
    ASSERT_TRUE(p->get_talent_trees(trees[0], trees[1], trees[2]));
    for (auto& tree : trees)
      for (int* rank : tree)
        if (rank)
          *rank = 7;

    EXPECT_TRUE(set_option(p, "talents",
                           "http://www.worldofwarcraft.com/info/talents.html?tal=" +
                             std::string(c.digits, '3')));
    for (int k = 0; k < 3; k++)
      for (size_t i = 0; i < trees[k].size(); i++)
      {
        if (!trees[k][i])
          continue;
        EXPECT_EQ(*trees[k][i], i < c.reached[k] ? 3 : 7)
          << c.digits << " digits, tree " << k + 1 << " position " << i + 1;
      }
  }
}

namespace
{
// What the player's own options other than its slots say of it.
std::vector<std::string> own_options(const player_t* p)
{
  return { p->race_str,
           p->professions_str,
           p->meta_gem_str,
           p->action_list_skip,
           p->elixirs_str,
           p->flask_str,
           p->food_str,
           std::to_string(p->sleeping),
           std::to_string(p->quiet),
           std::to_string(p->distance) };
}

// Every rank a player holds: its talent option rows, then every position of
// its trees (unmodelled positions included), then its set-bonus counts.
std::vector<int> talent_state(player_t* p)
{
  std::vector<int> state;
  for (const option_t& row : p->get_options())
    if (row.type == OPTION_TALENT)
      state.push_back(*static_cast<const int*>(row.address));
  std::vector<int*> trees[3];
  if (p->get_talent_trees(trees[0], trees[1], trees[2]))
    for (auto& tree : trees)
      for (int* rank : tree)
        state.push_back(rank ? *rank : -1);
  state.insert(state.end(), std::begin(p->set_bonus.count), std::end(p->set_bonus.count));
  return state;
}

// Reads a profile back the way an option file is read: comment lines are
// skipped, every other line is a pair.
player_t* read_back(sim_t& sim, const std::string& profile, const std::string& name)
{
  std::vector<std::string> lines;
  util_t::string_split(lines, profile, "\n");
  for (const std::string& line : lines)
  {
    if (line[0] == '#')
      continue;
    EXPECT_TRUE(option_t::parse_token(&sim, line)) << line;
  }
  return sim.find_player(name);
}
}  // namespace

// Talents given by name, over a talent link or without one, the bonus
// switches and the player's other own options come back from the profile as
// they were: a rank of 0 over the link's, one past a link digit (10, 11), a
// position the link does not reach.  The profile read back saves the same
// bytes.
TEST(profile_save, every_class_reads_back_its_talent_options_bonus_switches_and_own_options)
{
  const char* const keywords[] = { "death_knight", "druid", "hunter", "mage",    "paladin",
                                   "priest",       "rogue", "shaman", "warlock", "warrior" };
  // 40 digits reach the first tree and part of the second; the wowhead code
  // gives two ranks of each tree and ends each early
  const std::string links[] = {
    "http://www.wowarmory.com/talent-calc.xml?cid=1&tal=1234512345123451234512345123451234512345",
    "http://www.wowhead.com/talent#xmkZbZd",
    "",
  };
  for (const char* keyword : keywords)
    for (const std::string& link : links)
    {
      SCOPED_TRACE(std::string(keyword) + " " + link);
      sim_t first;
      player_t* p = player_t::create(&first, keyword, "Ann");
      ASSERT_NE(p, nullptr);
      if (!link.empty())
      {
        ASSERT_TRUE(set_option(p, "talents", link));
      }
      std::vector<const void*> given;
      for (const option_t& row : p->get_options())
        if (row.type == OPTION_TALENT &&
            std::find(given.begin(), given.end(), row.address) == given.end())
        {
          given.push_back(row.address);
          ASSERT_TRUE(set_option(p, row.name, std::to_string(given.size() % 6)));
        }
      ASSERT_TRUE(set_option(p, "tier6_2pc", "1"));
      ASSERT_TRUE(set_option(p, "tier9_4pc", "1"));
      const std::pair<const char*, const char*> more[] = {
        { "race", "troll" },
        { "professions", "tailoring=450/enchanting=450" },
        { "meta_gem", "chaotic_skyflare" },
        { "skip_actions", "evocation" },
        { "elixirs", "guru" },
        { "flask", "frost_wyrm" },
        { "food", "fish_feast" },
        { "sleeping", "1" },
        { "quiet", "1" },
        { "distance", "12.5" },
      };
      for (auto [key, value] : more)
        ASSERT_TRUE(set_option(p, key, value)) << key;

      std::string profile = saved_profile(p);
      sim_t second;
      player_t* q = read_back(second, profile, "Ann");
      ASSERT_NE(q, nullptr) << profile;
      EXPECT_EQ(q->type, p->type);
      EXPECT_EQ(talent_state(q), talent_state(p)) << profile;
      EXPECT_EQ(own_options(q), own_options(p)) << profile;
      EXPECT_EQ(saved_profile(q), profile);
    }
}
