// The warlock: base values, options and talent positions, glyphs, the buff
// objects, default lists and condition terms, the spells' fixed parameters,
// the spell base, the shared triggers and the decimation queue, the
// affliction, destruction and utility actions, curses and drains, the six
// demons and Demonic Pact.
//
// Every test builds a level-80 warlock through the option parser and the
// simulation's initialisation, with the raid buffs off and a target of the
// warlock's level (no resistance floor), then drives its spells and the
// clock by hand.  The warlock's private state is read the way a user's
// condition reads it: through condition terms.  Rolls are made certain by
// their chances: a spell hit of 1 never misses, a spell crit of +10 or -10
// always or never crits, and talents given more ranks than they have turn a
// proc chance into 1 (nothing clamps a rank).
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Spell costs in the tables below are written as a share of this figure, not of the maximum:
// Shadow Bolt's 0.17 comes to 656.71 mana. Percentages of the whole pool, such as the 20% Life Tap
// gate, use MAX_MANA instead, so the two must not be swapped.
constexpr double BASE_MANA = 3863;  // level 80
// 3863 base, 20 for the first 20 intellect, 15 per point of the other 137
constexpr double MAX_MANA = 5938;

// A warlock initialised and reset for a fight, driven by the test.
struct warlock_fixture_t : public class_run_t
{
  // The same object as the base class's `player`, under a shorter name. It is set in the
  // initialiser list, once the base has been constructed.
  player_t* w;

  // `more` comes after the warlock's own options: further players, say.
  explicit warlock_fixture_t(const std::vector<std::string>& options = {},
                             const std::vector<std::string>& sim_options = {},
                             const std::vector<std::string>& more = {})
    : class_run_t("warlock", joined(joined({ "actions=wait" }, options), more),
                  joined({ "max_time=300" }, sim_options), "W"),
      w(player)
  {
    // The order matters: the forced hit and crit are written last, after initialisation and reset,
    // so that neither step can overwrite them. Every fixture therefore starts with spells that
    // always land and never crit, and a test that needs the opposite changes it itself.
    sim.init();
    sim.reset();
    land(true);
    crit(false);
  }

  // Spells that always land (or always miss), crits always or never.
  void land(bool always) { w->spell_hit = always ? 1.0 : -10.0; }
  // Ten is far larger than the crit bonuses the tests grant (0.2 at most from Empowered Imp or the
  // Shadowburn glyph), so a spell's own bonus cannot turn a certain outcome back into a random
  // one. As a result a spell's `player_crit` sits near -10 in most tests, and only differences
  // between two readings mean anything.
  void crit(bool always) { w->spell_crit = always ? 10.0 : -10.0; }

  // Executes an action as its scheduling would: its cast time recorded first.
  void cast(action_t* a)
  {
    // Needed where the result depends on whether the spell had a cast time: Backdraft loses a
    // charge for Incinerate but none for the instant Shadowburn. Tests that do not care call
    // `execute()` directly. Neither way asks `ready()`, so a spell can be forced even while its
    // conditions forbid it.
    a->time_to_execute = a->execute_time();
    a->execute();
  }

  // A condition term of the warlock, as an "if" option reads it.
  double term(const std::string& text, int kind = EXP_RES_NUMBER)
  {
    // The expression needs an action to hang on, and the constructor puts "wait" into the list for
    // this. A test that replaces the action list, as the one with `actions=shadow_bolt` does,
    // cannot rely on `term()`.
    action_t* probe = w->find_action("wait");
    // `kind` states the result type the term is expected to have: flags such as "buff.decimation"
    // are asked for as EXP_RES_BOOL, counts and times as numbers. A term that does not parse fails
    // the test here and then reads as -1, a value no test expects, so the caller's own check fails
    // too rather than passing by accident.
    act_expression_t* e = act_expression_t::create(probe, text, "", kind);
    EXPECT_NE(e, nullptr) << text;
    double v = e ? e->evaluate() : -1;
    delete e;
    return v;
  }

  // Only the buffs kept as `pbuff_t` objects are found this way, such as Backdraft, Molten Core or
  // the Life Tap glyph's buff. Decimation, Haunted, Shadow Trance, Metamorphosis and Fel Armor are
  // read through `term()` instead.
  pbuff_t* buff(const std::string& name) { return w->buff_list.find_buff(name); }

  // Brings the demon out at once, without going through the summon_pet action and its conditions.
  // The demons exist from initialisation on, so `find_pet()` also reaches one that was never
  // summoned; several tests inspect such a demon's actions.
  pet_t* summon(const std::string& name)
  {
    w->summon_pet(name.c_str());
    return w->find_pet(name);
  }

  // A pool so deep that the test's own hits leave the percentage as it is.
  void health(double percent)
  {
    // The two pools are set together: at 35 the target has 3.5e8 of 1e9. A hit of 643 then moves
    // the percentage by less than 0.0001, so a target set to 35.1% stays above the 35% line after
    // the test's own bolts.
    sim.target->initial_health = 1e9;
    sim.target->current_health = 1e7 * percent;
  }

  // The leading `::` is required. The member hides the free function of the same name, so an
  // unqualified call would look up this one-argument method and not compile.
  void run_until(double until) { ::run_until(sim, until); }
};

// A talent link with one rank at one position: the only way to set the
// talents that have no option.
const std::string shadowfury_talent = talent_link({ 28, 27, 26 }, { { 2, 23 } });
// Trees count from 0 and positions from 1: this is the 14th talent of the first tree, and the
// constant above is the 23rd of the third, matching the position lists further down. The last
// argument raises the rank from one to five, which makes each of the two stacks worth 5% in the
// Shadow Embrace test.
const std::string shadow_embrace_talent = talent_link({ 28, 27, 26 }, { { 0, 14 } }, '5');

// Counts the executions that reach one of the player's damage callback lists.
struct counting_callback_t : public action_callback_t
{
  // The tally belongs to the test, not to the callback, so it has to outlive every moment at which
  // the simulation may still trigger it. Two callbacks with separate tallies tell direct damage
  // from tick damage.
  int* count;
  counting_callback_t(player_t* p, int* count) : action_callback_t(p->sim, p), count(count) {}
  void trigger(action_t*) override { ++*count; }
};
}  // namespace

// ---------------------------------------------------------------------------
// The class: base values, primary tree, options, talent positions, glyphs
// ---------------------------------------------------------------------------

TEST(warlock_state, base_values_follow_the_level_and_the_talents)
{
  // The rates are crit per point, so their inverse is easier to judge: at 70, 1/8000 means 80
  // intellect for one percent, and at 60, 0.000625 means 16 agility for one percent. Only the mana
  // and these two rates change with the level; the values checked with literals in the loop must
  // be the same in every row.
  struct row_t
  {
    int level;
    double mana, crit_per_intellect, attack_crit_per_agility;
  };
  // clang-format off
  const row_t rows[] = {
    { 80, 3863, 0.00005995300164295205, 0.00019994001799460162 },
    { 70, 2620, 1.0 / 8000, 0.00040160642570281126 },
    { 60, 1383, 1.0 / 6000, 0.000625 },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    warlock_fixture_t f({ "level=" + std::to_string(r.level) });
    player_t* p = f.w;
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_MANA], r.mana) << r.level;
    EXPECT_DOUBLE_EQ(p->initial_spell_crit_per_intellect, r.crit_per_intellect) << r.level;
    EXPECT_DOUBLE_EQ(p->initial_attack_crit_per_agility, r.attack_crit_per_agility) << r.level;
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_HEALTH], 7164);
    EXPECT_DOUBLE_EQ(p->base_attack_crit, 0.0262233);
    EXPECT_DOUBLE_EQ(p->base_attack_power, -10);
    EXPECT_DOUBLE_EQ(p->distance, 30);
    // Indexed by the attribute enum. The leading 0 only fills the slot before ATTR_STRENGTH, where
    // the loop starts. The fourth real entry, 157, is the intellect that MAX_MANA is worked out
    // from (20 + 137), so changing it here means changing that constant as well.
    const double attributes[] = { 0, 58, 65, 90, 157, 171 };
    for (int a = ATTR_STRENGTH; a < ATTRIBUTE_MAX; a++)
      EXPECT_DOUBLE_EQ(p->attribute_base[a], attributes[a]) << a;
  }
  warlock_fixture_t plain;
  EXPECT_DOUBLE_EQ(plain.w->resource_max[RESOURCE_MANA], MAX_MANA);
  EXPECT_DOUBLE_EQ(plain.w->base_spell_crit, 0.0169966);

  warlock_fixture_t f({ "demonic_embrace=5", "fel_intellect=3", "fel_stamina=3", "fel_vitality=2",
                        "backlash=3", "demonic_tactics=5" });
  EXPECT_DOUBLE_EQ(f.w->attribute_multiplier_initial[ATTR_STAMINA], 1.16);
  EXPECT_DOUBLE_EQ(f.w->mana_per_intellect, 15 * 1.05);
  EXPECT_DOUBLE_EQ(f.w->health_per_stamina, 10 * 1.05);
  // The parts add up rather than multiply: 0.03 and 0.10 from the talents on top of the untalented
  // 0.0169966 give 0.1469966.
  EXPECT_DOUBLE_EQ(f.w->base_spell_crit, 0.03 + 0.10 + 0.0169966);
}

// The choice depends on the order in which the trees are asked, not on the number of points. One
// rank of Decimation beats five of Shadow and Flame, and Unstable Affliction beats two ranks of
// Decimation. With none of the key talents the answer is TALENT_TREE_MAX, a value callers have to
// expect.
TEST(warlock_state, primary_tree_is_the_first_of_affliction_demonology_destruction_taken)
{
  struct row_t
  {
    std::vector<std::string> talents;
    int tree;
  };
  // clang-format off
  const row_t rows[] = {
    { {}, TALENT_TREE_MAX },
    { { "shadow_and_flame=5" }, TREE_DESTRUCTION },
    { { "decimation=1", "shadow_and_flame=5" }, TREE_DEMONOLOGY },
    { { "unstable_affliction=1", "decimation=2" }, TREE_AFFLICTION },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    warlock_fixture_t f(r.talents);
    EXPECT_EQ(f.w->primary_tree(), r.tree);
    EXPECT_EQ(f.w->primary_resource(), RESOURCE_MANA);
    EXPECT_EQ(f.w->primary_role(), 2);
  }
}

// Each position of a talent string writes the option of the same talent;
// "" marks a position the warlock does not model, and Shadow Embrace and
// Shadowfury have a position but no option.
TEST(warlock_state, talent_positions_write_the_options_of_their_talents)
{
  // The index of an entry within its list is its position in that tree's part of the talent
  // string, so the blanks must stay: dropping one would shift every later talent by a place.
  const std::vector<std::vector<const char*>> trees = {
    { "improved_curse_of_agony",
      "suppression",
      "improved_corruption",
      "",
      "improved_drain_soul",
      "improved_life_tap",
      "soul_siphon",
      "",
      "",
      "amplify_curse",
      "",
      "nightfall",
      "empowered_corruption",
      "shadow_embrace",
      "siphon_life",
      "",
      "improved_felhunter",
      "shadow_mastery",
      "eradication",
      "contagion",
      "dark_pact",
      "",
      "malediction",
      "deaths_embrace",
      "unstable_affliction",
      "pandemic",
      "everlasting_affliction",
      "haunt" },
    { "",
      "improved_imp",
      "demonic_embrace",
      "",
      "",
      "demonic_brutality",
      "fel_vitality",
      "",
      "",
      "fel_domination",
      "demonic_aegis",
      "unholy_power",
      "master_summoner",
      "mana_feed",
      "master_conjuror",
      "master_demonologist",
      "molten_core",
      "",
      "demonic_empowerment",
      "demonic_knowledge",
      "demonic_tactics",
      "decimation",
      "improved_demonic_tactics",
      "summon_felguard",
      "nemesis",
      "demonic_pact",
      "metamorphosis" },
    { "improved_shadow_bolt",
      "bane",
      "aftermath",
      "",
      "cataclysm",
      "demonic_power",
      "shadow_burn",
      "ruin",
      "",
      "destructive_reach",
      "improved_searing_pain",
      "backlash",
      "improved_immolate",
      "devastation",
      "",
      "emberstorm",
      "conflagrate",
      "soul_leech",
      "pyroclasm",
      "shadow_and_flame",
      "improved_soul_leech",
      "backdraft",
      "shadowfury",
      "empowered_imp",
      "fire_and_brimstone",
      "chaos_bolt" },
  };
  // These sizes also feed the running offset below, which has to reach 28 for the second tree and
  // 55 for the third. A lost or doubled entry is caught here, before it can show up as a confusing
  // series of wrong positions.
  ASSERT_EQ(trees[0].size(), 28u);
  ASSERT_EQ(trees[1].size(), 27u);
  ASSERT_EQ(trees[2].size(), 26u);

  std::vector<std::string> names;
  for (const auto& tree : trees)
    for (const char* n : tree)
      if (*n && std::string(n) != "shadow_embrace" && std::string(n) != "shadowfury")
        names.push_back(n);
  // A second guard on the lists: 81 positions, less 15 blanks and the two talents without an
  // option, leaves 64. A blank that was filled in, or a name that was lost, changes this count
  // even when the tree sizes still match.
  ASSERT_EQ(names.size(), 64u);

  int offset = 0;
  for (const auto& tree : trees)
  {
    for (size_t i = 0; i < tree.size(); i++)
    {
      // A full-length string with a single nonzero digit. For Improved Imp the offset is 28 and
      // the index 1, so the 2 lands at place 29 and everything else stays 0. The rank is 2 even
      // for talents that have only one.
      std::string code(28 + 27 + 26, '0');
      code[offset + i] = '2';
      warlock_fixture_t f({ "talents=http://www.wowarmory.com/talent-calc.xml?cid=9&tal=" + code });
      std::string talent = tree[i];
      // All 64 options are read for each position, not just the expected one, so a position that
      // writes two options or the wrong one fails as well. For a blank, and for Shadow Embrace and
      // Shadowfury, no name matches and every option has to stay 0.
      for (const std::string& n : names)
        EXPECT_EQ(option_value(f.w, n), n == talent ? 2 : 0) << "position " << i + 1 << " " << n;
    }
    offset += (int)tree.size();
  }
}

TEST(warlock_state, talent_links_of_each_site_decode_into_the_three_trees)
{
  // One character per position and no separators: ranks 2 and 3 open the first tree, a 3 sits in
  // the second place of the second, and two 5s open the third. All the links must decode to this
  // same set of ranks.
  const std::string plain = std::string(28, '0').replace(0, 2, "23") +
                            std::string(27, '0').replace(1, 1, "3") +
                            std::string(26, '0').replace(0, 2, "55");
  const std::vector<std::string> links = {
    "http://www.worldofwarcraft.com/talent-calculator?t=" + plain,
    "http://www.wowarmory.com/talent-calc.xml?cid=9&tal=" + plain,
    "http://www.mmo-champion.com/talent-calculator?t=" + plain + "&glyphs=",
    // two ranks a character: 'f' is 2 and 3, 'c' 0 and 3, 'E' 5 and 5; 'Z' ends a tree
    "http://www.wowhead.com/?talent#lfZcZE",
  };
  for (const std::string& link : links)
  {
    warlock_fixture_t f({ "talents=" + link });
    SCOPED_TRACE(link);
    EXPECT_EQ(option_value(f.w, "improved_curse_of_agony"), 2);
    EXPECT_EQ(option_value(f.w, "suppression"), 3);
    EXPECT_EQ(option_value(f.w, "improved_imp"), 3);
    EXPECT_EQ(option_value(f.w, "improved_shadow_bolt"), 5);
    EXPECT_EQ(option_value(f.w, "bane"), 5);
    // The third position is never written out in the wowhead link, whose first tree ends after one
    // character. It checks that the positions after an early end are 0, and that the next tree's
    // ranks do not slide into the gap.
    EXPECT_EQ(option_value(f.w, "improved_corruption"), 0);
  }
}

// Each glyph changes its own spell or buff; the ignored ones change nothing.
TEST(warlock_state, glyphs_named_in_the_glyph_text_change_their_spells)
{
  struct row_t
  {
    const char* glyph;
    const char* action;
    // A pointer to a member, so that one table can check a cooldown, a cost or a multiplier
    // through `a->*r.field`. It works for members of type double only, which is why the tick
    // counts are tested separately elsewhere.
    double action_t::*field;
    double plain, glyphed;
  };
  // clang-format off
  const row_t rows[] = {
    { "chaos_bolt", "chaos_bolt", &action_t::cooldown, 12, 10 },
    { "immolate", "immolate", &action_t::base_td_multiplier, 1, 1.1 },
    { "immolate", "conflagrate", &action_t::base_multiplier, 1, 1.1 },
    { "incinerate", "incinerate", &action_t::base_multiplier, 1, 1.05 },
    { "unstable_affliction", "unstable_affliction", &action_t::base_execute_time, 1.5, 1.3 },
    { "shadow_bolt", "shadow_bolt", &action_t::base_cost, 0.17 * BASE_MANA, 0.17 * BASE_MANA * 0.9 },
    { "searing_pain", "searing_pain", &action_t::base_crit_bonus_multiplier, 1, 1.2 },
    { "curse_of_agony", "curse_of_agony", &action_t::base_td_init, 145, 145 * 16.0 / 14 },
  };
  // clang-format on
  const std::vector<std::string> talents = { "chaos_bolt=1", "conflagrate=1",
                                             "unstable_affliction=1" };
  for (const row_t& r : rows)
  {
    for (bool with_glyph : { false, true })
    {
      std::vector<std::string> options = talents;
      // Both runs of a row carry two glyph names that must have no effect, one ended by a comma
      // and one by a slash, so both separators are exercised. The run without the glyph ends in an
      // empty name, which has to be accepted too.
      options.push_back(std::string("glyphs=kilrogg,souls/") + (with_glyph ? r.glyph : ""));
      warlock_fixture_t f(options);
      action_t* a = f.build(r.action);
      EXPECT_DOUBLE_EQ(a->*r.field, with_glyph ? r.glyphed : r.plain) << r.glyph << " " << r.action;
    }
  }

  // The Life Tap glyph works by enabling a buff object rather than by changing a number in the
  // spell. Without it the buff exists but is disabled, so code can refer to it without first
  // asking for the glyph.
  warlock_fixture_t plain, glyphed({ "glyphs=life_tap/imp/felguard" });
  EXPECT_TRUE(plain.buff("life_tap")->disabled);
  EXPECT_FALSE(glyphed.buff("life_tap")->disabled);
  action_t* bolt = glyphed.w->find_pet("imp")->create_action("fire_bolt", "");
  EXPECT_DOUBLE_EQ(bolt->base_multiplier, 1.2);
}

// The Shadowburn glyph, by its name or by the game's one-word name as an
// imported warlock has it, adds a fifth to the crit below 35% health.
TEST(warlock_state, the_shadowburn_glyph_reads_by_either_spelling)
{
  // The first entry is the run without a glyph and serves as the baseline. The forced crit of -10
  // is part of all three readings and cancels out, which is why the other two are compared with it
  // and not with a fixed number.
  double crit[3] = {};
  const char* const glyphs[] = { "", "shadow_burn", "shadowburn" };
  for (int i = 0; i < 3; i++)
  {
    warlock_fixture_t f({ "shadow_burn=1", std::string("glyphs=") + glyphs[i] });
    f.health(30);
    action_t* a = f.build("shadow_burn");
    // Works out the spell's values for the present moment without casting it, so the target's
    // health of 30% is the only condition that matters.
    a->player_buff();
    crit[i] = a->player_crit;
  }
  EXPECT_NEAR(crit[1], crit[0] + 0.2, 1e-12);
  EXPECT_NEAR(crit[2], crit[0] + 0.2, 1e-12);
}

// The seven buff objects take their values from ranks, the glyph and the patch.
TEST(warlock_state, buff_objects_follow_their_ranks_and_the_patch)
{
  warlock_fixture_t f({ "backdraft=3", "empowered_imp=3", "eradication=3", "molten_core=3",
                        "pyroclasm=2", "glyphs=life_tap" });
  // Each rank takes a tenth off: three ranks leave 0.7. The value is a factor on cast times and
  // global cooldowns, so smaller is stronger.
  EXPECT_DOUBLE_EQ(f.buff("backdraft")->value, 0.7);
  EXPECT_EQ(f.buff("backdraft")->aura_id, 47260);
  // The same talent is worth 0.2 crit on the default patch and 1.0 from the 3.2.0 run below. The
  // ranks set the chance, which three of them bring to 1.
  EXPECT_DOUBLE_EQ(f.buff("empowered_imp")->value, 0.2);
  EXPECT_EQ(f.buff("empowered_imp")->aura_id, 47223);
  EXPECT_DOUBLE_EQ(f.buff("empowered_imp")->chance, 1.0);
  // Stored as a factor on time, not as a haste percentage: 20% haste becomes 1/1.2, about 0.833.
  EXPECT_DOUBLE_EQ(f.buff("eradication")->value, 1 / 1.2);
  EXPECT_DOUBLE_EQ(f.buff("eradication")->chance, 0.06);
  EXPECT_DOUBLE_EQ(f.buff("life_tap")->duration, 20);
  EXPECT_DOUBLE_EQ(f.buff("molten_core")->value, 1.1);
  EXPECT_DOUBLE_EQ(f.buff("molten_core")->chance, 0.15);
  EXPECT_EQ(f.buff("molten_core")->aura_id, 47247);
  EXPECT_DOUBLE_EQ(f.buff("pyroclasm")->value, 1.04);
  EXPECT_EQ(f.buff("pyroclasm")->aura_id, 18073);
  // No option gives this talent and the run sets none through a link, so its buff object must be
  // there but disabled.
  EXPECT_TRUE(f.buff("shadow_embrace")->disabled);

  warlock_fixture_t later({ "empowered_imp=1", "eradication=1", "glyphs=life_tap" },
                          { "patch=3.2.0" });
  EXPECT_DOUBLE_EQ(later.buff("empowered_imp")->value, 1.0);
  EXPECT_DOUBLE_EQ(later.buff("life_tap")->duration, 40);
  EXPECT_DOUBLE_EQ(later.buff("eradication")->value, 1 / 1.06);
  // The ranks are worth 6%, 12% and 20%, so the third cannot be worked out from the first two; 6%
  // a rank would give 18. That is why each of the three has its own check.
  warlock_fixture_t two({ "eradication=2" });
  EXPECT_DOUBLE_EQ(two.buff("eradication")->value, 1 / 1.12);
}

// The sum is built up one source at a time, and each check starts from the total of the one
// before, so a failure points to the source that was just added.
TEST(warlock_state, composite_spell_power_adds_fel_armor_the_life_tap_glyph_and_demonic_knowledge)
{
  warlock_fixture_t f(
    { "gear_spell_power=1000", "demonic_aegis=3", "demonic_knowledge=3", "glyphs=life_tap" });
  player_t* w = f.w;
  double spirit = w->spirit();
  EXPECT_DOUBLE_EQ(w->composite_spell_power(SCHOOL_SHADOW), 1000);

  f.build("fel_armor")->execute();
  // Demonic Aegis at three ranks scales both halves of the armor: the flat 180 becomes 234, and
  // the share of spirit goes from 0.3 to 0.39.
  double armored = 1000 + 180 * 1.3 + spirit * 0.3 * 1.3;
  EXPECT_NEAR(w->composite_spell_power(SCHOOL_SHADOW), armored, 1e-9);
  // The term gives only the flat part. The spirit share is applied separately and does not show up
  // in it.
  EXPECT_DOUBLE_EQ(f.term("buff.fel_armor"), 180 * 1.3);

  f.buff("life_tap")->trigger(1);
  EXPECT_NEAR(w->composite_spell_power(SCHOOL_FIRE), armored + 0.2 * spirit, 1e-9);
  // Cancelled so that the later sums can go on from `armored` alone. The glyph's fifth of the
  // spirit is not scaled by Demonic Aegis.
  f.buff("life_tap")->cancel();

  pet_t* felguard = f.summon("felguard");
  // Three ranks turn 12% of the demon's stamina and intellect together into spell power. The
  // attributes are read from the live demon, so the bonus goes when it does.
  double knowledge = (felguard->stamina() + felguard->intellect()) * 0.12;
  EXPECT_NEAR(w->composite_spell_power(SCHOOL_SHADOW), armored + knowledge, 1e-9);
  felguard->dismiss();
  // The infernal must not feed Demonic Knowledge: with it out, the total falls back to the armored
  // value.
  f.summon("infernal");
  EXPECT_NEAR(w->composite_spell_power(SCHOOL_SHADOW), armored, 1e-9);
}

TEST(warlock_state, a_sacrificed_felhunter_returns_three_quarters_of_a_percent_of_mana_a_second)
{
  warlock_fixture_t f({ "demonic_sacrifice=1" });
  f.summon("felhunter");
  f.build("sacrifice_pet")->execute();
  // The term is a number that tells which demon was sacrificed, not a flag. The felhunter gives 2,
  // so a condition must not compare it with 1 to ask whether a sacrifice was made.
  EXPECT_EQ(f.term("buff.pet_sacrifice"), 2);
  EXPECT_EQ(f.w->find_pet("felhunter")->sleeping, 1);
  // Lowered first so that the whole gain fits under the maximum. One second is worth 0.0075 *
  // 5938, about 44.5 mana.
  f.w->resource_current[RESOURCE_MANA] = 100;
  f.w->regen(1.0);
  EXPECT_NEAR(f.w->get_gain("felhunter")->actual, 0.0075 * MAX_MANA, 1e-9);
  EXPECT_FALSE(f.build("summon_pet", "imp")->ready()) << "nothing is summoned after a sacrifice";
}

// ---------------------------------------------------------------------------
// Default action lists and condition terms
// ---------------------------------------------------------------------------

TEST(warlock_default_list, branch_and_demon_follow_the_key_talents)
{
  // The talents in a row overlap on purpose, so the table also fixes which one wins. Haunt beats
  // Chaos Bolt and brings the succubus; Decimation with Summon Felguard uses the felguard and
  // Incinerate, while Decimation with Conflagrate and Improved Imp uses the imp and Conflagrate.
  struct row_t
  {
    std::vector<std::string> talents;
    const char* demon;
    const char* branch;  // a piece only that branch has
  };
  // the talent actions of a branch stay in it without their talents
  // clang-format off
  const row_t rows[] = {
    { { "haunt=1", "chaos_bolt=1" }, "succubus",
      "/haunt,debuff=1/corruption/curse_of_agony/unstable_affliction/haunt/drain_soul," },
    { { "chaos_bolt=1", "empowered_imp=3", "emberstorm=5" }, "imp",
      "/curse_of_doom,time_to_die>=80/immolate/conflagrate/chaos_bolt/incinerate/" },
    { { "metamorphosis=1", "summon_felguard=1" }, "felguard",
      "/demonic_empowerment/life_tap,trigger=10000,health_percentage>=35,metamorphosis=-1/" },
    { { "summon_felguard=1", "emberstorm=5", "decimation=1" }, "felguard",
      "/soul_fire,decimation=1/immolate/curse_of_agony/corruption,health_percentage>=35/incinerate" },
    { { "decimation=1", "conflagrate=1", "improved_imp=1" }, "imp",
      "/soul_fire,decimation=1/immolate/conflagrate/curse_of_agony/corruption,health_percentage>=35/" },
    { { "summon_felguard=1", "emberstorm=5" }, "felguard", "/corruption/curse_of_agony/immolate/" },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    // Built on the plain class run, not the fixture, because the fixture always passes
    // `actions=wait` and an explicit list stops the default one from being made. Initialisation is
    // enough here; no reset or fight is needed.
    class_run_t run("warlock", r.talents, {}, "W");
    player_t* w = run.player;
    run.sim.init();
    const std::string& list = w->action_list_str;
    SCOPED_TRACE(list);
    EXPECT_EQ(w->action_list_default, 1);
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test.
    EXPECT_EQ(list.rfind("flask,type=frost_wyrm/food,type=tender_shoveltusk_steak/", 0), 0u);
    EXPECT_NE(list.find(std::string("/fel_armor/summon_pet,") + r.demon + "/"), std::string::npos);
    EXPECT_NE(list.find(r.branch), std::string::npos);
    // the upkeep, its talent actions included, whatever the talents
    const std::string upkeep = "/life_tap,mana_perc<=20,glyph_skip=1,tier7_4pc_skip=1"
                               "/corruption,time_to_die>=20/curse_of_agony,time_to_die>=30"
                               "/shadow_burn/shadowfury/corruption/curse_of_agony/life_tap";
    // Has to stop the test, not just record a failure: with a shorter list the subtraction in the
    // next line would wrap around, since sizes are unsigned.
    ASSERT_GE(list.size(), upkeep.size());
    EXPECT_EQ(list.substr(list.size() - upkeep.size()), upkeep);
  }

  // The fixture's own `actions=wait` comes first and is replaced by this later option. The check
  // is that an explicit list is kept word for word and that the default flag stays 0.
  warlock_fixture_t explicit_list({ "actions=shadow_bolt" });
  EXPECT_EQ(explicit_list.w->action_list_str, "shadow_bolt");
  EXPECT_EQ(explicit_list.w->action_list_default, 0);
}

// An ability the level has no rank of yet stays out of the default list,
// talent or not: Shadowburn comes at 56, Shadowfury and Unstable Affliction
// at 60, Conflagrate at 40, Incinerate at 64.  (Below 60 Corruption, which
// every list holds, still ends the run when the list is built.)
TEST(warlock_default_list, abilities_the_level_has_no_rank_of_are_left_out)
{
  // `left_out` holds bare names and `kept` holds pieces with slashes. The slashes matter:
  // "/curse_of_agony/haunt/" shows that Unstable Affliction has gone and that its neighbours close
  // up without an empty entry.
  struct row_t
  {
    std::vector<std::string> options;
    std::vector<const char*> left_out, kept;
  };
  // clang-format off
  const row_t rows[] = {
    { { "level=58", "shadow_burn=1", shadowfury_talent }, { "shadowfury" }, { "/shadow_burn/" } },
    { { "level=55", "shadow_burn=1", shadowfury_talent }, { "shadow_burn", "shadowfury" }, {} },
    { { "level=59", "haunt=1", "unstable_affliction=1" }, { "unstable_affliction" },
      { "/haunt,debuff=1/corruption/curse_of_agony/haunt/" } },
    { { "level=39", "chaos_bolt=1", "conflagrate=1" }, { "conflagrate" },
      { "/immolate/chaos_bolt/" } },
    { { "level=63", "emberstorm=5" }, { "incinerate" }, { "/shadow_bolt/" } },
    { { "level=60", shadowfury_talent, "haunt=1" }, {},
      { "/unstable_affliction/", "/shadow_burn/shadowfury/" } },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    class_run_t run("warlock", r.options, {}, "W");
    // The list is written before the rank failure happens, so once the stop has been caught the
    // list is complete and can be examined. Without the catch, the rows below level 60 would never
    // get to their checks.
    capture_stop([&] { run.sim.init(); });  // a rank failure below 60 comes after the list
    const std::string& list = run.player->action_list_str;
    SCOPED_TRACE(r.options.front() + " " + list);
    // A bare name anywhere in the list counts as a failure, so an entry with options behind it is
    // found too.
    for (const char* name : r.left_out)
      EXPECT_EQ(list.find(name), std::string::npos) << name;
    for (const char* piece : r.kept)
      EXPECT_NE(list.find(piece), std::string::npos) << piece;
  }
}

// Follows one bolt from cast to landing. The queue entry exists while the bolt is in flight, and
// the buff appears only when it lands, so the two sets of terms change places at that moment.
TEST(warlock_terms, plain_buffs_read_their_value_or_the_time_left)
{
  warlock_fixture_t f({ "decimation=2", "metamorphosis=1" });
  EXPECT_EQ(f.term("buff.decimation", EXP_RES_BOOL), 0);
  EXPECT_EQ(f.term("buff.decimation.remains"), 0);
  EXPECT_EQ(f.term("decimation_queue"), 0);
  EXPECT_EQ(f.term("decimation_queue.empty"), 1);

  f.health(30);
  action_t* bolt = f.build("shadow_bolt");
  bolt->execute();
  EXPECT_EQ(f.term("decimation_queue"), 1);
  EXPECT_EQ(f.term("decimation_queue.empty"), 0);
  // A bolt crosses the fixture's 30 yards at 21 a second and lands after about 1.43 s. The extra
  // 0.01 puts the clock just past the landing, which is why 9.99 of the buff's 10 seconds remain
  // below.
  f.run_until(30.0 / 21 + 0.01);
  EXPECT_EQ(f.term("decimation_queue"), 0);
  EXPECT_EQ(f.term("buff.decimation", EXP_RES_BOOL), 1);
  EXPECT_EQ(f.term("buff.decimation.value"), 1);
  EXPECT_NEAR(f.term("buff.decimation.remains"), 10 - 0.01, 1e-6);

  // no expiration slot: any suffix reads the flag
  f.build("metamorphosis")->execute();
  EXPECT_EQ(f.term("buff.metamorphosis.remains"), 1);
  EXPECT_EQ(f.term("buff.shadow_trance"), 0);
}

// ---------------------------------------------------------------------------
// The spells' fixed parameters
// ---------------------------------------------------------------------------

TEST(warlock_spell_parameters, talents_glyphs_and_set_bonuses_fold_into_the_spell)
{
  struct row_t
  {
    const char* action;
    std::vector<std::string> options;
    double action_t::*field;
    double value;
  };
  // Untalented cost, 656.71 mana. Cataclysm and the glyph each take 10% of this figure, so they
  // add up to a factor of 0.8; applied one after the other they would leave 0.81.
  const double sb_cost = 0.17 * BASE_MANA;
  // Several talents at once show how they combine. Five ranks of Shadow Mastery are 15%, and the
  // other bonuses are added to that before multiplying, which gives 1.2. Bane takes 0.1 s a rank
  // off a 3 s cast.
  const std::vector<std::string> shadow = {
    "bane=5", "shadow_mastery=5", "improved_shadow_bolt=5", "devastation=1", "shadow_and_flame=5",
    "ruin=5", "cataclysm=3",      "glyphs=shadow_bolt"
  };
  // Suppression appears in two fields: three ranks give 0.03 hit and take 6% off the cost, from
  // 540.82 to about 508.37 mana. The damage bonuses again add up in a single factor, 1.35.
  const std::vector<std::string> corrupt = { "shadow_mastery=5",
                                             "contagion=5",
                                             "improved_corruption=5",
                                             "siphon_life=1",
                                             "empowered_corruption=3",
                                             "everlasting_affliction=5",
                                             "pandemic=1",
                                             "malediction=3",
                                             "suppression=3" };
  // Immolate keeps separate factors for its direct hit and its ticks, 1.55 and 1.71, because some
  // bonuses count for the ticks alone; the glyph's 10% is one of them. Folding both into one
  // factor would lose this.
  const std::vector<std::string> burn = { "emberstorm=5", "improved_immolate=3", "aftermath=2",
                                          "bane=3",       "glyphs=immolate",     "tier8_2pc=1" };
  // clang-format off
  const row_t rows[] = {
    { "shadow_bolt", shadow, &action_t::base_execute_time, 2.5 },
    { "shadow_bolt", shadow, &action_t::base_multiplier, 1.2 },
    { "shadow_bolt", shadow, &action_t::base_crit, 0.05 },
    { "shadow_bolt", shadow, &action_t::direct_power_mod, 3 / 3.5 * 1.2 },
    { "shadow_bolt", shadow, &action_t::base_crit_bonus_multiplier, 2.0 },
    { "shadow_bolt", shadow, &action_t::base_cost, sb_cost * 0.8 },
    { "shadow_bolt", shadow, &action_t::travel_speed, 21 },
    { "corruption", corrupt, &action_t::base_multiplier, 1.35 },
    { "corruption", corrupt, &action_t::tick_power_mod, 0.31 },
    { "corruption", corrupt, &action_t::base_crit_bonus_multiplier, 2.0 },
    { "corruption", corrupt, &action_t::base_crit, 0.09 },
    { "corruption", corrupt, &action_t::base_hit, 0.03 },
    { "corruption", corrupt, &action_t::base_cost, 0.14 * BASE_MANA * 0.94 },
    { "immolate", burn, &action_t::base_execute_time, 1.7 },
    { "immolate", burn, &action_t::base_dd_multiplier, 1.55 },
    { "immolate", burn, &action_t::base_td_multiplier, 1.71 },
    { "incinerate", { "emberstorm=5", "tier6_4pc=1" }, &action_t::base_execute_time, 2.25 },
    { "incinerate", { "emberstorm=5", "tier6_4pc=1" }, &action_t::base_multiplier, 1.21 },
    { "searing_pain", { "improved_searing_pain=3", "devastation=1" }, &action_t::base_crit, 0.15 },
    { "soul_fire", { "bane=5" }, &action_t::base_execute_time, 4.0 },
    { "curse_of_agony", { "amplify_curse=1" }, &action_t::trigger_gcd, 1.0 },
    { "curse_of_agony", { "glyphs=curse_of_agony" }, &action_t::base_td_init, 145 * 16.0 / 14 },
    { "haunt", { "haunt=1", "pandemic=1" }, &action_t::base_crit_bonus_multiplier, 1.0 },
    { "shadowfury", { shadowfury_talent }, &action_t::trigger_gcd, 0.5 },
    { "inferno", {}, &action_t::max_time_to_die, 60 },
    { "inferno", {}, &action_t::base_cost, 0.8 * BASE_MANA },
    { "immolation", {}, &action_t::base_cost, 0.64 * BASE_MANA },
    { "demonic_empowerment", { "demonic_empowerment=1", "nemesis=3" }, &action_t::cooldown, 42 },
    { "metamorphosis", { "metamorphosis=1", "nemesis=3" }, &action_t::cooldown, 126 },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    warlock_fixture_t f(r.options);
    action_t* a = f.build(r.action);
    // A tolerance is used because the spell arrives at these numbers by adding up small fractions,
    // and the last digits may differ from the products written in the table. It is still far too
    // narrow to confuse adding with multiplying.
    EXPECT_NEAR(a->*r.field, r.value, 1e-9) << r.action << " " << r.options.front();
  }

  // With its glyph Curse of Agony has 14 ticks, and the 16/14 on the tick's base makes them worth
  // 16 plain ones together: 14 * 165.71 is 2320, as is 16 * 145. The set bonus gives Immolate a
  // sixth tick beside the usual five.
  warlock_fixture_t ticks({ "glyphs=curse_of_agony", "tier4_4pc=1" });
  EXPECT_EQ(ticks.build("curse_of_agony")->num_ticks, 14);
  EXPECT_EQ(ticks.build("corruption")->num_ticks, 7);
  EXPECT_EQ(ticks.build("immolate")->num_ticks, 6);
}

// The other half of this check is the Haunt row in the table above, where the same talents on the
// default patch leave the factor at 1.0. The two belong together: changing the patch test in Haunt
// must keep both.
TEST(warlock_spell_parameters, haunt_doubles_its_crit_only_from_patch_3_2_0)
{
  warlock_fixture_t f({ "haunt=1", "pandemic=1" }, { "patch=3.2.0" });
  EXPECT_DOUBLE_EQ(f.build("haunt")->base_crit_bonus_multiplier, 2.0);
  warlock_fixture_t g({ shadowfury_talent });
  // The option takes away the global cooldown of this one action, and the spell's ordinary half
  // second has to remain when the option is not given.
  EXPECT_DOUBLE_EQ(g.build("shadowfury", "cast_gcd=0")->gcd(), 0);
  EXPECT_DOUBLE_EQ(g.build("shadowfury")->gcd(), 0.5);
}

// Ranks past a talent's maximum leave costs, casts and cooldowns at 0,
// never below, and the actions that would then repeat at one instant wait.
TEST(warlock_spell_parameters, excess_talent_ranks_stop_costs_casts_and_cooldowns_at_zero)
{
  // The ranks are chosen so that the plain formula would go below zero. Forty ranks of Bane would
  // take 4 s off Immolate's 2 s cast, and 60 of Suppression would take 120% off a cost. A negative
  // time or cost would reach the scheduler or the mana pool, hence the floor.
  struct row_t
  {
    const char* action;
    std::vector<std::string> options;
    double action_t::*field;
  };
  // clang-format off
  const row_t rows[] = {
    { "corruption", { "suppression=60" }, &action_t::base_cost },
    { "drain_soul", { "suppression=60" }, &action_t::base_cost },
    { "incinerate", { "cataclysm=40" }, &action_t::base_cost },
    { "shadow_bolt", { "cataclysm=40" }, &action_t::base_cost },
    { "immolate", { "bane=40" }, &action_t::base_execute_time },
    { "soul_fire", { "bane=40" }, &action_t::base_execute_time },
    { "incinerate", { "emberstorm=60" }, &action_t::base_execute_time },
    { "metamorphosis", { "metamorphosis=1", "nemesis=20" }, &action_t::cooldown },
    { "demonic_empowerment", { "demonic_empowerment=1", "nemesis=20" }, &action_t::cooldown },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    warlock_fixture_t f(r.options);
    EXPECT_EQ(f.build(r.action)->*r.field, 0) << r.action << " " << r.options.back();
  }

  // Demon actions have their own talents and need the same floor. They are created directly from a
  // demon that has not been summoned, since only their parameters are read.
  warlock_fixture_t demons({ "improved_lash_of_pain=10", "improved_fire_bolt=20" });
  EXPECT_EQ(demons.w->find_pet("succubus")->create_action("lash_of_pain", "")->cooldown, 0);
  EXPECT_EQ(demons.w->find_pet("imp")->create_action("fire_bolt", "")->base_execute_time, 0);

  // Fifteen ranks would give 1 - 1.5, a factor of -0.5, and with it negative cast times. It must
  // stop at 0.
  warlock_fixture_t drafty({ "backdraft=15" });
  EXPECT_EQ(drafty.buff("backdraft")->value, 0);

  // Three ranks of Nemesis bring the cooldown to 126 s, so 20 bring it to 0 and the cooldown no
  // longer holds the spell back. The active form has to do so instead, or the action would be
  // chosen again and again with the clock standing still.
  warlock_fixture_t nemesis({ "metamorphosis=1", "nemesis=20" });
  action_t* form = nemesis.build("metamorphosis");
  ASSERT_TRUE(form->ready());
  form->execute();
  EXPECT_FALSE(form->ready()) << "no recast at one instant while the form lasts";
}

// ---------------------------------------------------------------------------
// The spell base
// ---------------------------------------------------------------------------

TEST(warlock_spell_base, conditional_terms_raise_damage_when_their_condition_holds)
{
  // The rows sit on either side of each limit. Death's Embrace needs less than 35% and Drain
  // Soul's own bonus less than 25%, so exactly 35 and exactly 25 give nothing. When both hold for
  // Drain Soul they add: 4 + 0.12 is 4.12, not 4.48. Incinerate shows that fire spells get no
  // share.
  struct row_t
  {
    const char* action;
    std::vector<std::string> options;
    double health;
    double multiplier;
  };
  // clang-format off
  const row_t rows[] = {
    { "shadow_bolt", { "deaths_embrace=3" }, 34, 1.12 },
    { "shadow_bolt", { "deaths_embrace=3" }, 35, 1.0 },
    { "incinerate", { "deaths_embrace=3" }, 20, 1.0 },
    { "shadow_bolt", { "malediction=3" }, 100, 1.03 },
    { "drain_soul", { "deaths_embrace=3" }, 30, 1.0 },
    { "drain_soul", { "deaths_embrace=3" }, 20, 4.12 },
    { "drain_soul", { "deaths_embrace=3" }, 25, 1.0 },
    { "drain_soul", {}, 24, 4.0 },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    warlock_fixture_t f(r.options);
    f.health(r.health);
    action_t* a = f.build(r.action);
    a->player_buff();
    EXPECT_NEAR(a->player_multiplier, r.multiplier, 1e-12) << r.action << " at " << r.health;
  }
}

// A fire stone adds a point to Emberstorm's factor for direct damage, a
// spell stone to the school's factor for ticks.
TEST(warlock_spell_base, stones_add_a_point_to_the_school_factor_of_their_damage_type)
{
  // Five ranks give each school 15%, and that factor is already inside the spell's base
  // multiplier. The stone therefore supplies only the ratio 1.16/1.15, about 1.0087, so that both
  // together make 1.16. Multiplying by 1.01 would give 1.1615.
  warlock_fixture_t f({ "emberstorm=5", "shadow_mastery=5" });
  action_t* immolate = f.build("immolate");
  action_t* corruption = f.build("corruption");
  f.build("fire_stone")->execute();
  immolate->target_debuff(DMG_DIRECT);
  EXPECT_DOUBLE_EQ(immolate->target_multiplier, 1.16 / 1.15);
  immolate->target_debuff(DMG_OVER_TIME);
  EXPECT_DOUBLE_EQ(immolate->target_multiplier, 1.0);
  corruption->target_debuff(DMG_OVER_TIME);
  EXPECT_DOUBLE_EQ(corruption->target_multiplier, 1.0);

  // Replaces the fire stone, so the last check expects Immolate's direct part back at 1.0. Each
  // `target_debuff()` call works the multiplier out anew, which lets one action be asked about
  // both damage types in turn.
  f.build("spell_stone")->execute();
  corruption->target_debuff(DMG_OVER_TIME);
  EXPECT_DOUBLE_EQ(corruption->target_multiplier, 1.16 / 1.15);
  immolate->target_debuff(DMG_DIRECT);
  EXPECT_DOUBLE_EQ(immolate->target_multiplier, 1.0);
}

TEST(warlock_spell_base, backdraft_shortens_casts_and_global_cooldowns_for_three_casts)
{
  // Immolate goes first because Conflagrate needs a dot to take, and it is Conflagrate that brings
  // the three charges. Everything goes through `cast()`, since the recorded cast time decides
  // whether a charge is spent.
  warlock_fixture_t f({ "conflagrate=1", "backdraft=3", "shadow_burn=1" });
  action_t* immolate = f.build("immolate");
  action_t* conflagrate = f.build("conflagrate");
  action_t* incinerate = f.build("incinerate");
  action_t* burn = f.build("shadow_burn");
  f.cast(immolate);
  f.cast(conflagrate);
  pbuff_t* backdraft = f.buff("backdraft");
  EXPECT_EQ(backdraft->stacks, 3);
  // With three ranks Incinerate drops from 2.5 s to 1.75 s and the global cooldown from 1.5 s to
  // 1.05 s. Asking for these times must not spend a charge; only the casts below do.
  EXPECT_DOUBLE_EQ(incinerate->execute_time(), 2.5 * 0.7);
  EXPECT_DOUBLE_EQ(incinerate->gcd(), 1.5 * 0.7);
  EXPECT_DOUBLE_EQ(burn->execute_time(), 0);
  EXPECT_DOUBLE_EQ(burn->gcd(), 1.5 * 0.7) << "an instant's global cooldown too";
  f.cast(burn);
  EXPECT_EQ(backdraft->stacks, 3) << "an instant takes no charge";
  for (int i = 0; i < 3; i++)
    f.cast(incinerate);
  EXPECT_EQ(backdraft->stacks, 0);
  EXPECT_DOUBLE_EQ(incinerate->execute_time(), 2.5);
}

TEST(warlock_spell_base, ready_options_wait_on_metamorphosis_backdraft_and_molten_core)
{
  // Twenty ranks of Molten Core at 5% each make its chance 1, so a single landed shadow spell is
  // certain to bring it.
  warlock_fixture_t f({ "metamorphosis=1", "molten_core=20" });
  action_t* in_form = f.build("incinerate", "metamorphosis=1,no_backdraft=1");
  // Neither a Backdraft charge nor the form is present here, yet the action is ready. Once the
  // `metamorphosis` option is given, the Backdraft option beside it no longer counts; the
  // `drafting` action shows that it does when it stands alone.
  action_t* out_of_form = f.build("incinerate", "metamorphosis=-1,backdraft=1");
  action_t* drafting = f.build("incinerate", "backdraft=1");
  action_t* core = f.build("incinerate", "molten_core=1");
  EXPECT_FALSE(in_form->ready());
  EXPECT_TRUE(out_of_form->ready()) << "the form test decides alone";
  EXPECT_FALSE(drafting->ready());
  EXPECT_FALSE(core->ready());

  f.run_until(1.0);
  f.cast(f.build("shadow_bolt"));  // a landed shadow spell brings Molten Core
  EXPECT_FALSE(core->ready()) << "not within the reaction time";
  f.run_until(1.6);
  EXPECT_TRUE(core->ready());
  // The buff came at 1 s and lasts 12, so at 11 s two seconds are left, less than Incinerate's 2.5
  // s cast. The option asks whether the cast would finish under the buff, not merely whether the
  // buff is up.
  f.run_until(1.0 + 12 - 2.0);
  EXPECT_FALSE(core->ready()) << "the cast would outlast the buff";

  f.build("metamorphosis")->execute();
  EXPECT_TRUE(in_form->ready());
  EXPECT_FALSE(out_of_form->ready());
}

TEST(warlock_spell_base, empowered_imp_adds_crit_and_goes_with_the_next_spell_that_may_crit)
{
  // Two rules are kept apart here: a spell that cannot crit leaves the buff alone, and one that
  // can takes it whatever the outcome. The bonus is read before the bolt and compared after it, so
  // the forced -10 crit drops out of the difference.
  warlock_fixture_t f({ "empowered_imp=3" });
  f.summon("imp");
  action_t* bolt = f.build("shadow_bolt");
  action_t* tap = f.build("life_tap");
  pbuff_t* empowered = f.buff("empowered_imp");
  empowered->trigger(1);
  bolt->player_buff();
  double with_buff = bolt->player_crit;
  tap->execute();
  EXPECT_TRUE(empowered->is_up()) << "a spell that may not crit keeps it";
  f.land(false);
  bolt->execute();
  EXPECT_FALSE(empowered->is_up()) << "a miss takes it too";
  bolt->player_buff();
  EXPECT_NEAR(with_buff - bolt->player_crit, 0.2, 1e-12);
}

// ---------------------------------------------------------------------------
// Shared triggers and the decimation queue
// ---------------------------------------------------------------------------

// The oldest entry goes with every landing, even when a faster, younger bolt
// lands first; a missing bolt takes its entry and brings no Decimation.
TEST(warlock_triggers, decimation_queue_pops_in_cast_order)
{
  // From 30 yards the slow bolt lands at 3 s and the fast one at 0.5 s. The fast landing removes
  // the entry at the front, which is the slow bolt's, and leaves its own time of 0.5 s in the
  // queue. The entries are therefore a count in cast order and must not be matched to particular
  // bolts.
  warlock_fixture_t f({ "decimation=2" });
  f.health(30);
  f.land(false);
  action_t* slow = f.build("shadow_bolt", "travel_speed=10");  // lands after 3 s
  action_t* fast = f.build("incinerate", "travel_speed=60");   // after 0.5 s
  // The time option is the longest wait the action accepts. Ten seconds covers the slow bolt's
  // three, so only the state of the queue decides whether the action is ready.
  action_t* wait = f.build("wait_for_decimation", "time=10");
  slow->execute();
  fast->execute();
  EXPECT_EQ(f.term("decimation_queue"), 2);
  EXPECT_TRUE(wait->ready()) << "the oldest bolt is 3 s out";

  f.run_until(0.6);
  EXPECT_EQ(f.term("decimation_queue"), 1);
  // what is left is the younger bolt's landing, now past: no wait at all
  EXPECT_FALSE(wait->ready());
  EXPECT_EQ(f.term("buff.decimation", EXP_RES_BOOL), 0) << "a miss brings no Decimation";
  // The second landing removes the last entry, although that entry's own time passed long ago.
  // Entries go with landings, not with the clock.
  f.run_until(3.1);
  EXPECT_EQ(f.term("decimation_queue"), 0);

  // at 35% a landed hit brings it; at 35.1% none
  for (double health : { 35.1, 35.0 })
  {
    warlock_fixture_t g({ "decimation=2" });
    g.health(health);
    g.build("shadow_bolt")->execute();
    g.run_until(2.0);
    EXPECT_EQ(g.term("buff.decimation", EXP_RES_BOOL), health <= 35 ? 1 : 0) << health;
  }

  // no travel, no entry
  warlock_fixture_t near({ "decimation=2", "distance=0" });
  near.build("shadow_bolt")->execute();
  EXPECT_EQ(near.term("decimation_queue"), 0);
}

TEST(warlock_triggers, wait_for_decimation_waits_for_the_oldest_landing)
{
  // At 100 yards a second the bolt needs 0.3 s, just over the action's default limit of 0.25 s, so
  // it is refused at first. At 0.1 s only 0.2 s are left and it becomes ready; a landing too far
  // away is never waited for.
  warlock_fixture_t f({ "decimation=2" });
  f.health(30);
  action_t* wait = f.build("wait_for_decimation");
  action_t* bolt = f.build("shadow_bolt", "travel_speed=100");  // 0.3 s of travel
  bolt->execute();
  EXPECT_FALSE(wait->ready()) << "0.3 s away, more than 0.25 s";
  f.run_until(0.1);
  ASSERT_TRUE(wait->ready());
  // Scheduling the wait moves the player's next readiness to the landing itself, 0.3 s on the
  // clock, not to the current time plus a fixed delay. Soul Fire can then follow as soon as the
  // buff is there.
  wait->schedule_execute();
  EXPECT_NEAR(f.w->gcd_ready, 0.3, 1e-9) << "readied no earlier than the landing";
}

// Soul Siphon is used as the counter: at two ranks each affliction effect adds 6%, so a Haunt
// counted twice would read 1.12 in place of 1.06. If the count were raised on every cast but
// lowered only once at the end, the last check would not return to 1.0.
TEST(warlock_triggers, haunted_counts_once_and_a_second_haunt_only_prolongs_it)
{
  warlock_fixture_t f({ "haunt=1", "soul_siphon=2" });
  action_t* haunt = f.build("haunt");
  action_t* drain = f.build("drain_life");
  f.cast(haunt);
  drain->player_buff();
  EXPECT_DOUBLE_EQ(drain->player_multiplier, 1.06);
  EXPECT_NEAR(f.term("buff.haunted.remains"), 12, 1e-9);
  f.run_until(5);
  f.cast(haunt);
  drain->player_buff();
  EXPECT_DOUBLE_EQ(drain->player_multiplier, 1.06) << "still one effect";
  EXPECT_NEAR(f.term("buff.haunted.remains"), 12, 1e-9);
  // The second cast at 5 s moved the end to 17 s. Both the flag and the effect count have to be
  // gone just after it.
  f.run_until(17.1);
  EXPECT_EQ(f.term("buff.haunted", EXP_RES_BOOL), 0);
  drain->player_buff();
  EXPECT_DOUBLE_EQ(drain->player_multiplier, 1.0);
}

TEST(warlock_triggers, soul_leech_heals_and_returns_mana_with_replenishment)
{
  // Ten ranks make the proc certain. The simulation's own replenishment is switched off, so the
  // buff checked at the end can only come from this trigger.
  warlock_fixture_t f({ "soul_leech=10", "improved_soul_leech=2" }, { "replenishment=0" });
  // Both pools start low so that the heal and the mana fit under their maximum. The mana is read
  // from the named gain and not from the pool, which keeps the bolt's own cost out of the result;
  // 2% of the maximum is 118.76.
  f.w->resource_current[RESOURCE_MANA] = 1000;
  f.w->resource_current[RESOURCE_HEALTH] = 1000;
  action_t* bolt = f.build("shadow_bolt");
  bolt->execute();
  EXPECT_NEAR(f.w->resource_current[RESOURCE_HEALTH], 1000 + 0.2 * bolt->direct_dmg, 1e-9);
  EXPECT_NEAR(f.w->get_gain("soul_leech")->actual, 0.02 * MAX_MANA, 1e-9);
  EXPECT_EQ(f.w->buffs.replenishment, 1);
}

TEST(warlock_triggers, tier_procs_and_improved_shadow_bolt)
{
  // The second tap at 5 s must push the end to 15 s without adding another 300 spirit. The procs
  // still count to 2, because the counter records triggers, not separate buffs. The value is taken
  // away once, so adding it twice would leave spirit behind for the rest of the fight.
  warlock_fixture_t f({ "tier7_4pc=1", "improved_shadow_bolt=3" });
  // Started before the first cast, since the trace is read at the very end and has to contain both
  // the gain and the loss of the debuff.
  f.capture();
  action_t* tap = f.build("life_tap");
  double spirit = f.w->attribute[ATTR_SPIRIT];
  tap->execute();
  EXPECT_DOUBLE_EQ(f.w->attribute[ATTR_SPIRIT], spirit + 300);
  f.run_until(5);
  tap->execute();
  EXPECT_DOUBLE_EQ(f.w->attribute[ATTR_SPIRIT], spirit + 300) << "prolonged, not added";
  EXPECT_EQ(f.w->procs.tier7_4pc->count, 2);
  f.run_until(14.9);
  EXPECT_EQ(f.w->buffs.tier7_4pc, 1);
  f.run_until(15.1);
  EXPECT_DOUBLE_EQ(f.w->attribute[ATTR_SPIRIT], spirit);

  f.build("shadow_bolt")->execute();
  EXPECT_EQ(f.sim.target->debuffs.improved_shadow_bolt, 3);
  // The bolt at 15.1 s brings a debuff of 30 s, which ends at 45.1 s; the clock is placed just
  // after that.
  f.run_until(45.2);
  EXPECT_EQ(f.sim.target->debuffs.improved_shadow_bolt, 0);
  std::string trace = f.trace();
  EXPECT_NE(trace.find("Fluffy Pillow gains Improved Shadow Bolt 0"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Fluffy Pillow loses Improved Shadow Bolt"), std::string::npos);

  // the raid's debuff is never lowered by a smaller rank, nor dropped when it ends
  warlock_fixture_t raid({ "improved_shadow_bolt=3" }, { "improved_shadow_bolt=1" });
  raid.sim.target->debuffs.improved_shadow_bolt = 5;
  raid.build("shadow_bolt")->execute();
  EXPECT_EQ(raid.sim.target->debuffs.improved_shadow_bolt, 5);
  raid.run_until(31.5);
  EXPECT_EQ(raid.sim.target->debuffs.improved_shadow_bolt, 5);
}

// ---------------------------------------------------------------------------
// Affliction and shadow spells
// ---------------------------------------------------------------------------

TEST(warlock_affliction, corruption_recast_restarts_its_tick_damage_from_the_rank)
{
  // Every bolt raises the running dot's base tick by a tenth of its present value: 180, 198,
  // 217.8, 239.58. The raise is kept in the action's own `base_td`, so a recast has to set it back
  // to the rank's 180 or the bonus would carry over from one dot to the next.
  warlock_fixture_t f({ "tier5_4pc=1" });
  action_t* corruption = f.build("corruption");
  action_t* bolt = f.build("shadow_bolt");
  corruption->execute();
  for (int i = 0; i < 3; i++)
    bolt->execute();
  EXPECT_NEAR(corruption->base_td, 180 * 1.1 * 1.1 * 1.1, 1e-9);
  // Dots tick every 3 s, and the extra 0.01 lets the first tick happen before it is read. With no
  // spell power in this fixture the tick equals the raised base.
  f.run_until(3.01);
  EXPECT_NEAR(corruption->tick_dmg, 180 * 1.331, 1e-9);
  corruption->execute();
  EXPECT_DOUBLE_EQ(corruption->base_td, 180);
  EXPECT_TRUE(corruption->ticking);
}

TEST(warlock_affliction, nightfall_makes_the_next_shadow_bolt_instant_until_it_is_cast)
{
  // Fifty ranks make the proc certain on the first tick at 3 s. The cast time is asked for several
  // times here, and asking must not use the buff up.
  warlock_fixture_t f({ "nightfall=50" });
  action_t* corruption = f.build("corruption");
  action_t* bolt = f.build("shadow_bolt");
  corruption->execute();
  EXPECT_DOUBLE_EQ(bolt->execute_time(), 3.0);
  f.run_until(3.01);
  EXPECT_EQ(f.term("buff.shadow_trance"), 1);
  EXPECT_EQ(f.w->get_proc("shadow_trance")->count, 1);
  EXPECT_DOUBLE_EQ(bolt->execute_time(), 0);
  EXPECT_TRUE(f.build("shadow_bolt", "shadow_trance=1")->ready());
  // The buff goes when the cast is scheduled, after the bolt has taken its zero cast time. Were it
  // kept until the bolt executes, a proc from another tick in between would be lost with it, and
  // here the second reading would still be 0.
  bolt->schedule_execute();
  EXPECT_EQ(f.term("buff.shadow_trance"), 0) << "spent as the cast starts";
  EXPECT_DOUBLE_EQ(bolt->execute_time(), 3.0);
}

TEST(warlock_affliction, shadow_embrace_stacks_to_two_on_landed_bolts_and_haunts)
{
  // Three landings, two from the bolt and one from Haunt, show that both spells feed the same buff
  // and that the third adds time but no stack.
  warlock_fixture_t f({ shadow_embrace_talent, "haunt=1" });
  action_t* bolt = f.build("shadow_bolt");
  action_t* corruption = f.build("corruption");
  pbuff_t* embrace = f.buff("shadow_embrace");
  bolt->execute();
  EXPECT_EQ(embrace->stacks, 1);
  f.run_until(1);
  f.build("haunt")->execute();
  EXPECT_EQ(embrace->stacks, 2);
  f.run_until(2);
  bolt->execute();
  EXPECT_EQ(embrace->stacks, 2) << "two at most";
  EXPECT_NEAR(embrace->expiration_time(), 12, 1e-9) << "each landing restarts it";
  // Corruption is only asked for its multiplier and never cast. Two stacks give 1.10 and Haunted
  // multiplies that by 1.2, for 1.32 in all; the two are not added.
  corruption->target_debuff(DMG_OVER_TIME);
  EXPECT_NEAR(corruption->target_multiplier, 1.10 * 1.2, 1e-12) << "embrace, then Haunted";
}

TEST(warlock_affliction, life_tap_and_dark_pact_turn_health_and_spell_power_into_mana)
{
  // Improved Life Tap raises only the mana side: two ranks give 1.2 times the amount, while the
  // health paid stays at 3 * spirit + 1490.
  warlock_fixture_t f({ "improved_life_tap=2", "dark_pact=1", "gear_spell_power=500" });
  player_t* w = f.w;
  double spirit = w->spirit();
  w->resource_current[RESOURCE_MANA] = 100;
  f.build("life_tap")->execute();
  EXPECT_NEAR(w->get_gain("life_tap")->actual, (3 * spirit + 1490) * 1.2, 1e-9);
  EXPECT_NEAR(w->resource_lost[RESOURCE_HEALTH], 3 * spirit + 1490, 1e-9);

  // "max" taps only when the whole tap fits under the maximum
  action_t* max = f.build("life_tap", "max=1");
  // The largest whole number of mana at which a full tap still fits under the maximum. One point
  // more and part of the tap would be wasted, so the option refuses it.
  double limit = (int)(MAX_MANA - (3 * spirit + 1490) * 1.2);
  w->resource_current[RESOURCE_MANA] = limit;
  EXPECT_TRUE(max->ready());
  w->resource_current[RESOURCE_MANA] = limit + 1;
  EXPECT_FALSE(max->ready());

  // Dark Pact is refused at exactly 1000 mana and allowed at 999. It returns 1200 plus 96% of the
  // spell power, which is 1680 here and leaves 2679 in the pool.
  action_t* pact = f.build("dark_pact");
  w->resource_current[RESOURCE_MANA] = 1000;
  EXPECT_FALSE(pact->ready());
  w->resource_current[RESOURCE_MANA] = 999;
  ASSERT_TRUE(pact->ready());
  pact->execute();
  EXPECT_NEAR(f.mana(), 999 + 500 * 0.96 + 1200, 1e-9);
}

TEST(warlock_affliction, life_tap_gates_follow_their_options)
{
  warlock_fixture_t f({ "glyphs=life_tap" });
  player_t* w = f.w;
  // The mana values sit one point to either side of a limit where there is one: 20% of the pool is
  // 1187.6. The Inferno row uses that spell's cost, 3090.4, since with enough mana for it there is
  // no need to tap. A trigger of -1, and a set-bonus condition without the set, refuse even at
  // zero mana. The glyph row taps at full mana for the buff alone.
  struct row_t
  {
    const char* options;
    double mana;
    bool ready;
  };
  // clang-format off
  const row_t rows[] = {
    { "mana_perc<=20", 0.2 * MAX_MANA - 1, true }, { "mana_perc<=20", 0.2 * MAX_MANA + 1, false },
    { "trigger=1000", 1000, true },            { "trigger=1000", 1001, false },
    { "trigger=-1", 0, false },                { "tier7_4pc=1", 0, false },
    { "glyph=1", MAX_MANA, true },             { "inferno=1", 0.8 * BASE_MANA + 1, false },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    w->resource_current[RESOURCE_MANA] = r.mana;
    EXPECT_EQ(f.build("life_tap", r.options)->ready(), r.ready) << r.options << " " << r.mana;
  }
  // This tap brings the glyph's buff. From then on `glyph=1` waits for it to run out, and
  // `glyph_skip=1` likewise passes the tap over while it lasts.
  f.build("life_tap")->execute();
  EXPECT_FALSE(f.build("life_tap", "glyph=1")->ready()) << "the glyph's buff is up";
  EXPECT_FALSE(f.build("life_tap", "glyph_skip=1")->ready());
  f.summon("infernal");
  w->resource_current[RESOURCE_MANA] = MAX_MANA;
  EXPECT_TRUE(f.build("life_tap", "inferno=1")->ready()) << "whatever the mana with the infernal";
}

TEST(warlock_affliction, unstable_affliction_and_immolate_wait_for_each_other)
{
  // The two dots exclude each other, and both sides have to ask: whichever is running blocks the
  // other one.
  warlock_fixture_t f({ "unstable_affliction=1" });
  action_t* affliction = f.build("unstable_affliction");
  action_t* immolate = f.build("immolate");
  affliction->execute();
  EXPECT_FALSE(immolate->ready());
  EXPECT_FALSE(affliction->ready());
  // The clock stops at 13.02 s. Immolate needs 2 s to cast and lands at 15.02 s, just after the
  // dot has run out at 15.01 s. Readiness looks at the moment of landing, so the cast may begin
  // while the other dot is still ticking.
  f.run_until(15.01 - 2.0 + 0.01);
  EXPECT_TRUE(immolate->ready()) << "the cast lands as the dot runs out";
  immolate->execute();
  EXPECT_FALSE(affliction->ready());
}

// ---------------------------------------------------------------------------
// Destruction spells
// ---------------------------------------------------------------------------

TEST(warlock_destruction, conflagrate_deals_and_ends_the_ticks_of_the_dot_it_takes)
{
  // Damage comes from the ticks of the dot that is taken: four Immolate ticks make 628, and three
  // from Shadowflame make 384. On patch 3.1.0 it is five ticks at 70%, or 549.5. The glyph leaves
  // the damage as it is and only spares the dot.
  struct row_t
  {
    std::vector<std::string> options;
    std::vector<std::string> sim_options;
    const char* dot;
    double damage;
    bool consumed;
  };
  // clang-format off
  const row_t rows[] = {
    { {}, {}, "immolate", 4 * 157.0, true },
    { { "glyphs=conflagrate" }, {}, "immolate", 4 * 157.0, false },
    { {}, { "patch=3.1.0" }, "immolate", 5 * 157 * 0.7, true },
    { {}, {}, "shadowflame", 3 * 128.0, true },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    std::vector<std::string> options = r.options;
    options.push_back("conflagrate=1");
    warlock_fixture_t f(options, r.sim_options);
    action_t* dot = f.build(r.dot);
    action_t* conflagrate = f.build("conflagrate");
    EXPECT_FALSE(conflagrate->ready()) << "never without a dot";
    dot->execute();
    ASSERT_TRUE(conflagrate->ready());
    conflagrate->execute();
    EXPECT_NEAR(conflagrate->direct_dmg, r.damage, 1e-9) << r.dot;
    EXPECT_EQ(dot->ticking != 0, !r.consumed) << r.dot;
  }

  // with both running, each is taken about half of the time
  warlock_fixture_t f({ "conflagrate=1" });
  action_t* immolate = f.build("immolate");
  action_t* shadowflame = f.build("shadowflame");
  action_t* conflagrate = f.build("conflagrate");
  // The choice between two running dots is random, so the test counts over 60 rounds. About 30 are
  // expected for each, with a spread near 4, and a limit of 15 leaves plenty of room for chance
  // while still catching a choice that always falls on the same side.
  int took_immolate = 0, took_shadowflame = 0;
  for (int i = 0; i < 60; i++)
  {
    immolate->execute();
    shadowflame->execute();
    conflagrate->execute();
    took_immolate += !immolate->ticking;
    took_shadowflame += !shadowflame->ticking;
    // Conflagrate leaves one of the dots running. Both are cancelled so that each round starts
    // from the same state, with two fresh dots.
    immolate->cancel();
    shadowflame->cancel();
  }
  EXPECT_EQ(took_immolate + took_shadowflame, 60);
  EXPECT_GT(took_immolate, 15);
  EXPECT_GT(took_shadowflame, 15);
}

TEST(warlock_destruction, conflagrate_ticks_lost_waits_for_the_last_ticks)
{
  // Immolate has five ticks, one every 3 s. After two of them three are left, more than the
  // option's 2; after the third, at 9 s, two are left and the action becomes ready. The option is
  // thus the most ticks one accepts to lose.
  warlock_fixture_t f({ "conflagrate=1" });
  action_t* immolate = f.build("immolate");
  action_t* late = f.build("conflagrate", "ticks_lost=2");
  immolate->execute();
  f.run_until(3.01 * 2);
  EXPECT_FALSE(late->ready()) << "three ticks left";
  f.run_until(9.01);
  EXPECT_TRUE(late->ready());
}

TEST(warlock_destruction, incinerate_adds_its_bonus_on_a_burning_target)
{
  // Two effects depend on the burning target. The flat 157 is added to the base damage first, and
  // Fire and Brimstone's 15% then applies to the sum: (629 + 157) * 1.15 is 903.9. Without
  // Immolate neither counts, and the hit stays at 629.
  warlock_fixture_t f({ "fire_and_brimstone=5" });
  action_t* incinerate = f.build("incinerate");
  incinerate->execute();
  EXPECT_DOUBLE_EQ(incinerate->direct_dmg, 629);
  f.build("immolate")->execute();
  incinerate->execute();
  EXPECT_DOUBLE_EQ(incinerate->direct_dmg, (629 + 157) * 1.15);

  // chaos bolt takes the same 15% before 3.2.0 and is never resisted
  warlock_fixture_t later({ "chaos_bolt=1", "fire_and_brimstone=5" },
                          { "patch=3.2.0", "target_level=83" });
  action_t* bolt = later.build("chaos_bolt");
  later.build("immolate")->execute();
  bolt->execute();
  EXPECT_DOUBLE_EQ(bolt->direct_dmg, 1621 * 1.10);
}

TEST(warlock_destruction, soul_fire_is_faster_under_decimation_and_ends_it_even_when_it_misses)
{
  for (int rank : { 1, 2 })
  {
    warlock_fixture_t f({ "decimation=" + std::to_string(rank) });
    f.health(30);
    action_t* soul_fire = f.build("soul_fire");
    // The option asks for two things at once: the buff has to be up and another bolt has to be in
    // flight. The buff alone is not enough, as the check after the first landing shows, and before
    // that there is neither.
    action_t* waiting = f.build("soul_fire", "decimation=1");
    EXPECT_FALSE(waiting->ready());
    f.build("shadow_bolt")->execute();
    // Past the landing at about 1.43 s, so the queue is empty again and only the buff is left.
    f.run_until(2.0);
    ASSERT_EQ(f.term("buff.decimation", EXP_RES_BOOL), 1);
    EXPECT_DOUBLE_EQ(soul_fire->execute_time(), rank == 1 ? 3.9 : 2.4);
    EXPECT_FALSE(waiting->ready()) << "at 30 yards, no bolt in flight";
    f.build("shadow_bolt")->execute();
    EXPECT_TRUE(waiting->ready());
    // Set only now, because the earlier bolts had to land to bring the buff. The miss shows that
    // the buff is spent by the cast and not by a hit.
    f.land(false);
    soul_fire->execute();
    EXPECT_EQ(f.term("buff.decimation", EXP_RES_BOOL), 0);
  }
}

TEST(warlock_destruction, shadowflame_ticks_as_fire_once_it_lands)
{
  // The action changes its own `school` field, and does so only when the spell lands: the direct
  // hit belongs to one school and the ticks that follow to the other. Code that reads the field
  // has to know at which stage it is asked.
  warlock_fixture_t f;
  action_t* shadowflame = f.build("shadowflame");
  f.land(false);
  shadowflame->execute();
  EXPECT_EQ(shadowflame->school, SCHOOL_SHADOW);
  f.land(true);
  shadowflame->execute();
  EXPECT_EQ(shadowflame->school, SCHOOL_FIRE);
  EXPECT_DOUBLE_EQ(shadowflame->direct_dmg, 643);
}

// ---------------------------------------------------------------------------
// Curses and drains
// ---------------------------------------------------------------------------

TEST(warlock_curses, one_curse_at_a_time_and_doom_strikes_as_direct_damage)
{
  // All curses share one slot, so a running Agony also blocks a second Agony. Once its 24 s are
  // over the slot is free for another curse.
  warlock_fixture_t f;
  action_t* agony = f.build("curse_of_agony");
  action_t* doom = f.build("curse_of_doom");
  action_t* elements = f.build("curse_of_elements");
  agony->execute();
  for (action_t* a : { agony, doom, elements })
    EXPECT_FALSE(a->ready()) << a->name();
  f.run_until(24.01);
  EXPECT_TRUE(doom->ready());

  int direct = 0, ticks = 0;
  // Registered only now, after Agony has finished, so that its ticks are not counted with Doom's.
  f.w->register_direct_damage_callback(new counting_callback_t(f.w, &direct));
  f.w->register_tick_damage_callback(new counting_callback_t(f.w, &ticks));
  doom->execute();
  EXPECT_EQ(direct, 0);
  // Doom was cast at 24.01 s and strikes 60 s later, at 84.01 s. Only the direct-damage callbacks
  // may hear of it, while the statistics still record a tick. A change to how Doom deals its
  // damage has to keep both sides.
  f.run_until(84.02);
  EXPECT_EQ(direct, 1);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(doom->stats->num_ticks, 1) << "booked as a tick";
}

TEST(warlock_curses, curse_of_elements_waits_for_a_weaker_spell_damage_debuff)
{
  warlock_fixture_t f({ "soul_siphon=1" });
  action_t* elements = f.build("curse_of_elements");
  action_t* drain = f.build("drain_life");
  // Earth and Moon raises the same kind of damage. At 13 the curse would add nothing and is
  // refused; at 12 its own 13 is better and it is allowed.
  f.sim.target->debuffs.earth_and_moon = 13;
  EXPECT_FALSE(elements->ready());
  f.sim.target->debuffs.earth_and_moon = 12;
  ASSERT_TRUE(elements->ready());
  elements->execute();
  EXPECT_EQ(f.sim.target->debuffs.curse_of_elements, 13);
  drain->player_buff();
  EXPECT_DOUBLE_EQ(drain->player_multiplier, 1.03) << "one affliction effect";
  // The curse lasts 300 s. When it ends the stored event pointer has to be cleared along with the
  // value, or a later cast would still refer to an event that has already run.
  f.run_until(300.5);
  EXPECT_EQ(f.sim.target->debuffs.curse_of_elements, 0);
  EXPECT_EQ(f.sim.target->expirations.curse_of_elements, nullptr);
  EXPECT_TRUE(elements->ready());
}

TEST(warlock_drains, soul_siphon_grows_with_affliction_effects_up_to_its_cap)
{
  // At two ranks each effect is worth 6%, so Corruption and Agony make 1.12. Four effects would
  // make 1.24, but the bonus stops at 18%, the worth of three.
  warlock_fixture_t f({ "soul_siphon=2", "unstable_affliction=1", "haunt=1" });
  action_t* drain = f.build("drain_life");
  f.build("corruption")->execute();
  f.build("curse_of_agony")->execute();
  drain->player_buff();
  EXPECT_DOUBLE_EQ(drain->player_multiplier, 1.12);
  f.build("unstable_affliction")->execute();
  f.build("haunt")->execute();
  drain->player_buff();
  EXPECT_DOUBLE_EQ(drain->player_multiplier, 1.18);
}

// ---------------------------------------------------------------------------
// Demonology and utility
// ---------------------------------------------------------------------------

TEST(warlock_utility, stones_replace_each_other_once_and_fel_armor_is_worn_once)
{
  // Two ranks of Master Conjuror are in the figures checked here: 196 crit rating and 240 haste
  // rating. Crit is held as a fraction, so the rating has to be divided by the rating for full
  // crit before it is compared.
  warlock_fixture_t f({ "master_conjuror=2" });
  player_t* w = f.w;
  double crit = w->spell_crit;
  action_t* fire = f.build("fire_stone");
  action_t* spell = f.build("spell_stone");
  fire->execute();
  EXPECT_NEAR(w->spell_crit, crit + 196 / w->rating.spell_crit, 1e-12);
  EXPECT_FALSE(fire->ready());
  ASSERT_TRUE(spell->ready());
  // Using the second stone must take back exactly what the first one gave. Crit is compared with
  // the value from before either stone, so a leftover would show.
  spell->execute();
  EXPECT_NEAR(w->spell_crit, crit, 1e-12) << "the fire stone's crit went with it";
  EXPECT_DOUBLE_EQ(w->haste_rating, 240);
  EXPECT_FALSE(fire->ready()) << "each stone once per fight";
  EXPECT_FALSE(spell->ready());

  // At this level Fel Armor has no spell power to give, so a zero value cannot be taken to mean
  // that the armor is off. It has to remember on its own that it is worn, or it would be cast
  // again and add its 0.3 per spirit each time.
  warlock_fixture_t low({ "level=61" });
  action_t* armor = low.build("fel_armor");
  double per_spirit = low.w->spell_power_per_spirit;
  ASSERT_TRUE(armor->ready());
  armor->execute();
  EXPECT_FALSE(armor->ready()) << "no spell power below 62, still worn once";
  EXPECT_DOUBLE_EQ(low.w->spell_power_per_spirit, per_spirit + 0.3);
  low.run_until(20.1);
  EXPECT_NEAR(low.w->get_gain("fel_armor")->actual, 0, 1e-12);
  EXPECT_TRUE(armor->ticking) << "its ticks never end";
}

TEST(warlock_utility, summon_pet_only_early_with_no_demon_out)
{
  // Goes through the action, unlike `summon()`, because its conditions are what is tested: no
  // demon may be out, and the fight must be in its first 10 s. Dismissing the demon early makes it
  // ready again; the clock then closes it.
  warlock_fixture_t f;
  action_t* summon = f.build("summon_pet", "felhunter");
  ASSERT_TRUE(summon->ready());
  summon->execute();
  EXPECT_EQ(f.w->find_pet("felhunter")->sleeping, 0);
  EXPECT_FALSE(summon->ready());
  f.w->find_pet("felhunter")->dismiss();
  EXPECT_TRUE(summon->ready());
  f.run_until(10.5);
  EXPECT_FALSE(summon->ready());
}

TEST(warlock_utility, inferno_brings_the_infernal_for_a_minute_in_place_of_the_demon)
{
  warlock_fixture_t f;
  pet_t* felguard = f.summon("felguard");
  action_t* inferno = f.build("inferno");
  // The fixture's fight lasts 300 s and Inferno accepts at most 60 s to live, so the action
  // refuses. It is then executed directly to look at its effects apart from that condition.
  EXPECT_FALSE(inferno->ready()) << "the target does not die within 60 s";
  inferno->execute();
  pet_t* infernal = f.w->find_pet("infernal");
  EXPECT_EQ(felguard->sleeping, 1);
  EXPECT_EQ(infernal->sleeping, 0);
  action_t* tap = f.build("life_tap", "inferno=1");
  f.w->resource_current[RESOURCE_MANA] = MAX_MANA;
  // At full mana this tap is ready for one reason only, that the infernal is the active demon,
  // which makes it a probe for that piece of state. It is used again after 60 s to show that the
  // state was cleared and the felguard did not come back.
  EXPECT_TRUE(tap->ready()) << "the infernal is the active demon";
  f.run_until(60.01);
  EXPECT_EQ(infernal->sleeping, 1);
  EXPECT_FALSE(tap->ready()) << "no demon is active after it";
  EXPECT_FALSE(f.build("summon_pet", "imp")->ready()) << "past the first 10 s";
}

TEST(warlock_utility, demonic_empowerment_lasts_by_demon_and_waits_for_frenzy)
{
  // The second action waits for ten stacks of Demonic Frenzy. A demon that has none can never meet
  // that, so the option makes the action wait for the felguard.
  warlock_fixture_t f({ "demonic_empowerment=1" });
  action_t* empower = f.build("demonic_empowerment");
  action_t* on_frenzy = f.build("demonic_empowerment", "demonic_frenzy=10");
  EXPECT_FALSE(empower->ready()) << "no demon out";
  pet_t* succubus = f.summon("succubus");
  EXPECT_TRUE(empower->ready());
  EXPECT_FALSE(on_frenzy->ready()) << "Demonic Frenzy is the felguard's";
  f.capture();
  empower->execute();
  // For the succubus the effect begins and ends within these 0.02 s, so both lines have to be in
  // the trace already. The end is an event of its own and needs the clock to move.
  f.run_until(0.02);
  std::string trace = f.trace();
  EXPECT_NE(trace.find("W_succubus gains Demonic Empowerment"), std::string::npos) << trace;
  EXPECT_NE(trace.find("W_succubus loses Demonic Empowerment"), std::string::npos);
  (void)succubus;
}

TEST(warlock_utility, immolation_ticks_only_while_metamorphosis_lasts)
{
  // The form starts at 0 and ends at 30 s. An aura lit at 19.5 s ticks each second from 20.5 to
  // 29.5, which makes ten ticks; the one due at 30.5 must not come.
  warlock_fixture_t f({ "metamorphosis=1" });
  action_t* immolation = f.build("immolation");
  EXPECT_FALSE(immolation->ready());
  f.build("metamorphosis")->execute();
  ASSERT_TRUE(immolation->ready());
  f.run_until(19.5);
  immolation->execute();
  f.run_until(31.0);
  EXPECT_EQ(immolation->stats->num_ticks, 10);
  EXPECT_FALSE(immolation->ticking) << "the form ended, so did the aura";
}

// ---------------------------------------------------------------------------
// Demons
// ---------------------------------------------------------------------------

// Each demon action's share of the warlock's spell power: 57% as attack
// power for attacks, 15% for spells, none for the infernal's swing, all of
// the warlock's fire spell power for its immolation aura.
TEST(warlock_demons, actions_take_their_share_of_the_warlock_power)
{
  struct row_t
  {
    const char* demon;
    const char* action;
    double attack_power, spell_power;  // added to the demon's own
  };
  // clang-format off
  const row_t rows[] = {
    { "felguard", "felguard_melee", 570, 0 }, { "felguard", "cleave", 570, 0 },
    { "felhunter", "felhunter_melee", 570, 0 }, { "felhunter", "shadow_bite", 570, 0 },
    { "imp", "fire_bolt", 0, 150 },           { "succubus", "lash_of_pain", 0, 150 },
    { "succubus", "succubus_melee", 570, 0 }, { "doomguard", "doomguard_melee", 570, 0 },
    { "infernal", "infernal_melee", 0, 0 },
  };
  // clang-format on
  for (const row_t& r : rows)
  {
    // A spell power of 1000 makes the shares easy to read: 57% is 570 and 15% is 150. The demon's
    // own power is subtracted, so only what comes from the warlock is compared.
    warlock_fixture_t f({ "gear_spell_power=1000", "improved_demonic_tactics=3" });
    pet_t* pet = f.summon(r.demon);
    action_t* a = pet->find_action(r.action);
    ASSERT_NE(a, nullptr) << r.action;
    a->player_buff();
    SCOPED_TRACE(r.action);
    if (a->type == ACTION_ATTACK)
    {
      EXPECT_NEAR(a->player_attack_power - pet->composite_attack_power(), r.attack_power, 1e-9);
      // Three ranks pass on 30% of the warlock's crit, and the infernal gets none. The fixture
      // forces that crit to about -10, so the share is a large negative number here; the check
      // holds because both sides use the same value.
      double tactics = std::string(r.demon) == "infernal" ? 0 : 0.3 * f.w->composite_spell_crit();
      EXPECT_NEAR(a->player_crit - pet->composite_attack_crit(), tactics, 1e-12);
    }
    else
    {
      EXPECT_NEAR(a->player_spell_power - pet->composite_spell_power(a->school), r.spell_power,
                  1e-9);
    }
  }

  warlock_fixture_t f({ "gear_spell_power=1000" });
  pet_t* infernal = f.summon("infernal");
  action_t* aura = infernal->find_action("immolation");
  // The aura takes the full 1000 rather than the 15% of other demon spells, so it needs a check
  // apart from the table.
  aura->player_buff();
  EXPECT_DOUBLE_EQ(aura->player_spell_power, 1000);
}

TEST(warlock_demons, talents_shape_demon_actions_but_not_the_infernal_or_doomguard)
{
  // All three talents are given at once, yet the doomguard and the infernal have to keep their own
  // plain factors, 1.98 and 3.2. The imp gets 0.05 more crit than the felguard's 0.10, and the
  // felguard one more 5% on its damage.
  warlock_fixture_t f({ "demonic_tactics=5", "unholy_power=5", "master_demonologist=5" });
  action_t* melee = f.w->find_pet("felguard")->find_action("felguard_melee");
  EXPECT_NEAR(melee->base_crit, 0.10, 1e-12);
  EXPECT_NEAR(melee->base_multiplier, 1.2 * 1.05 * 1.05, 1e-12);
  action_t* bolt = f.w->find_pet("imp")->find_action("fire_bolt");
  EXPECT_NEAR(bolt->base_crit, 0.15, 1e-12);
  EXPECT_NEAR(bolt->base_multiplier, 1.2 * 1.05, 1e-12);
  action_t* doom = f.w->find_pet("doomguard")->find_action("doomguard_melee");
  EXPECT_NEAR(doom->base_crit, 0, 1e-12);
  EXPECT_NEAR(doom->base_multiplier, 1.98, 1e-12);
  action_t* infernal = f.w->find_pet("infernal")->find_action("infernal_melee");
  EXPECT_NEAR(infernal->base_multiplier, 3.2, 1e-12);
  EXPECT_NEAR(f.w->find_pet("infernal")->find_action("immolation")->base_multiplier, 1, 1e-12);

  // The two talents that shorten the cast add up: two ranks of each take one second off the plain
  // 2.5 s. Improved Imp's 30% goes into both ends of the damage range and not into the multiplier.
  warlock_fixture_t imp({ "improved_imp=3", "improved_fire_bolt=2", "demonic_power=2" });
  action_t* fire_bolt = imp.w->find_pet("imp")->find_action("fire_bolt");
  EXPECT_DOUBLE_EQ(fire_bolt->base_execute_time, 1.5);
  EXPECT_DOUBLE_EQ(fire_bolt->base_dd_min, 203 * 1.3);
  EXPECT_DOUBLE_EQ(fire_bolt->base_dd_max, 227 * 1.3);
  warlock_fixture_t plain;
  EXPECT_DOUBLE_EQ(plain.w->find_pet("imp")->find_action("fire_bolt")->base_execute_time, 2.5);
}

TEST(warlock_demons, felguard_frenzy_grows_per_damaging_swing_up_to_ten)
{
  for (int brutality : { 0, 1 })
  {
    warlock_fixture_t f(
      { "demonic_empowerment=1", "demonic_brutality=" + std::to_string(brutality) });
    pet_t* felguard = f.summon("felguard");
    // Set on the warlock, because the demon reads its owner's hit. Dodges and glancing blows are
    // turned off on the swing itself, so every swing does damage and adds its stack.
    f.w->attack_hit = 1.0;  // a demon takes its warlock's hit
    action_t* melee = felguard->find_action("felguard_melee");
    melee->may_dodge = melee->may_glance = false;
    action_t* on_frenzy = f.build("demonic_empowerment", "demonic_frenzy=10");
    melee->player_buff();
    // Taken before the first swing, while there are no stacks, as the base for the ratio at the
    // end.
    double plain_power = melee->player_attack_power;
    for (int i = 0; i < 9; i++)
      melee->execute();
    EXPECT_FALSE(on_frenzy->ready());
    // Twelve swings in all, two more than the limit. Ten stacks of 5% give 1.5, and one rank of
    // Demonic Brutality makes each worth 6%, for 1.6; without the limit the results would be 1.6
    // and 1.72.
    for (int i = 0; i < 3; i++)
      melee->execute();
    EXPECT_TRUE(on_frenzy->ready());
    melee->player_buff();
    EXPECT_NEAR(melee->player_attack_power, plain_power * (brutality ? 1.6 : 1.5), 1e-9);
  }
}

TEST(warlock_demons, a_critical_fire_bolt_brings_empowered_imp)
{
  warlock_fixture_t f({ "empowered_imp=3" });
  pet_t* imp = f.summon("imp");
  action_t* bolt = imp->find_action("fire_bolt");
  // Hit and crit are set on the imp itself, since the fixture's own settings are the warlock's.
  // Three ranks make the proc certain, so the crit alone decides.
  imp->spell_hit = 1.0;
  imp->spell_crit = -10;
  bolt->execute();
  EXPECT_FALSE(f.buff("empowered_imp")->is_up());
  imp->spell_crit = 10;
  bolt->execute();
  EXPECT_TRUE(f.buff("empowered_imp")->is_up());
}

// The infernal, with no action list, is readied every 0.1 s, yet swings and
// pulses its aura once each every 2 s from the summon.
TEST(warlock_demons, infernal_swings_and_pulses_once_every_two_seconds)
{
  warlock_fixture_t f;
  pet_t* infernal = f.summon("infernal");
  // Readied every 0.1 s, it gets about a hundred chances in this time. Only the 2 s spacing of the
  // two actions keeps each at five, so the count would rise sharply if that were lost.
  f.run_until(10.05);
  EXPECT_EQ(infernal->find_action("immolation")->stats->num_executes, 5);
  EXPECT_EQ(infernal->find_action("infernal_melee")->stats->num_executes, 5);
  // The warlock's spell hit is forced to 1 here, so a zero shows that the infernal does not take
  // it over.
  EXPECT_EQ(infernal->composite_spell_hit(), 0);
}

TEST(warlock_demons, an_interrupted_demon_stops_swinging_until_readied_again)
{
  warlock_fixture_t f;
  pet_t* felhunter = f.summon("felhunter");
  action_t* melee = felhunter->find_action("felhunter_melee");
  EXPECT_NE(melee->execute_event, nullptr);
  felhunter->interrupt();
  // The interruption has to clear the pointer as well as cancel the event. A pointer left in place
  // would make the demon look as if it were still swinging, and the next readiness would not start
  // again.
  EXPECT_EQ(melee->execute_event, nullptr);
  f.run_until(0.5);
  EXPECT_NE(melee->execute_event, nullptr) << "its next readiness starts the swings again";
}

// ---------------------------------------------------------------------------
// Demonic Pact
// ---------------------------------------------------------------------------

namespace
{
// Runs a demon's crit callbacks as its auto attack's crit would.
void demon_crits(pet_t* pet, const char* action)
{
  // Calls the callbacks directly, with no swing, roll or damage, so a test can place a crit at an
  // exact time. The action is passed along because callbacks receive the one that triggered them.
  trigger_callbacks(pet->attack_result_callbacks[RESULT_CRIT], pet->find_action(action));
}

// A demon whose own swings never crit, so that only the test's crits count.
pet_t* calm(pet_t* pet)
{
  // Affects only the demon's swings as the clock runs. `demon_crits()` makes no roll and still
  // works.
  pet->attack_crit = -10;
  return pet;
}

// Every event waiting in the wheel that has not been canceled.
std::vector<event_t*> live_events(sim_t& sim)
{
  // A copy made at the time of the call: events posted later are not in it, and the pointers hold
  // only as long as the events are still waiting.
  std::vector<event_t*> live;
  for (event_t* e : sim.pending_events())
    if (!e->canceled)
      live.push_back(e);
  return live;
}
}  // namespace

TEST(warlock_pact, raises_a_mage_spell_power_while_it_lasts)
{
  warlock_fixture_t f({ "demonic_pact=5", "gear_spell_power=1000" }, {},
                      { "mage=M", "armor_type=", "actions=wait" });
  player_t* mage = f.sim.find_player("M");
  pet_t* felguard = calm(f.summon("felguard"));
  // Read before the pact, so the later checks compare with the mage's own spell power, whatever it
  // is. Five ranks pass on 10% of the warlock's 1000.
  double before = mage->composite_spell_power(SCHOOL_FIRE);
  f.capture();
  demon_crits(felguard, "felguard_melee");
  EXPECT_DOUBLE_EQ(mage->buffs.demonic_pact, 100);
  EXPECT_DOUBLE_EQ(mage->composite_spell_power(SCHOOL_FIRE), before + 100);
  EXPECT_DOUBLE_EQ(f.w->buffs.demonic_pact, 100);
  EXPECT_EQ(mage->buffs.demonic_pact_pet, felguard);
  EXPECT_NE(f.trace().find("M gains Demonic Pact"), std::string::npos);

  // an unchanged value only pushes the end back; a new one replaces the pact
  f.run_until(5);
  demon_crits(felguard, "felguard_melee");
  f.run_until(16.9);
  EXPECT_DOUBLE_EQ(mage->buffs.demonic_pact, 100);
  // Raised to 1100 just before the pact runs out, so the next crit brings 110 and an end at 28.9
  // s. The old end, due at 17 s, has to be cancelled, or it would take the new pact away a moment
  // later.
  f.w->spell_power[SCHOOL_MAX] += 100;
  demon_crits(felguard, "felguard_melee");
  EXPECT_DOUBLE_EQ(mage->buffs.demonic_pact, 110);
  f.run_until(17.1);
  EXPECT_DOUBLE_EQ(mage->buffs.demonic_pact, 110) << "the old end was cancelled";
  f.run_until(29.0);
  EXPECT_DOUBLE_EQ(mage->buffs.demonic_pact, 0);
  EXPECT_DOUBLE_EQ(mage->composite_spell_power(SCHOOL_FIRE), before);
}

// With Fel Armor the pact's own share of the spell power comes back out of
// the sum a hair off; an unchanged value must still only push the end back,
// never start the pact again.
TEST(warlock_pact, an_unchanged_value_after_rounding_only_moves_the_end)
{
  // The values are chosen so that the sum has fractions: the armor adds a share of spirit to the
  // 1200. Comparing old and new values exactly would then see a difference where there is none.
  warlock_fixture_t f({ "demonic_pact=5", "gear_spell_power=1200" }, {},
                      { "mage=M", "armor_type=", "actions=wait" });
  f.build("fel_armor")->execute();
  pet_t* felguard = calm(f.summon("felguard"));
  f.capture();
  for (double at : { 0.0, 4.0, 8.0 })
  {
    f.run_until(at);
    demon_crits(felguard, "felguard_melee");
  }
  std::string trace = f.trace();
  size_t gains = 0;
  // Counts every occurrence of the line by searching on from one past the last match. Three crits
  // with the same value may start the pact only once.
  for (size_t at = trace.find("M gains Demonic Pact"); at != std::string::npos;
       at = trace.find("M gains Demonic Pact", at + 1))
    gains++;
  EXPECT_EQ(gains, 1u) << trace;
  // The last crit came at 8 s, so the end lies at 20 s. At 19.9 s the pact is up only if both
  // later crits moved it.
  f.run_until(19.9);
  EXPECT_GT(f.sim.find_player("M")->buffs.demonic_pact, 0) << "the end moved to 20 s";
}

// In a simulation that raises spell power, only the warlock's own value
// carries the raise.
TEST(warlock_pact, honours_the_scale_delta_of_spell_power)
{
  // Uses the plain class run, because the scaling has to be set before initialisation and the
  // fixture initialises in its constructor.
  class_run_t run("warlock",
                  { "demonic_pact=5", "gear_spell_power=1000", "actions=wait", "mage=M",
                    "armor_type=", "actions=wait" },
                  {}, "W");
  sim_t& sim = run.sim;
  sim.scaling->scale_stat = STAT_SPELL_POWER;
  sim.scaling->scale_value = 100;
  sim.init();
  sim.reset();
  player_t* w = run.player;
  w->summon_pet("imp");
  // the imp has no auto attack: its crits are spell crits
  trigger_callbacks(w->find_pet("imp")->spell_result_callbacks[RESULT_CRIT],
                    w->find_pet("imp")->find_action("fire_bolt"));
  // The warlock's spell power is 1100 with the raise, so its own pact is 110. The mage and the imp
  // get 100, worked out without the raise, so that the scaling result measures the warlock's gain
  // alone and not what the others make of it.
  EXPECT_DOUBLE_EQ(w->buffs.demonic_pact, 110);
  EXPECT_DOUBLE_EQ(sim.find_player("M")->buffs.demonic_pact, 100);
  EXPECT_DOUBLE_EQ(w->find_pet("imp")->buffs.demonic_pact, 100);
}

// Felguard's pact up, then inferno sends the felguard away: the pact ends
// with it, its canceled end is dropped when due and its block goes to a new
// event; the infernal's crit then must not cancel that event.
TEST(warlock_pact, a_dismissed_demon_keeps_no_hold_of_its_cancelled_pact)
{
  // The felguard's pact starts at 0 and would end at 12 s. The infernal is calmed before it is
  // summoned, so that none of its own swings can start a pact before the test does.
  warlock_fixture_t f({ "demonic_pact=5" });
  pet_t* felguard = calm(f.summon("felguard"));
  pet_t* infernal = calm(f.w->find_pet("infernal"));
  demon_crits(felguard, "felguard_melee");
  f.run_until(1.0);
  f.build("inferno")->execute();
  ASSERT_EQ(felguard->sleeping, 1);
  EXPECT_EQ(f.w->buffs.demonic_pact, 0) << "the pact went with the felguard";

  // the felguard's pact would have ended at 12 s: the loop drops it then and
  // hands its block to the next events posted
  f.run_until(12.0 + 1e-6);
  bool reached = false;
  // The events are allocated from the simulation, which hands out the blocks of dropped events
  // again. Two are posted so that a block just released is likely in use by a living event, and
  // both lie 100 s ahead so that they are still waiting at the end.
  new (&f.sim) stop_event_t(&f.sim, 100, &reached);
  new (&f.sim) stop_event_t(&f.sim, 100, &reached);
  std::vector<event_t*> live = live_events(f.sim);
  // Without the two events in the list the loop below would have nothing to compare and would pass
  // without testing anything, so the test stops here.
  ASSERT_GE(live.size(), 2u);
  demon_crits(infernal, "infernal_melee");
  // Every event that was waiting before the infernal's crit must still be uncancelled. A demon
  // that kept a pointer to its own old end event would cancel whichever event now lives in that
  // block, so an ended pact has to let go of its event.
  for (event_t* e : live)
    EXPECT_EQ(e->canceled, 0) << e->name;
  EXPECT_EQ(f.w->buffs.demonic_pact_pet, infernal);
}
