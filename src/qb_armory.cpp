// The profile import: the name normaliser that buff, term, item and
// character names all pass through, the "armory_cache_clear" switch and the
// character and item downloads.
#include "quillbex.hpp"

namespace
{
// What a byte of a name becomes: 0 drops it.  Only ASCII bytes are looked
// at, so names in any encoding are read the same whatever the locale.
char normalised(unsigned char c)
{
  if (c >= 'A' && c <= 'Z')
    return (char)(c - 'A' + 'a');
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
    return (char)c;
  if (c == ' ')
    return '_';
  if (c == '_' || c == '.' || c == '%')
    return (char)c;
  return 0;
}
}  // namespace

// Normalises the name in place, so that "Sundial of the Exiled" and
// "sundial_of_the_exiled" are the same name; answers it.
std::string& armory_t::format(std::string& name)
{
  std::string result;
  result.reserve(name.size());
  for (char ch : name)
    if (char c = normalised((unsigned char)ch))
      result += c;
  name.swap(result);
  return name;
}

// Handler of "armory_cache_clear": any value but "0" empties the download
// cache, but only from the first simulation, which owns it.
bool armory_t::clear_cache(sim_t* sim, const std::string&, const std::string& value)
{
  if (value != "0" && !sim->parent)
    http_t::cache_clear();
  return true;
}

// Imports one character: this build has no network import, so every
// character is reported as not downloadable and none is built.
player_t* armory_t::download_player(sim_t*, const std::string& region, const std::string& server,
                                    const std::string& name, bool)
{
  printf("quillbex: Unable to download character %s|%s|%s from the Armory.\n", region.c_str(),
         server.c_str(), name.c_str());
  return nullptr;
}

// Imports one item by id: this build has no network import, so every item
// is reported as not downloadable and answers false (an item given by "id="
// fails its initialisation).
bool armory_t::download_item(item_t& item, const std::string& id)
{
  printf("quillbex: Player %s unable to download item %s for slot %s.\n", item.player->name(),
         id.c_str(), item.slot_name());
  return false;
}
