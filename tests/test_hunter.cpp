// The hunter from inside: base values by level, options and talent
// positions, the default list and pets, the pets' talents and base values,
// the attack power they share, the shots' fixed parameters and their haste,
// and the procs, charges, cooldowns and pet abilities driven by hand.
//
// Every test builds a level-80 hunter with a 3.0 s bow of 150 dps through
// the option parser and the simulation's initialisation, with the raid
// buffs off and a target of its level, then drives its actions and the
// clock by hand.  Its attack power is 150 base plus 177 agility: 327.
// Rolls are made certain by their chances: an attack hit of 1 never misses,
// an attack crit of +10 or -10 always or never crits, and talents given more
// ranks than they have turn a proc chance into 1 (nothing clamps a rank).
// A summoned pet is left idle: its actions run only when a test runs them.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr double BASE_MANA = 5046;  // level 80
constexpr double AP = 327;
const char* const bow = "ranged=bow,weapon=bow_3.0speed_150dps";

struct hunter_fixture_t : public class_run_t
{
  player_t* h;

  static std::vector<std::string> with_bow(std::vector<std::string> options)
  {
    options.insert(options.begin(), bow);
    bool listed = std::any_of(options.begin(), options.end(),
                              [](const std::string& o) { return o.rfind("actions=", 0) == 0; });
    if (!listed)
      options.insert(options.begin() + 1, "actions=wait");
    return options;
  }

  explicit hunter_fixture_t(const std::vector<std::string>& options = {},
                            const std::vector<std::string>& sim_options = {})
    : class_run_t("hunter", with_bow(options), sim_options, "H")
  {
    sim.init();
    sim.reset();
    h = player;
    land(true);
    crit(false);
  }

  // Attacks that always land (or are always avoided), crits always or
  // never; a pet's hit is its owner's.
  void land(bool always) { h->attack_hit = always ? 1.0 : -10.0; }
  void crit(bool always) { h->attack_crit = always ? 10.0 : -10.0; }

  pet_t* pet(const std::string& name) const { return h->find_pet(name); }

  // Summons the pet and keeps it idle; its attacks are never dodged and
  // never crit unless a test says so.
  pet_t* summon(const std::string& name)
  {
    pet_t* p = pet(name);
    p->summon();
    p->attack_expertise = 1;
    p->attack_crit = -10;
    if (p->readying)
    {
      p->readying->canceled = 1;
      p->readying = nullptr;
    }
    return p;
  }
};

// The hunter's trees: 26, 27 and 28 positions.
const std::vector<int> hunter_trees = { 26, 27, 28 };

// Black Arrow has no option: only the survival tree's 25th position sets it.
const std::string black_arrow_talent = talent_link(hunter_trees, { { 2, 25 } });
}  // namespace

// ---------------------------------------------------------------------------
// The class: base values, talents, options, glyphs, default list and pets
// ---------------------------------------------------------------------------

TEST(hunter_state, base_values_follow_the_level)
{
  struct row_t
  {
    int level;
    double mana, crit_per_agility;
  };
  const row_t rows[] = {
    { 80, 5046, 0.00012006599999203722 },
    { 75, (3383 + 5046) / 2.0, (1.0 / 4000 + 0.00012006599999203722) / 2 },
    { 70, 3383, 1.0 / 4000 },
    { 60, 1500, 1.0 / 3300 },
  };
  for (const row_t& r : rows)
  {
    hunter_fixture_t f({ "level=" + std::to_string(r.level) });
    player_t* p = f.h;
    SCOPED_TRACE(r.level);
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_MANA], r.mana);
    EXPECT_DOUBLE_EQ(p->initial_attack_crit_per_agility, r.crit_per_agility);
    EXPECT_DOUBLE_EQ(p->base_attack_power, 2 * r.level - 10);
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_HEALTH], 4579);
    EXPECT_DOUBLE_EQ(p->base_attack_crit, -0.0153388);
    EXPECT_DOUBLE_EQ(p->initial_attack_power_per_strength, 0);
    EXPECT_DOUBLE_EQ(p->initial_attack_power_per_agility, 1);
    EXPECT_DOUBLE_EQ(p->health_per_stamina, 10);
    EXPECT_DOUBLE_EQ(p->mana_per_intellect, 15);
    EXPECT_EQ(p->position, POSITION_RANGED);
    const double attributes[] = { 0, 76, 177, 131, 87, 94 };
    for (int a = ATTR_STRENGTH; a < ATTRIBUTE_MAX; a++)
      EXPECT_DOUBLE_EQ(p->attribute_base[a], attributes[a]) << a;
    EXPECT_EQ(p->primary_resource(), RESOURCE_MANA);
    EXPECT_EQ(p->primary_role(), 1);
  }
  hunter_fixture_t f;
  EXPECT_DOUBLE_EQ(f.h->composite_attack_power(), AP);
}

TEST(hunter_state, talents_raise_agility_intellect_and_stamina)
{
  hunter_fixture_t f(
    { "combat_experience=2", "hunting_party=5", "lightning_reflexes=5", "survivalist=5" });
  const double* m = f.h->attribute_multiplier_initial;
  EXPECT_DOUBLE_EQ(m[ATTR_INTELLECT], 1.04);
  EXPECT_DOUBLE_EQ(m[ATTR_AGILITY], 1.04 * 1.05 * 1.15);
  EXPECT_DOUBLE_EQ(m[ATTR_STAMINA], 1.1);
  EXPECT_DOUBLE_EQ(m[ATTR_STRENGTH], 1);
}

// Each talent option writes the rank field of its tree position; Black
// Arrow and Improved Black Arrow have positions but no option.
TEST(hunter_state, talent_options_and_tree_positions_name_the_same_fields)
{
  struct row_t
  {
    int tree, position;
    const char* option;
  };
  const row_t rows[] = {
    { 0, 1, "improved_aspect_of_the_hawk" },
    { 0, 3, "focused_fire" },
    { 0, 8, "aspect_mastery" },
    { 0, 9, "unleashed_fury" },
    { 0, 11, "ferocity" },
    { 0, 14, "bestial_discipline" },
    { 0, 15, "animal_handler" },
    { 0, 16, "frenzy" },
    { 0, 17, "ferocious_inspiration" },
    { 0, 18, "bestial_wrath" },
    { 0, 19, "catlike_reflexes" },
    { 0, 20, "invigoration" },
    { 0, 21, "serpents_swiftness" },
    { 0, 22, "longevity" },
    { 0, 23, "beast_within" },
    { 0, 24, "cobra_strikes" },
    { 0, 25, "kindred_spirits" },
    { 0, 26, "beast_mastery" },
    { 1, 2, "focused_aim" },
    { 1, 3, "lethal_shots" },
    { 1, 4, "careful_aim" },
    { 1, 5, "improved_hunters_mark" },
    { 1, 6, "mortal_shots" },
    { 1, 7, "go_for_the_throat" },
    { 1, 8, "improved_arcane_shot" },
    { 1, 9, "aimed_shot" },
    { 1, 10, "rapid_killing" },
    { 1, 11, "improved_stings" },
    { 1, 12, "efficiency" },
    { 1, 14, "readiness" },
    { 1, 15, "barrage" },
    { 1, 16, "combat_experience" },
    { 1, 17, "ranged_weapon_specialization" },
    { 1, 18, "piercing_shots" },
    { 1, 19, "trueshot_aura" },
    { 1, 20, "improved_barrage" },
    { 1, 21, "master_marksman" },
    { 1, 22, "rapid_recuperation" },
    { 1, 23, "wild_quiver" },
    { 1, 24, "silencing_shot" },
    { 1, 25, "improved_steady_shot" },
    { 1, 26, "marked_for_death" },
    { 1, 27, "chimera_shot" },
    { 2, 1, "improved_tracking" },
    { 2, 3, "savage_strikes" },
    { 2, 7, "survival_instincts" },
    { 2, 8, "survivalist" },
    { 2, 9, "scatter_shot" },
    { 2, 11, "survival_tactics" },
    { 2, 12, "tnt" },
    { 2, 13, "lock_and_load" },
    { 2, 14, "hunter_vs_wild" },
    { 2, 15, "killer_instinct" },
    { 2, 17, "lightning_reflexes" },
    { 2, 18, "resourcefulness" },
    { 2, 19, "expose_weakness" },
    { 2, 21, "thrill_of_the_hunt" },
    { 2, 22, "master_tactician" },
    { 2, 23, "noxious_stings" },
    { 2, 26, "sniper_training" },
    { 2, 27, "hunting_party" },
    { 2, 28, "explosive_shot" },
  };
  sim_t sim;
  player_t* p = player_t::create(&sim, "hunter", "H");
  std::vector<int*> trees[3];
  ASSERT_TRUE(p->get_talent_trees(trees[0], trees[1], trees[2]));
  ASSERT_EQ(trees[0].size(), 26u);
  ASSERT_EQ(trees[1].size(), 27u);
  ASSERT_EQ(trees[2].size(), 28u);

  std::vector<option_t>& options = p->get_options();
  auto address_of = [&](const std::string& name) -> void* {
    for (const option_t& o : options)
      if (o.name && name == o.name)
        return o.address;
    return nullptr;
  };
  std::vector<std::string> names;
  for (const row_t& r : rows)
  {
    EXPECT_EQ(address_of(r.option), (void*)trees[r.tree][r.position - 1]) << r.option;
    names.push_back(r.option);
  }
  EXPECT_EQ(address_of("black_arrow"), nullptr);
  EXPECT_EQ(address_of("improved_black_arrow"), nullptr);

  // the talent rows come in alphabetical order, then the hunter's three
  std::vector<std::string> talent_rows;
  for (const option_t& o : options)
    if (o.type == OPTION_TALENT)
      talent_rows.push_back(o.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(talent_rows, names);
  ASSERT_GE(options.size(), 3u);
  EXPECT_STREQ(options[options.size() - 3].name, "ammo_dps");
  EXPECT_STREQ(options[options.size() - 2].name, "quiver_haste");
  EXPECT_EQ(options[options.size() - 2].type, OPTION_DEPRECATED);
  EXPECT_STREQ(options.back().name, "summon_pet");
}

TEST(hunter_state, talent_string_positions_set_black_arrow_and_its_improvement)
{
  // without the talent the list stops the run; with it Black Arrow builds
  hunter_fixture_t f(
    { talent_link(hunter_trees, { { 2, 25 }, { 2, 6 } }, '2'), "actions=black_arrow" });
  action_t* arrow = f.h->find_action("black_arrow");
  ASSERT_NE(arrow, nullptr);
  EXPECT_DOUBLE_EQ(arrow->base_multiplier, 1.2);
}

TEST(hunter_state, primary_tree_is_the_first_of_the_three_taken_and_scaling_follows_it)
{
  struct row_t
  {
    std::vector<std::string> talents;
    int tree;
  };
  const row_t rows[] = {
    { {}, TALENT_TREE_MAX },
    { { black_arrow_talent }, TREE_SURVIVAL },
    { { black_arrow_talent, "master_marksman=1" }, TREE_MARKSMANSHIP },
    { { "master_marksman=1", "serpents_swiftness=1" }, TREE_BEAST_MASTERY },
    { { "beast_within=1" }, TREE_BEAST_MASTERY },
  };
  for (const row_t& r : rows)
  {
    hunter_fixture_t f(r.talents);
    EXPECT_EQ(f.h->primary_tree(), r.tree);
  }

  // strength and expertise are worth nothing to a hunter; stamina only with
  // Hunter vs. Wild
  for (int hunter_vs_wild : { 0, 1 })
  {
    hunter_fixture_t f({ "hunter_vs_wild=" + std::to_string(hunter_vs_wild) });
    const int* s = f.h->scales_with;
    EXPECT_EQ(s[STAT_STRENGTH], 0);
    EXPECT_EQ(s[STAT_EXPERTISE_RATING], 0);
    EXPECT_EQ(s[STAT_INTELLECT], 1);
    EXPECT_EQ(s[STAT_AGILITY], 1);
    EXPECT_EQ(s[STAT_STAMINA], hunter_vs_wild);
  }
}

TEST(hunter_state, attack_power_adds_aspect_intellect_stamina_and_agility_shares)
{
  struct row_t
  {
    std::vector<std::string> options;
    bool hawk;
    double ap;
  };
  const row_t rows[] = {
    { {}, false, AP },
    { { "careful_aim=3" }, false, AP + 87 },  // the whole intellect
    { { "hunter_vs_wild=3" }, false, AP + 0.3 * 131 },
    { {}, true, AP + 300 },
    { { "aspect_mastery=1" }, true, AP + 390 },
    { { "aspect_mastery=1", "level=70" }, true, 130 + 177 + 155 * 1.3 },
  };
  for (const row_t& r : rows)
  {
    hunter_fixture_t f(r.options);
    if (r.hawk)
      f.build("aspect")->execute();
    EXPECT_DOUBLE_EQ(f.h->composite_attack_power(), r.ap);
  }

  // Expose Weakness's quarter of agility after a crit (3 ranks: certain)
  hunter_fixture_t f({ "expose_weakness=3" });
  f.crit(true);
  f.build("arcane_shot")->execute();
  EXPECT_DOUBLE_EQ(f.h->composite_attack_power(), AP + 0.25 * 177);
  run_until(f.sim, 7.1);
  EXPECT_DOUBLE_EQ(f.h->composite_attack_power(), AP);
}

// Viper's 4% and Rapid Recuperation's 2% per rank of maximum mana every 3 s.
TEST(hunter_state, regeneration_adds_viper_and_rapid_recuperation_mana)
{
  hunter_fixture_t f({ "rapid_recuperation=2" });
  f.build("aspect", "viper_start=101")->execute();
  f.build("rapid_fire")->execute();
  f.h->resource_current[RESOURCE_MANA] = 0;
  f.h->regen(1.0);
  double max = f.h->resource_max[RESOURCE_MANA];
  EXPECT_DOUBLE_EQ(f.gain("viper_aspect_passive"), 0.04 * max / 3);
  EXPECT_DOUBLE_EQ(f.gain("rapid_recuperation"), 0.04 * max / 3);
}

TEST(hunter_state, default_list_follows_the_talents)
{
  struct row_t
  {
    std::vector<std::string> talents;
    const char* list;
  };
  const char* head =
    "flask,type=endless_rage/food,type=blackened_dragonfin/hunters_mark/summon_pet";
  const row_t rows[] = {
    { {},
      "/auto_shot/aspect/rapid_fire/kill_shot/kill_command/serpent_sting/arcane_shot/multi_shot"
      "/steady_shot" },
    { { "chimera_shot=1", "explosive_shot=1" },
      "/auto_shot/aspect/serpent_sting/rapid_fire/kill_shot/kill_command/chimera_shot"
      "/explosive_shot/multi_shot/steady_shot" },
    { { black_arrow_talent, "trueshot_aura=1", "bestial_wrath=1", "silencing_shot=1", "readiness=1",
        "aimed_shot=1" },
      "/trueshot_aura/auto_shot/kill_command,sync=bestial_wrath/bestial_wrath/aspect/rapid_fire"
      "/kill_shot/silencing_shot/black_arrow/serpent_sting/arcane_shot"
      "/readiness,wait_for_rapid_fire=1/aimed_shot/steady_shot" },
    { { "trinket1=wrathstone" },
      "/auto_shot/use_item,name=wrathstone/aspect/rapid_fire/kill_shot/kill_command/serpent_sting"
      "/arcane_shot/multi_shot/steady_shot" },
  };
  for (const row_t& r : rows)
  {
    std::vector<std::string> options = r.talents;
    options.push_back("actions=");
    hunter_fixture_t f(options);
    EXPECT_EQ(f.h->action_list_str, std::string(head) + r.list);
    EXPECT_EQ(f.h->action_list_default, 1);
  }
  hunter_fixture_t given({ "actions=steady_shot" });
  EXPECT_EQ(given.h->action_list_str, "steady_shot");
}

// Five pets after every player, in order; a "pet" keyword's pet instead.
TEST(hunter_state, default_pets_follow_everyone_unless_a_pet_was_given)
{
  hunter_fixture_t f({}, { "mage=M", "actions=fire_ball" });
  const char* families[] = { "cat", "devilsaur", "raptor", "wind_serpent", "wolf" };
  std::vector<std::string> tail;
  for (player_t* p = f.sim.player_list; p; p = p->next)
    if (p->is_pet() && p->cast_pet()->owner == f.h)
      tail.push_back(p->name());
  ASSERT_EQ(tail.size(), 5u);
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(tail[i], std::string("H_") + families[i]);
  player_t* last = f.sim.player_list;
  while (last->next)
    last = last->next;
  EXPECT_STREQ(last->name(), "H_wolf");

  // naming the family again finds the same pet rather than a second one
  hunter_fixture_t one({ "pet=cat", "active=owner", "pet=cat", "active=owner" });
  EXPECT_NE(one.pet("cat"), nullptr);
  EXPECT_EQ(one.pet("wolf"), nullptr);
  EXPECT_EQ(one.h->pet_list->next_pet, nullptr);
}

// ---------------------------------------------------------------------------
// Pets: talents by family, base values, attack power, shared records
// ---------------------------------------------------------------------------

TEST(hunter_pets, talents_default_by_group_and_the_owners_beast_mastery)
{
  const char* talents[] = { "call_of_the_wild", "cobra_reflexes", "feeding_frenzy", "rabid",
                            "roar_of_recovery", "shark_attack",   "spiked_collar",  "spiders_bite",
                            "owls_focus",       "wild_hunt",      "wolverine_bite" };
  struct row_t
  {
    std::vector<std::string> options;
    const char* family;
    int ranks[11];
  };
  const row_t rows[] = {
    { {}, "wolf", { 1, 2, 0, 1, 0, 0, 3, 3, 0, 1, 0 } },
    { { "beast_mastery=1" }, "cat", { 1, 2, 0, 1, 0, 2, 3, 3, 0, 2, 0 } },
    { {}, "wind_serpent", { 0, 2, 2, 0, 1, 0, 3, 0, 2, 1, 1 } },
    { { "beast_mastery=1" }, "wind_serpent", { 0, 2, 2, 0, 1, 0, 3, 0, 2, 2, 1 } },
    { { "beast_mastery=1", "pet=wolf", "spiked_collar=1", "shark_attack=0" },
      "wolf",
      { 1, 2, 0, 1, 0, 0, 1, 3, 0, 2, 0 } },
  };
  for (const row_t& r : rows)
  {
    hunter_fixture_t f(r.options);
    pet_t* pet = f.pet(r.family);
    ASSERT_NE(pet, nullptr) << r.family;
    for (int i = 0; i < 11; i++)
      EXPECT_EQ(option_value(pet, talents[i]), r.ranks[i]) << r.family << " " << talents[i];
  }

  // registered in this order after the player's options
  hunter_fixture_t f;
  std::vector<option_t>& options = f.pet("cat")->get_options();
  const char* order[] = { "cobra_reflexes", "owls_focus",       "shark_attack", "spiked_collar",
                          "feeding_frenzy", "roar_of_recovery", "wild_hunt",    "wolverine_bite",
                          "spiders_bite",   "call_of_the_wild", "rabid" };
  ASSERT_GE(options.size(), 11u);
  for (int i = 0; i < 11; i++)
    EXPECT_STREQ(options[options.size() - 11 + i].name, order[i]);
}

TEST(hunter_pets, base_values_follow_the_level_and_the_owners_talents)
{
  struct row_t
  {
    int level;
    double strength, agility, stamina, health, crit_per_agility;
  };
  const row_t rows[] = {
    { 80, 331, 113, 361, 6373, 1.0 / 6250 },
    { 70, 162, 54, 307, 4253, 1.0 / 3000 },
    { 60, 0, 0, 0, 0, 1.0 / 1600 },
  };
  for (const row_t& r : rows)
  {
    hunter_fixture_t f({ "level=" + std::to_string(r.level) });
    pet_t* p = f.pet("wolf");
    SCOPED_TRACE(r.level);
    EXPECT_EQ(p->level, r.level);
    EXPECT_DOUBLE_EQ(p->attribute_base[ATTR_STRENGTH], r.strength);
    EXPECT_DOUBLE_EQ(p->attribute_base[ATTR_AGILITY], r.agility);
    EXPECT_DOUBLE_EQ(p->attribute_base[ATTR_STAMINA], r.stamina);
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_HEALTH], r.health);
    EXPECT_DOUBLE_EQ(p->initial_attack_crit_per_agility, r.crit_per_agility);
    EXPECT_DOUBLE_EQ(p->attribute_base[ATTR_INTELLECT], 100);
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_FOCUS], 100);
    EXPECT_DOUBLE_EQ(p->base_attack_power, -20);
    EXPECT_DOUBLE_EQ(p->initial_attack_power_per_strength, 2);
    EXPECT_DOUBLE_EQ(p->stamina_per_owner, 0.45);
    EXPECT_DOUBLE_EQ(p->intellect_per_owner, 0.3);
    EXPECT_EQ(p->main_hand_weapon.type, WEAPON_BEAST);
    EXPECT_DOUBLE_EQ(p->main_hand_weapon.damage, 64.5);
    EXPECT_DOUBLE_EQ(p->main_hand_weapon.swing_time, 2.0);
    EXPECT_EQ(p->primary_resource(), RESOURCE_FOCUS);
  }

  hunter_fixture_t f({ "animal_handler=2", "ferocity=5", "bestial_discipline=2" });
  pet_t* wolf = f.pet("wolf");
  EXPECT_DOUBLE_EQ(wolf->base_attack_expertise, 0.025);
  EXPECT_DOUBLE_EQ(wolf->base_attack_crit, 0.032 + 0.1 + 0.09);  // and Spider's Bite 3
  EXPECT_DOUBLE_EQ(wolf->focus_regen_per_second, 2 * 6.125);
  EXPECT_DOUBLE_EQ(f.pet("wind_serpent")->base_attack_crit, 0.032 + 0.1);
}

// The pet's own attack power (strength x 2 - 20) plus 22% of its owner's,
// more with Wild Hunt, then Aspect of the Beast's tenth.
TEST(hunter_pets, attack_power_takes_a_share_of_the_owners)
{
  struct row_t
  {
    std::vector<std::string> options;
    double ap;
  };
  const row_t rows[] = {
    { {}, 642 + AP * 0.22 * 1.1 },
    { { "beast_mastery=1" }, 642 + AP * 0.22 * 1.2 },
    { { "hunter_vs_wild=3" }, 642 + 0.3 * 131 + (AP + 0.3 * 131) * 0.22 * 1.1 },
  };
  for (const row_t& r : rows)
  {
    hunter_fixture_t f(r.options);
    EXPECT_DOUBLE_EQ(f.pet("cat")->composite_attack_power(), r.ap);
  }

  // Bestial Wrath lets the beast_during_bw aspect choose the beast
  hunter_fixture_t f({ "bestial_wrath=1" });
  pet_t* cat = f.summon("cat");
  f.build("bestial_wrath")->execute();
  action_t* aspect = f.build("aspect", "beast_during_bw=1");
  ASSERT_TRUE(aspect->ready());
  aspect->execute();
  EXPECT_DOUBLE_EQ(cat->composite_attack_power(), (642 + AP * 0.22 * 1.1) * 1.1);
}

// Frenzy, Monstrous Bite and Savage Rend keep one record on the owner,
// which all of its pets share.
TEST(hunter_pets, pets_share_their_owners_records)
{
  hunter_fixture_t f;
  for (const char* name : { "frenzy", "monstrous_bite", "savage_rend" })
  {
    int owner_records = 0;
    for (uptime_t* u = f.h->uptime_list; u; u = u->next)
      owner_records += u->name == name;
    EXPECT_EQ(owner_records, 1) << name;
    for (pet_t* p = f.h->pet_list; p; p = p->next_pet)
      for (uptime_t* u = p->uptime_list; u; u = u->next)
        EXPECT_NE(u->name, name) << p->name();
  }
}

// ---------------------------------------------------------------------------
// Shots: fixed parameters, costs and haste
// ---------------------------------------------------------------------------

TEST(hunter_shots, fixed_parameters_follow_talents_glyphs_and_patch)
{
  struct row_t
  {
    const char* action;
    std::vector<std::string> options;
    double action_t::*field;
    double value;
  };
  const row_t rows[] = {
    { "aimed_shot", { "aimed_shot=1" }, &action_t::cooldown, 10 },
    { "aimed_shot", { "aimed_shot=1", "glyphs=aimed_shot" }, &action_t::cooldown, 8 },
    { "aimed_shot", { "aimed_shot=1" }, &action_t::base_cost, 0.08 * BASE_MANA },
    { "aimed_shot",
      { "aimed_shot=1", "master_marksman=5" },
      &action_t::base_cost,
      0.08 * BASE_MANA * 0.75 },
    { "aimed_shot", { "aimed_shot=1", "improved_barrage=3" }, &action_t::base_crit, 0.12 },
    { "aimed_shot",
      { "aimed_shot=1", "barrage=3", "sniper_training=3" },
      &action_t::base_multiplier,
      1.12 * 1.06 },
    { "aimed_shot",
      { "aimed_shot=1", "mortal_shots=5", "marked_for_death=5" },
      &action_t::base_crit_bonus_multiplier,
      1.4 },
    { "multi_shot",
      { "mortal_shots=5", "marked_for_death=5" },
      &action_t::base_crit_bonus_multiplier,
      1.3 },
    { "arcane_shot",
      { "improved_arcane_shot=3", "ferocious_inspiration=3" },
      &action_t::base_multiplier,
      1.24 },
    { "arcane_shot", {}, &action_t::weapon_multiplier, 0 },
    { "arcane_shot", {}, &action_t::direct_power_mod, 0.15 },
    { "chimera_shot", { "chimera_shot=1", "glyphs=chimera_shot" }, &action_t::cooldown, 9 },
    { "chimera_shot",
      { "chimera_shot=1", "master_marksman=5" },
      &action_t::base_cost,
      0.12 * BASE_MANA * 0.75 },
    { "chimera_shot", { "chimera_shot=1" }, &action_t::weapon_multiplier, 1.25 },
    { "black_arrow", { black_arrow_talent }, &action_t::cooldown, 30 },
    { "black_arrow", { black_arrow_talent, "resourcefulness=3" }, &action_t::cooldown, 24 },
    { "black_arrow",
      { black_arrow_talent, "tnt=3", "sniper_training=3" },
      &action_t::base_multiplier,
      1.06 * 1.06 },
    { "explosive_shot", { "explosive_shot=1" }, &action_t::base_cost, 0.07 * BASE_MANA },
    { "kill_shot", { "glyphs=kill_shot" }, &action_t::cooldown, 9 },
    { "kill_shot", {}, &action_t::weapon_multiplier, 2 },
    { "kill_shot", { "sniper_training=3" }, &action_t::base_crit, 0.15 },
    { "serpent_sting", { "improved_stings=3", "tier8_2pc=1" }, &action_t::base_multiplier, 1.4 },
    { "steady_shot", {}, &action_t::base_execute_time, 2 },
    { "steady_shot", { "master_marksman=5" }, &action_t::base_cost, 0.05 * BASE_MANA * 0.75 },
    { "steady_shot",
      { "master_marksman=5", "lethal_shots=5", "killer_instinct=3" },
      &action_t::base_crit,
      0.13 },
    { "steady_shot", { "focused_aim=3" }, &action_t::base_hit, 0.03 },
    { "steady_shot",
      { "improved_tracking=5", "ranged_weapon_specialization=3" },
      &action_t::base_multiplier,
      1.05 * 1.05 },
    { "steady_shot", {}, &action_t::weapon_power_mod, 0 },
    { "silencing_shot", { "silencing_shot=1" }, &action_t::trigger_gcd, 0 },
    { "silencing_shot", { "silencing_shot=1" }, &action_t::weapon_multiplier, 0.5 },
    { "scatter_shot", { "scatter_shot=1" }, &action_t::cooldown, 30 },
    { "kill_command", {}, &action_t::cooldown, 60 },
    { "kill_command", { "catlike_reflexes=3", "patch=3.2.0" }, &action_t::cooldown, 30 },
    { "kill_command", { "catlike_reflexes=3" }, &action_t::cooldown, 60 },
    { "kill_command", {}, &action_t::trigger_gcd, 0 },
    { "rapid_fire", { "rapid_killing=2" }, &action_t::cooldown, 180 },
    { "readiness", { "readiness=1" }, &action_t::trigger_gcd, 1 },
    { "bestial_wrath", { "bestial_wrath=1", "longevity=3" }, &action_t::cooldown, 84 },
    { "bestial_wrath",
      { "bestial_wrath=1", "longevity=3", "glyphs=bestial_wrath" },
      &action_t::cooldown,
      70 },
    { "hunters_mark", { "improved_hunters_mark=3" }, &action_t::base_cost, 0 },
    { "hunters_mark", {}, &action_t::base_cost, 0.02 * BASE_MANA },
  };
  for (const row_t& r : rows)
  {
    std::vector<std::string> options = r.options, sim_options;
    auto patch = std::find(options.begin(), options.end(), "patch=3.2.0");
    if (patch != options.end())
    {
      options.erase(patch);
      sim_options.push_back("patch=3.2.0");
    }
    hunter_fixture_t f(options, sim_options);
    SCOPED_TRACE(std::string(r.action) + " " + (r.options.empty() ? "" : r.options.back()));
    EXPECT_NEAR(f.build(r.action)->*r.field, r.value, 1e-9);
  }

  // aimed and multi share one cooldown, arcane and explosive another
  hunter_fixture_t f({ "aimed_shot=1", "explosive_shot=1" });
  action_t* aimed = f.build("aimed_shot");
  action_t* multi = f.build("multi_shot");
  action_t* arcane = f.build("arcane_shot");
  action_t* explosive = f.build("explosive_shot");
  aimed->execute();
  EXPECT_FALSE(multi->ready());
  explosive->execute();
  EXPECT_FALSE(arcane->ready());
}

// Efficiency makes every costed shot cheaper; The Beast Within a fifth more.
TEST(hunter_shots, costs_fall_with_efficiency_and_the_beast_within)
{
  hunter_fixture_t f({ "efficiency=5", "bestial_wrath=1", "beast_within=1" });
  action_t* arcane = f.build("arcane_shot");
  EXPECT_DOUBLE_EQ(arcane->cost(), 0.05 * BASE_MANA * 0.85);
  f.summon("cat");
  f.build("bestial_wrath")->execute();
  EXPECT_DOUBLE_EQ(arcane->cost(), 0.05 * BASE_MANA * 0.85 * 0.8);
  EXPECT_DOUBLE_EQ(f.build("auto_shot")->cost(), 0);
}

// Rapid Fire, the quiver, Serpent's Swiftness and attack haste shorten the
// swing and Steady Shot's cast, one after another; instant shots stay
// instant whatever is up.
TEST(hunter_shots, haste_shortens_the_swing_and_casts_in_a_chain)
{
  struct row_t
  {
    std::vector<std::string> options;
    bool rapid_fire;
    double haste;  // attack haste factor
    double divisor;
  };
  const row_t rows[] = {
    { {}, false, 1, 1.15 },
    { { "serpents_swiftness=5" }, false, 1, 1.15 * 1.2 },
    { {}, true, 1, 1.15 * 1.4 },
    { { "glyphs=rapid_fire" }, true, 1, 1.15 * 1.48 },
    { { "serpents_swiftness=5" }, true, 1 / 1.1, 1.15 * 1.2 * 1.4 * 1.1 },
  };
  for (const row_t& r : rows)
  {
    hunter_fixture_t f(r.options);
    f.h->attack_haste = r.haste;
    f.build("auto_shot");
    action_t* ranged = f.h->find_action("ranged");
    action_t* steady = f.build("steady_shot");
    action_t* arcane = f.build("arcane_shot");
    if (r.rapid_fire)
      f.build("rapid_fire")->execute();
    EXPECT_NEAR(ranged->execute_time(), 3.0 / r.divisor, 1e-12);
    EXPECT_NEAR(steady->execute_time(), 2.0 / r.divisor, 1e-12);
    EXPECT_EQ(arcane->execute_time(), 0);
  }
}

// ---------------------------------------------------------------------------
// Shot procs and charges
// ---------------------------------------------------------------------------

// Black Arrow's tick gives two charges: two Arcane Shots cost nothing and
// start no cooldown, the second ends the effect; an Explosive Shot in
// between spends one.  From 3.2.0 a fresh proc blocks the next for 22 s.
TEST(hunter_shots, lock_and_load_makes_two_shots_free)
{
  for (bool explosive_between : { false, true })
  {
    hunter_fixture_t f({ black_arrow_talent, "lock_and_load=50", "explosive_shot=1" });
    f.capture();
    action_t* arrow = f.build("black_arrow");
    action_t* arcane = f.build("arcane_shot");
    action_t* explosive = f.build("explosive_shot");
    arrow->execute();
    run_until(f.sim, 3.1);
    ASSERT_EQ(count_of(f.trace(), "H gains Lock and Load"), 1);
    double mana = f.mana();
    if (explosive_between)
    {
      explosive->execute();
      EXPECT_EQ(explosive->cooldown_ready, 0);
    }
    arcane->execute();
    EXPECT_EQ(arcane->cooldown_ready, 0);
    EXPECT_DOUBLE_EQ(f.mana(), mana);
    EXPECT_EQ(count_of(f.trace(), "H loses Lock and Load"), explosive_between ? 1 : 0);
    if (!explosive_between)
    {
      arcane->execute();
      EXPECT_EQ(count_of(f.trace(), "H loses Lock and Load"), 1);
    }
    EXPECT_DOUBLE_EQ(arcane->cost(), 0.05 * BASE_MANA);
    action_t* waiting = f.build("arcane_shot", "lock_and_load=1");
    EXPECT_FALSE(waiting->ready());
  }

  for (const char* patch : { "patch=3.1.3", "patch=3.2.0" })
  {
    hunter_fixture_t f({ black_arrow_talent, "lock_and_load=50" }, { patch });
    f.build("black_arrow")->execute();
    run_until(f.sim, 15.1);
    // five ticks, each a proc; from 3.2.0 the first blocks the others for 22 s
    EXPECT_DOUBLE_EQ(f.h->get_proc("lock_and_load")->count,
                     std::string(patch) == "patch=3.2.0" ? 1 : 5)
      << patch;
  }
}

// A landed Steady Shot (20 ranks: certain) makes the next Aimed Shot a
// fifth cheaper and 15% stronger; it goes even when that shot misses.
TEST(hunter_shots, improved_steady_shot_strengthens_the_next_aimed_shot)
{
  hunter_fixture_t f({ "improved_steady_shot=20", "aimed_shot=1" });
  action_t* steady = f.build("steady_shot");
  action_t* aimed = f.build("aimed_shot");
  action_t* waiting = f.build("aimed_shot", "improved_steady_shot=1");
  aimed->execute();
  double plain = aimed->direct_dmg;
  aimed->cooldown_ready = waiting->cooldown_ready = 0;
  EXPECT_FALSE(waiting->ready());

  steady->execute();
  EXPECT_TRUE(waiting->ready());
  EXPECT_DOUBLE_EQ(aimed->cost(), 0.08 * BASE_MANA * 0.8);
  aimed->execute();
  EXPECT_NEAR(aimed->direct_dmg, plain * 1.15, 1e-6);
  EXPECT_DOUBLE_EQ(aimed->cost(), 0.08 * BASE_MANA);

  steady->execute();
  f.land(false);
  aimed->cooldown_ready = 0;
  aimed->execute();
  EXPECT_DOUBLE_EQ(aimed->cost(), 0.08 * BASE_MANA);
  EXPECT_GT(f.h->get_uptime("improved_steady_shot")->up, 0u);
}

// Chimera Shot waits for a ticking sting, restarts it and strikes for 40%
// of its five ticks.
TEST(hunter_shots, chimera_shot_refreshes_the_sting_and_strikes_for_part_of_it)
{
  hunter_fixture_t f({ "chimera_shot=1" });
  action_t* chimera = f.build("chimera_shot");
  action_t* sting = f.build("serpent_sting");
  EXPECT_FALSE(chimera->ready());
  EXPECT_TRUE(f.build("chimera_shot", "active_sting=0")->ready());

  sting->execute();
  run_until(f.sim, 6.1);
  EXPECT_EQ(sting->current_tick, 2);
  ASSERT_TRUE(chimera->ready());
  chimera->execute();
  EXPECT_EQ(sting->current_tick, 0);
  action_t* strike = f.h->find_action("chimera_serpent");
  ASSERT_NE(strike, nullptr);
  double tick = 242 + 0.04 * AP;
  EXPECT_NEAR(strike->base_dd_min, 0.4 * 5 * tick, 1e-6);
  EXPECT_NEAR(strike->direct_dmg, 0.4 * 5 * tick, 1e-6);  // nature, no resistance at level 80
  run_until(f.sim, 6.1 + 15.2);
  EXPECT_EQ(sting->ticking, 0);
}

// Not re-cast while ticking unless forced; a forced cast ends the running
// sting first, and only a landed one poisons the target.
TEST(hunter_shots, serpent_sting_poisons_the_target_while_it_ticks)
{
  hunter_fixture_t f;
  int& poisoned = f.sim.target->debuffs.poisoned;
  action_t* sting = f.build("serpent_sting");
  action_t* forced = f.build("serpent_sting", "force=1,allow_early_recast=1");
  sting->execute();
  EXPECT_EQ(poisoned, 1);
  EXPECT_FALSE(sting->ready());
  EXPECT_TRUE(forced->ready());
  f.land(false);
  forced->execute();
  EXPECT_EQ(poisoned, 0);
  EXPECT_EQ(sting->ticking, 0);
  f.land(true);
  forced->execute();
  EXPECT_EQ(poisoned, 1);
  run_until(f.sim, 15.1);
  EXPECT_EQ(poisoned, 0);
}

// "force" alone lets a sting go over a running one: the running sting's
// ticks hold back only an unforced cast.
TEST(hunter_shots, forced_serpent_sting_goes_over_a_ticking_one)
{
  hunter_fixture_t f;
  action_t* sting = f.build("serpent_sting");
  action_t* forced = f.build("serpent_sting", "force=1");
  sting->execute();
  run_until(f.sim, 4);
  ASSERT_TRUE(sting->ticking);
  EXPECT_FALSE(sting->ready());
  EXPECT_TRUE(forced->ready());
  forced->execute();
  EXPECT_FALSE(sting->ticking);
  EXPECT_TRUE(forced->ticking);
  EXPECT_EQ(f.sim.target->debuffs.poisoned, 1);
  EXPECT_TRUE(forced->ready());
}

TEST(hunter_shots, kill_shot_waits_for_a_fifth_of_the_targets_health)
{
  hunter_fixture_t f;
  action_t* kill = f.build("kill_shot");
  target_t* t = f.sim.target;
  t->initial_health = 1000;
  for (double health : { 201.0, 200.0, 10.0 })
  {
    t->current_health = health;
    EXPECT_EQ(kill->ready(), health <= 200) << health;
  }
}

// A missed shot explodes never; a landed one at once and after 1 and 2 s,
// each explosion booked as a tick of the shot, never missing.
TEST(hunter_shots, explosive_shot_explodes_three_times_when_it_lands)
{
  for (bool lands : { false, true })
  {
    hunter_fixture_t f({ "explosive_shot=1" });
    f.land(lands);
    action_t* shot = f.build("explosive_shot");
    shot->execute();
    f.land(false);  // the explosions cannot miss
    run_until(f.sim, 2.5);
    const stats_t* s = find_stats(f.h, "explosive_shot");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->num_ticks, lands ? 3 : 0);
    // the rank's midpoint and 14% of attack power, fire at the hunter's level
    EXPECT_NEAR(s->total_dmg, lands ? 3 * ((386 + 464) / 2.0 + 0.14 * AP) : 0, 1e-6);
  }
}

// Crits of aimed, steady and chimera shots start a bleed of a tenth per
// rank; a new crit adds the old bleed's ticks left to the new total.
TEST(hunter_shots, piercing_shots_carries_the_ticks_left_into_a_new_bleed)
{
  hunter_fixture_t f({ "piercing_shots=3" });
  f.crit(true);
  action_t* steady = f.build("steady_shot");
  steady->execute();
  double first = steady->direct_dmg;
  action_t* bleed = f.h->find_action("piercing_shots");
  ASSERT_NE(bleed, nullptr);
  EXPECT_NEAR(bleed->base_td, 0.3 * first / 8, 1e-9);
  run_until(f.sim, 3.5);
  EXPECT_EQ(bleed->current_tick, 3);
  steady->execute();
  EXPECT_NEAR(bleed->base_td, (0.3 * steady->direct_dmg + 5 * 0.3 * first / 8) / 8, 1e-9);
  EXPECT_EQ(f.sim.target->debuffs.bleeding, 1);
  run_until(f.sim, 12);
  EXPECT_EQ(f.sim.target->debuffs.bleeding, 0);
}

// The shot procs of any landed shot or crit, each certain by its ranks.
TEST(hunter_shots, landed_shots_and_crits_return_mana_and_focus)
{
  // viper: the bow's speed in percent of maximum mana per landed shot
  hunter_fixture_t viper({ "glyphs=aspect_of_the_viper" });
  viper.build("aspect", "viper_start=101")->execute();
  viper.h->resource_current[RESOURCE_MANA] = 0;
  viper.build("arcane_shot")->execute();
  EXPECT_DOUBLE_EQ(viper.gain("viper_aspect_shot"),
                   3.0 * viper.h->resource_max[RESOURCE_MANA] / 100 * 1.1);

  // Thrill of the Hunt returns 40% of a crit's cost; Go for the Throat
  // gives the pet 25 focus a rank, none without a pet out
  hunter_fixture_t f({ "thrill_of_the_hunt=3", "go_for_the_throat=2" });
  f.crit(true);
  action_t* arcane = f.build("arcane_shot");
  arcane->execute();
  EXPECT_DOUBLE_EQ(f.gain("thrill_of_the_hunt"), 0.4 * 0.05 * BASE_MANA);
  pet_t* cat = f.summon("cat");
  cat->resource_current[RESOURCE_FOCUS] = 0;
  arcane->cooldown_ready = 0;
  arcane->execute();
  EXPECT_DOUBLE_EQ(f.gain("go_for_the_throat", cat), 50);
}

// ---------------------------------------------------------------------------
// Cooldowns, marks and the summon
// ---------------------------------------------------------------------------

// Bestial Wrath needs a pet out, and its end reaches the pet it was cast on
// even when another pet is out by then.
TEST(hunter_cooldowns, bestial_wrath_ends_on_the_pet_it_buffed)
{
  hunter_fixture_t f({ "bestial_wrath=1" });
  action_t* wrath = f.build("bestial_wrath");
  EXPECT_FALSE(wrath->ready());
  pet_t* cat = f.summon("cat");
  action_t* claw = f.build("claw", "", cat);
  claw->execute();
  double plain = claw->direct_dmg;

  ASSERT_TRUE(wrath->ready());
  wrath->execute();
  claw->execute();
  EXPECT_NEAR(claw->direct_dmg, plain * 1.5, 1e-6);

  cat->dismiss();
  f.summon("wolf");
  run_until(f.sim, 18.5);
  f.pet("wolf")->dismiss();
  f.summon("cat");
  claw->execute();
  EXPECT_NEAR(claw->direct_dmg, plain, 1e-6);
}

TEST(hunter_cooldowns, readiness_ends_every_cooldown_while_rapid_fire_is_up)
{
  hunter_fixture_t f({ "readiness=1" });
  action_t* rapid = f.build("rapid_fire");
  action_t* viper_rapid = f.build("rapid_fire", "viper=1");
  action_t* readiness = f.build("readiness", "wait_for_rapid_fire=1");
  EXPECT_FALSE(viper_rapid->ready());
  EXPECT_FALSE(readiness->ready());
  rapid->execute();
  EXPECT_GT(rapid->cooldown_ready, 0);
  ASSERT_TRUE(readiness->ready());
  readiness->execute();
  EXPECT_EQ(rapid->cooldown_ready, 0);
  EXPECT_DOUBLE_EQ(readiness->cooldown_ready, 180);
  EXPECT_FALSE(rapid->ready());  // its buff is still up
  run_until(f.sim, 15.1);
  EXPECT_TRUE(rapid->ready());
  f.build("aspect", "viper_start=101")->execute();
  EXPECT_TRUE(viper_rapid->ready());
}

TEST(hunter_cooldowns, kill_command_waits_for_the_pet_and_its_charges)
{
  hunter_fixture_t f({ "catlike_reflexes=6" }, { "patch=3.2.0" });
  action_t* command = f.build("kill_command");
  EXPECT_FALSE(command->ready());
  pet_t* cat = f.summon("cat");
  ASSERT_TRUE(command->ready());
  command->execute();
  action_t* claw = f.build("claw", "", cat);
  for (int i = 0; i < 3; i++)
  {
    EXPECT_FALSE(command->ready()) << i;  // no cooldown left, but charges
    claw->execute();
  }
  EXPECT_TRUE(command->ready());
}

// The mark is cast only when it beats what the target carries; when it
// ends the target keeps the raid's own mark.
TEST(hunter_cooldowns, hunters_mark_beats_the_raids_or_waits)
{
  hunter_fixture_t raid({ "improved_hunters_mark=3", "glyphs=hunters_mark" }, { "hunters_mark=1" });
  target_t* t = raid.sim.target;
  t->combat_begin();
  EXPECT_EQ(t->debuffs.hunters_mark, 750);
  EXPECT_FALSE(raid.build("hunters_mark")->ready());

  // below level 76 the mark is 110 (143 with three ranks): cast where the
  // raid's is missing, it falls back to the raid's when it ends
  hunter_fixture_t low({ "level=70", "improved_hunters_mark=3" }, { "hunters_mark=1" });
  action_t* mark = low.build("hunters_mark");
  target_t* low_target = low.sim.target;
  low_target->debuffs.hunters_mark = 0;
  ASSERT_TRUE(mark->ready());
  mark->execute();
  EXPECT_DOUBLE_EQ(low_target->debuffs.hunters_mark, 143);
  run_until(low.sim, 300.1);
  EXPECT_EQ(low_target->debuffs.hunters_mark, 750);

  hunter_fixture_t alone({ "improved_hunters_mark=3" });
  action_t* own = alone.build("hunters_mark");
  ASSERT_TRUE(own->ready());
  own->execute();
  EXPECT_DOUBLE_EQ(alone.sim.target->debuffs.hunters_mark, 650);
  EXPECT_FALSE(own->ready());
  run_until(alone.sim, 300.1);
  EXPECT_EQ(alone.sim.target->debuffs.hunters_mark, 0);
  EXPECT_TRUE(own->ready());
}

TEST(hunter_cooldowns, trueshot_aura_and_summon_are_cast_once_a_fight)
{
  hunter_fixture_t f({ "trueshot_aura=1", "readiness=1" });
  action_t* aura = f.build("trueshot_aura");
  ASSERT_TRUE(aura->ready());
  aura->execute();
  EXPECT_EQ(f.sim.auras.trueshot_aura, 1);
  f.build("readiness")->execute();
  EXPECT_FALSE(aura->ready());

  action_t* summon = f.build("summon_pet", "raptor");
  action_t* second = f.build("summon_pet", "cat");
  ASSERT_TRUE(summon->ready());
  summon->execute();
  EXPECT_FALSE(f.pet("raptor")->sleeping);
  EXPECT_FALSE(second->ready());
}

// ---------------------------------------------------------------------------
// Pet abilities
// ---------------------------------------------------------------------------

TEST(hunter_pet_abilities, longevity_shortens_the_wolfs_cooldowns)
{
  hunter_fixture_t f({ "longevity=3" });
  pet_t* wolf = f.summon("wolf");
  struct row_t
  {
    const char* action;
    double cooldown;
  };
  for (row_t r :
       { row_t { "furious_howl", 28 }, row_t { "call_of_the_wild", 210 }, row_t { "rabid", 31.5 } })
    EXPECT_DOUBLE_EQ(f.build(r.action, "", wolf)->cooldown, r.cooldown) << r.action;

  // the howl gives pet and owner 320 attack power for 20 s
  double owner = f.h->composite_attack_power(), pet = wolf->composite_attack_power();
  f.build("furious_howl", "", wolf)->execute();
  EXPECT_DOUBLE_EQ(f.h->composite_attack_power(), owner + 320);
  EXPECT_DOUBLE_EQ(wolf->composite_attack_power(), pet + 320 + 320 * 0.22 * 1.1);
  run_until(f.sim, 20.1);
  EXPECT_DOUBLE_EQ(f.h->composite_attack_power(), owner);
}

// Each bite adds a stack, landed or not, up to three; the stacks raise the
// pet's damage 3% each and the up-time counts only at three.
TEST(hunter_pet_abilities, monstrous_bite_stacks_to_three_even_when_it_misses)
{
  hunter_fixture_t f;
  f.capture();
  pet_t* devilsaur = f.summon("devilsaur");
  action_t* bite = f.build("monstrous_bite", "", devilsaur);
  action_t* claw = f.build("bite", "", devilsaur);
  claw->execute();
  double plain = claw->direct_dmg;
  f.land(false);
  bite->execute();
  f.land(true);
  for (int i = 0; i < 3; i++)
    bite->execute();
  claw->execute();
  EXPECT_NEAR(claw->direct_dmg, plain * 1.09, 1e-6);
  EXPECT_EQ(count_of(f.trace(), "H_devilsaur gains Monstrous Bite"), 1);
  run_until(f.sim, 12.1);
  EXPECT_EQ(count_of(f.trace(), "H_devilsaur loses Monstrous Bite"), 1);
  EXPECT_GT(f.h->get_uptime("monstrous_bite")->up, 0u);
}

// Savage Rend's bonus starts only with a critical strike and a second
// crit moves its end instead of adding one; its bleed counts on the target
// from its first tick to its last.
TEST(hunter_pet_abilities, savage_rend_bonus_starts_with_a_crit)
{
  hunter_fixture_t f;
  f.capture();
  pet_t* raptor = f.summon("raptor");
  action_t* rend = f.build("savage_rend", "", raptor);
  rend->execute();
  EXPECT_EQ(count_of(f.trace(), "gains Savage Rend"), 0);
  EXPECT_EQ(f.sim.target->debuffs.bleeding, 1);
  raptor->attack_crit = 10;
  run_until(f.sim, 15.1);
  EXPECT_EQ(f.sim.target->debuffs.bleeding, 0);
  rend->cooldown_ready = 0;
  rend->execute();
  run_until(f.sim, 20);
  rend->cooldown_ready = 0;
  rend->execute();
  EXPECT_EQ(count_of(f.trace(), "H_raptor gains Savage Rend"), 1);
  run_until(f.sim, 49.9);
  EXPECT_EQ(count_of(f.trace(), "H_raptor loses Savage Rend"), 0);
  run_until(f.sim, 50.1);
  EXPECT_EQ(count_of(f.trace(), "H_raptor loses Savage Rend"), 1);
}

// Owl's Focus (20 ranks: certain) makes the next costly ability free and
// ends as it is paid; Wolverine Bite waits for a dodge.
TEST(hunter_pet_abilities, owls_focus_and_wolverine_bite_follow_the_last_attack)
{
  hunter_fixture_t f({ "pet=wind_serpent", "owls_focus=20" });
  f.capture();
  pet_t* serpent = f.summon("wind_serpent");
  action_t* bite = f.build("bite", "", serpent);
  action_t* wolverine = f.build("wolverine_bite", "", serpent);
  EXPECT_FALSE(wolverine->ready());
  bite->execute();
  EXPECT_DOUBLE_EQ(serpent->resource_current[RESOURCE_FOCUS], 75);
  EXPECT_EQ(count_of(f.trace(), "gains Owls Focus"), 1);
  EXPECT_DOUBLE_EQ(bite->cost(), 0);
  bite->execute();
  EXPECT_DOUBLE_EQ(serpent->resource_current[RESOURCE_FOCUS], 75);
  EXPECT_EQ(count_of(f.trace(), "loses Owls Focus"), 1);

  serpent->attack_expertise = -10;  // every dodgeable attack is dodged
  bite->execute();
  ASSERT_TRUE(wolverine->ready());
  wolverine->execute();
  EXPECT_EQ(wolverine->result, RESULT_HIT);  // never dodged
  EXPECT_FALSE(wolverine->ready());
}

// Roar of Recovery waits for half the owner's mana, then gives a tenth of
// it three times, 3 s apart.
TEST(hunter_pet_abilities, roar_of_recovery_returns_the_owners_mana)
{
  hunter_fixture_t f;
  pet_t* serpent = f.summon("wind_serpent");
  f.h->spell_hit = 1;  // the pet's spells hit with its owner's
  action_t* roar = f.build("roar_of_recovery", "", serpent);
  double max = f.h->resource_max[RESOURCE_MANA];
  f.h->resource_current[RESOURCE_MANA] = 0.51 * max;
  EXPECT_FALSE(roar->ready());
  f.h->resource_current[RESOURCE_MANA] = 0.5 * max;
  ASSERT_TRUE(roar->ready());
  roar->execute();
  run_until(f.sim, 9.1);
  EXPECT_DOUBLE_EQ(f.gain("roar_of_recovery"), 0.3 * max);
}

// Ferocious Inspiration reaches every awake player, the sleeping pets
// not; the raid's switch keeps it past its end.
TEST(hunter_pet_abilities, ferocious_inspiration_reaches_the_awake_raid)
{
  for (int raid_switch : { 0, 1 })
  {
    hunter_fixture_t f(
      { "ferocious_inspiration=3" },
      { "mage=M", "actions=fire_ball", "ferocious_inspiration=" + std::to_string(raid_switch) });
    for (player_t* p = f.sim.player_list; p; p = p->next)
      p->buffs.ferocious_inspiration =
        p->raid_buff_floor(&player_t::buffs_t::ferocious_inspiration);
    pet_t* cat = f.summon("cat");
    cat->attack_crit = 10;
    f.build("claw", "", cat)->execute();
    player_t* mage = f.sim.find_player("M");
    EXPECT_EQ(f.h->buffs.ferocious_inspiration, 1);
    EXPECT_EQ(cat->buffs.ferocious_inspiration, 1);
    EXPECT_EQ(mage->buffs.ferocious_inspiration, 1);
    EXPECT_EQ(f.pet("wolf")->buffs.ferocious_inspiration, raid_switch);
    run_until(f.sim, 10.1);
    EXPECT_EQ(mage->buffs.ferocious_inspiration, raid_switch);
    EXPECT_EQ(f.h->buffs.ferocious_inspiration, raid_switch);
  }
}

// Frenzy (5 ranks: certain on a crit) speeds the swing, not instant attacks.
TEST(hunter_pet_abilities, frenzy_speeds_the_swing_after_a_crit)
{
  hunter_fixture_t f({ "frenzy=5" });
  pet_t* cat = f.summon("cat");
  action_t* auto_attack = f.build("auto_attack", "", cat);
  (void)auto_attack;
  action_t* melee = cat->find_action("melee");
  ASSERT_NE(melee, nullptr);
  action_t* claw = f.build("claw", "", cat);
  double swing = melee->execute_time();
  EXPECT_NEAR(swing, 2.0 / 1.3, 1e-12);  // Cobra Reflexes 2: 30% faster
  cat->attack_crit = 10;
  claw->execute();
  EXPECT_NEAR(melee->execute_time(), swing / 1.3, 1e-12);
  EXPECT_EQ(claw->execute_time(), 0);
  EXPECT_GT(f.h->get_uptime("frenzy")->up, 0u);
}

// Cobra Strikes (5 ranks: certain on a crit) makes the pet's next two
// special attacks crit, then ends.
TEST(hunter_pet_abilities, cobra_strikes_makes_two_special_attacks_crit)
{
  hunter_fixture_t f({ "cobra_strikes=5" });
  f.capture();
  pet_t* cat = f.summon("cat");
  action_t* claw = f.build("claw", "", cat);
  cat->attack_crit -= cat->composite_attack_crit();  // a crit chance of exactly 0
  f.crit(true);
  f.build("arcane_shot")->execute();
  f.crit(false);
  for (int i = 0; i < 3; i++)
  {
    claw->execute();
    EXPECT_EQ(claw->result, i < 2 ? RESULT_CRIT : RESULT_HIT) << i;
  }
  EXPECT_EQ(count_of(f.trace(), "H loses Cobra Strikes"), 1);
}
