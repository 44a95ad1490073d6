// The druid: the build its talents choose, base values and composite
// statistics, options and talent positions, default action lists, the raid
// debuffs it keeps up over the raid's own, Innervate's mana, Mark of the
// Wild, and the treants.
//
// Each test builds a druid through the option parser (the class fixture),
// with the raid buffs off and a target of its level, and either runs whole
// fights or initialises it and drives its actions and the clock by hand.
// Hits are made certain by the player's own spell hit.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A druid initialised and reset for a fight, the target's raid debuffs on,
// its actions built and driven by the test.
struct druid_at_rest_t : public class_run_t
{
  player_t* druid;

  explicit druid_at_rest_t(const std::vector<std::string>& druid_options,
                           const std::vector<std::string>& sim_options = {})
    : class_run_t("druid", joined({ "actions=wait" }, druid_options), sim_options, "D"),
      druid(player)
  {
    sim.init();
    sim.reset();
    sim.target->combat_begin();
    druid->combat_begin();
  }

  target_t::debuff_t& debuffs() { return sim.target->debuffs; }
};

// A druid's base mana at level 80.
constexpr double BASE_MANA = 3496;
}  // namespace

// ---------------------------------------------------------------------------
// The build, base values and composite statistics
// ---------------------------------------------------------------------------

TEST(druid_state, the_moonkin_form_talent_decides_the_build)
{
  struct row_t
  {
    std::vector<std::string> options;
    double energy, mana;
    int resource, role, tree;
  };
  const row_t rows[] = {
    { {}, 100, 0, RESOURCE_ENERGY, 1, TREE_FERAL },
    { { "mangle=1", "furor=5" }, 100, 0, RESOURCE_ENERGY, 1, TREE_FERAL },
    { { "moonkin_form=1" }, 0, BASE_MANA, RESOURCE_MANA, 2, TREE_BALANCE },
    { { "moonkin_form=2", "level=70" }, 0, 2090, RESOURCE_MANA, 2, TREE_BALANCE },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.options.empty() ? "none" : r.options[0]);
    druid_at_rest_t d(r.options);
    player_t* p = d.druid;
    EXPECT_EQ(p->resource_base[RESOURCE_ENERGY], r.energy);
    EXPECT_EQ(p->resource_base[RESOURCE_MANA], r.mana);
    EXPECT_EQ(p->resource_max[RESOURCE_ENERGY], r.energy);
    EXPECT_EQ(p->primary_resource(), r.resource);
    EXPECT_EQ(p->primary_role(), r.role);
    EXPECT_EQ(p->primary_tree(), r.tree);
  }
}

// Look again once 20 energy are there, every 0.1 s at the soonest; a caster
// has no energy and waits two seconds.
TEST(druid_state, waiting_follows_the_energy_left)
{
  const struct
  {
    double energy, wait;
  } rows[] = { { 21, 0.1 }, { 20, 0.1 }, { 19.5, 0.1 }, { 15, 0.5 }, { 0, 2.0 } };
  druid_at_rest_t cat({});
  for (const auto& r : rows)
  {
    cat.druid->resource_current[RESOURCE_ENERGY] = r.energy;
    EXPECT_DOUBLE_EQ(cat.druid->available(), r.wait) << r.energy;
  }
  druid_at_rest_t caster({ "moonkin_form=1" });
  EXPECT_DOUBLE_EQ(caster.druid->available(), 2.0);
}

TEST(druid_state, base_values_follow_the_level_and_talents)
{
  druid_at_rest_t plain({});
  player_t* p = plain.druid;
  const double attributes[] = { 94, 77, 100, 138, 161 };
  for (int a = ATTR_STRENGTH; a <= ATTR_SPIRIT; a++)
    EXPECT_EQ(p->attribute_base[a], attributes[a - ATTR_STRENGTH]) << a;
  EXPECT_DOUBLE_EQ(p->base_spell_crit, 0.0185298);
  EXPECT_DOUBLE_EQ(p->base_attack_crit, 0.0747516);
  EXPECT_DOUBLE_EQ(p->base_attack_power, 140);
  EXPECT_EQ(p->resource_base[RESOURCE_HEALTH], 3600);
  EXPECT_EQ(p->energy_regen_per_second, 10);
  EXPECT_EQ(p->base_gcd, 1.5);
  // haste rating gives 30% more attack haste, and no more spell haste
  rating_t rating;
  rating.init(80);
  EXPECT_DOUBLE_EQ(p->rating.attack_haste, rating.attack_haste / 1.3);
  EXPECT_DOUBLE_EQ(p->rating.spell_haste, rating.spell_haste);

  druid_at_rest_t cat({ "furor=5", "intensity=2", "dreamstate=3", "lunar_guidance=3",
                        "improved_moonkin_form=3", "primal_precision=2" });
  p = cat.druid;
  EXPECT_DOUBLE_EQ(p->attribute_multiplier_initial[ATTR_INTELLECT], 1.0) << "Furor needs the form";
  EXPECT_DOUBLE_EQ(p->mana_regen_while_casting, 0.33);
  EXPECT_DOUBLE_EQ(p->mp5_per_intellect, 0.10);
  EXPECT_DOUBLE_EQ(p->initial_spell_power_per_intellect, 0.12);
  EXPECT_DOUBLE_EQ(p->initial_spell_power_per_spirit, 0.3);
  EXPECT_DOUBLE_EQ(p->base_attack_expertise, 0.025);

  druid_at_rest_t moonkin(
    { "moonkin_form=1", "furor=5", "survival_of_the_fittest=3", "improved_mark_of_the_wild=2" });
  p = moonkin.druid;
  for (int a = 0; a < ATTRIBUTE_MAX; a++)
    EXPECT_DOUBLE_EQ(p->attribute_multiplier_initial[a],
                     (a == ATTR_INTELLECT ? 1.1 : 1.0) * 1.06 * 1.02)
      << a;
}

// 405 attack power from level, strength and agility, and feral attack power
// of 14 per point of the main hand's damage per second above the cat's own
// 54.8, never below 0 (a weaker weapon, no weapon, a caster, who keeps no
// weapon figure, with or without Predatory Strikes).
TEST(druid_state, attack_power_carries_the_weapon_above_the_cats_own)
{
  struct row_t
  {
    std::vector<std::string> options;
    double swing_time;  // a hand-made weapon of 100 dps, or 0 for the options' own
    double power;
  };
  const std::string club = "main_hand=club,weapon=staff_3.6speed_100dps";
  const std::string twig = "main_hand=twig,weapon=staff_3.6speed_40dps";
  const row_t rows[] = {
    { {}, 0, 405 },
    { { club }, 0, 405 + 632.8 },
    { { club, "predatory_strikes=3" }, 0, 405 + 120 + 632.8 * 1.2 },
    { { twig }, 0, 405 },
    { { twig, "predatory_strikes=3" }, 0, 405 + 120 },
    { { club, "moonkin_form=1" }, 0, 405 },
    { { "moonkin_form=1", "predatory_strikes=3" }, 0, 405 + 120 },
    // a weapon without a swing time has no damage per second
    { {}, -1, 405 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.power);
    class_run_t run("druid", r.options, {}, "D");
    if (r.swing_time < 0)
      run.player->main_hand_weapon = weapon_t(WEAPON_STAFF, 100, 0);
    run.sim.init();
    run.sim.reset();
    EXPECT_NEAR(run.player->composite_attack_power(), r.power, 1e-9);
  }

  // cat form adds 160, its talents' crit and Heart of the Wild
  druid_at_rest_t d({ "heart_of_the_wild=5", "sharpened_claws=3", "master_shapeshifter=2" });
  double power = d.druid->composite_attack_power();
  double crit = d.druid->composite_attack_crit();
  double multiplier = d.druid->composite_attack_power_multiplier();
  d.build("cat_form")->execute();
  EXPECT_NEAR(d.druid->composite_attack_power(), power + 160, 1e-9);
  EXPECT_NEAR(d.druid->composite_attack_crit(), crit + 0.10, 1e-12);
  EXPECT_NEAR(d.druid->composite_attack_power_multiplier(), multiplier * 1.1, 1e-12);
  EXPECT_EQ(d.druid->main_hand_weapon.type, WEAPON_BEAST);
  EXPECT_DOUBLE_EQ(d.druid->main_hand_weapon.swing_time, 1.0);
  EXPECT_EQ(d.druid->base_gcd, 1.0);
}

TEST(druid_state, spell_hit_and_crit_carry_their_talents)
{
  druid_at_rest_t plain({ "moonkin_form=1" });
  druid_at_rest_t talented({ "moonkin_form=1", "balance_of_power=2", "natural_perfection=3" });
  EXPECT_NEAR(talented.druid->composite_spell_hit() - plain.druid->composite_spell_hit(), 0.04,
              1e-12);
  EXPECT_NEAR(talented.druid->composite_spell_crit() - plain.druid->composite_spell_crit(), 0.03,
              1e-12);
}

// ---------------------------------------------------------------------------
// Options and talents
// ---------------------------------------------------------------------------

TEST(druid_talents, options_and_tree_positions_name_the_same_fields)
{
  struct row_t
  {
    int tree, position;
    const char* option;
  };
  const row_t rows[] = {
    { 0, 1, "starlight_wrath" },
    { 0, 2, "genesis" },
    { 0, 3, "moonglow" },
    { 0, 4, "natures_majesty" },
    { 0, 5, "improved_moonfire" },
    { 0, 6, "brambles" },
    { 0, 7, "natures_grace" },
    { 0, 8, "natures_splendor" },
    { 0, 9, "natures_reach" },
    { 0, 10, "vengeance" },
    { 0, 11, "celestial_focus" },
    { 0, 12, "lunar_guidance" },
    { 0, 13, "insect_swarm" },
    { 0, 14, "improved_insect_swarm" },
    { 0, 15, "dreamstate" },
    { 0, 16, "moonfury" },
    { 0, 17, "balance_of_power" },
    { 0, 18, "moonkin_form" },
    { 0, 19, "improved_moonkin_form" },
    { 0, 20, "improved_faerie_fire" },
    { 0, 22, "wrath_of_cenarius" },
    { 0, 23, "eclipse" },
    { 0, 25, "force_of_nature" },
    { 0, 27, "earth_and_moon" },
    { 1, 1, "ferocity" },
    { 1, 2, "feral_aggression" },
    { 1, 3, "feral_instinct" },
    { 1, 4, "savage_fury" },
    { 1, 8, "sharpened_claws" },
    { 1, 9, "shredding_attacks" },
    { 1, 10, "predatory_strikes" },
    { 1, 11, "primal_fury" },
    { 1, 12, "primal_precision" },
    { 1, 17, "heart_of_the_wild" },
    { 1, 18, "survival_of_the_fittest" },
    { 1, 19, "leader_of_the_pack" },
    { 1, 22, "protector_of_the_pack" },
    { 1, 23, "predatory_instincts" },
    { 1, 24, "infected_wounds" },
    { 1, 25, "king_of_the_jungle" },
    { 1, 26, "mangle" },
    { 1, 27, "improved_mangle" },
    { 1, 28, "rend_and_tear" },
    { 1, 29, "primal_gore" },
    { 1, 30, "berserk" },
    { 2, 1, "improved_mark_of_the_wild" },
    { 2, 3, "furor" },
    { 2, 4, "naturalist" },
    { 2, 7, "intensity" },
    { 2, 8, "omen_of_clarity" },
    { 2, 9, "master_shapeshifter" },
    { 2, 12, "natures_swiftness" },
    { 2, 17, "living_spirit" },
    { 2, 19, "natural_perfection" },
  };
  sim_t sim;
  player_t* p = player_t::create(&sim, "druid", "D");
  std::vector<int*> trees[3];
  ASSERT_TRUE(p->get_talent_trees(trees[0], trees[1], trees[2]));
  std::vector<option_t>& options = p->get_options();
  auto address_of = [&](const std::string& name) -> void* {
    for (const option_t& o : options)
      if (o.name && name == o.name)
        return o.address;
    return nullptr;
  };
  for (const row_t& r : rows)
    EXPECT_EQ(address_of(r.option), (void*)trees[r.tree][r.position - 1]) << r.option;

  // Starfall has a position but no option; "idol" ends the rows and writes
  // the ranged slot's text, as "ranged" does
  EXPECT_EQ(address_of("starfall"), nullptr);
  EXPECT_EQ(std::size(rows), 54u);
  EXPECT_STREQ(options.back().name, "idol");
  EXPECT_EQ(options.back().address, address_of("ranged"));
  size_t before = options.size();
  EXPECT_EQ(p->get_options().size(), before) << "a second call adds nothing";
}

// The Balance digit at position 28 is Starfall: the caster list names it.
TEST(druid_talents, starfall_comes_only_from_a_talent_string)
{
  std::string code(28 + 30 + 26, '0');
  code[17] = '1';  // moonkin_form
  code[27] = '1';  // starfall
  class_run_t run("druid",
                  { "talents=http://www.worldofwarcraft.com/talent-calculator?t=" + code });
  run.sim.init();
  EXPECT_NE(run.player->action_list_str.find("/starfall,skip_on_eclipse=1/"), std::string::npos)
    << run.player->action_list_str;
}

// Ferocity and Improved Mangle beyond their last ranks (more than any typed
// option takes) bring Mangle's energy cost to 0, never below.
TEST(druid_talents, ranks_beyond_the_last_take_a_cost_down_to_zero_only)
{
  druid_at_rest_t t({ "main_hand=staff,weapon=staff_3speed_100dps", "mangle=1", "ferocity=50",
                      "improved_mangle=20" });
  EXPECT_DOUBLE_EQ(t.build("mangle_cat")->base_cost, 0);
  EXPECT_DOUBLE_EQ(t.build("rake")->base_cost, 0);
}

// ---------------------------------------------------------------------------
// Default action lists
// ---------------------------------------------------------------------------

TEST(druid_default_list, is_chosen_by_talents_and_patch)
{
  const std::string caster = "flask,type=frost_wyrm/food,type=fish_feast/mark_of_the_wild"
                             "/moonkin_form/mana_potion";
  const std::string cat = "flask,type=endless_rage/food,type=blackened_dragonfin/cat_form"
                          "/auto_attack";
  const std::string cat_tail = "/savage_roar,cp>=1,savage_roar<=4/rip,cp>=5,time_to_die>=10"
                               "/ferocious_bite,cp>=5,rip>=5,savage_roar>=6/mangle_cat,mangle<=2"
                               "/rake/shred";
  struct row_t
  {
    std::vector<std::string> options;
    std::string list;
  };
  const row_t rows[] = {
    { { "moonkin_form=1" },
      caster +
        "/innervate,trigger=19000/moonfire,eclipse_left>=12/wrath,eclipse=trigger/starfire" },
    { { "moonkin_form=1", "eclipse=1", "force_of_nature=1", "insect_swarm=1", "patch=3.2.0" },
      caster + "/innervate,trigger=19000/treants/moonfire,eclipse_left>=12"
               "/insect_swarm,skip_on_eclipse=1/wrath,eclipse=benefit/wrath,eclipse=trigger"
               "/starfire,eclipse=benefit/starfire,eclipse=trigger" },
    // without Eclipse no nuke of the 3.2.0 pairs is ever ready: Starfire
    // stays the nuke, as before 3.2.0
    { { "moonkin_form=1", "insect_swarm=1", "patch=3.2.0" },
      caster + "/innervate,trigger=19000/moonfire,eclipse_left>=12"
               "/insect_swarm,skip_on_eclipse=1/wrath,eclipse=trigger/starfire" },
    // both talents: the caster's list
    { { "moonkin_form=1", "mangle=1" },
      caster +
        "/innervate,trigger=19000/moonfire,eclipse_left>=12/wrath,eclipse=trigger/starfire" },
    { { "mangle=1" }, cat + "/shred,omen_of_clarity=1/tigers_fury,energy<=40" + cat_tail },
    { { "mangle=1", "berserk=1", "trinket1=wrathstone" },
      cat +
        "/use_item,name=wrathstone/shred,omen_of_clarity=1/tigers_fury,energy<=40"
        "/berserk,tigers_fury=1" +
        cat_tail },
    { { "moonkin_form=1", "trinket2=living_flame", "trinket1=dark_matter" },
      caster + "/use_item,name=living_flame/innervate,trigger=19000/moonfire,eclipse_left>=12"
               "/wrath,eclipse=trigger/starfire" },
    { {}, "" },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.list);
    std::vector<std::string> player_options, sim_options;
    for (const std::string& o : r.options)
      (o.rfind("patch=", 0) == 0 ? sim_options : player_options).push_back(o);
    class_run_t run("druid", player_options, sim_options);
    run.sim.init();
    EXPECT_EQ(run.player->action_list_str, r.list);
    EXPECT_EQ(run.player->action_list_default, 1);
  }

  // a list of the user's own, however short, stays as it was
  class_run_t own("druid", { "moonkin_form=1", "actions=wrath" });
  own.sim.init();
  EXPECT_EQ(own.player->action_list_str, "wrath");
  EXPECT_EQ(own.player->action_list_default, 0);
}

// ---------------------------------------------------------------------------
// Raid debuffs and buffs the druid keeps up
// ---------------------------------------------------------------------------

// The druid's own Earth and Moon and Faerie Fire never lower what the raid
// keeps up, and fall back to it, not to nothing, when they end.
TEST(druid_debuffs, own_earth_and_moon_and_faerie_fire_fall_back_to_the_raids)
{
  struct row_t
  {
    const char* raid;  // the raid switch
    const char* rank;
    int earth_and_moon_while, earth_and_moon_after;
    double faerie_fire_after;
  };
  const row_t rows[] = {
    { "0", "earth_and_moon=1", 4, 0, 0 },
    { "0", "earth_and_moon=2", 9, 0, 0 },
    { "0", "earth_and_moon=5", 13, 0, 0 },
    { "1", "earth_and_moon=1", 13, 13, 0.05 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(std::string(r.raid) + " " + r.rank);
    druid_at_rest_t d(
      { "moonkin_form=1", r.rank, "improved_faerie_fire=3" },
      { std::string("earth_and_moon=") + r.raid, std::string("faerie_fire=") + r.raid });
    d.druid->spell_hit = 1;
    d.build("wrath")->execute();
    EXPECT_EQ(d.debuffs().earth_and_moon, r.earth_and_moon_while);
    run_until(d.sim, 12.5);
    EXPECT_EQ(d.debuffs().earth_and_moon, r.earth_and_moon_after);

    action_t* fire = d.build("faerie_fire");
    ASSERT_TRUE(fire->ready()) << "the hit debuff is missing";
    fire->execute();
    EXPECT_EQ(d.debuffs().faerie_fire, 0.05);
    EXPECT_EQ(d.debuffs().improved_faerie_fire, 3);
    EXPECT_FALSE(fire->ready());
    run_until(d.sim, 313);
    EXPECT_EQ(d.debuffs().faerie_fire, r.faerie_fire_after);
    EXPECT_EQ(d.debuffs().improved_faerie_fire, 0);
  }
}

// Cast during a fight the Mark raises every maximum and each current value
// by the same amount: nobody is refilled.
TEST(druid_buffs, mark_of_the_wild_cast_in_a_fight_refills_nobody)
{
  druid_at_rest_t d({ "moonkin_form=1", "improved_mark_of_the_wild=2" },
                    { "mage=M", "actions=wait" });
  player_t* mage = d.sim.find_player("M");
  ASSERT_NE(mage, nullptr);
  mage->combat_begin();
  player_t* raid[] = { d.druid, mage };
  double max[2][RESOURCE_MAX], current[2][RESOURCE_MAX];
  for (int i = 0; i < 2; i++)
  {
    raid[i]->resource_current[RESOURCE_MANA] -= 1000;
    raid[i]->resource_current[RESOURCE_HEALTH] -= 500;
    for (int r = 0; r < RESOURCE_MAX; r++)
    {
      max[i][r] = raid[i]->resource_max[r];
      current[i][r] = raid[i]->resource_current[r];
    }
  }
  action_t* mark = d.build("mark_of_the_wild");
  ASSERT_TRUE(mark->ready());
  mark->execute();
  for (int i = 0; i < 2; i++)
  {
    EXPECT_NEAR(raid[i]->buffs.mark_of_the_wild, 37 * 1.4, 1e-9);
    EXPECT_GT(raid[i]->resource_max[RESOURCE_MANA], max[i][RESOURCE_MANA]);
    for (int r = RESOURCE_HEALTH; r <= RESOURCE_MANA; r++)
      EXPECT_NEAR(raid[i]->resource_current[r] - current[i][r],
                  raid[i]->resource_max[r] - max[i][r], 1e-9)
        << raid[i]->name() << " " << r;
  }
  EXPECT_FALSE(mark->ready()) << "51.8 is not more than 51.8";
}

// 4.5 times the druid's base mana over 20 s, for itself or another player;
// from 3.2.0 half of it over 10 s; the glyph gives the druid a fifth of that.
TEST(druid_buffs, innervate_gives_its_mana_exactly)
{
  struct row_t
  {
    const char* patch;
    const char* target;
    double innervate, glyph;
  };
  const row_t rows[] = {
    { "patch=3.1.3", "", 786.6 * 20, 157.32 * 20 },
    { "patch=3.2.0", "", 786.6 * 10, 157.32 * 10 },
    { "patch=3.1.3", ",target=M", 786.6 * 20, 157.32 * 20 },
    { "patch=3.2.0", ",target=M", 786.6 * 10, 157.32 * 10 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(std::string(r.patch) + r.target);
    class_run_t run("druid",
                    { "moonkin_form=1", "glyphs=innervate",
                      std::string("actions=innervate,trigger=-1000000") + r.target + "/wrath" },
                    { r.patch, "mage=M", "actions=fire_ball", "armor_type=" });
    run.run(3, 7);
    player_t* receiver = std::string(r.target).empty() ? run.player : run.sim.find_player("M");
    gain_t* innervate = receiver->get_gain("innervate");
    gain_t* glyph = run.player->get_gain("glyph_of_innervate");
    EXPECT_NEAR(innervate->actual + innervate->overflow, r.innervate, 1e-6);
    EXPECT_NEAR(glyph->actual + glyph->overflow, r.glyph, 1e-6);
  }
}

// The druid's own mana decides, whoever the target is.
TEST(druid_buffs, innervate_waits_for_the_druids_missing_mana)
{
  struct row_t
  {
    const char* trigger;
    double missing;
    bool ready;
  };
  const row_t rows[] = {
    { "trigger=19000", 19000, false }, { "trigger=19000", 19001, true },
    { "trigger=-5000", 0, false },     { "trigger=0", 1, true },
    { "trigger=0", 0, false },
  };
  for (const row_t& r : rows)
  {
    druid_at_rest_t d({ "moonkin_form=1", "gear_mana=50000" });
    action_t* innervate = d.build("innervate", r.trigger);
    d.druid->resource_current[RESOURCE_MANA] = d.druid->resource_max[RESOURCE_MANA] - r.missing;
    EXPECT_EQ(innervate->ready(), r.ready) << r.trigger << " " << r.missing;
  }
  druid_at_rest_t low({ "moonkin_form=1" });
  action_t* innervate = low.build("innervate", "trigger=-5000");
  low.druid->resource_current[RESOURCE_MANA] = 4999;
  EXPECT_TRUE(innervate->ready());
}

// ---------------------------------------------------------------------------
// The treants
// ---------------------------------------------------------------------------

// Attack power from strength and 57% of the druid's spell power for every
// school; summoned, they swing at once and leave 30 s later.
TEST(druid_treants, swing_with_the_druids_spell_power_for_thirty_seconds)
{
  druid_at_rest_t d({ "moonkin_form=1", "force_of_nature=1", "gear_spell_power=2000" });
  pet_t* treants = d.druid->find_pet("treants");
  ASSERT_NE(treants, nullptr);
  EXPECT_NEAR(treants->composite_attack_power(), -20 + 331 * 2 + 0.57 * 2000, 1e-9);
  EXPECT_EQ(treants->main_hand_weapon.type, WEAPON_BEAST);
  EXPECT_EQ(treants->main_hand_weapon.damage, 340);

  d.build("treants")->execute();
  EXPECT_FALSE(treants->sleeping);
  const stats_t* swing = find_stats(treants, "treant_melee");
  ASSERT_NE(swing, nullptr);
  EXPECT_EQ(swing->num_executes, 1) << "the first swing lands at the summons";
  run_until(d.sim, 29.9);
  EXPECT_FALSE(treants->sleeping);
  EXPECT_GE(swing->num_executes, 16);
  run_until(d.sim, 30.1);
  EXPECT_TRUE(treants->sleeping);
  double swings = swing->num_executes;
  run_until(d.sim, 40);
  EXPECT_EQ(swing->num_executes, swings);
}
