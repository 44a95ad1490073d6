// Item slot strings: the input is the value of a mage's "head" option,
// decoded when the mage initialises its items.
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string value;
  if (fuzz::as_value(data, size, value))
    fuzz::run_mage({ "head=" + value });
  return 0;
}
