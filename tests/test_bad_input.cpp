// Bad inputs seen from outside: each row is a command line, with the
// option files and standard input it needs, that the real binary must
// refuse with its message and exit status 1 -- never a crash, a hang, an
// assertion or a report presented as good.
#include "e2e.hpp"
#include "local_server.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// One row of a table, filled by position in the order args, expected, files, input, errors,
// stdout_path. The members after expected have defaults, so a row ends at the last one it needs
// and passes over the earlier ones with {} or "". The row for output=/dev/full, for instance,
// leaves expected and files as {} and input as "" to reach errors. A change to the order of the
// members changes what the rows mean, and the compiler stays silent where two members share a
// type, as expected and errors do.
struct bad_input_t
{
  std::vector<std::string> args;
  // Pieces of standard output, each found after the one before it; the
  // first is a whole message line or its distinctive part.
  std::vector<std::string> expected;
  // Name and content of each file that expect_refused() writes before the run. The arguments refer
  // to them by the same bare names, and one file may name another, as a.txt and b.txt do to form a
  // loop.
  std::vector<std::pair<std::string, std::string>> files = {};
  // Text given as standard input. The rows that fill it pass "-" as their argument, and
  // expect_refused() leaves it out of its failure text, where one of them would add more than 16
  // MB.
  std::string input = "";
  // Pieces of standard error, in order, as above.
  std::vector<std::string> errors = {};
  // Where standard output goes instead of being read (such as /dev/full).
  std::string stdout_path = "";
};

// A mage named M with a short run behind the words, so a row that the
// program wrongly accepts ends quickly and shows its report.
std::vector<std::string> mage(const std::vector<std::string>& words)
{
  // The words go last, so a row can set again what stands here: mage({ "iterations=1e3" }) passes
  // iterations=2, max_time=10, mage=M and then iterations=1e3, and the test of meaningful values
  // expects 1000 iterations in the report.
  std::vector<std::string> all = { "iterations=2", "max_time=10", "mage=M" };
  all.insert(all.end(), words.begin(), words.end());
  return all;
}

// A player of the class the keyword names, as mage() above.
std::vector<std::string> one(const std::string& keyword, const std::vector<std::string>& words)
{
  // The player is named by the keyword's first letter in upper case: "priest" gives priest=P and
  // "death_knight" gives death_knight=D. The expected messages contain that letter, so paladin and
  // priest rows both speak of player P, warlock and warrior rows of W. The cast is needed because
  // toupper() returns an int, which cannot be added to a std::string. The keyword must not be
  // empty, or the name would be a null character.
  std::vector<std::string> all = { "iterations=2", "max_time=10",
                                   keyword + "=" + (char)toupper(keyword[0]) };
  // Order matters to the rows: one for a warlock gives pet=imp, the pet's actions, active=owner
  // and then the owner's actions, and expects the warning to name W_imp for the first list.
  all.insert(all.end(), words.begin(), words.end());
  return all;
}

// Start of the message for an option nobody takes. A row appends the quoted name and value, as in
// unknown_pair + "'bogus' : '1'\n" for the argument bogus=1.
const std::string unknown_pair = "quillbex: Unknown option/value pair: ";
const std::string bad_format = "quillbex: ERROR! Incorrect option format..\n";
// The leading line break is part of the match. The pieces listed before it, such as "Brackets not
// closed!", end without one, so a break right after them is still unread when the search for this
// piece starts. A piece ending in \n would take that break away from it.
const std::string parser_error = "\nExpression parser breaking error\n";

// Puts a row's arguments on one line for failure messages; the program itself gets the vector. The
// space is added before a word only when text already has something in it, so { "a=1", "b=2" }
// gives "a=1 b=2" without a space at either end, and an empty list gives "".
std::string joined(const std::vector<std::string>& words)
{
  std::string text;
  for (const std::string& word : words)
    text += (text.empty() ? "" : " ") + word;
  return text;
}

// An option file of short lines for a mage whose fire ball carries the
// condition: the lines append pieces of it to the action list, as a profile
// may, so the condition can be longer than any one line.
std::string condition_file(const std::string& condition, const std::string& aliases = "")
{
  // The aliases stand before the action list whose condition uses them, and their text must end in
  // a line break, since the actions line follows directly. That line ends after "if=", so the
  // condition begins with the first appended piece; an empty condition leaves it at that.
  std::string text = "mage=M\nmax_time=10\niterations=2\n" + aliases + "actions=fire_ball,if=\n";
  // Cuts by length alone, 800 characters at a time, and substr() shortens the last piece by
  // itself. The 20000 '!' followed by "time" are 20004 characters: 25 full lines and a 26th that
  // holds just "time". The 15000 joined terms are 74999 characters and take 94 lines.
  for (size_t at = 0; at < condition.size(); at += 800)
    text += "actions+=" + condition.substr(at, 800) + "\n";
  return text;
}

// Aliases each made of the one before twice: the condition doubles per level.
std::string doubling_aliases(int levels)
{
  // a0 is the only alias that holds a real condition term; the others refer to the one before. The
  // first line uses alias= and the next ones alias+=/, which append to it as the actions+= lines
  // do to the action list.
  std::string text = "alias=a0=time\n";
  // The loop includes levels, so the last alias has that number and a caller can name it, as in
  // condition_file("a30", doubling_aliases(30)). Level 2 gives a1=a0&a0 and a2=a1&a1, four terms
  // in all. Level 30 stands for 2^30, or 1073741824, terms written in 31 short lines, and a17 with
  // its 131072 is already above the limit of 100000 nodes.
  for (int i = 1; i <= levels; i++)
    text += "alias+=/a" + std::to_string(i) + "=a" + std::to_string(i - 1) + "&a" +
            std::to_string(i - 1) + "\n";
  return text;
}

// Gives count terms with count - 1 operators between them and no brackets. With 15000 that is
// 29999 terms and operators, below the limit of 100000 nodes, and its row expects the message
// about more than 1000 levels: a long flat chain is refused for its depth as well.
std::string joined_terms(int count)
{
  std::string text = "time";
  // Starts at 1 because the first term is already in text. joined_terms(3) gives "time&time&time",
  // and a count of 1 or less gives a single "time".
  for (int i = 1; i < count; i++)
    text += "&time";
  return text;
}

// Runs the program once for the row and checks three things: the exit status, the pieces expected
// on each output stream, and that no report was printed. The checks are EXPECT_ ones, so a failure
// is recorded and the test goes on to the remaining checks and rows, which makes one run of the
// test list every row that fails.
void expect_refused(const bad_input_t& row)
{
  // A new helper for each row, so that files one row writes or the program leaves behind are not
  // there for the next. Several rows use the same name, such as in.quillbex, with different
  // content.
  e2e_t h;
  for (const auto& [name, content] : row.files)
    h.write(name, content);
  run_options_t options;
  options.input = row.input;
  // An empty path, the default, leaves standard output to be read into r.out. One row sets
  // /dev/full, a device on which each write fails for lack of space, to see what the program does
  // when its report cannot be written.
  options.stdout_path = row.stdout_path;
  run_result_t r = h.run(row.args, options);
  // Attached to each check below, since the table gives a row no name: the arguments tell which
  // row failed. Both streams are cut to their first 800 characters; substr(0, 800) takes a shorter
  // or empty text whole.
  std::string where = joined(row.args) + "\n--- stdout:\n" + r.out.substr(0, 800) +
                      "\n--- stderr:\n" + r.err.substr(0, 800);
  // Exactly 1 is asked for rather than anything but 0, so a program that ends with some other
  // failure status does not pass as one that refused its input.
  EXPECT_EQ(r.status, 1) << where;
  // The same search serves both streams. The pairs hold pointers, so neither the output nor the
  // pieces are copied, and r and row outlive the loop. A row with an empty list for a stream asks
  // nothing of it: the inner loop does not run.
  for (const auto& [text, pieces] :
       { std::make_pair(&r.out, &row.expected), std::make_pair(&r.err, &row.errors) })
  {
    size_t at = 0;
    for (const std::string& piece : *pieces)
    {
      // Searching from at makes the order count. For the row with pet=no_such_pet, the "Incorrect
      // option format" line must come after the "Unknown option/value pair" line; the same two
      // lines the other way round would fail. Other text may stand between the pieces.
      size_t found = text->find(piece, at);
      EXPECT_NE(found, std::string::npos) << "missing '" << piece << "' in " << where;
      // Without a match there is no position to go on from: npos is the largest size_t, and adding
      // the piece's size would wrap round to a small number and search the text almost from its
      // start. The pieces after a missing one are therefore not looked for.
      if (found == std::string::npos)
        break;
      // Moves past the whole piece, so a row that lists the same text twice would need it printed
      // twice, and a line break that ends one piece cannot begin the next.
      at = found + piece.size();
    }
  }
  // "DPS Ranking" is the text by which the tests of accepted input recognise a report. Here it
  // must be missing, so a program that prints its message, exits with 1 and still shows results
  // fails the row.
  EXPECT_EQ(r.out.find("DPS Ranking"), std::string::npos) << where;
}
}  // namespace

// Some rows sit just past a limit: std::string((16 << 20) + 1, '#') is 16777217 characters, one
// more than 16 MB, and target_level=-2147483649 is one below the smallest 32-bit int, yet its
// message must show the number as typed. /dev/zero has no end, so a limit on size is what stops
// the reading. Others expect just the fixed part of a message: for a.txt and b.txt, which name
// each other, the piece stops before the file name, so it holds whichever of the two the program
// reports.
TEST(bad_input, every_row_prints_its_message_and_exits_with_status_1)
{
  // Made before the table because the row with head=hood,id=40000 takes its connect_option(), and
  // kept in scope until the last row has run. That row counts on the download failing and expects
  // the message that item 40000 could not be downloaded.
  refusing_port_t refusing;  // where a download goes, so that it fails at once
  // clang-format off
  const bad_input_t rows[] = {
    // Options on the command line
    { {}, { bad_format } },
    { { "bogus=1" }, { unknown_pair + "'bogus' : '1'\n", bad_format } },
    { mage({ "max_time=0" }),
      { "quillbex: One of -max_time or -target_health must be specified.\n" } },
    { { "iterations=1", "max_time=10" }, { "quillbex: No active players in sim.\n" } },
    { mage({ "patch=3.1" }), { "quillbex: Expected format: -patch=#.#.#\n", bad_format } },
    { { "active=owner" }, { "quillbex: 'active=owner' needs an active pet or guardian.\n" } },
    { mage({ "active=Nobody" }), { "quillbex: Unable to find player Nobody\n", bad_format } },
    { mage({ "party=M,Nobody" }), { "quillbex: ERROR! Unable to find player Nobody\n" } },
    { { "armory=us,server" },
      { "quillbex: Expected format is: armory=region,server,player1,player2,...\n" } },
    { mage({ "target_race=bogus" }), { "quillbex: 'bogus' is not a valid value for 'target_race'\n" } },
    { mage({ "level=-1" }), { "quillbex: Option 'level' must be 1 to 80, not '-1'.\n" } },
    { mage({ "armor_type=bogus" }), { "quillbex: Unknown armor type 'bogus' for player M" } },
    { mage({ "professions=tailoring450" }), { "Invalid profession encoding: tailoring450\n" } },
    { mage({ "actions=arcane_blast,ap_burn=1" }),
      { "quillbex: option 'ap_burn' has been deprecated.\n",
        "quillbex: please use 'arcane_power' instead.\n" } },
    { mage({ "output=no_such_folder/out.txt" }),
      { "quillbex: Unable to open output file 'no_such_folder/out.txt'\n" } },
    { mage({ "combat_log=no_such_folder/log.txt" }),
      { "quillbex: Unable to open combat log file 'no_such_folder/log.txt'\n" } },
    { mage({ "pet=no_such_pet" }), { unknown_pair + "'pet' : 'no_such_pet'\n", bad_format } },
    { mage({ "target_level=-5" }),
      { "quillbex: Option 'target_level' must be 1 to 83, not '-5'.\n" } },
    { mage({ "target_level=-2147483649" }),
      { "quillbex: Option 'target_level' must be 1 to 83, not '-2147483649'.\n" } },
    { mage({ "max_time=inf" }), { "quillbex: Option 'max_time' needs a finite number, not 'inf'.\n" } },
    { mage({ "wheel_granularity=nan" }),
      { "quillbex: Option 'wheel_granularity' needs a finite number, not 'nan'.\n" } },
    { mage({ "queue_lag=1e999" }),
      { "quillbex: Option 'queue_lag' needs a finite number, not '1e999'.\n" } },
    { mage({ "gear_mana=inf" }), { "quillbex: Option 'gear_mana' needs a finite number, not 'inf'.\n" } },

    // Outputs that cannot take what the run writes, or that share a file
    { mage({ "output=/dev/full" }), {}, {}, "",
      { "quillbex: Unable to write output file '/dev/full'\n" } },
    { mage({}), {}, {}, "", { "quillbex: Unable to write standard output\n" }, "/dev/full" },
    { mage({ "output=out.txt", "combat_log=/dev/full" }), {}, {}, "",
      { "quillbex: Unable to write combat log file '/dev/full'\n" } },
    { mage({ "output=out.txt", "html=/dev/full" }), {}, {}, "",
      { "quillbex: Unable to write html file '/dev/full'\n" } },
    { mage({ "output=out.txt", "save=/dev/full" }), {}, {}, "",
      { "quillbex: Unable to write profile '/dev/full' for player M\n" } },
    { mage({ "output=o.txt", "html=o.txt" }),
      { "quillbex: Option 'output' and option 'html' name the same file 'o.txt'.\n" } },
    { mage({ "wiki=r.txt", "xml=./r.txt" }),
      { "quillbex: Option 'wiki' and option 'xml' name the same file './r.txt'.\n" } },
    { mage({ "output=M.txt", "save=M.txt" }),
      { "quillbex: Option 'output' and the profile of player M name the same file 'M.txt'.\n" } },
    { { "mage=M", "mage=M", "save_profiles=1" },
      { "quillbex: The profile of player M and the profile of player M name the same file "
        "'save_M.quillbex'.\n" } },
    { { "mage=.", "mage=..", "save_profiles=1" },
      { "quillbex: The profile of player . and the profile of player .. name the same file "
        "'save__.quillbex'.\n" } },
    { { "in.quillbex", "threads=2", "output=in.quillbex" },
      { "quillbex: Option 'output' names 'in.quillbex', the option file 'in.quillbex' of this "
        "run.\n" },
      { { "in.quillbex", "mage=M\nmax_time=10\niterations=4\n" } } },
    { { "input=in.quillbex", "html=./in.quillbex" },
      { "quillbex: Option 'html' names './in.quillbex', the option file 'in.quillbex' of this "
        "run.\n" },
      { { "in.quillbex", "mage=M\nmax_time=10\niterations=2\n" } } },
    { { "outer.txt", "wiki=inner.txt" },
      { "quillbex: Option 'wiki' names 'inner.txt', the option file 'inner.txt' of this run.\n" },
      { { "outer.txt", "mage=M\ninner.txt\n" }, { "inner.txt", "max_time=10\niterations=2\n" } } },
    { { "in.quillbex", "xml=in.quillbex" }, { "quillbex: Option 'xml' names 'in.quillbex'" },
      { { "in.quillbex", "mage=M\nmax_time=10\niterations=2\n" } } },
    { { "in.quillbex", "combat_log=in.quillbex" },
      { "quillbex: Option 'combat_log' names 'in.quillbex'" },
      { { "in.quillbex", "mage=M\nmax_time=10\niterations=2\n" } } },
    { mage({ "iterations=0" }), { "quillbex: Option 'iterations' must be at least 1, not '0'.\n" } },
    { mage({ "iterations=-5" }), { "quillbex: Option 'iterations' must be at least 1, not '-5'.\n" } },

    // Option files and standard input
    { { "missing.txt" },
      { "quillbex: Unable to read option file 'missing.txt': No such file or directory (an "
        "option is written name=value)\n" } },
    { { "input=missing.txt" }, { "quillbex: Unable to open input parameter file 'missing.txt'\n" } },
    { { "input=." }, { "quillbex: Unable to open input parameter file '.'\n" } },
    { { "." },
      { "quillbex: Unable to read option file '.': Is a directory (an option is written "
        "name=value)\n" } },
    { { "self.txt" }, { "quillbex: Option files nest too deeply at 'self.txt'\n" },
      { { "self.txt", "iterations=1\nself.txt\n" } } },
    { { "a.txt" }, { "quillbex: Option files nest too deeply at " },
      { { "a.txt", "b.txt\n" }, { "b.txt", "a.txt\n" } } },
    { { "profile.txt" }, { "quillbex: Player M has unknown action 'bogus_action'"
                             "; docs/reference.md lists the names each class takes.\n" },
      { { "profile.txt", "mage=M\nmax_time=10\niterations=1\nactions=bogus_action\n" } } },
    { { "limits.txt" }, { "quillbex: Option 'max_time' needs a finite number, not '-inf'.\n" },
      { { "limits.txt", "mage=M\nmax_time=-inf\niterations=1\n" } } },
    { { "-" }, { "quillbex: Unknown raid event: bogus\n" }, {},
      "mage=M max_time=10 iterations=1\nraid_events=bogus\n" },
    { { "input=/dev/zero" }, { "quillbex: Option file '/dev/zero' holds more than 16 MB of options\n" } },
    { { "/dev/zero" }, { "quillbex: Option file '/dev/zero' holds more than 16 MB of options\n" } },
    { { "-" }, { "quillbex: Standard input holds more than 16 MB of options\n" }, {},
      std::string((16 << 20) + 1, '#') },

    // Talents
    { mage({ "talents=12345" }),
      { "quillbex: Unable to decode talent string 12345 for M\n", bad_format } },
    { mage({ "talents=http://www.wowarmory.com/t?tal=12a" }),
      { "quillbex: Talent rank 'a' in talent code 12a is not a digit\n",
        "quillbex: Unable to decode talent string" } },
    { mage({ "talents=http://www.mmo-champion.com/talents" }),
      { "quillbex: Unable to decode talent string http://www.mmo-champion.com/talents for M\n" } },
    { mage({ "talents=http://www.wowhead.com/?talent#oQ" }),
      { "Malformed wowhead talent string. Translation for 'Q' unknown.\n" } },
    { mage({ "talents=http://www.wowhead.com/?talent#oZZZ0" }),
      { "Malformed wowhead talent string. Too many trees specified.\n" } },
    { mage({ "improved_fire_bal=3" }),
      { "quillbex: Unknown option/value pair: 'improved_fire_bal' : '3' (player M has no talent "
        "or option of that name; docs/reference.md lists them)\n",
        bad_format } },

    // Items
    { mage({ "head=hood,stats=40bogus" }),
      { "quillbex: M has unknown 'stats=' token '40bogus' at slot head\n",
        "quillbex: Unable to initialize item 'hood' on player 'M'\n" } },
    { mage({ "head=hood,gems=12bogus" }),
      { "'gems=' token '12bogus' at slot head\n", "Unable to initialize item 'hood'" } },
    { mage({ "head=hood,enchant=30bogus" }),
      { "'enchant=' token '30bogus' at slot head\n", "Unable to initialize item 'hood'" } },
    { mage({ "main_hand=blade,weapon=bow_2.9speed_100dps" }),
      { "quillbex: Player M cannot use a bow in its main_hand slot: " } },
    { mage({ refusing.connect_option(), "head=hood,id=40000" }),
      { "quillbex: Player M unable to download item 40000 for slot head.\n",
        "Unable to initialize item 'hood' on player 'M'\n" } },
    { mage({ "items=ring,stats=10nothing" }),
      { "quillbex: M has unknown 'stats=' token '10nothing'", "Unable to initialize item" } },
    // a mistyped piece left out what it gives and the run went on
    { mage({ "shirt=x,STATS=500sp" }),
      { "quillbex: M has unknown piece 'STATS=500sp' at slot shirt; an item's pieces are id, "
        "stats, gems, enchant, equip, use and weapon, each written name=value.\n",
        "quillbex: Unable to initialize item 'x' on player 'M'\n" } },
    { mage({ "shirt=x,stats=500sp,20crit" }),
      { "quillbex: M has unknown piece '20crit' at slot shirt; " } },
    { mage({ "finger1=x,gems=10sp,id" }), { "quillbex: M has unknown piece 'id' at slot finger1; " } },
    // counted in the fight, but left out of the saved profile
    { mage({ "shirt=,stats=1000sp" }),
      { "quillbex: M has an item without a name at slot shirt (',stats=1000sp'); a slot's text "
        "begins with the item's name.\n" } },
    { mage({ "trinket1=!?,use=408sp_20dur_120cd" }),
      { "quillbex: M has an item without a name at slot trinket1 ('!?,use=408sp_20dur_120cd')" } },

    // Actions
    { mage({ "actions=bogus" }),
      { "quillbex: Player M has unknown action 'bogus'; docs/reference.md lists the names each "
        "class takes.\n" } },
    { one("priest", { "inner_focus=1", "actions=inner_focus,seal_of_command" }),
      { "quillbex: Player P has unknown action 'seal_of_command' after inner_focus; "
        "docs/reference.md lists the names each class takes.\n" } },
    { mage({ "actions=fire_ball,bogus=1" }),
      { "action_t: fire_ball: Unable to parse options str 'bogus=1'.\n" } },
    { mage({ "actions=arcane_power" }),
      { "quillbex: Player M cannot use the arcane_power action without the arcane_power talent.\n" } },
    { mage({ "actions=use_item" }),
      { "quillbex: Player M has 'use_item' action with no 'name=' option.\n" } },
    { mage({ "actions=use_item,name=nothing" }),
      { "quillbex: Player M attempting 'use_item' action with item 'nothing' which is not " } },
    { mage({ "actions=fire_ball,sync=nothing" }),
      { "quillbex: Unable to find sync action 'nothing' for primary action 'fire_ball'\n" } },
    { mage({ "actions=fire_ball,sync=frost_bolt/frost_bolt,sync=fire_ball" }),
      { "leads back round in a loop\n" } },
    { mage({ "actions=choose_rotation,cooldown=0.5" }),
      { "quillbex: choose_rotation cannot have cooldown less than 1.0sec" } },
    { mage({ "actions=fire_ball,time_to_die<=inf" }),
      { "quillbex: Option 'time_to_die<' needs a finite number, not 'inf'.\n" } },
    { mage({ "actions=flask" }),
      { "quillbex: Player M has a 'flask' action that fails the check 'type != FLASK_NONE'.\n" } },
    // text before a ":" among the options is read by no option
    { mage({ "actions=fire_ball,time>=1000:rank=11" }),
      { "quillbex: Player M has 'fire_ball' action with 'time>=1000' before ':' in "
        "'time>=1000:rank=11'; separate its options with ','.\n" } },
    { mage({ "actions=fire_ball,a:b:rank=11" }),
      { "quillbex: Player M has 'fire_ball' action with 'a' before ':' in 'a:b:rank=11'" } },
    { mage({ "presence_of_mind=1", "actions=presence_of_mind,fire_ball,if=time>1:rank=11" }),
      { "quillbex: Player M has 'fire_ball' action with 'if=time>1' before ':' in " } },

    // Conditions
    { mage({ "actions=fire_ball,if=(time" }), { "Brackets not closed!", parser_error } },
    { mage({ "actions=fire_ball,if=time)" }), { "Too many closing brackets!", parser_error } },
    { mage({ "actions=fire_ball,if=time*" }),
      { "Second operand missing for * in : time*", parser_error } },
    { mage({ "actions=fire_ball,if=a.b.c.d" }),
      { "Wrong number of parts(.) in : a.b.c.d", parser_error } },
    { mage({ "actions=fire_ball,if=buff" }),
      { "Wrong prefix.sufix combination for : buff", parser_error } },
    { mage({ "actions=fire_ball,if=action.nosuch.ticking" }),
      { "Could not find action (nosuch) for action.nosuch.ticking", parser_error } },
    { mage({ "alias=nothing_to_define", "actions=fire_ball" }),
      { "Alias definition must be in name=text  format\n" } },
    { { "not.txt" }, { "Error(fire_ball): Condition nests more than 1000 levels deep", parser_error },
      { { "not.txt", condition_file(std::string(20000, '!') + "time") } } },
    { { "and.txt" }, { "Error(fire_ball): Condition nests more than 1000 levels deep", parser_error },
      { { "and.txt", condition_file(joined_terms(15000)) } } },
    { { "alias.txt" }, { "Error(fire_ball): Condition needs more than 100000 nodes", parser_error },
      { { "alias.txt", condition_file("a30", doubling_aliases(30)) } } },

    // Raid events
    { mage({ "raid_events=bogus" }), { "quillbex: Unknown raid event: bogus\n" } },
    { mage({ "raid_events=stun,cooldown=30,speed=2" }),
      { "raid_event_t: stun: Unable to parse options str 'cooldown=30,speed=2'.\n" } },
    { mage({ "raid_events=stun,cooldown=30,duration<=-1" }),
      { "the bound 'duration<' must not be negative.\n" } },
    { mage({ "raid_events=stun,duration=5" }),
      { "quillbex: Raid event 'stun,duration=5': cooldown must be greater than 0.\n" } },
    { mage({ "raid_events=stun,cooldown=5,duration=10" }),
      { "cooldown must be greater than duration.\n" } },
    { mage({ "raid_events=stun,cooldown=nan,duration=1" }),
      { "quillbex: Option 'cooldown' needs a finite number, not 'nan'.\n" } },
    { mage({ "raid_events=damage,cooldown=10,duration=1" }),
      { "a damage event must have a duration of 0.\n" } },
    { mage({ "raid_events=stun,cooldown=2e-6,duration=" }),
      { "quillbex: Raid event 'stun,cooldown=2e-6,duration=': 'cooldown' of 2e-06 s is shorter "
        "than the event wheel's granularity of 0.1 s.\n" } },
    { mage({ "raid_events=stun,cooldown=2e-6t1cooldown=!\xce,duration=" }),
      { "quillbex: Option 'cooldown' needs a number, not '2e-6t1cooldown=!\xce'.\n" } },
    { mage({ "raid_events=stun,cooldown=0000000000.00001058028706Hdurati\xff\xff\xff\xbf!n=5" }),
      { "quillbex: Option 'cooldown' needs a number, not "
        "'0000000000.00001058028706Hdurati\xff\xff\xff\xbf!n=5'.\n" } },
    { mage({ "raid_events=stun,cooldown=0.00001058,duration=" }),
      { "'cooldown' of 1.058e-05 s is shorter than the event wheel's granularity of 0.1 s.\n" } },
    { mage({ "raid_events=movement,cooldown=30,duration=0.05" }),
      { "'duration' of 0.05 s is shorter than the event wheel's granularity of 0.1 s.\n" } },
    { mage({ "wheel_granularity=1", "raid_events=stun,cooldown=30,cooldown>=0.5" }),
      { "'cooldown>' of 0.5 s is shorter than the event wheel's granularity of 1 s.\n" } },
  };
  // clang-format on
  for (const bad_input_t& row : rows)
    expect_refused(row);
}

// A typed number is read whole, wherever it stands: an option's value, a
// number inside an item, weapon, raid event, action or class option.  Text
// that is no number, or a number with characters after it, would otherwise
// read as its leading digits or as 0 and run as if it had been typed so.
TEST(bad_input, numbers_are_read_whole)
{
  // clang-format off
  const bad_input_t rows[] = {
    { mage({ "iterations=abc" }),
      { "quillbex: Option 'iterations' needs a number, not 'abc'.\n" } },
    { mage({ "iterations=10x" }),
      { "quillbex: Option 'iterations' needs a number, not '10x'.\n" } },
    { mage({ "iterations=2.5" }),
      { "quillbex: Option 'iterations' needs a whole number, not '2.5'.\n" } },
    { mage({ "seed=abc" }), { "quillbex: Option 'seed' needs a number, not 'abc'.\n" } },
    { mage({ "threads=abc" }), { "quillbex: Option 'threads' needs a number, not 'abc'.\n" } },
    { mage({ "max_time=abc" }), { "quillbex: Option 'max_time' needs a number, not 'abc'.\n" } },
    { mage({ "target_health=1,000" }),
      { "quillbex: Option 'target_health' needs a number, not '1,000'.\n" } },
    { mage({ "queue_lag=0.1s" }),
      { "quillbex: Option 'queue_lag' needs a number, not '0.1s'.\n" } },
    { mage({ "optimal_raid=yes" }),
      { "quillbex: Option 'optimal_raid' needs a number, not 'yes'.\n" } },
    { mage({ "seed=99999999999" }),
      { "quillbex: Option 'seed' must be -2147483648 to 2147483647, not '99999999999'.\n" } },
    { mage({ "gear_spell_power=1.5.2" }),
      { "quillbex: Option 'gear_spell_power' needs a number, not '1.5.2'.\n" } },
    { mage({ "ignite=abc" }), { "quillbex: Option 'ignite' needs a number, not 'abc'.\n" } },
    { { "rogue=R", "prey_on_the_weak_hp=35%" },
      { "quillbex: Option 'prey_on_the_weak_hp' needs a number, not '35%'.\n" } },
    { mage({ "actions=fire_ball,time<=5s" }),
      { "quillbex: Option 'time<' needs a number, not '5s'.\n" } },
    { mage({ "actions=fire_ball,rank=two" }),
      { "quillbex: Option 'rank' needs a number, not 'two'.\n" } },
    { mage({ "actions=dark_rune,trigger=1k" }),
      { "quillbex: Option 'trigger' needs a number, not '1k'.\n" } },
    { mage({ "raid_events=stun,cooldown=30s,duration=2" }),
      { "quillbex: Option 'cooldown' needs a number, not '30s'.\n" } },
    { mage({ "patch=3.1.x" }),
      { "quillbex: Option 'patch' needs #.#.# of whole numbers, the last two 0 to 99, not "
        "'3.1.x'.\n" } },
    { mage({ "patch=3.1.3e0" }),
      { "quillbex: Option 'patch' needs #.#.# of whole numbers, the last two 0 to 99, not "
        "'3.1.3e0'.\n" } },
    { mage({ "professions=tailoring=450x" }), { "Invalid profession encoding: tailoring=450x\n" } },
    { mage({ "armory_timeout=5x" }),
      { "quillbex: Option 'armory_timeout' needs a number of seconds above 0 and at most 3600, "
        "not '5x'.\n" } },
    { mage({ "head=hood,stats=1.5.2sp" }),
      { "quillbex: M has unknown 'stats=' token '1.5.2sp' at slot head\n",
        "quillbex: Unable to initialize item 'hood' on player 'M'\n" } },
    { mage({ "trinket1=x,use=408sp_20.0.0dur_120cd" }),
      { "quillbex: M has unknown 'use=' token '20.0.0dur' at slot trinket1\n" } },
    { mage({ "main_hand=x,weapon=sword_2..6speed_100dps" }),
      { "quillbex: M has unknown 'weapon=' token '2..6speed' at slot main_hand\n" } },
    // a Unicode minus, fullwidth digits and a fraction sign were dropped: 500,
    // 0 and 1 spell power
    { mage({ "head=hood,stats=\u2212500sp" }),
      { "quillbex: M has unknown 'stats=' token '\u2212500sp' at slot head\n",
        "quillbex: Unable to initialize item 'hood' on player 'M'\n" } },
    { mage({ "head=hood,stats=\uff15\uff10\uff10sp" }),
      { "quillbex: M has unknown 'stats=' token '\uff15\uff10\uff10sp' at slot head\n" } },
    { mage({ "head=hood,stats=1\u00bdsp" }),
      { "quillbex: M has unknown 'stats=' token '1\u00bdsp' at slot head\n" } },
    { mage({ "head=hood,gems=20sp!" }),
      { "quillbex: M has unknown 'gems=' token '20sp!' at slot head\n" } },
    { mage({ "trinket1=x,use=408sp_20dur_1\u00bd0cd" }),
      { "quillbex: M has unknown 'use=' token '1\u00bd0cd' at slot trinket1\n" } },
    { mage({ "main_hand=x,weapon=staff_2.6speed_1,00dps" }),
      { "quillbex: M has unknown piece '00dps' at slot main_hand; " } },
  };
  // clang-format on
  for (const bad_input_t& row : rows)
    expect_refused(row);
}

// Values that the game or the engine cannot have: levels, negative times,
// lags, counts, thresholds and gear, talent ranks above 5 by option or by
// link, weapon speeds outside 1.0 to 5.0 s, a use effect that comes back
// before it ends.
TEST(bad_input, values_the_game_or_the_engine_cannot_have_are_refused)
{
  // clang-format off
  const bad_input_t rows[] = {
    { mage({ "level=0" }), { "quillbex: Option 'level' must be 1 to 80, not '0'.\n" } },
    { mage({ "level=81" }), { "quillbex: Option 'level' must be 1 to 80, not '81'.\n" } },
    { mage({ "target_level=0" }),
      { "quillbex: Option 'target_level' must be 1 to 83, not '0'.\n" } },
    { mage({ "target_level=84" }),
      { "quillbex: Option 'target_level' must be 1 to 83, not '84'.\n" } },
    { mage({ "target_health=-1" }),
      { "quillbex: Option 'target_health' must be at least 0, not '-1'.\n" } },
    { mage({ "max_time=-5" }), { "quillbex: Option 'max_time' must be at least 0, not '-5'.\n" } },
    { mage({ "threads=-1" }), { "quillbex: Option 'threads' must be at least 0, not '-1'.\n" } },
    { mage({ "queue_lag=-0.1" }),
      { "quillbex: Option 'queue_lag' must be at least 0, not '-0.1'.\n" } },
    { mage({ "gcd_lag=-1" }), { "quillbex: Option 'gcd_lag' must be at least 0, not '-1'.\n" } },
    { mage({ "channel_lag=-1" }),
      { "quillbex: Option 'channel_lag' must be at least 0, not '-1'.\n" } },
    { mage({ "reaction_time=-1" }),
      { "quillbex: Option 'reaction_time' must be at least 0, not '-1'.\n" } },
    { mage({ "patch=3.-1.3" }),
      { "quillbex: Option 'patch' needs #.#.# of whole numbers, the last two 0 to 99, not "
        "'3.-1.3'.\n" } },
    { mage({ "patch=3.1.100" }),
      { "quillbex: Option 'patch' needs #.#.# of whole numbers, the last two 0 to 99, not "
        "'3.1.100'.\n" } },
    { mage({ "gear_spell_power=-5" }),
      { "quillbex: Option 'gear_spell_power' must be 0 to 1000000000000, not '-5'.\n" } },
    { mage({ "enchant_intellect=-1" }),
      { "quillbex: Option 'enchant_intellect' must be 0 to 1000000000000, not '-1'.\n" } },
    { { "rogue=R", "prey_on_the_weak_hp=-1" },
      { "quillbex: Option 'prey_on_the_weak_hp' must be at least 0, not '-1'.\n" } },
    // a negative interval has a meaning (only the rogue's own crits count)
    { { "rogue=R", "honor_among_thieves_interval=-1s" },
      { "quillbex: Option 'honor_among_thieves_interval' needs a number, not '-1s'.\n" } },
    { { "death_knight=D", "scent_of_blood_interval=-1" },
      { "quillbex: Option 'scent_of_blood_interval' must be at least 0, not '-1'.\n" } },
    { { "priest=P", "devious_mind_delay=-1" },
      { "quillbex: Option 'devious_mind_delay' must be at least 0, not '-1'.\n" } },
    { { "hunter=H", "ammo_dps=-1" },
      { "quillbex: Option 'ammo_dps' must be 0 to 1000000000000, not '-1'.\n" } },
    // ignite=99 gave 4.6 times the damage per second
    { mage({ "ignite=99" }),
      { "quillbex: Talent 'ignite' cannot have the rank '99'; no talent has more than 5 "
        "ranks.\n" } },
    { mage({ "ignite=6" }),
      { "quillbex: Talent 'ignite' cannot have the rank '6'; no talent has more than 5 "
        "ranks.\n" } },
    { mage({ "arcane_flows=7" }),
      { "quillbex: Talent 'arcane_flows' cannot have the rank '7'; no talent has more than 5 "
        "ranks.\n" } },
    { { "hunter=H", "pet=cat", "spiked_collar=6" },
      { "quillbex: Talent 'spiked_collar' cannot have the rank '6'; no talent has more than 5 "
        "ranks.\n" } },
    { mage({ "talents=http://www.wowarmory.com/talent-calc.xml?cid=8&tal=2300059" }),
      { "quillbex: Talent rank '9' in talent code 2300059 is above 5; no talent has more than 5 "
        "ranks.\n" } },
    // a 0.0001-second weapon took minutes a fight
    { mage({ "main_hand=x,weapon=staff_0.0001speed_100dps" }),
      { "quillbex: M has 'weapon=' token '0.0001speed' at slot main_hand: a weapon's speed is 1.0 "
        "to 5.0 seconds.\n",
        "quillbex: Unable to initialize item 'x' on player 'M'\n" } },
    { mage({ "main_hand=x,weapon=staff_5.5speed_100dps" }),
      { "quillbex: M has 'weapon=' token '5.5speed' at slot main_hand: a weapon's speed is 1.0 to "
        "5.0 seconds.\n" } },
    { mage({ "trinket1=x,use=408sp_20dur_10cd" }),
      { "quillbex: M has 'use=' encoding '408sp_20dur_10cd' at slot trinket1: its cooldown is "
        "shorter than its duration.\n" } },
    { mage({ "trinket1=x,use=408sp_20dur" }),
      { "quillbex: M has 'use=' encoding '408sp_20dur' at slot trinket1: its cooldown is shorter "
        "than its duration.\n" } },
    // each use added 100 spell power for good
    { mage({ "trinket1=x,use=100sp_120cd" }),
      { "quillbex: M has 'use=' encoding '100sp_120cd' at slot trinket1: the statistic it gives "
        "needs a duration.\n",
        "quillbex: Unable to initialize item 'x' on player 'M'\n" } },
    { mage({ "trinket1=x,use=100haste_0dur_120cd" }),
      { "'use=' encoding '100haste_0dur_120cd' at slot trinket1: the statistic it gives needs a "
        "duration.\n" } },
    // a default run took two minutes at 0.0001
    { mage({ "regen_periodicity=0.0001" }),
      { "quillbex: Option 'regen_periodicity' must be at least 0.1, not '0.0001'.\n" } },
    { mage({ "regen_periodicity=" }),
      { "quillbex: Option 'regen_periodicity' must be at least 0.1, not ''.\n" } },
  };
  // clang-format on
  for (const bad_input_t& row : rows)
    expect_refused(row);
}

// A minus sign in an item's encodings is kept or refused, never dropped:
// "stats=-500sp" added 500 spell power, "axe_-1speed" made a 1-second axe.
// Where the number is a time, a chance, a count or an amount of an effect
// or a weapon, it cannot be negative.
TEST(bad_input, a_minus_sign_in_an_item_is_refused_where_no_number_can_be_negative)
{
  // clang-format off
  const bad_input_t rows[] = {
    { mage({ "main_hand=x,weapon=axe_-1speed_100dps" }),
      { "quillbex: M has 'weapon=' token '-1speed' at slot main_hand: it cannot be negative.\n" } },
    { mage({ "main_hand=x,weapon=staff_2speed_-100dps" }),
      { "quillbex: M has 'weapon=' token '-100dps' at slot main_hand: it cannot be negative.\n" } },
    { mage({ "trinket1=x,use=-408sp_20dur_120cd" }),
      { "quillbex: M has 'use=' token '-408sp' at slot trinket1: it cannot be negative.\n" } },
    { mage({ "trinket1=x,equip=onspellhit_505haste_-10%_10dur" }),
      { "quillbex: M has 'equip=' token '-10%' at slot trinket1: it cannot be negative.\n" } },
    { mage({ "head=hood,stats=5-3sp" }),
      { "quillbex: M has unknown 'stats=' token '5-3sp' at slot head\n" } },
    { mage({ "head=hood,stats=-sp" }),
      { "quillbex: M has unknown 'stats=' token '-sp' at slot head\n" } },
  };
  // clang-format on
  for (const bad_input_t& row : rows)
    expect_refused(row);
}

// Amounts far beyond anything of the game would take what a run sums to
// infinity: raid_events=damage,amount=1e308 printed "Gauss=-nan".
TEST(bad_input, amounts_that_would_overflow_are_refused)
{
  // clang-format off
  const bad_input_t rows[] = {
    { mage({ "raid_events=damage,amount=1e308,cooldown=5" }),
      { "quillbex: Option 'amount' must be -1000000000000 to 1000000000000, not '1e308'.\n" } },
    { mage({ "raid_events=damage,amount_stddev=-1e300,cooldown=5" }),
      { "quillbex: Option 'amount_stddev' must be -1000000000000 to 1000000000000, not "
        "'-1e300'.\n" } },
    { mage({ "gear_spell_power=1e308" }),
      { "quillbex: Option 'gear_spell_power' must be 0 to 1000000000000, not '1e308'.\n" } },
    { mage({ "calculate_scale_factors=1", "scale_spell_power=1e308" }),
      { "quillbex: Option 'scale_spell_power' must be -1000000000000 to 1000000000000, not "
        "'1e308'.\n" } },
    { { "hunter=H", "ammo_dps=1e300" },
      { "quillbex: Option 'ammo_dps' must be 0 to 1000000000000, not '1e300'.\n" } },
    { mage({ "head=hood,stats=10000000000000sp" }),
      { "quillbex: M has 'stats=' token '10000000000000sp' at slot head: its size is above "
        "1000000000000.\n" } },
    { mage({ "main_hand=x,weapon=staff_2speed_10000000000000dps" }),
      { "quillbex: M has 'weapon=' token '10000000000000dps' at slot main_hand: its size is above "
        "1000000000000.\n" } },
  };
  // clang-format on
  for (const bad_input_t& row : rows)
    expect_refused(row);
}

// What the Parts give a meaning still runs as before: whole numbers in any
// notation, negative lag ranges, empty values, the edges of every range, an
// equip effect's cooldown of 0, a stat taken away by an item.
TEST(bad_input, meaningful_values_still_run)
{
  // The rows stand on the accepted side of limits that other tests approach from the refused side.
  // A use effect with 20dur_20cd runs here where 20dur_10cd is refused, weapon speeds of 1 and 5
  // seconds run where 0.0001 and 5.5 are refused, and amount=1e12 is the largest amount let
  // through.
  struct row_t
  {
    std::vector<std::string> args;
    // Where a row gives a value in an unusual notation, this is the normal form it must come out
    // in: iterations=1e3 is shown as iterations=1000, patch=3..2.0 as build 3.2.0, and
    // stats=-500SP_20crit is saved in lower case. "DPS=" asks only that the report was made.
    std::string expected;  // a piece of the report, or of the saved profile "s.txt"
  };
  // clang-format off
  const row_t rows[] = {
    { mage({ "iterations=1e3" }), "( iterations=1000, max_time=10," },
    { mage({ "queue_lag_range=-0.05", "gcd_lag_range=-0.1", "channel_lag_range=-1" }), "DPS=" },
    { mage({ "raid_events=stun,cooldown=30,duration=", "queue_lag=", "seed=-7" }), "DPS=" },
    { mage({ "level=80", "target_level=83", "target_health=0", "threads=0" }), "DPS=" },
    { mage({ "ignite=5", "talents=http://www.wowarmory.com/talent-calc.xml?cid=8&tal=2305" }),
      "DPS=" },
    { mage({ "patch=3..2.0" }), "build 3.2.0" },
    { mage({ "optimal_raid=2" }), "optimal_raid=2" },
    { mage({ "main_hand=x,weapon=staff_1speed_10dps", "off_hand=y,weapon=dagger_5speed_10dps" }),
      "DPS=" },
    { mage({ "trinket1=x,equip=onspellhit_505haste_10%_10dur_0cd",
             "trinket2=y,use=408sp_20dur_20cd", "save=s.txt" }),
      "trinket1=x,equip=onspellhit_505haste_10%_10dur_0cd\n" },
    { mage({ "head=cap,stats=-500SP_20crit", "save=s.txt" }), "head=cap,stats=-500sp_20crit\n" },
    { mage({ "raid_events=damage,amount=1e12,cooldown=5" }), "DPS=" },
    // a resource is restored once, with nothing to give back at an end
    { mage({ "trinket1=x,use=1000mana_120cd", "actions=use_item,name=x/fire_ball" }), "DPS=" },
    { mage({ "regen_periodicity=0.1" }), "DPS=" },
    { mage({ "head=cap,stats=+40sp", "save=s.txt" }), "head=cap,stats=+40sp\n" },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    // Each row needs a folder without an s.txt from an earlier row, because the choice of text
    // below depends on whether that file is there.
    e2e_t h;
    run_result_t run = h.run(r.args);
    std::string where = joined(r.args) + "\n" + run.out.substr(0, 800);
    EXPECT_EQ(run.status, 0) << where;
    EXPECT_NE(run.out.find("DPS Ranking"), std::string::npos) << where;
    // A run can end with status 0 and a full report whose figures are not finite, which the two
    // checks above let pass. This matters most for values at the edge of a range, such as
    // amount=1e12.
    EXPECT_FALSE(holds_nan_or_inf(run.out)) << where;
    // Only the rows with save=s.txt ask for this file, and their expected text is a line of the
    // saved profile, not of the report. If such a row writes no file, the search falls back to the
    // report.
    std::string text = run.has_file("s.txt") ? run.file("s.txt") : run.out;
    EXPECT_NE(text.find(r.expected), std::string::npos) << where << "\n" << text;
  }
}

// Outputs are compared as the files they write, not as names: a hard link,
// a symbolic link (one to a file not yet made included) and the run's own
// option file under another name are all refused before anything is
// written, and the option file is left as it was.  A saved profile may
// replace its option file, and a device takes any number of outputs.
TEST(bad_input, outputs_are_compared_as_the_files_they_write)
{
  // Held in one place because it is used twice: written as in.quillbex before each run and
  // compared with that file after a refused one.
  const std::string profile = "mage=M\nmax_time=10\niterations=2\n";
  // Unlike bad_input_t, a row here has a function that prepares the folder, since links and
  // folders cannot be described as a name with content.
  struct row_t
  {
    const char* what;
    // Takes the folder as an argument because the table is built before any of the folders exist.
    // It is nullptr for the rows that need no links, so it has to be tested before it is called.
    std::function<void(const std::string& dir)> make;  // links made in the run's folder
    std::vector<std::string> args;
    // It quotes the names as the row typed them, not the file they lead to, so the text shows
    // which of several names is meant.
    std::string message;  // empty: the run goes on
  };
  // Joins folder and name for the system calls. The first argument of symlink() is left without
  // the folder: that text is stored in the link and resolved from the folder the link stands in.
  // Rows capture this lambda by reference, so it must stay declared before the table.
  auto in = [](const std::string& dir, const std::string& name) { return dir + "/" + name; };
  // The order of the options in a message is the program's own, not that of the command line: the
  // row with the chain of links gives wiki first and combat_log second, and its message names
  // combat_log first.
  const row_t rows[] = {
    { "a hard link to an output written earlier",
      [&](const std::string& d) {
        // The temporary stream creates an empty file and closes it at the end of the statement.
        // The file has to be there first, because link() fails when its source does not exist.
        // Being empty, it also suits the last check of the loop, which expects no content in
        // o.txt.
        std::ofstream(in(d, "o.txt")) << "";
        // Both names now lead to one inode, and neither is marked as the copy, so no comparison of
        // paths can show that they are one file. Inside the lambda a failed ASSERT_EQ returns from
        // the lambda alone; the run that follows still takes place, with the failure recorded.
        ASSERT_EQ(link(in(d, "o.txt").c_str(), in(d, "hard.txt").c_str()), 0);
      },
      { "in.quillbex", "output=o.txt", "html=hard.txt" },
      "quillbex: Option 'output' and option 'html' name the same file 'hard.txt'.\n" },
    { "a symbolic link to a file not yet made",
      [&](const std::string& d) { ASSERT_EQ(symlink("o.txt", in(d, "soft.txt").c_str()), 0); },
      { "in.quillbex", "output=o.txt", "xml=soft.txt" },
      "quillbex: Option 'output' and option 'xml' name the same file 'soft.txt'.\n" },
    { "a chain of dangling links into a folder",
      [&](const std::string& d) {
        ASSERT_EQ(mkdir(in(d, "sub").c_str(), 0700), 0);
        // "o.txt" is resolved from sub, where the link stands, so it means sub/o.txt and not an
        // o.txt beside the option file.
        ASSERT_EQ(symlink("o.txt", in(d, "sub/mid.txt").c_str()), 0);
        // Completes the chain: soft.txt leads to sub/mid.txt and that to sub/o.txt, the name given
        // to combat_log. Nothing exists at its end, so stat() on soft.txt fails and gives no inode
        // to compare; the links have to be followed one by one.
        ASSERT_EQ(symlink("sub/mid.txt", in(d, "soft.txt").c_str()), 0);
      },
      { "in.quillbex", "wiki=soft.txt", "combat_log=sub/o.txt" },
      "quillbex: Option 'combat_log' and option 'wiki' name the same file 'soft.txt'.\n" },
    { "a hard link to the option file",
      [&](const std::string& d) {
        // Works only because the loop writes in.quillbex before it calls make. Opening copy.txt
        // for output would empty the option file too, as both names share one content.
        ASSERT_EQ(link(in(d, "in.quillbex").c_str(), in(d, "copy.txt").c_str()), 0);
      },
      { "in.quillbex", "threads=2", "output=copy.txt" },
      "quillbex: Option 'output' names 'copy.txt', the option file 'in.quillbex' of this run.\n" },
    { "the option file read through a symbolic link",
      [&](const std::string& d) {
        // The other way round: the program reads its options through the link and is told to write
        // to the real name. The message gives the option file by the name it was read by,
        // soft.quillbex.
        ASSERT_EQ(symlink("in.quillbex", in(d, "soft.quillbex").c_str()), 0);
      },
      { "soft.quillbex", "html=in.quillbex" },
      "quillbex: Option 'html' names 'in.quillbex', the option file 'soft.quillbex' of this "
      "run.\n" },
    { "a saved profile over its own option file",
      nullptr,
      { "in.quillbex", "save=in.quillbex" },
      "" },
    { "a device for every output",
      nullptr,
      { "in.quillbex", "output=/dev/null", "html=/dev/null", "combat_log=/dev/null" },
      "" },
  };
  for (const row_t& row : rows)
  {
    // The trace lasts until the end of this pass of the loop, so it covers make, the run and the
    // checks.
    SCOPED_TRACE(row.what);
    // A new folder for each row: more than one row creates soft.txt, and symlink() fails when the
    // name is already taken.
    e2e_t h;
    // Has to come before make, which may link to this file, and before the run, which reads it.
    h.write("in.quillbex", profile);
    // An empty std::function throws std::bad_function_call when it is called.
    if (row.make)
      row.make(h.dir);
    run_result_t run = h.run(row.args);
    // An empty message marks a row the program must accept. The pass ends there, without the
    // checks of the files: a saved profile may have replaced in.quillbex, so its content is no
    // longer known.
    if (row.message.empty())
    {
      EXPECT_EQ(run.status, 0) << run.out;
      continue;
    }
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(row.message), std::string::npos) << run.out;
    // Shows that the refusal came before the file was opened for writing: opening it with
    // truncation would leave it empty even if nothing was printed. In the rows where the output
    // leads to in.quillbex this is the check that counts.
    EXPECT_EQ(run.file("in.quillbex"), profile);
    // The same check for the output. The row with the hard link to o.txt made it empty, and it
    // must still be empty; in the rows where no o.txt was made, the check relies on file() giving
    // "" for a file that is not there.
    EXPECT_EQ(run.file("o.txt"), "");
  }
}

// A FIFO named like the URL cache hung every run at its start, import or
// none; a folder of that name is no cache either.
TEST(bad_input, a_url_cache_that_is_no_regular_file_is_no_cache)
{
  for (bool fifo : { true, false })
  {
    // Built inside the loop because the second pass could not make a folder at a path where the
    // FIFO of the first still stands.
    e2e_t h;
    std::string path = h.dir + "/url_cache.dat";
    // Both calls return 0 on success, so one check serves them. It is an ASSERT_ because without
    // the object in place the run would be an ordinary one and pass without testing anything.
    ASSERT_EQ(fifo ? mkfifo(path.c_str(), 0600) : mkdir(path.c_str(), 0700), 0);
    run_options_t options;
    // Opening a FIFO for reading blocks until some process opens it for writing, and none does
    // here. The limit turns such a wait into a failure of this test instead of a test run that
    // does not end.
    options.timeout_seconds = 30;
    run_result_t run = h.run(mage({}), options);
    // The run has to succeed as if there were no cache, not merely to end in time.
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("DPS Ranking"), std::string::npos) << run.out;
  }
}

// Inputs the program warns about and then runs as well as it can: the
// message comes once, first, and the report follows.  Options that stored
// profiles and the import write, but that nothing reads, are such warnings;
// a glyphs text the class does not read is not shown as its glyphs.
TEST(bad_input, warnings_print_their_message_and_the_run_goes_on)
{
  // Some rows raise iterations to 8 and ask for 4 threads, because the workers build the same
  // player again and a warning tied to each of them would appear several times. The threads=400
  // row shows the other side: with the 2 iterations that mage() sets, 2 threads are used.
  struct row_t
  {
    std::vector<std::string> args;
    // The typed text is part of the match: for glyphs=,,/fire_ball,%s%n the line must contain %s%n
    // unchanged, which it would not if the text were passed to printf() as a format.
    std::string message;
    // Searched from the report's heading on. In the rows that set it, "  Glyphs: \n" has its line
    // break right after the space, so the glyph list must be empty although glyphs= was given.
    std::string report = "";  // a piece of the report after the message
  };
  // The middle of the messages on flask=, elixirs= and food=; rows add the option before it and
  // the action to use after it. Elixirs are also sent to the flask action. It is a std::string so
  // that + can join it to the literals on both sides.
  const std::string unread = ", which nothing reads; use the ";
  const std::string dk_glyphs =
    "quillbex: Player D has glyphs=heart_strike, which the death_knight class does not read; its "
    "glyphs are the glyph_<name>=1 options.\n";
  // clang-format off
  const row_t rows[] = {
    { mage({ "glyphs=bogus" }), "quillbex: Player M has unrecognized glyph bogus; docs/reference.md lists the glyph names.\n" },
    { mage({ "glyphs=fire_ball/Living_Bomb" }),
      "quillbex: Player M has unrecognized glyph Living_Bomb; docs/reference.md lists the glyph names.\n" },
    { mage({ "glyphs=,,/fire_ball,%s%n" }), "quillbex: Player M has unrecognized glyph %s%n; docs/reference.md lists the glyph names.\n" },
    { mage({ "bloodlust=2" }), "quillbex: Acceptable values for 'bloodlust' are '1' or '0'\n" },
    { mage({ "items=ring/ring" }),
      "quillbex: Player M has multiple ring equipped.\n" },
    { mage({ "threads=400" }),
      "quillbex: threads=400 is more than the number of iterations (2); 2 threads are used.\n" },
    { mage({ "actions=fire_ball/frost_bolt", "skip_actions=frost_bolt/bogus", "iterations=8",
             "threads=4" }),
      "quillbex: Player M has skip_actions=frost_bolt/bogus, but 'bogus' names no action of its "
      "action list.\n" },
    { mage({ "flask=frost_wyrm", "iterations=8", "threads=4" }),
      "quillbex: Player M has flask=frost_wyrm" + unread + "flask action instead "
      "(actions=flask,type=...).\n" },
    { mage({ "elixirs=guru" }),
      "quillbex: Player M has elixirs=guru" + unread + "flask action instead "
      "(actions=flask,type=...).\n" },
    { mage({ "food=fish_feast" }),
      "quillbex: Player M has food=fish_feast" + unread + "food action instead "
      "(actions=food,type=...).\n" },
    { one("death_knight", { "glyphs=heart_strike", "iterations=8", "threads=4" }), dk_glyphs,
      "  Glyphs: \n" },
    { one("paladin", { "glyphs=judgement", "glyph_judgement=1",
                       "main_hand=mace,weapon=mace_3.6speed_400dps" }),
      "quillbex: Player P has glyphs=judgement, which the paladin class does not read; its glyphs "
      "are the glyph_<name>=1 options.\n", "  Glyphs: \n" },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    e2e_t h;
    run_result_t r = h.run(row.args);
    std::string where = joined(row.args) + "\n" + r.out.substr(0, 2000);
    EXPECT_EQ(r.status, 0) << where;
    // Counts the whole line, so the message must be there and must not be repeated by a worker
    // simulation.
    EXPECT_EQ(count_of(r.out, row.message), 1) << where;
    // The position is needed to check the order: the search for the heading starts at it, so a
    // warning printed after the report fails the next check.
    size_t at = r.out.find(row.message);
    EXPECT_NE(at, std::string::npos) << where;
    // Searching on from npos finds nothing, so the checks below would only repeat the failure.
    if (at == std::string::npos)
      continue;
    size_t report = r.out.find("DPS Ranking", at);
    EXPECT_NE(report, std::string::npos) << where;
    if (!row.report.empty())
    {
      // Starts at the heading, so text of the warning itself, which also speaks of glyphs, cannot
      // satisfy it. Should the heading be missing, report is npos and this check fails as well.
      EXPECT_NE(r.out.find(row.report, report), std::string::npos) << where;
    }
  }
}

// The option text of an action that reads none is named once per entry, as
// typed, and the run goes on as if it were not there; worker and
// scale-factor simulations build the same actions again and stay quiet.
// Actions that read their text as a name (a follow-up action, a pet, a
// cooldown group) and the entries whose options all reach a reader say
// nothing.
TEST(bad_input, option_text_no_action_reads_is_named_once_per_entry)
{
  // An example profile from the source tree, reached through the macro that holds the source
  // folder, because the program runs in a folder of its own where the bare name would not be
  // found.
  const std::string enhancement =
    std::string(QUILLBEX_SOURCE_DIR) + "/examples/shaman_enhancement_t8.quillbex";
  // Builds the complete line, so the player, the action and the option text must all be right:
  // ignored("M", "cycle", "if=time>1") gives "quillbex: Player M has 'cycle' action that reads no
  // options; 'if=time>1' is ignored.\n". A pet is named by its owner and itself, as in W_imp.
  const auto ignored = [](const std::string& player, const std::string& action,
                          const std::string& text) {
    return "quillbex: Player " + player + " has '" + action + "' action that reads no options; '" +
           text + "' is ignored.\n";
  };
  // Item text that a row passes as one argument; its comma separates the item's name from its
  // weapon= piece and does not start another option.
  const std::string bow = "ranged=bow,weapon=bow_3.0speed_220dps";
  const std::string axe = "main_hand=axe,weapon=axe_2.6speed_181dps";
  // The first row loads a stored profile and asks for 4 threads and scale factors, so its action
  // list is built in several simulations, yet three lines are expected. Its fourth action,
  // lightning_bolt, has no options and no line.
  struct row_t
  {
    std::vector<std::string> args;
    // For a row with messages the list has to be complete, because the number of "reads no
    // options" lines is compared with its size.
    std::vector<std::string> messages;  // each printed exactly once; none: no "quillbex: " line
  };
  // clang-format off
  const row_t rows[] = {
    { { enhancement, "iterations=40", "max_time=20", "threads=4", "calculate_scale_factors=1",
        "actions=stormstrike,if=time>1000/lava_lash,time>=5/auto_attack,moving=0/lightning_bolt" },
      { ignored("Enhancement_T8", "stormstrike", "if=time>1000"),
        ignored("Enhancement_T8", "lava_lash", "time>=5"),
        ignored("Enhancement_T8", "auto_attack", "moving=0") } },
    // one warning per entry, not per name
    { mage({ "actions=evocation,if=time>1/evocation,if=time>2/fire_ball" }),
      { ignored("M", "evocation", "if=time>1"), ignored("M", "evocation", "if=time>2") } },
    { one("paladin", { "main_hand=sword,weapon=sword2h_3.6speed_250dps",
                       "actions=judgement,if=time>1" }),
      { ignored("P", "judgement", "if=time>1") } },
    { one("hunter", { bow, "actions=steady_shot,time>=5" }), { ignored("H", "steady_shot", "time>=5") } },
    { one("priest", { "shadow_form=1", "actions=shadow_form,if=time<1/smite" }),
      { ignored("P", "shadow_form", "if=time<1") } },
    { one("warlock", { "actions=fel_armor,if=time<1/shadow_bolt" }),
      { ignored("W", "fel_armor", "if=time<1") } },
    { one("druid", { "idol=idol_of_the_shooting_star", "actions=cat_form,if=time<1" }),
      { ignored("D", "cat_form", "if=time<1") } },
    { one("rogue", { "honor_among_thieves_interval=1", axe, "actions=stealth,if=time<1" }),
      { ignored("R", "stealth", "if=time<1") } },
    { one("warrior", { axe, "actions=auto_attack,if=time>100" }),
      { ignored("W", "auto_attack", "if=time>100") } },
    { one("death_knight", { axe, "actions=auto_attack,if=time>100" }),
      { ignored("D", "auto_attack", "if=time>100") } },
    // generic actions, consumables, pets and the follow-up of a coupling action
    { mage({ "actions=cycle,if=time>1/fire_ball/wizard_oil,if=time>1" }),
      { ignored("M", "cycle", "if=time>1"), ignored("M", "wizard_oil", "if=time>1") } },
    { one("warlock", { "pet=imp", "actions=fire_bolt,if=time>1", "active=owner",
                       "actions=summon_pet,imp/shadow_bolt" }),
      { ignored("W_imp", "fire_bolt", "if=time>1") } },
    { mage({ "water_elemental=1", "pet=water_elemental", "actions=water_bolt,if=time>1",
             "active=owner", "actions=water_elemental/fire_ball" }),
      { ignored("M_water_elemental", "water_bolt", "if=time>1") } },
    { mage({ "presence_of_mind=1", "arcane_power=1",
             "actions=presence_of_mind,arcane_power,if=time>1/fire_ball" }),
      { ignored("M", "arcane_power", "if=time>1") } },

    // text read as a name, and options every reader takes
    { mage({ "presence_of_mind=1", "actions=presence_of_mind,fire_ball,if=time>1/fire_ball" }), {} },
    { one("priest", { "inner_focus=1", "actions=inner_focus,mind_blast,if=time>1/smite" }), {} },
    { one("druid", { "idol=idol_of_the_shooting_star", "natures_swiftness=1",
                     "actions=natures_swiftness,group/wrath" }), {} },
    { one("shaman", { "totem=totem_of_hex", "natures_swiftness=1",
                      "actions=natures_swiftness,group/lightning_bolt" }), {} },
    { one("hunter", { bow, "actions=summon_pet,cat/steady_shot" }), {} },
    { one("warlock", { "actions=summon_pet,imp/shadow_bolt,if=time>1" }), {} },
    { mage({ "trinket1=x,use=100sp_20dur_120cd", "actions=use_item,name=x/fire_ball:rank=11" }), {} },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    e2e_t h;
    run_result_t r = h.run(row.args);
    std::string where = joined(row.args) + "\n" + r.out.substr(0, 2000);
    EXPECT_EQ(r.status, 0) << where;
    for (const std::string& message : row.messages)
    {
      EXPECT_EQ(count_of(r.out, message), 1) << message << where;
    }
    if (row.messages.empty())
    {
      // For these rows any line with the program's own prefix is too much, not just this warning:
      // the text in presence_of_mind,fire_ball or summon_pet,cat is read as a name and must pass
      // in silence.
      EXPECT_EQ(r.out.find("quillbex: "), std::string::npos) << where;
    }
    // Catches a warning for an entry the row does not list, which the loop over messages cannot
    // see. For the first row the count must be 3, so a line for lightning_bolt would fail it. The
    // cast makes the unsigned size an int for the comparison.
    EXPECT_EQ(count_of(r.out, "reads no options"), (int)row.messages.size()) << where;
    EXPECT_NE(r.out.find("DPS Ranking"), std::string::npos) << where;
  }
}

// An option that takes one name of a fixed set refuses any other text, as
// typed, with one message for every class; the players, pets and armours
// their own modules look up keep their own messages.
TEST(bad_input, names_outside_their_option_set_are_refused)
{
  // End of the apply_poison messages. Rows put the option's name before it, main_hand or off_hand.
  // The names are taken in lower case alone: off_hand=Deadly is refused although deadly is listed.
  const std::string poisons = "takes anesthetic, deadly, instant or wound.\n";
  // Begins with the action's own name, because the text after summon_pet has no option name to
  // quote. It serves two rows: voidwalker, which is not in the list, and an action without any
  // text, which is reported as ''.
  const std::string demons =
    "summon_pet takes felguard, felhunter, imp, succubus, infernal or doomguard.\n";
  // clang-format off
  const bad_input_t rows[] = {
    { one("rogue", { "actions=apply_poison,main_hand=bogus" }),
      { "quillbex: Player R has 'apply_poison' action with main_hand=bogus; main_hand " +
        poisons } },
    { one("rogue", { "actions=apply_poison,main_hand=instant,off_hand=Deadly" }),
      { "quillbex: Player R has 'apply_poison' action with off_hand=Deadly; off_hand " +
        poisons } },
    { one("warrior", { "actions=stance,choose=bogus" }),
      { "quillbex: Player W has 'stance' action with choose=bogus; choose takes battle, "
        "berserker, zerker, def or defensive.\n" } },
    { one("druid", { "actions=starfire,eclipse=bogus" }),
      { "quillbex: Player D has 'starfire' action with eclipse=bogus; eclipse takes benefit or "
        "trigger.\n" } },
    { one("druid", { "actions=wrath,eclipse=none" }),
      { "quillbex: Player D has 'wrath' action with eclipse=none; eclipse takes " } },
    { one("shaman", { "actions=windfury_weapon,weapon=left" }),
      { "quillbex: Player S has 'windfury_weapon' action with weapon=left; weapon takes main, off "
        "or both.\n" } },
    { one("shaman", { "actions=flametongue_weapon,weapon=Main" }),
      { "quillbex: Player S has 'flametongue_weapon' action with weapon=Main; weapon takes " } },
    { one("warlock", { "actions=summon_pet,voidwalker" }),
      { "quillbex: Player W has 'summon_pet' action with 'voidwalker'; " + demons } },
    { one("warlock", { "actions=summon_pet" }),
      { "quillbex: Player W has 'summon_pet' action with ''; " + demons } },
    { mage({ "actions=flask,type=bogus" }),
      { "quillbex: Player M has 'flask' action with type=bogus; type takes blinding_light, "
        "distilled_wisdom, endless_rage, frost_wyrm, mighty_restoration, pure_death, "
        "relentless_assault or supreme_power.\n" } },
    { mage({ "actions=food,type=none" }),
      { "quillbex: Player M has 'food' action with type=none; type takes "
        "tender_shoveltusk_steak, " } },

    // names their modules look up among the players, pets and armours
    { mage({ "armor_type=bogus" }), { "quillbex: Unknown armor type 'bogus' for player M\n" } },
    { mage({ "focus_magic=1", "actions=focus_magic,target=Nobody" }),
      { "quillbex: Player M: the focus_magic target 'Nobody' is no player of the simulation" } },
    { one("druid", { "actions=innervate,target=Nobody" }),
      { "quillbex: Player D has 'innervate' action with target 'Nobody', which is no player" } },
    { one("rogue", { "actions=tricks_of_the_trade,target=Nobody" }),
      { "quillbex: Player R cannot use the tricks_of_the_trade action: no player is named "
        "'Nobody'.\n" } },
    { one("hunter", { "ranged=bow,weapon=bow_3.0speed_220dps", "summon_pet=bear" }),
      { "quillbex: Player H cannot summon pet 'bear': it has no pet of that name.\n" } },
    { one("hunter", { "ranged=bow,weapon=bow_3.0speed_220dps", "actions=summon_pet,bear" }),
      { "quillbex: Player H cannot summon pet 'bear': it has no pet of that name.\n" } },

    // names of the player and its items that named nothing and changed nothing
    { mage({ "meta_gem=bogus" }),
      { "quillbex: Player M has meta_gem=bogus; meta_gem takes unknown, austere_earthsiege, "
        "chaotic_skyfire, chaotic_skyflare, ember_skyflare, relentless_earthsiege, "
        "relentless_earthstorm or mystical_skyfire.\n" } },
    { mage({ "meta_gem=Chaotic_Skyflare" }),
      { "quillbex: Player M has meta_gem=Chaotic_Skyflare; meta_gem takes " } },
    { mage({ "head=hood,gems=chaotic" }),
      { "quillbex: M has 'gems=' words 'chaotic' at slot head, which name no meta gem; a meta "
        "gem is austere_earthsiege, chaotic_skyfire, chaotic_skyflare, ember_skyflare, "
        "relentless_earthsiege, relentless_earthstorm or mystical_skyfire.\n",
        "quillbex: Unable to initialize item 'hood' on player 'M'\n" } },
    { mage({ "head=hood,gems=chaotic_earthstorm_10sp" }),
      { "quillbex: M has 'gems=' words 'chaotic_earthstorm' at slot head, which name no meta "
        "gem; " } },
    { mage({ "race=bogus" }),
      { "quillbex: Player M has race=bogus; race takes none, beast, dragonkin, giant, humanoid, "
        "night_elf, human, gnome, dwarf, draenei, orc, troll, undead, blood_elf or tauren.\n" } },
    { one("warrior", { "race=Orc" }), { "quillbex: Player W has race=Orc; race takes none, " } },
    { one("druid", { "actions=starfire,prev=nothing" }),
      { "quillbex: Player D has 'starfire' action with prev=nothing; prev takes the name of an "
        "action of its action list.\n" } },
    { one("druid", { "actions=wrath,prev=Starfire/starfire" }),
      { "quillbex: Player D has 'wrath' action with prev=Starfire; prev takes " } },
  };
  // clang-format on
  for (const bad_input_t& row : rows)
    expect_refused(row);
}

// The names of each set, and the empty text where it has a meaning, still
// build their actions and run.
TEST(bad_input, names_inside_their_option_set_and_empty_values_still_run)
{
  // clang-format off
  const std::vector<std::string> rows[] = {
    one("rogue", { "main_hand=dagger,weapon=dagger_1.8speed_164dps",
                   "actions=apply_poison,main_hand=instant,off_hand=" }),
    one("warrior", { "actions=stance,choose=/stance,choose=zerker/stance,choose=def" }),
    one("druid", { "idol=idol_of_the_shooting_star",
                   "actions=starfire,eclipse=/wrath,eclipse=trigger/starfire,eclipse=benefit" }),
    one("shaman", { "totem=totem_of_hex", "main_hand=axe,weapon=axe_2.6speed_181dps",
                    "actions=windfury_weapon,weapon=/flametongue_weapon,weapon=both" }),
    one("warlock", { "actions=summon_pet,imp" }),
    mage({ "actions=flask,type=frost_wyrm/food,type=fish_feast/fire_ball" }),
    mage({ "race=none", "meta_gem=unknown", "head=hood,gems=skyflare_chaotic" }),
    one("warrior", { "race=orc", "main_hand=axe,weapon=axe_3.6speed_400dps" }),
    one("druid", { "idol=idol_of_the_shooting_star",
                   "actions=starfire,prev=wrath/wrath,prev=starfire/starfire" }),
  };
  // clang-format on
  for (const std::vector<std::string>& args : rows)
  {
    e2e_t h;
    run_result_t r = h.run(args);
    EXPECT_EQ(r.status, 0) << joined(args) << "\n" << r.out;
    // Looks for the program's own prefix rather than a certain message, so any refusal or warning
    // that carries it fails the row. Empty values such as choose= and off_hand= must therefore be
    // accepted without comment.
    EXPECT_EQ(r.out.find("quillbex: "), std::string::npos) << joined(args) << "\n" << r.out;
    EXPECT_NE(r.out.find("DPS Ranking"), std::string::npos) << joined(args) << "\n" << r.out;
  }
}

// A condition term nobody knows is left out of the condition, as before, and
// said so once per run: the worker and scale-factor simulations that compile
// the same condition again stay quiet.  A talent, option or glyph the player
// lacks and a buff suffix nothing reads are terms nobody knows too.
TEST(bad_input, unknown_condition_terms_warn_once)
{
  // The status belongs to the row because a warning does not decide it: the row with
  // alias=later=time>5&nosuch.term prints its warning and is expected to end with 1, the others
  // with 0.
  struct row_t
  {
    std::vector<std::string> args;
    // The term is shown between brackets that are part of the message: if=(nosuch) and if=nosuch
    // expect the same line. For an alias the message names the term inside it, nosuch.term, not
    // the alias.
    std::string message;  // printed exactly once; empty for none
    int status;
  };
  const std::string unknown = "Warning(fire_ball): Unknown term ";
  // clang-format off
  const row_t rows[] = {
    { mage({ "actions=fire_ball,if=buff.nosuchbuff.up" }),
      unknown + "(buff.nosuchbuff.up) is left out of the condition\n", 0 },
    { mage({ "threads=2", "actions=fire_ball,if=(nosuch)" }),
      unknown + "(nosuch) is left out of the condition\n", 0 },
    { mage({ "calculate_scale_factors=1", "actions=fire_ball,if=nosuch" }),
      unknown + "(nosuch) is left out of the condition\n", 0 },
    { mage({ "alias=later=time>5&nosuch.term", "actions=fire_ball,if=later" }),
      unknown + "(nosuch.term) is left out of the condition\n", 1 },
    { mage({ "threads=2", "actions=fire_ball,if=talent.no_such_talent" }),
      unknown + "(talent.no_such_talent) is left out of the condition\n", 0 },
    { mage({ "threads=2", "actions=fire_ball,if=option.no_such_option" }),
      unknown + "(option.no_such_option) is left out of the condition\n", 0 },
    { mage({ "threads=2", "actions=fire_ball,if=glyph.no_such_glyph" }),
      unknown + "(glyph.no_such_glyph) is left out of the condition\n", 0 },
    { mage({ "threads=2", "actions=fire_ball,if=buff.bloodlust.upp" }),
      unknown + "(buff.bloodlust.upp) is left out of the condition\n", 0 },
    { mage({ "actions=fire_ball,if=talent.ignite|option.iterations|glyph.fire_ball" }), "", 0 },
    { mage({ "actions=fire_ball,if=allow_early_recast" }), "", 0 },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    e2e_t h;
    run_result_t r = h.run(row.args);
    std::string where = joined(row.args) + "\n" + r.out.substr(0, 2000);
    EXPECT_EQ(r.status, row.status) << where;
    if (row.message.empty())
    {
      // Looks for the start of any such warning, so no term of these conditions may be unknown.
      // One of the rows joins a talent, an option and a glyph that must be found, the counterparts
      // of the three rows with no_such names.
      EXPECT_EQ(r.out.find("Warning("), std::string::npos) << where;
    }
    else
    {
      // Some of these rows ask for 2 threads or for scale factors, so the same condition is
      // compiled more than once in a run while the line may appear once.
      EXPECT_EQ(count_of(r.out, row.message), 1) << where;
    }
    // Where the row expects status 1 no report is required, and none is ruled out either.
    if (row.status == 0)
    {
      EXPECT_NE(r.out.find("DPS Ranking"), std::string::npos) << where;
    }
  }
}

// Left out of a comparison or a sum, a term nobody knows would leave the
// operator reading a number nobody typed ("nosuch-1<0" as "0-1<0"): the
// condition is refused, naming the term, through brackets and aliases too.
TEST(bad_input, an_unknown_term_a_comparison_or_sum_reads_is_refused)
{
  // The condition that follows is quoted as typed, with its aliases not replaced:
  // if=time>1&twice>1 is shown so, though the unknown term nosuch stands inside twice. The term
  // itself is named in lower case, so Nosuch in the condition becomes 'nosuch' in the message.
  const std::string start = "quillbex: Player M has 'fire_ball' action with if=";
  // clang-format off
  const std::pair<std::vector<std::string>, std::string> rows[] = {
    { mage({ "actions=fire_ball,if=nosuch-1<0" }),
      start + "nosuch-1<0; its term 'nosuch' names nothing, and an operand of '-' cannot be left "
              "out.\n" },
    { mage({ "actions=fire_ball,if=time<nosuch" }),
      start + "time<nosuch; its term 'nosuch' names nothing, and an operand of '<' cannot be left "
              "out.\n" },
    { mage({ "threads=2", "actions=fire_ball,if=-(Nosuch)<1" }),
      start + "-(Nosuch)<1; its term 'nosuch' names nothing, and an operand of '-' cannot be "
              "left out.\n" },
    { mage({ "alias=twice=nosuch*2", "actions=fire_ball,if=time>1&twice>1" }),
      start + "time>1&twice>1; its term 'nosuch' names nothing, and an operand of '*' cannot be "
              "left out.\n" },
    { mage({ "alias=later=nosuch", "actions=fire_ball,if=later==1" }),
      start + "later==1; its term 'nosuch' names nothing, and an operand of '==' cannot be left "
              "out.\n" },
    // a typo in a number is a term nobody knows
    { mage({ "actions=fire_ball,if=time<2e" }),
      start + "time<2e; its term '2e' names nothing, and an operand of '<' cannot be left "
              "out.\n" },
  };
  // clang-format on
  for (const auto& [args, message] : rows)
  {
    e2e_t h;
    run_result_t r = h.run(args);
    std::string where = joined(args) + "\n" + r.out.substr(0, 2000);
    EXPECT_EQ(r.status, 1) << where;
    // One line is expected even with threads=2. The message names the operator that reads the
    // term, so nosuch-1<0 speaks of '-' and not of '<'.
    EXPECT_EQ(count_of(r.out, message), 1) << where;
    // The term must not be reported as left out as well; a condition is either shortened with a
    // warning or refused.
    EXPECT_EQ(r.out.find("Warning("), std::string::npos) << where;
    EXPECT_EQ(r.out.find("DPS Ranking"), std::string::npos) << where;
  }
}

// A switch of the simulation, a player, an action or a glyph given text that
// is no number would run as 0; it is refused as typed.
TEST(bad_input, a_switch_value_that_is_no_number_is_refused)
{
  // clang-format off
  const bad_input_t rows[] = {
    { mage({ "bloodlust=yes" }), { "quillbex: Option 'bloodlust' needs 1 or 0, not 'yes'.\n" } },
    { mage({ "log=yes" }), { "quillbex: Option 'log' needs 1 or 0, not 'yes'.\n" } },
    { mage({ "tier8_2pc=on" }), { "quillbex: Option 'tier8_2pc' needs 1 or 0, not 'on'.\n" } },
    { mage({ "pyroblast=1", "actions=pyroblast,hot_streak=yes" }),
      { "quillbex: Option 'hot_streak' needs 1 or 0, not 'yes'.\n" } },
    { one("death_knight", { "glyph_heart_strike=0x1" }),
      { "quillbex: Option 'glyph_heart_strike' needs 1 or 0, not '0x1'.\n" } },
    { { "-" }, { "quillbex: Option 'smooth_rng' needs 1 or 0, not 'off'.\n" }, {},
      "mage=M max_time=10 iterations=2\nsmooth_rng=off\n" },
  };
  // clang-format on
  for (const bad_input_t& row : rows)
    expect_refused(row);
}
