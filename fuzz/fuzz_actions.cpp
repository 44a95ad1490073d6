// Action lists: the first byte picks the mage's talents (see
// talent_choice), the rest is the value of its "actions" option, built by
// the mage's init_actions and played in the fights.
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string value;
  if (size == 0 || !fuzz::as_value(data + 1, size - 1, value))
    return 0;
  std::vector<std::string> tokens = { "actions=" + value };
  if (std::string talents = fuzz::talent_choice(data[0]); !talents.empty())
    tokens.insert(tokens.begin(), talents);
  fuzz::run_mage(tokens);
  return 0;
}
