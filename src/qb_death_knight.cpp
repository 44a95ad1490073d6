// The death knight: its class state with the six runes and runic power, its
// options, talents and glyphs, the action walk that makes a list a repeating
// sequence, the rune-paying attack and spell bases, the strikes, spells and
// diseases, the blood talents' procs and the bloodworm guardians.
//
// Runes are plain slots of the death knight (a ready time and type bits);
// an ability's readiness check picks the slots it would spend, its
// execution spends them, and a miss gives them back.  Timed effects are
// plain fields with the pending events that end them (`_expirations`).
#include "quillbex.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

struct rune_ability_t;

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

// Rune type bits: the two low bits are the slot's base type.
enum rune_bits
{
  RUNE_BLOOD = 1,
  RUNE_FROST = 2,
  RUNE_UNHOLY = 3,
  RUNE_BASE_MASK = 3,
  RUNE_DEATH = 4,
  RUNE_WAS_DEATH = 8
};
constexpr int RUNE_SLOTS = 6;

// One rune: ready once the clock is at or past `cooldown_ready`.
struct rune_t
{
  double cooldown_ready = 0;
  int type = 0;

  int base() const { return type & RUNE_BASE_MASK; }
  bool death() const { return (type & RUNE_DEATH) != 0; }
  bool ready(double now) const { return now >= cooldown_ready; }
};

// Built only by player_t::create_death_knight; code outside this file sees a
// player_t and reaches the class through player_t::cast_death_knight.  Its
// four bloodworms are players of the simulation; the death knight does not
// own them.
struct death_knight_t : public player_t
{
  // the diseases' observer slots: set while each ticks
  action_t* active_blood_plague = nullptr;
  action_t* active_frost_fever = nullptr;
  int diseases = 0;                  // diseases ticking on the target, 0 to 2
  pet_t* active_bloodworms[4] = {};  // summoned bloodworms, filled from slot 3 down
  double butchery_timer = 0;         // regeneration time towards the next Butchery gain

  struct death_knight_buffs_t
  {
    int bloody_vengeance;  // stacks, 0 to 3
    int scent_of_blood;    // charges
  } _buffs = {};

  struct death_knight_cooldowns_t
  {
    double bloodworms;  // no new worms until the clock is past this
    double hysteria;    // the hysteria action waits until the clock is past this
  } _cooldowns = {};

  struct death_knight_expirations_t
  {
    event_t *bloodworms, *bloody_vengeance, *scent_of_blood;
  } _expirations = {};

  gain_t *gains_rune_abilities, *gains_butchery, *gains_power_refund, *gains_scent_of_blood;
  proc_t *procs_abominations_might, *procs_bloodworms, *procs_bloody_vengeance,
    *procs_scent_of_blood, *procs_sudden_doom;
  uptime_t *uptimes_abominations_might, *uptimes_bloodworms, *uptimes_bloody_vengeance,
    *uptimes_hysteria, *uptimes_scent_of_blood;

  action_t* melee_main_hand = nullptr;  // the white swings, built by "auto_attack"
  action_t* melee_off_hand = nullptr;   // stays null with an empty off hand
  action_t* blood_plague = nullptr;     // the diseases, built after the user's list
  action_t* frost_fever = nullptr;
  action_t* sudden_doom_death_coil = nullptr;  // the free coil, with Sudden Doom only
  int scent_of_blood_interval = 0;             // option: seconds between Scent of Blood rolls

  struct talents_t
  {
    // blood
    int butchery, subversion, bladed_armor, scent_of_blood, two_handed_weapon_spec, dark_conviction,
      death_rune_mastery, bloody_strikes, veteran_of_the_third_war, bloody_vengeance,
      abominations_might, bloodworms, hysteria, improved_death_strike, sudden_doom, heart_strike,
      might_of_mograine, blood_gorged, dancing_rune_weapon;
    // frost
    int improved_icy_touch, runic_power_mastery, toughness, black_ice, nerves_of_cold_steel,
      icy_talons, annihilation, killing_machine, chill_of_the_grave, endless_winter, glacier_rot,
      deathchill, improved_icy_talons, merciless_combat, rime, chilblains, hungering_cold,
      blood_of_the_north, unbreakable_armor, frost_strike, guile_of_gorefiend, tundra_stalker,
      howling_blast;
    // unholy; position 28 is read from talent strings only and acts on nothing
    int vicious_strikes, virulence, epidemic, morbidity, ravenous_dead, outbreak, necrosis,
      corpse_explosion, blood_caked_blade, master_of_ghouls, unholy_blight, impurity, dirge,
      reaping, ghoul_frenzy, desecration, improved_unholy_presence, night_of_the_dead, crypt_fever,
      bone_shield, wandering_plague, ebon_plaguebringer, unholy_position_28, rage_of_rivendare,
      summon_gargoyle;
  } talents = {};

  // Accepted and kept; none changes a fight.
  struct glyphs_t
  {
    int blood_tap, horn_of_winter, heart_strike, blood_strike, chains_of_ice, dancing_rune_weapon,
      dark_death, death_strike, death_and_decay, disease, frost_strike, howling_blast,
      hungering_cold, icy_touch, obliterate, plague_strike, rune_strike, scourge_strike,
      strangulate, unholy_blight, the_ghoul;
  } glyphs = {};

  // Talent-string digits at the 19 tree positions the death knight has no
  // talent for land here, so every position has a field and none acts.
  int unmodelled_ranks[19] = {};

  rune_t runes[RUNE_SLOTS];
  // Set by the readiness check of a "once" ability not yet used in this
  // pass; the walk stops at such an ability when it is not ready.
  bool wait_for_once = false;
  // Every ability of the rune bases, whose "used" marks a new pass clears.
  std::vector<rune_ability_t*> rune_abilities;

  death_knight_t(sim_t* sim, const std::string& name);

  void init_base() override;
  void init_resources(bool force = false) override;
  void init_actions() override;
  void reset() override;
  void combat_begin() override;
  double composite_attack_power() const override;
  action_t* execute_action() override;
  void regen(double periodicity) override;
  int primary_resource() const override { return RESOURCE_RUNIC; }
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& blood, std::vector<int*>& frost,
                        std::vector<int*>& unholy) override;
  std::vector<option_t>& get_options() override;
  bool save(FILE* file) override;
  action_t* create_action(const std::string& name, const std::string& options) override;
  pet_t* create_pet(const std::string& name) override;
  void list_names(name_list_t& names) override;

  // Ready runes of each base type (slot pairs 0-1, 2-3, 4-5), death runes included.
  int ready_runes(int base_type) const;
};

static_assert(sizeof(death_knight_t::talents_t) == 67 * sizeof(int),
              "the death knight has 67 talent fields");
static_assert(sizeof(death_knight_t::glyphs_t) == 21 * sizeof(int), "21 glyphs");

// The player as its death knight; only code that knows it is one asks.
death_knight_t* player_t::cast_death_knight()
{
  assert(type == DEATH_KNIGHT);
  return static_cast<death_knight_t*>(this);
}

// ---------------------------------------------------------------------------
// Options, talents and glyphs
// ---------------------------------------------------------------------------

namespace
{
typedef death_knight_t::talents_t T;
typedef death_knight_t::glyphs_t G;

// One position of a talent tree: the talent's option name and rank field,
// both null where the death knight has no talent.
struct talent_cell_t
{
  const char* name;
  int T::*field;
};

// clang-format off
constexpr talent_cell_t blood_tree[28] = {
  { "butchery", &T::butchery },
  { "subversion", &T::subversion },
  {},
  { "bladed_armor", &T::bladed_armor },
  { "scent_of_blood", &T::scent_of_blood },
  { "two_handed_weapon_spec", &T::two_handed_weapon_spec },
  {},
  { "dark_conviction", &T::dark_conviction },
  { "death_rune_mastery", &T::death_rune_mastery },
  {},
  {},
  {},
  { "bloody_strikes", &T::bloody_strikes },
  { "veteran_of_the_third_war", &T::veteran_of_the_third_war },
  {},
  { "bloody_vengeance", &T::bloody_vengeance },
  { "abominations_might", &T::abominations_might },
  { "bloodworms", &T::bloodworms },
  { "hysteria", &T::hysteria },
  {},
  { "improved_death_strike", &T::improved_death_strike },
  { "sudden_doom", &T::sudden_doom },
  {},
  {},
  { "heart_strike", &T::heart_strike },
  { "might_of_mograine", &T::might_of_mograine },
  { "blood_gorged", &T::blood_gorged },
  { "dancing_rune_weapon", &T::dancing_rune_weapon },
};
// clang-format on

// clang-format off
constexpr talent_cell_t frost_tree[28] = {
  { "improved_icy_touch", &T::improved_icy_touch },
  { "runic_power_mastery", &T::runic_power_mastery },
  { "toughness", &T::toughness },
  {},
  { "black_ice", &T::black_ice },
  { "nerves_of_cold_steel", &T::nerves_of_cold_steel },
  { "icy_talons", &T::icy_talons },
  {},
  { "annihilation", &T::annihilation },
  { "killing_machine", &T::killing_machine },
  { "chill_of_the_grave", &T::chill_of_the_grave },
  { "endless_winter", &T::endless_winter },
  {},
  { "glacier_rot", &T::glacier_rot },
  { "deathchill", &T::deathchill },
  { "improved_icy_talons", &T::improved_icy_talons },
  { "merciless_combat", &T::merciless_combat },
  { "rime", &T::rime },
  { "chilblains", &T::chilblains },
  { "hungering_cold", &T::hungering_cold },
  {},
  { "blood_of_the_north", &T::blood_of_the_north },
  { "unbreakable_armor", &T::unbreakable_armor },
  {},
  { "frost_strike", &T::frost_strike },
  { "guile_of_gorefiend", &T::guile_of_gorefiend },
  { "tundra_stalker", &T::tundra_stalker },
  { "howling_blast", &T::howling_blast },
};
// clang-format on

// Position 28 has a field but no option.
// clang-format off
constexpr talent_cell_t unholy_tree[30] = {
  { "vicious_strikes", &T::vicious_strikes },
  { "virulence", &T::virulence },
  {},
  { "epidemic", &T::epidemic },
  { "morbidity", &T::morbidity },
  {},
  { "ravenous_dead", &T::ravenous_dead },
  { "outbreak", &T::outbreak },
  { "necrosis", &T::necrosis },
  { "corpse_explosion", &T::corpse_explosion },
  {},
  { "blood_caked_blade", &T::blood_caked_blade },
  { "master_of_ghouls", &T::master_of_ghouls },
  { "unholy_blight", &T::unholy_blight },
  { "impurity", &T::impurity },
  { "dirge", &T::dirge },
  {},
  { "reaping", &T::reaping },
  { "ghoul_frenzy", &T::ghoul_frenzy },
  { "desecration", &T::desecration },
  {},
  { "improved_unholy_presence", &T::improved_unholy_presence },
  { "night_of_the_dead", &T::night_of_the_dead },
  { "crypt_fever", &T::crypt_fever },
  { "bone_shield", &T::bone_shield },
  { "wandering_plague", &T::wandering_plague },
  { "ebon_plaguebringer", &T::ebon_plaguebringer },
  { nullptr, &T::unholy_position_28 },
  { "rage_of_rivendare", &T::rage_of_rivendare },
  { "summon_gargoyle", &T::summon_gargoyle },
};
// clang-format on

// A tree's rank fields by position, for the talent-string reader.
template <size_t N>
struct talent_column_t
{
  int T::*field[N];
};

template <size_t N>
constexpr talent_column_t<N> column_of(const talent_cell_t (&cells)[N])
{
  talent_column_t<N> column {};
  for (size_t i = 0; i < N; i++)
    column.field[i] = cells[i].field;
  return column;
}

constexpr talent_column_t<28> blood_column = column_of(blood_tree);
constexpr talent_column_t<28> frost_column = column_of(frost_tree);
constexpr talent_column_t<30> unholy_column = column_of(unholy_tree);

typedef named_field_t<G> glyph_option_t;

// clang-format off
const glyph_option_t glyph_options[] = {
  { "glyph_blood_tap", &G::blood_tap },
  { "glyph_horn_of_winter", &G::horn_of_winter },
  { "glyph_heart_strike", &G::heart_strike },
  { "glyph_blood_strike", &G::blood_strike },
  { "glyph_chains_of_ice", &G::chains_of_ice },
  { "glyph_dancing_rune_weapon", &G::dancing_rune_weapon },
  { "glyph_dark_death", &G::dark_death },
  { "glyph_death_strike", &G::death_strike },
  { "glyph_death_and_decay", &G::death_and_decay },
  { "glyph_disease", &G::disease },
  { "glyph_frost_strike", &G::frost_strike },
  { "glyph_howling_blast", &G::howling_blast },
  { "glyph_hungering_cold", &G::hungering_cold },
  { "glyph_icy_touch", &G::icy_touch },
  { "glyph_obliterate", &G::obliterate },
  { "glyph_plague_strike", &G::plague_strike },
  { "glyph_rune_strike", &G::rune_strike },
  { "glyph_scourge_strike", &G::scourge_strike },
  { "glyph_strangulate", &G::strangulate },
  { "glyph_unholy_blight", &G::unholy_blight },
  { "glyph_the_ghoul", &G::the_ghoul },
};
// clang-format on
static_assert(std::size(glyph_options) == 21, "one switch per glyph");
}  // namespace

// The player's options, then one row per talent in tree order, one switch
// per glyph and the Scent of Blood period; built on the first call.
std::vector<option_t>& death_knight_t::get_options()
{
  if (!options.empty())
    return options;
  player_t::get_options();
  auto add_talents = [this](const auto& tree) {
    for (const talent_cell_t& cell : tree)
      if (cell.name)
        options.push_back(option_t { cell.name, OPTION_TALENT, &(talents.*cell.field) });
  };
  add_talents(blood_tree);
  add_talents(frost_tree);
  add_talents(unholy_tree);
  add_field_options(options, OPTION_SWITCH, glyphs, glyph_options);
  options.push_back(
    option_t { "scent_of_blood_interval", OPTION_INT, &scent_of_blood_interval, 0 });
  return options;
}

// Hands the talent-string reader the rank field of every position of the
// blood, frost and unholy trees (28, 28 and 30 positions).
bool death_knight_t::get_talent_trees(std::vector<int*>& blood, std::vector<int*>& frost,
                                      std::vector<int*>& unholy)
{
  talent_columns_t<talents_t> columns(talents, unmodelled_ranks);
  columns.add(blood, blood_column.field);
  columns.add(frost, frost_column.field);
  columns.add(unholy, unholy_column.field);
  return true;
}

// The player's lines, then the death knight's own options that differ from
// their defaults, so that the profile reads back into the same death knight.
bool death_knight_t::save(FILE* file)
{
  player_t::save(file);
  save_switches(file, glyphs, glyph_options);
  if (scent_of_blood_interval != 0)
    fprintf(file, "scent_of_blood_interval=%d\n", scent_of_blood_interval);
  return true;
}

// ---------------------------------------------------------------------------
// Construction, base values and the iteration hooks
// ---------------------------------------------------------------------------

// The rune slots take their base types, blood, frost and unholy in pairs;
// Bladed Armor reads the armour snapshots.
death_knight_t::death_knight_t(sim_t* sim, const std::string& name)
  : player_t(sim, DEATH_KNIGHT, name)
{
  for (int i = 0; i < RUNE_SLOTS; i++)
    runes[i].type = i / 2 + 1;

  gains_rune_abilities = get_gain("rune_abilities");
  gains_butchery = get_gain("butchery");
  gains_power_refund = get_gain("power_refund");
  gains_scent_of_blood = get_gain("scent_of_blood");
  procs_abominations_might = get_proc("abominations_might");
  procs_bloodworms = get_proc("bloodworms");
  procs_bloody_vengeance = get_proc("bloody_vengeance");
  procs_scent_of_blood = get_proc("scent_of_blood");
  procs_sudden_doom = get_proc("sudden_doom");
  uptimes_abominations_might = get_uptime("abominations_might");
  uptimes_bloodworms = get_uptime("bloodworms");
  uptimes_bloody_vengeance = get_uptime("bloody_vengeance");
  uptimes_hysteria = get_uptime("hysteria");
  uptimes_scent_of_blood = get_uptime("scent_of_blood");

  armor_snapshots = true;
}

// Base values of a level-80 death knight, written over the player's
// defaults.  The game has death knights from patch 3.1.0 on; the patch is
// checked here rather than when the class keyword is read, so that a
// "patch" given after the keyword counts.
void death_knight_t::init_base()
{
  if (!sim->after(3, 1, 0))
    quit_run("quillbex: Player %s is a death knight, which needs patch 3.1.0 or later "
             "(patch=%d.%d.%d).\n",
             name(), (int)(sim->patch / 10000), (int)(sim->patch / 100 % 100),
             (int)(sim->patch % 100));

  attribute_base[ATTR_STRENGTH] = 185;
  attribute_base[ATTR_AGILITY] = 112;
  attribute_base[ATTR_STAMINA] = 169;
  attribute_base[ATTR_INTELLECT] = 35;
  attribute_base[ATTR_SPIRIT] = 60;

  attribute_multiplier_initial[ATTR_STRENGTH] *=
    1.0 + 0.02 * talents.veteran_of_the_third_war + 0.01 * talents.abominations_might;
  attribute_multiplier_initial[ATTR_STAMINA] *= 1.0 + 0.02 * talents.veteran_of_the_third_war;
  for (int a : { ATTR_STRENGTH, ATTR_STAMINA })
    attribute_multiplier[a] = attribute_multiplier_initial[a];

  base_attack_power = -20;
  initial_attack_power_per_strength = attack_power_per_strength = 2.0;
  base_attack_crit = 0.0318669;
  initial_attack_crit_per_agility = attack_crit_per_agility =
    rating_t::interpolate(level, 0, 0, 0.00016012899992233744);
  base_attack_expertise = 0.005 * talents.veteran_of_the_third_war;

  resource_base[RESOURCE_HEALTH] = rating_t::interpolate(level, 8121, 8121, 8121);
  health_per_stamina = 10;
  base_gcd = 1.5;
  resource_base[RESOURCE_RUNIC] = 100 + 15 * talents.runic_power_mastery;
}

// Every fight begins with no runic power.
void death_knight_t::init_resources(bool force)
{
  player_t::init_resources(force);
  resource_current[RESOURCE_RUNIC] = 0;
}

// Bladed Armor: a point of attack power per 180 / rank points of armour.
double death_knight_t::composite_attack_power() const
{
  double ap = player_t::composite_attack_power();
  if (talents.bladed_armor)
    ap += composite_armor_snapshot() * talents.bladed_armor / 180.0;
  return ap;
}

// Butchery gives its rank in runic power every 5 s of regeneration time,
// fighting or not; at most one gain per call, the rest carried over.
void death_knight_t::regen(double periodicity)
{
  butchery_timer += periodicity;
  if (butchery_timer >= 5.0)
  {
    butchery_timer -= 5.0;
    if (talents.butchery && !sim->infinite_resource[RESOURCE_RUNIC])
      resource_gain(RESOURCE_RUNIC, talents.butchery, gains_butchery);
  }
  player_t::regen(periodicity);
}

int death_knight_t::ready_runes(int base_type) const
{
  int first = 2 * (base_type - 1);
  double now = sim->current_time;
  return (int)runes[first].ready(now) + (int)runes[first + 1].ready(now);
}

namespace
{
const char* const rune_type_names[] = { "none", "blood", "frost", "unholy" };

// Rolls Scent of Blood every `scent_of_blood_interval` seconds for the whole
// fight, each roll posting the next.
struct scent_of_blood_proc_t : public event_t
{
  scent_of_blood_proc_t(sim_t* sim, death_knight_t* p) : event_t(sim, p, "Scent of Blood Proc")
  {
    sim->add_event(this, p->scent_of_blood_interval);
  }
  void execute() override;
};
}  // namespace

// The runes start every fight ready, plain, and as if ready since 3 s
// before it, so the first spend counts its recharge from the clock.
void death_knight_t::reset()
{
  player_t::reset();
  active_blood_plague = active_frost_fever = nullptr;
  for (pet_t*& worm : active_bloodworms)
    worm = nullptr;
  diseases = 0;
  _buffs = {};
  butchery_timer = 0;
  _cooldowns = {};
  _expirations = {};
  for (rune_t& r : runes)
  {
    r.cooldown_ready = -3.0;
    r.type = r.base();
  }
}

// The player's start, then the chain of Scent of Blood rolls when the
// talent and a period are given.
void death_knight_t::combat_begin()
{
  player_t::combat_begin();
  if (talents.scent_of_blood && scent_of_blood_interval > 0)
    new (sim) scent_of_blood_proc_t(sim, this);
}

// ---------------------------------------------------------------------------
// Runes
// ---------------------------------------------------------------------------

// The rune side of every death knight attack and spell: what it costs, the
// slots its last successful readiness check chose, whether the action walk
// runs it once per pass and whether it ran in this pass, and the rune-count
// conditions of its options (-1 asks nothing).
struct rune_ability_t
{
  int cost_blood = 0, cost_frost = 0, cost_unholy = 0;
  double death_rune_chance = 0;  // rolled once per execution for every rune it spends
  bool use_runes[RUNE_SLOTS] = {};
  int once = 1;
  int used = 0;
  // by base type less one: exactly, at least, at most that many ready runes
  int runes_equal[3] = { -1, -1, -1 };
  int runes_above[3] = { -1, -1, -1 };
  int runes_below[3] = { -1, -1, -1 };

  explicit rune_ability_t(death_knight_t* p) { p->rune_abilities.push_back(this); }
  virtual ~rune_ability_t() {}

  void clear_marks()
  {
    std::fill(std::begin(use_runes), std::end(use_runes), false);
    used = 0;
  }
};

namespace
{
// Picks the slots that pay the counts: plain runes of each type first, the
// lower slot of a pair first, then ready death runes from the highest slot
// down for whatever is left, of any type.  True with `use` filled when the
// ready runes pay it all; false with `use` untouched otherwise.
bool group_runes(const death_knight_t* p, int blood, int frost, int unholy, bool (&use)[RUNE_SLOTS])
{
  int need[4] = { 0, blood, frost, unholy };
  int total = blood + frost + unholy;
  bool marks[RUNE_SLOTS] = {};
  double now = p->sim->current_time;

  for (int i = 0; i < RUNE_SLOTS && total > 0; i++)
  {
    const rune_t& r = p->runes[i];
    if (r.ready(now) && !r.death() && need[r.base()] > 0)
    {
      marks[i] = true;
      need[r.base()]--;
      total--;
    }
  }
  for (int i = RUNE_SLOTS - 1; i >= 0 && total > 0; i--)
  {
    const rune_t& r = p->runes[i];
    if (!marks[i] && r.ready(now) && r.death())
    {
      marks[i] = true;
      total--;
    }
  }
  if (total > 0)
    return false;
  std::copy(std::begin(marks), std::end(marks), std::begin(use));
  return true;
}

death_knight_t* death_knight_of(action_t* a)
{
  return a->player->cast_death_knight();
}

// The rune options go in front of the ability's own, then the common ones.
void parse_rune_options(action_t* a, rune_ability_t& r, const option_t* own_options,
                        const std::string& options_str)
{
  std::vector<option_t> rows = {
    { "blood", OPTION_INT, &r.runes_equal[0] },   { "blood>", OPTION_INT, &r.runes_above[0] },
    { "blood<", OPTION_INT, &r.runes_below[0] },  { "frost", OPTION_INT, &r.runes_equal[1] },
    { "frost>", OPTION_INT, &r.runes_above[1] },  { "frost<", OPTION_INT, &r.runes_below[1] },
    { "once", OPTION_SWITCH, &r.once },           { "unholy", OPTION_INT, &r.runes_equal[2] },
    { "unholy>", OPTION_INT, &r.runes_above[2] }, { "unholy<", OPTION_INT, &r.runes_below[2] },
  };
  if (own_options)
    option_t::copy(rows, own_options);
  rows.push_back(option_t { nullptr, OPTION_NONE, nullptr });
  a->action_t::parse_options(rows.data(), options_str);
}

// The walk's "once" rule, checked before anything else: a once-ability
// used in this pass is not ready, and one not yet used makes the walk wait
// for it should any later gate fail.
bool once_allows(death_knight_t* p, const rune_ability_t& r)
{
  if (!r.once || r.used)
  {
    p->wait_for_once = false;
    return !r.once;
  }
  p->wait_for_once = true;
  return true;
}

// The ready-rune counts the options ask for, then the runes to pay with.
bool runes_allow(death_knight_t* p, rune_ability_t& r)
{
  for (int k = 0; k < 3; k++)
  {
    int n = p->ready_runes(k + 1);
    if ((r.runes_equal[k] != -1 && n != r.runes_equal[k]) ||
        (r.runes_above[k] != -1 && n < r.runes_above[k]) ||
        (r.runes_below[k] != -1 && n > r.runes_below[k]))
      return false;
  }
  return group_runes(p, r.cost_blood, r.cost_frost, r.cost_unholy, r.use_runes);
}

[[gnu::noinline, gnu::cold]] void log_ready_runes(death_knight_t* p)
{
  double now = p->sim->current_time;
  int death = 0;
  for (const rune_t& r : p->runes)
    death += r.ready(now) && r.death();
  log_t::output(p->sim, "%s has runes ready: %d blood, %d frost, %d unholy (%d of them death)",
                p->name(), p->ready_runes(RUNE_BLOOD), p->ready_runes(RUNE_FROST),
                p->ready_runes(RUNE_UNHOLY), death);
}

// Runic power first, then the marked runes.  A rune spent within 2 s of
// becoming ready loses none of its recharge: it is ready 10 s after it
// became ready; later, 10 s after the spend.  One roll decides whether every
// rune spent becomes a death rune; a rune that was one keeps that in mind,
// so a refund can give it back.
void spend_runes(action_t* a, rune_ability_t& r)
{
  death_knight_t* p = death_knight_of(a);
  sim_t* sim = a->sim;
  double c = a->cost();
  if (c > 0)
    a->action_t::consume_resource();
  else
    a->resource_consumed = 0;

  bool convert = r.death_rune_chance != 0 && sim->roll(r.death_rune_chance);
  double now = sim->current_time;
  bool spent = false;
  for (int i = 0; i < RUNE_SLOTS; i++)
  {
    if (!r.use_runes[i])
      continue;
    rune_t& rune = p->runes[i];
    assert(now >= rune.cooldown_ready);
    bool was_death = rune.death();
    rune.cooldown_ready = now <= rune.cooldown_ready + 2 ? rune.cooldown_ready + 10 : now + 10;
    rune.type = rune.base() | (was_death ? RUNE_WAS_DEATH : 0) | (convert ? RUNE_DEATH : 0);
    spent = true;
    if (sim->log)
      log_t::output(sim, "%s spends rune %d (%s%s) on %s, ready at %.2f%s", p->name(), i,
                    was_death ? "death, " : "", rune_type_names[rune.base()], a->name(),
                    rune.cooldown_ready, convert ? ", now a death rune" : "");
  }
  if (spent && sim->log)
    log_ready_runes(p);
}

// An ability that fails to hit gets its runes back at once, each with the
// death state it had before the spend.
void refund_runes(action_t* a, rune_ability_t& r)
{
  death_knight_t* p = death_knight_of(a);
  bool refunded = false;
  for (int i = 0; i < RUNE_SLOTS; i++)
  {
    if (!r.use_runes[i])
      continue;
    rune_t& rune = p->runes[i];
    rune.cooldown_ready = 0;
    rune.type = rune.base() | ((rune.type & RUNE_WAS_DEATH) ? RUNE_DEATH : 0);
    refunded = true;
    if (a->sim->log)
      log_t::output(a->sim, "%s gets rune %d (%s%s) back from %s", p->name(), i,
                    rune.death() ? "death, " : "", rune_type_names[rune.base()], a->name());
  }
  if (refunded && a->sim->log)
    log_ready_runes(p);
}
}  // namespace

// ---------------------------------------------------------------------------
// Talent procs
// ---------------------------------------------------------------------------

namespace
{
void trigger_bloodworms(action_t* a);
void stack_bloody_vengeance(action_t* a);
void trigger_abominations_might(action_t* a, double factor);
void trigger_hysteria(player_t* target);
}  // namespace

// ---------------------------------------------------------------------------
// The attack and spell bases
// ---------------------------------------------------------------------------

namespace
{
// After the base execution: a hit marks the ability used in this pass and
// pays out its negative cost as runic power; a miss, dodge, parry or resist
// marks only an ability that costs runic power, gives 90% of what it
// charged back, and returns the runes.
void finish_execution(action_t* a, rune_ability_t& r, bool weapon_hit_procs)
{
  death_knight_t* p = death_knight_of(a);
  double c = a->cost();
  if (a->result_is_hit())
  {
    r.used = 1;
    if (c < 0)
      p->resource_gain(RESOURCE_RUNIC, -c, p->gains_rune_abilities);
    if (weapon_hit_procs)
      trigger_bloodworms(a);
    if (a->result == RESULT_CRIT)
      stack_bloody_vengeance(a);
    return;
  }
  if (c > 0)
    r.used = 1;
  if (a->resource_consumed > 0)
    p->resource_gain(RESOURCE_RUNIC, 0.9 * a->resource_consumed, p->gains_power_refund);
  refund_runes(a, r);
}

// Strikes and white swings.  They crit within the one attack table, never
// glance (the white swings excepted) and need a melee weapon to be ready.
struct death_knight_attack_t : public attack_t, public rune_ability_t
{
  bool requires_weapon = true;

  death_knight_attack_t(const char* n, death_knight_t* p, int school, int tree)
    : attack_t(n, p, RESOURCE_RUNIC, school, tree, false), rune_ability_t(p)
  {
    may_crit = true;
    may_glance = false;
    weapon_multiplier *= 1.0 + 0.02 * p->talents.two_handed_weapon_spec;
    base_crit += 0.01 * p->talents.dark_conviction;
  }

  death_knight_t* dk() const { return player->cast_death_knight(); }

  // A strike with the main-hand weapon: the attack-power share of its
  // weapon damage uses the weapon's normalised speed.
  void strike_with_main_hand(double multiplier)
  {
    weapon = &player->main_hand_weapon;
    weapon_multiplier *= multiplier;
    normalize_weapon_speed = true;
    require_weapon();
  }

  void parse_options(const option_t* options, const std::string& options_str) override
  {
    parse_rune_options(this, *this, options, options_str);
  }

  // Bloody Vengeance for physical strikes, then Blood-Gorged.
  void player_buff() override
  {
    attack_t::player_buff();
    death_knight_t* p = dk();
    if (school == SCHOOL_PHYSICAL)
    {
      player_multiplier *= 1.0 + 0.01 * p->talents.bloody_vengeance * p->_buffs.bloody_vengeance;
      sample(p->uptimes_bloody_vengeance, p->_buffs.bloody_vengeance > 0);
      sample(p->uptimes_hysteria, p->buffs.hysteria != 0);
    }
    sample(p->uptimes_abominations_might, p->buffs.abominations_might != 0);
    if (int gorged = p->talents.blood_gorged)
    {
      player_penetration += 0.02 * gorged;
      if (p->resource_current[RESOURCE_HEALTH] >= 0.75 * p->resource_max[RESOURCE_HEALTH])
        player_multiplier *= 1.0 + 0.02 * gorged;
    }
    if (sim->debug)
      log_t::output(sim,
                    "death_knight_attack_t::player_buff: %s hit=%.2f crit=%.2f power=%.2f "
                    "penetration=%.0f, p_mult=%.0f",
                    name(), player_hit, player_crit, player_spell_power, player_penetration,
                    player_multiplier);
  }

  void consume_resource() override { spend_runes(this, *this); }

  void execute() override
  {
    attack_t::execute();
    finish_execution(this, *this, true);
  }

  bool ready() override
  {
    death_knight_t* p = dk();
    if (!once_allows(p, *this))
      return false;
    if (!attack_t::ready())
      return false;
    if (requires_weapon && (!weapon || weapon->group() == WEAPON_RANGED))
      return false;
    return runes_allow(p, *this);
  }

  void reset() override
  {
    clear_marks();
    attack_t::reset();
  }
};

// Spells, whose power is attack power and whose crits deal double damage.
struct death_knight_spell_t : public spell_t, public rune_ability_t
{
  death_knight_spell_t(const char* n, death_knight_t* p, int school, int tree)
    : spell_t(n, p, RESOURCE_RUNIC, school, tree), rune_ability_t(p)
  {
    may_crit = true;
    base_spell_power_multiplier = 0;
    base_attack_power_multiplier = 1;
    base_crit += 0.01 * p->talents.dark_conviction;
  }

  death_knight_t* dk() const { return player->cast_death_knight(); }

  void parse_options(const option_t* options, const std::string& options_str) override
  {
    parse_rune_options(this, *this, options, options_str);
  }

  void player_buff() override
  {
    spell_t::player_buff();
    death_knight_t* p = dk();
    if (school == SCHOOL_PHYSICAL && p->talents.bloody_vengeance)
    {
      player_multiplier *= 1.0 + 0.01 * p->talents.bloody_vengeance * p->_buffs.bloody_vengeance;
      sample(p->uptimes_bloody_vengeance, p->_buffs.bloody_vengeance > 0);
    }
    sample(p->uptimes_abominations_might, p->buffs.abominations_might != 0);
    if (sim->debug)
      log_t::output(sim,
                    "death_knight_spell_t::player_buff: %s hit=%.2f crit=%.2f power=%.2f "
                    "penetration=%.0f, p_mult=%.0f",
                    name(), player_hit, player_crit, player_spell_power, player_penetration,
                    player_multiplier);
  }

  void consume_resource() override { spend_runes(this, *this); }

  void execute() override
  {
    spell_t::execute();
    finish_execution(this, *this, false);
  }

  bool ready() override
  {
    death_knight_t* p = dk();
    if (!once_allows(p, *this))
      return false;
    if (!spell_t::ready())
      return false;
    return runes_allow(p, *this);
  }

  void reset() override
  {
    clear_marks();
    spell_t::reset();
  }

  double total_crit_bonus() const override { return spell_t::total_crit_bonus() + 0.5; }
};

// ---------------------------------------------------------------------------
// Rank tables: level, rank, damage, damage, tick, runic power (negative: gained)
// ---------------------------------------------------------------------------

// clang-format off
const rank_t blood_strike_ranks[] = {
  { 80, 6, 305.6, 305.6, 0, -10 }, { 74, 5, 250, 250, 0, -10 }, { 69, 4, 164.4, 164.4, 0, -10 },
  { 64, 3, 138.8, 138.8, 0, -10 }, { 59, 2, 118, 118, 0, -10 }, { 55, 1, 104, 104, 0, -10 },
  { 0, 0, 0, 0, 0, 0 },
};
// clang-format on
// clang-format off
const rank_t heart_strike_ranks[] = {
  { 80, 6, 368, 368, 0, -10 }, { 74, 5, 300.5, 300.5, 0, -10 }, { 69, 4, 197.5, 197.5, 0, -10 },
  { 64, 3, 167, 167, 0, -10 }, { 59, 2, 142, 142, 0, -10 },     { 55, 1, 125, 125, 0, -10 },
  { 0, 0, 0, 0, 0, 0 },
};
// clang-format on
// clang-format off
const rank_t death_strike_ranks[] = {
  { 80, 5, 222.75, 222.75, 0, -15 }, { 75, 4, 150, 150, 0, -15 }, { 70, 3, 123.75, 123.75, 0, -15 },
  { 63, 2, 97.5, 97.5, 0, -15 },     { 56, 1, 84, 84, 0, -15 },   { 0, 0, 0, 0, 0, 0 },
};
// clang-format on
// clang-format off
const rank_t obliterate_ranks[] = {
  { 79, 4, 467.2, 467.2, 0, -15 }, { 73, 3, 381.6, 381.6, 0, -15 }, { 67, 2, 244, 244, 0, -15 },
  { 61, 1, 198.4, 198.4, 0, -15 }, { 0, 0, 0, 0, 0, 0 },
};
// clang-format on
// clang-format off
const rank_t plague_strike_ranks[] = {
  { 80, 6, 189, 189, 0, -10 },   { 75, 5, 157, 157, 0, -10 }, { 70, 4, 108, 108, 0, -10 },
  { 65, 3, 89, 89, 0, -10 },     { 60, 2, 75.5, 75.5, 0, -10 }, { 55, 1, 62.5, 62.5, 0, -10 },
  { 0, 0, 0, 0, 0, 0 },
};
// clang-format on
// clang-format off
const rank_t scourge_strike_ranks[] = {
  { 79, 4, 357.188, 357.188, 0, -15 }, { 73, 3, 291.375, 291.375, 0, -15 },
  { 67, 2, 186.75, 186.75, 0, -15 },   { 55, 1, 151.875, 151.875, 0, -15 },
  { 0, 0, 0, 0, 0, 0 },
};
// clang-format on
// clang-format off
const rank_t frost_strike_ranks[] = {
  { 80, 6, 150, 150, 0, 40 },  { 75, 5, 120.6, 120.6, 0, 40 }, { 70, 4, 85.2, 85.2, 0, 40 },
  { 65, 3, 69, 69, 0, 40 },    { 60, 2, 61.8, 61.8, 0, 40 },   { 55, 1, 52.2, 52.2, 0, 40 },
  { 0, 0, 0, 0, 0, 0 },
};
// clang-format on
// clang-format off
const rank_t icy_touch_ranks[] = {
  { 78, 5, 227, 245, 0, -10 }, { 73, 4, 187, 203, 0, -10 }, { 67, 3, 161, 173, 0, -10 },
  { 61, 2, 144, 156, 0, -10 }, { 55, 1, 127, 137, 0, -10 }, { 0, 0, 0, 0, 0, 0 },
};
// clang-format on
// clang-format off
const rank_t death_coil_ranks[] = {
  { 80, 5, 443, 443, 0, 40 }, { 76, 4, 381, 381, 0, 40 }, { 68, 3, 275, 275, 0, 40 },
  { 62, 2, 208, 208, 0, 40 }, { 55, 1, 184, 184, 0, 40 }, { 0, 0, 0, 0, 0, 0 },
};
// clang-format on
// clang-format off
const rank_t disease_ranks[] = {
  { 1, 1, 0, 0, 1, 0 },
  { 0, 0, 0, 0, 0, 0 },
};
// clang-format on

// ---------------------------------------------------------------------------
// Diseases
// ---------------------------------------------------------------------------

// Five ticks every 3 s of 1 + 5.5% of attack power, applied by another
// ability and never by the walk.  `diseases` counts those ticking: an
// application adds one, the last tick (or a cancel) takes it back, so a
// refresh, which ends the running ticks first, leaves the count alone.
struct death_knight_disease_t : public death_knight_spell_t
{
  death_knight_disease_t(const char* n, death_knight_t* p, int school, int tree, action_t** slot)
    : death_knight_spell_t(n, p, school, tree)
  {
    once = 0;
    init_rank(disease_ranks);
    num_ticks = 5;
    base_tick_time = 3.0;
    may_crit = false;
    may_miss = false;
    tick_power_mod = 0.055;
    observer = slot;
  }

  bool ready() override { return false; }

  void execute() override
  {
    death_knight_t* p = dk();
    p->diseases++;
    death_knight_spell_t::execute();
    assert(p->diseases >= 0 && p->diseases <= 2);
    if (sim->log)
      log_t::output(sim, "%s has diseases on %s: %d", p->name(), sim->target->name.c_str(),
                    p->diseases);
  }

  void last_tick() override
  {
    death_knight_t* p = dk();
    p->diseases--;
    assert(p->diseases >= 0);
    death_knight_spell_t::last_tick();
    if (sim->log)
      log_t::output(sim, "%s fades from %s; %s has diseases on it: %d", name(),
                    sim->target->name.c_str(), p->name(), p->diseases);
  }
};

struct blood_plague_t : public death_knight_disease_t
{
  explicit blood_plague_t(death_knight_t* p)
    : death_knight_disease_t("blood_plague", p, SCHOOL_SHADOW, TREE_UNHOLY, &p->active_blood_plague)
  {
  }
};

struct frost_fever_t : public death_knight_disease_t
{
  explicit frost_fever_t(death_knight_t* p)
    : death_knight_disease_t("frost_fever", p, SCHOOL_FROST, TREE_FROST, &p->active_frost_fever)
  {
  }
};

// ---------------------------------------------------------------------------
// White swings
// ---------------------------------------------------------------------------

// One hand's repeating swing.  A landed swing spends a Scent of Blood charge
// for 10 runic power.
struct melee_t : public death_knight_attack_t
{
  melee_t(const char* n, death_knight_t* p, weapon_t* w)
    : death_knight_attack_t(n, p, SCHOOL_PHYSICAL, TREE_NONE)
  {
    once = 0;
    init_white_swing(this, w);
    // white swings glance where the player's position lets attacks glance
    may_glance = p->position != POSITION_RANGED;
    base_cost = 0;
  }

  void execute() override
  {
    death_knight_attack_t::execute();
    if (!result_is_hit())
      return;
    death_knight_t* p = dk();
    sample(p->uptimes_scent_of_blood, p->_buffs.scent_of_blood > 0);
    if (p->_buffs.scent_of_blood > 0)
    {
      if (--p->_buffs.scent_of_blood == 0)
        p->aura_loss("Scent of Blood");
      p->resource_gain(RESOURCE_RUNIC, 10, p->gains_scent_of_blood);
    }
  }
};

action_t* make_swing(player_t* p, const char* name, weapon_t* w)
{
  return new melee_t(name, p->cast_death_knight(), w);
}

// The white swings, which then repeat for the rest of the fight; they start
// on the move too.
action_t* make_auto_attack(death_knight_t* p, const std::string&)
{
  auto_attack_t* a = new auto_attack_t(p, &p->melee_main_hand, &p->melee_off_hand, make_swing);
  a->on_the_move = true;
  return a;
}

// ---------------------------------------------------------------------------
// Strikes
// ---------------------------------------------------------------------------

// Blood Strike and Heart Strike: a blood rune each, stronger per disease on
// the target, with a chance of Sudden Doom's free Death Coil on a hit.
struct blood_rune_strike_t : public death_knight_attack_t
{
  double per_disease;

  blood_rune_strike_t(const char* n, death_knight_t* p, const std::string& options_str,
                      const rank_t* ranks, double multiplier, double per_disease)
    : death_knight_attack_t(n, p, SCHOOL_PHYSICAL, TREE_BLOOD), per_disease(per_disease)
  {
    parse_options(nullptr, options_str);
    init_rank(ranks);
    cost_blood = 1;
    strike_with_main_hand(multiplier);
    const T& t = p->talents;
    base_crit += 0.03 * t.subversion;
    base_crit_bonus *= 1.0 + 0.15 * t.might_of_mograine;
    base_multiplier *= 1.0 + 0.15 * t.bloody_strikes;
  }

  void target_debuff(int dmg_type) override
  {
    death_knight_attack_t::target_debuff(dmg_type);
    int d = dk()->diseases;
    assert(d <= 2);
    target_multiplier *= 1.0 + per_disease * d;
  }

  void execute() override
  {
    death_knight_attack_t::execute();
    if (!result_is_hit())
      return;
    trigger_abominations_might(this, 0.25);
    death_knight_t* p = dk();
    if (p->sudden_doom_death_coil && sim->roll(0.05 * p->talents.sudden_doom))
    {
      p->procs_sudden_doom->occur();
      p->sudden_doom_death_coil->execute();
    }
  }
};

struct blood_strike_t : public blood_rune_strike_t
{
  blood_strike_t(death_knight_t* p, const std::string& options_str)
    : blood_rune_strike_t("blood_strike", p, options_str, blood_strike_ranks, 0.4, 0.125)
  {
  }
};

struct heart_strike_t : public blood_rune_strike_t
{
  heart_strike_t(death_knight_t* p, const std::string& options_str)
    : blood_rune_strike_t("heart_strike", p, options_str, heart_strike_ranks, 0.5, 0.1)
  {
  }
};

// A frost and an unholy rune; both become death runes at Death Rune Mastery
// rank 3 (the quotient is whole: ranks 1 and 2 convert nothing).
struct death_strike_t : public death_knight_attack_t
{
  death_strike_t(death_knight_t* p, const std::string& options_str)
    : death_knight_attack_t("death_strike", p, SCHOOL_PHYSICAL, TREE_UNHOLY)
  {
    parse_options(nullptr, options_str);
    init_rank(death_strike_ranks);
    cost_frost = cost_unholy = 1;
    strike_with_main_hand(0.75);
    const T& t = p->talents;
    base_crit += 0.03 * t.improved_death_strike;
    base_multiplier *= 1.0 + 0.15 * t.improved_death_strike;
    base_crit_bonus *= 1.0 + 0.15 * t.might_of_mograine;
    death_rune_chance = t.death_rune_mastery / 3;
  }

  void execute() override
  {
    death_knight_attack_t::execute();
    if (result_is_hit())
      trigger_abominations_might(this, 0.5);
  }
};

// A frost and an unholy rune, stronger per disease; a hit consumes both
// diseases.
struct obliterate_t : public death_knight_attack_t
{
  obliterate_t(death_knight_t* p, const std::string& options_str)
    : death_knight_attack_t("obliterate", p, SCHOOL_PHYSICAL, TREE_FROST)
  {
    parse_options(nullptr, options_str);
    init_rank(obliterate_ranks);
    cost_frost = cost_unholy = 1;
    strike_with_main_hand(0.8);
    base_crit += 0.03 * p->talents.subversion;
    death_rune_chance = p->talents.death_rune_mastery / 3;
  }

  void target_debuff(int dmg_type) override
  {
    death_knight_attack_t::target_debuff(dmg_type);
    int d = dk()->diseases;
    assert(d >= 0 && d <= 2);
    target_multiplier *= 1.0 + 0.125 * d;
  }

  void execute() override
  {
    death_knight_attack_t::execute();
    if (!result_is_hit())
      return;
    trigger_abominations_might(this, 0.5);
    death_knight_t* p = dk();
    if (p->active_blood_plague)
      p->active_blood_plague->cancel();
    if (p->active_frost_fever)
      p->active_frost_fever->cancel();
    assert(p->diseases == 0);
  }
};

// An unholy rune; a hit brings Blood Plague.
struct plague_strike_t : public death_knight_attack_t
{
  plague_strike_t(death_knight_t* p, const std::string& options_str)
    : death_knight_attack_t("plague_strike", p, SCHOOL_PHYSICAL, TREE_UNHOLY)
  {
    parse_options(nullptr, options_str);
    init_rank(plague_strike_ranks);
    cost_unholy = 1;
    strike_with_main_hand(0.5);
  }

  void execute() override
  {
    death_knight_attack_t::execute();
    if (result_is_hit())
      dk()->blood_plague->execute();
  }
};

// A shadow strike for a frost and an unholy rune, stronger per disease.
struct scourge_strike_t : public death_knight_attack_t
{
  scourge_strike_t(death_knight_t* p, const std::string& options_str)
    : death_knight_attack_t("scourge_strike", p, SCHOOL_SHADOW, TREE_UNHOLY)
  {
    parse_options(nullptr, options_str);
    init_rank(scourge_strike_ranks);
    cost_frost = cost_unholy = 1;
    strike_with_main_hand(0.45);
  }

  void target_debuff(int dmg_type) override
  {
    death_knight_attack_t::target_debuff(dmg_type);
    int d = dk()->diseases;
    assert(d <= 2);
    target_multiplier *= 1.0 + 0.11 * d;
  }
};

// Runic power, no runes.  Not ready for want of power (or anything else),
// it is left out of the pass rather than holding up the walk.
struct frost_strike_t : public death_knight_attack_t
{
  frost_strike_t(death_knight_t* p, const std::string& options_str)
    : death_knight_attack_t("frost_strike", p, SCHOOL_FROST, TREE_FROST)
  {
    parse_options(nullptr, options_str);
    init_rank(frost_strike_ranks);
    strike_with_main_hand(0.6);
  }

  bool ready() override
  {
    if (death_knight_attack_t::ready())
      return true;
    dk()->wait_for_once = false;
    used = 1;
    return false;
  }
};

// ---------------------------------------------------------------------------
// Spells
// ---------------------------------------------------------------------------

// A frost rune; a hit brings Frost Fever.
struct icy_touch_t : public death_knight_spell_t
{
  icy_touch_t(death_knight_t* p, const std::string& options_str)
    : death_knight_spell_t("icy_touch", p, SCHOOL_FROST, TREE_FROST)
  {
    parse_options(nullptr, options_str);
    init_rank(icy_touch_ranks);
    cost_frost = 1;
    direct_power_mod = 0.1;
  }

  void execute() override
  {
    death_knight_spell_t::execute();
    if (result_is_hit())
      dk()->frost_fever->execute();
  }
};

// Runic power, left out of the pass when not ready, like Frost Strike.  The
// free coil of Sudden Doom costs nothing, takes no global cooldown and is
// only ever executed by the strike that procs it.
struct death_coil_t : public death_knight_spell_t
{
  death_coil_t(death_knight_t* p, const std::string& options_str, bool free = false)
    : death_knight_spell_t("death_coil", p, SCHOOL_SHADOW, TREE_BLOOD)
  {
    parse_options(nullptr, options_str);
    init_rank(death_coil_ranks);
    direct_power_mod = 0.15;
    if (free)
    {
      base_cost = 0;
      trigger_gcd = 0;
      proc = true;
    }
  }

  bool ready() override
  {
    if (proc)
      return false;
    if (death_knight_spell_t::ready())
      return true;
    dk()->wait_for_once = false;
    used = 1;
    return false;
  }
};

// Physical damage x1.2 for 30 s on the death knight, once every 180 s.  Not
// an attack or a spell: it rolls nothing, costs nothing, takes no global
// cooldown, books no statistics and has no gate but its own cooldown.
struct hysteria_t : public action_t
{
  hysteria_t(death_knight_t* p, const std::string& options_str)
    : action_t(ACTION_GENERIC, "hysteria", p, RESOURCE_NONE, SCHOOL_PHYSICAL, TREE_BLOOD, false)
  {
    parse_options(nullptr, options_str);
    trigger_gcd = 0;
  }

  bool ready() override
  {
    return sim->current_time > player->cast_death_knight()->_cooldowns.hysteria;
  }

  void execute() override
  {
    log_performs();
    trigger_hysteria(player);
    player->cast_death_knight()->_cooldowns.hysteria = sim->current_time + 180;
  }
};

// ---------------------------------------------------------------------------
// Talent procs
// ---------------------------------------------------------------------------

// Three bloodworms for 20 s at most once every 20 s: a chance of 3% per
// rank on every landed death knight attack, white swings included.
void trigger_bloodworms(action_t* a)
{
  death_knight_t* p = death_knight_of(a);
  sim_t* sim = a->sim;
  if (!p->talents.bloodworms || !(p->_cooldowns.bloodworms < sim->current_time))
    return;
  if (!sim->roll(0.03 * p->talents.bloodworms))
    return;
  p->procs_bloodworms->occur();
  p->_cooldowns.bloodworms = sim->current_time + 20;
  for (const char* worm : { "bloodworm#3", "bloodworm#2", "bloodworm#1" })
    p->summon_pet(worm);
  // the lock and the worms' lifetime end together
  assert(!p->_expirations.bloodworms);
  static const effect_t bloodworms = { "Bloodworms Expiration", 20, [](expiration_t& e) {
                                        death_knight_t* o = e.player->cast_death_knight();
                                        for (int i = 3; i >= 0; i--)
                                          if (pet_t* worm = o->active_bloodworms[i])
                                          {
                                            worm->dismiss();
                                            o->active_bloodworms[i] = nullptr;
                                          }
                                        sample(o->uptimes_bloodworms, false);
                                      } };
  bloodworms.post(sim, p, p->_expirations.bloodworms);
}

// Each crit of a death knight attack or spell adds a stack, up to three,
// for 30 s from the last crit.
void stack_bloody_vengeance(action_t* a)
{
  death_knight_t* p = death_knight_of(a);
  if (!p->talents.bloody_vengeance)
    return;
  int& stacks = p->_buffs.bloody_vengeance;
  if (stacks == 1)
    p->aura_gain("Bloody Vengeance(2)");
  else if (stacks == 2)
    p->aura_gain("Bloody Vengeance(3)");
  if (stacks < 3)
    stacks++;
  p->procs_bloody_vengeance->occur();
  static const effect_t vengeance = { "Bloody Vengeance Expiration", 30, [](expiration_t& e) {
                                       death_knight_t* o = e.player->cast_death_knight();
                                       o->aura_loss("Bloody Vengeance");
                                       o->_buffs.bloody_vengeance = 0;
                                     } };
  if (!vengeance.refresh(p->_expirations.bloody_vengeance))
  {
    p->aura_gain("Bloody Vengeance(1)");
    vengeance.post(a->sim, p, p->_expirations.bloody_vengeance);
  }
}

// Attack power x1.1 for every awake player for 10 s.  Where the raid switch
// gives it for the whole fight, a success only counts.
void trigger_abominations_might(action_t* a, double factor)
{
  death_knight_t* p = death_knight_of(a);
  sim_t* sim = a->sim;
  if (!p->talents.abominations_might || !sim->roll(p->talents.abominations_might * factor))
    return;
  p->procs_abominations_might->occur();
  if (sim->abominations_might)
    return;
  static const raid_flag_buff_t might = { "Abomination's Might", "Abomination's Might Expiration",
                                          10, &player_t::buffs_t::abominations_might,
                                          &sim_t::expirations_t::abominations_might };
  might.trigger(sim);
}

// Physical damage x1.2 for 30 s on the target player.
void trigger_hysteria(player_t* target)
{
  target->aura_gain("Hysteria");
  target->buffs.hysteria = 1;
  static const effect_t hysteria = { "Hysteria Expiration", 30, [](expiration_t& e) {
                                      if (!e.player->buffs.hysteria)
                                        return;
                                      e.player->aura_loss("Hysteria");
                                      e.player->buffs.hysteria = 0;
                                    } };
  if (!hysteria.refresh(target->expirations.hysteria))
    hysteria.post(target->sim, target, target->expirations.hysteria);
}

const char* const scent_of_blood_auras[] = { "Scent of Blood(1)", "Scent of Blood(2)",
                                             "Scent of Blood(3)" };

// Charges for the next white swings, one per rank (replacing any left), for
// 10 s.  Ranks above 3 announce the third rank's aura.
void trigger_scent_of_blood(death_knight_t* p)
{
  int rank = p->talents.scent_of_blood;
  p->aura_gain(util_t::rank_value(rank, scent_of_blood_auras));
  p->procs_scent_of_blood->occur();
  p->_buffs.scent_of_blood = rank;
  static const effect_t scent = { "Scent of Blood Expiration", 10, [](expiration_t& e) {
                                   death_knight_t* o = e.player->cast_death_knight();
                                   if (o->_buffs.scent_of_blood <= 0)
                                     return;
                                   o->aura_loss("Scent of Blood");
                                   o->_buffs.scent_of_blood = 0;
                                 } };
  if (!scent.refresh(p->_expirations.scent_of_blood))
    scent.post(p->sim, p, p->_expirations.scent_of_blood);
}

void scent_of_blood_proc_t::execute()
{
  death_knight_t* p = player->cast_death_knight();
  if (p->talents.scent_of_blood && sim->roll(0.15))
    trigger_scent_of_blood(p);
  new (sim) scent_of_blood_proc_t(sim, p);
}

// ---------------------------------------------------------------------------
// The action table
// ---------------------------------------------------------------------------

typedef action_row_t<death_knight_t, T> death_knight_action_row_t;

// clang-format off
const death_knight_action_row_t death_knight_actions[] = {
  { "auto_attack", nullptr, nullptr, make_auto_attack },
  { "blood_strike", nullptr, nullptr, make_action<blood_strike_t> },
  { "death_strike", nullptr, nullptr, make_action<death_strike_t> },
  { "heart_strike", &T::heart_strike, "heart_strike", make_action<heart_strike_t>, 1 },
  { "icy_touch", nullptr, nullptr, make_action<icy_touch_t> },
  { "obliterate", nullptr, nullptr, make_action<obliterate_t> },
  { "plague_strike", nullptr, nullptr, make_action<plague_strike_t> },
  { "scourge_strike", nullptr, nullptr, make_action<scourge_strike_t> },
  { "death_coil", nullptr, nullptr,
    [](death_knight_t* p, const std::string& o) -> action_t* { return new death_coil_t(p, o); } },
  { "frost_strike", nullptr, nullptr, make_action<frost_strike_t> },
  { "hysteria", &T::hysteria, "hysteria", make_action<hysteria_t>, 1 },
};
// clang-format on
}  // namespace

// The names for the reference: the class's action table, its pets.
void death_knight_t::list_names(name_list_t& names)
{
  list_action_rows(names, talents, death_knight_actions);
  player_t::list_names(names);
}

action_t* death_knight_t::create_action(const std::string& action_name,
                                        const std::string& options_str)
{
  if (const death_knight_action_row_t* row =
        find_action_row(this, talents, death_knight_actions, action_name))
    return row->create(this, options_str);
  return player_t::create_action(action_name, options_str);
}

// The user's list, then the diseases and Sudden Doom's free coil, which
// only other abilities execute.  A death knight has no default list.
void death_knight_t::init_actions()
{
  player_t::init_actions();
  blood_plague = new blood_plague_t(this);
  frost_fever = new frost_fever_t(this);
  if (talents.sudden_doom)
    sudden_doom_death_coil = new death_coil_t(this, "", true);
}

// ---------------------------------------------------------------------------
// The action walk
// ---------------------------------------------------------------------------

// Walks the list at most twice.  The first ready action starts.  An
// ability of the rune bases with "once" on that has not run in this pass
// and is not ready stops the walk: the death knight waits for it.  When the
// first walk reaches the end, every ability has run or been left out: the
// pass is over, the "used" marks go and the second walk starts the next
// pass from the top.
action_t* death_knight_t::execute_action()
{
  readying = nullptr;
  wait_for_once = false;

  action_t* chosen = nullptr;
  for (int walk = 0; walk < 2 && !chosen; walk++)
  {
    bool waiting = false;
    for (action_t* a = action_list; a; a = a->next)
    {
      if (a->background)
        continue;
      if (a->ready())
      {
        chosen = a;
        break;
      }
      if (wait_for_once)
      {
        waiting = true;
        break;
      }
    }
    if (chosen || waiting)
      break;
    if (walk == 0)
      for (rune_ability_t* r : rune_abilities)
        r->used = 0;
  }

  last_foreground_action = chosen;
  if (chosen)
    chosen->schedule_execute();
  return chosen;
}

// ---------------------------------------------------------------------------
// Bloodworms
// ---------------------------------------------------------------------------

namespace
{
// One of the four guardians; Bloodworms procs summon three of them for
// 20 s, and each swings on its own until dismissed.
struct bloodworm_pet_t : public pet_t
{
  // The worm's bite, its only action.
  struct melee_t : public attack_t
  {
    explicit melee_t(bloodworm_pet_t* p)
      : attack_t("bloodworm_melee", p, RESOURCE_NONE, SCHOOL_PHYSICAL, TREE_NONE, false)
    {
      init_white_swing(this, &p->main_hand_weapon);
    }

    void execute() override
    {
      attack_t::execute();
      assert(player->is_pet());
      death_knight_t* o = player->cast_pet()->owner->cast_death_knight();
      sample(o->uptimes_bloodworms, true);
    }
  };

  action_t* melee = nullptr;

  bloodworm_pet_t(sim_t* sim, player_t* owner, const std::string& name)
    : pet_t(sim, owner, name, true)
  {
    main_hand_weapon = weapon_t(WEAPON_BEAST, 20, 2.0);
  }

  void init_base() override
  {
    attribute_base[ATTR_STRENGTH] = 145;
    attribute_base[ATTR_AGILITY] = 38;
    attribute_base[ATTR_STAMINA] = 190;
    attribute_base[ATTR_INTELLECT] = 133;
    health_per_stamina = 7.5;
    mana_per_intellect = 5;
    melee = new melee_t(this);
  }

  int primary_resource() const override { return RESOURCE_MANA; }

  // Takes the first free slot from 3 down in its owner's record and starts
  // its swing.
  void summon() override
  {
    pet_t::summon();
    death_knight_t* o = owner->cast_death_knight();
    for (int i = 3; i >= 0; i--)
      if (!o->active_bloodworms[i])
      {
        o->active_bloodworms[i] = this;
        break;
      }
    melee->schedule_execute();
  }

  // Its only action is the background bite, so its ready events never
  // choose anything: one wait outlasts its 20 s instead of one every tenth
  // of a second.
  double available() const override { return 60; }
};

// The guardians' own names, in the order they are built.
const char* const bloodworm_names[] = { "bloodworm#1", "bloodworm#2", "bloodworm#3",
                                        "bloodworm#4" };
}  // namespace

// The bloodworm of that short name ("bloodworm#1" to "bloodworm#4"), else null.
pet_t* death_knight_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a death knight and, right after it, its four bloodworm guardians.
player_t* player_t::create_death_knight(sim_t* sim, const std::string& name)
{
  death_knight_t* p = new death_knight_t(sim, name);
  for (const char* worm : bloodworm_names)
    new bloodworm_pet_t(sim, p, worm);
  return p;
}
