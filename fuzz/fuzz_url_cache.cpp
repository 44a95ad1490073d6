// The URL cache file: the input is a whole "url_cache.dat".  The loader
// keeps the entries before the first damaged one and reads nothing past
// what the file holds.
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file)
    return 0;
  http_t::cache_clear();
  size_t loaded = http_t::cache_read(file);
  fclose(file);
  // every entry loaded came from inside the file: a header of 16 bytes,
  // then 12 bytes and at least one URL byte apiece
  if (loaded > 0 && 16 + loaded * 13 > size)
    abort();
  std::vector<url_cache_t> entries = http_t::cache_entries();
  if (entries.size() > loaded)
    abort();
  http_t::cache_clear();
  return 0;
}
