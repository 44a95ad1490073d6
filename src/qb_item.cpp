// Items: one equipped piece of gear, built from its slot's option text.
//
// For now an item only takes its name from the option text, which is enough
// for naming, activity, item lookup, the duplicate-item warning and tier-set
// counting.  Its options ("id", "stats", "gems", "enchant", "equip", "use",
// "weapon") are not decoded yet: every item has zero statistics, no effects
// and no enchant.
#include "quillbex.hpp"

// An item of the player's simulation, holding its option text; nothing is
// parsed before init.
item_t::item_t(player_t* p, const std::string& options)
    : sim(p->sim), player(p), options_str(options)
{
}

// Takes the item's name: the option text before its first ",", normalised
// so that "Helm of Foo" and "helm_of_foo" name the same item.  An empty text
// leaves the item nameless (inactive).  Never fails yet.
bool item_t::init()
{
  encoded_name_str = armory_name_str;
  std::string option_name = options_str.substr(0, options_str.find(','));
  if (!armory_t::format(option_name).empty())
    encoded_name_str = option_name;
  return true;
}

// The encoded name, else the downloaded name, else "inactive".
const char* item_t::name() const
{
  if (!encoded_name_str.empty())
    return encoded_name_str.c_str();
  if (!armory_name_str.empty())
    return armory_name_str.c_str();
  return "inactive";
}

// The slot's option name; "unknown" for an item without a slot.
const char* item_t::slot_name() const
{
  return util_t::slot_type_string(slot);
}

// Worn in a slot and named; items of the "items" option never are.
bool item_t::active() const
{
  return slot != SLOT_NONE && !encoded_name_str.empty();
}
