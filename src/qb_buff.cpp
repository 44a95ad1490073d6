// Buff objects: a player's named timed effects with their own expiration
// event and up-time record, the up-time record itself, and the player's buff
// list through which buffs are reset and found by name.
//
// Triggering, expiring and sampling a buff allocate nothing but the pooled
// expiration event; traces are written only while "log" or "debug" is on.
#include "quillbex.hpp"

#include <algorithm>

namespace
{
// Links the record in front of the first record whose name compares greater
// than or equal to its own (or, with `after_namesakes`, strictly greater), so
// the list stays in ascending name order.
void insert_uptime(uptime_t*& list, uptime_t* record, bool after_namesakes)
{
  uptime_t** link = &list;
  for (; *link; link = &(*link)->next)
  {
    int order = (*link)->name.compare(record->name);  // unsigned bytes
    if (order > 0 || (order == 0 && !after_namesakes))
      break;
  }
  record->next = *link;
  *link = record;
}

// How many records before `record` in the list share its name.
int namesakes_before(const uptime_t* list, const uptime_t* record)
{
  int k = 0;
  for (const uptime_t* r = list; r && r != record; r = r->next)
    if (r->name == record->name)
      k++;
  return k;
}

// The k-th record (from 0) of that name, or null.
uptime_t* nth_namesake(uptime_t* list, const std::string& name, int k)
{
  for (uptime_t* r = list; r; r = r->next)
    if (r->name == name && k-- == 0)
      return r;
  return nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Up-time record
// ---------------------------------------------------------------------------

// A plain record of the same name brings its samples only.
void buff_uptime_t::merge(const uptime_t& other)
{
  uptime_t::merge(other);
  if (const buff_uptime_t* b = dynamic_cast<const buff_uptime_t*>(&other))
  {
    up_time += b->up_time;
    down_time += b->down_time;
    triggers += b->triggers;
    iterations += b->iterations;
  }
}

// Of simulated time, not of samples; 0 for a buff never up.
double buff_uptime_t::percentage_time() const
{
  return up_time > 0 ? 100.0 * up_time / (up_time + down_time) : 0;
}

// Per iteration; before the first reset the raw count.
double buff_uptime_t::avg_triggers() const
{
  return iterations != 0 ? triggers / (double)iterations : triggers;
}

// Pairs records by their place among the records of their name, so two
// buffs of one name stay two records after a merge.
void merge_uptimes(uptime_t*& list, const uptime_t* other)
{
  for (const uptime_t* r = other; r; r = r->next)
  {
    uptime_t* into = nth_namesake(list, r->name, namesakes_before(other, r));
    if (!into)
    {
      into =
        dynamic_cast<const buff_uptime_t*>(r) ? new buff_uptime_t(r->name) : new uptime_t(r->name);
      insert_uptime(list, into, true);
    }
    into->merge(*r);
  }
}

// ---------------------------------------------------------------------------
// Expiration event
// ---------------------------------------------------------------------------

buff_expiration_t::buff_expiration_t(pbuff_t* b, int aura, double duration)
  : event_t(b->player->sim, b->player, b->expiration_name.c_str()), buff(b), aura_id(aura),
    trigger_count(b->triggers)
{
  sim->add_event(this, duration);
}

buff_expiration_t::~buff_expiration_t()
{
  if (buff->expiration == this)
    buff->expiration = nullptr;
}

// A replaced expiration is already canceled; the one the buff holds ends it.
void buff_expiration_t::cancel()
{
  if (buff->expiration == this)
    buff->cancel();
  canceled = 1;
}

// Ends the buff, unless a trigger since this event was posted or moved has
// taken over; either way the buff no longer holds this event.
void buff_expiration_t::execute()
{
  assert(buff->expiration == this);
  if (buff->triggers == trigger_count)
  {
    buff->player->aura_loss(buff->name.c_str(), aura_id);
    buff->stacks = 0;
    buff->expires_at = 0;
    buff->uptime_update(false);
    if (buff->counter)
      --*buff->counter;
    if (buff->on_expire)
      buff->on_expire();
  }
  buff->expiration = nullptr;
}

// ---------------------------------------------------------------------------
// Buff
// ---------------------------------------------------------------------------

// A negative chance asks a cyclic stream for its magnitude, a positive one
// a distributed stream; a chance of 0 needs none.
pbuff_t::pbuff_t(player_t* p, const std::string& n, double d, double cd, int aura, double v,
                 bool dis, double ch)
  : name(n), player(p), value(v), expiration_name(n + "_Expiration"), aura_id(aura),
    chance(ch < 0 ? -ch : ch), duration(d), cooldown(cd), disabled(dis)
{
  if (ch != 0)
    rng = player->get_rng(name + "_buff", ch < 0 ? RNG_KIND_CYCLIC : RNG_KIND_DISTRIBUTED);

  // a record of its own even when one of that name exists: two buffs never share one
  uptime = new buff_uptime_t(name);
  insert_uptime(player->uptime_list, uptime, false);

  player->buff_list.add_buff(this);
}

// The cooldown test is strict, so with a cooldown of 0 a buff triggers at
// most once per moment.  A refresh moves the pending expiration; one that
// shortens the buff replaces it, since a lazily moved event never runs early.
bool pbuff_t::trigger(double new_stacks, double new_duration, int new_aura_id)
{
  sim_t* sim = player->sim;
  double now = sim->current_time;

  attempts++;
  if (disabled || !(last_trigger + cooldown < now))
    return false;
  if (chance > 0 && !rng->roll(chance))
    return false;

  stacks = new_stacks;
  triggers++;
  last_trigger = now;
  uptime->triggers++;
  uptime_update(true);

  if (new_duration == 0)
    new_duration = duration;
  expires_at = now + new_duration;

  if (expiration)
  {
    double due = expiration->due();
    if (expires_at < due)
    {
      expiration->canceled = 1;
      expiration = new (sim) buff_expiration_t(this, expiration->aura_id, new_duration);
    }
    else
    {
      expiration->reschedule(new_duration);
      expiration->trigger_count = triggers;
    }
    return true;
  }

  int aura = new_aura_id ? new_aura_id : aura_id;
  player->aura_gain(name.c_str(), aura);
  if (counter)
    ++*counter;
  expiration = new (sim) buff_expiration_t(this, aura, new_duration);
  return true;
}

// The pending expiration's expiry runs now, reporting the loss.
void pbuff_t::cancel()
{
  if (expiration)
  {
    // the wheel drops the event when its time comes; its expiry runs now
    expiration->canceled = 1;
    expiration->execute();
  }
  expiration = nullptr;
  stacks = 0;
  uptime_update(false);
}

// The previous fight's events are gone with its wheel.  Run totals stay.
void pbuff_t::reset_iteration()
{
  expiration = nullptr;
  last_trigger = NEVER;
  expires_at = 0;
  uptime_since = 0;
  stacks = 0;
  uptime_up = false;
  uptime->iterations++;
}

// Trigger, expiry and cancel book the period that just ended.
void pbuff_t::uptime_update(bool up)
{
  double now = player->sim->current_time;
  double elapsed = now - uptime_since;
  if (elapsed < 0)
    elapsed = 0;
  if (uptime_up)
    uptime->up_time += elapsed;
  else
    uptime->down_time += elapsed;
  uptime_up = up;
  uptime_since = now;
}

// An up buff at or past its due time answers 1: still up, about to go.
double pbuff_t::expiration_time() const
{
  if (stacks == 0)
    return 0;
  double left = expires_at - player->sim->current_time;
  return left > 0 ? left : 1;
}

// A fraction of a stack is not a stack: it is neither taken nor sampled.
bool pbuff_t::dec_buff(bool no_sample)
{
  if (stacks < 1)
    return stacks != 0;
  stacks -= 1;
  if (stacks <= 0)
    cancel();
  if (!no_sample)
    update_old_uptime();
  return stacks != 0;
}

// A proc seen for less than the reaction time cannot be acted on yet.
bool pbuff_t::may_react() const
{
  return stacks > 0 && player->sim->current_time - last_trigger > player->sim->reaction_time;
}

// Whether a cast of that length ends before the buff does.
bool pbuff_t::lasts_through(double time) const
{
  return stacks > 0 && expiration_time() >= time;
}

// ---------------------------------------------------------------------------
// Buff list
// ---------------------------------------------------------------------------

// The buffs go with their player; their up-time records stay in its list.
buff_list_t::~buff_list_t()
{
  while (pbuff_t* b = head)
  {
    head = b->next;
    delete b;
  }
}

// At the head, so the latest of a name is found first.
void buff_list_t::add_buff(pbuff_t* buff)
{
  buff->next = head;
  head = buff;
  count++;
}

// Run by the player's reset before every fight.
void buff_list_t::reset_buffs()
{
  for (pbuff_t* b = head; b; b = b->next)
    b->reset_iteration();
}

// Condition texts name buffs in option form, so both sides are normalised.
pbuff_t* buff_list_t::find_buff(const std::string& name) const
{
  std::string wanted = proper_option_name(name);
  for (pbuff_t* b = head; b; b = b->next)
    if (proper_option_name(b->name) == wanted)
      return b;
  return nullptr;
}

// A missing buff counts as down.
bool buff_list_t::chk_buff(const std::string& name) const
{
  pbuff_t* b = find_buff(name);
  return b && b->stacks != 0;
}
