// Raid-event lists: the input is the value of "raid_events", built into
// events when the simulation initialises and played in its fights.
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string value;
  if (fuzz::as_value(data, size, value))
    fuzz::run_mage({ "raid_events=" + value });
  return 0;
}
