// Player options, talents and saved profiles: the player's option table,
// talent-calculator links decoded into the class's rank fields, and the
// profile that rebuilds the player when it is read back as an option file.
#include "quillbex.hpp"

#include <algorithm>
#include <iterator>

namespace
{
// ---------------------------------------------------------------------------
// Option rows
// ---------------------------------------------------------------------------

struct slot_key_t
{
  const char* key;
  int slot;
};

const slot_key_t slot_keys[] = {
  { "head", SLOT_HEAD },           { "neck", SLOT_NECK },          { "shoulders", SLOT_SHOULDERS },
  { "shirt", SLOT_SHIRT },         { "chest", SLOT_CHEST },        { "waist", SLOT_WAIST },
  { "legs", SLOT_LEGS },           { "feet", SLOT_FEET },          { "wrists", SLOT_WRISTS },
  { "hands", SLOT_HANDS },         { "finger1", SLOT_FINGER_1 },   { "finger2", SLOT_FINGER_2 },
  { "trinket1", SLOT_TRINKET_1 },  { "trinket2", SLOT_TRINKET_2 }, { "back", SLOT_BACK },
  { "main_hand", SLOT_MAIN_HAND }, { "off_hand", SLOT_OFF_HAND },  { "ranged", SLOT_RANGED },
  { "tabard", SLOT_TABARD },
};

// Singular spellings that write the same slot texts as the keys above.
const slot_key_t extra_slot_keys[] = {
  { "shoulder", SLOT_SHOULDERS }, { "leg", SLOT_LEGS },   { "foot", SLOT_FEET },
  { "wrist", SLOT_WRISTS },       { "hand", SLOT_HANDS }, { "ring1", SLOT_FINGER_1 },
  { "ring2", SLOT_FINGER_2 },
};

void append_slot_rows(std::vector<option_t>& options, std::vector<item_t>& items,
                      const slot_key_t* keys, size_t count)
{
  assert(items.size() == SLOT_MAX);
  for (size_t i = 0; i < count; i++)
    options.push_back({ keys[i].key, OPTION_STRING, &items[keys[i].slot].options_str });
}

// Where a bonus switch sits in `set_bonus_t::count`: each tier from 4 holds
// its pieces, then its two-piece switch, then its four-piece switch.
constexpr int set_switch(int tier, int pieces)
{
  return 3 * (tier - 4) + (pieces == 2 ? 2 : 3);
}

struct bonus_switch_t
{
  const char* key;
  int tier, pieces;
};

// The set-bonus switches of the player options, which a profile also writes.
const bonus_switch_t bonus_switches[] = {
  { "tier4_2pc", 4, 2 },   { "tier4_4pc", 4, 4 },   { "tier5_2pc", 5, 2 }, { "tier5_4pc", 5, 4 },
  { "tier6_2pc", 6, 2 },   { "tier6_4pc", 6, 4 },   { "tier7_2pc", 7, 2 }, { "tier7_4pc", 7, 4 },
  { "tier8_2pc", 8, 2 },   { "tier8_4pc", 8, 4 },   { "tier9_2pc", 9, 2 }, { "tier9_4pc", 9, 4 },
  { "tier10_2pc", 10, 2 }, { "tier10_4pc", 10, 4 },
};

// ---------------------------------------------------------------------------
// Talent links
// ---------------------------------------------------------------------------

// Each cut takes the talent code out of a link; false when the link lacks
// the separator that starts the code.
bool cut_after_first_equals(const std::string& link, std::string& code)
{
  size_t at = link.find('=');
  if (at == std::string::npos)
    return false;
  code = link.substr(at + 1);
  return true;
}

bool cut_after_last_equals(const std::string& link, std::string& code)
{
  size_t at = link.rfind('=');
  if (at == std::string::npos)
    return false;
  code = link.substr(at + 1);
  return true;
}

bool cut_first_ampersand_piece(const std::string& link, std::string& code)
{
  std::vector<std::string> pieces;
  util_t::string_split(pieces, link, "&");
  return !pieces.empty() && cut_after_first_equals(pieces[0], code);
}

bool cut_after_hash_or_equals(const std::string& link, std::string& code)
{
  size_t at = link.find_first_of("#=");
  if (at == std::string::npos)
    return false;
  code = link.substr(at + 1);
  return true;
}

struct talent_site_t
{
  const char* word;  // a link naming this word comes from this site
  bool (*cut)(const std::string& link, std::string& code);
  int encoding;  // for player_t::parse_talents
};

// Tried in this order; the first word found in the link decides.
const talent_site_t talent_sites[] = {
  { "worldofwarcraft", cut_after_first_equals, 1 },
  { "wowarmory", cut_after_last_equals, 1 },
  { "mmo-champion", cut_first_ampersand_piece, 2 },
  { "wowhead", cut_after_hash_or_equals, 3 },
};

// The talent code a link carries and its encoding, by the first site word
// the link names; false when it names none or lacks the code's separator.
bool find_talent_code(const std::string& link, std::string& code, int& encoding)
{
  for (const talent_site_t& site : talent_sites)
  {
    if (link.find(site.word) == std::string::npos)
      continue;
    encoding = site.encoding;
    return site.cut(link, code);
  }
  return false;
}

// The handler of "talents": the whole link is kept for the saved profile
// whether or not it decodes.
bool parse_talent_url(sim_t* sim, const std::string&, const std::string& value)
{
  player_t* p = sim->active_player;
  if (!p)
    return false;
  p->talents_str = value;

  std::string code;
  int encoding = 0;
  if (find_talent_code(value, code, encoding) && p->parse_talents(code, encoding))
    return true;
  sim_t::warning(sim, "quillbex: Unable to decode talent string %s for %s\n", value.c_str(),
                 p->name());
  return false;
}

void* handler_address(option_handler_t handler)
{
  return reinterpret_cast<void*>(handler);
}

// ---------------------------------------------------------------------------
// Talent codes
// ---------------------------------------------------------------------------

// One character of a wowhead code stands for the ranks of two consecutive
// talents.  Case matters: "m" and "M" differ.
struct wowhead_code_t
{
  char code;
  char ranks[2];
};

const wowhead_code_t wowhead_codes[] = {
  { '0', { '0', '0' } }, { 'z', { '0', '1' } }, { 'M', { '0', '2' } }, { 'c', { '0', '3' } },
  { 'm', { '0', '4' } }, { 'V', { '0', '5' } }, { 'o', { '1', '0' } }, { 'k', { '1', '1' } },
  { 'R', { '1', '2' } }, { 's', { '1', '3' } }, { 'a', { '1', '4' } }, { 'q', { '1', '5' } },
  { 'b', { '2', '0' } }, { 'd', { '2', '1' } }, { 'r', { '2', '2' } }, { 'f', { '2', '3' } },
  { 'w', { '2', '4' } }, { 'i', { '2', '5' } }, { 'h', { '3', '0' } }, { 'u', { '3', '1' } },
  { 'G', { '3', '2' } }, { 'I', { '3', '3' } }, { 'N', { '3', '4' } }, { 'A', { '3', '5' } },
  { 'L', { '4', '0' } }, { 'p', { '4', '1' } }, { 'T', { '4', '2' } }, { 'j', { '4', '3' } },
  { 'n', { '4', '4' } }, { 'y', { '4', '5' } }, { 'x', { '5', '0' } }, { 't', { '5', '1' } },
  { 'g', { '5', '2' } }, { 'e', { '5', '3' } }, { 'v', { '5', '4' } }, { 'E', { '5', '5' } },
};

const wowhead_code_t* find_wowhead_code(char c)
{
  for (const wowhead_code_t& row : wowhead_codes)
    if (row.code == c)
      return &row;
  return nullptr;
}

// A malformed wowhead code ends the run; its message goes to the output file.
[[noreturn]] void stop_wowhead(sim_t* sim, const std::string& message)
{
  quit_run_in(sim->output_file, "%s", message.c_str());
}

// Every rank that the tree would take from the digits must be 0 to 9, so no
// rank field is ever written negative or from a stray character.  False
// with the first digit it would use that is none.
bool all_digits(const std::vector<int*>& tree, const std::string& digits, char& bad)
{
  size_t used = std::min(tree.size(), digits.size());
  for (size_t i = 0; i < used; i++)
  {
    unsigned char c = (unsigned char)digits[i];
    if (c < '0' || c > '9')
    {
      bad = digits[i];
      return false;
    }
  }
  return true;
}

// The same check, saying which rank is refused; the message names the whole
// code the digits came from.  A digit above 5 ends the run: no talent has
// more ranks, and the build it gave would be no build of the game.
bool ranks_are_digits(const std::vector<int*>& tree, const std::string& digits,
                      const std::string& code)
{
  char bad = 0;
  if (!all_digits(tree, digits, bad))
  {
    printf("quillbex: Talent rank '%c' in talent code %s is not a digit\n", bad, code.c_str());
    return false;
  }
  for (size_t i = 0; i < std::min(tree.size(), digits.size()); i++)
    if (digits[i] > '5')
      quit_run("quillbex: Talent rank '%c' in talent code %s is above 5; no talent has more "
               "than 5 ranks.\n",
               digits[i], code.c_str());
  return true;
}

// The plain form's digits of each tree: tree 1 and 2 take as many as they
// have positions, tree 3 whatever is left; a part past the code's end is
// empty.
void plain_tree_digits(const std::vector<int*> (&trees)[3], const std::string& code,
                       std::string (&digits)[3])
{
  size_t start = 0;
  for (int k = 0; k < 3 && start < code.size(); k++)
  {
    size_t length = k < 2 ? trees[k].size() : std::string::npos;
    digits[k] = code.substr(start, length);
    start += digits[k].size();
  }
}

// The wowhead form's digits of each tree: after a skipped first character,
// each code character gives two ranks, "Z" ends the current tree early and
// ":" ends the code.  A tree is complete once it has as many digits as
// positions.  Answers the message that refuses the code (characters left
// after the third tree, or one not in the code table), or an empty text.
std::string wowhead_tree_digits(const std::vector<int*> (&trees)[3], const std::string& code,
                                std::string (&digits)[3])
{
  int t = 0;
  for (size_t i = 1; i < code.size(); i++)
  {
    char c = code[i];
    if (t == 3)
      return "Malformed wowhead talent string. Too many trees specified.\n";
    if (c == ':')
      break;
    if (c == 'Z')
    {
      t++;
      continue;
    }
    const wowhead_code_t* row = find_wowhead_code(c);
    if (!row)
      return string_printf("Malformed wowhead talent string. Translation for '%c' unknown.\n", c);
    digits[t].append(row->ranks, 2);
    if (digits[t].size() >= trees[t].size())
      t++;
  }
  return std::string();
}
}  // namespace

// ---------------------------------------------------------------------------
// Talents
// ---------------------------------------------------------------------------

// Fills the three trees from a class's translation table: column k lists
// tree k's rank fields in code order and ends at a cell whose index is 0.
bool player_t::get_talent_trees(std::vector<int*>& tree1, std::vector<int*>& tree2,
                                std::vector<int*>& tree3,
                                const talent_translation_t translation[][3])
{
  std::vector<int*>* trees[3] = { &tree1, &tree2, &tree3 };
  for (int k = 0; k < 3; k++)
    for (int row = 0; translation[row][k].index > 0; row++)
      trees[k]->push_back(translation[row][k].address);
  return true;
}

// The class hook: a player without talent trees answers false.
bool player_t::get_talent_trees(std::vector<int*>&, std::vector<int*>&, std::vector<int*>&)
{
  return false;
}

// Writes one tree's ranks from its digits, position by position; positions
// past the digits keep their rank, digits past the tree are ignored.  False,
// with nothing written, when a digit it would use is not 0 to 9.
bool player_t::parse_talents(std::vector<int*>& talent_tree, const std::string& talent_string)
{
  if (!ranks_are_digits(talent_tree, talent_string, talent_string))
    return false;
  size_t used = std::min(talent_tree.size(), talent_string.size());
  for (size_t i = 0; i < used; i++)
    if (talent_tree[i])
      *talent_tree[i] = talent_string[i] - '0';
  return true;
}

// The plain form: every tree's digits one after another, tree 3 taking
// whatever the first two leave.  A short code leaves the unreached ranks.
bool player_t::parse_talents(const std::string& talent_string)
{
  std::vector<int*> trees[3];
  if (!get_talent_trees(trees[0], trees[1], trees[2]))
    return false;

  std::string parts[3];
  plain_tree_digits(trees, talent_string, parts);
  // check every tree before writing any, so a bad code changes nothing
  for (int k = 0; k < 3; k++)
    if (!ranks_are_digits(trees[k], parts[k], talent_string))
      return false;
  for (int k = 0; k < 3; k++)
    parse_talents(trees[k], parts[k]);
  return true;
}

// The mmo-champion code is the plain form.
bool player_t::parse_talents_mmo(const std::string& talent_string)
{
  return parse_talents(talent_string);
}

// The wowhead form (see wowhead_tree_digits); a malformed code ends the run.
bool player_t::parse_talents_wowhead(const std::string& talent_string)
{
  std::vector<int*> trees[3];
  if (!get_talent_trees(trees[0], trees[1], trees[2]))
    return false;

  std::string digits[3];
  std::string refused = wowhead_tree_digits(trees, talent_string, digits);
  if (!refused.empty())
    stop_wowhead(sim, refused);

  if (sim->debug)
    for (int k = 0; k < 3; k++)
      fprintf(sim->output_file, "%s tree%d: %s\n", name(), k + 1, digits[k].c_str());

  for (int k = 0; k < 3; k++)
    parse_talents(trees[k], digits[k]);
  return true;
}

// Decodes a talent code by its encoding: 1 plain digits, 2 mmo-champion,
// 3 wowhead; any other encoding decodes nothing.
bool player_t::parse_talents(const std::string& talent_string, int encoding)
{
  switch (encoding)
  {
  case 1:
    return parse_talents(talent_string);
  case 2:
    return parse_talents_mmo(talent_string);
  case 3:
    return parse_talents_wowhead(talent_string);
  default:
    return false;
  }
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

// The player's option vector, built on first request.  Class modules append
// their rows behind these, so a player row wins over a class row of the same
// key.  The slot keys exist only for a player with slot items (not a pet).
std::vector<option_t>& player_t::get_options()
{
  if (!options.empty())
    return options;

  const option_t identity_options[] = {
    { "name", OPTION_STRING, &name_str },
    { "id", OPTION_STRING, &id_str },
    { "talents", OPTION_HANDLER, handler_address(parse_talent_url) },
    { "glyphs", OPTION_STRING, &glyphs_str },
    { "race", OPTION_STRING, &race_str },
    { "level", OPTION_INT, &level, 1, 80 },
    { "distance", OPTION_REAL, &distance },
    { "professions", OPTION_STRING, &professions_str },
    { "actions", OPTION_STRING, &action_list_str },
    { "actions+", OPTION_APPEND, &action_list_str },
    { "sleeping", OPTION_SWITCH, &sleeping },
    { "quiet", OPTION_SWITCH, &quiet },
    { "save", OPTION_STRING, &save_str },
    { "items", OPTION_STRING, &items_str },
    { "items+", OPTION_APPEND, &items_str },
    { nullptr, OPTION_END, nullptr },
  };
  // A value not 0 replaces what the items add up to; no stat of gear or an
  // enchant is negative or beyond any amount of the game.
  const option_t stat_options[] = {
    { "gear_strength", OPTION_REAL, &gear.attribute[ATTR_STRENGTH], 0, MAX_TYPED_AMOUNT },
    { "gear_agility", OPTION_REAL, &gear.attribute[ATTR_AGILITY], 0, MAX_TYPED_AMOUNT },
    { "gear_stamina", OPTION_REAL, &gear.attribute[ATTR_STAMINA], 0, MAX_TYPED_AMOUNT },
    { "gear_intellect", OPTION_REAL, &gear.attribute[ATTR_INTELLECT], 0, MAX_TYPED_AMOUNT },
    { "gear_spirit", OPTION_REAL, &gear.attribute[ATTR_SPIRIT], 0, MAX_TYPED_AMOUNT },
    { "gear_spell_power", OPTION_REAL, &gear.spell_power, 0, MAX_TYPED_AMOUNT },
    { "gear_mp5", OPTION_REAL, &gear.mp5, 0, MAX_TYPED_AMOUNT },
    { "gear_attack_power", OPTION_REAL, &gear.attack_power, 0, MAX_TYPED_AMOUNT },
    { "gear_expertise_rating", OPTION_REAL, &gear.expertise_rating, 0, MAX_TYPED_AMOUNT },
    { "gear_armor_penetration_rating", OPTION_REAL, &gear.armor_penetration_rating, 0,
      MAX_TYPED_AMOUNT },
    { "gear_haste_rating", OPTION_REAL, &gear.haste_rating, 0, MAX_TYPED_AMOUNT },
    { "gear_hit_rating", OPTION_REAL, &gear.hit_rating, 0, MAX_TYPED_AMOUNT },
    { "gear_crit_rating", OPTION_REAL, &gear.crit_rating, 0, MAX_TYPED_AMOUNT },
    { "gear_health", OPTION_REAL, &gear.resource[RESOURCE_HEALTH], 0, MAX_TYPED_AMOUNT },
    { "gear_mana", OPTION_REAL, &gear.resource[RESOURCE_MANA], 0, MAX_TYPED_AMOUNT },
    { "gear_rage", OPTION_REAL, &gear.resource[RESOURCE_RAGE], 0, MAX_TYPED_AMOUNT },
    { "gear_energy", OPTION_REAL, &gear.resource[RESOURCE_ENERGY], 0, MAX_TYPED_AMOUNT },
    { "gear_focus", OPTION_REAL, &gear.resource[RESOURCE_FOCUS], 0, MAX_TYPED_AMOUNT },
    { "gear_runic", OPTION_REAL, &gear.resource[RESOURCE_RUNIC], 0, MAX_TYPED_AMOUNT },
    { "gear_armor", OPTION_REAL, &gear.armor, 0, MAX_TYPED_AMOUNT },
    { "enchant_strength", OPTION_REAL, &enchant.attribute[ATTR_STRENGTH], 0, MAX_TYPED_AMOUNT },
    { "enchant_agility", OPTION_REAL, &enchant.attribute[ATTR_AGILITY], 0, MAX_TYPED_AMOUNT },
    { "enchant_stamina", OPTION_REAL, &enchant.attribute[ATTR_STAMINA], 0, MAX_TYPED_AMOUNT },
    { "enchant_intellect", OPTION_REAL, &enchant.attribute[ATTR_INTELLECT], 0, MAX_TYPED_AMOUNT },
    { "enchant_spirit", OPTION_REAL, &enchant.attribute[ATTR_SPIRIT], 0, MAX_TYPED_AMOUNT },
    { "enchant_spell_power", OPTION_REAL, &enchant.spell_power, 0, MAX_TYPED_AMOUNT },
    { "enchant_mp5", OPTION_REAL, &enchant.mp5, 0, MAX_TYPED_AMOUNT },
    { "enchant_attack_power", OPTION_REAL, &enchant.attack_power, 0, MAX_TYPED_AMOUNT },
    { "enchant_expertise_rating", OPTION_REAL, &enchant.expertise_rating, 0, MAX_TYPED_AMOUNT },
    { "enchant_armor_penetration", OPTION_REAL, &enchant.armor_penetration_rating, 0,
      MAX_TYPED_AMOUNT },
    { "enchant_armor", OPTION_REAL, &enchant.armor, 0, MAX_TYPED_AMOUNT },
    { "enchant_haste_rating", OPTION_REAL, &enchant.haste_rating, 0, MAX_TYPED_AMOUNT },
    { "enchant_hit_rating", OPTION_REAL, &enchant.hit_rating, 0, MAX_TYPED_AMOUNT },
    { "enchant_crit_rating", OPTION_REAL, &enchant.crit_rating, 0, MAX_TYPED_AMOUNT },
    { "enchant_health", OPTION_REAL, &enchant.resource[RESOURCE_HEALTH], 0, MAX_TYPED_AMOUNT },
    { "enchant_mana", OPTION_REAL, &enchant.resource[RESOURCE_MANA], 0, MAX_TYPED_AMOUNT },
    { "enchant_rage", OPTION_REAL, &enchant.resource[RESOURCE_RAGE], 0, MAX_TYPED_AMOUNT },
    { "enchant_energy", OPTION_REAL, &enchant.resource[RESOURCE_ENERGY], 0, MAX_TYPED_AMOUNT },
    { "enchant_focus", OPTION_REAL, &enchant.resource[RESOURCE_FOCUS], 0, MAX_TYPED_AMOUNT },
    { "enchant_runic", OPTION_REAL, &enchant.resource[RESOURCE_RUNIC], 0, MAX_TYPED_AMOUNT },
    // Consumables
    { "skip_actions", OPTION_STRING, &action_list_skip },
    { "elixirs", OPTION_STRING, &elixirs_str },
    { "flask", OPTION_STRING, &flask_str },
    { "food", OPTION_STRING, &food_str },
    { nullptr, OPTION_END, nullptr },
  };

  bool has_slots = !items.empty();
  option_t::copy(options, identity_options);
  if (has_slots)
    append_slot_rows(options, items, slot_keys, std::size(slot_keys));
  for (const bonus_switch_t& row : bonus_switches)
    options.push_back(
      { row.key, OPTION_SWITCH, &set_bonus.count[set_switch(row.tier, row.pieces)] });
  options.push_back({ "meta_gem", OPTION_STRING, &meta_gem_str });
  if (has_slots)
    append_slot_rows(options, items, extra_slot_keys, std::size(extra_slot_keys));
  option_t::copy(options, stat_options);
  return options;
}

// ---------------------------------------------------------------------------
// Saved profiles
// ---------------------------------------------------------------------------

namespace
{
struct saved_bonus_t
{
  const char* line;
  bool (set_bonus_t::*active)() const;
};

// Only the bonuses of tiers 7 to 10 are summarised.
const saved_bonus_t saved_bonuses[] = {
  { "# tier7_2pc=1\n", &set_bonus_t::tier7_2pc },
  { "# tier7_4pc=1\n", &set_bonus_t::tier7_4pc },
  { "# tier8_2pc=1\n", &set_bonus_t::tier8_2pc },
  { "# tier8_4pc=1\n", &set_bonus_t::tier8_4pc },
  { "# tier9_2pc=1\n", &set_bonus_t::tier9_2pc },
  { "# tier9_4pc=1\n", &set_bonus_t::tier9_4pc },
  { "# tier10_2pc=1\n", &set_bonus_t::tier10_2pc },
  { "# tier10_4pc=1\n", &set_bonus_t::tier10_4pc },
};

// The rank each field reads from the player's "talents" link when its
// profile is read back into a new player; none when the link decodes
// nothing, as it then decodes nothing again.  A later position of the same
// field comes later in the list.
std::vector<std::pair<const int*, int>> link_ranks(player_t* p)
{
  std::vector<std::pair<const int*, int>> ranks;
  std::string code;
  int encoding = 0;
  std::vector<int*> trees[3];
  if (!find_talent_code(p->talents_str, code, encoding) ||
      !p->get_talent_trees(trees[0], trees[1], trees[2]))
    return ranks;

  std::string digits[3];
  if (encoding == 3)
  {
    if (!wowhead_tree_digits(trees, code, digits).empty())
      return ranks;
  }
  else
  {
    plain_tree_digits(trees, code, digits);
    char bad = 0;
    for (int k = 0; k < 3; k++)
      if (!all_digits(trees[k], digits[k], bad))
        return ranks;
  }
  for (int k = 0; k < 3; k++)
    for (size_t i = 0; i < std::min(trees[k].size(), digits[k].size()); i++)
      if (trees[k][i])
        ranks.emplace_back(trees[k][i], digits[k][i] - '0');
  return ranks;
}

// The talent options a profile needs after its link: each rank that the link
// alone would not read back (a talent given by name over the link or without
// one, a rank of 0 over the link's, one no digit can hold), once per field.
void save_talent_options(FILE* file, player_t* p)
{
  std::vector<std::pair<const int*, int>> from_link = link_ranks(p);
  std::vector<const void*> written;
  for (const option_t& row : p->get_options())
  {
    if (row.type != OPTION_TALENT ||
        std::find(written.begin(), written.end(), row.address) != written.end())
      continue;
    written.push_back(row.address);
    int read_back = 0;
    for (const auto& [field, rank] : from_link)
      if (field == row.address)
        read_back = rank;
    if (*static_cast<const int*>(row.address) != read_back)
      row.print(file);
  }
}

bool is_special(const item_t& item)
{
  return item.use.stat || item.use.school || item.equip.stat || item.equip.school || item.unique;
}
}  // namespace

// Writes the player as an option file that rebuilds it (class and name,
// level, talents with the ranks given by name, glyphs, actions, slots,
// items, bonus switches, race, professions and the rest of its own options
// that are given), then comment lines that summarise the gear.
// Neither opens nor closes the file.
bool player_t::save(FILE* file)
{
  fprintf(file, "%s=%s\n", util_t::player_type_string(type), name_str.c_str());
  fprintf(file, "level=%d\n", level);
  if (!talents_str.empty())
    fprintf(file, "talents=%s\n", talents_str.c_str());
  save_talent_options(file, this);
  if (!glyphs_str.empty())
    fprintf(file, "glyphs=%s\n", glyphs_str.c_str());

  // one line per entry, so each line stays short and the list rebuilds with
  // its "/" separators when read back
  std::vector<std::string> entries;
  util_t::string_split(entries, action_list_str, "/");
  for (size_t i = 0; i < entries.size(); i++)
    fprintf(file, "actions%s%s\n", i == 0 ? "=" : "+=/", entries[i].c_str());

  for (const item_t& item : items)
    if (item.active())
      fprintf(file, "%s=%s\n", item.slot_name(), item.options_str.c_str());
  if (!items_str.empty())
    fprintf(file, "items=%s\n", items_str.c_str());
  for (const bonus_switch_t& row : bonus_switches)
    if (set_bonus.count[set_switch(row.tier, row.pieces)] > 0)
      fprintf(file, "%s=1\n", row.key);
  // the rest of what the player's own options say of it, each when given
  const option_t more[] = {
    { "race", OPTION_STRING, &race_str },
    { "professions", OPTION_STRING, &professions_str },
    { "meta_gem", OPTION_STRING, &meta_gem_str },
    { "skip_actions", OPTION_STRING, &action_list_skip },
    { "elixirs", OPTION_STRING, &elixirs_str },
    { "flask", OPTION_STRING, &flask_str },
    { "food", OPTION_STRING, &food_str },
    { "sleeping", OPTION_SWITCH, &sleeping },
    { "quiet", OPTION_SWITCH, &quiet },
  };
  for (const option_t& row : more)
    row.save(file);
  if (distance != 0)
    fprintf(file, "distance=%g\n", distance);

  fprintf(file, "# Gear Summary\n");
  for (int s = STAT_STRENGTH; s < STAT_ALL; s++)
  {
    double value = stats.get_stat(s);
    if (value != 0)
      fprintf(file, "# gear_%s=%.0f\n", util_t::stat_type_string(s), value);
  }
  if (meta_gem != META_GEM_NONE)
    fprintf(file, "# meta_gem=%s\n", util_t::meta_gem_type_string(meta_gem));
  for (const saved_bonus_t& bonus : saved_bonuses)
    if ((set_bonus.*bonus.active)())
      fputs(bonus.line, file);

  for (const item_t& item : items)
  {
    if (!item.active() || (item.encoded_weapon_str.empty() && item.enchant == ENCHANT_NONE))
      continue;
    fprintf(file, "# %s=%s", item.slot_name(), item.name());
    if (!item.encoded_weapon_str.empty())
      fprintf(file, ",weapon=%s", item.encoded_weapon_str.c_str());
    if (item.enchant != ENCHANT_NONE)
      fprintf(file, ",enchant=%s", util_t::enchant_type_string(item.enchant));
    fprintf(file, "\n");
  }

  const char* separator = "# items=";
  for (const item_t& item : items)
  {
    if (!item.active() || !is_special(item))
      continue;
    fprintf(file, "%s%s", separator, item.name());
    separator = "/";
  }
  if (separator[0] == '/')
    fprintf(file, "\n");
  return true;
}
