// Unique gear: the known items' use and equip encodings, the meta-gem step
// of the player's initialisation, and the proc callbacks of item effects:
// stat procs (a stat for a while, in stacks) and discharge procs (a fixed
// strike once the stacks are full).
#include "quillbex.hpp"

namespace
{
// ---------------------------------------------------------------------------
// Known items
// ---------------------------------------------------------------------------

struct known_item_t
{
  const char* name;  // an item's normalised name
  const char* encoding;
};

const known_item_t known_uses[] = {
  { "energy_siphon", "408SP_20Dur_120Cd" },
  { "hyperspeed_accelerators", "340Haste_10Dur_60Cd" },
  { "living_flame", "505SP_20Dur_120Cd" },
  { "mark_of_norgannon", "491Haste_20Dur_120Cd" },
  { "platinum_disks_of_battle", "752AP_20Dur_120Cd" },
  { "platinum_disks_of_swiftness", "375Haste_20Dur_120Cd" },
  { "platinum_disks_of_sorcery", "440SP_20Dur_120Cd" },
  { "scale_of_fates", "432Haste_20Dur_120Cd" },
  { "spirit_world_glass", "336Spi_20Dur_120Cd" },
  { "wrathstone", "856AP_20Dur_120Cd" },
};

const known_item_t known_equips[] = {
  { "blood_of_the_old_god", "OnAttackCrit_1284AP_10%_10Dur_50Cd" },
  { "comets_trail", "OnAttackHit_612Haste_10%_10Dur_45Cd" },
  { "dark_matter", "OnAttackHit_612Crit_15%_10Dur_45Cd" },
  { "darkmoon_card_crusade", "OnSpellHit_8SP_10Stack_10Dur" },
  { "dying_curse", "OnSpellHit_765SP_15%_10Dur_45Cd" },
  { "elemental_focus_stone", "OnSpellHit_522Haste_10%_10Dur_45Cd" },
  { "embrace_of_the_spider", "OnSpellHit_505Haste_10%_10Dur_45Cd" },
  { "eye_of_magtheridon", "OnSpellMiss_170SP_10Dur" },
  { "eye_of_the_broodmother", "OnSpellHit_25SP_5Stack_10Dur" },
  { "flare_of_the_heavens", "OnSpellHit_850SP_10%_10Dur_45Cd" },
  { "forge_ember", "OnSpellHit_512SP_10%_10Dur_45Cd" },
  { "fury_of_the_five_flights", "OnAttackHit_16SP_20Stack_10Dur" },
  { "grim_toll", "OnAttackHit_612ArPen_15%_10Dur_45Cd" },
  { "illustration_of_the_dragon_soul", "OnSpellHit_20SP_10Stack_10Dur" },
  { "mark_of_defiance", "OnSpellHit_150Mana_15%_15Cd" },
  { "mirror_of_truth", "OnAttackCrit_1000SP_10%_10Dur_50Cd" },
  { "mjolnir_runestone", "OnAttackHit_665ArPen_15%_10Dur_45Cd" },
  { "pandoras_plea", "OnSpellHit_850SP_10%_10Dur_45Cd" },
  { "pyrite_infuser", "OnAttackCrit_1234AP_10%_10Dur_50Cd" },
  { "quagmirrans_eye", "OnSpellHit_320Haste_10%_6Dur_45Cd" },
  { "shiffars_nexus_horn", "OnSpellCrit_225SP_20%_10Dur_45Cd" },
  { "sextant_of_unstable_currents", "OnSpellCrit_190SP_20%_15Dur_45Cd" },
  { "sundial_of_the_exiled", "OnSpellHit_590SP_10%_10Dur_45Cd" },
  { "wrath_of_cenarius", "OnSpellHit_132SP_5%_10Dur" },
  { "bandits_insignia", "OnAttackHit_1880Arcane_15%_45Cd" },
  { "extract_of_necromantic_power", "OnTick_1050Shadow_10%_15Cd" },
  { "lightning_capacitor", "OnSpellCrit_750Nature_3Stack_2.5Cd" },
  { "timbals_crystal", "OnTick_380Shadow_10%_15Cd" },
  { "thunder_capacitor", "OnSpellCrit_1276Nature_3Stack_2.5Cd" },
};

template <size_t N>
bool find_encoding(const known_item_t (&table)[N], std::string& encoding, const std::string& name)
{
  for (const known_item_t& row : table)
  {
    if (name == row.name)
    {
      encoding = row.encoding;
      armory_t::format(encoding);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Registration by trigger
// ---------------------------------------------------------------------------

// Results of a spell or attack that landed: block, glance, crit and hit.
constexpr int LANDED_MASK =
  (1 << RESULT_BLOCK) | (1 << RESULT_GLANCE) | (1 << RESULT_CRIT) | (1 << RESULT_HIT);
constexpr int CRIT_MASK = 1 << RESULT_CRIT;
constexpr int MISS_MASK = 1 << RESULT_MISS;

enum trigger_list_type
{
  ON_DAMAGE,
  ON_TICK,
  ON_SPELL_RESULT,
  ON_ATTACK_RESULT
};

struct trigger_row_t
{
  const char* name;
  int list;
  int mask;  // results, for the two result lists
};

const trigger_row_t trigger_rows[] = {
  { "ondamage", ON_DAMAGE, 0 },
  { "ontick", ON_TICK, 0 },
  { "onspellhit", ON_SPELL_RESULT, LANDED_MASK },
  { "onspellcrit", ON_SPELL_RESULT, CRIT_MASK },
  { "onspellmiss", ON_SPELL_RESULT, MISS_MASK },
  { "onattackhit", ON_ATTACK_RESULT, LANDED_MASK },
  { "onattackcrit", ON_ATTACK_RESULT, CRIT_MASK },
  { "onattackmiss", ON_ATTACK_RESULT, MISS_MASK },
};

// The row of a trigger name; null for a name that is none.
const trigger_row_t* find_trigger(const std::string& trigger)
{
  for (const trigger_row_t& row : trigger_rows)
    if (trigger == row.name)
      return &row;
  return nullptr;
}

void register_by_trigger(player_t* p, const trigger_row_t& row, action_callback_t* cb)
{
  switch (row.list)
  {
  case ON_DAMAGE:
    p->register_tick_damage_callback(cb);
    p->register_direct_damage_callback(cb);
    break;
  case ON_TICK:
    p->register_tick_callback(cb);
    break;
  case ON_SPELL_RESULT:
    p->register_spell_result_callback(row.mask, cb);
    break;
  default:
    p->register_attack_result_callback(row.mask, cb);
    break;
  }
}

// ---------------------------------------------------------------------------
// Stat procs
// ---------------------------------------------------------------------------

struct stat_proc_callback_t : public action_callback_t
{
  // Takes every stack off at once; the event is named with the proc's own name.
  static void expire(expiration_t& e)
  {
    stat_proc_callback_t* cb = static_cast<stat_proc_callback_t*>(e.source);
    e.player->aura_loss(cb->name.c_str());
    e.player->stat_loss(cb->stat, cb->stacks * cb->amount);
    cb->stacks = 0;
  }

  std::string name;
  int stat;
  int stacks = 0;
  int max_stacks;
  double amount;
  double proc_chance;  // 0: every trigger counts, unrolled and uncounted
  double duration;     // 0: the stacks stay for the rest of the fight
  double cooldown;
  double cooldown_ready = 0;
  event_t* expiration = nullptr;
  proc_t* proc = nullptr;
  rng_t* rng = nullptr;

  stat_proc_callback_t(player_t* p, const std::string& name, int stat, int max_stacks,
                       double amount, double proc_chance, double duration, double cooldown)
    : action_callback_t(p->sim, p), name(name), stat(stat),
      max_stacks(max_stacks > 0 ? max_stacks : 1), amount(amount), proc_chance(proc_chance),
      duration(duration), cooldown(cooldown)
  {
    if (proc_chance != 0)
    {
      proc = p->get_proc(name);
      rng = p->get_rng(name, RNG_KIND_DISTRIBUTED);
    }
  }

  void reset() override
  {
    stacks = 0;
    cooldown_ready = 0;
    expiration = nullptr;
  }

  void trigger(action_t*) override
  {
    if (cooldown != 0 && cooldown_ready > sim->current_time)
      return;
    if (proc_chance != 0)
    {
      if (!rng->roll(proc_chance))
        return;
      proc->occur();
    }
    if (cooldown != 0)
      cooldown_ready = sim->current_time + cooldown;

    if (stacks < max_stacks)
    {
      stacks++;
      listener->aura_gain(name.c_str());
      listener->stat_gain(stat, amount);
    }

    if (duration != 0 && !expiration_t::refresh(expiration, duration))
      new (sim) expiration_t(sim, listener, name.c_str(), duration, expire, &expiration, 0, this);
  }
};

// ---------------------------------------------------------------------------
// Discharge procs
// ---------------------------------------------------------------------------

// The fixed strike of a discharge proc, booked under the proc's name.
struct discharge_spell_t : public spell_t
{
  discharge_spell_t(const std::string& name, player_t* p, int school, double amount)
    : spell_t(name, p, RESOURCE_NONE, school, TREE_NONE)
  {
    background = true;
    may_crit = true;
    trigger_gcd = 0;
    base_dd_min = base_dd_max = amount;
    base_spell_power_multiplier = 0;
    reset();
  }
};

struct discharge_proc_callback_t : public action_callback_t
{
  std::string name;
  int stacks = 0;
  int max_stacks;  // 0 and 1 both fire on every counted trigger
  double proc_chance;
  double cooldown;
  double cooldown_ready = 0;
  bool discharging = false;  // its own strike is running
  spell_t* spell;            // in the player's action list; the player deletes it
  proc_t* proc;
  rng_t* rng;

  discharge_proc_callback_t(player_t* p, const std::string& name, int school, int max_stacks,
                            double amount, double proc_chance, double cooldown)
    : action_callback_t(p->sim, p), name(name), max_stacks(max_stacks), proc_chance(proc_chance),
      cooldown(cooldown)
  {
    spell = new discharge_spell_t(name, p, school, amount);
    proc = p->get_proc(name);
    rng = p->get_rng(name, RNG_KIND_CYCLIC);
  }

  void reset() override
  {
    stacks = 0;
    cooldown_ready = 0;
    discharging = false;
  }

  void trigger(action_t*) override
  {
    // The strike runs the player's callbacks itself (its result, its
    // damage); taking its own would fire it again at the same instant for
    // ever.
    if (discharging)
      return;
    if (cooldown != 0 && cooldown_ready > sim->current_time)
      return;
    if (proc_chance != 0 && !rng->roll(proc_chance))
      return;

    if (stacks + 1 < max_stacks)
    {
      stacks++;
      listener->aura_gain(name.c_str());
      return;
    }

    stacks = 0;
    proc->occur();
    // before the strike, so that what the strike triggers already sees it
    if (cooldown != 0)
      cooldown_ready = sim->current_time + cooldown;
    discharging = true;
    spell->execute();
    discharging = false;
  }
};

// ---------------------------------------------------------------------------
// Building the procs
// ---------------------------------------------------------------------------

// Statistics a fight can change through stat_gain; weapon damage and speed
// are set once, at initialisation.
bool stat_changes_in_fight(int stat)
{
  return stat >= STAT_STRENGTH && stat <= STAT_ARMOR && stat != STAT_WEAPON_DPS &&
         stat != STAT_WEAPON_SPEED;
}

// The proc of one item's equip record, registered where its trigger says;
// nothing without a stat or school or without a known trigger.
void register_equip_proc(player_t* p, const item_t& item)
{
  const item_t::equip_t& e = item.equip;
  if (e.stat == STAT_NONE && e.school == SCHOOL_NONE)
    return;
  const trigger_row_t* row = find_trigger(e.trigger_str);
  if (!row)
    return;

  action_callback_t* cb;
  if (e.stat != STAT_NONE)
  {
    if (!stat_changes_in_fight(e.stat))
      quit_run("quillbex: Player %s has item %s whose 'equip=' effect names statistic '%s', "
               "which a fight cannot change.\n",
               p->name(), item.name(), util_t::stat_type_string(e.stat));
    cb = new stat_proc_callback_t(p, item.name(), e.stat, e.max_stacks, e.amount, e.proc_chance,
                                  e.duration, e.cooldown);
  }
  else
  {
    cb = new discharge_proc_callback_t(p, item.name(), e.school, e.max_stacks, e.amount,
                                       e.proc_chance, e.cooldown);
  }
  register_by_trigger(p, *row, cb);
}

// Darkmoon Card: Greatness raises whichever of these the player has most of.
constexpr int greatness_stats[] = { STAT_STRENGTH, STAT_AGILITY, STAT_INTELLECT, STAT_SPIRIT };

int greatness_stat(const player_t* p)
{
  int best = greatness_stats[0];
  for (int stat : greatness_stats)
    if (p->attribute_initial[stat - STAT_STRENGTH + ATTR_STRENGTH] >
        p->attribute_initial[best - STAT_STRENGTH + ATTR_STRENGTH])
      best = stat;
  return best;
}
}  // namespace

// The known use encoding of an item name, normalised; false for other names.
bool unique_gear_t::get_use_encoding(std::string& encoding, const std::string& name)
{
  return find_encoding(known_uses, encoding, name);
}

// The known equip encoding of an item name, normalised; false for other names.
bool unique_gear_t::get_equip_encoding(std::string& encoding, const std::string& name)
{
  return find_encoding(known_equips, encoding, name);
}

// For a raid member, a "meta_gem" option naming a meta gem ("unknown"
// included, which clears it) replaces the one the items' gems set; any
// other text is refused, since it would change nothing.  Then an ember
// skyflare raises the intellect multiplier by 2 percent.  Pets keep what
// they have.
void unique_gear_t::init(player_t* p)
{
  if (p->is_pet())
    return;
  if (!p->meta_gem_str.empty())
  {
    int gem = META_GEM_NONE;
    while (gem < META_GEM_MAX && p->meta_gem_str != util_t::meta_gem_type_string(gem))
      gem++;
    if (gem == META_GEM_MAX)
    {
      std::string gems =
        util_t::name_list(util_t::meta_gem_type_string, META_GEM_NONE, META_GEM_MAX - 1);
      quit_run("quillbex: Player %s has meta_gem=%s; meta_gem takes %s.\n", p->name(),
               p->meta_gem_str.c_str(), gems.c_str());
    }
    p->meta_gem = gem;
  }
  if (p->meta_gem == META_EMBER_SKYFLARE)
    p->attribute_multiplier_initial[ATTR_INTELLECT] *= 1.02;
}

// For a raid member: every item's equip proc in item order, then the
// effects built here: the lightweave cloak enchant, Darkmoon Card:
// Greatness, the mystical skyfire meta gem and two-piece spellstrike.
void unique_gear_t::register_callbacks(player_t* p)
{
  if (p->is_pet())
    return;

  for (const item_t& item : p->items)
    register_equip_proc(p, item);

  const item_t* back = p->slot_item(SLOT_BACK);
  if (back && back->enchant == ENCHANT_LIGHTWEAVE)
    p->register_spell_result_callback(
      LANDED_MASK,
      new stat_proc_callback_t(p, "lightweave_embroidery", STAT_SPELL_POWER, 1, 250, 0.5, 15, 45));

  if (item_t* greatness = p->find_item("darkmoon_card_greatness"))
  {
    greatness->unique = 1;
    action_callback_t* cb =
      new stat_proc_callback_t(p, "darkmoon_greatness", greatness_stat(p), 1, 300, 0.35, 15, 45);
    p->register_tick_damage_callback(cb);
    p->register_direct_damage_callback(cb);
  }

  if (p->meta_gem == META_MYSTICAL_SKYFIRE)
    p->register_spell_result_callback(
      LANDED_MASK,
      new stat_proc_callback_t(p, "mystical_skyfire", STAT_HASTE_RATING, 1, 320, 0.15, 4, 45));

  if (p->set_bonus.spellstrike())
    p->register_spell_result_callback(
      LANDED_MASK,
      new stat_proc_callback_t(p, "spellstrike", STAT_SPELL_POWER, 1, 92, 0.05, 10, 0));
}
