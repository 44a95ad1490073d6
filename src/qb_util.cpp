// The shared toolbox: enumeration names, talent and ability rank pickers,
// text splitting with typed conversion, small string functions, the
// processor-time clock, the run-stopping report and locale-independent
// number parsing.
//
// Everything here is ASCII-only and independent of the C locale: option
// files are read the same way whatever the user's environment says.
#include "quillbex.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iterator>
#include <limits>
#include <new>
#include <system_error>

namespace
{
// A null entry is a code that exists but has no name.
template <size_t N>
const char* name_of(const char* const (&table)[N], int type)
{
  if (type < 0 || (size_t)type >= N || !table[type])
    return "unknown";
  return table[type];
}

const char* const result_names[] = { "none",  "miss",   "resist", "dodge", "parry",
                                     "block", "glance", "crit",   "hit" };

const char* const resource_names[] = { "none",   "health", "mana",       "rage",
                                       "energy", "focus",  "runic_power" };

const char* const school_names[] = { nullptr,     "arcane", "bleed",  "chaos",    "fire",  "frost",
                                     "frostfire", "holy",   "nature", "physical", "shadow" };

const char* const dmg_names[] = { "hit", "tick" };

const char* const player_names[] = { "none",    "death_knight", "druid",   "hunter", "mage",
                                     "paladin", "priest",       "rogue",   "shaman", "warlock",
                                     "warrior", "pet",          "guardian" };

const char* const race_names[] = { "none",      "beast", "dragonkin", "giant",     "humanoid",
                                   "night_elf", "human", "gnome",     "dwarf",     "draenei",
                                   "orc",       "troll", "undead",    "blood_elf", "tauren" };

const char* const profession_names[] = { "none",          "alchemy",        "mining",
                                         "herbalism",     "leatherworking", "engineering",
                                         "blacksmithing", "inscription",    "skinning",
                                         "tailoring",     "jewelcrafting",  "enchanting" };

const char* const attribute_names[] = { nullptr,   "strength",  "agility",
                                        "stamina", "intellect", "spirit" };

const char* const stat_names[] = { nullptr,
                                   "strength",
                                   "agility",
                                   "stamina",
                                   "intellect",
                                   "spirit",
                                   "health",
                                   "mana",
                                   "rage",
                                   "energy",
                                   "focus",
                                   "runic",
                                   "spell_power",
                                   "spell_penetration",
                                   "mp5",
                                   "attack_power",
                                   "expertise_rating",
                                   "armor_penetration_rating",
                                   "hit_rating",
                                   "crit_rating",
                                   "haste_rating",
                                   "weapon_dps",
                                   "weapon_speed",
                                   "armor",
                                   "all" };

const char* const stat_abbrevs[] = { nullptr, "Str",    "Agi",    "Sta",   "Int",
                                     "Spi",   "Health", "Mana",   "Rage",  "Energy",
                                     "Focus", "Runic",  "SP",     "SPen",  "MP5",
                                     "AP",    "Exp",    "ArPen",  "Hit",   "Crit",
                                     "Haste", "Wdps",   "Wspeed", "Armor", "All" };

// Slot 0 is the head; the absence of a slot (-1) falls outside the table.
const char* const slot_names[] = { "head",      "neck",     "shoulders", "shirt",    "chest",
                                   "waist",     "legs",     "feet",      "wrists",   "hands",
                                   "finger1",   "finger2",  "trinket1",  "trinket2", "back",
                                   "main_hand", "off_hand", "ranged",    "tabard" };

// Code 12 is the paladin's primary tree, which has no name of its own.
const char* const tree_names[] = { nullptr,         "blood",       "unholy",        "balance",
                                   "feral",         "restoration", "beast_mastery", "marksmanship",
                                   "survival",      "arcane",      "fire",          "frost",
                                   nullptr,         "discipline",  "holy",          "shadow",
                                   "assassination", "combat",      "subtlety",      "elemental",
                                   "enhancement",   "affliction",  "demonology",    "destruction",
                                   "arms",          "protection",  "fury" };

// The group codes (small, one-handed, two-handed, ranged) and the wand have
// no names: they are what a weapon's group answers, never an option value.
const char* const weapon_names[] = { "none",  "dagger", nullptr,   "beast",   "sword",   "mace",
                                     "axe",   "fist",   nullptr,   "beast2h", "sword2h", "mace2h",
                                     "axe2h", "staff",  "polearm", nullptr,   "bow",     "crossbow",
                                     "gun",   nullptr,  "thrown",  nullptr };

const char* const enchant_names[] = { "none",       "berserking", "mongoose",   "executioner",
                                      "deathfrost", "scope",      "lightweave", "spellsurge" };

const char* const weapon_buff_names[] = {
  "none",        "anesthetic_poison", "deadly_poison",    "fire_stone",
  "flametongue", "instant_poison",    "sharpening_stone", "spell_stone",
  "windfury",    "wizard_oil",        "wound_poison"
};

const char* const flask_names[] = { "none",         "blinding_light",     "distilled_wisdom",
                                    "endless_rage", "frost_wyrm",         "mighty_restoration",
                                    "pure_death",   "relentless_assault", "supreme_power" };

const char* const food_names[] = { "none",
                                   "tender_shoveltusk_steak",
                                   "smoked_salmon",
                                   "snapper_extreme",
                                   "poached_bluefish",
                                   "blackened_basilisk",
                                   "golden_fishsticks",
                                   "crunchy_serpent",
                                   "blackened_dragonfin",
                                   "dragonfin_filet",
                                   "hearty_rhino",
                                   "great_feast",
                                   "fish_feast" };

const char* const meta_gem_names[] = {
  nullptr,          "austere_earthsiege",    "chaotic_skyfire",       "chaotic_skyflare",
  "ember_skyflare", "relentless_earthsiege", "relentless_earthstorm", "mystical_skyfire"
};

static_assert(std::size(result_names) == RESULT_MAX);
static_assert(std::size(resource_names) == RESOURCE_MAX);
static_assert(std::size(school_names) == SCHOOL_MAX);
static_assert(std::size(player_names) == PLAYER_MAX);
static_assert(std::size(race_names) == RACE_MAX);
static_assert(std::size(profession_names) == PROFESSION_MAX);
static_assert(std::size(attribute_names) == ATTRIBUTE_MAX);
static_assert(std::size(stat_names) == STAT_MAX);
static_assert(std::size(stat_abbrevs) == STAT_MAX);
static_assert(std::size(slot_names) == SLOT_MAX);
static_assert(std::size(tree_names) == TALENT_TREE_MAX);
static_assert(std::size(weapon_names) == WEAPON_MAX);
static_assert(std::size(enchant_names) == ENCHANT_MAX);
static_assert(std::size(weapon_buff_names) == WEAPON_BUFF_MAX);
static_assert(std::size(flask_names) == FLASK_MAX);
static_assert(std::size(food_names) == FOOD_MAX);
static_assert(std::size(meta_gem_names) == META_GEM_MAX);

// The rank actually used.  Release builds drop the assertions, so a bad rank
// still lands in 0..max instead of walking past the caller's value list.
int capped_rank(int num, int max)
{
  assert(num >= 0);
  assert(max > 0);
  return std::max(0, std::min(num, max));
}

// The blanks of the C locale, the ones atoi and atof skip.
bool is_c_space(unsigned char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_ascii_digit(unsigned char c)
{
  return c >= '0' && c <= '9';
}

bool is_hex_digit(unsigned char c)
{
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Decimal order of magnitude of an unsigned decimal numeral, used only to
// tell an overflow from an underflow when its value is out of range.
long long decimal_order(const char* first, const char* last)
{
  long long integer_digits = 0, index = 0, first_nonzero = -1;
  bool in_fraction = false;
  const char* p = first;
  for (; p < last; p++)
  {
    unsigned char c = (unsigned char)*p;
    if (c == '.' && !in_fraction)
    {
      in_fraction = true;
      continue;
    }
    if (!is_ascii_digit(c))
      break;
    if (!in_fraction)
      integer_digits++;
    if (c != '0' && first_nonzero < 0)
      first_nonzero = index;
    index++;
  }
  if (first_nonzero < 0)
    return LLONG_MIN / 2;
  long long order = integer_digits - 1 - first_nonzero;
  if (p < last && (*p == 'e' || *p == 'E'))
  {
    p++;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-'))
      negative = *p++ == '-';
    long long exponent = 0;
    for (; p < last && is_ascii_digit((unsigned char)*p); p++)
      exponent = std::min(exponent * 10 + (*p - '0'), 1000000000LL);
    order += negative ? -exponent : exponent;
  }
  return order;
}

// Stores one split piece through the next address argument by its letter;
// false for a letter it does not know, after which no argument can be trusted.
bool store_piece(const std::string& piece, const std::string& letter, va_list& args)
{
  if (letter == "i")
  {
    *va_arg(args, int*) = parse_int(piece);
  }
  else if (letter == "f" || letter == "d")
  {
    *va_arg(args, double*) = parse_real(piece);
  }
  else if (letter == "s")
  {
    char* buffer = va_arg(args, char*);
    size_t size = va_arg(args, size_t);
    if (size > 0)
    {
      size_t length = std::min(piece.size(), size - 1);
      memcpy(buffer, piece.data(), length);
      buffer[length] = '\0';
    }
  }
  else if (letter == "S")
  {
    *va_arg(args, std::string*) = piece;
  }
  else
  {
    assert(false && "unknown string_split format letter");
    return false;
  }
  return true;
}
}  // namespace

// ---------------------------------------------------------------------------
// Enumeration names: a code outside its table, or one without a name,
// answers "unknown".
// ---------------------------------------------------------------------------

const char* util_t::result_type_string(int type)
{
  return name_of(result_names, type);
}

const char* util_t::resource_type_string(int type)
{
  return name_of(resource_names, type);
}

const char* util_t::school_type_string(int type)
{
  return name_of(school_names, type);
}

const char* util_t::dmg_type_string(int type)
{
  return name_of(dmg_names, type);
}

const char* util_t::player_type_string(int type)
{
  return name_of(player_names, type);
}

const char* util_t::race_type_string(int type)
{
  return name_of(race_names, type);
}

const char* util_t::profession_type_string(int type)
{
  return name_of(profession_names, type);
}

const char* util_t::attribute_type_string(int type)
{
  return name_of(attribute_names, type);
}

const char* util_t::stat_type_string(int type)
{
  return name_of(stat_names, type);
}

// The short label of a statistic, as reports and item texts write it.
const char* util_t::stat_type_abbrev(int type)
{
  return name_of(stat_abbrevs, type);
}

const char* util_t::slot_type_string(int type)
{
  return name_of(slot_names, type);
}

const char* util_t::talent_tree_string(int tree)
{
  return name_of(tree_names, tree);
}

const char* util_t::weapon_type_string(int type)
{
  return name_of(weapon_names, type);
}

const char* util_t::enchant_type_string(int type)
{
  return name_of(enchant_names, type);
}

const char* util_t::weapon_buff_type_string(int type)
{
  return name_of(weapon_buff_names, type);
}

const char* util_t::flask_type_string(int type)
{
  return name_of(flask_names, type);
}

const char* util_t::food_type_string(int type)
{
  return name_of(food_names, type);
}

const char* util_t::meta_gem_type_string(int type)
{
  return name_of(meta_gem_names, type);
}

std::string util_t::name_list(const char* (*name_of)(int), int first, int last)
{
  std::string list;
  for (int type = first; type <= last; type++)
    list.append(type == first ? "" : type == last ? " or " : ", ").append(name_of(type));
  return list;
}

// ---------------------------------------------------------------------------
// Rank pickers
// ---------------------------------------------------------------------------

// min(num, max) steps of the increment.
double util_t::talent_rank(int num, int max, double increment)
{
  return capped_rank(num, max) * increment;
}

int util_t::talent_rank(int num, int max, int increment)
{
  return capped_rank(num, max) * increment;
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

// A heap copy of the text, owned by the caller and released with free().
char* util_t::dup(const char* text)
{
  size_t size = strlen(text) + 1;
  char* copy = (char*)malloc(size);
  if (!copy)
    throw std::bad_alloc();
  memcpy(copy, text, size);
  return copy;
}

// Processor time used so far, in milliseconds.
int64_t util_t::milliseconds()
{
  return (int64_t)clock() * 1000 / (int64_t)CLOCKS_PER_SEC;
}

// Appends the non-empty pieces between delimiters; answers the list's size.
int util_t::string_split(std::vector<std::string>& results, const std::string& text,
                         const char* delimiters)
{
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find_first_of(delimiters, start);
    if (end == std::string::npos)
      end = text.size();
    if (end > start)
      results.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return (int)results.size();
}

// Splits and converts piece by piece when the piece count matches the
// format's letters; answers the piece count either way.
int util_t::string_split(const std::string& text, const char* delimiters, const char* format, ...)
{
  std::vector<std::string> pieces, letters;
  util_t::string_split(pieces, text, delimiters);
  util_t::string_split(letters, format, " ");
  if (pieces.size() == letters.size())
  {
    va_list args;
    va_start(args, format);
    for (size_t i = 0; i < pieces.size(); i++)
      if (!store_piece(pieces[i], letters[i], args))
        break;
    va_end(args);
  }
  return (int)pieces.size();
}

// Stores the text's value and answers whether it is a plain decimal number:
// spaces anywhere, one sign before the digits, at least one digit, at most
// one "." and only after a digit.
bool str_to_float(const std::string& text, double& value)
{
  value = parse_real(text);
  bool digit_seen = false, sign_seen = false, point_seen = false;
  for (char ch : text)
  {
    unsigned char c = (unsigned char)ch;
    if (c == ' ')
      continue;
    if (is_ascii_digit(c))
    {
      digit_seen = true;
    }
    else if (c == '+' || c == '-')
    {
      if (sign_seen || digit_seen)
        return false;
      sign_seen = true;
    }
    else if (c == '.')
    {
      if (point_seen || !digit_seen)
        return false;
      point_seen = true;
    }
    else
    {
      return false;
    }
  }
  return digit_seen;
}

void replace_char(std::string& text, char from, char to)
{
  std::replace(text.begin(), text.end(), from, to);
}

// Left to right, non-overlapping; what was put in is not searched again.
void replace_str(std::string& text, const std::string& from, const std::string& to)
{
  if (from.empty())
    return;
  size_t position = 0;
  while ((position = text.find(from, position)) != std::string::npos)
  {
    text.replace(position, from.size(), to);
    position += to.size();
  }
}

// A copy with the ASCII letters lower-cased; other bytes unchanged.
std::string tolower(const std::string& text)
{
  std::string result = text;
  for (char& c : result)
    if (c >= 'A' && c <= 'Z')
      c = (char)(c - 'A' + 'a');
  return result;
}

// Spaces only: tabs and line ends are part of the text.
std::string trim(const std::string& text)
{
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return std::string();
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Digits and the two signs, for number scanning.
bool my_isdigit(char c)
{
  return is_ascii_digit((unsigned char)c) || c == '+' || c == '-';
}

// The normalised form under which buffs, terms and items are compared.
std::string proper_option_name(const std::string& text)
{
  std::string name = text;
  return armory_t::format(name);
}

std::string percent_encoded(const std::string& text)
{
  static const char hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : text)
  {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved)
    {
      encoded += (char)c;
    }
    else
    {
      encoded += '%';
      encoded += hex[c >> 4];
      encoded += hex[c & 15];
    }
  }
  return encoded;
}

std::string percent_decoded(const std::string& text)
{
  std::string plain;
  for (size_t i = 0; i < text.size(); i++)
  {
    if (text[i] == '+')
      plain += ' ';
    else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
             hex_digit(text[i + 2]) >= 0)
    {
      plain += (char)(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    }
    else
      plain += text[i];
  }
  return plain;
}

int hex_digit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::string printable(const std::string& text, size_t limit)
{
  std::string shown;
  for (size_t i = 0; i < text.size() && i < limit; i++)
  {
    unsigned char c = (unsigned char)text[i];
    if (c >= ' ' && c < 0x7f && c != '\'' && c != '\\')
      shown += (char)c;
    else
      shown += string_printf("\\x%02X", c);
  }
  if (text.size() > limit)
    shown += "...";
  return shown;
}

// ---------------------------------------------------------------------------
// Stopping the run and formatting
// ---------------------------------------------------------------------------

bool flush_checked(FILE* file)
{
  bool flushed = fflush(file) == 0;
  return flushed && !ferror(file);
}

bool close_checked(FILE* file)
{
  bool written = flush_checked(file);
  return fclose(file) == 0 && written;
}

void report_write_failure(const char* what, const std::string& name)
{
  if (name.empty())
    fprintf(stderr, "quillbex: Unable to write %s\n", what);
  else
    fprintf(stderr, "quillbex: Unable to write %s '%s'\n", what, name.c_str());
  fflush(stderr);
}

[[noreturn]] void quit_run(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  // on a worker thread the message is kept, so the run prints it once
  if (quit_run_message)
    *quit_run_message = string_vprintf(format, args);
  else
  {
    vprintf(format, args);
    fflush(stdout);
  }
  va_end(args);
  throw run_stop_t { 1 };
}

[[noreturn]] void quit_run_in(FILE* file, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  if (quit_run_message)
    *quit_run_message = string_vprintf(format, args);
  else
  {
    vfprintf(file, format, args);
    fflush(file);
    fflush(stdout);
  }
  va_end(args);
  throw run_stop_t { 1 };
}

std::string string_vprintf(const char* format, va_list args)
{
  va_list measure;
  va_copy(measure, args);
  int length = vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0)
    return std::string();
  std::string result((size_t)length, '\0');
  vsnprintf(result.data(), (size_t)length + 1, format, args);
  return result;
}

std::string string_printf(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::string result = string_vprintf(format, args);
  va_end(args);
  return result;
}

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

// atoi's reading (blanks, one sign, digits up to the first other character,
// 0 when there are none) without its overflow: out-of-range values saturate.
int parse_int(const std::string& text)
{
  const char* p = text.c_str();
  while (is_c_space((unsigned char)*p))
    p++;
  bool negative = false;
  if (*p == '+' || *p == '-')
    negative = *p++ == '-';
  // Accumulate on the negative side, which holds INT_MIN.
  long long value = 0;
  for (; is_ascii_digit((unsigned char)*p); p++)
  {
    value = value * 10 - (*p - '0');
    if (value < (long long)INT_MIN - 1)
      value = (long long)INT_MIN - 1;
  }
  if (negative)
    return (int)std::max(value, (long long)INT_MIN);
  return (int)std::min(-value, (long long)INT_MAX);
}

namespace
{
// The numeral that starts at p, as strtod reads it in the "C" locale: one
// sign, then a decimal or hexadecimal numeral, "inf"/"infinity" or "nan";
// values too large are infinity, values too small 0.  Answers where the
// numeral ends: p itself when nothing converts.
const char* read_numeral(const char* p, const char* end, double& value)
{
  value = 0;
  const char* start = p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-'))
    negative = *p++ == '-';
  // A second sign is no number; from_chars would take "-" on its own.
  if (p >= end || *p == '+' || *p == '-')
    return start;

  std::from_chars_result parsed;
  bool hex = p + 2 <= end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
             ((p + 2 < end && is_hex_digit((unsigned char)p[2])) ||
              (p + 3 < end && p[2] == '.' && is_hex_digit((unsigned char)p[3])));
  if (hex)
    parsed = std::from_chars(p + 2, end, value, std::chars_format::hex);
  else
    parsed = std::from_chars(p, end, value, std::chars_format::general);

  if (parsed.ec == std::errc::invalid_argument)
  {
    value = 0;
    return start;
  }
  if (parsed.ec == std::errc::result_out_of_range)
  {
    bool overflow;
    if (hex)
    {
      const char* exponent =
        std::find_if(p + 2, parsed.ptr, [](char c) { return c == 'p' || c == 'P'; });
      overflow = !(exponent + 1 < parsed.ptr && exponent[1] == '-');
    }
    else
    {
      overflow = decimal_order(p, parsed.ptr) >= 0;
    }
    value = overflow ? HUGE_VAL : 0.0;
  }
  if (negative)
    value = -value;
  return parsed.ptr;
}
}  // namespace

// atof's reading in the "C" locale: blanks, then the numeral; 0 when
// nothing converts.
double parse_real(const std::string& text)
{
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end && is_c_space((unsigned char)*p))
    p++;
  double value;
  read_numeral(p, end, value);
  return value;
}

bool read_real(const std::string& text, double& value)
{
  const char* p = text.c_str();
  const char* end = p + text.size();
  const char* stop = read_numeral(p, end, value);
  return stop != p && stop == end;
}

bool read_int(const std::string& text, int& value)
{
  double real;
  if (!read_real(text, real) || real != std::floor(real) || real < INT_MIN || real > INT_MAX)
    return false;
  value = (int)real;
  return true;
}

// ---------------------------------------------------------------------------
// Markup
// ---------------------------------------------------------------------------

namespace
{
// What a character XML cannot hold, and a byte that starts no well-formed
// UTF-8 character, become this: U+FFFD, the replacement character.
const char* const replacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 character starting at text[i] that
// XML 1.0 allows (no surrogates, U+FFFE or U+FFFF), or 0.
size_t utf8_length(const std::string& text, size_t i)
{
  unsigned char lead = (unsigned char)text[i];
  size_t length;
  uint32_t code, least;
  if (lead >= 0xC2 && lead <= 0xDF)
  {
    length = 2;
    code = lead & 0x1F;
    least = 0x80;
  }
  else if (lead >= 0xE0 && lead <= 0xEF)
  {
    length = 3;
    code = lead & 0x0F;
    least = 0x800;
  }
  else if (lead >= 0xF0 && lead <= 0xF4)
  {
    length = 4;
    code = lead & 0x07;
    least = 0x10000;
  }
  else
  {
    return 0;
  }
  if (i + length > text.size())
    return 0;
  for (size_t k = 1; k < length; k++)
  {
    unsigned char next = (unsigned char)text[i + k];
    if ((next & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
      code == 0xFFFF)
    return 0;
  return length;
}
}  // namespace

// Text as HTML or XML character data or attribute value: "&", "<", ">" and
// '"' become references, and what XML cannot carry becomes U+FFFD, so the
// file stays well-formed whatever names the user gave.  With
// `keep_escaped`, an "&amp;" already there (the separators of an address
// built for markup) stays as it is instead of being escaped twice.
std::string markup(const std::string& text, bool keep_escaped)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();)
  {
    unsigned char c = (unsigned char)text[i];
    if (c >= 0x80)
    {
      size_t length = utf8_length(text, i);
      if (length == 0)
      {
        out += replacement;
        i++;
      }
      else
      {
        out.append(text, i, length);
        i += length;
      }
      continue;
    }
    if (c == '&' && keep_escaped && text.compare(i, 5, "&amp;") == 0)
    {
      out += "&amp;";
      i += 5;
      continue;
    }
    switch (c)
    {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\t':
    case '\n':
    case '\r':
      out += (char)c;
      break;
    default:
      if (c < 0x20)
        out += replacement;
      else
        out += (char)c;
    }
    i++;
  }
  return out;
}
