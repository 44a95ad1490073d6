// Rating conversion, gear statistics, weapons, tier sets, item names, the
// meta-gem option and the weapon-enchant copy.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
// ---------------------------------------------------------------------------
// Rating conversion
// ---------------------------------------------------------------------------

struct rating_case_t
{
  // Each table row is an aggregate that fills these fields in declaration order, so reordering or
  // inserting a field silently shifts the numbers in the rows below.
  int level;
  double spell_haste, spell_hit, spell_crit, attack_haste, attack_hit, attack_crit, expertise,
    armor_penetration;
};

// Levels 50 and 85 repeat the values of 60 and 80, which pins the conversion flat outside that
// range. Level 75 lies halfway between the anchors at 70 and 80, so spell haste there is (1576 +
// 3279) / 2 = 2427.5.
const rating_case_t rating_cases[] = {
  { 50, 1000, 800, 1400, 1000, 1000, 1400, 1000, 376 },
  { 60, 1000, 800, 1400, 1000, 1000, 1400, 1000, 376 },
  { 70, 1576, 1262, 2208, 1576, 1576, 2208, 1576, 592 },
  { 75, 2427.5, 1942.5, 3399.5, 2427.5, 2427.5, 3399.5, 2427.5, 912 },
  { 80, 3279, 2623, 4591, 3279, 3279, 4591, 3279, 1232 },
  { 85, 3279, 2623, 4591, 3279, 3279, 4591, 3279, 1232 },
};

TEST(rating, every_conversion_follows_its_level_table)
{
  for (const rating_case_t& c : rating_cases)
  {
    // A fresh object for every row keeps one level's values from standing in for another's. The
    // level is streamed into each message because the loop gives no other hint of which row
    // failed.
    rating_t r;
    r.init(c.level);
    EXPECT_DOUBLE_EQ(r.spell_haste, c.spell_haste) << c.level;
    EXPECT_DOUBLE_EQ(r.spell_hit, c.spell_hit) << c.level;
    EXPECT_DOUBLE_EQ(r.spell_crit, c.spell_crit) << c.level;
    EXPECT_DOUBLE_EQ(r.attack_haste, c.attack_haste) << c.level;
    EXPECT_DOUBLE_EQ(r.attack_hit, c.attack_hit) << c.level;
    EXPECT_DOUBLE_EQ(r.attack_crit, c.attack_crit) << c.level;
    EXPECT_DOUBLE_EQ(r.expertise, c.expertise) << c.level;
    EXPECT_DOUBLE_EQ(r.armor_penetration, c.armor_penetration) << c.level;
  }
}

TEST(rating, interpolation_is_linear_within_each_decade)
{
  struct case_t
  {
    int level;
    double expected;
  };
  // Anchors 0, 10 and 30 make each decade's slope visible.
  const case_t cases[] = { { 0, 0 },   { 60, 0 },  { 61, 1 },  { 69, 9 }, { 70, 10 },
                           { 71, 12 }, { 79, 28 }, { 80, 30 }, { 99, 30 } };
  // From 60 to 70 the value climbs 1 a level, so 69 gives 9. From 70 to 80 it climbs 2 a level, so
  // 79 gives 10 + 9 * 2 = 28. Beyond either end the nearest anchor holds, hence 0 at level 0 and
  // 30 at level 99.
  for (const case_t& c : cases)
    EXPECT_DOUBLE_EQ(rating_t::interpolate(c.level, 0, 10, 30), c.expected) << c.level;
  // Here the values fall as the level rises. Level 65 is the midpoint of the lower decade, so the
  // result is the mean of the first two anchors and the third must not enter it.
  EXPECT_DOUBLE_EQ(rating_t::interpolate(65, 0.011, 0.009327, 0.005575), (0.011 + 0.009327) / 2);
}

// ---------------------------------------------------------------------------
// Gear statistics
// ---------------------------------------------------------------------------

struct stat_field_t
{
  int stat;
  // The function returns an address inside the object passed to it, so the pointer is valid no
  // longer than that object. A plain function pointer suffices because the lambdas in the table
  // capture nothing.
  double* (*field)(gear_stats_t&);
};

// The argument is pasted after `s.`, so it may be a bare member or a subscripted array such as
// attribute[ATTR_SPIRIT], as long as the result is a double.
#define FIELD(expr) [](gear_stats_t& s) { return &s.expr; }
const stat_field_t stat_fields[] = {
  { STAT_STRENGTH, FIELD(attribute[ATTR_STRENGTH]) },
  { STAT_AGILITY, FIELD(attribute[ATTR_AGILITY]) },
  { STAT_STAMINA, FIELD(attribute[ATTR_STAMINA]) },
  { STAT_INTELLECT, FIELD(attribute[ATTR_INTELLECT]) },
  { STAT_SPIRIT, FIELD(attribute[ATTR_SPIRIT]) },
  { STAT_HEALTH, FIELD(resource[RESOURCE_HEALTH]) },
  { STAT_MANA, FIELD(resource[RESOURCE_MANA]) },
  { STAT_RAGE, FIELD(resource[RESOURCE_RAGE]) },
  { STAT_ENERGY, FIELD(resource[RESOURCE_ENERGY]) },
  { STAT_FOCUS, FIELD(resource[RESOURCE_FOCUS]) },
  { STAT_RUNIC, FIELD(resource[RESOURCE_RUNIC]) },
  { STAT_SPELL_POWER, FIELD(spell_power) },
  { STAT_SPELL_PENETRATION, FIELD(spell_penetration) },
  { STAT_MP5, FIELD(mp5) },
  { STAT_ATTACK_POWER, FIELD(attack_power) },
  { STAT_EXPERTISE_RATING, FIELD(expertise_rating) },
  { STAT_ARMOR_PENETRATION_RATING, FIELD(armor_penetration_rating) },
  { STAT_HIT_RATING, FIELD(hit_rating) },
  { STAT_CRIT_RATING, FIELD(crit_rating) },
  { STAT_HASTE_RATING, FIELD(haste_rating) },
  { STAT_WEAPON_DPS, FIELD(weapon_dps) },
  { STAT_WEAPON_SPEED, FIELD(weapon_speed) },
  { STAT_ARMOR, FIELD(armor) },
};
#undef FIELD
// The table leaves out STAT_NONE and has a row for the types between it and STAT_ALL. A new type
// added before STAT_ALL stops the build here until it gets a row. The check compares the count,
// not which types the rows name.
static_assert(std::size(stat_fields) == STAT_ALL - 1);

// Every statistic type reaches its own field and no other one.
TEST(gear_stats, each_type_reads_and_writes_only_its_own_field)
{
  for (const stat_field_t& c : stat_fields)
  {
    gear_stats_t s;
    // The order matters: setting 7 and then adding 0.5 gives 7.5, which shows that adding builds
    // on the stored value. Both numbers are exact in binary, so no rounding blurs the comparison.
    s.set_stat(c.stat, 7);
    s.add_stat(c.stat, 0.5);
    // This reads the member directly, past get_stat. Without it, a setter and getter that agreed
    // on the wrong field would still pass the loop below.
    EXPECT_DOUBLE_EQ(*c.field(s), 7.5) << util_t::stat_type_string(c.stat);
    for (const stat_field_t& other : stat_fields)
      EXPECT_DOUBLE_EQ(s.get_stat(other.stat), other.stat == c.stat ? 7.5 : 0)
        << util_t::stat_type_string(c.stat) << " vs " << util_t::stat_type_string(other.stat);
    // The entries for "none" have no row in the table, so the loop above cannot notice a stray
    // write to them.
    EXPECT_EQ(s.attribute[ATTRIBUTE_NONE], 0);
    EXPECT_EQ(s.resource[RESOURCE_NONE], 0);
  }
}

TEST(gear_stats, type_none_is_always_zero_and_changes_nothing)
{
  gear_stats_t s;
  // Adding and setting are both tried before any read, so a write by either one shows up in the
  // checks below, which cover the table's fields and the two "none" entries.
  s.add_stat(STAT_NONE, 5);
  s.set_stat(STAT_NONE, 5);
  EXPECT_EQ(s.get_stat(STAT_NONE), 0);
  for (const stat_field_t& c : stat_fields)
    EXPECT_EQ(s.get_stat(c.stat), 0) << util_t::stat_type_string(c.stat);
  EXPECT_EQ(s.attribute[ATTRIBUTE_NONE], 0);
  EXPECT_EQ(s.resource[RESOURCE_NONE], 0);
}

TEST(gear_stats, type_all_and_unknown_types_have_no_field)
{
  gear_stats_t s;
  // The casts give the elements one common type, which a braced list in a range-based for needs
  // before its type can be deduced.
  for (int stat : { (int)STAT_ALL, (int)STAT_MAX, -1 })
  {
    // The statement runs in a child process, so the object here stays as it was for the next
    // check. The empty pattern accepts whatever message the process dies with.
    EXPECT_DEATH(s.add_stat(stat, 1), "") << stat;
    EXPECT_DEATH(s.set_stat(stat, 1), "") << stat;
    EXPECT_DEATH(s.get_stat(stat), "") << stat;
  }
}

std::string printout(const gear_stats_t& s)
{
  // print writes to a FILE*, so the text goes through a temporary file that disappears when it is
  // closed.
  FILE* file = tmpfile();
  EXPECT_NE(file, nullptr);
  s.print(file);
  // C requires a repositioning call between writing and reading the same stream, and the reading
  // has to start from the first byte anyway.
  rewind(file);
  std::string text;
  // The character is held in an int so that EOF stays distinct from every byte value.
  for (int c; (c = fgetc(file)) != EOF;)
    text += (char)c;
  fclose(file);
  return text;
}

TEST(gear_stats, print_lists_non_zero_types_in_order_with_decimals_only_for_fractions)
{
  gear_stats_t s;
  EXPECT_EQ(printout(s), "\n");
  // Hit rating is set before strength yet is printed after it, so the order of the output follows
  // the types and not the order in which they were set.
  s.set_stat(STAT_HIT_RATING, 12.5);
  s.set_stat(STAT_STRENGTH, 50);
  EXPECT_EQ(printout(s), " Str=50 Hit=12.500\n");
  // Negative values count as non-zero and are listed too. The whole number -3 prints without
  // decimals, while -0.25 gets three of them.
  s.set_stat(STAT_ARMOR, -3);
  s.set_stat(STAT_MP5, -0.25);
  EXPECT_EQ(printout(s), " Str=50 MP5=-0.250 Hit=12.500 Armor=-3\n");
}

TEST(gear_stats, chart_weights_by_type)
{
  struct case_t
  {
    int stat;
    double weight;
  };
  const case_t cases[] = { { STAT_SPELL_POWER, 0.86 }, { STAT_SPELL_PENETRATION, 0.8 },
                           { STAT_MP5, 2.5 },          { STAT_ATTACK_POWER, 0.5 },
                           { STAT_NONE, 1.0 },         { STAT_INTELLECT, 1.0 },
                           { STAT_HASTE_RATING, 1.0 }, { STAT_ALL, 1.0 } };
  // The listed types without a weight of their own come back as 1.0. That includes STAT_NONE and
  // STAT_ALL, although get_stat ends the process for STAT_ALL.
  for (const case_t& c : cases)
    EXPECT_DOUBLE_EQ(gear_stats_t::stat_mod(c.stat), c.weight) << c.stat;
}

// ---------------------------------------------------------------------------
// Weapons
// ---------------------------------------------------------------------------

struct weapon_case_t
{
  int type;
  int group;
  double normalized_speed;
};

// A weapon of no group keeps its own swing time (2.6 s below) as its speed.
const weapon_case_t weapon_cases[] = {
  { WEAPON_NONE, 0, 2.6 },
  { WEAPON_DAGGER, WEAPON_SMALL, 1.7 },
  { WEAPON_SMALL, WEAPON_SMALL, 1.7 },
  { WEAPON_BEAST, 0, 2.6 },
  { WEAPON_SWORD, WEAPON_1H, 2.4 },
  { WEAPON_MACE, WEAPON_1H, 2.4 },
  { WEAPON_AXE, WEAPON_1H, 2.4 },
  { WEAPON_FIST, WEAPON_1H, 2.4 },
  { WEAPON_1H, WEAPON_1H, 2.4 },
  { WEAPON_BEAST_2H, 0, 2.6 },
  { WEAPON_SWORD_2H, WEAPON_2H, 3.3 },
  { WEAPON_MACE_2H, WEAPON_2H, 3.3 },
  { WEAPON_AXE_2H, WEAPON_2H, 3.3 },
  { WEAPON_STAFF, WEAPON_2H, 3.3 },
  { WEAPON_POLEARM, WEAPON_2H, 3.3 },
  { WEAPON_2H, WEAPON_2H, 3.3 },
  { WEAPON_BOW, WEAPON_RANGED, 2.8 },
  { WEAPON_CROSSBOW, WEAPON_RANGED, 2.8 },
  { WEAPON_GUN, WEAPON_RANGED, 2.8 },
  { WEAPON_WAND, WEAPON_RANGED, 2.8 },
  { WEAPON_THROWN, WEAPON_RANGED, 2.8 },
  { WEAPON_RANGED, WEAPON_RANGED, 2.8 },
  { WEAPON_MAX, 0, 2.6 },
  { -1, 0, 2.6 },
};

TEST(weapon, group_and_normalized_speed_by_type)
{
  for (const weapon_case_t& c : weapon_cases)
  {
    // The swing time of 2.6 equals none of the normalized speeds in the table (1.7, 2.4, 2.8 and
    // 3.3), so a result of 2.6 can only be the weapon's own time. Beasts, WEAPON_MAX and -1 take
    // that path.
    weapon_t w(c.type, 0, 2.6);
    EXPECT_EQ(w.group(), c.group) << c.type;
    EXPECT_DOUBLE_EQ(w.normalized_weapon_speed(), c.normalized_speed) << c.type;
  }
}

TEST(weapon, proc_chance_uses_the_given_swing_time_or_the_weapons_own)
{
  weapon_t dagger(WEAPON_DAGGER, 0, 1.8);
  // The chance is procs per minute times swing seconds over 60: 1.2 * 1.8 / 60 = 0.036. Leaving
  // the time out and passing 0 both select the weapon's own 1.8 s, whereas 3.0 replaces it and
  // gives 0.06.
  EXPECT_DOUBLE_EQ(dagger.proc_chance_on_swing(1.2), 1.2 * 1.8 / 60);
  EXPECT_DOUBLE_EQ(dagger.proc_chance_on_swing(1.2, 0), 1.2 * 1.8 / 60);
  EXPECT_DOUBLE_EQ(dagger.proc_chance_on_swing(1.2, 3.0), 0.06);
}

// ---------------------------------------------------------------------------
// Tier sets
// ---------------------------------------------------------------------------

constexpr int tier7_pieces = 10, tier8_pieces = 13, tier9_pieces = 16, spellstrike_pieces = 22;

TEST(set_bonus, decode_finds_the_first_matching_set_row)
{
  struct case_t
  {
    const char* name;
    int slot;
  };
  // A slot of 0 means that no set matched. The set's name may stand anywhere in the item name, so
  // "valorous_siegebreaker_helmet" matches, but it must be spelled exactly: "kirintor" without its
  // underscore does not count.
  const case_t cases[] = {
    { "", 0 },
    { "helm_of_foo", 0 },
    { "scourgeborne_helmet", tier7_pieces },
    { "darkruned_plate", tier8_pieces },
    { "thassarians_battleplate", tier9_pieces },
    { "kelthuzads_hood", tier9_pieces },
    { "valorous_siegebreaker_helmet", tier8_pieces },
    { "sunstriders_circlet", tier9_pieces },
    { "sundstrigers_circlet", 0 },
    { "frostfire_kirin_tor_mix", tier7_pieces },  // the frostfire row comes first
    { "kirin_tor_garb", tier8_pieces },
    { "kirintor_garb", 0 },
    { "Scourgeborne_helmet", 0 },  // case-sensitive
    { "spellstrike_hood", spellstrike_pieces },
  };
  for (const case_t& c : cases)
    EXPECT_EQ(set_bonus_t::decode(c.name), c.slot) << c.name;
}

TEST(set_bonus, every_class_set_name_counts_toward_its_tier)
{
  // by class: the tier 7, tier 8 and tier 9 names (tier 9 has two, by faction)
  const std::vector<std::vector<const char*>> classes = {
    { "scourgeborne", "darkruned", "koltira", "thassarian" },
    { "dreamwalker", "nightsong", "stormrage", "runetotem" },
    { "cryptstalker", "scourgestalker", "windrunner", "windrunner" },
    { "frostfire", "kirin_tor", "sunstrider", "khadgar" },
    { "redemption", "aegis", "turalyon", "liadrin" },
    { "faith", "sanctification", "zabra", "velen" },
    { "bonescythe", "terrorblade", "vancleef", "garona" },
    { "earthshatter", "worldbreaker", "nobundo", "thrall" },
    { "plagueheart", "deathbringer", "kelthuzad", "guldan" },
    { "dreadnaught", "siegebreaker", "wrynn", "hellscream" },
  };
  // This array runs parallel to the columns above, so tier 9 appears twice, once for each
  // faction's name. The class that uses one name for both factions repeats it to keep its row at
  // four entries.
  const int slots[] = { tier7_pieces, tier8_pieces, tier9_pieces, tier9_pieces };
  for (const auto& names : classes)
    for (size_t i = 0; i < names.size(); i++)
    {
      // Text on both sides of the name checks that it is found inside a longer item name and not
      // just at its start.
      std::string item = std::string("heroic_") + names[i] + "_gloves";
      EXPECT_EQ(set_bonus_t::decode(item), slots[i]) << item;
    }
}

// A player wearing exactly the named items, in slots from the head on.
struct set_player_t
{
  // The simulation has to be declared before the player, because members are initialised in
  // declaration order and the player's initialiser takes its address.
  sim_t sim;
  player_t* player = new test_player_t(&sim, "Ann");

  explicit set_player_t(const std::vector<std::string>& names)
  {
    // The list must start empty, since each item takes its slot from the number of items already
    // in it.
    player->items.clear();
    for (const std::string& name : names)
    {
      item_t item(player, name);
      item.slot = (int)player->items.size();
      EXPECT_TRUE(item.init());
      player->items.push_back(item);
    }
    // The items are initialised before the set bonuses because decoding is case-sensitive:
    // "Scourgeborne Plate" matches its set once it has become scourgeborne_plate.
    EXPECT_TRUE(player->set_bonus.init(player));
  }
};

TEST(set_bonus, worn_pieces_turn_on_the_two_and_four_piece_bonuses)
{
  const std::string piece = "Scourgeborne Plate";
  // The same item worn twice counts as two pieces; repeated names are not merged. With four
  // pieces, the two-piece bonus stays on beside the four-piece one.
  set_player_t two({ piece, piece });
  EXPECT_TRUE(two.player->set_bonus.tier7_2pc());
  EXPECT_FALSE(two.player->set_bonus.tier7_4pc());
  EXPECT_FALSE(two.player->set_bonus.tier8_2pc());

  set_player_t four({ piece, piece, piece, piece });
  EXPECT_TRUE(four.player->set_bonus.tier7_2pc());
  EXPECT_TRUE(four.player->set_bonus.tier7_4pc());

  set_player_t spellstrike({ "Spellstrike Hood", "Spellstrike Pants" });
  EXPECT_TRUE(spellstrike.player->set_bonus.spellstrike());
}

TEST(set_bonus, items_of_no_known_set_raise_only_entry_zero)
{
  set_player_t p({ "Helm of Foo", "", "Kirintor Robe" });
  // Entry 0 gathers the pieces that belong to no set, and the empty item counts there as well,
  // which makes three.
  EXPECT_EQ(p.player->set_bonus.count[0], 3);
  for (int i = 1; i < (int)std::size(p.player->set_bonus.count); i++)
    EXPECT_EQ(p.player->set_bonus.count[i], 0) << i;
}

// Each option switch turns on its own bonus and nothing else; the option
// rows of the player write these entries.
TEST(set_bonus, each_option_switch_turns_on_exactly_its_bonus)
{
  using test_t = bool (set_bonus_t::*)() const;
  const test_t tests[] = {
    &set_bonus_t::tier4_2pc,  &set_bonus_t::tier4_4pc,  &set_bonus_t::tier5_2pc,
    &set_bonus_t::tier5_4pc,  &set_bonus_t::tier6_2pc,  &set_bonus_t::tier6_4pc,
    &set_bonus_t::tier7_2pc,  &set_bonus_t::tier7_4pc,  &set_bonus_t::tier8_2pc,
    &set_bonus_t::tier8_4pc,  &set_bonus_t::tier9_2pc,  &set_bonus_t::tier9_4pc,
    &set_bonus_t::tier10_2pc, &set_bonus_t::tier10_4pc,
  };
  // Entry k here belongs to test k above, so the two lists must keep the same order. Each tier
  // takes three consecutive entries: tier 7 counts its pieces in 10 and has its switches in 11 and
  // 12.
  const int switches[] = { 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21 };
  for (size_t k = 0; k < std::size(switches); k++)
  {
    set_bonus_t s;
    // A switch needs just a 1, unlike the piece counts. The four-piece switch does not bring the
    // two-piece bonus with it, whereas four worn pieces do turn on both.
    s.count[switches[k]] = 1;
    for (size_t t = 0; t < std::size(tests); t++)
      EXPECT_EQ((s.*tests[t])(), t == k) << "switch " << switches[k] << ", test " << t;
    EXPECT_FALSE(s.spellstrike());
  }
}

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

TEST(item, name_comes_from_the_option_text_before_the_first_comma)
{
  struct case_t
  {
    const char* options;
    const char* name;
    const char* canonical;
  };
  const case_t cases[] = {
    { "Helm of Foo", "helm_of_foo", "helm_of_foo" },
    { "Pandora's Plea,stats=10sp,gems=20sp", "pandoras_plea",
      "pandoras_plea,stats=10sp,gems=20sp,equip=onspellhit_850sp_10%_10dur_45cd" },
    { "", "inactive", "" },
    { ",stats=10sp", "inactive", ",stats=10sp" },
  };
  sim_t sim;
  player_t* p = new test_player_t(&sim, "Ann");
  for (const case_t& c : cases)
  {
    item_t item(p, c.options);
    EXPECT_EQ(item.sim, &sim);
    EXPECT_EQ(item.player, p);
    // init also rewrites options_str, so the canonical text can be compared only afterwards. The
    // name is put in lower case, spaces become underscores and the apostrophe goes; for Pandora's
    // Plea an equip effect is appended as well. A text with no name stays as it was given.
    EXPECT_TRUE(item.init());
    EXPECT_STREQ(item.name(), c.name) << c.options;
    EXPECT_EQ(item.options_str, c.canonical);
  }
}

TEST(item, a_nameless_option_text_keeps_the_downloaded_name)
{
  sim_t sim;
  item_t item(new test_player_t(&sim, "Ann"), "");
  item.armory_name_str = "dying_curse";
  EXPECT_TRUE(item.init());
  EXPECT_STREQ(item.name(), "dying_curse");
  // The same item is initialised a second time with the downloaded name still set, so this shows
  // that a name in the option text takes precedence over it.
  item.options_str = "Sundial of the Exiled";
  EXPECT_TRUE(item.init());
  EXPECT_STREQ(item.name(), "sundial_of_the_exiled");
}

TEST(item, only_a_named_item_in_a_slot_is_active)
{
  sim_t sim;
  player_t* p = new test_player_t(&sim, "Ann");
  item_t slotless(p, "Dying Curse");
  ASSERT_TRUE(slotless.init());
  EXPECT_FALSE(slotless.active());
  EXPECT_STREQ(slotless.slot_name(), "unknown");

  // The copy carries the decoded name along, so giving it a slot is enough to make it active
  // without another init. The last case has the reverse, a slot but no name.
  item_t worn = slotless;
  worn.slot = SLOT_TRINKET_1;
  EXPECT_TRUE(worn.active());
  EXPECT_STREQ(worn.slot_name(), "trinket1");

  item_t empty(p, "");
  empty.slot = SLOT_HEAD;
  ASSERT_TRUE(empty.init());
  EXPECT_FALSE(empty.active());
}

// ---------------------------------------------------------------------------
// Meta gem option and weapon enchants
// ---------------------------------------------------------------------------

TEST(unique_gear, meta_gem_option_replaces_the_items_gem_only_when_it_names_one)
{
  struct case_t
  {
    const char* option;
    int from_items;
    int expected;
    double intellect_multiplier;
  };
  const case_t cases[] = {
    { "ember_skyflare", META_GEM_NONE, META_EMBER_SKYFLARE, 1.02 },
    { "", META_EMBER_SKYFLARE, META_EMBER_SKYFLARE, 1.02 },
    { "chaotic_skyflare", META_EMBER_SKYFLARE, META_CHAOTIC_SKYFLARE, 1.0 },
    { "unknown", META_CHAOTIC_SKYFLARE, META_GEM_NONE, 1.0 },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    player_t* p = new test_player_t(&sim, "Ann");
    p->meta_gem_str = c.option;
    p->meta_gem = c.from_items;
    captured_t stopped = capture_stop([&] { unique_gear_t::init(p); });
    EXPECT_EQ(stopped.status, -1) << c.option << "\n" << stopped.out;
    EXPECT_EQ(p->meta_gem, c.expected) << c.option;
    EXPECT_DOUBLE_EQ(p->attribute_multiplier_initial[ATTR_INTELLECT], c.intellect_multiplier)
      << c.option;
    EXPECT_DOUBLE_EQ(p->attribute_multiplier_initial[ATTR_SPIRIT], 1.0) << c.option;
  }

  // a text that names no meta gem would leave the items' one in place unasked
  for (const char* option : { "not_a_gem", "Ember_Skyflare" })
  {
    sim_t sim;
    player_t* p = new test_player_t(&sim, "Ann");
    p->meta_gem_str = option;
    p->meta_gem = META_RELENTLESS_EARTHSIEGE;
    captured_t stopped = capture_stop([&] { unique_gear_t::init(p); });
    EXPECT_EQ(stopped.status, 1) << option;
    EXPECT_EQ(stopped.out, "quillbex: Player Ann has meta_gem=" + std::string(option) +
                             "; meta_gem takes unknown, austere_earthsiege, chaotic_skyfire, "
                             "chaotic_skyflare, ember_skyflare, relentless_earthsiege, "
                             "relentless_earthstorm or mystical_skyfire.\n");
  }
}

TEST(unique_gear, the_meta_gem_option_outlasts_the_items_gem_and_every_fight)
{
  sim_t sim;
  for (const char* token : { "optimal_raid=0", "mage=Ann", "head=cap,gems=chaotic_skyflare",
                             "meta_gem=ember_skyflare", "actions=wait" })
    ASSERT_TRUE(option_t::parse_token(&sim, token)) << token;
  sim.init();
  player_t* p = sim.find_player("Ann");
  // the items are read first, so the option has the last word
  EXPECT_EQ(p->meta_gem, META_EMBER_SKYFLARE);
  for (int fight = 0; fight < 2; fight++)
  {
    sim.reset();
    EXPECT_DOUBLE_EQ(p->attribute_multiplier[ATTR_INTELLECT], 1.02) << fight;
    p->attribute_multiplier[ATTR_INTELLECT] = 1.5;  // an effect of the fight
  }
}

TEST(unique_gear, a_pet_keeps_its_meta_gem)
{
  sim_t sim;
  pet_t* pet = new pet_t(&sim, new test_player_t(&sim, "Ann"), "imp");
  pet->meta_gem_str = "ember_skyflare";
  unique_gear_t::init(pet);
  EXPECT_EQ(pet->meta_gem, META_GEM_NONE);
  EXPECT_DOUBLE_EQ(pet->attribute_multiplier_initial[ATTR_INTELLECT], 1.0);
}

// A player whose 19 slot items carry the given weapon enchants.
player_t* enchanted_player(sim_t& sim, int level, int main_hand, int off_hand, int ranged)
{
  player_t* p = new test_player_t(&sim, "Ann");
  p->level = level;
  p->items.assign(SLOT_MAX, item_t());
  for (int slot = 0; slot < SLOT_MAX; slot++)
  {
    p->items[slot].sim = &sim;
    p->items[slot].player = p;
    p->items[slot].slot = slot;
  }
  p->items[SLOT_MAIN_HAND].enchant = main_hand;
  p->items[SLOT_OFF_HAND].enchant = off_hand;
  p->items[SLOT_RANGED].enchant = ranged;
  return p;
}

TEST(enchant, weapon_items_pass_their_enchants_to_the_weapons)
{
  sim_t sim;
  player_t* p = enchanted_player(sim, 80, ENCHANT_BERSERKING, ENCHANT_MONGOOSE, ENCHANT_NONE);
  p->items[SLOT_BACK].enchant = ENCHANT_LIGHTWEAVE;
  enchant_t::init(p);
  EXPECT_EQ(p->main_hand_weapon.enchant, ENCHANT_BERSERKING);
  EXPECT_EQ(p->off_hand_weapon.enchant, ENCHANT_MONGOOSE);
  EXPECT_EQ(p->ranged_weapon.enchant, ENCHANT_NONE);
  EXPECT_EQ(p->ranged_weapon.enchant_bonus, 0);
}

TEST(enchant, a_ranged_scope_adds_bonus_damage_by_level)
{
  struct case_t
  {
    int level;
    double bonus;
  };
  const case_t cases[] = { { 60, 7 },  { 66, 7 },  { 67, 12 }, { 70, 12 },
                           { 71, 12 }, { 72, 15 }, { 80, 15 } };
  for (const case_t& c : cases)
  {
    sim_t sim;
    player_t* p = enchanted_player(sim, c.level, ENCHANT_NONE, ENCHANT_NONE, ENCHANT_SCOPE);
    enchant_t::init(p);
    EXPECT_EQ(p->ranged_weapon.enchant, ENCHANT_SCOPE) << c.level;
    EXPECT_DOUBLE_EQ(p->ranged_weapon.enchant_bonus, c.bonus) << c.level;
  }
  // A scope on a melee weapon is no ranged scope.
  sim_t sim;
  player_t* p = enchanted_player(sim, 80, ENCHANT_SCOPE, ENCHANT_NONE, ENCHANT_NONE);
  enchant_t::init(p);
  EXPECT_EQ(p->ranged_weapon.enchant_bonus, 0);
  EXPECT_EQ(p->main_hand_weapon.enchant_bonus, 0);
}

TEST(enchant, a_pet_keeps_its_weapons)
{
  sim_t sim;
  pet_t* pet = new pet_t(&sim, new test_player_t(&sim, "Ann"), "wolf");
  item_t item(pet, "claws");
  item.slot = SLOT_MAIN_HAND;
  item.enchant = ENCHANT_BERSERKING;
  pet->items.push_back(item);
  enchant_t::init(pet);
  EXPECT_EQ(pet->main_hand_weapon.enchant, ENCHANT_NONE);
}

}  // namespace
