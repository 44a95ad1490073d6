/*
 * Serves canned HTTP answers from one background thread, which takes a connection, reads its
 * request, records it and answers before it accepts the next. The test's thread and the server's
 * share the answers and the recorded requests, both behind one mutex. Stopping goes through a
 * pipe: the destructor writes a byte, and the polls in the server's thread watch its read end
 * beside their socket. A second, simpler type keeps a port bound without listening, so that
 * connections to it are refused.
 */
#include "local_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>

namespace
{
// Binds a TCP socket to 127.0.0.1 on a port the system picks; answers the
// socket and fills the port.
int bind_loopback(int& port)
{
  // Close-on-exec keeps a program started by the tests from inheriting the socket and holding the
  // port open.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    throw std::runtime_error("socket failed");
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname then reads the choice back, in network byte order.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
  {
    close(fd);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(address.sin_port);
  return fd;
}

double now_seconds()
{
  // The wall clock, since a stamp counts from the epoch; the read deadline in answer() uses the
  // steady clock, which nobody can set back.
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

const char* reason(int status)
{
  switch (status)
  {
  case 200:
    return "OK";
  case 404:
    return "Not Found";
  case 500:
    return "Internal Server Error";
  default:
    return "Status";
  }
}

void send_all(int fd, const std::string& data)
{
  size_t sent = 0;
  while (sent < data.size())
  {
    // One send may take only part of the data, so each round starts where the last ended. Without
    // MSG_NOSIGNAL a client that has closed would raise SIGPIPE and end the whole test process.
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0 && errno != EINTR)
      return;
    if (n > 0)
      sent += (size_t)n;
  }
}
}  // namespace

local_server_t::local_server_t()
{
  otherwise_.status = 404;
  otherwise_.body = "<html>not here</html>";
  listener_ = bind_loopback(port_);
  if (listen(listener_, 16) != 0 || pipe(wake_) != 0)
    throw std::runtime_error("listen failed");
  // Started last, because run() uses the listener and the pipe at once.
  thread_ = std::thread([this] { run(); });
}

local_server_t::~local_server_t()
{
  char byte = 0;
  // The byte is never read, so the pipe stays readable: a poll inside answer() sees it, and so
  // does the next one in run().
  if (write(wake_[1], &byte, 1) != 1)
    perror("local server: wake");
  thread_.join();
  close(listener_);
  close(wake_[0]);
  close(wake_[1]);
}

std::string local_server_t::connect_option() const
{
  return "armory_connect=127.0.0.1:" + std::to_string(port_);
}

void local_server_t::serve(const std::string& target, const served_answer_t& answer)
{
  std::lock_guard<std::mutex> guard(mutex_);
  answers_[target] = answer;
}

void local_server_t::serve(const std::string& target, const std::string& body, int status)
{
  served_answer_t answer;
  answer.body = body;
  answer.status = status;
  serve(target, answer);
}

void local_server_t::otherwise(const served_answer_t& answer)
{
  std::lock_guard<std::mutex> guard(mutex_);
  otherwise_ = answer;
}

std::vector<served_request_t> local_server_t::requests() const
{
  std::lock_guard<std::mutex> guard(mutex_);
  return requests_;
}

void local_server_t::run()
{
  for (;;)
  {
    pollfd fds[2] = { { listener_, POLLIN, 0 }, { wake_[0], POLLIN, 0 } };
    if (poll(fds, 2, -1) < 0)
    {
      if (errno == EINTR)
        continue;
      return;
    }
    if (fds[1].revents)
      return;
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
      continue;
    answer(connection);
    close(connection);
  }
}

// Reads one request (a few seconds at most), then answers it as its target
// is told to.
void local_server_t::answer(int connection)
{
  served_request_t request;
  request.stamp = now_seconds();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  char buffer[4096];
  while (request.text.find("\r\n\r\n") == std::string::npos && request.text.size() < 65536)
  {
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                 deadline - std::chrono::steady_clock::now())
                 .count();
    pollfd fds[2] = { { connection, POLLIN, 0 }, { wake_[0], POLLIN, 0 } };
    // The time left is worked out anew each round, so the 5 seconds cover the whole request and
    // not each piece of it.
    if (left <= 0 || poll(fds, 2, left) <= 0 || fds[1].revents)
      break;
    ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0)
      break;
    request.text.append(buffer, (size_t)n);
  }
  size_t blank = request.text.find("\r\n\r\n");
  if (blank != std::string::npos)
    request.text.resize(blank + 4);
  // In "GET /a?b=1 HTTP/1.0" the spaces stand at 3 and 10, so the target is the 6 characters from
  // 4. With fewer than two spaces it stays empty.
  size_t first = request.text.find(' ');
  size_t second = first == std::string::npos ? first : request.text.find(' ', first + 1);
  if (second != std::string::npos)
    request.target = request.text.substr(first + 1, second - first - 1);

  served_answer_t a;
  {
    // Recorded before anything is sent, so a client that has its answer finds its request in
    // requests(). The answer is copied, so the lock is free during a slow or silent one.
    std::lock_guard<std::mutex> guard(mutex_);
    requests_.push_back(request);
    auto found = answers_.find(request.target);
    a = found != answers_.end() ? found->second : otherwise_;
  }

  switch (a.kind)
  {
  case served_answer_t::DOCUMENT:
    send_all(connection, "HTTP/1.0 " + std::to_string(a.status) + " " + reason(a.status) +
                           "\r\nContent-Type: text/xml\r\nContent-Length: " +
                           std::to_string(a.body.size()) + "\r\n\r\n" + a.body);
    break;
  case served_answer_t::SILENT:
    for (;;)
    {
      // until the client gives up and closes, or the server stops
      pollfd fds[2] = { { connection, POLLIN, 0 }, { wake_[0], POLLIN, 0 } };
      if (poll(fds, 2, -1) < 0 && errno != EINTR)
        break;
      if (fds[1].revents || (fds[0].revents && recv(connection, buffer, sizeof buffer, 0) <= 0))
        break;
    }
    break;
  case served_answer_t::CLOSE_AT_ONCE:
    break;
  case served_answer_t::RAW:
    send_all(connection, a.body);
    break;
  case served_answer_t::HUGE_BODY:
  {
    // Without a Content-Length the body ends only when the connection closes.
    send_all(connection, "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n");
    std::string chunk(65536, 'A');
    for (size_t sent = 0; sent < a.size;)
    {
      // The last piece is cut to what is left: a size of 70000 ends with at most 4464 bytes after
      // a full chunk of 65536.
      ssize_t n =
        send(connection, chunk.data(), std::min(chunk.size(), a.size - sent), MSG_NOSIGNAL);
      if (n <= 0)
        break;
      sent += (size_t)n;
    }
    break;
  }
  }
}

refusing_port_t::refusing_port_t()
{
  fd_ = bind_loopback(port_);
}

refusing_port_t::~refusing_port_t()
{
  close(fd_);
}

std::string refusing_port_t::connect_option() const
{
  return "armory_connect=127.0.0.1:" + std::to_string(port_);
}
