// The warrior: its class state, options, talents and glyphs, the default
// action lists and the rage rules of the player; the attack and spell bases
// with the talent procs any attack can cause; the white swings with the
// heroic strike queue; the weapon attacks; the stances and rage cooldowns.
//
// Rage comes from the damage the warrior deals and takes and from its
// cooldowns, and every ability spends it.  The warrior keeps its buffs as
// plain fields (`_buffs`, 0 while down) with the pending events that end
// them (`_expirations`).  Abilities fold their talent, glyph and set-bonus
// terms into their fields once, when they are built; what depends on the
// moment is applied in their player_buff, execute, tick or ready.
#include "quillbex.hpp"

#include <algorithm>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

// Single bits, so that an action's mask of stances tests against the stance
// in force with a bitwise and.
enum stance_type
{
  STANCE_NONE = 0,
  STANCE_BATTLE = 1,
  STANCE_BERSERKER = 2,
  STANCE_DEFENSIVE = 4,
  STANCE_ALL = 7
};

// Built only by player_t::create_warrior; code outside this file sees a
// player_t and reaches the class through player_t::cast_warrior.
struct warrior_t : public player_t
{
  action_t* active_deep_wounds = nullptr;    // built on the first crit that bleeds, kept
  action_t* active_heroic_strike = nullptr;  // the strike queued on the next main-hand swing
  // the strength multiplier reads it, so kept composites see its changes
  stat_input_t<int> active_stance = STANCE_BATTLE;
  // The stance action that made the last switch: the choice right after it
  // must not switch back at the same moment.
  action_t* last_stance_switch = nullptr;

  struct warrior_buffs_t
  {
    int bloodrage;           // rage ticks still to come
    double bloodsurge;       // when it was gained; 0 while down
    double death_wish;       // damage fraction while up
    int flurry;              // charges, 0 to 3
    double overpower;        // clock time until which overpower may be used
    int recklessness;        // charges
    double sudden_death;     // clock time until which it is up
    double sword_and_board;  // when it was gained; 0 while down
    double titans_grip;      // damage fraction of a dual-wielded two-hander; kept all run
    double wrecking_crew;    // damage fraction while up
  } _buffs = {};

  struct warrior_cooldowns_t
  {
    double taste_for_blood, sword_specialization;  // clock times before which they cannot proc
  } _cooldowns = {};

  struct warrior_expirations_t
  {
    event_t *blood_frenzy, *bloodsurge, *death_wish, *recklessness, *trauma, *wrecking_crew,
      *sword_and_board;
  } _expirations = {};

  gain_t *gains_anger_management = nullptr, *gains_avoided_attacks = nullptr,
         *gains_bloodrage = nullptr, *gains_berserker_rage = nullptr,
         *gains_glyph_of_heroic_strike = nullptr, *gains_incoming_damage = nullptr,
         *gains_mh_attack = nullptr, *gains_oh_attack = nullptr, *gains_sudden_death = nullptr,
         *gains_sword_and_board = nullptr, *gains_unbridled_wrath = nullptr;
  proc_t *procs_bloodsurge = nullptr, *procs_glyph_of_overpower = nullptr,
         *procs_sudden_death = nullptr, *procs_sword_and_board = nullptr,
         *procs_sword_specialization = nullptr, *procs_taste_for_blood = nullptr;
  uptime_t *uptimes_flurry = nullptr, *uptimes_heroic_strike = nullptr, *uptimes_rage_cap = nullptr;
  rng_t *rng_bloodsurge = nullptr, *rng_sudden_death = nullptr, *rng_sword_and_board = nullptr,
        *rng_sword_specialization = nullptr, *rng_taste_for_blood = nullptr,
        *rng_unbridled_wrath = nullptr;

  // The two white swings, built by "auto_attack"; the off hand's only with a
  // weapon there.  Kept for the whole run.
  action_t* main_hand_attack = nullptr;
  action_t* off_hand_attack = nullptr;

  struct talents_t
  {
    int armored_to_the_teeth, anger_management, bladestorm, blood_frenzy, bloodsurge, bloodthirst,
      booming_voice, commanding_presence, concussion_blow, critical_block, cruelty, death_wish,
      deep_wounds, devastate, dual_wield_specialization, endless_rage, flurry, focused_rage,
      gag_order, impale, improved_berserker_rage, improved_berserker_stance, improved_bloodrage,
      improved_defensive_stance, improved_execute, improved_heroic_strike, improved_mortal_strike,
      improved_overpower, improved_rend, improved_slam, improved_revenge, improved_thunderclap,
      improved_whirlwind, incite, intensify_rage, mace_specialization, mortal_strike,
      onhanded_weapon_specialization, poleaxe_specialization, precision, puncture, rampage,
      shield_mastery, shockwave, strength_of_arms, sudden_death, sword_and_board,
      sword_specialization, taste_for_blood, titans_grip, toughness, trauma,
      twohanded_weapon_specialization, unbridled_wrath, unending_fury, unrelenting_assault,
      vitality, weapon_mastery, wrecking_crew;
  } talents = {};

  struct glyphs_t
  {
    int bladestorm, execution, heroic_strike, mortal_strike, overpower, rending, whirlwind;
    int blocking;  // set only by its own option
  } glyphs = {};

  // Talent-string digits at the 26 tree positions the warrior has no talent
  // for land here, so every position has a field and none of them acts.
  int unmodelled_ranks[26] = {};

  warrior_t(sim_t* sim, const std::string& name) : player_t(sim, WARRIOR, name)
  {
    // armored_to_the_teeth reads the armour of the last snapshot
    armor_snapshots = true;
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
  double composite_attack_power() const override;
  double composite_armor() const override;
  double composite_attribute_multiplier(int attr) const override;
  void interrupt() override;
  void regen(double periodicity) override;
  double resource_loss(int resource, double amount, action_t* action = nullptr) override;
  int primary_resource() const override { return RESOURCE_RAGE; }
  int primary_role() const override { return 1; }  // attack
  int primary_tree() const override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& arms, std::vector<int*>& fury,
                        std::vector<int*>& protection) override;
  std::vector<option_t>& get_options() override;
  bool save(FILE* file) override;
  action_t* create_action(const std::string& name, const std::string& options) override;
  void list_names(name_list_t& names) override;
};

static_assert(sizeof(warrior_t::talents_t) == 59 * sizeof(int), "the warrior has 59 talents");
static_assert(sizeof(warrior_t::glyphs_t) == 8 * sizeof(int), "the warrior has 8 glyphs");

namespace
{
typedef warrior_t::talents_t T;
typedef int warrior_t::talents_t::*talent_field_t;

// The rage that 7.5 points of damage are worth at a level: what one white
// hit converts into rage, and what damage taken does.
double rage_conversion(int level)
{
  if (level == 80)
    return 453.3;
  return 0.0091107836 * level * level + 3.225598133 * level + 4.2652911;
}

// Damage taken is converted at the level-80 rate whatever the level.
constexpr double INCOMING_RAGE_CONVERSION = 453.3;
}  // namespace

// ---------------------------------------------------------------------------
// Options, talents and glyphs
// ---------------------------------------------------------------------------

namespace
{
typedef named_field_t<warrior_t::talents_t> talent_option_t;

// Every talent, by its option name; "onhanded" is spelled without an "e".
const talent_option_t talent_options[] = {
  { "armored_to_the_teeth", &T::armored_to_the_teeth },
  { "anger_management", &T::anger_management },
  { "bladestorm", &T::bladestorm },
  { "blood_frenzy", &T::blood_frenzy },
  { "bloodsurge", &T::bloodsurge },
  { "bloodthirst", &T::bloodthirst },
  { "booming_voice", &T::booming_voice },
  { "commanding_presence", &T::commanding_presence },
  { "concussion_blow", &T::concussion_blow },
  { "critical_block", &T::critical_block },
  { "cruelty", &T::cruelty },
  { "death_wish", &T::death_wish },
  { "deep_wounds", &T::deep_wounds },
  { "devastate", &T::devastate },
  { "dual_wield_specialization", &T::dual_wield_specialization },
  { "endless_rage", &T::endless_rage },
  { "flurry", &T::flurry },
  { "focused_rage", &T::focused_rage },
  { "gag_order", &T::gag_order },
  { "impale", &T::impale },
  { "improved_berserker_rage", &T::improved_berserker_rage },
  { "improved_berserker_stance", &T::improved_berserker_stance },
  { "improved_bloodrage", &T::improved_bloodrage },
  { "improved_defensive_stance", &T::improved_defensive_stance },
  { "improved_execute", &T::improved_execute },
  { "improved_heroic_strike", &T::improved_heroic_strike },
  { "improved_mortal_strike", &T::improved_mortal_strike },
  { "improved_overpower", &T::improved_overpower },
  { "improved_rend", &T::improved_rend },
  { "improved_revenge", &T::improved_revenge },
  { "improved_slam", &T::improved_slam },
  { "improved_thunderclap", &T::improved_thunderclap },
  { "improved_whirlwind", &T::improved_whirlwind },
  { "incite", &T::incite },
  { "intensify_rage", &T::intensify_rage },
  { "mace_specialization", &T::mace_specialization },
  { "mortal_strike", &T::mortal_strike },
  { "onhanded_weapon_specialization", &T::onhanded_weapon_specialization },
  { "poleaxe_specialization", &T::poleaxe_specialization },
  { "precision", &T::precision },
  { "puncture", &T::puncture },
  { "rampage", &T::rampage },
  { "shield_mastery", &T::shield_mastery },
  { "shockwave", &T::shockwave },
  { "strength_of_arms", &T::strength_of_arms },
  { "sudden_death", &T::sudden_death },
  { "sword_and_board", &T::sword_and_board },
  { "sword_specialization", &T::sword_specialization },
  { "taste_for_blood", &T::taste_for_blood },
  { "titans_grip", &T::titans_grip },
  { "toughness", &T::toughness },
  { "trauma", &T::trauma },
  { "twohanded_weapon_specialization", &T::twohanded_weapon_specialization },
  { "unbridled_wrath", &T::unbridled_wrath },
  { "unending_fury", &T::unending_fury },
  { "unrelenting_assault", &T::unrelenting_assault },
  { "vitality", &T::vitality },
  { "weapon_mastery", &T::weapon_mastery },
  { "wrecking_crew", &T::wrecking_crew },
};
static_assert(sizeof talent_options / sizeof talent_options[0] == 59, "59 talent options");

// The talents by tree position, in talent-string order; null where the
// warrior has no talent.
const talent_field_t arms_tree[31] = {
  &T::improved_heroic_strike,
  nullptr,
  &T::improved_rend,
  nullptr,
  nullptr,
  nullptr,
  &T::improved_overpower,
  &T::anger_management,
  &T::impale,
  &T::deep_wounds,
  &T::twohanded_weapon_specialization,
  &T::taste_for_blood,
  &T::poleaxe_specialization,
  nullptr,
  &T::mace_specialization,
  &T::sword_specialization,
  &T::weapon_mastery,
  nullptr,
  &T::trauma,
  nullptr,
  &T::mortal_strike,
  &T::strength_of_arms,
  &T::improved_slam,
  nullptr,
  &T::improved_mortal_strike,
  &T::unrelenting_assault,
  &T::sudden_death,
  &T::endless_rage,
  &T::blood_frenzy,
  &T::wrecking_crew,
  &T::bladestorm,
};
const talent_field_t fury_tree[27] = {
  &T::armored_to_the_teeth,
  &T::booming_voice,
  &T::cruelty,
  nullptr,
  &T::unbridled_wrath,
  nullptr,
  nullptr,
  nullptr,
  &T::commanding_presence,
  &T::dual_wield_specialization,
  &T::improved_execute,
  nullptr,
  &T::precision,
  &T::death_wish,
  nullptr,
  &T::improved_berserker_rage,
  &T::flurry,
  &T::intensify_rage,
  &T::bloodthirst,
  &T::improved_whirlwind,
  nullptr,
  &T::improved_berserker_stance,
  nullptr,
  &T::rampage,
  &T::bloodsurge,
  &T::unending_fury,
  &T::titans_grip,
};
const talent_field_t protection_tree[27] = {
  &T::improved_bloodrage,
  nullptr,
  &T::improved_thunderclap,
  &T::incite,
  nullptr,
  nullptr,
  &T::improved_revenge,
  &T::shield_mastery,
  &T::toughness,
  nullptr,
  nullptr,
  &T::puncture,
  nullptr,
  &T::concussion_blow,
  &T::gag_order,
  &T::onhanded_weapon_specialization,
  &T::improved_defensive_stance,
  nullptr,
  &T::focused_rage,
  &T::vitality,
  nullptr,
  nullptr,
  &T::devastate,
  &T::critical_block,
  &T::sword_and_board,
  nullptr,
  &T::shockwave,
};

typedef named_field_t<warrior_t::glyphs_t> glyph_name_t;

typedef warrior_t::glyphs_t G;
const glyph_name_t glyph_names[] = {
  { "bladestorm", &G::bladestorm },       { "execution", &G::execution },
  { "heroic_strike", &G::heroic_strike }, { "mortal_strike", &G::mortal_strike },
  { "overpower", &G::overpower },         { "rending", &G::rending },
  { "whirlwind", &G::whirlwind },
};
}  // namespace

// The player's options, one talent row per talent, then the one glyph that
// is a switch of its own; built on the first call.
std::vector<option_t>& warrior_t::get_options()
{
  if (!options.empty())
    return options;
  player_t::get_options();
  add_field_options(options, OPTION_TALENT, talents, talent_options);
  options.push_back(option_t { "glyph_of_blocking", OPTION_SWITCH, &glyphs.blocking });
  return options;
}

// Hands the talent-string reader the rank field of every position of the
// arms, fury and protection trees (31, 27 and 27 positions).
bool warrior_t::get_talent_trees(std::vector<int*>& arms, std::vector<int*>& fury,
                                 std::vector<int*>& protection)
{
  talent_columns_t<talents_t> columns(talents, unmodelled_ranks);
  columns.add(arms, arms_tree);
  columns.add(fury, fury_tree);
  columns.add(protection, protection_tree);
  return true;
}

// Sets the flag of each glyph the "glyphs" text names ("," or "/" between
// names); a name the warrior has no glyph of is reported by the first
// simulation of the run and otherwise ignored.  The blocking glyph keeps
// what its own option gave it.
void warrior_t::init_glyphs()
{
  int blocking = glyphs.blocking;
  glyphs = {};
  glyphs.blocking = blocking;
  read_glyphs(this, glyphs, glyph_names);
}

// The common profile, then the blocking glyph, which no glyph text sets.
bool warrior_t::save(FILE* file)
{
  player_t::save(file);
  if (glyphs.blocking)
    fprintf(file, "glyph_of_blocking=1\n");
  return true;
}

// ---------------------------------------------------------------------------
// Base values, records and the iteration hooks
// ---------------------------------------------------------------------------

// Base values of a warrior at its level, written over the player's defaults.
void warrior_t::init_base()
{
  attribute_base[ATTR_STRENGTH] = 179;
  attribute_base[ATTR_AGILITY] = 108;
  attribute_base[ATTR_STAMINA] = 161;
  attribute_base[ATTR_INTELLECT] = 31;
  attribute_base[ATTR_SPIRIT] = 61;

  double vigour = 1.0 + 0.02 * (talents.strength_of_arms + talents.vitality);
  attribute_multiplier_initial[ATTR_STRENGTH] *= vigour;
  attribute_multiplier_initial[ATTR_STAMINA] *= vigour;
  for (int a : { ATTR_STRENGTH, ATTR_STAMINA })
    attribute_multiplier[a] = attribute_multiplier_initial[a];

  base_attack_power = 2 * level + 60;
  initial_attack_power_per_strength = attack_power_per_strength = 2.0;
  initial_attack_power_per_agility = attack_power_per_agility = 0.0;
  base_attack_crit = 0.031905;
  initial_attack_crit_per_agility = attack_crit_per_agility =
    rating_t::interpolate(level, 0, 0, 0.00015983096277377048);
  // two expertise (half a percent less dodge) per rank
  base_attack_expertise = 0.005 * (talents.vitality + talents.strength_of_arms);

  resource_base[RESOURCE_HEALTH] = 4579;
  resource_base[RESOURCE_RAGE] = 100;
  health_per_stamina = 10;
  base_gcd = 1.5;
}

void warrior_t::init_gains()
{
  player_t::init_gains();
  gains_anger_management = get_gain("anger_management");
  gains_avoided_attacks = get_gain("avoided_attacks");
  gains_bloodrage = get_gain("bloodrage");
  gains_berserker_rage = get_gain("berserker_rage");
  gains_glyph_of_heroic_strike = get_gain("glyph_of_heroic_strike");
  gains_incoming_damage = get_gain("incoming_damage");
  gains_mh_attack = get_gain("mh_attack");
  gains_oh_attack = get_gain("oh_attack");
  gains_sudden_death = get_gain("sudden_death");
  gains_sword_and_board = get_gain("sword_and_board");
  gains_unbridled_wrath = get_gain("unbridled_wrath");
}

void warrior_t::init_procs()
{
  player_t::init_procs();
  procs_bloodsurge = get_proc("bloodsurge");
  procs_glyph_of_overpower = get_proc("glyph_of_overpower");
  procs_sudden_death = get_proc("sudden_death");
  procs_sword_and_board = get_proc("sword_and_board");
  procs_sword_specialization = get_proc("sword_specialization");
  procs_taste_for_blood = get_proc("taste_for_blood");
}

void warrior_t::init_uptimes()
{
  player_t::init_uptimes();
  uptimes_flurry = get_uptime("flurry");
  uptimes_heroic_strike = get_uptime("heroic_strike");
  uptimes_rage_cap = get_uptime("rage_cap");
}

void warrior_t::init_rng()
{
  player_t::init_rng();
  rng_bloodsurge = get_rng("bloodsurge", RNG_KIND_DEFAULT);
  rng_sword_specialization = get_rng("sword_specialization", RNG_KIND_DEFAULT);
  rng_taste_for_blood = get_rng("taste_for_blood", RNG_KIND_DEFAULT);
  rng_unbridled_wrath = get_rng("unbridled_wrath", RNG_KIND_DEFAULT);
  rng_sudden_death = get_rng("sudden_death", RNG_KIND_DISTRIBUTED);
  rng_sword_and_board = get_rng("sword_and_board", RNG_KIND_DISTRIBUTED);
}

// Every fight starts in battle stance with nothing queued and no buff up.
// The swings, the deep wounds bleed and Titan's Grip's penalty (it belongs
// to the weapons) stay for the whole run.
void warrior_t::reset()
{
  player_t::reset();
  active_stance = STANCE_BATTLE;
  active_heroic_strike = nullptr;
  last_stance_switch = nullptr;
  double titans_grip = _buffs.titans_grip;
  _buffs = {};
  _buffs.titans_grip = titans_grip;
  _cooldowns = {};
  _expirations = {};
}

// The player's refill, then an empty rage bar: a warrior enters every fight
// with no rage.
void warrior_t::combat_begin()
{
  player_t::combat_begin();
  resource_current[RESOURCE_RAGE] = 0;
}

// Armored to the Teeth: a point of attack power per 180 points of armour and
// rank (per 108 from patch 3.2.0), from the last armour snapshot.
double warrior_t::composite_attack_power() const
{
  double ap = player_t::composite_attack_power();
  if (talents.armored_to_the_teeth)
    ap += composite_armor_snapshot() * talents.armored_to_the_teeth /
          (sim->patch_3_2_0 ? 108.0 : 180.0);
  return ap;
}

// Toughness raises armour by 2% per rank, but not the armour agility gives.
double warrior_t::composite_armor() const
{
  double a = player_t::composite_armor();
  double from_agility = agility() * armor_per_agility;
  return (a - from_agility) * (1.0 + 0.02 * talents.toughness) + from_agility;
}

// Improved Berserker Stance: 4% more strength per rank in berserker stance.
double warrior_t::composite_attribute_multiplier(int attr) const
{
  double m = player_t::composite_attribute_multiplier(attr);
  if (attr == ATTR_STRENGTH && active_stance == STANCE_BERSERKER)
    m *= 1.0 + 0.04 * talents.improved_berserker_stance;
  return m;
}

// Both swings stop with everything else until "auto_attack" starts them again.
void warrior_t::interrupt()
{
  player_t::interrupt();
  stop_white_swings(main_hand_attack, off_hand_attack);
}

// Rage only samples its timeline in the player's regeneration; Anger
// Management adds a third of a point a second.
void warrior_t::regen(double periodicity)
{
  player_t::regen(periodicity);
  if (talents.anger_management && !sim->infinite_resource[RESOURCE_RAGE])
    resource_gain(RESOURCE_RAGE, periodicity / 3.0, gains_anger_management);
  sample(uptimes_rage_cap, resource_current[RESOURCE_RAGE] == resource_max[RESOURCE_RAGE]);
}

// Health lost turns into rage, counted from what was asked even while health
// is infinite and nothing was taken.
double warrior_t::resource_loss(int resource, double amount, action_t* action)
{
  double actual = player_t::resource_loss(resource, amount, action);
  if (resource == RESOURCE_HEALTH)
    resource_gain(RESOURCE_RAGE, amount * 5.0 / (2.0 * INCOMING_RAGE_CONVERSION),
                  gains_incoming_damage);
  return actual;
}

// The tree of the deepest talent taken: arms, then fury, then protection.
int warrior_t::primary_tree() const
{
  if (talents.mortal_strike)
    return TREE_ARMS;
  if (talents.bloodthirst)
    return TREE_FURY;
  if (talents.devastate)
    return TREE_PROTECTION;
  return TALENT_TREE_MAX;
}

// ---------------------------------------------------------------------------
// Default action lists
// ---------------------------------------------------------------------------

namespace
{
extern const rank_t devastate_ranks[];
}  // namespace

// With no "actions" given, the list of the warrior's primary tree after the
// flask, the food and its items with a use effect; then the player builds
// the actions.  Bladestorm joins the arms list only with its talent, and
// Devastate the protection list only from its first rank's level: the list
// must never ask for an ability the warrior lacks.
void warrior_t::init_actions()
{
  if (action_list_str.empty())
  {
    action_list_builder_t a(this);
    a.add("flask,type=endless_rage/food,type=dragonfin_filet").add_item_uses();
    switch (primary_tree())
    {
    case TREE_ARMS:
      a.add("stance,choose=battle/auto_attack/bloodrage,rage<=85/heroic_strike,rage>=95")
        .add("mortal_strike/rend/overpower")
        .add_if(talents.bladestorm > 0, "bladestorm")
        .add("execute/slam,rage>=40");
      break;
    case TREE_FURY:
      a.add("stance,choose=berserker/auto_attack/bloodrage,rage<=85")
        .add("heroic_strike,rage>=75,health_percentage<=20")
        .add("whirlwind,rage<=95,health_percentage<=20")
        .add("bloodthirst,rage<=75,health_percentage<=20")
        .add("slam,bloodsurge=1,rage<=45,health_percentage<=20")
        .add("death_wish,health_percentage<=20/execute/recklessness,health_percentage<=20")
        .add("heroic_strike,rage>=42,health_percentage>=20/whirlwind,health_percentage>=20")
        .add("bloodthirst,health_percentage>=20/slam,bloodsurge=1,health_percentage>=20")
        .add("death_wish,time>=10,health_percentage>=20,time_to_die>=135")
        .add("recklessness,health_percentage>=20,time_to_die>=230/berserker_rage");
      break;
    case TREE_PROTECTION:
      a.add("stance,choose=defensive/auto_attack/bloodrage,rage<=85/heroic_strike,rage>=75")
        .add("shield_slam/revenge")
        .add_if(a.has_rank(devastate_ranks), "devastate");
      break;
    default:
      a.add("stance,choose=berserker/auto_attack");
      break;
    }
  }
  player_t::init_actions();
}

// ---------------------------------------------------------------------------
// The attack and spell bases
// ---------------------------------------------------------------------------

namespace
{
warrior_t* warrior_of(player_t* p)
{
  return p->cast_warrior();
}

// The rage windows and the stances every warrior action shares, on top of
// the attack or spell model it is built on.  "rage>=40" is the row "rage>"
// with the value 40 (a pair splits at its first "="): ready from 40 rage on.
template <typename Base>
struct warrior_action_t : public Base
{
  double min_rage = 0;  // ready only from this much rage on; 0 for no window
  double max_rage = 0;  // ready only up to this much rage; 0 for no window
  int stancemask = STANCE_ALL;

  using Base::Base;

  warrior_t* warrior() const { return warrior_of(this->player); }

  // The ability's own rows, then the rage windows, then the common rows.
  void parse_options(const option_t* options, const std::string& options_str) override
  {
    const option_t rage_options[] = {
      { "min_rage", OPTION_REAL, &min_rage }, { "rage>", OPTION_REAL, &min_rage },
      { "max_rage", OPTION_REAL, &max_rage }, { "rage<", OPTION_REAL, &max_rage },
      { nullptr, OPTION_NONE, nullptr },
    };
    std::vector<option_t> merged;
    this->merge_options(merged, options, rage_options);
    Base::parse_options(merged.data(), options_str);
  }

  // Focused Rage takes its ranks off harmful actions, the tier-7 four-piece
  // buff its 5 rage off anything; never below 0.
  double cost() const override
  {
    const warrior_t* p = warrior();
    double c = Base::cost();
    if (this->harmful)
      c -= p->talents.focused_rage;
    c -= p->buffs.tier7_4pc;
    return c > 0 ? c : 0;
  }

  // A warrior's abilities are instant but for Slam, whose cast time only
  // reads; their costs and gates read its state.
  bool ready_reads_only() const override { return true; }

  bool ready() override
  {
    if (!Base::ready())
      return false;
    const warrior_t* p = warrior();
    double rage = p->resource_current[RESOURCE_RAGE];
    return this->state_gate((min_rage <= 0 || rage >= min_rage) &&
                            (max_rage <= 0 || rage <= max_rage) &&
                            (p->active_stance & stancemask) != 0);
  }
};

// The tier-7 four-piece buff comes off the next warrior attack or spell,
// whether or not it made that one cheaper.
void consume_tier7_4pc(player_t* p)
{
  expiration_t::end_early(p->expirations.tier7_4pc);
}

struct warrior_attack_t;
void trigger_deep_wounds(warrior_attack_t* a);
void trigger_rampage(warrior_attack_t* a);
void trigger_wrecking_crew(warrior_attack_t* a);
void trigger_trauma(warrior_attack_t* a);
void trigger_sword_specialization(warrior_attack_t* a);

// Every ability that swings a weapon.  Only the white swings glance; the
// others use the normalised speed of their weapon unless they say not.
struct warrior_attack_t : public warrior_action_t<attack_t>
{
  warrior_attack_t(const std::string& n, warrior_t* p, int school = SCHOOL_PHYSICAL,
                   int tree = TREE_NONE, bool special = true)
    : warrior_action_t<attack_t>(n, p, RESOURCE_RAGE, school, tree, special)
  {
    may_glance = false;
    normalize_weapon_speed = true;
    base_hit += 0.01 * p->talents.precision;
    base_crit += 0.01 * p->talents.cruelty;
    if (special)
      base_crit_bonus_multiplier *= 1.0 + 0.1 * p->talents.impale;
  }

  // The ability strikes with the main hand and adds `multiplier` times its
  // damage (0 for none).  It needs a weapon there even when it adds none of
  // its damage: its crits bleed from that weapon through Deep Wounds.
  void use_main_hand(double multiplier = 1.0)
  {
    weapon = &player->main_hand_weapon;
    weapon_multiplier = 1.0;
    require_weapon();
    weapon_multiplier = multiplier;
  }

  // An attack that does not land gives back 80% of the rage it took.
  void consume_resource() override
  {
    attack_t::consume_resource();
    if (!result_is_hit() && resource_consumed > 0)
      player->resource_gain(RESOURCE_RAGE, 0.8 * resource_consumed,
                            warrior()->gains_avoided_attacks);
  }

  // The weapon specialisations, the stance and the damage buffs, and
  // Recklessness's sure crit for special attacks.
  void player_buff() override
  {
    attack_t::player_buff();
    warrior_t* p = warrior();
    const T& t = p->talents;
    if (weapon)
    {
      int type = weapon->type;
      if (t.mace_specialization && (type == WEAPON_MACE || type == WEAPON_MACE_2H))
        player_penetration += 0.03 * t.mace_specialization;
      if (t.poleaxe_specialization &&
          (type == WEAPON_AXE || type == WEAPON_AXE_2H || type == WEAPON_POLEARM))
      {
        player_crit += 0.01 * t.poleaxe_specialization;
        player_crit_multiplier *= 1.0 + 0.01 * t.poleaxe_specialization;
      }
      if (t.dual_wield_specialization && weapon == &p->off_hand_weapon)
        player_multiplier *= 1.0 + 0.05 * t.dual_wield_specialization;
      int group = weapon->group();
      if (group == WEAPON_2H)
        player_multiplier *= 1.0 + 0.02 * t.twohanded_weapon_specialization;
      else if (group == WEAPON_1H)
        player_multiplier *= 1.0 + 0.02 * t.onhanded_weapon_specialization;
    }

    if (p->active_stance == STANCE_BATTLE)
      player_penetration += 0.10;
    else if (p->active_stance == STANCE_BERSERKER)
      player_crit += 0.03;
    else if (p->active_stance == STANCE_DEFENSIVE)
      player_multiplier *= 0.95;

    player_multiplier *= (1.0 + p->_buffs.death_wish) * (1.0 + p->_buffs.wrecking_crew) *
                         (1.0 + p->_buffs.titans_grip);
    if (p->_buffs.recklessness > 0 && special)
      player_crit += 1.0;

    if (sim->debug)
      log_t::output(sim,
                    "warrior_attack_t::player_buff: %s hit=%.2f expertise=%.2f crit=%.2f "
                    "crit_multiplier=%.2f",
                    name(), player_hit, total_expertise(), player_crit, player_crit_multiplier);
  }

  // Weapon Mastery takes a percent of dodge per rank away.
  double dodge_chance(int level_diff) const override
  {
    double chance = attack_t::dodge_chance(level_diff) - 0.01 * warrior()->talents.weapon_mastery;
    return chance > 0 ? chance : 0;
  }

  // The attack, then what its result sets off: the tier-7 buff goes, Sudden
  // Death may come, a crit bleeds and feeds the raid's and the warrior's
  // talents, a dodge (a parry with the glyph) opens Overpower, a special
  // attack takes a Recklessness charge, and a sword may swing again.
  void execute() override
  {
    attack_t::execute();
    warrior_t* p = warrior();
    consume_tier7_4pc(p);

    if (p->talents.sudden_death && !result_is_miss() && direct_dmg > 0 &&
        p->rng_sudden_death->roll(0.03 * p->talents.sudden_death))
    {
      p->procs_sudden_death->occur();
      p->_buffs.sudden_death = sim->current_time + 10;
      p->aura_gain("Sudden Death");
    }

    if (result == RESULT_CRIT)
    {
      const T& t = p->talents;
      if (t.deep_wounds > 0)
        trigger_deep_wounds(this);
      if (t.rampage > 0)
        trigger_rampage(this);
      if (t.wrecking_crew > 0)
        trigger_wrecking_crew(this);
      if (t.trauma > 0)
        trigger_trauma(this);
      if (t.flurry > 0)
      {
        p->aura_gain("Flurry (3)");
        p->_buffs.flurry = 3;
      }
    }
    else if (result == RESULT_DODGE || (result == RESULT_PARRY && p->glyphs.overpower))
    {
      if (result == RESULT_PARRY)
        p->procs_glyph_of_overpower->occur();
      p->_buffs.overpower = sim->current_time + 5;
      p->aura_gain("Overpower Activation");
    }

    if (special && p->_buffs.recklessness > 0)
      p->_buffs.recklessness--;

    trigger_sword_specialization(this);
  }
};

// The abilities that swing no weapon: stances, rage and damage cooldowns.
// They roll nothing, deal nothing and book only the rage they spend.
struct warrior_spell_t : public warrior_action_t<spell_t>
{
  warrior_spell_t(const std::string& n, warrior_t* p)
    : warrior_action_t<spell_t>(n, p, RESOURCE_RAGE, SCHOOL_PHYSICAL, TREE_NONE)
  {
    harmful = false;
  }

  // Haste never shortens it.
  double gcd() const override { return trigger_gcd; }

  void execute() override
  {
    action_t::consume_resource();
    consume_tier7_4pc(player);
    update_ready();
  }
};

// ---------------------------------------------------------------------------
// Talent procs and set bonuses
// ---------------------------------------------------------------------------

// A debuff count of the target holds one for each warrior keeping it up, and
// one for the raid when its switch is on: a warrior's end never takes the
// target below what the raid keeps up all fight.
void drop_holder(target_t* t, int target_t::debuff_t::*debuff)
{
  int& count = t->debuffs.*debuff;
  count = std::max(t->raid_debuff(debuff), count - 1);
}

void undo_blood_frenzy(expiration_t& e)
{
  drop_holder(e.sim->target, &target_t::debuff_t::blood_frenzy);
}

const effect_t trauma_effect = { "Trauma Expiration", 15, [](expiration_t& e) {
                                  drop_holder(e.sim->target, &target_t::debuff_t::trauma);
                                } };

const effect_t wrecking_crew_effect = { "Wrecking Crew Expiration", 12, [](expiration_t& e) {
                                         warrior_of(e.player)->_buffs.wrecking_crew = 0;
                                       } };

const effect_t bloodsurge_effect = { "Bloodsurge Expiration", 5, [](expiration_t& e) {
                                      e.player->aura_loss("Bloodsurge");
                                      warrior_of(e.player)->_buffs.bloodsurge = 0;
                                    } };

const effect_t sword_and_board_effect = { "Sword and Board Expiration", 5, [](expiration_t& e) {
                                           e.player->aura_loss("Sword and Board");
                                           warrior_of(e.player)->_buffs.sword_and_board = 0;
                                         } };

// Where the raid switch gives Rampage for the whole fight, the end of a
// warrior's takes nothing away.
const raid_flag_buff_t rampage_buff = { "Rampage Reflexes", "Rampage Reflexes Expiration", 10,
                                        &player_t::buffs_t::rampage,
                                        &sim_t::expirations_t::rampage };

const effect_t tier7_4pc_effect = { "Spirits of the Lost (tier7_4pc) Expiration", 30,
                                    [](expiration_t& e) {
                                      e.player->aura_loss("Spirits of the Lost (tier7_4pc)");
                                      e.player->buffs.tier7_4pc = 0;
                                    } };

constexpr double HEIGHTENED_REFLEXES_RATING = 150;  // haste rating
const effect_t tier8_2pc_effect = { "Heightened Reflexes (tier8_2pc) Expiration", 5,
                                    [](expiration_t& e) {
                                      player_t* p = e.player;
                                      p->aura_loss("Heightened Reflexes");
                                      p->haste_rating -= HEIGHTENED_REFLEXES_RATING;
                                      p->recalculate_haste();
                                    } };

// Blood Frenzy lasts as long as the bleed that brought it, and a shorter
// bleed never shortens it.
void trigger_blood_frenzy(action_t* a)
{
  warrior_t* p = warrior_of(a->player);
  if (p->talents.blood_frenzy <= 0)
    return;
  double duration = a->num_ticks * a->base_tick_time;
  event_t*& slot = p->_expirations.blood_frenzy;
  if (slot)
  {
    if (duration > expiration_t::remains(slot))
      expiration_t::refresh(slot, duration);
    return;
  }
  a->sim->target->debuffs.blood_frenzy++;
  new (a->sim)
    expiration_t(a->sim, p, "Blood Frenzy Expiration", duration, undo_blood_frenzy, &slot);
}

// A second proc while it is up only lengthens it: the buff keeps the time
// it was first gained, which Slam's reaction window reads.
void trigger_bloodsurge(action_t* a)
{
  warrior_t* p = warrior_of(a->player);
  int rank = p->talents.bloodsurge;
  if (rank <= 0 || a->result_is_miss())
    return;
  if (!p->rng_bloodsurge->roll(util_t::talent_rank(rank, 3, 0.07, 0.13, 0.20)))
    return;
  p->procs_bloodsurge->occur();
  if (bloodsurge_effect.refresh(p->_expirations.bloodsurge))
    return;
  p->aura_gain("Bloodsurge");
  p->_buffs.bloodsurge = a->sim->current_time;
  bloodsurge_effect.post(a->sim, p, p->_expirations.bloodsurge);
}

void trigger_sword_and_board(action_t* a)
{
  warrior_t* p = warrior_of(a->player);
  int rank = p->talents.sword_and_board;
  if (rank <= 0 || a->result_is_miss() || a->direct_dmg <= 0)
    return;
  if (!p->rng_sword_and_board->roll(0.1 * rank))
    return;
  p->procs_sword_and_board->occur();
  if (sword_and_board_effect.refresh(p->_expirations.sword_and_board))
    return;
  p->aura_gain("Sword and Board");
  p->_buffs.sword_and_board = a->sim->current_time;
  sword_and_board_effect.post(a->sim, p, p->_expirations.sword_and_board);
}

// A bleed's tick may take 5 rage off the next ability.
void trigger_tier7_4pc(action_t* a)
{
  player_t* p = a->player;
  if (!p->set_bonus.tier7_4pc() || !p->rngs.tier7_4pc->roll(0.1))
    return;
  p->procs.tier7_4pc->occur();
  if (tier7_4pc_effect.refresh(p->expirations.tier7_4pc))
    return;
  p->aura_gain("Spirits of the Lost (tier7_4pc)");
  p->buffs.tier7_4pc = 5;
  tier7_4pc_effect.post(a->sim, p, p->expirations.tier7_4pc);
}

// A crit of Heroic Strike or Slam may bring 150 haste rating for 5 s.
void trigger_tier8_2pc(action_t* a)
{
  player_t* p = a->player;
  if (a->result != RESULT_CRIT || !p->set_bonus.tier8_2pc() || !p->rngs.tier8_2pc->roll(0.4))
    return;
  p->procs.tier8_2pc->occur();
  if (tier8_2pc_effect.refresh(p->expirations.tier8_2pc))
    return;
  p->aura_gain("Heightened Reflexes (tier8_2pc)");
  p->haste_rating += HEIGHTENED_REFLEXES_RATING;
  p->recalculate_haste();
  tier8_2pc_effect.post(a->sim, p, p->expirations.tier8_2pc);
}

// A landed white swing or heroic strike may give a point of rage: 3 procs a
// minute per rank at the weapon's own speed.
void trigger_unbridled_wrath(action_t* a, const weapon_t* w)
{
  warrior_t* p = warrior_of(a->player);
  int rank = p->talents.unbridled_wrath;
  if (rank <= 0 || a->result_is_miss())
    return;
  if (p->rng_unbridled_wrath->roll(w->proc_chance_on_swing(3.0 * rank, 0)))
    p->resource_gain(RESOURCE_RAGE, 1, p->gains_unbridled_wrath);
}

// The bleed of Deep Wounds: one per warrior, built on the first crit that
// needs it.  It gathers no player modifier and rolls nothing; its ticks
// take only the bleed bonus of Mangle or Trauma.
struct deep_wounds_t : public warrior_attack_t
{
  explicit deep_wounds_t(warrior_t* p)
    : warrior_attack_t("deep_wounds", p, SCHOOL_BLEED, TREE_ARMS, true)
  {
    background = true;
    trigger_gcd = 0;
    base_cost = 0;
    weapon = &p->main_hand_weapon;
    weapon_multiplier = 0;
    tick_power_mod = 0;
    base_multiplier = 1.0;
    num_ticks = 6;
    base_tick_time = 1.0;
    may_crit = false;
    tick_may_crit = false;
  }

  void player_buff() override {}

  void target_debuff(int) override
  {
    const target_t::debuff_t& d = sim->target->debuffs;
    target_multiplier = d.mangle || d.trauma ? 1.3 : 1.0;
    target_hit = target_crit = target_penetration = 0;
    target_crit_multiplier = target_crit_bonus_multiplier = 1;
    target_attack_power = target_spell_power = target_dd_adder = 0;
  }

  void execute() override
  {
    trigger_blood_frenzy(this);
    schedule_tick();
  }

  void tick() override
  {
    action_t::tick();
    trigger_tier7_4pc(this);
  }
};

// A crit bleeds for 16% of its weapon's damage per rank over 6 s, at the
// weapon's own speed and whatever the attack's own share of that damage.
// What a running bleed has still to deal joins the new one, spread anew
// over six ticks.
void trigger_deep_wounds(warrior_attack_t* a)
{
  assert(a->weapon != 0);
  warrior_t* p = a->warrior();
  sim_t* sim = a->sim;

  bool normalized = a->normalize_weapon_speed;
  double multiplier = a->weapon_multiplier;
  a->normalize_weapon_speed = false;
  a->weapon_multiplier = 1.0;
  double w = a->calculate_weapon_damage();
  a->normalize_weapon_speed = normalized;
  a->weapon_multiplier = multiplier;

  double total = 0.16 * p->talents.deep_wounds * w;
  const char* hand = a->weapon == &p->main_hand_weapon ? "mh" : "oh";
  if (!p->active_deep_wounds)
    p->active_deep_wounds = new deep_wounds_t(p);
  action_t* dw = p->active_deep_wounds;

  if (dw->ticking)
  {
    int remaining = dw->num_ticks - dw->current_tick;
    double old_tick = dw->base_td;
    total += remaining * old_tick;
    if (sim->debug)
      log_t::output(sim,
                    "trigger_deep_wounds: REFRESH src=%s wpn=%s wpn_dmg=%.1f p_mult=%.3f "
                    "t_remain=%d t_old=%.1f t_new=%.1f",
                    a->name(), hand, w, a->player_multiplier, remaining, old_tick, total / 6);
    dw->cancel();
  }
  else if (sim->debug)
  {
    log_t::output(sim,
                  "trigger_deep_wounds: NEW src=%s wpn=%s wpn_dmg=%.1f p_mult=%.3f  t_new=%.1f",
                  a->name(), hand, w, a->player_multiplier, total / 6);
  }
  dw->base_td = total / 6;
  dw->execute();
}

// Every awake player of the raid gets 5% more attack crit for 10 s.
void trigger_rampage(warrior_attack_t* a)
{
  rampage_buff.trigger(a->sim);
}

// A crit while it is up lengthens it without renewing its value.
void trigger_wrecking_crew(warrior_attack_t* a)
{
  warrior_t* p = a->warrior();
  if (wrecking_crew_effect.refresh(p->_expirations.wrecking_crew))
    return;
  p->_buffs.wrecking_crew = 0.02 * p->talents.wrecking_crew;
  wrecking_crew_effect.post(a->sim, p, p->_expirations.wrecking_crew);
}

void trigger_trauma(warrior_attack_t* a)
{
  warrior_t* p = a->warrior();
  if (trauma_effect.refresh(p->_expirations.trauma))
    return;
  a->sim->target->debuffs.trauma++;
  trauma_effect.post(a->sim, p, p->_expirations.trauma);
}

// A sword that lands may give one extra main-hand swing, at most once every
// 6 s.  The extra swing carries the proc flag: it keeps the swing timer
// where it is and leaves a queued heroic strike for the next normal swing.
// With no swing built ("auto_attack" not in the list) there is nothing to
// swing again.
void trigger_sword_specialization(warrior_attack_t* a)
{
  warrior_t* p = a->warrior();
  int rank = p->talents.sword_specialization;
  if (rank <= 0 || a->proc || a->result_is_miss() || !a->weapon || !p->main_hand_attack)
    return;
  if (a->weapon->type != WEAPON_SWORD && a->weapon->type != WEAPON_SWORD_2H)
    return;
  sim_t* sim = a->sim;
  if (sim->current_time < p->_cooldowns.sword_specialization)
    return;
  if (!p->rng_sword_specialization->roll(0.01 * rank))
    return;
  if (sim->log)
    log_t::output(sim, "%s gains one extra attack through %s", p->name(), "sword_specialization");
  p->procs_sword_specialization->occur();
  p->_cooldowns.sword_specialization = sim->current_time + 6;
  action_t* swing = p->main_hand_attack;
  swing->proc = true;
  swing->execute();
  swing->proc = false;
}

// ---------------------------------------------------------------------------
// White swings and the heroic strike queue
// ---------------------------------------------------------------------------

// One hand's repeating white swing: it glances, converts the damage it
// dealt into rage, feeds Flurry and Unbridled Wrath, and gives way to a
// queued heroic strike on the main hand.
struct melee_t : public warrior_attack_t
{
  double rage_conversion;

  melee_t(const char* n, warrior_t* p, weapon_t* w)
    : warrior_attack_t(n, p, SCHOOL_PHYSICAL, TREE_NONE, false),
      rage_conversion(::rage_conversion(p->level))
  {
    init_white_swing(this, w);
    may_glance = p->position != POSITION_RANGED;
    normalize_weapon_speed = false;
    base_cost = 0;
  }

  // Blood Frenzy's ranks speed the swings up by 3% each.
  double haste() const override
  {
    return attack_t::haste() / (1.0 + 0.03 * warrior()->talents.blood_frenzy);
  }

  // Flurry's charges speed the swings up by 5% a rank.
  double execute_time() const override
  {
    const warrior_t* p = warrior();
    double t = attack_t::execute_time();
    if (p->_buffs.flurry > 0)
      t /= 1.0 + 0.05 * p->talents.flurry;
    sample(p->uptimes_flurry, p->_buffs.flurry > 0);
    return t;
  }

  void execute() override
  {
    warrior_t* p = warrior();
    if (p->_buffs.flurry > 0 && --p->_buffs.flurry == 0)
      p->aura_loss("Flurry");

    if (weapon == &p->main_hand_weapon)
    {
      action_t* strike = p->active_heroic_strike;
      if (strike && strike->cost() > p->resource_current[RESOURCE_RAGE])
      {
        // too dear by now: the swing is a white one
        strike->cancel();
        strike = nullptr;
      }
      sample(p->uptimes_heroic_strike, strike != nullptr);
      if (strike && !proc)
      {
        strike->execute();
        schedule_execute();
        return;
      }
    }

    warrior_attack_t::execute();

    if (result_is_hit())
    {
      bool off_hand = weapon == &p->off_hand_weapon;
      double f = result == RESULT_CRIT ? 7.0 : 3.5;
      if (off_hand)
        f /= 2;
      double e = 7.5 * direct_dmg / rage_conversion;
      double rage = std::min(2 * e, (e + f * weapon->swing_time) / 2);
      if (p->talents.endless_rage)
        rage *= 1.25;
      p->resource_gain(RESOURCE_RAGE, rage, off_hand ? p->gains_oh_attack : p->gains_mh_attack);
    }
    trigger_unbridled_wrath(this, weapon);
  }
};

// A two-handed weapon beside another weapon needs Titan's Grip and costs a
// tenth of every attack's damage.
action_t* make_swing(player_t* p, const char* name, weapon_t* w)
{
  warrior_t* wa = warrior_of(p);
  action_t* swing = new melee_t(name, wa, w);
  if (w == &wa->off_hand_weapon &&
      (wa->main_hand_weapon.group() == WEAPON_2H || w->group() == WEAPON_2H))
  {
    if (wa->talents.titans_grip == 0)
      quit_run("quillbex: Player %s cannot wield a two-handed weapon beside another weapon "
               "without the titans_grip talent.\n",
               wa->name());
    wa->_buffs.titans_grip = -0.1;
  }
  return swing;
}

action_t* make_auto_attack(warrior_t* p, const std::string&)
{
  return new auto_attack_t(p, &p->main_hand_attack, &p->off_hand_attack, make_swing);
}

const rank_t heroic_strike_ranks[] = {
  { 76, 13, 495, 495, 0, 15 }, { 72, 12, 432, 432, 0, 15 }, { 70, 11, 317, 317, 0, 15 },
  { 66, 10, 234, 234, 0, 15 }, { 60, 9, 201, 201, 0, 15 },  { 56, 8, 178, 178, 0, 15 },
  { 0, 0, 0, 0, 0, 0 },
};

// Choosing heroic strike only queues it: the next main-hand swing strikes
// with it instead, if the warrior can still pay for it then.  The queue is
// its observer slot.  It finds the swing when it queues: with none built it
// is never ready, wherever "auto_attack" stands in the list.
struct heroic_strike_t : public warrior_attack_t
{
  heroic_strike_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("heroic_strike", p, SCHOOL_PHYSICAL, TREE_ARMS, true)
  {
    parse_options(nullptr, options);
    init_rank(heroic_strike_ranks);
    may_crit = true;
    normalize_weapon_speed = false;
    base_cost = std::max(0.0, base_cost - p->talents.improved_heroic_strike);
    use_main_hand();
    base_crit += 0.05 * p->talents.incite;
    trigger_gcd = 0;
    observer = &p->active_heroic_strike;
  }

  // Queues it and lets the player choose again at once: no execution is
  // posted and no global cooldown starts.
  void schedule_execute() override
  {
    warrior_t* p = warrior();
    p->active_heroic_strike = this;
    if (sim->log)
      log_t::output(sim, "%s queues %s", p->name(), name());
    p->schedule_ready(0, false);
  }

  bool ready() override
  {
    const warrior_t* p = warrior();
    return ready_and<warrior_attack_t>(p->main_hand_attack && !p->active_heroic_strike);
  }

  void execute() override
  {
    warrior_attack_t::execute();
    warrior_t* p = warrior();
    if (p->glyphs.heroic_strike && result == RESULT_CRIT)
      p->resource_gain(RESOURCE_RAGE, 10, p->gains_glyph_of_heroic_strike);
    trigger_tier8_2pc(this);
    trigger_unbridled_wrath(this, &p->main_hand_weapon);
  }
};

// ---------------------------------------------------------------------------
// Weapon attacks
// ---------------------------------------------------------------------------

// No dodge, parry or block: the attack lands unless it misses.
void cannot_be_avoided(action_t* a)
{
  a->may_dodge = a->may_parry = a->may_block = false;
}

// One strike of Bladestorm: booked as a tick of "bladestorm", of whichever
// hand the storm gives it.
struct bladestorm_tick_t : public warrior_attack_t
{
  explicit bladestorm_tick_t(warrior_t* p)
    : warrior_attack_t("bladestorm", p, SCHOOL_PHYSICAL, TREE_ARMS, false)
  {
    background = true;
    secondary = true;
    may_crit = true;
    base_dd_min = base_dd_max = 1;
    base_cost = 0;
    trigger_gcd = 0;
    use_main_hand();
  }

  void execute() override
  {
    warrior_attack_t::execute();
    tick_dmg = direct_dmg;
    update_stats(DMG_OVER_TIME);
  }
};

// A channel of seven strikes a second apart, the first at once; each strikes
// with the main hand, and with the off hand after a main-hand hit.
struct bladestorm_t : public warrior_attack_t
{
  bladestorm_tick_t* strike;

  bladestorm_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("bladestorm", p, SCHOOL_PHYSICAL, TREE_ARMS, true)
  {
    parse_options(nullptr, options);
    base_cost = 25;
    cooldown = p->glyphs.bladestorm ? 75 : 90;
    harmful = false;
    channeled = true;
    num_ticks = 6;
    base_tick_time = 1.0;
    tick_zero = true;
    strike = new bladestorm_tick_t(p);
  }

  double haste() const override { return 1.0; }

  void tick() override
  {
    if (sim->debug)
      log_t::output(sim, "%s ticks (%d of %d)", name(), current_tick, num_ticks);
    warrior_t* p = warrior();
    strike->weapon = &p->main_hand_weapon;
    strike->execute();
    if (strike->result_is_hit() && p->off_hand_weapon.type != WEAPON_NONE)
    {
      strike->weapon = &p->off_hand_weapon;
      strike->execute();
    }
    update_time(DMG_OVER_TIME);
  }
};

struct bloodthirst_t : public warrior_attack_t
{
  bloodthirst_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("bloodthirst", p, SCHOOL_PHYSICAL, TREE_FURY, true)
  {
    parse_options(nullptr, options);
    base_cost = 20;
    cooldown = 4;
    use_main_hand(0);
    base_dd_min = base_dd_max = 1;
    direct_power_mod = 0.5;
    may_crit = true;
    base_multiplier *= 1.0 + 0.02 * p->talents.unending_fury;
    if (p->set_bonus.tier8_4pc())
      base_crit += 0.10;
  }

  void execute() override
  {
    warrior_attack_t::execute();
    trigger_bloodsurge(this);
  }
};

const rank_t mortal_strike_ranks[] = {
  { 80, 8, 380, 380, 0, 30 }, { 75, 7, 320, 320, 0, 30 }, { 70, 6, 210, 210, 0, 30 },
  { 66, 5, 185, 185, 0, 30 }, { 60, 4, 160, 160, 0, 30 }, { 0, 0, 0, 0, 0, 0 },
};

struct mortal_strike_t : public warrior_attack_t
{
  mortal_strike_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("mortal_strike", p, SCHOOL_PHYSICAL, TREE_ARMS, true)
  {
    parse_options(nullptr, options);
    init_rank(mortal_strike_ranks);
    use_main_hand();
    may_crit = true;
    const T& t = p->talents;
    cooldown = std::max(0.0, 6.0 - t.improved_mortal_strike / 3.0);
    static const double improved[] = { 0.03, 0.06, 0.10 };
    base_multiplier *= 1.0 + util_t::rank_value(t.improved_mortal_strike, improved) +
                       (p->glyphs.mortal_strike ? 0.10 : 0);
    if (p->set_bonus.tier8_4pc())
      base_crit += 0.10;
  }
};

// Both hands strike, each a full attack with its own result and booking;
// the rage is charged once, after both, and never given back.
struct whirlwind_t : public warrior_attack_t
{
  whirlwind_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("whirlwind", p, SCHOOL_PHYSICAL, TREE_FURY, true)
  {
    parse_options(nullptr, options);
    base_cost = 25;
    cooldown = p->glyphs.whirlwind ? 8 : 10;
    use_main_hand();
    base_dd_min = base_dd_max = 1;
    may_crit = true;
    stancemask = STANCE_BERSERKER;
    base_multiplier *= 1.0 + 0.10 * p->talents.improved_whirlwind + 0.02 * p->talents.unending_fury;
  }

  void consume_resource() override {}

  void execute() override
  {
    warrior_t* p = warrior();
    // taken before the strikes: the first of them ends the tier-7 buff that
    // lowers it
    double c = cost();
    bool two = p->off_hand_weapon.type != WEAPON_NONE;
    if (two && p->_buffs.recklessness == 1)
      p->_buffs.recklessness = 2;  // both strikes get the last charge's crit

    weapon = &p->main_hand_weapon;
    warrior_attack_t::execute();
    trigger_bloodsurge(this);
    if (two)
    {
      weapon = &p->off_hand_weapon;
      warrior_attack_t::execute();
      trigger_bloodsurge(this);
    }

    resource_consumed = c;
    p->resource_loss(RESOURCE_RAGE, c);
    stats->resource_consumed += c;
  }
};

const rank_t execute_ranks[] = {
  { 80, 8, 1456, 1456, 0, 15 }, { 73, 7, 1142, 1142, 0, 15 }, { 70, 6, 865, 865, 0, 15 },
  { 65, 5, 687, 687, 0, 15 },   { 56, 4, 554, 554, 0, 15 },   { 0, 0, 0, 0, 0, 0 },
};

// Below a fifth of the target's health, or during Sudden Death, execute
// spends all the rage it may (100, or 30 during Sudden Death) and turns
// what lies beyond its cost into damage.  It never gives rage back; Sudden
// Death leaves the warrior at least 10.
struct execute_t : public warrior_attack_t
{
  double dmg_per_rage;
  int sudden_death = 0;  // option: only on Sudden Death

  execute_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("execute", p, SCHOOL_PHYSICAL, TREE_FURY, true)
  {
    const option_t own[] = {
      { "sudden_death", OPTION_SWITCH, &sudden_death },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(own, options);
    init_rank(execute_ranks);
    use_main_hand(0);
    direct_power_mod = 0.2;
    may_crit = true;
    stancemask = STANCE_BATTLE | STANCE_BERSERKER;
    static const double cheaper[] = { 2, 5 };
    base_cost = std::max(0.0, base_cost - util_t::rank_value(p->talents.improved_execute, cheaper));
    dmg_per_rage = util_t::ability_rank(p->level, 38.0, 80, 30.0, 73, 21.0, 70, 18.0, 65, 15.0, 0);
  }

  void consume_resource() override
  {
    warrior_t* p = warrior();
    double c = cost();
    bool sudden = p->_buffs.sudden_death > sim->current_time;
    double spent = std::min(p->resource_current[RESOURCE_RAGE], sudden ? 30.0 : 100.0);
    double excess = spent - c;
    if (sim->debug)
      log_t::output(sim, "%s consumes %.1f %s for %s", p->name(), spent,
                    util_t::resource_type_string(resource), name());
    resource_consumed = spent;
    p->resource_loss(RESOURCE_RAGE, spent);
    stats->resource_consumed += spent;

    if (p->glyphs.execution)
      excess += 10;
    base_dd_adder = excess > 0 ? excess * dmg_per_rage : 0;

    if (sudden)
    {
      p->aura_loss("Sudden Death");
      p->_buffs.sudden_death = 0;
      double rage = p->resource_current[RESOURCE_RAGE];
      if (rage < 10)
        p->resource_gain(RESOURCE_RAGE, 10 - rage, p->gains_sudden_death);
    }
  }

  bool ready() override
  {
    if (!warrior_attack_t::ready())
      return false;
    // a Sudden Death that has run out stays out until it procs again
    if (warrior()->_buffs.sudden_death > sim->current_time)
      return true;
    return state_gate(!sim->target->health_above(20) && !sudden_death);
  }
};

// Usable for 5 s after the target dodged (or parried, with the glyph) or
// Taste for Blood; it uses the opening up.
struct overpower_t : public warrior_attack_t
{
  overpower_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("overpower", p, SCHOOL_PHYSICAL, TREE_ARMS, true)
  {
    parse_options(nullptr, options);
    base_cost = 5;
    use_main_hand();
    base_dd_min = base_dd_max = 1;
    may_crit = true;
    stancemask = STANCE_BATTLE;
    cannot_be_avoided(this);
    const T& t = p->talents;
    base_crit += 0.25 * t.improved_overpower;
    cooldown = std::max(0.0, 5.0 - 2.0 * t.unrelenting_assault);
    base_multiplier *= 1.0 + 0.10 * t.unrelenting_assault;
    if (t.unrelenting_assault == 2)
      trigger_gcd = 1.0;
  }

  bool ready() override
  {
    // an opening that has closed stays closed until the next one
    return ready_and<warrior_attack_t>(warrior()->_buffs.overpower > sim->current_time);
  }

  void execute() override
  {
    warrior_attack_t::execute();
    warrior()->_buffs.overpower = 0;
  }
};

const rank_t slam_ranks[] = {
  { 80, 8, 250, 250, 0, 15 }, { 74, 7, 220, 220, 0, 15 }, { 69, 6, 140, 140, 0, 15 },
  { 61, 5, 105, 105, 0, 15 }, { 54, 4, 87, 87, 0, 15 },   { 0, 0, 0, 0, 0, 0 },
};

// A cast that holds both swings back by its length; instant, and holding
// nothing back, while Bloodsurge is up, which it then uses up.
struct slam_t : public warrior_attack_t
{
  int bloodsurge = 0;  // option: only on Bloodsurge, once the player can react to it

  slam_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("slam", p, SCHOOL_PHYSICAL, TREE_FURY, true)
  {
    const option_t own[] = {
      { "bloodsurge", OPTION_SWITCH, &bloodsurge },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(own, options);
    init_rank(slam_ranks);
    use_main_hand();
    normalize_weapon_speed = false;
    may_crit = true;
    base_execute_time = std::max(0.0, 1.5 - 0.5 * p->talents.improved_slam);
    base_multiplier *=
      1.0 + 0.02 * p->talents.unending_fury + (p->set_bonus.tier7_2pc() ? 0.10 : 0);
  }

  double haste() const override { return 1.0; }

  double execute_time() const override
  {
    if (warrior()->_buffs.bloodsurge != 0)
      return 0;
    return base_execute_time * haste();
  }

  void schedule_execute() override
  {
    warrior_attack_t::schedule_execute();
    double cast = execute_time();
    if (cast <= 0)
      return;
    warrior_t* p = warrior();
    for (action_t* swing : { p->main_hand_attack, p->off_hand_attack })
    {
      if (!swing || !swing->execute_event)
        continue;
      event_t* e = swing->execute_event;
      double due = e->due() + cast;
      e->reschedule(due - sim->current_time);
      if (sim->log)
        log_t::output(sim, "%s %s pushes %s back to %.2f", p->name(), name(), swing->name(), due);
    }
  }

  bool ready() override
  {
    if (!warrior_attack_t::ready())
      return false;
    if (!bloodsurge)
      return true;
    double gained = warrior()->_buffs.bloodsurge;
    if (gained == 0)
      return unready_until(INFINITY);
    return sim->current_time - gained > sim->reaction_time ||
           unready_for(gained + sim->reaction_time - sim->current_time);
  }

  void execute() override
  {
    warrior_attack_t::execute();
    warrior_t* p = warrior();
    if (p->_buffs.bloodsurge != 0)
      expiration_t::end_early(p->_expirations.bloodsurge);
    trigger_tier8_2pc(this);
  }
};

const rank_t rend_ranks[] = {
  { 76, 10, 0, 0, 76, 10 }, { 71, 9, 0, 0, 63, 10 }, { 68, 8, 0, 0, 43, 10 },
  { 60, 7, 0, 0, 37, 10 },  { 0, 0, 0, 0, 0, 0 },
};

// A bleed of 5 ticks (7 with the glyph) 3 s apart: the rank's tick and a
// fifth of the weapon's damage each, a third more while the target is above
// three quarters of its health when it is applied.
struct rend_t : public warrior_attack_t
{
  rend_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("rend", p, SCHOOL_BLEED, TREE_ARMS, true)
  {
    parse_options(nullptr, options);
    init_rank(rend_ranks);
    use_main_hand();
    normalize_weapon_speed = false;
    stancemask = STANCE_BATTLE | STANCE_DEFENSIVE;
    num_ticks = p->glyphs.rending ? 7 : 5;
    base_tick_time = 3.0;
    base_multiplier *= 1.0 + 0.10 * p->talents.improved_rend;
  }

  void player_buff() override
  {
    warrior_attack_t::player_buff();
    if (sim->target->health_percentage() > 75)
      player_multiplier *= 1.35;
  }

  // The weapon's share of the ticks comes from the attack power of this
  // application, gathered before it is fixed.
  void execute() override
  {
    player_buff();
    base_td = base_td_init + calculate_weapon_damage() / 5;
    warrior_attack_t::execute();
    // only a bleed that landed brings Blood Frenzy
    if (result_is_hit())
      trigger_blood_frenzy(this);
  }

  void tick() override
  {
    action_t::tick();
    trigger_tier7_4pc(this);
    warrior_t* p = warrior();
    int rank = p->talents.taste_for_blood;
    if (rank <= 0 || sim->current_time < p->_cooldowns.taste_for_blood)
      return;
    if (!p->rng_taste_for_blood->roll(rank / 3.0))
      return;
    p->_cooldowns.taste_for_blood = sim->current_time + 6;
    p->procs_taste_for_blood->occur();
    if (sim->log)
      log_t::output(sim, "%s opens overpower through %s", p->name(), "taste_for_blood");
    p->_buffs.overpower = sim->current_time + 5;
    p->aura_gain("Overpower Activation");
  }
};

const rank_t devastate_ranks[] = {
  { 80, 5, 505, 505, 0, 15 },
  { 75, 4, 425, 425, 0, 15 },
  { 70, 3, 280, 280, 0, 15 },
  { 0, 0, 0, 0, 0, 0 },
};

struct devastate_t : public warrior_attack_t
{
  devastate_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("devastate", p, SCHOOL_PHYSICAL, TREE_PROTECTION, true)
  {
    parse_options(nullptr, options);
    init_rank(devastate_ranks);
    use_main_hand(0.5);
    may_crit = true;
    base_cost = std::max(0.0, base_cost - p->talents.puncture);
    // 5% more crit per rank of Sword and Board, 10% with the tier-8 two-piece
    base_crit += 0.05 * p->talents.sword_and_board + (p->set_bonus.tier8_2pc() ? 0.10 : 0);
  }

  void execute() override
  {
    warrior_attack_t::execute();
    trigger_sword_and_board(this);
  }
};

const rank_t revenge_ranks[] = {
  { 80, 9, 1454, 1776, 0, 5 }, { 70, 8, 855, 1045, 0, 5 }, { 63, 7, 699, 853, 0, 5 },
  { 60, 6, 643, 785, 0, 5 },   { 54, 5, 498, 608, 0, 5 },  { 0, 0, 0, 0, 0, 0 },
};

struct revenge_t : public warrior_attack_t
{
  revenge_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("revenge", p, SCHOOL_PHYSICAL, TREE_PROTECTION, true)
  {
    parse_options(nullptr, options);
    init_rank(revenge_ranks);
    cooldown = 5;
    use_main_hand(0);
    direct_power_mod = 0.207;
    may_crit = true;
    stancemask = STANCE_DEFENSIVE;
    const T& t = p->talents;
    base_multiplier *= 1.0 + 0.10 * t.improved_revenge;
    if (t.unrelenting_assault > 0)
    {
      base_multiplier *= 1.0 + 0.10 * t.unrelenting_assault;
      cooldown = std::max(0.0, 5.0 - 2.0 * t.unrelenting_assault);
    }
  }

  void execute() override
  {
    warrior_attack_t::execute();
    trigger_sword_and_board(this);
  }
};

const rank_t shield_slam_ranks[] = {
  { 80, 8, 990, 1040, 0, 20 }, { 75, 7, 837, 879, 0, 20 }, { 70, 6, 549, 577, 0, 20 },
  { 66, 5, 499, 523, 0, 20 },  { 60, 4, 447, 469, 0, 20 }, { 0, 0, 0, 0, 0, 0 },
};

// Sword and Board makes it free and ready at once, cooldown or not, and it
// uses the buff up.
struct shield_slam_t : public warrior_attack_t
{
  int sword_and_board = 0;  // option: only on Sword and Board

  shield_slam_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("shield slam", p, SCHOOL_PHYSICAL, TREE_PROTECTION, true)
  {
    const option_t own[] = {
      { "sword_and_board", OPTION_SWITCH, &sword_and_board },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(own, options);
    init_rank(shield_slam_ranks);
    base_dd_min += 1200;
    base_dd_max += 1200;
    cooldown = 6;
    use_main_hand(0);
    direct_power_mod = 0;
    may_crit = true;
    const T& t = p->talents;
    base_multiplier *= 1.0 + 0.05 * t.gag_order + (p->set_bonus.tier7_2pc() ? 0.10 : 0) +
                       (p->glyphs.blocking ? 0.10 : 0);
    base_crit += 0.05 * t.critical_block;
  }

  double cost() const override
  {
    if (warrior()->_buffs.sword_and_board != 0)
      return 0;
    return warrior_attack_t::cost();
  }

  bool ready() override
  {
    if (warrior()->_buffs.sword_and_board != 0)
      return true;
    return ready_and<warrior_attack_t>(!sword_and_board);
  }

  void execute() override
  {
    warrior_attack_t::execute();
    expiration_t::end_early(warrior()->_expirations.sword_and_board);
  }
};

struct shockwave_t : public warrior_attack_t
{
  shockwave_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("shockwave", p, SCHOOL_PHYSICAL, TREE_PROTECTION, true)
  {
    parse_options(nullptr, options);
    base_cost = 15;
    cooldown = 20;
    use_main_hand(0);
    base_dd_min = base_dd_max = 1;
    direct_power_mod = 0.75;
    may_crit = true;
    cannot_be_avoided(this);
  }
};

struct concussion_blow_t : public warrior_attack_t
{
  concussion_blow_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("concussion blow", p, SCHOOL_PHYSICAL, TREE_PROTECTION, true)
  {
    parse_options(nullptr, options);
    base_cost = 15;
    cooldown = 30;
    use_main_hand(0);
    base_dd_min = base_dd_max = 1;
    direct_power_mod = 0.75;
    may_crit = true;
  }
};

const rank_t thunderclap_ranks[] = {
  { 78, 9, 300, 300, 0, 20 }, { 73, 8, 247, 247, 0, 20 }, { 67, 7, 123, 123, 0, 20 },
  { 58, 6, 103, 103, 0, 20 }, { 48, 5, 82, 82, 0, 20 },   { 0, 0, 0, 0, 0, 0 },
};

struct thunderclap_t : public warrior_attack_t
{
  thunderclap_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("thunderclap", p, SCHOOL_PHYSICAL, TREE_PROTECTION, true)
  {
    parse_options(nullptr, options);
    init_rank(thunderclap_ranks);
    cooldown = 6;
    use_main_hand(0);
    direct_power_mod = 0.12;
    may_crit = true;
    cannot_be_avoided(this);
    base_multiplier *= 1.0 + 0.10 * p->talents.improved_thunderclap;
    base_crit += 0.05 * p->talents.incite;
  }
};

// ---------------------------------------------------------------------------
// Stances, rage cooldowns and the interrupt
// ---------------------------------------------------------------------------

// By stance value; 3 is never chosen.
const char* const stance_names[] = { "Unknown Stance", "Battle Stance", "Berserker Stance",
                                     "Unpossible Stance", "Defensive Stance" };

// Switches the stance, keeping all rage, in no time and with no global
// cooldown.  Ready whenever the warrior stands in another stance, except
// right after a switch: two entries that choose each other's stance would
// otherwise switch back and forth without the clock moving.
struct stance_t : public warrior_spell_t
{
  int switch_to = STANCE_BATTLE;
  std::string choose_str;

  stance_t(warrior_t* p, const std::string& options) : warrior_spell_t("stance", p)
  {
    const option_t own[] = {
      { "choose", OPTION_STRING, &choose_str },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(own, options);
    trigger_gcd = 0;
    base_cost = 0;

    // left empty, the battle stance
    static constexpr option_name_t choices[] = {
      { "", STANCE_BATTLE },
      { "battle", STANCE_BATTLE },
      { "berserker", STANCE_BERSERKER },
      { "zerker", STANCE_BERSERKER },
      { "def", STANCE_DEFENSIVE },
      { "defensive", STANCE_DEFENSIVE },
    };
    switch_to = option_value("choose", choose_str, choices);
  }

  bool ready() override
  {
    const warrior_t* p = warrior();
    // the turn after a switch may switch again: this answer holds for one turn
    if (p->last_stance_switch && p->last_foreground_action == p->last_stance_switch)
      return unready_until(sim->current_time);
    return state_gate(p->active_stance != switch_to);
  }

  void execute() override
  {
    warrior_t* p = warrior();
    p->aura_loss(stance_names[p->active_stance]);
    p->active_stance = switch_to;
    p->aura_gain(stance_names[p->active_stance]);
    p->last_stance_switch = this;
  }
};

// Intensify Rage shortens the rage cooldowns by 11% a rank.
double intensified(const warrior_t* p, double seconds)
{
  return seconds * reduced(0.11 * p->talents.intensify_rage);
}

// One of Bloodrage's ten rage ticks, a second apart.
struct bloodrage_buff_t : public event_t
{
  explicit bloodrage_buff_t(warrior_t* p) : event_t(p->sim, p, "Bloodrage Buff")
  {
    sim->add_event(this, 1.0);
  }

  void execute() override
  {
    warrior_t* p = warrior_of(player);
    p->resource_gain(RESOURCE_RAGE, 1.0 + 0.25 * p->talents.improved_bloodrage, p->gains_bloodrage);
    if (--p->_buffs.bloodrage > 0)
      new (sim) bloodrage_buff_t(p);
  }
};

// Half of its rage at once, a tenth of that in each of the next 10 seconds.
struct bloodrage_t : public warrior_spell_t
{
  bloodrage_t(warrior_t* p, const std::string& options) : warrior_spell_t("bloodrage", p)
  {
    parse_options(nullptr, options);
    base_cost = 0;
    cooldown = intensified(p, 60);
    trigger_gcd = 0;
  }

  // Ranks beyond the last bring the cooldown to 0: then not while its ticks
  // run, else each cast would start a new chain of them at the same moment.
  bool ready() override
  {
    return ready_and<warrior_spell_t>(zero_cooldown_gate(warrior()->_buffs.bloodrage <= 0));
  }

  void execute() override
  {
    warrior_spell_t::execute();
    warrior_t* p = warrior();
    p->_buffs.bloodrage = 10;
    p->resource_gain(RESOURCE_RAGE, 10.0 * (1.0 + 0.25 * p->talents.improved_bloodrage),
                     p->gains_bloodrage);
    new (sim) bloodrage_buff_t(p);
  }
};

struct berserker_rage_t : public warrior_spell_t
{
  berserker_rage_t(warrior_t* p, const std::string& options) : warrior_spell_t("berserker_rage", p)
  {
    parse_options(nullptr, options);
    base_cost = 0;
    cooldown = intensified(p, 30);
  }

  void execute() override
  {
    warrior_spell_t::execute();
    warrior_t* p = warrior();
    if (p->talents.improved_berserker_rage > 0)
      p->resource_gain(RESOURCE_RAGE, 10.0 * p->talents.improved_berserker_rage,
                       p->gains_berserker_rage);
  }
};

const effect_t death_wish_effect = { "Death Wish Expiration", 30, [](expiration_t& e) {
                                      e.player->aura_loss("Death Wish");
                                      warrior_of(e.player)->_buffs.death_wish = 0;
                                    } };

struct death_wish_t : public warrior_spell_t
{
  death_wish_t(warrior_t* p, const std::string& options) : warrior_spell_t("death_wish", p)
  {
    parse_options(nullptr, options);
    base_cost = 10;
    cooldown = intensified(p, 180);
    trigger_gcd = 0;
  }

  // Ranks beyond the last bring the cooldown to 0: then not while it is up.
  bool ready() override
  {
    return ready_and<warrior_spell_t>(zero_cooldown_gate(warrior()->_buffs.death_wish == 0));
  }

  void execute() override
  {
    warrior_spell_t::execute();
    warrior_t* p = warrior();
    p->aura_gain("Death Wish");
    p->_buffs.death_wish = 0.2;
    if (!death_wish_effect.refresh(p->_expirations.death_wish))
      death_wish_effect.post(sim, p, p->_expirations.death_wish);
  }
};

const effect_t recklessness_effect = { "Recklessness Expiration", 12, [](expiration_t& e) {
                                        e.player->aura_loss("Recklessness");
                                        warrior_of(e.player)->_buffs.recklessness = 0;
                                      } };

// Three special attacks within 12 s crit for sure.
struct recklessness_t : public warrior_spell_t
{
  recklessness_t(warrior_t* p, const std::string& options) : warrior_spell_t("recklessness", p)
  {
    parse_options(nullptr, options);
    base_cost = 0;
    cooldown = intensified(p, 300);
    stancemask = STANCE_BERSERKER;
  }

  void execute() override
  {
    warrior_spell_t::execute();
    warrior_t* p = warrior();
    p->aura_gain("Recklessness");
    p->_buffs.recklessness = 3;
    if (!recklessness_effect.refresh(p->_expirations.recklessness))
      recklessness_effect.post(sim, p, p->_expirations.recklessness);
  }
};

// Only against a target that is casting; it neither misses nor crits and
// deals a single point of damage.
struct pummel_t : public warrior_attack_t
{
  pummel_t(warrior_t* p, const std::string& options)
    : warrior_attack_t("pummel", p, SCHOOL_PHYSICAL, TREE_FURY, true)
  {
    parse_options(nullptr, options);
    base_cost = 10;
    cooldown = 10;
    trigger_gcd = 0;
    base_dd_min = base_dd_max = 1;
    may_miss = may_dodge = may_block = may_glance = may_crit = may_resist = false;
  }

  bool ready() override { return ready_and<warrior_attack_t>(sim->target->casting != 0); }
};

// ---------------------------------------------------------------------------
// The action table
// ---------------------------------------------------------------------------

typedef action_row_t<warrior_t, warrior_t::talents_t> warrior_action_row_t;

// Compared exactly, in this order.
const warrior_action_row_t warrior_actions[] = {
  { "auto_attack", nullptr, nullptr, make_auto_attack },
  { "berserker_rage", nullptr, nullptr, make_action<berserker_rage_t> },
  { "bladestorm", &T::bladestorm, "bladestorm", make_action<bladestorm_t> },
  { "bloodrage", nullptr, nullptr, make_action<bloodrage_t> },
  { "bloodthirst", &T::bloodthirst, "bloodthirst", make_action<bloodthirst_t> },
  { "death_wish", nullptr, nullptr, make_action<death_wish_t> },
  { "execute", nullptr, nullptr, make_action<execute_t> },
  { "heroic_strike", nullptr, nullptr, make_action<heroic_strike_t> },
  { "mortal_strike", &T::mortal_strike, "mortal_strike", make_action<mortal_strike_t> },
  { "overpower", nullptr, nullptr, make_action<overpower_t> },
  { "pummel", nullptr, nullptr, make_action<pummel_t> },
  { "recklessness", nullptr, nullptr, make_action<recklessness_t> },
  { "rend", nullptr, nullptr, make_action<rend_t> },
  { "slam", nullptr, nullptr, make_action<slam_t> },
  { "stance", nullptr, nullptr, make_action<stance_t> },
  { "whirlwind", nullptr, nullptr, make_action<whirlwind_t> },
  { "concussion_blow", &T::concussion_blow, "concussion_blow", make_action<concussion_blow_t> },
  { "devastate", &T::devastate, "devastate", make_action<devastate_t> },
  { "shockwave", &T::shockwave, "shockwave", make_action<shockwave_t> },
  { "revenge", nullptr, nullptr, make_action<revenge_t> },
  { "shield_slam", nullptr, nullptr, make_action<shield_slam_t> },
  { "thunderclap", nullptr, nullptr, make_action<thunderclap_t> },
};
static_assert(sizeof warrior_actions / sizeof warrior_actions[0] == 22, "22 action keywords");
}  // namespace

// The names for the reference: the class's action and glyph tables, its pets.
void warrior_t::list_names(name_list_t& names)
{
  list_action_rows(names, talents, warrior_actions);
  list_glyph_rows(names, glyph_names);
  player_t::list_names(names);
}

// The warrior's own actions by keyword (a talent ability refuses a warrior
// without its talent), else the generic actions and consumables.
action_t* warrior_t::create_action(const std::string& action_name, const std::string& options_str)
{
  if (const warrior_action_row_t* row =
        find_action_row(this, talents, warrior_actions, action_name))
    return row->create(this, options_str);
  return player_t::create_action(action_name, options_str);
}

// Builds a warrior; it has no pets.
player_t* player_t::create_warrior(sim_t* sim, const std::string& name)
{
  return new warrior_t(sim, name);
}

// The player as its warrior; only code that knows it is one asks.
warrior_t* player_t::cast_warrior()
{
  assert(type == WARRIOR);
  return static_cast<warrior_t*>(this);
}
