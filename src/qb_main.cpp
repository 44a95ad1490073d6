// Program entry: one simulation for the whole run.
#include "quillbex.hpp"

#include <clocale>

int main(int argc, char** argv)
{
  // numbers are read and written with "." whatever the user's locale
  setlocale(LC_NUMERIC, "C");
  auto sim = std::make_unique<sim_t>();
  return sim->main(argc, argv);
}
