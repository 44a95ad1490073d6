// The shaman: base values, options and the two talent layouts, composite
// statistics, costs and cast times, the shock group, totems and their raid
// buffs, weapon imbues, Lava Burst on Flame Shock, the tier-6 bonus, the
// spirit wolves, and the faults mended on the way.
//
// Every test builds a level-80 shaman through the option parser and the
// simulation's initialisation, with the raid buffs off unless a row turns
// them on and a target of the shaman's level (no resistance floor), then
// drives its actions and the clock by hand.  Rolls are made certain by their
// chances: a spell hit of 1 never misses, a crit of +10 or -10 always or
// never crits.  The shaman's own state is private to its module, so tests
// read what it does: action fields, the shared buff records, resources and
// statistics, and the talent fields through their option rows.
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double BASE_MANA = 4396;  // level 80
// 4396 base, 20 for the first 20 intellect, 15 per point of the other 103
constexpr double MAX_MANA = 5961;

// A shaman whose list does nothing, initialised and reset for a fight, its
// actions driven by the test.
struct shaman_fixture_t : public class_run_t
{
  player_t* shaman;
  std::string init_out;  // what the initialisation printed

  explicit shaman_fixture_t(const std::vector<std::string>& shaman_options = {},
                            const std::vector<std::string>& sim_options = {})
    : class_run_t("shaman", joined({ "actions=wait" }, shaman_options),
                  joined({ "max_time=300" }, sim_options), "S"),
      shaman(player)
  {
    testing::internal::CaptureStdout();
    sim.init();
    init_out = testing::internal::GetCapturedStdout();
    sim.reset();
    land(true);
    crit(false);
  }

  // Spells and attacks that always land (or always miss), and crit always
  // or never.
  void land(bool always)
  {
    shaman->spell_hit = shaman->attack_hit = always ? 1.0 : -10.0;
    shaman->attack_expertise = always ? 1.0 : 0.0;
  }
  void crit(bool always) { shaman->spell_crit = shaman->attack_crit = always ? 10.0 : -10.0; }

  void set_mana_share(double share)
  {
    shaman->resource_current[RESOURCE_MANA] = share * shaman->resource_max[RESOURCE_MANA];
  }
  double ticks(const std::string& action) const
  {
    const stats_t* s = find_stats(shaman, action);
    return s ? s->num_ticks : 0;
  }
};

const std::string main_axe = "main_hand=axe,weapon=axe_2.6speed_200dps";
const std::string off_axe = "off_hand=axe2,weapon=axe_2.6speed_200dps";

}  // namespace

// ---------------------------------------------------------------------------
// The class: base values, role, options and talent layouts
// ---------------------------------------------------------------------------

TEST(shaman_state, base_values_follow_the_level)
{
  struct row_t
  {
    int level;
    double mana, attack_power, crit_per_intellect, crit_per_agility;
  };
  const row_t rows[] = {
    { 80, 4396, 140, 0.00005995300164295205, 0.00011992133160646616 },
    { 75, (2680 + 4396) / 2.0, 130, (0.000125 + 0.00005995300164295205) / 2,
      (0.00025 + 0.00011992133160646616) / 2 },
    { 70, 2680, 120, 0.000125, 0.00025 },
    { 60, 1415, 100, 0.00016666666666666666, 0.0004 },
  };
  for (const row_t& r : rows)
  {
    shaman_fixture_t f({ "level=" + std::to_string(r.level) });
    player_t* p = f.shaman;
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_MANA], r.mana) << r.level;
    EXPECT_DOUBLE_EQ(p->base_attack_power, r.attack_power) << r.level;
    EXPECT_DOUBLE_EQ(p->initial_spell_crit_per_intellect, r.crit_per_intellect) << r.level;
    EXPECT_DOUBLE_EQ(p->initial_attack_crit_per_agility, r.crit_per_agility) << r.level;
    EXPECT_DOUBLE_EQ(p->resource_base[RESOURCE_HEALTH], 3185);
    EXPECT_DOUBLE_EQ(p->base_spell_crit, 0.0220045);
    EXPECT_DOUBLE_EQ(p->base_attack_crit, 0.0292234);
    const double attributes[] = { 0, 125, 69, 135, 123, 140 };
    for (int a = ATTR_STRENGTH; a < ATTRIBUTE_MAX; a++)
      EXPECT_DOUBLE_EQ(p->attribute_base[a], attributes[a]) << a;
  }
  shaman_fixture_t f;
  EXPECT_DOUBLE_EQ(f.shaman->resource_max[RESOURCE_MANA], MAX_MANA);
  EXPECT_EQ(f.shaman->scales_with[STAT_SPIRIT], 0);
  // 30% more melee haste per point of haste rating than the table gives
  rating_t table;
  table.init(80);
  EXPECT_DOUBLE_EQ(f.shaman->rating.attack_haste, table.attack_haste / 1.3);
  EXPECT_DOUBLE_EQ(f.shaman->rating.spell_haste, table.spell_haste);
}

TEST(shaman_state, talents_change_base_values)
{
  shaman_fixture_t f(
    { "ancestral_knowledge=5", "toughness=5", "unrelenting_storm=5", "unleashed_rage=3" });
  player_t* p = f.shaman;
  EXPECT_DOUBLE_EQ(p->attribute_multiplier_initial[ATTR_INTELLECT], 1.1);
  EXPECT_DOUBLE_EQ(p->attribute_multiplier_initial[ATTR_STAMINA], 1.1);
  EXPECT_DOUBLE_EQ(p->mp5_per_intellect, 0.12);  // the rank counts up to 3
  EXPECT_DOUBLE_EQ(p->base_attack_expertise, 3 * 0.25 * 0.03);
}

TEST(shaman_state, dual_wield_decides_role_and_tree)
{
  for (int rank : { 0, 1, 2 })
  {
    shaman_fixture_t f({ "dual_wield=" + std::to_string(rank) });
    EXPECT_EQ(f.shaman->primary_resource(), RESOURCE_MANA);
    EXPECT_EQ(f.shaman->primary_role(), rank ? 4 : 2);
    EXPECT_EQ(f.shaman->primary_tree(), rank ? TREE_ENHANCEMENT : TREE_ELEMENTAL);
  }
}

// 3.1.0 put Booming Echoes at the elemental tree's 18th place and Frozen
// Power at the enhancement tree's 18th; before it every later talent sat
// one place earlier.  Toughness has no place.
TEST(shaman_state, talent_strings_follow_the_layout_of_the_patch)
{
  struct row_t
  {
    const char* patch;
    std::vector<std::pair<int, int>> ones;
    std::vector<const char*> set;
  };
  const row_t rows[] = {
    { "patch=3.0.9",
      { { 0, 18 }, { 1, 19 }, { 2, 17 } },
      { "elemental_oath", "dual_wield", "mana_tide_totem" } },
    { "patch=3.1.0",
      { { 0, 18 }, { 0, 19 }, { 1, 18 }, { 1, 20 }, { 2, 19 } },
      { "booming_echoes", "elemental_oath", "frozen_power", "dual_wield",
        "blessing_of_the_eternals" } },
    { "patch=3.0.9", { { 0, 24 }, { 1, 28 } }, { "thunderstorm", "feral_spirit" } },
    { "patch=3.1.3", { { 0, 25 }, { 1, 29 } }, { "thunderstorm", "feral_spirit" } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.patch);
    bool before = std::string(r.patch) == "patch=3.0.9";
    // the layout of 3.1.0 (25, 29 and 26 positions) or before (24, 28, 26)
    std::vector<int> sizes = { before ? 24 : 25, before ? 28 : 29, 26 };
    shaman_fixture_t f({ talent_link(sizes, r.ones) }, { r.patch });
    int total = 0;
    for (const char* name : { "elemental_oath", "booming_echoes", "frozen_power", "dual_wield",
                              "mana_tide_totem", "blessing_of_the_eternals", "thunderstorm",
                              "feral_spirit", "lightning_overload", "toughness" })
    {
      bool expected = std::find_if(r.set.begin(), r.set.end(), [&](const char* n) {
                        return std::string(n) == name;
                      }) != r.set.end();
      EXPECT_EQ(option_value(f.shaman, name), expected ? 1 : 0) << name;
      total += option_value(f.shaman, name);
    }
    EXPECT_EQ(total, (int)r.set.size());
  }

  // the tree lists the reader gets: 25, 29 and 26 places, or 24, 28 and 26
  for (const char* patch : { "patch=3.0.9", "patch=3.1.0" })
  {
    sim_t sim;
    EXPECT_TRUE(option_t::parse_token(&sim, patch));
    player_t* p = player_t::create(&sim, "shaman", "S");
    std::vector<int*> trees[3];
    ASSERT_TRUE(p->get_talent_trees(trees[0], trees[1], trees[2]));
    bool before = std::string(patch) == "patch=3.0.9";
    EXPECT_EQ(trees[0].size(), before ? 24u : 25u);
    EXPECT_EQ(trees[1].size(), before ? 28u : 29u);
    EXPECT_EQ(trees[2].size(), 26u);
  }
}

// "totem" and "ranged" write the same slot text: the relic's effect shows
// on the spell it feeds.
TEST(shaman_state, totem_and_ranged_name_the_same_relic)
{
  for (const char* option : { "totem=totem_of_hex", "ranged=totem_of_hex" })
  {
    shaman_fixture_t f({ option });
    EXPECT_EQ(f.init_out.find("unknown totem"), std::string::npos) << option;
    EXPECT_EQ(f.build("lightning_bolt")->base_spell_power, 165) << option;
    EXPECT_EQ(f.build("chain_lightning")->base_spell_power, 165) << option;
  }
  shaman_fixture_t none;
  EXPECT_EQ(none.init_out, "quillbex: S was unknown totem \n");
  EXPECT_EQ(none.build("lightning_bolt")->base_spell_power, 0);
  shaman_fixture_t thunderfall({ "totem=thunderfall_totem" });
  EXPECT_EQ(thunderfall.build("lava_burst")->base_dd_min, 1192 + 215);
  shaman_fixture_t flame({ "totem=totem_of_the_dancing_flame", main_axe });
  EXPECT_EQ(flame.build("stormstrike")->base_dd_min, 1 + 155);
}

// The same worn bonus counts for the elemental set without the dual_wield
// talent and for the enhancement set with it, never for both.
TEST(shaman_state, set_bonuses_count_for_one_set)
{
  shaman_fixture_t elemental({ "tier8_2pc=1", main_axe });
  EXPECT_TRUE(elemental.build("flame_shock")->tick_may_crit);
  EXPECT_DOUBLE_EQ(elemental.build("stormstrike")->base_multiplier, 1.0);
  shaman_fixture_t enhancement({ "tier8_2pc=1", "dual_wield=1", main_axe });
  EXPECT_FALSE(enhancement.build("flame_shock")->tick_may_crit);
  EXPECT_DOUBLE_EQ(enhancement.build("stormstrike")->base_multiplier, 1.2);
}

// The elemental tier-6 two-piece goes into the shaman's own values, never
// into the user's enchant options.
TEST(shaman_state, tier6_two_piece_leaves_the_enchant_options_alone)
{
  shaman_fixture_t plain;
  shaman_fixture_t elemental({ "tier6_2pc=1" });
  shaman_fixture_t enhancement({ "tier6_2pc=1", "dual_wield=1" });
  player_t* p = elemental.shaman;
  EXPECT_EQ(p->enchant.spell_power, 0);
  EXPECT_EQ(p->enchant.crit_rating, 0);
  EXPECT_EQ(p->enchant.mp5, 0);
  EXPECT_DOUBLE_EQ(p->spell_power_initial[SCHOOL_MAX],
                   plain.shaman->spell_power_initial[SCHOOL_MAX] + 45);
  EXPECT_DOUBLE_EQ(p->initial_mp5, plain.shaman->initial_mp5 + 15);
  EXPECT_DOUBLE_EQ(p->initial_spell_crit,
                   plain.shaman->initial_spell_crit + 35 / p->rating.spell_crit);
  EXPECT_DOUBLE_EQ(enhancement.shaman->spell_power_initial[SCHOOL_MAX],
                   plain.shaman->spell_power_initial[SCHOOL_MAX]);
}

// Mental Dexterity and the relic's proc raise attack power, Mental
// Quickness turns it into spell power, and each weapon that holds
// Flametongue adds its imbue; Windfury adds nothing.
TEST(shaman_state, composite_attack_and_spell_power)
{
  shaman_fixture_t plain;
  shaman_fixture_t f(
    { "mental_dexterity=3", "mental_quickness=3", main_axe, off_axe, "dual_wield=1" });
  player_t* p = f.shaman;
  double ap_gain = p->composite_attack_power() - plain.shaman->composite_attack_power();
  EXPECT_DOUBLE_EQ(ap_gain, p->composite_attack_power_multiplier() * p->intellect());
  double sp =
    p->composite_spell_power(SCHOOL_NATURE) - plain.shaman->composite_spell_power(SCHOOL_NATURE);
  EXPECT_DOUBLE_EQ(sp, 0.3 * p->composite_attack_power());

  double before = p->composite_spell_power(SCHOOL_FIRE);
  f.build("flametongue_weapon")->execute();
  EXPECT_DOUBLE_EQ(p->composite_spell_power(SCHOOL_FIRE) - before, 2 * 211);
  EXPECT_DOUBLE_EQ(p->composite_spell_power(SCHOOL_FROST) - before, 2 * 211);
  p->main_hand_weapon.buff_type = WINDFURY;
  p->off_hand_weapon.buff_type = WINDFURY;
  EXPECT_DOUBLE_EQ(p->composite_spell_power(SCHOOL_FIRE), before);
}

// An imbue skips a hand that holds no weapon: it is not ready for it, puts
// nothing on it, and an empty hand adds no spell power.
TEST(shaman_state, imbues_skip_a_hand_without_a_weapon)
{
  struct row_t
  {
    std::vector<std::string> gear;
    const char* imbue;
    const char* options;
    bool ready;
    int main_buff, off_buff;
  };
  const row_t rows[] = {
    { { main_axe }, "flametongue_weapon", "weapon=both", true, FLAMETONGUE, WEAPON_BUFF_NONE },
    { { main_axe }, "windfury_weapon", "", true, WINDFURY, WEAPON_BUFF_NONE },
    { { main_axe }, "flametongue_weapon", "weapon=off", false, WEAPON_BUFF_NONE, WEAPON_BUFF_NONE },
    { {}, "windfury_weapon", "weapon=both", false, WEAPON_BUFF_NONE, WEAPON_BUFF_NONE },
    { { main_axe, off_axe, "dual_wield=1" },
      "windfury_weapon",
      "weapon=off",
      true,
      WEAPON_BUFF_NONE,
      WINDFURY },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(std::string(r.imbue) + "," + r.options);
    shaman_fixture_t f(r.gear);
    player_t* p = f.shaman;
    double sp = p->composite_spell_power(SCHOOL_FIRE);
    action_t* a = f.build(r.imbue, r.options);
    EXPECT_EQ(a->ready(), r.ready);
    a->execute();
    EXPECT_EQ(p->main_hand_weapon.buff_type, r.main_buff);
    EXPECT_EQ(p->off_hand_weapon.buff_type, r.off_buff);
    EXPECT_FALSE(a->ready());
    int imbued = (r.main_buff == FLAMETONGUE) + (r.off_buff == FLAMETONGUE);
    EXPECT_DOUBLE_EQ(p->composite_spell_power(SCHOOL_FIRE) - sp, 211 * imbued);
    // the reset takes the imbues off: a new fight imbues again
    f.sim.reset();
    EXPECT_EQ(a->ready(), r.ready);
  }
  shaman_fixture_t f;
  f.shaman->off_hand_weapon.buff_type = FLAMETONGUE;  // whatever put it on an empty hand
  f.shaman->off_hand_weapon.buff_bonus = 211;
  EXPECT_DOUBLE_EQ(f.shaman->composite_spell_power(SCHOOL_FIRE),
                   shaman_fixture_t().shaman->composite_spell_power(SCHOOL_FIRE));
}

// Water Shield's mana comes with every regeneration tick: a fifth of its
// value per second.
TEST(shaman_state, water_shield_gives_its_mana_at_every_regeneration)
{
  shaman_fixture_t f;
  f.set_mana_share(0.5);
  double before = f.mana();
  f.shaman->regen(1.0);
  double without = f.mana() - before;
  gain_t* shield = f.shaman->get_gain("water_shield");
  EXPECT_EQ(shield->actual, 0);

  action_t* ws = f.build("water_shield");
  EXPECT_DOUBLE_EQ(ws->base_cost, 100);  // mana per 5 s at level 80, never paid
  ws->execute();
  EXPECT_DOUBLE_EQ(f.mana(), before + without);
  EXPECT_FALSE(ws->ready());
  f.shaman->regen(1.0);
  EXPECT_DOUBLE_EQ(shield->actual, 20);
}

// The spirit wolf of that name is the one the shaman was built with.
TEST(shaman_state, pet_keyword_hands_back_the_existing_spirit_wolf)
{
  sim_t sim;
  for (const char* token : { "shaman=S", "pet=spirit_wolf", "shaman=T", "pet=spirit_wolf" })
    EXPECT_TRUE(option_t::parse_token(&sim, token)) << token;
  int wolves = 0;
  for (player_t* p = sim.player_list; p; p = p->next)
    wolves += p->is_pet();
  EXPECT_EQ(wolves, 2);
  player_t* s = sim.find_player("S");
  EXPECT_EQ(s->create_pet("spirit_wolf"), s->find_pet("spirit_wolf"));
  EXPECT_EQ(s->create_pet("felhunter"), nullptr);
}

// ---------------------------------------------------------------------------
// Costs, cast times and cooldowns
// ---------------------------------------------------------------------------

// A crit gives two charges of 40% less cost; each execution spends one.
TEST(shaman_spells, elemental_focus_discounts_the_two_casts_after_a_crit)
{
  shaman_fixture_t f({ "convection=5" });
  action_t* lb = f.build("lightning_bolt");
  const double full = 0.1 * BASE_MANA * (1 - 0.1);
  EXPECT_DOUBLE_EQ(lb->cost(), full);
  f.crit(true);
  lb->execute();
  f.crit(false);
  EXPECT_DOUBLE_EQ(lb->cost(), 0.1 * BASE_MANA * (1 - 0.1 - 0.4));
  lb->execute();
  EXPECT_DOUBLE_EQ(lb->cost(), 0.1 * BASE_MANA * (1 - 0.1 - 0.4));
  lb->execute();
  EXPECT_DOUBLE_EQ(lb->cost(), full);
}

// Talents given more ranks than they have never make a cast time, a cost
// or a cooldown negative.
TEST(shaman_spells, overranked_talents_stop_at_0)
{
  struct row_t
  {
    const char* talent;
    const char* action;
    double (*read)(action_t*);
    double expected;
  };
  const row_t rows[] = {
    { "lightning_mastery=30", "lightning_bolt", [](action_t* a) { return a->base_execute_time; },
      0 },
    { "lightning_mastery=30", "lava_burst", [](action_t* a) { return a->base_execute_time; }, 0 },
    { "convection=60", "lightning_bolt", [](action_t* a) { return a->cost(); }, 0 },
    { "reverberation=40", "earth_shock", [](action_t* a) { return a->cooldown; }, 0 },
    { "booming_echoes=9", "flame_shock", [](action_t* a) { return a->cooldown; }, 0 },
    { "storm_earth_and_fire=9", "chain_lightning", [](action_t* a) { return a->cooldown; }, 3.5 },
    { "totemic_focus=30", "searing_totem", [](action_t* a) { return a->cost(); }, 0 },
  };
  for (const row_t& r : rows)
  {
    shaman_fixture_t f({ r.talent });
    EXPECT_DOUBLE_EQ(r.read(f.build(r.action)), r.expected) << r.talent << " " << r.action;
  }
}

// Earth, Flame, Frost and Wind Shock share one cooldown: each locks the
// others for its own cooldown, Reverberation shortens it, Booming Echoes
// shortens Flame and Frost Shock's.
TEST(shaman_spells, shocks_share_one_cooldown)
{
  struct row_t
  {
    std::vector<std::string> talents;
    const char* cast;
    double lock;
  };
  const row_t rows[] = {
    { {}, "earth_shock", 6 },
    { {}, "wind_shock", 6 },
    { { "reverberation=5" }, "earth_shock", 5 },
    { { "reverberation=5" }, "wind_shock", 5 },
    { { "reverberation=5", "booming_echoes=2" }, "flame_shock", 3 },
    { { "booming_echoes=2" }, "frost_shock", 4 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.cast + std::string(r.talents.empty() ? "" : " " + r.talents.back()));
    shaman_fixture_t f(r.talents);
    std::vector<action_t*> shocks;
    for (const char* name : { "earth_shock", "flame_shock", "frost_shock", "wind_shock" })
      shocks.push_back(f.build(name));
    f.sim.current_time = 10;
    f.sim.target->casting = 1;
    for (action_t* s : shocks)
      EXPECT_TRUE(s->ready()) << s->name();
    f.shaman->find_action(r.cast)->execute();
    for (action_t* s : shocks)
    {
      EXPECT_DOUBLE_EQ(s->cooldown_ready, 10 + r.lock) << s->name();
      EXPECT_FALSE(s->ready()) << s->name();
    }
  }
}

// "rank" picks the shock's row as it does every other spell's: its damage
// and its cost (a fraction of the base mana from rank 9 of Earth Shock on).
TEST(shaman_spells, rank_option_picks_the_shocks_row)
{
  struct row_t
  {
    const char* action;
    const char* options;
    double damage, tick, cost;
  };
  const row_t rows[] = {
    { "earth_shock", "", 849, 0, 0.18 * BASE_MANA },
    { "earth_shock", "rank=9", 723, 0, 0.18 * BASE_MANA },
    { "earth_shock", "rank=7", 517, 0, 450 },
    { "flame_shock", "rank=7", 377, 105, 500 },
    { "frost_shock", "rank=4", 486, 0, 430 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.action + std::string(" ") + r.options);
    shaman_fixture_t f;
    action_t* shock = f.build(r.action, r.options);
    EXPECT_DOUBLE_EQ(shock->base_dd_min, r.damage);
    EXPECT_DOUBLE_EQ(shock->base_td_init, r.tick);
    EXPECT_DOUBLE_EQ(shock->base_cost, r.cost);
  }
}

// A landed Lava Burst on a ticking Flame Shock always crits and consumes
// it: Flame Shock is ready again at once, the other shocks are not.  With
// the glyph the Flame Shock keeps ticking and keeps its cooldown.
TEST(shaman_spells, lava_burst_crits_on_flame_shock_and_consumes_it)
{
  for (bool glyph : { false, true })
  {
    SCOPED_TRACE(glyph ? "glyph" : "no glyph");
    shaman_fixture_t f({ glyph ? "glyphs=flame_shock" : "glyphs=" });
    f.shaman->spell_crit = 0;  // a few percent: only the Flame Shock makes it sure
    action_t* fs = f.build("flame_shock");
    action_t* es = f.build("earth_shock");
    action_t* lvb = f.build("lava_burst", "flame_shock=1");
    f.sim.current_time = 1;
    EXPECT_FALSE(lvb->ready());  // no Flame Shock yet
    fs->execute();
    EXPECT_TRUE(fs->ticking);
    EXPECT_TRUE(lvb->ready());
    run_until(f.sim, 2);
    lvb->execute();
    EXPECT_EQ(lvb->result, RESULT_CRIT);
    EXPECT_EQ(fs->ticking != 0, glyph);
    EXPECT_DOUBLE_EQ(fs->cooldown_ready, glyph ? 7 : 0);
    EXPECT_DOUBLE_EQ(es->cooldown_ready, 7);
    EXPECT_DOUBLE_EQ(lvb->cooldown_ready, 2 + 8);
    lvb->cooldown_ready = 0;
    EXPECT_EQ(lvb->ready(), glyph);  // "flame_shock=1" needs a ticking one
  }
}

// Thunderstorm only returns mana: 8% of the maximum, below 92% mana.
TEST(shaman_spells, thunderstorm_returns_mana_below_92_percent)
{
  shaman_fixture_t f({ "thunderstorm=1" });
  action_t* ts = f.build("thunderstorm");
  f.set_mana_share(0.92);
  EXPECT_FALSE(ts->ready());
  f.set_mana_share(0.91);
  EXPECT_TRUE(ts->ready());
  ts->execute();
  EXPECT_DOUBLE_EQ(f.mana(), 0.99 * MAX_MANA);
  EXPECT_DOUBLE_EQ(f.shaman->get_gain("thunderstorm")->actual, 0.08 * MAX_MANA);
  EXPECT_DOUBLE_EQ(ts->cooldown_ready, 45);
}

// ---------------------------------------------------------------------------
// Totems
// ---------------------------------------------------------------------------

TEST(shaman_totems, no_global_cooldown_before_the_first_harmful_action)
{
  shaman_fixture_t f;
  for (const char* name : { "searing_totem", "magma_totem", "flametongue_totem", "windfury_totem",
                            "wrath_of_air_totem", "strength_of_earth_totem", "mana_spring_totem" })
  {
    action_t* t = f.build(name);
    f.shaman->in_combat = false;
    EXPECT_EQ(t->gcd(), 0) << name;
    f.shaman->in_combat = true;
    EXPECT_DOUBLE_EQ(t->gcd(), 1.0) << name;
  }
}

// Searing Totem ticks 24 times, 2.5 s apart, every time it is cast: five
// casts in a 300 s fight, each with all its ticks.  While one burns, the
// other fire totems wait for 60.01 s.
TEST(shaman_totems, every_searing_totem_of_a_fight_gets_its_24_ticks)
{
  shaman_fixture_t f;
  action_t* st = f.build("searing_totem");
  action_t* mt = f.build("magma_totem");
  int casts = 0;
  for (double t = 0; t < 300; t += 0.5)
  {
    run_until(f.sim, t);
    if (!st->ready())
      continue;
    EXPECT_DOUBLE_EQ(f.ticks("searing_totem"), 24.0 * casts) << t;
    st->execute();
    casts++;
    EXPECT_FALSE(mt->ready());
    EXPECT_DOUBLE_EQ(mt->duration_ready, t + 60.01);
  }
  run_until(f.sim, 303);
  EXPECT_EQ(casts, 5);
  EXPECT_DOUBLE_EQ(f.ticks("searing_totem"), 24.0 * casts);
}

// A totem counts as landed for its lock whatever its last tick rolled, and
// a totem cast again while it still burns ends the old ticks first.
TEST(shaman_totems, a_cast_locks_the_element_and_a_recast_replaces_the_ticks)
{
  shaman_fixture_t f;
  f.land(false);  // every tick misses
  action_t* st = f.build("searing_totem");
  action_t* mt = f.build("magma_totem");
  st->execute();
  run_until(f.sim, 61);
  EXPECT_EQ(st->result, RESULT_MISS);
  EXPECT_TRUE(mt->ready());
  st->execute();
  EXPECT_FALSE(mt->ready());
  EXPECT_DOUBLE_EQ(mt->duration_ready, 61 + 60.01);

  shaman_fixture_t g;
  action_t* early = g.build("searing_totem", "allow_early_recast=1");
  early->execute();
  run_until(g.sim, 30.1);  // 12 ticks
  early->execute();
  run_until(g.sim, 200);
  EXPECT_DOUBLE_EQ(g.ticks("searing_totem"), 12 + 24);
}

// What each buff totem writes into every player, when it is ready, and what
// its end leaves: the raid switch's value when the switch is on, else 0.
TEST(shaman_totems, raid_buffs_and_what_their_end_leaves)
{
  typedef player_t::buffs_t B;
  struct row_t
  {
    const char* totem;
    std::vector<std::string> talents;
    bool raid;  // the raid switches on
    bool ready;
    stat_input_t<double> B::*buff;
    double given, after;
  };
  const row_t rows[] = {
    { "strength_of_earth_totem",
      { "enhancing_totems=3" },
      true,
      true,
      &B::strength_of_earth,
      155 * 1.15,
      178 },
    { "strength_of_earth_totem", {}, false, true, &B::strength_of_earth, 155, 0 },
    { "strength_of_earth_totem", {}, true, false, &B::strength_of_earth, 178, 178 },
    { "windfury_totem",
      { "improved_windfury_totem=2" },
      true,
      false,
      &B::windfury_totem,
      0.2,
      0.2 },
    { "windfury_totem", {}, false, true, &B::windfury_totem, 0.16, 0 },
    { "flametongue_totem",
      { "enhancing_totems=3" },
      false,
      true,
      &B::flametongue_totem,
      144 * 1.15,
      0 },
    { "totem_of_wrath", { "totem_of_wrath=1" }, false, true, &B::totem_of_wrath, 280, 0 },
    { "mana_spring_totem", { "restorative_totems=3" }, true, false, &B::mana_spring, 109.2, 109.2 },
    { "mana_spring_totem", { "restorative_totems=3" }, false, true, &B::mana_spring, 109.2, 109.2 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(std::string(r.totem) + (r.raid ? " with the raid" : " alone"));
    std::vector<std::string> options = r.talents;
    options.push_back("mage=M");  // a second player to reach
    shaman_fixture_t f(options, { r.raid ? "optimal_raid=1" : "optimal_raid=0" });
    player_t* mage = f.sim.find_player("M");
    for (player_t* p : { f.shaman, mage })
      p->combat_begin();
    action_t* t = f.shaman->create_action(r.totem, "");
    t->reset();
    EXPECT_EQ(t->ready(), r.ready);
    if (!r.ready)
      continue;
    t->execute();
    for (player_t* p : { f.shaman, mage })
      EXPECT_DOUBLE_EQ(p->buffs.*r.buff, r.given) << p->name();
    EXPECT_FALSE(t->ready());
    run_until(f.sim, 300.5);
    for (player_t* p : { f.shaman, mage })
      EXPECT_DOUBLE_EQ(p->buffs.*r.buff, r.after) << p->name();
  }
}

// Wrath of Air's haste and Totem of Wrath's target debuff, and Totem of
// Wrath's glyph part, the only one cast under the raid's own totem.
TEST(shaman_totems, wrath_of_air_and_totem_of_wrath)
{
  shaman_fixture_t f({ "mage=M" });
  player_t* mage = f.sim.find_player("M");
  action_t* woa = f.build("wrath_of_air_totem");
  woa->execute();
  EXPECT_EQ(mage->buffs.wrath_of_air, 1);
  EXPECT_FALSE(woa->ready());
  run_until(f.sim, 300.5);
  EXPECT_EQ(mage->buffs.wrath_of_air, 0);
  EXPECT_TRUE(woa->ready());

  shaman_fixture_t g({ "totem_of_wrath=1", "glyphs=totem_of_wrath" }, { "optimal_raid=1" });
  g.shaman->combat_begin();
  g.sim.target->combat_begin();
  action_t* tow = g.build("totem_of_wrath");
  double sp = g.shaman->composite_spell_power(SCHOOL_FIRE);
  ASSERT_TRUE(tow->ready());
  tow->execute();
  EXPECT_EQ(g.sim.target->debuffs.totem_of_wrath, 1);  // the raid's alone
  EXPECT_DOUBLE_EQ(g.shaman->composite_spell_power(SCHOOL_FIRE) - sp, 0.3 * 280);
  EXPECT_FALSE(tow->ready());
  run_until(g.sim, 300.5);
  EXPECT_DOUBLE_EQ(g.shaman->composite_spell_power(SCHOOL_FIRE), sp);

  shaman_fixture_t h({ "totem_of_wrath=1" });
  action_t* own = h.build("totem_of_wrath");
  own->execute();
  EXPECT_EQ(h.sim.target->debuffs.totem_of_wrath, 1);
  run_until(h.sim, 300.5);
  EXPECT_EQ(h.sim.target->debuffs.totem_of_wrath, 0);
}

// ---------------------------------------------------------------------------
// Melee
// ---------------------------------------------------------------------------

// The shaman's own Unleashed Rage gives every awake player its percent; when
// it ends the raid switch's 1% is still there (nothing with the switch off).
TEST(shaman_melee, unleashed_rage_falls_back_to_the_raid_switch)
{
  for (bool raid : { true, false })
  {
    SCOPED_TRACE(raid ? "with the raid switch" : "without it");
    shaman_fixture_t f({ "unleashed_rage=3", main_axe, "mage=M" },
                       { raid ? "optimal_raid=1" : "optimal_raid=0" });
    player_t* mage = f.sim.find_player("M");
    for (player_t* p : { f.shaman, mage })
      p->combat_begin();
    f.land(true);
    f.crit(true);
    EXPECT_EQ(mage->buffs.unleashed_rage, raid ? 1 : 0);
    action_t* aa = f.build("auto_attack");
    aa->execute();
    run_until(f.sim, 8);
    EXPECT_EQ(f.shaman->buffs.unleashed_rage, 10);
    EXPECT_EQ(mage->buffs.unleashed_rage, 10);
    f.shaman->moving = 1;  // no auto_attack to start the swings again
    f.shaman->interrupt();
    EXPECT_EQ(f.shaman->find_action("melee_main_hand")->execute_event, nullptr);
    run_until(f.sim, 20);
    EXPECT_EQ(f.shaman->buffs.unleashed_rage, raid ? 1 : 0);
    EXPECT_EQ(mage->buffs.unleashed_rage, raid ? 1 : 0);
  }
}

// ---------------------------------------------------------------------------
// Cooldowns, shields and the spirit wolves
// ---------------------------------------------------------------------------

// Each receiver of Bloodlust is locked out for 600 s: a second shaman's
// cast 10 s later gives it to nobody, and the first cast's end clears it on
// everyone 40 s after the first cast.
TEST(shaman_cooldowns, bloodlust_locks_out_its_receivers)
{
  shaman_fixture_t f({ "shaman=T", "actions=wait" });
  player_t* t = f.sim.find_player("T");
  action_t* first = f.build("bloodlust");
  action_t* second = t->create_action("bloodlust", "");
  second->reset();
  f.sim.current_time = 1;
  ASSERT_TRUE(first->ready());
  first->execute();
  for (player_t* p : { f.shaman, t })
  {
    EXPECT_EQ(p->buffs.bloodlust, 1) << p->name();
    EXPECT_DOUBLE_EQ(p->cooldowns.bloodlust, 601) << p->name();
  }
  EXPECT_FALSE(second->ready());  // T has Bloodlust already
  run_until(f.sim, 11);
  second->execute();
  EXPECT_DOUBLE_EQ(t->cooldowns.bloodlust, 601);
  run_until(f.sim, 41.5);
  EXPECT_EQ(f.shaman->buffs.bloodlust, 0);
  EXPECT_EQ(t->buffs.bloodlust, 0);
  first->cooldown_ready = 0;
  EXPECT_FALSE(first->ready());  // locked out until 601
}

// Nature's Swiftness makes every spell instant until a spell with a cast
// time has been scheduled: a shock leaves it, the next bolt spends it.
TEST(shaman_cooldowns, natures_swiftness_is_spent_by_the_next_cast_time_spell)
{
  shaman_fixture_t f({ "natures_swiftness=1" });
  action_t* ns = f.build("natures_swiftness");
  action_t* fs = f.build("flame_shock");
  action_t* lb = f.build("lightning_bolt");
  fs->background = lb->background = true;  // cast without readying the player
  EXPECT_DOUBLE_EQ(lb->execute_time(), 2.5);
  ns->execute();
  EXPECT_DOUBLE_EQ(ns->cooldown_ready, 180);
  EXPECT_EQ(lb->execute_time(), 0);
  fs->schedule_execute();
  run_until(f.sim, 1);
  EXPECT_EQ(lb->execute_time(), 0);
  lb->schedule_execute();
  EXPECT_DOUBLE_EQ(lb->execute_time(), 2.5);
  run_until(f.sim, 2);
  EXPECT_NE(find_stats(f.shaman, "lightning_bolt")->num_executes, 0);

  shaman_fixture_t g({ "natures_swiftness=1" }, { "patch=3.2.0" });
  EXPECT_DOUBLE_EQ(g.build("natures_swiftness", "grp")->cooldown, 120);
  EXPECT_EQ(g.shaman->find_action("natures_swiftness")->cooldown_group, "grp");
}

// The two shields end each other.
TEST(shaman_cooldowns, lightning_and_water_shield_exclude_each_other)
{
  shaman_fixture_t f;
  action_t* ls = f.build("lightning_shield");
  action_t* ws = f.build("water_shield");
  ls->execute();
  EXPECT_FALSE(ls->ready());
  EXPECT_TRUE(ws->ready());
  ws->execute();
  EXPECT_TRUE(ls->ready());
  EXPECT_FALSE(ws->ready());
  ls->execute();
  EXPECT_TRUE(ws->ready());
  f.shaman->regen(1.0);
  EXPECT_EQ(f.shaman->get_gain("water_shield")->actual, 0);
}

// Elemental Mastery: 15% crit for 15 s, and the next lightning spell instant.
TEST(shaman_cooldowns, elemental_mastery_makes_the_next_nuke_instant)
{
  for (bool glyph : { false, true })
  {
    shaman_fixture_t f({ "elemental_mastery=1", glyph ? "glyphs=elemental_mastery" : "glyphs=" });
    action_t* em = f.build("elemental_mastery");
    action_t* lb = f.build("lightning_bolt");
    em->execute();
    EXPECT_DOUBLE_EQ(em->cooldown_ready, glyph ? 150 : 180);
    EXPECT_EQ(lb->execute_time(), 0);
    lb->player_buff();
    double crit = lb->player_crit;
    lb->execute();
    EXPECT_DOUBLE_EQ(lb->execute_time(), 2.5);
    run_until(f.sim, 15.5);
    lb->player_buff();
    EXPECT_NEAR(crit - lb->player_crit, 0.15, 1e-12);
  }
}

// The wolves come for 45 s with a share of the shaman's attack power (61%
// with the glyph), bite at once and then every 1.5 s, for double damage.
TEST(shaman_cooldowns, spirit_wolves_come_for_45_seconds)
{
  for (bool glyph : { false, true })
  {
    SCOPED_TRACE(glyph ? "glyph" : "no glyph");
    shaman_fixture_t f({ "feral_spirit=1", glyph ? "glyphs=feral_spirit" : "glyphs=" });
    player_t* wolf = f.shaman->find_pet("spirit_wolf");
    ASSERT_NE(wolf, nullptr);
    action_t* bite = wolf->find_action("wolf_melee");
    ASSERT_NE(bite, nullptr);
    EXPECT_DOUBLE_EQ(bite->base_multiplier, 2);
    EXPECT_DOUBLE_EQ(bite->base_execute_time, 1.5);
    action_t* summon = f.build("spirit_wolf");
    EXPECT_DOUBLE_EQ(summon->base_cost, 0.12 * MAX_MANA);
    EXPECT_TRUE(wolf->sleeping);
    f.sim.current_time = 1;
    summon->execute();
    EXPECT_FALSE(wolf->sleeping);
    EXPECT_EQ(find_stats(wolf, "wolf_melee")->num_executes, 1);
    double share = glyph ? 0.61 : 0.31;
    EXPECT_NEAR(
      wolf->composite_attack_power(),
      wolf->player_t::composite_attack_power() + share * f.shaman->composite_attack_power(), 1e-9);
    run_until(f.sim, 45.9);
    EXPECT_FALSE(wolf->sleeping);
    run_until(f.sim, 46.1);
    EXPECT_TRUE(wolf->sleeping);
    double bites = find_stats(wolf, "wolf_melee")->num_executes;
    EXPECT_EQ(bites, 1 + 30);  // one at once, then every 1.5 s of the 45
    EXPECT_DOUBLE_EQ(summon->cooldown_ready, 181);
  }

  // "trigger": wait for the target's health unless the fight ends within 60 s
  shaman_fixture_t f({ "feral_spirit=1" });
  action_t* wait = f.build("spirit_wolf", "trigger=35");
  EXPECT_FALSE(wait->ready());  // 100% health, 300 s to go
  f.sim.max_time = 50;
  EXPECT_TRUE(wait->ready());
}
