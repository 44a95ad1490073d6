// The player base: identity, the player list, readiness and the iteration
// hooks every class and pet shares.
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

std::vector<option_t>& player_t::get_options()
{
  return options;
}

bool player_t::save(FILE*)
{
  return true;
}

pet_t* player_t::find_pet(const std::string& pet_name)
{
  for (pet_t* p = pet_list; p; p = p->next_pet)
    if (p->name_str == pet_name)
      return p;
  return nullptr;
}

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

pet_t* player_t::cast_pet()
{
  assert(is_pet());
  return static_cast<pet_t*>(this);
}

uptime_t* player_t::get_uptime(const std::string& uptime_name)
{
  return find_or_insert_uptime(uptime_list, uptime_name);
}

// The class modules arrive one by one; until a class is built its keyword
// creates nothing, and the option parser reports the pair.
player_t* player_t::create(sim_t*, const std::string&, const std::string&)
{
  return nullptr;
}
