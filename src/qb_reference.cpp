// The reference of names (docs/reference.md), written from the tables the
// program reads: the class factories, the action tables, the option rows
// each action parses, the talent columns, the glyph tables, the players'
// option tables and the pets.
//
// An action's options live in a table its constructor builds, so each
// action is built once, with no option text, on a player of a simulation of
// its own, while the simulation notes what it parses (option_notes_t).  A
// build that stops (an action that needs a text to be built) is silenced
// and keeps what was noted before the stop.
#include "quillbex.hpp"

#include <charconv>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// Gear for every weapon an action may need: a dagger in each hand and a bow.
const char* const reference_gear[] = {
  "main_hand=dagger,weapon=dagger_1.8speed_100dps",
  "off_hand=dagger,weapon=dagger_1.8speed_100dps",
  "ranged=bow,weapon=bow_3.0speed_100dps",
};

// One option row as the reference shows it.
struct option_row_t
{
  std::string name;
  int type;
  std::string value;  // the value before any text is read, as an option file writes it
};

std::string number_text(double value)
{
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string value_text(const option_t& row)
{
  switch (row.type)
  {
  case OPTION_STRING:
  case OPTION_APPEND:
    return *static_cast<const std::string*>(row.address);
  case OPTION_COPY:
  {
    const char* text = *static_cast<char* const*>(row.address);
    return text ? text : "";
  }
  case OPTION_SWITCH:
    return *static_cast<const int*>(row.address) > 0 ? "1" : "0";
  case OPTION_INT:
  case OPTION_TALENT:
    return std::to_string(*static_cast<const int*>(row.address));
  case OPTION_REAL:
    return number_text(*static_cast<const double*>(row.address));
  case OPTION_LIST:
  {
    std::string text;
    for (const std::string& item : *static_cast<const std::vector<std::string>*>(row.address))
      text += (text.empty() ? "" : " ") + item;
    return text;
  }
  default:
    return "";
  }
}

// The rows of a table that ends with an unnamed row.
std::vector<option_row_t> rows_of(const option_t* table)
{
  std::vector<option_row_t> rows;
  for (; table && table->name; table++)
    rows.push_back(
      option_row_t { table->name, table->type, table->address ? value_text(*table) : "" });
  return rows;
}

// The rows of a player's option table from `from` on.
std::vector<option_row_t> rows_of(const std::vector<option_t>& table, size_t from)
{
  std::vector<option_row_t> rows;
  for (size_t i = from; i < table.size() && table[i].name; i++)
    if (table[i].type != OPTION_END)
      rows.push_back(option_row_t {
        table[i].name, table[i].type,
        table[i].address && table[i].type != OPTION_HANDLER ? value_text(table[i]) : "" });
  return rows;
}

// What the actions built while a simulation points here parse.
struct notes_t : public option_notes_t
{
  struct parse_t
  {
    const action_t* action;
    std::vector<option_row_t> own, common;
  };
  struct names_t
  {
    const action_t* action;
    std::string option;  // empty: the text as a whole
    std::vector<std::string> names;
  };
  std::vector<parse_t> parses;
  std::vector<names_t> named_sets;

  void parsed(const action_t* action, const option_t* own, const option_t* common) override
  {
    parses.push_back(parse_t { action, rows_of(own), rows_of(common) });
  }
  void named(const action_t* action, const char* option,
             std::span<const option_name_t> names) override
  {
    names_t set { action, option ? option : "", {} };
    for (const option_name_t& n : names)
      if (*n.name)
        set.names.push_back(n.name);
    named_sets.push_back(set);
  }
};

// One factory keyword as built: what it needs, its options and the names
// its fixed-name options take.
struct entry_t
{
  std::string keyword;
  std::string needs;
  bool parsed = false;        // it reads "name=value" options, the common ones among them
  bool takes_action = false;  // its text is another action and that action's options
  bool reads_text = false;    // it reads its text in a way of its own
  std::vector<option_row_t> own, common;
  std::vector<notes_t::names_t> named;
};

std::string code(const std::string& text)
{
  return "`" + text + "`";
}

// What went wrong while the reference was written: a listed name no
// factory takes, or one whose options could not be read.
using problems_t = std::vector<std::string>;

// Builds the keyword from `text` on the player, its talent set, and notes
// what it parses; null when the build stops (`stop` then holds why) or no
// factory takes the keyword.
action_t* build_noted(player_t* p, const factory_keyword_t& keyword, const std::string& text,
                      notes_t& notes, std::string& stop)
{
  int saved = keyword.talent ? *keyword.talent : 0;
  if (keyword.talent)
    *keyword.talent = keyword.only_rank ? keyword.only_rank : 1;
  p->sim->option_notes = &notes;
  action_t* a = nullptr;
  if (stops_quietly([&] { a = p->create_action(keyword.keyword, text); }, stop) && stop.empty())
    stop = "stopped";
  p->sim->option_notes = nullptr;
  if (keyword.talent)
    *keyword.talent = saved;
  return a;
}

// The keyword as built with no text.  One that stops before it reads any
// option is tried again with a weapon in the off hand too (the player holds
// one in the main hand only, as a shaman without Dual Wield must), then as
// a coupled action (with "wait" as its text); a stopped build otherwise
// keeps what the first action it noted parsed.
entry_t build(player_t* p, const factory_keyword_t& keyword, problems_t& problems)
{
  entry_t entry;
  entry.keyword = keyword.keyword;
  if (keyword.talent_name)
  {
    entry.needs = code(keyword.talent_name);
    if (keyword.only_rank)
      entry.needs += " at rank " + std::to_string(keyword.only_rank) + " only";
  }

  notes_t notes;
  std::string stop;
  action_t* a = build_noted(p, keyword, "", notes, stop);
  if (!a && stop.empty())
    problems.push_back(p->name_str + ": no factory takes the listed '" + entry.keyword + "'");
  auto stopped_unread = [&] {
    return !a && !stop.empty() && notes.parses.empty() && notes.named_sets.empty();
  };
  if (stopped_unread())
  {
    weapon_t empty_hand = p->off_hand_weapon;
    p->off_hand_weapon = p->main_hand_weapon;
    p->off_hand_weapon.slot = SLOT_OFF_HAND;
    stop.clear();
    a = build_noted(p, keyword, "", notes, stop);
    p->off_hand_weapon = empty_hand;
  }
  if (stopped_unread())
  {
    std::string first_stop = stop;
    stop.clear();
    a = build_noted(p, keyword, "wait", notes, stop);
    // the coupled "wait" parses its own options
    for (const notes_t::parse_t& parse : notes.parses)
      entry.takes_action |= a && parse.action != a;
    if (!entry.takes_action)
      problems.push_back(p->name_str + ": '" + entry.keyword +
                         "' stops before it reads its options: " + first_stop);
  }
  entry.reads_text = a && a->options_read;
  const action_t* owner = a;
  if (!owner && !notes.parses.empty())
    owner = notes.parses.front().action;
  if (!owner && !notes.named_sets.empty())
    owner = notes.named_sets.front().action;

  for (const notes_t::parse_t& parse : notes.parses)
  {
    if (parse.action != owner)
      continue;
    entry.parsed = true;
    entry.own.insert(entry.own.end(), parse.own.begin(), parse.own.end());
    entry.common = parse.common;
  }
  for (const notes_t::names_t& set : notes.named_sets)
    if (set.action == owner)
      entry.named.push_back(set);
  return entry;
}

std::vector<entry_t> build_all(player_t* p, const std::vector<factory_keyword_t>& keywords,
                               problems_t& problems, const std::string& family = "")
{
  std::vector<entry_t> entries;
  for (const factory_keyword_t& k : keywords)
    if (!k.family || family == k.family)
      entries.push_back(build(p, k, problems));
  return entries;
}

std::string joined(const std::vector<std::string>& parts, const char* between = ", ")
{
  std::string text;
  for (size_t i = 0; i < parts.size(); i++)
    text += (i ? between : "") + parts[i];
  return text;
}

std::string one_of(const std::vector<std::string>& names)
{
  std::vector<std::string> quoted;
  for (const std::string& n : names)
    quoted.push_back(code(n));
  return "one of " + joined(quoted);
}

// An option row as an option file writes it with its default value.
std::string row_text(const option_row_t& row)
{
  switch (row.type)
  {
  case OPTION_DEPRECATED:
    return code(row.name) + " (no longer read)";
  case OPTION_HANDLER:
    return code(row.name + "=");
  default:
    return code(row.name + "=" + row.value);
  }
}

std::string rows_text(const std::vector<option_row_t>& rows)
{
  std::vector<std::string> parts;
  for (const option_row_t& row : rows)
    parts.push_back(row_text(row));
  return joined(parts);
}

// The options cell of an action: what its text holds, its own rows with
// their defaults, and the common rows whose default it changes.
std::string options_cell(const entry_t& e, const std::vector<option_row_t>& common)
{
  std::vector<std::string> parts;
  if (e.takes_action)
    parts.push_back("its text is another action and that action's options");
  for (const notes_t::names_t& set : e.named)
    if (set.option.empty())
      parts.push_back("its text is " + one_of(set.names));
  for (const option_row_t& row : e.own)
  {
    std::string text = row_text(row);
    for (const notes_t::names_t& set : e.named)
      if (set.option == row.name)
        text += " (" + one_of(set.names) + ")";
    parts.push_back(text);
  }
  for (size_t i = 0; i < e.common.size() && i < common.size(); i++)
    if (e.common[i].value != common[i].value)
      parts.push_back(row_text(e.common[i]));
  if (!e.parsed && parts.empty() && e.reads_text)
    parts.push_back("its text is read whole, as one name; no `name=value` options");
  else if (!e.parsed)
    parts.push_back(parts.empty() ? "none, not even those of every action"
                                  : "no `name=value` options");
  else if (parts.empty())
    parts.push_back("those of every action");
  return joined(parts);
}

std::string actions_table(const std::vector<entry_t>& entries,
                          const std::vector<option_row_t>& common)
{
  bool needs = false;
  for (const entry_t& e : entries)
    needs |= !e.needs.empty();
  std::string out = needs ? "| action | needs the talent | options, with their defaults |\n"
                            "|---|---|---|\n"
                          : "| action | options, with their defaults |\n|---|---|\n";
  for (const entry_t& e : entries)
    out += "| " + code(e.keyword) + " | " + (needs ? e.needs + " | " : "") +
           options_cell(e, common) + " |\n";
  return out;
}

// The player's option rows beyond those every player has: its option table
// is rebuilt with the player's own rows alone to count them.
std::vector<option_row_t> own_rows(player_t* p)
{
  p->options.clear();
  size_t shared = p->player_t::get_options().size();
  p->options.clear();
  return rows_of(p->get_options(), shared);
}

// The talents in the link's order, a column a tree; then the talents the
// link does not reach, if any.
std::string talents_text(player_t* p, const std::vector<option_row_t>& rows,
                         const char* const tree_names[3])
{
  std::map<const void*, std::string> names;
  for (const option_t& o : p->get_options())
    if (o.name && o.type == OPTION_TALENT)
      names[o.address] = o.name;

  std::string out;
  std::vector<int*> trees[3];
  std::set<std::string> placed;
  if (p->get_talent_trees(trees[0], trees[1], trees[2]))
  {
    out += "`talents=` reads one digit per place, tree after tree; `-` marks a place whose talent "
           "the program does not model (its digit is read and changes nothing).\n\n| place |";
    size_t first = 1, longest = 0;
    for (int k = 0; k < 3; k++)
    {
      out += " " + std::string(tree_names[k]) + " (digits " + std::to_string(first) + "-" +
             std::to_string(first + trees[k].size() - 1) + ") |";
      first += trees[k].size();
      longest = std::max(longest, trees[k].size());
    }
    out += "\n|---|---|---|---|\n";
    for (size_t i = 0; i < longest; i++)
    {
      out += "| " + std::to_string(i + 1) + " |";
      for (int k = 0; k < 3; k++)
      {
        std::string cell;
        if (i < trees[k].size())
        {
          auto found = names.find(trees[k][i]);
          cell = found == names.end() ? "-" : code(found->second);
          if (found != names.end())
            placed.insert(found->second);
        }
        out += " " + cell + " |";
      }
      out += "\n";
    }
    out += "\nEach talent is also an option of its own name taking the rank "
           "(`<talent>=3`), read after the link.\n\n";
  }
  std::vector<std::string> unplaced;
  for (const option_row_t& row : rows)
    if (row.type == OPTION_TALENT && !placed.count(row.name))
      unplaced.push_back(code(row.name));
  if (!unplaced.empty())
    out += std::string(placed.empty() ? "Each an option of its own name taking the rank: "
                                      : "With no place in the link, set by their option alone: ") +
           joined(unplaced) + ".\n\n";
  return out;
}

// The tree names of each class, in the link's order.
struct class_trees_t
{
  const char* keyword;
  const char* trees[3];
};

const class_trees_t class_trees[] = {
  { "death_knight", { "blood", "frost", "unholy" } },
  { "druid", { "balance", "feral", "restoration" } },
  { "hunter", { "beast mastery", "marksmanship", "survival" } },
  { "mage", { "arcane", "fire", "frost" } },
  { "paladin", { "holy", "protection", "retribution" } },
  { "priest", { "discipline", "holy", "shadow" } },
  { "rogue", { "assassination", "combat", "subtlety" } },
  { "shaman", { "elemental", "enhancement", "restoration" } },
  { "warlock", { "affliction", "demonology", "destruction" } },
  { "warrior", { "arms", "fury", "protection" } },
};

const char* const unnamed_trees[3] = { "tree 1", "tree 2", "tree 3" };

// The hunter's shots need a ranged weapon; every other class's ranged slot
// holds a relic, which a bow is not.
const char* const ranged_classes[] = { "hunter" };

// A simulation with one player of the class, initialised (its default list
// and its pets built) and, when `armed`, with a weapon in the main hand
// and, for a class whose shots need one, a bow: so every action of the
// class can be built.
struct reference_sim_t
{
  sim_t sim;
  player_t* player = nullptr;

  reference_sim_t(const std::string& keyword, bool armed)
  {
    sim.output_file = tmpfile();
    std::vector<std::string> tokens = { "optimal_raid=0", keyword + "=" + keyword };
    if (armed)
    {
      tokens.push_back("main_hand=dagger,weapon=dagger_1.8speed_100dps");
      for (const char* ranged : ranged_classes)
        if (keyword == ranged)
          tokens.push_back("ranged=bow,weapon=bow_3.0speed_100dps");
    }
    for (const std::string& token : tokens)
      option_t::parse_token(&sim, token);
    player = sim.find_player(keyword);
    if (armed)
      sim.init();
  }
};

// A class's section.
std::string class_text(const std::string& keyword, const std::vector<option_row_t>& common,
                       problems_t& problems)
{
  reference_sim_t ref(keyword, true);
  player_t* p = ref.player;
  const char* const* trees = unnamed_trees;
  for (const class_trees_t& c : class_trees)
    if (keyword == c.keyword)
      trees = c.trees;
  name_list_t names;
  p->list_names(names);
  std::vector<option_row_t> rows = own_rows(p);

  std::string out = "## " + keyword + "\n\n" + code(keyword + "=<name>") +
                    " starts a character of the class.\n\n### Actions\n\n"
                    "Its own, tried before the [generic actions](#generic-actions) and the "
                    "[consumables](#consumables). An action with a talent in the second column "
                    "ends the run when the character lacks it.\n\n" +
                    actions_table(build_all(p, names.actions, problems), common) +
                    "\n### Talents\n\n" + talents_text(p, rows, trees) + "### Glyphs\n\n";

  if (names.glyphs.empty())
    out += "`glyphs=` sets none of the class's glyphs: they are switches among its options.\n\n";
  else
  {
    std::vector<std::string> glyphs;
    for (const auto& [name, game] : names.glyphs)
      glyphs.push_back(code(name) + (game.empty() ? "" : " (or " + code(game) + ")"));
    out += "`glyphs=` takes these names, joined by `/`: " + joined(glyphs) + ".\n\n";
  }

  std::vector<option_row_t> class_rows;
  for (const option_row_t& row : rows)
    if (row.type != OPTION_TALENT)
      class_rows.push_back(row);
  out += "### Options\n\n";
  out +=
    class_rows.empty()
      ? "None beyond [those of every character](#options-of-every-character).\n\n"
      : "Beyond [those of every character](#options-of-every-character): " + rows_text(class_rows) +
          ".\n\n";

  out += "### Pets\n\n";
  if (names.pets.empty())
    return out + "None.\n\n";
  std::vector<std::string> pets;
  for (const std::string& pet : names.pets)
    pets.push_back(code(pet));
  out += "`pet=` takes " + joined(pets) +
         "; the pet is then the active player until `active=owner`. Besides its own abilities, "
         "a pet takes the [generic actions](#generic-actions) and the "
         "[consumables](#consumables).\n\n";

  // pets alike (the death knight's bloodworms) share one section
  std::vector<std::pair<std::vector<std::string>, std::string>> sections;
  for (const std::string& pet_name : names.pets)
  {
    pet_t* pet = p->create_pet(pet_name);
    name_list_t pet_names;
    pet->list_names(pet_names);
    std::vector<entry_t> abilities = build_all(pet, pet_names.actions, problems, pet_name);
    std::vector<option_row_t> pet_rows = own_rows(pet);
    std::string body =
      abilities.empty() ? "No abilities of its own.\n\n" : actions_table(abilities, common) + "\n";
    if (!pet_rows.empty())
      body +=
        "Talents and options beyond those of every character: " + rows_text(pet_rows) + ".\n\n";
    if (!sections.empty() && sections.back().second == body)
      sections.back().first.push_back(pet_name);
    else
      sections.push_back({ { pet_name }, body });
  }
  for (const auto& [pet_names, body] : sections)
    out += "#### " + joined(pet_names) + "\n\n" + body;
  return out;
}
}  // namespace

std::string name_reference(std::vector<std::string>* problems_found)
{
  problems_t problems;
  std::vector<std::string> classes = player_t::class_keywords();

  // the generic actions and the consumables, built on a player of the first class
  std::vector<entry_t> generic, consumables;
  std::vector<option_row_t> common, player_rows;
  {
    reference_sim_t ref(classes.front(), true);
    name_list_t names;
    player_t::list_generic_actions(names);
    generic = build_all(ref.player, names.actions, problems);
    name_list_t consumable_names;
    consumable_t::list_names(consumable_names);
    consumables = build_all(ref.player, consumable_names.actions, problems);
    for (const entry_t& e : generic)
      if (e.parsed && common.empty())
        common = e.common;
  }
  // every player's rows, from one with no gear; its name is what the class keyword gave
  {
    reference_sim_t ref(classes.front(), false);
    player_t* p = ref.player;
    p->options.clear();
    player_rows = rows_of(p->player_t::get_options(), 0);
    for (option_row_t& row : player_rows)
      if (row.name == "name")
        row.value.clear();
  }

  std::string contents;
  for (const std::string& keyword : classes)
    contents += (contents.empty() ? "" : ", ") + ("[" + keyword + "](#" + keyword + ")");
  std::string out =
    "# The names Quillbex takes\n\n"
    "Every action, option, talent, glyph and pet name a character's options take, class by "
    "class. The program writes this file from its own tables and a test compares the two, so "
    "a name added to the program without it fails the tests; after such a change write it "
    "again with\n\n"
    "    QUILLBEX_UPDATE_REFERENCE=1 ./build/tests/quillbex_tests --gtest_filter='reference*'\n\n"
    "An option is shown as an option file writes it with its default value: `sec=0` is a "
    "number, `dps=0` a switch (0 or 1), `type=` an empty text. An action's options follow its "
    "name after a `,` (`wait,sec=2`).\n\n"
    "Classes: " +
    contents +
    ". After them: [options of every action](#options-of-every-action), "
    "[generic actions](#generic-actions), [consumables](#consumables) and "
    "[options of every character](#options-of-every-character).\n\n";
  for (const std::string& keyword : classes)
    out += class_text(keyword, common, problems);

  out += "## Options of every action\n\n"
         "Every action that reads options takes these too (the tables say which read none): " +
         rows_text(common) + ".\n\n";
  out +=
    "## Generic actions\n\nEvery character and pet has them.\n\n" + actions_table(generic, common);
  out += "\n## Consumables\n\nEvery character and pet has them.\n\n" +
         actions_table(consumables, common);
  out += "\n## Options of every character\n\n"
         "The gear slots among them take an item ([the README](../README.md#writing-a-character) "
         "describes its pieces): " +
         rows_text(player_rows) + ".\n";
  if (problems_found)
    *problems_found = problems;
  return out;
}
