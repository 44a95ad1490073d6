// Items: one piece of a player's gear, decoded from its slot's option text.
//
// An option text is the item's name, then "," and name=value pieces: "id",
// "stats", "gems", "enchant", "equip", "use" and "weapon".  Each encoding is
// a "_"-joined list of tokens, each a number and a name ("40sp", "10%",
// "ondamage").  The effective encodings come from the option text, else the
// known-item tables (use and equip), else the item download; decoding fills
// the item's stats, enchant, use and equip records and, in a weapon slot,
// the player's weapon.  A successful init rewrites the option text in the
// canonical form that saved profiles write back.
#include "quillbex.hpp"

#include <climits>
#include <cmath>

namespace
{
// Equal whole names, ASCII letters compared without regard to case.
bool same_name(const std::string& text, const char* name)
{
  size_t i = 0;
  for (; i < text.size() && name[i]; i++)
  {
    unsigned char a = (unsigned char)text[i], b = (unsigned char)name[i];
    if (a >= 'A' && a <= 'Z')
      a = (unsigned char)(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z')
      b = (unsigned char)(b - 'A' + 'a');
    if (a != b)
      return false;
  }
  return i == text.size() && !name[i];
}

// The first value from 0 to last whose name is the text; value 0 ("unknown"
// or "none") takes part but answers 0 like no match at all.
int vocabulary_value(const std::string& text, const char* (*name_of)(int), int last)
{
  for (int value = 0; value <= last; value++)
    if (same_name(text, name_of(value)))
      return value;
  return 0;
}

int stat_value(const std::string& text)
{
  // "All" (24) is no stat of its own: see add_stat_token.
  return vocabulary_value(text, util_t::stat_type_abbrev, STAT_ARMOR);
}

// Adds a stat token of a stats, gems or enchant encoding to the item's
// stats; false when the token names no stat.  "all" ("+10 All Stats" on a
// gem, a socket bonus or an enchant) is that much of each attribute.
bool add_stat_token(gear_stats_t& stats, const token_t& t)
{
  if (int stat = stat_value(t.name))
  {
    stats.add_stat(stat, t.value);
    return true;
  }
  if (same_name(t.name, "all"))
  {
    for (int stat = STAT_STRENGTH; stat <= STAT_SPIRIT; stat++)
      stats.add_stat(stat, t.value);
    return true;
  }
  return false;
}

// Health, mana, rage, energy, focus and runic power: a gain of one is a
// restore, not a statistic that lasts.
bool is_resource(int stat)
{
  return stat >= STAT_HEALTH && stat <= STAT_RUNIC;
}

int school_value(const std::string& text)
{
  return vocabulary_value(text, util_t::school_type_string, SCHOOL_MAX - 1);
}

int enchant_value(const std::string& text)
{
  return vocabulary_value(text, util_t::enchant_type_string, ENCHANT_MAX - 1);
}

int weapon_type_value(const std::string& text)
{
  return vocabulary_value(text, util_t::weapon_type_string, WEAPON_MAX - 1);
}

// Where an equip effect may be triggered from; the unique-gear code decides
// which callback list each one means.
const char* const trigger_names[] = {
  "ondamage",    "ontick",      "onspellhit",   "onspellcrit",
  "onspellmiss", "onattackhit", "onattackcrit", "onattackmiss"
};

bool is_trigger(const std::string& token)
{
  for (const char* name : trigger_names)
    if (token == name)
      return true;
  return false;
}

bool is_ascii_letter(unsigned char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Prints the decoder's refusal of a token; answers false for the decoder to
// return.
bool unknown_token(const item_t& item, const char* encoding, const token_t& token)
{
  sim_t::warning(item.player->sim, "quillbex: %s has unknown '%s=' token '%s' at slot %s\n",
                 item.player->name(), encoding, token.full.c_str(), item.slot_name());
  return false;
}

// Prints why a token that reads is still refused; answers false for the
// decoder to return.
bool refused_token(const item_t& item, const char* encoding, const token_t& token, const char* why)
{
  sim_t::warning(item.player->sim, "quillbex: %s has '%s=' token '%s' at slot %s: %s.\n",
                 item.player->name(), encoding, token.full.c_str(), item.slot_name(), why);
  return false;
}

// Whether the token's number can be used: a number that does not read whole
// (NaN, see parse_tokens) or a run of digits long enough to read as infinity
// is an unknown token; one beyond any amount of the game would take what a
// run sums to infinity.  The numbers of the use, equip and weapon encodings
// are times, chances, counts and amounts of an effect or a weapon, none of
// which can be negative; a stat of the other encodings can be.
bool usable(const item_t& item, const char* encoding, const token_t& token, bool may_be_negative)
{
  if (!std::isfinite(token.value))
    return unknown_token(item, encoding, token);
  if (std::fabs(token.value) > MAX_TYPED_AMOUNT)
    return refused_token(item, encoding, token, "its size is above 1000000000000");
  if (token.value < 0 && !may_be_negative)
    return refused_token(item, encoding, token, "it cannot be negative");
  return true;
}

// The swing times of the game's weapons, in seconds.
constexpr double MIN_WEAPON_SPEED = 1.0;
constexpr double MAX_WEAPON_SPEED = 5.0;

// One option row per piece of the option text after the name, in order.
struct option_row_t
{
  const char* name;
  std::string item_t::*field;
};

const option_row_t option_rows[] = {
  { "id", &item_t::option_id_str },         { "stats", &item_t::option_stats_str },
  { "gems", &item_t::option_gems_str },     { "enchant", &item_t::option_enchant_str },
  { "equip", &item_t::option_equip_str },   { "use", &item_t::option_use_str },
  { "weapon", &item_t::option_weapon_str },
};

// Whether a piece after the item's name is one of the rows, "name=value".
bool is_item_option(const std::string& piece)
{
  size_t eq = piece.find('=');
  if (eq == std::string::npos)
    return false;
  std::string key = piece.substr(0, eq);
  for (const option_row_t& row : option_rows)
    if (key == row.name)
      return true;
  return false;
}

// Each option overrides the encoding of the same name when given; the
// canonical text writes the encodings back in this order.
struct encoding_row_t
{
  const char* key;
  std::string item_t::*option;
  std::string item_t::*encoded;
};

const encoding_row_t encoding_rows[] = {
  { ",stats=", &item_t::option_stats_str, &item_t::encoded_stats_str },
  { ",gems=", &item_t::option_gems_str, &item_t::encoded_gems_str },
  { ",enchant=", &item_t::option_enchant_str, &item_t::encoded_enchant_str },
  { ",equip=", &item_t::option_equip_str, &item_t::encoded_equip_str },
  { ",use=", &item_t::option_use_str, &item_t::encoded_use_str },
  { ",weapon=", &item_t::option_weapon_str, &item_t::encoded_weapon_str },
};

// The fire strike of the hand-mounted pyro rocket, every 45 s.
constexpr double PYROROCKET_DAMAGE = 1600;
constexpr double PYROROCKET_COOLDOWN = 45;
}  // namespace

// Splits at "_", dropping empty pieces.  A token's number is its longest
// start without a letter or "%", read whole; the rest is its name.  A start
// that is no whole number ("1.5.2", "5-3", a lone "-") reads as NaN, which
// every decoder refuses: read as atof would, it would be a number nobody
// typed.
int parse_tokens(std::vector<token_t>& tokens, const std::string& encoding)
{
  std::vector<std::string> pieces;
  int count = util_t::string_split(pieces, encoding, "_");
  tokens.resize(count);
  for (int i = 0; i < count; i++)
  {
    token_t& t = tokens[i];
    t.full = pieces[i];
    size_t end = 0;
    while (end < t.full.size() && t.full[end] != '%' &&
           !is_ascii_letter((unsigned char)t.full[end]))
      end++;
    if (end > 0)
    {
      if (!read_real(t.full.substr(0, end), t.value))
        t.value = std::nan("");
      t.name = t.full.substr(end);
    }
    else
    {
      t.value = 0;
      t.name = t.full;
    }
  }
  return count;
}

// An item of the player's simulation, holding its option text; nothing is
// parsed before init.
item_t::item_t(player_t* p, const std::string& options)
  : sim(p->sim), player(p), options_str(options)
{
}

// Reads the name and the seven options from the option text, then
// normalises them.  A piece that is none of the seven is refused (false
// after saying so): left out, what it gives would be missing from a run that
// goes on as if it had been typed right.
bool item_t::parse_options()
{
  option_name_str.clear();
  for (const option_row_t& row : option_rows)
    (this->*row.field).clear();
  if (options_str.empty())
    return true;

  size_t comma = options_str.find(',');
  option_name_str = options_str.substr(0, comma);
  armory_t::format(option_name_str);
  if (comma != std::string::npos)
  {
    std::string text = options_str.substr(comma + 1);
    std::vector<std::string> pieces;
    util_t::string_split(pieces, text, ",");
    for (const std::string& piece : pieces)
      if (!is_item_option(piece))
      {
        sim_t::warning(sim,
                       "quillbex: %s has unknown piece '%s' at slot %s; an item's pieces are id, "
                       "stats, gems, enchant, equip, use and weapon, each written name=value.\n",
                       player->name(), piece.c_str(), slot_name());
        return false;
      }
    std::vector<option_t> options;
    for (const option_row_t& row : option_rows)
      options.push_back({ row.name, OPTION_STRING, &(this->*row.field) });
    option_t::parse(sim, option_name_str.c_str(), options, text);
  }

  armory_t::format(option_id_str);
  for (const encoding_row_t& row : encoding_rows)
    armory_t::format_encoding(this->*row.option);
  return true;
}

// Name, download, tables, options, then the six decoders; the canonical
// option text once all of them succeed.  Each call starts afresh, so the
// same text always decodes to the same item.
bool item_t::init()
{
  stats = gear_stats_t();
  use = use_t();
  equip = equip_t();
  enchant = ENCHANT_NONE;
  for (const encoding_row_t& row : encoding_rows)
    (this->*row.encoded).clear();

  // the name first, so that a refused piece's message names the item
  bool parsed = parse_options();
  encoded_name_str = armory_name_str;
  if (!option_name_str.empty())
    encoded_name_str = option_name_str;
  if (!parsed)
    return false;

  if (!option_id_str.empty())
  {
    if (!armory_t::download_item(*this, option_id_str))
      return false;
    if (armory_name_str != encoded_name_str)
    {
      sim_t::warning(player->sim,
                     "quillbex: Warning! Player %s at slot %s has inconsistency between name "
                     "'%s' and id '%s'\n",
                     player->name(), slot_name(), option_name_str.c_str(), option_id_str.c_str());
      encoded_name_str = armory_name_str;
    }
  }

  encoded_stats_str = armory_stats_str;
  encoded_gems_str = armory_gems_str;
  encoded_enchant_str = armory_enchant_str;
  encoded_weapon_str = armory_weapon_str;

  unique_gear_t::get_equip_encoding(encoded_equip_str, encoded_name_str);
  unique_gear_t::get_use_encoding(encoded_use_str, encoded_name_str);

  for (const encoding_row_t& row : encoding_rows)
    if (!(this->*row.option).empty())
      this->*row.encoded = this->*row.option;

  // A saved profile writes a slot's item only with its name: what a nameless
  // one gives would count in this run and be lost from the profile.
  if (slot != SLOT_NONE && encoded_name_str.empty())
    for (const encoding_row_t& row : encoding_rows)
      if (!(this->*row.encoded).empty())
      {
        sim_t::warning(sim,
                       "quillbex: %s has an item without a name at slot %s ('%s'); a slot's "
                       "text begins with the item's name.\n",
                       player->name(), slot_name(), options_str.c_str());
        return false;
      }

  if (!decode_stats() || !decode_gems() || !decode_enchant() || !decode_equip() || !decode_use() ||
      !decode_weapon())
    return false;

  encode_options();
  return true;
}

// The encoded name, else the downloaded name, else "inactive".
const char* item_t::name() const
{
  if (!encoded_name_str.empty())
    return encoded_name_str.c_str();
  if (!armory_name_str.empty())
    return armory_name_str.c_str();
  return "inactive";
}

// The slot's option name; "unknown" for an item without a slot.
const char* item_t::slot_name() const
{
  return util_t::slot_type_string(slot);
}

// Worn in a slot and named; items of the "items" option never are.
bool item_t::active() const
{
  return slot != SLOT_NONE && !encoded_name_str.empty();
}

// The weapon a weapon slot's item describes.
weapon_t* item_t::weapon() const
{
  if (!player)
    return nullptr;
  switch (slot)
  {
  case SLOT_MAIN_HAND:
    return &player->main_hand_weapon;
  case SLOT_OFF_HAND:
    return &player->off_hand_weapon;
  case SLOT_RANGED:
    return &player->ranged_weapon;
  default:
    return nullptr;
  }
}

// Every token names a stat (or "all"); repeated stats add up.
bool item_t::decode_stats()
{
  std::vector<token_t> tokens;
  parse_tokens(tokens, encoded_stats_str);
  for (const token_t& t : tokens)
  {
    if (!usable(*this, "stats", t, true))
      return false;
    if (!add_stat_token(stats, t))
      return unknown_token(*this, "stats", t);
  }
  return true;
}

// Stat tokens (and "all"), plus a meta gem written as its two words in either order
// ("chaotic_skyflare" or "skyflare_chaotic"): a word that starts a meta-gem
// name is the first word, the part after the "_" of one is the second.  A
// pair that names a meta gem sets the player's; words that name none
// ("chaotic" alone, "chaotic_earthstorm") are refused.
bool item_t::decode_gems()
{
  std::vector<token_t> tokens;
  parse_tokens(tokens, encoded_gems_str);
  std::string first_word, second_word;
  for (const token_t& t : tokens)
  {
    if (!usable(*this, "gems", t, true))
      return false;
    if (add_stat_token(stats, t))
      continue;
    bool taken = false;
    for (int gem = META_GEM_NONE; gem < META_GEM_MAX && !taken; gem++)
    {
      std::string gem_name = util_t::meta_gem_type_string(gem);
      if (!t.name.empty() && t.name.size() <= gem_name.size() &&
          same_name(t.name, gem_name.substr(0, t.name.size()).c_str()))
      {
        first_word = t.name;
        taken = true;
      }
    }
    for (int gem = META_GEM_NONE; gem < META_GEM_MAX && !taken; gem++)
    {
      std::string gem_name = util_t::meta_gem_type_string(gem);
      size_t underscore = gem_name.find('_');
      if (underscore != std::string::npos &&
          same_name(t.name, gem_name.substr(underscore + 1).c_str()))
      {
        second_word = t.name;
        taken = true;
      }
    }
    if (!taken)
      return unknown_token(*this, "gems", t);
  }

  if (first_word.empty() && second_word.empty())
    return true;
  std::string pair =
    first_word + (first_word.empty() || second_word.empty() ? "" : "_") + second_word;
  for (int gem = META_GEM_NONE + 1; gem < META_GEM_MAX; gem++)
    if (pair == util_t::meta_gem_type_string(gem))
    {
      player->meta_gem = gem;
      return true;
    }
  // words of a meta gem that make none would give the player no meta gem
  std::string gems =
    util_t::name_list(util_t::meta_gem_type_string, META_GEM_NONE + 1, META_GEM_MAX - 1);
  sim_t::warning(sim,
                 "quillbex: %s has 'gems=' words '%s' at slot %s, which name no meta gem; a "
                 "meta gem is %s.\n",
                 player->name(), pair.c_str(), slot_name(), gems.c_str());
  return false;
}

// Stats, a weapon enchant (the last one wins), "all" for every attribute,
// and the whole token "pyrorocket" for the rocket's use effect.
bool item_t::decode_enchant()
{
  std::vector<token_t> tokens;
  parse_tokens(tokens, encoded_enchant_str);
  for (const token_t& t : tokens)
  {
    if (!usable(*this, "enchant", t, true))
      return false;
    if (add_stat_token(stats, t))
      continue;
    if (int e = enchant_value(t.name))
    {
      enchant = e;
    }
    else if (t.full == "pyrorocket")
    {
      use.school = SCHOOL_FIRE;
      use.amount = PYROROCKET_DAMAGE;
      use.cooldown = PYROROCKET_COOLDOWN;
    }
    else
    {
      return unknown_token(*this, "enchant", t);
    }
  }
  return true;
}

// A stat or school with its amount, stacks, chance in percent, duration,
// cooldown and trigger; only the fields a token names change.
bool item_t::decode_equip()
{
  std::vector<token_t> tokens;
  parse_tokens(tokens, encoded_equip_str);
  for (const token_t& t : tokens)
  {
    if (!usable(*this, "equip", t, false))
      return false;
    if (int stat = stat_value(t.name))
    {
      equip.stat = stat;
      equip.amount = t.value;
    }
    else if (int school = school_value(t.name))
    {
      equip.school = school;
      equip.amount = t.value;
    }
    else if (t.name == "stacks" || t.name == "stack")
    {
      // a count past int's range can never fill up anyway
      equip.max_stacks = t.value >= (double)INT_MAX ? INT_MAX : (int)t.value;
    }
    else if (t.name == "%")
    {
      equip.proc_chance = t.value / 100.0;
    }
    else if (t.name == "duration" || t.name == "dur")
    {
      equip.duration = t.value;
    }
    else if (t.name == "cooldown" || t.name == "cd")
    {
      equip.cooldown = t.value;
    }
    else if (is_trigger(t.full))
    {
      equip.trigger_str = t.full;
    }
    else
    {
      return unknown_token(*this, "equip", t);
    }
  }
  return true;
}

// A stat gain or a school's strike, with its duration and cooldown.  An
// effect with neither a cooldown nor a duration would be used again at the
// same instant for ever, so it is refused.
bool item_t::decode_use()
{
  std::vector<token_t> tokens;
  parse_tokens(tokens, encoded_use_str);
  const token_t* effect = nullptr;
  for (const token_t& t : tokens)
  {
    if (!usable(*this, "use", t, false))
      return false;
    if (int stat = stat_value(t.name))
    {
      use.stat = stat;
      use.amount = t.value;
      effect = &t;
    }
    else if (int school = school_value(t.name))
    {
      use.school = school;
      use.amount = t.value;
      effect = &t;
    }
    else if (t.name == "duration" || t.name == "dur")
    {
      use.duration = t.value;
    }
    else if (t.name == "cooldown" || t.name == "cd")
    {
      use.cooldown = t.value;
    }
    else
    {
      return unknown_token(*this, "use", t);
    }
  }
  if (!tokens.empty() && (use.stat != STAT_NONE || use.school != SCHOOL_NONE) &&
      !(use.cooldown > 0) && !(use.duration > 0))
    return unknown_token(*this, "use", effect ? *effect : tokens.back());
  // a gain that never ends would be added again at every use; a resource is
  // restored once, with nothing to give back, and a strike gives no gain
  if (use.stat != STAT_NONE && use.school == SCHOOL_NONE && !is_resource(use.stat) &&
      !(use.duration > 0))
  {
    sim_t::warning(sim,
                   "quillbex: %s has 'use=' encoding '%s' at slot %s: the statistic it gives "
                   "needs a duration.\n",
                   player->name(), encoded_use_str.c_str(), slot_name());
    return false;
  }
  // used again while its effect lasts, the effect would stack up on itself
  if (effect && use.cooldown < use.duration)
  {
    sim_t::warning(sim,
                   "quillbex: %s has 'use=' encoding '%s' at slot %s: its cooldown is "
                   "shorter than its duration.\n",
                   player->name(), encoded_use_str.c_str(), slot_name());
    return false;
  }
  return true;
}

// Type, school, dps, damage per swing and swing time of the slot's weapon;
// items of other slots ignore the encoding.  Given dps wins over given
// damage, and the other one follows from the swing time.
bool item_t::decode_weapon()
{
  weapon_t* w = weapon();
  if (!w)
    return true;

  std::vector<token_t> tokens;
  parse_tokens(tokens, encoded_weapon_str);
  const token_t* dps_token = nullptr;
  const token_t* damage_token = nullptr;
  for (const token_t& t : tokens)
  {
    if (!usable(*this, "weapon", t, false))
      return false;
    if (int type = weapon_type_value(t.name))
    {
      w->type = type;
    }
    else if (int school = school_value(t.name))
    {
      w->school = school;
    }
    else if (t.name == "dps")
    {
      w->dps = t.value;
      dps_token = &t;
    }
    else if (t.name == "damage" || t.name == "dmg")
    {
      w->damage = t.value;
      damage_token = &t;
    }
    else if (t.name == "speed" || t.name == "spd")
    {
      // a swing time near 0 would swing without end
      if (t.value < MIN_WEAPON_SPEED || t.value > MAX_WEAPON_SPEED)
        return refused_token(*this, "weapon", t, "a weapon's speed is 1.0 to 5.0 seconds");
      w->swing_time = t.value;
    }
    else
    {
      return unknown_token(*this, "weapon", t);
    }
  }
  if (dps_token)
    w->damage = w->swing_time * w->dps;
  if (damage_token)
    w->dps = w->damage / w->swing_time;
  return true;
}

// The name, then every non-empty encoding in a fixed order; the id is left
// out, so a saved profile read back needs no download.
void item_t::encode_options()
{
  options_str = encoded_name_str;
  for (const encoding_row_t& row : encoding_rows)
  {
    const std::string& encoding = this->*row.encoded;
    if (!encoding.empty())
      options_str += row.key + encoding;
  }
}
