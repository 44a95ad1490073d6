// The priest seen from outside: the real binary on option text.  Damage
// worked out by hand from the rank tables, the talent layout the patch
// chooses, the fiend's mana, the user errors of the priest's actions and
// options, the default lists as saved profiles, what the trace shows, and
// whole fights of the example.
#include "e2e.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string source_dir = QUILLBEX_SOURCE_DIR;

// A priest alone against a target of its level, no raid buffs, with 1000
// spell power and 2000 crit rating (some 43% crit) so hits and crits both come.
std::vector<std::string> lone_priest(std::vector<std::string> more)
{
  std::vector<std::string> args = { "optimal_raid=0", "target_level=80", "priest=P",
                                    "enchant_spell_power=1000", "enchant_crit_rating=2000" };
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Every damage line of the spell is its hit or its crit, and each shows up.
void expect_hits_and_crits(const std::string& trace, const std::string& spell,
                           const std::string& hit, const std::string& crit)
{
  SCOPED_TRACE(spell);
  std::vector<std::string> lines = lines_with(trace, "P " + spell + " ");
  int hits = 0, crits = 0;
  for (const std::string& line : lines)
  {
    if (line.find(" damage (") == std::string::npos)
      continue;
    bool is_hit = line.find("for " + hit + " shadow damage (hit)") != std::string::npos ||
                  line.find("for " + hit + " holy damage (hit)") != std::string::npos;
    bool is_crit =
      !crit.empty() && (line.find("for " + crit + " shadow damage (crit)") != std::string::npos ||
                        line.find("for " + crit + " holy damage (crit)") != std::string::npos);
    EXPECT_TRUE(is_hit || is_crit) << line;
    hits += is_hit;
    crits += is_crit;
  }
  EXPECT_GT(hits, 0) << trace;
  if (!crit.empty())
  {
    EXPECT_GT(crits, 0);
  }
}
}  // namespace

// 1000 spell power, no resistance floor at equal levels, the range's
// midpoint: Shadow Word: Pain 230 + 1000 x 0.1833 per tick; Mind Blast 1025 +
// 1000 x 3/7, crits half again; Mind Flay 196 + 1000 x 0.2571 per bolt;
// Smite 756 + 1000 x 2.5/3.5.  The talented row adds Shadow Form (x1.15 and
// doubled crits of its ticks), Darkness 5, Twin Disciplines 5, Improved
// Shadow Word: Pain 2, Focused Power 2 (x1.04), Misery 3 (the coefficients
// of Mind Blast and Mind Flay x1.15), Shadow Power 5 (crit bonus x2) and
// Searing Light 5 (x1.25).
TEST(priest_e2e, hand_computed_hits_and_ticks_of_four_spells)
{
  struct spell_row_t
  {
    const char* spell;
    const char* hit;
    const char* crit;  // empty: never crits
  };
  struct row_t
  {
    std::vector<std::string> talents;
    const char* actions;
    std::vector<spell_row_t> spells;
  };
  const row_t rows[] = {
    { { "mind_flay=1" },
      "actions=shadow_word_pain/mind_blast/mind_flay",
      { { "shadow_word_pain", "413", "" },
        { "mind_blast", "1454", "2180" },
        { "mind_flay", "453", "680" } } },
    { { "mind_flay=1", "shadow_form=1", "darkness=5", "twin_disciplines=5",
        "improved_shadow_word_pain=2", "focused_power=2", "misery=3", "shadow_power=5" },
      "actions=shadow_form/shadow_word_pain/mind_blast/mind_flay",
      // 413.33 x 1.21 x 1.15 x 1.04; (1025 + 492.86) x 1.1 x 1.15 x 1.04;
      // (196 + 295.71) x 1.15 x 1.15 x 1.04
      { { "shadow_word_pain", "598", "1196" },
        { "mind_blast", "1997", "3994" },
        { "mind_flay", "676", "1353" } } },
    { {}, "actions=smite", { { "smite", "1470", "2205" } } },
    { { "searing_light=5", "focused_power=2" }, "actions=smite", { { "smite", "1911", "2867" } } },
  };
  for (const row_t& r : rows)
  {
    std::vector<std::string> args = lone_priest(r.talents);
    for (const char* more : { "log=1", "max_time=120", "seed=42", "output=out.txt" })
      args.push_back(more);
    args.push_back(r.actions);
    e2e_t h;
    auto run = h.run(args);
    SCOPED_TRACE(r.actions);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    for (const spell_row_t& s : r.spells)
      expect_hits_and_crits(trace, s.spell, s.hit, s.crit);
  }
}

// The holy tree is one position shorter before 3.1.0, so the shadow digits
// start one earlier and Darkness sits at 18.  The code below has, in the
// later layout, Darkness 2 (shadow 3), Mind Melt 4 (17) and Improved
// Devouring Plague 3 (18); read with the earlier one it has Darkness 4 and
// no burst.  The layout is the one of the patch set when the link is read.
TEST(priest_e2e, patch_set_before_the_talents_chooses_the_earlier_layout)
{
  std::string shadow(27, '0');
  shadow[3 - 1] = '2';
  shadow[17 - 1] = '4';
  shadow[18 - 1] = '3';
  const std::string link =
    "talents=http://www.wowarmory.com/talent-calc.xml?cid=5&tal=" + std::string(28 + 27, '0') +
    shadow;
  struct row_t
  {
    std::vector<std::string> order;
    const char* tick;  // 413.33 x (1 + 0.02 x Darkness)
    bool burst;
  };
  const row_t rows[] = {
    { { "priest=P", link }, "for 430 shadow damage", true },
    { { "patch=3.0.9", "priest=P", link }, "for 446 shadow damage", false },
    { { "priest=P", link, "patch=3.0.9" }, "for 430 shadow damage", true },
  };
  for (const row_t& r : rows)
  {
    std::vector<std::string> args = { "optimal_raid=0", "target_level=80" };
    args.insert(args.end(), r.order.begin(), r.order.end());
    for (const char* more :
         { "enchant_spell_power=1000", "actions=shadow_word_pain/devouring_plague", "log=1",
           "max_time=60", "seed=42", "output=out.txt" })
      args.push_back(more);
    e2e_t h;
    auto run = h.run(args);
    SCOPED_TRACE(r.order.front());
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    std::vector<std::string> ticks = lines_with(trace, "P shadow_word_pain ticks");
    ASSERT_FALSE(ticks.empty()) << trace;
    for (const std::string& line : ticks)
      EXPECT_NE(line.find(r.tick), std::string::npos) << line;
    EXPECT_EQ(!lines_with(trace, "P devouring_plague hits").empty(), r.burst) << trace;
  }
}

// 5% of the priest's 6178 maximum mana for every swing that deals damage,
// whatever the room; the fiend's power is the priest's spell power without
// the share drawn from spirit (Spiritual Guidance here): (156 + 1000 x
// 0.3787) x 1.15, doubled by a crit, three quarters when glancing.
TEST(priest_e2e, every_damaging_fiend_swing_returns_five_percent_of_maximum_mana)
{
  e2e_t h;
  auto run = h.run(lone_priest({ "spiritual_guidance=5", "actions=shadow_fiend/mind_blast/smite",
                                 "log=1", "max_time=60", "seed=42", "output=out.txt" }));
  ASSERT_EQ(run.status, 0) << run.out;
  std::string trace = run.file("out.txt");
  EXPECT_EQ(count_of(trace, "P summons P_shadow_fiend."), 1) << trace;
  std::vector<std::string> summons = lines_with(trace, "P summons P_shadow_fiend.");
  std::vector<std::string> dismissals = lines_with(trace, "P dismisses P_shadow_fiend");
  ASSERT_EQ(dismissals.size(), 1u);
  EXPECT_NEAR(std::stod(dismissals[0]) - std::stod(summons[0]), 15.1, 0.006);

  std::vector<std::string> swings = lines_with(trace, "P_shadow_fiend melee hits");
  ASSERT_GE(swings.size(), 9u);
  for (const std::string& line : swings)
    EXPECT_TRUE(line.find("for 615 shadow damage (hit)") != std::string::npos ||
                line.find("for 1230 shadow damage (crit)") != std::string::npos ||
                line.find("for 461 shadow damage (glance)") != std::string::npos)
      << line;
  std::vector<std::string> returns = lines_with(trace, "mana from shadow_fiend");
  EXPECT_EQ(returns.size(), swings.size());
  for (const std::string& line : returns)
    EXPECT_NE(line.find("(309) mana from shadow_fiend"), std::string::npos) << line;
}

// Dispersion's mana and the fiend's show in the gains; Vampiric Embrace
// heals nothing and books no gain, even with health counted
// (infinite_health=0).
TEST(priest_e2e, dispersion_and_the_fiend_show_in_the_gains_vampiric_embrace_does_not)
{
  e2e_t h;
  auto run = h.run(lone_priest({ "infinite_health=0", "dispersion=1", "vampiric_embrace=1",
                                 "actions=vampiric_embrace/shadow_fiend/dispersion/"
                                 "shadow_word_death/mind_blast/smite",
                                 "max_time=120", "iterations=5", "seed=42" }));
  ASSERT_EQ(run.status, 0) << run.out;
  size_t gains = run.out.find("\nGains:");
  ASSERT_NE(gains, std::string::npos) << run.out;
  for (const char* gain : { "dispersion=", "shadow_fiend=" })
    EXPECT_NE(run.out.find(gain, gains), std::string::npos) << gain << "\n" << run.out;
  EXPECT_EQ(run.out.find("vampiric_embrace=", gains), std::string::npos) << run.out;
}

TEST(priest_e2e, user_errors_of_priest_actions_and_options_end_the_run)
{
  struct row_t
  {
    std::vector<std::string> args;
    std::vector<std::string> message;
  };
  const row_t rows[] = {
    { { "actions=inner_focus,mind_blast" },
      { "quillbex: ", "inner_focus action", "inner_focus talent" } },
    { { "actions=mind_flay" }, { "quillbex: ", "mind_flay action", "mind_flay talent" } },
    { { "actions=vampiric_touch" },
      { "quillbex: ", "vampiric_touch action", "vampiric_touch talent" } },
    { { "actions=vampiric_embrace" },
      { "quillbex: ", "vampiric_embrace action", "vampiric_embrace talent" } },
    { { "actions=dispersion" }, { "quillbex: ", "dispersion action", "dispersion talent" } },
    { { "actions=shadow_form" }, { "quillbex: ", "shadow_form action", "shadow_form talent" } },
    { { "actions=power_infusion" },
      { "quillbex: ", "power_infusion action", "power_infusion talent" } },
    { { "actions=penance" }, { "quillbex: ", "penance action", "penance talent" } },
    // an inner focus needs a follow-up it can fire
    { { "inner_focus=1", "actions=inner_focus" }, { "quillbex: ", "inner_focus", "follow-up ''" } },
    { { "inner_focus=1", "actions=inner_focus,frostbolt" }, { "quillbex: ", "'frostbolt'" } },
    { { "inner_focus=1", "actions=inner_focus,inner_focus,mind_blast" },
      { "quillbex: ", "follow-up 'inner_focus,mind_blast'" } },
    { { "inner_focus=1", "actions=inner_focus,mind_flay" }, { "quillbex: ", "mind_flay talent" } },
    { { "devious_mind_delay=nan", "actions=mind_blast" }, { "quillbex: ", "devious_mind_delay" } },
    { { "talents=http://www.wowarmory.com/talent-calc.xml?cid=5&tal=05x3", "actions=smite" },
      { "quillbex: Talent rank 'x'" } },
    { { "shadow_form=-1", "actions=smite" },
      { "quillbex: Talent 'shadow_form' cannot have the negative rank '-1'." } },
    { { "actions=mind_blast,bogus=1" },
      { "action_t: mind_blast: Unable to parse options str 'bogus=1'." } },
  };
  for (const row_t& r : rows)
  {
    SCOPED_TRACE(r.args.back());
    std::vector<std::string> args = { "priest=P", "max_time=10", "iterations=1" };
    args.insert(args.end(), r.args.begin(), r.args.end());
    expect_user_error(args, r.message);
  }
}

TEST(priest_e2e, unknown_glyphs_are_reported_once_by_the_first_simulation)
{
  e2e_t h;
  auto run = h.run({ "priest=P", "glyphs=shadow,penance/mind_flay", "actions=smite", "max_time=10",
                     "iterations=4", "threads=2" });
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(count_of(run.out, "quillbex: Player P has unrecognized glyph mind_flay; "
                              "docs/reference.md lists the glyph names.\n"),
            1)
    << run.out;
  EXPECT_EQ(count_of(run.out, "unrecognized glyph"), 1);

  auto capital = h.run({ "priest=P", "glyphs=Shadow", "actions=smite", "max_time=10" });
  EXPECT_EQ(count_of(capital.out, "quillbex: Player P has unrecognized glyph Shadow; "
                                  "docs/reference.md lists the glyph names.\n"),
            1);
}

// A glyph option and the glyphs text add up: the text's flags join the
// option's, and the option alone is enough.
TEST(priest_e2e, glyph_options_keep_their_effect_beside_the_glyphs_text)
{
  for (const char* glyphs : { "glyphs=penance", "glyphs=" })
  {
    e2e_t h;
    auto run = h.run(lone_priest({ "shadow_form=1", "glyph_shadow=1", glyphs,
                                   "actions=shadow_form/mind_blast/smite", "log=1", "max_time=30",
                                   "seed=42", "output=out.txt" }));
    SCOPED_TRACE(glyphs);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_GE(count_of(run.file("out.txt"), "P gains glyph_of_shadow"), 1);
  }
}

namespace
{
// The "actions" lines of a saved profile, joined back with "/".
std::string saved_actions(const std::string& profile)
{
  std::string list;
  for (const std::string& line : lines_with(profile, "actions"))
  {
    if (line.rfind("actions=", 0) == 0)
      list = line.substr(8);
    else if (line.rfind("actions+=", 0) == 0)
      list += line.substr(9);
  }
  return list;
}

const std::string list_start =
  "flask,type=frost_wyrm/food,type=tender_shoveltusk_steak/fortitude/divine_spirit/inner_fire";
}  // namespace

// The list by primary tree and talents, each item with a use effect after
// inner_fire; a talent action only with its talent.  Saved and read back,
// the profile builds the same priest, which runs whole fights.
TEST(priest_e2e, default_lists_follow_the_tree_and_the_talents_and_come_back_from_the_profile)
{
  struct row_t
  {
    std::vector<std::string> options;
    std::string list;
  };
  const row_t rows[] = {
    { { "shadow_form=1", "vampiric_touch=1", "dispersion=1", "mind_flay=1" },
      list_start + "/shadow_form/shadow_fiend/dispersion/speed_potion"
                   "/shadow_word_pain,shadow_weaving_wait=1/vampiric_touch/devouring_plague"
                   "/mind_blast/mind_flay/shadow_word_death" },
    // a legal shadow build without Dispersion, Mind Flay or Vampiric Touch
    { { "shadow_form=1" },
      list_start + "/shadow_form/shadow_fiend/speed_potion/shadow_word_pain,shadow_weaving_wait=1"
                   "/devouring_plague/mind_blast/shadow_word_death" },
    { { "inner_focus=1", "power_infusion=1", "trinket1=living_flame", "trinket2=scale_of_fates" },
      list_start + "/use_item,name=living_flame/use_item,name=scale_of_fates/mana_potion"
                   "/shadow_fiend,trigger=10000/inner_focus,shadow_word_pain/shadow_word_pain"
                   "/power_infusion/holy_fire/mind_blast/smite/shadow_word_death" },
    { {},
      list_start + "/mana_potion/shadow_fiend,trigger=10000/shadow_word_pain/holy_fire/mind_blast"
                   "/smite/shadow_word_death" },
    // a list given is kept
    { { "shadow_form=1", "actions=smite/mind_blast" }, "smite/mind_blast" },
  };
  for (const row_t& r : rows)
  {
    std::vector<std::string> args = { "priest=P" };
    args.insert(args.end(), r.options.begin(), r.options.end());
    args.push_back("save_profiles=1");
    e2e_t h;
    auto saved = h.run(args);
    SCOPED_TRACE(r.list);
    ASSERT_EQ(saved.status, 0) << saved.out;
    std::string profile = saved.file("save_P.quillbex");
    EXPECT_EQ(saved_actions(profile), r.list) << profile;

    auto back =
      h.run({ "save_P.quillbex", "max_time=100", "iterations=20", "save=again.quillbex" });
    ASSERT_EQ(back.status, 0) << back.out;
    EXPECT_EQ(saved_actions(back.file("again.quillbex")), r.list);
    EXPECT_EQ(back.out.find("nan"), std::string::npos);
  }
}

TEST(priest_e2e, example_runs_a_thousand_fights_on_four_threads_the_same_twice)
{
  e2e_t h;
  std::vector<std::string> args = { source_dir + "/examples/priest_shadow_t8.quillbex",
                                    "iterations=1000", "threads=4", "seed=4321", "max_time=100" };
  auto first = h.run(args);
  ASSERT_EQ(first.status, 0) << first.out;
  auto second = h.run(args);
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(without_timing(first.out), without_timing(second.out));

  const std::string& out = first.out;
  EXPECT_NE(out.find("Player=Shadow_T8 (shadow)"), std::string::npos) << out;
  EXPECT_EQ(out.find("nan"), std::string::npos);
  EXPECT_EQ(out.find("inf"), std::string::npos);
  // what the workers built along the way reaches the report
  for (const char* record :
       { "shadow_fiend=", "devious_mind", "glyph_of_shadow", "improved_spirit_tap",
         "Shadow_T8_shadow_fiend", "melee", "flare_of_the_heavens=" })
    EXPECT_NE(out.find(record), std::string::npos) << record;
}

// The holy list with the example's gear: no Shadow Form, a thousand fights.
TEST(priest_e2e, holy_list_runs_a_thousand_fights_with_the_example_gear)
{
  e2e_t h;
  auto run = h.run({ source_dir + "/examples/priest_shadow_t8.quillbex", "shadow_form=0",
                     "iterations=1000", "max_time=60", "threads=2" });
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Player=Shadow_T8 (holy)"), std::string::npos) << run.out;
  for (const char* action : { "holy_fire ", "smite ", "shadow_word_pain " })
    EXPECT_NE(run.out.find(action), std::string::npos) << action;
  EXPECT_EQ(run.out.find("nan"), std::string::npos);
}

// The trace names each effect as it comes and goes.
TEST(priest_e2e, trace_shows_the_procs_the_stacks_and_the_returns)
{
  struct row_t
  {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  const row_t rows[] = {
    { { source_dir + "/examples/priest_shadow_t8.quillbex", "tier5_2pc=1", "tier5_4pc=1",
        "devious_mind_delay=0.5" },
      { "Shadow_T8 gains Shadow Weaving 1", "Shadow_T8 gains Shadow Weaving 5",
        "Target Fluffy Pillow gains Misery", "Shadow_T8 gains improved_spirit_tap",
        "Shadow_T8 loses improved_spirit_tap", "Shadow_T8 gains devious_mind",
        "Shadow_T8 loses devious_mind", "Shadow_T8 gains glyph_of_shadow",
        "Shadow_T8 loses glyph_of_shadow", "Shadow_T8 gains Tier5 2-Piece",
        "Shadow_T8 gains Tier5 4-Piece", "Shadow_T8 loses Tier5 4-Piece",
        "Shadow_T8 mind_flay hits", "Shadow_T8 devouring_plague hits", "mana from shadow_fiend" } },
    // one blast, then holy spells only: the stacks run out
    { lone_priest({ "infinite_mana=1", "surge_of_light=2", "shadow_weaving=3",
                    "actions=mind_blast,time<=2/smite" }),
      { "P gains Shadow Weaving 1", "Fluffy Pillow loses Shadow Weaving", "P gains Surge of Light",
        "P loses Surge of Light" } },
  };
  for (const row_t& r : rows)
  {
    std::vector<std::string> args = r.args;
    for (const char* more :
         { "optimal_raid=0", "log=1", "max_time=120", "seed=42", "output=out.txt" })
      args.push_back(more);
    e2e_t h;
    auto run = h.run(args);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string trace = run.file("out.txt");
    for (const std::string& line : r.lines)
      EXPECT_NE(trace.find(line), std::string::npos) << line;
  }
}

// A delayed start beyond the wheel's slots (some 819 s ahead) still comes,
// from the wheel's overflow list.
TEST(priest_e2e, devious_mind_starts_however_long_its_delay)
{
  e2e_t h;
  auto run = h.run(lone_priest({ "tier8_4pc=1", "devious_mind_delay=900", "max_time=950",
                                 "infinite_mana=1", "actions=mind_blast", "log=1", "seed=1" }));
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> gains = lines_with(run.out, "P gains devious_mind");
  ASSERT_FALSE(gains.empty()) << run.out.substr(0, 2000);
  EXPECT_GE(std::stod(gains.front()), 900.0) << gains.front();
}
