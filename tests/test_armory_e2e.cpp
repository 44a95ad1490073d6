// The character import end to end: the real binary imports a small mage
// from a local server standing in for the character web service, caches
// its pages, saves a profile that reads back as the same character, and
// refuses every hostile document, cache file and server cleanly.
#include "e2e.hpp"
#include "local_server.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace
{
// The two digit strings differ, so finding one of them in a saved profile tells which talent group
// the import took. digits_of compares 86 characters, the length of each.
const std::string fire_digits =
  "23000503110030000000000000000003550300113033300531203003510000000000000000000000000000";
const std::string frost_digits =
  "23000503110030000000000000000000000000000000000000000000001533030310033100230052231351";

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// One equipped item: its sheet line and its character tooltip.
struct fixture_item_t
{
  // Id and slot are text so that a test can serve values that are no numbers, or numbers out of
  // range, such as slot "-7".
  std::string id;
  // The service's slot number. The profile expected below shows how it maps: 0 is head, 10 is
  // finger1 and 15 is main_hand.
  std::string slot;
  std::string tooltip;  // the elements inside <itemTooltip>, after id and name
  std::string name;
};

// The same call builds the page that is served and the page expected in the cache file, so its
// result must depend on the item alone: a clock or counter in it would break the byte comparison.
std::string tooltip_page(const fixture_item_t& item)
{
  return declaration +
         "<page globalSearch=\"1\" lang=\"en_us\" requestUrl=\"/item-tooltip.xml\">\n"
         "  <itemTooltips>\n    <itemTooltip>\n      <id>" +
         item.id + "</id>\n      <name>" + item.name + "</name>\n      " + item.tooltip +
         "\n    </itemTooltip>\n  </itemTooltips>\n</page>\n";
}

// Both sockets match, so the bonus counts and the gems become "chaotic_skyflare_23sp_6sp". The
// equip effect is added after the fixed elements, which is why the stats hold "68haste" and, at
// the end, "20haste". The effect that starts with "Chance on hit" adds nothing, whatever numbers
// it holds.
const fixture_item_t crown = {
  "45497",
  "0",
  "<icon>inv_helmet_138</icon><overallQualityId>4</overallQualityId>"
  "<equipData><inventoryType>1</inventoryType><subclassName>Cloth</subclassName></equipData>"
  "<armor armorBonus=\"0\">251</armor><bonusStamina>89</bonusStamina>"
  "<bonusIntellect>89</bonusIntellect><bonusSpellPower>123</bonusSpellPower>"
  "<bonusCritRating>76</bonusCritRating><bonusHasteRating>68</bonusHasteRating>"
  "<socketData><socket color=\"Meta\" enchant=\"+21 Critical Strike Rating and 3% Increased "
  "Critical Damage\" icon=\"inv_jewelcrafting_icediamond_02\" match=\"1\"/>"
  "<socket color=\"Red\" enchant=\"+23 Spell Power\" match=\"1\"/>"
  "<socketMatchEnchant>+6 Spell Power</socketMatchEnchant></socketData>"
  "<enchant>+30 Spell Power and +20 Critical Strike Rating</enchant>"
  "<spellData><spell><trigger>1</trigger><desc>Improves haste rating by 20.</desc></spell>"
  "<spell><trigger>2</trigger><desc>Chance on hit: your spells burn for 100 over 10 sec.</desc>"
  "</spell></spellData>",
  "Crown of Luminescence",
};

// Its spell power comes from an equip effect instead of a fixed element, giving
// "54sta_50int_83sp". The chance to grant 500 haste is a proc and must leave no trace in the
// stats.
const fixture_item_t band = {
  "45495",
  "10",
  "<equipData><inventoryType>11</inventoryType></equipData>"
  "<bonusStamina>54</bonusStamina><bonusIntellect>50</bonusIntellect>"
  "<spellData><spell><trigger>1</trigger><desc>Increases spell power by 83.</desc></spell>"
  "<spell><trigger>1</trigger><desc>Your spells have a chance to grant 500 haste rating for 10 "
  "sec.</desc></spell></spellData>",
  "Band of Testing",
};

// The yellow socket is not matched, so the +6 bonus is dropped and the gems are "12sp_10haste".
// The weapon line takes speed and damage per second as spelled; the minimum and maximum damage do
// not appear in it.
const fixture_item_t staff = {
  "45620",
  "15",
  "<equipData><inventoryType>17</inventoryType><subclassName>Staff</subclassName></equipData>"
  "<damageData><damage><max>300</max><min>200</min><type>0</type></damage>"
  "<speed>2.90</speed><dps>175.52</dps></damageData>"
  "<bonusStamina>113</bonusStamina><bonusIntellect>110</bonusIntellect>"
  "<bonusSpellPower>692</bonusSpellPower><bonusHitRating>75</bonusHitRating>"
  "<bonusHasteRating>84</bonusHasteRating>"
  "<socketData><socket color=\"Yellow\" enchant=\"+12 Spell Power and +10 Haste Rating\" "
  "match=\"0\"/><socketMatchEnchant>+6 Spell Power</socketMatchEnchant></socketData>"
  "<enchant>+63 Spell Power</enchant>",
  "Staff of the Test Realm",
};

// A character as the service describes it.  Its realm and name are given
// to the program as "Test+Realm" and "Quíll" and reach the service
// percent-encoded.
struct character_t
{
  // The name, this query and the armory option describe one character three times and must change
  // together, as bare() does. A test that changes the name alone alters the documents while the
  // requests stay as they were.
  std::string query = "?r=Test%20Realm&n=Qu%C3%ADll";  // how the service is asked for it
  std::string armory = "armory=us,Test+Realm,Qu\xC3\xADll";
  std::string class_name = "Mage";
  // The accented letter is two bytes of UTF-8. The second escape ends where it should because "l"
  // is no hexadecimal digit; a letter from a to f there would be read as part of it.
  std::string name = "Qu\xC3\xADll";
  std::string level = "80";
  // Starts with a space because talent_group pastes it straight after the tag name. An empty
  // string leaves the attribute out altogether.
  std::string first_group_active = " active=\"1\"";
  std::string digits1 = fire_digits, digits2 = frost_digits;
  std::vector<std::string> glyphs1 = { "Glyph of Fire Ball", "Glyph of Molten Armor" };
  std::vector<std::string> glyphs2 = { "Glyph of Frost Bolt" };
  std::vector<fixture_item_t> items = { crown, band, staff };
  // Inserted into the sheet as it is, so it can also break the document on purpose.
  std::string extra_sheet;  // more elements inside <items>

  std::string sheet_target() const { return "/character-sheet.xml" + query; }
  std::string talents_target() const { return "/character-talents.xml" + query; }
  // For the crown this ends in "&i=45497&s=0". Id and slot are not encoded, so a malformed one
  // yields a target that no well-formed request matches.
  std::string tooltip_target(const fixture_item_t& item) const
  {
    return "/item-tooltip.xml" + query + "&i=" + item.id + "&s=" + item.slot;
  }

  std::string sheet() const
  {
    std::string text =
      declaration +
      "<?xml-stylesheet type=\"text/xsl\" href=\"/_layout/character/sheet.xsl\"?>\n"
      "<page globalSearch=\"1\" lang=\"en_us\" requestUrl=\"/character-sheet.xml\">\n"
      "  <characterInfo>\n"
      "    <character battleGroup=\"Test\" class=\"" +
      class_name + "\" classId=\"8\" faction=\"Alliance\" gender=\"Female\" level=\"" + level +
      "\" name=\"" + name +
      "\" race=\"Gnome\" realm=\"Test Realm\"/>\n"
      "    <characterTab>\n      <items>\n";
    // The order of the vector is the order in the sheet, and with it the order in which the import
    // asks for tooltips.
    for (const fixture_item_t& item : items)
      text += "        <item durability=\"100\" gem0Id=\"0\" icon=\"inv\" id=\"" + item.id +
              "\" level=\"226\" permanentenchant=\"0\" rarity=\"4\" slot=\"" + item.slot + "\"/>\n";
    // Slot -1 has to be passed over quietly: no tooltip is served for 6948, and the first test
    // counts five requests. Any other number outside 0 to 18, such as -7, fails the import.
    text += "        <item id=\"6948\" slot=\"-1\"/>\n";  // carried, not worn
    text += extra_sheet;
    return text + "      </items>\n    </characterTab>\n  </characterInfo>\n</page>\n";
  }

  // Both groups are written with the same group number and the same "prim", so the active
  // attribute and their order are what sets them apart, besides the digits and glyphs that a test
  // looks for.
  std::string talent_group(const std::string& attributes, const std::string& digits,
                           const std::vector<std::string>& glyphs) const
  {
    std::string text = "      <talentGroup" + attributes +
                       " group=\"1\" prim=\"Fire\">\n"
                       "        <talentSpec treeOne=\"0\" treeThree=\"0\" treeTwo=\"0\" value=\"" +
                       digits + "\"/>\n        <glyphs>\n";
    for (const std::string& glyph : glyphs)
      text += "          <glyph effect=\"...\" name=\"" + glyph + "\" type=\"major\"/>\n";
    return text + "        </glyphs>\n      </talentGroup>\n";
  }

  std::string talents() const
  {
    // The second group never carries the attribute. When the first is not active either, the
    // import is expected to settle on the second.
    return declaration +
           "<page globalSearch=\"1\" lang=\"en_us\" requestUrl=\"/character-talents.xml\">\n"
           "  <characterInfo>\n    <character class=\"" +
           class_name + "\" name=\"" + name + "\"/>\n    <talents>\n" +
           talent_group(first_group_active, digits1, glyphs1) + talent_group("", digits2, glyphs2) +
           "    </talents>\n  </characterInfo>\n</page>\n";
  }

  // The pages and targets are built at this call, so changes to the character must be made before
  // it. An answer registered later for the same target is meant to replace the one from here,
  // which the table of bad servers relies on.
  void serve(local_server_t& server) const
  {
    server.serve(sheet_target(), sheet());
    server.serve(talents_target(), talents());
    for (const fixture_item_t& item : items)
      server.serve(tooltip_target(item), tooltip_page(item));
  }
};

// Requests go to the local server, but the program still uses this host in the Host header and in
// the URLs of its cache entries.
const std::string host = "http://us.wowarmory.com";

// The cache file read back here, independently of the program.
struct cache_file_t
{
  bool whole = false;  // the header and every counted entry, nothing after
  // The header's bound on the length of a URL or body; read_cache stops at an entry that exceeds
  // it.
  uint32_t longest = 0;
  struct entry_t
  {
    // Seconds since the epoch, comparable with time().
    uint32_t stamp;
    std::string url, body;
  };
  std::vector<entry_t> entries;
};

// Reads four bytes, lowest first: 10 00 00 00 gives 16. The cast to unsigned char matters where
// char is signed, as a byte such as 0xF0 would otherwise extend its sign over the upper bits. The
// caller must have checked that four bytes are there.
uint32_t get32(const std::string& bytes, size_t at)
{
  uint32_t value = 0;
  for (int i = 3; i >= 0; i--)
    value = (value << 8) | (unsigned char)bytes[at + i];
  return value;
}

// The header is 16 bytes: eight fixed ones, the entry count and the longest length. Each entry has
// a stamp and two lengths in 12 bytes, then the URL and the body. At the first thing that does not
// fit it returns the entries read so far with "whole" still false.
cache_file_t read_cache(const std::string& bytes)
{
  cache_file_t file;
  // The length of 8 has to be given, because the literal starts with a zero byte and would
  // otherwise make an empty string.
  if (bytes.size() < 16 || bytes.compare(0, 8, std::string("\0\0\0\0\0\0\xF0\x3F", 8)) != 0)
    return file;
  uint32_t count = get32(bytes, 8);
  file.longest = get32(bytes, 12);
  size_t at = 16;
  for (uint32_t i = 0; i < count; i++)
  {
    // The position never passes the end of the file, so this subtraction cannot wrap below zero.
    if (bytes.size() - at < 12)
      return file;
    uint32_t stamp = get32(bytes, at), n = get32(bytes, at + 4), m = get32(bytes, at + 8);
    at += 12;
    // The lengths are added as size_t. In 32 bits 0xFFFFFFFF plus 10 would come to 9 and pass for
    // a short entry.
    if (n > file.longest || m > file.longest || bytes.size() - at < (size_t)n + m)
      return file;
    file.entries.push_back({ stamp, bytes.substr(at, n), bytes.substr(at + n, m) });
    at += (size_t)n + m;
  }
  // Bytes left over after the last counted entry make the file not whole.
  file.whole = at == bytes.size();
  return file;
}

// Every request the program sent is plain: the request line of a GET for
// a path of visible ASCII, then exactly the fixed header lines.
void expect_plain_requests(const local_server_t& server, const std::string& where)
{
  for (const served_request_t& r : server.requests())
  {
    // Space is excluded along with control and non-ASCII bytes, since a space would end the target
    // early in the request line and a line break would start a new header line.
    bool visible = !r.target.empty() && r.target[0] == '/';
    for (unsigned char c : r.target)
      visible = visible && c > ' ' && c < 0x7f;
    EXPECT_TRUE(visible) << where << ": " << r.text;
    // Comparing the entire text, not a prefix, also catches an additional header line or anything
    // sent after the blank line.
    EXPECT_EQ(r.text, "GET " + r.target +
                        " HTTP/1.0\r\nUser-Agent: Firefox/3.0\r\nAccept: */*\r\nHost: "
                        "us.wowarmory.com\r\nConnection: close\r\n\r\n")
      << where;
  }
}

// A 200 answer that sends the page in chunks cut at the given places, with
// or without the last chunk that ends them.
served_answer_t in_chunks(const std::string& page, std::vector<size_t> cuts, bool ended = true)
{
  // The cuts must rise strictly and lie inside the page. A cut below the previous one would wrap
  // the length, and a repeated one would give a chunk of length 0, which means the end of the
  // body.
  std::string body;
  size_t at = 0;
  // The end of the page is the last cut, so the chunks always add up to the whole page: 300 bytes
  // cut at 100 and 200 become three chunks of 100.
  cuts.push_back(page.size());
  for (size_t cut : cuts)
  {
    char size[32];
    // Chunk lengths are hexadecimal in HTTP, so 100 bytes are announced as "64".
    snprintf(size, sizeof size, "%zx\r\n", cut - at);
    body += size + page.substr(at, cut - at) + "\r\n";
    at = cut;
  }
  served_answer_t answer;
  // The body here brings its own status line and headers, so it is sent as a raw answer.
  answer.kind = served_answer_t::RAW;
  answer.body =
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + body + (ended ? "0\r\n\r\n" : "");
  return answer;
}

std::vector<std::string> targets(const local_server_t& server)
{
  std::vector<std::string> list;
  for (const served_request_t& r : server.requests())
    list.push_back(r.target);
  return list;
}

// The report from its player blocks on, which a run from the cache and a
// run from the saved profile must share.  A default action list is shown
// as the player's priorities; the profile writes the same list as its own.
std::string report_body(const std::string& out)
{
  // A run without a report gives an empty string. Callers have to check for that, or two missing
  // reports would compare as equal.
  size_t at = out.find("\nDPS Ranking:");
  if (at == std::string::npos)
    return std::string();
  std::string body = without_timing(out.substr(at));
  size_t priorities = body.find("  Priorities:\n");
  size_t actions = body.find("  Actions:\n");
  // The block is removed only when it stands before the actions; the other way round the length to
  // erase would wrap.
  if (priorities != std::string::npos && actions != std::string::npos && priorities < actions)
    body.erase(priorities, actions - priorities);
  return body;
}
}  // namespace

TEST(armory_e2e, a_character_imports_caches_its_pages_and_saves_a_profile_that_reads_back)
{
  local_server_t server;
  character_t c;
  c.serve(server);
  e2e_t h;
  // Taken on both sides of the run, so that each cache stamp can be checked to lie between them.
  uint32_t before = (uint32_t)time(nullptr);
  run_result_t first = h.run({ server.connect_option(), "save_profiles=1", c.armory });
  uint32_t after = (uint32_t)time(nullptr);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  // One "@" is printed for each page fetched, so the count matches the requests seen by the
  // server. Both checks count over the entire output: a fixture whose printed text held "@" or a
  // capital "X" would upset them.
  EXPECT_EQ(count_of(first.out, "@"), 5) << first.out;
  EXPECT_EQ(count_of(first.out, "X"), 0);

  // sheet, talents, then each worn item in the sheet's order, asked for
  // with the character's name as given
  EXPECT_EQ(targets(server), (std::vector<std::string> {
                               c.sheet_target(), c.talents_target(), c.tooltip_target(crown),
                               c.tooltip_target(band), c.tooltip_target(staff) }));
  expect_plain_requests(server, "import");

  // tooltips are throttled to one whole second of the clock apiece, the
  // two character pages are not
  std::vector<served_request_t> r = server.requests();
  // Fatal because the lines below index up to r[4].
  ASSERT_EQ(r.size(), 5u);
  // Starts at 2, the first tooltip, and compares 2 with 3 and 3 with 4.
  for (size_t i = 2; i + 1 < r.size(); i++)
    EXPECT_GT(r[i + 1].stamp, r[i].stamp);
  // Neighbouring tooltips may be close together: one fetched at 10.95 and the next at 11.00 lie in
  // different seconds. So the length of the wait is measured over more than one gap, with 0.2
  // seconds allowed for jitter.
  EXPECT_GT(r[3].stamp - r[1].stamp, 0.8);
  EXPECT_GT(r[4].stamp - r[2].stamp, 0.8);
  EXPECT_GT(r[4].stamp - r[1].stamp, 1.8);

  // The accented letter is dropped from the name, in the file name as well as in the profile,
  // which turns "Quíll" into "qull".
  std::string profile = first.file("save_qull.quillbex");
  const std::string identity = "mage=qull\nlevel=80\n"
                               "talents=http://www.wowarmory.com/talent-calc.xml?c=mage&tal=" +
                               fire_digits + "\nglyphs=fire_ball,molten_armor\n";
  // The identity must open the profile, so it is compared as a prefix and not searched for.
  EXPECT_EQ(profile.substr(0, identity.size()), identity);
  // Each piece begins and ends with a line break, so a whole line has to match; an additional stat
  // or gem at its end would fail.
  for (const char* line :
       { "\nhead=crown_of_luminescence,stats=89sta_89int_123sp_76crit_68haste_251armor_20haste,"
         "gems=chaotic_skyflare_23sp_6sp,enchant=30sp_20crit\n",
         "\nfinger1=band_of_testing,stats=54sta_50int_83sp\n",
         "\nmain_hand=staff_of_the_test_realm,stats=113sta_110int_692sp_75hit_84haste,"
         "gems=12sp_10haste,enchant=63sp,weapon=staff_2.90speed_175.52dps\n" })
    EXPECT_NE(profile.find(line), std::string::npos) << line << " in\n" << profile;

  // the cache file holds the five pages as served, stamped during the run
  cache_file_t cache = read_cache(first.file("url_cache.dat"));
  // Fatal, as the entries are indexed below and are not complete unless the file is whole.
  ASSERT_TRUE(cache.whole);
  ASSERT_EQ(cache.entries.size(), 5u);
  // In the order of the requests, since the entries are expected in the order the pages were
  // fetched.
  const std::string bodies[] = { c.sheet(), c.talents(), tooltip_page(crown), tooltip_page(band),
                                 tooltip_page(staff) };
  size_t longest = 0;
  for (size_t i = 0; i < 5; i++)
  {
    EXPECT_EQ(cache.entries[i].url, host + r[i].target);
    EXPECT_EQ(cache.entries[i].body, bodies[i]);
    EXPECT_GE(cache.entries[i].stamp, before);
    EXPECT_LE(cache.entries[i].stamp, after);
    // The header must hold exactly the greatest length among all URLs and bodies, not just some
    // upper bound.
    longest = std::max({ longest, cache.entries[i].url.size(), cache.entries[i].body.size() });
  }
  EXPECT_EQ(cache.longest, longest);

  // a second run, on two threads, asks for nothing and leaves the file as it was
  std::string cache_bytes = first.file("url_cache.dat");
  // Iterations, seed and threads are the same as for the saved profile further down. The two
  // reports can only be compared while these options agree.
  run_result_t cached =
    h.run({ server.connect_option(), "iterations=40", "seed=11", "threads=2", c.armory });
  ASSERT_EQ(cached.status, 0) << cached.out << cached.err;
  EXPECT_EQ(count_of(cached.out, "@"), 0);
  EXPECT_EQ(server.requests().size(), 5u);
  // Byte for byte, so even the stamps may not be renewed by a run that fetched nothing.
  EXPECT_EQ(cached.file("url_cache.dat"), cache_bytes);

  // every scale-factor simulation imports it again, from the documents kept
  run_result_t scaled = h.run({ server.connect_option(), "iterations=10", "max_time=20",
                                "calculate_scale_factors=1", c.armory });
  ASSERT_EQ(scaled.status, 0) << scaled.out << scaled.err;
  EXPECT_EQ(count_of(scaled.out, "@"), 0);
  EXPECT_NE(scaled.out.find("Scale Factors:"), std::string::npos) << scaled.out;
  EXPECT_EQ(server.requests().size(), 5u);

  // the profile alone, in a folder of its own, is the same character
  e2e_t elsewhere;
  // A second e2e_t has its own folder and thus no cache file, and its run gets no server option.
  // Anything the profile failed to record would have nowhere else to come from.
  elsewhere.write("save_qull.quillbex", profile);
  run_result_t saved =
    elsewhere.run({ "iterations=40", "seed=11", "threads=2", "save_qull.quillbex" });
  ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
  EXPECT_FALSE(saved.has_file("url_cache.dat"));
  // Guards the comparison below, which two empty reports would pass.
  EXPECT_NE(report_body(saved.out), "");
  EXPECT_EQ(report_body(saved.out), report_body(cached.out));
}

namespace
{
// A character that wears nothing: its import fetches its two pages only.
character_t bare(const std::string& name)
{
  // The name goes into the query unencoded, so it must consist of plain ASCII letters. Two pages
  // are left to fetch, which is what the request counts in the tests build on.
  character_t c;
  c.name = name;
  c.query = "?r=Test%20Realm&n=" + name;
  c.armory = "armory=us,Test+Realm," + name;
  c.items.clear();
  return c;
}

std::string digits_of(const std::string& profile)
{
  // Skips the five characters of "&tal=" and takes one talent string. A missing key gives an empty
  // string, which equals neither set of digits.
  size_t at = profile.find("&tal=");
  return at == std::string::npos ? std::string() : profile.substr(at + 5, 86);
}

// The counterpart of get32, lowest byte first: 16 is written as 10 00 00 00.
void put32(std::string& out, uint32_t value)
{
  for (int i = 0; i < 4; i++)
    out += (char)((value >> (8 * i)) & 0xff);
}

// Writes the layout that read_cache reads. To damage a file, pass the bytes of a bad entry as the
// tail and its number as the extra count, so that the header promises it. The longest length is
// worked out from the good pages alone, which lets an entry in the tail contradict the header.
std::string cache_file(const std::vector<std::pair<std::string, std::string>>& pages,
                       const std::string& damaged_tail = "", uint32_t extra_count = 0)
{
  uint32_t longest = 0;
  for (const auto& [url, body] : pages)
    longest = std::max<uint32_t>({ longest, (uint32_t)url.size(), (uint32_t)body.size() });
  std::string out("\0\0\0\0\0\0\xF0\x3F", 8);
  put32(out, (uint32_t)pages.size() + extra_count);
  put32(out, longest);
  for (const auto& [url, body] : pages)
  {
    // Stamped with the current time, so the entries count as fresh.
    put32(out, (uint32_t)time(nullptr));
    put32(out, (uint32_t)url.size());
    put32(out, (uint32_t)body.size());
    out += url + body;
  }
  return out + damaged_tail;
}
}  // namespace

TEST(armory_e2e, player_takes_the_group_it_is_told_to_and_a_failed_import_leaves_no_player)
{
  local_server_t server;
  // The four characters cover the choice of group: the first one active, the inactive one asked
  // for by option, no active attribute at all, and the attribute present but "0". The last two
  // must both take the second group.
  character_t fire = bare("Fyre");  // first group active, active group asked for
  character_t asked_inactive = bare("Frosty");
  character_t second_active = bare("Rime");  // first group not active
  second_active.first_group_active = "";
  character_t zero_active = bare("Hail");
  zero_active.first_group_active = " active=\"0\"";
  for (character_t* c : { &fire, &asked_inactive, &second_active, &zero_active })
    c->serve(server);

  e2e_t h;
  // Nobody stands in the middle, so the players after it show that a failed import does not stop
  // the rest. Hail names no server and depends on the default_server line before it.
  h.write("raid.quillbex", server.connect_option() +
                             "\n"
                             "player=Fyre,server=Test+Realm\n"
                             "player=Frosty,server=Test+Realm,talents=inactive\n"
                             "armory=us,Test+Realm,Nobody\n"
                             "player=Rime,server=Test+Realm\n"
                             "default_server=Test+Realm\n"
                             "player=Hail\n");
  run_result_t saved = h.run({ "save_profiles=1", "raid.quillbex" });
  ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
  EXPECT_EQ(digits_of(saved.file("save_fyre.quillbex")), fire_digits);
  EXPECT_NE(saved.file("save_fyre.quillbex").find("\nglyphs=fire_ball,molten_armor\n"),
            std::string::npos);
  // Digits and glyphs are checked together, because both have to come from the same group.
  EXPECT_EQ(digits_of(saved.file("save_frosty.quillbex")), frost_digits);
  EXPECT_NE(saved.file("save_frosty.quillbex").find("\nglyphs=frost_bolt\n"), std::string::npos);
  EXPECT_EQ(digits_of(saved.file("save_rime.quillbex")), frost_digits);
  EXPECT_EQ(digits_of(saved.file("save_hail.quillbex")), frost_digits);
  EXPECT_EQ(count_of(saved.out, "quillbex: Unable to download character us|Test+Realm|Nobody from "
                                "the Armory.\n"),
            1);
  EXPECT_FALSE(saved.has_file("save_nobody.quillbex"));
  expect_plain_requests(server, "player");
  size_t fetched = server.requests().size();
  // Four characters at two pages each make 8, and the failed one accounts for the other 2.
  EXPECT_EQ(fetched, 10u);

  // on two threads each simulation meets the same players: the failed
  // character is asked for once more (its failure is not kept between runs)
  // and by the first simulation only
  run_result_t run = h.run({ "iterations=20", "max_time=30", "threads=2", "raid.quillbex" });
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  for (const char* name : { "fyre", "frosty", "rime", "hail" })
    EXPECT_NE(run.out.find(std::string("\nPlayer=") + name + " "), std::string::npos) << name;
  EXPECT_EQ(run.out.find("nobody"), std::string::npos);
  // The four good characters come from the cache file. Had each of the two simulations asked for
  // Nobody itself, the increase would be 4 instead of 2.
  EXPECT_EQ(server.requests().size(), fetched + 2);
  EXPECT_EQ(count_of(run.out, "Unable to download character"), 1);
}

// "+10 All Stats" on a gem or a socket bonus imports as "10all", which the
// item reads as ten of each attribute: the character runs, and so does its
// saved profile.
TEST(armory_e2e, a_gem_of_all_stats_imports_into_a_character_that_runs)
{
  local_server_t server;
  character_t c = bare("Gemma");
  // The single socket is matched, so gem and bonus both count and the gems become "10all_4all".
  c.items = { { "45500", "0",
                "<equipData><inventoryType>1</inventoryType></equipData>"
                "<bonusIntellect>50</bonusIntellect>"
                "<socketData><socket color=\"Prismatic\" enchant=\"+10 All Stats\" match=\"1\"/>"
                "<socketMatchEnchant>+4 All Stats</socketMatchEnchant></socketData>",
                "Hood of Many Colors" } };
  c.serve(server);
  e2e_t h;
  run_result_t imported = h.run({ server.connect_option(), "save_profiles=1", c.armory });
  ASSERT_EQ(imported.status, 0) << imported.out;
  std::string profile = imported.file("save_gemma.quillbex");
  EXPECT_NE(profile.find("\nhead=hood_of_many_colors,stats=50int,gems=10all_4all\n"),
            std::string::npos)
    << profile;

  // Reads the profile that the first run left in the same folder, without the server option.
  run_result_t run = h.run({ "iterations=2", "max_time=20", "save_gemma.quillbex" });
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\nPlayer=gemma "), std::string::npos) << run.out;
}

// The import names a glyph after its title, so "Glyph of Fireball" reads
// "fireball": the mage takes it for its "fire_ball", "frostbolt" for its
// "frost_bolt", and runs without a word about them.
TEST(armory_e2e, an_imported_mage_keeps_the_glyphs_the_game_writes_as_one_word)
{
  local_server_t server;
  character_t c = bare("Ignis");
  // A title of one word gives a name without an underscore, unlike "Glyph of Fire Ball" in the
  // default character.
  c.glyphs1 = { "Glyph of Fireball", "Glyph of Frostbolt", "Glyph of Molten Armor" };
  c.serve(server);
  e2e_t h;
  run_result_t run = h.run({ server.connect_option(), "iterations=2", "max_time=20", c.armory });
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("unrecognized glyph"), std::string::npos) << run.out;
  // The report keeps the spelling of the import. Accepting "fireball" does not rewrite it to
  // "fire_ball".
  EXPECT_NE(run.out.find("\n  Glyphs: fireball,frostbolt,molten_armor\n"), std::string::npos)
    << run.out;
}

TEST(armory_e2e, armory_cache_clear_discards_the_pages_of_earlier_runs)
{
  local_server_t server;
  character_t c = bare("Fyre");
  c.serve(server);
  e2e_t h;
  // A URL this character never asks for, so the entry can only be in a later file because it was
  // carried over.
  const std::string old_page = host + "/character-sheet.xml?r=Old&n=Page";
  h.write("url_cache.dat", cache_file({ { old_page, "<old/>" } }));

  // kept with 0: the old page stays, the two new ones follow it
  run_result_t kept =
    h.run({ server.connect_option(), "armory_cache_clear=0", "save_profiles=1", c.armory });
  ASSERT_EQ(kept.status, 0) << kept.out;
  cache_file_t file = read_cache(kept.file("url_cache.dat"));
  ASSERT_TRUE(file.whole);
  ASSERT_EQ(file.entries.size(), 3u);
  EXPECT_EQ(file.entries[0].url, old_page);

  // cleared with 1: fetched again, and only this run's pages are saved
  run_result_t cleared =
    h.run({ server.connect_option(), "armory_cache_clear=1", "save_profiles=1", c.armory });
  ASSERT_EQ(cleared.status, 0) << cleared.out;
  // The first run had already cached both pages, so fetching two again shows that the clearing
  // covers them as well as the old page.
  EXPECT_EQ(count_of(cleared.out, "@"), 2);
  file = read_cache(cleared.file("url_cache.dat"));
  ASSERT_TRUE(file.whole);
  ASSERT_EQ(file.entries.size(), 2u);
  EXPECT_EQ(file.entries[0].url, host + c.sheet_target());
  // Two requests from each run.
  EXPECT_EQ(server.requests().size(), 4u);
}

// Hostile documents, cache files and servers: each row ends the run (or
// its import) with a "quillbex: " line, or imports whole; never a crash or
// a hang; every request plain; the cache file as it was, or whole.
TEST(armory_hostile, every_row_fails_cleanly_or_imports_whole)
{
  // A row either changes the character, replaces the server's answer, seeds the cache or passes
  // its own arguments. What it leaves out keeps the default of an ordinary import.
  struct hostile_t
  {
    const char* what;
    std::function<void(character_t&)> change = nullptr;
    // Left empty where a good import is expected: an empty string is found in any output, so the
    // check then says nothing.
    std::string message;  // a piece of standard output
    // Nonzero means that the run must fail without a report, 0 that the character must appear in
    // one.
    int status = 1;
    // Called after the character's pages are registered, so that it can replace one of them.
    std::function<void(local_server_t&, const character_t&)> serve = nullptr;
    std::function<std::string(const character_t&)> cache = nullptr;  // a seeded url_cache.dat
    // If the first argument starts with "armory=", it takes the place of the default character's
    // option.
    std::vector<std::string> args = {};
  };
  auto answer = [](served_answer_t::kind_t kind, size_t size = 0) {
    // Captures by value, since the returned function is called after the parameters of the outer
    // one are gone.
    return [kind, size](local_server_t& s, const character_t& c) {
      served_answer_t a;
      a.kind = kind;
      a.size = size;
      s.serve(c.sheet_target(), a);
    };
  };
  // Good entries for every worn item, placed in front of a damaged one.
  auto fresh_tooltips = [](const character_t& c) {
    std::vector<std::pair<std::string, std::string>> pages;
    for (const fixture_item_t& item : c.items)
      pages.push_back({ host + c.tooltip_target(item), tooltip_page(item) });
    return pages;
  };
  // The elements are never closed, but the message expected is the one about nesting: the limit of
  // 64 is reached long before the end of the text.
  std::string deep;
  for (int i = 0; i < 100000; i++)
    deep += "<a>";
  // The name keeps its accented bytes here, whereas a rejected value in quotes is shown with
  // escapes, such as \x0D for a carriage return.
  const std::string bad_import =
    "quillbex: Unable to import character us|Test+Realm|Qu\xC3\xADll: ";
  const std::string no_download =
    "quillbex: Unable to download character us|Test+Realm|Qu\xC3\xADll "
    "from the Armory.\n";

  // Some rows depend on the default character. Overwriting digit 5 turns "230005" into "23000x",
  // one more digit makes 87, and slot "0" for the staff collides with the crown. Lambdas that
  // capture by reference use locals of this test, which outlive the table.
  const hostile_t rows[] = {
    { "100,000 nested elements", [&](character_t& c) { c.extra_sheet = deep; },
      "Elements nest deeper than 64 at index " },
    { "an over-long item id", [](character_t& c) { c.items[1].id = std::string(5000, '4'); },
      bad_import + "item id '4444" },
    { "an item id with CR/LF", [](character_t& c) { c.items[0].id = "45497\r\nX-Injected: 1"; },
      bad_import + "item id '45497\\x0D\\x0AX-Injected: 1' is not a number" },
    { "slot 19", [](character_t& c) { c.items[2].slot = "19"; },
      bad_import + "slot '19' is not 0 to 18" },
    { "slot -7", [](character_t& c) { c.items[2].slot = "-7"; },
      bad_import + "slot '-7' is not 0 to 18" },
    { "a slot that holds two items", [](character_t& c) { c.items[2].slot = "0"; },
      bad_import + "slot '0' holds two items" },
    { "talent digits with a letter", [](character_t& c) { c.digits1[5] = 'x'; },
      bad_import + "talents '23000x" },
    { "talent digits past the trees", [](character_t& c) { c.digits1 += "0"; },
      bad_import + "talents '" },
    { "a huge level", [](character_t& c) { c.level = "99999999999999999999"; },
      bad_import + "level '99999999999999999999' is not 1 to 80" },
    { "a pet for a class", [](character_t& c) { c.class_name = "Pet"; },
      bad_import + "class 'Pet' is no class of the simulator" },
    { "a name with no ASCII letter", [](character_t& c) { c.name = "\xD0\x94\xD0\xB0"; },
      bad_import + "name '\\xD0\\x94\\xD0\\xB0' keeps no letter or digit" },
    { "a comment", [](character_t& c) { c.extra_sheet = "<!-- worn -->"; },
      "Element without a name at index " },
    { "a single-quoted attribute",
      [](character_t& c) { c.extra_sheet = "<item id='1' slot='2'/>"; },
      "Attribute 'id' at index " },
    { "a value running to the end of the text",
      [](character_t& c) {
        // Nothing that sheet() writes after this point contains a double quote, so the value never
        // ends.
        c.extra_sheet = "</items></characterTab><item id=\"1\" slot=\"runs on";
      },
      "Attribute 'slot' at index " },
    { "a tooltip that does not parse",
      [](character_t& c) {
        // The sheet itself is good here, so the import gets as far as the player, and the message
        // names the item and slot.
        c.items = { crown };
        c.items[0].tooltip = "<bonusStamina value='89'/>";
      },
      "quillbex: Unable to download item 45497 at slot 0 for player qull\n" },
    { "a tooltip whose weapon numbers are no numbers",
      [](character_t& c) {
        c.items = { staff };
        // The subclass and inventory type are good, which leaves the speed as the reason for the
        // refusal.
        c.items[0].tooltip = "<subclassName>Staff</subclassName><inventoryType>17</inventoryType>"
                             "<speed>2.9%0A</speed><dps>1</dps>";
      },
      "quillbex: Player qull unable to parse weapon info for item \"staff_of_the_test_realm\" at "
      "slot main_hand.\n" },
    { "a tooltip whose stamina has a Unicode minus",
      [](character_t& c) {
        c.items = { crown };
        // The importer passes the odd minus on as part of the token, and the item rejects it when
        // it reads its stats.
        c.items[0].tooltip = "<bonusStamina>\u221250</bonusStamina>";
      },
      "quillbex: qull has unknown 'stats=' token '\u221250sta' at slot head\n" },
    { "a realm with CR/LF from the user",
      nullptr,
      "quillbex: Unable to download character us|",
      1,
      nullptr,
      nullptr,
      { "armory=us,Test%0D%0AX-Injected:+1,Name" } },
    { "a region that is a host name",
      nullptr,
      "quillbex: Unable to import character "
      "evil.example|Test+Realm|Name: region 'evil.example' is no region code",
      1,
      nullptr,
      nullptr,
      { "armory=evil.example,Test+Realm,Name" } },
    { "a cache entry of length 0xFFFFFFFF after good ones", nullptr, "", 0, nullptr,
      [&](const character_t& c) {
        // The tail claims a URL of 0xFFFFFFFF bytes and a body of 10, followed by three bytes.
        // Added in 32 bits the lengths would be 9. With three good entries the header counts four.
        std::string tail;
        put32(tail, (uint32_t)time(nullptr));
        put32(tail, 0xFFFFFFFFu);
        put32(tail, 10);
        return cache_file(fresh_tooltips(c), tail + "abc", 1);
      } },
    { "a cache entry longer than the header says", nullptr, "", 0, nullptr,
      [&](const character_t& c) {
        std::string tail;
        put32(tail, (uint32_t)time(nullptr));
        put32(tail, 8);
        put32(tail, 1 << 20);
        return cache_file(fresh_tooltips(c), tail + "http://x" + std::string(100, 'b'), 1);
      } },
    { "a server that never answers",
      nullptr,
      no_download,
      1,
      answer(served_answer_t::SILENT),
      nullptr,
      { "armory_timeout=1" } },
    { "a server that closes at once", nullptr, no_download, 1,
      answer(served_answer_t::CLOSE_AT_ONCE) },
    { "a server that sends a huge body", nullptr, no_download, 1,
      answer(served_answer_t::HUGE_BODY, (size_t)64 << 20) },
    { "a page with its confirmation but status 404", nullptr, no_download, 1,
      [](local_server_t& s, const character_t& c) { s.serve(c.sheet_target(), c.sheet(), 404); } },
    { "a sheet in chunks, one cut inside the name", nullptr, "", 0,
      [](local_server_t& s, const character_t& c) {
        std::string sheet = c.sheet();
        // The search text is nine characters long, so this is the first byte of the accented
        // letter. Cutting here and one byte later puts its two bytes into different chunks.
        size_t name = sheet.find(" name=\"Qu") + 9;
        s.serve(c.sheet_target(), in_chunks(sheet, { 100, name, name + 1, sheet.size() - 20 }));
      } },
    { "a sheet in chunks without the last one", nullptr,
      "\nxml url: " + host + "/character-sheet.xml?r=Test%20Realm&n=Qu%C3%ADll\n", 1,
      [](local_server_t& s, const character_t& c) {
        // The bytes of the page are complete, yet without the closing chunk the answer has to
        // count as cut short.
        s.serve(c.sheet_target(), in_chunks(c.sheet(), { 100, 200 }, false));
      } },
  };

  for (const hostile_t& row : rows)
  {
    // Adds the row's name to each failure below, including those from expect_plain_requests.
    SCOPED_TRACE(row.what);
    local_server_t server;
    character_t c;
    // The order matters: the change has to come before the pages are built, and the row's own
    // answer after them.
    if (row.change)
      row.change(c);
    c.serve(server);
    if (row.serve)
      row.serve(server, c);
    e2e_t h;
    std::string seeded = row.cache ? row.cache(c) : std::string();
    if (row.cache)
      h.write("url_cache.dat", seeded);

    std::vector<std::string> args = { server.connect_option(), "iterations=2", "max_time=10" };
    args.insert(args.end(), row.args.begin(), row.args.end());
    // "armory_timeout=1" does not start with "armory=", so that row still gets the default
    // character.
    if (row.args.empty() || row.args[0].rfind("armory=", 0) != 0)
      args.push_back(c.armory);
    run_options_t options;
    // Puts a bound on each run, so a row that hangs fails instead of blocking the tests.
    options.timeout_seconds = 30;
    run_result_t r = h.run(args, options);

    // Output is cut to 2000 characters in the messages, because a row can make the program print a
    // great deal.
    EXPECT_EQ(r.status, row.status) << r.out.substr(0, 2000) << r.err;
    EXPECT_NE(r.out.find(row.message), std::string::npos) << r.out.substr(0, 2000);
    if (row.status != 0)
    {
      EXPECT_NE(r.out.find("quillbex: "), std::string::npos);
      EXPECT_EQ(r.out.find("DPS Ranking"), std::string::npos);
    }
    else
      EXPECT_NE(r.out.find("\nPlayer=qull (fire)"), std::string::npos) << r.out.substr(0, 2000);
    // no line the run printed carries a byte the documents sent raw
    for (unsigned char ch : r.out)
      EXPECT_TRUE(ch == '\n' || (ch >= ' ' && ch < 0x7f) || ch >= 0x80) << (int)ch;
    expect_plain_requests(server, row.what);
    if (r.has_file("url_cache.dat"))
    {
      std::string bytes = r.file("url_cache.dat");
      // In a row without a seeded cache the first comparison is against an empty string, so a file
      // with any content must be whole.
      EXPECT_TRUE(bytes == seeded || read_cache(bytes).whole);
    }
  }
}

// "Glyph of Mana Tide Totem" is the shaman's "mana_tide".
TEST(armory_e2e, an_imported_shaman_keeps_the_glyph_the_game_names_in_full)
{
  local_server_t server;
  character_t c = bare("Tidal");
  c.class_name = "Shaman";
  // The shaman's talent string has 79 digits instead of the mage's 86, so the default digits
  // cannot be kept.
  c.digits1 = c.digits2 = std::string(79, '0');
  c.glyphs1 = { "Glyph of Mana Tide Totem", "Glyph of Lava" };
  c.serve(server);
  e2e_t h;
  run_result_t run = h.run({ server.connect_option(), "iterations=2", "max_time=20", c.armory });
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("unrecognized glyph"), std::string::npos) << run.out;
  // As with the mage, the report shows the full imported name even though the class knows the
  // glyph by a shorter one.
  EXPECT_NE(run.out.find("\n  Glyphs: mana_tide_totem,lava\n"), std::string::npos) << run.out;
}
