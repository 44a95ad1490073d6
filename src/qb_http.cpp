// The HTTP client's process-wide URL cache, kept in "url_cache.dat" between
// runs.
#include "quillbex.hpp"

// The download cache is filled only by the character import, which comes in
// its own change; loading and saving keep their places in the run until then.
bool http_t::cache_load()
{
  return true;
}

bool http_t::cache_save()
{
  return true;
}

void http_t::cache_clear() {}
