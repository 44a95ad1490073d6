// The mage: base values, options and talent positions, glyphs, default
// action lists, the spells' fixed parameters, damage worked out by hand
// from the rank tables, the talent and proc triggers, the arcane, fire,
// frost and utility actions, and the two pets.
//
// Every test builds a level-80 mage through the option parser and the
// simulation's initialisation, with the raid buffs off, a target of the
// mage's level (no resistance floor) and no armour, then drives its spells
// and the clock by hand.  A buff's gain time of 0 reads as down, so tests
// that need a gain time first move the clock off 0, as every fight's first
// action is.  Rolls are made certain by their chances: a spell
// hit of 1 never misses, a spell crit of +10 or -10 always or never crits,
// and talents given more ranks than they have turn a proc chance into 1
// (nothing clamps a rank).
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"
#include "test_result.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Spell costs in these tests are fractions of this base value, not of the larger maximum: 0.19 x
// 3268 = 620.92 for a Fireball.
constexpr double BASE_MANA = 3268;  // level 80
// 3200 base, 20 for the first 20 stamina, 10 per point of the other 40
constexpr double MAX_HEALTH = 3620;
// 3268 base, 20 for the first 20 intellect, 15 per point of the other 159
constexpr double MAX_MANA = 5673;

// A mage without armour whose list does nothing, initialised and reset for
// a fight, its spells driven by the test.
struct mage_fixture_t : public class_run_t
{
  // The same pointer as the base fixture's player, under the name the tests use.
  player_t* mage;

  // The fixture's own options come first and the test's after them, so a later option of the same
  // name wins. Tests rely on this: "armor_type=molten" replaces the empty armour, "max_time=80"
  // the 300 s, and "actions=" empties the "wait" so that the default list is built.
  explicit mage_fixture_t(const std::vector<std::string>& mage_options = {},
                          const std::vector<std::string>& sim_options = {})
    : class_run_t("mage", joined({ "armor_type=", "actions=wait" }, mage_options),
                  joined({ "max_time=300" }, sim_options), "M"),
      mage(player)
  {
    // The hit and crit chances are written last, on the live values of a mage that is already set
    // up. A test thus begins with spells that land and do not crit, and calls land() or crit()
    // again to change that.
    sim.init();
    sim.reset();
    land(true);
    crit(false);
  }

  // Hits that always land (or always miss), crits always or never.
  void land(bool always) { mage->spell_hit = always ? 1.0 : -10.0; }
  // Ten either way outweighs the crit bonuses that the tests add, such as Shatter's 0.5. As
  // composite_spell_crit() contains this value too, tests measure a bonus as player_crit minus
  // composite_spell_crit().
  void crit(bool always) { mage->spell_crit = always ? 10.0 : -10.0; }

  // Runs the events due before `until`, as the fight loop does, then sets
  // the clock there.
  void run_until(double until) { ::run_until(sim, until); }
};

// Icy Veins has no option: only the frost tree's ninth position sets it.
const std::string icy_veins_talent = talent_link({ 30, 28, 28 }, { { 2, 9 } });
}  // namespace

// ---------------------------------------------------------------------------
// The class: base values, primary tree, options, talent positions, glyphs
// ---------------------------------------------------------------------------

TEST(mage_state, base_values_follow_the_level)
{
  struct row_t
  {
    int level;
    double mana, crit_per_intellect, attack_crit_per_agility;
  };
  // Level 75 has no values of its own: it lies halfway between 70 and 80, so its mana is (2241 +
  // 3268) / 2 = 2754.5 and both crit factors are averaged the same way. The health, attributes and
  // crit bases checked in the loop do not change with the level.
  const row_t rows[] = {
    { 80, 3268, 0.00005995300164295205, 0.00019287898502448985 },
    { 75, 2754.5, (0.000125 + 0.00005995300164295205) / 2,
      (0.00040160642570281126 + 0.00019287898502448985) / 2 },
    { 70, 2241, 0.000125, 0.00040160642570281126 },
    { 60, 1183, 0.00016666666666666666, 0.000625 },
  };
  for (const row_t& r : rows)
  {
    mage_fixture_t f({ "level=" + std::to_string(r.level) });
    player_t* p = f.mage;
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_MANA], r.mana) << r.level;
    EXPECT_DOUBLE_EQ(p->initial_spell_crit_per_intellect, r.crit_per_intellect) << r.level;
    EXPECT_DOUBLE_EQ(p->initial_attack_crit_per_agility, r.attack_crit_per_agility) << r.level;
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_HEALTH], 3200);
    EXPECT_DOUBLE_EQ(p->base_spell_crit, 0.00907381);
    EXPECT_DOUBLE_EQ(p->base_attack_crit, 0.0345777);
    EXPECT_DOUBLE_EQ(p->base_attack_power, -10);
    EXPECT_DOUBLE_EQ(p->initial_attack_power_per_strength, 1.0);
    // Indexed by the attribute constants, whose first is strength; the leading 0 only fills the
    // index in front of it, which the loop skips.
    const double attributes[] = { 0, 35, 41, 60, 179, 179 };
    for (int a = ATTR_STRENGTH; a < ATTRIBUTE_MAX; a++)
      EXPECT_DOUBLE_EQ(p->attribute_base[a], attributes[a]) << a;
  }
  // The maxima are checked on a separate mage with the default level, as the two constants are
  // worked out for level 80.
  mage_fixture_t f;
  EXPECT_DOUBLE_EQ(f.mage->resource_max[RESOURCE_MANA], MAX_MANA);
  EXPECT_DOUBLE_EQ(f.mage->resource_max[RESOURCE_HEALTH], MAX_HEALTH);
}

TEST(mage_state, talents_scale_intellect_spirit_and_spell_power_per_intellect)
{
  // Arcane Mind and Mind Mastery give 3% per rank, so three ranks make 1.09 and five make 0.15.
  // Three ranks of Student of the Mind make a round 10%.
  mage_fixture_t f({ "arcane_mind=3", "student_of_the_mind=3", "mind_mastery=5" });
  EXPECT_DOUBLE_EQ(f.mage->attribute_multiplier_initial[ATTR_INTELLECT], 1.09);
  EXPECT_DOUBLE_EQ(f.mage->attribute_multiplier_initial[ATTR_SPIRIT], 1.1);
  EXPECT_DOUBLE_EQ(f.mage->initial_spell_power_per_intellect, 0.15);
}

TEST(mage_state, primary_tree_is_the_first_of_arcane_fire_frost_taken)
{
  struct row_t
  {
    std::vector<std::string> talents;
    int tree;
  };
  // The tree is chosen by whether a tree's marking talent is taken, not by the number of ranks:
  // one rank of Empowered Fire beats two in frost, and one of Arcane Empowerment beats five in
  // fire. A mage with none of them gets TALENT_TREE_MAX, so callers must accept a value that is no
  // real tree.
  const row_t rows[] = {
    { {}, TALENT_TREE_MAX },
    { { "empowered_frost_bolt=1" }, TREE_FROST },
    { { "empowered_fire=1", "empowered_frost_bolt=2" }, TREE_FIRE },
    { { "arcane_empowerment=1", "empowered_fire=5" }, TREE_ARCANE },
  };
  for (const row_t& r : rows)
  {
    mage_fixture_t f(r.talents);
    EXPECT_EQ(f.mage->primary_tree(), r.tree);
    EXPECT_EQ(f.mage->primary_resource(), RESOURCE_MANA);
    EXPECT_EQ(f.mage->primary_role(), 2);
  }
}

// Each talent option writes the rank field of its tree position; the
// "water_elemental" option is the summoning talent, Icy Veins has no option,
// four talents have no position and the positions without a talent take
// digits that no option reaches.
TEST(mage_state, talent_options_and_tree_positions_name_the_same_fields)
{
  struct row_t
  {
    // Positions count from 1, as in a talent string; the trees are vectors that count from 0,
    // hence the "- 1" in the lookup below.
    int tree, position;
    const char* option;
  };
  const row_t rows[] = {
    { 0, 1, "arcane_subtlety" },
    { 0, 2, "arcane_focus" },
    { 0, 6, "arcane_concentration" },
    { 0, 8, "spell_impact" },
    { 0, 9, "student_of_the_mind" },
    { 0, 10, "focus_magic" },
    { 0, 13, "arcane_meditation" },
    { 0, 14, "torment_the_weak" },
    { 0, 16, "presence_of_mind" },
    { 0, 17, "arcane_mind" },
    { 0, 19, "arcane_instability" },
    { 0, 20, "arcane_potency" },
    { 0, 21, "arcane_empowerment" },
    { 0, 22, "arcane_power" },
    { 0, 23, "incanters_absorption" },
    { 0, 24, "arcane_flows" },
    { 0, 25, "mind_mastery" },
    { 0, 26, "slow" },
    { 0, 27, "missile_barrage" },
    { 0, 28, "netherwind_presence" },
    { 0, 29, "spell_power" },
    { 0, 30, "arcane_barrage" },
    { 1, 1, "improved_fire_blast" },
    { 1, 2, "incineration" },
    { 1, 3, "improved_fire_ball" },
    { 1, 4, "ignite" },
    { 1, 6, "world_in_flames" },
    { 1, 9, "pyroblast" },
    { 1, 10, "burning_soul" },
    { 1, 11, "improved_scorch" },
    { 1, 13, "master_of_elements" },
    { 1, 14, "playing_with_fire" },
    { 1, 15, "critical_mass" },
    { 1, 18, "fire_power" },
    { 1, 19, "pyromaniac" },
    { 1, 20, "combustion" },
    { 1, 21, "molten_fury" },
    { 1, 23, "empowered_fire" },
    { 1, 26, "hot_streak" },
    { 1, 27, "burnout" },
    { 1, 28, "living_bomb" },
    { 2, 1, "frostbite" },
    { 2, 2, "improved_frost_bolt" },
    { 2, 3, "ice_floes" },
    { 2, 4, "ice_shards" },
    { 2, 6, "precision" },
    { 2, 8, "piercing_ice" },
    { 2, 12, "frost_channeling" },
    { 2, 13, "shatter" },
    { 2, 14, "cold_snap" },
    { 2, 17, "cold_as_ice" },
    { 2, 18, "winters_chill" },
    { 2, 21, "arctic_winds" },
    { 2, 22, "empowered_frost_bolt" },
    { 2, 23, "fingers_of_frost" },
    { 2, 24, "brain_freeze" },
    { 2, 25, "water_elemental" },
    { 2, 26, "improved_water_elemental" },
    { 2, 27, "chilled_to_the_bone" },
  };
  sim_t sim;
  // Created directly and not through the fixture, because the option table and the tree tables can
  // be read without initialising a fight.
  player_t* p = player_t::create(&sim, "mage", "M");
  std::vector<int*> trees[3];
  // The call fills the vectors with pointers to the mage's rank fields. Comparing those addresses
  // with the option table's shows that an option and a talent string write the same integer, which
  // a comparison of values could not show.
  ASSERT_TRUE(p->get_talent_trees(trees[0], trees[1], trees[2]));
  ASSERT_EQ(trees[0].size(), 30u);
  ASSERT_EQ(trees[1].size(), 28u);
  ASSERT_EQ(trees[2].size(), 28u);

  std::vector<option_t>& options = p->get_options();
  // Returns the address behind the first option of that name, or null if there is none. The test
  // on o.name comes first because a row may have no name, and comparing a string with a null
  // pointer is undefined.
  auto address_of = [&](const std::string& name) -> void* {
    for (const option_t& o : options)
      if (o.name && name == o.name)
        return o.address;
    return nullptr;
  };
  for (const row_t& r : rows)
    EXPECT_EQ(address_of(r.option), (void*)trees[r.tree][r.position - 1]) << r.option;

  EXPECT_EQ(address_of("icy_veins"), nullptr);
  // A flat list of the cells of the three trees, used to show that the four loose talents are
  // reachable by option but by no digit of a talent string.
  std::vector<void*> positioned;
  for (const auto& tree : trees)
    for (int* cell : tree)
      positioned.push_back(cell);
  for (const char* loose :
       { "arcane_impact", "deep_freeze", "empowered_arcane_missiles", "winters_grasp" })
  {
    ASSERT_NE(address_of(loose), nullptr) << loose;
    EXPECT_EQ(std::count(positioned.begin(), positioned.end(), address_of(loose)), 0) << loose;
  }

  // 63 talent rows and the two class options follow the player's rows
  size_t talent_rows = 0;
  for (const option_t& o : options)
    for (int k = 0; k < 3; k++)
      talent_rows += std::count(trees[k].begin(), trees[k].end(), (int*)o.address);
  EXPECT_EQ(talent_rows, std::size(rows));
  EXPECT_STREQ(options[options.size() - 2].name, "armor_type");
  EXPECT_STREQ(options.back().name, "focus_magic_target");
}

TEST(mage_state, talent_string_digit_at_frost_nine_is_icy_veins)
{
  // without the talent the action list stops the run; with it Icy Veins builds
  mage_fixture_t f({ icy_veins_talent, "actions=icy_veins" });
  EXPECT_NE(f.mage->find_action("icy_veins"), nullptr);
}

// Glyph flags by their effect on a spell built afterwards; a glyph text
// may separate names by "," and "/" and repeat separators.
TEST(mage_state, glyphs_named_in_the_glyph_text_change_their_spells)
{
  struct row_t
  {
    const char* glyphs;
    const char* action;
    double action_t::*field;
    double without, with;
  };
  // The first row mixes a doubled comma and a slash and must still find the Fireball glyph at the
  // end. "Fire_ball" with a capital matches nothing and is passed over without stopping the run,
  // so glyph names are case-sensitive. For Arcane Barrage the glyph takes a fifth off the cost:
  // 588.24 becomes 470.592.
  const row_t rows[] = {
    { "arcane_power,,fire_ball/mana_gem", "fire_ball", &action_t::base_crit, 0, 0.05 },
    { "frostfire", "frostfire_bolt", &action_t::base_multiplier, 1, 1.02 },
    { "frostfire", "frostfire_bolt", &action_t::base_crit, 0, 0.02 },
    { "frost_bolt", "frost_bolt", &action_t::base_multiplier, 1, 1.05 },
    { "arcane_barrage", "arcane_barrage", &action_t::base_cost, 0.18 * BASE_MANA,
      0.18 * BASE_MANA * 0.8 },
    { "arcane_missiles", "arcane_missiles", &action_t::base_crit_bonus_multiplier, 1, 1 },
    { "Fire_ball", "fire_ball", &action_t::base_crit, 0, 0 },
    // the game's own one-word names, as an imported mage has them
    { "fireball", "fire_ball", &action_t::base_crit, 0, 0.05 },
    { "frostbolt", "frost_bolt", &action_t::base_multiplier, 1, 1.05 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(std::string(r.glyphs) + " " + r.action);
    // Both mages have the arcane_barrage talent for the sake of the row that builds that spell, so
    // the glyph text is the one difference between them.
    mage_fixture_t plain({ "arcane_barrage=1" });
    mage_fixture_t glyphed({ "arcane_barrage=1", std::string("glyphs=") + r.glyphs });
    EXPECT_DOUBLE_EQ(plain.build(r.action)->*r.field, r.without);
    EXPECT_DOUBLE_EQ(glyphed.build(r.action)->*r.field, r.with);
  }
  // the missiles' glyph raises the missile's crit bonus, not the channel's
  mage_fixture_t glyphed({ "glyphs=arcane_missiles" });
  glyphed.build("arcane_missiles");
  // Building the channel also makes a separate action for its missile, which lands at the end of
  // the mage's list; the loop walks to that last entry. A test that built another spell in between
  // would find the wrong action here.
  action_t* missile = glyphed.mage->action_list;
  while (missile->next)
    missile = missile->next;
  EXPECT_TRUE(missile->background);
  EXPECT_DOUBLE_EQ(missile->base_crit_bonus_multiplier, 1.25);
}

TEST(mage_state, profile_ends_with_armor_and_focus_magic_target_when_set)
{
  {
    mage_fixture_t f({ "armor_type=mage", "focus_magic_target=Bob" });
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(f.mage->save(file));
    std::string profile = file_text(file);
    fclose(file);
    std::string tail = "armor_type=mage\nfocus_magic_target=Bob\n";
    // The size is asserted first because the subtraction below is unsigned: a profile shorter than
    // the tail would wrap round to a huge offset and make substr throw.
    ASSERT_GE(profile.size(), tail.size()) << profile;
    EXPECT_EQ(profile.substr(profile.size() - tail.size()), tail) << profile;
  }
  mage_fixture_t f;  // no armour, no target
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(f.mage->save(file));
  std::string profile = file_text(file);
  // This file belongs to the test, unlike the trace and log files that are handed to a simulation,
  // so the test closes it.
  fclose(file);
  EXPECT_EQ(profile.find("armor_type="), std::string::npos) << profile;
  EXPECT_EQ(profile.find("focus_magic_target="), std::string::npos) << profile;
}

TEST(mage_state, armor_type_sets_the_armor_worn_from_every_fight_start)
{
  struct row_t
  {
    std::vector<std::string> options;
    double regen_while_casting;
    const char* line;
  };
  // The sources of regeneration while casting add up and may pass 1, as the first row's 1.7 shows.
  // The third row reaches 0.5 from the two talents without an armour and expects no "equips" line.
  // The last row gives Arcane Meditation nine ranks and still gets 0.5, so that talent stops
  // growing instead of reading past its last rank.
  const row_t rows[] = {
    { { "armor_type=mage", "glyphs=mage_armor", "arcane_meditation=3", "pyromaniac=3" },
      1.7,
      "M equips mage armor" },
    { { "armor_type=mage" }, 0.5, "M equips mage armor" },
    { { "arcane_meditation=1", "pyromaniac=2" }, 0.5, nullptr },
    { { "armor_type=molten", "arcane_meditation=9" }, 0.5, "M equips molten armor" },
  };
  for (const row_t& r : rows)
  {
    mage_fixture_t f(r.options);
    f.capture();
    // combat_begin() puts the armour on, and regen() then works out mana_regen_while_casting from
    // what is worn; reading the field before the regen() call would show the earlier value.
    f.mage->combat_begin();
    f.mage->regen(1.0);
    EXPECT_DOUBLE_EQ(f.mage->mana_regen_while_casting, r.regen_while_casting);
    std::string t = f.trace();
    if (r.line)
      EXPECT_NE(t.find(r.line), std::string::npos) << t;
    else
      EXPECT_EQ(t.find("equips"), std::string::npos) << t;
  }
}

TEST(mage_state, molten_armor_adds_spell_crit_from_spirit)
{
  for (bool glyph : { false, true })
  {
    mage_fixture_t f({ "armor_type=molten", glyph ? "glyphs=molten_armor" : "glyphs=" });
    f.mage->combat_begin();
    action_t* a = f.build("fire_ball");
    a->player_buff();
    // Molten Armor turns 35% of spirit, or 55% with the glyph, into crit rating, and the rating
    // divisor turns that into a chance. With the base 179 spirit that is 62.65 or 98.45 rating.
    double expected = f.mage->spirit() * (glyph ? 0.55 : 0.35) / f.mage->rating.spell_crit;
    EXPECT_NEAR(a->player_crit - f.mage->composite_spell_crit(), expected, 1e-12) << glyph;
  }
}

// ---------------------------------------------------------------------------
// Default action lists
// ---------------------------------------------------------------------------

TEST(mage_default_list, is_built_from_talents_and_primary_tree)
{
  // The part that the six expected lists have in common: flask, food and the intellect buff come
  // before anything cast at the target.
  const std::string head =
    "flask,type=frost_wyrm/food,type=tender_shoveltusk_steak/arcane_brilliance";
  struct row_t
  {
    const char* name;
    std::vector<std::string> options;
    std::string list;
  };
  // Ice Shards decides the fire filler: with Piercing Ice alone the list uses Fireball, with both
  // it uses Frostfire Bolt. Trinkets appear in slot order and before the talents' cooldowns. A
  // mage without a primary tree falls back to Arcane Missiles. The texts are compared whole, so
  // the order of entries counts as much as their presence.
  const row_t rows[] = {
    { "no talents", {}, head + "/counterspell/mirror_image/arcane_missiles/evocation" },
    { "two trinkets with a use effect, before the talents' cooldowns",
      { "trinket1=alpha,use=200sp_20dur_120cd", "trinket2=beta,use=100haste_15dur_90cd",
        "combustion=1" },
      head + "/counterspell/mirror_image/use_item,name=alpha/use_item,name=beta/combustion"
             "/arcane_missiles/evocation" },
    { "fire without ice shards",
      { "empowered_fire=1", "living_bomb=1", "hot_streak=1", "pyroblast=1", "piercing_ice=1" },
      head + "/counterspell/mirror_image/mana_gem,trigger=1000/speed_potion/living_bomb"
             "/pyroblast,hot_streak=1/fire_ball/fire_blast/evocation" },
    { "frostfire",
      { "empowered_fire=1", "piercing_ice=1", "ice_shards=1", "combustion=1" },
      head + "/counterspell/mirror_image/combustion/mana_gem,trigger=1000/speed_potion"
             "/frostfire_bolt/fire_blast/evocation" },
    { "arcane",
      { "arcane_empowerment=1", "focus_magic=1", "arcane_power=1", "presence_of_mind=1",
        "arcane_barrage=1" },
      head + "/focus_magic/counterspell/mirror_image/arcane_power/presence_of_mind,arcane_blast"
             "/mana_gem/evocation/choose_rotation/arcane_blast,max=2"
             "/arcane_blast,max=3,arcane_power=1/arcane_blast,max=3,dps=1"
             "/arcane_missiles,barrage=1/arcane_blast,arcane_power=1/arcane_missiles/mana_potion"
             "/arcane_barrage/fire_blast/evocation" },
    { "frost",
      { icy_veins_talent, "empowered_frost_bolt=1", "water_elemental=1", "cold_snap=1",
        "presence_of_mind=1", "pyroblast=1" },
      head + "/counterspell/mirror_image/icy_veins/presence_of_mind,pyroblast"
             "/mana_gem,trigger=1000/speed_potion/ice_lance,frozen=1,fb_priority=1"
             "/water_elemental/cold_snap/fire_ball,brain_freeze=1/frost_bolt/fire_blast"
             "/evocation" },
  };
  for (const row_t& r : rows)
  {
    std::vector<std::string> options = r.options;
    // Pushed last so that it replaces the fixture's "actions=wait" with an empty text, which is
    // what makes the mage build its default list.
    options.push_back("actions=");
    mage_fixture_t f(options);
    EXPECT_EQ(f.mage->action_list_str, r.list) << r.name;
    EXPECT_EQ(f.mage->action_list_default, 1) << r.name;
  }
}

TEST(mage_default_list, any_actions_text_suppresses_it)
{
  mage_fixture_t f({ "actions=fire_ball" });
  EXPECT_EQ(f.mage->action_list_str, "fire_ball");
  EXPECT_EQ(f.mage->action_list_default, 0);
}

TEST(mage_default_list, arcane_list_has_two_evocations)
{
  // The arcane list names Evocation early, behind the mana gem, and again as the last resort. Both
  // entries must become actions of their own, so the built list is counted and not the text.
  mage_fixture_t f({ "arcane_empowerment=1", "actions=" });
  int evocations = 0;
  for (action_t* a = f.mage->action_list; a; a = a->next)
    evocations += a->name_str == "evocation";
  EXPECT_EQ(evocations, 2);
}

// ---------------------------------------------------------------------------
// Fixed parameters of the spells
// ---------------------------------------------------------------------------

TEST(mage_spell_parameters, talents_glyphs_and_set_bonuses_fold_into_the_spell)
{
  struct row_t
  {
    const char* action;
    // Options of the spell itself, written after its name in an action list; the next field holds
    // options of the mage.
    const char* options;
    std::vector<std::string> mage;
    double action_t::*field;
    double expected;
  };
  // Cost talents multiply: a Fireball with Precision and Frost Channeling costs 620.92 x 0.97 x
  // 0.9 = 542.06, not 13% less. Cooldown talents take their share of the base: Arcane Power's 120
  // s lose 15% for each of two Arcane Flows ranks and become 84 s, and Cold Snap's 600 s lose 10%
  // for each of two ranks and become 480 s. Fire Blast instead loses whole seconds, from 8 to 7
  // for two ranks.
  const row_t rows[] = {
    // casts and coefficients
    { "fire_ball", "", { "improved_fire_ball=5" }, &action_t::base_execute_time, 3.0 },
    { "frost_bolt", "", { "improved_frost_bolt=5" }, &action_t::base_execute_time, 2.5 },
    { "frost_bolt",
      "",
      { "empowered_frost_bolt=2" },
      &action_t::direct_power_mod,
      0.8142857142857142 + 0.1 },
    { "arcane_blast",
      "",
      { "arcane_empowerment=3" },
      &action_t::direct_power_mod,
      2.5 / 3.5 + 0.09 },
    { "fire_ball", "", { "empowered_fire=5" }, &action_t::direct_power_mod, 1.25 },
    { "pyroblast", "", { "pyroblast=1" }, &action_t::base_execute_time, 5.0 },
    { "pyroblast", "", { "pyroblast=1" }, &action_t::tick_power_mod, 0.05 },
    { "living_bomb", "", { "living_bomb=1" }, &action_t::tick_power_mod, 0.2 },
    { "scorch", "", {}, &action_t::base_execute_time, 1.5 },
    { "ice_lance", "", {}, &action_t::direct_power_mod, 1.0 / 7 },
    // cooldowns and global cooldowns
    { "fire_blast", "", { "improved_fire_blast=2" }, &action_t::cooldown, 7 },
    { "arcane_power", "", { "arcane_power=1", "arcane_flows=2" }, &action_t::cooldown, 84 },
    { "arcane_power", "", { "arcane_power=1" }, &action_t::trigger_gcd, 0 },
    { "presence_of_mind",
      "arcane_blast",
      { "presence_of_mind=1", "tier4_4pc=1" },
      &action_t::cooldown,
      96 },
    { "evocation", "", { "arcane_flows=2" }, &action_t::cooldown, 120 },
    { "icy_veins", "", { icy_veins_talent, "ice_floes=3" }, &action_t::cooldown, 144 },
    { "icy_veins", "", { icy_veins_talent }, &action_t::trigger_gcd, 0 },
    { "cold_snap", "", { "cold_snap=1", "cold_as_ice=2" }, &action_t::cooldown, 480 },
    { "water_elemental",
      "",
      { "water_elemental=1", "glyphs=water_elemental", "cold_as_ice=2" },
      &action_t::cooldown,
      120 },
    { "combustion", "", { "combustion=1" }, &action_t::cooldown, 180 },
    { "counterspell", "", {}, &action_t::cooldown, 24 },
    { "mirror_image", "", {}, &action_t::trigger_gcd, 0 },
    { "mana_gem", "", {}, &action_t::cooldown, 120 },
    // costs: a fraction of the level's base mana, then the talent factors
    { "fire_ball", "", {}, &action_t::base_cost, 0.19 * BASE_MANA },
    { "fire_ball",
      "",
      { "precision=3", "frost_channeling=3" },
      &action_t::base_cost,
      0.19 * BASE_MANA * 0.97 * 0.9 },
    { "arcane_blast",
      "",
      { "arcane_focus=3", "precision=1", "frost_channeling=1" },
      &action_t::base_cost,
      0.08 * BASE_MANA * 0.99 * 0.97 * 0.96 },
    { "arcane_missiles", "", {}, &action_t::base_cost, 0.31 * BASE_MANA },
    { "slow", "", { "slow=1" }, &action_t::base_cost, 0.12 * BASE_MANA },
    { "counterspell", "", {}, &action_t::base_cost, 0.09 * BASE_MANA },
    { "mirror_image", "", { "frost_channeling=3" }, &action_t::base_cost, 0.1 * BASE_MANA * 0.9 },
    { "water_elemental", "", { "water_elemental=1" }, &action_t::base_cost, 0.16 * BASE_MANA },
    { "icy_veins", "", { icy_veins_talent }, &action_t::base_cost, 200 },
    // hit, crit and damage terms
    { "fire_ball", "", { "precision=3" }, &action_t::base_hit, 0.03 },
    { "arcane_barrage", "", { "arcane_barrage=1", "arcane_focus=2" }, &action_t::base_hit, 0.02 },
    { "fire_ball",
      "",
      { "critical_mass=3", "pyromaniac=3", "improved_scorch=3" },
      &action_t::base_crit,
      0.06 + 0.03 + 0.03 },
    { "frost_bolt",
      "",
      { "ice_shards=3", "spell_power=2", "burnout=5" },
      &action_t::base_crit_bonus_multiplier,
      3.0 },
    { "fire_ball", "", { "tier7_4pc=1" }, &action_t::base_crit_bonus_multiplier, 1.05 },
    { "fire_ball", "", { "fire_power=5", "tier6_4pc=1" }, &action_t::base_multiplier, 1.1 * 1.05 },
    { "arcane_blast",
      "",
      { "spell_impact=3", "tier5_2pc=1" },
      &action_t::base_multiplier,
      1.06 * 1.05 },
    { "ice_lance",
      "",
      { "piercing_ice=3", "spell_impact=3" },
      &action_t::base_multiplier,
      1.06 * 1.06 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(std::string(r.action) + "," + r.options);
    mage_fixture_t f(r.mage);
    action_t* a = f.build(r.action, r.options);
    // Asserted so that a spell that could not be built ends the test here and is not dereferenced
    // below.
    ASSERT_NE(a, nullptr);
    // A tolerance is needed because the expected products may be multiplied in another order than
    // in the spell, which can change the last bits.
    EXPECT_NEAR(a->*r.field, r.expected, 1e-9);
  }
}

TEST(mage_spell_parameters, arcane_blast_costs_less_from_patch_3_2_0)
{
  // The patch is a simulation option and goes in the second list. The 12% cut applies to the
  // spell's base cost: 261.44 becomes 230.07.
  mage_fixture_t f({}, { "patch=3.2.0" });
  EXPECT_NEAR(f.build("arcane_blast")->base_cost, 0.08 * BASE_MANA * 0.88, 1e-9);
}

// Ranks beyond a talent's last make no cost or cooldown negative.
TEST(mage_spell_parameters, excess_talent_ranks_stop_costs_and_cooldowns_at_zero)
{
  struct row_t
  {
    const char* action;
    std::vector<std::string> mage;
    double action_t::*field;
  };
  // Without a floor these ranks would pass zero. Ten ranks of Arcane Flows at 15% would turn 120 s
  // into -60 s, five would take 300 s off Evocation's 240 s, and 200 ranks of Precision would make
  // the cost factor -1. A negative cost would hand out mana.
  const row_t rows[] = {
    { "arcane_power", { "arcane_power=1", "arcane_flows=10" }, &action_t::cooldown },
    { "presence_of_mind", { "presence_of_mind=1", "arcane_flows=10" }, &action_t::cooldown },
    { "evocation", { "arcane_flows=5" }, &action_t::cooldown },
    { "icy_veins", { icy_veins_talent, "ice_floes=20" }, &action_t::cooldown },
    { "cold_snap", { "cold_snap=1", "cold_as_ice=11" }, &action_t::cooldown },
    { "water_elemental", { "water_elemental=1", "cold_as_ice=11" }, &action_t::cooldown },
    { "fire_blast", { "improved_fire_blast=20" }, &action_t::cooldown },
    { "fire_ball", { "precision=200" }, &action_t::base_cost },
    { "frost_bolt", { "frost_channeling=9", "precision=101" }, &action_t::base_cost },
    { "arcane_blast", { "arcane_focus=150" }, &action_t::base_cost },
    { "mirror_image", { "frost_channeling=40" }, &action_t::base_cost },
  };
  for (const row_t& r : rows)
  {
    mage_fixture_t f(r.mage);
    // Presence of Mind needs a spell to couple with, so it is given one. Making a std::string of
    // one side compares the text; two bare C strings would compare addresses.
    action_t* a = f.build(r.action, r.action == std::string("presence_of_mind") ? "fire_ball" : "");
    ASSERT_NE(a, nullptr);
    // An exact comparison is right here, because a value stopped at the floor is zero and not
    // merely close to it. cost() is checked as well, since it applies its own factors on top of
    // base_cost.
    EXPECT_EQ(a->*r.field, 0.0) << r.action;
    EXPECT_GE(a->cost(), 0.0) << r.action;
  }
}

// ---------------------------------------------------------------------------
// Damage worked out from the rank tables
// ---------------------------------------------------------------------------

// No spell power and no modifiers: the rank's midpoint, half again on a
// crit, less 2% per level the target stands above the mage.
TEST(mage_damage, a_lone_spell_deals_the_rank_midpoint_less_the_level_floor)
{
  struct row_t
  {
    const char* action;
    int target_level;
    bool crit;
    double damage;
  };
  // Three levels above the mage take 6% off, so a Fireball deals 1010 x 0.94 = 949.4, and two
  // levels take 4% off Ice Lance's 238, which leaves 228.48. A crit multiplies the midpoint by
  // 1.5.
  const row_t rows[] = {
    { "fire_ball", 80, false, 1010 },        { "fire_ball", 80, true, 1515 },
    { "fire_ball", 83, false, 1010 * 0.94 }, { "frost_bolt", 80, false, 830 },
    { "arcane_blast", 80, false, 1281 },     { "ice_lance", 82, false, 238 * 0.96 },
    { "scorch", 80, true, 410 * 1.5 },       { "fire_blast", 80, false, 1010 },
    { "arcane_barrage", 80, false, 1040 },   { "frostfire_bolt", 80, false, 780 },
  };
  for (const row_t& r : rows)
  {
    mage_fixture_t f({ "arcane_barrage=1" }, { "target_level=" + std::to_string(r.target_level) });
    f.crit(r.crit);
    // The damage can be read right after execute(): the spell resolves at once, without waiting
    // for the clock.
    action_t* a = f.build(r.action);
    a->execute();
    EXPECT_NEAR(a->direct_dmg, r.damage, 1e-9) << r.action << " " << r.target_level;
    EXPECT_EQ(a->result, r.crit ? RESULT_CRIT : RESULT_HIT);
  }
}

// Torment the Weak against a frozen, slowed, snared or thunder-clapped
// target (only Arcane Blast, Barrage, the missiles, Fireball, Frostfire Bolt
// and Frostbolt); Molten Fury below 35% health; Playing with Fire always.
TEST(mage_damage, conditional_talents_raise_damage_when_their_condition_holds)
{
  struct row_t
  {
    const char* action;
    const char* talent;
    // Pointer to the debuff that the row sets on the target; null means that no debuff is set.
    int target_t::debuff_t::*debuff;
    double health, damage;
  };
  typedef target_t::debuff_t D;
  // Torment the Weak gives 4% per rank, so three ranks make 1.12 and two make 1.08. Ice Lance and
  // Scorch are cast at a slowed target and must gain nothing. The Molten Fury rows stand on both
  // sides of the limit: 34% health gets the bonus, exactly 35% does not.
  const row_t rows[] = {
    { "frost_bolt", "torment_the_weak=3", &D::slow, 100, 830 * 1.12 },
    { "fire_ball", "torment_the_weak=3", &D::snare, 100, 1010 * 1.12 },
    { "frostfire_bolt", "torment_the_weak=3", &D::thunder_clap, 100, 780 * 1.12 },
    { "arcane_blast", "torment_the_weak=2", &D::slow, 100, 1281 * 1.08 },
    { "arcane_barrage", "torment_the_weak=2", &D::slow, 100, 1040 * 1.08 },
    { "frost_bolt", "torment_the_weak=3", nullptr, 100, 830 },
    { "ice_lance", "torment_the_weak=3", &D::slow, 100, 238 },
    { "scorch", "torment_the_weak=3", &D::slow, 100, 410 },
    { "fire_ball", "molten_fury=2", nullptr, 34, 1010 * 1.12 },
    { "fire_ball", "molten_fury=2", nullptr, 35, 1010 },
    { "frost_bolt", "playing_with_fire=3", nullptr, 100, 830 * 1.03 },
  };
  for (const row_t& r : rows)
  {
    mage_fixture_t f({ r.talent, "arcane_barrage=1" });
    target_t* t = f.sim.target;
    // The check is needed because applying a null member pointer is undefined behaviour.
    if (r.debuff)
      t->debuffs.*r.debuff = 1;
    // With an initial health of 100 the row's current health reads directly as a percentage.
    t->initial_health = 100;
    t->current_health = r.health;
    action_t* a = f.build(r.action);
    a->execute();
    EXPECT_NEAR(a->direct_dmg, r.damage, 1e-9) << r.action << " " << r.talent;
  }
}

TEST(mage_damage, water_bolt_and_mirror_spells_use_their_fixed_ranges)
{
  mage_fixture_t f;
  // The pet can be found without a summon: both pets exist from the moment the mage is created and
  // merely sleep until they are called.
  pet_t* elemental = f.mage->find_pet("water_elemental");
  action_t* bolt = elemental->find_action("water_bolt");
  ASSERT_NE(bolt, nullptr);
  EXPECT_DOUBLE_EQ(bolt->base_dd_min, 601);
  EXPECT_DOUBLE_EQ(bolt->base_dd_max, 673);
  EXPECT_DOUBLE_EQ(bolt->base_execute_time, 2.5);

  pet_t* images = f.mage->find_pet("mirror_image");
  // The images' spells are prepared in advance as background actions: three images with twelve
  // spells each make 36, of which four per image are blasts and eight are bolts, so 12 and 24.
  int bolts = 0, blasts = 0;
  for (action_t* a = images->action_list; a; a = a->next)
  {
    EXPECT_TRUE(a->background);
    bolts += a->name_str == "mirror_bolt";
    blasts += a->name_str == "mirror_blast";
  }
  EXPECT_EQ(bolts, 24);
  EXPECT_EQ(blasts, 12);
  for (pet_t* pet : { elemental, images })
  {
    EXPECT_DOUBLE_EQ(pet->attribute_base[ATTR_STRENGTH], 145);
    EXPECT_DOUBLE_EQ(pet->attribute_base[ATTR_AGILITY], 38);
    EXPECT_DOUBLE_EQ(pet->attribute_base[ATTR_STAMINA], 190);
    EXPECT_DOUBLE_EQ(pet->attribute_base[ATTR_INTELLECT], 133);
    EXPECT_DOUBLE_EQ(pet->health_per_stamina, 7.5);
    EXPECT_DOUBLE_EQ(pet->mana_per_intellect, 5.0);
  }
}

// Each image casts with a third of the mage's spell power of its school.
TEST(mage_damage, image_spells_take_a_third_of_the_mage_spell_power)
{
  mage_fixture_t f;
  // The two schools get different values so that a mix-up shows: a frost bolt must get 300 / 3 =
  // 100 and a fire blast 150 / 3 = 50.
  f.mage->spell_power[SCHOOL_FROST] = 300;
  f.mage->spell_power[SCHOOL_FIRE] = 150;
  pet_t* images = f.mage->find_pet("mirror_image");
  for (action_t* a = images->action_list; a; a = a->next)
  {
    a->player_buff();
    double expected = a->school == SCHOOL_FROST ? 100 : 50;
    // Subtracting the pet's own spell power leaves the mage's share, so the check holds whatever
    // the images have themselves.
    EXPECT_DOUBLE_EQ(a->player_spell_power - images->composite_spell_power(a->school), expected);
  }
}

// ---------------------------------------------------------------------------
// Arcane: the Arcane Blast stack, Arcane Barrage, Missiles, Power, Presence
// of Mind, Slow, Clearcasting
// ---------------------------------------------------------------------------

TEST(mage_arcane, arcane_blast_stacks_raise_damage_and_cost_up_to_three)
{
  for (bool glyph : { false, true })
  {
    mage_fixture_t f({ glyph ? "glyphs=arcane_blast" : "glyphs=" });
    action_t* blast = f.build("arcane_blast");
    double step = glyph ? 0.18 : 0.15;
    // The stack count before each of five casts; the fourth and fifth both start from three, which
    // shows the cap. A cast pays and deals by the stacks that were there before it and adds its
    // own afterwards: at three stacks the cost is 261.44 x 7 = 1830.08 and the damage 1281 x 1.45,
    // or 1281 x 1.54 with the glyph.
    const int stacks_before[] = { 0, 1, 2, 3, 3 };
    for (int stacks : stacks_before)
    {
      EXPECT_NEAR(blast->cost(), 0.08 * BASE_MANA * (1 + 2 * stacks), 1e-9) << stacks;
      blast->execute();
      EXPECT_NEAR(blast->direct_dmg, 1281 * (1 + step * stacks), 1e-9) << stacks;
    }
  }
}

TEST(mage_arcane, arcane_blast_stack_lasts_ten_seconds_after_the_last_cast)
{
  mage_fixture_t f;
  f.capture();
  action_t* blast = f.build("arcane_blast");
  blast->execute();
  // The first cast at 0 would run out at 10. Recasting at 9.9 moves the end to 19.9, so two stacks
  // still count at 19.8, five times the base cost, and none at 19.95. The old end must be
  // cancelled and not left to fire at 10 s.
  f.run_until(9.9);
  blast->execute();  // restarts the 10 s
  f.run_until(19.8);
  EXPECT_NEAR(blast->cost(), 0.08 * BASE_MANA * 5, 1e-9);
  f.run_until(19.95);
  EXPECT_NEAR(blast->cost(), 0.08 * BASE_MANA, 1e-9);
  std::string t = f.trace();
  // Two casts give one gain line, because adding to a running stack is not a new gain.
  EXPECT_EQ(count_of(t, "M gains Arcane Blast\n"), 1) << t;
  EXPECT_EQ(count_of(t, "M loses Arcane Blast\n"), 1) << t;
}

TEST(mage_arcane, arcane_blast_max_blocks_at_that_many_stacks)
{
  mage_fixture_t f;
  action_t* capped = f.build("arcane_blast", "max=2");
  action_t* open = f.build("arcane_blast");
  const bool ready_at[] = { true, true, false, false };
  for (int stacks = 0; stacks < 4; stacks++)
  {
    EXPECT_EQ(capped->ready(), ready_at[stacks]) << stacks;
    EXPECT_TRUE(open->ready()) << stacks;
    // Refilled before every cast: the cost grows to seven times the base, and a mage short of mana
    // could be unready for a reason that has nothing to do with "max".
    f.mage->resource_current[RESOURCE_MANA] = MAX_MANA;
    open->execute();
  }
}

TEST(mage_arcane, arcane_barrage_clears_the_stack_even_when_it_misses)
{
  mage_fixture_t f({ "arcane_barrage=1" });
  action_t* blast = f.build("arcane_blast");
  action_t* barrage = f.build("arcane_barrage");
  for (int i = 0; i < 3; i++)
    blast->execute();
  // a hit with three stacks still gets their bonus itself
  barrage->execute();
  // Three stacks at 15% give 1040 x 1.45 = 1508, so the stack must be cleared after the damage is
  // worked out and not before.
  EXPECT_NEAR(barrage->direct_dmg, 1040 * 1.45, 1e-9);
  EXPECT_NEAR(blast->cost(), 0.08 * BASE_MANA, 1e-9);

  // Builds a fresh stack while spells still land. Only then is the mage made to miss, so that
  // there is something for the missed barrage to clear.
  blast->execute();
  f.land(false);
  f.run_until(3.0);
  barrage->execute();
  EXPECT_EQ(barrage->result, RESULT_MISS);
  EXPECT_NEAR(blast->cost(), 0.08 * BASE_MANA, 1e-9);
}

TEST(mage_arcane, missiles_fire_five_missiles_booked_as_ticks_of_one_record)
{
  struct row_t
  {
    bool barrage;
    double tick_time;
  };
  for (const row_t& r : { row_t { false, 1.0 }, row_t { true, 0.5 } })
  {
    // 25 ranks make the Missile Barrage proc certain. In the first case no Arcane Blast is cast,
    // so the buff must stay away however high the rank is.
    mage_fixture_t f({ "missile_barrage=25" });
    f.capture();
    f.run_until(1.0);
    action_t* blast = f.build("arcane_blast");
    action_t* missiles = f.build("arcane_missiles");
    if (r.barrage)
      blast->execute();  // Missile Barrage, and a stack that the channel clears
    missiles->execute();
    EXPECT_DOUBLE_EQ(missiles->tick_time(), r.tick_time);
    // Runs just past the fifth missile: at 1 s apart that is 6.01, and at the halved 0.5 s it is
    // 3.51.
    f.run_until(1.0 + 5 * r.tick_time + 0.01);
    stats_t* s = f.mage->get_stats("arcane_missiles");
    EXPECT_EQ(s->num_executes, 1);
    EXPECT_EQ(s->num_ticks, 5);
    // Five missiles of 360 make 1800. In the second case the one Arcane Blast stack adds 15%, for
    // 2070, so it must last until the final missile has landed and be cleared after that.
    EXPECT_NEAR(s->total_dmg, 5 * 360 * (r.barrage ? 1.15 : 1.0), 1e-6);
    EXPECT_NEAR(blast->cost(), 0.08 * BASE_MANA, 1e-9) << "the channel's end clears the stack";
    std::string t = f.trace();
    EXPECT_EQ(count_of(t, "M loses Missile Barrage"), r.barrage ? 1 : 0) << t;
    EXPECT_EQ(count_of(t, "M performs arcane_missiles"), 1) << t;
  }
}

TEST(mage_arcane, missiles_on_barrage_wait_for_the_reaction_time)
{
  mage_fixture_t f({ "missile_barrage=25" });
  action_t* blast = f.build("arcane_blast");
  action_t* on_barrage = f.build("arcane_missiles", "barrage=1");
  EXPECT_FALSE(on_barrage->ready());
  f.run_until(1.0);
  blast->execute();
  // The buff came at 1.0 and the reaction time is 0.5 s. The wait must be exceeded: exactly 0.5 s
  // later is still too soon, 0.51 s later is enough.
  f.run_until(1.5);
  EXPECT_FALSE(on_barrage->ready());
  f.run_until(1.51);
  EXPECT_TRUE(on_barrage->ready());
}

// Clearcasting makes the next spell free and books what it saved, without
// Arcane Power's surcharge; a missile costs nothing and keeps it.
TEST(mage_arcane, clearcasting_frees_the_next_spell_and_books_the_saving)
{
  // 50 ranks make the proc certain, so the Fireball that lands is sure to give Clearcasting and so
  // is the Arcane Blast after it.
  mage_fixture_t f({ "arcane_concentration=50", "arcane_power=1" });
  action_t* power = f.build("arcane_power");
  action_t* blast = f.build("arcane_blast");
  action_t* fire_ball = f.build("fire_ball");
  f.run_until(1.0);
  power->execute();
  // Arcane Power raises costs by 20%, from 620.92 to 745.104. This gives the saving booked below
  // something to differ from.
  EXPECT_NEAR(fire_ball->cost(), 0.19 * BASE_MANA * 1.2, 1e-9);
  fire_ball->execute();  // lands: Clearcasting
  EXPECT_EQ(blast->cost(), 0);
  double mana = f.mana();
  blast->execute();
  EXPECT_DOUBLE_EQ(f.mana(), mana);
  // The book shows the plain 261.44 and not 313.73, which is what the spell would have cost under
  // Arcane Power.
  EXPECT_NEAR(f.mage->get_gain("clearcasting")->actual, 0.08 * BASE_MANA, 1e-9);
  // Two procs: one from the Fireball, used up by the Arcane Blast, and one from that blast itself.
  // The old buff must be spent before the new one is granted, or the second would be lost.
  EXPECT_EQ(f.mage->get_proc("clearcasting")->count, 2);
  EXPECT_EQ(blast->cost(), 0) << "the landed blast gave a fresh Clearcasting";
}

// Arcane Flows ranks beyond the talent's bring the cooldown to 0; without a
// global cooldown it would be recast at one instant without end.
TEST(mage_arcane, arcane_power_without_a_cooldown_waits_for_its_buff_to_end)
{
  mage_fixture_t f({ "arcane_power=1", "arcane_flows=7" });
  action_t* power = f.build("arcane_power");
  // Seven ranks at 15% pass 100%, and the cooldown stops at 0. What holds the spell back is then
  // the running buff alone, for its 15 s.
  EXPECT_EQ(power->cooldown, 0);
  EXPECT_TRUE(power->ready());
  power->execute();
  EXPECT_FALSE(power->ready());
  f.run_until(15.01);
  EXPECT_TRUE(power->ready());
}

TEST(mage_arcane, arcane_power_lasts_fifteen_or_eighteen_seconds)
{
  for (bool glyph : { false, true })
  {
    mage_fixture_t f({ "arcane_power=1", glyph ? "glyphs=arcane_power" : "glyphs=" });
    action_t* power = f.build("arcane_power");
    action_t* fire_ball = f.build("fire_ball");
    power->execute();
    fire_ball->execute();
    EXPECT_NEAR(fire_ball->direct_dmg, 1010 * 1.2, 1e-9);
    // The cooldown counts from the cast at 0 and not from the end of the buff, so the glyph's
    // three extra seconds do not move it.
    EXPECT_DOUBLE_EQ(power->cooldown_ready, 120);
    double end = glyph ? 18 : 15;
    f.run_until(end - 0.01);
    EXPECT_NEAR(fire_ball->cost(), 0.19 * BASE_MANA * 1.2, 1e-9);
    f.run_until(end + 0.01);
    EXPECT_NEAR(fire_ball->cost(), 0.19 * BASE_MANA, 1e-9);
  }
}

TEST(mage_arcane, presence_of_mind_lands_the_coupled_spell_at_once_with_potency)
{
  mage_fixture_t f({ "presence_of_mind=1", "arcane_potency=1" });
  f.capture();
  f.crit(false);
  // The text after the name is the coupled spell. Presence of Mind builds its own copy of it as a
  // background action with no cast time, and that copy is the one find_action() returns here.
  action_t* pom = f.build("presence_of_mind", "arcane_blast");
  action_t* blast = f.mage->find_action("arcane_blast");
  ASSERT_NE(blast, nullptr);
  EXPECT_TRUE(blast->background);
  EXPECT_EQ(blast->base_execute_time, 0);
  EXPECT_TRUE(pom->ready());
  pom->execute();
  // player_crit was worked out while Arcane Potency was up and keeps that value after the buff is
  // gone, so it can still be read after the cast.
  EXPECT_NEAR(blast->player_crit - f.mage->composite_spell_crit(), 0.15, 1e-12);
  // The coupled spell is a background action but is recorded as the mage's last foreground action,
  // as if the mage had cast it.
  EXPECT_EQ(f.mage->last_foreground_action, blast);
  EXPECT_DOUBLE_EQ(pom->cooldown_ready, 120);
  std::string t = f.trace();
  const char* order[] = { "M performs presence_of_mind", "M gains Presence of Mind",
                          "M gains Arcane Potency",      "M performs arcane_blast",
                          "M loses Arcane Potency",      "M loses Presence of Mind" };
  // Each line is searched for from where the one before it was found, which checks the order and
  // not just the presence: both buffs must be gained before the blast is performed and lost after
  // it.
  size_t at = 0;
  for (const char* line : order)
  {
    size_t next = t.find(line, at);
    ASSERT_NE(next, std::string::npos) << line << "\n" << t;
    at = next;
  }
}

TEST(mage_arcane, presence_of_mind_is_ready_only_with_its_coupled_spell)
{
  mage_fixture_t f({ "presence_of_mind=1", "pyroblast=1", "hot_streak=3" });
  // Text after the coupled spell's name goes on to that spell as its options. Its own condition
  // then decides, so the cooldown is not wasted on a Pyroblast that could not use it.
  action_t* pom = f.build("presence_of_mind", "pyroblast,hot_streak=1");
  EXPECT_FALSE(pom->ready()) << "no Hot Streak for the coupled pyroblast";
}

TEST(mage_arcane, slow_waits_for_an_unhindered_target)
{
  mage_fixture_t f({ "slow=1" });
  action_t* slow = f.build("slow");
  target_t* t = f.sim.target;
  EXPECT_TRUE(slow->ready());
  // These two debuffs are plain flags and share a loop. The freeze is tested apart because it is a
  // double that holds the time at which the target froze, with 0 meaning not frozen.
  for (int target_t::debuff_t::*d :
       { &target_t::debuff_t::thunder_clap, &target_t::debuff_t::snare })
  {
    t->debuffs.*d = 1;
    EXPECT_FALSE(slow->ready());
    t->debuffs.*d = 0;
  }
  t->debuffs.frozen = 0.5;
  EXPECT_FALSE(slow->ready());
  t->debuffs.frozen = 0;

  // Slow counts as a hindrance itself, so the spell stays unready until its own debuff ends after
  // 15 s.
  slow->execute();
  EXPECT_EQ(t->debuffs.slow, 1);
  EXPECT_FALSE(slow->ready());
  f.run_until(15.01);
  EXPECT_EQ(t->debuffs.slow, 0);
  EXPECT_TRUE(slow->ready());
}

// ---------------------------------------------------------------------------
// Fire: Ignite, Hot Streak, Pyroblast, Brain Freeze on Fireball, Living Bomb,
// Scorch, Combustion
// ---------------------------------------------------------------------------

// A 1515 crit with two ranks ignites for 242.4 over two ticks; a second crit
// after one tick rolls the 121.2 left into the new ignite.
TEST(mage_fire, ignite_ticks_its_share_and_defers_what_is_left)
{
  mage_fixture_t f({ "ignite=2" });
  f.crit(true);
  action_t* fire_ball = f.build("fire_ball");
  fire_ball->execute();
  action_t* ignite = f.mage->find_action("ignite");
  ASSERT_NE(ignite, nullptr);
  EXPECT_TRUE(ignite->background);
  // Two ranks burn 16% of the crit: 1515 x 0.16 = 242.4, spread over two ticks of 121.2.
  EXPECT_NEAR(ignite->base_td, 121.2, 1e-9);

  f.run_until(3.0);
  stats_t* s = f.mage->get_stats("ignite");
  EXPECT_EQ(s->num_ticks, 1);
  fire_ball->execute();
  EXPECT_EQ(f.mage->get_proc("deferred_ignite")->count, 1);
  EXPECT_NEAR(ignite->base_td, (242.4 + 121.2) * 0.5, 1e-9);
  // The second crit at 3 s starts the two ticks anew, at 5 s and 7 s. The tick that was due at 4 s
  // must not fire as well, or its damage would be dealt twice: once by itself and once within the
  // new ignite.
  f.run_until(4.99);
  EXPECT_EQ(s->num_ticks, 1) << "the new ignite ticks 2 s after the second crit";
  f.run_until(7.01);
  EXPECT_EQ(s->num_ticks, 3);
  // 121.2 + 363.6 = 484.8, which is exactly two ignites of 242.4: rolling the remainder over
  // neither loses nor adds damage.
  EXPECT_NEAR(s->total_dmg, 121.2 + 2 * 181.8, 1e-6);
}

// The ignite takes no modifier: a vulnerable target takes its plain ticks.
TEST(mage_fire, ignite_ticks_ignore_player_and_target_modifiers)
{
  mage_fixture_t f({ "ignite=5", "playing_with_fire=3" }, { "target_level=83" });
  f.crit(true);
  action_t* fire_ball = f.build("fire_ball");
  fire_ball->execute();
  // Five ranks burn 40%. The crit's damage already contains Playing with Fire and the reduction
  // for the target's level, so applying either again to a tick would count it twice.
  double per_tick = 0.4 * fire_ball->direct_dmg * 0.5;
  // Made vulnerable after the Fireball has landed, so that the ticks at 2 s and 4 s are all that
  // it could affect.
  f.sim.target->vulnerable = 1;
  f.run_until(4.01);
  stats_t* s = f.mage->get_stats("ignite");
  EXPECT_EQ(s->num_ticks, 2);
  EXPECT_NEAR(s->total_dmg, 2 * per_tick, 1e-6);
  EXPECT_EQ(s->tick_results[RESULT_CRIT].count, 0);
}

TEST(mage_fire, merged_ignite_is_booked_as_a_tick_of_the_critting_spell)
{
  mage_fixture_t f({ "ignite=2" }, { "merge_ignite=1" });
  f.crit(true);
  action_t* fire_ball = f.build("fire_ball");
  fire_ball->execute();
  EXPECT_EQ(fire_ball->result, RESULT_CRIT);
  EXPECT_EQ(f.mage->find_action("ignite"), nullptr);
  stats_t* s = f.mage->get_stats("fire_ball");
  EXPECT_EQ(s->num_ticks, 1);
  // With merging, the full 242.4 is booked at once as one tick of fire_ball, 1757.4 in total, and
  // no separate ignite action is made.
  EXPECT_NEAR(s->total_dmg, 1515 + 242.4, 1e-6);
}

TEST(mage_fire, empowered_fire_returns_mana_with_ignite_ticks_from_3_2_0)
{
  for (const char* patch : { "patch=3.1.3", "patch=3.2.0" })
  {
    mage_fixture_t f({ "ignite=1", "empowered_fire=3" }, { patch });
    f.crit(true);
    f.build("fire_ball")->execute();
    f.run_until(4.01);
    // Two ignite ticks return 1% of base mana each, 65.36 in total, from patch 3.2.0 on. Under
    // 3.1.3 the same fight returns nothing.
    double expected = std::string(patch) == "patch=3.2.0" ? 2 * 0.01 * BASE_MANA : 0;
    EXPECT_NEAR(f.mage->get_gain("empowered_fire")->actual, expected, 1e-9) << patch;
  }
}

TEST(mage_fire, hot_streak_needs_two_crits_in_a_row)
{
  struct row_t
  {
    std::vector<bool> crits;
    int streaks;
  };
  // A landed spell that does not crit breaks the pair: crit, hit, crit gives no streak. Four crits
  // in a row still show a single gain, because the second pair finds the buff already up.
  const row_t rows[] = {
    { { true, true }, 1 },
    { { true, false, true }, 0 },
    { { true, true, true, true }, 1 },  // the second pair only extends it
    { { false, true, true, false }, 1 },
  };
  for (const row_t& r : rows)
  {
    mage_fixture_t f({ "hot_streak=3" });
    f.capture();
    action_t* fire_ball = f.build("fire_ball");
    for (bool c : r.crits)
    {
      f.crit(c);
      fire_ball->execute();
    }
    EXPECT_EQ(count_of(f.trace(), "M gains Hot Streak"), r.streaks) << r.crits.size();
  }
}

TEST(mage_fire, smoothed_hot_streak_rolls_every_landed_spell_afresh)
{
  // With "smooth_rng" the streak counts a crit of its own roll on the global
  // stream, whatever the smoothed result: a crit that this roll denies counts
  // as no crit, as a hit that it grants counts as one.
  struct row_t
  {
    // The spell's own, smoothed outcome, forced through its crit chance; the answers below it are
    // the fresh rolls that decide the streak.
    bool crits;
    std::vector<bool> global;
    int streaks;
  } rows[] = {
    { true, { false, false }, 0 },
    { true, { true, true }, 1 },
    { false, { true, true }, 1 },
    { false, { false, true }, 0 },
  };
  for (const row_t& row : rows)
  {
    mage_fixture_t f({ "hot_streak=3" }, { "smooth_rng=1", "deterministic_roll=1" });
    f.capture();
    action_t* fire_ball = f.build("fire_ball");
    f.crit(row.crits);
    // the global stream's rolls are answered; its other draws go on as usual
    struct answered_rolls_t : public answering_rng_t
    {
      // The simulation's usual generator, borrowed so that draws other than yes-or-no rolls go on
      // from the real stream.
      rng_t* draws;
      answered_rolls_t(std::vector<bool> answers, rng_t* draws)
        : answering_rng_t(std::move(answers)), draws(draws)
      {
      }
      double real() override { return draws->real(); }
    };
    rng_t* global = f.sim.rng;
    // Put in place of the simulation's generator for the two casts only. It is a local that is
    // destroyed before the fixture, so the real generator must be back in place first, or the
    // simulation would be left with a dangling pointer.
    answered_rolls_t rolls(row.global, global);
    f.sim.rng = &rolls;
    fire_ball->execute();
    fire_ball->execute();
    f.sim.rng = global;
    EXPECT_EQ(fire_ball->result, row.crits ? RESULT_CRIT : RESULT_HIT);
    EXPECT_EQ(count_of(f.trace(), "M gains Hot Streak"), row.streaks) << row.crits;
    // A count of two shows that the streak took one roll per spell from the global stream. Another
    // count would mean that some other roll had used up an answer, and the rows would no longer
    // test what they say.
    EXPECT_EQ(rolls.given, 2u) << "one fresh roll for each landed spell";
  }
}

TEST(mage_fire, pyroblast_is_instant_under_hot_streak_and_uses_it)
{
  mage_fixture_t f({ "hot_streak=3", "pyroblast=1" });
  f.capture();
  f.crit(true);
  action_t* fire_ball = f.build("fire_ball");
  action_t* on_streak = f.build("pyroblast", "hot_streak=1");
  // Without the buff the switch does not change the cast time; it only makes the spell wait for
  // the buff.
  EXPECT_DOUBLE_EQ(on_streak->execute_time(), 5.0);
  f.run_until(1.0);
  // The second of the two crits grants the buff, at 1.0 s. The cast time drops at once, but the
  // action holds back until more than 0.5 s have passed.
  fire_ball->execute();
  fire_ball->execute();
  EXPECT_DOUBLE_EQ(on_streak->execute_time(), 0);
  EXPECT_FALSE(on_streak->ready()) << "not within the reaction time";
  f.run_until(1.5);
  EXPECT_FALSE(on_streak->ready()) << "up for exactly the reaction time is not long enough";
  f.run_until(1.6);
  EXPECT_TRUE(on_streak->ready());
  // Crits are turned off so that the Pyroblast cannot count towards a new streak, which would blur
  // the check that it used the old one.
  f.crit(false);
  on_streak->execute();
  EXPECT_EQ(f.mage->get_proc("hot_streak_pyroblast")->count, 1);
  EXPECT_EQ(on_streak->duration_ready, 0) << "its ticks hold back no later hot-streak cast";
  EXPECT_DOUBLE_EQ(on_streak->execute_time(), 5.0);
  EXPECT_NE(f.trace().find("M loses Hot Streak"), std::string::npos);
}

TEST(mage_fire, a_pyroblast_recast_over_its_own_ticks_crits_as_rolled)
{
  mage_fixture_t f({ "ignite=2", "pyroblast=1" });
  f.crit(true);
  action_t* pyroblast = f.build("pyroblast");
  f.run_until(1.0);
  pyroblast->execute();
  // The recast must come while the first cast's ticks still run, because that is the state under
  // test: a running effect must not replace the result that the new cast rolled.
  ASSERT_TRUE(pyroblast->ticking);
  f.run_until(2.0);
  pyroblast->execute();
  EXPECT_EQ(pyroblast->result, RESULT_CRIT);
  // the second crit lands on the running ignite
  EXPECT_EQ(f.mage->get_proc("deferred_ignite")->count, 1);
  EXPECT_EQ(f.mage->get_stats("pyroblast")->execute_results[RESULT_CRIT].count, 2);
}

TEST(mage_fire, fire_ball_is_free_and_instant_under_brain_freeze_and_uses_it)
{
  // 20 ranks make the proc certain for a Frostbolt.
  mage_fixture_t f({ "brain_freeze=20" });
  f.capture();
  action_t* frost_bolt = f.build("frost_bolt");
  action_t* fire_ball = f.build("fire_ball");
  action_t* on_freeze = f.build("fire_ball", "brain_freeze=1");
  EXPECT_FALSE(on_freeze->ready());
  f.run_until(1.0);
  frost_bolt->execute();
  EXPECT_EQ(fire_ball->cost(), 0);
  EXPECT_EQ(fire_ball->execute_time(), 0);
  EXPECT_FALSE(on_freeze->ready());
  f.run_until(1.51);
  EXPECT_TRUE(on_freeze->ready());
  // A plain Fireball uses the buff up too; "brain_freeze=1" only decides when the action is ready.
  // Afterwards the cost is 620.92 again and the cast time is back.
  fire_ball->execute();
  EXPECT_NEAR(fire_ball->cost(), 0.19 * BASE_MANA, 1e-9);
  EXPECT_GT(fire_ball->execute_time(), 0);
  EXPECT_NE(f.trace().find("M loses Brain Freeze"), std::string::npos);
}

TEST(mage_fire, living_bomb_ticks_four_times_then_explodes)
{
  struct row_t
  {
    bool lands;
    double total;
    int ticks;
  };
  // A bomb that lands deals 4 x 690 + 759 = 3519 within 12 s. One that misses must leave neither
  // ticks nor an explosion behind.
  for (const row_t& r : { row_t { true, 4 * 690 + 759, 4 }, row_t { false, 0, 0 } })
  {
    mage_fixture_t f({ "living_bomb=1" });
    f.crit(false);
    f.land(r.lands);
    action_t* bomb = f.build("living_bomb");
    bomb->execute();
    // The cast itself deals nothing; the damage comes from the ticks and the explosion, which are
    // booked under the same name.
    EXPECT_EQ(bomb->direct_dmg, 0);
    f.run_until(12.01);
    stats_t* s = f.mage->get_stats("living_bomb");
    EXPECT_EQ(s->num_ticks, r.ticks);
    EXPECT_NEAR(s->total_dmg, r.total, 1e-6);
    EXPECT_EQ(s->tick_results[RESULT_CRIT].count, 0);
  }
}

// The explosion rolls its own result: a crit there ignites, a crit of the
// cast (which dealt nothing) ignites nothing.
TEST(mage_fire, living_bomb_explosion_crit_decides_ignite)
{
  mage_fixture_t f({ "living_bomb=1", "ignite=5" });
  f.crit(true);
  action_t* bomb = f.build("living_bomb");
  bomb->execute();  // a crit that dealt nothing
  EXPECT_EQ(bomb->result, RESULT_CRIT);
  f.run_until(11.99);
  EXPECT_EQ(f.mage->find_action("ignite"), nullptr);
  f.run_until(12.01);  // the explosion crits with the cast's values
  action_t* ignite = f.mage->find_action("ignite");
  ASSERT_NE(ignite, nullptr);
  // The crit explosion deals 759 x 1.5 = 1138.5. Five ranks of Ignite burn 40% of it, 455.4, in
  // two ticks of 227.7.
  EXPECT_NEAR(ignite->base_td, 0.4 * 759 * 1.5 * 0.5, 1e-9);
}

TEST(mage_fire, scorch_stacks_improved_scorch_one_or_five_at_a_time)
{
  for (bool glyph : { false, true })
  {
    mage_fixture_t f({ "improved_scorch=3", glyph ? "glyphs=improved_scorch" : "glyphs=" });
    action_t* scorch = f.build("scorch");
    target_t* t = f.sim.target;
    for (int cast = 1; cast <= 6; cast++)
    {
      scorch->execute();
      EXPECT_EQ(t->debuffs.improved_scorch, glyph ? 5 : std::min(cast, 5)) << cast;
      // One cast every 2 s puts the sixth at 10 s. It adds no stack but must still restart the 30
      // s, which then end at 40 s.
      f.run_until(cast * 2.0);
    }
    ASSERT_NE(t->expirations.improved_scorch, nullptr);
    f.run_until(10 + 30 - 0.01);
    EXPECT_EQ(t->debuffs.improved_scorch, 5) << "the sixth scorch restarted the 30 s";
    f.run_until(10 + 30 + 0.01);
    EXPECT_EQ(t->debuffs.improved_scorch, 0);
  }
}

TEST(mage_fire, scorch_for_the_debuff_waits_until_six_seconds_are_left)
{
  mage_fixture_t f({ "improved_scorch=3" });
  action_t* keeper = f.build("scorch", "debuff=1");
  EXPECT_TRUE(keeper->ready());
  keeper->execute();
  // The debuff ends at 30 s. With 7 s left the action waits, and with exactly 6 s left it is
  // ready, so the limit is inclusive.
  f.run_until(23);
  EXPECT_FALSE(keeper->ready());
  f.run_until(24);
  EXPECT_TRUE(keeper->ready());
  // A full Improved Shadow Bolt debuff holds Scorch back as well, even inside those last six
  // seconds.
  f.sim.target->debuffs.improved_shadow_bolt = 5;
  EXPECT_FALSE(keeper->ready());
}

TEST(mage_fire, scorch_for_the_debuff_never_casts_over_a_raid_debuff)
{
  mage_fixture_t f({ "improved_scorch=3" });
  action_t* keeper = f.build("scorch", "debuff=1");
  // The stacks are set directly, as a raid debuff would be, with no expiry event behind them. The
  // action must cope with a debuff that has no end to look at and stay unready.
  f.sim.target->debuffs.improved_scorch = 5;
  EXPECT_FALSE(keeper->ready());
}

TEST(mage_fire, combustion_stacks_crit_until_three_crits)
{
  mage_fixture_t f({ "combustion=1" });
  action_t* combustion = f.build("combustion");
  action_t* fire_ball = f.build("fire_ball");
  combustion->execute();
  EXPECT_DOUBLE_EQ(combustion->cooldown_ready, 180);
  struct step_t
  {
    bool crit;
    double extra;
  };
  // each fire spell adds a stack; the third crit clears them
  const step_t steps[] = { { false, 0 },  { true, 0.1 }, { false, 0.2 },
                           { true, 0.3 }, { true, 0.4 }, { true, 0 } };
  for (const step_t& s : steps)
  {
    f.crit(s.crit);
    fire_ball->execute();
    EXPECT_NEAR(fire_ball->player_crit - f.mage->composite_spell_crit(), s.extra, 1e-12);
  }
}

// ---------------------------------------------------------------------------
// Frost: Fingers of Frost, freezes, Ice Lance, Winter's Chill, Icy Veins,
// Cold Snap, Improved Water Elemental
// ---------------------------------------------------------------------------

TEST(mage_frost, frostbite_spares_targets_more_than_a_level_above)
{
  struct row_t
  {
    int target_level;
    bool frozen;
  };
  for (const row_t& r :
       { row_t { 80, true }, row_t { 81, true }, row_t { 82, false }, row_t { 83, false } })
  {
    // 20 ranks make the freeze certain wherever it is allowed, so the level alone decides: one
    // level above the mage is still frozen, two levels is not.
    mage_fixture_t f({ "frostbite=20" }, { "target_level=" + std::to_string(r.target_level) });
    f.run_until(1.0);
    f.build("frost_bolt")->execute();
    // The debuff holds the time of the freeze, 1.0 here, which is why the clock is first moved off
    // 0: a freeze at 0 would read as none.
    EXPECT_EQ(f.sim.target->debuffs.frozen, r.frozen ? 1.0 : 0.0) << r.target_level;
    f.run_until(6.01);
    EXPECT_EQ(f.sim.target->debuffs.frozen, 0);
  }
}

TEST(mage_frost, winters_grasp_freezes_for_five_seconds_then_thaws_the_target)
{
  mage_fixture_t f({ "winters_grasp=20" });
  target_t* t = f.sim.target;
  f.run_until(1.0);
  f.build("frost_bolt")->execute();
  // The proc sets two debuffs, its own flag and the general freeze, and both must end together 5 s
  // later.
  EXPECT_EQ(t->debuffs.winters_grasp, 1);
  EXPECT_EQ(t->debuffs.frozen, 1.0);
  f.run_until(5.99);
  EXPECT_EQ(t->debuffs.frozen, 1.0);
  f.run_until(6.01);
  EXPECT_EQ(t->debuffs.winters_grasp, 0);
  EXPECT_EQ(t->debuffs.frozen, 0);
}

TEST(mage_frost, winters_chill_stacks_to_five_from_frost_spells_only)
{
  mage_fixture_t f({ "winters_chill=3" });
  action_t* frost_bolt = f.build("frost_bolt");
  action_t* fire_ball = f.build("fire_ball");
  target_t* t = f.sim.target;
  fire_ball->execute();
  EXPECT_EQ(t->debuffs.winters_chill, 0);
  for (int cast = 1; cast <= 6; cast++)
  {
    frost_bolt->execute();
    EXPECT_EQ(t->debuffs.winters_chill, std::min(cast, 5));
  }
  // The six casts happen at 0 s, so the stacks are gone just after 15 s.
  f.run_until(15.01);
  EXPECT_EQ(t->debuffs.winters_chill, 0);
}

TEST(mage_frost, a_missed_frost_spell_procs_nothing_that_needs_a_hit)
{
  // The ranks make these procs certain on a hit, so a proc that does not appear was stopped by the
  // miss and not by its chance. Brain Freeze is among them as the exception that does not look at
  // the hit.
  mage_fixture_t f({ "winters_chill=3", "frostbite=20", "winters_grasp=20", "fingers_of_frost=14",
                     "arcane_concentration=50", "brain_freeze=20" });
  f.land(false);
  action_t* frost_bolt = f.build("frost_bolt");
  action_t* fire_ball = f.build("fire_ball");
  f.run_until(1.0);
  frost_bolt->execute();
  const target_t* t = f.sim.target;
  EXPECT_EQ(t->debuffs.winters_chill, 0);
  EXPECT_EQ(t->debuffs.frozen, 0);
  EXPECT_EQ(t->debuffs.winters_grasp, 0);
  EXPECT_EQ(f.mage->get_proc("clearcasting")->count, 0);
  EXPECT_EQ(fire_ball->cost(), 0) << "Brain Freeze needs no hit";
}

// Fingers of Frost: two charges, a shatter bonus while they last, and a
// cast that takes the last one leaves a shatter combo for the next instant.
TEST(mage_frost, fingers_of_frost_charges_give_the_shatter_crit)
{
  mage_fixture_t f({ "fingers_of_frost=14", "shatter=3" });
  f.crit(false);
  action_t* frost_bolt = f.build("frost_bolt");
  action_t* ice_lance = f.build("ice_lance");
  // Works the spell's buffs out afresh without casting it, so that a look at the bonus uses up no
  // charge.
  auto extra_crit = [&](action_t* a) {
    a->player_buff();
    return a->player_crit - f.mage->composite_spell_crit();
  };
  EXPECT_EQ(extra_crit(ice_lance), 0);
  frost_bolt->execute();  // lands: two charges
  EXPECT_NEAR(extra_crit(ice_lance), 0.5, 1e-12);
  EXPECT_NEAR(extra_crit(frost_bolt), 0.5, 1e-12);
  // missed spells still take the charges but cannot renew them
  f.land(false);
  // The first cast had given two charges. These two misses use them up, and as they do not land
  // they cannot grant new ones, although 14 ranks make the proc certain on a hit.
  frost_bolt->execute();
  frost_bolt->execute();  // took the last charge with a cast time: shatter combo
  EXPECT_NEAR(extra_crit(ice_lance), 0.5, 1e-12) << "an instant gets the combo";
  EXPECT_EQ(extra_crit(frost_bolt), 0) << "a cast does not";
  ice_lance->execute();
  EXPECT_EQ(extra_crit(ice_lance), 0) << "the next frost spell cleared it";
}

TEST(mage_frost, ice_lance_deals_triple_against_frozen_targets)
{
  struct row_t
  {
    bool frozen, glyph;
    int target_level;
    double damage;
  };
  // A frozen target takes 238 x 3 = 714. The glyph raises the factor to four only against a target
  // above the mage's level, so at 80 it changes nothing, while at 83 it gives 238 x 4 x 0.94 =
  // 894.88 instead of 671.16.
  const row_t rows[] = {
    { false, false, 80, 238 },          { true, false, 80, 714 },        { true, true, 80, 714 },
    { true, true, 83, 238 * 4 * 0.94 }, { true, false, 83, 714 * 0.94 },
  };
  for (const row_t& r : rows)
  {
    mage_fixture_t f({ r.glyph ? "glyphs=ice_lance" : "glyphs=" },
                     { "target_level=" + std::to_string(r.target_level) });
    f.crit(false);
    f.run_until(1.0);
    if (r.frozen)
      f.sim.target->debuffs.frozen = 0.9;
    action_t* lance = f.build("ice_lance");
    lance->execute();
    EXPECT_NEAR(lance->direct_dmg, r.damage, 1e-9) << r.frozen << r.glyph << r.target_level;
  }
}

TEST(mage_frost, frozen_switch_waits_for_the_reaction_time)
{
  mage_fixture_t f;
  action_t* lance = f.build("ice_lance", "frozen=1");
  action_t* bolt = f.build("frost_bolt", "frozen=1");
  f.run_until(1.0);
  EXPECT_FALSE(lance->ready());
  // The debuff is the time of the freeze, so writing it moves the freeze into the past. After 0.3
  // s the mage has not yet reacted; after 0.6 s it has.
  f.sim.target->debuffs.frozen = 0.7;  // frozen 0.3 s ago
  EXPECT_FALSE(lance->ready());
  EXPECT_FALSE(bolt->ready());
  f.sim.target->debuffs.frozen = 0.4;
  EXPECT_TRUE(lance->ready());
  EXPECT_TRUE(bolt->ready());
}

// With a freeze that Winter's Grasp alone set, "fb_priority" looks at when
// that freeze ends: Ice Lance gives way while a Frostbolt would still land.
TEST(mage_frost, fb_priority_gives_way_to_a_frost_bolt_that_lands_in_the_freeze)
{
  mage_fixture_t f({ "winters_grasp=20" });
  action_t* lance = f.build("ice_lance", "fb_priority=1");
  f.run_until(1.0);
  f.build("frost_bolt")->execute();  // frozen until 6 s
  // Winter's Grasp leaves an expiry event of its own and none for the general freeze. An action
  // that looked at the freeze's event alone would find null here.
  ASSERT_NE(f.sim.target->expirations.winters_grasp, nullptr);
  EXPECT_EQ(f.sim.target->expirations.frozen, nullptr);
  f.run_until(1.6);
  EXPECT_FALSE(lance->ready());
  f.run_until(3.4);
  EXPECT_FALSE(lance->ready()) << "a Frostbolt begun now lands at 5.9 s, still frozen";
  // The rule counts 2.5 s for a Frostbolt: 3.5 + 2.5 = 6.0, the very moment the freeze ends, which
  // no longer counts as landing inside it.
  f.run_until(3.5);
  EXPECT_TRUE(lance->ready()) << "the freeze ends exactly as a Frostbolt would land";
}

TEST(mage_frost, fb_priority_never_spends_a_lance_while_charges_remain)
{
  mage_fixture_t f({ "fingers_of_frost=14", "frostbite=20" });
  action_t* lance = f.build("ice_lance", "fb_priority=1");
  EXPECT_TRUE(lance->ready());
  f.run_until(1.0);
  f.build("frost_bolt")->execute();
  // By time alone the lance would be due, as a Frostbolt begun at 5 s would land at 7.5 s, after
  // the thaw. The Fingers of Frost charges still hold it back.
  f.run_until(5.0);  // the freeze ends at 6 s, within a Frostbolt's cast
  EXPECT_FALSE(lance->ready());
}

TEST(mage_frost, icy_veins_hastes_for_twenty_seconds)
{
  // 15 ranks of Ice Floes bring the cooldown to 0, which leaves the running buff as the one thing
  // that can keep Icy Veins from being ready.
  mage_fixture_t f({ icy_veins_talent, "netherwind_presence=3", "ice_floes=15" });
  action_t* veins = f.build("icy_veins");
  action_t* fire_ball = f.build("fire_ball");
  EXPECT_NEAR(fire_ball->haste(), 1 / 1.06, 1e-12);
  veins->execute();
  // Haste is a factor on time, and its sources multiply: 1 / 1.2 from Icy Veins times 1 / 1.06
  // from three ranks of Netherwind Presence.
  EXPECT_NEAR(fire_ball->haste(), 0.8333333333333334 / 1.06, 1e-12);
  EXPECT_FALSE(veins->ready()) << "not recast while it runs, even off cooldown";
  f.run_until(19.99);
  EXPECT_FALSE(veins->ready());
  f.run_until(20.01);
  EXPECT_TRUE(veins->ready());
  EXPECT_NEAR(fire_ball->haste(), 1 / 1.06, 1e-12);
}

TEST(mage_frost, cold_snap_ends_the_frost_cooldowns_only)
{
  mage_fixture_t f({ icy_veins_talent, "cold_snap=1", "water_elemental=1" });
  action_t* veins = f.build("icy_veins");
  action_t* summon = f.build("water_elemental");
  action_t* blast = f.build("fire_blast");
  action_t* snap = f.build("cold_snap");
  veins->execute();
  summon->execute();
  blast->execute();
  snap->execute();
  EXPECT_EQ(veins->cooldown_ready, 0);
  EXPECT_EQ(summon->cooldown_ready, 0);
  // Fire Blast was cast at 0 and keeps its 8 s. Cold Snap's own cooldown of 600 s starts as usual
  // and must not be cleared by its own effect.
  EXPECT_DOUBLE_EQ(blast->cooldown_ready, 8);
  EXPECT_DOUBLE_EQ(snap->cooldown_ready, 600);
  EXPECT_FALSE(veins->ready()) << "its buff still runs";
  EXPECT_FALSE(summon->ready()) << "the elemental is still out";
}

TEST(mage_frost, improved_water_elemental_frost_bolts_bring_replenishment)
{
  for (int rank : { 0, 3 })
  {
    mage_fixture_t f({ "improved_water_elemental=" + std::to_string(rank) });
    f.build("frost_bolt")->execute();
    // Three ranks make the proc certain, and none makes it impossible, so neither case depends on
    // the random stream.
    EXPECT_EQ(f.mage->buffs.replenishment != 0, rank == 3) << rank;
  }
}

// ---------------------------------------------------------------------------
// Mana, rotation and utility
// ---------------------------------------------------------------------------

TEST(mage_utility, mana_gem_waits_for_missing_mana_and_gives_the_midpoint)
{
  struct row_t
  {
    std::vector<std::string> mage;
    const char* options;
    double trigger, amount;
  };
  // The default trigger equals the top of the gem's range, 3500, and the midpoint is 3415. The
  // glyph scales both by 1.4, to 4900 and 4781. With "min=4000" the trigger rises to 4000 and the
  // amount becomes (4000 + 3500) / 2 = 3750. An empty range of 0 to 0 falls back to the trigger as
  // the amount.
  const row_t rows[] = {
    { {}, "", 3500, 3415 },
    { { "glyphs=mana_gem" }, "", 4900, 3415 * 1.4 },
    { {}, "trigger=1000", 1000, 3415 },
    { {}, "min=0,max=0,trigger=2000", 2000, 2000 },
    { {}, "min=4000", 4000, 3750 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.options);
    mage_fixture_t f(r.mage);
    action_t* gem = f.build("mana_gem", r.options);
    player_t* p = f.mage;
    // Missing exactly the trigger is not enough; one point more is.
    p->resource_current[RESOURCE_MANA] = MAX_MANA - r.trigger;
    EXPECT_FALSE(gem->ready());
    p->resource_current[RESOURCE_MANA] = MAX_MANA - r.trigger - 1;
    EXPECT_TRUE(gem->ready());
    // Emptied so that the whole amount fits below the maximum and the gain is booked without
    // overflow.
    p->resource_current[RESOURCE_MANA] = 0;
    gem->execute();
    EXPECT_NEAR(p->resource_current[RESOURCE_MANA], r.amount, 1e-9);
    EXPECT_NEAR(p->get_gain("mana_gem")->actual, r.amount, 1e-9);
    EXPECT_FALSE(gem->ready());
    EXPECT_DOUBLE_EQ(gem->cooldown_ready, 120);
  }
}

TEST(mage_utility, mana_gem_shares_the_rune_cooldown)
{
  mage_fixture_t f;
  action_t* gem = f.build("mana_gem");
  action_t* rune = f.build("dark_rune", "trigger=1000");
  f.mage->resource_current[RESOURCE_MANA] = 0;
  gem->execute();
  // The rune was not used, yet using the gem put it on cooldown until 120 s as well. Without the
  // link a list holding both could restore mana twice in that time.
  EXPECT_DOUBLE_EQ(rune->cooldown_ready, 120);
}

TEST(mage_utility, mana_gem_with_the_tier7_bonus_grants_spell_power_for_fifteen_seconds)
{
  mage_fixture_t f({ "tier7_2pc=1", "glyphs=mana_gem" });
  action_t* gem = f.build("mana_gem");
  f.mage->resource_current[RESOURCE_MANA] = 0;
  gem->execute();
  // The bonus multiplies with the glyph: 3415 x 1.4 x 1.4 = 6693.4. That is more than the 5673 the
  // mage can hold, so the amount given is the actual gain and the overflow together.
  EXPECT_NEAR(f.mage->get_gain("mana_gem")->actual + f.mage->get_gain("mana_gem")->overflow,
              3415 * 1.4 * 1.4, 1e-9);
  // SCHOOL_MAX is the slot for spell power that counts for all schools, so the grant is read there
  // and not under a single school.
  EXPECT_DOUBLE_EQ(f.mage->spell_power[SCHOOL_MAX], 225);
  f.run_until(15.01);
  EXPECT_DOUBLE_EQ(f.mage->spell_power[SCHOOL_MAX], 0);
}

TEST(mage_utility, evocation_restores_fifteen_percent_per_tick_below_thirty_percent)
{
  mage_fixture_t f({ "arcane_flows=2" });
  action_t* evocation = f.build("evocation");
  player_t* p = f.mage;
  EXPECT_DOUBLE_EQ(evocation->cooldown, 120);
  p->resource_current[RESOURCE_MANA] = 0.3 * MAX_MANA;
  // Ready means strictly below 30%: at exactly 30% it still waits.
  EXPECT_FALSE(evocation->ready());
  p->resource_current[RESOURCE_MANA] = 0.299 * MAX_MANA;
  EXPECT_TRUE(evocation->ready());
  p->resource_current[RESOURCE_MANA] = 0;
  evocation->execute();
  f.run_until(8.01);
  // Four ticks of 15% within 8 s give 60% of the maximum, 3403.8 mana.
  EXPECT_NEAR(p->resource_current[RESOURCE_MANA], 0.6 * MAX_MANA, 1e-6);
  EXPECT_NEAR(p->get_gain("evocation")->actual, 0.6 * MAX_MANA, 1e-6);
}

// 20000 mana, no regular income: 0.6 x 20000 / 240 + 3400 / 120 per second
// back (about 78); 6000 spent in 20 s burns about 222 per second more than
// that.  With the target 60 s from death, 8000 mana (36 s) switches to DPM,
// 15000 (68 s) stays.
TEST(mage_utility, choose_rotation_switches_when_mana_would_not_last)
{
  struct row_t
  {
    double mana;
    bool switches;
  };
  for (const row_t& r : { row_t { 8000, true }, row_t { 15000, false } })
  {
    // A fight of 80 s leaves the target 60 s to live when the choice is made at 20 s.
    mage_fixture_t f({}, { "max_time=80" });
    f.capture();
    player_t* p = f.mage;
    action_t* choose = f.build("choose_rotation");
    action_t* dps_only = f.build("fire_ball", "dps=1");
    action_t* dpm_only = f.build("fire_ball", "dpm=1");
    EXPECT_FALSE(choose->ready()) << "the first evaluation comes at 10 s";
    p->resource_max[RESOURCE_MANA] = 20000;
    p->resource_current[RESOURCE_MANA] = 20000;
    // resource_loss() books the 6000 as spent, which is where the consumption is read from. The
    // level is then written directly, so both rows have the same 300 per second spent and differ
    // only in what is left.
    p->resource_loss(RESOURCE_MANA, 6000);
    p->resource_current[RESOURCE_MANA] = r.mana;
    f.run_until(20);
    ASSERT_TRUE(choose->ready());
    choose->execute();
    // The "dps" and "dpm" switches make an action ready in one rotation only, so the pair shows
    // which one the mage is in; a fight starts in DPS.
    EXPECT_EQ(dps_only->ready(), !r.switches);
    EXPECT_EQ(dpm_only->ready(), r.switches);
    // The next evaluation is due 10 s after this one.
    EXPECT_DOUBLE_EQ(choose->cooldown_ready, 30);
    std::string t = f.trace();
    EXPECT_NE(t.find("M Considers Spell Rotation"), std::string::npos);
    EXPECT_EQ(t.find("M switches to DPM spell rotation") != std::string::npos, r.switches) << t;
  }
}

TEST(mage_utility, choose_rotation_returns_to_dps_when_nothing_is_spent)
{
  mage_fixture_t f({}, { "max_time=80" });
  f.capture();
  player_t* p = f.mage;
  action_t* choose = f.build("choose_rotation");
  p->resource_max[RESOURCE_MANA] = 20000;
  p->resource_loss(RESOURCE_MANA, 6000);
  p->resource_current[RESOURCE_MANA] = 8000;
  f.run_until(20);
  choose->execute();
  // Nothing is spent between the two evaluations. Consumption is measured since the last one, so
  // it is 0 less the income, which is negative, and the mage goes back to DPS however low its mana
  // is.
  f.run_until(30);
  choose->execute();
  EXPECT_NE(f.trace().find("M switches to DPS rotation (negative consumption)"), std::string::npos);
}

// Extra Arcane Flows ranks bring Evocation's cooldown to 0; the income then
// counts one Evocation per channel and stays finite.
TEST(mage_utility, choose_rotation_income_stays_finite_with_excess_arcane_flows)
{
  mage_fixture_t f({ "arcane_flows=9" }, { "max_time=80" });
  f.capture();
  player_t* p = f.mage;
  action_t* choose = f.build("choose_rotation");
  // The larger pool makes the regeneration large enough to matter: one Evocation per 8 s channel
  // brings 12000 / 8 = 1500 per second. Dividing by the cooldown of 0 instead would make the
  // income infinite, and the mage would never switch.
  p->resource_max[RESOURCE_MANA] = 20000;
  p->resource_loss(RESOURCE_MANA, 40000);  // 2000 per second
  p->resource_current[RESOURCE_MANA] = 8000;
  f.run_until(20);
  choose->execute();
  // 2000 - (0.6 x 20000 / 8 + 28.3) = 471.7 per second: 17 s of mana, 60 s to live
  EXPECT_NE(f.trace().find("M switches to DPM spell rotation"), std::string::npos);
}

TEST(mage_utility, armors_put_on_once_each_and_never_take_turns)
{
  mage_fixture_t f({ "armor_type=molten" });
  f.mage->combat_begin();
  action_t* mage_armor = f.build("mage_armor");
  action_t* molten_armor = f.build("molten_armor");
  // The armour put on by combat_begin() counts as worn, so its own action has nothing to do, while
  // the other one may be cast.
  EXPECT_FALSE(molten_armor->ready());
  EXPECT_TRUE(mage_armor->ready());
  mage_armor->execute();
  EXPECT_TRUE(molten_armor->ready());
  molten_armor->execute();
  EXPECT_FALSE(mage_armor->ready()) << "each armour only once per fight";
  EXPECT_FALSE(molten_armor->ready());
  // regen() has to run again before the field shows that the armour is gone, because it is worked
  // out there and not when armours change.
  f.mage->regen(1.0);
  EXPECT_EQ(f.mage->mana_regen_while_casting, 0) << "Mage Armor came off";
  // reset() clears the mark that this action was used. The mark belongs to the fight, so an action
  // that kept it would be missing from the second fight on.
  mage_armor->reset();
  EXPECT_TRUE(mage_armor->ready()) << "a new fight allows it again";
}

TEST(mage_utility, focus_magic_without_a_target_gives_the_mage_the_feedback)
{
  mage_fixture_t f({ "focus_magic=1" });
  f.capture();
  action_t* focus = f.build("focus_magic");
  EXPECT_TRUE(focus->ready());
  focus->execute();
  // Without a named target the buff goes to a made-up raid member, and the mage gets the feedback
  // straight away. It is worth 3% crit, as the Fireball below shows.
  EXPECT_EQ(f.mage->buffs.focus_magic_feedback, 1);
  EXPECT_FALSE(focus->ready());
  EXPECT_NE(f.trace().find("M grants SomebodySomewhere Focus Magic"), std::string::npos);

  action_t* fire_ball = f.build("fire_ball");
  fire_ball->player_buff();
  EXPECT_NEAR(fire_ball->player_crit - f.mage->composite_spell_crit(), 0.03, 1e-12);
}

TEST(mage_utility, focus_magic_on_a_named_player_links_it_to_the_mage)
{
  // The second list adds another mage to the raid, and the name in focus_magic_target is looked up
  // among the players.
  mage_fixture_t f({ "focus_magic=1", "focus_magic_target=Bob" }, { "mage=Bob" });
  player_t* bob = f.sim.find_player("Bob");
  action_t* focus = f.build("focus_magic");
  EXPECT_TRUE(focus->ready());
  focus->execute();
  // The buff holds a pointer to the mage that cast it and not a flag, so Bob's crits can be
  // credited to the right mage.
  EXPECT_EQ(bob->buffs.focus_magic, f.mage);
  EXPECT_FALSE(focus->ready());
}

TEST(mage_utility, arcane_brilliance_raises_everyone_below_its_bonus)
{
  struct row_t
  {
    int level;
    double raid, bonus;
  };
  // The bonus depends on the caster's level: 60 at 80, 40 at 75 and 31 at 65. In the first row the
  // raid already has 60, and an equal bonus must not be cast over.
  for (const row_t& r : { row_t { 80, 60, 60 }, row_t { 75, 0, 40 }, row_t { 65, 0, 31 } })
  {
    mage_fixture_t f({ "level=" + std::to_string(r.level) }, { "mage=Bob" });
    player_t* bob = f.sim.find_player("Bob");
    action_t* brilliance = f.build("arcane_brilliance");
    f.mage->buffs.arcane_brilliance = r.raid;
    if (r.raid >= r.bonus)
    {
      EXPECT_FALSE(brilliance->ready()) << r.level;
      continue;
    }
    double bob_mana = bob->resource_max[RESOURCE_MANA];
    bob->resource_current[RESOURCE_MANA] = 1000;
    brilliance->execute();
    EXPECT_EQ(bob->buffs.arcane_brilliance, r.bonus);
    // Fifteen mana per point of intellect: 40 points raise the maximum by 600, and 31 by 465.
    EXPECT_NEAR(bob->resource_max[RESOURCE_MANA], bob_mana + 15 * r.bonus, 1e-9);
    // the buff refills nobody: the mana rises by the maximum's rise alone
    EXPECT_NEAR(bob->resource_current[RESOURCE_MANA], 1000 + 15 * r.bonus, 1e-9);
    EXPECT_FALSE(brilliance->ready());
  }
}

TEST(mage_utility, counterspell_strikes_only_a_casting_target)
{
  mage_fixture_t f;
  action_t* counter = f.build("counterspell");
  EXPECT_FALSE(counter->ready());
  f.sim.target->casting = 1;
  EXPECT_TRUE(counter->ready());
  // Crits are forced on to show that this spell does not roll for one: the result stays a plain
  // hit for 1 damage. The cooldown of 24 s runs from the cast at 0.
  f.crit(true);
  counter->execute();
  EXPECT_EQ(counter->result, RESULT_HIT);
  EXPECT_DOUBLE_EQ(counter->direct_dmg, 1);
  EXPECT_FALSE(counter->ready());
  f.run_until(24.01);
  EXPECT_TRUE(counter->ready());
}

// ---------------------------------------------------------------------------
// Triggers on the mage: Incanter's Absorption and the set bonuses
// ---------------------------------------------------------------------------

TEST(mage_triggers, incanters_absorption_turns_health_lost_into_spell_power)
{
  mage_fixture_t f({ "incanters_absorption=2" });
  player_t* p = f.mage;
  p->resource_loss(RESOURCE_HEALTH, 1000);
  // Two ranks turn 10% of the lost health into spell power, so 1000 lost gives 100.
  EXPECT_NEAR(p->composite_spell_power(SCHOOL_FIRE), 100, 1e-9);
  f.run_until(4);
  p->resource_loss(RESOURCE_HEALTH, 1000);
  // After 4 of its 10 s the first 100 counts for the 6 s it has left, which is 60, and the new
  // loss adds 100. The sum of 160 starts a new 10 s, hence the end at 14 s.
  EXPECT_NEAR(p->composite_spell_power(SCHOOL_ARCANE), 160, 1e-9);
  f.run_until(13.99);
  EXPECT_NEAR(p->composite_spell_power(SCHOOL_FROST), 160, 1e-9);
  f.run_until(14.01);
  EXPECT_EQ(p->composite_spell_power(SCHOOL_FROST), 0);
  p->resource_loss(RESOURCE_HEALTH, 10000);
  // 10% of 10000 would be 1000, but the bonus stops at 5% of maximum health, 3620 x 0.05 = 181.
  EXPECT_NEAR(p->composite_spell_power(SCHOOL_FIRE), 0.05 * MAX_HEALTH, 1e-9);
}

TEST(mage_triggers, incanters_absorption_samples_only_with_the_talent)
{
  for (int rank : { 0, 1 })
  {
    mage_fixture_t f({ "incanters_absorption=" + std::to_string(rank) });
    // Asking for the spell power is what takes the uptime sample, so the one call gives one sample
    // with the talent and none without it.
    f.mage->composite_spell_power(SCHOOL_FIRE);
    uptime_t* u = f.mage->get_uptime("incanters_absorption");
    EXPECT_EQ(u->up + u->down, rank ? 1u : 0u);
  }
}

TEST(mage_triggers, tier5_four_piece_adds_seventy_spell_power_on_crits)
{
  mage_fixture_t f({ "tier5_4pc=1" });
  f.crit(true);
  action_t* fire_ball = f.build("fire_ball");
  fire_ball->execute();
  fire_ball->execute();  // refreshes, adds nothing
  EXPECT_DOUBLE_EQ(f.mage->spell_power[SCHOOL_MAX], 70);
  // Both crits count as procs although the second only restarts the 6 s. If it added another 70,
  // the later expiry would have to take off 140.
  EXPECT_EQ(f.mage->procs.tier5_4pc->count, 2);
  f.run_until(6.01);
  EXPECT_DOUBLE_EQ(f.mage->spell_power[SCHOOL_MAX], 0);
}

TEST(mage_triggers, tier8_two_piece_never_procs_within_its_cooldown)
{
  mage_fixture_t f({ "tier8_2pc=1" }, { "seed=7" });
  action_t* frost_bolt = f.build("frost_bolt");
  // Far enough in the past for the first proc to pass the check of the 45 s gap.
  double last_proc = -1000;
  int procs = 0;
  for (int second = 1; second <= 600; second++)
  {
    f.run_until(second);
    double before = f.mage->spell_power[SCHOOL_MAX];
    frost_bolt->execute();
    // A proc is seen as a rise across the cast. The total must match the mage's own count, so a
    // proc that brought no spell power would show up as a difference. In 600 s the cooldown leaves
    // room for at most 14 procs, and with a fixed seed the number does not change from run to run.
    if (f.mage->spell_power[SCHOOL_MAX] > before)
    {
      EXPECT_GE(second - last_proc, 45);
      last_proc = second;
      procs++;
    }
    EXPECT_LE(f.mage->spell_power[SCHOOL_MAX], 350);
  }
  EXPECT_GT(procs, 5);
  EXPECT_EQ(f.mage->procs.tier8_2pc->count, procs);
}

// ---------------------------------------------------------------------------
// Pets
// ---------------------------------------------------------------------------

TEST(mage_pets, mirror_images_cast_twelve_spells_each_then_leave)
{
  mage_fixture_t f;
  action_t* summon = f.build("mirror_image");
  pet_t* images = f.mage->find_pet("mirror_image");
  summon->execute();
  EXPECT_EQ(images->sleeping, 0);
  EXPECT_DOUBLE_EQ(summon->cooldown_ready, 180);
  // Just past 0 s the three images have begun their chains, so three blasts are booked and no
  // more. The later counts, 12 and 24, show that the chains finish together at 24 s.
  f.run_until(0.01);
  EXPECT_EQ(images->get_stats("mirror_blast")->num_executes, 3) << "each chain starts with a blast";
  f.run_until(23.99);
  EXPECT_EQ(images->sleeping, 0);
  f.run_until(24.01);
  EXPECT_EQ(images->sleeping, 1);
  EXPECT_EQ(images->get_stats("mirror_blast")->num_executes, 12);
  EXPECT_EQ(images->get_stats("mirror_bolt")->num_executes, 24);
}

TEST(mage_pets, interrupted_images_leave_and_start_afresh_next_time)
{
  mage_fixture_t f;
  action_t* summon = f.build("mirror_image");
  pet_t* images = f.mage->find_pet("mirror_image");
  summon->execute();
  f.run_until(4);
  images->interrupt();
  EXPECT_EQ(images->sleeping, 1);
  // The clock runs on to the next summon at 180 s to show that the broken chains do not continue
  // in the meantime.
  f.run_until(180);
  summon->execute();
  f.run_until(180 + 24.01);
  // Three blasts came before the interruption and a full set of twelve after it. Chains that
  // resumed in the middle, or old ones still running beside the new, would give another number.
  EXPECT_EQ(images->get_stats("mirror_blast")->num_executes, 3 + 12);
  EXPECT_EQ(images->sleeping, 1);
}

TEST(mage_pets, mirror_image_glyph_blasts_add_winters_chill)
{
  for (bool glyph : { false, true })
  {
    mage_fixture_t f({ glyph ? "glyphs=mirror_image" : "glyphs=" });
    f.build("mirror_image")->execute();
    f.run_until(0.01);
    // The three opening blasts add one stack each.
    EXPECT_EQ(f.sim.target->debuffs.winters_chill, glyph ? 3 : 0);
  }
}

TEST(mage_pets, water_elemental_stays_for_its_time_and_blocks_its_summon)
{
  for (int rank : { 0, 3 })
  {
    mage_fixture_t f({ "water_elemental=1", "improved_water_elemental=" + std::to_string(rank) });
    action_t* summon = f.build("water_elemental");
    pet_t* elemental = f.mage->find_pet("water_elemental");
    EXPECT_TRUE(summon->ready());
    summon->execute();
    EXPECT_EQ(elemental->sleeping, 0);
    // The cooldown is cleared by hand so that the elemental that is still out is the one thing
    // left to block the summon.
    summon->cooldown_ready = 0;
    EXPECT_FALSE(summon->ready());
    // Each rank of the talent adds 5 s to the 45 s, which makes 60 s at three ranks.
    double stay = 45 + 5 * rank;
    f.run_until(stay - 0.01);
    EXPECT_EQ(elemental->sleeping, 0);
    EXPECT_GT(elemental->get_stats("water_bolt")->num_executes, 10);
    f.run_until(stay + 0.01);
    EXPECT_EQ(elemental->sleeping, 1);
    EXPECT_TRUE(summon->ready());
  }
}

// Two mages with Improved Water Elemental: every player counts both
// elementals, gains the regeneration aura once and loses it with the last.
TEST(mage_pets, water_elemental_regen_counts_every_elemental_out)
{
  // The options after "mage=Bob" belong to Bob, since player options apply to the player named
  // last. He needs his own empty armour and "wait", as the fixture's defaults reach only the first
  // mage.
  mage_fixture_t f({ "water_elemental=1", "improved_water_elemental=1" },
                   { "mage=Bob", "water_elemental=1", "improved_water_elemental=1",
                     "armor_type=", "actions=wait" });
  f.capture();
  player_t* bob = f.sim.find_player("Bob");
  f.build("water_elemental")->execute();
  f.run_until(5);
  action_t* bobs = bob->create_action("water_elemental", "");
  // The action is made after the fight was set up, so it missed the reset that the others had and
  // gets it here.
  bobs->reset();
  bobs->execute();
  for (player_t* p = f.sim.player_list; p; p = p->next)
    EXPECT_EQ(p->buffs.water_elemental, 2) << p->name();
  // With one rank each elemental stays 50 s. The first leaves at 50 s and the second, called at 5
  // s, at 55 s. A plain flag would lose the aura for everybody at the first departure, so the buff
  // has to be a count.
  f.run_until(50.01);
  for (player_t* p = f.sim.player_list; p; p = p->next)
    EXPECT_EQ(p->buffs.water_elemental, 1) << p->name();
  EXPECT_EQ(count_of(f.trace(), "loses Water Elemental Regen"), 0) << "one elemental is still out";
  f.run_until(55.01);
  for (player_t* p = f.sim.player_list; p; p = p->next)
    EXPECT_EQ(p->buffs.water_elemental, 0) << p->name();
  std::string t = f.trace();
  EXPECT_EQ(count_of(t, "M gains Water Elemental Regen"), 1) << t;
  EXPECT_EQ(count_of(t, "M loses Water Elemental Regen"), 1) << t;
}

TEST(mage_pets, create_pet_answers_the_pet_the_mage_has)
{
  sim_t sim;
  player_t* mage = player_t::create(&sim, "mage", "M");
  int players = sim.num_players;
  // The call returns the pet made together with the mage and adds no second one, which the
  // unchanged player count confirms. A name the mage does not know gives null.
  EXPECT_EQ(mage->create_pet("water_elemental"), mage->find_pet("water_elemental"));
  EXPECT_EQ(mage->create_pet("mirror_image"), mage->find_pet("mirror_image"));
  EXPECT_EQ(mage->create_pet("imp"), nullptr);
  EXPECT_EQ(sim.num_players, players);
}

// ---------------------------------------------------------------------------
// Whole fights through the class fixture
// ---------------------------------------------------------------------------

// Talents and actions from option text, whole fights, the statistics read
// back; the same seed gives the same fights.
TEST(mage_class_run, talented_list_runs_whole_fights_and_books_each_action)
{
  // Runs the same fights twice from nothing. The simulation is built inside, so no state can pass
  // from the first call to the second and only the seed ties them together.
  auto fights = [] {
    class_run_t r("mage", { "living_bomb=1", "armor_type=", "actions=living_bomb/fire_ball" });
    r.run(5, 42);
    EXPECT_GE(r.executes("living_bomb"), 1);
    EXPECT_GE(r.executes("fire_ball"), 3);
    // The list does not name Frostbolt, so no record exists and the result is null and not an
    // empty record.
    EXPECT_EQ(r.stats("frost_bolt"), nullptr);
    return r.stats("fire_ball")->total_dmg;
  };
  double first = fights();
  EXPECT_GT(first, 0);
  // Exact equality of the two doubles is meant: the same seed must give the same rolls in the same
  // order, and then the sums agree to the last bit.
  EXPECT_EQ(fights(), first);
}

TEST(mage_class_run, talent_action_without_its_talent_stops_the_run)
{
  class_run_t r("mage", { "actions=living_bomb" });
  // The run ends the program with a message, so it is started inside a helper that catches the
  // stop and hands back the exit status and the text. The player is called P because this test
  // gives the fixture no name.
  captured_t c = capture_stop([&] { r.run(); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out, "quillbex: Player P cannot use the living_bomb action without the living_bomb "
                   "talent.\n");
}
