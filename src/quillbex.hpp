// Quillbex: a discrete-event combat simulator for raid encounters.
//
// This header declares the shared types: the simulation, its event wheel and
// pooled events, option tables, random streams, the target, the traces, and
// the player and action bases that class modules derive from.  Each area's
// behaviour lives in its own qb_<area>.cpp.
#pragma once

#include <cassert>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct action_t;
struct alias_t;
struct event_t;
struct option_t;
struct pet_t;
struct player_t;
struct raid_event_t;
struct rng_t;
struct scaling_t;
struct sim_t;
struct target_t;
struct uptime_t;

// ---------------------------------------------------------------------------
// Shared enumerations.  The codes are fixed: fields and option texts hold them.
// ---------------------------------------------------------------------------

enum result_type { RESULT_NONE = 0, RESULT_MISS, RESULT_RESIST, RESULT_DODGE, RESULT_PARRY,
                   RESULT_BLOCK, RESULT_GLANCE, RESULT_CRIT, RESULT_HIT, RESULT_MAX };

enum resource_type { RESOURCE_NONE = 0, RESOURCE_HEALTH, RESOURCE_MANA, RESOURCE_RAGE,
                     RESOURCE_ENERGY, RESOURCE_FOCUS, RESOURCE_RUNIC, RESOURCE_MAX };

enum school_type { SCHOOL_NONE = 0, SCHOOL_ARCANE, SCHOOL_BLEED, SCHOOL_CHAOS, SCHOOL_FIRE,
                   SCHOOL_FROST, SCHOOL_FROSTFIRE, SCHOOL_HOLY, SCHOOL_NATURE, SCHOOL_PHYSICAL,
                   SCHOOL_SHADOW, SCHOOL_MAX };

enum dmg_type { DMG_DIRECT = 0, DMG_OVER_TIME = 1 };

enum player_type { PLAYER_NONE = 0, DEATH_KNIGHT, DRUID, HUNTER, MAGE, PALADIN, PRIEST, ROGUE,
                   SHAMAN, WARLOCK, WARRIOR, PLAYER_PET, PLAYER_GUARDIAN, PLAYER_MAX };

enum race_type { RACE_NONE = 0, RACE_BEAST, RACE_DRAGONKIN, RACE_GIANT, RACE_HUMANOID,
                 RACE_NIGHT_ELF, RACE_HUMAN, RACE_GNOME, RACE_DWARF, RACE_DRAENEI, RACE_ORC,
                 RACE_TROLL, RACE_UNDEAD, RACE_BLOOD_ELF, RACE_TAUREN, RACE_MAX };

enum profession_type { PROF_NONE = 0, PROF_ALCHEMY, PROF_MINING, PROF_HERBALISM,
                       PROF_LEATHERWORKING, PROF_ENGINEERING, PROF_BLACKSMITHING,
                       PROF_INSCRIPTION, PROF_SKINNING, PROF_TAILORING, PROF_JEWELCRAFTING,
                       PROF_ENCHANTING, PROFESSION_MAX };

enum attribute_type { ATTRIBUTE_NONE = 0, ATTR_STRENGTH, ATTR_AGILITY, ATTR_STAMINA,
                      ATTR_INTELLECT, ATTR_SPIRIT, ATTRIBUTE_MAX };

enum stat_type { STAT_NONE = 0, STAT_STRENGTH, STAT_AGILITY, STAT_STAMINA, STAT_INTELLECT,
                 STAT_SPIRIT, STAT_HEALTH, STAT_MANA, STAT_RAGE, STAT_ENERGY, STAT_FOCUS,
                 STAT_RUNIC, STAT_SPELL_POWER, STAT_SPELL_PENETRATION, STAT_MP5,
                 STAT_ATTACK_POWER, STAT_EXPERTISE_RATING, STAT_ARMOR_PENETRATION_RATING,
                 STAT_HIT_RATING, STAT_CRIT_RATING, STAT_HASTE_RATING, STAT_WEAPON_DPS,
                 STAT_WEAPON_SPEED, STAT_ARMOR, STAT_ALL, STAT_MAX };

enum slot_type { SLOT_NONE = -1, SLOT_HEAD = 0, SLOT_NECK, SLOT_SHOULDERS, SLOT_SHIRT,
                 SLOT_CHEST, SLOT_WAIST, SLOT_LEGS, SLOT_FEET, SLOT_WRISTS, SLOT_HANDS,
                 SLOT_FINGER_1, SLOT_FINGER_2, SLOT_TRINKET_1, SLOT_TRINKET_2, SLOT_BACK,
                 SLOT_MAIN_HAND, SLOT_OFF_HAND, SLOT_RANGED, SLOT_TABARD, SLOT_MAX };

enum talent_tree_type { TREE_NONE = 0, TREE_BLOOD, TREE_UNHOLY, TREE_BALANCE, TREE_FERAL,
                        TREE_RESTORATION, TREE_BEAST_MASTERY, TREE_MARKSMANSHIP, TREE_SURVIVAL,
                        TREE_ARCANE, TREE_FIRE, TREE_FROST, TREE_PALADIN_PRIMARY,
                        TREE_DISCIPLINE, TREE_HOLY, TREE_SHADOW, TREE_ASSASSINATION,
                        TREE_COMBAT, TREE_SUBTLETY, TREE_ELEMENTAL, TREE_ENHANCEMENT,
                        TREE_AFFLICTION, TREE_DEMONOLOGY, TREE_DESTRUCTION, TREE_ARMS,
                        TREE_PROTECTION, TREE_FURY, TALENT_TREE_MAX };

enum weapon_type { WEAPON_NONE = 0, WEAPON_DAGGER, WEAPON_SMALL, WEAPON_BEAST, WEAPON_SWORD,
                   WEAPON_MACE, WEAPON_AXE, WEAPON_FIST, WEAPON_1H, WEAPON_BEAST_2H,
                   WEAPON_SWORD_2H, WEAPON_MACE_2H, WEAPON_AXE_2H, WEAPON_STAFF,
                   WEAPON_POLEARM, WEAPON_2H, WEAPON_BOW, WEAPON_CROSSBOW, WEAPON_GUN,
                   WEAPON_WAND, WEAPON_THROWN, WEAPON_RANGED, WEAPON_MAX };

enum enchant_type { ENCHANT_NONE = 0, ENCHANT_BERSERKING, ENCHANT_MONGOOSE,
                    ENCHANT_EXECUTIONER, ENCHANT_DEATHFROST, ENCHANT_SCOPE,
                    ENCHANT_LIGHTWEAVE, ENCHANT_SPELLSURGE, ENCHANT_MAX };

enum weapon_buff_type { WEAPON_BUFF_NONE = 0, ANESTHETIC_POISON, DEADLY_POISON, FIRE_STONE,
                        FLAMETONGUE, INSTANT_POISON, SHARPENING_STONE, SPELL_STONE, WINDFURY,
                        WIZARD_OIL, WOUND_POISON, WEAPON_BUFF_MAX };

enum flask_type { FLASK_NONE = 0, FLASK_BLINDING_LIGHT, FLASK_DISTILLED_WISDOM,
                  FLASK_ENDLESS_RAGE, FLASK_FROST_WYRM, FLASK_MIGHTY_RESTORATION,
                  FLASK_PURE_DEATH, FLASK_RELENTLESS_ASSAULT, FLASK_SUPREME_POWER, FLASK_MAX };

enum food_type { FOOD_NONE = 0, FOOD_TENDER_SHOVELTUSK_STEAK, FOOD_SMOKED_SALMON,
                 FOOD_SNAPPER_EXTREME, FOOD_POACHED_BLUEFISH, FOOD_BLACKENED_BASILISK,
                 FOOD_GOLDEN_FISHSTICKS, FOOD_CRUNCHY_SERPENT, FOOD_BLACKENED_DRAGONFIN,
                 FOOD_DRAGONFIN_FILET, FOOD_HEARTY_RHINO, FOOD_GREAT_FEAST, FOOD_FISH_FEAST,
                 FOOD_MAX };

enum meta_gem_type { META_GEM_NONE = 0, META_AUSTERE_EARTHSIEGE, META_CHAOTIC_SKYFIRE,
                     META_CHAOTIC_SKYFLARE, META_EMBER_SKYFLARE, META_RELENTLESS_EARTHSIEGE,
                     META_RELENTLESS_EARTHSTORM, META_MYSTICAL_SKYFIRE, META_GEM_MAX };

// ---------------------------------------------------------------------------
// Stopping the run.  A user error that ends the run prints its message, then
// unwinds to sim_t::main (or to the worker thread's entry) by throwing
// run_stop_t; nothing on the fight's hot path throws.
// ---------------------------------------------------------------------------

struct run_stop_t
{
  int status;
};

// Writes the formatted message to standard output and ends the run with exit
// status 1.  Outside text is only ever an argument, never the format.
[[noreturn]] void quit_run(const char* format, ...)
#if defined(__GNUC__)
  __attribute__((format(printf, 1, 2)))
#endif
  ;

// printf into a std::string; never overruns, whatever the arguments' length.
std::string string_printf(const char* format, ...)
#if defined(__GNUC__)
  __attribute__((format(printf, 1, 2)))
#endif
  ;
std::string string_vprintf(const char* format, va_list args);

// ---------------------------------------------------------------------------
// Utilities and enumeration names
// ---------------------------------------------------------------------------

struct util_t
{
  static const char* result_type_string(int type);
  static const char* resource_type_string(int type);
  static const char* school_type_string(int type);
  static const char* dmg_type_string(int type);
  static const char* player_type_string(int type);
  static const char* race_type_string(int type);
  static const char* profession_type_string(int type);
  static const char* attribute_type_string(int type);
  static const char* stat_type_string(int type);
  static const char* stat_type_abbrev(int type);
  static const char* slot_type_string(int type);
  static const char* talent_tree_string(int tree);
  static const char* weapon_type_string(int type);
  static const char* enchant_type_string(int type);
  static const char* weapon_buff_type_string(int type);
  static const char* flask_type_string(int type);
  static const char* food_type_string(int type);
  static const char* meta_gem_type_string(int type);

  // Talent pickers: the rank used is min(num, max); num >= 0 and max > 0.
  static double talent_rank(int num, int max, double increment);
  static int talent_rank(int num, int max, int increment);
  static double talent_rank(int num, int max, double first, double second, ...);
  static int talent_rank(int num, int max, int first, int second, ...);
  // Ability pickers: (value, min_level) pairs, highest level first, ending
  // with a pair whose min_level every level reaches (0).
  static double ability_rank(int level, double value, int min_level, ...);
  static int ability_rank(int level, int value, int min_level, ...);

  // A heap copy that the caller owns and releases with free().
  static char* dup(const char* text);
  // Processor time used so far, in milliseconds.
  static int64_t milliseconds();

  // Appends the non-empty pieces of text between any of the delimiters.
  static int string_split(std::vector<std::string>& results, const std::string& text,
                          const char* delimiters);
  // Splits text and stores piece k through the k-th address by the k-th
  // letter of format ("i" int*, "f"/"d" double*, "S" std::string*, and "s" a
  // char buffer passed as two arguments, char* and its size_t size, filled
  // with at most size - 1 characters).  Stores nothing when the counts differ.
  static int string_split(const std::string& text, const char* delimiters, const char* format,
                          ...);
};

bool str_to_float(const std::string& text, double& value);
void replace_char(std::string& text, char from, char to);
void replace_str(std::string& text, const std::string& from, const std::string& to);
std::string tolower(const std::string& text);
std::string trim(const std::string& text);
bool my_isdigit(char c);
std::string proper_option_name(const std::string& text);

// Locale-independent number parsing ("." is the decimal mark everywhere);
// same results as atoi/atof for well-formed text.
int parse_int(const std::string& text);
double parse_real(const std::string& text);

// ---------------------------------------------------------------------------
// Option tables
// ---------------------------------------------------------------------------

enum option_kind { OPTION_NONE = 0, OPTION_STRING, OPTION_APPEND, OPTION_COPY, OPTION_SWITCH,
                   OPTION_INT, OPTION_REAL, OPTION_LIST, OPTION_HANDLER, OPTION_DEPRECATED,
                   OPTION_END };

typedef bool (*option_handler_t)(sim_t* sim, const std::string& key, const std::string& value);

// One row of an option table.  Arrays of rows end with a row whose name is
// null; vectors hold only named rows.  `address` is where the value goes, the
// handler to call, or a deprecated option's replacement key.
struct option_t
{
  const char* name;
  int type;
  void* address;

  bool parse(sim_t* sim, const std::string& key, const std::string& value) const;
  void print(FILE* file) const;
  void save(FILE* file) const;

  static bool parse(sim_t* sim, std::vector<option_t>& options, const std::string& key,
                    const std::string& value);
  static bool parse(sim_t* sim, const char* context, std::vector<option_t>& options,
                    const std::string& text);
  static bool parse(sim_t* sim, const char* context, const option_t* options,
                    const std::string& text);
  static void copy(std::vector<option_t>& options, const option_t* array);
  static bool parse_line(sim_t* sim, char* line);
  static bool parse_token(sim_t* sim, const std::string& token);
  static bool parse_file(sim_t* sim, FILE* file);
};

// Handlers of the simulation table.
bool parse_active(sim_t* sim, const std::string& key, const std::string& value);
bool parse_patch(sim_t* sim, const std::string& key, const std::string& value);
bool parse_optimal_raid(sim_t* sim, const std::string& key, const std::string& value);
bool parse_player(sim_t* sim, const std::string& key, const std::string& value);

// ---------------------------------------------------------------------------
// Random streams
// ---------------------------------------------------------------------------

// The classic 15-bit linear congruential generator, one per simulation, in
// place of the process-wide rand()/srand() so that simulations on different
// threads never share draws.
struct runtime_rng_t
{
  uint32_t x = 1;
  void srand(uint32_t seed) { x = seed; }
  int rand()
  {
    x = x * 214013u + 2531011u;
    return (int)((x >> 16) & 0x7fff);
  }
};

enum rng_kind { RNG_KIND_DEFAULT = 0, RNG_KIND_GLOBAL, RNG_KIND_DETERMINISTIC, RNG_KIND_CYCLIC,
                RNG_KIND_DISTRIBUTED, RNG_KIND_RUNTIME, RNG_KIND_SFMT, RNG_KIND_PHASE_SHIFT,
                RNG_KIND_DISTANCE_SIMPLE, RNG_KIND_DISTANCE_BANDS, RNG_KIND_PRE_FILL,
                RNG_KIND_MAX };

// A random stream.  The base class draws from its simulation's runtime
// generator.  Counters add up over every iteration and are never reset.
// A stream belongs to one simulation and is used by one thread at a time.
struct rng_t
{
  std::string name;
  runtime_rng_t* runtime;  // the owning simulation's runtime generator
  bool has_cached_gauss = false;
  double cached_gauss = 0;
  double roll_expected = 0, roll_actual = 0, roll_count = 0;
  double range_expected = 0, range_actual = 0, range_count = 0;
  double gauss_expected = 0, gauss_actual = 0, gauss_count = 0;
  bool average_range, average_gauss;
  rng_t* next = nullptr;

  rng_t(const std::string& name, runtime_rng_t* runtime, bool average_range, bool average_gauss);
  virtual ~rng_t() {}
  virtual int type() const { return RNG_KIND_RUNTIME; }
  virtual double real();
  virtual bool roll(double chance);
  virtual double range(double min, double max);
  virtual double gauss(double mean, double stddev);
  virtual void seed(uint32_t seed);
  virtual void report(FILE* file) const;

  // A new stream of the given kind (5 to 10); the caller owns it.
  static rng_t* create(sim_t* sim, const std::string& name, int kind);
};

// SIMD-oriented Fast Mersenne Twister, Mersenne exponent 1279, computed on
// 32-bit words.  Seeded from the runtime generator when built.
struct rng_sfmt_t : public rng_t
{
  static constexpr int N32 = 40;
  uint32_t state[N32];
  int position = N32;

  rng_sfmt_t(const std::string& name, runtime_rng_t* runtime, bool average_range,
             bool average_gauss);
  int type() const override { return RNG_KIND_SFMT; }
  double real() override;
  void seed(uint32_t seed) override;

  uint32_t next_u32();  // one raw 32-bit output, regenerating the block when used up
  void regenerate();
};

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

// A scheduled occurrence.  Every event is allocated from its simulation's
// pool (`new (sim) class_name(...)`) and posts itself from its constructor.
// The loop deletes it once it ran or was dropped; owners that keep a pointer
// to a pending event clear it when the event runs or is canceled.
struct event_t
{
  // Every event class must fit one pool block.
  static constexpr size_t SIZE = 128;

  event_t* next = nullptr;
  sim_t* sim;
  player_t* player;
  int id = 0;
  double time = 0;
  double reschedule_time = 0;
  int canceled = 0;
  const char* name;

  event_t(sim_t* sim, player_t* player = nullptr, const char* name = nullptr)
    : sim(sim), player(player), name(name)
  {
  }
  virtual void reschedule(double delta);
  virtual void execute();
  virtual ~event_t() {}

  static void* operator new(size_t size, sim_t* sim);
  static void* operator new(size_t size);
  static void operator delete(void* block);
  static void operator delete(void* block, sim_t* sim);
  static void deallocate(void* block);
};

struct player_ready_event_t : public event_t
{
  player_ready_event_t(sim_t* sim, player_t* player, double delay);
  void execute() override;
};

struct action_execute_event_t : public event_t
{
  action_t* action;
  action_execute_event_t(sim_t* sim, action_t* action, double delay);
  void execute() override;
};

struct action_tick_event_t : public event_t
{
  action_t* action;
  action_tick_event_t(sim_t* sim, action_t* action, double delay);
  void execute() override;
};

struct action_travel_event_t : public event_t
{
  action_t* action;
  int result;
  double damage;
  action_travel_event_t(sim_t* sim, action_t* action, double delay);
  void execute() override;
};

struct regen_event_t : public event_t
{
  explicit regen_event_t(sim_t* sim);
  void execute() override;
};

// ---------------------------------------------------------------------------
// Named up-time record (sampled states)
// ---------------------------------------------------------------------------

struct uptime_t
{
  std::string name;
  uint64_t up = 0, down = 0;
  uptime_t* next = nullptr;

  explicit uptime_t(const std::string& name) : name(name) {}
  virtual ~uptime_t() {}
  virtual void merge(const uptime_t& other)
  {
    up += other.up;
    down += other.down;
  }
  void update(bool is_up)
  {
    if (is_up)
      up++;
    else
      down++;
  }
  double percentage() const { return up == 0 ? 0 : 100.0 * up / (double)(up + down); }
};

// Finds the record of that name in an ascending-by-name list, or inserts a
// new one before the first record whose name sorts after it.
uptime_t* find_or_insert_uptime(uptime_t*& list, const std::string& name);

// ---------------------------------------------------------------------------
// Target
// ---------------------------------------------------------------------------

// The single enemy of every fight; built with its simulation and owned by it.
struct target_t
{
  sim_t* sim;
  std::string name = "Fluffy Pillow";
  std::string race_str;
  std::string id_str;
  int race = RACE_HUMANOID;
  int level = 83;
  int resistance[SCHOOL_MAX] = {};
  int initial_armor = -1;
  int armor = 0;
  int block = 0;
  int shield = 0;
  int vulnerable = 0;
  int invulnerable = 0;
  int casting = 0;
  double initial_health = 0;
  double current_health = 0;
  double total_dmg = 0;
  uptime_t* uptime_list = nullptr;

  struct debuff_t
  {
    int bleeding;
    int blood_frenzy;
    int crypt_fever;
    int curse_of_elements;
    double expose_armor;
    double faerie_fire;
    double frozen;
    double hemorrhage;
    int hemorrhage_charges;
    double hunters_mark;
    int improved_faerie_fire;
    int improved_scorch;
    int improved_shadow_bolt;
    int judgement_of_wisdom;
    int mangle;
    int master_poisoner;
    int misery;
    int misery_stack;
    int earth_and_moon;
    int poisoned;
    int savage_combat;
    int slow;
    int snare;
    double sunder_armor;
    int trauma;
    int thunder_clap;
    int totem_of_wrath;
    int winters_chill;
    int winters_grasp;
  } debuffs = {};

  struct expirations_t
  {
    event_t* curse_of_elements;
    event_t* expose_armor;
    event_t* faerie_fire;
    event_t* frozen;
    event_t* earth_and_moon;
    event_t* hemorrhage;
    event_t* hunters_mark;
    event_t* improved_faerie_fire;
    event_t* improved_scorch;
    event_t* improved_shadow_bolt;
    event_t* winters_chill;
    event_t* winters_grasp;
  } expirations = {};

  struct uptimes_t
  {
    uptime_t* blood_frenzy;
    uptime_t* improved_scorch;
    uptime_t* improved_shadow_bolt;
    uptime_t* invulnerable;
    uptime_t* mangle;
    uptime_t* master_poisoner;
    uptime_t* savage_combat;
    uptime_t* trauma;
    uptime_t* totem_of_wrath;
    uptime_t* vulnerable;
    uptime_t* winters_chill;
    uptime_t* winters_grasp;
  } uptimes = {};

  explicit target_t(sim_t* sim);
  ~target_t();
  target_t(const target_t&) = delete;
  target_t& operator=(const target_t&) = delete;

  void get_options(std::vector<option_t>& options);
  void init();
  void reset();
  void combat_begin();
  void combat_end();
  void assess_damage(double amount, int school, int dmg_type);
  void recalculate_health();
  double health_percentage() const;
  double time_to_die() const;
  double base_armor() const { return armor; }
  const char* id();
  uptime_t* get_uptime(const std::string& name);
};

// ---------------------------------------------------------------------------
// Debug trace and combat log
// ---------------------------------------------------------------------------

struct log_t
{
  // One trace line: the clock as "%-8.2f ", the text, a line end; flushed.
  static void output(sim_t* sim, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
  static void start_event(action_t* action);
  static void miss_event(action_t* action);
  static void damage_event(action_t* action, double amount, int dmg_type);
  static void resource_gain_event(player_t* player, int resource, double amount, double actual,
                                  struct gain_t* gain);
  static void aura_gain_event(player_t* player, const char* name, int id);
  static void aura_loss_event(player_t* player, const char* name, int id);
  static void summon_event(pet_t* pet);

  // Combat-log building blocks, shared by the writers above.
  static std::string time_stamp(double time);
  static int school_mask(int school);
  static const char* result_word(int result);
};

// The generated spell id of a name: 1000000 plus its place in the
// simulation's list of names, in order of first need.
int default_id(sim_t* sim, const std::string& name);

// ---------------------------------------------------------------------------
// Worker-thread support: thread start and wait, and recursive locks made on
// first use.  A lock handle is null until the lock is first entered.
// ---------------------------------------------------------------------------

struct thread_lock_t;
typedef thread_lock_t* mutex_handle_t;

struct thread_t
{
  static void init();
  static void launch(sim_t* sim);
  static void wait(sim_t* sim);
  static void mutex_init(mutex_handle_t& handle);
  static void mutex_lock(mutex_handle_t& handle);
  static void mutex_unlock(mutex_handle_t& handle);
};

// ---------------------------------------------------------------------------
// Scale factors and reports
// ---------------------------------------------------------------------------

struct scaling_t
{
  sim_t* sim;
  int scale_stat = STAT_NONE;  // the statistic this simulation scales; 0 in the first one
  double scale_value = 0;      // its delta
  int calculate_scale_factors = 0;
  int smooth_scale_factors = 1;
  int normalize_scale_factors = 0;
  int debug_scale_factors = 0;
  int center_scale_delta = 0;
  int scale_lag = 0;
  double scale_factor_noise = 0;
  double stats[STAT_MAX] = {};  // per-statistic deltas; 0 means the built-in delta

  explicit scaling_t(sim_t* sim) : sim(sim) {}
  void get_options(std::vector<option_t>& options);
  void analyze();
};

struct report_t
{
  static void print_suite(sim_t* sim);
  static void print_profiles(sim_t* sim);
  static void print_text(FILE* file, sim_t* sim);
};

// ---------------------------------------------------------------------------
// Profile import: the URL cache kept between runs and the character import
// ---------------------------------------------------------------------------

struct http_t
{
  static bool cache_load();
  static bool cache_save();
  static void cache_clear();
};

struct armory_t
{
  // Lower-cases letters, turns blanks into "_", keeps digits, "_", "." and
  // "%", drops everything else (ASCII only).
  static std::string& format(std::string& name);
  static bool clear_cache(sim_t* sim, const std::string& key, const std::string& value);
  static player_t* download_player(sim_t* sim, const std::string& region,
                                   const std::string& server, const std::string& name,
                                   bool active);
};

// ---------------------------------------------------------------------------
// Condition aliases and raid events (filled in by their own areas)
// ---------------------------------------------------------------------------

struct alias_t
{
  std::string alias_str;
  std::vector<std::pair<std::string, std::string>> alias_table;
  void init_parse(sim_t* sim);
};

struct raid_event_t
{
  sim_t* sim;
  std::string name_str;
  explicit raid_event_t(sim_t* sim, const char* name) : sim(sim), name_str(name) {}
  virtual ~raid_event_t() {}
  virtual void reset() {}
  virtual void schedule() {}
  static void init(sim_t* sim);
};

// ---------------------------------------------------------------------------
// Players
// ---------------------------------------------------------------------------

// One simulated actor: a raid member of one of the ten classes, or a pet.
// Built by its class factory and appended to the simulation's player list;
// the simulation owns and deletes every player, pets included.
struct player_t
{
  sim_t* sim;
  std::string name_str;
  std::string id_str;
  player_t* next = nullptr;
  int index = 0;
  int type = PLAYER_NONE;
  int level = 80;
  int party = 0;
  int member = 0;
  int sleeping = 0;
  int quiet = 0;
  int stunned = 0;
  int moving = 0;
  pet_t* pet_list = nullptr;
  double last_action_time = 0;
  double total_seconds = 0;
  event_t* readying = nullptr;
  action_t* executing = nullptr;
  action_t* channeling = nullptr;
  std::string save_str;
  std::vector<option_t> options;

  struct buffs_t
  {
    int bloodlust;
  } buffs = {};
  struct cooldowns_t
  {
    double bloodlust;
  } cooldowns = {};
  struct uptimes_t
  {
    uptime_t* moving;
    uptime_t* stunned;
  } uptimes = {};
  uptime_t* uptime_list = nullptr;

  player_t(sim_t* sim, int type, const std::string& name);
  virtual ~player_t();
  player_t(const player_t&) = delete;
  player_t& operator=(const player_t&) = delete;

  virtual const char* name() const { return name_str.c_str(); }
  virtual const char* id();
  virtual void init();
  virtual void reset();
  virtual void combat_begin();
  virtual void combat_end();
  virtual void schedule_ready(double delta = 0, bool waiting = false);
  virtual double available() const { return 0.1; }
  virtual action_t* execute_action();
  virtual void regen(double periodicity);
  virtual int primary_resource() const { return RESOURCE_NONE; }
  virtual void register_callbacks() {}
  virtual std::vector<option_t>& get_options();
  virtual bool save(FILE* file);
  virtual pet_t* find_pet(const std::string& name);
  virtual void aura_gain(const char* name, int id = 0);
  virtual void aura_loss(const char* name, int id = 0);

  bool is_pet() const { return type == PLAYER_PET || type == PLAYER_GUARDIAN; }
  pet_t* cast_pet();
  uptime_t* get_uptime(const std::string& name);

  // Builds the player or pet that a class keyword or "pet" names; null when
  // nothing can be built.
  static player_t* create(sim_t* sim, const std::string& type, const std::string& name);
};

struct pet_t : public player_t
{
  std::string full_name_str;  // owner's name, "_" and the pet's own name
  player_t* owner;
  pet_t* next_pet = nullptr;
  pet_t(sim_t* sim, player_t* owner, const std::string& name, bool guardian = false);
  const char* name() const override { return full_name_str.c_str(); }
};

// ---------------------------------------------------------------------------
// Named gains, weapons and the action base (the fields the engine reads)
// ---------------------------------------------------------------------------

struct gain_t
{
  std::string name;
  double actual = 0, overflow = 0;
  int id = 0;  // combat-log spell id; 0 derives one from the name
  gain_t* next = nullptr;
  explicit gain_t(const std::string& name) : name(name) {}
};

struct weapon_t
{
  int type = WEAPON_NONE;
  int school = SCHOOL_PHYSICAL;
  double damage = 0;
  double swing_time = 2.0;
  int slot = SLOT_NONE;
  int enchant = ENCHANT_NONE;
  weapon_t(int type = WEAPON_NONE, double damage = 0, double swing_time = 2.0,
           int school = SCHOOL_PHYSICAL)
    : type(type), school(school), damage(damage), swing_time(swing_time)
  {
  }
};

enum action_type { ACTION_OTHER = 0, ACTION_SPELL, ACTION_ATTACK, ACTION_SEQUENCE,
                   ACTION_GENERIC };

// The base of every ability, consumable, item use and proc spell.
struct action_t
{
  sim_t* sim;
  int type;
  std::string name_str;
  player_t* player;
  int id = 0;  // combat-log spell id; 0 derives one from the name
  int school = SCHOOL_NONE;
  int result = RESULT_NONE;
  int special = 0;
  weapon_t* weapon = nullptr;
  double direct_dmg = 0;
  double resisted_dmg = 0, blocked_dmg = 0;
  int current_tick = 0, num_ticks = 0;
  int ticking = 0, channeled = 0;
  int background = 0;
  event_t* execute_event = nullptr;
  event_t* tick_event = nullptr;
  action_t* next = nullptr;

  action_t(int type, const char* name, player_t* player, int school = SCHOOL_NONE);
  virtual ~action_t() {}
  virtual const char* name() const { return name_str.c_str(); }
  virtual void execute() {}
  virtual void tick() {}
  virtual void last_tick() {}
  virtual void schedule_tick() {}
  virtual void travel(int /*result*/, double /*damage*/) {}
};

// ---------------------------------------------------------------------------
// Simulation
// ---------------------------------------------------------------------------

// One complete simulation.  It owns everything it creates: players and pets,
// the target, events and their pool blocks, generators, raid events, the
// scaling record and worker children.  It is used by one thread at a time and
// shares no mutable object with another simulation.
struct sim_t
{
  // Command line and family
  int argc = 0;
  char** argv = nullptr;
  sim_t* parent;
  int thread_index;
  std::vector<sim_t*> children;
  void* thread_handle = nullptr;

  // Game version
  int64_t patch = 30103;
  bool patch_3_1_2 = false, patch_3_1_3 = false, patch_3_2_0 = false;
  bool after(int major, int minor, int micro) const
  {
    return patch >= (int64_t)major * 10000 + minor * 100 + micro;
  }

  // Owned objects and lists
  runtime_rng_t runtime_rng;
  rng_t* rng = nullptr;
  rng_t* deterministic_rng = nullptr;
  target_t* target;
  scaling_t* scaling;
  player_t* player_list = nullptr;
  player_t* active_player = nullptr;
  int num_players = 0;
  std::vector<raid_event_t*> raid_event_list;
  alias_t alias;
  std::vector<option_t> options;

  // Event pool and wheel.  Events posted beyond the wheel's span wait on the
  // time-ordered overflow list until the clock brings them within reach.
  event_t* free_list = nullptr;
  int64_t event_blocks = 0;  // blocks requested from the system so far
  std::vector<event_t*> timing_wheel;
  int wheel_size = 0;
  int wheel_mask = 0;
  int timing_slice = 0;
  event_t* overflow_list = nullptr;
  int64_t wheel_events = 0;      // events in the slots (the rest are on the overflow list)
  double timing_granularity = 0;  // slots per second in effect
  double wheel_reach = 0;         // events due this far ahead or more wait on the overflow list

  // Clock and counters
  double current_time = 0;
  int current_iteration = 0;
  int id = 0;
  int64_t events_remaining = 0, max_events_remaining = 0;
  int64_t events_processed = 0, total_events_processed = 0;
  double total_seconds = 0;
  double elapsed_cpu_seconds = 0;
  int report_progress = 1;

  // Raid-wide state of one iteration
  struct auras_t
  {
    int improved_moonkin_aura, leader_of_the_pack, moonkin_aura, sanctified_retribution,
      swift_retribution, trueshot_aura;
  } auras = {};
  struct expirations_t
  {
    event_t* abominations_might;
    event_t* ferocious_inspiration;
    event_t* rampage;
    event_t* unleashed_rage;
  } expirations = {};
  std::vector<player_t*> replenishment_candidates;
  int smooth_scaling = 0;

  // Option values
  int iterations = 1000;
  double max_time = 300;
  int optimal_raid = 1;
  int threads = 0;
  double queue_lag = 0.075, queue_lag_range = 0;
  double gcd_lag = 0.15, gcd_lag_range = 0;
  double channel_lag = 0.25, channel_lag_range = 0;
  double reaction_time = 0.5;
  double travel_variance = 0;
  double regen_periodicity = 1.0;
  int save_profiles = 0, debug = 0, log = 0;
  std::string output_file_str, combat_log_str, html_file_str, wiki_file_str, xml_file_str;
  FILE* output_file = stdout;
  FILE* combat_log_file = nullptr;
  int smooth_rng = 0, deterministic_roll = 0, average_gauss = 0;
  int average_range = 1;
  int infinite_resource[RESOURCE_MAX] = { 0, 1, 0, 0, 0, 0, 0 };
  int armor_update_interval = 20;
  int merge_ignite = 0;
  int replenishment_targets = 0;
  int seed = 0;
  int wheel_seconds = 0;
  double wheel_granularity = 0;
  int http_throttle = 0, duration_uptimes = 0, debug_exp = 0;
  std::string raid_events_str;
  std::vector<std::string> party_encoding;
  std::string default_region_str = "us";
  std::string default_server_str;

  // Raid switches: buffs and debuffs the raid is assumed to provide.
  int abominations_might = 1, arcane_brilliance = 1, battle_shout = 1, bleeding = 1,
      blessing_of_kings = 1, blessing_of_might = 1, blessing_of_wisdom = 1, blood_frenzy = 1,
      bloodlust = 1, bloodlust_early = 0, crypt_fever = 1, curse_of_elements = 1,
      divine_spirit = 1, earth_and_moon = 1, faerie_fire = 1, ferocious_inspiration = 1,
      fortitude = 1, heroic_presence = 0, hunters_mark = 1, improved_moonkin_aura = 1,
      improved_scorch = 1, improved_shadow_bolt = 1, judgement_of_wisdom = 1,
      leader_of_the_pack = 1, mana_spring = 1, mangle = 1, mark_of_the_wild = 1,
      master_poisoner = 1, misery = 1, moonkin_aura = 1, poisoned = 1, replenishment = 1,
      sanctified_retribution = 1, savage_combat = 1, snare = 1, strength_of_earth = 1,
      sunder_armor = 1, swift_retribution = 1, thunder_clap = 1, totem_of_wrath = 1,
      trauma = 1, trueshot_aura = 1, unleashed_rage = 1, windfury_totem = 1,
      winters_chill = 1, wrath_of_air = 1;
  int rampage = 1;  // set only through "optimal_raid"

  // Combat-log spell ids generated from names, in order of first need
  std::vector<std::string> default_ids;

  // Option-file nesting depth, to stop files that include themselves.
  int option_file_depth = 0;
  // Standard input, read once by the first simulation and kept for the
  // simulations built from it.
  std::string stdin_text;
  bool stdin_read = false;

  // Report fields (filled by the analysis)
  std::vector<player_t*> players_by_dps, players_by_name;

  sim_t(sim_t* parent = nullptr, int thread_index = 0);
  virtual ~sim_t();
  sim_t(const sim_t&) = delete;
  sim_t& operator=(const sim_t&) = delete;

  int main(int argc, char** argv);
  void execute();
  bool init();
  void reset();
  void combat(int iteration);
  void combat_begin();
  void combat_end();
  void iterate();
  void partition();
  void merge();
  void merge(sim_t& other);
  void analyze();

  // Event wheel
  void size_wheel();
  void add_event(event_t* event, double delay);
  event_t* next_event();
  void reschedule_event(event_t* event);
  void cancel_events(player_t* player);
  void flush_events();

  // Options
  std::vector<option_t>& get_options();
  bool parse_option(const std::string& key, const std::string& value);
  bool parse_options(int argc, char** argv);
  void print_options();

  player_t* find_player(const std::string& name) const;
  bool roll(double chance) { return rng->roll(chance); }
  double range(double min, double max) { return rng->range(min, max); }
  double gauss(double mean, double stddev) { return rng->gauss(mean, stddev); }
  void use_optimal_buffs_and_debuffs(int value);

  sim_t* top() { return parent ? parent->top() : this; }
};
