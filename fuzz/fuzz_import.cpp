// The character import: the input is the documents the character web
// service would send, separated by NUL bytes: the character sheet, the
// talent page, then one tooltip for each item the sheet lists, in order.
// They reach the import through the URL cache, as pages fetched earlier
// would, and the imported character fights two short fights.
#include "fuzz_common.hpp"

namespace
{
const char* const region = "us";
const char* const server = "realm";
const char* const character = "Fuzz";

// The addresses the import asks for (plain letters and digits need no
// percent-encoding).
std::string page_address(const std::string& page)
{
  return std::string("http://") + region + ".wowarmory.com/" + page + "?r=" + server +
         "&n=" + character;
}

bool digits_only(const std::string& text, size_t most)
{
  if (text.empty() || text.size() > most)
    return false;
  for (char c : text)
    if (c < '0' || c > '9')
      return false;
  return true;
}

// The tooltip address of each item of the sheet that the import would
// fetch, in the sheet's order; none when the sheet does not read.
std::vector<std::string> tooltip_addresses(const std::string& sheet)
{
  std::vector<std::string> addresses;
  std::unique_ptr<xml_node_t> root = xml_t::create(sheet);
  std::vector<const xml_node_t*> items;
  xml_t::get_nodes(items, root.get(), "item");
  for (const xml_node_t* item : items)
  {
    std::string id, slot;
    if (xml_t::get_value(id, item, "id") && xml_t::get_value(slot, item, "slot") &&
        digits_only(id, 9) && digits_only(slot, 2))
      addresses.push_back(page_address("item-tooltip.xml") + "&i=" + id +
                          "&s=" + std::to_string(parse_int(slot)));
  }
  return addresses;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<std::string> documents;
  std::string all(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0;;)
  {
    size_t end = all.find('\0', start);
    documents.push_back(all.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }

  http_t::cache_clear();
  xml_t::cache_clear();
  http_t::cache_set(page_address("character-sheet.xml"), documents[0]);
  if (documents.size() > 1)
    http_t::cache_set(page_address("character-talents.xml"), documents[1]);
  std::vector<std::string> tooltips = tooltip_addresses(documents[0]);
  for (size_t i = 0; i < tooltips.size() && i + 2 < documents.size(); i++)
    http_t::cache_set(tooltips[i], documents[i + 2]);

  {
    fuzz::fuzz_sim_t f;
    try
    {
      std::string import = std::string("armory=") + region + "," + server + "," + character;
      if (fuzz::parse_tokens(f.sim, { import }))
        fuzz::run_fights(f.sim);
    }
    catch (const run_stop_t&)
    {
    }
  }
  xml_t::cache_clear();
  http_t::cache_clear();
  return 0;
}
