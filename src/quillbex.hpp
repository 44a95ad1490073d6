// Quillbex: a discrete-event combat simulator for raid encounters.
//
// This header declares the shared types: the simulation, its event wheel and
// pooled events, option tables, random streams, the target, the traces, and
// the player and action bases that class modules derive from.  Each area's
// behaviour lives in its own qb_<area>.cpp.
#pragma once

#include <cassert>
#include <cmath>
#include <cstdarg>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

struct action_t;
struct alias_t;
struct event_t;
struct item_t;
struct name_list_t;
struct option_notes_t;
struct option_t;
struct pet_t;
struct player_t;
struct raid_event_t;
struct rank_t;
struct rng_t;
struct scaling_t;
struct sim_t;
struct target_t;
struct uptime_t;

// ---------------------------------------------------------------------------
// Shared enumerations.  The codes are fixed: fields and option texts hold them.
// ---------------------------------------------------------------------------

enum result_type
{
  RESULT_NONE = 0,
  RESULT_MISS,
  RESULT_RESIST,
  RESULT_DODGE,
  RESULT_PARRY,
  RESULT_BLOCK,
  RESULT_GLANCE,
  RESULT_CRIT,
  RESULT_HIT,
  RESULT_MAX
};

enum resource_type
{
  RESOURCE_NONE = 0,
  RESOURCE_HEALTH,
  RESOURCE_MANA,
  RESOURCE_RAGE,
  RESOURCE_ENERGY,
  RESOURCE_FOCUS,
  RESOURCE_RUNIC,
  RESOURCE_MAX
};

enum school_type
{
  SCHOOL_NONE = 0,
  SCHOOL_ARCANE,
  SCHOOL_BLEED,
  SCHOOL_CHAOS,
  SCHOOL_FIRE,
  SCHOOL_FROST,
  SCHOOL_FROSTFIRE,
  SCHOOL_HOLY,
  SCHOOL_NATURE,
  SCHOOL_PHYSICAL,
  SCHOOL_SHADOW,
  SCHOOL_MAX
};

enum dmg_type
{
  DMG_DIRECT = 0,
  DMG_OVER_TIME = 1
};

enum player_type
{
  PLAYER_NONE = 0,
  DEATH_KNIGHT,
  DRUID,
  HUNTER,
  MAGE,
  PALADIN,
  PRIEST,
  ROGUE,
  SHAMAN,
  WARLOCK,
  WARRIOR,
  PLAYER_PET,
  PLAYER_GUARDIAN,
  PLAYER_MAX
};

enum race_type
{
  RACE_NONE = 0,
  RACE_BEAST,
  RACE_DRAGONKIN,
  RACE_GIANT,
  RACE_HUMANOID,
  RACE_NIGHT_ELF,
  RACE_HUMAN,
  RACE_GNOME,
  RACE_DWARF,
  RACE_DRAENEI,
  RACE_ORC,
  RACE_TROLL,
  RACE_UNDEAD,
  RACE_BLOOD_ELF,
  RACE_TAUREN,
  RACE_MAX
};

enum profession_type
{
  PROF_NONE = 0,
  PROF_ALCHEMY,
  PROF_MINING,
  PROF_HERBALISM,
  PROF_LEATHERWORKING,
  PROF_ENGINEERING,
  PROF_BLACKSMITHING,
  PROF_INSCRIPTION,
  PROF_SKINNING,
  PROF_TAILORING,
  PROF_JEWELCRAFTING,
  PROF_ENCHANTING,
  PROFESSION_MAX
};

enum attribute_type
{
  ATTRIBUTE_NONE = 0,
  ATTR_STRENGTH,
  ATTR_AGILITY,
  ATTR_STAMINA,
  ATTR_INTELLECT,
  ATTR_SPIRIT,
  ATTRIBUTE_MAX
};

enum stat_type
{
  STAT_NONE = 0,
  STAT_STRENGTH,
  STAT_AGILITY,
  STAT_STAMINA,
  STAT_INTELLECT,
  STAT_SPIRIT,
  STAT_HEALTH,
  STAT_MANA,
  STAT_RAGE,
  STAT_ENERGY,
  STAT_FOCUS,
  STAT_RUNIC,
  STAT_SPELL_POWER,
  STAT_SPELL_PENETRATION,
  STAT_MP5,
  STAT_ATTACK_POWER,
  STAT_EXPERTISE_RATING,
  STAT_ARMOR_PENETRATION_RATING,
  STAT_HIT_RATING,
  STAT_CRIT_RATING,
  STAT_HASTE_RATING,
  STAT_WEAPON_DPS,
  STAT_WEAPON_SPEED,
  STAT_ARMOR,
  STAT_ALL,
  STAT_MAX
};

enum slot_type
{
  SLOT_NONE = -1,
  SLOT_HEAD = 0,
  SLOT_NECK,
  SLOT_SHOULDERS,
  SLOT_SHIRT,
  SLOT_CHEST,
  SLOT_WAIST,
  SLOT_LEGS,
  SLOT_FEET,
  SLOT_WRISTS,
  SLOT_HANDS,
  SLOT_FINGER_1,
  SLOT_FINGER_2,
  SLOT_TRINKET_1,
  SLOT_TRINKET_2,
  SLOT_BACK,
  SLOT_MAIN_HAND,
  SLOT_OFF_HAND,
  SLOT_RANGED,
  SLOT_TABARD,
  SLOT_MAX
};

enum talent_tree_type
{
  TREE_NONE = 0,
  TREE_BLOOD,
  TREE_UNHOLY,
  TREE_BALANCE,
  TREE_FERAL,
  TREE_RESTORATION,
  TREE_BEAST_MASTERY,
  TREE_MARKSMANSHIP,
  TREE_SURVIVAL,
  TREE_ARCANE,
  TREE_FIRE,
  TREE_FROST,
  TREE_PALADIN_PRIMARY,
  TREE_DISCIPLINE,
  TREE_HOLY,
  TREE_SHADOW,
  TREE_ASSASSINATION,
  TREE_COMBAT,
  TREE_SUBTLETY,
  TREE_ELEMENTAL,
  TREE_ENHANCEMENT,
  TREE_AFFLICTION,
  TREE_DEMONOLOGY,
  TREE_DESTRUCTION,
  TREE_ARMS,
  TREE_PROTECTION,
  TREE_FURY,
  TALENT_TREE_MAX
};

enum weapon_type
{
  WEAPON_NONE = 0,
  WEAPON_DAGGER,
  WEAPON_SMALL,
  WEAPON_BEAST,
  WEAPON_SWORD,
  WEAPON_MACE,
  WEAPON_AXE,
  WEAPON_FIST,
  WEAPON_1H,
  WEAPON_BEAST_2H,
  WEAPON_SWORD_2H,
  WEAPON_MACE_2H,
  WEAPON_AXE_2H,
  WEAPON_STAFF,
  WEAPON_POLEARM,
  WEAPON_2H,
  WEAPON_BOW,
  WEAPON_CROSSBOW,
  WEAPON_GUN,
  WEAPON_WAND,
  WEAPON_THROWN,
  WEAPON_RANGED,
  WEAPON_MAX
};

// Where a player stands against the target (player_t::position); any other
// value is in front of it.
enum position_type
{
  POSITION_BEHIND = 2,
  POSITION_RANGED = 3
};

enum enchant_type
{
  ENCHANT_NONE = 0,
  ENCHANT_BERSERKING,
  ENCHANT_MONGOOSE,
  ENCHANT_EXECUTIONER,
  ENCHANT_DEATHFROST,
  ENCHANT_SCOPE,
  ENCHANT_LIGHTWEAVE,
  ENCHANT_SPELLSURGE,
  ENCHANT_MAX
};

enum weapon_buff_type
{
  WEAPON_BUFF_NONE = 0,
  ANESTHETIC_POISON,
  DEADLY_POISON,
  FIRE_STONE,
  FLAMETONGUE,
  INSTANT_POISON,
  SHARPENING_STONE,
  SPELL_STONE,
  WINDFURY,
  WIZARD_OIL,
  WOUND_POISON,
  WEAPON_BUFF_MAX
};

enum flask_type
{
  FLASK_NONE = 0,
  FLASK_BLINDING_LIGHT,
  FLASK_DISTILLED_WISDOM,
  FLASK_ENDLESS_RAGE,
  FLASK_FROST_WYRM,
  FLASK_MIGHTY_RESTORATION,
  FLASK_PURE_DEATH,
  FLASK_RELENTLESS_ASSAULT,
  FLASK_SUPREME_POWER,
  FLASK_MAX
};

enum food_type
{
  FOOD_NONE = 0,
  FOOD_TENDER_SHOVELTUSK_STEAK,
  FOOD_SMOKED_SALMON,
  FOOD_SNAPPER_EXTREME,
  FOOD_POACHED_BLUEFISH,
  FOOD_BLACKENED_BASILISK,
  FOOD_GOLDEN_FISHSTICKS,
  FOOD_CRUNCHY_SERPENT,
  FOOD_BLACKENED_DRAGONFIN,
  FOOD_DRAGONFIN_FILET,
  FOOD_HEARTY_RHINO,
  FOOD_GREAT_FEAST,
  FOOD_FISH_FEAST,
  FOOD_MAX
};

enum meta_gem_type
{
  META_GEM_NONE = 0,
  META_AUSTERE_EARTHSIEGE,
  META_CHAOTIC_SKYFIRE,
  META_CHAOTIC_SKYFLARE,
  META_EMBER_SKYFLARE,
  META_RELENTLESS_EARTHSIEGE,
  META_RELENTLESS_EARTHSTORM,
  META_MYSTICAL_SKYFIRE,
  META_GEM_MAX
};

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

// Set by a worker thread for its whole life: where quit_run keeps that
// thread's message instead of writing it, so that the parent writes one
// message for the whole run.  Null on every other thread.
extern thread_local std::string* quit_run_message;

// Runs `call` with the message of a stop it raises kept in `message`
// instead of written, as a worker thread keeps it; true when it stopped.
bool stops_quietly(const std::function<void()>& call, std::string& message);

// The same for messages that belong in a file (the output file) rather than
// on standard output.
[[noreturn]] void quit_run_in(FILE* file, const char* format, ...)
#if defined(__GNUC__)
  __attribute__((format(printf, 2, 3)))
#endif
  ;

// Every file the run writes is checked when it is done with, so that a
// report that never reached its file is no success.  flush_checked flushes
// a file that stays open (standard output); close_checked flushes and
// closes one.  Both answer false when any write so far, the flush or the
// close failed.
bool flush_checked(FILE* file);
bool close_checked(FILE* file);
// The message of a write that failed, on standard error: "quillbex: Unable
// to write <what> '<name>'", or without the name when it is empty.
void report_write_failure(const char* what, const std::string& name);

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
  // The names of types first to last as a message lists them: "a, b or c".
  static std::string name_list(const char* (*name_of)(int), int first, int last);

  // Talent pickers: the rank used is min(num, max); num >= 0 and max > 0.
  static double talent_rank(int num, int max, double increment);
  static int talent_rank(int num, int max, int increment);
  // The value of that rank in the list first, second, ... (rank_value of
  // the list); 0 at rank 0.  The caller lists at least max values.  Inline:
  // some are asked at every hit or tick, where a call through a variable
  // argument list costs more than the pick.
  template <class value_t, class... more_t>
  static value_t talent_rank(int num, int max, value_t first, value_t second, more_t... more)
  {
    assert(num >= 0 && max > 0);
    const value_t values[] = { first, second, static_cast<value_t>(more)... };
    int rank = num < max ? num : max;
    assert(rank <= (int)std::size(values));
    return rank_value(rank, values);
  }
  // The value of a talent at its rank from a table of ranks 1 to N: none
  // (0) at rank 0 or below, the top value above N.
  template <typename V, size_t N>
  static V rank_value(int rank, const V (&values)[N])
  {
    if (rank <= 0)
      return V();
    return (size_t)rank < N ? values[rank - 1] : values[N - 1];
  }
  // Ability pickers: the value of the first (value, min_level) pair whose
  // level the player reaches, the pairs highest level first and the last
  // one taken whatever the level (its min_level is 0).  Every value is
  // taken as the first one's type: a number, or the address of a table.
  template <class value_t>
  static value_t ability_rank(int, value_t value, int)
  {
    return value;
  }
  template <class value_t, class next_t, class... more_t>
  static value_t ability_rank(int level, value_t value, int min_level, next_t next, more_t... more)
  {
    if (level >= min_level)
      return value;
    return ability_rank<value_t>(level, static_cast<value_t>(next), more...);
  }

  // A quotient for the results and reports: a divisor of 0 reads 0, never
  // nan or inf.
  static double ratio(double amount, double divisor) { return divisor != 0 ? amount / divisor : 0; }
  // A share in percent, by the same rule.
  static double percent(double part, double whole) { return whole != 0 ? 100 * part / whole : 0; }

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
  static int string_split(const std::string& text, const char* delimiters, const char* format, ...);
};

// Text for an address (RFC 3986): unreserved bytes stay, every other byte
// becomes "%" and two upper-case hex digits.
std::string percent_encoded(const std::string& text);
// A query value's text as it stands for: "+" is a blank and "%XX" a byte; a
// "%" without two hex digits after it stays as it is.
std::string percent_decoded(const std::string& text);
// The value of a hex digit of either case, -1 for any other character.
int hex_digit(char c);
// Outside text as a message shows it: printable ASCII stays, every other byte
// (a control, a quote, a backslash, bytes of 0x80 and above) becomes \xNN,
// and what passes `limit` bytes is cut to "...".
std::string printable(const std::string& text, size_t limit = 64);

bool str_to_float(const std::string& text, double& value);
void replace_char(std::string& text, char from, char to);
void replace_str(std::string& text, const std::string& from, const std::string& to);
std::string tolower(const std::string& text);
std::string trim(const std::string& text);
bool my_isdigit(char c);
std::string proper_option_name(const std::string& text);

// Text as HTML, XML or SVG character data or attribute value: "&", "<", ">"
// and '"' become references, and what XML cannot carry becomes U+FFFD.  With
// `keep_escaped`, an "&amp;" already there (an address built for markup)
// stays as it is.
std::string markup(const std::string& text, bool keep_escaped = false);

// One minus a fraction, never below 0: a cost or cooldown that talent ranks
// shorten never turns negative, however many ranks above a talent's
// maximum it is given.
inline double reduced(double fraction)
{
  return fraction < 1 ? 1 - fraction : 0;
}

// Locale-independent number parsing ("." is the decimal mark everywhere);
// same results as atoi/atof for well-formed text.
int parse_int(const std::string& text);
double parse_real(const std::string& text);
// Typed numbers are read whole: true only when the entire text is one
// numeral as parse_real reads it, with no blank or other character before
// or after it.  The integer form also wants a whole value within int's
// range, in any notation ("1e3" is 1000, "2.5" is refused).  False leaves
// `value` unspecified.
bool read_real(const std::string& text, double& value);
bool read_int(const std::string& text, int& value);

// ---------------------------------------------------------------------------
// Option tables
// ---------------------------------------------------------------------------

// OPTION_TALENT is an integer row holding a talent's rank: a negative rank
// ends the run.
enum option_kind
{
  OPTION_NONE = 0,
  OPTION_STRING,
  OPTION_APPEND,
  OPTION_COPY,
  OPTION_SWITCH,
  OPTION_INT,
  OPTION_REAL,
  OPTION_LIST,
  OPTION_HANDLER,
  OPTION_DEPRECATED,
  OPTION_END,
  OPTION_TALENT
};

typedef bool (*option_handler_t)(sim_t* sim, const std::string& key, const std::string& value);

// The largest typed amount of a stat, a weapon, an item effect or a raid
// hit: nothing of the game comes near it, and what a run sums of such
// amounts stays finite, where 1e308 spell power reports "inf" and "nan".
constexpr double MAX_TYPED_AMOUNT = 1e12;

// One row of an option table.  Arrays of rows end with a row whose name is
// null; vectors hold only named rows.  `address` is where the value goes, the
// handler to call, or a deprecated option's replacement key.  The numeric
// kinds read their value whole and refuse one outside `minimum` to
// `maximum` (a row naming no bounds takes any finite number, any int for
// the integer kinds).
struct option_t
{
  const char* name;
  int type;
  void* address;
  double minimum = -HUGE_VAL;
  double maximum = HUGE_VAL;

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
  // The number a typed value gives the option `name`: the whole text one
  // finite number, a whole one when `integer`, within the bounds; anything
  // else ends the run with a line naming the option and the text as typed.
  // An empty value is 0, as a pair with nothing after "=" always was.
  static double number(const char* name, const std::string& value, bool integer,
                       double minimum = -HUGE_VAL, double maximum = HUGE_VAL);
};

// One name an option of fixed names takes and the value it stands for.  A
// row with an empty name gives the option left empty its meaning.
struct option_name_t
{
  const char* name;
  int value;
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

enum rng_kind
{
  RNG_KIND_DEFAULT = 0,
  RNG_KIND_GLOBAL,
  RNG_KIND_DETERMINISTIC,
  RNG_KIND_CYCLIC,
  RNG_KIND_DISTRIBUTED,
  RNG_KIND_RUNTIME,
  RNG_KIND_SFMT,
  RNG_KIND_PHASE_SHIFT,
  RNG_KIND_DISTANCE_SIMPLE,
  RNG_KIND_DISTANCE_BANDS,
  RNG_KIND_PRE_FILL,
  RNG_KIND_MAX
};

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

  // A new stream of the given kind (5 to 10); the caller owns it.  Smoothing
  // kinds (7 to 10) draw from the simulation's "global_deterministic" stream
  // when "deterministic_roll" is on, else from "global", which must exist.
  static rng_t* create(sim_t* sim, const std::string& name, int kind);
};

// SIMD-oriented Fast Mersenne Twister, Mersenne exponent 1279, computed on
// 128-bit words (SSE2 where the processor has it).  Seeded from the runtime
// generator when built.  Its rolls, ranges and normal draws take their
// numbers straight from the block, without the base's call through real().
struct rng_sfmt_t : public rng_t
{
  static constexpr int N32 = 40;
  alignas(16) uint32_t state[N32];
  int position = N32;

  rng_sfmt_t(const std::string& name, runtime_rng_t* runtime, bool average_range,
             bool average_gauss);
  int type() const override { return RNG_KIND_SFMT; }
  double real() override;
  bool roll(double chance) override;
  double range(double min, double max) override;
  double gauss(double mean, double stddev) override;
  void seed(uint32_t seed) override;

  // one raw 32-bit output, regenerating the block when used up
  uint32_t next_u32()
  {
    if (position >= N32) [[unlikely]]
      regenerate();
    return state[position++];
  }
  // a uniform number from 0 to 1, both ends possible
  double next_real() { return next_u32() * (1.0 / 4294967295.0); }
  void regenerate();
};

// A small bucketed distribution: each pick keeps every bucket's count within
// its share of the picks and steers the running sum of the picked values
// toward `target`.  Sized once when made; picking allocates nothing.
struct distribution_t
{
  int size;
  int last_bucket;    // buckets 0 to last_bucket are in use
  int64_t draws = 0;  // 64-bit, like `counts`, so a long run cannot wrap them
  double total = 0, target = 0;
  std::vector<double> chances, values;
  std::vector<int64_t> counts;

  explicit distribution_t(int size);
  virtual ~distribution_t() {}
  virtual int next_bucket();
  virtual double next_value();
  virtual void verify(rng_t* rng);  // diagnostic print on standard output
};

// Distances between successes: bucket i is a success on the (i + 1)-th roll
// from now, with the geometric chance of the mean chance seen so far.  When
// the buckets run out before the chance's tail does, the last bucket is a run
// of that many failures followed by a fresh distance, so a small chance keeps
// its rate instead of succeeding at least once per `size` rolls.
struct roll_distribution_t : public distribution_t
{
  int countdown = 0;         // rolls left until the next success; 0 succeeds now
  int64_t reaches = 0;       // rolls seen
  double filled_chance = 0;  // mean chance the table was built for; 0 is never
  bool open_tail = false;    // the table was cut short by `size`
  bool in_tail = false;      // the current countdown ends in a failure and a fresh pick

  explicit roll_distribution_t(int size) : distribution_t(size) {}
  virtual void fill();
  virtual bool reach(double chance);
};

// Ten equal buckets of offsets 0.05 to 0.95, steered toward a mean of 0.5.
struct range_distribution_t : public distribution_t
{
  range_distribution_t();
  int next_bucket() override;
};

// Six buckets of standard normal offsets -2.5 to 2.5, steered toward 0.
struct gauss_distribution_t : public distribution_t
{
  gauss_distribution_t();
};

// Base of the smoothing streams: uniform numbers come from `source`, which is
// not owned and must outlive the stream.  Never built by itself.
struct rng_normalized_t : public rng_t
{
  static constexpr int TABLE_SIZE = 10;  // entries of every offset table and roll block
  rng_t* source;

  rng_normalized_t(const std::string& name, rng_t* source, bool average_range, bool average_gauss);
  double real() override;
  bool roll(double chance) override;
  double range(double min, double max) override;
  double gauss(double mean, double stddev) override;
};

// Rolls succeed each time the accumulated chance passes the next whole number
// shifted by a phase drawn when built; range and normal offsets are cycled.
struct rng_phase_shift_t : public rng_normalized_t
{
  double range_offsets[TABLE_SIZE];
  double gauss_offsets[TABLE_SIZE];
  int range_position, gauss_position;  // entry used last

  rng_phase_shift_t(const std::string& name, rng_t* source, bool average_range, bool average_gauss);
  int type() const override { return RNG_KIND_PHASE_SHIFT; }
  bool roll(double chance) override;
  double range(double min, double max) override;
  double gauss(double mean, double stddev) override;
};

// Rolls count down drawn distances between successes; range and normal
// offsets come from steered distributions.
struct rng_distance_simple_t : public rng_normalized_t
{
  static constexpr int ROLL_BUCKETS = 200;
  roll_distribution_t roll_dist;
  range_distribution_t range_dist;
  gauss_distribution_t gauss_dist;

  rng_distance_simple_t(const std::string& name, rng_t* source, bool average_range,
                        bool average_gauss);
  int type() const override { return RNG_KIND_DISTANCE_SIMPLE; }
  bool roll(double chance) override;
  double range(double min, double max) override;
  double gauss(double mean, double stddev) override;
};

// As the simple distance stream, with one distribution of distances per band
// of chance (0-0.1, 0.1-0.2, ...); the inherited `roll_dist` is not used.
struct rng_distance_bands_t : public rng_distance_simple_t
{
  static constexpr int BANDS = 10;
  std::vector<roll_distribution_t> band_dists;

  rng_distance_bands_t(const std::string& name, rng_t* source, bool average_range,
                       bool average_gauss);
  int type() const override { return RNG_KIND_DISTANCE_BANDS; }
  bool roll(double chance) override;
};

// Rolls read blocks of ten outcomes, each block filled with the successes
// that bring the actual count to the expected one; range and normal offsets
// are reshuffled every ten draws.
struct rng_pre_fill_t : public rng_normalized_t
{
  double roll_block[TABLE_SIZE];  // 1 a success, 0 a failure
  double range_table[TABLE_SIZE];
  double gauss_table[TABLE_SIZE];
  int roll_position;  // entry used last; TABLE_SIZE is a used-up block
  int range_position, gauss_position;

  rng_pre_fill_t(const std::string& name, rng_t* source, bool average_range, bool average_gauss);
  int type() const override { return RNG_KIND_PRE_FILL; }
  bool roll(double chance) override;
  double range(double min, double max) override;
  double gauss(double mean, double stddev) override;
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
  // Marks it so the loop drops it unrun (a dismissed pet's events); an
  // event that holds state of its owner lets go of it too.
  virtual void cancel() { canceled = 1; }
  virtual ~event_t() {}

  // When it acts: the later of its time and the time it was moved to.
  double due() const { return reschedule_time > time ? reschedule_time : time; }

  static void* operator new(size_t size, sim_t* sim);
  static void* operator new(size_t size);
  static void operator delete(void* block);
  static void operator delete(void* block, sim_t* sim);
  static void deallocate(void* block);
};

struct player_ready_event_t : public event_t
{
  player_ready_event_t(sim_t* sim, player_t* player, double delay);
  // Due at that time exactly, not after a delay
  player_ready_event_t(sim_t* sim, player_t* player, double time, bool at_time);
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

// The pending end of a timed effect (a buff, a debuff, a proc's bonus),
// named "<Effect> Expiration".  Its owner is the player whose effect it is,
// or null for the target's; it may carry an amount for its undo to take
// back and the object the effect belongs to (`source`: an item, a callback,
// another player), which the undo casts back.  While pending it is held in
// `slot` when it has one, and nothing else writes that slot: running,
// ending early, being canceled with its owner (a dismissed pet) or being
// deleted unrun at the fight's end clears it, so a slot never holds a
// finished or recycled event.  A slot must
// outlive its event (a simulation flushes its events before it deletes its
// players).
struct expiration_t : public event_t
{
  // Undoes the effect; runs once, when it expires or ends early.
  typedef void (*expire_t)(expiration_t& e);

  event_t** slot;
  expire_t expire;
  double amount;
  void* source;

  // Posts itself `duration` seconds from now and fills `slot` when given.
  expiration_t(sim_t* sim, player_t* owner, const char* name, double duration, expire_t expire,
               event_t** slot = nullptr, double amount = 0, void* source = nullptr);
  ~expiration_t() override { release(); }
  void execute() override;
  // Its owner was dismissed: the effect ends now, so nothing it applied
  // stays behind on a sleeping pet or its raid.
  void cancel() override;
  // Seconds until it acts; never below 0.
  double remains() const;
  // Empties the slot when it still holds this event.
  void release();

  // Moves the end held in `slot` to `duration` seconds from now and answers
  // true; false when nothing is pending (the caller then starts the effect).
  // An end earlier than the pending one cancels that event and posts a new
  // one with the same name, owner, undo, amount and source.
  static bool refresh(event_t*& slot, double duration);
  // Ends the effect held in `slot` now: its undo runs and the pending event
  // is dropped.  Nothing happens when the slot is empty.
  static void end_early(event_t*& slot);
  // Seconds left of the effect held in `slot`; 0 when it is empty.
  static double remains(const event_t* slot);
};
static_assert(sizeof(expiration_t) < event_t::SIZE, "an expiration fits one pool block");

// A timed effect of fixed length whose end one slot holds: constant data a
// class keeps in a table, e.g.
//   const effect_t hot_streak = { "Hot Streak Expiration", 10, [](expiration_t& e) { ... } };
//   if (!hot_streak.refresh(slot)) { /* apply */ hot_streak.post(sim, p, slot); }
struct effect_t
{
  const char* event_name;
  double duration;
  expiration_t::expire_t expire;

  // Starts the effect's end; the owner is null for the target's effects.
  void post(sim_t* sim, player_t* owner, event_t*& slot, double amount = 0,
            void* source = nullptr) const
  {
    new (sim) expiration_t(sim, owner, event_name, duration, expire, &slot, amount, source);
  }
  // Moves a pending end a full duration on; false when none is pending.
  bool refresh(event_t*& slot) const { return expiration_t::refresh(slot, duration); }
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

// One sample on a record that may not have been made (null): records exist
// only for what a player's options and talents can bring.
inline void sample(uptime_t* uptime, bool up)
{
  if (uptime)
    uptime->update(up);
}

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

  // The debuffs on the target, amounts first, then flags and stacks.  Kept
  // free of padding, which the compiler refuses here: a kept scan compares
  // its copy as bytes (scan_watched_t).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
  struct debuff_t
  {
    double expose_armor;
    double faerie_fire;
    double frozen;
    double hemorrhage;
    double hunters_mark;
    double sunder_armor;
    int bleeding;
    int blood_frenzy;
    int crypt_fever;
    int curse_of_elements;
    int hemorrhage_charges;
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
    int trauma;
    int thunder_clap;
    int totem_of_wrath;
    int winters_chill;
    int winters_grasp;
    int unused;  // makes the flags an even number, for the amounts' alignment
  };
#pragma GCC diagnostic pop
  debuff_t debuffs = {};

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
  // The value the raid switches alone give a debuff, 0 with its switch off:
  // the floor a class's own application of it falls back to when it ends.
  int raid_debuff(int debuff_t::*debuff) const;
  double raid_debuff(double debuff_t::*debuff) const;
  void assess_damage(double amount, int school, int dmg_type);
  void recalculate_health();
  double health_percentage() const;
  // The same, unflagged: for the scan reuse's own test.
  double health_left() const;
  // Whether the health left in percent is above `percent`; a ready test that
  // asks this way notes the range of health in which its answer holds.
  bool health_above(double percent) const;
  double time_to_die() const;
  // The same, unflagged.
  double dies_in() const;
  // The Bloodlust check runs once a second until it fires.  The checks after
  // the first are not posted but counted on, due at
  // sim_reuse_t::counted_check_at after the events posted up to
  // `bloodlust_posted`: the fight loop runs each at its place among the
  // events (see sim_reuse_t::skip_idle).
  int bloodlust_posted = 0;
  bool bloodlust_due() const;
  void start_bloodlust();
  void count_bloodlust_checks();
  bool run_counted_bloodlust_check();
  // Whether the time to die is below `seconds`; a ready test that asks this
  // way notes the range of it in which its answer holds.
  bool time_to_die_below(double seconds) const;
  // The clock time at which time_to_die(), which moves with the clock alone
  // while nothing happens, could first cross `value` from the side it is on:
  // INFINITY when it moves away, the current time when that is not known.
  double time_to_die_reaches(double value) const;
  double base_armor() const
  {
    return armor;
  }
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

// Holds a lock for as long as it lives, so a stop that unwinds through the
// holder releases it.
struct mutex_guard_t
{
  mutex_handle_t& handle;
  explicit mutex_guard_t(mutex_handle_t& h) : handle(h) { thread_t::mutex_lock(handle); }
  ~mutex_guard_t() { thread_t::mutex_unlock(handle); }
  mutex_guard_t(const mutex_guard_t&) = delete;
  mutex_guard_t& operator=(const mutex_guard_t&) = delete;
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
  // The simulations this step has run and their seconds from split to
  // analysis (the benchmark compares them with the whole step)
  int simulations_run = 0;
  double simulation_seconds = 0;

  explicit scaling_t(sim_t* sim) : sim(sim) {}
  void get_options(std::vector<option_t>& options);
  // The whole step, run once on the first simulation after its analysis:
  // deltas, statistics, lag, gear weights, normalisation.  Each comparison
  // runs simulations built as sim_t(sim, 0) and deletes them; a user error
  // in one of them ends the run through the usual stop.
  void analyze();
  // Every delta left at 0 takes its built-in value (smoothed or plain).
  void init_deltas();
  void analyze_stats();
  void analyze_lag();
  void analyze_gear_weights();
  // Spell power or attack power, the larger factor, becomes each player's
  // unit; with that factor 0 the normalised factors stay 0.
  void normalize();
};

// The report writers.  They only read an analysed simulation.
struct report_t
{
  // The text, HTML, wiki and XML reports the options ask for, then the
  // profiles.
  static void print_suite(sim_t* sim);
  // One profile file per player that is not a pet, named by its "save"
  // option or, with "save_profiles", after the player.  A file that cannot
  // be opened costs that profile; the others are still written and the run
  // then ends with status 1.
  static void print_profiles(sim_t* sim);
  // The text report; without `detail`, the player blocks alone.  Nothing
  // for a simulation without fight time.
  static void print_text(FILE* file, sim_t* sim, bool detail);
  // The files "html", "wiki" and "xml" name; none without a name, a ranked
  // player or fight time.  HTML and XML escape every value they write.  A
  // file that cannot be written to its end fails like one not opened.
  static void print_html(sim_t* sim);
  static void print_wiki(sim_t* sim);
  static void print_xml(sim_t* sim);
  // The file a player's profile goes to: its "save" option, or with
  // "save_profiles" "save_" and its name made safe for a file name; empty
  // when none (always for a pet).
  static std::string profile_file_name(const sim_t* sim, const player_t* p);
  // The report file opened for writing.  One that cannot be opened prints
  // the failure format (with the file name) on standard error, saves the URL
  // cache and ends the run with status 1; the stop closes the other files.
  static FILE* open_report(const std::string& file_name, const char* failure_format);
};

// Chart addresses and gear-weight texts: text only, nothing is fetched.
// Parameters are joined by "&amp;" (ready for markup) and names inside an
// address are percent-encoded.  A function given a text replaces it and
// answers it, or answers null and leaves it as it was when there is nothing
// to draw; one given a vector appends one address per chart and answers the
// vector's new size.
struct chart_t
{
  // Base addresses of the outside services: the chart service's default
  // (a run takes its own from "chart_service_url") ends with "/chart?", the
  // two gear sites' with "/".
  static const char* const chart_service;
  static const char* const item_database_site;
  static const char* const item_ranking_site;

  static int raid_dps(std::vector<std::string>& charts, sim_t* sim);
  static int raid_dpet(std::vector<std::string>& charts, sim_t* sim);
  static int raid_gear(std::vector<std::string>& charts, sim_t* sim);
  static const char* raid_downtime(std::string& chart, sim_t* sim);
  static const char* raid_uptimes(std::string& chart, sim_t* sim);
  static const char* action_dpet(std::string& chart, player_t* p);
  static const char* action_dmg(std::string& chart, player_t* p);
  static const char* gains(std::string& chart, player_t* p);
  static const char* uptimes_and_procs(std::string& chart, player_t* p);
  static const char* timeline_resource(std::string& chart, player_t* p);
  static const char* timeline_dps(std::string& chart, player_t* p);
  static const char* distribution_dps(std::string& chart, player_t* p);
  // Gear weights from the raw scale factors, for the class player_class names.
  static const char* gear_weights_lootrank(std::string& link, player_t* p);
  static const char* gear_weights_wowhead(std::string& link, player_t* p);
  static const char* gear_weights_pawn(std::string& text, player_t* p);
  // The class a player's colours and gear weights go by: a pet's or a
  // guardian's is its owner's (a pet that is not quiet is ranked too).
  static int player_class(const player_t* p);
  // The chart an address (made with the service `base`) describes, drawn
  // here as an SVG document titled `name`, since no chart service draws it
  // any more; an empty address draws a note that there is no chart.  The
  // image source is that document as a (percent-encoded) data address, for
  // the HTML report.
  static std::string svg(const std::string& address, const std::string& base,
                         const std::string& name);
  static std::string image_source(const std::string& address, const std::string& base,
                                  const std::string& name);
};

// ---------------------------------------------------------------------------
// Profile import: the URL cache kept between runs and the character import
// ---------------------------------------------------------------------------

// Where a request goes and how long it may take.  Without a host it goes to
// the host its address names; with one, every request connects there
// instead (its address, and so its Host line and cache key, stay the same).
struct http_route_t
{
  std::string host;
  int port = 0;
  double timeout = 20;  // seconds for the whole exchange: connect, send, receive
};

// One URL cache entry: the page body (without the HTTP headers) stored for
// an address, and when it was stored (seconds, as `time` gives them).
struct url_cache_t
{
  std::string url, result;
  uint32_t time_stamp = 0;
};

// The HTTP/1.0 client and its process-wide URL cache.  Everything is static:
// the cache, its lock, the fetch lock and the throttle clock live for the
// whole process.  get, cache_get, cache_set and cache_clear may be called
// from any thread; cache_load and cache_save only while no worker runs.
struct http_t
{
  static const char* const url_cache_file;  // "url_cache.dat", in the working folder
  // What one exchange may carry: longer addresses and requests are refused
  // before anything is sent, longer responses are dropped.
  static constexpr size_t max_address = 2047;  // the part after "http://"
  static constexpr size_t max_request = 2047;
  static constexpr size_t max_response = (size_t)2 << 20;
  // Set once at start by programs that must never reach the network (the
  // fuzz targets): every fetch then fails at once, cached pages still serve.
  static bool offline;

  // The page of a URL: from the cache while fresh, else fetched ("@" on
  // standard output first) no sooner than `throttle` whole seconds after the
  // previous fetch began.  A fetched page must contain `confirmation` (when
  // not empty); one that lacks it prints "X" and gives way to a cached copy
  // of any age, or fails.  When `accept` is given, the page must pass it too
  // (the caller parses it there).  Only a page that passed everything is
  // stored.  One get runs at a time in the process.
  static bool get(std::string& result, const std::string& url, const std::string& confirmation,
                  int throttle, const http_route_t& route = http_route_t(),
                  const std::function<bool(const std::string&)>& accept = nullptr);
  // One GET without any cache: only a 2xx response with a header block, no
  // longer than max_response and complete within the route's timeout,
  // counts; `result` gets its body.
  static bool download(std::string& result, const std::string& url,
                       const http_route_t& route = http_route_t());

  // An entry stays fresh for 12 hours after its stamp; one stamped later
  // than `now` is stale.
  static bool fresh(uint32_t time_stamp, uint32_t now);
  static bool cache_get(std::string& result, const std::string& url, bool forced = false);
  // A stamp of 0 means now.  A URL already present keeps its place.
  static void cache_set(const std::string& url, const std::string& result, uint32_t time_stamp = 0);
  static void cache_clear();
  static std::vector<url_cache_t> cache_entries();  // a copy, in cache order

  // Reads the cache file when there is one and it is a regular file of a
  // sane size (a damaged entry ends loading; the entries before it stay).
  // Always true.
  static bool cache_load(const char* file_name = url_cache_file);
  // The loader's reading of an open file: adds its entries and answers how
  // many it read.
  static size_t cache_read(FILE* file);
  // Writes the cache to its file when anything changed since it was loaded:
  // false, after saying so on standard error, when it could not be written
  // (the old file then stays as it was).
  static bool cache_save();
  // Writes the whole cache to a file now, through a temporary file renamed
  // over it; false when any write failed.
  static bool cache_write(const char* file_name);
};

struct xml_node_t;

// Lower-cases letters, turns blanks into "_", keeps digits, "_", "." and
// "%", drops everything else (ASCII only).  The rest imports characters and
// items from the character web service.  Every failure prints one
// "quillbex: " line; a document that does not parse ends the run.
struct armory_t
{
  // Host of the talent-calculator link an imported player keeps as its
  // talents (its site name is how the talents reader knows the link).
  static const char* const talent_host;
  static std::string& format(std::string& name);
  // An item encoding normalised like a name, with every other character kept.
  static std::string& format_encoding(std::string& text);
  static bool clear_cache(sim_t* sim, const std::string& key, const std::string& value);
  // A new player of the character's class with its level, talents, glyphs
  // and items, or null after a message; a player half built is removed
  // again (with its pets).  `active` picks the character's active talent
  // group, else the other one.
  static player_t* download_player(sim_t* sim, const std::string& region, const std::string& server,
                                   const std::string& name, bool active);
  // Fills the item from the tooltip its owner wears it with (name, stats,
  // gems, enchant, weapon); `character` is the character's name as the user
  // gave it.  False after printing why.
  static bool download_slot(item_t& item, const std::string& id, const std::string& character);
  // Fills the item's armory name, id, stats and weapon texts from the item
  // database; false after printing why.
  static bool download_item(item_t& item, const std::string& id);
  // The tooltip's texts in the item encodings (for the tests and the
  // import): each answers false only where a field it needs is missing or
  // not what a tooltip holds.
  static bool parse_item_name(item_t& item, const xml_node_t* node);
  static bool parse_item_stats(item_t& item, const xml_node_t* node);
  static bool parse_item_gems(item_t& item, const xml_node_t* node);
  static bool parse_item_enchant(item_t& item, const xml_node_t* node);
  static bool parse_item_weapon(item_t& item, const xml_node_t* node);
  // Appends the amounts a free description states ("Increases attack power
  // by 120." gives "_120AP"); nothing for procs, stacks and timed effects.
  static void fuzzy_search(std::string& encoding, const std::string& description);
};

// ---------------------------------------------------------------------------
// The XML reader: the subset the character web service's documents use
// (elements, double-quoted attributes, text, self-closing elements, the
// declaration), no entities, comments, CDATA or DOCTYPE.
// ---------------------------------------------------------------------------

// A name and its value, both exactly as in the document.  An element's text
// runs are parameters named ".".
struct xml_parm_t
{
  std::string name_str, value_str;
};

// One element: its attributes first, then its text runs as they come; the
// node owns its children.  Trees are read-only once parsed.
struct xml_node_t
{
  std::string name_str;
  std::vector<std::unique_ptr<xml_node_t>> children;
  std::vector<xml_parm_t> parameters;

  const xml_parm_t* find_parm(const std::string& name) const;
};

struct xml_t
{
  // Elements nest no deeper than this in a document that reads (the
  // service's own nest six or seven deep).
  static constexpr int max_depth = 64;

  // The whole document under an element named "root", or null after one
  // line on standard output naming what is wrong, where (its index) and in
  // which element.
  static std::unique_ptr<xml_node_t> create(const std::string& text);
  // The parsed document of a URL, from the process-wide document cache or
  // through http_t::get.  An address that failed once fails for the rest of
  // the process, so every simulation of a run sees the same documents; a
  // document that did not parse also sets `*malformed`.
  static const xml_node_t* download(const std::string& url, const std::string& confirmation,
                                    int throttle, const http_route_t& route = http_route_t(),
                                    bool* malformed = nullptr);
  // Forgets every document, so that the addresses are asked for again (a
  // fuzz target feeds new pages at the same addresses); only while no
  // simulation holds a document.
  static void cache_clear();
  // The first element of that name in a depth-first walk from `root` itself
  // (an empty name answers `root`).
  static const xml_node_t* get_node(const xml_node_t* root, const std::string& name);
  // Appends every element of that name in the same walk, not looking inside
  // a match; answers the list's new size.
  static int get_nodes(std::vector<const xml_node_t*>& nodes, const xml_node_t* root,
                       const std::string& name);
  // "elem/elem/parm": each element piece is found from the one before; the
  // last piece names a parameter ("." for the text).  False, with the value
  // untouched, when any piece finds nothing.  The number forms read any
  // value found (as atoi and atof would).
  static bool get_value(std::string& value, const xml_node_t* root, const std::string& path);
  static bool get_value(int& value, const xml_node_t* root, const std::string& path);
  static bool get_value(double& value, const xml_node_t* root, const std::string& path);
  static void print(const xml_node_t* root, FILE* file = stdout, int indent = 0);
};

// ---------------------------------------------------------------------------
// Condition aliases and raid events (filled in by their own areas)
// ---------------------------------------------------------------------------

// The simulation's condition aliases: names that stand for whole condition
// texts.  Parsed once, at the end of the simulation's initialisation, and
// read-only afterwards.
struct alias_t
{
  std::string alias_str;                  // "alias" sets it, "alias+" appends
  std::vector<std::string> names, texts;  // the i-th name stands for the i-th text
  sim_t* sim = nullptr;                   // set by init_parse

  virtual ~alias_t() {}
  // Defines one alias: an empty name ends the run, a known name takes the
  // new text.
  virtual void add(const std::string& name, const std::string& text);
  // Fills the table from alias_str ("name=text" pieces between "/" or "\"),
  // then compiles every action's condition, so that a faulty one stops the
  // run before the first fight.
  virtual void init_parse(sim_t* sim);
  // The text of the alias named `key` (trimmed, lower-cased), or "".
  virtual std::string find(const std::string& key) const;
};

// Something the encounter does again and again: it starts after a drawn
// cooldown, lasts a drawn duration, then waits for its next start.  Made by
// init from "raid_events", owned by its simulation (which deletes it) and
// used by that simulation's thread only.  The kinds override start and
// finish; they raise and lower counters of the target or of the players
// inside the distance band, so overlapping events add up.
struct raid_event_t
{
  sim_t* sim;
  std::string name_str;                       // the kind's name: "stun", "movement", ...
  int starts = 0;                             // starts in the current iteration
  double first = 0;                           // the first start is put off at least this long
  double last = 0;                            // no start at or after this time; 0 means no limit
  double cooldown = 0, cooldown_stddev = 0;   // seconds from one start to the next
  double cooldown_min = 0, cooldown_max = 0;  // 0 becomes 0.5 and 1.5 x cooldown at reset
  double duration = 0, duration_stddev = 0;   // seconds from a start to its finish
  double duration_min = 0, duration_max = 0;  // 0 becomes 0.5 and 1.5 x duration at reset
  double distance_min = 0, distance_max = 0;  // the band of players affected; 0 leaves a side open
  rng_t* rng;                       // not owned: "global_deterministic" or "global", when made
  std::vector<player_t*> affected;  // the players gathered at the last start

  // Draws come from the stream the simulation has when the event is made.
  raid_event_t(sim_t* sim, const char* name);
  virtual ~raid_event_t() {}
  // Seconds until the next start; the first of an iteration has its own rule.
  virtual double cooldown_time();
  // Seconds from this start to its finish.
  virtual double duration_time();
  // Posts the iteration's first start.
  virtual void schedule();
  // Clears the iteration's counters and gives the zero bounds their defaults.
  virtual void reset();
  // Counts the start and gathers the players inside the distance band.
  virtual void start();
  // Lowers what the start raised; the base has nothing to lower.
  virtual void finish() {}
  // Reads "name=value,..." against the kind's rows, then the common ones; a
  // bad pair ends the run.  An empty text changes nothing.
  virtual void parse_options(const option_t* kind_options, const std::string& options);
  // The kind's name, also the name of its start and finish events.
  virtual const char* name() const { return name_str.c_str(); }

  // A new event of the kind the text names exactly, its options parsed;
  // null when no kind has that text.  The caller owns it.
  static raid_event_t* create(sim_t* sim, const std::string& kind, const std::string& options);
  // Builds the simulation's raid event list from "raid_events"; a piece that
  // names no kind or fails a check ends the run.
  static void init(sim_t* sim);
};

// ---------------------------------------------------------------------------
// Rating conversion, gear statistics, weapons and tier sets
// ---------------------------------------------------------------------------

// The rating worth 1.0 (100 percent) of each rated statistic at one level.
struct rating_t
{
  double spell_haste = 0, spell_hit = 0, spell_crit = 0;
  double attack_haste = 0, attack_hit = 0, attack_crit = 0;
  double expertise = 0, armor_penetration = 0;

  void init(int level);
  // The value at `level` from the values at levels 60, 70 and 80, linear in
  // between and held beyond the ends.
  static double interpolate(int level, double value_60, double value_70, double value_80);
};

// One value per statistic type.
struct gear_stats_t
{
  double attribute[ATTRIBUTE_MAX] = {};
  double resource[RESOURCE_MAX] = {};
  double spell_power = 0, spell_penetration = 0, mp5 = 0, attack_power = 0;
  double expertise_rating = 0, armor_penetration_rating = 0, hit_rating = 0, crit_rating = 0;
  double haste_rating = 0, weapon_dps = 0, weapon_speed = 0, armor = 0;

  void add_stat(int stat, double value);
  void set_stat(int stat, double value);
  double get_stat(int stat) const;
  void print(FILE* file) const;
  static double stat_mod(int stat);
};

// What a weapon buff adds to its player's current values when it is put on
// (sign 1) and takes back when another buff replaces it (sign -1).
typedef void (*weapon_buff_gain_t)(player_t* p, double bonus, double sign);

struct weapon_t
{
  int type = WEAPON_NONE;
  int school = SCHOOL_PHYSICAL;
  double damage = 0;
  double dps = 0;
  double swing_time = 2.0;
  int enchant = ENCHANT_NONE;
  double enchant_bonus = 0;  // bonus damage per shot of a ranged scope
  // The buff on the hand (oil, stone, poison, imbue) and its bonus, put on
  // through player_t::put_weapon_buff.  `buff_gain` is what the buff added
  // to the player (null for a buff whose effect is read from the hand while
  // it holds it); `buffs_put_on` has one bit per buff type this hand took in
  // the fight.  The player's reset clears them all.
  int buff_type = WEAPON_BUFF_NONE;
  double buff_bonus = 0;
  weapon_buff_gain_t buff_gain = nullptr;
  unsigned buffs_put_on = 0;
  int slot = SLOT_NONE;

  weapon_t(int type = WEAPON_NONE, double damage = 0, double swing_time = 2.0,
           int school = SCHOOL_PHYSICAL)
    : type(type), school(school), damage(damage), swing_time(swing_time)
  {
  }
  int group() const;
  double normalized_weapon_speed() const;
  double proc_chance_on_swing(double ppm, double adjusted_swing_time = 0) const;
  // Whether the hand can take that buff: it has not taken it yet this fight.
  // A hand takes each buff once, so two buffs for one hand in a list never
  // take turns at one instant; the one put on last stays.
  bool takes_buff(int buff) const { return !(buffs_put_on & (1u << buff)); }
};
static_assert(WEAPON_BUFF_MAX <= 32, "one bit per weapon buff");

// Worn tier-set pieces and the bonus switches of the player options.
struct set_bonus_t
{
  int count[23] = {};

  bool init(player_t* p);
  static int decode(const std::string& name);
  bool tier4_2pc() const;
  bool tier4_4pc() const;
  bool tier5_2pc() const;
  bool tier5_4pc() const;
  bool tier6_2pc() const;
  bool tier6_4pc() const;
  bool tier7_2pc() const;
  bool tier7_4pc() const;
  bool tier8_2pc() const;
  bool tier8_4pc() const;
  bool tier9_2pc() const;
  bool tier9_4pc() const;
  bool tier10_2pc() const;
  bool tier10_4pc() const;
  bool spellstrike() const;
};

// ---------------------------------------------------------------------------
// Items (the fields the player model reads; decoding is the gear area's)
// ---------------------------------------------------------------------------

// One token of an item encoding: "40sp" is the value 40 and the name "sp";
// a token without a leading number has the value 0 and itself as its name.
struct token_t
{
  std::string full, name;
  double value = 0;
};

// Splits an encoding at "_" into `tokens` (resized to fit); answers the count.
int parse_tokens(std::vector<token_t>& tokens, const std::string& encoding);

// One equipped item, built from its slot's option text.  It owns only its
// texts and values, so the player's vector copies it freely.  The effective
// encodings come from the option text, else the known-item tables (use and
// equip), else the download.
struct item_t
{
  sim_t* sim = nullptr;
  player_t* player = nullptr;
  int slot = SLOT_NONE;
  std::string options_str;  // as the user gave it; the canonical form once init succeeds
  std::string option_name_str, option_id_str, option_stats_str, option_gems_str, option_enchant_str,
    option_equip_str, option_use_str, option_weapon_str;
  std::string armory_name_str;  // the name a download gave
  std::string armory_id_str, armory_stats_str, armory_gems_str, armory_enchant_str,
    armory_weapon_str;
  std::string encoded_name_str;  // lower case, words joined by "_"
  std::string encoded_stats_str, encoded_gems_str, encoded_enchant_str, encoded_equip_str,
    encoded_use_str, encoded_weapon_str;
  gear_stats_t stats;  // stats, gems and enchant tokens together
  struct use_t
  {
    int stat = STAT_NONE, school = SCHOOL_NONE;
    double amount = 0, duration = 0, cooldown = 0;
  } use;
  struct equip_t
  {
    std::string trigger_str;  // "ondamage" ... "onattackmiss"; empty registers no proc
    int stat = STAT_NONE, school = SCHOOL_NONE, max_stacks = 0;
    double amount = 0, proc_chance = 0;  // a chance of 0 lets every trigger count
    double duration = 0, cooldown = 0;
  } equip;
  int enchant = ENCHANT_NONE;
  int unique = 0;  // set by the special-item code for items whose effect it handles

  item_t() {}
  item_t(player_t* player, const std::string& options);
  // Decodes the item; false after printing why (the caller ends the run).
  bool init();
  const char* name() const;
  const char* slot_name() const;
  bool active() const;
  // The player's weapon of a weapon slot; null for every other slot.
  weapon_t* weapon() const;

  // The steps of init, in its order.
  bool parse_options();
  bool decode_stats();
  bool decode_gems();
  bool decode_enchant();
  bool decode_equip();
  bool decode_use();
  bool decode_weapon();
  void encode_options();
};

struct unique_gear_t
{
  static void init(player_t* p);
  static void register_callbacks(player_t* p);
  // Fill the encoding from the known-item table when the name is in it.
  static bool get_use_encoding(std::string& encoding, const std::string& name);
  static bool get_equip_encoding(std::string& encoding, const std::string& name);
};

struct enchant_t
{
  static void init(player_t* p);
  static void register_callbacks(player_t* p);
};

struct consumable_t
{
  static void init_flask(player_t* p);
  static void init_elixirs(player_t* p);
  static void init_food(player_t* p);
  static action_t* create_action(player_t* p, const std::string& name, const std::string& options);
  static void list_names(name_list_t& names);  // the keywords create_action takes
};

// Completes the "min", "max" and "trigger" options of a mana restore (a
// potion, a gem): with no range given both ends take `fallback`, ends given
// the wrong way round swap, a missing maximum takes the trigger and a
// missing trigger the maximum.  Answers whether "max > 0 && trigger > 0"
// holds; the action ends the run with its own message when it does not.
template <typename N>
bool complete_mana_restore(N& min, N& max, N& trigger, N fallback)
{
  if (min == 0 && max == 0)
    min = max = fallback;
  if (min > max)
    std::swap(min, max);
  if (max == 0)
    max = trigger;
  if (trigger == 0)
    trigger = max;
  return max > 0 && trigger > 0;
}

// ---------------------------------------------------------------------------
// Named records: gains, procs and per-action statistics
// ---------------------------------------------------------------------------

struct gain_t
{
  std::string name;
  double actual = 0, overflow = 0;
  int id = 0;  // combat-log spell id; 0 derives one from the name
  gain_t* next = nullptr;
  explicit gain_t(const std::string& name) : name(name) {}
  void merge(const gain_t& other)
  {
    actual += other.actual;
    overflow += other.overflow;
  }
};

struct proc_t
{
  std::string name;
  double count = 0;
  double frequency = 0;
  proc_t* next = nullptr;
  explicit proc_t(const std::string& name) : name(name) {}
  void occur() { count++; }
  void merge(const proc_t& other) { count += other.count; }
};

struct stats_t;  // per-action statistics, declared with the action base

// One cell of a class's talent table: a talent's position in its tree
// (from 1; 0 or less ends the column) and the class field holding its rank.
struct talent_translation_t
{
  int index;
  int* address;
};

// A proc: registered in its listener's callback lists and run, last
// registered first, with the action concerned.  The listener owns it and
// deletes it once with itself, whatever the number of lists it is in.
struct action_callback_t
{
  sim_t* sim;
  player_t* listener;

  action_callback_t(sim_t* sim, player_t* listener) : sim(sim), listener(listener) {}
  virtual ~action_callback_t() {}
  virtual void trigger(action_t* action) = 0;
  virtual void reset() {}  // clears per-fight state at every player reset
};

// ---------------------------------------------------------------------------
// Buff objects: named timed effects of one player
// ---------------------------------------------------------------------------

struct pbuff_t;

// The up-time record of one buff: the samples of uptime_t, plus the buff's
// up and down periods in simulated seconds, its triggers and the iterations
// it was reset for.  Owned by the player's up-time list like every record.
struct buff_uptime_t : public uptime_t
{
  double up_time = 0, down_time = 0;
  int triggers = 0, iterations = 0;

  explicit buff_uptime_t(const std::string& name) : uptime_t(name) {}
  // Adds all six counts of another buff record; of a plain record, its samples.
  void merge(const uptime_t& other) override;
  // Percent of the simulated time the buff was up; 0 when it never was.
  virtual double percentage_time() const;
  // Triggers per iteration; the raw count before the first iteration.
  virtual double avg_triggers() const;
};

// Adds every record of `other` into `list`.  Every buff makes a record of
// its own, so a name may repeat: the k-th record of a name in `other` goes
// into the k-th record of that name in `list`, which is made (of the same
// kind, counts 0, after its namesakes) when `list` has fewer.  Records are
// never folded into one another.  Used by the merge of worker results.
void merge_uptimes(uptime_t*& list, const uptime_t* other);

// The pending end of a buff, from the simulation's event pool, named with
// the buff's `expiration_name`; its player is the buff's.  Posts itself.
// Like every timed effect's end, the buff never holds it once it is gone,
// and canceled with its player (a dismissed pet) it ends the buff at once.
struct buff_expiration_t : public event_t
{
  pbuff_t* buff;
  int aura_id;        // reported with the loss
  int trigger_count;  // the buff's `triggers` when posted or last moved

  buff_expiration_t(pbuff_t* buff, int aura_id, double duration);
  ~buff_expiration_t() override;
  void execute() override;
  void cancel() override;
};

// A timed effect of one player: duration, internal cooldown, trigger chance
// on its own stream ("<name>_buff"), effect value and aura id; it posts and
// moves its own expiration and keeps its own up-time record.  A class module
// makes it on the heap during the player's initialisation and keeps a plain
// pointer: the player's buff list owns it and deletes it with the player.
// Used by its simulation's thread only.
struct pbuff_t
{
  // `last_trigger` before the first trigger of a fight: the cooldown is ready.
  static constexpr double NEVER = -1.0e30;

  std::string name;
  player_t* player;
  double stacks = 0;  // 0 down, any other value up
  double value;
  buff_expiration_t* expiration = nullptr;  // pending, or null
  std::string expiration_name;              // name + "_Expiration"
  void (*on_expire)() = nullptr;            // run after each expiry
  int* counter = nullptr;                   // when set, raised by one while the buff is up
  double last_trigger = NEVER;
  double expires_at = 0;
  double uptime_since = 0;
  bool uptime_up = false;
  buff_uptime_t* uptime = nullptr;  // owned by the player's up-time list
  int aura_id;
  double chance;  // 0 triggers without a roll
  rng_t* rng = nullptr;
  double duration, cooldown;
  bool disabled;  // never triggers
  pbuff_t* next = nullptr;
  int triggers = 0, attempts = 0;  // over the whole run

  // A negative chance rolls its magnitude on a cyclic stream instead of a
  // distributed one.  Makes the up-time record and joins the buff list.
  pbuff_t(player_t* player, const std::string& name, double duration, double cooldown = 0,
          int aura_id = 0, double value = 0, bool disabled = false, double chance = 0);
  virtual ~pbuff_t() {}
  pbuff_t(const pbuff_t&) = delete;
  pbuff_t& operator=(const pbuff_t&) = delete;

  // Ends the buff now, reporting the loss when it was up.
  virtual void cancel();
  // Down, cooldown ready and no expiration, for a new fight; counts it.
  virtual void reset_iteration();
  // Books the time since the last update as up or down, then records `up`.
  virtual void uptime_update(bool up);
  // One up or down sample on the record.
  void update_old_uptime() { uptime->update(stacks != 0); }
  // Seconds left: 0 while down, 1 when up past its due time.
  virtual double expiration_time() const;
  // Sets the stacks and (re)starts the expiration; false when disabled, on
  // cooldown or the roll fails.  Duration 0 and aura id 0 take the buff's own.
  virtual bool trigger(double stacks = 1, double duration = 0, int aura_id = 0);
  // The three queries sample the buff unless asked not to.  Inline: spells
  // ask them several times a cast.
  bool is_up(bool no_sample = false)
  {
    if (!no_sample)
      update_old_uptime();
    return stacks != 0;
  }
  double mul_value(bool no_sample = false) { return is_up(no_sample) ? value : 1; }  // else 1
  double add_value(bool no_sample = false) { return is_up(no_sample) ? value : 0; }  // else 0
  // Takes one stack; at none left the buff ends.  Answers whether still up.
  virtual bool dec_buff(bool no_sample = false);

  // Up and triggered more than "reaction_time" ago: seen long enough to react.
  bool may_react() const;
  // Up for at least `time` more seconds (an action's execute time).
  bool lasts_through(double time) const;
};

// The player's buffs, most recently added first.  It owns them and deletes
// them when the player goes.
struct buff_list_t
{
  int count = 0;
  pbuff_t* head = nullptr;

  buff_list_t() {}
  ~buff_list_t();
  buff_list_t(const buff_list_t&) = delete;
  buff_list_t& operator=(const buff_list_t&) = delete;

  void add_buff(pbuff_t* buff);
  // Every buff's reset_iteration, head first; run by player_t::reset.
  void reset_buffs();
  // The most recently added buff of that name, compared after
  // proper_option_name on both sides; null when none.
  pbuff_t* find_buff(const std::string& name) const;
  // Whether such a buff exists and is up.
  bool chk_buff(const std::string& name) const;
};

// ---------------------------------------------------------------------------
// Kept composite statistics
// ---------------------------------------------------------------------------

// The thread's statistic stamp: every write to a stat_input_t raises it.  A
// composite statistic kept at a stamp (kept_stat_t) is what its formula
// would give again while the stamp stands, since everything the formula
// reads is a stat_input_t or fixed when the player is built.  Each worker
// thread takes a range of its own first (stat_stamp_take_range), so that a
// value kept on one thread never meets an equal stamp on another.
inline constinit thread_local uint64_t stat_stamp = 1;
void stat_stamp_take_range();

// A statistic that kept composites read (an attribute, a raid buff's value,
// attack power...).  It reads as its value; every write raises stat_stamp,
// whoever makes it (an ability, a proc, a raid buff, a reset), so writers
// have nothing to remember.
template <typename T>
struct stat_input_t
{
  using bits_t = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
  static_assert(sizeof(T) == sizeof(bits_t));
  T value;

  constexpr stat_input_t(T v = T()) : value(v) {}
  stat_input_t(const stat_input_t&) = default;
  // a copy is a write like any other
  stat_input_t& operator=(const stat_input_t& other) { return *this = other.value; }
  // the same bits written again change nothing a kept value read
  stat_input_t& operator=(T v)
  {
    if (std::bit_cast<bits_t>(v) != std::bit_cast<bits_t>(value))
    {
      value = v;
      stat_stamp++;
    }
    return *this;
  }
  operator T() const { return value; }
  T operator->() const requires std::is_pointer_v<T> { return value; }

  stat_input_t& operator+=(T v) { return *this = value + v; }
  stat_input_t& operator-=(T v) { return *this = value - v; }
  stat_input_t& operator*=(T v) { return *this = value * v; }
  stat_input_t& operator/=(T v) { return *this = value / v; }
  stat_input_t& operator++() { return *this = value + 1; }
  stat_input_t& operator--() { return *this = value - 1; }
  T operator++(int)
  {
    T before = value;
    *this = value + 1;
    return before;
  }
  T operator--(int)
  {
    T before = value;
    *this = value - 1;
    return before;
  }
};

// A composite statistic and the stamp it was worked out at (0: none kept).
struct kept_stat_t
{
  uint64_t stamp = 0;
  double value = 0;
};

// ---------------------------------------------------------------------------
// Players
// ---------------------------------------------------------------------------

// The shortest a fight counts as in every per-second figure.
constexpr double min_fight_seconds = 1.0;

// Reused turns.  A player whose scan of its actions found nothing ready, and
// whose every foreground test only reads (see action_t::ready), gets the
// same answer again, without a scan, while nothing the tests read has
// changed and none of their false answers has run out; alone in the fight,
// the turns that would give it are counted on, not posted, up to the first
// that may not.  An idle pet's polls, which find nothing, are counted on the
// same way.  What the player keeps for that, in its `reuse`; the fight's own
// part is sim_reuse_t, the code qb_reuse.cpp.
struct scan_watched_t;
struct scan_reuse_t
{
  // Every foreground action's test only reads: set when the scan's list is
  // built.
  bool reusable = false;
  // The kept scan: the state epoch right after it (0: none kept) and the
  // clock time before which its false answers hold.  While the next event
  // is this player's own poll, nothing it read has changed.
  uint64_t epoch = 0;
  double until = 0;
  // Kept past other players' events too (only beside other players): while
  // no event of this player's family ran but its poll (`family_seen`), nor
  // one of nobody's (`global_seen`), the target's health and time to die
  // are in the ranges its answers hold in, the one field of another
  // player's records it read is as it was (`other`, `other_value`), and so
  // is what other players' events write here (`watched`, made at the first
  // kept scan).
  bool watching = false;
  uint64_t family_seen = 0, global_seen = 0;
  double health_low = -INFINITY, health_high = INFINITY;
  double death_low = -INFINITY, death_high = INFINITY;
  const stat_input_t<int>* other = nullptr;
  int other_value = 0;
  std::unique_ptr<scan_watched_t> watched;
  // Events of this player and of its pets, counted on `family` (the player
  // itself, a pet's owner), and the state epoch of the last of them.
  player_t* family = nullptr;
  uint64_t family_events = 0, family_epoch = 0;
  // Other players' events write state of this one that only it reads in its
  // own records (a party member's crit gives a rogue's Honor Among Thieves
  // point): its scans are never kept past another player's event.
  bool written_by_others = false;
  // Polls counted on instead of posted, from `poll_next` every `poll_gap`
  // seconds, and booked as they would have run when something reads what
  // they write: an idle pet's (`idle_polling`), or this player's reused
  // turns (`idle_reusing` too), which end at the turn posted after them.
  bool idle_polling = false, idle_reusing = false;
  double poll_next = 0, poll_gap = 0;
};

// One simulated actor: a raid member of one of the ten classes, or a pet.
// Built by its class factory and appended to the simulation's player list;
// the simulation owns and deletes every player, pets included.  A player
// owns its actions, items, named records, random streams and the callbacks
// whose listener it is; not its pets.  Used by the thread of its simulation
// only.
struct player_t
{
  // Identity and links
  sim_t* sim;
  std::string name_str, talents_str, glyphs_str, id_str, region_str, server_str;
  // The class's own name of the glyph a "glyphs" text calls so (either
  // spelling), null when the class has none; set when the glyphs are read,
  // empty for a class that reads none.
  std::function<const char*(const std::string&)> glyph_name;
  // Whether the class reads its "glyphs" text; the report shows it only then.
  bool glyphs_read = true;
  player_t* next = nullptr;
  int index = 0;
  int type = PLAYER_NONE;
  int level = 80;
  int party = 0, member = 0;
  double distance = 0;
  double gcd_ready = 0, base_gcd = 1.5;
  int stunned = 0, moving = 0, sleeping = 0, initialized = 0;
  rating_t rating;
  pet_t* pet_list = nullptr;
  std::vector<option_t> options;
  std::string professions_str;
  int profession[PROFESSION_MAX] = {};
  std::string race_str;
  int race = RACE_NONE;

  // Haste, attributes and spell statistics
  double initial_haste_rating = 0;
  stat_input_t<double> haste_rating = 0;
  stat_input_t<double> spell_haste = 1.0, attack_haste = 1.0;
  // What the kept composites read is a stat_input_t (see kept_stats), and so
  // is every current value a statistic change adds to (stat_fields), as the
  // change's table points at them all alike.
  stat_input_t<double> attribute[ATTRIBUTE_MAX] = {};
  double attribute_base[ATTRIBUTE_MAX] = {}, attribute_initial[ATTRIBUTE_MAX] = {};
  stat_input_t<double> attribute_multiplier[ATTRIBUTE_MAX] = { 1, 1, 1, 1, 1, 1 };
  double attribute_multiplier_initial[ATTRIBUTE_MAX] = { 1, 1, 1, 1, 1, 1 };
  double base_spell_power = 0;
  double spell_power_initial[SCHOOL_MAX + 1] = {}, spell_power[SCHOOL_MAX + 1] = {};
  double base_spell_hit = 0, initial_spell_hit = 0;
  stat_input_t<double> spell_hit = 0;
  double base_spell_crit = 0, initial_spell_crit = 0;
  stat_input_t<double> spell_crit = 0;
  double base_spell_penetration = 0, initial_spell_penetration = 0;
  stat_input_t<double> spell_penetration = 0;
  double base_mp5 = 0, initial_mp5 = 0;
  stat_input_t<double> mp5 = 0;
  double spell_power_multiplier = 1.0, initial_spell_power_multiplier = 1.0;
  stat_input_t<double> spell_power_per_intellect = 0;
  double initial_spell_power_per_intellect = 0;
  stat_input_t<double> spell_power_per_spirit = 0;
  double initial_spell_power_per_spirit = 0;
  stat_input_t<double> spell_crit_per_intellect = 0;
  double initial_spell_crit_per_intellect = 0;
  double mp5_per_intellect = 0, mana_regen_base = 0, mana_regen_while_casting = 0;
  double energy_regen_per_second = 0, focus_regen_per_second = 0;
  double last_cast = 0;

  // Attack and defence statistics
  double base_attack_power = 0, initial_attack_power = 0;
  stat_input_t<double> attack_power = 0;
  double base_attack_hit = 0, initial_attack_hit = 0;
  stat_input_t<double> attack_hit = 0;
  double base_attack_expertise = 0, initial_attack_expertise = 0;
  stat_input_t<double> attack_expertise = 0;
  double base_attack_crit = 0, initial_attack_crit = 0;
  stat_input_t<double> attack_crit = 0;
  double base_attack_penetration = 0, initial_attack_penetration = 0;
  stat_input_t<double> attack_penetration = 0;
  double attack_power_multiplier = 1.0, initial_attack_power_multiplier = 1.0;
  stat_input_t<double> attack_power_per_strength = 0;
  double initial_attack_power_per_strength = 0;
  stat_input_t<double> attack_power_per_agility = 0;
  double initial_attack_power_per_agility = 0;
  stat_input_t<double> attack_crit_per_agility = 0;
  double initial_attack_crit_per_agility = 0;
  int position = POSITION_BEHIND;  // a position_type, or in front
  double base_armor = 0, initial_armor = 0;
  stat_input_t<double> armor = 0;
  double armor_snapshot = 0;
  double armor_per_agility = 2.0;
  bool armor_snapshots = false;

  // Weapons
  weapon_t main_hand_weapon, off_hand_weapon, ranged_weapon;

  // Resources
  double resource_base[RESOURCE_MAX] = {}, resource_initial[RESOURCE_MAX] = {},
         resource_max[RESOURCE_MAX] = {}, resource_current[RESOURCE_MAX] = {};
  double mana_per_intellect = 0, health_per_stamina = 0;
  gain_t* initial_mana = nullptr;  // "initial_mana", made at a mana user's first fight
  std::vector<player_t*> replenishment_targets;

  // Consumables
  std::string flask_str, elixirs_str, food_str;
  int elixir_battle = 0, elixir_guardian = 0, flask = 0, food = 0;
  int potion_used = 0;  // a potion was drunk this iteration

  // Action state
  action_t* executing = nullptr;
  action_t* channeling = nullptr;
  event_t* readying = nullptr;
  bool in_combat = false;

  // Callback lists, walked from the last registered to the first
  std::vector<action_callback_t*> resource_gain_callbacks[RESOURCE_MAX],
    resource_loss_callbacks[RESOURCE_MAX];
  std::vector<action_callback_t*> attack_result_callbacks[RESULT_MAX],
    spell_result_callbacks[RESULT_MAX];
  std::vector<action_callback_t*> tick_callbacks, tick_damage_callbacks, direct_damage_callbacks;

  // Action list
  action_t* action_list = nullptr;
  action_t** action_list_end = &action_list;  // the last action's next link, where a new one goes
  // The actions the ready scan looks at, in list order: those not background
  // when the list was last built, and those ever lent to the foreground.  A
  // guardian of background chains then scans nothing.
  std::vector<action_t*> foreground_actions;
  bool foreground_actions_stale = true;
  void list_foreground_actions();
  // The first foreground action for which `ready` holds, in list order, or
  // null; one that fails and asks to be waited for ("wait_on_ready=1") ends
  // the search with nothing.
  template <typename Test>
  action_t* scan_foreground(Test ready);
  // What the player keeps for its reused turns (see scan_reuse_t).
  scan_reuse_t reuse;
  uint64_t action_list_version = 1;  // rises whenever an action joins or leaves the list
  std::string action_list_str, action_list_skip;
  int action_list_default = 0;
  int quiet = 0;
  action_t* last_foreground_action = nullptr;
  // Turns and polls counted on instead of posted (see scan_reuse_t): an
  // idle pet's polls, a lone player's reused turns.  Whether the coming ones
  // are counted on, at `gap` seconds apart, and starting that.
  bool count_idle_polls(double gap);
  bool count_reused_turns(double gap);
  bool start_idle_polls(double gap);
  bool start_reused_turns(double gap);
  void end_reused_turns(const event_t* running);
  void book_idle_polls(double before);
  void post_idle_poll();
  // The kept scan: whether it still holds now (then it is given again), and
  // keeping the answer of a scan that found nothing.
  bool kept_scan_holds();
  void keep_scan();
  // The self-check build's fresh scan (QUILLBEX_CHECK_REUSE), at the clock
  // time `at` on the state as it is: it stops the run, naming the player,
  // the action and the time, when an action is ready there, which `answer`
  // (what was reused) said none was, or when a test changes the fight.
  void check_nothing_ready(double at, const char* answer);

  // Iteration and run totals, and the analysed results
  double last_action_time = 0, total_seconds = 0, total_waiting = 0;
  // The per-second figures (dps and its spread, resource per second, the
  // dps timeline) count a fight as `min_fight_seconds` at least, so a fight
  // the opener ends shows its damage, not that damage over a microsecond:
  // this is what that adds to `total_seconds`, 0 when no fight was shorter.
  double short_fight_padding = 0;
  // This fight's booked waiting, when the last hold ends, and waiting booked
  // for a hold that has not begun: when the fight ends, waiting past the
  // player's last event, or never begun, is taken back.
  double iteration_waiting = 0, waiting_end = 0, waiting_unstarted = 0;
  double iteration_dmg = 0, total_dmg = 0;
  double resource_lost[RESOURCE_MAX] = {}, resource_gained[RESOURCE_MAX] = {};
  // Where regeneration's gains also add what they actually gave, when a class
  // counts that income apart (the mage's rotations); null for the rest.
  double* regen_gain_tally = nullptr;
  // Regeneration's square root of the intellect, kept with the intellect it
  // was taken of: the intellect changes far less often than every second.
  double regen_root_of = NAN, regen_root = 0;
  double dps = 0, dps_min = 0, dps_max = 0, dps_std_dev = 0, dps_error = 0;
  double dpr = 0, rps_gain = 0, rps_loss = 0;
  proc_t* proc_list = nullptr;
  gain_t* gain_list = nullptr;
  stats_t* stats_list = nullptr;
  uptime_t* uptime_list = nullptr;
  std::vector<double> timeline_resource, timeline_dmg, timeline_dps, iteration_dps;
  std::vector<int> distribution_dps;
  std::string action_dpet_chart, action_dmg_chart, gains_chart, uptimes_and_procs_chart,
    timeline_resource_chart, timeline_dps_chart, distribution_dps_chart;
  std::string gear_weights_wowhead_link, gear_weights_lootrank_link, gear_weights_pawn_string;

  // Gear
  std::string save_str, items_str, meta_gem_str;
  std::vector<item_t> items;
  gear_stats_t stats, gear, enchant;
  set_bonus_t set_bonus;
  int meta_gem = META_GEM_NONE;

  // Scale factors (written and read by the scaling step): dps per point of
  // each statistic, the same divided by the factor of `normalized_to`, and
  // the dps lost per millisecond of added lag
  gear_stats_t scale_factors, normalized_scale_factors;
  int normalized_to = STAT_NONE;
  double lag_scale_factor = 0;
  int scales_with[STAT_MAX] = {};

  // Shared records, written and read by name across the system.  The raid
  // buffs on the player: amounts, then other players, then flags and stacks.
  // Kept free of padding, which the compiler refuses here: a kept scan
  // compares its copy as bytes (scan_watched_t).  The kept composites read
  // several of them, and the raid buff tables point at them all alike, so
  // every amount and flag is a stat_input_t.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
  struct buffs_t
  {
    stat_input_t<double> arcane_brilliance;
    stat_input_t<double> blessing_of_wisdom;
    stat_input_t<double> divine_spirit;
    stat_input_t<double> cast_time_reduction;
    stat_input_t<double> demonic_pact;
    stat_input_t<double> flametongue_totem;
    stat_input_t<double> fortitude;
    stat_input_t<double> innervate;
    stat_input_t<double> glyph_of_innervate;
    stat_input_t<double> mana_cost_reduction;
    stat_input_t<double> mana_spring;
    stat_input_t<double> mark_of_the_wild;
    stat_input_t<double> strength_of_earth;
    stat_input_t<double> totem_of_wrath;
    stat_input_t<double> windfury_totem;
    player_t* demonic_pact_pet;
    stat_input_t<player_t*> focus_magic;
    stat_input_t<int> abominations_might;
    stat_input_t<int> battle_shout;
    stat_input_t<int> blessing_of_kings;
    stat_input_t<int> blessing_of_might;
    stat_input_t<int> bloodlust;
    stat_input_t<int> elemental_oath;
    stat_input_t<int> ferocious_inspiration;
    stat_input_t<int> focus_magic_feedback;
    stat_input_t<int> hysteria;
    stat_input_t<int> mongoose_mh;
    stat_input_t<int> mongoose_oh;
    stat_input_t<int> power_infusion;
    stat_input_t<int> rampage;
    stat_input_t<int> replenishment;
    stat_input_t<int> shadow_form;
    stat_input_t<int> tricks_of_the_trade;
    stat_input_t<int> unleashed_rage;
    stat_input_t<int> water_elemental;
    stat_input_t<int> wrath_of_air;
    stat_input_t<int> tier4_2pc, tier4_4pc, tier5_2pc, tier5_4pc, tier6_2pc, tier6_4pc, tier7_2pc,
      tier7_4pc, tier8_2pc, tier8_4pc, tier9_2pc, tier9_4pc, tier10_2pc, tier10_4pc;
    stat_input_t<int> unused;  // makes the flags an even number, for the amounts' alignment
  };
#pragma GCC diagnostic pop
  buffs_t buffs = {};
  struct expirations_t
  {
    event_t* focus_magic_feedback;
    event_t* hysteria;
    event_t* replenishment;
    event_t* tricks_of_the_trade;
    event_t *tier4_2pc, *tier4_4pc, *tier5_2pc, *tier5_4pc, *tier6_2pc, *tier6_4pc, *tier7_2pc,
      *tier7_4pc, *tier8_2pc, *tier8_4pc, *tier9_2pc, *tier9_4pc, *tier10_2pc, *tier10_4pc;
  } expirations = {};
  struct cooldowns_t
  {
    double bloodlust;
    double tier4_2pc, tier4_4pc, tier5_2pc, tier5_4pc, tier6_2pc, tier6_4pc, tier7_2pc, tier7_4pc,
      tier8_2pc, tier8_4pc, tier9_2pc, tier9_4pc, tier10_2pc, tier10_4pc;
  } cooldowns = {};

  // The base player's fixed named records, made by the initialisation chain.
  struct gains_t
  {
    gain_t *blessing_of_wisdom, *dark_rune, *energy_regen, *focus_regen, *innervate,
      *glyph_of_innervate, *judgement_of_wisdom, *mana_potion, *mana_spring, *mana_tide, *mp5_regen,
      *replenishment, *restore_mana, *spellsurge, *spirit_intellect_regen, *vampiric_touch,
      *water_elemental;
    gain_t *tier4_2pc, *tier4_4pc, *tier5_2pc, *tier5_4pc, *tier6_2pc, *tier6_4pc, *tier7_2pc,
      *tier7_4pc, *tier8_2pc, *tier8_4pc, *tier9_2pc, *tier9_4pc, *tier10_2pc, *tier10_4pc;
  } gains = {};
  struct procs_t
  {
    proc_t* honor_among_thieves_donor;
    proc_t *tier4_2pc, *tier4_4pc, *tier5_2pc, *tier5_4pc, *tier6_2pc, *tier6_4pc, *tier7_2pc,
      *tier7_4pc, *tier8_2pc, *tier8_4pc, *tier9_2pc, *tier9_4pc, *tier10_2pc, *tier10_4pc;
  } procs = {};
  struct uptimes_t
  {
    uptime_t *moving, *replenishment, *stunned;
    uptime_t *tier4_2pc, *tier4_4pc, *tier5_2pc, *tier5_4pc, *tier6_2pc, *tier6_4pc, *tier7_2pc,
      *tier7_4pc, *tier8_2pc, *tier8_4pc, *tier9_2pc, *tier9_4pc, *tier10_2pc, *tier10_4pc;
  } uptimes = {};
  struct rngs_t
  {
    rng_t *tier4_2pc, *tier4_4pc, *tier5_2pc, *tier5_4pc, *tier6_2pc, *tier6_4pc, *tier7_2pc,
      *tier7_4pc, *tier8_2pc, *tier8_4pc, *tier9_2pc, *tier9_4pc, *tier10_2pc, *tier10_4pc;
    rng_t *lag_channel, *lag_gcd, *lag_queue;
  } rngs = {};
  buff_list_t buff_list;  // the newer buff objects; owns them
  rng_t* rng_list = nullptr;

  player_t(sim_t* sim, int type, const std::string& name);
  virtual ~player_t();
  player_t(const player_t&) = delete;
  player_t& operator=(const player_t&) = delete;

  virtual const char* name() const
  {
    return name_str.c_str();
  }
  virtual const char* id();

  // The initialisation chain, run once by init in a fixed order.
  virtual void init();
  virtual void init_glyphs();
  virtual void init_base() = 0;
  virtual void init_items();
  virtual void init_core();
  virtual void init_race();
  virtual void init_spell();
  virtual void init_attack();
  virtual void init_defense();
  virtual void init_weapon(weapon_t* w);
  virtual void init_unique_gear();
  virtual void init_enchant();
  virtual void init_resources(bool force = false);
  virtual void init_consumables();
  virtual void init_professions();
  virtual void init_actions();
  virtual void init_rating();
  virtual void init_scaling();
  virtual void init_gains();
  virtual void init_procs();
  virtual void init_uptimes();
  virtual void init_rng();
  virtual void init_stats();

  // Iteration hooks
  virtual void reset();
  virtual void combat_begin();
  virtual void combat_end();

  // Composite statistics: what actions read
  virtual double composite_attack_power() const;
  virtual double composite_attack_crit() const;
  virtual double composite_attack_expertise() const
  {
    return attack_expertise;
  }
  virtual double composite_attack_hit() const
  {
    return attack_hit;
  }
  virtual double composite_attack_penetration() const
  {
    return attack_penetration;
  }
  virtual double composite_armor() const;
  virtual double composite_armor_snapshot() const
  {
    return armor_snapshot;
  }
  virtual double composite_spell_power(int school) const;
  // The raid's spell-power term of composite_spell_power (0 for guardians).
  double raid_spell_power() const;
  virtual double composite_spell_crit() const;
  virtual double composite_spell_hit() const
  {
    return spell_hit;
  }
  double composite_spell_penetration() const
  {
    return spell_penetration;
  }
  virtual double composite_attack_power_multiplier() const;
  double composite_spell_power_multiplier() const
  {
    return spell_power_multiplier;
  }
  virtual double composite_attribute_multiplier(int attr) const;
  virtual double strength() const;
  virtual double agility() const;
  virtual double stamina() const;
  virtual double intellect() const;
  virtual double spirit() const;
  // The base composites that every hit reads, kept until a statistic they
  // read is written (stat_input_t): attack power, attack crit, spell crit,
  // the attributes' share of spell power, and the spells' and the attacks'
  // haste (spell_t::haste, attack_t::haste).
  struct kept_stats_t
  {
    kept_stat_t attack_power, attack_crit, spell_crit, spell_power_of_attributes;
    kept_stat_t spell_haste, attack_haste;
  };
  mutable kept_stats_t kept_stats;
  // What `formula` gives, worked out again only when a statistic was written
  // since `kept` was.  The self-check build (QUILLBEX_CHECK_REUSE) works out
  // every kept value again and stops the run, naming the player and `what`,
  // when the bits differ: the formula read something that is no stat_input_t.
  template <typename Formula>
  double keep(kept_stat_t& kept, const char* what, Formula formula) const;

  // Action flow
  virtual void interrupt();
  virtual void clear_debuffs();
  virtual void schedule_ready(double delta = 0, bool waiting = false);
  // Books `seconds` of waiting, held from now on, or (held_now false) by a
  // hold that begins later, with start_booked_wait.
  void book_waiting(double seconds, bool held_now = true);
  void start_booked_wait(double hold);
  virtual double available() const
  {
    return 0.1;
  }
  virtual action_t* execute_action();
  void lend_foreground(action_t* a);

  // Resources
  virtual void regen(double periodicity);
  // One of regen's gains: resource_gain's booking, without an action or an override.
  void regen_gain(int resource, double amount, gain_t* source);
  virtual double resource_gain(int resource, double amount, gain_t* source = nullptr,
                               action_t* action = nullptr);
  virtual double resource_loss(int resource, double amount, action_t* action = nullptr);
  bool resource_available(int resource, double cost) const;
  // After a buff changed the attributes the maxima come from during a fight
  // (a raid buff cast mid-fight): every maximum is derived afresh and each
  // current value moves only by its maximum's rise, so nobody is refilled.
  void recalculate_resources();
  virtual int primary_resource() const
  {
    return RESOURCE_NONE;
  }
  virtual int primary_role() const
  {
    return 4;
  }
  virtual int primary_tree() const
  {
    return TALENT_TREE_MAX;
  }
  virtual void stat_gain(int stat, double amount);
  virtual void stat_loss(int stat, double amount);

  // Pets
  virtual void summon_pet(const char* name);
  virtual void dismiss_pet(const char* name);

  // Callbacks
  virtual void register_callbacks();
  virtual void register_resource_gain_callback(int resource, action_callback_t* cb);
  virtual void register_resource_loss_callback(int resource, action_callback_t* cb);
  virtual void register_attack_result_callback(int result_mask, action_callback_t* cb);
  virtual void register_spell_result_callback(int result_mask, action_callback_t* cb);
  virtual void register_tick_callback(action_callback_t* cb);
  virtual void register_tick_damage_callback(action_callback_t* cb);
  virtual void register_direct_damage_callback(action_callback_t* cb);

  // Talents and options
  virtual bool get_talent_trees(std::vector<int*>& tree1, std::vector<int*>& tree2,
                                std::vector<int*>& tree3,
                                const talent_translation_t translation[][3]);
  virtual bool get_talent_trees(std::vector<int*>& tree1, std::vector<int*>& tree2,
                                std::vector<int*>& tree3);
  virtual bool parse_talents(std::vector<int*>& talent_tree, const std::string& talent_string);
  virtual bool parse_talents(const std::string& talent_string);
  virtual bool parse_talents_mmo(const std::string& talent_string);
  virtual bool parse_talents_wowhead(const std::string& talent_string);
  virtual bool parse_talents(const std::string& talent_string, int tree);
  virtual std::vector<option_t>& get_options();
  virtual bool save(FILE* file);

  // Factories and the rest
  virtual action_t* create_action(const std::string& name, const std::string& options);
  // Builds one action through create_action and names an option text the
  // action never read, so an entry's options never pass unread in silence.
  // Null for a name no factory knows.
  action_t* build_action(const std::string& name, const std::string& options);
  virtual pet_t* create_pet(const std::string& name);
  virtual pet_t* find_pet(const std::string& name);
  // Adds the names the player's own tables take, for the reference of
  // names: a class its actions, its glyphs and the pets "pet" takes (by
  // default the pets built with the player).
  virtual void list_names(name_list_t& names);
  // Adds the generic actions' keywords, which create_action tries after a
  // class's own.
  static void list_generic_actions(name_list_t& names);
  virtual void trigger_replenishment();
  virtual struct act_expression_t* create_expression(action_t* action, const std::string& name,
                                                     const std::string& prefix,
                                                     const std::string& suffix, int kind);

  // Non-virtual services
  bool is_pet() const
  {
    return type == PLAYER_PET || type == PLAYER_GUARDIAN;
  }
  // Both hands hold a weapon.
  bool dual_wield() const
  {
    return main_hand_weapon.type != WEAPON_NONE && off_hand_weapon.type != WEAPON_NONE;
  }
  bool recent_cast() const;
  // The end of a stun readies the player only when it is free to act: awake,
  // unstunned, with actions, no ready event pending and nothing being cast or
  // channelled.  Answers whether it was readied.
  bool ready_after_stun();
  void recalculate_haste();
  // Puts a buff on a hand: the buff it replaces takes back what it added,
  // then `gain` (null: nothing to add) adds the new one's bonus.
  void put_weapon_buff(weapon_t& hand, int buff, double bonus = 0,
                       weapon_buff_gain_t gain = nullptr);
  void aura_gain(const char* name, int id = 0);
  void aura_loss(const char* name, int id = 0);
  // What the raid switches give this buff at combat begin (0 when no switch
  // gives it, or the switch is off): a class's own raid buff falls back to
  // this value when it ends, never below it.
  int raid_buff_floor(stat_input_t<int> buffs_t::*buff) const;
  double raid_buff_floor(stat_input_t<double> buffs_t::*buff) const;
  item_t* find_item(const std::string& name);
  // The item worn in that slot, or null.
  const item_t* slot_item(int slot) const;
  // The action list's services (defined with the action base): the first
  // action of that exact name or null; a cooldown of `duration` seconds from
  // now, and an absolute `ready_time`, for every action of the group, never
  // shortening a later one.
  action_t* find_action(const std::string& name);
  void share_cooldown(const std::string& group, double duration);
  void share_duration(const std::string& group, double ready_time);
  gain_t* get_gain(const std::string& name);
  proc_t* get_proc(const std::string& name);
  uptime_t* get_uptime(const std::string& name);
  stats_t* get_stats(const std::string& name);
  rng_t* get_rng(const std::string& name, int kind = RNG_KIND_DEFAULT);
  // The stream get_rng answers, with its own range averaging off, so that
  // every range drawn on it is drawn whatever "average_range" says.  Where
  // get_rng would answer a stream other users share (the simulation's
  // "global" or "global_deterministic" one), that stream keeps its flag: the
  // player gets a stream of its own of that name that draws its numbers from
  // the shared one, so the simulation's sequence of draws stays the same.
  rng_t* get_drawing_rng(const std::string& name, int kind = RNG_KIND_DEFAULT);

  struct death_knight_t* cast_death_knight();
  struct druid_t* cast_druid();
  struct hunter_t* cast_hunter();
  struct mage_t* cast_mage();
  struct paladin_t* cast_paladin();
  struct priest_t* cast_priest();
  struct rogue_t* cast_rogue();
  struct shaman_t* cast_shaman();
  struct warlock_t* cast_warlock();
  struct warrior_t* cast_warrior();
  pet_t* cast_pet();

  // Builds the player or pet that a class keyword or "pet" names; null when
  // nothing can be built.
  static player_t* create(sim_t* sim, const std::string& type, const std::string& name);
  static std::vector<std::string> class_keywords();  // in the order create tries them
  static player_t* create_death_knight(sim_t* sim, const std::string& name);
  static player_t* create_druid(sim_t* sim, const std::string& name);
  static player_t* create_hunter(sim_t* sim, const std::string& name);
  static player_t* create_mage(sim_t* sim, const std::string& name);
  static player_t* create_priest(sim_t* sim, const std::string& name);
  static player_t* create_paladin(sim_t* sim, const std::string& name);
  static player_t* create_rogue(sim_t* sim, const std::string& name);
  static player_t* create_shaman(sim_t* sim, const std::string& name);
  static player_t* create_warlock(sim_t* sim, const std::string& name);
  static player_t* create_warrior(sim_t* sim, const std::string& name);
};

// A player that belongs to an owner.  It sits in the simulation's list like
// any player (the simulation deletes it) and sleeps until summoned.
struct pet_t : public player_t
{
  std::string full_name_str;  // owner's name, "_" and the pet's own name
  player_t* owner;
  pet_t* next_pet = nullptr;
  double stamina_per_owner = 0.75, intellect_per_owner = 0.3;
  double summon_time = 0;

  pet_t(sim_t* sim, player_t* owner, const std::string& name, bool guardian = false);
  const char* name() const override { return full_name_str.c_str(); }
  const char* id() override;
  void init() override;
  void init_base() override {}
  void reset() override;
  double composite_attack_hit() const override { return owner->composite_attack_hit(); }
  double composite_spell_hit() const override { return owner->composite_spell_hit(); }
  double stamina() const override;
  double intellect() const override;
  action_t* create_action(const std::string& name, const std::string& options) override;
  // Wakes the pet, refills its resources and readies it (unless it is stunned,
  // already has a ready event pending, or is still casting or channelling).
  virtual void summon();
  // Puts the pet to sleep and cancels its actions and every pending event of it.
  virtual void dismiss();
};

template <typename Formula>
inline double player_t::keep(kept_stat_t& kept, const char* what, Formula formula) const
{
  if (kept.stamp == stat_stamp) [[likely]]
  {
#ifdef QUILLBEX_CHECK_REUSE
    double fresh = formula();
    if (std::bit_cast<uint64_t>(fresh) != std::bit_cast<uint64_t>(kept.value))
      quit_run("quillbex: Stat check: %s's kept %s is %.17g where its formula gives %.17g.\n",
               name(), what, kept.value, fresh);
#else
    (void)what;
#endif
    return kept.value;
  }
  // taken first: a formula that wrote a statistic leaves nothing kept
  uint64_t now = stat_stamp;
  kept.value = formula();
  kept.stamp = now;
  return kept.value;
}

// Blessing of Kings raises every attribute by 10%.  The attributes are
// defined here so that a class whose type is known can inline them: attack
// power reads several of them on every hit.
inline double player_t::composite_attribute_multiplier(int attr) const
{
  assert(attr >= 0 && attr < ATTRIBUTE_MAX);
  double m = attribute_multiplier[attr];
  if (buffs.blessing_of_kings)
    m *= 1.1;
  return m;
}

// Each attribute: the current value plus the raid buffs that add to it,
// times the attribute's multiplier (Kings included).
inline double player_t::strength() const
{
  return (attribute[ATTR_STRENGTH] + buffs.mark_of_the_wild + buffs.strength_of_earth) *
         composite_attribute_multiplier(ATTR_STRENGTH);
}

inline double player_t::agility() const
{
  return (attribute[ATTR_AGILITY] + buffs.mark_of_the_wild + buffs.strength_of_earth) *
         composite_attribute_multiplier(ATTR_AGILITY);
}

inline double player_t::stamina() const
{
  return (attribute[ATTR_STAMINA] + buffs.mark_of_the_wild + buffs.fortitude) *
         composite_attribute_multiplier(ATTR_STAMINA);
}

inline double player_t::intellect() const
{
  return (attribute[ATTR_INTELLECT] + buffs.mark_of_the_wild + buffs.arcane_brilliance) *
         composite_attribute_multiplier(ATTR_INTELLECT);
}

inline double player_t::spirit() const
{
  return (attribute[ATTR_SPIRIT] + buffs.mark_of_the_wild + buffs.divine_spirit) *
         composite_attribute_multiplier(ATTR_SPIRIT);
}

// Writes a class's default action list into the player's "actions" text,
// "/"-joined, so that a class's init_actions reads like the list it makes:
//   action_list_builder_t a(this);
//   a.add("flask,type=frost_wyrm/arcane_brilliance").add_if(talents.combustion, "combustion");
// Run only while the text is empty; it marks the list as the default one.
struct action_list_builder_t
{
  player_t* player;
  std::string& list;

  explicit action_list_builder_t(player_t* p);
  // Appends one entry or several already "/"-joined.
  action_list_builder_t& add(const char* entries);
  // Appends them when `when` holds: a talent's rank, a set bonus, a switch.
  action_list_builder_t& add_if(bool when, const char* entries);
  // Appends the first when `when` holds, else the second.
  action_list_builder_t& add_either(bool when, const char* entries, const char* otherwise);
  // "use_item,name=<item>" for every item with a use effect, in slot order.
  action_list_builder_t& add_item_uses();
  // Whether the player's level reaches a rank of the ability's table: an
  // entry for an ability with no rank yet would end the run when it is built.
  bool has_rank(const rank_t* ranks) const;
};

// ---------------------------------------------------------------------------
// The action base
// ---------------------------------------------------------------------------

enum action_type
{
  ACTION_OTHER = 0,
  ACTION_SPELL,
  ACTION_ATTACK,
  ACTION_SEQUENCE,
  ACTION_GENERIC
};

// One row of an ability's rank table.  Tables are static, read-only data
// shared by every player and thread; rows run from the highest rank down and
// a row with level 0 ends the table.  A mana cost strictly between 0 and 1 is
// a fraction of the player's base mana.
struct rank_t
{
  int level, rank;
  double dd_min, dd_max, tick, cost;
};

// The level a table's lowest rank needs; below it the ability has no rank.
int lowest_rank_level(const rank_t* ranks);

// ---------------------------------------------------------------------------
// The condition language of the "if" option
// ---------------------------------------------------------------------------

// What the construct around a piece of condition text wants of it.
enum exp_res_t
{
  EXP_RES_BOOL = 1,
  EXP_RES_NUMBER = 2
};

// Node types.  1 to 13 are the operators, also the codes of the operator table.
enum aexp_type
{
  AEXP_NONE = 0,
  AEXP_AND,
  AEXP_OR,
  AEXP_NOT,
  AEXP_EQ,
  AEXP_NEQ,
  AEXP_GT,
  AEXP_LT,
  AEXP_GE,
  AEXP_LE,
  AEXP_PLUS,
  AEXP_MINUS,
  AEXP_MUL,
  AEXP_DIV,
  AEXP_VALUE,
  AEXP_INT_PTR,
  AEXP_DOUBLE_PTR,
  AEXP_BUFF,
  AEXP_FUNC
};

// One row of the operator table: its characters, the node type it builds,
// whether it takes two operands (else one, from its right) and the kind of
// result its operands are parsed for.
struct operator_def_t
{
  const char* text;
  int code;
  bool two_operands;
  int operand_kind;
};

// One node of a compiled condition.  A condition is compiled once per action
// (at the end of the simulation's initialisation, or at the first readiness
// test of an action made later) and evaluated at every readiness test:
// evaluating allocates nothing and changes nothing.  A node owns its
// operands; the root belongs to the action and keeps the normalised texts
// the names of its nodes point into.  Subclasses override evaluate only.
// Used by its simulation's thread only.
struct act_expression_t
{
  int type;
  double value;                      // a constant's value; 0 in every other node
  const void* data = nullptr;        // what a pointer node reads: an int or a double
  std::string_view name;             // the text it was built from; printed only
  act_expression_t* left = nullptr;  // the first or only operand
  act_expression_t* right = nullptr;
  std::string own_name;  // holds the name given to the constructor
  // Only in a root: the condition's normalised texts (its own and those of
  // the aliases it used), which the names of the tree's nodes point into.
  std::vector<std::unique_ptr<const std::string>> texts;

  act_expression_t(int type, const std::string& name, double value = 0)
    : type(type), value(value), own_name(name)
  {
    this->name = own_name;
  }
  virtual ~act_expression_t();
  act_expression_t(const act_expression_t&) = delete;
  act_expression_t& operator=(const act_expression_t&) = delete;

  virtual double evaluate() const;
  // The truth value; a NaN counts as true.
  bool ok() const { return evaluate() != 0; }
  // One line per node, indented by depth and preceded by an empty line.
  std::string to_string(int level = 0) const;
  void append_string(std::string& out, int level) const;

  // Compiles `text` for the action; null when there is nothing to compile.
  // `chain` lists the aliases expanded on the way down ("*name*" each);
  // `kind` is an exp_res_t.  A condition nests at most
  // `max_condition_depth` levels (operators and aliases), makes at most its
  // simulation's `max_condition_nodes` nodes and, with its aliases written
  // out, holds at most `max_condition_text` characters; beyond that it is a
  // breaking error.
  static act_expression_t* create(action_t* action, const std::string& text, std::string chain,
                                  int kind);
  // A parser message: levels 0 and 1 warn, 2 is an error, 3 ends the run.
  static void warn(int level, action_t* action, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
  static const char* op_name(int type);
  // Compiles the action's "if" text into if_expression once and answers the
  // new if_state: 1 with a condition, 0 without.
  static int compile(action_t* action);
  // Compiles every action of the simulation that has not been compiled yet.
  static void compile_conditions(sim_t* sim);
};

constexpr int max_condition_depth = 1000;
constexpr size_t max_condition_text = (size_t)1 << 24;

struct op_and_expression_t : public act_expression_t
{
  explicit op_and_expression_t(const std::string& name) : act_expression_t(AEXP_AND, name) {}
  double evaluate() const override;
};

struct op_or_expression_t : public act_expression_t
{
  explicit op_or_expression_t(const std::string& name) : act_expression_t(AEXP_OR, name) {}
  double evaluate() const override;
};

struct op_not_expression_t : public act_expression_t
{
  explicit op_not_expression_t(const std::string& name) : act_expression_t(AEXP_NOT, name) {}
  double evaluate() const override;
};

// The terms of global_expression_t.
enum expression_term
{
  TERM_NONE = 0,
  TERM_GCD,
  TERM_TIME,
  TERM_TIME_TO_DIE,
  TERM_HEALTH_PERCENTAGE,
  TERM_VULNERABLE,
  TERM_INVULNERABLE,
  TERM_TICKING,
  TERM_CURRENT_TICK,
  TERM_NUM_TICKS,
  TERM_EXPIRE_TIME,
  TERM_REMAINS_TIME,
  TERM_EXECUTE_TIME,
  TERM_MOVING,
  TERM_DISTANCE,
  TERM_MANA_PERCENTAGE
};

// A value of an action, or of the clock, the target or the player reached
// through it.
struct global_expression_t : public act_expression_t
{
  action_t* action;
  int term;  // an expression_term

  global_expression_t(const std::string& name, action_t* action, int term)
    : act_expression_t(AEXP_FUNC, name), action(action), term(term)
  {
  }
  double evaluate() const override;
};

// What a pbuff_expression_t reads of its buff.
enum pbuff_term
{
  PBUFF_REMAINS = 1,
  PBUFF_MAY_REACT,
  PBUFF_LASTS_THROUGH,
  PBUFF_REACT_AND_LAST
};

// A buff of the player's buff list: its time left, or whether it can be
// reacted to or lasts through the compiling action's cast.
struct pbuff_expression_t : public act_expression_t
{
  pbuff_t* buff;
  action_t* action;  // the compiling action, whose cast time PBUFF_LASTS_THROUGH uses
  int term;          // a pbuff_term; any other value reads the stacks

  pbuff_expression_t(const std::string& name, pbuff_t* buff, action_t* action, int term)
    : act_expression_t(AEXP_BUFF, name), buff(buff), action(action), term(term)
  {
  }
  double evaluate() const override;
};

// Whether a buff term asks for the buff's value rather than its time left:
// the suffixes "value", "buff" and "stacks", or none where a truth value is
// wanted.
bool wants_buff_value(const std::string& suffix, int kind);
// Whether a buff term's suffix is one a buff term reads (none, a value, the
// time left, or one of the reaction checks); any other names nothing.
bool is_buff_suffix(const std::string& suffix);

// A buff kept in a plain player field.  Without an expiration slot it reads
// the field; with one, the time left until the pending expiration, or 0.1
// while the field is set and nothing is pending.
struct oldbuff_expression_t : public act_expression_t
{
  event_t** expiration = nullptr;
  const int* int_value = nullptr;
  const double* double_value = nullptr;

  oldbuff_expression_t(const std::string& name, const int* value, event_t** expiration)
    : act_expression_t(AEXP_BUFF, name), expiration(expiration), int_value(value)
  {
  }
  oldbuff_expression_t(const std::string& name, const double* value, event_t** expiration)
    : act_expression_t(AEXP_BUFF, name), expiration(expiration), double_value(value)
  {
  }
  double evaluate() const override;
};

// The base of every ability, consumable, item use and proc spell.  Built by
// its player's initialisation chain or later, it appends itself to the
// player's `action_list`; the player owns and deletes it, and owns its
// statistics record and streams too.  Used by its simulation's thread only.
struct alignas(64) action_t
{
  // What the readiness test and the scan of a player's list read, first and
  // within one cache line: a raid's players take turns, so each scan finds
  // little of its own list still in the cache.
  sim_t* sim;
  player_t* player;
  double cooldown_ready = 0, duration_ready = 0;  // absolute clock times
  double base_cost = 0;
  int resource;
  int wait_on_ready = -1;  // -1: not given
  int allow_early_recast = 0;
  int8_t if_state = -1;      // -1 not compiled yet, 0 no condition, 1 if_expression holds it
  int8_t option_gates = -1;  // -1 not looked at yet, else whether any optional gate below is set
  bool background = false, harmful = true;

  // Identity and state
  int type;
  std::string name_str;
  int id = 0;  // combat-log spell id, set by init_rank; 0 derives one from the name
  int school;
  int tree;
  int result = RESULT_NONE;

  // Flags
  bool secondary = false;  // a sub-action booked under another action's record
  bool special;
  bool binary = false, channeled = false, repeating = false, aoe = false;
  bool proc = false;
  bool lent_foreground = false;  // a cycle or sequence has run it in the foreground
  bool may_miss = false, may_resist = false, may_dodge = false, may_parry = false,
       may_glance = false, may_block = false, may_crit = false, tick_may_crit = false;
  bool tick_zero = false, skip_duration_share = false;

  // Timing (seconds), coefficients and base values
  double min_gcd = 0, trigger_gcd = 0;  // a trigger_gcd of 0 triggers none
  double range = -1;                    // 0 marks a melee action
  double weapon_power_mod = 1.0 / 14;   // attack power per point of weapon speed
  double direct_power_mod = 0, tick_power_mod = 0;
  double base_execute_time = 0, base_tick_time = 0;
  double base_dd_min = 0, base_dd_max = 0;
  double base_td = 0, base_td_init = 0;

  // Multipliers, chances, penetration, powers and adders: the ability's own
  // ("base"), the player's (set by player_buff before every execution) and
  // the target's (set by target_debuff before every execution and tick).
  double base_dd_multiplier = 1, base_td_multiplier = 1, base_multiplier = 1;
  double base_hit = 0, base_crit = 0, base_penetration = 0;
  double player_multiplier = 1, player_hit = 0, player_crit = 0, player_penetration = 0;
  double target_multiplier = 1, target_hit = 0, target_crit = 0, target_penetration = 0;
  double base_expertise = 0, player_expertise = 0, target_expertise = 0;  // fractions, like hit
  double base_spell_power = 0, base_attack_power = 0;
  double player_spell_power = 0, player_attack_power = 0;
  double target_spell_power = 0, target_attack_power = 0;
  double base_spell_power_multiplier = 0, base_attack_power_multiplier = 0;  // 0: power ignored
  double player_spell_power_multiplier = 1, player_attack_power_multiplier = 1;
  double base_crit_multiplier = 1, base_crit_bonus_multiplier = 1;
  double base_crit_bonus = 0;  // a crit's extra damage, as a fraction of the hit
  double player_crit_multiplier = 1, player_crit_bonus_multiplier = 1;
  double target_crit_multiplier = 1, target_crit_bonus_multiplier = 1;
  double base_dd_adder = 0, player_dd_adder = 0, target_dd_adder = 0;

  // Results of the last execution and tick
  double resource_consumed = 0;
  double direct_dmg = 0, tick_dmg = 0;
  double resisted_dmg = 0, blocked_dmg = 0;
  // resistance()'s last armour fraction and the armour, penetration and
  // level it came from: the same three give the same fraction, without the
  // two divisions (NAN matches nothing, so the first query works it out)
  mutable double armor_memo_armor = NAN, armor_memo_penetration = 0, armor_memo_fraction = 0;
  mutable int armor_memo_level = 0;

  // Ticks and cooldowns
  int num_ticks = 0, current_tick = 0, added_ticks = 0;
  int ticking = 0;
  std::string cooldown_group, duration_group;
  double cooldown = 0;
  // The player's actions in the same cooldown group and in the same duration
  // group, this one included: found by name once for each version of the
  // player's list (the groups are set when the actions are built).
  std::vector<action_t*> cooldown_peers, duration_peers;
  uint64_t peers_version = 0;

  // Weapon
  weapon_t* weapon = nullptr;
  double weapon_multiplier = 1;  // 0 or less adds no weapon damage
  bool normalize_weapon_damage = false, normalize_weapon_speed = false;

  // Streams (one per result, indexed by result), statistics, pending events
  rng_t* rng[RESULT_MAX] = {};
  rng_t* rng_travel = nullptr;  // made on first use
  stats_t* stats = nullptr;
  event_t* execute_event = nullptr;
  event_t* tick_event = nullptr;
  double time_to_execute = 0, time_to_tick = 0, time_to_travel = 0;

  // Common options, the condition and links
  double travel_speed = 0;  // player "distance" units per second; 0 arrives at once
  int rank_index = -1;
  int bloodlust_active = 0;
  double min_current_time = 0, max_current_time = 0;
  double min_time_to_die = 0, max_time_to_die = 0;
  double min_health_percentage = 0, max_health_percentage = 0;
  int moving = 0, vulnerable = 0, invulnerable = 0;
  act_expression_t* if_expression = nullptr;
  std::string if_expr_str;
  std::string sync_str;
  action_t* sync_action = nullptr;  // found at the first reset
  action_t** observer = nullptr;    // holds this action while an execute or tick is pending
  action_t* next = nullptr;         // next action of the player's list
  // Set by parse_options; an action that reads its text another way (as a
  // name: a second action, a pet, a cooldown group) sets it itself.
  bool options_read = false;

  // A player's action, appended to its list; the player must have begun its
  // initialisation.  Every result stream and the statistics record are
  // looked up here, once, by name.
  action_t(int type, const std::string& name, player_t* player, int resource, int school, int tree,
           bool special);
  // A detached action: in no list, with no streams or record.  It can be
  // traced but never executed.
  action_t(int type, const char* name, player_t* player, int school);
  virtual ~action_t();

  // Parses the text after the first ":" (all of it without one) against the
  // class table, then the common table; a bad pair ends the run.
  virtual void parse_options(const option_t* options, const std::string& options_str);
  // Class rows first, then common rows, then an unnamed end row; either
  // table may be missing.  Returns the first row of `merged`.
  virtual option_t* merge_options(std::vector<option_t>& merged, const option_t* class_options,
                                  const option_t* common_options);
  // Picks the rank the "rank" option names, else the highest the level
  // allows; none fitting ends the run.
  virtual const rank_t* init_rank(const rank_t* ranks, int id = 0);
  virtual double cost() const;
  virtual double haste() const { return 1.0; }
  virtual double gcd() const { return trigger_gcd; }
  virtual double execute_time() const { return base_execute_time; }
  virtual double tick_time() const { return base_tick_time; }
  double travel_time();
  virtual void player_buff();
  virtual void target_debuff(int dmg_type);
  virtual void calculate_result();
  // None counts as a hit: an action that rolls nothing always lands.
  bool result_is_hit() const
  {
    return result == RESULT_NONE || result == RESULT_BLOCK || result == RESULT_GLANCE ||
           result == RESULT_CRIT || result == RESULT_HIT;
  }
  virtual bool result_is_miss() const;
  virtual double calculate_direct_damage();
  double calculate_tick_damage();
  double calculate_weapon_damage();
  virtual double armor() const;
  double resistance() const;
  virtual void consume_resource();
  virtual void execute();
  virtual void tick();
  virtual void last_tick();
  virtual void travel(int result, double dmg);
  virtual void assess_damage(double amount, int dmg_type);
  virtual void schedule_execute();
  virtual void schedule_tick();
  virtual void schedule_travel();
  virtual void refresh_duration();
  virtual void extend_duration(int extra_ticks);
  virtual void update_ready();
  virtual void update_stats(int dmg_type);
  void update_time(int dmg_type);
  // Whether the player may start the action now.
  //
  // A class whose ready_reads_only() says yes lets the fight reuse its
  // player's answer "nothing is ready" while nothing the tests read has
  // changed (scan_reuse_t).  Its ready(), with its cost(), execute_time() and
  // haste():
  //  - only reads: it takes no sample of a buff or an up-time, draws nothing
  //    from a random stream, posts no event and writes nothing that stays (a
  //    test of another action asked on the way only reads too);
  //  - answers false through the helpers below (unready_until, unready_for,
  //    state_gate, and those built on them), saying until when the answer
  //    holds with nothing happening: a clock time, until something happens
  //    (a gate on state), or, not knowing, only now, which is what a plain
  //    `return false` leaves;
  //  - asks the target's health and time to die only through
  //    target_t::health_above and time_to_die_below, which note the range
  //    the answer holds in (health_percentage() and time_to_die() keep the
  //    answer from outliving another player's event);
  //  - reads of another player's records only one field, through
  //    reads_other, and of the state of its own that other players' events
  //    write, only what scan_watched_t lists (a class whose own records
  //    they write sets scan_reuse_t::written_by_others).
  // A build with QUILLBEX_CHECK_REUSE checks every reused answer against a
  // fresh scan and stops the run at the first that differs.
  virtual bool ready();
  virtual bool ready_reads_only() const { return false; }
  // The notes of a false answer: it holds until the clock time `time`; for
  // `seconds` more, a little less so that no rounding of the test lets it run
  // past its end; or, failing a gate on state, until something happens.
  bool unready_until(double time) const;
  bool unready_for(double seconds) const;
  bool state_gate(bool pass) const { return pass || unready_until(INFINITY); }
  // A window on the seconds `left` of an effect (when `up`), for options
  // such as "min_rip_expire" and "max_rip_expire": at least `min` (the
  // effect must be there), at most `max` (no effect passes); 0 or less is no
  // window.  Too little left stays too little until something happens; too
  // much left lasts until only `max` is left.
  bool time_left_window(bool up, double left, double min, double max) const
  {
    if (min > 0 && (!up || left < min))
      return unready_until(INFINITY);
    if (max > 0 && up && left > max)
      return unready_for(left - max);
    return true;
  }
  // A field of another player's records, read by a test: noted, so that a
  // kept answer holds only while it is as it was.  Its address is kept past
  // the test, so a value made on the way (a temporary) does not compile.
  int reads_other(const stat_input_t<int>& field) const;
  void reads_other(const stat_input_t<int>&&) const = delete;
  // A gate of the ability's own and the common test of its base `Base`
  // (Base::ready()): both must pass.  The own gate goes first where that
  // changes nothing (own_gate_first), else after the common test.  `gate`
  // is a bool, a gate on state, or a callable that notes its own false
  // answers.  Given `reading` as well, that part of the gate, which only
  // reads, goes first, and `gate`, which may sample, after the common test.
  template <typename Base, typename Gate>
  bool ready_and(Gate gate);
  template <typename Base, typename Gate>
  bool ready_and(bool reading, Gate gate);
  // Whether a failing gate of the ability's own may answer before the
  // common test and give the same answer: the fight reuses turns (never
  // under "debug", whose trace shows every cost asked) and the common test
  // only reads here (no "sync" partner to ask, no condition left to compile;
  // the class's cost() and execute_time() only read).
  bool own_gate_first() const;
  template <typename Gate>
  bool own_gate(Gate& gate);
  // The own gate (for ready_and) of an action with no global cooldown whose
  // cooldown talents can bring to nothing: it would stay ready and be used
  // again and again at one moment, without end.  With no cooldown left it
  // waits until `wanted` holds (its own effect is over, it has something to
  // do); a cooldown of any length holds it back anyway, so the gate never
  // binds at the ranks the game has.
  bool zero_cooldown_gate(bool wanted) const { return cooldown > 0 || wanted; }
  virtual void reset();
  virtual void cancel();
  virtual const char* name() const { return name_str.c_str(); }
  // The trace's "<player> performs <action>" line, which the common
  // execution writes and every execution that replaces it writes itself.
  // `shown` names what is performed when that is not the action (the aspect
  // a hunter takes); `count` above 0 follows as " (<count>)" (a poison's
  // doses).  Nothing is formatted while tracing is off.
  void log_performs(const char* shown = nullptr, int count = 0) const;
  double total_multiplier() const
  {
    return player_multiplier * base_multiplier * target_multiplier;
  }
  double total_hit() const { return player_hit + base_hit + target_hit; }
  double total_crit() const { return player_crit + base_crit + target_crit; }
  virtual double total_crit_bonus() const;
  double total_spell_power() const;
  double total_attack_power() const;
  double total_power() const;
  double total_dd_multiplier() const { return total_multiplier() * base_dd_multiplier; }
  double total_td_multiplier() const { return total_multiplier() * base_td_multiplier; }
  // The condition language's hook for terms it does not know: the player's.
  virtual act_expression_t* create_expression(const std::string& name, const std::string& prefix,
                                              const std::string& suffix, int kind);
  // Starts an action sequence over from its first step ("restart_sequence");
  // every other action ignores it.
  virtual void restart() {}
  // Refuses, when the ability is built, to deal weapon damage (`weapon` set
  // and `weapon_multiplier` above 0) from a hand that holds no weapon: ends
  // the run naming the player, the action and the hand.  A class calls it
  // from the ability's constructor once `weapon` is set.
  void require_weapon() const;
  // The value of the row named exactly like `text`, the value of `option`
  // as typed (a null option: the action's whole option text).  Any other
  // text ends the run naming the player, the action, the option, the text
  // and the names the option takes, so that every class refuses a name
  // outside its set in the same words.
  int option_value(const char* option, const std::string& text,
                   std::span<const option_name_t> names) const;
  // Starts the cooldown of the action's group `duration` seconds from now;
  // a shorter time never shortens a longer pending one.
  void share_cooldown(double duration);
  // Sets the end of the duration of the action's group, an absolute clock
  // time; an earlier end never shortens a later pending one.
  void share_duration(double ready_time);
};

// Runs every callback of the list on the action, from the last registered
// to the first; callbacks registered during the walk wait for the next one.
void trigger_callbacks(std::vector<action_callback_t*>& callbacks, action_t* action);

// ---------------------------------------------------------------------------
// Class factories: the table of a class's own actions
// ---------------------------------------------------------------------------

// One row of a class's action table (constant data): the factory keyword,
// the talent the action needs (a rank field of the class's talents, or null
// for none) and that talent's name for the message, and the maker.  `P` is
// the class, `T` its talents.
template <typename P, typename T>
struct action_row_t
{
  const char* keyword;
  int T::*needs;
  const char* talent_name;
  action_t* (*create)(P* p, const std::string& options);
  int only_rank = 0;  // the one rank of `needs` that builds it; 0: any above 0
};

// Makers for the rows: actions that read their option text, and actions
// that read none.
template <typename A, typename P>
action_t* make_action(P* p, const std::string& options)
{
  return new A(p, options);
}
template <typename A, typename P>
action_t* make_plain_action(P* p, const std::string&)
{
  return new A(p);
}

// One row of a pet's own action table (constant data): the keyword and the
// maker.  `P` is the pet.
template <typename P>
struct ability_row_t
{
  const char* keyword;
  action_t* (*create)(P* pet, const std::string& options);
};

// The pet's ability of the table's row for `name`, built; null when no row
// has that keyword (the pet then tries its generic actions).
template <typename P, size_t N>
action_t* create_ability(P* pet, const ability_row_t<P> (&rows)[N], const std::string& name,
                         const std::string& options)
{
  for (const ability_row_t<P>& row : rows)
    if (name == row.keyword)
      return row.create(pet, options);
  return nullptr;
}

// Ends the run: the player lacks the talent the action needs.
[[noreturn]] void quit_missing_talent(const player_t* p, const char* action, const char* talent);
// Ends the run: no factory of the player takes the action name typed
// (`where`, after a space, says where it was typed when not in the list).
[[noreturn]] void quit_unknown_action(const player_t* p, const std::string& name,
                                      const char* where = "");
// Ends the run: the action needs exactly rank `needed` of the talent.
[[noreturn]] void quit_talent_rank(const player_t* p, const char* action, const char* talent,
                                   int rank, int needed);

// The row of `name` in a class's table, the first that matches; null when
// none does (the class then tries the generic actions).  A row whose talent
// has no rank, or not the one rank the row asks for, ends the run before
// anything is built.
template <typename P, typename T, size_t N>
const action_row_t<P, T>* find_action_row(const P* p, const T& talents,
                                          const action_row_t<P, T> (&rows)[N],
                                          const std::string& name)
{
  for (const action_row_t<P, T>& row : rows)
  {
    if (name != row.keyword)
      continue;
    if (row.needs && talents.*row.needs <= 0)
      quit_missing_talent(p, row.keyword, row.talent_name);
    if (row.only_rank && talents.*row.needs != row.only_rank)
      quit_talent_rank(p, row.keyword, row.talent_name, talents.*row.needs, row.only_rank);
    return &row;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The reference of names: what the factories and option tables take, for
// docs/reference.md (written by name_reference, which its test compares
// with the checked-in file)
// ---------------------------------------------------------------------------

// One keyword of an action factory and what it needs to be built: the rank
// field of the talent it needs in the player asked (null for none) and that
// talent's name, the one rank that builds it (0: any above 0), and for a
// pet's ability the one pet family that has it (null: every family).
struct factory_keyword_t
{
  const char* keyword;
  int* talent = nullptr;
  const char* talent_name = nullptr;
  int only_rank = 0;
  const char* family = nullptr;
};

// The names a player's own tables take, each list in its table's order.
struct name_list_t
{
  std::vector<factory_keyword_t> actions;  // in the order create_action tries them
  // the names "glyphs" takes, each with the game's own spelling ("" when the same)
  std::vector<std::pair<std::string, std::string>> glyphs;
  std::vector<std::string> pets;  // the names "pet" takes while the player is active
};

// Adds the rows of a class's action table, their talents read in `talents`.
template <typename P, typename T, size_t N>
void list_action_rows(name_list_t& names, T& talents, const action_row_t<P, T> (&rows)[N])
{
  for (const action_row_t<P, T>& row : rows)
    names.actions.push_back(factory_keyword_t {
      row.keyword, row.needs ? &(talents.*row.needs) : nullptr, row.talent_name, row.only_rank });
}

// Adds the keywords of a table whose rows need nothing (a `keyword` and a maker).
template <typename Row, size_t N>
void list_keywords(name_list_t& names, const Row (&rows)[N])
{
  for (const Row& row : rows)
    names.actions.push_back(factory_keyword_t { row.keyword });
}

// Where the actions built while it is set note the option rows they parse
// and the names their fixed-name options take (see action_t::parse_options
// and option_value); set only by name_reference, on simulations of its own.
struct option_notes_t
{
  virtual ~option_notes_t() {}
  // The action's own rows (class layers included; may be null) and the
  // rows every action takes, each table ending with an unnamed row.
  virtual void parsed(const action_t* action, const option_t* own, const option_t* common) = 0;
  // `option` is null for a text read as a whole.
  virtual void named(const action_t* action, const char* option,
                     std::span<const option_name_t> names) = 0;
};

// The reference of names in Markdown: for every class its actions with
// their options and defaults, its talents in the talent link's order, its
// glyphs, its options and its pets; then the generic actions and the
// consumables.  Every name comes from the tables the program reads.  A
// listed name no factory takes, or whose options could not be read, is
// added to `problems`.
std::string name_reference(std::vector<std::string>* problems = nullptr);

// Per-action statistics: what every action of one name of a player did,
// summed over the run.  Made and initialised by player_t::get_stats, owned
// by the player's `stats_list`; actions keep non-owning pointers.  Sums span
// the whole run until analyze turns them into per-iteration means.
struct stats_t
{
  // One kind of result: `min` starts at the largest single-precision number.
  // `without_damage` counts the executions of that result that dealt no
  // direct damage (a spell whose damage comes later, a miss): they count
  // but are no part of the average.
  struct stats_results_t
  {
    double count, min, max, avg, total, without_damage;
  };

  std::string name;
  sim_t* sim;
  player_t* player;
  stats_t* next = nullptr;
  int school = SCHOOL_NONE;
  bool channeled = false, analyzed = false, initialized = false;
  double resource_consumed = 0;
  double frequency = 0;  // mean seconds between two executions
  double num_executes = 0, num_ticks = 0;
  double total_execute_time = 0, total_tick_time = 0;
  double total_dmg = 0;
  double portion_dmg = 0, portion_dps = 0;  // written by the result analysis
  double dpe = 0, dpet = 0, dpr = 0;
  double total_intervals = 0, num_intervals = 0;
  double last_execute = -1;  // clock of the iteration's last execution; -1 for none yet
  stats_results_t execute_results[RESULT_MAX] = {}, tick_results[RESULT_MAX] = {};
  int num_buckets = 0;               // length of timeline_dmg
  std::vector<double> timeline_dmg;  // damage per whole second of fight time

  stats_t(const std::string& name, player_t* player);
  void init();
  void reset(action_t* action);
  void add(double amount, int dmg_type, int result, double time);
  void merge(const stats_t& other);
  void analyze();
};

// ---------------------------------------------------------------------------
// Result models: spells and attacks.  Only harmful actions roll; the others
// keep the result none, which counts as a hit.  Each execution ends by
// running the player's result callbacks of the result it booked.
// ---------------------------------------------------------------------------

// The spell model: hasted casts, channel ticks and global cooldown (never
// below `min_gcd`), the player's spell hit and crit, the target's spell
// debuffs, a miss by level difference, then a full resist for a binary spell
// and a crit roll for a spell that lands.  Adds no fields.
struct spell_t : public action_t
{
  spell_t(const std::string& name, player_t* player, int resource = RESOURCE_NONE,
          int school = SCHOOL_NONE, int tree = TREE_NONE);
  double haste() const override;
  double gcd() const override;
  double execute_time() const override;
  double tick_time() const override;
  void player_buff() override;
  void target_debuff(int dmg_type) override;
  void calculate_result() override;
  void execute() override;
  // The miss chance before hit, from the two levels alone, 0 to 0.99.
  virtual double level_based_miss_chance(int player_level, int target_level) const;
};

// The attack model: attack haste with the weapon buffs, the player's attack
// hit, expertise and crit, and one draw against a table of the outcomes the
// player's position allows.  The avoidance flags come from the player's
// `position` when the attack is built.  Chances are fractions and a level
// difference is the target's level less the player's.
struct attack_t : public action_t
{
  attack_t(const std::string& name, player_t* player, int resource = RESOURCE_NONE,
           int school = SCHOOL_PHYSICAL, int tree = TREE_NONE, bool special = false);
  double haste() const override;
  double execute_time() const override;
  void player_buff() override;
  void target_debuff(int dmg_type) override;
  void calculate_result() override;
  void execute() override;
  // Fills `chances` with cumulative chances and `results` with their results
  // in the order miss, dodge, parry, glance, block, crit, hit, skipping what
  // is not allowed or not above 0; hit takes whatever is left below 1.  Both
  // arrays hold RESULT_MAX entries; returns the count, at least 1.
  virtual int build_table(double* chances, int* results) const;
  virtual double miss_chance(int level_diff) const;
  virtual double dodge_chance(int level_diff) const;
  virtual double parry_chance(int level_diff) const;
  virtual double glance_chance(int level_diff) const;
  virtual double block_chance(int level_diff) const;
  virtual double crit_chance(int level_diff) const;
  virtual double total_expertise() const
  {
    return base_expertise + player_expertise + target_expertise;
  }
};

// White swings: a melee player's repeating swing of each hand.  A class
// builds each swing from its own attack base, so that its procs run on the
// swings, and lets these helpers give them their shared rules.
//
// Makes `swing` the white swing of weapon `w`: background and repeating, no
// global cooldown, may crit, a base damage of 1 (the weapon adds the rest),
// one swing per weapon speed, and 19% less hit while both hands hold a
// weapon.
void init_white_swing(attack_t* swing, weapon_t* w);
// An auto-attack is ready off the move while the main-hand swing has
// nothing pending (a cast, an interrupt or a fight's start stops it).
bool white_swings_ready(const player_t* p, const action_t* main_hand);
// The same without the move: whether the main-hand swing has nothing pending.
bool white_swings_idle(const action_t* main_hand);
// Starts both swings at this moment; the off hand may be null.
void start_white_swings(action_t* main_hand, action_t* off_hand);
// Stops both swings (either may be null): their pending swings are dropped.
void stop_white_swings(action_t* main_hand, action_t* off_hand);

// "auto_attack": starts the white swings, which then repeat by themselves
// until a cast, an interrupt or a movement drops the pending one.  The class
// keeps the swings in slots of its own and makes them with `make_swing`
// (from its attack base, so that its procs run on them): the main hand's,
// and the off hand's when the class has a slot for it and that hand holds a
// weapon.  They are made once; a second auto_attack of a list shares them
// and is not ready while they run.  It needs a main-hand weapon unless
// `needs_weapon` is false (a druid's cat form brings its claws), strikes
// with nothing itself, costs nothing, triggers no global cooldown and
// reads no options.
struct auto_attack_t : public attack_t
{
  // Makes the swing named `name` of weapon `w`.
  typedef action_t* (*make_swing_t)(player_t* p, const char* name, weapon_t* w);

  // The class's slots.  Without an off-hand slot (null) the class swings
  // its main hand only, and that swing is named "melee".
  action_t** main_hand;
  action_t** off_hand;
  bool on_the_move = false;  // starts the swings while the player moves too

  auto_attack_t(player_t* p, action_t** main_hand, action_t** off_hand, make_swing_t make_swing,
                bool needs_weapon = true);
  bool ready_reads_only() const override { return true; }
  bool ready() override;
  void execute() override;
};

// An ordered list of the player's actions run one per turn: each time the
// player's scan takes the sequence, its next sub-action runs.  No action-list
// keyword builds one; "restart_sequence" starts it over.  The sub-actions are
// background actions of the player's list (the player deletes them).
struct sequence_t : public action_t
{
  std::vector<action_t*> sequence_actions;
  int current_action = -1;      // next sub-action to run; -1 until the first reset
  action_t* running = nullptr;  // sub-action lent to the foreground for its execution

  // The sub-actions are the ":" pieces of `sub_actions` after the first, each
  // a name with its options after the first ","; an unknown name or no piece
  // ends the run.
  sequence_t(const std::string& name, player_t* player, const std::string& sub_actions);
  void schedule_execute() override;
  bool ready() override;
  void reset() override;
  // Back to the first sub-action.
  void restart() override;
};

// ---------------------------------------------------------------------------
// Simulation
// ---------------------------------------------------------------------------

// What the tests of the scan being made note for its reuse (see
// action_t::ready), set before each test.
struct ready_notes_t
{
  // Until when the last false answer holds with nothing happening: a later
  // clock time, INFINITY until something happens, the current time for
  // "unknown".
  double until = 0;
  // Set by every plain test of the target's health or time to die, and by
  // tests that read two fields of other players' records: the scan's answer
  // is kept only while no other event runs.
  bool read_foreign = false;
  // The ranges of the target's health (in percent) and of its time to die,
  // both ends open, within which the answers of a scan that asks
  // target_t::health_above and time_to_die_below hold.
  double health_low = -INFINITY, health_high = INFINITY;
  double death_low = -INFINITY, death_high = INFINITY;
  // The one field of another player's records the tests read and said so.
  const stat_input_t<int>* other = nullptr;

  void reads_other(const stat_input_t<int>* field)
  {
    if (other && other != field)
      read_foreign = true;
    other = field;
  }
  // Before a scan whose answer may be kept past other players' events.
  void start_watching()
  {
    read_foreign = false;
    health_low = death_low = -INFINITY;
    health_high = death_high = INFINITY;
    other = nullptr;
  }
};

// The fight's part of the reused turns (see scan_reuse_t).  Only the fight
// loop turns them on, never under "debug", whose trace shows every test and
// every event.
struct sim_reuse_t
{
  // Off only to check that reusing scans (and testing abilities' own gates
  // before the common ones) and counting polls on change nothing.
  bool allow_scans = true, allow_idle_skip = true;
  // This fight's: scans are kept and reused; an idle pet's polls, a lone
  // player's reused turns and the Bloodlust checks that find nothing
  // (target_t) are counted on, not posted.  The polls and turns change
  // nothing but their owner's waiting and last event, except where one
  // would have been the first event past a fight's limit: the loop runs
  // those checks at its time (sim_t::idle_polls_end_fight).
  bool scans = false, skip_idle = false;
  // Other players than one and its pets: only then are scans kept past
  // another player's event, and events counted by whose they are.
  bool several_players = false;
  // Every event the loop runs, and every change it makes between events (a
  // health estimate, a counted Bloodlust check that fires), raises `epoch`;
  // beside other players, a change or an event of nobody's raises
  // `global_events` too, an event of a player's its family's count.
  uint64_t epoch = 0, global_events = 0;
  int idle_pollers = 0;                    // pets and players counting polls on now
  std::vector<player_t*> reusing_players;  // players counting reused turns on now
  double counted_check_at = INFINITY;      // the Bloodlust check counted on, if any
  int64_t scans_reused = 0;                // over the run, for the benchmarks and the tests
  ready_notes_t notes;                     // of the scan being made

  // At the start of a fight: its switches, its players, nothing counted on;
  // at its end (or a stop thrown from it), nothing kept or counted on more.
  void begin_fight(const sim_t* sim);
  void end_fight() { scans = skip_idle = false; }
  // The loop is about to change the fight between events (a health
  // estimate, Bloodlust from a counted check) at the clock's time.
  void note_change(sim_t* sim);
  // An event is about to run: it may change what a reused turn's answers
  // read, so those end, and it is counted.
  void note_event(const event_t* e)
  {
    if (!reusing_players.empty())
    {
      for (player_t* p : reusing_players)
        p->end_reused_turns(e);
      reusing_players.clear();
    }
    epoch++;
    if (several_players)
    {
      if (player_t* p = e->player)
      {
        p->reuse.family->reuse.family_events++;
        p->reuse.family->reuse.family_epoch = epoch;
      }
      else
        global_events++;
    }
  }
};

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
  // What the builder of this simulation set on it after its parse (the
  // statistic a scale-factor simulation scales, the lag it adds), in order.
  // A simulation built from this one parses the same command line and then
  // takes each of them, so workers run the fight their parent runs.
  std::vector<std::function<void(sim_t&)>> after_parse;
  void set_after_parse(std::function<void(sim_t&)> change);
  void* thread_handle = nullptr;
  int thread_stop_status = 0;  // a worker's user error, kept for its parent to end the run with
  std::string thread_stop_message;  // and its message, when quit_run kept it there
  // Set when this simulation or one of its workers stopped on an error: the
  // others leave their iteration loops at the next iteration.  Only the
  // simulation that split its iterations owns the flag its workers read.
  std::atomic<bool> workers_stop { false };
  void stop_workers() { stop_owner()->workers_stop.store(true, std::memory_order_relaxed); }
  bool workers_stopped() { return stop_owner()->workers_stop.load(std::memory_order_relaxed); }
  sim_t* stop_owner() { return thread_index > 0 && parent ? parent : this; }
  // "threads" is lowered to this (and to the iterations) before the split
  static constexpr int max_threads = 256;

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
  // The players and pets that have a primary resource, in list order, made
  // at each fight's start: the regeneration tick visits only them, so a
  // raid's many pets without one are not read once a second.
  std::vector<player_t*> regen_players;
  std::vector<raid_event_t*> raid_event_list;
  alias_t alias;
  std::vector<option_t> options;
  option_notes_t* option_notes =
    nullptr;  // see option_notes_t: null but for the reference of names

  // Event pool and wheel, private to the engine (qb_event.cpp): everything
  // else posts, takes, moves, cancels and flushes through the operations
  // above.  Events posted beyond the wheel's span wait on the time-ordered
  // overflow list until the clock brings them within reach.
 private:
  friend struct event_t;            // takes and returns pool blocks
  friend struct wheel_internals_t;  // qb_event.cpp's helpers
  void insert_event(event_t* event, double delay);
  void remove_event(event_t* event);
  event_t* free_list = nullptr;
  int64_t event_blocks = 0;  // blocks requested from the system so far
  std::vector<event_t*> timing_wheel;
  int wheel_size = 0;
  int wheel_mask = 0;
  int timing_slice = 0;
  event_t* overflow_list = nullptr;
  int64_t canceled_held = 0;  // events in the two heaps of canceled events below
  int64_t wheel_events = 0;   // events in the slots (the rest are on the overflow list)
  // One bit per slot, set while the slot holds an event: a walk over every
  // pending event (a dismissed pet's) skips the empty slots 64 at a time.
  std::vector<uint64_t> wheel_occupied;
  // Canceled events that a post walked past, taken out of their slot (or
  // out of the overflow list) so that no later post walks them again: heaps,
  // earliest (and among the same time the last posted) first.  They still
  // come up at their time.
  std::vector<event_t*> canceled_events;    // within the wheel's reach
  std::vector<event_t*> canceled_overflow;  // beyond it, until the clock brings them within
  double timing_granularity = 0;            // slots per second in effect
  double wheel_reach = 0;  // events due this far ahead or more wait on the overflow list

 public:
  // What the wheel holds, for the tests and the raid-event checks: none of
  // these is on the fight's path.
  int wheel_slots() const { return wheel_size; }
  double wheel_slot_seconds() const { return 1 / timing_granularity; }
  int64_t pool_blocks() const { return event_blocks; }
  int events_in_slot(int slot) const;
  // Every event waiting in a slot or on the overflow list (canceled ones
  // included; not those already taken out to the heaps), in no set order.
  std::vector<event_t*> pending_events() const;
  // The overflow list, earliest first.
  std::vector<event_t*> overflow_events() const;

  // Clock and counters
  double current_time = 0;
  int current_iteration = 0;
  int id = 0;
  int64_t events_remaining = 0, max_events_remaining = 0;
  // A normal fight takes a few thousand events; an iteration past this many
  // is a loop that never lets the clock move, and ends the run.
  int64_t runaway_events = 10000000;
  // A fight keeps a few dozen events pending (a raid of ten with its pets
  // about 130); one that piles up more than this posts faster than the clock
  // moves, and ends the run too.  Kept low enough to trip within seconds:
  // each post walks the events of its slot, so a pile-up grows the cost of a
  // post with its size.
  int64_t runaway_pending = 100000;
  // The fight's part of the reused turns (see scan_reuse_t).
  sim_reuse_t reuse;
  // The checks the fight loop makes at an event's time once past a limit
  // (see combat), and, before them, the polls counted on that come first.
  bool limits_end_fight(double before, double at);
  bool idle_polls_end_fight(double from, double due);
  double first_idle_poll(double from, double after);
  // Aliases that use each other twice double a condition at every level;
  // no condition a player writes comes near this many nodes.
  int max_condition_nodes = 100000;
  int64_t events_processed = 0, total_events_processed = 0;
  double total_seconds = 0;
  // What counting each fight as `min_fight_seconds` at least adds to
  // `total_seconds` for the raid's dps (see player_t::short_fight_padding).
  double short_fight_padding = 0;
  double elapsed_cpu_seconds = 0;
  int report_progress = 1;

  // Raid-wide state of one iteration
  struct auras_t
  {
    // the kept composites read two of them (see player_t::kept_stats)
    stat_input_t<int> improved_moonkin_aura, leader_of_the_pack, moonkin_aura,
      sanctified_retribution, swift_retribution, trueshot_aura;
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
  // The character web service: each region's host is the region, a dot and
  // the domain; "armory_connect" sends every request to one host and port
  // instead; "armory_timeout" bounds each exchange.
  std::string armory_domain_str = "wowarmory.com";
  http_route_t armory_route;

  // Raid switches: buffs and debuffs the raid is assumed to provide.
  int abominations_might = 1, arcane_brilliance = 1, battle_shout = 1, bleeding = 1,
      blessing_of_kings = 1, blessing_of_might = 1, blessing_of_wisdom = 1, blood_frenzy = 1,
      bloodlust = 1, bloodlust_early = 0, crypt_fever = 1, curse_of_elements = 1, divine_spirit = 1,
      earth_and_moon = 1, faerie_fire = 1, ferocious_inspiration = 1, fortitude = 1,
      heroic_presence = 0, hunters_mark = 1, improved_moonkin_aura = 1, improved_scorch = 1,
      improved_shadow_bolt = 1, judgement_of_wisdom = 1, leader_of_the_pack = 1, mana_spring = 1,
      mangle = 1, mark_of_the_wild = 1, master_poisoner = 1, misery = 1, moonkin_aura = 1,
      poisoned = 1, replenishment = 1, sanctified_retribution = 1, savage_combat = 1, snare = 1,
      strength_of_earth = 1, sunder_armor = 1, swift_retribution = 1, thunder_clap = 1,
      totem_of_wrath = 1, trauma = 1, trueshot_aura = 1, unleashed_rage = 1, windfury_totem = 1,
      winters_chill = 1, wrath_of_air = 1;
  int rampage = 1;  // set only through "optimal_raid"

  // Combat-log spell ids generated from names, in order of first need
  std::vector<std::string> default_ids;

  // Option-file nesting depth, to stop files that include themselves.
  int option_file_depth = 0;
  // Every option file this simulation read, as named: no output may be one.
  std::vector<std::string> option_file_names;
  // Standard input, read once by the first simulation and kept for the
  // simulations built from it.
  std::string stdin_text;
  bool stdin_read = false;
  // Within one simulation only the first "-" parses that text; a second one
  // (also one inside standard input) reads nothing, as a program reading
  // the input once would.
  bool stdin_parsed = false;

  // Results, written once by analyze (after it `total_seconds` is the mean
  // fight length) and only read by the reports.  The two orderings hold the
  // players that are not quiet; the charts are addresses, empty for none.
  double total_dmg = 0, raid_dps = 0;
  std::vector<player_t*> players_by_rank, players_by_name;
  std::vector<std::string> dps_charts, dpet_charts, gear_charts;
  std::string downtime_chart, uptimes_chart;
  // The base address of the chart service the chart addresses name (the
  // "chart_service_url" option); the HTML report draws them itself.
  std::string chart_service_url = chart_t::chart_service;

  // One built from another parses its builder's command line; a parse that
  // stops the run frees everything built so far before the stop goes on.
  sim_t(sim_t* parent = nullptr, int thread_index = 0);
  virtual ~sim_t();
  sim_t(const sim_t&) = delete;
  sim_t& operator=(const sim_t&) = delete;

 private:
  // The parts every simulation owns, built before its parse.  The public
  // constructor delegates here, so once this has run the destructor frees
  // them whatever the parse throws.
  struct owned_parts_t
  {
  };
  sim_t(sim_t* parent, int thread_index, owned_parts_t);

 public:
  int main(int argc, char** argv);
  // The stop of a run: the output file and the combat log closed and
  // standard output flushed, each checked; false when any lost what it was
  // given (each one lost says so on standard error).
  bool close_outputs();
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
  void add_event_at(event_t* event, double time);
  // Moves a pending event to `time` (as add_event_at posts it), out of
  // wherever it waits now.
  void move_event(event_t* event, double time);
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
  // A warning about the options or the players' setup, on standard output.
  // The simulations built from the first one (worker threads, scale factors)
  // read the same command line again, so only the first one (or a parse
  // outside any simulation) says it.
  static void warning(const sim_t* sim, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
  // A raid buff cast during a fight: every player's resources follow the new
  // attributes without a refill (player_t::recalculate_resources).
  void recalculate_raid_resources();
  // A raid buff of a value that a player casts in the fight (a shaman's
  // totem, Arcane Brilliance, Fortitude, Mark of the Wild): every player of
  // the simulation, pets and sleeping players too, gains `aura` when one is
  // named and takes `value`, or the raid switch's value where that is larger
  // (someone else keeps that one up all fight).  A buff the resources follow
  // (RAID_BUFF_MOVES_RESOURCES) then recalculates them: nobody is refilled.
  enum raid_buff_reach
  {
    RAID_BUFF_VALUE_ONLY = 0,
    RAID_BUFF_MOVES_RESOURCES
  };
  void raise_raid_buff(stat_input_t<double> player_t::buffs_t::*buff, double value,
                       const char* aura, raid_buff_reach reach = RAID_BUFF_VALUE_ONLY);
  void raise_raid_buff(stat_input_t<int> player_t::buffs_t::*buff, int value, const char* aura,
                       raid_buff_reach reach = RAID_BUFF_VALUE_ONLY);
  // The player of this simulation that stands where `p` stands in its own
  // simulation's list (simulations built from one command line list the same
  // players in the same order, and two may share a name); null when none.
  player_t* counterpart(const player_t* p) const;
  bool roll(double chance)
  {
    return rng->roll(chance);
  }
  double range(double min, double max)
  {
    return rng->range(min, max);
  }
  double gauss(double mean, double stddev)
  {
    return rng->gauss(mean, stddev);
  }
  void use_optimal_buffs_and_debuffs(int value);

  sim_t* top()
  {
    return parent ? parent->top() : this;
  }
};

// The state of a player that other players' events (and the target's and
// the raid's) may write and its ready tests may read: its shared buffs, its
// resources, the Bloodlust lockout, where it stands, the target's debuffs
// and flags, and the raid's auras.  Everything else its tests read is its
// own, written only in its own events and its pets', or is the target's
// health or time to die, which each test of them flags or notes.  A kept
// scan's copy (scan_reuse_t::watched).
struct scan_watched_t
{
  double resource_current[RESOURCE_MAX];
  int moving, position, casting, vulnerable, invulnerable;
  double bloodlust_cooldown;
  target_t::debuff_t debuffs;
  // as bytes: their fields are stat_input_t, whose copies count as writes
  unsigned char auras[sizeof(sim_t::auras_t)];
  unsigned char buffs[sizeof(player_t::buffs_t)];
  double resource_max[RESOURCE_MAX];
};

// ---------------------------------------------------------------------------
// Raid-wide buffs a player gives
// ---------------------------------------------------------------------------

// A buff one player gives every awake player of the raid for a while (a
// warrior's Rampage, a hunter pet's Ferocious Inspiration): a flag of
// `player_t::buffs` with its aura, and one end for the whole raid in the
// simulation's `expirations`, which every trigger moves on.  At its end
// every player loses it but those the raid switch gives it to for the whole
// fight.  Constant data, e.g.
//   const raid_flag_buff_t rampage = { "Rampage Reflexes", "Rampage Reflexes Expiration", 10,
//                                      &player_t::buffs_t::rampage, &sim_t::expirations_t::rampage
//                                      };
struct raid_flag_buff_t
{
  const char* aura;
  const char* event_name;
  double duration;
  stat_input_t<int> player_t::buffs_t::*flag;
  event_t* sim_t::expirations_t::*end;

  void trigger(sim_t* sim) const;
};

inline void action_t::log_performs(const char* shown, int count) const
{
  if (!sim->log)
    return;
  if (!shown)
    shown = name();
  if (count > 0)
    log_t::output(sim, "%s performs %s (%d)", player->name(), shown, count);
  else
    log_t::output(sim, "%s performs %s", player->name(), shown);
}

inline double target_t::health_left() const
{
  return initial_health <= 0 ? 100 : 100.0 * current_health / initial_health;
}

inline bool target_t::health_above(double percent) const
{
  if (health_left() > percent)
  {
    if (percent > sim->reuse.notes.health_low)
      sim->reuse.notes.health_low = percent;
    return true;
  }
  double high = std::nextafter(percent, INFINITY);
  if (high < sim->reuse.notes.health_high)
    sim->reuse.notes.health_high = high;
  return false;
}

inline bool action_t::unready_until(double time) const
{
  sim->reuse.notes.until = time;
  return false;
}

inline bool action_t::unready_for(double seconds) const
{
  return unready_until(sim->current_time + seconds - 1e-6);
}

inline int action_t::reads_other(const stat_input_t<int>& field) const
{
  sim->reuse.notes.reads_other(&field);
  return field;
}

inline bool action_t::own_gate_first() const
{
  return sim->reuse.scans && sync_str.empty() && if_state >= 0;
}

// A pet with nothing it could choose polls for nothing.  Its first scan
// builds the list, so the count starts at its second poll; a fixed gap,
// with no global cooldown left, stays.
inline bool player_t::count_idle_polls(double gap)
{
  return sim->reuse.skip_idle && is_pet() && !foreground_actions_stale &&
         foreground_actions.empty() && !last_foreground_action && gcd_ready <= sim->current_time &&
         start_idle_polls(gap);
}

// The scan just kept its answer: the next turns reuse it while nothing runs.
// Not while the health is unknown: its estimate runs between events; nor
// beside other players, whose events come too close for the count to pay
// for the posted turn it moves.
inline bool player_t::count_reused_turns(double gap)
{
  const sim_reuse_t& fight = sim->reuse;
  return fight.skip_idle && fight.scans && reuse.reusable && !is_pet() && !fight.several_players &&
         reuse.epoch == fight.epoch && !last_foreground_action && gcd_ready <= sim->current_time &&
         sim->target->initial_health != 0 && start_reused_turns(gap);
}

template <typename Test>
action_t* player_t::scan_foreground(Test ready)
{
  for (action_t* a : foreground_actions)
  {
    if (a->background)
      continue;
    if (ready(a))
      return a;
    if (a->wait_on_ready == 1)
      break;
  }
  return nullptr;
}

template <typename Gate>
bool action_t::own_gate(Gate& gate)
{
  if constexpr (std::is_same_v<Gate, bool>)
    return state_gate(gate);
  else
    return gate();
}

// A gate already tested is asked whether it may answer first only when it
// fails, the rarer question.
template <typename Base, typename Gate>
bool action_t::ready_and(Gate gate)
{
  Base* self = static_cast<Base*>(this);
  if constexpr (std::is_same_v<Gate, bool>)
  {
    if (!gate && own_gate_first())
      return unready_until(INFINITY);
  }
  else if (own_gate_first())
    return gate() && self->Base::ready();
  return self->Base::ready() && own_gate(gate);
}

template <typename Base, typename Gate>
bool action_t::ready_and(bool reading, Gate gate)
{
  if (!reading && own_gate_first())
    return unready_until(INFINITY);
  return static_cast<Base*>(this)->Base::ready() && own_gate(gate);
}

// ---------------------------------------------------------------------------
// Class talents and glyphs
// ---------------------------------------------------------------------------

// Hands the talent-string reader a class's trees column by column: each
// column lists, position by position, the rank field of the talent there
// (null where the class models none), and a null position reads into the
// next of the class's spare ranks.  `T` is the class's talents, e.g.
//   talent_columns_t<talents_t> c(talents, unmodelled_ranks);
//   c.add(arcane, arcane_tree);  c.add(fire, fire_tree);  c.add(frost, frost_tree);
template <typename T>
struct talent_columns_t
{
  T& talents;
  int* spare;
  int* spare_end;

  template <size_t S>
  talent_columns_t(T& class_talents, int (&spare_ranks)[S])
    : talents(class_talents), spare(spare_ranks), spare_end(spare_ranks + S)
  {
  }
  // The first `positions` cells of the column (all of them by default).
  template <size_t N>
  void add(std::vector<int*>& tree, int T::*const (&column)[N], size_t positions = N)
  {
    assert(positions <= N);
    for (size_t i = 0; i < positions; i++)
    {
      if (column[i])
        tree.push_back(&(talents.*column[i]));
      else
      {
        assert(spare < spare_end && "one spare rank for every position without a talent");
        tree.push_back(spare++);
      }
    }
  }
};

// One named row of a class's record of int fields: a talent option's key
// and its rank field, a glyph switch's key or a glyph's name and its flag (a
// null flag in a table of glyph names: a glyph accepted that changes nothing
// in a fight).  Talent options, glyph switches and glyph names are tables of
// these, e.g. `const named_field_t<talents_t> talent_options[]`.
template <typename R>
struct named_field_t
{
  const char* name;
  int R::*field;
};

// Appends one option row of `type` per row of the table, each writing its
// field of the class's own record: OPTION_TALENT for talent ranks (a negative
// rank is refused), OPTION_SWITCH for glyph switches.
template <typename R, size_t N>
void add_field_options(std::vector<option_t>& options, int type, R& record,
                       const named_field_t<R> (&rows)[N])
{
  for (const named_field_t<R>& row : rows)
    options.push_back(option_t { row.name, type, &(record.*row.field) });
}

// Writes "<name>=1" for every switch of the table that is set, so that a
// saved profile keeps the glyphs given by their switches.
template <typename R, size_t N>
void save_switches(FILE* file, const R& record, const named_field_t<R> (&rows)[N])
{
  for (const named_field_t<R>& row : rows)
    if (record.*row.field)
      fprintf(file, "%s=1\n", row.name);
}

// A row of a class's glyph table whose name is not the game's: "fire_ball"
// is the game's "Glyph of Fireball", which an imported character names
// "fireball" (`game_name`), and "mana_tide" its "Glyph of Mana Tide Totem".
// Other tables use `named_field_t` rows.
template <typename G>
struct glyph_row_t
{
  const char* name;
  int G::*field;
  const char* game_name = nullptr;  // null: the game spells it as `name`
};

template <typename R>
bool names_glyph(const named_field_t<R>& row, const std::string& glyph)
{
  return glyph == row.name;
}

template <typename G>
bool names_glyph(const glyph_row_t<G>& row, const std::string& glyph)
{
  return glyph == row.name || (row.game_name && glyph == row.game_name);
}

// Sets the flag of each glyph the player's "glyphs" text names ("," or "/"
// between names, compared exactly, by the row's name or the game's own
// spelling of it) from a class's table of rows with a `name` and a `field`
// (null: a glyph accepted that changes nothing in a fight); the first row
// of a name counts.  A name no row has is reported by the first simulation
// of the run and otherwise ignored.  Flags already set stay set.  The rows
// become the player's `glyph_name`.
template <typename G, typename Row, size_t N>
void read_glyphs(player_t* p, G& glyphs, const Row (&rows)[N])
{
  p->glyph_name = [&rows](const std::string& glyph) -> const char* {
    for (const Row& row : rows)
      if (names_glyph(row, glyph))
        return row.name;
    return nullptr;
  };
  std::vector<std::string> names;
  util_t::string_split(names, p->glyphs_str, ",/");
  for (const std::string& glyph : names)
  {
    const Row* found = nullptr;
    for (const Row& row : rows)
      if (!found && names_glyph(row, glyph))
        found = &row;
    if (!found)
    {
      if (!p->sim->parent)
        printf("quillbex: Player %s has unrecognized glyph %s; docs/reference.md lists the "
               "glyph names.\n",
               p->name(), glyph.c_str());
    }
    else if (found->field)
    {
      glyphs.*(found->field) = 1;
    }
  }
}

// The game's own spelling of a glyph row's name, null when the same.
template <typename R>
const char* game_spelling(const named_field_t<R>&)
{
  return nullptr;
}

template <typename G>
const char* game_spelling(const glyph_row_t<G>& row)
{
  return row.game_name;
}

// Adds the names of a class's glyph table (the rows read_glyphs reads).
template <typename Row, size_t N>
void list_glyph_rows(name_list_t& names, const Row (&rows)[N])
{
  for (const Row& row : rows)
  {
    const char* game = game_spelling(row);
    names.glyphs.emplace_back(row.name, game ? game : "");
  }
}
