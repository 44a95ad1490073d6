// The condition language: normalisation, brackets, precedence, folding and
// printing; evaluation of every node type; the terms (action fields,
// global values, buffs, old buff fields, debuffs, options, glyphs, items,
// the class hook); the aliases; the parser's messages; and the "if" gate.
#include "e2e.hpp"
#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

namespace
{
// The factory hands back a raw pointer, so every test wraps the root in this owner. A null tree_t
// is a normal result: it means the text held nothing that could be compiled.
typedef std::unique_ptr<act_expression_t> tree_t;

// The message block of a breaking error of the action "fireball".
std::string breaking(const std::string& message)
{
  // Tests compare the whole captured output with this, so both lines and the final newline have to
  // match exactly.
  return "Error(fireball): " + message + "\nExpression parser breaking error\n";
}

// A simulation ready for fights with one initialised player and its action
// "fireball", whose conditions the tests compile.
struct expression_test : public ::testing::Test
{
  // The fixture keeps plain pointers beside the simulation because the simulation owns its
  // players; a test must not delete them itself.
  sim_t sim;
  player_t* player = nullptr;
  action_t* action = nullptr;

  void SetUp() override
  {
    sim.rng = rng_t::create(&sim, "global", RNG_KIND_SFMT);
    sim.target->init();
    player = new test_player_t(&sim, "Ann");
    // Set by hand, because this SetUp calls no initialisation on the player, only on the target.
    player->initialized = 1;
    action = make("fireball");
  }

  // Building the action is enough for conditions to find it by name: a test that calls
  // make("scorch") can then read "action.scorch.remains". Without a second argument it belongs to
  // the fixture's player.
  action_t* make(const std::string& name, player_t* p = nullptr)
  {
    return new action_t(ACTION_OTHER, name, p ? p : player, RESOURCE_NONE, SCHOOL_FIRE, TREE_NONE,
                        false);
  }

  // The kind says what the caller wants from the outermost term. It matters for buffs: "buff.x"
  // reads its stacks when asked for a truth value and its remaining time when asked for a number.
  tree_t compile(const std::string& text, int kind = EXP_RES_BOOL)
  {
    return tree_t(act_expression_t::create(action, text, std::string(), kind));
  }

  // The printed tree, or "(none)" when nothing compiled.
  std::string printed(const std::string& text)
  {
    // Depth 0 prints the root flush left; each level below is indented by two more blanks and
    // carries its depth in the square brackets.
    tree_t tree = compile(text);
    return tree ? tree->to_string(0) : "(none)";
  }

  // For texts that are expected to stop the run. The tree is dropped at once, so only the status
  // and the output remain: status 1 when the parser ended the run, -1 when it returned normally.
  captured_t compile_capturing(const std::string& text)
  {
    return capture_stop([&] { compile(text); });
  }

  // init_parse does more than split the aliases: it also compiles the conditions of the actions
  // that exist by then. A test that sets an "if" option before calling this will find it compiled
  // afterwards.
  void define_aliases(const std::string& text)
  {
    sim.alias.alias_str = text;
    sim.alias.init_parse(&sim);
  }
};

// A constant that counts how often it is read.
struct counting_node_t : public act_expression_t
{
  // Points to a counter in the test, which must outlive the node.
  int* reads;
  counting_node_t(double v, int* reads) : act_expression_t(AEXP_VALUE, "counted", v), reads(reads)
  {
  }
  double evaluate() const override
  {
    // evaluate() is const, but this changes the integer pointed to and not the member, so no
    // mutable field is needed.
    ++*reads;
    return value;
  }
};

act_expression_t* constant(double v)
{
  return new act_expression_t(AEXP_VALUE, "c", v);
}

// NaN tells apart tests that look alike for ordinary numbers: every ordered comparison and == with
// it is false, while != is true, so "x != 0" holds for it.
const double NaN = std::nan("");
}  // namespace

// ---------------------------------------------------------------------------
// Grammar, folding and the printed form
// ---------------------------------------------------------------------------

TEST_F(expression_test, constant_texts_fold_to_one_node_named_by_the_text)
{
  // Splitting decides these values. "10-2-3" splits at the first minus and gives 10-(2-3) = 11,
  // and "12/2/3" gives 12/(2/3) = 18. Multiplication is split before division, so "10/2*5" is
  // (10/2)*5 = 25. The name is the text after normalisation: "!=" becomes "<>", "~~" becomes "==",
  // and outer brackets and blanks go.
  const std::pair<const char*, const char*> cases[] = {
    { "1+2", "\n[0]:  VALUE(3.00)   : 1+2\n" },
    { "10-2-3", "\n[0]:  VALUE(11.00)   : 10-2-3\n" },  // chains group to the right
    { "12/2/3", "\n[0]:  VALUE(18.00)   : 12/2/3\n" },
    { "2+3*4", "\n[0]:  VALUE(14.00)   : 2+3*4\n" },
    { "2*3+4", "\n[0]:  VALUE(10.00)   : 2*3+4\n" },
    { "10/2*5", "\n[0]:  VALUE(25.00)   : 10/2*5\n" },
    { "10\\4", "\n[0]:  VALUE(2.50)   : 10\\4\n" },
    { "1/0", "\n[0]:  VALUE(0.00)   : 1/0\n" },
    { "-5", "\n[0]:  VALUE(-5.00)   : -5\n" },
    { "+5", "\n[0]:  VALUE(5.00)   : +5\n" },
    { "1+-1", "\n[0]:  VALUE(0.00)   : 1+-1\n" },
    { "(1+2)*3", "\n[0]:  VALUE(9.00)   : (1+2)*3\n" },
    { " ( (7) ) ", "\n[0]:  VALUE(7.00)   : 7\n" },
    { "1.5*2", "\n[0]:  VALUE(3.00)   : 1.5*2\n" },
    { "5.", "\n[0]:  VALUE(5.00)   : 5.\n" },
    { "3>2", "\n[0]:  VALUE(1.00)   : 3>2\n" },
    { "2>=2", "\n[0]:  VALUE(1.00)   : 2>=2\n" },
    { "2<=1", "\n[0]:  VALUE(0.00)   : 2<=1\n" },
    { "1<2", "\n[0]:  VALUE(1.00)   : 1<2\n" },
    { "1==1", "\n[0]:  VALUE(1.00)   : 1==1\n" },
    { "1<>1", "\n[0]:  VALUE(0.00)   : 1<>1\n" },
    { "1!=2", "\n[0]:  VALUE(1.00)   : 1<>2\n" },
    { "2~~2", "\n[0]:  VALUE(1.00)   : 2==2\n" },
    { "!0", "\n[0]:  VALUE(1.00)   : !0\n" },
    { "!5", "\n[0]:  VALUE(0.00)   : !5\n" },
    // a logical operator over constants keeps the first constant's verdict
    // or the second operand itself
    { "2&3", "\n[0]:  VALUE(3.00)   : 2&3\n" },
    { "0|3", "\n[0]:  VALUE(3.00)   : 0|3\n" },
    { "0&3", "\n[0]:  VALUE(0.00)   : 0&3\n" },
    { "2|3", "\n[0]:  VALUE(1.00)   : 2|3\n" },
    { "0&time", "\n[0]:  VALUE(0.00)   : 0&time\n" },
    { "time&0", "\n[0]:  VALUE(0.00)   : time&0\n" },
    { "1|time", "\n[0]:  VALUE(1.00)   : 1|time\n" },
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(printed(text), expected) << text;
}

// A sign after "e" that ends a plain mantissa belongs to the number; after
// a name it is still an operator.
TEST_F(expression_test, numbers_with_an_exponent_are_the_numbers_typed)
{
  // Only the sign directly after the "e" joins the number. "10-2e-1" is 10-0.2 = 9.8, and in
  // "2e-1-1" the first minus is part of 0.2 while the second subtracts, giving -0.8.
  const std::pair<const char*, double> constants[] = {
    { "2e+2", 200 },    { "2e2", 200 },      { "2E2", 200 },        { "1e-1", 0.1 },
    { "1.5e3", 1500 },  { "5.e-1", 0.5 },    { "-2e-1", -0.2 },     { "10-2e-1", 9.8 },
    { "2e-1-1", -0.8 }, { "1e+1*1e1", 100 }, { "(3e0)+(2e+0)", 5 },
  };
  for (const auto& [text, value] : constants)
  {
    tree_t tree = compile(text);
    // Stops the test here on a null tree, since the next lines read through it.
    ASSERT_TRUE(tree) << text;
    EXPECT_EQ(tree->type, AEXP_VALUE) << text;
    EXPECT_DOUBLE_EQ(tree->value, value) << text;
  }
  // The plus must not be seen as an operator: the tree splits once, at "<", and the right side
  // stays one constant that keeps its typed text as name.
  EXPECT_EQ(printed("time<2e+2"),
            "\n[0]:  <  : time<2e+2\n\n  [1]:  FUNC  : time\n\n  [1]:  VALUE(200.00)   : 2e+2\n");
  EXPECT_EQ(printed("mana_perc>1e-1"), "\n[0]:  >  : mana_perc>1e-1\n\n  [1]:  FUNC  : "
                                       "mana_perc\n\n  [1]:  VALUE(0.10)   : 1e-1\n");
  // a name ending in "e", or in digits and "e", is no mantissa
  EXPECT_EQ(printed("time-1e1"),
            "\n[0]:  -  : time-1e1\n\n  [1]:  FUNC  : time\n\n  [1]:  VALUE(10.00)   : 1e1\n");
  // The alias name has a digit before its "e" but starts with a letter, so it is no mantissa:
  // "x2e-1" has to stay a subtraction of 1 from the alias.
  define_aliases("x2e=time");
  EXPECT_EQ(printed("x2e-1"),
            "\n[0]:  -  : x2e-1\n\n  [1]:  FUNC  : time\n\n  [1]:  VALUE(1.00)   : 1\n");
}

TEST_F(expression_test, operators_split_at_the_first_of_the_earliest_row_outside_brackets)
{
  // "&" is split before "|", so "|" binds tighter, the reverse of C: "time|ticking&gcd" means
  // (time|ticking)&gcd. "!" is split before the comparisons, so "!time==2" negates the whole
  // comparison. A leading minus becomes a subtraction from a constant 0 with an empty name. A true
  // constant beside "&" and a false one beside "|" vanish, leaving the other operand under the
  // name of the whole text.
  const std::pair<const char*, const char*> cases[] = {
    { "time>2", "\n[0]:  >  : time>2\n\n  [1]:  FUNC  : time\n\n  [1]:  VALUE(2.00)   : 2\n" },
    { "TIME > 2", "\n[0]:  >  : time > 2\n\n  [1]:  FUNC  : time\n\n  [1]:  VALUE(2.00)   : 2\n" },
    { "1&time", "\n[0]:  FUNC  : 1&time\n" },
    { "time|0", "\n[0]:  FUNC  : time|0\n" },
    { "time|ticking&gcd",
      "\n[0]:  &&  : time|ticking&gcd\n\n  [1]:  ||  : time|ticking\n\n    [2]:  FUNC  : time\n"
      "\n    [2]:  FUNC  : ticking\n\n  [1]:  FUNC  : gcd\n" },
    { "time&ticking|gcd",
      "\n[0]:  &&  : time&ticking|gcd\n\n  [1]:  FUNC  : time\n\n  [1]:  ||  : ticking|gcd\n"
      "\n    [2]:  FUNC  : ticking\n\n    [2]:  FUNC  : gcd\n" },
    { "time&&ticking||gcd",
      "\n[0]:  &&  : time&&ticking||gcd\n\n  [1]:  FUNC  : time\n\n  [1]:  ||  : ticking||gcd\n"
      "\n    [2]:  FUNC  : ticking\n\n    [2]:  FUNC  : gcd\n" },
    { "(time&ticking)",
      "\n[0]:  &&  : time&ticking\n\n  [1]:  FUNC  : time\n\n  [1]:  FUNC  : ticking\n" },
    { "(time)&(ticking)",
      "\n[0]:  &&  : (time)&(ticking)\n\n  [1]:  FUNC  : time\n\n  [1]:  FUNC  : ticking\n" },
    { "!time==2", "\n[0]:  !  : !time==2\n\n  [1]:  ==  : time==2\n\n    [2]:  FUNC  : time\n"
                  "\n    [2]:  VALUE(2.00)   : 2\n" },
    { "time+1>gcd", "\n[0]:  >  : time+1>gcd\n\n  [1]:  +  : time+1\n\n    [2]:  FUNC  : time\n"
                    "\n    [2]:  VALUE(1.00)   : 1\n\n  [1]:  FUNC  : gcd\n" },
    { "-time", "\n[0]:  -  : -time\n\n  [1]:  VALUE(0.00)   : \n\n  [1]:  FUNC  : time\n" },
    { "time*(-1)",
      "\n[0]:  *  : time*(-1)\n\n  [1]:  FUNC  : time\n\n  [1]:  VALUE(-1.00)   : -1\n" },
    { "time>-1", "\n[0]:  >  : time>-1\n\n  [1]:  FUNC  : time\n\n  [1]:  VALUE(-1.00)   : -1\n" },
    { "time!=2", "\n[0]:  <>  : time<>2\n\n  [1]:  FUNC  : time\n\n  [1]:  VALUE(2.00)   : 2\n" },
    { "time<>2", "\n[0]:  <>  : time<>2\n\n  [1]:  FUNC  : time\n\n  [1]:  VALUE(2.00)   : 2\n" },
    { "time~~2", "\n[0]:  ==  : time==2\n\n  [1]:  FUNC  : time\n\n  [1]:  VALUE(2.00)   : 2\n" },
    { "time\\2", "\n[0]:  /  : time\\2\n\n  [1]:  FUNC  : time\n\n  [1]:  VALUE(2.00)   : 2\n" },
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(printed(text), expected) << text;
}

// Nothing to compile is silent; a term nobody knows is named in a warning.
TEST_F(expression_test, texts_without_anything_to_compile_give_no_tree)
{
  // The second column is the term the warning must name, or empty where silence is expected. Terms
  // are reported in lower case and without their brackets, as the last row shows.
  const std::pair<const char*, const char*> cases[] = {
    { "", "" },
    { "   ", "" },
    { "()", "" },
    { "(  )", "" },
    { "nobody_knows_this", "nobody_knows_this" },
    { "global.ticking", "global.ticking" },
    { "other.nobody.knows", "other.nobody.knows" },
    { "buffs.nobody", "buffs.nobody" },
    { "(Buffs.Nobody)", "buffs.nobody" },
  };
  for (const auto& [text, term] : cases)
  {
    captured_t o = capture_stop([&] { EXPECT_EQ(printed(text), "(none)") << text; });
    // -1 means that the compile returned: an unknown term standing alone is a warning and does not
    // end the run.
    EXPECT_EQ(o.status, -1) << text;
    std::string warning = *term ? "Warning(fireball): Unknown term (" + std::string(term) +
                                    ") is left out of the condition\n"
                                : "";
    EXPECT_EQ(o.out, warning) << text;
  }
}

TEST_F(expression_test, fifty_nested_brackets_compile_and_128_groups_are_the_most)
{
  // Fifty is the deepest nesting allowed; the table of breaking errors holds the same text with
  // 51.
  std::string nested = std::string(50, '(') + "time" + std::string(50, ')');
  EXPECT_EQ(printed(nested), "\n[0]:  FUNC  : time\n");

  // The loop appends 127 groups to the first, which makes exactly 128. Each adds 1, so the folded
  // value of 128 also proves that no group was lost or read twice.
  std::string groups = "(1)";
  for (int i = 1; i < 128; i++)
    groups += "+(1)";
  tree_t tree = compile(groups);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->type, AEXP_VALUE);
  EXPECT_EQ(tree->value, 128);
}

TEST_F(expression_test, a_byte_above_127_in_the_text_is_no_bracket_group)
{
  // the text's own byte 255 matches the first group's marker
  define_aliases("\xff"
                 "x=ticking");
  // Were the byte taken for a marker, it would stand for the first bracket group and the right
  // operand would not come out as "ticking".
  EXPECT_EQ(printed("(time)&\xff"
                    "x"),
            "\n[0]:  &&  : (time)&\xff"
            "x\n\n  [1]:  FUNC  : time\n\n  [1]:  FUNC  : ticking\n");
}

TEST_F(expression_test, breaking_errors_print_their_message_and_end_the_run)
{
  // In "time*-1" the minus is split before the "*", which leaves "time*" without a second operand;
  // "time*(-1)" is the form that compiles. An unknown term is only a warning on its own, but under
  // an operator it leaves an operand missing, and that ends the run. The row with percent signs
  // checks that text from the user is printed as it stands and never read as a format.
  const std::pair<std::string, std::string> cases[] = {
    { "time*-1", "Second operand missing for * in : time*" },
    { "!", "First operand missing for ! in : !" },
    { "time&", "Second operand missing for & in : time&" },
    { "&time", "First operand missing for & in : &time" },
    { "nobody&time", "First operand missing for & in : nobody&time" },
    { std::string(51, '(') + "time" + std::string(51, ')'), "too many opening brackets!" },
    { "time)", "Too many closing brackets!" },
    { "(time", "Brackets not closed!" },
    { "buff", "Wrong prefix.sufix combination for : buff" },
    { "buff.", "Wrong prefix.sufix combination for : buff." },
    { "a.b.c.d", "Wrong number of parts(.) in : a.b.c.d" },
    { ".", "Wrong number of parts(.) in : ." },
    { "buff.%s%n.x.y", "Wrong number of parts(.) in : buff.%s%n.x.y" },
    { "this.time", "Could not find value/function (time) for this.time" },
    { "action.nosuch.ticking", "Could not find action (nosuch) for action.nosuch.ticking" },
    // the missing field is named, also under a named action
    { "action.fireball.bogus", "Could not find value/function (bogus) for action.fireball.bogus" },
  };
  for (const auto& [text, message] : cases)
  {
    captured_t o = compile_capturing(text);
    EXPECT_EQ(o.status, 1) << text;
    // the term nobody knows is named before the operand it leaves missing
    std::string warning = text == "nobody&time"
                            ? "Warning(fireball): Unknown term (nobody) is left out of the "
                              "condition\n"
                            : "";
    // The order matters: the warning about the unknown term comes while its operand is compiled,
    // before the operator finds that operand missing.
    EXPECT_EQ(o.out, warning + breaking(message)) << text;
  }
}

TEST_F(expression_test, more_than_128_bracket_groups_is_a_breaking_error)
{
  // One group more than the most allowed: the loop adds 128 to the first, making 129.
  std::string groups = "(1)";
  for (int i = 1; i < 129; i++)
    groups += "+(1)";
  captured_t o = compile_capturing(groups);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, breaking("Too many bracket groups!"));
}

TEST_F(expression_test, text_left_of_not_is_reported_and_ignored)
{
  // Declared outside the lambda so that the tree is still there to inspect after the capture ends.
  tree_t tree;
  captured_t o = capture_stop([&] { tree = compile("time!ticking"); });
  // The run goes on after this message, unlike with the breaking errors.
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.out, "Error(fireball): Unexpected text to the left of unary operator ! in : "
                   "time!ticking\n");
  ASSERT_TRUE(tree);
  // The root keeps the full text as its name, yet its single child is "ticking": the text on the
  // left has no node.
  EXPECT_EQ(tree->to_string(0), "\n[0]:  !  : time!ticking\n\n  [1]:  FUNC  : ticking\n");
}

TEST_F(expression_test, a_long_message_is_written_whole_and_the_trace_gets_it_with_debug)
{
  // The file being replaced has to be closed here, as the simulation closes only the one it holds
  // at the end; stdout must stay open.
  if (sim.output_file != stdout)
    fclose(sim.output_file);
  sim.output_file = tmpfile();  // the simulation closes it
  sim.debug = 1;
  // The 2000 leading characters make the message far longer than a usual line, so a message cut to
  // a fixed length would fail the exact comparison below.
  std::string text = std::string(2000, 'x') + "!ticking";
  captured_t o = compile_capturing(text);
  std::string line =
    "Error(fireball): Unexpected text to the left of unary operator ! in : " + text;
  EXPECT_EQ(o.out, line + "\n");
  // Standard output gets the bare line, while the trace holds the same line behind a prefix. The
  // trace may contain other text too, hence a search and not an equality.
  EXPECT_NE(file_text(sim.output_file).find("Exp.parser warning: " + line + "\n"),
            std::string::npos);
}

TEST(expression_names, each_node_type_prints_its_name)
{
  // The types are written as plain numbers on purpose: inserting or reordering a node type shifts
  // the names and fails here. The first and last rows lie outside the range, where a negative type
  // reads as "NONE" and one past the end as unknown.
  const std::pair<int, const char*> cases[] = {
    { -1, "NONE" },  { 0, "NONE" },     { 1, "&&" },
    { 2, "||" },     { 3, "!" },        { 4, "==" },
    { 5, "<>" },     { 6, ">" },        { 7, "<" },
    { 8, ">=" },     { 9, "<=" },       { 10, "+" },
    { 11, "-" },     { 12, "*" },       { 13, "/" },
    { 14, "VALUE" }, { 15, "INT_PTR" }, { 16, "DOUBLE_PTR" },
    { 17, "BUFF" },  { 18, "FUNC" },    { 19, "Unknown operator!" },
  };
  for (const auto& [type, name] : cases)
    EXPECT_STREQ(act_expression_t::op_name(type), name) << type;
}

// ---------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------

TEST(expression_evaluation, operator_nodes_evaluate_their_operands)
{
  struct case_t
  {
    int type;
    double l, r, result;
  };
  // The NaN rows fix how truth and comparison work: NaN counts as true in "and", is unequal to
  // itself, and fails each ordered comparison it is given here. A quotient by 0 is 0, not
  // infinity. The plain node class yields 0 for the NONE, BUFF and FUNC types, even with operands
  // attached.
  const case_t cases[] = {
    { AEXP_NONE, 5, 5, 0 },  { AEXP_AND, 2, 3, 1 },    { AEXP_AND, 0, 1, 0 },
    { AEXP_AND, NaN, 1, 1 }, { AEXP_OR, 0, 0, 0 },     { AEXP_OR, 0, -2, 1 },
    { AEXP_EQ, 1, 1, 1 },    { AEXP_EQ, NaN, NaN, 0 }, { AEXP_NEQ, 1, 1, 0 },
    { AEXP_NEQ, NaN, 1, 1 }, { AEXP_GT, 2, 1, 1 },     { AEXP_GT, NaN, 0, 0 },
    { AEXP_LT, 1, 2, 1 },    { AEXP_LT, NaN, 0, 0 },   { AEXP_GE, 2, 2, 1 },
    { AEXP_GE, 0, NaN, 0 },  { AEXP_LE, 2, 2, 1 },     { AEXP_LE, 3, 2, 0 },
    { AEXP_PLUS, 2, 3, 5 },  { AEXP_MINUS, 2, 3, -1 }, { AEXP_MUL, 2, 3, 6 },
    { AEXP_DIV, 6, 3, 2 },   { AEXP_DIV, 6, 0, 0 },    { AEXP_BUFF, 1, 1, 0 },
    { AEXP_FUNC, 1, 1, 0 },
  };
  for (const case_t& c : cases)
  {
    act_expression_t node(c.type, "n");
    node.left = constant(c.l);
    node.right = constant(c.r);
    EXPECT_EQ(node.evaluate(), c.result) << c.type << " " << c.l << " " << c.r;
  }

  // Negation has a node class of its own, so it cannot share the loop above. Only 0 is false: NaN
  // is true, and its negation is therefore 0.
  const std::pair<double, double> nots[] = { { 0, 1 }, { 2, 0 }, { NaN, 0 } };
  for (const auto& [operand, result] : nots)
  {
    op_not_expression_t node("n");
    node.left = constant(operand);
    EXPECT_EQ(node.evaluate(), result) << operand;
    // ok() is the yes-or-no reading of evaluate(): it holds for whatever is not 0.
    EXPECT_EQ(node.ok(), result != 0) << operand;
  }
  EXPECT_TRUE(act_expression_t(AEXP_VALUE, "nan", NaN).ok());
}

TEST(expression_evaluation, logical_operators_and_quotients_skip_what_cannot_matter)
{
  struct case_t
  {
    const char* what;
    int type;
    double other;       // the constant operand
    bool counted_left;  // the counted operand comes first
    int reads;
  };
  // "and" and "or" read their left operand first and touch the right one only if it can still
  // change the result. A quotient does the opposite and looks at the divisor first, so with a
  // divisor of 0 the counted left side is never read.
  const case_t cases[] = {
    { "false and", AEXP_AND, 0, false, 0 },    { "true and", AEXP_AND, 1, false, 1 },
    { "true or", AEXP_OR, 1, false, 0 },       { "false or", AEXP_OR, 0, false, 1 },
    { "quotient by 0", AEXP_DIV, 0, true, 0 },
  };
  for (const case_t& c : cases)
  {
    int reads = 0;
    // "and" and "or" are built from their own classes, whereas the quotient is evaluated by the
    // general node class.
    tree_t node(c.type == AEXP_AND  ? new op_and_expression_t("n")
                : c.type == AEXP_OR ? new op_or_expression_t("n")
                                    : new act_expression_t(c.type, "n"));
    act_expression_t* counted = new counting_node_t(1, &reads);
    node->left = c.counted_left ? counted : constant(c.other);
    node->right = c.counted_left ? constant(c.other) : counted;
    // The result is of no interest here, only the number of reads it took.
    node->evaluate();
    EXPECT_EQ(reads, c.reads) << c.what;
  }
}

TEST_F(expression_test, terms_read_the_fight_at_every_evaluation)
{
  // The clock and the health fields give the expected time to die: 750 damage in 12 s is 62.5 per
  // second, and the remaining 250 health last 250/62.5 = 4 s. The health percentage is 250/1000,
  // or 25.
  sim.current_time = 12;
  sim.target->initial_health = 1000;
  sim.target->current_health = 250;
  sim.target->total_dmg = 750;
  sim.target->vulnerable = 2;
  sim.target->invulnerable = 1;
  sim.target->debuffs.improved_shadow_bolt = 3;
  player->moving = 1;
  player->distance = 25;
  player->resource_max[RESOURCE_MANA] = 1000;
  player->resource_current[RESOURCE_MANA] = 500;
  action->trigger_gcd = 1.5;
  action->ticking = 1;
  action->current_tick = 2;
  action->num_ticks = 5;
  // With the clock at 12 this leaves 8 s for "remains".
  action->duration_ready = 20;
  action->base_execute_time = 2.5;
  // Ready 1 s after the current time, while the action below was ready 2 s ago; together they show
  // both a positive remainder and one cut off at 0.
  make("scorch")->duration_ready = 13;
  make("frostbolt")->duration_ready = 10;

  // Several spellings share one value, such as "cast", "cast_time" and "execute_time". The
  // prefixes "action", "spell" and "dot" reach a named action in the same way, in any letter case.
  // The last row divides by a difference that is 0 only at run time, so it tests evaluation and
  // not folding.
  const std::pair<const char*, double> cases[] = {
    { "time", 12 },
    { "global.time", 12 },
    { "time_to_die", 4 },
    { "health_percentage", 25 },
    { "health_perc", 25 },
    { "vulnerable", 2 },
    { "invulnerable", 1 },
    { "moving", 1 },
    { "move", 1 },
    { "distance", 25 },
    { "player.distance", 25 },
    { "mana_perc", 50 },
    { "mana_percentage", 50 },
    { "gcd", 1.5 },
    { "ticking", 1 },
    { "active", 1 },
    { "this.ticking", 1 },
    { "current_tick", 2 },
    { "tick", 2 },
    { "num_ticks", 5 },
    { "expire_time", 20 },
    { "expire", 20 },
    { "remains", 8 },
    { "remains_time", 8 },
    { "cast", 2.5 },
    { "cast_time", 2.5 },
    { "execute_time", 2.5 },
    { "action.scorch.remains", 1 },
    { "spell.Scorch.remains", 1 },
    { "dot.scorch.expire", 13 },
    { "action.frostbolt.remains", 0 },  // never negative
    { "debuff.isb", 3 },
    { "remains>7&ticking", 1 },
    { "time/(gcd-gcd)", 0 },
  };
  for (const auto& [text, value] : cases)
  {
    tree_t tree = compile(text, EXP_RES_NUMBER);
    ASSERT_TRUE(tree) << text;
    EXPECT_DOUBLE_EQ(tree->evaluate(), value) << text;
  }

  // Compiled while the clock reads 12 and evaluated at 30: the node has to read the clock each
  // time and must not keep the value from its compile.
  tree_t later = compile("time");
  sim.current_time = 30;
  EXPECT_EQ(later->evaluate(), 30);
}

TEST_F(expression_test, mana_percentage_of_a_player_without_mana_is_0)
{
  // This test gives the player no mana, so the percentage would be 0 divided by 0; the expected 0
  // keeps NaN, which counts as true, out of conditions.
  tree_t tree = compile("mana_perc");
  EXPECT_EQ(tree->evaluate(), 0);
}

TEST_F(expression_test, buff_terms_read_stacks_or_time_as_the_suffix_and_kind_ask)
{
  // Stacks of 3 and 20-12 = 8 s remaining are different numbers, so each row shows which of the
  // two was read. The last trigger at 11 s is 1 s old, more than the reaction time of 0.5 s, and a
  // 2.5 s cast started now lands at 14.5 s, before the buff ends at 20 s.
  pbuff_t* x = new pbuff_t(player, "x", 10);  // the buff list owns it
  sim.current_time = 12;
  sim.reaction_time = 0.5;
  action->base_execute_time = 2.5;
  x->stacks = 3;
  x->expires_at = 20;
  x->last_trigger = 11;

  struct case_t
  {
    const char* text;
    int kind;
    int type;
    double value;
  };
  // The type column shows how the value is obtained: the stacks are read straight through a
  // pointer to the field, the time-based forms go through a buff node. An explicit suffix
  // outweighs the requested kind, so "buff.x.stacks" stays 3 even where a number is asked for.
  const case_t cases[] = {
    { "x", EXP_RES_BOOL, AEXP_DOUBLE_PTR, 3 },
    { "X", EXP_RES_BOOL, AEXP_DOUBLE_PTR, 3 },
    { "buff.x", EXP_RES_BOOL, AEXP_DOUBLE_PTR, 3 },
    { "buffs.x", EXP_RES_BOOL, AEXP_DOUBLE_PTR, 3 },
    { "buff.x", EXP_RES_NUMBER, AEXP_BUFF, 8 },
    { "x", EXP_RES_NUMBER, AEXP_BUFF, 8 },
    { "buff.x>5", EXP_RES_BOOL, AEXP_GT, 1 },  // the operands of ">" ask for numbers
    { "buff.x.remains", EXP_RES_BOOL, AEXP_BUFF, 8 },
    { "x.remains", EXP_RES_BOOL, AEXP_BUFF, 8 },
    { "buff.x.stacks", EXP_RES_NUMBER, AEXP_DOUBLE_PTR, 3 },
    { "buff.x.value", EXP_RES_NUMBER, AEXP_DOUBLE_PTR, 3 },
    { "buff.x.buff", EXP_RES_NUMBER, AEXP_DOUBLE_PTR, 3 },
    { "buff.x.stacks>2", EXP_RES_BOOL, AEXP_GT, 1 },
    { "buff.x.think", EXP_RES_BOOL, AEXP_BUFF, 1 },
    { "buff.x.time_to_think", EXP_RES_BOOL, AEXP_BUFF, 1 },
    { "buff.x.time_to_execute", EXP_RES_BOOL, AEXP_BUFF, 1 },
    { "buff.x.time_to_do", EXP_RES_BOOL, AEXP_BUFF, 1 },
  };
  for (const case_t& c : cases)
  {
    tree_t tree = compile(c.text, c.kind);
    ASSERT_TRUE(tree) << c.text;
    EXPECT_EQ(tree->type, c.type) << c.text;
    EXPECT_EQ(tree->evaluate(), c.value) << c.text;
  }

  // too fresh to react to, and ending before a 2.5 s cast would land
  tree_t think = compile("buff.x.think");
  tree_t execute = compile("buff.x.time_to_execute");
  tree_t both = compile("buff.x.time_to_do");
  tree_t remains = compile("buff.x.remains");
  // Triggered 0.2 s ago, which is less than the 0.5 s reaction time.
  x->last_trigger = 11.8;
  // Ends at 14 s, but a cast begun at 12 s would land at 14.5 s. Either this or the fresh trigger
  // is enough to make the combined term false.
  x->expires_at = 14;
  EXPECT_EQ(think->evaluate(), 0);
  EXPECT_EQ(execute->evaluate(), 0);
  EXPECT_EQ(both->evaluate(), 0);
  EXPECT_EQ(remains->evaluate(), 2);
  // A buff without stacks has no time left, although its end still lies 2 s ahead.
  x->stacks = 0;
  EXPECT_EQ(remains->evaluate(), 0);
}

TEST_F(expression_test, old_buff_terms_read_the_field_or_the_time_to_its_expiration)
{
  sim.current_time = 12;
  player->buffs.bloodlust = 1;
  player->buffs.tier8_2pc = 1;
  player->buffs.cast_time_reduction = 0.25;
  // A local event that is never posted: the terms only read its two times. The player's pointer to
  // it is cleared further down, before the event goes out of scope.
  event_t expiration(&sim, player, "tier8_2pc");
  expiration.time = 15;
  // Later than the event's own time, as after a lazy reschedule. The remaining time must count
  // from here: 18-12 = 6, not 15-12 = 3.
  expiration.reschedule_time = 18;
  player->expirations.tier8_2pc = &expiration;

  struct case_t
  {
    const char* text;
    int kind;
    double value;
  };
  // A buff field without an expiration gives its field value for either kind. One that has an
  // expiration gives the time left when a number is wanted, unless the suffix "value" asks for the
  // field.
  const case_t cases[] = {
    { "buff.bloodlust", EXP_RES_BOOL, 1 },
    { "buff.bloodlust", EXP_RES_NUMBER, 1 },  // no expiration of its own
    { "buff.tier8_2pc", EXP_RES_NUMBER, 6 },  // the later of the two times
    { "buff.tier8_2pc", EXP_RES_BOOL, 1 },
    { "buff.tier8_2pc.value", EXP_RES_NUMBER, 1 },
    { "buff.tier8_2pc.remains", EXP_RES_BOOL, 6 },
    { "buff.cast_time_reduction", EXP_RES_NUMBER, 0.25 },
    { "buff.tier7_4pc", EXP_RES_NUMBER, 0 },
  };
  for (const case_t& c : cases)
  {
    tree_t tree = compile(c.text, c.kind);
    ASSERT_TRUE(tree) << c.text;
    EXPECT_EQ(tree->type, AEXP_BUFF) << c.text;
    // The node is named by the full term, with prefix and suffix, not by the bare buff name.
    EXPECT_EQ(tree->name, c.text) << c.text;
    EXPECT_DOUBLE_EQ(tree->evaluate(), c.value) << c.text;
  }

  // the plural prefix reaches the player's terms too
  tree_t plural = compile("buffs.bloodlust");
  ASSERT_TRUE(plural);
  EXPECT_EQ(plural->evaluate(), 1);

  // set with nothing pending still reads as a little time left
  tree_t time_left = compile("buff.tier8_2pc", EXP_RES_NUMBER);
  // The field is still set but the event is gone. A small positive 0.1 stands in for the unknown
  // time, so that a test for time left does not claim the buff is down.
  player->expirations.tier8_2pc = nullptr;
  EXPECT_DOUBLE_EQ(time_left->evaluate(), 0.1);
  player->buffs.tier8_2pc = 0;
  EXPECT_EQ(time_left->evaluate(), 0);
}

TEST_F(expression_test, option_glyph_and_item_terms_are_constants_of_the_compile)
{
  sim.iterations = 77;
  // The names are separated by both "/" and ",", and each of them must be found.
  player->glyphs_str = "glyph_of_fireball/glyph_of_frost_nova,glyph_of_x";
  // An item answers to its slot name as well as to its encoded name; the cases below use both for
  // the same trinket.
  item_t& trinket = player->items[SLOT_TRINKET_1];
  trinket.encoded_name_str = "greatness";
  trinket.stats.set_stat(STAT_STAMINA, 90);

  // An empty slot is a known item that reads 0, and so is a stat the item lacks. The "gear" prefix
  // looks among glyphs and items alike. Every row has to yield a plain constant, since these
  // values do not change during a fight.
  const std::pair<const char*, double> cases[] = {
    { "option.iterations", 77 },
    { "options.max_time", 300 },
    { "option.name", 1 },  // a text option: whether it is set
    { "option.save", 0 },
    { "option.distance", 0 },
    { "glyph.glyph_of_fireball", 1 },
    { "glyph.glyph_of_x", 1 },
    { "item.trinket1", 1 },
    { "item.greatness", 1 },
    { "item.trinket1.sta", 90 },
    { "item.greatness.sp", 0 },
    { "item.trinket2", 0 },
    { "gear.glyph_of_frost_nova", 1 },
    { "gear.trinket1.sta", 90 },
  };
  for (const auto& [text, value] : cases)
  {
    tree_t tree = compile(text);
    ASSERT_TRUE(tree) << text;
    EXPECT_EQ(tree->type, AEXP_VALUE) << text;
    EXPECT_EQ(tree->value, value) << text;
  }

  // 77>50 folds to 1 at compile time, and a true constant beside "&" drops out. Only "time>1" is
  // left to evaluate, under the name of the whole condition.
  EXPECT_EQ(printed("option.iterations>50&time>1"),
            "\n[0]:  >  : option.iterations>50&time>1\n\n  [1]:  FUNC  : time\n"
            "\n  [1]:  VALUE(1.00)   : 1\n");
  tree_t frozen = compile("option.iterations");
  // Changing the option after the compile has no effect on the tree, unlike the terms that read
  // the fight.
  sim.iterations = 5;
  EXPECT_EQ(frozen->evaluate(), 77);
}

// A term whose name or suffix nothing reads is a term nobody knows, left out
// with the warning; the names beside them keep their values.
TEST_F(expression_test, terms_that_name_nothing_are_unknown_terms)
{
  new pbuff_t(player, "x", 10);  // the buff list owns it
  player->glyphs_str = "glyph_of_fireball";
  // Most rows pair a valid name with a suffix that nothing reads. The suffix alone makes the whole
  // term unknown; it must not be dropped quietly while the name still gives a value.
  const char* const unknown[] = {
    "buff.x.anything",        "buff.bloodlust.upp",
    "buffs.tier8_2pc.bogus",  "x.upp",
    "talent.no_such_talent",  "talents.no_such_talent",
    "option.no_such_option",  "option.iterations.x",
    "glyph.glyph_of_nothing", "glyph.glyph_of_fireball.x",
    "item.trinket1.xyz",      "item.trinket2.xyz",
    "gear.trinket1.xyz",      "debuff.isb.bogus",
    "player.distance.x",      "time.x",
    "global.time.x",          "ticking.x",
    "this.ticking.x",         "allow_early_recast.x",
  };
  for (const char* text : unknown)
  {
    captured_t o = capture_stop([&] { EXPECT_EQ(printed(text), "(none)") << text; });
    EXPECT_EQ(o.status, -1) << text;
    EXPECT_EQ(o.out, "Warning(fireball): Unknown term (" + std::string(text) +
                       ") is left out of the condition\n")
      << text;
  }
  // The counterpart of the table above: the same names with suffixes that are read.
  // "item.trinket2.sta" belongs here although the slot is empty, as the stat name is valid.
  const char* const known[] = {
    "buff.x.remains", "buff.x.think",      "buff.bloodlust.remains", "buff.tier8_2pc.stacks",
    "debuff.isb",     "debuff.isb.value",  "player.distance",        "glyph.glyph_of_fireball",
    "item.trinket2",  "item.trinket2.sta", "option.iterations",      "this.ticking",
  };
  for (const char* text : known)
  {
    captured_t o = capture_stop([&] { EXPECT_NE(printed(text), "(none)") << text; });
    // Checks that no warning was printed, which a non-null tree alone would not show.
    EXPECT_EQ(o.out, "") << text;
  }
}

// A class's talent rows hold ranks: "talent.<name>" reads the rank given.
TEST_F(expression_test, talent_terms_read_the_rank_of_the_class_talent)
{
  player_t* mage = player_t::create(&sim, "mage", "Mia");
  ASSERT_TRUE(mage);
  // The rank goes in as text through the class's own option table, the way a user's setting would.
  ASSERT_TRUE(option_t::parse(&sim, mage->get_options(), "ignite", "3"));
  mage->initialized = 1;
  // The action has to belong to the mage, because talent terms are looked up through the action's
  // player.
  action_t* spell = make("spell", mage);
  // A talent the class has but the player did not take is a known term with rank 0, not an unknown
  // one.
  const std::pair<const char*, double> cases[] = {
    { "talent.ignite", 3 },
    { "talents.ignite", 3 },
    { "talent.pyroblast", 0 },
    { "talent.ignite>2", 1 },
  };
  for (const auto& [text, value] : cases)
  {
    // compile() always uses the fixture's action, so the factory is called directly with the
    // mage's.
    tree_t tree(act_expression_t::create(spell, text, std::string(), EXP_RES_NUMBER));
    ASSERT_TRUE(tree) << text;
    EXPECT_EQ(tree->type, AEXP_VALUE) << text;
    EXPECT_EQ(tree->value, value) << text;
  }
}

TEST_F(expression_test, allow_early_recast_sets_the_option_and_stands_for_true)
{
  for (const char* text : { "allow_early_recast", "global.allow_early_recast" })
  {
    // Cleared for each spelling, so that the second one has to set the option itself and does not
    // pass on the work of the first.
    action->allow_early_recast = 0;
    tree_t tree = compile(text);
    ASSERT_TRUE(tree) << text;
    EXPECT_EQ(tree->type, AEXP_VALUE) << text;
    EXPECT_EQ(tree->value, 1) << text;
    // Compiling the term has a side effect: it sets the option on the action. The constant 1 only
    // keeps the surrounding condition valid.
    EXPECT_EQ(action->allow_early_recast, 1) << text;
  }
  // As a true constant the term disappears from the "&", which leaves the comparison as the whole
  // tree.
  EXPECT_EQ(printed("allow_early_recast&time>1"),
            "\n[0]:  >  : allow_early_recast&time>1\n\n  [1]:  FUNC  : time\n"
            "\n  [1]:  VALUE(1.00)   : 1\n");
}

TEST_F(expression_test, unknown_terms_reach_the_class_hook_with_their_parts)
{
  // Notes the arguments of each call and then passes it on to the base class, so an unknown term
  // still ends as unknown.
  struct hook_player_t : public test_player_t
  {
    std::vector<std::tuple<std::string, std::string, std::string, int>> calls;
    using test_player_t::test_player_t;
    act_expression_t* create_expression(action_t* a, const std::string& name,
                                        const std::string& prefix, const std::string& suffix,
                                        int kind) override
    {
      calls.emplace_back(name, prefix, suffix, kind);
      return player_t::create_expression(a, name, prefix, suffix, kind);
    }
  };
  auto* hooked = new hook_player_t(&sim, "Hook");
  hooked->initialized = 1;
  // Replaces the fixture's action, since compile() reaches the hook through the player of that
  // action.
  action = make("fireball", hooked);

  typedef std::tuple<std::string, std::string, std::string, int> call_t;
  // With two parts, a known prefix such as "player" takes the first place; otherwise the first
  // part is the name and the second the suffix. Plural prefixes arrive as singular.
  // "global.ticking" gets here because "ticking" is a field of an action and not a global value.
  // The operand of ">" asks for a number, as the last row shows.
  const std::pair<const char*, call_t> cases[] = {
    { "foo", { "foo", "", "", EXP_RES_BOOL } },
    { "foo.bar", { "foo", "", "bar", EXP_RES_BOOL } },
    { "player.foo", { "foo", "player", "", EXP_RES_BOOL } },
    { "other.foo.bar", { "foo", "other", "bar", EXP_RES_BOOL } },
    { "global.ticking", { "ticking", "global", "", EXP_RES_BOOL } },
    { "buff.foo.remains", { "foo", "buff", "remains", EXP_RES_BOOL } },
    { "buffs.foo", { "foo", "buff", "", EXP_RES_BOOL } },
    { "debuffs.foo", { "foo", "debuff", "", EXP_RES_BOOL } },
    { "foo>1", { "foo", "", "", EXP_RES_NUMBER } },
  };
  for (const auto& [text, call] : cases)
  {
    // Cleared so that the count below covers this term alone.
    hooked->calls.clear();
    // clang 14 cannot capture a structured binding, only a copy of it
    capture_stop([&, text = text] { compile(text); });
    // The hook must be asked once per term, no more; the assertion also guards the access to the
    // first call.
    ASSERT_EQ(hooked->calls.size(), 1u) << text;
    EXPECT_EQ(hooked->calls[0], call) << text;
  }
}

// ---------------------------------------------------------------------------
// Aliases
// ---------------------------------------------------------------------------

TEST_F(expression_test, aliases_parse_into_names_and_texts)
{
  // Both "/" and "\" separate definitions, and empty pieces between separators are skipped. The
  // name ends at the first "=", so a text may contain further ones, as in "UP=z=w". Names are
  // stored in lower case.
  const std::pair<const char*, std::vector<std::pair<std::string, std::string>>> cases[] = {
    { "a=x", { { "a", "x" } } },
    { "a=x/ b = y \\UP=z=w", { { "a", "x" }, { "b", "y" }, { "up", "z=w" } } },
    { "//a=x//  /", { { "a", "x" } } },
  };
  for (const auto& [text, expected] : cases)
  {
    alias_t alias;
    alias.alias_str = text;
    alias.init_parse(&sim);
    ASSERT_EQ(alias.names.size(), expected.size()) << text;
    for (size_t i = 0; i < expected.size(); i++)
    {
      EXPECT_EQ(alias.names[i], expected[i].first) << text;
      EXPECT_EQ(alias.texts[i], expected[i].second) << text;
    }
  }
  alias_t alias;
  alias.alias_str = "burst=time>1";
  alias.init_parse(&sim);
  // The name looked up is trimmed and lowered as well, so it matches however it was typed. A mere
  // beginning of a name is no match, and a name that is not found gives an empty text.
  EXPECT_EQ(alias.find(" BURST "), "time>1");
  EXPECT_EQ(alias.find("bur"), "");
}

TEST_F(expression_test, alias_definitions_without_a_name_end_the_run)
{
  // The first text has a good definition followed by one without "=", the second has an "=" with
  // nothing before it. One bad piece is enough to stop the run.
  for (const char* text : { "a=x/oops", "=x" })
  {
    alias_t alias;
    alias.alias_str = text;
    captured_t o = capture_stop([&] { alias.init_parse(&sim); });
    EXPECT_EQ(o.status, 1) << text;
    EXPECT_EQ(o.out, "Alias definition must be in name=text  format\n") << text;
  }
}

TEST_F(expression_test, a_redefined_alias_keeps_its_new_text_and_says_so)
{
  captured_t o = capture_stop([&] { define_aliases("x=time/x= ticking"); });
  // A second definition is reported but does not end the run; the later text replaces the earlier.
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.out, "Redefinition of alias (x):  ticking");
  EXPECT_EQ(sim.alias.find("x"), " ticking");
}

TEST_F(expression_test, an_alias_compiles_its_text_in_the_terms_place)
{
  define_aliases("burst=time>5&ticking/time=ticking/twice=burst&burst");
  tree_t used = compile("burst|gcd>1");
  // An alias behaves as if its text stood in brackets. Without them "&" would be split first, and
  // "time>5&ticking|gcd>1" would mean time>5&(ticking|gcd>1).
  tree_t written = compile("(time>5&ticking)|gcd>1");
  ASSERT_TRUE(used && written);
  // Only the operands are compared: the two roots print different names, because their source
  // texts differ.
  EXPECT_EQ(used->left->to_string(1), written->left->to_string(1));
  EXPECT_EQ(used->right->to_string(1), written->right->to_string(1));

  // a built-in term wins over an alias of its name
  EXPECT_EQ(printed("time"), "\n[0]:  FUNC  : time\n");
  // The alias "time" stands for "ticking", so reading the clock's 3 proves that the built-in term
  // was used.
  sim.current_time = 3;
  EXPECT_EQ(compile("time")->evaluate(), 3);
  // the same alias twice is no loop
  EXPECT_TRUE(compile("twice"));
  EXPECT_TRUE(compile("burst&burst"));
}

TEST_F(expression_test, an_alias_that_reaches_itself_is_a_breaking_error)
{
  // One alias names itself directly, the other two name each other. The message gives the alias
  // that comes round again, which for the pair is the one the condition started from.
  define_aliases("loop=loop&ticking/a=b|time/b=gcd&a");
  const std::pair<const char*, const char*> cases[] = {
    { "loop", "Alias (loop) using same alias in infinite loop !" },
    { "a", "Alias (a) using same alias in infinite loop !" },
    { "b", "Alias (b) using same alias in infinite loop !" },
  };
  for (const auto& [text, message] : cases)
  {
    captured_t o = compile_capturing(text);
    EXPECT_EQ(o.status, 1) << text;
    EXPECT_EQ(o.out, breaking(message)) << text;
  }
}

// ---------------------------------------------------------------------------
// Limits of one condition
// ---------------------------------------------------------------------------

TEST_F(expression_test, a_condition_nests_at_most_1000_levels_of_operators_and_aliases)
{
  // each "!" is a level, and so is each operator of a chain, which groups to
  // the right
  std::string chain = "time";
  // Adds 999 operators after the first term. Grouped to the right they make 999 levels, and the
  // last term is the thousandth.
  for (int i = 1; i < 1000; i++)
    chain += "|ticking";
  // Makes "time" non-zero and therefore true; "ticking" is not set.
  sim.current_time = 2;
  for (const std::string& text : { std::string(999, '!') + "time", chain })
  {
    tree_t tree = compile(text);
    ASSERT_TRUE(tree);
    // an odd number of "!" before a true term, and a chain with one true term
    EXPECT_EQ(tree->evaluate(), text[0] == '!' ? 0 : 1) << text.substr(0, 20);
  }
  // the alias's own term is a level too
  define_aliases("deep=" + std::string(998, '!') + "time");
  EXPECT_TRUE(compile("deep"));

  const std::string too_deep = breaking("Condition nests more than 1000 levels deep");
  // Each of the short texts is one level over the limit: 1000 negations and a term, a chain with
  // one more operator, and a negation before the full alias. The text with 20000 negations has to
  // meet the same limit instead of descending that far.
  for (const std::string& text :
       { std::string(1000, '!') + "time", std::string(20000, '!') + "time", chain + "|gcd",
         std::string("!deep") })
  {
    captured_t o = compile_capturing(text);
    // The texts are long, so a failure shows only their first 20 characters.
    EXPECT_EQ(o.status, 1) << text.substr(0, 20);
    EXPECT_EQ(o.out, too_deep) << text.substr(0, 20);
  }
}

TEST_F(expression_test, a_condition_makes_at_most_100000_nodes_whatever_its_aliases_do)
{
  // every alias doubles the one before: 2^16 leaves and their operators
  // make more than 100,000 nodes
  std::string aliases = "a0=time";
  // Each alias joins two uses of the one before, so "a" followed by n expands to 2^n leaves and
  // 2^n-1 operators while its definition stays short.
  for (int i = 1; i <= 17; i++)
  {
    // built by appending: "a" + std::to_string(...) trips a false -Wrestrict at -O3
    std::string before = "a";
    before += std::to_string(i - 1);
    aliases += "/a" + std::to_string(i) + "=" + before + "&" + before;
  }
  define_aliases(aliases);
  // 1024 leaves and 1023 operators make 2047 nodes, well under the limit.
  EXPECT_TRUE(compile("a10"));
  // 65536 leaves and 65535 operators would make 131071 nodes. The nesting stays shallow, so it is
  // the node count that stops the compile and not the depth limit.
  captured_t o = compile_capturing("a16");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, breaking("Condition needs more than 100000 nodes"));
}

TEST_F(expression_test, a_condition_with_its_aliases_written_out_holds_at_most_16_MB)
{
  // 100 kB per use: a few fit, 256 do not
  std::string aliases = "a0=(" + std::string(100000, ' ') + "time)";
  for (int i = 1; i <= 8; i++)
  {
    // built by appending: "a" + std::to_string(...) trips a false -Wrestrict at -O3
    std::string before = "a";
    before += std::to_string(i - 1);
    aliases += "/a" + std::to_string(i) + "=" + before + "&" + before;
  }
  define_aliases(aliases);
  // Four uses of the long text come to about 400,000 characters.
  EXPECT_TRUE(compile("a2"));
  // 256 uses would come to about 25.6 million characters, past the limit of 16,777,216, though
  // they need only 511 nodes; the node limit alone would not catch this.
  captured_t o = compile_capturing("a8");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, breaking("Condition grows beyond 16777216 characters through its aliases"));
}

TEST_F(expression_test, a_long_chain_names_its_nodes_from_the_one_text)
{
  // 1000 terms 2000 blanks apart: every level names a part of the same
  // 2 MB text instead of a copy of its own
  std::string blanks(2000, ' ');
  std::string text = "time";
  // Each step adds 2000+1+2000+7 = 4008 characters. If every level copied the rest of the text for
  // its name, the copies would add up to about 2 GB.
  for (int i = 1; i < 1000; i++)
    text += blanks + "|" + blanks + "ticking";
  tree_t tree = compile(text);
  ASSERT_TRUE(tree);
  const act_expression_t* node = tree.get();
  int levels = 1;
  // Follows the right operands down, since the chain groups to the right. The last term has no
  // right operand and ends the walk.
  for (; node->right; node = node->right, levels++)
  {
    EXPECT_EQ(node->left->name, levels == 1 ? "time" : "ticking");
    // Compares addresses and not contents: each name ends at the same byte as the root's name,
    // which holds only if they all look into one buffer. A tree must therefore keep that text
    // alive as long as its nodes are used.
    EXPECT_EQ(node->name.data() + node->name.size(), tree->name.data() + tree->name.size());
  }
  // The count starts at 1 for the root, and 999 steps to the right reach the last term.
  EXPECT_EQ(levels, 1000);
  EXPECT_EQ(tree->name.size(), text.size());
}

// ---------------------------------------------------------------------------
// The "if" option
// ---------------------------------------------------------------------------

TEST_F(expression_test, the_condition_gates_readiness_once_compiled)
{
  action->parse_options(nullptr, "if=time>5");
  action_t* unknown = make("scorch");
  // "if_buff" is another spelling of the same option.
  unknown->parse_options(nullptr, "if_buff=nobody_knows");

  sim.current_time = 1;
  EXPECT_FALSE(action->ready());
  // The state is 1 once the action holds a compiled condition and 0 when it has none to test.
  EXPECT_EQ(action->if_state, 1);
  sim.current_time = 6;
  EXPECT_TRUE(action->ready());

  // A condition that compiles to nothing does not block the action: it counts as ready, as if it
  // had no condition.
  EXPECT_TRUE(unknown->ready());
  EXPECT_EQ(unknown->if_state, 0);
  EXPECT_EQ(unknown->if_expression, nullptr);
}

TEST_F(expression_test, initialisation_compiles_every_condition_before_any_fight)
{
  // Only stores the text; the compile follows in init_parse, which the helper below calls.
  action->parse_options(nullptr, "if=time>5");
  action_t* plain = make("scorch");
  sim.debug_exp = 1;
  // No alias is needed here. The call is made for its other effect, compiling the waiting
  // conditions, and with debug_exp set it prints each tree.
  captured_t o = capture_stop([&] { define_aliases(""); });
  EXPECT_EQ(action->if_state, 1);
  EXPECT_EQ(plain->if_state, 0);
  EXPECT_EQ(o.out, "\n[0]:  >  : time>5\n\n  [1]:  FUNC  : time\n\n  [1]:  VALUE(5.00)   : 5\n");

  // compiled once: a later readiness test prints nothing more
  sim.current_time = 6;
  // The tree would be printed again if ready() compiled a second time.
  o = capture_stop([&] { action->ready(); });
  EXPECT_EQ(o.out, "");
}

// ---------------------------------------------------------------------------
// Through the real binary
// ---------------------------------------------------------------------------

TEST(expressions_e2e, debug_exp_prints_each_condition_once_whatever_the_threads)
{
  // The upper-case TIME of the condition has to appear in lower case. "&" is split first, so it is
  // the root and the "|" hangs below it on the right.
  const std::string tree = "\n[0]:  &&  : time>2&ticking|buff.bloodlust\n"
                           "\n  [1]:  >  : time>2\n\n    [2]:  FUNC  : time\n"
                           "\n    [2]:  VALUE(2.00)   : 2\n"
                           "\n  [1]:  ||  : ticking|buff.bloodlust\n"
                           "\n    [2]:  FUNC  : ticking\n\n    [2]:  BUFF  : buff.bloodlust\n";
  for (const char* threads : { "threads=1", "threads=3" })
  {
    e2e_t h;
    run_result_t r = h.run({ "mage=Ann", "actions=wait,if=TIME>2&ticking|buff.bloodlust",
                             "debug_exp=1", "iterations=6", "max_time=10", threads });
    EXPECT_EQ(r.status, 0) << r.out;
    // Searching for the whole tree as one string also checks that output from several threads does
    // not break it apart.
    EXPECT_EQ(count_of(r.out, tree), 1) << threads << r.out;
  }
}

// Every class's glyphs and talents as conditions read them: a name the
// class has keeps its value, set or not (a glyph by either spelling or by
// its switch, never a talent of the same name); one it lacks, like a suffix
// nothing reads, is the unknown-term warning, said once on four threads.
TEST(expressions_e2e, each_class_names_its_own_glyphs_and_talents)
{
  // A known glyph or talent folds to a constant. The newline at the end matters for the count:
  // without it the line for "glyph.shadow" would also be found in the one for
  // "glyph.shadow_word_death".
  auto value = [](double v, const std::string& term) {
    return "\n[0]:  VALUE(" + std::to_string((int)v) + ".00)   : " + term + "\n";
  };
  // "wait" is the name of the action that carries the condition, and each row uses only that
  // action.
  auto unknown = [](const std::string& term) {
    return "Warning(wait): Unknown term (" + term + ") is left out of the condition\n";
  };
  struct row_t
  {
    const char* keyword;
    std::vector<std::string> options;
    std::vector<std::pair<std::string, std::string>> terms;  // condition, what it prints
  };
  // clang-format off
  const row_t rows[] = {
    // an unread glyphs text gives no glyph
    { "death_knight", { "glyph_heart_strike=1", "butchery=2", "glyphs=blood_tap" },
      { { "glyph.heart_strike", value(1, "glyph.heart_strike") },
        { "glyph.blood_tap", value(0, "glyph.blood_tap") },
        { "talent.butchery", value(2, "talent.butchery") },
        { "talent.subversion", value(0, "talent.subversion") },
        { "glyph.heart_strik", unknown("glyph.heart_strik") },
        { "talent.butcher", unknown("talent.butcher") } } },
    { "druid", { "glyphs=berserk", "balance_of_power=2" },
      { { "glyph.berserk", value(1, "glyph.berserk") }, { "glyph.focus", value(0, "glyph.focus") },
        { "talent.balance_of_power", value(2, "talent.balance_of_power") },
        { "glyph.bogus", unknown("glyph.bogus") }, { "talent.bogus", unknown("talent.bogus") } } },
    { "hunter", { "glyphs=aspect_of_the_viper", "aimed_shot=1" },
      { { "glyph.aspect_of_the_viper", value(1, "glyph.aspect_of_the_viper") },
        { "glyph.aimed_shot", value(0, "glyph.aimed_shot") },
        { "talent.aimed_shot", value(1, "talent.aimed_shot") },
        { "glyph.bogus", unknown("glyph.bogus") }, { "talent.bogus", unknown("talent.bogus") } } },
    { "mage", { "glyphs=fire_ball", "arcane_barrage=1" },
      { { "glyph.fireball", value(1, "glyph.fireball") },
        { "glyph.frostbolt", value(0, "glyph.frostbolt") },
        { "glyph.arcane_barrage", value(0, "glyph.arcane_barrage") },
        { "talent.arcane_barrage", value(1, "talent.arcane_barrage") },
        { "glyph.bogus", unknown("glyph.bogus") }, { "talent.bogus", unknown("talent.bogus") },
        { "option.bogus", unknown("option.bogus") },
        { "buff.bloodlust.upp", unknown("buff.bloodlust.upp") },
        { "item.head.xyz", unknown("item.head.xyz") } } },
    { "paladin", { "glyph_judgement=1", "benediction=1", "glyphs=consecration" },
      { { "glyph.judgement", value(1, "glyph.judgement") },
        { "glyph.consecration", value(0, "glyph.consecration") },
        { "talent.benediction", value(1, "talent.benediction") },
        { "glyph.bogus", unknown("glyph.bogus") }, { "talent.bogus", unknown("talent.bogus") } } },
    { "priest", { "glyphs=shadow_word_death", "glyph_penance=1", "aspiration=1" },
      { { "glyph.shadow_word_death", value(1, "glyph.shadow_word_death") },
        { "glyph.penance", value(1, "glyph.penance") }, { "glyph.shadow", value(0, "glyph.shadow") },
        { "talent.aspiration", value(1, "talent.aspiration") },
        { "glyph.bogus", unknown("glyph.bogus") }, { "talent.bogus", unknown("talent.bogus") } } },
    { "rogue", { "glyphs=backstab", "adrenaline_rush=1" },
      { { "glyph.backstab", value(1, "glyph.backstab") },
        { "glyph.adrenaline_rush", value(0, "glyph.adrenaline_rush") },
        { "talent.adrenaline_rush", value(1, "talent.adrenaline_rush") },
        { "glyph.bogus", unknown("glyph.bogus") }, { "talent.bogus", unknown("talent.bogus") } } },
    { "shaman", { "glyphs=feral_spirit", "ancestral_knowledge=2" },
      { { "glyph.feral_spirit", value(1, "glyph.feral_spirit") },
        { "glyph.elemental_mastery", value(0, "glyph.elemental_mastery") },
        { "talent.ancestral_knowledge", value(2, "talent.ancestral_knowledge") },
        { "glyph.bogus", unknown("glyph.bogus") }, { "talent.bogus", unknown("talent.bogus") } } },
    { "warlock", { "glyphs=conflagrate", "aftermath=2" },
      { { "glyph.conflagrate", value(1, "glyph.conflagrate") },
        { "glyph.chaos_bolt", value(0, "glyph.chaos_bolt") },
        { "talent.aftermath", value(2, "talent.aftermath") },
        { "glyph.bogus", unknown("glyph.bogus") }, { "talent.bogus", unknown("talent.bogus") },
        { "buff.decimation.upp", unknown("buff.decimation.upp") },
        { "buff.backdraft.upp", unknown("buff.backdraft.upp") },
        { "decimation_queue.bogus", unknown("decimation_queue.bogus") } } },
    { "warrior", { "glyphs=bladestorm", "armored_to_the_teeth=3" },
      { { "glyph.bladestorm", value(1, "glyph.bladestorm") },
        { "glyph.execution", value(0, "glyph.execution") },
        { "talent.armored_to_the_teeth", value(3, "talent.armored_to_the_teeth") },
        { "glyph.bogus", unknown("glyph.bogus") }, { "talent.bogus", unknown("talent.bogus") } } },
  };
  // clang-format on
  for (const row_t& row : rows)
  {
    std::vector<std::string> args = { std::string(row.keyword) + "=Ann", "iterations=8",
                                      "max_time=10", "threads=4", "debug_exp=1" };
    args.insert(args.end(), row.options.begin(), row.options.end());
    // Each condition gets a wait action of its own, with "/" between them, so one run of the
    // program covers the whole row.
    std::string actions = "actions=";
    for (const auto& [condition, printed] : row.terms)
      actions += "wait,sec=1,if=" + condition + "/";
    args.push_back(actions);
    e2e_t h;
    run_result_t r = h.run(args);
    EXPECT_EQ(r.status, 0) << row.keyword << r.out.substr(0, 2000);
    for (const auto& [condition, printed] : row.terms)
      EXPECT_EQ(count_of(r.out, printed), 1) << row.keyword << " " << condition << "\n"
                                             << r.out.substr(0, 2000);
  }
}

TEST(expressions_e2e, condition_messages_appear_once_whatever_the_threads)
{
  struct row_t
  {
    const char* args;
    int status;
    const char* message;
  };
  // The first and third rows end the run with status 1, the other two only report and finish with
  // 0. In the last row "+=" appends to the alias text, so the second definition of "a" arrives in
  // the same text as the first.
  const row_t rows[] = {
    { "actions=wait,if=time*-1", 1,
      "Error(wait): Second operand missing for * in : time*\nExpression parser breaking error\n" },
    { "actions=wait,if=time!ticking", 0,
      "Error(wait): Unexpected text to the left of unary operator ! in : time!ticking\n" },
    { "alias=x", 1, "Alias definition must be in name=text  format\n" },
    { "alias=a=time alias+=/a=ticking", 0, "Redefinition of alias (a): ticking" },
  };
  for (const row_t& row : rows)
    for (const char* threads : { "threads=1", "threads=4" })
    {
      e2e_t h;
      std::vector<std::string> args = { "mage=Ann", "iterations=8", "max_time=10", threads };
      std::string words = row.args;
      // Splits the row at blanks into separate arguments. For the last word no blank is found, so
      // the end is set to the length and the next start lies beyond it, which ends the loop.
      for (size_t start = 0; start < words.size();)
      {
        size_t end = words.find(' ', start);
        if (end == std::string::npos)
          end = words.size();
        args.push_back(words.substr(start, end - start));
        start = end + 1;
      }
      run_result_t r = h.run(args);
      EXPECT_EQ(r.status, row.status) << row.args << " " << threads << r.out;
      EXPECT_EQ(count_of(r.out, row.message), 1) << row.args << " " << threads << r.out;
    }
}

TEST(expressions_e2e, a_false_condition_keeps_the_action_from_being_chosen)
{
  e2e_t h;
  run_result_t r =
    h.run({ "mage=Ann", "actions=wait,if=time>2.5", "log=1", "optimal_raid=0", "max_time=5" });
  ASSERT_EQ(r.status, 0) << r.out;
  // The first match is the one that matters: if even the earliest choice of the action comes late
  // enough, the later ones do too.
  size_t first = r.out.find(" Ann schedules execute for wait");
  ASSERT_NE(first, std::string::npos) << r.out;
  // Goes back to the start of the line. If the match is on the very first line, rfind gives npos,
  // and adding 1 wraps it to 0, the right start.
  size_t line = r.out.rfind('\n', first) + 1;
  // unconditioned, the first would come at 0.00
  EXPECT_GE(std::stod(r.out.substr(line, first - line)), 2.5) << r.out;
}
