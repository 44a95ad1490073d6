// The player base: identity, the player list, the initialisation chain,
// the iteration hooks, resources and composite statistics.
#include "quillbex.hpp"

// Appends the player to its simulation's list; the simulation owns it.
player_t::player_t(sim_t* s, int t, const std::string& n) : sim(s), name_str(n), type(t)
{
  index = ++sim->num_players;
  player_t** last = &sim->player_list;
  while (*last)
    last = &(*last)->next;
  *last = this;
}

player_t::~player_t()
{
  while (uptime_t* u = uptime_list)
  {
    uptime_list = u->next;
    delete u;
  }
}

// The combat-log unit text, built on first use unless the "id" option set it.
const char* player_t::id()
{
  if (id_str.empty())
    id_str = string_printf("0x0100000002%06X,\"%s\",0x511", index, name_str.c_str());
  return id_str.c_str();
}

void player_t::init()
{
  uptimes.moving = get_uptime("moving");
  uptimes.stunned = get_uptime("stunned");
}

void player_t::init_items() {}
void player_t::init_core() {}
void player_t::init_race() {}
void player_t::init_spell() {}
void player_t::init_attack() {}
void player_t::init_defense() {}
void player_t::init_weapon(weapon_t*) {}
void player_t::init_unique_gear() {}
void player_t::init_enchant() {}
void player_t::init_resources(bool) {}
void player_t::init_consumables() {}
void player_t::init_professions() {}
void player_t::init_actions() {}
void player_t::init_rating() {}
void player_t::init_scaling() {}
void player_t::init_gains() {}
void player_t::init_procs() {}
void player_t::init_uptimes() {}
void player_t::init_rng() {}
void player_t::init_stats() {}

void player_t::reset()
{
  readying = nullptr;
  executing = nullptr;
  channeling = nullptr;
  last_action_time = 0;
  stunned = 0;
  moving = 0;
  buffs = {};
}

void player_t::combat_begin() {}

// Closes the iteration: a player that took part adds its fight time.
void player_t::combat_end()
{
  if (last_action_time > 0)
    total_seconds += last_action_time;
}

double player_t::composite_attack_power() const { return attack_power; }
double player_t::composite_attack_crit() const { return attack_crit; }
double player_t::composite_armor() const { return armor; }
double player_t::composite_spell_power(int school) const { return spell_power[school]; }
double player_t::composite_spell_crit() const { return spell_crit; }
double player_t::composite_attack_power_multiplier() const { return attack_power_multiplier; }
double player_t::composite_attribute_multiplier(int attr) const { return attribute_multiplier[attr]; }
double player_t::strength() const { return attribute[ATTR_STRENGTH]; }
double player_t::agility() const { return attribute[ATTR_AGILITY]; }
double player_t::stamina() const { return attribute[ATTR_STAMINA]; }
double player_t::intellect() const { return attribute[ATTR_INTELLECT]; }
double player_t::spirit() const { return attribute[ATTR_SPIRIT]; }

void player_t::interrupt() {}
void player_t::clear_debuffs() {}

// Posts the player's one pending ready event.
void player_t::schedule_ready(double delta, bool)
{
  if (readying)
    return;
  readying = new (sim) player_ready_event_t(sim, this, delta);
}

action_t* player_t::execute_action()
{
  return nullptr;
}

void player_t::regen(double) {}
double player_t::resource_gain(int, double, gain_t*, action_t*) { return 0; }
double player_t::resource_loss(int, double, action_t*) { return 0; }
bool player_t::resource_available(int, double) const { return true; }
void player_t::stat_gain(int, double) {}
void player_t::stat_loss(int, double) {}
void player_t::summon_pet(const char*) {}
void player_t::dismiss_pet(const char*) {}
void player_t::register_callbacks() {}
void player_t::register_resource_gain_callback(int, action_callback_t*) {}
void player_t::register_resource_loss_callback(int, action_callback_t*) {}
void player_t::register_attack_result_callback(int, action_callback_t*) {}
void player_t::register_spell_result_callback(int, action_callback_t*) {}
void player_t::register_tick_callback(action_callback_t*) {}
void player_t::register_tick_damage_callback(action_callback_t*) {}
void player_t::register_direct_damage_callback(action_callback_t*) {}

bool player_t::get_talent_trees(std::vector<int*>&, std::vector<int*>&, std::vector<int*>&,
                                const talent_translation_t[][3])
{
  return false;
}
bool player_t::get_talent_trees(std::vector<int*>&, std::vector<int*>&, std::vector<int*>&)
{
  return false;
}
bool player_t::parse_talents(std::vector<int*>&, const std::string&) { return false; }
bool player_t::parse_talents(const std::string&) { return false; }
bool player_t::parse_talents_mmo(const std::string&) { return false; }
bool player_t::parse_talents_wowhead(const std::string&) { return false; }
bool player_t::parse_talents(const std::string&, int) { return false; }

std::vector<option_t>& player_t::get_options()
{
  return options;
}

bool player_t::save(FILE*)
{
  return true;
}

action_t* player_t::create_action(const std::string&, const std::string&) { return nullptr; }
pet_t* player_t::create_pet(const std::string&) { return nullptr; }

pet_t* player_t::find_pet(const std::string& pet_name)
{
  for (pet_t* p = pet_list; p; p = p->next_pet)
    if (p->name_str == pet_name)
      return p;
  return nullptr;
}

void player_t::trigger_replenishment() {}
act_expression_t* player_t::create_expression(action_t*, const std::string&, const std::string&,
                                              const std::string&, int)
{
  return nullptr;
}

bool player_t::recent_cast() const { return last_cast > 0 && last_cast + 5 > sim->current_time; }
void player_t::recalculate_haste() {}

void player_t::aura_gain(const char* aura_name, int aura_id)
{
  if (sim->log)
    log_t::output(sim, "%s gains %s", name(), aura_name);
  log_t::aura_gain_event(this, aura_name, aura_id);
}

void player_t::aura_loss(const char* aura_name, int aura_id)
{
  if (sim->log)
    log_t::output(sim, "%s loses %s", name(), aura_name);
  log_t::aura_loss_event(this, aura_name, aura_id);
}

item_t* player_t::find_item(const std::string&) { return nullptr; }
gain_t* player_t::get_gain(const std::string&) { return nullptr; }
proc_t* player_t::get_proc(const std::string&) { return nullptr; }
stats_t* player_t::get_stats(const std::string&) { return nullptr; }
rng_t* player_t::get_rng(const std::string&, int) { return sim->rng; }

uptime_t* player_t::get_uptime(const std::string& uptime_name)
{
  return find_or_insert_uptime(uptime_list, uptime_name);
}

pet_t* player_t::cast_pet()
{
  assert(is_pet());
  return static_cast<pet_t*>(this);
}

// The class modules arrive one by one; until a class is built its keyword
// creates nothing, and the option parser reports the pair.
player_t* player_t::create(sim_t*, const std::string&, const std::string&)
{
  return nullptr;
}
