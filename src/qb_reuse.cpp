// Reused turns: a player's kept scan and the tests that it still holds, the
// turns and polls counted on instead of posted and their booking, the
// fight's part of both, and the self-check build's fresh scans.  What a
// readiness test must do for its answers to be reused is written beside
// action_t::ready; the records are scan_reuse_t and sim_reuse_t.
#include "quillbex.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
// The self-check build (QUILLBEX_CHECK_REUSE) checks every answer reused
// against a fresh scan; the checks are compiled in every build.
#ifdef QUILLBEX_CHECK_REUSE
constexpr bool check_reuse = true;
#else
constexpr bool check_reuse = false;
#endif

// A short count: the turns past it cost one posted turn more, a long count
// only sums more gaps in vain, as an event nearly always runs within it.
constexpr int MAX_REUSED_TURNS = 16;

// Whether two copies hold the same bits: a value written again the same
// compares the same, and so does a NaN left as it was; -0 against 0 counts
// as a change, which only costs a fresh scan.  The types compared hold no
// padding (the target's debuffs and the player's buffs are kept free of
// it), so every byte is a value's.
template <typename T>
bool same_bits(const T& a, const T& b)
{
  static_assert(std::is_trivially_copyable_v<T>);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c): bits, not
  // values
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The same for a record kept as its bytes.
template <typename T>
bool same_bytes(const unsigned char (&kept)[sizeof(T)], const T& now)
{
  return std::memcmp(kept, &now, sizeof(T)) == 0;
}

// ---------------------------------------------------------------------------
// What other players' events write
// ---------------------------------------------------------------------------

void keep_watched(player_t* p)
{
  scan_reuse_t& reuse = p->reuse;
  if (!reuse.watched)
    reuse.watched = std::make_unique<scan_watched_t>();  // once a run
  scan_watched_t& w = *reuse.watched;
  const sim_t* sim = p->sim;
  const target_t* t = sim->target;
  std::memcpy(w.resource_current, p->resource_current, sizeof w.resource_current);
  w.moving = p->moving;
  w.position = p->position;
  w.casting = t->casting;
  w.vulnerable = t->vulnerable;
  w.invulnerable = t->invulnerable;
  w.bloodlust_cooldown = p->cooldowns.bloodlust;
  std::memcpy(w.auras, &sim->auras, sizeof w.auras);
  w.debuffs = t->debuffs;
  std::memcpy(w.buffs, &p->buffs, sizeof w.buffs);
  std::memcpy(w.resource_max, p->resource_max, sizeof w.resource_max);
}

// The parts most likely to have moved go first.
bool watched_unchanged(const player_t* p)
{
  const scan_watched_t& w = *p->reuse.watched;
  const sim_t* sim = p->sim;
  const target_t* t = sim->target;
  return same_bits(w.resource_current, p->resource_current) && w.moving == p->moving &&
         w.position == p->position && w.casting == t->casting && w.vulnerable == t->vulnerable &&
         w.invulnerable == t->invulnerable &&
         same_bits(w.bloodlust_cooldown, p->cooldowns.bloodlust) &&
         same_bytes(w.auras, sim->auras) && same_bits(w.debuffs, t->debuffs) &&
         same_bytes(w.buffs, p->buffs) && same_bits(w.resource_max, p->resource_max);
}

// Whether the target's health and time to die are still in the ranges the
// kept scan's answers hold in (a plain test of either would have flagged
// the scan).
bool target_in_range(const player_t* p)
{
  const scan_reuse_t& reuse = p->reuse;
  const target_t* t = p->sim->target;
  if (reuse.health_low != -INFINITY || reuse.health_high != INFINITY)
  {
    double left = t->health_left();
    if (!(reuse.health_low < left && left < reuse.health_high))
      return false;
  }
  if (reuse.death_low != -INFINITY || reuse.death_high != INFINITY)
  {
    double left = t->dies_in();
    if (!(reuse.death_low < left && left < reuse.death_high))
      return false;
  }
  return true;
}

// Whether the other events since the kept scan (they are all another
// player's) changed nothing its answers read: no event of the player or its
// pets ran but this poll, and none of nobody's.
bool others_changed_nothing(const player_t* p)
{
  const sim_t* sim = p->sim;
  const scan_reuse_t& reuse = p->reuse;
  const scan_reuse_t& family = reuse.family->reuse;
  return family.family_events == reuse.family_seen + 1 && family.family_epoch == sim->reuse.epoch &&
         sim->reuse.global_events == reuse.global_seen && watched_unchanged(p) &&
         target_in_range(p) && (!reuse.other || reuse.other->value == reuse.other_value);
}
}  // namespace

// ---------------------------------------------------------------------------
// The kept scan
// ---------------------------------------------------------------------------

// Nothing the kept scan's answers read has changed since it found nothing,
// and none of them has run out: it would find nothing again, and is given
// again.
bool player_t::kept_scan_holds()
{
  if (!(sim->current_time < reuse.until &&
        (reuse.epoch + 1 == sim->reuse.epoch || (reuse.watching && others_changed_nothing(this)))))
    return false;
  if constexpr (check_reuse)
    check_nothing_ready(sim->current_time, "the kept scan");
  sim->reuse.scans_reused++;
  reuse.epoch = sim->reuse.epoch;
  reuse.family_seen = reuse.family->reuse.family_events;
  return true;
}

// The scan just made found nothing and noted until when that holds: kept
// until then, and beside other players past their events, with what it read
// of the target and of others' records, unless it read what it cannot
// watch.
void player_t::keep_scan()
{
  const sim_reuse_t& fight = sim->reuse;
  const ready_notes_t& notes = fight.notes;
  reuse.epoch = fight.epoch;
  // alone, a player sees no other player's events: nothing to watch
  reuse.watching = fight.several_players && !notes.read_foreign && !reuse.written_by_others;
  if (!reuse.watching)
    return;
  reuse.family_seen = reuse.family->reuse.family_events;
  reuse.global_seen = fight.global_events;
  reuse.health_low = notes.health_low;
  reuse.health_high = notes.health_high;
  reuse.death_low = notes.death_low;
  reuse.death_high = notes.death_high;
  reuse.other = notes.other;
  reuse.other_value = reuse.other ? reuse.other->value : 0;
  keep_watched(this);
}

// ---------------------------------------------------------------------------
// Turns and polls counted on
// ---------------------------------------------------------------------------

// An idle pet's polls are counted on from the next (count_idle_polls).
bool player_t::start_idle_polls(double gap)
{
  reuse.idle_polling = true;
  reuse.poll_gap = gap;
  reuse.poll_next = sim->current_time + gap;
  sim->reuse.idle_pollers++;
  return true;
}

// The turns that reuse the kept answer (count_reused_turns) are counted on:
// those before the answer runs out, before the next Bloodlust check counted
// on (which may change what the scan read), and within the count's length.
// The turn after them is posted.  Whether any turn is counted on.
bool player_t::start_reused_turns(double gap)
{
  double now = sim->current_time;
  double limit = std::min(reuse.until, sim->reuse.counted_check_at);
  double at = now + gap;
  int turns = 1;
  while (at < limit && turns < MAX_REUSED_TURNS)
  {
    at += gap;
    turns++;
  }
  if (turns == 1)
    return false;
  reuse.idle_polling = reuse.idle_reusing = true;
  reuse.poll_gap = gap;
  reuse.poll_next = now + gap;
  sim->reuse.idle_pollers++;
  sim->reuse.reusing_players.push_back(this);
  readying = new (sim) player_ready_event_t(sim, this, at, true);
  return true;
}

// An event runs: the turns counted on up to now were reused ones (one due at
// the same moment counts as before it), and the posted turn moves to the
// first after now, unless it is that one or it is running.
void player_t::end_reused_turns(const event_t* running)
{
  book_idle_polls(std::nextafter(sim->current_time, INFINITY));
  reuse.idle_polling = reuse.idle_reusing = false;
  sim->reuse.idle_pollers--;
  event_t* posted = readying;
  if (posted == running || reuse.poll_next >= posted->time)
    return;
  sim->move_event(posted, reuse.poll_next);
}

// Books the polls counted on that came before that time, as each would
// have: another gap of waiting, and the player's last event.  Every later
// poll falls a gap after the one before it.
void player_t::book_idle_polls(double before)
{
  double gap = reuse.poll_gap;
  // a player's reused turns end at its posted turn
  if (reuse.idle_reusing)
    before = std::min(before, readying->time);
  while (reuse.poll_next < before)
  {
    double at = reuse.poll_next;
    if constexpr (check_reuse)
      check_nothing_ready(at, reuse.idle_reusing ? "the turn counted on" : "the poll counted on");
    if (reuse.idle_reusing)
      sim->reuse.scans_reused++;
    total_waiting += gap;
    iteration_waiting += gap;
    waiting_end = std::max(waiting_end, at + gap);
    last_action_time = std::max(last_action_time, at);
    reuse.poll_next = at + gap;
  }
}

// Something is about to touch the pet: the polls due so far are booked and
// the next one is posted, so the pet has its ready event again.
void player_t::post_idle_poll()
{
  if (!reuse.idle_polling)
    return;
  assert(!reuse.idle_reusing && "every event ends the reused turns before it runs");
  book_idle_polls(sim->current_time);
  reuse.idle_polling = false;
  sim->reuse.idle_pollers--;
  readying = new (sim) player_ready_event_t(sim, this, reuse.poll_next, true);
}

// ---------------------------------------------------------------------------
// The fight's part
// ---------------------------------------------------------------------------

void sim_reuse_t::begin_fight(const sim_t* sim)
{
  scans = allow_scans && !sim->debug;
  skip_idle = allow_idle_skip && !sim->debug;
  idle_pollers = 0;
  counted_check_at = INFINITY;
  reusing_players.clear();
  size_t players = 0;
  for (const player_t* p = sim->player_list; p; p = p->next)
    players++;
  reusing_players.reserve(players);  // no growth in the loop
  several_players = false;
  for (const player_t* p = sim->player_list; p; p = p->next)
    several_players = several_players || p->reuse.family != sim->player_list->reuse.family;
}

// A change between events, at the clock's time: the polls counted on before
// it saw the state before it, and are booked so; every kept scan is past.
void sim_reuse_t::note_change(sim_t* sim)
{
  if (idle_pollers > 0)
    for (player_t* p = sim->player_list; p; p = p->next)
      if (p->reuse.idle_polling)
        p->book_idle_polls(sim->current_time);
  epoch++;
  if (several_players)
    global_events++;
}

// The first poll counted on, of every idle pet and every player reusing its
// turns, due at `from` or later and after `after` (the polls due before
// `from` ran before the event at `from`).
double sim_t::first_idle_poll(double from, double after)
{
  double first = INFINITY;
  for (player_t* p = player_list; p; p = p->next)
  {
    if (!p->reuse.idle_polling)
      continue;
    p->book_idle_polls(from);
    double poll = p->reuse.poll_next;
    while (poll <= after)
      poll += p->reuse.poll_gap;
    // a player's last reused turn is before its posted one, an event itself
    if (p->reuse.idle_reusing && poll >= p->readying->time)
      continue;
    first = std::min(first, poll);
  }
  return first;
}

// The event due next is past a fight's limit, but an idle pet's poll due
// before it would have been taken first: the loop's checks run at each such
// poll's time, in order, as they would have for the poll.  Whether one of
// them ended the fight; if not, the clock is the event's again.
bool sim_t::idle_polls_end_fight(double from, double due)
{
  for (;;)
  {
    bool dead = target->initial_health != 0 && target->current_health <= 0;
    double after = -INFINITY;
    if (!dead)
    {
      after = INFINITY;
      if (max_time > 0)
        after = 2 * max_time;
      if (target->initial_health == 0)
        after = std::min(after, 0.5 * max_time);
    }
    double poll = first_idle_poll(from, after);
    if (!(poll < due))
      break;
    current_time = poll;
    reuse.note_change(this);
    if ((max_time > 0 && poll > 2 * max_time) || dead)
    {
      target->recalculate_health();
      return true;
    }
    // the first health estimate, then the poll itself, which did nothing
    target->recalculate_health();
    from = std::nextafter(poll, INFINITY);
  }
  current_time = due;
  return false;
}

// ---------------------------------------------------------------------------
// The self-check (QUILLBEX_CHECK_REUSE)
// ---------------------------------------------------------------------------

namespace
{
// What a readiness test that only reads leaves as it was: the random
// streams' draws, the events posted, the samples of the player's and the
// target's up-time records, and the player's resources.
struct footprint_t
{
  uint32_t runtime;
  int events_posted;
  int64_t events_pending;
  double draws = 0;
  uint64_t samples = 0;
  double resources[RESOURCE_MAX];

  explicit footprint_t(const player_t* p)
    : runtime(p->sim->runtime_rng.x), events_posted(p->sim->id),
      events_pending(p->sim->events_remaining)
  {
    const sim_t* sim = p->sim;
    for (const rng_t* r : { sim->rng, sim->deterministic_rng })
      if (r)
        draws += r->roll_count + r->range_count + r->gauss_count;
    for (const rng_t* r = p->rng_list; r; r = r->next)
      draws += r->roll_count + r->range_count + r->gauss_count;
    for (const uptime_t* u = p->uptime_list; u; u = u->next)
      samples += u->up + u->down;
    for (const uptime_t* u = sim->target->uptime_list; u; u = u->next)
      samples += u->up + u->down;
    std::memcpy(resources, p->resource_current, sizeof resources);
  }

  bool operator==(const footprint_t& o) const
  {
    return runtime == o.runtime && events_posted == o.events_posted &&
           events_pending == o.events_pending && draws == o.draws && samples == o.samples &&
           same_bits(resources, o.resources);
  }
};
}  // namespace

// A fresh scan at the clock time `at`, on the state as it is: it must find
// nothing ready, as `answer` said, and no test may change the fight.  It
// leaves no note and keeps nothing.
void player_t::check_nothing_ready(double at, const char* answer)
{
  if (foreground_actions_stale)
    list_foreground_actions();
  double now = sim->current_time;
  ready_notes_t notes = sim->reuse.notes;
  sim->current_time = at;
  action_t* ready = scan_foreground([this, at](action_t* a) {
    footprint_t before(this);
    bool pass = a->ready();
    if (!(footprint_t(this) == before))
      quit_run("quillbex: Reuse check: the readiness test of %s's %s changed the fight at "
               "%.6f s.\n",
               name(), a->name(), at);
    return pass;
  });
  sim->current_time = now;
  sim->reuse.notes = notes;
  if (ready)
    quit_run("quillbex: Reuse check: %s's %s is ready at %.6f s, where %s said nothing was.\n",
             name(), ready->name(), at, answer);
}
