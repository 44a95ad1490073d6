// A player of no class in particular, for tests of the engine's pieces.
#pragma once

#include "quillbex.hpp"

struct test_player_t : public player_t
{
  test_player_t(sim_t* sim, const std::string& name, int type = MAGE) : player_t(sim, type, name) {}
  void init_base() override {}
};
