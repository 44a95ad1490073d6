// The priest: its class state, options, talents in the two layouts of the
// game's patches, glyphs, default action lists, action factory and spell
// base with the shadow procs, the shadow, holy and discipline actions, and
// the shadow fiend.
//
// The priest keeps its own buffs as plain fields (`_buffs`, 0 while down)
// with the pending events that end them (`_expirations`), and points at its
// live damage-over-time spells through their observer slots (`active_`).
// Spells fold their talent, glyph and set-bonus terms into their fields once,
// when they are built; what depends on the moment is applied in their
// player_buff, execute, tick or ready.
#include "quillbex.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

// Built only by player_t::create_priest; code outside this file sees a
// player_t and reaches the class through player_t::cast_priest.
struct priest_t : public player_t
{
  // The live spells, kept by their observer slots: set while the cast is
  // pending and while the ticks run.
  action_t* active_devouring_plague = nullptr;
  action_t* active_shadow_word_pain = nullptr;
  action_t* active_vampiric_touch = nullptr;
  action_t* active_vampiric_embrace = nullptr;

  struct priest_buffs_t
  {
    int inner_fire;
    int improved_spirit_tap;
    int shadow_weaving;  // stacks, 0 to 5
    int surge_of_light;
    int glyph_of_shadow;
    int devious_mind;  // 0 off, 1 waiting for its delayed start, 2 up
  } _buffs = {};

  struct priest_expirations_t
  {
    event_t *glyph_of_shadow, *improved_spirit_tap, *shadow_weaving;
  } _expirations = {};

  struct priest_cooldowns_t
  {
    double mind_blast;  // when mind blast is ready again, as it last recorded
  } _cooldowns = {};

  struct priest_gains_t
  {
    gain_t *dispersion, *shadow_fiend;
  } _gains = {};

  struct priest_uptimes_t
  {
    uptime_t *improved_spirit_tap, *glyph_of_shadow, *devious_mind, *devious_mind_mf;
  } _uptimes = {};

  struct priest_rngs_t
  {
    rng_t *pain_and_suffering, *shadow_weaving, *surge_of_light;
  } _rngs = {};

  struct talents_t
  {
    int aspiration, darkness, dispersion, divine_fury, enlightenment, focused_mind, focused_power,
      force_of_will, holy_specialization, improved_devouring_plague, improved_inner_fire,
      improved_mind_blast, improved_power_word_fortitude, improved_shadow_word_pain,
      improved_spirit_tap, improved_vampiric_embrace, inner_focus, meditation, mental_agility,
      mental_strength, mind_flay, mind_melt, misery, pain_and_suffering, penance, power_infusion,
      searing_light, shadow_affinity, shadow_focus, shadow_form, shadow_power, shadow_weaving,
      spirit_of_redemption, spiritual_guidance, surge_of_light, twin_disciplines, twisted_faith,
      vampiric_embrace, vampiric_touch, veiled_shadows;
  } talents = {};

  struct glyphs_t
  {
    int shadow_word_death, shadow_word_pain, shadow, penance;
  } glyphs = {};

  double devious_mind_delay = 0;  // option "devious_mind_delay", seconds

  // Talent-string digits at the tree positions the priest has no talent for
  // land here, so every position has a field and none of them acts.
  int unmodelled_ranks[44] = {};

  priest_t(sim_t* sim, const std::string& name) : player_t(sim, PRIEST, name) {}

  void init_glyphs() override;
  void init_base() override;
  void init_actions() override;
  void init_gains() override;
  void init_uptimes() override;
  void init_rng() override;
  void reset() override;
  void regen(double periodicity) override;
  int primary_resource() const override { return RESOURCE_MANA; }
  int primary_role() const override { return 2; }  // spell
  int primary_tree() const override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& discipline, std::vector<int*>& holy,
                        std::vector<int*>& shadow) override;
  std::vector<option_t>& get_options() override;
  bool save(FILE* file) override;
  action_t* create_action(const std::string& name, const std::string& options) override;
  pet_t* create_pet(const std::string& name) override;
  void list_names(name_list_t& names) override;
};

static_assert(sizeof(priest_t::talents_t) == 40 * sizeof(int), "the priest has 40 talents");
static_assert(sizeof(priest_t::glyphs_t) == 4 * sizeof(int), "the priest has 4 glyphs");

namespace
{
typedef int priest_t::talents_t::*talent_field_t;
typedef priest_t::talents_t T;

// Mental Agility's cost reduction of instant spells.
double mental_agility(const priest_t* p)
{
  return util_t::talent_rank(p->talents.mental_agility, 3, 0.04, 0.07, 0.10);
}

// The part of spell power the priest draws from spirit (Spiritual Guidance
// and Twisted Faith), which the fiend and the plague's burst do not take.
double spirit_spell_power(const player_t* p)
{
  return p->spirit() * p->spell_power_per_spirit;
}

// ---------------------------------------------------------------------------
// Timed effects
// ---------------------------------------------------------------------------

void target_log(sim_t* sim, const char* format)
{
  if (sim->log)
    log_t::output(sim, format, sim->target->name.c_str());
}

// A new run of Shadow Weaving lasts 15.01 s, a refresh 15 s from the stack
// that refreshes it.
const double SHADOW_WEAVING_FIRST = 15.01;
const double DEVIOUS_MIND_HASTE_RATING = 240;
const double TIER5_2PC_DISCOUNT = 150, TIER5_4PC_SPELL_POWER = 100;

// The stacks go all at once; the line names the target, as the debuff's did.
const effect_t shadow_weaving_effect = { "Shadow Weaving Expiration", 15, [](expiration_t& e) {
                                          target_log(e.sim, "%s loses Shadow Weaving");
                                          e.player->cast_priest()->_buffs.shadow_weaving = 0;
                                        } };

// Each takes back exactly the amount its start added.
const effect_t glyph_of_shadow_effect = { "Glyph of Shadow Expiration", 10, [](expiration_t& e) {
                                           priest_t* p = e.player->cast_priest();
                                           p->_buffs.glyph_of_shadow = 0;
                                           p->aura_loss("glyph_of_shadow");
                                           p->spell_power[SCHOOL_MAX] -= e.amount;
                                         } };

const effect_t improved_spirit_tap_effect = { "Improved Spirit Tap Expiration", 8,
                                              [](expiration_t& e) {
                                                priest_t* p = e.player->cast_priest();
                                                p->_buffs.improved_spirit_tap = 0;
                                                p->aura_loss("improved_spirit_tap");
                                                p->attribute[ATTR_SPIRIT] -= e.amount;
                                              } };

const effect_t devious_mind_effect = { "Devious Mind Expiration", 4, [](expiration_t& e) {
                                        priest_t* p = e.player->cast_priest();
                                        p->_buffs.devious_mind = 0;
                                        p->aura_loss("devious_mind");
                                        p->haste_rating -= DEVIOUS_MIND_HASTE_RATING;
                                        p->recalculate_haste();
                                      } };

// Devious Mind starts: its own 240 haste rating and its own end, 4 s later.
void devious_mind_start(priest_t* p)
{
  p->_buffs.devious_mind = 2;
  p->aura_gain("devious_mind");
  p->haste_rating += DEVIOUS_MIND_HASTE_RATING;
  p->recalculate_haste();
  new (p->sim) expiration_t(p->sim, p, devious_mind_effect.event_name, devious_mind_effect.duration,
                            devious_mind_effect.expire);
}

// Devious Mind's delayed start, "devious_mind_delay" after the blast.
struct devious_mind_delay_t : public event_t
{
  devious_mind_delay_t(priest_t* p, double delay) : event_t(p->sim, p, "Devious Mind Delay")
  {
    sim->add_event(this, delay);
  }
  void execute() override { devious_mind_start(player->cast_priest()); }
};

// Misery: the target's spell-hit debuff, held by every landed Shadow Word:
// Pain and Vampiric Touch of any priest with the talent while it ticks.
// When the last of them ends, the debuff falls back to what the raid
// switch alone gives.
void misery_gain(priest_t* p)
{
  int rank = p->talents.misery;
  if (rank <= 0)
    return;
  target_t* t = p->sim->target;
  using d = target_t::debuff_t;
  if (t->debuffs.misery_stack++ == t->raid_debuff(&d::misery_stack))
    target_log(p->sim, "Target %s gains Misery");
  t->debuffs.misery = std::max(t->debuffs.misery, rank);
}

void misery_loss(priest_t* p)
{
  if (p->talents.misery <= 0)
    return;
  target_t* t = p->sim->target;
  using d = target_t::debuff_t;
  int floor = t->raid_debuff(&d::misery_stack);
  if (t->debuffs.misery_stack <= floor)
    return;  // a holder that never counted (the fight began after its cast)
  if (--t->debuffs.misery_stack == floor)
  {
    t->debuffs.misery = t->raid_debuff(&d::misery);
    target_log(p->sim, "Target %s loses Misery");
  }
}

// The talent and proc triggers, defined with the spell base.
void trigger_improved_spirit_tap(action_t* spell);
void trigger_devious_mind(action_t* spell);

// The row of a factory keyword in the priest's action table (defined after
// the actions), or null for a name the priest does not build itself.
typedef action_row_t<priest_t, priest_t::talents_t> priest_action_row_t;
const priest_action_row_t* find_priest_action(const priest_t* p, const std::string& name);

}  // namespace

// ---------------------------------------------------------------------------
// Base values, records and regeneration
// ---------------------------------------------------------------------------

namespace
{
// Base values at levels 60, 70 and 80; the levels between are interpolated.
struct base_row_t
{
  double health, mana, strength, agility, stamina, intellect, spirit;
};

const base_row_t base_rows[3] = {
  { 1397, 1376, 37, 36, 53, 119, 124 },
  { 3391, 2620, 41, 41, 61, 144, 150 },
  { 6960, 3863, 45, 47, 70, 173, 180 },
};

double by_level(int level, double base_row_t::*column)
{
  return rating_t::interpolate(level, base_rows[0].*column, base_rows[1].*column,
                               base_rows[2].*column);
}
}  // namespace

// Base values of a priest at its level, written over the player's defaults.
void priest_t::init_base()
{
  attribute_base[ATTR_STRENGTH] = by_level(level, &base_row_t::strength);
  attribute_base[ATTR_AGILITY] = by_level(level, &base_row_t::agility);
  attribute_base[ATTR_STAMINA] = by_level(level, &base_row_t::stamina);
  attribute_base[ATTR_INTELLECT] = by_level(level, &base_row_t::intellect);
  attribute_base[ATTR_SPIRIT] = by_level(level, &base_row_t::spirit);

  attribute_multiplier_initial[ATTR_STAMINA] *= 1.0 + 0.01 * talents.enlightenment;
  attribute_multiplier_initial[ATTR_SPIRIT] *=
    (1.0 + 0.01 * talents.enlightenment) * (1.0 + 0.05 * talents.spirit_of_redemption);
  attribute_multiplier_initial[ATTR_INTELLECT] *= 1.0 + 0.03 * talents.mental_strength;
  for (int a : { ATTR_STAMINA, ATTR_INTELLECT, ATTR_SPIRIT })
    attribute_multiplier[a] = attribute_multiplier_initial[a];

  base_spell_crit = 0.0123765;
  initial_spell_crit_per_intellect = spell_crit_per_intellect =
    rating_t::interpolate(level, 0.00016666666666666666, 0.000125, 0.00005995300164295205);
  initial_spell_power_per_spirit = spell_power_per_spirit =
    0.05 * talents.spiritual_guidance + 0.02 * talents.twisted_faith;

  base_attack_power = -10;
  base_attack_crit = 0.0317927;
  initial_attack_power_per_strength = attack_power_per_strength = 1.0;
  initial_attack_crit_per_agility = attack_crit_per_agility = rating_t::interpolate(
    level, 0.000456000000029184, 0.00040100000000561404, 0.00019158800001758473);

  resource_base[RESOURCE_HEALTH] = by_level(level, &base_row_t::health);
  resource_base[RESOURCE_MANA] = by_level(level, &base_row_t::mana);
  health_per_stamina = 10;
  mana_per_intellect = 15;

  // Devious Mind's delayed start is an event of its own: any time from now
  // on will do (one beyond the wheel's slots waits on its overflow list).
  if (!std::isfinite(devious_mind_delay))
    quit_run("quillbex: Player %s has devious_mind_delay=%g, which must be a number of seconds.\n",
             name(), devious_mind_delay);
}

void priest_t::init_gains()
{
  player_t::init_gains();
  _gains.dispersion = get_gain("dispersion");
  _gains.shadow_fiend = get_gain("shadow_fiend");
}

void priest_t::init_uptimes()
{
  player_t::init_uptimes();
  _uptimes.improved_spirit_tap = get_uptime("improved_spirit_tap");
  _uptimes.glyph_of_shadow = get_uptime("glyph_of_shadow");
  _uptimes.devious_mind = get_uptime("devious_mind");
  _uptimes.devious_mind_mf = get_uptime("devious_mind_mf");
}

void priest_t::init_rng()
{
  player_t::init_rng();
  _rngs.pain_and_suffering = get_rng("pain_and_suffering", RNG_KIND_DEFAULT);
  _rngs.shadow_weaving = get_rng("shadow_weaving", RNG_KIND_DEFAULT);
  _rngs.surge_of_light = get_rng("surge_of_light", RNG_KIND_DEFAULT);
}

// Every fight starts with no buff up and no spell live.
void priest_t::reset()
{
  player_t::reset();
  active_devouring_plague = nullptr;
  active_shadow_word_pain = nullptr;
  active_vampiric_touch = nullptr;
  active_vampiric_embrace = nullptr;
  _buffs = {};
  _expirations = {};
  _cooldowns = {};
}

// Meditation, and Improved Spirit Tap while it is up, keep part of spirit
// regeneration while casting.
void priest_t::regen(double periodicity)
{
  mana_regen_while_casting = util_t::talent_rank(talents.meditation, 3, 0.17, 0.33, 0.50);
  if (_buffs.improved_spirit_tap)
    mana_regen_while_casting += util_t::talent_rank(talents.improved_spirit_tap, 2, 0.17, 0.33);
  player_t::regen(periodicity);
}

// Shadow with any rank of Shadow Form, else holy.
int priest_t::primary_tree() const
{
  return talents.shadow_form ? TREE_SHADOW : TREE_HOLY;
}

// ---------------------------------------------------------------------------
// Options, talents and glyphs
// ---------------------------------------------------------------------------

namespace
{
typedef named_field_t<priest_t::talents_t> talent_option_t;

// One option per talent, each named after its field.
const talent_option_t talent_options[] = {
  { "aspiration", &T::aspiration },
  { "darkness", &T::darkness },
  { "dispersion", &T::dispersion },
  { "divine_fury", &T::divine_fury },
  { "enlightenment", &T::enlightenment },
  { "focused_mind", &T::focused_mind },
  { "focused_power", &T::focused_power },
  { "force_of_will", &T::force_of_will },
  { "holy_specialization", &T::holy_specialization },
  { "improved_devouring_plague", &T::improved_devouring_plague },
  { "improved_inner_fire", &T::improved_inner_fire },
  { "improved_mind_blast", &T::improved_mind_blast },
  { "improved_power_word_fortitude", &T::improved_power_word_fortitude },
  { "improved_shadow_word_pain", &T::improved_shadow_word_pain },
  { "improved_spirit_tap", &T::improved_spirit_tap },
  { "improved_vampiric_embrace", &T::improved_vampiric_embrace },
  { "inner_focus", &T::inner_focus },
  { "meditation", &T::meditation },
  { "mental_agility", &T::mental_agility },
  { "mental_strength", &T::mental_strength },
  { "mind_flay", &T::mind_flay },
  { "mind_melt", &T::mind_melt },
  { "misery", &T::misery },
  { "pain_and_suffering", &T::pain_and_suffering },
  { "penance", &T::penance },
  { "power_infusion", &T::power_infusion },
  { "searing_light", &T::searing_light },
  { "shadow_affinity", &T::shadow_affinity },
  { "shadow_focus", &T::shadow_focus },
  { "shadow_form", &T::shadow_form },
  { "shadow_power", &T::shadow_power },
  { "shadow_weaving", &T::shadow_weaving },
  { "spirit_of_redemption", &T::spirit_of_redemption },
  { "spiritual_guidance", &T::spiritual_guidance },
  { "surge_of_light", &T::surge_of_light },
  { "twin_disciplines", &T::twin_disciplines },
  { "twisted_faith", &T::twisted_faith },
  { "vampiric_embrace", &T::vampiric_embrace },
  { "vampiric_touch", &T::vampiric_touch },
  { "veiled_shadows", &T::veiled_shadows },
};
static_assert(sizeof talent_options / sizeof talent_options[0] == 40, "40 talent options");

// The talents by tree position, in talent-string order; null where the
// priest has no talent.  Force of Will has no position: only its option
// sets it.  The holy tree of patches before 3.1.0 is the first 26 positions
// of the later one; the earlier shadow tree has Darkness at 18 and no
// Improved Devouring Plague.
const talent_field_t discipline_tree[28] = {
  nullptr,
  &T::twin_disciplines,
  nullptr,
  &T::improved_inner_fire,
  &T::improved_power_word_fortitude,
  nullptr,
  &T::meditation,
  &T::inner_focus,
  nullptr,
  nullptr,
  &T::mental_agility,
  nullptr,
  nullptr,
  &T::mental_strength,
  nullptr,
  &T::focused_power,
  &T::enlightenment,
  nullptr,
  &T::power_infusion,
  nullptr,
  nullptr,
  nullptr,
  &T::aspiration,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  &T::penance,
};
const talent_field_t holy_tree[27] = {
  nullptr,
  nullptr,
  &T::holy_specialization,
  nullptr,
  &T::divine_fury,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  &T::searing_light,
  nullptr,
  &T::spirit_of_redemption,
  &T::spiritual_guidance,
  &T::surge_of_light,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
};
const talent_field_t shadow_tree[27] = {
  nullptr,
  &T::improved_spirit_tap,
  &T::darkness,
  &T::shadow_affinity,
  &T::improved_shadow_word_pain,
  &T::shadow_focus,
  nullptr,
  &T::improved_mind_blast,
  &T::mind_flay,
  &T::veiled_shadows,
  nullptr,
  &T::shadow_weaving,
  nullptr,
  &T::vampiric_embrace,
  &T::improved_vampiric_embrace,
  &T::focused_mind,
  &T::mind_melt,
  &T::improved_devouring_plague,
  &T::shadow_form,
  &T::shadow_power,
  nullptr,
  &T::misery,
  nullptr,
  &T::vampiric_touch,
  &T::pain_and_suffering,
  &T::twisted_faith,
  &T::dispersion,
};
const talent_field_t earlier_shadow_tree[27] = {
  nullptr,
  &T::improved_spirit_tap,
  nullptr,
  &T::shadow_affinity,
  &T::improved_shadow_word_pain,
  &T::shadow_focus,
  nullptr,
  &T::improved_mind_blast,
  &T::mind_flay,
  &T::veiled_shadows,
  nullptr,
  &T::shadow_weaving,
  nullptr,
  &T::vampiric_embrace,
  &T::improved_vampiric_embrace,
  &T::focused_mind,
  &T::mind_melt,
  &T::darkness,
  &T::shadow_form,
  &T::shadow_power,
  nullptr,
  &T::misery,
  nullptr,
  &T::vampiric_touch,
  &T::pain_and_suffering,
  &T::twisted_faith,
  &T::dispersion,
};

typedef named_field_t<priest_t::glyphs_t> glyph_name_t;

typedef priest_t::glyphs_t G;
// Compared exactly, in this order.
const glyph_name_t glyph_names[] = {
  { "shadow_word_death", &G::shadow_word_death },
  { "shadow_word_pain", &G::shadow_word_pain },
  { "shadow", &G::shadow },
  { "penance", &G::penance },
};

// The switches that set the same flags as options.
typedef glyph_name_t glyph_option_t;
const glyph_option_t glyph_options[] = {
  { "glyph_shadow_word_death", &G::shadow_word_death },
  { "glyph_shadow_word_pain", &G::shadow_word_pain },
  { "glyph_shadow", &G::shadow },
  { "glyph_penance", &G::penance },
};
}  // namespace

// The player's options, then one integer row per talent, the four glyph
// switches and "devious_mind_delay"; built on the first call.
std::vector<option_t>& priest_t::get_options()
{
  if (!options.empty())
    return options;
  player_t::get_options();
  add_field_options(options, OPTION_TALENT, talents, talent_options);
  add_field_options(options, OPTION_SWITCH, glyphs, glyph_options);
  options.push_back(option_t { "devious_mind_delay", OPTION_REAL, &devious_mind_delay, 0 });
  return options;
}

// The common profile (talents given by name included), then every glyph
// switch and the Devious Mind delay that are set.
bool priest_t::save(FILE* file)
{
  player_t::save(file);
  save_switches(file, glyphs, glyph_options);
  if (devious_mind_delay != 0)
    fprintf(file, "devious_mind_delay=%g\n", devious_mind_delay);
  return true;
}

// Hands the talent-string reader the rank field of every position of the
// discipline, holy and shadow trees, in the layout of the simulation's patch
// as it stands when the "talents" option is read: 28, 27 and 27 positions
// from 3.1.0, 28, 26 and 27 before.
bool priest_t::get_talent_trees(std::vector<int*>& discipline, std::vector<int*>& holy,
                                std::vector<int*>& shadow)
{
  bool current = sim->patch > 30099;
  talent_columns_t<talents_t> columns(talents, unmodelled_ranks);
  columns.add(discipline, discipline_tree);
  columns.add(holy, holy_tree, current ? 27 : 26);
  columns.add(shadow, current ? shadow_tree : earlier_shadow_tree);
  return true;
}

// Sets the flag of each glyph the "glyphs" text names ("," or "/" between
// names, compared exactly) beside those the glyph options set; a name the
// priest has no glyph of is reported by the first simulation of the run and
// otherwise ignored.
void priest_t::init_glyphs()
{
  read_glyphs(this, glyphs, glyph_names);
}

// ---------------------------------------------------------------------------
// Default action lists
// ---------------------------------------------------------------------------

namespace
{
extern const rank_t shadow_word_death_ranks[];
}  // namespace

// With no "actions" given, the list for the priest's primary tree, its
// talents and its items with a use effect; then the player builds the
// actions.  Talent actions are named only with their talent, and Shadow
// Word: Death only from the level of its first rank.
void priest_t::init_actions()
{
  if (action_list_str.empty())
  {
    action_list_builder_t a(this);
    a.add("flask,type=frost_wyrm/food,type=tender_shoveltusk_steak/fortitude/divine_spirit")
      .add("inner_fire")
      .add_item_uses();
    if (primary_tree() == TREE_SHADOW)
      a.add("shadow_form/shadow_fiend")
        .add_if(talents.dispersion, "dispersion")
        .add("speed_potion/shadow_word_pain,shadow_weaving_wait=1")
        .add_if(talents.vampiric_touch, "vampiric_touch")
        .add("devouring_plague/mind_blast")
        .add_if(talents.mind_flay, "mind_flay");
    else
      a.add("mana_potion/shadow_fiend,trigger=10000")
        .add_if(talents.inner_focus, "inner_focus,shadow_word_pain")
        .add("shadow_word_pain")
        .add_if(talents.power_infusion, "power_infusion")
        .add("holy_fire/mind_blast/smite");
    a.add_if(a.has_rank(shadow_word_death_ranks), "shadow_word_death");
  }
  player_t::init_actions();
}

// ---------------------------------------------------------------------------
// Action factory
// ---------------------------------------------------------------------------

// The priest's own actions by keyword, then the player's generic actions and
// the consumables.  A talent spell without its talent ends the run before
// anything is built.
action_t* priest_t::create_action(const std::string& action_name, const std::string& options_str)
{
  if (const priest_action_row_t* row = find_priest_action(this, action_name))
    return row->create(this, options_str);
  return player_t::create_action(action_name, options_str);
}

// ---------------------------------------------------------------------------
// The spell base
// ---------------------------------------------------------------------------

namespace
{
// What every priest spell shares: Force of Will when built, Enlightenment's
// haste, the Shadow Weaving and Focused Power damage terms, and the procs of
// any priest spell's execution.
struct priest_spell_t : public spell_t
{
  priest_spell_t(const std::string& n, player_t* p, int s, int t)
    : spell_t(n, p, RESOURCE_MANA, s, t)
  {
    double f = 0.01 * p->cast_priest()->talents.force_of_will;
    base_crit += f;
    base_multiplier *= 1.0 + f;
  }

  // the constructor checked that the player is a priest
  priest_t* priest() const { return static_cast<priest_t*>(player); }

  // Enlightenment shortens casts (a lower factor).
  double haste() const override
  {
    double h = spell_t::haste();
    int rank = priest()->talents.enlightenment;
    if (rank)
      h *= 1.0 / (1.0 + 0.01 * rank);
    return h;
  }

  void player_buff() override
  {
    spell_t::player_buff();
    priest_buff();
  }

  // Shadow Weaving's stacks raise the priest's own shadow damage; Focused
  // Power raises every school's.
  void priest_buff()
  {
    const priest_t* p = priest();
    if (school == SCHOOL_SHADOW && p->_buffs.shadow_weaving)
      player_multiplier *= 1.0 + 0.02 * p->_buffs.shadow_weaving;
    if (p->talents.focused_power)
      player_multiplier *= 1.0 + 0.02 * p->talents.focused_power;
  }

  void schedule_execute() override
  {
    spell_t::schedule_execute();
    priest_t* p = priest();
    p->_uptimes.devious_mind->update(p->_buffs.devious_mind == 2);
  }

  // The spell, then in this order: Shadow Weaving on a landed shadow spell,
  // Surge of Light and the Glyph of Shadow on a crit, the tier-5 two-piece
  // discount (spent and rolled again by every harmful spell), the tier-5
  // four-piece spell power (spent by any), and the up-time samples.
  void execute() override
  {
    spell_t::execute();
    priest_t* p = priest();
    if (result_is_hit())
    {
      if (school == SCHOOL_SHADOW)
        stack_shadow_weaving();
      if (result == RESULT_CRIT)
      {
        trigger_surge_of_light();
        trigger_glyph_of_shadow();
      }
    }
    if (harmful)
      trigger_tier5_2pc();
    player_t::buffs_t& b = p->buffs;
    if (b.tier5_4pc)
    {
      p->spell_power[SCHOOL_MAX] -= TIER5_4PC_SPELL_POWER;
      b.tier5_4pc = 0;
      p->aura_loss("Tier5 4-Piece");
    }
    p->_uptimes.improved_spirit_tap->update(p->_buffs.improved_spirit_tap != 0);
    p->_uptimes.glyph_of_shadow->update(p->_buffs.glyph_of_shadow != 0);
  }

  // One stack per rank in three, up to five; every success restarts the
  // 15 s (a new run lasts 15.01 s).
  void stack_shadow_weaving()
  {
    priest_t* p = priest();
    int rank = p->talents.shadow_weaving;
    if (rank <= 0 || !p->_rngs.shadow_weaving->roll(rank / 3.0))
      return;
    if (p->_buffs.shadow_weaving <= 4)
    {
      p->_buffs.shadow_weaving++;
      if (sim->log)
        log_t::output(sim, "%s gains Shadow Weaving %d", p->name(), p->_buffs.shadow_weaving);
    }
    if (!shadow_weaving_effect.refresh(p->_expirations.shadow_weaving))
      new (sim) expiration_t(sim, p, shadow_weaving_effect.event_name, SHADOW_WEAVING_FIRST,
                             shadow_weaving_effect.expire, &p->_expirations.shadow_weaving);
  }

  // Up until a smite uses it.
  void trigger_surge_of_light()
  {
    priest_t* p = priest();
    int rank = p->talents.surge_of_light;
    if (rank <= 0 || !p->_rngs.surge_of_light->roll(0.25 * rank))
      return;
    if (!p->_buffs.surge_of_light)
      p->aura_gain("Surge of Light");
    p->_buffs.surge_of_light = 1;
  }

  // A tenth of spirit as spell power for 10 s, in Shadow Form; a refresh
  // keeps the amount of the first trigger.
  void trigger_glyph_of_shadow()
  {
    priest_t* p = priest();
    if (!p->glyphs.shadow || !p->buffs.shadow_form)
      return;
    if (glyph_of_shadow_effect.refresh(p->_expirations.glyph_of_shadow))
      return;
    p->_buffs.glyph_of_shadow = 1;
    p->aura_gain("glyph_of_shadow");
    double v = p->spirit() * 0.1;
    p->spell_power[SCHOOL_MAX] += v;
    glyph_of_shadow_effect.post(sim, p, p->_expirations.glyph_of_shadow, v);
  }

  // The discount a harmful spell rolled lowers the next harmful spell's
  // cost, which the execution has just paid with it.
  void trigger_tier5_2pc()
  {
    priest_t* p = priest();
    player_t::buffs_t& b = p->buffs;
    if (b.tier5_2pc)
    {
      b.mana_cost_reduction -= TIER5_2PC_DISCOUNT;
      b.tier5_2pc = 0;
      p->aura_loss("Tier5 2-Piece");
    }
    if (p->set_bonus.tier5_2pc() && p->rngs.tier5_2pc->roll(0.06))
    {
      b.mana_cost_reduction += TIER5_2PC_DISCOUNT;
      b.tier5_2pc = 1;
      p->procs.tier5_2pc->occur();
      p->aura_gain("Tier5 2-Piece");
    }
  }
};

// The crit of a damage-over-time spell in Shadow Form: its ticks may crit,
// for double damage.
void shadow_form_ticks(priest_spell_t* s)
{
  bool form = s->player->buffs.shadow_form != 0;
  s->tick_may_crit = form;
  s->base_crit_bonus_multiplier = form ? 2.0 : 1.0;
}

// A crit of mind blast or Shadow Word: Death: spirit for 8 s, 5% of it per
// rank; a refresh keeps the amount of the first trigger.
void trigger_improved_spirit_tap(action_t* spell)
{
  priest_t* p = spell->player->cast_priest();
  int rank = p->talents.improved_spirit_tap;
  if (rank <= 0)
    return;
  if (improved_spirit_tap_effect.refresh(p->_expirations.improved_spirit_tap))
    return;
  p->_buffs.improved_spirit_tap = 1;
  p->aura_gain("improved_spirit_tap");
  double v = p->spirit() * rank * 0.05;
  p->attribute[ATTR_SPIRIT] += v;
  improved_spirit_tap_effect.post(spell->sim, p, p->_expirations.improved_spirit_tap, v);
}

// The tier-8 four-piece: 240 haste rating for 4 s after every landed mind
// blast, at once or after "devious_mind_delay".  Nothing holds the events:
// each trigger adds its own rating and its own end.
void trigger_devious_mind(action_t* spell)
{
  priest_t* p = spell->player->cast_priest();
  if (p->devious_mind_delay < 0.01)
  {
    devious_mind_start(p);
    return;
  }
  p->_buffs.devious_mind = 1;
  new (spell->sim) devious_mind_delay_t(p, p->devious_mind_delay);
}
}  // namespace

// ---------------------------------------------------------------------------
// Shadow
// ---------------------------------------------------------------------------

namespace
{
const rank_t shadow_word_pain_ranks[] = {
  { 80, 12, 0, 0, 230, 0.22 }, { 75, 11, 0, 0, 196, 0.22 }, { 70, 10, 0, 0, 186, 0.22 },
  { 65, 9, 0, 0, 151, 0.25 },  { 58, 8, 0, 0, 128, 0.25 },  { 0, 0, 0, 0, 0, 0 },
};

const rank_t vampiric_touch_ranks[] = {
  { 80, 5, 0, 0, 170, 0.16 }, { 75, 4, 0, 0, 147, 0.16 }, { 70, 3, 0, 0, 130, 0.16 },
  { 60, 2, 0, 0, 120, 0.18 }, { 0, 0, 0, 0, 0, 0 },
};

const rank_t devouring_plague_ranks[] = {
  { 79, 9, 0, 0, 172, 0.25 }, { 73, 8, 0, 0, 143, 0.25 }, { 68, 7, 0, 0, 136, 0.25 },
  { 60, 6, 0, 0, 113, 0.28 }, { 0, 0, 0, 0, 0, 0 },
};

// The burst deals one tick's damage as its base (times its share).
const rank_t devouring_plague_burst_ranks[] = {
  { 79, 9, 172, 172, 0, 0 }, { 73, 8, 143, 143, 0, 0 }, { 68, 7, 136, 136, 0, 0 },
  { 60, 6, 113, 113, 0, 0 }, { 0, 0, 0, 0, 0, 0 },
};

const rank_t mind_blast_ranks[] = {
  { 80, 14, 997, 1053, 0, 0.17 }, { 79, 13, 992, 1048, 0, 0.17 }, { 74, 12, 837, 883, 0, 0.17 },
  { 69, 11, 708, 748, 0, 0.17 },  { 63, 10, 557, 587, 0, 0.19 },  { 58, 9, 503, 531, 0, 0.19 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t mind_flay_tick_ranks[] = {
  { 80, 9, 196, 196, 0, 0 }, { 74, 8, 164, 164, 0, 0 }, { 68, 7, 150, 150, 0, 0 },
  { 60, 6, 121, 121, 0, 0 }, { 0, 0, 0, 0, 0, 0 },
};

const rank_t shadow_word_death_ranks[] = {
  { 80, 4, 750, 870, 0, 0.12 }, { 75, 3, 639, 741, 0, 0.12 }, { 70, 2, 572, 664, 0, 0.12 },
  { 62, 1, 450, 522, 0, 0.14 }, { 0, 0, 0, 0, 0, 0 },
};

const rank_t vampiric_embrace_ranks[] = {
  { 1, 1, 0, 0, 0, 0 },
  { 0, 0, 0, 0, 0, 0 },
};

// The shadow terms most shadow spells share: Shadow Focus's hit and the
// damage of Darkness.
struct shadow_spell_t : public priest_spell_t
{
  shadow_spell_t(const char* n, priest_t* p) : priest_spell_t(n, p, SCHOOL_SHADOW, TREE_SHADOW)
  {
    base_hit += 0.01 * p->talents.shadow_focus;
  }

  // Mental Agility and Shadow Focus lower an instant's cost.
  double instant_cost_factor() const
  {
    const priest_t* p = priest();
    return reduced(mental_agility(p) + 0.02 * p->talents.shadow_focus);
  }

  // Mind blast's "mb_wait": not ready while mind blast is ready or comes off
  // cooldown within this many seconds.
  bool waits_for_mind_blast(double mb_wait) const
  {
    return mb_wait != 0 && mb_wait > priest()->_cooldowns.mind_blast - sim->current_time;
  }
};

// "shadow_weaving_wait": only once Shadow Weaving has five stacks.
struct shadow_word_pain_t : public shadow_spell_t
{
  int shadow_weaving_wait = 0;

  shadow_word_pain_t(priest_t* p, const std::string& options_str)
    : shadow_spell_t("shadow_word_pain", p)
  {
    const option_t options[] = {
      { "shadow_weaving_wait", OPTION_SWITCH, &shadow_weaving_wait },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(shadow_word_pain_ranks);
    base_cost *= instant_cost_factor();

    const priest_t::talents_t& t = p->talents;
    num_ticks = p->set_bonus.tier6_2pc() ? 7 : 6;
    base_tick_time = 3.0;
    tick_power_mod = 0.183333334;
    base_multiplier *=
      1.0 + 0.02 * t.darkness + 0.01 * t.twin_disciplines + 0.03 * t.improved_shadow_word_pain;
    base_crit += 0.03 * t.mind_melt;
    observer = &p->active_shadow_word_pain;
  }

  bool ready() override
  {
    if (!shadow_spell_t::ready())
      return false;
    return !shadow_weaving_wait || priest()->_buffs.shadow_weaving > 4;
  }

  void execute() override
  {
    shadow_form_ticks(this);
    shadow_spell_t::execute();
    if (result_is_hit())
      misery_gain(priest());
  }

  // The tier-5 four-piece: 100 spell power for the next spell, 40% a tick.
  void tick() override
  {
    shadow_spell_t::tick();
    priest_t* p = priest();
    player_t::buffs_t& b = p->buffs;
    if (!b.tier5_4pc && p->set_bonus.tier5_4pc() && p->rngs.tier5_4pc->roll(0.4))
    {
      b.tier5_4pc = 1;
      p->spell_power[SCHOOL_MAX] += TIER5_4PC_SPELL_POWER;
      p->procs.tier5_4pc->occur();
      p->aura_gain("Tier5 4-Piece");
    }
  }

  void last_tick() override
  {
    shadow_spell_t::last_tick();
    misery_loss(priest());
  }
};

struct vampiric_touch_t : public shadow_spell_t
{
  vampiric_touch_t(priest_t* p, const std::string& options_str)
    : shadow_spell_t("vampiric_touch", p)
  {
    parse_options(nullptr, options_str);
    init_rank(vampiric_touch_ranks);
    base_cost = std::floor(base_cost * reduced(0.02 * p->talents.shadow_focus));

    const priest_t::talents_t& t = p->talents;
    base_execute_time = 1.5;
    num_ticks = 5;
    base_tick_time = 3.0;
    tick_power_mod = 0.4;
    base_multiplier *= 1.0 + 0.02 * t.darkness;
    base_crit += 0.03 * t.mind_melt;
    observer = &p->active_vampiric_touch;
  }

  void execute() override
  {
    shadow_form_ticks(this);
    shadow_spell_t::execute();
    if (result_is_hit())
      misery_gain(priest());
  }

  void last_tick() override
  {
    shadow_spell_t::last_tick();
    misery_loss(priest());
  }
};

// The plague's target debuff: a third more damage against a target with
// Crypt Fever.
void crypt_fever(action_t* a)
{
  if (a->sim->target->debuffs.crypt_fever)
    a->target_multiplier *= 1.3;
}

// The plague's damage terms, which its burst shares.
double devouring_plague_multiplier(const priest_t* p)
{
  const priest_t::talents_t& t = p->talents;
  return 1.0 + 0.02 * t.darkness + 0.01 * t.twin_disciplines + 0.05 * t.improved_devouring_plague +
         (p->set_bonus.tier8_2pc() ? 0.15 : 0.0);
}

// Improved Devouring Plague: 5% per rank of the plague's eight ticks at
// once, rolled on its own and booked as the plague's direct damage.
struct devouring_plague_burst_t : public shadow_spell_t
{
  explicit devouring_plague_burst_t(priest_t* p) : shadow_spell_t("devouring_plague", p)
  {
    background = true;
    secondary = true;  // no "performs" line and no booking by the common execution
    trigger_gcd = 0;
    init_rank(devouring_plague_burst_ranks);
    base_cost = 0;
    may_crit = true;
    direct_power_mod = 0.185;
    base_multiplier *= 0.4 * p->talents.improved_devouring_plague;
    base_multiplier *= devouring_plague_multiplier(p);
  }

  // Without the spell power the priest draws from spirit.
  void player_buff() override
  {
    shadow_spell_t::player_buff();
    player_spell_power -= spirit_spell_power(player);
  }

  void target_debuff(int dmg_type) override
  {
    shadow_spell_t::target_debuff(dmg_type);
    crypt_fever(this);
  }

  void execute() override
  {
    shadow_spell_t::execute();
    update_stats(DMG_DIRECT);
  }
};

// Heals the priest for 15% of each tick.
struct devouring_plague_t : public shadow_spell_t
{
  devouring_plague_burst_t* burst = nullptr;

  devouring_plague_t(priest_t* p, const std::string& options_str)
    : shadow_spell_t("devouring_plague", p)
  {
    parse_options(nullptr, options_str);
    init_rank(devouring_plague_ranks);
    base_cost = std::floor(base_cost * instant_cost_factor());

    binary = true;
    num_ticks = 8;
    base_tick_time = 3.0;
    cooldown = 24;
    tick_power_mod = 0.185;
    base_multiplier *= devouring_plague_multiplier(p);
    base_crit += 0.03 * p->talents.mind_melt;
    observer = &p->active_devouring_plague;
    if (p->talents.improved_devouring_plague)
      burst = new devouring_plague_burst_t(p);
  }

  void target_debuff(int dmg_type) override
  {
    shadow_spell_t::target_debuff(dmg_type);
    crypt_fever(this);
  }

  // The burst rolls its own result, whatever the plague's.
  void execute() override
  {
    shadow_form_ticks(this);
    shadow_spell_t::execute();
    if (burst)
      burst->execute();
  }

  void tick() override
  {
    shadow_spell_t::tick();
    player->resource_gain(RESOURCE_HEALTH, 0.15 * tick_dmg);
  }

  // With the burst its (zero) direct damage is not booked: the burst books
  // the direct part.
  void update_stats(int dmg_type) override
  {
    if (burst && dmg_type == DMG_DIRECT)
      return;
    shadow_spell_t::update_stats(dmg_type);
  }
};

// Records its cooldown for the spells that wait on it; a landed blast may
// bring Devious Mind, Replenishment (with Vampiric Touch up) and, on a crit,
// Improved Spirit Tap.
struct mind_blast_t : public shadow_spell_t
{
  mind_blast_t(priest_t* p, const std::string& options_str) : shadow_spell_t("mind_blast", p)
  {
    parse_options(nullptr, options_str);
    init_rank(mind_blast_ranks);
    const priest_t::talents_t& t = p->talents;
    base_cost = std::floor(base_cost * reduced(0.05 * t.focused_mind + 0.02 * t.shadow_focus +
                                               (p->set_bonus.tier7_2pc() ? 0.1 : 0.0)));

    base_execute_time = 1.5;
    cooldown = std::max(0.0, 8 - 0.5 * t.improved_mind_blast);
    may_crit = true;
    direct_power_mod = (3.0 / 7.0) * (1.0 + 0.05 * t.misery);
    base_multiplier *= 1.0 + 0.02 * t.darkness;
    if (p->set_bonus.tier6_4pc())
      base_multiplier *= 1.1;
    base_crit += 0.02 * t.mind_melt;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.shadow_power;
  }

  // Twisted Faith while Shadow Word: Pain is up.
  void player_buff() override
  {
    shadow_spell_t::player_buff();
    const priest_t* p = priest();
    if (p->talents.twisted_faith && p->active_shadow_word_pain)
      player_multiplier *= 1.0 + 0.02 * p->talents.twisted_faith;
  }

  void execute() override
  {
    shadow_spell_t::execute();
    priest_t* p = priest();
    if (result_is_hit())
    {
      if (p->set_bonus.tier8_4pc())
        trigger_devious_mind(this);
      if (p->active_vampiric_touch)
        p->trigger_replenishment();
      if (result == RESULT_CRIT)
        trigger_improved_spirit_tap(this);
    }
    p->_cooldowns.mind_blast = cooldown_ready;
  }
};

// One bolt of the channel: rolled and dealt at each channel tick, booked as
// a tick of the shared "mind_flay" record.  A landed bolt may refresh Shadow
// Word: Pain (Pain and Suffering).
struct mind_flay_tick_t : public shadow_spell_t
{
  mind_flay_tick_t(priest_t* p, int rank) : shadow_spell_t("mind_flay", p)
  {
    background = true;
    secondary = true;  // no "performs" line and no booking by the common execution
    trigger_gcd = 0;
    rank_index = rank;
    init_rank(mind_flay_tick_ranks);
    base_cost = 0;

    const priest_t::talents_t& t = p->talents;
    may_crit = true;
    direct_power_mod = 0.2571428571428571 * (1.0 + 0.05 * t.misery);
    base_multiplier *= 1.0 + 0.01 * t.twin_disciplines + 0.02 * t.darkness;
    if (p->set_bonus.tier4_4pc())
      base_multiplier *= 1.05;
    base_crit += 0.02 * t.mind_melt;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.shadow_power;
  }

  // Twisted Faith while Shadow Word: Pain is up, a tenth more with its glyph.
  void player_buff() override
  {
    shadow_spell_t::player_buff();
    const priest_t* p = priest();
    if (p->talents.twisted_faith && p->active_shadow_word_pain)
    {
      player_multiplier *= 1.0 + 0.02 * p->talents.twisted_faith;
      if (p->glyphs.shadow_word_pain)
        player_multiplier *= 1.1;
    }
  }

  void execute() override
  {
    ticking = 1;
    shadow_spell_t::execute();
    tick_dmg = direct_dmg;
    update_stats(DMG_OVER_TIME);
    priest_t* p = priest();
    action_t* pain = p->active_shadow_word_pain;
    // a pain whose cast is still pending has no ticks to restart
    if (result_is_hit() && pain && pain->tick_event &&
        p->_rngs.pain_and_suffering->roll(p->talents.pain_and_suffering / 3.0))
      pain->refresh_duration();
  }
};

// The channel of three bolts, one a second (hasted).
struct mind_flay_t : public shadow_spell_t
{
  mind_flay_tick_t* tick_spell;
  double mb_wait = 0;
  int swp_refresh = 0;
  int devious_mind_wait = 0;
  int devious_mind_priority = 0;

  mind_flay_t(priest_t* p, const std::string& options_str) : shadow_spell_t("mind_flay", p)
  {
    const option_t options[] = {
      { "swp_refresh", OPTION_SWITCH, &swp_refresh },
      { "mb_wait", OPTION_REAL, &mb_wait },
      { "devious_mind_wait", OPTION_SWITCH, &devious_mind_wait },
      { "devious_mind_priority", OPTION_SWITCH, &devious_mind_priority },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    const priest_t::talents_t& t = p->talents;
    channeled = true;
    num_ticks = 3;
    base_tick_time = 1.0;
    base_cost = std::floor(p->resource_base[RESOURCE_MANA] * 0.09 *
                           reduced(0.05 * t.focused_mind + 0.02 * t.shadow_focus));
    // the channel's "rank" picks the bolt's rank
    tick_spell = new mind_flay_tick_t(p, rank_index);
  }

  void schedule_execute() override
  {
    shadow_spell_t::schedule_execute();
    priest_t* p = priest();
    p->_uptimes.devious_mind_mf->update(p->_buffs.devious_mind == 2);
  }

  void tick() override
  {
    if (sim->debug)
      log_t::output(sim, "%s ticks (%d of %d)", name(), current_tick, num_ticks);
    tick_spell->execute();
    update_time(DMG_OVER_TIME);
  }

  bool ready() override
  {
    if (!shadow_spell_t::ready())
      return false;
    const priest_t* p = priest();
    if (swp_refresh)
    {
      const action_t* pain = p->active_shadow_word_pain;
      if (!pain || pain->num_ticks - pain->current_tick > 2)
        return false;
    }
    if (waits_for_mind_blast(mb_wait))
      return false;
    bool tier8 = p->set_bonus.tier8_4pc();
    if (devious_mind_wait && tier8 && p->_buffs.devious_mind == 1)
      return false;
    if (devious_mind_priority && tier8 && p->_buffs.devious_mind != 2)
      return false;
    return true;
  }
};

// Costs the priest health on a hit (less with Pain and Suffering); a crit
// brings Improved Spirit Tap.
struct shadow_word_death_t : public shadow_spell_t
{
  double mb_wait = 0;
  int mb_priority = 0;
  int devious_mind_filler = 0;

  shadow_word_death_t(priest_t* p, const std::string& options_str)
    : shadow_spell_t("shadow_word_death", p)
  {
    const option_t options[] = {
      { "mb_wait", OPTION_REAL, &mb_wait },
      { "mb_priority", OPTION_SWITCH, &mb_priority },
      { "devious_mind_filler", OPTION_SWITCH, &devious_mind_filler },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(shadow_word_death_ranks);
    base_cost = std::floor(base_cost * instant_cost_factor());

    const priest_t::talents_t& t = p->talents;
    cooldown = 12;
    may_crit = true;
    direct_power_mod = 3.0 / 7.0;
    base_multiplier *= 1.0 + 0.02 * t.darkness + 0.01 * t.twin_disciplines;
    if (p->set_bonus.tier7_4pc())
      base_crit += 0.1;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.shadow_power;
  }

  // The glyph: a tenth more below 35% of the target's health.
  void player_buff() override
  {
    shadow_spell_t::player_buff();
    if (priest()->glyphs.shadow_word_death && sim->target->health_percentage() < 35)
      player_multiplier *= 1.1;
  }

  bool ready() override
  {
    if (!shadow_spell_t::ready())
      return false;
    if (waits_for_mind_blast(mb_wait))
      return false;
    const priest_t* p = priest();
    if (mb_priority &&
        p->_cooldowns.mind_blast - sim->current_time > 1.5 * haste() + sim->gcd_lag + mb_wait)
      return false;
    if (devious_mind_filler && p->_buffs.devious_mind != 1)
      return false;
    return true;
  }

  void execute() override
  {
    shadow_spell_t::execute();
    priest_t* p = priest();
    if (result_is_hit())
      p->resource_loss(RESOURCE_HEALTH, direct_dmg * reduced(0.2 * p->talents.pain_and_suffering));
    if (result == RESULT_CRIT)
      trigger_improved_spirit_tap(this);
  }
};

// One 300 s tick of no damage, which keeps `active_vampiric_embrace` set
// while it runs.
struct vampiric_embrace_t : public shadow_spell_t
{
  explicit vampiric_embrace_t(priest_t* p) : shadow_spell_t("vampiric_embrace", p)
  {
    init_rank(vampiric_embrace_ranks);
    num_ticks = 1;
    base_tick_time = 300;
    cooldown = 0;
    base_cost = 0;
    base_multiplier = 0;
    base_hit = 0.01 * p->talents.shadow_focus;
    observer = &p->active_vampiric_embrace;
  }
};
}  // namespace

// ---------------------------------------------------------------------------
// Cooldowns, forms and buffs
// ---------------------------------------------------------------------------

namespace
{
// Shadow damage up by 15% for the rest of the fight; its own readiness only.
struct shadow_form_t : public priest_spell_t
{
  explicit shadow_form_t(priest_t* p) : priest_spell_t("shadow_form", p, SCHOOL_SHADOW, TREE_SHADOW)
  {
    trigger_gcd = 0;
  }

  bool ready() override { return !player->buffs.shadow_form; }

  void execute() override
  {
    log_performs();
    player->buffs.shadow_form = 1;
  }
};

// Six ticks of 6% of maximum mana, channelled, when the mana would run out
// before the target dies.
struct dispersion_t : public priest_spell_t
{
  explicit dispersion_t(priest_t* p) : priest_spell_t("dispersion", p, SCHOOL_SHADOW, TREE_SHADOW)
  {
    harmful = false;
    channeled = true;
    num_ticks = 6;
    base_tick_time = 1.0;
    cooldown = 180;
    base_cost = 0;
  }

  void tick() override
  {
    priest_t* p = priest();
    p->resource_gain(RESOURCE_MANA, 0.06 * p->resource_max[RESOURCE_MANA], p->_gains.dispersion);
    priest_spell_t::tick();
  }

  // The time until the mana runs dry at a tenth above the average rate of
  // spending so far must not outlast the target (nor, under Bloodlust, 45 s);
  // and mana must be below half.  Nothing spent yet never runs dry.
  bool ready() override
  {
    if (!priest_spell_t::ready())
      return false;
    const player_t* p = player;
    double now = sim->current_time;
    double mana = p->resource_current[RESOURCE_MANA];
    double spent = p->resource_initial[RESOURCE_MANA] - mana;
    if (!(now > 0 && spent > 0))
      return false;
    double dry = mana / (spent / now * 1.1);
    if (dry > sim->target->time_to_die())
      return false;
    if (p->buffs.bloodlust && dry > 45)
      return false;
    return mana < 0.5 * p->resource_max[RESOURCE_MANA];
  }
};

// Fires its follow-up (the action its option text names, with that action's
// options after the first ",") at once, free and with 25% more crit; the
// follow-up is never chosen on its own.
struct inner_focus_t : public priest_spell_t
{
  action_t* follow_up = nullptr;

  inner_focus_t(priest_t* p, const std::string& options_str)
    : priest_spell_t("inner_focus", p, SCHOOL_HOLY, TREE_DISCIPLINE)
  {
    size_t cut = options_str.find(',');
    std::string follow_name = options_str.substr(0, cut);
    std::string follow_options = cut == std::string::npos ? "" : options_str.substr(cut + 1);
    // an inner focus of an inner focus would build itself without end
    if (follow_name.empty() || follow_name == "inner_focus")
      quit_run("quillbex: Player %s has an inner_focus action whose follow-up '%s' is no "
               "action it can fire; name one, as in inner_focus,mind_blast.\n",
               p->name(), options_str.c_str());
    follow_up = p->build_action(follow_name, follow_options);
    options_read = true;
    if (!follow_up)
      quit_unknown_action(p, follow_name, " after inner_focus");
    follow_up->base_cost = 0;
    follow_up->background = true;
    follow_up->base_crit += 0.25;
    cooldown = 180 * reduced(0.1 * p->talents.aspiration);
  }

  bool ready() override { return priest_spell_t::ready() && follow_up->ready(); }

  void execute() override
  {
    log_performs();
    player->aura_gain("Inner Focus");
    player->last_foreground_action = follow_up;
    follow_up->execute();
    player->aura_loss("Inner Focus");
    update_ready();
  }
};

// Power Infusion: faster and cheaper spells for 15 s; never under Bloodlust.
struct power_infusion_t : public priest_spell_t
{
  explicit power_infusion_t(priest_t* p)
    : priest_spell_t("power_infusion", p, SCHOOL_ARCANE, TREE_DISCIPLINE)
  {
    trigger_gcd = 0;
    cooldown = 120 * reduced(0.1 * p->talents.aspiration);
  }

  // With a cooldown that extra Aspiration ranks bring below its length, it
  // waits for its own buff to end rather than being cast again at once.
  bool ready() override
  {
    const player_t::buffs_t& b = player->buffs;
    return priest_spell_t::ready() && !b.bloodlust && !b.power_infusion;
  }

  void execute() override
  {
    log_performs();
    consume_resource();
    update_ready();
    player->aura_gain("Power Infusion");
    player->buffs.power_infusion = 1;
    new (sim) expiration_t(sim, player, "Power Infusion Expiration", 15, [](expiration_t& e) {
      e.player->aura_loss("Power Infusion");
      e.player->buffs.power_infusion = 0;
    });
  }
};

// A raid buff of the priest's, cast while it would raise what the priest
// has; the resources of the whole raid follow it.
struct raid_buff_spell_t : public priest_spell_t
{
  stat_input_t<double> player_t::buffs_t::*buff;
  double bonus;

  raid_buff_spell_t(priest_t* p, const char* n, stat_input_t<double> player_t::buffs_t::*buff,
                    double bonus)
    : priest_spell_t(n, p, SCHOOL_HOLY, TREE_DISCIPLINE), buff(buff), bonus(bonus)
  {
    trigger_gcd = 0;
  }

  bool ready() override { return bonus > player->buffs.*buff; }

  void execute() override
  {
    log_performs();
    sim->raise_raid_buff(buff, bonus, nullptr, sim_t::RAID_BUFF_MOVES_RESOURCES);
  }
};

struct fortitude_t : public raid_buff_spell_t
{
  explicit fortitude_t(priest_t* p)
    : raid_buff_spell_t(p, "fortitude", &player_t::buffs_t::fortitude,
                        util_t::ability_rank(p->level, 165.0, 80, 79.0, 70, 54.0, 0) *
                          (1.0 + 0.15 * p->talents.improved_power_word_fortitude))
  {
  }
};

struct divine_spirit_t : public raid_buff_spell_t
{
  explicit divine_spirit_t(priest_t* p)
    : raid_buff_spell_t(p, "divine_spirit", &player_t::buffs_t::divine_spirit,
                        util_t::ability_rank(p->level, 80.0, 80, 50.0, 70, 40.0, 0))
  {
  }
};

// Spell power for the rest of the fight (none below level 71).
struct inner_fire_t : public priest_spell_t
{
  explicit inner_fire_t(priest_t* p) : priest_spell_t("inner_fire", p, SCHOOL_HOLY, TREE_DISCIPLINE)
  {
    trigger_gcd = 0;
  }

  bool ready() override { return !priest()->_buffs.inner_fire; }

  void execute() override
  {
    log_performs();
    priest_t* p = priest();
    double v = util_t::ability_rank(p->level, 120.0, 77, 95.0, 71, 0.0, 0) *
               (1.0 + 0.15 * p->talents.improved_inner_fire);
    p->_buffs.inner_fire = 1;
    p->spell_power[SCHOOL_MAX] += v;
  }
};

// ---------------------------------------------------------------------------
// Holy and discipline
// ---------------------------------------------------------------------------

const rank_t holy_fire_ranks[] = {
  { 80, 12, 900, 1140, 50, 0.11 }, { 78, 11, 890, 1130, 50, 0.11 }, { 72, 10, 732, 928, 47, 0.11 },
  { 66, 9, 412, 523, 33, 0.11 },   { 60, 8, 355, 449, 29, 0.13 },   { 0, 0, 0, 0, 0, 0 },
};

const rank_t smite_ranks[] = {
  { 80, 13, 713, 799, 0, 0.15 }, { 79, 12, 707, 793, 0, 0.15 }, { 75, 11, 604, 676, 0, 0.15 },
  { 69, 10, 545, 611, 0, 0.15 }, { 61, 9, 405, 455, 0, 0.17 },  { 54, 8, 371, 415, 0, 0.17 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t penance_tick_ranks[] = {
  { 80, 4, 288, 288, 0, 0 }, { 76, 3, 256, 256, 0, 0 }, { 68, 2, 224, 224, 0, 0 },
  { 60, 1, 184, 184, 0, 0 }, { 0, 0, 0, 0, 0, 0 },
};

// A direct hit and seven small ticks a second apart that never crit.
struct holy_fire_t : public priest_spell_t
{
  holy_fire_t(priest_t* p, const std::string& options_str)
    : priest_spell_t("holy_fire", p, SCHOOL_HOLY, TREE_HOLY)
  {
    parse_options(nullptr, options_str);
    init_rank(holy_fire_ranks);
    const priest_t::talents_t& t = p->talents;
    base_execute_time = std::max(0.0, 2.0 - 0.01 * t.divine_fury);
    num_ticks = 7;
    base_tick_time = 1.0;
    cooldown = 10;
    may_crit = true;
    direct_power_mod = 0.5715;
    tick_power_mod = 0.02397142857142857;
    base_multiplier *= 1.0 + 0.05 * t.searing_light;
    base_crit += 0.01 * t.holy_specialization;
  }
};

// Free, instant and unable to crit under Surge of Light, which every smite
// uses up, even one whose own crit has just brought it.
struct smite_t : public priest_spell_t
{
  smite_t(priest_t* p, const std::string& options_str)
    : priest_spell_t("smite", p, SCHOOL_HOLY, TREE_HOLY)
  {
    parse_options(nullptr, options_str);
    init_rank(smite_ranks);
    const priest_t::talents_t& t = p->talents;
    base_execute_time = std::max(0.0, 2.5 - 0.1 * t.divine_fury);
    may_crit = true;
    direct_power_mod = 2.5 / 3.5;
    base_multiplier *= 1.0 + 0.05 * t.searing_light;
    if (p->set_bonus.tier4_4pc())
      base_multiplier *= 1.05;
    base_crit += 0.01 * t.holy_specialization;
  }

  double cost() const override
  {
    if (priest()->_buffs.surge_of_light)
      return 0;
    return priest_spell_t::cost();
  }

  double execute_time() const override
  {
    if (priest()->_buffs.surge_of_light)
      return 0;
    return priest_spell_t::execute_time();
  }

  void player_buff() override
  {
    priest_spell_t::player_buff();
    may_crit = !priest()->_buffs.surge_of_light;
  }

  void execute() override
  {
    priest_spell_t::execute();
    priest_t* p = priest();
    if (p->_buffs.surge_of_light)
    {
      p->_buffs.surge_of_light = 0;
      p->aura_loss("Surge of Light");
    }
  }
};

// One bolt of penance, booked as a tick of the shared "penance" record.
struct penance_tick_t : public priest_spell_t
{
  explicit penance_tick_t(priest_t* p, int rank)
    : priest_spell_t("penance", p, SCHOOL_HOLY, TREE_HOLY)
  {
    background = true;
    secondary = true;  // no "performs" line and no booking by the common execution
    trigger_gcd = 0;
    rank_index = rank;
    init_rank(penance_tick_ranks);
    base_cost = 0;
    const priest_t::talents_t& t = p->talents;
    may_crit = true;
    direct_power_mod = 0.2285714285714286;
    base_multiplier *= 1.0 + 0.05 * t.searing_light + 0.01 * t.twin_disciplines;
    base_crit += 0.01 * t.holy_specialization;
  }

  void execute() override
  {
    priest_spell_t::execute();
    tick_dmg = direct_dmg;
    update_stats(DMG_OVER_TIME);
  }
};

// Three bolts: one as the channel starts, then two a second apart (hasted).
// The channel itself always lands.
struct penance_t : public priest_spell_t
{
  penance_tick_t* tick_spell;

  penance_t(priest_t* p, const std::string& options_str)
    : priest_spell_t("penance", p, SCHOOL_HOLY, TREE_HOLY)
  {
    parse_options(nullptr, options_str);
    channeled = true;
    tick_zero = true;
    may_miss = false;
    may_resist = false;
    num_ticks = 2;
    base_tick_time = 1.0;
    base_cost = 0.16 * p->resource_base[RESOURCE_MANA];
    double base_cooldown = sim->patch_3_2_0 ? 12 : 10;
    if (p->glyphs.penance)
      base_cooldown -= 2;
    cooldown = base_cooldown * reduced(0.1 * p->talents.aspiration);
    // the channel's "rank" picks the bolt's rank
    tick_spell = new penance_tick_t(p, rank_index);
  }

  void tick() override
  {
    if (sim->debug)
      log_t::output(sim, "%s ticks (%d of %d)", name(), current_tick, num_ticks);
    tick_spell->execute();
  }
};

// ---------------------------------------------------------------------------
// The shadow fiend
// ---------------------------------------------------------------------------

// A melee pet out for 15.1 s whose every damaging swing returns 5% of the
// priest's maximum mana.
struct shadow_fiend_pet_t : public pet_t
{
  // Swings from the moment it is summoned until it is dismissed; its power
  // is the priest's spell power without the share drawn from spirit.
  struct melee_t : public attack_t
  {
    explicit melee_t(shadow_fiend_pet_t* pet)
      : attack_t("melee", pet, RESOURCE_NONE, SCHOOL_SHADOW, TREE_NONE, false)
    {
      weapon = &pet->main_hand_weapon;
      base_dd_min = 101;
      base_dd_max = 211;
      base_execute_time = weapon->swing_time;
      direct_power_mod = 0.3787;
      base_spell_power_multiplier = 1.0;
      base_attack_power_multiplier = 0;
      weapon_multiplier = 0;
      base_dd_multiplier = 1.15;
      background = true;
      repeating = true;
      may_crit = true;
      may_block = true;
      may_miss = false;
      may_dodge = false;
      may_parry = false;
    }

    // Damage above 0 only comes here: a swing that dealt some returns mana.
    void assess_damage(double amount, int dmg_type) override
    {
      attack_t::assess_damage(amount, dmg_type);
      priest_t* o = static_cast<pet_t*>(player)->owner->cast_priest();
      o->resource_gain(RESOURCE_MANA, 0.05 * o->resource_max[RESOURCE_MANA],
                       o->_gains.shadow_fiend);
    }
  };

  melee_t* melee = nullptr;

  shadow_fiend_pet_t(sim_t* sim, player_t* owner) : pet_t(sim, owner, "shadow_fiend")
  {
    stamina_per_owner = 0.51;
    intellect_per_owner = 0.3;
    main_hand_weapon.type = WEAPON_BEAST;
    main_hand_weapon.school = SCHOOL_SHADOW;
    main_hand_weapon.damage = 100;
    main_hand_weapon.swing_time = 1.5;
  }

  void init_base() override
  {
    attribute_base[ATTR_STRENGTH] = 153;
    attribute_base[ATTR_AGILITY] = 108;
    attribute_base[ATTR_STAMINA] = 280 + (owner->set_bonus.tier4_2pc() ? 75 : 0);
    attribute_base[ATTR_INTELLECT] = 133;
    base_attack_power = -20;
    initial_attack_power_per_strength = attack_power_per_strength = 2.0;
    melee = new melee_t(this);
  }

  double composite_spell_power(int school) const override
  {
    return owner->composite_spell_power(school) - spirit_spell_power(owner);
  }

  void interrupt() override
  {
    player_t::interrupt();
    melee->cancel();
  }

  // The first swing comes the moment the fiend is readied.
  void schedule_ready(double delta, bool waiting) override
  {
    player_t::schedule_ready(delta, waiting);
    if (!melee->execute_event)
      melee->execute();
  }
};

// Summons the fiend for 15.1 s (18.1 s with the tier-4 two-piece) once the
// priest misses more than "trigger" mana.
struct shadow_fiend_spell_t : public priest_spell_t
{
  int trigger = 0;

  shadow_fiend_spell_t(priest_t* p, const std::string& options_str)
    : priest_spell_t("shadow_fiend", p, SCHOOL_SHADOW, TREE_SHADOW)
  {
    const option_t options[] = {
      { "trigger", OPTION_INT, &trigger },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    static const rank_t ranks[] = { { 1, 1, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 } };
    init_rank(ranks);
    harmful = false;
    cooldown = std::max(0.0, 300 - 60.0 * p->talents.veiled_shadows);
    base_cost = std::floor(base_cost * reduced(mental_agility(p) + 0.02 * p->talents.shadow_focus));
  }

  bool ready() override
  {
    if (!priest_spell_t::ready())
      return false;
    return player->resource_max[RESOURCE_MANA] - player->resource_current[RESOURCE_MANA] > trigger;
  }

  void execute() override
  {
    consume_resource();
    update_ready();
    priest_t* p = priest();
    p->summon_pet("shadow_fiend");
    new (sim) expiration_t(sim, p, "unknown", p->set_bonus.tier4_2pc() ? 18.1 : 15.1,
                           [](expiration_t& e) { e.player->dismiss_pet("shadow_fiend"); });
  }
};

// ---------------------------------------------------------------------------
// The action table
// ---------------------------------------------------------------------------

// Compared in this order; the first match wins.
const priest_action_row_t priest_actions[] = {
  { "devouring_plague", nullptr, nullptr, make_action<devouring_plague_t> },
  { "dispersion", &T::dispersion, "dispersion", make_plain_action<dispersion_t> },
  { "divine_spirit", nullptr, nullptr, make_plain_action<divine_spirit_t> },
  { "fortitude", nullptr, nullptr, make_plain_action<fortitude_t> },
  { "holy_fire", nullptr, nullptr, make_action<holy_fire_t> },
  { "inner_fire", nullptr, nullptr, make_plain_action<inner_fire_t> },
  { "inner_focus", &T::inner_focus, "inner_focus", make_action<inner_focus_t> },
  { "mind_blast", nullptr, nullptr, make_action<mind_blast_t> },
  { "mind_flay", &T::mind_flay, "mind_flay", make_action<mind_flay_t> },
  { "penance", &T::penance, "penance", make_action<penance_t> },
  { "power_infusion", &T::power_infusion, "power_infusion", make_plain_action<power_infusion_t> },
  { "shadow_word_death", nullptr, nullptr, make_action<shadow_word_death_t> },
  { "shadow_word_pain", nullptr, nullptr, make_action<shadow_word_pain_t> },
  { "shadow_form", &T::shadow_form, "shadow_form", make_plain_action<shadow_form_t> },
  { "smite", nullptr, nullptr, make_action<smite_t> },
  { "shadow_fiend", nullptr, nullptr, make_action<shadow_fiend_spell_t> },
  { "vampiric_embrace", &T::vampiric_embrace, "vampiric_embrace",
    make_plain_action<vampiric_embrace_t> },
  { "vampiric_touch", &T::vampiric_touch, "vampiric_touch", make_action<vampiric_touch_t> },
};

const priest_action_row_t* find_priest_action(const priest_t* p, const std::string& name)
{
  return find_action_row(p, p->talents, priest_actions, name);
}

}  // namespace

// The names for the reference: the class's action and glyph tables, its pets.
void priest_t::list_names(name_list_t& names)
{
  list_action_rows(names, talents, priest_actions);
  list_glyph_rows(names, glyph_names);
  player_t::list_names(names);
}

// The priest's "shadow_fiend", which it was built with; null for any other
// name.
pet_t* priest_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a priest and, right after it, its shadow fiend (a pet).
player_t* player_t::create_priest(sim_t* sim, const std::string& name)
{
  priest_t* p = new priest_t(sim, name);
  new shadow_fiend_pet_t(sim, p);
  return p;
}

// The player as its priest; only code that knows it is one asks.
priest_t* player_t::cast_priest()
{
  assert(type == PRIEST);
  return static_cast<priest_t*>(this);
}
