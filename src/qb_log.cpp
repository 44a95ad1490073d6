// The trace and the combat log.
//
// The trace is a clock-stamped line in the simulation's output file.  The
// combat log writes the game's own combat-log lines, so that tools made for
// the game's logs can read a simulated fight; every writer does nothing
// while the simulation has no combat-log file.  Spell ids that the game data
// does not give are generated from names and kept in the simulation.
#include "quillbex.hpp"

#include <iterator>

namespace
{
// The unit text of a cast without a target.
const char* const no_unit = "0x0000000000000000,nil,0x80000000";

const int school_masks[] = {
  0x1,   // no school
  0x40,  // arcane
  0x1,   // bleed
  0x2,   // chaos
  0x4,   // fire
  0x10,  // frost
  0x14,  // frostfire: fire and frost
  0x2,   // holy
  0x8,   // nature
  0x1,   // physical
  0x20,  // shadow
};
static_assert(std::size(school_masks) == SCHOOL_MAX);

// The result none has no word: an action that rolled nothing never missed.
const char* const result_words[] = { nullptr, "MISS",   "RESIST", "DODGE", "PARRY",
                                     "BLOCK", "GLANCE", "CRIT",   "HIT" };
static_assert(std::size(result_words) == RESULT_MAX);

// The game's power codes of the resources a SPELL_ENERGIZE line can carry;
// -1 marks resources that have none (health is written as a heal).
const int power_codes[] = { -1, -1, 0, 1, 3, 2, 6 };
static_assert(std::size(power_codes) == RESOURCE_MAX);

// The stamp of a clock in seconds, truncated to the millisecond.  Hours are
// not wrapped: a fight longer than a day still sorts by its stamp.
struct stamp_t
{
  char text[48];
};

stamp_t make_stamp(double time)
{
  int64_t ms = (int64_t)(time * 1000);
  stamp_t stamp;
  snprintf(stamp.text, sizeof stamp.text, "1/1 %02d:%02d:%02d.%03d  ", (int)(ms / 3600000),
           (int)((ms / 60000) % 60), (int)((ms / 1000) % 60), (int)(ms % 1000));
  return stamp;
}

void write_time_stamp(FILE* file, double time)
{
  fputs(make_stamp(time).text, file);
}

int action_spell_id(action_t* a)
{
  return a->id ? a->id : default_id(a->sim, a->name());
}

// A swing of a melee weapon uses the game's SWING_ words; a ranged shot or
// a special attack is written as a spell.
bool is_melee_swing(const action_t* a)
{
  return a->type == ACTION_ATTACK && !a->special && a->weapon && a->weapon->slot != SLOT_RANGED;
}

void write_aura_event(player_t* p, const char* event, const char* name, int id)
{
  sim_t* sim = p->sim;
  FILE* file = sim->combat_log_file;
  if (!file)
    return;
  if (!id)
    id = default_id(sim, name);
  write_time_stamp(file, sim->current_time);
  fprintf(file, "%s,%s,%s,%d,\"%s\",0x%X,BUFF\n", event, p->id(), p->id(), id, name, 0x1);
}
}  // namespace

// ---------------------------------------------------------------------------
// Trace
// ---------------------------------------------------------------------------

// One trace line, stamped with the clock and flushed at once, so a trace
// stays complete up to the last line even when the run stops abruptly.
// Callers decide whether "log" or "debug" asks for it.
void log_t::output(sim_t* sim, const char* format, ...)
{
  FILE* file = sim->output_file;
  fprintf(file, "%-8.2f ", sim->current_time);
  va_list args;
  va_start(args, format);
  vfprintf(file, format, args);
  va_end(args);
  fputc('\n', file);
  fflush(file);
}

// ---------------------------------------------------------------------------
// Combat-log building blocks
// ---------------------------------------------------------------------------

// "1/1 hh:mm:ss.mmm  ", the start of every combat-log line.
std::string log_t::time_stamp(double time)
{
  return make_stamp(time).text;
}

// The game's school bit mask; no school and unknown codes count as physical.
int log_t::school_mask(int school)
{
  if (school < 0 || school >= SCHOOL_MAX)
    return 0x1;
  return school_masks[school];
}

// The upper-case word a miss line ends with.
const char* log_t::result_word(int result)
{
  assert(result > RESULT_NONE && result < RESULT_MAX);
  if (result <= RESULT_NONE || result >= RESULT_MAX)
    return "unknown";
  return result_words[result];
}

// 1000000 plus the name's place in the simulation's list of generated ids;
// a name seen for the first time goes at the end.
int default_id(sim_t* sim, const std::string& name)
{
  std::vector<std::string>& ids = sim->default_ids;
  for (size_t i = 0; i < ids.size(); i++)
    if (ids[i] == name)
      return 1000000 + (int)i;
  ids.push_back(name);
  return 1000000 + (int)(ids.size() - 1);
}

// ---------------------------------------------------------------------------
// Combat-log writers
// ---------------------------------------------------------------------------

void log_t::start_event(action_t* a)
{
  sim_t* sim = a->sim;
  FILE* file = sim->combat_log_file;
  if (!file)
    return;
  int id = action_spell_id(a);
  write_time_stamp(file, sim->current_time);
  fprintf(file, "SPELL_CAST_START,%s,%s,%d,\"%s\",0x%X\n", a->player->id(), no_unit, id, a->name(),
          school_mask(a->school));
}

// Any kind of miss; the player stands in both unit places.
void log_t::miss_event(action_t* a)
{
  sim_t* sim = a->sim;
  FILE* file = sim->combat_log_file;
  if (!file)
    return;
  int id = action_spell_id(a);
  const char* p = a->player->id();
  write_time_stamp(file, sim->current_time);
  fprintf(file, "%s,%s,%s,%d,\"%s\",0x%X,%s\n", is_melee_swing(a) ? "SWING_MISSED" : "SPELL_MISSED",
          p, p, id, a->name(), school_mask(a->school), result_word(a->result));
}

// Direct damage (dmg_type 0) or a tick (1); amounts are written as whole
// points, the school as its decimal mask.
void log_t::damage_event(action_t* a, double amount, int dmg_type)
{
  sim_t* sim = a->sim;
  FILE* file = sim->combat_log_file;
  if (!file)
    return;
  int mask = school_mask(a->school);
  write_time_stamp(file, sim->current_time);
  if (is_melee_swing(a))
  {
    fprintf(file, "SWING_DAMAGE,%s,%s", a->player->id(), sim->target->id());
  }
  else
  {
    int id = action_spell_id(a);
    fprintf(file, "%s,%s,%s,%d,\"%s\",0x%X",
            dmg_type == DMG_OVER_TIME ? "SPELL_PERIODIC_DAMAGE" : "SPELL_DAMAGE", a->player->id(),
            sim->target->id(), id, a->name(), mask);
  }
  fprintf(file, ",%d,0,%d,%d,0,%d,%s,%s,nil\n", (int)amount, mask, (int)a->resisted_dmg,
          (int)a->blocked_dmg, a->result == RESULT_CRIT ? "1" : "nil",
          a->result == RESULT_GLANCE ? "1" : "nil");
}

// A health gain is a heal with its overflow; other resources are energizes
// with the game's power code.
void log_t::resource_gain_event(player_t* p, int resource, double amount, double actual,
                                gain_t* gain)
{
  sim_t* sim = p->sim;
  FILE* file = sim->combat_log_file;
  if (!file)
    return;
  bool health = resource == RESOURCE_HEALTH;
  bool power = resource > RESOURCE_NONE && resource < RESOURCE_MAX && power_codes[resource] >= 0;
  assert(health || power);
  if (!health && !power)
    return;
  int id = gain->id ? gain->id : default_id(sim, gain->name);
  const char* unit = p->id();
  write_time_stamp(file, sim->current_time);
  if (health)
    fprintf(file, "SPELL_PERIODIC_HEAL,%s,%s,%d,\"%s\",0x%X,%d,%d,nil\n", unit, unit, id,
            gain->name.c_str(), 0x1, (int)actual, (int)(amount - actual));
  else
    fprintf(file, "SPELL_ENERGIZE,%s,%s,%d,\"%s\",0x%X,%d,%d\n", unit, unit, id, gain->name.c_str(),
            0x1, (int)actual, power_codes[resource]);
}

void log_t::aura_gain_event(player_t* p, const char* name, int id)
{
  write_aura_event(p, "SPELL_AURA_APPLIED", name, id);
}

void log_t::aura_loss_event(player_t* p, const char* name, int id)
{
  write_aura_event(p, "SPELL_AURA_REMOVED", name, id);
}

// The game logs a summoned demon as three lines under the warlock's summon
// spell (688), whatever the pet; the third is an energize line of nothing
// (amount 0, power code 0), its fields in the order of every energize line.
void log_t::summon_event(pet_t* pet)
{
  sim_t* sim = pet->sim;
  FILE* file = sim->combat_log_file;
  if (!file)
    return;
  const char* s = pet->id();
  const char* o = pet->owner->id();
  write_time_stamp(file, sim->current_time);
  fprintf(file, "SPELL_SUMMON,%s,%s,688,\"Ritual Enslavement\",0x%X\n", s, o, 0x20);
  write_time_stamp(file, sim->current_time);
  fprintf(file, "SPELL_SUMMON,%s,%s,688,\"Summon Pet\",0x%X\n", s, o, 0x20);
  write_time_stamp(file, sim->current_time);
  fprintf(file, "SPELL_ENERGIZE,%s,%s,688,\"Summon Pet\",0x%X,%d,%d\n", s, o, 0x20, 0, 0);
}
