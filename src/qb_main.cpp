// Program entry: one simulation for the whole run.
#include "quillbex.hpp"

#include <clocale>
#include <exception>
#include <new>

int main(int argc, char** argv)
{
  // numbers are read and written with "." whatever the user's locale
  setlocale(LC_NUMERIC, "C");
  // Whatever escapes the run (memory running out, a library failure) ends it
  // with a message and the status of a failed run, never with an abort.
  try
  {
    auto sim = std::make_unique<sim_t>();
    return sim->main(argc, argv);
  }
  catch (const std::bad_alloc&)
  {
    printf("quillbex: Out of memory\n");
  }
  catch (const std::exception& e)
  {
    printf("quillbex: Unexpected failure: %s\n", e.what());
  }
  catch (...)
  {
    printf("quillbex: Unexpected failure\n");
  }
  fflush(stdout);
  return 1;
}
