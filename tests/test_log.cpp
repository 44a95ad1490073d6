// The trace line and the combat log: time stamps, school masks, generated
// spell ids, the exact line of every writer, and a real fight's log read
// by field the way readers of the game's log read it.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

namespace
{
// Everything written to a file since the last call.
struct file_reader_t
{
  // Borrowed: the reader has no destructor and never closes it. The stream must be open for both
  // writing and reading, as tmpfile() opens it.
  FILE* file;
  // Byte offset at which the next take() begins reading.
  long consumed = 0;

  // The writers and this reader share one stream and so one file position. C requires a flush or a
  // seek when a stream turns from writing to reading, hence the first two calls; the last seek
  // puts the position back at the end, so that the next line written is appended.
  std::string take()
  {
    fflush(file);
    fseek(file, consumed, SEEK_SET);
    std::string text;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
      text.append(buffer, n);
    // Advancing by what was read lets a loop check one line per case: a second call returns the
    // empty string if nothing was written in between.
    consumed += (long)text.size();
    fseek(file, 0, SEEK_END);
    return text;
  }
};

// A simulation with a combat-log file, one player and a clock of
// 1 h 2 min 5.5 s.  The simulation owns the player and closes the file.
struct combat_log_test : public ::testing::Test
{
  // Must stay declared before the player: members are initialised in declaration order, and the
  // player is constructed with this simulation's address.
  sim_t sim;
  file_reader_t log { tmpfile() };
  player_t* player = new test_player_t(&sim, "Ann", MAGE);
  const std::string stamp = "1/1 01:02:05.500  ";

  // The null check is here and not in a constructor because a fatal gtest assertion returns from
  // its function and needs one that returns void.
  void SetUp() override
  {
    ASSERT_NE(log.file, nullptr);
    sim.combat_log_file = log.file;
    // 3725.5 s is 1 x 3600 + 2 x 60 + 5.5, which is the 01:02:05.500 held in the stamp above.
    sim.current_time = 3725.5;
  }

  // The unit text that the writers put in a line, asked afresh at each call; expected lines are
  // joined from it, so they do not depend on how a unit id is spelt.
  std::string p() { return player->id(); }
  std::string t() { return sim.target->id(); }
};
}  // namespace

// ---------------------------------------------------------------------------
// Building blocks
// ---------------------------------------------------------------------------

TEST(log_stamp, time_stamp_truncates_to_the_millisecond_and_never_wraps_hours)
{
  struct case_t
  {
    double time;
    const char* expected;
  };
  // 0.0005 s would round up to one millisecond but must print 000. 90061.125 s is 25 x 3600 +
  // 61.125, so the hours run on to 25 while the date part stays 1/1.
  const case_t cases[] = {
    { 3725.5, "1/1 01:02:05.500  " },    { 0.0005, "1/1 00:00:00.000  " },
    { 0, "1/1 00:00:00.000  " },         { 59.25, "1/1 00:00:59.250  " },
    { 90061.125, "1/1 25:01:01.125  " },
  };
  for (const case_t& c : cases)
    EXPECT_EQ(log_t::time_stamp(c.time), c.expected) << c.time;
}

TEST(log_stamp, school_mask_defaults_to_physical)
{
  struct case_t
  {
    int school;
    int mask;
  };
  // A mask has one bit per basic school, so Frostfire's 0x14 combines two of them, 0x10 and 0x4.
  // Values outside the table, SCHOOL_MAX and -1, must fall back to 0x1 and not index past its end.
  const case_t cases[] = {
    { SCHOOL_FROSTFIRE, 0x14 }, { SCHOOL_HOLY, 0x2 }, { SCHOOL_CHAOS, 0x2 },
    { SCHOOL_BLEED, 0x1 },      { SCHOOL_NONE, 0x1 }, { SCHOOL_ARCANE, 0x40 },
    { SCHOOL_SHADOW, 0x20 },    { SCHOOL_MAX, 0x1 },  { -1, 0x1 },
  };
  for (const case_t& c : cases)
    EXPECT_EQ(log_t::school_mask(c.school), c.mask) << c.school;
}

TEST(log_stamp, result_words_are_upper_case)
{
  // STREQ compares the characters; a plain EQ on two C strings would compare their addresses.
  EXPECT_STREQ(log_t::result_word(RESULT_MISS), "MISS");
  EXPECT_STREQ(log_t::result_word(RESULT_GLANCE), "GLANCE");
  EXPECT_STREQ(log_t::result_word(RESULT_HIT), "HIT");
}

TEST(log_trace, output_stamps_the_clock_and_ends_the_line)
{
  sim_t sim;
  file_reader_t out { tmpfile() };
  ASSERT_NE(out.file, nullptr);
  sim.output_file = out.file;  // the simulation closes it
  sim.current_time = 12.345;
  log_t::output(&sim, "%s gains %d%%", "Ann", 5);
  sim.current_time = 123456.0;
  log_t::output(&sim, "Combat End");
  // The time has two decimals, is padded on the right to eight columns and is followed by one
  // blank: 12.35 is followed by four blanks in all, while 123456.00 already has nine characters
  // and keeps just the one. The newline comes from output(), not from the caller's format.
  EXPECT_EQ(out.take(), "12.35    Ann gains 5%\n123456.00 Combat End\n");
}

TEST(log_ids, default_id_numbers_names_in_order_of_first_need)
{
  sim_t sim;
  // Generated ids count up from 1000000. Asking for a known name again returns its first number
  // and uses up none, and the match is case-sensitive, so "fireball" is a third name.
  EXPECT_EQ(default_id(&sim, "Fireball"), 1000000);
  EXPECT_EQ(default_id(&sim, "Scorch"), 1000001);
  EXPECT_EQ(default_id(&sim, "Fireball"), 1000000);
  EXPECT_EQ(default_id(&sim, "fireball"), 1000002);
  EXPECT_EQ(sim.default_ids.size(), 3u);
}

TEST(log_ids, without_a_combat_log_nothing_is_written_and_no_id_is_made)
{
  sim_t sim;
  player_t* player = new test_player_t(&sim, "Bea", WARLOCK);
  pet_t* pet = new pet_t(&sim, player, "imp");
  action_t action(ACTION_SPELL, "Shadow Bolt", player, SCHOOL_SHADOW);
  // The action and the gain are filled in as a real event would have them, and the ids are left at
  // 0. With a log file these calls would need generated ids, so an empty id table shows that the
  // writers return before they look one up.
  action.result = RESULT_MISS;
  gain_t gain("Life Tap");
  log_t::start_event(&action);
  log_t::miss_event(&action);
  log_t::damage_event(&action, 100, DMG_DIRECT);
  log_t::resource_gain_event(player, RESOURCE_MANA, 10, 10, &gain);
  log_t::aura_gain_event(player, "Backdraft", 0);
  log_t::aura_loss_event(player, "Backdraft", 0);
  log_t::summon_event(pet);
  EXPECT_TRUE(sim.default_ids.empty());
}

// ---------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------

TEST_F(combat_log_test, cast_start_names_the_empty_unit_and_the_school_mask)
{
  // The action starts with no id of its own, so the first line has the generated 1000000; once an
  // id is set, the second line must carry that instead.
  action_t action(ACTION_SPELL, "Frostfire Bolt", player, SCHOOL_FROSTFIRE);
  log_t::start_event(&action);
  action.id = 47610;
  log_t::start_event(&action);
  EXPECT_EQ(log.take(), stamp + "SPELL_CAST_START," + p() +
                          ",0x0000000000000000,nil,0x80000000,1000000,\"Frostfire Bolt\",0x14\n" +
                          stamp + "SPELL_CAST_START," + p() +
                          ",0x0000000000000000,nil,0x80000000,47610,\"Frostfire Bolt\",0x14\n");
}

TEST_F(combat_log_test, only_plain_melee_weapon_attacks_use_the_swing_words)
{
  weapon_t main_hand(WEAPON_SWORD), bow(WEAPON_BOW);
  main_hand.slot = SLOT_MAIN_HAND;
  bow.slot = SLOT_RANGED;
  struct case_t
  {
    int type;
    int special;
    weapon_t* weapon;
    const char* miss_word;
  };
  // Swing words need three things together: an attack, not special, with a weapon outside the
  // ranged slot. The first row has all three and the later rows each break one, including the null
  // weapon, which must not be dereferenced.
  const case_t cases[] = {
    { ACTION_ATTACK, 0, &main_hand, "SWING_MISSED" },
    { ACTION_ATTACK, 1, &main_hand, "SPELL_MISSED" },
    { ACTION_ATTACK, 0, &bow, "SPELL_MISSED" },
    { ACTION_ATTACK, 0, nullptr, "SPELL_MISSED" },
    { ACTION_SPELL, 0, &main_hand, "SPELL_MISSED" },
  };
  for (const case_t& c : cases)
  {
    action_t action(c.type, "Strike", player, SCHOOL_PHYSICAL);
    action.id = 42;
    action.special = c.special;
    action.weapon = c.weapon;
    action.result = RESULT_DODGE;
    log_t::miss_event(&action);
    EXPECT_EQ(log.take(),
              stamp + c.miss_word + "," + p() + "," + p() + ",42,\"Strike\",0x1,DODGE\n")
      << c.miss_word;
  }
}

TEST_F(combat_log_test, a_critical_tick_writes_whole_points_and_the_crit_flag)
{
  action_t action(ACTION_SPELL, "Corruption", player, SCHOOL_SHADOW);
  action.result = RESULT_CRIT;
  // 12.9 is cut to 12, not rounded. The field two after the amount repeats the school mask in
  // decimal, 32 for 0x20, and the seventh field counted from the amount is the crit flag, 1 here
  // and nil otherwise.
  log_t::damage_event(&action, 12.9, DMG_OVER_TIME);
  EXPECT_EQ(log.take(), stamp + "SPELL_PERIODIC_DAMAGE," + p() + "," + t() +
                          ",1000000,\"Corruption\",0x20,12,0,32,0,0,0,1,nil,nil\n");
}

TEST_F(combat_log_test, direct_damage_carries_resisted_and_blocked_amounts)
{
  action_t action(ACTION_SPELL, "Fireball", player, SCHOOL_FIRE);
  action.id = 42833;
  action.result = RESULT_HIT;
  // After the amount come a zero and the decimal school, then resisted, a zero and blocked. All
  // three amounts are truncated: 2500.99, 10.8 and 5.2 become 2500, 10 and 5.
  action.resisted_dmg = 10.8;
  action.blocked_dmg = 5.2;
  log_t::damage_event(&action, 2500.99, DMG_DIRECT);
  EXPECT_EQ(log.take(), stamp + "SPELL_DAMAGE," + p() + "," + t() +
                          ",42833,\"Fireball\",0x4,2500,0,4,10,0,5,nil,nil,nil\n");
}

TEST_F(combat_log_test, a_glancing_swing_names_no_spell)
{
  weapon_t main_hand(WEAPON_AXE_2H);
  main_hand.slot = SLOT_MAIN_HAND;
  action_t action(ACTION_ATTACK, "melee", player, SCHOOL_PHYSICAL);
  action.weapon = &main_hand;
  action.result = RESULT_GLANCE;
  log_t::damage_event(&action, 100.7, DMG_DIRECT);
  // A swing line goes straight from the two units to the amount, without spell id, name or mask.
  // The 1 stands one place after the crit flag and marks the glance.
  EXPECT_EQ(log.take(), stamp + "SWING_DAMAGE," + p() + "," + t() + ",100,0,1,0,0,0,nil,1,nil\n");
  EXPECT_TRUE(sim.default_ids.empty());  // a swing line carries no spell id
}

TEST_F(combat_log_test, a_health_gain_writes_the_actual_gain_and_the_overflow)
{
  gain_t gain("Healing Potion");
  // 500 was offered and 300 taken, so the line shows 300 and the difference, 200, as overflow.
  log_t::resource_gain_event(player, RESOURCE_HEALTH, 500, 300, &gain);
  EXPECT_EQ(log.take(), stamp + "SPELL_PERIODIC_HEAL," + p() + "," + p() +
                          ",1000000,\"Healing Potion\",0x1,300,200,nil\n");
}

TEST_F(combat_log_test, power_gains_write_the_game_power_code)
{
  struct case_t
  {
    int resource;
    int power_code;
  };
  // The codes do not simply follow the order of the rows: energy is 3 and focus 2. The amount
  // written is the actual gain, 25.9 cut to 25; the 40 that was offered does not appear.
  const case_t cases[] = {
    { RESOURCE_MANA, 0 },  { RESOURCE_RAGE, 1 },  { RESOURCE_ENERGY, 3 },
    { RESOURCE_FOCUS, 2 }, { RESOURCE_RUNIC, 6 },
  };
  gain_t gain("Replenishment");
  gain.id = 57669;
  for (const case_t& c : cases)
  {
    log_t::resource_gain_event(player, c.resource, 40, 25.9, &gain);
    EXPECT_EQ(log.take(), stamp + "SPELL_ENERGIZE," + p() + "," + p() +
                            ",57669,\"Replenishment\",0x1,25," + std::to_string(c.power_code) +
                            "\n")
      << c.resource;
  }
}

TEST_F(combat_log_test, auras_are_written_as_buffs_on_the_player)
{
  log_t::aura_gain_event(player, "Bloodlust", 2825);
  // An aura id of 0 asks for a generated id, made from the name; a given id such as 2825 is
  // written as it is.
  log_t::aura_loss_event(player, "Heroism", 0);
  log_t::aura_loss_event(player, "Bloodlust", 2825);
  EXPECT_EQ(log.take(),
            stamp + "SPELL_AURA_APPLIED," + p() + "," + p() + ",2825,\"Bloodlust\",0x1,BUFF\n" +
              stamp + "SPELL_AURA_REMOVED," + p() + "," + p() + ",1000000,\"Heroism\",0x1,BUFF\n" +
              stamp + "SPELL_AURA_REMOVED," + p() + "," + p() + ",2825,\"Bloodlust\",0x1,BUFF\n");
}

// The third line is an energize line like every other: the two units, the
// spell, then the amount and the power code (none and mana).
TEST_F(combat_log_test, a_summon_writes_three_lines_of_the_summon_spell)
{
  pet_t* pet = new pet_t(&sim, player, "felguard");
  const std::string s = pet->id(), o = player->id();
  // The pet is the first unit and its owner the second. The spell id 688 is fixed, so no generated
  // id shows up in these lines.
  log_t::summon_event(pet);
  EXPECT_EQ(log.take(), stamp + "SPELL_SUMMON," + s + "," + o +
                          ",688,\"Ritual Enslavement\",0x20\n" + stamp + "SPELL_SUMMON," + s + "," +
                          o + ",688,\"Summon Pet\",0x20\n" + stamp + "SPELL_ENERGIZE," + s + "," +
                          o + ",688,\"Summon Pet\",0x20,0,0\n");
}

// A reader of the game's log takes the fields of an energize line by their
// place: the event, two units of three fields, the spell id, its name and
// school, the amount and the power code.  Every such line of a fight with
// pets (a summoned demon, a guardian) reads that way.
TEST(combat_log_e2e, every_energize_line_has_its_fields_in_the_game_order)
{
  e2e_t h;
  auto run = h.run({ "warlock=W", "actions=summon_pet,felhunter/shadow_bolt", "mage=M",
                     "actions=mirror_image/fire_ball", "max_time=20", "combat_log=combat.log" });
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string text = run.file("combat.log");
  // Accepts a non-empty run of decimal digits, so a sign, a fraction or an empty field fails.
  auto number = [](const std::string& field) {
    return !field.empty() && field.find_first_not_of("0123456789") == std::string::npos;
  };
  int summons = 0;
  for (const std::string& line : lines_with(text, "SPELL_ENERGIZE,"))
  {
    std::vector<std::string> fields;
    // Cutting at the event name drops the time stamp. What remains must be 1 event + 3 + 3 unit
    // fields + 3 spell fields + 2 numbers = 12, and that size is asserted before the fields are
    // indexed.
    util_t::string_split(fields, line.substr(line.find("SPELL_ENERGIZE,")), ",");
    ASSERT_EQ(fields.size(), 12u) << line;
    EXPECT_EQ(fields[1].substr(0, 2), "0x") << line;  // the source unit's id
    EXPECT_EQ(fields[4].substr(0, 2), "0x") << line;  // the destination unit's id
    EXPECT_TRUE(number(fields[7])) << line;           // the spell id
    EXPECT_EQ(fields[8].front(), '"') << line;        // its name
    EXPECT_EQ(fields[9].substr(0, 2), "0x") << line;  // its school
    EXPECT_TRUE(number(fields[10]) && number(fields[11])) << line;
    // The comparison adds 1 for a match. The count at the end keeps the test from passing on a log
    // that has no summon lines.
    summons += fields[8] == "\"Summon Pet\"";
  }
  EXPECT_GE(summons, 2) << text;  // the felhunter and the mirror images
}
