// The HTTP client and its URL cache, against a local server: what an
// address may be, what a response must be to count, the cache's freshness
// and fallbacks, and the cache file's bytes, damaged or whole.
#include "e2e.hpp"
#include "local_server.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The port is read from the running server, so no test relies on a fixed one. Nothing is put
// between port and target, so a target has to bring its own leading "/".
std::string local(const local_server_t& server, const std::string& target)
{
  return "http://127.0.0.1:" + std::to_string(server.port()) + target;
}

// A server that accepts and then says nothing can only be given up on by the timeout, so the
// failure cases go through this route to end soon.
http_route_t quick_route()
{
  http_route_t route;
  route.timeout = 1;
  return route;
}

// The cache file written here, independently of the client: little-endian
// fields, entries after a 16-byte header.
void put32(std::string& out, uint32_t value)
{
  // Shifting takes the low byte first whatever the host's own byte order: 258 (0x102) is written
  // as 02 01 00 00.
  for (int i = 0; i < 4; i++)
    out += (char)((value >> (8 * i)) & 0xff);
}

// The caller states both numbers and nothing checks them against the entries, which lets the
// damage tests write headers that lie. In a sound file longest is the greatest length of any URL
// or body.
std::string cache_header(uint32_t count, uint32_t longest)
{
  // The explicit length of 8 is needed because the literal starts with zero bytes; without it the
  // string would end up empty and the header 8 bytes short.
  std::string out("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8);
  put32(out, count);
  put32(out, longest);
  return out;
}

std::string cache_entry(uint32_t stamp, const std::string& url, const std::string& body)
{
  std::string out;
  put32(out, stamp);
  put32(out, (uint32_t)url.size());
  put32(out, (uint32_t)body.size());
  return out + url + body;
}

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison instead of an exception.
std::string file_bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const std::string& path, const std::string& bytes)
{
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the bytes
  // are in the file before the client opens it. Earlier content is truncated away.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Keeps the order in which the cache lists its entries, which the callers compare too.
std::vector<std::string> cached_urls()
{
  std::vector<std::string> urls;
  for (const url_cache_t& e : http_t::cache_entries())
    urls.push_back(e.url);
  return urls;
}
}  // namespace

// The addresses built from "at" name a server that is really listening, so one that slipped
// through would appear in its request list as well as in the return value.
TEST(http_address, what_cannot_be_sent_whole_and_plain_is_refused_before_connecting)
{
  local_server_t server;
  std::string at = "127.0.0.1:" + std::to_string(server.port());
  // Each entry breaks one rule while the rest stays plausible. 000080000 is 80000 even without its
  // zeros, past 65535. The max_address case is too long whatever that constant is, because the
  // scheme, host and port come on top of the filler.
  const std::string refused[] = {
    "https://" + at + "/x",
    "HTTP://" + at + "/x",
    "ftp://" + at + "/x",
    "http://" + at,          // no "/" after the host
    "http:///x",             // no host
    "http://127.0.0.1:0/x",  // ports are 1 to 65535
    "http://127.0.0.1:65536/x",
    "http://127.0.0.1:-80/x",
    "http://127.0.0.1:80a/x",
    "http://127.0.0.1:/x",
    "http://127.0.0.1:000080000/x",
    "http://" + at + "/x\r\nX-Injected: 1",  // nothing may end the request line
    "http://" + at + "/x y",
    "http://" + at + "/x\tY",
    "http://" + at + "/\x7f",
    "http://" + at + "/qu\xC3\xADll",  // bytes of 0x80 and above go percent-encoded
    "http://" + at + "/" + std::string(http_t::max_address, 'a'),  // longer than an address may be
    "http://" + at + "/" + std::string(2000, 'a'),                 // a request that does not fit
  };
  for (const std::string& url : refused)
  {
    // The output starts non-empty so that the check below proves a refusal clears it; a caller
    // never goes on with the page of an earlier call.
    std::string body = "untouched";
    EXPECT_FALSE(http_t::download(body, url, quick_route())) << printable(url);
    EXPECT_EQ(body, "") << printable(url);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(http_download, one_get_carries_the_path_and_query_and_the_host_without_its_port)
{
  local_server_t server;
  // The count is 3 + 1 + 16 + 4 = 24; without it the string would stop at the zero byte and the
  // test would prove nothing about it.
  const std::string body("<a>\0zero byte inside</a>", 24);
  server.serve("/doc.xml?r=Test%20Realm&n=Qu%C3%ADll", body);

  std::string got;
  ASSERT_TRUE(http_t::download(got, local(server, "/doc.xml?r=Test%20Realm&n=Qu%C3%ADll")));
  EXPECT_EQ(got, body);  // by byte count: a zero byte cuts nothing

  // the route connects elsewhere; the address keeps its host for the Host line
  http_route_t route = quick_route();
  route.host = "127.0.0.1";
  route.port = server.port();
  // Neither the name nor port 8080 is connected to, so the name need not resolve. It only reaches
  // the Host line, where the 8080 is dropped.
  ASSERT_TRUE(
    http_t::download(got, "http://eu.armory.test:8080/doc.xml?r=Test%20Realm&n=Qu%C3%ADll", route));
  EXPECT_EQ(got, body);

  std::vector<served_request_t> requests = server.requests();
  // Fatal on a mismatch, since the lines below index both requests.
  ASSERT_EQ(requests.size(), 2u);
  // The whole request is compared, so an added, missing or reordered header fails here. The
  // percent escapes must arrive exactly as the address had them, neither decoded nor encoded
  // twice.
  EXPECT_EQ(requests[0].text, "GET /doc.xml?r=Test%20Realm&n=Qu%C3%ADll HTTP/1.0\r\n"
                              "User-Agent: Firefox/3.0\r\nAccept: */*\r\nHost: 127.0.0.1\r\n"
                              "Connection: close\r\n\r\n");
  EXPECT_EQ(requests[1].text, "GET /doc.xml?r=Test%20Realm&n=Qu%C3%ADll HTTP/1.0\r\n"
                              "User-Agent: Firefox/3.0\r\nAccept: */*\r\nHost: eu.armory.test\r\n"
                              "Connection: close\r\n\r\n");
}

TEST(http_download, only_a_whole_2xx_response_within_its_bounds_counts)
{
  // "counts" is the expected return value and "body" what the output must hold afterwards, which
  // is empty for every refused answer.
  struct answer_case_t
  {
    const char* what;
    served_answer_t answer;
    bool counts;
    std::string body;
  };
  served_answer_t ok;
  ok.body = "<page/>";
  served_answer_t empty;
  empty.status = 204;
  served_answer_t missing;
  missing.status = 404;
  // The body carries the very marker that the get tests take as confirmation: the status alone has
  // to refuse it.
  missing.body = "<page></characterTab></page>";
  served_answer_t failing;
  failing.status = 500;
  // The same body as the accepted answer, so only the status can make the difference.
  failing.body = ok.body;
  served_answer_t silent;
  silent.kind = served_answer_t::SILENT;
  served_answer_t closing;
  closing.kind = served_answer_t::CLOSE_AT_ONCE;
  served_answer_t huge;
  huge.kind = served_answer_t::HUGE_BODY;
  // One MiB past the cap, taken from the client's own constant so the case stays too large if the
  // cap moves.
  huge.size = http_t::max_response + (1 << 20);
  served_answer_t headless;
  headless.kind = served_answer_t::RAW;
  // The last header ends in a single line break and the page follows directly, so no point marks
  // where the body starts.
  headless.body = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n<page/>";
  served_answer_t no_status;
  no_status.kind = served_answer_t::RAW;
  no_status.body = "\r\n\r\n<page/>";
  served_answer_t bad_status;
  bad_status.kind = served_answer_t::RAW;
  // Begins like a valid 200; a parser that stopped after three digits would accept it.
  bad_status.body = "HTTP/1.0 2000 OK\r\n\r\n<page/>";
  served_answer_t old_status;
  old_status.kind = served_answer_t::RAW;
  old_status.body = "HTTP/1.1 200\r\n\r\n<page/>";
  // the page in chunks, whole or broken, and in codings no page is in
  auto sent = [](const std::string& encoding, const std::string& body) {
    served_answer_t a;
    a.kind = served_answer_t::RAW;
    // "encoding" must be empty or end in its own line break, because the "\r\n" after it is what
    // forms the blank line before the body.
    a.body = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n" + encoding + "\r\n" + body;
    return a;
  };
  const std::string chunked = "Transfer-Encoding: chunked\r\n";

  // Chunk sizes are hexadecimal. "B" is 11 bytes, "<page>01234", then 7 and 6 more give the 24 of
  // the joined page. "10" asks for 16 bytes where only 14 follow. With size 3 for "<page/>", "ge"
  // stands where the line break must be. The huge size has more than the 16 digits that 64 bits
  // can hold, so it must not wrap into a small number.
  const answer_case_t cases[] = {
    { "200", ok, true, "<page/>" },
    { "204, no body", empty, true, "" },
    { "a status line and nothing else", old_status, true, "<page/>" },
    { "404 with a page", missing, false, "" },
    { "500", failing, false, "" },
    { "a server that never answers", silent, false, "" },
    { "a server that closes at once", closing, false, "" },
    { "a body past the cap", huge, false, "" },
    { "no blank line after the headers", headless, false, "" },
    { "no status line", no_status, false, "" },
    { "a four-digit status", bad_status, false, "" },
    { "chunks", sent(chunked, "3\r\n<pa\r\n4\r\nge/>\r\n0\r\n\r\n"), true, "<page/>" },
    { "chunks named in capitals, with extensions, a trailer and hex in capitals",
      sent("TRANSFER-ENCODING:  Chunked \r\n",
           "B;name=value\r\n<page>01234\r\n07 ; x\r\n56789A<\r\n6\r\n/page>\r\n0\r\n"
           "Expires: never\r\n\r\n"),
      true, "<page>0123456789A</page>" },
    { "a chunk size that is no number", sent(chunked, "zz\r\n<page/>\r\n0\r\n\r\n"), false, "" },
    { "a chunk size with a sign", sent(chunked, "+7\r\n<page/>\r\n0\r\n\r\n"), false, "" },
    { "a chunk longer than what came", sent(chunked, "10\r\n<page/>\r\n0\r\n\r\n"), false, "" },
    { "a chunk shorter than its data", sent(chunked, "3\r\n<page/>\r\n0\r\n\r\n"), false, "" },
    { "no last chunk", sent(chunked, "7\r\n<page/>\r\n"), false, "" },
    { "no blank line after the last chunk", sent(chunked, "7\r\n<page/>\r\n0\r\n"), false, "" },
    { "a huge chunk size", sent(chunked, "fffffffffffffffffffff\r\n<page/>\r\n0\r\n\r\n"), false,
      "" },
    { "compressed, then chunked",
      sent("Transfer-Encoding: gzip, chunked\r\n", "7\r\n<page/>\r\n0\r\n\r\n"), false, "" },
    { "two coding lines", sent(chunked + chunked, "7\r\n<page/>\r\n0\r\n\r\n"), false, "" },
    { "a coding that is no chunking", sent("Transfer-Encoding: gzip\r\n", "<page/>"), false, "" },
  };
  local_server_t server;
  for (const answer_case_t& c : cases)
  {
    // All cases share one target, so each new answer has to take the place of the one before.
    server.serve("/page", c.answer);
    // A non-empty start matters for the 204 as well: it succeeds, and must still leave an empty
    // string.
    std::string got = "untouched";
    EXPECT_EQ(http_t::download(got, local(server, "/page"), quick_route()), c.counts) << c.what;
    EXPECT_EQ(got, c.body) << c.what;
  }
}

TEST(http_get, fresh_pages_come_from_the_cache_and_only_confirmed_ones_are_stored)
{
  // The cache belongs to the process, not to an object, so entries of other tests would otherwise
  // answer here; it is cleared again at the end for the same reason.
  http_t::cache_clear();
  local_server_t server;
  server.serve("/sheet", "<page><characterTab/></characterTab></page>");
  server.serve("/unconfirmed", "<page>maintenance</page>");
  server.serve("/stale", "<page>maintenance</page>");
  server.serve("/broken", "<page></characterTab>", 404);
  std::string result;

  // a fetch marks "@" and stores; the second get is the cache's
  EXPECT_EQ(stdout_of([&] {
              EXPECT_TRUE(http_t::get(result, local(server, "/sheet"), "</characterTab>", 0));
            }),
            "@");
  EXPECT_EQ(stdout_of([&] {
              EXPECT_TRUE(http_t::get(result, local(server, "/sheet"), "</characterTab>", 0));
            }),
            "");
  EXPECT_EQ(result, "<page><characterTab/></characterTab></page>");
  // One request for two gets: the second never reached the server.
  EXPECT_EQ(server.requests().size(), 1u);

  // unconfirmed and nothing cached: false, the text kept, nothing stored
  EXPECT_EQ(stdout_of([&] {
              EXPECT_FALSE(
                http_t::get(result, local(server, "/unconfirmed"), "</characterTab>", 0));
            }),
            "@X");
  EXPECT_EQ(result, "<page>maintenance</page>");

  // unconfirmed with a stale copy: the copy, of any age
  uint32_t day_old = (uint32_t)time(nullptr) - 86400;
  // A stamp 86400 s old is past the 43200 s of freshness, so the get below has to try the server
  // first and may use this copy only as a fallback.
  http_t::cache_set(local(server, "/stale"), "<page>yesterday</characterTab>", day_old);
  EXPECT_EQ(stdout_of([&] {
              EXPECT_TRUE(http_t::get(result, local(server, "/stale"), "</characterTab>", 0));
            }),
            "@X");
  EXPECT_EQ(result, "<page>yesterday</characterTab>");

  // a refused response fails even with a stale copy, and is not stored
  http_t::cache_set(local(server, "/broken"), "<page>old</characterTab>", day_old);
  // The output is captured only to keep the marks out of the test log; it is not compared.
  stdout_of(
    [&] { EXPECT_FALSE(http_t::get(result, local(server, "/broken"), "</characterTab>", 0)); });
  // With true as the last argument an entry of any age is returned, so this shows that the old
  // copy survived and the 404 page did not replace it.
  EXPECT_TRUE(http_t::cache_get(result, local(server, "/broken"), true));
  EXPECT_EQ(result, "<page>old</characterTab>");

  // a confirmed page that its caller refuses (one that does not parse) is not stored
  server.serve("/refused", "<page></characterTab>");
  stdout_of([&] {
    // The marker is present, so the last argument, a check that is handed the page and says no, is
    // the only thing that can refuse it.
    EXPECT_FALSE(http_t::get(result, local(server, "/refused"), "</characterTab>", 0,
                             http_route_t(), [](const std::string&) { return false; }));
  });
  EXPECT_FALSE(http_t::cache_get(result, local(server, "/refused"), true));

  // an empty confirmation takes any page, an empty one too
  served_answer_t empty;
  empty.status = 204;
  server.serve("/empty", empty);
  stdout_of([&] { EXPECT_TRUE(http_t::get(result, local(server, "/empty"), "", 0)); });
  EXPECT_EQ(result, "");

  // In the order they were first stored. "/stale" and "/broken" are here through cache_set alone;
  // "/unconfirmed" and "/refused" must be missing.
  EXPECT_EQ(cached_urls(),
            (std::vector<std::string> { local(server, "/sheet"), local(server, "/stale"),
                                        local(server, "/broken"), local(server, "/empty") }));
  http_t::cache_clear();
}

TEST(http_threads, one_fetch_at_a_time_serves_every_thread_the_same_page)
{
  http_t::cache_clear();
  local_server_t server;
  server.serve("/shared", "<page></itemTooltip></page>");
  // Sized before the first thread starts and never resized, because each thread writes through a
  // reference to its own element.
  std::vector<std::string> results(6);
  testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (std::string& result : results)
    threads.emplace_back(
      [&server, &result] { http_t::get(result, local(server, "/shared"), "</itemTooltip>", 0); });
  // All threads must be joined before the captured output and the results are read, and before the
  // server they use goes away.
  for (std::thread& t : threads)
    t.join();
  // A single "@" for six gets: five threads were served without a fetch of their own.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "@");
  for (const std::string& result : results)
    EXPECT_EQ(result, "<page></itemTooltip></page>");
  EXPECT_EQ(server.requests().size(), 1u);
  http_t::cache_clear();
}

TEST(url_cache, an_entry_is_fresh_for_twelve_hours_and_never_from_the_future)
{
  const uint32_t now = 1700000000;
  struct fresh_case_t
  {
    uint32_t stamp, now;
    bool fresh;
  };
  // Twelve hours are 43200 s, and the limit itself still counts as fresh. Unsigned subtraction
  // settles both odd cases: 5 - 0xFFFFFFF0 wraps to 21, which is fresh, while a stamp one second
  // ahead gives 4294967295, which is far too old.
  const fresh_case_t cases[] = {
    { now, now, true },      { now - 43200, now, true }, { now - 43201, now, false },
    { now + 1, now, false }, { 0xFFFFFFF0u, 5, true },  // the difference is taken in 32 bits
    { 0, now, false },
  };
  for (const fresh_case_t& c : cases)
    EXPECT_EQ(http_t::fresh(c.stamp, c.now), c.fresh) << c.stamp << " at " << c.now;

  http_t::cache_clear();
  std::string result;
  // 50000 s is 6800 past the limit: too old for a plain get, but still there for one that takes
  // any age.
  http_t::cache_set("http://a/stale", "old", (uint32_t)time(nullptr) - 50000);
  http_t::cache_set("http://a/new", "new");  // stamped now
  EXPECT_FALSE(http_t::cache_get(result, "http://a/stale"));
  EXPECT_TRUE(http_t::cache_get(result, "http://a/stale", true));
  EXPECT_EQ(result, "old");
  EXPECT_TRUE(http_t::cache_get(result, "http://a/new"));
  EXPECT_EQ(result, "new");
  http_t::cache_clear();
  EXPECT_FALSE(http_t::cache_get(result, "http://a/new", true));
}

TEST(url_cache_file, loads_and_writes_the_same_bytes)
{
  e2e_t h;
  std::string body_with_zero("<a>\0</a>", 8);
  // The longest length is 30, from the third body; the URLs reach only 19. The write below must
  // arrive at the same number for the files to match.
  std::string bytes = cache_header(3, 30) +
                      cache_entry(1700000000, "http://us.x/sheet", "<sheet/>") +
                      cache_entry(1700000100, "http://us.x/talents", body_with_zero) +
                      cache_entry(1700000200, "http://us.x/tip?i=1", std::string(30, 'b'));
  write_bytes(h.dir + "/in.dat", bytes);

  http_t::cache_clear();
  ASSERT_TRUE(http_t::cache_load((h.dir + "/in.dat").c_str()));
  std::vector<url_cache_t> entries = http_t::cache_entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].url, "http://us.x/talents");
  EXPECT_EQ(entries[1].result, body_with_zero);
  EXPECT_EQ(entries[2].time_stamp, 1700000200u);

  ASSERT_TRUE(http_t::cache_write((h.dir + "/out.dat").c_str()));
  // Equality of every byte also proves that the order, the stamps and the zero byte survive the
  // round trip.
  EXPECT_EQ(file_bytes(h.dir + "/out.dat"), bytes);

  // a URL twice: the later entry's body and stamp in the earlier one's place
  write_bytes(h.dir + "/twice.dat", cache_header(3, 8) + cache_entry(1, "http://a", "first") +
                                      cache_entry(2, "http://b", "b") +
                                      cache_entry(3, "http://a", "second"));
  http_t::cache_clear();
  http_t::cache_load((h.dir + "/twice.dat").c_str());
  entries = http_t::cache_entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].url, "http://a");
  EXPECT_EQ(entries[0].result, "second");
  EXPECT_EQ(entries[0].time_stamp, 3u);

  // the empty cache: the header alone, longest length 0
  http_t::cache_clear();
  ASSERT_TRUE(http_t::cache_write((h.dir + "/empty.dat").c_str()));
  EXPECT_EQ(file_bytes(h.dir + "/empty.dat"), cache_header(0, 0));
}

// A FIFO of the cache's name would make opening it wait for a writer at the
// start of every run; it, a folder and a file larger than any real cache
// are read as no cache at all.
TEST(url_cache_file, only_a_regular_file_of_a_sane_size_is_read)
{
  e2e_t h;
  const std::string good =
    cache_header(1, 15) + cache_entry(1700000000, "http://us.x/one", "<one/>");
  write_bytes(h.dir + "/regular.dat", good);
  write_bytes(h.dir + "/huge.dat", good);
  // Growing the file keeps the good header and entry in front and adds zeros up to 257 MiB, so
  // only its size can be the reason to pass it over.
  ASSERT_EQ(truncate((h.dir + "/huge.dat").c_str(), (off_t)257 << 20), 0);
  ASSERT_EQ(mkfifo((h.dir + "/fifo.dat").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((h.dir + "/folder.dat").c_str(), 0700), 0);
  const std::pair<const char*, size_t> cases[] = {
    { "regular.dat", 1 },
    { "huge.dat", 0 },
    { "fifo.dat", 0 },
    { "folder.dat", 0 },
  };
  for (const auto& [name, kept] : cases)
  {
    http_t::cache_clear();
    // a FIFO that blocked would hang here: the test would never end
    EXPECT_TRUE(http_t::cache_load((h.dir + "/" + name).c_str())) << name;
    // The load reports success in all four cases, so the number of entries is what tells a file
    // that was read from one that was ignored.
    EXPECT_EQ(http_t::cache_entries().size(), kept) << name;
  }
  http_t::cache_clear();
}

TEST(url_cache_file, a_damaged_file_keeps_the_entries_before_the_damage_and_reads_nothing_past_it)
{
  const std::string one = cache_entry(1700000000, "http://us.x/one", "<one/>");
  const std::string two = cache_entry(1700000000, "http://us.x/two", "<two/>");
  // Writes the two lengths as given, whatever "rest" holds, so an entry can claim more or fewer
  // bytes than it has.
  auto entry_with = [](uint32_t url_length, uint32_t body_length, const std::string& rest) {
    std::string out;
    put32(out, 1700000000);
    put32(out, url_length);
    put32(out, body_length);
    return out + rest;
  };
  struct damaged_case_t
  {
    const char* what;
    std::string bytes;
    size_t kept;
  };
  // The intact entry after a damaged one must not be found again: reading stops at the damage. The
  // 0xFFFFFFFF body also raises the header's longest, so that limit lets it through and only the
  // bytes left in the file can refuse it. The length of 16 is the reverse: its 16 + 6 = 22 bytes
  // are all there, and only the header's 15 rules it out.
  const damaged_case_t cases[] = {
    { "no file content", "", 0 },
    { "a short header", cache_header(2, 15).substr(0, 11), 0 },
    { "another version",
      std::string("\x00\x00\x00\x00\x00\x00\x00\x40", 8) + cache_header(2, 15).substr(8) + one +
        two,
      0 },
    { "a count past the entries", cache_header(0xFFFFFFFFu, 15) + one + two, 2 },
    { "a URL length of 0xFFFFFFFF",
      cache_header(3, 15) + one + entry_with(0xFFFFFFFFu, 6, "x") + two, 1 },
    { "a body length of 0xFFFFFFFF",
      cache_header(3, 0xFFFFFFFFu) + one + entry_with(15, 0xFFFFFFFFu, "x") + two, 1 },
    { "a length past the header's longest",
      cache_header(3, 15) + one + entry_with(16, 6, std::string(22, 'u')) + two, 1 },
    { "a zero URL length", cache_header(3, 15) + one + entry_with(0, 6, "<two/>") + two, 1 },
    { "a file cut inside an entry", cache_header(2, 15) + one + two.substr(0, two.size() - 3), 1 },
    { "a file cut inside the lengths", cache_header(2, 15) + one + two.substr(0, 7), 1 },
  };
  e2e_t h;
  for (const damaged_case_t& c : cases)
  {
    write_bytes(h.dir + "/url_cache.dat", c.bytes);
    http_t::cache_clear();
    http_t::cache_load((h.dir + "/url_cache.dat").c_str());
    std::vector<url_cache_t> entries = http_t::cache_entries();
    // Fatal, because the check below reads the first entry.
    ASSERT_EQ(entries.size(), c.kept) << c.what;
    if (c.kept > 0)
    {
      EXPECT_EQ(entries[0].result, "<one/>") << c.what;
    }
  }
  http_t::cache_clear();
}

TEST(url_cache_file, is_replaced_whole_or_left_as_it_was)
{
  e2e_t h;
  namespace fs = std::filesystem;
  std::string file = h.dir + "/url_cache.dat";
  // Not a cache at all, so any of it left over by an append or a partial overwrite would show in
  // the byte comparison.
  write_bytes(file, "the old cache");

  http_t::cache_clear();
  // A fixed stamp makes the written bytes predictable. The longest length expected below is 13,
  // that of the URL, against 4 for the body.
  http_t::cache_set("http://us.x/a", "<a/>", 1700000000);
  EXPECT_FALSE(http_t::cache_write((h.dir + "/no such folder/url_cache.dat").c_str()));
  ASSERT_TRUE(http_t::cache_write(file.c_str()));
  EXPECT_EQ(file_bytes(file),
            cache_header(1, 13) + cache_entry(1700000000, "http://us.x/a", "<a/>"));
  // no temporary file stays behind
  EXPECT_EQ(std::distance(fs::directory_iterator(h.dir), fs::directory_iterator()), 1);
  http_t::cache_clear();
}
