// The target: its options, initialisation, debuffs from the raid switches,
// damage booking and Hemorrhage charges, the health estimate, the queries
// and the Bloodlust check, unit by unit and through the real binary.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Records whether the event ran.
struct flag_event_t : public event_t
{
  // Points at a counter in the test, which must outlive the event. A count, unlike a flag, also
  // shows a second run.
  int* runs;
  // The constructor posts the event itself, so creating one is enough to have it pending. From
  // then on it belongs to the wheel, and tests must not delete it.
  flag_event_t(sim_t* sim, int* runs, double delay) : event_t(sim, nullptr, "Flag"), runs(runs)
  {
    sim->add_event(this, delay);
  }
  // Writes through the pointer because the event is deleted after it leaves the wheel, while the
  // count has to survive for the checks.
  void execute() override { ++*runs; }
};

// One executed event, kept as a copy of its name and time, since the event itself is deleted
// before the list is looked at.
struct executed_t
{
  std::string name;
  double time;
};

// Runs the wheel the way the fight loop does, up to the time limit, and
// lists what was executed.
std::vector<executed_t> run_wheel(sim_t& sim, double limit)
{
  std::vector<executed_t> executed;
  // Each event handed out is owned by this loop and must be deleted on every path. A null event
  // means the wheel is empty, so a run can end before the limit.
  while (event_t* e = sim.next_event())
  {
    // The clock moves before the event runs, so code called from execute() sees the event's own
    // time. It also moves for an event past the limit, so after an early stop the clock stands
    // beyond the limit.
    sim.current_time = e->time;
    // The comparison is strict: with a limit of 2, an event at exactly 2 s still runs.
    if (e->time > limit)
    {
      // The break skips the delete at the end of the loop body, so the event has to be freed here.
      delete e;
      break;
    }
    // A canceled event is still handed out and freed. It is neither listed nor executed, so an
    // empty result can also mean that everything pending had been canceled.
    if (!e->canceled)
    {
      // Listed before it runs, so the list keeps the order in which events were started.
      executed.push_back({ e->name, e->time });
      e->execute();
    }
    delete e;
  }
  // Drops what is still pending past the limit, so a second run on the same sim does not meet
  // events of the first one.
  sim.flush_events();
  return executed;
}

// The explicit cast lets int and double fields share one list: inside braces C++ rejects the
// implicit narrowing of a non-constant int to double.
template <class... values_t>
std::vector<double> as_doubles(values_t... values)
{
  return { (double)values... };
}

// Every debuff, in declaration order.
std::vector<double> debuff_values(const target_t::debuff_t& d)
{
  // All 29 fields are named by hand. A field added to debuff_t has to be added here too, and the
  // 29 in the test with the raid switches off must grow with it, or that test will not cover it.
  return as_doubles(d.bleeding, d.blood_frenzy, d.crypt_fever, d.curse_of_elements, d.expose_armor,
                    d.faerie_fire, d.frozen, d.hemorrhage, d.hemorrhage_charges, d.hunters_mark,
                    d.improved_faerie_fire, d.improved_scorch, d.improved_shadow_bolt,
                    d.judgement_of_wisdom, d.mangle, d.master_poisoner, d.misery, d.misery_stack,
                    d.earth_and_moon, d.poisoned, d.savage_combat, d.slow, d.snare, d.sunder_armor,
                    d.trauma, d.thunder_clap, d.totem_of_wrath, d.winters_chill, d.winters_grasp);
}

// Matches the whole name and keeps the order of execution. A name that never ran gives an empty
// list, so callers must check before using front() or back().
std::vector<double> times_of(const std::vector<executed_t>& executed, const std::string& name)
{
  std::vector<double> times;
  for (const executed_t& e : executed)
    if (e.name == name)
      times.push_back(e.time);
  return times;
}
}  // namespace

// ---------------------------------------------------------------------------
// Options and initialisation
// ---------------------------------------------------------------------------

TEST(target, options_are_the_fourteen_rows_in_order_and_address_this_target)
{
  sim_t sim;
  std::vector<option_t> rows;
  sim.target->get_options(rows);
  const char* const names[] = {
    "target_name",         "target_race",        "target_level",         "target_health",
    "target_id",           "target_resist_holy", "target_resist_shadow", "target_resist_arcane",
    "target_resist_frost", "target_resist_fire", "target_resist_nature", "target_armor",
    "target_shield",       "target_block"
  };
  // This must be an ASSERT: the loop below indexes names by the number of rows, so extra rows
  // would read past the array.
  ASSERT_EQ(rows.size(), std::size(names));
  // Every option must write into this very target object. Comparing addresses with the object's
  // byte range catches a row bound to another target or to a static.
  const char* first = (const char*)sim.target;
  // One past the last byte, which is why the upper check is strictly less-than.
  const char* last = first + sizeof(target_t);
  for (size_t i = 0; i < rows.size(); i++)
  {
    EXPECT_STREQ(rows[i].name, names[i]);
    EXPECT_GE((const char*)rows[i].address, first) << names[i];
    EXPECT_LT((const char*)rows[i].address, last) << names[i];
  }
}

TEST(target, option_values_land_in_their_fields)
{
  // The fields differ in type, so each case brings its own predicate instead of an expected value.
  struct case_t
  {
    const char* key;
    const char* value;
    std::function<bool(const target_t&)> check;
  };
  // The resistances, armor, shield and block get the different values 1 to 9, so a key bound to a
  // neighbour's field fails its check. target_race has no row here, because its text is decoded in
  // init() and has tests of its own.
  const case_t cases[] = {
    { "target_name", "Boss", [](const target_t& t) { return t.name == "Boss"; } },
    { "target_level", "80", [](const target_t& t) { return t.level == 80; } },
    { "target_health", "2.5e6", [](const target_t& t) { return t.initial_health == 2.5e6; } },
    { "target_id", "x", [](const target_t& t) { return t.id_str == "x"; } },
    { "target_resist_holy", "1", [](const target_t& t) { return t.resistance[SCHOOL_HOLY] == 1; } },
    { "target_resist_shadow", "2",
      [](const target_t& t) { return t.resistance[SCHOOL_SHADOW] == 2; } },
    { "target_resist_arcane", "3",
      [](const target_t& t) { return t.resistance[SCHOOL_ARCANE] == 3; } },
    { "target_resist_frost", "4",
      [](const target_t& t) { return t.resistance[SCHOOL_FROST] == 4; } },
    { "target_resist_fire", "5", [](const target_t& t) { return t.resistance[SCHOOL_FIRE] == 5; } },
    { "target_resist_nature", "6",
      [](const target_t& t) { return t.resistance[SCHOOL_NATURE] == 6; } },
    { "target_armor", "7", [](const target_t& t) { return t.initial_armor == 7; } },
    { "target_shield", "8", [](const target_t& t) { return t.shield == 8; } },
    { "target_block", "9", [](const target_t& t) { return t.block == 9; } },
  };
  for (const case_t& c : cases)
  {
    // A new sim for each case keeps a value set by an earlier key from helping a later one.
    sim_t sim;
    ASSERT_TRUE(sim.parse_option(c.key, c.value)) << c.key;
    EXPECT_TRUE(c.check(*sim.target)) << c.key;
  }
}

TEST(target, armor_left_at_minus_one_becomes_10643_and_zero_stays_zero)
{
  struct case_t
  {
    const char* given;
    int armor;
  };
  // A null entry means the option is not given at all. It must behave like an explicit -1, which
  // shows that -1 is the mark for "not set", while 0 is a real armor value.
  const case_t cases[] = { { nullptr, 10643 }, { "-1", 10643 }, { "0", 0 }, { "5000", 5000 } };
  for (const case_t& c : cases)
  {
    sim_t sim;
    if (c.given)
    {
      ASSERT_TRUE(sim.parse_option("target_armor", c.given));
    }
    // The order matters: init() replaces the -1 in the initial armor, and reset() then copies the
    // initial armor into the current one that the fight uses.
    sim.target->init();
    sim.target->reset();
    EXPECT_EQ(sim.target->base_armor(), c.armor) << (c.given ? c.given : "default");
  }
}

TEST(target, race_names_decode_exactly)
{
  struct case_t
  {
    const char* given;
    int race;
  };
  const case_t cases[] = {
    { "", RACE_HUMANOID },   { "humanoid", RACE_HUMANOID }, { "none", RACE_NONE },
    { "beast", RACE_BEAST }, { "tauren", RACE_TAUREN },     { "night_elf", RACE_NIGHT_ELF },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    // Set directly on the field, without the option parser, so that only the decoding in init() is
    // under test.
    sim.target->race_str = c.given;
    sim.target->init();
    EXPECT_EQ(sim.target->race, c.race) << c.given;
  }
}

TEST(target, unknown_race_stops_the_run_with_status_1)
{
  // Near misses: wrong case, a trailing blank and a plural, so neither case folding, trimming nor
  // prefix matching may happen. The last value holds printf conversions, which must come out
  // unchanged in the message, so the text may be passed to the printing call only as an argument
  // and not as the format.
  for (const char* given : { "Humanoid", "humanoid ", "orcs", "%s%n" })
  {
    sim_t sim;
    sim.target->race_str = given;
    // capture_stop runs the call and hands back its exit status and printed text, so the test can
    // continue after init() has stopped the run.
    captured_t stopped = capture_stop([&] { sim.target->init(); });
    EXPECT_EQ(stopped.status, 1) << given;
    EXPECT_EQ(stopped.out,
              std::string("quillbex: '") + given + "' is not a valid value for 'target_race'\n");
  }
}

TEST(target, init_creates_the_twelve_uptimes_in_their_slots)
{
  sim_t sim;
  target_t& t = *sim.target;
  t.init();
  // The table reads the slots, so it can be built only after init() has filled them.
  const std::pair<uptime_t*, const char*> slots[] = {
    { t.uptimes.blood_frenzy, "blood_frenzy" },
    { t.uptimes.improved_scorch, "improved_scorch" },
    { t.uptimes.improved_shadow_bolt, "improved_shadow_bolt" },
    { t.uptimes.invulnerable, "invulnerable" },
    { t.uptimes.mangle, "mangle" },
    { t.uptimes.master_poisoner, "master_poisoner" },
    { t.uptimes.savage_combat, "savage_combat" },
    { t.uptimes.trauma, "trauma" },
    { t.uptimes.totem_of_wrath, "totem_of_wrath" },
    { t.uptimes.vulnerable, "vulnerable" },
    { t.uptimes.winters_chill, "winters_chill" },
    { t.uptimes.winters_grasp, "winters_grasp" },
  };
  for (const auto& [slot, name] : slots)
  {
    ASSERT_NE(slot, nullptr) << name;
    EXPECT_EQ(slot->name, name);
    EXPECT_EQ(t.get_uptime(name), slot) << "a second request must find the same record";
  }
  // The walk comes after the lookups above on purpose: a count of 12 also proves that none of them
  // added a record. Strictly rising names rule out duplicates.
  int count = 0;
  for (uptime_t* u = t.uptime_list; u; u = u->next)
  {
    count++;
    if (u->next)
    {
      EXPECT_LT(u->name, u->next->name);
    }
  }
  EXPECT_EQ(count, 12);
}

TEST(target, uptime_list_keeps_byte_wise_name_order_and_finds_existing_records)
{
  uptime_t* list = nullptr;
  // The list head is passed by reference and changes whenever a name sorts before all others. The
  // record's own address must stay the same.
  uptime_t* m = find_or_insert_uptime(list, "m");
  // The names hit each kind of insertion: "b" goes before the head, "z" to the end, "c" into the
  // middle, and "b_" directly behind its own prefix "b". The accented name starts with byte 0xC3,
  // which is negative where char is signed, so a plain char comparison would wrongly put it first.
  for (const char* name : { "b", "z", "\xC3\xA9t\xC3\xA9", "Zeta", "c", "b_", "" })
    find_or_insert_uptime(list, name);
  // Compares pointers, not names: holders of a record rely on later insertions neither moving nor
  // replacing it.
  EXPECT_EQ(find_or_insert_uptime(list, "m"), m);

  std::vector<std::string> order;
  for (uptime_t* u = list; u; u = u->next)
    order.push_back(u->name);
  // upper case sorts before lower case; bytes of 0x80 and above after both
  const std::vector<std::string> expected = { "",  "Zeta", "b", "b_",
                                              "c", "m",    "z", "\xC3\xA9t\xC3\xA9" };
  EXPECT_EQ(order, expected);

  // No target owns this list, so the test frees it. The next pointer has to be read before the
  // record is deleted.
  while (uptime_t* u = list)
  {
    list = u->next;
    delete u;
  }
}

TEST(target, id_is_the_training_dummy_unless_given)
{
  sim_t plain;
  EXPECT_STREQ(plain.target->id(), "0xF1300079AA001884,\"Heroic Training Dummy\",0x10a28");
  sim_t named;
  // The value contains quotes and commas and must be kept character for character, since id()
  // returns the whole text as it was given.
  ASSERT_TRUE(named.parse_option("target_id", "0xF130000001000001,\"Boss\",0x10a48"));
  EXPECT_STREQ(named.target->id(), "0xF130000001000001,\"Boss\",0x10a48");
}

// ---------------------------------------------------------------------------
// Fight lifecycle and debuffs
// ---------------------------------------------------------------------------

TEST(target, reset_restores_health_and_armor_and_clears_the_fight_state)
{
  sim_t sim;
  target_t& t = *sim.target;
  t.initial_armor = 9000;
  t.initial_health = 5000;
  t.init();
  // From here on every field gets a value that a fight could leave behind and that differs from
  // what reset() should restore. This has to follow init(), so that reset() alone is responsible
  // for the result.
  t.armor = 1;
  t.current_health = -3;
  t.total_dmg = 5003;
  t.debuffs.sunder_armor = 0.2;
  t.debuffs.hemorrhage_charges = 4;
  int runs = 0;
  // new (&sim) hands the sim to the event's own operator new; it does not build the event inside
  // the sim. The constructor has already posted it, so the target's pointer is only a second
  // reference to it.
  t.expirations.hemorrhage = new (&sim) flag_event_t(&sim, &runs, 10);
  // The value 2 rather than 1 tells a real reset from one that merely counts down by one.
  t.vulnerable = t.invulnerable = t.casting = 2;

  t.reset();

  EXPECT_EQ(t.armor, 9000);
  EXPECT_EQ(t.current_health, 5000);
  EXPECT_EQ(t.total_dmg, 0);
  EXPECT_EQ(t.debuffs.sunder_armor, 0);
  EXPECT_EQ(t.debuffs.hemorrhage_charges, 0);
  EXPECT_EQ(t.expirations.hemorrhage, nullptr);
  EXPECT_EQ(t.vulnerable + t.invulnerable + t.casting, 0);
  EXPECT_EQ(sim.events_remaining, 1) << "reset leaves pending events to the fight loop";
}

TEST(target, raid_switches_become_debuffs)
{
  sim_t sim;  // every raid switch is on by default
  // Set by hand because the sim is not initialised in this test. It selects the 750 for
  // hunters_mark in the table.
  sim.patch_3_1_3 = true;
  target_t& t = *sim.target;
  // reset() clears the debuffs and combat_begin() writes them, so the reverse order would leave
  // all of them at zero.
  t.reset();
  t.combat_begin();
  const target_t::debuff_t& d = t.debuffs;
  // The rows copy the values when the table is built, so it must stand after combat_begin().
  // Together they cover all 29 fields: 22 set by the raid and 7 that must stay at zero.
  const struct
  {
    const char* name;
    double value, expected;
  } rows[] = {
    { "bleeding", (double)d.bleeding, 1 },
    { "blood_frenzy", (double)d.blood_frenzy, 1 },
    { "crypt_fever", (double)d.crypt_fever, 1 },
    { "curse_of_elements", (double)d.curse_of_elements, 13 },
    { "earth_and_moon", (double)d.earth_and_moon, 13 },
    { "faerie_fire", d.faerie_fire, 0.05 },
    { "hunters_mark", d.hunters_mark, 750 },
    { "improved_scorch", (double)d.improved_scorch, 5 },
    { "improved_shadow_bolt", (double)d.improved_shadow_bolt, 5 },
    { "judgement_of_wisdom", (double)d.judgement_of_wisdom, 1 },
    { "mangle", (double)d.mangle, 1 },
    { "master_poisoner", (double)d.master_poisoner, 1 },
    { "misery", (double)d.misery, 3 },
    { "misery_stack", (double)d.misery_stack, 1 },
    { "poisoned", (double)d.poisoned, 1 },
    { "savage_combat", (double)d.savage_combat, 1 },
    { "snare", (double)d.snare, 1 },
    { "sunder_armor", d.sunder_armor, 0.2 },
    { "thunder_clap", (double)d.thunder_clap, 1 },
    { "totem_of_wrath", (double)d.totem_of_wrath, 1 },
    { "trauma", (double)d.trauma, 1 },
    { "winters_chill", (double)d.winters_chill, 5 },
    // placed by class actions, not by the raid
    { "expose_armor", d.expose_armor, 0 },
    { "frozen", d.frozen, 0 },
    { "hemorrhage", d.hemorrhage, 0 },
    { "hemorrhage_charges", (double)d.hemorrhage_charges, 0 },
    { "improved_faerie_fire", (double)d.improved_faerie_fire, 0 },
    { "slow", (double)d.slow, 0 },
    { "winters_grasp", (double)d.winters_grasp, 0 },
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.value, row.expected) << row.name;
  EXPECT_EQ(sim.events_remaining, 1) << "the Bloodlust check is posted";
}

// The floor a class's own application falls back to is what combat begin
// writes, and nothing while the switch is off.
TEST(target, raid_debuff_is_the_switch_value_combat_begin_writes)
{
  using d = target_t::debuff_t;
  // Pointers to members let one loop pass the same field to raid_debuff() and read it from the
  // debuffs. A pointer to an int member and one to a double member are different types, hence two
  // tables.
  const struct
  {
    int d::*field;
    int expected;
  } ints[] = { { &d::earth_and_moon, 13 },
               { &d::misery, 3 },
               { &d::misery_stack, 1 },
               { &d::mangle, 1 },
               { &d::bleeding, 1 },
               { &d::winters_chill, 5 },
               { &d::improved_faerie_fire, 0 },
               { &d::hemorrhage_charges, 0 } };
  const struct
  {
    double d::*field;
    double expected;
  } reals[] = { { &d::faerie_fire, 0.05 },
                { &d::sunder_armor, 0.2 },
                { &d::frozen, 0 },
                { &d::hunters_mark, 450 } };  // the patch switches are off before init
  // The pass with the switches off matters as much as the other: a floor that ignored its switch
  // would keep a debuff up that the raid does not provide.
  for (bool on : { true, false })
  {
    sim_t sim;
    sim.use_optimal_buffs_and_debuffs(on);
    target_t& t = *sim.target;
    t.reset();
    t.combat_begin();
    for (const auto& row : ints)
    {
      EXPECT_EQ(t.raid_debuff(row.field), on ? row.expected : 0) << row.expected;
      // The line above compares with a fixed number, this one with what combat_begin() really
      // wrote. Both are needed, so that the two places cannot drift apart or change together
      // unnoticed.
      EXPECT_EQ(t.raid_debuff(row.field), t.debuffs.*row.field);
    }
    for (const auto& row : reals)
    {
      EXPECT_EQ(t.raid_debuff(row.field), on ? row.expected : 0) << row.expected;
      EXPECT_EQ(t.raid_debuff(row.field), t.debuffs.*row.field);
    }
  }
}

TEST(target, hunters_mark_is_450_before_patch_3_1_3_and_750_from_it)
{
  for (bool patched : { false, true })
  {
    sim_t sim;
    sim.patch_3_1_3 = patched;
    sim.target->reset();
    sim.target->combat_begin();
    EXPECT_EQ(sim.target->debuffs.hunters_mark, patched ? 750 : 450);
  }
}

TEST(target, raid_switches_off_leave_every_debuff_at_zero_and_post_nothing)
{
  sim_t sim;
  // This call also turns Bloodlust off, which is why no check is pending at the end of the test.
  sim.use_optimal_buffs_and_debuffs(0);
  sim.target->reset();
  sim.target->combat_begin();
  // Comparing vectors checks the length as well, so the 29 must match the number of fields listed
  // in debuff_values().
  EXPECT_EQ(debuff_values(sim.target->debuffs), std::vector<double>(29, 0.0));
  EXPECT_EQ(sim.events_remaining, 0);
}

// A class's own application of a raid debuff falls back to this when it ends.
TEST(target, raid_debuff_floor_is_the_switch_value_or_zero)
{
  using d = target_t::debuff_t;
  sim_t sim;
  // Neither reset() nor combat_begin() is called: the floor comes from the sim's switches and not
  // from the debuffs currently on the target.
  const target_t& t = *sim.target;
  EXPECT_EQ(t.raid_debuff(&d::misery), 3);
  EXPECT_EQ(t.raid_debuff(&d::misery_stack), 1);
  EXPECT_EQ(t.raid_debuff(&d::earth_and_moon), 13);
  EXPECT_DOUBLE_EQ(t.raid_debuff(&d::faerie_fire), 0.05);
  EXPECT_EQ(t.raid_debuff(&d::improved_faerie_fire), 0);  // no switch of its own
  // The switches change after the first round of queries and the answers must follow, so the floor
  // may not be cached. The one misery switch governs both misery and misery_stack.
  sim.misery = 0;
  sim.faerie_fire = 0;
  EXPECT_EQ(t.raid_debuff(&d::misery), 0);
  EXPECT_EQ(t.raid_debuff(&d::misery_stack), 0);
  EXPECT_DOUBLE_EQ(t.raid_debuff(&d::faerie_fire), 0);
}

// ---------------------------------------------------------------------------
// Damage
// ---------------------------------------------------------------------------

TEST(target, damage_counts_always_and_lowers_health_only_once_it_is_known)
{
  sim_t sim;
  target_t& t = *sim.target;
  t.reset();
  // With an initial health of 0 the health counts as unknown. The damage is summed up for the
  // later estimate, but the current health stays at 0 instead of falling to -300.
  t.assess_damage(300, SCHOOL_FIRE, DMG_DIRECT);
  EXPECT_EQ(t.total_dmg, 300);
  EXPECT_EQ(t.current_health, 0);

  // Must be set before reset(), which copies it into the current health. The two hits then leave
  // 1000 - 300 - 200 = 500.
  t.initial_health = 1000;
  t.reset();
  t.invulnerable = 1;  // booked regardless
  t.assess_damage(300, SCHOOL_FIRE, DMG_DIRECT);
  t.assess_damage(200, SCHOOL_SHADOW, DMG_OVER_TIME);
  EXPECT_EQ(t.total_dmg, 500);
  EXPECT_EQ(t.current_health, 500);
}

TEST(target, death_and_health_lines_follow_log_and_debug)
{
  struct case_t
  {
    int log, debug;
    double amount;
    const char* expected;  // the trace text after the clock column, "" for none
  };
  // Death is reported under log and the remaining health under debug, and neither switch brings
  // the other's line. A hit of 600 leaves 400, while 1000 leaves exactly 0 and already counts as
  // death.
  const case_t cases[] = {
    { 0, 0, 2000, "" },
    { 1, 0, 2000, "Fluffy Pillow has died.\n" },
    { 1, 0, 1000, "Fluffy Pillow has died.\n" },  // exactly 0 is dead
    { 0, 1, 2000, "" },
    { 0, 1, 600, "Target Fluffy Pillow has 400 remaining health\n" },
    { 1, 0, 600, "" },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    capture_trace(sim);
    sim.target->initial_health = 1000;
    sim.target->reset();
    // Switched on only after reset(), so that lines traced by the reset itself stay out of the
    // compared text.
    sim.log = c.log;
    sim.debug = c.debug;
    sim.target->assess_damage(c.amount, SCHOOL_PHYSICAL, DMG_DIRECT);
    std::string trace = trace_of(sim);
    // The clock column is nine characters wide, padding included, and is cut off. A trace that is
    // no longer than that, such as an empty one, is left alone so that it can equal "".
    std::string text = trace.size() > 9 ? trace.substr(9) : trace;
    EXPECT_EQ(text, c.expected) << "log=" << c.log << " debug=" << c.debug << " " << c.amount;
  }
}

TEST(target, tenth_direct_physical_hit_ends_hemorrhage_at_once)
{
  sim_t sim;
  target_t& t = *sim.target;
  t.reset();
  int runs = 0;
  // The local pointer is kept because the target's own pointer is cleared when the last charge
  // goes, and the event still has to be inspected after that.
  event_t* expiration = new (&sim) flag_event_t(&sim, &runs, 15);
  t.expirations.hemorrhage = expiration;
  t.debuffs.hemorrhage_charges = 10;

  // Nine hits take the charges from 10 to 1. The three other hits that follow must leave that 1
  // untouched.
  for (int i = 0; i < 9; i++)
    t.assess_damage(100, SCHOOL_PHYSICAL, DMG_DIRECT);
  // neither ticks nor other schools take a charge
  t.assess_damage(100, SCHOOL_PHYSICAL, DMG_OVER_TIME);
  t.assess_damage(100, SCHOOL_BLEED, DMG_DIRECT);
  t.assess_damage(100, SCHOOL_FIRE, DMG_DIRECT);
  EXPECT_EQ(t.debuffs.hemorrhage_charges, 1);
  EXPECT_EQ(runs, 0);

  // The last charge runs the expiration on the spot, 15 s early. The event is still on the wheel
  // at that moment, so it is marked as canceled rather than deleted; otherwise the wheel would
  // later hand out freed memory.
  t.assess_damage(100, SCHOOL_PHYSICAL, DMG_DIRECT);
  EXPECT_EQ(t.debuffs.hemorrhage_charges, 0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(t.expirations.hemorrhage, nullptr);
  EXPECT_TRUE(expiration->canceled) << "the wheel must drop the pending expiration";

  // With no charge left a further hit must neither count down to -1 nor run the expiration a
  // second time.
  t.assess_damage(100, SCHOOL_PHYSICAL, DMG_DIRECT);
  EXPECT_EQ(t.debuffs.hemorrhage_charges, 0);
  EXPECT_EQ(runs, 1);
  // The wheel reaches the event here, sees that it is canceled and frees it without running it.
  EXPECT_TRUE(run_wheel(sim, 100).empty()) << "the canceled expiration does not run again";
}

TEST(target, last_hemorrhage_charge_without_an_expiration_just_runs_out)
{
  sim_t sim;
  sim.target->reset();
  // One charge is left but reset() has set the expiration pointer to null, so taking the last
  // charge has to cope with a null pointer.
  sim.target->debuffs.hemorrhage_charges = 1;
  sim.target->assess_damage(100, SCHOOL_PHYSICAL, DMG_DIRECT);
  EXPECT_EQ(sim.target->debuffs.hemorrhage_charges, 0);
}

// ---------------------------------------------------------------------------
// Health estimate and queries
// ---------------------------------------------------------------------------

TEST(target, first_estimate_extrapolates_the_damage_to_max_time)
{
  sim_t sim;
  capture_trace(sim);
  target_t& t = *sim.target;
  t.reset();
  t.assess_damage(1000000, SCHOOL_PHYSICAL, DMG_DIRECT);
  // In the binary run further down the first estimate shows up at 151 s, just past half of the 300
  // s limit. The same clock is used here.
  sim.current_time = 151;
  sim.debug = 1;
  t.recalculate_health();
  // Damage so far, scaled from the elapsed time to the whole fight: 1000000 * 300 / 151 is about
  // 1986754.97, which the trace shows rounded to 1986755.
  EXPECT_DOUBLE_EQ(t.initial_health, 1000000.0 * 300 / 151);
  EXPECT_EQ(t.current_health, 1000000);
  EXPECT_NE(trace_of(sim).find("Target initial health calculated to be 1986755\n"),
            std::string::npos);
}

TEST(target, estimate_after_a_fight_pulls_the_health_toward_max_time)
{
  struct case_t
  {
    double fight_length;
    int iteration;
    double factor;
  };
  // The factor is 1 + (max_time - length) / max_time / (iteration + 1), held between 0.5 and 1.5.
  // A fight of 330 s gives 1 - 0.1 = 0.9 in iteration 0, but only 1 - 0.1 / 5 = 0.98 in iteration
  // 4, so the corrections shrink as iterations pass. At 450 s and 150 s the factor lands exactly
  // on a bound.
  const case_t cases[] = {
    { 330, 0, 0.9 },  { 100, 0, 1.5 },                   // 1 + 2/3 is cut to 1.5
    { 330, 4, 0.98 }, { 300, 0, 1.0 }, { 800, 0, 0.5 },  // 1 - 5/3 is raised to 0.5
    { 450, 0, 0.5 },  { 150, 0, 1.5 }, { 200, 1, 1.0 + 100.0 / 600 },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    // A health that is already known selects the correction instead of the first extrapolation
    // from the damage.
    sim.target->initial_health = 1000000;
    sim.current_time = c.fight_length;
    sim.current_iteration = c.iteration;
    sim.target->recalculate_health();
    EXPECT_NEAR(sim.target->initial_health, 1000000 * c.factor, 1e-6)
      << c.fight_length << " s in iteration " << c.iteration;
  }
}

TEST(target, estimate_without_a_time_limit_changes_nothing)
{
  // Both ways of estimating divide by or scale with max_time, so a limit of zero or less must
  // leave the health as it is, whether it is known or not.
  for (double max_time : { 0.0, -10.0 })
  {
    for (double health : { 0.0, 50000.0 })
    {
      sim_t sim;
      sim.max_time = max_time;
      sim.target->initial_health = health;
      sim.target->reset();
      sim.target->assess_damage(1000, SCHOOL_FIRE, DMG_DIRECT);
      // Read after the damage, so the check compares with the booked state: 49000 when the health
      // is 50000, and 0 when it is unknown.
      double current = sim.target->current_health;
      sim.current_time = 400;
      sim.target->recalculate_health();
      EXPECT_EQ(sim.target->initial_health, health) << max_time;
      EXPECT_EQ(sim.target->current_health, current) << max_time;
    }
  }
}

TEST(target, health_percentage_and_time_to_die)
{
  struct case_t
  {
    double initial, damage, clock;
    double percentage, time_to_die;
  };
  // With known health the time to die is the current health divided by the damage per second so
  // far. Overkill carries the sign through: 12000 damage in 60 s is 200 per second, and -2000 /
  // 200 = -10. With unknown health the result is max_time minus the clock, which also turns
  // negative once the limit has passed.
  const case_t cases[] = {
    { 0, 0, 0, 100, 300 },  // unknown health: time left until max_time
    { 0, 5000, 100, 100, 200 },     { 0, 0, 350, 100, -50 },
    { 10000, 2500, 50, 75, 150 },  // 7500 left at 50 per second
    { 10000, 12000, 60, -20, -10 },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    sim.target->initial_health = c.initial;
    sim.target->reset();
    if (c.damage > 0)
      sim.target->assess_damage(c.damage, SCHOOL_ARCANE, DMG_DIRECT);
    sim.current_time = c.clock;
    EXPECT_DOUBLE_EQ(sim.target->health_percentage(), c.percentage) << c.initial << " " << c.damage;
    EXPECT_DOUBLE_EQ(sim.target->time_to_die(), c.time_to_die) << c.initial << " " << c.damage;
  }
}

TEST(target, time_to_die_without_a_damage_rate_is_far_away_and_finite)
{
  struct case_t
  {
    double damage, clock;
  };
  // no damage yet, at the start and later; damage but no time passed
  const case_t cases[] = { { 0, 0 }, { 0, 30 }, { 500, 0 } };
  // These are the cases in which the plain formula breaks down. No damage after 30 s would divide
  // 10000 by a rate of 0, and no damage at 0 s would make the rate itself 0 / 0. Damage at 0 s
  // would give an infinite rate and so a time to die of 0, as if the target were about to fall.
  for (const case_t& c : cases)
  {
    sim_t sim;
    sim.target->initial_health = 10000;
    sim.target->reset();
    if (c.damage > 0)
      sim.target->assess_damage(c.damage, SCHOOL_ARCANE, DMG_DIRECT);
    sim.current_time = c.clock;
    double ttd = sim.target->time_to_die();
    // Both checks are needed: infinity would pass the comparison below, and a finite but small
    // value would pass this one.
    EXPECT_TRUE(std::isfinite(ttd)) << c.damage << " at " << c.clock;
    EXPECT_GT(ttd, 1e6) << c.damage << " at " << c.clock;
  }
}

// While nothing happens the time to die moves with the clock alone: it falls
// a second a second with no health known, and rises in proportion to the
// clock once damage is dealt; crossing a value away from its course never
// comes, and before any damage the answer is not known.
TEST(target, time_to_die_reaches_a_value_when_the_clock_alone_brings_it_there)
{
  struct case_t
  {
    double initial, damage, clock, value;
    double reaches;  // -1: the current time
  };
  // Damage and health stand still, so only the clock varies. With unknown health 300 - t = 60
  // gives t = 240. With 7500 left after 2500 damage the time to die is 7500 * t / 2500 = 3 * t,
  // which is 150 at 50 s and reaches 200 at about 66.67 s.
  const case_t cases[] = {
    { 0, 0, 100, 60, 240 },                         // 200 left, 60 left at 240
    { 0, 0, 100, 250, INFINITY },                   // it only falls
    { 10000, 2500, 50, 200, 66.6666666666666714 },  // 150 now, 7500 * t / 2500 = 200
    { 10000, 2500, 50, 100, INFINITY },             // it only rises
    { 10000, 0, 50, 100, -1 },                      // no damage yet
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    sim.max_time = 300;
    sim.target->initial_health = c.initial;
    sim.target->reset();
    if (c.damage > 0)
      sim.target->assess_damage(c.damage, SCHOOL_ARCANE, DMG_DIRECT);
    sim.current_time = c.clock;
    // Before any damage the function answers with the current time and not with infinity, so a
    // caller does not take "not known yet" for "never".
    double expected = c.reaches < 0 ? c.clock : c.reaches;
    EXPECT_DOUBLE_EQ(sim.target->time_to_die_reaches(c.value), expected)
      << c.initial << " " << c.damage << " " << c.value;
  }
}

// ---------------------------------------------------------------------------
// Bloodlust
// ---------------------------------------------------------------------------

TEST(target, bloodlust_comes_once_at_the_first_check_that_calls_for_it)
{
  struct case_t
  {
    const char* what;
    int bloodlust_early;
    double initial_health, current_health;
    double lust_at;  // 0: never within the fight
  };
  // Unknown health: 60 s left at 240 s is not yet enough, so the check at 241 s is the first to
  // act. bloodlust_early must likewise be exceeded: 1 leads to 2 s and 30 to 31 s. A health of 200
  // out of 1000 is 20 percent and already qualifies at the first check.
  const case_t cases[] = {
    { "unknown health: within 60 s of max_time", 0, 0, 0, 241 },
    { "early", 1, 0, 0, 2 },
    { "early with a delay in seconds", 30, 0, 0, 31 },
    { "known health below 25 percent", 0, 1000, 200, 1 },
    { "known health, nothing dealt: never", 0, 1000, 1000, 0 },
  };
  for (const case_t& c : cases)
  {
    sim_t sim;
    sim.bloodlust_early = c.bloodlust_early;
    sim.target->initial_health = c.initial_health;
    sim.target->reset();
    // Overwrites what reset() has just copied, so it has to come after it. The total damage stays
    // 0, so in the cases with known health only the percentage can trigger Bloodlust.
    sim.target->current_health = c.current_health;
    sim.target->combat_begin();

    // Twice the limit, 600 s, leaves room for the end event at 281 s and shows that the checks go
    // on for as long as the condition is not met.
    std::vector<executed_t> executed = run_wheel(sim, 2 * sim.max_time);
    std::vector<double> checks = times_of(executed, "Bloodlust Check");
    std::vector<double> ends = times_of(executed, "Bloodlust Proc");
    if (c.lust_at == 0)
    {
      EXPECT_TRUE(ends.empty()) << c.what;
      // Checks fall on 1, 2 and so on up to 600; the last one counts because an event exactly at
      // the limit still runs.
      EXPECT_EQ(checks.size(), 600u) << c.what << ": one check a second to the end";
      continue;
    }
    // Must be an ASSERT, since front() and back() on an empty vector are undefined.
    ASSERT_FALSE(checks.empty()) << c.what;
    EXPECT_EQ(checks.front(), 1) << c.what;
    // The check that triggers Bloodlust is also the last one: it does not post itself again.
    EXPECT_EQ(checks.back(), c.lust_at) << c.what;
    EXPECT_EQ(checks.size(), (size_t)c.lust_at) << c.what << ": one check a second";
    // The event named "Bloodlust Proc" is the one that ends the buff, so it runs 40 s after the
    // check that cast it, at 281 s for the first case.
    EXPECT_EQ(ends, std::vector<double> { c.lust_at + 40 }) << c.what;
  }
}

TEST(target, bloodlust_off_posts_no_check)
{
  sim_t sim;
  // The other raid switches stay on, so the empty wheel also shows that the debuffs themselves
  // post no events.
  sim.bloodlust = 0;
  sim.target->reset();
  sim.target->combat_begin();
  EXPECT_TRUE(run_wheel(sim, 600).empty());
}

TEST(target, bloodlust_reaches_awake_players_off_cooldown_for_40_seconds)
{
  sim_t sim;
  sim.bloodlust_early = 1;
  // Passing the sim to the constructor is all it takes for Bloodlust to find the player; the test
  // registers it nowhere else.
  player_t* ready = new test_player_t(&sim, "ready", MAGE);
  player_t* asleep = new test_player_t(&sim, "asleep", MAGE);
  player_t* cooling = new test_player_t(&sim, "cooling", MAGE);
  player_t* just_ready = new test_player_t(&sim, "just_ready", MAGE);
  asleep->sleeping = 1;
  // Half a second after the cast, so still running at 2 s.
  cooling->cooldowns.bloodlust = 2.5;
  just_ready->cooldowns.bloodlust = 2;  // a cooldown ending now is over
  sim.target->reset();
  sim.target->combat_begin();

  // Bloodlust comes at 2 s
  run_wheel(sim, 2);
  // The limit of 2 s lets the check at 2 s run but discards the end event at 42 s, so the buff is
  // still on here.
  EXPECT_EQ(ready->buffs.bloodlust, 1);
  // The cast at 2 s starts a cooldown of 600 s, stored as the time at which it ends.
  EXPECT_EQ(ready->cooldowns.bloodlust, 602);
  EXPECT_EQ(just_ready->buffs.bloodlust, 1);
  EXPECT_EQ(asleep->buffs.bloodlust, 0);
  EXPECT_EQ(asleep->cooldowns.bloodlust, 0);
  EXPECT_EQ(cooling->buffs.bloodlust, 0);
  EXPECT_EQ(cooling->cooldowns.bloodlust, 2.5);

  // a second fight within the cooldown skips the players that had it
  player_t* newcomer = new test_player_t(&sim, "newcomer", MAGE);
  // The first run left the clock at 42 s, the time of the event that it took off the wheel and
  // discarded.
  sim.current_time = 0;
  sim.target->reset();
  // Cleared by hand because the event that would have removed it was discarded. Without this the
  // check below could not tell an old buff from a new one.
  ready->buffs.bloodlust = 0;
  sim.target->combat_begin();
  // At 2 s the stored 602 is still ahead, so "ready" is passed over. This relies on reset() of the
  // target leaving the players' cooldowns alone.
  run_wheel(sim, 2);
  EXPECT_EQ(ready->buffs.bloodlust, 0);
  EXPECT_EQ(ready->cooldowns.bloodlust, 602);
  EXPECT_EQ(newcomer->buffs.bloodlust, 1);
  EXPECT_EQ(newcomer->cooldowns.bloodlust, 602);
}

TEST(target, bloodlust_end_takes_the_buff_from_everyone_who_has_it)
{
  sim_t sim;
  sim.bloodlust_early = 1;
  player_t* earlier = new test_player_t(&sim, "earlier", MAGE);
  player_t* fresh = new test_player_t(&sim, "fresh", MAGE);
  earlier->buffs.bloodlust = 1;  // still on from an earlier Bloodlust
  // A cooldown that ends after the cast at 2 s keeps the new Bloodlust from this player, so the
  // unchanged 500 at the end shows that it was skipped.
  earlier->cooldowns.bloodlust = 500;
  sim.target->reset();
  sim.target->combat_begin();
  // Long enough for the end event at 2 + 40 = 42 s to run, unlike in the test above.
  std::vector<executed_t> executed = run_wheel(sim, 600);
  EXPECT_EQ(times_of(executed, "Bloodlust Proc"), std::vector<double> { 42 });
  // The buff is gone again by now, so the cooldown is the only remaining sign that this player
  // received Bloodlust.
  EXPECT_EQ(fresh->cooldowns.bloodlust, 602) << "the proc reached it";
  EXPECT_EQ(fresh->buffs.bloodlust, 0);
  EXPECT_EQ(earlier->buffs.bloodlust, 0);
  EXPECT_EQ(earlier->cooldowns.bloodlust, 500);
}

// ---------------------------------------------------------------------------
// Through the real binary
// ---------------------------------------------------------------------------

TEST(target_e2e, unknown_race_stops_with_its_message_and_status_1)
{
  e2e_t h;
  // The same wrong-case name as in the unit test, now taken through the command line, so the
  // option parsing and the exit status of the process are covered too.
  auto r = h.run({ "target_race=Humanoid", "debug=1", "iterations=1" });
  EXPECT_NE(r.out.find("quillbex: 'Humanoid' is not a valid value for 'target_race'\n"),
            std::string::npos)
    << r.out;
  EXPECT_EQ(r.status, 1);
}

TEST(target_e2e, fight_without_damage_lusts_at_241_s_and_estimates_after_150_s)
{
  e2e_t h;
  auto r = h.run({ "debug=1", "max_time=300", "iterations=1", "output=trace.txt" });
  // Must be an ASSERT: after a failed run the trace would tell nothing, and the printed output
  // explains the failure.
  ASSERT_EQ(r.status, 0) << r.out;
  std::string trace = r.file("trace.txt");
  // With no players there is no damage and the health stays unknown, so the checks run from 1 s to
  // 241 s, one a second.
  EXPECT_EQ(count_of(trace, "Executing event: Bloodlust Check\n"), 241);
  EXPECT_NE(trace.find("241.00   Executing event: Bloodlust Check\n"), std::string::npos);
  // The clock is padded to nine characters, so the number of blanks in these search texts is part
  // of the match.
  EXPECT_NE(trace.find("281.00   Executing event: Bloodlust Proc\n"), std::string::npos);
  EXPECT_EQ(trace.find("242.00   Executing event: Bloodlust Check"), std::string::npos);
  EXPECT_NE(trace.find("Reseting target Fluffy Pillow\n"), std::string::npos);
  // no damage: the estimate keeps finding 0, at every event past half the limit
  EXPECT_EQ(trace.find("150.00   Target initial health calculated"), std::string::npos);
  // 0 * 300 / 151 is 0, which still means unknown health, so this fight cannot end by the target's
  // death and needs the stop below.
  EXPECT_NE(trace.find("151.00   Target initial health calculated to be 0\n"), std::string::npos);
  EXPECT_NE(trace.find("Target proving tough to kill, ending simulation"), std::string::npos);
}

TEST(target_e2e, bloodlust_early_comes_at_2_s)
{
  e2e_t h;
  auto r =
    h.run({ "debug=1", "max_time=300", "iterations=1", "bloodlust_early=1", "output=trace.txt" });
  ASSERT_EQ(r.status, 0) << r.out;
  std::string trace = r.file("trace.txt");
  // The check at 1 s comes too early because the clock must exceed 1; the one at 2 s casts and
  // ends the series.
  EXPECT_EQ(count_of(trace, "Executing event: Bloodlust Check\n"), 2);
  // The end follows at 2 + 40 s. The shorter number takes one more blank than the times above 100
  // s to fill the column.
  EXPECT_NE(trace.find("42.00    Executing event: Bloodlust Proc\n"), std::string::npos);
}
