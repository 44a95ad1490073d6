// End-to-end harness: runs the built quillbex binary in a fresh temporary
// folder and captures what it writes and how it exits; and the readers of
// what a run writes (its traces and reports), which unit tests share.
#pragma once

#include <string>
#include <vector>

struct run_result_t
{
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status; 128 + signal number when killed by a signal
  std::string dir;  // the folder it ran in; kept until the harness is destroyed

  // The content of a file the run wrote (relative to its folder); empty when missing.
  std::string file(const std::string& name) const;
  bool has_file(const std::string& name) const;
};

// How a run is started, beyond its arguments.
struct run_options_t
{
  std::string input;        // standard input
  std::string stdout_path;  // when set, standard output goes to this file (such as /dev/full)
  int timeout_seconds = 0;  // when set, a run still going after it is killed (status 128 + 9)
  long stack_limit_kb = 0;  // when set, the run's stack limit, which sizes its threads' stacks
};

struct e2e_t
{
  std::string dir;  // a fresh temporary folder, removed when the harness goes

  e2e_t();
  ~e2e_t();
  e2e_t(const e2e_t&) = delete;
  e2e_t& operator=(const e2e_t&) = delete;

  // Writes a file into the folder before a run.
  void write(const std::string& name, const std::string& content) const;
  // Runs quillbex with the arguments (each one word of the command line) and
  // the given standard input, in the folder.
  run_result_t run(const std::vector<std::string>& args, const std::string& input = "") const;
  run_result_t run(const std::vector<std::string>& args, const run_options_t& options) const;
};

// Runs quillbex on the arguments in a fresh folder and expects a user error:
// exit status 1 and every one of the parts in what it printed.
void expect_user_error(const std::vector<std::string>& args, const std::vector<std::string>& parts);

// The content of a file; empty when it cannot be read.
std::string read_file(const std::string& path);

// The first line where a stored text and the one made now part, for a
// readable failure: "line N:", then both lines.
std::string first_difference(const std::string& stored, const std::string& now);

// Counts the non-overlapping occurrences of needle in text.
int count_of(const std::string& text, const std::string& needle);

// The lines of text that contain part, in order, without their line ends.
std::vector<std::string> lines_with(const std::string& text, const std::string& part);

// The clock a trace line starts with ("12.3456 P performs ...").
double time_of(const std::string& line);
// The clock of every line of text that holds part, in order.
std::vector<double> times_of(const std::string& text, const std::string& part);

// The damage of a "... for N <school> damage (result)" line; -1 without one.
double damage_of(const std::string& line);

// Every line of a trace that holds part ("P crusader_strike hits") names one
// of the amounts ("1557 physical damage (hit)"), and each amount shows up.
void expect_only(const std::string& trace, const std::string& part,
                 const std::vector<std::string>& amounts);

// The figure after "<key>=" on the first line holding part that has one: a
// report's per-fight figure ("Player=P", "DPS"); -1 when no line has it.
double figure_after(const std::string& text, const std::string& part, const std::string& key);

// A text report without the two lines that measure processor time rather
// than the fights ("CpuSeconds", "SpeedUp").
std::string without_timing(const std::string& report);
// The same without the event counts too: a traced run ("debug") posts every
// poll that an untraced one only counts on, so those two lines differ.
std::string without_timing_or_events(const std::string& report);

// Whether a report shows a number as "nan" or "inf" (either sign), which no
// report may print; a number glued to its unit ("nansec") counts too.
bool holds_nan_or_inf(const std::string& report);
