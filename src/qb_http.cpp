// The HTTP/1.0 client of the profile import: a small stream layer over POSIX
// sockets, one GET per download, the fetch throttle, and the process-wide
// URL cache kept in "url_cache.dat" between runs.
#include "quillbex.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <unordered_map>

const char* const http_t::url_cache_file = "url_cache.dat";
bool http_t::offline = false;

namespace
{
// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------

typedef std::chrono::steady_clock clock_type;

// Milliseconds left before the deadline, at least 1 while any is left, so
// that poll never turns a tiny remainder into "wait forever" or "no wait".
int remaining_ms(clock_type::time_point deadline)
{
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
  if (left.count() <= 0)
    return 0;
  return left.count() > 1000000 ? 1000000 : (int)left.count() + 1;
}

// Waits until the socket is ready for `events`; false at the deadline or on
// an error.
bool wait_for(int fd, short events, clock_type::time_point deadline)
{
  for (;;)
  {
    int ms = remaining_ms(deadline);
    if (ms == 0)
      return false;
    pollfd p = { fd, events, 0 };
    int n = poll(&p, 1, ms);
    if (n > 0)
      return true;
    if (n < 0 && errno != EINTR)
      return false;
  }
}

// One TCP connection, closed when it goes.  Every step ends by the
// deadline, so a server that stalls at any point never holds the run.
class stream_t
{
  int fd = -1;

 public:
  stream_t() = default;
  stream_t(const stream_t&) = delete;
  stream_t& operator=(const stream_t&) = delete;
  ~stream_t()
  {
    if (fd >= 0)
      close(fd);
  }

  // Resolves the host and connects to the first of its addresses that
  // answers ("localhost" may list ::1 before 127.0.0.1).
  bool connect_to(const std::string& host, int port, clock_type::time_point deadline)
  {
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
      return false;
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, freeaddrinfo);

    for (const addrinfo* a = found; a; a = a->ai_next)
    {
      if (connect_one(a, deadline))
        return true;
      if (fd >= 0)
        close(fd);
      fd = -1;
    }
    return false;
  }

  bool connect_one(const addrinfo* a, clock_type::time_point deadline)
  {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0)
      return false;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0)
      return true;
    if (errno != EINPROGRESS || !wait_for(fd, POLLOUT, deadline))
      return false;
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }

  bool send_all(const std::string& data, clock_type::time_point deadline)
  {
    size_t sent = 0;
    while (sent < data.size())
    {
      ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n > 0)
        sent += (size_t)n;
      else if (n < 0 && errno == EINTR)
        continue;
      else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      {
        if (!wait_for(fd, POLLOUT, deadline))
          return false;
      }
      else
        return false;
    }
    return true;
  }

  // Appends everything until the peer closes, by byte count (a zero byte is
  // data like any other); false on an error, at the deadline, or once more
  // than `limit` bytes have come.
  bool receive_all(std::string& data, size_t limit, clock_type::time_point deadline)
  {
    char buffer[4096];
    for (;;)
    {
      if (!wait_for(fd, POLLIN, deadline))
        return false;
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n == 0)
        return true;
      if (n < 0)
      {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
          continue;
        return false;
      }
      if (data.size() + (size_t)n > limit)
        return false;
      data.append(buffer, (size_t)n);
    }
  }
};

// ---------------------------------------------------------------------------
// Addresses and responses
// ---------------------------------------------------------------------------

struct address_t
{
  std::string host;
  int port = 80;
  std::string path;  // "/" and everything after the host part, query included
};

// A port is 1 to 5 decimal digits naming 1 to 65535, nothing else.
bool parse_port(const std::string& text, int& port)
{
  if (text.empty() || text.size() > 5)
    return false;
  int value = 0;
  for (char c : text)
  {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535)
    return false;
  port = value;
  return true;
}

// "http://host[:port]/path": the scheme exact, a "/" after the host part,
// only visible ASCII (so nothing the address holds can end the request line
// or add a header), and short enough to fit.
bool split_address(const std::string& url, address_t& address)
{
  static const char scheme[] = "http://";
  const size_t scheme_length = sizeof scheme - 1;
  if (url.compare(0, scheme_length, scheme) != 0)
    return false;
  if (url.size() - scheme_length > http_t::max_address)
    return false;
  for (unsigned char c : url)
    if (c <= ' ' || c >= 0x7f)
      return false;

  size_t slash = url.find('/', scheme_length);
  if (slash == std::string::npos)
    return false;
  std::string host_part = url.substr(scheme_length, slash - scheme_length);
  size_t colon = host_part.find(':');
  address.host = host_part.substr(0, colon);
  address.port = 80;
  if (colon != std::string::npos && !parse_port(host_part.substr(colon + 1), address.port))
    return false;
  address.path = url.substr(slash);
  return !address.host.empty();
}

// "HTTP/x.y 2xx ...": only a success counts as a download.
bool successful_status(const std::string& response)
{
  size_t line_end = response.find("\r\n");
  std::string line = response.substr(0, line_end);
  if (line.compare(0, 5, "HTTP/") != 0)
    return false;
  size_t blank = line.find(' ');
  if (blank == std::string::npos || line.size() < blank + 4)
    return false;
  const char* code = line.c_str() + blank + 1;
  bool digits = code[0] >= '0' && code[0] <= '9' && code[1] >= '0' && code[1] <= '9' &&
                code[2] >= '0' && code[2] <= '9';
  bool ends = line.size() == blank + 4 || code[3] == ' ';
  return digits && ends && code[0] == '2';
}

// The values of every header line named `name` (lower case; the name is
// read in any case), joined by "," and lower-cased, in the header block
// that ends at `end`.  The status line is no header.
std::string header_values(const std::string& response, size_t end, const std::string& name)
{
  std::string values;
  size_t line = response.find("\r\n");
  while (line != std::string::npos && line < end)
  {
    line += 2;
    size_t line_end = std::min(response.find("\r\n", line), end);
    size_t colon = response.find(':', line);
    if (colon < line_end && tolower(response.substr(line, colon - line)) == name)
    {
      if (!values.empty())
        values += ',';
      values += tolower(response.substr(colon + 1, line_end - colon - 1));
    }
    line = line_end;
  }
  return values;
}

// The transfer codings a header value lists, without blanks and empty
// entries ("gzip, , chunked" is "gzip,chunked").
std::string transfer_codings(const std::string& value)
{
  std::string list;
  size_t at = 0;
  while (at <= value.size())
  {
    size_t comma = std::min(value.find(',', at), value.size());
    std::string coding;
    for (size_t i = at; i < comma; i++)
      if (value[i] != ' ' && value[i] != '\t')
        coding += value[i];
    if (!coding.empty())
      list += (list.empty() ? "" : ",") + coding;
    at = comma + 1;
  }
  return list;
}

// A chunked body: chunks of a hexadecimal size line (an extension after
// ";" is skipped), the data and CRLF, up to a chunk of size 0, then trailer
// lines up to a blank one.  False for anything else, a body cut short
// included: a page with its framing spliced in is no page.
bool decode_chunks(const std::string& raw, size_t at, std::string& body)
{
  for (;;)
  {
    size_t line_end = raw.find("\r\n", at);
    if (line_end == std::string::npos)
      return false;
    size_t size = 0, digits = 0;
    for (int d; at + digits < line_end && (d = hex_digit(raw[at + digits])) >= 0; digits++)
    {
      if (size > http_t::max_response)
        return false;
      size = size * 16 + (size_t)d;
    }
    size_t rest = at + digits;
    while (rest < line_end && (raw[rest] == ' ' || raw[rest] == '\t'))
      rest++;
    if (digits == 0 || (rest < line_end && raw[rest] != ';'))
      return false;
    at = line_end + 2;
    if (size == 0)
      break;
    if (size > raw.size() - at || raw.compare(at + size, 2, "\r\n") != 0)
      return false;
    body.append(raw, at, size);
    at += size + 2;
  }
  for (;;)
  {
    size_t line_end = raw.find("\r\n", at);
    if (line_end == std::string::npos)
      return false;
    if (line_end == at)
      return true;
    at = line_end + 2;
  }
}

// Waits until at least `seconds` whole seconds of the runtime clock have
// passed since the previous fetch began, then marks this one's start.  The
// first fetch of a run never waits; 0 or less never waits.  Called under
// the fetch lock only.
void throttle(int seconds)
{
  static int64_t last = 0;
  int64_t now = (int64_t)time(nullptr);
  while (now - last < seconds)
  {
    // a short nap between looks at the clock, rather than a spinning core
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    now = (int64_t)time(nullptr);
  }
  last = now;
}

// ---------------------------------------------------------------------------
// The URL cache
// ---------------------------------------------------------------------------

constexpr uint32_t fresh_seconds = 43200;  // 12 hours
// A character's pages are tens of kilobytes; a cache of thousands of them
// stays far below this.
constexpr uint64_t max_cache_file_size = (uint64_t)256 << 20;
constexpr uint64_t version_bits = 0x3FF0000000000000ull;  // the double 1.0

mutex_handle_t fetch_mutex = nullptr;
mutex_handle_t cache_mutex = nullptr;
std::vector<url_cache_t> url_cache_db;
std::unordered_map<std::string, size_t> url_cache_index;  // URL -> place in url_cache_db
bool url_cache_changed = false;                           // since the file was loaded or written

uint32_t now_stamp()
{
  return (uint32_t)time(nullptr);
}

void put_le(std::string& out, uint64_t value, int bytes)
{
  for (int i = 0; i < bytes; i++)
    out += (char)((value >> (8 * i)) & 0xff);
}

uint64_t get_le(const unsigned char* in, int bytes)
{
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; i--)
    value = (value << 8) | in[i];
  return value;
}

bool read_exact(FILE* file, void* into, size_t size)
{
  return size == 0 || fread(into, 1, size, file) == size;
}

// What is left of the file from where it is read now; 0 when its size
// cannot be told (nothing can then be checked against it).
size_t bytes_left(FILE* file)
{
  long here = ftell(file);
  if (here < 0 || fseek(file, 0, SEEK_END) != 0)
    return 0;
  long end = ftell(file);
  if (end < 0 || fseek(file, here, SEEK_SET) != 0)
    return 0;
  return (size_t)(end - here);
}

struct file_closer_t
{
  void operator()(FILE* file) const { fclose(file); }
};
}  // namespace

bool http_t::fresh(uint32_t time_stamp, uint32_t now)
{
  return (uint32_t)(now - time_stamp) <= fresh_seconds;
}

bool http_t::cache_get(std::string& result, const std::string& url, bool forced)
{
  mutex_guard_t guard(cache_mutex);
  auto found = url_cache_index.find(url);
  if (found == url_cache_index.end())
    return false;
  const url_cache_t& entry = url_cache_db[found->second];
  if (!forced && !fresh(entry.time_stamp, now_stamp()))
    return false;
  result = entry.result;
  return true;
}

void http_t::cache_set(const std::string& url, const std::string& result, uint32_t time_stamp)
{
  mutex_guard_t guard(cache_mutex);
  if (time_stamp == 0)
    time_stamp = now_stamp();
  auto found = url_cache_index.find(url);
  if (found != url_cache_index.end())
  {
    url_cache_db[found->second].result = result;
    url_cache_db[found->second].time_stamp = time_stamp;
  }
  else
  {
    url_cache_index.emplace(url, url_cache_db.size());
    url_cache_db.push_back({ url, result, time_stamp });
  }
  url_cache_changed = true;
}

void http_t::cache_clear()
{
  mutex_guard_t guard(cache_mutex);
  url_cache_changed = url_cache_changed || !url_cache_db.empty();
  url_cache_db.clear();
  url_cache_index.clear();
}

std::vector<url_cache_t> http_t::cache_entries()
{
  mutex_guard_t guard(cache_mutex);
  return url_cache_db;
}

// The file: the double 1.0, the entry count and the longest length of any
// URL or body (4 bytes each), then per entry its stamp, URL length, body
// length, URL and body; little-endian, no padding.  Every length is checked
// against the header and against what the file still holds before anything
// is read or allocated, so a damaged entry ends loading with the entries
// before it kept.
size_t http_t::cache_read(FILE* file)
{
  size_t left = bytes_left(file);
  unsigned char header[16];
  if (left < sizeof header || !read_exact(file, header, sizeof header))
    return 0;
  left -= sizeof header;
  if (get_le(header, 8) != version_bits)
    return 0;
  uint64_t count = get_le(header + 8, 4);
  size_t longest = (size_t)get_le(header + 12, 4);

  size_t loaded = 0;
  std::string url, body;
  for (uint64_t i = 0; i < count; i++)
  {
    unsigned char fields[12];
    if (left < sizeof fields || !read_exact(file, fields, sizeof fields))
      break;
    left -= sizeof fields;
    uint32_t stamp = (uint32_t)get_le(fields, 4);
    size_t url_length = (size_t)get_le(fields + 4, 4);
    size_t body_length = (size_t)get_le(fields + 8, 4);
    if (url_length == 0 || url_length > longest || body_length > longest || url_length > left ||
        body_length > left - url_length)
      break;
    url.resize(url_length);
    body.resize(body_length);
    if (!read_exact(file, url.data(), url_length) || !read_exact(file, body.data(), body_length))
      break;
    left -= url_length + body_length;
    cache_set(url, body, stamp);
    loaded++;
  }
  return loaded;
}

// Only a regular file is read, and only up to a size no real cache comes
// near: opening a FIFO of that name would wait for a writer at the start of
// every run, import or none, and a device could be endless.  Anything else
// is treated like a missing cache.
bool http_t::cache_load(const char* file_name)
{
  int fd = open(file_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0)
  {
    struct stat status;
    bool readable = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                    (uint64_t)status.st_size <= max_cache_file_size;
    std::unique_ptr<FILE, file_closer_t> file(readable ? fdopen(fd, "rb") : nullptr);
    if (file)
      cache_read(file.get());
    else
      close(fd);
  }
  mutex_guard_t guard(cache_mutex);
  url_cache_changed = false;
  return true;
}

// A temporary file beside the cache file takes the whole text and replaces
// the old file only once it is complete, so a run that fails while writing
// (a full disk, a stop) never leaves a half-written cache.
bool http_t::cache_write(const char* file_name)
{
  std::string text;
  {
    mutex_guard_t guard(cache_mutex);
    size_t longest = 0;
    for (const url_cache_t& e : url_cache_db)
      longest = std::max(longest, std::max(e.url.size(), e.result.size()));
    if (longest > 0xFFFFFFFFu)
      return false;
    put_le(text, version_bits, 8);
    put_le(text, url_cache_db.size(), 4);
    put_le(text, longest, 4);
    for (const url_cache_t& e : url_cache_db)
    {
      put_le(text, e.time_stamp, 4);
      put_le(text, e.url.size(), 4);
      put_le(text, e.result.size(), 4);
      text += e.url;
      text += e.result;
    }
  }

  std::string temporary = std::string(file_name) + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0)
    return false;
  FILE* file = fdopen(fd, "wb");
  if (!file)
  {
    close(fd);
    unlink(temporary.c_str());
    return false;
  }
  bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  written = flush_checked(file) && written;
  written = fsync(fileno(file)) == 0 && written;
  written = fclose(file) == 0 && written;
  if (!written || rename(temporary.c_str(), file_name) != 0)
  {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool http_t::cache_save()
{
  {
    mutex_guard_t guard(cache_mutex);
    if (!url_cache_changed)
      return true;
  }
  if (!cache_write(url_cache_file))
  {
    report_write_failure("URL cache", url_cache_file);
    return false;
  }
  mutex_guard_t guard(cache_mutex);
  url_cache_changed = false;
  return true;
}

// ---------------------------------------------------------------------------
// Fetching
// ---------------------------------------------------------------------------

bool http_t::download(std::string& result, const std::string& url, const http_route_t& route)
{
  result.clear();
  address_t address;
  if (!split_address(url, address))
    return false;
  std::string request =
    "GET " + address.path +
    " HTTP/1.0\r\nUser-Agent: Firefox/3.0\r\nAccept: */*\r\nHost: " + address.host +
    "\r\nConnection: close\r\n\r\n";
  if (request.size() > max_request)
    return false;

  double seconds = route.timeout > 0 ? route.timeout : 20;
  auto deadline = clock_type::now() + std::chrono::milliseconds((int64_t)(seconds * 1000));
  stream_t stream;
  const std::string& host = route.host.empty() ? address.host : route.host;
  int port = route.host.empty() ? address.port : route.port;
  std::string response;
  if (!stream.connect_to(host, port, deadline) || !stream.send_all(request, deadline) ||
      !stream.receive_all(response, max_response, deadline))
    return false;

  size_t end_of_headers = response.find("\r\n\r\n");
  if (end_of_headers == std::string::npos || !successful_status(response))
    return false;
  // A server may send chunks even to an HTTP/1.0 request; any other
  // transfer coding would hand over something other than the page.
  std::string coding =
    transfer_codings(header_values(response, end_of_headers, "transfer-encoding"));
  if (coding.empty())
  {
    result.assign(response, end_of_headers + 4, std::string::npos);
    return true;
  }
  if (coding == "chunked" && decode_chunks(response, end_of_headers + 4, result))
    return true;
  result.clear();
  return false;
}

bool http_t::get(std::string& result, const std::string& url, const std::string& confirmation,
                 int throttle_seconds, const http_route_t& route,
                 const std::function<bool(const std::string&)>& accept)
{
  mutex_guard_t guard(fetch_mutex);
  result.clear();
  auto accepted = [&] { return !accept || accept(result); };

  if (cache_get(result, url))
    return accepted();
  if (offline)
    return false;

  printf("@");
  fflush(stdout);
  throttle(throttle_seconds);
  if (!download(result, url, route))
    return false;

  if (!confirmation.empty() && result.find(confirmation) == std::string::npos)
  {
    printf("X");
    fflush(stdout);
    return cache_get(result, url, true) && accepted();
  }
  if (!accepted())
    return false;
  cache_set(url, result);
  return true;
}
