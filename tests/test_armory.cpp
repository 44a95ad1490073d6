// Item tooltips into item encodings: the fixed stat elements, the sockets
// and their bonus, the known enchant and meta-gem texts, the phrase search
// over free descriptions, and the weapon line.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

namespace
{
// One row holds the elements of a tooltip and what each parser should make of them. All four
// strings are compared in every row, so an empty one asserts that its parser added nothing.
struct tooltip_case_t
{
  const char* what;
  std::string inside;  // the elements inside <itemTooltip>
  std::string stats, gems, enchant, weapon;
  // Kept apart from the weapon string because an empty string has two meanings: a wand returns
  // true with nothing to encode, a subclass outside the table returns false.
  bool weapon_ok = true;
};

// Trigger "1" marks an equip effect, whose numbers can count; "2" is what the table gives a "Use:"
// effect, which must add nothing. The text is pasted in unescaped, so a description may not hold
// markup characters.
std::string spell(const char* trigger, const char* description)
{
  return std::string("<spell><trigger>") + trigger + "</trigger><desc>" + description +
         "</desc></spell>";
}

// A match of "1" counts towards the socket bonus and "0" cancels it: with a matched red and an
// unmatched yellow socket, the +4 Stamina is missing from the gems.
std::string socket(const char* color, const char* enchant, const char* match)
{
  return std::string("<socket color=\"") + color + "\" enchant=\"" + enchant + "\" match=\"" +
         match + "\"/>";
}

// Speed and damage per second are text because the encoding keeps their spelling ("3.60" comes
// back as "3.60speed") and some rows need values that are no numbers, such as "1,5".
std::string weapon(const char* subclass, int inventory_type, const char* speed, const char* dps)
{
  return "<equipData><inventoryType>" + std::to_string(inventory_type) +
         "</inventoryType><subclassName>" + subclass + "</subclassName></equipData>" +
         "<damageData><speed>" + speed + "</speed><dps>" + dps + "</dps></damageData>";
}
}  // namespace

TEST(armory_tooltip, each_part_of_a_tooltip_becomes_its_item_encoding)
{
  // The expected strings are stats, gems, enchant and weapon, in that order. Stats follow the
  // parser's order, so stamina 30 written before strength 40 gives "40str_30sta". The inventory
  // type picks the kind of axe: 17 gives "axe2h", 13 gives "axe".
  const tooltip_case_t cases[] = {
    { "fixed elements in their table's order",
      "<bonusStamina>30</bonusStamina><bonusStrength>40</bonusStrength>", "40str_30sta", "", "",
      "" },
    { "every fixed element",
      "<bonusStrength>1</bonusStrength><bonusAgility>2</bonusAgility><bonusStamina>3</bonusStamina>"
      "<bonusIntellect>4</bonusIntellect><bonusSpirit>5</bonusSpirit><bonusSpellPower>6</"
      "bonusSpellPower>"
      "<bonusSpellPenetration>7</bonusSpellPenetration><bonusManaRegen>8</bonusManaRegen>"
      "<bonusAttackPower>9</bonusAttackPower><bonusExpertiseRating>10</bonusExpertiseRating>"
      "<bonusArmorPenetration>11</bonusArmorPenetration><bonusHitRating>12</bonusHitRating>"
      "<bonusCritRating>13</bonusCritRating><bonusHasteRating>14</bonusHasteRating><armor "
      "armorBonus=\"0\">15</armor>",
      "1str_2agi_3sta_4int_5spi_6sp_7spen_8mp5_9ap_10exp_11arpen_12hit_13crit_14haste_15armor", "",
      "", "" },
    // read as a name, "-50" lost its sign: 50 stamina
    { "a negative fixed element keeps its sign", "<bonusStamina>-50</bonusStamina>", "-50sta", "",
      "", "" },
    { "a character that is no part of a number stays, for the item to refuse",
      "<bonusStamina>\u221250</bonusStamina><bonusIntellect>1\u00bd</bonusIntellect>",
      "\u221250sta_1\u00bdint", "", "", "" },
    { "an equip effect",
      "<spellData>" + spell("1", "Increases attack power by 120.") + "</spellData>", "120ap", "",
      "", "" },
    { "procs, stacks, timed effects and rates add nothing",
      "<spellData>" + spell("1", "Chance on hit: Increases attack power by 100.") +
        spell("1", "Each stack increases spell power by 10.") +
        spell("1", "Increases spell power by 20 for a short time.") +
        spell("1", "Restores 8 mana per 5 sec.") +
        spell("2", "Use: Increases attack power by 500.") + "</spellData>",
      "", "", "", "" },
    { "overlapping phrases each add a piece",
      "<spellData>" + spell("1", "Increases your ranged hit rating by 12.") + "</spellData>",
      "12hit_12hit", "", "", "" },
    { "a number before the phrase", "<spellData>" + spell("1", "+10 All Stats") + "</spellData>",
      "10all", "", "", "" },
    { "a filled socket, an empty one, the bonus",
      "<socketData>" + socket("Red", "+20 Strength", "1") + "<socket color=\"Blue\"/>" +
        "<socketMatchEnchant>+4 Stamina</socketMatchEnchant></socketData>",
      "", "20str_4sta", "", "" },
    { "a socket not matched cancels the bonus",
      "<socketData>" + socket("Red", "+20 Strength", "1") +
        socket("Yellow", "+10 Haste Rating", "0") +
        "<socketMatchEnchant>+4 Stamina</socketMatchEnchant></socketData>",
      "", "20str_10haste", "", "" },
    { "a known meta gem",
      "<socketData>" +
        socket("Meta", "+21 Critical Strike Rating and 3% Increased Critical Damage", "1") +
        "</socketData>",
      "", "chaotic_skyflare", "", "" },
    { "an unknown meta gem goes to the phrase search",
      "<socketData>" + socket("Meta", "+25 Spell Power and 2% Reduced Threat", "1") +
        "</socketData>",
      "", "25sp", "", "" },
    { "a known enchant", "<enchant>Berserking</enchant>", "", "", "berserking", "" },
    { "an enchant of stats", "<enchant>+50 Attack Power and +20 Critical Strike Rating</enchant>",
      "", "", "50ap_20crit", "" },
    { "a two-handed axe", weapon("Axe", 17, "3.60", "250"), "", "", "", "axe2h_3.60speed_250dps" },
    { "a one-handed axe", weapon("Axe", 13, "2.60", "120.5"), "", "", "",
      "axe_2.60speed_120.5dps" },
    { "a wand is no weapon", weapon("Wand", 26, "1.50", "100"), "", "", "", "" },
    { "speed without damage per second is no weapon", "<speed>2.00</speed>", "", "", "", "" },
    { "a subclass outside the table", weapon("Fishing Pole", 17, "3.00", "10"), "", "", "", "",
      false },
    { "a speed that is no plain number", weapon("Sword", 13, "1e3", "10"), "", "", "", "", false },
    { "damage per second with a comma", weapon("Sword", 13, "2.60", "1,5"), "", "", "", "", false },
    { "a weapon without its inventory type",
      "<subclassName>Sword</subclassName><speed>2.60</speed><dps>100</dps>", "", "", "", "",
      false },
  };
  for (const tooltip_case_t& c : cases)
  {
    // A new simulation and player for each row keep the strings of one row out of the next.
    sim_t sim;
    player_t* p = new test_player_t(&sim, "Ann");
    item_t& item = p->items[SLOT_MAIN_HAND];
    // Declared outside the lambda because the parsers read the tree after stdout_of has returned.
    // The captured output explains a text that did not parse.
    std::unique_ptr<xml_node_t> root;
    std::string out = stdout_of([&] {
      root = xml_t::create("<page><itemTooltip><id>1</id><name>Test Item</name>" + c.inside +
                           "</itemTooltip></page>");
    });
    // Fatal, since the calls below would be handed a null root. It ends the whole test, so later
    // rows do not run.
    ASSERT_NE(root, nullptr) << c.what << ": " << out;
    EXPECT_TRUE(armory_t::parse_item_name(item, root.get())) << c.what;
    EXPECT_EQ(item.armory_name_str, "test_item");
    // These three must succeed even when the tooltip lacks their part: a row without sockets or
    // enchant expects true and an empty string.
    EXPECT_TRUE(armory_t::parse_item_stats(item, root.get()));
    EXPECT_TRUE(armory_t::parse_item_gems(item, root.get()));
    EXPECT_TRUE(armory_t::parse_item_enchant(item, root.get()));
    EXPECT_EQ(armory_t::parse_item_weapon(item, root.get()), c.weapon_ok) << c.what;
    EXPECT_EQ(item.armory_stats_str, c.stats) << c.what;
    EXPECT_EQ(item.armory_gems_str, c.gems) << c.what;
    EXPECT_EQ(item.armory_enchant_str, c.enchant) << c.what;
    EXPECT_EQ(item.armory_weapon_str, c.weapon) << c.what;
  }
}

TEST(armory_tooltip, a_name_needs_its_element_and_an_id_of_digits)
{
  // "12a" and the id with a line break both start with digits, so a check that stops at the first
  // other character would accept them. The fourth id is all digits and still refused: ten are too
  // many.
  const char* const refused[] = {
    "<itemTooltip><name>Test Item</name></itemTooltip>",
    "<itemTooltip><id>1</id></itemTooltip>",
    "<itemTooltip><id>12a</id><name>Test Item</name></itemTooltip>",
    "<itemTooltip><id>1234567890</id><name>Test Item</name></itemTooltip>",
    "<itemTooltip><id>1\r\nHost: elsewhere</id><name>Test Item</name></itemTooltip>",
  };
  for (const char* text : refused)
  {
    sim_t sim;
    player_t* p = new test_player_t(&sim, "Ann");
    auto root = xml_t::create(text);
    // The text has to parse here, so that the refusal below comes from parse_item_name and not
    // from an earlier failure.
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(armory_t::parse_item_name(p->items[SLOT_HEAD], root.get())) << printable(text);
  }
}
