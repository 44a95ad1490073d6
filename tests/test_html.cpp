// The HTML, wiki and XML reports: their layout on hand-filled results, the
// escaping that keeps them well-formed whatever the names hold (checked with
// xmllint), and on the real binary the files of a run and a run whose report
// file cannot be made.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The line end belongs to the constant, so an expected page can go straight on with "<html>".
const std::string doctype = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n";

// F_OK asks for existence alone, not for leave to read or write, so this serves for devices such
// as /dev/full as well as for report files.
bool exists(const std::string& path)
{
  return access(path.c_str(), F_OK) == 0;
}

// The exit status and the messages of a shell command.
struct command_result_t
{
  // The command's exit code, or -1 when the pipe could not be opened or the shell was ended by a
  // signal.
  int status;
  std::string out;
};

command_result_t run_command(const std::string& command)
{
  command_result_t result { -1, "" };
  // Messages are joined to the normal output, so a caller sees both in one string, in the order
  // they reached the pipe.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe)
    return result;
  char buffer[4096];
  // Reads until fread() gives 0, and appends by count, so output of any length, zero bytes
  // included, is kept whole.
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.out.append(buffer, got);
  // pclose() waits for the command and must follow the reading: closing early could end a command
  // that is still writing. WEXITSTATUS means something only when WIFEXITED holds, hence the -1 for
  // the other case.
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// xmllint on a report: `mode` "--html" reads it as HTML, "" as XML.  Any
// message (an error or a warning) counts as a failure.
::testing::AssertionResult parses(const std::string& path, const std::string& mode)
{
  // --noout keeps xmllint from printing the document back, so whatever is left in the output is a
  // message. That is what lets the empty check below catch warnings that leave the status at 0.
  command_result_t r = run_command("xmllint " + mode + " --noout '" + path + "'");
  if (r.status == 0 && r.out.empty())
    return ::testing::AssertionSuccess();
  // The failure carries xmllint's own messages, so an EXPECT_TRUE around this call prints what is
  // wrong with the report and where.
  return ::testing::AssertionFailure() << "xmllint " << mode << " status " << r.status << ":\n"
                                       << r.out;
}

// The text of an XPath expression over an XML report, as xmllint reads it
// (without the line end some versions add).
std::string xpath(const std::string& path, const std::string& expression)
{
  // The expression stands in double quotes for the shell, so the strings inside it have to use
  // single quotes, as in [@type='chart_dps_timeline']. When xmllint fails, its message becomes the
  // text, and the caller's comparison then shows it.
  std::string text = run_command("xmllint --xpath \"" + expression + "\" '" + path + "'").out;
  // One line end at most is taken off. A value that closes with other characters, such as the raw
  // text with its four trailing blanks, keeps its own line ends.
  if (!text.empty() && text.back() == '\n')
    text.pop_back();
  return text;
}

// A simulation of one or more hand-made players, analysed as after a run,
// whose reports are written into a temporary folder.
struct report_fixture_t
{
  e2e_t folder;  // only its temporary folder
  sim_t sim;

  // Every fight lasts 100 seconds: two iterations give 200 seconds in total. player() counts with
  // the same 100, so the two must change together. The total may not stay at 0, for then the HTML,
  // wiki and XML reports write nothing.
  explicit report_fixture_t(int iterations = 2)
  {
    sim.iterations = iterations;
    sim.total_seconds = 100.0 * iterations;
    sim.max_time = 100;
  }

  // A player that fought every fight with one damaging action.
  test_player_t* player(const std::string& name, int type = MAGE, double dmg = 1000,
                        const std::string& action = "bolt")
  {
    // The player joins the simulation through the pointer given to its constructor; the fixture
    // itself adds it to no list. The pointer is returned so that a test can set further results
    // before analyze().
    test_player_t* p = new test_player_t(&sim, name, type);
    p->total_seconds = 100.0 * sim.iterations;
    // The results differ by 1 from fight to fight: 1000 damage over 100 seconds gives 10, 11 and
    // so on. The distribution chart therefore has a spread to show.
    for (int i = 0; i < sim.iterations; i++)
      p->iteration_dps.push_back(dmg / 100 + i);
    // With the defaults the action totals 2000 damage in 20 executes and 100 seconds of execute
    // time: 100 damage an execute and 20 for each second spent on it. The damage and execute-time
    // charts are built from such totals.
    stats_t* s = p->get_stats(action);
    s->total_dmg = dmg * sim.iterations;
    s->num_executes = 10.0 * sim.iterations;
    s->total_execute_time = 50.0 * sim.iterations;
    s->school = SCHOOL_FROSTFIRE;
    return p;
  }

  // Call it once the players, deltas and scale factors are set and before any report is printed.
  // It fills the chart addresses, the gear links and the Pawn text that the expectations read
  // back, so a test that puts in chart addresses of its own does so afterwards.
  void analyze()
  {
    sim.analyze();
    sim.scaling->analyze_gear_weights();
  }

  std::string path(const std::string& name) const { return folder.dir + "/" + name; }

  // The file name stays in the simulation, so a test can hand sim.html_file_str to parses() later.
  // That works only after this call has written the page; wiki() and xml() follow the same
  // pattern.
  std::string html()
  {
    sim.html_file_str = path("r.html");
    report_t::print_html(&sim);
    return read_file(sim.html_file_str);
  }
  std::string wiki()
  {
    sim.wiki_file_str = path("r.wiki");
    report_t::print_wiki(&sim);
    return read_file(sim.wiki_file_str);
  }
  std::string xml()
  {
    sim.xml_file_str = path("r.xml");
    report_t::print_xml(&sim);
    return read_file(sim.xml_file_str);
  }
  // The text report goes to a stream rather than a named file. A tmpfile() vanishes when closed,
  // so it is read back first. The result is unescaped and matches the inside of a page directly
  // only if nothing in it needs escaping.
  std::string text()
  {
    FILE* file = tmpfile();
    report_t::print_text(file, &sim, true);
    std::string written = file_text(file);
    fclose(file);
    return written;
  }
};

// The text between `from` and the next `to` after it, both included.
std::string between(const std::string& text, const std::string& from, const std::string& to)
{
  // The search for the end starts behind `from`, so the two marks cannot overlap. In "xx<b>hi</b>"
  // the start is 2, the end mark is found at 7, and 7 + 4 - 2 = 9 characters come back:
  // "<b>hi</b>". If either mark is missing the result is empty.
  size_t start = text.find(from);
  if (start == std::string::npos)
    return "";
  size_t end = text.find(to, start + from.size());
  return end == std::string::npos ? "" : text.substr(start, end + to.size() - start);
}

// The image element the page draws a chart with, as the report writes it.
std::string drawn(const sim_t& sim, const std::string& chart, const std::string& name,
                  const std::string& group = "")
{
  // The source comes from the same chart_t::image_source() the program offers, so these
  // expectations check an image's place and attributes, not its drawing. The name is put in as
  // given: a name that needs escaping must be passed already escaped.
  std::string named = group.empty() ? "" : "name=\"" + group + "\" ";
  return "<img " + named + "src=\"" + chart_t::image_source(chart, sim.chart_service_url, name) +
         "\" alt=\"" + name + "\" title=\"" + name + "\" />\n";
}

// The SVG documents of the page's images, decoded from their data addresses.
std::vector<std::string> drawings_of(const std::string& page)
{
  const std::string prefix = "src=\"data:image/svg+xml,";
  std::vector<std::string> drawings;
  // Looking again from at + 1 finds the next image; the prefix contains no second copy of itself,
  // so no image is taken twice.
  for (size_t at = page.find(prefix); at != std::string::npos; at = page.find(prefix, at + 1))
  {
    size_t start = at + prefix.size();
    // The address ends at the quote that closes the attribute.
    std::string encoded = page.substr(start, page.find('"', start) - start);
    std::string svg;
    // Undoes the percent encoding byte by byte. In "a%3Cb" the "3C" becomes "<", the index skips
    // the two digits and the loop goes on at "b". A "%" with fewer than two characters after it is
    // copied as it stands, and bytes above 127 join up again as UTF-8.
    for (size_t i = 0; i < encoded.size(); i++)
      if (encoded[i] == '%' && i + 2 < encoded.size())
      {
        svg += (char)std::stoi(encoded.substr(i + 1, 2), nullptr, 16);
        i += 2;
      }
      else
        svg += encoded[i];
    drawings.push_back(svg);
  }
  return drawings;
}

// Whether the pieces occur in this order.
bool in_order(const std::string& text, const std::vector<std::string>& pieces)
{
  // Each search begins behind the piece before it, so pieces may not overlap, and one listed twice
  // has to occur twice. Other text may stand between them: this proves order, not adjacency.
  size_t at = 0;
  for (const std::string& piece : pieces)
  {
    at = text.find(piece, at);
    if (at == std::string::npos)
      return false;
    at += piece.size();
  }
  return true;
}
}  // namespace

// ---------------------------------------------------------------------------
// HTML page
// ---------------------------------------------------------------------------

TEST(html_report, a_single_player_page_has_no_script_raid_section_or_menu)
{
  report_fixture_t f;
  f.player("Ann");
  f.analyze();
  std::string page = f.html();

  // Everything before the first heading is compared exactly, so an extra script or style element
  // in the head fails here too.
  EXPECT_EQ(page.substr(0, page.find("<h1>")),
            doctype + "<html>\n<head>\n<title>Quillbex Results</title>\n</head>\n<body>\n"
                      "<div id=\"players\">\n");
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<h1>Raid</h1>"), std::string::npos);
  EXPECT_EQ(page.find("trigger_menu"), std::string::npos);
  EXPECT_EQ(page.find("DPS Scale Factors"), std::string::npos);
  // the legend, then the full text report, then the end without a line end
  EXPECT_TRUE(in_order(
    page, { "</div>\n<h1>Raw Text Output</h1>\n<ul>\n <li><b>DPS=Num:</b>",
            "Enhancement Shaman).</li>\n</ul>\n<pre>\n" + f.text() + "</pre>\n</body>\n</html>" }));
  // Seven is the length of "</html>": not even a line end may follow it.
  EXPECT_EQ(page.substr(page.size() - 7), "</html>");
  EXPECT_TRUE(parses(f.sim.html_file_str, "--html"));
}

TEST(html_report, a_raid_page_has_the_script_the_raid_charts_and_the_menu)
{
  report_fixture_t f;
  f.player("Ann", MAGE, 1000);
  // The waiting time gives the raid a downtime chart. In the wiki test, where nobody waits, the
  // same place reads "No chart for Raid Down-Time".
  f.player("Bob", WARLOCK, 2000)->total_waiting = 20;
  f.analyze();
  // Added after analyze(), beside the chart it made, to show that each entry of the list gets an
  // image of its own under the same heading. The address already holds "&amp;", the form in which
  // chart addresses are stored.
  f.sim.dpet_charts.push_back("http://x/chart?second&amp;dpet");
  std::string page = f.html();

  // Ann comes before Bob although Bob has twice the damage, because the player sections follow the
  // names and not the ranking.
  EXPECT_TRUE(in_order(
    page,
    {
      "<title>Quillbex Results</title>\n<script type=\"text/javascript\">\n"
      "function hideElement(el) {if (el) el.style.display='none';}\n",
      "showElement(els[i]);}}\n</script>\n</head>\n<body>\n<h1>Raid</h1>\n",
      "\n<!-- DPS Ranking: -->\n" + drawn(f.sim, f.sim.dps_charts[0], "DPS Ranking"),
      "\n<!-- Gear Overview: -->\n" + drawn(f.sim, f.sim.gear_charts[0], "Gear Overview"),
      "\n<!-- Raid Downtime: -->\n" + drawn(f.sim, f.sim.downtime_chart, "Raid Downtime"),
      "\n<!-- Raid Damage Per Execute Time: -->\n" +
        drawn(f.sim, f.sim.dpet_charts[0], "Raid Damage Per Execute Time"),
      "\n<!-- Raid Damage Per Execute Time: -->\n" +
        drawn(f.sim, "http://x/chart?second&amp;dpet", "Raid Damage Per Execute Time") + "<hr />\n",
      "<a href=\"javascript:hideElement(document.getElementById("
      "'trigger_menu'));\">-</a> ",
      "Resource Timeline<br />\n</div>\n<hr />\n<div id=\"players\">\n",
      "<h1><a href=\"\">Ann</a></h1>\n",
      "<h1><a href=\"\">Bob</a></h1>\n",
    }))
    << page;
  // the target was never up: no global up-time chart
  EXPECT_EQ(page.find("Global Up-Times"), std::string::npos);
  EXPECT_TRUE(parses(f.sim.html_file_str, "--html"));
}

TEST(html_report, every_player_shows_its_timeline_images_even_without_an_address)
{
  report_fixture_t f;
  f.player("Ann");
  f.analyze();
  std::string page = f.html();
  const player_t* ann = f.sim.players_by_name[0];
  // A precondition rather than a result: with an address here, the last piece below would no
  // longer show what an empty one looks like.
  ASSERT_TRUE(ann->timeline_resource_chart.empty());  // no primary resource
  EXPECT_TRUE(in_order(
    page,
    { "<h1><a href=\"\">Ann</a></h1>\n",
      "\n<!-- Ann Damage Per Execute Time: -->\n" +
        drawn(f.sim, ann->action_dpet_chart, "Ann Damage Per Execute Time", "chart_dpet"),
      "<br />\n\n<!-- Ann Damage Sources: -->\n" +
        drawn(f.sim, ann->action_dmg_chart, "Ann Damage Sources", "chart_sources") + "<br />\n",
      "\n<!-- Ann DPS Timeline: -->\n" +
        drawn(f.sim, ann->timeline_dps_chart, "Ann DPS Timeline", "chart_dps_timeline"),
      "\n<!-- Ann DPS Distribution: -->\n" +
        drawn(f.sim, ann->distribution_dps_chart, "Ann DPS Distribution", "chart_dps_distribution"),
      // no address: the image says there is no chart
      "\n<!-- Ann Resource Timeline: -->\n" +
        drawn(f.sim, "", "Ann Resource Timeline", "chart_resource_timeline") +
        "<hr />\n</div>\n" }))
    << page;
  // Gains and up-times are dropped when they have no address, unlike the resource timeline, which
  // keeps its place.
  EXPECT_EQ(page.find("chart_gains"), std::string::npos);
  EXPECT_EQ(page.find("chart_uptimes"), std::string::npos);
}

TEST(html_report, the_scale_factor_table_has_a_column_for_every_delta)
{
  report_fixture_t f;
  test_player_t* ann = f.player("Ann");
  // The reports leave the scale factor table out unless this is set, even when players hold
  // factors.
  f.sim.scaling->calculate_scale_factors = 1;
  // The deltas choose the columns and the players' factors fill the cells. A delta counts when it
  // is not 0, so the -100 below makes a column just as this 100 does.
  f.sim.scaling->stats[STAT_INTELLECT] = 100;
  f.sim.scaling->stats[STAT_HIT_RATING] = -100;  // a delta no one scales with still gets a column
  ann->scale_factors.set_stat(STAT_INTELLECT, 1.234);
  ann->scale_factors.set_stat(STAT_SPIRIT, 9);                // no delta: no column
  ann->normalized_scale_factors.set_stat(STAT_INTELLECT, 7);  // never shown here
  ann->lag_scale_factor = 0.5;
  f.analyze();
  std::string page = f.html();

  // 1.234 is printed as 1.23, and Hit reads 0.00 because Ann has no factor for it. Spirit has no
  // column but still appears in the Pawn text, which goes by the player's factors instead of the
  // deltas. The 7 of the normalized factors turns up nowhere.
  std::string expected =
    "<h1>DPS Scale Factors (dps increase per unit stat)</h1>\n"
    "<style type=\"text/css\">\n"
    "  table.scale_factors td, table.scale_factors th { padding: 4px; border: 1px inset; }\n"
    "  table.scale_factors { border: 1px outset; }</style>\n"
    "<table class=\"scale_factors\">\n"
    "  <tr>\n    <th>profile</th>\n    <th>Int</th>\n    <th>Hit</th>\n    <th>Lag</th>\n"
    "    <th>lootrank</th>\n    <th>wowhead</th>\n    <th>pawn</th>\n  </tr>\n"
    "  <tr>\n    <td>Ann</td>\n    <td>1.23</td>\n    <td>0.00</td>\n    <td>0.50</td>\n"
    "    <td><a href=\"" +
    ann->gear_weights_lootrank_link +
    "\"> lootrank</a></td>\n"
    "    <td><a href=\"" +
    ann->gear_weights_wowhead_link +
    "\"> wowhead </a></td>\n"
    "    <td>\n      <div style=\"margin:1px; margin-top:1px\">\n        <pre class=\"alt2\" "
    "dir=\"ltr\" style=\"margin: 0px;padding: 3px;border: 1px inset;width: 64px;height: "
    "30px;text-align: left;overflow: auto\">( Pawn: v1: &quot;Ann&quot;:  Spirit=9.00, "
    "Intellect=1.23 )</pre>\n      </div>\n    </td>\n"
    "  </tr>\n</table>\n<hr />\n<div id=\"players\">\n";
  // The cut runs from the heading to the players' section, so the whole table is compared and
  // nothing may slip in after it.
  EXPECT_EQ(between(page, "<h1>DPS Scale Factors", "<div id=\"players\">\n"), expected);
  EXPECT_TRUE(parses(f.sim.html_file_str, "--html"));
}

TEST(html_report, unequal_raid_chart_counts_stop_the_program)
{
  // Two players are needed, since a page with one has no raid section and so no raid charts to
  // count.
  report_fixture_t f;
  f.player("Ann");
  f.player("Bob");
  f.analyze();
  f.sim.gear_charts.clear();
  // Set by hand because html() is not used here. Without a file name print_html() would return
  // before it reached the check.
  f.sim.html_file_str = f.path("r.html");
  // The statement runs in a child process, so its abort does not end the test program. The pattern
  // is a regular expression matched against the child's error output, hence the escaped
  // parentheses.
  EXPECT_DEATH(report_t::print_html(&f.sim), "sim -> dps_charts.size\\(\\) == sim -> "
                                             "gear_charts.size\\(\\)");
}

// ---------------------------------------------------------------------------
// Escaping in HTML and XML
// ---------------------------------------------------------------------------

TEST(markup_reports, names_links_and_the_text_report_are_escaped_and_addresses_kept)
{
  // The hostile characters are spread over a player's name, an action's name and a talent address.
  // The scale factors are switched on so that the name also passes through the table and the Pawn
  // text.
  report_fixture_t f;
  test_player_t* odd = f.player("A&B<\"x\">", MAGE, 1000, "fire&ice");
  odd->talents_str = "http://talents/?a=1&b=\"<y>\"";
  f.player("Bob");
  f.sim.scaling->calculate_scale_factors = 1;
  f.sim.scaling->stats[STAT_INTELLECT] = 100;
  odd->scale_factors.set_stat(STAT_INTELLECT, 1);
  f.analyze();
  std::string page = f.html();
  std::string xml = f.xml();
  const std::string name = "A&amp;B&lt;&quot;x&quot;&gt;";
  const std::string talents = "http://talents/?a=1&amp;b=&quot;&lt;y&gt;&quot;";

  EXPECT_NE(page.find("<h1><a href=\"" + talents + "\">" + name + "</a></h1>\n"),
            std::string::npos);
  EXPECT_NE(page.find("    <td>" + name + "</td>\n"), std::string::npos);
  EXPECT_NE(page.find("<pre>\n\nDPS Ranking:\n"), std::string::npos);
  EXPECT_NE(page.find("\nPlayer=" + name + " ("), std::string::npos);
  EXPECT_NE(page.find("    fire&amp;ice  "), std::string::npos);
  // the add-on's name cannot hold a quote: it holds an apostrophe instead
  const std::string pawn_name = "A&amp;B&lt;'x'&gt;";
  EXPECT_NE(page.find(">( Pawn: v1: &quot;" + pawn_name + "&quot;:  Intellect=1.00 )</pre>"),
            std::string::npos);
  EXPECT_NE(xml.find("    <player name=\"" + name + "\" talent_url=\"" + talents + "\">\n"),
            std::string::npos);
  EXPECT_NE(xml.find("\nPlayer=" + name + " ("), std::string::npos);
  EXPECT_NE(xml.find("<pawn_string>( Pawn: v1: &quot;" + pawn_name), std::string::npos);
  for (const std::string* report : { &page, &xml })
  {
    // the addresses' separators are written once, never as "&amp;amp;"
    EXPECT_EQ(report->find("&amp;amp;"), std::string::npos);
    // The raw start of the name may stand nowhere, which also covers places the checks above do
    // not list, such as image titles and comments.
    EXPECT_EQ(report->find("A&B"), std::string::npos);
  }
  // the XML keeps the addresses; the page draws the charts and names them
  EXPECT_NE(xml.find("?chs="), std::string::npos);
  EXPECT_EQ(page.find("?chs="), std::string::npos);
  EXPECT_NE(page.find(" alt=\"" + name + " DPS Timeline\" title=\"" + name + " DPS Timeline\""),
            std::string::npos);
  EXPECT_TRUE(parses(f.sim.html_file_str, "--html"));
  // An ASSERT, because the XPath queries below have no meaning on a file that cannot be parsed.
  ASSERT_TRUE(parses(f.sim.xml_file_str, ""));

  // read back, every value is the text it was given, an address with its
  // separators as the service reads them
  const std::string& x = f.sim.xml_file_str;
  // The stored address holds "&amp;" where the parser hands back "&", so it is turned into the
  // read form before comparing. It is taken by value because replace_str() changes its argument in
  // place.
  auto as_read = [](std::string address) {
    replace_str(address, "&amp;", "&");
    return address;
  };
  EXPECT_EQ(xpath(x, "string(/xml/players/player[1]/@name)"), "A&B<\"x\">");
  EXPECT_EQ(xpath(x, "string(/xml/players/player[1]/@talent_url)"), odd->talents_str);
  EXPECT_EQ(xpath(x, "string(/xml/players/player[1]/chart[@type='chart_dps_timeline']/@url)"),
            as_read(odd->timeline_dps_chart));
  EXPECT_EQ(xpath(x, "string(/xml/players/player[1]/scale_factors/scale_factor_link[1]/@url)"),
            as_read(odd->gear_weights_lootrank_link));
  EXPECT_EQ(xpath(x, "string(/xml/players/player[1]/scale_factors/pawn_string)"),
            odd->gear_weights_pawn_string);
  // The line end after the opening tag and the four blanks that indent the closing one belong to
  // the element's text, so they are part of the expected value.
  EXPECT_EQ(xpath(x, "string(/xml/simulation_details/raw_text)"), "\n" + f.text() + "    ");
}

TEST(markup_reports, bytes_xml_cannot_hold_become_replacement_characters)
{
  // Each bad byte becomes one mark: one each for the control byte, the lone byte and the cut
  // sequence, two for the overlong "/", three for the surrogate. Every run of hex escapes in the
  // literal ends before a character that is no hex digit; otherwise the compiler would take that
  // character into the escape.
  report_fixture_t f;
  // a control byte, a lone continuation byte, a cut sequence, an overlong
  // "/", a surrogate, and one well-formed "é"
  f.player("c\x01t\x80x\xC3-\xC0\xAF-\xED\xA0\x80-\xC3\xA9");
  f.analyze();
  std::string xml = f.xml();
  std::string page = f.html();
  // U+FFFD, the replacement character, in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_NE(xml.find("<player name=\"c" + r + "t" + r + "x" + r + "-" + r + r + "-" + r + r + r +
                     "-\xC3\xA9\""),
            std::string::npos);
  EXPECT_TRUE(parses(f.sim.xml_file_str, ""));
  EXPECT_TRUE(parses(f.sim.html_file_str, "--html"));
}

TEST(markup_reports, a_name_cannot_end_or_break_an_html_comment)
{
  report_fixture_t f;
  f.player("a--b-->c-");
  f.analyze();
  std::string page = f.html();
  // Finds the label that closes the timeline's comment, then walks back to the nearest opener, so
  // the text between is this comment's alone.
  size_t end = page.find(" DPS Timeline: -->");
  size_t start = page.rfind("<!--", end);
  ASSERT_NE(end, std::string::npos);
  // The 4 skips "<!--" and the 15 is the length of " DPS Timeline: ", so the cut stops just before
  // the closing "-->". Any "--" left inside comes from the name.
  std::string inside = page.substr(start + 4, end + 15 - (start + 4));
  EXPECT_EQ(inside.find("--"), std::string::npos) << inside;
  EXPECT_EQ(inside.substr(0, 2), " a");
  EXPECT_TRUE(parses(f.sim.html_file_str, "--html"));
}

TEST(markup_reports, nothing_is_written_without_a_file_name_a_ranked_player_or_fight_time)
{
  enum missing_t
  {
    FILE_NAME,
    PLAYERS,
    FIGHT_TIME
  };
  // One condition is taken away at a time from a simulation that could otherwise be reported, so
  // each must be enough to stop all three reports.
  for (missing_t missing : { FILE_NAME, PLAYERS, FIGHT_TIME })
  {
    SCOPED_TRACE(missing);
    report_fixture_t f;
    f.player("Ann");
    f.analyze();
    // Done after analyze(), which needs the players and the fight time itself.
    if (missing == PLAYERS)
      f.sim.players_by_name.clear();
    if (missing == FIGHT_TIME)
      f.sim.total_seconds = 0;
    std::string name = missing == FILE_NAME ? "" : f.path("r");
    // The three reports share one name, so a single look at the folder covers them all.
    f.sim.html_file_str = f.sim.wiki_file_str = f.sim.xml_file_str = name;
    report_t::print_html(&f.sim);
    report_t::print_wiki(&f.sim);
    report_t::print_xml(&f.sim);
    EXPECT_FALSE(exists(f.path("r")));
  }
}

// ---------------------------------------------------------------------------
// Wiki and XML files
// ---------------------------------------------------------------------------

TEST(wiki_report, raid_charts_scale_factors_and_players_are_wiki_tables)
{
  report_fixture_t f;
  f.player("Ann", MAGE, 1000);
  // "&" sorts before "n", which puts this player first although it does less damage.
  f.player("A&B", MAGE, 500);
  f.sim.scaling->calculate_scale_factors = 1;
  f.sim.scaling->stats[STAT_INTELLECT] = 100;
  f.sim.scaling->stats[STAT_SPELL_POWER] = 100;
  f.analyze();
  f.sim.uptimes_chart = "U";
  // Three charts make the last row an odd one: wiki rows hold two cells, so D3 stands alone and
  // its row closes after one.
  f.sim.dpet_charts = { "D1", "D2", "D3" };
  const player_t* ab = f.sim.players_by_name[0];
  const player_t* ann = f.sim.players_by_name[1];
  // The expectations below take the two players by position, so their order is settled first.
  ASSERT_EQ(std::string(ab->name()), "A&B");
  std::string wiki = f.wiki();

  std::string raid = "----\n----\n----\n= Raid Charts =\n"
                     "|| " +
                     f.sim.dps_charts[0] + "&dummy=dummy.png || " + f.sim.gear_charts[0] +
                     "&dummy=dummy.png ||\n"
                     "|| No chart for Raid Down-Time || U&dummy=dummy.png ||\n"
                     "|| D1&dummy=dummy.png || D2&dummy=dummy.png ||\n"
                     "|| D3&dummy=dummy.png ||\n\n";
  EXPECT_EQ(wiki.substr(0, raid.size()), raid);

  // The name cell is 26 characters wide: "A&B" and 23 blanks. The name is written as it is, for
  // the wiki file gets no HTML escaping. Ann's and A&B's factors are unset, so the figures are
  // 0.00 and the Pawn text is empty.
  std::string scale = "----\n----\n----\n== DPS Scale Factors (dps increase per unit stat) ==\n"
                      "|| || Int || SP ||lag || lootrank || wowhead || pawn ||\n"
                      "|| A&B" +
                      std::string(23, ' ') + "|| 0.00 || 0.00 || 0.00 || [" +
                      ab->gear_weights_lootrank_link + " lootrank] || [" +
                      ab->gear_weights_wowhead_link + " wowhead] || ( Pawn: v1: \"A&B\":  ) ||\n";
  // Searching for both parts joined shows that the table follows the raid charts with nothing
  // between.
  EXPECT_NE(wiki.find(raid + scale), std::string::npos) << wiki;

  // A missing chart is replaced by a sentence, so the rows keep their two cells. Ann has no talent
  // address, which leaves the link as "[ Talents]".
  std::string player = "\n----\n----\n----\n= Ann =\n[ Talents]\n\n"
                       "|| " +
                       ann->action_dpet_chart +
                       "&dummy=dummy.png || No chart for "
                       "Up-Times and Procs ||\n"
                       "|| " +
                       ann->action_dmg_chart +
                       "&dummy=dummy.png || No chart for "
                       "Resource Gains ||\n"
                       "|| " +
                       ann->timeline_dps_chart + "&dummy=dummy.png || " +
                       ann->distribution_dps_chart +
                       "&dummy=dummy.png ||\n"
                       "|| No chart for Resource Timeline || ||\n";
  EXPECT_NE(wiki.find(player), std::string::npos) << wiki;
  EXPECT_TRUE(in_order(
    wiki, { "= A&B =\n", "= Ann =\n", "\n= Raw Text Output =\n*Super-Secret Decoder Ring (remember",
            "(as in the case of Enhancement Shaman).\n\n{{{\n" + f.text() + "}}}\n" }));
  EXPECT_EQ(wiki.substr(wiki.size() - 4), "}}}\n");
}

TEST(wiki_report, a_single_player_has_no_raid_section)
{
  report_fixture_t f;
  f.player("Ann");
  f.analyze();
  std::string wiki = f.wiki();
  // The 24 characters are the first line end, three rules of five with their line ends, and the
  // eight of "= Ann =" with its own. The player thus opens the file.
  EXPECT_EQ(wiki.substr(0, 24), "\n----\n----\n----\n= Ann =\n");
  EXPECT_EQ(wiki.find("Raid Charts"), std::string::npos);
}

TEST(xml_report, elements_carry_the_charts_scale_factors_and_text)
{
  report_fixture_t f;
  test_player_t* ann = f.player("Ann");
  ann->talents_str = "T";
  f.sim.scaling->calculate_scale_factors = 1;
  f.sim.scaling->stats[STAT_HASTE_RATING] = 100;
  ann->scale_factors.set_stat(STAT_HASTE_RATING, 0.5);
  ann->lag_scale_factor = 0.25;
  f.analyze();
  std::string xml = f.xml();

  // The whole file is compared, so any new element shows up here. With one player the raid summary
  // stays as an empty element. The resource timeline is listed with an empty address, while gains
  // and up-times are left out.
  std::string expected =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml>\n  <raid_summary>\n  </raid_summary>\n"
    "  <players>\n    <player name=\"Ann\" talent_url=\"T\">\n"
    "      <chart name=\"Damage Per Execute Time\" type=\"chart_dpet\" url=\"" +
    ann->action_dpet_chart +
    "\" />\n"
    "      <chart name=\"Damage Sources\" type=\"chart_sources\" url=\"" +
    ann->action_dmg_chart +
    "\" />\n"
    "      <chart name=\"DPS Timeline\" type=\"chart_dps_timeline\" url=\"" +
    ann->timeline_dps_chart +
    "\" />\n"
    "      <chart name=\"DPS Distribution\" type=\"chart_dps_distribution\" url=\"" +
    ann->distribution_dps_chart +
    "\" />\n"
    "      <chart name=\"Resource Timeline\" type=\"chart_resource_timeline\" url=\"\" />\n"
    "      <scale_factors>\n"
    "        <scale_factor name=\"Haste\" value=\"0.50\" />\n"
    "        <scale_factor name=\"Lag\" value=\"0.25\" />\n"
    "        <scale_factor_link type=\"lootrank\" url=\"" +
    ann->gear_weights_lootrank_link +
    "\" />\n"
    "        <scale_factor_link type=\"wowhead\" url=\"" +
    ann->gear_weights_wowhead_link +
    "\" />\n"
    "        <pawn_string>( Pawn: v1: &quot;Ann&quot;:  HasteRating=0.50 )</pawn_string>\n"
    "      </scale_factors>\n"
    "    </player>\n  </players>\n  <simulation_details>\n    <raw_text>\n" +
    f.text() + "    </raw_text>\n  </simulation_details>\n</xml>";
  EXPECT_EQ(xml, expected);
  EXPECT_TRUE(parses(f.sim.xml_file_str, ""));
}

TEST(xml_report, a_raid_summary_lists_the_raid_charts)
{
  report_fixture_t f;
  f.player("Ann");
  f.player("Bob");
  f.analyze();
  // The address is stored escaped and must come out unchanged; a second escaping would turn it
  // into "U&amp;amp;v".
  f.sim.uptimes_chart = "U&amp;v";
  std::string xml = f.xml();
  EXPECT_NE(xml.find("  <raid_summary>\n"
                     "    <chart name=\"DPS Ranking\" url=\"" +
                     f.sim.dps_charts[0] +
                     "\" />\n"
                     "    <chart name=\"Gear Overview\" url=\"" +
                     f.sim.gear_charts[0] +
                     "\" />\n"
                     "    <chart name=\"Global Up-Times\" url=\"U&amp;v\" />\n"
                     "    <chart name=\"Raid Damage Per Execute Time\" url=\"" +
                     f.sim.dpet_charts[0] + "\" />\n  </raid_summary>\n"),
            std::string::npos)
    << xml;
  EXPECT_TRUE(parses(f.sim.xml_file_str, ""));
}

// ---------------------------------------------------------------------------
// On the real binary
// ---------------------------------------------------------------------------

namespace
{
// 30 + 28 + 28 digits: the mage's three trees.
const std::string mage_code = "235050300000000000000000000001"
                              "0000000000000000000000000000"
                              "0000000000000000000000000015";
}  // namespace

TEST(markup_reports_e2e, reports_parse_whatever_the_names_and_talent_links_hold)
{
  // Both runs matter: without scale factors the names pass through fewer places, and the checks at
  // the end confirm that the sections are then really absent.
  for (bool scale : { false, true })
  {
    SCOPED_TRACE(scale);
    e2e_t h;
    std::string odd = "A&B<\"c\">'d'";
    std::string talents =
      "http://www.wowarmory.com/talent-calc.xml?x=\"<a>\"&cid=8&tal=" + mage_code;
    // The talents belong to the mage named before them, so they must stay ahead of "mage=Bob". The
    // second mage makes this a raid, which brings the raid charts into the reports.
    std::vector<std::string> args = { "mage=" + odd,   "talents=" + talents, "mage=Bob",
                                      "iterations=10", "max_time=60",        "html=r.html",
                                      "xml=r.xml",     "wiki=r.wiki",        "output=out.txt" };
    if (scale)
      args.push_back("calculate_scale_factors=1");
    auto r = h.run(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(parses(r.dir + "/r.xml", ""));
    EXPECT_TRUE(parses(r.dir + "/r.html", "--html"));
    EXPECT_EQ(xpath(r.dir + "/r.xml", "string(//player[1]/@name)"), odd);
    EXPECT_EQ(xpath(r.dir + "/r.xml", "string(//player[1]/@talent_url)"), talents);
    EXPECT_NE(r.file("r.wiki").find("= " + odd + " =\n[" + talents + " Talents]\n"),
              std::string::npos);
    // Comparing "was it found" with `scale` tests presence in one pass and absence in the other.
    EXPECT_EQ(r.file("r.html").find("DPS Scale Factors") != std::string::npos, scale);
    EXPECT_EQ(r.file("r.xml").find("<scale_factors>") != std::string::npos, scale);
    // and every chart the page draws is a well-formed drawing of its own
    std::vector<std::string> drawings = drawings_of(r.file("r.html"));
    // Two players with seven charts each make 14; this is a lower bound because the raid's charts
    // come on top.
    EXPECT_GE(drawings.size(), 2u * 7);  // seven a player, and the raid's
    for (size_t i = 0; i < drawings.size(); i++)
    {
      std::string path = r.dir + "/chart" + std::to_string(i) + ".svg";
      // The stream is a temporary, closed at the end of this statement, so the drawing is fully on
      // disk before xmllint opens it.
      std::ofstream(path, std::ios::binary) << drawings[i];
      EXPECT_TRUE(parses(path, "")) << drawings[i];
    }
  }
}

TEST(markup_reports_e2e, one_iteration_reports_hold_no_nan_or_inf)
{
  e2e_t h;
  // One fight is the smallest sample: a formula that divides by the number of fights less one has
  // 0 to divide by.
  auto r = h.run({ "mage=Ann", "mage=Bob", "iterations=1", "max_time=60", "html=r.html",
                   "xml=r.xml", "wiki=r.wiki", "output=out.txt" });
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* name : { "r.html", "r.xml", "r.wiki" })
  {
    SCOPED_TRACE(name);
    std::string report = r.file(name);
    // An empty file would pass the next check without proving anything.
    EXPECT_FALSE(report.empty());
    EXPECT_FALSE(holds_nan_or_inf(report)) << report;
  }
}

TEST(markup_reports_e2e, a_report_file_that_cannot_be_made_or_written_ends_the_run_with_status_one)
{
  struct case_t
  {
    const char* option;
    const char* file;
    const char* message;
    const char* later;  // a report after it, never written
  };
  // The rows rely on the order in which a run writes its files: HTML, wiki, XML, then the saved
  // profile. `later` names the one due next after the failure.
  const case_t cases[] = {
    { "html", "no_such_folder/r.html",
      "quillbex: Unable to open html file 'no_such_folder/r.html'\n", "r.wiki" },
    { "wiki", "no_such_folder/r.wiki",
      "quillbex: Unable to open wiki file 'no_such_folder/r.wiki'\n", "r.xml" },
    { "xml", "no_such_folder/r.xml", "quillbex: Unable to open xml file 'no_such_folder/r.xml'\n",
      "ann.quillbex" },
    // opened, but nothing could be written to it
    { "html", "/dev/full", "quillbex: Unable to write html file '/dev/full'\n", "r.wiki" },
    { "xml", "/dev/full", "quillbex: Unable to write xml file '/dev/full'\n", "ann.quillbex" },
  };
  for (const case_t& c : cases)
  {
    SCOPED_TRACE(std::string(c.option) + "=" + c.file);
    // Writes to /dev/full fail as on a full disk, though opening it works. Systems without the
    // device skip these rows.
    if (std::string(c.file) == "/dev/full" && !exists("/dev/full"))
      continue;
    e2e_t h;
    std::vector<std::string> args = { "mage=Ann",    "save=ann.quillbex", "iterations=5",
                                      "max_time=30", "output=out.txt",    "html=r.html",
                                      "wiki=r.wiki", "xml=r.xml" };
    // The option is given a second time and the later value wins, so only this report goes to the
    // bad place and the others keep good names.
    args.push_back(std::string(c.option) + "=" + c.file);
    auto r = h.run(args);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.has_file(c.later));
    // The text report is finished before the others are tried, so the results survive the failed
    // run.
    EXPECT_NE(r.file("out.txt").find("\nDPS Ranking:\n"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// In a browser
// ---------------------------------------------------------------------------

namespace
{
// A headless Chromium: QUILLBEX_CHROMIUM names it, else the first of its
// usual names on the path; empty when there is none.
std::string find_chromium()
{
  // A variable that is set but empty counts as not set. A name given here is used as it is,
  // without a look at whether it can be run.
  if (const char* named = getenv("QUILLBEX_CHROMIUM"); named && *named)
    return named;
  const char* path = getenv("PATH");
  std::istringstream folders(path ? path : "");
  // PATH is split at the colons, and both names are tried in a folder before the next folder.
  // Empty entries are passed over, as they would lead to a search in the root folder.
  for (std::string folder; std::getline(folders, folder, ':');)
    for (const char* name : { "chromium", "chromium-browser" })
      if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0)
        return folder + "/" + name;
  return "";
}

// Lists, once the page has loaded, the size each image is drawn at and its
// alternative text, one line each, in an element of its own.
const char* const measuring_script =
  "<script type=\"text/javascript\">\n"
  "window.addEventListener('load', function () {\n"
  "  var images = document.getElementsByTagName('img');\n"
  "  var lines = [];\n"
  "  for (var i = 0; i < images.length; i++)\n"
  "    lines.push(images[i].naturalWidth + 'x' + images[i].naturalHeight + ' ' + images[i].alt);\n"
  "  var pre = document.createElement('pre');\n"
  "  pre.id = 'measured';\n"
  "  pre.textContent = lines.join('\\n');\n"
  "  document.body.appendChild(pre);\n"
  "});\n"
  "</script>\n";
}  // namespace

TEST(html_browser, every_chart_of_the_page_draws_in_a_browser)
{
  std::string chromium = find_chromium();
  const char* required = getenv("QUILLBEX_REQUIRE_BROWSER");
  if (chromium.empty())
  {
    // A missing browser normally skips the test. With the variable at 1 it fails instead, so a
    // setup meant to have a browser cannot pass by leaving this test out.
    if (required && std::string(required) == "1")
      FAIL() << "QUILLBEX_REQUIRE_BROWSER=1 but no chromium on the path (or QUILLBEX_CHROMIUM)";
    GTEST_SKIP() << "no chromium on the path";
  }

  e2e_t h;
  auto r = h.run({ "mage=Ann", "actions=fire_ball", "mage=Bob", "iterations=20", "max_time=60",
                   "html=r.html", "output=out.txt" });
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string page = r.file("r.html");
  // Counted in the page as text, before any browser sees it, to compare with what the browser
  // reports at the end.
  const int images = count_of(page, "<img ");
  ASSERT_GE(images, 2 * 7);
  // The script goes in just before the last "</body>" of a copy, so r.html itself stays as the
  // program wrote it.
  size_t end = page.rfind("</body>");
  ASSERT_NE(end, std::string::npos);
  h.write("measured.html", page.substr(0, end) + measuring_script + page.substr(end));

  // the page is whole offline: the browser may resolve no name at all
  const std::string screenshot = "html_report_in_a_browser.png";
  // The profile lies in the test's folder, so no user's browser data is touched. Chromium refuses
  // to run as root with its sandbox, hence the extra switch. The time budget lets the load handler
  // add its list before the page is dumped, and a hang ends after 120 seconds with a status other
  // than 0.
  std::string command = "timeout 120 '" + chromium +
                        "' --headless --disable-gpu --disable-quic --no-first-run "
                        "--disable-background-networking --disable-component-update "
                        "--disable-sync --host-resolver-rules='MAP * ~NOTFOUND' "
                        "--user-data-dir='" +
                        h.dir + "/profile' " + (geteuid() == 0 ? "--no-sandbox " : "") +
                        "--virtual-time-budget=5000 --window-size=1200,3000 --screenshot='" +
                        screenshot + "' --dump-dom 'file://" + h.dir + "/measured.html'";
  command_result_t browser = run_command(command + " 2>/dev/null");
  ASSERT_EQ(browser.status, 0) << command << "\n" << browser.out;
  // The script's own source does not contain this tag in this form, so the match is the element it
  // created while running.
  std::string measured = between(browser.out, "<pre id=\"measured\">", "</pre>");
  ASSERT_FALSE(measured.empty()) << browser.out;
  measured = measured.substr(20, measured.size() - 26);

  std::istringstream lines(measured);
  // From here on this counter hides the function drawn() for the rest of the test.
  int drawn = 0;
  for (std::string line; std::getline(lines, line); drawn++)
  {
    int width = 0, height = 0;
    ASSERT_EQ(sscanf(line.c_str(), "%dx%d", &width, &height), 2) << line;
    // An image the browser could not load or decode has a natural size of 0, so these two checks
    // tell a real drawing from a broken one.
    EXPECT_GT(width, 0) << line;
    EXPECT_GT(height, 0) << line;
    // the alternative text names the chart
    EXPECT_GT(line.size(), line.find(' ') + 1) << line;
  }
  // One line was written for each image element the browser found, so equal counts mean that none
  // of the page's images went unmeasured.
  EXPECT_EQ(drawn, images);
  EXPECT_TRUE(exists(screenshot)) << "the screenshot is kept in the test's folder";
}
