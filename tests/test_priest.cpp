// The priest from inside: base values by level, the talent trees of the two
// layouts, the spells' fixed parameters and clamps, Misery held by several
// spells of several priests, the raid buffs that never refill, and the
// cooldowns, forms and procs driven by hand.
//
// Every test builds level-80 priests through the option parser and the
// simulation's initialisation, with the raid buffs off and a target of the
// priests' level, then drives their spells and the clock by hand.  Rolls
// are made certain by their chances: a spell hit of 1 never misses, a spell
// crit of +10 or -10 always or never crits.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A priest named `name` (and the players that follow in its options, each
// "<class>=<name>" followed by its own, further priests among them), all
// initialised and reset, with the target's raid debuffs in place.
struct priests_t : public class_run_t
{
  std::vector<player_t*> priests;

  explicit priests_t(const std::vector<std::string>& options,
                     const std::vector<std::string>& sim_options = {},
                     const std::string& name = "P")
    : class_run_t("priest", options, joined({ "max_time=300" }, sim_options), name)
  {
    sim.init();
    sim.reset();
    sim.target->combat_begin();
    for (player_t* p = sim.player_list; p; p = p->next)
      if (p->type == PRIEST)
      {
        priests.push_back(p);
        p->spell_hit = 1.0;
        p->spell_crit = -10;
      }
  }

  player_t* priest(size_t i = 0) const { return priests.at(i); }

  action_t* build(const std::string& name, const std::string& options = "", size_t who = 0)
  {
    return class_run_t::build(name, options, priest(who));
  }
};

// One priest with these options and an action list that does nothing.
priests_t one_priest(std::vector<std::string> options, std::vector<std::string> sim_options = {})
{
  options.push_back("actions=wait");
  return priests_t(options, sim_options);
}

// The background action of that name built after the first one (a channel's
// or a plague's inner spell), or null.
action_t* inner_spell(player_t* p, const std::string& name)
{
  for (action_t* a = p->action_list; a; a = a->next)
    if (a->name_str == name && a->background)
      return a;
  return nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// The class
// ---------------------------------------------------------------------------

TEST(priest_state, base_values_follow_the_level)
{
  struct row_t
  {
    int level;
    double health, mana, intellect, spirit;
  };
  const row_t rows[] = {
    { 80, 6960, 3863, 173, 180 }, { 75, 5175.5, 3241.5, 158.5, 165 }, { 70, 3391, 2620, 144, 150 },
    { 60, 1397, 1376, 119, 124 }, { 50, 1397, 1376, 119, 124 },
  };
  for (const row_t& r : rows)
  {
    priests_t f = one_priest({ "level=" + std::to_string(r.level) });
    player_t* p = f.priest();
    SCOPED_TRACE(r.level);
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_HEALTH], r.health);
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_MANA], r.mana);
    EXPECT_DOUBLE_EQ(p->attribute_base[ATTR_INTELLECT], r.intellect);
    EXPECT_DOUBLE_EQ(p->attribute_base[ATTR_SPIRIT], r.spirit);
    EXPECT_DOUBLE_EQ(p->base_spell_crit, 0.0123765);
    EXPECT_DOUBLE_EQ(p->base_attack_crit, 0.0317927);
    EXPECT_DOUBLE_EQ(p->base_attack_power, -10);
    EXPECT_DOUBLE_EQ(p->health_per_stamina, 10);
    EXPECT_DOUBLE_EQ(p->mana_per_intellect, 15);
  }
  priests_t f = one_priest({});
  // 3863 base, 20 for the first 20 intellect, 15 per point of the other 153
  EXPECT_DOUBLE_EQ(f.priest()->resource_max[RESOURCE_MANA], 6178);
  EXPECT_DOUBLE_EQ(f.priest()->initial_spell_crit_per_intellect, 0.00005995300164295205);
}

TEST(priest_state, talents_scale_attributes_and_spell_power_per_spirit)
{
  priests_t f = one_priest({ "enlightenment=5", "spirit_of_redemption=1", "mental_strength=5",
                             "spiritual_guidance=5", "twisted_faith=5" });
  player_t* p = f.priest();
  EXPECT_DOUBLE_EQ(p->attribute_multiplier_initial[ATTR_STAMINA], 1.05);
  EXPECT_DOUBLE_EQ(p->attribute_multiplier_initial[ATTR_SPIRIT], 1.05 * 1.05);
  EXPECT_DOUBLE_EQ(p->attribute_multiplier_initial[ATTR_INTELLECT], 1.15);
  EXPECT_DOUBLE_EQ(p->initial_spell_power_per_spirit, 0.35);
  EXPECT_DOUBLE_EQ(one_priest({}).priest()->initial_spell_power_per_spirit, 0);
}

TEST(priest_state, shadow_form_of_any_rank_makes_the_shadow_tree)
{
  for (const char* rank : { "0", "1", "3" })
  {
    priests_t f = one_priest({ std::string("shadow_form=") + rank });
    EXPECT_EQ(f.priest()->primary_tree(), rank[0] == '0' ? TREE_HOLY : TREE_SHADOW) << rank;
    EXPECT_EQ(f.priest()->primary_resource(), RESOURCE_MANA);
    EXPECT_EQ(f.priest()->primary_role(), 2);
  }
}

// Meditation keeps half of spirit regeneration while casting; Improved
// Spirit Tap adds a third more while its buff (a crit of mind blast) is up.
TEST(priest_state, casting_regeneration_follows_meditation_and_improved_spirit_tap)
{
  priests_t f = one_priest({ "meditation=3", "improved_spirit_tap=2" });
  player_t* p = f.priest();
  p->regen(1);
  EXPECT_DOUBLE_EQ(p->mana_regen_while_casting, 0.50);
  p->spell_crit = 10;
  double spirit = p->attribute[ATTR_SPIRIT];
  double bonus = p->spirit() * 2 * 0.05;
  f.build("mind_blast")->execute();
  EXPECT_DOUBLE_EQ(p->attribute[ATTR_SPIRIT], spirit + bonus);
  p->regen(1);
  EXPECT_DOUBLE_EQ(p->mana_regen_while_casting, 0.83);
  run_until(f.sim, 8.5);
  EXPECT_DOUBLE_EQ(p->attribute[ATTR_SPIRIT], spirit);
  p->regen(1);
  EXPECT_DOUBLE_EQ(p->mana_regen_while_casting, 0.50);
  EXPECT_DOUBLE_EQ(one_priest({}).priest()->mana_regen_while_casting, 0);
}

// The holy tree is one position shorter before 3.1.0; 82 digits fill the
// later layout, the last falls off the earlier one.
TEST(priest_state, talent_trees_follow_the_patch_as_it_stands)
{
  for (const char* patch : { "3.1.0", "3.0.9" })
  {
    sim_t sim;
    ASSERT_TRUE(option_t::parse_token(&sim, std::string("patch=") + patch));
    ASSERT_TRUE(option_t::parse_token(&sim, "priest=P"));
    player_t* p = sim.find_player("P");
    std::vector<int*> trees[3];
    ASSERT_TRUE(p->get_talent_trees(trees[0], trees[1], trees[2]));
    bool earlier = patch[2] == '0';
    EXPECT_EQ(trees[0].size(), 28u) << patch;
    EXPECT_EQ(trees[1].size(), earlier ? 26u : 27u) << patch;
    EXPECT_EQ(trees[2].size(), 27u) << patch;
    std::string code(82, '1');
    ASSERT_TRUE(p->parse_talents(code));
    for (int k = 0; k < 3; k++)
      for (int* rank : trees[k])
        EXPECT_EQ(*rank, 1);
  }
}

// ---------------------------------------------------------------------------
// Spells: ranks, costs, cooldowns and their clamps
// ---------------------------------------------------------------------------

TEST(priest_spells, fixed_parameters_from_ranks_talents_and_set_bonuses)
{
  priests_t f = one_priest({ "focused_mind=3", "shadow_focus=3", "improved_mind_blast=5",
                             "misery=3", "improved_devouring_plague=3", "vampiric_embrace=1",
                             "tier6_2pc=1", "divine_fury=5", "mind_flay=1" });
  action_t* blast = f.build("mind_blast");
  // 0.17 x 3863 x (1 - 0.15 - 0.06), rounded down
  EXPECT_DOUBLE_EQ(blast->base_cost, 518);
  EXPECT_DOUBLE_EQ(blast->cooldown, 5.5);
  EXPECT_DOUBLE_EQ(blast->direct_power_mod, 3.0 / 7.0 * 1.15);
  EXPECT_DOUBLE_EQ(blast->base_hit, 0.03);

  action_t* plague = f.build("devouring_plague");
  EXPECT_DOUBLE_EQ(plague->base_td_init, 172);  // the level-79 rank
  EXPECT_TRUE(plague->binary);
  action_t* burst = inner_spell(f.priest(), "devouring_plague");
  ASSERT_NE(burst, nullptr);
  EXPECT_DOUBLE_EQ(burst->base_multiplier, 0.4 * 3 * 1.15);
  EXPECT_DOUBLE_EQ(burst->base_dd_min, 172);

  action_t* pain = f.build("shadow_word_pain");
  EXPECT_EQ(pain->num_ticks, 7);                          // the tier-6 two-piece
  EXPECT_DOUBLE_EQ(pain->base_cost, 0.22 * 3863 * 0.94);  // not rounded

  action_t* embrace = f.build("vampiric_embrace");
  EXPECT_DOUBLE_EQ(embrace->base_multiplier, 0);
  EXPECT_DOUBLE_EQ(embrace->base_cost, 0);
  EXPECT_EQ(embrace->num_ticks, 1);
  EXPECT_DOUBLE_EQ(embrace->base_tick_time, 300);

  EXPECT_DOUBLE_EQ(f.build("holy_fire")->execute_time(), 1.95);
  EXPECT_DOUBLE_EQ(f.build("smite")->execute_time(), 2.0);
  // 0.09 x 3863 x 0.79, rounded down
  EXPECT_DOUBLE_EQ(f.build("mind_flay")->base_cost, 274);

  priests_t t7 = one_priest({ "focused_mind=3", "shadow_focus=3", "tier7_2pc=1" });
  EXPECT_DOUBLE_EQ(t7.build("mind_blast")->base_cost, 453);  // x 0.69
}

// Ranks above a talent's maximum bring costs and cooldowns to 0, never below.
TEST(priest_spells, costs_and_cooldowns_from_too_many_ranks_stop_at_zero)
{
  priests_t f = one_priest({ "improved_mind_blast=20", "shadow_focus=60", "mental_agility=3",
                             "aspiration=12", "inner_focus=1", "power_infusion=1",
                             "veiled_shadows=9", "penance=1", "divine_fury=300" });
  EXPECT_DOUBLE_EQ(f.build("mind_blast")->cooldown, 0);
  for (const char* spell : { "shadow_word_pain", "devouring_plague", "shadow_word_death" })
    EXPECT_DOUBLE_EQ(f.build(spell)->base_cost, 0) << spell;
  EXPECT_DOUBLE_EQ(f.build("inner_focus", "smite")->cooldown, 0);
  EXPECT_DOUBLE_EQ(f.build("power_infusion")->cooldown, 0);
  EXPECT_DOUBLE_EQ(f.build("shadow_fiend")->cooldown, 0);
  EXPECT_DOUBLE_EQ(f.build("penance")->cooldown, 0);
  EXPECT_DOUBLE_EQ(f.build("smite")->execute_time(), 0);
  EXPECT_DOUBLE_EQ(f.build("holy_fire")->execute_time(), 0);

  // Pain and Suffering 6 takes none of Shadow Word: Death's health cost back
  priests_t g = one_priest({ "pain_and_suffering=6" }, { "infinite_health=0" });
  player_t* p = g.priest();
  double health = p->resource_current[RESOURCE_HEALTH];
  g.build("shadow_word_death")->execute();
  EXPECT_DOUBLE_EQ(p->resource_current[RESOURCE_HEALTH], health);
  priests_t h = one_priest({ "pain_and_suffering=3" }, { "infinite_health=0" });
  action_t* death = h.build("shadow_word_death");
  death->execute();
  EXPECT_NEAR(h.priest()->resource_current[RESOURCE_HEALTH], health - 0.4 * death->direct_dmg,
              1e-9);
}

TEST(priest_spells, penance_cooldown_follows_patch_glyph_and_aspiration)
{
  struct row_t
  {
    const char* patch;
    double cooldown;
  };
  for (const row_t& r : { row_t { "3.1.3", 6.4 }, row_t { "3.2.0", 8 } })
  {
    priests_t f = one_priest({ "penance=1", "glyph_penance=1", "aspiration=2" },
                             { std::string("patch=") + r.patch });
    EXPECT_DOUBLE_EQ(f.build("penance")->cooldown, r.cooldown) << r.patch;
  }
}

// ---------------------------------------------------------------------------
// Misery, held by the damage-over-time spells of every priest
// ---------------------------------------------------------------------------

// Two priests, four spells: the debuff falls only when the last one ends,
// and every caster of the raid hits more often while it holds.
TEST(priest_misery, two_priests_hold_misery_until_their_last_spell_ends)
{
  priests_t f({ "misery=3", "vampiric_touch=1", "actions=wait", "priest=B", "misery=3",
                "vampiric_touch=1", "actions=wait", "mage=M", "actions=wait" },
              {}, "A");
  const target_t::debuff_t& d = f.sim.target->debuffs;
  action_t* fire_ball = f.sim.find_player("M")->create_action("fire_ball", "");
  fire_ball->target_debuff(DMG_DIRECT);
  EXPECT_DOUBLE_EQ(fire_ball->target_hit, 0);
  f.build("shadow_word_pain", "", 0)->execute();  // 18 s
  EXPECT_EQ(d.misery, 3);
  EXPECT_EQ(d.misery_stack, 1);
  fire_ball->target_debuff(DMG_DIRECT);
  EXPECT_DOUBLE_EQ(fire_ball->target_hit, 0.03);
  run_until(f.sim, 1);
  f.build("vampiric_touch", "", 0)->execute();  // 15 s, to 16
  run_until(f.sim, 2);
  f.build("shadow_word_pain", "", 1)->execute();  // to 20
  run_until(f.sim, 6);
  f.build("vampiric_touch", "", 1)->execute();  // to 21
  EXPECT_EQ(d.misery_stack, 4);
  for (double t : { 16.5, 18.5, 20.5 })
  {
    run_until(f.sim, t);
    EXPECT_EQ(d.misery, 3) << t;
  }
  EXPECT_EQ(d.misery_stack, 1);
  run_until(f.sim, 21.5);
  EXPECT_EQ(d.misery, 0);
  EXPECT_EQ(d.misery_stack, 0);
  fire_ball->target_debuff(DMG_DIRECT);
  EXPECT_DOUBLE_EQ(fire_ball->target_hit, 0);
}

// A raid switch stands for Misery kept up all fight: the priest's own
// (larger) application falls back to it when it ends, never below.
TEST(priest_misery, own_misery_falls_back_to_the_raid_switch)
{
  struct row_t
  {
    const char* raid_switch;
    int while_up, after;
  };
  for (const row_t& r : { row_t { "misery=1", 5, 3 }, row_t { "misery=0", 5, 0 } })
  {
    priests_t f = priests_t({ "misery=5", "actions=wait" }, { r.raid_switch });
    const target_t::debuff_t& d = f.sim.target->debuffs;
    f.build("shadow_word_pain")->execute();
    EXPECT_EQ(d.misery, r.while_up) << r.raid_switch;
    run_until(f.sim, 19);
    EXPECT_EQ(d.misery, r.after) << r.raid_switch;
  }
}

// A missed recast leaves the running ticks and their holder alone; a landed
// one holds once, not twice.
TEST(priest_misery, each_live_spell_holds_misery_once)
{
  priests_t f = one_priest({ "misery=3" });
  const target_t::debuff_t& d = f.sim.target->debuffs;
  action_t* pain = f.build("shadow_word_pain");
  pain->execute();
  run_until(f.sim, 2);
  f.priest()->spell_hit = -10;
  pain->execute();
  EXPECT_EQ(d.misery_stack, 1);
  f.priest()->spell_hit = 1;
  pain->execute();
  EXPECT_EQ(d.misery_stack, 1);
  run_until(f.sim, 21);
  EXPECT_EQ(d.misery_stack, 0);
  EXPECT_EQ(d.misery, 0);
}

// ---------------------------------------------------------------------------
// Cooldowns, forms and buffs
// ---------------------------------------------------------------------------

// Cast in the fight, a raid buff raises every maximum and each current value
// by the rise of its maximum only: nobody is refilled.
TEST(priest_buffs, fortitude_and_divine_spirit_never_refill)
{
  priests_t f({ "improved_power_word_fortitude=2", "actions=wait", "mage=M", "actions=wait" },
              { "infinite_health=0" }, "A");
  player_t* p = f.priest();
  player_t* mage = f.sim.find_player("M");
  for (player_t* q : { p, mage })
  {
    q->resource_current[RESOURCE_MANA] = 100;
    q->resource_current[RESOURCE_HEALTH] = 1000;
  }
  double max_health = p->resource_max[RESOURCE_HEALTH];
  action_t* fortitude = f.build("fortitude");
  ASSERT_TRUE(fortitude->ready());
  fortitude->execute();
  EXPECT_FALSE(fortitude->ready());
  // 165 x 1.3 stamina, 10 health each
  EXPECT_DOUBLE_EQ(p->buffs.fortitude, 214.5);
  EXPECT_DOUBLE_EQ(mage->buffs.fortitude, 214.5);
  EXPECT_DOUBLE_EQ(p->resource_max[RESOURCE_HEALTH], max_health + 2145);
  EXPECT_DOUBLE_EQ(p->resource_current[RESOURCE_HEALTH], 1000 + 2145);
  for (player_t* q : { p, mage })
    EXPECT_DOUBLE_EQ(q->resource_current[RESOURCE_MANA], 100) << q->name();

  action_t* spirit = f.build("divine_spirit");
  spirit->execute();
  EXPECT_DOUBLE_EQ(mage->buffs.divine_spirit, 80);
  EXPECT_DOUBLE_EQ(mage->resource_current[RESOURCE_MANA], 100);
  EXPECT_DOUBLE_EQ(p->resource_current[RESOURCE_HEALTH], 1000 + 2145);
  EXPECT_FALSE(spirit->ready());
}

TEST(priest_buffs, raid_buff_values_follow_the_level_and_the_raid_switch)
{
  struct row_t
  {
    int level;
    double fortitude, divine_spirit;
  };
  for (const row_t& r : { row_t { 70, 79 * 1.3, 50 }, row_t { 69, 54 * 1.3, 40 },
                          row_t { 75, 79 * 1.3, 50 }, row_t { 80, 165 * 1.3, 80 } })
  {
    priests_t f =
      one_priest({ "level=" + std::to_string(r.level), "improved_power_word_fortitude=2" });
    f.build("fortitude")->execute();
    f.build("divine_spirit")->execute();
    EXPECT_DOUBLE_EQ(f.priest()->buffs.fortitude, r.fortitude) << r.level;
    EXPECT_DOUBLE_EQ(f.priest()->buffs.divine_spirit, r.divine_spirit) << r.level;
  }
  // the raid's 215 stamina is more than 165 x 1.3
  priests_t f = one_priest({ "improved_power_word_fortitude=2" }, { "fortitude=1" });
  f.priest()->combat_begin();
  EXPECT_FALSE(f.build("fortitude")->ready());
}

// Vampiric Embrace runs its empty tick and heals the priest for nothing:
// its shadow damage books no health gain.
TEST(priest_buffs, vampiric_embrace_heals_nothing)
{
  priests_t f = one_priest({ "vampiric_embrace=1" }, { "infinite_health=0" });
  player_t* p = f.priest();
  action_t* embrace = f.build("vampiric_embrace");
  action_t* blast = f.build("mind_blast");
  embrace->execute();
  ASSERT_TRUE(embrace->ticking);
  double health = p->resource_current[RESOURCE_HEALTH] = p->resource_max[RESOURCE_HEALTH] / 2;
  blast->execute();
  ASSERT_GT(blast->direct_dmg, 0);
  EXPECT_DOUBLE_EQ(p->resource_current[RESOURCE_HEALTH], health);
  for (const gain_t* g = p->gain_list; g; g = g->next)
    EXPECT_NE(g->name, "vampiric_embrace");
}

TEST(priest_buffs, inner_fire_adds_spell_power_once_by_level)
{
  struct row_t
  {
    int level;
    double spell_power;
  };
  for (const row_t& r : { row_t { 76, 95 * 1.45 }, row_t { 70, 0 }, row_t { 80, 120 * 1.45 } })
  {
    priests_t f = one_priest({ "level=" + std::to_string(r.level), "improved_inner_fire=3" });
    player_t* p = f.priest();
    double before = p->spell_power[SCHOOL_MAX];
    action_t* fire = f.build("inner_fire");
    ASSERT_TRUE(fire->ready());
    fire->execute();
    EXPECT_DOUBLE_EQ(p->spell_power[SCHOOL_MAX] - before, r.spell_power) << r.level;
    EXPECT_FALSE(fire->ready());
  }
}

TEST(priest_buffs, power_infusion_waits_out_bloodlust_and_its_own_buff)
{
  priests_t f = one_priest({ "power_infusion=1", "aspiration=12" });
  player_t* p = f.priest();
  action_t* infusion = f.build("power_infusion");
  p->buffs.bloodlust = 1;
  EXPECT_FALSE(infusion->ready());
  p->buffs.bloodlust = 0;
  ASSERT_TRUE(infusion->ready());
  infusion->execute();
  EXPECT_EQ(p->buffs.power_infusion, 1);
  // no cooldown left, yet not cast again at once
  EXPECT_FALSE(infusion->ready());
  run_until(f.sim, 15.5);
  EXPECT_EQ(p->buffs.power_infusion, 0);
  EXPECT_TRUE(infusion->ready());
}

// Ready only below half mana and when, spending a tenth faster than so far,
// the mana would run out before the target dies: 0.4 / (0.6 / 100 x 1.1)
// is 60.6 s.
TEST(priest_buffs, dispersion_waits_for_mana_that_would_run_out_before_the_target_dies)
{
  struct row_t
  {
    const char* max_time;
    bool ready;
  };
  for (const row_t& r : { row_t { "max_time=300", true }, row_t { "max_time=150", false } })
  {
    priests_t f = one_priest({ "dispersion=1" }, { r.max_time });
    player_t* p = f.priest();
    action_t* dispersion = f.build("dispersion");
    run_until(f.sim, 100);
    EXPECT_FALSE(dispersion->ready());  // full mana
    p->resource_current[RESOURCE_MANA] = 0.4 * p->resource_initial[RESOURCE_MANA];
    EXPECT_EQ(dispersion->ready(), r.ready) << r.max_time;
  }
}

// Inner Focus fires its follow-up at once, free and 25% likelier to crit;
// the follow-up is never chosen on its own.
TEST(priest_buffs, inner_focus_fires_a_free_follow_up_with_more_crit)
{
  priests_t f = one_priest({ "inner_focus=1" });
  player_t* p = f.priest();
  action_t* focus = f.build("inner_focus", "mind_blast");
  action_t* blast = inner_spell(p, "mind_blast");
  ASSERT_NE(blast, nullptr);
  EXPECT_DOUBLE_EQ(blast->base_cost, 0);
  EXPECT_DOUBLE_EQ(blast->base_crit, 0.25);
  double mana = p->resource_current[RESOURCE_MANA];
  focus->execute();
  EXPECT_DOUBLE_EQ(p->resource_current[RESOURCE_MANA], mana);
  EXPECT_EQ(blast->stats->num_executes, 1);
  EXPECT_GT(focus->cooldown_ready, 170);
  EXPECT_GT(blast->cooldown_ready, 0);
}

// ---------------------------------------------------------------------------
// Procs
// ---------------------------------------------------------------------------

// A smite under Surge of Light (here from a holy fire's crit) is instant,
// free and cannot crit, and uses the buff up; the next one is normal.
TEST(priest_procs, surge_of_light_makes_the_next_smite_free_and_instant)
{
  priests_t f = one_priest({ "surge_of_light=4" });
  player_t* p = f.priest();
  action_t* smite = f.build("smite");
  double cost = smite->cost();
  ASSERT_GT(cost, 0);
  p->spell_crit = 10;
  f.build("holy_fire")->execute();
  EXPECT_DOUBLE_EQ(smite->cost(), 0);
  EXPECT_DOUBLE_EQ(smite->execute_time(), 0);
  smite->execute();
  EXPECT_EQ(smite->result, RESULT_HIT);  // no crit under the buff, however likely
  EXPECT_DOUBLE_EQ(smite->cost(), cost);
  EXPECT_DOUBLE_EQ(smite->execute_time(), 2.5);
  // a crit of smite itself brings Surge of Light and uses it at once
  smite->execute();
  EXPECT_EQ(smite->result, RESULT_CRIT);
  EXPECT_DOUBLE_EQ(smite->cost(), cost);
}

// The tier-8 four-piece: 240 haste rating for 4 s after every landed blast,
// at once below a delay of 0.01 s, else after the delay.
TEST(priest_procs, devious_mind_comes_at_once_or_after_its_delay)
{
  struct row_t
  {
    const char* delay;
    double at_once, after_delay;
  };
  for (const row_t& r : { row_t { "devious_mind_delay=0.005", 240, 240 },
                          row_t { "devious_mind_delay=0.5", 0, 240 } })
  {
    priests_t f = one_priest({ "tier8_4pc=1", r.delay });
    player_t* p = f.priest();
    double rating = p->haste_rating;
    f.build("mind_blast")->execute();
    EXPECT_DOUBLE_EQ(p->haste_rating - rating, r.at_once) << r.delay;
    run_until(f.sim, 0.6);
    EXPECT_DOUBLE_EQ(p->haste_rating - rating, r.after_delay) << r.delay;
    run_until(f.sim, 5);
    EXPECT_DOUBLE_EQ(p->haste_rating, rating) << r.delay;
    // a miss brings none
    p->spell_hit = -10;
    f.build("mind_blast")->execute();
    run_until(f.sim, 6);
    EXPECT_DOUBLE_EQ(p->haste_rating, rating) << r.delay;
  }
}

// In Shadow Form a crit gives a tenth of spirit as spell power for 10 s; a
// refresh keeps the first amount.
TEST(priest_procs, glyph_of_shadow_adds_a_tenth_of_spirit_in_shadow_form)
{
  priests_t f = one_priest({ "shadow_form=1", "glyph_shadow=1" });
  player_t* p = f.priest();
  p->spell_crit = 10;
  double power = p->spell_power[SCHOOL_MAX];
  f.build("mind_blast")->execute();
  EXPECT_DOUBLE_EQ(p->spell_power[SCHOOL_MAX], power);  // not in Shadow Form yet
  f.build("shadow_form")->execute();
  double bonus = p->spirit() * 0.1;
  f.build("smite")->execute();
  EXPECT_DOUBLE_EQ(p->spell_power[SCHOOL_MAX], power + bonus);
  run_until(f.sim, 5);
  p->attribute[ATTR_SPIRIT] += 1000;
  f.build("smite")->execute();
  EXPECT_DOUBLE_EQ(p->spell_power[SCHOOL_MAX], power + bonus);
  run_until(f.sim, 14.5);
  EXPECT_DOUBLE_EQ(p->spell_power[SCHOOL_MAX], power + bonus);
  run_until(f.sim, 15.5);
  EXPECT_DOUBLE_EQ(p->spell_power[SCHOOL_MAX], power);
}

// Shadow Weaving: a stack for each landed shadow spell, five at most, all
// gone 15 s after the last; holy spells neither stack nor take it.
TEST(priest_procs, shadow_weaving_stacks_on_shadow_spells_only)
{
  priests_t f = one_priest({ "shadow_weaving=3" });
  action_t* blast = f.build("mind_blast");
  action_t* smite = f.build("smite");
  smite->execute();
  double smite_damage = smite->direct_dmg;
  for (int i = 0; i < 6; i++)
    blast->execute();
  blast->execute();
  double stacked = blast->direct_dmg;
  smite->execute();
  EXPECT_DOUBLE_EQ(smite->direct_dmg, smite_damage);  // midpoint draws
  run_until(f.sim, 14.9);
  blast->execute();
  EXPECT_DOUBLE_EQ(blast->direct_dmg, stacked);  // five stacks, 10% more
  EXPECT_NEAR(stacked, 1025 * 1.1, 1e-9);
  run_until(f.sim, 30);
  blast->execute();
  EXPECT_NEAR(blast->direct_dmg, 1025, 1e-9);  // the stacks ran out, this one comes after
}
