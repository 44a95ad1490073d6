// A small HTTP server for the import's tests: it listens on 127.0.0.1 on a
// port the system picks, answers one connection at a time as each path is
// told to, closes every connection after its answer, and records every
// request with the moment it was accepted.  It stops when it goes.
#pragma once

#include <mutex>
#include <map>
#include <string>
#include <thread>
#include <vector>

struct served_request_t
{
  std::string text;    // the request as it came, up to its blank line
  std::string target;  // the request line's path and query
  double stamp = 0;    // seconds since the epoch when the connection was accepted
};

// How the server answers a path.
struct served_answer_t
{
  enum kind_t
  {
    DOCUMENT,       // the status line, a header block and the body
    SILENT,         // reads the request and never answers, until the client goes
    CLOSE_AT_ONCE,  // reads the request and closes without a byte
    HUGE_BODY,      // a 200 header block, then `size` bytes, as far as the client takes them
    RAW,            // the body alone, as the whole response
  };
  kind_t kind = DOCUMENT;
  int status = 200;
  std::string body;
  size_t size = 0;
};

class local_server_t
{
 public:
  local_server_t();
  ~local_server_t();
  local_server_t(const local_server_t&) = delete;
  local_server_t& operator=(const local_server_t&) = delete;

  int port() const { return port_; }
  // The option that sends the import's requests here.
  std::string connect_option() const;
  // Answers the request target (path and query, exactly as requested).
  void serve(const std::string& target, const served_answer_t& answer);
  void serve(const std::string& target, const std::string& body, int status = 200);
  // For every target not served: 404 unless set.
  void otherwise(const served_answer_t& answer);
  std::vector<served_request_t> requests() const;

 private:
  void run();
  void answer(int connection);

  int listener_ = -1;
  int wake_[2] = { -1, -1 };
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, served_answer_t> answers_;
  served_answer_t otherwise_;
  std::vector<served_request_t> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 that refuses every connection for as long as this
// lives (bound, never listening), for requests that must fail at once
// without leaving the machine.
class refusing_port_t
{
 public:
  refusing_port_t();
  ~refusing_port_t();
  refusing_port_t(const refusing_port_t&) = delete;
  refusing_port_t& operator=(const refusing_port_t&) = delete;
  int port() const { return port_; }
  std::string connect_option() const;

 private:
  int fd_ = -1;
  int port_ = 0;
};
