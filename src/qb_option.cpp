// Option tables and the option reader: rows and their value kinds, comma
// lists, the command line, option files and standard input, the
// simulation's own table and the handlers behind its special keys.
#include "quillbex.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace
{
// A file that includes itself would otherwise recurse without end.
constexpr int max_option_file_depth = 64;

// No profile comes near this; an endless device (/dev/zero, a pipe that
// never ends) stops here instead of filling the memory.
constexpr size_t max_option_file_size = (size_t)16 << 20;

bool is_blank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void* handler_address(option_handler_t handler)
{
  return reinterpret_cast<void*>(handler);
}

// Reads the stream to its end; false when reading failed (a folder, a
// device error), so the caller treats it like a file that cannot be opened.
// A stream longer than the limit ends the run, naming it as `what`.
bool read_stream(FILE* file, std::string& text, const std::string& what)
{
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
  {
    if (text.size() + got > max_option_file_size)
      quit_run("quillbex: %s holds more than %zu MB of options\n", what.c_str(),
               max_option_file_size >> 20);
    text.append(buffer, got);
  }
  return !ferror(file);
}

struct file_closer_t
{
  void operator()(FILE* file) const { fclose(file); }
};
typedef std::unique_ptr<FILE, file_closer_t> file_handle_t;

// Reads a whole option file; 0, or the error that kept it from being
// opened or read.
int read_option_file(const std::string& name, std::string& text)
{
  errno = 0;
  file_handle_t file(fopen(name.c_str(), "r"));
  if (!file)
    return errno ? errno : ENOENT;
  if (!read_stream(file.get(), text, "Option file '" + name + "'"))
    return errno ? errno : EIO;
  return 0;
}

// Counts one level of option-file nesting for as long as it lives, so the
// count is right again when a stop unwinds through nested files.
struct nesting_guard_t
{
  sim_t* sim;
  nesting_guard_t(sim_t* s, const std::string& name) : sim(s)
  {
    if (sim->option_file_depth >= max_option_file_depth)
      quit_run("quillbex: Option files nest too deeply at '%s'\n", name.c_str());
    sim->option_file_depth++;
  }
  ~nesting_guard_t() { sim->option_file_depth--; }
  nesting_guard_t(const nesting_guard_t&) = delete;
  nesting_guard_t& operator=(const nesting_guard_t&) = delete;
};

// The reader loop over text already read: each line is read whole, however
// long, so a long comment or action list is never cut into options of its
// own; "#" as the very first character makes the whole line a comment, blank
// lines are skipped, and a failing token drops only the rest of its own line.
void parse_text(sim_t* sim, const std::string& text)
{
  std::string line;
  size_t pos = 0;
  while (pos < text.size())
  {
    size_t newline = text.find('\n', pos);
    size_t end = newline == std::string::npos ? text.size() : newline + 1;
    line.assign(text, pos, end - pos);
    pos = end;

    if (line[0] == '#')
      continue;
    bool blank = true;
    for (char c : line)
      blank = blank && is_blank(c);
    if (blank)
      continue;
    option_t::parse_line(sim, line.data());
  }
}

// An option file named by a bare token or by "input=": a file that cannot
// be read ends the run rather than letting it go on without its options.
// A bare token is most often a mistyped file name, so its refusal says why
// the file could not be read.
void parse_option_file(sim_t* sim, const std::string& name, bool bare)
{
  nesting_guard_t guard(sim, name);
  std::string text;
  if (int error = read_option_file(name, text))
  {
    if (bare)
      quit_run("quillbex: Unable to read option file '%s': %s (an option is written "
               "name=value)\n",
               name.c_str(), strerror(error));
    quit_run("quillbex: Unable to open input parameter file '%s'\n", name.c_str());
  }
  sim->option_file_names.push_back(name);
  parse_text(sim, text);
}

// Standard input is read once, by the first simulation, and kept: the first
// "-" of every simulation built from it parses the kept text at its own
// place, and any further "-" of a simulation reads nothing.
void parse_standard_input(sim_t* sim)
{
  if (sim->stdin_parsed)
    return;
  sim->stdin_parsed = true;
  nesting_guard_t guard(sim, "-");
  sim_t* top = sim->top();
  if (!top->stdin_read)
  {
    read_stream(stdin, top->stdin_text, "Standard input");
    top->stdin_read = true;
  }
  parse_text(sim, top->stdin_text);
}

// No talent of the game has more than five ranks.
constexpr int max_talent_rank = 5;

// A talent's rank is 0 to 5, whatever class it belongs to.
void check_rank(const char* talent, int rank, const std::string& value)
{
  if (rank < 0)
    quit_run("quillbex: Talent '%s' cannot have the negative rank '%s'.\n", talent, value.c_str());
  if (rank > max_talent_rank)
    quit_run("quillbex: Talent '%s' cannot have the rank '%s'; no talent has more than %d "
             "ranks.\n",
             talent, value.c_str(), max_talent_rank);
}

// A class whose talent row is a plain integer row pointing at a rank field
// of its talent trees gets the same refusal as a talent row.
void check_tree_rank(player_t* p, const std::string& key, const std::string& value)
{
  std::vector<int*> trees[3];
  if (!p->get_talent_trees(trees[0], trees[1], trees[2]))
    return;
  for (const option_t& row : p->get_options())
    if (row.type == OPTION_INT && row.name && key == row.name)
      for (const std::vector<int*>& tree : trees)
        for (const int* cell : tree)
          if (cell == row.address)
            check_rank(row.name, *cell, value);
}

// A decimal numeral read whole ("2", "0.5", "1e3"); no hexadecimal,
// "inf" or "nan", which read_real also takes.
bool is_decimal_number(const std::string& text)
{
  double number;
  return text.find_first_not_of("0123456789+-.eE") == std::string::npos && read_real(text, number);
}

// How a row's bounds read in its refusal: whole numbers as they are written.
std::string bound_text(double bound)
{
  return string_printf("%.15g", bound);
}

FILE* open_for_writing(const std::string& name)
{
  return fopen(name.c_str(), "w");
}

// Where writing to `name` lands, so that names of one file compare equal:
// a file that exists is its device and inode (a hard link or a symbolic
// link meets the file itself); a path not yet made is the place it would
// be made, symbolic links followed, a dangling one to where it points.
// Empty for what takes any number of writers: a device or a pipe such as
// /dev/null.
std::string file_identity(const std::string& name)
{
  namespace fs = std::filesystem;
  struct stat status;
  if (stat(name.c_str(), &status) == 0)
  {
    if (!S_ISREG(status.st_mode))
      return std::string();
    return string_printf("file %ju:%ju", (uintmax_t)status.st_dev, (uintmax_t)status.st_ino);
  }
  // the kernel gives up on a chain of 40 links; so does this
  std::error_code error;
  fs::path place = fs::absolute(name, error);
  for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(place, error)); hop++)
  {
    fs::path target = fs::read_symlink(place, error);
    if (error)
      break;
    place = target.is_absolute() ? target : place.parent_path() / target;
  }
  // a file not yet made leaves an error above; the fallback hangs on the
  // last step alone, so every name of one place falls back alike
  error.clear();
  fs::path resolved = fs::weakly_canonical(place, error);
  return "path " + (error ? place.lexically_normal().string() : resolved.string());
}

// A message's subject at the start of its sentence.
std::string capitalised(std::string text)
{
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = (char)(text[0] - 'a' + 'A');
  return text;
}

// No output of a run may be a file it reads as options, which it would
// truncate before a worker reads it again, nor may two outputs be one file:
// the one written later would replace the other.  A saved profile may
// overwrite its option file, since writing a profile back is what "save"
// asks for.
void check_distinct_outputs(sim_t* sim)
{
  struct named_file_t
  {
    std::string what, name, identity;
  };
  std::vector<named_file_t> option_files;
  for (const std::string& name : sim->option_file_names)
  {
    std::string identity = file_identity(name);
    if (!identity.empty())
      option_files.push_back({ std::string(), name, identity });
  }
  std::vector<named_file_t> outputs;
  auto add = [&](const std::string& what, const std::string& name, bool may_be_option_file) {
    if (name.empty())
      return;
    std::string identity = file_identity(name);
    if (identity.empty())
      return;
    if (!may_be_option_file)
      for (const named_file_t& file : option_files)
        if (file.identity == identity)
          quit_run("quillbex: %s names '%s', the option file '%s' of this run.\n",
                   capitalised(what).c_str(), name.c_str(), file.name.c_str());
    for (const named_file_t& o : outputs)
      if (o.identity == identity)
        quit_run("quillbex: %s and %s name the same file '%s'.\n", capitalised(o.what).c_str(),
                 what.c_str(), name.c_str());
    outputs.push_back({ what, name, identity });
  };
  add("option 'output'", sim->output_file_str, false);
  add("option 'combat_log'", sim->combat_log_str, false);
  add("option 'html'", sim->html_file_str, false);
  add("option 'wiki'", sim->wiki_file_str, false);
  add("option 'xml'", sim->xml_file_str, false);
  for (const player_t* p = sim->player_list; p; p = p->next)
    add("the profile of player " + p->name_str, report_t::profile_file_name(sim, p), true);
}

// Whether a row of the table has that exact name.
bool has_row(const std::vector<option_t>& options, const std::string& key)
{
  for (const option_t& option : options)
    if (option.name && key == option.name)
      return true;
  return false;
}
}  // namespace

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

// Stores the value when the key is this row's own; a handler's answer is the
// row's answer, so a refusing handler lets a later row with the key try.
bool option_t::parse(sim_t* sim, const std::string& key, const std::string& value) const
{
  if (!name || key != name)
    return false;

  switch (type)
  {
  case OPTION_STRING:
    *static_cast<std::string*>(address) = value;
    return true;
  case OPTION_APPEND:
    *static_cast<std::string*>(address) += value;
    return true;
  case OPTION_COPY:
    *static_cast<char**>(address) = util_t::dup(value.c_str());
    return true;
  case OPTION_SWITCH:
    // text ("yes", "on", "0x1") would pass as 0 with no more than the
    // warning below; a number keeps atoi's reading and that warning
    if (!value.empty() && !is_decimal_number(value))
      quit_run("quillbex: Option '%s' needs 1 or 0, not '%s'.\n", name, value.c_str());
    *static_cast<int*>(address) = parse_int(value) != 0 ? 1 : 0;
    if (value != "0" && value != "1")
      sim_t::warning(sim, "quillbex: Acceptable values for '%s' are '1' or '0'\n", name);
    return true;
  case OPTION_INT:
    *static_cast<int*>(address) = (int)number(name, value, true, minimum, maximum);
    return true;
  case OPTION_TALENT:
  {
    int rank = (int)number(name, value, true, minimum, maximum);
    check_rank(name, rank, value);
    *static_cast<int*>(address) = rank;
    return true;
  }
  case OPTION_REAL:
    *static_cast<double*>(address) = number(name, value, false, minimum, maximum);
    return true;
  case OPTION_LIST:
    static_cast<std::vector<std::string>*>(address)->push_back(value);
    return true;
  case OPTION_HANDLER:
    return reinterpret_cast<option_handler_t>(address)(sim, key, value);
  case OPTION_DEPRECATED:
    if (!address)
      quit_run("quillbex: option '%s' has been deprecated.\n", name);
    printf("quillbex: option '%s' has been deprecated.\n", name);
    quit_run("quillbex: please use '%s' instead.\n", static_cast<const char*>(address));
  default:
    assert(false && "option row of unknown kind");
    return false;
  }
}

// A typed number is read whole: "abc", "5x" and "1.5.2" are no numbers, and
// atoi's reading of them (0, 5, 1) would go on as if they were typed.  No
// amount of the game is endless or undefined ("inf", "nan", 1e999).
double option_t::number(const char* name, const std::string& value, bool integer, double minimum,
                        double maximum)
{
  double number = 0;
  if (!value.empty() && !read_real(value, number))
    quit_run("quillbex: Option '%s' needs a number, not '%s'.\n", name, value.c_str());
  if (!std::isfinite(number))
    quit_run("quillbex: Option '%s' needs a finite number, not '%s'.\n", name, value.c_str());
  if (integer && number != std::floor(number))
    quit_run("quillbex: Option '%s' needs a whole number, not '%s'.\n", name, value.c_str());
  if (number < minimum || number > maximum)
  {
    if (maximum == HUGE_VAL)
      quit_run("quillbex: Option '%s' must be at least %s, not '%s'.\n", name,
               bound_text(minimum).c_str(), value.c_str());
    if (minimum == -HUGE_VAL)
      quit_run("quillbex: Option '%s' must be at most %s, not '%s'.\n", name,
               bound_text(maximum).c_str(), value.c_str());
    quit_run("quillbex: Option '%s' must be %s to %s, not '%s'.\n", name,
             bound_text(minimum).c_str(), bound_text(maximum).c_str(), value.c_str());
  }
  if (integer && (number < INT_MIN || number > INT_MAX))
    quit_run("quillbex: Option '%s' must be %d to %d, not '%s'.\n", name, INT_MIN, INT_MAX,
             value.c_str());
  return number;
}

// Writes the row's current value as a "name=value" line; appending keys,
// handlers and deprecated keys have no value of their own to show.
void option_t::print(FILE* file) const
{
  switch (type)
  {
  case OPTION_STRING:
    fprintf(file, "%s=%s\n", name, static_cast<const std::string*>(address)->c_str());
    break;
  case OPTION_COPY:
  {
    const char* text = *static_cast<char* const*>(address);
    fprintf(file, "%s=%s\n", name, text ? text : "");
    break;
  }
  case OPTION_SWITCH:
    fprintf(file, "%s=%d\n", name, *static_cast<const int*>(address) > 0 ? 1 : 0);
    break;
  case OPTION_INT:
  case OPTION_TALENT:
    fprintf(file, "%s=%d\n", name, *static_cast<const int*>(address));
    break;
  case OPTION_REAL:
    fprintf(file, "%s=%.2f\n", name, *static_cast<const double*>(address));
    break;
  case OPTION_LIST:
  {
    const auto& list = *static_cast<const std::vector<std::string>*>(address);
    fprintf(file, "%s=", name);
    for (size_t i = 0; i < list.size(); i++)
      fprintf(file, "%s%s", i ? " " : "", list[i].c_str());
    fprintf(file, "\n");
    break;
  }
  default:
    break;
  }
}

// Writes the row as an option-file line only when it holds something other
// than its empty or zero value.
void option_t::save(FILE* file) const
{
  switch (type)
  {
  case OPTION_STRING:
    if (!static_cast<const std::string*>(address)->empty())
      print(file);
    break;
  case OPTION_COPY:
    if (*static_cast<char* const*>(address))
      print(file);
    break;
  case OPTION_SWITCH:
    if (*static_cast<const int*>(address) > 0)
      fprintf(file, "%s=1\n", name);
    break;
  case OPTION_INT:
  case OPTION_TALENT:
    if (*static_cast<const int*>(address) != 0)
      print(file);
    break;
  case OPTION_REAL:
    if (*static_cast<const double*>(address) != 0)
      print(file);
    break;
  case OPTION_LIST:
    if (!static_cast<const std::vector<std::string>*>(address)->empty())
      print(file);
    break;
  default:
    break;
  }
}

// Offers the pair to the rows in order; the first row that accepts decides.
bool option_t::parse(sim_t* sim, std::vector<option_t>& options, const std::string& key,
                     const std::string& value)
{
  for (const option_t& option : options)
    if (option.parse(sim, key, value))
      return true;
  return false;
}

// Parses "name=value,name=value,..." against the rows; empty pieces are
// skipped, and the first bad piece is reported under the context word and
// ends the list (pairs before it stay applied).
bool option_t::parse(sim_t* sim, const char* context, std::vector<option_t>& options,
                     const std::string& text)
{
  FILE* out = sim ? sim->output_file : stdout;
  std::vector<std::string> pieces;
  util_t::string_split(pieces, text, ",");
  for (const std::string& piece : pieces)
  {
    size_t eq = piece.find('=');
    if (eq == std::string::npos)
    {
      fprintf(out, "%s: Unexpected parameter '%s'.  Expected format: name=value\n", context,
              piece.c_str());
      return false;
    }
    std::string key = piece.substr(0, eq);
    if (!parse(sim, options, key, piece.substr(eq + 1)))
    {
      fprintf(out, "%s: Unexpected parameter '%s'.\n", context, key.c_str());
      return false;
    }
  }
  return true;
}

// The same comma list against an array ended by an unnamed row.
bool option_t::parse(sim_t* sim, const char* context, const option_t* array,
                     const std::string& text)
{
  std::vector<option_t> options;
  copy(options, array);
  return parse(sim, context, options, text);
}

// Appends the array's named rows, in order, behind the rows already there.
void option_t::copy(std::vector<option_t>& options, const option_t* array)
{
  for (; array->name; array++)
    options.push_back(*array);
}

// Parses one line of blank-separated tokens, stopping at the first token
// that fails.  Trailing blanks are cut in place.
bool option_t::parse_line(sim_t* sim, char* line)
{
  while (*line && is_blank(*line))
    line++;
  size_t length = strlen(line);
  while (length > 1 && is_blank(line[length - 1]))
    line[--length] = '\0';

  // a carriage return inside the line stays part of its token
  std::vector<std::string> tokens;
  util_t::string_split(tokens, line, " \t\n");
  for (const std::string& token : tokens)
    if (!parse_token(sim, token))
      return false;
  return true;
}

// Parses one token: "-" reads standard input, a bare word names an option
// file, "input=" names one too, anything else is a pair for the simulation.
// Only a pair that no option accepts fails.
bool option_t::parse_token(sim_t* sim, const std::string& token)
{
  if (token == "-")
  {
    parse_standard_input(sim);
    return true;
  }

  size_t eq = token.find('=');
  if (eq == std::string::npos)
  {
    parse_option_file(sim, token, true);
    return true;
  }

  std::string key = token.substr(0, eq);
  std::string value = token.substr(eq + 1);
  if (key == "input")
  {
    parse_option_file(sim, value, false);
    return true;
  }

  if (sim->parse_option(key, value))
    return true;
  // a name neither table has is most often a talent or class option misspelt
  if (sim->active_player && !has_row(sim->active_player->get_options(), key) &&
      !has_row(sim->get_options(), key))
    sim_t::warning(sim,
                   "quillbex: Unknown option/value pair: '%s' : '%s' (player %s has no talent "
                   "or option of that name; docs/reference.md lists them)\n",
                   key.c_str(), value.c_str(), sim->active_player->name());
  else
    sim_t::warning(sim, "quillbex: Unknown option/value pair: '%s' : '%s'\n", key.c_str(),
                   value.c_str());
  return false;
}

// Reads option lines from an already open file to its end.
bool option_t::parse_file(sim_t* sim, FILE* file)
{
  std::string text;
  read_stream(file, text, "An option file");
  parse_text(sim, text);
  return true;
}

// ---------------------------------------------------------------------------
// Handlers of the simulation table
// ---------------------------------------------------------------------------

// "active": the player that later player options go to: "owner" (back from
// a pet), "none" or "0", a pet of the active player, or a player by name.
bool parse_active(sim_t* sim, const std::string& key, const std::string& value)
{
  if (key != "active")
    return false;

  if (value == "owner")
  {
    if (!sim->active_player || !sim->active_player->is_pet())
      quit_run("quillbex: 'active=owner' needs an active pet or guardian.\n");
    sim->active_player = sim->active_player->cast_pet()->owner;
    return true;
  }
  if (value == "none" || value == "0")
  {
    sim->active_player = nullptr;
    return true;
  }
  if (sim->active_player)
  {
    if (pet_t* pet = sim->active_player->find_pet(value))
    {
      sim->active_player = pet;
      return true;
    }
  }
  sim->active_player = sim->find_player(value);
  if (sim->active_player)
    return true;
  sim_t::warning(sim, "quillbex: Unable to find player %s\n", value.c_str());
  return false;
}

// "patch": "#.#.#" becomes major * 10000 + minor * 100 + micro; empty pieces
// between dots are dropped, so 3..2.0 reads as 3.2.0.  Each number is read
// whole; minor and micro take two decimal places of the encoding, so a
// larger one would read as another patch (3.1.100 as 3.2.0).
bool parse_patch(sim_t* sim, const std::string& key, const std::string& value)
{
  if (key != "patch")
    return false;

  std::string pieces[3];
  if (util_t::string_split(value, ".", "S S S", &pieces[0], &pieces[1], &pieces[2]) != 3)
  {
    sim_t::warning(sim, "quillbex: Expected format: -patch=#.#.#\n");
    return false;
  }
  int numbers[3];
  for (int i = 0; i < 3; i++)
    if (pieces[i].find_first_not_of("0123456789") != std::string::npos ||
        !read_int(pieces[i], numbers[i]) || (i > 0 && numbers[i] > 99))
      quit_run("quillbex: Option 'patch' needs #.#.# of whole numbers, the last two 0 to 99, "
               "not '%s'.\n",
               value.c_str());
  sim->patch = (int64_t)numbers[0] * 10000 + (int64_t)numbers[1] * 100 + numbers[2];
  return true;
}

// "optimal_raid": any integer goes into every raid switch but
// "bloodlust_early" and "heroic_presence".
bool parse_optimal_raid(sim_t* sim, const std::string& key, const std::string& value)
{
  if (key != "optimal_raid")
    return false;
  sim->use_optimal_buffs_and_debuffs((int)option_t::number("optimal_raid", value, true));
  return true;
}

// "armory_domain": the part of every regional host name after the region
// and its dot; letters, digits, "-" and "." only, as a host name has.
bool parse_armory_domain(sim_t* sim, const std::string&, const std::string& value)
{
  bool host_name = !value.empty() && value.size() <= 253;
  for (unsigned char c : value)
    host_name = host_name && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                              (c >= '0' && c <= '9') || c == '-' || c == '.');
  if (!host_name)
    quit_run("quillbex: Option 'armory_domain' needs a host name such as 'wowarmory.com', not "
             "'%s'.\n",
             value.c_str());
  sim->armory_domain_str = value;
  return true;
}

// "armory_connect=host:port" sends every request of the import to that host
// and port instead of the address's own (an empty value undoes it).
bool parse_armory_connect(sim_t* sim, const std::string&, const std::string& value)
{
  http_route_t& route = sim->armory_route;
  if (value.empty())
  {
    route.host.clear();
    route.port = 0;
    return true;
  }
  size_t colon = value.rfind(':');
  std::string host = colon == std::string::npos ? std::string() : value.substr(0, colon);
  std::string port = colon == std::string::npos ? std::string() : value.substr(colon + 1);
  bool valid = !host.empty() && !port.empty() && port.size() <= 5 &&
               port.find_first_not_of("0123456789") == std::string::npos && parse_int(port) >= 1 &&
               parse_int(port) <= 65535;
  for (unsigned char c : host)
    valid = valid && c > ' ' && c < 0x7f;
  if (!valid)
    quit_run("quillbex: Option 'armory_connect' needs host:port with a port of 1 to 65535, not "
             "'%s'.\n",
             value.c_str());
  route.host = host;
  route.port = parse_int(port);
  return true;
}

// "armory_timeout": seconds one exchange with the service may take.
bool parse_armory_timeout(sim_t* sim, const std::string&, const std::string& value)
{
  double seconds = 0;
  if (!read_real(value, seconds) || !(seconds > 0 && seconds <= 3600))
    quit_run("quillbex: Option 'armory_timeout' needs a number of seconds above 0 and at most "
             "3600, not '%s'.\n",
             value.c_str());
  sim->armory_route.timeout = seconds;
  return true;
}

// The class keywords and "pet" build a player; "player" and "armory" import
// from the Armory.  Answers whether a player now stands as the active one.
bool parse_player(sim_t* sim, const std::string& key, const std::string& value)
{
  static const char* const creating_keys[] = {
    "death_knight", "druid",  "hunter",  "mage",    "priest", "paladin",
    "rogue",        "shaman", "warlock", "warrior", "pet",
  };
  for (const char* creating_key : creating_keys)
    if (key == creating_key)
    {
      sim->active_player = player_t::create(sim, key, value);
      return sim->active_player != nullptr;
    }

  if (key == "player")
  {
    size_t comma = value.find(',');
    std::string name = value.substr(0, comma);
    std::string region = sim->default_region_str;
    std::string server = sim->default_server_str;
    std::string talents = "active";
    if (comma != std::string::npos)
    {
      const option_t import_options[] = {
        { "region", OPTION_STRING, &region },
        { "server", OPTION_STRING, &server },
        { "talents", OPTION_STRING, &talents },
        { nullptr, OPTION_END, nullptr },
      };
      // a bad option is reported and the import still goes ahead
      option_t::parse(sim, "player", import_options, value.substr(comma + 1));
    }
    sim->active_player = armory_t::download_player(sim, region, server, name, talents == "active");
    return sim->active_player != nullptr;
  }

  if (key == "armory")
  {
    std::vector<std::string> pieces;
    util_t::string_split(pieces, value, ",");
    if (pieces.size() < 3)
      quit_run("quillbex: Expected format is: armory=region,server,player1,player2,...\n");
    for (size_t i = 2; i < pieces.size(); i++)
    {
      sim->active_player = armory_t::download_player(sim, pieces[0], pieces[1], pieces[i], true);
      if (!sim->active_player)
        return false;
    }
    return true;
  }

  return false;
}

// ---------------------------------------------------------------------------
// The simulation's options
// ---------------------------------------------------------------------------

// The simulation's option vector, built on first request: its own rows in
// the order of the option dump, then the target's, then the scale factors'.
std::vector<option_t>& sim_t::get_options()
{
  if (!options.empty())
    return options;

  const option_t sim_options[] = {
    // Run control and lags: times and counts are never negative; a lag's
    // range is the deviation of its draw, whose sign does not matter
    { "iterations", OPTION_INT, &iterations },
    { "max_time", OPTION_REAL, &max_time, 0 },
    { "optimal_raid", OPTION_HANDLER, handler_address(parse_optimal_raid) },
    { "patch", OPTION_HANDLER, handler_address(parse_patch) },
    { "threads", OPTION_INT, &threads, 0 },
    { "channel_lag", OPTION_REAL, &channel_lag, 0 },
    { "channel_lag_range", OPTION_REAL, &channel_lag_range },
    { "gcd_lag", OPTION_REAL, &gcd_lag, 0 },
    { "gcd_lag_range", OPTION_REAL, &gcd_lag_range },
    { "queue_lag", OPTION_REAL, &queue_lag, 0 },
    { "queue_lag_range", OPTION_REAL, &queue_lag_range },
    { "reaction_time", OPTION_REAL, &reaction_time, 0 },
    { "travel_variance", OPTION_REAL, &travel_variance },
    { "save_profiles", OPTION_SWITCH, &save_profiles },
    // Output and traces
    { "combat_log", OPTION_STRING, &combat_log_str },
    { "debug", OPTION_SWITCH, &debug },
    { "html", OPTION_STRING, &html_file_str },
    { "xml", OPTION_STRING, &xml_file_str },
    { "log", OPTION_SWITCH, &log },
    { "output", OPTION_STRING, &output_file_str },
    { "wiki", OPTION_STRING, &wiki_file_str },
    // Raid buffs and debuffs
    { "abominations_might", OPTION_SWITCH, &abominations_might },
    { "arcane_brilliance", OPTION_SWITCH, &arcane_brilliance },
    { "battle_shout", OPTION_SWITCH, &battle_shout },
    { "bleeding", OPTION_SWITCH, &bleeding },
    { "blessing_of_kings", OPTION_SWITCH, &blessing_of_kings },
    { "blessing_of_might", OPTION_SWITCH, &blessing_of_might },
    { "blessing_of_wisdom", OPTION_SWITCH, &blessing_of_wisdom },
    { "blood_frenzy", OPTION_SWITCH, &blood_frenzy },
    { "bloodlust", OPTION_SWITCH, &bloodlust },
    { "bloodlust_early", OPTION_SWITCH, &bloodlust_early },
    { "crypt_fever", OPTION_SWITCH, &crypt_fever },
    { "curse_of_elements", OPTION_SWITCH, &curse_of_elements },
    { "divine_spirit", OPTION_SWITCH, &divine_spirit },
    { "earth_and_moon", OPTION_SWITCH, &earth_and_moon },
    { "faerie_fire", OPTION_SWITCH, &faerie_fire },
    { "ferocious_inspiration", OPTION_SWITCH, &ferocious_inspiration },
    { "fortitude", OPTION_SWITCH, &fortitude },
    { "heroic_presence", OPTION_SWITCH, &heroic_presence },
    { "hunters_mark", OPTION_SWITCH, &hunters_mark },
    { "improved_moonkin_aura", OPTION_SWITCH, &improved_moonkin_aura },
    { "improved_scorch", OPTION_SWITCH, &improved_scorch },
    { "improved_shadow_bolt", OPTION_SWITCH, &improved_shadow_bolt },
    { "judgement_of_wisdom", OPTION_SWITCH, &judgement_of_wisdom },
    { "leader_of_the_pack", OPTION_SWITCH, &leader_of_the_pack },
    { "mana_spring", OPTION_SWITCH, &mana_spring },
    { "mangle", OPTION_SWITCH, &mangle },
    { "mark_of_the_wild", OPTION_SWITCH, &mark_of_the_wild },
    { "master_poisoner", OPTION_SWITCH, &master_poisoner },
    { "misery", OPTION_SWITCH, &misery },
    { "moonkin_aura", OPTION_SWITCH, &moonkin_aura },
    { "poisoned", OPTION_SWITCH, &poisoned },
    { "replenishment", OPTION_SWITCH, &replenishment },
    { "sanctified_retribution", OPTION_SWITCH, &sanctified_retribution },
    { "savage_combat", OPTION_SWITCH, &savage_combat },
    { "snare", OPTION_SWITCH, &snare },
    { "strength_of_earth", OPTION_SWITCH, &strength_of_earth },
    { "sunder_armor", OPTION_SWITCH, &sunder_armor },
    { "swift_retribution", OPTION_SWITCH, &swift_retribution },
    { "thunder_clap", OPTION_SWITCH, &thunder_clap },
    { "totem_of_wrath", OPTION_SWITCH, &totem_of_wrath },
    { "trauma", OPTION_SWITCH, &trauma },
    { "trueshot_aura", OPTION_SWITCH, &trueshot_aura },
    { "unleashed_rage", OPTION_SWITCH, &unleashed_rage },
    { "windfury_totem", OPTION_SWITCH, &windfury_totem },
    { "winters_chill", OPTION_SWITCH, &winters_chill },
    { "wrath_of_air", OPTION_SWITCH, &wrath_of_air },
    // Resources
    { "infinite_energy", OPTION_SWITCH, &infinite_resource[RESOURCE_ENERGY] },
    { "infinite_focus", OPTION_SWITCH, &infinite_resource[RESOURCE_FOCUS] },
    { "infinite_health", OPTION_SWITCH, &infinite_resource[RESOURCE_HEALTH] },
    { "infinite_mana", OPTION_SWITCH, &infinite_resource[RESOURCE_MANA] },
    { "infinite_rage", OPTION_SWITCH, &infinite_resource[RESOURCE_RAGE] },
    { "infinite_runic", OPTION_SWITCH, &infinite_resource[RESOURCE_RUNIC] },
    // Timing, randomness and the rest of the run
    // a shorter step posts so many regeneration events that a run takes minutes
    { "regen_periodicity", OPTION_REAL, &regen_periodicity, 0.1 },
    { "smooth_rng", OPTION_SWITCH, &smooth_rng },
    { "deterministic_roll", OPTION_SWITCH, &deterministic_roll },
    { "average_range", OPTION_SWITCH, &average_range },
    { "average_gauss", OPTION_SWITCH, &average_gauss },
    { "party", OPTION_LIST, &party_encoding },
    { "active", OPTION_HANDLER, handler_address(parse_active) },
    // the key keeps its historical spelling
    { "armor_update_internval", OPTION_INT, &armor_update_interval },
    { "merge_ignite", OPTION_SWITCH, &merge_ignite },
    { "replenishment_targets", OPTION_INT, &replenishment_targets },
    { "seed", OPTION_INT, &seed },
    { "wheel_granularity", OPTION_REAL, &wheel_granularity },
    { "wheel_seconds", OPTION_INT, &wheel_seconds },
    { "http_throttle", OPTION_INT, &http_throttle },
    { "duration_uptimes", OPTION_INT, &duration_uptimes },
    { "raid_events", OPTION_STRING, &raid_events_str },
    { "raid_events+", OPTION_APPEND, &raid_events_str },
    { "debug_exp", OPTION_INT, &debug_exp },
    // Players and import
    { "death_knight", OPTION_HANDLER, handler_address(parse_player) },
    { "druid", OPTION_HANDLER, handler_address(parse_player) },
    { "hunter", OPTION_HANDLER, handler_address(parse_player) },
    { "mage", OPTION_HANDLER, handler_address(parse_player) },
    { "priest", OPTION_HANDLER, handler_address(parse_player) },
    { "paladin", OPTION_HANDLER, handler_address(parse_player) },
    { "rogue", OPTION_HANDLER, handler_address(parse_player) },
    { "shaman", OPTION_HANDLER, handler_address(parse_player) },
    { "warlock", OPTION_HANDLER, handler_address(parse_player) },
    { "warrior", OPTION_HANDLER, handler_address(parse_player) },
    { "pet", OPTION_HANDLER, handler_address(parse_player) },
    { "player", OPTION_HANDLER, handler_address(parse_player) },
    { "armory", OPTION_HANDLER, handler_address(parse_player) },
    { "armory_cache_clear", OPTION_HANDLER, handler_address(armory_t::clear_cache) },
    { "armory_domain", OPTION_HANDLER, handler_address(parse_armory_domain) },
    { "armory_connect", OPTION_HANDLER, handler_address(parse_armory_connect) },
    { "armory_timeout", OPTION_HANDLER, handler_address(parse_armory_timeout) },
    { "default_region", OPTION_STRING, &default_region_str },
    { "default_server", OPTION_STRING, &default_server_str },
    // Condition aliases
    { "alias", OPTION_STRING, &alias.alias_str },
    { "alias+", OPTION_APPEND, &alias.alias_str },
    // Reports: the chart service the XML and wiki addresses name
    { "chart_service_url", OPTION_STRING, &chart_service_url },
    { nullptr, OPTION_END, nullptr },
  };
  option_t::copy(options, sim_options);
  target->get_options(options);
  scaling->get_options(options);
  return options;
}

// One pair: the active player's options (its class's included) come first,
// then the simulation's own.
bool sim_t::parse_option(const std::string& key, const std::string& value)
{
  if (active_player && option_t::parse(this, active_player->get_options(), key, value))
  {
    check_tree_rank(active_player, key, value);
    return true;
  }
  return option_t::parse(this, get_options(), key, value);
}

// Parses the command line and applies the output, combat-log, "debug" and
// "log" settings.  False when there is no option word or a word failed; the
// words after a failing one are not parsed and no file is opened.
bool sim_t::parse_options(int arg_count, char** arg_values)
{
  argc = arg_count;
  argv = arg_values;
  if (argc <= 1)
    return false;

  for (int i = 1; i < argc; i++)
  {
    // parse a copy: the words stay as they are for the simulations built later
    std::string word = argv[i];
    if (!option_t::parse_line(this, word.data()))
      return false;
  }

  if (parent)
  {
    // the traces, the option dump, the output file and the combat log belong
    // to the first simulation alone
    debug = 0;
    log = 0;
  }
  else
  {
    check_distinct_outputs(this);
    if (!output_file_str.empty())
    {
      FILE* file = open_for_writing(output_file_str);
      if (!file)
        quit_run("quillbex: Unable to open output file '%s'\n", output_file_str.c_str());
      if (output_file && output_file != stdout)
        fclose(output_file);
      output_file = file;
    }
    if (!combat_log_str.empty())
    {
      FILE* file = open_for_writing(combat_log_str);
      if (!file)
        quit_run("quillbex: Unable to open combat log file '%s'\n", combat_log_str.c_str());
      if (combat_log_file)
        fclose(combat_log_file);
      combat_log_file = file;
      log = 1;
    }
  }

  if (debug)
  {
    log = 1;
    print_options();
  }
  if (log)
  {
    // a trace is only readable for one fight on one thread
    iterations = 1;
    threads = 1;
  }
  return true;
}

// Writes every option value of the simulation and of each player, pets
// included, to the output file.
void sim_t::print_options()
{
  fprintf(output_file, "\nWorld of Warcraft Raid Simulator Options:\n");
  fprintf(output_file, "\nSimulation Engine:\n");
  for (const option_t& option : get_options())
    option.print(output_file);
  for (player_t* p = player_list; p; p = p->next)
  {
    fprintf(output_file, "\nPlayer: %s (%s)\n", p->name(), util_t::player_type_string(p->type));
    for (const option_t& option : p->get_options())
      option.print(output_file);
  }
  fprintf(output_file, "\n");
  fflush(output_file);
}
