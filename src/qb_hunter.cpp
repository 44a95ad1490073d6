// The hunter: its class state, options, talents and glyphs, the default
// action list, the shot base with the auto shot and the procs any shot can
// cause, the aspects, the shots, the cooldowns and marks, and the pets by
// family with their talents and abilities.
//
// The hunter and its pets keep their buffs as plain fields (`_buffs`, 0
// while down) with the pending events that end them (`_expirations`).  Shots
// fold their talent, glyph and set-bonus terms into their fields once, when
// they are built; what depends on the moment is applied in their
// player_buff, execute, tick or ready.
#include "quillbex.hpp"

#include <algorithm>
#include <string>
#include <vector>

struct hunter_pet_t;

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

enum aspect_type
{
  ASPECT_NONE = 0,
  ASPECT_HAWK,
  ASPECT_VIPER,
  ASPECT_BEAST
};

// Built only by player_t::create_hunter; code outside this file sees a player_t
// and reaches the class through player_t::cast_hunter.  Its pets are players
// of the simulation; the hunter does not own them.  Final, so that its own
// calls of the attributes need no dispatch.
struct hunter_t final : public player_t
{
  hunter_pet_t* active_pet = nullptr;          // the pet summoned this fight
  int active_aspect = ASPECT_NONE;             // written by the aspect action only
  int active_black_arrow = 0;                  // 1 from a landed Black Arrow to its last tick
  action_t* active_chimera_serpent = nullptr;  // built on first use, kept
  action_t* active_wild_quiver = nullptr;      // built on its first proc, kept
  action_t* active_piercing_shots = nullptr;   // built on its first trigger, kept
  action_t* active_serpent_sting = nullptr;    // the sting's observer slot: set while it ticks
  // The aspect action that made the last switch: a choice of the next action
  // right after it must not switch back at the same moment.
  action_t* last_aspect_switch = nullptr;

  struct hunter_buffs_t
  {
    double aspect_of_the_hawk;   // attack power while in hawk
    double aspect_of_the_viper;  // the shots' damage multiplier while in viper
    int beast_within;
    int call_of_the_wild;
    int cobra_strikes;  // charges
    int expose_weakness;
    int furious_howl;                    // attack power while up
    double improved_aspect_of_the_hawk;  // ranged haste fraction
    int improved_steady_shot;
    int lock_and_load;        // charges
    double master_tactician;  // crit chance
    double rapid_fire;        // ranged haste fraction
    int trueshot_aura;
  } _buffs = {};

  struct hunter_cooldowns_t
  {
    double lock_and_load;  // clock time before which it cannot trigger again
  } _cooldowns = {};

  struct hunter_expirations_t
  {
    event_t *cobra_strikes, *expose_weakness, *improved_aspect_of_the_hawk, *improved_steady_shot,
      *lock_and_load, *master_tactician;
  } _expirations = {};

  gain_t *gains_chimera_viper = nullptr, *gains_invigoration = nullptr,
         *gains_rapid_recuperation = nullptr, *gains_roar_of_recovery = nullptr,
         *gains_thrill_of_the_hunt = nullptr, *gains_viper_aspect_passive = nullptr,
         *gains_viper_aspect_shot = nullptr;
  proc_t *procs_wild_quiver = nullptr, *procs_lock_and_load = nullptr;
  uptime_t *uptimes_aspect_of_the_viper = nullptr, *uptimes_expose_weakness = nullptr,
           *uptimes_furious_howl = nullptr, *uptimes_improved_aspect_of_the_hawk = nullptr,
           *uptimes_improved_steady_shot = nullptr, *uptimes_master_tactician = nullptr,
           *uptimes_rapid_fire = nullptr;
  rng_t *rng_cobra_strikes = nullptr, *rng_invigoration = nullptr, *rng_owls_focus = nullptr,
        *rng_thrill_of_the_hunt = nullptr, *rng_wild_quiver = nullptr;
  rng_t *rng_expose_weakness = nullptr, *rng_frenzy = nullptr, *rng_hunting_party = nullptr,
        *rng_improved_aspect_of_the_hawk = nullptr, *rng_improved_steady_shot = nullptr,
        *rng_lock_and_load = nullptr, *rng_master_tactician = nullptr, *rng_rabid_power = nullptr;

  action_t* ranged_attack = nullptr;  // the auto shot's swing, built by "auto_shot"
  double ammo_dps = 0;                // option "ammo_dps"
  double quiver_haste = 1.15;         // the quiver's ranged speed; no option sets it
  // Option "summon_pet": the family the summon action calls.  Left empty,
  // the summon calls the wolf, or the hunter's first pet when it has no wolf.
  std::string summon_pet_str;
  bool has_default_pets = false;  // its pets are the five of a hunter no "pet" keyword gave one

  struct talents_t
  {
    int aimed_shot, animal_handler, aspect_mastery, barrage, beast_mastery, beast_within,
      bestial_discipline, bestial_wrath, black_arrow, careful_aim, catlike_reflexes, chimera_shot,
      cobra_strikes, combat_experience, efficiency, explosive_shot, expose_weakness,
      ferocious_inspiration, ferocity, focused_aim, focused_fire, frenzy, go_for_the_throat,
      hunter_vs_wild, hunting_party, improved_arcane_shot, improved_aspect_of_the_hawk,
      improved_barrage, improved_black_arrow, improved_hunters_mark, improved_steady_shot,
      improved_stings, improved_tracking, invigoration, killer_instinct, kindred_spirits,
      lethal_shots, lightning_reflexes, lock_and_load, longevity, marked_for_death, master_marksman,
      master_tactician, mortal_shots, noxious_stings, piercing_shots, ranged_weapon_specialization,
      rapid_killing, rapid_recuperation, readiness, resourcefulness, savage_strikes, scatter_shot,
      serpents_swiftness, silencing_shot, sniper_training, survival_instincts, survival_tactics,
      survivalist, thrill_of_the_hunt, tnt, trueshot_aura, unleashed_fury, wild_quiver;
  } talents = {};

  struct glyphs_t
  {
    int aimed_shot, aspect_of_the_viper, bestial_wrath, chimera_shot, explosive_shot, hunters_mark,
      improved_aspect_of_the_hawk, kill_shot, rapid_fire, serpent_sting, steady_shot, trueshot_aura;
  } glyphs = {};

  // Talent-string digits at the 17 tree positions the hunter has no talent
  // for land here, so every position has a field and none of them acts.
  int unmodelled_ranks[17] = {};

  hunter_t(sim_t* sim, const std::string& name) : player_t(sim, HUNTER, name) {}

  void init() override;
  void init_glyphs() override;
  void init_base() override;
  void init_actions() override;
  void init_scaling() override;
  void init_gains() override;
  void init_procs() override;
  void init_uptimes() override;
  void init_rng() override;
  void reset() override;
  double composite_attack_power() const override;
  void interrupt() override;
  void regen(double periodicity) override;
  int primary_resource() const override { return RESOURCE_MANA; }
  int primary_role() const override { return 1; }  // attack
  int primary_tree() const override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& beast_mastery, std::vector<int*>& marksmanship,
                        std::vector<int*>& survival) override;
  std::vector<option_t>& get_options() override;
  bool save(FILE* file) override;
  action_t* create_action(const std::string& name, const std::string& options) override;
  pet_t* create_pet(const std::string& name) override;
  void list_names(name_list_t& names) override;

  // The pet the summon action calls when neither its entry nor the option
  // names one.
  pet_t* default_pet();
};

static_assert(sizeof(hunter_t::talents_t) == 64 * sizeof(int), "the hunter has 64 talents");
static_assert(sizeof(hunter_t::glyphs_t) == 12 * sizeof(int), "the hunter has 12 glyphs");

// The pet families; three group markers lie between the groups, and a family
// belongs to the first group whose marker is above its number.
enum pet_type_t
{
  PET_NONE = 0,
  PET_CARRION_BIRD,
  PET_CAT,
  PET_CORE_HOUND,
  PET_DEVILSAUR,
  PET_HYENA,
  PET_MOTH,
  PET_RAPTOR,
  PET_SPIRIT_BEAST,
  PET_TALLSTRIDER,
  PET_WASP,
  PET_WOLF,
  PET_FEROCITY,
  PET_BEAR,
  PET_BOAR,
  PET_CRAB,
  PET_CROCOLISK,
  PET_GORILLA,
  PET_RHINO,
  PET_SCORPID,
  PET_TURTLE,
  PET_WARP_STALKER,
  PET_WORM,
  PET_TENACITY,
  PET_BAT,
  PET_BIRD_OF_PREY,
  PET_CHIMERA,
  PET_DRAGONHAWK,
  PET_NETHER_RAY,
  PET_RAVAGER,
  PET_SERPENT,
  PET_SILITHID,
  PET_SPIDER,
  PET_SPOREBAT,
  PET_WIND_SERPENT,
  PET_CUNNING
};

// One pet of one family.  It joins the simulation's list and its owner's pet
// list when built; the simulation deletes it.
struct hunter_pet_t final : public pet_t
{
  int pet_type;

  struct pet_buffs_t
  {
    int bestial_wrath;
    int call_of_the_wild;
    int frenzy;
    int furious_howl;    // attack power while up
    int kill_command;    // charges
    int monstrous_bite;  // stacks
    int owls_focus;
    int wolverine_bite;  // a dodged attack allows one bite
    int rabid;
    int rabid_power_stack;  // 0 to 5
    int savage_rend;
  } _buffs = {};

  struct pet_expirations_t
  {
    event_t *frenzy, *monstrous_bite, *owls_focus, *savage_rend;
  } _expirations = {};

  gain_t* gains_go_for_the_throat = nullptr;
  // kept on the owner, so all of a hunter's pets share one record of each
  uptime_t *uptimes_frenzy = nullptr, *uptimes_monstrous_bite = nullptr,
           *uptimes_savage_rend = nullptr;
  action_t* melee = nullptr;  // the repeating swing, built by "auto_attack"

  struct talents_t
  {
    int call_of_the_wild, cobra_reflexes, feeding_frenzy, rabid, roar_of_recovery, shark_attack,
      spiked_collar, spiders_bite, owls_focus, wild_hunt, wolverine_bite;
  } talents = {};

  hunter_pet_t(sim_t* sim, hunter_t* owner, const std::string& name, int pet_type);

  hunter_t* hunter() const { return static_cast<hunter_t*>(owner); }

  void init() override;
  void init_base() override;
  void init_gains() override;
  void init_uptimes() override;
  void reset() override;
  double composite_attack_power() const override;
  void interrupt() override;
  int primary_resource() const override { return RESOURCE_FOCUS; }
  std::vector<option_t>& get_options() override;
  action_t* create_action(const std::string& name, const std::string& options) override;
  void list_names(name_list_t& names) override;
  void summon() override;
  virtual int group() const;
};

namespace
{
typedef hunter_t::talents_t T;
typedef int hunter_t::talents_t::*talent_field_t;

// Ranged Weapon Specialization's damage by rank.
const double ranged_weapon_specialization_values[] = { 0.01, 0.03, 0.05 };
}  // namespace

// ---------------------------------------------------------------------------
// Options, talents and glyphs
// ---------------------------------------------------------------------------

namespace
{
typedef named_field_t<hunter_t::talents_t> talent_option_t;

// Every talent but Black Arrow and Improved Black Arrow, which only a talent
// string sets, in alphabetical order.
const talent_option_t talent_options[] = {
  { "aimed_shot", &T::aimed_shot },
  { "animal_handler", &T::animal_handler },
  { "aspect_mastery", &T::aspect_mastery },
  { "barrage", &T::barrage },
  { "beast_mastery", &T::beast_mastery },
  { "beast_within", &T::beast_within },
  { "bestial_discipline", &T::bestial_discipline },
  { "bestial_wrath", &T::bestial_wrath },
  { "careful_aim", &T::careful_aim },
  { "catlike_reflexes", &T::catlike_reflexes },
  { "chimera_shot", &T::chimera_shot },
  { "cobra_strikes", &T::cobra_strikes },
  { "combat_experience", &T::combat_experience },
  { "efficiency", &T::efficiency },
  { "explosive_shot", &T::explosive_shot },
  { "expose_weakness", &T::expose_weakness },
  { "ferocious_inspiration", &T::ferocious_inspiration },
  { "ferocity", &T::ferocity },
  { "focused_aim", &T::focused_aim },
  { "focused_fire", &T::focused_fire },
  { "frenzy", &T::frenzy },
  { "go_for_the_throat", &T::go_for_the_throat },
  { "hunter_vs_wild", &T::hunter_vs_wild },
  { "hunting_party", &T::hunting_party },
  { "improved_arcane_shot", &T::improved_arcane_shot },
  { "improved_aspect_of_the_hawk", &T::improved_aspect_of_the_hawk },
  { "improved_barrage", &T::improved_barrage },
  { "improved_hunters_mark", &T::improved_hunters_mark },
  { "improved_steady_shot", &T::improved_steady_shot },
  { "improved_stings", &T::improved_stings },
  { "improved_tracking", &T::improved_tracking },
  { "invigoration", &T::invigoration },
  { "killer_instinct", &T::killer_instinct },
  { "kindred_spirits", &T::kindred_spirits },
  { "lethal_shots", &T::lethal_shots },
  { "lightning_reflexes", &T::lightning_reflexes },
  { "lock_and_load", &T::lock_and_load },
  { "longevity", &T::longevity },
  { "marked_for_death", &T::marked_for_death },
  { "master_marksman", &T::master_marksman },
  { "master_tactician", &T::master_tactician },
  { "mortal_shots", &T::mortal_shots },
  { "noxious_stings", &T::noxious_stings },
  { "piercing_shots", &T::piercing_shots },
  { "ranged_weapon_specialization", &T::ranged_weapon_specialization },
  { "rapid_killing", &T::rapid_killing },
  { "rapid_recuperation", &T::rapid_recuperation },
  { "readiness", &T::readiness },
  { "resourcefulness", &T::resourcefulness },
  { "savage_strikes", &T::savage_strikes },
  { "scatter_shot", &T::scatter_shot },
  { "serpents_swiftness", &T::serpents_swiftness },
  { "silencing_shot", &T::silencing_shot },
  { "sniper_training", &T::sniper_training },
  { "survival_instincts", &T::survival_instincts },
  { "survival_tactics", &T::survival_tactics },
  { "survivalist", &T::survivalist },
  { "thrill_of_the_hunt", &T::thrill_of_the_hunt },
  { "tnt", &T::tnt },
  { "trueshot_aura", &T::trueshot_aura },
  { "unleashed_fury", &T::unleashed_fury },
  { "wild_quiver", &T::wild_quiver },
};
static_assert(sizeof talent_options / sizeof talent_options[0] == 62, "62 talent options");

// The talents by tree position, in talent-string order; null where the
// hunter has no talent.
const talent_field_t beast_mastery_tree[26] = {
  &T::improved_aspect_of_the_hawk,
  nullptr,
  &T::focused_fire,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  &T::aspect_mastery,
  &T::unleashed_fury,
  nullptr,
  &T::ferocity,
  nullptr,
  nullptr,
  &T::bestial_discipline,
  &T::animal_handler,
  &T::frenzy,
  &T::ferocious_inspiration,
  &T::bestial_wrath,
  &T::catlike_reflexes,
  &T::invigoration,
  &T::serpents_swiftness,
  &T::longevity,
  &T::beast_within,
  &T::cobra_strikes,
  &T::kindred_spirits,
  &T::beast_mastery,
};
const talent_field_t marksmanship_tree[27] = {
  nullptr,
  &T::focused_aim,
  &T::lethal_shots,
  &T::careful_aim,
  &T::improved_hunters_mark,
  &T::mortal_shots,
  &T::go_for_the_throat,
  &T::improved_arcane_shot,
  &T::aimed_shot,
  &T::rapid_killing,
  &T::improved_stings,
  &T::efficiency,
  nullptr,
  &T::readiness,
  &T::barrage,
  &T::combat_experience,
  &T::ranged_weapon_specialization,
  &T::piercing_shots,
  &T::trueshot_aura,
  &T::improved_barrage,
  &T::master_marksman,
  &T::rapid_recuperation,
  &T::wild_quiver,
  &T::silencing_shot,
  &T::improved_steady_shot,
  &T::marked_for_death,
  &T::chimera_shot,
};
const talent_field_t survival_tree[28] = {
  &T::improved_tracking,
  nullptr,
  &T::savage_strikes,
  nullptr,
  nullptr,
  &T::improved_black_arrow,
  &T::survival_instincts,
  &T::survivalist,
  &T::scatter_shot,
  nullptr,
  &T::survival_tactics,
  &T::tnt,
  &T::lock_and_load,
  &T::hunter_vs_wild,
  &T::killer_instinct,
  nullptr,
  &T::lightning_reflexes,
  &T::resourcefulness,
  &T::expose_weakness,
  nullptr,
  &T::thrill_of_the_hunt,
  &T::master_tactician,
  &T::noxious_stings,
  nullptr,
  &T::black_arrow,
  &T::sniper_training,
  &T::hunting_party,
  &T::explosive_shot,
};

typedef named_field_t<hunter_t::glyphs_t> glyph_name_t;

typedef hunter_t::glyphs_t G;
// "the_hawk" is a second name of the Improved Aspect of the Hawk glyph.
const glyph_name_t glyph_names[] = {
  { "aimed_shot", &G::aimed_shot },
  { "aspect_of_the_viper", &G::aspect_of_the_viper },
  { "bestial_wrath", &G::bestial_wrath },
  { "chimera_shot", &G::chimera_shot },
  { "explosive_shot", &G::explosive_shot },
  { "hunters_mark", &G::hunters_mark },
  { "improved_aspect_of_the_hawk", &G::improved_aspect_of_the_hawk },
  { "kill_shot", &G::kill_shot },
  { "rapid_fire", &G::rapid_fire },
  { "serpent_sting", &G::serpent_sting },
  { "steady_shot", &G::steady_shot },
  { "trueshot_aura", &G::trueshot_aura },
  { "the_hawk", &G::improved_aspect_of_the_hawk },
};
}  // namespace

// The player's options, one integer row per talent, then the hunter's own;
// built on the first call.
std::vector<option_t>& hunter_t::get_options()
{
  if (!options.empty())
    return options;
  player_t::get_options();
  add_field_options(options, OPTION_TALENT, talents, talent_options);
  options.push_back(option_t { "ammo_dps", OPTION_REAL, &ammo_dps, 0, MAX_TYPED_AMOUNT });
  options.push_back(option_t { "quiver_haste", OPTION_DEPRECATED, nullptr });
  options.push_back(option_t { "summon_pet", OPTION_STRING, &summon_pet_str });
  return options;
}

// Hands the talent-string reader the rank field of every position of the
// beast mastery, marksmanship and survival trees (26, 27 and 28 positions).
bool hunter_t::get_talent_trees(std::vector<int*>& beast_mastery, std::vector<int*>& marksmanship,
                                std::vector<int*>& survival)
{
  talent_columns_t<talents_t> columns(talents, unmodelled_ranks);
  columns.add(beast_mastery, beast_mastery_tree);
  columns.add(marksmanship, marksmanship_tree);
  columns.add(survival, survival_tree);
  return true;
}

// Sets the flag of each glyph the "glyphs" text names ("," or "/" between
// names); a name the hunter has no glyph of is reported by the first
// simulation of the run and otherwise ignored.
void hunter_t::init_glyphs()
{
  glyphs = {};
  read_glyphs(this, glyphs, glyph_names);
}

// The common profile, then the ammunition and the pet to summon when set.
bool hunter_t::save(FILE* file)
{
  player_t::save(file);
  if (ammo_dps != 0)
    fprintf(file, "ammo_dps=%.2f\n", ammo_dps);
  if (!summon_pet_str.empty())
    fprintf(file, "summon_pet=%s\n", summon_pet_str.c_str());
  if (has_default_pets)
    return true;
  // The pets its "pet" keywords built, the first one first (the default
  // summon calls it), each with every talent rank and its list.
  std::vector<pet_t*> given;
  for (pet_t* pet = pet_list; pet; pet = pet->next_pet)
    given.insert(given.begin(), pet);
  for (pet_t* pet : given)
  {
    fprintf(file, "pet=%s\n", pet->name_str.c_str());
    for (const option_t& option : pet->get_options())
      if (option.type == OPTION_TALENT)
        fprintf(file, "%s=%d\n", option.name, *static_cast<const int*>(option.address));
    fprintf(file, "actions=%s\nactive=owner\n", pet->action_list_str.c_str());
  }
  return true;
}

// ---------------------------------------------------------------------------
// Initialisation, base values and the iteration hooks
// ---------------------------------------------------------------------------

// Base values of a hunter at its level, written over the player's defaults.
// A hunter stands at range: its attacks are never dodged, parried, blocked
// or glancing.
void hunter_t::init_base()
{
  attribute_base[ATTR_STRENGTH] = 76;
  attribute_base[ATTR_AGILITY] = 177;
  attribute_base[ATTR_STAMINA] = 131;
  attribute_base[ATTR_INTELLECT] = 87;
  attribute_base[ATTR_SPIRIT] = 94;

  attribute_multiplier_initial[ATTR_INTELLECT] *= 1.0 + 0.02 * talents.combat_experience;
  attribute_multiplier_initial[ATTR_AGILITY] *= (1.0 + 0.02 * talents.combat_experience) *
                                                (1.0 + 0.01 * talents.hunting_party) *
                                                (1.0 + 0.03 * talents.lightning_reflexes);
  attribute_multiplier_initial[ATTR_STAMINA] *= 1.0 + 0.02 * talents.survivalist;
  for (int a : { ATTR_INTELLECT, ATTR_AGILITY, ATTR_STAMINA })
    attribute_multiplier[a] = attribute_multiplier_initial[a];

  base_attack_power = 2 * level - 10;
  base_attack_crit = -0.0153388;
  initial_attack_power_per_strength = attack_power_per_strength = 0;
  initial_attack_power_per_agility = attack_power_per_agility = 1;
  initial_attack_crit_per_agility = attack_crit_per_agility =
    rating_t::interpolate(level, 1.0 / 3300, 1.0 / 4000, 0.00012006599999203722);

  resource_base[RESOURCE_HEALTH] = 4579;
  resource_base[RESOURCE_MANA] = rating_t::interpolate(level, 1500, 3383, 5046);
  health_per_stamina = 10;
  mana_per_intellect = 15;

  position = POSITION_RANGED;
}

// Strength and expertise are worth nothing to a hunter; intellect is, and
// stamina with Hunter vs. Wild.
void hunter_t::init_scaling()
{
  player_t::init_scaling();
  scales_with[STAT_STRENGTH] = 0;
  scales_with[STAT_EXPERTISE_RATING] = 0;
  scales_with[STAT_INTELLECT] = 1;
  if (talents.hunter_vs_wild > 0)
    scales_with[STAT_STAMINA] = 1;
}

void hunter_t::init_gains()
{
  player_t::init_gains();
  gains_chimera_viper = get_gain("chimera_viper");
  gains_invigoration = get_gain("invigoration");
  gains_rapid_recuperation = get_gain("rapid_recuperation");
  gains_roar_of_recovery = get_gain("roar_of_recovery");
  gains_thrill_of_the_hunt = get_gain("thrill_of_the_hunt");
  gains_viper_aspect_passive = get_gain("viper_aspect_passive");
  gains_viper_aspect_shot = get_gain("viper_aspect_shot");
}

void hunter_t::init_procs()
{
  player_t::init_procs();
  procs_wild_quiver = get_proc("wild_quiver");
  procs_lock_and_load = get_proc("lock_and_load");
}

void hunter_t::init_uptimes()
{
  player_t::init_uptimes();
  uptimes_aspect_of_the_viper = get_uptime("aspect_of_the_viper");
  uptimes_expose_weakness = get_uptime("expose_weakness");
  uptimes_furious_howl = get_uptime("furious_howl");
  uptimes_improved_aspect_of_the_hawk = get_uptime("improved_aspect_of_the_hawk");
  uptimes_improved_steady_shot = get_uptime("improved_steady_shot");
  uptimes_master_tactician = get_uptime("master_tactician");
  uptimes_rapid_fire = get_uptime("rapid_fire");
}

// Several of these streams serve the pets' abilities too.
void hunter_t::init_rng()
{
  player_t::init_rng();
  rng_cobra_strikes = get_rng("cobra_strikes", RNG_KIND_DEFAULT);
  rng_invigoration = get_rng("invigoration", RNG_KIND_DEFAULT);
  rng_owls_focus = get_rng("owls_focus", RNG_KIND_DEFAULT);
  rng_thrill_of_the_hunt = get_rng("thrill_of_the_hunt", RNG_KIND_DEFAULT);
  rng_wild_quiver = get_rng("wild_quiver", RNG_KIND_DEFAULT);
  rng_expose_weakness = get_rng("expose_weakness", RNG_KIND_DISTRIBUTED);
  rng_frenzy = get_rng("frenzy", RNG_KIND_DISTRIBUTED);
  rng_hunting_party = get_rng("hunting_party", RNG_KIND_DISTRIBUTED);
  rng_improved_aspect_of_the_hawk = get_rng("improved_aspect_of_the_hawk", RNG_KIND_DISTRIBUTED);
  rng_improved_steady_shot = get_rng("improved_steady_shot", RNG_KIND_DISTRIBUTED);
  rng_lock_and_load = get_rng("lock_and_load", RNG_KIND_DISTRIBUTED);
  rng_master_tactician = get_rng("master_tactician", RNG_KIND_DISTRIBUTED);
  rng_rabid_power = get_rng("rabid_power", RNG_KIND_DISTRIBUTED);
}

namespace
{
// The family keywords the "pet" keyword and the default pets name, by number.
struct pet_family_t
{
  const char* keyword;
  int type;
};

const pet_family_t pet_families[] = {
  { "carrion_bird", PET_CARRION_BIRD },
  { "cat", PET_CAT },
  { "core_hound", PET_CORE_HOUND },
  { "devilsaur", PET_DEVILSAUR },
  { "hyena", PET_HYENA },
  { "moth", PET_MOTH },
  { "raptor", PET_RAPTOR },
  { "spirit_beast", PET_SPIRIT_BEAST },
  { "tallstrider", PET_TALLSTRIDER },
  { "wasp", PET_WASP },
  { "wolf", PET_WOLF },
  { "bear", PET_BEAR },
  { "boar", PET_BOAR },
  { "crab", PET_CRAB },
  { "crocolisk", PET_CROCOLISK },
  { "gorilla", PET_GORILLA },
  { "rhino", PET_RHINO },
  { "scorpid", PET_SCORPID },
  { "turtle", PET_TURTLE },
  { "warp_stalker", PET_WARP_STALKER },
  { "worm", PET_WORM },
  { "bat", PET_BAT },
  { "bird_of_prey", PET_BIRD_OF_PREY },
  { "chimera", PET_CHIMERA },
  { "dragonhawk", PET_DRAGONHAWK },
  { "nether_ray", PET_NETHER_RAY },
  { "ravager", PET_RAVAGER },
  { "serpent", PET_SERPENT },
  { "silithid", PET_SILITHID },
  { "spider", PET_SPIDER },
  { "sporebat", PET_SPOREBAT },
  { "wind_serpent", PET_WIND_SERPENT },
};
static_assert(sizeof pet_families / sizeof pet_families[0] == 32, "32 pet families");

// The families the module can build, with the action list each starts with.
struct buildable_pet_t
{
  int type;
  const char* action_list;
};

const buildable_pet_t buildable_pets[] = {
  { PET_CAT, "auto_attack/call_of_the_wild/rabid/rake/claw" },
  { PET_DEVILSAUR, "auto_attack/monstrous_bite/call_of_the_wild/rabid/bite" },
  { PET_RAPTOR, "auto_attack/savage_rend/call_of_the_wild/rabid/claw" },
  { PET_WOLF, "auto_attack/furious_howl/call_of_the_wild/rabid/bite" },
  { PET_WIND_SERPENT, "auto_attack/roar_of_recovery/wolverine_bite/lightning_breath/bite" },
};

// The pets every hunter gets when no "pet" keyword gave it one, in order.
const char* const default_pets[] = { "cat", "devilsaur", "raptor", "wind_serpent", "wolf" };

const buildable_pet_t* buildable_pet(int type)
{
  for (const buildable_pet_t& row : buildable_pets)
    if (row.type == type)
      return &row;
  return nullptr;
}

// The names a summon takes: empty for the default pet, else a family the
// module builds.
std::vector<option_name_t> summon_names()
{
  std::vector<option_name_t> names = { { "", 0 } };
  for (const pet_family_t& family : pet_families)
    if (buildable_pet(family.type))
      names.push_back({ family.keyword, family.type });
  return names;
}

// The pet name of a summon action, null for every other action; defined
// with the summon.
std::string* summon_pet_name(action_t* a);
}  // namespace

// The chain, then the five default pets when no "pet" keyword built one.
// Every summon is checked here, once the pets exist, so a name that is none
// of them ends the run before the first fight.
void hunter_t::init()
{
  player_t::init();
  if (!pet_list)
  {
    has_default_pets = true;
    for (const char* family : default_pets)
      create_pet(family);
  }

  for (action_t* a = action_list; a; a = a->next)
  {
    std::string* pet_name = summon_pet_name(a);
    if (!pet_name)
      continue;
    if (pet_name->empty())
      *pet_name = summon_pet_str.empty() ? default_pet()->name_str : summon_pet_str;
    if (!find_pet(*pet_name))
      quit_run("quillbex: Player %s cannot summon pet '%s': it has no pet of that name.\n", name(),
               pet_name->c_str());
  }
}

// The wolf, else the pet the hunter was given first; null while it has none.
pet_t* hunter_t::default_pet()
{
  if (pet_t* wolf = find_pet("wolf"))
    return wolf;
  pet_t* first = pet_list;
  for (pet_t* p = pet_list; p; p = p->next_pet)
    first = p;  // the list holds the latest first
  return first;
}

// Every fight starts with no pet, no aspect and no buff up.  The shots built
// on first use, the swing and the named records stay for the whole run.
void hunter_t::reset()
{
  player_t::reset();
  active_pet = nullptr;
  active_aspect = ASPECT_NONE;
  active_black_arrow = 0;
  active_serpent_sting = nullptr;
  last_aspect_switch = nullptr;
  _buffs = {};
  _cooldowns = {};
  _expirations = {};
}

// The auto shot stops with everything else until "auto_shot" starts it again.
void hunter_t::interrupt()
{
  player_t::interrupt();
  if (ranged_attack)
    ranged_attack->cancel();
}

// The hawk's and the pet's Furious Howl's attack power, Careful Aim's share
// of intellect, Hunter vs. Wild's of stamina, Expose Weakness's of agility,
// and Call of the Wild's tenth more.  Every call samples the two up-times,
// which so measure the share of attack power queries made while each was up.
// A talent at rank 0 would add an exact zero, so its attribute is not read.
double hunter_t::composite_attack_power() const
{
  double ap = player_t::composite_attack_power();
  double bonus = _buffs.aspect_of_the_hawk;
  if (talents.careful_aim)
    bonus += intellect() * talents.careful_aim / 3.0;
  if (talents.hunter_vs_wild)
    bonus += stamina() * talents.hunter_vs_wild * 0.1;
  ap += bonus + _buffs.furious_howl;
  sample(uptimes_furious_howl, _buffs.furious_howl != 0);
  if (_buffs.expose_weakness)
    ap += agility() * 0.25;
  sample(uptimes_expose_weakness, _buffs.expose_weakness != 0);
  if (_buffs.call_of_the_wild)
    ap *= 1.1;
  return ap;
}

// The player's mana, then Aspect of the Viper's 4% of maximum mana and
// Rapid Recuperation's 2% per rank every 3 s.
void hunter_t::regen(double periodicity)
{
  player_t::regen(periodicity);
  double max_mana = resource_max[RESOURCE_MANA];
  if (_buffs.aspect_of_the_viper != 0)
    resource_gain(RESOURCE_MANA, periodicity * 0.04 * max_mana / 3, gains_viper_aspect_passive);
  if (_buffs.rapid_fire != 0 && talents.rapid_recuperation > 0)
    resource_gain(RESOURCE_MANA, periodicity * 0.02 * talents.rapid_recuperation * max_mana / 3,
                  gains_rapid_recuperation);
}

// The tree of the deepest talent taken: beast mastery, then marksmanship,
// then survival.
int hunter_t::primary_tree() const
{
  if (talents.serpents_swiftness || talents.beast_within)
    return TREE_BEAST_MASTERY;
  if (talents.master_marksman)
    return TREE_MARKSMANSHIP;
  if (talents.black_arrow)
    return TREE_SURVIVAL;
  return player_t::primary_tree();
}

// ---------------------------------------------------------------------------
// Default action list
// ---------------------------------------------------------------------------

namespace
{
extern const rank_t kill_shot_ranks[];
}  // namespace

// With no "actions" given, the list for the hunter's talents and its items
// with a use effect, Kill Shot from the level of its first rank; then the
// player builds the actions.
void hunter_t::init_actions()
{
  if (action_list_str.empty())
  {
    const talents_t& t = talents;
    action_list_builder_t a(this);
    a.add("flask,type=endless_rage/food,type=blackened_dragonfin/hunters_mark/summon_pet")
      .add_if(t.trueshot_aura > 0, "trueshot_aura")
      .add("auto_shot")
      .add_item_uses()
      .add_if(t.bestial_wrath > 0, "kill_command,sync=bestial_wrath/bestial_wrath")
      .add("aspect")
      .add_if(t.chimera_shot > 0, "serpent_sting")
      .add("rapid_fire")
      .add_if(a.has_rank(kill_shot_ranks), "kill_shot")
      .add_if(t.bestial_wrath <= 0, "kill_command")
      .add_if(t.silencing_shot > 0, "silencing_shot")
      .add_if(t.chimera_shot > 0, "chimera_shot")
      .add_if(t.explosive_shot > 0, "explosive_shot")
      .add_if(t.black_arrow > 0, "black_arrow")
      .add_if(t.chimera_shot <= 0, "serpent_sting")
      .add_if(t.explosive_shot <= 0, "arcane_shot")
      .add_if(t.readiness > 0, "readiness,wait_for_rapid_fire=1")
      .add_either(t.aimed_shot > 0, "aimed_shot", "multi_shot")
      .add("steady_shot");
  }
  player_t::init_actions();
}

// ---------------------------------------------------------------------------
// The shot base, the auto shot and the procs any shot can cause
// ---------------------------------------------------------------------------

namespace
{
struct hunter_attack_t;

void trigger_master_tactician(hunter_attack_t* a);
void trigger_expose_weakness(hunter_attack_t* a);
void trigger_improved_aspect_of_the_hawk(hunter_attack_t* a);
void trigger_wild_quiver(hunter_attack_t* a);

// What every damaging hunter action shares: the hunter's talents on hit,
// crit and damage when it is built, its cheaper shots, its ranged haste, its
// damage buffs before each shot and the procs after it.  Every hunter attack
// is paid in mana and stays usable on the move while it is instant.
struct hunter_attack_t : public attack_t
{
  hunter_attack_t(const std::string& n, hunter_t* p, int s, int t, bool sp)
    : attack_t(n, p, RESOURCE_MANA, s, t, sp)
  {
    const hunter_t::talents_t& tl = p->talents;
    base_hit += 0.01 * tl.focused_aim;
    base_crit += 0.01 * tl.master_marksman + 0.01 * tl.killer_instinct;
    if (p->position == POSITION_RANGED)
      base_crit += 0.01 * tl.lethal_shots;
    range = -1;
    base_multiplier *= 1.0 + 0.01 * tl.improved_tracking;
  }

  // built with a hunter, so the player needs no check on every use
  hunter_t* hunter() const { return static_cast<hunter_t*>(player); }

  // The shot fires the ranged weapon, whose damage counts `multiplier` times
  // (0 for a shot that deals none); an empty ranged slot ends the run.
  void use_ranged_weapon(double multiplier = 1)
  {
    weapon = &player->ranged_weapon;
    weapon_multiplier = 1;
    require_weapon();
    weapon_multiplier = multiplier;
  }
  void add_ranged_weapon_specialization()
  {
    base_multiplier *= 1.0 + util_t::rank_value(hunter()->talents.ranged_weapon_specialization,
                                                ranged_weapon_specialization_values);
  }
  // Marked for Death and Mortal Shots raise a crit's extra damage.
  void add_crit_damage_talents()
  {
    const hunter_t::talents_t& tl = hunter()->talents;
    base_crit_bonus_multiplier *= 1.0 + 0.02 * tl.marked_for_death + 0.06 * tl.mortal_shots;
  }
  void add_mortal_shots()
  {
    base_crit_bonus_multiplier *= 1.0 + 0.06 * hunter()->talents.mortal_shots;
  }
  // The ammunition's damage per second over the shot's weapon speed.
  void add_ammunition()
  {
    double speed = normalize_weapon_speed ? weapon->normalized_weapon_speed() : weapon->swing_time;
    double bonus = speed * hunter()->ammo_dps * weapon_multiplier;
    base_dd_min += bonus;
    base_dd_max += bonus;
  }
  void add_scope()
  {
    if (weapon->enchant != ENCHANT_SCOPE)
      return;
    double bonus = weapon_multiplier * weapon->enchant_bonus;
    base_dd_min += bonus;
    base_dd_max += bonus;
  }

  // Efficiency and The Beast Within make shots cheaper.
  double cost() const override
  {
    double c = attack_t::cost();
    if (c == 0)
      return 0;
    const hunter_t* p = static_cast<const hunter_t*>(player);
    if (p->talents.efficiency)
      c *= reduced(0.03 * p->talents.efficiency);
    if (p->_buffs.beast_within)
      c *= 0.8;
    return c;
  }

  // Rapid Fire, the quiver, Serpent's Swiftness and Improved Aspect of the
  // Hawk each shorten the shot's hasted time; instant shots stay instant.
  double execute_time() const override
  {
    double t = attack_t::execute_time();
    if (t == 0)
      return 0;
    const hunter_t* p = static_cast<const hunter_t*>(player);
    // a divisor of exactly one is skipped: the quotient would be t itself
    if (p->_buffs.rapid_fire != 0)
      t /= 1.0 + p->_buffs.rapid_fire;
    t /= p->quiver_haste;
    if (p->talents.serpents_swiftness)
      t /= 1.0 + 0.04 * p->talents.serpents_swiftness;
    if (p->_buffs.improved_aspect_of_the_hawk != 0)
      t /= 1.0 + p->_buffs.improved_aspect_of_the_hawk;
    sample(p->uptimes_improved_aspect_of_the_hawk, p->_buffs.improved_aspect_of_the_hawk != 0);
    sample(p->uptimes_rapid_fire, p->_buffs.rapid_fire != 0);
    return t;
  }

  void player_buff() override
  {
    attack_t::player_buff();
    hunter_t* p = hunter();
    // factors of exactly one (a talent at rank 0) are skipped
    const hunter_t::talents_t& tl = p->talents;
    if (tl.marked_for_death && sim->target->debuffs.hunters_mark != 0 && weapon &&
        weapon->group() == WEAPON_RANGED)
      player_multiplier *= 1.0 + 0.01 * tl.marked_for_death;
    if (p->_buffs.aspect_of_the_viper != 0)
      player_multiplier *= p->_buffs.aspect_of_the_viper;
    if (p->_buffs.beast_within)
      player_multiplier *= 1.1;
    if (tl.noxious_stings && p->active_serpent_sting)
      player_multiplier *= 1.0 + 0.01 * tl.noxious_stings;
    if (tl.focused_fire && p->active_pet)
      player_multiplier *= 1.0 + 0.01 * tl.focused_fire;
    if (p->active_black_arrow)
      player_multiplier *= 1.0 + 0.06 * p->active_black_arrow;
    player_crit += p->_buffs.master_tactician;
    sample(p->uptimes_aspect_of_the_viper, p->_buffs.aspect_of_the_viper != 0);
    sample(p->uptimes_master_tactician, p->_buffs.master_tactician != 0);
  }

  // A landed shot gives viper mana and may start Master Tactician; a crit
  // may start Expose Weakness, give the pet focus and return mana.
  void execute() override;
};

// A hunter action that deals no damage: its global cooldown is never hasted.
struct hunter_spell_t : public spell_t
{
  hunter_spell_t(const std::string& n, hunter_t* p, int s, int t)
    : spell_t(n, p, RESOURCE_MANA, s, t)
  {
  }

  // built with a hunter, so the player needs no check on every use
  hunter_t* hunter() const { return static_cast<hunter_t*>(player); }

  double gcd() const override { return trigger_gcd; }
};

// ---------------------------------------------------------------------------
// Timed effects of the hunter
// ---------------------------------------------------------------------------

const effect_t cobra_strikes_effect = { "Cobra Strikes Expiration", 10, [](expiration_t& e) {
                                         hunter_t* p = e.player->cast_hunter();
                                         p->aura_loss("Cobra Strikes");
                                         p->_buffs.cobra_strikes = 0;
                                       } };

const effect_t expose_weakness_effect = { "Expose Weakness Expiration", 7, [](expiration_t& e) {
                                           hunter_t* p = e.player->cast_hunter();
                                           p->aura_loss("Expose Weakness");
                                           p->_buffs.expose_weakness = 0;
                                         } };

const effect_t improved_aspect_of_the_hawk_effect = {
  "Improved Aspect of the Hawk Expiration", 12,
  [](expiration_t& e) { e.player->cast_hunter()->_buffs.improved_aspect_of_the_hawk = 0; }
};

// Like the Improved Aspect of the Hawk, it writes no trace line of its own.
const effect_t improved_steady_shot_effect = {
  "Improved Steady Shot Expiration", 12,
  [](expiration_t& e) { e.player->cast_hunter()->_buffs.improved_steady_shot = 0; }
};

const effect_t lock_and_load_effect = { "Lock and Load Expiration", 12, [](expiration_t& e) {
                                         hunter_t* p = e.player->cast_hunter();
                                         p->aura_loss("Lock and Load");
                                         p->_buffs.lock_and_load = 0;
                                       } };

const effect_t master_tactician_effect = { "Master Tactician Expiration", 8, [](expiration_t& e) {
                                            hunter_t* p = e.player->cast_hunter();
                                            p->aura_loss("Master Tactician");
                                            p->_buffs.master_tactician = 0;
                                          } };

// The tier-8 four-piece bonus: 600 attack power, taken back by its end.
constexpr double PRECISION_SHOTS_ATTACK_POWER = 600;
const effect_t precision_shots_effect = { "Precision Shots Expiration", 15, [](expiration_t& e) {
                                           e.player->aura_loss("Precision Shots");
                                           e.player->attack_power -= e.amount;
                                         } };

void hunter_attack_t::execute()
{
  attack_t::execute();
  hunter_t* p = hunter();
  if (result_is_hit())
  {
    if (p->active_aspect == ASPECT_VIPER)
    {
      double mana = p->ranged_weapon.swing_time * p->resource_max[RESOURCE_MANA] / 100;
      if (p->glyphs.aspect_of_the_viper)
        mana *= 1.1;
      p->resource_gain(RESOURCE_MANA, mana, p->gains_viper_aspect_shot);
    }
    trigger_master_tactician(this);
    if (result == RESULT_CRIT)
    {
      trigger_expose_weakness(this);
      if (p->talents.go_for_the_throat > 0 && p->active_pet)
        p->active_pet->resource_gain(RESOURCE_FOCUS, 25.0 * p->talents.go_for_the_throat,
                                     p->active_pet->gains_go_for_the_throat);
      if (p->talents.thrill_of_the_hunt > 0 &&
          p->rng_thrill_of_the_hunt->roll(p->talents.thrill_of_the_hunt / 3.0))
        p->resource_gain(RESOURCE_MANA, 0.4 * resource_consumed, p->gains_thrill_of_the_hunt);
    }
  }
  sample(p->uptimes.tier8_4pc, p->expirations.tier8_4pc != nullptr);
}

// ---------------------------------------------------------------------------
// The procs
// ---------------------------------------------------------------------------

void trigger_master_tactician(hunter_attack_t* a)
{
  hunter_t* p = a->hunter();
  int rank = p->talents.master_tactician;
  if (rank <= 0 || !p->rng_master_tactician->roll(0.1))
    return;
  p->_buffs.master_tactician = 0.02 * rank;
  if (master_tactician_effect.refresh(p->_expirations.master_tactician))
    return;
  p->aura_gain("Master Tactician");
  master_tactician_effect.post(a->sim, p, p->_expirations.master_tactician);
}

void trigger_expose_weakness(hunter_attack_t* a)
{
  hunter_t* p = a->hunter();
  int rank = p->talents.expose_weakness;
  if (rank <= 0 || !p->rng_expose_weakness->roll(rank / 3.0))
    return;
  if (expose_weakness_effect.refresh(p->_expirations.expose_weakness))
    return;
  p->aura_gain("Expose Weakness");
  p->_buffs.expose_weakness = 1;
  expose_weakness_effect.post(a->sim, p, p->_expirations.expose_weakness);
}

// Two charges that the pet's special attacks spend.
void trigger_cobra_strikes(hunter_attack_t* a)
{
  hunter_t* p = a->hunter();
  int rank = p->talents.cobra_strikes;
  if (rank <= 0 || !p->rng_cobra_strikes->roll(0.2 * rank))
    return;
  p->_buffs.cobra_strikes = 2;
  if (cobra_strikes_effect.refresh(p->_expirations.cobra_strikes))
    return;
  p->aura_gain("Cobra Strikes");
  cobra_strikes_effect.post(a->sim, p, p->_expirations.cobra_strikes);
}

// Aimed Shot, Arcane Shot and Chimera Shot spend it.
void trigger_improved_steady_shot(hunter_attack_t* a)
{
  hunter_t* p = a->hunter();
  int rank = p->talents.improved_steady_shot;
  if (rank <= 0 || !p->rng_improved_steady_shot->roll(0.05 * rank))
    return;
  if (improved_steady_shot_effect.refresh(p->_expirations.improved_steady_shot))
    return;
  p->_buffs.improved_steady_shot = 1;
  improved_steady_shot_effect.post(a->sim, p, p->_expirations.improved_steady_shot);
}

// Only the ranged swing in Aspect of the Hawk triggers it.
void trigger_improved_aspect_of_the_hawk(hunter_attack_t* a)
{
  hunter_t* p = a->hunter();
  int rank = p->talents.improved_aspect_of_the_hawk;
  if (rank <= 0 || p->active_aspect != ASPECT_HAWK ||
      !p->rng_improved_aspect_of_the_hawk->roll(0.1))
    return;
  p->_buffs.improved_aspect_of_the_hawk =
    0.03 * rank + (p->glyphs.improved_aspect_of_the_hawk ? 0.06 : 0.0);
  if (!improved_aspect_of_the_hawk_effect.refresh(p->_expirations.improved_aspect_of_the_hawk))
    improved_aspect_of_the_hawk_effect.post(a->sim, p, p->_expirations.improved_aspect_of_the_hawk);
}

// Two charges of free Arcane and Explosive Shots from Black Arrow's ticks.
// From 3.2.0 a fresh proc blocks the next one for 22 s; a proc while one is
// up only restores the charges.
void trigger_lock_and_load(action_t* a)
{
  hunter_t* p = a->player->cast_hunter();
  sim_t* sim = a->sim;
  int rank = p->talents.lock_and_load;
  if (rank <= 0)
    return;
  if (sim->patch_3_2_0 && sim->current_time < p->_cooldowns.lock_and_load)
    return;
  double chance = sim->patch_3_1_2 ? 0.02 * rank : 0.1 * rank / 3;
  if (!p->rng_lock_and_load->roll(chance))
    return;
  p->_buffs.lock_and_load = 2;
  p->procs_lock_and_load->occur();
  if (lock_and_load_effect.refresh(p->_expirations.lock_and_load))
    return;
  p->aura_gain("Lock and Load");
  p->_cooldowns.lock_and_load = sim->current_time + 22;
  lock_and_load_effect.post(sim, p, p->_expirations.lock_and_load);
}

// Arcane and Explosive Shot each spend a charge, hit or miss; the last one
// ends the effect.
void spend_lock_and_load(hunter_t* p)
{
  if (p->_buffs.lock_and_load <= 0)
    return;
  if (--p->_buffs.lock_and_load == 0)
    expiration_t::end_early(p->_expirations.lock_and_load);
}

void spend_improved_steady_shot(hunter_t* p)
{
  expiration_t::end_early(p->_expirations.improved_steady_shot);
}

// "Precision Shots": 600 attack power for 15 s from a landed Steady Shot.
void trigger_tier8_4pc(hunter_attack_t* a)
{
  hunter_t* p = a->hunter();
  if (!p->set_bonus.tier8_4pc() || !p->rngs.tier8_4pc->roll(0.1))
    return;
  p->procs.tier8_4pc->occur();
  if (precision_shots_effect.refresh(p->expirations.tier8_4pc))
    return;
  p->aura_gain("Precision Shots");
  p->attack_power += PRECISION_SHOTS_ATTACK_POWER;
  precision_shots_effect.post(a->sim, p, p->expirations.tier8_4pc, PRECISION_SHOTS_ATTACK_POWER);
}

// Crits of Steady Shot, Arcane Shot and the explosions may replenish the raid.
void trigger_hunting_party(hunter_attack_t* a)
{
  hunter_t* p = a->hunter();
  int rank = p->talents.hunting_party;
  if (rank > 0 && p->rng_hunting_party->roll(rank / 3.0))
    p->trigger_replenishment();
}

// The extra nature shot of 80% weapon damage, built on the first proc.
struct wild_quiver_t : public hunter_attack_t
{
  explicit wild_quiver_t(hunter_t* p)
    : hunter_attack_t("wild_quiver", p, SCHOOL_NATURE, TREE_MARKSMANSHIP, true)
  {
    base_dd_min = base_dd_max = 0.01;
    may_crit = true;
    background = true;
    proc = true;
    use_ranged_weapon();
    trigger_gcd = 0;
    base_cost = 0;
    base_multiplier *= 0.8;
    add_ranged_weapon_specialization();
    add_ammunition();
    add_scope();
  }
};

void trigger_wild_quiver(hunter_attack_t* a)
{
  hunter_t* p = a->hunter();
  int rank = p->talents.wild_quiver;
  if (rank <= 0 || !p->rng_wild_quiver->roll(0.04 * rank))
    return;
  if (!p->active_wild_quiver)
    p->active_wild_quiver = new wild_quiver_t(p);
  p->procs_wild_quiver->occur();
  p->active_wild_quiver->execute();
}

// The bleed of Piercing Shots: a tenth per rank of the crit's damage over
// 8 s, no player bonus, Mangle's or Trauma's 30% from the target.
struct piercing_shots_t : public attack_t
{
  explicit piercing_shots_t(hunter_t* p)
    : attack_t("piercing_shots", p, RESOURCE_NONE, SCHOOL_BLEED, TREE_NONE, false)
  {
    may_miss = false;
    may_crit = true;
    background = true;
    proc = true;
    trigger_gcd = 0;
    base_cost = 0;
    base_multiplier = 1;
    base_tick_time = 1;
    num_ticks = 8;
    tick_power_mod = 0;
  }
  void player_buff() override {}
  void target_debuff(int) override
  {
    const target_t::debuff_t& d = sim->target->debuffs;
    target_multiplier = d.mangle || d.trauma ? 1.3 : 1.0;
  }
};

// A running bleed's ticks left are added to the new one's damage.
void trigger_piercing_shots(hunter_attack_t* a)
{
  hunter_t* p = a->hunter();
  int rank = p->talents.piercing_shots;
  if (rank <= 0)
    return;
  double dmg = 0.1 * rank * a->direct_dmg;
  if (!p->active_piercing_shots)
    p->active_piercing_shots = new piercing_shots_t(p);
  action_t* bleed = p->active_piercing_shots;
  if (bleed->ticking)
  {
    dmg += (bleed->num_ticks - bleed->current_tick) * bleed->base_td;
    bleed->cancel();
  }
  bleed->base_td = dmg / 8;
  bleed->schedule_tick();
}

// ---------------------------------------------------------------------------
// The auto shot
// ---------------------------------------------------------------------------

// The repeating ranged swing: weapon damage with attack power over the
// weapon's speed, crits in its one roll; it runs beside the global cooldown.
struct ranged_t : public hunter_attack_t
{
  explicit ranged_t(hunter_t* p) : hunter_attack_t("ranged", p, SCHOOL_PHYSICAL, TREE_NONE, false)
  {
    use_ranged_weapon();
    may_crit = true;
    background = true;
    repeating = true;
    base_dd_min = base_dd_max = 1;
    base_execute_time = weapon->swing_time;
    trigger_gcd = 0;
    base_cost = 0;
    add_ranged_weapon_specialization();
    add_ammunition();
    add_scope();
  }

  void execute() override
  {
    hunter_attack_t::execute();
    if (result_is_hit())
    {
      trigger_wild_quiver(this);
      trigger_improved_aspect_of_the_hawk(this);
    }
  }
};

// Starts the ranged swing whenever it is not running and the hunter stands.
struct auto_shot_t : public hunter_attack_t
{
  explicit auto_shot_t(hunter_t* p)
    : hunter_attack_t("auto_shot", p, SCHOOL_PHYSICAL, TREE_NONE, true)
  {
    // refused under its own name; the swing it starts holds the weapon
    use_ranged_weapon();
    weapon = nullptr;
    trigger_gcd = 0;
    p->ranged_attack = new ranged_t(p);
  }

  bool ready() override
  {
    if (player->moving)
      return false;
    return !hunter()->ranged_attack->execute_event;
  }

  void execute() override { hunter()->ranged_attack->schedule_execute(); }
};
}  // namespace

// ---------------------------------------------------------------------------
// Aspects
// ---------------------------------------------------------------------------

namespace
{
const option_t end_of_options = { nullptr, OPTION_NONE, nullptr };

// One action chooses the hunter's aspect from its mana and its pet, and
// switches whenever its choice differs from the aspect in force.  Free: no
// mana, no global cooldown, no statistics, and none of the common gates.
struct aspect_t : public hunter_spell_t
{
  int beast_during_bw = 0;
  int hawk_always = 0;
  int viper_start = 5;  // percent of mana below which viper starts
  int viper_stop = 25;  // percent of mana up to which viper stays
  double hawk_bonus;
  double viper_multiplier = 0.5;

  aspect_t(hunter_t* p, const std::string& options_str)
    : hunter_spell_t("aspect", p, SCHOOL_NATURE, TREE_BEAST_MASTERY)
  {
    const option_t options[] = {
      { "beast_during_bw", OPTION_SWITCH, &beast_during_bw },
      { "hawk_always", OPTION_SWITCH, &hawk_always },
      { "viper_start", OPTION_INT, &viper_start },
      { "viper_stop", OPTION_INT, &viper_stop },
      end_of_options,
    };
    parse_options(options, options_str);
    harmful = false;
    trigger_gcd = 0;
    hawk_bonus = util_t::ability_rank(p->level, 300.0, 80, 230.0, 74, 155.0, 68, 120.0, 0);
    if (p->talents.aspect_mastery > 0)
    {
      hawk_bonus *= 1.3;
      viper_multiplier = 0.6;
    }
  }

  // Viper below the start and up to the stop, the beast during the pet's
  // Bestial Wrath when asked, the hawk otherwise.
  int choice() const
  {
    const hunter_t* p = static_cast<const hunter_t*>(player);
    if (hawk_always)
      return ASPECT_HAWK;
    double max = p->resource_max[RESOURCE_MANA];
    double m = max > 0 ? 100 * p->resource_current[RESOURCE_MANA] / max : 100;
    if (p->active_aspect == ASPECT_VIPER && m <= viper_stop)
      return ASPECT_VIPER;
    if (p->active_aspect != ASPECT_VIPER && m < viper_start)
      return ASPECT_VIPER;
    if (beast_during_bw && p->active_pet && p->active_pet->_buffs.bestial_wrath)
      return ASPECT_BEAST;
    return ASPECT_HAWK;
  }

  // A switch is never followed at once by another: with "viper_start" above
  // "viper_stop", or two aspect actions of opposite minds, the next choice
  // at the same moment would switch back, and so on without end.
  bool ready() override
  {
    hunter_t* p = hunter();
    if (p->last_aspect_switch && p->last_foreground_action == p->last_aspect_switch)
      return false;
    return choice() != p->active_aspect;
  }

  void execute() override
  {
    int aspect = choice();
    hunter_t* p = hunter();
    if (aspect == p->active_aspect)
      return;
    static const char* const names[] = { "", "Aspect of the Hawk", "Aspect of the Viper",
                                         "Aspect of the Beast" };
    log_performs(names[aspect]);
    p->active_aspect = aspect;
    p->_buffs.aspect_of_the_hawk = aspect == ASPECT_HAWK ? hawk_bonus : 0;
    p->_buffs.aspect_of_the_viper = aspect == ASPECT_VIPER ? viper_multiplier : 0;
    p->last_aspect_switch = this;
  }
};

// ---------------------------------------------------------------------------
// Shots
// ---------------------------------------------------------------------------

const rank_t aimed_shot_ranks[] = {
  { 80, 9, 408, 408, 0, 0.08 }, { 75, 8, 345, 345, 0, 0.08 }, { 70, 7, 205, 205, 0, 0.08 },
  { 60, 6, 150, 150, 0, 0.12 }, { 0, 0, 0, 0, 0, 0 },
};
const rank_t arcane_shot_ranks[] = {
  { 79, 11, 492, 492, 0, 0.05 }, { 73, 10, 402, 402, 0, 0.05 }, { 69, 9, 273, 273, 0, 0.05 },
  { 60, 8, 200, 200, 0, 0.07 },  { 0, 0, 0, 0, 0, 0 },
};
const rank_t black_arrow_ranks[] = {
  { 80, 6, 0, 0, 553, 0.06 }, { 75, 5, 0, 0, 448, 0.06 }, { 69, 4, 0, 0, 296, 0.06 },
  { 63, 3, 0, 0, 250, 0.06 }, { 57, 2, 0, 0, 188, 0.06 }, { 50, 1, 0, 0, 157, 0.06 },
  { 0, 0, 0, 0, 0, 0 },
};
const rank_t explosion_ranks[] = {
  { 80, 4, 386, 464, 0, 0 }, { 75, 3, 325, 391, 0, 0 }, { 70, 2, 221, 265, 0, 0 },
  { 60, 1, 160, 192, 0, 0 }, { 0, 0, 0, 0, 0, 0 },
};
const rank_t kill_shot_ranks[] = {
  { 80, 3, 650, 650, 0, 0.07 },
  { 75, 2, 500, 500, 0, 0.07 },
  { 71, 1, 410, 410, 0, 0.07 },
  { 0, 0, 0, 0, 0, 0 },
};
const rank_t multi_shot_ranks[] = {
  { 80, 8, 408, 408, 0, 0.09 }, { 74, 7, 333, 333, 0, 0.09 }, { 67, 6, 205, 205, 0, 0.09 },
  { 60, 5, 150, 150, 0, 0.13 }, { 0, 0, 0, 0, 0, 0 },
};
const rank_t serpent_sting_ranks[] = {
  { 79, 12, 0, 0, 242, 0.09 }, { 73, 11, 0, 0, 198, 0.09 }, { 67, 10, 0, 0, 132, 0.09 },
  { 60, 9, 0, 0, 111, 0.13 },  { 0, 0, 0, 0, 0, 0 },
};
const rank_t steady_shot_ranks[] = {
  { 77, 4, 252, 252, 0, 0.05 }, { 71, 3, 198, 198, 0, 0.05 }, { 62, 2, 108, 108, 0, 0.05 },
  { 50, 1, 45, 45, 0, 0.05 },   { 0, 0, 0, 0, 0, 0 },
};

// Aimed Shot, Arcane Shot and Chimera Shot: an "improved_steady_shot=1"
// option waits for that buff, which makes them cheaper and stronger.
struct improved_steady_shot_user_t : public hunter_attack_t
{
  int improved_steady_shot = 0;  // option: only with the buff up

  using hunter_attack_t::hunter_attack_t;

  bool buffed() const { return static_cast<const hunter_t*>(player)->_buffs.improved_steady_shot; }

  double cost() const override
  {
    double c = hunter_attack_t::cost();
    return buffed() ? c * 0.8 : c;
  }
  bool ready() override
  {
    if (improved_steady_shot && !buffed())
      return false;
    return hunter_attack_t::ready();
  }
  void player_buff() override
  {
    hunter_attack_t::player_buff();
    if (buffed())
      player_multiplier *= 1.15;
    sample(hunter()->uptimes_improved_steady_shot, buffed());
  }
};

struct aimed_shot_t : public improved_steady_shot_user_t
{
  aimed_shot_t(hunter_t* p, const std::string& options_str)
    : improved_steady_shot_user_t("aimed_shot", p, SCHOOL_PHYSICAL, TREE_MARKSMANSHIP, true)
  {
    const option_t options[] = {
      { "improved_steady_shot", OPTION_SWITCH, &improved_steady_shot },
      end_of_options,
    };
    parse_options(options, options_str);
    init_rank(aimed_shot_ranks);
    use_ranged_weapon();
    may_crit = true;
    normalize_weapon_speed = true;
    cooldown = 10;
    cooldown_group = "aimed_multi";
    const hunter_t::talents_t& t = p->talents;
    if (sim->patch_3_1_3)
      base_cost *= reduced(0.05 * t.master_marksman);
    base_multiplier *= (1.0 + 0.04 * t.barrage) * (1.0 + 0.02 * t.sniper_training);
    add_ranged_weapon_specialization();
    base_crit += 0.04 * t.improved_barrage;
    add_crit_damage_talents();
    add_ammunition();
    add_scope();
    if (p->glyphs.aimed_shot)
      cooldown -= 2;
  }

  // The Trueshot Aura glyph adds 10% crit while the aura is up.
  void player_buff() override
  {
    improved_steady_shot_user_t::player_buff();
    hunter_t* p = hunter();
    if (p->_buffs.trueshot_aura && p->glyphs.trueshot_aura)
      player_crit += 0.1;
  }

  void execute() override
  {
    hunter_attack_t::execute();
    spend_improved_steady_shot(hunter());
    if (result == RESULT_CRIT)
      trigger_piercing_shots(this);
  }
};

// Free and off cooldown under Lock and Load.
struct arcane_shot_t : public improved_steady_shot_user_t
{
  int lock_and_load = 0;  // option: only with Lock and Load up

  arcane_shot_t(hunter_t* p, const std::string& options_str)
    : improved_steady_shot_user_t("arcane_shot", p, SCHOOL_ARCANE, TREE_MARKSMANSHIP, true)
  {
    const option_t options[] = {
      { "improved_steady_shot", OPTION_SWITCH, &improved_steady_shot },
      { "lock_and_load", OPTION_SWITCH, &lock_and_load },
      end_of_options,
    };
    parse_options(options, options_str);
    init_rank(arcane_shot_ranks);
    use_ranged_weapon(0);
    may_crit = true;
    cooldown = 6;
    cooldown_group = "arcane_explosive";
    direct_power_mod = 0.15;
    const hunter_t::talents_t& t = p->talents;
    base_multiplier *= 1.0 + 0.05 * t.improved_arcane_shot + 0.03 * t.ferocious_inspiration;
    add_ranged_weapon_specialization();
    base_crit += 0.02 * t.survival_instincts;
    add_crit_damage_talents();
  }

  double cost() const override
  {
    if (static_cast<const hunter_t*>(player)->_buffs.lock_and_load > 0)
      return 0;
    return improved_steady_shot_user_t::cost();
  }
  void update_ready() override
  {
    cooldown = hunter()->_buffs.lock_and_load > 0 ? 0 : 6;
    improved_steady_shot_user_t::update_ready();
  }
  bool ready() override
  {
    if (lock_and_load && hunter()->_buffs.lock_and_load <= 0)
      return false;
    return improved_steady_shot_user_t::ready();
  }

  // Cost and cooldown are settled before the charge goes, so the shot that
  // spends the last one is still free.
  void execute() override
  {
    hunter_attack_t::execute();
    if (result == RESULT_CRIT)
    {
      trigger_cobra_strikes(this);
      trigger_hunting_party(this);
    }
    hunter_t* p = hunter();
    spend_lock_and_load(p);
    spend_improved_steady_shot(p);
  }
};

// Shadow ticks that strengthen every other shot and feed Lock and Load.
struct black_arrow_t : public hunter_attack_t
{
  explicit black_arrow_t(hunter_t* p)
    : hunter_attack_t("black_arrow", p, SCHOOL_SHADOW, TREE_SURVIVAL, true)
  {
    init_rank(black_arrow_ranks);
    num_ticks = 5;
    base_tick_time = 3;
    tick_power_mod = 0.02;
    const hunter_t::talents_t& t = p->talents;
    cooldown = std::max(0.0, 30.0 - 2.0 * t.resourcefulness);
    cooldown_group = "traps";
    base_multiplier *= (1.0 + 0.02 * t.sniper_training) * (1.0 + 0.02 * t.tnt) *
                       (1.0 + 0.1 * t.improved_black_arrow);
  }

  void execute() override
  {
    hunter_attack_t::execute();
    if (result_is_hit())
      hunter()->active_black_arrow = 1;
  }
  void tick() override
  {
    hunter_attack_t::tick();
    trigger_lock_and_load(this);
  }
  void last_tick() override
  {
    hunter_attack_t::last_tick();
    hunter()->active_black_arrow = 0;
  }
};

// The nature strike of Chimera Shot: 40% of a full Serpent Sting.
struct chimera_serpent_t : public hunter_attack_t
{
  explicit chimera_serpent_t(hunter_t* p)
    : hunter_attack_t("chimera_serpent", p, SCHOOL_NATURE, TREE_MARKSMANSHIP, true)
  {
    background = true;
    proc = true;
    may_miss = true;
    may_crit = true;
    trigger_gcd = 0;
    base_cost = 0;
    direct_power_mod = 0;
  }
};

// Refreshes the hunter's Serpent Sting and strikes for part of it.
struct chimera_shot_t : public improved_steady_shot_user_t
{
  int active_sting = 1;  // option: only while the sting ticks

  chimera_shot_t(hunter_t* p, const std::string& options_str)
    : improved_steady_shot_user_t("chimera_shot", p, SCHOOL_NATURE, TREE_MARKSMANSHIP, true)
  {
    const option_t options[] = {
      { "active_sting", OPTION_SWITCH, &active_sting },
      { "improved_steady_shot", OPTION_SWITCH, &improved_steady_shot },
      end_of_options,
    };
    parse_options(options, options_str);
    base_dd_min = base_dd_max = 1;
    use_ranged_weapon(1.25);
    base_cost = 0.12 * p->resource_base[RESOURCE_MANA];
    if (sim->patch_3_1_3)
      base_cost *= reduced(0.05 * p->talents.master_marksman);
    may_crit = true;
    normalize_weapon_speed = true;
    cooldown = 10;
    add_ranged_weapon_specialization();
    add_crit_damage_talents();
    add_ammunition();
    add_scope();
    if (p->glyphs.chimera_shot)
      cooldown -= 1;
  }

  bool ready() override
  {
    if (active_sting && !hunter()->active_serpent_sting)
      return false;
    return improved_steady_shot_user_t::ready();
  }

  void execute() override
  {
    hunter_attack_t::execute();
    hunter_t* p = hunter();
    action_t* sting = p->active_serpent_sting;
    if (result_is_hit() && sting)
    {
      sting->refresh_duration();
      double full = sting->calculate_tick_damage() * sting->num_ticks;
      if (!p->active_chimera_serpent)
        p->active_chimera_serpent = new chimera_serpent_t(p);
      action_t* strike = p->active_chimera_serpent;
      strike->base_dd_min = strike->base_dd_max = 0.4 * full;
      strike->execute();
    }
    spend_improved_steady_shot(p);
    if (result == RESULT_CRIT)
      trigger_piercing_shots(this);
  }
};

// One explosion of Explosive Shot; its damage is booked as a tick of the
// shot's record.
struct explosive_tick_t : public hunter_attack_t
{
  explicit explosive_tick_t(hunter_t* p)
    : hunter_attack_t("explosive_shot", p, SCHOOL_FIRE, TREE_SURVIVAL, true)
  {
    init_rank(explosion_ranks);
    use_ranged_weapon(0);
    secondary = true;
    background = true;
    may_crit = true;
    may_miss = false;
    direct_power_mod = 0.14;
    const hunter_t::talents_t& t = p->talents;
    base_multiplier *= 1.0 + 0.02 * t.sniper_training;
    add_ranged_weapon_specialization();
    base_multiplier *= 1.0 + 0.02 * t.tnt;
    base_crit += 0.02 * t.survival_instincts + (p->glyphs.explosive_shot ? 0.04 : 0.0);
    add_mortal_shots();
  }

  void execute() override
  {
    hunter_attack_t::execute();
    tick_dmg = direct_dmg;
    update_stats(DMG_OVER_TIME);
    if (result == RESULT_CRIT)
      trigger_hunting_party(this);
  }
};

// A landed shot explodes at once and after one and two seconds.
struct explosive_shot_t : public hunter_attack_t
{
  int lock_and_load = 0;  // option: only with Lock and Load up
  action_t* explosion;    // in the hunter's list, which owns it

  explosive_shot_t(hunter_t* p, const std::string& options_str)
    : hunter_attack_t("explosive_shot", p, SCHOOL_FIRE, TREE_SURVIVAL, true)
  {
    const option_t options[] = {
      { "lock_and_load", OPTION_SWITCH, &lock_and_load },
      end_of_options,
    };
    parse_options(options, options_str);
    base_cost = 0.07 * p->resource_base[RESOURCE_MANA];
    cooldown = 6;
    cooldown_group = "arcane_explosive";
    tick_zero = true;
    num_ticks = 2;
    base_tick_time = 1;
    explosion = new explosive_tick_t(p);
  }

  double cost() const override
  {
    if (static_cast<const hunter_t*>(player)->_buffs.lock_and_load > 0)
      return 0;
    return hunter_attack_t::cost();
  }
  void update_ready() override
  {
    cooldown = hunter()->_buffs.lock_and_load > 0 ? 0 : 6;
    hunter_attack_t::update_ready();
  }
  bool ready() override
  {
    if (lock_and_load && hunter()->_buffs.lock_and_load <= 0)
      return false;
    return hunter_attack_t::ready();
  }
  void execute() override
  {
    hunter_attack_t::execute();
    spend_lock_and_load(hunter());
  }
  void tick() override
  {
    if (sim->debug)
      log_t::output(sim, "%s ticks (%d of %d)", name(), current_tick, num_ticks);
    explosion->execute();
    update_time(DMG_OVER_TIME);
  }
};

// Only below a fifth of the target's health.
struct kill_shot_t : public hunter_attack_t
{
  kill_shot_t(hunter_t* p, const std::string& options_str)
    : hunter_attack_t("kill_shot", p, SCHOOL_PHYSICAL, TREE_MARKSMANSHIP, true)
  {
    parse_options(nullptr, options_str);
    init_rank(kill_shot_ranks);
    use_ranged_weapon(2.0);
    direct_power_mod = 0.4;
    cooldown = 15;
    may_crit = true;
    normalize_weapon_speed = true;
    add_ranged_weapon_specialization();
    base_crit += 0.05 * p->talents.sniper_training;
    add_crit_damage_talents();
    add_ammunition();
    add_scope();
    if (p->glyphs.kill_shot)
      cooldown -= 6;
  }

  bool ready() override
  {
    if (sim->target->health_percentage() > 20)
      return false;
    return hunter_attack_t::ready();
  }
  void execute() override
  {
    hunter_attack_t::execute();
    if (result == RESULT_CRIT)
      trigger_cobra_strikes(this);
  }
};

// Strikes the one target; shares its cooldown with Aimed Shot.
struct multi_shot_t : public hunter_attack_t
{
  multi_shot_t(hunter_t* p, const std::string& options_str)
    : hunter_attack_t("multi_shot", p, SCHOOL_PHYSICAL, TREE_MARKSMANSHIP, true)
  {
    parse_options(nullptr, options_str);
    init_rank(multi_shot_ranks);
    use_ranged_weapon();
    may_crit = true;
    normalize_weapon_speed = true;
    cooldown = 10;
    cooldown_group = "aimed_multi";
    base_multiplier *= 1.0 + 0.04 * p->talents.barrage;
    add_ranged_weapon_specialization();
    base_crit += 0.04 * p->talents.improved_barrage;
    add_mortal_shots();
    add_ammunition();
    add_scope();
  }
};

struct scatter_shot_t : public hunter_attack_t
{
  explicit scatter_shot_t(hunter_t* p)
    : hunter_attack_t("scatter_shot", p, SCHOOL_PHYSICAL, TREE_SURVIVAL, true)
  {
    base_dd_min = base_dd_max = 1;
    base_cost = 0.08 * p->resource_base[RESOURCE_MANA];
    may_crit = true;
    use_ranged_weapon(0.5);
    cooldown = 30;
    normalize_weapon_speed = true;
    add_ranged_weapon_specialization();
    add_mortal_shots();
    add_ammunition();
    add_scope();
  }
};

// Nature ticks; the hunter's `active_serpent_sting` holds it while they run.
struct serpent_sting_t : public hunter_attack_t
{
  int force = 0;  // option: cast again over a running sting

  serpent_sting_t(hunter_t* p, const std::string& options_str)
    : hunter_attack_t("serpent_sting", p, SCHOOL_NATURE, TREE_MARKSMANSHIP, true)
  {
    const option_t options[] = {
      { "force", OPTION_SWITCH, &force },
      end_of_options,
    };
    parse_options(options, options_str);
    // a forced sting goes over the running one, whose ticks would otherwise
    // hold it back until they end
    if (force)
      allow_early_recast = 1;
    init_rank(serpent_sting_ranks);
    tick_power_mod = 0.04;
    base_tick_time = 3;
    num_ticks = p->glyphs.serpent_sting ? 7 : 5;
    base_multiplier *=
      1.0 + 0.1 * p->talents.improved_stings + (p->set_bonus.tier8_2pc() ? 0.1 : 0.0);
    observer = &p->active_serpent_sting;
  }

  bool ready() override
  {
    if (!force && hunter()->active_serpent_sting)
      return false;
    return hunter_attack_t::ready();
  }

  // A forced cast ends the running sting first, whichever entry cast it
  // (scheduling this one took the observer slot); the new one poisons the
  // target again only if it lands.
  void execute() override
  {
    for (action_t* a = player->action_list; a; a = a->next)
      if (a->ticking && dynamic_cast<serpent_sting_t*>(a))
        a->cancel();
    hunter_attack_t::execute();
    if (result_is_hit())
      sim->target->debuffs.poisoned++;
  }
  void last_tick() override
  {
    hunter_attack_t::last_tick();
    sim->target->debuffs.poisoned--;
  }
};

// Half weapon damage off the global cooldown.
struct silencing_shot_t : public hunter_attack_t
{
  explicit silencing_shot_t(hunter_t* p)
    : hunter_attack_t("silencing_shot", p, SCHOOL_PHYSICAL, TREE_MARKSMANSHIP, true)
  {
    base_dd_min = base_dd_max = 1;
    base_cost = 0.06 * p->resource_base[RESOURCE_MANA];
    use_ranged_weapon(0.5);
    trigger_gcd = 0;
    cooldown = 20;
    may_crit = true;
    normalize_weapon_speed = true;
    add_ranged_weapon_specialization();
    add_mortal_shots();
    add_ammunition();
    add_scope();
  }
};

// A 2 s cast of weapon damage scaled to a 2.8 s swing, plus a tenth of the
// attack power; the scope does not add to it.
struct steady_shot_t : public hunter_attack_t
{
  explicit steady_shot_t(hunter_t* p)
    : hunter_attack_t("steady_shot", p, SCHOOL_PHYSICAL, TREE_MARKSMANSHIP, true)
  {
    init_rank(steady_shot_ranks);
    use_ranged_weapon();
    weapon_power_mod = 0;
    normalize_weapon_damage = true;
    normalize_weapon_speed = true;
    base_execute_time = 2;
    direct_power_mod = 0.1;
    may_crit = true;
    const hunter_t::talents_t& t = p->talents;
    base_cost *= reduced(0.05 * t.master_marksman);
    base_multiplier *= 1.0 + 0.02 * t.sniper_training;
    add_ranged_weapon_specialization();
    base_crit += 0.02 * t.survival_instincts;
    add_crit_damage_talents();
    add_ammunition();
  }

  void player_buff() override
  {
    hunter_attack_t::player_buff();
    hunter_t* p = hunter();
    if (p->glyphs.steady_shot && p->active_serpent_sting)
      player_multiplier *= 1.1;
  }

  void execute() override
  {
    hunter_attack_t::execute();
    if (result_is_hit())
    {
      trigger_improved_steady_shot(this);
      trigger_tier8_4pc(this);
    }
    if (result == RESULT_CRIT)
    {
      trigger_cobra_strikes(this);
      trigger_hunting_party(this);
      trigger_piercing_shots(this);
    }
  }
};
}  // namespace

// ---------------------------------------------------------------------------
// Cooldowns, marks and the pet summon
// ---------------------------------------------------------------------------

namespace
{
// The end of one Bestial Wrath.  It ends the buff of the pet it was cast
// on, whichever pet is out by then; a second cast posts a second end, and
// the first to fire ends the effect.
struct bestial_wrath_expiration_t : public expiration_t
{
  hunter_pet_t* pet;

  bestial_wrath_expiration_t(sim_t* sim, hunter_t* p, hunter_pet_t* pet)
    : expiration_t(sim, p, "Bestial Wrath Expiration", 18,
                   [](expiration_t& e) {
                     e.player->cast_hunter()->_buffs.beast_within = 0;
                     static_cast<bestial_wrath_expiration_t&>(e).pet->_buffs.bestial_wrath = 0;
                   }),
      pet(pet)
  {
  }
};

// The pet deals half again as much for 18 s; with The Beast Within the
// hunter's shots are cheaper and stronger too.  Needs a pet out.
struct bestial_wrath_t : public hunter_spell_t
{
  explicit bestial_wrath_t(hunter_t* p)
    : hunter_spell_t("bestial_wrath", p, SCHOOL_PHYSICAL, TREE_BEAST_MASTERY)
  {
    base_cost = 0.1 * p->resource_base[RESOURCE_MANA];
    cooldown = (120 - 20.0 * p->glyphs.bestial_wrath) * reduced(0.1 * p->talents.longevity);
  }

  bool ready() override { return hunter()->active_pet && hunter_spell_t::ready(); }

  void execute() override
  {
    hunter_t* p = hunter();
    hunter_pet_t* pet = p->active_pet;
    assert(pet && "bestial wrath is ready only with a pet out");
    log_performs();
    consume_resource();
    update_ready();
    pet->_buffs.bestial_wrath = 1;
    if (p->talents.beast_within > 0)
      p->_buffs.beast_within = 1;
    new (sim) bestial_wrath_expiration_t(sim, p, pet);
  }
};

// Attack power for every ranged attacker on the target, cast only when it
// beats what the target already carries.  When it runs out the target keeps
// what the raid's own mark gives.
struct hunters_mark_t : public hunter_spell_t
{
  double mark_bonus;

  explicit hunters_mark_t(hunter_t* p)
    : hunter_spell_t("hunters_mark", p, SCHOOL_ARCANE, TREE_MARKSMANSHIP)
  {
    int ranks = p->talents.improved_hunters_mark;
    base_cost = 0.02 * p->resource_base[RESOURCE_MANA] * reduced(ranks / 3.0);
    double b = util_t::ability_rank(p->level, sim->patch_3_1_3 ? 500.0 : 300.0, 76, 110.0, 0);
    mark_bonus = b * (1.0 + 0.1 * ranks + (p->glyphs.hunters_mark ? 0.2 : 0.0));
  }

  // The mark is up nearly always: that test goes first where it may.
  bool ready() override
  {
    return ready_and<hunter_spell_t>(mark_bonus > sim->target->debuffs.hunters_mark);
  }

  void execute() override
  {
    log_performs();
    consume_resource();
    target_t* t = sim->target;
    t->debuffs.hunters_mark = mark_bonus;
    static const effect_t mark = { "Hunter's Mark Expiration", 300, [](expiration_t& e) {
                                    target_t* target = e.sim->target;
                                    target->debuffs.hunters_mark =
                                      target->raid_debuff(&target_t::debuff_t::hunters_mark);
                                  } };
    if (!mark.refresh(t->expirations.hunters_mark))
      mark.post(sim, nullptr, t->expirations.hunters_mark);
  }
};

// Three charges of more damage for the pet's next attacks.
struct kill_command_t : public hunter_spell_t
{
  kill_command_t(hunter_t* p, const std::string& options_str)
    : hunter_spell_t("kill_command", p, SCHOOL_PHYSICAL, TREE_BEAST_MASTERY)
  {
    parse_options(nullptr, options_str);
    base_cost = 0.03 * p->resource_base[RESOURCE_MANA];
    trigger_gcd = 0;
    cooldown = sim->patch_3_2_0 ? std::max(0.0, 60 - 10.0 * p->talents.catlike_reflexes) : 60;
  }

  // Not again until the pet has spent every charge.
  bool ready() override
  {
    hunter_pet_t* pet = hunter()->active_pet;
    if (!pet || pet->_buffs.kill_command != 0)
      return false;
    return hunter_spell_t::ready();
  }

  void execute() override
  {
    hunter_pet_t* pet = hunter()->active_pet;
    log_performs();
    pet->aura_gain("Kill Command");
    pet->_buffs.kill_command = 3;
    consume_resource();
    update_ready();
  }
};

// 40% ranged haste for 15 s; each cast posts its own end.
struct rapid_fire_t : public hunter_spell_t
{
  int viper = 0;  // option: only in Aspect of the Viper

  rapid_fire_t(hunter_t* p, const std::string& options_str)
    : hunter_spell_t("rapid_fire", p, SCHOOL_PHYSICAL, TREE_MARKSMANSHIP)
  {
    const option_t options[] = { { "viper", OPTION_SWITCH, &viper }, end_of_options };
    parse_options(options, options_str);
    base_cost = 0.03 * p->resource_base[RESOURCE_MANA];
    harmful = false;
    trigger_gcd = 0;
    cooldown = std::max(0.0, 300 - 60.0 * p->talents.rapid_killing);
  }

  bool ready() override
  {
    hunter_t* p = hunter();
    if (p->_buffs.rapid_fire != 0)
      return false;
    if (viper && p->active_aspect != ASPECT_VIPER)
      return false;
    return hunter_spell_t::ready();
  }

  void execute() override
  {
    hunter_t* p = hunter();
    log_performs();
    p->_buffs.rapid_fire = p->glyphs.rapid_fire ? 0.48 : 0.4;
    consume_resource();
    update_ready();
    p->aura_gain("Rapid Fire");
    new (sim) expiration_t(sim, p, "Rapid Fire Expiration", 15, [](expiration_t& e) {
      hunter_t* h = e.player->cast_hunter();
      h->aura_loss("Rapid Fire");
      h->_buffs.rapid_fire = 0;
    });
  }
};

// Ends the cooldown of every action the hunter has, its own included, then
// starts its own.
struct readiness_t : public hunter_spell_t
{
  int wait_for_rapid_fire = 0;  // option: only while Rapid Fire is up

  readiness_t(hunter_t* p, const std::string& options_str)
    : hunter_spell_t("readiness", p, SCHOOL_PHYSICAL, TREE_MARKSMANSHIP)
  {
    const option_t options[] = {
      { "wait_for_rapid_fire", OPTION_SWITCH, &wait_for_rapid_fire },
      end_of_options,
    };
    parse_options(options, options_str);
    cooldown = 180;
    trigger_gcd = 1;
    harmful = false;
  }

  bool ready() override
  {
    if (!hunter_spell_t::ready())
      return false;
    return !wait_for_rapid_fire || hunter()->_buffs.rapid_fire != 0;
  }

  void execute() override
  {
    log_performs();
    for (action_t* a = player->action_list; a; a = a->next)
      a->cooldown_ready = 0;
    update_ready();
  }
};

// Ten percent attack power for the whole raid until the fight ends.
struct trueshot_aura_t : public hunter_spell_t
{
  explicit trueshot_aura_t(hunter_t* p)
    : hunter_spell_t("trueshot_aura", p, SCHOOL_ARCANE, TREE_MARKSMANSHIP)
  {
    harmful = false;
    trigger_gcd = 0;
  }

  bool ready() override { return !hunter()->_buffs.trueshot_aura; }

  void execute() override
  {
    log_performs();
    hunter()->_buffs.trueshot_aura = 1;
    sim->auras.trueshot_aura = 1;
  }
};

// Calls one of the hunter's pets while none is out.  The entry's whole text
// is the pet's name; the hunter's initialisation fills an empty one and
// checks every name once its pets exist.
struct summon_pet_t : public spell_t
{
  std::string pet_name;

  summon_pet_t(hunter_t* p, const std::string& options_str)
    : spell_t("summon_pet", p, RESOURCE_MANA, SCHOOL_PHYSICAL, TREE_BEAST_MASTERY),
      pet_name(options_str)
  {
    options_read = true;
    harmful = false;
    trigger_gcd = 0;
    // the name is checked once the pets exist (hunter_t::init); the
    // reference of names lists the ones a hunter can have
    if (sim->option_notes)
      sim->option_notes->named(this, nullptr, summon_names());
  }

  bool ready() override { return !player->cast_hunter()->active_pet; }

  void execute() override { player->summon_pet(pet_name.c_str()); }
};

std::string* summon_pet_name(action_t* a)
{
  summon_pet_t* summon = dynamic_cast<summon_pet_t*>(a);
  return summon ? &summon->pet_name : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Pets
// ---------------------------------------------------------------------------

// A pet of the family's number, named by its keyword.  The family must be
// one the module builds (create_pet refuses the others before building).
hunter_pet_t::hunter_pet_t(sim_t* sim, hunter_t* owner, const std::string& pet_name, int type)
  : pet_t(sim, owner, pet_name, false), pet_type(type)
{
  main_hand_weapon.type = WEAPON_BEAST;
  main_hand_weapon.damage = 64.5;
  main_hand_weapon.swing_time = 2.0;
  main_hand_weapon.dps = main_hand_weapon.damage / main_hand_weapon.swing_time;
  stamina_per_owner = 0.45;

  // The defaults come before any option given while the pet is active.
  bool beast_mastery = owner->talents.beast_mastery > 0;
  talents_t& t = talents;
  t.cobra_reflexes = 2;
  t.spiked_collar = 3;
  t.wild_hunt = beast_mastery ? 2 : 1;
  if (group() == PET_FEROCITY)
  {
    t.call_of_the_wild = 1;
    t.rabid = 1;
    t.shark_attack = beast_mastery ? 2 : 0;
    t.spiders_bite = 3;
  }
  else
  {
    t.feeding_frenzy = 2;
    t.roar_of_recovery = 1;
    t.owls_focus = 2;
    t.wolverine_bite = 1;
  }

  const buildable_pet_t* row = buildable_pet(type);
  assert(row && "only buildable families are built");
  action_list_str = row->action_list;
}

// The family's group marker, 0 past the last group.
int hunter_pet_t::group() const
{
  if (pet_type < PET_FEROCITY)
    return PET_FEROCITY;
  if (pet_type < PET_TENACITY)
    return PET_TENACITY;
  if (pet_type < PET_CUNNING)
    return PET_CUNNING;
  return 0;
}

// The owner's level before the chain, so the base values are the pet's
// level's even when the owner's "level" came after the pet was built.
void hunter_pet_t::init()
{
  level = owner->level;
  pet_t::init();
}

// The player's options, then the pet talents; built on the first call.
std::vector<option_t>& hunter_pet_t::get_options()
{
  if (!options.empty())
    return options;
  player_t::get_options();
  talents_t& t = talents;
  const option_t rows[] = {
    { "cobra_reflexes", OPTION_TALENT, &t.cobra_reflexes },
    { "owls_focus", OPTION_TALENT, &t.owls_focus },
    { "shark_attack", OPTION_TALENT, &t.shark_attack },
    { "spiked_collar", OPTION_TALENT, &t.spiked_collar },
    { "feeding_frenzy", OPTION_TALENT, &t.feeding_frenzy },
    { "roar_of_recovery", OPTION_TALENT, &t.roar_of_recovery },
    { "wild_hunt", OPTION_TALENT, &t.wild_hunt },
    { "wolverine_bite", OPTION_TALENT, &t.wolverine_bite },
    { "spiders_bite", OPTION_TALENT, &t.spiders_bite },
    { "call_of_the_wild", OPTION_TALENT, &t.call_of_the_wild },
    { "rabid", OPTION_TALENT, &t.rabid },
    end_of_options,
  };
  option_t::copy(options, rows);
  return options;
}

// Base values by level; the owner's talents add expertise, crit and focus.
void hunter_pet_t::init_base()
{
  const hunter_t::talents_t& o = hunter()->talents;
  attribute_base[ATTR_STRENGTH] = rating_t::interpolate(level, 0, 162, 331);
  attribute_base[ATTR_AGILITY] = rating_t::interpolate(level, 0, 54, 113);
  attribute_base[ATTR_STAMINA] = rating_t::interpolate(level, 0, 307, 361);
  attribute_base[ATTR_INTELLECT] = 100;
  attribute_base[ATTR_SPIRIT] = 100;

  base_attack_power = -20;
  initial_attack_power_per_strength = attack_power_per_strength = 2;
  initial_attack_crit_per_agility = attack_crit_per_agility =
    rating_t::interpolate(level, 1.0 / 1600, 1.0 / 3000, 1.0 / 6250);
  base_attack_expertise = o.animal_handler * 0.25 * 0.05;
  base_attack_crit = 0.032 + 0.02 * o.ferocity + 0.03 * talents.spiders_bite;

  resource_base[RESOURCE_HEALTH] = rating_t::interpolate(level, 0, 4253, 6373);
  resource_base[RESOURCE_FOCUS] = 100;
  focus_regen_per_second = (1 + 0.5 * o.bestial_discipline) * 6.125;
}

void hunter_pet_t::init_gains()
{
  pet_t::init_gains();
  gains_go_for_the_throat = get_gain("go_for_the_throat");
}

void hunter_pet_t::init_uptimes()
{
  pet_t::init_uptimes();
  uptimes_frenzy = owner->get_uptime("frenzy");
  uptimes_monstrous_bite = owner->get_uptime("monstrous_bite");
  uptimes_savage_rend = owner->get_uptime("savage_rend");
}

// Asleep until summoned, with nothing up.
void hunter_pet_t::reset()
{
  pet_t::reset();
  _buffs = {};
  _expirations = {};
}

void hunter_pet_t::summon()
{
  pet_t::summon();
  hunter()->active_pet = this;
}

// The swing stops too; the next "auto_attack" starts it again.
void hunter_pet_t::interrupt()
{
  player_t::interrupt();
  if (melee)
    melee->cancel();
}

// A share of the owner's attack power and stamina, Furious Howl, then the
// owner's Aspect of the Beast, Rabid Power and Call of the Wild.
// Terms that would add an exact zero or multiply by an exact one are skipped.
double hunter_pet_t::composite_attack_power() const
{
  hunter_t* o = hunter();
  double ap = player_t::composite_attack_power();
  if (o->talents.hunter_vs_wild)
    ap += o->stamina() * o->talents.hunter_vs_wild * 0.1;
  // the owner is a hunter_t itself, so the call needs no dispatch
  ap += o->hunter_t::composite_attack_power() * 0.22 * (1 + 0.1 * talents.wild_hunt);
  ap += _buffs.furious_howl;
  if (o->active_aspect == ASPECT_BEAST)
    ap *= 1.1;
  if (_buffs.rabid_power_stack)
    ap *= 1 + 0.05 * _buffs.rabid_power_stack;
  if (_buffs.call_of_the_wild)
    ap *= 1.1;
  return ap;
}

// ---------------------------------------------------------------------------
// Pet abilities
// ---------------------------------------------------------------------------

namespace
{
void trigger_ferocious_inspiration(action_t* a);
void trigger_frenzy(action_t* a);
void trigger_owls_focus(action_t* a);

hunter_pet_t* pet_of(const action_t* a)
{
  return static_cast<hunter_pet_t*>(a->player);
}

// Owl's Focus makes exactly one costly ability free: it ends when that
// ability's cost is paid.
void spend_owls_focus(action_t* a)
{
  expiration_t::end_early(pet_of(a)->_expirations.owls_focus);
}

// A pet's special attack or spell spends one Cobra Strikes charge and one
// Kill Command charge, whatever its result.
void spend_charges(action_t* a)
{
  hunter_pet_t* pet = pet_of(a);
  hunter_t* o = pet->hunter();
  if (o->_buffs.cobra_strikes > 0 && --o->_buffs.cobra_strikes == 0)
    expiration_t::end_early(o->_expirations.cobra_strikes);
  if (pet->_buffs.kill_command > 0 && --pet->_buffs.kill_command == 0)
    pet->aura_loss("Kill Command");
  trigger_owls_focus(a);
}

// Invigoration: a crit of a special attack or a spell may return 1% of
// the owner's mana.
void trigger_invigoration(action_t* a)
{
  hunter_t* o = pet_of(a)->hunter();
  int rank = o->talents.invigoration;
  if (rank > 0 && o->rng_invigoration->roll(0.5 * rank))
    o->resource_gain(RESOURCE_MANA, 0.01 * o->resource_max[RESOURCE_MANA], o->gains_invigoration);
}

// Feeding Frenzy's bonus against a target below 35% of its health.
double feeding_frenzy(const hunter_pet_t* pet, const target_t* t)
{
  if (pet->talents.feeding_frenzy > 0 && t->health_percentage() < 35)
    return 1.0 + 0.06 * pet->talents.feeding_frenzy;
  return 1.0;
}

// A pet ability's cooldown, shortened by the owner's Longevity.
double pet_cooldown(const hunter_pet_t* pet, double base)
{
  return base * reduced(0.1 * pet->hunter()->talents.longevity);
}

const char* const rabid_power_names[] = { "Rabid(1)", "Rabid(2)", "Rabid(3)", "Rabid(4)",
                                          "Rabid(5)" };

// What every pet attack shares: the owner's and the pet's talents when it is
// built, the buffs before each attack, the procs after it.
struct hunter_pet_attack_t : public attack_t
{
  hunter_pet_attack_t(const std::string& n, hunter_pet_t* pet, int r, int s, bool sp)
    : attack_t(n, pet, r, s, TREE_BEAST_MASTERY, sp)
  {
    const hunter_t::talents_t& o = pet->hunter()->talents;
    const hunter_pet_t::talents_t& t = pet->talents;
    may_crit = true;
    direct_power_mod = 1.0 / 14;
    base_hit += 0.01 * o.focused_aim;
    base_multiplier *= 1.05 * 1.25 * (1.0 + 0.03 * t.spiked_collar) *
                       (1.0 + 0.03 * t.shark_attack) * (1.0 + 0.03 * o.unleashed_fury) *
                       (1.0 + 0.04 * o.kindred_spirits);
  }

  hunter_pet_t* pet() const { return pet_of(this); }

  double cost() const override
  {
    if (pet_of(this)->_buffs.owls_focus)
      return 0;
    return attack_t::cost();
  }

  // Frenzy makes only timed swings faster; instant attacks stay instant.
  double execute_time() const override
  {
    double t = attack_t::execute_time();
    if (t == 0)
      return 0;
    const hunter_pet_t* p = pet_of(this);
    if (p->hunter()->talents.frenzy > 0)
    {
      sample(p->uptimes_frenzy, p->_buffs.frenzy != 0);
      if (p->_buffs.frenzy)
        t /= 1.3;
    }
    return t;
  }

  void player_buff() override
  {
    attack_t::player_buff();
    hunter_pet_t* p = pet();
    if (p->_buffs.bestial_wrath)
      player_multiplier *= 1.5;
    if (p->_buffs.savage_rend)
      player_multiplier *= 1.1;
    sample(p->uptimes_savage_rend, p->_buffs.savage_rend != 0);
    // factors of exactly one are skipped
    if (p->_buffs.monstrous_bite)
      player_multiplier *= 1.0 + 0.03 * p->_buffs.monstrous_bite;
    sample(p->uptimes_monstrous_bite, p->_buffs.monstrous_bite == 3);
    if (p->talents.feeding_frenzy > 0)
      player_multiplier *= feeding_frenzy(p, sim->target);
    if (special)
    {
      hunter_t* o = p->hunter();
      if (o->_buffs.cobra_strikes > 0)
        player_crit += 1.0;
      if (p->_buffs.kill_command > 0)
      {
        player_multiplier *= 1.0 + 0.2 * p->_buffs.kill_command;
        player_crit += 0.1 * o->talents.focused_fire;
      }
    }
  }

  void consume_resource() override
  {
    attack_t::consume_resource();
    if (base_cost > 0 && special)
      spend_owls_focus(this);
  }

  void execute() override
  {
    attack_t::execute();
    hunter_pet_t* p = pet();
    if (result_is_hit())
    {
      if (p->talents.rabid > 0 && p->_buffs.rabid && p->_buffs.rabid_power_stack < 5 &&
          p->hunter()->rng_rabid_power->roll(0.5))
      {
        p->_buffs.rabid_power_stack++;
        p->aura_gain(rabid_power_names[p->_buffs.rabid_power_stack - 1]);
      }
      if (result == RESULT_CRIT)
      {
        trigger_ferocious_inspiration(this);
        trigger_frenzy(this);
        if (special)
          trigger_invigoration(this);
      }
    }
    else if (result == RESULT_DODGE && p->talents.wolverine_bite > 0)
    {
      p->_buffs.wolverine_bite = 1;
    }
    if (special)
      spend_charges(this);
  }
};

// What every pet spell shares: paid in focus, a share of the owner's attack
// power as spell power, the charges and procs of special attacks.
struct hunter_pet_spell_t : public spell_t
{
  hunter_pet_spell_t(const std::string& n, hunter_pet_t* pet, int s)
    : spell_t(n, pet, RESOURCE_FOCUS, s, TREE_NONE)
  {
    base_multiplier *= 1.05 * (1.0 + 0.03 * pet->talents.spiked_collar);
    base_hit += 0.01 * pet->hunter()->talents.focused_aim;
  }

  hunter_pet_t* pet() const { return pet_of(this); }

  double cost() const override
  {
    if (pet_of(this)->_buffs.owls_focus)
      return 0;
    return spell_t::cost();
  }

  void player_buff() override
  {
    spell_t::player_buff();
    hunter_pet_t* p = pet();
    hunter_t* o = p->hunter();
    player_spell_power += o->composite_attack_power() / 8;
    if (p->_buffs.bestial_wrath)
      player_multiplier *= 1.5;
    if (o->_buffs.cobra_strikes > 0)
      player_crit += 1.0;
    if (p->_buffs.kill_command > 0)
    {
      player_multiplier *= 1.0 + 0.2 * p->_buffs.kill_command;
      player_crit += 0.1 * o->talents.focused_fire;
    }
    player_multiplier *= feeding_frenzy(p, sim->target);
  }

  void consume_resource() override
  {
    spell_t::consume_resource();
    if (base_cost > 0)
      spend_owls_focus(this);
  }

  void execute() override
  {
    spell_t::execute();
    if (result == RESULT_CRIT)
      trigger_invigoration(this);
    spend_charges(this);
  }

  // The buffs of the pet spells that deal nothing: no roll, no damage.
  void start_cooldown_and_log()
  {
    log_performs();
    consume_resource();
    update_ready();
  }
};

// The pet's repeating white swing of its claws.
struct pet_melee_t : public hunter_pet_attack_t
{
  explicit pet_melee_t(hunter_pet_t* pet)
    : hunter_pet_attack_t("melee", pet, RESOURCE_NONE, SCHOOL_PHYSICAL, false)
  {
    init_white_swing(this, &pet->main_hand_weapon);
    direct_power_mod = 0;
    int cobra_reflexes = pet->talents.cobra_reflexes;
    if (cobra_reflexes > 0)
    {
      base_execute_time /= 1.0 + 0.15 * cobra_reflexes;
      base_multiplier *= reduced(0.075 * cobra_reflexes);
    }
    hunter_t* o = pet->hunter();
    base_execute_time /= 1.0 + 0.04 * o->talents.serpents_swiftness;
    if (o->set_bonus.tier7_2pc())
      base_multiplier *= 1.05;
  }
};

// Starts the swing whenever it has nothing pending; costs the pet no time.
struct pet_auto_attack_t : public hunter_pet_attack_t
{
  pet_auto_attack_t(hunter_pet_t* pet, const std::string& options_str)
    : hunter_pet_attack_t("auto_attack", pet, RESOURCE_NONE, SCHOOL_PHYSICAL, false)
  {
    parse_options(nullptr, options_str);
    trigger_gcd = 0;
    if (!pet->melee)
      pet->melee = new pet_melee_t(pet);
  }

  bool ready() override { return !pet()->melee->execute_event; }
  void execute() override { pet()->melee->schedule_execute(); }
};

// The pet's basic attacks, which differ only in name.
struct focus_dump_t : public hunter_pet_attack_t
{
  focus_dump_t(hunter_pet_t* pet, const std::string& n, const std::string& options_str)
    : hunter_pet_attack_t(n, pet, RESOURCE_FOCUS, SCHOOL_PHYSICAL, true)
  {
    parse_options(nullptr, options_str);
    base_dd_min = base_dd_max = 143;
    base_cost = 25;
  }
};

// A physical strike, then bleed ticks.  The ticks start inside the strike's
// execution, so the school turns to bleed before they are scheduled and the
// target counts the bleed from its first tick to its last.
struct pet_bleed_attack_t : public hunter_pet_attack_t
{
  pet_bleed_attack_t(hunter_pet_t* pet, const std::string& n, double direct, double tick, int ticks,
                     double tick_time, double cd, const std::string& options_str)
    : hunter_pet_attack_t(n, pet, RESOURCE_FOCUS, SCHOOL_PHYSICAL, true)
  {
    parse_options(nullptr, options_str);
    base_dd_min = base_dd_max = direct;
    base_td_init = tick;
    num_ticks = ticks;
    base_tick_time = tick_time;
    tick_power_mod = 0.0175;
    base_cost = 20;
    cooldown = pet_cooldown(pet, cd);
  }

  void schedule_tick() override
  {
    school = SCHOOL_BLEED;
    hunter_pet_attack_t::schedule_tick();
  }
  void execute() override
  {
    school = SCHOOL_PHYSICAL;
    hunter_pet_attack_t::execute();
    school = SCHOOL_BLEED;
  }
};

struct rake_t : public pet_bleed_attack_t
{
  rake_t(hunter_pet_t* pet, const std::string& options_str)
    : pet_bleed_attack_t(pet, "rake", 57, 21, 3, 3, 10, options_str)
  {
    id = 59886;
  }
};

const effect_t savage_rend_effect = { "Savage Rend Expiration", 30, [](expiration_t& e) {
                                       hunter_pet_t* pet = static_cast<hunter_pet_t*>(e.player);
                                       pet->aura_loss("Savage Rend");
                                       pet->_buffs.savage_rend = 0;
                                     } };

// Its critical strike gives the pet 10% more damage for 30 s.
struct savage_rend_t : public pet_bleed_attack_t
{
  savage_rend_t(hunter_pet_t* pet, const std::string& options_str)
    : pet_bleed_attack_t(pet, "savage_rend", 71, 24, 3, 5, 60, options_str)
  {
  }

  void execute() override
  {
    pet_bleed_attack_t::execute();
    if (result != RESULT_CRIT)
      return;
    hunter_pet_t* p = pet();
    if (savage_rend_effect.refresh(p->_expirations.savage_rend))
      return;
    p->aura_gain("Savage Rend");
    p->_buffs.savage_rend = 1;
    savage_rend_effect.post(sim, p, p->_expirations.savage_rend);
  }
};

const effect_t monstrous_bite_effect = { "Monstrous Bite Expiration", 12, [](expiration_t& e) {
                                          hunter_pet_t* pet = static_cast<hunter_pet_t*>(e.player);
                                          pet->aura_loss("Monstrous Bite");
                                          pet->_buffs.monstrous_bite = 0;
                                        } };

// Each bite, landed or not, adds a stack of 3% damage, up to three.
struct monstrous_bite_t : public hunter_pet_attack_t
{
  monstrous_bite_t(hunter_pet_t* pet, const std::string& options_str)
    : hunter_pet_attack_t("monstrous_bite", pet, RESOURCE_FOCUS, SCHOOL_PHYSICAL, true)
  {
    parse_options(nullptr, options_str);
    base_dd_min = base_dd_max = 107;
    base_cost = 20;
    cooldown = pet_cooldown(pet, 10);
  }

  void execute() override
  {
    hunter_pet_attack_t::execute();
    hunter_pet_t* p = pet();
    p->_buffs.monstrous_bite = std::min(3, p->_buffs.monstrous_bite + 1);
    if (monstrous_bite_effect.refresh(p->_expirations.monstrous_bite))
      return;
    p->aura_gain("Monstrous Bite");
    monstrous_bite_effect.post(sim, p, p->_expirations.monstrous_bite);
  }
};

// Ready only after an attack of the pet was dodged; never dodged itself.
struct wolverine_bite_t : public hunter_pet_attack_t
{
  wolverine_bite_t(hunter_pet_t* pet, const std::string& options_str)
    : hunter_pet_attack_t("wolverine_bite", pet, RESOURCE_FOCUS, SCHOOL_PHYSICAL, true)
  {
    parse_options(nullptr, options_str);
    base_dd_min = base_dd_max = 5.0 * pet->level;
    cooldown = pet_cooldown(pet, 10);
    may_dodge = may_parry = may_block = false;
  }

  bool ready() override { return pet()->_buffs.wolverine_bite && hunter_pet_attack_t::ready(); }
  void execute() override
  {
    pet()->_buffs.wolverine_bite = 0;
    hunter_pet_attack_t::execute();
  }
};

// A buff of the pet (and its owner) with no global cooldown.  Extra
// Longevity ranks can bring its cooldown to 0: then it waits for its buff
// to end.
struct pet_buff_spell_t : public hunter_pet_spell_t
{
  int hunter_pet_t::pet_buffs_t::*buff;

  pet_buff_spell_t(hunter_pet_t* pet, const std::string& n, double cd, double cost,
                   int hunter_pet_t::pet_buffs_t::*buff, const std::string& options_str)
    : hunter_pet_spell_t(n, pet, SCHOOL_PHYSICAL), buff(buff)
  {
    parse_options(nullptr, options_str);
    harmful = false;
    trigger_gcd = 0;
    base_cost = cost;
    cooldown = pet_cooldown(pet, cd);
  }

  bool ready() override
  {
    return ready_and<hunter_pet_spell_t>(zero_cooldown_gate(!(pet()->_buffs.*buff)));
  }
};

// Ten percent attack power for the pet and its owner for 20 s.
struct call_of_the_wild_t : public pet_buff_spell_t
{
  call_of_the_wild_t(hunter_pet_t* pet, const std::string& options_str)
    : pet_buff_spell_t(pet, "call_of_the_wild", 300, 0,
                       &hunter_pet_t::pet_buffs_t::call_of_the_wild, options_str)
  {
  }

  void execute() override
  {
    start_cooldown_and_log();
    hunter_pet_t* p = pet();
    hunter_t* o = p->hunter();
    p->aura_gain("Call of the Wild");
    o->aura_gain("Call of the Wild");
    p->_buffs.call_of_the_wild = 1;
    o->_buffs.call_of_the_wild = 1;
    new (sim) expiration_t(sim, p, "Call of the Wild Expiration", 20, [](expiration_t& e) {
      hunter_pet_t* pet = static_cast<hunter_pet_t*>(e.player);
      hunter_t* owner = pet->hunter();
      pet->aura_loss("Call of the Wild");
      owner->aura_loss("Call of the Wild");
      pet->_buffs.call_of_the_wild = 0;
      owner->_buffs.call_of_the_wild = 0;
    });
  }
};

// Four attack power per level for the pet and its owner for 20 s.
struct furious_howl_t : public pet_buff_spell_t
{
  furious_howl_t(hunter_pet_t* pet, const std::string& options_str)
    : pet_buff_spell_t(pet, "furious_howl", 40, 20, &hunter_pet_t::pet_buffs_t::furious_howl,
                       options_str)
  {
  }

  void execute() override
  {
    start_cooldown_and_log();
    hunter_pet_t* p = pet();
    hunter_t* o = p->hunter();
    p->aura_gain("Furious Howl");
    o->aura_gain("Furious Howl");
    p->_buffs.furious_howl = 4 * p->level;
    o->_buffs.furious_howl = 4 * p->level;
    new (sim) expiration_t(sim, p, "Furious Howl Expiration", 20, [](expiration_t& e) {
      hunter_pet_t* pet = static_cast<hunter_pet_t*>(e.player);
      hunter_t* owner = pet->hunter();
      pet->aura_loss("Furious Howl");
      owner->aura_loss("Furious Howl");
      pet->_buffs.furious_howl = 0;
      owner->_buffs.furious_howl = 0;
    });
  }
};

// For 20 s the pet's hits may stack Rabid Power, 5% attack power each.
struct rabid_t : public pet_buff_spell_t
{
  rabid_t(hunter_pet_t* pet, const std::string& options_str)
    : pet_buff_spell_t(pet, "rabid", 45, 0, &hunter_pet_t::pet_buffs_t::rabid, options_str)
  {
  }

  void execute() override
  {
    start_cooldown_and_log();
    hunter_pet_t* p = pet();
    p->aura_gain("Rabid");
    p->_buffs.rabid = 1;
    new (sim) expiration_t(sim, p, "Rabid Expiration", 20, [](expiration_t& e) {
      hunter_pet_t* pet = static_cast<hunter_pet_t*>(e.player);
      pet->aura_loss("Rabid");
      pet->_buffs.rabid = 0;
      pet->_buffs.rabid_power_stack = 0;
    });
  }
};

// The breaths: nature damage with three sevenths of the pet's spell power.
struct pet_breath_t : public hunter_pet_spell_t
{
  pet_breath_t(hunter_pet_t* pet, const std::string& n, double dmg, const std::string& options_str)
    : hunter_pet_spell_t(n, pet, SCHOOL_NATURE)
  {
    parse_options(nullptr, options_str);
    base_dd_min = base_dd_max = dmg;
    direct_power_mod = 3.0 / 7;
    base_cost = 20;
    cooldown = pet_cooldown(pet, 10);
  }
};

// Three ticks of a tenth of the owner's mana, while the owner is at half
// its mana or below.
struct roar_of_recovery_t : public hunter_pet_spell_t
{
  roar_of_recovery_t(hunter_pet_t* pet, const std::string& options_str)
    : hunter_pet_spell_t("roar_of_recovery", pet, SCHOOL_PHYSICAL)
  {
    parse_options(nullptr, options_str);
    trigger_gcd = 0;
    num_ticks = 3;
    base_tick_time = 3;
    cooldown = pet_cooldown(pet, 360);
  }

  bool ready() override
  {
    hunter_t* o = pet()->hunter();
    if (o->resource_current[RESOURCE_MANA] > 0.5 * o->resource_max[RESOURCE_MANA])
      return false;
    return hunter_pet_spell_t::ready();
  }

  void tick() override
  {
    if (sim->debug)
      log_t::output(sim, "%s ticks (%d of %d)", name(), current_tick, num_ticks);
    hunter_t* o = pet()->hunter();
    o->resource_gain(RESOURCE_MANA, 0.1 * o->resource_max[RESOURCE_MANA],
                     o->gains_roar_of_recovery);
  }
};

// ---------------------------------------------------------------------------
// The procs of the pet's hits
// ---------------------------------------------------------------------------

const effect_t frenzy_effect = { "Frenzy Expiration", 8, [](expiration_t& e) {
                                  hunter_pet_t* pet = static_cast<hunter_pet_t*>(e.player);
                                  pet->aura_loss("Frenzy");
                                  pet->_buffs.frenzy = 0;
                                } };

const effect_t owls_focus_effect = { "Owls Focus Expiration", 8, [](expiration_t& e) {
                                      hunter_pet_t* pet = static_cast<hunter_pet_t*>(e.player);
                                      pet->aura_loss("Owls Focus");
                                      pet->_buffs.owls_focus = 0;
                                    } };

void trigger_frenzy(action_t* a)
{
  hunter_pet_t* p = pet_of(a);
  hunter_t* o = p->hunter();
  int rank = o->talents.frenzy;
  if (rank <= 0 || !o->rng_frenzy->roll(0.2 * rank))
    return;
  if (frenzy_effect.refresh(p->_expirations.frenzy))
    return;
  p->aura_gain("Frenzy");
  p->_buffs.frenzy = 1;
  frenzy_effect.post(a->sim, p, p->_expirations.frenzy);
}

void trigger_owls_focus(action_t* a)
{
  hunter_pet_t* p = pet_of(a);
  int rank = p->talents.owls_focus;
  if (rank <= 0 || !p->hunter()->rng_owls_focus->roll(0.15 * rank))
    return;
  if (owls_focus_effect.refresh(p->_expirations.owls_focus))
    return;
  p->aura_gain("Owls Focus");
  p->_buffs.owls_focus = 1;
  owls_focus_effect.post(a->sim, p, p->_expirations.owls_focus);
}

// Three percent more damage for every awake player for 10 s.  Where the
// raid switch gives it for the whole fight, its end takes nothing away.
void trigger_ferocious_inspiration(action_t* a)
{
  hunter_t* o = pet_of(a)->hunter();
  if (o->talents.ferocious_inspiration <= 0)
    return;
  static const raid_flag_buff_t inspiration = { "Ferocious Inspiration",
                                                "Ferocious Inspiration Expiration", 10,
                                                &player_t::buffs_t::ferocious_inspiration,
                                                &sim_t::expirations_t::ferocious_inspiration };
  inspiration.trigger(a->sim);
}

// ---------------------------------------------------------------------------
// The pet's action table
// ---------------------------------------------------------------------------

typedef hunter_pet_t::talents_t PT;

struct pet_action_row_t
{
  const char* keyword;
  int family;       // the family the ability needs, or 0
  int PT::*talent;  // the pet talent it needs, or null
  const char* talent_name;
  action_t* (*create)(hunter_pet_t* pet, const std::string& options);
};

template <typename A>
action_t* make_pet_action(hunter_pet_t* pet, const std::string& options)
{
  return new A(pet, options);
}

const pet_action_row_t pet_actions[] = {
  { "auto_attack", 0, nullptr, nullptr, make_pet_action<pet_auto_attack_t> },
  { "bite", 0, nullptr, nullptr,
    [](hunter_pet_t* p, const std::string& o) -> action_t* {
      return new focus_dump_t(p, "bite", o);
    } },
  { "claw", 0, nullptr, nullptr,
    [](hunter_pet_t* p, const std::string& o) -> action_t* {
      return new focus_dump_t(p, "claw", o);
    } },
  { "smack", 0, nullptr, nullptr,
    [](hunter_pet_t* p, const std::string& o) -> action_t* {
      return new focus_dump_t(p, "smack", o);
    } },
  { "call_of_the_wild", 0, &PT::call_of_the_wild, "call_of_the_wild",
    make_pet_action<call_of_the_wild_t> },
  { "froststorm_breath", PET_CHIMERA, nullptr, nullptr,
    [](hunter_pet_t* p, const std::string& o) -> action_t* {
      return new pet_breath_t(p, "froststorm_breath", 150, o);
    } },
  { "furious_howl", PET_WOLF, nullptr, nullptr, make_pet_action<furious_howl_t> },
  { "lightning_breath", PET_WIND_SERPENT, nullptr, nullptr,
    [](hunter_pet_t* p, const std::string& o) -> action_t* {
      return new pet_breath_t(p, "lightning_breath", 100, o);
    } },
  { "monstrous_bite", PET_DEVILSAUR, nullptr, nullptr, make_pet_action<monstrous_bite_t> },
  { "rabid", 0, &PT::rabid, "rabid", make_pet_action<rabid_t> },
  { "rake", PET_CAT, nullptr, nullptr, make_pet_action<rake_t> },
  { "roar_of_recovery", 0, &PT::roar_of_recovery, "roar_of_recovery",
    make_pet_action<roar_of_recovery_t> },
  { "savage_rend", PET_RAPTOR, nullptr, nullptr, make_pet_action<savage_rend_t> },
  { "wolverine_bite", 0, &PT::wolverine_bite, "wolverine_bite", make_pet_action<wolverine_bite_t> },
};

const char* family_name(int type)
{
  for (const pet_family_t& f : pet_families)
    if (f.type == type)
      return f.keyword;
  return "unknown";
}
}  // namespace

// The pet's abilities by keyword, then the generic actions.  An ability of
// another family, or a talent ability without its talent, ends the run.
action_t* hunter_pet_t::create_action(const std::string& action_name,
                                      const std::string& options_str)
{
  for (const pet_action_row_t& row : pet_actions)
  {
    if (action_name != row.keyword)
      continue;
    if (row.family && row.family != pet_type)
      quit_run("quillbex: Pet %s cannot use the %s action: only a %s has it.\n", name(),
               row.keyword, family_name(row.family));
    if (row.talent && talents.*row.talent <= 0)
      quit_missing_talent(this, row.keyword, row.talent_name);
    return row.create(this, options_str);
  }
  return pet_t::create_action(action_name, options_str);
}

// Every row, each with the family and the pet talent it needs.
void hunter_pet_t::list_names(name_list_t& names)
{
  for (const pet_action_row_t& row : pet_actions)
    names.actions.push_back(
      factory_keyword_t { row.keyword, row.talent ? &(talents.*row.talent) : nullptr,
                          row.talent_name, 0, row.family ? family_name(row.family) : nullptr });
  pet_t::list_names(names);
}

// ---------------------------------------------------------------------------
// The hunter's action table
// ---------------------------------------------------------------------------

namespace
{
typedef action_row_t<hunter_t, hunter_t::talents_t> hunter_action_row_t;

// Compared in this order; the first match wins.
const hunter_action_row_t hunter_actions[] = {
  { "auto_shot", nullptr, nullptr, make_plain_action<auto_shot_t> },
  { "aimed_shot", &T::aimed_shot, "aimed_shot", make_action<aimed_shot_t> },
  { "arcane_shot", nullptr, nullptr, make_action<arcane_shot_t> },
  { "aspect", nullptr, nullptr, make_action<aspect_t> },
  { "bestial_wrath", &T::bestial_wrath, "bestial_wrath", make_plain_action<bestial_wrath_t> },
  { "black_arrow", &T::black_arrow, "black_arrow", make_plain_action<black_arrow_t> },
  { "chimera_shot", &T::chimera_shot, "chimera_shot", make_action<chimera_shot_t> },
  { "explosive_shot", &T::explosive_shot, "explosive_shot", make_action<explosive_shot_t> },
  { "hunters_mark", nullptr, nullptr, make_plain_action<hunters_mark_t> },
  { "kill_command", nullptr, nullptr, make_action<kill_command_t> },
  { "kill_shot", nullptr, nullptr, make_action<kill_shot_t> },
  { "multi_shot", nullptr, nullptr, make_action<multi_shot_t> },
  { "rapid_fire", nullptr, nullptr, make_action<rapid_fire_t> },
  { "readiness", &T::readiness, "readiness", make_action<readiness_t> },
  { "scatter_shot", &T::scatter_shot, "scatter_shot", make_plain_action<scatter_shot_t> },
  { "serpent_sting", nullptr, nullptr, make_action<serpent_sting_t> },
  { "silencing_shot", &T::silencing_shot, "silencing_shot", make_plain_action<silencing_shot_t> },
  { "steady_shot", nullptr, nullptr, make_plain_action<steady_shot_t> },
  { "summon_pet", nullptr, nullptr, make_action<summon_pet_t> },
  { "trueshot_aura", &T::trueshot_aura, "trueshot_aura", make_plain_action<trueshot_aura_t> },
};
}  // namespace

// The names for the reference: the class's action and glyph tables, its pets.
void hunter_t::list_names(name_list_t& names)
{
  list_action_rows(names, talents, hunter_actions);
  list_glyph_rows(names, glyph_names);
  // the families create_pet builds, rather than the pets built so far
  for (const option_name_t& family : summon_names())
    if (*family.name)
      names.pets.push_back(family.name);
}

// The hunter's own actions by keyword, then the player's generic actions
// and the consumables.  A talent action without its talent ends the run
// before anything is built.
action_t* hunter_t::create_action(const std::string& action_name, const std::string& options_str)
{
  if (const hunter_action_row_t* row = find_action_row(this, talents, hunter_actions, action_name))
    return row->create(this, options_str);
  return player_t::create_action(action_name, options_str);
}

// The pet of that family: the one the hunter has, else a new one.  Null for
// a name that is no family; a family the module cannot build ends the run
// before anything is built.
pet_t* hunter_t::create_pet(const std::string& pet_name)
{
  if (pet_t* pet = find_pet(pet_name))
    return pet;
  for (const pet_family_t& family : pet_families)
  {
    if (pet_name != family.keyword)
      continue;
    if (!buildable_pet(family.type))
      quit_run("quillbex: Pet %s is not yet supported.\n", pet_name.c_str());
    return new hunter_pet_t(sim, this, pet_name, family.type);
  }
  return nullptr;
}

// Builds a hunter; its pets come later, from "pet" keywords or, without
// them, at the end of its initialisation.
player_t* player_t::create_hunter(sim_t* sim, const std::string& name)
{
  return new hunter_t(sim, name);
}

// The player as its hunter; only code that knows it is one asks.
hunter_t* player_t::cast_hunter()
{
  assert(type == HUNTER);
  return static_cast<hunter_t*>(this);
}
