/*
 * Runs the program under test as a child process inside a private temporary directory and gives
 * tests its output, exit status and files. A test creates an e2e_t, puts input files in place with
 * write(), calls run(), then inspects the run_result_t, whose file() and has_file() look in that
 * same directory and so need the e2e_t to be still alive. The free functions below work on plain
 * text: they pick lines and numbers out of a trace or report, strip run-dependent lines and
 * compare texts. Several report through gtest expectations, so they belong inside a running test.
 */
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string run_result_t::file(const std::string& name) const
{
  return read_file((fs::path(dir) / name).string());
}

bool run_result_t::has_file(const std::string& name) const
{
  return fs::exists(fs::path(dir) / name);
}

e2e_t::e2e_t()
{
  // A binary that exits before reading all its input must not kill the tests.
  signal(SIGPIPE, SIG_IGN);
  // mkdtemp needs the name to end in XXXXXX and overwrites those characters in place, hence the
  // writable, null-terminated copy.
  std::string templ = (fs::temp_directory_path() / "quillbex-e2e-XXXXXX").string();
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data()))
    throw std::runtime_error("mkdtemp failed");
  dir = buf.data();
}

e2e_t::~e2e_t()
{
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void e2e_t::write(const std::string& name, const std::string& content) const
{
  std::ofstream out(fs::path(dir) / name, std::ios::binary);
  out << content;
}

run_result_t e2e_t::run(const std::vector<std::string>& args, const std::string& input) const
{
  run_options_t options;
  options.input = input;
  return run(args, options);
}

namespace
{
// The address sanitizer's build (which carries the undefined-behaviour
// checks too) builds the tests and the program alike.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the sanitizer through __has_feature. The test is nested because a compiler
// without that macro could not parse the call in the outer condition.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// A sanitized run writes what it found on standard error and may still exit
// as a test expects (a leak after a user error's exit 1), so any such
// report fails the test that ran it.
void expect_no_sanitizer_report(const std::vector<std::string>& args, const std::string& err)
{
  static const char* const reports[] = { "ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                         "runtime error:" };
  for (const char* report : reports)
    if (err.find(report) != std::string::npos)
    {
      std::string command = "quillbex";
      for (const std::string& a : args)
        command += " " + a;
      // ADD_FAILURE is non-fatal, so run() still returns its result. The search stops at the first
      // marker found, giving one failure per run.
      ADD_FAILURE() << "the sanitizer found a fault in: " << command << "\n" << err;
      return;
    }
}
}  // namespace

// Forks, wires the child's three standard streams to pipes, and serves them from one poll loop
// until both outputs end and the input is closed. Setup failures in the child show up as exit
// codes: 124 for the stack limit, 125 for the output redirect, 126 for chdir and 127 for execv.
run_result_t e2e_t::run(const std::vector<std::string>& args, const run_options_t& options) const
{
  const std::string& input = options.input;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe))
    throw std::runtime_error("pipe failed");

  pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0)
  {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // This replaces the pipe as standard output, so r.out stays empty. It happens before chdir, so
    // a relative path is resolved against the test runner's directory, not dir.
    if (!options.stdout_path.empty())
    {
      int fd = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0)
        _exit(125);
      close(fd);
    }
    if (options.stack_limit_kb > 0)
    {
      rlimit limit;
      getrlimit(RLIMIT_STACK, &limit);
      // The limit must be set before execv, as the new program image inherits it. A hard limit
      // below the request is raised too, which needs privilege; a refusal ends in exit 124.
      limit.rlim_cur = (rlim_t)options.stack_limit_kb * 1024;
      if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < limit.rlim_cur)
        limit.rlim_max = limit.rlim_cur;
      if (setrlimit(RLIMIT_STACK, &limit) != 0)
        _exit(124);
    }
    // The child must drop its copy of the input's write end, or it would never see end of file on
    // its own standard input.
    for (int fd : { in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1] })
      close(fd);
    if (chdir(dir.c_str()) != 0)
      _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(QUILLBEX_BINARY));
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUILLBEX_BINARY, argv.data());
    _exit(127);
  }
  // With the parent's copies of the write ends gone, the reads below reach end of file once the
  // child's side is closed.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  // Feed standard input and drain both outputs together so no pipe fills up.
  size_t written = 0;
  int in_fd = in_pipe[1];
  // With no input, closing at once gives the child an immediate end of file. Otherwise the pipe is
  // non-blocking, so a large write takes what fits instead of stalling while the child waits for
  // its output to be drained.
  if (input.empty())
  {
    close(in_fd);
    in_fd = -1;
  }
  else
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  run_result_t r;
  r.dir = dir;
  int open_outputs = 2;
  char buf[65536];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  bool killed = false;
  while (open_outputs > 0 || in_fd >= 0)
  {
    // -1 lets poll wait without limit, used when there is no timeout or after the kill. With a 10
    // second timeout and 2.5 seconds gone, the wait is 7500 ms.
    int wait_ms = -1;
    if (options.timeout_seconds > 0 && !killed)
    {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
      {
        kill(pid, SIGKILL);
        // The loop goes on after the kill to collect output still in the pipes; the flag prevents
        // a second kill.
        killed = true;
      }
      else
        wait_ms = (int)left.count();
    }
    pollfd fds[3];
    int n = 0;
    fds[n++] = { out_pipe[0], POLLIN, 0 };
    fds[n++] = { err_pipe[0], POLLIN, 0 };
    if (in_fd >= 0)
      fds[n++] = { in_fd, POLLOUT, 0 };
    if (poll(fds, n, wait_ms) < 0)
    {
      if (errno == EINTR)
        continue;
      break;
    }
    for (int i = 0; i < 2; i++)
    {
      // A finished output has descriptor -1, which poll ignores. A hang-up can arrive with data
      // still buffered, so only a read that returns no data closes the stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0)
        (i == 0 ? r.out : r.err).append(buf, (size_t)got);
      else
      {
        close(fds[i].fd);
        (i == 0 ? out_pipe[0] : err_pipe[0]) = -1;
        open_outputs--;
      }
    }
    // If the child has closed its input, the write fails and the rest of the input is dropped,
    // which is not an error here.
    if (in_fd >= 0 && n == 3 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)))
    {
      ssize_t put = (fds[2].revents & POLLOUT)
                      ? ::write(in_fd, input.data() + written, input.size() - written)
                      : -1;
      if (put > 0)
        written += (size_t)put;
      if (put < 0 || written >= input.size())
      {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  int status = 0;
  // Waiting comes after draining, since a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  if (WIFEXITED(status))
    r.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    r.status = 128 + WTERMSIG(status);
  if (sanitized)
    expect_no_sanitizer_report(args, r.err);
  return r;
}

// A file that cannot be opened yields an empty string, so use has_file() to tell missing from
// empty.
std::string read_file(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string first_difference(const std::string& stored, const std::string& now)
{
  std::istringstream a(stored), b(now);
  std::string x, y;
  for (int line = 1;; line++)
  {
    bool more_a = (bool)std::getline(a, x);
    bool more_b = (bool)std::getline(b, y);
    if (!more_a && !more_b)
      return "no difference";
    if (!more_a || !more_b || x != y)
      return "line " + std::to_string(line) + ":\n  stored: " + (more_a ? x : "(end)") +
             "\n  now:    " + (more_b ? y : "(end)");
  }
}

// Counts without overlap: "aa" occurs once in "aaa".
int count_of(const std::string& text, const std::string& needle)
{
  if (needle.empty())
    return 0;
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size()))
    n++;
  return n;
}

std::vector<std::string> lines_with(const std::string& text, const std::string& part)
{
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(part) != std::string::npos)
      found.push_back(line);
  return found;
}

// Reads the number at the start of the line; atof gives 0 if there is none.
double time_of(const std::string& line)
{
  return std::atof(line.c_str());
}

std::vector<double> times_of(const std::string& text, const std::string& part)
{
  std::vector<double> times;
  for (const std::string& line : lines_with(text, part))
    times.push_back(time_of(line));
  return times;
}

double damage_of(const std::string& line)
{
  // The 5 skips the length of " for ", so "hits for 120" gives 120. A line without it gives -1.
  size_t at = line.find(" for ");
  return at == std::string::npos ? -1 : std::atof(line.c_str() + at + 5);
}

// Checks both ways: a line containing part must have " for " followed by the text of a listed
// amount, and each amount must turn up at least once. With no amounts, any matching line fails.
void expect_only(const std::string& trace, const std::string& part,
                 const std::vector<std::string>& amounts)
{
  SCOPED_TRACE(part);
  std::vector<int> seen(amounts.size(), 0);
  for (const std::string& line : lines_with(trace, part))
  {
    bool known = false;
    for (size_t i = 0; i < amounts.size(); i++)
      if (line.find(" for " + amounts[i]) != std::string::npos)
      {
        known = true;
        seen[i]++;
      }
    EXPECT_TRUE(known) << line;
  }
  for (size_t i = 0; i < amounts.size(); i++)
    EXPECT_GT(seen[i], 0) << amounts[i] << "\n" << trace;
}

double figure_after(const std::string& text, const std::string& part, const std::string& key)
{
  for (const std::string& line : lines_with(text, part))
  {
    // The key is sought in the whole line, even before part. For key "DPS", the number starts 4
    // characters after the match, past "DPS=". Lines without the key are passed over, and -1 means
    // none had it.
    size_t at = line.find(key + "=");
    if (at != std::string::npos)
      return std::atof(line.c_str() + at + key.size() + 1);
  }
  return -1;
}

std::string without_timing(const std::string& report)
{
  std::istringstream in(report);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.find("CpuSeconds") == std::string::npos && line.find("SpeedUp") == std::string::npos)
      kept += line + "\n";
  return kept;
}

std::string without_timing_or_events(const std::string& report)
{
  std::istringstream in(without_timing(report));
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.find("TotalEvents") == std::string::npos &&
        line.find("MaxEventQueue") == std::string::npos)
      kept += line + "\n";
  return kept;
}

bool holds_nan_or_inf(const std::string& report)
{
  // Neighbouring letters or underscores rule out ordinary words, so "info" does not match, while
  // "-inf", "nan" and "nansec" do. The regex is static so it is compiled once.
  static const std::regex bad_number(R"((^|[^A-Za-z_])-?(nan|inf)(sec|[^A-Za-z_]|$))",
                                     std::regex::icase);
  return std::regex_search(report, bad_number);
}

// Runs in a fresh directory and expects exit status 1, with the message parts on standard output
// rather than standard error.
void expect_user_error(const std::vector<std::string>& args, const std::vector<std::string>& parts)
{
  e2e_t h;
  run_result_t run = h.run(args);
  EXPECT_EQ(run.status, 1) << run.out;
  for (const std::string& part : parts)
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}
