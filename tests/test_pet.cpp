// Pets: construction and naming, the owner shares of stamina and intellect,
// the level taken again after the chain, reset, summon and dismiss.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

namespace
{
// Counts the events of the player still due to run (not canceled).
int live_events_of(const sim_t& sim, const player_t* p)
{
  int count = 0;
  for (const event_t* e : sim.pending_events())
    if (e->player == p && !e->canceled)
      count++;
  return count;
}

// An event of the player that does nothing.
struct idle_event_t : public event_t
{
  idle_event_t(sim_t* sim, player_t* p, double delay) : event_t(sim, p, "Idle")
  {
    sim->add_event(this, delay);
  }
};

// An action that counts how often it is canceled.
struct probe_action_t : public action_t
{
  int cancels = 0;
  explicit probe_action_t(player_t* p) : action_t(ACTION_OTHER, "probe", p, SCHOOL_NONE)
  {
    // built detached, so it joins the list here
    action_t** last = &p->action_list;
    while (*last)
      last = &(*last)->next;
    *last = this;
  }
  void cancel() override { cancels++; }
};

struct pet_test : public ::testing::Test
{
  sim_t sim;
  test_player_t* owner = nullptr;
  void SetUp() override
  {
    sim.size_wheel();
    // the two streams sim_t::init makes, which the initialisation chain asks for
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    sim.deterministic_rng = rng_t::create(&sim, "global_deterministic", RNG_KIND_SFMT);
    owner = new test_player_t(&sim, "Ann");
  }
};
}  // namespace

TEST_F(pet_test, pet_is_named_after_owner_and_takes_owner_defaults)
{
  owner->level = 70;
  owner->party = 2;
  pet_t* pet = new pet_t(&sim, owner, "water_elemental");
  pet_t* guardian = new pet_t(&sim, owner, "mirror_image", true);

  EXPECT_STREQ(pet->name(), "Ann_water_elemental");
  EXPECT_EQ(pet->name_str, "water_elemental");
  EXPECT_EQ(pet->type, PLAYER_PET);
  EXPECT_EQ(guardian->type, PLAYER_GUARDIAN);
  EXPECT_TRUE(guardian->is_pet());
  EXPECT_EQ(pet->owner, owner);
  EXPECT_EQ(pet->level, 70);
  EXPECT_EQ(pet->party, 2);
  EXPECT_DOUBLE_EQ(pet->base_spell_crit, 0.05);
  EXPECT_DOUBLE_EQ(pet->base_attack_crit, 0.05);
  EXPECT_DOUBLE_EQ(pet->stamina_per_owner, 0.75);
  EXPECT_DOUBLE_EQ(pet->intellect_per_owner, 0.3);
  EXPECT_EQ(pet->quiet, 1);
  EXPECT_TRUE(pet->items.empty());

  // in the simulation's list right after whatever was built before it
  EXPECT_EQ(owner->next, pet);
  EXPECT_EQ(pet->next, guardian);
  EXPECT_EQ(pet->index, 2);
  EXPECT_EQ(guardian->index, 3);
}

TEST_F(pet_test, pets_are_found_by_their_own_names_latest_first)
{
  pet_t* first = new pet_t(&sim, owner, "mirror_image", true);
  pet_t* second = new pet_t(&sim, owner, "water_elemental");

  EXPECT_EQ(owner->pet_list, second);
  EXPECT_EQ(second->next_pet, first);
  EXPECT_EQ(first->next_pet, nullptr);
  EXPECT_EQ(owner->find_pet("water_elemental"), second);
  EXPECT_EQ(owner->find_pet("mirror_image"), first);
  EXPECT_EQ(owner->find_pet("Ann_water_elemental"), nullptr);
}

TEST_F(pet_test, id_is_built_from_index_and_own_name_unless_set)
{
  pet_t* pet = new pet_t(&sim, owner, "water_elemental");
  EXPECT_STREQ(pet->id(), "0xF140601FC5000002,\"water_elemental\",0x1111");

  pet_t* named = new pet_t(&sim, owner, "imp");
  named->id_str = "custom";
  EXPECT_STREQ(named->id(), "custom");
}

TEST_F(pet_test, init_takes_the_owner_level_again_after_the_chain)
{
  pet_t* pet = new pet_t(&sim, owner, "water_elemental");
  owner->level = 70;  // the owner's "level" option comes after the pet was built
  pet->init();

  EXPECT_EQ(pet->level, 70);
  // the chain converted ratings at the level the pet had then
  rating_t at_80;
  at_80.init(80);
  EXPECT_DOUBLE_EQ(pet->rating.spell_hit, at_80.spell_hit);
}

TEST_F(pet_test, stamina_and_intellect_add_the_owner_shares)
{
  struct case_t
  {
    double owner_value, pet_value, share, multiplier, expected;
  };
  const case_t cases[] = {
    { 1000, 100, 0.75, 1.0, 850 },  // default stamina share
    { 1000, 100, 0.3, 1.0, 400 },   // default intellect share
    { 1000, 100, 0.51, 1.0, 610 },  // a class's own share
    { 1000, 100, 0.75, 1.1, 935 },  // the pet's multiplier scales the owner's share too
    { 0, 0, 0.75, 1.0, 0 },
  };
  pet_t* pet = new pet_t(&sim, owner, "water_elemental");
  for (const case_t& c : cases)
  {
    owner->attribute[ATTR_STAMINA] = owner->attribute[ATTR_INTELLECT] = c.owner_value;
    pet->attribute[ATTR_STAMINA] = pet->attribute[ATTR_INTELLECT] = c.pet_value;
    pet->attribute_multiplier[ATTR_STAMINA] = pet->attribute_multiplier[ATTR_INTELLECT] =
      c.multiplier;
    pet->stamina_per_owner = pet->intellect_per_owner = c.share;
    EXPECT_DOUBLE_EQ(pet->stamina(), c.expected) << "share " << c.share;
    EXPECT_DOUBLE_EQ(pet->intellect(), c.expected) << "share " << c.share;
  }
}

TEST_F(pet_test, pet_hits_as_well_as_its_owner)
{
  pet_t* pet = new pet_t(&sim, owner, "water_elemental");
  owner->attack_hit = 0.08;
  owner->spell_hit = 0.17;
  EXPECT_DOUBLE_EQ(pet->composite_attack_hit(), 0.08);
  EXPECT_DOUBLE_EQ(pet->composite_spell_hit(), 0.17);
}

TEST_F(pet_test, reset_puts_the_pet_to_sleep)
{
  pet_t* pet = new pet_t(&sim, owner, "water_elemental");
  pet->init();
  pet->sleeping = 0;
  pet->summon_time = 12;
  pet->reset();
  EXPECT_EQ(pet->sleeping, 1);
  EXPECT_EQ(pet->summon_time, 0);
}

TEST_F(pet_test, summon_wakes_refills_from_owner_shares_and_readies)
{
  pet_t* pet = new pet_t(&sim, owner, "water_elemental");
  pet->init();
  pet->reset();
  owner->attribute[ATTR_STAMINA] = 1000;
  pet->attribute[ATTR_STAMINA] = 100;
  pet->health_per_stamina = 10;
  sim.current_time = 12;

  pet->summon();

  EXPECT_EQ(pet->sleeping, 0);
  EXPECT_DOUBLE_EQ(pet->summon_time, 12);
  // a pet's health has no 20-point allowance: 850 stamina x 10
  EXPECT_DOUBLE_EQ(pet->resource_current[RESOURCE_HEALTH], 8500);
  EXPECT_DOUBLE_EQ(pet->resource_max[RESOURCE_HEALTH], 8500);
  EXPECT_NE(pet->readying, nullptr);
  EXPECT_EQ(live_events_of(sim, pet), 1);
}

TEST_F(pet_test, summon_readies_a_pet_only_once)
{
  pet_t* stunned = new pet_t(&sim, owner, "water_elemental");
  stunned->init();
  stunned->reset();
  stunned->stunned = 1;
  stunned->summon();
  // the end of the stun readies it
  EXPECT_EQ(stunned->sleeping, 0);
  EXPECT_EQ(stunned->readying, nullptr);
  EXPECT_EQ(live_events_of(sim, stunned), 0);

  pet_t* awake = new pet_t(&sim, owner, "imp");
  awake->init();
  awake->reset();
  awake->summon();
  event_t* pending = awake->readying;
  ASSERT_NE(pending, nullptr);
  awake->summon();
  EXPECT_EQ(awake->readying, pending);
  EXPECT_EQ(live_events_of(sim, awake), 1);

  // a cast in progress readies the pet when it ends
  for (int channel = 0; channel < 2; channel++)
  {
    pet_t* casting = new pet_t(&sim, owner, channel ? "channelling" : "casting");
    casting->init();
    casting->reset();
    probe_action_t* spell = new probe_action_t(casting);
    (channel ? casting->channeling : casting->executing) = spell;
    casting->summon();
    EXPECT_EQ(casting->sleeping, 0);
    EXPECT_EQ(casting->readying, nullptr) << casting->name();
    EXPECT_EQ(casting->executing, channel ? nullptr : spell);
    EXPECT_EQ(casting->channeling, channel ? spell : nullptr);
  }
}

TEST_F(pet_test, dismiss_leaves_no_event_of_the_pet_to_run)
{
  pet_t* pet = new pet_t(&sim, owner, "water_elemental");
  pet->init();
  pet->reset();
  probe_action_t* first = new probe_action_t(pet);
  probe_action_t* second = new probe_action_t(pet);
  pet->summon();
  new (&sim) action_tick_event_t(&sim, first, 3.0);
  new (&sim) idle_event_t(&sim, pet, 700.0);  // beyond the wheel's span
  new (&sim) idle_event_t(&sim, owner, 1.0);
  ASSERT_EQ(live_events_of(sim, pet), 3);

  pet->dismiss();

  EXPECT_EQ(pet->sleeping, 1);
  EXPECT_EQ(pet->readying, nullptr);
  EXPECT_EQ(first->cancels, 1);
  EXPECT_EQ(second->cancels, 1);
  EXPECT_EQ(live_events_of(sim, pet), 0);
  EXPECT_EQ(live_events_of(sim, owner), 1);
}

TEST_F(pet_test, summon_and_dismiss_are_traced_with_log_on)
{
  sim.output_file = tmpfile();
  sim.combat_log_file = tmpfile();
  ASSERT_NE(sim.output_file, nullptr);
  ASSERT_NE(sim.combat_log_file, nullptr);
  sim.log = 1;
  pet_t* pet = new pet_t(&sim, owner, "water_elemental");
  pet->init();
  pet->reset();

  pet->summon();
  pet->dismiss();

  std::string trace = file_text(sim.output_file);
  EXPECT_NE(trace.find("Ann summons Ann_water_elemental.\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Ann dismisses Ann_water_elemental\n"), std::string::npos) << trace;
  std::string combat_log = file_text(sim.combat_log_file);
  EXPECT_EQ(count_of(combat_log, "SPELL_SUMMON,0xF140601FC5000002,\"water_elemental\",0x1111,"), 2)
    << combat_log;
}

namespace
{
int pet_undos = 0;

void ignore(expiration_t&) {}

// Ends with a new event of the pet's owner, due before the pet's next one.
void undo_and_post(expiration_t& e)
{
  pet_undos++;
  if (e.player->is_pet())
    new (e.sim) expiration_t(e.sim, e.player->cast_pet()->owner, "Echo Expiration", 2.0, ignore);
}
}  // namespace

// A dismissed pet keeps none of its timed effects: each ends at once (its
// undo runs, even when it posts an event while the wheel is walked), its
// slot empties, and a later trigger starts the effect afresh.
TEST_F(pet_test, dismiss_ends_the_pets_timed_effects_and_empties_their_slots)
{
  pet_t* pet = new pet_t(&sim, owner, "water_elemental");
  pet->init();
  pet->reset();
  pet->summon();
  pet_undos = 0;
  event_t *first = nullptr, *second = nullptr, *owners = nullptr;
  new (&sim) expiration_t(&sim, pet, "First Expiration", 1.0, undo_and_post, &first);
  new (&sim) expiration_t(&sim, pet, "Second Expiration", 5.0, undo_and_post, &second);
  new (&sim) expiration_t(&sim, owner, "Owner Expiration", 3.0, undo_and_post, &owners);

  pet->dismiss();

  EXPECT_EQ(pet_undos, 2);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(owners, nullptr);
  EXPECT_EQ(live_events_of(sim, pet), 0);
  EXPECT_FALSE(expiration_t::refresh(first, 1.0));
  run_until(sim, 10);
  EXPECT_EQ(pet_undos, 3);  // only the owner's, at its own time
}
