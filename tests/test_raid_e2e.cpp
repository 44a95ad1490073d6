// A raid of every class from one option file: the real binary runs it on
// eight threads and its report ranks every player.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string raid_file =
  std::string(QUILLBEX_SOURCE_DIR) + "/examples/raid_ten_classes_t8.quillbex";

// The class keywords the raid holds, one player each.
const std::set<std::string> raid_classes = { "death_knight", "druid",  "hunter", "mage",
                                             "paladin",      "priest", "rogue",  "shaman",
                                             "warlock",      "warrior" };

struct raid_player_t
{
  std::string keyword, name;
};

// The players the file builds, from its class-keyword lines.
std::vector<raid_player_t> players_of_file()
{
  std::ifstream in(raid_file);
  std::vector<raid_player_t> players;
  std::string line;
  while (std::getline(in, line))
  {
    size_t eq = line.find('=');
    if (eq != std::string::npos && raid_classes.count(line.substr(0, eq)))
      players.push_back({ line.substr(0, eq), line.substr(eq + 1) });
  }
  return players;
}
}  // namespace

// One player of each class; the file's own eight threads run a few fights.
// The ranking holds the raid and then every player once, by falling damage
// per second, each dealing some; no figure is "nan" or "inf".
TEST(raid_e2e, every_class_in_one_file_is_ranked)
{
  std::vector<raid_player_t> players = players_of_file();
  std::set<std::string> keywords;
  for (const raid_player_t& p : players)
    keywords.insert(p.keyword);
  EXPECT_EQ(keywords, raid_classes);
  EXPECT_EQ(players.size(), raid_classes.size());
  std::ifstream file(raid_file);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("\nthreads=8\n"), std::string::npos);

  e2e_t h;
  auto r = h.run({ raid_file, "iterations=16", "max_time=120", "seed=3" });
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  static const std::regex bad_number(R"((^|[^A-Za-z_])-?(nan|inf)([^A-Za-z_]|$))");
  EXPECT_FALSE(std::regex_search(r.out, bad_number)) << r.out;

  std::istringstream in(r.out.substr(r.out.find("DPS Ranking:\n")));
  std::string line;
  std::getline(in, line);
  ASSERT_TRUE(std::getline(in, line)) << r.out;
  EXPECT_NE(line.find("100.0%  Raid"), std::string::npos) << line;
  std::set<std::string> ranked;
  double previous = 1e300;
  while (std::getline(in, line) && !line.empty())
  {
    std::istringstream row(line);
    double dps = 0;
    std::string share, name;
    row >> dps >> share >> name;
    EXPECT_GT(dps, 1000) << line;
    EXPECT_LE(dps, previous) << line;
    previous = dps;
    EXPECT_TRUE(ranked.insert(name).second) << name;
  }
  std::set<std::string> names;
  for (const raid_player_t& p : players)
    names.insert(p.name);
  EXPECT_EQ(ranked, names) << r.out;
}
