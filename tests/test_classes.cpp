// The ten classes: each keyword builds its player and its pets in order, the
// "pet" keyword finds them, the talent tables cover every tree position, the
// mage's profile lines, and the downcasts that guard the class types.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

namespace
{
struct pet_row_t
{
  // The pet's own name without the owner's prefix. The full name is the owner's name, an
  // underscore and this, so "treants" of a druid called Ann answers name() as "Ann_treants".
  const char* name;
  // Either PLAYER_PET or PLAYER_GUARDIAN; the listing test turns these into the words "pet" and
  // "guardian" in the header line it looks for.
  int type;
};

struct class_row_t
{
  const char* keyword;
  int type;
  // How many talent positions each tree has. The tests use the sizes both as loop bounds and as a
  // sum, so a death knight must offer 28 + 28 + 30 = 86 distinct talent fields.
  int tree_sizes[3];
  std::vector<pet_row_t> pets;  // in the order they are built
};

// One table drives most tests here, built on the first call and shared afterwards. The order of
// rows matters as well as their content: the test that lists every class builds its command line
// in this order and expects the output in the same order.
const std::vector<class_row_t>& class_rows()
{
  static const std::vector<class_row_t> rows = {
    { "death_knight",
      DEATH_KNIGHT,
      { 28, 28, 30 },
      { { "bloodworm#1", PLAYER_GUARDIAN },
        { "bloodworm#2", PLAYER_GUARDIAN },
        { "bloodworm#3", PLAYER_GUARDIAN },
        { "bloodworm#4", PLAYER_GUARDIAN } } },
    { "druid", DRUID, { 28, 30, 26 }, { { "treants", PLAYER_PET } } },
    { "hunter", HUNTER, { 26, 27, 28 }, {} },
    { "mage",
      MAGE,
      { 30, 28, 28 },
      { { "mirror_image", PLAYER_GUARDIAN }, { "water_elemental", PLAYER_PET } } },
    { "paladin", PALADIN, { 26, 26, 26 }, {} },
    { "priest", PRIEST, { 28, 27, 27 }, { { "shadow_fiend", PLAYER_PET } } },
    { "rogue", ROGUE, { 27, 28, 28 }, {} },
    { "shaman", SHAMAN, { 25, 29, 26 }, { { "spirit_wolf", PLAYER_PET } } },
    { "warlock",
      WARLOCK,
      { 28, 27, 26 },
      { { "felguard", PLAYER_PET },
        { "felhunter", PLAYER_PET },
        { "imp", PLAYER_PET },
        { "succubus", PLAYER_PET },
        { "infernal", PLAYER_PET },
        { "doomguard", PLAYER_PET } } },
    { "warrior", WARRIOR, { 31, 27, 27 }, {} },
  };
  return rows;
}

struct talent_trees_t
{
  // Pointers into the talent fields of one player, not copies. They are good only while that
  // player lives, and reading through them shows the current rank.
  std::vector<int*> tree[3];
};

talent_trees_t trees_of(player_t* p)
{
  talent_trees_t t;
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
  // returns void. On failure the trees come back as far as they were filled, and the test is still
  // marked as failed.
  EXPECT_TRUE(p->get_talent_trees(t.tree[0], t.tree[1], t.tree[2])) << p->name();
  return t;
}
}  // namespace

TEST(classes, each_keyword_builds_its_player_with_its_pets_right_after_it)
{
  for (const class_row_t& row : class_rows())
  {
    SCOPED_TRACE(row.keyword);
    sim_t sim;
    // Neighbours on both sides show exactly which slots the tested player and its pets take. The
    // rogue has no pets, so it uses index 1 alone and the tested player must get index 2.
    player_t* before = player_t::create(&sim, "rogue", "Bob");
    player_t* p = player_t::create(&sim, row.keyword, "Ann");
    player_t* after = player_t::create(&sim, "warrior", "Cid");
    ASSERT_NE(before, nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(after, nullptr);

    EXPECT_EQ(p->name_str, "Ann");
    EXPECT_EQ(p->type, row.type);
    EXPECT_EQ(p->index, 2);
    EXPECT_EQ(p->level, 80);
    EXPECT_EQ(p->items.size(), 19u);
    EXPECT_FALSE(p->is_pet());

    // the simulation's list: the owner, its pets in build order, the next player
    player_t* q = p->next;
    int index = p->index;
    for (const pet_row_t& pet_row : row.pets)
    {
      // Fatal, because the lines below dereference q. A class that builds too few pets stops here,
      // or at the next check when q has already reached the warrior.
      ASSERT_NE(q, nullptr);
      ASSERT_TRUE(q->is_pet()) << q->name();
      pet_t* pet = q->cast_pet();
      EXPECT_EQ(pet->owner, p);
      EXPECT_EQ(pet->name_str, pet_row.name);
      EXPECT_EQ(std::string(pet->name()), std::string("Ann_") + pet_row.name);
      EXPECT_EQ(pet->type, pet_row.type);
      // Indexes run on from the owner without gaps. For a mage at 2, mirror_image gets 3 and
      // water_elemental 4, which leaves 5 for the warrior.
      EXPECT_EQ(pet->index, ++index);
      EXPECT_EQ(pet->level, 80);
      EXPECT_TRUE(pet->items.empty());
      EXPECT_EQ(p->find_pet(pet_row.name), pet);
      q = q->next;
    }
    // Having stepped past every expected pet, q must stand on the warrior. An extra pet that the
    // row doesn't name would show up here.
    EXPECT_EQ(q, after);
    EXPECT_EQ(after->index, index + 1);

    // the owner's pet list holds the same pets, the latest first
    size_t listed = 0;
    // This list is walked through next_pet, not next, and runs opposite to build order. For the
    // mage's two pets, listed = 0 compares with row 2 - 1 - 0 = 1, water_elemental, and listed = 1
    // with row 0, mirror_image.
    for (pet_t* pet = p->pet_list; pet; pet = pet->next_pet, listed++)
      EXPECT_EQ(pet->name_str, row.pets[row.pets.size() - 1 - listed].name);
    EXPECT_EQ(listed, row.pets.size());
  }
}

TEST(classes, pet_keyword_selects_the_pet_by_its_own_name)
{
  sim_t sim;
  player_t* mage = player_t::create(&sim, "mage", "Ann");
  // The "pet" keyword searches the pets of the active player, so one has to be set before the
  // lookups below.
  sim.active_player = mage;

  player_t* pet = player_t::create(&sim, "pet", "water_elemental");
  ASSERT_NE(pet, nullptr);
  EXPECT_STREQ(pet->name(), "Ann_water_elemental");
  EXPECT_EQ(pet, mage->find_pet("water_elemental"));
  // Lookup goes by the pet's own name only; the full name that name() answers finds nothing, here
  // or through the keyword.
  EXPECT_EQ(mage->find_pet("Ann_water_elemental"), nullptr);
  EXPECT_EQ(player_t::create(&sim, "pet", "Ann_water_elemental"), nullptr);
  EXPECT_EQ(player_t::create(&sim, "pet", "felguard"), nullptr);

  // asking again answers the same pet rather than building another
  int players = sim.num_players;
  EXPECT_EQ(player_t::create(&sim, "pet", "mirror_image"), mage->find_pet("mirror_image"));
  EXPECT_EQ(sim.num_players, players);

  // The mage and her elemental are still in the simulation, but with the rogue active the same
  // request must answer null. This shows the search is limited to the active player's pets.
  sim.active_player = player_t::create(&sim, "rogue", "Bob");
  EXPECT_EQ(player_t::create(&sim, "pet", "water_elemental"), nullptr);
}

TEST(classes, talent_tables_cover_every_position_of_the_three_trees)
{
  for (const class_row_t& row : class_rows())
  {
    SCOPED_TRACE(row.keyword);
    sim_t sim;
    player_t* p = player_t::create(&sim, row.keyword, "Ann");
    // A second player of the same class is needed to tell per-player fields from shared ones: a
    // table that pointed at common storage would give both players equal pointers.
    player_t* other = player_t::create(&sim, row.keyword, "Bob");
    talent_trees_t t = trees_of(p);
    talent_trees_t u = trees_of(other);

    std::set<int*> fields;
    for (int k = 0; k < 3; k++)
    {
      ASSERT_EQ((int)t.tree[k].size(), row.tree_sizes[k]) << "tree " << k + 1;
      for (int* field : t.tree[k])
      {
        ASSERT_NE(field, nullptr);
        // The set drops repeats, so a field entered at two positions makes the total below fall
        // short of the sum of the tree sizes.
        fields.insert(field);
      }
      // each player's cells point into its own fields
      for (size_t i = 0; i < t.tree[k].size(); i++)
        EXPECT_NE(t.tree[k][i], u.tree[k][i]);
    }
    EXPECT_EQ((int)fields.size(), row.tree_sizes[0] + row.tree_sizes[1] + row.tree_sizes[2]);
  }
}

TEST(classes, plain_talent_code_fills_each_tree_in_position_order)
{
  for (const class_row_t& row : class_rows())
  {
    SCOPED_TRACE(row.keyword);
    sim_t sim;
    player_t* p = player_t::create(&sim, row.keyword, "Ann");
    std::string code;
    // The digits stay within 0 to 5 and change from each position to the next. As 7 % 6 is 1 and
    // 14 % 6 is 2, the trees start with 0, 1 and 2. A cell that is one place off, or a tree read
    // from another tree's start, therefore gets a wrong rank. The trees follow one another in the
    // string with no separator.
    for (int k = 0; k < 3; k++)
      for (int i = 0; i < row.tree_sizes[k]; i++)
        code += (char)('0' + (k * 7 + i) % 6);
    ASSERT_TRUE(p->parse_talents(code));

    talent_trees_t t = trees_of(p);
    for (int k = 0; k < 3; k++)
      for (int i = 0; i < row.tree_sizes[k]; i++)
        EXPECT_EQ(*t.tree[k][i], (k * 7 + i) % 6) << "tree " << k + 1 << " position " << i + 1;
  }
}

TEST(classes, shadow_fiend_takes_a_smaller_share_of_owner_stamina)
{
  sim_t sim;
  player_t* priest = player_t::create(&sim, "priest", "Ann");
  pet_t* fiend = priest->find_pet("shadow_fiend");
  ASSERT_NE(fiend, nullptr);
  // Both shares are read right after creation, without running the simulation, so they must
  // already be set when create returns.
  EXPECT_DOUBLE_EQ(fiend->stamina_per_owner, 0.51);
  EXPECT_DOUBLE_EQ(fiend->intellect_per_owner, 0.3);
}

TEST(classes, mage_profile_has_no_empty_armor_or_focus_magic_lines)
{
  sim_t sim;
  player_t* mage = player_t::create(&sim, "mage", "Ann");
  // The temporary file has no name to clean up and disappears on fclose, so its text must be read
  // before that call.
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(mage->save(file));
  std::string profile = file_text(file);
  fclose(file);
  // Searching backwards from position 0 can only match at the very start, so this tests that the
  // profile begins with the mage's own line.
  EXPECT_EQ(profile.rfind("mage=Ann\n", 0), 0u) << profile;
  // The newline directly after the equals sign limits the match to a line without a value; a line
  // that carries a value doesn't fail the test.
  EXPECT_EQ(profile.find("armor_type=\n"), std::string::npos) << profile;
  EXPECT_EQ(profile.find("focus_magic_target=\n"), std::string::npos) << profile;
}

TEST(classes, downcast_answers_the_same_player)
{
  struct cast_row_t
  {
    const char* keyword;
    // The ten casts return different pointer types. Turning each into void* lets one signature
    // hold them all and makes the comparison below one of plain addresses.
    std::function<void*(player_t*)> cast;
  };
  const cast_row_t rows[] = {
    { "death_knight", [](player_t* p) { return (void*)p->cast_death_knight(); } },
    { "druid", [](player_t* p) { return (void*)p->cast_druid(); } },
    { "hunter", [](player_t* p) { return (void*)p->cast_hunter(); } },
    { "mage", [](player_t* p) { return (void*)p->cast_mage(); } },
    { "paladin", [](player_t* p) { return (void*)p->cast_paladin(); } },
    { "priest", [](player_t* p) { return (void*)p->cast_priest(); } },
    { "rogue", [](player_t* p) { return (void*)p->cast_rogue(); } },
    { "shaman", [](player_t* p) { return (void*)p->cast_shaman(); } },
    { "warlock", [](player_t* p) { return (void*)p->cast_warlock(); } },
    { "warrior", [](player_t* p) { return (void*)p->cast_warrior(); } },
  };
  for (const cast_row_t& row : rows)
  {
    sim_t sim;
    player_t* p = player_t::create(&sim, row.keyword, "Ann");
    EXPECT_EQ(row.cast(p), (void*)p) << row.keyword;
  }
}

TEST(classes_death_test, downcast_of_another_class_stops_with_the_type_check)
{
  // In this style the child process starts the test program afresh and runs it up to the death
  // statement, instead of continuing from a fork of the current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct cast_row_t
  {
    // Matched as a regular expression against what the dying child writes to stderr. It spells out
    // the failing condition, so rewording that condition in the code means changing it here too.
    const char* condition;
    std::function<void(player_t*)> cast;
  };
  // Paladin is absent because the loop uses a paladin as the wrong class; its own cast is tried on
  // a mage and a mage's pet after the loop.
  const cast_row_t rows[] = {
    { "type == DEATH_KNIGHT", [](player_t* p) { p->cast_death_knight(); } },
    { "type == DRUID", [](player_t* p) { p->cast_druid(); } },
    { "type == HUNTER", [](player_t* p) { p->cast_hunter(); } },
    { "type == MAGE", [](player_t* p) { p->cast_mage(); } },
    { "type == PRIEST", [](player_t* p) { p->cast_priest(); } },
    { "type == ROGUE", [](player_t* p) { p->cast_rogue(); } },
    { "type == SHAMAN", [](player_t* p) { p->cast_shaman(); } },
    { "type == WARLOCK", [](player_t* p) { p->cast_warlock(); } },
    { "type == WARRIOR", [](player_t* p) { p->cast_warrior(); } },
  };
  for (const cast_row_t& row : rows)
  {
    // a paladin is none of the nine, and a pet is not its owner's class
    EXPECT_DEATH(
      {
        sim_t sim;
        row.cast(player_t::create(&sim, "paladin", "Ann"));
      },
      row.condition);
    // The entry after the head of the list is the mage's first pet, mirror_image. In the MAGE row
    // this shows that a pet fails even the cast for its owner's class.
    EXPECT_DEATH(
      {
        sim_t sim;
        player_t::create(&sim, "mage", "Ann");
        row.cast(sim.player_list->next);
      },
      row.condition);
  }
  // and the paladin's guard holds for the other classes and a pet
  EXPECT_DEATH(
    {
      sim_t sim;
      player_t::create(&sim, "mage", "Ann")->cast_paladin();
    },
    "type == PALADIN");
  EXPECT_DEATH(
    {
      sim_t sim;
      player_t::create(&sim, "mage", "Ann");
      sim.player_list->next->cast_paladin();
    },
    "type == PALADIN");
}

TEST(classes_e2e, pet_keyword_sends_options_to_the_pet_until_active_owner)
{
  e2e_t h;
  // Order decides who receives an option. level=70 comes while the elemental is active, then
  // active=owner hands control back, so level=75 goes to the mage.
  auto r = h.run({ "mage=Ann", "pet=water_elemental", "level=70", "active=owner", "level=75",
                   "debug=1", "max_time=1" });
  EXPECT_EQ(r.status, 0) << r.out;
  // The newlines at both ends make the pattern match a whole line, so "Ann" can't match the start
  // of a pet's header.
  size_t owner = r.out.find("\nPlayer: Ann (mage)\n");
  size_t images = r.out.find("\nPlayer: Ann_mirror_image (guardian)\n");
  size_t elemental = r.out.find("\nPlayer: Ann_water_elemental (pet)\n");
  ASSERT_NE(owner, std::string::npos) << r.out;
  ASSERT_NE(images, std::string::npos) << r.out;
  ASSERT_NE(elemental, std::string::npos) << r.out;
  EXPECT_LT(owner, images);
  EXPECT_LT(images, elemental);
  EXPECT_NE(r.out.find("\nlevel=75\n", owner), std::string::npos);
  // Being found before the first pet's header places the line in the mage's own block. The
  // elemental's block comes last of the three, so its level is searched for from its header
  // onwards.
  EXPECT_LT(r.out.find("\nlevel=75\n", owner), images);
  EXPECT_NE(r.out.find("\nlevel=70\n", elemental), std::string::npos);
}

TEST(classes_e2e, every_class_keyword_builds_a_player_the_run_lists)
{
  e2e_t h;
  std::vector<std::string> args = { "debug=1", "max_time=1" };
  for (const class_row_t& row : class_rows())
  {
    // Names the player after its class, as in "mage=mage_1". The equipment and talents pushed
    // below must follow directly, before the next class keyword makes another player the active
    // one.
    args.push_back(std::string(row.keyword) + "=" + row.keyword + "_1");
    // a hunter's default shots need a ranged weapon
    if (row.type == HUNTER)
      args.push_back("ranged=bow,weapon=bow_2.8speed_100dps");
    // a rogue's default list swings and poisons both hands
    if (row.type == ROGUE)
    {
      args.push_back("main_hand=sword,weapon=sword_2.6speed_100dps");
      args.push_back("off_hand=dagger,weapon=dagger_1.4speed_100dps");
    }
    // and a warrior's swings a main-hand weapon
    if (row.type == WARRIOR)
      args.push_back("main_hand=axe,weapon=axe2h_3.6speed_200dps");
    // a paladin's default list swings a weapon and needs its two strikes' talents
    if (row.type == PALADIN)
      for (const char* option : { "main_hand=sword,weapon=sword2h_3.6speed_250dps",
                                  "crusader_strike=1", "divine_storm=1" })
        args.push_back(option);
  }
  auto r = h.run(args);
  EXPECT_EQ(r.status, 0) << r.out;

  // Each search starts at the previous match, so the headers must appear in table order, owner
  // first and then its pets. It starts at the match and not behind it, because two adjacent header
  // lines share the newline between them.
  size_t at = 0;
  for (const class_row_t& row : class_rows())
  {
    std::string owner = std::string("\nPlayer: ") + row.keyword + "_1 (" + row.keyword + ")\n";
    at = r.out.find(owner, at);
    ASSERT_NE(at, std::string::npos) << owner << r.out;
    for (const pet_row_t& pet : row.pets)
    {
      std::string line = std::string("\nPlayer: ") + row.keyword + "_1_" + pet.name + " (" +
                         (pet.type == PLAYER_PET ? "pet" : "guardian") + ")\n";
      at = r.out.find(line, at);
      ASSERT_NE(at, std::string::npos) << line;
    }
  }
}

// Every class with white swings refuses an auto_attack from an empty main
// hand in the same words.
TEST(classes_e2e, auto_attack_from_an_empty_main_hand_reads_the_same_for_every_class)
{
  for (const char* keyword : { "death_knight", "druid", "paladin", "rogue", "shaman", "warrior" })
  {
    SCOPED_TRACE(keyword);
    expect_user_error(
      { std::string(keyword) + "=X", "actions=auto_attack", "max_time=10", "iterations=1" },
      { "quillbex: Player X cannot use the auto_attack action with no main-hand "
        "weapon.\n" });
  }
}

TEST(classes_e2e, pet_keyword_for_a_pet_the_class_lacks_fails)
{
  e2e_t h;
  auto r = h.run({ "rogue=Bob", "pet=water_elemental", "max_time=1" });
  // The run must end with an error status instead of going on with the rogue still active.
  EXPECT_EQ(r.status, 1) << r.out;
}

namespace
{
// The keywords of a report's default list ("Priorities:"), without options;
// the report wraps the list between entries.
std::set<std::string> priorities_of(const std::string& report)
{
  std::set<std::string> names;
  size_t from = report.find("  Priorities:\n");
  size_t to = report.find("  Actions:\n", from);
  // A missing section gives an empty set. That alone would satisfy the left_out checks, but each
  // row of the test below also names a kept keyword, which then fails.
  if (from == std::string::npos || to == std::string::npos)
    return names;
  // 14 is the length of the "  Priorities:\n" heading: two spaces, eleven characters and the
  // newline. The text between the two headings is all that gets parsed.
  std::istringstream lines(report.substr(from + 14, to - from - 14));
  // Despite the name, >> reads up to the next whitespace, so spaces and the line breaks from
  // wrapping are dropped alike.
  for (std::string line; lines >> line;)
  {
    std::istringstream entries(line);
    // Entries are separated by slashes and cut at their first comma, so "fire_ball,x=1/frost_bolt"
    // yields fire_ball and frost_bolt. Without a comma, find answers npos and substr keeps the
    // whole entry.
    for (std::string entry; std::getline(entries, entry, '/');)
      names.insert(entry.substr(0, entry.find(',')));
  }
  return names;
}
}  // namespace

// Each class's default list runs below level 80, for the examples' builds
// and for bare players: an ability the level has no rank of yet (or one
// whose talent is missing) is left out, from the level of its first rank it
// is back in.
TEST(classes_e2e, default_lists_run_for_every_level_and_build)
{
  const std::string examples = std::string(QUILLBEX_SOURCE_DIR) + "/examples/";
  const std::string two_hander = "main_hand=sword,weapon=sword2h_3.6speed_250dps";
  // Several rows come in pairs around the level of a first rank: arcane_blast is out at 63 and in
  // at 64, lava_burst out at 74 and in at 75, kill_shot out at 70 and in at 71.
  const struct
  {
    // Passed in this order, so options after an example file, such as level, change what that file
    // has set up.
    std::vector<std::string> args;
    // Action keywords that must be absent from the default list and ones that must be present.
    // Checking both shows that the ability was dropped while the rest of the list survived.
    std::vector<const char*> left_out, kept;
  } rows[] = {
    { { examples + "mage_arcane_t8.quillbex", "presence_of_mind=1", "level=63" },
      { "arcane_blast", "choose_rotation", "presence_of_mind" },
      { "arcane_missiles" } },
    { { examples + "mage_arcane_t8.quillbex", "presence_of_mind=1", "level=64" },
      {},
      { "arcane_blast", "presence_of_mind" } },
    { { examples + "mage_frost_t8.quillbex", "level=65" }, { "ice_lance" }, { "frost_bolt" } },
    { { examples + "mage_fire_t8.quillbex", "ice_shards=3", "piercing_ice=3", "level=74" },
      { "frostfire_bolt" },
      { "fire_ball" } },
    { { examples + "mage_fire_t8.quillbex", "ice_shards=3", "piercing_ice=3", "level=75" },
      { "fire_ball" },
      { "frostfire_bolt" } },
    { { examples + "warlock_destruction_t8.quillbex", "level=63" },
      { "incinerate" },
      { "shadow_bolt" } },
    { { examples + "priest_shadow_t8.quillbex", "level=61" },
      { "shadow_word_death" },
      { "mind_flay" } },
    { { "priest=P", "level=60" }, { "shadow_word_death" }, { "smite" } },
    { { examples + "druid_balance_t8.quillbex", "level=60" }, { "wrath" }, { "starfire" } },
    { { "patch=3.2.0", examples + "druid_balance_t8.quillbex", "level=60" },
      { "wrath" },
      { "starfire" } },
    { { examples + "shaman_elemental_t8.quillbex", "level=74" },
      { "lava_burst" },
      { "chain_lightning" } },
    { { examples + "shaman_elemental_t8.quillbex", "level=75" }, {}, { "lava_burst" } },
    { { "shaman=S", "level=70" }, { "lava_burst" }, { "lightning_bolt" } },
    // the example ends back on the hunter after its pet, so the level is the hunter's
    { { examples + "hunter_beast_mastery_t8.quillbex", "level=70" },
      { "kill_shot" },
      { "steady_shot" } },
    { { examples + "hunter_beast_mastery_t8.quillbex", "level=71" }, {}, { "kill_shot" } },
    { { examples + "rogue_assassination_t8.quillbex", "level=61" },
      { "envenom" },
      { "eviscerate", "cold_blood" } },
    { { examples + "rogue_subtlety_t8.quillbex", "improved_poisons=5", "level=61" },
      { "envenom" },
      { "eviscerate" } },
    { { "warrior=W", "devastate=1", "main_hand=mace,weapon=mace_2.6speed_150dps",
        "off_hand=shield,stats=100sta", "level=69" },
      { "devastate" },
      { "shield_slam" } },
    { { "paladin=P", two_hander }, { "crusader_strike", "divine_storm" }, { "judgement" } },
    { { "paladin=P", two_hander, "crusader_strike=1", "level=60" },
      { "divine_storm" },
      { "crusader_strike" } },
  };
  for (const auto& row : rows)
  {
    // The last argument is usually the level and the first the example or class, which together
    // tell the rows apart in a failure message.
    SCOPED_TRACE(row.args.back() + " " + row.args.front());
    std::vector<std::string> args = row.args;
    // Added at the end so that they apply over an example's own settings. They keep these many
    // runs short, and the fixed seed makes them repeatable.
    for (const char* option : { "iterations=3", "max_time=30", "seed=1" })
      args.push_back(option);
    e2e_t h;
    auto r = h.run(args);
    // A failed run ends the whole test here, so later rows aren't tried; the EXPECT checks below
    // report and carry on.
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(holds_nan_or_inf(r.out)) << r.out;
    std::set<std::string> list = priorities_of(r.out);
    for (const char* name : row.left_out)
      EXPECT_EQ(list.count(name), 0u) << name << "\n" << r.out;
    for (const char* name : row.kept)
      EXPECT_EQ(list.count(name), 1u) << name << "\n" << r.out;
  }
}
