// Consumables: flasks, food, potions, runes, health stones and weapon oil,
// used as actions of the player's action list.  Each replaces the common
// execution entirely: it rolls nothing, spends nothing, deals no damage and
// books no statistics.  Their effects act on the player's current values,
// which the player's reset restores for the next fight.
#include "quillbex.hpp"

#include <utility>

namespace
{
const option_t end_of_options = { nullptr, OPTION_NONE, nullptr };

// Common to every consumable: not harmful, no global cooldown.  Options are
// read once the action is whole (and in its player's list, which owns it),
// so that a bad option ending the run leaves nothing half-built behind.
struct consumable_action_t : public action_t
{
  consumable_action_t(player_t* p, const char* keyword)
    : action_t(ACTION_OTHER, keyword, p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
  {
    harmful = false;
    trigger_gcd = 0;
  }

  // Every consumable's test reads the player's state and notes its gates.
  bool ready_reads_only() const override { return true; }

  // Reads the options and applies the keyword's rules; answers the check
  // that failed, or null.
  virtual const char* setup(const std::string& options_str) = 0;

  double missing(int resource) const
  {
    return player->resource_max[resource] - player->resource_current[resource];
  }
};

// ---------------------------------------------------------------------------
// Flasks and food
// ---------------------------------------------------------------------------

// One change of a flask or a food.
enum boost_kind
{
  BOOST_NONE = 0,
  BOOST_SPELL_POWER,
  BOOST_ATTRIBUTE,
  BOOST_ATTACK_POWER,
  BOOST_MP5,
  BOOST_SPELL_HIT_RATING,
  BOOST_STAT_GAIN
};

struct boost_t
{
  int kind;
  int index;  // a school (SCHOOL_MAX for all), an attribute or a statistic
  double amount;
};

void apply(player_t* p, const boost_t& b)
{
  switch (b.kind)
  {
  case BOOST_SPELL_POWER:
    p->spell_power[b.index] += b.amount;
    break;
  case BOOST_ATTRIBUTE:
    p->attribute[b.index] += b.amount;
    break;
  case BOOST_ATTACK_POWER:
    p->attack_power += b.amount;
    break;
  case BOOST_MP5:
    p->mp5 += b.amount;
    break;
  case BOOST_SPELL_HIT_RATING:
    // spell hit only, not attack hit
    p->spell_hit += b.amount / p->rating.spell_hit;
    break;
  case BOOST_STAT_GAIN:
    p->stat_gain(b.index, b.amount);
    break;
  default:
    break;
  }
}

constexpr int ALL_SCHOOLS = SCHOOL_MAX;

struct boosts_t
{
  int type;
  boost_t boosts[3];
};

const boosts_t flask_boosts[] = {
  { FLASK_BLINDING_LIGHT,
    { { BOOST_SPELL_POWER, SCHOOL_ARCANE, 80 },
      { BOOST_SPELL_POWER, SCHOOL_HOLY, 80 },
      { BOOST_SPELL_POWER, SCHOOL_NATURE, 80 } } },
  { FLASK_DISTILLED_WISDOM, { { BOOST_ATTRIBUTE, ATTR_INTELLECT, 65 } } },
  { FLASK_ENDLESS_RAGE, { { BOOST_ATTACK_POWER, 0, 180 } } },
  { FLASK_FROST_WYRM, { { BOOST_SPELL_POWER, ALL_SCHOOLS, 125 } } },
  { FLASK_MIGHTY_RESTORATION, { { BOOST_MP5, 0, 25 } } },
  { FLASK_PURE_DEATH,
    { { BOOST_SPELL_POWER, SCHOOL_FIRE, 80 },
      { BOOST_SPELL_POWER, SCHOOL_FROST, 80 },
      { BOOST_SPELL_POWER, SCHOOL_SHADOW, 80 } } },
  { FLASK_RELENTLESS_ASSAULT, { { BOOST_ATTACK_POWER, 0, 120 } } },
  { FLASK_SUPREME_POWER, { { BOOST_SPELL_POWER, ALL_SCHOOLS, 70 } } },
};

constexpr boost_t caster_food = { BOOST_SPELL_POWER, ALL_SCHOOLS, 23 };
constexpr boost_t spirit_food = { BOOST_ATTRIBUTE, ATTR_SPIRIT, 20 };
constexpr boost_t stamina_food = { BOOST_ATTRIBUTE, ATTR_STAMINA, 40 };

const boosts_t food_boosts[] = {
  { FOOD_TENDER_SHOVELTUSK_STEAK, { { BOOST_SPELL_POWER, ALL_SCHOOLS, 46 }, stamina_food } },
  { FOOD_SMOKED_SALMON, { { BOOST_SPELL_POWER, ALL_SCHOOLS, 35 }, stamina_food } },
  { FOOD_SNAPPER_EXTREME, { stamina_food, { BOOST_SPELL_HIT_RATING, 0, 40 } } },
  { FOOD_POACHED_BLUEFISH, { caster_food, spirit_food } },
  { FOOD_BLACKENED_BASILISK, { caster_food, spirit_food } },
  { FOOD_GOLDEN_FISHSTICKS, { caster_food, spirit_food } },
  { FOOD_CRUNCHY_SERPENT, { caster_food, spirit_food } },
  { FOOD_BLACKENED_DRAGONFIN, { { BOOST_ATTRIBUTE, ATTR_AGILITY, 40 }, stamina_food } },
  { FOOD_DRAGONFIN_FILET, { { BOOST_ATTRIBUTE, ATTR_STRENGTH, 40 }, stamina_food } },
  { FOOD_HEARTY_RHINO,
    { { BOOST_ATTRIBUTE, ATTR_STRENGTH, 40 },
      { BOOST_STAT_GAIN, STAT_ARMOR_PENETRATION_RATING, 40 },
      stamina_food } },
  { FOOD_GREAT_FEAST,
    { { BOOST_ATTACK_POWER, 0, 60 },
      { BOOST_SPELL_POWER, ALL_SCHOOLS, 35 },
      { BOOST_ATTRIBUTE, ATTR_STAMINA, 30 } } },
  { FOOD_FISH_FEAST,
    { { BOOST_ATTACK_POWER, 0, 80 }, { BOOST_SPELL_POWER, ALL_SCHOOLS, 46 }, stamina_food } },
};

template <size_t N>
const boosts_t& boosts_of(const boosts_t (&table)[N], int type)
{
  for (const boosts_t& row : table)
    if (row.type == type)
      return row;
  assert(false && "every type past none has its row");
  return table[0];
}

// The names "type" takes: those of types 1 to last, and the empty text for
// none, which the action's check then refuses.
std::vector<option_name_t> type_names(const char* (*name_of)(int), int last)
{
  std::vector<option_name_t> names = { { "", 0 } };
  for (int type = 1; type <= last; type++)
    names.push_back({ name_of(type), type });
  return names;
}

// "flask": one per fight, and none after an elixir.
struct flask_t : public consumable_action_t
{
  int type = FLASK_NONE;

  explicit flask_t(player_t* p) : consumable_action_t(p, "flask") {}

  const char* setup(const std::string& options_str) override
  {
    std::string type_str;
    const option_t options[] = { { "type", OPTION_STRING, &type_str }, end_of_options };
    parse_options(options, options_str);
    type = option_value("type", type_str, type_names(util_t::flask_type_string, FLASK_MAX - 1));
    return type == FLASK_NONE ? "type != FLASK_NONE" : nullptr;
  }

  bool ready() override
  {
    return state_gate(player->elixir_battle == 0 && player->elixir_guardian == 0 &&
                      player->flask == 0);
  }

  void execute() override
  {
    if (sim->log)
      log_t::output(sim, "%s uses Flask %s", player->name(), util_t::flask_type_string(type));
    player->flask = type;
    for (const boost_t& b : boosts_of(flask_boosts, type).boosts)
      apply(player, b);
  }
};

// "food": one per fight.
struct food_t : public consumable_action_t
{
  int type = FOOD_NONE;

  explicit food_t(player_t* p) : consumable_action_t(p, "food") {}

  const char* setup(const std::string& options_str) override
  {
    std::string type_str;
    const option_t options[] = { { "type", OPTION_STRING, &type_str }, end_of_options };
    parse_options(options, options_str);
    type = option_value("type", type_str, type_names(util_t::food_type_string, FOOD_MAX - 1));
    return type == FOOD_NONE ? "type != FOOD_NONE" : nullptr;
  }

  bool ready() override { return state_gate(player->food == 0); }

  void execute() override
  {
    if (sim->log)
      log_t::output(sim, "%s uses Food %s", player->name(), util_t::food_type_string(type));
    player->food = type;
    for (const boost_t& b : boosts_of(food_boosts, type).boosts)
      apply(player, b);
  }
};

// ---------------------------------------------------------------------------
// Runes and health stones: one 900 s cooldown for both
// ---------------------------------------------------------------------------

const std::string rune_group = "rune";
constexpr double RUNE_COOLDOWN = 900;

// "dark_rune": mana for health, once the trigger's worth of mana is missing.
struct dark_rune_t : public consumable_action_t
{
  int trigger = 0, mana = 0, health = 0;

  explicit dark_rune_t(player_t* p) : consumable_action_t(p, "dark_rune")
  {
    cooldown = RUNE_COOLDOWN;
    cooldown_group = rune_group;
  }

  const char* setup(const std::string& options_str) override
  {
    const option_t options[] = { { "trigger", OPTION_INT, &trigger },
                                 { "mana", OPTION_INT, &mana },
                                 { "health", OPTION_INT, &health },
                                 end_of_options };
    parse_options(options, options_str);
    if (mana == 0)
      mana = trigger;
    if (trigger == 0)
      trigger = mana;
    return mana > 0 && trigger > 0 ? nullptr : "mana > 0 && trigger > 0";
  }

  bool ready() override
  {
    return ready_and<action_t>(health < player->resource_current[RESOURCE_HEALTH] &&
                               trigger <= missing(RESOURCE_MANA));
  }

  void execute() override
  {
    if (sim->log)
      log_t::output(sim, "%s uses Dark Rune", player->name());
    player->resource_gain(RESOURCE_MANA, mana, player->gains.dark_rune);
    if (health > 0)
      player->resource_loss(RESOURCE_HEALTH, health);
    player->share_cooldown(rune_group, RUNE_COOLDOWN);
  }
};

// "health_stone": health, once the trigger's worth of health is missing.
struct health_stone_t : public consumable_action_t
{
  int trigger = 0, health = 0;

  explicit health_stone_t(player_t* p) : consumable_action_t(p, "health_stone")
  {
    cooldown = RUNE_COOLDOWN;
    cooldown_group = rune_group;
  }

  const char* setup(const std::string& options_str) override
  {
    const option_t options[] = { { "health", OPTION_INT, &health },
                                 { "trigger", OPTION_INT, &trigger },
                                 end_of_options };
    parse_options(options, options_str);
    if (health == 0)
      health = trigger;
    if (trigger == 0)
      trigger = health;
    return health > 0 && trigger > 0 ? nullptr : "health > 0 && trigger > 0";
  }

  bool ready() override { return ready_and<action_t>(trigger <= missing(RESOURCE_HEALTH)); }

  void execute() override
  {
    if (sim->log)
      log_t::output(sim, "%s uses Health Stone", player->name());
    player->resource_gain(RESOURCE_HEALTH, health);
    player->share_cooldown(rune_group, RUNE_COOLDOWN);
  }
};

// ---------------------------------------------------------------------------
// Potions: one of the four per fight
// ---------------------------------------------------------------------------

// A potion action; its reset forgets the last fight's potion.
struct potion_action_t : public consumable_action_t
{
  using consumable_action_t::consumable_action_t;

  bool ready() override { return ready_and<action_t>(!player->potion_used); }
  void reset() override
  {
    action_t::reset();
    // every fight allows one potion again, whichever potion was drunk
    player->potion_used = 0;
  }
};

// "mana_potion": a drawn amount of mana, once that much can fit.
struct mana_potion_t : public potion_action_t
{
  int trigger = 0, min = 0, max = 0;

  explicit mana_potion_t(player_t* p) : potion_action_t(p, "mana_potion") {}

  const char* setup(const std::string& options_str) override
  {
    const option_t options[] = { { "min", OPTION_INT, &min },
                                 { "max", OPTION_INT, &max },
                                 { "trigger", OPTION_INT, &trigger },
                                 end_of_options };
    parse_options(options, options_str);
    int by_level = util_t::ability_rank(player->level, 4300, 80, 2400, 68, 1800, 0);
    return complete_mana_restore(min, max, trigger, by_level) ? nullptr : "max > 0 && trigger > 0";
  }

  bool ready() override
  {
    return ready_and<action_t>(!player->potion_used && trigger <= missing(RESOURCE_MANA));
  }

  void execute() override
  {
    if (sim->log)
      log_t::output(sim, "%s uses Mana potion", player->name());
    double amount = sim->rng->range(min, max);
    player->resource_gain(RESOURCE_MANA, amount, player->gains.mana_potion);
    player->potion_used = 1;
  }
};

constexpr double POTION_DURATION = 15;

// A potion whose effect lasts 15 s under an aura of its own.
struct timed_potion_t : public potion_action_t
{
  // One potion a fight: nothing holds its end.
  static void expire(expiration_t& e)
  {
    timed_potion_t* potion = static_cast<timed_potion_t*>(e.source);
    e.player->aura_loss(potion->aura);
    potion->change(-1);
  }

  const char* aura;
  const char* expiration_name;

  timed_potion_t(player_t* p, const char* keyword, const char* aura, const char* expiration_name)
    : potion_action_t(p, keyword), aura(aura), expiration_name(expiration_name)
  {
  }

  const char* setup(const std::string& options_str) override
  {
    parse_options(nullptr, options_str);
    return nullptr;
  }

  // Applies (+1) or takes back (-1) the potion's effect.
  virtual void change(double sign) = 0;

  void execute() override
  {
    if (sim->log)
      log_t::output(sim, "%s uses %s", player->name(), name());
    player->aura_gain(aura);
    change(+1);
    new (sim) expiration_t(sim, player, expiration_name, POTION_DURATION, expire, nullptr, 0, this);
    player->potion_used = 1;
  }
};

// "speed_potion": 500 haste rating.
struct speed_potion_t : public timed_potion_t
{
  explicit speed_potion_t(player_t* p)
    : timed_potion_t(p, "speed_potion", "Speed Potion Buff", "Speed Potion Expiration")
  {
  }
  void change(double sign) override
  {
    player->haste_rating += sign * 500;
    player->recalculate_haste();
  }
};

// "wild_magic_potion": 200 spell power and 200 crit rating for spells and
// attacks alike.
struct wild_magic_potion_t : public timed_potion_t
{
  explicit wild_magic_potion_t(player_t* p)
    : timed_potion_t(p, "wild_magic_potion", "Wild Magic Potion Buff",
                     "Wild Magic Potion Expiration")
  {
  }
  void change(double sign) override
  {
    player->spell_power[ALL_SCHOOLS] += sign * 200;
    player->spell_crit += sign * 200 / player->rating.spell_crit;
    player->attack_crit += sign * 200 / player->rating.attack_crit;
  }
};

// "destruction_potion": 120 spell power and two points of spell crit.
struct destruction_potion_t : public timed_potion_t
{
  explicit destruction_potion_t(player_t* p)
    : timed_potion_t(p, "destruction_potion", "Destruction Potion Buff",
                     "Destruction Potion Expiration")
  {
  }
  void change(double sign) override
  {
    player->spell_power[ALL_SCHOOLS] += sign * 120;
    player->spell_crit += sign * 0.02;
  }
};

// ---------------------------------------------------------------------------
// Weapon oil
// ---------------------------------------------------------------------------

// "wizard_oil": spell power (and crit at low levels) for the fight, on the
// main-hand weapon, until another weapon buff replaces it.  It reads no
// options at all.
struct wizard_oil_t : public consumable_action_t
{
  double spell_power, crit_rating;

  static double crit_rating_at(int level) { return level <= 55 ? 14 : 0; }

  explicit wizard_oil_t(player_t* p) : consumable_action_t(p, "wizard_oil")
  {
    spell_power = util_t::ability_rank(p->level, 56.0, 72, 42.0, 68, 36.0, 0);
    crit_rating = crit_rating_at(p->level);
  }

  const char* setup(const std::string&) override { return nullptr; }

  static void gain(player_t* p, double spell_power, double sign)
  {
    p->spell_power[ALL_SCHOOLS] += sign * spell_power;
    p->spell_crit += sign * crit_rating_at(p->level) / p->rating.spell_crit;
  }

  bool ready() override { return state_gate(player->main_hand_weapon.takes_buff(WIZARD_OIL)); }

  void execute() override
  {
    log_performs();
    player->put_weapon_buff(player->main_hand_weapon, WIZARD_OIL, spell_power, gain);
  }
};

// A failed check is a user error that names it.
template <typename T>
action_t* make(player_t* p, const std::string& options_str)
{
  T* a = new T(p);
  if (const char* check = a->setup(options_str))
    quit_run("quillbex: Player %s has a '%s' action that fails the check '%s'.\n", p->name(),
             a->name(), check);
  return a;
}

struct consumable_row_t
{
  const char* keyword;
  action_t* (*create)(player_t* p, const std::string& options_str);
};

const consumable_row_t consumable_rows[] = {
  { "dark_rune", make<dark_rune_t> },
  { "destruction_potion", make<destruction_potion_t> },
  { "flask", make<flask_t> },
  { "food", make<food_t> },
  { "health_stone", make<health_stone_t> },
  { "mana_potion", make<mana_potion_t> },
  { "speed_potion", make<speed_potion_t> },
  { "wild_magic_potion", make<wild_magic_potion_t> },
  { "wizard_oil", make<wizard_oil_t> },
};

// The player options "flask", "elixirs" and "food" are kept and saved, as
// stored profiles write them, but nothing reads them: the consumable
// actions give what they name.  Said once, so that a run without them is
// not taken for one with them.
void say_unread(const player_t* p, const char* option, const std::string& value, const char* action)
{
  if (!value.empty())
    sim_t::warning(p->sim,
                   "quillbex: Player %s has %s=%s, which nothing reads; use the %s action "
                   "instead (actions=%s,type=...).\n",
                   p->name(), option, value.c_str(), action, action);
}
}  // namespace

// Hooks of the consumable initialisation step; consumables take effect only
// when used, so there is nothing to set up.
void consumable_t::init_flask(player_t* p)
{
  say_unread(p, "flask", p->flask_str, "flask");
}

void consumable_t::init_elixirs(player_t* p)
{
  say_unread(p, "elixirs", p->elixirs_str, "flask");
}

void consumable_t::init_food(player_t* p)
{
  say_unread(p, "food", p->food_str, "food");
}

// The consumable action of that keyword with its options parsed; null for
// any other name (the caller reports the unknown action).  A failed check
// of its options ends the run.
action_t* consumable_t::create_action(player_t* p, const std::string& name,
                                      const std::string& options)
{
  for (const consumable_row_t& row : consumable_rows)
    if (name == row.keyword)
      return row.create(p, options);
  return nullptr;
}

// The names for the reference: every row's keyword.
void consumable_t::list_names(name_list_t& names)
{
  list_keywords(names, consumable_rows);
}
