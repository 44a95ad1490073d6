// A player of no class in particular, for tests of the engine's pieces.
#pragma once

#include "quillbex.hpp"

#include <string>

struct test_player_t : public player_t
{
  test_player_t(sim_t* sim, const std::string& name, int type = MAGE) : player_t(sim, type, name) {}
  void init_base() override {}
};

// Everything written so far to a temporary file (a simulation's output or
// combat log in tests).
inline std::string file_text(FILE* file)
{
  fflush(file);
  rewind(file);
  std::string text;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, got);
  return text;
}

// Marks the moment the clock reaches when it runs.
struct stop_event_t : public event_t
{
  bool* reached;
  stop_event_t(sim_t* sim, double delay, bool* reached)
    : event_t(sim, nullptr, "stop"), reached(reached)
  {
    sim->add_event(this, delay);
  }
  void execute() override { *reached = true; }
};

// Runs every event due before `time` the way the fight loop does (a stop
// posted last runs before events due at the very same moment), then sets the
// clock to it.
inline void run_until(sim_t& sim, double time)
{
  if (time <= sim.current_time)
    return;
  bool reached = false;
  new (&sim) stop_event_t(&sim, time - sim.current_time, &reached);
  while (!reached)
  {
    event_t* e = sim.next_event();
    if (!e)
      break;
    sim.current_time = e->time;
    if (e->canceled)
      delete e;
    else if (e->reschedule_time > e->time)
      sim.reschedule_event(e);
    else
    {
      e->execute();
      delete e;
    }
  }
  sim.current_time = time;
}
