// Chart addresses and gear-weight texts.  An address is the chart service's
// query in the service's own parameter language; its parameters are joined
// by "&amp;" because the reports write it into markup as it is, so every
// name inside it is percent-encoded and no other text needs escaping there.
// Nothing is fetched: the HTML report's pictures are drawn here, as SVG,
// from the addresses themselves.
#include "quillbex.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

const char* const chart_t::chart_service = "http://chart.apis.google.com/chart?";
const char* const chart_t::item_database_site = "http://www.wowhead.com/";
const char* const chart_t::item_ranking_site = "http://www.lootrank.com/";

namespace
{
// A formatted piece of an address longer than this is cut.
constexpr size_t max_piece = 1023;

// Ranked players and actions drawn on one raid chart, and raid damage per
// execute time charts at most.
constexpr size_t group_size = 25;
constexpr size_t max_dpet_groups = 4;

// The player colours by class; a pet goes by its owner's class.
constexpr const char* class_colors[] = {
  "FFFFFF",  // none
  "C41F3B",  // death knight
  "FF7D0A",  // druid
  "9BB453",  // hunter
  "69CCF0",  // mage
  "F58CBA",  // paladin
  "333333",  // priest
  "E09000",  // rogue
  "2459FF",  // shaman
  "9482CA",  // warlock
  "C79C6E",  // warrior
};
static_assert(std::size(class_colors) == WARRIOR + 1);

// The action colours by school.  A record without a school (a proc made
// without one) is drawn like a player of no class rather than stopping the
// run after all its iterations.
constexpr const char* school_colors[] = {
  "FFFFFF",  // none
  "FF7D0A",  // arcane
  "C79C6E",  // bleed
  "C41F3B",  // chaos
  "C41F3B",  // fire
  "69CCF0",  // frost
  "F58CBA",  // frostfire
  "E09000",  // holy
  "2459FF",  // nature
  "C79C6E",  // physical
  "9482CA",  // shadow
};
static_assert(std::size(school_colors) == SCHOOL_MAX);

// The statistics the raid gear chart draws, in statistic order.
struct gear_series_t
{
  int stat;
  const char* color;
};

constexpr gear_series_t gear_series[] = {
  { STAT_STRENGTH, "C79C6E" },
  { STAT_AGILITY, "9BB453" },
  { STAT_INTELLECT, "69CCF0" },
  { STAT_SPIRIT, "FF7D0A" },
  { STAT_SPELL_POWER, "9482CA" },
  { STAT_SPELL_PENETRATION, "00FF00" },
  { STAT_MP5, "FF7D0A" },
  { STAT_ATTACK_POWER, "E09000" },
  { STAT_EXPERTISE_RATING, "C41F3B" },
  { STAT_ARMOR_PENETRATION_RATING, "00FF00" },
  { STAT_HIT_RATING, "333333" },
  { STAT_CRIT_RATING, "F58CBA" },
  { STAT_HASTE_RATING, "2459FF" },
};

// Codes 0 to 61 of the service's simple encoding.
constexpr char simple_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Timelines are thinned to at most this many points.
constexpr size_t max_timeline_points = 600;

const char* class_color(const player_t* p)
{
  int type = chart_t::player_class(p);
  assert(type >= PLAYER_NONE && type <= WARRIOR);
  return class_colors[type];
}

const char* school_color(int school)
{
  return school > SCHOOL_NONE && school < SCHOOL_MAX ? school_colors[school]
                                                     : school_colors[SCHOOL_NONE];
}

// A name as address text.
std::string encoded(const std::string& name)
{
  return percent_encoded(name);
}

std::string encoded(const char* name)
{
  return encoded(std::string(name));
}

// One formatted piece of an address, cut to max_piece bytes; a cut never
// leaves half a percent escape behind.
std::string piece(const char* format, ...)
#if defined(__GNUC__)
  __attribute__((format(printf, 1, 2)))
#endif
  ;

std::string piece(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::string text = string_vprintf(format, args);
  va_end(args);
  if (text.size() > max_piece)
  {
    size_t cut = max_piece;
    for (size_t back = 1; back <= 2; back++)
      if (text[cut - back] == '%')
      {
        cut -= back;
        break;
      }
    text.resize(cut);
  }
  return text;
}

// An address being built: the run's chart service, then parameters joined
// by "&amp;".
struct address_t
{
  std::string text;
  bool first = true;

  explicit address_t(const sim_t* sim) : text(sim->chart_service_url) {}

  // Starts the next parameter.
  void param(const std::string& p)
  {
    if (!first)
      text += "&amp;";
    first = false;
    text += p;
  }
  // Continues the current parameter.
  void add(const std::string& p) { text += p; }
};

// The separator before entry i of a list: none before the first.
const char* sep(size_t i, const char* separator)
{
  return i == 0 ? "" : separator;
}

// Each value coded against m, the series' largest value, so that m itself
// is "8" (60); with m 0 every value is "A".  Entries 0, step, 2 step ...
// are drawn.
std::string simple_encoded(const std::vector<double>& values, size_t step, double m)
{
  std::string text;
  for (size_t i = 0; i < values.size(); i += step)
  {
    // the margin keeps rounding from dropping a value that sits on a step
    // (v x 60 / m comes out as 59.99... for one maximum in ten)
    double code = m > 0 ? std::trunc(values[i] * 60 / m + 1e-9) : 0;
    // an endless value or maximum (a sum that overflowed) draws as 0
    if (!std::isfinite(code))
      code = 0;
    text += simple_alphabet[(int)std::clamp(code, 0.0, 61.0)];
  }
  return text;
}

// The step that thins a timeline of n entries to at most 600 points.
size_t timeline_step(size_t n)
{
  return n <= max_timeline_points ? 1 : n / max_timeline_points + 1;
}

// The largest entry, or 0 when none is above 0.
double timeline_max(const std::vector<double>& values)
{
  double m = 0;
  for (double v : values)
    m = std::max(m, v);
  return m;
}

bool compare_dmg(const stats_t* a, const stats_t* b)
{
  return a->total_dmg > b->total_dmg;
}

bool compare_dpet(const stats_t* a, const stats_t* b)
{
  return a->dpet > b->dpet;
}

bool compare_gain(const gain_t* a, const gain_t* b)
{
  return a->actual > b->actual;
}

// A record drawn by the damage per execute time charts: it dealt damage in
// time spent executing it (a channelled one spends its time in ticks).
bool has_execute_time(const stats_t* s)
{
  return s->total_dmg > 0 && (s->total_execute_time > 0 || s->channeled);
}

// Up-time in percent of the samples; 0 for a record never sampled up.
double uptime_percent(const uptime_t* u)
{
  return u->up == 0 ? 0 : 100.0 * (double)u->up / (double)(u->up + u->down);
}

// The item database id, item ranking key and add-on key of a statistic.
struct gear_key_t
{
  int stat;
  int database_id;
  const char* ranking_key;
  const char* addon_key;
};

constexpr gear_key_t gear_keys[] = {
  { STAT_STRENGTH, 20, "Str", "Strength" },
  { STAT_AGILITY, 21, "Agi", "Agility" },
  { STAT_STAMINA, 22, "Sta", "Stamina" },
  { STAT_INTELLECT, 23, "Int", "Intellect" },
  { STAT_SPIRIT, 24, "Spi", "Spirit" },
  { STAT_SPELL_POWER, 123, "spd", "SpellDamage" },
  { STAT_ATTACK_POWER, 77, "map", "Ap" },
  { STAT_EXPERTISE_RATING, 117, "Exp", "ExpertiseRating" },
  { STAT_ARMOR_PENETRATION_RATING, 114, "arp", "ArmorPenetration" },
  { STAT_HIT_RATING, 119, "mhit", "HitRating" },
  { STAT_CRIT_RATING, 96, "mcr", "CritRating" },
  { STAT_HASTE_RATING, 103, "mh", "HasteRating" },
};

// A hunter's weapon is its ranged one; every other class's its melee one.
constexpr gear_key_t ranged_dps_key = { STAT_WEAPON_DPS, 138, "rdps", "RangedDps" };
constexpr gear_key_t melee_dps_key = { STAT_WEAPON_DPS, 32, "dps", "MeleeDps" };

// The keys of a statistic for a class, or null for a statistic no tool knows.
const gear_key_t* gear_key(int stat, int player_class)
{
  if (stat == STAT_WEAPON_DPS)
    return player_class == HUNTER ? &ranged_dps_key : &melee_dps_key;
  for (const gear_key_t& key : gear_keys)
    if (key.stat == stat)
      return &key;
  return nullptr;
}

// The class codes of the item database and the item ranking site.
struct class_code_t
{
  const char* database;
  const char* ranking;
};

constexpr class_code_t class_codes[] = {
  { "", "" },  // none: the sites have no code for it
  { "ub=6;", "Cla=2048" },
  { "ub=11;", "Cla=1024" },
  { "ub=3;", "Cla=4" },
  { "ub=8;", "Cla=128" },
  { "ub=2;", "Cla=2" },
  { "ub=5;", "Cla=16" },
  { "ub=4;", "Cla=8" },
  { "ub=7;", "Cla=64" },
  { "ub=9;", "Cla=256" },
  { "ub=1;", "Cla=1" },
};
static_assert(std::size(class_codes) == WARRIOR + 1);

const class_code_t& class_code(int player_class)
{
  return player_class > PLAYER_NONE && player_class <= WARRIOR ? class_codes[player_class]
                                                               : class_codes[PLAYER_NONE];
}
}  // namespace

// A pet's or guardian's class is its owner's.
int chart_t::player_class(const player_t* p)
{
  if (p->is_pet())
    return static_cast<const pet_t*>(p)->owner->type;
  return p->type;
}

// ---------------------------------------------------------------------------
// Raid charts
// ---------------------------------------------------------------------------

// Groups of 25 ranked players, every group scaled to 2.5 x the top dps.
int chart_t::raid_dps(std::vector<std::string>& charts, sim_t* sim)
{
  const std::vector<player_t*>& players = sim->players_by_rank;
  if (players.empty())
    return (int)charts.size();
  double top = players[0]->dps;

  for (size_t start = 0; start < players.size(); start += group_size)
  {
    std::vector<player_t*> group(players.begin() + start,
                                 players.begin() + std::min(start + group_size, players.size()));
    address_t a(sim);
    a.param(piece("chs=450x%d", 20 * (int)group.size() + 30));
    a.param("cht=bhg");
    a.param("chbh=15");
    a.param("chd=t:");
    for (size_t i = 0; i < group.size(); i++)
      a.add(piece("%s%.0f", sep(i, "|"), group[i]->dps));
    a.param(piece("chds=0,%.0f", 2.5 * top));
    a.param("chco=");
    for (size_t i = 0; i < group.size(); i++)
      a.add(piece("%s%s", sep(i, ","), class_color(group[i])));
    a.param("chm=");
    for (size_t i = 0; i < group.size(); i++)
      a.add(piece("%st++%.0f++%s,%s,%d,0,15", sep(i, "|"), group[i]->dps,
                  encoded(group[i]->name()).c_str(), class_color(group[i]), (int)i));
    a.param("chtt=DPS+Ranking");
    a.param("chts=000000,20");
    charts.push_back(a.text);
  }
  return (int)charts.size();
}

// The ranked players' own frequent actions (five executions a fight or
// more), best first, at most four groups of 25.
int chart_t::raid_dpet(std::vector<std::string>& charts, sim_t* sim)
{
  std::vector<stats_t*> records;
  for (player_t* p : sim->players_by_rank)
    for (stats_t* s = p->stats_list; s; s = s->next)
      if (has_execute_time(s) && s->num_executes >= 5)
        records.push_back(s);
  if (records.empty())
    return 0;
  std::stable_sort(records.begin(), records.end(), compare_dpet);
  double top = records[0]->dpet;

  for (size_t g = 0; g < max_dpet_groups && g * group_size < records.size(); g++)
  {
    size_t start = g * group_size;
    std::vector<stats_t*> group(records.begin() + start,
                                records.begin() + std::min(start + group_size, records.size()));
    address_t a(sim);
    a.param(piece("chs=500x%d", 15 * (int)group.size() + 30));
    a.param("cht=bhg");
    a.param("chbh=10");
    a.param("chd=t:");
    for (size_t i = 0; i < group.size(); i++)
      a.add(piece("%s%.0f", sep(i, "|"), group[i]->dpet));
    a.param(piece("chds=0,%.0f", 2.5 * top));
    a.param("chco=");
    for (size_t i = 0; i < group.size(); i++)
      a.add(piece("%s%s", sep(i, ","), class_color(group[i]->player)));
    a.param("chm=");
    for (size_t i = 0; i < group.size(); i++)
      a.add(piece("%st++%.0f++%s+(%s),%s,%d,0,10", sep(i, "|"), group[i]->dpet,
                  encoded(group[i]->name).c_str(), encoded(group[i]->player->name()).c_str(),
                  class_color(group[i]->player), (int)i));
    a.param("chtt=Raid+Damage+Per+Execute+Time");
    a.param("chts=000000,20");
    charts.push_back(a.text);
  }
  return (int)charts.size();
}

// Weighted gear and enchant statistics of the ranked players, stacked; the
// scale takes every statistic into account, also those not drawn.
int chart_t::raid_gear(std::vector<std::string>& charts, sim_t* sim)
{
  const std::vector<player_t*>& players = sim->players_by_rank;
  if (players.empty())
    return (int)charts.size();

  auto value = [](const player_t* p, int stat) {
    return gear_stats_t::stat_mod(stat) * (p->gear.get_stat(stat) + p->enchant.get_stat(stat));
  };
  double top = 0;
  for (const player_t* p : players)
  {
    double sum = 0;
    for (int stat = STAT_NONE; stat < STAT_ALL; stat++)
      sum += value(p, stat);
    top = std::max(top, sum);
  }

  for (size_t start = 0; start < players.size(); start += group_size)
  {
    std::vector<player_t*> group(players.begin() + start,
                                 players.begin() + std::min(start + group_size, players.size()));
    address_t a(sim);
    a.param(piece("chs=450x%d", 20 * (int)group.size() + 30));
    a.param("cht=bhs");
    a.param("chbh=15");
    a.param("chd=t:");
    for (size_t s = 0; s < std::size(gear_series); s++)
    {
      a.add(sep(s, "|"));
      for (size_t i = 0; i < group.size(); i++)
        a.add(piece("%s%.0f", sep(i, ","), value(group[i], gear_series[s].stat)));
    }
    a.param(piece("chds=0,%.0f", top));
    a.param("chco=");
    for (size_t s = 0; s < std::size(gear_series); s++)
      a.add(piece("%s%s", sep(s, ","), gear_series[s].color));
    a.param("chxt=y");
    a.param("chxl=0:");
    // the service lists axis labels from the bottom up
    for (size_t i = group.size(); i-- > 0;)
      a.add(piece("|%s", encoded(group[i]->name()).c_str()));
    a.param("chxs=0,000000,15");
    a.param("chdl=");
    for (size_t s = 0; s < std::size(gear_series); s++)
      a.add(piece("%s%s", sep(s, "|"), util_t::stat_type_abbrev(gear_series[s].stat)));
    a.param("chtt=Gear+Overview");
    a.param("chts=000000,20");
    charts.push_back(a.text);
  }
  return (int)charts.size();
}

// The players who waited more than 1% of their fight.
const char* chart_t::raid_downtime(std::string& chart, sim_t* sim)
{
  std::vector<player_t*> waiting;
  std::vector<double> shares;
  for (player_t* p : sim->players_by_name)
    if (p->total_seconds > 0 && p->total_waiting / p->total_seconds > 0.01)
    {
      waiting.push_back(p);
      shares.push_back(100 * p->total_waiting / p->total_seconds);
    }
  if (waiting.empty())
    return nullptr;

  address_t a(sim);
  a.param(piece("chs=500x%d", 30 * (int)waiting.size() + 30));
  a.param("cht=bhg");
  a.param("chd=t:");
  for (size_t i = 0; i < shares.size(); i++)
    a.add(piece("%s%.0f", sep(i, "|"), shares[i]));
  a.param(piece("chds=0,%.0f", 2 * *std::max_element(shares.begin(), shares.end())));
  a.param("chco=");
  for (size_t i = 0; i < waiting.size(); i++)
    a.add(piece("%s%s", sep(i, ","), class_color(waiting[i])));
  a.param("chm=");
  for (size_t i = 0; i < waiting.size(); i++)
    a.add(piece("%st++%.0f%%25++%s,%s,%d,0,15", sep(i, "|"), shares[i],
                encoded(waiting[i]->name()).c_str(), class_color(waiting[i]), (int)i));
  a.param("chtt=Raid+Down-Time");
  a.param("chts=000000,20");
  chart = a.text;
  return chart.c_str();
}

// The target's up-times that were ever sampled up.
const char* chart_t::raid_uptimes(std::string& chart, sim_t* sim)
{
  std::vector<const uptime_t*> records;
  for (const uptime_t* u = sim->target->uptime_list; u; u = u->next)
    if (u->up != 0)
      records.push_back(u);
  if (records.empty())
    return nullptr;

  address_t a(sim);
  a.param(piece("chs=500x%d", 30 * (int)records.size() + 30));
  a.param("cht=bhs");
  a.param("chd=t:");
  for (size_t i = 0; i < records.size(); i++)
    a.add(piece("%s%.0f", sep(i, ","), uptime_percent(records[i])));
  a.param("chds=0,200");
  a.param("chm=");
  for (size_t i = 0; i < records.size(); i++)
    a.add(piece("%st++%.0f%%25++%s,000000,0,%d,15", sep(i, "|"), uptime_percent(records[i]),
                encoded(records[i]->name).c_str(), (int)i));
  a.param("chtt=Global+Up-Times");
  a.param("chts=000000,20");
  chart = a.text;
  return chart.c_str();
}

// ---------------------------------------------------------------------------
// Player charts
// ---------------------------------------------------------------------------

// The player's actions and its pets'; an outlier of the player's own above
// 5 x its dps is left out, a pet's above 10 x (pets hit seldom but hard).
const char* chart_t::action_dpet(std::string& chart, player_t* p)
{
  std::vector<stats_t*> records;
  for (stats_t* s = p->stats_list; s; s = s->next)
    if (has_execute_time(s) && s->dpet <= 5 * p->dps)
      records.push_back(s);
  for (pet_t* pet = p->pet_list; pet; pet = pet->next_pet)
    for (stats_t* s = pet->stats_list; s; s = s->next)
      if (has_execute_time(s) && s->dpet <= 10 * p->dps)
        records.push_back(s);
  if (records.empty())
    return nullptr;
  std::stable_sort(records.begin(), records.end(), compare_dpet);

  address_t a(p->sim);
  a.param(piece("chs=500x%d", 30 * (int)records.size() + 65));
  a.param("cht=bhg");
  a.param("chd=t:");
  for (size_t i = 0; i < records.size(); i++)
    a.add(piece("%s%.0f", sep(i, "|"), records[i]->dpet));
  a.param(piece("chds=0,%.0f", 2 * records[0]->dpet));
  a.param("chco=");
  for (size_t i = 0; i < records.size(); i++)
    a.add(piece("%s%s", sep(i, ","), school_color(records[i]->school)));
  a.param("chm=");
  for (size_t i = 0; i < records.size(); i++)
    a.add(piece("%st++%.0f++%s,%s,%d,0,15", sep(i, "|"), records[i]->dpet,
                encoded(records[i]->name).c_str(), school_color(records[i]->school), (int)i));
  a.param(piece("chtt=%s|Damage+Per+Execute+Time", encoded(p->name()).c_str()));
  a.param("chts=000000,20");
  chart = a.text;
  return chart.c_str();
}

// The player's and its pets' damage by action, as shares of the player's.
const char* chart_t::action_dmg(std::string& chart, player_t* p)
{
  std::vector<stats_t*> records;
  for (stats_t* s = p->stats_list; s; s = s->next)
    if (s->total_dmg > 0)
      records.push_back(s);
  for (pet_t* pet = p->pet_list; pet; pet = pet->next_pet)
    for (stats_t* s = pet->stats_list; s; s = s->next)
      if (s->total_dmg > 0)
        records.push_back(s);
  if (records.empty())
    return nullptr;
  std::stable_sort(records.begin(), records.end(), compare_dmg);

  address_t a(p->sim);
  a.param(piece("chs=500x%d", 10 * (int)records.size() + 200));
  a.param("cht=p");
  a.param("chd=t:");
  for (size_t i = 0; i < records.size(); i++)
    a.add(piece("%s%.0f", sep(i, ","), util_t::percent(records[i]->total_dmg, p->total_dmg)));
  a.param("chds=0,100");
  a.param("chco=");
  for (size_t i = 0; i < records.size(); i++)
    a.add(piece("%s%s", sep(i, ","), school_color(records[i]->school)));
  a.param("chl=");
  for (size_t i = 0; i < records.size(); i++)
    a.add(piece("%s%s", sep(i, "|"), encoded(records[i]->name).c_str()));
  a.param(piece("chtt=%s+Damage+Sources", encoded(p->name()).c_str()));
  a.param("chts=000000,20");
  chart = a.text;
  return chart.c_str();
}

// The player's resource gains by source, as shares of all it gained.
const char* chart_t::gains(std::string& chart, player_t* p)
{
  std::vector<gain_t*> gains;
  double total = 0;
  for (gain_t* g = p->gain_list; g; g = g->next)
    if (g->actual > 0)
    {
      gains.push_back(g);
      total += g->actual;
    }
  if (gains.empty())
    return nullptr;
  std::stable_sort(gains.begin(), gains.end(), compare_gain);

  address_t a(p->sim);
  a.param(piece("chs=550x%d", 10 * (int)gains.size() + 200));
  a.param("cht=p");
  a.param("chd=t:");
  for (size_t i = 0; i < gains.size(); i++)
    a.add(piece("%s%.0f", sep(i, ","), util_t::percent(gains[i]->actual, total)));
  a.param("chds=0,100");
  a.param(piece("chco=%s", class_color(p)));
  a.param("chl=");
  for (size_t i = 0; i < gains.size(); i++)
    a.add(piece("%s%s", sep(i, "|"), encoded(gains[i]->name).c_str()));
  a.param(piece("chtt=%s+Resource+Gains", encoded(p->name()).c_str()));
  a.param("chts=000000,20");
  chart = a.text;
  return chart.c_str();
}

// Up-times of at least 1% (whole percents) in green, then procs that came
// at least once a fight in red, scaled to the most frequent proc.
const char* chart_t::uptimes_and_procs(std::string& chart, player_t* p)
{
  std::vector<const uptime_t*> uptimes;
  for (const uptime_t* u = p->uptime_list; u; u = u->next)
    if (u->up != 0 && std::floor(uptime_percent(u)) >= 1)
      uptimes.push_back(u);
  std::vector<const proc_t*> procs;
  double m = 0;
  for (const proc_t* proc = p->proc_list; proc; proc = proc->next)
    if (std::floor(proc->count) >= 1)
    {
      procs.push_back(proc);
      m = std::max(m, proc->count);
    }
  if (uptimes.empty() && procs.empty())
    return nullptr;
  const size_t u = uptimes.size();

  address_t a(p->sim);
  a.param(piece("chs=500x%d", 30 * (int)(u + procs.size()) + 65));
  a.param("cht=bhg");
  a.param("chd=t:");
  for (size_t i = 0; i < u; i++)
    a.add(piece("%s%.0f", sep(i, "|"), uptime_percent(uptimes[i])));
  for (size_t i = 0; i < procs.size(); i++)
    a.add(piece("%s%.0f", sep(u + i, "|"), util_t::percent(procs[i]->count, m)));
  a.param("chds=0,200");
  a.param("chco=");
  for (size_t i = 0; i < u + procs.size(); i++)
    a.add(piece("%s%s", sep(i, ","), i < u ? "00FF00" : "FF0000"));
  a.param("chm=");
  for (size_t i = 0; i < u; i++)
    a.add(piece("%st++%.0f%%25++%s,000000,%d,0,15", sep(i, "|"), uptime_percent(uptimes[i]),
                encoded(uptimes[i]->name).c_str(), (int)i));
  for (size_t i = 0; i < procs.size(); i++)
    a.add(piece("%st++%.0f+(%.2fsec)++%s,000000,%d,0,15", sep(u + i, "|"), procs[i]->count,
                procs[i]->frequency, encoded(procs[i]->name).c_str(), (int)(u + i)));
  a.param(piece("chtt=%s|Up-Times+and+Procs+(%.0fsec)", encoded(p->name()).c_str(),
                p->sim->total_seconds));
  a.param("chts=000000,20");
  chart = a.text;
  return chart.c_str();
}

// The primary resource, one point per second (thinned past 600).
const char* chart_t::timeline_resource(std::string& chart, player_t* p)
{
  const int resource = p->primary_resource();
  const std::vector<double>& values = p->timeline_resource;
  if (resource == RESOURCE_NONE || values.empty())
    return nullptr;
  const double m = timeline_max(values);

  address_t a(p->sim);
  a.param("chs=425x150");
  a.param("cht=lc");
  a.param("chd=s:");
  a.add(simple_encoded(values, timeline_step(values.size()), m));
  a.param(piece("chds=0,%.0f", 60.0));
  a.param("chxt=x,y");
  a.param(piece("chxl=0:|0|sec=%d|1:|0|max=%.0f", (int)values.size(), m));
  a.param(piece("chtt=%s|Resource+(%s)+Timeline", encoded(p->name()).c_str(),
                util_t::resource_type_string(resource)));
  a.param("chts=000000,20");
  chart = a.text;
  return chart.c_str();
}

// The smoothed dps, one point per second (thinned past 600), with the mean
// marked on the axis.  A timeline of zeros marks the mean at 0.
const char* chart_t::timeline_dps(std::string& chart, player_t* p)
{
  const std::vector<double>& values = p->timeline_dps;
  const double m = timeline_max(values);

  address_t a(p->sim);
  a.param("chs=425x130");
  a.param("cht=lc");
  a.param("chd=s:");
  a.add(simple_encoded(values, timeline_step(values.size()), m));
  a.param(piece("chds=0,%.0f", 60.0));
  a.param("chxt=x,y");
  a.param(piece("chxl=0:|0|sec=%d|1:|0|avg=%.0f|max=%.0f", (int)values.size(), p->dps, m));
  a.param(piece("chxp=1,1,%.0f,100", util_t::percent(p->dps, m)));
  a.param(piece("chtt=%s+DPS+Timeline", encoded(p->name()).c_str()));
  a.param("chts=000000,20");
  chart = a.text;
  return chart.c_str();
}

// The histogram of per-iteration dps.  Without a spread (one iteration, or
// every fight alike) the mean is labelled at the minimum's place.
const char* chart_t::distribution_dps(std::string& chart, player_t* p)
{
  const std::vector<int>& counts = p->distribution_dps;
  int m = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());

  address_t a(p->sim);
  a.param("chs=525x130");
  a.param("cht=bvs");
  a.param("chd=t:");
  for (size_t i = 0; i < counts.size(); i++)
    a.add(piece("%s%d", sep(i, ","), counts[i]));
  a.param(piece("chds=0,%d", m));
  a.param("chbh=5");
  a.param("chxt=x");
  a.param(piece("chxl=0:|min=%.0f|avg=%.0f|max=%.0f", p->dps_min, p->dps, p->dps_max));
  a.param(
    piece("chxp=0,1,%.0f,100", util_t::percent(p->dps - p->dps_min, p->dps_max - p->dps_min)));
  a.param(piece("chtt=%s+DPS+Distribution", encoded(p->name()).c_str()));
  a.param("chts=000000,20");
  chart = a.text;
  return chart.c_str();
}

// ---------------------------------------------------------------------------
// Gear weights
// ---------------------------------------------------------------------------

// The item ranking site's search, weighted by the factors in statistic order.
const char* chart_t::gear_weights_lootrank(std::string& link, player_t* p)
{
  const int type = player_class(p);
  link = item_ranking_site;
  link += "wow/wr.asp?";
  link += "Gem=3&amp;";
  link += class_code(type).ranking;
  for (int stat = STAT_NONE; stat < STAT_ALL; stat++)
  {
    double factor = p->scale_factors.get_stat(stat);
    const gear_key_t* key = gear_key(stat, type);
    if (factor != 0 && key)
      link += string_printf("&amp;%s=%.2f", key->ranking_key, factor);
  }
  link += "&amp;Ver=6&amp;usr=&amp;ser=&amp;grp=www";
  return link.c_str();
}

// The item database's search, weighted by the factors in statistic order.
const char* chart_t::gear_weights_wowhead(std::string& link, player_t* p)
{
  const int type = player_class(p);
  std::string ids, values;
  for (int stat = STAT_NONE; stat < STAT_ALL; stat++)
  {
    double factor = p->scale_factors.get_stat(stat);
    const gear_key_t* key = gear_key(stat, type);
    if (factor == 0 || !key)
      continue;
    if (!ids.empty())
    {
      ids += ":";
      values += ":";
    }
    ids += std::to_string(key->database_id);
    values += string_printf("%.2f", factor);
  }
  link = item_database_site;
  link += "?items&amp;filter=";
  link += class_code(type).database;
  link += "gm=3;gb=1;";
  link += "wt=" + ids + ";";
  link += "wtv=" + values + ";";
  return link.c_str();
}

// The add-on's scale, the most valuable statistic first (equal factors in
// statistic order).
const char* chart_t::gear_weights_pawn(std::string& text, player_t* p)
{
  const int type = player_class(p);
  std::vector<int> stats;
  for (int stat = STAT_NONE; stat < STAT_ALL; stat++)
    stats.push_back(stat);
  // compare_stat_scale_factors: the larger factor first
  std::stable_sort(stats.begin(), stats.end(), [p](int a, int b) {
    return p->scale_factors.get_stat(a) > p->scale_factors.get_stat(b);
  });

  // the add-on's name is quoted and knows no escape: a quote in the
  // player's name would end it early, so it becomes an apostrophe
  std::string name = p->name();
  std::replace(name.begin(), name.end(), '"', '\'');
  text = string_printf("( Pawn: v1: \"%s\": ", name.c_str());
  bool first = true;
  for (int stat : stats)
  {
    double factor = p->scale_factors.get_stat(stat);
    const gear_key_t* key = gear_key(stat, type);
    if (factor == 0 || !key)
      continue;
    if (!first)
      text += ",";
    first = false;
    text += string_printf(" %s=%.2f", key->addon_key, factor);
  }
  text += " )";
  return text.c_str();
}

// ---------------------------------------------------------------------------
// Drawing
//
// The chart service the addresses were made for is gone, so the HTML report
// draws every chart itself, here, from the address alone: the drawing shows
// exactly the data the address encodes.  Only the parameters the builders
// above write are understood: the size, the title, the chart type (grouped
// or stacked horizontal bars, a pie, a line, stacked vertical bars), the
// data in text or simple encoding with its range, the colours, the text
// markers, the axis labels and positions, the pie labels and the legend.
// ---------------------------------------------------------------------------

namespace
{
// The parameters of an address, text still encoded.
struct query_t
{
  std::vector<std::pair<std::string, std::string>> params;

  std::string get(const char* key) const
  {
    for (const auto& [k, v] : params)
      if (k == key)
        return v;
    return "";
  }
  bool has(const char* key) const
  {
    for (const auto& param : params)
      if (param.first == key)
        return true;
    return false;
  }
};

// The run's service base comes first; an address from elsewhere starts its
// parameters after its first "?".
query_t read_query(const std::string& address, const std::string& base)
{
  size_t at = 0;
  if (!base.empty() && address.compare(0, base.size(), base) == 0)
    at = base.size();
  else if (size_t mark = address.find('?'); mark != std::string::npos)
    at = mark + 1;
  query_t q;
  while (at <= address.size())
  {
    size_t end = address.find("&amp;", at);
    std::string piece = address.substr(at, end == std::string::npos ? std::string::npos : end - at);
    size_t eq = piece.find('=');
    if (eq != std::string::npos)
      q.params.emplace_back(piece.substr(0, eq), piece.substr(eq + 1));
    if (end == std::string::npos)
      break;
    at = end + 5;
  }
  return q;
}

// Every piece between separators, empty ones included.
std::vector<std::string> pieces(const std::string& text, char separator)
{
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t next; (next = text.find(separator, at)) != std::string::npos; at = next + 1)
    out.push_back(text.substr(at, next - at));
  out.push_back(text.substr(at));
  return out;
}

// "RRGGBB" as an SVG colour; anything else draws in the service's blue.
std::string colour(const std::string& code)
{
  bool valid = code.size() == 6;
  for (char c : code)
    valid = valid && hex_digit(c) >= 0;
  return "#" + (valid ? code : std::string("4D89F9"));
}

// The colour `share` of the way from `code` to white, for the slices of a
// pie given a single colour.
std::string lighter(const std::string& code, double share)
{
  std::string c = colour(code).substr(1);
  std::string out = "#";
  for (int k = 0; k < 3; k++)
  {
    int v = hex_digit(c[2 * k]) * 16 + hex_digit(c[2 * k + 1]);
    v = (int)std::lround(v + (255 - v) * std::clamp(share, 0.0, 1.0));
    out += string_printf("%02X", v);
  }
  return out;
}

// The chart's numbers: the series of the "chd" data with the range they are
// drawn against ("chds" for text, 0 to 61 for the simple encoding).  A
// missing simple value ("_") is a gap.
struct chart_data_t
{
  std::vector<std::vector<double>> series;
  double low = 0, high = 100;

  size_t points() const
  {
    size_t n = 0;
    for (const auto& s : series)
      n = std::max(n, s.size());
    return n;
  }
  // A value's share of the range, 0 to 1.
  double share(double v) const
  {
    if (!(high > low) || !std::isfinite(v))
      return 0;
    return std::clamp((v - low) / (high - low), 0.0, 1.0);
  }
};

chart_data_t read_data(const query_t& q)
{
  chart_data_t d;
  std::string chd = q.get("chd");
  if (chd.rfind("t:", 0) == 0)
  {
    for (const std::string& s : pieces(chd.substr(2), '|'))
    {
      std::vector<double> values;
      for (const std::string& v : pieces(s, ','))
        values.push_back(parse_real(v));
      d.series.push_back(values);
    }
    std::vector<std::string> range = pieces(q.get("chds"), ',');
    if (range.size() >= 2)
    {
      d.low = parse_real(range[0]);
      d.high = parse_real(range[1]);
    }
  }
  else if (chd.rfind("s:", 0) == 0)
  {
    for (const std::string& s : pieces(chd.substr(2), ','))
    {
      std::vector<double> values;
      for (char c : s)
      {
        const char* at = std::strchr(simple_alphabet, c);
        values.push_back(at && c ? (double)(at - simple_alphabet) : NAN);
      }
      d.series.push_back(values);
    }
    d.low = 0;
    d.high = 61;
  }
  return d;
}

// An axis's labels ("chxl") and their places in percent ("chxp"), for the
// axes of "chxt" by their letter.
struct axis_t
{
  std::vector<std::string> labels;
  std::vector<double> places;  // 0 to 1; evenly spread unless given
};

std::vector<std::pair<std::string, axis_t>> read_axes(const query_t& q)
{
  std::vector<std::pair<std::string, axis_t>> axes;
  for (const std::string& type : pieces(q.get("chxt"), ','))
    axes.push_back({ type, axis_t() });
  int current = -1;
  for (const std::string& piece : pieces(q.get("chxl"), '|'))
  {
    if (piece.size() >= 2 && piece.back() == ':')
      current = (int)parse_real(piece.substr(0, piece.size() - 1));
    else if (current >= 0 && current < (int)axes.size())
      axes[current].second.labels.push_back(percent_decoded(piece));
  }
  for (const std::string& entry : pieces(q.get("chxp"), '|'))
  {
    std::vector<std::string> values = pieces(entry, ',');
    int index = (int)parse_real(values[0]);
    if (index < 0 || index >= (int)axes.size())
      continue;
    for (size_t i = 1; i < values.size(); i++)
      axes[index].second.places.push_back(std::clamp(parse_real(values[i]) / 100, 0.0, 1.0));
  }
  for (auto& [type, axis] : axes)
    if (axis.places.size() != axis.labels.size())
    {
      axis.places.clear();
      for (size_t i = 0; i < axis.labels.size(); i++)
        axis.places.push_back(axis.labels.size() > 1 ? (double)i / (axis.labels.size() - 1) : 0);
    }
  return axes;
}

const axis_t* find_axis(const std::vector<std::pair<std::string, axis_t>>& axes, const char* type)
{
  for (const auto& [t, axis] : axes)
    if (t == type)
      return &axis;
  return nullptr;
}

// An SVG document being written, in whole pixels of the chart's size.
struct drawing_t
{
  std::string out;
  int width, height;

  void text(double x, double y, const std::string& t, double size, const char* anchor = "start",
            const std::string& fill = "#000000")
  {
    out += string_printf("<text x=\"%.1f\" y=\"%.1f\" font-size=\"%.1f\" text-anchor=\"%s\" "
                         "fill=\"%s\">%s</text>\n",
                         x, y, size, anchor, fill.c_str(), markup(t).c_str());
  }
  void rect(double x, double y, double w, double h, const std::string& fill)
  {
    out += string_printf("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
                         "fill=\"%s\"/>\n",
                         x, y, std::max(w, 0.0), std::max(h, 0.0), fill.c_str());
  }
  void line(double x1, double y1, double x2, double y2)
  {
    out += string_printf("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" "
                         "stroke=\"#808080\"/>\n",
                         x1, y1, x2, y2);
  }
};

// The title lines ("chtt", "|" between lines) in the "chts" colour and
// size; answers the height they take.
double draw_title(drawing_t& d, const query_t& q)
{
  if (!q.has("chtt"))
    return 4;
  std::vector<std::string> style = pieces(q.get("chts"), ',');
  double size = style.size() >= 2 ? std::clamp(parse_real(style[1]), 8.0, 24.0) : 14;
  std::string fill = colour(style[0].empty() ? "000000" : style[0]);
  double y = 4;
  for (const std::string& line : pieces(q.get("chtt"), '|'))
  {
    y += size + 2;
    d.text(d.width / 2.0, y, percent_decoded(line), size, "middle", fill);
  }
  return y + 6;
}

// A text marker: "t" and its text, colour, series, point, size.
struct marker_t
{
  std::string text, fill;
  int series, point;
  double size;
};

std::vector<marker_t> read_markers(const query_t& q)
{
  std::vector<marker_t> markers;
  if (!q.has("chm"))
    return markers;
  for (const std::string& entry : pieces(q.get("chm"), '|'))
  {
    std::vector<std::string> f = pieces(entry, ',');
    if (f.size() < 5 || f[0].empty() || f[0][0] != 't')
      continue;
    markers.push_back({ percent_decoded(f[0].substr(1)), colour(f[1]), (int)parse_real(f[2]),
                        (int)parse_real(f[3]), std::clamp(parse_real(f[4]), 6.0, 20.0) });
  }
  return markers;
}

// Grouped ("bhg": one bar per series and point) or stacked ("bhs": one bar
// per point, the series one after another) horizontal bars, labelled by the
// markers at their ends, by the left axis's labels (listed bottom up) and by
// the legend.
void draw_horizontal_bars(drawing_t& d, const query_t& q, double top, bool stacked)
{
  chart_data_t data = read_data(q);
  std::vector<std::string> colours = pieces(q.get("chco"), ',');
  auto series_colour = [&](size_t s) {
    return colour(colours.empty() ? "" : colours[s % colours.size()]);
  };

  struct bar_t
  {
    int series, point;
    std::vector<std::pair<double, std::string>> segments;
  };
  std::vector<bar_t> bars;
  for (size_t p = 0; p < data.points(); p++)
  {
    if (stacked)
    {
      bar_t bar { 0, (int)p, {} };
      for (size_t s = 0; s < data.series.size(); s++)
        if (p < data.series[s].size())
          bar.segments.push_back({ data.share(data.series[s][p]), series_colour(s) });
      bars.push_back(bar);
    }
    else
      for (size_t s = 0; s < data.series.size(); s++)
        if (p < data.series[s].size())
          bars.push_back(
            { (int)s, (int)p, { { data.share(data.series[s][p]), series_colour(s) } } });
  }
  if (bars.empty())
    return;

  std::vector<std::string> legend;
  if (q.has("chdl"))
    for (const std::string& l : pieces(q.get("chdl"), '|'))
      legend.push_back(percent_decoded(l));
  // the legend goes below the bars, on room the drawing adds for it
  const int per_row = std::max(1, (d.width - 12) / 90);
  double legend_height = legend.empty() ? 0 : 16.0 * ((legend.size() + per_row - 1) / per_row) + 4;
  d.height += (int)legend_height;

  auto axes = read_axes(q);
  const axis_t* names = find_axis(axes, "y");
  double left = 6;
  if (names)
  {
    size_t longest = 0;
    for (const std::string& l : names->labels)
      longest = std::max(longest, l.size());
    left = std::min(d.width / 3.0, 7.0 * longest + 10);
  }
  const double right = d.width - 6;
  const double room = d.height - top - legend_height - 4;
  double pitch = room / bars.size();
  double thickness = q.has("chbh") ? parse_real(q.get("chbh")) : pitch - 4;
  thickness = std::clamp(thickness, 1.0, std::max(1.0, pitch - 1));
  pitch = std::min(pitch, thickness + 5);

  for (size_t i = 0; i < bars.size(); i++)
  {
    double y = top + i * pitch;
    double x = left;
    for (const auto& [share, fill] : bars[i].segments)
    {
      double w = share * (right - left);
      d.rect(x, y, w, thickness, fill);
      x += w;
    }
    if (names && names->labels.size() == bars.size())
      d.text(left - 4, y + thickness / 2 + 4, names->labels[bars.size() - 1 - i], 11, "end");
    for (const marker_t& m : read_markers(q))
      if (m.point == bars[i].point && (stacked || m.series == bars[i].series))
        d.text(x + 3, y + thickness / 2 + m.size / 3, m.text, std::min(m.size, pitch + 2), "start",
               m.fill);
  }

  for (size_t k = 0; k < legend.size(); k++)
  {
    double x = 6 + (k % per_row) * 90.0;
    double y = d.height - legend_height + (k / per_row) * 16.0;
    d.rect(x, y + 2, 10, 10, series_colour(k));
    d.text(x + 14, y + 11, legend[k], 11);
  }
}

// A pie of the first series' values, each slice its share of their sum,
// labelled by "chl"; one colour given for many slices is shaded lighter
// slice by slice.
void draw_pie(drawing_t& d, const query_t& q, double top)
{
  chart_data_t data = read_data(q);
  if (data.series.empty())
    return;
  const std::vector<double>& values = data.series[0];
  double total = 0;
  for (double v : values)
    if (v > 0 && std::isfinite(v))
      total += v;
  std::vector<std::string> colours = pieces(q.get("chco"), ',');
  std::vector<std::string> labels;
  if (q.has("chl"))
    for (const std::string& l : pieces(q.get("chl"), '|'))
      labels.push_back(percent_decoded(l));

  const double cx = d.width / 2.0, cy = top + (d.height - top) / 2.0;
  const double r = std::max(5.0, std::min(d.width / 4.0, (d.height - top) / 2.0 - 16));
  double angle = -std::numbers::pi / 2;
  for (size_t i = 0; i < values.size(); i++)
  {
    double v = values[i] > 0 && std::isfinite(values[i]) ? values[i] : 0;
    double sweep = total > 0 ? 2 * std::numbers::pi * v / total : 0;
    std::string fill = colours.size() >= values.size()
                         ? colour(colours[i])
                         : lighter(colours.empty() ? "" : colours[0], (double)i / values.size());
    if (sweep >= 2 * std::numbers::pi - 1e-9)
      d.out += string_printf("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"%s\"/>\n", cx, cy,
                             r, fill.c_str());
    else if (sweep > 0)
      d.out += string_printf(
        "<path d=\"M %.1f %.1f L %.1f %.1f A %.1f %.1f 0 %d 1 %.1f %.1f Z\" fill=\"%s\"/>\n", cx,
        cy, cx + r * std::cos(angle), cy + r * std::sin(angle), r, r,
        sweep > std::numbers::pi ? 1 : 0, cx + r * std::cos(angle + sweep),
        cy + r * std::sin(angle + sweep), fill.c_str());
    if (i < labels.size() && sweep > 0)
    {
      double mid = angle + sweep / 2;
      d.text(cx + (r + 6) * std::cos(mid), cy + (r + 6) * std::sin(mid) + 4, labels[i], 11,
             std::cos(mid) >= 0 ? "start" : "end");
    }
    angle += sweep;
  }
}

// The labels of the x axis under a plot from `left` to `right`.
void draw_x_labels(drawing_t& d, const axis_t* axis, double left, double right, double y)
{
  if (!axis)
    return;
  for (size_t i = 0; i < axis->labels.size(); i++)
  {
    double place = axis->places[i];
    const char* anchor = place <= 0.02 ? "start" : place >= 0.98 ? "end" : "middle";
    d.text(left + place * (right - left), y, axis->labels[i], 11, anchor);
  }
}

// A line through the first series ("lc"), or its values as stacked vertical
// bars ("bvs"), over labelled axes.
void draw_plot(drawing_t& d, const query_t& q, double top, bool line)
{
  chart_data_t data = read_data(q);
  auto axes = read_axes(q);
  const axis_t* x_axis = find_axis(axes, "x");
  const axis_t* y_axis = find_axis(axes, "y");
  size_t longest = 0;
  if (y_axis)
    for (const std::string& l : y_axis->labels)
      longest = std::max(longest, l.size());
  const double left = y_axis ? std::min(d.width / 3.0, 6.0 * longest + 8) : 8;
  const double right = d.width - 8;
  const double bottom = d.height - (x_axis ? 18 : 6);
  d.line(left, bottom, right, bottom);
  if (y_axis)
  {
    d.line(left, top, left, bottom);
    for (size_t i = 0; i < y_axis->labels.size(); i++)
      d.text(left - 3, bottom - y_axis->places[i] * (bottom - top) + 4, y_axis->labels[i], 10,
             "end");
  }
  draw_x_labels(d, x_axis, left, right, d.height - 5);
  if (data.series.empty() || data.series[0].empty())
    return;
  const std::vector<double>& values = data.series[0];
  const size_t n = values.size();

  if (line)
  {
    std::string points;
    for (size_t i = 0; i < n; i++)
    {
      if (!std::isfinite(values[i]))
        continue;
      double x = n > 1 ? left + (right - left) * i / (n - 1) : left;
      double y = bottom - data.share(values[i]) * (bottom - top);
      points += string_printf("%.1f,%.1f ", x, y);
    }
    if (n == 1)
      points += string_printf("%.1f,%.1f", right, bottom - data.share(values[0]) * (bottom - top));
    d.out += "<polyline fill=\"none\" stroke=\"" + colour(pieces(q.get("chco"), ',')[0]) +
             "\" stroke-width=\"1.5\" points=\"" + points + "\"/>\n";
    return;
  }
  double slot = (right - left) / n;
  double width =
    std::clamp(q.has("chbh") ? parse_real(q.get("chbh")) : slot - 1, 1.0, std::max(1.0, slot - 1));
  for (size_t i = 0; i < n; i++)
  {
    double h = data.share(values[i]) * (bottom - top);
    d.rect(left + i * slot, bottom - h, width, h, colour(pieces(q.get("chco"), ',')[0]));
  }
}

}  // namespace

// The chart the address describes, as an SVG document titled `name`; an
// empty address (a chart with nothing to show) draws a note saying so.
std::string chart_t::svg(const std::string& address, const std::string& base,
                         const std::string& name)
{
  query_t q = read_query(address, base);
  drawing_t d;
  d.width = 425;
  d.height = address.empty() ? 40 : 200;
  std::vector<std::string> size = pieces(q.get("chs"), 'x');
  if (size.size() == 2)
  {
    d.width = (int)std::clamp(parse_real(size[0]), 50.0, 2000.0);
    d.height = (int)std::clamp(parse_real(size[1]), 30.0, 2000.0);
  }
  if (address.empty())
    d.text(d.width / 2.0, d.height / 2.0 + 4, "No chart for " + name, 12, "middle", "#808080");
  else
  {
    double top = draw_title(d, q);
    std::string type = q.get("cht");
    if (type == "bhg" || type == "bhs")
      draw_horizontal_bars(d, q, top, type == "bhs");
    else if (type == "p")
      draw_pie(d, q, top);
    else if (type == "lc" || type == "bvs")
      draw_plot(d, q, top, type == "lc");
  }
  // the frame last: a legend may have made the drawing taller
  std::string body;
  body.swap(d.out);
  d.out = string_printf("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                        "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\">\n",
                        d.width, d.height, d.width, d.height);
  d.out += "<title>" + markup(name) + "</title>\n";
  d.rect(0, 0, d.width, d.height, "#FFFFFF");
  return d.out + body + "</svg>\n";
}

std::string chart_t::image_source(const std::string& address, const std::string& base,
                                  const std::string& name)
{
  // percent-encoded, so the page's text still shows every number drawn
  return "data:image/svg+xml," + encoded(svg(address, base, name));
}
