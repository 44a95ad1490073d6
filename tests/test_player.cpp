// The player base: construction and lookup, the initialisation chain and its
// refusals, reset and combat hooks, resources and regeneration, composite
// statistics, statistic changes and callback registration, the action list
// and the generic actions, Replenishment and the standard raid callbacks.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"
#include "test_result.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// A mana user of 1000 base mana whose attributes and resources come from
// plain fields the tests set before init.
struct caster_t : public player_t
{
  // These fields are zero until a test writes them, and init_base reads them during init, so a
  // write after init changes nothing until the chain runs again. A caster left at the defaults
  // therefore has no attributes of its own, which several expected numbers below count on.
  double stamina_base = 0, intellect_base = 0, spirit_base = 0;
  // Zero leaves resource_initial alone. Any other value makes init_base write it straight into the
  // initial value and not into resource_base, which is the difference the class-set resource test
  // looks at.
  double rage_set_by_class = 0;

  // The type is MAGE unless a test asks for another; the targeted Replenishment test passes
  // PLAYER_GUARDIAN to get a guardian that does have mana.
  caster_t(sim_t* sim, const std::string& name, int type = MAGE) : player_t(sim, type, name) {}
  void init_base() override
  {
    attribute_base[ATTR_STAMINA] = stamina_base;
    attribute_base[ATTR_INTELLECT] = intellect_base;
    attribute_base[ATTR_SPIRIT] = spirit_base;
    // Expected health and mana throughout rest on these constants. 100 stamina gives 20 + (100 -
    // 20) x 10 = 820 health, and no intellect gives 1000 + 20 - 20 x 15 = 720 mana, because the
    // first 20 points count one each even when the player has fewer than 20.
    health_per_stamina = 10;
    mana_per_intellect = 15;
    resource_base[RESOURCE_MANA] = 1000;
    // Writes the initial value directly and skips resource_base, so nothing is left from which a
    // later reset could work the amount out again.
    if (rage_set_by_class)
      resource_initial[RESOURCE_RAGE] = rage_set_by_class;
  }
  // Naming mana as the primary resource is what separates this class from test_player_t in the
  // tests that compare a mana user with a player who has none, such as the initial mana gain and
  // the Judgement of Wisdom registration.
  int primary_resource() const override { return RESOURCE_MANA; }
};

struct test_pet_t : public pet_t
{
  // The guardian flag of pet_t is not passed on, so this is an ordinary pet and takes pet_t's
  // default owner shares, three quarters of the owner's stamina among them.
  test_pet_t(sim_t* sim, player_t* owner, const std::string& name) : pet_t(sim, owner, name) {}
  void init_base() override
  {
    // Its own 100 stamina is fixed, so the owner's share is the part that varies: an owner with
    // 100 stamina brings the pet to 175, and at 10 health a point to 1750 health.
    attribute_base[ATTR_STAMINA] = 100;
    health_per_stamina = 10;
  }
};

// Counts its runs and its deletion.
struct counting_callback_t : public action_callback_t
{
  // Borrowed from the test. In the tests that use the fixture's simulation this vector is a local
  // that is gone before the player is deleted, so the destructor must not touch it.
  std::vector<int>* order;
  // Has to be above zero: reset records the tag negated, and 0 would look the same for a run and
  // for a reset.
  int tag;
  // May be null, and then the deletion is not counted. A counter that is passed in must outlive
  // the player, because the destructor writes to it.
  int* deleted;
  // Building the callback does not register it. The test hands it to one or more lists, and from
  // then on the player owns it; one that ends up in no list has to be deleted by the test.
  counting_callback_t(player_t* p, std::vector<int>* order, int tag, int* deleted = nullptr)
    : action_callback_t(p->sim, p), order(order), tag(tag), deleted(deleted)
  {
  }
  ~counting_callback_t() override
  {
    if (deleted)
      ++*deleted;
  }
  void trigger(action_t*) override { order->push_back(tag); }
  // The negative tag lets one vector hold runs and resets in the order they came: 2, 1, 3 are
  // runs, while -1, -2 are resets.
  void reset() override { order->push_back(-tag); }
};

// A simulation with the two shared streams its initialisation would make.
struct player_fixture : public testing::Test
{
  sim_t sim;
  player_fixture()
  {
    // Tests that build their own sim_t for each row repeat this setup, because the streams made
    // here belong to the fixture's simulation and not to theirs.
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    sim.deterministic_rng = rng_t::create(&sim, "global_deterministic", RNG_KIND_SFMT);
  }
};

// An absolute tolerance, used where a value goes through a division or a decimal factor. Values
// that come out exactly in floating point are compared with EXPECT_EQ instead.
const double eps = 1e-9;
}  // namespace

// ---------------------------------------------------------------------------
// Construction and lookup
// ---------------------------------------------------------------------------

TEST_F(player_fixture, fresh_player_has_the_documented_defaults)
{
  // Set before the player is built, because the constructor is what takes the defaults over; no
  // init runs in this test.
  sim.default_region_str = "eu";
  sim.default_server_str = "Silvermoon";
  test_player_t p(&sim, "ann");
  // The player is a local and is destroyed at the end of the body, before the fixture's
  // simulation, which deletes the players still in its list. Left in the list, it would be deleted
  // a second time.
  sim.player_list = nullptr;  // the test owns this one

  EXPECT_EQ(p.level, 80);
  EXPECT_EQ(p.base_gcd, 1.5);
  EXPECT_EQ(p.spell_haste, 1.0);
  EXPECT_EQ(p.attack_haste, 1.0);
  for (int i = 0; i < ATTRIBUTE_MAX; i++)
  {
    EXPECT_EQ(p.attribute_multiplier[i], 1.0);
    EXPECT_EQ(p.attribute_multiplier_initial[i], 1.0);
  }
  EXPECT_EQ(p.armor_per_agility, 2.0);
  EXPECT_EQ(p.position, 2);
  EXPECT_EQ(p.region_str, "eu");
  EXPECT_EQ(p.server_str, "Silvermoon");
  EXPECT_EQ(p.primary_role(), 4);
  EXPECT_EQ(p.primary_tree(), TALENT_TREE_MAX);
  EXPECT_EQ(p.available(), 0.1);

  // The two arrays run in parallel: weapons[i] is expected to carry slots[i], which the
  // constructor fills in and a later check of the weapon type depends on.
  const weapon_t* weapons[] = { &p.main_hand_weapon, &p.off_hand_weapon, &p.ranged_weapon };
  const int slots[] = { SLOT_MAIN_HAND, SLOT_OFF_HAND, SLOT_RANGED };
  for (int i = 0; i < 3; i++)
  {
    EXPECT_EQ(weapons[i]->swing_time, 2.0);
    EXPECT_EQ(weapons[i]->type, WEAPON_NONE);
    EXPECT_EQ(weapons[i]->slot, slots[i]);
  }

  // An ASSERT and not an EXPECT, because the loop below indexes up to SLOT_MAX and would read past
  // the end of a shorter vector.
  ASSERT_EQ(p.items.size(), (size_t)SLOT_MAX);
  for (int i = 0; i < SLOT_MAX; i++)
  {
    EXPECT_EQ(p.items[i].slot, i);
    EXPECT_EQ(p.items[i].player, &p);
    EXPECT_EQ(p.items[i].sim, &sim);
  }
}

TEST_F(player_fixture, players_are_appended_and_numbered_in_creation_order)
{
  test_player_t* a = new test_player_t(&sim, "a");
  test_pet_t* pet = new test_pet_t(&sim, a, "wolf");
  test_player_t* b = new test_player_t(&sim, "b");

  EXPECT_EQ(sim.player_list, a);
  EXPECT_EQ(a->next, pet);
  EXPECT_EQ(pet->next, b);
  EXPECT_EQ(b->next, nullptr);
  EXPECT_EQ(a->index, 1);
  EXPECT_EQ(pet->index, 2);
  EXPECT_EQ(b->index, 3);
  // A pet is built without any item slots, so a lookup by name has nothing to walk and answers
  // null, whatever name is asked for.
  EXPECT_TRUE(pet->items.empty());
  EXPECT_EQ(pet->find_item("inactive"), nullptr);
}

TEST_F(player_fixture, id_is_built_from_the_index_unless_set)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  // Replaces the index given on construction. 255 shows up as FF in the last digits of the id, so
  // the expected text pins hexadecimal and the leading zeros, which a one-digit index would not
  // tell apart from decimal.
  p->index = 255;
  EXPECT_STREQ(p->id(), "0x01000000020000FF,\"ann\",0x511");

  test_player_t* q = new test_player_t(&sim, "bob");
  q->id_str = "given";
  EXPECT_STREQ(q->id(), "given");
}

TEST_F(player_fixture, find_pet_uses_the_pets_own_name)
{
  test_player_t* ann = new test_player_t(&sim, "Ann");
  test_pet_t* first = new test_pet_t(&sim, ann, "water_elemental");
  // Two pets of one name are allowed. New pets go to the head of the owner's list and the search
  // starts there, so the second hides the first.
  test_pet_t* second = new test_pet_t(&sim, ann, "water_elemental");

  EXPECT_STREQ(first->name(), "Ann_water_elemental");
  EXPECT_EQ(ann->find_pet("water_elemental"), second);  // the later one first
  EXPECT_EQ(ann->find_pet("Ann_water_elemental"), nullptr);
  EXPECT_EQ(first->cast_pet(), first);
}

TEST_F(player_fixture, find_item_compares_the_whole_name_exactly)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  p->items_str = "shiny_ring";
  p->init();

  item_t* found = p->find_item("shiny_ring");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->name(), "shiny_ring");
  // The two misses are a prefix of the name and the same name in other case, so neither a partial
  // nor a case-blind comparison would pass.
  EXPECT_EQ(p->find_item("shiny"), nullptr);
  EXPECT_EQ(p->find_item("SHINY_RING"), nullptr);
}

TEST_F(player_fixture, create_picks_the_factory_by_exact_keyword)
{
  player_t* mage = player_t::create(&sim, "mage", "Ann");
  ASSERT_NE(mage, nullptr);
  EXPECT_EQ(mage->type, MAGE);
  EXPECT_EQ(mage->name_str, "Ann");

  // An unknown keyword answers null and leaves the run going; it is up to the caller to report it.
  // "Mage" shows that the case of the keyword counts.
  EXPECT_EQ(player_t::create(&sim, "Mage", "Bob"), nullptr);
  EXPECT_EQ(player_t::create(&sim, "gnome", "Bob"), nullptr);

  // The pet keyword needs the active player as the owner. Both ways to a null are taken here:
  // first with no active player at all, then with one whose class builds no pet of that name.
  sim.active_player = nullptr;
  EXPECT_EQ(player_t::create(&sim, "pet", "wolf"), nullptr);
  test_player_t* owner = new test_player_t(&sim, "owner");
  sim.active_player = owner;
  EXPECT_EQ(player_t::create(&sim, "pet", "wolf"), nullptr);  // the base has no pets
}

TEST_F(player_fixture, deleting_a_player_deletes_each_of_its_callbacks_once)
{
  int deleted = 0;
  std::vector<int> order;
  {
    // The inner scope is the point of the test: leaving it destroys the simulation, which deletes
    // the player, which deletes the callback. The counter and the vector are declared outside so
    // that they are still there afterwards.
    sim_t local;
    test_player_t* p = new test_player_t(&local, "ann");
    auto* cb = new counting_callback_t(p, &order, 1, &deleted);
    // The mask -1 enters the same pointer in the list of each result, and the next two calls add
    // it to more lists. A destructor that deleted whatever it met while walking the lists would
    // delete this one object many times over.
    p->register_spell_result_callback(-1, cb);
    p->register_attack_result_callback(-1, cb);
    p->register_tick_callback(cb);
  }
  EXPECT_EQ(deleted, 1);
}

// ---------------------------------------------------------------------------
// Initialisation chain
// ---------------------------------------------------------------------------

TEST_F(player_fixture, gear_option_of_zero_is_completed_from_the_items)
{
  // Austere Earthsiege set by the items' gems adds 32 stamina to their total.
  struct row_t
  {
    // Zero counts as not given and is filled from the items, 0 giving 32. Any other value stands
    // as it is: 1 stays 1 and does not become 33.
    double gear_stamina, expected;
  } rows[] = { { 0, 32 }, { 1, 1 } };
  for (const row_t& row : rows)
  {
    // A new simulation for each row, so that no player, gain or setting of one row carries over
    // into the next.
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.deterministic_rng = rng_t::create(&local, "global_deterministic", RNG_KIND_SFMT);
    test_player_t* p = new test_player_t(&local, "ann");
    p->meta_gem = META_AUSTERE_EARTHSIEGE;
    p->gear.attribute[ATTR_STAMINA] = row.gear_stamina;
    p->init();
    // Looked at twice along the chain: the completed gear value, and the initial attribute built
    // from it. The player has no base stamina, so the two must be equal.
    EXPECT_EQ(p->gear.attribute[ATTR_STAMINA], row.expected) << row.gear_stamina;
    EXPECT_EQ(p->attribute_initial[ATTR_STAMINA], row.expected) << row.gear_stamina;
  }
}

TEST_F(player_fixture, duplicate_item_warns_and_is_still_added)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  p->items_str = "trinket_x/trinket_x/trinket_y";
  // capture_stop runs the call and reports how it ended. A status of -1 means the call returned
  // normally, so the message is a warning and the chain went on after it.
  captured_t r = capture_stop([&] { p->init(); });
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.out, "quillbex: Player ann has multiple trinket_x equipped.\n");
  // Items from the option are appended behind the SLOT_MAX slots the constructor makes, so three
  // entries give three more, the repeated one included.
  EXPECT_EQ(p->items.size(), (size_t)SLOT_MAX + 3);
}

TEST_F(player_fixture, professions_add_by_skill_band)
{
  struct row_t
  {
    const char* professions;
    // A skill takes the highest band it reaches. For mining the bands are 75, 150, 225, 300, 375
    // and 450 with 3, 5, 7, 10, 30 and 50 stamina, so 449 still gives 30 and 74 gives nothing. The
    // last two rows show that "/" and "," both separate entries, and that a known profession may
    // add nothing to either figure.
    double stamina, crit_rating;
  } rows[] = {
    { "mining=450", 50, 0 },
    { "mining=449", 30, 0 },
    { "mining=375", 30, 0 },
    { "mining=374", 10, 0 },
    { "mining=300", 10, 0 },
    { "mining=225", 7, 0 },
    { "mining=150", 5, 0 },
    { "mining=75", 3, 0 },
    { "mining=74", 0, 0 },
    { "skinning=450", 0, 32 },
    { "skinning=375", 0, 20 },
    { "skinning=374", 0, 12 },
    { "skinning=74", 0, 0 },
    { "mining=450/skinning=300", 50, 12 },
    { "mining=450,blacksmithing=450", 50, 0 },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.deterministic_rng = rng_t::create(&local, "global_deterministic", RNG_KIND_SFMT);
    test_player_t* p = new test_player_t(&local, "ann");
    p->professions_str = row.professions;
    p->init();
    EXPECT_EQ(p->attribute_initial[ATTR_STAMINA], row.stamina) << row.professions;
    // Skinning gives rating, which the chain turns into a share at level 80: 32 / 4591 is about
    // 0.00697. The line after it pins that none of this reaches spell crit.
    EXPECT_NEAR(p->initial_attack_crit, row.crit_rating / 4591, eps) << row.professions;
    EXPECT_EQ(p->initial_spell_crit, 0) << row.professions;
  }
}

TEST_F(player_fixture, malformed_professions_end_the_run)
{
  // One case for each way to go wrong: no skill, an unknown profession, an empty name, a second
  // "=", and a good entry followed by a bad one. The message repeats the whole option text, so the
  // last case prints the good entry too.
  for (const char* text : { "mining", "fishing=300", "=450", "mining=450=1", "mining=450/cooking" })
  {
    sim_t local;
    test_player_t* p = new test_player_t(&local, "ann");
    p->professions_str = text;
    captured_t r = capture_stop([&] { p->init_professions(); });
    EXPECT_EQ(r.status, 1) << text;
    EXPECT_EQ(r.out, std::string("Invalid profession encoding: ") + text + "\n");
  }
}

TEST_F(player_fixture, heroic_presence_raises_spell_hit_only)
{
  sim.heroic_presence = 1;
  test_player_t* p = new test_player_t(&sim, "ann");
  // At this rating spell hit is exactly 1 before the raid effect, so the added 0.01 stands out.
  // The same rating gives about 0.79994 attack hit, which must stay without it.
  p->gear.hit_rating = 2623;  // 100% spell hit at level 80
  p->init();
  EXPECT_NEAR(p->initial_spell_hit, 1.01, eps);
  EXPECT_NEAR(p->initial_attack_hit, 2623.0 / 3279, eps);
}

TEST_F(player_fixture, spirit_regeneration_coefficient_follows_patch_and_level)
{
  struct row_t
  {
    int64_t patch;
    int level;
    // Level 65 lies halfway between the values for 60 and 70, giving 0.0101635. At level 80 the
    // later patch has six tenths of the earlier value, but at 70 the same factor would give
    // 0.0055962, which eps tells apart from the expected 0.005596.
    double expected;
  } rows[] = {
    { 30009, 80, 0.005575 },
    { 30100, 80, 0.003345 },
    { 30009, 60, 0.011 },
    { 30100, 70, 0.005596 },
    { 30009, 65, (0.011 + 0.009327) / 2 },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.patch = row.patch;
    test_player_t* p = new test_player_t(&local, "ann");
    p->level = row.level;
    // Two steps of the chain are called on their own, which keeps items, professions and the rest
    // of the setup out of the result.
    p->init_rating();
    p->init_spell();
    EXPECT_NEAR(p->mana_regen_base, row.expected, eps) << row.patch << " " << row.level;
  }
}

TEST_F(player_fixture, health_start_value_differs_for_pets_and_raid_members)
{
  caster_t* owner = new caster_t(&sim, "ann");
  owner->stamina_base = 100;
  test_pet_t* pet = new test_pet_t(&sim, owner, "wolf");
  // The owner has to be initialised first. The pet's chain reads the owner's current stamina, and
  // with that still at zero the pet would come out at 1000 health and not at 1750.
  owner->init();
  // the pet's stamina adds three quarters of its owner's
  pet->init();

  // 820 for the raid member: its first 20 points of stamina give one health each. The pet has no
  // such allowance, so its 175 points give ten each, 1750.
  EXPECT_EQ(owner->resource_initial[RESOURCE_HEALTH], 20 + (100 - 20) * 10);
  EXPECT_EQ(pet->resource_initial[RESOURCE_HEALTH], (100 + 0.75 * 100) * 10);
  EXPECT_EQ(owner->resource_max[RESOURCE_HEALTH], owner->resource_initial[RESOURCE_HEALTH]);
  EXPECT_EQ(owner->resource_current[RESOURCE_HEALTH], owner->resource_initial[RESOURCE_HEALTH]);
}

TEST_F(player_fixture, class_set_resource_survives_the_chain_but_not_a_reset)
{
  caster_t* p = new caster_t(&sim, "ann");
  p->rage_set_by_class = 100;
  p->init();
  EXPECT_EQ(p->resource_initial[RESOURCE_RAGE], 100);
  EXPECT_EQ(p->resource_current[RESOURCE_RAGE], 100);

  // A reset works the initial values out again from resource_base. Rage has no base here, so the
  // 100 written by init_base is lost, while mana, which has one, comes back.
  p->reset();
  EXPECT_EQ(p->resource_initial[RESOURCE_RAGE], 0);
  EXPECT_EQ(p->resource_current[RESOURCE_RAGE], 0);
  // This is 720. With no intellect the 20-point allowance still applies, so 20 is added and 20 x
  // 15 = 300 taken away.
  EXPECT_EQ(p->resource_current[RESOURCE_MANA], 1000 + 20 - 20 * 15);
}

TEST_F(player_fixture, weapons_must_fit_their_slot)
{
  // The refusal prints the condition that did not hold as text, so these strings must match the
  // message character for character, spaces included. WEAPON_2H and WEAPON_RANGED only mark where
  // the groups of types end, and are themselves refused.
  const char* melee_rule = "w -> type >= WEAPON_NONE && w -> type < WEAPON_2H";
  const char* ranged_rule =
    "w -> type == WEAPON_NONE || ( w -> type > WEAPON_2H && w -> type < WEAPON_RANGED )";
  struct row_t
  {
    // A pointer to a member of the player, so that a row can name a weapon slot before the row's
    // player exists. The weapon already carries its slot number from the constructor.
    weapon_t player_t::*slot;
    int type;
    const char* rule;  // null: accepted
  } rows[] = {
    { &player_t::main_hand_weapon, WEAPON_BOW, melee_rule },
    { &player_t::off_hand_weapon, WEAPON_GUN, melee_rule },
    { &player_t::main_hand_weapon, WEAPON_2H, melee_rule },
    { &player_t::ranged_weapon, WEAPON_SWORD, ranged_rule },
    { &player_t::ranged_weapon, WEAPON_RANGED, ranged_rule },
    { &player_t::main_hand_weapon, WEAPON_POLEARM, nullptr },
    { &player_t::off_hand_weapon, WEAPON_DAGGER, nullptr },
    { &player_t::ranged_weapon, WEAPON_THROWN, nullptr },
    { &player_t::ranged_weapon, WEAPON_NONE, nullptr },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    test_player_t* p = new test_player_t(&local, "ann");
    weapon_t* w = &(p->*row.slot);
    w->type = row.type;
    captured_t r = capture_stop([&] { p->init_weapon(w); });
    if (!row.rule)
    {
      // Accepted means that init_weapon returned, which capture_stop reports as -1; there is then
      // no message to look at.
      EXPECT_EQ(r.status, -1) << row.type;
      continue;
    }
    EXPECT_EQ(r.status, 1) << row.type;
    EXPECT_NE(r.out.find(row.rule), std::string::npos) << r.out;
    // rfind with position 0 can match only at the very start, so this asks whether the message
    // begins with the player's name and not whether it appears somewhere.
    EXPECT_EQ(r.out.rfind("quillbex: Player ann", 0), 0u) << r.out;
  }
}

TEST_F(player_fixture, refuses_negative_level_and_snapshots_without_interval)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  // Written into the field directly, which goes round the range check on the "level" option, so it
  // is the chain's own check that answers here.
  p->level = -3;
  captured_t r = capture_stop([&] { p->init(); });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("-3"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.rfind("quillbex: ", 0), 0u);

  // The first snapshot falls at the iteration modulo this interval, so zero would divide by zero.
  // The chain refuses zero and negative values before any fight begins.
  for (int interval : { 0, -5 })
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.deterministic_rng = rng_t::create(&local, "global_deterministic", RNG_KIND_SFMT);
    local.armor_update_interval = interval;
    test_player_t* q = new test_player_t(&local, "tank");
    q->armor_snapshots = true;
    captured_t s = capture_stop([&] { q->init(); });
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.out.find("armor_update_internval"), std::string::npos) << s.out;
  }
}

TEST_F(player_fixture, scaling_marks_follow_the_primary_role)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  // Marked beforehand to show that the chain clears the marks before setting its own: STAT_MANA is
  // among the zeros expected below.
  p->scales_with[STAT_MANA] = 1;
  p->init();  // role 4: attack and spell
  for (int stat : { STAT_STRENGTH, STAT_AGILITY, STAT_INTELLECT, STAT_SPIRIT, STAT_SPELL_POWER,
                    STAT_ATTACK_POWER, STAT_EXPERTISE_RATING, STAT_ARMOR_PENETRATION_RATING,
                    STAT_HIT_RATING, STAT_CRIT_RATING, STAT_HASTE_RATING, STAT_WEAPON_DPS })
    EXPECT_EQ(p->scales_with[stat], 1) << stat;
  for (int stat : { STAT_STAMINA, STAT_MANA, STAT_MP5, STAT_ARMOR, STAT_WEAPON_SPEED })
    EXPECT_EQ(p->scales_with[stat], 0) << stat;
}

TEST_F(player_fixture, scaled_statistic_adds_its_delta_to_the_initial_value)
{
  struct row_t
  {
    int stat;
    std::function<double(const player_t&)> initial;
    // The delta is 100 for each row and is converted the way the statistic is. 100 hit rating
    // becomes 100 / 2623 for spells and 100 / 3279 for attacks, and 100 weapon dps on a 2.5 s
    // swing becomes 250 damage, given to the main hand alone.
    double expected;
  } rows[] = {
    { STAT_INTELLECT, [](const player_t& p) { return p.attribute_initial[ATTR_INTELLECT]; }, 100 },
    { STAT_SPELL_POWER, [](const player_t& p) { return p.spell_power_initial[SCHOOL_MAX]; }, 100 },
    { STAT_HIT_RATING, [](const player_t& p) { return p.initial_spell_hit; }, 100.0 / 2623 },
    { STAT_HIT_RATING, [](const player_t& p) { return p.initial_attack_hit; }, 100.0 / 3279 },
    { STAT_HASTE_RATING, [](const player_t& p) { return p.initial_haste_rating; }, 100 },
    { STAT_WEAPON_DPS, [](const player_t& p) { return p.main_hand_weapon.damage; }, 250 },
    { STAT_WEAPON_DPS, [](const player_t& p) { return p.off_hand_weapon.damage; }, 0 },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.deterministic_rng = rng_t::create(&local, "global_deterministic", RNG_KIND_SFMT);
    // Has to be set before init, because the chain is what adds the delta; the same goes for the
    // swing time below, from which the weapon's damage is worked out.
    local.scaling->scale_stat = row.stat;
    local.scaling->scale_value = 100;
    test_player_t* p = new test_player_t(&local, "ann");
    p->main_hand_weapon.swing_time = 2.5;
    p->init();
    EXPECT_NEAR(row.initial(*p), row.expected, eps) << row.stat;
  }
}

TEST_F(player_fixture, init_stats_sizes_the_per_iteration_results)
{
  // Read by init when it sizes the per-iteration results, so it must be set before the call. Seven
  // iterations give seven zeros.
  sim.iterations = 7;
  test_player_t* p = new test_player_t(&sim, "ann");
  // A leftover that the chain must wipe, so that nothing booked before initialisation counts
  // towards the results.
  p->resource_gained[RESOURCE_MANA] = 5;
  p->init();
  EXPECT_EQ(p->iteration_dps, std::vector<double>(7, 0.0));
  EXPECT_EQ(p->resource_gained[RESOURCE_MANA], 0);
  EXPECT_EQ(p->timeline_resource.size(), (size_t)600);  // twice the 300 s fight
  EXPECT_TRUE(p->initialized);
}

// ---------------------------------------------------------------------------
// Reset and combat hooks
// ---------------------------------------------------------------------------

TEST_F(player_fixture, reset_restores_initial_values_and_clears_the_iteration)
{
  caster_t* p = new caster_t(&sim, "ann");
  p->intellect_base = 100;
  p->init();
  // From here the current values are dirtied one by one so that a reset that missed one would
  // show. The last write is of another kind: it changes an initial value, which the reset must
  // take over.
  p->attribute[ATTR_INTELLECT] = 5;
  p->spell_power[SCHOOL_FIRE] = 40;
  p->haste_rating = 3279;
  p->buffs.bloodlust = 1;
  p->cooldowns.bloodlust = 600;
  p->iteration_dmg = 1000;
  p->main_hand_weapon.buff_type = WINDFURY;
  p->flask = FLASK_FROST_WYRM;
  p->stunned = 2;
  // 3279 is a full 100% haste at level 80, so after the reset both haste factors are 1 / (1 + 3279
  // / 3279) = 0.5. The factors are derived from the rating again and are not simply put back to 1.
  p->initial_haste_rating = 3279;

  p->reset();
  EXPECT_EQ(p->attribute[ATTR_INTELLECT], 100);
  EXPECT_EQ(p->spell_power[SCHOOL_FIRE], 0);
  EXPECT_NEAR(p->spell_haste, 0.5, eps);
  EXPECT_NEAR(p->attack_haste, 0.5, eps);
  EXPECT_EQ(p->buffs.bloodlust, 0);
  EXPECT_EQ(p->cooldowns.bloodlust, 0);
  EXPECT_EQ(p->iteration_dmg, 0);
  EXPECT_EQ(p->main_hand_weapon.buff_type, WEAPON_BUFF_NONE);
  EXPECT_EQ(p->flask, 0);
  EXPECT_EQ(p->stunned, 0);
  EXPECT_EQ(p->quiet, 0);

  // reset works quiet out from sleeping: 0 while the player was awake above, 1 now.
  p->sleeping = 1;
  p->reset();
  EXPECT_EQ(p->quiet, 1);  // a player that sits out is left out of the reports
}

TEST_F(player_fixture, reset_resets_callbacks_last_registered_first)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  std::vector<int> order;
  p->register_tick_callback(new counting_callback_t(p, &order, 3));
  p->register_resource_gain_callback(RESOURCE_MANA, new counting_callback_t(p, &order, 1));
  // A mask with a single bit, so this callback sits in one list and is reset once.
  p->register_spell_result_callback(1 << RESULT_CRIT, new counting_callback_t(p, &order, 2));
  p->register_tick_callback(new counting_callback_t(p, &order, 4));
  p->init();
  // Drops whatever was recorded up to here, so the comparison sees this one reset and nothing
  // else.
  order.clear();
  p->reset();
  // The lists go in a fixed order, resource gains, then spell results, then ticks, whatever was
  // registered first. Within one list the last registered goes first, hence -4 before -3.
  EXPECT_EQ(order, (std::vector<int> { -1, -2, -4, -3 }));
}

TEST_F(player_fixture, combat_begin_writes_the_raid_buffs)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  p->init();
  // The order matters: reset clears the buffs, so calling it after combat_begin would wipe what
  // combat_begin has just written.
  p->reset();
  p->combat_begin();
  EXPECT_EQ(p->buffs.battle_shout, 548);
  EXPECT_EQ(p->buffs.blessing_of_might, 688);
  EXPECT_EQ(p->buffs.mark_of_the_wild, 52);
  EXPECT_EQ(p->buffs.blessing_of_wisdom, 109.2);
  EXPECT_EQ(p->buffs.windfury_totem, 0.2);
  EXPECT_EQ(p->buffs.rampage, 1);
  EXPECT_EQ(p->buffs.bloodlust, 0);  // the target's check grants it, not the raid switch

  sim_t quiet_raid;
  quiet_raid.rng = rng_t::create(&quiet_raid, "global", RNG_KIND_SFMT);
  quiet_raid.deterministic_rng = rng_t::create(&quiet_raid, "global_deterministic", RNG_KIND_SFMT);
  // Turns the raid switches off together. It must come before combat_begin, which reads them when
  // it writes the buffs.
  quiet_raid.use_optimal_buffs_and_debuffs(0);
  test_player_t* q = new test_player_t(&quiet_raid, "bob");
  q->init();
  q->reset();
  q->combat_begin();
  EXPECT_EQ(q->buffs.battle_shout, 0);
  EXPECT_EQ(q->buffs.fortitude, 0);
  EXPECT_EQ(q->buffs.rampage, 0);
}

// The floors are what combat begin writes, switch by switch: what a class's
// own raid buff falls back to when it ends.
TEST_F(player_fixture, raid_buff_floors_are_the_switch_values_and_0_with_the_switch_off)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  typedef player_t::buffs_t B;
  // The floor is read from the simulation's switches through a pointer to the buff's field. No
  // init or combat_begin has run, so it cannot come from the player's current buffs.
  EXPECT_EQ(p->raid_buff_floor(&B::unleashed_rage), 1);
  EXPECT_EQ(p->raid_buff_floor(&B::wrath_of_air), 1);
  EXPECT_EQ(p->raid_buff_floor(&B::strength_of_earth), 178);
  EXPECT_EQ(p->raid_buff_floor(&B::windfury_totem), 0.2);
  EXPECT_EQ(p->raid_buff_floor(&B::flametongue_totem), 0);  // no switch gives it

  sim.unleashed_rage = 0;
  sim.strength_of_earth = 0;
  EXPECT_EQ(p->raid_buff_floor(&B::unleashed_rage), 0);
  EXPECT_EQ(p->raid_buff_floor(&B::strength_of_earth), 0);
}

TEST_F(player_fixture, combat_begin_books_initial_mana_every_fight)
{
  caster_t* p = new caster_t(&sim, "ann");
  p->init();
  // Two fights on one player: the gain adds up from fight to fight and reset does not clear it,
  // which is why twice the amount is expected below.
  for (int i = 0; i < 2; i++)
  {
    p->reset();
    p->combat_begin();
  }
  // the raid's intellect counts: 1000 + 20 + ((52 + 60) * 1.1 - 20) * 15 per fight
  EXPECT_NEAR(p->get_gain("initial_mana")->actual, 2 * 2568, eps);
  EXPECT_EQ(p->get_gain("initial_mana")->overflow, 0);

  // Has no mana to start with, so the gain is never made and the pointer stays null; code that
  // uses initial_mana has to allow for that.
  test_player_t* q = new test_player_t(&sim, "no_mana");
  q->init();
  q->combat_begin();
  EXPECT_EQ(q->initial_mana, nullptr);
}

TEST_F(player_fixture, a_raid_buff_during_the_fight_raises_current_values_only_by_the_change)
{
  // With the switches off, combat_begin leaves the raid buffs at zero, so the values written by
  // hand further down are the whole change.
  sim.use_optimal_buffs_and_debuffs(0);
  caster_t* low = new caster_t(&sim, "low");
  caster_t* full = new caster_t(&sim, "full");
  for (caster_t* p : { low, full })
  {
    p->stamina_base = 100;
    p->intellect_base = 200;
    p->init();
    p->reset();
    p->combat_begin();
  }
  // Taken before any buff: 1000 + 20 + 180 x 15 = 3720 mana and 20 + 80 x 10 = 820 health. Both
  // casters have the same attributes, so these figures hold for the low one as well.
  const double max_mana = full->resource_max[RESOURCE_MANA];
  const double max_health = full->resource_max[RESOURCE_HEALTH];
  low->resource_current[RESOURCE_MANA] = 300;
  low->resource_current[RESOURCE_HEALTH] = 50;

  // 60 intellect and 165 stamina more: 15 mana and 10 health a point
  for (caster_t* p : { low, full })
  {
    p->buffs.arcane_brilliance = 60;
    p->buffs.fortitude = 165;
  }
  // Writing a buff field does not move resources by itself; this call does, for the players of the
  // simulation. It adds the growth of the maximum to the current value, so the low caster goes
  // from 300 to 1200 mana and is not filled up.
  sim.recalculate_raid_resources();
  EXPECT_NEAR(full->resource_max[RESOURCE_MANA], max_mana + 900, eps);
  EXPECT_NEAR(full->resource_current[RESOURCE_MANA], max_mana + 900, eps);
  EXPECT_NEAR(full->resource_max[RESOURCE_HEALTH], max_health + 1650, eps);
  EXPECT_NEAR(low->resource_current[RESOURCE_MANA], 300 + 900, eps);
  EXPECT_NEAR(low->resource_current[RESOURCE_HEALTH], 50 + 1650, eps);

  // a buff that goes takes the maximum down; what is left above it goes too
  full->buffs.arcane_brilliance = 0;
  low->buffs.arcane_brilliance = 0;
  // The maximum falls back to 3720. The full caster stood at 4620 and is cut to that, while the
  // low one, at 1200, is under it and loses nothing.
  sim.recalculate_raid_resources();
  EXPECT_NEAR(full->resource_current[RESOURCE_MANA], max_mana, eps);
  EXPECT_NEAR(low->resource_current[RESOURCE_MANA], 300 + 900, eps);
}

// Every player of the simulation, sleeping ones too, takes the cast value,
// or the raid switch's where that is larger; only a buff the resources
// follow moves them.
TEST_F(player_fixture, a_raid_buff_cast_in_the_fight_keeps_the_larger_of_it_and_the_switch)
{
  typedef player_t::buffs_t B;
  caster_t* awake = new caster_t(&sim, "awake");
  caster_t* asleep = new caster_t(&sim, "asleep");
  // Set before the loop, so that this player is asleep for the start of the fight and for each
  // raid buff that follows.
  asleep->sleeping = true;
  for (caster_t* p : { awake, asleep })
  {
    p->stamina_base = 100;
    p->init();
    p->reset();
    p->combat_begin();
  }
  const double max_health = awake->resource_max[RESOURCE_HEALTH];

  // the switch gives 0.2 haste and 1 Wrath of Air: a smaller cast keeps them
  sim.raise_raid_buff(&B::windfury_totem, 0.16, "Windfury Totem");
  // A cast of 0 must not pull the buff below what the raid switch gives. Without the comparison
  // the end or the weaker cast of one player would take the buff from the whole raid.
  sim.raise_raid_buff(&B::wrath_of_air, 0, "Wrath of Air Totem");
  sim.raise_raid_buff(&B::flametongue_totem, 144.0, "Flametongue Totem");  // no switch
  for (caster_t* p : { awake, asleep })
  {
    EXPECT_EQ(p->buffs.windfury_totem, 0.2) << p->name();
    EXPECT_EQ(p->buffs.wrath_of_air, 1) << p->name();
    EXPECT_EQ(p->buffs.flametongue_totem, 144) << p->name();
  }
  sim.raise_raid_buff(&B::windfury_totem, 0.3, "Windfury Totem");
  EXPECT_EQ(asleep->buffs.windfury_totem, 0.3);

  // 50 stamina over the switch's 215, 11 health a point with Kings: on the
  // maximum only once the resources are asked to follow
  sim.raise_raid_buff(&B::fortitude, 265.0, nullptr);
  EXPECT_EQ(awake->buffs.fortitude, 265);
  EXPECT_NEAR(awake->resource_max[RESOURCE_HEALTH], max_health, eps);
  // Put far below the maximum, so that the added health shows in full and is not cut off at the
  // top.
  awake->resource_current[RESOURCE_HEALTH] = 50;
  // The buff is already at 265, yet this call still moves the maximum: with the flag the resources
  // are worked out again whether or not the buff itself changed. 50 points of stamina at 10
  // health, times 1.1, make 550.
  sim.raise_raid_buff(&B::fortitude, 265.0, nullptr, sim_t::RAID_BUFF_MOVES_RESOURCES);
  EXPECT_NEAR(awake->resource_max[RESOURCE_HEALTH], max_health + 550, eps);
  EXPECT_NEAR(awake->resource_current[RESOURCE_HEALTH], 50 + 550, eps);
}

TEST_F(player_fixture, armor_snapshot_starts_at_iteration_modulo_interval)
{
  sim.use_optimal_buffs_and_debuffs(0);  // no agility from raid buffs
  sim.armor_update_interval = 20;
  // 23 modulo 20 is 3, so the first snapshot comes 3 s into this fight. In other iterations the
  // same rule gives another offset, which spreads the samples over the fight.
  sim.current_iteration = 23;
  test_player_t* p = new test_player_t(&sim, "tank");
  p->armor_snapshots = true;
  p->base_armor = 1000;
  p->init();
  p->reset();
  p->combat_begin();
  EXPECT_EQ(p->composite_armor_snapshot(), 1000);

  // Raised after combat_begin, which has already stored 1000. The stored value must hold until the
  // event runs, and then become 2000.
  p->armor = 2000;
  // next_event takes the event out of the simulation, so from here on the test owns it. That is
  // why it is executed and deleted by hand, and the following one deleted as well.
  event_t* e = sim.next_event();
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, "Armor Snapshot");
  EXPECT_NEAR(e->time, 3, eps);
  // The event posts its successor relative to the current time. Without this line the next
  // snapshot would be due at 20 and not at 3 + 20 = 23.
  sim.current_time = e->time;
  e->execute();
  delete e;
  EXPECT_EQ(p->composite_armor_snapshot(), 2000);
  event_t* next = sim.next_event();
  ASSERT_NE(next, nullptr);
  EXPECT_NEAR(next->time, 23, eps);
  delete next;
}

TEST_F(player_fixture, combat_end_records_dps_with_pets_damage)
{
  // Must be set before init, which sizes iteration_dps from it; the test then writes into entries
  // 1 and 2.
  sim.iterations = 3;
  test_player_t* owner = new test_player_t(&sim, "ann");
  test_pet_t* pet = new test_pet_t(&sim, owner, "wolf");
  owner->init();
  pet->init();

  sim.current_iteration = 1;
  owner->last_action_time = 100;
  owner->iteration_dmg = 5000;
  pet->last_action_time = 50;
  pet->iteration_dmg = 1000;
  owner->combat_end();
  pet->combat_end();
  // (5000 + 1000) / 100 = 60 for the owner. The pet is measured over its own 50 s, so its entry is
  // 1000 / 50 = 20.
  EXPECT_EQ(owner->iteration_dps[1], 60);
  EXPECT_EQ(pet->iteration_dps[1], 20);  // the pet's damage counts for both
  EXPECT_EQ(owner->total_seconds, 100);

  sim.current_iteration = 2;
  // A player who never acted has no fight time to divide by. The entry becomes 0, and the total
  // stays at 100 seconds.
  owner->last_action_time = 0;
  owner->iteration_dmg = 0;
  owner->combat_end();
  EXPECT_EQ(owner->iteration_dps[2], 0);
  EXPECT_EQ(owner->total_seconds, 100);
}

// A fight the opener ends lasts a microsecond; its dps is its damage over
// one second, while its fight time stays what it was.
TEST_F(player_fixture, combat_end_counts_a_fight_shorter_than_a_second_as_one)
{
  sim.iterations = 2;
  test_player_t* owner = new test_player_t(&sim, "ann");
  test_pet_t* pet = new test_pet_t(&sim, owner, "wolf");
  owner->init();
  pet->init();

  sim.current_iteration = 0;
  // Divided by the real microsecond, the 1000 damage would come out as a billion dps and swamp the
  // average. Counted as one second it gives 1000, and the pet's 100 damage in half a second gives
  // 100.
  owner->last_action_time = 1e-6;
  owner->iteration_dmg = 900;
  pet->last_action_time = 0.5;
  pet->iteration_dmg = 100;
  owner->combat_end();
  pet->combat_end();
  EXPECT_DOUBLE_EQ(owner->iteration_dps[0], 1000);
  EXPECT_DOUBLE_EQ(pet->iteration_dps[0], 100);
  // The real time is kept here, and the seconds that were added to reach one are kept apart in
  // short_fight_padding: 1 - 0.000001 for the owner, 0.5 for the pet.
  EXPECT_DOUBLE_EQ(owner->total_seconds, 1e-6);
  EXPECT_DOUBLE_EQ(owner->short_fight_padding, 1 - 1e-6);
  EXPECT_DOUBLE_EQ(pet->short_fight_padding, 0.5);

  sim.current_iteration = 1;
  // Two seconds is above the floor, so the division uses the real time, 1000 / 2 = 500, and the
  // padding of the first fight stays as it was.
  owner->last_action_time = 2;
  owner->iteration_dmg = 1000;
  pet->iteration_dmg = 0;
  owner->combat_end();
  EXPECT_DOUBLE_EQ(owner->iteration_dps[1], 500);
  EXPECT_DOUBLE_EQ(owner->short_fight_padding, 1 - 1e-6);  // a longer fight adds nothing
}

// ---------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------

TEST_F(player_fixture, resource_gain_caps_at_the_maximum_and_books_overflow)
{
  struct row_t
  {
    double current, max, amount;
    // What is returned, gained and booked to the source is one figure, the smaller of the offer
    // and the room. The rest of the offer is overflow. At 120 of 100 the room is -20, so an offer
    // of 30 books -20 and overflows by 30 + 20 = 50. The current value moves only when the figure
    // is above zero.
    double returned, after, gained, overflow;
  } rows[] = {
    { 0, 100, 30, 30, 30, 30, 0 },        // fits
    { 90, 100, 30, 10, 100, 10, 20 },     // only the room
    { 120, 100, 30, -20, 120, -20, 50 },  // past the maximum: the negative room is booked
    { 50, 100, -10, -10, 50, -10, 0 },    // a negative offer is booked, not applied
    { 50, 100, 0, 0, 50, 0, 0 },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    test_player_t* p = new test_player_t(&local, "ann");
    gain_t source("potion");
    p->resource_current[RESOURCE_MANA] = row.current;
    p->resource_max[RESOURCE_MANA] = row.max;
    EXPECT_EQ(p->resource_gain(RESOURCE_MANA, row.amount, &source), row.returned) << row.amount;
    EXPECT_EQ(p->resource_current[RESOURCE_MANA], row.after);
    EXPECT_EQ(p->resource_gained[RESOURCE_MANA], row.gained);
    EXPECT_EQ(source.actual, row.gained);
    EXPECT_EQ(source.overflow, row.overflow);
  }
}

TEST_F(player_fixture, sleeping_player_gains_nothing)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  gain_t source("potion");
  p->resource_max[RESOURCE_MANA] = 100;
  p->sleeping = 1;
  // Sleep is checked before anything is booked, so neither the player's total nor the source sees
  // the offer.
  EXPECT_EQ(p->resource_gain(RESOURCE_MANA, 30, &source), 0);
  EXPECT_EQ(p->resource_current[RESOURCE_MANA], 0);
  EXPECT_EQ(p->resource_gained[RESOURCE_MANA], 0);
  EXPECT_EQ(source.actual, 0);
}

TEST_F(player_fixture, resource_loss_books_even_when_infinite)
{
  struct row_t
  {
    int resource, infinite;
    // With an infinite resource the amount is still counted as lost, though nothing is taken and 0
    // is returned. Reports of what a fight would cost rely on that count.
    double amount, returned, after, lost, last_cast;
  } rows[] = {
    { RESOURCE_MANA, 0, 30, 30, 70, 30, 12 },
    { RESOURCE_MANA, 1, 30, 0, 100, 30, 12 },  // still starts the five-second rule
    { RESOURCE_MANA, 0, 0, 0, 100, 0, 0 },     // nothing lost, no rule
    { RESOURCE_RAGE, 0, 30, 30, 70, 30, 0 },   // only mana starts the rule
    { RESOURCE_HEALTH, 1, 30, 0, 100, 30, 0 },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.infinite_resource[row.resource] = row.infinite;
    // Any time but zero will do: last_cast starts at 0, so a 12 there can come only from this
    // loss, and a 0 means that the five-second rule was not started.
    local.current_time = 12;
    test_player_t* p = new test_player_t(&local, "ann");
    p->resource_current[row.resource] = 100;
    EXPECT_EQ(p->resource_loss(row.resource, row.amount), row.returned);
    EXPECT_EQ(p->resource_current[row.resource], row.after);
    EXPECT_EQ(p->resource_lost[row.resource], row.lost);
    EXPECT_EQ(p->last_cast, row.last_cast);
  }
}

TEST_F(player_fixture, resource_available_ignores_no_resource_and_no_cost)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  p->resource_current[RESOURCE_MANA] = 10;
  EXPECT_TRUE(p->resource_available(RESOURCE_NONE, 500));
  EXPECT_TRUE(p->resource_available(RESOURCE_RAGE, 0));
  // Having exactly the cost is enough. The two lines above show that no resource, or a cost of
  // zero, passes whatever the player holds, even with no rage at all.
  EXPECT_TRUE(p->resource_available(RESOURCE_MANA, 10));
  EXPECT_FALSE(p->resource_available(RESOURCE_MANA, 10.5));
}

// ---------------------------------------------------------------------------
// Regeneration
// ---------------------------------------------------------------------------

namespace
{
// A caster with room for every gain, initialised and reset.
caster_t* regen_caster(sim_t& sim)
{
  caster_t* p = new caster_t(&sim, "ann");
  p->init();
  p->reset();
  // Written after reset, which would put the maximum back to its initial value. The large maximum
  // and the empty pool keep every gain of these tests from being cut, so the booked amount is the
  // amount offered.
  p->resource_max[RESOURCE_MANA] = 100000;
  p->resource_current[RESOURCE_MANA] = 0;
  return p;
}
}  // namespace

TEST_F(player_fixture, blessing_of_wisdom_and_mana_spring_do_not_stack)
{
  struct row_t
  {
    // The two raw values are compared, not what they pay. The blessing's is per five seconds, so
    // at 109.2 each it wins the tie and pays 21.84 a second, though the spring would have paid
    // 54.6.
    double blessing, spring, blessing_gain, spring_gain;
  } rows[] = {
    { 109.2, 109.2, 109.2 / 5, 0 },  // a tie goes to the blessing
    { 0, 109.2, 0, 54.6 },           // the spring pays half its value per second
    { 109.2, 0, 109.2 / 5, 0 },     { 50, 109.2, 0, 54.6 }, { 0, 0, 0, 0 },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.deterministic_rng = rng_t::create(&local, "global_deterministic", RNG_KIND_SFMT);
    local.replenishment = 0;
    caster_t* p = regen_caster(local);
    p->buffs.blessing_of_wisdom = row.blessing;
    p->buffs.mana_spring = row.spring;
    // The argument is the length of the step in seconds. With a step of one second the booked
    // amounts are the rates themselves.
    p->regen(1.0);
    EXPECT_NEAR(p->gains.blessing_of_wisdom->actual, row.blessing_gain, eps) << row.blessing;
    EXPECT_NEAR(p->gains.mana_spring->actual, row.spring_gain, eps) << row.spring;
  }
}

TEST_F(player_fixture, replenishment_rate_depends_on_patch_and_model)
{
  struct row_t
  {
    int raid_switch, buff, targets;
    bool patch_3_2_0;
    double per_second;  // share of maximum mana
    // The uptime counts whether the player has Replenishment, not whether this call pays for it:
    // in the targeted model regen books no mana, and the uptime is still 100. One call makes one
    // sample, so 0 and 100 are the only outcomes.
    double uptime;
  } rows[] = {
    { 1, 1, 0, false, 0.0025, 100 }, { 1, 1, 0, true, 0.002, 100 },
    { 0, 1, 0, false, 0.0025, 100 },  // raid-wide model from a provider
    { 0, 1, 3, false, 0, 100 },       // targeted model: the provider's ticks pay
    { 0, 0, 0, false, 0, 0 },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.deterministic_rng = rng_t::create(&local, "global_deterministic", RNG_KIND_SFMT);
    local.replenishment = row.raid_switch;
    local.replenishment_targets = row.targets;
    local.patch_3_2_0 = row.patch_3_2_0;
    caster_t* p = regen_caster(local);
    p->buffs.replenishment = row.buff;
    // Two seconds at 0.25% of 100000 give 500 mana, and 400 at the 0.2% of the later patch.
    p->regen(2.0);
    EXPECT_NEAR(p->gains.replenishment->actual, 2.0 * 100000 * row.per_second, eps);
    EXPECT_EQ(p->uptimes.replenishment->percentage(), row.uptime);
  }
}

TEST_F(player_fixture, five_second_rule_withholds_spirit_regeneration)
{
  sim.replenishment = 0;
  caster_t* p = new caster_t(&sim, "ann");
  p->intellect_base = 400;
  p->spirit_base = 100;
  p->mp5 = 0;
  p->init();
  p->reset();
  // Set after reset, like the maximum below, so that the value is there when regen runs. 50 per
  // five seconds gives the 10 expected for one second.
  p->mp5 = 50;
  p->resource_max[RESOURCE_MANA] = 100000;
  p->resource_current[RESOURCE_MANA] = 0;
  // Spirit regeneration goes with the square root of intellect: 20 x 100 x the level's coefficient
  // per second.
  double per_second = std::sqrt(400.0) * 100 * p->mana_regen_base;

  sim.current_time = 10;
  // The spend itself is what starts the rule; the amount is irrelevant as long as it is above
  // zero. It sets last_cast to 10, so the rule holds until 15.
  p->resource_loss(RESOURCE_MANA, 1);
  sim.current_time = 12;
  p->regen(1.0);
  EXPECT_EQ(p->gains.spirit_intellect_regen->actual, 0);
  EXPECT_NEAR(p->gains.mp5_regen->actual, 10, eps);  // mp5 goes on while casting

  // The share of spirit regeneration that goes on during the rule. The gain keeps adding up: after
  // this call half a second's worth, after the one at 14.99 a whole one, and at 15 the full rate
  // brings it to two.
  p->mana_regen_while_casting = 0.5;
  p->regen(1.0);
  EXPECT_NEAR(p->gains.spirit_intellect_regen->actual, per_second * 0.5, eps);

  // five seconds after the spend the rule is over, to the moment
  sim.current_time = 14.99;
  p->regen(1.0);
  EXPECT_NEAR(p->gains.spirit_intellect_regen->actual, per_second * 1.0, eps);
  sim.current_time = 15;
  p->regen(1.0);
  EXPECT_NEAR(p->gains.spirit_intellect_regen->actual, per_second * 2.0, eps);
}

// A player without mp5 books nothing for it while there is room; past the
// maximum (a lowered maximum) even its offer of nothing books the negative room.
TEST_F(player_fixture, an_empty_mp5_offer_books_only_the_room_past_the_maximum)
{
  sim.replenishment = 0;
  caster_t* p = regen_caster(sim);
  p->mp5 = 0;
  // Intellect can feed mp5 as well, so both are cleared to make the offer truly nothing.
  p->mp5_per_intellect = 0;
  p->resource_current[RESOURCE_MANA] = 500;
  p->regen(1.0);
  EXPECT_EQ(p->gains.mp5_regen->actual, 0);
  EXPECT_EQ(p->gains.mp5_regen->overflow, 0);

  // The room is now -100. An offer of 0 is larger than that, so -100 is booked as gained and 0 +
  // 100 as overflow, while the mana itself stays where it is.
  p->resource_current[RESOURCE_MANA] = p->resource_max[RESOURCE_MANA] + 100;
  p->regen(1.0);
  EXPECT_EQ(p->gains.mp5_regen->actual, -100);
  EXPECT_EQ(p->gains.mp5_regen->overflow, 100);
  EXPECT_EQ(p->resource_current[RESOURCE_MANA], p->resource_max[RESOURCE_MANA] + 100);
}

TEST_F(player_fixture, regen_fills_and_grows_the_resource_timeline)
{
  // Set before the caster is made, because init gives the timeline twice the fight's length in
  // entries, here 20.
  sim.max_time = 10;
  caster_t* p = regen_caster(sim);
  ASSERT_EQ(p->timeline_resource.size(), (size_t)20);
  p->resource_current[RESOURCE_MANA] = 500;
  sim.infinite_resource[RESOURCE_MANA] = 1;  // nothing regenerates, the timeline still runs
  // A time is cut down to its whole second, so 3.7 lands in entry 3.
  sim.current_time = 3.7;
  p->regen(1.0);
  sim.current_time = 45;
  p->regen(1.0);
  EXPECT_EQ(p->timeline_resource[3], 500);
  // Entry 45 does not fit into 20, and doubling once gives only 40, so the timeline doubles twice.
  // Growing by doubling keeps long fights from resizing it every second.
  EXPECT_EQ(p->timeline_resource.size(), (size_t)80);
  EXPECT_EQ(p->timeline_resource[45], 500);
}

// ---------------------------------------------------------------------------
// Composite statistics and statistic changes
// ---------------------------------------------------------------------------

TEST_F(player_fixture, composites_with_the_default_raid)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  p->attribute_base[ATTR_STRENGTH] = 100;
  p->attribute_base[ATTR_AGILITY] = 50;
  p->init();
  p->reset();
  p->combat_begin();
  // Written to the current value after reset, in the place where a talent's effect ends up during
  // a fight.
  p->attribute_multiplier[ATTR_STRENGTH] = 1.05;  // a talent
  p->attack_power_per_strength = 2;

  // 330 x 1.1 x 1.05 = 381.15: the flat raid buffs join the base first, then Blessing of Kings and
  // the talent multiply the sum. At 2 attack power a point that makes 762.3, and the larger of the
  // two attack power buffs brings 1450.3.
  double strength = (100 + 52 + 178) * 1.1 * 1.05;
  EXPECT_NEAR(p->strength(), strength, eps);
  EXPECT_NEAR(p->stamina(), (0 + 52 + 215) * 1.1, eps);
  EXPECT_NEAR(p->intellect(), (0 + 52 + 60) * 1.1, eps);
  EXPECT_NEAR(p->spirit(), (0 + 52 + 80) * 1.1, eps);
  // battle shout (548) and blessing of might (688) do not stack
  EXPECT_NEAR(p->composite_attack_power(), strength * 2 + 688, eps);
  EXPECT_NEAR(p->composite_spell_power(SCHOOL_FIRE), 280, eps);
  EXPECT_NEAR(p->composite_attack_crit(), 0.05, eps);  // rampage
  // Reported separately: the attack power checked above does not contain this 10%, so a caller who
  // wants the final figure has to multiply the two.
  EXPECT_NEAR(p->composite_attack_power_multiplier(), 1.1, eps);
  // The player wears nothing, so this is agility alone, 280 x 1.1 at 2 armor a point, 616. The
  // strength totem's 178 counts for agility too.
  EXPECT_NEAR(p->composite_armor(), (50 + 52 + 178) * 1.1 * 2, eps);
}

TEST_F(player_fixture, attack_power_multiplier_takes_one_raid_effect)
{
  struct row_t
  {
    // unleashed_rage holds a percentage, 3 meaning 3%, while the other two are on or off and worth
    // 10%. The strongest one counts: 10 together with Trueshot Aura gives 1.1 and not 1.21.
    int trueshot, abominations_might, unleashed_rage;
    double expected;
  } rows[] = {
    { 0, 0, 1, 1.01 }, { 0, 0, 10, 1.10 }, { 1, 0, 10, 1.1 }, { 0, 1, 3, 1.1 }, { 0, 0, 0, 1.0 },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    test_player_t* p = new test_player_t(&local, "ann");
    // This one belongs to the simulation and is shared by the raid, the other two to the single
    // player.
    local.auras.trueshot_aura = row.trueshot;
    p->buffs.abominations_might = row.abominations_might;
    p->buffs.unleashed_rage = row.unleashed_rage;
    EXPECT_NEAR(p->composite_attack_power_multiplier(), row.expected, eps);
  }
}

TEST_F(player_fixture, spell_power_raid_effects_do_not_stack_and_skip_guardians)
{
  test_player_t* owner = new test_player_t(&sim, "ann");
  // The type alone makes this player a guardian; it has no owner here. Both players get the same
  // values, so a difference in the results can come only from the type.
  test_player_t* guardian = new test_player_t(&sim, "image", PLAYER_GUARDIAN);
  for (player_t* p : { (player_t*)owner, (player_t*)guardian })
  {
    p->spell_power[SCHOOL_FIRE] = 100;
    p->spell_power[SCHOOL_FROST] = 150;
    p->spell_power[SCHOOL_MAX] = 1000;
    p->buffs.totem_of_wrath = 280;
    p->buffs.demonic_pact = 300;
    p->buffs.flametongue_totem = 144;
  }
  EXPECT_EQ(owner->composite_spell_power(SCHOOL_FIRE), 100 + 1000 + 300);
  // Frostfire takes the better of fire and frost, here frost's 150. The entry at SCHOOL_MAX counts
  // for any school and is added on top, and of the three raid effects the largest, 300.
  EXPECT_EQ(owner->composite_spell_power(SCHOOL_FROSTFIRE), 150 + 1000 + 300);
  EXPECT_EQ(owner->composite_spell_power(SCHOOL_MAX), 1000 + 300);
  EXPECT_EQ(guardian->composite_spell_power(SCHOOL_FIRE), 100 + 1000);
}

TEST_F(player_fixture, spell_crit_raid_effects)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  test_player_t* guardian = new test_player_t(&sim, "image", PLAYER_GUARDIAN);
  for (player_t* q : { (player_t*)p, (player_t*)guardian })
  {
    q->spell_crit = 0.1;
    // Holds the player who cast it; for the crit bonus it matters only that it is not null.
    q->buffs.focus_magic = p;
    q->buffs.elemental_oath = 1;
  }
  sim.auras.moonkin_aura = 1;
  // Focus Magic gives 3%. Elemental Oath and the moonkin aura are the same kind of effect, so
  // together they give 5% and not 10%, for 0.18 in all.
  EXPECT_NEAR(p->composite_spell_crit(), 0.1 + 0.03 + 0.05, eps);
  EXPECT_NEAR(guardian->composite_spell_crit(), 0.1, eps);
}

// The composites are kept between the writes to what they read: each write
// below, read before and after, moves its composite by its share and back.
TEST_F(player_fixture, kept_composites_follow_every_write_up_and_down)
{
  sim.use_optimal_buffs_and_debuffs(0);
  test_player_t* p = new test_player_t(&sim, "ann");
  test_pet_t* pet = new test_pet_t(&sim, p, "wolf");
  p->attribute_base[ATTR_STRENGTH] = 100;
  p->attribute_base[ATTR_AGILITY] = 200;
  p->attribute_base[ATTR_INTELLECT] = 300;
  for (player_t* q : { (player_t*)p, (player_t*)pet })
  {
    q->init();
    q->reset();
    q->combat_begin();
  }
  // Written after the chain, the reset and the start of the fight, so that none of those can
  // replace the conversion rates the deltas below are worked out from.
  p->attack_power_per_strength = 2;
  p->attack_crit_per_agility = 0.0001;
  p->spell_crit_per_intellect = 0.0001;
  p->spell_power_per_intellect = 0.5;
  pet->spell_crit_per_intellect = 0.001;

  std::function<double()> attack_power = [&] { return p->composite_attack_power(); };
  std::function<double()> attack_crit = [&] { return p->composite_attack_crit(); };
  std::function<double()> spell_crit = [&] { return p->composite_spell_crit(); };
  std::function<double()> spell_power = [&] { return p->composite_spell_power(SCHOOL_FIRE); };
  std::function<double()> pet_spell_crit = [&] { return pet->composite_spell_crit(); };
  // Haste is read through an action, because spells and attacks follow different raid effects:
  // Wrath of Air moves the bolt, Windfury Totem the swing.
  spell_t* bolt = new spell_t("bolt", p, RESOURCE_NONE, SCHOOL_FIRE);
  attack_t* swing = new attack_t("melee", p, RESOURCE_NONE, SCHOOL_PHYSICAL, TREE_NONE, false);
  attack_t* bite = new attack_t("bite", pet, RESOURCE_NONE, SCHOOL_PHYSICAL, TREE_NONE, false);
  std::function<double()> spell_haste = [&] { return bolt->haste(); };
  std::function<double()> attack_haste = [&] { return swing->haste(); };
  std::function<double()> pet_attack_haste = [&] { return bite->haste(); };
  struct row_t
  {
    const char* write;
    std::function<void(bool)> change;  // true: up, false: back down
    // A reference to one of the readers above and not a copy; those locals live as long as the
    // table does.
    std::function<double()>& read;
    // The difference while the change is up. Haste is a factor on time that starts at 1, so more
    // haste gives a negative delta: Bloodlust makes it 1 / 1.3 - 1, about -0.23. The row on the
    // owner's Arcane Brilliance writes to the owner and reads the pet, 60 x 0.3 x 0.001 = 0.018,
    // so a pet must notice its owner's changes too.
    double delta;
  } rows[] = {
    { "a strength proc",
      [&](bool up) { up ? p->stat_gain(STAT_STRENGTH, 10) : p->stat_loss(STAT_STRENGTH, 10); },
      attack_power, 10 * 2 },
    { "battle shout", [&](bool up) { p->buffs.battle_shout = up ? 548 : 0; }, attack_power, 548 },
    { "a talent's strength multiplier",
      [&](bool up) { p->attribute_multiplier[ATTR_STRENGTH] = up ? 1.5 : 1; }, attack_power,
      100 * 0.5 * 2 },
    { "an agility proc",
      [&](bool up) { up ? p->stat_gain(STAT_AGILITY, 100) : p->stat_loss(STAT_AGILITY, 100); },
      attack_crit, 100 * 0.0001 },
    { "leader of the pack", [&](bool up) { sim.auras.leader_of_the_pack = up; }, attack_crit,
      0.05 },
    { "moonkin aura", [&](bool up) { sim.auras.moonkin_aura = up; }, spell_crit, 0.05 },
    { "blessing of kings", [&](bool up) { p->buffs.blessing_of_kings = up; }, spell_power,
      300 * 0.1 * 0.5 },
    { "arcane brilliance", [&](bool up) { p->buffs.arcane_brilliance = up ? 60 : 0; }, spell_power,
      60 * 0.5 },
    { "the owner's arcane brilliance", [&](bool up) { p->buffs.arcane_brilliance = up ? 60 : 0; },
      pet_spell_crit, 60 * 0.3 * 0.001 },
    { "haste rating, for spells",
      [&](bool up) {
        up ? p->stat_gain(STAT_HASTE_RATING, 100) : p->stat_loss(STAT_HASTE_RATING, 100);
      },
      spell_haste, 1 / (1 + 100 / p->rating.spell_haste) - 1 },
    { "haste rating, for attacks",
      [&](bool up) {
        up ? p->stat_gain(STAT_HASTE_RATING, 100) : p->stat_loss(STAT_HASTE_RATING, 100);
      },
      attack_haste, 1 / (1 + 100 / p->rating.attack_haste) - 1 },
    { "bloodlust", [&](bool up) { p->buffs.bloodlust = up; }, spell_haste, 1 / 1.3 - 1 },
    { "wrath of air", [&](bool up) { p->buffs.wrath_of_air = up; }, spell_haste, 1 / 1.05 - 1 },
    { "swift retribution", [&](bool up) { sim.auras.swift_retribution = up; }, attack_haste,
      1 / 1.03 - 1 },
    { "windfury totem", [&](bool up) { p->buffs.windfury_totem = up ? 0.2 : 0; }, attack_haste,
      1 / 1.2 - 1 },
    { "a mongoose proc", [&](bool up) { p->buffs.mongoose_mh = up; }, attack_haste, 1 / 1.02 - 1 },
    { "the pet's bloodlust", [&](bool up) { pet->buffs.bloodlust = up; }, pet_attack_haste,
      1 / 1.3 - 1 },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.write);
    // This read is needed to have a kept value in place before the change. Without it a composite
    // that missed the write would be worked out fresh and the miss would not show.
    double before = r.read();
    EXPECT_EQ(r.read(), before);
    r.change(true);
    // Read twice on purpose: the first read works the value out again after the write, the second
    // must get the same from what was kept.
    EXPECT_NEAR(r.read(), before + r.delta, eps);
    EXPECT_NEAR(r.read(), before + r.delta, eps);
    // Each row undoes its own change, because the rows share one player and the next one starts
    // from where this one ends.
    r.change(false);
    EXPECT_NEAR(r.read(), before, eps);
  }
}

TEST_F(player_fixture, stat_gain_and_loss_convert_ratings_at_the_level)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  p->init();
  p->reset();
  // One amount, two rates: 32.79 / 3279 = 0.01 for attacks and 32.79 / 2623, about 0.0125, for
  // spells.
  p->stat_gain(STAT_HIT_RATING, 32.79);
  EXPECT_NEAR(p->attack_hit, 0.01, eps);
  EXPECT_NEAR(p->spell_hit, 32.79 / 2623, eps);
  p->stat_gain(STAT_SPELL_POWER, 50);
  EXPECT_EQ(p->spell_power[SCHOOL_MAX], 50);
  p->stat_gain(STAT_SPIRIT, 20);
  EXPECT_EQ(p->attribute[ATTR_SPIRIT], 20);
  p->stat_gain(STAT_ARMOR, 300);
  EXPECT_EQ(p->armor, 300);

  p->stat_loss(STAT_HIT_RATING, 32.79);
  EXPECT_NEAR(p->attack_hit, 0, eps);
  // The rating goes from 0 to -1639.5, half of what 100% takes, so the factor is 1 / (1 - 0.5) =
  // 2. A loss is not stopped at zero, which keeps a gain and its loss exact opposites in any
  // order.
  p->stat_loss(STAT_HASTE_RATING, 3279.0 / 2);  // below zero: slower than unhasted
  EXPECT_NEAR(p->spell_haste, 2.0, eps);
  EXPECT_NEAR(p->attack_haste, 2.0, eps);

  // A gain of mana goes through the resource and is capped by the maximum, so room has to be made
  // first or nothing would arrive.
  p->resource_max[RESOURCE_MANA] = 100;
  p->resource_current[RESOURCE_MANA] = 0;
  p->stat_gain(STAT_MANA, 40);
  EXPECT_EQ(p->resource_current[RESOURCE_MANA], 40);
  p->stat_loss(STAT_MANA, 15);
  EXPECT_EQ(p->resource_current[RESOURCE_MANA], 25);
}

TEST_F(player_fixture, stat_change_of_a_type_without_a_field_ends_the_run)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  // These types have no field a fight could move. Ending the run makes a wrong item or effect
  // visible, where passing over it would quietly change the results.
  for (int stat : { STAT_NONE, STAT_WEAPON_DPS, STAT_WEAPON_SPEED, STAT_ALL })
  {
    captured_t gain = capture_stop([&] { p->stat_gain(stat, 10); });
    EXPECT_EQ(gain.status, 1) << stat;
    EXPECT_EQ(gain.out.rfind("quillbex: Player ann", 0), 0u) << gain.out;
    EXPECT_NE(gain.out.find(util_t::stat_type_string(stat)), std::string::npos) << gain.out;
    captured_t loss = capture_stop([&] { p->stat_loss(stat, 10); });
    EXPECT_EQ(loss.status, 1) << stat;
  }
}

// ---------------------------------------------------------------------------
// Pets, auras and callbacks
// ---------------------------------------------------------------------------

TEST_F(player_fixture, summon_or_dismiss_of_an_unknown_pet_ends_the_run)
{
  test_player_t* ann = new test_player_t(&sim, "Ann");
  new test_pet_t(&sim, ann, "wolf");
  // Both calls take a name and share one lookup and one message, so a pointer to each of the two
  // methods runs the same checks.
  for (auto call : { &player_t::summon_pet, &player_t::dismiss_pet })
  {
    captured_t r = capture_stop([&] { (ann->*call)("Ann_wolf"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "quillbex: Player Ann has no pet named 'Ann_wolf'.\n");
  }
}

TEST_F(player_fixture, summon_and_dismiss_find_the_pet_by_its_own_name)
{
  test_player_t* ann = new test_player_t(&sim, "Ann");
  test_pet_t* wolf = new test_pet_t(&sim, ann, "wolf");
  ann->init();
  wolf->init();
  // A pet goes to sleep on its reset; a player does not. Without this call there would be nothing
  // for summon_pet to wake.
  wolf->reset();
  ASSERT_TRUE(wolf->sleeping);
  ann->summon_pet("wolf");
  EXPECT_FALSE(wolf->sleeping);
  ann->dismiss_pet("wolf");
  EXPECT_TRUE(wolf->sleeping);
}

TEST_F(player_fixture, aura_lines_only_with_log_on_and_awake)
{
  sim.output_file = tmpfile();
  ASSERT_NE(sim.output_file, nullptr);
  test_player_t* p = new test_player_t(&sim, "ann");
  // Each of the two conditions is tried once with the other one met or not yet relevant, so of two
  // gains and two losses exactly one of each may reach the file.
  p->aura_gain("Heroism");  // log off
  sim.log = 1;
  p->sleeping = 1;
  p->aura_loss("Heroism");  // asleep
  p->sleeping = 0;
  p->aura_gain("Heroism");
  p->aura_loss("Heroism");

  // The stream was written and is now read from its start, so buffered text has to be flushed and
  // the position set back before the first fread.
  fflush(sim.output_file);
  rewind(sim.output_file);
  std::string text;
  char buffer[1024];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, sim.output_file)) > 0;)
    text.append(buffer, got);
  EXPECT_EQ(count_of(text, "ann gains Heroism"), 1) << text;
  EXPECT_EQ(count_of(text, "ann loses Heroism"), 1) << text;
}

TEST_F(player_fixture, result_masks_choose_the_lists)
{
  struct row_t
  {
    // Bit r of the mask chooses the list of result r. 480 is 32 + 64 + 128 + 256, bits 5 to 8, the
    // four results that land; 128 is bit 7, the crit alone; -1 has every bit set, and 0 chooses no
    // list.
    int mask;
    std::vector<int> results;
  } rows[] = {
    { -1, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
    { 0, {} },
    { 480, { RESULT_BLOCK, RESULT_GLANCE, RESULT_CRIT, RESULT_HIT } },
    { 128, { RESULT_CRIT } },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    test_player_t* p = new test_player_t(&local, "ann");
    std::vector<int> order;
    auto* attack_cb = new counting_callback_t(p, &order, 1);
    auto* spell_cb = new counting_callback_t(p, &order, 2);
    p->register_attack_result_callback(row.mask, attack_cb);
    p->register_spell_result_callback(row.mask, spell_cb);
    for (int r = 0; r < RESULT_MAX; r++)
    {
      bool listed = std::find(row.results.begin(), row.results.end(), r) != row.results.end();
      EXPECT_EQ(p->attack_result_callbacks[r].size(), listed ? 1u : 0u) << row.mask << " " << r;
      EXPECT_EQ(p->spell_result_callbacks[r].size(), listed ? 1u : 0u) << row.mask << " " << r;
    }
    if (row.results.empty())
    {
      delete attack_cb;  // in no list, so nobody else owns it
      delete spell_cb;
    }
  }
}

TEST_F(player_fixture, resource_callbacks_run_last_registered_first_only_with_an_action)
{
  test_player_t* p = new test_player_t(&sim, "ann");
  std::vector<int> order;
  p->register_resource_gain_callback(RESOURCE_MANA, new counting_callback_t(p, &order, 1));
  p->register_resource_gain_callback(RESOURCE_MANA, new counting_callback_t(p, &order, 2));
  p->register_resource_loss_callback(RESOURCE_MANA, new counting_callback_t(p, &order, 3));
  p->resource_max[RESOURCE_MANA] = 100;

  // Without an action there is nothing to hand to a callback, so none may run, although the mana
  // does move.
  p->resource_gain(RESOURCE_MANA, 10);
  p->resource_loss(RESOURCE_MANA, 5);
  EXPECT_TRUE(order.empty());

  // Built with the constructor that does not enter it into the player's action list, so it can be
  // a local: nothing refers to it once the body is done.
  action_t action(ACTION_OTHER, "probe", p, SCHOOL_NONE);
  p->resource_gain(RESOURCE_MANA, 10, nullptr, &action);
  p->resource_loss(RESOURCE_MANA, 5, &action);
  EXPECT_EQ(order, (std::vector<int> { 2, 1, 3 }));
}

namespace
{
// The action list, the generic actions, Replenishment and the standard raid
// callbacks run on the readiness tests' player, whose lag streams answer
// fixed values (ready_test in test_player.hpp).
using action_list_test = ready_test;
using generic_action_test = ready_test;
using replenishment_test = ready_test;
using raid_callback_test = ready_test;

// A sequence stand-in: counts its restarts.
struct sequence_probe_t : public action_t
{
  // Tells a restart that reached this sequence from one that did not; restart below does nothing
  // else, so no real sequence is needed.
  int restarts = 0;
  sequence_probe_t(player_t* p, const std::string& n)
    : action_t(ACTION_SEQUENCE, n, p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
  {
  }
  void restart() override { restarts++; }
};

std::vector<std::string> names_of(const std::vector<std::pair<std::string, double>>& performed)
{
  // Drops the times, for the checks where the order of the actions is exact but their times are
  // not.
  std::vector<std::string> names;
  for (const auto& p : performed)
    names.push_back(p.first);
  return names;
}
}  // namespace

// ---------------------------------------------------------------------------
// The action list
// ---------------------------------------------------------------------------

TEST_F(action_list_test, the_list_builds_one_action_per_entry_in_order)
{
  // The doubled and the trailing "/" leave empty entries, which are passed over, so five pieces
  // make three actions.
  make_player("wait,sec=2//restore_mana:mana=5/wait:sec=3/");
  std::vector<std::string> names;
  for (action_t* a = player->action_list; a; a = a->next)
    names.push_back(a->name_str);
  EXPECT_EQ(names, (std::vector<std::string> { "wait", "restore_mana", "wait" }));
  for (action_t* a = player->action_list; a; a = a->next)
    EXPECT_EQ(a->type, ACTION_GENERIC);

  // "," and ":" both open the options: the waits took their "sec"
  action_t* first = player->action_list;
  action_t* third = first->next->next;
  // A wait works its length out when it is executed and stores it in trigger_gcd, so executing
  // both is the way to see which "sec" each one read.
  first->execute();
  third->execute();
  EXPECT_DOUBLE_EQ(first->trigger_gcd, 2);
  EXPECT_DOUBLE_EQ(third->trigger_gcd, 3);
}

TEST_F(action_list_test, an_unknown_entry_ends_the_run_naming_the_player_and_the_name)
{
  player = new test_player_t(&sim, "Ann");
  // The entry is cut at the first "," or ":", so the message names the action without its options,
  // and the good entries around it do not save the run.
  player->action_list_str = "wait/fireball_x,rank=3/restore_mana";
  captured_t stop = capture_stop([&] { player->init(); });
  EXPECT_EQ(stop.out, "quillbex: Player Ann has unknown action 'fireball_x'; docs/reference.md "
                      "lists the names each class takes.\n");
  EXPECT_EQ(stop.status, 1);
}

TEST_F(action_list_test, skip_actions_hides_the_first_action_of_each_name)
{
  // The second argument is the skip list. Its one wait hides one action, so the later wait stays;
  // the empty entry and the name that matches nothing are ignored without ending the run.
  make_player("wait/restore_mana/wait", "wait//no_such_action/");
  action_t* first = player->action_list;
  EXPECT_TRUE(first->background);
  EXPECT_FALSE(first->next->background);
  EXPECT_FALSE(first->next->next->background);
  // a hidden action is never chosen, but the list goes on behind it
  EXPECT_EQ(player->execute_action(), first->next);
}

TEST_F(action_list_test, bad_options_of_a_generic_action_end_the_run)
{
  capture_trace();
  player = new test_player_t(&sim, "Ann");
  player->action_list_str = "wait,seconds=2";
  captured_t stop = capture_stop([&] { player->init(); });
  EXPECT_EQ(stop.status, 1);
  // The complaint about the option goes to the simulation's output file and not to the text
  // capture_stop returns, which is why the trace had to be set up first.
  EXPECT_NE(file_text(sim.output_file).find("Unexpected parameter 'seconds'"), std::string::npos);
}

TEST_F(action_list_test, the_list_is_traced_with_debug)
{
  capture_trace();
  // Switched on before init, since the lines looked for are written while the chain builds the
  // action list.
  sim.debug = 1;
  player = new test_player_t(&sim, "Ann");
  player->action_list_str = "wait";
  player->action_list_default = 1;
  player->action_list_skip = "wait";
  player->init();
  std::string trace = file_text(sim.output_file);
  EXPECT_NE(trace.find("Player Ann using default actions\n"), std::string::npos);
  EXPECT_NE(trace.find("Player Ann: action_list_str=wait\n"), std::string::npos);
  EXPECT_NE(trace.find("Player Ann: action_list_skip=wait\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Generic actions
// ---------------------------------------------------------------------------

TEST_F(generic_action_test, restore_mana_fills_up_to_the_maximum)
{
  struct row_t
  {
    const char* options;
    double missing;
    // No amount, or an amount of 0, means all that is missing; otherwise the smaller of the amount
    // and what is missing, so 500 of 300 restores 300. A negative amount restores nothing and
    // takes nothing.
    double restored;
  };
  const row_t rows[] = {
    { "", 300, 300 },         { "mana=0", 300, 300 }, { "mana=500", 300, 300 },
    { "mana=200", 300, 200 }, { "", 0, 0 },           { "mana=-5", 300, 0 },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new caster_t(&local, "Cas");
    p->init();
    p->reset();
    action_t* a = p->create_action("restore_mana", row.options);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->trigger_gcd, 0);
    double full = p->resource_max[RESOURCE_MANA];
    p->resource_current[RESOURCE_MANA] = full - row.missing;
    a->execute();
    EXPECT_DOUBLE_EQ(p->resource_current[RESOURCE_MANA], full - row.missing + row.restored)
      << row.options;
    EXPECT_DOUBLE_EQ(p->gains.restore_mana->actual, row.restored) << row.options;
    // The action is left out of the statistics, so it does not show up as something the player
    // cast.
    EXPECT_EQ(a->stats->num_executes, 0) << row.options;
  }
}

TEST_F(generic_action_test, wait_holds_until_the_first_cooldown_or_effect_runs_out)
{
  struct row_t
  {
    const char* what;
    const char* options;
    // The wait is the smallest of "sec", what is left of a cooldown, and what is left of an effect
    // less the cast time of its action. With 2.0 s left and a 1.5 s cast it is 0.5, so that the
    // recast lands as the effect ends. 1.0 s left gives -0.5, and then no waiting time is booked.
    double cooldown_left, duration_left, execute_time;
    bool background;
    double wait, waited;
  };
  const row_t rows[] = {
    { "nothing running", "sec=0.5", 0, 0, 0, false, 0.5, 0.5 },
    { "default sec", "", 0, 0, 0, false, 1.0, 1.0 },
    { "cooldown ends first", "", 0.3, 0, 0, false, 0.3, 0.3 },
    { "effect runs out before the cast ends", "", 0, 2.0, 1.5, false, 0.5, 0.5 },
    { "background actions do not count", "", 0.3, 0, 0, true, 1.0, 1.0 },
    // the recast is already due: the next wait holds for no time and none is booked
    { "late recast", "", 0, 1.0, 1.5, false, -0.5, 0 },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new test_player_t(&local, "Ann");
    p->init();
    action_t* wait = p->create_action("wait", row.options);
    probe_t* other = new probe_t(p, "other");
    // Moved away from zero so that a ready time of 0 lies in the past and means that nothing is
    // running.
    local.current_time = 20;
    other->cooldown_ready = row.cooldown_left ? 20 + row.cooldown_left : 0;
    other->duration_ready = row.duration_left ? 20 + row.duration_left : 0;
    other->base_execute_time = row.execute_time;
    other->background = row.background;
    EXPECT_EQ(wait->trigger_gcd, 0) << row.what;

    wait->execute();

    // The length just computed is for the next time: trigger_gcd was 0 before the call, so this
    // execution held the player for no time.
    EXPECT_NEAR(wait->trigger_gcd, row.wait, 1e-12) << row.what;
    EXPECT_NEAR(p->total_waiting, row.waited, 1e-12) << row.what;
    // a new fight's first wait holds the player for no time again
    wait->reset();
    EXPECT_EQ(wait->trigger_gcd, 0) << row.what;
  }
}

TEST_F(generic_action_test, the_wait_computed_is_the_global_cooldown_of_the_next_wait)
{
  make_player("wait,sec=0.5");
  action_t* wait = player->action_list;
  player->reset();
  player->schedule_ready(0, false);
  // Short enough to see the first wait alone. Its global cooldown was 0, so the player is bound by
  // the queue lag of 0.2 s and has not looked again yet.
  run_for(0.01);
  // the first wait held for no time: the next look came after the queue lag
  EXPECT_EQ(queue.asked.size(), 1u);
  run_for(0.3);
  // chosen again at 0.0000011 + 0.2, holding the global cooldown for 0.5 s
  EXPECT_NEAR(player->gcd_ready, 0.0000011 + 0.2 + 0.5, 1e-9);
  // The run ends at about 0.31 s, after the second choice at 0.2 and before the cooldown ends at
  // 0.7, so these figures belong to the second wait.
  EXPECT_DOUBLE_EQ(wait->trigger_gcd, 0.5);
}

TEST_F(generic_action_test, restart_sequence_restarts_the_named_or_every_sequence)
{
  struct row_t
  {
    const char* options;
    int opener, filler;
  };
  const row_t rows[] = { { "name=opener", 1, 0 }, { "", 1, 1 }, { "name=filler", 0, 1 } };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new test_player_t(&local, "Ann");
    p->init();
    // the restart may stand before the sequences it names
    action_t* restart = p->create_action("restart_sequence", row.options);
    ASSERT_NE(restart, nullptr);
    sequence_probe_t* opener = new sequence_probe_t(p, "opener");
    sequence_probe_t* filler = new sequence_probe_t(p, "filler");
    // Shares its name with a sequence but has another type, so a search by name alone would pick
    // up an action that cannot be restarted.
    new probe_t(p, "opener");  // same name, not a sequence
    // The name is looked up on reset, when the whole list exists. That is what lets the restart be
    // created before the sequences, as here.
    p->reset();
    restart->execute();
    EXPECT_EQ(opener->restarts, row.opener) << row.options;
    EXPECT_EQ(filler->restarts, row.filler) << row.options;
    EXPECT_EQ(restart->trigger_gcd, 0);
  }
}

TEST_F(generic_action_test, restart_sequence_of_a_sequence_the_player_lacks_ends_the_run)
{
  make_player();
  action_t* restart = player->create_action("restart_sequence", "name=opener");
  // Its name merely begins with the one asked for, so the whole name must match. The failure comes
  // from reset and not from creating the action.
  new sequence_probe_t(player, "openers");
  captured_t stop = capture_stop([&] { restart->reset(); });
  EXPECT_EQ(stop.out, "quillbex: Player Ann has 'restart_sequence' action for sequence 'opener', "
                      "which it does not have.\n");
  EXPECT_EQ(stop.status, 1);
}

TEST_F(generic_action_test, cycle_runs_the_actions_after_it_as_a_rotation)
{
  // The three lag streams answer zero, so an action follows the one before it as soon as the
  // global cooldown allows and the times can be compared exactly.
  queue.answer = gcd.answer = channel.answer = 0;
  make_player("cycle");
  std::vector<std::pair<std::string, double>> performed;
  probe_t* a = new probe_t(player, "a");
  probe_t* b = new probe_t(player, "b");
  probe_t* c = new probe_t(player, "c");
  for (probe_t* p : { a, b, c })
    p->performed = &performed;
  // This is where cycle collects the actions behind it and marks them as background, which keeps
  // the player's own walk through the list from choosing them. The probes have to be in the list
  // by now.
  player->reset();
  for (probe_t* p : { a, b, c })
    EXPECT_TRUE(p->background);
  // b's turn comes before it is ready: nothing runs until it is
  b->cooldown = 1;
  player->schedule_ready(0, false);
  // Long enough for a alone, whose global cooldown runs to 1 s. b is then held back until 4.5
  // before its turn comes.
  run_for(0.5);
  b->cooldown_ready = 4.5;
  run_for(6.2);

  ASSERT_EQ(names_of(performed), (std::vector<std::string> { "a", "b", "c", "a" }));
  EXPECT_NEAR(performed[0].second, 0, 1e-5);
  // The player finds nothing ready from about 1 s on and looks again in steps of 0.1 s, so b may
  // start up to one step after 4.5. c is not pulled forward meanwhile, because the rotation keeps
  // its order.
  EXPECT_NEAR(performed[1].second, 4.5, 0.11);  // the player looked every 0.1 s
  EXPECT_NEAR(performed[2].second, performed[1].second + 1, 1e-5);
  EXPECT_GT(player->total_waiting, 3.3);
  // the rotation's action held the global cooldown and was charged the time after it
  EXPECT_GT(b->stats->total_execute_time, 0.9);
  EXPECT_TRUE(b->background);

  // the next fight goes on with the rotation where this one stopped
  sim.flush_events();
  // The events still due are dropped first; then the clock goes back and the reset clears the
  // cooldowns, as at the start of another fight.
  sim.current_time = 0;
  performed.clear();
  player->reset();
  player->schedule_ready(0, false);
  run_for(0.5);
  // The last action was a, so b is next. The rotation's place survives the reset, unlike the rest
  // of the fight's state.
  EXPECT_EQ(names_of(performed), (std::vector<std::string> { "b" }));
}

TEST_F(generic_action_test, cycle_leaves_actions_run_by_others_out_of_the_rotation)
{
  queue.answer = gcd.answer = channel.answer = 0;
  make_player("cycle");
  std::vector<std::pair<std::string, double>> performed;
  probe_t* a = new probe_t(player, "a");
  probe_t* discharge = new probe_t(player, "discharge");  // as an item's spell is
  probe_t* b = new probe_t(player, "b");
  // Marked before the reset, because cycle tells the actions that others run by this flag at the
  // moment it collects its rotation.
  discharge->background = true;
  for (probe_t* p : { a, discharge, b })
    p->performed = &performed;
  player->reset();
  player->schedule_ready(0, false);
  run_for(2.5);
  // At 0, 1 and 2 seconds; discharge takes no turn and leaves no gap.
  EXPECT_EQ(names_of(performed), (std::vector<std::string> { "a", "b", "a" }));
}

TEST_F(generic_action_test, cycle_ignores_its_options_and_needs_an_action_after_it)
{
  struct row_t
  {
    const char* actions;
    bool hidden_follower;
  };
  // The first row would fail on an unexpected option if cycle read its options; it gets as far as
  // the missing follower instead. In the second row there is a follower, but one run by others,
  // which does not count.
  for (const row_t& row : { row_t { "cycle,sec=3", false }, row_t { "cycle", true } })
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new test_player_t(&local, "Ann");
    p->action_list_str = row.actions;
    p->init();
    if (row.hidden_follower)
      (new probe_t(p, "discharge"))->background = true;
    captured_t stop = capture_stop([&] { p->reset(); });
    EXPECT_EQ(stop.out, "quillbex: player Ann has no actions after 'cycle'\n") << row.actions;
    EXPECT_EQ(stop.status, 1);
  }
}

TEST_F(generic_action_test, cycle_is_not_ready_while_its_next_action_is_not)
{
  make_player("cycle");
  probe_t* a = new probe_t(player, "a");
  probe_t* b = new probe_t(player, "b");
  player->reset();
  action_t* cycle = player->action_list;
  a->answer = false;
  // cycle is ready exactly when the action whose turn it is is ready; it does not look past a to
  // b.
  EXPECT_FALSE(cycle->ready());
  EXPECT_EQ(player->execute_action(), nullptr);  // b is never taken on its own
  a->answer = true;
  EXPECT_EQ(player->execute_action(), cycle);
  // The list answers with cycle, but the player records the action that really runs. Code that
  // follows the cast through these two pointers therefore sees a and not the wrapper.
  EXPECT_EQ(player->last_foreground_action, a);
  EXPECT_EQ(player->executing, a);
  (void)b;
}

// ---------------------------------------------------------------------------
// use_item
// ---------------------------------------------------------------------------

namespace
{
// Equips an item of that name in the slot, with a use effect.
item_t& equip(player_t* p, int slot, const std::string& item_name, int stat, int school,
              double amount, double duration, double cooldown)
{
  // Writes straight into the slot in place of parsing an item option. It has to happen before
  // create_action, which finds the item by this name and checks its use effect at once.
  item_t& item = p->items[slot];
  item.encoded_name_str = item_name;
  item.use.stat = stat;
  item.use.school = school;
  item.use.amount = amount;
  item.use.duration = duration;
  item.use.cooldown = cooldown;
  return item;
}
}  // namespace

TEST_F(generic_action_test, use_item_refusals)
{
  struct row_t
  {
    const char* options;
    int stat, school;
    double cooldown;
    // The rows follow the checks one after the other: a name, an equipped item of that name, a
    // statistic or a school to use, a cooldown, and a statistic that can change. The last would
    // otherwise end the run in stat_gain in the middle of a fight, so it is refused when the
    // action is created.
    const char* message;
  };
  const row_t rows[] = {
    { "", STAT_SPELL_POWER, SCHOOL_NONE, 60,
      "quillbex: Player Ann has 'use_item' action with no 'name=' option.\n" },
    { "name=other_trinket", STAT_SPELL_POWER, SCHOOL_NONE, 60,
      "quillbex: Player Ann attempting 'use_item' action with item 'other_trinket' which is not "
      "currently equipped.\n" },
    { "name=trinket_a", STAT_NONE, SCHOOL_NONE, 60,
      "quillbex: Player Ann attempting 'use_item' action with item 'trinket_a' which has no "
      "'use=' encoding.\n" },
    { "name=trinket_a", STAT_SPELL_POWER, SCHOOL_NONE, 0,
      "quillbex: Player Ann attempting 'use_item' action with item 'trinket_a' whose 'use=' "
      "effect has no cooldown.\n" },
    { "name=trinket_a", STAT_NONE, SCHOOL_FIRE, 0,
      "quillbex: Player Ann attempting 'use_item' action with item 'trinket_a' whose 'use=' "
      "effect has no cooldown.\n" },
    { "name=trinket_a", STAT_WEAPON_DPS, SCHOOL_NONE, 60,
      "quillbex: Player Ann attempting 'use_item' action with item 'trinket_a' whose 'use=' "
      "effect names statistic 'weapon_dps', which a fight cannot change.\n" },
  };
  for (const row_t& row : rows)
  {
    sim_t local;
    local.rng = rng_t::create(&local, "global", RNG_KIND_SFMT);
    local.target->init();
    player_t* p = new test_player_t(&local, "Ann");
    p->init();
    equip(p, SLOT_TRINKET_1, "trinket_a", row.stat, row.school, 100, 20, row.cooldown);
    captured_t stop = capture_stop([&] { p->create_action("use_item", row.options); });
    EXPECT_EQ(stop.out, row.message);
    EXPECT_EQ(stop.status, 1);
  }
}

TEST_F(generic_action_test, use_item_gains_the_statistic_for_the_duration)
{
  make_player();
  player->reset();
  equip(player, SLOT_TRINKET_1, "trinket_a", STAT_SPELL_POWER, SCHOOL_NONE, 100, 20, 120);
  equip(player, SLOT_TRINKET_2, "trinket_b", STAT_HASTE_RATING, SCHOOL_NONE, 50, 10, 60);
  action_t* use_a = player->create_action("use_item", "name=trinket_a");
  action_t* use_b = player->create_action("use_item", "name=trinket_b");
  ASSERT_NE(use_a, nullptr);
  EXPECT_EQ(use_a->trigger_gcd, 0);
  EXPECT_EQ(use_a->cooldown, 120);
  capture_trace();
  sim.log = 1;
  sim.current_time = 5;

  use_a->execute();

  EXPECT_EQ(player->get_proc("trinket_a")->count, 1);
  EXPECT_DOUBLE_EQ(player->spell_power[SCHOOL_MAX], 100);
  // one cooldown group: the other item waits at least this one's cooldown
  EXPECT_DOUBLE_EQ(use_a->cooldown_ready, 125);
  // Its own cooldown is 60 s, which would make it ready at 65. Sharing the group it has to wait
  // for 5 + 120 = 125, as the item used does.
  EXPECT_DOUBLE_EQ(use_b->cooldown_ready, 125);
  EXPECT_FALSE(use_b->ready());

  // Used at 5 for 20 s, the effect ends at 25. The two runs stop at 24.9 and 25.1, one on each
  // side of it.
  run_for(19.9);
  EXPECT_DOUBLE_EQ(player->spell_power[SCHOOL_MAX], 100);
  run_for(0.2);
  EXPECT_DOUBLE_EQ(player->spell_power[SCHOOL_MAX], 0);
  std::string trace = file_text(sim.output_file);
  EXPECT_NE(trace.find("Ann performs use_item\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Ann gains trinket_a\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Ann loses trinket_a\n"), std::string::npos) << trace;
}

TEST_F(generic_action_test, use_item_of_a_school_fires_its_discharge_spell)
{
  make_player();
  player->reset();
  equip(player, SLOT_TRINKET_1, "pendulum", STAT_NONE, SCHOOL_FIRE, 500, 0, 45);
  action_t* use = player->create_action("use_item", "name=pendulum");
  // Creating the use action also creates this spell, under the item's name. It is background so
  // that only the use fires it and the player's list never picks it.
  action_t* discharge = player->find_action("pendulum");
  ASSERT_NE(discharge, nullptr);
  EXPECT_EQ(discharge->type, ACTION_SPELL);
  EXPECT_EQ(discharge->school, SCHOOL_FIRE);
  EXPECT_TRUE(discharge->background);
  EXPECT_TRUE(discharge->may_crit);
  // Equal minimum and maximum, together with a spell power multiplier of 0, make the base damage
  // exactly the item's 500, whatever the wearer's spell power is.
  EXPECT_EQ(discharge->base_dd_min, 500);
  EXPECT_EQ(discharge->base_dd_max, 500);
  EXPECT_EQ(discharge->base_spell_power_multiplier, 0);
  EXPECT_EQ(discharge->trigger_gcd, 0);

  use->execute();

  EXPECT_EQ(discharge->stats->num_executes, 1);
  EXPECT_EQ(player->get_proc("pendulum")->count, 1);
  EXPECT_DOUBLE_EQ(use->cooldown_ready, 45);
}

// ---------------------------------------------------------------------------
// Replenishment
// ---------------------------------------------------------------------------

TEST_F(replenishment_test, replenishment_changes_nothing_while_the_raid_provides_it)
{
  player_t* provider = new caster_t(&sim, "Pro");
  provider->init();
  provider->reset();
  // The raid switch is on by default and already pays through regen. A trigger that added to it
  // would feed the raid twice, so it must leave no buff and post no event.
  provider->trigger_replenishment();
  EXPECT_EQ(provider->buffs.replenishment, 0);
  EXPECT_EQ(provider->expirations.replenishment, nullptr);
  EXPECT_EQ(sim.events_remaining, 0);
}

TEST_F(replenishment_test, raid_wide_replenishment_counts_providers)
{
  sim.replenishment = 0;
  player_t* first = new caster_t(&sim, "One");
  player_t* second = new caster_t(&sim, "Two");
  player_t* rogue = new test_player_t(&sim, "Three", ROGUE);
  for (player_t* p : { first, second, rogue })
  {
    p->init();
    p->reset();
  }
  capture_trace();
  sim.log = 1;

  first->trigger_replenishment();
  // The two providers are kept 5 s apart so that their effects end at different times, 15 and 20,
  // and the count can be seen to go down by one.
  run_for(5);
  second->trigger_replenishment();
  for (player_t* p : { first, second, rogue })
    EXPECT_EQ(p->buffs.replenishment, 2) << p->name();

  run_for(10.5);  // the first provider's ends at 15
  for (player_t* p : { first, second, rogue })
    EXPECT_EQ(p->buffs.replenishment, 1) << p->name();
  EXPECT_EQ(first->expirations.replenishment, nullptr);
  std::string trace = file_text(sim.output_file);
  // Three lines for two triggers: a player gains the effect when the count leaves 0, not again
  // when it goes from 1 to 2. It is lost likewise at 0, so going from 2 to 1 is not traced.
  EXPECT_EQ(count_of(trace, "gains Replenishment"), 3);
  EXPECT_EQ(count_of(trace, "loses Replenishment"), 0);

  // a repeat trigger while pending only moves the end
  event_t* pending = second->expirations.replenishment;
  second->trigger_replenishment();
  // The same event stays in the slot and carries the later end, so the count does not rise. At
  // 15.5 that end is 30.5, and the run below stops just behind it.
  EXPECT_EQ(second->expirations.replenishment, pending);
  EXPECT_DOUBLE_EQ(pending->reschedule_time, sim.current_time + 15);
  EXPECT_EQ(first->buffs.replenishment, 1);
  run_for(15.1);
  EXPECT_EQ(first->buffs.replenishment, 0);
  EXPECT_EQ(count_of(file_text(sim.output_file), "loses Replenishment"), 3);
}

TEST_F(replenishment_test, targeted_replenishment_feeds_the_lowest_mana)
{
  sim.replenishment = 0;
  sim.replenishment_targets = 1;
  player_t* provider = new caster_t(&sim, "Pro");
  player_t* a = new caster_t(&sim, "A");
  player_t* b = new caster_t(&sim, "B");
  player_t* guardian = new caster_t(&sim, "G", PLAYER_GUARDIAN);
  player_t* rogue = new test_player_t(&sim, "R", ROGUE);
  for (player_t* p : { provider, a, b, guardian, rogue })
  {
    p->init();
    p->reset();
  }
  provider->resource_current[RESOURCE_MANA] = 1000;
  a->resource_current[RESOURCE_MANA] = 500;
  b->resource_current[RESOURCE_MANA] = 500;
  // The lowest mana of all, and still not a choice: guardians are left out of the candidates, as
  // is the player without mana.
  guardian->resource_current[RESOURCE_MANA] = 1;

  provider->trigger_replenishment();

  EXPECT_EQ(sim.replenishment_candidates, (std::vector<player_t*> { provider, a, b }));
  // a and b are level at 500, and the later of the two is taken.
  EXPECT_EQ(provider->replenishment_targets, (std::vector<player_t*> { b }));
  EXPECT_EQ(b->buffs.replenishment, 1);
  EXPECT_EQ(a->buffs.replenishment, 0);

  run_for(1.05);
  // b has no intellect, so its maximum is 720 and a tick is 1.8 mana. 1.05 s leaves room for
  // exactly one tick, and it goes to b alone.
  double tick = b->resource_max[RESOURCE_MANA] * 0.0025;
  EXPECT_DOUBLE_EQ(b->resource_current[RESOURCE_MANA], 500 + tick);
  EXPECT_DOUBLE_EQ(b->gains.replenishment->actual, tick);

  // a fresh choice moves it to the new lowest and takes it from the old one
  a->resource_current[RESOURCE_MANA] = 100;
  // A provider's second trigger chooses again while the first is still running. The buff has to be
  // taken off the old recipient, or it would seem to be fed by a provider who has moved on.
  provider->trigger_replenishment();
  EXPECT_EQ(provider->replenishment_targets, (std::vector<player_t*> { a }));
  EXPECT_EQ(a->buffs.replenishment, 1);
  EXPECT_EQ(b->buffs.replenishment, 0);
}

TEST_F(replenishment_test, targeted_replenishment_with_fewer_candidates_than_targets)
{
  sim.replenishment = 0;
  // More places than the raid can fill: of the three players one is asleep, so both others are fed
  // and the size of the target list is 2 and not 5.
  sim.replenishment_targets = 5;
  player_t* provider = new caster_t(&sim, "Pro");
  player_t* a = new caster_t(&sim, "A");
  player_t* asleep = new caster_t(&sim, "Zz");
  for (player_t* p : { provider, a, asleep })
  {
    p->init();
    p->reset();
  }
  asleep->sleeping = 1;
  a->resource_current[RESOURCE_MANA] = 0;

  provider->trigger_replenishment();
  EXPECT_EQ(provider->replenishment_targets.size(), 2u);
  EXPECT_EQ(asleep->buffs.replenishment, 0);

  // all fed: no new choice, the 15 ticks start over
  run_for(10.05);
  provider->trigger_replenishment();
  // With no better choice to make the targets stay, and only the count of ticks begins again: 10
  // had been paid, 15 more follow, 25 in all. At 1.8 mana each that is 45.
  EXPECT_EQ(provider->replenishment_targets.size(), 2u);
  run_for(30);
  double tick = a->resource_max[RESOURCE_MANA] * 0.0025;
  EXPECT_NEAR(a->gains.replenishment->actual, 25 * tick, 1e-9);
  // after the last tick the recipients keep the buff, and get no more mana
  EXPECT_EQ(a->buffs.replenishment, 1);
  EXPECT_EQ(provider->expirations.replenishment, nullptr);
}

// ---------------------------------------------------------------------------
// Standard raid callbacks
// ---------------------------------------------------------------------------

namespace
{
// Compares pointers, not kinds of callback, so it tells whether the very same object is in a list.
bool holds(const std::vector<action_callback_t*>& list, action_callback_t* cb)
{
  for (action_callback_t* c : list)
    if (c == cb)
      return true;
  return false;
}
}  // namespace

TEST_F(raid_callback_test, mana_users_register_judgement_of_wisdom_on_landed_results)
{
  player_t* caster = new caster_t(&sim, "Cas");
  player_t* rogue = new test_player_t(&sim, "Rog", ROGUE);
  for (player_t* p : { caster, rogue })
  {
    p->init();
    p->register_callbacks();
  }
  ASSERT_FALSE(caster->attack_result_callbacks[RESULT_HIT].empty());
  // Picked by position: Judgement of Wisdom is the first entry and Focus Magic the last. A change
  // in the order in which register_callbacks works would break these two lines first.
  action_callback_t* jow = caster->attack_result_callbacks[RESULT_HIT].front();
  ASSERT_FALSE(caster->spell_result_callbacks[RESULT_CRIT].empty());
  action_callback_t* fm = caster->spell_result_callbacks[RESULT_CRIT].back();
  EXPECT_NE(jow, fm);
  for (int r = 0; r < RESULT_MAX; r++)
  {
    // The four results that land, the same set as mask 480 in the test of the masks; a miss or any
    // other avoided result must not restore mana.
    bool landed = r == RESULT_BLOCK || r == RESULT_GLANCE || r == RESULT_CRIT || r == RESULT_HIT;
    EXPECT_EQ(holds(caster->attack_result_callbacks[r], jow), landed) << r;
    EXPECT_EQ(holds(caster->spell_result_callbacks[r], jow), landed) << r;
    EXPECT_EQ(holds(caster->spell_result_callbacks[r], fm), r == RESULT_CRIT) << r;
    EXPECT_FALSE(holds(caster->attack_result_callbacks[r], fm)) << r;
  }
  // no Judgement of Wisdom for a player without mana; Focus Magic for anyone
  for (int r = 0; r < RESULT_MAX; r++)
    EXPECT_EQ(rogue->attack_result_callbacks[r].size(), 0u) << r;
  EXPECT_EQ(rogue->spell_result_callbacks[RESULT_CRIT].size(), 1u);
}

TEST(raid_callbacks, judgement_of_wisdom_procs_fifteen_times_a_minute)
{
  struct row_t
  {
    const char* what;
    bool weapon, channeled;
    double execute_time, tick_time;
    // Fifteen a minute times the length of one action: 1.5 s for an instant spell, the cast time,
    // one tick of a channel, or the swing of the weapon used. So a 2.5 s cast has 0.625 and a 1 s
    // tick 0.25, and slow and fast actions restore the same over time.
    double chance;
  };
  const row_t rows[] = {
    { "instant spell", false, false, 0, 0, 15 * 1.5 / 60 },
    { "cast", false, false, 2.5, 0, 15 * 2.5 / 60 },
    { "channel", false, true, 0, 1.0, 15 * 1.0 / 60 },
    { "weapon swing", true, false, 0, 0, 15 * 2.6 / 60 },
  };
  for (const row_t& row : rows)
  {
    result_fixture_t f;  // its global stream is scripted
    f.sim.target->debuffs.judgement_of_wisdom = 1;
    caster_t* c = new caster_t(&f.sim, "Cas");
    // Set by hand because the chain is not run here, which keeps the base mana and the swing time
    // at the values written below.
    c->initialized = 1;
    c->resource_base[RESOURCE_MANA] = 3000;
    c->resource_max[RESOURCE_MANA] = 10000;
    c->main_hand_weapon.swing_time = 2.6;
    c->register_callbacks();
    action_callback_t* jow = c->spell_result_callbacks[RESULT_HIT].front();
    action_t* a =
      new action_t(ACTION_OTHER, "probe", c, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false);
    a->weapon = row.weapon ? &c->main_hand_weapon : nullptr;
    a->channeled = row.channeled;
    a->base_execute_time = row.execute_time;
    a->base_tick_time = row.tick_time;

    // The first roll fails and the second succeeds whatever the chance. One 60 mana, 2% of the
    // 3000 base and not of the 10000 maximum, shows that the failed roll gave nothing.
    f.global->script({ 0.99, 0.0 });
    jow->trigger(a);  // 0.99 is above every chance
    jow->trigger(a);
    ASSERT_EQ(f.global->chances.size(), 2u) << row.what;
    EXPECT_NEAR(f.global->chances[0], row.chance, 1e-12) << row.what;
    // 2% of base mana, once
    EXPECT_DOUBLE_EQ(c->resource_current[RESOURCE_MANA], 60) << row.what;
    EXPECT_EQ(c->get_proc("judgement_of_wisdom")->count, 1) << row.what;
    EXPECT_DOUBLE_EQ(c->get_gain("judgement_of_wisdom")->actual, 60) << row.what;

    // without the debuff on the target nothing is rolled
    f.sim.target->debuffs.judgement_of_wisdom = 0;
    // The debuff is checked before the roll. Rolling anyway would use up a number of the shared
    // stream and shift every later result that draws on it.
    jow->trigger(a);
    EXPECT_EQ(f.global->chances.size(), 2u) << row.what;
  }
}

TEST_F(raid_callback_test, focus_magic_feedback_lasts_ten_seconds_from_the_last_crit)
{
  player_t* mage = new caster_t(&sim, "Mag");
  player_t* friend_ = new caster_t(&sim, "Fri");
  for (player_t* p : { mage, friend_ })
  {
    p->init();
    p->reset();
    p->register_callbacks();
  }
  // The callback sits with the friend, whose crits count, while the feedback goes to the mage who
  // cast Focus Magic on them.
  action_callback_t* fm = friend_->spell_result_callbacks[RESULT_CRIT].back();
  action_t* spell = new probe_t(friend_, "spell");

  fm->trigger(spell);  // no Focus Magic on the friend: nothing
  EXPECT_EQ(mage->buffs.focus_magic_feedback, 0);
  EXPECT_EQ(sim.events_remaining, 0);

  friend_->buffs.focus_magic = mage;
  fm->trigger(spell);
  EXPECT_EQ(mage->buffs.focus_magic_feedback, 1);
  ASSERT_NE(mage->expirations.focus_magic_feedback, nullptr);
  // The slot is the mage's, but the event belongs to the friend whose crit posted it. Whatever
  // removes a player's events has to reckon with that.
  EXPECT_EQ(mage->expirations.focus_magic_feedback->player, friend_);
  EXPECT_STREQ(mage->expirations.focus_magic_feedback->name, "Focus Magic Feedback Expiration");

  run_for(4);
  fm->trigger(spell);
  // The second crit at 4 moves the end from 10 to 14. This run stops at 13.9 with the feedback
  // still up, the next one at 14.1 with it gone.
  run_for(9.9);
  EXPECT_EQ(mage->buffs.focus_magic_feedback, 1);
  run_for(0.2);
  EXPECT_EQ(mage->buffs.focus_magic_feedback, 0);
  EXPECT_EQ(mage->expirations.focus_magic_feedback, nullptr);
}

// ---------------------------------------------------------------------------
// Through the real binary
// ---------------------------------------------------------------------------

TEST(player_e2e, profession_without_skill_ends_the_run)
{
  e2e_t h;
  // The same refusal as in the test of malformed professions, now from the option on the command
  // line to the exit status of the process.
  run_result_t r = h.run({ "mage=Ann", "professions=mining", "iterations=1" });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Invalid profession encoding: mining\n"), std::string::npos) << r.out;
}

TEST(player_e2e, a_level_outside_1_to_80_ends_the_run)
{
  // The values just outside either end, and a negative one. The option is refused here with its
  // own message, before the chain's check of the level gets to see it.
  for (const char* level : { "-1", "0", "81" })
  {
    e2e_t h;
    run_result_t r = h.run({ "mage=Ann", std::string("level=") + level, "iterations=1" });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
      r.out.find(std::string("quillbex: Option 'level' must be 1 to 80, not '") + level + "'.\n"),
      std::string::npos)
      << r.out;
  }
}
