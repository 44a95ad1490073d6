// The player base: identity and the player list, the class factory, the
// initialisation chain, the iteration hooks, resources and regeneration,
// composite statistics, statistic changes and callback registration.
#include "quillbex.hpp"

#include <cmath>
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
  { 450, 50, 32 }, { 375, 30, 20 }, { 300, 10, 12 },
  { 225, 7, 9 },   { 150, 5, 6 },   { 75, 3, 3 },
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
  double player_t::*current;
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
  { STAT_CRIT_RATING, &player_t::initial_spell_crit, &player_t::spell_crit,
    &rating_t::spell_crit },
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
    p->*(initial ? row.initial : row.current) += value;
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
  { STAT_STRENGTH, true, false },
  { STAT_AGILITY, true, false },
  { STAT_INTELLECT, false, true },
  { STAT_SPIRIT, false, true },
  { STAT_SPELL_POWER, false, true },
  { STAT_ATTACK_POWER, true, false },
  { STAT_EXPERTISE_RATING, true, false },
  { STAT_ARMOR_PENETRATION_RATING, true, false },
  { STAT_HIT_RATING, true, true },
  { STAT_CRIT_RATING, true, true },
  { STAT_HASTE_RATING, true, true },
  { STAT_WEAPON_DPS, true, false },
};

// What the raid switches write into every player's buff record at combat
// begin; a switch that is off leaves the reset value 0.
struct raid_buff_int_t
{
  int sim_t::*raid_switch;
  int player_t::buffs_t::*buff;
  int value;
};

struct raid_buff_real_t
{
  int sim_t::*raid_switch;
  double player_t::buffs_t::*buff;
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
  armor_snapshot_event_t(sim_t* sim, player_t* p, double delay)
    : event_t(sim, p, "Armor Snapshot")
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
  delete_list(action_list);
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
      printf("quillbex: Player %s has multiple %s equipped.\n", name(), piece.c_str());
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

// The race named by "race"; an unknown name leaves the race as it was.
void player_t::init_race()
{
  for (int r = RACE_NONE; r < RACE_MAX; r++)
    if (race_str == util_t::race_type_string(r))
    {
      race = r;
      return;
    }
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
  initial_spell_hit = stats.hit_rating / rating.spell_hit + base_spell_hit +
                      (sim->heroic_presence ? 0.01 : 0.0);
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
  stats.armor_penetration_rating = gear.armor_penetration_rating +
                                   enchant.armor_penetration_rating;

  initial_attack_power = base_attack_power + stats.attack_power;
  initial_attack_hit = stats.hit_rating / rating.attack_hit + base_attack_hit;
  initial_attack_crit = stats.crit_rating / rating.attack_crit + base_attack_crit;
  initial_attack_expertise = stats.expertise_rating / rating.expertise + base_attack_expertise;
  initial_attack_penetration = stats.armor_penetration_rating / rating.armor_penetration +
                               base_attack_penetration;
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
// ends the run.
void player_t::init_professions()
{
  if (professions_str.empty())
    return;

  std::vector<std::string> pieces;
  util_t::string_split(pieces, professions_str, ",/");
  for (const std::string& piece : pieces)
  {
    std::string prof_name;
    int skill = 0;
    int prof = PROFESSION_MAX;
    if (util_t::string_split(piece, "=", "S i", &prof_name, &skill) == 2)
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
    // twice the fight, or twice 600 s when the fight lasts until the target dies
    int seconds = sim->max_time > 0 ? (int)sim->max_time : 600;
    timeline_resource.assign(seconds > 0 ? 2 * (size_t)seconds : 1, 0.0);
  }
}

// The action list is built from "actions" once actions exist.
void player_t::init_actions() {}

// Clears the run's resource totals and makes one dps entry per iteration.
void player_t::init_stats()
{
  for (int i = 0; i < RESOURCE_MAX; i++)
    resource_gained[i] = resource_lost[i] = 0;
  iteration_dps.assign(sim->iterations > 0 ? sim->iterations : 0, 0.0);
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

  last_foreground_action = nullptr;
  executing = nullptr;
  channeling = nullptr;
  readying = nullptr;
  last_action_time = 0;
  iteration_dmg = 0;
  elixir_battle = elixir_guardian = flask = food = 0;
  in_combat = false;
  for (weapon_t* w : { &main_hand_weapon, &off_hand_weapon, &ranged_weapon })
  {
    w->buff_type = WEAPON_BUFF_NONE;
    w->buff_bonus = 0;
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

  stunned = 0;
  moving = 0;
  // a player that sits the fight out is left out of the reports
  if (sleeping)
    quiet = 1;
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
    new (sim) armor_snapshot_event_t(sim, this,
                                     sim->current_iteration % sim->armor_update_interval);
  }
}

// Closes the iteration of a player that acted: its fight time, its pets'
// damage added to its own, and the iteration's damage per second.
void player_t::combat_end()
{
  if (sim->debug)
    log_t::output(sim, "Combat ends for player %s", name());

  if (last_action_time > 0)
  {
    total_seconds += last_action_time;
    for (pet_t* pet = pet_list; pet; pet = pet->next_pet)
      iteration_dmg += pet->iteration_dmg;
    assert(sim->current_iteration >= 0 && (size_t)sim->current_iteration < iteration_dps.size());
    iteration_dps[sim->current_iteration] = iteration_dmg / last_action_time;
  }
}

// ---------------------------------------------------------------------------
// Resources and regeneration
// ---------------------------------------------------------------------------

// Adds up to the room left under the maximum and books the offer; answers
// what was added.  A gain into a resource already past its maximum adds
// nothing and books the negative room.  A sleeping player gains nothing.
double player_t::resource_gain(int resource, double amount, gain_t* source, action_t* action)
{
  assert(resource >= 0 && resource < RESOURCE_MAX);
  if (sleeping)
    return 0;

  double room = resource_max[resource] - resource_current[resource];
  double actual = amount > room ? room : amount;
  if (actual > 0)
    resource_current[resource] += actual;

  resource_gained[resource] += actual;
  if (source)
  {
    source->actual += actual;
    source->overflow += amount - actual;
  }

  if (action)
    trigger_callbacks(resource_gain_callbacks[resource], action);

  if (sim->log)
  {
    log_t::output(sim, "%s gains %.0f (%.0f) %s from %s (%.0f)", name(), actual, amount,
                  util_t::resource_type_string(resource),
                  source ? source->name.c_str() : "unknown", resource_current[resource]);
    if (amount != 0 && source)
      log_t::resource_gain_event(this, resource, amount, actual, source);
  }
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
      resource_gain(RESOURCE_ENERGY, periodicity * energy_regen_per_second, gains.energy_regen);
    }
    else if (r == RESOURCE_FOCUS)
    {
      resource_gain(RESOURCE_FOCUS, periodicity * focus_regen_per_second, gains.focus_regen);
    }
    else if (r == RESOURCE_MANA)
    {
      double spirit_regen = periodicity * std::sqrt(intellect()) * spirit() * mana_regen_base;

      if (buffs.innervate != 0)
        resource_gain(RESOURCE_MANA, buffs.innervate * periodicity, gains.innervate);
      if (buffs.glyph_of_innervate != 0)
        resource_gain(RESOURCE_MANA, buffs.glyph_of_innervate * periodicity,
                      gains.glyph_of_innervate);

      // the five-second rule: casting keeps only part of spirit regeneration
      if (recent_cast() && mana_regen_while_casting < 1)
        spirit_regen *= mana_regen_while_casting;
      resource_gain(RESOURCE_MANA, spirit_regen, gains.spirit_intellect_regen);

      resource_gain(RESOURCE_MANA, (intellect() * mp5_per_intellect + mp5) * periodicity / 5,
                    gains.mp5_regen);

      // With targeted Replenishment the providers' ticks pay the mana instead.
      if (sim->replenishment || (buffs.replenishment != 0 && sim->replenishment_targets <= 0))
        resource_gain(RESOURCE_MANA,
                      periodicity * resource_max[RESOURCE_MANA] * replenishment_rate(sim),
                      gains.replenishment);
      if (uptimes.replenishment)
        uptimes.replenishment->update(buffs.replenishment != 0);

      // Blessing of Wisdom and Mana Spring do not stack; the spring's value is
      // paid at half per second, the blessing's at a fifth.
      if (buffs.blessing_of_wisdom >= buffs.mana_spring)
        resource_gain(RESOURCE_MANA, buffs.blessing_of_wisdom * periodicity / 5,
                      gains.blessing_of_wisdom);
      else if (buffs.mana_spring > 0)
        resource_gain(RESOURCE_MANA, buffs.mana_spring * periodicity * 0.5, gains.mana_spring);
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
  double shout = buffs.battle_shout > buffs.blessing_of_might ? buffs.battle_shout
                                                              : buffs.blessing_of_might;
  return attack_power + strength() * attack_power_per_strength +
         agility() * attack_power_per_agility + shout;
}

// Leader of the Pack and Rampage give one 5% between them; guardians get
// neither.
double player_t::composite_attack_crit() const
{
  double crit = agility() * attack_crit_per_agility + attack_crit;
  if (type != PLAYER_GUARDIAN && (sim->auras.leader_of_the_pack || buffs.rampage))
    crit += 0.05;
  return crit;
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
  sp += intellect() * spell_power_per_intellect + spirit() * spell_power_per_spirit;

  if (type == PLAYER_GUARDIAN)
    return sp;
  double raid = 0;
  for (double v : { buffs.totem_of_wrath, buffs.flametongue_totem, buffs.demonic_pact })
    if (v > raid)
      raid = v;
  return sp + raid;
}

// Focus Magic adds 3%; Elemental Oath and Moonkin Aura one 5% between them.
double player_t::composite_spell_crit() const
{
  double crit = intellect() * spell_crit_per_intellect + spell_crit;
  if (type != PLAYER_GUARDIAN)
  {
    if (buffs.focus_magic)
      crit += 0.03;
    if (buffs.elemental_oath || sim->auras.moonkin_aura)
      crit += 0.05;
  }
  return crit;
}

// Trueshot Aura and Abomination's Might (10%) replace Unleashed Rage (its
// percent) rather than stack with it.
double player_t::composite_attack_power_multiplier() const
{
  if (sim->auras.trueshot_aura || buffs.abominations_might)
    return attack_power_multiplier * 1.1;
  return attack_power_multiplier * (1.0 + buffs.unleashed_rage / 100.0);
}

// Blessing of Kings raises every attribute by 10%.
double player_t::composite_attribute_multiplier(int attr) const
{
  assert(attr >= 0 && attr < ATTRIBUTE_MAX);
  double m = attribute_multiplier[attr];
  if (buffs.blessing_of_kings)
    m *= 1.1;
  return m;
}

// Each attribute: the current value plus the raid buffs that add to it,
// times the attribute's multiplier (Kings included).
double player_t::strength() const
{
  return (attribute[ATTR_STRENGTH] + buffs.mark_of_the_wild + buffs.strength_of_earth) *
         composite_attribute_multiplier(ATTR_STRENGTH);
}

double player_t::agility() const
{
  return (attribute[ATTR_AGILITY] + buffs.mark_of_the_wild + buffs.strength_of_earth) *
         composite_attribute_multiplier(ATTR_AGILITY);
}

double player_t::stamina() const
{
  return (attribute[ATTR_STAMINA] + buffs.mark_of_the_wild + buffs.fortitude) *
         composite_attribute_multiplier(ATTR_STAMINA);
}

double player_t::intellect() const
{
  return (attribute[ATTR_INTELLECT] + buffs.mark_of_the_wild + buffs.arcane_brilliance) *
         composite_attribute_multiplier(ATTR_INTELLECT);
}

double player_t::spirit() const
{
  return (attribute[ATTR_SPIRIT] + buffs.mark_of_the_wild + buffs.divine_spirit) *
         composite_attribute_multiplier(ATTR_SPIRIT);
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

// ---------------------------------------------------------------------------
// Action flow (readiness and choice arrive with the action list)
// ---------------------------------------------------------------------------

// Stopping casts comes with readiness and the action list.
void player_t::interrupt() {}

// Posts the player's one pending ready event.
void player_t::schedule_ready(double delta, bool)
{
  if (readying)
    return;
  readying = new (sim) player_ready_event_t(sim, this, delta);
}

// Chooses no action until the action list exists.
action_t* player_t::execute_action()
{
  return nullptr;
}

// ---------------------------------------------------------------------------
// Callback registration
// ---------------------------------------------------------------------------

// Registers the callbacks of the player's special items, then of its enchants.
void player_t::register_callbacks()
{
  unique_gear_t::register_callbacks(this);
  enchant_t::register_callbacks(this);
}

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

// The consumables; the generic actions join them with the action list.
action_t* player_t::create_action(const std::string& action_name, const std::string& options_str)
{
  return consumable_t::create_action(this, action_name, options_str);
}

// The base player has no pets; classes with pets answer the named one.
pet_t* player_t::create_pet(const std::string&)
{
  return nullptr;
}

// Replenishment from this provider comes with the action model.
void player_t::trigger_replenishment() {}

// The base player knows no condition terms of its own.
act_expression_t* player_t::create_expression(action_t*, const std::string&, const std::string&,
                                              const std::string&, int)
{
  return nullptr;
}
