// The rogue: its class state, options, talents and glyphs, the default
// action lists, energy and combo points, the attack base with the white
// swings and energy pooling, the poisons, the builders, the finishers, the
// cooldowns and utility actions, and Honor Among Thieves.
//
// The rogue keeps its buffs as plain fields (`_buffs`, 0 while down) with
// the pending events that end them (`_expirations`).  Attacks fold their
// talent, glyph and set-bonus terms into their fields once, when they are
// built; what depends on the moment is applied in their player_buff,
// execute, tick or ready.
#include "quillbex.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

// Built only by player_t::create_rogue; code outside this file sees a player_t
// and reaches the class through player_t::cast_rogue.
struct rogue_t : public player_t
{
  // The four poisons, built by the first apply_poison and kept for the run.
  action_t* active_anesthetic_poison = nullptr;
  action_t* active_deadly_poison = nullptr;
  action_t* active_instant_poison = nullptr;
  action_t* active_wound_poison = nullptr;
  // Rupture's observer slot: set while it ticks.
  action_t* active_rupture = nullptr;
  // The Slice and Dice whose buff is up, for Cut to the Chase to refresh.
  action_t* active_slice_and_dice = nullptr;

  struct rogue_buffs_t
  {
    int adrenaline_rush;
    int blade_flurry;
    int cold_blood;
    int combo_points;  // 0 to 5
    int envenom;
    int hunger_for_blood;  // percent while up
    int killing_spree;
    int master_of_subtlety;  // percent, from stealth to 6 s after it breaks
    int overkill;
    int poison_doses;  // Deadly Poison on the target, 0 to 5
    int shadow_dance;
    int shadowstep;
    int shiv;  // set only while Shiv strikes
    int slice_and_dice;
    int stealthed;     // 0 not yet this fight, 1 in stealth, -1 broken
    int tricks_ready;  // Tricks of the Trade waits for the next landed attack
    player_t* tricks_target;
    double combo_point_time[6];  // [k]: when the k-th current point came; [0] unused
  } _buffs = {};

  // One Seal Fate point per moment: both strikes of one attack share it.
  // Before the fight's first one it lies before every moment of the fight.
  static constexpr double NO_SEAL_FATE = -1;
  double last_seal_fate_time = NO_SEAL_FATE;

  struct rogue_expirations_t
  {
    event_t *envenom, *slice_and_dice, *hunger_for_blood, *wound_poison;
  } _expirations = {};

  gain_t *gains_adrenaline_rush = nullptr, *gains_combat_potency = nullptr,
         *gains_energy_refund = nullptr, *gains_focused_attacks = nullptr,
         *gains_overkill = nullptr, *gains_quick_recovery = nullptr,
         *gains_relentless_strikes = nullptr;
  proc_t *procs_combo_points = nullptr, *procs_combo_points_wasted = nullptr,
         *procs_deadly_poisons = nullptr, *procs_honor_among_thieves_receiver = nullptr,
         *procs_ruthlessness = nullptr, *procs_seal_fate = nullptr,
         *procs_sword_specialization = nullptr;
  uptime_t *uptimes_blade_flurry = nullptr, *uptimes_energy_cap = nullptr,
           *uptimes_envenom = nullptr, *uptimes_hunger_for_blood = nullptr,
           *uptimes_poisoned = nullptr, *uptimes_rupture = nullptr,
           *uptimes_slice_and_dice = nullptr, *uptimes_tricks_of_the_trade = nullptr,
           *uptimes_prey_on_the_weak = nullptr;
  rng_t *rng_anesthetic_poison = nullptr, *rng_combat_potency = nullptr,
        *rng_cut_to_the_chase = nullptr, *rng_deadly_poison = nullptr,
        *rng_focused_attacks = nullptr, *rng_honor_among_thieves = nullptr,
        *rng_HAT_interval = nullptr, *rng_initiative = nullptr, *rng_instant_poison = nullptr,
        *rng_relentless_strikes = nullptr, *rng_ruthlessness = nullptr, *rng_seal_fate = nullptr,
        *rng_sinister_strike_glyph = nullptr, *rng_sword_specialization = nullptr,
        *rng_wound_poison = nullptr;

  // The white swings, built by auto_attack; the off hand's only with a weapon there.
  action_t* melee_main_hand = nullptr;
  action_t* melee_off_hand = nullptr;

  // Options
  // Seconds between the points that stand for the party's crits.  At 0 the
  // simulated party's crits count instead; below 0 only the rogue's own.
  double honor_among_thieves_interval = 0;
  std::string tricks_of_the_trade_target;
  int prey_on_the_weak_hp = 100;  // target health percent

  struct talents_t
  {
    int adrenaline_rush, aggression, blade_flurry, blade_twisting, blood_spatter,
      close_quarters_combat, cold_blood, combat_potency, cut_to_the_chase, deadliness, dirty_deeds,
      dual_wield_specialization, filthy_tricks, find_weakness, focused_attacks, ghostly_strike,
      hemorrhage, hunger_for_blood, improved_ambush, improved_eviscerate, improved_expose_armor,
      improved_poisons, improved_sinister_strike, improved_slice_and_dice, initiative,
      killing_spree, lethality, lightning_reflexes, mace_specialization, malice, master_of_subtlety,
      master_poisoner, murder, mutilate, opportunity, overkill, precision, premeditation,
      preparation, prey_on_the_weak, puncturing_wounds, quick_recovery, relentless_strikes,
      ruthlessness, savage_combat, seal_fate, serrated_blades, shadow_dance, shadowstep,
      sinister_calling, slaughter_from_the_shadows, sleight_of_hand, surprise_attacks,
      sword_specialization, turn_the_tables, vigor, vile_poisons, vitality, weapon_expertise;
    int honor_among_thieves;
  } talents = {};

  struct glyphs_t
  {
    int adrenaline_rush, backstab, blade_flurry, eviscerate, expose_armor, feint, ghostly_strike,
      hemorrhage, hunger_for_blood, killing_spree, mutilate, preparation, rupture, shadow_dance,
      sinister_strike, slice_and_dice, tricks_of_the_trade, vigor;
  } glyphs = {};

  // Talent-string digits at the 23 tree positions the rogue has no talent
  // for land here, so every position has a field and none of them acts.
  int unmodelled_ranks[23] = {};

  rogue_t(sim_t* sim, const std::string& name) : player_t(sim, ROGUE, name) {}

  void init_glyphs() override;
  void init_base() override;
  void init_actions() override;
  void init_gains() override;
  void init_procs() override;
  void init_uptimes() override;
  void init_rng() override;
  void reset() override;
  void combat_begin() override;
  void interrupt() override;
  double available() const override;
  void regen(double periodicity) override;
  int primary_resource() const override { return RESOURCE_ENERGY; }
  int primary_role() const override { return 1; }  // attack
  int primary_tree() const override;
  void register_callbacks() override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& assassination, std::vector<int*>& combat,
                        std::vector<int*>& subtlety) override;
  std::vector<option_t>& get_options() override;
  bool save(FILE* file) override;
  action_t* create_action(const std::string& name, const std::string& options) override;
  void list_names(name_list_t& names) override;
};

static_assert(sizeof(rogue_t::talents_t) == 60 * sizeof(int), "the rogue has 60 talents");
static_assert(sizeof(rogue_t::glyphs_t) == 18 * sizeof(int), "the rogue has 18 glyphs");

// A combo point for the rogue from a critical strike of a party member or
// of the rogue itself.  It sits in the callback lists of the player whose
// crits it hears, and that player is its listener: the holder owns and
// deletes it, so one registered on a party member never outlives its list.
struct honor_among_thieves_callback_t : public action_callback_t
{
  rogue_t* rogue;

  honor_among_thieves_callback_t(player_t* holder, rogue_t* rogue)
    : action_callback_t(holder->sim, holder), rogue(rogue)
  {
  }
  void trigger(action_t* a) override;
};

namespace
{
typedef rogue_t::talents_t T;
typedef int rogue_t::talents_t::*talent_field_t;

// Envenom is learnt at this level; a list may not name it below.
constexpr int envenom_level = 62;
}  // namespace

// ---------------------------------------------------------------------------
// Options, talents and glyphs
// ---------------------------------------------------------------------------

namespace
{
typedef named_field_t<rogue_t::talents_t> talent_option_t;

// Every talent, in alphabetical order.
const talent_option_t talent_options[] = {
  { "adrenaline_rush", &T::adrenaline_rush },
  { "aggression", &T::aggression },
  { "blade_flurry", &T::blade_flurry },
  { "blade_twisting", &T::blade_twisting },
  { "blood_spatter", &T::blood_spatter },
  { "close_quarters_combat", &T::close_quarters_combat },
  { "cold_blood", &T::cold_blood },
  { "combat_potency", &T::combat_potency },
  { "cut_to_the_chase", &T::cut_to_the_chase },
  { "deadliness", &T::deadliness },
  { "dirty_deeds", &T::dirty_deeds },
  { "dual_wield_specialization", &T::dual_wield_specialization },
  { "filthy_tricks", &T::filthy_tricks },
  { "find_weakness", &T::find_weakness },
  { "focused_attacks", &T::focused_attacks },
  { "ghostly_strike", &T::ghostly_strike },
  { "hemorrhage", &T::hemorrhage },
  { "honor_among_thieves", &T::honor_among_thieves },
  { "hunger_for_blood", &T::hunger_for_blood },
  { "improved_ambush", &T::improved_ambush },
  { "improved_eviscerate", &T::improved_eviscerate },
  { "improved_expose_armor", &T::improved_expose_armor },
  { "improved_poisons", &T::improved_poisons },
  { "improved_sinister_strike", &T::improved_sinister_strike },
  { "improved_slice_and_dice", &T::improved_slice_and_dice },
  { "initiative", &T::initiative },
  { "killing_spree", &T::killing_spree },
  { "lethality", &T::lethality },
  { "lightning_reflexes", &T::lightning_reflexes },
  { "mace_specialization", &T::mace_specialization },
  { "malice", &T::malice },
  { "master_of_subtlety", &T::master_of_subtlety },
  { "master_poisoner", &T::master_poisoner },
  { "murder", &T::murder },
  { "mutilate", &T::mutilate },
  { "opportunity", &T::opportunity },
  { "overkill", &T::overkill },
  { "precision", &T::precision },
  { "premeditation", &T::premeditation },
  { "preparation", &T::preparation },
  { "prey_on_the_weak", &T::prey_on_the_weak },
  { "puncturing_wounds", &T::puncturing_wounds },
  { "quick_recovery", &T::quick_recovery },
  { "relentless_strikes", &T::relentless_strikes },
  { "ruthlessness", &T::ruthlessness },
  { "savage_combat", &T::savage_combat },
  { "seal_fate", &T::seal_fate },
  { "serrated_blades", &T::serrated_blades },
  { "shadow_dance", &T::shadow_dance },
  { "shadowstep", &T::shadowstep },
  { "sinister_calling", &T::sinister_calling },
  { "slaughter_from_the_shadows", &T::slaughter_from_the_shadows },
  { "sleight_of_hand", &T::sleight_of_hand },
  { "surprise_attacks", &T::surprise_attacks },
  { "sword_specialization", &T::sword_specialization },
  { "turn_the_tables", &T::turn_the_tables },
  { "vigor", &T::vigor },
  { "vile_poisons", &T::vile_poisons },
  { "vitality", &T::vitality },
  { "weapon_expertise", &T::weapon_expertise },
};
static_assert(sizeof talent_options / sizeof talent_options[0] == 60, "60 talent options");

// The talents by tree position, in talent-string order; null where the
// rogue has no talent.
const talent_field_t assassination_tree[27] = {
  &T::improved_eviscerate,
  nullptr,
  &T::malice,
  &T::ruthlessness,
  &T::blood_spatter,
  &T::puncturing_wounds,
  &T::vigor,
  &T::improved_expose_armor,
  &T::lethality,
  &T::vile_poisons,
  &T::improved_poisons,
  nullptr,
  &T::cold_blood,
  nullptr,
  &T::quick_recovery,
  &T::seal_fate,
  &T::murder,
  nullptr,
  &T::overkill,
  nullptr,
  &T::focused_attacks,
  &T::find_weakness,
  &T::master_poisoner,
  &T::mutilate,
  &T::turn_the_tables,
  &T::cut_to_the_chase,
  &T::hunger_for_blood,
};
const talent_field_t combat_tree[28] = {
  nullptr,
  &T::improved_sinister_strike,
  &T::dual_wield_specialization,
  &T::improved_slice_and_dice,
  nullptr,
  &T::precision,
  nullptr,
  nullptr,
  &T::close_quarters_combat,
  nullptr,
  nullptr,
  &T::lightning_reflexes,
  &T::aggression,
  &T::mace_specialization,
  &T::blade_flurry,
  &T::sword_specialization,
  &T::weapon_expertise,
  &T::blade_twisting,
  &T::vitality,
  &T::adrenaline_rush,
  nullptr,
  nullptr,
  &T::combat_potency,
  nullptr,
  &T::surprise_attacks,
  &T::savage_combat,
  &T::prey_on_the_weak,
  &T::killing_spree,
};
const talent_field_t subtlety_tree[28] = {
  &T::relentless_strikes,
  nullptr,
  &T::opportunity,
  &T::sleight_of_hand,
  nullptr,
  nullptr,
  nullptr,
  &T::ghostly_strike,
  &T::serrated_blades,
  nullptr,
  &T::initiative,
  &T::improved_ambush,
  nullptr,
  &T::preparation,
  &T::dirty_deeds,
  &T::hemorrhage,
  &T::master_of_subtlety,
  &T::deadliness,
  nullptr,
  &T::premeditation,
  nullptr,
  &T::sinister_calling,
  nullptr,
  &T::honor_among_thieves,
  &T::shadowstep,
  &T::filthy_tricks,
  &T::slaughter_from_the_shadows,
  &T::shadow_dance,
};

typedef named_field_t<rogue_t::glyphs_t> glyph_name_t;

typedef rogue_t::glyphs_t G;
const glyph_name_t glyph_names[] = {
  { "adrenaline_rush", &G::adrenaline_rush },
  { "backstab", &G::backstab },
  { "blade_flurry", &G::blade_flurry },
  { "eviscerate", &G::eviscerate },
  { "expose_armor", &G::expose_armor },
  { "feint", &G::feint },
  { "ghostly_strike", &G::ghostly_strike },
  { "hemorrhage", &G::hemorrhage },
  { "hunger_for_blood", &G::hunger_for_blood },
  { "killing_spree", &G::killing_spree },
  { "mutilate", &G::mutilate },
  { "preparation", &G::preparation },
  { "rupture", &G::rupture },
  { "shadow_dance", &G::shadow_dance },
  { "sinister_strike", &G::sinister_strike },
  { "slice_and_dice", &G::slice_and_dice },
  { "tricks_of_the_trade", &G::tricks_of_the_trade },
  { "vigor", &G::vigor },
  // glyphs of the game that change nothing a fight shows
  { "safe_fall", nullptr },
  { "pick_lock", nullptr },
  { "blurred_speed", nullptr },
  { "vanish", nullptr },
};
}  // namespace

// The player's options, one talent row per talent, then the rogue's own;
// built on the first call.
std::vector<option_t>& rogue_t::get_options()
{
  if (!options.empty())
    return options;
  player_t::get_options();
  add_field_options(options, OPTION_TALENT, talents, talent_options);
  options.push_back(
    option_t { "honor_among_thieves_interval", OPTION_REAL, &honor_among_thieves_interval });
  options.push_back(
    option_t { "tricks_of_the_trade_target", OPTION_STRING, &tricks_of_the_trade_target });
  options.push_back(option_t { "prey_on_the_weak_hp", OPTION_INT, &prey_on_the_weak_hp, 0 });
  return options;
}

// Hands the talent-string reader the rank field of every position of the
// assassination, combat and subtlety trees (27, 28 and 28 positions).
bool rogue_t::get_talent_trees(std::vector<int*>& assassination, std::vector<int*>& combat,
                               std::vector<int*>& subtlety)
{
  talent_columns_t<talents_t> columns(talents, unmodelled_ranks);
  columns.add(assassination, assassination_tree);
  columns.add(combat, combat_tree);
  columns.add(subtlety, subtlety_tree);
  assert(columns.spare == columns.spare_end);
  return true;
}

// Sets the flag of each glyph the "glyphs" text names ("," or "/" between
// names); a name the rogue has no glyph of is reported by the first
// simulation of the run and otherwise ignored.
void rogue_t::init_glyphs()
{
  glyphs = {};
  read_glyphs(this, glyphs, glyph_names);
}

// The common profile, then the rogue's own options, so that the saved file
// reads back into the same rogue.
bool rogue_t::save(FILE* file)
{
  player_t::save(file);
  if (honor_among_thieves_interval != 0)
    fprintf(file, "honor_among_thieves_interval=%g\n", honor_among_thieves_interval);
  if (!tricks_of_the_trade_target.empty())
    fprintf(file, "tricks_of_the_trade_target=%s\n", tricks_of_the_trade_target.c_str());
  if (prey_on_the_weak_hp != 100)
    fprintf(file, "prey_on_the_weak_hp=%d\n", prey_on_the_weak_hp);
  return true;
}

// ---------------------------------------------------------------------------
// Initialisation, base values and the iteration hooks
// ---------------------------------------------------------------------------

// Base values of a rogue at its level, written over the player's defaults.
void rogue_t::init_base()
{
  attribute_base[ATTR_STRENGTH] = 113;
  attribute_base[ATTR_AGILITY] = 189;
  attribute_base[ATTR_STAMINA] = 105;
  attribute_base[ATTR_INTELLECT] = 37;
  attribute_base[ATTR_SPIRIT] = 65;
  attribute_multiplier_initial[ATTR_AGILITY] *= 1.0 + 0.03 * talents.sinister_calling;
  attribute_multiplier[ATTR_AGILITY] = attribute_multiplier_initial[ATTR_AGILITY];

  resource_base[RESOURCE_HEALTH] = 3524;
  // the glyph only adds to the talent
  resource_base[RESOURCE_ENERGY] = 100 + (talents.vigor ? 10 + (glyphs.vigor ? 10 : 0) : 0);
  health_per_stamina = 10;

  base_attack_power = level * 2 - 20;
  initial_attack_power_per_strength = attack_power_per_strength = 1;
  initial_attack_power_per_agility = attack_power_per_agility = 1;
  initial_attack_power_multiplier *= 1.0 + 0.02 * talents.savage_combat + 0.02 * talents.deadliness;
  attack_power_multiplier = initial_attack_power_multiplier;
  base_attack_crit = -0.00298321;
  initial_attack_crit_per_agility = attack_crit_per_agility =
    rating_t::interpolate(level, 0.000355, 0.00025, 0.000120085);
  base_attack_expertise = talents.weapon_expertise * 0.25 * 0.05;

  base_gcd = 1.0;
  energy_regen_per_second = 10 * (1.0 + util_t::talent_rank(talents.vitality, 3, 0.08, 0.16, 0.25));
}

void rogue_t::init_gains()
{
  player_t::init_gains();
  gains_adrenaline_rush = get_gain("adrenaline_rush");
  gains_combat_potency = get_gain("combat_potency");
  gains_energy_refund = get_gain("energy_refund");
  gains_focused_attacks = get_gain("focused_attacks");
  gains_overkill = get_gain("overkill");
  gains_quick_recovery = get_gain("quick_recovery");
  gains_relentless_strikes = get_gain("relentless_strikes");
}

void rogue_t::init_procs()
{
  player_t::init_procs();
  procs_combo_points = get_proc("combo_points");
  procs_combo_points_wasted = get_proc("combo_points_wasted");
  procs_deadly_poisons = get_proc("deadly_poisons");
  procs_honor_among_thieves_receiver = get_proc("honor_among_thieves_receiver");
  procs_ruthlessness = get_proc("ruthlessness");
  procs_seal_fate = get_proc("seal_fate");
  procs_sword_specialization = get_proc("sword_specialization");
}

void rogue_t::init_uptimes()
{
  player_t::init_uptimes();
  uptimes_blade_flurry = get_uptime("blade_flurry");
  uptimes_energy_cap = get_uptime("energy_cap");
  uptimes_envenom = get_uptime("envenom");
  uptimes_hunger_for_blood = get_uptime("hunger_for_blood");
  uptimes_poisoned = get_uptime("poisoned");
  uptimes_rupture = get_uptime("rupture");
  uptimes_slice_and_dice = get_uptime("slice_and_dice");
  uptimes_tricks_of_the_trade = get_uptime("tricks_of_the_trade");
  uptimes_prey_on_the_weak = get_uptime("prey_on_the_weak");
}

// Honor Among Thieves' intervals are drawn, never averaged, on a stream of
// their own: the other players' damage rolls keep averaging.
void rogue_t::init_rng()
{
  player_t::init_rng();
  rng_anesthetic_poison = get_rng("anesthetic_poison", RNG_KIND_DEFAULT);
  rng_combat_potency = get_rng("combat_potency", RNG_KIND_DEFAULT);
  rng_cut_to_the_chase = get_rng("cut_to_the_chase", RNG_KIND_DEFAULT);
  rng_deadly_poison = get_rng("deadly_poison", RNG_KIND_DEFAULT);
  rng_focused_attacks = get_rng("focused_attacks", RNG_KIND_DEFAULT);
  rng_honor_among_thieves = get_rng("honor_among_thieves", RNG_KIND_DEFAULT);
  rng_initiative = get_rng("initiative", RNG_KIND_DEFAULT);
  rng_instant_poison = get_rng("instant_poison", RNG_KIND_DEFAULT);
  rng_relentless_strikes = get_rng("relentless_strikes", RNG_KIND_DEFAULT);
  rng_ruthlessness = get_rng("ruthlessness", RNG_KIND_DEFAULT);
  rng_seal_fate = get_rng("seal_fate", RNG_KIND_DEFAULT);
  rng_sinister_strike_glyph = get_rng("sinister_strike_glyph", RNG_KIND_DEFAULT);
  rng_sword_specialization = get_rng("sword_specialization", RNG_KIND_DEFAULT);
  rng_wound_poison = get_rng("wound_poison", RNG_KIND_DEFAULT);
  rng_HAT_interval = get_drawing_rng("HAT_interval", RNG_KIND_DISTRIBUTED);
}

// Every fight starts out of stealth with no combo point, buff or dose.  The
// poisons, the swings and the named records stay for the whole run.
void rogue_t::reset()
{
  player_t::reset();
  active_rupture = nullptr;
  active_slice_and_dice = nullptr;
  _buffs = {};
  last_seal_fate_time = NO_SEAL_FATE;
  _expirations = {};
}

// The swings stop with everything else until auto_attack starts them again.
void rogue_t::interrupt()
{
  player_t::interrupt();
  stop_white_swings(melee_main_hand, melee_off_hand);
}

// With nothing ready, look again once 20 energy are there, every 0.1 s at
// the soonest.  Adrenaline Rush and Overkill are not counted on.
double rogue_t::available() const
{
  double energy = resource_current[RESOURCE_ENERGY];
  if (energy > 20)
    return 0.1;
  return std::max(0.1, (20 - energy) / energy_regen_per_second);
}

// The player's energy, Adrenaline Rush's second helping, Overkill's 30 %
// more, then the energy cap and Rupture samples.
void rogue_t::regen(double periodicity)
{
  player_t::regen(periodicity);
  if (!sim->infinite_resource[RESOURCE_ENERGY])
  {
    double energy = periodicity * energy_regen_per_second;
    if (_buffs.adrenaline_rush)
      resource_gain(RESOURCE_ENERGY, energy, gains_adrenaline_rush);
    if (_buffs.overkill)
      resource_gain(RESOURCE_ENERGY, energy * 0.3, gains_overkill);
  }
  sample(uptimes_energy_cap, resource_current[RESOURCE_ENERGY] == resource_max[RESOURCE_ENERGY]);
  sample(uptimes_rupture, active_rupture != nullptr);
}

// The tree of the deepest talent taken: Mutilate, then Killing Spree, then
// Honor Among Thieves; a rogue with none of them has no tree.
int rogue_t::primary_tree() const
{
  if (talents.mutilate)
    return TREE_ASSASSINATION;
  if (talents.killing_spree)
    return TREE_COMBAT;
  if (talents.honor_among_thieves)
    return TREE_SUBTLETY;
  return TALENT_TREE_MAX;
}

// ---------------------------------------------------------------------------
// Default action lists
// ---------------------------------------------------------------------------

// With no "actions" given, the list for the rogue's tree and its items
// with a use effect; then the player builds the actions.  Below Envenom's
// level the lists finish with Eviscerate alone.
void rogue_t::init_actions()
{
  if (action_list_str.empty())
  {
    const talents_t& t = talents;
    // only the hands that hold a weapon are coated, so a rogue with one
    // weapon keeps a list it can use
    bool main_hand = main_hand_weapon.type != WEAPON_NONE;
    bool off_hand = off_hand_weapon.type != WEAPON_NONE;
    std::string poisons = "apply_poison";
    if (main_hand)
      poisons += t.improved_poisons <= 2 ? ",main_hand=wound" : ",main_hand=instant";
    if (off_hand)
      poisons += ",off_hand=deadly";
    bool envenom = level >= envenom_level;
    action_list_builder_t a(this);
    a.add("flask,type=endless_rage/food,type=blackened_dragonfin")
      .add_if(main_hand || off_hand, poisons.c_str())
      .add_if(t.overkill || t.master_of_subtlety, "stealth")
      .add("auto_attack/kick")
      .add_item_uses();
    switch (primary_tree())
    {
    case TREE_ASSASSINATION:
      a.add_if(t.hunger_for_blood, "pool_energy,for_next=1/hunger_for_blood,refresh_at=2")
        .add("slice_and_dice,min_combo_points=1,snd<=1")
        .add_if(!t.cut_to_the_chase,
                "pool_energy,energy<=60,snd<=5/slice_and_dice,min_combo_points=3,snd<=2")
        .add("rupture,min_combo_points=4,time_to_die>=15,time>=10,snd>=11")
        // below Envenom's level Eviscerate is the finisher that spends the points
        .add_if(t.cold_blood, envenom ? "cold_blood,sync=envenom" : "cold_blood,sync=eviscerate")
        .add_either(envenom,
                    "envenom,min_combo_points=4,no_buff=1/envenom,min_combo_points=4,energy>=90"
                    "/envenom,min_combo_points=2,snd<=2",
                    "eviscerate,min_combo_points=4")
        .add("tricks_of_the_trade/mutilate,max_combo_points=3")
        .add_if(t.overkill, "vanish,time>=30,energy>=50,max_combo_points=1");
      break;
    case TREE_COMBAT:
      a.add("slice_and_dice,min_combo_points=1,time<=4/slice_and_dice,min_combo_points=3,snd<=2")
        .add("tricks_of_the_trade/killing_spree,energy<=20,snd>=5")
        .add_if(t.blade_flurry, "blade_flurry,snd>=5")
        .add("rupture,min_combo_points=5,time_to_die>=10")
        .add("eviscerate,min_combo_points=5,rup>=6,snd>=7")
        .add("eviscerate,min_combo_points=4,rup>=5,snd>=4,energy>=40")
        .add("eviscerate,min_combo_points=5,time_to_die<=10/sinister_strike,max_combo_points=4")
        .add_if(t.adrenaline_rush, "adrenaline_rush,energy<=20");
      break;
    case TREE_SUBTLETY:
      a.add("pool_energy,for_next=1/slice_and_dice,min_combo_points=4,snd<=3")
        .add("tricks_of_the_trade/rupture,min_combo_points=4")
        .add_if(t.improved_poisons && envenom, "envenom,min_combo_points=4,env<=1")
        .add("eviscerate,min_combo_points=4")
        .add_either(t.hemorrhage, "hemorrhage,max_combo_points=2,energy>=80",
                    "sinister_strike,max_combo_points=2,energy>=80");
      break;
    default:
      a.add("pool_energy,energy<=60,snd<=5/slice_and_dice,min_combo_points=3,snd<=2")
        .add("sinister_strike,max_combo_points=4");
      break;
    }
  }
  player_t::init_actions();
}

// ---------------------------------------------------------------------------
// Combo points, stealth and Tricks of the Trade
// ---------------------------------------------------------------------------

namespace
{
const char* const combo_point_auras[6] = { "Combo Points (0)", "Combo Points (1)",
                                           "Combo Points (2)", "Combo Points (3)",
                                           "Combo Points (4)", "Combo Points (5)" };

// One more point, stamped with the moment it came; at five it is wasted.  A
// point a talent or a party member brings names it in the trace.
void add_combo_point(rogue_t* p, const char* source = nullptr)
{
  if (source && p->sim->log)
    log_t::output(p->sim, "%s gains a combo point through %s", p->name(), source);
  int& points = p->_buffs.combo_points;
  if (points >= 5)
  {
    p->procs_combo_points_wasted->occur();
    return;
  }
  points++;
  p->_buffs.combo_point_time[points] = p->sim->current_time;
  p->aura_gain(combo_point_auras[points]);
  p->procs_combo_points->occur();
}

// A finisher takes every point; their times stay, read only for points held.
void spend_combo_points(rogue_t* p)
{
  int& points = p->_buffs.combo_points;
  if (points <= 0)
    return;
  p->aura_loss(combo_point_auras[std::min(points, 5)]);
  points = 0;
}

// Master of Subtlety's damage and Overkill's energy outlast stealth by 6 and
// 20 s.  Each break posts its own ends: a later break never moves an earlier one.
void break_stealth(rogue_t* p)
{
  sim_t* sim = p->sim;
  p->_buffs.stealthed = -1;
  if (p->_buffs.master_of_subtlety)
    new (sim) expiration_t(sim, p, "Master of Subtlety Expiration", 6, [](expiration_t& e) {
      rogue_t* r = e.player->cast_rogue();
      if (!r->_buffs.master_of_subtlety)
        return;
      r->aura_loss("Master of Subtlety");
      r->_buffs.master_of_subtlety = 0;
    });
  if (p->_buffs.overkill)
    new (sim) expiration_t(sim, p, "Overkill Expiration", 20, [](expiration_t& e) {
      rogue_t* r = e.player->cast_rogue();
      if (!r->_buffs.overkill)
        return;
      r->aura_loss("Overkill");
      r->_buffs.overkill = 0;
    });
}

// Stealth and Vanish: Master of Subtlety and Overkill begin with it.
void enter_stealth(rogue_t* p)
{
  p->_buffs.stealthed = 1;
  if (p->talents.master_of_subtlety > 0)
    p->_buffs.master_of_subtlety = util_t::talent_rank(p->talents.master_of_subtlety, 3, 4, 7, 10);
  if (p->talents.overkill > 0)
    p->_buffs.overkill = 1;
}

// The rogue's next landed attack hands the pending Tricks of the Trade over:
// 15 % more damage for its target, 6 s (10 with the glyph); a second one
// while it lasts moves its end.
void trigger_tricks_of_the_trade(rogue_t* p)
{
  player_t* t = p->_buffs.tricks_target;
  assert(t && "the tricks action is not ready without a target");
  double duration = p->glyphs.tricks_of_the_trade ? 10 : 6;
  if (expiration_t::refresh(t->expirations.tricks_of_the_trade, duration))
    return;
  t->aura_gain("Tricks of the Trade");
  t->buffs.tricks_of_the_trade = 15;
  new (p->sim) expiration_t(
    p->sim, t, "Tricks of the Trade Expiration", duration,
    [](expiration_t& e) {
      e.player->aura_loss("Tricks of the Trade");
      e.player->buffs.tricks_of_the_trade =
        e.player->raid_buff_floor(&player_t::buffs_t::tricks_of_the_trade);
    },
    &t->expirations.tricks_of_the_trade);
}

// ---------------------------------------------------------------------------
// The attack base
// ---------------------------------------------------------------------------

// What every rogue ability that strikes or spends energy shares: combo
// points gained and spent, the windows on combo points, energy and the
// time left of Hunger for Blood, Slice and Dice, Envenom and Rupture, the
// rogue's damage buffs, Serrated Blades, and after each execution the
// talent procs, the poisons of the striking weapon, the hand-over of
// Tricks of the Trade, the refund of a failed attack and the end of stealth.
struct rogue_attack_t : public attack_t
{
  int requires_weapon = WEAPON_NONE;  // a weapon type the action's weapon must have
  int requires_position = 0;
  bool requires_stealth = false;
  bool requires_combo_points = false;  // a finisher
  bool adds_combo_points = false;      // a builder
  int min_combo_points = 0, max_combo_points = 0;
  double min_energy = 0, max_energy = 0;
  double min_hfb_expire = 0, max_hfb_expire = 0;
  double min_snd_expire = 0, max_snd_expire = 0;
  double min_rup_expire = 0, max_rup_expire = 0;
  double min_env_expire = 0, max_env_expire = 0;
  int windows = -1;  // -1 not looked at yet, else whether any window on time left is set

  rogue_attack_t(const std::string& n, rogue_t* p, int s, int t, bool sp = true)
    : attack_t(n, p, RESOURCE_ENERGY, s, t, sp)
  {
    base_crit += 0.01 * p->talents.malice;
    base_hit += 0.01 * p->talents.precision;
  }

  // built with a rogue, so the player needs no check on every use
  rogue_t* rogue() const { return static_cast<rogue_t*>(player); }

  // The ability strikes with `w`, whose damage counts `multiplier` times;
  // an empty hand ends the run.
  void use_weapon(weapon_t* w, double multiplier, bool normalized = true)
  {
    weapon = w;
    weapon_multiplier = multiplier;
    normalize_weapon_speed = normalized;
    require_weapon();
  }

  // The ability's own rows, then the rogue windows, then the common rows.
  void parse_options(const option_t* options, const std::string& options_str) override
  {
    const option_t rogue_options[] = {
      { "min_combo_points", OPTION_INT, &min_combo_points },
      { "max_combo_points", OPTION_INT, &max_combo_points },
      { "cp>", OPTION_INT, &min_combo_points },
      { "cp<", OPTION_INT, &max_combo_points },
      { "min_energy", OPTION_REAL, &min_energy },
      { "max_energy", OPTION_REAL, &max_energy },
      { "energy>", OPTION_REAL, &min_energy },
      { "energy<", OPTION_REAL, &max_energy },
      { "hfb>", OPTION_REAL, &min_hfb_expire },
      { "hfb<", OPTION_REAL, &max_hfb_expire },
      { "snd>", OPTION_REAL, &min_snd_expire },
      { "snd<", OPTION_REAL, &max_snd_expire },
      { "env>", OPTION_REAL, &min_env_expire },
      { "env<", OPTION_REAL, &max_env_expire },
      { "rup>", OPTION_REAL, &min_rup_expire },
      { "rup<", OPTION_REAL, &max_rup_expire },
      { nullptr, OPTION_NONE, nullptr },
    };
    std::vector<option_t> merged;
    merge_options(merged, options, rogue_options);
    attack_t::parse_options(merged.data(), options_str);
  }

  // The tier-7 four-piece bonus takes a twentieth off every builder.
  double cost() const override
  {
    double c = attack_t::cost();
    if (c <= 0)
      return 0;
    if (adds_combo_points && player->set_bonus.tier7_4pc())
      c *= 0.95;
    return c;
  }

  void player_buff() override
  {
    attack_t::player_buff();
    rogue_t* p = rogue();
    const rogue_t::talents_t& t = p->talents;
    if (weapon)
    {
      if (t.mace_specialization && weapon->type == WEAPON_MACE)
        player_penetration += 0.03 * t.mace_specialization;
      if (t.close_quarters_combat && (weapon->type == WEAPON_DAGGER || weapon->type == WEAPON_FIST))
        player_crit += 0.01 * t.close_quarters_combat;
      if (t.dual_wield_specialization && weapon->slot == SLOT_OFF_HAND)
        player_multiplier *= 1.0 + 0.1 * t.dual_wield_specialization;
    }
    if (p->_buffs.cold_blood)
      player_crit += 1.0;
    apply_common_buffs(this, p);
    if (p->_buffs.shadowstep)
      player_multiplier *= 1.2;
    if (p->_buffs.killing_spree)
      player_multiplier *= 1.2;
    apply_common_samples(this, p);
  }

  // Hunger for Blood, Master of Subtlety and Murder: attacks and poisons alike.
  static void apply_common_buffs(action_t* a, const rogue_t* p)
  {
    if (int v = p->_buffs.hunger_for_blood)
      a->player_multiplier *= 1.0 + 0.01 * v + 0.03 * p->glyphs.hunger_for_blood;
    if (int v = p->_buffs.master_of_subtlety)
      a->player_multiplier *= 1.0 + 0.01 * v;
    int race = a->sim->target->race;
    if (p->talents.murder && race >= RACE_BEAST && race <= RACE_HUMANOID)
      a->player_multiplier *= 1.0 + 0.02 * p->talents.murder;
  }

  // Prey on the Weak and the up-time samples of every evaluation.
  static void apply_common_samples(action_t* a, const rogue_t* p)
  {
    if (p->talents.prey_on_the_weak)
    {
      bool weak = a->sim->target->health_percentage() <= p->prey_on_the_weak_hp;
      if (weak)
        a->player_crit_multiplier *= 1.0 + 0.04 * p->talents.prey_on_the_weak;
      sample(p->uptimes_prey_on_the_weak, weak);
    }
    if (p->talents.hunger_for_blood)
      sample(p->uptimes_hunger_for_blood, p->_buffs.hunger_for_blood == 15);
    sample(p->uptimes_tricks_of_the_trade, p->buffs.tricks_of_the_trade != 0);
  }

  // Dirty Deeds: more damage below 35 % of the target's health.
  void apply_dirty_deeds()
  {
    int rank = rogue()->talents.dirty_deeds;
    if (rank > 0 && sim->target->health_percentage() < 35)
      player_multiplier *= 1.0 + 0.1 * rank;
  }

  // Serrated Blades ignores armour by the rogue's level; the armour may go
  // below 0, which then mitigates nothing.
  double armor() const override
  {
    const rogue_t* p = static_cast<const rogue_t*>(player);
    return attack_t::armor() - p->talents.serrated_blades * p->level * 8 / 3.0;
  }

  void execute() override;

  // A window on the seconds left of a timed effect with that pending
  // expiration, if any (see time_left_window).
  bool window(const event_t* expiration, double min, double max) const
  {
    if (min <= 0 && max <= 0)
      return true;
    return time_left_window(expiration != nullptr,
                            expiration ? expiration->due() - sim->current_time : 0, min, max);
  }

  // The abilities are instant, their costs only read, and their gates read
  // the rogue's state and the time left of its effects.
  bool ready_reads_only() const override { return true; }

  // Every gate only reads: the rogue's own, cheap ones go before the common
  // ones where they may, as most turns spent waiting for energy fail them.
  bool ready() override
  {
    return ready_and<attack_t>([this] { return own_gates_pass(); });
  }

  bool own_gates_pass()
  {
    const rogue_t* p = rogue();
    int points = p->_buffs.combo_points;
    if ((requires_weapon && (!weapon || weapon->type != requires_weapon)) ||
        (requires_position && player->position != requires_position) ||
        (requires_stealth && p->_buffs.stealthed <= 0) || (requires_combo_points && points == 0))
      return unready_until(INFINITY);

    // a point is noticed only once the reaction time has passed since it came
    double now = sim->current_time;
    double reaction = sim->reaction_time;
    const double* stamps = p->_buffs.combo_point_time;
    if (min_combo_points > 0)
    {
      if (points < min_combo_points)
        return unready_until(INFINITY);
      if (now - stamps[min_combo_points] <= reaction)
        return unready_for(stamps[min_combo_points] + reaction - now);
    }
    if (max_combo_points > 0 && points > max_combo_points &&
        now - stamps[max_combo_points + 1] > reaction)
      return unready_until(INFINITY);

    double energy = player->resource_current[RESOURCE_ENERGY];
    if ((min_energy > 0 && energy < min_energy) || (max_energy > 0 && energy > max_energy))
      return unready_until(INFINITY);

    // most abilities watch no effect's time left: one test passes them all
    if (windows < 0)
      windows = min_hfb_expire > 0 || max_hfb_expire > 0 || min_snd_expire > 0 ||
                max_snd_expire > 0 || min_env_expire > 0 || max_env_expire > 0 ||
                min_rup_expire > 0 || max_rup_expire > 0;
    if (!windows)
      return true;
    const rogue_t::rogue_expirations_t& x = p->_expirations;
    if (!window(x.hunger_for_blood, min_hfb_expire, max_hfb_expire))
      return false;
    if (!window(x.slice_and_dice, min_snd_expire, max_snd_expire))
      return false;
    if (!window(x.envenom, min_env_expire, max_env_expire))
      return false;
    const action_t* rupture = p->active_rupture;
    return time_left_window(rupture != nullptr, rupture ? rupture->duration_ready - now : 0,
                            min_rup_expire, max_rup_expire);
  }
};

// The poison a weapon carries, or null.
action_t* poison_of(rogue_t* p, const weapon_t* w)
{
  switch (w->buff_type)
  {
  case ANESTHETIC_POISON:
    return p->active_anesthetic_poison;
  case DEADLY_POISON:
    return p->active_deadly_poison;
  case INSTANT_POISON:
    return p->active_instant_poison;
  case WOUND_POISON:
    return p->active_wound_poison;
  default:
    return nullptr;
  }
}

void rogue_attack_t::execute()
{
  attack_t::execute();
  rogue_t* p = rogue();
  const rogue_t::talents_t& t = p->talents;

  if (result_is_hit())
  {
    if (requires_combo_points)
    {
      // the roll counts the points before they are spent
      if (t.relentless_strikes &&
          p->rng_relentless_strikes->roll(0.04 * t.relentless_strikes * p->_buffs.combo_points))
        p->resource_gain(RESOURCE_ENERGY, 25, p->gains_relentless_strikes);
      spend_combo_points(p);
    }
    if (adds_combo_points)
      add_combo_point(p);

    if (weapon)
      if (action_t* poison = poison_of(p, weapon))
      {
        poison->weapon = weapon;
        poison->execute();
      }

    if (requires_combo_points && t.ruthlessness && p->rng_ruthlessness->roll(0.2 * t.ruthlessness))
    {
      p->procs_ruthlessness->occur();
      add_combo_point(p, "ruthlessness");
    }

    // the extra swing is a proc: it keeps its own timer and cannot chain
    if (!proc && weapon && (weapon->type == WEAPON_SWORD || weapon->type == WEAPON_AXE) &&
        t.sword_specialization && p->melee_main_hand &&
        p->rng_sword_specialization->roll(0.01 * t.sword_specialization))
    {
      action_t* swing = p->melee_main_hand;
      swing->proc = true;
      swing->execute();
      swing->proc = false;
      p->procs_sword_specialization->occur();
    }

    if (p->_buffs.tricks_ready)
    {
      trigger_tricks_of_the_trade(p);
      p->_buffs.tricks_ready = 0;
    }

    if (result == RESULT_CRIT)
    {
      if (t.focused_attacks && p->rng_focused_attacks->roll(t.focused_attacks / 3.0))
        p->resource_gain(RESOURCE_ENERGY, 2, p->gains_focused_attacks);
      double now = sim->current_time;
      if (adds_combo_points && t.seal_fate && p->last_seal_fate_time < now &&
          p->rng_seal_fate->roll(0.2 * t.seal_fate))
      {
        p->last_seal_fate_time = now;
        p->procs_seal_fate->occur();
        add_combo_point(p, "seal_fate");
      }
    }
  }
  else
  {
    // a failed finisher keeps its points
    if (adds_combo_points)
      p->resource_gain(RESOURCE_ENERGY, 0.8 * resource_consumed, p->gains_energy_refund);
    if (requires_combo_points && t.quick_recovery)
      p->resource_gain(RESOURCE_ENERGY, t.quick_recovery * 0.4 * resource_consumed,
                       p->gains_quick_recovery);
  }

  if (p->_buffs.stealthed == 1)
    break_stealth(p);
  if (may_crit)
    p->_buffs.cold_blood = 0;
  p->_buffs.shadowstep = 0;
}

// ---------------------------------------------------------------------------
// White swings, auto attack and energy pooling
// ---------------------------------------------------------------------------

// One hand's white swing: a rogue attack, so poisons, Sword Specialization,
// Focused Attacks, Cold Blood and the end of stealth reach it.  An off-hand
// hit may bring Combat Potency's energy.
struct melee_t : public rogue_attack_t
{
  double lightning_reflexes;  // the talent's factor on the swing time, fixed by then

  melee_t(const char* n, rogue_t* p, weapon_t* w)
    : rogue_attack_t(n, p, SCHOOL_PHYSICAL, TREE_NONE, false),
      lightning_reflexes(
        1.0 / (1.0 + util_t::talent_rank(p->talents.lightning_reflexes, 3, 0.04, 0.07, 0.10)))
  {
    base_cost = 0;
    init_white_swing(this, w);
  }

  // Lightning Reflexes, Blade Flurry and Slice and Dice shorten the swing.
  double haste() const override
  {
    const rogue_t* p = static_cast<const rogue_t*>(player);
    double h = attack_t::haste();
    h *= lightning_reflexes;
    if (p->_buffs.blade_flurry)
      h *= 1.0 / 1.2;
    if (p->_buffs.slice_and_dice)
      h *= p->set_bonus.tier6_2pc() ? 1.0 / 1.45 : 1.0 / 1.4;
    sample(p->uptimes_blade_flurry, p->_buffs.blade_flurry != 0);
    sample(p->uptimes_slice_and_dice, p->_buffs.slice_and_dice != 0);
    return h;
  }

  void execute() override
  {
    rogue_attack_t::execute();
    rogue_t* p = rogue();
    if (result_is_hit() && weapon->slot == SLOT_OFF_HAND && p->talents.combat_potency &&
        p->rng_combat_potency->roll(0.2))
      p->resource_gain(RESOURCE_ENERGY, 3.0 * p->talents.combat_potency, p->gains_combat_potency);
  }
};

action_t* make_swing(player_t* p, const char* name, weapon_t* w)
{
  return new melee_t(name, p->cast_rogue(), w);
}

action_t* make_auto_attack(rogue_t* p, const std::string&)
{
  return new auto_attack_t(p, &p->melee_main_hand, &p->melee_off_hand, make_swing);
}

// Waits for energy: a turn of `wait` seconds that does nothing.  With
// "for_next" it waits only while the next action of the list would be
// ready with 100 more energy and is not ready now.
struct pool_energy_t : public rogue_attack_t
{
  double wait = 0.5;
  int for_next = 0;

  pool_energy_t(rogue_t* p, const std::string& options_str)
    : rogue_attack_t("pool_energy", p, SCHOOL_PHYSICAL, TREE_NONE)
  {
    const option_t options[] = {
      { "wait", OPTION_REAL, &wait },
      { "for_next", OPTION_SWITCH, &for_next },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
  }

  double gcd() const override { return wait; }

  // Its test moves the rogue's energy up and down by 100.  That may round
  // off the energy's last bits, but only once: the rounded value comes back
  // unchanged from the next test, so a turn that repeats the last one
  // unchanged may still be skipped.
  bool ready_reads_only() const override { return true; }

  // The next entry of the list: the actions built after this one that the
  // player may choose (swings and poisons are no entries).
  action_t* next_action() const
  {
    action_t* a = next;
    while (a && a->background)
      a = a->next;
    return a;
  }

  bool ready() override
  {
    if (for_next)
    {
      // the last entry has nothing to pool for
      action_t* n = next_action();
      if (!n || n->ready())
        return false;
      double& energy = player->resource_current[RESOURCE_ENERGY];
      energy += 100;
      bool would_be_ready = n->ready();
      energy -= 100;
      if (!would_be_ready)
        return false;
    }
    return rogue_attack_t::ready();
  }

  void execute() override { log_performs(); }
};

// ---------------------------------------------------------------------------
// Poisons
// ---------------------------------------------------------------------------

// What the four poisons share: nature spells of the assassination tree run
// only by the rogue's attacks (always as procs), scaling with attack power
// alone, with Precision's hit and Vile Poisons' damage.
struct rogue_poison_t : public spell_t
{
  rogue_poison_t(const char* n, rogue_t* p)
    : spell_t(n, p, RESOURCE_NONE, SCHOOL_NATURE, TREE_ASSASSINATION)
  {
    proc = true;
    base_hit += 0.01 * p->talents.precision;
    base_multiplier *= 1.0 + util_t::talent_rank(p->talents.vile_poisons, 3, 0.07, 0.14, 0.20);
    base_attack_power_multiplier = 1.0;
    base_spell_power_multiplier = 0;
    weapon_multiplier = 0;
  }

  // built with a rogue, so the player needs no check on every use
  rogue_t* rogue() const { return static_cast<rogue_t*>(player); }

  // A poison's buffs: an attack's, without the weapon talents, Cold Blood
  // and Shadowstep.
  void player_buff() override
  {
    spell_t::player_buff();
    rogue_t* p = rogue();
    rogue_attack_t::apply_common_buffs(this, p);
    if (p->_buffs.killing_spree)
      player_multiplier *= 1.2;
    rogue_attack_t::apply_common_samples(this, p);
  }

  // A poison built as one of the rogue's: background, no global cooldown.
  void init_poison()
  {
    background = true;
    trigger_gcd = 0;
  }

  // The target's poison counters: one more while the poison holds on it.
  void raise_counters(int step)
  {
    target_t::debuff_t& d = sim->target->debuffs;
    const rogue_t::talents_t& t = rogue()->talents;
    if (t.master_poisoner)
      d.master_poisoner += step;
    if (t.savage_combat)
      d.savage_combat += step;
    d.poisoned += step;
  }
};

// Half of all hits.
struct anesthetic_poison_t : public rogue_poison_t
{
  explicit anesthetic_poison_t(rogue_t* p) : rogue_poison_t("anesthetic_poison", p)
  {
    init_poison();
    base_dd_min = util_t::ability_rank(p->level, 218.0, 77, 134.0, 68, 0.0, 0);
    base_dd_max = util_t::ability_rank(p->level, 280.0, 77, 172.0, 68, 0.0, 0);
  }

  void execute() override
  {
    rogue_t* p = rogue();
    may_crit = !p->_buffs.shiv;
    if (p->rng_anesthetic_poison->roll(p->_buffs.shiv ? 1.0 : 0.5))
      rogue_poison_t::execute();
  }
};

// Stacks up to five doses on one damage-over-time: each new dose restarts
// the ticks, which deal damage for every dose.
struct deadly_poison_t : public rogue_poison_t
{
  explicit deadly_poison_t(rogue_t* p) : rogue_poison_t("deadly_poison", p)
  {
    init_poison();
    tick_power_mod = 0.03;
    num_ticks = 4;
    base_tick_time = 3.0;
    // whole points per tick
    base_td_init = util_t::ability_rank(p->level, 296, 80, 244, 76, 204, 70, 160, 62, 96, 0) / 4;
  }

  void player_buff() override
  {
    rogue_poison_t::player_buff();
    player_multiplier *= rogue()->_buffs.poison_doses;
  }

  // The application rolls its own hit and deals nothing; only the ticks do.
  void execute() override
  {
    rogue_t* p = rogue();
    const rogue_t::talents_t& t = p->talents;
    if (!p->_buffs.shiv)
    {
      double chance = 0.3 + 0.02 * t.improved_poisons;
      if (p->_buffs.envenom)
        chance += 0.15 + 0.15 * t.master_poisoner;
      sample(p->uptimes_envenom, p->_buffs.envenom != 0);
      if (!p->rng_deadly_poison->roll(chance))
        return;
    }
    p->procs_deadly_poisons->occur();

    // The first dose rolls with the rogue's hit as it stands: values left
    // from before the first evaluation would roll with no hit at all.
    if (!ticking)
      player_buff();
    target_debuff(DMG_DIRECT);
    calculate_result();
    if (!result_is_hit())
      return;

    p->_buffs.poison_doses = std::min(p->_buffs.poison_doses + 1, 5);
    log_performs(name(), p->_buffs.poison_doses);

    if (ticking)
    {
      refresh_duration();
      return;
    }
    player_buff();  // the new dose count
    schedule_tick();
    raise_counters(1);
  }

  void tick() override
  {
    rogue_poison_t::tick();
    if (player->set_bonus.tier8_2pc())
      player->resource_gain(RESOURCE_ENERGY, 1, player->gains.tier8_2pc);
  }

  void last_tick() override
  {
    rogue_poison_t::last_tick();
    rogue()->_buffs.poison_doses = 0;
    raise_counters(-1);
  }
};

// Procs per minute: 8.57, a tenth more per rank of Improved Poisons and
// three quarters more under Envenom.
struct instant_poison_t : public rogue_poison_t
{
  explicit instant_poison_t(rogue_t* p) : rogue_poison_t("instant_poison", p)
  {
    init_poison();
    direct_power_mod = 0.1;
    base_dd_min = util_t::ability_rank(p->level, 300.0, 79, 245.0, 73, 161.0, 68, 76.0, 0);
    base_dd_max = util_t::ability_rank(p->level, 400.0, 79, 327.0, 73, 215.0, 68, 100.0, 0);
  }

  void execute() override
  {
    rogue_t* p = rogue();
    double chance = 1.0;
    may_crit = !p->_buffs.shiv;
    if (!p->_buffs.shiv)
    {
      double envenom = p->_buffs.envenom ? 0.75 : 0;
      chance =
        weapon->proc_chance_on_swing(8.57 * (1 + 0.1 * p->talents.improved_poisons + envenom));
    }
    if (p->rng_instant_poison->roll(chance))
      rogue_poison_t::execute();
    sample(p->uptimes_envenom, p->_buffs.envenom != 0);
  }
};

const effect_t wound_poison_effect = { "Wound Poison Expiration", 15, [](expiration_t& e) {
                                        rogue_t* p = e.player->cast_rogue();
                                        target_t::debuff_t& d = e.sim->target->debuffs;
                                        if (p->talents.master_poisoner)
                                          d.master_poisoner--;
                                        if (p->talents.savage_combat)
                                          d.savage_combat--;
                                        d.poisoned--;
                                      } };

// 21.43 procs per minute; a hit keeps the poison on the target for 15 s.
struct wound_poison_t : public rogue_poison_t
{
  explicit wound_poison_t(rogue_t* p) : rogue_poison_t("wound_poison", p)
  {
    init_poison();
    direct_power_mod = 0.04;
    base_dd_min = base_dd_max =
      util_t::ability_rank(p->level, 231.0, 78, 188.0, 72, 112.0, 64, 53.0, 0);
  }

  void execute() override
  {
    rogue_t* p = rogue();
    may_crit = !p->_buffs.shiv;
    double chance = p->_buffs.shiv ? 1.0 : weapon->proc_chance_on_swing(21.43);
    if (!p->rng_wound_poison->roll(chance))
      return;
    rogue_poison_t::execute();
    if (!result_is_hit())
      return;
    if (wound_poison_effect.refresh(p->_expirations.wound_poison))
      return;
    raise_counters(1);
    wound_poison_effect.post(sim, p, p->_expirations.wound_poison);
  }
};

// A hand's option left empty coats nothing on that hand.
constexpr option_name_t poison_names[] = {
  { "", WEAPON_BUFF_NONE },      { "anesthetic", ANESTHETIC_POISON }, { "deadly", DEADLY_POISON },
  { "instant", INSTANT_POISON }, { "wound", WOUND_POISON },
};

// Coats the weapons, once a fight, with the poisons its options name.  The
// first one builds the four poisons, which every coat shares.
struct apply_poison_t : public rogue_poison_t
{
  int main_hand_poison = WEAPON_BUFF_NONE;
  int off_hand_poison = WEAPON_BUFF_NONE;

  apply_poison_t(rogue_t* p, const std::string& options_str) : rogue_poison_t("apply_poison", p)
  {
    trigger_gcd = 0;
    std::string main_hand_str, off_hand_str;
    const option_t options[] = {
      { "main_hand", OPTION_STRING, &main_hand_str },
      { "off_hand", OPTION_STRING, &off_hand_str },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    main_hand_poison = option_value("main_hand", main_hand_str, poison_names);
    off_hand_poison = option_value("off_hand", off_hand_str, poison_names);
    if (main_hand_str.empty() && off_hand_str.empty())
      quit_run("quillbex: At least one of 'main_hand/off_hand' must be specified in "
               "'apply_poison'.  Accepted values are 'anesthetic/deadly/instant/wound'.\n");
    // a coat for an empty hand names the hand, as every weapon action does
    if (main_hand_poison)
      refuse_empty_hand(&p->main_hand_weapon);
    if (off_hand_poison)
      refuse_empty_hand(&p->off_hand_weapon);

    if (!p->active_anesthetic_poison)
      p->active_anesthetic_poison = new anesthetic_poison_t(p);
    if (!p->active_deadly_poison)
      p->active_deadly_poison = new deadly_poison_t(p);
    if (!p->active_instant_poison)
      p->active_instant_poison = new instant_poison_t(p);
    if (!p->active_wound_poison)
      p->active_wound_poison = new wound_poison_t(p);
  }

  void refuse_empty_hand(weapon_t* w)
  {
    weapon = w;
    weapon_multiplier = 1;
    require_weapon();
    weapon = nullptr;
    weapon_multiplier = 0;
  }

  // Ready while the main hand (or, when only the off hand is named, the off
  // hand) has not taken its coat this fight (see takes_buff); no other gate
  // applies.
  bool ready_reads_only() const override { return true; }
  bool ready() override
  {
    if (main_hand_poison)
      return state_gate(player->main_hand_weapon.takes_buff(main_hand_poison));
    if (off_hand_poison)
      return state_gate(player->off_hand_weapon.takes_buff(off_hand_poison));
    return unready_until(INFINITY);
  }

  void execute() override
  {
    log_performs();
    const std::pair<int, weapon_t*> coats[] = { { main_hand_poison, &player->main_hand_weapon },
                                                { off_hand_poison, &player->off_hand_weapon } };
    for (auto [poison, hand] : coats)
      if (poison && hand->takes_buff(poison))
        player->put_weapon_buff(*hand, poison);
  }
};

// ---------------------------------------------------------------------------
// Builders
// ---------------------------------------------------------------------------

// The crit damage bonus of Lethality.
double lethality(const rogue_t* p)
{
  return 1.0 + 0.06 * p->talents.lethality;
}

// The tier-6 four-piece bonus: 6 % more from the main builders.
double tier6_4pc(const rogue_t* p)
{
  return p->set_bonus.tier6_4pc() ? 0.06 : 0;
}

// A builder: a rogue attack that gains a combo point when it lands.
struct rogue_builder_t : public rogue_attack_t
{
  rogue_builder_t(const char* n, rogue_t* p, int s, int t) : rogue_attack_t(n, p, s, t)
  {
    adds_combo_points = true;
  }
};

const rank_t backstab_ranks[] = {
  { 80, 12, 465, 465, 0, 60 }, { 74, 11, 383, 383, 0, 60 }, { 68, 10, 255, 255, 0, 60 },
  { 60, 9, 225, 225, 0, 60 },  { 0, 0, 0, 0, 0, 0 },
};

// From behind, with a dagger.  With the glyph each one adds a tick to the
// running Rupture, three times a Rupture at the most.
struct backstab_t : public rogue_builder_t
{
  backstab_t(rogue_t* p, const std::string& options_str)
    : rogue_builder_t("backstab", p, SCHOOL_PHYSICAL, TREE_COMBAT)
  {
    const rogue_t::talents_t& t = p->talents;
    parse_options(nullptr, options_str);
    init_rank(backstab_ranks);
    use_weapon(&p->main_hand_weapon, 1.5 + 0.02 * t.sinister_calling);
    requires_weapon = WEAPON_DAGGER;
    requires_position = POSITION_BEHIND;
    may_crit = true;
    base_cost = std::max(0.0, base_cost - 3 * t.slaughter_from_the_shadows);
    base_multiplier *= 1.0 + 0.03 * t.aggression + 0.05 * t.blade_twisting +
                       0.02 * t.find_weakness + 0.10 * t.opportunity + 0.10 * t.surprise_attacks +
                       tier6_4pc(p);
    base_crit += 0.02 * t.turn_the_tables + 0.10 * t.puncturing_wounds;
    base_crit_bonus_multiplier *= lethality(p);
  }

  void player_buff() override
  {
    rogue_builder_t::player_buff();
    apply_dirty_deeds();
  }

  void execute() override
  {
    rogue_builder_t::execute();
    rogue_t* p = rogue();
    if (p->glyphs.backstab && p->active_rupture && p->active_rupture->added_ticks < 3)
      p->active_rupture->extend_duration(1);
  }
};

const rank_t mutilate_ranks[] = {
  { 80, 6, 181, 181, 0, 60 }, { 75, 5, 153, 153, 0, 60 }, { 70, 4, 101, 101, 0, 60 },
  { 60, 3, 88, 88, 0, 60 },   { 0, 0, 0, 0, 0, 0 },
};

// Two daggers strike at once for one cost: the off hand only when the main
// hand landed.  Each strike is a whole attack with its own roll, combo
// point, poison and statistics entry.
struct mutilate_t : public rogue_builder_t
{
  mutilate_t(rogue_t* p, const std::string& options_str)
    : rogue_builder_t("mutilate", p, SCHOOL_PHYSICAL, TREE_ASSASSINATION)
  {
    const rogue_t::talents_t& t = p->talents;
    parse_options(nullptr, options_str);
    init_rank(mutilate_ranks);
    // both hands strike: neither may be empty
    use_weapon(&p->off_hand_weapon, 1);
    use_weapon(&p->main_hand_weapon, 1);
    requires_weapon = WEAPON_DAGGER;
    may_crit = true;
    if (p->glyphs.mutilate)
      base_cost -= 5;
    base_multiplier *= 1.0 + 0.02 * t.find_weakness + 0.10 * t.opportunity + tier6_4pc(p);
    base_crit += 0.02 * t.turn_the_tables + 0.05 * t.puncturing_wounds;
    base_crit_bonus_multiplier *= lethality(p);
  }

  void player_buff() override
  {
    rogue_builder_t::player_buff();
    rogue_t* p = rogue();
    int poisoned = sim->target->debuffs.poisoned;
    if (poisoned)
      player_multiplier *= 1.2;
    sample(p->uptimes_poisoned, poisoned > 0);
    apply_dirty_deeds();
  }

  // The cost is paid once, by the execution itself.
  void consume_resource() override {}

  bool ready() override
  {
    return ready_and<rogue_builder_t>(player->off_hand_weapon.type == WEAPON_DAGGER);
  }

  void execute() override
  {
    rogue_t* p = rogue();
    resource_consumed = cost();
    player->resource_loss(resource, resource_consumed);
    stats->resource_consumed += resource_consumed;

    weapon = &p->main_hand_weapon;
    rogue_builder_t::execute();
    if (result_is_hit())
    {
      weapon = &p->off_hand_weapon;
      rogue_builder_t::execute();
    }
    weapon = &p->main_hand_weapon;
  }
};

const rank_t sinister_strike_ranks[] = {
  { 80, 12, 180, 180, 0, 45 }, { 76, 11, 150, 150, 0, 45 }, { 70, 10, 98, 98, 0, 45 },
  { 62, 9, 80, 80, 0, 45 },    { 54, 8, 68, 68, 0, 45 },    { 0, 0, 0, 0, 0, 0 },
};

// With the glyph a crit may bring a second combo point.
struct sinister_strike_t : public rogue_builder_t
{
  sinister_strike_t(rogue_t* p, const std::string& options_str)
    : rogue_builder_t("sinister_strike", p, SCHOOL_PHYSICAL, TREE_COMBAT)
  {
    const rogue_t::talents_t& t = p->talents;
    parse_options(nullptr, options_str);
    init_rank(sinister_strike_ranks);
    use_weapon(&p->main_hand_weapon, 1);
    may_crit = true;
    base_cost =
      std::max(0, (int)base_cost - util_t::talent_rank(t.improved_sinister_strike, 2, 3, 5));
    base_multiplier *= 1.0 + 0.03 * t.aggression + 0.05 * t.blade_twisting +
                       0.02 * t.find_weakness + 0.10 * t.surprise_attacks + tier6_4pc(p);
    base_crit += 0.02 * t.turn_the_tables;
    base_crit_bonus_multiplier *= lethality(p);
  }

  // Close Quarters Combat once more for a dagger (or an empty hand).
  void player_buff() override
  {
    rogue_builder_t::player_buff();
    if (weapon->type <= WEAPON_DAGGER)
      player_crit += 0.01 * rogue()->talents.close_quarters_combat;
    apply_dirty_deeds();
  }

  void execute() override
  {
    rogue_builder_t::execute();
    rogue_t* p = rogue();
    if (result == RESULT_CRIT && p->glyphs.sinister_strike &&
        p->rng_sinister_strike_glyph->roll(0.5))
      add_combo_point(p, "sinister_strike_glyph");
  }
};

// Each landed Hemorrhage puts (or renews) ten charges of bonus damage on
// the target for 15 s, unless a stronger Hemorrhage is up.
struct hemorrhage_t : public rogue_builder_t
{
  double dmg_per_hit;

  hemorrhage_t(rogue_t* p, const std::string& options_str)
    : rogue_builder_t("hemorrhage", p, SCHOOL_PHYSICAL, TREE_SUBTLETY)
  {
    const rogue_t::talents_t& t = p->talents;
    parse_options(nullptr, options_str);
    base_dd_min = base_dd_max = 1;
    base_cost = std::max(0, 35 - t.slaughter_from_the_shadows);
    use_weapon(&p->main_hand_weapon, 1.1 + 0.02 * t.sinister_calling);
    may_crit = true;
    base_multiplier *= 1.0 + 0.02 * t.find_weakness + 0.10 * t.surprise_attacks + tier6_4pc(p);
    base_crit += 0.02 * t.turn_the_tables;
    base_crit_bonus_multiplier *= lethality(p);
    dmg_per_hit = util_t::ability_rank(p->level, 75.0, 80, 42.0, 70, 29.0, 0) *
                  (p->glyphs.hemorrhage ? 1.4 : 1.0);
  }

  void player_buff() override
  {
    rogue_builder_t::player_buff();
    apply_dirty_deeds();
  }

  void execute() override
  {
    rogue_builder_t::execute();
    if (!result_is_hit())
      return;
    target_t* t = sim->target;
    if (dmg_per_hit < t->debuffs.hemorrhage)
      return;
    t->debuffs.hemorrhage = dmg_per_hit;
    t->debuffs.hemorrhage_charges = 10;
    if (expiration_t::refresh(t->expirations.hemorrhage, 15))
      return;
    new (sim) expiration_t(
      sim, player, "Hemorrhage Expiration", 15,
      [](expiration_t& e) {
        e.sim->target->debuffs.hemorrhage = 0;
        e.sim->target->debuffs.hemorrhage_charges = 0;
      },
      &t->expirations.hemorrhage);
  }
};

struct ghostly_strike_t : public rogue_builder_t
{
  ghostly_strike_t(rogue_t* p, const std::string& options_str)
    : rogue_builder_t("ghostly_strike", p, SCHOOL_PHYSICAL, TREE_SUBTLETY)
  {
    const rogue_t::talents_t& t = p->talents;
    parse_options(nullptr, options_str);
    base_dd_min = base_dd_max = 1;
    base_cost = 40;
    cooldown = p->glyphs.ghostly_strike ? 30 : 20;
    use_weapon(&p->main_hand_weapon, p->glyphs.ghostly_strike ? 1.65 : 1.25);
    may_crit = true;
    base_multiplier *= 1.0 + 0.02 * t.find_weakness;
    base_crit += 0.02 * t.turn_the_tables;
    base_crit_bonus_multiplier *= lethality(p);
  }

  void player_buff() override
  {
    rogue_builder_t::player_buff();
    apply_dirty_deeds();
  }
};

// Ambush, Garrote and Premeditation need stealth, or Shadow Dance.
bool ready_in_shadows(rogue_attack_t* a)
{
  if (!a->rogue()->_buffs.shadow_dance)
    return a->rogue_attack_t::ready();
  a->requires_stealth = false;
  bool ready = a->rogue_attack_t::ready();
  a->requires_stealth = true;
  return ready;
}

// Initiative: a landed opener may bring a second point.
void trigger_initiative(rogue_attack_t* a)
{
  rogue_t* p = a->rogue();
  int rank = p->talents.initiative;
  if (a->result_is_hit() && rank > 0 && p->rng_initiative->roll(rank / 3.0))
    add_combo_point(p, "initiative");
}

const rank_t ambush_ranks[] = {
  { 80, 10, 908, 908, 0, 60 }, { 75, 9, 770, 770, 0, 60 }, { 70, 8, 509, 509, 0, 60 },
  { 66, 7, 369, 369, 0, 60 },  { 58, 6, 319, 319, 0, 60 }, { 0, 0, 0, 0, 0, 0 },
};

struct ambush_t : public rogue_builder_t
{
  ambush_t(rogue_t* p, const std::string& options_str)
    : rogue_builder_t("ambush", p, SCHOOL_PHYSICAL, TREE_ASSASSINATION)
  {
    const rogue_t::talents_t& t = p->talents;
    parse_options(nullptr, options_str);
    init_rank(ambush_ranks);
    use_weapon(&p->main_hand_weapon, 2.75);
    requires_weapon = WEAPON_DAGGER;
    requires_position = POSITION_BEHIND;
    requires_stealth = true;
    may_crit = true;
    base_cost = std::max(0.0, base_cost - 3 * t.slaughter_from_the_shadows);
    base_multiplier *= 1.0 + 0.10 * t.opportunity + 0.02 * t.find_weakness;
    base_crit += 0.25 * t.improved_ambush;
  }

  bool ready() override { return ready_in_shadows(this); }

  void execute() override
  {
    rogue_builder_t::execute();
    trigger_initiative(this);
  }
};

const rank_t garrote_ranks[] = {
  { 80, 10, 0, 0, 119, 50 },
  { 75, 9, 0, 0, 110, 50 },
  { 70, 8, 0, 0, 102, 50 },
  { 0, 0, 0, 0, 0, 0 },
};

// A bleed of six ticks, 3 s apart, from stealth.
struct garrote_t : public rogue_builder_t
{
  garrote_t(rogue_t* p, const std::string& options_str)
    : rogue_builder_t("garrote", p, SCHOOL_BLEED, TREE_ASSASSINATION)
  {
    const rogue_t::talents_t& t = p->talents;
    parse_options(nullptr, options_str);
    init_rank(garrote_ranks);
    weapon = &p->main_hand_weapon;  // its poisons only: no weapon damage
    weapon_multiplier = 0;
    requires_position = POSITION_BEHIND;
    requires_stealth = true;
    num_ticks = 6;
    base_tick_time = 3.0;
    tick_power_mod = 0.07;
    base_cost = std::max(0.0, base_cost - 10 * t.dirty_deeds);
    base_multiplier *= 1.0 + 0.02 * t.find_weakness + 0.10 * t.opportunity + 0.15 * t.blood_spatter;
  }

  void player_buff() override
  {
    rogue_builder_t::player_buff();
    apply_dirty_deeds();
  }

  bool ready() override { return ready_in_shadows(this); }

  void execute() override
  {
    rogue_builder_t::execute();
    trigger_initiative(this);
  }
};

// An off-hand strike whose poison applies for certain.
struct shiv_t : public rogue_builder_t
{
  shiv_t(rogue_t* p, const std::string& options_str)
    : rogue_builder_t("shiv", p, SCHOOL_PHYSICAL, TREE_COMBAT)
  {
    const rogue_t::talents_t& t = p->talents;
    parse_options(nullptr, options_str);
    base_dd_min = base_dd_max = 1;
    use_weapon(&p->off_hand_weapon, 1, false);
    // 20 energy and 10 per second of the off hand's swing, which no fight changes
    base_cost = 20 + 10 * p->off_hand_weapon.swing_time;
    base_multiplier *= 1.0 + 0.02 * t.find_weakness + 0.10 * t.surprise_attacks;
    base_crit += 0.02 * t.turn_the_tables;
    base_crit_bonus_multiplier *= lethality(p);
  }

  void player_buff() override
  {
    rogue_builder_t::player_buff();
    apply_dirty_deeds();
  }

  void execute() override
  {
    rogue_t* p = rogue();
    p->_buffs.shiv = 1;
    rogue_builder_t::execute();
    p->_buffs.shiv = 0;
  }
};

// ---------------------------------------------------------------------------
// Finishers
// ---------------------------------------------------------------------------

// A finisher: a rogue attack that needs combo points and spends them all
// when it lands.  It strikes with the main hand for its poisons only.
struct rogue_finisher_t : public rogue_attack_t
{
  rogue_finisher_t(const char* n, rogue_t* p, int s) : rogue_attack_t(n, p, s, TREE_ASSASSINATION)
  {
    requires_combo_points = true;
    weapon = &p->main_hand_weapon;
    weapon_multiplier = 0;
    if (p->talents.surprise_attacks)
      may_dodge = false;
  }

  // The table entry for the current points (readiness keeps them 1 to 5).
  int combo_index() const
  {
    int points = rogue()->_buffs.combo_points;
    assert(points > 0 && "_buffs.combo_points > 0");
    return std::clamp(points, 1, 5) - 1;
  }
};

// Cut to the Chase: a landed Eviscerate or Envenom may renew Slice and Dice
// to its five-point length without touching the points left.
void trigger_cut_to_the_chase(rogue_attack_t* a)
{
  rogue_t* p = a->rogue();
  int rank = p->talents.cut_to_the_chase;
  if (rank <= 0 || !p->_buffs.slice_and_dice || !p->rng_cut_to_the_chase->roll(0.2 * rank))
    return;
  if (!p->active_slice_and_dice)
    return;
  int points = p->_buffs.combo_points;
  p->_buffs.combo_points = 5;
  p->active_slice_and_dice->refresh_duration();
  p->_buffs.combo_points = points;
}

struct eviscerate_band_t
{
  int level;
  double min[5], max[5];
};

const eviscerate_band_t eviscerate_bands[] = {
  { 79, { 497, 867, 1237, 1607, 1977 }, { 751, 1121, 1491, 1861, 2231 } },
  { 73, { 405, 706, 1007, 1308, 1609 }, { 613, 914, 1215, 1516, 1817 } },
  { 64, { 245, 430, 615, 800, 985 }, { 365, 550, 735, 920, 1105 } },
  { 0, { 224, 394, 564, 734, 904 }, { 332, 502, 672, 842, 1012 } },
};

struct eviscerate_t : public rogue_finisher_t
{
  const eviscerate_band_t* band;

  eviscerate_t(rogue_t* p, const std::string& options_str)
    : rogue_finisher_t("eviscerate", p, SCHOOL_PHYSICAL)
  {
    const rogue_t::talents_t& t = p->talents;
    parse_options(nullptr, options_str);
    base_cost = 35;
    may_crit = true;
    band = &eviscerate_bands[3];
    for (const eviscerate_band_t& b : eviscerate_bands)
      if (p->level >= b.level)
      {
        band = &b;
        break;
      }
    base_multiplier *= 1.0 + 0.03 * t.aggression + 0.02 * t.find_weakness +
                       util_t::talent_rank(t.improved_eviscerate, 3, 0.07, 0.14, 0.20);
    if (p->glyphs.eviscerate)
      base_crit += 0.10;
  }

  void player_buff() override
  {
    rogue_finisher_t::player_buff();
    apply_dirty_deeds();
  }

  void execute() override
  {
    int i = combo_index();
    base_dd_min = band->min[i];
    base_dd_max = band->max[i];
    direct_power_mod = 0.07 * (i + 1);
    rogue_finisher_t::execute();
    if (result_is_hit())
      trigger_cut_to_the_chase(this);
  }
};

// Nature damage for each dose of Deadly Poison it takes (at most one per
// combo point), and the Envenom buff for a second more than the points.
struct envenom_t : public rogue_finisher_t
{
  int min_doses = 1;
  int no_buff = 0;
  double dmg_per_dose;

  envenom_t(rogue_t* p, const std::string& options_str)
    : rogue_finisher_t("envenom", p, SCHOOL_NATURE)
  {
    const option_t options[] = {
      { "min_doses", OPTION_INT, &min_doses },
      { "no_buff", OPTION_SWITCH, &no_buff },
      { nullptr, OPTION_NONE, nullptr },
    };
    const rogue_t::talents_t& t = p->talents;
    if (p->level < envenom_level)
      quit_run("quillbex: Player %s cannot use the envenom action below level %d.\n", p->name(),
               envenom_level);
    parse_options(options, options_str);
    base_cost = 35;
    may_crit = true;
    dmg_per_dose = util_t::ability_rank(p->level, 216.0, 80, 176.0, 74, 148.0, 69, 118.0, 0);
    base_multiplier *=
      1.0 + 0.02 * t.find_weakness + util_t::talent_rank(t.vile_poisons, 3, 0.07, 0.14, 0.20);
  }

  int doses_used() const
  {
    const rogue_t* p = rogue();
    return std::min(p->_buffs.combo_points, p->_buffs.poison_doses);
  }

  bool ready() override
  {
    const rogue_t* p = rogue();
    return ready_and<rogue_finisher_t>(p->_buffs.poison_doses != 0 &&
                                       (min_doses <= 0 || p->_buffs.poison_doses >= min_doses) &&
                                       !(no_buff && p->_buffs.envenom));
  }

  void player_buff() override
  {
    direct_power_mod = 0.07 * rogue()->_buffs.combo_points;
    base_dd_min = base_dd_max = doses_used() * dmg_per_dose;
    rogue_finisher_t::player_buff();
    apply_dirty_deeds();
  }

  void execute() override
  {
    rogue_t* p = rogue();
    int used = doses_used();

    // granted before the roll: a failed Envenom grants it too
    double duration = p->_buffs.combo_points + 1.0;
    if (!expiration_t::refresh(p->_expirations.envenom, duration))
    {
      p->aura_gain("Envenom");
      p->_buffs.envenom = 1;
      new (sim) expiration_t(
        sim, p, "Envenom Expiration", duration,
        [](expiration_t& e) {
          rogue_t* r = e.player->cast_rogue();
          r->aura_loss("Envenom");
          r->_buffs.envenom = 0;
        },
        &p->_expirations.envenom);
    }

    rogue_finisher_t::execute();
    if (!result_is_hit())
      return;
    bool all = used == p->_buffs.poison_doses;
    p->_buffs.poison_doses -= used;
    if (all && p->active_deadly_poison)
      p->active_deadly_poison->cancel();
    trigger_cut_to_the_chase(this);
  }
};

struct per_combo_point_band_t
{
  int level;
  double value[5];
};

const per_combo_point_band_t rupture_bands[] = {
  { 79, { 145, 163, 181, 199, 217 } },
  { 74, { 122, 137, 152, 167, 182 } },
  { 68, { 81, 92, 103, 114, 125 } },
  { 0, { 68, 76, 84, 92, 100 } },
};
const double rupture_power_mods[5] = { 0.015, 0.024, 0.03, 0.03428571, 0.0375 };

// A bleed of three ticks more than the points (five with the glyph), 2 s
// apart, each for the points it was cast with.
struct rupture_t : public rogue_finisher_t
{
  const per_combo_point_band_t* band;

  rupture_t(rogue_t* p, const std::string& options_str)
    : rogue_finisher_t("rupture", p, SCHOOL_BLEED)
  {
    const rogue_t::talents_t& t = p->talents;
    parse_options(nullptr, options_str);
    base_cost = 25;
    base_tick_time = 2.0;
    num_ticks = 4;
    observer = &p->active_rupture;
    band = &rupture_bands[3];
    for (const per_combo_point_band_t& b : rupture_bands)
      if (p->level >= b.level)
      {
        band = &b;
        break;
      }
    base_multiplier *= 1.0 + 0.15 * t.blood_spatter + 0.02 * t.find_weakness +
                       0.10 * t.serrated_blades + (p->set_bonus.tier7_2pc() ? 0.10 : 0);
    tick_may_crit = p->set_bonus.tier8_4pc();
  }

  void player_buff() override
  {
    int i = combo_index();
    tick_power_mod = rupture_power_mods[i];
    base_td = band->value[i];
    rogue_finisher_t::player_buff();
    apply_dirty_deeds();
  }

  void execute() override
  {
    rogue_t* p = rogue();
    added_ticks = 0;
    num_ticks = p->_buffs.combo_points + (p->glyphs.rupture ? 5 : 3);
    rogue_finisher_t::execute();
  }
};

// Melee haste while up: (6 + 3 per point, 3 more with the glyph) seconds,
// a quarter longer per rank of Improved Slice and Dice.  It rolls nothing
// and cannot fail.
struct slice_and_dice_t : public rogue_finisher_t
{
  slice_and_dice_t(rogue_t* p, const std::string& options_str)
    : rogue_finisher_t("slice_and_dice", p, SCHOOL_PHYSICAL)
  {
    parse_options(nullptr, options_str);
    base_cost = 25;
    weapon = nullptr;
  }

  // The buff for the current points, its end moved when it is up.
  void refresh_duration() override
  {
    rogue_t* p = rogue();
    double d = (6 + 3.0 * p->_buffs.combo_points + (p->glyphs.slice_and_dice ? 3 : 0)) *
               (1 + 0.25 * p->talents.improved_slice_and_dice);
    if (!expiration_t::refresh(p->_expirations.slice_and_dice, d))
    {
      p->aura_gain("Slice and Dice");
      p->_buffs.slice_and_dice = 1;
      new (sim) expiration_t(
        sim, p, "Slice and Dice Expiration", d,
        [](expiration_t& e) {
          rogue_t* r = e.player->cast_rogue();
          r->aura_loss("Slice and Dice");
          r->_buffs.slice_and_dice = 0;
          r->active_slice_and_dice = nullptr;
        },
        &p->_expirations.slice_and_dice);
    }
  }

  void execute() override
  {
    rogue_t* p = rogue();
    const rogue_t::talents_t& t = p->talents;
    log_performs();
    refresh_duration();
    consume_resource();
    if (t.relentless_strikes &&
        p->rng_relentless_strikes->roll(0.04 * t.relentless_strikes * p->_buffs.combo_points))
      p->resource_gain(RESOURCE_ENERGY, 25, p->gains_relentless_strikes);
    spend_combo_points(p);
    if (t.ruthlessness && p->rng_ruthlessness->roll(0.2 * t.ruthlessness))
    {
      p->procs_ruthlessness->occur();
      add_combo_point(p, "ruthlessness");
    }
    p->active_slice_and_dice = this;
  }
};

// A fifth off the target's armour for 6 s per point (10 more with the
// glyph); not over the raid's Sunder Armor unless asked to.
struct expose_armor_t : public rogue_finisher_t
{
  int override_sunder = 0;

  expose_armor_t(rogue_t* p, const std::string& options_str)
    : rogue_finisher_t("expose_armor", p, SCHOOL_PHYSICAL)
  {
    const option_t options[] = {
      { "override_sunder", OPTION_SWITCH, &override_sunder },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    base_cost = std::max(0, 25 - 5 * p->talents.improved_expose_armor);
    weapon_multiplier = 1;  // no base damage, so it deals none
  }

  bool ready() override
  {
    const target_t::debuff_t& d = sim->target->debuffs;
    return ready_and<rogue_finisher_t>(d.expose_armor == 0 &&
                                       (override_sunder || d.sunder_armor == 0));
  }

  void execute() override
  {
    rogue_t* p = rogue();
    int points = p->_buffs.combo_points;
    rogue_finisher_t::execute();
    target_t* t = sim->target;
    if (!result_is_hit() || t->debuffs.expose_armor > 0.2)
      return;
    double duration = 6.0 * points + (p->glyphs.expose_armor ? 10 : 0);
    t->debuffs.expose_armor = 0.2;
    if (expiration_t::refresh(t->expirations.expose_armor, duration))
      return;
    new (sim) expiration_t(
      sim, p, "Expose Armor Expiration", duration,
      [](expiration_t& e) {
        target_t* target = e.sim->target;
        target->debuffs.expose_armor = target->raid_debuff(&target_t::debuff_t::expose_armor);
      },
      &t->expirations.expose_armor);
  }
};

// ---------------------------------------------------------------------------
// Cooldowns and utility
// ---------------------------------------------------------------------------

// A rogue attack whose execution is its effect: no roll, no damage, no
// statistics entry, no end of stealth.
struct rogue_utility_t : public rogue_attack_t
{
  rogue_utility_t(const char* n, rogue_t* p, int tree) : rogue_attack_t(n, p, SCHOOL_PHYSICAL, tree)
  {
  }
};

// Energy regenerates twice as fast for 15 s (20 with the glyph).
struct adrenaline_rush_t : public rogue_utility_t
{
  adrenaline_rush_t(rogue_t* p, const std::string& options_str)
    : rogue_utility_t("adrenaline_rush", p, TREE_COMBAT)
  {
    parse_options(nullptr, options_str);
    cooldown = 180;
    trigger_gcd = 0;
  }

  void execute() override
  {
    rogue_t* p = rogue();
    log_performs();
    update_ready();
    p->aura_gain("Adrenaline Rush");
    p->_buffs.adrenaline_rush = 1;
    new (sim) expiration_t(sim, p, "Adrenaline Rush Expiration",
                           p->glyphs.adrenaline_rush ? 20 : 15, [](expiration_t& e) {
                             e.player->aura_loss("Adrenaline Rush");
                             e.player->cast_rogue()->_buffs.adrenaline_rush = 0;
                           });
  }
};

// Swings a fifth faster for 15 s.
struct blade_flurry_t : public rogue_utility_t
{
  blade_flurry_t(rogue_t* p, const std::string& options_str)
    : rogue_utility_t("blade_flurry", p, TREE_COMBAT)
  {
    parse_options(nullptr, options_str);
    base_cost = p->glyphs.blade_flurry ? 0 : 25;
    cooldown = 120;
  }

  void execute() override
  {
    rogue_t* p = rogue();
    log_performs();
    consume_resource();
    update_ready();
    p->aura_gain("Blade Flurry");
    p->_buffs.blade_flurry = 1;
    new (sim) expiration_t(sim, p, "Blade Flurry Expiration", 15, [](expiration_t& e) {
      e.player->aura_loss("Blade Flurry");
      e.player->cast_rogue()->_buffs.blade_flurry = 0;
    });
  }
};

// The next rogue attack that may crit does.
struct cold_blood_t : public spell_t
{
  cold_blood_t(rogue_t* p, const std::string& options_str)
    : spell_t("cold_blood", p, RESOURCE_NONE, SCHOOL_PHYSICAL, TREE_NONE)
  {
    parse_options(nullptr, options_str);
    cooldown = 180;
    trigger_gcd = 0;
  }

  // instant and free: its gates and its partner's only read
  bool ready_reads_only() const override { return true; }

  void execute() override
  {
    log_performs();
    player->cast_rogue()->_buffs.cold_blood = 1;
    update_ready();
  }
};

const effect_t hunger_for_blood_effect = { "Hunger For Blood Expiration", 60, [](expiration_t& e) {
                                            rogue_t* p = e.player->cast_rogue();
                                            p->aura_loss("Hunger For Blood");
                                            p->_buffs.hunger_for_blood = 0;
                                          } };

// 15 % more damage for 60 s while the target bleeds; free and off the
// global cooldown before the fight's first blow.
struct hunger_for_blood_t : public rogue_utility_t
{
  double refresh_at = 5;

  hunger_for_blood_t(rogue_t* p, const std::string& options_str)
    : rogue_utility_t("hunger_for_blood", p, TREE_ASSASSINATION)
  {
    const option_t options[] = {
      { "refresh_at", OPTION_REAL, &refresh_at },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    base_cost = 15;
  }

  double cost() const override { return player->in_combat ? rogue_utility_t::cost() : 0; }
  double gcd() const override { return player->in_combat ? trigger_gcd : 0; }

  // A bleed on the target, and the buff missing or about to run out.
  bool wanted() const
  {
    if (!sim->target->debuffs.bleeding)
      return unready_until(INFINITY);
    const rogue_t* p = rogue();
    if (p->_buffs.hunger_for_blood == 15)
    {
      double left = expiration_t::remains(p->_expirations.hunger_for_blood);
      return left <= refresh_at || unready_for(left - refresh_at);
    }
    return true;
  }

  // Tested on every turn, and twice more by a "pool_energy,for_next=1"
  // before it: while the buff holds, the common gates need not be asked.
  bool ready() override
  {
    return ready_and<rogue_utility_t>([this] { return wanted(); });
  }

  void execute() override
  {
    rogue_t* p = rogue();
    log_performs();
    if (p->_buffs.hunger_for_blood < 15)
    {
      p->_buffs.hunger_for_blood = 15;
      p->aura_gain("Hunger For Blood");
    }
    consume_resource();
    if (!hunger_for_blood_effect.refresh(p->_expirations.hunger_for_blood))
      hunger_for_blood_effect.post(sim, p, p->_expirations.hunger_for_blood);
  }
};

// One strike of Killing Spree: a whole attack with the weapon it is given,
// at that weapon's own speed, booked as a tick of the spree.
struct killing_spree_tick_t : public rogue_attack_t
{
  explicit killing_spree_tick_t(rogue_t* p)
    : rogue_attack_t("killing_spree", p, SCHOOL_PHYSICAL, TREE_COMBAT)
  {
    background = true;
    secondary = true;
    may_crit = true;
    trigger_gcd = 0;
    base_dd_min = base_dd_max = 1;
    use_weapon(&p->main_hand_weapon, 1, false);
    base_multiplier *= 1.0 + 0.02 * p->talents.find_weakness;
  }

  void execute() override
  {
    rogue_attack_t::execute();
    tick_dmg = direct_dmg;
    update_stats(DMG_OVER_TIME);
  }
};

// Five strikes of both weapons, half a second apart, with 20 % more damage
// while they last.
struct killing_spree_t : public rogue_attack_t
{
  killing_spree_tick_t* strike;

  killing_spree_t(rogue_t* p, const std::string& options_str)
    : rogue_attack_t("killing_spree", p, SCHOOL_PHYSICAL, TREE_COMBAT)
  {
    parse_options(nullptr, options_str);
    cooldown = p->glyphs.killing_spree ? 75 : 120;
    channeled = true;
    num_ticks = 5;
    base_tick_time = 0.5;
    base_dd_min = base_dd_max = 1;
    strike = new killing_spree_tick_t(p);
  }

  double haste() const override { return 1.0; }

  void player_buff() override
  {
    rogue_attack_t::player_buff();
    apply_dirty_deeds();
  }

  void execute() override
  {
    rogue_attack_t::execute();
    if (result_is_hit())
      rogue()->_buffs.killing_spree = 1;
  }

  void tick() override
  {
    if (sim->debug)
      log_t::output(sim, "%s ticks (%d of %d)", name(), current_tick, num_ticks);
    rogue_t* p = rogue();
    strike->weapon = &p->main_hand_weapon;
    strike->execute();
    if (strike->result_is_hit() && p->off_hand_weapon.type != WEAPON_NONE)
    {
      strike->weapon = &p->off_hand_weapon;
      strike->execute();
    }
    update_time(DMG_OVER_TIME);
  }

  void last_tick() override
  {
    rogue_attack_t::last_tick();
    rogue()->_buffs.killing_spree = 0;
  }
};

// Two combo points from stealth.
struct premeditation_t : public rogue_utility_t
{
  premeditation_t(rogue_t* p, const std::string& options_str)
    : rogue_utility_t("premeditation", p, TREE_SUBTLETY)
  {
    parse_options(nullptr, options_str);
    cooldown = 20;
    requires_stealth = true;
  }

  bool ready() override { return ready_in_shadows(this); }

  void execute() override
  {
    rogue_t* p = rogue();
    log_performs();
    add_combo_point(p);
    add_combo_point(p);
    update_ready();
  }
};

// Vanish and Cold Blood are ready again at once; Blade Flurry too with the glyph.
struct preparation_t : public spell_t
{
  preparation_t(rogue_t* p, const std::string& options_str)
    : spell_t("preparation", p, RESOURCE_NONE, SCHOOL_PHYSICAL, TREE_NONE)
  {
    parse_options(nullptr, options_str);
    cooldown = std::max(0, 600 - 150 * p->talents.filthy_tricks);
    trigger_gcd = 0;
  }

  // Ranks of Filthy Tricks beyond the last bring the cooldown to 0: then it
  // waits until it has something to ready.
  bool ready() override { return ready_and<spell_t>(zero_cooldown_gate(something_to_ready())); }

  void execute() override
  {
    log_performs();
    for (action_t* a = player->action_list; a; a = a->next)
      if (readies(a))
        a->cooldown_ready = 0;
    update_ready();
  }

  bool readies(const action_t* a) const
  {
    return a->name_str == "vanish" || a->name_str == "cold_blood" ||
           (player->cast_rogue()->glyphs.preparation && a->name_str == "blade_flurry");
  }

  // An action it readies that is cooling down with its own effect over.
  bool something_to_ready() const
  {
    for (const action_t* a = player->action_list; a; a = a->next)
      if (readies(a) && a->cooldown_ready > sim->current_time && effect_over(a))
        return true;
    return false;
  }

  // An armed Cold Blood, a rogue still in stealth or a running Blade Flurry:
  // readied, it would be used again at the same moment, over and over.
  bool effect_over(const action_t* a) const
  {
    const rogue_t::rogue_buffs_t& b = player->cast_rogue()->_buffs;
    if (a->name_str == "cold_blood")
      return !b.cold_blood;
    if (a->name_str == "vanish")
      return b.stealthed <= 0;
    return !b.blade_flurry;
  }
};

// Ambush, Garrote and Premeditation without stealth: 6 s from 3.2.0 on, 10
// before, 4 more with the glyph.
struct shadow_dance_t : public rogue_utility_t
{
  shadow_dance_t(rogue_t* p, const std::string& options_str)
    : rogue_utility_t("shadow_dance", p, TREE_SUBTLETY)
  {
    parse_options(nullptr, options_str);
    cooldown = sim->patch_3_2_0 ? 60 : 120;
    trigger_gcd = 0;
  }

  void execute() override
  {
    rogue_t* p = rogue();
    log_performs();
    update_ready();
    p->aura_gain("Shadow Dance");
    p->_buffs.shadow_dance = 1;
    double duration = (sim->patch_3_2_0 ? 6 : 10) + (p->glyphs.shadow_dance ? 4 : 0);
    new (sim) expiration_t(sim, p, "Shadow Dance Expiration", duration, [](expiration_t& e) {
      e.player->aura_loss("Shadow Dance");
      e.player->cast_rogue()->_buffs.shadow_dance = 0;
    });
  }
};

// The next rogue attack deals 20 % more.
struct shadowstep_t : public rogue_utility_t
{
  shadowstep_t(rogue_t* p, const std::string& options_str)
    : rogue_utility_t("shadowstep", p, TREE_SUBTLETY)
  {
    parse_options(nullptr, options_str);
    base_cost = 10;
    cooldown = 30;
    trigger_gcd = 0;
  }

  void execute() override
  {
    log_performs();
    consume_resource();
    rogue()->_buffs.shadowstep = 1;
    update_ready();
  }
};

// Once a fight, before anything breaks it; its option text is ignored.
struct stealth_t : public spell_t
{
  explicit stealth_t(rogue_t* p) : spell_t("stealth", p, RESOURCE_NONE, SCHOOL_PHYSICAL, TREE_NONE)
  {
    trigger_gcd = 0;
  }

  bool ready_reads_only() const override { return true; }
  bool ready() override { return state_gate(player->cast_rogue()->_buffs.stealthed == 0); }

  void execute() override
  {
    log_performs();
    enter_stealth(player->cast_rogue());
  }
};

// Stealth again, from any state but stealth.
struct vanish_t : public rogue_utility_t
{
  vanish_t(rogue_t* p, const std::string& options_str) : rogue_utility_t("vanish", p, TREE_SUBTLETY)
  {
    parse_options(nullptr, options_str);
    cooldown = 180;
    trigger_gcd = 0;
  }

  bool ready() override { return ready_and<rogue_utility_t>(rogue()->_buffs.stealthed <= 0); }

  void execute() override
  {
    log_performs();
    update_ready();
    enter_stealth(rogue());
  }
};

// Costs energy and a turn; nothing else a fight shows.
struct feint_t : public rogue_utility_t
{
  feint_t(rogue_t* p, const std::string& options_str) : rogue_utility_t("feint", p, TREE_COMBAT)
  {
    parse_options(nullptr, options_str);
    base_cost = p->glyphs.feint ? 10 : 20;
    cooldown = 10;
  }

  void execute() override
  {
    log_performs();
    consume_resource();
    update_ready();
  }
};

// Interrupts a cast: ready only while the target casts.  It always lands,
// for one point of damage.
struct kick_t : public rogue_attack_t
{
  kick_t(rogue_t* p, const std::string& options_str)
    : rogue_attack_t("kick", p, SCHOOL_PHYSICAL, TREE_COMBAT)
  {
    parse_options(nullptr, options_str);
    base_cost = 25;
    cooldown = 10;
    trigger_gcd = 0;
    base_dd_min = base_dd_max = 1;
    base_attack_power_multiplier = 0;
    may_miss = may_dodge = may_block = may_glance = may_resist = may_crit = false;
  }

  bool ready() override { return ready_and<rogue_attack_t>(sim->target->casting != 0); }
};

// 15 % more damage for another player from the rogue's next landed attack.
// The target is "self", a player's name, or empty or "none" for nobody
// (never ready then); it reports as "tricks_target".
struct tricks_of_the_trade_t : public rogue_utility_t
{
  player_t* target = nullptr;

  tricks_of_the_trade_t(rogue_t* p, const std::string& options_str)
    : rogue_utility_t("tricks_target", p, TREE_SUBTLETY)
  {
    std::string target_str = p->tricks_of_the_trade_target;
    const option_t options[] = {
      { "target", OPTION_STRING, &target_str },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    base_cost = 15;
    cooldown = std::max(0, 30 - 5 * p->talents.filthy_tricks);
    trigger_gcd = 0;

    if (target_str.empty() || target_str == "none")
      return;
    if (target_str == "self")
    {
      target = p;
      return;
    }
    target = sim->find_player(target_str);
    if (!target)
      quit_run("quillbex: Player %s cannot use the tricks_of_the_trade action: no player is "
               "named '%s'.\n",
               p->name(), target_str.c_str());
    if (target == p)
      quit_run("quillbex: Player %s cannot use the tricks_of_the_trade action on its own name "
               "'%s'; use 'self'.\n",
               p->name(), target_str.c_str());
  }

  bool ready() override
  {
    return ready_and<rogue_utility_t>(target && !reads_other(target->buffs.tricks_of_the_trade));
  }

  void execute() override
  {
    rogue_t* p = rogue();
    log_performs();
    if (sim->log)
      log_t::output(sim, "%s grants %s Tricks of the Trade", p->name(), target->name());
    consume_resource();
    update_ready();
    p->_buffs.tricks_ready = 1;
    p->_buffs.tricks_target = target;
  }
};

// ---------------------------------------------------------------------------
// Honor Among Thieves
// ---------------------------------------------------------------------------

// One combo point, then the next one half to one and a half intervals later.
struct honor_among_thieves_proc_t : public event_t
{
  honor_among_thieves_proc_t(rogue_t* p, double delay)
    : event_t(p->sim, p, "Honor Among Thieves Proc")
  {
    sim->add_event(this, delay);
  }

  void execute() override
  {
    rogue_t* p = player->cast_rogue();
    add_combo_point(p, "honor_among_thieves");
    p->procs_honor_among_thieves_receiver->occur();
    double interval = p->honor_among_thieves_interval;
    new (sim)
      honor_among_thieves_proc_t(p, p->rng_HAT_interval->range(0.5 * interval, 1.5 * interval));
  }
};
}  // namespace

// Special attacks and spells count, white swings, actions that just started
// their ticks and extra executions do not.
void honor_among_thieves_callback_t::trigger(action_t* a)
{
  if (!a->special || a->ticking || a->proc)
    return;
  if (!rogue->rng_honor_among_thieves->roll(rogue->talents.honor_among_thieves / 3.0))
    return;
  add_combo_point(rogue, "honor_among_thieves");
  if (a->player->procs.honor_among_thieves_donor)
    a->player->procs.honor_among_thieves_donor->occur();
  if (a->player != rogue)
    rogue->procs_honor_among_thieves_receiver->occur();
}

// The rogue hears its own crits; at an interval of 0, its party's too.
// Without either a party or a positive interval the run ends here, before
// the first fight.
void rogue_t::register_callbacks()
{
  player_t::register_callbacks();
  if (talents.honor_among_thieves <= 0)
    return;
  if (honor_among_thieves_interval <= 0 && party == 0)
    quit_run("quillbex: %s must have a party specification or 'honor_among_thieves_interval' "
             "must be set.\n",
             name());
  reuse.written_by_others = true;
  for (player_t* q = sim->player_list; q; q = q->next)
  {
    bool member =
      honor_among_thieves_interval == 0 && party != 0 && q->party == party && !q->is_pet();
    if (q != this && !member)
      continue;
    q->register_attack_result_callback(1 << RESULT_CRIT,
                                       new honor_among_thieves_callback_t(q, this));
    q->register_spell_result_callback(1 << RESULT_CRIT,
                                      new honor_among_thieves_callback_t(q, this));
  }
}

// With an interval, the party's crits come as a chain of timed points.
void rogue_t::combat_begin()
{
  player_t::combat_begin();
  if (talents.honor_among_thieves > 0 && honor_among_thieves_interval > 0)
    new (sim) honor_among_thieves_proc_t(this, 1.0);
}

// ---------------------------------------------------------------------------
// The action factory
// ---------------------------------------------------------------------------

namespace
{
typedef action_row_t<rogue_t, rogue_t::talents_t> rogue_action_row_t;

const rogue_action_row_t rogue_actions[] = {
  { "auto_attack", nullptr, nullptr, make_auto_attack },
  { "adrenaline_rush", &T::adrenaline_rush, "adrenaline_rush", make_action<adrenaline_rush_t> },
  { "ambush", nullptr, nullptr, make_action<ambush_t> },
  { "apply_poison", nullptr, nullptr, make_action<apply_poison_t> },
  { "backstab", nullptr, nullptr, make_action<backstab_t> },
  { "blade_flurry", &T::blade_flurry, "blade_flurry", make_action<blade_flurry_t> },
  { "cold_blood", &T::cold_blood, "cold_blood", make_action<cold_blood_t> },
  { "envenom", nullptr, nullptr, make_action<envenom_t> },
  { "eviscerate", nullptr, nullptr, make_action<eviscerate_t> },
  { "expose_armor", nullptr, nullptr, make_action<expose_armor_t> },
  { "feint", nullptr, nullptr, make_action<feint_t> },
  { "garrote", nullptr, nullptr, make_action<garrote_t> },
  { "ghostly_strike", &T::ghostly_strike, "ghostly_strike", make_action<ghostly_strike_t> },
  { "hemorrhage", &T::hemorrhage, "hemorrhage", make_action<hemorrhage_t> },
  { "hunger_for_blood", &T::hunger_for_blood, "hunger_for_blood", make_action<hunger_for_blood_t> },
  { "kick", nullptr, nullptr, make_action<kick_t> },
  { "killing_spree", &T::killing_spree, "killing_spree", make_action<killing_spree_t> },
  { "mutilate", &T::mutilate, "mutilate", make_action<mutilate_t> },
  { "pool_energy", nullptr, nullptr, make_action<pool_energy_t> },
  { "premeditation", nullptr, nullptr, make_action<premeditation_t> },
  { "preparation", &T::preparation, "preparation", make_action<preparation_t> },
  { "rupture", nullptr, nullptr, make_action<rupture_t> },
  { "shadow_dance", &T::shadow_dance, "shadow_dance", make_action<shadow_dance_t> },
  { "shadowstep", nullptr, nullptr, make_action<shadowstep_t> },
  { "shiv", nullptr, nullptr, make_action<shiv_t> },
  { "sinister_strike", nullptr, nullptr, make_action<sinister_strike_t> },
  { "slice_and_dice", nullptr, nullptr, make_action<slice_and_dice_t> },
  { "stealth", nullptr, nullptr, make_plain_action<stealth_t> },
  { "vanish", nullptr, nullptr, make_action<vanish_t> },
  { "tricks_of_the_trade", nullptr, nullptr, make_action<tricks_of_the_trade_t> },
};
static_assert(sizeof rogue_actions / sizeof rogue_actions[0] == 30, "30 rogue actions");
}  // namespace

// The names for the reference: the class's action and glyph tables, its pets.
void rogue_t::list_names(name_list_t& names)
{
  list_action_rows(names, talents, rogue_actions);
  list_glyph_rows(names, glyph_names);
  player_t::list_names(names);
}

// The rogue's own actions by keyword, then the player's generic actions
// and the consumables.  A talent action without its talent ends the run
// before anything is built.
action_t* rogue_t::create_action(const std::string& action_name, const std::string& options_str)
{
  if (const rogue_action_row_t* row = find_action_row(this, talents, rogue_actions, action_name))
    return row->create(this, options_str);
  return player_t::create_action(action_name, options_str);
}

// Builds a rogue; it has no pets.
player_t* player_t::create_rogue(sim_t* sim, const std::string& name)
{
  return new rogue_t(sim, name);
}

// The player as its rogue; only code that knows it is one asks.
rogue_t* player_t::cast_rogue()
{
  assert(type == ROGUE);
  return static_cast<rogue_t*>(this);
}
