// The HTTP client's process-wide URL cache, kept in "url_cache.dat" between
// runs.
#include "quillbex.hpp"

// This build downloads nothing, so the cache is always empty: loading and
// saving succeed at once without touching "url_cache.dat", and clearing has
// nothing to drop.
bool http_t::cache_load()
{
  return true;
}

bool http_t::cache_save()
{
  return true;
}

void http_t::cache_clear() {}
