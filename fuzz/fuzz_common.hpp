// What every fuzz target shares: a working folder with nothing in it, the
// byte filters that keep an input to what the option reader could deliver,
// and one simulation run from its tokens through initialisation and two
// short fights, as the program runs them.
//
// A user error is a clean stop (run_stop_t); anything else (a crash, a
// sanitizer report, a leak, a hang) is a finding.
#pragma once

#include "quillbex.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzz
{
// A path of the command line made absolute, so it still names the same
// place after the working folder changes.
inline std::string absolute_path(const std::string& path, const std::string& start)
{
  return path.empty() || path[0] == '/' ? path : start + "/" + path;
}

// Runs once per process, before the engine reads its command line.  File
// names in inputs resolve in a fresh empty folder, so a bare word or
// "input=" names nothing real; the engine's own paths (corpus folders,
// artifact prefix, dictionary) are made absolute first.
inline void init_process(int* argc, char*** argv)
{
  static std::vector<std::string> words;
  static std::vector<char*> pointers;
  char here[4096];
  if (!getcwd(here, sizeof here))
  {
    perror("quillbex fuzz: working folder");
    abort();
  }
  static const char* const path_flags[] = { "-artifact_prefix=", "-exact_artifact_path=",
                                            "-dict=" };
  for (int i = 0; i < *argc; i++)
  {
    std::string word = (*argv)[i];
    if (i > 0 && word[0] != '-')
      word = absolute_path(word, here);
    for (const char* flag : path_flags)
      if (word.rfind(flag, 0) == 0)
        word = flag + absolute_path(word.substr(strlen(flag)), here);
    words.push_back(word);
  }
  for (std::string& word : words)
    pointers.push_back(word.data());
  pointers.push_back(nullptr);
  *argv = pointers.data();

  static char folder[] = "/tmp/quillbex-fuzz-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0)
  {
    perror("quillbex fuzz: empty folder");
    abort();
  }
  atexit([] { rmdir(folder); });
  thread_t::init();
  // an input may name any host ("armory=", "id=", "armory_connect="): none is reached
  http_t::offline = true;
}

// The bytes as one option value: the reader splits tokens at blanks and
// strings at a NUL, so a value never holds them.  A value is as long as the
// input (a word of the command line is not cut into lines), so the targets
// that take long inputs (see run.sh) reach what only a long value can.
inline bool as_value(const uint8_t* data, size_t size, std::string& value)
{
  value.assign(reinterpret_cast<const char*>(data), size);
  for (char c : value)
    if (c == '\0' || c == ' ' || c == '\t' || c == '\n')
      return false;
  return true;
}

// The bytes as a whole option file.  Paths into the system's device and
// process folders could name endless files; nothing else can name a file
// in the empty working folder.
inline bool as_file(const uint8_t* data, size_t size, std::string& text)
{
  text.assign(reinterpret_cast<const char*>(data), size);
  for (const char* path : { "/dev", "/proc", "/sys" })
    if (text.find(path) != std::string::npos)
      return false;
  return true;
}

// A fresh simulation whose standard input reads as empty, so "-" never
// waits on the terminal, and whose runaway guards trip after 100,000 events
// taken or pending rather than ten million or a million, and a condition
// after 5,000 nodes rather than 100,000: the same stops, in a fraction of a
// second of an instrumented build instead of seconds or most of a minute.
struct fuzz_sim_t
{
  sim_t sim;
  fuzz_sim_t()
  {
    sim.stdin_read = true;
    sim.report_progress = 0;
    sim.runaway_events = 100000;
    sim.runaway_pending = 100000;
    sim.max_condition_nodes = 5000;
  }
};

// Reads the text as an option file, line by line as the reader does.
inline void parse_file_text(sim_t& sim, std::string& text)
{
  FILE* file = fmemopen(text.data(), text.size(), "r");
  if (!file)
    return;
  try
  {
    option_t::parse_file(&sim, file);
  }
  catch (...)
  {
    fclose(file);
    throw;
  }
  fclose(file);
}

// Keeps a run short whatever the input asked for: two fights of at most
// 20 s each on this thread, with a repeatable seed.
inline void bound_run(sim_t& sim)
{
  sim.iterations = 2;
  sim.threads = 0;
  if (sim.max_time <= 0 || sim.max_time > 20)
    sim.max_time = 20;
  sim.runtime_rng.srand(sim.seed ? (uint32_t)sim.seed : 1u);
}

// Parses the tokens in order, as words of the command line; false when one
// fails, as the program stops there.
inline bool parse_tokens(sim_t& sim, const std::vector<std::string>& tokens)
{
  for (const std::string& token : tokens)
  {
    std::string word = token;
    if (!option_t::parse_line(&sim, word.data()))
      return false;
  }
  return true;
}

// Initialises, fights, merges and analyses, then writes the text report
// where nothing reads it (on standard output when QUILLBEX_FUZZ_SHOW is
// set, to look at one input).
inline void run_fights(sim_t& sim)
{
  bound_run(sim);
  sim.execute();
  static FILE* sink = getenv("QUILLBEX_FUZZ_SHOW") ? stdout : fopen("/dev/null", "w");
  if (sink)
    report_t::print_text(sink, &sim, true);
}

// The talents of the example arcane, fire and frost mages, so that the
// actions their talents open can be reached; none for the fourth choice.
inline std::string talent_choice(uint8_t selector)
{
  static const char* const codes[] = {
    "",
    "23000503310033105032310251532103000000000000000000000000002033030000000000000000000000",
    "23000503110030000000000000000003550300113033300531203003510000000000000000000000000000",
    "23000503110030000000000000000000000000000000000000000000001533030310033100230052231351",
  };
  const char* code = codes[selector % 4];
  return *code ? std::string("talents=http://www.wowarmory.com/talent-calc.xml?cid=8&tal=") + code
               : std::string();
}

// Builds a mage named Fuzz, offers it the tokens, and runs it when they
// parse.  A user error ends the attempt cleanly.
inline void run_mage(const std::vector<std::string>& tokens)
{
  fuzz_sim_t f;
  try
  {
    std::vector<std::string> all = { "mage=Fuzz" };
    all.insert(all.end(), tokens.begin(), tokens.end());
    if (parse_tokens(f.sim, all))
      run_fights(f.sim);
  }
  catch (const run_stop_t&)
  {
  }
}
}  // namespace fuzz

// Every target starts the same way; each includes this header once.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::init_process(argc, argv);
  return 0;
}
