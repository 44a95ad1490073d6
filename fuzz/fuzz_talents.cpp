// Talent strings: the input is the value of a mage's "talents" option, a
// link of any of the four talent-calculator sites or none.
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string value;
  if (fuzz::as_value(data, size, value))
    fuzz::run_mage({ "talents=" + value });
  return 0;
}
