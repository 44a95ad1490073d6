// The option reader: the input is a whole option file, read after a mage
// has been created, then the simulation runs what it built.
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text;
  if (size == 0 || !fuzz::as_file(data, size, text))
    return 0;
  fuzz::fuzz_sim_t f;
  try
  {
    if (!fuzz::parse_tokens(f.sim, { "mage=Fuzz" }))
      return 0;
    fuzz::parse_file_text(f.sim, text);
    fuzz::run_fights(f.sim);
  }
  catch (const run_stop_t&)
  {
  }
  return 0;
}
