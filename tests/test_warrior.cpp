// The warrior from inside: base values, talent positions and options, the
// default lists, glyphs, rage from damage dealt and taken, the rage windows,
// costs and refunds, the weapon and stance modifiers, the talent procs and
// the raid effects with their floors, and the abilities driven by hand.
//
// Every test builds a level-80 warrior with a 3.6 s two-handed axe of 250
// dps (900 damage a swing) through the option parser and the simulation's
// initialisation, with the raid buffs off and a target a level below it
// with no armour, then drives its actions and the clock by hand.  Its
// attack power is 220 base plus two per point of its 179 strength: 578.
// Rolls are made certain by their chances: an attack hit of 1 with an
// expertise of 1 never misses or is dodged, and nothing glances against a
// lower target; an attack crit of +10 or -10 always or never crits; talents
// given more ranks than they have turn a proc chance into 1.
#include "quillbex.hpp"
#include "e2e.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr double AP = 578;
constexpr double AXE = 900;  // one swing of the axe
const char* const axe = "main_hand=axe,weapon=axe2h_3.6speed_250dps";

struct warrior_fixture_t : public class_run_t
{
  player_t* w;

  static std::vector<std::string> with_axe(std::vector<std::string> options)
  {
    bool armed = std::any_of(options.begin(), options.end(),
                             [](const std::string& o) { return o.rfind("main_hand=", 0) == 0; });
    if (!armed)
      options.insert(options.begin(), axe);
    bool listed = std::any_of(options.begin(), options.end(),
                              [](const std::string& o) { return o.rfind("actions=", 0) == 0; });
    if (!listed)
      options.insert(options.begin(), "actions=wait");
    return options;
  }

  static std::vector<std::string> lower_target(std::vector<std::string> options)
  {
    options.insert(options.begin(), { "target_level=79", "target_armor=0" });
    return options;
  }

  explicit warrior_fixture_t(const std::vector<std::string>& options = {},
                             const std::vector<std::string>& sim_options = {})
    : class_run_t("warrior", with_axe(options), lower_target(sim_options), "W")
  {
    sim.init();
    sim.reset();
    w = player;
    land(true);
    crit(false);
    set_rage(0);
  }

  void land(bool always)
  {
    w->attack_hit = always ? 1.0 : -10.0;
    w->attack_expertise = 1.0;
  }
  void crit(bool always) { w->attack_crit = always ? 10.0 : -10.0; }
  void set_rage(double r) { w->resource_current[RESOURCE_RAGE] = r; }
  double rage() const { return w->resource_current[RESOURCE_RAGE]; }
  void health(double percent)
  {
    sim.target->initial_health = 1000;
    sim.target->current_health = 10 * percent;
  }

  action_t* swing(const char* hand = "melee_main_hand") { return w->find_action(hand); }
};

const stats_t* stats_of(const action_t* a)
{
  return a->stats;
}

double crits_of(const action_t* a)
{
  return stats_of(a)->execute_results[RESULT_CRIT].count;
}

// The undo of a tier-7 four-piece buff posted by hand.
void end_tier7(expiration_t& e)
{
  e.player->buffs.tier7_4pc = 0;
}
void post_tier7(warrior_fixture_t& f)
{
  f.w->buffs.tier7_4pc = 5;
  new (&f.sim) expiration_t(&f.sim, f.w, "Spirits of the Lost (tier7_4pc) Expiration", 30,
                            end_tier7, &f.w->expirations.tier7_4pc);
}
}  // namespace

// ---------------------------------------------------------------------------
// The class: base values, talents, options, glyphs and default lists
// ---------------------------------------------------------------------------

TEST(warrior_state, base_values_and_the_talents_that_raise_them)
{
  warrior_fixture_t f;
  player_t* p = f.w;
  const double attributes[] = { 0, 179, 108, 161, 31, 61 };
  for (int a = ATTR_STRENGTH; a < ATTRIBUTE_MAX; a++)
    EXPECT_DOUBLE_EQ(p->attribute_base[a], attributes[a]) << a;
  EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_HEALTH], 4579);
  EXPECT_DOUBLE_EQ(p->resource_max[RESOURCE_RAGE], 100);
  EXPECT_DOUBLE_EQ(p->base_attack_power, 220);
  EXPECT_DOUBLE_EQ(p->composite_attack_power(), AP);
  EXPECT_DOUBLE_EQ(p->base_attack_crit, 0.031905);
  EXPECT_DOUBLE_EQ(p->initial_attack_crit_per_agility, 0.00015983096277377048);
  EXPECT_DOUBLE_EQ(p->health_per_stamina, 10);
  EXPECT_DOUBLE_EQ(p->base_gcd, 1.5);
  EXPECT_EQ(p->primary_resource(), RESOURCE_RAGE);
  EXPECT_EQ(p->primary_role(), 1);

  warrior_fixture_t t({ "strength_of_arms=2", "vitality=3", "toughness=5" });
  EXPECT_DOUBLE_EQ(t.w->attribute_multiplier_initial[ATTR_STRENGTH], 1.1);
  EXPECT_DOUBLE_EQ(t.w->attribute_multiplier_initial[ATTR_STAMINA], 1.1);
  EXPECT_DOUBLE_EQ(t.w->base_attack_expertise, 0.025);
  // Toughness raises the armour of items, not the armour of agility
  double from_agility = t.w->agility() * t.w->armor_per_agility;
  EXPECT_DOUBLE_EQ(t.w->composite_armor(),
                   (p->composite_armor() - from_agility) * 1.1 + from_agility);
}

// Each talent option writes the rank field of its tree position.
TEST(warrior_state, talent_options_and_tree_positions_name_the_same_fields)
{
  struct row_t
  {
    int tree, position;
    const char* option;
  };
  const row_t rows[] = {
    { 0, 1, "improved_heroic_strike" },
    { 0, 3, "improved_rend" },
    { 0, 7, "improved_overpower" },
    { 0, 8, "anger_management" },
    { 0, 9, "impale" },
    { 0, 10, "deep_wounds" },
    { 0, 11, "twohanded_weapon_specialization" },
    { 0, 12, "taste_for_blood" },
    { 0, 13, "poleaxe_specialization" },
    { 0, 15, "mace_specialization" },
    { 0, 16, "sword_specialization" },
    { 0, 17, "weapon_mastery" },
    { 0, 19, "trauma" },
    { 0, 21, "mortal_strike" },
    { 0, 22, "strength_of_arms" },
    { 0, 23, "improved_slam" },
    { 0, 25, "improved_mortal_strike" },
    { 0, 26, "unrelenting_assault" },
    { 0, 27, "sudden_death" },
    { 0, 28, "endless_rage" },
    { 0, 29, "blood_frenzy" },
    { 0, 30, "wrecking_crew" },
    { 0, 31, "bladestorm" },
    { 1, 1, "armored_to_the_teeth" },
    { 1, 2, "booming_voice" },
    { 1, 3, "cruelty" },
    { 1, 5, "unbridled_wrath" },
    { 1, 9, "commanding_presence" },
    { 1, 10, "dual_wield_specialization" },
    { 1, 11, "improved_execute" },
    { 1, 13, "precision" },
    { 1, 14, "death_wish" },
    { 1, 16, "improved_berserker_rage" },
    { 1, 17, "flurry" },
    { 1, 18, "intensify_rage" },
    { 1, 19, "bloodthirst" },
    { 1, 20, "improved_whirlwind" },
    { 1, 22, "improved_berserker_stance" },
    { 1, 24, "rampage" },
    { 1, 25, "bloodsurge" },
    { 1, 26, "unending_fury" },
    { 1, 27, "titans_grip" },
    { 2, 1, "improved_bloodrage" },
    { 2, 3, "improved_thunderclap" },
    { 2, 4, "incite" },
    { 2, 7, "improved_revenge" },
    { 2, 8, "shield_mastery" },
    { 2, 9, "toughness" },
    { 2, 12, "puncture" },
    { 2, 14, "concussion_blow" },
    { 2, 15, "gag_order" },
    { 2, 16, "onhanded_weapon_specialization" },
    { 2, 17, "improved_defensive_stance" },
    { 2, 19, "focused_rage" },
    { 2, 20, "vitality" },
    { 2, 23, "devastate" },
    { 2, 24, "critical_block" },
    { 2, 25, "sword_and_board" },
    { 2, 27, "shockwave" },
  };
  static_assert(sizeof rows / sizeof rows[0] == 59, "every talent");
  sim_t sim;
  player_t* p = player_t::create(&sim, "warrior", "W");
  std::vector<int*> trees[3];
  ASSERT_TRUE(p->get_talent_trees(trees[0], trees[1], trees[2]));
  std::vector<option_t>& options = p->get_options();
  auto option_of = [&](const std::string& name) -> const option_t* {
    for (const option_t& o : options)
      if (o.name && name == o.name)
        return &o;
    return nullptr;
  };
  for (const row_t& r : rows)
  {
    const option_t* o = option_of(r.option);
    ASSERT_NE(o, nullptr) << r.option;
    EXPECT_EQ(o->type, OPTION_TALENT) << r.option;
    EXPECT_EQ(o->address, (void*)trees[r.tree][r.position - 1]) << r.option;
  }
  const option_t* blocking = option_of("glyph_of_blocking");
  ASSERT_NE(blocking, nullptr);
  EXPECT_EQ(blocking->type, OPTION_SWITCH);
}

// The list of the first tree taken (arms, fury, protection), after the flask,
// the food and the items with a use effect; Bladestorm only with its talent.
TEST(warrior_state, default_list_follows_the_primary_tree)
{
  const std::string prefix = "flask,type=endless_rage/food,type=dragonfin_filet/";
  struct row_t
  {
    std::vector<std::string> options;
    int tree;
    std::string list;  // after the prefix
  };
  const row_t rows[] = {
    { {}, TALENT_TREE_MAX, "stance,choose=berserker/auto_attack" },
    { { "trinket1=wrathstone" },
      TALENT_TREE_MAX,
      "use_item,name=wrathstone/stance,choose=berserker/auto_attack" },
    { { "mortal_strike=1", "bloodthirst=1", "bladestorm=1" },
      TREE_ARMS,
      "stance,choose=battle/auto_attack/bloodrage,rage<=85/heroic_strike,rage>=95/"
      "mortal_strike/rend/overpower/bladestorm/execute/slam,rage>=40" },
    { { "mortal_strike=1" },
      TREE_ARMS,
      "stance,choose=battle/auto_attack/bloodrage,rage<=85/heroic_strike,rage>=95/"
      "mortal_strike/rend/overpower/execute/slam,rage>=40" },
    { { "bloodthirst=1", "devastate=1" },
      TREE_FURY,
      "stance,choose=berserker/auto_attack/bloodrage,rage<=85/"
      "heroic_strike,rage>=75,health_percentage<=20/whirlwind,rage<=95,health_percentage<=20/"
      "bloodthirst,rage<=75,health_percentage<=20/"
      "slam,bloodsurge=1,rage<=45,health_percentage<=20/death_wish,health_percentage<=20/"
      "execute/recklessness,health_percentage<=20/heroic_strike,rage>=42,health_percentage>=20/"
      "whirlwind,health_percentage>=20/bloodthirst,health_percentage>=20/"
      "slam,bloodsurge=1,health_percentage>=20/"
      "death_wish,time>=10,health_percentage>=20,time_to_die>=135/"
      "recklessness,health_percentage>=20,time_to_die>=230/berserker_rage" },
    { { "devastate=1" },
      TREE_PROTECTION,
      "stance,choose=defensive/auto_attack/bloodrage,rage<=85/heroic_strike,rage>=75/"
      "shield_slam/revenge/devastate" },
  };
  for (const row_t& r : rows)
  {
    std::vector<std::string> options = r.options;
    options.push_back("actions=");
    warrior_fixture_t f(options);
    SCOPED_TRACE(r.list);
    EXPECT_EQ(f.w->primary_tree(), r.tree);
    EXPECT_EQ(f.w->action_list_str, prefix + r.list);
    EXPECT_EQ(f.w->action_list_default, 1);
  }
}

// The blocking glyph is an option of its own; in the glyph text it is
// unknown.  The others change their abilities when these are built.
TEST(warrior_state, glyphs_change_their_abilities)
{
  std::string out = stdout_of([] {
    warrior_fixture_t f({ "glyph_of_blocking=1", "glyphs=blocking" });
    action_t* slam = f.build("shield_slam");
    EXPECT_DOUBLE_EQ(slam->base_multiplier, 1.1);
  });
  EXPECT_NE(out.find("quillbex: Player W has unrecognized glyph blocking; docs/reference.md lists "
                     "the glyph names.\n"),
            std::string::npos)
    << out;

  warrior_fixture_t plain({ "mortal_strike=1", "bladestorm=1" });
  warrior_fixture_t glyphed(
    { "mortal_strike=1", "bladestorm=1", "glyphs=mortal_strike/whirlwind,bladestorm/rending" });
  EXPECT_DOUBLE_EQ(plain.build("mortal_strike")->base_multiplier, 1.0);
  EXPECT_DOUBLE_EQ(glyphed.build("mortal_strike")->base_multiplier, 1.1);
  EXPECT_DOUBLE_EQ(plain.build("whirlwind")->cooldown, 10);
  EXPECT_DOUBLE_EQ(glyphed.build("whirlwind")->cooldown, 8);
  EXPECT_DOUBLE_EQ(plain.build("bladestorm")->cooldown, 90);
  EXPECT_DOUBLE_EQ(glyphed.build("bladestorm")->cooldown, 75);
  EXPECT_EQ(plain.build("rend")->num_ticks, 5);
  EXPECT_EQ(glyphed.build("rend")->num_ticks, 7);
}

// ---------------------------------------------------------------------------
// Rage
// ---------------------------------------------------------------------------

// A landed swing converts 7.5 points of damage per point of the level's
// conversion into e rage and gains min(2e, (e + f x speed) / 2), f 3.5 (7
// on a crit) and half that for the off hand; Endless Rage adds a quarter.
// Avoided swings give none.
TEST(warrior_rage, swings_convert_their_damage_into_rage)
{
  struct row_t
  {
    std::vector<std::string> options;
    std::vector<std::string> sim_options;
    const char* hand;
    bool crit;
    double damage;  // by hand; 0 to take the swing's own (a glance, a miss)
    double conversion;
  };
  const double mh = 1 + AXE + AP * 3.6 / 14;
  // two one-handed axes of 2.6 s and 180 dps: 468 a swing
  const std::vector<std::string> two_axes = { "main_hand=axe,weapon=axe_2.6speed_180dps",
                                              "off_hand=axe,weapon=axe_2.6speed_180dps" };
  const double oh = 1 + 0.5 * (468 + AP * 2.6 / 14);
  const row_t rows[] = {
    { {}, {}, "melee_main_hand", false, mh, 453.3 },
    { {}, {}, "melee_main_hand", true, 2 * mh, 453.3 },
    { { "endless_rage=1" }, {}, "melee_main_hand", false, mh, 453.3 },
    { { "endless_rage=1" }, {}, "melee_main_hand", true, 2 * mh, 453.3 },
    { two_axes, {}, "melee_off_hand", false, oh, 453.3 },
    { two_axes, {}, "melee_off_hand", true, 2 * oh, 453.3 },
    // level 70 against a target of 69: 40 less attack power
    { { "level=70" },
      { "target_level=69" },
      "melee_main_hand",
      false,
      1 + AXE + (AP - 20) * 3.6 / 14,
      0.0091107836 * 4900 + 3.225598133 * 70 + 4.2652911 },
    // glances against a target three levels up: whatever each swing dealt
    { {}, { "target_level=83" }, "melee_main_hand", false, 0, 453.3 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(std::string(r.hand) + (r.crit ? " crit" : "") +
                 (r.options.empty() ? "" : " " + r.options.back()));
    std::vector<std::string> options = r.options;
    options.push_back("actions=auto_attack");
    warrior_fixture_t f(options, r.sim_options);
    f.crit(r.crit);
    action_t* s = f.swing(r.hand);
    ASSERT_NE(s, nullptr);
    const char* gain = s == f.swing() ? "mh_attack" : "oh_attack";
    bool endless = !r.options.empty() && r.options.back() == "endless_rage=1";
    for (int i = 0; i < 20; i++)
    {
      f.set_rage(0);
      double before = f.gain(gain);
      s->execute();
      double dealt = s->direct_dmg;
      if (r.damage > 0)
      {
        EXPECT_NEAR(dealt, r.damage, 1e-6);
      }
      double expected = 0;
      if (s->result_is_hit())
      {
        double fac = (s->result == RESULT_CRIT ? 7.0 : 3.5) * (s == f.swing() ? 1.0 : 0.5);
        double e = 7.5 * dealt / r.conversion;
        expected = std::min(2 * e, (e + fac * s->weapon->swing_time) / 2) * (endless ? 1.25 : 1);
      }
      EXPECT_NEAR(f.gain(gain) - before, expected, 1e-9) << util_t::result_type_string(s->result);
    }
  }

  // the worked example: 453.3 damage from a 3.6 s main hand
  double e = 7.5;
  EXPECT_DOUBLE_EQ(std::min(2 * e, (e + 3.5 * 3.6) / 2), 10.05);
}

// Health lost gives 5 rage per 906.6 points at every level, even while
// health is infinite; Anger Management a third of a point a second; the
// rage cap counts only a full bar; every fight starts with none.
TEST(warrior_rage, damage_taken_anger_management_the_cap_and_the_empty_start)
{
  for (int level : { 80, 70, 60 })
  {
    warrior_fixture_t f({ "level=" + std::to_string(level) },
                        { "target_level=" + std::to_string(level - 1) });
    f.w->resource_loss(RESOURCE_HEALTH, 2 * 453.3);
    EXPECT_NEAR(f.rage(), 5, 1e-9) << level;
    EXPECT_NEAR(f.gain("incoming_damage"), 5, 1e-9);
  }

  for (int infinite : { 0, 1 })
  {
    warrior_fixture_t f({ "anger_management=1" }, { "infinite_rage=" + std::to_string(infinite) });
    f.w->regen(1.0);
    EXPECT_NEAR(f.rage(), infinite ? 0 : 1.0 / 3, 1e-12);
  }

  warrior_fixture_t f;
  uptime_t* cap = f.w->get_uptime("rage_cap");
  f.set_rage(100);
  f.w->regen(1.0);
  f.set_rage(99.99);
  f.w->regen(1.0);
  EXPECT_EQ(cap->up, 1u);
  EXPECT_EQ(cap->down, 1u);

  f.w->combat_begin();
  EXPECT_EQ(f.rage(), 0);
  EXPECT_EQ(f.w->resource_current[RESOURCE_HEALTH], f.w->resource_max[RESOURCE_HEALTH]);
}

// Armored to the Teeth: a point of attack power per 180 points of armour
// (108 from patch 3.2.0), from the snapshot rather than the armour now.
TEST(warrior_rage, armored_to_the_teeth_reads_the_armour_snapshot)
{
  struct row_t
  {
    const char* patch;
    double bonus;
  };
  for (const row_t& r : { row_t { "patch=3.2.0", 5 }, row_t { "patch=3.1.3", 3 } })
  {
    warrior_fixture_t f({ "armored_to_the_teeth=1" }, { r.patch });
    f.w->armor_snapshot = 540;
    f.w->armor = 100000;
    EXPECT_DOUBLE_EQ(f.w->composite_attack_power(), AP + r.bonus) << r.patch;
  }
}

// ---------------------------------------------------------------------------
// The attack and spell bases
// ---------------------------------------------------------------------------

// "rage>=40" is ready from exactly 40, "rage<=85" up to exactly 85; the
// stance mask gates every warrior action but the stance switch itself.
TEST(warrior_attack, rage_windows_and_stances_gate_readiness)
{
  warrior_fixture_t f({ "mortal_strike=1" });
  action_t* low = f.build("mortal_strike", "rage>=40");
  action_t* high = f.build("mortal_strike", "rage<=85");
  struct row_t
  {
    double rage;
    bool low_ready, high_ready;
  };
  for (const row_t& r : { row_t { 39.9, false, true }, row_t { 40, true, true },
                          row_t { 85, true, true }, row_t { 85.1, true, false } })
  {
    f.set_rage(r.rage);
    EXPECT_EQ(low->ready(), r.low_ready) << r.rage;
    EXPECT_EQ(high->ready(), r.high_ready) << r.rage;
  }

  f.set_rage(100);
  action_t* whirlwind = f.build("whirlwind");
  action_t* recklessness = f.build("recklessness");
  action_t* overpower_stance = f.build("rend");
  EXPECT_FALSE(whirlwind->ready());
  EXPECT_FALSE(recklessness->ready());
  EXPECT_TRUE(overpower_stance->ready());
  f.build("stance", "choose=zerker")->execute();
  EXPECT_TRUE(whirlwind->ready());
  EXPECT_TRUE(recklessness->ready());
  EXPECT_FALSE(overpower_stance->ready());
  EXPECT_EQ(f.rage(), 100);  // a switch keeps every point

  // a choice the action does not know is refused: it would leave the
  // warrior in no stance, where its stance abilities never come ready
  captured_t none = capture_stop([&] { f.build("stance", "choose=fury"); });
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "quillbex: Player W has 'stance' action with choose=fury; choose takes "
                      "battle, berserker, zerker, def or defensive.\n");
  EXPECT_TRUE(f.build("stance", "choose=battle")->ready());
}

// Focused Rage comes off harmful actions only, the tier-7 buff's 5 off
// anything, and no cost falls below 0.
TEST(warrior_attack, costs_lose_focused_rage_and_the_tier7_buff_never_below_zero)
{
  struct row_t
  {
    const char* action;
    int focused_rage;
    bool tier7;
    double cost;
  };
  const row_t rows[] = {
    { "mortal_strike", 0, false, 30 }, { "mortal_strike", 3, false, 27 },
    { "mortal_strike", 3, true, 22 },  { "pummel", 3, true, 2 },
    { "overpower", 3, true, 0 },       { "heroic_strike", 0, false, 12 },
    { "death_wish", 3, false, 10 },    { "death_wish", 3, true, 5 },
    { "bloodrage", 3, true, 0 },       { "execute", 0, false, 13 },
  };
  for (const row_t& r : rows)
  {
    warrior_fixture_t f({ "mortal_strike=1", "improved_heroic_strike=3", "improved_execute=1",
                          "focused_rage=" + std::to_string(r.focused_rage) });
    if (r.tier7)
      f.w->buffs.tier7_4pc = 5;
    EXPECT_DOUBLE_EQ(f.build(r.action)->cost(), r.cost)
      << r.action << " " << r.focused_rage << (r.tier7 ? " tier7" : "");
  }
}

// An attack that does not land gives back 80% of its rage; whirlwind and
// execute give back nothing.
TEST(warrior_attack, failed_attacks_give_back_four_fifths_of_their_rage)
{
  struct row_t
  {
    const char* action;
    const char* stance;
    double left;
  };
  const row_t rows[] = {
    { "mortal_strike", "battle", 100 - 30 + 24 },
    { "whirlwind", "berserker", 75 },
    { "execute", "battle", 0 },
  };
  for (const row_t& r : rows)
  {
    warrior_fixture_t f({ "mortal_strike=1" });
    f.build("stance", std::string("choose=") + r.stance)->execute();
    f.health(10);
    f.land(false);
    f.set_rage(100);
    action_t* a = f.build(r.action);
    ASSERT_TRUE(a->ready()) << r.action;
    a->execute();
    EXPECT_EQ(a->result, RESULT_MISS);
    EXPECT_DOUBLE_EQ(f.rage(), r.left) << r.action;
  }
}

// The weapon specialisations, the stances, Titan's Grip's penalty and
// Death Wish, gathered by every warrior attack at each execution.
TEST(warrior_attack, weapons_stances_and_buffs_shape_the_player_values)
{
  struct row_t
  {
    std::vector<std::string> options;
    const char* stance;
    double multiplier, crit, crit_multiplier, penetration;
  };
  const row_t rows[] = {
    { {}, "battle", 1, 0, 1, 0.10 },
    { {}, "berserker", 1, 0.03, 1, 0 },
    { {}, "defensive", 0.95, 0, 1, 0 },
    { { "twohanded_weapon_specialization=3" }, "battle", 1.06, 0, 1, 0.10 },
    { { "poleaxe_specialization=5" }, "berserker", 1, 0.08, 1.05, 0 },
    { { "main_hand=mace,weapon=mace2h_3.6speed_250dps", "mace_specialization=5" },
      "battle",
      1,
      0,
      1,
      0.25 },
    { { "main_hand=sword,weapon=sword_2.6speed_180dps", "onhanded_weapon_specialization=5",
        "poleaxe_specialization=5" },
      "berserker",
      1.1,
      0.03,
      1,
      0 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.stance + (r.options.empty() ? std::string() : " " + r.options.back()));
    warrior_fixture_t f(r.options);
    f.build("stance", std::string("choose=") + r.stance)->execute();
    action_t* a = f.build("heroic_strike");
    double crit = f.w->composite_attack_crit();
    a->player_buff();
    EXPECT_DOUBLE_EQ(a->player_multiplier, r.multiplier);
    EXPECT_NEAR(a->player_crit - crit, r.crit, 1e-12);
    EXPECT_DOUBLE_EQ(a->player_crit_multiplier, r.crit_multiplier);
    EXPECT_NEAR(a->player_penetration, r.penetration, 1e-12);
  }

  // the off hand: Dual Wield Specialization; two two-handers: a tenth less
  warrior_fixture_t f({ "titans_grip=1", "dual_wield_specialization=5",
                        "off_hand=axe,weapon=axe2h_3.6speed_250dps", "actions=auto_attack" });
  action_t* main_hand = f.swing();
  action_t* off_hand = f.swing("melee_off_hand");
  main_hand->player_buff();
  off_hand->player_buff();
  EXPECT_DOUBLE_EQ(main_hand->player_multiplier, 0.9);
  EXPECT_DOUBLE_EQ(off_hand->player_multiplier, 0.9 * 1.25);
  // both hands swing with 19% less hit
  EXPECT_DOUBLE_EQ(main_hand->base_hit, -0.19);

  f.build("death_wish")->execute();
  main_hand->player_buff();
  EXPECT_DOUBLE_EQ(main_hand->player_multiplier, 0.9 * 1.2);
  run_until(f.sim, 30.01);
  main_hand->player_buff();
  EXPECT_DOUBLE_EQ(main_hand->player_multiplier, 0.9);
}

// ---------------------------------------------------------------------------
// Talent procs and raid effects
// ---------------------------------------------------------------------------

// A crit bleeds for 16% of its weapon's damage per rank (at the weapon's own
// speed) over six ticks; a crit while it bleeds adds what the bleed has
// left and spreads it over six new ticks.  The ticks take a third more
// while Mangle or Trauma is on the target, and nothing else.
TEST(warrior_procs, deep_wounds_spreads_what_remains_over_six_new_ticks)
{
  warrior_fixture_t f({ "mortal_strike=1", "deep_wounds=3" });
  f.crit(true);
  action_t* strike = f.build("mortal_strike");
  strike->execute();
  action_t* bleed = f.w->find_action("deep_wounds");
  ASSERT_NE(bleed, nullptr);
  const double share = 0.48 * (AXE + AP * 3.6 / 14);
  EXPECT_NEAR(bleed->base_td, share / 6, 1e-9);

  run_until(f.sim, 2.5);  // two ticks done, four to come
  EXPECT_EQ(bleed->current_tick, 2);
  strike->cooldown_ready = 0;
  f.set_rage(100);
  strike->execute();
  double tick = (share + 4 * share / 6) / 6;
  EXPECT_NEAR(bleed->base_td, tick, 1e-9);
  EXPECT_EQ(bleed->current_tick, 0);

  f.sim.target->debuffs.mangle = 1;
  run_until(f.sim, 3.6);
  EXPECT_NEAR(bleed->tick_dmg, 1.3 * tick, 1e-9);
  f.sim.target->debuffs.mangle = 0;
  run_until(f.sim, 4.6);
  EXPECT_NEAR(bleed->tick_dmg, tick, 1e-9);
  EXPECT_EQ(f.sim.target->debuffs.bleeding, 1);
  run_until(f.sim, 9);
  EXPECT_EQ(bleed->ticking, 0);
  EXPECT_EQ(f.sim.target->debuffs.bleeding, 0);
}

// A crit of any attack gives three Flurry charges, whatever are left; each
// swing takes one, and while any is left the swings come a quarter faster
// at five ranks.
TEST(warrior_procs, flurry_charges_speed_up_the_swings)
{
  warrior_fixture_t f({ "mortal_strike=1", "flurry=5", "actions=auto_attack" });
  action_t* swing = f.swing();
  action_t* strike = f.build("mortal_strike");
  EXPECT_DOUBLE_EQ(swing->execute_time(), 3.6);
  f.crit(true);
  f.set_rage(100);
  strike->execute();
  f.crit(false);
  EXPECT_DOUBLE_EQ(swing->execute_time(), 3.6 / 1.25);
  swing->execute();  // two left
  EXPECT_DOUBLE_EQ(swing->execute_time(), 3.6 / 1.25);
  f.crit(true);
  strike->cooldown_ready = 0;
  strike->execute();  // three again
  f.crit(false);
  for (int i = 0; i < 3; i++)
  {
    EXPECT_DOUBLE_EQ(swing->execute_time(), 3.6 / 1.25) << i;
    swing->execute();
  }
  EXPECT_DOUBLE_EQ(swing->execute_time(), 3.6);
}

// Blood Frenzy lasts as long as the bleed that brought it and a shorter one
// never shortens it; Trauma 15 s from the last crit.  Each warrior holds one
// count of the target's debuff, and the raid's switch one more, so the
// warrior's end falls back to the raid's.
TEST(warrior_procs, blood_frenzy_and_trauma_fall_back_to_what_the_raid_keeps)
{
  for (int raid : { 0, 1 })
  {
    SCOPED_TRACE(raid);
    warrior_fixture_t f({ "blood_frenzy=2", "trauma=2", "deep_wounds=3", "mortal_strike=1" });
    target_t* t = f.sim.target;
    f.sim.blood_frenzy = f.sim.trauma = raid;
    t->debuffs.blood_frenzy = t->debuffs.trauma = raid;
    f.set_rage(100);
    f.build("rend")->execute();  // 15 s of Blood Frenzy
    EXPECT_EQ(t->debuffs.blood_frenzy, raid + 1);
    run_until(f.sim, 5);
    f.crit(true);
    f.build("mortal_strike")->execute();  // Trauma, and a 6 s bleed
    EXPECT_EQ(t->debuffs.trauma, raid + 1);
    EXPECT_EQ(t->debuffs.blood_frenzy, raid + 1);
    run_until(f.sim, 14.9);
    EXPECT_EQ(t->debuffs.blood_frenzy, raid + 1);
    run_until(f.sim, 15.1);
    EXPECT_EQ(t->debuffs.blood_frenzy, raid);
    EXPECT_EQ(t->debuffs.trauma, raid + 1);
    run_until(f.sim, 20.1);
    EXPECT_EQ(t->debuffs.trauma, raid);
  }
}

// A missed rend brings no Blood Frenzy: there is no bleed.
TEST(warrior_procs, a_missed_rend_brings_no_blood_frenzy)
{
  warrior_fixture_t f({ "blood_frenzy=2" });
  f.land(false);
  f.set_rage(100);
  f.build("rend")->execute();
  EXPECT_EQ(f.sim.target->debuffs.blood_frenzy, 0);
}

// Rampage gives every awake player 5% attack crit for 10 s from the last
// crit; where the raid gives it all fight its end takes nothing away.
TEST(warrior_procs, rampage_reaches_the_raid_and_falls_back_to_its_switch)
{
  for (int raid : { 0, 1 })
  {
    SCOPED_TRACE(raid);
    warrior_fixture_t f({ "rampage=1", "mortal_strike=1" });
    f.sim.rampage = raid;
    f.w->buffs.rampage = raid;
    f.crit(true);
    action_t* strike = f.build("mortal_strike");
    f.set_rage(100);
    strike->execute();
    EXPECT_EQ(f.w->buffs.rampage, 1);
    ASSERT_NE(f.sim.expirations.rampage, nullptr);
    run_until(f.sim, 6);
    strike->cooldown_ready = 0;
    strike->execute();  // only moves the end on
    run_until(f.sim, 15.9);
    EXPECT_EQ(f.w->buffs.rampage, 1);
    run_until(f.sim, 16.1);
    EXPECT_EQ(f.w->buffs.rampage, raid);
    EXPECT_EQ(f.sim.expirations.rampage, nullptr);
  }
}

// The tier-7 buff comes off the next warrior attack or spell, a white swing
// or a free cooldown included.
TEST(warrior_procs, tier7_buff_goes_with_the_next_swing_or_cooldown)
{
  for (const char* next : { "melee_main_hand", "bloodrage", "berserker_rage" })
  {
    warrior_fixture_t f({ "actions=auto_attack" });
    post_tier7(f);
    action_t* a = std::string(next) == "melee_main_hand" ? f.swing() : f.build(next);
    a->execute();
    EXPECT_EQ(f.w->buffs.tier7_4pc, 0) << next;
    EXPECT_EQ(f.w->expirations.tier7_4pc, nullptr) << next;
  }
}

// Sudden Death lets execute strike above a fifth of the target's health;
// execute then spends at most 30 rage, ends it, and leaves at least 10.
// Without it execute spends up to 100, and the glyph adds 10 rage's worth.
TEST(warrior_procs, sudden_death_and_execute_spend_their_rage)
{
  struct row_t
  {
    bool sudden;
    double health, rage, spent, left;
  };
  const row_t rows[] = {
    { false, 20, 100, 100, 0 },
    { true, 100, 80, 30, 50 },
    { true, 100, 25, 25, 10 },
    { false, 10, 40, 40, 0 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.rage);
    warrior_fixture_t f({ "mortal_strike=1", "sudden_death=100" });
    action_t* execute = f.build("execute");
    f.health(r.health);
    if (r.sudden)
    {
      f.set_rage(100);
      f.build("mortal_strike")->execute();
      EXPECT_EQ(f.procs("sudden_death"), 1);
    }
    f.set_rage(r.rage);
    ASSERT_TRUE(execute->ready());
    execute->execute();
    EXPECT_DOUBLE_EQ(execute->resource_consumed, r.spent);
    EXPECT_DOUBLE_EQ(f.rage(), r.left);
    EXPECT_DOUBLE_EQ(execute->direct_dmg, 1456 + 0.2 * AP + (r.spent - 15) * 38);
  }

  warrior_fixture_t f({ "glyphs=execution" });
  action_t* execute = f.build("execute");
  f.health(10);
  f.set_rage(15);
  execute->execute();
  EXPECT_DOUBLE_EQ(execute->direct_dmg, 1456 + 0.2 * AP + 10 * 38);
}

// Execute is ready at exactly a fifth of the target's health and not just
// above; with the "sudden_death" option only on Sudden Death.
TEST(warrior_procs, execute_readiness_by_health_and_option)
{
  warrior_fixture_t f;
  action_t* execute = f.build("execute");
  action_t* only_sudden = f.build("execute", "sudden_death=1");
  f.set_rage(100);
  f.health(20);
  EXPECT_TRUE(execute->ready());
  EXPECT_FALSE(only_sudden->ready());
  f.health(20.01);
  EXPECT_FALSE(execute->ready());
}

// ---------------------------------------------------------------------------
// Abilities
// ---------------------------------------------------------------------------

// With one weapon whirlwind strikes once; with two it strikes twice for one
// charge of rage, and a last Recklessness charge serves both strikes.
TEST(warrior_abilities, whirlwind_strikes_with_each_hand_and_pays_once)
{
  warrior_fixture_t one;
  one.build("stance", "choose=berserker")->execute();
  one.set_rage(100);
  action_t* single = one.build("whirlwind");
  single->execute();
  EXPECT_EQ(stats_of(single)->num_executes, 1);
  EXPECT_DOUBLE_EQ(one.rage(), 75);

  // against a target of its own level a crit chance of 0 never crits and
  // Recklessness's +1 always does
  warrior_fixture_t f({ "main_hand=axe,weapon=axe_2.6speed_180dps",
                        "off_hand=axe,weapon=axe_2.6speed_180dps", "bloodthirst=1" },
                      { "target_level=80" });
  f.w->attack_crit = 0;
  f.set_rage(100);
  f.build("recklessness")->execute();
  action_t* thirst = f.build("bloodthirst");
  for (int i = 0; i < 2; i++)  // two of the three charges
  {
    thirst->cooldown_ready = 0;
    thirst->execute();
    EXPECT_EQ(thirst->result, RESULT_CRIT);
  }
  f.set_rage(100);
  action_t* whirlwind = f.build("whirlwind");
  whirlwind->execute();
  EXPECT_EQ(stats_of(whirlwind)->num_executes, 2);
  EXPECT_EQ(crits_of(whirlwind), 2);
  EXPECT_DOUBLE_EQ(f.rage(), 75);
  EXPECT_DOUBLE_EQ(whirlwind->resource_consumed, 25);
  thirst->cooldown_ready = 0;
  thirst->execute();
  EXPECT_EQ(thirst->result, RESULT_HIT);  // no charge left
}

// Bladestorm strikes at once and then every second, seven times, each time
// with the main hand and, after a main-hand hit, the off hand; its strikes
// are booked as ticks of "bladestorm" and the warrior is busy until the last.
TEST(warrior_abilities, bladestorm_strikes_seven_times_with_both_hands)
{
  struct row_t
  {
    std::vector<std::string> options;
    double strikes;
  };
  const row_t rows[] = {
    { { "bladestorm=1" }, 7 },
    { { "bladestorm=1", "titans_grip=1", "off_hand=axe,weapon=axe2h_3.6speed_250dps" }, 14 },
  };
  for (const row_t& r : rows)
  {
    warrior_fixture_t f(r.options);
    f.set_rage(100);
    action_t* storm = f.build("bladestorm");
    storm->schedule_execute();
    run_until(f.sim, 0.5);
    EXPECT_EQ(f.w->channeling, storm);
    run_until(f.sim, 6.5);
    const stats_t* s = stats_of(storm);
    EXPECT_EQ(s->num_ticks, r.strikes);
    EXPECT_EQ(s->num_executes, 1);
    EXPECT_EQ(s->tick_results[RESULT_HIT].count, r.strikes);
    EXPECT_DOUBLE_EQ(f.rage(), 75);
  }
}

// A slam's cast holds both pending swings back by its length; one made
// instant by Bloodsurge holds nothing back, is ready with the "bloodsurge"
// option only once the player can react, and uses the buff up.  A second
// Bloodsurge keeps the time of the first.
TEST(warrior_abilities, slam_pushes_the_swings_unless_bloodsurge_makes_it_instant)
{
  warrior_fixture_t f({ "bloodthirst=1", "bloodsurge=3", "titans_grip=1",
                        "off_hand=axe,weapon=axe2h_3.6speed_250dps", "actions=auto_attack" });
  f.build("auto_attack")->execute();
  run_until(f.sim, 0.1);
  event_t* mh = f.swing()->execute_event;
  event_t* oh = f.swing("melee_off_hand")->execute_event;
  ASSERT_NE(mh, nullptr);
  ASSERT_NE(oh, nullptr);
  double mh_due = mh->due(), oh_due = oh->due();
  f.set_rage(100);
  action_t* slam = f.build("slam");
  slam->schedule_execute();
  EXPECT_DOUBLE_EQ(mh->due(), mh_due + 1.5);
  EXPECT_DOUBLE_EQ(oh->due(), oh_due + 1.5);
  run_until(f.sim, 1.7);

  // bloodthirst until Bloodsurge comes (a fifth of the hits bring it)
  action_t* thirst = f.build("bloodthirst");
  auto surge = [&](double count) {
    for (int i = 0; i < 200 && f.procs("bloodsurge") < count; i++)
    {
      thirst->cooldown_ready = 0;
      f.set_rage(100);
      thirst->execute();
    }
    ASSERT_EQ(f.procs("bloodsurge"), count);
  };
  surge(1);
  double gained = f.sim.current_time;
  action_t* on_surge = f.build("slam", "bloodsurge=1");
  EXPECT_EQ(slam->execute_time(), 0);
  EXPECT_FALSE(on_surge->ready());
  run_until(f.sim, gained + 0.4);
  surge(2);
  run_until(f.sim, gained + 0.51);
  EXPECT_TRUE(on_surge->ready());

  mh = f.swing()->execute_event;
  mh_due = mh->due();
  slam->schedule_execute();
  EXPECT_DOUBLE_EQ(mh->due(), mh_due);
  run_until(f.sim, f.sim.current_time + 0.01);
  EXPECT_FALSE(on_surge->ready());
  EXPECT_EQ(slam->execute_time(), 1.5);
}

// Heroic strike waits in the queue for the next main-hand swing and strikes
// in its place; a swing that finds it too dear drops it; an extra swing of
// Sword Specialization is a white one and leaves it queued.
TEST(warrior_abilities, heroic_strike_queue)
{
  warrior_fixture_t f({ "actions=auto_attack/heroic_strike" });
  action_t* swing = f.swing();
  action_t* strike = f.w->find_action("heroic_strike");
  f.set_rage(50);
  EXPECT_TRUE(strike->ready());
  f.w->readying = nullptr;
  strike->schedule_execute();  // queued: no execution, no global cooldown
  EXPECT_EQ(strike->execute_event, nullptr);
  EXPECT_FALSE(strike->ready());
  swing->execute();
  EXPECT_EQ(stats_of(strike)->num_executes, 1);
  EXPECT_EQ(stats_of(swing)->num_executes, 0);
  EXPECT_DOUBLE_EQ(f.rage(), 50 - 15);
  EXPECT_DOUBLE_EQ(strike->direct_dmg, 495 + AXE + AP * 3.6 / 14);
  EXPECT_NE(swing->execute_event, nullptr);  // the swings go on

  ASSERT_TRUE(strike->ready());
  f.w->readying->canceled = 1;
  f.w->readying = nullptr;
  strike->schedule_execute();
  f.set_rage(10);
  swing->execute();
  EXPECT_EQ(stats_of(strike)->num_executes, 1);
  EXPECT_EQ(stats_of(swing)->num_executes, 1);
  EXPECT_GT(f.rage(), 10);  // the white hit's rage
  EXPECT_TRUE(strike->ready());

  warrior_fixture_t s({ "main_hand=sword,weapon=sword2h_3.6speed_250dps",
                        "sword_specialization=100", "mortal_strike=1",
                        "actions=auto_attack/heroic_strike" });
  action_t* queued = s.w->find_action("heroic_strike");
  s.set_rage(100);
  s.w->readying = nullptr;
  queued->schedule_execute();
  s.build("mortal_strike")->execute();  // a sword that lands swings again
  EXPECT_EQ(s.procs("sword_specialization"), 1);
  EXPECT_EQ(stats_of(s.swing())->num_executes, 1);
  EXPECT_EQ(stats_of(queued)->num_executes, 0);
  EXPECT_FALSE(queued->ready());  // still queued
}

// Overpower is usable for 5 s after a dodge; Unrelenting Assault shortens
// its cooldown, and at two ranks its global cooldown, to a second.
TEST(warrior_abilities, overpower_follows_a_dodge)
{
  struct row_t
  {
    int ranks;
    double cooldown, gcd;
  };
  for (const row_t& r : { row_t { 0, 5, 1.5 }, row_t { 1, 3, 1.5 }, row_t { 2, 1, 1.0 } })
  {
    warrior_fixture_t f({ "mortal_strike=1", "unrelenting_assault=" + std::to_string(r.ranks) });
    action_t* overpower = f.build("overpower");
    EXPECT_DOUBLE_EQ(overpower->cooldown, r.cooldown);
    EXPECT_DOUBLE_EQ(overpower->gcd(), r.gcd);
    f.set_rage(100);
    EXPECT_FALSE(overpower->ready());
    f.w->attack_expertise = -10;  // everything is dodged
    f.build("mortal_strike")->execute();
    EXPECT_EQ(f.w->find_action("mortal_strike")->result, RESULT_DODGE);
    EXPECT_TRUE(overpower->ready());
    run_until(f.sim, 5);
    EXPECT_FALSE(overpower->ready());
  }
}

// Rend takes a third more while the target is above three quarters of its
// health: its ticks are the rank's 76 and a fifth of the weapon's damage.
TEST(warrior_abilities, rend_hits_harder_above_three_quarters)
{
  for (double percent : { 75.0, 75.1 })
  {
    warrior_fixture_t f;
    f.health(percent);
    f.set_rage(100);
    action_t* rend = f.build("rend");
    rend->execute();
    run_until(f.sim, 3.1);
    double tick = 76 + (AXE + AP * 3.6 / 14) / 5;
    EXPECT_NEAR(rend->tick_dmg, tick * (percent > 75 ? 1.35 : 1.0), 1e-9) << percent;
  }
}

// Sword and Board makes shield slam free and ready on its cooldown, and the
// slam uses it up; with the "sword_and_board" option it waits for the buff.
TEST(warrior_abilities, sword_and_board_frees_shield_slam)
{
  warrior_fixture_t f({ "devastate=1", "sword_and_board=10" });
  action_t* slam = f.build("shield_slam");
  action_t* waiting = f.build("shield_slam", "sword_and_board=1");
  f.set_rage(100);
  EXPECT_FALSE(waiting->ready());
  slam->execute();
  EXPECT_FALSE(slam->ready());  // its cooldown
  run_until(f.sim, 1);          // the buff keeps the time it came, and 0 is "down"
  f.build("devastate")->execute();
  EXPECT_EQ(f.procs("sword_and_board"), 1);
  EXPECT_TRUE(slam->ready());
  EXPECT_TRUE(waiting->ready());
  EXPECT_EQ(slam->cost(), 0);
  double before = f.rage();
  slam->execute();
  EXPECT_DOUBLE_EQ(f.rage(), before);
  EXPECT_FALSE(slam->ready());
  EXPECT_FALSE(waiting->ready());
}

// Bloodrage: half at once and a tenth of that in each of the next ten
// seconds, overflow booked; Berserker Rage without its talent still starts
// its cooldown; Intensify Rage shortens the cooldowns by 11% a rank.
TEST(warrior_abilities, rage_cooldowns)
{
  warrior_fixture_t f({ "improved_bloodrage=2", "intensify_rage=3" });
  action_t* bloodrage = f.build("bloodrage");
  bloodrage->execute();
  EXPECT_DOUBLE_EQ(f.rage(), 15);
  run_until(f.sim, 10.5);
  EXPECT_DOUBLE_EQ(f.rage(), 30);
  EXPECT_DOUBLE_EQ(f.gain("bloodrage"), 30);
  EXPECT_NEAR(bloodrage->cooldown, 60 * 0.67, 1e-9);
  EXPECT_NEAR(f.build("death_wish")->cooldown, 180 * 0.67, 1e-9);
  EXPECT_NEAR(f.build("recklessness")->cooldown, 300 * 0.67, 1e-9);

  warrior_fixture_t g;
  g.set_rage(95);
  g.build("bloodrage")->execute();
  EXPECT_DOUBLE_EQ(g.rage(), 100);
  EXPECT_DOUBLE_EQ(g.w->get_gain("bloodrage")->overflow, 5);
  action_t* berserker = g.build("berserker_rage");
  g.set_rage(20);
  berserker->execute();
  EXPECT_DOUBLE_EQ(g.rage(), 20);
  EXPECT_DOUBLE_EQ(berserker->cooldown_ready, 30);
  EXPECT_FALSE(berserker->ready());
}

// Intensify Rage beyond its last rank (more than any typed option takes)
// brings the rage cooldowns to 0, and they trigger no global cooldown:
// Bloodrage is not cast again while its rage ticks, so the fight ends instead
// of piling up ticks at one moment.
TEST(warrior_abilities, rage_cooldowns_brought_to_nothing_recast_once_their_effect_ends)
{
  class_run_t run("warrior",
                  { "main_hand=axe,weapon=axe2h_3.6speed_250dps", "intensify_rage=99",
                    "death_wish=1", "actions=auto_attack/bloodrage/death_wish/recklessness" });
  run.run(1, 3);
  // 20 rage a cast in a 60-s fight: at least two casts, at most one per 10 s
  const gain_t* bloodrage = run.player->get_gain("bloodrage");
  double casts = (bloodrage->actual + bloodrage->overflow) / 20;
  EXPECT_GE(casts, 2);
  EXPECT_LE(casts, 7);
}

// With rage to spare nothing but the cooldown held Death Wish back: brought
// to nothing (Intensify Rage beyond its last rank) it was cast again and
// again at one moment.  It now waits for its 30 s to end: at most one cast
// per 30 s of a 60-s fight.
TEST(warrior_abilities, death_wish_brought_to_no_cooldown_waits_for_its_buff_to_end)
{
  class_run_t run("warrior",
                  { "main_hand=axe,weapon=axe2h_3.6speed_250dps", "intensify_rage=10",
                    "death_wish=1", "actions=bloodrage/auto_attack/death_wish" },
                  { "infinite_rage=1", "log=1" });
  std::string trace = stdout_of([&] { run.run(1, 3); });
  EXPECT_EQ(count_of(trace, "P gains Death Wish"), 2) << trace.substr(0, 2000);
}

// Pummel is ready only while the target casts, every 10 s given 10 rage.
TEST(warrior_abilities, pummel_only_against_a_cast)
{
  warrior_fixture_t f;
  action_t* pummel = f.build("pummel");
  f.set_rage(100);
  EXPECT_FALSE(pummel->ready());
  f.sim.target->casting = 1;
  EXPECT_TRUE(pummel->ready());
  pummel->execute();
  EXPECT_DOUBLE_EQ(f.rage(), 90);
  EXPECT_DOUBLE_EQ(pummel->direct_dmg, 1);
  EXPECT_FALSE(pummel->ready());
  run_until(f.sim, 10);
  EXPECT_TRUE(pummel->ready());
}

// Taste for Blood: a rend tick opens Overpower, at most once every 6 s.
TEST(warrior_abilities, taste_for_blood_opens_overpower_from_rend_ticks)
{
  warrior_fixture_t f({ "taste_for_blood=3" });
  f.set_rage(100);
  action_t* overpower = f.build("overpower");
  f.build("rend")->execute();
  EXPECT_FALSE(overpower->ready());
  run_until(f.sim, 3.1);
  EXPECT_EQ(f.procs("taste_for_blood"), 1);
  EXPECT_TRUE(overpower->ready());
  run_until(f.sim, 6.1);
  EXPECT_EQ(f.procs("taste_for_blood"), 1);  // its cooldown
  run_until(f.sim, 9.1);
  EXPECT_EQ(f.procs("taste_for_blood"), 2);
}

// The tier-7 two-piece raises Slam and Shield Slam by a tenth, the tier-8
// four-piece Mortal Strike's and Bloodthirst's crit by a tenth; the tier-8
// two-piece turns two in five crits of Heroic Strike and Slam into 150 haste
// rating for 5 s.
TEST(warrior_abilities, set_bonuses)
{
  warrior_fixture_t plain({ "mortal_strike=1", "bloodthirst=1" });
  warrior_fixture_t sets({ "mortal_strike=1", "bloodthirst=1", "tier7_2pc=1", "tier8_4pc=1",
                           "tier8_2pc=1", "actions=auto_attack/heroic_strike" });
  for (const char* name : { "slam", "shield_slam" })
    EXPECT_NEAR(sets.build(name)->base_multiplier, 1.1 * plain.build(name)->base_multiplier, 1e-12)
      << name;
  for (const char* name : { "mortal_strike", "bloodthirst" })
    EXPECT_NEAR(sets.build(name)->base_crit - plain.build(name)->base_crit, 0.10, 1e-12) << name;

  sets.crit(true);
  action_t* strike = sets.w->find_action("heroic_strike");
  double rating = sets.w->haste_rating;
  for (int i = 0; i < 50 && sets.w->get_proc("tier8_2pc")->count == 0; i++)
  {
    sets.set_rage(100);
    strike->execute();
  }
  ASSERT_EQ(sets.w->get_proc("tier8_2pc")->count, 1);
  EXPECT_DOUBLE_EQ(sets.w->haste_rating, rating + 150);
  run_until(sets.sim, 5.01);
  EXPECT_DOUBLE_EQ(sets.w->haste_rating, rating);
}

// An interruption stops both swings; "auto_attack" starts them again.
TEST(warrior_abilities, interruption_stops_the_swings)
{
  warrior_fixture_t f(
    { "titans_grip=1", "off_hand=axe,weapon=axe2h_3.6speed_250dps", "actions=auto_attack" });
  action_t* start = f.w->find_action("auto_attack");
  EXPECT_TRUE(start->ready());
  start->execute();
  EXPECT_FALSE(start->ready());
  EXPECT_NE(f.swing("melee_off_hand")->execute_event, nullptr);
  f.w->interrupt();
  EXPECT_EQ(f.swing()->execute_event, nullptr);
  EXPECT_EQ(f.swing("melee_off_hand")->execute_event, nullptr);
  EXPECT_TRUE(start->ready());
  f.w->moving = 1;
  EXPECT_FALSE(start->ready());
}

// A saved profile keeps the blocking glyph, which no glyph text can set.
TEST(warrior_state, saved_profile_keeps_the_blocking_glyph)
{
  warrior_fixture_t f({ "glyph_of_blocking=1" });
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(f.w->save(file));
  std::string profile = file_text(file);
  fclose(file);
  EXPECT_NE(profile.find("\nglyph_of_blocking=1\n"), std::string::npos) << profile;
}
