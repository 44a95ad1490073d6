// Consumables: the construction checks of every keyword, readiness, the
// effects of flasks, food, potions, runes, health stones and wizard oil, and
// the limits they share (one potion per fight, one rune cooldown); weapon
// buffs of every kind replacing each other on a hand.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
// One level-80 player with 10000 health and mana, half the mana spent, in a
// simulation whose wheel runs like the fight loop's.
struct world_t
{
  // Events, clock, random source and player are all tied to this one simulation, so tests that
  // need a fresh start build another world_t rather than reuse one.
  sim_t sim;
  test_player_t* player;

  explicit world_t(int level = 80)
  {
    // The wheel is sized before any action runs because timed effects, such as the end of a
    // potion's buff, are scheduled as events on it.
    sim.size_wheel();
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    sim.target->init();
    player = new test_player_t(&sim, "Ann");
    player->level = level;
    // The player's state is put together by hand here: the flag is set directly, and then the
    // ratings, the gains and the haste are prepared one by one. The tests read all three, for
    // example rating.spell_crit and gains.mana_potion.
    player->initialized = 1;
    player->rating.init(level);
    player->init_gains();
    player->recalculate_haste();
    // Both pools start full, so an action that waits for something to be missing is not ready
    // until a test lowers the pool with set().
    for (int r : { RESOURCE_HEALTH, RESOURCE_MANA })
      player->resource_max[r] = player->resource_current[r] = 10000;
  }

  // The null check does not stop the test: a failed creation is recorded and the null pointer is
  // still returned to the caller.
  action_t* make(const std::string& keyword, const std::string& options = "")
  {
    action_t* a = consumable_t::create_action(player, keyword, options);
    EXPECT_NE(a, nullptr) << keyword;
    return a;
  }

  // Spends mana (or health) down to the amount given.
  void set(int resource, double current) { player->resource_current[resource] = current; }

  // What the player's reset does for the consumables' state: every action
  // reset, the fight's flags and stat changes cleared.
  void next_fight()
  {
    // Pending events go before the clock is set back, so that a buff's end scheduled late in the
    // old fight cannot fire in the new one.
    sim.flush_events();
    sim.current_time = 0;
    // Zero means that no flask or food is in effect; the types in table_cases count from 1.
    player->flask = player->food = 0;
    weapon_t& hand = player->main_hand_weapon;
    // The hand is cleared by writing its fields, not through put_weapon_buff, so this is a plain
    // reset of the record and not one buff replacing another.
    hand.buff_type = WEAPON_BUFF_NONE;
    hand.buff_gain = nullptr;
    hand.buffs_put_on = 0;
    for (action_t* a = player->action_list; a; a = a->next)
      a->reset();
  }

  // The leading :: is needed: inside the struct the plain name finds this one-argument member,
  // which hides the free function.
  void run_until(double time) { ::run_until(sim, time); }
};

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TEST(consumable_create, each_check_that_fails_ends_the_run_naming_it)
{
  // One construction attempt: the options given to the keyword and the text of the check expected
  // to stop it.
  struct case_t
  {
    const char* keyword;
    const char* options;
    const char* check;  // null: built
  };
  // The rows also pin the defaults. A rune with only mana=1500 or only trigger=1500 is built, so
  // each value can stand in for the other, while health=100 supplies neither. A negative value is
  // not replaced: mana=-5 fails although a trigger is given. Wizard oil accepts even an option
  // that does not exist.
  const case_t cases[] = {
    { "dark_rune", "", "mana > 0 && trigger > 0" },
    { "dark_rune", "health=100", "mana > 0 && trigger > 0" },
    { "dark_rune", "mana=1500", nullptr },
    { "dark_rune", "trigger=1500", nullptr },
    { "dark_rune", "mana=-5,trigger=100", "mana > 0 && trigger > 0" },
    { "health_stone", "", "health > 0 && trigger > 0" },
    { "health_stone", "trigger=2000", nullptr },
    { "mana_potion", "", nullptr },
    { "mana_potion", "trigger=-1", "max > 0 && trigger > 0" },
    { "mana_potion", "min=-10,max=-5", "max > 0 && trigger > 0" },
    { "flask", "", "type != FLASK_NONE" },
    { "flask", "type=", "type != FLASK_NONE" },
    { "flask", "type=frost_wyrm", nullptr },
    { "food", "", "type != FOOD_NONE" },
    { "food", "type=fish_feast", nullptr },
    { "speed_potion", "", nullptr },
    { "wild_magic_potion", "", nullptr },
    { "destruction_potion", "time>=10", nullptr },
    { "wizard_oil", "no_such_option=1", nullptr },
  };
  for (const case_t& c : cases)
  {
    // Each row gets its own world, so an action whose construction was stopped midway cannot
    // affect the next row.
    world_t w;
    captured_t built = capture_stop(
      [&] { EXPECT_NE(consumable_t::create_action(w.player, c.keyword, c.options), nullptr); });
    // A status of -1 means the call returned normally; 1 is the exit status of a run that was
    // ended.
    EXPECT_EQ(built.status, c.check ? 1 : -1) << c.keyword << " " << c.options;
    if (c.check)
    {
      // The whole output is compared, newline included, so an additional message would fail the
      // row as well.
      EXPECT_EQ(built.out, std::string("quillbex: Player Ann has a '") + c.keyword +
                             "' action that fails the check '" + c.check + "'.\n")
        << c.keyword << " " << c.options;
    }
  }
}

// A type the action does not know is refused naming the text as typed;
// only the empty type is left to the check above.
TEST(consumable_create, types_outside_their_set_are_refused_naming_the_text)
{
  // The flask rows expect the complete list of accepted types in this order, so a new flask type
  // has to be added here too.
  const std::string flasks = "blinding_light, distilled_wisdom, endless_rage, frost_wyrm, "
                             "mighty_restoration, pure_death, relentless_assault or supreme_power";
  struct case_t
  {
    const char* keyword;
    const char* options;
    std::string message;
  };
  // The word none is refused like any unknown text, and capitals matter: Frost_Wyrm is not
  // frost_wyrm. The food row gives only the beginning of its list, which is why the output is
  // compared by prefix.
  const case_t rows[] = {
    { "flask", "type=none", "type=none; type takes " + flasks },
    { "flask", "type=Frost_Wyrm", "type=Frost_Wyrm; type takes " + flasks },
    { "food", "type=unknown", "type=unknown; type takes tender_shoveltusk_steak, " },
  };
  for (const case_t& r : rows)
  {
    world_t w;
    // The returned action is ignored, since a type accepted by mistake already shows as a status
    // other than 1.
    captured_t built =
      capture_stop([&] { consumable_t::create_action(w.player, r.keyword, r.options); });
    EXPECT_EQ(built.status, 1) << r.keyword << " " << r.options;
    std::string start = std::string("quillbex: Player Ann has '") + r.keyword + "' action with ";
    EXPECT_TRUE(built.out.starts_with(start + r.message)) << built.out;
  }
}

// An unknown keyword yields null and does not end the run. The match is exact: a plural, a
// capital, a partial name and the empty string all miss.
TEST(consumable_create, other_names_are_no_consumable)
{
  world_t w;
  for (const char* name : { "flasks", "Flask", "elixir", "potion", "" })
    EXPECT_EQ(consumable_t::create_action(w.player, name, ""), nullptr) << name;
}

// The mana potion parses its options, so an unknown one stops the run, unlike wizard oil, which is
// built with no_such_option=1.
TEST(consumable_create, a_bad_common_option_ends_the_run)
{
  world_t w;
  EXPECT_EQ(capture_stop([&] { w.make("mana_potion", "bogus=1"); }).status, 1);
}

// ---------------------------------------------------------------------------
// Flasks and food
// ---------------------------------------------------------------------------

// The player values a flask or a food may change, ratings in rating points.
enum effect_type
{
  SP_ALL,
  SP_ARCANE,
  SP_HOLY,
  SP_NATURE,
  SP_FIRE,
  SP_FROST,
  SP_SHADOW,
  STR,
  AGI,
  STA,
  INT,
  SPI,
  AP,
  MP5,
  SPELL_HIT_RATING,
  ARPEN_RATING,
  // This is the bound of the loop that checks every effect, so it has to stay last.
  EFFECT_MAX
};

// Maps an effect to the player's current value, so that the table can be checked in one loop,
// including the effects a type must leave alone.
double effect_of(const player_t* p, int effect)
{
  switch (effect)
  {
  // The SCHOOL_MAX slot holds the power that counts for all schools and is separate from the
  // single-school slots: frost_wyrm shows 125 here and 0 under SP_FIRE or SP_FROST.
  case SP_ALL:
    return p->spell_power[SCHOOL_MAX];
  case SP_ARCANE:
    return p->spell_power[SCHOOL_ARCANE];
  case SP_HOLY:
    return p->spell_power[SCHOOL_HOLY];
  case SP_NATURE:
    return p->spell_power[SCHOOL_NATURE];
  case SP_FIRE:
    return p->spell_power[SCHOOL_FIRE];
  case SP_FROST:
    return p->spell_power[SCHOOL_FROST];
  case SP_SHADOW:
    return p->spell_power[SCHOOL_SHADOW];
  case STR:
    return p->attribute[ATTR_STRENGTH];
  case AGI:
    return p->attribute[ATTR_AGILITY];
  case STA:
    return p->attribute[ATTR_STAMINA];
  case INT:
    return p->attribute[ATTR_INTELLECT];
  case SPI:
    return p->attribute[ATTR_SPIRIT];
  case AP:
    return p->attack_power;
  case MP5:
    return p->mp5;
  // The player stores hit as a fraction; multiplying by the rating needed for a whole 1.0 turns it
  // back into rating points, so the table can say 40.
  case SPELL_HIT_RATING:
    return p->spell_hit * p->rating.spell_hit;
  // ARPEN_RATING ends up here. An enumerator added without its own case would silently be read as
  // armor penetration too.
  default:
    return p->attack_penetration * p->rating.armor_penetration;
  }
}

// One flask or food type with all that it should change.
struct table_case_t
{
  const char* keyword;
  const char* type;
  int value;  // the type's enumerator, written to the player's flask or food
  std::vector<std::pair<int, double>> effects;  // every other effect 0
};

// The values number the types from 1 within each keyword and start again at the first food.
// Effects are listed in full: great_feast must give 60 attack power, 35 spell power and 30
// stamina, and any other change fails its row.
const table_case_t table_cases[] = {
  { "flask", "blinding_light", 1, { { SP_ARCANE, 80 }, { SP_HOLY, 80 }, { SP_NATURE, 80 } } },
  { "flask", "distilled_wisdom", 2, { { INT, 65 } } },
  { "flask", "endless_rage", 3, { { AP, 180 } } },
  { "flask", "frost_wyrm", 4, { { SP_ALL, 125 } } },
  { "flask", "mighty_restoration", 5, { { MP5, 25 } } },
  { "flask", "pure_death", 6, { { SP_FIRE, 80 }, { SP_FROST, 80 }, { SP_SHADOW, 80 } } },
  { "flask", "relentless_assault", 7, { { AP, 120 } } },
  { "flask", "supreme_power", 8, { { SP_ALL, 70 } } },
  { "food", "tender_shoveltusk_steak", 1, { { SP_ALL, 46 }, { STA, 40 } } },
  { "food", "smoked_salmon", 2, { { SP_ALL, 35 }, { STA, 40 } } },
  { "food", "snapper_extreme", 3, { { STA, 40 }, { SPELL_HIT_RATING, 40 } } },
  { "food", "poached_bluefish", 4, { { SP_ALL, 23 }, { SPI, 20 } } },
  { "food", "blackened_basilisk", 5, { { SP_ALL, 23 }, { SPI, 20 } } },
  { "food", "golden_fishsticks", 6, { { SP_ALL, 23 }, { SPI, 20 } } },
  { "food", "crunchy_serpent", 7, { { SP_ALL, 23 }, { SPI, 20 } } },
  { "food", "blackened_dragonfin", 8, { { AGI, 40 }, { STA, 40 } } },
  { "food", "dragonfin_filet", 9, { { STR, 40 }, { STA, 40 } } },
  { "food", "hearty_rhino", 10, { { STR, 40 }, { ARPEN_RATING, 40 }, { STA, 40 } } },
  { "food", "great_feast", 11, { { AP, 60 }, { SP_ALL, 35 }, { STA, 30 } } },
  { "food", "fish_feast", 12, { { AP, 80 }, { SP_ALL, 46 }, { STA, 40 } } },
};

TEST(consumable_flask_food, each_type_adds_its_own_effects_once_per_fight)
{
  for (const table_case_t& c : table_cases)
  {
    world_t w;
    action_t* a = w.make(c.keyword, std::string("type=") + c.type);
    ASSERT_TRUE(a->ready()) << c.type;
    a->execute();
    // Using it once makes it unready for the rest of the fight; next_fight below has to make it
    // ready again.
    EXPECT_FALSE(a->ready()) << c.type;
    for (int effect = 0; effect < EFFECT_MAX; effect++)
    {
      // Starting from 0 makes an unlisted effect an expectation of its own: no change.
      double expected = 0;
      for (const auto& e : c.effects)
        if (e.first == effect)
          expected = e.second;
      // The tolerance is for the two ratings, which are divided into a fraction and multiplied
      // back, and may lose a last digit on the way.
      EXPECT_NEAR(effect_of(w.player, effect), expected, 1e-9) << c.type << " effect " << effect;
    }
    // Picks the field that belongs to the keyword; the action must have written its type's number
    // there.
    int& worn = std::string(c.keyword) == "flask" ? w.player->flask : w.player->food;
    EXPECT_EQ(worn, c.value) << c.type;
    w.next_fight();
    EXPECT_TRUE(a->ready()) << c.type;
  }
}

TEST(consumable_flask_food, a_flask_waits_for_no_elixir_and_ignores_the_common_rules)
{
  world_t w;
  // The clock stands at 0, so time>=100 is not met; being ready anyway shows that the flask does
  // not apply the common condition.
  action_t* flask = w.make("flask", "type=frost_wyrm,time>=100");
  EXPECT_TRUE(flask->ready());
  // Either elixir is enough to hold the flask back, so each is tried with the other one off.
  w.player->elixir_battle = 1;
  EXPECT_FALSE(flask->ready());
  w.player->elixir_battle = 0;
  w.player->elixir_guardian = 1;
  EXPECT_FALSE(flask->ready());

  // The guardian elixir is still set from above, so this also shows that food, unlike a flask, is
  // not held back by it.
  action_t* food = w.make("food", "type=fish_feast,time>=100");
  EXPECT_TRUE(food->ready());
}

// ---------------------------------------------------------------------------
// Potions
// ---------------------------------------------------------------------------

TEST(consumable_potion, a_mana_potion_restores_its_amount_once_that_much_is_missing)
{
  struct case_t
  {
    int level;
    const char* options;
    double trigger;  // mana that must be missing
    double restored;
  };
  // Without options the level decides: 4300 from 80, 2400 from 68 to 79, 1800 below. The trigger
  // defaults to the larger bound. With max=3000 alone the minimum counts as 0, which gives (0 +
  // 3000) / 2 = 1500. A trigger of its own changes only when the potion is used, not how much it
  // restores.
  const case_t cases[] = {
    { 80, "", 4300, 4300 },
    { 79, "", 2400, 2400 },
    { 68, "", 2400, 2400 },
    { 67, "", 1800, 1800 },
    { 80, "min=5000,max=3000", 5000, 4000 },  // drawn between; the midpoint while averaged
    { 80, "max=3000", 3000, 1500 },
    { 80, "trigger=1000", 1000, 4300 },
  };
  for (const case_t& c : cases)
  {
    world_t w(c.level);
    action_t* potion = w.make("mana_potion", c.options);
    // One point short of the trigger: for 4300 the mana is 5701, so 4299 is missing and the potion
    // must wait.
    w.set(RESOURCE_MANA, 10000 - c.trigger + 1);
    EXPECT_FALSE(potion->ready()) << c.level << " " << c.options;
    // Now 100 more than the trigger is missing, which leaves room to tell a full restore from one
    // cut off at the maximum.
    w.set(RESOURCE_MANA, 10000 - c.trigger - 100);
    ASSERT_TRUE(potion->ready()) << c.level << " " << c.options;
    potion->execute();
    // never past the maximum
    double gained = std::min(c.restored, c.trigger + 100);
    EXPECT_DOUBLE_EQ(w.player->resource_current[RESOURCE_MANA], 10000 - c.trigger - 100 + gained)
      << c.level << " " << c.options;
    // The gain counts only what arrived. With trigger=1000 the mana is 8900, so of the 4300
    // restored just 1100 fit and 1100 is recorded.
    EXPECT_DOUBLE_EQ(w.player->gains.mana_potion->actual, gained) << c.level << " " << c.options;
  }
}

TEST(consumable_potion, the_four_potions_share_one_use_per_fight)
{
  world_t w;
  // With no mana left the mana potion's trigger is met, so only the shared limit can make it
  // unready below.
  w.set(RESOURCE_MANA, 0);
  action_t* mana = w.make("mana_potion");
  action_t* speed = w.make("speed_potion");
  action_t* wild = w.make("wild_magic_potion");
  action_t* destruction = w.make("destruction_potion");
  for (action_t* a : { mana, speed, wild, destruction })
    EXPECT_TRUE(a->ready()) << a->name();
  speed->execute();
  for (action_t* a : { mana, speed, wild, destruction })
    EXPECT_FALSE(a->ready()) << a->name();
  w.next_fight();
  // next_fight does not refill mana, so the trigger is still met. The second round starts with the
  // mana potion to show that it uses up the shared limit as well.
  EXPECT_TRUE(mana->ready());
  mana->execute();
  EXPECT_FALSE(destruction->ready());
}

TEST(consumable_potion, timed_potions_last_fifteen_seconds_then_give_everything_back)
{
  struct case_t
  {
    const char* keyword;
    // Haste is in rating points, while both crit columns are fractions.
    double haste_rating, spell_power, spell_crit, attack_crit;
  };
  // The rating that makes a whole 1.0 of crit: 200 points give 200 / 4591, about 0.0436. The
  // destruction potion's 0.02 is a flat fraction and does not pass through the rating.
  const double spell_crit_rating = 4591, attack_crit_rating = 4591;  // at level 80
  const case_t cases[] = {
    { "speed_potion", 500, 0, 0, 0 },
    { "wild_magic_potion", 0, 200, 200 / spell_crit_rating, 200 / attack_crit_rating },
    { "destruction_potion", 0, 120, 0.02, 0 },
  };
  for (const case_t& c : cases)
  {
    world_t w;
    action_t* potion = w.make(c.keyword);
    // Drinking at 1 second puts the end at 16, so the checks at 15.9 and 16.1 lie just before and
    // just after it. Counting from the start of the fight instead of from the use would fail the
    // first.
    w.run_until(1);
    potion->execute();
    player_t* p = w.player;
    EXPECT_DOUBLE_EQ(p->haste_rating, c.haste_rating) << c.keyword;
    // Spell haste is a factor on time, so more rating makes it smaller, and 1 means no haste.
    EXPECT_DOUBLE_EQ(p->spell_haste, 1 / (1 + c.haste_rating / p->rating.spell_haste)) << c.keyword;
    EXPECT_DOUBLE_EQ(p->spell_power[SCHOOL_MAX], c.spell_power) << c.keyword;
    EXPECT_DOUBLE_EQ(p->spell_crit, c.spell_crit) << c.keyword;
    EXPECT_DOUBLE_EQ(p->attack_crit, c.attack_crit) << c.keyword;
    w.run_until(15.9);
    EXPECT_DOUBLE_EQ(p->spell_power[SCHOOL_MAX], c.spell_power) << c.keyword;
    EXPECT_DOUBLE_EQ(p->haste_rating, c.haste_rating) << c.keyword;
    w.run_until(16.1);
    EXPECT_DOUBLE_EQ(p->haste_rating, 0) << c.keyword;
    EXPECT_DOUBLE_EQ(p->spell_haste, 1) << c.keyword;
    EXPECT_DOUBLE_EQ(p->spell_power[SCHOOL_MAX], 0) << c.keyword;
    // Adding a fraction and taking it away again can leave a rounding remainder, so crit is
    // compared with a tiny tolerance; the whole-number bonuses are compared directly.
    EXPECT_NEAR(p->spell_crit, 0, 1e-15) << c.keyword;
    EXPECT_NEAR(p->attack_crit, 0, 1e-15) << c.keyword;
  }
}

TEST(consumable_potion, the_potion_log_lines_name_the_player_and_the_potion)
{
  world_t w;
  w.sim.log = 1;
  // The log goes to a temporary file, so that the test can read it back as text.
  w.sim.output_file = tmpfile();
  w.set(RESOURCE_MANA, 0);
  w.make("mana_potion")->execute();
  // Needed between the two potions because they share one use per fight.
  w.next_fight();
  w.make("speed_potion")->execute();
  // The clock restarted at 0, so 20 seconds is past the buff's end at 15 and the line for its loss
  // has been written.
  w.run_until(20);
  std::string trace = file_text(w.sim.output_file);
  // The mana potion is logged under a display name and the speed potion under its keyword. The
  // newline in the searched text makes sure nothing follows the name.
  EXPECT_NE(trace.find("Ann uses Mana potion\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Ann uses speed_potion\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Ann gains Speed Potion Buff\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Ann loses Speed Potion Buff\n"), std::string::npos) << trace;
}

// ---------------------------------------------------------------------------
// Runes and health stones
// ---------------------------------------------------------------------------

TEST(consumable_rune, a_dark_rune_trades_health_for_mana_once_enough_is_missing)
{
  world_t w;
  w.sim.infinite_resource[RESOURCE_HEALTH] = 0;  // so the health cost shows
  // No trigger is given, so it follows mana and the rune waits for 1500 to be missing.
  action_t* rune = w.make("dark_rune", "mana=1500,health=1000");
  w.set(RESOURCE_MANA, 8600);
  EXPECT_FALSE(rune->ready());  // only 1400 missing
  w.set(RESOURCE_MANA, 8500);
  w.set(RESOURCE_HEALTH, 1000);
  EXPECT_FALSE(rune->ready());  // the health cost would leave nothing
  w.set(RESOURCE_HEALTH, 1001);
  ASSERT_TRUE(rune->ready());
  rune->execute();
  EXPECT_DOUBLE_EQ(w.player->resource_current[RESOURCE_MANA], 10000);
  // Health may fall to 1 but not to 0: 1001 less the cost of 1000.
  EXPECT_DOUBLE_EQ(w.player->resource_current[RESOURCE_HEALTH], 1);
  EXPECT_DOUBLE_EQ(w.player->gains.dark_rune->actual, 1500);

  // Without a health option the rune costs nothing, and health stays at its maximum.
  world_t v;
  action_t* free_rune = v.make("dark_rune", "mana=1500");
  v.set(RESOURCE_MANA, 0);
  free_rune->execute();
  EXPECT_DOUBLE_EQ(v.player->resource_current[RESOURCE_HEALTH], 10000);
}

TEST(consumable_rune, a_rune_and_a_health_stone_share_one_cooldown)
{
  // Both orders are tried, since each of the two has to start the cooldown and also respect it.
  for (bool rune_first : { true, false })
  {
    world_t w;
    action_t* rune = w.make("dark_rune", "mana=1000");
    action_t* stone = w.make("health_stone", "health=1000");
    // So much is missing that both triggers are still met after a use: mana reaches at most 1000
    // and health 6000. Whatever is unready below is therefore held back by the cooldown.
    w.set(RESOURCE_MANA, 0);
    w.set(RESOURCE_HEALTH, 5000);
    ASSERT_TRUE(rune->ready());
    ASSERT_TRUE(stone->ready());
    (rune_first ? rune : stone)->execute();
    // The clock is moved by hand, as nothing has to happen in between. The use was at 0, so 899 is
    // still within the cooldown, and at exactly 900 both are ready again.
    w.sim.current_time = 899;
    EXPECT_FALSE(rune->ready());
    EXPECT_FALSE(stone->ready());
    w.sim.current_time = 900;
    EXPECT_TRUE(rune->ready());
    EXPECT_TRUE(stone->ready());
  }
}

TEST(consumable_rune, a_health_stone_waits_until_its_trigger_is_missing)
{
  world_t w;
  // The trigger is lower than the amount healed, so the stone may be used at 9500 and its 2000 is
  // cut off at the maximum of 10000.
  action_t* stone = w.make("health_stone", "health=2000,trigger=500");
  w.set(RESOURCE_HEALTH, 9501);
  EXPECT_FALSE(stone->ready());
  w.set(RESOURCE_HEALTH, 9500);
  ASSERT_TRUE(stone->ready());
  stone->execute();
  EXPECT_DOUBLE_EQ(w.player->resource_current[RESOURCE_HEALTH], 10000);
}

// ---------------------------------------------------------------------------
// Wizard oil
// ---------------------------------------------------------------------------

TEST(consumable_oil, wizard_oil_gives_spell_power_by_level_and_crit_below_fifty_six_until_replaced)
{
  struct case_t
  {
    int level;
    double spell_power, crit_rating;
  };
  // The levels stand on either side of each step: 55 and 56 for the crit, 67 and 68 for 36 to 42
  // spell power, 71 and 72 for 42 to 56.
  const case_t cases[] = { { 55, 36, 14 }, { 56, 36, 0 }, { 67, 36, 0 }, { 68, 42, 0 },
                           { 71, 42, 0 },  { 72, 56, 0 }, { 80, 56, 0 } };
  for (const case_t& c : cases)
  {
    world_t w(c.level);
    // the oil reads no options, the condition included
    action_t* oil = w.make("wizard_oil", "if=no_such_term>1");
    ASSERT_TRUE(oil->ready()) << c.level;
    oil->execute();
    EXPECT_EQ(w.player->main_hand_weapon.buff_type, WIZARD_OIL);
    // The oil is not put on again while it is still on the hand.
    EXPECT_FALSE(oil->ready()) << c.level;
    EXPECT_DOUBLE_EQ(w.player->spell_power[SCHOOL_MAX], c.spell_power) << c.level;
    // Crit is stored as a fraction and turned back into rating points, so level 55 can be checked
    // against 14.
    EXPECT_DOUBLE_EQ(w.player->spell_crit * w.player->rating.spell_crit, c.crit_rating) << c.level;

    // another buff on the hand takes both back, and the oil does not return
    w.player->put_weapon_buff(w.player->main_hand_weapon, FLAMETONGUE);
    EXPECT_DOUBLE_EQ(w.player->spell_power[SCHOOL_MAX], 0) << c.level;
    EXPECT_NEAR(w.player->spell_crit, 0, 1e-15) << c.level;
    EXPECT_FALSE(oil->ready()) << c.level;
  }
}

TEST(consumable_oil, consumables_are_harmless_and_trigger_no_global_cooldown)
{
  world_t w;
  // The options are the least each action needs to be built. The order must match names below,
  // since the two lists are compared by index.
  std::vector<action_t*> all = { w.make("dark_rune", "mana=1"),
                                 w.make("destruction_potion"),
                                 w.make("flask", "type=frost_wyrm"),
                                 w.make("food", "type=fish_feast"),
                                 w.make("health_stone", "health=1"),
                                 w.make("mana_potion"),
                                 w.make("speed_potion"),
                                 w.make("wild_magic_potion"),
                                 w.make("wizard_oil") };
  const char* const names[] = { "dark_rune",    "destruction_potion", "flask",
                                "food",         "health_stone",       "mana_potion",
                                "speed_potion", "wild_magic_potion",  "wizard_oil" };
  for (size_t i = 0; i < all.size(); i++)
  {
    // An action's name is the keyword it was created with.
    EXPECT_EQ(all[i]->name_str, names[i]);
    EXPECT_FALSE(all[i]->harmful) << names[i];
    EXPECT_EQ(all[i]->trigger_gcd, 0) << names[i];
    EXPECT_EQ(all[i]->type, ACTION_OTHER) << names[i];
  }
}
}  // namespace

// A weapon buff that replaces another on a hand takes the old one's bonus
// away first, and no hand takes a buff twice in a fight: a list that puts
// two on one hand fights as if only the last one put on were listed (the
// buffs draw nothing, so a fixed seed gives the same fights), and two buffs
// never take turns for ever.
TEST(consumable_oil_e2e, a_replaced_weapon_buff_leaves_nothing_behind)
{
  // A player, a list with several weapon buffs, and the list that must fight identically.
  struct row_t
  {
    std::vector<std::string> player;
    std::string actions, same_as;
  };
  const std::string staff = "main_hand=staff,weapon=staff_2.6speed_150dps";
  const std::string axe = "main_hand=axe,weapon=axe_2.6speed_150dps";
  const std::vector<std::string> rogue = { "rogue=R", "main_hand=a,weapon=dagger_1.8speed_120dps",
                                           "off_hand=b,weapon=dagger_1.8speed_120dps" };
  // The expected list keeps only the last buff on the hand, even after three in a row. The mage
  // row repeats the same oil, which must change nothing, and the poison row has two poisons
  // compete for the main hand while the off hand stays bare.
  const row_t rows[] = {
    { { "warlock=W", staff }, "wizard_oil/fire_stone/shadow_bolt", "fire_stone/shadow_bolt" },
    { { "warlock=W", staff }, "spell_stone/wizard_oil/shadow_bolt", "wizard_oil/shadow_bolt" },
    { { "warlock=W", staff },
      "spell_stone/wizard_oil/fire_stone/shadow_bolt",
      "fire_stone/shadow_bolt" },
    { { "mage=M", staff }, "wizard_oil/wizard_oil/fire_ball", "wizard_oil/fire_ball" },
    { { "shaman=S", axe },
      "wizard_oil/flametongue_weapon,weapon=main/lightning_bolt",
      "flametongue_weapon,weapon=main/lightning_bolt" },
    { { "shaman=S", axe },
      "flametongue_weapon,weapon=main/windfury_weapon,weapon=main/lightning_bolt",
      "windfury_weapon,weapon=main/lightning_bolt" },
    { rogue, "apply_poison,main_hand=instant/apply_poison,main_hand=deadly/auto_attack",
      "apply_poison,main_hand=deadly/auto_attack" },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.actions);
    e2e_t h;
    std::vector<run_result_t> runs;
    // The two runs differ in nothing but the action list; player, length, iterations and seed are
    // the same.
    for (const std::string& actions : { r.actions, r.same_as })
    {
      std::vector<std::string> args = { "optimal_raid=0", "iterations=3", "max_time=30", "seed=9" };
      args.insert(args.end(), r.player.begin(), r.player.end());
      args.push_back("actions=" + actions);
      runs.push_back(h.run(args));
      // Stops the test at a failed run, so both results exist when they are compared.
      ASSERT_EQ(runs.back().status, 0) << runs.back().out;
    }
    // Only the DPS lines are compared. A bonus left over from a replaced buff would raise the
    // damage of the first run and make them differ.
    EXPECT_EQ(lines_with(runs[0].out, "DPS="), lines_with(runs[1].out, "DPS="));
  }
}
