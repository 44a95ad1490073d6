// The warlock: its class state, options, talents and glyphs, default action
// lists and condition terms, action factory and spell base, the shared proc
// triggers, the affliction, destruction, demonology and utility actions, the
// curses and drains, and the six demons with Demonic Pact.
//
// Like the mage, the warlock keeps its plain buffs as fields (`_buffs`, 0
// while down) with the pending events that end them (`_expirations`), and
// seven newer buff objects (`_pbuffs`).  Spells fold their talent, glyph and
// set-bonus terms into their fields once, when they are built; what depends
// on the moment is applied in their player_buff, execute, tick or ready.
#include "quillbex.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
struct warlock_pet_t;
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

// Built only by player_t::create_warlock, together with its six demons; code
// outside this file sees a player_t and reaches the class through
// player_t::cast_warlock.
struct warlock_t : public player_t
{
  // The landing times of the shadow bolts and incinerates in flight, oldest
  // first.  A ring that only ever grows, so the fight loop allocates nothing
  // once it has seen its most bolts in flight.
  struct landing_queue_t
  {
    std::vector<double> ring = std::vector<double>(8);
    size_t head = 0, count = 0;

    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    double front() const { return ring[head]; }
    void clear() { head = count = 0; }
    void push_back(double landing)
    {
      if (count == ring.size())
      {
        std::vector<double> wider(2 * ring.size());
        for (size_t i = 0; i < count; i++)
          wider[i] = ring[(head + i) % ring.size()];
        ring.swap(wider);
        head = 0;
      }
      ring[(head + count) % ring.size()] = landing;
      count++;
    }
    void pop_front()
    {
      if (count == 0)
        return;
      head = (head + 1) % ring.size();
      count--;
    }
  };

  warlock_pet_t* active_pet = nullptr;     // the demon now summoned
  action_t* active_corruption = nullptr;   // while cast or ticking
  action_t* active_curse = nullptr;        // the one curse on the target
  action_t* active_immolate = nullptr;     // while cast or ticking
  action_t* active_shadowflame = nullptr;  // while cast or ticking
  int active_dots = 0;                     // the warlock's dots on the target
  int affliction_effects = 0;              // its affliction effects on the target
  landing_queue_t decimation_queue;

  struct warlock_buffs_t
  {
    int decimation;
    int demonic_empathy;  // charges
    double fel_armor;     // spell power granted
    int flame_shadow;     // tier-4 two-piece proc of a shadow spell
    int haunted;
    int metamorphosis;
    int pet_sacrifice;  // the kind of the demon given up
    int shadow_flame;   // tier-4 two-piece proc of a spell of another school
    int shadow_trance;
  } _buffs = {};

  struct warlock_expirations_t
  {
    event_t *decimation, *demonic_empathy, *flame_shadow, *haunted, *infernal, *shadow_flame;
  } _expirations = {};

  struct warlock_gains_t
  {
    gain_t *dark_pact, *fel_armor, *felhunter, *life_tap, *sacrifice, *soul_leech;
  } _gains = {};

  struct warlock_procs_t
  {
    proc_t *dark_pact, *life_tap, *shadow_trance;
  } _procs = {};

  struct warlock_uptimes_t
  {
    uptime_t *demonic_empathy, *demonic_pact, *demonic_soul, *flame_shadow, *shadow_flame,
      *shadow_trance, *shadow_vulnerability, *spirits_of_the_damned;
  } _uptimes = {};

  struct warlock_rngs_t
  {
    rng_t *soul_leech, *improved_soul_leech, *everlasting_affliction, *nightfall, *shadow_trance;
  } _rngs = {};

  struct talents_t
  {
    int aftermath, amplify_curse, backdraft, backlash, bane, cataclysm, chaos_bolt, conflagrate,
      contagion, dark_pact, deaths_embrace, decimation, demonic_aegis, demonic_brutality,
      demonic_embrace, demonic_empathy, demonic_empowerment, demonic_knowledge, demonic_pact,
      demonic_power, demonic_sacrifice, demonic_tactics, destructive_reach, devastation, emberstorm,
      empowered_corruption, empowered_imp, eradication, everlasting_affliction, fel_domination,
      fel_intellect, fel_stamina, fel_synergy, fel_vitality, fire_and_brimstone, haunt,
      improved_corruption, improved_curse_of_agony, improved_demonic_tactics, improved_drain_soul,
      improved_felhunter, improved_fire_bolt, improved_immolate, improved_imp,
      improved_lash_of_pain, improved_life_tap, improved_searing_pain, improved_shadow_bolt,
      improved_soul_leech, improved_succubus, improved_voidwalker, malediction, mana_feed,
      master_conjuror, master_demonologist, master_summoner, metamorphosis, molten_core, nemesis,
      nightfall, pandemic, pyroclasm, ruin, shadow_and_flame, shadow_burn, shadow_embrace,
      shadowfury, shadow_mastery, siphon_life, soul_leech, soul_link, soul_siphon, summon_felguard,
      suppression, unholy_power, unstable_affliction;
  } talents = {};

  struct glyphs_t
  {
    int chaos_bolt, conflagrate, corruption, curse_of_agony, felguard, felhunter, haunt, immolate,
      imp, incinerate, life_tap, metamorphosis, searing_pain, shadow_bolt, shadow_burn, siphon_life,
      unstable_affliction;
  } glyphs = {};

  // Talent-string digits at the 15 tree positions the warlock has no talent
  // for land here, so every position has a field and none of them acts.
  int unmodelled_ranks[15] = {};

  // A weapon stone's point on the school's talent factor f, as (f + 0.01) / f,
  // for fire, shadow and any other school (f = 1); set with the base values.
  double stone_factor[3] = { 1, 1, 1 };

  struct warlock_pbuffs_t
  {
    pbuff_t *backdraft, *empowered_imp, *eradication, *life_tap, *molten_core, *pyroclasm,
      *shadow_embrace;
  } _pbuffs = {};

  // A condition term of the warlock's own: the decimation queue's size (1)
  // or its emptiness (2).
  struct warlock_expression_t : public act_expression_t
  {
    warlock_t* warlock;
    int selector;

    warlock_expression_t(const std::string& name, warlock_t* warlock, int selector)
      : act_expression_t(AEXP_FUNC, name), warlock(warlock), selector(selector)
    {
    }
    double evaluate() const override;
  };

  warlock_t(sim_t* sim, const std::string& name) : player_t(sim, WARLOCK, name) { distance = 30; }

  void init_glyphs() override;
  void init_base() override;
  void init_actions() override;
  void init_scaling() override;
  void init_gains() override;
  void init_procs() override;
  void init_uptimes() override;
  void init_rng() override;
  void reset() override;
  double composite_spell_power(int school) const override;
  void regen(double periodicity) override;
  int primary_resource() const override { return RESOURCE_MANA; }
  int primary_role() const override { return 2; }  // spell
  int primary_tree() const override;
  using player_t::get_talent_trees;  // the table walker stays callable beside the hook
  bool get_talent_trees(std::vector<int*>& affliction, std::vector<int*>& demonology,
                        std::vector<int*>& destruction) override;
  std::vector<option_t>& get_options() override;
  action_t* create_action(const std::string& name, const std::string& options) override;
  pet_t* create_pet(const std::string& name) override;
  void list_names(name_list_t& names) override;
  act_expression_t* create_expression(action_t* action, const std::string& name,
                                      const std::string& prefix, const std::string& suffix,
                                      int kind) override;
};

static_assert(sizeof(warlock_t::talents_t) == 76 * sizeof(int), "the warlock has 76 talents");
static_assert(sizeof(warlock_t::glyphs_t) == 17 * sizeof(int), "the warlock has 17 glyphs");

namespace
{
typedef int warlock_t::talents_t::*talent_field_t;
typedef warlock_t::talents_t T;
typedef warlock_t::glyphs_t G;

// The demon kinds; 4 is not used.
enum demon_kind
{
  DEMON_FELGUARD = 1,
  DEMON_FELHUNTER = 2,
  DEMON_IMP = 3,
  DEMON_SUCCUBUS = 5,
  DEMON_INFERNAL = 6,
  DEMON_DOOMGUARD = 7
};

// The share of a destruction spell's cost Cataclysm saves: 4, 7 and 10 percent.
double cataclysm_reduction(const warlock_t::talents_t& t)
{
  return t.cataclysm > 0 ? 0.03 * t.cataclysm + 0.01 : 0.0;
}

// ---------------------------------------------------------------------------
// The demon base (its operations come with the demons, further down)
// ---------------------------------------------------------------------------

// What every demon shares.  A demon is a pet of its warlock, never a
// guardian; all six are built with the warlock and sleep until summoned.
struct warlock_pet_t : public pet_t
{
  int pet_type;                    // a demon_kind
  double damage_multiplier = 1.0;  // of the auto attack only
  attack_t* melee = nullptr;       // the auto attack, in the demon's action list; null for none

  struct demon_buffs_t
  {
    int demonic_empathy;      // charges, 0 to 3
    int demonic_empowerment;  // flag
    int demonic_frenzy;       // the felguard's stacks, 0 to 10
  } _buffs = {};

  struct demon_expirations_t
  {
    event_t *demonic_empathy, *demonic_pact;
  } _expirations = {};

  // The demon's own ability in its default list, and the lowest level its
  // rank table serves; null for a demon without one.
  const char* ability = nullptr;
  int ability_level = 0;
  std::string default_actions;  // the list the demon was built with

  warlock_pet_t(sim_t* sim, player_t* owner, const std::string& name, int pet_type)
    : pet_t(sim, owner, name, false), pet_type(pet_type)
  {
    assert(owner->type == WARLOCK);
  }

  // the constructor checked that the owner is a warlock
  warlock_t* warlock() const { return static_cast<warlock_t*>(owner); }

  // The common base attributes; every demon's own init_base starts with them.
  void init_base() override;
  void init_actions() override;
  void reset() override;
  void interrupt() override;
  void schedule_ready(double delta = 0, bool waiting = false) override;
  int primary_resource() const override { return RESOURCE_MANA; }
  void register_callbacks() override;
  void summon() override;
  void dismiss() override;
};

// The demon a warlock's buff record names, or null.
warlock_pet_t* as_demon(player_t* p)
{
  return p ? static_cast<warlock_pet_t*>(p) : nullptr;
}
}  // namespace

// Base values of a warlock at its level, written over the player's defaults.
void warlock_t::init_base()
{
  const double fire = 1.0 + 0.03 * talents.emberstorm, shadow = 1.0 + 0.03 * talents.shadow_mastery,
               other = 1.0;
  stone_factor[0] = (fire + 0.01) / fire;
  stone_factor[1] = (shadow + 0.01) / shadow;
  stone_factor[2] = (other + 0.01) / other;

  attribute_base[ATTR_STRENGTH] = 58;
  attribute_base[ATTR_AGILITY] = 65;
  attribute_base[ATTR_STAMINA] = 90;
  attribute_base[ATTR_INTELLECT] = 157;
  attribute_base[ATTR_SPIRIT] = 171;

  attribute_multiplier_initial[ATTR_STAMINA] *=
    1.0 + 0.03 * talents.demonic_embrace + (talents.demonic_embrace > 0 ? 0.01 : 0.0);
  attribute_multiplier[ATTR_STAMINA] = attribute_multiplier_initial[ATTR_STAMINA];

  base_spell_crit = 0.01 * talents.backlash + 0.02 * talents.demonic_tactics + 0.0169966;
  initial_spell_crit_per_intellect = spell_crit_per_intellect =
    rating_t::interpolate(level, 1.0 / 6000, 1.0 / 8000, 0.00005995300164295205);

  base_attack_power = -10;
  base_attack_crit = 0.0262233;
  initial_attack_power_per_strength = attack_power_per_strength = 1.0;
  initial_attack_crit_per_agility = attack_crit_per_agility =
    rating_t::interpolate(level, 0.000625, 0.00040160642570281126, 0.00019994001799460162);

  resource_base[RESOURCE_HEALTH] = 7164;
  resource_base[RESOURCE_MANA] = rating_t::interpolate(level, 1383, 2620, 3863);
  mana_per_intellect = 15 * (1.0 + 0.01 * (talents.fel_intellect + talents.fel_vitality));
  health_per_stamina = 10 * (1.0 + 0.01 * (talents.fel_stamina + talents.fel_vitality));
}

// Stamina is worth something only through Demonic Knowledge.
void warlock_t::init_scaling()
{
  player_t::init_scaling();
  scales_with[STAT_STAMINA] = talents.demonic_knowledge > 0 ? 1 : 0;
}

void warlock_t::init_gains()
{
  player_t::init_gains();
  _gains.dark_pact = get_gain("dark_pact");
  _gains.fel_armor = get_gain("fel_armor");
  _gains.felhunter = get_gain("felhunter");
  _gains.life_tap = get_gain("life_tap");
  _gains.sacrifice = get_gain("sacrifice");
  _gains.soul_leech = get_gain("soul_leech");
}

void warlock_t::init_procs()
{
  player_t::init_procs();
  _procs.dark_pact = get_proc("dark_pact");
  _procs.life_tap = get_proc("life_tap");
  _procs.shadow_trance = get_proc("shadow_trance");
}

// The seven buff objects, then the up-time records.  Shadow Embrace counts as
// one affliction effect while it is up.
void warlock_t::init_uptimes()
{
  player_t::init_uptimes();
  const talents_t& t = talents;
  const bool patch_3_2_0 = sim->patch_3_2_0;
  static const int empowered_imp_auras[] = { 47220, 47221, 47223 };
  static const int pyroclasm_auras[] = { 18096, 18073, 63245 };

  _pbuffs.backdraft = new pbuff_t(this, "backdraft", 15, 0, 47257 + t.backdraft,
                                  reduced(0.1 * t.backdraft), t.backdraft == 0, 0);
  _pbuffs.empowered_imp = new pbuff_t(
    this, "empowered_imp", 8, 0, util_t::rank_value(t.empowered_imp, empowered_imp_auras),
    patch_3_2_0 ? 1.0 : 0.2, t.empowered_imp == 0, -t.empowered_imp / 3.0);
  _pbuffs.eradication =
    new pbuff_t(this, "eradication", 10, 0, 47195 + t.eradication,
                1.0 / (1.0 + 0.06 * t.eradication + (t.eradication == 3 ? 0.02 : 0.0)),
                t.eradication == 0, 0.06);
  _pbuffs.life_tap =
    new pbuff_t(this, "life_tap", patch_3_2_0 ? 40 : 20, 0, 63941, 0.2, glyphs.life_tap == 0, 0);
  _pbuffs.molten_core = new pbuff_t(this, "molten_core", 12, 0, 47244 + t.molten_core, 1.1,
                                    t.molten_core == 0, 0.05 * t.molten_core);
  _pbuffs.pyroclasm =
    new pbuff_t(this, "pyroclasm", 10, 0, util_t::rank_value(t.pyroclasm, pyroclasm_auras),
                1.0 + 0.02 * t.pyroclasm, t.pyroclasm == 0, 0);
  _pbuffs.shadow_embrace =
    new pbuff_t(this, "shadow_embrace", 12, 0, 32391, 0, t.shadow_embrace == 0, 0);
  _pbuffs.shadow_embrace->counter = &affliction_effects;

  _uptimes.demonic_empathy = get_uptime("demonic_empathy");
  _uptimes.demonic_pact = get_uptime("demonic_pact");
  _uptimes.demonic_soul = get_uptime("demonic_soul");
  _uptimes.flame_shadow = get_uptime("flame_shadow");
  _uptimes.shadow_flame = get_uptime("shadow_flame");
  _uptimes.shadow_trance = get_uptime("shadow_trance");
  _uptimes.shadow_vulnerability = get_uptime("shadow_vulnerability");
  _uptimes.spirits_of_the_damned = get_uptime("spirits_of_the_damned");
}

void warlock_t::init_rng()
{
  player_t::init_rng();
  _rngs.soul_leech = get_rng("soul_leech", RNG_KIND_DEFAULT);
  _rngs.improved_soul_leech = get_rng("improved_soul_leech", RNG_KIND_DEFAULT);
  _rngs.everlasting_affliction = get_rng("everlasting_affliction", RNG_KIND_DEFAULT);
  _rngs.nightfall = get_rng("nightfall", RNG_KIND_DISTRIBUTED);
  _rngs.shadow_trance = get_rng("shadow_trance", RNG_KIND_DISTRIBUTED);
}

// Every fight starts with no demon out, no dot, curse or buff up and no bolt
// in flight; the last fight's events went with its wheel.
void warlock_t::reset()
{
  player_t::reset();
  active_pet = nullptr;
  active_corruption = nullptr;
  active_curse = nullptr;
  active_immolate = nullptr;
  active_shadowflame = nullptr;
  active_dots = 0;
  affliction_effects = 0;
  decimation_queue.clear();
  _buffs = {};
  _expirations = {};
}

// Fel Armor's spell power, the life tap glyph's share of spirit, and Demonic
// Knowledge's share of the companion demon's stamina and intellect.  Every
// reader sees this value: the warlock's spells, its demons and the reports.
double warlock_t::composite_spell_power(int school) const
{
  double sp = player_t::composite_spell_power(school) + _buffs.fel_armor;
  if (_pbuffs.life_tap)
  {
    // the query samples the buff at every read; a down buff adds nothing
    // (sp is never -0, so adding 0 would leave it as it is)
    double share = _pbuffs.life_tap->add_value();
    if (share != 0)
      sp += spirit() * share;
  }
  const warlock_pet_t* pet = active_pet;
  if (pet && talents.demonic_knowledge > 0 && pet->pet_type != DEMON_INFERNAL &&
      pet->pet_type != DEMON_DOOMGUARD)
    sp += (pet->stamina() + pet->intellect()) * talents.demonic_knowledge * 0.04;
  return sp;
}

// A sacrificed felhunter leaves 0.75% of maximum mana per second.
void warlock_t::regen(double periodicity)
{
  player_t::regen(periodicity);
  if (_buffs.pet_sacrifice == DEMON_FELHUNTER)
    resource_gain(RESOURCE_MANA, 0.03 * resource_max[RESOURCE_MANA] * periodicity * 0.25,
                  _gains.felhunter);
}

// The tree of the deepest key talent taken: affliction, then demonology,
// then destruction.
int warlock_t::primary_tree() const
{
  if (talents.unstable_affliction)
    return TREE_AFFLICTION;
  if (talents.decimation)
    return TREE_DEMONOLOGY;
  if (talents.shadow_and_flame)
    return TREE_DESTRUCTION;
  return TALENT_TREE_MAX;
}

double warlock_t::warlock_expression_t::evaluate() const
{
  if (selector == 1)
    return (double)warlock->decimation_queue.size();
  if (selector == 2)
    return warlock->decimation_queue.empty() ? 1 : 0;
  return 0;
}

// ---------------------------------------------------------------------------
// Options, talents and glyphs
// ---------------------------------------------------------------------------

namespace
{
typedef named_field_t<warlock_t::talents_t> talent_option_t;

// Every talent but Shadow Embrace and Shadowfury, which only a talent string
// sets, and Demonic Empathy, which nothing sets.
const talent_option_t talent_options[] = {
  { "aftermath", &T::aftermath },
  { "amplify_curse", &T::amplify_curse },
  { "backdraft", &T::backdraft },
  { "backlash", &T::backlash },
  { "bane", &T::bane },
  { "cataclysm", &T::cataclysm },
  { "chaos_bolt", &T::chaos_bolt },
  { "conflagrate", &T::conflagrate },
  { "contagion", &T::contagion },
  { "dark_pact", &T::dark_pact },
  { "deaths_embrace", &T::deaths_embrace },
  { "decimation", &T::decimation },
  { "demonic_aegis", &T::demonic_aegis },
  { "demonic_brutality", &T::demonic_brutality },
  { "demonic_embrace", &T::demonic_embrace },
  { "demonic_empowerment", &T::demonic_empowerment },
  { "demonic_knowledge", &T::demonic_knowledge },
  { "demonic_pact", &T::demonic_pact },
  { "demonic_power", &T::demonic_power },
  { "demonic_sacrifice", &T::demonic_sacrifice },
  { "demonic_tactics", &T::demonic_tactics },
  { "destructive_reach", &T::destructive_reach },
  { "devastation", &T::devastation },
  { "emberstorm", &T::emberstorm },
  { "empowered_corruption", &T::empowered_corruption },
  { "empowered_imp", &T::empowered_imp },
  { "eradication", &T::eradication },
  { "everlasting_affliction", &T::everlasting_affliction },
  { "fel_domination", &T::fel_domination },
  { "fel_intellect", &T::fel_intellect },
  { "fel_stamina", &T::fel_stamina },
  { "fel_synergy", &T::fel_synergy },
  { "fel_vitality", &T::fel_vitality },
  { "fire_and_brimstone", &T::fire_and_brimstone },
  { "haunt", &T::haunt },
  { "improved_corruption", &T::improved_corruption },
  { "improved_curse_of_agony", &T::improved_curse_of_agony },
  { "improved_demonic_tactics", &T::improved_demonic_tactics },
  { "improved_drain_soul", &T::improved_drain_soul },
  { "improved_felhunter", &T::improved_felhunter },
  { "improved_fire_bolt", &T::improved_fire_bolt },
  { "improved_immolate", &T::improved_immolate },
  { "improved_imp", &T::improved_imp },
  { "improved_lash_of_pain", &T::improved_lash_of_pain },
  { "improved_life_tap", &T::improved_life_tap },
  { "improved_searing_pain", &T::improved_searing_pain },
  { "improved_shadow_bolt", &T::improved_shadow_bolt },
  { "improved_soul_leech", &T::improved_soul_leech },
  { "improved_succubus", &T::improved_succubus },
  { "improved_voidwalker", &T::improved_voidwalker },
  { "malediction", &T::malediction },
  { "mana_feed", &T::mana_feed },
  { "master_conjuror", &T::master_conjuror },
  { "master_demonologist", &T::master_demonologist },
  { "master_summoner", &T::master_summoner },
  { "metamorphosis", &T::metamorphosis },
  { "molten_core", &T::molten_core },
  { "nemesis", &T::nemesis },
  { "nightfall", &T::nightfall },
  { "pandemic", &T::pandemic },
  { "pyroclasm", &T::pyroclasm },
  { "ruin", &T::ruin },
  { "shadow_and_flame", &T::shadow_and_flame },
  { "shadow_burn", &T::shadow_burn },
  { "shadow_mastery", &T::shadow_mastery },
  { "siphon_life", &T::siphon_life },
  { "soul_leech", &T::soul_leech },
  { "soul_link", &T::soul_link },
  { "soul_siphon", &T::soul_siphon },
  { "summon_felguard", &T::summon_felguard },
  { "suppression", &T::suppression },
  { "unholy_power", &T::unholy_power },
  { "unstable_affliction", &T::unstable_affliction },
};
static_assert(sizeof talent_options / sizeof talent_options[0] == 73, "73 talent options");

// The talents by tree position, in talent-string order; null where the
// warlock models no talent.
const talent_field_t affliction_tree[28] = {
  &T::improved_curse_of_agony,
  &T::suppression,
  &T::improved_corruption,
  nullptr,
  &T::improved_drain_soul,
  &T::improved_life_tap,
  &T::soul_siphon,
  nullptr,
  nullptr,
  &T::amplify_curse,
  nullptr,
  &T::nightfall,
  &T::empowered_corruption,
  &T::shadow_embrace,
  &T::siphon_life,
  nullptr,
  &T::improved_felhunter,
  &T::shadow_mastery,
  &T::eradication,
  &T::contagion,
  &T::dark_pact,
  nullptr,
  &T::malediction,
  &T::deaths_embrace,
  &T::unstable_affliction,
  &T::pandemic,
  &T::everlasting_affliction,
  &T::haunt,
};
const talent_field_t demonology_tree[27] = {
  nullptr,
  &T::improved_imp,
  &T::demonic_embrace,
  nullptr,
  nullptr,
  &T::demonic_brutality,
  &T::fel_vitality,
  nullptr,
  nullptr,
  &T::fel_domination,
  &T::demonic_aegis,
  &T::unholy_power,
  &T::master_summoner,
  &T::mana_feed,
  &T::master_conjuror,
  &T::master_demonologist,
  &T::molten_core,
  nullptr,
  &T::demonic_empowerment,
  &T::demonic_knowledge,
  &T::demonic_tactics,
  &T::decimation,
  &T::improved_demonic_tactics,
  &T::summon_felguard,
  &T::nemesis,
  &T::demonic_pact,
  &T::metamorphosis,
};
const talent_field_t destruction_tree[26] = {
  &T::improved_shadow_bolt,
  &T::bane,
  &T::aftermath,
  nullptr,
  &T::cataclysm,
  &T::demonic_power,
  &T::shadow_burn,
  &T::ruin,
  nullptr,
  &T::destructive_reach,
  &T::improved_searing_pain,
  &T::backlash,
  &T::improved_immolate,
  &T::devastation,
  nullptr,
  &T::emberstorm,
  &T::conflagrate,
  &T::soul_leech,
  &T::pyroclasm,
  &T::shadow_and_flame,
  &T::improved_soul_leech,
  &T::backdraft,
  &T::shadowfury,
  &T::empowered_imp,
  &T::fire_and_brimstone,
  &T::chaos_bolt,
};

typedef glyph_row_t<warlock_t::glyphs_t> glyph_name_t;

const glyph_name_t glyph_names[] = {
  { "chaos_bolt", &G::chaos_bolt },
  { "conflagrate", &G::conflagrate },
  { "corruption", &G::corruption },
  { "curse_of_agony", &G::curse_of_agony },
  { "felguard", &G::felguard },
  { "felhunter", &G::felhunter },
  { "haunt", &G::haunt },
  { "immolate", &G::immolate },
  { "imp", &G::imp },
  { "incinerate", &G::incinerate },
  { "life_tap", &G::life_tap },
  { "metamorphosis", &G::metamorphosis },
  { "searing_pain", &G::searing_pain },
  { "shadow_bolt", &G::shadow_bolt },
  { "shadow_burn", &G::shadow_burn, "shadowburn" },
  { "siphon_life", &G::siphon_life },
  { "unstable_affliction", &G::unstable_affliction },
  // glyphs that change nothing in a fight: accepted without a word
  { "drain_soul", nullptr },
  { "curse_of_exhaustion", nullptr },
  { "enslave_demon", nullptr },
  { "kilrogg", nullptr },
  { "souls", nullptr },
  { "unending_breath", nullptr },
  { "soul_link", nullptr },
  { "shadowflame", nullptr },
};
}  // namespace

// The player's options, then one talent row per talent that has one (a
// negative rank ends the run); built on the first call.
std::vector<option_t>& warlock_t::get_options()
{
  if (!options.empty())
    return options;
  player_t::get_options();
  add_field_options(options, OPTION_TALENT, talents, talent_options);
  return options;
}

// Hands the talent-string reader the rank field of every position of the
// affliction, demonology and destruction trees (28, 27 and 26 positions).
bool warlock_t::get_talent_trees(std::vector<int*>& affliction, std::vector<int*>& demonology,
                                 std::vector<int*>& destruction)
{
  talent_columns_t<talents_t> columns(talents, unmodelled_ranks);
  columns.add(affliction, affliction_tree);
  columns.add(demonology, demonology_tree);
  columns.add(destruction, destruction_tree);
  assert(columns.spare == columns.spare_end);
  return true;
}

// Sets the flag of each glyph the "glyphs" text names ("," or "/" between
// names, exactly as written); the glyphs that change nothing in a fight pass
// in silence, and any other name is reported by the first simulation of the
// run and otherwise ignored.
void warlock_t::init_glyphs()
{
  glyphs = {};
  read_glyphs(this, glyphs, glyph_names);
}

// ---------------------------------------------------------------------------
// Default action lists and condition terms
// ---------------------------------------------------------------------------

namespace
{
extern const rank_t unstable_affliction_ranks[], conflagrate_ranks[], incinerate_ranks[],
  shadow_burn_ranks[], shadowfury_ranks[];
}  // namespace

// With no "actions" given: the flask and food, a weapon stone, the armour
// and the companion demon, the items with a use effect, the part of the
// specialisation, the filler and the mana and dot upkeep; then the player
// builds the actions.  A talent action stays in its list without its
// talent, where it is never ready; an ability the level has no rank of yet
// is left out, and below Incinerate's first rank the filler stays Shadow
// Bolt.
void warlock_t::init_actions()
{
  if (action_list_str.empty())
  {
    const talents_t& t = talents;
    action_list_builder_t a(this);
    a.add("flask,type=frost_wyrm/food,type=tender_shoveltusk_steak")
      .add_either(t.emberstorm, "fire_stone", "spell_stone")
      .add("fel_armor")
      .add(t.summon_felguard                   ? "summon_pet,felguard"
           : t.empowered_imp || t.improved_imp ? "summon_pet,imp"
                                               : "summon_pet,succubus")
      .add_item_uses();

    if (t.haunt)
    {
      a.add("haunt,debuff=1/corruption/curse_of_agony")
        .add_if(a.has_rank(unstable_affliction_ranks), "unstable_affliction")
        .add("haunt/drain_soul,health_percentage<=25,interrupt=1");
    }
    else if (t.chaos_bolt)
    {
      a.add("curse_of_doom,time_to_die>=80/immolate")
        .add_if(a.has_rank(conflagrate_ranks), "conflagrate")
        .add("chaos_bolt");
    }
    else if (t.metamorphosis)
    {
      a.add("demonic_empowerment/life_tap,trigger=10000,health_percentage>=35,metamorphosis=-1")
        .add("soul_fire,decimation=1/metamorphosis/curse_of_doom,time_to_die>=90")
        .add("immolation,health_percentage>=35/immolate/corruption,health_percentage>=35");
    }
    else if (t.summon_felguard && t.emberstorm && t.decimation)
    {
      a.add("soul_fire,decimation=1/immolate/curse_of_agony/corruption,health_percentage>=35");
    }
    else if (t.decimation && t.conflagrate)
    {
      a.add("soul_fire,decimation=1/immolate/conflagrate")
        .add("curse_of_agony/corruption,health_percentage>=35");
    }
    else
    {
      a.add("corruption/curse_of_agony/immolate");
      if (sim->debug)
        log_t::output(sim, "Using generic action string for %s.", name());
    }
    a.add_either(t.emberstorm && a.has_rank(incinerate_ranks), "incinerate", "shadow_bolt")
      .add("life_tap,mana_perc<=20,glyph_skip=1,tier7_4pc_skip=1/corruption,time_to_die>=20")
      .add("curse_of_agony,time_to_die>=30")
      .add_if(a.has_rank(shadow_burn_ranks), "shadow_burn")
      .add_if(a.has_rank(shadowfury_ranks), "shadowfury")
      .add("corruption/curse_of_agony/life_tap");
  }
  player_t::init_actions();
}

namespace
{
// The plain buffs the condition language reads under the prefix "buff".
struct warlock_buff_term_t
{
  const char* name;
  int warlock_t::warlock_buffs_t::*int_field;
  double warlock_t::warlock_buffs_t::*double_field;
  event_t* warlock_t::warlock_expirations_t::*expiration;
};

typedef warlock_t::warlock_buffs_t B;
typedef warlock_t::warlock_expirations_t E;
const warlock_buff_term_t warlock_buff_terms[] = {
  { "decimation", &B::decimation, nullptr, &E::decimation },
  { "metamorphosis", &B::metamorphosis, nullptr, nullptr },
  { "haunted", &B::haunted, nullptr, &E::haunted },
  { "shadow_trance", &B::shadow_trance, nullptr, nullptr },
  { "demonic_empathy", &B::demonic_empathy, nullptr, &E::demonic_empathy },
  { "shadow_flame", &B::shadow_flame, nullptr, &E::shadow_flame },
  { "flame_shadow", &B::flame_shadow, nullptr, &E::flame_shadow },
  { "pet_sacrifice", &B::pet_sacrifice, nullptr, nullptr },
  { "fel_armor", nullptr, &B::fel_armor, nullptr },
};
}  // namespace

// The player's terms first, then the warlock's plain buffs under "buff"
// (the time left of the pending end unless the value is asked for) and the
// decimation queue: "decimation_queue" its size, "decimation_queue.empty"
// whether no bolt is in flight.
act_expression_t* warlock_t::create_expression(action_t* action, const std::string& term,
                                               const std::string& prefix, const std::string& suffix,
                                               int kind)
{
  if (act_expression_t* node = player_t::create_expression(action, term, prefix, suffix, kind))
    return node;

  std::string full_name = term;
  if (!prefix.empty())
    full_name = prefix + "." + full_name;
  if (!suffix.empty())
    full_name += "." + suffix;

  if (prefix == "buff" && is_buff_suffix(suffix))
    for (const warlock_buff_term_t& b : warlock_buff_terms)
    {
      if (term != b.name)
        continue;
      event_t** expiration =
        b.expiration && !wants_buff_value(suffix, kind) ? &(_expirations.*b.expiration) : nullptr;
      if (b.int_field)
        return new oldbuff_expression_t(full_name, &(_buffs.*b.int_field), expiration);
      return new oldbuff_expression_t(full_name, &(_buffs.*b.double_field), expiration);
    }

  if (term == "decimation_queue" && (suffix.empty() || suffix == "empty"))
    return new warlock_expression_t(full_name, this, suffix == "empty" ? 2 : 1);
  return nullptr;
}

// ---------------------------------------------------------------------------
// The spell base
// ---------------------------------------------------------------------------

namespace
{
void trigger_tier4_2pc(action_t* spell);
void trigger_demonic_empathy_on_demon(warlock_t* p);

// What every warlock spell shares: Eradication's haste, Backdraft's casts
// and global cooldown, the class-wide damage terms, Molten Core and the set
// procs, and four options that wait on buffs.
struct warlock_spell_t : public spell_t
{
  int metamorphosis = 0;  // "metamorphosis": above 0 only in it, below 0 only out of it
  int backdraft = 0;      // "backdraft": only while Backdraft is up
  int no_backdraft = 0;   // "no_backdraft" or "backdraft_skip": only while it is down
  int molten_core = 0;    // "molten_core": only on an established Molten Core the cast fits in

  warlock_spell_t(const std::string& n, player_t* p, int s, int t)
    : spell_t(n, p, RESOURCE_MANA, s, t)
  {
    assert(p->type == WARLOCK);
  }

  // the constructor checked that the player is a warlock
  warlock_t* warlock() const { return static_cast<warlock_t*>(player); }
  const warlock_t::talents_t& talents() const { return warlock()->talents; }

  // The spell's own rows, then the warlock's four, then the common rows.
  void parse_options(const option_t* options, const std::string& options_str) override
  {
    const option_t warlock_options[] = {
      { "metamorphosis", OPTION_INT, &metamorphosis },
      { "backdraft", OPTION_SWITCH, &backdraft },
      { "no_backdraft", OPTION_SWITCH, &no_backdraft },
      { "backdraft_skip", OPTION_SWITCH, &no_backdraft },
      { "molten_core", OPTION_SWITCH, &molten_core },
      { nullptr, OPTION_NONE, nullptr },
    };
    std::vector<option_t> merged;
    merge_options(merged, options, warlock_options);
    spell_t::parse_options(merged.data(), options_str);
  }

  // The terms every spell of the affliction tables applies after its rank:
  // Suppression's hit and its cost reduction.
  void affliction_terms()
  {
    base_hit += 0.01 * talents().suppression;
    base_cost *= reduced(0.02 * talents().suppression);
  }

  // The same for the destruction table: Suppression's hit, Cataclysm's cost.
  void destruction_terms()
  {
    base_hit += 0.01 * talents().suppression;
    base_cost *= reduced(cataclysm_reduction(talents()));
  }

  bool destruction() const { return tree == TREE_DESTRUCTION; }

  double haste() const override
  {
    return spell_t::haste() * warlock()->_pbuffs.eradication->mul_value();
  }

  // Backdraft shortens the casts of destruction spells...
  double execute_time() const override
  {
    double t = spell_t::execute_time();
    if (t > 0 && destruction())
      t *= warlock()->_pbuffs.backdraft->mul_value();
    return t;
  }

  // ...and their global cooldown, instant or not.
  double gcd() const override
  {
    double g = spell_t::gcd();
    if (destruction())
      g *= warlock()->_pbuffs.backdraft->mul_value();
    return g;
  }

  void player_buff() override
  {
    spell_t::player_buff();
    warlock_t* p = warlock();
    const warlock_t::talents_t& t = p->talents;

    if (p->_buffs.metamorphosis)
      player_multiplier *= 1.2;
    if (t.malediction)
      player_multiplier *= 1.0 + 0.01 * t.malediction;

    if (school == SCHOOL_SHADOW)
    {
      if (t.deaths_embrace > 0 && sim->target->health_percentage() < 35)
        player_multiplier *= 1.0 + 0.04 * t.deaths_embrace;
      if (p->_buffs.pet_sacrifice == DEMON_FELGUARD)
        player_multiplier *= 1.07;
      else if (p->_buffs.pet_sacrifice == DEMON_SUCCUBUS)
        player_multiplier *= 1.1;
      if (p->_buffs.flame_shadow)
        player_spell_power += 135;
      sample(p->_uptimes.flame_shadow, p->_buffs.flame_shadow != 0);
      player_multiplier *= p->_pbuffs.pyroclasm->mul_value();
    }
    else if (school == SCHOOL_FIRE)
    {
      if (p->_buffs.pet_sacrifice == DEMON_FELGUARD)
        player_multiplier *= 1.07;
      else if (p->_buffs.pet_sacrifice == DEMON_IMP)
        player_multiplier *= 1.1;
      if (p->_buffs.shadow_flame)
        player_spell_power += 135;
      sample(p->_uptimes.shadow_flame, p->_buffs.shadow_flame != 0);
      player_multiplier *= p->_pbuffs.molten_core->mul_value();
      player_multiplier *= p->_pbuffs.pyroclasm->mul_value();
    }

    sample(p->_uptimes.spirits_of_the_damned, p->buffs.tier7_4pc != 0);

    if (const warlock_pet_t* pet = p->active_pet)
    {
      double md = 0.01 * t.master_demonologist;
      if (t.master_demonologist > 0)
      {
        if (pet->pet_type == DEMON_FELGUARD)
          player_multiplier *= 1.0 + md;
        else if ((pet->pet_type == DEMON_IMP && school == SCHOOL_FIRE) ||
                 (pet->pet_type == DEMON_SUCCUBUS && school == SCHOOL_SHADOW))
        {
          player_crit += md;
          player_multiplier *= 1.0 + md;
        }
      }
      bool empathy = t.demonic_empathy > 0 && p->_buffs.demonic_empathy > 0;
      if (empathy)
        player_multiplier *= 1.0 + 0.01 * t.demonic_empathy;
      sample(p->_uptimes.demonic_empathy, empathy);
      if (may_crit)
        player_crit += p->_pbuffs.empowered_imp->add_value();
      if (t.demonic_pact > 0)
        sample(p->_uptimes.demonic_pact, p->buffs.demonic_pact != 0);
    }

    if (sim->debug)
      log_t::output(sim,
                    "warlock_spell_t::player_buff: %s hit=%.2f crit=%.2f power=%.2f "
                    "penetration=%.0f mult=%.2f",
                    name(), player_hit, player_crit, player_spell_power, player_penetration,
                    player_multiplier);
  }

  void target_debuff(int dmg_type) override
  {
    spell_t::target_debuff(dmg_type);
    warlock_t* p = warlock();
    const warlock_t::talents_t& t = p->talents;

    if (dmg_type == DMG_OVER_TIME && school == SCHOOL_SHADOW)
    {
      pbuff_t* embrace = p->_pbuffs.shadow_embrace;
      if (embrace->is_up())
        target_multiplier *= 1.0 + 0.01 * t.shadow_embrace * embrace->stacks;
      if (p->_buffs.haunted)
        target_multiplier *= p->glyphs.haunt ? 1.23 : 1.2;
    }

    // A stone adds a point to the school's own talent factor, which lives in
    // the spell's base multiplier.
    int stone = p->main_hand_weapon.buff_type;
    if ((stone == FIRE_STONE && dmg_type == DMG_DIRECT) ||
        (stone == SPELL_STONE && dmg_type == DMG_OVER_TIME))
      target_multiplier *= school == SCHOOL_FIRE     ? p->stone_factor[0]
                           : school == SCHOOL_SHADOW ? p->stone_factor[1]
                                                     : p->stone_factor[2];
  }

  void execute() override
  {
    warlock_t* p = warlock();
    if (time_to_execute > 0 && destruction())
      p->_pbuffs.backdraft->dec_buff();
    if (p->talents.demonic_empathy > 0 && p->_buffs.demonic_empathy > 0 &&
        --p->_buffs.demonic_empathy == 0)
      expiration_t::end_early(p->_expirations.demonic_empathy);

    spell_t::execute();

    if (result_is_hit())
    {
      trigger_tier4_2pc(this);
      if (school == SCHOOL_SHADOW)
        p->_pbuffs.molten_core->trigger(sim->current_time);
      if (result == RESULT_CRIT && p->talents.demonic_empathy > 0)
        trigger_demonic_empathy_on_demon(p);
    }
    if (may_crit)
      p->_pbuffs.empowered_imp->dec_buff();
  }

  // Molten Core on shadow ticks; the tier-7 two-piece Demonic Soul on any tick.
  void tick() override
  {
    spell_t::tick();
    warlock_t* p = warlock();
    if (school == SCHOOL_SHADOW)
      p->_pbuffs.molten_core->trigger(sim->current_time);
    if (p->set_bonus.tier7_2pc() && p->buffs.tier7_2pc == 0)
    {
      p->buffs.tier7_2pc = p->rngs.tier7_2pc->roll(0.15) ? 1 : 0;
      if (p->buffs.tier7_2pc)
        p->aura_gain("Demonic Soul", 61595);
    }
  }

  // A gate of the spell's own that only reads, to answer first (ready_and)
  // only where the common test and the warlock's gates below take no sample
  // either: they neither sample a buff nor ask a cast time (that samples
  // Eradication and Backdraft) with no condition, not on the move, no dot
  // whose recast waits on the cast time, and no Backdraft or Molten Core
  // option.  The gate on the form may answer first as well.  Warlock turns
  // are never kept, so the note of until when the answer holds is not read.
  bool reading_gate(bool pass) const
  {
    return pass ||
           !(if_state == 0 && !player->moving && (duration_ready <= 0 || allow_early_recast) &&
             !backdraft && !no_backdraft && !molten_core);
  }

  // The "metamorphosis" option's gate, which only reads.
  bool form_gate() const
  {
    return metamorphosis == 0 || (warlock()->_buffs.metamorphosis != 0) == (metamorphosis > 0);
  }

  bool ready() override
  {
    if (!spell_t::ready())
      return false;
    warlock_t* p = warlock();
    if (metamorphosis > 0)
      return p->_buffs.metamorphosis != 0;
    if (metamorphosis < 0)
      return p->_buffs.metamorphosis == 0;
    if (backdraft && !p->_pbuffs.backdraft->is_up())
      return false;
    if (no_backdraft && p->_pbuffs.backdraft->is_up())
      return false;
    if (molten_core)
    {
      pbuff_t* core = p->_pbuffs.molten_core;
      if (!core->may_react() || !core->lasts_through(execute_time()))
        return false;
    }
    return true;
  }
};

// ---------------------------------------------------------------------------
// Shared proc triggers
// ---------------------------------------------------------------------------

void target_log(sim_t* sim, const char* format)
{
  if (sim->log)
    log_t::output(sim, format, sim->target->name.c_str());
}

// The Decimation aura id by talent rank.
const int decimation_auras[] = { 63156, 63158 };

const effect_t decimation_effect = { "Decimation Expiration", 10, [](expiration_t& e) {
                                      warlock_t* p = e.player->cast_warlock();
                                      p->aura_loss("Decimation",
                                                   util_t::rank_value(p->talents.decimation,
                                                                      decimation_auras));
                                      p->_buffs.decimation = 0;
                                    } };

const effect_t haunted_effect = { "Haunt Expiration", 12, [](expiration_t& e) {
                                   warlock_t* p = e.player->cast_warlock();
                                   p->aura_loss("Haunted", 59164);
                                   p->affliction_effects--;
                                   p->_buffs.haunted = 0;
                                 } };

const effect_t flame_shadow_effect = { "Tier4 2-Piece Buff Expiration", 15, [](expiration_t& e) {
                                        warlock_t* p = e.player->cast_warlock();
                                        p->aura_loss("flame_shadow");
                                        p->_buffs.flame_shadow = 0;
                                      } };

const effect_t shadow_flame_effect = { "Tier4 2-Piece Buff Expiration", 15, [](expiration_t& e) {
                                        warlock_t* p = e.player->cast_warlock();
                                        p->aura_loss("shadow_flame");
                                        p->_buffs.shadow_flame = 0;
                                      } };

constexpr double SPIRITS_OF_THE_DAMNED_SPIRIT = 300;

const effect_t spirits_of_the_damned_effect = { "Spirits of the Damned Expiration", 10,
                                                [](expiration_t& e) {
                                                  player_t* p = e.player;
                                                  p->aura_loss("Spirits of the Damned", 61082);
                                                  p->buffs.tier7_4pc = 0;
                                                  p->attribute[ATTR_SPIRIT] -=
                                                    SPIRITS_OF_THE_DAMNED_SPIRIT;
                                                } };

// Ends on the value the raid's own Improved Shadow Bolt keeps up, if any.
const effect_t improved_shadow_bolt_effect = { "Improved Shadow Bolt Expiration", 30,
                                               [](expiration_t& e) {
                                                 target_t* t = e.sim->target;
                                                 target_log(e.sim, "%s loses Improved Shadow Bolt");
                                                 t->debuffs.improved_shadow_bolt = t->raid_debuff(
                                                   &target_t::debuff_t::improved_shadow_bolt);
                                               } };

const effect_t warlock_empathy_effect = { "Demonic Empathy Expiration", 15, [](expiration_t& e) {
                                           warlock_t* p = e.player->cast_warlock();
                                           p->aura_loss("Demonic Empathy", 0);
                                           p->_buffs.demonic_empathy = 0;
                                         } };

const effect_t demon_empathy_effect = { "Demonic Empathy Expiration", 15, [](expiration_t& e) {
                                         warlock_pet_t* pet = as_demon(e.player);
                                         pet->aura_loss("Demonic Empathy", 0);
                                         pet->_buffs.demonic_empathy = 0;
                                       } };

// A landed hit may heal the warlock for a fifth of its damage; with Improved
// Soul Leech it also returns mana (to the demon too, with Mana Feed) and may
// bring Replenishment.
void trigger_soul_leech(action_t* spell)
{
  warlock_t* p = spell->player->cast_warlock();
  const warlock_t::talents_t& t = p->talents;
  if (t.soul_leech <= 0 || !p->_rngs.soul_leech->roll(0.1 * t.soul_leech))
    return;
  p->resource_gain(RESOURCE_HEALTH, 0.2 * spell->direct_dmg);
  if (t.improved_soul_leech <= 0)
    return;
  double mana = t.improved_soul_leech * 0.01 * p->resource_max[RESOURCE_MANA];
  p->resource_gain(RESOURCE_MANA, mana, p->_gains.soul_leech);
  if (t.mana_feed > 0 && p->active_pet)
    as_demon(p->active_pet)->resource_gain(RESOURCE_MANA, mana);
  if (p->_rngs.improved_soul_leech->roll(0.5 * t.improved_soul_leech))
    p->trigger_replenishment();
}

// A bolt's landing takes the oldest entry of the queue, whichever bolt it
// was; a landed hit on a target at 35% or less brings (or prolongs)
// Decimation.
void trigger_decimation(action_t* spell, int result)
{
  warlock_t* p = spell->player->cast_warlock();
  sim_t* sim = spell->sim;
  p->decimation_queue.pop_front();
  if ((result != RESULT_CRIT && result != RESULT_HIT) || p->talents.decimation <= 0 ||
      sim->target->health_percentage() > 35)
    return;
  if (decimation_effect.refresh(p->_expirations.decimation))
    return;
  p->aura_gain("Decimation", util_t::rank_value(p->talents.decimation, decimation_auras));
  p->_buffs.decimation = 1;
  decimation_effect.post(sim, p, p->_expirations.decimation);
}

// Haunted counts as one affliction effect while it is up.
void trigger_haunted(action_t* spell)
{
  warlock_t* p = spell->player->cast_warlock();
  if (haunted_effect.refresh(p->_expirations.haunted))
    return;
  p->aura_gain("Haunted", 59164);
  p->affliction_effects++;
  p->_buffs.haunted = 1;
  haunted_effect.post(spell->sim, p, p->_expirations.haunted);
}

// 135 spell power for 15 s for the school that procced it: shadow spells
// get Flame Shadow, every other school Shadow Flame.  Each keeps its own end.
void trigger_tier4_2pc(action_t* spell)
{
  player_t* owner = spell->player;
  if (!owner->set_bonus.tier4_2pc() || !owner->rngs.tier4_2pc->roll(0.05))
    return;
  warlock_t* p = owner->cast_warlock();
  bool shadow = spell->school == SCHOOL_SHADOW;
  event_t*& slot = shadow ? p->_expirations.flame_shadow : p->_expirations.shadow_flame;
  const effect_t& effect = shadow ? flame_shadow_effect : shadow_flame_effect;
  if (effect.refresh(slot))
    return;
  effect.post(spell->sim, p, slot);
  p->aura_gain(shadow ? "flame_shadow" : "shadow_flame");
  (shadow ? p->_buffs.flame_shadow : p->_buffs.shadow_flame) = 1;
}

// Every life tap counts a proc; a tap within the 10 s only prolongs the spirit.
void trigger_tier7_4pc(action_t* spell)
{
  player_t* p = spell->player;
  if (!p->set_bonus.tier7_4pc())
    return;
  p->procs.tier7_4pc->occur();
  if (spirits_of_the_damned_effect.refresh(p->expirations.tier7_4pc))
    return;
  p->aura_gain("Spirits of the Damned", 61082);
  p->attribute[ATTR_SPIRIT] += SPIRITS_OF_THE_DAMNED_SPIRIT;
  p->buffs.tier7_4pc = 1;
  spirits_of_the_damned_effect.post(spell->sim, p, p->expirations.tier7_4pc);
}

// The target's spell crit debuff for 30 s; a refresh leaves its value.  The
// raid's own debuff, when it keeps one, is never lowered.
void trigger_improved_shadow_bolt(action_t* spell)
{
  warlock_t* p = spell->player->cast_warlock();
  sim_t* sim = spell->sim;
  target_t* t = sim->target;
  if (p->talents.improved_shadow_bolt <= 0)
    return;
  if (improved_shadow_bolt_effect.refresh(t->expirations.improved_shadow_bolt))
    return;
  improved_shadow_bolt_effect.post(sim, nullptr, t->expirations.improved_shadow_bolt);
  if (sim->log)
    log_t::output(sim, "%s gains Improved Shadow Bolt %d", t->name.c_str(),
                  t->debuffs.improved_shadow_bolt);
  t->debuffs.improved_shadow_bolt = std::max(
    p->talents.improved_shadow_bolt, t->raid_debuff(&target_t::debuff_t::improved_shadow_bolt));
}

// A critical warlock spell gives the summoned demon three Demonic Empathy
// charges for 15 s.  Nothing sets the talent that leads here.
void trigger_demonic_empathy_on_demon(warlock_t* p)
{
  warlock_pet_t* pet = p->active_pet;
  if (!pet)
    return;
  pet->_buffs.demonic_empathy = 3;
  if (demon_empathy_effect.refresh(pet->_expirations.demonic_empathy))
    return;
  pet->aura_gain("Demonic Empathy", 0);
  demon_empathy_effect.post(p->sim, pet, pet->_expirations.demonic_empathy);
}

// Spells that travel to the target put their landing time on the decimation
// queue; their arrival takes it off again.
void queue_landing(action_t* spell)
{
  if (spell->time_to_travel != 0)
    spell->player->cast_warlock()->decimation_queue.push_back(spell->sim->current_time +
                                                              spell->time_to_travel);
}
}  // namespace

// ---------------------------------------------------------------------------
// Affliction and shadow spells
// ---------------------------------------------------------------------------

namespace
{
const rank_t corruption_ranks[] = {
  { 77, 10, 0, 0, 180, 0.14 }, { 71, 9, 0, 0, 165, 0.14 }, { 65, 8, 0, 0, 150, 370 },
  { 60, 7, 0, 0, 137, 340 },   { 0, 0, 0, 0, 0, 0 },
};

const rank_t unstable_affliction_ranks[] = {
  { 80, 5, 0, 0, 230, 0.15 }, { 75, 4, 0, 0, 197, 0.15 }, { 70, 3, 0, 0, 175, 400 },
  { 60, 2, 0, 0, 155, 315 },  { 0, 0, 0, 0, 0, 0 },
};

const rank_t haunt_ranks[] = {
  { 80, 4, 645, 753, 0, 0.12 }, { 75, 3, 550, 642, 0, 0.12 }, { 70, 2, 487, 569, 0, 0.12 },
  { 60, 1, 405, 473, 0, 0.12 }, { 0, 0, 0, 0, 0, 0 },
};

// At levels 60 to 68 the first of the two level-60 rows is taken; rank 9
// only through the "rank" option.
const rank_t shadow_bolt_ranks[] = {
  { 79, 13, 690, 770, 0, 0.17 }, { 74, 12, 596, 664, 0, 0.17 }, { 69, 11, 541, 603, 0, 420 },
  { 60, 10, 482, 538, 0, 380 },  { 60, 9, 455, 507, 0, 370 },   { 0, 0, 0, 0, 0, 0 },
};

const rank_t death_coil_ranks[] = {
  { 78, 6, 790, 790, 0, 0.23 }, { 73, 5, 670, 670, 0, 0.23 }, { 68, 4, 519, 519, 0, 600 },
  { 58, 3, 400, 400, 0, 480 },  { 0, 0, 0, 0, 0, 0 },
};

const rank_t dark_pact_ranks[] = {
  { 80, 5, 1200, 1200, 0, 0 },
  { 70, 3, 700, 700, 0, 0 },
  { 60, 2, 545, 545, 0, 0 },
  { 0, 0, 0, 0, 0, 0 },
};

// Pandemic: dot ticks may crit, for double damage, and Malediction adds to
// their crit chance.
void pandemic_terms(warlock_spell_t* s)
{
  const warlock_t::talents_t& t = s->talents();
  if (t.pandemic <= 0)
    return;
  s->base_crit_bonus_multiplier = 2.0;
  s->tick_may_crit = true;
  s->base_crit += 0.03 * t.malediction;
}

// The running corruption's ticks restart at their full length.
void everlasting_affliction(warlock_t* p)
{
  action_t* corruption = p->active_corruption;
  if (p->talents.everlasting_affliction <= 0 || !corruption)
    return;
  // only running ticks can be refreshed; a corruption still being cast has none
  if (!corruption->tick_event)
    return;
  if (p->_rngs.everlasting_affliction->roll(0.2 * p->talents.everlasting_affliction))
    corruption->refresh_duration();
}

// One more Shadow Embrace stack, two at most, for 12 s from now.
void stack_shadow_embrace(warlock_t* p)
{
  pbuff_t* embrace = p->_pbuffs.shadow_embrace;
  embrace->trigger(std::min(embrace->stacks + 1, 2.0));
}

// Shadow Trance from Nightfall (and, for corruption, its glyph): the next
// shadow bolt is instant.  At most one proc per tick.
void trigger_shadow_trance(warlock_t* p, bool glyph_roll)
{
  const warlock_t::talents_t& t = p->talents;
  bool proc = false;
  if (t.nightfall > 0 && !p->_buffs.shadow_trance)
    proc = p->_rngs.nightfall->roll(0.02 * t.nightfall);
  if (!proc && glyph_roll && p->glyphs.corruption && !p->_buffs.shadow_trance)
    proc = p->_rngs.shadow_trance->roll(0.04);
  if (!proc)
    return;
  p->_procs.shadow_trance->occur();
  p->aura_gain("Shadow Trance", 17941);
  p->_buffs.shadow_trance = 1;
}

struct corruption_t : public warlock_spell_t
{
  corruption_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("corruption", p, SCHOOL_SHADOW, TREE_AFFLICTION)
  {
    parse_options(nullptr, options_str);
    init_rank(corruption_ranks, 47813);
    const warlock_t::talents_t& t = p->talents;
    num_ticks = 6;
    base_tick_time = 3.0;
    tick_power_mod = 0.2;
    affliction_terms();
    base_multiplier *= 1.0 + 0.03 * t.shadow_mastery + 0.01 * t.contagion +
                       0.02 * t.improved_corruption + (t.siphon_life > 0 ? 0.05 : 0.0);
    tick_power_mod += 0.02 * t.empowered_corruption + 0.01 * t.everlasting_affliction;
    pandemic_terms(this);
    if (p->set_bonus.tier4_4pc())
      num_ticks++;
    observer = &p->active_corruption;
  }

  // Every cast starts from the rank's tick damage again, dropping what the
  // tier-5 shadow bolts added.  A recast over running ticks ends them first,
  // through last_tick, so the counters stay balanced.
  void execute() override
  {
    base_td = base_td_init;
    warlock_spell_t::execute();
    if (result_is_hit())
    {
      warlock_t* p = warlock();
      p->active_dots++;
      p->affliction_effects++;
    }
  }

  void tick() override
  {
    warlock_spell_t::tick();
    warlock_t* p = warlock();
    p->_pbuffs.eradication->trigger(1);
    trigger_shadow_trance(p, true);
    if (p->set_bonus.tier6_2pc())
      p->resource_gain(RESOURCE_HEALTH, 70);
  }

  void last_tick() override
  {
    warlock_spell_t::last_tick();
    warlock_t* p = warlock();
    p->active_dots--;
    p->affliction_effects--;
  }
};

// Shares immolate's duration group: neither is cast over the other's ticks.
struct unstable_affliction_t : public warlock_spell_t
{
  unstable_affliction_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("unstable_affliction", p, SCHOOL_SHADOW, TREE_AFFLICTION)
  {
    parse_options(nullptr, options_str);
    init_rank(unstable_affliction_ranks, 47843);
    const warlock_t::talents_t& t = p->talents;
    base_execute_time = 1.5;
    num_ticks = 5;
    base_tick_time = 3.0;
    tick_power_mod = 0.2;
    affliction_terms();
    base_multiplier *= 1.0 + 0.03 * t.shadow_mastery + (p->set_bonus.tier8_2pc() ? 0.2 : 0.0) +
                       (t.siphon_life > 0 ? 0.05 : 0.0);
    tick_power_mod += 0.01 * t.everlasting_affliction;
    duration_group = "immolate";
    pandemic_terms(this);
    if (p->glyphs.unstable_affliction)
      base_execute_time = 1.3;
  }

  bool ready() override { return talents().unstable_affliction > 0 && warlock_spell_t::ready(); }

  void execute() override
  {
    warlock_spell_t::execute();
    if (result_is_hit())
    {
      warlock_t* p = warlock();
      p->active_dots++;
      p->affliction_effects++;
    }
  }

  void last_tick() override
  {
    warlock_spell_t::last_tick();
    warlock_t* p = warlock();
    p->active_dots--;
    p->affliction_effects--;
  }
};

// "debuff": held until Haunted ends by the time the cast lands.
struct haunt_t : public warlock_spell_t
{
  int debuff = 0;

  haunt_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("haunt", p, SCHOOL_SHADOW, TREE_AFFLICTION)
  {
    const option_t options[] = {
      { "debuff", OPTION_SWITCH, &debuff },
      { "only_for_debuff", OPTION_DEPRECATED, const_cast<char*>("debuff") },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(haunt_ranks, 59164);
    base_execute_time = 1.5;
    cooldown = 8;
    may_crit = true;
    direct_power_mod = 1.5 / 3.5;
    affliction_terms();
    base_multiplier *= 1.0 + 0.03 * p->talents.shadow_mastery;
    if (p->talents.pandemic > 0 && sim->patch >= 30200)
      base_crit_bonus_multiplier = 2.0;
  }

  bool ready() override
  {
    if (talents().haunt <= 0 || !warlock_spell_t::ready())
      return false;
    const event_t* haunted = warlock()->_expirations.haunted;
    if (debuff && haunted)
      return sim->current_time + execute_time() >= haunted->due();
    return true;
  }

  void player_buff() override
  {
    warlock_spell_t::player_buff();
    sample(warlock()->_uptimes.shadow_vulnerability, false);
  }

  void execute() override
  {
    warlock_spell_t::execute();
    if (!result_is_hit())
      return;
    warlock_t* p = warlock();
    trigger_haunted(this);
    everlasting_affliction(p);
    stack_shadow_embrace(p);
  }
};

// Instant under Shadow Trance, which the cast spends as it starts.  Its
// landing feeds the decimation queue.
struct shadow_bolt_t : public warlock_spell_t
{
  int shadow_trance = 0;  // "shadow_trance": only under Shadow Trance
  int isb_benefit = 0;    // "isb_benefit": only while the target has Improved Shadow Bolt
  int isb_trigger = 0;    // "isb_trigger": only while it has none

  shadow_bolt_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("shadow_bolt", p, SCHOOL_SHADOW, TREE_DESTRUCTION)
  {
    travel_speed = 21;
    const option_t options[] = {
      { "shadow_trance", OPTION_SWITCH, &shadow_trance },
      { "isb_benefit", OPTION_SWITCH, &isb_benefit },
      { "isb_trigger", OPTION_SWITCH, &isb_trigger },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(shadow_bolt_ranks, 47809);
    const warlock_t::talents_t& t = p->talents;
    base_execute_time = 3.0;
    may_crit = true;
    direct_power_mod = 3.0 / 3.5;
    base_hit += 0.01 * t.suppression;
    base_cost *= reduced(0.1 * p->glyphs.shadow_bolt + cataclysm_reduction(t));
    base_execute_time = std::max(0.0, base_execute_time - 0.1 * t.bane);
    base_multiplier *= 1.0 + 0.03 * t.shadow_mastery + (p->set_bonus.tier6_4pc() ? 0.06 : 0.0) +
                       0.01 * t.improved_shadow_bolt;
    base_crit += 0.05 * t.devastation + (p->set_bonus.tier8_4pc() ? 0.05 : 0.0);
    direct_power_mod *= 1.0 + 0.04 * t.shadow_and_flame;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.ruin;
  }

  bool ready() override
  {
    if (!warlock_spell_t::ready())
      return false;
    const warlock_t* p = warlock();
    int isb = sim->target->debuffs.improved_shadow_bolt;
    if (shadow_trance && !p->_buffs.shadow_trance)
      return false;
    if (isb_benefit && isb == 0)
      return false;
    if (isb_trigger && isb != 0)
      return false;
    return true;
  }

  double execute_time() const override
  {
    warlock_t* p = warlock();
    sample(p->_uptimes.shadow_trance, p->_buffs.shadow_trance != 0);
    if (p->_buffs.shadow_trance)
      return 0;
    double t = spell_t::execute_time();
    if (t > 0)
      t *= p->_pbuffs.backdraft->mul_value();
    return t;
  }

  void schedule_execute() override
  {
    warlock_spell_t::schedule_execute();
    warlock_t* p = warlock();
    if (p->_buffs.shadow_trance)
    {
      p->aura_loss("Shadow Trance", 17941);
      p->_buffs.shadow_trance = 0;
    }
  }

  void player_buff() override
  {
    warlock_spell_t::player_buff();
    warlock_t* p = warlock();
    if (p->buffs.tier7_2pc)
      player_crit += 0.1;
    sample(p->_uptimes.demonic_soul, p->buffs.tier7_2pc != 0);
  }

  void execute() override
  {
    warlock_spell_t::execute();
    warlock_t* p = warlock();
    if (result_is_hit())
    {
      stack_shadow_embrace(p);
      trigger_soul_leech(this);
      if (p->set_bonus.tier5_4pc() && p->active_corruption)
        p->active_corruption->base_td *= 1.1;
      trigger_improved_shadow_bolt(this);
    }
    // Demonic Soul goes with the bolt, landed or not
    if (p->buffs.tier7_2pc)
    {
      p->aura_loss("Demonic Soul", 61595);
      p->buffs.tier7_2pc = 0;
    }
  }

  void schedule_travel() override
  {
    warlock_spell_t::schedule_travel();
    queue_landing(this);
  }

  void travel(int travel_result, double dmg) override
  {
    warlock_spell_t::travel(travel_result, dmg);
    trigger_decimation(this, travel_result);
  }
};

// Heals the warlock for the damage it deals.
struct death_coil_t : public warlock_spell_t
{
  death_coil_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("death_coil", p, SCHOOL_SHADOW, TREE_AFFLICTION)
  {
    parse_options(nullptr, options_str);
    init_rank(death_coil_ranks);
    cooldown = 120;
    may_crit = true;
    binary = true;
    direct_power_mod = (1.5 / 3.5) / 2;
    affliction_terms();
    base_multiplier *= 1.0 + 0.03 * p->talents.shadow_mastery;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * p->talents.ruin;
  }

  void player_buff() override
  {
    warlock_spell_t::player_buff();
    sample(warlock()->_uptimes.shadow_vulnerability, false);
  }

  void execute() override
  {
    warlock_spell_t::execute();
    if (result_is_hit())
      player->resource_gain(RESOURCE_HEALTH, direct_dmg);
  }
};

// Health into mana: three times spirit plus a base by level, more with
// Improved Life Tap.  Rolls nothing, costs nothing, books no damage.
struct life_tap_t : public warlock_spell_t
{
  int trigger = 0;         // "trigger": only at or below this much mana
  int inferno = 0;         // "inferno": also while the infernal is out, whatever the mana
  int glyph = 0;           // "glyph": only to start the glyph's buff
  int glyph_skip = 0;      // "glyph_skip": not while the glyph's buff is up
  int tier7_4pc = 0;       // "tier7_4pc": only to start Spirits of the Damned
  int tier7_4pc_skip = 0;  // "tier7_4pc_skip": not while it is up
  int max = 0;             // "max": only when the whole tap fits under the maximum
  double base_tap;
  double mana_perc = 0;  // "mana_perc<" or "mana_perc": only at or below this percentage

  life_tap_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("life_tap", p, SCHOOL_SHADOW, TREE_AFFLICTION)
  {
    const option_t options[] = {
      { "trigger", OPTION_INT, &trigger },
      { "inferno", OPTION_SWITCH, &inferno },
      { "glyph", OPTION_SWITCH, &glyph },
      { "glyph_skip", OPTION_SWITCH, &glyph_skip },
      { "tier7_4pc", OPTION_SWITCH, &tier7_4pc },
      { "tier7_4pc_skip", OPTION_SWITCH, &tier7_4pc_skip },
      { "max", OPTION_SWITCH, &max },
      { "mana_perc<", OPTION_REAL, &mana_perc },
      { "mana_perc", OPTION_REAL, &mana_perc },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    harmful = false;
    id = 57946;
    base_tap = util_t::ability_rank(p->level, 1490, 80, 710, 68, 500, 0);
  }

  double tap_amount() const { return 3 * player->spirit() + base_tap; }

  bool ready() override
  {
    return ready_and<warlock_spell_t>(reading_gate(own_gates(true) && form_gate()),
                                      [this] { return own_gates(false); });
  }

  // The tap's gates in their order.  The two on the glyph's buff sample it;
  // the others only read, and `reading_only` stops before the first that
  // samples.
  bool own_gates(bool reading_only)
  {
    warlock_t* p = warlock();
    double mana = p->resource_current[RESOURCE_MANA];
    double max_mana = p->resource_max[RESOURCE_MANA];
    if (mana_perc > 0 && max_mana > 0 && 100 * mana / max_mana > mana_perc)
      return false;
    if (tier7_4pc_skip && p->buffs.tier7_4pc)
      return false;
    if (tier7_4pc && (p->buffs.tier7_4pc || !p->set_bonus.tier7_4pc()))
      return false;
    if (reading_only && (glyph_skip || glyph))
      return true;
    if (glyph_skip && p->_pbuffs.life_tap->is_up())
      return false;
    if (glyph && (p->_pbuffs.life_tap->is_up() || !p->glyphs.life_tap))
      return false;
    if (max && mana > (int)(max_mana - tap_amount() * (1.0 + 0.1 * p->talents.improved_life_tap)))
      return false;
    if (trigger != 0 && mana > trigger)
      return false;
    if (inferno && !(p->active_pet && p->active_pet->pet_type == DEMON_INFERNAL) &&
        mana > 0.8 * p->resource_base[RESOURCE_MANA])
      return false;
    return true;
  }

  void execute() override
  {
    warlock_t* p = warlock();
    log_performs();
    p->_procs.life_tap->occur();
    double amount = tap_amount();
    p->resource_loss(RESOURCE_HEALTH, amount);
    double mana = amount * (1.0 + 0.1 * p->talents.improved_life_tap);
    p->resource_gain(RESOURCE_MANA, mana, p->_gains.life_tap);
    if (p->talents.mana_feed > 0 && p->active_pet)
      as_demon(p->active_pet)->resource_gain(RESOURCE_MANA, mana);
    p->_pbuffs.life_tap->trigger(1);
    trigger_tier7_4pc(this);
  }
};

// Mana from spell power, below 1000 mana only.  The demon's mana is left as
// it is.
struct dark_pact_t : public warlock_spell_t
{
  dark_pact_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("dark_pact", p, SCHOOL_SHADOW, TREE_AFFLICTION)
  {
    parse_options(nullptr, options_str);
    init_rank(dark_pact_ranks);
    harmful = false;
    direct_power_mod = 0.96;
  }

  bool ready() override
  {
    if (talents().dark_pact <= 0 || !warlock_spell_t::ready())
      return false;
    return player->resource_current[RESOURCE_MANA] < 1000;
  }

  void execute() override
  {
    warlock_t* p = warlock();
    log_performs();
    p->_procs.dark_pact->occur();
    player_buff();
    double mana = (p->composite_spell_power(SCHOOL_SHADOW) * direct_power_mod + base_dd_max) *
                  base_multiplier * player_multiplier;
    p->resource_gain(RESOURCE_MANA, mana, p->_gains.dark_pact);
  }
};
}  // namespace

// ---------------------------------------------------------------------------
// Destruction spells
// ---------------------------------------------------------------------------

namespace
{
// At levels 60 to 68 the first of the two level-60 rows is taken; rank 7
// only through the "rank" option.
const rank_t immolate_ranks[] = {
  { 80, 11, 460, 460, 157, 0.17 }, { 75, 10, 370, 370, 139, 0.17 }, { 69, 9, 327, 327, 123, 445 },
  { 60, 8, 279, 279, 102, 380 },   { 60, 7, 258, 258, 97, 370 },    { 0, 0, 0, 0, 0, 0 },
};

const rank_t conflagrate_ranks[] = {
  { 40, 1, 0, 0, 0, 0.16 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t incinerate_ranks[] = {
  { 80, 4, 582, 676, 0, 0.14 }, { 74, 3, 485, 563, 0, 0.14 }, { 70, 2, 429, 497, 0, 300 },
  { 64, 1, 357, 413, 0, 256 },  { 0, 0, 0, 0, 0, 0 },
};

const rank_t chaos_bolt_ranks[] = {
  { 80, 4, 1429, 1813, 0, 0.07 }, { 75, 3, 1217, 1545, 0, 0.07 }, { 70, 2, 1077, 1367, 0, 0.07 },
  { 60, 1, 837, 1061, 0, 0.09 },  { 0, 0, 0, 0, 0, 0 },
};

const rank_t soul_fire_ranks[] = {
  { 80, 6, 1323, 1657, 0, 0.09 }, { 75, 5, 1137, 1423, 0, 0.09 }, { 70, 4, 1003, 1257, 0, 455 },
  { 64, 3, 839, 1051, 0, 390 },   { 56, 2, 703, 881, 0, 335 },    { 0, 0, 0, 0, 0, 0 },
};

const rank_t searing_pain_ranks[] = {
  { 79, 10, 343, 405, 0, 0.08 }, { 74, 9, 295, 349, 0, 0.08 }, { 70, 8, 270, 320, 0, 205 },
  { 65, 7, 243, 287, 0, 191 },   { 58, 6, 204, 240, 0, 168 },  { 0, 0, 0, 0, 0, 0 },
};

const rank_t shadow_burn_ranks[] = {
  { 80, 10, 775, 865, 0, 0.2 }, { 75, 9, 662, 738, 0, 0.2 },  { 70, 8, 597, 665, 0, 0.2 },
  { 63, 7, 518, 578, 0, 0.27 }, { 56, 6, 450, 502, 0, 0.27 }, { 0, 0, 0, 0, 0, 0 },
};

const rank_t shadowflame_ranks[] = {
  { 80, 2, 615, 671, 128, 0.25 },
  { 75, 1, 520, 568, 108, 0.25 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t shadowfury_ranks[] = {
  { 80, 4, 968, 1152, 0, 0.27 }, { 75, 3, 822, 978, 0, 0.27 }, { 70, 2, 612, 728, 0, 0.27 },
  { 60, 1, 459, 547, 0, 0.37 },  { 0, 0, 0, 0, 0, 0 },
};

// Fire and Brimstone: more damage on a target burning with immolate (from
// 3.1.2 on; less from 3.2.0).
double fire_and_brimstone_factor(const warlock_t* p)
{
  const sim_t* sim = p->sim;
  if (!p->active_immolate)
    return 1.0;
  if (sim->patch_3_2_0)
    return 1.0 + 0.02 * p->talents.fire_and_brimstone;
  if (sim->patch_3_1_2)
    return 1.0 + 0.03 * p->talents.fire_and_brimstone;
  return 1.0;
}

struct immolate_t : public warlock_spell_t
{
  immolate_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("immolate", p, SCHOOL_FIRE, TREE_DESTRUCTION)
  {
    const option_t options[] = {
      { "target_pct", OPTION_DEPRECATED, const_cast<char*>("health_percentage>") },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(immolate_ranks, 47811);
    const warlock_t::talents_t& t = p->talents;
    double tier8 = p->set_bonus.tier8_2pc() ? 0.1 : 0.0;
    base_execute_time = 2.0;
    num_ticks = 5;
    base_tick_time = 3.0;
    direct_power_mod = 0.2;
    tick_power_mod = 0.2;
    may_crit = true;
    destruction_terms();
    base_execute_time = std::max(0.0, base_execute_time - 0.1 * t.bane);
    base_crit += 0.05 * t.devastation;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.ruin;
    base_dd_multiplier *= 1.0 + 0.03 * t.emberstorm + 0.1 * t.improved_immolate + tier8;
    base_td_multiplier *= 1.0 + 0.03 * t.emberstorm + 0.1 * t.improved_immolate +
                          0.1 * p->glyphs.immolate + 0.03 * t.aftermath + tier8;
    if (!sim->patch_3_1_2)
    {
      direct_power_mod += 0.01 * t.fire_and_brimstone;
      tick_power_mod += 0.02 * t.fire_and_brimstone / 5;
    }
    if (p->set_bonus.tier4_4pc())
      num_ticks++;
    observer = &p->active_immolate;
  }

  // Every cast starts from the rank's tick damage again, dropping what the
  // tier-5 incinerates added.
  void execute() override
  {
    base_td = base_td_init;
    warlock_spell_t::execute();
    if (result_is_hit())
      warlock()->active_dots++;
  }

  void tick() override
  {
    warlock_spell_t::tick();
    if (player->set_bonus.tier6_2pc())
      player->resource_gain(RESOURCE_HEALTH, 35);
  }

  void last_tick() override
  {
    warlock_spell_t::last_tick();
    warlock()->active_dots--;
  }
};

// Deals the ticks a running immolate or shadowflame has, less one from
// 3.1.2, with that dot's spell power, and (without its glyph) ends the dot.
struct conflagrate_t : public warlock_spell_t
{
  int ticks_lost = 0;  // "ticks_lost": only when at most this many ticks of the dot remain
  bool consume_dot;
  action_t** dot_slot = nullptr;  // the dot the last damage calculation took

  conflagrate_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("conflagrate", p, SCHOOL_FIRE, TREE_DESTRUCTION)
  {
    const option_t options[] = {
      { "ticks_lost", OPTION_INT, &ticks_lost },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(conflagrate_ranks);
    const warlock_t::talents_t& t = p->talents;
    cooldown = 10;
    may_crit = true;
    destruction_terms();
    base_multiplier *=
      1.0 + 0.03 * t.aftermath + 0.1 * t.improved_immolate + 0.1 * p->glyphs.immolate;
    if (!sim->patch_3_1_2)
      base_multiplier *= 0.7;
    base_multiplier *= 1.0 + 0.03 * t.emberstorm + (p->set_bonus.tier8_2pc() ? 0.1 : 0.0);
    base_crit += 0.05 * t.devastation;
    if (sim->patch_3_1_2)
      base_crit += 0.05 * t.fire_and_brimstone;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.ruin;
    consume_dot = !p->glyphs.conflagrate;
  }

  // Only the common readiness: the warlock spell options are accepted here
  // but not tested.
  bool ready() override
  {
    if (talents().conflagrate <= 0 || !spell_t::ready())
      return false;
    const warlock_t* p = warlock();
    if (!p->active_immolate && !p->active_shadowflame)
      return false;
    if (ticks_lost > 0)
    {
      const action_t* dot = p->active_immolate ? p->active_immolate : p->active_shadowflame;
      return ticks_lost >= dot->num_ticks - dot->current_tick;
    }
    return true;
  }

  void player_buff() override
  {
    warlock_spell_t::player_buff();
    const warlock_t* p = warlock();
    const action_t* immolate = p->active_immolate;
    if (!sim->patch_3_1_2 && p->talents.fire_and_brimstone > 0 && immolate &&
        immolate->num_ticks - immolate->current_tick <= 2)
      player_crit += 0.05 * p->talents.fire_and_brimstone;
  }

  double calculate_direct_damage() override
  {
    warlock_t* p = warlock();
    if (p->active_immolate && p->active_shadowflame)
      dot_slot = sim->roll(0.5) ? &p->active_immolate : &p->active_shadowflame;
    else
      dot_slot = p->active_immolate ? &p->active_immolate : &p->active_shadowflame;
    const action_t* dot = *dot_slot;
    if (!dot)
    {
      // never ready without a dot; no dot, no damage
      base_dd_min = base_dd_max = 0;
      return spell_t::calculate_direct_damage();
    }
    int n = dot->num_ticks - (sim->patch_3_1_2 ? 1 : 0);
    base_dd_min = base_dd_max = n * dot->base_td_init;
    direct_power_mod = n * dot->tick_power_mod;
    player_spell_power = dot->player_spell_power;
    return spell_t::calculate_direct_damage();
  }

  void execute() override
  {
    dot_slot = nullptr;
    warlock_spell_t::execute();
    if (!result_is_hit())
      return;
    warlock_t* p = warlock();
    if (result == RESULT_CRIT)
      p->_pbuffs.pyroclasm->trigger(1);
    trigger_soul_leech(this);
    p->_pbuffs.backdraft->trigger(3);
    if (consume_dot && dot_slot && *dot_slot)
      (*dot_slot)->cancel();
  }
};

// More damage on a burning target; its landing feeds the decimation queue.
struct incinerate_t : public warlock_spell_t
{
  double immolate_bonus;

  incinerate_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("incinerate", p, SCHOOL_FIRE, TREE_DESTRUCTION)
  {
    travel_speed = 21;
    parse_options(nullptr, options_str);
    init_rank(incinerate_ranks, 47838);
    const warlock_t::talents_t& t = p->talents;
    base_execute_time = 2.5;
    may_crit = true;
    direct_power_mod = 2.5 / 3.5;
    destruction_terms();
    base_execute_time = std::max(0.0, base_execute_time - 0.05 * t.emberstorm);
    base_multiplier *= 1.0 + 0.03 * t.emberstorm + (p->set_bonus.tier6_4pc() ? 0.06 : 0.0) +
                       0.05 * p->glyphs.incinerate;
    base_crit += 0.05 * t.devastation + (p->set_bonus.tier8_4pc() ? 0.05 : 0.0);
    direct_power_mod *= 1.0 + 0.04 * t.shadow_and_flame;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.ruin;
    immolate_bonus = util_t::ability_rank(p->level, 157, 80, 130, 74, 120, 70, 108, 0);
  }

  void player_buff() override
  {
    warlock_spell_t::player_buff();
    warlock_t* p = warlock();
    if (p->buffs.tier7_2pc)
      player_crit += 0.1;
    player_multiplier *= fire_and_brimstone_factor(p);
    sample(p->_uptimes.demonic_soul, p->buffs.tier7_2pc != 0);
  }

  void execute() override
  {
    warlock_t* p = warlock();
    base_dd_adder = p->active_immolate ? immolate_bonus : 0;
    warlock_spell_t::execute();
    if (result_is_hit())
    {
      trigger_soul_leech(this);
      if (p->set_bonus.tier5_4pc() && p->active_immolate)
        p->active_immolate->base_td *= 1.1;
    }
    // Demonic Soul goes with the cast, landed or not
    if (p->buffs.tier7_2pc)
    {
      p->aura_loss("Demonic Soul", 61595);
      p->buffs.tier7_2pc = 0;
    }
  }

  void schedule_travel() override
  {
    warlock_spell_t::schedule_travel();
    queue_landing(this);
  }

  void travel(int travel_result, double dmg) override
  {
    warlock_spell_t::travel(travel_result, dmg);
    trigger_decimation(this, travel_result);
  }
};

// Never resisted, fully or in part.
struct chaos_bolt_t : public warlock_spell_t
{
  chaos_bolt_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("chaos_bolt", p, SCHOOL_FIRE, TREE_DESTRUCTION)
  {
    parse_options(nullptr, options_str);
    init_rank(chaos_bolt_ranks);
    const warlock_t::talents_t& t = p->talents;
    base_execute_time = 2.5;
    cooldown = p->glyphs.chaos_bolt ? 10 : 12;
    may_crit = true;
    may_resist = false;
    direct_power_mod = 2.5 / 3.5;
    destruction_terms();
    base_execute_time = std::max(0.0, base_execute_time - 0.1 * t.bane);
    base_multiplier *= 1.0 + 0.03 * t.emberstorm;
    base_crit += 0.05 * t.devastation;
    direct_power_mod *= 1.0 + 0.04 * t.shadow_and_flame;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.ruin;
  }

  bool ready() override { return talents().chaos_bolt > 0 && warlock_spell_t::ready(); }

  void player_buff() override
  {
    warlock_spell_t::player_buff();
    player_multiplier *= fire_and_brimstone_factor(warlock());
  }

  void execute() override
  {
    warlock_spell_t::execute();
    if (result_is_hit())
      trigger_soul_leech(this);
  }
};

// Faster under Decimation, which its execution ends, landed or not.
// "decimation": only under Decimation and, from 30 yards out, only while a
// bolt is on its way to keep it going.
struct soul_fire_t : public warlock_spell_t
{
  int decimation = 0;

  soul_fire_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("soul_fire", p, SCHOOL_FIRE, TREE_DESTRUCTION)
  {
    const option_t options[] = {
      { "decimation", OPTION_SWITCH, &decimation },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(soul_fire_ranks, 47825);
    const warlock_t::talents_t& t = p->talents;
    base_execute_time = 6.0;
    may_crit = true;
    direct_power_mod = 1.15;
    destruction_terms();
    base_execute_time = std::max(0.0, base_execute_time - 0.4 * t.bane);
    base_multiplier *= 1.0 + 0.03 * t.emberstorm;
    base_crit += 0.05 * t.devastation;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.ruin;
  }

  double execute_time() const override
  {
    warlock_t* p = warlock();
    double t = spell_t::execute_time();
    if (t > 0)
      t *= p->_pbuffs.backdraft->mul_value();
    if (p->_buffs.decimation)
      t *= p->talents.decimation == 1 ? 0.65 : 0.4;
    return t;
  }

  bool ready() override
  {
    return ready_and<warlock_spell_t>(reading_gate(decimation_gate() && form_gate()),
                                      [this] { return decimation_gate(); });
  }

  bool decimation_gate() const
  {
    const warlock_t* p = warlock();
    if (decimation)
    {
      if (!p->_buffs.decimation)
        return false;
      if (p->distance >= 30 && p->decimation_queue.empty())
        return false;
    }
    return true;
  }

  void execute() override
  {
    warlock_spell_t::execute();
    if (result_is_hit())
      trigger_soul_leech(this);
    expiration_t::end_early(warlock()->_expirations.decimation);
  }
};

struct searing_pain_t : public warlock_spell_t
{
  searing_pain_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("searing_pain", p, SCHOOL_FIRE, TREE_DESTRUCTION)
  {
    parse_options(nullptr, options_str);
    init_rank(searing_pain_ranks);
    const warlock_t::talents_t& t = p->talents;
    base_execute_time = 1.5;
    may_crit = true;
    direct_power_mod = 1.5 / 3.5;
    destruction_terms();
    base_multiplier *= 1.0 + 0.03 * t.emberstorm;
    base_crit += 0.05 * t.devastation;
    base_crit += 0.03 * t.improved_searing_pain + (t.improved_searing_pain > 0 ? 0.01 : 0.0);
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.ruin + 0.2 * p->glyphs.searing_pain;
  }

  void execute() override
  {
    warlock_spell_t::execute();
    if (!result_is_hit())
      return;
    if (result == RESULT_CRIT)
      warlock()->_pbuffs.pyroclasm->trigger(1);
    trigger_soul_leech(this);
  }
};

struct shadow_burn_t : public warlock_spell_t
{
  shadow_burn_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("shadow_burn", p, SCHOOL_SHADOW, TREE_DESTRUCTION)
  {
    parse_options(nullptr, options_str);
    init_rank(shadow_burn_ranks);
    const warlock_t::talents_t& t = p->talents;
    cooldown = 15;
    may_crit = true;
    direct_power_mod = 1.5 / 3.5;
    destruction_terms();
    base_multiplier *= 1.0 + 0.03 * t.shadow_mastery;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.ruin;
    if (sim->patch_3_1_2)
      direct_power_mod *= 1.0 + 0.04 * t.shadow_and_flame;
  }

  bool ready() override { return talents().shadow_burn > 0 && warlock_spell_t::ready(); }

  void player_buff() override
  {
    warlock_spell_t::player_buff();
    warlock_t* p = warlock();
    sample(p->_uptimes.shadow_vulnerability, false);
    if (p->glyphs.shadow_burn && sim->target->health_percentage() < 35)
      player_crit += 0.2;
  }

  void execute() override
  {
    warlock_spell_t::execute();
    if (result_is_hit())
      trigger_soul_leech(this);
  }
};

// Its direct hit is shadow; once it lands, its ticks burn as fire.
struct shadowflame_t : public warlock_spell_t
{
  shadowflame_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("shadowflame", p, SCHOOL_SHADOW, TREE_DESTRUCTION)
  {
    parse_options(nullptr, options_str);
    init_rank(shadowflame_ranks);
    const warlock_t::talents_t& t = p->talents;
    cooldown = 15;
    num_ticks = 4;
    base_tick_time = 2.0;
    direct_power_mod = 0.1429;
    tick_power_mod = 0.28;
    may_crit = true;
    destruction_terms();
    base_crit += 0.05 * t.devastation;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.ruin;
    base_dd_multiplier *= 1.0 + 0.03 * t.shadow_mastery;
    base_td_multiplier *= 1.0 + 0.03 * t.emberstorm;
    observer = &p->active_shadowflame;
  }

  void execute() override
  {
    base_td = base_td_init;
    school = SCHOOL_SHADOW;
    warlock_spell_t::execute();
    if (result_is_hit())
    {
      school = SCHOOL_FIRE;
      warlock()->active_dots++;
    }
  }

  void last_tick() override
  {
    warlock_spell_t::last_tick();
    warlock()->active_dots--;
  }
};

// Half a global cooldown by default ("cast_gcd" sets another, 0 for none).
struct shadowfury_t : public warlock_spell_t
{
  double cast_gcd = -1.0;

  shadowfury_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("shadowfury", p, SCHOOL_FIRE, TREE_DESTRUCTION)
  {
    const option_t options[] = {
      { "cast_gcd", OPTION_REAL, &cast_gcd },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(shadowfury_ranks);
    const warlock_t::talents_t& t = p->talents;
    cooldown = 20;
    may_crit = true;
    direct_power_mod = 1.5 / 3.5;
    trigger_gcd = 0.5;
    // the half global cooldown is its own, below the spells' usual least one
    min_gcd = 0;
    destruction_terms();
    if (cast_gcd >= 0)
      trigger_gcd = cast_gcd;
    base_multiplier *= 1.0 + 0.03 * t.emberstorm;
    base_crit += 0.05 * t.devastation;
    base_crit_bonus_multiplier *= 1.0 + 0.2 * t.ruin;
  }

  bool ready() override { return talents().shadowfury > 0 && warlock_spell_t::ready(); }
};
}  // namespace

// ---------------------------------------------------------------------------
// Demonology and utility actions
// ---------------------------------------------------------------------------

namespace
{
// The six demons in the order the warlock builds them; "summon_pet" takes
// these names.
constexpr option_name_t demon_names[] = {
  { "felguard", 0 }, { "felhunter", 1 }, { "imp", 2 },
  { "succubus", 3 }, { "infernal", 4 },  { "doomguard", 5 },
};

// The warlock's actions that replace the spell's readiness and execution:
// no cost, no roll, no global cooldown, nothing booked.
struct warlock_utility_t : public warlock_spell_t
{
  warlock_utility_t(const char* n, warlock_t* p, int s) : warlock_spell_t(n, p, s, TREE_DEMONOLOGY)
  {
    harmful = false;
    trigger_gcd = 0;
  }
};

// Spell power and spell power from spirit for the rest of the fight, with
// a tick every 5 s that never ends.  Worn once per fight: below level 62 it
// grants no spell power, so the worn-armour test alone would put it on again
// and again at one instant.
struct fel_armor_t : public warlock_utility_t
{
  double bonus;
  int worn = 0;  // times put on this fight

  explicit fel_armor_t(warlock_t* p) : warlock_utility_t("fel_armor", p, SCHOOL_SHADOW)
  {
    bonus = util_t::ability_rank(p->level, 180.0, 78, 150.0, 73, 100.0, 67, 50.0, 62, 0.0, 0) *
            (1.0 + 0.1 * p->talents.demonic_aegis);
    num_ticks = 1;
    base_tick_time = 5.0;
  }

  bool ready() override { return warlock()->_buffs.fel_armor == 0 && worn == 0; }

  void execute() override
  {
    log_performs();
    warlock_t* p = warlock();
    p->_buffs.fel_armor = bonus;
    p->spell_power_per_spirit += 0.3 * (1.0 + 0.1 * p->talents.demonic_aegis);
    worn++;
    schedule_tick();
  }

  void tick() override
  {
    current_tick = 0;
    player->resource_gain(RESOURCE_HEALTH, 0, warlock()->_gains.fel_armor);
  }

  void reset() override
  {
    warlock_utility_t::reset();
    worn = 0;
  }
};

// A weapon stone: crit rating (fire stone) or haste rating (spell stone) for
// the fight, on the main hand.  A stone that replaces another weapon buff
// (the other stone, an oil) takes that one's bonus away; each stone is put
// on once per fight, so two stones in one list never take turns at one
// instant.
struct weapon_stone_t : public warlock_utility_t
{
  int stone;  // FIRE_STONE or SPELL_STONE
  int bonus;  // rating

  weapon_stone_t(warlock_t* p, const char* n, int stone, int bonus)
    : warlock_utility_t(n, p, SCHOOL_FIRE), stone(stone),
      bonus((int)(bonus * (1.0 + 1.5 * p->talents.master_conjuror)))
  {
  }

  bool ready() override { return player->main_hand_weapon.takes_buff(stone); }

  static void crit(player_t* p, double rating, double sign)
  {
    p->spell_crit += sign * rating / p->rating.spell_crit;
  }

  static void haste(player_t* p, double rating, double sign)
  {
    p->haste_rating += sign * rating;
    p->recalculate_haste();
  }

  void execute() override
  {
    log_performs();
    player->put_weapon_buff(player->main_hand_weapon, stone, bonus,
                            stone == FIRE_STONE ? crit : haste);
  }
};

struct fire_stone_t : public weapon_stone_t
{
  explicit fire_stone_t(warlock_t* p)
    : weapon_stone_t(p, "fire_stone", FIRE_STONE,
                     util_t::ability_rank(p->level, 49, 80, 42, 74, 35, 66, 28, 0))
  {
  }
};

struct spell_stone_t : public weapon_stone_t
{
  explicit spell_stone_t(warlock_t* p)
    : weapon_stone_t(p, "spell_stone", SPELL_STONE,
                     util_t::ability_rank(p->level, 60, 80, 50, 72, 40, 66, 30, 0))
  {
  }
};

// Metamorphosis's fire aura: hasted ticks that stop once the form ends.
struct immolation_t : public warlock_spell_t
{
  immolation_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("immolation", p, SCHOOL_FIRE, TREE_DEMONOLOGY)
  {
    parse_options(nullptr, options_str);
    base_td_init = 481;
    num_ticks = 15;
    base_tick_time = 1.0;
    tick_power_mod = 0.143;
    base_hit += 0.01 * p->talents.suppression;
    cooldown = 30;
    base_cost = 0.64 * p->resource_base[RESOURCE_MANA];
  }

  double tick_time() const override { return haste() * base_tick_time; }

  bool ready() override
  {
    bool form = warlock()->_buffs.metamorphosis != 0;
    return ready_and<warlock_spell_t>(reading_gate(form && form_gate()), form);
  }

  void tick() override
  {
    if (warlock()->_buffs.metamorphosis)
      warlock_spell_t::tick();
    else
      current_tick = num_ticks;
  }
};

// The whole option text is the demon's name.  Only in the first 10 s, with
// no demon out and none given up.
struct summon_pet_t : public warlock_utility_t
{
  std::string pet_name;

  summon_pet_t(warlock_t* p, const std::string& options_str)
    : warlock_utility_t("summon_pet", p, SCHOOL_SHADOW), pet_name(options_str)
  {
    option_value(nullptr, pet_name, demon_names);
    options_read = true;
  }

  bool ready() override
  {
    const warlock_t* p = warlock();
    return !p->active_pet && p->_buffs.pet_sacrifice == 0 && sim->current_time <= 10;
  }

  void execute() override { player->summon_pet(pet_name.c_str()); }
};

// Gives the demon up for the rest of the fight; the warlock's spells and
// regeneration take its kind's bonus.
struct sacrifice_pet_t : public warlock_utility_t
{
  explicit sacrifice_pet_t(warlock_t* p) : warlock_utility_t("sacrifice_pet", p, SCHOOL_SHADOW) {}

  bool ready() override
  {
    const warlock_t* p = warlock();
    return p->talents.demonic_sacrifice > 0 && p->active_pet;
  }

  void execute() override
  {
    log_performs();
    warlock_t* p = warlock();
    warlock_pet_t* pet = p->active_pet;
    p->_buffs.pet_sacrifice = pet->pet_type;
    pet->dismiss();
    p->active_pet = nullptr;
  }
};

// 30 s (36 with the glyph) of 20% more damage and the immolation aura.
struct metamorphosis_t : public warlock_spell_t
{
  metamorphosis_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("metamorphosis", p, SCHOOL_SHADOW, TREE_DEMONOLOGY)
  {
    const option_t options[] = {
      { "target_pct", OPTION_DEPRECATED, const_cast<char*>("health_percentage<") },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    harmful = false;
    trigger_gcd = 0;
    cooldown = 180 * reduced(0.1 * p->talents.nemesis);
  }

  // With no global cooldown, a cooldown that extra Nemesis ranks bring to 0
  // would recast it without end at one instant: then it waits for the form
  // to end.
  bool ready() override
  {
    const warlock_t* p = warlock();
    if (p->talents.metamorphosis <= 0)
      return false;
    if (cooldown == 0 && p->_buffs.metamorphosis)
      return false;
    return warlock_spell_t::ready();
  }

  void execute() override
  {
    log_performs();
    update_ready();
    warlock_t* p = warlock();
    p->aura_gain("Metamorphosis", 47241);
    p->_buffs.metamorphosis = 1;
    new (sim) expiration_t(sim, p, "Metamorphosis Expiration", 30 + 6.0 * p->glyphs.metamorphosis,
                           [](expiration_t& e) {
                             warlock_t* w = e.player->cast_warlock();
                             w->aura_loss("Metamorphosis", 47241);
                             w->_buffs.metamorphosis = 0;
                           });
  }
};

// The felguard swings faster for 15 s, the imp's fire bolts crit more for
// 30 s; the others gain nothing for 0.01 s.  Its mana must be there, but is
// not spent.  "demonic_frenzy": only on a felguard with that many stacks.
struct demonic_empowerment_t : public warlock_spell_t
{
  int demonic_frenzy = 0;

  demonic_empowerment_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("demonic_empowerment", p, SCHOOL_SHADOW, TREE_DEMONOLOGY)
  {
    const option_t options[] = {
      { "target_pct", OPTION_DEPRECATED, const_cast<char*>("health_percentage<") },
      { "demonic_frenzy", OPTION_INT, &demonic_frenzy },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    harmful = false;
    trigger_gcd = 0;
    base_cost = 0.06 * p->resource_base[RESOURCE_MANA];
    cooldown = 60 * reduced(0.1 * p->talents.nemesis);
  }

  bool ready() override
  {
    const warlock_t* p = warlock();
    const warlock_pet_t* pet = p->active_pet;
    if (p->talents.demonic_empowerment <= 0 || !pet)
      return false;
    if (demonic_frenzy != 0 &&
        !(pet->pet_type == DEMON_FELGUARD && pet->_buffs.demonic_frenzy >= demonic_frenzy))
      return false;
    // as for Metamorphosis: no recast at one instant without a cooldown
    if (cooldown == 0 && pet->_buffs.demonic_empowerment)
      return false;
    return warlock_spell_t::ready();
  }

  void execute() override
  {
    log_performs();
    update_ready();
    warlock_pet_t* pet = warlock()->active_pet;
    pet->aura_gain("Demonic Empowerment", 0);
    pet->_buffs.demonic_empowerment = 1;
    double duration = pet->pet_type == DEMON_FELGUARD ? 15 : pet->pet_type == DEMON_IMP ? 30 : 0.01;
    new (sim)
      expiration_t(sim, pet, "Demonic Empowerment Expiration", duration, [](expiration_t& e) {
        warlock_pet_t* demon = as_demon(e.player);
        demon->aura_loss("Demonic Empowerment", 0);
        demon->_buffs.demonic_empowerment = 0;
      });
  }
};

const rank_t inferno_ranks[] = {
  { 50, 1, 200, 200, 0, 0.8 },
  { 0, 0, 0, 0, 0, 0 },
};

const effect_t infernal_effect = { "Infernal Expiration", 60, [](expiration_t& e) {
                                    warlock_t* p = e.player->cast_warlock();
                                    p->dismiss_pet("infernal");
                                  } };

// Hits the target and calls the infernal for 60 s in place of the demon
// out, which does not come back.  By default only when the target dies
// within 60 s.
struct inferno_t : public warlock_spell_t
{
  inferno_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("inferno", p, SCHOOL_FIRE, TREE_DEMONOLOGY)
  {
    const option_t options[] = {
      { "target_pct", OPTION_DEPRECATED, const_cast<char*>("health_percentage<") },
      { "time_remaining", OPTION_DEPRECATED, const_cast<char*>("time_to_die<") },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(inferno_ranks);
    base_execute_time = 1.5;
    cooldown = 1200;
    may_crit = true;
    direct_power_mod = 1.0;
    if (max_health_percentage == 0 && max_time_to_die == 0)
      max_time_to_die = 60;
  }

  void execute() override
  {
    warlock_spell_t::execute();
    warlock_t* p = warlock();
    if (p->_expirations.infernal)
      return;
    if (warlock_pet_t* pet = p->active_pet)
      pet->dismiss();
    p->active_pet = nullptr;
    p->summon_pet("infernal");
    infernal_effect.post(sim, p, p->_expirations.infernal);
  }
};

// Holds the warlock until its oldest bolt in flight lands, when that bolt
// may bring Decimation.  A landing due now or past is no wait at all, so
// the action is not ready then.
struct wait_for_decimation_t : public action_t
{
  double time = 0.25;  // "time": the longest wait

  wait_for_decimation_t(warlock_t* p, const std::string& options_str)
    : action_t(ACTION_GENERIC, "wait_for_decimation", p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE,
               false)
  {
    const option_t options[] = {
      { "time", OPTION_REAL, &time },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    harmful = false;
  }

  double wait() const
  {
    const warlock_t* p = player->cast_warlock();
    return p->decimation_queue.front() - sim->current_time;
  }

  bool ready() override
  {
    const warlock_t* p = player->cast_warlock();
    if (p->talents.decimation <= 0 || sim->target->health_percentage() > 35 ||
        p->_buffs.decimation || p->decimation_queue.empty())
      return false;
    double w = wait();
    return w > 0 && w <= time;
  }

  // The wait is the global cooldown this use triggers.
  void schedule_execute() override
  {
    trigger_gcd = wait();
    action_t::schedule_execute();
  }

  void execute() override { log_performs(); }
};

// ---------------------------------------------------------------------------
// Curses and drains
// ---------------------------------------------------------------------------

const rank_t curse_of_agony_ranks[] = {
  { 79, 9, 0, 0, 145, 0.1 }, { 73, 8, 0, 0, 120, 0.1 }, { 67, 7, 0, 0, 113, 265 },
  { 58, 6, 0, 0, 87, 215 },  { 0, 0, 0, 0, 0, 0 },
};

const rank_t curse_of_doom_ranks[] = {
  { 80, 3, 0, 0, 7300, 0.15 },
  { 70, 2, 0, 0, 4200, 380 },
  { 60, 1, 0, 0, 3200, 300 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t curse_of_elements_ranks[] = {
  { 67, 3, 0, 0, 0, 260 },
  { 56, 2, 0, 0, 0, 200 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t drain_life_ranks[] = {
  { 78, 9, 0, 0, 133, 0.17 }, { 69, 8, 0, 0, 108, 425 }, { 62, 7, 0, 0, 87, 355 },
  { 54, 6, 0, 0, 71, 300 },   { 0, 0, 0, 0, 0, 0 },
};

const rank_t drain_soul_ranks[] = {
  { 77, 6, 0, 0, 142, 0.14 },
  { 67, 5, 0, 0, 124, 360 },
  { 52, 4, 0, 0, 91, 290 },
  { 0, 0, 0, 0, 0, 0 },
};

// Soul Siphon by rank, 0 to 2: the drains' bonus per affliction effect on
// the target, and its cap.
struct soul_siphon_row_t
{
  double per_effect, cap;
};
const soul_siphon_row_t soul_siphon_rows[] = { { 0, 0 }, { 0.03, 0.09 }, { 0.06, 0.18 } };

// A rank with no row ends the run when a drain first needs it; a warlock
// that never drains may carry any rank.
double soul_siphon_factor(const warlock_t* p)
{
  const int rank = p->talents.soul_siphon;
  if (rank < 0 || rank > 2)
    quit_run("quillbex: Player %s has soul_siphon=%d; soul_siphon takes 0 to 2.\n", p->name(),
             rank);
  const soul_siphon_row_t& row = soul_siphon_rows[rank];
  return 1.0 + std::min(p->affliction_effects * row.per_effect, row.cap);
}

// The damage curses: one curse at a time on the target.
struct damage_curse_t : public warlock_spell_t
{
  damage_curse_t(const char* n, warlock_t* p, const std::string& options_str, const rank_t* ranks,
                 int rank_id)
    : warlock_spell_t(n, p, SCHOOL_SHADOW, TREE_AFFLICTION)
  {
    parse_options(nullptr, options_str);
    init_rank(ranks, rank_id);
    affliction_terms();
    if (p->talents.amplify_curse > 0)
      trigger_gcd = 1.0;
  }

  bool ready() override { return !warlock()->active_curse && warlock_spell_t::ready(); }

  void execute() override
  {
    warlock_spell_t::execute();
    if (result_is_hit())
    {
      warlock_t* p = warlock();
      p->active_dots++;
      p->affliction_effects++;
      p->active_curse = this;
    }
  }

  void last_tick() override
  {
    warlock_spell_t::last_tick();
    warlock_t* p = warlock();
    p->active_dots--;
    p->affliction_effects--;
    if (p->active_curse == this)
      p->active_curse = nullptr;
  }
};

struct curse_of_agony_t : public damage_curse_t
{
  curse_of_agony_t(warlock_t* p, const std::string& options_str)
    : damage_curse_t("curse_of_agony", p, options_str, curse_of_agony_ranks, 47864)
  {
    const warlock_t::talents_t& t = p->talents;
    num_ticks = 12;
    base_tick_time = 2.0;
    tick_power_mod = 1.2 / 12;
    base_multiplier *=
      1.0 + 0.03 * t.shadow_mastery + 0.01 * t.contagion + 0.05 * t.improved_curse_of_agony;
    // two more ticks, and the rank's total grows by a third
    if (p->glyphs.curse_of_agony)
    {
      num_ticks += 2;
      base_td_init *= 16.0 / 14;
    }
  }
};

// Its one tick, after 60 s, strikes as direct damage for the target and the
// damage callbacks, though it is booked as a tick.
struct curse_of_doom_t : public damage_curse_t
{
  curse_of_doom_t(warlock_t* p, const std::string& options_str)
    : damage_curse_t("curse_of_doom", p, options_str, curse_of_doom_ranks, 0)
  {
    num_ticks = 1;
    base_tick_time = 60;
    tick_power_mod = 2.0;
  }

  void assess_damage(double amount, int) override
  {
    warlock_spell_t::assess_damage(amount, DMG_DIRECT);
  }
};

// Ends, on the warlock that cast it, at the value the raid's own curse
// keeps up, if any.
void curse_of_elements_expire(expiration_t& e)
{
  warlock_t* p = e.player->cast_warlock();
  target_t* t = e.sim->target;
  p->active_curse = nullptr;
  t->debuffs.curse_of_elements = t->raid_debuff(&target_t::debuff_t::curse_of_elements);
  p->affliction_effects--;
}

// The spell-damage debuff for 300 s; no damage.  The target's slot is shared
// by every warlock of the raid, and a new curse ends the one before on the
// warlock that cast it.
struct curse_of_elements_t : public warlock_spell_t
{
  curse_of_elements_t(warlock_t* p, const std::string& options_str)
    : warlock_spell_t("curse_of_elements", p, SCHOOL_SHADOW, TREE_AFFLICTION)
  {
    parse_options(nullptr, options_str);
    init_rank(curse_of_elements_ranks);
    harmful = false;
    affliction_terms();
    if (p->talents.amplify_curse > 0)
      trigger_gcd = 1.0;
  }

  bool ready() override
  {
    if (warlock()->active_curse || !warlock_spell_t::ready())
      return false;
    const target_t::debuff_t& d = sim->target->debuffs;
    return std::max(d.curse_of_elements, d.earth_and_moon) <= 12;
  }

  void execute() override
  {
    warlock_spell_t::execute();
    warlock_t* p = warlock();
    target_t* t = sim->target;
    expiration_t::end_early(t->expirations.curse_of_elements);
    p->affliction_effects++;
    new (sim) expiration_t(sim, p, "Cure of Elements Expiration", 300, curse_of_elements_expire,
                           &t->expirations.curse_of_elements);
    t->debuffs.curse_of_elements = 13;
    p->active_curse = this;
  }
};

// The drains: channels that grow with the affliction effects on the target.
struct drain_t : public warlock_spell_t
{
  drain_t(const char* n, warlock_t* p) : warlock_spell_t(n, p, SCHOOL_SHADOW, TREE_AFFLICTION)
  {
    channeled = true;
    binary = true;
  }

  void player_buff() override
  {
    warlock_spell_t::player_buff();
    player_multiplier *= soul_siphon_factor(warlock());
  }

  void last_tick() override
  {
    warlock_spell_t::last_tick();
    warlock_t* p = warlock();
    p->active_dots--;
    p->affliction_effects--;
  }
};

struct drain_life_t : public drain_t
{
  drain_life_t(warlock_t* p, const std::string& options_str) : drain_t("drain_life", p)
  {
    parse_options(nullptr, options_str);
    init_rank(drain_life_ranks);
    num_ticks = 5;
    base_tick_time = 1.0;
    tick_power_mod = 1.0 / 7;
    affliction_terms();
    base_multiplier *= 1.0 + 0.03 * p->talents.shadow_mastery;
  }

  // Nightfall may proc on a tick; the ticks do not heal the warlock.
  void tick() override
  {
    drain_t::tick();
    trigger_shadow_trance(warlock(), false);
  }

  void execute() override
  {
    drain_t::execute();
    if (!result_is_hit())
      return;
    warlock_t* p = warlock();
    everlasting_affliction(p);
    p->active_dots++;
    p->affliction_effects++;
  }
};

// Four times the damage below 25% health, when Death's Embrace adds to the
// factor instead of multiplying it.  "interrupt": the channel ends after a
// tick once an action listed before it is ready.
struct drain_soul_t : public drain_t
{
  int interrupt = 0;

  drain_soul_t(warlock_t* p, const std::string& options_str) : drain_t("drain_soul", p)
  {
    const option_t options[] = {
      { "interrupt", OPTION_SWITCH, &interrupt },
      { "target_pct", OPTION_DEPRECATED, const_cast<char*>("health_percentage<") },
      { nullptr, OPTION_NONE, nullptr },
    };
    parse_options(options, options_str);
    init_rank(drain_soul_ranks, 47855);
    num_ticks = 5;
    base_tick_time = 3.0;
    tick_power_mod = 1.5 / 3.5;
    affliction_terms();
    base_multiplier *= 1.0 + 0.03 * p->talents.shadow_mastery;
  }

  void player_buff() override
  {
    drain_t::player_buff();
    int rank = talents().deaths_embrace;
    double health = sim->target->health_percentage();
    double e = rank > 0 && health < 35 ? 4.0 * rank : 0.0;
    if (e != 0)
      player_multiplier /= 1.0 + 0.01 * e;
    if (health < 25)
      player_multiplier *= 4.0 + 0.01 * e;
  }

  // Only what the player could choose counts: background actions never are.
  void tick() override
  {
    drain_t::tick();
    if (!interrupt || current_tick == num_ticks)
      return;
    for (action_t* a = player->action_list; a && a != this; a = a->next)
      if (!a->background && a->ready())
      {
        current_tick = num_ticks;
        return;
      }
  }

  void execute() override
  {
    drain_t::execute();
    if (result_is_hit())
    {
      warlock_t* p = warlock();
      p->active_dots++;
      p->affliction_effects++;
    }
  }
};
}  // namespace

// ---------------------------------------------------------------------------
// Demon base: the action bases, Demonic Pact and Demonic Empathy
// ---------------------------------------------------------------------------

namespace
{
// The talents that shape every demon action when it is built: Demonic
// Tactics and Unholy Power (not for the infernal or the doomguard), Master
// Demonologist by kind and school, and for the auto attack last the demon's
// own damage multiplier.
void adjust_demon_action(action_t* a, const warlock_pet_t* pet, bool auto_attack)
{
  const warlock_t::talents_t& t = pet->warlock()->talents;
  int kind = pet->pet_type;
  if (kind != DEMON_INFERNAL && kind != DEMON_DOOMGUARD)
  {
    a->base_crit += 0.02 * t.demonic_tactics;
    a->base_multiplier *= 1.0 + 0.04 * t.unholy_power;
  }
  double md = 0.01 * t.master_demonologist;
  if (kind == DEMON_FELGUARD)
    a->base_multiplier *= 1.0 + md;
  else if ((kind == DEMON_IMP && a->school == SCHOOL_FIRE) ||
           (kind == DEMON_SUCCUBUS && a->school == SCHOOL_SHADOW))
  {
    a->base_crit += md;
    a->base_multiplier *= 1.0 + md;
  }
  if (auto_attack)
    a->base_multiplier *= pet->damage_multiplier;
}

warlock_pet_t* demon_of(const action_t* a)
{
  return as_demon(a->player);
}

// Improved Demonic Tactics: a share of the warlock's spell crit.
double demonic_tactics_crit(const warlock_pet_t* pet)
{
  warlock_t* p = pet->warlock();
  int rank = p->talents.improved_demonic_tactics;
  return rank > 0 ? 0.1 * rank * p->composite_spell_crit() : 0.0;
}

// Demonic Empathy's damage while the demon has charges.
double demonic_empathy_factor(const warlock_pet_t* pet)
{
  return pet->_buffs.demonic_empathy ? 1.0 + 0.01 * pet->warlock()->talents.demonic_empathy : 1.0;
}

// A special attack or spell takes one charge before its damage, and the
// last charge ends the aura at once.
void take_empathy_charge(warlock_pet_t* pet)
{
  if (pet->_buffs.demonic_empathy > 0 && --pet->_buffs.demonic_empathy == 0)
    expiration_t::end_early(pet->_expirations.demonic_empathy);
}

// The auto attack: one swing of the main hand after another, with attack
// power from the warlock's spell power (none for the infernal).
struct warlock_pet_melee_t : public attack_t
{
  warlock_pet_melee_t(warlock_pet_t* pet, const char* n)
    : attack_t(n, pet, RESOURCE_NONE, SCHOOL_PHYSICAL, TREE_NONE, false)
  {
    may_crit = true;
    background = true;
    repeating = true;
    base_dd_min = base_dd_max = 1;
    weapon = &pet->main_hand_weapon;
    require_weapon();
    base_execute_time = weapon->swing_time;
    adjust_demon_action(this, pet, true);
  }

  void player_buff() override
  {
    attack_t::player_buff();
    warlock_pet_t* pet = demon_of(this);
    if (pet->pet_type == DEMON_INFERNAL)
      return;
    player_attack_power += 0.57 * pet->warlock()->composite_spell_power(SCHOOL_MAX);
    player_crit += demonic_tactics_crit(pet);
  }
};

// A demon's special attack: it may crit, rolled after it lands.
struct warlock_pet_attack_t : public attack_t
{
  warlock_pet_attack_t(const char* n, warlock_pet_t* pet, int r, int s)
    : attack_t(n, pet, r, s, TREE_NONE, true)
  {
    may_crit = true;
    adjust_demon_action(this, pet, false);
  }

  void player_buff() override
  {
    attack_t::player_buff();
    warlock_pet_t* pet = demon_of(this);
    player_attack_power += 0.57 * pet->warlock()->composite_spell_power(SCHOOL_MAX);
    player_multiplier *= demonic_empathy_factor(pet);
    player_crit += demonic_tactics_crit(pet);
  }

  void execute() override
  {
    take_empathy_charge(demon_of(this));
    attack_t::execute();
  }
};

// A demon's spell, with 15% of the warlock's spell power.
struct warlock_pet_spell_t : public spell_t
{
  warlock_pet_spell_t(const char* n, warlock_pet_t* pet, int r, int s)
    : spell_t(n, pet, r, s, TREE_NONE)
  {
    adjust_demon_action(this, pet, false);
  }

  void player_buff() override
  {
    spell_t::player_buff();
    warlock_pet_t* pet = demon_of(this);
    player_spell_power += 0.15 * pet->warlock()->composite_spell_power(SCHOOL_MAX);
    player_multiplier *= demonic_empathy_factor(pet);
    player_crit += demonic_tactics_crit(pet);
  }

  void execute() override
  {
    take_empathy_charge(demon_of(this));
    spell_t::execute();
  }
};

int demonic_pact_aura(const warlock_pet_t* pet)
{
  return 47235 + pet->warlock()->talents.demonic_pact;
}

// The pact ends for every player of the simulation at once: when its time
// is up, or when the demon that gave it is dismissed (every timed effect of
// a dismissed pet ends with it).
void demonic_pact_expire(expiration_t& e)
{
  int aura = demonic_pact_aura(as_demon(e.player));
  for (player_t* p = e.sim->player_list; p; p = p->next)
  {
    p->aura_loss("Demonic Pact", aura);
    p->buffs.demonic_pact = 0;
    p->buffs.demonic_pact_pet = nullptr;
  }
}

// A tenth of the warlock's own spell power (neither the raid's term nor the
// spirit that makes spell power, Fel Armor's share of it excepted) for every
// player, pets included, for 12 s.  A crit with the value unchanged only
// prolongs the pact; a new value, or another demon's crit, replaces it.
void trigger_demonic_pact(warlock_pet_t* demon)
{
  sim_t* sim = demon->sim;
  warlock_t* p = demon->warlock();
  double spirit = p->spirit();
  double value = p->composite_spell_power(SCHOOL_MAX) - p->raid_spell_power() -
                 spirit * p->spell_power_per_spirit;
  if (p->_buffs.fel_armor != 0)
    value += 0.3 * spirit;
  value -= p->_pbuffs.life_tap->add_value() * spirit;
  value *= 0.1;

  // in a simulation that raises spell power, the raised part stays the warlock's
  const scaling_t* scaling = sim->scaling;
  double raised = scaling->scale_stat == STAT_SPELL_POWER ? scaling->scale_value : 0.0;
  double others = value - 0.1 * raised;

  // The pact's own share of the spell power comes back out of the sum a
  // hair off, so a value within rounding of the demon's own is unchanged.
  if (warlock_pet_t* named = as_demon(demon->buffs.demonic_pact_pet))
    if (std::abs(others - demon->buffs.demonic_pact) > 1e-9 * std::max(1.0, std::abs(others)) ||
        named != demon)
      if (event_t* e = named->_expirations.demonic_pact)
      {
        e->canceled = 1;
        named->_expirations.demonic_pact = nullptr;
      }

  if (expiration_t::refresh(demon->_expirations.demonic_pact, 12))
    return;
  new (sim) expiration_t(sim, demon, "Demonic Pact Expiration", 12, demonic_pact_expire,
                         &demon->_expirations.demonic_pact);

  int aura = demonic_pact_aura(demon);
  for (player_t* q = sim->player_list; q; q = q->next)
  {
    q->aura_gain("Demonic Pact", aura);
    q->buffs.demonic_pact = q == p ? value : others;
    q->buffs.demonic_pact_pet = demon;
  }
}

struct demonic_pact_callback_t : public action_callback_t
{
  warlock_pet_t* demon;

  explicit demonic_pact_callback_t(warlock_pet_t* demon)
    : action_callback_t(demon->sim, demon), demon(demon)
  {
  }
  void trigger(action_t*) override { trigger_demonic_pact(demon); }
};

// Three charges on the warlock for 15 s from a demon's critical mana-costing
// action.  Nothing sets the talent that registers it.
struct demonic_empathy_callback_t : public action_callback_t
{
  warlock_pet_t* demon;

  explicit demonic_empathy_callback_t(warlock_pet_t* demon)
    : action_callback_t(demon->sim, demon), demon(demon)
  {
  }

  void trigger(action_t* a) override
  {
    if (a->resource != RESOURCE_MANA)
      return;
    warlock_t* p = demon->warlock();
    p->_buffs.demonic_empathy = 3;
    if (warlock_empathy_effect.refresh(p->_expirations.demonic_empathy))
      return;
    p->aura_gain("Demonic Empathy", 0);
    warlock_empathy_effect.post(sim, p, p->_expirations.demonic_empathy);
  }
};

// ---------------------------------------------------------------------------
// The demon base's operations
// ---------------------------------------------------------------------------

void warlock_pet_t::init_base()
{
  const warlock_t::talents_t& t = warlock()->talents;
  attribute_base[ATTR_STRENGTH] = 314;
  attribute_base[ATTR_AGILITY] = 90;
  attribute_base[ATTR_STAMINA] = 328;
  attribute_base[ATTR_INTELLECT] = 150;
  attribute_base[ATTR_SPIRIT] = 209;
  attribute_multiplier_initial[ATTR_STAMINA] *= 1.0 + 0.03 * t.fel_stamina + 0.05 * t.fel_vitality;
  attribute_multiplier_initial[ATTR_INTELLECT] *=
    1.0 + 0.03 * t.fel_intellect + 0.05 * t.fel_vitality;
  attribute_multiplier[ATTR_STAMINA] = attribute_multiplier_initial[ATTR_STAMINA];
  attribute_multiplier[ATTR_INTELLECT] = attribute_multiplier_initial[ATTR_INTELLECT];
  initial_attack_power_per_strength = attack_power_per_strength = 2.0;
  initial_attack_crit_per_agility = attack_crit_per_agility =
    rating_t::interpolate(level, 1.0 / 1600, 1.0 / 2490, 1.0 / 5210);
  health_per_stamina = 10;
  mana_per_intellect = 10.8;
  mp5_per_intellect = 2.0 / 3;
  base_mp5 = -55;
}

// All six demons are built with every warlock, summoned or not: below the
// level of its ability's lowest rank a demon leaves the ability out of its
// default list instead of ending the run of a warlock that may never summon
// it.  A list the user gave is read as it is.
void warlock_pet_t::init_actions()
{
  if (ability && level < ability_level && action_list_str == default_actions)
  {
    std::vector<std::string> entries;
    util_t::string_split(entries, action_list_str, "/");
    action_list_str.clear();
    for (const std::string& entry : entries)
      if (entry != ability)
        action_list_str += (action_list_str.empty() ? "" : "/") + entry;
  }
  pet_t::init_actions();
}

void warlock_pet_t::reset()
{
  pet_t::reset();
  _buffs = {};
  _expirations = {};
}

// The swing chain stops until the next readiness starts it again.
void warlock_pet_t::interrupt()
{
  player_t::interrupt();
  if (melee)
    melee->cancel();
}

// Every readiness starts the auto attack when no swing is pending.
void warlock_pet_t::schedule_ready(double delta, bool waiting)
{
  if (melee && !melee->execute_event)
    melee->schedule_execute();
  player_t::schedule_ready(delta, waiting);
}

// Demonic Pact and Demonic Empathy listen to the demon's own crits, auto
// attack included.
void warlock_pet_t::register_callbacks()
{
  player_t::register_callbacks();
  const warlock_t::talents_t& t = warlock()->talents;
  const int crit = 1 << RESULT_CRIT;
  if (t.demonic_pact > 0)
  {
    action_callback_t* cb = new demonic_pact_callback_t(this);
    register_attack_result_callback(crit, cb);
    register_spell_result_callback(crit, cb);
  }
  if (t.demonic_empathy > 0)
  {
    action_callback_t* cb = new demonic_empathy_callback_t(this);
    register_attack_result_callback(crit, cb);
    register_spell_result_callback(crit, cb);
  }
}

void warlock_pet_t::summon()
{
  pet_t::summon();
  warlock()->active_pet = this;
  _buffs = {};
  _expirations = {};
}

// The dismissal cancels every pending event of the demon, and each of its
// timed effects (Demonic Pact, Demonic Empathy, Demonic Empowerment) ends
// with it and lets go of its slot; the warlock no longer has it out.
void warlock_pet_t::dismiss()
{
  pet_t::dismiss();
  warlock_t* p = warlock();
  if (p->active_pet == this)
    p->active_pet = nullptr;
}

// ---------------------------------------------------------------------------
// The six demons
// ---------------------------------------------------------------------------

const rank_t cleave_ranks[] = {
  { 76, 4, 124, 124, 0, 0.1 },
  { 68, 3, 78, 78, 0, 0.1 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t shadow_bite_ranks[] = {
  { 74, 5, 118, 118, 0, 0.03 },
  { 66, 4, 101, 101, 0, 0.03 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t fire_bolt_ranks[] = {
  { 78, 9, 203, 227, 0, 180 },
  { 68, 8, 110, 124, 0, 145 },
  { 58, 7, 83, 93, 0, 115 },
  { 0, 0, 0, 0, 0, 0 },
};

const rank_t lash_of_pain_ranks[] = {
  { 80, 9, 237, 237, 0, 250 }, { 74, 8, 193, 193, 0, 220 }, { 68, 7, 123, 123, 0, 190 },
  { 60, 6, 99, 99, 0, 160 },   { 0, 0, 0, 0, 0, 0 },
};

// The demons that fight with a weapon: a beast's 412.5 damage every 2 s.
void arm_demon(warlock_pet_t* pet)
{
  pet->main_hand_weapon = weapon_t(WEAPON_BEAST, 412.5, 2.0);
  pet->main_hand_weapon.slot = SLOT_MAIN_HAND;
}

// The felguard's attack power grows with Demonic Frenzy (one stack per
// damaging swing, ten at most) and its glyph.
double frenzied(const warlock_pet_t* pet, double attack_power)
{
  const warlock_t* p = pet->warlock();
  attack_power *= 1.0 + pet->_buffs.demonic_frenzy * (0.05 + 0.01 * p->talents.demonic_brutality);
  if (p->glyphs.felguard)
    attack_power *= 1.2;
  return attack_power;
}

struct felguard_pet_t : public warlock_pet_t
{
  // Swings 1.2 times as fast under Demonic Empowerment.
  struct melee_t : public warlock_pet_melee_t
  {
    explicit melee_t(felguard_pet_t* pet) : warlock_pet_melee_t(pet, "felguard_melee") {}

    double execute_time() const override
    {
      double t = warlock_pet_melee_t::execute_time();
      if (demon_of(this)->_buffs.demonic_empowerment)
        t *= 0.8333333333333334;
      return t;
    }

    void player_buff() override
    {
      warlock_pet_melee_t::player_buff();
      player_attack_power = frenzied(demon_of(this), player_attack_power);
    }

    void assess_damage(double amount, int dmg_type) override
    {
      warlock_pet_melee_t::assess_damage(amount, dmg_type);
      warlock_pet_t* pet = demon_of(this);
      if (pet->_buffs.demonic_frenzy <= 9)
        pet->_buffs.demonic_frenzy++;
    }
  };

  // Rank damage plus a swing of the weapon, every 6 s.
  struct cleave_t : public warlock_pet_attack_t
  {
    explicit cleave_t(felguard_pet_t* pet)
      : warlock_pet_attack_t("cleave", pet, RESOURCE_MANA, SCHOOL_PHYSICAL)
    {
      init_rank(cleave_ranks, 47994);
      weapon = &pet->main_hand_weapon;
      weapon_multiplier = 1;
      require_weapon();
      cooldown = 6;
    }

    void player_buff() override
    {
      warlock_pet_attack_t::player_buff();
      player_attack_power = frenzied(demon_of(this), player_attack_power);
    }
  };

  felguard_pet_t(sim_t* sim, player_t* owner)
    : warlock_pet_t(sim, owner, "felguard", DEMON_FELGUARD)
  {
    arm_demon(this);
    damage_multiplier = 1.05;
    action_list_str = default_actions = "cleave/wait";
    ability = "cleave";
    ability_level = lowest_rank_level(cleave_ranks);
  }

  void init_base() override
  {
    warlock_pet_t::init_base();
    resource_base[RESOURCE_HEALTH] = 1627;
    resource_base[RESOURCE_MANA] = 3331;
    base_attack_power = -20;
    melee = new melee_t(this);
  }

  static constexpr ability_row_t<felguard_pet_t> abilities[] = {
    { "cleave", make_plain_action<cleave_t, felguard_pet_t> },
  };

  action_t* create_action(const std::string& action_name, const std::string& options_str) override
  {
    if (action_t* a = create_ability(this, abilities, action_name, options_str))
      return a;
    return warlock_pet_t::create_action(action_name, options_str);
  }

  void list_names(name_list_t& names) override
  {
    list_keywords(names, abilities);
    warlock_pet_t::list_names(names);
  }
};

struct felhunter_pet_t : public warlock_pet_t
{
  // Rank damage only, 5% more per dot of the warlock's on the target.
  struct shadow_bite_t : public warlock_pet_attack_t
  {
    explicit shadow_bite_t(felhunter_pet_t* pet)
      : warlock_pet_attack_t("shadow_bite", pet, RESOURCE_MANA, SCHOOL_SHADOW)
    {
      init_rank(shadow_bite_ranks, 54053);
      cooldown = 6;
    }

    void player_buff() override
    {
      warlock_pet_attack_t::player_buff();
      const warlock_t* p = demon_of(this)->warlock();
      player_multiplier *= 1.0 + 0.05 * p->active_dots;
      if (p->glyphs.felhunter)
        player_crit += 0.06;
    }
  };

  felhunter_pet_t(sim_t* sim, player_t* owner)
    : warlock_pet_t(sim, owner, "felhunter", DEMON_FELHUNTER)
  {
    arm_demon(this);
    damage_multiplier = 0.8;
    action_list_str = default_actions = "shadow_bite/wait";
    ability = "shadow_bite";
    ability_level = lowest_rank_level(shadow_bite_ranks);
  }

  void init_base() override
  {
    warlock_pet_t::init_base();
    resource_base[RESOURCE_HEALTH] = 1468;
    resource_base[RESOURCE_MANA] = 1559;
    base_attack_power = -20;
    melee = new warlock_pet_melee_t(this, "felhunter_melee");
  }

  static constexpr ability_row_t<felhunter_pet_t> abilities[] = {
    { "shadow_bite", make_plain_action<shadow_bite_t, felhunter_pet_t> },
  };

  action_t* create_action(const std::string& action_name, const std::string& options_str) override
  {
    if (action_t* a = create_ability(this, abilities, action_name, options_str))
      return a;
    return warlock_pet_t::create_action(action_name, options_str);
  }

  void list_names(name_list_t& names) override
  {
    list_keywords(names, abilities);
    warlock_pet_t::list_names(names);
  }
};

struct imp_pet_t : public warlock_pet_t
{
  // A critical fire bolt brings the warlock Empowered Imp.
  struct fire_bolt_t : public warlock_pet_spell_t
  {
    explicit fire_bolt_t(imp_pet_t* pet)
      : warlock_pet_spell_t("fire_bolt", pet, RESOURCE_MANA, SCHOOL_FIRE)
    {
      const warlock_t* p = pet->warlock();
      const warlock_t::talents_t& t = p->talents;
      init_rank(fire_bolt_ranks, 47964);
      may_crit = true;
      base_dd_min *= 1.0 + 0.1 * t.improved_imp;
      base_dd_max *= 1.0 + 0.1 * t.improved_imp;
      direct_power_mod = 5.0 / 7;
      base_execute_time = std::max(0.0, 2.5 - 0.25 * (t.demonic_power + t.improved_fire_bolt));
      base_multiplier *= 1.0 + 0.05 * t.empowered_imp + 0.2 * p->glyphs.imp;
    }

    void player_buff() override
    {
      warlock_pet_spell_t::player_buff();
      if (demon_of(this)->_buffs.demonic_empowerment)
        player_crit += 0.2;
    }

    void execute() override
    {
      warlock_pet_spell_t::execute();
      if (result == RESULT_CRIT)
        demon_of(this)->warlock()->_pbuffs.empowered_imp->trigger(1);
    }
  };

  imp_pet_t(sim_t* sim, player_t* owner) : warlock_pet_t(sim, owner, "imp", DEMON_IMP)
  {
    action_list_str = default_actions = "fire_bolt";
    ability = "fire_bolt";
    ability_level = lowest_rank_level(fire_bolt_ranks);
  }

  // A caster's attributes instead of the common ones.
  void init_base() override
  {
    warlock_pet_t::init_base();
    attribute_base[ATTR_STRENGTH] = 297;
    attribute_base[ATTR_AGILITY] = 79;
    attribute_base[ATTR_STAMINA] = 118;
    attribute_base[ATTR_INTELLECT] = 369;
    attribute_base[ATTR_SPIRIT] = 367;
    resource_base[RESOURCE_HEALTH] = 4011;
    resource_base[RESOURCE_MANA] = 1175;
    base_attack_power = 0;
    mana_per_intellect = 4.8;
    health_per_stamina = 2.0;
    mp5_per_intellect = 5.0 / 6;
    base_mp5 = -257;
  }

  static constexpr ability_row_t<imp_pet_t> abilities[] = {
    { "fire_bolt", make_plain_action<fire_bolt_t, imp_pet_t> },
  };

  action_t* create_action(const std::string& action_name, const std::string& options_str) override
  {
    if (action_t* a = create_ability(this, abilities, action_name, options_str))
      return a;
    return warlock_pet_t::create_action(action_name, options_str);
  }

  void list_names(name_list_t& names) override
  {
    list_keywords(names, abilities);
    warlock_pet_t::list_names(names);
  }
};

struct succubus_pet_t : public warlock_pet_t
{
  struct lash_of_pain_t : public warlock_pet_spell_t
  {
    explicit lash_of_pain_t(succubus_pet_t* pet)
      : warlock_pet_spell_t("lash_of_pain", pet, RESOURCE_MANA, SCHOOL_SHADOW)
    {
      const warlock_t::talents_t& t = pet->warlock()->talents;
      init_rank(lash_of_pain_ranks);
      may_crit = true;
      direct_power_mod = 3.0 / 7;
      cooldown = std::max(0.0, 12 - 3.0 * (t.improved_lash_of_pain + t.demonic_power));
    }
  };

  succubus_pet_t(sim_t* sim, player_t* owner)
    : warlock_pet_t(sim, owner, "succubus", DEMON_SUCCUBUS)
  {
    arm_demon(this);
    damage_multiplier = 1.05;
    action_list_str = default_actions = "lash_of_pain/wait";
    ability = "lash_of_pain";
    ability_level = lowest_rank_level(lash_of_pain_ranks);
  }

  void init_base() override
  {
    warlock_pet_t::init_base();
    resource_base[RESOURCE_HEALTH] = 1468;
    resource_base[RESOURCE_MANA] = 1559;
    base_attack_power = -20;
    melee = new warlock_pet_melee_t(this, "succubus_melee");
  }

  static constexpr ability_row_t<succubus_pet_t> abilities[] = {
    { "lash_of_pain", make_plain_action<lash_of_pain_t, succubus_pet_t> },
  };

  action_t* create_action(const std::string& action_name, const std::string& options_str) override
  {
    if (action_t* a = create_ability(this, abilities, action_name, options_str))
      return a;
    return warlock_pet_t::create_action(action_name, options_str);
  }

  void list_names(name_list_t& names) override
  {
    list_keywords(names, abilities);
    warlock_pet_t::list_names(names);
  }
};

// No action list: it swings and pulses its immolation aura while it is out.
struct infernal_pet_t : public warlock_pet_t
{
  // Every 2.0 s from the summon, unhasted; the warlock's fire spell power in
  // place of the infernal's own.  Never crits.
  struct infernal_immolation_t : public warlock_pet_spell_t
  {
    explicit infernal_immolation_t(infernal_pet_t* pet)
      : warlock_pet_spell_t("immolation", pet, RESOURCE_NONE, SCHOOL_FIRE)
    {
      background = true;
      repeating = true;
      base_dd_min = base_dd_max = 40;
      direct_power_mod = 0.2;
    }

    double execute_time() const override { return 2.0; }

    void player_buff() override
    {
      warlock_pet_spell_t::player_buff();
      player_spell_power = demon_of(this)->warlock()->composite_spell_power(SCHOOL_FIRE);
    }
  };

  action_t* immolation = nullptr;

  infernal_pet_t(sim_t* sim, player_t* owner)
    : warlock_pet_t(sim, owner, "infernal", DEMON_INFERNAL)
  {
    arm_demon(this);
    damage_multiplier = 3.2;
  }

  void init_base() override
  {
    warlock_pet_t::init_base();
    attribute_base[ATTR_STRENGTH] = 331;
    attribute_base[ATTR_AGILITY] = 113;
    attribute_base[ATTR_STAMINA] = 361;
    attribute_base[ATTR_INTELLECT] = 65;
    attribute_base[ATTR_SPIRIT] = 109;
    resource_base[RESOURCE_HEALTH] = 20300;
    resource_base[RESOURCE_MANA] = 0;
    base_attack_power = -20;
    melee = new warlock_pet_melee_t(this, "infernal_melee");
    immolation = new infernal_immolation_t(this);
  }

  // The aura chain starts once, however often the infernal is readied.
  void schedule_ready(double delta, bool waiting) override
  {
    warlock_pet_t::schedule_ready(delta, waiting);
    if (immolation && !immolation->execute_event)
      immolation->schedule_execute();
  }

  // The infernal takes no hit from the warlock.
  double composite_attack_hit() const override { return 0; }
  double composite_spell_hit() const override { return 0; }
};

struct doomguard_pet_t : public warlock_pet_t
{
  doomguard_pet_t(sim_t* sim, player_t* owner)
    : warlock_pet_t(sim, owner, "doomguard", DEMON_DOOMGUARD)
  {
    arm_demon(this);
    damage_multiplier = 1.98;
  }

  void init_base() override
  {
    warlock_pet_t::init_base();
    resource_base[RESOURCE_HEALTH] = 18000;
    resource_base[RESOURCE_MANA] = 3000;
    base_attack_power = -20;
    melee = new warlock_pet_melee_t(this, "doomguard_melee");
  }

  // Only the pet's generic actions.
  action_t* create_action(const std::string& action_name, const std::string& options_str) override
  {
    return warlock_pet_t::create_action(action_name, options_str);
  }
};

// The demon of one of the six names, built for the warlock; null for any
// other name.
pet_t* build_demon(sim_t* sim, warlock_t* p, const std::string& pet_name)
{
  if (pet_name == "felguard")
    return new felguard_pet_t(sim, p);
  if (pet_name == "felhunter")
    return new felhunter_pet_t(sim, p);
  if (pet_name == "imp")
    return new imp_pet_t(sim, p);
  if (pet_name == "succubus")
    return new succubus_pet_t(sim, p);
  if (pet_name == "infernal")
    return new infernal_pet_t(sim, p);
  if (pet_name == "doomguard")
    return new doomguard_pet_t(sim, p);
  return nullptr;
}

// ---------------------------------------------------------------------------
// The action table
// ---------------------------------------------------------------------------

typedef action_row_t<warlock_t, warlock_t::talents_t> warlock_action_row_t;

// Compared in this order; the first match wins.  The talent actions test
// their talent in their own readiness, so only the Decimation wait names one.
const warlock_action_row_t warlock_actions[] = {
  { "chaos_bolt", nullptr, nullptr, make_action<chaos_bolt_t> },
  { "conflagrate", nullptr, nullptr, make_action<conflagrate_t> },
  { "corruption", nullptr, nullptr, make_action<corruption_t> },
  { "curse_of_agony", nullptr, nullptr, make_action<curse_of_agony_t> },
  { "curse_of_doom", nullptr, nullptr, make_action<curse_of_doom_t> },
  { "curse_of_elements", nullptr, nullptr, make_action<curse_of_elements_t> },
  { "dark_pact", nullptr, nullptr, make_action<dark_pact_t> },
  { "death_coil", nullptr, nullptr, make_action<death_coil_t> },
  { "demonic_empowerment", nullptr, nullptr, make_action<demonic_empowerment_t> },
  { "drain_life", nullptr, nullptr, make_action<drain_life_t> },
  { "drain_soul", nullptr, nullptr, make_action<drain_soul_t> },
  { "fel_armor", nullptr, nullptr, make_plain_action<fel_armor_t> },
  { "fire_stone", nullptr, nullptr, make_plain_action<fire_stone_t> },
  { "spell_stone", nullptr, nullptr, make_plain_action<spell_stone_t> },
  { "haunt", nullptr, nullptr, make_action<haunt_t> },
  { "immolate", nullptr, nullptr, make_action<immolate_t> },
  { "immolation", nullptr, nullptr, make_action<immolation_t> },
  { "shadowflame", nullptr, nullptr, make_action<shadowflame_t> },
  { "incinerate", nullptr, nullptr, make_action<incinerate_t> },
  { "inferno", nullptr, nullptr, make_action<inferno_t> },
  { "life_tap", nullptr, nullptr, make_action<life_tap_t> },
  { "metamorphosis", nullptr, nullptr, make_action<metamorphosis_t> },
  { "sacrifice_pet", nullptr, nullptr, make_plain_action<sacrifice_pet_t> },
  { "shadow_bolt", nullptr, nullptr, make_action<shadow_bolt_t> },
  { "shadow_burn", nullptr, nullptr, make_action<shadow_burn_t> },
  { "shadowfury", nullptr, nullptr, make_action<shadowfury_t> },
  { "searing_pain", nullptr, nullptr, make_action<searing_pain_t> },
  { "soul_fire", nullptr, nullptr, make_action<soul_fire_t> },
  { "summon_pet", nullptr, nullptr, make_action<summon_pet_t> },
  { "unstable_affliction", nullptr, nullptr, make_action<unstable_affliction_t> },
  { "wait_for_decimation", &T::decimation, "decimation", make_action<wait_for_decimation_t> },
};
static_assert(sizeof warlock_actions / sizeof warlock_actions[0] == 31, "31 warlock actions");
}  // namespace

// The names for the reference: the class's action and glyph tables, its pets.
void warlock_t::list_names(name_list_t& names)
{
  list_action_rows(names, talents, warlock_actions);
  list_glyph_rows(names, glyph_names);
  player_t::list_names(names);
}

// The warlock's own actions by keyword, then the player's generic actions
// and the consumables.  A talent action without its talent is built and is
// never ready; only waiting for Decimation without the talent ends the run,
// before anything is built.
action_t* warlock_t::create_action(const std::string& action_name, const std::string& options_str)
{
  if (const warlock_action_row_t* row =
        find_action_row(this, talents, warlock_actions, action_name))
    return row->create(this, options_str);
  return player_t::create_action(action_name, options_str);
}

// The warlock's demon of that short name, one of the six built with the
// warlock; null for any other name.
pet_t* warlock_t::create_pet(const std::string& pet_name)
{
  return find_pet(pet_name);
}

// Builds a warlock and, right after it, its six demons: felguard, felhunter,
// imp, succubus, infernal and doomguard.
player_t* player_t::create_warlock(sim_t* sim, const std::string& name)
{
  warlock_t* p = new warlock_t(sim, name);
  for (const option_name_t& demon : demon_names)
    build_demon(sim, p, demon.name);
  return p;
}

// The player as its warlock; only code that knows it is one asks.
warlock_t* player_t::cast_warlock()
{
  assert(type == WARLOCK);
  return static_cast<warlock_t*>(this);
}
