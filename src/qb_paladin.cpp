// The retribution paladin: its class state, options, talents and glyphs, the
// default action list, action factory, the attack and spell bases with the
// damage buffs every paladin ability shares, the melee swing, the seal and
// its judgement, the strikes, Hammer of Wrath, Avenging Wrath, and the
// talent effects Vengeance and Righteous Vengeance.
//
// The paladin keeps its own buffs as plain fields (`_buffs`, 0 while down)
// with the pending event that ends Vengeance (`_expirations`).  Abilities
// fold their talent, glyph and set-bonus terms into their fields once, when
// they are built.  Its rolls draw on the simulation's generator: it has no
// streams of its own.
#include "quillbex.hpp"

#include <algorithm>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

enum seal_type
{
  SEAL_NONE = 0,
  SEAL_OF_BLOOD
};

// The retribution tree is the paladin's primary one; its abilities belong to it.
constexpr int TREE_RETRIBUTION = TREE_PALADIN_PRIMARY;

// Built only by player_t::create_paladin; code outside this file sees a
// player_t and reaches the class through player_t::cast_paladin.
struct paladin_t : public player_t
{
  int active_seal = SEAL_NONE;                     // the seal in force, for this fight
  action_t* active_seal_of_blood_proc = nullptr;   // built at the seal's first proc, kept
  action_t* active_righteous_vengeance = nullptr;  // built at its first trigger, kept

  struct paladin_buffs_t
  {
    int avenging_wrath;
    int vengeance;  // stacks, 0 to 3
  } _buffs = {};

  struct paladin_expirations_t
  {
    event_t* vengeance;
  } _expirations = {};

  gain_t* gains_judgements_of_the_wise = nullptr;
  action_t* active_melee = nullptr;  // the main-hand swing "auto_attack" builds, kept

  struct talents_t
  {
    int benediction, conviction, crusade, crusader_strike, divine_storm, divine_strength,
      fanaticism, improved_judgements, judgements_of_the_wise, righteous_vengeance,
      sanctity_of_battle, sheath_of_light, the_art_of_war, two_handed_weapon_spec, vengeance,
      heart_of_the_crusader, improved_bom, sanctified_retribution, sanctified_wrath,
      seal_of_command, swift_retribution;
  } talents = {};

  // Set by their options only: a "glyphs" text does not reach them.
  struct glyphs_t
  {
    int consecration, judgement;
  } glyphs = {};

  // Talent-string digits at the 57 tree positions the paladin has no talent
  // for land here, so every position has a field and none of them acts.
  int unmodelled_ranks[57] = {};

  paladin_t(sim_t* sim, const std::string& name) : player_t(sim, PALADIN, name) {}

  void init_base() override;
  void init_actions() override;
  void init_scaling() override;
  void init_gains() override;
  void reset() override;
  double composite_spell_power(int school) const override;
  void interrupt() override;
  int primary_resource() const override { return RESOURCE_MANA; }
  int primary_role() const override { return 4; }  // hybrid
  int primary_tree() const override { return TREE_RETRIBUTION; }
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& holy, std::vector<int*>& protection,
                        std::vector<int*>& retribution) override;
  std::vector<option_t>& get_options() override;
  bool save(FILE* file) override;
  action_t* create_action(const std::string& name, const std::string& options) override;
  void list_names(name_list_t& names) override;

  double base_mana() const { return resource_base[RESOURCE_MANA]; }
};

static_assert(sizeof(paladin_t::talents_t) == 21 * sizeof(int), "the paladin has 21 talents");

namespace
{
typedef int paladin_t::talents_t::*talent_field_t;
typedef paladin_t::talents_t T;
typedef paladin_t::glyphs_t G;

// A base value less a talent's reduction, never below 0: a talent given more
// ranks than it has must not make a cost or a cooldown negative.
double at_least_0(double value)
{
  return std::max(0.0, value);
}

// The procs and talent effects, defined after the bases.
struct paladin_attack_t;
void trigger_seal_of_blood(paladin_attack_t* a);
void trigger_vengeance(action_t* a);
void trigger_righteous_vengeance(action_t* a);

// The table of the paladin's own actions, after the actions.
typedef action_row_t<paladin_t, paladin_t::talents_t> paladin_action_row_t;
extern const paladin_action_row_t paladin_actions[8];
}  // namespace

// ---------------------------------------------------------------------------
// Base values, records, composite statistics, the iteration hooks
// ---------------------------------------------------------------------------

// Base values of a paladin at its level, written over the player's defaults.
void paladin_t::init_base()
{
  attribute_base[ATTR_STRENGTH] = 153;
  attribute_base[ATTR_AGILITY] = 86;
  attribute_base[ATTR_STAMINA] = 146;
  attribute_base[ATTR_INTELLECT] = 97;
  attribute_base[ATTR_SPIRIT] = 80;

  attribute_multiplier_initial[ATTR_STRENGTH] *= 1.0 + 0.03 * talents.divine_strength;
  attribute_multiplier[ATTR_STRENGTH] = attribute_multiplier_initial[ATTR_STRENGTH];

  base_spell_crit = 0.0334;
  initial_spell_crit_per_intellect = spell_crit_per_intellect =
    rating_t::interpolate(level, 1.0 / 6000, 0.000125, 0.00006002400960384154);

  base_attack_power = level * 3 - 20;
  initial_attack_power_per_strength = attack_power_per_strength = 2.0;
  initial_attack_power_per_agility = attack_power_per_agility = 0.0;
  base_attack_crit = 0.0327;
  initial_attack_crit_per_agility = attack_crit_per_agility = 0.00019201228878648233;

  resource_base[RESOURCE_HEALTH] = 3185;
  resource_base[RESOURCE_MANA] = rating_t::interpolate(level, 1500, 2953, 4394);
  health_per_stamina = 10;
  mana_per_intellect = 15;
}

// No scale factor for spirit; as a hybrid the paladin scales with the
// attack and the spell statistics.
void paladin_t::init_scaling()
{
  player_t::init_scaling();
  scales_with[STAT_SPIRIT] = 0;
}

void paladin_t::init_gains()
{
  player_t::init_gains();
  gains_judgements_of_the_wise = get_gain("judgements_of_the_wise");
}

// Every fight starts with no seal, no buff and no pending end of the
// paladin's own; the fight loop has already discarded last fight's events.
// The actions built on first use stay.
void paladin_t::reset()
{
  player_t::reset();
  active_seal = SEAL_NONE;
  _buffs = {};
  _expirations = {};
}

// Sheath of Light turns a tenth of the attack power per rank, multiplied,
// into spell power of every school.
double paladin_t::composite_spell_power(int school) const
{
  return player_t::composite_spell_power(school) + 0.1 * talents.sheath_of_light *
                                                     composite_attack_power() *
                                                     composite_attack_power_multiplier();
}

// An interrupt drops the pending swing too; auto_attack starts it again.
void paladin_t::interrupt()
{
  player_t::interrupt();
  stop_white_swings(active_melee, nullptr);
}

// ---------------------------------------------------------------------------
// Options, talents and glyphs
// ---------------------------------------------------------------------------

namespace
{
typedef named_field_t<paladin_t::talents_t> talent_option_t;

// One integer option per talent, in this order.
const talent_option_t talent_options[] = {
  { "benediction", &T::benediction },
  { "conviction", &T::conviction },
  { "crusade", &T::crusade },
  { "crusader_strike", &T::crusader_strike },
  { "divine_storm", &T::divine_storm },
  { "divine_strength", &T::divine_strength },
  { "fanaticism", &T::fanaticism },
  { "heart_of_the_crusader", &T::heart_of_the_crusader },
  { "improved_bom", &T::improved_bom },
  { "improved_judgements", &T::improved_judgements },
  { "judgements_of_the_wise", &T::judgements_of_the_wise },
  { "righteous_vengeance", &T::righteous_vengeance },
  { "sanctified_retribution", &T::sanctified_retribution },
  { "sanctified_wrath", &T::sanctified_wrath },
  { "sanctity_of_battle", &T::sanctity_of_battle },
  { "seal_of_command", &T::seal_of_command },
  { "sheath_of_light", &T::sheath_of_light },
  { "swift_retribution", &T::swift_retribution },
  { "the_art_of_war", &T::the_art_of_war },
  { "two_handed_weapon_spec", &T::two_handed_weapon_spec },
  { "vengeance", &T::vengeance },
};
static_assert(sizeof talent_options / sizeof talent_options[0] == 21, "21 talent options");

const named_field_t<G> glyph_options[] = {
  { "glyph_consecration", &G::consecration },
  { "glyph_judgement", &G::judgement },
};

// Each tree's 26 positions in order, the rank field of the talent there or
// null where the paladin has none.  Holy has none the paladin models.
const talent_field_t holy_tree[26] = {};
const talent_field_t protection_tree[26] = {
  nullptr,
  &T::divine_strength,
};
const talent_field_t retribution_tree[26] = {
  nullptr,
  &T::benediction,
  &T::improved_judgements,
  &T::heart_of_the_crusader,
  &T::improved_bom,
  nullptr,
  &T::conviction,
  &T::seal_of_command,
  nullptr,
  nullptr,
  &T::sanctity_of_battle,
  &T::crusade,
  &T::two_handed_weapon_spec,
  &T::sanctified_retribution,
  &T::vengeance,
  nullptr,
  &T::the_art_of_war,
  nullptr,
  &T::judgements_of_the_wise,
  &T::fanaticism,
  &T::sanctified_wrath,
  &T::swift_retribution,
  &T::crusader_strike,
  &T::sheath_of_light,
  &T::righteous_vengeance,
  &T::divine_storm,
};
}  // namespace

// The player's options, then one integer row per talent and one switch per
// glyph; built on the first call.
std::vector<option_t>& paladin_t::get_options()
{
  if (!options.empty())
    return options;
  player_t::get_options();
  add_field_options(options, OPTION_TALENT, talents, talent_options);
  add_field_options(options, OPTION_SWITCH, glyphs, glyph_options);
  return options;
}

// The common profile (talents given by name included), then every glyph
// switch that is set: a glyph given by its option must come back with the
// profile, or its actions would deal less.
bool paladin_t::save(FILE* file)
{
  player_t::save(file);
  save_switches(file, glyphs, glyph_options);
  return true;
}

// Hands the talent-string reader the rank field of every position of the
// holy, protection and retribution trees.
bool paladin_t::get_talent_trees(std::vector<int*>& holy, std::vector<int*>& protection,
                                 std::vector<int*>& retribution)
{
  talent_columns_t<talents_t> columns(talents, unmodelled_ranks);
  columns.add(holy, holy_tree);
  columns.add(protection, protection_tree);
  columns.add(retribution, retribution_tree);
  return true;
}

// ---------------------------------------------------------------------------
// Default action list and the factory
// ---------------------------------------------------------------------------

// The seal right after the consumables, the swings, the item uses, then the
// cooldown and the strikes by priority.  It needs a main-hand weapon; the
// Crusader Strike and Divine Storm entries come only with their talents, so
// a paladin without them still fights with the rest.
void paladin_t::init_actions()
{
  if (action_list_str.empty())
  {
    action_list_builder_t a(this);
    a.add("flask,type=endless_rage/food,type=fish_feast/seal_of_blood/auto_attack")
      .add_item_uses()
      .add("avenging_wrath")
      .add_if(talents.crusader_strike > 0, "crusader_strike")
      .add("hammer_of_wrath/judgement")
      .add_if(talents.divine_storm > 0, "divine_storm");
  }
  player_t::init_actions();
}

// The names for the reference: the class's action table, its pets.
void paladin_t::list_names(name_list_t& names)
{
  list_action_rows(names, talents, paladin_actions);
  player_t::list_names(names);
}

// The paladin's own actions read no option text; any other name goes to
// the generic actions.
action_t* paladin_t::create_action(const std::string& action_name, const std::string& options_str)
{
  if (const paladin_action_row_t* row =
        find_action_row(this, talents, paladin_actions, action_name))
    return row->create(this, options_str);
  return player_t::create_action(action_name, options_str);
}

// ---------------------------------------------------------------------------
// The attack and spell bases
// ---------------------------------------------------------------------------

namespace
{
paladin_t* paladin_of(player_t* p)
{
  return p->cast_paladin();
}

// Vengeance's stacks and Avenging Wrath, on every paladin attack and spell.
double damage_buffs(const paladin_t* p)
{
  double m = 1.0 + 0.01 * p->talents.vengeance * p->_buffs.vengeance;
  if (p->_buffs.avenging_wrath)
    m *= 1.2;
  return m;
}

// A paladin attack paid in mana.  Every one carries a base damage of one
// point, since the damage formula deals nothing for a zero base; Conviction
// and Sanctity of Battle add crit, Crusade and Two-Handed Weapon
// Specialization damage, whatever the weapon.
struct paladin_attack_t : public attack_t
{
  bool trigger_seal = true;  // a hit of it fires the Seal of Blood

  paladin_attack_t(const char* n, paladin_t* p, int s, bool special = true)
    : attack_t(n, p, RESOURCE_MANA, s, TREE_RETRIBUTION, special)
  {
    may_crit = true;
    base_dd_min = base_dd_max = 1;
    base_crit += 0.01 * (p->talents.conviction + p->talents.sanctity_of_battle);
    base_multiplier *=
      (1.0 + 0.02 * p->talents.crusade) * (1.0 + 0.02 * p->talents.two_handed_weapon_spec);
  }

  paladin_t* paladin() const { return paladin_of(player); }

  // Strikes and the seal are instant and their costs only read, so a turn
  // that finds nothing can be reused while nothing happens.
  bool ready_reads_only() const override { return true; }

  // Benediction's share off.
  double cost() const override
  {
    return at_least_0(attack_t::cost() * (1.0 - 0.02 * paladin()->talents.benediction));
  }

  void player_buff() override
  {
    attack_t::player_buff();
    player_multiplier *= damage_buffs(paladin());
  }

  // A crit grants Vengeance; a hit fires the seal.
  void execute() override
  {
    attack_t::execute();
    if (!result_is_hit())
      return;
    if (result == RESULT_CRIT)
      trigger_vengeance(this);
    if (trigger_seal)
      trigger_seal_of_blood(this);
  }
};

// A paladin spell paid in mana, with the talents' crit and Crusade.
struct paladin_spell_t : public spell_t
{
  paladin_spell_t(const char* n, paladin_t* p, int s)
    : spell_t(n, p, RESOURCE_MANA, s, TREE_RETRIBUTION)
  {
    base_crit += 0.01 * (p->talents.conviction + p->talents.sanctity_of_battle);
    base_multiplier *= 1.0 + 0.02 * p->talents.crusade;
  }

  paladin_t* paladin() const { return paladin_of(player); }

  bool ready_reads_only() const override { return true; }

  void player_buff() override
  {
    spell_t::player_buff();
    player_multiplier *= damage_buffs(paladin());
  }
};

// ---------------------------------------------------------------------------
// The melee swing
// ---------------------------------------------------------------------------

// The main-hand white swing; every swing is a paladin attack, so it grants
// Vengeance on a crit and fires the seal on a hit.
struct melee_t : public paladin_attack_t
{
  melee_t(const char* n, paladin_t* p, weapon_t* w) : paladin_attack_t(n, p, SCHOOL_PHYSICAL, false)
  {
    init_white_swing(this, w);
    base_cost = 0;
    // the paladin swings its main hand only, so an off-hand item costs no hit
    base_hit = 0;
  }
};

action_t* make_swing(player_t* p, const char* name, weapon_t* w)
{
  return new melee_t(name, paladin_of(p), w);
}

// The main hand's swing only.
action_t* make_auto_attack(paladin_t* p, const std::string&)
{
  return new auto_attack_t(p, &p->active_melee, nullptr, make_swing);
}

// ---------------------------------------------------------------------------
// The seal and its judgement
// ---------------------------------------------------------------------------

// Cast once a fight: the seal then stays until the fight ends.
struct seal_of_blood_t : public paladin_attack_t
{
  explicit seal_of_blood_t(paladin_t* p) : paladin_attack_t("seal_of_blood", p, SCHOOL_PHYSICAL)
  {
    harmful = false;
    base_cost = 0.14 * p->base_mana();
  }

  bool ready() override
  {
    return ready_and<paladin_attack_t>(paladin()->active_seal != SEAL_OF_BLOOD);
  }

  // No roll, no damage, no cooldown.
  void execute() override
  {
    log_performs();
    consume_resource();
    paladin()->active_seal = SEAL_OF_BLOOD;
  }
};

// The seal's judgement: a quarter of the weapon's hit plus shares of the
// attack and spell power.  It needs the seal in force and a main-hand
// weapon, and never fires the seal.
struct judgement_t : public paladin_attack_t
{
  explicit judgement_t(paladin_t* p) : paladin_attack_t("judgement", p, SCHOOL_HOLY)
  {
    weapon = &p->main_hand_weapon;
    weapon_multiplier = 0.26;
    require_weapon();
    cooldown =
      at_least_0(10.0 - p->talents.improved_judgements - (p->set_bonus.tier7_4pc() ? 1 : 0));
    base_cost = 0.05 * p->base_mana();
    base_crit += 0.06 * p->talents.fanaticism;
    base_multiplier *= (1.0 + 0.05 * p->talents.the_art_of_war) * (1.0 + 0.1 * p->glyphs.judgement);
    may_dodge = may_parry = may_block = false;
    trigger_seal = false;
  }

  bool ready() override { return ready_and<paladin_attack_t>(paladin()->active_seal != SEAL_NONE); }

  // A crit grants Vengeance; a landed judgement may return mana (Judgements
  // of the Wise), and a crit starts Righteous Vengeance.
  void execute() override
  {
    paladin_t* p = paladin();
    assert(p->active_seal == SEAL_OF_BLOOD && "the Seal of Blood is the one seal");
    base_dd_min = base_dd_max =
      0.11 * p->composite_attack_power() * p->composite_attack_power_multiplier() +
      0.18 * p->composite_spell_power(SCHOOL_HOLY) * p->composite_spell_power_multiplier();
    attack_t::execute();
    if (!result_is_hit())
      return;
    if (result == RESULT_CRIT)
      trigger_vengeance(this);
    if (p->talents.judgements_of_the_wise && sim->roll(p->talents.judgements_of_the_wise / 3.0))
      p->resource_gain(RESOURCE_MANA, 0.25 * p->base_mana(), p->gains_judgements_of_the_wise);
    if (result == RESULT_CRIT)
      trigger_righteous_vengeance(this);
  }
};

// The seal's strike after a hit: holy weapon damage, never firing the seal
// again.
struct seal_of_blood_attack_t : public paladin_attack_t
{
  explicit seal_of_blood_attack_t(paladin_t* p)
    : paladin_attack_t("seal_of_blood_attack", p, SCHOOL_HOLY)
  {
    trigger_gcd = 0;
    base_cost = 0;
    background = true;
    proc = true;
    weapon = &p->main_hand_weapon;
    normalize_weapon_speed = true;
    weapon_multiplier = 0.48;
    require_weapon();
  }
};

// A hit of a paladin attack that is not itself a proc, with the Seal of
// Blood in force, strikes again with the seal.
void trigger_seal_of_blood(paladin_attack_t* a)
{
  paladin_t* p = a->paladin();
  if (a->proc || p->active_seal != SEAL_OF_BLOOD)
    return;
  if (!p->active_seal_of_blood_proc)
    p->active_seal_of_blood_proc = new seal_of_blood_attack_t(p);
  p->active_seal_of_blood_proc->schedule_execute();
}

// ---------------------------------------------------------------------------
// Strikes and Hammer of Wrath
// ---------------------------------------------------------------------------

// A normalised weapon strike for 110% of the weapon; a crit starts
// Righteous Vengeance.
struct crusader_strike_t : public paladin_attack_t
{
  explicit crusader_strike_t(paladin_t* p) : paladin_attack_t("crusader_strike", p, SCHOOL_PHYSICAL)
  {
    weapon = &p->main_hand_weapon;
    normalize_weapon_speed = true;
    weapon_multiplier = 1.1;
    require_weapon();
    cooldown = 6;
    base_cost = 0.08 * p->base_mana();
    base_multiplier *=
      (1.0 + 0.05 * p->talents.sanctity_of_battle) * (1.0 + 0.05 * p->talents.the_art_of_war);
    if (p->set_bonus.tier8_4pc())
      base_crit += 0.1;
  }

  void execute() override
  {
    paladin_attack_t::execute();
    if (result == RESULT_CRIT)
      trigger_righteous_vengeance(this);
  }
};

// Like Crusader Strike on its own cooldown; the tier-7 two-piece adds 10%.
struct divine_storm_t : public paladin_attack_t
{
  explicit divine_storm_t(paladin_t* p) : paladin_attack_t("divine_storm", p, SCHOOL_PHYSICAL)
  {
    weapon = &p->main_hand_weapon;
    normalize_weapon_speed = true;
    weapon_multiplier = 1.1;
    require_weapon();
    cooldown = 10;
    base_cost = 0.12 * p->base_mana();
    base_multiplier *= 1.0 + 0.05 * p->talents.the_art_of_war;
    if (p->set_bonus.tier7_2pc())
      base_multiplier *= 1.1;
    if (p->set_bonus.tier8_4pc())
      base_crit += 0.1;
  }

  void execute() override
  {
    paladin_attack_t::execute();
    if (result == RESULT_CRIT)
      trigger_righteous_vengeance(this);
  }
};

// Rows by descending level; costs are fractions of the base mana.
const rank_t hammer_of_wrath_ranks[] = {
  { 80, 6, 1139, 1257, 0, 0.12 }, { 74, 5, 878, 970, 0, 0.12 }, { 68, 4, 733, 809, 0, 0.12 },
  { 60, 3, 570, 628, 0, 0.14 },   { 52, 2, 459, 507, 0, 0.14 }, { 44, 1, 351, 387, 0, 0.14 },
  { 0, 0, 0, 0, 0, 0 },
};

// Holy damage against a target at or below a fifth of its health: the rank,
// 15% of the attack power, and after the multipliers 15% of the holy spell
// power.  It is never dodged or parried and never fires the seal.
struct hammer_of_wrath_t : public paladin_attack_t
{
  explicit hammer_of_wrath_t(paladin_t* p) : paladin_attack_t("hammer_of_wrath", p, SCHOOL_HOLY)
  {
    init_rank(hammer_of_wrath_ranks);
    cooldown = 6;
    direct_power_mod = 0.15;
    base_crit += 0.25 * p->talents.sanctified_wrath;
    may_dodge = may_parry = false;
    trigger_seal = false;
  }

  void player_buff() override
  {
    paladin_attack_t::player_buff();
    player_dd_adder += 0.15 * paladin()->composite_spell_power(SCHOOL_HOLY);
  }

  bool ready() override { return ready_and<paladin_attack_t>(!sim->target->health_above(20)); }
};

// ---------------------------------------------------------------------------
// Avenging Wrath
// ---------------------------------------------------------------------------

constexpr double AVENGING_WRATH_DURATION = 20;

// Every paladin attack and spell deals 20% more for 20 s.  With no global
// cooldown, a cooldown that extra Sanctified Wrath ranks bring below the
// buff's length waits for the buff to end rather than casting it again.
struct avenging_wrath_t : public paladin_spell_t
{
  explicit avenging_wrath_t(paladin_t* p) : paladin_spell_t("avenging_wrath", p, SCHOOL_HOLY)
  {
    harmful = false;
    trigger_gcd = 0;
    base_cost = 0.08 * p->base_mana();
    cooldown = at_least_0(180.0 - 30.0 * p->talents.sanctified_wrath);
  }

  bool ready() override { return ready_and<paladin_spell_t>(!paladin()->_buffs.avenging_wrath); }

  // The cooldown is longer than the buff, so nobody keeps its end.
  void execute() override
  {
    log_performs();
    consume_resource();
    update_ready();
    paladin_t* p = paladin();
    p->_buffs.avenging_wrath = 1;
    p->aura_gain("Avenging Wrath");
    new (sim) expiration_t(sim, p, "Avenging Wrath Expiration", AVENGING_WRATH_DURATION,
                           [](expiration_t& e) {
                             paladin_t* q = paladin_of(e.player);
                             q->aura_loss("Avenging Wrath");
                             q->_buffs.avenging_wrath = 0;
                           });
  }
};

// ---------------------------------------------------------------------------
// Vengeance and Righteous Vengeance
// ---------------------------------------------------------------------------

constexpr int VENGEANCE_MAX_STACKS = 3;

// Thirty seconds from the latest stack.
const effect_t vengeance_effect = { "Vengeance Expiration", 30, [](expiration_t& e) {
                                     paladin_t* p = paladin_of(e.player);
                                     p->aura_loss("Vengeance");
                                     p->_buffs.vengeance = 0;
                                   } };

// A crit adds a stack, up to three, and restarts the count.
void trigger_vengeance(action_t* a)
{
  paladin_t* p = paladin_of(a->player);
  if (!p->talents.vengeance)
    return;
  p->_buffs.vengeance = std::min(p->_buffs.vengeance + 1, VENGEANCE_MAX_STACKS);
  if (vengeance_effect.refresh(p->_expirations.vengeance))
    return;
  vengeance_effect.post(a->sim, p, p->_expirations.vengeance);
  p->aura_gain("Vengeance");
}

constexpr int RIGHTEOUS_VENGEANCE_TICKS = 8;

// The damage over time a crit leaves: one tick a second, no initial hit,
// no roll, and neither the player's nor the target's multipliers.
struct righteous_vengeance_t : public attack_t
{
  explicit righteous_vengeance_t(paladin_t* p)
    : attack_t("righteous_vengeance", p, RESOURCE_NONE, SCHOOL_HOLY, TREE_RETRIBUTION, false)
  {
    may_miss = false;
    background = true;
    proc = true;
    trigger_gcd = 0;
    base_cost = 0;
    base_tick_time = 1;
    num_ticks = RIGHTEOUS_VENGEANCE_TICKS;
    tick_power_mod = 0;
  }

  void player_buff() override {}
  void target_debuff(int) override {}
};

// A tenth of the crit per rank, spread over eight ticks; what a running one
// has not dealt yet joins the new one.
void trigger_righteous_vengeance(action_t* a)
{
  paladin_t* p = paladin_of(a->player);
  if (!p->talents.righteous_vengeance)
    return;
  double amount = 0.1 * p->talents.righteous_vengeance * a->direct_dmg;
  if (!p->active_righteous_vengeance)
    p->active_righteous_vengeance = new righteous_vengeance_t(p);
  action_t* rv = p->active_righteous_vengeance;
  if (rv->ticking)
  {
    amount += (rv->num_ticks - rv->current_tick) * rv->base_td;
    rv->cancel();
  }
  rv->base_td = amount / rv->num_ticks;
  rv->current_tick = 0;
  rv->schedule_tick();
}

// ---------------------------------------------------------------------------
// The factory table
// ---------------------------------------------------------------------------

// In the order the factory compares names.  "seal_of_the_martyr" builds the
// same seal, named "seal_of_blood".
const paladin_action_row_t paladin_actions[8] = {
  { "auto_attack", nullptr, nullptr, make_auto_attack },
  { "avenging_wrath", nullptr, nullptr, make_plain_action<avenging_wrath_t> },
  { "crusader_strike", &T::crusader_strike, "crusader_strike",
    make_plain_action<crusader_strike_t> },
  { "divine_storm", &T::divine_storm, "divine_storm", make_plain_action<divine_storm_t> },
  { "hammer_of_wrath", nullptr, nullptr, make_plain_action<hammer_of_wrath_t> },
  { "judgement", nullptr, nullptr, make_plain_action<judgement_t> },
  { "seal_of_blood", nullptr, nullptr, make_plain_action<seal_of_blood_t> },
  { "seal_of_the_martyr", nullptr, nullptr, make_plain_action<seal_of_blood_t> },
};
}  // namespace

// Builds a paladin; it has no pets.
player_t* player_t::create_paladin(sim_t* sim, const std::string& name)
{
  return new paladin_t(sim, name);
}

// The player as its paladin; only code that knows it is one asks.
paladin_t* player_t::cast_paladin()
{
  assert(type == PALADIN);
  return static_cast<paladin_t*>(this);
}
