// The shaman: its class state, options, talents in the two layouts of the
// game's patches, glyphs, totem relics and set-bonus flags, default action
// lists, action factory, the spell base with the elemental procs, nukes and
// shocks, totems, the attack base with the melee procs, melee swings,
// strikes and weapon imbues, cooldowns and shields, and the spirit wolves.
//
// Like the mage, the shaman keeps its own buffs as plain fields (`_buffs`, 0
// while down) with the pending events that end them (`_expirations`).  Its
// totems write the raid's shared buff records of every player; when one of
// them ends, a buff the raid switches also give falls back to the switch's
// value rather than to nothing.
#include "quillbex.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

// Built only by player_t::create_shaman; code outside this file sees a player_t
// and reaches the class through player_t::cast_shaman.
struct shaman_t : public player_t
{
  action_t* active_flame_shock = nullptr;         // the Flame Shock while it ticks
  action_t* active_lightning_charge = nullptr;    // Lightning Shield's discharge, built once
  action_t* active_lightning_bolt_dot = nullptr;  // the tier-8 damage over time, built once

  struct shaman_buffs_t
  {
    int elemental_devastation;
    int elemental_focus;    // cost-free charges left
    int elemental_mastery;  // 0 off, 1 up and unused, 2 up and used by a nuke
    int flurry;             // charges
    int totem_of_indomitability;
    int lightning_charges;
    int lightning_shield;
    int maelstrom_weapon;      // stacks, 0 to 5
    int nature_vulnerability;  // nature damage percent
    int nature_vulnerability_charges;
    int natures_swiftness;
    int shamanistic_rage;
    double totem_of_wrath_glyph;  // spell power
    double water_shield;          // mana per 5 seconds
  } _buffs = {};

  struct shaman_cooldowns_t
  {
    double windfury_weapon;  // no Windfury proc before this time
    double lava_burst;       // when Lava Burst is ready again
  } _cooldowns = {};

  struct shaman_expirations_t
  {
    event_t *elemental_devastation, *elemental_oath, *totem_of_indomitability, *maelstrom_weapon,
      *nature_vulnerability;
  } _expirations = {};

  struct shaman_gains_t
  {
    gain_t *improved_stormstrike, *shamanistic_rage, *thunderstorm, *water_shield;
  } _gains = {};

  struct shaman_procs_t
  {
    proc_t *lightning_overload, *windfury;
  } _procs = {};

  struct shaman_uptimes_t
  {
    uptime_t *elemental_devastation, *elemental_focus, *elemental_oath, *flurry,
      *nature_vulnerability, *unleashed_rage;
  } _uptimes = {};

  struct shaman_rngs_t
  {
    rng_t *improved_stormstrike, *lightning_overload, *maelstrom_weapon, *static_shock,
      *windfury_weapon;
  } _rngs = {};

  action_t* main_hand_attack = nullptr;  // the swings auto_attack builds
  action_t* off_hand_attack = nullptr;
  action_t* active_windfury_weapon = nullptr;     // built at the first Windfury proc
  action_t* active_flametongue_weapon = nullptr;  // built at the first Flametongue proc
  int unleashed_rage_value = 0;                   // the buff's percent at the talent's rank

  struct talents_t
  {
    int ancestral_knowledge, blessing_of_the_eternals, booming_echoes, call_of_flame,
      call_of_thunder, concussion, convection, dual_wield, dual_wield_specialization,
      elemental_devastation, elemental_focus, elemental_fury, elemental_mastery, elemental_oath,
      elemental_precision, elemental_weapons, enhancing_totems, feral_spirit, flurry, frozen_power,
      improved_shields, improved_stormstrike, improved_windfury_totem, lava_flows, lava_lash,
      lightning_mastery, lightning_overload, maelstrom_weapon, mana_tide_totem, mental_dexterity,
      mental_quickness, natures_swiftness, restorative_totems, reverberation, shamanism,
      shamanistic_focus, shamanistic_rage, spirit_weapons, static_shock, stormstrike,
      storm_earth_and_fire, toughness, thundering_strikes, thunderstorm, tidal_mastery,
      totem_of_wrath, totemic_focus, unrelenting_storm, unleashed_rage, weapon_mastery;
  } talents = {};

  struct glyphs_t
  {
    int elemental_mastery, feral_spirit, flame_shock, flametongue_weapon, lava, lava_lash,
      lightning_bolt, lightning_shield, mana_tide, shocking, stormstrike, thunderstorm,
      totem_of_wrath, windfury_weapon;
  } glyphs = {};

  struct relics_t
  {
    int totem_of_dueling, totem_of_hex, totem_of_indomitability, totem_of_the_dancing_flame,
      thunderfall_totem;
  } relics = {};

  // One set's flags are filled, the other's stay 0: the dual_wield talent
  // makes the worn pieces an enhancement set.
  struct tiers_t
  {
    int tier4_2pc_elemental, tier4_4pc_elemental, tier5_2pc_elemental, tier5_4pc_elemental,
      tier6_2pc_elemental, tier6_4pc_elemental, tier7_2pc_elemental, tier7_4pc_elemental,
      tier8_2pc_elemental, tier8_4pc_elemental;
    int tier4_2pc_enhancement, tier4_4pc_enhancement, tier5_2pc_enhancement, tier5_4pc_enhancement,
      tier6_2pc_enhancement, tier6_4pc_enhancement, tier7_2pc_enhancement, tier7_4pc_enhancement,
      tier8_2pc_enhancement, tier8_4pc_enhancement;
  } tiers = {};

  // Talent-string digits at the tree positions the shaman has no talent for
  // land here, so every position has a field and none of them acts.
  int unmodelled_ranks[31] = {};

  shaman_t(sim_t* sim, const std::string& name) : player_t(sim, SHAMAN, name) {}

  void init_glyphs() override;
  void init_base() override;
  void init_items() override;
  void init_actions() override;
  void init_rating() override;
  void init_scaling() override;
  void init_gains() override;
  void init_procs() override;
  void init_uptimes() override;
  void init_rng() override;
  void reset() override;
  double composite_attack_power() const override;
  double composite_spell_power(int school) const override;
  void interrupt() override;
  void regen(double periodicity) override;
  int primary_resource() const override { return RESOURCE_MANA; }
  int primary_role() const override { return talents.dual_wield ? 4 : 2; }  // hybrid or spell
  int primary_tree() const override
  {
    return talents.dual_wield ? TREE_ENHANCEMENT : TREE_ELEMENTAL;
  }
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& elemental, std::vector<int*>& enhancement,
                        std::vector<int*>& restoration) override;
  std::vector<option_t>& get_options() override;
  action_t* create_action(const std::string& name, const std::string& options) override;
  pet_t* create_pet(const std::string& name) override;
  void list_names(name_list_t& names) override;
};

static_assert(sizeof(shaman_t::talents_t) == 50 * sizeof(int), "the shaman has 50 talents");
static_assert(sizeof(shaman_t::glyphs_t) == 14 * sizeof(int), "the shaman has 14 glyphs");
static_assert(sizeof(shaman_t::tiers_t) == 20 * sizeof(int), "ten flags for each of two sets");

namespace
{
typedef int shaman_t::talents_t::*talent_field_t;
typedef shaman_t::talents_t T;
typedef player_t::buffs_t B;

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------

// A base value less a talent's reduction, never below 0: a talent given more
// ranks than it has must not make a cast time or a cooldown negative.
double at_least_0(double value)
{
  return std::max(0.0, value);
}

// Every player of the simulation, pets included, awake or asleep.
template <typename F>
void for_every_player(sim_t* sim, F f)
{
  for (player_t* q = sim->player_list; q; q = q->next)
    f(q);
}

shaman_t* shaman_of(player_t* p)
{
  return p->cast_shaman();
}

// A free action (the swings, the imbues' procs) costs nothing whatever the
// cost rules say, unless something made mana costs higher; paying nothing
// changes nothing, so it need not ask.  The trace shows every cost asked.
bool pays_nothing(const action_t* a)
{
  return a->base_cost == 0 && a->player->buffs.mana_cost_reduction >= 0 && !a->sim->debug;
}

// The procs, defined with their bases.
struct shaman_spell_t;
struct shaman_attack_t;
void trigger_lightning_overload(shaman_spell_t* s, stats_t* stats, double chance);
void trigger_tier8_4pc_elemental(shaman_spell_t* s);
void trigger_nature_vulnerability(shaman_attack_t* a);
void trigger_totem_of_dueling(shaman_attack_t* a);
void trigger_totem_of_indomitability(shaman_attack_t* a);

// The table of the shaman's own actions, after the actions.
typedef action_row_t<shaman_t, shaman_t::talents_t> shaman_action_row_t;
extern const shaman_action_row_t shaman_actions[29];
}  // namespace

// ---------------------------------------------------------------------------
// Base values, records, composite statistics, regeneration
// ---------------------------------------------------------------------------

// Base values of a shaman at its level, written over the player's defaults.
void shaman_t::init_base()
{
  attribute_base[ATTR_STRENGTH] = 125;
  attribute_base[ATTR_AGILITY] = 69;
  attribute_base[ATTR_STAMINA] = 135;
  attribute_base[ATTR_INTELLECT] = 123;
  attribute_base[ATTR_SPIRIT] = 140;

  attribute_multiplier_initial[ATTR_INTELLECT] *= 1.0 + 0.02 * talents.ancestral_knowledge;
  attribute_multiplier_initial[ATTR_STAMINA] *= 1.0 + 0.02 * talents.toughness;
  attribute_multiplier[ATTR_INTELLECT] = attribute_multiplier_initial[ATTR_INTELLECT];
  attribute_multiplier[ATTR_STAMINA] = attribute_multiplier_initial[ATTR_STAMINA];

  base_attack_expertise = talents.unleashed_rage * 0.25 * 0.03;
  unleashed_rage_value = util_t::talent_rank(talents.unleashed_rage, 3, 4, 7, 10);

  base_spell_crit = 0.0220045;
  initial_spell_crit_per_intellect = spell_crit_per_intellect =
    rating_t::interpolate(level, 0.00016666666666666666, 0.000125, 0.00005995300164295205);

  initial_attack_power_per_strength = attack_power_per_strength = 1.0;
  initial_attack_power_per_agility = attack_power_per_agility = 1.0;
  base_attack_power = level * 2 - 20;
  base_attack_crit = 0.0292234;
  initial_attack_crit_per_agility = attack_crit_per_agility =
    rating_t::interpolate(level, 0.0004, 0.00025, 0.00011992133160646616);

  resource_base[RESOURCE_HEALTH] = 3185;
  resource_base[RESOURCE_MANA] = rating_t::interpolate(level, 1415, 2680, 4396);
  health_per_stamina = 10;
  mana_per_intellect = 15;
  mp5_per_intellect = util_t::talent_rank(talents.unrelenting_storm, 3, 0.04);
}

// A point of haste rating gives the shaman 30% more melee haste than the
// rating table says.
void shaman_t::init_rating()
{
  player_t::init_rating();
  rating.attack_haste *= 0.7692307692307692;
}

// No scale factor for spirit.
void shaman_t::init_scaling()
{
  player_t::init_scaling();
  scales_with[STAT_SPIRIT] = 0;
}

void shaman_t::init_gains()
{
  player_t::init_gains();
  _gains.improved_stormstrike = get_gain("improved_stormstrike");
  _gains.shamanistic_rage = get_gain("shamanistic_rage");
  _gains.thunderstorm = get_gain("thunderstorm");
  _gains.water_shield = get_gain("water_shield");
}

void shaman_t::init_procs()
{
  player_t::init_procs();
  _procs.lightning_overload = get_proc("lightning_overload");
  _procs.windfury = get_proc("windfury");
}

void shaman_t::init_uptimes()
{
  player_t::init_uptimes();
  _uptimes.elemental_devastation = get_uptime("elemental_devastation");
  _uptimes.elemental_focus = get_uptime("elemental_focus");
  _uptimes.elemental_oath = get_uptime("elemental_oath");
  _uptimes.flurry = get_uptime("flurry");
  _uptimes.nature_vulnerability = get_uptime("nature_vulnerability");
  _uptimes.unleashed_rage = get_uptime("unleashed_rage");
}

void shaman_t::init_rng()
{
  player_t::init_rng();
  _rngs.improved_stormstrike = get_rng("improved_stormstrike", RNG_KIND_DEFAULT);
  _rngs.lightning_overload = get_rng("lightning_overload", RNG_KIND_DEFAULT);
  _rngs.maelstrom_weapon = get_rng("maelstrom_weapon", RNG_KIND_DEFAULT);
  _rngs.static_shock = get_rng("static_shock", RNG_KIND_DEFAULT);
  _rngs.windfury_weapon = get_rng("windfury_weapon", RNG_KIND_DEFAULT);
}

// Every fight starts with no buff, cooldown or pending end of the shaman's
// own; the fight loop has already discarded last fight's events.
void shaman_t::reset()
{
  player_t::reset();
  _buffs = {};
  _cooldowns = {};
  _expirations = {};
}

// Mental Dexterity turns intellect into attack power; the Totem of
// Indomitability's proc adds 120.
double shaman_t::composite_attack_power() const
{
  double ap = player_t::composite_attack_power();
  if (talents.mental_dexterity)
    ap += composite_attack_power_multiplier() * intellect() * talents.mental_dexterity / 3.0;
  if (_buffs.totem_of_indomitability)
    ap += 120;
  return ap;
}

// Mental Quickness turns attack power into spell power; each hand that holds
// a Flametongue-imbued weapon adds the imbue; the glyph of Totem of Wrath
// adds its share of the totem.  Every school alike.
double shaman_t::composite_spell_power(int school) const
{
  double sp = player_t::composite_spell_power(school);
  if (talents.mental_quickness)
    sp += composite_attack_power() * 0.3 * talents.mental_quickness / 3.0;
  if (main_hand_weapon.type != WEAPON_NONE && main_hand_weapon.buff_type == FLAMETONGUE)
    sp += main_hand_weapon.buff_bonus;
  if (off_hand_weapon.type != WEAPON_NONE && off_hand_weapon.buff_type == FLAMETONGUE)
    sp += off_hand_weapon.buff_bonus;
  sp += _buffs.totem_of_wrath_glyph;
  return sp;
}

// Water Shield's mana comes with every regeneration tick.
void shaman_t::regen(double periodicity)
{
  player_t::regen(periodicity);
  if (_buffs.water_shield != 0)
    resource_gain(RESOURCE_MANA, _buffs.water_shield * periodicity / 5, _gains.water_shield);
}

// An interrupt stops the melee swings too; auto_attack starts them again.
void shaman_t::interrupt()
{
  player_t::interrupt();
  stop_white_swings(main_hand_attack, off_hand_attack);
}

// ---------------------------------------------------------------------------
// Options, talents, glyphs, totem relics and set bonuses
// ---------------------------------------------------------------------------

namespace
{
typedef named_field_t<shaman_t::talents_t> talent_option_t;

// One integer option per talent, in this order.
const talent_option_t talent_options[] = {
  { "ancestral_knowledge", &T::ancestral_knowledge },
  { "blessing_of_the_eternals", &T::blessing_of_the_eternals },
  { "booming_echoes", &T::booming_echoes },
  { "call_of_flame", &T::call_of_flame },
  { "call_of_thunder", &T::call_of_thunder },
  { "concussion", &T::concussion },
  { "convection", &T::convection },
  { "dual_wield", &T::dual_wield },
  { "dual_wield_specialization", &T::dual_wield_specialization },
  { "elemental_devastation", &T::elemental_devastation },
  { "elemental_focus", &T::elemental_focus },
  { "elemental_fury", &T::elemental_fury },
  { "elemental_mastery", &T::elemental_mastery },
  { "elemental_oath", &T::elemental_oath },
  { "elemental_precision", &T::elemental_precision },
  { "elemental_weapons", &T::elemental_weapons },
  { "enhancing_totems", &T::enhancing_totems },
  { "feral_spirit", &T::feral_spirit },
  { "flurry", &T::flurry },
  { "frozen_power", &T::frozen_power },
  { "improved_shields", &T::improved_shields },
  { "improved_stormstrike", &T::improved_stormstrike },
  { "improved_windfury_totem", &T::improved_windfury_totem },
  { "lava_flows", &T::lava_flows },
  { "lava_lash", &T::lava_lash },
  { "lightning_mastery", &T::lightning_mastery },
  { "lightning_overload", &T::lightning_overload },
  { "maelstrom_weapon", &T::maelstrom_weapon },
  { "mana_tide_totem", &T::mana_tide_totem },
  { "mental_dexterity", &T::mental_dexterity },
  { "mental_quickness", &T::mental_quickness },
  { "natures_swiftness", &T::natures_swiftness },
  { "restorative_totems", &T::restorative_totems },
  { "reverberation", &T::reverberation },
  { "shamanism", &T::shamanism },
  { "shamanistic_focus", &T::shamanistic_focus },
  { "shamanistic_rage", &T::shamanistic_rage },
  { "spirit_weapons", &T::spirit_weapons },
  { "static_shock", &T::static_shock },
  { "stormstrike", &T::stormstrike },
  { "storm_earth_and_fire", &T::storm_earth_and_fire },
  { "toughness", &T::toughness },
  { "thundering_strikes", &T::thundering_strikes },
  { "thunderstorm", &T::thunderstorm },
  { "tidal_mastery", &T::tidal_mastery },
  { "totem_of_wrath", &T::totem_of_wrath },
  { "totemic_focus", &T::totemic_focus },
  { "unrelenting_storm", &T::unrelenting_storm },
  { "unleashed_rage", &T::unleashed_rage },
  { "weapon_mastery", &T::weapon_mastery },
};
static_assert(sizeof talent_options / sizeof talent_options[0] == 50, "50 talent options");

// A talent at its position in a tree (from 1).  Positions a layout does not
// list exist in the tree but set no field; Toughness has none.
struct talent_position_t
{
  int position;
  talent_field_t field;
};

const talent_position_t elemental_tree[] = {
  { 1, &T::convection },
  { 2, &T::concussion },
  { 3, &T::call_of_flame },
  { 5, &T::elemental_devastation },
  { 6, &T::reverberation },
  { 7, &T::elemental_focus },
  { 8, &T::elemental_fury },
  { 12, &T::call_of_thunder },
  { 13, &T::unrelenting_storm },
  { 14, &T::elemental_precision },
  { 15, &T::lightning_mastery },
  { 16, &T::elemental_mastery },
  { 17, &T::storm_earth_and_fire },
  { 18, &T::booming_echoes },
  { 19, &T::elemental_oath },
  { 20, &T::lightning_overload },
  { 22, &T::totem_of_wrath },
  { 23, &T::lava_flows },
  { 24, &T::shamanism },
  { 25, &T::thunderstorm },
};
// Before 3.1.0 there is no Booming Echoes: every talent after it is one
// position earlier.
const talent_position_t elemental_tree_before_3_1[] = {
  { 1, &T::convection },
  { 2, &T::concussion },
  { 3, &T::call_of_flame },
  { 5, &T::elemental_devastation },
  { 6, &T::reverberation },
  { 7, &T::elemental_focus },
  { 8, &T::elemental_fury },
  { 12, &T::call_of_thunder },
  { 13, &T::unrelenting_storm },
  { 14, &T::elemental_precision },
  { 15, &T::lightning_mastery },
  { 16, &T::elemental_mastery },
  { 17, &T::storm_earth_and_fire },
  { 18, &T::elemental_oath },
  { 19, &T::lightning_overload },
  { 21, &T::totem_of_wrath },
  { 22, &T::lava_flows },
  { 23, &T::shamanism },
  { 24, &T::thunderstorm },
};
const talent_position_t enhancement_tree[] = {
  { 1, &T::enhancing_totems },
  { 3, &T::ancestral_knowledge },
  { 5, &T::thundering_strikes },
  { 7, &T::improved_shields },
  { 8, &T::elemental_weapons },
  { 9, &T::shamanistic_focus },
  { 11, &T::flurry },
  { 13, &T::improved_windfury_totem },
  { 14, &T::spirit_weapons },
  { 15, &T::mental_dexterity },
  { 16, &T::unleashed_rage },
  { 17, &T::weapon_mastery },
  { 18, &T::frozen_power },
  { 19, &T::dual_wield_specialization },
  { 20, &T::dual_wield },
  { 21, &T::stormstrike },
  { 22, &T::static_shock },
  { 23, &T::lava_lash },
  { 24, &T::improved_stormstrike },
  { 25, &T::mental_quickness },
  { 26, &T::shamanistic_rage },
  { 28, &T::maelstrom_weapon },
  { 29, &T::feral_spirit },
};
// Before 3.1.0 there is no Frozen Power: every talent after it is one
// position earlier.
const talent_position_t enhancement_tree_before_3_1[] = {
  { 1, &T::enhancing_totems },
  { 3, &T::ancestral_knowledge },
  { 5, &T::thundering_strikes },
  { 7, &T::improved_shields },
  { 8, &T::elemental_weapons },
  { 9, &T::shamanistic_focus },
  { 11, &T::flurry },
  { 13, &T::improved_windfury_totem },
  { 14, &T::spirit_weapons },
  { 15, &T::mental_dexterity },
  { 16, &T::unleashed_rage },
  { 17, &T::weapon_mastery },
  { 18, &T::dual_wield_specialization },
  { 19, &T::dual_wield },
  { 20, &T::stormstrike },
  { 21, &T::static_shock },
  { 22, &T::lava_lash },
  { 23, &T::improved_stormstrike },
  { 24, &T::mental_quickness },
  { 25, &T::shamanistic_rage },
  { 27, &T::maelstrom_weapon },
  { 28, &T::feral_spirit },
};
const talent_position_t restoration_tree[] = {
  { 2, &T::totemic_focus },    { 10, &T::restorative_totems },
  { 11, &T::tidal_mastery },   { 13, &T::natures_swiftness },
  { 17, &T::mana_tide_totem }, { 19, &T::blessing_of_the_eternals },
};

struct talent_tree_t
{
  int positions;
  const talent_position_t* talents;
  size_t count;
};

template <size_t N>
constexpr talent_tree_t tree(int positions, const talent_position_t (&talents)[N])
{
  return talent_tree_t { positions, talents, N };
}

// The three trees of each layout, in talent-string order.
const talent_tree_t layout_3_1[3] = { tree(25, elemental_tree), tree(29, enhancement_tree),
                                      tree(26, restoration_tree) };
const talent_tree_t layout_before_3_1[3] = { tree(24, elemental_tree_before_3_1),
                                             tree(28, enhancement_tree_before_3_1),
                                             tree(26, restoration_tree) };
constexpr int MOST_POSITIONS = 29;

typedef shaman_t::glyphs_t G;

typedef glyph_row_t<shaman_t::glyphs_t> glyph_name_t;

const glyph_name_t glyph_names[] = {
  { "elemental_mastery", &G::elemental_mastery },
  { "feral_spirit", &G::feral_spirit },
  { "flame_shock", &G::flame_shock },
  { "flametongue_weapon", &G::flametongue_weapon },
  { "lava", &G::lava },
  { "lava_lash", &G::lava_lash },
  { "lightning_bolt", &G::lightning_bolt },
  { "lightning_shield", &G::lightning_shield },
  { "mana_tide", &G::mana_tide, "mana_tide_totem" },  // the game's "Glyph of Mana Tide Totem"
  { "shocking", &G::shocking },
  { "stormstrike", &G::stormstrike },
  { "thunderstorm", &G::thunderstorm },
  { "totem_of_wrath", &G::totem_of_wrath },
  { "windfury_weapon", &G::windfury_weapon },
};

typedef shaman_t::relics_t R;
const struct
{
  const char* name;
  int R::*field;
} relic_names[] = {
  { "totem_of_dueling", &R::totem_of_dueling },
  { "totem_of_hex", &R::totem_of_hex },
  { "totem_of_indomitability", &R::totem_of_indomitability },
  { "totem_of_the_dancing_flame", &R::totem_of_the_dancing_flame },
  { "thunderfall_totem", &R::thunderfall_totem },
};

typedef shaman_t::tiers_t S;
const struct
{
  bool (set_bonus_t::*worn)() const;
  int S::*elemental;
  int S::*enhancement;
} tier_flags[] = {
  { &set_bonus_t::tier4_2pc, &S::tier4_2pc_elemental, &S::tier4_2pc_enhancement },
  { &set_bonus_t::tier4_4pc, &S::tier4_4pc_elemental, &S::tier4_4pc_enhancement },
  { &set_bonus_t::tier5_2pc, &S::tier5_2pc_elemental, &S::tier5_2pc_enhancement },
  { &set_bonus_t::tier5_4pc, &S::tier5_4pc_elemental, &S::tier5_4pc_enhancement },
  { &set_bonus_t::tier6_2pc, &S::tier6_2pc_elemental, &S::tier6_2pc_enhancement },
  { &set_bonus_t::tier6_4pc, &S::tier6_4pc_elemental, &S::tier6_4pc_enhancement },
  { &set_bonus_t::tier7_2pc, &S::tier7_2pc_elemental, &S::tier7_2pc_enhancement },
  { &set_bonus_t::tier7_4pc, &S::tier7_4pc_elemental, &S::tier7_4pc_enhancement },
  { &set_bonus_t::tier8_2pc, &S::tier8_2pc_elemental, &S::tier8_2pc_enhancement },
  { &set_bonus_t::tier8_4pc, &S::tier8_4pc_elemental, &S::tier8_4pc_enhancement },
};

// The elemental tier-6 two-piece: spell power, crit rating and mana per 5.
constexpr double TIER6_2PC_SPELL_POWER = 45, TIER6_2PC_CRIT_RATING = 35, TIER6_2PC_MP5 = 15;
}  // namespace

// The player's options, one integer row per talent, then "totem", which
// writes the ranged (relic) slot's item text as "ranged" does; built on the
// first call.
std::vector<option_t>& shaman_t::get_options()
{
  if (!options.empty())
    return options;
  player_t::get_options();
  add_field_options(options, OPTION_TALENT, talents, talent_options);
  options.push_back(option_t { "totem", OPTION_STRING, &items[SLOT_RANGED].options_str });
  return options;
}

// Hands the talent-string reader the rank field of every position of the
// elemental, enhancement and restoration trees, in the layout of the game's
// patch (3.1.0 brought Booming Echoes and Frozen Power).
bool shaman_t::get_talent_trees(std::vector<int*>& elemental, std::vector<int*>& enhancement,
                                std::vector<int*>& restoration)
{
  const talent_tree_t* layout = sim->patch > 30099 ? layout_3_1 : layout_before_3_1;
  // built on every call: the cells point into this shaman's own fields
  talent_translation_t translation[MOST_POSITIONS + 1][3] = {};
  int unmodelled = 0;
  for (int k = 0; k < 3; k++)
  {
    const talent_tree_t& t = layout[k];
    for (int i = 0; i < t.positions; i++)
      translation[i][k] = talent_translation_t { i + 1, nullptr };
    for (size_t j = 0; j < t.count; j++)
      translation[t.talents[j].position - 1][k].address = &(talents.*t.talents[j].field);
    for (int i = 0; i < t.positions; i++)
      if (!translation[i][k].address)
        translation[i][k].address = &unmodelled_ranks[unmodelled++];
  }
  assert(unmodelled == (int)(sizeof unmodelled_ranks / sizeof unmodelled_ranks[0]));
  return player_t::get_talent_trees(elemental, enhancement, restoration, translation);
}

// Sets the flag of each glyph the "glyphs" text names ("," or "/" between
// names, compared exactly); a name the shaman has no glyph of is reported by
// the first simulation of the run and otherwise ignored.
void shaman_t::init_glyphs()
{
  glyphs = {};
  read_glyphs(this, glyphs, glyph_names);
}

// The items, then the relic in the ranged slot and the flags of the set the
// worn pieces count for.  The elemental tier-6 two-piece goes into the base
// values, never into the user's enchant options, so a profile saved after
// initialisation reads back to the same shaman.
void shaman_t::init_items()
{
  player_t::init_items();

  const item_t& slot = items[SLOT_RANGED];
  std::string relic = slot.active() ? slot.name() : "";
  relics = {};
  bool known = false;
  for (const auto& row : relic_names)
    if (relic == row.name)
    {
      relics.*row.field = 1;
      known = true;
    }
  if (!known)
    printf("quillbex: %s was unknown totem %s\n", name(), relic.c_str());

  tiers = {};
  for (const auto& row : tier_flags)
    if ((set_bonus.*row.worn)())
      tiers.*(talents.dual_wield ? row.enhancement : row.elemental) = 1;

  if (tiers.tier6_2pc_elemental)
  {
    base_spell_power += TIER6_2PC_SPELL_POWER;
    base_spell_crit += TIER6_2PC_CRIT_RATING / rating.spell_crit;
    base_attack_crit += TIER6_2PC_CRIT_RATING / rating.attack_crit;
    base_mp5 += TIER6_2PC_MP5;
  }
}

// ---------------------------------------------------------------------------
// Default action lists
// ---------------------------------------------------------------------------

namespace
{
extern const rank_t lava_burst_ranks[];
}  // namespace

// With no "actions" given, the enhancement list for a dual-wielding shaman
// and the elemental list for every other, with its items' use effects; then
// the player builds the actions.  Below Lava Burst's first rank the
// elemental list leaves it out, and Chain Lightning waits on nothing.
void shaman_t::init_actions()
{
  if (action_list_str.empty())
  {
    action_list_builder_t a(this);
    if (primary_tree() == TREE_ENHANCEMENT)
    {
      a.add("flask,type=endless_rage/food,type=fish_feast/windfury_weapon,weapon=main"
            "/flametongue_weapon,weapon=off")
        .add_item_uses()
        .add("wind_shock/strength_of_earth_totem/windfury_totem/bloodlust,time_to_die<=60")
        .add("auto_attack/lightning_bolt,maelstrom=5")
        .add_if(talents.shamanistic_rage, "shamanistic_rage")
        .add_if(talents.stormstrike, "stormstrike")
        .add("earth_shock/magma_totem/lightning_shield")
        .add_if(talents.lava_lash, "lava_lash")
        .add_if(talents.feral_spirit, "spirit_wolf");
    }
    else
    {
      // the talent gates Wrath of Air; neither list drops a Totem of Wrath
      a.add("flask,type=frost_wyrm/food,type=tender_shoveltusk_steak"
            "/flametongue_weapon,weapon=main/water_shield")
        .add_item_uses()
        .add("wind_shock/mana_spring_totem")
        .add_if(talents.totem_of_wrath, "wrath_of_air_totem")
        .add("speed_potion")
        .add_if(talents.elemental_mastery, "elemental_mastery")
        .add("flame_shock")
        .add_either(a.has_rank(lava_burst_ranks),
                    "lava_burst,flame_shock=1/searing_totem/chain_lightning,lvb_cd<=1.5",
                    "searing_totem/chain_lightning")
        .add("lightning_bolt")
        .add_if(talents.thunderstorm, "thunderstorm");
    }
  }
  player_t::init_actions();
}

// ---------------------------------------------------------------------------
// Action factory
// ---------------------------------------------------------------------------

// The names for the reference: the class's action and glyph tables, its pets.
void shaman_t::list_names(name_list_t& names)
{
  list_action_rows(names, talents, shaman_actions);
  list_glyph_rows(names, glyph_names);
  player_t::list_names(names);
}

// The shaman's own actions by keyword, then the player's generic actions and
// the consumables.  A talent action without its talent ends the run before
// anything is built.
action_t* shaman_t::create_action(const std::string& action_name, const std::string& options_str)
{
  if (const shaman_action_row_t* row = find_action_row(this, talents, shaman_actions, action_name))
    return row->create(this, options_str);
  return player_t::create_action(action_name, options_str);
}

// ---------------------------------------------------------------------------
// The spell base and the elemental procs
// ---------------------------------------------------------------------------

namespace
{
const effect_t elemental_devastation_effect = { "Elemental Devastation Expiration", 10,
                                                [](expiration_t& e) {
                                                  shaman_t* p = shaman_of(e.player);
                                                  p->aura_loss("Elemental Devastation");
                                                  p->_buffs.elemental_devastation = 0;
                                                } };

// Every player's count falls by one, whoever's increment it was.
const effect_t elemental_oath_effect = { "Elemental Oath Expiration", 15, [](expiration_t& e) {
                                          for_every_player(e.sim, [](player_t* q) {
                                            if (q->buffs.elemental_oath > 0 &&
                                                --q->buffs.elemental_oath == 0)
                                              q->aura_loss("Elemental Oath");
                                          });
                                        } };

// What every shaman spell, totem, imbue and spell-like cooldown shares: the
// cost rules, Nature's Swiftness, the spell-side buffs and, after a crit,
// Elemental Devastation, Elemental Oath, Elemental Focus and the tier-4
// four-piece discount.
struct shaman_spell_t : public spell_t
{
  double base_cost_reduction = 0;  // share of the cost this spell saves

  shaman_spell_t(const std::string& n, player_t* p, int s, int t)
    : spell_t(n, p, RESOURCE_MANA, s, t)
  {
    const shaman_t* sh = shaman_of(p);
    base_crit +=
      0.01 * sh->talents.thundering_strikes + 0.02 * sh->talents.blessing_of_the_eternals;
  }

  // the constructor checked that the player is a shaman
  shaman_t* shaman() const { return static_cast<shaman_t*>(player); }

  // Costs and cast times only read, and the gates read the shaman's state.
  bool ready_reads_only() const override { return true; }

  virtual double cost_reduction() const { return base_cost_reduction; }

  // A free spell stays free; Elemental Focus saves 40% more and the tier-4
  // four-piece 270 mana, never below 0.
  double cost() const override
  {
    double c = spell_t::cost();
    if (c == 0)
      return 0;
    const shaman_t* p = shaman();
    double r = cost_reduction();
    if (p->_buffs.elemental_focus)
      r += 0.4;
    c *= 1.0 - r;
    if (p->buffs.tier4_4pc)
      c -= 270;
    return c > 0 ? c : 0;
  }

  // Every execution that pays spends an Elemental Focus charge and the
  // tier-4 discount, even one that costs nothing.
  void consume_resource() override
  {
    if (pays_nothing(this))
      resource_consumed = 0;
    else
      spell_t::consume_resource();
    shaman_t* p = shaman();
    if (p->_buffs.elemental_focus > 0 && --p->_buffs.elemental_focus == 0)
      p->aura_loss("Elemental Focus");
    p->buffs.tier4_4pc = 0;
  }

  double execute_time() const override
  {
    if (shaman()->_buffs.natures_swiftness)
      return 0;
    return spell_t::execute_time();
  }

  void player_buff() override
  {
    spell_t::player_buff();
    shaman_t* p = shaman();
    if (p->_buffs.elemental_mastery)
      player_crit += 0.15;
    if (p->_buffs.nature_vulnerability && school == SCHOOL_NATURE)
      player_multiplier *= 1.0 + p->_buffs.nature_vulnerability / 100.0;
    sample(p->_uptimes.nature_vulnerability, p->_buffs.nature_vulnerability != 0);
    if (p->glyphs.flametongue_weapon && (p->main_hand_weapon.buff_type == FLAMETONGUE ||
                                         p->off_hand_weapon.buff_type == FLAMETONGUE))
      player_crit += 0.02;
    if (p->talents.elemental_oath)
    {
      if (p->buffs.elemental_oath && p->_buffs.elemental_focus)
        player_multiplier *= 1.0 + 0.05 * p->talents.elemental_oath;
      sample(p->_uptimes.elemental_focus, p->_buffs.elemental_focus != 0);
      sample(p->_uptimes.elemental_oath, p->buffs.elemental_oath != 0);
    }
  }

  void execute() override
  {
    spell_t::execute();
    if (!result_is_hit() || result != RESULT_CRIT)
      return;
    shaman_t* p = shaman();
    if (!proc)
    {
      trigger_elemental_devastation();
      trigger_elemental_oath();
    }
    if (p->_buffs.elemental_focus == 0)
      p->aura_gain("Elemental Focus");
    p->_buffs.elemental_focus = 2;
    // a failed roll clears a discount still pending
    if (p->tiers.tier4_4pc_elemental)
      p->buffs.tier4_4pc = p->rngs.tier4_4pc->roll(0.11);
  }

  // Melee crit for 10 s.
  void trigger_elemental_devastation()
  {
    shaman_t* p = shaman();
    if (!p->talents.elemental_devastation)
      return;
    if (elemental_devastation_effect.refresh(p->_expirations.elemental_devastation))
      return;
    p->aura_gain("Elemental Devastation");
    p->_buffs.elemental_devastation = 1;
    elemental_devastation_effect.post(sim, p, p->_expirations.elemental_devastation);
  }

  // Spell crit for every awake player for 15 s; several shamans stack it.
  void trigger_elemental_oath()
  {
    shaman_t* p = shaman();
    if (!p->talents.elemental_oath)
      return;
    if (elemental_oath_effect.refresh(p->_expirations.elemental_oath))
      return;
    for_every_player(sim, [](player_t* q) {
      if (q->sleeping)
        return;
      if (q->buffs.elemental_oath == 0)
        q->aura_gain("Elemental Oath");
      q->buffs.elemental_oath++;
    });
    elemental_oath_effect.post(sim, p, p->_expirations.elemental_oath);
  }

  // A spell with a cast time stops both melee swings; it spends Nature's
  // Swiftness once it has been scheduled as instant.
  void schedule_execute() override
  {
    spell_t::schedule_execute();
    shaman_t* p = shaman();
    if (time_to_execute > 0)
      stop_white_swings(p->main_hand_attack, p->off_hand_attack);
    if (base_execute_time > 0 && p->_buffs.natures_swiftness)
    {
      p->_buffs.natures_swiftness = 0;
      p->aura_loss("Natures Swiftness");
    }
  }

  // Nature direct damage spends a Nature Vulnerability charge; the last one
  // ends it at once.  Ticks spend none.
  void assess_damage(double amount, int dmg_type) override
  {
    spell_t::assess_damage(amount, dmg_type);
    shaman_t* p = shaman();
    if (dmg_type == DMG_DIRECT && school == SCHOOL_NATURE &&
        p->_buffs.nature_vulnerability_charges > 0 && --p->_buffs.nature_vulnerability_charges == 0)
      expiration_t::end_early(p->_expirations.nature_vulnerability);
  }
};

// The tier-8 four-piece damage over time: four ticks, 1 s apart, of a share
// of a lightning crit.  Its ticks take no player buff, only the target's
// debuffs, and never crit.
struct lightning_bolt_dot_t : public shaman_spell_t
{
  explicit lightning_bolt_dot_t(shaman_t* p)
    : shaman_spell_t("tier8_4pc_elemental", p, SCHOOL_NATURE, TREE_ELEMENTAL)
  {
    may_miss = false;
    background = true;
    proc = true;
    trigger_gcd = 0;
    base_cost = 0;
    tick_power_mod = 0;
    num_ticks = 4;
    base_tick_time = 1.0;
    base_multiplier = 1.0;
  }
  void player_buff() override {}
};

// Lightning Overload: the spell again, at half damage, free and without a
// cast of its own, booked on `stats`.  It rolls its own result and damage
// and cannot overload again.  Afterwards the casting spell is as it was:
// its own result, damage, cost and cast time are what its later steps see.
void trigger_lightning_overload(shaman_spell_t* s, stats_t* stats, double chance)
{
  shaman_t* p = s->shaman();
  if (chance <= 0 || s->proc || !p->_rngs.lightning_overload->roll(chance))
    return;
  s->proc = true;
  p->_procs.lightning_overload->occur();
  if (s->sim->log)
    log_t::output(s->sim, "%s procs Lightning Overload", p->name());

  stats_t* own_stats = s->stats;
  double own_cost = s->base_cost, own_multiplier = s->base_multiplier;
  double own_power_mod = s->direct_power_mod;
  int own_result = s->result;
  double own_damage = s->direct_dmg, own_consumed = s->resource_consumed;
  double own_time = s->time_to_execute;

  s->stats = stats;
  s->base_cost = 0;
  s->time_to_execute = 0;
  s->base_multiplier *= 0.5;
  s->direct_power_mod += 0.02 * p->talents.shamanism;
  s->execute();

  s->proc = false;
  s->stats = own_stats;
  s->base_cost = own_cost;
  s->base_multiplier = own_multiplier;
  s->direct_power_mod = own_power_mod;
  s->result = own_result;
  s->direct_dmg = own_damage;
  s->resource_consumed = own_consumed;
  s->time_to_execute = own_time;
}

// 8% of the crit over four ticks; a running dot's unpaid ticks fold into the
// new four, which always start from the first.
void trigger_tier8_4pc_elemental(shaman_spell_t* s)
{
  shaman_t* p = s->shaman();
  double d = 0.08 * s->direct_dmg;
  if (!p->active_lightning_bolt_dot)
  {
    p->active_lightning_bolt_dot = new lightning_bolt_dot_t(p);
    p->active_lightning_bolt_dot->reset();
  }
  action_t* dot = p->active_lightning_bolt_dot;
  if (dot->ticking)
  {
    d += (dot->num_ticks - dot->current_tick) * dot->base_td;
    dot->cancel();
  }
  dot->base_td = d * 0.25;
  dot->current_tick = 0;
  dot->added_ticks = 0;
  dot->schedule_tick();
}

// ---------------------------------------------------------------------------
// Nukes and shocks
// ---------------------------------------------------------------------------

const rank_t lightning_bolt_ranks[] = {
  { 79, 14, 715, 815, 0, 0.1 }, { 73, 13, 595, 679, 0, 0.1 }, { 67, 12, 563, 643, 0, 330 },
  { 62, 11, 495, 565, 0, 300 }, { 56, 10, 419, 467, 0, 265 }, { 50, 9, 347, 389, 0, 230 },
  { 44, 8, 282, 316, 0, 195 },  { 0, 0, 0, 0, 0, 0 },
};

const rank_t chain_lightning_ranks[] = {
  { 80, 8, 973, 1111, 0, 0.26 }, { 74, 7, 806, 920, 0, 0.26 }, { 70, 6, 734, 838, 0, 760 },
  { 63, 5, 603, 687, 0, 650 },   { 56, 4, 493, 551, 0, 550 },  { 0, 0, 0, 0, 0, 0 },
};

const rank_t lava_burst_ranks[] = {
  { 80, 2, 1192, 1518, 0, 0.1 },
  { 75, 1, 1012, 1290, 0, 0.1 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t earth_shock_ranks[] = {
  { 79, 10, 849, 895, 0, 0.18 }, { 74, 9, 723, 761, 0, 0.18 }, { 69, 8, 658, 692, 0, 535 },
  { 60, 7, 517, 545, 0, 450 },   { 48, 6, 359, 381, 0, 345 },  { 0, 0, 0, 0, 0, 0 },
};

const rank_t flame_shock_ranks[] = {
  { 80, 9, 500, 500, 139, 0.17 }, { 75, 8, 425, 425, 119, 0.17 }, { 70, 7, 377, 377, 105, 500 },
  { 60, 6, 309, 309, 86, 450 },   { 0, 0, 0, 0, 0, 0 },
};

const rank_t frost_shock_ranks[] = {
  { 78, 7, 802, 848, 0, 0.18 }, { 73, 6, 681, 719, 0, 0.18 }, { 68, 5, 640, 676, 0, 525 },
  { 58, 4, 486, 514, 0, 430 },  { 46, 3, 333, 353, 0, 325 },  { 0, 0, 0, 0, 0, 0 },
};

// Lightning Overload's chance on a Lightning Bolt by rank; Chain Lightning
// overloads a third as often.
double overload_chance(int rank)
{
  return util_t::talent_rank(rank, 3, 0.11, 0.22, 0.33);
}

// The record both lightning spells book their overloads on.
stats_t* overload_stats(player_t* p)
{
  stats_t* s = p->get_stats("lightning_overload");
  s->school = SCHOOL_NATURE;
  return s;
}

// The cast time of the lightning spells: instant under Nature's Swiftness,
// a fifth shorter per Maelstrom Weapon stack and instant at five, instant
// under an unused Elemental Mastery.
double lightning_execute_time(const shaman_spell_t* s, bool maelstrom)
{
  const shaman_t* p = s->shaman();
  double t = p->_buffs.natures_swiftness ? 0 : s->spell_t::execute_time();
  int m = maelstrom ? p->_buffs.maelstrom_weapon : 0;
  if (m >= 5)
    t = 0;
  else if (m > 0)
    t *= 1.0 - 0.2 * m;
  return p->_buffs.elemental_mastery == 1 ? 0 : t;
}

// Lightning Bolt and Chain Lightning spend every Maelstrom Weapon stack and
// an unused Elemental Mastery, landed or not, then overload.
void lightning_after_cast(shaman_spell_t* s, stats_t* stats, double chance)
{
  shaman_t* p = s->shaman();
  expiration_t::end_early(p->_expirations.maelstrom_weapon);
  if (p->_buffs.elemental_mastery == 1)
    p->_buffs.elemental_mastery = 2;
  if (s->result_is_hit())
    trigger_lightning_overload(s, stats, chance);
}

struct lightning_bolt_t : public shaman_spell_t
{
  int maelstrom = 0;  // "maelstrom": ready only at this many stacks
  int ss_wait = 0;    // "ss_wait": ready only under Nature Vulnerability
  stats_t* overload_record;
  double overload;
  bool tier8_4pc_dot;

  lightning_bolt_t(shaman_t* p, const std::string& options_str)
    : shaman_spell_t("lightning_bolt", p, SCHOOL_NATURE, TREE_ELEMENTAL)
  {
    const option_t options[] = {
      { "maelstrom", OPTION_INT, &maelstrom },
      { "ss_wait", OPTION_SWITCH, &ss_wait },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(lightning_bolt_ranks);

    const shaman_t::talents_t& t = p->talents;
    base_execute_time = at_least_0(2.5 - 0.1 * t.lightning_mastery);
    may_crit = true;
    base_cost_reduction += 0.02 * t.convection;
    if (p->tiers.tier7_2pc_elemental)
      base_cost_reduction += 0.05;
    base_multiplier *= 1.0 + 0.01 * t.concussion;
    if (p->tiers.tier6_4pc_elemental)
      base_multiplier *= 1.05;
    if (p->glyphs.lightning_bolt)
      base_multiplier *= 1.04;
    base_hit += 0.01 * t.elemental_precision;
    base_crit += 0.05 * t.call_of_thunder + 0.01 * t.tidal_mastery;
    direct_power_mod = 2.5 / 3.5 + 0.02 * t.shamanism;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.elemental_fury;
    if (p->relics.totem_of_hex)
      base_spell_power += 165;
    overload_record = overload_stats(p);
    overload = overload_chance(t.lightning_overload);
    tier8_4pc_dot = p->tiers.tier8_4pc_elemental == 1;
  }

  double execute_time() const override { return lightning_execute_time(this, true); }

  // Steps after the overload follow the bolt's own result; an overload
  // runs them for its own result inside its execution.
  void execute() override
  {
    shaman_spell_t::execute();
    lightning_after_cast(this, overload_record, overload);
    if (!result_is_hit() || result != RESULT_CRIT)
      return;
    shaman_t* p = shaman();
    if (p->tiers.tier5_4pc_elemental && p->rngs.tier5_4pc->roll(0.25))
      p->resource_gain(RESOURCE_MANA, 120, p->gains.tier5_4pc);
    if (tier8_4pc_dot)
      trigger_tier8_4pc_elemental(this);
  }

  bool ready() override
  {
    const shaman_t* p = shaman();
    return ready_and<shaman_spell_t>(maelstrom <= p->_buffs.maelstrom_weapon &&
                                     (!ss_wait || p->_buffs.nature_vulnerability > 0));
  }

  // the overload record starts each fight's gap measurement afresh too
  void reset() override
  {
    shaman_spell_t::reset();
    overload_record->reset(this);
  }
};

struct chain_lightning_t : public shaman_spell_t
{
  double lvb_cd = 0;  // "lvb_cd<": at most this much of Lava Burst's cooldown left, hasted
  int maelstrom = 0;
  stats_t* overload_record;
  double overload;

  chain_lightning_t(shaman_t* p, const std::string& options_str)
    : shaman_spell_t("chain_lightning", p, SCHOOL_NATURE, TREE_ELEMENTAL)
  {
    const option_t options[] = {
      { "lvb_cd<", OPTION_REAL, &lvb_cd },
      { "maelstrom", OPTION_INT, &maelstrom },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(chain_lightning_ranks);

    const shaman_t::talents_t& t = p->talents;
    base_execute_time = at_least_0(2.0 - 0.1 * t.lightning_mastery);
    cooldown = at_least_0(6.0 - util_t::talent_rank(t.storm_earth_and_fire, 3, 0.75, 1.5, 2.5));
    may_crit = true;
    direct_power_mod = 2.0 / 3.5;
    base_cost_reduction += 0.02 * t.convection;
    base_multiplier *= 1.0 + 0.01 * t.concussion;
    base_hit += 0.01 * t.elemental_precision;
    base_crit += 0.05 * t.call_of_thunder + 0.01 * t.tidal_mastery;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.elemental_fury;
    if (p->relics.totem_of_hex)
      base_spell_power += 165;
    overload_record = overload_stats(p);
    overload = overload_chance(t.lightning_overload) / 3;
  }

  double execute_time() const override { return lightning_execute_time(this, true); }

  // Only the one target is struck.
  void execute() override
  {
    shaman_spell_t::execute();
    lightning_after_cast(this, overload_record, overload);
  }

  // The own gates read only the shaman's state and haste.  With the common
  // test only reading they go first: "lvb_cd<" holds the spell back at most
  // tests, and the costs need not be asked then.
  bool ready() override
  {
    return ready_and<shaman_spell_t>([this] { return own_gates_pass(); });
  }

  bool own_gates_pass() const
  {
    const shaman_t* p = shaman();
    if (maelstrom > 0 && maelstrom > p->_buffs.maelstrom_weapon)
      return unready_until(INFINITY);
    // waits while Lava Burst comes back sooner than this many of its casts
    double wait = lvb_cd * haste();
    if (lvb_cd > 0 && p->_cooldowns.lava_burst - sim->current_time > wait)
      return unready_for(p->_cooldowns.lava_burst - sim->current_time - wait);
    return true;
  }

  void reset() override
  {
    shaman_spell_t::reset();
    overload_record->reset(this);
  }
};

// A sure crit while Flame Shock ticks, which it then consumes (unless the
// glyph of Flame Shock keeps it).
struct lava_burst_t : public shaman_spell_t
{
  int flame_shock = 0;         // "flame_shock": only on a ticking Flame Shock
  int max_ticks_consumed = 0;  // at most this many Flame Shock ticks lost; 0 no limit

  lava_burst_t(shaman_t* p, const std::string& options_str)
    : shaman_spell_t("lava_burst", p, SCHOOL_FIRE, TREE_ELEMENTAL)
  {
    const option_t options[] = {
      { "flame_shock", OPTION_SWITCH, &flame_shock },
      { "max_ticks_consumed", OPTION_INT, &max_ticks_consumed },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(lava_burst_ranks);

    const shaman_t::talents_t& t = p->talents;
    base_execute_time = at_least_0(2.0 - 0.1 * t.lightning_mastery);
    cooldown = 8;
    may_crit = true;
    direct_power_mod =
      (p->glyphs.lava ? 0.6714285714285714 : 0.5714285714285714) + 0.04 * t.shamanism;
    base_cost_reduction += 0.02 * t.convection;
    base_multiplier *= (1.0 + 0.01 * t.concussion) * (1.0 + 0.02 * t.call_of_flame);
    base_hit += 0.01 * t.elemental_precision;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.elemental_fury +
                                  util_t::talent_rank(t.lava_flows, 3, 0.06, 0.12, 0.24) +
                                  (p->tiers.tier7_4pc_elemental ? 0.1 : 0.0);
    if (p->relics.thunderfall_totem)
    {
      base_dd_min += 215;
      base_dd_max += 215;
    }
  }

  double execute_time() const override { return lightning_execute_time(this, false); }

  void player_buff() override
  {
    shaman_spell_t::player_buff();
    if (shaman()->active_flame_shock)
      player_crit += 1.0;
  }

  void execute() override
  {
    shaman_spell_t::execute();
    shaman_t* p = shaman();
    if (p->_buffs.elemental_mastery == 1)
      p->_buffs.elemental_mastery = 2;
    // the cancel also resets Flame Shock's own cooldown: it is ready again at once
    if (result_is_hit() && p->active_flame_shock && !p->glyphs.flame_shock)
      p->active_flame_shock->cancel();
    p->_cooldowns.lava_burst = cooldown_ready;
  }

  bool ready() override
  {
    if (!shaman_spell_t::ready())
      return false;
    if (!flame_shock)
      return true;
    const shaman_t* p = shaman();
    const action_t* fs = p->active_flame_shock;
    // too late for the Flame Shock stays too late until another one
    if (!fs)
      return unready_until(INFINITY);
    double lands = sim->current_time + execute_time();
    if (lands > fs->duration_ready)
      return unready_until(INFINITY);
    if (p->glyphs.flame_shock)
      return true;
    // 3 s is Flame Shock's tick time
    double consumed = fs->duration_ready - 3.0 * max_ticks_consumed;
    if (max_ticks_consumed > 0 && consumed > lands)
      return unready_for(consumed - lands);
    return true;
  }
};

// Only mana in this model: 8% of the maximum, below 92% mana.
struct thunderstorm_t : public shaman_spell_t
{
  explicit thunderstorm_t(shaman_t* p)
    : shaman_spell_t("thunderstorm", p, SCHOOL_NATURE, TREE_ELEMENTAL)
  {
    cooldown = p->glyphs.thunderstorm ? 38 : 45;
  }

  void execute() override
  {
    update_ready();
    shaman_t* p = shaman();
    p->resource_gain(RESOURCE_MANA, 0.08 * p->resource_max[RESOURCE_MANA], p->_gains.thunderstorm);
  }

  bool ready() override
  {
    const shaman_t* p = shaman();
    return ready_and<shaman_spell_t>(p->resource_current[RESOURCE_MANA] <
                                     0.92 * p->resource_max[RESOURCE_MANA]);
  }
};

// What the three damage shocks share: one cooldown group, the elemental
// talents, the glyph of Shocking's global cooldown.  Each shock parses its
// options first, so that "rank" picks its row, then calls init_shock.
struct shock_t : public shaman_spell_t
{
  shock_t(const char* n, shaman_t* p, int s) : shaman_spell_t(n, p, s, TREE_ELEMENTAL) {}

  void init_shock(const rank_t* ranks, double shock_cooldown)
  {
    init_rank(ranks);
    const shaman_t::talents_t& t = shaman()->talents;
    may_crit = true;
    cooldown_group = "shock";
    cooldown = at_least_0(shock_cooldown);
    base_hit += 0.01 * t.elemental_precision;
    base_cost_reduction +=
      0.02 * t.convection + 0.02 * t.mental_quickness + 0.45 * t.shamanistic_focus;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.elemental_fury;
    if (shaman()->glyphs.shocking)
      trigger_gcd = min_gcd = 0.5;
  }
};

double reverberation(const shaman_t* p)
{
  return 0.2 * p->talents.reverberation;
}

struct earth_shock_t : public shock_t
{
  int ss_wait = 0;

  earth_shock_t(shaman_t* p, const std::string& options_str)
    : shock_t("earth_shock", p, SCHOOL_NATURE)
  {
    const option_t options[] = {
      { "ss_wait", OPTION_SWITCH, &ss_wait },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_shock(earth_shock_ranks, 6.0 - reverberation(p));
    direct_power_mod = 0.41;
    base_multiplier *= 1.0 + 0.01 * p->talents.concussion;
  }

  bool ready() override
  {
    if (!shock_t::ready())
      return false;
    return state_gate(!ss_wait || shaman()->_buffs.nature_vulnerability > 0);
  }
};

struct flame_shock_t : public shock_t
{
  flame_shock_t(shaman_t* p, const std::string& options_str)
    : shock_t("flame_shock", p, SCHOOL_FIRE)
  {
    parse_options(nullptr, options_str);
    init_shock(flame_shock_ranks, 6.0 - reverberation(p) - p->talents.booming_echoes);
    const shaman_t::talents_t& t = p->talents;
    direct_power_mod = 0.215;
    tick_power_mod = 0.1;
    num_ticks = p->glyphs.flame_shock ? 6 : 4;
    base_tick_time = 3.0;
    tick_may_crit = p->tiers.tier8_2pc_elemental != 0;
    base_dd_multiplier *= 1.0 + 0.01 * t.concussion + 0.1 * t.booming_echoes;
    base_td_multiplier *= 1.0 + 0.01 * t.concussion + 0.2 * std::min(t.storm_earth_and_fire, 3);
    observer = &p->active_flame_shock;
  }
};

struct frost_shock_t : public shock_t
{
  frost_shock_t(shaman_t* p, const std::string& options_str)
    : shock_t("frost_shock", p, SCHOOL_FROST)
  {
    parse_options(nullptr, options_str);
    init_shock(frost_shock_ranks, 6.0 - reverberation(p) - p->talents.booming_echoes);
    direct_power_mod = 0.41;
    base_multiplier *= 1.0 + 0.01 * p->talents.concussion + 0.1 * p->talents.booming_echoes;
  }
};

// The interrupt: 1 point that always lands, while the target casts; it
// locks the damage shocks too.
struct wind_shock_t : public shaman_spell_t
{
  explicit wind_shock_t(shaman_t* p)
    : shaman_spell_t("wind_shock", p, SCHOOL_NATURE, TREE_ELEMENTAL)
  {
    cooldown_group = "shock";
    cooldown = at_least_0(6.0 - reverberation(p));
    trigger_gcd = 0;
    base_cost = 0.09 * p->resource_base[RESOURCE_MANA];
    base_dd_min = base_dd_max = 1;
    base_spell_power_multiplier = 0;
    may_miss = false;
    may_resist = false;
  }

  bool ready() override { return ready_and<shaman_spell_t>(sim->target->casting != 0); }
};

// ---------------------------------------------------------------------------
// Totems
// ---------------------------------------------------------------------------

const rank_t searing_totem_ranks[] = {
  { 80, 10, 90, 120, 0, 0.07 }, { 75, 9, 77, 103, 0, 0.07 }, { 71, 8, 68, 92, 0, 0.07 },
  { 69, 7, 56, 74, 0, 0.07 },   { 60, 6, 40, 54, 0, 0.09 },  { 0, 0, 0, 0, 0, 0 },
};

const rank_t magma_totem_ranks[] = {
  { 78, 7, 371, 371, 0, 0.27 }, { 73, 6, 314, 314, 0, 0.27 }, { 65, 5, 180, 180, 0, 0.27 },
  { 56, 4, 131, 131, 0, 0.27 }, { 0, 0, 0, 0, 0, 0 },
};

// Only its existence matters: the totem deals no damage and its cost is
// set apart.
const rank_t flametongue_totem_ranks[] = {
  { 80, 8, 0, 0, 144, 0.11 }, { 76, 7, 0, 0, 122, 0.11 }, { 72, 6, 0, 0, 106, 0.11 },
  { 67, 5, 12, 12, 73, 325 }, { 58, 4, 15, 15, 62, 275 }, { 0, 0, 0, 0, 0, 0 },
};

// What every totem shares: a 1 s global cooldown once the fight has begun
// (none before the player's first harmful action, so a fight can open with
// several totems at once), the totem talents' cost reduction, and the group
// of its element.  No totem runs the spell model's execution.
struct totem_t : public shaman_spell_t
{
  totem_t(const char* n, shaman_t* p, int s, int t, const char* element)
    : shaman_spell_t(n, p, s, t)
  {
    trigger_gcd = 1.0;
    base_cost_reduction += 0.05 * p->talents.totemic_focus + 0.02 * p->talents.mental_quickness;
    duration_group = element;
  }

  double gcd() const override { return player->in_combat ? shaman_spell_t::gcd() : 0; }

  // Starts the ticks afresh: a recast ends the running ones first, and the
  // cast always counts as landed for the element's lock.
  void start_ticks()
  {
    if (ticking)
      cancel();
    result = RESULT_NONE;
    current_tick = 0;
    added_ticks = 0;
    schedule_tick();
  }
};

// A totem that burns the target at every tick, each tick rolled on its own
// with the player's values taken when the totem went down.
struct fire_totem_t : public totem_t
{
  fire_totem_t(const char* n, shaman_t* p, const rank_t* ranks, int ticks, double tick_time,
               double power_mod, const std::string& options_str)
    : totem_t(n, p, SCHOOL_FIRE, TREE_ELEMENTAL, "fire_totem")
  {
    parse_options(nullptr, options_str);
    init_rank(ranks);
    const shaman_t::talents_t& t = p->talents;
    num_ticks = ticks;
    base_tick_time = tick_time;
    direct_power_mod = power_mod;
    may_crit = true;
    base_multiplier *= 1.0 + 0.05 * t.call_of_flame;
    base_hit += 0.01 * t.elemental_precision;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.elemental_fury;
  }

  void execute() override
  {
    log_performs();
    consume_resource();
    player_buff();
    start_ticks();
    update_ready();
    direct_dmg = 0;
    update_stats(DMG_DIRECT);
  }

  void tick() override
  {
    if (sim->debug)
      log_t::output(sim, "%s ticks (%d of %d)", name(), current_tick, num_ticks);
    may_resist = false;
    target_debuff(DMG_DIRECT);
    calculate_result();
    may_resist = true;
    tick_dmg = 0;
    if (result_is_hit())
    {
      calculate_direct_damage();
      if (direct_dmg > 0)
      {
        tick_dmg = direct_dmg;
        assess_damage(tick_dmg, DMG_OVER_TIME);
      }
    }
    else if (sim->log)
    {
      log_t::output(sim, "%s avoids %s (%s)", sim->target->name.c_str(), name(),
                    util_t::result_type_string(result));
    }
    update_stats(DMG_OVER_TIME);
  }
};

struct searing_totem_t : public fire_totem_t
{
  searing_totem_t(shaman_t* p, const std::string& options_str)
    : fire_totem_t("searing_totem", p, searing_totem_ranks, 24, 2.5, 1.0 / 6, options_str)
  {
  }
};

struct magma_totem_t : public fire_totem_t
{
  magma_totem_t(shaman_t* p, const std::string& options_str)
    : fire_totem_t("magma_totem", p, magma_totem_ranks, 10, 2.0, 0.1, options_str)
  {
  }
};

// The buff totems' common casting: pay, start the cooldown, then the totem's
// own work.
struct raid_totem_t : public totem_t
{
  double bonus = 0;  // what the totem gives

  raid_totem_t(const char* n, shaman_t* p, int s, int t, const char* element)
    : totem_t(n, p, s, t, element)
  {
  }

  void cast()
  {
    log_performs();
    consume_resource();
    update_ready();
  }
};

// Ends a raid totem's buff on every player it still holds, down to what the
// raid switch gives.
template <typename V>
void expire_raid_buff(sim_t* sim, V B::*buff, const char* aura, double at_most)
{
  for_every_player(sim, [=](player_t* q) {
    if (q->buffs.*buff <= at_most)
    {
      q->aura_loss(aura);
      q->buffs.*buff = q->raid_buff_floor(buff);
    }
  });
}

constexpr double TOTEM_DURATION = 300;
constexpr double EVERY_VALUE = 1e300;  // an expiration that ends the buff whatever its value

// Spell power for the raid and 3% crit against the target.  With the glyph
// the shaman gains a further 30% of the totem's spell power, the only part
// it casts while the raid's own Totem of Wrath is up.
struct totem_of_wrath_t : public raid_totem_t
{
  totem_of_wrath_t(shaman_t* p, const std::string& options_str)
    : raid_totem_t("totem_of_wrath", p, SCHOOL_NATURE, TREE_ELEMENTAL, "fire_totem")
  {
    parse_options(nullptr, options_str);
    base_cost = 400;
    bonus = util_t::ability_rank(p->level, 280.0, 80, 140.0, 70, 120.0, 0);
  }

  bool ready() override
  {
    if (!raid_totem_t::ready())
      return false;
    const shaman_t* p = shaman();
    if (p->buffs.totem_of_wrath == 0)
      return true;
    return state_gate(p->glyphs.totem_of_wrath && p->_buffs.totem_of_wrath_glyph == 0);
  }

  void execute() override
  {
    cast();
    shaman_t* p = shaman();
    if (p->buffs.totem_of_wrath == 0)
    {
      sim->target->debuffs.totem_of_wrath++;
      sim->raise_raid_buff(&B::totem_of_wrath, bonus, "Totem of Wrath");
      new (sim)
        expiration_t(sim, p, "Totem of Wrath Expiration", TOTEM_DURATION, [](expiration_t& e) {
          e.sim->target->debuffs.totem_of_wrath--;
          expire_raid_buff(e.sim, &B::totem_of_wrath, "Totem of Wrath", EVERY_VALUE);
        });
    }
    if (p->glyphs.totem_of_wrath)
    {
      p->aura_gain("Totem of Wrath Glyph");
      p->_buffs.totem_of_wrath_glyph = 0.3 * bonus;
      new (sim) expiration_t(sim, p, "Totem of Wrath Glyph Expiration", TOTEM_DURATION,
                             [](expiration_t& e) {
                               shaman_t* s = shaman_of(e.player);
                               s->aura_loss("Totem of Wrath Glyph");
                               s->_buffs.totem_of_wrath_glyph = 0;
                             });
    }
  }
};

// Spell power for the raid; it does not stack with Totem of Wrath.
struct flametongue_totem_t : public raid_totem_t
{
  flametongue_totem_t(shaman_t* p, const std::string& options_str)
    : raid_totem_t("flametongue_totem", p, SCHOOL_FIRE, TREE_ENHANCEMENT, "fire_totem")
  {
    parse_options(nullptr, options_str);
    init_rank(flametongue_totem_ranks);
    base_dd_min = base_dd_max = 0;
    base_td_init = 0;
    base_cost = 0.11 * p->resource_base[RESOURCE_MANA];
    bonus = util_t::ability_rank(p->level, 144.0, 80, 122.0, 76, 106.0, 72, 73.0, 67, 62.0, 0) *
            (1.0 + 0.05 * p->talents.enhancing_totems);
  }

  bool ready() override
  {
    return ready_and<shaman_spell_t>(shaman()->buffs.flametongue_totem == 0);
  }

  void execute() override
  {
    cast();
    sim->raise_raid_buff(&B::flametongue_totem, bonus, "Flametongue Totem");
    new (sim) expiration_t(
      sim, player, "Flametongue Totem Expiration", TOTEM_DURATION, [](expiration_t& e) {
        expire_raid_buff(e.sim, &B::flametongue_totem, "Flametongue Totem", EVERY_VALUE);
      });
  }
};

// Melee haste for the raid; its end takes back only what is not above it.
struct windfury_totem_t : public raid_totem_t
{
  windfury_totem_t(shaman_t* p, const std::string& options_str)
    : raid_totem_t("windfury_totem", p, SCHOOL_NATURE, TREE_ENHANCEMENT, "air_totem")
  {
    parse_options(nullptr, options_str);
    base_cost = 275;
    bonus = 0.16 + 0.02 * p->talents.improved_windfury_totem;
  }

  bool ready() override
  {
    return ready_and<shaman_spell_t>(bonus > shaman()->buffs.windfury_totem);
  }

  void execute() override
  {
    cast();
    sim->raise_raid_buff(&B::windfury_totem, bonus, "Windfury Totem");
    new (sim) expiration_t(
      sim, player, "Windfury Totem Expiration", TOTEM_DURATION,
      [](expiration_t& e) {
        expire_raid_buff(e.sim, &B::windfury_totem, "Windfury Totem", e.amount);
      },
      nullptr, bonus);
  }
};

// Spell haste for the raid.
struct wrath_of_air_totem_t : public raid_totem_t
{
  wrath_of_air_totem_t(shaman_t* p, const std::string& options_str)
    : raid_totem_t("wrath_of_air_totem", p, SCHOOL_NATURE, TREE_ENHANCEMENT, "air_totem")
  {
    parse_options(nullptr, options_str);
    base_cost = 320;
  }

  bool ready() override { return ready_and<shaman_spell_t>(shaman()->buffs.wrath_of_air == 0); }

  void execute() override
  {
    cast();
    sim->raise_raid_buff(&B::wrath_of_air, 1, "Wrath of Air Totem");
    new (sim) expiration_t(
      sim, player, "Wrath of Air Totem Expiration", TOTEM_DURATION, [](expiration_t& e) {
        expire_raid_buff(e.sim, &B::wrath_of_air, "Wrath of Air Totem", EVERY_VALUE);
      });
  }
};

// Strength and agility for the raid; its end takes back only what is not
// above it.
struct strength_of_earth_totem_t : public raid_totem_t
{
  explicit strength_of_earth_totem_t(shaman_t* p)
    : raid_totem_t("strength_of_earth_totem", p, SCHOOL_NATURE, TREE_ENHANCEMENT, "earth_totem")
  {
    base_cost = p->level >= 65 ? 300 : 275;
    bonus = util_t::ability_rank(p->level, 155.0, 80, 115.0, 75, 86.0, 65, 77.0, 0) *
            (1.0 + 0.05 * p->talents.enhancing_totems);
  }

  bool ready() override
  {
    return ready_and<shaman_spell_t>(bonus > shaman()->buffs.strength_of_earth);
  }

  void execute() override
  {
    cast();
    sim->raise_raid_buff(&B::strength_of_earth, bonus, "Strength of Earth Totem");
    new (sim) expiration_t(
      sim, player, "Strength of Earth Totem Expiration", TOTEM_DURATION,
      [](expiration_t& e) {
        expire_raid_buff(e.sim, &B::strength_of_earth, "Strength of Earth Totem", e.amount);
      },
      nullptr, bonus);
  }
};

// Mana regeneration for the raid until the fight ends.
struct mana_spring_totem_t : public raid_totem_t
{
  mana_spring_totem_t(shaman_t* p, const std::string& options_str)
    : raid_totem_t("mana_spring_totem", p, SCHOOL_NATURE, TREE_RESTORATION, "water_totem")
  {
    parse_options(nullptr, options_str);
    harmful = false;
    base_cost = 120;
    bonus = util_t::ability_rank(p->level, 91.0, 80, 82.0, 76, 73.0, 71, 41.0, 65, 31.0, 0) *
            (1.0 + util_t::talent_rank(p->talents.restorative_totems, 3, 0.07, 0.12, 0.2));
  }

  bool ready() override { return ready_and<raid_totem_t>(shaman()->buffs.mana_spring < bonus); }

  void execute() override
  {
    log_performs();
    consume_resource();
    sim->raise_raid_buff(&B::mana_spring, bonus, nullptr);
    update_ready();
  }
};

// 6% of maximum mana (7% with the glyph) to every member of the shaman's
// party, four times 3 s apart, below 75% mana.
struct mana_tide_totem_t : public totem_t
{
  mana_tide_totem_t(shaman_t* p, const std::string& options_str)
    : totem_t("mana_tide_totem", p, SCHOOL_NATURE, TREE_RESTORATION, "water_totem")
  {
    parse_options(nullptr, options_str);
    harmful = false;
    base_cost = 320;
    cooldown = 300;
    num_ticks = 4;
    base_tick_time = 3.0;
  }

  bool ready() override
  {
    const shaman_t* p = shaman();
    return totem_t::ready() &&
           state_gate(p->resource_current[RESOURCE_MANA] < 0.75 * p->resource_max[RESOURCE_MANA]);
  }

  void execute() override
  {
    log_performs();
    consume_resource();
    start_ticks();
    update_ready();
  }

  void tick() override
  {
    if (sim->debug)
      log_t::output(sim, "%s ticks (%d of %d)", name(), current_tick, num_ticks);
    double share = shaman()->glyphs.mana_tide ? 0.07 : 0.06;
    int party = player->party;
    for_every_player(sim, [share, party](player_t* q) {
      if (q->party == party)
        q->resource_gain(RESOURCE_MANA, share * q->resource_max[RESOURCE_MANA], q->gains.mana_tide);
    });
  }
};

// ---------------------------------------------------------------------------
// The attack base and the melee procs
// ---------------------------------------------------------------------------

const effect_t maelstrom_weapon_effect = { "Maelstrom Weapon Expiration", 30, [](expiration_t& e) {
                                            shaman_t* p = shaman_of(e.player);
                                            p->aura_loss("Maelstrom Weapon");
                                            p->_buffs.maelstrom_weapon = 0;
                                          } };

const effect_t nature_vulnerability_effect = { "Nature Vulnerability Expiration", 12,
                                               [](expiration_t& e) {
                                                 shaman_t* p = shaman_of(e.player);
                                                 p->aura_loss("Nature Vulnerability");
                                                 p->_buffs.nature_vulnerability = 0;
                                                 p->_buffs.nature_vulnerability_charges = 0;
                                               } };

const effect_t indomitability_effect = { "Indomitability Expiration", 10, [](expiration_t& e) {
                                          shaman_of(e.player)->_buffs.totem_of_indomitability = 0;
                                        } };

// Raid-wide: it ends the shaman's Unleashed Rage on everyone, down to what
// the raid switch gives.
const effect_t unleashed_rage_effect = { "Unleashed Rage Expiration", 10, [](expiration_t& e) {
                                          for_every_player(e.sim, [](player_t* q) {
                                            int floor = q->raid_buff_floor(&B::unleashed_rage);
                                            if (q->buffs.unleashed_rage > floor)
                                            {
                                              q->buffs.unleashed_rage = floor;
                                              q->aura_loss("Unleashed Rage");
                                            }
                                          });
                                        } };

constexpr double TOTEM_OF_DUELING_HASTE = 60;
constexpr double TOTEM_OF_DUELING_DURATION = 6;

void trigger_unleashed_rage(shaman_attack_t* a);
void trigger_flametongue_weapon(shaman_attack_t* a);
void trigger_windfury_weapon(shaman_attack_t* a);
void stack_maelstrom_weapon(shaman_attack_t* a);

// What every shaman melee ability shares: the melee talents, Elemental
// Devastation's crit, and after every landed attack, in this order,
// Unleashed Rage and Flurry on a crit, Shamanistic Rage's mana, the
// Flametongue and Windfury imbues and Maelstrom Weapon; after its damage a
// chance of a Static Shock discharge.
struct shaman_attack_t : public attack_t
{
  shaman_attack_t(const std::string& n, player_t* p, int s, int t, bool sp)
    : attack_t(n, p, RESOURCE_MANA, s, t, sp)
  {
    const shaman_t* sh = shaman_of(p);
    base_dd_min = base_dd_max = 1;
    base_multiplier *= 1.0 + sh->talents.weapon_mastery * 0.1 / 3;
    base_crit += 0.01 * sh->talents.thundering_strikes;
    if (p->dual_wield())
      base_hit += 0.02 * sh->talents.dual_wield_specialization;
  }

  // the constructor checked that the player is a shaman
  shaman_t* shaman() const { return static_cast<shaman_t*>(player); }

  // The strikes are instant; their gates read the shaman's state.
  bool ready_reads_only() const override { return true; }

  void consume_resource() override
  {
    if (pays_nothing(this))
      resource_consumed = 0;
    else
      attack_t::consume_resource();
  }

  void player_buff() override
  {
    attack_t::player_buff();
    shaman_t* p = shaman();
    if (p->_buffs.elemental_devastation)
      player_crit += 0.03 * p->talents.elemental_devastation;
    sample(p->_uptimes.elemental_devastation, p->_buffs.elemental_devastation != 0);
    sample(p->_uptimes.unleashed_rage, p->buffs.unleashed_rage != 0);
  }

  void execute() override
  {
    attack_t::execute();
    if (!result_is_hit())
      return;
    shaman_t* p = shaman();
    if (result == RESULT_CRIT)
    {
      if (!proc && p->talents.unleashed_rage)
        trigger_unleashed_rage(this);
      if (p->talents.flurry)
      {
        if (p->_buffs.flurry == 0)
          p->aura_gain("Flurry");
        p->_buffs.flurry = 3;
      }
    }
    if (p->_buffs.shamanistic_rage)
      p->resource_gain(RESOURCE_MANA, player_attack_power * (sim->patch_3_2_0 ? 0.15 : 0.30),
                       p->_gains.shamanistic_rage);
    if (weapon && weapon->buff_type == FLAMETONGUE)
      trigger_flametongue_weapon(this);
    // no roll at all while the internal cooldown runs
    if (weapon && weapon->buff_type == WINDFURY &&
        sim->current_time >= p->_cooldowns.windfury_weapon &&
        p->_rngs.windfury_weapon->roll(p->glyphs.windfury_weapon ? 0.22 : 0.20))
      trigger_windfury_weapon(this);
    if (p->talents.maelstrom_weapon)
      stack_maelstrom_weapon(this);
  }

  void assess_damage(double amount, int dmg_type) override
  {
    attack_t::assess_damage(amount, dmg_type);
    shaman_t* p = shaman();
    if (num_ticks != 0 || p->_buffs.lightning_charges <= 0 ||
        !p->_rngs.static_shock->roll(0.02 * p->talents.static_shock))
      return;
    p->_buffs.lightning_charges--;
    if (sim->log)
      log_t::output(sim, "%s discharges Static Shock (%d Lightning Shield charges left)", p->name(),
                    p->_buffs.lightning_charges);
    action_t* charge = p->active_lightning_charge;
    charge->execute();
    if (p->_buffs.lightning_charges == 0)
      charge->cancel();
  }
};

// The two extra attacks of a Windfury proc, with the imbue's attack power.
struct windfury_weapon_attack_t : public shaman_attack_t
{
  explicit windfury_weapon_attack_t(shaman_t* p)
    : shaman_attack_t("windfury", p, SCHOOL_PHYSICAL, TREE_NONE, true)
  {
    trigger_gcd = 0;
    may_crit = true;
    background = true;
    base_multiplier *= 1.0 + 0.133333 * p->talents.elemental_weapons;
  }

  void player_buff() override
  {
    shaman_attack_t::player_buff();
    player_attack_power += weapon->buff_bonus;
  }
};

// The fire damage of a Flametongue-imbued weapon's every landed attack.
struct flametongue_weapon_spell_t : public shaman_spell_t
{
  // damage per second of the weapon's speed, by the shaman's level
  double per_second;

  explicit flametongue_weapon_spell_t(shaman_t* p)
    : shaman_spell_t("flametongue", p, SCHOOL_FIRE, TREE_ENHANCEMENT),
      per_second(util_t::ability_rank(p->level, 70.0, 80, 70.0, 77, 60.0, 72, 35.0, 65, 30.0, 0))
  {
    background = true;
    proc = true;
    may_crit = true;
    trigger_gcd = 0;
    direct_power_mod = 0.1;
    base_hit += 0.01 * p->talents.elemental_precision;
  }
};

// A crit gives every awake player Unleashed Rage's attack power percent for
// 10 s, unless the shaman already holds a larger one.
void trigger_unleashed_rage(shaman_attack_t* a)
{
  shaman_t* p = a->shaman();
  sim_t* sim = a->sim;
  int value = p->unleashed_rage_value;
  if (p->buffs.unleashed_rage > value)
    return;
  // the raid switch's floor is the simulation's, the same for every player
  int floor = p->raid_buff_floor(&B::unleashed_rage);
  for_every_player(sim, [value, floor](player_t* q) {
    if (q->sleeping)
      return;
    if (q->buffs.unleashed_rage <= floor)
      q->aura_gain("Unleashed Rage");
    q->buffs.unleashed_rage = std::max(value, floor);
  });
  if (!unleashed_rage_effect.refresh(sim->expirations.unleashed_rage))
    unleashed_rage_effect.post(sim, nullptr, sim->expirations.unleashed_rage);
}

// Fire damage by the weapon's speed, no roll and no cooldown.
void trigger_flametongue_weapon(shaman_attack_t* a)
{
  shaman_t* p = a->shaman();
  if (!p->active_flametongue_weapon)
  {
    p->active_flametongue_weapon = new flametongue_weapon_spell_t(p);
    p->active_flametongue_weapon->reset();
  }
  auto* ft = static_cast<flametongue_weapon_spell_t*>(p->active_flametongue_weapon);
  ft->base_dd_min = ft->base_dd_max = ft->per_second * a->weapon->swing_time;
  ft->execute();
}

// Two extra attacks with the same weapon; the 3 s internal cooldown starts
// first, so neither of them can proc again.
void trigger_windfury_weapon(shaman_attack_t* a)
{
  shaman_t* p = a->shaman();
  if (!p->active_windfury_weapon)
  {
    p->active_windfury_weapon = new windfury_weapon_attack_t(p);
    p->active_windfury_weapon->reset();
  }
  p->_cooldowns.windfury_weapon = a->sim->current_time + 3;
  action_t* wf = p->active_windfury_weapon;
  wf->weapon = a->weapon;
  p->_procs.windfury->occur();
  if (a->sim->log)
    log_t::output(a->sim, "%s procs Windfury", p->name());
  wf->execute();
  wf->execute();
}

// A chance per landed attack by the weapon's speed (2 procs a minute per
// rank) of a stack, up to five, for 30 s.
void stack_maelstrom_weapon(shaman_attack_t* a)
{
  shaman_t* p = a->shaman();
  double chance = a->weapon->proc_chance_on_swing(2.0 * p->talents.maelstrom_weapon);
  if (p->tiers.tier8_4pc_enhancement)
    chance *= 1.2;
  if (!p->_rngs.maelstrom_weapon->roll(chance))
    return;
  if (p->_buffs.maelstrom_weapon <= 4)
  {
    p->_buffs.maelstrom_weapon++;
    if (a->sim->log)
      log_t::output(a->sim, "%s gains Maelstrom Weapon %d", p->name(), p->_buffs.maelstrom_weapon);
  }
  if (maelstrom_weapon_effect.refresh(p->_expirations.maelstrom_weapon))
    return;
  p->aura_gain("Maelstrom Weapon");
  maelstrom_weapon_effect.post(a->sim, p, p->_expirations.maelstrom_weapon);
}

// Four charges of nature damage taken 20% higher (28% with the glyph) for 12 s.
void trigger_nature_vulnerability(shaman_attack_t* a)
{
  shaman_t* p = a->shaman();
  p->_buffs.nature_vulnerability_charges = 4;
  if (nature_vulnerability_effect.refresh(p->_expirations.nature_vulnerability))
    return;
  p->aura_gain("Nature Vulnerability");
  p->_buffs.nature_vulnerability = p->glyphs.stormstrike ? 28 : 20;
  nature_vulnerability_effect.post(a->sim, p, p->_expirations.nature_vulnerability);
}

// Haste rating for 6 s.  Its only caller's cooldown is longer, so two never
// overlap and nothing holds the end.
void trigger_totem_of_dueling(shaman_attack_t* a)
{
  assert(a->cooldown > TOTEM_OF_DUELING_DURATION);
  shaman_t* p = a->shaman();
  p->aura_gain("Totem of Dueling");
  p->haste_rating += TOTEM_OF_DUELING_HASTE;
  p->recalculate_haste();
  new (a->sim) expiration_t(a->sim, p, "Totem of Dueling Expiration", TOTEM_OF_DUELING_DURATION,
                            [](expiration_t& e) {
                              e.player->aura_loss("Totem of Dueling");
                              e.player->haste_rating -= TOTEM_OF_DUELING_HASTE;
                              e.player->recalculate_haste();
                            });
}

// 120 attack power for 10 s.
void trigger_totem_of_indomitability(shaman_attack_t* a)
{
  shaman_t* p = a->shaman();
  if (indomitability_effect.refresh(p->_expirations.totem_of_indomitability))
    return;
  p->_buffs.totem_of_indomitability = 1;
  indomitability_effect.post(a->sim, p, p->_expirations.totem_of_indomitability);
}

// ---------------------------------------------------------------------------
// Melee swings, strikes and weapon imbues
// ---------------------------------------------------------------------------

// The white swing of one hand.  Flurry's charges haste it, one charge spent
// whenever a swing of either hand is scheduled.
struct melee_t : public shaman_attack_t
{
  melee_t(const char* n, shaman_t* p, weapon_t* w)
    : shaman_attack_t(n, p, SCHOOL_PHYSICAL, TREE_NONE, false)
  {
    init_white_swing(this, w);
    base_cost = 0;
  }

  double execute_time() const override
  {
    double t = shaman_attack_t::execute_time();
    const shaman_t* p = shaman();
    if (p->_buffs.flurry > 0)
      t *= 1.0 / (1.0 + 0.05 * (p->talents.flurry + p->tiers.tier7_4pc_enhancement));
    sample(p->_uptimes.flurry, p->_buffs.flurry > 0);
    return t;
  }

  void schedule_execute() override
  {
    shaman_attack_t::schedule_execute();
    shaman_t* p = shaman();
    if (p->_buffs.flurry > 0 && --p->_buffs.flurry == 0)
      p->aura_loss("Flurry");
  }
};

// The off hand's swing needs Dual Wield.
action_t* make_swing(player_t* p, const char* name, weapon_t* w)
{
  shaman_t* s = shaman_of(p);
  if (w == &s->off_hand_weapon && !s->talents.dual_wield)
    quit_missing_talent(s, "auto_attack", "dual_wield");
  return new melee_t(name, s, w);
}

action_t* make_auto_attack(shaman_t* p, const std::string&)
{
  return new auto_attack_t(p, &p->main_hand_attack, &p->off_hand_attack, make_swing);
}

// A strike with each weapon, the off hand's only after the main hand's
// lands; a landed strike opens Nature Vulnerability.
struct stormstrike_t : public shaman_attack_t
{
  stormstrike_t(shaman_t* p, const std::string&)
    : shaman_attack_t("stormstrike", p, SCHOOL_PHYSICAL, TREE_ENHANCEMENT, true)
  {
    weapon = &p->main_hand_weapon;
    require_weapon();
    cooldown = 8;
    base_cost = 0.08 * p->resource_base[RESOURCE_MANA];
    may_crit = true;
    if (p->tiers.tier8_2pc_enhancement)
      base_multiplier *= 1.2;
    if (p->relics.totem_of_the_dancing_flame)
    {
      base_dd_min += 155;
      base_dd_max += 155;
    }
  }

  // paid once, for both strikes
  void consume_resource() override {}

  void execute() override
  {
    attack_t::consume_resource();
    update_ready();
    shaman_t* p = shaman();
    weapon = &p->main_hand_weapon;
    shaman_attack_t::execute();
    if (result_is_hit())
    {
      trigger_nature_vulnerability(this);
      if (p->off_hand_weapon.type != WEAPON_NONE)
      {
        weapon = &p->off_hand_weapon;
        shaman_attack_t::execute();
        weapon = &p->main_hand_weapon;
      }
    }
    if (p->_rngs.improved_stormstrike->roll(0.5 * p->talents.improved_stormstrike))
      p->resource_gain(RESOURCE_MANA, 0.2 * p->resource_base[RESOURCE_MANA],
                       p->_gains.improved_stormstrike);
    if (p->relics.totem_of_dueling)
      trigger_totem_of_dueling(this);
  }
};

// A strike with the off hand, harder with a Flametongue imbue on it.
struct lava_lash_t : public shaman_attack_t
{
  lava_lash_t(shaman_t* p, const std::string&)
    : shaman_attack_t("lava_lash", p, SCHOOL_FIRE, TREE_ENHANCEMENT, true)
  {
    weapon = &p->off_hand_weapon;
    require_weapon();
    cooldown = 6;
    base_cost = 0.04 * p->resource_base[RESOURCE_MANA];
    may_crit = true;
    if (p->tiers.tier8_2pc_enhancement)
      base_multiplier *= 1.2;
  }

  void player_buff() override
  {
    shaman_attack_t::player_buff();
    if (weapon->buff_type == FLAMETONGUE)
      player_multiplier *= 1.25 + 0.1 * shaman()->glyphs.lava_lash;
  }

  void execute() override
  {
    shaman_attack_t::execute();
    if (shaman()->relics.totem_of_indomitability)
      trigger_totem_of_indomitability(this);
  }
};

// An imbue on one hand or both ("weapon" main, off or both; both when
// empty), put on at the start of every fight.  A hand that holds no weapon
// takes none.
struct imbue_t : public shaman_spell_t
{
  int kind;
  double bonus = 0;
  int main_hand = 1, off_hand = 1;

  imbue_t(const char* n, shaman_t* p, int s, int k, const std::string& options_str)
    : shaman_spell_t(n, p, s, TREE_ENHANCEMENT), kind(k)
  {
    std::string hands;
    const option_t options[] = {
      { "weapon", OPTION_STRING, &hands },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    constexpr int MAIN = 1, OFF = 2;
    static constexpr option_name_t choices[] = {
      { "", MAIN | OFF }, { "main", MAIN }, { "off", OFF }, { "both", MAIN | OFF }
    };
    int taken = option_value("weapon", hands, choices);
    main_hand = (taken & MAIN) != 0;
    off_hand = (taken & OFF) != 0;
    trigger_gcd = 0;
  }

  // A hand with a weapon takes each imbue once per fight (see takes_buff).
  bool takes(int hand, const weapon_t& w) const
  {
    return hand && w.type != WEAPON_NONE && w.takes_buff(kind);
  }

  bool ready() override
  {
    const shaman_t* p = shaman();
    return state_gate(takes(main_hand, p->main_hand_weapon) || takes(off_hand, p->off_hand_weapon));
  }

  void execute() override
  {
    log_performs();
    shaman_t* p = shaman();
    for (auto [hand, w] : { std::pair<int, weapon_t*> { main_hand, &p->main_hand_weapon },
                            std::pair<int, weapon_t*> { off_hand, &p->off_hand_weapon } })
      if (takes(hand, *w))
        p->put_weapon_buff(*w, kind, bonus);
  }
};

// Attack power for the two extra attacks of a Windfury proc.
struct windfury_weapon_t : public imbue_t
{
  windfury_weapon_t(shaman_t* p, const std::string& options_str)
    : imbue_t("windfury_weapon", p, SCHOOL_NATURE, WINDFURY, options_str)
  {
    bonus = util_t::ability_rank(p->level, 1250.0, 80, 1090.0, 76, 835.0, 71, 445.0, 0);
  }
};

// Spell power per imbued weapon, and fire damage on every landed attack.
struct flametongue_weapon_t : public imbue_t
{
  flametongue_weapon_t(shaman_t* p, const std::string& options_str)
    : imbue_t("flametongue_weapon", p, SCHOOL_FIRE, FLAMETONGUE, options_str)
  {
    bonus = util_t::ability_rank(p->level, 211.0, 80, 186.0, 77, 157.0, 72, 96.0, 65, 45.0, 0) *
            (1.0 + 0.1 * p->talents.elemental_weapons);
  }
};

// ---------------------------------------------------------------------------
// Cooldowns and shields
// ---------------------------------------------------------------------------

const rank_t lightning_shield_ranks[] = {
  { 80, 7, 380, 380, 0, 0 }, { 75, 6, 325, 325, 0, 0 }, { 70, 5, 287, 287, 0, 0 },
  { 63, 4, 232, 232, 0, 0 }, { 56, 3, 198, 198, 0, 0 }, { 0, 0, 0, 0, 0, 0 },
};

// The cost column is the mana per 5 s the shield gives.
const rank_t water_shield_ranks[] = {
  { 76, 9, 0, 0, 0, 100 }, { 69, 8, 0, 0, 0, 50 }, { 62, 7, 0, 0, 0, 43 },
  { 55, 6, 0, 0, 0, 38 },  { 0, 0, 0, 0, 0, 0 },
};

constexpr double BLOODLUST_DURATION = 40, BLOODLUST_LOCKOUT = 600;

// 30% haste for every awake player not locked out, for 40 s; each receiver
// is locked out for 600 s.
struct bloodlust_t : public shaman_spell_t
{
  bloodlust_t(shaman_t* p, const std::string& options_str)
    : shaman_spell_t("bloodlust", p, SCHOOL_NATURE, TREE_ENHANCEMENT)
  {
    const option_t options[] = {
      { "target_pct", OPTION_DEPRECATED, (void*)"health_percentage<" },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    harmful = false;
    cooldown = 300;
    base_cost = 0.26 * p->resource_base[RESOURCE_MANA];
    base_cost_reduction += 0.02 * p->talents.mental_quickness;
    ttd_above = std::nextafter(max_time_to_die, INFINITY);
  }

  // the bound of the common "time_to_die<=" test, taken once
  double ttd_above;

  // A Bloodlust already up or its lockout hold it back, and a list holds it
  // back for the fight's end with "time_to_die<=", so that gate of the
  // common test fails at nearly every test: all three answer first where
  // they may, without the cost.
  bool ready() override
  {
    return ready_and<shaman_spell_t>([this] {
      if (player->buffs.bloodlust)
        return unready_until(INFINITY);
      if (sim->current_time < player->cooldowns.bloodlust)
        return unready_until(player->cooldowns.bloodlust);
      return max_time_to_die <= 0 || sim->target->time_to_die_below(ttd_above) ||
             unready_until(sim->target->time_to_die_reaches(max_time_to_die) - 1e-6);
    });
  }

  void execute() override
  {
    log_performs();
    consume_resource();
    update_ready();
    double now = sim->current_time;
    for_every_player(sim, [now](player_t* q) {
      if (q->sleeping || q->cooldowns.bloodlust > now)
        return;
      q->aura_gain("Bloodlust");
      q->buffs.bloodlust = 1;
      q->cooldowns.bloodlust = now + BLOODLUST_LOCKOUT;
    });
    // it ends Bloodlust on everyone, whoever gave it
    new (sim)
      expiration_t(sim, player, "Bloodlust Expiration", BLOODLUST_DURATION, [](expiration_t& e) {
        for_every_player(e.sim, [](player_t* q) {
          if (q->buffs.bloodlust > 0)
          {
            q->aura_loss("Bloodlust");
            q->buffs.bloodlust = 0;
          }
        });
      });
  }
};

// 15% spell crit for 15 s, and the next nuke instant.
struct elemental_mastery_t : public shaman_spell_t
{
  explicit elemental_mastery_t(shaman_t* p)
    : shaman_spell_t("elemental_mastery", p, SCHOOL_NATURE, TREE_ELEMENTAL)
  {
    cooldown = p->glyphs.elemental_mastery ? 150 : 180;
    trigger_gcd = 0;
  }

  void execute() override
  {
    log_performs();
    update_ready();
    shaman_t* p = shaman();
    p->aura_gain("Elemental Mastery");
    p->_buffs.elemental_mastery = 1;
    new (sim) expiration_t(sim, p, "Elemental Mastery Expiration", 15, [](expiration_t& e) {
      shaman_t* s = shaman_of(e.player);
      s->aura_loss("Elemental Mastery");
      s->_buffs.elemental_mastery = 0;
    });
  }
};

// The next spell with a cast time is instant.  Its option text, when given,
// names the cooldown and duration group it shares.
struct shamans_swiftness_t : public shaman_spell_t
{
  shamans_swiftness_t(shaman_t* p, const std::string& options_str)
    : shaman_spell_t("natures_swiftness", p, SCHOOL_NATURE, TREE_RESTORATION)
  {
    if (!options_str.empty())
      cooldown_group = duration_group = options_str;
    options_read = true;
    cooldown = sim->patch_3_2_0 ? 120 : 180;
    trigger_gcd = 0;
  }

  void execute() override
  {
    log_performs();
    update_ready();
    shaman_t* p = shaman();
    p->aura_gain("Natures Swiftness");
    p->_buffs.natures_swiftness = 1;
  }
};

// Below 10% mana: every landed attack returns mana for 15 s.
struct shamanistic_rage_t : public shaman_spell_t
{
  shamanistic_rage_t(shaman_t* p, const std::string& options_str)
    : shaman_spell_t("shamanistic_rage", p, SCHOOL_NATURE, TREE_ENHANCEMENT)
  {
    parse_options(nullptr, options_str);
    cooldown = sim->patch_3_2_0 ? 60 : 120;
  }

  bool ready() override
  {
    const shaman_t* p = shaman();
    return ready_and<shaman_spell_t>(p->resource_current[RESOURCE_MANA] <
                                     0.1 * p->resource_max[RESOURCE_MANA]);
  }

  void execute() override
  {
    log_performs();
    update_ready();
    shaman_t* p = shaman();
    p->aura_gain("Shamanistic Rage");
    p->_buffs.shamanistic_rage = 1;
    new (sim) expiration_t(sim, p, "Shamanistic Rage Expiration", 15, [](expiration_t& e) {
      shaman_t* s = shaman_of(e.player);
      s->aura_loss("Shamanistic Rage");
      s->_buffs.shamanistic_rage = 0;
    });
  }
};

// One discharge of Lightning Shield, spent by Static Shock; recorded with
// the shield.  Its cancel ends the shield.
struct lightning_charge_t : public shaman_spell_t
{
  lightning_charge_t(shaman_t* p, double damage)
    : shaman_spell_t("lightning_shield", p, SCHOOL_NATURE, TREE_ENHANCEMENT)
  {
    const shaman_t::talents_t& t = p->talents;
    base_dd_min = base_dd_max = damage;
    background = true;
    trigger_gcd = 0;
    direct_power_mod = 0.33;
    base_hit += 0.01 * t.elemental_precision;
    base_multiplier *= 1.0 + 0.05 * t.improved_shields + (p->tiers.tier7_2pc_enhancement ? 0.1 : 0);
    if (p->glyphs.lightning_shield)
      base_multiplier *= 1.2;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.elemental_fury;
  }

  void cancel() override
  {
    shaman_t* p = shaman();
    p->aura_loss("Lightning Shield");
    p->_buffs.lightning_charges = 0;
    p->_buffs.lightning_shield = 0;
  }
};

// Three charges, two more per rank of Static Shock; it ends Water Shield.
struct lightning_shield_t : public shaman_spell_t
{
  lightning_shield_t(shaman_t* p, const std::string& options_str)
    : shaman_spell_t("lightning_shield", p, SCHOOL_NATURE, TREE_ENHANCEMENT)
  {
    parse_options(nullptr, options_str);
    const rank_t* r = init_rank(lightning_shield_ranks);
    if (!p->active_lightning_charge)
      p->active_lightning_charge = new lightning_charge_t(p, (r->dd_min + r->dd_max) / 2);
  }

  bool ready() override { return ready_and<shaman_spell_t>(!shaman()->_buffs.lightning_shield); }

  void execute() override
  {
    log_performs();
    shaman_t* p = shaman();
    if (p->_buffs.water_shield != 0)
    {
      p->aura_loss("Water Shield");
      p->_buffs.water_shield = 0;
    }
    p->_buffs.lightning_shield = 1;
    p->_buffs.lightning_charges = 3 + 2 * p->talents.static_shock;
    p->aura_gain("Lightning Shield");
    consume_resource();
    update_ready();
  }
};

// Mana every regeneration tick; it ends Lightning Shield.  Its rank's mana
// is never paid, but must be there.
struct water_shield_t : public shaman_spell_t
{
  water_shield_t(shaman_t* p, const std::string& options_str)
    : shaman_spell_t("water_shield", p, SCHOOL_NATURE, TREE_ENHANCEMENT)
  {
    parse_options(nullptr, options_str);
    init_rank(water_shield_ranks);
    trigger_gcd = 0;
  }

  bool ready() override { return ready_and<shaman_spell_t>(shaman()->_buffs.water_shield == 0); }

  void execute() override
  {
    log_performs();
    shaman_t* p = shaman();
    if (p->_buffs.lightning_shield)
      p->active_lightning_charge->cancel();
    p->aura_gain("Water Shield");
    p->_buffs.water_shield = base_cost;
  }
};

// ---------------------------------------------------------------------------
// Spirit wolves
// ---------------------------------------------------------------------------

// Feral Spirit's wolves: one pet with a beast's bite of twice the damage,
// and a share of the shaman's attack power.  It sleeps until summoned.
struct spirit_wolf_pet_t : public pet_t
{
  action_t* melee = nullptr;

  spirit_wolf_pet_t(sim_t* sim, player_t* owner) : pet_t(sim, owner, "spirit_wolf")
  {
    main_hand_weapon.type = WEAPON_BEAST;
    main_hand_weapon.damage = 310;
    main_hand_weapon.swing_time = 1.5;
  }

  void init_base() override
  {
    attribute_base[ATTR_STRENGTH] = 331;
    attribute_base[ATTR_AGILITY] = 113;
    attribute_base[ATTR_STAMINA] = 361;
    attribute_base[ATTR_INTELLECT] = 65;
    attribute_base[ATTR_SPIRIT] = 109;
    base_attack_power = -20;
    initial_attack_power_per_strength = attack_power_per_strength = 2.0;
    initial_attack_crit_per_agility = attack_crit_per_agility =
      rating_t::interpolate(level, 0.0004, 0.00025, 0.00012004801920768308);

    attack_t* bite = new attack_t("wolf_melee", this, RESOURCE_NONE, SCHOOL_PHYSICAL);
    init_white_swing(bite, &main_hand_weapon);
    bite->base_multiplier *= 2;
    melee = bite;
  }

  double composite_attack_power() const override
  {
    double share = owner->cast_shaman()->glyphs.feral_spirit ? 0.61 : 0.31;
    return pet_t::composite_attack_power() + owner->composite_attack_power() * share;
  }

  // The first bite lands at once; each bite starts the next.
  void summon() override
  {
    pet_t::summon();
    melee->execute();
  }

  // Its only action is the background bite, so its ready events never
  // choose anything: one wait outlasts the summon instead of one every
  // tenth of a second.
  double available() const override { return 60; }
};

// Summons the wolves for 45 s.  With "trigger" it waits until the target's
// health is at or below that percent, unless the fight ends within 60 s.
struct spirit_wolf_spell_t : public shaman_spell_t
{
  int trigger = 0;

  spirit_wolf_spell_t(shaman_t* p, const std::string& options_str)
    : shaman_spell_t("spirit_wolf", p, SCHOOL_NATURE, TREE_ENHANCEMENT)
  {
    const option_t options[] = {
      { "trigger", OPTION_INT, &trigger },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    trigger_gcd = 0;
    cooldown = 180;
    base_cost = 0.12 * p->resource_max[RESOURCE_MANA];
  }

  bool ready() override
  {
    if (!shaman_spell_t::ready())
      return false;
    const target_t* t = sim->target;
    return !(t->time_to_die() > 60 && trigger > 0 && t->health_percentage() > trigger);
  }

  void execute() override
  {
    consume_resource();
    update_ready();
    player->summon_pet("spirit_wolf");
    new (sim) expiration_t(sim, player, "Spirit Wolf Expiration", 45,
                           [](expiration_t& e) { e.player->dismiss_pet("spirit_wolf"); });
  }
};

// ---------------------------------------------------------------------------
// The action table
// ---------------------------------------------------------------------------

// Compared in this order; the first match wins.
const shaman_action_row_t shaman_actions[29] = {
  { "auto_attack", nullptr, nullptr, make_auto_attack },
  { "bloodlust", nullptr, nullptr, make_action<bloodlust_t> },
  { "chain_lightning", nullptr, nullptr, make_action<chain_lightning_t> },
  { "earth_shock", nullptr, nullptr, make_action<earth_shock_t> },
  { "elemental_mastery", &T::elemental_mastery, "elemental_mastery",
    make_plain_action<elemental_mastery_t> },
  { "flame_shock", nullptr, nullptr, make_action<flame_shock_t> },
  { "flametongue_totem", nullptr, nullptr, make_action<flametongue_totem_t> },
  { "flametongue_weapon", nullptr, nullptr, make_action<flametongue_weapon_t> },
  { "frost_shock", nullptr, nullptr, make_action<frost_shock_t> },
  { "lava_burst", nullptr, nullptr, make_action<lava_burst_t> },
  { "lava_lash", nullptr, nullptr, make_action<lava_lash_t> },
  { "lightning_bolt", nullptr, nullptr, make_action<lightning_bolt_t> },
  { "lightning_shield", nullptr, nullptr, make_action<lightning_shield_t> },
  { "mana_spring_totem", nullptr, nullptr, make_action<mana_spring_totem_t> },
  { "mana_tide_totem", &T::mana_tide_totem, "mana_tide_totem", make_action<mana_tide_totem_t> },
  { "natures_swiftness", &T::natures_swiftness, "natures_swiftness",
    make_action<shamans_swiftness_t> },
  { "searing_totem", nullptr, nullptr, make_action<searing_totem_t> },
  { "magma_totem", nullptr, nullptr, make_action<magma_totem_t> },
  { "shamanistic_rage", nullptr, nullptr, make_action<shamanistic_rage_t> },
  { "spirit_wolf", &T::feral_spirit, "feral_spirit", make_action<spirit_wolf_spell_t> },
  { "stormstrike", nullptr, nullptr, make_action<stormstrike_t> },
  { "strength_of_earth_totem", nullptr, nullptr, make_plain_action<strength_of_earth_totem_t> },
  { "thunderstorm", &T::thunderstorm, "thunderstorm", make_plain_action<thunderstorm_t> },
  { "totem_of_wrath", &T::totem_of_wrath, "totem_of_wrath", make_action<totem_of_wrath_t> },
  { "water_shield", nullptr, nullptr, make_action<water_shield_t> },
  { "wind_shock", nullptr, nullptr, make_plain_action<wind_shock_t> },
  { "windfury_totem", nullptr, nullptr, make_action<windfury_totem_t> },
  { "windfury_weapon", nullptr, nullptr, make_action<windfury_weapon_t> },
  { "wrath_of_air_totem", nullptr, nullptr, make_action<wrath_of_air_totem_t> },
};
static_assert(sizeof shaman_actions / sizeof shaman_actions[0] == 29, "29 action keywords");
}  // namespace

// The shaman's spirit wolves for that name (the ones it was built with, as
// every class hands back its existing pet); null for any other name.
pet_t* shaman_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a shaman and, right after it, its spirit wolves (a pet).
player_t* player_t::create_shaman(sim_t* sim, const std::string& name)
{
  shaman_t* p = new shaman_t(sim, name);
  new spirit_wolf_pet_t(sim, p);
  return p;
}

// The player as its shaman; only code that knows it is one asks.
shaman_t* player_t::cast_shaman()
{
  assert(type == SHAMAN);
  return static_cast<shaman_t*>(this);
}
