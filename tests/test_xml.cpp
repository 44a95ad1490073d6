// The XML reader: the subset it reads, the trees and path queries it
// answers, the documents it refuses (each with one short line), and the
// process-wide document cache in front of the HTTP client.
#include "local_server.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Parses text that must be accepted: a call fails its test if the reader prints anything or
// answers no tree. The checks are EXPECTs, so a null tree is still handed back to the caller. What
// comes back is a holder element named "root", with the document's own elements as its children.
std::unique_ptr<xml_node_t> parsed(const std::string& text)
{
  std::unique_ptr<xml_node_t> root;
  std::string out = stdout_of([&] { root = xml_t::create(text); });
  EXPECT_EQ(out, "") << text;
  EXPECT_NE(root, nullptr) << text;
  return root;
}

// Joins the parameters in stored order, so a comparison pins their order as well as their values.
// Text runs are parameters too, under the name ".".
std::vector<std::string> parm_texts(const xml_node_t* node)
{
  std::vector<std::string> texts;
  for (const xml_parm_t& p : node->parameters)
    texts.push_back(p.name_str + "=" + p.value_str);
  return texts;
}

// The port is the one the running server listens on. The document cache outlives a test, so the
// tests below use different targets: an entry left by one cannot answer another even if a port
// comes round again.
std::string local(const local_server_t& server, const std::string& target)
{
  return "http://127.0.0.1:" + std::to_string(server.port()) + target;
}
}  // namespace

TEST(xml_reader, attributes_come_first_then_each_text_run_as_it_comes)
{
  auto root = parsed("<a x=\"1\" y=\"<&amp;>\">  t \n<b/>u</a>");
  ASSERT_EQ(root->children.size(), 1u);
  const xml_node_t* a = root->children[0].get();
  EXPECT_EQ(a->name_str, "a");
  // values stay as written, entities included; a run loses its leading blanks only
  EXPECT_EQ(parm_texts(a), (std::vector<std::string> { "x=1", "y=<&amp;>", ".=t \n", ".=u" }));
  ASSERT_EQ(a->children.size(), 1u);
  EXPECT_EQ(a->children[0]->name_str, "b");
  std::string text;
  // Element a holds two parameters named "."; the lookup answers the first, "t \n", and not "u".
  EXPECT_TRUE(xml_t::get_value(text, root.get(), "a/."));
  EXPECT_EQ(text, "t \n");

  // the declaration is an element named "xml"; the document element follows it
  auto page =
    parsed("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<?xml-stylesheet type=\"text/xsl\" href=\"/sheet.xsl\"?>\n<page lang=\"en_us\"/>");
  ASSERT_EQ(page->children.size(), 3u);
  EXPECT_EQ(page->children[0]->name_str, "xml");
  EXPECT_EQ(parm_texts(page->children[0].get()),
            (std::vector<std::string> { "version=1.0", "encoding=UTF-8" }));
  EXPECT_EQ(page->children[1]->name_str, "xml-stylesheet");
  EXPECT_EQ(page->children[2]->name_str, "page");

  // the end of the text ends every open element
  auto open = parsed("<a><b c=\"1\">text");
  // The path may start at b although b lies inside a: a piece is searched for below the children
  // too.
  EXPECT_TRUE(xml_t::get_value(text, open.get(), "b/."));
  EXPECT_EQ(text, "text");
  // These three results are dropped because parsed() itself does the checking. A text cut off in a
  // tag's name or after its slash still gives a tree, while one cut off after an attribute's name,
  // "<a b", is refused in the malformed cases below.
  parsed("<a");
  parsed("<a/");
  parsed("");
}

TEST(xml_paths, each_piece_searches_from_the_element_before_and_the_last_names_a_parameter)
{
  auto root = parsed("<page><characterInfo><character class=\"Mage\" level=\"80\" name=\"Abc\"/>"
                     "</characterInfo><items><item id=\"1\"><item id=\"2\"/></item>"
                     "<item id=\"3\"/></items><speed>2.90</speed><dps>abc</dps></page>");
  // Starting values that no successful read below gives, so a read that claims success without
  // writing shows up.
  std::string text = "untouched";
  int number = -1;
  double real = -1;

  EXPECT_TRUE(xml_t::get_value(text, root.get(), "character/class"));
  EXPECT_EQ(text, "Mage");
  // The element found here is the start of the next query. A path of one piece names no element to
  // search for, only a parameter of the start itself.
  const xml_node_t* character = xml_t::get_node(root.get(), "character");
  ASSERT_NE(character, nullptr);
  EXPECT_TRUE(xml_t::get_value(number, character, "level"));  // a parameter of the element itself
  EXPECT_EQ(number, 80);
  // a repeated piece finds the element just found again
  EXPECT_TRUE(xml_t::get_value(text, root.get(), "character/character/name"));
  EXPECT_EQ(text, "Abc");
  EXPECT_TRUE(xml_t::get_value(real, root.get(), "speed/."));
  EXPECT_DOUBLE_EQ(real, 2.9);
  EXPECT_TRUE(xml_t::get_value(number, root.get(), "dps/."));  // any value reads, as 0 here
  EXPECT_EQ(number, 0);

  text = "untouched";
  // In order: the element exists but lacks the parameter; the first element is missing; a middle
  // element is missing; the pieces are all empty; and "level" is looked up on the holder itself,
  // which has no such parameter although a character below it does.
  for (const char* missing :
       { "character/race", "nothing/class", "page/nothing/.", "///", "level" })
    EXPECT_FALSE(xml_t::get_value(text, root.get(), missing)) << missing;
  EXPECT_EQ(text, "untouched");
  EXPECT_FALSE(xml_t::get_value(text, nullptr, "a/b"));

  std::vector<const xml_node_t*> items;
  // The two are ids 1 and 3; id 2 sits inside id 1 and is passed over. The second call answers 4,
  // the total the vector then holds, not the 2 it added.
  EXPECT_EQ(xml_t::get_nodes(items, root.get(), "item"), 2);  // not inside an item
  EXPECT_EQ(xml_t::get_nodes(items, root.get(), "item"), 4);  // it appends
  EXPECT_EQ(xml_t::get_node(root.get(), ""), root.get());
  EXPECT_EQ(xml_t::get_node(root.get(), "root"), root.get());
  EXPECT_EQ(xml_t::get_node(root.get(), "nothing"), nullptr);

  FILE* file = tmpfile();
  // Each level indents by two blanks. The text is read back before fclose, since closing a tmpfile
  // deletes it.
  xml_t::print(xml_t::get_node(root.get(), "characterInfo"), file, 0);
  EXPECT_EQ(file_text(file),
            "characterInfo\n  character class=\"Mage\" level=\"80\" name=\"Abc\"\n");
  fclose(file);
}

// Every document outside the subset: no tree, and one line that says where
// (an index) and in which element, short, with the odd byte escaped.
TEST(xml_reader, a_document_outside_the_subset_gets_one_short_line_and_no_tree)
{
  struct malformed_case_t
  {
    std::string text;
    std::string line;
  };
  // Each "<a>" takes 3 characters, so 64 of them fill indexes 0 to 191. The 65th opens at 192 and
  // its name starts at 193, the index the expected line gives.
  std::string deep;
  for (int i = 0; i < 100000; i++)
    deep += "<a>";
  // Indexes count bytes from 0, but what they point at depends on the message. In "<a><b></a>" 6
  // is the "<" of the closing tag; in "<a b='1'/>" 4 is the byte just after the attribute's name;
  // in the unterminated value 6 is its first byte. The name in brackets is the element being read,
  // or "root" outside any element, and is cut to 64 characters plus "...".
  const malformed_case_t cases[] = {
    { "<a><b></a>", "Closing tag 'a' at index 6 does not close element (b)\n" },
    { "<a><!-- comment --></a>", "Element without a name at index 4 (a)\n" },
    { "<a>x<>y</a>", "Element without a name at index 5 (a)\n" },
    { "<a b='1'/>", "Attribute 'b' at index 4 is not followed by =\" (a)\n" },
    { "<a b=1/>", "Attribute 'b' at index 4 is not followed by =\" (a)\n" },
    { "<a b", "Attribute 'b' at index 4 is not followed by =\" (a)\n" },
    { "<a b=\"runs to the end/>", "Attribute 'b' at index 6 runs to the end of the text (a)\n" },
    { "<a\tb=\"1\"/>", "Unexpected character '\\x09' at index 2 (a)\n" },
    { "<a\x1b[2J>", "Unexpected character '\\x1B' at index 2 (a)\n" },
    { "<caf\xC3\xA9/>", "Unexpected character '\\xC3' at index 4 (caf)\n" },
    { "<a =\"1\"/>", "Unexpected character '=' at index 3 (a)\n" },
    { "<!DOCTYPE html>", "Element without a name at index 1 (root)\n" },
    { deep, "Elements nest deeper than 64 at index 193 (a)\n" },
    { "<" + std::string(5000, 'n') + "\x01",
      "Unexpected character '\\x01' at index 5001 (" + std::string(64, 'n') + "...)\n" },
  };
  for (const malformed_case_t& c : cases)
  {
    std::unique_ptr<xml_node_t> root;
    std::string out = stdout_of([&] { root = xml_t::create(c.text); });
    EXPECT_EQ(root, nullptr) << printable(c.text);
    EXPECT_EQ(out, c.line) << printable(c.text);
  }
}

TEST(xml_download, each_address_is_fetched_and_parsed_once_and_a_failure_is_remembered)
{
  local_server_t server;
  server.serve("/good", "<talentGroup><a v=\"1\"/></talentGroup>");
  server.serve("/broken", "<talentGroup><a v='1'/></talentGroup>");
  server.serve("/missing", "<talentGroup></talentGroup>", 404);
  http_route_t route;

  const xml_node_t* first = nullptr;
  const xml_node_t* second = nullptr;
  // The client prints one "@" for a request, so a single "@" for two downloads means the second
  // was answered from the cache. Equal pointers below show that both callers share one tree, which
  // neither of them frees.
  EXPECT_EQ(stdout_of([&] {
              first = xml_t::download(local(server, "/good"), "</talentGroup>", 0, route);
              second = xml_t::download(local(server, "/good"), "</talentGroup>", 0, route);
            }),
            "@");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);

  bool malformed = false;
  std::string out = stdout_of([&] {
    EXPECT_EQ(xml_t::download(local(server, "/broken"), "</talentGroup>", 0, route, &malformed),
              nullptr);
  });
  EXPECT_TRUE(malformed);
  // "<talentGroup>" fills indexes 0 to 12, "<a v" fills 13 to 16, and 17 is the "=" that lacks its
  // double quote.
  EXPECT_EQ(out, "@Attribute 'v' at index 17 is not followed by =\" (a)\n");
  std::string cached;
  EXPECT_FALSE(http_t::cache_get(cached, local(server, "/broken"), true));  // never stored

  // Set to true first, so that the false expected below proves the call cleared it: a 404 is a
  // failure but not a malformed document.
  malformed = true;
  stdout_of([&] {
    EXPECT_EQ(xml_t::download(local(server, "/missing"), "</talentGroup>", 0, route, &malformed),
              nullptr);
  });
  EXPECT_FALSE(malformed);

  // asked again: the same answers, with no new request
  size_t requests = server.requests().size();
  // The flag is false on entry, so the remembered failure must bring its malformed mark back with
  // it. The empty output shows that neither the "@" nor the error line is printed again.
  EXPECT_EQ(
    stdout_of([&] {
      EXPECT_EQ(xml_t::download(local(server, "/broken"), "</talentGroup>", 0, route, &malformed),
                nullptr);
      EXPECT_TRUE(malformed);
      EXPECT_EQ(xml_t::download(local(server, "/missing"), "</talentGroup>", 0, route), nullptr);
    }),
    "");
  EXPECT_EQ(server.requests().size(), requests);
  // One request each for /good, /broken and /missing.
  EXPECT_EQ(requests, 3u);
}

TEST(xml_threads, an_address_asked_for_by_many_threads_is_fetched_and_parsed_once)
{
  local_server_t server;
  server.serve("/threads", "<page><itemTooltip><id>1</id></itemTooltip></page>");
  // Sized before any thread starts and not resized after, because each thread writes its answer
  // through a reference into this vector.
  std::vector<const xml_node_t*> roots(6);
  // The capture covers the whole process, so it starts before the first thread and is read only
  // after the last join.
  testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  // The loop variable is itself a reference, so capturing it by reference binds each thread to its
  // own slot of the vector, which outlives the loop step.
  for (const xml_node_t*& root : roots)
    threads.emplace_back(
      [&server, &root] { root = xml_t::download(local(server, "/threads"), "</itemTooltip>", 0); });
  for (std::thread& t : threads)
    t.join();
  // One "@" and six equal, non-null pointers mean that the threads that did not fetch still got
  // the finished tree, not a null while it was being loaded.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "@");
  ASSERT_NE(roots[0], nullptr);
  for (const xml_node_t* root : roots)
    EXPECT_EQ(root, roots[0]);
  EXPECT_EQ(server.requests().size(), 1u);
}
