// The action base.
#include "quillbex.hpp"

action_t::action_t(int t, const char* n, player_t* p, int s)
  : sim(p->sim), type(t), name_str(n), player(p), school(s)
{
}
