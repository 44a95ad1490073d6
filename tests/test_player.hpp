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
