// Per-action statistics and the player's named records.
#include "quillbex.hpp"

stats_t::stats_t(const std::string& n, player_t* p) : name(n), sim(p->sim), player(p) {}
