// The condition language: the first byte picks the mage's talents (see
// talent_choice); the rest is the "if" text of a fire ball, compiled when
// the simulation initialises and evaluated in its fights.  Text before a
// first "#" defines the aliases the condition may name ("alias" value).
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string value;
  if (size == 0 || !fuzz::as_value(data + 1, size - 1, value))
    return 0;
  std::vector<std::string> tokens;
  if (std::string talents = fuzz::talent_choice(data[0]); !talents.empty())
    tokens.push_back(talents);
  size_t cut = value.find('#');
  if (cut != std::string::npos)
  {
    tokens.push_back("alias=" + value.substr(0, cut));
    value.erase(0, cut + 1);
  }
  tokens.push_back("actions=fire_ball,if=" + value + "/frost_bolt");
  fuzz::run_mage(tokens);
  return 0;
}
