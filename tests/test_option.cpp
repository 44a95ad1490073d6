// Option rows, tables and lookup, comma lists, the simulation's table and
// its handlers, on objects in memory.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace
{
namespace fs = std::filesystem;

// Takes the line by value, so a string literal can be passed and the parser gets a writable buffer
// that belongs to this call alone.
bool parse_line(sim_t& sim, std::string line)
{
  return option_t::parse_line(&sim, line.data());
}

// Returns the first row with that exact name, or nullptr when there is none. The pointer leads
// into the simulation's own vector, so it stays valid only while that table isn't grown or
// rebuilt. Comparing a std::string with a null name is undefined, so this relies on the table
// holding no end marker.
const option_t* find_row(sim_t& sim, const std::string& name)
{
  for (const option_t& row : sim.get_options())
    if (name == row.name)
      return &row;
  return nullptr;
}

// One of each storing kind, and the rows that address them.
struct row_fields_t
{
  // A non-empty start value lets an append be told from a replacement: "text+=/def" must give
  // "start/def", while "text=abc" must give "abc".
  std::string text = "start";
  // Owned by this object once a copy row has stored into it, and released in the destructor; null
  // means nothing has been stored yet.
  char* copy = nullptr;
  int flag = 0;
  int number = 0, rank = 0;
  double real = 0;
  // Starts with one entry so that parsing "list=b" shows as "a b", which proves the value was
  // added and didn't replace the list.
  std::vector<std::string> list { "a" };
  std::vector<option_t> rows;

  // The rows keep the addresses of this object's own members. A copied or moved object would carry
  // rows that still write into the first one, so the tests build it in place and leave it there.
  row_fields_t()
  {
    const option_t array[] = {
      { "text", OPTION_STRING, &text },  { "text+", OPTION_APPEND, &text },
      { "copy", OPTION_COPY, &copy },    { "flag", OPTION_SWITCH, &flag },
      { "number", OPTION_INT, &number }, { "real", OPTION_REAL, &real },
      { "list", OPTION_LIST, &list },    { "rank", OPTION_TALENT, &rank },
      { nullptr, OPTION_END, nullptr },
    };
    // The copy runs up to the OPTION_END row and leaves that marker out. The strcmp in printed()
    // depends on this, since the marker's name is null.
    option_t::copy(rows, array);
  }
  // The copy row stores plain C memory, hence free() and not delete. Calling free() on null does
  // nothing, so a fixture that never parsed "copy" needs no check.
  ~row_fields_t() { free(copy); }

  // Gives what the rows of that name print, collected through a temporary file because print()
  // writes to a FILE. A name that matches no row and a row that prints nothing both come back as
  // an empty string.
  std::string printed(const char* name) const
  {
    FILE* file = tmpfile();
    for (const option_t& row : rows)
      if (!strcmp(row.name, name))
        row.print(file);
    std::string text = file_text(file);
    fclose(file);
    return text;
  }
  // Saves the whole table in row order into a temporary file and returns the text, so a test can
  // check both which rows are written and their order.
  std::string saved() const
  {
    FILE* file = tmpfile();
    for (const option_t& row : rows)
      row.save(file);
    std::string text = file_text(file);
    fclose(file);
    return text;
  }
};

// Expected for numbers other than 0 and 1. The value is still stored as a switch: 2 and 1e3 end up
// as 1, and 0.5 ends up as 0.
const char* const switch_warning = "quillbex: Acceptable values for 'flag' are '1' or '0'\n";

// A player whose table holds "level" and, to show that the active player is
// asked first, a key the simulation also has.
struct option_player_t : public player_t
{
  // Receives "iterations" while this player is active; the simulation's own count must then stay
  // as it was.
  int shadowed_iterations = 0;
  option_player_t(sim_t* sim, const std::string& name) : player_t(sim, MAGE, name) {}
  void init_base() override {}
  // The table is filled on the first request only. Without the empty() test a second request would
  // append both rows again.
  std::vector<option_t>& get_options() override
  {
    if (options.empty())
    {
      options.push_back({ "level", OPTION_INT, &level });
      options.push_back({ "iterations", OPTION_INT, &shadowed_iterations });
    }
    return options;
  }
};

// Counts the calls of both handlers and is never reset by them, so a test must set it to 0 before
// it relies on the number.
int handler_calls = 0;
// Returning false means the key was not taken, and the lookup goes on to the next row of the same
// name.
bool refusing_handler(sim_t*, const std::string&, const std::string&)
{
  handler_calls++;
  return false;
}
// Returning true ends the lookup, so later rows of the same name are left untouched.
bool accepting_handler(sim_t*, const std::string&, const std::string&)
{
  handler_calls++;
  return true;
}
// A row has one void pointer for every kind of target, so a handler must be cast to fit.
// Converting a function pointer to void* is only conditionally supported by C++, but POSIX
// platforms provide it.
void* as_address(option_handler_t handler)
{
  return reinterpret_cast<void*>(handler);
}

// A fresh folder for tests that need real files, removed afterwards.
struct temp_folder_t
{
  fs::path path;
  temp_folder_t()
  {
    // mkdtemp writes the final name over the six X characters in place, so the pattern has to be a
    // writable string and must end with them.
    std::string pattern = (fs::temp_directory_path() / "quillbex-option-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~temp_folder_t()
  {
    // The overload with an error code doesn't throw when a removal fails, which matters because an
    // exception leaving a destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};
}  // namespace

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

TEST(option_row, each_kind_stores_the_value_and_prints_it)
{
  struct case_t
  {
    const char* key;
    const char* value;
    // Differs from the key in the "text+" case: an appending row prints nothing itself, so its
    // effect has to be read through the "text" row that shares its address.
    const char* shown;  // the row whose print shows the effect
    const char* printed;
    const char* warning;
  };
  // Covers the edges as well as the plain values: an empty text clears the string, an empty number
  // silently becomes 0, a real is printed with two decimals, and rank 0 is the lowest rank
  // accepted.
  const case_t cases[] = {
    { "text", "abc", "text", "text=abc\n", "" },
    { "text", "", "text", "text=\n", "" },
    { "text+", "/def", "text", "text=start/def\n", "" },
    { "copy", "words", "copy", "copy=words\n", "" },
    { "flag", "1", "flag", "flag=1\n", "" },
    { "flag", "0", "flag", "flag=0\n", "" },
    { "flag", "2", "flag", "flag=1\n", switch_warning },
    { "flag", "0.5", "flag", "flag=0\n", switch_warning },
    { "flag", "1e3", "flag", "flag=1\n", switch_warning },
    { "number", "42", "number", "number=42\n", "" },
    { "number", "", "number", "number=0\n", "" },
    { "real", "2.5", "real", "real=2.50\n", "" },
    { "list", "b", "list", "list=a b\n", "" },
    { "rank", "3", "rank", "rank=3\n", "" },
    { "rank", "0", "rank", "rank=0\n", "" },
  };
  for (const case_t& c : cases)
  {
    // Fresh fields for each case, because the expected results of "text+" and "list" build on the
    // start values and not on what the previous case stored.
    row_fields_t fields;
    bool accepted = false;
    // These kinds need no simulation, so null is passed. The output is captured even for quiet
    // cases, so an unexpected warning also fails the test.
    std::string out =
      stdout_of([&] { accepted = option_t::parse(nullptr, fields.rows, c.key, c.value); });
    EXPECT_TRUE(accepted) << c.key << "=" << c.value;
    EXPECT_EQ(out, c.warning) << c.key << "=" << c.value;
    EXPECT_EQ(fields.printed(c.shown), c.printed) << c.key << "=" << c.value;
  }
}

// Text would pass as 0 with a warning; a switch takes only a number.
TEST(option_row, a_switch_refuses_a_value_that_is_no_number)
{
  // The whole value must be a plain decimal number. The C library's strtod would accept "0x1",
  // "inf", "nan" and " 1", and would read the front part of "1x" and "1e", so a parser relying on
  // it alone would let these through. "1e3" is a complete number and is accepted in the test
  // above.
  for (const char* value : { "yes", "on", "true", "0x1", "inf", "nan", "1x", " 1", "--1", "1e" })
  {
    row_fields_t fields;
    // Set to 1 beforehand so that a wrongly stored 0, the usual result of converting text such as
    // "yes", would be noticed.
    fields.flag = 1;
    captured_t stopped =
      capture_stop([&] { option_t::parse(nullptr, fields.rows, "flag", value); });
    EXPECT_EQ(stopped.status, 1) << value;
    EXPECT_EQ(stopped.out,
              std::string("quillbex: Option 'flag' needs 1 or 0, not '") + value + "'.\n");
    EXPECT_EQ(fields.flag, 1) << value;
  }
}

// Complements the accepted ranks 0 and 3 above. The run must end before anything is stored, so the
// field keeps its initial 0.
TEST(option_row, a_talent_row_refuses_a_negative_rank)
{
  for (const char* value : { "-1", "-10" })
  {
    row_fields_t fields;
    captured_t stopped =
      capture_stop([&] { option_t::parse(nullptr, fields.rows, "rank", value); });
    EXPECT_EQ(stopped.status, 1) << value;
    EXPECT_EQ(stopped.out, std::string("quillbex: Talent 'rank' cannot have the negative rank '") +
                             value + "'.\n");
    EXPECT_EQ(fields.rank, 0) << value;
  }
}

TEST(option_row, keys_are_compared_exactly_and_case_sensitively)
{
  row_fields_t fields;
  // Covers different case, a key cut short, a trailing blank and an empty key. None may match
  // "number", so there is neither prefix matching nor trimming at this level.
  for (const char* key : { "Number", "numbe", "number ", "" })
    EXPECT_FALSE(option_t::parse(nullptr, fields.rows, key, "5")) << "'" << key << "'";
  EXPECT_EQ(fields.number, 0);
  // An empty table is a valid argument and simply answers that the key is unknown.
  std::vector<option_t> no_rows;
  EXPECT_FALSE(option_t::parse(nullptr, no_rows, "number", "5"));
}

// "text+" addresses the same string as "text", so printing both would show the value twice. The
// null copy must print as an empty value and not be handed to a %s format.
TEST(option_row, an_appending_row_prints_nothing_and_a_null_copy_prints_empty)
{
  row_fields_t fields;
  EXPECT_EQ(fields.printed("text+"), "");
  EXPECT_EQ(fields.printed("copy"), "copy=\n");
}

TEST(option_row, save_writes_only_rows_that_hold_something)
{
  row_fields_t fields;
  // The fixture's start values "start" and "a" would otherwise be saved. With both cleared, every
  // field is empty, null or zero and nothing may be written.
  fields.text.clear();
  fields.list.clear();
  EXPECT_EQ(fields.saved(), "");

  // "rank" is left out on purpose: it stays 0, so no "rank=" line may appear below. The number -3
  // shows that the test is for non-zero and not for positive, and the two "list" pairs must be
  // joined as "x y".
  const std::pair<const char*, const char*> pairs[] = {
    { "text", "t" },   { "copy", "c" }, { "flag", "1" }, { "number", "-3" },
    { "real", "0.5" }, { "list", "x" }, { "list", "y" },
  };
  for (const auto& [key, value] : pairs)
    ASSERT_TRUE(option_t::parse(nullptr, fields.rows, key, value)) << key;
  EXPECT_EQ(fields.saved(), "text=t\ncopy=c\nflag=1\nnumber=-3\nreal=0.50\nlist=x y\n");
}

TEST(option_row, deprecated_keys_name_their_replacement_and_end_the_run)
{
  // For a deprecated row the address is no storage but the text of the new key. It is a char array
  // because the row holds a non-const void pointer.
  static char replacement[] = "new_key";
  const option_t with_replacement = { "old_key", OPTION_DEPRECATED, replacement };
  // With a null address there is no new key to suggest, so the second line of the message is left
  // out.
  const option_t without = { "old_key", OPTION_DEPRECATED, nullptr };
  captured_t stopped = capture_stop([&] { with_replacement.parse(nullptr, "old_key", "1"); });
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out, "quillbex: option 'old_key' has been deprecated.\n"
                         "quillbex: please use 'new_key' instead.\n");

  stopped = capture_stop([&] { without.parse(nullptr, "old_key", "1"); });
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out, "quillbex: option 'old_key' has been deprecated.\n");
}

TEST(option_lookup, earlier_row_wins_and_a_refusing_handler_lets_later_rows_try)
{
  int first = 0, second = 0;
  // Trace for "k=3": the handler refuses, the first integer row takes the value and ends the
  // lookup, so the second integer row keeps 0.
  std::vector<option_t> refusing = {
    { "k", OPTION_HANDLER, as_address(refusing_handler) },
    { "k", OPTION_INT, &first },
    { "k", OPTION_INT, &second },
  };
  handler_calls = 0;
  EXPECT_TRUE(option_t::parse(nullptr, refusing, "k", "3"));
  EXPECT_EQ(handler_calls, 1);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 0);

  // Here the handler accepts, so the integer row behind it isn't reached and "first" keeps the 3
  // from the previous step instead of becoming 7. The counter was not reset, hence 2.
  std::vector<option_t> accepting = {
    { "k", OPTION_HANDLER, as_address(accepting_handler) },
    { "k", OPTION_INT, &first },
  };
  EXPECT_TRUE(option_t::parse(nullptr, accepting, "k", "7"));
  EXPECT_EQ(handler_calls, 2);
  EXPECT_EQ(first, 3);

  // When the only matching row refuses, the result is the same as for an unknown key.
  std::vector<option_t> only_refusing = { { "k", OPTION_HANDLER, as_address(refusing_handler) } };
  EXPECT_FALSE(option_t::parse(nullptr, only_refusing, "k", "7"));
}

// ---------------------------------------------------------------------------
// Comma lists
// ---------------------------------------------------------------------------

TEST(option_comma_list, pieces_parse_in_order_until_the_first_bad_one)
{
  struct case_t
  {
    const char* text;
    bool accepted;
    const char* message;  // written to the output file
    int a, b;
  };
  // Empty pieces between, before or after commas are skipped. A bad piece ends the parse without
  // undoing earlier ones: in "a=1,zz=3,b=2" the 1 is already in "a", "zz" is refused and "b" keeps
  // 0.
  const case_t cases[] = {
    { "a=1,,b=2,", true, "", 1, 2 },
    { "", true, "", 0, 0 },
    { ",,", true, "", 0, 0 },
    { "a=1,b", false, "ctx: Unexpected parameter 'b'.  Expected format: name=value\n", 1, 0 },
    { "a=1,zz=3,b=2", false, "ctx: Unexpected parameter 'zz'.\n", 1, 0 },
    { "A=1", false, "ctx: Unexpected parameter 'A'.\n", 0, 0 },
  };
  for (const case_t& c : cases)
  {
    // Runs each case through both overloads: the array, whose end is found by its OPTION_END row,
    // and the vector, which has a size and no such row. Results and messages must be the same.
    for (bool from_array : { false, true })
    {
      sim_t sim;
      // Refusals of a comma list go to the simulation's output file and not straight to standard
      // output, so a temporary file takes its place and is read back below.
      sim.output_file = tmpfile();  // the simulation closes it
      int a = 0, b = 0;
      const option_t array[] = {
        { "a", OPTION_INT, &a },
        { "b", OPTION_INT, &b },
        { nullptr, OPTION_END, nullptr },
      };
      std::vector<option_t> rows;
      option_t::copy(rows, array);
      bool accepted = from_array ? option_t::parse(&sim, "ctx", array, c.text)
                                 : option_t::parse(&sim, "ctx", rows, c.text);
      EXPECT_EQ(accepted, c.accepted) << c.text;
      EXPECT_EQ(file_text(sim.output_file), c.message) << c.text;
      EXPECT_EQ(a, c.a) << c.text;
      EXPECT_EQ(b, c.b) << c.text;
    }
  }
}

// The end row must not be copied, which is why two rows are expected and not three. A marker left
// in the middle would put a null name into the table.
TEST(option_comma_list, copy_appends_named_rows_behind_those_already_there)
{
  int x = 0, y = 0;
  std::vector<option_t> rows = { { "first", OPTION_INT, &x } };
  const option_t array[] = { { "second", OPTION_INT, &y }, { nullptr, OPTION_END, nullptr } };
  option_t::copy(rows, array);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[0].name, "first");
  EXPECT_STREQ(rows[1].name, "second");
}

// ---------------------------------------------------------------------------
// Lines and tokens
// ---------------------------------------------------------------------------

TEST(option_line, tokens_apply_in_order_and_a_later_value_replaces_an_earlier_one)
{
  sim_t sim;
  // Blanks and tabs both separate tokens, and the line ending is cut off. The second "iterations"
  // replaces the first, so 200 remains.
  EXPECT_TRUE(parse_line(sim, " \t iterations=100 iterations=200\tmax_time=50 \r\n"));
  EXPECT_EQ(sim.iterations, 200);
  EXPECT_EQ(sim.max_time, 50);

  // The plus sign belongs to the key: "raid_events+=/b" is found as the separate row
  // "raid_events+", which appends to the same string.
  EXPECT_TRUE(parse_line(sim, "raid_events=a raid_events+=/b alias=x=y"));
  EXPECT_EQ(sim.raid_events_str, "a/b");
  EXPECT_EQ(sim.alias.alias_str, "x=y");  // only the first "=" splits
}

TEST(option_line, a_failing_token_stops_the_line_and_keeps_what_came_before)
{
  sim_t sim;
  std::string out;
  bool accepted = true;
  // Keys are case sensitive, so "Iterations" is unknown. The 5 stored before it stays, and
  // "max_time=10" behind it isn't reached, which leaves the default of 300.
  out = stdout_of([&] { accepted = parse_line(sim, "iterations=5 Iterations=6 max_time=10"); });
  EXPECT_FALSE(accepted);
  EXPECT_EQ(out, "quillbex: Unknown option/value pair: 'Iterations' : '6'\n");
  EXPECT_EQ(sim.iterations, 5);
  EXPECT_EQ(sim.max_time, 300);
}

TEST(option_line, blanks_around_a_line_are_cut_but_a_carriage_return_inside_stays)
{
  sim_t sim;
  // The carriage returns at both ends are trimmed with the other blanks, but the one between "a"
  // and "b" is no separator and becomes part of the value.
  EXPECT_TRUE(parse_line(sim, "\r\tdefault_server=a\rb default_region=eu\r"));
  EXPECT_EQ(sim.default_server_str, "a\rb");
  EXPECT_EQ(sim.default_region_str, "eu");
}

TEST(option_line, option_files_that_cannot_be_opened_end_the_run)
{
  struct case_t
  {
    const char* token;
    const char* message;
  };
  // A token without "=" is taken as the name of an option file, while "input=" names one
  // explicitly. Both end the run when the file can't be read, but with different messages.
  const case_t cases[] = {
    // a bare word is most often a mistyped file name: the refusal says why
    { "no_such_file.txt",
      "quillbex: Unable to read option file 'no_such_file.txt': No such file or directory (an "
      "option is written name=value)\n" },
    { ".", "quillbex: Unable to read option file '.': Is a directory (an option is written "
           "name=value)\n" },
    { "input=no_such_file.txt",
      "quillbex: Unable to open input parameter file 'no_such_file.txt'\n" },
    // a folder opens but cannot be read as a file
    { "input=.", "quillbex: Unable to open input parameter file '.'\n" },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    captured_t stopped = capture_stop([&] { option_t::parse_token(&sim, c.token); });
    EXPECT_EQ(stopped.status, 1) << c.token;
    EXPECT_EQ(stopped.out, c.message) << c.token;
    // The nesting depth must be back at 0 even when the file was refused, or later files would be
    // counted as nested.
    EXPECT_EQ(sim.option_file_depth, 0) << c.token;
  }
}

TEST(option_line, parse_file_reads_an_open_file_with_the_reader_rules)
{
  sim_t sim;
  FILE* file = tmpfile();
  fputs("# iterations=1\n\n   \t\niterations=7 bogus=1 max_time=9\nmax_time=8\n", file);
  // After writing, the position is at the end of the file. C also requires repositioning between
  // writing to and reading from the same stream.
  rewind(file);
  std::string out = stdout_of([&] { EXPECT_TRUE(option_t::parse_file(&sim, file)); });
  // parse_file leaves the file open, so closing it is the caller's job.
  fclose(file);
  EXPECT_EQ(out, "quillbex: Unknown option/value pair: 'bogus' : '1'\n");
  EXPECT_EQ(sim.iterations, 7);
  EXPECT_EQ(sim.max_time, 8);
}

// ---------------------------------------------------------------------------
// Standard input kept for later simulations
// ---------------------------------------------------------------------------

TEST(option_stdin, simulations_built_later_parse_the_kept_text)
{
  sim_t first;
  // Marks standard input as already read, so "-" uses the kept text and the test doesn't wait for
  // real input. The text ends without a newline to show that its last line still counts.
  first.stdin_read = true;
  first.stdin_text = "iterations=9\n#iterations=1\nmax_time=20";
  sim_t child(&first, 1);
  // Built from a child and not from the first simulation, so the kept text has to be passed on
  // through more than one level.
  sim_t grandchild(&child, 0);
  for (sim_t* sim : { &first, &child, &grandchild })
  {
    EXPECT_TRUE(option_t::parse_token(sim, "-"));
    EXPECT_EQ(sim->iterations, 9);
    EXPECT_EQ(sim->max_time, 20);
  }
}

TEST(option_stdin, a_second_dash_of_one_simulation_reads_nothing)
{
  sim_t sim;
  sim.stdin_read = true;
  // The text contains a dash of its own. Trace: 3 is stored, the inner dash reads nothing and
  // succeeds, then the next line sets max_time to 7. Without that rule the text would keep reading
  // itself.
  sim.stdin_text = "iterations=3 -\nmax_time=7\n";
  sim.max_time = 0;
  captured_t read = capture_stop([&] {
    // the dash inside the text, then one more on the command line
    EXPECT_TRUE(option_t::parse_token(&sim, "-"));
    EXPECT_TRUE(option_t::parse_token(&sim, "-"));
  });
  // A status of -1 means the callable returned normally and the run was not ended.
  EXPECT_EQ(read.status, -1);
  EXPECT_EQ(read.out, "");
  EXPECT_EQ(sim.iterations, 3);
  EXPECT_EQ(sim.max_time, 7);
  EXPECT_EQ(sim.option_file_depth, 0);
}

// ---------------------------------------------------------------------------
// The simulation's table
// ---------------------------------------------------------------------------

TEST(sim_options, rows_follow_the_dump_order_then_target_then_scale_factors)
{
  // The order is part of the contract, since the option dump prints the rows in it. Names are
  // compared letter by letter, so "armor_update_internval" must stay spelled as it is here.
  const char* const expected[] = {
    "iterations",
    "max_time",
    "optimal_raid",
    "patch",
    "threads",
    "channel_lag",
    "channel_lag_range",
    "gcd_lag",
    "gcd_lag_range",
    "queue_lag",
    "queue_lag_range",
    "reaction_time",
    "travel_variance",
    "save_profiles",
    "combat_log",
    "debug",
    "html",
    "xml",
    "log",
    "output",
    "wiki",
    "abominations_might",
    "arcane_brilliance",
    "battle_shout",
    "bleeding",
    "blessing_of_kings",
    "blessing_of_might",
    "blessing_of_wisdom",
    "blood_frenzy",
    "bloodlust",
    "bloodlust_early",
    "crypt_fever",
    "curse_of_elements",
    "divine_spirit",
    "earth_and_moon",
    "faerie_fire",
    "ferocious_inspiration",
    "fortitude",
    "heroic_presence",
    "hunters_mark",
    "improved_moonkin_aura",
    "improved_scorch",
    "improved_shadow_bolt",
    "judgement_of_wisdom",
    "leader_of_the_pack",
    "mana_spring",
    "mangle",
    "mark_of_the_wild",
    "master_poisoner",
    "misery",
    "moonkin_aura",
    "poisoned",
    "replenishment",
    "sanctified_retribution",
    "savage_combat",
    "snare",
    "strength_of_earth",
    "sunder_armor",
    "swift_retribution",
    "thunder_clap",
    "totem_of_wrath",
    "trauma",
    "trueshot_aura",
    "unleashed_rage",
    "windfury_totem",
    "winters_chill",
    "wrath_of_air",
    "infinite_energy",
    "infinite_focus",
    "infinite_health",
    "infinite_mana",
    "infinite_rage",
    "infinite_runic",
    "regen_periodicity",
    "smooth_rng",
    "deterministic_roll",
    "average_range",
    "average_gauss",
    "party",
    "active",
    "armor_update_internval",
    "merge_ignite",
    "replenishment_targets",
    "seed",
    "wheel_granularity",
    "wheel_seconds",
    "http_throttle",
    "duration_uptimes",
    "raid_events",
    "raid_events+",
    "debug_exp",
    "death_knight",
    "druid",
    "hunter",
    "mage",
    "priest",
    "paladin",
    "rogue",
    "shaman",
    "warlock",
    "warrior",
    "pet",
    "player",
    "armory",
    "armory_cache_clear",
    "armory_domain",
    "armory_connect",
    "armory_timeout",
    "default_region",
    "default_server",
    "alias",
    "alias+",
    "chart_service_url",
  };
  sim_t sim;
  // Held by reference, so that the address comparison at the end can tell the simulation's own
  // vector from a rebuilt copy.
  std::vector<option_t>& rows = sim.get_options();
  const size_t own = std::size(expected);
  // An assertion and not an expectation: with a shorter table the loops below would index past its
  // end.
  ASSERT_GT(rows.size(), own + 20);
  for (size_t i = 0; i < own; i++)
    EXPECT_STREQ(rows[i].name, expected[i]) << "row " << i;

  std::vector<option_t> target_rows;
  // The target appends its rows to a vector it is given, so calling it with an empty one yields
  // exactly the block expected behind the simulation's own rows.
  sim.target->get_options(target_rows);
  for (size_t i = 0; i < target_rows.size(); i++)
    EXPECT_STREQ(rows[own + i].name, target_rows[i].name);
  EXPECT_STREQ(rows[own + target_rows.size()].name, "calculate_scale_factors");
  EXPECT_STREQ(rows.back().name, "scale_weapon_dps");

  // every key once, or a later row would silently never be reached
  for (size_t i = 0; i < rows.size(); i++)
    for (size_t j = i + 1; j < rows.size(); j++)
      EXPECT_STRNE(rows[i].name, rows[j].name);

  // built once: a second request answers the same vector
  EXPECT_EQ(&sim.get_options(), &rows);
  EXPECT_EQ(sim.get_options().size(), rows.size());
}

TEST(sim_options, keys_reach_the_fields_named_after_them)
{
  sim_t sim;
  // "party" is a list row that keeps whole values: "a,b" isn't split at its comma, so two uses
  // give two entries. "alias+" extends what "alias" set, giving "ab".
  ASSERT_TRUE(parse_line(sim, "output=o.txt combat_log=c.txt html=h.html wiki=w.txt xml=x.xml "
                              "party=a,b party=c infinite_health=0 infinite_runic=1 "
                              "armor_update_internval=7 default_region=eu default_server=srv "
                              "alias=a alias+=b seed=42 wheel_granularity=2.5 queue_lag=0.3"));
  EXPECT_EQ(sim.output_file_str, "o.txt");
  EXPECT_EQ(sim.combat_log_str, "c.txt");
  EXPECT_EQ(sim.html_file_str, "h.html");
  EXPECT_EQ(sim.wiki_file_str, "w.txt");
  EXPECT_EQ(sim.xml_file_str, "x.xml");
  EXPECT_EQ(sim.party_encoding, (std::vector<std::string> { "a,b", "c" }));
  EXPECT_EQ(sim.infinite_resource[RESOURCE_HEALTH], 0);
  EXPECT_EQ(sim.infinite_resource[RESOURCE_RUNIC], 1);
  EXPECT_EQ(sim.armor_update_interval, 7);
  EXPECT_EQ(sim.default_region_str, "eu");
  EXPECT_EQ(sim.default_server_str, "srv");
  EXPECT_EQ(sim.alias.alias_str, "ab");
  EXPECT_EQ(sim.seed, 42);
  EXPECT_EQ(sim.wheel_granularity, 2.5);
  EXPECT_EQ(sim.queue_lag, 0.3);
}

TEST(sim_options, scale_factor_keys_reach_the_scaling_record)
{
  struct case_t
  {
    const char* key;
    int stat;
  };
  const case_t cases[] = {
    { "scale_strength", STAT_STRENGTH },
    { "scale_agility", STAT_AGILITY },
    { "scale_stamina", STAT_STAMINA },
    { "scale_intellect", STAT_INTELLECT },
    { "scale_spirit", STAT_SPIRIT },
    { "scale_spell_power", STAT_SPELL_POWER },
    { "scale_attack_power", STAT_ATTACK_POWER },
    { "scale_expertise_rating", STAT_EXPERTISE_RATING },
    { "scale_armor_penetration_rating", STAT_ARMOR_PENETRATION_RATING },
    { "scale_hit_rating", STAT_HIT_RATING },
    { "scale_crit_rating", STAT_CRIT_RATING },
    { "scale_haste_rating", STAT_HASTE_RATING },
    { "scale_weapon_dps", STAT_WEAPON_DPS },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    EXPECT_TRUE(sim.parse_option(c.key, "12.5"));
    // Goes through the whole array and not just the expected entry, so a key wired to the wrong
    // stat, or one writing to two stats, is noticed.
    for (int stat = 0; stat < STAT_MAX; stat++)
      EXPECT_EQ(sim.scaling->stats[stat], stat == c.stat ? 12.5 : 0) << c.key << " " << stat;
  }

  sim_t sim;
  // Smoothing is on by default, so the line below turns it off; setting it to 1 would prove
  // nothing.
  EXPECT_EQ(sim.scaling->smooth_scale_factors, 1);
  ASSERT_TRUE(parse_line(sim, "calculate_scale_factors=1 smooth_scale_factors=0 "
                              "normalize_scale_factors=1 debug_scale_factors=1 "
                              "center_scale_delta=1 scale_lag=1 scale_factor_noise=0.25"));
  const scaling_t& s = *sim.scaling;
  // The line gave 1 to each of these five, so the sum must be 5; a single key that missed its
  // field and left a 0 would make it 4.
  EXPECT_EQ(s.calculate_scale_factors + s.normalize_scale_factors + s.debug_scale_factors +
              s.center_scale_delta + s.scale_lag,
            5);
  EXPECT_EQ(s.smooth_scale_factors, 0);
  EXPECT_EQ(s.scale_factor_noise, 0.25);
}

TEST(sim_options, patch_reads_three_numbers_and_refuses_anything_else)
{
  struct case_t
  {
    const char* value;
    bool accepted;
    int64_t patch;
    const char* out;
  };
  // The three numbers combine as major * 10000 + minor * 100 + last: 3.1.2 gives 30000 + 100 + 2 =
  // 30102. Empty pieces are dropped, so "3..2.0" still has three. A refused value leaves the
  // default 30103, and two messages appear: the format hint and then the general refusal of the
  // pair.
  const case_t cases[] = {
    { "3.2.0", true, 30200, "" },
    { "3..2.0", true, 30200, "" },
    { "3.1.2", true, 30102, "" },
    { "3.2", false, 30103,
      "quillbex: Expected format: -patch=#.#.#\n"
      "quillbex: Unknown option/value pair: 'patch' : '3.2'\n" },
    { "3.2.0.1", false, 30103,
      "quillbex: Expected format: -patch=#.#.#\n"
      "quillbex: Unknown option/value pair: 'patch' : '3.2.0.1'\n" },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    bool accepted = false;
    std::string token = std::string("patch=") + c.value;
    std::string out = stdout_of([&] { accepted = option_t::parse_token(&sim, token); });
    EXPECT_EQ(accepted, c.accepted) << c.value;
    EXPECT_EQ(sim.patch, c.patch) << c.value;
    EXPECT_EQ(out, c.out) << c.value;
  }
}

TEST(sim_options, optimal_raid_overwrites_earlier_switches_and_later_ones_override_it)
{
  // The integer rows that optimal_raid writes to. "bloodlust_early" and "heroic_presence" are
  // absent because it leaves them alone, and "rampage" because it has no row; these three are
  // checked separately below.
  const char* const raid_switches[] = {
    "abominations_might",
    "arcane_brilliance",
    "battle_shout",
    "bleeding",
    "blessing_of_kings",
    "blessing_of_might",
    "blessing_of_wisdom",
    "blood_frenzy",
    "bloodlust",
    "crypt_fever",
    "curse_of_elements",
    "divine_spirit",
    "earth_and_moon",
    "faerie_fire",
    "ferocious_inspiration",
    "fortitude",
    "hunters_mark",
    "improved_moonkin_aura",
    "improved_scorch",
    "improved_shadow_bolt",
    "judgement_of_wisdom",
    "leader_of_the_pack",
    "mana_spring",
    "mangle",
    "mark_of_the_wild",
    "master_poisoner",
    "misery",
    "moonkin_aura",
    "poisoned",
    "replenishment",
    "sanctified_retribution",
    "savage_combat",
    "snare",
    "strength_of_earth",
    "sunder_armor",
    "swift_retribution",
    "thunder_clap",
    "totem_of_wrath",
    "trauma",
    "trueshot_aura",
    "unleashed_rage",
    "windfury_totem",
    "winters_chill",
    "wrath_of_air",
  };
  // Reads a switch through the address in its row, so it may only be used for rows that point to
  // an int. The lambda returns a value, where a fatal assertion can't be used; a missing row gives
  // -1, which then fails the comparisons too.
  auto value_of = [](sim_t& sim, const char* name) {
    const option_t* row = find_row(sim, name);
    EXPECT_TRUE(row) << name;
    return row ? *static_cast<int*>(row->address) : -1;
  };

  {
    sim_t sim;
    // optimal_raid writes its value at the moment it is parsed, so the 0 clears the whole group
    // first and the later "bloodlust=1" stands.
    ASSERT_TRUE(parse_line(sim, "optimal_raid=0 bloodlust=1"));
    for (const char* name : raid_switches)
      EXPECT_EQ(value_of(sim, name), !strcmp(name, "bloodlust") ? 1 : 0) << name;
    EXPECT_EQ(sim.rampage, 0);
    EXPECT_EQ(sim.optimal_raid, 0);
    EXPECT_EQ(value_of(sim, "bloodlust_early"), 0);
    EXPECT_EQ(value_of(sim, "heroic_presence"), 0);
  }
  {
    sim_t sim;
    // The same keys in reverse order: now the 0 overwrites "bloodlust=1", while the two switches
    // outside the group keep their 1.
    ASSERT_TRUE(parse_line(sim, "bloodlust_early=1 heroic_presence=1 bloodlust=1 optimal_raid=0"));
    for (const char* name : raid_switches)
      EXPECT_EQ(value_of(sim, name), 0) << name;
    EXPECT_EQ(sim.rampage, 0);
    EXPECT_EQ(value_of(sim, "bloodlust_early"), 1);
    EXPECT_EQ(value_of(sim, "heroic_presence"), 1);
  }
  {
    // any integer is taken, not only 0 and 1
    sim_t sim;
    // The given number itself is copied into the group, so 3 arrives as 3 and isn't reduced to 1.
    ASSERT_TRUE(parse_line(sim, "optimal_raid=0 optimal_raid=3"));
    EXPECT_EQ(sim.optimal_raid, 3);
    EXPECT_EQ(sim.misery, 3);
    EXPECT_EQ(sim.rampage, 3);
  }
}

// ---------------------------------------------------------------------------
// The active player
// ---------------------------------------------------------------------------

TEST(sim_active, the_active_player_is_asked_before_the_simulation)
{
  sim_t sim;
  // Constructing a player with the simulation is enough for "active=Bob" to find it. The tests
  // never delete these players.
  auto* bob = new option_player_t(&sim, "Bob");
  auto* ann = new option_player_t(&sim, "Ann");

  // Each "active=" changes where the following tokens of the same line go. With Bob active,
  // "iterations=5" lands in his shadowed field, so the simulation keeps its default of 1000.
  ASSERT_TRUE(parse_line(sim, "active=Bob level=70 iterations=5 active=Ann level=71"));
  EXPECT_EQ(bob->level, 70);
  EXPECT_EQ(bob->shadowed_iterations, 5);
  EXPECT_EQ(ann->level, 71);
  EXPECT_EQ(sim.iterations, 1000);
  EXPECT_EQ(sim.active_player, ann);

  // With no player active the same key reaches the simulation's own row again.
  ASSERT_TRUE(parse_line(sim, "active=none iterations=6"));
  EXPECT_EQ(sim.active_player, nullptr);
  EXPECT_EQ(sim.iterations, 6);

  std::string out;
  bool accepted = true;
  // "level" exists in the players' tables only, so without an active player it is an unknown
  // option.
  out = stdout_of([&] { accepted = parse_line(sim, "level=72"); });
  EXPECT_FALSE(accepted);
  EXPECT_EQ(out, "quillbex: Unknown option/value pair: 'level' : '72'\n");

  // "0" is a second way to write "none"; Bob is activated first so that there is something to
  // clear.
  ASSERT_TRUE(parse_line(sim, "active=Bob active=0"));
  EXPECT_EQ(sim.active_player, nullptr);
}

TEST(sim_active, a_plain_integer_row_on_a_talent_tree_refuses_a_negative_rank)
{
  // a class whose talent rows are integer rows onto its talent trees
  struct ranked_player_t : public option_player_t
  {
    int ignite = 0;
    ranked_player_t(sim_t* sim) : option_player_t(sim, "Cid") {}
    std::vector<option_t>& get_options() override
    {
      // The base call fills the shared vector with its two rows, then the talent row is added. The
      // outer test is needed as well, because without it "ignite" would be appended again on each
      // request.
      if (options.empty())
      {
        option_player_t::get_options();
        options.push_back({ "ignite", OPTION_INT, &ignite });
      }
      return options;
    }
    // Reports the same address that the "ignite" row stores into. This shared address is what
    // marks a plain integer row as a talent, since its kind is OPTION_INT like that of "level".
    bool get_talent_trees(std::vector<int*>& a, std::vector<int*>&, std::vector<int*>&) override
    {
      a.push_back(&ignite);
      return true;
    }
  };
  sim_t sim;
  auto* cid = new ranked_player_t(&sim);
  sim.active_player = cid;
  ASSERT_TRUE(parse_line(sim, "ignite=2 level=-1"));  // a level is no talent
  EXPECT_EQ(cid->ignite, 2);
  captured_t stopped = capture_stop([&] { parse_line(sim, "ignite=-1"); });
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out, "quillbex: Talent 'ignite' cannot have the negative rank '-1'.\n");
}

TEST(sim_active, naming_no_player_refuses_and_leaves_none_active)
{
  sim_t sim;
  auto* bob = new option_player_t(&sim, "Bob");
  // Bob starts out active, so the final null shows that a failed lookup clears the choice and
  // doesn't leave the following options going to him.
  sim.active_player = bob;
  bool accepted = true;
  std::string out = stdout_of([&] { accepted = parse_line(sim, "active=Nobody"); });
  EXPECT_FALSE(accepted);
  EXPECT_EQ(out, "quillbex: Unable to find player Nobody\n"
                 "quillbex: Unknown option/value pair: 'active' : 'Nobody'\n");
  EXPECT_EQ(sim.active_player, nullptr);
}

TEST(sim_active, owner_returns_from_a_pet_and_is_an_error_without_one)
{
  sim_t sim;
  auto* bob = new option_player_t(&sim, "Bob");
  // The pet is given Bob as its owner, which is where "active=owner" must lead.
  auto* pet = new pet_t(&sim, bob, "cat");
  sim.active_player = pet;
  ASSERT_TRUE(parse_line(sim, "active=owner"));
  EXPECT_EQ(sim.active_player, bob);

  // A player that is no pet and no active player at all are refused with the same message. The
  // casts give the list a single element type.
  for (player_t* active : { (player_t*)bob, (player_t*)nullptr })
  {
    sim.active_player = active;
    captured_t stopped = capture_stop([&] { parse_line(sim, "active=owner"); });
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(stopped.out, "quillbex: 'active=owner' needs an active pet or guardian.\n");
  }
}

TEST(sim_active, a_keyword_whose_player_cannot_be_built_fails_and_leaves_none_active)
{
  sim_t sim;
  // An active player is set first so that the null at the end is a result of the failed keyword
  // and not just the initial state.
  sim.active_player = new option_player_t(&sim, "Bob");
  bool accepted = true;
  std::string out = stdout_of([&] { accepted = parse_line(sim, "pet=no_such_pet"); });
  EXPECT_FALSE(accepted);
  EXPECT_EQ(out, "quillbex: Unknown option/value pair: 'pet' : 'no_such_pet'\n");
  EXPECT_EQ(sim.active_player, nullptr);
}

TEST(sim_active, armory_needs_a_region_a_server_and_a_name)
{
  // Empty pieces don't count: "us,,realm," still holds only a region and a server, one word short
  // of the three required.
  for (const char* value : { "us", "us,realm", "us,,realm," })
  {
    sim_t sim;
    captured_t stopped = capture_stop([&] { sim.parse_option("armory", value); });
    EXPECT_EQ(stopped.status, 1) << value;
    EXPECT_EQ(stopped.out,
              "quillbex: Expected format is: armory=region,server,player1,player2,...\n")
      << value;
  }
}

// ---------------------------------------------------------------------------
// The command line
// ---------------------------------------------------------------------------

TEST(sim_command_line, words_parse_until_the_first_failure)
{
  {
    sim_t sim;
    char program[] = "quillbex";
    char* argv[] = { program, nullptr };
    // The program name alone gives nothing to parse and is answered with false, yet argc is still
    // recorded.
    EXPECT_FALSE(sim.parse_options(1, argv));
    EXPECT_EQ(sim.argc, 1);
  }
  {
    sim_t sim;
    // One word may carry several tokens, so both options in the second word are stored. "bogus"
    // then stops the parse, and max_time keeps its default of 300.
    std::vector<std::string> words = { "quillbex", "iterations=5 threads=2", "bogus=1",
                                       "max_time=10" };
    // The pointers lead into the strings of "words", so that vector must not change or go away
    // while argv is in use.
    std::vector<char*> argv;
    for (std::string& w : words)
      argv.push_back(w.data());
    bool accepted = true;
    std::string out =
      stdout_of([&] { accepted = sim.parse_options((int)argv.size(), argv.data()); });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(out, "quillbex: Unknown option/value pair: 'bogus' : '1'\n");
    EXPECT_EQ(sim.iterations, 5);
    EXPECT_EQ(sim.threads, 2);
    EXPECT_EQ(sim.max_time, 300);
    // The simulation keeps the caller's pointer and makes no copy of the array, so argv has to
    // outlive it and any simulation built from it.
    EXPECT_EQ(sim.argv, argv.data());
  }
}

// Logging overrides the 50 iterations and 4 threads given on the same line. The trailing blanks in
// the word show whether the parser trimmed a copy or the caller's own text.
TEST(sim_command_line, log_forces_one_iteration_on_one_thread_and_words_stay_unchanged)
{
  sim_t sim;
  std::vector<std::string> words = { "quillbex", "iterations=50 threads=4 log=1  \t" };
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  ASSERT_TRUE(sim.parse_options((int)argv.size(), argv.data()));
  EXPECT_EQ(sim.iterations, 1);
  EXPECT_EQ(sim.threads, 1);
  // later simulations parse the same words again
  EXPECT_STREQ(argv[1], "iterations=50 threads=4 log=1  \t");
}

TEST(sim_command_line, only_the_first_simulation_opens_the_combat_log_and_traces)
{
  temp_folder_t folder;
  std::string log_file = (folder.path / "combat.txt").string();
  std::vector<std::string> words = { "quillbex", "iterations=20 log=1", "combat_log=" + log_file };
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());

  sim_t first;
  ASSERT_TRUE(first.parse_options((int)argv.size(), argv.data()));
  EXPECT_NE(first.combat_log_file, nullptr);
  EXPECT_EQ(first.log, 1);
  EXPECT_EQ(first.iterations, 1);
  fputs("first line\n", first.combat_log_file);
  // Puts the text into the file now. Should the child open the same path for writing, the line
  // would be cut away and the final comparison would fail.
  fflush(first.combat_log_file);

  // The child parses the same words but gets no log, so the single iteration forced on the first
  // simulation doesn't apply and it keeps the 20 that was asked for.
  sim_t child(&first, 1);
  EXPECT_EQ(child.combat_log_file, nullptr);
  EXPECT_EQ(child.log, 0);
  EXPECT_EQ(child.iterations, 20);
  EXPECT_EQ(child.output_file, stdout);

  // the child left the first simulation's log as it was
  FILE* written = fopen(log_file.c_str(), "r");
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(file_text(written), "first line\n");
  fclose(written);
}

TEST(sim_command_line, files_that_cannot_be_written_end_the_run)
{
  struct case_t
  {
    const char* key;
    const char* message;
  };
  const case_t cases[] = {
    { "output", "quillbex: Unable to open output file '%s'\n" },
    { "combat_log", "quillbex: Unable to open combat log file '%s'\n" },
  };
  temp_folder_t folder;
  // The folder in the middle doesn't exist, so opening the file fails whatever rights the test
  // runs with.
  std::string path = (folder.path / "no_folder" / "file.txt").string();
  for (const case_t& c : cases)
  {
    sim_t sim;
    std::vector<std::string> words = { "quillbex", std::string(c.key) + "=" + path };
    std::vector<char*> argv;
    for (std::string& w : words)
      argv.push_back(w.data());
    captured_t stopped = capture_stop([&] { sim.parse_options((int)argv.size(), argv.data()); });
    EXPECT_EQ(stopped.status, 1) << c.key;
    EXPECT_EQ(stopped.out, string_printf(c.message, path.c_str())) << c.key;
  }
}

// A profile changed after the first simulation read it stops a worker's
// parse; the worker frees what it had built by then (its target, scale
// factors and players), which the sanitizer build's leak check sees.
TEST(sim_command_line, a_worker_whose_parse_stops_frees_what_it_built)
{
  temp_folder_t folder;
  std::string profile = (folder.path / "in.quillbex").string();
  // The temporary stream is closed at the end of the statement, so the content is on disk before
  // the first simulation reads it.
  std::ofstream(profile) << "mage=M\niterations=4\n";
  std::vector<std::string> words = { "quillbex", profile, "threads=2" };
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());

  sim_t first;
  ASSERT_TRUE(first.parse_options((int)argv.size(), argv.data()));
  // Opening the file again replaces its content. The "mage=M" line stays in front so that the
  // worker has already built a player when the bad number stops it.
  std::ofstream(profile) << "mage=M\niterations=abc\n";
  // The worker parses in its constructor, so the run is ended while the object is still being
  // built and its destructor will not run.
  captured_t stopped = capture_stop([&] { sim_t child(&first, 1); });
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out, "quillbex: Option 'iterations' needs a number, not 'abc'.\n");
}

TEST(sim_command_line, debug_dumps_every_option_once_to_the_output_file)
{
  temp_folder_t folder;
  std::string out_file = (folder.path / "out.txt").string();
  std::vector<std::string> words = { "quillbex", "iterations=50", "debug=1", "output=" + out_file };
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());

  sim_t first;
  // Created before the parse, because the dump is written during it and has to include a player's
  // section.
  new option_player_t(&first, "Bob");
  ASSERT_TRUE(first.parse_options((int)argv.size(), argv.data()));
  EXPECT_EQ(first.log, 1);
  EXPECT_EQ(first.iterations, 1);
  {
    sim_t child(&first, 1);
    // The child turns debugging off for itself; the count of headings below confirms that it added
    // no second dump.
    EXPECT_EQ(child.debug, 0);
  }
  // The first simulation still has the file open, so buffered text must be written out before a
  // second handle reads it.
  fflush(first.output_file);
  FILE* written = fopen(out_file.c_str(), "r");
  ASSERT_NE(written, nullptr);
  std::string dump = file_text(written);
  fclose(written);
  // rfind with position 0 can match only at the very start, so this tests a prefix. The dump shows
  // 50 although the simulation now runs 1 iteration, so it is written before the override.
  EXPECT_EQ(dump.rfind("\nWorld of Warcraft Raid Simulator Options:\n\nSimulation Engine:\n"
                       "iterations=50\nmax_time=300.00\nthreads=0\n",
                       0),
            0u)
    << dump;
  EXPECT_EQ(count_of(dump, "Raid Simulator Options"), 1);
  EXPECT_NE(dump.find("\nparty=\n"), std::string::npos);
  // The player's own rows follow its heading: the default level 80 and the shadowed "iterations",
  // still 0 because the 50 was parsed with no player active.
  EXPECT_NE(dump.find("\nPlayer: Bob (mage)\nlevel=80\niterations=0\n\n"), std::string::npos)
    << dump;
}
