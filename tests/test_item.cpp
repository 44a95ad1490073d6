// Items: slot option strings with every token kind and message, the use,
// equip and weapon encodings, the known items, the canonical text and its
// round trip through a saved profile; the item procs (stat and discharge)
// and the weapon-enchant procs.
#include "e2e.hpp"
#include "local_server.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"
#include "test_result.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A player's item in a slot, decoded, with what the decoding printed.
struct decoded_t
{
  // False when init() refuses the text. The table tests then compare the printed message and skip
  // the item's fields, so a refused row states nothing about what a failed init() leaves behind.
  bool ok;
  std::string out;
};

// The capture has to start before init() and end after it, and gtest allows one stdout capture at
// a time, so a caller must not be capturing already. Decoding also writes to the player who owns
// the item, such as the meta gem or the hand's weapon, so a second decode for the same player
// starts from that state.
decoded_t decode(item_t& item)
{
  testing::internal::CaptureStdout();
  bool ok = item.init();
  return { ok, testing::internal::GetCapturedStdout() };
}

// One expected statistic, as a STAT_ id and its amount. Table rows list just the statistics that
// differ from 0.
struct stat_value_t
{
  int stat;
  double value;
};

// ---------------------------------------------------------------------------
// Token syntax
// ---------------------------------------------------------------------------

TEST(item_tokens, a_token_is_its_leading_number_and_the_rest_as_its_name)
{
  // The expected tokens stand in the order of the text. Underscores separate tokens, and runs of
  // them or ones at either end make no empty token: "__40sp___20crit_" gives 40 "sp" and 20
  // "crit", and an empty text gives none.
  struct case_t
  {
    const char* encoding;
    // The leading number, then the rest. A token without a number has value 0, so "mp5" is 0 with
    // name "mp5", since its digit does not lead, while "10mp5" is 10 with the same name.
    std::vector<std::pair<double, std::string>> tokens;
  };
  // clang-format off
  const case_t cases[] = {
    { "40sp", { { 40, "sp" } } },
    { "10%", { { 10, "%" } } },
    { "2.5cd", { { 2.5, "cd" } } },
    { "ondamage", { { 0, "ondamage" } } },
    { "120", { { 120, "" } } },
    { "-40sp", { { -40, "sp" } } },
    { "mp5", { { 0, "mp5" } } },
    { "10mp5", { { 10, "mp5" } } },
    { "__40sp___20crit_", { { 40, "sp" }, { 20, "crit" } } },
    { "", {} },
  };
  // clang-format on
  for (const case_t& c : cases)
  {
    // The seven stale entries check that parse_tokens() replaces the vector's contents. If it
    // appended, the empty encoding would leave seven tokens where none are expected.
    std::vector<token_t> tokens(7);  // left over from an earlier encoding
    SCOPED_TRACE(c.encoding);
    // Both the returned count and the vector's size must match before the loop below runs, because
    // it uses the index of one vector to read the other. ASSERT ends the test here instead of
    // letting it read past the end.
    ASSERT_EQ(parse_tokens(tokens, c.encoding), (int)c.tokens.size()) << c.encoding;
    ASSERT_EQ(tokens.size(), c.tokens.size()) << c.encoding;
    for (size_t i = 0; i < tokens.size(); i++)
    {
      EXPECT_DOUBLE_EQ(tokens[i].value, c.tokens[i].first) << c.encoding;
      EXPECT_EQ(tokens[i].name, c.tokens[i].second) << c.encoding;
    }
  }
  // The field full holds the token's whole text, number included. Messages need it because value
  // and name cannot rebuild a text such as "1.5.2sp", whose number is NaN.
  std::vector<token_t> tokens;
  parse_tokens(tokens, "10%_x");
  EXPECT_EQ(tokens[0].full, "10%");
  EXPECT_EQ(tokens[1].full, "x");
  // a start that is no whole number is no number nobody typed: NaN, which
  // every decoder refuses
  for (const char* encoding : { "1.5.2sp", "5-3sp", "-sp", ".sp", "--5sp", "1+2sp" })
  {
    // None of these has an underscore, so each is one token. The whole run of digits, dots and
    // signs counts as the start: "1.5.2sp" is not read as 1.5 followed by the name ".2sp".
    ASSERT_EQ(parse_tokens(tokens, encoding), 1) << encoding;
    // NaN is unequal to everything, itself included, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(tokens[0].value)) << encoding;
  }
}

// ---------------------------------------------------------------------------
// Slot strings: stats, gems, enchants, options and their messages
// ---------------------------------------------------------------------------

// Far past the largest double: reads as infinity.
const std::string huge_number = std::string(400, '9');

// One row gives a slot and its option text, then the state and output expected after init(). Rows
// are filled by position, so a field added or moved here shifts the meaning of each row in the
// table.
struct slot_case_t
{
  int slot;
  // Some rows build this text from huge_number, which therefore has to be defined above the table:
  // objects of one source file are initialised in the order they are written.
  std::string options;
  bool ok;
  // A repeated token adds up, so 10sp_10sp expects 20 spell power. A repeated piece replaces the
  // earlier one, so stats=10sp followed by stats=20int expects 20 intellect and no spell power.
  std::vector<stat_value_t> stats;  // every other stat 0
  // Expected on the player, not on the item, with 0 for no meta gem. The two words of a gem may
  // come in either order, so skyflare_chaotic is the same gem as chaotic_skyflare, but one word
  // alone, or a pair that makes no gem, is refused.
  int meta_gem;
  // The enchant known by a word, 0 for none. Such a word takes no number, so 1pyrorocket is
  // refused, and it can stand beside amounts: 20sp_lightweave gives both the spell power and the
  // enchant.
  int enchant;
  // The complete standard output, compared exactly. An empty string means that decoding has to be
  // silent, so an unexpected warning fails the row as well.
  std::string printed;
  // What init() writes back into options_str: lower case, spaces turned into underscores, and a
  // replaced piece left out. "Foo Bar,stats=10sp,stats=20int" becomes "foo_bar,stats=20int".
  std::string canonical;  // checked only when ok
};

// clang-format off
const slot_case_t slot_cases[] = {
  { SLOT_HEAD, "", true, {}, 0, 0, "", "" },
  { SLOT_HEAD, "Helm of Foo", true, {}, 0, 0, "", "helm_of_foo" },
  { SLOT_HEAD, "cap,stats=40SP_20crit", true,
    { { STAT_SPELL_POWER, 40 }, { STAT_CRIT_RATING, 20 } }, 0, 0, "", "cap,stats=40sp_20crit" },
  { SLOT_HEAD, "cap,stats=40sp_20Crit", true,
    { { STAT_SPELL_POWER, 40 }, { STAT_CRIT_RATING, 20 } }, 0, 0, "", "cap,stats=40sp_20crit" },
  { SLOT_HEAD, "cap,stats=10sp_10sp_5mp5_3arpen_7wdps", true,
    { { STAT_SPELL_POWER, 20 }, { STAT_MP5, 5 }, { STAT_ARMOR_PENETRATION_RATING, 3 },
      { STAT_WEAPON_DPS, 7 } }, 0, 0, "", "cap,stats=10sp_10sp_5mp5_3arpen_7wdps" },
  // a minus sign takes the stat away, and the canonical text keeps it
  { SLOT_HEAD, "cap,stats=-10SP_20crit", true,
    { { STAT_SPELL_POWER, -10 }, { STAT_CRIT_RATING, 20 } }, 0, 0, "",
    "cap,stats=-10sp_20crit" },
  { SLOT_HEAD, "cap,stats=1.5.2sp", false, {}, 0, 0,
    "quillbex: Ann has unknown 'stats=' token '1.5.2sp' at slot head\n", "" },
  { SLOT_HEAD, "cap,stats=10-sp", false, {}, 0, 0,
    "quillbex: Ann has unknown 'stats=' token '10-sp' at slot head\n", "" },
  { SLOT_HEAD, "Foo Bar,stats=10sp,stats=20int", true, { { STAT_INTELLECT, 20 } }, 0, 0, "",
    "foo_bar,stats=20int" },
  { SLOT_HEAD, "cap,stats=40", false, {}, 0, 0,
    "quillbex: Ann has unknown 'stats=' token '40' at slot head\n", "" },
  { SLOT_HEAD, "cap,stats=5%", false, {}, 0, 0,
    "quillbex: Ann has unknown 'stats=' token '5%' at slot head\n", "" },
  // "all": the same amount of each of the five attributes, in every encoding
  { SLOT_HEAD, "cap,stats=40all_5Str", true,
    { { STAT_STRENGTH, 45 }, { STAT_AGILITY, 40 }, { STAT_STAMINA, 40 }, { STAT_INTELLECT, 40 },
      { STAT_SPIRIT, 40 } }, 0, 0, "", "cap,stats=40all_5str" },
  { SLOT_HEAD, "hood,gems=chaotic_skyflare_10all_6sp", true,
    { { STAT_STRENGTH, 10 }, { STAT_AGILITY, 10 }, { STAT_STAMINA, 10 }, { STAT_INTELLECT, 10 },
      { STAT_SPIRIT, 10 }, { STAT_SPELL_POWER, 6 } }, META_CHAOTIC_SKYFLARE, 0, "",
    "hood,gems=chaotic_skyflare_10all_6sp" },
  { SLOT_NECK, "cap,stats=10sp_10unknown", false, {}, 0, 0,
    "quillbex: Ann has unknown 'stats=' token '10unknown' at slot neck\n", "" },
  { SLOT_HEAD, "cap,stats=" + huge_number + "sp", false, {}, 0, 0,
    "quillbex: Ann has unknown 'stats=' token '" + huge_number + "sp' at slot head\n", "" },

  { SLOT_HEAD, "cap,gems=relentless_earthsiege_21agi", true, { { STAT_AGILITY, 21 } },
    META_RELENTLESS_EARTHSIEGE, 0, "", "cap,gems=relentless_earthsiege_21agi" },
  // words of a meta gem that make none would set no meta gem
  { SLOT_HEAD, "cap,gems=chaotic_earthstorm_10sp", false, {}, 0, 0,
    "quillbex: Ann has 'gems=' words 'chaotic_earthstorm' at slot head, which name no meta gem; "
    "a meta gem is austere_earthsiege, chaotic_skyfire, chaotic_skyflare, ember_skyflare, "
    "relentless_earthsiege, relentless_earthstorm or mystical_skyfire.\n", "" },
  { SLOT_HEAD, "cap,gems=relentless", false, {}, 0, 0,
    "quillbex: Ann has 'gems=' words 'relentless' at slot head, which name no meta gem; a meta "
    "gem is austere_earthsiege, chaotic_skyfire, chaotic_skyflare, ember_skyflare, "
    "relentless_earthsiege, relentless_earthstorm or mystical_skyfire.\n", "" },
  { SLOT_HEAD, "cap,gems=12sp_skyfire", false, {}, 0, 0,
    "quillbex: Ann has 'gems=' words 'skyfire' at slot head, which name no meta gem; a meta gem "
    "is austere_earthsiege, chaotic_skyfire, chaotic_skyflare, ember_skyflare, "
    "relentless_earthsiege, relentless_earthstorm or mystical_skyfire.\n", "" },
  { SLOT_HEAD, "cap,gems=skyflare_chaotic", true, {}, META_CHAOTIC_SKYFLARE, 0, "",
    "cap,gems=skyflare_chaotic" },
  { SLOT_HEAD, "cap,gems=Ember_Skyflare", true, {}, META_EMBER_SKYFLARE, 0, "",
    "cap,gems=ember_skyflare" },
  { SLOT_HEAD, "cap,gems=chao_skyflare", false, {}, 0, 0,
    "quillbex: Ann has 'gems=' words 'chao_skyflare' at slot head, which name no meta gem; a meta "
    "gem is austere_earthsiege, chaotic_skyfire, chaotic_skyflare, ember_skyflare, "
    "relentless_earthsiege, relentless_earthstorm or mystical_skyfire.\n", "" },
  { SLOT_HEAD, "cap,gems=austere_mystical_skyfire", true, {}, META_MYSTICAL_SKYFIRE, 0, "",
    "cap,gems=austere_mystical_skyfire" },
  { SLOT_HEAD, "cap,gems=12sp_sky", false, {}, 0, 0,
    "quillbex: Ann has unknown 'gems=' token 'sky' at slot head\n", "" },

  { SLOT_CHEST, "robe,enchant=10all", true,
    { { STAT_STRENGTH, 10 }, { STAT_AGILITY, 10 }, { STAT_STAMINA, 10 }, { STAT_INTELLECT, 10 },
      { STAT_SPIRIT, 10 } }, 0, 0, "", "robe,enchant=10all" },
  { SLOT_BACK, "cloak,enchant=Lightweave Embroidery", false, {}, 0, 0,
    "quillbex: Ann has unknown 'enchant=' token 'embroidery' at slot back\n", "" },
  { SLOT_BACK, "cloak,enchant=20sp_lightweave", true, { { STAT_SPELL_POWER, 20 } }, 0,
    ENCHANT_LIGHTWEAVE, "", "cloak,enchant=20sp_lightweave" },
  { SLOT_MAIN_HAND, "blade,enchant=berserking_mongoose", true, {}, 0, ENCHANT_MONGOOSE, "",
    "blade,enchant=berserking_mongoose" },
  { SLOT_MAIN_HAND, "blade,enchant=none", false, {}, 0, 0,
    "quillbex: Ann has unknown 'enchant=' token 'none' at slot main_hand\n", "" },
  { SLOT_HANDS, "gloves,enchant=1pyrorocket", false, {}, 0, 0,
    "quillbex: Ann has unknown 'enchant=' token '1pyrorocket' at slot hands\n", "" },

  // a piece left out would leave out what it gives
  { SLOT_HEAD, "foo,bar=1,stats=10sp", false, {}, 0, 0,
    "quillbex: Ann has unknown piece 'bar=1' at slot head; an item's pieces are id, stats, gems, "
    "enchant, equip, use and weapon, each written name=value.\n", "" },
  { SLOT_HEAD, "Foo Bar,stats", false, {}, 0, 0,
    "quillbex: Ann has unknown piece 'stats' at slot head; an item's pieces are id, stats, gems, "
    "enchant, equip, use and weapon, each written name=value.\n", "" },
  // a saved profile writes no slot item without a name
  { SLOT_HEAD, ",stats=10sp", false, {}, 0, 0,
    "quillbex: Ann has an item without a name at slot head (',stats=10sp'); a slot's text begins "
    "with the item's name.\n", "" },
  { SLOT_HEAD, ",", true, {}, 0, 0, "", "" },
  // (to a port of this machine that refuses it)
  { SLOT_HEAD, "cap,id=40001", false, {}, 0, 0,
    "@\nxml url: http://us.wowarmory.com/item-tooltip.xml?i=40001\n"
    "quillbex: Player Ann unable to download item 40001 for slot head.\n", "" },
};
// clang-format on

TEST(item_slot_string, stats_gems_and_enchants_decode_or_name_the_token_they_refuse)
{
  // Lives outside the loop so that its port keeps refusing connections for every row. The row with
  // an item id needs it to fail on this machine without any outside network.
  refusing_port_t refusing;
  for (const slot_case_t& c : slot_cases)
  {
    // A new simulation and player for each row. The meta gem is kept on the player, so a shared
    // one would carry a gem from one row into the rows after it.
    sim_t sim;
    // The route changes where the request goes, not what is printed: the message expected for the
    // download row still shows the public address.
    sim.armory_route.host = "127.0.0.1";
    sim.armory_route.port = refusing.port();
    player_t* p = new test_player_t(&sim, "Ann");
    // The item has to be the player's own entry for that slot, because the messages name both the
    // player and the slot, and a meta gem is stored on the player.
    item_t& item = p->items[c.slot];
    item.options_str = c.options;
    decoded_t d = decode(item);
    EXPECT_EQ(d.ok, c.ok) << c.options;
    EXPECT_EQ(d.out, c.printed) << c.options;
    if (!c.ok)
      continue;
    // Walks the statistics one by one instead of just those in the row, so an amount that lands on
    // the wrong one is caught. An "all" token shows up as its five attributes: 40all_5Str expects
    // 45 strength and 40 of each of the other four.
    for (int stat = STAT_NONE; stat < STAT_ALL; stat++)
    {
      double expected = 0;
      for (const stat_value_t& s : c.stats)
        if (s.stat == stat)
          expected = s.value;
      EXPECT_DOUBLE_EQ(item.stats.get_stat(stat), expected)
        << c.options << " " << util_t::stat_type_string(stat);
    }
    EXPECT_EQ(p->meta_gem, c.meta_gem) << c.options;
    EXPECT_EQ(item.enchant, c.enchant) << c.options;
    // This comes last because init() has replaced the text that the test put there. From here on
    // options_str holds the canonical form.
    EXPECT_EQ(item.options_str, c.canonical) << c.options;
  }
}

TEST(item_slot_string, the_last_item_naming_a_meta_gem_sets_it)
{
  sim_t sim;
  player_t* p = new test_player_t(&sim, "Ann");
  p->items[SLOT_HEAD].options_str = "cap,gems=chaotic_skyflare";
  // Names no meta gem, and so must leave the one set by the head in place. If an item without a
  // gem cleared it, the order of the slots would decide whether a player had any.
  p->items[SLOT_CHEST].options_str = "robe,gems=21agi";
  p->items[SLOT_FEET].options_str = "boots,gems=ember_skyflare";
  for (item_t& item : p->items)
    ASSERT_TRUE(item.init());
  // The loop decodes in the order of the items container, and the feet come after the head, so the
  // later gem overwrites the earlier one on the player. The empty slots in between decode
  // successfully and change nothing.
  EXPECT_EQ(p->meta_gem, META_EMBER_SKYFLARE);
}

TEST(item_slot_string, the_pyrorocket_enchant_gives_a_fire_use_effect_that_use_tokens_refine)
{
  sim_t sim;
  player_t* p = new test_player_t(&sim, "Ann");
  item_t& gloves = p->items[SLOT_HANDS];
  // There is no use= piece here: the enchant word alone fills the item's use record with fire
  // damage and a cooldown, and no statistic.
  gloves.options_str = "gloves,enchant=pyrorocket";
  ASSERT_TRUE(gloves.init());
  EXPECT_EQ(gloves.use.school, SCHOOL_FIRE);
  EXPECT_EQ(gloves.use.amount, 1600);
  EXPECT_EQ(gloves.use.cooldown, 45);
  EXPECT_EQ(gloves.use.stat, STAT_NONE);

  // By itself 2000fire would be refused, since an effect with neither cooldown nor duration is an
  // unknown token. It is accepted here because the enchant has already supplied the 45 s cooldown,
  // which the use token leaves alone while it replaces the amount.
  gloves.options_str = "gloves,enchant=pyrorocket,use=2000fire";
  ASSERT_TRUE(gloves.init());
  EXPECT_EQ(gloves.use.amount, 2000);
  EXPECT_EQ(gloves.use.cooldown, 45);
}

TEST(item_slot_string, a_second_init_decodes_the_canonical_text_to_the_same_item)
{
  sim_t sim;
  player_t* p = new test_player_t(&sim, "Ann");
  item_t& item = p->items[SLOT_TRINKET_1];
  // The name brings in an equip effect from the table of known items, which the canonical text
  // then spells out. The second init() therefore finds equip= in the text itself and must arrive
  // at the same result.
  item.options_str = "Dying Curse,stats=10sp,enchant=5all";
  ASSERT_TRUE(item.init());
  std::string canonical = item.options_str;
  EXPECT_EQ(canonical, "dying_curse,stats=10sp,enchant=5all,equip=onspellhit_765sp_15%_10dur_45cd");
  ASSERT_TRUE(item.init());
  EXPECT_EQ(item.options_str, canonical);
  // If init() added to the earlier totals, these would read 20 and 10 after the second call. The
  // 765 spell power of the equip effect is a temporary gain and is not part of the item's
  // statistics.
  EXPECT_DOUBLE_EQ(item.stats.get_stat(STAT_SPELL_POWER), 10);
  EXPECT_DOUBLE_EQ(item.stats.get_stat(STAT_SPIRIT), 5);
}

TEST(item_slot_string, downloaded_encodings_yield_to_the_tables_and_the_options)
{
  sim_t sim;
  player_t* p = new test_player_t(&sim, "Ann");
  item_t& item = p->items[SLOT_TRINKET_1];
  // These fields stand in for a finished download, so the test needs no network. The options are
  // empty at first, so the name and three pieces come from here, and the use effect comes from the
  // table of known items under that name.
  item.armory_name_str = "wrathstone";
  item.armory_stats_str = "64ap";
  item.armory_gems_str = "10agi";
  item.armory_enchant_str = "5sta";
  ASSERT_TRUE(item.init());
  EXPECT_EQ(item.options_str,
            "wrathstone,stats=64ap,gems=10agi,enchant=5sta,use=856ap_20dur_120cd");

  // The text starts with a comma and so gives no name. That is accepted here because the
  // downloaded name fills in, while the same form without a download is refused in the table
  // above. The pieces it does give replace the others outright: 32 attack power, not 64 + 32, and
  // a use amount of 100 instead of 856. Gems and enchant still come from the download.
  item.options_str = ",stats=32ap,use=100ap_10dur_60cd";
  ASSERT_TRUE(item.init());
  EXPECT_EQ(item.options_str, "wrathstone,stats=32ap,gems=10agi,enchant=5sta,use=100ap_10dur_60cd");
  EXPECT_DOUBLE_EQ(item.stats.get_stat(STAT_ATTACK_POWER), 32);
  EXPECT_DOUBLE_EQ(item.use.amount, 100);
}

// ---------------------------------------------------------------------------
// Use, equip and weapon encodings
// ---------------------------------------------------------------------------

struct effect_case_t
{
  // Decides whether a weapon= piece is read at all. In a trinket slot even "sword_nonsense" is
  // accepted, because that slot has no weapon to fill.
  int slot;
  std::string option;  // "use=...", "equip=..." or "weapon=..."
  bool ok;
  std::string printed;
  // A row holds {} for each record its option must leave at its defaults. For use=, the cooldown
  // may not be shorter than the duration: 20dur_20cd passes and 20dur_10cd is refused. A statistic
  // needs a duration, but a resource such as mana does not, because it is restored once.
  item_t::use_t use;
  // An equip record may be incomplete. "10%" alone is accepted with no trigger, amount or
  // duration, unlike a use effect, which needs a cooldown or a duration.
  item_t::equip_t equip;
  // Damage, dps and speed complete each other. 100 dps at 2.6 s gives 260 damage, and 300dmg alone
  // takes the default speed of 2.0 s and gives 150 dps. When all three are given and disagree, as
  // in 200damage_100dps_3speed, the weapon ends with 100 x 3 = 300 damage. A given speed must lie
  // from 1.0 to 5.0 s, both ends included.
  weapon_t weapon;
};

// The parameters follow the order of the rows, not that of the weapon_t constructor, which takes
// the swing time before the school. Numbers convert silently between the two, so a swapped
// argument would still compile. The dps is set by hand, so a row states it independently of damage
// and speed.
weapon_t weapon_of(int type, int school, double damage, double dps, double swing_time)
{
  weapon_t w(type, damage, swing_time, school);
  w.dps = dps;
  return w;
}

// A stat or school of 0 means that the effect has no such part. There is one amount for both:
// 100sp_30fire_5cd ends with spell power and fire both set and the later 30 as the amount.
item_t::use_t use_of(int stat, int school, double amount, double duration, double cooldown)
{
  item_t::use_t u;
  u.stat = stat;
  u.school = school;
  u.amount = amount;
  u.duration = duration;
  u.cooldown = cooldown;
  return u;
}

// The trigger is the full lower-case word, and an empty string means none. When a text names two,
// the later one stands: ondamage_ontick expects "ontick".
item_t::equip_t equip_of(const char* trigger, int stat, int school, int stacks, double amount,
                         double chance, double duration, double cooldown)
{
  item_t::equip_t e;
  e.trigger_str = trigger;
  e.stat = stat;
  e.school = school;
  // A whole number: a fractional count in the text is cut off, not rounded, so 2.9stack expects 2.
  e.max_stacks = stacks;
  e.amount = amount;
  // A fraction, not a percentage, so 10% in the text is 0.1 here. A value of 0 means that the text
  // gave no chance.
  e.proc_chance = chance;
  e.duration = duration;
  e.cooldown = cooldown;
  return e;
}

// A weapon as it is before anything decodes into it. It has to stand above the table whose rows
// copy it.
const weapon_t no_weapon;

// clang-format off
const effect_case_t effect_cases[] = {
  { SLOT_TRINKET_1, "use=408sp_20dur_120cd", true, "",
    use_of(STAT_SPELL_POWER, 0, 408, 20, 120), {}, no_weapon },
  { SLOT_TRINKET_1, "use=1600fire_45cd", true, "", use_of(0, SCHOOL_FIRE, 1600, 0, 45), {},
    no_weapon },
  { SLOT_TRINKET_1, "use=20dur_120cd", true, "", use_of(0, 0, 0, 20, 120), {}, no_weapon },
  { SLOT_TRINKET_1, "use=100sp_30fire_5cd", true, "",
    use_of(STAT_SPELL_POWER, SCHOOL_FIRE, 30, 0, 5), {}, no_weapon },
  { SLOT_TRINKET_1, "use=408sp_20dur_20cd", true, "", use_of(STAT_SPELL_POWER, 0, 408, 20, 20),
    {}, no_weapon },
  // used again while it lasts, the effect would stack up on itself
  { SLOT_TRINKET_1, "use=408sp_20dur", false,
    "quillbex: Ann has 'use=' encoding '408sp_20dur' at slot trinket1: its cooldown is shorter "
    "than its duration.\n", {}, {}, no_weapon },
  { SLOT_TRINKET_1, "use=408sp_20dur_10cd", false,
    "quillbex: Ann has 'use=' encoding '408sp_20dur_10cd' at slot trinket1: its cooldown is "
    "shorter than its duration.\n", {}, {}, no_weapon },
  { SLOT_TRINKET_1, "use=408sp_20dur_-120cd", false,
    "quillbex: Ann has 'use=' token '-120cd' at slot trinket1: it cannot be negative.\n", {}, {},
    no_weapon },
  // an effect with neither cooldown nor duration would fire for ever at one instant
  { SLOT_TRINKET_1, "use=408sp", false,
    "quillbex: Ann has unknown 'use=' token '408sp' at slot trinket1\n", {}, {}, no_weapon },
  { SLOT_TRINKET_1, "use=500fire_0cd_0dur", false,
    "quillbex: Ann has unknown 'use=' token '500fire' at slot trinket1\n", {}, {}, no_weapon },
  { SLOT_TRINKET_1, "use=408sp_20dur_" + huge_number + "cd", false,
    "quillbex: Ann has unknown 'use=' token '" + huge_number + "cd' at slot trinket1\n", {}, {},
    no_weapon },
  { SLOT_TRINKET_1, "use=408sp_20dur_120cd_5%", false,
    "quillbex: Ann has unknown 'use=' token '5%' at slot trinket1\n", {}, {}, no_weapon },
  // a gain without a duration would be added again at every use; a resource
  // is restored once
  { SLOT_TRINKET_1, "use=100sp_120cd", false,
    "quillbex: Ann has 'use=' encoding '100sp_120cd' at slot trinket1: the statistic it gives "
    "needs a duration.\n", {}, {}, no_weapon },
  { SLOT_TRINKET_1, "use=1000mana_120cd", true, "", use_of(STAT_MANA, 0, 1000, 0, 120), {},
    no_weapon },

  { SLOT_TRINKET_1, "equip=onspellhit_505haste_10%_10dur_45cd", true, "", {},
    equip_of("onspellhit", STAT_HASTE_RATING, 0, 0, 505, 0.1, 10, 45), no_weapon },
  { SLOT_TRINKET_1, "equip=OnSpellCrit_750Nature_3Stack_2.5Cd", true, "", {},
    equip_of("onspellcrit", 0, SCHOOL_NATURE, 3, 750, 0, 0, 2.5), no_weapon },
  { SLOT_TRINKET_1, "equip=10stacks", true, "", {}, equip_of("", 0, 0, 10, 0, 0, 0, 0),
    no_weapon },
  { SLOT_TRINKET_1, "equip=10stack", true, "", {}, equip_of("", 0, 0, 10, 0, 0, 0, 0),
    no_weapon },
  { SLOT_TRINKET_1, "equip=2.9stack", true, "", {}, equip_of("", 0, 0, 2, 0, 0, 0, 0),
    no_weapon },
  { SLOT_TRINKET_1, "equip=10%", true, "", {}, equip_of("", 0, 0, 0, 0, 0.1, 0, 0), no_weapon },
  { SLOT_TRINKET_1, "equip=ondamage_ontick_1duration_2cooldown", true, "", {},
    equip_of("ontick", 0, 0, 0, 0, 0, 1, 2), no_weapon },
  // a cooldown of 0 is none
  { SLOT_TRINKET_1, "equip=onspellhit_505haste_10%_10dur_0cd", true, "", {},
    equip_of("onspellhit", STAT_HASTE_RATING, 0, 0, 505, 0.1, 10, 0), no_weapon },
  { SLOT_TRINKET_1, "equip=onspellhit_505haste_-10%_10dur", false,
    "quillbex: Ann has 'equip=' token '-10%' at slot trinket1: it cannot be negative.\n", {}, {},
    no_weapon },
  { SLOT_TRINKET_1, "equip=onspellhit_505haste_10%_-10dur", false,
    "quillbex: Ann has 'equip=' token '-10dur' at slot trinket1: it cannot be negative.\n", {},
    {}, no_weapon },
  { SLOT_TRINKET_1, "equip=onspellhit_1.5.2sp", false,
    "quillbex: Ann has unknown 'equip=' token '1.5.2sp' at slot trinket1\n", {}, {}, no_weapon },
  { SLOT_TRINKET_1, "equip=1ondamage", false,
    "quillbex: Ann has unknown 'equip=' token '1ondamage' at slot trinket1\n", {}, {},
    no_weapon },
  { SLOT_TRINKET_1, "equip=onspellhit_10%foo", false,
    "quillbex: Ann has unknown 'equip=' token '10%foo' at slot trinket1\n", {}, {}, no_weapon },
  { SLOT_TRINKET_1, "equip=onspellhit_" + huge_number + "sp", false,
    "quillbex: Ann has unknown 'equip=' token '" + huge_number + "sp' at slot trinket1\n", {},
    {}, no_weapon },

  { SLOT_MAIN_HAND, "weapon=sword_2.6speed_100dps", true, "", {}, {},
    weapon_of(WEAPON_SWORD, SCHOOL_PHYSICAL, 260, 100, 2.6) },
  { SLOT_MAIN_HAND, "weapon=300damage_100dps_3speed", true, "", {}, {},
    weapon_of(WEAPON_NONE, SCHOOL_PHYSICAL, 300, 100, 3) },
  { SLOT_MAIN_HAND, "weapon=200damage_100dps_3speed", true, "", {}, {},
    weapon_of(WEAPON_NONE, SCHOOL_PHYSICAL, 300, 100, 3) },
  { SLOT_MAIN_HAND, "weapon=300dmg", true, "", {}, {},
    weapon_of(WEAPON_NONE, SCHOOL_PHYSICAL, 300, 150, 2.0) },
  { SLOT_MAIN_HAND, "weapon=staff_fire_1.8spd_50dps", true, "", {}, {},
    weapon_of(WEAPON_STAFF, SCHOOL_FIRE, 90, 50, 1.8) },
  { SLOT_OFF_HAND, "weapon=unknown", true, "", {}, {},
    weapon_of(WEAPON_SMALL, SCHOOL_PHYSICAL, 0, 0, 2.0) },
  { SLOT_RANGED, "weapon=gun_shadow_1.5speed_200dps", true, "", {}, {},
    weapon_of(WEAPON_GUN, SCHOOL_SHADOW, 300, 200, 1.5) },
  // the wand's type has no name of its own
  { SLOT_RANGED, "weapon=wand_1.5speed", false,
    "quillbex: Ann has unknown 'weapon=' token 'wand' at slot ranged\n", {}, {}, no_weapon },
  { SLOT_TRINKET_2, "weapon=sword_nonsense", true, "", {}, {}, no_weapon },
  { SLOT_MAIN_HAND, "weapon=none", false,
    "quillbex: Ann has unknown 'weapon=' token 'none' at slot main_hand\n", {}, {}, no_weapon },
  // the game's swing times are 1.0 to 5.0 s; one near 0 would swing without end
  { SLOT_MAIN_HAND, "weapon=sword_1speed_100dps", true, "", {}, {},
    weapon_of(WEAPON_SWORD, SCHOOL_PHYSICAL, 100, 100, 1) },
  { SLOT_MAIN_HAND, "weapon=sword_5speed_100dps", true, "", {}, {},
    weapon_of(WEAPON_SWORD, SCHOOL_PHYSICAL, 500, 100, 5) },
  { SLOT_MAIN_HAND, "weapon=sword_0speed_100dps", false,
    "quillbex: Ann has 'weapon=' token '0speed' at slot main_hand: a weapon's speed is 1.0 to "
    "5.0 seconds.\n", {}, {}, no_weapon },
  { SLOT_MAIN_HAND, "weapon=sword_0.0001speed_100dps", false,
    "quillbex: Ann has 'weapon=' token '0.0001speed' at slot main_hand: a weapon's speed is 1.0 "
    "to 5.0 seconds.\n", {}, {}, no_weapon },
  { SLOT_MAIN_HAND, "weapon=sword_5.1speed_100dps", false,
    "quillbex: Ann has 'weapon=' token '5.1speed' at slot main_hand: a weapon's speed is 1.0 to "
    "5.0 seconds.\n", {}, {}, no_weapon },
  // the minus sign is no longer dropped: a "-1speed" axe is no 1-second axe
  { SLOT_MAIN_HAND, "weapon=axe_-1speed_100dps", false,
    "quillbex: Ann has 'weapon=' token '-1speed' at slot main_hand: it cannot be negative.\n", {},
    {}, no_weapon },
  { SLOT_MAIN_HAND, "weapon=axe_2speed_-300damage", false,
    "quillbex: Ann has 'weapon=' token '-300damage' at slot main_hand: it cannot be negative.\n",
    {}, {}, no_weapon },
  { SLOT_MAIN_HAND, "weapon=sword_" + huge_number + "dps", false,
    "quillbex: Ann has unknown 'weapon=' token '" + huge_number + "dps' at slot main_hand\n", {},
    {}, no_weapon },
  { SLOT_MAIN_HAND, "weapon=sword_100hits", false,
    "quillbex: Ann has unknown 'weapon=' token '100hits' at slot main_hand\n", {}, {},
    no_weapon },
};
// clang-format on

TEST(item_encodings, use_equip_and_weapon_encodings_fill_their_records_or_refuse_a_token)
{
  for (const effect_case_t& c : effect_cases)
  {
    sim_t sim;
    player_t* p = new test_player_t(&sim, "Ann");
    item_t& item = p->items[c.slot];
    // The name must not be one of the known items. Otherwise the table of known items would fill
    // in a use or equip effect that the row does not expect.
    item.options_str = "thing," + c.option;
    decoded_t d = decode(item);
    EXPECT_EQ(d.ok, c.ok) << c.option;
    EXPECT_EQ(d.out, c.printed) << c.option;
    if (!c.ok)
      continue;
    // The use and equip records and the weapon are compared for each accepted row, whichever
    // option it has. A use= row thus also shows that its tokens did not spill into the equip
    // record.
    EXPECT_EQ(item.use.stat, c.use.stat) << c.option;
    EXPECT_EQ(item.use.school, c.use.school) << c.option;
    EXPECT_DOUBLE_EQ(item.use.amount, c.use.amount) << c.option;
    EXPECT_DOUBLE_EQ(item.use.duration, c.use.duration) << c.option;
    EXPECT_DOUBLE_EQ(item.use.cooldown, c.use.cooldown) << c.option;
    EXPECT_EQ(item.equip.trigger_str, c.equip.trigger_str) << c.option;
    EXPECT_EQ(item.equip.stat, c.equip.stat) << c.option;
    EXPECT_EQ(item.equip.school, c.equip.school) << c.option;
    EXPECT_EQ(item.equip.max_stacks, c.equip.max_stacks) << c.option;
    EXPECT_DOUBLE_EQ(item.equip.amount, c.equip.amount) << c.option;
    EXPECT_DOUBLE_EQ(item.equip.proc_chance, c.equip.proc_chance) << c.option;
    EXPECT_DOUBLE_EQ(item.equip.duration, c.equip.duration) << c.option;
    EXPECT_DOUBLE_EQ(item.equip.cooldown, c.equip.cooldown) << c.option;
    // Null for a slot that holds no weapon. The main hand is compared instead and must still equal
    // no_weapon, so a trinket's weapon= piece that reached it would fail the row.
    const weapon_t* w = item.weapon();
    if (!w)
      w = &p->main_hand_weapon;  // untouched by an item of another slot
    EXPECT_EQ(w->type, c.weapon.type) << c.option;
    EXPECT_EQ(w->school, c.weapon.school) << c.option;
    EXPECT_DOUBLE_EQ(w->damage, c.weapon.damage) << c.option;
    EXPECT_DOUBLE_EQ(w->dps, c.weapon.dps) << c.option;
    EXPECT_DOUBLE_EQ(w->swing_time, c.weapon.swing_time) << c.option;
  }
}

TEST(item_encodings, only_weapon_slots_describe_a_weapon)
{
  sim_t sim;
  player_t* p = new test_player_t(&sim, "Ann");
  // The item hands out the address of the player's own weapon, not a copy, so decoding a weapon=
  // piece changes what the player fights with.
  EXPECT_EQ(p->items[SLOT_MAIN_HAND].weapon(), &p->main_hand_weapon);
  EXPECT_EQ(p->items[SLOT_OFF_HAND].weapon(), &p->off_hand_weapon);
  EXPECT_EQ(p->items[SLOT_RANGED].weapon(), &p->ranged_weapon);
  EXPECT_EQ(p->items[SLOT_HEAD].weapon(), nullptr);
  // An item made from a text belongs to no slot, and a default one has no player either. Both
  // answer null, so callers have to test the pointer before using it.
  EXPECT_EQ(item_t(p, "x").weapon(), nullptr);
  EXPECT_EQ(item_t().weapon(), nullptr);
}

// ---------------------------------------------------------------------------
// Known items
// ---------------------------------------------------------------------------

TEST(known_items, every_known_item_decodes_to_an_effect_with_a_cooldown_or_a_trigger)
{
  // Some names are written as a player would type them, with capitals and spaces, to show that
  // init() turns them into the spelling the table uses.
  const char* const uses[] = { "Energy Siphon",
                               "hyperspeed_accelerators",
                               "living_flame",
                               "mark_of_norgannon",
                               "platinum_disks_of_battle",
                               "platinum_disks_of_swiftness",
                               "platinum_disks_of_sorcery",
                               "scale_of_fates",
                               "spirit_world_glass",
                               "wrathstone" };
  const char* const equips[] = {
    "blood_of_the_old_god",
    "Comet's Trail",
    "dark_matter",
    "darkmoon_card_crusade",
    "dying_curse",
    "elemental_focus_stone",
    "embrace_of_the_spider",
    "eye_of_magtheridon",
    "eye_of_the_broodmother",
    "flare_of_the_heavens",
    "forge_ember",
    "fury_of_the_five_flights",
    "grim_toll",
    "illustration_of_the_dragon_soul",
    "mark_of_defiance",
    "mirror_of_truth",
    "mjolnir_runestone",
    "Pandora's Plea",
    "pyrite_infuser",
    "quagmirrans_eye",
    "shiffars_nexus_horn",
    "sextant_of_unstable_currents",
    "Sundial of the Exiled",
    "wrath_of_cenarius",
    "bandits_insignia",
    "extract_of_necromantic_power",
    "lightning_capacitor",
    "timbals_crystal",
    "thunder_capacitor",
  };
  sim_t sim;
  player_t* p = new test_player_t(&sim, "Ann");
  for (const char* name : uses)
  {
    item_t item(p, name);
    ASSERT_TRUE(item.init()) << name;
    // These effects all give a statistic for a time, so all three parts must be present. With one
    // missing, the effect would do nothing or be refused by the rules for use= texts.
    EXPECT_NE(item.use.stat, STAT_NONE) << name;
    EXPECT_GT(item.use.cooldown, 0) << name;
    EXPECT_GT(item.use.duration, 0) << name;
  }
  for (const char* name : equips)
  {
    item_t item(p, name);
    ASSERT_TRUE(item.init()) << name;
    // An equip effect either raises a statistic or strikes with a school of damage, and one of the
    // two is enough. With neither, a proc would have nothing to do.
    EXPECT_TRUE(item.equip.stat != STAT_NONE || item.equip.school != SCHOOL_NONE) << name;
    // Trigger words begin with "on". An effect with an empty trigger would decode without
    // complaint and then be registered on no callback list, so it would never fire.
    EXPECT_EQ(item.equip.trigger_str.substr(0, 2), "on") << name;
  }
}

TEST(known_items, the_tables_give_lower_case_encodings_that_an_option_overrides)
{
  // A marker for the failing lookup: a miss returns false and must leave the caller's string as it
  // was. The lookup is case-sensitive, so "Wrathstone" misses and a caller has to lower the name
  // first, as init() does.
  std::string encoding = "kept";
  EXPECT_FALSE(unique_gear_t::get_use_encoding(encoding, "Wrathstone"));
  EXPECT_EQ(encoding, "kept");
  EXPECT_TRUE(unique_gear_t::get_use_encoding(encoding, "wrathstone"));
  EXPECT_EQ(encoding, "856ap_20dur_120cd");
  // Use and equip effects are looked up separately, so a name found by one lookup can be missing
  // from the other.
  EXPECT_FALSE(unique_gear_t::get_equip_encoding(encoding, "wrathstone"));
  EXPECT_TRUE(unique_gear_t::get_equip_encoding(encoding, "sundial_of_the_exiled"));
  EXPECT_EQ(encoding, "onspellhit_590sp_10%_10dur_45cd");

  sim_t sim;
  player_t* p = new test_player_t(&sim, "Ann");
  // Without the equip piece this item would take the 590 spell power of the table entry. The
  // option replaces that entry as a whole: its 10% chance and 45 s cooldown do not reappear in the
  // canonical text.
  item_t item(p, "Sundial of the Exiled,equip=onspellcrit_100sp_5dur");
  ASSERT_TRUE(item.init());
  EXPECT_EQ(item.options_str, "sundial_of_the_exiled,equip=onspellcrit_100sp_5dur");
  EXPECT_DOUBLE_EQ(item.equip.amount, 100);
}

// ---------------------------------------------------------------------------
// The player's items
// ---------------------------------------------------------------------------

TEST(item_player, slotless_items_count_for_stats_and_procs_and_repeat_with_a_warning)
{
  sim_t sim;
  sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
  player_t* p = new test_player_t(&sim, "Ann");
  p->initialized = 1;
  p->items[SLOT_TRINKET_1].options_str = "dying_curse";
  // Items without a slot, separated by slashes. The first piece reads "dying_curse,stats=10sp",
  // which is not the bare name worn in the trinket slot and so gives no warning. The second is
  // exactly that name and gives the one warning expected.
  p->items_str = "dying_curse,stats=10sp/dying_curse";
  testing::internal::CaptureStdout();
  p->init_items();
  // only the whole piece is compared with the names already worn
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "quillbex: Player Ann has multiple dying_curse equipped.\n");
  // The slotless items are appended after the fixed slots, at SLOT_MAX and SLOT_MAX + 1. The
  // repeated item is kept in spite of the warning.
  ASSERT_EQ(p->items.size(), (size_t)SLOT_MAX + 2);
  EXPECT_FALSE(p->items[SLOT_MAX].active());
  // Just the 10 from the stats piece. The spell power of the three equip effects comes from procs
  // during the fight and must not be counted as gear.
  EXPECT_DOUBLE_EQ(p->gear.spell_power, 10);

  unique_gear_t::register_callbacks(p);
  // The worn item and both slotless ones each register a proc. The trigger is onspellhit, which
  // covers critical hits as well but not misses.
  EXPECT_EQ(p->spell_result_callbacks[RESULT_HIT].size(), 3u);
  EXPECT_EQ(p->spell_result_callbacks[RESULT_CRIT].size(), 3u);
  EXPECT_EQ(p->spell_result_callbacks[RESULT_MISS].size(), 0u);
  // The three procs share one record, which is found by name. With a record for each, the same
  // name would appear three times in the player's list.
  int records = 0;
  for (proc_t* r = p->proc_list; r; r = r->next)
    records += r->name == "dying_curse";
  EXPECT_EQ(records, 1);
}

// ---------------------------------------------------------------------------
// Saved profiles
// ---------------------------------------------------------------------------

TEST(item_profile_e2e, a_saved_profile_writes_the_canonical_items_and_reads_back_the_same)
{
  e2e_t h;
  // The neck has an empty id, which asks for no download and vanishes from the saved text. The
  // trinket has just a name, and the profile gains the equip encoding from the table.
  auto first = h.run(
    { "mage=M", "head=cap,stats=50int_30sp", "neck=Chain,id=", "trinket1=sundial_of_the_exiled",
      "back=Cloak,stats=20sp,enchant=lightweave", "iterations=1", "save_profiles=1" });
  ASSERT_EQ(first.status, 0) << first.out;
  std::string saved = first.file("save_M.quillbex");
  // The newlines on both sides pin the whole line, so an extra piece at the end of an item would
  // fail the check and not slip through as a partial match.
  EXPECT_NE(saved.find("\nhead=cap,stats=50int_30sp\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nneck=chain\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\ntrinket1=sundial_of_the_exiled,equip=onspellhit_590sp_10%_10dur_45cd\n"),
            std::string::npos)
    << saved;
  EXPECT_NE(saved.find("\nback=cloak,stats=20sp,enchant=lightweave\n"), std::string::npos) << saved;

  h.write("profile.quillbex", saved);
  // This run gets its player and items from the saved file alone. Saving again must give the same
  // text byte for byte, which shows that the canonical form is a fixed point: reading it back and
  // writing it changes nothing.
  auto second = h.run({ "profile.quillbex", "iterations=1", "save_profiles=1" });
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(second.file("save_M.quillbex"), saved);
}

// "+10 All Stats" (a gem, a socket bonus, an equip line) is imported as
// "10all", in any of the three encodings; a profile that carries it reads
// back with that much more of each attribute.
TEST(item_profile_e2e, all_stats_in_stats_gems_and_enchants_read_back_from_a_saved_profile)
{
  e2e_t h;
  // The baseline: the same mage and head item without any statistics, under the same raid and time
  // options as the later run, so that the head's amounts are the intended difference between the
  // two.
  auto plain = h.run({ "optimal_raid=0", "mage=M", "head=hood", "iterations=1", "max_time=20" });
  // The three pieces add 3 + 10 + 2 = 15 to each attribute, the difference checked at the end.
  // This run is needed only for the profile it saves, and its report is not compared.
  auto first = h.run({ "mage=M", "head=hood,stats=3all,gems=10all,enchant=2all", "iterations=1",
                       "save_profiles=1" });
  ASSERT_EQ(first.status, 0) << first.out;
  std::string saved = first.file("save_M.quillbex");
  EXPECT_NE(saved.find("\nhead=hood,stats=3all,gems=10all,enchant=2all\n"), std::string::npos)
    << saved;

  h.write("profile.quillbex", saved);
  auto second = h.run({ "optimal_raid=0", "profile.quillbex", "iterations=1", "max_time=20" });
  ASSERT_EQ(second.status, 0) << second.out;
  // Returns an empty string when the report has no such line. The count of five attributes then
  // fails with a message, where indexing an empty vector would be undefined.
  auto core = [](const run_result_t& r) {
    std::vector<std::string> lines = lines_with(r.out, "  Core Stats:");
    return lines.empty() ? std::string() : lines[0];
  };
  // the attributes as the report rounds them: 15 more of each, no buff scaling them
  std::regex number("(strength|agility|stamina|intellect|spirit)=([0-9]+)");
  // Named strings are needed here because std::sregex_iterator keeps iterators into the text it
  // searches, and a temporary would be gone before the loop ended.
  std::string before = core(plain), after = core(second);
  std::vector<int> a, b;
  for (std::sregex_iterator i(before.begin(), before.end(), number), end; i != end; ++i)
    a.push_back(std::stoi((*i)[2]));
  for (std::sregex_iterator i(after.begin(), after.end(), number), end; i != end; ++i)
    b.push_back(std::stoi((*i)[2]));
  ASSERT_EQ(a.size(), 5u) << before;
  ASSERT_EQ(b.size(), 5u) << after;
  // The two vectors are matched by position, which works because both reports list the attributes
  // in the same order. The tolerance lets 14 to 16 pass, so that rounding in the report cannot
  // fail the test.
  for (size_t i = 0; i < 5; i++)
    EXPECT_NEAR(b[i] - a[i], 15, 1) << before << "\n" << after;
}

TEST(item_profile_e2e, a_bad_token_ends_the_run_naming_it_and_the_item)
{
  e2e_t h;
  auto r = h.run({ "mage=M", "head=cap,stats=50int_30bogus", "iterations=1" });
  EXPECT_EQ(r.status, 1);
  // The two lines are searched for as one text, so the decoder's message has to come directly
  // before the one that ends the run. The first names the token and the slot, the second the item
  // and the player.
  EXPECT_NE(r.out.find("quillbex: M has unknown 'stats=' token '30bogus' at slot head\n"
                       "quillbex: Unable to initialize item 'cap' on player 'M'\n"),
            std::string::npos)
    << r.out;
}

TEST(item_profile_e2e, a_self_triggering_discharge_proc_runs_a_fight_in_normal_time)
{
  e2e_t h;
  // Neither equip effect has a chance or a cooldown. The strike of one can set off the other, so a
  // chain without a limit would keep the run from finishing. The use effect starts such a chain
  // again each second of the fight.
  auto r = h.run({ "mage=M", "trinket1=rocket,use=1000fire_1cd,equip=onspellhit_100fire",
                   "trinket2=spark,equip=ondamage_50fire", "actions=use_item,name=rocket",
                   "iterations=3", "max_time=60" });
  EXPECT_EQ(r.status, 0) << r.out;
}

// ---------------------------------------------------------------------------
// Item procs
// ---------------------------------------------------------------------------

// A simulation with a real global stream, its target ready, and players
// whose items are set from option texts; the wheel runs like the fight
// loop's.
struct proc_world_t
{
  sim_t sim;
  test_player_t* player;

  proc_world_t()
  {
    // The wheel gets its size before the players are added and before any proc can schedule an
    // event on it. The random stream is also in place before procs are registered.
    sim.size_wheel();
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    sim.target->init();
    player = add_player("Ann");
  }

  test_player_t* add_player(const std::string& name)
  {
    test_player_t* p = new test_player_t(&sim, name);
    p->initialized = 1;
    // The ratings are those of level 80. Tests that convert a rating, as the executioner ones do,
    // read the factor from the player instead of writing it out.
    p->rating.init(80);
    p->init_gains();
    p->init_procs();
    // Mana starts at half of the maximum, so that gains show up in full and are not cut off at the
    // limit.
    p->resource_max[RESOURCE_MANA] = 10000;
    p->resource_current[RESOURCE_MANA] = 5000;
    p->resource_max[RESOURCE_HEALTH] = 10000;
    p->resource_current[RESOURCE_HEALTH] = 10000;
    return p;
  }

  // Decodes the item text into the slot and, unless more items follow,
  // registers the procs of everything the player wears.
  void wear(int slot, const std::string& options, bool last = true)
  {
    player->items[slot].options_str = options;
    // ASSERT in a helper returns from the helper, not from the test that called it. After a
    // failure here the test goes on with no proc registered, so the first message is the one to
    // read.
    ASSERT_TRUE(player->items[slot].init()) << options;
    // Registration covers all the items the player wears at once. Calling it after each of two
    // items would register the first one's proc twice.
    if (last)
      unique_gear_t::register_callbacks(player);
  }

  // Answers the rolls of the stream of that name, made after this call.
  answering_rng_t* answer_rolls(player_t* p, const std::string& name, std::vector<bool> answers)
  {
    // Together with the list entry below, this makes a proc find its own stream by name instead of
    // rolling on the global one. The tests call this before they register the procs, so that the
    // prepared stream is already there to be found.
    sim.smooth_rng = 1;
    answering_rng_t* r = new answering_rng_t(std::move(answers));
    r->name = name;
    // Put at the head of the list, so that a search by name meets this stream before any other of
    // the same name.
    r->next = p->rng_list;
    p->rng_list = r;
    return r;
  }

  // The leading colons are needed: inside the class the plain name means this member, which hides
  // the free function.
  void run_until(double time) { ::run_until(sim, time); }

  // Reads the entry that a plain "sp" gain raises, the one not tied to a single school.
  double spell_power() const { return player->spell_power[SCHOOL_MAX]; }

  // The action is null by default, which suits procs that do not look at it. Weapon enchants read
  // the action's weapon, so their tests pass a real one.
  void trigger_all(std::vector<action_callback_t*>& list, action_t* a = nullptr)
  {
    trigger_callbacks(list, a);
  }

  // Returns null when no record has that name. Tests rely on this to show that an effect keeps no
  // record at all.
  proc_t* find_proc(const std::string& name) const
  {
    for (proc_t* r = player->proc_list; r; r = r->next)
      if (r->name == name)
        return r;
    return nullptr;
  }
};

TEST(item_proc, a_proc_without_chance_gains_on_every_landed_spell_and_refreshes_its_duration)
{
  proc_world_t w;
  w.wear(SLOT_TRINKET_1, "charm,equip=onspellhit_100sp_10dur");
  auto& hits = w.player->spell_result_callbacks[RESULT_HIT];
  ASSERT_EQ(hits.size(), 1u);
  // The trigger onspellhit means any result that lands, so blocks, glancing blows and critical
  // hits carry the proc as well, and misses do not.
  EXPECT_EQ(w.player->spell_result_callbacks[RESULT_BLOCK].size(), 1u);
  EXPECT_EQ(w.player->spell_result_callbacks[RESULT_GLANCE].size(), 1u);
  EXPECT_EQ(w.player->spell_result_callbacks[RESULT_CRIT].size(), 1u);
  EXPECT_EQ(w.player->spell_result_callbacks[RESULT_MISS].size(), 0u);

  w.trigger_all(hits);
  EXPECT_DOUBLE_EQ(w.spell_power(), 100);
  w.run_until(6);
  w.trigger_all(hits);  // at the limit: no more, but 10 s from now
  EXPECT_DOUBLE_EQ(w.spell_power(), 100);
  w.run_until(15.9);
  EXPECT_DOUBLE_EQ(w.spell_power(), 100);
  // The gain at 0 s would have ended at 10 s. The second trigger at 6 s moved the end to 16 s,
  // which the checks at 15.9 and 16.1 s enclose.
  w.run_until(16.1);
  EXPECT_DOUBLE_EQ(w.spell_power(), 0);
  // This effect has no chance to roll, and no record of procs is kept under its name. The
  // dying_curse item, which rolls 15%, does have one.
  EXPECT_EQ(w.find_proc("charm"), nullptr);
}

TEST(item_proc, stacks_build_to_their_limit_and_fall_off_together)
{
  proc_world_t w;
  w.wear(SLOT_TRINKET_1, "Eye of the Broodmother");
  auto& hits = w.player->spell_result_callbacks[RESULT_CRIT];
  // Triggers come at 1, 2 and so on up to 7 s. Each of them renews the time for the whole stack,
  // so it is the last one that decides when everything ends.
  for (int i = 0; i < 7; i++)
  {
    w.run_until(i + 1.0);
    w.trigger_all(hits);
  }
  EXPECT_DOUBLE_EQ(w.spell_power(), 125);
  w.run_until(16.9);
  EXPECT_DOUBLE_EQ(w.spell_power(), 125);
  // The last trigger at 7 s plus 10 s is 17 s. The whole gain ends in one step, not one stack at a
  // time.
  w.run_until(17.1);
  EXPECT_DOUBLE_EQ(w.spell_power(), 0);
}

TEST(item_proc, chance_counts_procs_and_the_cooldown_ignores_triggers_until_it_ends)
{
  proc_world_t w;
  // One answer for each roll that should take place: a failure, then two successes. The trigger
  // during the cooldown must not use one up.
  answering_rng_t* r = w.answer_rolls(w.player, "dying_curse", { false, true, true });
  w.wear(SLOT_TRINKET_1, "dying_curse");
  auto& hits = w.player->spell_result_callbacks[RESULT_HIT];
  w.trigger_all(hits);  // fails its roll
  EXPECT_DOUBLE_EQ(w.spell_power(), 0);
  w.run_until(1);
  w.trigger_all(hits);
  EXPECT_DOUBLE_EQ(w.spell_power(), 765);
  // The proc at 1 s gave its gain until 11 s and its cooldown runs until 46 s, so at 30 s the gain
  // is gone but a new one is still barred.
  w.run_until(30);
  EXPECT_DOUBLE_EQ(w.spell_power(), 0);
  w.trigger_all(hits);  // cooling down until 46: no roll at all
  // The list of chances grows with each roll. It stays at two, which shows that the cooldown is
  // checked before the stream is asked, not after.
  EXPECT_EQ(r->chances.size(), 2u);
  w.run_until(46.5);
  w.trigger_all(hits);
  EXPECT_DOUBLE_EQ(w.spell_power(), 765);
  ASSERT_EQ(r->chances.size(), 3u);
  EXPECT_DOUBLE_EQ(r->chances[0], 0.15);
  // Counts successes, not triggers: four triggers led to three rolls, and two of those succeeded.
  EXPECT_DOUBLE_EQ(w.find_proc("dying_curse")->count, 2);

  // a new fight starts with the cooldown ready and nothing up
  w.sim.flush_events();
  // The last proc at 46.5 s left a cooldown that runs to 91.5 s. With the clock back at 0, a
  // callback that kept that time would ignore the trigger below, so reset() has to clear it.
  w.sim.current_time = 0;
  for (action_callback_t* cb : hits)
    cb->reset();
  // The event that would have taken the gain away was flushed, so the test removes the gain
  // itself. Otherwise the next proc would add a second 765 on top.
  w.player->spell_power[SCHOOL_MAX] = 0;
  // The first three answers are used up, so the roll of the new fight needs one of its own.
  r->answers.push_back(true);
  w.trigger_all(hits);
  EXPECT_DOUBLE_EQ(w.spell_power(), 765);
}

TEST(item_proc, a_mana_proc_without_duration_gives_its_mana_once_per_fight)
{
  proc_world_t w;
  w.answer_rolls(w.player, "mark_of_defiance", { true, true });
  w.wear(SLOT_TRINKET_1, "mark_of_defiance");
  auto& hits = w.player->spell_result_callbacks[RESULT_HIT];
  w.trigger_all(hits);
  w.run_until(20);
  w.trigger_all(hits);
  // From 5000 the first success adds 150. Both rolls are set to succeed, yet the trigger at 20 s
  // adds nothing, where a second gain would give 5300.
  EXPECT_DOUBLE_EQ(w.player->resource_current[RESOURCE_MANA], 5150);
}

TEST(item_proc, each_trigger_word_registers_on_its_own_lists)
{
  struct case_t
  {
    const char* trigger;
    // The expected length of each callback list. The damage column stands for two lists, direct
    // and periodic damage, because ondamage registers on both. A hit trigger also fills the
    // critical list, while a crit trigger fills that one alone.
    size_t damage, tick, spell_hit, spell_crit, spell_miss, attack_hit, attack_crit, attack_miss;
  };
  // clang-format off
  const case_t cases[] = {
    { "ondamage", 1, 0, 0, 0, 0, 0, 0, 0 },     { "ontick", 0, 1, 0, 0, 0, 0, 0, 0 },
    { "onspellhit", 0, 0, 1, 1, 0, 0, 0, 0 },   { "onspellcrit", 0, 0, 0, 1, 0, 0, 0, 0 },
    { "onspellmiss", 0, 0, 0, 0, 1, 0, 0, 0 },  { "onattackhit", 0, 0, 0, 0, 0, 1, 1, 0 },
    { "onattackcrit", 0, 0, 0, 0, 0, 0, 1, 0 }, { "onattackmiss", 0, 0, 0, 0, 0, 0, 0, 1 },
    { "", 0, 0, 0, 0, 0, 0, 0, 0 },
  };
  // clang-format on
  for (const case_t& c : cases)
  {
    // Once as a gain of a statistic and once as a discharge, because the two kinds of proc must
    // treat the trigger words alike.
    for (const char* effect : { "100sp", "100fire" })
    {
      proc_world_t w;
      std::string equip = std::string("equip=") + effect + (*c.trigger ? "_" : "") + c.trigger;
      w.wear(SLOT_TRINKET_1, "charm," + equip);
      player_t* p = w.player;
      EXPECT_EQ(p->direct_damage_callbacks.size(), c.damage) << equip;
      EXPECT_EQ(p->tick_damage_callbacks.size(), c.damage) << equip;
      EXPECT_EQ(p->tick_callbacks.size(), c.tick) << equip;
      EXPECT_EQ(p->spell_result_callbacks[RESULT_HIT].size(), c.spell_hit) << equip;
      EXPECT_EQ(p->spell_result_callbacks[RESULT_CRIT].size(), c.spell_crit) << equip;
      EXPECT_EQ(p->spell_result_callbacks[RESULT_MISS].size(), c.spell_miss) << equip;
      EXPECT_EQ(p->attack_result_callbacks[RESULT_HIT].size(), c.attack_hit) << equip;
      EXPECT_EQ(p->attack_result_callbacks[RESULT_CRIT].size(), c.attack_crit) << equip;
      EXPECT_EQ(p->attack_result_callbacks[RESULT_MISS].size(), c.attack_miss) << equip;
      EXPECT_EQ(p->spell_result_callbacks[RESULT_NONE].size(), 0u) << equip;
      EXPECT_EQ(p->attack_result_callbacks[RESULT_DODGE].size(), 0u) << equip;
    }
  }
}

TEST(item_proc, an_equip_stat_that_a_fight_cannot_change_is_refused_before_the_fight)
{
  proc_world_t w;
  // The decoder accepts this statistic, so the refusal has to come from registration. That is why
  // the test does not use wear(), which would register outside the capture.
  w.player->items[SLOT_TRINKET_1].options_str = "charm,equip=onspellhit_10wdps";
  ASSERT_TRUE(w.player->items[SLOT_TRINKET_1].init());
  // Registration ends the program on this error, so it has to run inside the function given to
  // capture_stop(), which reports the exit status and what was printed.
  captured_t stopped = capture_stop([&] { unique_gear_t::register_callbacks(w.player); });
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out,
            "quillbex: Player Ann has item charm whose 'equip=' effect names statistic "
            "'weapon_dps', which a fight cannot change.\n");
}

// The damage booked under a discharge proc's name.
stats_t* stats_named(player_t* p, const std::string& name)
{
  for (stats_t* s = p->stats_list; s; s = s->next)
    if (s->name == name)
      return s;
  return nullptr;
}

TEST(item_proc, a_discharge_fires_when_its_stacks_fill_and_then_cools_down)
{
  proc_world_t w;
  w.wear(SLOT_TRINKET_1, "lightning_capacitor");
  auto& crits = w.player->spell_result_callbacks[RESULT_CRIT];
  ASSERT_EQ(crits.size(), 1u);
  EXPECT_EQ(w.player->spell_result_callbacks[RESULT_HIT].size(), 0u);
  // Looked up before anything has fired: both the damage record and the proc record exist as soon
  // as the item is registered. The pointers stay in use through the rest of the test.
  stats_t* s = stats_named(w.player, "lightning_capacitor");
  ASSERT_NE(s, nullptr);
  proc_t* proc = w.find_proc("lightning_capacitor");
  ASSERT_NE(proc, nullptr);

  // Each critical hit adds one stack and does no damage yet. The strike comes with the third, and
  // the cooldown of 2.5 s starts at that moment, at 0 s.
  w.trigger_all(crits);
  w.trigger_all(crits);
  EXPECT_DOUBLE_EQ(proc->count, 0);
  w.trigger_all(crits);  // the third fills the stacks
  EXPECT_DOUBLE_EQ(proc->count, 1);
  EXPECT_DOUBLE_EQ(s->num_executes, 1);
  w.run_until(1);
  // Five triggers would be enough for another strike if they counted, so an unchanged count shows
  // that the cooldown holds them off.
  for (int i = 0; i < 5; i++)
    w.trigger_all(crits);  // within the 2.5 s cooldown: ignored
  EXPECT_DOUBLE_EQ(proc->count, 1);
  // Just past the end of the cooldown at 2.5 s. Three more critical hits then bring the second
  // strike.
  w.run_until(2.6);
  w.trigger_all(crits);
  w.trigger_all(crits);
  w.trigger_all(crits);
  EXPECT_DOUBLE_EQ(proc->count, 2);
  EXPECT_DOUBLE_EQ(s->num_executes, 2);
}

TEST(item_proc, a_discharge_whose_strike_sets_it_off_again_strikes_once_per_trigger)
{
  struct case_t
  {
    const char* equip;
    bool on_damage;
    // Without a cooldown the outer walk reaches bauble, whose strike sets off charm, and charm's
    // own strike finds bauble busy. The walk then reaches charm, which strikes and sets off bauble
    // in the same way, so each strikes twice. With a cooldown both are already cooling when the
    // walk reaches charm, which leaves one strike each.
    double charm, bauble;  // strikes of each per outer trigger
  };
  // The outer walk runs bauble, then charm.  Each strike sets off the other
  // proc once, never its own; a cooldown started before the strike keeps
  // the outer walk's own trigger of charm out.
  // clang-format off
  const case_t cases[] = {
    { "equip=onspellhit_100fire", false, 2, 2 },
    { "equip=ondamage_100fire", true, 2, 2 },
    { "equip=onspellhit_100fire_1cd", false, 1, 1 },
  };
  // clang-format on
  for (const case_t& c : cases)
  {
    proc_world_t w;
    // Must be set before the strikes begin: a strike that missed would not set off the other proc,
    // and the counts would then depend on chance.
    w.player->spell_hit = 1;  // every strike lands
    // Passing false holds registration back until the second trinket is on, so that each proc is
    // registered once.
    w.wear(SLOT_TRINKET_1, std::string("charm,") + c.equip, false);
    w.wear(SLOT_TRINKET_2, std::string("bauble,") + c.equip);
    auto& list = c.on_damage ? w.player->direct_damage_callbacks
                             : w.player->spell_result_callbacks[RESULT_HIT];
    ASSERT_EQ(list.size(), 2u) << c.equip;
    for (int i = 1; i <= 3; i++)
    {
      // The rounds are 2 s apart, longer than the 1 s cooldown in the last row, so each round
      // starts with both procs ready and the totals are three times the count per trigger.
      w.run_until(2.0 * i);
      w.trigger_all(list);
    }
    EXPECT_DOUBLE_EQ(w.find_proc("charm")->count, 3 * c.charm) << c.equip;
    EXPECT_DOUBLE_EQ(w.find_proc("bauble")->count, 3 * c.bauble) << c.equip;
    EXPECT_DOUBLE_EQ(stats_named(w.player, "charm")->num_executes, 3 * c.charm) << c.equip;
  }
}

TEST(item_proc, built_in_effects_follow_the_cloak_and_the_meta_gem)
{
  {
    // Each block has its own world, so the callbacks of one case do not add to the counts of the
    // next.
    proc_world_t w;
    w.wear(SLOT_BACK, "cloak,enchant=lightweave");
    EXPECT_EQ(w.player->spell_result_callbacks[RESULT_HIT].size(), 1u);
    EXPECT_EQ(w.player->spell_result_callbacks[RESULT_MISS].size(), 0u);
  }
  {
    // a lightweave enchant on another slot is no cloak enchant
    proc_world_t w;
    w.wear(SLOT_CHEST, "robe,enchant=lightweave");
    EXPECT_EQ(w.player->spell_result_callbacks[RESULT_HIT].size(), 0u);
  }
  {
    proc_world_t w;
    // No item is worn here. Registration reads the gem from the player, so it does not matter
    // which item set it.
    w.player->meta_gem = META_MYSTICAL_SKYFIRE;
    unique_gear_t::register_callbacks(w.player);
    EXPECT_EQ(w.player->spell_result_callbacks[RESULT_CRIT].size(), 1u);
  }
}

TEST(item_proc, the_greatness_card_raises_the_largest_attribute_and_is_marked_special)
{
  struct case_t
  {
    double strength, agility, intellect, spirit;
    // The attribute expected to rise. On a tie the first in the order strength, agility,
    // intellect, spirit wins, so agility is chosen when it, intellect and spirit are all 40.
    int attribute;
  };
  // clang-format off
  const case_t cases[] = {
    { 10, 20, 30, 5, ATTR_INTELLECT },
    { 50, 20, 30, 5, ATTR_STRENGTH },
    { 10, 40, 40, 40, ATTR_AGILITY },
    { 10, 20, 30, 31, ATTR_SPIRIT },
  };
  // clang-format on
  for (const case_t& c : cases)
  {
    proc_world_t w;
    player_t* p = w.player;
    // Set before the card is put on, because its effect chooses by these initial values and not by
    // the current attributes, which are still 0 in this test.
    p->attribute_initial[ATTR_STRENGTH] = c.strength;
    p->attribute_initial[ATTR_AGILITY] = c.agility;
    p->attribute_initial[ATTR_INTELLECT] = c.intellect;
    p->attribute_initial[ATTR_SPIRIT] = c.spirit;
    w.answer_rolls(p, "darkmoon_greatness", { true });
    // Recognised by name, as the text has no equip piece. The proc rolls on a stream with a
    // shorter name than the item, which is the one prepared above.
    w.wear(SLOT_TRINKET_2, "Darkmoon Card: Greatness");
    EXPECT_EQ(p->items[SLOT_TRINKET_2].unique, 1);
    ASSERT_EQ(p->direct_damage_callbacks.size(), 1u);
    ASSERT_EQ(p->tick_damage_callbacks.size(), 1u);
    w.trigger_all(p->direct_damage_callbacks);
    // Checks all the attributes in the range, stamina included, so that the 300 is seen to land on
    // one of them and nowhere else.
    for (int attr = ATTR_STRENGTH; attr <= ATTR_SPIRIT; attr++)
      EXPECT_DOUBLE_EQ(p->attribute[attr], attr == c.attribute ? 300 : 0) << attr;
  }
}

// ---------------------------------------------------------------------------
// Weapon enchants
// ---------------------------------------------------------------------------

// An attack with a weapon, never executed: callbacks only read its weapon
// and its last execute time.  Its player owns it.
struct swing_t : public attack_t
{
  swing_t(player_t* p, weapon_t* w, double time) : attack_t("swing", p)
  {
    // May be null, for an attack made without a weapon. Nothing here copies the weapon, so a later
    // change to the player's weapon is seen through this pointer.
    weapon = w;
    // A time of 0 makes the proc chance fall back on the weapon's own swing time.
    time_to_execute = time;
  }
};

uptime_t* uptime_named(player_t* p, const std::string& name)
{
  // Gives null when the name is not found. The tests use the result directly, relying on
  // registration to have made the record.
  for (uptime_t* u = p->uptime_list; u; u = u->next)
    if (u->name == name)
      return u;
  return nullptr;
}

TEST(enchant_proc, berserking_rolls_for_each_hand_and_an_up_hand_only_extends)
{
  proc_world_t w;
  player_t* p = w.player;
  // Only the main hand has the enchant. One callback still serves both hands, each with its own
  // stream, its own timer and its own 400 attack power.
  p->main_hand_weapon.enchant = ENCHANT_BERSERKING;
  p->main_hand_weapon.swing_time = 2.0;
  p->off_hand_weapon.swing_time = 1.5;
  answering_rng_t* mh = w.answer_rolls(p, "berserking_mh", { true, true });
  answering_rng_t* oh = w.answer_rolls(p, "berserking_oh", { true });
  enchant_t::register_callbacks(p);
  ASSERT_EQ(p->attack_result_callbacks[RESULT_HIT].size(), 1u);
  EXPECT_EQ(p->attack_result_callbacks[RESULT_MISS].size(), 0u);
  EXPECT_EQ(p->spell_result_callbacks[RESULT_HIT].size(), 0u);
  auto& hits = p->attack_result_callbacks[RESULT_HIT];

  swing_t* main = new swing_t(p, &p->main_hand_weapon, 0);
  swing_t* off = new swing_t(p, &p->off_hand_weapon, 1.2);
  w.trigger_all(hits, main);
  EXPECT_DOUBLE_EQ(p->attack_power, 400);
  w.trigger_all(hits, off);  // the unenchanted hand rolls for its own effect
  EXPECT_DOUBLE_EQ(p->attack_power, 800);
  // The chance is procs per minute times seconds over 60. The main hand's swing has time 0, so the
  // weapon's 2.0 s count: 1.2 x 2.0 / 60 = 0.04. The off hand's swing took 1.2 s, which is used
  // instead of its weapon's 1.5 s: 1.2 x 1.2 / 60 = 0.024.
  EXPECT_DOUBLE_EQ(mh->chances[0], 1.2 * 2.0 / 60);
  EXPECT_DOUBLE_EQ(oh->chances[0], 1.2 * 1.2 / 60);
  w.run_until(10);
  w.trigger_all(hits, main);  // up: pushed to 25 s, nothing added
  EXPECT_DOUBLE_EQ(p->attack_power, 800);
  // The off hand's effect from 0 s ended at 15 s and was not extended, so half of the attack power
  // is gone. The main hand's runs on to 10 + 15 = 25 s.
  w.run_until(15.5);
  EXPECT_DOUBLE_EQ(p->attack_power, 400);
  w.run_until(25.5);
  EXPECT_DOUBLE_EQ(p->attack_power, 0);
  // Each swing adds one sample to its own hand, taken after the roll. The main hand's first swing
  // therefore already counts as up, which makes two for it and one for the off hand.
  EXPECT_EQ(uptime_named(p, "berserking_mh")->up, 2u);
  EXPECT_EQ(uptime_named(p, "berserking_oh")->up, 1u);

  // no weapon: no roll, no sample
  swing_t* bare = new swing_t(p, nullptr, 0);
  w.trigger_all(hits, bare);
  // Still the two rolls of the earlier swings, and the samples below also add up to two, so an
  // attack without a weapon leaves the statistics alone.
  EXPECT_EQ(mh->chances.size(), 2u);
  EXPECT_EQ(uptime_named(p, "berserking_mh")->up + uptime_named(p, "berserking_mh")->down, 2u);
}

TEST(enchant_proc, mongoose_rolls_fewer_procs_per_minute_past_level_seventy)
{
  struct case_t
  {
    int level;
    double ppm;
  };
  // The rate is 1.2 up to level 70 and falls by 0.02 for each level above it: 1.2 - 5 x 0.02 = 1.1
  // at 75 and 1.2 - 10 x 0.02 = 1.0 at 80.
  const case_t cases[] = { { 60, 1.2 }, { 70, 1.2 }, { 75, 1.1 }, { 80, 1.0 } };
  for (const case_t& c : cases)
  {
    proc_world_t w;
    player_t* p = w.player;
    p->level = c.level;
    p->off_hand_weapon.enchant = ENCHANT_MONGOOSE;
    answering_rng_t* oh = w.answer_rolls(p, "mongoose_oh", { true });
    enchant_t::register_callbacks(p);
    swing_t* off = new swing_t(p, &p->off_hand_weapon, 0);
    w.trigger_all(p->attack_result_callbacks[RESULT_CRIT], off);
    // The swing has time 0 and the test sets no swing time, so the default of 2.0 s applies. At
    // level 80 that is 1.0 x 2.0 / 60.
    EXPECT_DOUBLE_EQ(oh->chances[0], c.ppm * 2.0 / 60) << c.level;
    EXPECT_DOUBLE_EQ(p->attribute[ATTR_AGILITY], 120) << c.level;
    // Each hand has its own flag, so other code can tell which one is up. The flag has to drop
    // together with the agility when the 15 s are over.
    EXPECT_EQ(p->buffs.mongoose_oh, 1) << c.level;
    EXPECT_EQ(p->buffs.mongoose_mh, 0) << c.level;
    w.run_until(15.5);
    EXPECT_DOUBLE_EQ(p->attribute[ATTR_AGILITY], 0) << c.level;
    EXPECT_EQ(p->buffs.mongoose_oh, 0) << c.level;
  }
}

TEST(enchant_proc, a_new_fight_starts_with_every_enchant_down)
{
  struct case_t
  {
    int enchant;
    const char* stream;
    // Reads what the enchant raises, so that one test body serves all three. Executioner's is
    // stored divided by the rating factor, and multiplying by it gives rating points again.
    std::function<double(const player_t*)> stat;
  };
  // clang-format off
  const case_t cases[] = {
    { ENCHANT_BERSERKING, "berserking_mh", [](const player_t* p) { return p->attack_power; } },
    { ENCHANT_MONGOOSE, "mongoose_mh",
      [](const player_t* p) { return p->attribute[ATTR_AGILITY]; } },
    { ENCHANT_EXECUTIONER, "executioner",
      [](const player_t* p) { return p->attack_penetration * p->rating.armor_penetration; } },
  };
  // clang-format on
  for (const case_t& c : cases)
  {
    SCOPED_TRACE(c.stream);
    proc_world_t w;
    player_t* p = w.player;
    p->main_hand_weapon.enchant = c.enchant;
    // One answer for each swing: a proc in the first fight, a failure on the first swing of the
    // second, then a proc. The failure makes it visible whether the enchant is still held to be
    // up.
    w.answer_rolls(p, c.stream, { true, false, true });
    enchant_t::register_callbacks(p);
    swing_t* main = new swing_t(p, &p->main_hand_weapon, 0);
    w.trigger_all(p->attack_result_callbacks[RESULT_HIT], main);
    // Kept for comparison with the gain in the second fight, so the amounts need not be written
    // out for each enchant.
    const double up = c.stat(p);
    EXPECT_GT(up, 0);
    // the fight ends while the enchant is up: its expiration goes unexecuted
    w.sim.flush_events();
    w.sim.current_time = 0;
    // Has to undo two things: the raised statistic and the enchant's own note that it is up. If
    // the note stayed, the next proc would merely extend an effect that is no longer there and add
    // nothing.
    p->reset();
    EXPECT_DOUBLE_EQ(c.stat(p), 0);
    // the next fight's first swing procs nothing and finds the enchant down
    w.trigger_all(p->attack_result_callbacks[RESULT_HIT], main);
    EXPECT_DOUBLE_EQ(c.stat(p), 0);
    // One sample from each of the two swings so far. The reset between the fights does not clear
    // them, so the first fight's sample still counts.
    EXPECT_EQ(uptime_named(p, c.stream)->up, 1u);
    EXPECT_EQ(uptime_named(p, c.stream)->down, 1u);
    // and its next proc applies afresh, as the first one did
    w.trigger_all(p->attack_result_callbacks[RESULT_HIT], main);
    EXPECT_DOUBLE_EQ(c.stat(p), up);
    w.run_until(15.5);
    EXPECT_DOUBLE_EQ(c.stat(p), 0);
  }
}

TEST(enchant_proc, executioner_is_one_effect_for_both_hands)
{
  proc_world_t w;
  player_t* p = w.player;
  p->main_hand_weapon.enchant = ENCHANT_EXECUTIONER;
  p->off_hand_weapon.enchant = ENCHANT_EXECUTIONER;
  w.answer_rolls(p, "executioner", { true, true });
  enchant_t::register_callbacks(p);
  // Both hands carry the enchant, yet there is one callback and one stream, unlike the effects
  // that keep a separate state for each hand.
  ASSERT_EQ(p->attack_result_callbacks[RESULT_HIT].size(), 1u);
  swing_t* main = new swing_t(p, &p->main_hand_weapon, 0);
  swing_t* off = new swing_t(p, &p->off_hand_weapon, 0);
  w.trigger_all(p->attack_result_callbacks[RESULT_HIT], main);
  // The enchant gives 120 rating, stored after division by the rating factor. The later checks
  // expect the same value, so the off hand's proc must not add a second 120.
  EXPECT_DOUBLE_EQ(p->attack_penetration, 120 / p->rating.armor_penetration);
  w.run_until(5);
  w.trigger_all(p->attack_result_callbacks[RESULT_HIT], off);  // moves the end to 20 s
  EXPECT_DOUBLE_EQ(p->attack_penetration, 120 / p->rating.armor_penetration);
  w.run_until(19.5);
  EXPECT_DOUBLE_EQ(p->attack_penetration, 120 / p->rating.armor_penetration);
  w.run_until(20.5);
  // The gain is added and later subtracted as a floating-point fraction, which can leave a tiny
  // remainder. An exact comparison with 0 would reject it.
  EXPECT_NEAR(p->attack_penetration, 0, 1e-12);
}

TEST(enchant_proc, a_party_runs_one_spellsurge_and_a_cancelled_caster_keeps_its_cooldown)
{
  proc_world_t w;
  player_t* ann = w.player;
  player_t* bob = w.add_player("Bob");
  player_t* cid = w.add_player("Cid");
  // Moves Cid out of the party that Ann and Bob share by default, so his mana shows that the
  // effect stays within its party.
  cid->party = 1;
  for (player_t* p : { ann, bob })
  {
    p->main_hand_weapon.enchant = ENCHANT_SPELLSURGE;
    w.answer_rolls(p, "spellsurge", { true, true });
    enchant_t::register_callbacks(p);
  }
  // The proc is on the lists for no result, a miss and a hit, so a spell need not land to set it
  // off. The first trigger below is a miss.
  ASSERT_EQ(ann->spell_result_callbacks[RESULT_NONE].size(), 1u);
  ASSERT_EQ(ann->spell_result_callbacks[RESULT_MISS].size(), 1u);
  ASSERT_EQ(ann->spell_result_callbacks[RESULT_HIT].size(), 1u);

  w.trigger_all(ann->spell_result_callbacks[RESULT_MISS]);
  // Ticks at 1, 2 and 3 s give each party member 10 mana, which makes 5030 from 5000.
  w.run_until(3.5);  // three ticks of Ann's
  EXPECT_DOUBLE_EQ(bob->resource_current[RESOURCE_MANA], 5030);
  w.trigger_all(bob->spell_result_callbacks[RESULT_HIT]);  // stops Ann's, starts Bob's
  action_t* anns = ann->find_action("spellsurge");
  ASSERT_NE(anns, nullptr);
  EXPECT_FALSE(anns->ticking);
  // Bob's effect began at 3.5 s and runs its ten ticks undisturbed, giving 100 mana. With the 30
  // from Ann's that makes 5130 for both, and more would mean that Ann's had gone on beside it.
  w.run_until(20);
  for (player_t* p : { ann, bob })
    EXPECT_DOUBLE_EQ(p->resource_current[RESOURCE_MANA], 5130) << p->name();
  EXPECT_DOUBLE_EQ(cid->resource_current[RESOURCE_MANA], 5000);

  // Ann's own cooldown still runs to 60 s: no roll, no mana
  w.trigger_all(ann->spell_result_callbacks[RESULT_HIT]);
  // Far enough for a new effect to have given all its mana, so the unchanged 5130 shows that none
  // started. The cooldown counts from the start at 0 s, although the effect was cut short at 3.5
  // s.
  w.run_until(40);
  EXPECT_DOUBLE_EQ(ann->resource_current[RESOURCE_MANA], 5130);
  w.run_until(60.5);
  w.trigger_all(ann->spell_result_callbacks[RESULT_HIT]);
  w.run_until(75);
  // Ann's effect starts again at 60.5 s and gives its ten ticks before 75 s: 5130 + 100 = 5230.
  // Bob gets it as a member of her party.
  EXPECT_DOUBLE_EQ(bob->resource_current[RESOURCE_MANA], 5230);
}

TEST(enchant_proc, each_enchant_kind_registers_once_and_a_pet_gets_none)
{
  proc_world_t w;
  player_t* p = w.player;
  // The same kind on both hands must give one callback, since that one already serves either hand.
  // With two, each swing would roll twice.
  p->main_hand_weapon.enchant = ENCHANT_BERSERKING;
  p->off_hand_weapon.enchant = ENCHANT_BERSERKING;
  p->ranged_weapon.enchant = ENCHANT_MONGOOSE;  // the ranged weapon starts no proc
  enchant_t::register_callbacks(p);
  EXPECT_EQ(p->attack_result_callbacks[RESULT_HIT].size(), 1u);

  pet_t* pet = new pet_t(&w.sim, p, "wolf");
  // The enchant is set on the pet, so that its empty list is due to its being a pet and not to a
  // lack of anything to register.
  pet->main_hand_weapon.enchant = ENCHANT_BERSERKING;
  enchant_t::register_callbacks(pet);
  unique_gear_t::register_callbacks(pet);
  EXPECT_EQ(pet->attack_result_callbacks[RESULT_HIT].size(), 0u);
}
}  // namespace
