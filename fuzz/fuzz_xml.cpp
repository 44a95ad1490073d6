// Downloaded documents: the input is a whole page as the character web
// service would send it.  The reader parses it (or refuses it with its
// line); a tree is printed, queried by the import's paths and read as an
// item tooltip.
#include "fuzz_common.hpp"

namespace
{
const char* const paths[] = {
  "character/class", "character/name", "character/level", "talentSpec/value", "name/.", "id/.",
  "enchant/.",       "speed/.",        "dps/.",           "a/b/c/.",          "///",    "",
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<xml_node_t> root = xml_t::create(text);
  if (!root)
    return 0;

  static FILE* sink = fopen("/dev/null", "w");
  if (sink)
    xml_t::print(root.get(), sink);
  for (const char* path : paths)
  {
    std::string value;
    int number = 0;
    double real = 0;
    xml_t::get_value(value, root.get(), path);
    xml_t::get_value(number, root.get(), path);
    xml_t::get_value(real, root.get(), path);
  }
  std::vector<const xml_node_t*> nodes;
  xml_t::get_nodes(nodes, root.get(), "talentGroup");
  xml_t::get_nodes(nodes, root.get(), "item");

  fuzz::fuzz_sim_t f;
  player_t* p = player_t::create(&f.sim, "mage", "Fuzz");
  item_t& item = p->items[SLOT_MAIN_HAND];
  armory_t::parse_item_name(item, root.get());
  armory_t::parse_item_stats(item, root.get());
  armory_t::parse_item_gems(item, root.get());
  armory_t::parse_item_enchant(item, root.get());
  armory_t::parse_item_weapon(item, root.get());
  return 0;
}
