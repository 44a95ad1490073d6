// The player base: identity and the player list, the class factory, the
// initialisation chain, the iteration hooks, resources and regeneration,
// composite statistics, statistic changes, readiness and action choice,
// Replenishment and callback registration, the action list and the generic
// actions.
#include "quillbex.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace
{
// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

struct class_factory_t
{
  const char* keyword;
  player_t* (*create)(sim_t* sim, const std::string& name);
};

// Compared exactly, in this order.
const class_factory_t class_factories[] = {
  { "death_knight", player_t::create_death_knight },
  { "druid", player_t::create_druid },
  { "hunter", player_t::create_hunter },
  { "mage", player_t::create_mage },
  { "priest", player_t::create_priest },
  { "paladin", player_t::create_paladin },
  { "rogue", player_t::create_rogue },
  { "shaman", player_t::create_shaman },
  { "warlock", player_t::create_warlock },
  { "warrior", player_t::create_warrior },
};

// The bonus a meta gem set by the items' gems adds to the item total.
struct meta_gem_bonus_t
{
  int meta_gem;
  int stat;
  double amount;
};

const meta_gem_bonus_t meta_gem_bonuses[] = {
  { META_AUSTERE_EARTHSIEGE, STAT_STAMINA, 32 },
  { META_CHAOTIC_SKYFIRE, STAT_CRIT_RATING, 12 },
  { META_CHAOTIC_SKYFLARE, STAT_CRIT_RATING, 21 },
  { META_EMBER_SKYFLARE, STAT_SPELL_POWER, 25 },
  { META_RELENTLESS_EARTHSIEGE, STAT_AGILITY, 21 },
  { META_RELENTLESS_EARTHSTORM, STAT_AGILITY, 12 },
};

// Mining's stamina and skinning's crit rating by skill, highest band first.
struct profession_band_t
{
  int skill;
  double mining_stamina;
  double skinning_crit_rating;
};

const profession_band_t profession_bands[] = {
  { 450, 50, 32 }, { 375, 30, 20 }, { 300, 10, 12 }, { 225, 7, 9 }, { 150, 5, 6 }, { 75, 3, 3 },
};

const profession_band_t* profession_band(int skill)
{
  for (const profession_band_t& band : profession_bands)
    if (skill >= band.skill)
      return &band;
  return nullptr;
}

// A statistic type that lands in one plain field of the player, divided by a
// rating conversion where it is a rating.  Hit and crit rating feed two
// fields each, so they have two rows.
struct stat_field_t
{
  int stat;
  double player_t::*initial;
  stat_input_t<double> player_t::*current;
  double rating_t::*conversion;  // null: the amount is taken as it is
};

const stat_field_t stat_fields[] = {
  { STAT_SPELL_PENETRATION, &player_t::initial_spell_penetration, &player_t::spell_penetration,
    nullptr },
  { STAT_MP5, &player_t::initial_mp5, &player_t::mp5, nullptr },
  { STAT_ATTACK_POWER, &player_t::initial_attack_power, &player_t::attack_power, nullptr },
  { STAT_EXPERTISE_RATING, &player_t::initial_attack_expertise, &player_t::attack_expertise,
    &rating_t::expertise },
  { STAT_ARMOR_PENETRATION_RATING, &player_t::initial_attack_penetration,
    &player_t::attack_penetration, &rating_t::armor_penetration },
  { STAT_HIT_RATING, &player_t::initial_attack_hit, &player_t::attack_hit, &rating_t::attack_hit },
  { STAT_HIT_RATING, &player_t::initial_spell_hit, &player_t::spell_hit, &rating_t::spell_hit },
  { STAT_CRIT_RATING, &player_t::initial_attack_crit, &player_t::attack_crit,
    &rating_t::attack_crit },
  { STAT_CRIT_RATING, &player_t::initial_spell_crit, &player_t::spell_crit, &rating_t::spell_crit },
  { STAT_HASTE_RATING, &player_t::initial_haste_rating, &player_t::haste_rating, nullptr },
  { STAT_ARMOR, &player_t::initial_armor, &player_t::armor, nullptr },
};

// Adds amount to the current (or initial) fields a statistic type feeds;
// answers false for a type that feeds none of them.
bool add_to_stat_fields(player_t* p, int stat, double amount, bool initial)
{
  bool found = false;
  for (const stat_field_t& row : stat_fields)
  {
    if (row.stat != stat)
      continue;
    double value = row.conversion ? amount / (p->rating.*row.conversion) : amount;
    if (initial)
      p->*row.initial += value;
    else
      p->*row.current += value;
    found = true;
  }
  return found;
}

// The statistic types that get scale factors, by the player's primary role.
struct scale_mark_t
{
  int stat;
  bool attack, spell;  // marked for an attack role (1), a spell role (2); both roles (4) take both
};

const scale_mark_t scale_marks[] = {
  { STAT_STRENGTH, true, false },         { STAT_AGILITY, true, false },
  { STAT_INTELLECT, false, true },        { STAT_SPIRIT, false, true },
  { STAT_SPELL_POWER, false, true },      { STAT_ATTACK_POWER, true, false },
  { STAT_EXPERTISE_RATING, true, false }, { STAT_ARMOR_PENETRATION_RATING, true, false },
  { STAT_HIT_RATING, true, true },        { STAT_CRIT_RATING, true, true },
  { STAT_HASTE_RATING, true, true },      { STAT_WEAPON_DPS, true, false },
};

// What the raid switches write into every player's buff record at combat
// begin; a switch that is off leaves the reset value 0.
struct raid_buff_int_t
{
  int sim_t::*raid_switch;
  stat_input_t<int> player_t::buffs_t::*buff;
  int value;
};

struct raid_buff_real_t
{
  int sim_t::*raid_switch;
  stat_input_t<double> player_t::buffs_t::*buff;
  double value;
};

typedef player_t::buffs_t buffs_t;

const raid_buff_int_t raid_buffs_int[] = {
  { &sim_t::abominations_might, &buffs_t::abominations_might, 1 },
  { &sim_t::battle_shout, &buffs_t::battle_shout, 548 },
  { &sim_t::blessing_of_kings, &buffs_t::blessing_of_kings, 1 },
  { &sim_t::blessing_of_might, &buffs_t::blessing_of_might, 688 },
  { &sim_t::ferocious_inspiration, &buffs_t::ferocious_inspiration, 1 },
  { &sim_t::rampage, &buffs_t::rampage, 1 },
  { &sim_t::replenishment, &buffs_t::replenishment, 1 },
  // one percent of attack power
  { &sim_t::unleashed_rage, &buffs_t::unleashed_rage, 1 },
  { &sim_t::wrath_of_air, &buffs_t::wrath_of_air, 1 },
};

const raid_buff_real_t raid_buffs_real[] = {
  { &sim_t::arcane_brilliance, &buffs_t::arcane_brilliance, 60 },
  { &sim_t::blessing_of_wisdom, &buffs_t::blessing_of_wisdom, 109.2 },
  { &sim_t::divine_spirit, &buffs_t::divine_spirit, 80 },
  { &sim_t::fortitude, &buffs_t::fortitude, 215 },
  { &sim_t::mana_spring, &buffs_t::mana_spring, 109.2 },
  { &sim_t::mark_of_the_wild, &buffs_t::mark_of_the_wild, 52 },
  { &sim_t::strength_of_earth, &buffs_t::strength_of_earth, 178 },
  { &sim_t::totem_of_wrath, &buffs_t::totem_of_wrath, 280 },
  // melee haste fraction
  { &sim_t::windfury_totem, &buffs_t::windfury_totem, 0.2 },
};

void reset_callbacks(const std::vector<action_callback_t*>& list)
{
  for (size_t i = list.size(); i > 0; i--)
    list[i - 1]->reset();
}

// Appends cb to the list of every result whose bit is set; a negative mask
// means every result.
void register_result_callback(std::vector<action_callback_t*> (&lists)[RESULT_MAX], int mask,
                              action_callback_t* cb)
{
  for (int result = 0; result < RESULT_MAX; result++)
    if (mask < 0 || (mask & (1 << result)))
      lists[result].push_back(cb);
}

// Refreshes the player's armour snapshot, then posts the next refresh.
struct armor_snapshot_event_t : public event_t
{
  armor_snapshot_event_t(sim_t* sim, player_t* p, double delay) : event_t(sim, p, "Armor Snapshot")
  {
    sim->add_event(this, delay);
  }

  void execute() override
  {
    double armor = player->composite_armor();
    if (sim->debug)
      log_t::output(sim, "Armor Snapshot: %.02f -> %.02f", player->armor_snapshot, armor);
    player->armor_snapshot = armor;
    new (sim) armor_snapshot_event_t(sim, player, sim->armor_update_interval);
  }
};

// Replenishment's share of maximum mana per second; smaller from 3.2.0.
double replenishment_rate(const sim_t* sim)
{
  return sim->patch_3_2_0 ? 0.002 : 0.0025;
}

template <typename record_t>
void delete_list(record_t*& head)
{
  while (record_t* r = head)
  {
    head = r->next;
    delete r;
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// Identity, construction and teardown
// ---------------------------------------------------------------------------

// Builds the player with every default, appends it to its simulation's list
// (the simulation owns it), numbers it and binds its slot items and weapons.
player_t::player_t(sim_t* s, int t, const std::string& n)
  : sim(s), name_str(n), region_str(s->default_region_str), server_str(s->default_server_str),
    type(t)
{
  if (sim->debug)
    log_t::output(sim, "Creating Player %s", name_str.c_str());
  reuse.family = this;

  player_t** last = &sim->player_list;
  while (*last)
    last = &(*last)->next;
  *last = this;
  next = nullptr;
  index = ++sim->num_players;

  if (!is_pet())
  {
    items.resize(SLOT_MAX);
    for (int slot = 0; slot < SLOT_MAX; slot++)
    {
      items[slot].sim = sim;
      items[slot].player = this;
      items[slot].slot = slot;
    }
  }

  main_hand_weapon.slot = SLOT_MAIN_HAND;
  off_hand_weapon.slot = SLOT_OFF_HAND;
  ranged_weapon.slot = SLOT_RANGED;
}

// Releases the player's actions, named records, streams and the callbacks it
// listens with.  Its pets are players of the simulation, which deletes them.
player_t::~player_t()
{
  // each action unlinks itself, found at the head: one step apiece
  while (action_list)
  {
    assert(action_list->player == this);
    delete action_list;
  }
  delete_list(gain_list);
  delete_list(proc_list);
  delete_list(stats_list);
  delete_list(uptime_list);
  delete_list(rng_list);

  // A callback registered on several result lists is deleted once.
  std::set<action_callback_t*> callbacks;
  auto collect = [&](const std::vector<action_callback_t*>& list) {
    for (action_callback_t* cb : list)
      if (cb->listener == this)
        callbacks.insert(cb);
  };
  for (int i = 0; i < RESOURCE_MAX; i++)
  {
    collect(resource_gain_callbacks[i]);
    collect(resource_loss_callbacks[i]);
  }
  for (int i = 0; i < RESULT_MAX; i++)
  {
    collect(attack_result_callbacks[i]);
    collect(spell_result_callbacks[i]);
  }
  collect(tick_callbacks);
  collect(tick_damage_callbacks);
  collect(direct_damage_callbacks);
  for (action_callback_t* cb : callbacks)
    delete cb;
}

// The combat-log unit text, built on first use unless the "id" option set it.
const char* player_t::id()
{
  if (id_str.empty())
    id_str = string_printf("0x0100000002%06X,\"%s\",0x511", index, name_str.c_str());
  return id_str.c_str();
}

// The first item whose name is exactly the text, or null.
item_t* player_t::find_item(const std::string& item_name)
{
  for (item_t& item : items)
  {
    const char* n = item.name();
    if (n && item_name == n)
      return &item;
  }
  return nullptr;
}

// The first item whose slot is that slot, or null.
const item_t* player_t::slot_item(int slot) const
{
  for (const item_t& item : items)
    if (item.slot == slot)
      return &item;
  return nullptr;
}

// The first pet whose own (short) name is exactly the text, or null.
pet_t* player_t::find_pet(const std::string& pet_name)
{
  for (pet_t* p = pet_list; p; p = p->next_pet)
    if (p->name_str == pet_name)
      return p;
  return nullptr;
}

// The player as a pet; only code that knows it is one asks.
pet_t* player_t::cast_pet()
{
  assert(is_pet());
  return static_cast<pet_t*>(this);
}

// The class keyword's factory builds the player; "pet" asks the active
// player for a pet of that name.  Null for any other keyword, or for "pet"
// with no active player.
player_t* player_t::create(sim_t* sim, const std::string& type, const std::string& name)
{
  for (const class_factory_t& factory : class_factories)
    if (type == factory.keyword)
      return factory.create(sim, name);
  if (type == "pet")
    return sim->active_player ? sim->active_player->create_pet(name) : nullptr;
  return nullptr;
}

std::vector<std::string> player_t::class_keywords()
{
  std::vector<std::string> keywords;
  for (const class_factory_t& factory : class_factories)
    keywords.push_back(factory.keyword);
  return keywords;
}

// ---------------------------------------------------------------------------
// Initialisation chain
// ---------------------------------------------------------------------------

// Runs the chain once, in its fixed order: ratings before anything converts
// a rating, base values before the items add to them, items before the sums,
// professions and the scaling delta after the sums, resources from the
// finished attributes, actions after everything but the named records.
void player_t::init()
{
  if (sim->debug)
    log_t::output(sim, "Initializing player %s", name());
  if (level < 0)
    quit_run("quillbex: Player %s has level %d; a level cannot be negative.\n", name(), level);

  initialized = 1;
  init_rating();
  init_glyphs();
  init_base();
  init_items();
  init_core();
  init_race();
  init_spell();
  init_attack();
  init_defense();
  init_weapon(&main_hand_weapon);
  init_weapon(&off_hand_weapon);
  init_weapon(&ranged_weapon);
  init_unique_gear();
  init_enchant();
  init_professions();
  init_scaling();
  init_consumables();
  init_resources(false);
  init_actions();
  init_gains();
  init_procs();
  init_uptimes();
  init_rng();
  init_stats();

  // The snapshot event reposts itself every interval; 0 would never let the
  // clock move.
  if (armor_snapshots && sim->armor_update_interval <= 0)
    quit_run("quillbex: Player %s takes armor snapshots, which need a positive "
             "'armor_update_internval' (not %d).\n",
             name(), sim->armor_update_interval);
}

// A class with glyphs reads its "glyphs" text in its own init_glyphs.  This
// one runs for the rest (the death knight and the paladin, whose glyphs are
// options, and pets), where the text that the import and stored profiles
// write changes nothing: said once, and not shown as the glyphs.
void player_t::init_glyphs()
{
  if (glyphs_str.empty())
    return;
  glyphs_read = false;
  if (is_pet())
    sim_t::warning(sim, "quillbex: Player %s has glyphs=%s, which a pet does not read.\n", name(),
                   glyphs_str.c_str());
  else
    sim_t::warning(sim,
                   "quillbex: Player %s has glyphs=%s, which the %s class does not read; its "
                   "glyphs are the glyph_<name>=1 options.\n",
                   name(), glyphs_str.c_str(), util_t::player_type_string(type));
}

// The rating worth 100% of each rated statistic at the player's level.
void player_t::init_rating()
{
  rating.init(level);
}

// Appends the "items" pieces after the slot items, initialises every item,
// and completes each zero "gear_" value from the items' total (meta gem
// bonus included).  Pets wear nothing.
void player_t::init_items()
{
  if (is_pet())
    return;

  auto init_item = [this](item_t& item) {
    if (item.init())
      return;
    const char* item_name = item.name();
    quit_run("quillbex: Unable to initialize item '%s' on player '%s'\n",
             item_name ? item_name : "", name());
  };

  // An item knows its name only once initialised, so each item is
  // initialised before the later pieces are compared with it.  The room is
  // made first: initialised items never move.
  std::vector<std::string> pieces;
  util_t::string_split(pieces, items_str, "/");
  items.reserve(items.size() + pieces.size());
  for (item_t& item : items)
    init_item(item);
  for (const std::string& piece : pieces)
  {
    if (find_item(piece))
      sim_t::warning(sim, "quillbex: Player %s has multiple %s equipped.\n", name(), piece.c_str());
    items.push_back(item_t(this, piece));
    init_item(items.back());
  }

  gear_stats_t item_stats;
  for (const item_t& item : items)
    for (int stat = STAT_NONE; stat < STAT_ALL; stat++)
      item_stats.add_stat(stat, item.stats.get_stat(stat));

  for (const meta_gem_bonus_t& bonus : meta_gem_bonuses)
    if (bonus.meta_gem == meta_gem)
      item_stats.add_stat(bonus.stat, bonus.amount);

  // A non-zero "gear_" option replaces the items' total; a zero one does not.
  for (int stat = STAT_NONE; stat < STAT_ALL; stat++)
    if (gear.get_stat(stat) == 0)
      gear.set_stat(stat, item_stats.get_stat(stat));

  if (sim->debug)
  {
    log_t::output(sim, "%s gear:", name());
    gear.print(sim->output_file);
  }

  set_bonus.init(this);
}

// Ratings and attributes of gear and enchants; attributes start from base
// plus gear.
void player_t::init_core()
{
  stats.hit_rating = gear.hit_rating + enchant.hit_rating;
  stats.crit_rating = gear.crit_rating + enchant.crit_rating;
  stats.haste_rating = gear.haste_rating + enchant.haste_rating;
  initial_haste_rating = stats.haste_rating;

  for (int i = 0; i < ATTRIBUTE_MAX; i++)
  {
    stats.attribute[i] = gear.attribute[i] + enchant.attribute[i];
    attribute_initial[i] = attribute[i] = attribute_base[i] + stats.attribute[i];
  }
}

// The race named by "race"; none given leaves the race as it was, and a
// name of no race is refused: it would run as no race at all, without the
// racial abilities it was typed for.
void player_t::init_race()
{
  if (race_str.empty())
    return;
  for (int r = RACE_NONE; r < RACE_MAX; r++)
    if (race_str == util_t::race_type_string(r))
    {
      race = r;
      return;
    }
  quit_run("quillbex: Player %s has race=%s; race takes %s.\n", name(), race_str.c_str(),
           util_t::name_list(util_t::race_type_string, RACE_NONE, RACE_MAX - 1).c_str());
}

// Spell statistics start from base plus gear and enchants, ratings
// converted at the player's level.
void player_t::init_spell()
{
  stats.spell_power = gear.spell_power + enchant.spell_power;
  stats.spell_penetration = gear.spell_penetration + enchant.spell_penetration;
  stats.mp5 = gear.mp5 + enchant.mp5;

  spell_power_initial[SCHOOL_MAX] = base_spell_power + stats.spell_power;
  // Heroic Presence is a spell-hit aura only.
  initial_spell_hit =
    stats.hit_rating / rating.spell_hit + base_spell_hit + (sim->heroic_presence ? 0.01 : 0.0);
  initial_spell_crit = stats.crit_rating / rating.spell_crit + base_spell_crit;
  initial_spell_penetration = base_spell_penetration + stats.spell_penetration;
  initial_mp5 = base_mp5 + stats.mp5;

  // 3.1.0 lowered the spirit regeneration coefficients.
  if (sim->after(3, 1, 0))
    mana_regen_base = rating_t::interpolate(level, 0.0066, 0.005596, 0.003345);
  else
    mana_regen_base = rating_t::interpolate(level, 0.011, 0.009327, 0.005575);
}

// Attack statistics start from base plus gear and enchants, ratings
// converted at the player's level.
void player_t::init_attack()
{
  stats.attack_power = gear.attack_power + enchant.attack_power;
  stats.expertise_rating = gear.expertise_rating + enchant.expertise_rating;
  stats.armor_penetration_rating = gear.armor_penetration_rating + enchant.armor_penetration_rating;

  initial_attack_power = base_attack_power + stats.attack_power;
  initial_attack_hit = stats.hit_rating / rating.attack_hit + base_attack_hit;
  initial_attack_crit = stats.crit_rating / rating.attack_crit + base_attack_crit;
  initial_attack_expertise = stats.expertise_rating / rating.expertise + base_attack_expertise;
  initial_attack_penetration =
    stats.armor_penetration_rating / rating.armor_penetration + base_attack_penetration;
}

// Armour starts from base plus gear and enchants.
void player_t::init_defense()
{
  stats.armor = gear.armor + enchant.armor;
  initial_armor = base_armor + stats.armor;
}

// An empty slot passes; the hands take melee weapons, the ranged slot a
// ranged one.  Anything else ends the run naming the broken rule.
void player_t::init_weapon(weapon_t* w)
{
  if (w->type == WEAPON_NONE)
    return;
  bool ranged_slot = w->slot == SLOT_RANGED;
  bool fits = ranged_slot ? (w->type > WEAPON_2H && w->type < WEAPON_RANGED)
                          : (w->type >= WEAPON_NONE && w->type < WEAPON_2H);
  if (fits)
    return;
  const char* rule = ranged_slot
                       ? "w -> type == WEAPON_NONE || ( w -> type > WEAPON_2H && w -> type < "
                         "WEAPON_RANGED )"
                       : "w -> type >= WEAPON_NONE && w -> type < WEAPON_2H";
  quit_run("quillbex: Player %s cannot use a %s in its %s slot: %s\n", name(),
           util_t::weapon_type_string(w->type), util_t::slot_type_string(w->slot), rule);
}

// Effects of special items and of the "meta_gem" option.
void player_t::init_unique_gear()
{
  unique_gear_t::init(this);
}

// Effects of weapon and armour enchants.
void player_t::init_enchant()
{
  enchant_t::init(this);
}

// Decodes "professions" (name=skill pieces separated by "," or "/"); mining
// adds stamina and skinning attack crit by skill band.  A malformed piece
// ends the run, a skill that is no whole number of at least 0 included.
void player_t::init_professions()
{
  if (professions_str.empty())
    return;

  std::vector<std::string> pieces;
  util_t::string_split(pieces, professions_str, ",/");
  for (const std::string& piece : pieces)
  {
    std::string prof_name, skill_text;
    int skill = 0;
    int prof = PROFESSION_MAX;
    if (util_t::string_split(piece, "=", "S S", &prof_name, &skill_text) == 2 &&
        read_int(skill_text, skill) && skill >= 0)
      for (int t = PROF_NONE; t < PROFESSION_MAX; t++)
        if (prof_name == util_t::profession_type_string(t))
        {
          prof = t;
          break;
        }
    if (prof == PROFESSION_MAX)
      quit_run("Invalid profession encoding: %s\n", professions_str.c_str());
    profession[prof] = skill;
  }

  if (const profession_band_t* band = profession_band(profession[PROF_MINING]))
    attribute_initial[ATTR_STAMINA] += band->mining_stamina;
  if (const profession_band_t* band = profession_band(profession[PROF_SKINNING]))
    initial_attack_crit += band->skinning_crit_rating / rating.attack_crit;
}

// Marks the statistics that get scale factors and, in a scale-factor
// simulation, adds the scaled statistic's delta to the initial value it
// feeds.  Pets take no part.
void player_t::init_scaling()
{
  if (is_pet())
    return;

  int role = primary_role();
  bool attack = role == 1 || role == 4;
  bool spell = role == 2 || role == 4;
  for (int& mark : scales_with)
    mark = 0;
  for (const scale_mark_t& m : scale_marks)
    if ((m.attack && attack) || (m.spell && spell))
      scales_with[m.stat] = 1;

  int stat = sim->scaling->scale_stat;
  double delta = sim->scaling->scale_value;
  if (stat == STAT_NONE || stat == STAT_ALL)
    return;
  if (stat >= STAT_STRENGTH && stat <= STAT_SPIRIT)
    attribute_initial[stat - STAT_STRENGTH + ATTR_STRENGTH] += delta;
  else if (stat == STAT_SPELL_POWER)
    spell_power_initial[SCHOOL_MAX] += delta;
  else if (stat == STAT_WEAPON_DPS)
  {
    // the off hand is not scaled
    main_hand_weapon.damage += delta * main_hand_weapon.swing_time;
    ranged_weapon.damage += delta * ranged_weapon.swing_time;
  }
  else
  {
    bool fed = add_to_stat_fields(this, stat, delta, true);
    assert(fed && "the scaled statistic feeds no initial value");
    (void)fed;
  }
}

// Flask, then elixirs, then food.
void player_t::init_consumables()
{
  consumable_t::init_flask(this);
  consumable_t::init_elixirs(this);
  consumable_t::init_food(this);
}

// Computes each resource's initial value from base, gear, enchants and the
// attributes as they stand; without force, a value a class already set is
// kept.  Maximum and current follow the initial value.
void player_t::init_resources(bool force)
{
  // The first 20 points of stamina and intellect give one health or mana
  // each; pets have no such allowance.
  double start = is_pet() ? 0 : 20;

  for (int i = RESOURCE_NONE; i < RESOURCE_MAX; i++)
  {
    if (!force && resource_initial[i] != 0)
      continue;
    resource_initial[i] = resource_base[i] + gear.resource[i] + enchant.resource[i];
    if (i == RESOURCE_HEALTH)
      resource_initial[i] += start + (stamina() - start) * health_per_stamina;
    else if (i == RESOURCE_MANA)
      resource_initial[i] += start + (intellect() - start) * mana_per_intellect;
  }
  for (int i = RESOURCE_NONE; i < RESOURCE_MAX; i++)
    resource_max[i] = resource_current[i] = resource_initial[i];

  if (timeline_resource.empty())
  {
    // twice the fight, or twice 600 s when the fight lasts until the target
    // dies; past a day it grows as the fight goes, as every longer fight does
    double limit = sim->max_time;
    int seconds = !(limit > 0) ? 600 : limit >= 86400 ? 86400 : (int)limit;
    timeline_resource.assign(seconds > 0 ? 2 * (size_t)seconds : 1, 0.0);
  }
}

// The maxima from the attributes as they stand now; a current value rises by
// what its maximum gained and never stands above its maximum.
void player_t::recalculate_resources()
{
  double max_before[RESOURCE_MAX], current_before[RESOURCE_MAX];
  for (int i = 0; i < RESOURCE_MAX; i++)
  {
    max_before[i] = resource_max[i];
    current_before[i] = resource_current[i];
  }
  init_resources(true);
  for (int i = 0; i < RESOURCE_MAX; i++)
  {
    double rise = std::max(0.0, resource_max[i] - max_before[i]);
    resource_current[i] = std::min(current_before[i] + rise, resource_max[i]);
  }
}

// Clears the run's resource totals and makes one dps entry per iteration,
// up to a million at once: a run of more grows them as its fights end,
// rather than asking for all the memory before the first one.  A simulation
// split over threads holds room for its workers' shares as well, so that
// their merge appends without moving what it holds (a moving copy would
// need both at once).
void player_t::init_stats()
{
  for (int i = 0; i < RESOURCE_MAX; i++)
    resource_gained[i] = resource_lost[i] = 0;
  int64_t merged = (int64_t)sim->iterations * (int64_t)(sim->children.size() + 1);
  iteration_dps.reserve((size_t)std::clamp<int64_t>(merged, 0, 1000000));
  iteration_dps.assign(std::clamp(sim->iterations, 0, 1000000), 0.0);
}

// ---------------------------------------------------------------------------
// Iteration hooks
// ---------------------------------------------------------------------------

// Restores every current value from its initial one and clears the
// per-iteration state, so each fight starts afresh.
void player_t::reset()
{
  if (sim->debug)
    log_t::output(sim, "Reseting player %s", name());

  gcd_ready = 0;
  last_cast = 0;
  haste_rating = initial_haste_rating;
  recalculate_haste();

  for (int i = 0; i < ATTRIBUTE_MAX; i++)
  {
    attribute[i] = attribute_initial[i];
    attribute_multiplier[i] = attribute_multiplier_initial[i];
  }
  for (int i = 0; i <= SCHOOL_MAX; i++)
    spell_power[i] = spell_power_initial[i];

  spell_hit = initial_spell_hit;
  spell_crit = initial_spell_crit;
  spell_penetration = initial_spell_penetration;
  mp5 = initial_mp5;
  attack_power = initial_attack_power;
  attack_hit = initial_attack_hit;
  attack_expertise = initial_attack_expertise;
  attack_crit = initial_attack_crit;
  attack_penetration = initial_attack_penetration;
  spell_power_multiplier = initial_spell_power_multiplier;
  spell_power_per_intellect = initial_spell_power_per_intellect;
  spell_power_per_spirit = initial_spell_power_per_spirit;
  spell_crit_per_intellect = initial_spell_crit_per_intellect;
  attack_power_multiplier = initial_attack_power_multiplier;
  attack_power_per_strength = initial_attack_power_per_strength;
  attack_power_per_agility = initial_attack_power_per_agility;
  attack_crit_per_agility = initial_attack_crit_per_agility;
  armor = armor_snapshot = initial_armor;
  // nothing kept before the fight (at set-up, in the last fight) is taken into it
  kept_stats = {};

  last_foreground_action = nullptr;
  reuse.watching = false;
  reuse.epoch = 0;
  reuse.until = 0;
  executing = nullptr;
  channeling = nullptr;
  readying = nullptr;
  reuse.idle_polling = reuse.idle_reusing = false;
  last_action_time = 0;
  iteration_waiting = waiting_end = waiting_unstarted = 0;
  iteration_dmg = 0;
  elixir_battle = elixir_guardian = flask = food = 0;
  potion_used = 0;
  in_combat = false;
  for (weapon_t* w : { &main_hand_weapon, &off_hand_weapon, &ranged_weapon })
  {
    // the current values a buff added to are restored from the initial ones
    w->buff_type = WEAPON_BUFF_NONE;
    w->buff_bonus = 0;
    w->buff_gain = nullptr;
    w->buffs_put_on = 0;
  }
  buffs = {};
  expirations = {};
  cooldowns = {};

  for (int i = 0; i < RESOURCE_MAX; i++)
  {
    reset_callbacks(resource_gain_callbacks[i]);
    reset_callbacks(resource_loss_callbacks[i]);
  }
  for (int i = 0; i < RESULT_MAX; i++)
  {
    reset_callbacks(attack_result_callbacks[i]);
    reset_callbacks(spell_result_callbacks[i]);
  }
  reset_callbacks(tick_callbacks);
  reset_callbacks(tick_damage_callbacks);
  reset_callbacks(direct_damage_callbacks);

  replenishment_targets.clear();
  init_resources(true);

  for (action_t* a = action_list; a; a = a->next)
    a->reset();
  buff_list.reset_buffs();

  stunned = 0;
  moving = 0;
  // a player that sits the fight out is left out of the reports
  if (sleeping)
    quiet = 1;
}

int player_t::raid_buff_floor(stat_input_t<int> buffs_t::*buff) const
{
  for (const raid_buff_int_t& b : raid_buffs_int)
    if (b.buff == buff && sim->*b.raid_switch)
      return b.value;
  return 0;
}

double player_t::raid_buff_floor(stat_input_t<double> buffs_t::*buff) const
{
  for (const raid_buff_real_t& b : raid_buffs_real)
    if (b.buff == buff && sim->*b.raid_switch)
      return b.value;
  return 0;
}

// Every awake player that lacks the buff gains it; a pending end moves on.
// The end finds the buff's data in its source.
void raid_flag_buff_t::trigger(sim_t* sim) const
{
  for (player_t* q = sim->player_list; q; q = q->next)
  {
    if (q->sleeping || q->buffs.*flag)
      continue;
    q->aura_gain(aura);
    q->buffs.*flag = 1;
  }
  event_t*& slot = sim->expirations.*end;
  if (expiration_t::refresh(slot, duration))
    return;
  new (sim) expiration_t(
    sim, nullptr, event_name, duration,
    [](expiration_t& e) {
      const raid_flag_buff_t* b = static_cast<const raid_flag_buff_t*>(e.source);
      for (player_t* q = e.sim->player_list; q; q = q->next)
      {
        if (!(q->buffs.*b->flag) || q->raid_buff_floor(b->flag))
          continue;
        q->aura_loss(b->aura);
        q->buffs.*b->flag = 0;
      }
    },
    &slot, 0, const_cast<raid_flag_buff_t*>(this));
}

// Readies an awake raid member that has actions, writes the raid buffs,
// refills the resources and starts the armour snapshots.
void player_t::combat_begin()
{
  if (sim->debug)
    log_t::output(sim, "Combat begins for player %s", name());

  // pets are readied when summoned
  if (action_list && !is_pet() && !sleeping)
    schedule_ready(0, false);

  for (const raid_buff_int_t& b : raid_buffs_int)
    if (sim->*b.raid_switch)
      buffs.*b.buff = b.value;
  for (const raid_buff_real_t& b : raid_buffs_real)
    if (sim->*b.raid_switch)
      buffs.*b.buff = b.value;

  init_resources(true);

  if (primary_resource() == RESOURCE_MANA)
  {
    if (!initial_mana)
      initial_mana = get_gain("initial_mana");
    initial_mana->actual += resource_max[RESOURCE_MANA];
  }

  if (armor_snapshots)
  {
    assert(sim->armor_update_interval > 0);
    armor_snapshot = composite_armor();
    new (sim)
      armor_snapshot_event_t(sim, this, sim->current_iteration % sim->armor_update_interval);
  }
}

// Closes the iteration of a player that acted: its fight time, its pets'
// damage added to its own, and the iteration's damage per second.
void player_t::combat_end()
{
  if (sim->debug)
    log_t::output(sim, "Combat ends for player %s", name());

  if (reuse.idle_polling)
  {
    book_idle_polls(sim->current_time);
    reuse.idle_polling = reuse.idle_reusing = false;
    sim->reuse.idle_pollers--;
  }

  // Waiting counts up to the player's last event, as its fight time does:
  // a hold the fight cut short, or one that never began, is taken back.
  double past_end = last_action_time > 0
                      ? waiting_unstarted + std::max(0.0, waiting_end - last_action_time)
                      : iteration_waiting;
  total_waiting -= std::min(past_end, iteration_waiting);

  assert(sim->current_iteration >= 0);
  if ((size_t)sim->current_iteration >= iteration_dps.size())
    iteration_dps.resize((size_t)sim->current_iteration + 1, 0.0);
  if (last_action_time > 0)
  {
    // a fight the opener ends still counts as a second of dps
    const double counted = std::max(last_action_time, min_fight_seconds);
    total_seconds += last_action_time;
    short_fight_padding += counted - last_action_time;
    for (pet_t* pet = pet_list; pet; pet = pet->next_pet)
      iteration_dmg += pet->iteration_dmg;
    iteration_dps[sim->current_iteration] = iteration_dmg / counted;
  }
}

// ---------------------------------------------------------------------------
// Resources and regeneration
// ---------------------------------------------------------------------------

namespace
{
// The trace of a gain, out of the way of the untraced path.
[[gnu::noinline, gnu::cold]] void log_resource_gain(player_t* p, int resource, double amount,
                                                    double actual, gain_t* source)
{
  log_t::output(p->sim, "%s gains %.0f (%.0f) %s from %s (%.0f)", p->name(), actual, amount,
                util_t::resource_type_string(resource), source ? source->name.c_str() : "unknown",
                p->resource_current[resource]);
  if (amount != 0 && source)
    log_t::resource_gain_event(p, resource, amount, actual, source);
}

// Adds up to the room left under the maximum and books the offer with the
// player and its source; answers what was added.
inline double book_gain(player_t* p, int resource, double amount, gain_t* source)
{
  double room = p->resource_max[resource] - p->resource_current[resource];
  double actual = amount > room ? room : amount;
  if (actual > 0)
    p->resource_current[resource] += actual;
  p->resource_gained[resource] += actual;
  if (source)
  {
    source->actual += actual;
    source->overflow += amount - actual;
  }
  return actual;
}
}  // namespace

// Adds up to the room left under the maximum and books the offer; answers
// what was added.  A gain into a resource already past its maximum adds
// nothing and books the negative room.  A sleeping player gains nothing.
double player_t::resource_gain(int resource, double amount, gain_t* source, action_t* action)
{
  assert(resource >= 0 && resource < RESOURCE_MAX);
  if (sleeping)
    return 0;

  double actual = book_gain(this, resource, amount, source);
  if (action)
    trigger_callbacks(resource_gain_callbacks[resource], action);

  if (sim->log)
    log_resource_gain(this, resource, amount, actual, source);
  return actual;
}

// Subtracts the amount unless the resource is infinite, books it either way
// and, for mana, starts the five-second rule; answers what was subtracted.
double player_t::resource_loss(int resource, double amount, action_t* action)
{
  assert(resource >= 0 && resource < RESOURCE_MAX);
  if (amount == 0)
    return 0;

  double actual = 0;
  if (!sim->infinite_resource[resource])
  {
    resource_current[resource] -= amount;
    actual = amount;
  }
  resource_lost[resource] += amount;

  if (resource == RESOURCE_MANA)
    last_cast = sim->current_time;

  if (action)
    trigger_callbacks(resource_loss_callbacks[resource], action);

  if (sim->debug)
    log_t::output(sim, "Player %s loses %.0f %s", name(), amount,
                  util_t::resource_type_string(resource));
  return actual;
}

// One periodic gain: resource_gain's booking with no action and no override,
// which is what regeneration runs several times a second of every fight.
inline void player_t::regen_gain(int resource, double amount, gain_t* source)
{
  if (sleeping)
    return;
  double actual = book_gain(this, resource, amount, source);
  if (regen_gain_tally)
    *regen_gain_tally += actual;
  if (sim->log)
    log_resource_gain(this, resource, amount, actual, source);
}

// The primary resource's periodic gains over `periodicity` seconds, then the
// per-second resource timeline.  Rage, runic power and health regenerate only
// in class overrides.
void player_t::regen(double periodicity)
{
  int r = primary_resource();
  if (r == RESOURCE_NONE)
    return;

  if (!sim->infinite_resource[r])
  {
    if (r == RESOURCE_ENERGY)
    {
      regen_gain(RESOURCE_ENERGY, periodicity * energy_regen_per_second, gains.energy_regen);
    }
    else if (r == RESOURCE_FOCUS)
    {
      regen_gain(RESOURCE_FOCUS, periodicity * focus_regen_per_second, gains.focus_regen);
    }
    else if (r == RESOURCE_MANA)
    {
      // an intellect or spirit taken below zero by option values gives nothing
      // the gains below change no attribute, so the intellect read once serves both
      double intellect_now = intellect();
      double root_of = std::max(0.0, intellect_now);
      if (root_of != regen_root_of)
      {
        regen_root_of = root_of;
        regen_root = std::sqrt(root_of);
      }
      double spirit_regen = periodicity * regen_root * std::max(0.0, spirit()) * mana_regen_base;

      if (buffs.innervate != 0)
        regen_gain(RESOURCE_MANA, buffs.innervate * periodicity, gains.innervate);
      if (buffs.glyph_of_innervate != 0)
        regen_gain(RESOURCE_MANA, buffs.glyph_of_innervate * periodicity, gains.glyph_of_innervate);

      // the five-second rule: casting keeps only part of spirit regeneration
      if (recent_cast() && mana_regen_while_casting < 1)
        spirit_regen *= mana_regen_while_casting;
      regen_gain(RESOURCE_MANA, spirit_regen, gains.spirit_intellect_regen);

      // most players have no mp5: an offer of nothing into room left would
      // book only zeros, so it is left out unless traced
      double mp5_offer = (intellect_now * mp5_per_intellect + mp5) * periodicity / 5;
      if (mp5_offer != 0 || sim->log ||
          resource_current[RESOURCE_MANA] > resource_max[RESOURCE_MANA])
        regen_gain(RESOURCE_MANA, mp5_offer, gains.mp5_regen);

      // With targeted Replenishment the providers' ticks pay the mana instead.
      if (sim->replenishment || (buffs.replenishment != 0 && sim->replenishment_targets <= 0))
        regen_gain(RESOURCE_MANA,
                   periodicity * resource_max[RESOURCE_MANA] * replenishment_rate(sim),
                   gains.replenishment);
      sample(uptimes.replenishment, buffs.replenishment != 0);

      // Blessing of Wisdom and Mana Spring do not stack; the spring's value is
      // paid at half per second, the blessing's at a fifth.
      if (buffs.blessing_of_wisdom >= buffs.mana_spring)
        regen_gain(RESOURCE_MANA, buffs.blessing_of_wisdom * periodicity / 5,
                   gains.blessing_of_wisdom);
      else if (buffs.mana_spring > 0)
        regen_gain(RESOURCE_MANA, buffs.mana_spring * periodicity * 0.5, gains.mana_spring);
    }
  }

  size_t second = (size_t)sim->current_time;
  if (second >= timeline_resource.size())
  {
    // rare: only a fight longer than every earlier one gets here
    size_t length = timeline_resource.empty() ? 1 : timeline_resource.size();
    while (second >= length)
      length *= 2;
    timeline_resource.resize(length, 0.0);
  }
  timeline_resource[second] += resource_current[r];
}

// True while the player is within five seconds of its last mana spend.
bool player_t::recent_cast() const
{
  return last_cast > 0 && last_cast + 5 > sim->current_time;
}

// True for no resource or no cost, else when enough is left.
bool player_t::resource_available(int resource, double cost) const
{
  if (resource == RESOURCE_NONE || cost == 0)
    return true;
  return resource_current[resource] >= cost;
}

// ---------------------------------------------------------------------------
// Auras, debuffs and pets
// ---------------------------------------------------------------------------

// The trace and combat-log lines of an aura; an asleep player writes none.
void player_t::aura_gain(const char* aura_name, int aura_id)
{
  if (!sim->log || sleeping)
    return;
  log_t::output(sim, "%s gains %s", name(), aura_name);
  log_t::aura_gain_event(this, aura_name, aura_id);
}

// As aura_gain, for the aura's end.
void player_t::aura_loss(const char* aura_name, int aura_id)
{
  if (!sim->log || sleeping)
    return;
  log_t::output(sim, "%s loses %s", name(), aura_name);
  log_t::aura_loss_event(this, aura_name, aura_id);
}

// Cancels every ticking action of the player (the target turned invulnerable).
void player_t::clear_debuffs()
{
  if (sim->log)
    log_t::output(sim, "%s clears debuffs from %s", name(), sim->target->name.c_str());
  for (action_t* a = action_list; a; a = a->next)
    if (a->ticking)
      a->cancel();
}

// Summons the pet of that own name; a name the player has no pet for ends
// the run.
void player_t::summon_pet(const char* pet_name)
{
  pet_t* pet = find_pet(pet_name ? pet_name : "");
  if (!pet)
    quit_run("quillbex: Player %s has no pet named '%s'.\n", name(), pet_name ? pet_name : "");
  pet->summon();
}

// Dismisses the pet of that own name; a name the player has no pet for ends
// the run.
void player_t::dismiss_pet(const char* pet_name)
{
  pet_t* pet = find_pet(pet_name ? pet_name : "");
  if (!pet)
    quit_run("quillbex: Player %s has no pet named '%s'.\n", name(), pet_name ? pet_name : "");
  pet->dismiss();
}

// ---------------------------------------------------------------------------
// Composite statistics
// ---------------------------------------------------------------------------

// Battle Shout and Blessing of Might do not stack: the larger counts.
double player_t::composite_attack_power() const
{
  return keep(kept_stats.attack_power, "attack power", [this] {
    double shout =
      buffs.battle_shout > buffs.blessing_of_might ? buffs.battle_shout : buffs.blessing_of_might;
    // an attribute that gives no attack power would add an exact zero: it is not read
    double ap = attack_power;
    if (attack_power_per_strength != 0)
      ap += strength() * attack_power_per_strength;
    if (attack_power_per_agility != 0)
      ap += agility() * attack_power_per_agility;
    return ap + shout;
  });
}

// Leader of the Pack and Rampage give one 5% between them; guardians get
// neither.
double player_t::composite_attack_crit() const
{
  return keep(kept_stats.attack_crit, "attack crit", [this] {
    double crit = agility() * attack_crit_per_agility + attack_crit;
    if (type != PLAYER_GUARDIAN && (sim->auras.leader_of_the_pack || buffs.rampage))
      crit += 0.05;
    return crit;
  });
}

// Austere Earthsiege raises armour from items by 2%, not armour from agility.
double player_t::composite_armor() const
{
  double a = armor;
  if (meta_gem == META_AUSTERE_EARTHSIEGE)
    a *= 1.02;
  return a + agility() * armor_per_agility;
}

// The school's spell power (frostfire: the better of fire and frost) plus
// the all-schools value and the attribute shares.  Totem of Wrath,
// Flametongue Totem and Demonic Pact do not stack, and guardians get none.
double player_t::composite_spell_power(int school) const
{
  assert(school >= 0 && school <= SCHOOL_MAX);
  double sp = spell_power[school];
  if (school == SCHOOL_FROSTFIRE)
    sp = spell_power[SCHOOL_FIRE] > spell_power[SCHOOL_FROST] ? spell_power[SCHOOL_FIRE]
                                                              : spell_power[SCHOOL_FROST];
  if (school != SCHOOL_MAX)
    sp += spell_power[SCHOOL_MAX];
  sp += keep(kept_stats.spell_power_of_attributes, "spell power from attributes", [this] {
    return intellect() * spell_power_per_intellect + spirit() * spell_power_per_spirit;
  });

  return sp + raid_spell_power();
}

// Totem of Wrath, Flametongue Totem and Demonic Pact do not stack: the
// largest counts; guardians get none.
double player_t::raid_spell_power() const
{
  if (type == PLAYER_GUARDIAN)
    return 0;
  // spelled out: a loop over a braced list builds the list on the stack at every call
  double raid = 0;
  if (buffs.totem_of_wrath > raid)
    raid = buffs.totem_of_wrath;
  if (buffs.flametongue_totem > raid)
    raid = buffs.flametongue_totem;
  if (buffs.demonic_pact > raid)
    raid = buffs.demonic_pact;
  return raid;
}

// Focus Magic adds 3%; Elemental Oath and Moonkin Aura one 5% between them.
double player_t::composite_spell_crit() const
{
  return keep(kept_stats.spell_crit, "spell crit", [this] {
    double crit = intellect() * spell_crit_per_intellect + spell_crit;
    if (type != PLAYER_GUARDIAN)
    {
      if (buffs.focus_magic)
        crit += 0.03;
      if (buffs.elemental_oath || sim->auras.moonkin_aura)
        crit += 0.05;
    }
    return crit;
  });
}

// Trueshot Aura and Abomination's Might (10%) replace Unleashed Rage (its
// percent) rather than stack with it.
double player_t::composite_attack_power_multiplier() const
{
  if (sim->auras.trueshot_aura || buffs.abominations_might)
    return attack_power_multiplier * 1.1;
  return attack_power_multiplier * (1.0 + buffs.unleashed_rage / 100.0);
}

// ---------------------------------------------------------------------------
// Statistic changes
// ---------------------------------------------------------------------------

namespace
{
// The resource a statistic type of 6 (health) to 11 (runic) stands for, or
// RESOURCE_NONE for any other type.
int stat_resource(int stat)
{
  return stat >= STAT_HEALTH && stat <= STAT_RUNIC ? stat - STAT_HEALTH + RESOURCE_HEALTH
                                                   : RESOURCE_NONE;
}

// Changes the current value a statistic feeds by amount (negative for a
// loss); resources are left to the caller.  Answers false for a type that
// feeds no current value.
bool change_stat(player_t* p, int stat, double amount)
{
  if (stat >= STAT_STRENGTH && stat <= STAT_SPIRIT)
  {
    p->attribute[stat - STAT_STRENGTH + ATTR_STRENGTH] += amount;
    return true;
  }
  if (stat == STAT_SPELL_POWER)
  {
    p->spell_power[SCHOOL_MAX] += amount;
    return true;
  }
  if (!add_to_stat_fields(p, stat, amount, false))
    return false;
  if (stat == STAT_HASTE_RATING)
    p->recalculate_haste();
  return true;
}

// Item effects pass whatever statistic a user named; one that no effect can
// change (none, weapon_dps, weapon_speed, all) is a user error, not a
// silent nothing.
[[noreturn]] void refuse_stat(player_t* p, int stat, const char* verb)
{
  quit_run("quillbex: Player %s cannot %s statistic '%s' (type %d) during a fight.\n", p->name(),
           verb, util_t::stat_type_string(stat), stat);
}
}  // namespace

// Applies a temporary statistic gain by type, converting ratings through the
// player's rating table; resources go through resource_gain.
void player_t::stat_gain(int stat, double amount)
{
  if (sim->log)
    log_t::output(sim, "%s gains %.0f %s", name(), amount, util_t::stat_type_string(stat));
  if (int r = stat_resource(stat))
    resource_gain(r, amount);
  else if (!change_stat(this, stat, amount))
    refuse_stat(this, stat, "gain");
}

// The mirror of stat_gain; resources go through resource_loss.
void player_t::stat_loss(int stat, double amount)
{
  if (sim->log)
    log_t::output(sim, "%s loses %.0f %s", name(), amount, util_t::stat_type_string(stat));
  if (int r = stat_resource(stat))
    resource_loss(r, amount);
  else if (!change_stat(this, stat, -amount))
    refuse_stat(this, stat, "lose");
}

// Haste factors from the current haste rating; below 1 when hasted, above 1
// for a negative rating.
void player_t::recalculate_haste()
{
  spell_haste = 1.0 / (1.0 + haste_rating / rating.spell_haste);
  attack_haste = 1.0 / (1.0 + haste_rating / rating.attack_haste);
}

// A hand holds one buff: the one it replaces gives back what it added, so
// no bonus outlives its buff.
void player_t::put_weapon_buff(weapon_t& hand, int buff, double bonus, weapon_buff_gain_t gain)
{
  if (hand.buff_gain)
    hand.buff_gain(this, hand.buff_bonus, -1);
  hand.buff_type = buff;
  hand.buff_bonus = bonus;
  hand.buff_gain = gain;
  hand.buffs_put_on |= 1u << buff;
  if (gain)
    gain(this, bonus, 1);
}

// ---------------------------------------------------------------------------
// Readiness and action choice
// ---------------------------------------------------------------------------

namespace
{
// The shortest delay of a ready event, so that it sorts after the event that
// readies the player.
constexpr double MIN_READY_DELAY = 0.000001;

// The reaction lag after the player's last foreground action: none after an
// action that triggers no global cooldown, the channel lag after a channel,
// the gcd lag when the player had to wait out its global cooldown (in a
// smoothed scale-factor simulation only after an instant action, so that a
// little more haste cannot switch a cast from one lag to the other), else
// the queue lag.
double draw_lag(player_t* p, bool waited_for_gcd)
{
  const action_t* last = p->last_foreground_action;
  if (!last || last->trigger_gcd == 0)
    return 0;
  sim_t* sim = p->sim;
  assert(p->rngs.lag_channel && p->rngs.lag_gcd && p->rngs.lag_queue);
  double lag;
  if (last->channeled)
    lag = p->rngs.lag_channel->gauss(sim->channel_lag, sim->channel_lag_range);
  else if (waited_for_gcd && (!sim->smooth_scaling || last->time_to_execute == 0))
    lag = p->rngs.lag_gcd->gauss(sim->gcd_lag, sim->gcd_lag_range);
  else
    lag = p->rngs.lag_queue->gauss(sim->queue_lag, sim->queue_lag_range);
  // a reaction never comes before its cause
  return lag > 0 ? lag : 0;
}
}  // namespace

// Posts the player's one ready event: no earlier than the end of its global
// cooldown, plus a reaction lag unless it is only waiting.  The whole
// interval is charged to the last foreground action's execute time.
void player_t::schedule_ready(double delta_time, bool waiting)
{
  assert(!readying && "a player has at most one pending ready event");
  executing = nullptr;
  channeling = nullptr;

  // a delay in the past would book negative waiting
  if (delta_time < 0)
    delta_time = 0;
  double gap = gcd_ready - (sim->current_time + delta_time);
  if (gap > 0)
    delta_time += gap;

  if (waiting)
    book_waiting(delta_time);
  else
    delta_time += draw_lag(this, gap > 0);

  if (last_foreground_action && last_foreground_action->stats)
    last_foreground_action->stats->total_execute_time += delta_time;

  if (delta_time == 0)
    delta_time = MIN_READY_DELAY;
  // With nothing to do, the coming turns may be counted on, not posted.
  if (waiting && (count_idle_polls(delta_time) || count_reused_turns(delta_time)))
    return;
  readying = new (sim) player_ready_event_t(sim, this, delta_time);
}

void player_t::book_waiting(double seconds, bool held_now)
{
  total_waiting += seconds;
  iteration_waiting += seconds;
  if (held_now)
    waiting_end = std::max(waiting_end, sim->current_time + seconds);
  else
    waiting_unstarted += seconds;
}

void player_t::start_booked_wait(double hold)
{
  waiting_unstarted = 0;
  waiting_end = std::max(waiting_end, sim->current_time + hold);
}

namespace
{
// The scan of a player whose answer may be kept: each false answer notes
// until when it holds, and the first to run out is the kept scan's end
// (`reuse.until`); beside other players, the tests also note what they read
// of others' records and of the target.
action_t* scan_noting(player_t* p)
{
  sim_t* sim = p->sim;
  ready_notes_t& notes = sim->reuse.notes;
  if (sim->reuse.several_players)
    notes.start_watching();
  double until = INFINITY;
  action_t* chosen = p->scan_foreground([&](action_t* a) {
    notes.until = sim->current_time;
    if (a->ready())
      return true;
    until = std::min(until, notes.until);
    return false;
  });
  if (!chosen)
    p->reuse.until = until;
  return chosen;
}
}  // namespace

// The actions the scan looks at, listed again after the list changed.
void player_t::list_foreground_actions()
{
  foreground_actions.clear();
  reuse.reusable = true;
  for (action_t* a = action_list; a; a = a->next)
    if (!a->background || a->lent_foreground)
    {
      foreground_actions.push_back(a);
      reuse.reusable = reuse.reusable && a->ready_reads_only();
    }
  foreground_actions_stale = false;
}

// Takes the first foreground action that is ready and schedules it.  A
// foreground action that is not ready and asks to be waited for
// ("wait_on_ready=1") ends the search with nothing chosen.  A scan that
// found nothing may be given again (see scan_reuse_t).
action_t* player_t::execute_action()
{
  readying = nullptr;
  if (foreground_actions_stale)
    list_foreground_actions();

  bool keep = reuse.reusable && sim->reuse.scans;
  if (keep && kept_scan_holds())
  {
    last_foreground_action = nullptr;
    return nullptr;
  }
  action_t* chosen =
    keep ? scan_noting(this) : scan_foreground([](action_t* a) { return a->ready(); });
  reuse.epoch = 0;
  reuse.watching = false;
  if (keep && !chosen)
    keep_scan();

  last_foreground_action = chosen;
  if (chosen)
    chosen->schedule_execute();
  return chosen;
}

// A cycle or sequence runs one of its background actions for a turn; the
// ready scan must see it from now on.
void player_t::lend_foreground(action_t* a)
{
  a->background = false;
  if (!a->lent_foreground)
  {
    a->lent_foreground = true;
    foreground_actions_stale = true;
  }
}

// Stops the cast and the channel.  A stunned player also loses its pending
// ready event and waits for the stun's end; any other awake player with
// actions and nothing pending is readied at once.
void player_t::interrupt()
{
  post_idle_poll();
  if (sim->log)
    log_t::output(sim, "%s is interrupted", name());

  if (executing)
    executing->cancel();
  if (channeling)
    channeling->cancel();

  if (stunned)
  {
    if (readying)
    {
      readying->canceled = 1;
      readying = nullptr;
    }
  }
  else if (!readying && !sleeping && action_list)
  {
    schedule_ready(0, false);
  }
}

// Readies the player only when nothing else will: a second ready event, or
// one beside a cast or channel that readies the player itself, would make it
// act twice at once.
bool player_t::ready_after_stun()
{
  post_idle_poll();
  if (stunned || sleeping || readying || executing || channeling || !action_list)
    return false;
  schedule_ready(0, false);
  return true;
}

// ---------------------------------------------------------------------------
// Replenishment and the standard raid callbacks
// ---------------------------------------------------------------------------

namespace
{
constexpr double REPLENISHMENT_DURATION = 15;
constexpr int REPLENISHMENT_TICKS = 15;  // one a second
constexpr double FOCUS_MAGIC_FEEDBACK_DURATION = 10;

// Whether a provider's pointer holds a tick that will still run.  The tick
// of a dismissed pet stays in place, canceled, until its time comes.
bool pending(const event_t* e)
{
  return e && !e->canceled;
}

// The raid-wide model: ends one provider's Replenishment for everyone.
void end_replenishment(expiration_t& e)
{
  for (player_t* p = e.sim->player_list; p; p = p->next)
    if (p->buffs.replenishment > 0 && --p->buffs.replenishment == 0)
      p->aura_loss("Replenishment");
}

const effect_t replenishment_effect = { "Replenishment Expiration", REPLENISHMENT_DURATION,
                                        end_replenishment };

// The targeted model: one second's mana for the provider's recipients.
struct replenish_tick_t : public event_t
{
  int ticks_left;

  replenish_tick_t(sim_t* sim, player_t* provider, int ticks)
    : event_t(sim, provider, "Replenishment Tick"), ticks_left(ticks)
  {
    sim->add_event(this, 1.0);
  }
  ~replenish_tick_t() override
  {
    if (player->expirations.replenishment == this)
      player->expirations.replenishment = nullptr;
  }
  void execute() override
  {
    const std::vector<player_t*>& recipients = player->replenishment_targets;
    for (size_t i = recipients.size(); i > 0; i--)
    {
      player_t* r = recipients[i - 1];
      if (!r->sleeping)
        r->resource_gain(RESOURCE_MANA, r->resource_max[RESOURCE_MANA] * replenishment_rate(sim),
                         r->gains.replenishment);
    }
    player->expirations.replenishment = nullptr;
    // the recipients keep the buff until the provider's next trigger or the next reset
    if (--ticks_left > 0)
      player->expirations.replenishment = new (sim) replenish_tick_t(sim, player, ticks_left);
  }
};

// Chooses the provider's recipients afresh: up to N awake candidates not
// fed by another provider, lowest mana first (among equals the later in
// the list); those it fed before and no longer does lose the buff.
void choose_replenishment_targets(player_t* provider)
{
  sim_t* sim = provider->sim;
  const std::vector<player_t*>& candidates = sim->replenishment_candidates;

  // -1 marks a former recipient that has not been chosen again yet
  for (player_t* t : provider->replenishment_targets)
    t->buffs.replenishment = -1;
  provider->replenishment_targets.clear();

  for (int n = 0; n < sim->replenishment_targets; n++)
  {
    player_t* lowest = nullptr;
    for (size_t i = candidates.size(); i > 0; i--)
    {
      player_t* c = candidates[i - 1];
      if (c->sleeping || c->buffs.replenishment == 1)
        continue;
      if (!lowest || c->resource_current[RESOURCE_MANA] < lowest->resource_current[RESOURCE_MANA])
        lowest = c;
    }
    if (!lowest)
      break;
    if (lowest->buffs.replenishment == 0)
      lowest->aura_gain("Replenishment");
    lowest->buffs.replenishment = 1;
    provider->replenishment_targets.push_back(lowest);
  }

  for (size_t i = candidates.size(); i > 0; i--)
  {
    player_t* c = candidates[i - 1];
    if (c->buffs.replenishment == -1)
    {
      c->aura_loss("Replenishment");
      c->buffs.replenishment = 0;
    }
  }
}

// Judgement of Wisdom on the target: a landed attack or spell of a mana user
// returns 2% of its base mana, 15 times a minute on average.
struct judgement_of_wisdom_callback_t : public action_callback_t
{
  gain_t* gain;
  proc_t* proc;
  rng_t* rng;

  explicit judgement_of_wisdom_callback_t(player_t* p)
    : action_callback_t(p->sim, p), gain(p->get_gain("judgement_of_wisdom")),
      proc(p->get_proc("judgement_of_wisdom")),
      rng(p->get_rng("judgement_of_wisdom", RNG_KIND_DEFAULT))
  {
  }

  void trigger(action_t* a) override
  {
    if (!sim->target->debuffs.judgement_of_wisdom)
      return;
    double chance;
    if (a->weapon)
    {
      chance = a->weapon->proc_chance_on_swing(15, a->execute_time());
    }
    else
    {
      double t = a->channeled ? a->tick_time() : a->execute_time();
      // an instant counts as one global cooldown
      if (t == 0)
        t = listener->base_gcd;
      chance = 15 * t / 60;
    }
    if (!rng->roll(chance))
      return;
    proc->occur();
    listener->resource_gain(RESOURCE_MANA, listener->resource_base[RESOURCE_MANA] * 0.02, gain);
  }
};

// Focus Magic: a spell crit of the player who received it gives the mage who
// granted it Focus Magic Feedback for 10 seconds.
struct focus_magic_feedback_callback_t : public action_callback_t
{
  // The mage's buff, held by the listener's event (its source is the mage),
  // so that dismissing a listening pet ends it.
  static void expire(expiration_t& e)
  {
    player_t* mage = static_cast<player_t*>(e.source);
    mage->aura_loss("Focus Magic Feedback");
    mage->buffs.focus_magic_feedback = 0;
  }

  explicit focus_magic_feedback_callback_t(player_t* p) : action_callback_t(p->sim, p) {}

  void trigger(action_t*) override
  {
    player_t* mage = listener->buffs.focus_magic;
    if (!mage)
      return;
    event_t*& slot = mage->expirations.focus_magic_feedback;
    if (expiration_t::refresh(slot, FOCUS_MAGIC_FEEDBACK_DURATION))
      return;
    new (sim) expiration_t(sim, listener, "Focus Magic Feedback Expiration",
                           FOCUS_MAGIC_FEEDBACK_DURATION, expire, &slot, 0, mage);
    mage->aura_gain("Focus Magic Feedback");
    mage->buffs.focus_magic_feedback = 1;
  }
};

// Block, glance, crit and hit: the results that land.
constexpr int LANDED_RESULTS =
  (1 << RESULT_BLOCK) | (1 << RESULT_GLANCE) | (1 << RESULT_CRIT) | (1 << RESULT_HIT);
}  // namespace

// Does nothing while the raid switch gives everyone Replenishment for good.
// With "replenishment_targets" 0 or less the provider gives it to the whole
// raid for 15 s (a repeat trigger only pushes the end back); with N above 0
// it feeds the N mana users with the least mana through 15 one-second ticks.
void player_t::trigger_replenishment()
{
  if (sim->replenishment)
    return;

  if (sim->replenishment_targets <= 0)
  {
    if (replenishment_effect.refresh(expirations.replenishment))
      return;
    for (player_t* p = sim->player_list; p; p = p->next)
    {
      if (p->buffs.replenishment == 0)
        p->aura_gain("Replenishment");
      p->buffs.replenishment++;
    }
    replenishment_effect.post(sim, this, expirations.replenishment);
    return;
  }

  std::vector<player_t*>& candidates = sim->replenishment_candidates;
  if (candidates.empty())
    for (player_t* p = sim->player_list; p; p = p->next)
      if (p->type != PLAYER_GUARDIAN && p->primary_resource() == RESOURCE_MANA)
        candidates.push_back(p);

  for (player_t* c : candidates)
    if (!c->sleeping && c->buffs.replenishment == 0)
    {
      choose_replenishment_targets(this);
      break;
    }

  if (replenishment_targets.empty())
    return;
  if (pending(expirations.replenishment))
  {
    // in this model the provider's pending event is always its tick
    replenish_tick_t* tick = dynamic_cast<replenish_tick_t*>(expirations.replenishment);
    assert(tick);
    tick->ticks_left = REPLENISHMENT_TICKS;
  }
  else
  {
    expirations.replenishment = new (sim) replenish_tick_t(sim, this, REPLENISHMENT_TICKS);
  }
}

// Judgement of Wisdom for a mana user, Focus Magic feedback, then the
// callbacks of the player's special items and of its enchants.
void player_t::register_callbacks()
{
  if (primary_resource() == RESOURCE_MANA)
  {
    action_callback_t* cb = new judgement_of_wisdom_callback_t(this);
    register_attack_result_callback(LANDED_RESULTS, cb);
    register_spell_result_callback(LANDED_RESULTS, cb);
  }
  register_spell_result_callback(1 << RESULT_CRIT, new focus_magic_feedback_callback_t(this));

  unique_gear_t::register_callbacks(this);
  enchant_t::register_callbacks(this);
}

// ---------------------------------------------------------------------------
// Callback registration
// ---------------------------------------------------------------------------

// Appends cb to the list of that resource; the player owns it from now on.
void player_t::register_resource_gain_callback(int resource, action_callback_t* cb)
{
  assert(resource >= 0 && resource < RESOURCE_MAX);
  resource_gain_callbacks[resource].push_back(cb);
}

void player_t::register_resource_loss_callback(int resource, action_callback_t* cb)
{
  assert(resource >= 0 && resource < RESOURCE_MAX);
  resource_loss_callbacks[resource].push_back(cb);
}

// Bit n of the mask stands for result n; a negative mask for all nine.
void player_t::register_attack_result_callback(int result_mask, action_callback_t* cb)
{
  register_result_callback(attack_result_callbacks, result_mask, cb);
}

void player_t::register_spell_result_callback(int result_mask, action_callback_t* cb)
{
  register_result_callback(spell_result_callbacks, result_mask, cb);
}

// The tick, tick-damage and direct-damage lists take cb at their end.
void player_t::register_tick_callback(action_callback_t* cb)
{
  tick_callbacks.push_back(cb);
}

void player_t::register_tick_damage_callback(action_callback_t* cb)
{
  tick_damage_callbacks.push_back(cb);
}

void player_t::register_direct_damage_callback(action_callback_t* cb)
{
  direct_damage_callbacks.push_back(cb);
}

// ---------------------------------------------------------------------------
// Factories and the rest
// ---------------------------------------------------------------------------

// The base player has no pets; classes with pets answer the named one.
pet_t* player_t::create_pet(const std::string&)
{
  return nullptr;
}

// ---------------------------------------------------------------------------
// The action list and the generic actions
// ---------------------------------------------------------------------------

namespace
{
const option_t end_of_options = { nullptr, OPTION_NONE, nullptr };

// Whether stat_gain and stat_loss can apply a statistic type during a fight.
bool changeable_stat(int stat)
{
  if (stat_resource(stat) != RESOURCE_NONE)
    return true;
  if ((stat >= STAT_STRENGTH && stat <= STAT_SPIRIT) || stat == STAT_SPELL_POWER)
    return true;
  for (const stat_field_t& row : stat_fields)
    if (row.stat == stat)
      return true;
  return false;
}

// "cycle": the actions after it become a fixed rotation, run one per choice
// of the cycle, in list order and round again; the rotation never skips an
// action that is not ready.  Its place in the rotation carries over from one
// fight to the next.  Actions that were background already (an item's
// discharge spell, a sequence's steps) stay out of the rotation: they run
// only through the action that owns them.
struct cycle_t : public action_t
{
  action_t* current_action = nullptr;  // null until the first reset
  std::vector<action_t*> rotation;     // set at the first reset
  size_t position = 0;                 // of current_action in the rotation
  action_t* lent = nullptr;            // the rotation action running in the foreground

  explicit cycle_t(player_t* p)
    : action_t(ACTION_GENERIC, "cycle", p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
  {
  }

  // Hides the rotation action lent to the foreground from the player's scan
  // again.  The scan always reaches the cycle before the actions behind it.
  void take_back()
  {
    if (lent)
    {
      lent->background = true;
      lent = nullptr;
    }
  }

  void reset() override
  {
    action_t::reset();
    take_back();
    if (current_action)
      return;
    for (action_t* a = next; a; a = a->next)
      if (!a->background)
        rotation.push_back(a);
    if (rotation.empty())
      quit_run("quillbex: player %s has no actions after 'cycle'\n", player->name());
    for (action_t* a : rotation)
      a->background = true;
    current_action = rotation[0];
  }

  bool ready() override
  {
    take_back();
    return current_action && current_action->ready();
  }

  // A background action neither holds the player nor readies it when done,
  // so the rotation's action runs in the foreground until the next scan.
  void schedule_execute() override
  {
    action_t* a = current_action;
    player->last_foreground_action = a;
    player->lend_foreground(a);
    lent = a;
    a->schedule_execute();
    position = (position + 1) % rotation.size();
    current_action = rotation[position];
  }
};

// "restart_sequence": starts the player's sequences of that name (every
// sequence without a name) over from their first step.  Triggers no global
// cooldown.
struct restart_sequence_t : public action_t
{
  std::string seq_name_str;
  std::vector<action_t*> sequences;  // found at the first reset, when the list is complete
  bool found = false;

  restart_sequence_t(player_t* p, const std::string& options_str)
    : action_t(ACTION_GENERIC, "restart_sequence", p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
  {
    const option_t options[] = { { "name", OPTION_STRING, &seq_name_str }, end_of_options };
    parse_options(options, options_str);
    trigger_gcd = 0;
  }

  void reset() override
  {
    action_t::reset();
    if (found)
      return;
    found = true;
    for (action_t* a = player->action_list; a; a = a->next)
      if (a->type == ACTION_SEQUENCE && (seq_name_str.empty() || seq_name_str == a->name()))
        sequences.push_back(a);
    // a name that matches nothing would restart nothing, silently, all fight long
    if (!seq_name_str.empty() && sequences.empty())
      quit_run("quillbex: Player %s has 'restart_sequence' action for sequence '%s', which it "
               "does not have.\n",
               player->name(), seq_name_str.c_str());
  }

  void execute() override
  {
    for (action_t* s : sequences)
      s->restart();
  }
};

// "restore_mana": fills the player's mana by "mana" (0: to the maximum),
// never past the maximum.  Books nothing and triggers no global cooldown.
struct restore_mana_t : public action_t
{
  double mana = 0;

  restore_mana_t(player_t* p, const std::string& options_str)
    : action_t(ACTION_GENERIC, "restore_mana", p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
  {
    const option_t options[] = { { "mana", OPTION_REAL, &mana }, end_of_options };
    parse_options(options, options_str);
    trigger_gcd = 0;
  }

  void execute() override
  {
    double room = player->resource_max[RESOURCE_MANA] - player->resource_current[RESOURCE_MANA];
    double amount = mana == 0 || mana > room ? room : mana;
    if (amount > 0)
      player->resource_gain(RESOURCE_MANA, amount, player->gains.restore_mana);
  }
};

// "use_item": triggers the use effect of an equipped item: a spell of the
// effect's school, or a statistic gain that ends after the effect's duration.
// Every "use_item" action shares one cooldown group, so using one item puts
// the others on cooldown too.
struct use_item_t : public action_t
{
  // Deals a use effect's damage, booked under the item's name.
  struct discharge_spell_t : public spell_t
  {
    discharge_spell_t(const item_t* item, player_t* p)
      : spell_t(item->name(), p, RESOURCE_NONE, item->use.school, TREE_NONE)
    {
      base_dd_min = base_dd_max = item->use.amount;
      may_crit = true;
      background = true;
      base_spell_power_multiplier = 0;
      trigger_gcd = 0;
      reset();
    }
  };

  // Ends a statistic gain.  Named after the item and kept by nobody: the
  // item's cooldown keeps two from overlapping.
  static void expire(expiration_t& e)
  {
    const item_t* item = static_cast<const item_t*>(e.source);
    e.player->aura_loss(item->name(), 0);
    e.player->stat_loss(item->use.stat, item->use.amount);
  }

  item_t* item = nullptr;
  action_t* discharge_spell = nullptr;  // in the player's list; the player deletes it
  proc_t* proc = nullptr;

  use_item_t(player_t* p, const std::string& options_str)
    : action_t(ACTION_GENERIC, "use_item", p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
  {
    std::string item_name;
    find_item(options_str, item_name);
    const item_t::use_t& use = item->use;
    if (use.school != SCHOOL_NONE)
      discharge_spell = new discharge_spell_t(item, p);
    proc = p->get_proc(item_name);
    cooldown = use.cooldown;
    trigger_gcd = 0;
  }

  // Reads "name=" and finds the equipped item with a use effect a fight can
  // apply; anything else ends the run here rather than in the fight.
  void find_item(const std::string& options_str, std::string& item_name)
  {
    const option_t options[] = { { "name", OPTION_STRING, &item_name }, end_of_options };
    parse_options(options, options_str);

    if (item_name.empty())
      quit_run("quillbex: Player %s has 'use_item' action with no 'name=' option.\n",
               player->name());
    item = player->find_item(item_name);
    if (!item)
      quit_run("quillbex: Player %s attempting 'use_item' action with item '%s' which is not "
               "currently equipped.\n",
               player->name(), item_name.c_str());
    const item_t::use_t& use = item->use;
    if (use.stat == STAT_NONE && use.school == SCHOOL_NONE)
      quit_run("quillbex: Player %s attempting 'use_item' action with item '%s' which has no "
               "'use=' encoding.\n",
               player->name(), item_name.c_str());
    // without a cooldown the use would be ready again at once, for ever, at
    // one instant of the fight
    if (!(use.cooldown > 0))
      quit_run("quillbex: Player %s attempting 'use_item' action with item '%s' whose 'use=' "
               "effect has no cooldown.\n",
               player->name(), item_name.c_str());
    if (use.school == SCHOOL_NONE && !changeable_stat(use.stat))
      quit_run("quillbex: Player %s attempting 'use_item' action with item '%s' whose 'use=' "
               "effect names statistic '%s', which a fight cannot change.\n",
               player->name(), item_name.c_str(), util_t::stat_type_string(use.stat));
  }

  void execute() override
  {
    proc->occur();
    if (discharge_spell)
    {
      discharge_spell->execute();
    }
    else
    {
      log_performs();
      player->aura_gain(item->name(), 0);
      player->stat_gain(item->use.stat, item->use.amount);
      if (item->use.duration != 0)
        new (sim)
          expiration_t(sim, player, item->name(), item->use.duration, expire, nullptr, 0, item);
    }
    update_ready();
  }
};

// "wait": holds the player until the first cooldown or effect of its other
// actions runs out, "sec" seconds at most.  The wait computed by one
// execution is the global cooldown of the next one, so its waiting is booked
// when computed and held from the next scheduling on.
struct wait_until_ready_t : public action_t
{
  double sec = 1.0;

  wait_until_ready_t(player_t* p, const std::string& options_str)
    : action_t(ACTION_GENERIC, "wait", p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
  {
    const option_t options[] = { { "sec", OPTION_REAL, &sec }, end_of_options };
    parse_options(options, options_str);
  }

  // Each fight's first wait holds the player for no time, as the very first
  // one does, instead of for the last wait of the fight before.
  void reset() override
  {
    action_t::reset();
    trigger_gcd = 0;
  }

  void schedule_execute() override
  {
    if (trigger_gcd > 0)
      player->start_booked_wait(gcd());
    action_t::schedule_execute();
  }

  void execute() override
  {
    double now = sim->current_time;
    double w = sec;
    for (action_t* a = player->action_list; a; a = a->next)
    {
      if (a->background)
        continue;
      if (a->cooldown_ready > now && a->cooldown_ready - now < w)
        w = a->cooldown_ready - now;
      // negative when the cast would end after the effect runs out
      if (a->duration_ready > now && a->duration_ready - (now + a->execute_time()) < w)
        w = a->duration_ready - (now + a->execute_time());
    }
    trigger_gcd = w;
    // a wait that holds the player for no time waits for none
    if (w > 0)
      player->book_waiting(w, false);
  }
};

struct generic_action_t
{
  const char* keyword;
  action_t* (*create)(player_t* p, const std::string& options_str);
};

// Compared exactly, in this order.
const generic_action_t generic_actions[] = {
  { "cycle", [](player_t* p, const std::string&) -> action_t* { return new cycle_t(p); } },
  { "restart_sequence",
    [](player_t* p, const std::string& o) -> action_t* { return new restart_sequence_t(p, o); } },
  { "restore_mana",
    [](player_t* p, const std::string& o) -> action_t* { return new restore_mana_t(p, o); } },
  { "use_item",
    [](player_t* p, const std::string& o) -> action_t* { return new use_item_t(p, o); } },
  { "wait",
    [](player_t* p, const std::string& o) -> action_t* { return new wait_until_ready_t(p, o); } },
};
}  // namespace

// Builds one action per "/" entry of "actions", in order, through the
// (class) factory: a name, then after the first "," or ":" its options.  An
// entry nobody knows ends the run.  Then "skip_actions" makes the first
// action of each name it lists background; a name of no action is said and
// otherwise ignored.
void player_t::init_actions()
{
  if (!action_list_str.empty())
  {
    if (sim->debug)
    {
      if (action_list_default)
        log_t::output(sim, "Player %s using default actions", name());
      log_t::output(sim, "Player %s: action_list_str=%s", name(), action_list_str.c_str());
    }
    std::vector<std::string> entries;
    util_t::string_split(entries, action_list_str, "/");
    for (const std::string& entry : entries)
    {
      size_t cut = entry.find_first_of(",:");
      std::string action_name = entry.substr(0, cut);
      std::string options = cut == std::string::npos ? std::string() : entry.substr(cut + 1);
      if (!build_action(action_name, options))
        quit_unknown_action(this, action_name);
    }
  }

  if (!action_list_skip.empty())
  {
    if (sim->debug)
      log_t::output(sim, "Player %s: action_list_skip=%s", name(), action_list_skip.c_str());
    std::vector<std::string> skips;
    util_t::string_split(skips, action_list_skip, "/");
    for (const std::string& skip : skips)
    {
      if (action_t* a = find_action(skip))
        a->background = true;
      else
        sim_t::warning(sim,
                       "quillbex: Player %s has skip_actions=%s, but '%s' names no action of its "
                       "action list.\n",
                       name(), action_list_skip.c_str(), skip.c_str());
    }
  }
}

action_list_builder_t::action_list_builder_t(player_t* p) : player(p), list(p->action_list_str)
{
  p->action_list_default = 1;
}

action_list_builder_t& action_list_builder_t::add(const char* entries)
{
  if (!list.empty())
    list += '/';
  list += entries;
  return *this;
}

action_list_builder_t& action_list_builder_t::add_if(bool when, const char* entries)
{
  return when ? add(entries) : *this;
}

action_list_builder_t& action_list_builder_t::add_either(bool when, const char* entries,
                                                         const char* otherwise)
{
  return add(when ? entries : otherwise);
}

// An item's use effect is a statistic it grants or a school it strikes with.
action_list_builder_t& action_list_builder_t::add_item_uses()
{
  for (const item_t& item : player->items)
    if (item.use.stat != STAT_NONE || item.use.school != SCHOOL_NONE)
      add((std::string("use_item,name=") + item.name()).c_str());
  return *this;
}

bool action_list_builder_t::has_rank(const rank_t* ranks) const
{
  return player->level >= lowest_rank_level(ranks);
}

action_t* player_t::build_action(const std::string& action_name, const std::string& options_str)
{
  action_t* a = create_action(action_name, options_str);
  if (a && !options_str.empty() && !a->options_read)
    sim_t::warning(sim,
                   "quillbex: Player %s has '%s' action that reads no options; '%s' is "
                   "ignored.\n",
                   name(), action_name.c_str(), options_str.c_str());
  return a;
}

// The generic actions by keyword, then the consumables; null for a name
// neither knows.
action_t* player_t::create_action(const std::string& action_name, const std::string& options_str)
{
  for (const generic_action_t& g : generic_actions)
    if (action_name == g.keyword)
      return g.create(this, options_str);
  return consumable_t::create_action(this, action_name, options_str);
}

// The pets built with the player, in the order they were built (the list
// holds the latest first).
void player_t::list_names(name_list_t& names)
{
  size_t first = names.pets.size();
  for (pet_t* pet = pet_list; pet; pet = pet->next_pet)
    names.pets.insert(names.pets.begin() + first, pet->name_str);
}

void player_t::list_generic_actions(name_list_t& names)
{
  list_keywords(names, generic_actions);
}
