// The mage: its class state, options, talents and glyphs, default action
// lists, action factory and spell base, the talent and proc triggers, the
// arcane, fire, frost and utility actions, and the mirror images and the
// water elemental.
//
// The mage keeps its own buffs as plain fields (`_buffs`, 0 while down; a
// time field holds when the buff was gained) with the pending events that end
// them (`_expirations`).  Spells fold their talent, glyph and set-bonus terms
// into their fields once, when they are built; what depends on the moment is
// applied in their player_buff, execute, tick or ready.
#include "quillbex.hpp"

#include <algorithm>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

// Built only by player_t::create_mage; code outside this file sees a player_t
// and reaches the class through player_t::cast_mage.
struct mage_t : public player_t
{
  action_t* active_ignite = nullptr;        // built at the first ignite, kept for good
  pet_t* active_water_elemental = nullptr;  // the elemental while it is out

  struct mage_buffs_t
  {
    int arcane_blast;    // stacks, 0 to 3
    int arcane_potency;  // the talent rank while up
    int arcane_power;
    double brain_freeze;   // gain time
    double clearcasting;   // gain time
    int combustion;        // crit stacks of fire and frostfire spells
    int combustion_crits;  // crits left before the stacks go
    int fingers_of_frost;  // charges
    int hot_streak_crits;  // consecutive kept crits
    double hot_streak;     // gain time
    int icy_veins;
    double incanters_absorption;  // spell power granted
    int mage_armor;
    double missile_barrage;  // gain time
    int molten_armor;
    int shatter_combo;  // the last charge went to a cast: the next instant still shatters
  } _buffs = {};

  struct mage_expirations_t
  {
    event_t *arcane_blast, *brain_freeze, *hot_streak, *incanters_absorption, *missile_barrage;
  } _expirations = {};

  struct mage_gains_t
  {
    gain_t *clearcasting, *empowered_fire, *evocation, *mana_gem, *master_of_elements;
  } _gains = {};

  struct mage_procs_t
  {
    proc_t *clearcasting, *deferred_ignite, *hot_streak_pyroblast;
  } _procs = {};

  struct mage_uptimes_t
  {
    uptime_t* arcane_blast[4];  // by stack count
    uptime_t *arcane_power, *dps_rotation, *dpm_rotation, *fingers_of_frost, *focus_magic_feedback,
      *icy_veins, *incanters_absorption, *missile_barrage, *water_elemental;
  } _uptimes = {};

  struct mage_rngs_t
  {
    rng_t *arcane_concentration, *brain_freeze, *empowered_fire, *fingers_of_frost, *frostbite,
      *improved_scorch, *improved_water_elemental, *winters_chill, *winters_grasp, *hot_streak,
      *missile_barrage;
  } _rngs = {};

  std::string focus_magic_target_str;     // option "focus_magic_target"
  std::string armor_type_str = "molten";  // option "armor_type": "molten", "mage" or empty

  // The two spell rotations: 1 spends for damage per second, 2 for damage
  // per mana.  Mana and seconds add up over the whole fight.
  struct rotation_t
  {
    int current = 1;
    double mana_gain = 0;  // from every source but Evocation and the mana gem
    double dps_mana_loss = 0, dpm_mana_loss = 0;
    double dps_time = 0, dpm_time = 0;
  } rotation;

  struct talents_t
  {
    int arcane_barrage, arcane_concentration, arcane_empowerment, arcane_flows, arcane_focus,
      arcane_impact, arcane_instability, arcane_meditation, arcane_mind, arcane_potency,
      arcane_power, arcane_subtlety, arctic_winds, brain_freeze, burning_soul, burnout,
      chilled_to_the_bone, cold_as_ice, cold_snap, combustion, critical_mass, deep_freeze,
      empowered_arcane_missiles, empowered_fire, empowered_frost_bolt, fingers_of_frost, fire_power,
      focus_magic, frost_channeling, frostbite, hot_streak, ice_floes, ice_shards, icy_veins,
      ignite, improved_fire_ball, improved_fire_blast, improved_frost_bolt, improved_scorch,
      improved_water_elemental, incanters_absorption, incineration, living_bomb, master_of_elements,
      mind_mastery, missile_barrage, molten_fury, netherwind_presence, piercing_ice,
      playing_with_fire, precision, presence_of_mind, pyroblast, pyromaniac, shatter, slow,
      spell_impact, spell_power, student_of_the_mind, summon_water_elemental, torment_the_weak,
      winters_chill, winters_grasp, world_in_flames;
  } talents = {};

  struct glyphs_t
  {
    int arcane_barrage, arcane_blast, arcane_missiles, arcane_power, fire_ball, frost_bolt,
      ice_lance, improved_scorch, living_bomb, mage_armor, mana_gem, mirror_image, molten_armor,
      water_elemental, frostfire;
  } glyphs = {};

  // Talent-string digits at the 26 tree positions the mage has no talent for
  // land here, so every position has a field and none of them acts.
  int unmodelled_ranks[26] = {};

  mage_t(sim_t* sim, const std::string& name) : player_t(sim, MAGE, name)
  {
    regen_gain_tally = &rotation.mana_gain;
  }

  void init_glyphs() override;
  void init_base() override;
  void init_actions() override;
  void init_gains() override;
  void init_procs() override;
  void init_uptimes() override;
  void init_rng() override;
  void reset() override;
  void combat_begin() override;
  double composite_spell_power(int school) const override;
  void regen(double periodicity) override;
  double resource_gain(int resource, double amount, gain_t* source = nullptr,
                       action_t* action = nullptr) override;
  double resource_loss(int resource, double amount, action_t* action = nullptr) override;
  int primary_resource() const override { return RESOURCE_MANA; }
  int primary_role() const override { return 2; }  // spell
  int primary_tree() const override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& arcane, std::vector<int*>& fire,
                        std::vector<int*>& frost) override;
  std::vector<option_t>& get_options() override;
  bool save(FILE* file) override;
  action_t* create_action(const std::string& name, const std::string& options) override;
  pet_t* create_pet(const std::string& name) override;
  void list_names(name_list_t& names) override;
};

static_assert(sizeof(mage_t::talents_t) == 64 * sizeof(int), "the mage has 64 talents");
static_assert(sizeof(mage_t::glyphs_t) == 15 * sizeof(int), "the mage has 15 glyphs");

namespace
{
typedef int mage_t::talents_t::*talent_field_t;
typedef mage_t::talents_t T;

// Frost Channeling's cost reduction by rank.
const double frost_channeling_values[] = { 0.04, 0.07, 0.10 };
// Arcane Meditation's and Pyromaniac's share of spirit regeneration kept
// while casting, by rank.
const double casting_regen_values[] = { 0.17, 0.33, 0.5 };

bool is_fire(int school)
{
  return school == SCHOOL_FIRE || school == SCHOOL_FROSTFIRE;
}

bool is_frost(int school)
{
  return school == SCHOOL_FROST || school == SCHOOL_FROSTFIRE;
}

// Torment the Weak's test: frozen, slowed, snared or under Thunder Clap.
bool hindered(const target_t* t)
{
  const target_t::debuff_t& d = t->debuffs;
  return d.frozen != 0 || d.slow || d.snare || d.thunder_clap;
}

// A buff gained at `since` (0 when down) that has been up longer than the
// reaction time, strictly: long enough for the player to have seen it.
bool established(const sim_t* sim, double since)
{
  return since != 0 && sim->current_time - since > sim->reaction_time;
}

void target_log(sim_t* sim, const char* format)
{
  if (sim->log)
    log_t::output(sim, format, sim->target->name.c_str());
}

const effect_t brain_freeze_effect = { "Brain Freeze Expiration", 15, [](expiration_t& e) {
                                        mage_t* m = e.player->cast_mage();
                                        m->aura_loss("Brain Freeze");
                                        m->_buffs.brain_freeze = 0;
                                      } };

const effect_t hot_streak_effect = { "Hot Streak Expiration", 10, [](expiration_t& e) {
                                      mage_t* m = e.player->cast_mage();
                                      m->aura_loss("Hot Streak");
                                      m->_buffs.hot_streak = 0;
                                    } };

const effect_t missile_barrage_effect = { "Missile Barrage Expiration", 15, [](expiration_t& e) {
                                           mage_t* m = e.player->cast_mage();
                                           m->aura_loss("Missile Barrage");
                                           m->_buffs.missile_barrage = 0;
                                         } };

const effect_t incanters_absorption_effect = { "Incanters Absorption Expiration", 10,
                                               [](expiration_t& e) {
                                                 mage_t* m = e.player->cast_mage();
                                                 m->aura_loss("Incanter's Absorption");
                                                 m->_buffs.incanters_absorption = 0;
                                               } };

const effect_t arcane_blast_effect = { "Arcane Blast Expiration", 10, [](expiration_t& e) {
                                        mage_t* m = e.player->cast_mage();
                                        m->aura_loss("Arcane Blast");
                                        m->_buffs.arcane_blast = 0;
                                      } };

// Frostbite and Winter's Grasp share the target's frozen time: whichever
// ends first thaws it, even while the other is still pending.
const effect_t frozen_effect = { "Frozen Expiration", 5, [](expiration_t& e) {
                                  e.sim->target->debuffs.frozen = 0;
                                  target_log(e.sim, "Target %s loses Frozen");
                                } };

const effect_t winters_grasp_effect = { "Winters Grasp Expiration", 5, [](expiration_t& e) {
                                         e.sim->target->debuffs.winters_grasp = 0;
                                         e.sim->target->debuffs.frozen = 0;
                                         target_log(e.sim, "Target %s loses Winters Grasp");
                                       } };

const effect_t winters_chill_effect = { "Winters Chill Expiration", 15, [](expiration_t& e) {
                                         e.sim->target->debuffs.winters_chill = 0;
                                         target_log(e.sim, "Target %s loses Winters Chill");
                                       } };

const effect_t improved_scorch_effect = { "Improved Scorch Expiration", 30, [](expiration_t& e) {
                                           e.sim->target->debuffs.improved_scorch = 0;
                                           target_log(e.sim, "%s loses Improved Scorch");
                                         } };

constexpr double TIER5_4PC_SPELL_POWER = 70, TIER8_2PC_SPELL_POWER = 350;

const effect_t tier5_4pc_effect = { "Tier5 Buff Expiration", 6, [](expiration_t& e) {
                                     player_t* p = e.player;
                                     p->aura_loss("Tier5 Buff");
                                     p->spell_power[SCHOOL_MAX] -= TIER5_4PC_SPELL_POWER;
                                   } };

const effect_t tier8_2pc_effect = { "Tier 8 2 Piece Expiration", 15, [](expiration_t& e) {
                                     player_t* p = e.player;
                                     p->aura_loss("Tier 8 2 Piece");
                                     p->spell_power[SCHOOL_MAX] -= TIER8_2PC_SPELL_POWER;
                                     p->buffs.tier8_2pc = 0;
                                   } };

// The talent and proc triggers, defined with the spell base.
void trigger_ignite(action_t* spell, double damage);
void trigger_crit_talents(action_t* spell, double damage);
void stack_winters_chill(action_t* spell, double chance);
void stack_improved_scorch(action_t* spell);
void trigger_hot_streak(action_t* spell);
void trigger_missile_barrage(action_t* spell);
void trigger_brain_freeze(action_t* spell);
void trigger_frostbite(action_t* spell);
void trigger_winters_grasp(action_t* spell);
void trigger_tier5_4pc(action_t* spell);
void trigger_tier8_2pc(action_t* spell);
void trigger_incanters_absorption(mage_t* p, double amount);

// The row of the mage's own action of a factory keyword, or null for a
// name the mage does not build itself (defined with the action table, after
// the actions).
typedef action_row_t<mage_t, mage_t::talents_t> mage_action_row_t;
const mage_action_row_t* find_mage_action(const mage_t* p, const std::string& name);
}  // namespace

// Base values of a mage at its level, written over the player's defaults.
void mage_t::init_base()
{
  attribute_base[ATTR_STRENGTH] = 35;
  attribute_base[ATTR_AGILITY] = 41;
  attribute_base[ATTR_STAMINA] = 60;
  attribute_base[ATTR_INTELLECT] = 179;
  attribute_base[ATTR_SPIRIT] = 179;

  attribute_multiplier_initial[ATTR_INTELLECT] *= 1.0 + 0.03 * talents.arcane_mind;
  attribute_multiplier_initial[ATTR_SPIRIT] *=
    1.0 + 0.03333333333333333 * talents.student_of_the_mind;
  attribute_multiplier[ATTR_INTELLECT] = attribute_multiplier_initial[ATTR_INTELLECT];
  attribute_multiplier[ATTR_SPIRIT] = attribute_multiplier_initial[ATTR_SPIRIT];

  base_spell_crit = 0.00907381;
  initial_spell_crit_per_intellect = spell_crit_per_intellect =
    rating_t::interpolate(level, 0.00016666666666666666, 0.000125, 0.00005995300164295205);
  initial_spell_power_per_intellect = spell_power_per_intellect = 0.03 * talents.mind_mastery;

  base_attack_power = -10;
  initial_attack_power_per_strength = attack_power_per_strength = 1.0;
  base_attack_crit = 0.0345777;
  initial_attack_crit_per_agility = attack_crit_per_agility =
    rating_t::interpolate(level, 0.000625, 0.00040160642570281126, 0.00019287898502448985);

  resource_base[RESOURCE_HEALTH] = 3200;
  resource_base[RESOURCE_MANA] = rating_t::interpolate(level, 1183, 2241, 3268);
  health_per_stamina = 10;
  mana_per_intellect = 15;
}

void mage_t::init_gains()
{
  player_t::init_gains();
  _gains.clearcasting = get_gain("clearcasting");
  _gains.empowered_fire = get_gain("empowered_fire");
  _gains.evocation = get_gain("evocation");
  _gains.mana_gem = get_gain("mana_gem");
  _gains.master_of_elements = get_gain("master_of_elements");
}

void mage_t::init_procs()
{
  player_t::init_procs();
  _procs.clearcasting = get_proc("clearcasting");
  _procs.deferred_ignite = get_proc("deferred_ignite");
  _procs.hot_streak_pyroblast = get_proc("hot_streak_pyroblast");
}

void mage_t::init_uptimes()
{
  player_t::init_uptimes();
  static const char* const arcane_blast_names[4] = { "arcane_blast_0", "arcane_blast_1",
                                                     "arcane_blast_2", "arcane_blast_3" };
  for (int i = 0; i < 4; i++)
    _uptimes.arcane_blast[i] = get_uptime(arcane_blast_names[i]);
  _uptimes.arcane_power = get_uptime("arcane_power");
  _uptimes.dps_rotation = get_uptime("dps_rotation");
  _uptimes.dpm_rotation = get_uptime("dpm_rotation");
  _uptimes.fingers_of_frost = get_uptime("fingers_of_frost");
  _uptimes.focus_magic_feedback = get_uptime("focus_magic_feedback");
  _uptimes.icy_veins = get_uptime("icy_veins");
  _uptimes.incanters_absorption = get_uptime("incanters_absorption");
  _uptimes.missile_barrage = get_uptime("missile_barrage");
  _uptimes.water_elemental = get_uptime("water_elemental");
}

void mage_t::init_rng()
{
  player_t::init_rng();
  _rngs.arcane_concentration = get_rng("arcane_concentration", RNG_KIND_DEFAULT);
  _rngs.brain_freeze = get_rng("brain_freeze", RNG_KIND_DEFAULT);
  _rngs.empowered_fire = get_rng("empowered_fire", RNG_KIND_DEFAULT);
  _rngs.fingers_of_frost = get_rng("fingers_of_frost", RNG_KIND_DEFAULT);
  _rngs.frostbite = get_rng("frostbite", RNG_KIND_DEFAULT);
  _rngs.improved_scorch = get_rng("improved_scorch", RNG_KIND_DEFAULT);
  _rngs.improved_water_elemental = get_rng("improved_water_elemental", RNG_KIND_DEFAULT);
  _rngs.winters_chill = get_rng("winters_chill", RNG_KIND_DEFAULT);
  _rngs.winters_grasp = get_rng("winters_grasp", RNG_KIND_DEFAULT);
  _rngs.hot_streak = get_rng("hot_streak", RNG_KIND_DEFAULT);
  _rngs.missile_barrage = get_rng("missile_barrage", RNG_KIND_DEFAULT);
}

// Every fight starts with no buff up, no elemental out and the DPS rotation.
void mage_t::reset()
{
  player_t::reset();
  active_water_elemental = nullptr;
  _buffs = {};
  _expirations = {};
  rotation = rotation_t();
}

// The armour the "armor_type" option names is worn from the start of every
// fight; an empty text wears none.
void mage_t::combat_begin()
{
  player_t::combat_begin();
  if (armor_type_str.empty())
    return;
  if (armor_type_str == "mage")
    _buffs.mage_armor = 1;
  else if (armor_type_str == "molten")
    _buffs.molten_armor = 1;
  else
    quit_run("quillbex: Unknown armor type '%s' for player %s\n", armor_type_str.c_str(), name());
  if (sim->log)
    log_t::output(sim, "%s equips %s armor", name(), armor_type_str.c_str());
}

// Incanter's Absorption adds its spell power to every school.
double mage_t::composite_spell_power(int school) const
{
  double sp = player_t::composite_spell_power(school);
  if (talents.incanters_absorption > 0)
  {
    sample(_uptimes.incanters_absorption, _buffs.incanters_absorption != 0);
    sp += _buffs.incanters_absorption;
  }
  return sp;
}

// Arcane Meditation, Pyromaniac and Mage Armor keep part of spirit
// regeneration while casting; their shares add up without a cap.
void mage_t::regen(double periodicity)
{
  mana_regen_while_casting = util_t::rank_value(talents.arcane_meditation, casting_regen_values) +
                             util_t::rank_value(talents.pyromaniac, casting_regen_values);
  if (_buffs.mage_armor)
    mana_regen_while_casting += glyphs.mage_armor ? 0.7 : 0.5;
  player_t::regen(periodicity);
  sample(_uptimes.water_elemental, active_water_elemental != nullptr);
}

// What was actually added counts as the rotation's regular income, unless
// it came from Evocation or the mana gem (choose_rotation counts those by
// their cooldowns).  Regeneration adds its own through regen_gain_tally.
double mage_t::resource_gain(int resource, double amount, gain_t* source, action_t* action)
{
  double actual = player_t::resource_gain(resource, amount, source, action);
  if (source != _gains.evocation && source != _gains.mana_gem)
    rotation.mana_gain += actual;
  return actual;
}

// Mana spent counts for the rotation in force; health lost feeds Incanter's
// Absorption.
double mage_t::resource_loss(int resource, double amount, action_t* action)
{
  double actual = player_t::resource_loss(resource, amount, action);
  if (resource == RESOURCE_MANA)
  {
    if (rotation.current == 1)
      rotation.dps_mana_loss += actual;
    else if (rotation.current == 2)
      rotation.dpm_mana_loss += actual;
  }
  else if (resource == RESOURCE_HEALTH)
  {
    trigger_incanters_absorption(this, amount);
  }
  return actual;
}

// The tree of the deepest talent taken: arcane, then fire, then frost.
int mage_t::primary_tree() const
{
  if (talents.arcane_empowerment)
    return TREE_ARCANE;
  if (talents.empowered_fire)
    return TREE_FIRE;
  if (talents.empowered_frost_bolt)
    return TREE_FROST;
  return TALENT_TREE_MAX;
}

// The common profile, then the mage's armour and Focus Magic target when set.
bool mage_t::save(FILE* file)
{
  player_t::save(file);
  if (!armor_type_str.empty())
    fprintf(file, "armor_type=%s\n", armor_type_str.c_str());
  if (!focus_magic_target_str.empty())
    fprintf(file, "focus_magic_target=%s\n", focus_magic_target_str.c_str());
  return true;
}

// ---------------------------------------------------------------------------
// Options, talents and glyphs
// ---------------------------------------------------------------------------

namespace
{
typedef named_field_t<mage_t::talents_t> talent_option_t;

// Every talent but Icy Veins, which only a talent string sets; the
// "water_elemental" key is the summoning talent.
const talent_option_t talent_options[] = {
  { "arcane_barrage", &T::arcane_barrage },
  { "arcane_concentration", &T::arcane_concentration },
  { "arcane_empowerment", &T::arcane_empowerment },
  { "arcane_flows", &T::arcane_flows },
  { "arcane_focus", &T::arcane_focus },
  { "arcane_impact", &T::arcane_impact },
  { "arcane_instability", &T::arcane_instability },
  { "arcane_meditation", &T::arcane_meditation },
  { "arcane_mind", &T::arcane_mind },
  { "arcane_potency", &T::arcane_potency },
  { "arcane_power", &T::arcane_power },
  { "arcane_subtlety", &T::arcane_subtlety },
  { "arctic_winds", &T::arctic_winds },
  { "brain_freeze", &T::brain_freeze },
  { "burning_soul", &T::burning_soul },
  { "burnout", &T::burnout },
  { "chilled_to_the_bone", &T::chilled_to_the_bone },
  { "cold_as_ice", &T::cold_as_ice },
  { "cold_snap", &T::cold_snap },
  { "combustion", &T::combustion },
  { "critical_mass", &T::critical_mass },
  { "deep_freeze", &T::deep_freeze },
  { "empowered_arcane_missiles", &T::empowered_arcane_missiles },
  { "empowered_fire", &T::empowered_fire },
  { "empowered_frost_bolt", &T::empowered_frost_bolt },
  { "fingers_of_frost", &T::fingers_of_frost },
  { "fire_power", &T::fire_power },
  { "focus_magic", &T::focus_magic },
  { "frost_channeling", &T::frost_channeling },
  { "frostbite", &T::frostbite },
  { "hot_streak", &T::hot_streak },
  { "ice_floes", &T::ice_floes },
  { "ice_shards", &T::ice_shards },
  { "ignite", &T::ignite },
  { "improved_fire_ball", &T::improved_fire_ball },
  { "improved_fire_blast", &T::improved_fire_blast },
  { "improved_frost_bolt", &T::improved_frost_bolt },
  { "improved_scorch", &T::improved_scorch },
  { "improved_water_elemental", &T::improved_water_elemental },
  { "incanters_absorption", &T::incanters_absorption },
  { "incineration", &T::incineration },
  { "living_bomb", &T::living_bomb },
  { "master_of_elements", &T::master_of_elements },
  { "mind_mastery", &T::mind_mastery },
  { "missile_barrage", &T::missile_barrage },
  { "molten_fury", &T::molten_fury },
  { "netherwind_presence", &T::netherwind_presence },
  { "piercing_ice", &T::piercing_ice },
  { "playing_with_fire", &T::playing_with_fire },
  { "precision", &T::precision },
  { "presence_of_mind", &T::presence_of_mind },
  { "pyroblast", &T::pyroblast },
  { "pyromaniac", &T::pyromaniac },
  { "shatter", &T::shatter },
  { "slow", &T::slow },
  { "spell_impact", &T::spell_impact },
  { "spell_power", &T::spell_power },
  { "student_of_the_mind", &T::student_of_the_mind },
  { "torment_the_weak", &T::torment_the_weak },
  { "water_elemental", &T::summon_water_elemental },
  { "winters_chill", &T::winters_chill },
  { "winters_grasp", &T::winters_grasp },
  { "world_in_flames", &T::world_in_flames },
};
static_assert(sizeof talent_options / sizeof talent_options[0] == 63, "63 talent options");

// The talents by tree position, in talent-string order; null where the mage
// has no talent.  Arcane Impact, Deep Freeze, Empowered Arcane Missiles and
// Winter's Grasp have no position: only their options set them.
const talent_field_t arcane_tree[30] = {
  &T::arcane_subtlety,
  &T::arcane_focus,
  nullptr,
  nullptr,
  nullptr,
  &T::arcane_concentration,
  nullptr,
  &T::spell_impact,
  &T::student_of_the_mind,
  &T::focus_magic,
  nullptr,
  nullptr,
  &T::arcane_meditation,
  &T::torment_the_weak,
  nullptr,
  &T::presence_of_mind,
  &T::arcane_mind,
  nullptr,
  &T::arcane_instability,
  &T::arcane_potency,
  &T::arcane_empowerment,
  &T::arcane_power,
  &T::incanters_absorption,
  &T::arcane_flows,
  &T::mind_mastery,
  &T::slow,
  &T::missile_barrage,
  &T::netherwind_presence,
  &T::spell_power,
  &T::arcane_barrage,
};
const talent_field_t fire_tree[28] = {
  &T::improved_fire_blast,
  &T::incineration,
  &T::improved_fire_ball,
  &T::ignite,
  nullptr,
  &T::world_in_flames,
  nullptr,
  nullptr,
  &T::pyroblast,
  &T::burning_soul,
  &T::improved_scorch,
  nullptr,
  &T::master_of_elements,
  &T::playing_with_fire,
  &T::critical_mass,
  nullptr,
  nullptr,
  &T::fire_power,
  &T::pyromaniac,
  &T::combustion,
  &T::molten_fury,
  nullptr,
  &T::empowered_fire,
  nullptr,
  nullptr,
  &T::hot_streak,
  &T::burnout,
  &T::living_bomb,
};
const talent_field_t frost_tree[28] = {
  &T::frostbite,
  &T::improved_frost_bolt,
  &T::ice_floes,
  &T::ice_shards,
  nullptr,
  &T::precision,
  nullptr,
  &T::piercing_ice,
  &T::icy_veins,
  nullptr,
  nullptr,
  &T::frost_channeling,
  &T::shatter,
  &T::cold_snap,
  nullptr,
  nullptr,
  &T::cold_as_ice,
  &T::winters_chill,
  nullptr,
  nullptr,
  &T::arctic_winds,
  &T::empowered_frost_bolt,
  &T::fingers_of_frost,
  &T::brain_freeze,
  &T::summon_water_elemental,
  &T::improved_water_elemental,
  &T::chilled_to_the_bone,
  nullptr,
};

typedef glyph_row_t<mage_t::glyphs_t> glyph_name_t;

typedef mage_t::glyphs_t G;
const glyph_name_t glyph_names[] = {
  { "arcane_barrage", &G::arcane_barrage },
  { "arcane_blast", &G::arcane_blast },
  { "arcane_missiles", &G::arcane_missiles },
  { "arcane_power", &G::arcane_power },
  { "fire_ball", &G::fire_ball, "fireball" },
  { "frost_bolt", &G::frost_bolt, "frostbolt" },
  { "ice_lance", &G::ice_lance },
  { "improved_scorch", &G::improved_scorch },
  { "living_bomb", &G::living_bomb },
  { "mage_armor", &G::mage_armor },
  { "mana_gem", &G::mana_gem },
  { "mirror_image", &G::mirror_image },
  { "molten_armor", &G::molten_armor },
  { "water_elemental", &G::water_elemental },
  { "frostfire", &G::frostfire },
};
}  // namespace

// The player's options, then one integer row per talent, "armor_type" and
// "focus_magic_target"; built on the first call.
std::vector<option_t>& mage_t::get_options()
{
  if (!options.empty())
    return options;
  player_t::get_options();
  add_field_options(options, OPTION_TALENT, talents, talent_options);
  options.push_back(option_t { "armor_type", OPTION_STRING, &armor_type_str });
  options.push_back(option_t { "focus_magic_target", OPTION_STRING, &focus_magic_target_str });
  return options;
}

// Hands the talent-string reader the rank field of every position of the
// arcane, fire and frost trees (30, 28 and 28 positions).
bool mage_t::get_talent_trees(std::vector<int*>& arcane, std::vector<int*>& fire,
                              std::vector<int*>& frost)
{
  talent_columns_t<talents_t> columns(talents, unmodelled_ranks);
  columns.add(arcane, arcane_tree);
  columns.add(fire, fire_tree);
  columns.add(frost, frost_tree);
  return true;
}

// Sets the flag of each glyph the "glyphs" text names ("," or "/" between
// names); a name the mage has no glyph of is reported by the first
// simulation of the run and otherwise ignored.
void mage_t::init_glyphs()
{
  glyphs = {};
  read_glyphs(this, glyphs, glyph_names);
}

// ---------------------------------------------------------------------------
// Default action lists
// ---------------------------------------------------------------------------

namespace
{
extern const rank_t arcane_blast_ranks[];
extern const rank_t frostfire_bolt_ranks[];
extern const rank_t ice_lance_ranks[];
}  // namespace

// With no "actions" given, the list for the mage's talents, its primary
// tree and its items with a use effect; then the player builds the actions.
// A spell the mage's level has no rank of yet is left out: Arcane Blast
// (with the rotation choice made for it), Ice Lance and Frostfire Bolt.
void mage_t::init_actions()
{
  if (action_list_str.empty())
  {
    const talents_t& t = talents;
    action_list_builder_t a(this);
    bool arcane_blast = a.has_rank(arcane_blast_ranks);
    a.add("flask,type=frost_wyrm/food,type=tender_shoveltusk_steak/arcane_brilliance")
      .add_if(t.focus_magic, "focus_magic")
      .add("counterspell/mirror_image")
      .add_item_uses()
      .add_if(t.combustion, "combustion")
      .add_if(t.arcane_power, "arcane_power")
      .add_if(t.icy_veins, "icy_veins");
    if (t.presence_of_mind && (t.pyroblast || arcane_blast))
      a.add_either(t.pyroblast, "presence_of_mind,pyroblast", "presence_of_mind,arcane_blast");

    int tree = primary_tree();
    if (tree == TREE_ARCANE)
      a.add("mana_gem/evocation")
        .add_if(arcane_blast, "choose_rotation/arcane_blast,max=2"
                              "/arcane_blast,max=3,arcane_power=1/arcane_blast,max=3,dps=1")
        .add("arcane_missiles,barrage=1")
        .add_if(arcane_blast, "arcane_blast,arcane_power=1")
        .add("arcane_missiles/mana_potion")
        .add_if(t.arcane_barrage, "arcane_barrage")
        .add("fire_blast");
    else if (tree == TREE_FROST)
      a.add("mana_gem,trigger=1000/speed_potion")
        .add_if(a.has_rank(ice_lance_ranks), "ice_lance,frozen=1,fb_priority=1")
        .add_if(t.summon_water_elemental, "water_elemental")
        .add_if(t.cold_snap, "cold_snap")
        .add("fire_ball,brain_freeze=1/frost_bolt/fire_blast");
    else if (tree == TREE_FIRE)
      a.add("mana_gem,trigger=1000/speed_potion")
        .add_if(t.living_bomb, "living_bomb")
        .add_if(t.hot_streak, "pyroblast,hot_streak=1")
        .add_either(t.piercing_ice && t.ice_shards && a.has_rank(frostfire_bolt_ranks),
                    "frostfire_bolt", "fire_ball")
        .add("fire_blast");
    else
      a.add("arcane_missiles");
    a.add("evocation");
  }
  player_t::init_actions();
}

// ---------------------------------------------------------------------------
// Action factory
// ---------------------------------------------------------------------------

// The mage's own actions by keyword, then the player's generic actions and
// the consumables.  A talent spell without its talent ends the run before
// anything is built.
action_t* mage_t::create_action(const std::string& action_name, const std::string& options_str)
{
  if (const mage_action_row_t* row = find_mage_action(this, action_name))
    return row->create(this, options_str);
  return player_t::create_action(action_name, options_str);
}

// ---------------------------------------------------------------------------
// The spell base
// ---------------------------------------------------------------------------

namespace
{
// What every mage spell shares: the rotation and cooldown gates, the
// mage-wide cost, haste, crit and damage terms, and the procs of any mage
// spell's execution.
struct mage_spell_t : public spell_t
{
  int dps_rotation = 0;  // "dps": only in the DPS rotation
  int dpm_rotation = 0;  // "dpm": only in the DPM rotation
  int arcane_power = 0;  // "arcane_power": only under Arcane Power
  int icy_veins = 0;     // "icy_veins": only under Icy Veins

  mage_spell_t(const std::string& n, player_t* p, int s, int t) : spell_t(n, p, RESOURCE_MANA, s, t)
  {
    base_hit += 0.01 * p->cast_mage()->talents.precision;
  }

  // the constructor checked that the player is a mage
  mage_t* mage() const { return static_cast<mage_t*>(player); }

  // The spell's own rows, then the four mage switches, then the common rows.
  void parse_options(const option_t* options, const std::string& options_str) override
  {
    const option_t mage_options[] = {
      { "dps", OPTION_SWITCH, &dps_rotation },
      { "dpm", OPTION_SWITCH, &dpm_rotation },
      { "arcane_power", OPTION_SWITCH, &arcane_power },
      { "icy_veins", OPTION_SWITCH, &icy_veins },
      { nullptr, OPTION_NONE, nullptr },
    };
    std::vector<option_t> merged;
    merge_options(merged, options, mage_options);
    spell_t::parse_options(merged.data(), options_str);
  }

  // The common talent terms of a damage spell's cost.
  double precision_factor() const { return reduced(0.01 * mage()->talents.precision); }
  double arcane_focus_factor() const { return reduced(0.01 * mage()->talents.arcane_focus); }
  double frost_channeling_factor() const
  {
    return reduced(util_t::rank_value(mage()->talents.frost_channeling, frost_channeling_values));
  }
  // Spell Power, Burnout and the tier-7 four-piece raise a crit's bonus.
  double crit_bonus_factor() const
  {
    const mage_t* p = mage();
    return 1.0 + 0.25 * p->talents.spell_power + 0.1 * p->talents.burnout +
           (p->set_bonus.tier7_4pc() ? 0.05 : 0.0);
  }

  // Free under Clearcasting; Arcane Power adds a fifth of the base cost.
  double cost() const override
  {
    const mage_t* p = mage();
    if (p->_buffs.clearcasting)
      return 0;
    double c = spell_t::cost();
    if (p->_buffs.arcane_power)
      c += 0.2 * base_cost;
    return c;
  }

  // Icy Veins and Netherwind Presence shorten casts (a lower factor).
  double haste() const override
  {
    mage_t* p = mage();
    double h = spell_t::haste();
    if (p->_buffs.icy_veins)
      h *= 0.8333333333333334;
    if (p->talents.netherwind_presence > 0)
      h *= 1.0 / (1.0 + 0.02 * p->talents.netherwind_presence);
    sample(p->_uptimes.icy_veins, p->_buffs.icy_veins != 0);
    return h;
  }

  // Clearcasting is used up by a spell that would have cost something; what
  // it saved is booked (without the Arcane Power surcharge).
  void consume_resource() override
  {
    spell_t::consume_resource();
    mage_t* p = mage();
    if (!p->_buffs.clearcasting)
      return;
    double saved = spell_t::cost();
    if (saved > 0)
    {
      p->aura_loss("Clearcasting");
      p->_gains.clearcasting->actual += saved;
      p->_buffs.clearcasting = 0;
    }
  }

  void player_buff() override
  {
    spell_t::player_buff();
    mage_t* p = mage();
    const target_t* t = sim->target;

    if (p->talents.molten_fury > 0 && t->health_percentage() < 35)
      player_multiplier *= 1.0 + 0.06 * p->talents.molten_fury;

    if (is_fire(school))
      player_crit += 0.1 * p->_buffs.combustion;

    if (is_frost(school))
    {
      double shatter = p->talents.shatter * 0.5 / 3;
      if (t->debuffs.frozen != 0)
      {
        player_crit += shatter;
      }
      else if (p->talents.fingers_of_frost > 0)
      {
        if (p->_buffs.fingers_of_frost > 0 || (p->_buffs.shatter_combo && execute_time() == 0))
          player_crit += shatter;
        sample(p->_uptimes.fingers_of_frost, p->_buffs.fingers_of_frost > 0);
      }
    }

    if (p->_buffs.arcane_power)
      player_multiplier *= 1.2;
    if (p->talents.playing_with_fire > 0)
      player_multiplier *= 1.0 + 0.01 * p->talents.playing_with_fire;
    if (p->_buffs.arcane_potency)
      player_crit += 0.15 * p->talents.arcane_potency;
    if (p->_buffs.molten_armor)
      player_crit += p->spirit() * (p->glyphs.molten_armor ? 0.55 : 0.35) / p->rating.spell_crit;
    if (p->buffs.focus_magic_feedback)
      player_crit += 0.03;
    sample(p->_uptimes.focus_magic_feedback, p->buffs.focus_magic_feedback != 0);

    if (sim->debug)
      log_t::output(sim,
                    "mage_spell_t::player_buff: %s hit=%.2f crit=%.2f power=%.2f "
                    "penetration=%.0f mult=%.2f",
                    name(), player_hit, player_crit, player_spell_power, player_penetration,
                    player_multiplier);
  }

  void execute() override
  {
    mage_t* p = mage();
    sample(p->_uptimes.arcane_power, p->_buffs.arcane_power != 0);
    sample(p->_uptimes.dps_rotation, p->rotation.current == 1);
    sample(p->_uptimes.dpm_rotation, p->rotation.current == 2);
    sample(p->uptimes.tier8_2pc, p->buffs.tier8_2pc == 1);

    spell_t::execute();

    // a Fingers of Frost charge goes with every frost spell, landed or not
    if (is_frost(school))
    {
      p->_buffs.shatter_combo = 0;
      if (p->_buffs.fingers_of_frost > 0)
      {
        p->_buffs.fingers_of_frost--;
        if (p->_buffs.fingers_of_frost == 0 && execute_time() > 0 && p->talents.shatter > 0)
          p->_buffs.shatter_combo = 1;
      }
    }

    if (result_is_hit())
    {
      if (p->talents.arcane_concentration > 0 &&
          p->_rngs.arcane_concentration->roll(0.02 * p->talents.arcane_concentration))
      {
        p->aura_gain("Clearcasting");
        p->_procs.clearcasting->occur();
        p->_buffs.clearcasting = sim->current_time;
        if (p->talents.arcane_potency > 0)
        {
          p->aura_gain("Arcane Potency");
          p->_buffs.arcane_potency = p->talents.arcane_potency;
        }
      }
      if (is_frost(school))
      {
        trigger_frostbite(this);
        trigger_winters_grasp(this);
        if (p->_rngs.fingers_of_frost->roll(0.075 * p->talents.fingers_of_frost))
        {
          p->_buffs.fingers_of_frost = 2;
          p->_buffs.shatter_combo = 0;
        }
        stack_winters_chill(this, p->talents.winters_chill / 3.0);
      }
      if (result == RESULT_CRIT)
      {
        trigger_crit_talents(this, direct_dmg);
        trigger_tier5_4pc(this);
      }
    }

    if (is_fire(school) && p->_buffs.combustion_crits != 0)
    {
      p->_buffs.combustion++;
      if (result == RESULT_CRIT && --p->_buffs.combustion_crits == 0)
        p->_buffs.combustion = 0;
    }

    if (is_frost(school))
      trigger_brain_freeze(this);

    // a Clearcasting proc of this spell keeps a fresh Arcane Potency for the next
    if (p->_buffs.arcane_potency && !p->_buffs.clearcasting)
    {
      p->aura_loss("Arcane Potency");
      p->_buffs.arcane_potency = 0;
    }
  }

  bool ready() override
  {
    const mage_t* p = mage();
    if (dps_rotation && p->rotation.current != 1)
      return false;
    if (dpm_rotation && p->rotation.current != 2)
      return false;
    if (arcane_power && !p->_buffs.arcane_power)
      return false;
    if (icy_veins && !p->_buffs.icy_veins)
      return false;
    return spell_t::ready();
  }

  // Torment the Weak: more damage against a hindered target.
  void torment_the_weak()
  {
    if (hindered(sim->target))
      player_multiplier *= 1.0 + 0.04 * mage()->talents.torment_the_weak;
  }
};

// ---------------------------------------------------------------------------
// Talent and proc triggers
// ---------------------------------------------------------------------------

// The dot that critical fire damage leaves: two ticks 2 s apart of exactly
// its per-tick damage, untouched by any player or target modifier.  Never
// executed, only ticked.
struct ignite_t : public mage_spell_t
{
  explicit ignite_t(mage_t* p) : mage_spell_t("ignite", p, SCHOOL_FIRE, TREE_FIRE)
  {
    background = true;
    proc = true;
    trigger_gcd = 0;
    may_resist = false;
    num_ticks = 2;
    base_tick_time = 2.0;
    tick_power_mod = 0;
    tick_may_crit = false;
  }
  void player_buff() override {}
  void target_debuff(int) override {}

  // From 3.2.0, Empowered Fire may return mana with each tick.
  void tick() override
  {
    mage_spell_t::tick();
    mage_t* p = mage();
    if (sim->patch_3_2_0 && p->talents.empowered_fire > 0 &&
        p->_rngs.empowered_fire->roll(p->talents.empowered_fire / 3.0))
      p->resource_gain(RESOURCE_MANA, 0.01 * p->resource_base[RESOURCE_MANA],
                       p->_gains.empowered_fire);
  }
};

// A critical fire or frostfire hit ignites the target for 8% of its damage
// per rank over two ticks; a running ignite rolls what it has not dealt into
// the new one.  A crit that dealt nothing ignites nothing.
void trigger_ignite(action_t* spell, double damage)
{
  if (!is_fire(spell->school) || damage <= 0)
    return;
  mage_t* p = spell->player->cast_mage();
  if (p->talents.ignite <= 0)
    return;
  sim_t* sim = spell->sim;
  double amount = p->talents.ignite * 0.08 * damage;

  if (sim->merge_ignite)
  {
    // booked as a tick of the critting spell itself
    spell->result = RESULT_HIT;
    spell->tick_dmg = amount;
    spell->assess_damage(amount, DMG_OVER_TIME);
    spell->update_stats(DMG_OVER_TIME);
    spell->result = RESULT_CRIT;
    return;
  }

  if (!p->active_ignite)
  {
    p->active_ignite = new ignite_t(p);
    p->active_ignite->reset();
  }
  action_t* dot = p->active_ignite;
  if (dot->ticking)
  {
    p->_procs.deferred_ignite->occur();
    if (sim->debug)
      log_t::output(sim, "Player %s defers Ignite.", p->name());
    amount += (dot->num_ticks - dot->current_tick) * dot->base_td;
    dot->cancel();
  }
  dot->base_td = amount * 0.5;
  dot->current_tick = 0;
  dot->schedule_tick();
}

// What a mage spell's crit brings beside its damage: Burnout's mana on top
// of what it cost, Ignite, and Master of Elements' share of the base cost
// back.  A spell that cost nothing burns and returns nothing.
void trigger_crit_talents(action_t* spell, double damage)
{
  mage_t* p = spell->player->cast_mage();
  double consumed = spell->resource_consumed;
  if (p->talents.burnout > 0 && consumed > 0)
    p->resource_loss(RESOURCE_MANA, 0.01 * p->talents.burnout * consumed);
  trigger_ignite(spell, damage);
  if (p->talents.master_of_elements > 0 && consumed > 0)
    p->resource_gain(RESOURCE_MANA, 0.1 * p->talents.master_of_elements * spell->base_cost,
                     p->_gains.master_of_elements);
}

// Two kept crits in a row bring Hot Streak; anything else starts the count
// over.  With "smooth_rng" every spell that landed is rolled afresh for a
// crit on the global stream, as independent rolls would give it.  Rolling
// only the plain hits again counted a crit as 1 - (1 - c)^2 likely, and gave
// smoothed runs (every smoothed scale-factor run among them) some 60% more
// Hot Streaks than the fights they stand for.
void trigger_hot_streak(action_t* spell)
{
  mage_t* p = spell->player->cast_mage();
  int rank = p->talents.hot_streak;
  if (rank <= 0)
    return;
  sim_t* sim = spell->sim;

  int r = spell->result;
  if (sim->smooth_rng && (r == RESULT_HIT || r == RESULT_CRIT))
    r = sim->rng->roll(spell->total_crit()) ? RESULT_CRIT : RESULT_HIT;

  if (r == RESULT_CRIT && p->_rngs.hot_streak->roll(rank * 0.3333333333333333))
  {
    if (++p->_buffs.hot_streak_crits == 2)
    {
      p->_buffs.hot_streak_crits = 0;
      if (!hot_streak_effect.refresh(p->_expirations.hot_streak))
      {
        p->_buffs.hot_streak = sim->current_time;
        p->aura_gain("Hot Streak");
        hot_streak_effect.post(sim, p, p->_expirations.hot_streak);
      }
    }
    return;
  }
  p->_buffs.hot_streak_crits = 0;
}

void trigger_missile_barrage(action_t* spell)
{
  mage_t* p = spell->player->cast_mage();
  int rank = p->talents.missile_barrage;
  if (rank <= 0 || !p->_rngs.missile_barrage->roll(0.04 * rank))
    return;
  if (missile_barrage_effect.refresh(p->_expirations.missile_barrage))
    return;
  p->_buffs.missile_barrage = spell->sim->current_time;
  p->aura_gain("Missile Barrage");
  missile_barrage_effect.post(spell->sim, p, p->_expirations.missile_barrage);
}

// A refreshed Brain Freeze counts as gained anew.
void trigger_brain_freeze(action_t* spell)
{
  if (!is_frost(spell->school))
    return;
  mage_t* p = spell->player->cast_mage();
  if (!p->_rngs.brain_freeze->roll(0.05 * p->talents.brain_freeze))
    return;
  p->_buffs.brain_freeze = spell->sim->current_time;
  if (brain_freeze_effect.refresh(p->_expirations.brain_freeze))
    return;
  p->aura_gain("Brain Freeze");
  brain_freeze_effect.post(spell->sim, p, p->_expirations.brain_freeze);
}

// Frostbite cannot freeze a target more than one level above the mage.
void trigger_frostbite(action_t* spell)
{
  mage_t* p = spell->player->cast_mage();
  sim_t* sim = spell->sim;
  target_t* t = sim->target;
  if (t->level > p->level + 1 || !p->_rngs.frostbite->roll(0.05 * p->talents.frostbite))
    return;
  if (frozen_effect.refresh(t->expirations.frozen))
    return;
  t->debuffs.frozen = sim->current_time;
  target_log(sim, "Target %s gains Frozen");
  frozen_effect.post(sim, nullptr, t->expirations.frozen);
}

void trigger_winters_grasp(action_t* spell)
{
  mage_t* p = spell->player->cast_mage();
  sim_t* sim = spell->sim;
  target_t* t = sim->target;
  if (!p->_rngs.winters_grasp->roll(0.05 * p->talents.winters_grasp))
    return;
  if (winters_grasp_effect.refresh(t->expirations.winters_grasp))
    return;
  t->debuffs.winters_grasp = 1;
  t->debuffs.frozen = sim->current_time;
  target_log(sim, "Target %s gains Winters Grasp");
  winters_grasp_effect.post(sim, nullptr, t->expirations.winters_grasp);
}

// A chance of 1 or more needs no roll and no mage (a mirror image's blast).
void stack_winters_chill(action_t* spell, double chance)
{
  sim_t* sim = spell->sim;
  if (chance < 1 && !spell->player->cast_mage()->_rngs.winters_chill->roll(chance))
    return;
  target_t* t = sim->target;
  if (t->debuffs.winters_chill < 5)
  {
    t->debuffs.winters_chill++;
    if (sim->log)
      log_t::output(sim, "Target %s gains Winters Chill %d", t->name.c_str(),
                    t->debuffs.winters_chill);
  }
  if (!winters_chill_effect.refresh(t->expirations.winters_chill))
    winters_chill_effect.post(sim, nullptr, t->expirations.winters_chill);
}

// With the glyph one application gives all five stacks.
void stack_improved_scorch(action_t* spell)
{
  mage_t* p = spell->player->cast_mage();
  int rank = p->talents.improved_scorch;
  if (rank <= 0 || !p->_rngs.improved_scorch->roll(rank / 3.0))
    return;
  sim_t* sim = spell->sim;
  target_t* t = sim->target;
  if (t->debuffs.improved_scorch < 5)
  {
    t->debuffs.improved_scorch =
      std::min(5, t->debuffs.improved_scorch + (p->glyphs.improved_scorch ? 5 : 1));
    if (sim->log)
      log_t::output(sim, "%s gains Improved Scorch %d", t->name.c_str(),
                    t->debuffs.improved_scorch);
  }
  if (!improved_scorch_effect.refresh(t->expirations.improved_scorch))
    improved_scorch_effect.post(sim, nullptr, t->expirations.improved_scorch);
}

void trigger_tier5_4pc(action_t* spell)
{
  player_t* p = spell->player;
  if (!p->set_bonus.tier5_4pc())
    return;
  p->procs.tier5_4pc->occur();
  if (tier5_4pc_effect.refresh(p->expirations.tier5_4pc))
    return;
  p->spell_power[SCHOOL_MAX] += TIER5_4PC_SPELL_POWER;
  p->aura_gain("Tier5 Buff");
  tier5_4pc_effect.post(spell->sim, p, p->expirations.tier5_4pc);
}

// The roll comes first, even while the 45 s cooldown runs.
void trigger_tier8_2pc(action_t* spell)
{
  player_t* p = spell->player;
  sim_t* sim = spell->sim;
  if (!p->set_bonus.tier8_2pc() || !p->rngs.tier8_2pc->roll(0.25))
    return;
  if (sim->current_time < p->cooldowns.tier8_2pc)
    return;
  p->procs.tier8_2pc->occur();
  if (tier8_2pc_effect.refresh(p->expirations.tier8_2pc))
    return;
  p->spell_power[SCHOOL_MAX] += TIER8_2PC_SPELL_POWER;
  p->buffs.tier8_2pc = 1;
  p->cooldowns.tier8_2pc = sim->current_time + 45;
  p->aura_gain("Tier 8 2 Piece");
  tier8_2pc_effect.post(sim, p, p->expirations.tier8_2pc);
}

// Health lost becomes spell power for 10 s (5% per rank of the loss); what
// is left of a running bonus adds to the new one, up to 5% of maximum health.
void trigger_incanters_absorption(mage_t* p, double amount)
{
  int rank = p->talents.incanters_absorption;
  if (rank <= 0)
    return;
  sim_t* sim = p->sim;
  double bonus = amount * rank * 0.05;
  event_t*& pending = p->_expirations.incanters_absorption;
  bonus += expiration_t::remains(pending) * p->_buffs.incanters_absorption / 10;
  p->_buffs.incanters_absorption = std::min(bonus, 0.05 * p->resource_max[RESOURCE_HEALTH]);
  if (incanters_absorption_effect.refresh(pending))
    return;
  p->aura_gain("Incanter's Absorption");
  incanters_absorption_effect.post(sim, p, pending);
}

// ---------------------------------------------------------------------------
// Arcane
// ---------------------------------------------------------------------------

const rank_t arcane_blast_ranks[] = {
  { 80, 4, 1185, 1377, 0, 0.08 }, { 76, 3, 1047, 1215, 0, 0.08 }, { 71, 2, 897, 1041, 0, 0.08 },
  { 64, 1, 842, 978, 0, 195 },    { 0, 0, 0, 0, 0, 0 },
};

const rank_t arcane_barrage_ranks[] = {
  { 80, 3, 936, 1144, 0, 0.18 },
  { 70, 2, 709, 865, 0, 0.18 },
  { 60, 1, 386, 470, 0, 0.18 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t arcane_missiles_ranks[] = {
  { 79, 13, 360, 360, 0, 0 }, { 75, 12, 320, 320, 0, 0 }, { 70, 11, 280, 280, 0, 0 },
  { 69, 10, 260, 260, 0, 0 }, { 63, 9, 240, 240, 0, 0 },  { 60, 8, 230, 230, 0, 0 },
  { 0, 0, 0, 0, 0, 0 },
};

// The Arcane Blast stacks raise the damage of the three arcane damage
// spells (15% each, 18% with the glyph), counted before the cast changes them.
void arcane_blast_bonus(mage_spell_t* s)
{
  mage_t* p = s->mage();
  int stacks = p->_buffs.arcane_blast;
  if (stacks > 0)
    s->player_multiplier *= 1.0 + (p->glyphs.arcane_blast ? 0.18 : 0.15) * stacks;
  for (int i = 0; i < 4; i++)
    sample(p->_uptimes.arcane_blast[i], i == stacks);
  s->torment_the_weak();
}

struct arcane_blast_t : public mage_spell_t
{
  int max = 0;  // "max": only below this many stacks; 0 never blocks

  arcane_blast_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("arcane_blast", p, SCHOOL_ARCANE, TREE_ARCANE)
  {
    const option_t options[] = {
      { "ap_burn", OPTION_DEPRECATED, const_cast<char*>("arcane_power") },
      { "max", OPTION_INT, &max },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(arcane_blast_ranks);
    if (sim->patch_3_2_0)
      base_cost *= 0.88;
    base_cost *= precision_factor() * arcane_focus_factor() * frost_channeling_factor();

    const mage_t::talents_t& t = p->talents;
    base_execute_time = 2.5;
    may_crit = true;
    direct_power_mod = 2.5 / 3.5 + 0.03 * t.arcane_empowerment;
    base_multiplier *= (1.0 + 0.02 * t.spell_impact) * (1.0 + 0.01 * t.arcane_instability);
    if (p->set_bonus.tier5_2pc())
      base_multiplier *= 1.05;
    base_crit += 0.01 * t.arcane_instability + 0.02 * t.arcane_impact + 0.02 * t.incineration;
    base_hit += 0.01 * t.arcane_focus;
    base_crit_bonus_multiplier *= crit_bonus_factor();
  }

  // Each stack adds twice the base cost; nothing is added to a free cast.
  double cost() const override
  {
    double c = mage_spell_t::cost();
    if (c == 0)
      return 0;
    c += 2 * base_cost * mage()->_buffs.arcane_blast;
    if (player->set_bonus.tier5_2pc())
      c += 0.05 * base_cost;
    return c;
  }

  void player_buff() override
  {
    mage_spell_t::player_buff();
    arcane_blast_bonus(this);
  }

  void execute() override
  {
    mage_spell_t::execute();
    if (result_is_hit())
    {
      trigger_missile_barrage(this);
      trigger_tier8_2pc(this);
    }
    mage_t* p = mage();
    if (p->_buffs.arcane_blast < 3)
    {
      p->_buffs.arcane_blast++;
      if (sim->debug)
        log_t::output(sim, "%s gains Arcane Blast %d", p->name(), p->_buffs.arcane_blast);
    }
    if (!arcane_blast_effect.refresh(p->_expirations.arcane_blast))
    {
      p->aura_gain("Arcane Blast");
      arcane_blast_effect.post(sim, p, p->_expirations.arcane_blast);
    }
  }

  bool ready() override
  {
    if (!mage_spell_t::ready())
      return false;
    return max <= 0 || mage()->_buffs.arcane_blast < max;
  }
};

struct arcane_barrage_t : public mage_spell_t
{
  arcane_barrage_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("arcane_barrage", p, SCHOOL_ARCANE, TREE_ARCANE)
  {
    parse_options(nullptr, options_str);
    init_rank(arcane_barrage_ranks);
    base_cost *= precision_factor() * arcane_focus_factor() *
                 reduced(0.2 * p->glyphs.arcane_barrage) * frost_channeling_factor();

    const mage_t::talents_t& t = p->talents;
    cooldown = 3;
    may_crit = true;
    direct_power_mod = 2.5 / 3.5;
    base_multiplier *= 1.0 + 0.01 * t.arcane_instability;
    base_crit += 0.01 * t.arcane_instability;
    base_hit += 0.01 * t.arcane_focus;
    base_crit_bonus_multiplier *= crit_bonus_factor();
  }

  void player_buff() override
  {
    mage_spell_t::player_buff();
    arcane_blast_bonus(this);
  }

  // The stacks go, landed or not, after this barrage took their bonus.
  void execute() override
  {
    mage_spell_t::execute();
    if (result_is_hit())
      trigger_missile_barrage(this);
    expiration_t::end_early(mage()->_expirations.arcane_blast);
  }
};

// One missile of the channel: rolled and dealt at each channel tick, booked
// as a tick of the shared "arcane_missiles" record.
struct arcane_missiles_tick_t : public mage_spell_t
{
  arcane_missiles_tick_t(mage_t* p, int rank)
    : mage_spell_t("arcane_missiles", p, SCHOOL_ARCANE, TREE_ARCANE)
  {
    background = true;
    secondary = true;  // no "performs" line and no booking by the common execution
    trigger_gcd = 0;
    rank_index = rank;
    init_rank(arcane_missiles_ranks);

    const mage_t::talents_t& t = p->talents;
    may_crit = true;
    direct_power_mod = 1.0 / 3.5 + 0.03 * t.arcane_empowerment;
    base_multiplier *= 1.0 + 0.01 * t.arcane_instability;
    if (p->set_bonus.tier6_4pc())
      base_multiplier *= 1.05;
    base_crit += 0.01 * t.arcane_instability;
    base_hit += 0.01 * t.arcane_focus;
    base_crit_bonus_multiplier *= crit_bonus_factor() + (p->glyphs.arcane_missiles ? 0.25 : 0.0);
  }

  void player_buff() override
  {
    mage_spell_t::player_buff();
    arcane_blast_bonus(this);
  }

  void execute() override
  {
    mage_spell_t::execute();
    tick_dmg = direct_dmg;
    update_stats(DMG_OVER_TIME);
  }
};

// The channel: five ticks that each fire a missile; twice as fast under
// Missile Barrage, which the channel uses up.
struct arcane_missiles_t : public mage_spell_t
{
  arcane_missiles_tick_t* tick_spell;
  int barrage = 0;    // "barrage": only on an established Missile Barrage
  int clearcast = 0;  // "clearcast": only on an established, free Clearcasting

  arcane_missiles_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("arcane_missiles", p, SCHOOL_ARCANE, TREE_ARCANE)
  {
    const option_t options[] = {
      { "barrage", OPTION_SWITCH, &barrage },
      { "clearcast", OPTION_SWITCH, &clearcast },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    harmful = false;
    channeled = true;
    num_ticks = 5;
    base_tick_time = 1.0;
    base_cost = 0.31 * p->resource_base[RESOURCE_MANA] * precision_factor() *
                arcane_focus_factor() * frost_channeling_factor();
    // the channel's "rank" picks the missile's rank
    tick_spell = new arcane_missiles_tick_t(p, rank_index);
  }

  bool ready() override
  {
    if (!mage_spell_t::ready())
      return false;
    const mage_t* p = mage();
    if (barrage && !established(sim, p->_buffs.missile_barrage))
      return false;
    if (clearcast && (cost() != 0 || !established(sim, p->_buffs.clearcasting)))
      return false;
    return true;
  }

  void execute() override
  {
    mage_t* p = mage();
    base_tick_time = p->_buffs.missile_barrage ? 0.5 : 1.0;
    sample(p->_uptimes.missile_barrage, p->_buffs.missile_barrage != 0);
    if (p->_buffs.missile_barrage)
    {
      if (p->set_bonus.tier8_4pc() && p->rngs.tier8_4pc->roll(0.1))
        p->procs.tier8_4pc->occur();
      else
        expiration_t::end_early(p->_expirations.missile_barrage);
    }
    mage_spell_t::execute();
  }

  void tick() override
  {
    if (sim->debug)
      log_t::output(sim, "%s ticks (%d of %d)", name(), current_tick, num_ticks);
    tick_spell->execute();
    update_time(DMG_OVER_TIME);
  }

  // The channel's end uses up Arcane Potency (unless Clearcasting keeps it)
  // and the Arcane Blast stacks.
  void last_tick() override
  {
    mage_spell_t::last_tick();
    mage_t* p = mage();
    if (p->_buffs.arcane_potency && !p->_buffs.clearcasting)
    {
      p->aura_loss("Arcane Potency");
      p->_buffs.arcane_potency = 0;
    }
    expiration_t::end_early(p->_expirations.arcane_blast);
  }
};

// 20% more damage for 15 s (18 s with the glyph) at a fifth more cost.  The
// mage keeps no hold of the end, so a second cast posts a second end and the
// first to come ends the buff.
struct arcane_power_t : public mage_spell_t
{
  explicit arcane_power_t(mage_t* p) : mage_spell_t("arcane_power", p, SCHOOL_ARCANE, TREE_ARCANE)
  {
    harmful = false;
    trigger_gcd = 0;
    cooldown = 120 * reduced(0.15 * p->talents.arcane_flows);
  }

  // Extra Arcane Flows ranks bring the cooldown to 0: then it waits for its
  // buff to end.
  bool ready() override
  {
    return ready_and<mage_spell_t>(zero_cooldown_gate(!mage()->_buffs.arcane_power));
  }

  void execute() override
  {
    log_performs();
    consume_resource();
    update_ready();
    mage_t* p = mage();
    p->aura_gain("Arcane Power");
    p->_buffs.arcane_power = 1;
    new (sim) expiration_t(sim, p, "Arcane Power Expiration", p->glyphs.arcane_power ? 18 : 15,
                           [](expiration_t& e) {
                             mage_t* m = e.player->cast_mage();
                             m->aura_loss("Arcane Power");
                             m->_buffs.arcane_power = 0;
                           });
  }
};

// Makes a second action instant: the option text names it ("arcane_blast",
// "pyroblast,hot_streak=1"); that action is never chosen on its own.
struct presence_of_mind_t : public mage_spell_t
{
  action_t* coupled_action;

  presence_of_mind_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("presence_of_mind", p, SCHOOL_ARCANE, TREE_ARCANE)
  {
    if (options_str.empty())
    {
      log_t::output(sim, "quillbex: The presence_of_mind action must be coupled with a second "
                         "action.");
      throw run_stop_t { 1 };
    }
    size_t cut = options_str.find(',');
    std::string coupled_name = options_str.substr(0, cut);
    std::string coupled_options = cut == std::string::npos ? "" : options_str.substr(cut + 1);
    coupled_action = p->build_action(coupled_name, coupled_options);
    options_read = true;
    if (!coupled_action)
      quit_unknown_action(p, coupled_name, " after presence_of_mind");
    coupled_action->base_execute_time = 0;
    coupled_action->background = true;

    harmful = false;
    cooldown =
      (120 - (p->set_bonus.tier4_4pc() ? 24 : 0)) * reduced(0.15 * p->talents.arcane_flows);
  }

  bool ready() override { return mage_spell_t::ready() && coupled_action->ready(); }

  // The coupled action lands in the same instant, with Arcane Potency.
  void execute() override
  {
    log_performs();
    mage_t* p = mage();
    p->aura_gain("Presence of Mind");
    player->last_foreground_action = coupled_action;
    if (p->talents.arcane_potency > 0)
    {
      p->aura_gain("Arcane Potency");
      p->_buffs.arcane_potency = p->talents.arcane_potency;
    }
    coupled_action->execute();
    p->aura_loss("Presence of Mind");
    update_ready();
  }
};

// Slows the target for 15 s; the slowed target is hindered for Torment the
// Weak.  Nothing holds the end: Slow is not ready while the target is slowed.
struct slow_t : public mage_spell_t
{
  explicit slow_t(mage_t* p) : mage_spell_t("slow", p, SCHOOL_ARCANE, TREE_ARCANE)
  {
    harmful = false;
    base_cost = 0.12 * p->resource_base[RESOURCE_MANA];
  }

  bool ready() override { return mage_spell_t::ready() && !hindered(sim->target); }

  void execute() override
  {
    log_performs();
    consume_resource();
    update_ready();
    target_log(sim, "Target %s gains Slow");
    sim->target->debuffs.slow = 1;
    new (sim) expiration_t(sim, nullptr, "Slow Expiration", 15, [](expiration_t& e) {
      target_log(e.sim, "Target %s loses Slow");
      e.sim->target->debuffs.slow = 0;
    });
  }
};

// ---------------------------------------------------------------------------
// Fire
// ---------------------------------------------------------------------------

const rank_t fire_ball_ranks[] = {
  { 78, 16, 888, 1132, 0, 0.19 }, { 74, 15, 783, 997, 0, 0.19 }, { 70, 14, 717, 913, 0, 0.19 },
  { 66, 13, 633, 805, 0, 425 },   { 60, 12, 596, 760, 0, 410 },  { 60, 11, 561, 715, 0, 395 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t pyroblast_ranks[] = {
  { 77, 12, 1190, 1510, 75, 0.22 }, { 73, 11, 1014, 1286, 64, 0.22 },
  { 70, 10, 939, 1191, 59, 500 },   { 66, 9, 846, 1074, 52, 460 },
  { 60, 8, 708, 898, 45, 440 },     { 0, 0, 0, 0, 0, 0 },
};

const rank_t fire_blast_ranks[] = {
  { 80, 11, 925, 1095, 0, 0.21 }, { 74, 10, 760, 900, 0, 0.21 }, { 70, 9, 664, 786, 0, 465 },
  { 61, 8, 539, 637, 0, 400 },    { 54, 7, 431, 509, 0, 340 },   { 0, 0, 0, 0, 0, 0 },
};

const rank_t living_bomb_ranks[] = {
  { 80, 3, 759, 759, 690, 0.22 },
  { 70, 2, 568, 568, 512, 0.22 },
  { 60, 1, 336, 336, 306, 0.22 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t frostfire_bolt_ranks[] = {
  { 80, 2, 722, 838, 30, 0.14 },
  { 75, 1, 629, 731, 20, 0.14 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t scorch_ranks[] = {
  { 78, 11, 376, 444, 0, 0.08 }, { 73, 10, 321, 379, 0, 0.08 }, { 70, 9, 305, 361, 0, 180 },
  { 64, 8, 269, 317, 0, 165 },   { 58, 7, 233, 275, 0, 150 },   { 0, 0, 0, 0, 0, 0 },
};

// The crit terms every fire spell takes from the fire tree and Arcane
// Instability.
double fire_crit(const mage_t::talents_t& t)
{
  return 0.01 * t.arcane_instability + 0.02 * t.critical_mass + 0.01 * t.pyromaniac;
}

// Uses up a proc buff that a spell consumed, unless the tier-8 four-piece
// (10%) keeps it.
void use_up(mage_t* p, event_t*& expiration)
{
  if (p->set_bonus.tier8_4pc() && p->rngs.tier8_4pc->roll(0.1))
    p->procs.tier8_4pc->occur();
  else
    expiration_t::end_early(expiration);
}

// Instant and free under Brain Freeze, which it then uses up.
struct fire_ball_t : public mage_spell_t
{
  int brain_freeze = 0;  // "brain_freeze": only on an established Brain Freeze

  fire_ball_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("fire_ball", p, SCHOOL_FIRE, TREE_FIRE)
  {
    const option_t options[] = {
      { "brain_freeze", OPTION_SWITCH, &brain_freeze },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(fire_ball_ranks);
    base_cost *= precision_factor() * frost_channeling_factor();

    const mage_t::talents_t& t = p->talents;
    base_execute_time = 3.5 - 0.1 * t.improved_fire_ball;
    may_crit = true;
    direct_power_mod = 1.0 + 0.05 * t.empowered_fire;
    base_multiplier *= (1.0 + 0.02 * t.fire_power) * (1.0 + 0.01 * t.arcane_instability) *
                       (1.0 + 0.02 * t.spell_impact);
    if (p->set_bonus.tier6_4pc())
      base_multiplier *= 1.05;
    base_crit += fire_crit(t) + 0.01 * t.improved_scorch + (p->glyphs.fire_ball ? 0.05 : 0.0);
    base_crit_bonus_multiplier *= crit_bonus_factor();
  }

  double cost() const override
  {
    if (mage()->_buffs.brain_freeze)
      return 0;
    return mage_spell_t::cost();
  }

  double execute_time() const override
  {
    if (mage()->_buffs.brain_freeze)
      return 0;
    return mage_spell_t::execute_time();
  }

  void player_buff() override
  {
    mage_spell_t::player_buff();
    torment_the_weak();
  }

  // Every fireball that lands while Brain Freeze is up uses it, also one
  // begun before it came.
  void execute() override
  {
    mage_spell_t::execute();
    if (result_is_hit())
    {
      trigger_missile_barrage(this);
      trigger_tier8_2pc(this);
    }
    trigger_hot_streak(this);
    mage_t* p = mage();
    if (p->_expirations.brain_freeze)
      use_up(p, p->_expirations.brain_freeze);
  }

  bool ready() override
  {
    if (!mage_spell_t::ready())
      return false;
    return !brain_freeze || established(sim, mage()->_buffs.brain_freeze);
  }
};

// Instant under Hot Streak, which it then uses up.
struct pyroblast_t : public mage_spell_t
{
  int hot_streak = 0;  // "hot_streak": only on an established Hot Streak

  pyroblast_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("pyroblast", p, SCHOOL_FIRE, TREE_FIRE)
  {
    const option_t options[] = {
      { "hot_streak", OPTION_SWITCH, &hot_streak },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(pyroblast_ranks);
    base_cost *= precision_factor() * frost_channeling_factor();

    const mage_t::talents_t& t = p->talents;
    base_execute_time = 5.0;
    may_crit = true;
    direct_power_mod = 1.15;
    num_ticks = 4;
    base_tick_time = 3.0;
    tick_power_mod = 0.05;
    base_multiplier *= (1.0 + 0.02 * t.fire_power) * (1.0 + 0.01 * t.arcane_instability);
    base_crit += fire_crit(t) + 0.02 * t.world_in_flames;
    base_crit_bonus_multiplier *= crit_bonus_factor();
  }

  double execute_time() const override
  {
    if (mage()->_buffs.hot_streak)
      return 0;
    return mage_spell_t::execute_time();
  }

  void execute() override
  {
    mage_spell_t::execute();
    mage_t* p = mage();
    if (p->_expirations.hot_streak)
    {
      p->_procs.hot_streak_pyroblast->occur();
      use_up(p, p->_expirations.hot_streak);
    }
    // the next Hot Streak is not held back by this one's ticks
    if (hot_streak)
      duration_ready = 0;
  }

  bool ready() override
  {
    if (!mage_spell_t::ready())
      return false;
    return !hot_streak || established(sim, mage()->_buffs.hot_streak);
  }
};

// Three crits for fire and frostfire spells, each of them adding to the
// crit chance of the next (the effect lives in the spell base).
struct combustion_t : public mage_spell_t
{
  explicit combustion_t(mage_t* p) : mage_spell_t("combustion", p, SCHOOL_FIRE, TREE_FIRE)
  {
    harmful = false;
    cooldown = 180;
  }

  void execute() override
  {
    log_performs();
    mage_t* p = mage();
    p->aura_gain("Combustion");
    p->_buffs.combustion = 0;
    p->_buffs.combustion_crits = 3;
    update_ready();
  }
};

struct fire_blast_t : public mage_spell_t
{
  fire_blast_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("fire_blast", p, SCHOOL_FIRE, TREE_FIRE)
  {
    parse_options(nullptr, options_str);
    init_rank(fire_blast_ranks);
    base_cost *= precision_factor() * frost_channeling_factor();

    const mage_t::talents_t& t = p->talents;
    cooldown = std::max(0.0, 8 - 0.5 * t.improved_fire_blast);
    may_crit = true;
    direct_power_mod = 1.5 / 3.5;
    base_multiplier *= (1.0 + 0.02 * t.fire_power) * (1.0 + 0.01 * t.arcane_instability) *
                       (1.0 + 0.02 * t.spell_impact);
    base_crit += fire_crit(t) + 0.02 * t.incineration;
    base_crit_bonus_multiplier *= crit_bonus_factor();
  }

  void execute() override
  {
    mage_spell_t::execute();
    trigger_hot_streak(this);
  }
};

// A bomb whose four ticks burn and whose last tick explodes.  The cast deals
// nothing directly; the explosion rolls its own result with the cast's
// player values.
struct living_bomb_t : public mage_spell_t
{
  double explosion_dmg = 0;  // the explosion as last computed

  living_bomb_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("living_bomb", p, SCHOOL_FIRE, TREE_FIRE)
  {
    parse_options(nullptr, options_str);
    init_rank(living_bomb_ranks);
    base_cost *= precision_factor() * frost_channeling_factor();

    const mage_t::talents_t& t = p->talents;
    may_crit = true;
    direct_power_mod = 0.4;
    num_ticks = 4;
    base_tick_time = 3.0;
    tick_power_mod = 0.2;
    tick_may_crit = p->glyphs.living_bomb != 0;
    base_multiplier *= (1.0 + 0.02 * t.fire_power) * (1.0 + 0.01 * t.arcane_instability);
    base_crit += fire_crit(t) + 0.02 * t.world_in_flames;
    base_crit_bonus_multiplier *= crit_bonus_factor();
  }

  // The explosion is held back for the last tick.
  double calculate_direct_damage() override
  {
    explosion_dmg = mage_spell_t::calculate_direct_damage();
    direct_dmg = 0;
    return 0;
  }

  void last_tick() override
  {
    target_debuff(DMG_DIRECT);
    calculate_result();
    if (result_is_hit())
    {
      calculate_direct_damage();
      direct_dmg = explosion_dmg;
      if (direct_dmg > 0)
        assess_damage(direct_dmg, DMG_DIRECT);
      if (result == RESULT_CRIT)
        trigger_crit_talents(this, explosion_dmg);
    }
    update_stats(DMG_DIRECT);
    mage_spell_t::last_tick();
  }
};

// Frostfire counts as fire and as frost.  "dot_wait" gives it its three
// small ticks, so a new bolt waits for them.
struct frostfire_bolt_t : public mage_spell_t
{
  int dot_wait = 0;

  frostfire_bolt_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("frostfire_bolt", p, SCHOOL_FROSTFIRE, TREE_FROST)
  {
    const option_t options[] = {
      { "dot_wait", OPTION_SWITCH, &dot_wait },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(frostfire_bolt_ranks);
    base_cost *= precision_factor() * frost_channeling_factor();

    const mage_t::talents_t& t = p->talents;
    base_execute_time = 3.0;
    may_crit = true;
    direct_power_mod = 3.0 / 3.5 + 0.05 * t.empowered_fire;
    if (dot_wait)
    {
      num_ticks = 3;
      base_tick_time = 3.0;
      tick_power_mod = 0;
    }
    base_multiplier *= (1.0 + 0.02 * t.fire_power) * (1.0 + 0.01 * t.arcane_instability) *
                       (1.0 + 0.02 * t.piercing_ice) * (1.0 + 0.01 * t.arctic_winds) *
                       (1.0 + 0.01 * t.chilled_to_the_bone);
    if (p->glyphs.frostfire)
      base_multiplier *= 1.02;
    base_crit += fire_crit(t) + 0.01 * t.improved_scorch + (p->glyphs.frostfire ? 0.02 : 0.0);
    base_crit_bonus_multiplier *= crit_bonus_factor() + t.ice_shards / 3.0;
  }

  void player_buff() override
  {
    mage_spell_t::player_buff();
    torment_the_weak();
  }

  void execute() override
  {
    mage_spell_t::execute();
    if (result_is_hit())
    {
      trigger_missile_barrage(this);
      trigger_tier8_2pc(this);
    }
    trigger_hot_streak(this);
  }
};

// "debuff" keeps Improved Scorch up: ready only when the debuff is missing
// or has at most 6 s left.
struct scorch_t : public mage_spell_t
{
  int debuff = 0;

  scorch_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("scorch", p, SCHOOL_FIRE, TREE_FIRE)
  {
    const option_t options[] = {
      { "debuff", OPTION_SWITCH, &debuff },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    if (debuff && p->talents.improved_scorch <= 0)
      quit_run("quillbex: Player %s: the scorch action with 'debuff=1' needs the "
               "improved_scorch talent.\n",
               p->name());
    init_rank(scorch_ranks);
    base_cost *= precision_factor() * frost_channeling_factor();

    const mage_t::talents_t& t = p->talents;
    base_execute_time = 1.5;
    may_crit = true;
    direct_power_mod = 1.5 / 3.5;
    base_multiplier *= (1.0 + 0.02 * t.fire_power) * (1.0 + 0.01 * t.arcane_instability) *
                       (1.0 + 0.02 * t.spell_impact);
    base_crit += fire_crit(t) + 0.02 * t.incineration + 0.01 * t.improved_scorch;
    base_crit_bonus_multiplier *= crit_bonus_factor();
  }

  bool ready() override
  {
    if (!mage_spell_t::ready())
      return false;
    if (!debuff)
      return true;
    const target_t* t = sim->target;
    // the debuff of the same kind from a warlock counts instead
    if (t->debuffs.improved_shadow_bolt)
      return false;
    if (t->expirations.improved_scorch)
      return t->expirations.improved_scorch->due() - 6 <= sim->current_time;
    // a raid-supplied debuff has no end to watch
    return t->debuffs.improved_scorch <= 0;
  }

  void execute() override
  {
    mage_spell_t::execute();
    if (result_is_hit())
      stack_improved_scorch(this);
    trigger_hot_streak(this);
  }
};

// ---------------------------------------------------------------------------
// Frost
// ---------------------------------------------------------------------------

const rank_t frost_bolt_ranks[] = {
  { 79, 16, 799, 861, 0, 0.13 }, { 75, 15, 702, 758, 0, 0.13 }, { 70, 14, 630, 680, 0, 0.13 },
  { 68, 13, 597, 644, 0, 330 },  { 62, 12, 522, 563, 0, 300 },  { 60, 11, 515, 555, 0, 290 },
  { 56, 10, 429, 463, 0, 260 },  { 50, 9, 353, 383, 0, 225 },   { 44, 8, 292, 316, 0, 195 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t ice_lance_ranks[] = {
  { 78, 3, 221, 255, 0, 0.07 },
  { 72, 2, 182, 210, 0, 0.07 },
  { 66, 1, 161, 187, 0, 150 },
  { 0, 0, 0, 0, 0, 0 },
};

// The "frozen" switches' test: a shatter combo, a Fingers of Frost charge,
// or a freeze the mage has had time to see.
bool counts_as_frozen(const mage_t* p)
{
  const sim_t* sim = p->sim;
  return p->_buffs.shatter_combo || p->_buffs.fingers_of_frost > 0 ||
         established(sim, sim->target->debuffs.frozen);
}

// When the target stops being frozen: the later end of the pending
// Frostbite and Winter's Grasp freezes; now when neither is pending.
double freeze_end(const sim_t* sim)
{
  const target_t* t = sim->target;
  double end = sim->current_time;
  if (t->expirations.frozen)
    end = std::max(end, t->expirations.frozen->due());
  if (t->expirations.winters_grasp)
    end = std::max(end, t->expirations.winters_grasp->due());
  return end;
}

// The crit bonus terms of the two frost damage spells.
double frost_crit_bonus(const mage_spell_t* s)
{
  return s->crit_bonus_factor() + s->mage()->talents.ice_shards / 3.0;
}

struct frost_bolt_t : public mage_spell_t
{
  int frozen = 0;  // "frozen": only while the target counts as frozen

  frost_bolt_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("frost_bolt", p, SCHOOL_FROST, TREE_FROST)
  {
    const option_t options[] = {
      { "frozen", OPTION_SWITCH, &frozen },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(frost_bolt_ranks);
    base_cost *= precision_factor() * frost_channeling_factor();

    const mage_t::talents_t& t = p->talents;
    base_execute_time = 3.0 - 0.1 * t.improved_frost_bolt;
    may_crit = true;
    direct_power_mod = 0.8142857142857142 + 0.05 * t.empowered_frost_bolt;
    base_multiplier *= (1.0 + 0.02 * t.piercing_ice) * (1.0 + 0.01 * t.arctic_winds) *
                       (1.0 + 0.01 * t.arcane_instability) * (1.0 + 0.01 * t.chilled_to_the_bone);
    if (p->set_bonus.tier6_4pc())
      base_multiplier *= 1.05;
    if (p->glyphs.frost_bolt)
      base_multiplier *= 1.05;
    base_crit +=
      0.01 * t.arcane_instability + 0.02 * t.empowered_frost_bolt + 0.01 * t.winters_chill;
    base_crit_bonus_multiplier *= frost_crit_bonus(this);
  }

  bool ready() override
  {
    if (frozen && !counts_as_frozen(mage()))
      return false;
    return mage_spell_t::ready();
  }

  void player_buff() override
  {
    mage_spell_t::player_buff();
    torment_the_weak();
  }

  // Improved Water Elemental gives the raid Replenishment on a hit.
  void execute() override
  {
    mage_spell_t::execute();
    if (!result_is_hit())
      return;
    trigger_missile_barrage(this);
    mage_t* p = mage();
    int rank = p->talents.improved_water_elemental;
    if (rank > 0 && p->_rngs.improved_water_elemental->roll(rank / 3.0))
      p->trigger_replenishment();
    trigger_tier8_2pc(this);
  }
};

// Three times the damage against a frozen target (four with the glyph
// against a higher-level one).  "fb_priority" gives way to a Frostbolt that
// would still land in the freeze, and to the Fingers of Frost charges.
struct ice_lance_t : public mage_spell_t
{
  int frozen = 0, fb_priority = 0;

  ice_lance_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("ice_lance", p, SCHOOL_FROST, TREE_FROST)
  {
    const option_t options[] = {
      { "frozen", OPTION_SWITCH, &frozen },
      { "fb_priority", OPTION_SWITCH, &fb_priority },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(ice_lance_ranks);
    base_cost *= precision_factor() * frost_channeling_factor();

    const mage_t::talents_t& t = p->talents;
    may_crit = true;
    direct_power_mod = 1.0 / 7;
    base_multiplier *= (1.0 + 0.02 * t.piercing_ice) * (1.0 + 0.02 * t.spell_impact) *
                       (1.0 + 0.01 * t.arcane_instability) * (1.0 + 0.01 * t.arctic_winds) *
                       (1.0 + 0.01 * t.chilled_to_the_bone);
    base_crit += 0.01 * t.arcane_instability;
    base_crit_bonus_multiplier *= frost_crit_bonus(this);
  }

  bool ready() override
  {
    if (!mage_spell_t::ready())
      return false;
    const mage_t* p = mage();
    if (frozen && !counts_as_frozen(p))
      return false;
    if (fb_priority)
    {
      if (established(sim, sim->target->debuffs.frozen) &&
          freeze_end(sim) > sim->current_time + 2.5 * haste())
        return false;
      if (p->_buffs.fingers_of_frost != 0)
        return false;
    }
    return true;
  }

  // Counted before the execution spends a Fingers of Frost charge.
  void player_buff() override
  {
    mage_spell_t::player_buff();
    const mage_t* p = mage();
    const target_t* t = sim->target;
    if (p->_buffs.shatter_combo || p->_buffs.fingers_of_frost > 0 || t->debuffs.frozen != 0)
      player_multiplier *= p->glyphs.ice_lance && t->level > p->level ? 4 : 3;
  }
};

// A fifth faster casts for 20 s.
struct icy_veins_t : public mage_spell_t
{
  icy_veins_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("icy_veins", p, SCHOOL_FROST, TREE_FROST)
  {
    parse_options(nullptr, options_str);
    harmful = false;
    trigger_gcd = 0;
    base_cost = 200;
    cooldown = 180 * reduced(p->talents.ice_floes / 15.0);
  }

  bool ready() override { return mage_spell_t::ready() && mage()->_buffs.icy_veins == 0; }

  void execute() override
  {
    log_performs();
    consume_resource();
    update_ready();
    mage_t* p = mage();
    p->aura_gain("Icy Veins");
    p->_buffs.icy_veins = 1;
    new (sim) expiration_t(sim, p, "Icy Veins Expiration", 20, [](expiration_t& e) {
      mage_t* m = e.player->cast_mage();
      m->aura_loss("Icy Veins");
      m->_buffs.icy_veins = 0;
    });
  }
};

// Ends the cooldown of every frost action of the mage, itself included,
// then starts its own.
struct cold_snap_t : public mage_spell_t
{
  cold_snap_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("cold_snap", p, SCHOOL_FROST, TREE_FROST)
  {
    parse_options(nullptr, options_str);
    harmful = false;
    cooldown = 600 * reduced(0.1 * p->talents.cold_as_ice);
  }

  void execute() override
  {
    log_performs();
    for (action_t* a = player->action_list; a; a = a->next)
      if (a->school == SCHOOL_FROST)
        a->cooldown_ready = 0;
    update_ready();
  }
};

// ---------------------------------------------------------------------------
// Mana, rotation and utility
// ---------------------------------------------------------------------------

// Mana when more than "trigger" is missing, on the cooldown it shares with
// the other actions of the "rune" group.
struct mana_gem_t : public action_t
{
  double trigger = 0, min = 3330, max = 3500;

  mana_gem_t(mage_t* p, const std::string& options_str)
    : action_t(ACTION_OTHER, "mana_gem", p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
  {
    const option_t options[] = {
      { "min", OPTION_REAL, &min },
      { "max", OPTION_REAL, &max },
      { "trigger", OPTION_REAL, &trigger },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    if (!complete_mana_restore(min, max, trigger, trigger))
      quit_run("quillbex: Player %s has a 'mana_gem' action that fails the check "
               "'max > 0 && trigger > 0'.\n",
               p->name());
    for (double factor : { p->glyphs.mana_gem ? 1.4 : 1.0, p->set_bonus.tier7_2pc() ? 1.4 : 1.0 })
    {
      min *= factor;
      max *= factor;
      trigger *= factor;
    }
    cooldown = 120;
    cooldown_group = "rune";
    trigger_gcd = 0;
    harmful = false;
  }

  bool ready() override
  {
    if (cooldown_ready > sim->current_time)
      return false;
    return player->resource_max[RESOURCE_MANA] - player->resource_current[RESOURCE_MANA] > trigger;
  }

  void execute() override
  {
    mage_t* p = player->cast_mage();
    if (sim->log)
      log_t::output(sim, "%s uses Mana Gem", p->name());
    double amount = sim->rng->range(min, max);
    if (p->set_bonus.tier7_2pc())
    {
      // the gem's cooldown outlasts the bonus, so nothing holds its end
      p->aura_gain("Tier7 2-Piece");
      p->spell_power[SCHOOL_MAX] += 225;
      new (sim) expiration_t(sim, p, "Tier7 2-Piece Expiration", 15, [](expiration_t& e) {
        e.player->aura_loss("Tier7 2-Piece");
        e.player->spell_power[SCHOOL_MAX] -= 225;
      });
    }
    p->resource_gain(RESOURCE_MANA, amount, p->_gains.mana_gem);
    p->share_cooldown(cooldown_group, cooldown);
  }
};

// 15% of maximum mana per tick, four ticks 2 s apart (five with the tier-6
// two-piece), when mana is low.
struct evocation_t : public mage_spell_t
{
  explicit evocation_t(mage_t* p) : mage_spell_t("evocation", p, SCHOOL_ARCANE, TREE_ARCANE)
  {
    harmful = false;
    channeled = true;
    num_ticks = p->set_bonus.tier6_2pc() ? 5 : 4;
    base_tick_time = 2.0;
    cooldown = std::max(0.0, 240 - 60.0 * p->talents.arcane_flows);
  }

  bool ready() override
  {
    if (!mage_spell_t::ready())
      return false;
    return player->resource_current[RESOURCE_MANA] < 0.3 * player->resource_max[RESOURCE_MANA];
  }

  void tick() override
  {
    mage_t* p = mage();
    p->resource_gain(RESOURCE_MANA, 0.15 * p->resource_max[RESOURCE_MANA], p->_gains.evocation);
  }
};

// Every "cooldown" seconds, compares the rotation's rate of mana spent with
// the income it can count on, and switches to the DPM rotation when the
// mana would run out before the target dies, back to DPS when it would not.
struct choose_rotation_t : public action_t
{
  double last_check = 0;

  choose_rotation_t(mage_t* p, const std::string& options_str)
    : action_t(ACTION_OTHER, "choose_rotation", p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
  {
    cooldown = 10;
    const option_t options[] = {
      { "cooldown", OPTION_REAL, &cooldown },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    if (cooldown < 1.0)
      quit_run("quillbex: choose_rotation cannot have cooldown less than 1.0sec");
    trigger_gcd = 0;
    harmful = false;
  }

  // Mana per second the mage can count on: its regular gains so far, one
  // Evocation per cooldown and one mana gem per 2 minutes.  An Evocation
  // cooldown that extra talent ranks bring to 0 counts one Evocation per
  // channel instead.
  double income(const mage_t* p) const
  {
    double now = sim->current_time;
    double evocation_ticks = p->set_bonus.tier6_2pc() ? 5 : 4;
    double evocation_cycle = std::max(240 - 60.0 * p->talents.arcane_flows, evocation_ticks * 2.0);
    double gem = 3400 * (1 + (p->glyphs.mana_gem ? 0.4 : 0.0)) *
                 (1 + (p->set_bonus.tier7_2pc() ? 0.4 : 0.0)) / 120;
    return (now > 0 ? p->rotation.mana_gain / now : 0) +
           0.6 * p->resource_max[RESOURCE_MANA] / evocation_cycle + gem;
  }

  void execute() override
  {
    mage_t* p = player->cast_mage();
    double now = sim->current_time;
    if (sim->log)
      log_t::output(sim, "%s Considers Spell Rotation", p->name());

    double mana = p->resource_current[RESOURCE_MANA];
    double time_to_die = sim->target->time_to_die();
    mage_t::rotation_t& r = p->rotation;
    auto burn_rate = [&](double loss, double time) {
      return (time > 0 ? loss / time : 0) - income(p);
    };

    if (r.current == 1)
    {
      r.dps_time += now - last_check;
      double burn = burn_rate(r.dps_mana_loss, r.dps_time);
      if (burn > 0 && time_to_die > mana / burn)
      {
        if (sim->log)
          log_t::output(sim, "%s switches to DPM spell rotation", p->name());
        r.current = 2;
      }
    }
    else if (r.current == 2)
    {
      r.dpm_time += now - last_check;
      double burn = burn_rate(r.dpm_mana_loss, r.dpm_time);
      if (burn <= 0)
      {
        if (sim->log)
          log_t::output(sim, "%s switches to DPS rotation (negative consumption)", p->name());
        r.current = 1;
      }
      else if (mana / burn > time_to_die)
      {
        if (sim->log)
          log_t::output(sim, "%s switches to DPS spell rotation", p->name());
        r.current = 1;
      }
    }
    last_check = now;
    update_ready();
  }

  // The first evaluation comes "cooldown" seconds into the fight.
  bool ready() override
  {
    double now = sim->current_time;
    return now >= cooldown_ready && now >= cooldown;
  }

  void reset() override
  {
    action_t::reset();
    last_check = 0;
  }
};

// The two armours: each is put on while not worn.  Two armours in one list
// would take turns at a single instant without end, so each armour action
// puts its armour on at most once per fight (nothing else takes an armour
// off, so none ever lapses).
struct armor_t : public mage_spell_t
{
  int mage_t::mage_buffs_t::*worn;
  int mage_t::mage_buffs_t::*other;
  int put_on = 0;  // times this fight

  armor_t(mage_t* p, const char* n, int s, int t, int mage_t::mage_buffs_t::*worn,
          int mage_t::mage_buffs_t::*other)
    : mage_spell_t(n, p, s, t), worn(worn), other(other)
  {
    harmful = false;
    trigger_gcd = 0;
  }

  bool ready() override { return mage()->_buffs.*worn == 0 && put_on == 0; }

  void execute() override
  {
    log_performs();
    mage_t* p = mage();
    p->_buffs.*worn = 1;
    p->_buffs.*other = 0;
    put_on++;
  }

  void reset() override
  {
    mage_spell_t::reset();
    put_on = 0;
  }
};

// Spirit regeneration while casting.
struct mage_armor_t : public armor_t
{
  explicit mage_armor_t(mage_t* p)
    : armor_t(p, "mage_armor", SCHOOL_ARCANE, TREE_ARCANE, &mage_t::mage_buffs_t::mage_armor,
              &mage_t::mage_buffs_t::molten_armor)
  {
  }
};

// Spell crit from spirit.
struct molten_armor_t : public armor_t
{
  explicit molten_armor_t(mage_t* p)
    : armor_t(p, "molten_armor", SCHOOL_FIRE, TREE_FIRE, &mage_t::mage_buffs_t::molten_armor,
              &mage_t::mage_buffs_t::mage_armor)
  {
  }
};

// Spell crit for another player, whose spell crits give the mage crit back.
// With no target named the mage stands for a player outside the simulation
// and has the feedback for the whole fight.
struct focus_magic_t : public mage_spell_t
{
  player_t* focus_magic_target;

  focus_magic_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("focus_magic", p, SCHOOL_ARCANE, TREE_ARCANE)
  {
    std::string target_str = p->focus_magic_target_str;
    const option_t options[] = {
      { "target", OPTION_STRING, &target_str },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    harmful = false;

    focus_magic_target = p;
    if (!target_str.empty())
    {
      focus_magic_target = sim->find_player(target_str);
      if (!focus_magic_target)
        quit_run("quillbex: Player %s: the focus_magic target '%s' is no player of the "
                 "simulation (focus_magic_target != 0).\n",
                 p->name(), target_str.c_str());
      if (focus_magic_target == p)
        quit_run("quillbex: Player %s: focus_magic cannot target the mage itself "
                 "(focus_magic_target != p).\n",
                 p->name());
    }
  }

  bool ready() override
  {
    if (focus_magic_target == player)
      return player->buffs.focus_magic_feedback == 0;
    return focus_magic_target->buffs.focus_magic == nullptr;
  }

  void execute() override
  {
    log_performs();
    if (focus_magic_target == player)
    {
      if (sim->log)
        log_t::output(sim, "%s grants SomebodySomewhere Focus Magic", player->name());
      player->buffs.focus_magic_feedback = 1;
      return;
    }
    if (sim->log)
      log_t::output(sim, "%s grants %s Focus Magic", player->name(), focus_magic_target->name());
    focus_magic_target->buffs.focus_magic = player;
  }
};

// Intellect for every player of the simulation, whose maxima follow it
// without refilling anybody.
struct arcane_brilliance_t : public mage_spell_t
{
  double bonus;

  explicit arcane_brilliance_t(mage_t* p)
    : mage_spell_t("arcane_brilliance", p, SCHOOL_ARCANE, TREE_ARCANE)
  {
    harmful = false;
    trigger_gcd = 0;
    bonus = util_t::ability_rank(p->level, 60.0, 80, 40.0, 70, 31.0, 0);
  }

  bool ready() override { return bonus > player->buffs.arcane_brilliance; }

  void execute() override
  {
    log_performs();
    sim->raise_raid_buff(&player_t::buffs_t::arcane_brilliance, bonus, nullptr,
                         sim_t::RAID_BUFF_MOVES_RESOURCES);
  }
};

// A 1-point strike that always lands, while the target casts.
struct counterspell_t : public mage_spell_t
{
  counterspell_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("counterspell", p, SCHOOL_ARCANE, TREE_ARCANE)
  {
    parse_options(nullptr, options_str);
    cooldown = 24;
    trigger_gcd = 0;
    base_cost = 0.09 * p->resource_base[RESOURCE_MANA];
    base_dd_min = base_dd_max = 1;
    base_spell_power_multiplier = 0;
    may_miss = false;
    may_resist = false;
    may_crit = false;
  }

  bool ready() override { return sim->target->casting > 0 && mage_spell_t::ready(); }
};

// ---------------------------------------------------------------------------
// Pets
// ---------------------------------------------------------------------------

// The base statistics both pets have.
void init_pet_base(pet_t* pet)
{
  pet->attribute_base[ATTR_STRENGTH] = 145;
  pet->attribute_base[ATTR_AGILITY] = 38;
  pet->attribute_base[ATTR_STAMINA] = 190;
  pet->attribute_base[ATTR_INTELLECT] = 133;
  pet->health_per_stamina = 7.5;
  pet->mana_per_intellect = 5.0;
}

// Three images that, once summoned, each cast a fixed chain of twelve spells
// (blast, bolt, bolt, four times) and leave when all three chains are done.
struct mirror_image_pet_t : public pet_t
{
  int num_images = 3, num_rotations = 4;
  std::vector<action_t*> sequences;  // each image's first spell; the pet's list owns them
  int sequences_finished = 0;

  // One link of an image's chain: when it lands, the next link is cast.
  struct mirror_spell_t : public spell_t
  {
    action_t* next_in_sequence;

    mirror_spell_t(const char* n, mirror_image_pet_t* pet, int s, int t, action_t* next)
      : spell_t(n, pet, RESOURCE_MANA, s, t), next_in_sequence(next)
    {
      background = true;
      may_crit = true;
    }

    mirror_image_pet_t* pet() const { return static_cast<mirror_image_pet_t*>(player); }

    // Each image has a third of the mage's spell power for its school.
    void player_buff() override
    {
      spell_t::player_buff();
      mirror_image_pet_t* p = pet();
      player_spell_power += p->owner->composite_spell_power(school) / p->num_images;
    }

    void next_link()
    {
      if (next_in_sequence)
      {
        next_in_sequence->schedule_execute();
        return;
      }
      mirror_image_pet_t* p = pet();
      if (++p->sequences_finished == p->num_images)
        p->dismiss();
    }
  };

  struct mirror_bolt_t : public mirror_spell_t
  {
    mirror_bolt_t(mirror_image_pet_t* pet, action_t* next)
      : mirror_spell_t("mirror_bolt", pet, SCHOOL_FROST, TREE_FROST, next)
    {
      base_dd_min = 163;
      base_dd_max = 169;
      base_execute_time = 3.0;
      direct_power_mod = 0.3;
    }
    void execute() override
    {
      spell_t::execute();
      next_link();
    }
  };

  // With the owner's mirror_image glyph a landed blast adds Winter's Chill.
  struct mirror_blast_t : public mirror_spell_t
  {
    mirror_blast_t(mirror_image_pet_t* pet, action_t* next)
      : mirror_spell_t("mirror_blast", pet, SCHOOL_FIRE, TREE_FIRE, next)
    {
      base_dd_min = 92;
      base_dd_max = 103;
      base_execute_time = 0;
      direct_power_mod = 0.15;
    }
    void execute() override
    {
      spell_t::execute();
      if (pet()->owner->cast_mage()->glyphs.mirror_image && result_is_hit())
        stack_winters_chill(this, 1.0);
      next_link();
    }
  };

  mirror_image_pet_t(sim_t* sim, player_t* owner) : pet_t(sim, owner, "mirror_image", true) {}

  void init_base() override { init_pet_base(this); }

  // Builds the chains instead of reading an action list: each new spell
  // points to the one built before it, so a chain runs from its last spell.
  void init_actions() override
  {
    for (int image = 0; image < num_images; image++)
    {
      action_t* last = nullptr;
      for (int r = 0; r < num_rotations; r++)
      {
        last = new mirror_bolt_t(this, last);
        last = new mirror_bolt_t(this, last);
        last = new mirror_blast_t(this, last);
      }
      sequences.push_back(last);
    }
  }

  void interrupt() override
  {
    player_t::interrupt();
    dismiss();
  }

  void summon() override
  {
    pet_t::summon();
    sequences_finished = 0;
    for (action_t* first : sequences)
      first->schedule_execute();
  }
};

// The frost elemental that casts Waterbolt after Waterbolt while it is out.
struct water_elemental_pet_t : public pet_t
{
  struct water_bolt_t : public spell_t
  {
    explicit water_bolt_t(water_elemental_pet_t* pet)
      : spell_t("water_bolt", pet, RESOURCE_MANA, SCHOOL_FROST, TREE_FROST)
    {
      base_dd_min = 256 + 11.5 * (pet->level - 50);
      base_dd_max = 328 + 11.5 * (pet->level - 50);
      base_execute_time = 2.5;
      direct_power_mod = 0.8333333333333334;
      may_crit = true;
    }

    // A third of the mage's frost spell power.
    void player_buff() override
    {
      spell_t::player_buff();
      player_t* owner = static_cast<pet_t*>(player)->owner;
      player_spell_power += owner->composite_spell_power(SCHOOL_FROST) / 3;
    }
  };

  water_elemental_pet_t(sim_t* sim, player_t* owner) : pet_t(sim, owner, "water_elemental")
  {
    action_list_str = "water_bolt";
  }

  void init_base() override { init_pet_base(this); }

  static constexpr ability_row_t<water_elemental_pet_t> abilities[] = {
    { "water_bolt", make_plain_action<water_bolt_t, water_elemental_pet_t> },
  };

  action_t* create_action(const std::string& action_name, const std::string& options_str) override
  {
    if (action_t* a = create_ability(this, abilities, action_name, options_str))
      return a;
    return pet_t::create_action(action_name, options_str);
  }

  void list_names(name_list_t& names) override
  {
    list_keywords(names, abilities);
    pet_t::list_names(names);
  }

  // With Improved Water Elemental every player regenerates mana while one
  // or more elementals are out.
  void summon() override
  {
    pet_t::summon();
    mage_t* m = owner->cast_mage();
    m->active_water_elemental = this;
    if (m->talents.improved_water_elemental <= 0)
      return;
    for (player_t* p = sim->player_list; p; p = p->next)
      if (p->buffs.water_elemental++ == 0)
        p->aura_gain("Water Elemental Regen");
  }

  void dismiss() override
  {
    pet_t::dismiss();
    mage_t* m = owner->cast_mage();
    if (m->talents.improved_water_elemental > 0)
      for (player_t* p = sim->player_list; p; p = p->next)
        if (p->buffs.water_elemental-- == 1)
          p->aura_loss("Water Elemental Regen");
    m->active_water_elemental = nullptr;
  }
};

// Summons the three images.
struct mirror_image_spell_t : public mage_spell_t
{
  mirror_image_spell_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("mirror_image", p, SCHOOL_ARCANE, TREE_ARCANE)
  {
    parse_options(nullptr, options_str);
    harmful = false;
    trigger_gcd = 0;
    cooldown = 180;
    base_cost = 0.1 * p->resource_base[RESOURCE_MANA] * reduced(p->talents.frost_channeling / 30.0);
  }

  void execute() override
  {
    consume_resource();
    update_ready();
    player->summon_pet("mirror_image");
  }
};

// Summons the water elemental for 45 s, 5 s more per rank of Improved Water
// Elemental; not ready while it is out.
struct water_elemental_spell_t : public mage_spell_t
{
  water_elemental_spell_t(mage_t* p, const std::string& options_str)
    : mage_spell_t("water_elemental", p, SCHOOL_FROST, TREE_FROST)
  {
    parse_options(nullptr, options_str);
    harmful = false;
    base_cost =
      0.16 * p->resource_base[RESOURCE_MANA] * reduced(p->talents.frost_channeling / 30.0);
    cooldown = (p->glyphs.water_elemental ? 150 : 180) * reduced(0.1 * p->talents.cold_as_ice);
  }

  bool ready() override
  {
    return mage_spell_t::ready() && mage()->active_water_elemental == nullptr;
  }

  void execute() override
  {
    consume_resource();
    update_ready();
    mage_t* p = mage();
    p->summon_pet("water_elemental");
    new (sim) expiration_t(sim, p, "unknown", 45 + 5.0 * p->talents.improved_water_elemental,
                           [](expiration_t& e) { e.player->dismiss_pet("water_elemental"); });
  }
};

// ---------------------------------------------------------------------------
// The action table
// ---------------------------------------------------------------------------

// Compared in this order; the first match wins.
const mage_action_row_t mage_actions[] = {
  { "arcane_barrage", &T::arcane_barrage, "arcane_barrage", make_action<arcane_barrage_t> },
  { "arcane_blast", nullptr, nullptr, make_action<arcane_blast_t> },
  { "arcane_brilliance", nullptr, nullptr, make_plain_action<arcane_brilliance_t> },
  { "arcane_missiles", nullptr, nullptr, make_action<arcane_missiles_t> },
  { "arcane_power", &T::arcane_power, "arcane_power", make_plain_action<arcane_power_t> },
  { "choose_rotation", nullptr, nullptr, make_action<choose_rotation_t> },
  { "cold_snap", &T::cold_snap, "cold_snap", make_action<cold_snap_t> },
  { "combustion", &T::combustion, "combustion", make_plain_action<combustion_t> },
  { "counterspell", nullptr, nullptr, make_action<counterspell_t> },
  { "evocation", nullptr, nullptr, make_plain_action<evocation_t> },
  { "fire_ball", nullptr, nullptr, make_action<fire_ball_t> },
  { "fire_blast", nullptr, nullptr, make_action<fire_blast_t> },
  { "focus_magic", &T::focus_magic, "focus_magic", make_action<focus_magic_t> },
  { "frost_bolt", nullptr, nullptr, make_action<frost_bolt_t> },
  { "frostfire_bolt", nullptr, nullptr, make_action<frostfire_bolt_t> },
  { "ice_lance", nullptr, nullptr, make_action<ice_lance_t> },
  { "icy_veins", &T::icy_veins, "icy_veins", make_action<icy_veins_t> },
  { "living_bomb", &T::living_bomb, "living_bomb", make_action<living_bomb_t> },
  { "mage_armor", nullptr, nullptr, make_plain_action<mage_armor_t> },
  { "mirror_image", nullptr, nullptr, make_action<mirror_image_spell_t> },
  { "molten_armor", nullptr, nullptr, make_plain_action<molten_armor_t> },
  { "presence_of_mind", &T::presence_of_mind, "presence_of_mind", make_action<presence_of_mind_t> },
  { "pyroblast", &T::pyroblast, "pyroblast", make_action<pyroblast_t> },
  { "scorch", nullptr, nullptr, make_action<scorch_t> },
  { "slow", &T::slow, "slow", make_plain_action<slow_t> },
  { "water_elemental", &T::summon_water_elemental, "summon_water_elemental",
    make_action<water_elemental_spell_t> },
  { "mana_gem", nullptr, nullptr, make_action<mana_gem_t> },
};

const mage_action_row_t* find_mage_action(const mage_t* p, const std::string& name)
{
  return find_action_row(p, p->talents, mage_actions, name);
}
}  // namespace

// The names for the reference: the class's action and glyph tables, its pets.
void mage_t::list_names(name_list_t& names)
{
  list_action_rows(names, talents, mage_actions);
  list_glyph_rows(names, glyph_names);
  player_t::list_names(names);
}

// The mage's pet of that short name, one of the two it was built with
// ("mirror_image", "water_elemental"); null for any other name.
pet_t* mage_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a mage and, right after it, its mirror images (a guardian) and its
// water elemental (a pet).
player_t* player_t::create_mage(sim_t* sim, const std::string& name)
{
  mage_t* p = new mage_t(sim, name);
  new mirror_image_pet_t(sim, p);
  new water_elemental_pet_t(sim, p);
  return p;
}

// The player as its mage; only code that knows it is one asks.
mage_t* player_t::cast_mage()
{
  assert(type == MAGE);
  return static_cast<mage_t*>(this);
}
