// Event pool, timing wheel and the engine's own events.
//
// Every event lives in a fixed-size block taken from its simulation's free
// list; a block goes back onto that list when the event is deleted and is
// released to the system only with the simulation.  The wheel is a table of
// slots, each a time-ordered chain; events due too far ahead for the table to
// tell laps apart wait on a time-ordered overflow list instead.
#include "quillbex.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

namespace
{
// Each block starts with the owning simulation, so that operator delete can
// find the free list without reading the destroyed event.
struct block_header_t
{
  sim_t* sim;
};
constexpr size_t HEADER = sizeof(block_header_t) < alignof(std::max_align_t)
                            ? alignof(std::max_align_t)
                            : sizeof(block_header_t);

block_header_t* header_of(void* object)
{
  return (block_header_t*)((char*)object - HEADER);
}

// A free block reuses its event area as the free-list link.
event_t*& free_link(void* object)
{
  return *(event_t**)object;
}

// Whole slots since time 0.  A time too far out to count in slots (or one
// that is no number) takes the last index; time order within its chain
// still holds there.
int64_t slot_index(double time, double granularity)
{
  double slots = time * granularity;
  return slots >= 0 && slots < 9.0e18 ? (int64_t)slots : INT64_MAX;
}

// A larger table only costs memory and the time of every flush; events
// further out wait on the overflow list.
constexpr int64_t max_wheel_size = (int64_t)1 << 20;

// The order in which pending events are taken: by time, and among events of
// the same time the one posted last (the higher id) first.
bool taken_before(const event_t* a, const event_t* b)
{
  return a->time < b->time || (a->time == b->time && a->id > b->id);
}

// The heap's order: its front is the event taken first.
bool taken_after(const event_t* a, const event_t* b)
{
  return taken_before(b, a);
}

// Posts that walk past more events than this look for canceled ones to
// take out of the way.
constexpr int short_walk = 16;

void push_canceled(std::vector<event_t*>& heap, event_t* e)
{
  heap.push_back(e);
  std::push_heap(heap.begin(), heap.end(), taken_after);
}

event_t* pop_canceled(std::vector<event_t*>& heap)
{
  std::pop_heap(heap.begin(), heap.end(), taken_after);
  event_t* e = heap.back();
  heap.pop_back();
  return e;
}
}  // namespace

// The wheel's own helpers, the only code beside sim_t's wheel operations
// that reads its fields.
struct wheel_internals_t
{
  static event_t** drop_canceled(sim_t* sim, event_t** link, double time);
  static void drop_events(sim_t* sim);
  static void migrate_overflow(sim_t* sim);
  static void mark_occupied(sim_t* sim, int64_t slot)
  {
    sim->wheel_occupied[slot >> 6] |= (uint64_t)1 << (slot & 63);
  }
  static void mark_empty(sim_t* sim, int64_t slot)
  {
    sim->wheel_occupied[slot >> 6] &= ~((uint64_t)1 << (slot & 63));
  }
};

// The second walk of a long one: the canceled events before `time` leave
// the chain for their heap.  Answers the link where an event of that time
// goes.
[[gnu::noinline]] event_t** wheel_internals_t::drop_canceled(sim_t* sim, event_t** link,
                                                             double time)
{
  bool in_slot = link != &sim->overflow_list;
  while (*link && (*link)->time < time)
  {
    event_t* e = *link;
    if (!e->canceled)
    {
      link = &e->next;
      continue;
    }
    *link = e->next;
    e->next = nullptr;
    if (in_slot)
      sim->wheel_events--;
    sim->canceled_held++;
    push_canceled(in_slot ? sim->canceled_events : sim->canceled_overflow, e);
  }
  return link;
}

// ---------------------------------------------------------------------------
// Allocation
// ---------------------------------------------------------------------------

void* event_t::operator new(size_t size, sim_t* sim)
{
  assert(SIZE > size);
  void* object;
  if (sim->free_list)
  {
    object = sim->free_list;
    sim->free_list = free_link(object);
  }
  else
  {
    char* block = (char*)::operator new(HEADER + SIZE);
    sim->event_blocks++;
    object = block + HEADER;
  }
  header_of(object)->sim = sim;
  return object;
}

void* event_t::operator new(size_t)
{
  fprintf(stderr, "All events must be allocated via: new (sim) event_class_name_t()\n");
  assert(false);
  abort();
}

void event_t::operator delete(void* object)
{
  if (!object)
    return;
  sim_t* sim = header_of(object)->sim;
  free_link(object) = sim->free_list;
  sim->free_list = (event_t*)object;
}

// Matches operator new(size, sim): runs only when a constructor throws.
void event_t::operator delete(void* object, sim_t*)
{
  event_t::operator delete(object);
}

void event_t::deallocate(void* object)
{
  ::operator delete((char*)object - HEADER);
}

// ---------------------------------------------------------------------------
// The event base
// ---------------------------------------------------------------------------

// Moves the event lazily: it stays where it is and the loop re-posts it when
// it comes up, so a refreshed effect costs no new event.
void event_t::reschedule(double delta)
{
  reschedule_time = sim->current_time + delta;
  if (sim->debug)
    log_t::output(sim, "Rescheduling event %s (%d) from %.2f to %.2f", name, id, time,
                  reschedule_time);
}

void event_t::execute()
{
  printf("%s\n", name ? name : "(no name)");
  assert(false);
}

// ---------------------------------------------------------------------------
// The wheel
// ---------------------------------------------------------------------------

// Builds the slot table afresh from "wheel_seconds" and "wheel_granularity",
// applying their defaults (600 s, 10 slots per second).
void sim_t::size_wheel()
{
  if (wheel_seconds < 1)
    wheel_seconds = 600;
  if (!(wheel_granularity > 0))
    wheel_granularity = 10;
  wheel_internals_t::drop_events(this);
  timing_granularity = wheel_granularity;
  double wanted = (double)wheel_seconds * wheel_granularity;
  int64_t size = 2;
  while ((double)size < wanted && size < max_wheel_size)
    size <<= 1;
  wheel_size = (int)size;
  wheel_mask = wheel_size - 1;
  timing_wheel.assign(wheel_size, nullptr);
  wheel_occupied.assign((wheel_size + 63) / 64, 0);
  wheel_reach = (wheel_size - 1) / timing_granularity;
  timing_slice = 0;
}

// Posts the event `delay` seconds from now.  Among events due at the same
// time the one posted last runs first.
void sim_t::add_event(event_t* e, double delay)
{
  // a zero delay becomes 1e-7 s so the event still sorts after the current one
  if (delay <= 0)
    delay = 0.0000001;
  e->time = current_time + delay;
  e->id = ++id;
  insert_event(e, delay);
}

// Posts the event due at `time` exactly; one due now or before goes after
// the current event, as a zero delay does.
void sim_t::add_event_at(event_t* e, double time)
{
  if (time <= current_time)
  {
    add_event(e, 0);
    return;
  }
  e->time = time;
  e->id = ++id;
  insert_event(e, time - current_time);
}

void sim_t::move_event(event_t* e, double time)
{
  remove_event(e);
  add_event_at(e, time);
}

// Takes a pending event out of its wheel slot or the overflow list, to be
// posted again at another time.
void sim_t::remove_event(event_t* e)
{
  int64_t slot = slot_index(e->time, timing_granularity) & wheel_mask;
  for (event_t** link = &timing_wheel[slot]; *link; link = &(*link)->next)
    if (*link == e)
    {
      *link = e->next;
      if (!timing_wheel[slot])
        wheel_internals_t::mark_empty(this, slot);
      e->next = nullptr;
      wheel_events--;
      events_remaining--;
      return;
    }
  for (event_t** link = &overflow_list; *link; link = &(*link)->next)
    if (*link == e)
    {
      *link = e->next;
      e->next = nullptr;
      events_remaining--;
      return;
    }
  assert(false && "a removed event is pending");
}

// Links the timed event into its wheel slot, or the overflow list beyond the
// wheel's reach, before any event due at the same time.  Inlined into every
// post: it is the engine's hottest path.
[[gnu::always_inline]] inline void sim_t::insert_event(event_t* e, double delay)
{
  event_t** link;
  if (delay < wheel_reach)
  {
    int64_t slot = slot_index(e->time, timing_granularity) & wheel_mask;
    link = &timing_wheel[slot];
    wheel_internals_t::mark_occupied(this, slot);
    wheel_events++;
  }
  else
    link = &overflow_list;
  int passed = 0;
  event_t** head = link;
  while (*link && (*link)->time < e->time)
  {
    link = &(*link)->next;
    passed++;
  }
  // After a long walk, the canceled events passed move to a heap of
  // canceled events, so that events canceled again and again (a player
  // stunned every few microseconds loses its ready event each time) cost
  // one walk each, not one per later post.  A short walk, the usual one,
  // only counts its steps.
  if (passed > short_walk)
    link = wheel_internals_t::drop_canceled(this, head, e->time);
  e->next = *link;
  *link = e;

  if (++events_remaining > max_events_remaining)
    max_events_remaining = events_remaining;
  if (debug)
    log_t::output(this, "Add Event: %s %.2f %d", e->name, e->time, e->id);
}

// Moves the overflow events that the wheel can now hold into their slots,
// and the canceled ones among them into the heap of canceled events.  An
// overflow event was posted before any wheel event of the same time, so it
// joins behind them.
void wheel_internals_t::migrate_overflow(sim_t* sim)
{
  double base = sim->current_time;
  // Nothing nearer is pending: the clock jumps to the first overflow event,
  // canceled or not, which moves whatever its time (even an endless one),
  // so the wheel is never left empty.
  bool jump_live = false, jump_canceled = false;
  if (sim->wheel_events == 0 && sim->canceled_events.empty())
  {
    std::vector<event_t*>& canceled = sim->canceled_overflow;
    jump_canceled = !canceled.empty() &&
                    (!sim->overflow_list || taken_before(canceled.front(), sim->overflow_list));
    jump_live = !jump_canceled;
    base = jump_canceled ? canceled.front()->time : sim->overflow_list->time;
    sim->timing_slice = (int)(slot_index(base, sim->timing_granularity) & sim->wheel_mask);
  }
  while (sim->overflow_list && (jump_live || sim->overflow_list->time - base < sim->wheel_reach))
  {
    jump_live = false;
    event_t* e = sim->overflow_list;
    sim->overflow_list = e->next;
    int64_t slot = slot_index(e->time, sim->timing_granularity) & sim->wheel_mask;
    event_t** link = &sim->timing_wheel[slot];
    wheel_internals_t::mark_occupied(sim, slot);
    while (*link && (*link)->time <= e->time)
      link = &(*link)->next;
    e->next = *link;
    *link = e;
    sim->wheel_events++;
  }
  while (!sim->canceled_overflow.empty() &&
         (jump_canceled || sim->canceled_overflow.front()->time - base < sim->wheel_reach))
  {
    jump_canceled = false;
    push_canceled(sim->canceled_events, pop_canceled(sim->canceled_overflow));
  }
}

// Takes the first event of the first non-empty slot at or after the current
// one, or the first canceled event taken out of the slots when it comes
// before that; null when nothing is pending.  Canceled events are within the
// wheel's reach, so the search never passes the slot of the first of them.
event_t* sim_t::next_event()
{
  if (events_remaining == 0)
    return nullptr;
  if (overflow_list || (canceled_held && !canceled_overflow.empty()))
    wheel_internals_t::migrate_overflow(this);

  event_t* e = nullptr;
  if (!canceled_held || canceled_events.empty())
  {
    while (!timing_wheel[timing_slice])
      timing_slice = (timing_slice + 1) & wheel_mask;
    e = timing_wheel[timing_slice];
  }
  else
  {
    event_t* first = canceled_events.front();
    int slot = (int)(slot_index(first->time, timing_granularity) & wheel_mask);
    if (wheel_events > 0)
    {
      while (timing_slice != slot && !timing_wheel[timing_slice])
        timing_slice = (timing_slice + 1) & wheel_mask;
      event_t* head = timing_wheel[timing_slice];
      if (head && (timing_slice != slot || taken_before(head, first)))
        e = head;
    }
    if (!e)
    {
      pop_canceled(canceled_events);
      canceled_held--;
      timing_slice = slot;
      events_remaining--;
      events_processed++;
      return first;
    }
  }
  timing_wheel[timing_slice] = e->next;
  if (!e->next)
    wheel_internals_t::mark_empty(this, timing_slice);
  e->next = nullptr;
  wheel_events--;
  events_remaining--;
  events_processed++;
  return e;
}

// Re-posts a lazily rescheduled event at its new time, with a new id.
void sim_t::reschedule_event(event_t* e)
{
  if (debug)
    log_t::output(this, "Reschedule Event: %s %d", e->name, e->id);
  add_event(e, e->reschedule_time - current_time);
  e->reschedule_time = 0;
}

// Cancels every pending event of the player; they stay in place and the
// loop drops them when their time comes.  The slots are walked from the
// current one only until every event in them has been seen, and the empty
// ones are skipped by their bits: a fight keeps a few dozen events in a
// table of thousands of slots.  A canceled expiration ends its effect at
// once, which may post events: the count of events in the slots and the
// bits are read afresh each time, so the walk still sees all of them.
void sim_t::cancel_events(player_t* p)
{
  int64_t seen = 0;
  for (int k = 0; seen < wheel_events && k < wheel_size;)
  {
    int slot = (timing_slice + k) & wheel_mask;
    uint64_t bits = wheel_occupied[slot >> 6] >> (slot & 63);
    if (!bits)
    {
      // on to the next word, or to the wrap-round at the table's end
      k += std::min(64 - (slot & 63), wheel_size - slot);
      continue;
    }
    int skip = __builtin_ctzll(bits);
    k += skip;
    if (k >= wheel_size)
      break;
    for (event_t* e = timing_wheel[slot + skip]; e; e = e->next)
    {
      seen++;
      if (e->player == p && !e->canceled)
        e->cancel();
    }
    k++;
  }
  for (event_t* e = overflow_list; e; e = e->next)
    if (e->player == p && !e->canceled)
      e->cancel();
}

int sim_t::events_in_slot(int slot) const
{
  int count = 0;
  for (const event_t* e = timing_wheel[slot & wheel_mask]; e; e = e->next)
    count++;
  return count;
}

std::vector<event_t*> sim_t::pending_events() const
{
  std::vector<event_t*> pending;
  for (event_t* head : timing_wheel)
    for (event_t* e = head; e; e = e->next)
      pending.push_back(e);
  std::vector<event_t*> beyond = overflow_events();
  pending.insert(pending.end(), beyond.begin(), beyond.end());
  return pending;
}

std::vector<event_t*> sim_t::overflow_events() const
{
  std::vector<event_t*> beyond;
  for (event_t* e = overflow_list; e; e = e->next)
    beyond.push_back(e);
  return beyond;
}

// Deletes every pending event unexecuted and restarts the numbering.
void sim_t::flush_events()
{
  if (debug)
    log_t::output(this, "Flush Events");
  wheel_internals_t::drop_events(this);
}

// The flush without its trace line: sizing the wheel at initialisation
// empties it too, and that is no flush of a fight.
void wheel_internals_t::drop_events(sim_t* sim)
{
  auto drop_chain = [](event_t*& head) {
    int64_t dropped = 0;
    for (; head; dropped++)
    {
      event_t* e = head;
      head = e->next;
      delete e;
    }
    return dropped;
  };
  // only the slots whose bits are set, until every event in them has gone
  for (size_t w = 0; sim->wheel_events > 0 && w < sim->wheel_occupied.size(); w++)
    for (uint64_t bits = sim->wheel_occupied[w]; bits; bits &= bits - 1)
      sim->wheel_events -= drop_chain(sim->timing_wheel[w * 64 + __builtin_ctzll(bits)]);
  std::fill(sim->wheel_occupied.begin(), sim->wheel_occupied.end(), 0);
  drop_chain(sim->overflow_list);
  for (std::vector<event_t*>* heap : { &sim->canceled_events, &sim->canceled_overflow })
  {
    for (event_t* e : *heap)
      delete e;
    heap->clear();
  }
  sim->canceled_held = 0;
  sim->events_remaining = 0;
  sim->wheel_events = 0;
  sim->events_processed = 0;
  sim->timing_slice = 0;
  sim->id = 0;
}

// ---------------------------------------------------------------------------
// Timed effects
// ---------------------------------------------------------------------------

expiration_t::expiration_t(sim_t* sim, player_t* owner, const char* name, double duration,
                           expire_t expire, event_t** slot, double amount, void* source)
  : event_t(sim, owner, name), slot(slot), expire(expire), amount(amount), source(source)
{
  sim->add_event(this, duration);
  if (slot)
    *slot = this;
}

// The slot is empty before the undo runs, so an undo that starts the effect
// again finds nothing pending.
void expiration_t::execute()
{
  release();
  expire(*this);
}

void expiration_t::cancel()
{
  canceled = 1;
  execute();
}

double expiration_t::remains() const
{
  return remains(this);
}

void expiration_t::release()
{
  if (slot && *slot == this)
    *slot = nullptr;
}

bool expiration_t::refresh(event_t*& slot, double duration)
{
  if (!slot)
    return false;
  // only expirations ever fill a slot these helpers keep
  expiration_t* e = static_cast<expiration_t*>(slot);
  sim_t* sim = e->sim;
  if (sim->current_time + duration < e->due())
  {
    // a lazy move cannot bring an event forward
    e->canceled = 1;
    e->release();
    new (sim)
      expiration_t(sim, e->player, e->name, duration, e->expire, e->slot, e->amount, e->source);
  }
  else
  {
    e->reschedule(duration);
  }
  return true;
}

// The wheel drops the canceled event when its time comes.  The slot is
// emptied first: an undo that starts the effect again keeps its new end.
void expiration_t::end_early(event_t*& slot)
{
  if (event_t* e = slot)
  {
    e->canceled = 1;
    slot = nullptr;
    e->execute();
  }
}

double expiration_t::remains(const event_t* slot)
{
  if (!slot)
    return 0;
  double left = slot->due() - slot->sim->current_time;
  return left > 0 ? left : 0;
}

// ---------------------------------------------------------------------------
// The engine's events
// ---------------------------------------------------------------------------

player_ready_event_t::player_ready_event_t(sim_t* sim, player_t* p, double delay)
  : event_t(sim, p, "Player-Ready")
{
  if (sim->debug)
    log_t::output(sim, "New Player-Ready Event: %s", p->name());
  sim->add_event(this, delay);
}

player_ready_event_t::player_ready_event_t(sim_t* sim, player_t* p, double time, bool)
  : event_t(sim, p, "Player-Ready")
{
  if (sim->debug)
    log_t::output(sim, "New Player-Ready Event: %s", p->name());
  sim->add_event_at(this, time);
}

// The player picks its next action; with none ready it waits.
void player_ready_event_t::execute()
{
  player->readying = nullptr;
  if (!player->execute_action())
    player->schedule_ready(player->available(), true);
}

action_execute_event_t::action_execute_event_t(sim_t* sim, action_t* a, double delay)
  : event_t(sim, a->player, "Action-Execute"), action(a)
{
  if (sim->debug)
    log_t::output(sim, "New Action Execute Event: %s %s %.1f", player->name(), a->name(), delay);
  sim->add_event(this, delay);
}

void action_execute_event_t::execute()
{
  action->execute_event = nullptr;
  action->execute();
  if (!action->background && !player->channeling)
    player->schedule_ready(0, false);
}

action_tick_event_t::action_tick_event_t(sim_t* sim, action_t* a, double delay)
  : event_t(sim, a->player, "Action Tick"), action(a)
{
  if (sim->debug)
    log_t::output(sim, "New Action Tick Event: %s %s %d-of-%d %.2f", player->name(), a->name(),
                  a->current_tick + 1, a->num_ticks, delay);
  sim->add_event(this, delay);
}

void action_tick_event_t::execute()
{
  assert(action->current_tick < action->num_ticks);
  action->current_tick++;
  action->tick_event = nullptr;
  action->tick();
  if (action->current_tick != action->num_ticks)
  {
    action->schedule_tick();
    return;
  }
  action->last_tick();
  action->ticking = 0;
  action->current_tick = 0;
  // a channel holds the player until its last tick has passed
  if (action->channeled)
    player->schedule_ready(0, false);
}

action_travel_event_t::action_travel_event_t(sim_t* sim, action_t* a, double delay)
  : event_t(sim, a->player, "Action Travel"), action(a), result(a->result), damage(a->direct_dmg)
{
  if (sim->debug)
    log_t::output(sim, "New Action Travel Event: %s %s %.2f", player->name(), a->name(), delay);
  sim->add_event(this, delay);
}

void action_travel_event_t::execute()
{
  action->travel(result, damage);
}

regen_event_t::regen_event_t(sim_t* sim) : event_t(sim, nullptr, "Regen Event")
{
  if (sim->debug)
    log_t::output(sim, "New Regen Event");
  sim->add_event(this, sim->regen_periodicity);
}

// Regenerates every awake player, samples the states the reports show, and
// posts the next one: exactly one is pending at any time of a fight.
void regen_event_t::execute()
{
  target_t* t = sim->target;
  sample(t->uptimes.vulnerable, t->vulnerable != 0);
  sample(t->uptimes.invulnerable, t->invulnerable != 0);
  for (player_t* p : sim->regen_players)
  {
    if (p->sleeping)
      continue;
    p->regen(sim->regen_periodicity);
    sample(p->uptimes.moving, p->moving != 0);
    sample(p->uptimes.stunned, p->stunned != 0);
  }
  new (sim) regen_event_t(sim);
}
