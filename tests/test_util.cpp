// The shared toolbox: enumeration names, rank pickers, text splitting, the
// string helpers, the name normaliser and locale-independent numbers.
#include "local_server.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>

namespace
{
// One row pairs a lookup with a code and the name it must give. The code is a plain int so that
// values outside an enumeration, such as -1 or 1000, fit in the same table.
struct name_case_t
{
  const char* (*name_of)(int);
  int code;
  const char* expected;
};

// Codes without a name and codes outside the tables are the easy ones to get
// wrong; a few named neighbours show the tables are not shifted.
const name_case_t name_cases[] = {
  { util_t::result_type_string, RESULT_NONE, "none" },
  { util_t::result_type_string, RESULT_HIT, "hit" },
  { util_t::result_type_string, RESULT_MAX, "unknown" },
  { util_t::result_type_string, -1, "unknown" },
  { util_t::resource_type_string, RESOURCE_RUNIC, "runic_power" },
  { util_t::school_type_string, SCHOOL_NONE, "unknown" },
  { util_t::school_type_string, SCHOOL_SHADOW, "shadow" },
  { util_t::dmg_type_string, DMG_OVER_TIME, "tick" },
  { util_t::dmg_type_string, 2, "unknown" },
  { util_t::player_type_string, PLAYER_GUARDIAN, "guardian" },
  { util_t::race_type_string, RACE_TAUREN, "tauren" },
  { util_t::profession_type_string, PROF_ENCHANTING, "enchanting" },
  { util_t::attribute_type_string, ATTRIBUTE_NONE, "unknown" },
  { util_t::stat_type_string, STAT_NONE, "unknown" },
  { util_t::stat_type_string, STAT_ARMOR_PENETRATION_RATING, "armor_penetration_rating" },
  { util_t::stat_type_abbrev, STAT_ARMOR_PENETRATION_RATING, "ArPen" },
  { util_t::stat_type_abbrev, STAT_ALL, "All" },
  { util_t::stat_type_abbrev, STAT_MAX, "unknown" },
  { util_t::slot_type_string, SLOT_HEAD, "head" },
  { util_t::slot_type_string, SLOT_NONE, "unknown" },
  { util_t::slot_type_string, SLOT_TABARD, "tabard" },
  { util_t::talent_tree_string, TREE_NONE, "unknown" },
  { util_t::talent_tree_string, TREE_PALADIN_PRIMARY, "unknown" },
  { util_t::talent_tree_string, TREE_DISCIPLINE, "discipline" },
  { util_t::talent_tree_string, TREE_FURY, "fury" },
  { util_t::weapon_type_string, WEAPON_SMALL, "unknown" },
  { util_t::weapon_type_string, WEAPON_1H, "unknown" },
  { util_t::weapon_type_string, WEAPON_2H, "unknown" },
  { util_t::weapon_type_string, WEAPON_WAND, "unknown" },
  { util_t::weapon_type_string, WEAPON_RANGED, "unknown" },
  { util_t::weapon_type_string, WEAPON_THROWN, "thrown" },
  { util_t::weapon_type_string, WEAPON_BEAST_2H, "beast2h" },
  { util_t::enchant_type_string, ENCHANT_SPELLSURGE, "spellsurge" },
  { util_t::weapon_buff_type_string, WOUND_POISON, "wound_poison" },
  { util_t::flask_type_string, FLASK_SUPREME_POWER, "supreme_power" },
  { util_t::food_type_string, FOOD_FISH_FEAST, "fish_feast" },
  { util_t::food_type_string, 1000, "unknown" },
  { util_t::meta_gem_type_string, META_GEM_NONE, "unknown" },
  { util_t::meta_gem_type_string, META_MYSTICAL_SKYFIRE, "mystical_skyfire" },
};

// Sentinel that shows a conversion stored nothing.
constexpr int untouched = -77;
}  // namespace

TEST(util_names, unnamed_and_out_of_range_codes_answer_unknown)
{
  // EXPECT_STREQ compares characters, not addresses, and reports a null answer as a failed row
  // instead of reading through it.
  for (const name_case_t& c : name_cases)
    EXPECT_STREQ(c.name_of(c.code), c.expected) << "code " << c.code;
}

// ---------------------------------------------------------------------------
// Rank pickers
// ---------------------------------------------------------------------------

TEST(util_rank, talent_rank_picks_the_listed_value_of_the_capped_rank)
{
  struct case_t
  {
    int num;
    double real_value;
    int int_value;
  };
  // Rank 0 gives 0, which is not among the listed values. Rank 5 is capped at the maximum of 3 and
  // takes the third value, 0.5 or 30.
  const case_t cases[] = {
    { 0, 0, 0 }, { 1, 0.17, 10 }, { 2, 0.33, 20 }, { 3, 0.5, 30 }, { 5, 0.5, 30 },
  };
  for (const case_t& c : cases)
  {
    // The same ranks run with doubles and then with ints: a 0.17 that passed through an int on the
    // way would come back as 0 and fail here.
    EXPECT_DOUBLE_EQ(util_t::talent_rank(c.num, 3, 0.17, 0.33, 0.5), c.real_value) << c.num;
    EXPECT_EQ(util_t::talent_rank(c.num, 3, 10, 20, 30), c.int_value) << c.num;
  }
}

TEST(util_rank, rank_value_reads_the_table_row_of_the_capped_rank)
{
  // rank_value is given no maximum, so the cap has to come from the length of the array: with
  // three rows, rank 5 reads the third. A bare pointer would not carry that length.
  static const double real_values[] = { 0.17, 0.33, 0.5 };
  static const int int_values[] = { 10, 20, 30 };
  static const char* const names[] = { "one", "two", "three" };
  struct case_t
  {
    int rank;
    double real_value;
    int int_value;
    const char* name;
  };
  // Ranks below 1 give the zero of the table's own type: 0.0, 0 or a null pointer.
  const case_t cases[] = {
    { -1, 0, 0, nullptr },  { 0, 0, 0, nullptr },    { 1, 0.17, 10, "one" },
    { 2, 0.33, 20, "two" }, { 3, 0.5, 30, "three" }, { 5, 0.5, 30, "three" },
  };
  for (const case_t& c : cases)
  {
    EXPECT_DOUBLE_EQ(util_t::rank_value(c.rank, real_values), c.real_value) << c.rank;
    EXPECT_EQ(util_t::rank_value(c.rank, int_values), c.int_value) << c.rank;
    // EXPECT_STREQ takes two null pointers as equal and a null and an empty string as different,
    // so ranks -1 and 0 must answer null.
    EXPECT_STREQ(util_t::rank_value(c.rank, names), c.name) << c.rank;
  }
}

// This form takes the rank, its maximum and the value per rank. Rank 7 of 5 counts as 5, so 5 *
// 0.02 = 0.1, and rank 9 of 3 gives 3 * 4 = 12.
TEST(util_rank, talent_rank_with_an_increment_multiplies_the_capped_rank)
{
  EXPECT_DOUBLE_EQ(util_t::talent_rank(2, 5, 0.02), 0.04);
  EXPECT_DOUBLE_EQ(util_t::talent_rank(7, 5, 0.02), 0.1);
  EXPECT_EQ(util_t::talent_rank(0, 3, 4), 0);
  EXPECT_EQ(util_t::talent_rank(9, 3, 4), 12);
}

// The arguments after the player's level are pairs of a value and the level it needs, highest
// level first. Level 79 misses 80 but reaches 68 and gets 2400; level 60 misses both and falls to
// the pair that needs level 0.
TEST(util_rank, ability_rank_takes_the_first_level_the_player_reaches)
{
  struct case_t
  {
    int level;
    int expected;
  };
  // a negative level counts as 0 and still ends at the closing pair
  const case_t cases[] = { { 80, 4300 }, { 85, 4300 }, { 79, 2400 }, { 72, 2400 },
                           { 68, 2400 }, { 60, 1800 }, { 0, 1800 },  { -5, 1800 } };
  // a later value is taken as the first one's type; a table is picked by its address
  const int tables[] = { 4300, 2400, 1800 };
  for (const case_t& c : cases)
  {
    EXPECT_EQ(util_t::ability_rank(c.level, 4300, 80, 2400, 68, 1800, 0), c.expected) << c.level;
    EXPECT_DOUBLE_EQ(util_t::ability_rank(c.level, 4300.0, 80, 2400.0, 68, 1800.0, 0), c.expected)
      << c.level;
    // Just the first value is a double here. At level 72 the answer comes from the int 2400 and
    // must still arrive as 2400.0.
    EXPECT_DOUBLE_EQ(util_t::ability_rank(c.level, 4300.0, 80, 2400, 68, 1800, 0), c.expected)
      << c.level;
    // With pointers as values the answer is the address of an element, so it is dereferenced
    // before the comparison.
    EXPECT_EQ(*util_t::ability_rank(c.level, &tables[0], 80, &tables[1], 68, &tables[2], 0),
              c.expected)
      << c.level;
  }
}

// ---------------------------------------------------------------------------
// Splitting
// ---------------------------------------------------------------------------

TEST(util_split, list_split_drops_empty_pieces_and_appends)
{
  struct case_t
  {
    const char* text;
    const char* delimiters;
    std::vector<std::string> pieces;
  };
  // Each character of the delimiter text separates on its own, which is how ",;/" cuts one text
  // into four. Empty pieces between neighbouring delimiters or at the end are dropped, so "a,,b,"
  // gives two pieces and ",,," none.
  const case_t cases[] = {
    { "a,,b,", ",", { "a", "b" } },
    { "", ",", {} },
    { ",,,", ",", {} },
    { "one;two/three,four", ",;/", { "one", "two", "three", "four" } },
    { "no delimiter", ",", { "no delimiter" } },
  };
  for (const case_t& c : cases)
  {
    // The vector is new for each row because string_split adds to what it already holds.
    std::vector<std::string> results;
    EXPECT_EQ(util_t::string_split(results, c.text, c.delimiters), (int)c.pieces.size()) << c.text;
    EXPECT_EQ(results, c.pieces) << c.text;
  }

  // The return value is the size of the vector afterwards, not the number of pieces found: one
  // kept entry and two new ones make 3.
  std::vector<std::string> results = { "kept" };
  EXPECT_EQ(util_t::string_split(results, "x y", " "), 3);
  EXPECT_EQ(results, (std::vector<std::string> { "kept", "x", "y" }));
}

TEST(util_split, format_split_stores_only_when_the_counts_match)
{
  // All three targets start at the sentinel, so a partial store, say of the first two numbers,
  // would show.
  int major = untouched, minor = untouched, micro = untouched;
  // Two pieces meet three format letters. The count of pieces is still returned, so a caller
  // detects the mismatch by comparing it with the number of letters expected.
  EXPECT_EQ(util_t::string_split("3.1", ".", "i i i", &major, &minor, &micro), 2);
  EXPECT_EQ(major, untouched);
  EXPECT_EQ(minor, untouched);
  EXPECT_EQ(micro, untouched);

  EXPECT_EQ(util_t::string_split("3.1.3", ".", "i i i", &major, &minor, &micro), 3);
  EXPECT_EQ(major, 3);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(micro, 3);

  // An empty text has no pieces against one letter, so major keeps the 3 from the call before.
  EXPECT_EQ(util_t::string_split("", ".", "i", &major), 0);
  EXPECT_EQ(major, 3);
}

// The letter decides the type of the address passed for it: S takes a std::string, i an int, and f
// and d both take a double.
TEST(util_split, format_split_converts_by_letter)
{
  std::string profession;
  int skill = untouched;
  double a = 0, b = 0;
  EXPECT_EQ(util_t::string_split("engineering=450", "=", "S i", &profession, &skill), 2);
  EXPECT_EQ(profession, "engineering");
  EXPECT_EQ(skill, 450);
  EXPECT_EQ(util_t::string_split("1.25/-3e2", "/", "f d", &a, &b), 2);
  EXPECT_DOUBLE_EQ(a, 1.25);
  EXPECT_DOUBLE_EQ(b, -300);
}

// The letter s uses up two arguments, a character buffer and its size. The size includes the
// terminator, so size 4 keeps three characters of "abcdefgh" and size 1 leaves room for the
// terminator alone.
TEST(util_split, format_split_s_never_writes_past_the_buffer)
{
  // The guard directly follows the text in memory, so the first byte written past the buffer
  // changes it.
  struct guarded_t
  {
    char text[4];
    char guard[4];
  };
  struct case_t
  {
    const char* piece;
    size_t size;
    const char* expected;
  };
  const case_t cases[] = {
    { "abcdefgh", 4, "abc" },
    { "ab", 4, "ab" },
    { "abc", 4, "abc" },
    { "abcdefgh", 1, "" },
  };
  for (const case_t& c : cases)
  {
    guarded_t g;
    // The fill leaves no terminator in the text, so the string comparison below relies on the one
    // string_split writes.
    memset(&g, '#', sizeof g);
    EXPECT_EQ(util_t::string_split(c.piece, ",", "s", g.text, c.size), 1);
    EXPECT_STREQ(g.text, c.expected) << c.piece;
    EXPECT_EQ(std::string(g.guard, 4), "####") << c.piece;
  }

  // a buffer of no size is left alone
  guarded_t g;
  memset(&g, '#', sizeof g);
  // The piece is still counted although nothing is stored. The cast gives the literal the same
  // type as c.size above; a plain 0 would be an int.
  EXPECT_EQ(util_t::string_split("abc", ",", "s", g.text, (size_t)0), 1);
  EXPECT_EQ(std::string(g.text, 4), "####");
}

// ---------------------------------------------------------------------------
// String helpers
// ---------------------------------------------------------------------------

TEST(util_strings, str_to_float_tells_plain_numbers_and_stores_atof)
{
  struct case_t
  {
    const char* text;
    bool plain;
    double value;
  };
  // spaces are ignored for the answer, but the value stops at the first one
  const case_t cases[] = {
    { "12", true, 12 },  { "-1.5", true, -1.5 }, { "+3", true, 3 },        { "5.", true, 5 },
    { " 7 ", true, 7 },  { "1 2", true, 1 },     { ".5", false, 0.5 },     { "", false, 0 },
    { "   ", false, 0 }, { "\t1", false, 1 },    { "1.2.3", false, 1.2 },  { "5-", false, 5 },
    { "--5", false, 0 }, { "-", false, 0 },      { "1e5", false, 100000 }, { "abc", false, 0 },
  };
  for (const case_t& c : cases)
  {
    // No row expects -1, so the rows that answer false also prove that a value was stored: "abc"
    // must turn it into 0.
    double value = -1;
    EXPECT_EQ(str_to_float(c.text, value), c.plain) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(util_strings, replace_str_works_left_to_right_without_searching_what_it_put_in)
{
  struct case_t
  {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  };
  // In "aaa" the first two letters become "b" and the scan goes on behind it, leaving "ba". The
  // row from "X" to "XX" would never end if inserted text were searched again. An empty search
  // text changes nothing.
  const case_t cases[] = {
    { "aaa", "aa", "b", "ba" },
    { "abc", "", "x", "abc" },
    { "aXbX", "X", "XX", "aXXbXX" },
    { "abab", "ab", "", "" },
    { "none here", "zz", "y", "none here" },
  };
  for (const case_t& c : cases)
  {
    std::string text = c.text;
    replace_str(text, c.from, c.to);
    EXPECT_EQ(text, c.expected) << c.text;
  }

  std::string text = "a.b.c";
  replace_char(text, '.', '_');
  EXPECT_EQ(text, "a_b_c");
}

TEST(util_strings, trim_removes_spaces_only)
{
  struct case_t
  {
    const char* text;
    const char* expected;
  };
  // Spaces go from both ends but stay inside the text. A tab or line break is kept, and it also
  // shields whatever lies behind it.
  const case_t cases[] = {
    { "   ", "" }, { "", "" }, { "  a b  ", "a b" }, { "\tx ", "\tx" }, { " x\n", "x\n" },
  };
  for (const case_t& c : cases)
    EXPECT_EQ(trim(c.text), c.expected) << '"' << c.text << '"';
}

TEST(util_strings, case_and_digit_tests_are_ascii_only)
{
  // The last two bytes are an accented capital in UTF-8. They must pass unchanged, since lowering
  // bytes one at a time could break the character.
  EXPECT_EQ(tolower("AbC-Z\xC3\x89"), "abc-z\xC3\x89");
  EXPECT_TRUE(my_isdigit('7'));
  // Unlike the C library's isdigit, the test accepts a sign as well.
  EXPECT_TRUE(my_isdigit('+'));
  EXPECT_TRUE(my_isdigit('-'));
  EXPECT_FALSE(my_isdigit('.'));
  // Where char is signed this byte is negative, a value that must not reach the C library's
  // isdigit without a cast.
  EXPECT_FALSE(my_isdigit('\xB2'));  // superscript two in Latin-1
}

TEST(util_strings, percent_decoded_reads_plus_and_whole_escapes_only)
{
  struct case_t
  {
    const char* text;
    const char* expected;
  };
  // Decoding is a single pass: the "+" that comes out of %2b does not become a space. In "%%41"
  // the first percent sign lacks two hex digits behind it and is kept, then %41 becomes "A".
  const case_t cases[] = {
    { "Fluffy+Pillow", "Fluffy Pillow" },
    { "%41%62%2b", "Ab+" },
    { "100%", "100%" },      // no digits after it
    { "%4", "%4" },          // one digit only, at the end
    { "%zz%4g", "%zz%4g" },  // not hex digits
    { "%%41", "%A" },
  };
  for (const case_t& c : cases)
    EXPECT_EQ(percent_decoded(c.text), c.expected) << '"' << c.text << '"';
  // The length is passed because a std::string built from the bare literal would stop at the
  // leading zero byte and be empty.
  EXPECT_EQ(percent_decoded("%00x"), std::string("\0x", 2));
  EXPECT_EQ(hex_digit('0'), 0);
  EXPECT_EQ(hex_digit('9'), 9);
  EXPECT_EQ(hex_digit('a'), 10);
  EXPECT_EQ(hex_digit('F'), 15);
  // Most of these are the ASCII neighbours of the accepted ranges, such as '/' before '0' and ':'
  // after '9', where a bound that is off by one would show.
  for (char c : { 'g', 'G', '/', ':', '@', '`', ' ', '\xC3' })
    EXPECT_EQ(hex_digit(c), -1) << c;
}

TEST(util_strings, dup_is_an_independent_heap_copy)
{
  const char* text = "Fluffy Pillow";
  char* copy = util_t::dup(text);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, text);
  // The copy belongs to the caller and is released with free, so dup has to allocate with malloc
  // or its kin, not with new.
  free(copy);
}

TEST(util_strings, string_printf_has_no_length_limit)
{
  std::string long_name(5000, 'n');
  std::string text = string_printf("%d:%s!", 42, long_name.c_str());
  // Three characters for "42:", 5000 for the name and one for the mark make 5004.
  EXPECT_EQ(text.size(), 5004u);
  EXPECT_EQ(text.substr(0, 3), "42:");
  EXPECT_EQ(text.back(), '!');
  EXPECT_EQ(string_printf("%s", ""), "");
}

TEST(util_strings, quit_run_prints_and_stops_with_status_1)
{
  // outside text stays an argument
  captured_t stopped = capture_stop([] { quit_run("quillbex: bad %s\n", "%s%n"); });
  // The %s of the format is replaced once. The conversions inside the argument come out as typed;
  // a second pass through printf would look for arguments that do not exist.
  EXPECT_EQ(stopped.out, "quillbex: bad %s%n\n");
  EXPECT_EQ(stopped.status, 1);
}

// ---------------------------------------------------------------------------
// Name normaliser
// ---------------------------------------------------------------------------

TEST(util_format, armory_format_keeps_lowercase_letters_digits_and_marks)
{
  struct case_t
  {
    const char* text;
    const char* expected;
  };
  // Spaces become underscores, while '_', '.' and '%' stay. Other marks, tabs and bytes above
  // ASCII vanish without a substitute, so "x-y.z\t1" closes up to "xy.z1".
  const case_t cases[] = {
    { "Mark of the Wild 50%", "mark_of_the_wild_50%" },
    { "Heroism!", "heroism" },
    { "Kel'Thuzad's Reach", "kelthuzads_reach" },
    { "Sundial of the Exiled", "sundial_of_the_exiled" },
    { "sundial_of_the_exiled", "sundial_of_the_exiled" },
    { "x-y.z\t1", "xy.z1" },
    { "Caf\xC3\xA9 \xFF\x80X", "caf_x" },
    { "", "" },
  };
  for (const case_t& c : cases)
  {
    std::string text = c.text;
    // format rewrites its argument and also returns the result, so both are checked.
    EXPECT_EQ(armory_t::format(text), c.expected) << c.text;
    EXPECT_EQ(text, c.expected) << c.text;
  }

  // proper_option_name gives the same result but must leave the caller's text as it was.
  std::string original = "Heroism!";
  EXPECT_EQ(proper_option_name(original), "heroism");
  EXPECT_EQ(original, "Heroism!");
}

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

TEST(util_numbers, parse_int_reads_like_atoi_but_saturates)
{
  struct case_t
  {
    const char* text;
    int expected;
  };
  // Leading white space and one sign are accepted, and reading ends at the first character that is
  // not a digit. One past INT_MAX clamps to INT_MAX. The C standard leaves atoi undefined for such
  // values, so the expected numbers are written out here.
  const case_t cases[] = {
    { "42", 42 },
    { "  -17x", -17 },
    { "+5", 5 },
    { "\t\n 8", 8 },
    { "3.9", 3 },
    { "abc", 0 },
    { "", 0 },
    { "- 5", 0 },
    { "+-5", 0 },
    { "2147483647", INT_MAX },
    { "-2147483648", INT_MIN },
    { "2147483648", INT_MAX },
    { "99999999999999999999999", INT_MAX },
    { "-99999999999999999999999", INT_MIN },
  };
  for (const case_t& c : cases)
    EXPECT_EQ(parse_int(c.text), c.expected) << '"' << c.text << '"';
}

TEST(util_numbers, parse_real_reads_like_atof_in_the_c_locale)
{
  struct case_t
  {
    const char* text;
    double expected;
  };
  // An exponent without digits is given back, so "1e+" reads as 1, and "0xg" reads just its 0.
  // Hexadecimal text may have a binary exponent: 0x1.8p1 is 1.5 * 2 = 3. Too large a number
  // becomes infinite, too small a one 0.
  const case_t cases[] = {
    { "1.5", 1.5 },
    { "  -2.25e1", -22.5 },
    { "+.5", 0.5 },
    { "5.", 5 },
    { "1e", 1 },
    { "1e+", 1 },
    { "2E2x", 200 },
    { "1,5", 1 },
    { "abc", 0 },
    { "", 0 },
    { ".", 0 },
    { "+-1", 0 },
    { "- 1", 0 },
    { "0x10", 16 },
    { "-0x1.8p1", -3 },
    { "0xg", 0 },
    { "1e-999", 0 },
    { "0.0000001e-400", 0 },
    { "1e999", HUGE_VAL },
    { "-1e999", -HUGE_VAL },
    { "inf", HUGE_VAL },
    { "-Infinity", -HUGE_VAL },
  };
  for (const case_t& c : cases)
  {
    // The comparison is exact, without the few units of tolerance that EXPECT_DOUBLE_EQ allows.
    EXPECT_EQ(parse_real(c.text), c.expected) << '"' << c.text << '"';
    // the runtime library agrees while the locale is "C"
    EXPECT_EQ(parse_real(c.text), atof(c.text)) << '"' << c.text << '"';
  }
  // NaN is unequal even to itself, so it cannot be a row of the table.
  EXPECT_TRUE(std::isnan(parse_real("nan")));
  EXPECT_TRUE(std::isnan(parse_real(" NaN(123)")));
}

// A typed number is the whole text: nothing before it, nothing after it.
TEST(util_numbers, read_real_and_read_int_take_only_a_whole_number)
{
  struct case_t
  {
    const char* text;
    bool real_read;
    double real;
    bool int_read;
    int integer;
  };
  // For an int the value counts, not the spelling: "1e3" and "2.0" are whole and pass, "2.5" does
  // not. 2147483648 is a valid real but one past INT_MAX, so read_int refuses it instead of
  // clamping as parse_int does.
  const case_t cases[] = {
    { "42", true, 42, true, 42 },
    { "-17", true, -17, true, -17 },
    { "+5", true, 5, true, 5 },
    { "1e3", true, 1000, true, 1000 },
    { "2.0", true, 2, true, 2 },
    { "2.5", true, 2.5, false, 0 },
    { ".5", true, 0.5, false, 0 },
    { "0x10", true, 16, true, 16 },
    { "2147483647", true, 2147483647.0, true, INT_MAX },
    { "-2147483648", true, -2147483648.0, true, INT_MIN },
    { "2147483648", true, 2147483648.0, false, 0 },
    { "1e999", true, HUGE_VAL, false, 0 },
    { "inf", true, HUGE_VAL, false, 0 },
    { "abc", false, 0, false, 0 },
    { "", false, 0, false, 0 },
    { "5x", false, 0, false, 0 },
    { "1.5.2", false, 0, false, 0 },
    { " 5", false, 0, false, 0 },
    { "5 ", false, 0, false, 0 },
    { "1,5", false, 0, false, 0 },
    { "-", false, 0, false, 0 },
    { "+-1", false, 0, false, 0 },
    { "1e", false, 0, false, 0 },
  };
  for (const case_t& c : cases)
  {
    double real = 0;
    int integer = 0;
    EXPECT_EQ(read_real(c.text, real), c.real_read) << '"' << c.text << '"';
    // The expected number matters only for a successful read; the 0 in the other rows is a filler.
    if (c.real_read)
    {
      EXPECT_EQ(real, c.real) << '"' << c.text << '"';
    }
    EXPECT_EQ(read_int(c.text, integer), c.int_read) << '"' << c.text << '"';
    if (c.int_read)
    {
      EXPECT_EQ(integer, c.integer) << '"' << c.text << '"';
    }
  }
  double real = 0;
  EXPECT_TRUE(read_real("nan", real));
  EXPECT_TRUE(std::isnan(real));
}

TEST(util_numbers, parse_real_ignores_a_comma_locale)
{
  // Systems spell the encoding part of a locale name differently, so both forms are tried.
  const char* names[] = { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8" };
  const char* set = nullptr;
  // setlocale returns null and changes nothing when a locale is not installed; the first one that
  // works stays active for the calls below.
  for (const char* n : names)
    if ((set = setlocale(LC_NUMERIC, n)))
      break;
  if (!set)
  {
    // Setting this variable to 1 turns the skip into a failure, so a machine meant to have such a
    // locale cannot pass over the test unnoticed.
    const char* required = getenv("QUILLBEX_REQUIRE_COMMA_LOCALE");
    if (required && std::string(required) == "1")
      FAIL() << "QUILLBEX_REQUIRE_COMMA_LOCALE=1 but no locale with a decimal comma is installed";
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  double value = parse_real("1.5");
  double plain = 0;
  bool is_plain = str_to_float("2.5", plain);
  // The locale belongs to the whole process. It goes back to "C" before anything is checked,
  // because a test that compares with atof would otherwise read "1.5" as 1.
  setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(value, 1.5);
  EXPECT_TRUE(is_plain);
  EXPECT_EQ(plain, 2.5);
}

TEST(util_format, download_player_reports_the_character_it_cannot_import)
{
  refusing_port_t refusing;
  sim_t sim;
  // The route sends the connection to this machine, while the printed address below still names
  // the public host.
  sim.armory_route.host = "127.0.0.1";
  sim.armory_route.port = refusing.port();
  player_t* player = nullptr;
  std::string out = stdout_of(
    [&] { player = armory_t::download_player(&sim, "eu", "Argent Dawn", "Ann%s", true); });
  // In the address the space becomes %20 and the percent sign of the name %25, so "Ann%s" turns
  // into "Ann%25s". The message checked after it shows the name as given, which fails if the name
  // is ever used as a format.
  EXPECT_NE(out.find("\nxml url: "
                     "http://eu.wowarmory.com/character-sheet.xml?r=Argent%20Dawn&n=Ann%25s\n"),
            std::string::npos)
    << out;
  EXPECT_NE(out.find("quillbex: Unable to download character eu|Argent Dawn|Ann%s from the "
                     "Armory.\n"),
            std::string::npos)
    << out;
  // A failed import returns null and leaves no half-built player in the simulation's list.
  EXPECT_EQ(player, nullptr);
  EXPECT_EQ(sim.player_list, nullptr);
}
