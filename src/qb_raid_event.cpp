// Raid events: what the encounter does to the raid again and again during a
// fight (the boss casts or turns vulnerable or invulnerable, players must move,
// take damage or are stunned), their option lists, draws and start and finish
// events.
#include "quillbex.hpp"

#include <cmath>
#include <memory>

namespace
{
// The option rows every kind shares; all of them are real numbers.
struct common_row_t
{
  const char* name;
  double raid_event_t::*field;
};

const common_row_t common_rows[] = {
  { "first", &raid_event_t::first },
  { "last", &raid_event_t::last },
  { "period", &raid_event_t::cooldown },
  { "cooldown", &raid_event_t::cooldown },
  { "cooldown_stddev", &raid_event_t::cooldown_stddev },
  { "cooldown>", &raid_event_t::cooldown_min },
  { "cooldown<", &raid_event_t::cooldown_max },
  { "duration", &raid_event_t::duration },
  { "duration_stddev", &raid_event_t::duration_stddev },
  { "duration>", &raid_event_t::duration_min },
  { "duration<", &raid_event_t::duration_max },
  { "distance>", &raid_event_t::distance_min },
  { "distance<", &raid_event_t::distance_max },
};

// The bounds that must not be negative: with a negative cooldown bound and a
// negative duration, every next start would come at the wheel's smallest
// delay and the fight would never move on.
const common_row_t bound_rows[] = {
  { "cooldown>", &raid_event_t::cooldown_min },
  { "cooldown<", &raid_event_t::cooldown_max },
  { "duration>", &raid_event_t::duration_min },
  { "duration<", &raid_event_t::duration_max },
};

// The checks every made event must pass, in the order they are tested.
struct check_t
{
  const char* failure;
  bool (*holds)(const raid_event_t& e);
};

const check_t checks[] = {
  { "a damage event must have a duration of 0",
    [](const raid_event_t& e) { return e.name_str != "damage" || e.duration == 0; } },
  { "cooldown must be greater than 0", [](const raid_event_t& e) { return e.cooldown > 0; } },
  { "cooldown must be greater than cooldown_stddev",
    [](const raid_event_t& e) { return e.cooldown > e.cooldown_stddev; } },
  { "cooldown must be greater than duration",
    [](const raid_event_t& e) { return e.cooldown > e.duration; } },
};

// ---------------------------------------------------------------------------
// The start and finish events
// ---------------------------------------------------------------------------

struct duration_event_t : public event_t
{
  raid_event_t* raid_event;
  duration_event_t(sim_t* sim, raid_event_t* r, double delay)
    : event_t(sim, nullptr, r->name()), raid_event(r)
  {
    sim->add_event(this, delay);
  }
  void execute() override { raid_event->finish(); }
};

struct cooldown_event_t : public event_t
{
  raid_event_t* raid_event;
  cooldown_event_t(sim_t* sim, raid_event_t* r, double delay)
    : event_t(sim, nullptr, r->name()), raid_event(r)
  {
    sim->add_event(this, delay);
  }

  // Starts the raid event, then posts its finish and its next start; the
  // next start always comes after this finish.
  void execute() override
  {
    raid_event_t* r = raid_event;
    r->start();
    double d = r->duration_time();
    double c = r->cooldown_time();
    double next = d < c ? c : d + 0.01;
    if (d > 0)
      new (sim) duration_event_t(sim, r, d);
    else
      r->finish();
    if (r->last <= 0 || r->last > sim->current_time + next)
      new (sim) cooldown_event_t(sim, r, next);
  }
};

// ---------------------------------------------------------------------------
// The six kinds
// ---------------------------------------------------------------------------

// The boss casts: the class modules' interrupts are ready only meanwhile.
struct casting_event_t : public raid_event_t
{
  casting_event_t(sim_t* sim, const std::string& options) : raid_event_t(sim, "casting")
  {
    parse_options(nullptr, options);
  }
  void start() override
  {
    raid_event_t::start();
    target_t* t = sim->target;
    t->casting++;
    if (sim->log)
      log_t::output(sim, "%s is casting (%d).", t->name.c_str(), t->casting);
  }
  void finish() override
  {
    target_t* t = sim->target;
    if (--t->casting == 0 && sim->log)
      log_t::output(sim, "%s is no longer casting.", t->name.c_str());
  }
};

// The boss cannot be hurt: every awake player, wherever it stands, stops
// what it casts and loses its ticking effects.
struct invulnerable_event_t : public raid_event_t
{
  invulnerable_event_t(sim_t* sim, const std::string& options) : raid_event_t(sim, "invulnerable")
  {
    parse_options(nullptr, options);
  }
  void start() override
  {
    raid_event_t::start();
    for (player_t* p = sim->player_list; p; p = p->next)
    {
      if (p->sleeping)
        continue;
      p->interrupt();
      p->clear_debuffs();
    }
    target_t* t = sim->target;
    t->invulnerable++;
    if (sim->log)
      log_t::output(sim, "%s is invulnerable (%d).", t->name.c_str(), t->invulnerable);
  }
  void finish() override
  {
    target_t* t = sim->target;
    if (--t->invulnerable == 0 && sim->log)
      log_t::output(sim, "%s is no longer invulnerable.", t->name.c_str());
  }
};

struct vulnerable_event_t : public raid_event_t
{
  vulnerable_event_t(sim_t* sim, const std::string& options) : raid_event_t(sim, "vulnerable")
  {
    parse_options(nullptr, options);
  }
  void start() override
  {
    raid_event_t::start();
    target_t* t = sim->target;
    t->vulnerable++;
    if (sim->log)
      log_t::output(sim, "%s is vulnerable (%d).", t->name.c_str(), t->vulnerable);
  }
  void finish() override
  {
    target_t* t = sim->target;
    if (--t->vulnerable == 0 && sim->log)
      log_t::output(sim, "%s is no longer vulnerable.", t->name.c_str());
  }
};

// Players in the band must move: a cast stops, but the interruption readies
// the player again at once, so it goes on acting while it moves.
struct movement_event_t : public raid_event_t
{
  double move_to = 0;  // where the players go; kept for the option, not used

  movement_event_t(sim_t* sim, const std::string& options) : raid_event_t(sim, "movement")
  {
    const option_t kind_options[] = {
      { "to", OPTION_REAL, &move_to },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(kind_options, options);
  }
  void start() override
  {
    raid_event_t::start();
    for (player_t* p : affected)
    {
      p->moving++;
      if (p->sleeping)
        continue;
      p->interrupt();
      if (sim->log)
        log_t::output(sim, "%s is moving (%d).", p->name(), p->moving);
    }
  }
  void finish() override
  {
    for (player_t* p : affected)
      if (--p->moving == 0 && !p->sleeping && sim->log)
        log_t::output(sim, "%s is no longer moving.", p->name());
  }
};

// Players in the band take a drawn amount of health each; finished at once.
struct damage_event_t : public raid_event_t
{
  double amount = 1, amount_stddev = 0;

  damage_event_t(sim_t* sim, const std::string& options) : raid_event_t(sim, "damage")
  {
    const option_t kind_options[] = {
      // beyond this the sums of the draws overflow: 1e308 prints a Gauss ratio of nan
      { "amount", OPTION_REAL, &amount, -MAX_TYPED_AMOUNT, MAX_TYPED_AMOUNT },
      { "amount_stddev", OPTION_REAL, &amount_stddev, -MAX_TYPED_AMOUNT, MAX_TYPED_AMOUNT },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(kind_options, options);
  }
  void start() override
  {
    raid_event_t::start();
    for (player_t* p : affected)
    {
      if (p->sleeping)
        continue;
      if (sim->log)
        log_t::output(sim, "%s takes raid damage.", p->name());
      p->resource_loss(RESOURCE_HEALTH, rng->gauss(amount, amount_stddev));
    }
  }
};

// Players in the band cannot act until their last stun ends.
struct stun_event_t : public raid_event_t
{
  stun_event_t(sim_t* sim, const std::string& options) : raid_event_t(sim, "stun")
  {
    parse_options(nullptr, options);
  }
  void start() override
  {
    raid_event_t::start();
    for (player_t* p : affected)
    {
      p->stunned++;
      if (p->sleeping)
        continue;
      p->interrupt();
      if (sim->log)
        log_t::output(sim, "%s is stunned (%d).", p->name(), p->stunned);
    }
  }
  void finish() override
  {
    for (player_t* p : affected)
    {
      if (--p->stunned != 0 || p->sleeping)
        continue;
      if (sim->log)
        log_t::output(sim, "%s is no longer stunned.", p->name());
      // only a player free to act: one that something else readied, or
      // that is still casting, must not be readied twice
      p->ready_after_stun();
    }
  }
};

template <class kind_t>
raid_event_t* make_kind(sim_t* sim, const std::string& options)
{
  return new kind_t(sim, options);
}

// The kinds by their texts, matched exactly, case included.
const struct
{
  const char* text;
  raid_event_t* (*make)(sim_t* sim, const std::string& options);
} kinds[] = {
  { "casting", make_kind<casting_event_t> },
  { "invul", make_kind<invulnerable_event_t> },
  { "invulnerable", make_kind<invulnerable_event_t> },
  { "movement", make_kind<movement_event_t> },
  { "moving", make_kind<movement_event_t> },
  { "damage", make_kind<damage_event_t> },
  { "stun", make_kind<stun_event_t> },
  { "vulnerable", make_kind<vulnerable_event_t> },
};

// Ends the run when the made event fails a check; `piece` names it.
void check_event(const raid_event_t& e, const std::string& piece)
{
  for (const check_t& c : checks)
    if (!c.holds(e))
      quit_run("quillbex: Raid event '%s': %s.\n", piece.c_str(), c.failure);
  for (const common_row_t& b : bound_rows)
    if (e.*b.field < 0)
      quit_run("quillbex: Raid event '%s': the bound '%s' must not be negative.\n", piece.c_str(),
               b.name);

  // Starts and finishes closer together than one slot of the wheel would
  // pile up without the clock moving: a fight of millions of events.
  const double slot = e.sim->wheel_slot_seconds();
  const struct
  {
    const char* name;
    double value;
    bool set;
  } times[] = {
    { "cooldown", e.cooldown, true },
    { "cooldown>", e.cooldown_min, e.cooldown_min > 0 },
    { "duration", e.duration, e.duration > 0 },
    { "duration>", e.duration_min, e.duration_min > 0 },
  };
  for (const auto& t : times)
    if (t.set && t.value < slot)
      quit_run("quillbex: Raid event '%s': '%s' of %g s is shorter than the event wheel's "
               "granularity of %g s.\n",
               piece.c_str(), t.name, t.value, slot);
}
}  // namespace

// ---------------------------------------------------------------------------
// The raid event base
// ---------------------------------------------------------------------------

raid_event_t::raid_event_t(sim_t* s, const char* kind_name)
  : sim(s), name_str(kind_name), rng(s->deterministic_roll ? s->deterministic_rng : s->rng)
{
  int players = 0;
  for (player_t* p = sim->player_list; p; p = p->next)
    players++;
  // gathering the band at every start then never allocates
  affected.reserve(players);
}

// The first start of an iteration comes at half the cooldown, or, when it
// is put off or its cooldown varies, after `first` and a drawn distance
// from the mean.  Later ones are drawn within the cooldown bounds.
double raid_event_t::cooldown_time()
{
  if (starts == 0)
  {
    if (first > 0 || cooldown_stddev > 0)
      return first + std::fabs(rng->gauss(cooldown, cooldown_stddev) - cooldown);
    return 0.5 * cooldown;
  }
  double g = rng->gauss(cooldown, cooldown_stddev);
  if (g < cooldown_min)
    g = cooldown_min;
  if (g > cooldown_max)
    g = cooldown_max;
  return g;
}

double raid_event_t::duration_time()
{
  double g = rng->gauss(duration, duration_stddev);
  if (g < duration_min)
    g = duration_min;
  if (g > duration_max)
    g = duration_max;
  return g;
}

// The first start ignores `last`; the wheel turns a delay of 0 or less into
// its smallest one.
void raid_event_t::schedule()
{
  if (sim->debug)
    log_t::output(sim, "Scheduling raid event: %s", name());
  new (sim) cooldown_event_t(sim, this, cooldown_time());
}

void raid_event_t::reset()
{
  starts = 0;
  if (cooldown_min == 0)
    cooldown_min = 0.5 * cooldown;
  if (cooldown_max == 0)
    cooldown_max = 1.5 * cooldown;
  if (duration_min == 0)
    duration_min = 0.5 * duration;
  if (duration_max == 0)
    duration_max = 1.5 * duration;
  affected.clear();
}

// Every player counts, pets and sleeping ones included; one exactly at a
// bound is inside the band.
void raid_event_t::start()
{
  starts++;
  affected.clear();
  for (player_t* p = sim->player_list; p; p = p->next)
  {
    if (distance_min != 0 && p->distance < distance_min)
      continue;
    if (distance_max != 0 && p->distance > distance_max)
      continue;
    affected.push_back(p);
  }
}

void raid_event_t::parse_options(const option_t* kind_options, const std::string& options)
{
  if (options.empty())
    return;
  std::vector<option_t> rows;
  if (kind_options)
    option_t::copy(rows, kind_options);
  for (const common_row_t& row : common_rows)
    rows.push_back({ row.name, OPTION_REAL, &(this->*row.field) });
  if (!option_t::parse(sim, name(), rows, options))
    quit_run_in(sim->output_file, "raid_event_t: %s: Unable to parse options str '%s'.\n", name(),
                options.c_str());
}

raid_event_t* raid_event_t::create(sim_t* sim, const std::string& kind, const std::string& options)
{
  for (const auto& k : kinds)
    if (kind == k.text)
      return k.make(sim, options);
  return nullptr;
}

// Pieces are separated by "/" or "\"; each is a kind, then a comma and its
// options.
void raid_event_t::init(sim_t* sim)
{
  std::vector<std::string> pieces;
  util_t::string_split(pieces, sim->raid_events_str, "/\\");
  for (const std::string& piece : pieces)
  {
    if (sim->debug)
      log_t::output(sim, "Creating raid event: %s", piece.c_str());
    size_t comma = piece.find(',');
    std::string kind = piece.substr(0, comma);
    std::string options = comma == std::string::npos ? std::string() : piece.substr(comma + 1);
    std::unique_ptr<raid_event_t> e(create(sim, kind, options));
    if (!e)
      quit_run("quillbex: Unknown raid event: %s\n", piece.c_str());
    check_event(*e, piece);
    sim->raid_event_list.push_back(e.release());
  }
}
