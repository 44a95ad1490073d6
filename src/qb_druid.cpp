// The druid: its class state, options, talents, glyphs and idols, default
// action lists, action factory, the spell base with the balance procs, the
// balance spells, the attack base with combo points, the cat form
// abilities, the utility spells and the treants.
//
// One talent decides the build: with Moonkin Form the druid is a caster
// paying mana, without it a cat paying energy.  The druid keeps its buffs as
// plain fields (`_buffs`, 0 while down; a time field holds when the buff
// began) with the pending events that end them (`_expirations`).  Spells and
// attacks fold their talent, glyph, idol and set-bonus terms into their
// fields once, when they are built; what depends on the moment is applied in
// their player_buff, execute, tick or ready.
#include "quillbex.hpp"

#include <algorithm>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

// Built only by player_t::create_druid; code outside this file sees a player_t
// and reaches the class through player_t::cast_druid.
struct druid_t : public player_t
{
  // The dots while their observer slots hold them, and the melee swing that
  // auto_attack made (kept from one fight to the next).
  action_t* active_insect_swarm = nullptr;
  action_t* active_moonfire = nullptr;
  action_t* active_rake = nullptr;
  action_t* active_rip = nullptr;
  action_t* active_melee = nullptr;

  struct druid_buffs_t
  {
    int berserk;
    int bear_form;  // nothing sets it; the feral faerie fire reads it
    int cat_form;
    int combo_points;         // 0 to 5
    double eclipse_starfire;  // when it began; 0 while down
    double eclipse_wrath;     // when it began; 0 while down
    int moonkin_form;
    double natures_grace;  // spell haste bonus while up
    int natures_swiftness;
    int omen_of_clarity;
    int savage_roar;
    int stealthed;  // 0 not used yet, 1 in stealth, -1 spent
    int t8_4pc_balance;
    double tigers_fury;  // flat damage bonus while up
  } _buffs = {};

  struct druid_cooldowns_t
  {
    double eclipse_starfire, eclipse_wrath;  // earliest start of each Eclipse
  } _cooldowns = {};

  struct druid_expirations_t
  {
    event_t *berserk, *eclipse, *lunar_fury, *idol_of_the_corruptor, *natures_grace, *mangle,
      *savage_roar, *t8_4pc_balance, *tigers_fury, *unseen_moon;
  } _expirations = {};

  struct druid_gains_t
  {
    gain_t *energy_refund, *moonkin_form, *omen_of_clarity, *primal_precision, *tigers_fury;
  } _gains = {};

  struct druid_procs_t
  {
    proc_t *combo_points, *combo_points_wasted, *lunar_fury, *omen_of_clarity, *primal_fury,
      *unseen_moon;
  } _procs = {};

  struct druid_uptimes_t
  {
    uptime_t *eclipse_starfire, *eclipse_wrath, *energy_cap, *natures_grace, *savage_roar, *rip,
      *rake;
  } _uptimes = {};

  struct druid_rngs_t
  {
    rng_t *eclipse, *natures_grace, *lunar_fury, *omen_of_clarity, *primal_fury, *unseen_moon;
  } _rngs = {};

  // Main-hand damage per second, kept for a cat's attack power before cat
  // form puts its own claws in that hand; 0 for a caster.
  double equipped_weapon_dps = 0;
  // The action list takes cat form, whose claws stand in for the main hand:
  // weapon attacks then need no weapon of their own.
  bool takes_cat_form = false;

  struct talents_t
  {
    int balance_of_power, berserk, brambles, celestial_focus, dreamstate, earth_and_moon, eclipse,
      feral_aggression, ferocity, force_of_nature, furor, genesis, heart_of_the_wild,
      improved_faerie_fire, improved_insect_swarm, improved_mangle, improved_mark_of_the_wild,
      improved_moonfire, improved_moonkin_form, insect_swarm, intensity, king_of_the_jungle,
      leader_of_the_pack, living_spirit, lunar_guidance, mangle, master_shapeshifter, moonfury,
      moonglow, moonkin_form, natural_perfection, naturalist, natures_grace, natures_majesty,
      natures_reach, natures_splendor, natures_swiftness, omen_of_clarity, predatory_instincts,
      predatory_strikes, primal_fury, primal_gore, primal_precision, rend_and_tear, savage_fury,
      sharpened_claws, shredding_attacks, starfall, starlight_wrath, survival_of_the_fittest,
      vengeance, wrath_of_cenarius, feral_instinct, infected_wounds, protector_of_the_pack;
  } talents = {};

  struct glyphs_t
  {
    int berserk, focus, innervate, insect_swarm, mangle, moonfire, rip, savage_roar, shred,
      starfire, starfall;
  } glyphs = {};

  struct idols_t
  {
    int corruptor, crying_wind, lunar_fury, ravenous_beast, shooting_star, steadfast_renewal,
      unseen_moon, worship;
  } idols = {};

  // The set bonuses of a caster, then those of a cat; only one build's are set.
  struct tiers_t
  {
    int t4_2pc_balance, t4_4pc_balance, t5_2pc_balance, t5_4pc_balance, t6_2pc_balance,
      t6_4pc_balance, t7_2pc_balance, t7_4pc_balance, t8_2pc_balance, t8_4pc_balance,
      t9_2pc_balance, t9_4pc_balance, t10_2pc_balance, t10_4pc_balance;
    int t4_2pc_feral, t4_4pc_feral, t5_2pc_feral, t5_4pc_feral, t6_2pc_feral, t6_4pc_feral,
      t7_2pc_feral, t7_4pc_feral, t8_2pc_feral, t8_4pc_feral, t9_2pc_feral, t9_4pc_feral,
      t10_2pc_feral, t10_4pc_feral;
  } tiers = {};

  // Talent-string digits at the 29 tree positions the druid has no talent
  // for land here, so every position has a field and none of them acts.
  int unmodelled_ranks[29] = {};

  druid_t(sim_t* sim, const std::string& name) : player_t(sim, DRUID, name) {}

  bool caster() const { return talents.moonkin_form != 0; }

  void init_glyphs() override;
  void init_base() override;
  void init_items() override;
  void init_scaling() override;
  void init_actions() override;
  void init_rating() override;
  void init_gains() override;
  void init_procs() override;
  void init_uptimes() override;
  void init_rng() override;
  void reset() override;
  double composite_attack_power() const override;
  double composite_attack_crit() const override;
  double composite_spell_crit() const override;
  double composite_spell_hit() const override;
  double composite_attack_power_multiplier() const override;
  void interrupt() override;
  double available() const override;
  void regen(double periodicity) override;
  int primary_resource() const override { return caster() ? RESOURCE_MANA : RESOURCE_ENERGY; }
  int primary_role() const override { return caster() ? 2 : 1; }  // spell, attack
  int primary_tree() const override { return caster() ? TREE_BALANCE : TREE_FERAL; }
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& balance, std::vector<int*>& feral,
                        std::vector<int*>& restoration) override;
  std::vector<option_t>& get_options() override;
  action_t* create_action(const std::string& name, const std::string& options) override;
  pet_t* create_pet(const std::string& name) override;
  void list_names(name_list_t& names) override;
};

static_assert(sizeof(druid_t::talents_t) == 55 * sizeof(int), "the druid has 55 talents");
static_assert(sizeof(druid_t::glyphs_t) == 11 * sizeof(int), "the druid has 11 glyphs");
static_assert(sizeof(druid_t::idols_t) == 8 * sizeof(int), "the druid has 8 idols");
static_assert(sizeof(druid_t::tiers_t) == 28 * sizeof(int), "two builds of 14 set bonuses");

namespace
{
typedef druid_t::talents_t T;
typedef int druid_t::talents_t::*talent_field_t;

// An energy cost less what talent ranks take off it, never below 0: ranks
// are not capped, so more ranks than a talent has must not make it negative.
double less_ranks(double cost, double saving)
{
  return std::max(0.0, cost - saving);
}

// A buff begun at `since` (0 when down) that has been up longer than the
// reaction time: long enough for the druid to have seen it.
bool established(const sim_t* sim, double since)
{
  return since != 0 && sim->current_time - since > sim->reaction_time;
}

// Whether an action-list text has an entry of that action name.
bool names_action(const std::string& list, const char* action_name)
{
  std::vector<std::string> entries;
  util_t::string_split(entries, list, "/");
  for (const std::string& entry : entries)
    if (entry.substr(0, entry.find_first_of(",:")) == action_name)
      return true;
  return false;
}

druid_t* druid_of(player_t* p)
{
  return p->cast_druid();
}

// The balance and cat procs, defined with the bases that roll them.
void trigger_faerie_fire(action_t* a);
void trigger_improved_faerie_fire(action_t* a);
void trigger_natures_grace(action_t* spell);
void trigger_eclipse_starfire(action_t* spell);
void trigger_eclipse_wrath(action_t* spell);
void trigger_earth_and_moon(action_t* spell);
void trigger_t8_4pc_balance(action_t* spell);
void trigger_unseen_moon(action_t* spell);
void trigger_lunar_fury(action_t* spell);
void trigger_mangle(action_t* attack);
void trigger_idol_of_the_corruptor(action_t* attack);

}  // namespace

// ---------------------------------------------------------------------------
// Base values, composite statistics, regeneration
// ---------------------------------------------------------------------------

// Haste rating gives a druid 30% more attack haste (a third less rating per
// percent); spell haste is unchanged.
void druid_t::init_rating()
{
  player_t::init_rating();
  rating.attack_haste *= 0.7692307692307692;
}

// Base values of a druid at its level, written over the player's defaults.
void druid_t::init_base()
{
  attribute_base[ATTR_STRENGTH] = 94;
  attribute_base[ATTR_AGILITY] = 77;
  attribute_base[ATTR_STAMINA] = 100;
  attribute_base[ATTR_INTELLECT] = 138;
  attribute_base[ATTR_SPIRIT] = 161;

  if (talents.moonkin_form && talents.furor)
    attribute_multiplier_initial[ATTR_INTELLECT] *= 1.0 + 0.02 * talents.furor;
  for (int i = 0; i < ATTRIBUTE_MAX; i++)
  {
    attribute_multiplier_initial[i] *= 1.0 + 0.02 * talents.survival_of_the_fittest;
    attribute_multiplier_initial[i] *= 1.0 + 0.01 * talents.improved_mark_of_the_wild;
    attribute_multiplier[i] = attribute_multiplier_initial[i];
  }

  base_spell_crit = 0.0185298;
  initial_spell_crit_per_intellect = spell_crit_per_intellect =
    rating_t::interpolate(level, 0.00016666666666666666, 0.000125, 0.00005995300164295205);
  initial_spell_power_per_intellect = spell_power_per_intellect = 0.04 * talents.lunar_guidance;
  initial_spell_power_per_spirit = spell_power_per_spirit = 0.1 * talents.improved_moonkin_form;

  initial_attack_power_per_agility = attack_power_per_agility = 1.0;
  initial_attack_power_per_strength = attack_power_per_strength = 2.0;
  base_attack_power = 2.0 * level - 20;
  base_attack_crit = 0.0747516;
  base_attack_expertise = talents.primal_precision * 0.25 * 0.05;
  initial_attack_crit_per_agility = attack_crit_per_agility =
    rating_t::interpolate(level, 0.0004, 0.00025, 0.00012003303309070656);

  resource_base[RESOURCE_HEALTH] = 3600;
  if (caster())
    resource_base[RESOURCE_MANA] = rating_t::interpolate(level, 1103, 2090, 3496);
  else
    resource_base[RESOURCE_ENERGY] = 100;
  mana_per_intellect = 15;
  health_per_stamina = 10;
  energy_regen_per_second = 10;
  mana_regen_while_casting = util_t::talent_rank(talents.intensity, 3, 0.17, 0.33, 0.5);
  mp5_per_intellect = util_t::talent_rank(talents.dreamstate, 3, 0.04, 0.07, 0.10);
  base_gcd = 1.5;
}

namespace
{
struct idol_name_t
{
  const char* name;
  int druid_t::idols_t::*flag;
};

typedef druid_t::idols_t I;
const idol_name_t idol_names[] = {
  { "idol_of_lunar_fury", &I::lunar_fury },
  { "idol_of_steadfast_renewal", &I::steadfast_renewal },
  { "idol_of_the_corruptor", &I::corruptor },
  { "idol_of_the_crying_wind", &I::crying_wind },
  { "idol_of_the_ravenous_beast", &I::ravenous_beast },
  { "idol_of_the_shooting_star", &I::shooting_star },
  { "idol_of_the_unseen_moon", &I::unseen_moon },
  { "idol_of_worship", &I::worship },
};

typedef druid_t::tiers_t S;
struct tier_row_t
{
  bool (set_bonus_t::*has)() const;
  int druid_t::tiers_t::*balance;
  int druid_t::tiers_t::*feral;
};

const tier_row_t tier_rows[] = {
  { &set_bonus_t::tier4_2pc, &S::t4_2pc_balance, &S::t4_2pc_feral },
  { &set_bonus_t::tier4_4pc, &S::t4_4pc_balance, &S::t4_4pc_feral },
  { &set_bonus_t::tier5_2pc, &S::t5_2pc_balance, &S::t5_2pc_feral },
  { &set_bonus_t::tier5_4pc, &S::t5_4pc_balance, &S::t5_4pc_feral },
  { &set_bonus_t::tier6_2pc, &S::t6_2pc_balance, &S::t6_2pc_feral },
  { &set_bonus_t::tier6_4pc, &S::t6_4pc_balance, &S::t6_4pc_feral },
  { &set_bonus_t::tier7_2pc, &S::t7_2pc_balance, &S::t7_2pc_feral },
  { &set_bonus_t::tier7_4pc, &S::t7_4pc_balance, &S::t7_4pc_feral },
  { &set_bonus_t::tier8_2pc, &S::t8_2pc_balance, &S::t8_2pc_feral },
  { &set_bonus_t::tier8_4pc, &S::t8_4pc_balance, &S::t8_4pc_feral },
  { &set_bonus_t::tier9_2pc, &S::t9_2pc_balance, &S::t9_2pc_feral },
  { &set_bonus_t::tier9_4pc, &S::t9_4pc_balance, &S::t9_4pc_feral },
  { &set_bonus_t::tier10_2pc, &S::t10_2pc_balance, &S::t10_2pc_feral },
  { &set_bonus_t::tier10_4pc, &S::t10_4pc_balance, &S::t10_4pc_feral },
};

// Damage per second of a weapon; none without a weapon or a swing time.
double weapon_dps(const weapon_t& w)
{
  if (w.type == WEAPON_NONE || !(w.swing_time > 0))
    return 0;
  return w.damage / w.swing_time;
}
}  // namespace

// The items, then the idol the ranged slot holds, the set bonuses of the
// druid's build and, for a cat, the main hand's damage per second.
void druid_t::init_items()
{
  player_t::init_items();

  idols = {};
  const std::string& idol = items[SLOT_RANGED].encoded_name_str;
  const idol_name_t* found = nullptr;
  for (const idol_name_t& row : idol_names)
    if (!found && idol == row.name)
      found = &row;
  if (found)
    idols.*(found->flag) = 1;
  else
    printf("quillbex: %s was unknown idol %s\n", name(), idol.c_str());

  tiers = {};
  for (const tier_row_t& row : tier_rows)
    tiers.*(caster() ? row.balance : row.feral) = (set_bonus.*row.has)() ? 1 : 0;
  if (!caster())
    equipped_weapon_dps = weapon_dps(main_hand_weapon);
}

// A scaled weapon's damage per second reaches a cat's attack power too.
void druid_t::init_scaling()
{
  player_t::init_scaling();
  if (!caster())
    equipped_weapon_dps = weapon_dps(main_hand_weapon);
}

void druid_t::init_gains()
{
  player_t::init_gains();
  _gains.energy_refund = get_gain("energy_refund");
  _gains.moonkin_form = get_gain("moonkin_form");
  _gains.omen_of_clarity = get_gain("omen_of_clarity");
  _gains.primal_precision = get_gain("primal_precision");
  _gains.tigers_fury = get_gain("tigers_fury");
}

void druid_t::init_procs()
{
  player_t::init_procs();
  _procs.combo_points = get_proc("combo_points");
  _procs.combo_points_wasted = get_proc("combo_points_wasted");
  _procs.lunar_fury = get_proc("lunar_fury");
  _procs.omen_of_clarity = get_proc("omen_of_clarity");
  _procs.primal_fury = get_proc("primal_fury");
  _procs.unseen_moon = get_proc("unseen_moon");
}

void druid_t::init_uptimes()
{
  player_t::init_uptimes();
  _uptimes.eclipse_starfire = get_uptime("eclipse_starfire");
  _uptimes.eclipse_wrath = get_uptime("eclipse_wrath");
  _uptimes.energy_cap = get_uptime("energy_cap");
  _uptimes.natures_grace = get_uptime("natures_grace");
  _uptimes.savage_roar = get_uptime("savage_roar");
  _uptimes.rip = get_uptime("rip");
  _uptimes.rake = get_uptime("rake");
}

void druid_t::init_rng()
{
  player_t::init_rng();
  _rngs.eclipse = get_rng("eclipse", RNG_KIND_DEFAULT);
  _rngs.natures_grace = get_rng("natures_grace", RNG_KIND_DEFAULT);
  _rngs.lunar_fury = get_rng("lunar_fury", RNG_KIND_DEFAULT);
  _rngs.omen_of_clarity = get_rng("omen_of_clarity", RNG_KIND_DEFAULT);
  _rngs.primal_fury = get_rng("primal_fury", RNG_KIND_DEFAULT);
  _rngs.unseen_moon = get_rng("unseen_moon", RNG_KIND_DEFAULT);
}

// Every fight starts in no form, with no buff, dot or combo point; the melee
// swing stays built.  Cat form lowers the global cooldown during a fight.
void druid_t::reset()
{
  player_t::reset();
  active_insect_swarm = active_moonfire = active_rake = active_rip = nullptr;
  _buffs = {};
  _cooldowns = {};
  _expirations = {};
  base_gcd = 1.5;
}

// Feral attack power from the weapon's damage per second above the cat's
// own 54.8, raised by Predatory Strikes; 160 more in cat form.  A weaker
// weapon, or none (a caster keeps no weapon figure), adds nothing and takes
// nothing away.
double druid_t::composite_attack_power() const
{
  double power = player_t::composite_attack_power();
  double feral = std::max(0.0, (equipped_weapon_dps - 54.8) * 14);
  int strikes = talents.predatory_strikes;
  if (strikes)
  {
    power += level * strikes * 0.5;
    feral *= 1.0 + util_t::talent_rank(strikes, 3, 0.07, 0.14, 0.2);
  }
  if (_buffs.cat_form)
    power += 160;
  return feral + power;
}

double druid_t::composite_attack_power_multiplier() const
{
  double m = player_t::composite_attack_power_multiplier();
  if (_buffs.cat_form)
    m *= 1.0 + 0.02 * talents.heart_of_the_wild;
  return m;
}

double druid_t::composite_attack_crit() const
{
  double crit = player_t::composite_attack_crit();
  if (_buffs.cat_form)
    crit += 0.02 * talents.sharpened_claws + 0.02 * talents.master_shapeshifter;
  return crit;
}

double druid_t::composite_spell_hit() const
{
  return player_t::composite_spell_hit() + 0.02 * talents.balance_of_power;
}

double druid_t::composite_spell_crit() const
{
  return player_t::composite_spell_crit() + 0.01 * talents.natural_perfection;
}

// An interrupt stops the melee swing too.
void druid_t::interrupt()
{
  player_t::interrupt();
  if (active_melee)
    active_melee->cancel();
}

// With nothing ready, look again once 20 energy are there (every 0.1 s at
// the soonest); a caster, without energy, waits two seconds.
double druid_t::available() const
{
  double energy = resource_current[RESOURCE_ENERGY];
  if (energy > 20)
    return 0.1;
  if (!(energy_regen_per_second > 0))
    return 0.1;
  double t = (20 - energy) / energy_regen_per_second;
  return t > 0.1 ? t : 0.1;
}

// The primary resource's regeneration, then whether energy sits at its cap.
void druid_t::regen(double periodicity)
{
  player_t::regen(periodicity);
  if (resource_max[RESOURCE_ENERGY] > 0)
    _uptimes.energy_cap->update(resource_current[RESOURCE_ENERGY] == resource_max[RESOURCE_ENERGY]);
}

// ---------------------------------------------------------------------------
// Options, talents and glyphs
// ---------------------------------------------------------------------------

namespace
{
typedef named_field_t<druid_t::talents_t> talent_option_t;

// Every talent but Starfall, which only a talent string sets.
const talent_option_t talent_options[] = {
  { "balance_of_power", &T::balance_of_power },
  { "berserk", &T::berserk },
  { "brambles", &T::brambles },
  { "celestial_focus", &T::celestial_focus },
  { "dreamstate", &T::dreamstate },
  { "earth_and_moon", &T::earth_and_moon },
  { "eclipse", &T::eclipse },
  { "feral_aggression", &T::feral_aggression },
  { "feral_instinct", &T::feral_instinct },
  { "ferocity", &T::ferocity },
  { "force_of_nature", &T::force_of_nature },
  { "furor", &T::furor },
  { "genesis", &T::genesis },
  { "heart_of_the_wild", &T::heart_of_the_wild },
  { "improved_faerie_fire", &T::improved_faerie_fire },
  { "improved_insect_swarm", &T::improved_insect_swarm },
  { "improved_mangle", &T::improved_mangle },
  { "improved_mark_of_the_wild", &T::improved_mark_of_the_wild },
  { "improved_moonfire", &T::improved_moonfire },
  { "improved_moonkin_form", &T::improved_moonkin_form },
  { "infected_wounds", &T::infected_wounds },
  { "insect_swarm", &T::insect_swarm },
  { "intensity", &T::intensity },
  { "king_of_the_jungle", &T::king_of_the_jungle },
  { "leader_of_the_pack", &T::leader_of_the_pack },
  { "living_spirit", &T::living_spirit },
  { "lunar_guidance", &T::lunar_guidance },
  { "mangle", &T::mangle },
  { "master_shapeshifter", &T::master_shapeshifter },
  { "moonfury", &T::moonfury },
  { "moonglow", &T::moonglow },
  { "moonkin_form", &T::moonkin_form },
  { "natural_perfection", &T::natural_perfection },
  { "naturalist", &T::naturalist },
  { "natures_grace", &T::natures_grace },
  { "natures_majesty", &T::natures_majesty },
  { "natures_reach", &T::natures_reach },
  { "natures_splendor", &T::natures_splendor },
  { "natures_swiftness", &T::natures_swiftness },
  { "omen_of_clarity", &T::omen_of_clarity },
  { "predatory_instincts", &T::predatory_instincts },
  { "predatory_strikes", &T::predatory_strikes },
  { "primal_fury", &T::primal_fury },
  { "primal_gore", &T::primal_gore },
  { "primal_precision", &T::primal_precision },
  { "protector_of_the_pack", &T::protector_of_the_pack },
  { "rend_and_tear", &T::rend_and_tear },
  { "savage_fury", &T::savage_fury },
  { "sharpened_claws", &T::sharpened_claws },
  { "shredding_attacks", &T::shredding_attacks },
  { "survival_of_the_fittest", &T::survival_of_the_fittest },
  { "starlight_wrath", &T::starlight_wrath },
  { "vengeance", &T::vengeance },
  { "wrath_of_cenarius", &T::wrath_of_cenarius },
};
static_assert(sizeof talent_options / sizeof talent_options[0] == 54, "54 talent options");

// The talents by tree position, in talent-string order; null where the
// druid has no talent.
const talent_field_t balance_tree[28] = {
  &T::starlight_wrath,
  &T::genesis,
  &T::moonglow,
  &T::natures_majesty,
  &T::improved_moonfire,
  &T::brambles,
  &T::natures_grace,
  &T::natures_splendor,
  &T::natures_reach,
  &T::vengeance,
  &T::celestial_focus,
  &T::lunar_guidance,
  &T::insect_swarm,
  &T::improved_insect_swarm,
  &T::dreamstate,
  &T::moonfury,
  &T::balance_of_power,
  &T::moonkin_form,
  &T::improved_moonkin_form,
  &T::improved_faerie_fire,
  nullptr,
  &T::wrath_of_cenarius,
  &T::eclipse,
  nullptr,
  &T::force_of_nature,
  nullptr,
  &T::earth_and_moon,
  &T::starfall,
};
const talent_field_t feral_tree[30] = {
  &T::ferocity,
  &T::feral_aggression,
  &T::feral_instinct,
  &T::savage_fury,
  nullptr,
  nullptr,
  nullptr,
  &T::sharpened_claws,
  &T::shredding_attacks,
  &T::predatory_strikes,
  &T::primal_fury,
  &T::primal_precision,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  &T::heart_of_the_wild,
  &T::survival_of_the_fittest,
  &T::leader_of_the_pack,
  nullptr,
  nullptr,
  &T::protector_of_the_pack,
  &T::predatory_instincts,
  &T::infected_wounds,
  &T::king_of_the_jungle,
  &T::mangle,
  &T::improved_mangle,
  &T::rend_and_tear,
  &T::primal_gore,
  &T::berserk,
};
const talent_field_t restoration_tree[26] = {
  &T::improved_mark_of_the_wild,
  nullptr,
  &T::furor,
  &T::naturalist,
  nullptr,
  nullptr,
  &T::intensity,
  &T::omen_of_clarity,
  &T::master_shapeshifter,
  nullptr,
  nullptr,
  &T::natures_swiftness,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  &T::living_spirit,
  nullptr,
  &T::natural_perfection,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
};

typedef druid_t::glyphs_t G;
typedef named_field_t<druid_t::glyphs_t> glyph_name_t;  // a null field: accepted and ignored

const glyph_name_t glyph_names[] = {
  { "berserk", &G::berserk },
  { "focus", &G::focus },
  { "innervate", &G::innervate },
  { "insect_swarm", &G::insect_swarm },
  { "mangle", &G::mangle },
  { "moonfire", &G::moonfire },
  { "rip", &G::rip },
  { "savage_roar", &G::savage_roar },
  { "shred", &G::shred },
  { "starfire", &G::starfire },
  { "starfall", &G::starfall },
  // glyphs of no use in a fight
  { "aquatic_form", nullptr },
  { "challenging_roar", nullptr },
  { "dash", nullptr },
  { "the_wild", nullptr },
  { "thorns", nullptr },
  { "typhoon", nullptr },
  { "unburdened_rebirth", nullptr },
};
}  // namespace

// The player's options, then one integer row per talent and "idol", which
// writes the ranged slot's text as "ranged" does; built on the first call.
std::vector<option_t>& druid_t::get_options()
{
  if (!options.empty())
    return options;
  player_t::get_options();
  add_field_options(options, OPTION_TALENT, talents, talent_options);
  options.push_back(option_t { "idol", OPTION_STRING, &items[SLOT_RANGED].options_str });
  return options;
}

// Hands the talent-string reader the rank field of every position of the
// balance, feral and restoration trees (28, 30 and 26 positions).
bool druid_t::get_talent_trees(std::vector<int*>& balance, std::vector<int*>& feral,
                               std::vector<int*>& restoration)
{
  talent_columns_t<talents_t> columns(talents, unmodelled_ranks);
  columns.add(balance, balance_tree);
  columns.add(feral, feral_tree);
  columns.add(restoration, restoration_tree);
  return true;
}

// Sets the flag of each glyph the "glyphs" text names ("," or "/" between
// names); a name the druid has no glyph of is reported by the first
// simulation of the run and otherwise ignored.
void druid_t::init_glyphs()
{
  glyphs = {};
  read_glyphs(this, glyphs, glyph_names);
}

// ---------------------------------------------------------------------------
// Default action lists
// ---------------------------------------------------------------------------

namespace
{
extern const rank_t wrath_ranks[];
}  // namespace

// With no "actions" given: the caster list for Moonkin Form, else the cat
// list for Mangle, else none; then the player builds the actions.
void druid_t::init_actions()
{
  takes_cat_form = names_action(action_list_str, "cat_form");
  if (action_list_str.empty())
  {
    action_list_builder_t a(this);
    if (talents.moonkin_form)
    {
      bool wrath = a.has_rank(wrath_ranks);
      a.add("flask,type=frost_wyrm/food,type=fish_feast/mark_of_the_wild/moonkin_form/mana_potion")
        .add_item_uses()
        .add("innervate,trigger=19000")
        .add_if(talents.force_of_nature, "treants")
        .add_if(talents.starfall, "starfall,skip_on_eclipse=1")
        .add("moonfire,eclipse_left>=12")
        .add_if(talents.insect_swarm, "insect_swarm,skip_on_eclipse=1")
        // the 3.2.0 pairs wait on Eclipse: without the talent none of them is
        // ever ready, so Starfire stays the nuke; so it does alone below
        // Wrath's first rank, as the pairs need Wrath to trigger Eclipse
        .add_either(sim->patch_3_2_0 && talents.eclipse && wrath,
                    "wrath,eclipse=benefit/wrath,eclipse=trigger/starfire,eclipse=benefit"
                    "/starfire,eclipse=trigger",
                    wrath ? "wrath,eclipse=trigger/starfire" : "starfire");
    }
    else if (talents.mangle)
    {
      takes_cat_form = true;
      a.add("flask,type=endless_rage/food,type=blackened_dragonfin/cat_form/auto_attack")
        .add_item_uses()
        .add("shred,omen_of_clarity=1/tigers_fury,energy<=40")
        .add_if(talents.berserk, "berserk,tigers_fury=1")
        .add("savage_roar,cp>=1,savage_roar<=4/rip,cp>=5,time_to_die>=10")
        .add("ferocious_bite,cp>=5,rip>=5,savage_roar>=6/mangle_cat,mangle<=2/rake/shred");
    }
  }
  player_t::init_actions();
}

// ---------------------------------------------------------------------------
// The spell base
// ---------------------------------------------------------------------------

namespace
{
// What every druid spell shares: the Eclipse gate, Clearcasting's free cast,
// Nature's Swiftness, the haste of Celestial Focus and Nature's Grace, the
// damage of Moonkin Form and Earth and Moon, the crit of Improved Faerie
// Fire, and the procs of any druid spell's execution.
struct druid_spell_t : public spell_t
{
  int skip_on_eclipse = 0;  // above 0: not ready once an Eclipse has been seen

  druid_spell_t(const std::string& n, player_t* p, int s, int t)
    : spell_t(n, p, RESOURCE_MANA, s, t)
  {
    assert(p->type == DRUID);
  }

  // the constructor checked that the player is a druid
  druid_t* druid() const { return static_cast<druid_t*>(player); }

  // The spell's own rows, then "skip_on_eclipse", then the common rows.
  void parse_options(const option_t* options, const std::string& options_str) override
  {
    const option_t druid_options[] = {
      { "skip_on_eclipse", OPTION_INT, &skip_on_eclipse },
      { nullptr, OPTION_NONE, nullptr },
    };
    std::vector<option_t> merged;
    merge_options(merged, options, druid_options);
    spell_t::parse_options(merged.data(), options_str);
  }

  // An Eclipse that began more than the reaction time ago blocks a spell
  // that skips on it.
  bool eclipse_blocks() const
  {
    const druid_t* p = druid();
    return skip_on_eclipse > 0 && (established(sim, p->_buffs.eclipse_starfire) ||
                                   established(sim, p->_buffs.eclipse_wrath));
  }

  bool ready() override { return spell_t::ready() && !eclipse_blocks(); }

  double cost() const override
  {
    if (druid()->_buffs.omen_of_clarity)
      return 0;
    return spell_t::cost();
  }

  double haste() const override
  {
    const druid_t* p = druid();
    double h = spell_t::haste();
    if (p->talents.celestial_focus)
      h *= 1.0 / (1.0 + 0.01 * p->talents.celestial_focus);
    if (p->_buffs.natures_grace)
      h *= 1.0 / (1.0 + p->_buffs.natures_grace);
    return h;
  }

  double execute_time() const override
  {
    if (druid()->_buffs.natures_swiftness)
      return 0;
    return spell_t::execute_time();
  }

  // Nature's Swiftness is spent by the next spell with a cast time, once
  // that spell has been scheduled as instant.
  void schedule_execute() override
  {
    druid_t* p = druid();
    double t = p->_buffs.natures_swiftness ? 0 : spell_t::execute_time();
    if (t > 0)
      sample(p->_uptimes.natures_grace, p->_buffs.natures_grace != 0);
    spell_t::schedule_execute();
    if (base_execute_time > 0 && p->_buffs.natures_swiftness)
      p->_buffs.natures_swiftness = 0;
  }

  void execute() override
  {
    spell_t::execute();
    druid_t* p = druid();
    if (result == RESULT_CRIT)
    {
      if (p->_buffs.moonkin_form && !aoe)
        p->resource_gain(RESOURCE_MANA, 0.02 * p->resource_max[RESOURCE_MANA],
                         p->_gains.moonkin_form);
      trigger_natures_grace(this);
    }
    // after the cost is paid, so a fresh Clearcasting serves the next spell
    if (!aoe && p->talents.omen_of_clarity && p->_rngs.omen_of_clarity->roll(0.058333333333333334))
    {
      p->aura_gain("Omen of Clarity");
      p->_buffs.omen_of_clarity = 1;
      p->_procs.omen_of_clarity->occur();
    }
    if (p->tiers.t4_2pc_balance && p->rngs.tier4_2pc->roll(0.05))
      p->resource_gain(RESOURCE_MANA, 120, p->gains.tier4_2pc);
  }

  // Clearcasting is used up by a spell that would have cost something; what
  // it saved is only booked.
  void consume_resource() override
  {
    spell_t::consume_resource();
    druid_t* p = druid();
    if (!p->_buffs.omen_of_clarity)
      return;
    double saved = spell_t::cost();
    if (saved > 0)
    {
      p->_buffs.omen_of_clarity = 0;
      p->_gains.omen_of_clarity->actual += saved;
    }
  }

  void player_buff() override
  {
    spell_t::player_buff();
    const druid_t* p = druid();
    if (p->_buffs.moonkin_form)
      player_multiplier *= 1.0 + 0.02 * p->talents.master_shapeshifter;
    player_multiplier *= 1.0 + 0.01 * p->talents.earth_and_moon;
  }

  // Any faerie fire on the target, the raid's included, and ticks too.
  void target_debuff(int dmg_type) override
  {
    spell_t::target_debuff(dmg_type);
    if (sim->target->debuffs.faerie_fire != 0)
      target_crit += 0.01 * druid()->talents.improved_faerie_fire;
  }
};

// ---------------------------------------------------------------------------
// Balance procs
// ---------------------------------------------------------------------------

// The armour debuff; another raid member's keeps it from falling lower
// when the druid's own ends.
const effect_t faerie_fire_effect = { "Faerie Fire Expiration", 300, [](expiration_t& e) {
                                       target_t* t = e.sim->target;
                                       t->debuffs.faerie_fire =
                                         t->raid_debuff(&target_t::debuff_t::faerie_fire);
                                     } };

// The spell-hit debuff, 3 percent at any rank (its crit is the spell base's).
const effect_t improved_faerie_fire_effect = { "Improved Faerie Fire Expiration", 300,
                                               [](expiration_t& e) {
                                                 target_t* t = e.sim->target;
                                                 t->debuffs.improved_faerie_fire = t->raid_debuff(
                                                   &target_t::debuff_t::improved_faerie_fire);
                                               } };

const effect_t natures_grace_effect = { "Nature's Grace Expiration", 3, [](expiration_t& e) {
                                         druid_t* p = druid_of(e.player);
                                         p->_buffs.natures_grace = 0;
                                         p->aura_loss("Nature's Grace");
                                       } };

const effect_t eclipse_starfire_effect = { "Eclipse Starfire Expiration", 15, [](expiration_t& e) {
                                            druid_t* p = druid_of(e.player);
                                            p->aura_loss("Eclipse Starfire");
                                            p->_buffs.eclipse_starfire = 0;
                                          } };

const effect_t eclipse_wrath_effect = { "Eclipse Wrath Expiration", 15, [](expiration_t& e) {
                                         druid_t* p = druid_of(e.player);
                                         p->aura_loss("Eclipse Wrath");
                                         p->_buffs.eclipse_wrath = 0;
                                       } };

// The raid's Earth and Moon keeps the spell-damage debuff from falling lower.
const effect_t earth_and_moon_effect = { "Earth and Moon Expiration", 12, [](expiration_t& e) {
                                          sim_t* sim = e.sim;
                                          target_t* t = sim->target;
                                          if (sim->log)
                                            log_t::output(sim, "%s loses Earth and Moon",
                                                          t->name.c_str());
                                          t->debuffs.earth_and_moon =
                                            t->raid_debuff(&target_t::debuff_t::earth_and_moon);
                                        } };

const effect_t t8_4pc_balance_effect = { "Tier 8 4 Piece Balance", 10, [](expiration_t& e) {
                                          druid_t* p = druid_of(e.player);
                                          p->aura_loss("Tier 8 4 Piece Balance");
                                          p->_buffs.t8_4pc_balance = 0;
                                        } };

// The idols' statistic buffs take back what they gave.
const effect_t unseen_moon_effect = { "Idol of the Unseen Moon", 10, [](expiration_t& e) {
                                       e.player->aura_loss("Idol of the Unseen Moon");
                                       e.player->stat_loss(STAT_SPELL_POWER, e.amount);
                                     } };

const effect_t lunar_fury_effect = { "Idol of Lunar Fury", 12, [](expiration_t& e) {
                                      e.player->aura_loss("Idol of Lunar Fury");
                                      e.player->stat_loss(STAT_CRIT_RATING, e.amount);
                                    } };

void trigger_faerie_fire(action_t* a)
{
  sim_t* sim = a->sim;
  target_t* t = sim->target;
  if (faerie_fire_effect.refresh(t->expirations.faerie_fire))
    return;
  t->debuffs.faerie_fire = std::max(0.05, t->raid_debuff(&target_t::debuff_t::faerie_fire));
  faerie_fire_effect.post(sim, a->player, t->expirations.faerie_fire);
}

void trigger_improved_faerie_fire(action_t* a)
{
  if (!druid_of(a->player)->talents.improved_faerie_fire)
    return;
  sim_t* sim = a->sim;
  target_t* t = sim->target;
  if (improved_faerie_fire_effect.refresh(t->expirations.improved_faerie_fire))
    return;
  t->debuffs.improved_faerie_fire =
    std::max(3, t->raid_debuff(&target_t::debuff_t::improved_faerie_fire));
  improved_faerie_fire_effect.post(sim, a->player, t->expirations.improved_faerie_fire);
}

void trigger_natures_grace(action_t* spell)
{
  druid_t* p = druid_of(spell->player);
  if (!p->_rngs.natures_grace->roll(p->talents.natures_grace / 3.0))
    return;
  if (natures_grace_effect.refresh(p->_expirations.natures_grace))
    return;
  p->aura_gain("Nature's Grace");
  p->_buffs.natures_grace = 0.2;
  natures_grace_effect.post(spell->sim, p, p->_expirations.natures_grace);
}

// Each Eclipse starts only after its own cooldown, and locks the other one
// out: until it ends from patch 3.2.0, for as long as its own cooldown before.
struct eclipse_side_t
{
  const char* aura;
  double druid_t::druid_buffs_t::*began;
  double druid_t::druid_cooldowns_t::*own_cooldown;
  double druid_t::druid_cooldowns_t::*other_cooldown;
  const effect_t* effect;
};

const eclipse_side_t eclipse_starfire_side = { "Eclipse Starfire",
                                               &druid_t::druid_buffs_t::eclipse_starfire,
                                               &druid_t::druid_cooldowns_t::eclipse_starfire,
                                               &druid_t::druid_cooldowns_t::eclipse_wrath,
                                               &eclipse_starfire_effect };

const eclipse_side_t eclipse_wrath_side = { "Eclipse Wrath", &druid_t::druid_buffs_t::eclipse_wrath,
                                            &druid_t::druid_cooldowns_t::eclipse_wrath,
                                            &druid_t::druid_cooldowns_t::eclipse_starfire,
                                            &eclipse_wrath_effect };

void trigger_eclipse(action_t* spell, const eclipse_side_t& side, double chance)
{
  druid_t* p = druid_of(spell->player);
  sim_t* sim = spell->sim;
  double now = sim->current_time;
  if (!p->talents.eclipse || now < p->_cooldowns.*side.own_cooldown)
    return;
  if (!p->_rngs.eclipse->roll(chance))
    return;
  p->aura_gain(side.aura);
  p->_buffs.*side.began = now;
  p->_cooldowns.*side.own_cooldown = now + 30;
  p->_cooldowns.*side.other_cooldown = now + (sim->patch_3_2_0 ? 15 : 30);
  // the other side's end cannot be pending: its lock-out outlasts it
  side.effect->post(sim, p, p->_expirations.eclipse);
}

// Started by a critical Wrath.
void trigger_eclipse_starfire(action_t* spell)
{
  trigger_eclipse(spell, eclipse_starfire_side, 0.2 * druid_of(spell->player)->talents.eclipse);
}

// Started by a critical Starfire.
void trigger_eclipse_wrath(action_t* spell)
{
  trigger_eclipse(spell, eclipse_wrath_side, druid_of(spell->player)->talents.eclipse / 3.0);
}

void trigger_earth_and_moon(action_t* spell)
{
  druid_t* p = druid_of(spell->player);
  if (!p->talents.earth_and_moon)
    return;
  sim_t* sim = spell->sim;
  target_t* t = sim->target;
  if (earth_and_moon_effect.refresh(t->expirations.earth_and_moon))
    return;
  if (sim->log)
    log_t::output(sim, "%s gains Earth and Moon", t->name.c_str());
  int own = util_t::talent_rank(p->talents.earth_and_moon, 3, 4, 9, 13);
  t->debuffs.earth_and_moon = std::max(own, t->raid_debuff(&target_t::debuff_t::earth_and_moon));
  earth_and_moon_effect.post(sim, nullptr, t->expirations.earth_and_moon);
}

// Insect Swarm's ticks may make the next Starfire instant.
void trigger_t8_4pc_balance(action_t* spell)
{
  druid_t* p = druid_of(spell->player);
  if (!p->tiers.t8_4pc_balance || !p->rngs.tier8_4pc->roll(0.08))
    return;
  p->procs.tier8_4pc->occur();
  if (t8_4pc_balance_effect.refresh(p->_expirations.t8_4pc_balance))
    return;
  p->aura_gain("Tier 8 4 Piece Balance");
  p->_buffs.t8_4pc_balance = 1;
  t8_4pc_balance_effect.post(spell->sim, p, p->_expirations.t8_4pc_balance);
}

void trigger_unseen_moon(action_t* spell)
{
  druid_t* p = druid_of(spell->player);
  if (!p->idols.unseen_moon || !p->_rngs.unseen_moon->roll(0.5))
    return;
  p->_procs.unseen_moon->occur();
  if (unseen_moon_effect.refresh(p->_expirations.unseen_moon))
    return;
  const double spell_power = 140;
  p->aura_gain("Idol of the Unseen Moon");
  p->stat_gain(STAT_SPELL_POWER, spell_power);
  unseen_moon_effect.post(spell->sim, p, p->_expirations.unseen_moon, spell_power);
}

void trigger_lunar_fury(action_t* spell)
{
  druid_t* p = druid_of(spell->player);
  if (!p->idols.lunar_fury || !p->_rngs.lunar_fury->roll(0.7))
    return;
  p->_procs.lunar_fury->occur();
  if (lunar_fury_effect.refresh(p->_expirations.lunar_fury))
    return;
  const double crit_rating = 200;
  p->aura_gain("Idol of Lunar Fury");
  p->stat_gain(STAT_CRIT_RATING, crit_rating);
  lunar_fury_effect.post(spell->sim, p, p->_expirations.lunar_fury, crit_rating);
}

// ---------------------------------------------------------------------------
// Balance spells
// ---------------------------------------------------------------------------

const rank_t moonfire_ranks[] = {
  { 80, 14, 406, 476, 200, 0.21 }, { 75, 13, 347, 407, 171, 0.21 }, { 70, 12, 305, 357, 150, 495 },
  { 64, 11, 220, 220, 111, 430 },  { 58, 10, 189, 221, 96, 375 },   { 0, 0, 0, 0, 0, 0 },
};
const rank_t insect_swarm_ranks[] = {
  { 80, 7, 0, 0, 215, 0.08 },
  { 70, 6, 0, 0, 172, 175 },
  { 60, 5, 0, 0, 124, 155 },
  { 0, 0, 0, 0, 0, 0 },
};
const rank_t starfire_ranks[] = {
  { 80, 11, 1038, 1222, 0, 0.16 }, { 78, 10, 1028, 1212, 0, 0.16 }, { 72, 9, 854, 1006, 0, 0.16 },
  { 67, 8, 818, 964, 0, 370 },     { 60, 7, 693, 817, 0, 340 },     { 0, 0, 0, 0, 0, 0 },
};
const rank_t wrath_ranks[] = {
  { 80, 13, 557, 627, 0, 0.11 }, { 79, 12, 553, 623, 0, 0.11 }, { 74, 11, 504, 568, 0, 0.11 },
  { 69, 10, 431, 485, 0, 255 },  { 61, 9, 397, 447, 0, 210 },   { 0, 0, 0, 0, 0, 0 },
};
const rank_t starfall_ranks[] = {
  { 80, 4, 433, 503, 0, 0.39 }, { 75, 3, 366, 424, 0, 0.39 }, { 70, 2, 250, 290, 0, 0.39 },
  { 60, 1, 111, 129, 0, 0.39 }, { 0, 0, 0, 0, 0, 0 },
};
const rank_t starfall_splash_ranks[] = {
  { 80, 4, 78, 78, 0, 0 }, { 75, 3, 66, 66, 0, 0 }, { 70, 2, 45, 45, 0, 0 },
  { 60, 1, 20, 20, 0, 0 }, { 0, 0, 0, 0, 0, 0 },
};

// Moonfury's damage bonus by rank.
double moonfury(const druid_t* p)
{
  return util_t::talent_rank(p->talents.moonfury, 3, 0.03, 0.06, 0.10);
}

// Vengeance's larger crit bonus, shared by every balance nuke.
double vengeance(const druid_t* p)
{
  return 1.0 + util_t::talent_rank(p->talents.vengeance, 5, 0.2);
}

double moonglow(const druid_t* p)
{
  return reduced(util_t::talent_rank(p->talents.moonglow, 3, 0.03));
}

// "eclipse_left>": not ready while Eclipse (Starfire), 15 s long, has less
// than that many seconds left.  Moonfire and Insect Swarm share it.
bool eclipse_left_blocks(const druid_t* p, double eclipse_left)
{
  double began = p->_buffs.eclipse_starfire;
  return eclipse_left > 0 && began > 0 && eclipse_left > 15 - (p->sim->current_time - began);
}

struct moonfire_t : public druid_spell_t
{
  double eclipse_left = 0;

  moonfire_t(druid_t* p, const std::string& options_str)
    : druid_spell_t("moonfire", p, SCHOOL_ARCANE, TREE_BALANCE)
  {
    const option_t options[] = {
      { "eclipse_left>", OPTION_REAL, &eclipse_left },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(moonfire_ranks, 48463);

    base_execute_time = 0;
    base_tick_time = 3.0;
    num_ticks = 4;
    direct_power_mod = 0.15;
    tick_power_mod = 0.13;
    may_crit = true;
    tick_may_crit = p->tiers.t9_2pc_balance != 0;
    base_cost *= moonglow(p);
    base_crit += util_t::talent_rank(p->talents.improved_moonfire, 2, 0.05);
    base_crit_bonus_multiplier *= vengeance(p);

    double direct_bonus = moonfury(p) + util_t::talent_rank(p->talents.improved_moonfire, 2, 0.05);
    double tick_bonus = direct_bonus + util_t::talent_rank(p->talents.genesis, 5, 0.01);
    if (p->glyphs.moonfire)
    {
      tick_bonus += 0.75;
      direct_bonus -= 0.9;
    }
    base_dd_multiplier *= 1.0 + direct_bonus;
    base_td_multiplier *= 1.0 + tick_bonus;
  }

  // A fresh Moonfire starts without Starfire's glyph extensions.
  void execute() override
  {
    druid_t* p = druid();
    num_ticks = 4;
    added_ticks = 0;
    if (p->talents.natures_splendor)
      num_ticks = 5;
    if (p->tiers.t6_2pc_balance)
      num_ticks++;
    druid_spell_t::execute();
    trigger_unseen_moon(this);
  }

  void tick() override
  {
    druid_spell_t::tick();
    trigger_lunar_fury(this);
  }

  // "skip_on_eclipse" below 0: not during Eclipse (Wrath).
  bool ready() override
  {
    const druid_t* p = druid();
    if (!druid_spell_t::ready())
      return false;
    if (skip_on_eclipse < 0 && p->_buffs.eclipse_wrath)
      return false;
    return !eclipse_left_blocks(p, eclipse_left);
  }
};

struct insect_swarm_t : public druid_spell_t
{
  double eclipse_left = 0;

  insect_swarm_t(druid_t* p, const std::string& options_str)
    : druid_spell_t("insect_swarm", p, SCHOOL_NATURE, TREE_BALANCE)
  {
    const option_t options[] = {
      { "eclipse_left>", OPTION_REAL, &eclipse_left },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(insect_swarm_ranks, 48468);

    base_execute_time = 0;
    base_tick_time = 2.0;
    num_ticks = p->talents.natures_splendor ? 7 : 6;
    tick_power_mod = 0.2;
    base_multiplier *= 1.0 + util_t::talent_rank(p->talents.genesis, 5, 0.01) +
                       (p->glyphs.insect_swarm ? 0.3 : 0.0) + (p->tiers.t7_2pc_balance ? 0.1 : 0.0);
    if (p->idols.crying_wind)
      base_spell_power += 374;
  }

  void tick() override
  {
    druid_spell_t::tick();
    trigger_t8_4pc_balance(this);
  }

  // "skip_on_eclipse" below 0: not during Eclipse (Starfire).
  bool ready() override
  {
    const druid_t* p = druid();
    if (!druid_spell_t::ready())
      return false;
    if (skip_on_eclipse < 0 && p->_buffs.eclipse_starfire)
      return false;
    return !eclipse_left_blocks(p, eclipse_left);
  }
};

// Puts the armour debuff on the target, and with the talent the hit debuff;
// no roll, no damage.
struct faerie_fire_t : public druid_spell_t
{
  faerie_fire_t(druid_t* p, const std::string& options_str)
    : druid_spell_t("faerie_fire", p, SCHOOL_NATURE, TREE_BALANCE)
  {
    parse_options(nullptr, options_str);
    id = 770;
    base_cost = 0.07 * p->resource_base[RESOURCE_MANA];
  }

  // Only while the target lacks a debuff this cast would give it.
  bool ready() override
  {
    if (!druid_spell_t::ready())
      return false;
    const target_t::debuff_t& d = sim->target->debuffs;
    if (d.faerie_fire == 0)
      return true;
    return d.improved_faerie_fire == 0 && druid()->talents.improved_faerie_fire;
  }

  void execute() override
  {
    log_performs();
    consume_resource();
    trigger_faerie_fire(this);
    trigger_improved_faerie_fire(this);
  }
};

// The caster form and its raid aura, taken once a fight and never left.
struct moonkin_form_t : public druid_spell_t
{
  explicit moonkin_form_t(druid_t* p)
    : druid_spell_t("moonkin_form", p, SCHOOL_NATURE, TREE_BALANCE)
  {
    id = 24858;
    base_execute_time = 0;
    trigger_gcd = 0;
    base_cost = 0;
  }

  bool ready() override { return !druid()->_buffs.moonkin_form; }

  void execute() override
  {
    druid_t* p = druid();
    log_performs();
    p->_buffs.moonkin_form = 1;
    sim->auras.moonkin_aura = 1;
    if (p->talents.improved_moonkin_form)
      sim->auras.improved_moonkin_aura = 1;
    for (player_t* q = sim->player_list; q; q = q->next)
      if (!q->sleeping)
        q->aura_gain("Moonkin Aura");
  }
};

// The options Starfire and Wrath share.
struct nuke_options_t
{
  std::string eclipse_str;  // "benefit" or "trigger"; empty for neither
  std::string prev_str;     // ready only after the action of this name
  int eclipse_benefit = 0, eclipse_trigger = 0;
  bool prev_found = false;

  void read(const action_t* nuke)
  {
    constexpr int BENEFIT = 1, TRIGGER = 2;
    static constexpr option_name_t eclipses[] = { { "", 0 },
                                                  { "benefit", BENEFIT },
                                                  { "trigger", TRIGGER } };
    int eclipse = nuke->option_value("eclipse", eclipse_str, eclipses);
    eclipse_benefit = eclipse == BENEFIT;
    eclipse_trigger = eclipse == TRIGGER;
  }

  // "prev" names an action of the player's list: one of no action would
  // keep the nuke from ever being ready.  Looked up at the first reset, once
  // the whole list is built, so it may name an action later in it.
  void find_prev(const action_t* nuke)
  {
    if (prev_str.empty() || prev_found)
      return;
    if (!nuke->player->find_action(prev_str))
      quit_run("quillbex: Player %s has '%s' action with prev=%s; prev takes the name of an "
               "action of its action list.\n",
               nuke->player->name(), nuke->name(), prev_str.c_str());
    prev_found = true;
  }

  // The previous choice of the player's ready scan had this name.
  bool follows(const player_t* p) const
  {
    return prev_str.empty() ||
           (p->last_foreground_action && prev_str == p->last_foreground_action->name());
  }
};

// "eclipse=benefit": only once the Eclipse of this spell has been seen,
// and only when the cast ends inside it.
bool eclipse_benefit_ready(const druid_spell_t* spell, double began, const event_t* eclipse)
{
  const sim_t* sim = spell->sim;
  if (!established(sim, began))
    return false;
  return !eclipse || spell->execute_time() <= expiration_t::remains(eclipse);
}

// "eclipse=trigger": only with the talent, and not while the Eclipse this
// spell starts is locked out for longer than `lead` seconds, unless that
// Eclipse began too recently for the druid to have seen it.
bool eclipse_trigger_ready(const druid_spell_t* spell, double cooldown, double lead,
                           double triggered_began)
{
  const sim_t* sim = spell->sim;
  if (!spell->druid()->talents.eclipse)
    return false;
  if (cooldown <= sim->current_time + lead)
    return true;
  return triggered_began != 0 && sim->current_time - triggered_began <= sim->reaction_time;
}

struct starfire_t : public druid_spell_t
{
  nuke_options_t nuke;
  int extendmf = 0;
  int instant = 0;

  starfire_t(druid_t* p, const std::string& options_str)
    : druid_spell_t("starfire", p, SCHOOL_ARCANE, TREE_BALANCE)
  {
    const option_t options[] = {
      { "extendmf", OPTION_SWITCH, &extendmf },  { "eclipse", OPTION_STRING, &nuke.eclipse_str },
      { "prev", OPTION_STRING, &nuke.prev_str }, { "instant", OPTION_SWITCH, &instant },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    nuke.read(this);
    init_rank(starfire_ranks, 48465);

    base_execute_time = 3.5 - util_t::talent_rank(p->talents.starlight_wrath, 5, 0.1);
    direct_power_mod = 1.0 + util_t::talent_rank(p->talents.wrath_of_cenarius, 5, 0.04);
    may_crit = true;
    base_cost *= moonglow(p);
    base_multiplier *= 1.0 + moonfury(p);
    base_crit += util_t::talent_rank(p->talents.natures_majesty, 2, 0.02);
    base_crit_bonus_multiplier *= vengeance(p);
    if (p->idols.shooting_star)
    {
      base_dd_min += 165;
      base_dd_max += 165;
    }
    for (int flag : { p->tiers.t6_4pc_balance, p->tiers.t7_4pc_balance, p->tiers.t9_4pc_balance })
      if (flag)
        base_crit += 0.05;
  }

  double execute_time() const override
  {
    if (druid()->_buffs.t8_4pc_balance)
      return 0;
    return druid_spell_t::execute_time();
  }

  // The tier-8 buff has made this cast instant; it goes at once.
  void schedule_execute() override
  {
    druid_spell_t::schedule_execute();
    expiration_t::end_early(druid()->_expirations.t8_4pc_balance);
  }

  void player_buff() override
  {
    druid_spell_t::player_buff();
    const druid_t* p = druid();
    sample(p->_uptimes.eclipse_starfire, p->_buffs.eclipse_starfire != 0);
    if (p->_buffs.eclipse_starfire)
      player_crit += 0.3 + 0.15 * p->tiers.t8_2pc_balance;
    if (p->active_moonfire)
      player_crit += 0.01 * p->talents.improved_insect_swarm;
    if (p->tiers.t5_4pc_balance && (p->active_moonfire || p->active_insect_swarm))
      player_multiplier *= 1.1;
  }

  void reset() override
  {
    druid_spell_t::reset();
    nuke.find_prev(this);
  }

  bool ready() override
  {
    const druid_t* p = druid();
    if (!druid_spell_t::ready())
      return false;
    if (instant && !p->_buffs.t8_4pc_balance)
      return false;
    if (extendmf && p->glyphs.starfire && p->active_moonfire && p->active_moonfire->added_ticks > 2)
      return false;
    if (nuke.eclipse_benefit &&
        !eclipse_benefit_ready(this, p->_buffs.eclipse_starfire, p->_expirations.eclipse))
      return false;
    if (nuke.eclipse_trigger &&
        !eclipse_trigger_ready(this, p->_cooldowns.eclipse_wrath, 1.5, p->_buffs.eclipse_wrath))
      return false;
    return nuke.follows(p);
  }

  void execute() override
  {
    druid_spell_t::execute();
    druid_t* p = druid();
    expiration_t::end_early(p->_expirations.t8_4pc_balance);
    if (!result_is_hit())
      return;
    trigger_earth_and_moon(this);
    if (result == RESULT_CRIT)
      trigger_eclipse_wrath(this);
    // the glyph stretches a running Moonfire by a tick, three times at most
    action_t* moonfire = p->active_moonfire;
    if (p->glyphs.starfire && moonfire && moonfire->added_ticks <= 2)
      moonfire->extend_duration(1);
  }
};

struct wrath_t : public druid_spell_t
{
  nuke_options_t nuke;

  wrath_t(druid_t* p, const std::string& options_str)
    : druid_spell_t("wrath", p, SCHOOL_NATURE, TREE_BALANCE)
  {
    const option_t options[] = {
      { "eclipse", OPTION_STRING, &nuke.eclipse_str },
      { "prev", OPTION_STRING, &nuke.prev_str },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    nuke.read(this);
    init_rank(wrath_ranks, 48461);

    base_execute_time = 2.0 - util_t::talent_rank(p->talents.starlight_wrath, 5, 0.1);
    direct_power_mod =
      0.5714285714285714 + util_t::talent_rank(p->talents.wrath_of_cenarius, 5, 0.02);
    may_crit = true;
    base_cost *= moonglow(p);
    base_multiplier *= 1.0 + moonfury(p);
    base_crit += util_t::talent_rank(p->talents.natures_majesty, 2, 0.02);
    base_crit_bonus_multiplier *= vengeance(p);
    if (p->tiers.t7_4pc_balance)
      base_crit += 0.05;
    if (p->idols.steadfast_renewal)
    {
      base_dd_min += 70;
      base_dd_max += 70;
    }
  }

  void player_buff() override
  {
    druid_spell_t::player_buff();
    const druid_t* p = druid();
    sample(p->_uptimes.eclipse_wrath, p->_buffs.eclipse_wrath != 0);
    if (p->_buffs.eclipse_wrath)
      player_multiplier *= 1.3 + 0.15 * p->tiers.t8_2pc_balance;
    if (p->active_insect_swarm)
      player_multiplier *= 1.0 + 0.01 * p->talents.improved_insect_swarm;
  }

  void reset() override
  {
    druid_spell_t::reset();
    nuke.find_prev(this);
  }

  bool ready() override
  {
    const druid_t* p = druid();
    if (!druid_spell_t::ready())
      return false;
    if (nuke.eclipse_benefit &&
        !eclipse_benefit_ready(this, p->_buffs.eclipse_wrath, p->_expirations.eclipse))
      return false;
    if (nuke.eclipse_trigger && !eclipse_trigger_ready(this, p->_cooldowns.eclipse_starfire, 3.0,
                                                       p->_buffs.eclipse_starfire))
      return false;
    return nuke.follows(p);
  }

  void execute() override
  {
    druid_spell_t::execute();
    if (!result_is_hit())
      return;
    if (result == RESULT_CRIT)
      trigger_eclipse_starfire(this);
    trigger_earth_and_moon(this);
  }
};

// The splash of one star: its own roll and damage, booked as a tick of
// Starfall.
struct starfall_star_splash_t : public druid_spell_t
{
  explicit starfall_star_splash_t(druid_t* p)
    : druid_spell_t("starfall", p, SCHOOL_ARCANE, TREE_BALANCE)
  {
    init_rank(starfall_splash_ranks, 0);
    direct_power_mod = 0.012;
    star_flags(this, p);
  }

  // What a star and its splash share.
  static void star_flags(druid_spell_t* s, const druid_t* p)
  {
    s->may_crit = true;
    s->may_miss = true;
    s->may_resist = true;
    s->background = true;
    s->aoe = true;
    s->secondary = true;
    s->base_crit += util_t::talent_rank(p->talents.natures_majesty, 2, 0.02);
    s->base_crit_bonus_multiplier *= vengeance(p);
    if (p->glyphs.focus)
      s->base_multiplier *= 1.2;
  }

  void execute() override
  {
    druid_spell_t::execute();
    tick_dmg = direct_dmg;
    update_stats(DMG_OVER_TIME);
  }
};

// One falling star; a star that lands splashes.
struct starfall_star_t : public druid_spell_t
{
  action_t* splash;

  starfall_star_t(druid_t* p, const rank_t* row)
    : druid_spell_t("starfall", p, SCHOOL_ARCANE, TREE_BALANCE)
  {
    id = 53201;
    direct_power_mod = 0.05;
    starfall_star_splash_t::star_flags(this, p);
    base_dd_min = row->dd_min;
    base_dd_max = row->dd_max;
    splash = new starfall_star_splash_t(p);
  }

  void execute() override
  {
    druid_spell_t::execute();
    tick_dmg = direct_dmg;
    update_stats(DMG_OVER_TIME);
    if (result_is_hit())
      splash->execute();
  }
};

// Ten stars, one a second, once the spell lands; every star and splash is
// booked as a tick of this one record.
struct starfall_t : public druid_spell_t
{
  action_t* star;

  starfall_t(druid_t* p, const std::string& options_str)
    : druid_spell_t("starfall", p, SCHOOL_ARCANE, TREE_BALANCE)
  {
    parse_options(nullptr, options_str);
    const rank_t* row = init_rank(starfall_ranks, 0);
    base_execute_time = 0;
    base_tick_time = 1.0;
    num_ticks = 10;
    cooldown = p->glyphs.starfall ? 60 : 90;
    aoe = true;
    star = new starfall_star_t(p, row);
    base_dd_min = base_dd_max = 0;
  }

  void tick() override
  {
    if (sim->debug)
      log_t::output(sim, "%s ticks (%d of %d)", name(), current_tick, num_ticks);
    star->execute();
    update_time(DMG_OVER_TIME);
  }
};

// ---------------------------------------------------------------------------
// The attack base
// ---------------------------------------------------------------------------

// What every cat attack shares: energy costs under Clearcasting and Berserk,
// combo points, refunds after a miss, Tiger's Fury's flat damage, Savage
// Roar and Naturalist, the up-time samples, the end of stealth, and the
// windows on combo points, energy and the remaining time of Mangle, Savage
// Roar, Rip and Rake.
struct druid_attack_t : public attack_t
{
  int requires_stealth = 0;
  int requires_position = 0;
  bool requires_combo_points = false;  // a finisher
  bool adds_combo_points = false;      // a builder
  int berserk = 0;
  int min_combo_points = 0, max_combo_points = 0;
  double min_energy = 0, max_energy = 0;
  double min_mangle_expire = 0, max_mangle_expire = 0;
  double min_savage_roar_expire = 0, max_savage_roar_expire = 0;
  double min_rip_expire = 0, max_rip_expire = 0;
  double min_rake_expire = 0, max_rake_expire = 0;

  druid_attack_t(const std::string& n, druid_t* p, int s, int t, bool special)
    : attack_t(n, p, RESOURCE_ENERGY, s, t, special)
  {
    base_crit_multiplier *=
      1.0 + util_t::talent_rank(p->talents.predatory_instincts, 3, 0.03, 0.07, 0.10);
  }

  druid_t* druid() const { return player->cast_druid(); }

  // A main-hand attack needs a weapon there unless cat form's claws will
  // take its place.
  void require_main_hand()
  {
    weapon = &player->main_hand_weapon;
    if (!druid()->takes_cat_form)
      require_weapon();
  }

  // The ability's own rows, then the cat windows, then the common rows.
  void parse_options(const option_t* options, const std::string& options_str) override
  {
    const option_t druid_options[] = {
      { "berserk", OPTION_SWITCH, &berserk },
      { "min_combo_points", OPTION_INT, &min_combo_points },
      { "max_combo_points", OPTION_INT, &max_combo_points },
      { "cp>", OPTION_INT, &min_combo_points },
      { "cp<", OPTION_INT, &max_combo_points },
      { "min_energy", OPTION_REAL, &min_energy },
      { "max_energy", OPTION_REAL, &max_energy },
      { "energy>", OPTION_REAL, &min_energy },
      { "energy<", OPTION_REAL, &max_energy },
      { "rip>", OPTION_REAL, &min_rip_expire },
      { "rip<", OPTION_REAL, &max_rip_expire },
      { "rake>", OPTION_REAL, &min_rake_expire },
      { "rake<", OPTION_REAL, &max_rake_expire },
      { "mangle>", OPTION_REAL, &min_mangle_expire },
      { "mangle<", OPTION_REAL, &max_mangle_expire },
      { "savage_roar>", OPTION_REAL, &min_savage_roar_expire },
      { "savage_roar<", OPTION_REAL, &max_savage_roar_expire },
      { nullptr, OPTION_NONE, nullptr },
    };
    std::vector<option_t> merged;
    merge_options(merged, options, druid_options);
    attack_t::parse_options(merged.data(), options_str);
  }

  // Free under Clearcasting, half under Berserk.
  double cost() const override
  {
    double c = attack_t::cost();
    const druid_t* p = druid();
    if (c == 0 || p->_buffs.omen_of_clarity)
      return 0;
    return p->_buffs.berserk ? c * 0.5 : c;
  }

  // Clearcasting goes with an attack that would have cost something; the
  // energy it saved is booked.
  void consume_resource() override
  {
    attack_t::consume_resource();
    druid_t* p = druid();
    if (!p->_buffs.omen_of_clarity)
      return;
    double saved = attack_t::cost();
    if (saved > 0)
    {
      p->_buffs.omen_of_clarity = 0;
      p->_gains.omen_of_clarity->actual += saved;
      p->aura_loss("Omen of Clarity");
    }
  }

  void add_combo_point()
  {
    druid_t* p = druid();
    if (p->_buffs.combo_points >= 5)
    {
      p->_procs.combo_points_wasted->occur();
      return;
    }
    p->_buffs.combo_points++;
    p->aura_gain(combo_point_aura(p->_buffs.combo_points));
    p->_procs.combo_points->occur();
  }

  static const char* combo_point_aura(int points)
  {
    static const char* const names[6] = { "Combo Points (0)", "Combo Points (1)",
                                          "Combo Points (2)", "Combo Points (3)",
                                          "Combo Points (4)", "Combo Points (5)" };
    return names[std::clamp(points, 0, 5)];
  }

  void spend_combo_points()
  {
    druid_t* p = druid();
    if (p->_buffs.combo_points <= 0)
      return;
    p->aura_loss(combo_point_aura(p->_buffs.combo_points));
    p->_buffs.combo_points = 0;
  }

  void execute() override
  {
    attack_t::execute();
    druid_t* p = druid();
    if (result_is_hit())
    {
      if (requires_combo_points)
        spend_combo_points();
      if (adds_combo_points)
      {
        add_combo_point();
        if (result == RESULT_CRIT && p->talents.primal_fury &&
            p->_rngs.primal_fury->roll(0.5 * p->talents.primal_fury))
        {
          add_combo_point();
          p->_procs.primal_fury->occur();
        }
      }
    }
    else
    {
      // what this execution actually charged: nothing under Clearcasting
      if (adds_combo_points)
        p->resource_gain(RESOURCE_ENERGY, 0.8 * resource_consumed, p->_gains.energy_refund);
      if (p->talents.primal_precision && requires_combo_points)
        p->resource_gain(RESOURCE_ENERGY, p->talents.primal_precision * resource_consumed * 0.4,
                         p->_gains.primal_precision);
    }
    if (p->_buffs.stealthed == 1)
      p->_buffs.stealthed = -1;
  }

  // Tiger's Fury adds to the base of every direct hit, before multipliers.
  virtual double flat_bonus() const { return druid()->_buffs.tigers_fury; }

  double calculate_direct_damage() override
  {
    base_dd_adder = flat_bonus();
    return attack_t::calculate_direct_damage();
  }

  void player_buff() override
  {
    attack_t::player_buff();
    const druid_t* p = druid();
    if (p->_buffs.savage_roar)
      player_multiplier *= 1.3 + 0.03 * p->glyphs.savage_roar;
    if (p->talents.naturalist)
      player_multiplier *= 1.0 + 0.02 * p->talents.naturalist;
    sample(p->_uptimes.savage_roar, p->_buffs.savage_roar != 0);
    sample(p->_uptimes.rip, p->active_rip != nullptr);
    sample(p->_uptimes.rake, p->active_rake != nullptr);
  }

  // A cat's gates read its state, which only something happening changes,
  // and the time left of its effects; its attacks are instant.
  bool ready_reads_only() const override { return true; }

  bool ready() override
  {
    if (!attack_t::ready())
      return false;
    const druid_t* p = druid();
    int points = p->_buffs.combo_points;
    double energy = player->resource_current[RESOURCE_ENERGY];
    if ((requires_position && player->position != requires_position) ||
        (requires_stealth && p->_buffs.stealthed <= 0) || (requires_combo_points && points == 0) ||
        (berserk && !p->_buffs.berserk) || (min_combo_points > 0 && points < min_combo_points) ||
        (max_combo_points > 0 && points > max_combo_points) ||
        (min_energy > 0 && energy < min_energy) || (max_energy > 0 && energy > max_energy))
      return unready_until(INFINITY);

    double now = sim->current_time;
    const event_t* mangle = p->_expirations.mangle;
    const event_t* roar = p->_expirations.savage_roar;
    if (!time_left_window(mangle != nullptr, expiration_t::remains(mangle), min_mangle_expire,
                          max_mangle_expire))
      return false;
    if (!time_left_window(roar != nullptr, expiration_t::remains(roar), min_savage_roar_expire,
                          max_savage_roar_expire))
      return false;
    const action_t* rip = p->active_rip;
    const action_t* rake = p->active_rake;
    if (!time_left_window(rip != nullptr, rip ? rip->duration_ready - now : 0, min_rip_expire,
                          max_rip_expire))
      return false;
    return time_left_window(rake != nullptr, rake ? rake->duration_ready - now : 0, min_rake_expire,
                            max_rake_expire);
  }
};

// The druid's own Mangle counts as one more holder of the target's bleed
// debuff while it lasts; a second Mangle only ever pushes its end later.
void trigger_mangle(action_t* attack)
{
  druid_t* p = druid_of(attack->player);
  sim_t* sim = attack->sim;
  double d = p->glyphs.mangle ? 18 : 12;
  if (event_t* e = p->_expirations.mangle)
  {
    if (e->due() < sim->current_time + d)
      e->reschedule(d);
    return;
  }
  sim->target->debuffs.mangle++;
  new (sim) expiration_t(
    sim, p, "Mangle Cat Expiration", d, [](expiration_t& e) { e.sim->target->debuffs.mangle--; },
    &p->_expirations.mangle);
}

const effect_t idol_of_the_corruptor_effect = { "Idol of the Corruptor Expiration", 12,
                                                [](expiration_t& e) {
                                                  e.player->aura_loss("Idol of the Corruptor");
                                                  e.player->stat_loss(STAT_AGILITY, e.amount);
                                                } };

void trigger_idol_of_the_corruptor(action_t* attack)
{
  druid_t* p = druid_of(attack->player);
  if (idol_of_the_corruptor_effect.refresh(p->_expirations.idol_of_the_corruptor))
    return;
  const double agility = 153;
  p->aura_gain("Idol of the Corruptor");
  p->stat_gain(STAT_AGILITY, agility);
  idol_of_the_corruptor_effect.post(attack->sim, p, p->_expirations.idol_of_the_corruptor, agility);
}

// ---------------------------------------------------------------------------
// Cat form abilities
// ---------------------------------------------------------------------------

// A cat's claws in place of the main-hand weapon.
constexpr double CAT_WEAPON_DAMAGE = 54.8;
constexpr double CAT_WEAPON_SPEED = 1.0;

// The form: a beast's weapon, a one-second global cooldown, and with the
// talent Leader of the Pack for the raid.  Taken once a fight.
struct cat_form_t : public druid_spell_t
{
  explicit cat_form_t(druid_t* p) : druid_spell_t("cat_form", p, SCHOOL_NATURE, TREE_FERAL)
  {
    id = 768;
    trigger_gcd = 0;
    base_execute_time = 0;
    base_cost = 0;
  }

  bool ready_reads_only() const override { return true; }
  bool ready() override { return state_gate(!druid()->_buffs.cat_form); }

  void execute() override
  {
    druid_t* p = druid();
    log_performs();
    weapon_t& w = p->main_hand_weapon;
    if (w.type != WEAPON_BEAST)
    {
      // kept for the rest of the run; a pending swing is started afresh with it
      w.type = WEAPON_BEAST;
      w.school = SCHOOL_PHYSICAL;
      w.damage = CAT_WEAPON_DAMAGE;
      w.swing_time = CAT_WEAPON_SPEED;
      if (p->active_melee)
        p->active_melee->cancel();
    }
    p->base_gcd = 1.0;
    p->_buffs.cat_form = 1;
    for (action_t* a = p->action_list; a; a = a->next)
      if (a->trigger_gcd != 0)
        a->trigger_gcd = p->base_gcd;
    if (p->talents.leader_of_the_pack)
    {
      sim->auras.leader_of_the_pack = 1;
      for (player_t* q = sim->player_list; q; q = q->next)
        if (!q->sleeping)
          q->aura_gain("Leader of the Pack");
    }
  }
};

// Stealth, once a fight; the first attack after it spends it.
struct stealth_t : public spell_t
{
  explicit stealth_t(druid_t* p) : spell_t("stealth", p, RESOURCE_NONE, SCHOOL_PHYSICAL, TREE_NONE)
  {
    trigger_gcd = 0;
  }

  bool ready() override { return player->cast_druid()->_buffs.stealthed == 0; }

  void execute() override
  {
    log_performs();
    player->cast_druid()->_buffs.stealthed = 1;
  }
};

// The white swing: a cat attack, so Tiger's Fury, Savage Roar and the
// up-time samples reach it; a hit may bring Clearcasting.
struct melee_t : public druid_attack_t
{
  melee_t(const char* n, druid_t* p, weapon_t* w)
    : druid_attack_t(n, p, SCHOOL_PHYSICAL, TREE_NONE, false)
  {
    init_white_swing(this, w);
    base_cost = 0;
  }

  void execute() override
  {
    druid_attack_t::execute();
    druid_t* p = druid();
    if (result_is_hit() && p->talents.omen_of_clarity &&
        p->_rngs.omen_of_clarity->roll(0.058333333333333334))
    {
      p->aura_gain("Omen of Clarity");
      p->_buffs.omen_of_clarity = 1;
      p->_procs.omen_of_clarity->occur();
    }
  }
};

action_t* make_swing(player_t* p, const char* name, weapon_t* w)
{
  return new melee_t(name, druid_of(p), w);
}

// The main hand's swing, which needs a weapon there unless cat form's claws
// will take its place.
struct druid_auto_attack_t : public auto_attack_t
{
  explicit druid_auto_attack_t(druid_t* p)
    : auto_attack_t(p, &p->active_melee, nullptr, make_swing, !p->takes_cat_form)
  {
  }

  // The weapon may have changed since the swing was built: cat form's claws.
  void execute() override
  {
    init_white_swing(static_cast<attack_t*>(*main_hand), &player->main_hand_weapon);
    auto_attack_t::execute();
  }
};

const rank_t claw_ranks[] = {
  { 79, 8, 370, 370, 0, 45 }, { 73, 7, 300, 300, 0, 45 }, { 67, 6, 190, 190, 0, 45 },
  { 58, 7, 115, 115, 0, 45 }, { 0, 0, 0, 0, 0, 0 },
};
const rank_t mangle_cat_ranks[] = {
  { 80, 5, 634, 634, 0, 45 }, { 75, 4, 536, 536, 0, 45 }, { 68, 3, 330, 330, 0, 45 },
  { 58, 2, 256, 256, 0, 45 }, { 0, 0, 0, 0, 0, 0 },
};
const rank_t rake_ranks[] = {
  { 78, 7, 190, 190, 387, 40 }, { 72, 6, 150, 150, 321, 40 }, { 64, 5, 90, 90, 138, 40 },
  { 54, 4, 64, 90, 99, 40 },    { 0, 0, 0, 0, 0, 0 },
};
const rank_t shred_ranks[] = {
  { 80, 9, 742, 742, 0, 60 }, { 75, 8, 630, 630, 0, 60 }, { 70, 7, 405, 405, 0, 60 },
  { 61, 6, 236, 236, 0, 60 }, { 54, 5, 180, 180, 0, 60 }, { 0, 0, 0, 0, 0, 0 },
};

double savage_fury(const druid_t* p)
{
  return 1.0 + 0.1 * p->talents.savage_fury;
}

struct mangle_cat_t : public druid_attack_t
{
  mangle_cat_t(druid_t* p, const std::string& options_str)
    : druid_attack_t("mangle_cat", p, SCHOOL_PHYSICAL, TREE_FERAL, true)
  {
    // without a window of its own it waits for the druid's Mangle to run out
    max_mangle_expire = 0.001;
    parse_options(nullptr, options_str);
    const rank_t* row = init_rank(mangle_cat_ranks, 48566);
    if (sim->patch_3_2_0)
      base_dd_min = base_dd_max = 566;
    weapon_multiplier *= 2.0;
    require_main_hand();
    adds_combo_points = true;
    may_crit = true;
    base_cost = less_ranks(row->cost, p->talents.ferocity + 2 * p->talents.improved_mangle);
    base_multiplier *= savage_fury(p);
  }

  void execute() override
  {
    druid_attack_t::execute();
    if (!result_is_hit())
      return;
    trigger_mangle(this);
    if (druid()->idols.corruptor)
      trigger_idol_of_the_corruptor(this);
  }
};

struct shred_t : public druid_attack_t
{
  int omen_of_clarity = 0;  // only under Clearcasting

  shred_t(druid_t* p, const std::string& options_str)
    : druid_attack_t("shred", p, SCHOOL_PHYSICAL, TREE_FERAL, true)
  {
    const option_t options[] = {
      { "omen_of_clarity", OPTION_SWITCH, &omen_of_clarity },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(shred_ranks, 48572);
    if (sim->patch_3_2_0)
    {
      base_dd_min = base_dd_max = 666;
      weapon_multiplier *= 2.26;
    }
    else
    {
      weapon_multiplier *= 2.25;
    }
    requires_position = POSITION_BEHIND;
    require_main_hand();
    adds_combo_points = true;
    may_crit = true;
    base_cost = less_ranks(base_cost, 9 * p->talents.shredding_attacks);
    if (p->idols.ravenous_beast)
    {
      base_dd_min += 203;
      base_dd_max += 203;
    }
  }

  bool ready() override
  {
    return ready_and<druid_attack_t>(!omen_of_clarity || druid()->_buffs.omen_of_clarity);
  }

  void player_buff() override
  {
    druid_attack_t::player_buff();
    const target_t::debuff_t& d = sim->target->debuffs;
    if (d.mangle || d.trauma)
      player_multiplier *= 1.3;
    if (d.bleeding)
      player_multiplier *= 1.0 + 0.04 * druid()->talents.rend_and_tear;
  }

  // The glyph stretches a running Rip by a tick, three times at most, hit or
  // miss.
  void execute() override
  {
    druid_attack_t::execute();
    druid_t* p = druid();
    if (p->glyphs.shred && p->active_rip && p->active_rip->added_ticks <= 2)
      p->active_rip->extend_duration(1);
  }
};

struct claw_t : public druid_attack_t
{
  claw_t(druid_t* p, const std::string& options_str)
    : druid_attack_t("claw", p, SCHOOL_PHYSICAL, TREE_FERAL, true)
  {
    parse_options(nullptr, options_str);
    init_rank(claw_ranks, 48570);
    adds_combo_points = true;
    may_crit = true;
    require_main_hand();
    base_multiplier *= savage_fury(p);
  }
};

// Tier-8 feral ticks may bring Clearcasting.
void trigger_t8_2pc_feral(druid_attack_t* bleed)
{
  druid_t* p = bleed->druid();
  if (!p->tiers.t8_2pc_feral || !p->rngs.tier8_2pc->roll(0.02))
    return;
  p->aura_gain("Omen of Clarity");
  p->_buffs.omen_of_clarity = 1;
  p->procs.tier8_2pc->occur();
}

struct rake_t : public druid_attack_t
{
  rake_t(druid_t* p, const std::string& options_str)
    : druid_attack_t("rake", p, SCHOOL_BLEED, TREE_FERAL, true)
  {
    parse_options(nullptr, options_str);
    init_rank(rake_ranks, 48574);
    adds_combo_points = true;
    num_ticks = p->tiers.t9_2pc_feral ? 4 : 3;
    may_crit = true;
    base_tick_time = 3.0;
    direct_power_mod = 0.01;
    tick_power_mod = 0.06;
    base_cost = less_ranks(base_cost, p->talents.ferocity);
    base_multiplier *= savage_fury(p);
  }

  void tick() override
  {
    druid_attack_t::tick();
    trigger_t8_2pc_feral(this);
  }
};

// The finishers' damage by combo point, 1 to 5.
typedef double per_combo_point_t[5];
struct per_combo_point_range_t
{
  double min[5], max[5];
};

const per_combo_point_t rip_dmg_60 = { 45, 73, 101, 129, 157 };
const per_combo_point_t rip_dmg_67 = { 72, 120, 168, 216, 264 };
const per_combo_point_t rip_dmg_71 = { 104, 176, 248, 320, 392 };
const per_combo_point_t rip_dmg_80 = { 138, 237, 336, 435, 534 };
const per_combo_point_t rip_dmg_80_p320 = { 129, 222, 315, 408, 501 };

const per_combo_point_t maim_dmg_62 = { 129, 213, 297, 381, 465 };
const per_combo_point_t maim_dmg_74 = { 224, 382, 540, 698, 856 };

const per_combo_point_range_t bite_dmg_60 = { { 199, 346, 493, 640, 787 },
                                              { 259, 406, 533, 700, 847 } };
const per_combo_point_range_t bite_dmg_63 = { { 226, 395, 564, 733, 902 },
                                              { 292, 461, 630, 799, 968 } };
const per_combo_point_range_t bite_dmg_72 = { { 334, 570, 806, 1042, 1278 },
                                              { 682, 682, 918, 1154, 1390 } };
const per_combo_point_range_t bite_dmg_78 = { { 410, 700, 990, 1280, 1570 },
                                              { 550, 840, 1130, 1420, 1710 } };

// The table entry for the druid's combo points (readiness keeps them 1 to 5).
int combo_index(const druid_t* p)
{
  assert(p->_buffs.combo_points > 0 && "_buffs.combo_points > 0");
  return std::clamp(p->_buffs.combo_points, 1, 5) - 1;
}

struct rip_t : public druid_attack_t
{
  const per_combo_point_t* combo_point_dmg;

  rip_t(druid_t* p, const std::string& options_str)
    : druid_attack_t("rip", p, SCHOOL_BLEED, TREE_FERAL, true)
  {
    parse_options(nullptr, options_str);
    id = 49800;
    base_cost = 30;
    may_crit = false;
    requires_combo_points = true;
    base_tick_time = 2.0;
    num_ticks = full_ticks();
    if (sim->patch_3_2_0)
      combo_point_dmg = &rip_dmg_80_p320;
    else
      combo_point_dmg = util_t::ability_rank(p->level, &rip_dmg_80, 80, &rip_dmg_71, 71,
                                             &rip_dmg_67, 67, &rip_dmg_60, 0);
    tick_may_crit = p->talents.primal_gore != 0;
    if (p->tiers.t9_4pc_feral)
      base_crit += 0.05;
  }

  int full_ticks() const
  {
    const druid_t* p = druid();
    return 6 + 2 * p->glyphs.rip + 2 * p->tiers.t7_2pc_feral;
  }

  // Each Rip ticks for its own combo points, read before they are spent.
  void player_buff() override
  {
    const druid_t* p = druid();
    int points = p->_buffs.combo_points;
    tick_power_mod = 0.01 * points;
    int i = combo_index(p);
    base_td = (*combo_point_dmg)[i] + (p->idols.worship ? 21.0 * points : 0.0);
    druid_attack_t::player_buff();
  }

  // A new Rip starts without Shred's glyph extensions of the last one.
  void execute() override
  {
    added_ticks = 0;
    num_ticks = full_ticks();
    druid_attack_t::execute();
  }

  void tick() override
  {
    druid_attack_t::tick();
    trigger_t8_2pc_feral(this);
  }
};

struct ferocious_bite_t : public druid_attack_t
{
  const per_combo_point_range_t* combo_point_dmg;
  double dmg_per_excess_energy;
  double excess_energy = 0;  // of the latest bite, 0 to 30

  ferocious_bite_t(druid_t* p, const std::string& options_str)
    : druid_attack_t("ferocious_bite", p, SCHOOL_PHYSICAL, TREE_FERAL, true)
  {
    parse_options(nullptr, options_str);
    id = 48577;
    requires_combo_points = true;
    may_crit = true;
    if (p->tiers.t9_4pc_feral)
      base_crit += 0.05;
    base_cost = 35;
    base_multiplier *= 1.0 + 0.03 * p->talents.feral_aggression;
    int level = p->level;
    combo_point_dmg = util_t::ability_rank(level, &bite_dmg_78, 78, &bite_dmg_72, 72, &bite_dmg_63,
                                           63, &bite_dmg_60, 0);
    dmg_per_excess_energy = util_t::ability_rank(level, 9.4, 78, 7.7, 72, 3.4, 63, 2.1, 0);
  }

  // What the attack base will charge: Clearcasting and Berserk included.
  double charged() const { return cost(); }

  void execute() override
  {
    druid_t* p = druid();
    int i = combo_index(p);
    int points = i + 1;
    base_dd_min = combo_point_dmg->min[i];
    base_dd_max = combo_point_dmg->max[i];
    direct_power_mod = 0.07 * points;
    double e = p->resource_current[RESOURCE_ENERGY] - charged();
    excess_energy = e > 0 ? std::min(e, 30.0) : 0;
    direct_power_mod += excess_energy / 410;
    druid_attack_t::execute();
    direct_power_mod = 0.07 * points;
  }

  // Tiger's Fury and the excess energy's flat damage both reach the bite.
  double flat_bonus() const override
  {
    return druid_attack_t::flat_bonus() + excess_energy * dmg_per_excess_energy;
  }

  // A bite that lands also takes the excess energy.
  void consume_resource() override
  {
    druid_attack_t::consume_resource();
    if (!result_is_hit() || excess_energy <= 0)
      return;
    if (sim->debug)
      log_t::output(sim, "%s consumes an additional %.1f %s for %s", player->name(), excess_energy,
                    util_t::resource_type_string(resource), name());
    player->resource_loss(RESOURCE_ENERGY, excess_energy);
    stats->resource_consumed += excess_energy;
  }

  void player_buff() override
  {
    druid_attack_t::player_buff();
    if (sim->target->debuffs.bleeding)
      player_crit += 0.05 * druid()->talents.rend_and_tear;
  }
};

// Only against a target that is casting.
struct maim_t : public druid_attack_t
{
  const per_combo_point_t* combo_point_dmg;

  maim_t(druid_t* p, const std::string& options_str)
    : druid_attack_t("maim", p, SCHOOL_PHYSICAL, TREE_FERAL, true)
  {
    parse_options(nullptr, options_str);
    require_main_hand();
    base_cost = 35;
    weapon_power_mod = 0;
    may_crit = true;
    requires_combo_points = true;
    cooldown = 10;
    combo_point_dmg = util_t::ability_rank(p->level, &maim_dmg_74, 74, &maim_dmg_62, 0);
  }

  bool ready() override { return ready_and<druid_attack_t>(sim->target->casting > 0); }

  void execute() override
  {
    base_dd_min = base_dd_max = (*combo_point_dmg)[combo_index(druid())];
    druid_attack_t::execute();
  }
};

// Spends the combo points on 30% more damage for every cat attack: no roll,
// no damage of its own.  A recast sets the end afresh, sooner or later.
struct savage_roar_t : public druid_attack_t
{
  savage_roar_t(druid_t* p, const std::string& options_str)
    : druid_attack_t("savage_roar", p, SCHOOL_PHYSICAL, TREE_FERAL, true)
  {
    parse_options(nullptr, options_str);
    requires_combo_points = true;
    base_cost = 25;
    id = 52610;
  }

  void execute() override
  {
    druid_t* p = druid();
    consume_resource();
    double d = 9.0 + 5.0 * p->_buffs.combo_points + (p->tiers.t8_4pc_feral ? 8 : 0);
    spend_combo_points();
    if (expiration_t::refresh(p->_expirations.savage_roar, d))
      return;
    p->aura_gain("Savage Roar");
    p->_buffs.savage_roar = 1;
    new (sim) expiration_t(
      sim, p, "Savage Roar Expiration", d,
      [](expiration_t& e) {
        druid_t* p = druid_of(e.player);
        p->aura_loss("Savage Roar");
        p->_buffs.savage_roar = 0;
      },
      &p->_expirations.savage_roar);
  }
};

const effect_t tigers_fury_effect = { "Tigers Fury Expiration", 6, [](expiration_t& e) {
                                       druid_t* p = druid_of(e.player);
                                       p->aura_loss("Tigers Fury");
                                       p->_buffs.tigers_fury = 0;
                                     } };

struct tigers_fury_t : public druid_attack_t
{
  tigers_fury_t(druid_t* p, const std::string& options_str)
    : druid_attack_t("tigers_fury", p, SCHOOL_PHYSICAL, TREE_FERAL, true)
  {
    parse_options(nullptr, options_str);
    cooldown = 30 - 3 * p->tiers.t7_4pc_feral;
    trigger_gcd = 0;
    id = 50213;
  }

  bool ready() override { return ready_and<druid_attack_t>(!druid()->_buffs.berserk); }

  void execute() override
  {
    druid_t* p = druid();
    log_performs();
    if (p->talents.king_of_the_jungle)
      p->resource_gain(RESOURCE_ENERGY, 20.0 * p->talents.king_of_the_jungle,
                       p->_gains.tigers_fury);
    if (!tigers_fury_effect.refresh(p->_expirations.tigers_fury))
    {
      p->aura_gain("Tigers Fury");
      p->_buffs.tigers_fury = util_t::ability_rank(p->level, 80.0, 79, 60.0, 71, 40.0, 0);
      tigers_fury_effect.post(sim, p, p->_expirations.tigers_fury);
    }
    update_ready();
  }
};

// Halves every cost; Tiger's Fury ends at once and waits out Berserk.
struct berserk_t : public druid_attack_t
{
  int tigers_fury = 0;  // only while Tiger's Fury is up

  berserk_t(druid_t* p, const std::string& options_str)
    : druid_attack_t("berserk", p, SCHOOL_PHYSICAL, TREE_NONE, true)
  {
    const option_t options[] = {
      { "tigers_fury", OPTION_SWITCH, &tigers_fury },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    cooldown = 180;
    id = 50334;
  }

  bool ready() override
  {
    return ready_and<druid_attack_t>(!tigers_fury || druid()->_buffs.tigers_fury != 0);
  }

  void execute() override
  {
    druid_t* p = druid();
    log_performs();
    update_ready();
    double d = p->glyphs.berserk ? 20 : 15;
    if (!expiration_t::refresh(p->_expirations.berserk, d))
    {
      p->aura_gain("Berserk");
      p->_buffs.berserk = 1;
      new (sim) expiration_t(
        sim, p, "Berserk Expiration", d,
        [](expiration_t& e) {
          druid_t* p = druid_of(e.player);
          p->aura_loss("Berserk");
          p->_buffs.berserk = 0;
        },
        &p->_expirations.berserk);
    }
    expiration_t::end_early(p->_expirations.tigers_fury);
  }
};

// The armour debuff from cat or bear form; it deals damage only in bear
// form, which nothing here takes.
struct faerie_fire_feral_t : public druid_attack_t
{
  int debuff_only = 0;  // only while the target has no faerie fire

  faerie_fire_feral_t(druid_t* p, const std::string& options_str)
    : druid_attack_t("faerie_fire_feral", p, SCHOOL_PHYSICAL, TREE_FERAL, true)
  {
    const option_t options[] = {
      { "debuff_only", OPTION_SWITCH, &debuff_only },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    base_dd_min = base_dd_max = 1;
    cooldown = 6;
    may_crit = true;
    direct_power_mod = 0.05;
    id = 16857;
  }

  bool ready() override
  {
    if (!druid_attack_t::ready())
      return false;
    return state_gate(!debuff_only || sim->target->debuffs.faerie_fire == 0);
  }

  void execute() override
  {
    druid_t* p = druid();
    if (p->_buffs.cat_form)
    {
      base_dd_min = base_dd_max = 0;
      direct_power_mod = 0;
    }
    log_performs();
    if (p->_buffs.bear_form)
      druid_attack_t::execute();
    trigger_faerie_fire(this);
    update_ready();
  }
};

// ---------------------------------------------------------------------------
// Utility spells
// ---------------------------------------------------------------------------

// Mana for the druid or the player "target" names: 4.5 times the druid's
// base mana over 20 seconds (half of it over 10 seconds from patch 3.2.0),
// and with the glyph a fifth of that for the druid.
struct innervate_t : public druid_spell_t
{
  int trigger = 0;  // 0 or more: missing mana above it; below 0: mana below -trigger
  player_t* innervate_target;

  innervate_t(druid_t* p, const std::string& options_str)
    : druid_spell_t("innervate", p, SCHOOL_NATURE, TREE_BALANCE)
  {
    std::string target_str;
    const option_t options[] = {
      { "trigger", OPTION_INT, &trigger },
      { "target", OPTION_STRING, &target_str },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    id = 29166;
    base_cost = 0;
    base_execute_time = 0;
    cooldown = sim->patch_3_2_0 ? 240 : 480;
    harmful = false;
    if (p->tiers.t4_4pc_balance)
      cooldown -= 48;
    innervate_target = p;
    if (!target_str.empty())
    {
      innervate_target = sim->find_player(target_str);
      if (!innervate_target)
        quit_run("quillbex: Player %s has 'innervate' action with target '%s', which is no "
                 "player of the simulation.\n",
                 p->name(), target_str.c_str());
    }
  }

  double duration() const { return sim->patch_3_2_0 ? 10 : 20; }

  // The druid's own mana decides, whoever the target is.
  bool ready() override
  {
    if (!druid_spell_t::ready())
      return false;
    const druid_t* p = druid();
    double mana = p->resource_current[RESOURCE_MANA];
    if (trigger >= 0)
      return p->resource_max[RESOURCE_MANA] - mana > trigger;
    return mana + trigger < 0;
  }

  void execute() override
  {
    druid_t* p = druid();
    log_performs();
    consume_resource();
    update_ready();
    double base_mana = p->resource_base[RESOURCE_MANA];
    innervate_target->buffs.innervate = 4.5 * base_mana / 20;
    innervate_target->aura_gain("Innervate", 29166);
    if (p->glyphs.innervate)
    {
      p->buffs.glyph_of_innervate = 0.9 * base_mana / 20;
      p->aura_gain("Glyph of Innervate");
      new (sim)
        expiration_t(sim, p, "Glyph of Innervate Expiration", duration(), [](expiration_t& e) {
          e.player->buffs.glyph_of_innervate = 0;
          e.player->aura_loss("Glyph of Innervate");
        });
    }
    new (sim)
      expiration_t(sim, innervate_target, "Innervate Expiration", duration(), [](expiration_t& e) {
        e.player->buffs.innervate = 0;
        e.player->aura_loss("Innervate", 29166);
      });
  }
};

// Every attribute for the whole raid.  The raid's own Mark (52) is more than
// the druid's best (51.8), so with that switch on it is never cast.
struct mark_of_the_wild_t : public druid_spell_t
{
  double bonus;

  explicit mark_of_the_wild_t(druid_t* p)
    : druid_spell_t("mark_of_the_wild", p, SCHOOL_NATURE, TREE_RESTORATION)
  {
    bonus = util_t::ability_rank(p->level, 37.0, 80, 14.0, 70, 12.0, 0) *
            (1.0 + 0.2 * p->talents.improved_mark_of_the_wild);
    trigger_gcd = 0;
    id = 48469;
    base_cost = 0;
  }

  bool ready() override { return bonus > player->buffs.mark_of_the_wild; }

  void execute() override
  {
    log_performs();
    sim->raise_raid_buff(&player_t::buffs_t::mark_of_the_wild, bonus, nullptr,
                         sim_t::RAID_BUFF_MOVES_RESOURCES);
  }
};

// The next druid spell with a cast time is instant.  Its option text, when
// given, names the cooldown and duration group it waits on.
struct druids_swiftness_t : public druid_spell_t
{
  druids_swiftness_t(druid_t* p, const std::string& options_str)
    : druid_spell_t("natures_swiftness", p, SCHOOL_NATURE, TREE_RESTORATION)
  {
    cooldown = 180;
    trigger_gcd = 0;
    id = 17116;
    if (!options_str.empty())
    {
      cooldown_group = options_str;
      duration_group = options_str;
    }
    options_read = true;
  }

  void execute() override
  {
    druid_t* p = druid();
    log_performs();
    p->aura_gain("Natures Swiftness");
    p->_buffs.natures_swiftness = 1;
    cooldown_ready = sim->current_time + cooldown;
  }
};

// Force of Nature: the treants fight for 30 seconds.
struct treants_spell_t : public druid_spell_t
{
  treants_spell_t(druid_t* p, const std::string& options_str)
    : druid_spell_t("treants", p, SCHOOL_NATURE, TREE_BALANCE)
  {
    parse_options(nullptr, options_str);
    cooldown = 180;
    id = 33831;
    base_cost = 0.12 * p->resource_base[RESOURCE_MANA];
  }

  void execute() override
  {
    consume_resource();
    update_ready();
    player->summon_pet("treants");
    new (sim) expiration_t(sim, player, "Treants Expiration", 30.0,
                           [](expiration_t& e) { e.player->dismiss_pet("treants"); });
  }
};

// ---------------------------------------------------------------------------
// The treants
// ---------------------------------------------------------------------------

// The three treants as one pet whose swing deals three treants' damage; its
// attack power grows with the druid's spell power.  It never chooses an
// action: it only swings, from the moment it is summoned.
struct treants_pet_t : public pet_t
{
  struct melee_t : public attack_t
  {
    explicit melee_t(treants_pet_t* pet)
      : attack_t("treant_melee", pet, RESOURCE_NONE, SCHOOL_PHYSICAL, TREE_NONE, false)
    {
      assert(pet->is_pet() && pet->owner->type == DRUID);
      init_white_swing(this, &pet->main_hand_weapon);
      base_multiplier *= (1.0 + 0.05 * pet->owner->cast_druid()->talents.brambles) * 3;
    }
  };

  attack_t* melee = nullptr;

  treants_pet_t(sim_t* sim, player_t* owner) : pet_t(sim, owner, "treants")
  {
    main_hand_weapon.type = WEAPON_BEAST;
    main_hand_weapon.damage = 340;
    main_hand_weapon.swing_time = 1.8;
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
    melee = new melee_t(this);
  }

  // The druid's spell power for every school, raid buffs included.
  double composite_attack_power() const override
  {
    return pet_t::composite_attack_power() + 0.57 * owner->composite_spell_power(SCHOOL_MAX);
  }

  void schedule_ready(double delta, bool waiting) override
  {
    pet_t::schedule_ready(delta, waiting);
    if (!melee->execute_event)
      melee->execute();
  }

  void interrupt() override
  {
    pet_t::interrupt();
    melee->cancel();
  }
};

// ---------------------------------------------------------------------------
// The action table
// ---------------------------------------------------------------------------

typedef action_row_t<druid_t, druid_t::talents_t> druid_action_row_t;

// Compared in this order; the first match wins.
const druid_action_row_t druid_actions[] = {
  { "auto_attack", nullptr, nullptr, make_plain_action<druid_auto_attack_t> },
  { "berserk", &T::berserk, "berserk", make_action<berserk_t> },
  { "cat_form", nullptr, nullptr, make_plain_action<cat_form_t> },
  { "claw", nullptr, nullptr, make_action<claw_t> },
  { "faerie_fire", nullptr, nullptr, make_action<faerie_fire_t> },
  { "faerie_fire_feral", nullptr, nullptr, make_action<faerie_fire_feral_t> },
  { "ferocious_bite", nullptr, nullptr, make_action<ferocious_bite_t> },
  { "insect_swarm", &T::insect_swarm, "insect_swarm", make_action<insect_swarm_t> },
  { "innervate", nullptr, nullptr, make_action<innervate_t> },
  { "maim", nullptr, nullptr, make_action<maim_t> },
  { "mangle_cat", &T::mangle, "mangle", make_action<mangle_cat_t> },
  { "mark_of_the_wild", nullptr, nullptr, make_plain_action<mark_of_the_wild_t> },
  { "moonfire", nullptr, nullptr, make_action<moonfire_t> },
  { "moonkin_form", &T::moonkin_form, "moonkin_form", make_plain_action<moonkin_form_t> },
  { "natures_swiftness", &T::natures_swiftness, "natures_swiftness",
    make_action<druids_swiftness_t> },
  { "rake", nullptr, nullptr, make_action<rake_t> },
  { "rip", nullptr, nullptr, make_action<rip_t> },
  { "savage_roar", nullptr, nullptr, make_action<savage_roar_t> },
  { "shred", nullptr, nullptr, make_action<shred_t> },
  { "starfire", nullptr, nullptr, make_action<starfire_t> },
  { "starfall", nullptr, nullptr, make_action<starfall_t> },
  { "stealth", nullptr, nullptr, make_plain_action<stealth_t> },
  { "tigers_fury", nullptr, nullptr, make_action<tigers_fury_t> },
  { "treants", &T::force_of_nature, "force_of_nature", make_action<treants_spell_t> },
  { "wrath", nullptr, nullptr, make_action<wrath_t> },
};
static_assert(sizeof druid_actions / sizeof druid_actions[0] == 25, "25 druid actions");

// The dots whose live action the druid keeps: their observer slots.
const struct
{
  const char* keyword;
  action_t* druid_t::*slot;
} dot_slots[] = {
  { "insect_swarm", &druid_t::active_insect_swarm },
  { "moonfire", &druid_t::active_moonfire },
  { "rake", &druid_t::active_rake },
  { "rip", &druid_t::active_rip },
};
}  // namespace

// The names for the reference: the class's action and glyph tables, its pets.
void druid_t::list_names(name_list_t& names)
{
  list_action_rows(names, talents, druid_actions);
  list_glyph_rows(names, glyph_names);
  player_t::list_names(names);
}

// The druid's own actions by keyword, then the player's generic actions and
// the consumables.  A talent action without its talent ends the run before
// anything is built.
action_t* druid_t::create_action(const std::string& action_name, const std::string& options_str)
{
  const druid_action_row_t* row = find_action_row(this, talents, druid_actions, action_name);
  if (!row)
    return player_t::create_action(action_name, options_str);
  action_t* a = row->create(this, options_str);
  for (const auto& dot : dot_slots)
    if (action_name == dot.keyword)
      a->observer = &(this->*dot.slot);
  return a;
}

// The druid's "treants", which it was built with; null for any other name.
pet_t* druid_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a druid and, right after it, its treants (a pet).
player_t* player_t::create_druid(sim_t* sim, const std::string& name)
{
  druid_t* p = new druid_t(sim, name);
  new treants_pet_t(sim, p);
  return p;
}

// The player as its druid; only code that knows it is one asks.
druid_t* player_t::cast_druid()
{
  assert(type == DRUID);
  return static_cast<druid_t*>(this);
}
