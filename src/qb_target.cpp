// The target: the one enemy of every fight.  Its defences and identity, the
// health it has (given, or estimated from the first fights), the damage it
// takes, the raid debuffs on it and the Bloodlust check that gives the raid
// its Bloodlust once per fight.
#include "quillbex.hpp"

#include <algorithm>
#include <cmath>

namespace
{
// Armour of a raid boss when "target_armor" is not given.
constexpr int DEFAULT_ARMOR = 10643;

// The time to die while no damage rate is known yet (nothing dealt, or all of
// it dealt at the very first instant): as far from death as any fight can
// be, yet finite, so that comparisons hold, arithmetic stays sound and
// nothing prints "inf" or "nan".
constexpr double UNKNOWN_TIME_TO_DIE = 1.0e9;

// The health estimate's correction never more than halves or adds half.
constexpr double MIN_HEALTH_FACTOR = 0.5;
constexpr double MAX_HEALTH_FACTOR = 1.5;

// Raid switches that put a debuff of the same name on the target, with the
// value the raid's debuff carries.  Hunter's Mark depends on the patch and
// is set apart.
struct int_debuff_row_t
{
  int sim_t::*raid_switch;
  int target_t::debuff_t::*debuff;
  int value;
};

struct real_debuff_row_t
{
  int sim_t::*raid_switch;
  double target_t::debuff_t::*debuff;
  double value;
};

using debuff_t = target_t::debuff_t;

const int_debuff_row_t int_debuffs[] = {
  { &sim_t::bleeding, &debuff_t::bleeding, 1 },
  { &sim_t::blood_frenzy, &debuff_t::blood_frenzy, 1 },
  { &sim_t::crypt_fever, &debuff_t::crypt_fever, 1 },
  { &sim_t::curse_of_elements, &debuff_t::curse_of_elements, 13 },  // percent
  { &sim_t::earth_and_moon, &debuff_t::earth_and_moon, 13 },        // percent
  { &sim_t::improved_scorch, &debuff_t::improved_scorch, 5 },       // stacks
  { &sim_t::improved_shadow_bolt, &debuff_t::improved_shadow_bolt, 5 },
  { &sim_t::judgement_of_wisdom, &debuff_t::judgement_of_wisdom, 1 },
  { &sim_t::mangle, &debuff_t::mangle, 1 },
  { &sim_t::master_poisoner, &debuff_t::master_poisoner, 1 },
  { &sim_t::misery, &debuff_t::misery, 3 },  // spell hit percent
  // the raid's Misery counts as one effect holding it
  { &sim_t::misery, &debuff_t::misery_stack, 1 },
  { &sim_t::poisoned, &debuff_t::poisoned, 1 },
  { &sim_t::savage_combat, &debuff_t::savage_combat, 1 },
  { &sim_t::snare, &debuff_t::snare, 1 },
  { &sim_t::thunder_clap, &debuff_t::thunder_clap, 1 },
  { &sim_t::totem_of_wrath, &debuff_t::totem_of_wrath, 1 },
  { &sim_t::trauma, &debuff_t::trauma, 1 },
  { &sim_t::winters_chill, &debuff_t::winters_chill, 5 },  // stacks
};

const real_debuff_row_t real_debuffs[] = {
  { &sim_t::faerie_fire, &debuff_t::faerie_fire, 0.05 },   // armour fraction
  { &sim_t::sunder_armor, &debuff_t::sunder_armor, 0.2 },  // armour fraction
};

// The target's up-time records, in the order the report lists them.
const struct
{
  const char* name;
  uptime_t* target_t::uptimes_t::*slot;
} uptime_rows[] = {
  { "blood_frenzy", &target_t::uptimes_t::blood_frenzy },
  { "improved_scorch", &target_t::uptimes_t::improved_scorch },
  { "improved_shadow_bolt", &target_t::uptimes_t::improved_shadow_bolt },
  { "invulnerable", &target_t::uptimes_t::invulnerable },
  { "mangle", &target_t::uptimes_t::mangle },
  { "master_poisoner", &target_t::uptimes_t::master_poisoner },
  { "savage_combat", &target_t::uptimes_t::savage_combat },
  { "trauma", &target_t::uptimes_t::trauma },
  { "totem_of_wrath", &target_t::uptimes_t::totem_of_wrath },
  { "vulnerable", &target_t::uptimes_t::vulnerable },
  { "winters_chill", &target_t::uptimes_t::winters_chill },
  { "winters_grasp", &target_t::uptimes_t::winters_grasp },
};

// Bloodlust lasts 40 s and cannot be taken again for 10 minutes.
constexpr double BLOODLUST_DURATION = 40;
constexpr double BLOODLUST_COOLDOWN = 600;

// Ends the raid's Bloodlust for everyone who still has it.
struct bloodlust_proc_t : public event_t
{
  explicit bloodlust_proc_t(sim_t* sim) : event_t(sim, nullptr, "Bloodlust Proc")
  {
    sim->add_event(this, BLOODLUST_DURATION);
  }

  void execute() override
  {
    for (player_t* p = sim->player_list; p; p = p->next)
    {
      if (p->buffs.bloodlust > 0)
      {
        p->aura_loss("Bloodlust", 0);
        p->buffs.bloodlust = 0;
      }
    }
  }
};

// Once a second, decides whether the raid uses its Bloodlust now: early when
// asked for, else when the target is nearly dead or about to die.  It stops
// re-posting itself once it fired, so Bloodlust comes at most once a fight.
struct bloodlust_check_t : public event_t
{
  explicit bloodlust_check_t(sim_t* sim) : event_t(sim, nullptr, "Bloodlust Check")
  {
    sim->add_event(this, 1.0);
  }

  void execute() override
  {
    target_t* t = sim->target;
    if (t->bloodlust_due())
      t->start_bloodlust();
    // The fight loop runs a counted check before the event it took next, so
    // nothing that check posts may be due first: the regeneration event,
    // never a period away, always comes before the Bloodlust it starts ends.
    else if (sim->reuse.skip_idle && sim->regen_periodicity < BLOODLUST_DURATION)
      t->count_bloodlust_checks();
    else
      new (sim) bloodlust_check_t(sim);
  }
};
}  // namespace

// ---------------------------------------------------------------------------
// Construction and options
// ---------------------------------------------------------------------------

// Every default lives with the field; debuffs, slots and counters start at 0.
target_t::target_t(sim_t* s) : sim(s) {}

// The target owns its up-time records.
target_t::~target_t()
{
  while (uptime_t* u = uptime_list)
  {
    uptime_list = u->next;
    delete u;
  }
}

// Appends the target's fourteen rows, addressed into this target.
void target_t::get_options(std::vector<option_t>& options)
{
  const option_t target_options[] = {
    { "target_name", OPTION_STRING, &name },
    { "target_race", OPTION_STRING, &race_str },
    // a boss is at most three levels above the highest player level
    { "target_level", OPTION_INT, &level, 1, 83 },
    { "target_health", OPTION_REAL, &initial_health, 0 },
    { "target_id", OPTION_STRING, &id_str },
    { "target_resist_holy", OPTION_INT, &resistance[SCHOOL_HOLY] },
    { "target_resist_shadow", OPTION_INT, &resistance[SCHOOL_SHADOW] },
    { "target_resist_arcane", OPTION_INT, &resistance[SCHOOL_ARCANE] },
    { "target_resist_frost", OPTION_INT, &resistance[SCHOOL_FROST] },
    { "target_resist_fire", OPTION_INT, &resistance[SCHOOL_FIRE] },
    { "target_resist_nature", OPTION_INT, &resistance[SCHOOL_NATURE] },
    { "target_armor", OPTION_INT, &initial_armor },
    { "target_shield", OPTION_INT, &shield },
    { "target_block", OPTION_INT, &block },
    { nullptr, OPTION_END, nullptr },
  };
  option_t::copy(options, target_options);
}

// ---------------------------------------------------------------------------
// Initialisation and the fight's lifecycle
// ---------------------------------------------------------------------------

// Once, after the options: applies the default armour, decodes the race
// (an unknown race name ends the run) and creates the up-time records.  A
// negative level ends the run too: no level difference could be worked out.
void target_t::init()
{
  if (level < 0)
    quit_run("quillbex: The target has level %d; a level cannot be negative.\n", level);
  if (initial_armor < 0)
    initial_armor = DEFAULT_ARMOR;

  if (!race_str.empty())
  {
    int code = 0;
    while (code < RACE_MAX && race_str != util_t::race_type_string(code))
      code++;
    if (code == RACE_MAX)
      quit_run("quillbex: '%s' is not a valid value for 'target_race'\n", race_str.c_str());
    race = code;
  }

  for (const auto& row : uptime_rows)
    uptimes.*row.slot = get_uptime(row.name);
}

// Before every fight: health and armour back to their initial values, no
// debuffs.  Pending expirations are forgotten, not touched: the fight loop
// has already discarded them.
void target_t::reset()
{
  if (sim->debug)
    log_t::output(sim, "Reseting target %s", name.c_str());
  total_dmg = 0;
  armor = initial_armor;
  current_health = initial_health;
  debuffs = {};
  expirations = {};
  vulnerable = 0;
  invulnerable = 0;
  casting = 0;
}

// After the reset: the raid's standing debuffs, and the first Bloodlust
// check one second in.
void target_t::combat_begin()
{
  for (const int_debuff_row_t& row : int_debuffs)
    if (sim->*row.raid_switch)
      debuffs.*row.debuff = row.value;
  for (const real_debuff_row_t& row : real_debuffs)
    if (sim->*row.raid_switch)
      debuffs.*row.debuff = row.value;
  debuffs.hunters_mark = raid_debuff(&debuff_t::hunters_mark);

  if (sim->bloodlust)
    new (sim) bloodlust_check_t(sim);
}

// What the raid switches alone give a debuff: the value a class's own
// application falls back to when it ends (0 with the switch off).
int target_t::raid_debuff(int debuff_t::*debuff) const
{
  for (const int_debuff_row_t& row : int_debuffs)
    if (row.debuff == debuff && sim->*row.raid_switch)
      return row.value;
  return 0;
}

double target_t::raid_debuff(double debuff_t::*debuff) const
{
  // attack power for ranged attacks; improved from patch 3.1.3 on
  if (debuff == &debuff_t::hunters_mark)
    return sim->hunters_mark ? (sim->patch_3_1_3 ? 750 : 450) : 0;
  for (const real_debuff_row_t& row : real_debuffs)
    if (row.debuff == debuff && sim->*row.raid_switch)
      return row.value;
  return 0;
}

void target_t::combat_end()
{
  sim->reuse.counted_check_at = INFINITY;
}

// Early when asked for, else when the target is nearly dead or about to die.
bool target_t::bloodlust_due() const
{
  // "bloodlust_early" is a switch read as seconds: on, it fires from 2 s
  bool early = sim->bloodlust_early != 0 && sim->current_time > sim->bloodlust_early;
  return early || health_percentage() < 25 || time_to_die() < 60;
}

// Every awake player free of the lockout gains Bloodlust for 40 s.
void target_t::start_bloodlust()
{
  for (player_t* p = sim->player_list; p; p = p->next)
  {
    if (p->sleeping || p->cooldowns.bloodlust > sim->current_time)
      continue;
    p->aura_gain("Bloodlust", 0);
    p->buffs.bloodlust = 1;
    p->cooldowns.bloodlust = sim->current_time + BLOODLUST_COOLDOWN;
  }
  new (sim) bloodlust_proc_t(sim);
}

// The check found nothing: the next is due a second on, after every event
// posted so far, as a posted one would be.
void target_t::count_bloodlust_checks()
{
  sim->reuse.counted_check_at = sim->current_time + 1.0;
  bloodlust_posted = sim->id;
}

// Runs the check counted on, at its time: whether Bloodlust starts now.
bool target_t::run_counted_bloodlust_check()
{
  if (bloodlust_due())
  {
    sim->reuse.counted_check_at = INFINITY;
    return true;
  }
  count_bloodlust_checks();
  return false;
}

// ---------------------------------------------------------------------------
// Damage and health
// ---------------------------------------------------------------------------

// Books one hit or tick.  Damage counts whatever the target's state
// (invulnerability is the attackers' concern); health drops only once it is
// known.  A direct physical hit uses up one Hemorrhage charge, and the last
// charge ends the debuff at once.
void target_t::assess_damage(double amount, int school, int type)
{
  total_dmg += amount;

  if (initial_health > 0)
  {
    current_health -= amount;
    if (current_health <= 0)
    {
      if (sim->log)
        log_t::output(sim, "%s has died.", name.c_str());
    }
    else if (sim->debug)
      log_t::output(sim, "Target %s has %.0f remaining health", name.c_str(), current_health);
  }

  if (school == SCHOOL_PHYSICAL && type == DMG_DIRECT && debuffs.hemorrhage_charges > 0)
  {
    if (--debuffs.hemorrhage_charges == 0)
      expiration_t::end_early(expirations.hemorrhage);
  }
}

// The health estimate, run by the fight loop.  While the health is unknown
// it extrapolates the damage so far to a fight of "max_time" seconds; once
// known, each fight's length nudges it toward "max_time", less so with every
// iteration.  Without a time limit there is nothing to aim for.
void target_t::recalculate_health()
{
  double limit = sim->max_time;
  double now = sim->current_time;
  if (limit <= 0)
    return;

  if (initial_health == 0)
  {
    // the fight loop asks only past half the limit, so the clock is not 0
    if (now <= 0)
      return;
    current_health = total_dmg;
    initial_health = total_dmg * limit / now;
  }
  else
  {
    double factor = 1.0 - (now - limit) / ((sim->current_iteration + 1) * limit);
    if (factor < MIN_HEALTH_FACTOR)
      factor = MIN_HEALTH_FACTOR;
    else if (factor > MAX_HEALTH_FACTOR)
      factor = MAX_HEALTH_FACTOR;
    initial_health *= factor;
  }

  if (sim->debug)
    log_t::output(sim, "Target initial health calculated to be %.0f", initial_health);
}

// The health left in percent; 100 while the health is unknown, negative once
// the target is overkilled.
double target_t::health_percentage() const
{
  sim->reuse.notes.read_foreign = true;
  return health_left();
}

// Seconds until the target dies at the fight's damage rate so far; with an
// unknown health, the time left until "max_time".
double target_t::time_to_die() const
{
  sim->reuse.notes.read_foreign = true;
  return dies_in();
}

bool target_t::time_to_die_below(double seconds) const
{
  ready_notes_t& notes = sim->reuse.notes;
  if (dies_in() < seconds)
  {
    notes.death_high = std::min(notes.death_high, seconds);
    return true;
  }
  notes.death_low = std::max(notes.death_low, std::nextafter(seconds, -INFINITY));
  return false;
}

double target_t::dies_in() const
{
  if (initial_health <= 0)
    return sim->max_time - sim->current_time;
  if (total_dmg <= 0 || sim->current_time <= 0)
    return UNKNOWN_TIME_TO_DIE;
  return current_health * sim->current_time / total_dmg;
}

double target_t::time_to_die_reaches(double value) const
{
  double now = sim->current_time;
  double left = dies_in();
  // with no health known, the time left until "max_time" falls a second a second
  if (initial_health <= 0)
    return left > value ? now + (left - value) : INFINITY;
  // before the first damage, or at the first moment, it is about to change
  if (total_dmg <= 0 || now <= 0 || current_health <= 0)
    return now;
  // else it rises in proportion to the clock
  return left > value ? INFINITY : value * total_dmg / current_health;
}

// The combat-log unit text: the "target_id" option, else a training dummy.
const char* target_t::id()
{
  if (id_str.empty())
    id_str = "0xF1300079AA001884,\"Heroic Training Dummy\",0x10a28";
  return id_str.c_str();
}

// The up-time record of that name, created on first request.
uptime_t* target_t::get_uptime(const std::string& uptime_name)
{
  return find_or_insert_uptime(uptime_list, uptime_name);
}
