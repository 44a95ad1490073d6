// Raid events: recurring fight events such as movement, stuns and
// invulnerable phases.
#include "quillbex.hpp"

// The raid events of "raid_events" are built by their own change; until then
// the list stays empty and the text is accepted as given.
void raid_event_t::init(sim_t*) {}
