// The profile import: the name normaliser that buff, term, item and
// character names all pass through, the "armory_cache_clear" switch, and
// characters and items read from the character web service's documents.
//
// Documents come from outside: every value that decides a class, a level,
// a talent, a slot or an address is checked before it is used, and every
// value a message shows is shown through printable().
#include "quillbex.hpp"

#include <cstring>

const char* const armory_t::talent_host = "www.wowarmory.com";

namespace
{
// What a byte of a name becomes: 0 drops it.  Only ASCII bytes are looked
// at, so names in any encoding are read the same whatever the locale.
char normalised(unsigned char c)
{
  if (c >= 'A' && c <= 'Z')
    return (char)(c - 'A' + 'a');
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
    return (char)c;
  if (c == ' ')
    return '_';
  if (c == '_' || c == '.' || c == '%')
    return (char)c;
  return 0;
}

// Item ids of the game have six digits; nine leave room and keep an id
// well inside an int.
constexpr size_t max_id_digits = 9;

bool all_digits(const std::string& text, size_t most)
{
  if (text.empty() || text.size() > most)
    return false;
  for (char c : text)
    if (c < '0' || c > '9')
      return false;
  return true;
}

// A weapon's speed or damage per second as the tooltip prints it: digits
// with at most one decimal point between them ("3.60", "250").
bool weapon_number(const std::string& text)
{
  if (text.empty() || text.size() > 12 || text.front() == '.' || text.back() == '.')
    return false;
  int points = 0;
  for (char c : text)
  {
    if (c == '.')
      points++;
    else if (c < '0' || c > '9')
      return false;
  }
  return points <= 1;
}

// A region is a short lower-case code ("us", "eu", "kr", "tw", "cn"): it
// becomes the first label of the host name.
bool valid_region(const std::string& region)
{
  if (region.empty() || region.size() > 8)
    return false;
  for (char c : region)
    if (c < 'a' || c > 'z')
      return false;
  return true;
}

bool is_class_keyword(const std::string& type)
{
  for (int t = PLAYER_NONE + 1; t < PLAYER_PET; t++)
    if (type == util_t::player_type_string(t))
      return true;
  return false;
}

// A realm or name as the user wrote it, read as a query value (the
// service's own links write a blank as "+" or "%20"), then percent-encoded
// whole: whatever the text holds, the address carries only safe bytes.
std::string query_value(const std::string& text)
{
  return percent_encoded(percent_decoded(text));
}

std::string region_address(const sim_t* sim, const std::string& region)
{
  return "http://" + region + "." + sim->armory_domain_str;
}

// A character's page: realm and name go into the query percent-encoded, so
// realms with blanks and names in any script reach the service unchanged.
std::string character_address(const sim_t* sim, const std::string& region,
                              const std::string& server, const std::string& name, const char* page)
{
  return region_address(sim, region) + "/" + page + "?r=" + query_value(server) +
         "&n=" + query_value(name);
}

// One document, with its address (and with "debug" its tree) on the output
// file when it is fetched in the debug trace or could not be had.  Only the
// first simulation writes it: the others meet the same remembered answers.
const xml_node_t* fetch(sim_t* sim, const std::string& url, const char* confirmation, int throttle,
                        bool& malformed)
{
  malformed = false;
  const xml_node_t* root =
    xml_t::download(url, confirmation, throttle, sim->armory_route, &malformed);
  if ((sim->debug || !root) && !sim->parent)
  {
    fprintf(sim->output_file, "\nxml url: %s\n", url.c_str());
    xml_t::print(root, sim->output_file);
    fflush(sim->output_file);
  }
  return root;
}

// An import failure's line on standard output, from the first simulation
// only.  After a document that did not parse the run ends with that line,
// in the normal way (a worker's stop reaches its parent).
void fail(sim_t* sim, bool malformed, const std::string& message)
{
  if (malformed)
    quit_run("%s", message.c_str());
  if (!sim->parent)
  {
    fputs(message.c_str(), stdout);
    fflush(stdout);
  }
}

// The same line for a failure that no document caused.
void refuse(sim_t* sim, const std::string& message)
{
  fail(sim, false, message);
}

// Deletes every player built after `last` (the list's last player before
// the import began, or null), pets included, so that a failed import leaves
// the simulation as it found it.
void remove_players_after(sim_t* sim, player_t* last, int count)
{
  player_t** link = last ? &last->next : &sim->player_list;
  while (player_t* p = *link)
  {
    *link = p->next;
    delete p;
  }
  sim->num_players = count;
}

// The shared finish of an encoding: the leading "_" goes, the rest is
// normalised, and with "debug" the result is logged.
void finish_encoding(item_t& item, std::string& text, const char* what)
{
  if (!text.empty() && text[0] == '_')
    text.erase(0, 1);
  armory_t::format_encoding(text);
  if (item.sim->debug && !text.empty())
    log_t::output(item.sim, "%s %s %s armory_%s=%s", item.player->name(), item.slot_name(),
                  item.name(), what, text.c_str());
}

// ---------------------------------------------------------------------------
// The phrase search over free descriptions
// ---------------------------------------------------------------------------

struct stat_phrase_t
{
  const char* phrase;  // words joined by blanks, as they follow one another
  int stat;
};

const stat_phrase_t stat_phrases[] = {
  { "all stats", STAT_ALL },
  { "strength", STAT_STRENGTH },
  { "agility", STAT_AGILITY },
  { "stamina", STAT_STAMINA },
  { "intellect", STAT_INTELLECT },
  { "spirit", STAT_SPIRIT },
  { "spell power", STAT_SPELL_POWER },
  { "mana regen", STAT_MP5 },
  { "mana every 5", STAT_MP5 },
  { "mana per 5", STAT_MP5 },
  { "mana restored per 5", STAT_MP5 },
  { "mana 5", STAT_MP5 },
  { "attack power", STAT_ATTACK_POWER },
  { "expertise rating", STAT_EXPERTISE_RATING },
  { "armor penetration", STAT_ARMOR_PENETRATION_RATING },
  { "haste rating", STAT_HASTE_RATING },
  { "ranged hit rating", STAT_HIT_RATING },
  { "hit rating", STAT_HIT_RATING },
  { "ranged critical strike", STAT_CRIT_RATING },
  { "critical strike rating", STAT_CRIT_RATING },
  { "crit rating", STAT_CRIT_RATING },
};

// Words that mark a proc, a stack, a timed effect or a rate per second:
// such a description grants no steady amount.
const char* const unsteady_words[] = { "chance", "stack", "time", "_sec" };

// A piece for every place the phrase's words follow one another with a
// number right before them, or "by" and a number right after.
void stat_search(std::string& encoding, const std::vector<std::string>& words, int stat,
                 const char* phrase)
{
  std::vector<std::string> phrase_words;
  util_t::string_split(phrase_words, phrase, " ");
  size_t n = phrase_words.size();
  for (size_t start = 0; start + n <= words.size(); start++)
  {
    bool match = true;
    for (size_t k = 0; k < n && match; k++)
      match = words[start + k] == phrase_words[k];
    if (!match)
      continue;
    std::string value;
    if (start > 0 && all_digits(words[start - 1], std::string::npos))
      value = words[start - 1];
    if (start + n + 1 < words.size() && words[start + n] == "by" &&
        all_digits(words[start + n + 1], std::string::npos))
      value = words[start + n + 1];
    if (!value.empty())
      encoding += "_" + value + util_t::stat_type_abbrev(stat);
  }
}

// ---------------------------------------------------------------------------
// Tooltip tables
// ---------------------------------------------------------------------------

struct stat_element_t
{
  const char* element;
  const char* suffix;
};

const stat_element_t stat_elements[] = {
  { "bonusStrength", "str" },
  { "bonusAgility", "agi" },
  { "bonusStamina", "sta" },
  { "bonusIntellect", "int" },
  { "bonusSpirit", "spi" },
  { "bonusSpellPower", "sp" },
  { "bonusSpellPenetration", "spen" },
  { "bonusManaRegen", "mp5" },
  { "bonusAttackPower", "ap" },
  { "bonusExpertiseRating", "exp" },
  { "bonusArmorPenetration", "arpen" },
  { "bonusHitRating", "hit" },
  { "bonusCritRating", "crit" },
  { "bonusHasteRating", "haste" },
  { "armor", "armor" },
};

struct known_text_t
{
  const char* text;  // the tooltip's text, exactly
  const char* piece;
};

const known_text_t meta_gems[] = {
  { "+32 Stamina and 2% Increased Armor Value from Items", "_austere_earthsiege" },
  { "+21 Critical Strike Rating and 3% Increased Critical Damage", "_chaotic_skyflare" },
  { "+12 Critical Strike Rating and 3% Increased Critical Damage", "_chaotic_skyfire" },
  { "+25 Spell Power and +2% Intellect", "_ember_skyflare" },
  { "+21 Agility and 3% Increased Critical Damage", "_relentless_earthsiege" },
  { "+12 Agility and 3% Increased Critical Damage", "_relentless_earthstorm" },
};

const known_text_t weapon_enchants[] = {
  { "Lightweave Embroidery", "_lightweave" },
  { "Hand-Mounted Pyro Rocket", "_pyrorocket" },
  { "Berserking", "_berserking" },
  { "Mongoose", "_mongoose" },
  { "Executioner", "_executioner" },
  { "Spellsurge", "_spellsurge" },
};

const char* known_piece(const known_text_t* table, size_t count, const std::string& text)
{
  for (size_t i = 0; i < count; i++)
    if (text == table[i].text)
      return table[i].piece;
  return nullptr;
}

struct weapon_subclass_t
{
  const char* name;
  int one_hand;  // the type for any inventory type but the two-handed one
  int two_hand;  // for inventory type 17
};

constexpr int two_handed_inventory_type = 17;

// A wand (WEAPON_NONE) is no weapon the simulator swings.
const weapon_subclass_t weapon_subclasses[] = {
  { "Axe", WEAPON_AXE, WEAPON_AXE_2H },
  { "Mace", WEAPON_MACE, WEAPON_MACE_2H },
  { "Sword", WEAPON_SWORD, WEAPON_SWORD_2H },
  { "Dagger", WEAPON_DAGGER, WEAPON_DAGGER },
  { "Fist Weapon", WEAPON_FIST, WEAPON_FIST },
  { "Polearm", WEAPON_POLEARM, WEAPON_POLEARM },
  { "Staff", WEAPON_STAFF, WEAPON_STAFF },
  { "Bow", WEAPON_BOW, WEAPON_BOW },
  { "Crossbow", WEAPON_CROSSBOW, WEAPON_CROSSBOW },
  { "Gun", WEAPON_GUN, WEAPON_GUN },
  { "Thrown", WEAPON_THROWN, WEAPON_THROWN },
  { "Wand", WEAPON_NONE, WEAPON_NONE },
};

// ---------------------------------------------------------------------------
// Characters
// ---------------------------------------------------------------------------

const xml_node_t* download_character_talents(sim_t* sim, const std::string& region,
                                             const std::string& server, const std::string& name,
                                             bool& malformed)
{
  return fetch(sim, character_address(sim, region, server, name, "character-talents.xml"),
               "</talentGroup>", 0, malformed);
}

// One equipped item of the sheet, checked.
struct sheet_item_t
{
  std::string id;
  int slot;
};
}  // namespace

// Normalises the name in place, so that "Sundial of the Exiled" and
// "sundial_of_the_exiled" are the same name; answers it.
std::string& armory_t::format(std::string& name)
{
  std::string result;
  result.reserve(name.size());
  for (char ch : name)
    if (char c = normalised((unsigned char)ch))
      result += c;
  name.swap(result);
  return name;
}

// Normalises an encoding as format does a name, but drops nothing: a minus
// sign keeps its number negative, and a character that is no part of a
// number or a name (a Unicode minus, a fraction sign, a fullwidth digit)
// stays for the item's decoders to refuse.  Dropped, such a minus would turn
// -500 spell power into 500, and one and a half into 1.
std::string& armory_t::format_encoding(std::string& text)
{
  for (char& ch : text)
    if (char c = normalised((unsigned char)ch))
      ch = c;
  return text;
}

// Handler of "armory_cache_clear": any value but "0" empties the download
// cache, but only from the first simulation, which owns it.
bool armory_t::clear_cache(sim_t* sim, const std::string&, const std::string& value)
{
  if (value != "0" && !sim->parent)
    http_t::cache_clear();
  return true;
}

// Reads and checks everything both documents say before the player is
// built; a failure after that removes the player again.
player_t* armory_t::download_player(sim_t* sim, const std::string& region,
                                    const std::string& server, const std::string& name, bool active)
{
  std::string who = region + "|" + server + "|" + name;
  if (!valid_region(region))
  {
    refuse(sim, string_printf("quillbex: Unable to import character %s: region '%s' is no "
                              "region code such as 'us'.\n",
                              who.c_str(), printable(region).c_str()));
    return nullptr;
  }

  bool sheet_malformed, talents_malformed;
  const xml_node_t* sheet =
    fetch(sim, character_address(sim, region, server, name, "character-sheet.xml"),
          "</characterTab>", 0, sheet_malformed);
  const xml_node_t* talents =
    download_character_talents(sim, region, server, name, talents_malformed);
  if (!sheet || !talents)
  {
    fail(
      sim, sheet_malformed || talents_malformed,
      string_printf("quillbex: Unable to download character %s from the Armory.\n", who.c_str()));
    return nullptr;
  }

  std::string type, character, level_text;
  if (!xml_t::get_value(type, sheet, "character/class") ||
      !xml_t::get_value(character, sheet, "character/name") ||
      !xml_t::get_value(level_text, sheet, "character/level"))
    return nullptr;
  std::string shown_type = printable(type), shown_name = printable(character);
  format(type);
  format(character);
  if (!is_class_keyword(type))
  {
    refuse(sim, string_printf("quillbex: Unable to import character %s: class '%s' is no "
                              "class of the simulator.\n",
                              who.c_str(), shown_type.c_str()));
    return nullptr;
  }
  if (character.empty())
  {
    refuse(sim, string_printf("quillbex: Unable to import character %s: name '%s' keeps no "
                              "letter or digit.\n",
                              who.c_str(), shown_name.c_str()));
    return nullptr;
  }
  int level = all_digits(level_text, 2) ? parse_int(level_text) : 0;
  if (level < 1 || level > 80)
  {
    refuse(sim, string_printf("quillbex: Unable to import character %s: level '%s' is not 1 "
                              "to 80.\n",
                              who.c_str(), printable(level_text).c_str()));
    return nullptr;
  }

  std::vector<const xml_node_t*> groups;
  if (xml_t::get_nodes(groups, talents, "talentGroup") != 2)
    return nullptr;
  int first_active = 0;
  xml_t::get_value(first_active, groups[0], "active");
  const xml_node_t* group = (first_active != 0) == active ? groups[0] : groups[1];
  std::string digits;
  if (!xml_t::get_value(digits, group, "talentSpec/value"))
    return nullptr;

  std::string glyphs;
  std::vector<const xml_node_t*> glyph_nodes;
  xml_t::get_nodes(glyph_nodes, group, "glyph");
  for (size_t i = 0; i < glyph_nodes.size(); i++)
  {
    std::string glyph;
    if (!xml_t::get_value(glyph, glyph_nodes[i], "name"))
      return nullptr;
    // "Glyph of " and the glyph's own name
    glyph.erase(0, std::min<size_t>(9, glyph.size()));
    glyphs += (i ? "," : "") + format(glyph);
  }

  std::vector<sheet_item_t> items;
  std::vector<const xml_node_t*> item_nodes;
  xml_t::get_nodes(item_nodes, sheet, "item");
  for (const xml_node_t* node : item_nodes)
  {
    std::string id, slot_text;
    if (!xml_t::get_value(id, node, "id") || !xml_t::get_value(slot_text, node, "slot"))
      return nullptr;
    if (slot_text == "-1")
      continue;
    int slot = all_digits(slot_text, 2) ? parse_int(slot_text) : -1;
    if (slot < 0 || slot >= SLOT_MAX)
    {
      refuse(sim, string_printf("quillbex: Unable to import character %s: slot '%s' is not 0 "
                                "to 18.\n",
                                who.c_str(), printable(slot_text).c_str()));
      return nullptr;
    }
    // one item per slot: a sheet cannot make the import fetch without end
    for (const sheet_item_t& earlier : items)
      if (earlier.slot == slot)
      {
        refuse(sim, string_printf("quillbex: Unable to import character %s: slot '%s' holds two "
                                  "items.\n",
                                  who.c_str(), printable(slot_text).c_str()));
        return nullptr;
      }
    if (!all_digits(id, max_id_digits))
    {
      refuse(sim, string_printf("quillbex: Unable to import character %s: item id '%s' is not "
                                "a number of at most %zu digits.\n",
                                who.c_str(), printable(id).c_str(), max_id_digits));
      return nullptr;
    }
    items.push_back({ id, slot });
  }

  player_t* last = sim->player_list;
  while (last && last->next)
    last = last->next;
  int count = sim->num_players;
  player_t* p = player_t::create(sim, type, character);
  if (!p)
    return nullptr;
  auto undo = [&] {
    remove_players_after(sim, last, count);
    return nullptr;
  };

  p->region_str = region;
  p->server_str = server;
  p->level = level;

  std::vector<int*> trees[3];
  size_t positions = 0;
  if (p->get_talent_trees(trees[0], trees[1], trees[2]))
    positions = trees[0].size() + trees[1].size() + trees[2].size();
  // no talent of the game has more than five ranks
  bool ranks_only = digits.find_first_not_of("012345") == std::string::npos;
  if (!ranks_only || digits.size() > positions)
  {
    refuse(sim, string_printf("quillbex: Unable to import character %s: talents '%s' are not "
                              "at most %zu digits 0 to 5.\n",
                              who.c_str(), printable(digits).c_str(), positions));
    return undo();
  }
  if (!p->parse_talents(digits))
    return undo();
  p->talents_str =
    std::string("http://") + talent_host + "/talent-calc.xml?c=" + type + "&tal=" + digits;
  p->glyphs_str = glyphs;

  for (const sheet_item_t& item : items)
    if (!download_slot(p->items[item.slot], item.id, name))
      return undo();
  return p;
}

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

bool armory_t::download_slot(item_t& item, const std::string& id, const std::string& character)
{
  sim_t* sim = item.sim;
  player_t* p = item.player;
  std::string url = region_address(sim, p->region_str) +
                    "/item-tooltip.xml?r=" + query_value(p->server_str) +
                    "&n=" + query_value(character) + "&i=" + percent_encoded(id) +
                    "&s=" + std::to_string(item.slot);
  bool malformed;
  const xml_node_t* node = fetch(sim, url, "</itemTooltip>", 1, malformed);
  if (!node)
  {
    fail(sim, malformed,
         string_printf("quillbex: Unable to download item %s at slot %d for player %s\n",
                       printable(id).c_str(), item.slot, p->name()));
    return false;
  }
  if (!parse_item_name(item, node))
  {
    refuse(sim, string_printf("quillbex: Player %s unable to parse name for item %s at slot "
                              "%s.\n",
                              p->name(), printable(id).c_str(), item.slot_name()));
    return false;
  }
  parse_item_stats(item, node);
  parse_item_gems(item, node);
  parse_item_enchant(item, node);
  if (!parse_item_weapon(item, node))
  {
    refuse(sim, string_printf("quillbex: Player %s unable to parse weapon info for item \"%s\" "
                              "at slot %s.\n",
                              p->name(), item.name(), item.slot_name()));
    return false;
  }
  return true;
}

// The generic tooltip of an item given by "id=": it knows no gems and no
// enchant.
bool armory_t::download_item(item_t& item, const std::string& id)
{
  sim_t* sim = item.sim;
  player_t* p = item.player;
  if (!valid_region(p->region_str))
  {
    refuse(sim, string_printf("quillbex: Player %s unable to download item %s for slot %s: "
                              "region '%s' is no region code such as 'us'.\n",
                              p->name(), printable(id).c_str(), item.slot_name(),
                              printable(p->region_str).c_str()));
    return false;
  }
  std::string url =
    region_address(sim, p->region_str) + "/item-tooltip.xml?i=" + percent_encoded(id);
  bool malformed;
  const xml_node_t* node = fetch(sim, url, "</itemTooltip>", 1, malformed);
  if (!node)
  {
    fail(sim, malformed,
         string_printf("quillbex: Player %s unable to download item %s for slot %s.\n", p->name(),
                       printable(id).c_str(), item.slot_name()));
    return false;
  }
  if (!parse_item_name(item, node))
  {
    refuse(sim, string_printf("quillbex: Player %s unable to parse name for item %s for slot "
                              "%s.\n",
                              p->name(), printable(id).c_str(), item.slot_name()));
    return false;
  }
  parse_item_stats(item, node);
  if (!parse_item_weapon(item, node))
  {
    refuse(sim, string_printf("quillbex: Player %s unable to parse weapon info for item \"%s\" "
                              "at slot %s.\n",
                              p->name(), item.name(), item.slot_name()));
    return false;
  }
  return true;
}

// The id must be a number: it names the item in saved profiles and
// reports.
bool armory_t::parse_item_name(item_t& item, const xml_node_t* node)
{
  std::string id, name;
  if (!xml_t::get_value(id, node, "id/.") || !xml_t::get_value(name, node, "name/."))
    return false;
  if (!all_digits(id, max_id_digits))
    return false;
  item.armory_id_str = id;
  item.armory_name_str = format(name);
  return true;
}

bool armory_t::parse_item_stats(item_t& item, const xml_node_t* node)
{
  std::string& stats = item.armory_stats_str;
  stats.clear();
  for (const stat_element_t& row : stat_elements)
  {
    std::string value;
    if (xml_t::get_value(value, node, std::string(row.element) + "/."))
      stats += "_" + value + row.suffix;
  }

  // only an effect that holds while the item is worn (trigger 1) counts
  if (const xml_node_t* spell_data = xml_t::get_node(node, "spellData"))
  {
    std::vector<const xml_node_t*> spells;
    xml_t::get_nodes(spells, spell_data, "spell");
    for (const xml_node_t* spell : spells)
    {
      std::string trigger, description;
      if (xml_t::get_value(trigger, spell, "trigger/.") && trigger == "1" &&
          xml_t::get_value(description, spell, "desc/."))
        fuzzy_search(stats, description);
    }
  }
  finish_encoding(item, stats, "stats");
  return true;
}

bool armory_t::parse_item_gems(item_t& item, const xml_node_t* node)
{
  std::string& gems = item.armory_gems_str;
  gems.clear();
  if (const xml_node_t* socket_data = xml_t::get_node(node, "socketData"))
  {
    std::vector<const xml_node_t*> sockets;
    xml_t::get_nodes(sockets, socket_data, "socket");
    bool all_matched = true;
    for (const xml_node_t* socket : sockets)
    {
      std::string enchant, color, match;
      // an empty socket neither adds nor cancels the socket bonus
      if (!xml_t::get_value(enchant, socket, "enchant") ||
          !xml_t::get_value(color, socket, "color"))
        continue;
      const char* meta =
        color == "Meta" ? known_piece(meta_gems, std::size(meta_gems), enchant) : nullptr;
      if (meta)
        gems += meta;
      else
        fuzzy_search(gems, enchant);
      if (!xml_t::get_value(match, socket, "match") || match != "1")
        all_matched = false;
    }
    std::string bonus;
    if (all_matched && xml_t::get_value(bonus, socket_data, "socketMatchEnchant/."))
      fuzzy_search(gems, bonus);
  }
  finish_encoding(item, gems, "gems");
  return true;
}

bool armory_t::parse_item_enchant(item_t& item, const xml_node_t* node)
{
  std::string& enchant = item.armory_enchant_str;
  enchant.clear();
  std::string text;
  if (xml_t::get_value(text, node, "enchant/."))
  {
    if (const char* piece = known_piece(weapon_enchants, std::size(weapon_enchants), text))
      enchant = piece;
    else
      fuzzy_search(enchant, text);
  }
  finish_encoding(item, enchant, "enchant");
  return true;
}

// Speed and damage per second go into the weapon text as printed, once
// checked to be numbers.
bool armory_t::parse_item_weapon(item_t& item, const xml_node_t* node)
{
  std::string& weapon = item.armory_weapon_str;
  weapon.clear();
  std::string speed, dps;
  if (!xml_t::get_value(speed, node, "speed/.") || !xml_t::get_value(dps, node, "dps/."))
    return true;
  if (!weapon_number(speed) || !weapon_number(dps))
    return false;
  std::string subclass;
  int inventory_type;
  if (!xml_t::get_value(subclass, node, "subclassName/.") ||
      !xml_t::get_value(inventory_type, node, "inventoryType/."))
    return false;
  for (const weapon_subclass_t& row : weapon_subclasses)
  {
    if (subclass != row.name)
      continue;
    int type = inventory_type == two_handed_inventory_type ? row.two_hand : row.one_hand;
    if (type != WEAPON_NONE)
      weapon = std::string(util_t::weapon_type_string(type)) + "_" + speed + "speed_" + dps + "dps";
    return true;
  }
  return false;
}

void armory_t::fuzzy_search(std::string& encoding, const std::string& description)
{
  if (description.empty())
    return;
  std::string text = description;
  format(text);
  for (const char* word : unsteady_words)
    if (text.find(word) != std::string::npos)
      return;
  std::vector<std::string> words;
  util_t::string_split(words, text, "_.");
  for (const stat_phrase_t& row : stat_phrases)
    stat_search(encoding, words, row.stat, row.phrase);
}
