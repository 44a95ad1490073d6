// The condition language of the "if" option: the parser with its operator
// table, bracket groups and folding, the expression nodes and their
// evaluation, the printed form of a tree, the terms a condition can name
// (buffs, debuffs, action fields, global values, options, glyphs, items and
// the player's own terms) and the alias table.
//
// Compiling allocates and may end the run with a parser message; it happens
// once per action, at the end of the simulation's initialisation.
// Evaluating is a walk over the finished tree with one virtual call per node
// and allocates nothing.
#include "quillbex.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// ---------------------------------------------------------------------------
// Static tables
// ---------------------------------------------------------------------------

// Tried in this order; the first row whose text occurs outside brackets
// splits the text at its first occurrence, which gives the precedence:
// "and" binds least, arithmetic most, and chains group to the right.
constexpr operator_def_t AEXP_operators[] = {
  { "&&", AEXP_AND, true, EXP_RES_BOOL },
  { "&", AEXP_AND, true, EXP_RES_BOOL },
  { "||", AEXP_OR, true, EXP_RES_BOOL },
  { "|", AEXP_OR, true, EXP_RES_BOOL },
  { "!", AEXP_NOT, false, EXP_RES_BOOL },
  { "==", AEXP_EQ, true, EXP_RES_NUMBER },
  { "<>", AEXP_NEQ, true, EXP_RES_NUMBER },
  { ">=", AEXP_GE, true, EXP_RES_NUMBER },
  { "<=", AEXP_LE, true, EXP_RES_NUMBER },
  { ">", AEXP_GT, true, EXP_RES_NUMBER },
  { "<", AEXP_LT, true, EXP_RES_NUMBER },
  { "+", AEXP_PLUS, true, EXP_RES_NUMBER },
  { "-", AEXP_MINUS, true, EXP_RES_NUMBER },
  { "*", AEXP_MUL, true, EXP_RES_NUMBER },
  { "/", AEXP_DIV, true, EXP_RES_NUMBER },
  { "\\", AEXP_DIV, true, EXP_RES_NUMBER },
  { "", AEXP_NONE, false, 0 },
};

// Printed names of the node types after the operators.
const char* const term_type_names[] = { "VALUE", "INT_PTR", "DOUBLE_PTR", "BUFF", "FUNC" };

constexpr int MAX_BRACKET_DEPTH = 50;
// At most this many groups side by side at one level.
constexpr int MAX_BRACKET_GROUPS = 128;

// How a term's first part classes it.
enum prefix_class
{
  CLASS_NONE = 0,
  CLASS_BUFF,
  CLASS_DEBUFF,
  CLASS_GLOBAL,
  CLASS_ACTION,
  CLASS_THIS,
  CLASS_OPTION,
  CLASS_GLYPH,
  CLASS_ITEM,
  CLASS_GEAR,
  CLASS_PLAYER,
  CLASS_OTHER
};

struct prefix_def_t
{
  const char* text;
  int prefix_class;
  const char* hook_prefix;  // what the class hook is told; null: the text as written
};

// "buffs" and "debuffs" reach the class hook as "buff" and "debuff", the
// only forms the hooks know, so that the plural does not silently drop a
// player's or a class module's buff term.
constexpr prefix_def_t prefixes[] = {
  { "buff", CLASS_BUFF, nullptr },      { "buffs", CLASS_BUFF, "buff" },
  { "debuff", CLASS_DEBUFF, nullptr },  { "debuffs", CLASS_DEBUFF, "debuff" },
  { "global", CLASS_GLOBAL, nullptr },  { "action", CLASS_ACTION, nullptr },
  { "spell", CLASS_ACTION, nullptr },   { "dot", CLASS_ACTION, nullptr },
  { "this", CLASS_THIS, nullptr },      { "option", CLASS_OPTION, nullptr },
  { "options", CLASS_OPTION, nullptr }, { "talent", CLASS_OPTION, nullptr },
  { "talents", CLASS_OPTION, nullptr }, { "glyph", CLASS_GLYPH, nullptr },
  { "item", CLASS_ITEM, nullptr },      { "gear", CLASS_GEAR, nullptr },
  { "player", CLASS_PLAYER, nullptr },
};

struct term_def_t
{
  const char* name;
  int term;
};

constexpr term_def_t term_names[] = {
  { "gcd", TERM_GCD },
  { "time", TERM_TIME },
  { "time_to_die", TERM_TIME_TO_DIE },
  { "health_percentage", TERM_HEALTH_PERCENTAGE },
  { "health_perc", TERM_HEALTH_PERCENTAGE },
  { "vulnerable", TERM_VULNERABLE },
  { "invulnerable", TERM_INVULNERABLE },
  { "active", TERM_TICKING },
  { "ticking", TERM_TICKING },
  { "current_tick", TERM_CURRENT_TICK },
  { "tick", TERM_CURRENT_TICK },
  { "num_ticks", TERM_NUM_TICKS },
  { "expire_time", TERM_EXPIRE_TIME },
  { "expire", TERM_EXPIRE_TIME },
  { "remains_time", TERM_REMAINS_TIME },
  { "remains", TERM_REMAINS_TIME },
  { "cast_time", TERM_EXECUTE_TIME },
  { "execute_time", TERM_EXECUTE_TIME },
  { "cast", TERM_EXECUTE_TIME },
  { "moving", TERM_MOVING },
  { "move", TERM_MOVING },
  { "distance", TERM_DISTANCE },
  { "mana_perc", TERM_MANA_PERCENTAGE },
  { "mana_percentage", TERM_MANA_PERCENTAGE },
};

// Terms read from an action: its global cooldown and the state of its ticks.
bool is_action_field(int term)
{
  return term == TERM_GCD || (term >= TERM_TICKING && term <= TERM_EXECUTE_TIME);
}

int find_term(const std::string& name)
{
  for (const term_def_t& t : term_names)
    if (name == t.name)
      return t.term;
  return TERM_NONE;
}

// Buff suffixes that ask for something other than the time left.
constexpr term_def_t pbuff_suffixes[] = {
  { "time_to_think", PBUFF_MAY_REACT },
  { "think", PBUFF_MAY_REACT },
  { "time_to_execute", PBUFF_LASTS_THROUGH },
  { "time_to_do", PBUFF_REACT_AND_LAST },
};

// The player's buffs that live in plain fields: the value and, for those
// that expire on an event of their own, the slot of that event.
struct old_buff_def_t
{
  const char* name;
  stat_input_t<int> player_t::buffs_t::*int_field;
  stat_input_t<double> player_t::buffs_t::*double_field;
  event_t* player_t::expirations_t::*expiration;
};

constexpr old_buff_def_t old_buffs[] = {
  { "tier8_2pc", &player_t::buffs_t::tier8_2pc, nullptr, &player_t::expirations_t::tier8_2pc },
  { "tier8_4pc", &player_t::buffs_t::tier8_4pc, nullptr, &player_t::expirations_t::tier8_4pc },
  { "tier7_2pc", &player_t::buffs_t::tier7_2pc, nullptr, &player_t::expirations_t::tier7_2pc },
  { "tier7_4pc", &player_t::buffs_t::tier7_4pc, nullptr, &player_t::expirations_t::tier7_4pc },
  { "tricks_of_the_trade", &player_t::buffs_t::tricks_of_the_trade, nullptr,
    &player_t::expirations_t::tricks_of_the_trade },
  { "bloodlust", &player_t::buffs_t::bloodlust, nullptr, nullptr },
  { "cast_time_reduction", nullptr, &player_t::buffs_t::cast_time_reduction, nullptr },
};

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

// A simulation built from another one (a worker child, a scale-factor
// simulation) compiles the same texts as the first one, which has reported
// every message already; it stays quiet unless it has to stop.
bool is_derived(const sim_t* sim)
{
  return sim && sim->parent;
}

act_expression_t* make_constant(double value, const std::string& name)
{
  return new act_expression_t(AEXP_VALUE, name, value);
}

act_expression_t* make_operator(int code, const std::string& name)
{
  switch (code)
  {
  case AEXP_AND:
    return new op_and_expression_t(name);
  case AEXP_OR:
    return new op_or_expression_t(name);
  case AEXP_NOT:
    return new op_not_expression_t(name);
  default:
    return new act_expression_t(code, name);
  }
}

// The current value of an option row, as a condition constant.
double option_value(const option_t& row)
{
  switch (row.type)
  {
  case OPTION_STRING:
  case OPTION_APPEND:
    return static_cast<const std::string*>(row.address)->empty() ? 0 : 1;
  case OPTION_SWITCH:
  case OPTION_INT:
  case OPTION_TALENT:  // a class talent's rank
    return *static_cast<const int*>(row.address);
  case OPTION_REAL:
    return *static_cast<const double*>(row.address);
  default:
    return 0;
  }
}

bool find_option(std::vector<option_t>& options, const std::string& name, double& value)
{
  for (const option_t& row : options)
    if (row.name && row.address && name == row.name)
    {
      value = option_value(row);
      return true;
    }
  return false;
}

// The statistic an item term's suffix names, or STAT_NONE.
int stat_of_suffix(const std::string& suffix)
{
  for (int stat = STAT_STRENGTH; stat <= STAT_ARMOR; stat++)
    if (suffix == tolower(std::string(util_t::stat_type_abbrev(stat))))
      return stat;
  return STAT_NONE;
}

// An option, glyph, item or gear term, worked out now into `value`; false
// when the term names nothing.  A name the class has as a talent, an option,
// a glyph or an item slot reads 0 when unset; an item name that no slot
// holds reads 0 too, as no list of items tells it from a typo.
bool constant_term(action_t* action, int prefix_class, const std::string& name,
                   const std::string& suffix, double& value)
{
  player_t* p = action->player;
  value = 0;
  bool items = prefix_class == CLASS_ITEM || prefix_class == CLASS_GEAR;
  int stat = suffix.empty() ? STAT_NONE : stat_of_suffix(suffix);
  // only an item's statistic takes a suffix
  if (!suffix.empty() && (!items || stat == STAT_NONE))
    return false;

  // "glyph.fireball" and "glyph.fire_ball" are one glyph of the mage
  const char* own_name = p->glyph_name ? p->glyph_name(name) : nullptr;
  // a class that reads no glyphs text (its glyphs are switches) has none of its names
  if ((prefix_class == CLASS_GLYPH || prefix_class == CLASS_GEAR) && p->glyphs_read)
  {
    std::vector<std::string> glyphs;
    util_t::string_split(glyphs, p->glyphs_str, ",/");
    for (const std::string& glyph : glyphs)
      if (glyph == name || (own_name && p->glyph_name(glyph) == own_name))
      {
        value = 1;
        return true;
      }
  }

  if (items)
  {
    bool found = false;
    // every slot is visited: a later matching item overrides an earlier one
    size_t slots = std::min(p->items.size(), (size_t)SLOT_MAX);
    for (size_t slot = 0; slot < slots; slot++)
    {
      const item_t& item = p->items[slot];
      if (!item.active() || (item.encoded_name_str != name && name != item.slot_name()))
        continue;
      found = true;
      value = stat != STAT_NONE ? item.stats.get_stat(stat) : 1;
    }
    if (found)
      return true;
  }

  // a glyph of the class is no talent of the same name ("penance"); some
  // classes set a glyph by a switch of its own ("glyph_penance")
  if (prefix_class == CLASS_GLYPH &&
      (find_option(p->get_options(), "glyph_" + name, value) || own_name))
    return true;
  return find_option(p->get_options(), name, value) ||
         find_option(action->sim->get_options(), name, value) || items;
}

// The node of a term of the player's buff list, or null when it has no
// buff of that name.
act_expression_t* buff_term(action_t* action, const std::string& text, const std::string& name,
                            const std::string& suffix, int kind)
{
  pbuff_t* buff = action->player->buff_list.find_buff(name);
  if (!buff || !is_buff_suffix(suffix))
    return nullptr;
  if (wants_buff_value(suffix, kind))
  {
    act_expression_t* node = new act_expression_t(AEXP_DOUBLE_PTR, text);
    node->data = &buff->stacks;
    return node;
  }
  int term = PBUFF_REMAINS;
  for (const term_def_t& s : pbuff_suffixes)
    if (suffix == s.name)
      term = s.term;
  return new pbuff_expression_t(text, buff, action, term);
}

// The first action of the player whose name matches after normalising both.
action_t* find_named_action(player_t* p, const std::string& name)
{
  std::string wanted = proper_option_name(name);
  for (action_t* a = p->action_list; a; a = a->next)
    if (proper_option_name(a->name_str) == wanted)
      return a;
  return nullptr;
}

// ---------------------------------------------------------------------------
// The compiler
// ---------------------------------------------------------------------------

constexpr int operator_rows = (int)(sizeof AEXP_operators / sizeof AEXP_operators[0]) - 1;

bool is_operator_char(char c)
{
  switch (c)
  {
  case '&':
  case '|':
  case '!':
  case '=':
  case '<':
  case '>':
  case '+':
  case '-':
  case '*':
  case '/':
  case '\\':
    return true;
  default:
    return false;
  }
}

bool is_digit(char c)
{
  return c >= '0' && c <= '9';
}

// Whether the sign at `p` of [b, e) is the sign of a number's exponent, as
// in "2e+2" and "1e-1", and no operator: an "e" right before it ends a
// plain mantissa that starts a word, and a digit follows it.
bool is_exponent_sign(const std::string& s, size_t b, size_t e, size_t p)
{
  if ((s[p] != '+' && s[p] != '-') || p < b + 2 || s[p - 1] != 'e' || p + 1 >= e ||
      !is_digit(s[p + 1]))
    return false;
  size_t start = p - 1;
  while (start > b && (is_digit(s[start - 1]) || s[start - 1] == '.'))
    start--;
  double mantissa;
  if (start == p - 1 || !str_to_float(s.substr(start, p - 1 - start), mantissa))
    return false;
  // "buff2e-1" is a term minus 1
  char before = start > b ? s[start - 1] : ' ';
  return before == ' ' || before == '(' || before == ')' || is_operator_char(before);
}

// A number as typed in a condition: the plain form, or a plain mantissa
// with an exponent ("2e+2", "1.5e3", "1e-1").
bool read_condition_number(const std::string& text, double& value)
{
  if (str_to_float(text, value))
    return true;
  size_t at = text.find('e');
  if (at == std::string::npos || text.find(' ') != std::string::npos ||
      !str_to_float(text.substr(0, at), value))
    return false;
  size_t digits = at + 1;
  if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
    digits++;
  if (digits == text.size() ||
      !std::all_of(text.begin() + (long)digits, text.end(), [](char c) { return is_digit(c); }))
    return false;
  value = parse_real(text);
  return true;
}

// A condition or alias text as the compiler reads it: normalised once, with
// the partner of every bracket, so that every part of it is worked on by its
// positions in this one text and none is copied.
struct prepared_text_t
{
  const std::string* text = nullptr;  // the normalised text, kept by the compiler
  // For a "(" the position of its ")"; for a ")" the number of groups
  // directly inside the pair.
  std::vector<uint32_t> pair;
};

// Pairs the brackets of the text; answers the first error in reading order,
// empty when the brackets are sound.  The 129th top-level group and the
// 51st level are errors, as a later group or level could not be told apart.
std::string pair_brackets(const std::string& text, std::vector<uint32_t>& pair)
{
  pair.assign(text.size(), 0);
  std::vector<uint32_t> open, inside;
  int groups = 0;
  for (size_t i = 0; i < text.size(); i++)
  {
    if (text[i] == '(')
    {
      if (open.empty() && ++groups > MAX_BRACKET_GROUPS)
        return "Too many bracket groups!";
      if (!open.empty())
        inside.back()++;
      open.push_back((uint32_t)i);
      inside.push_back(0);
      if (open.size() > (size_t)MAX_BRACKET_DEPTH)
        return "too many opening brackets!";
    }
    else if (text[i] == ')')
    {
      if (open.empty())
        return "Too many closing brackets!";
      pair[open.back()] = (uint32_t)i;
      pair[i] = inside.back();
      open.pop_back();
      inside.pop_back();
    }
  }
  if (!open.empty())
    return "Brackets not closed!";
  return std::string();
}

// One alias being expanded, on the way down from the condition: an alias
// that reaches itself is stopped, while one alias may serve several
// branches.
struct alias_frame_t
{
  const alias_frame_t* up;
  std::string_view name;
  bool star;  // this name or one above holds a "*"
};

// Compiles one condition with the aliases it uses.  Every part of a text is
// a range of positions in it; the recursion is one level per operator or
// alias and is bounded, and so are the nodes made and the text the aliases
// add.
struct compiler_t
{
  action_t* action;
  const std::string& condition;  // the whole text as given, for messages
  std::string initial_chain;     // guards given by the caller, "*name*" each
  std::vector<std::unique_ptr<const std::string>> texts;
  int depth = 0;
  int nodes = 0;
  size_t expanded = 0;  // characters of the condition and of every alias use
  // The comparison or arithmetic operator whose operand is being compiled,
  // through brackets and aliases; null inside a logical operator.
  const char* operand_of = nullptr;

  compiler_t(action_t* a, const std::string& text, std::string chain)
    : action(a), condition(text), initial_chain(std::move(chain))
  {
  }

  void count_node()
  {
    int most = action->sim->max_condition_nodes;
    if (++nodes > most)
      act_expression_t::warn(3, action, "Condition needs more than %d nodes", most);
  }

  // A node of the compiler's own, named by a range of the text.
  act_expression_t* named(act_expression_t* node, const prepared_text_t& t, size_t b, size_t e)
  {
    node->name = std::string_view(*t.text).substr(b, e - b);
    return node;
  }

  act_expression_t* constant(double value, const prepared_text_t& t, size_t b, size_t e)
  {
    count_node();
    return named(make_constant(value, std::string()), t, b, e);
  }

  // Normalises a whole text (lower case, trimmed, "~" as "=", "!=" as "<>"),
  // pairs its brackets and compiles it.
  act_expression_t* compile_text(const std::string& source, const alias_frame_t* frame, int kind)
  {
    expanded += source.size();
    if (expanded > max_condition_text)
      act_expression_t::warn(3, action, "Condition grows beyond %zu characters through its aliases",
                             max_condition_text);
    std::string text = trim(tolower(source));
    if (text.empty())
      return nullptr;
    replace_char(text, '~', '=');
    replace_str(text, "!=", "<>");
    texts.push_back(std::make_unique<const std::string>(std::move(text)));

    prepared_text_t t;
    t.text = texts.back().get();
    std::string error = pair_brackets(*t.text, t.pair);
    if (!error.empty())
      act_expression_t::warn(3, action, "%s", error.c_str());
    return compile(t, 0, t.text->size(), 0, frame, kind);
  }

  // The first row, in table order from `first_row`, whose text occurs in
  // [b, e) outside brackets, with the place it first occurs; -1 for none.
  static int find_split(const prepared_text_t& t, size_t b, size_t e, int first_row, size_t& at)
  {
    const std::string& s = *t.text;
    int best = operator_rows;
    for (size_t p = b; p < e && best > first_row; p++)
    {
      if (s[p] == '(')
      {
        p = t.pair[p];  // the group is read on its own; the loop steps past its ")"
        continue;
      }
      if (!is_operator_char(s[p]) || is_exponent_sign(s, b, e, p))
        continue;
      for (int r = first_row; r < best; r++)
      {
        size_t length = strlen(AEXP_operators[r].text);
        if (e - p >= length && s.compare(p, length, AEXP_operators[r].text) == 0)
        {
          best = r;
          at = p;
          break;
        }
      }
    }
    return best < operator_rows ? best : -1;
  }

  // Compiles [b, e) of the text.  Rows before `first_row` do not occur in
  // it (its enclosing part was split at a later row); a bracket group read
  // on its own may hold any row again.
  act_expression_t* compile(const prepared_text_t& t, size_t b, size_t e, int first_row,
                            const alias_frame_t* frame, int kind)
  {
    struct depth_guard_t
    {
      int& depth;
      explicit depth_guard_t(int& d) : depth(d) { ++depth; }
      ~depth_guard_t() { --depth; }
    } guard(depth);
    if (depth > max_condition_depth)
      act_expression_t::warn(3, action, "Condition nests more than %d levels deep",
                             max_condition_depth);

    const std::string& s = *t.text;
    auto trim_range = [&] {
      while (b < e && s[b] == ' ')
        b++;
      while (e > b && s[e - 1] == ' ')
        e--;
    };
    trim_range();
    if (b == e)
      return nullptr;

    // '((a))' is "a"; '(a)&(b)' stays whole
    while (e - b >= 2 && s[b] == '(' && t.pair[b] == e - 1)
    {
      if (t.pair[e - 1] > (uint32_t)MAX_BRACKET_GROUPS)
        act_expression_t::warn(3, action, "%s", "Too many bracket groups!");
      b++;
      e--;
      trim_range();
      first_row = 0;
    }

    size_t at = 0;
    int row = find_split(t, b, e, first_row, at);
    if (row < 0)
    {
      std::string leaf(s, b, e - b);
      double number;
      if (read_condition_number(leaf, number))
        return constant(number, t, b, e);
      if (leaf.empty())
        return nullptr;
      return resolve_term(leaf, frame, kind);
    }
    return split(t, b, e, row, at, frame);
  }

  // Folding: operators over constants become constants, and a logical
  // operator with one constant operand becomes either a constant or its
  // other operand, so the finished tree holds only what can change in a
  // fight.
  act_expression_t* split(const prepared_text_t& t, size_t b, size_t e, int row, size_t at,
                          const alias_frame_t* frame)
  {
    const operator_def_t& op = AEXP_operators[row];
    size_t after = at + strlen(op.text);
    auto whole = [&] { return std::string(*t.text, b, e - b); };

    std::unique_ptr<act_expression_t> first, second;
    const char* outer = operand_of;
    operand_of = op.operand_kind == EXP_RES_NUMBER ? op.text : nullptr;
    if (op.two_operands)
    {
      first.reset(compile(t, b, at, row, frame, op.operand_kind));
      second.reset(compile(t, after, e, row, frame, op.operand_kind));
    }
    else
    {
      if (at > b)
        act_expression_t::warn(2, action,
                               "Unexpected text to the left of unary operator %s in : %s", op.text,
                               whole().c_str());
      first.reset(compile(t, after, e, row, frame, op.operand_kind));
    }
    operand_of = outer;

    if (!first)
    {
      // "-x" is 0 - x and "+x" is 0 + x
      if (op.code != AEXP_PLUS && op.code != AEXP_MINUS)
        act_expression_t::warn(3, action, "First operand missing for %s in : %s", op.text,
                               whole().c_str());
      count_node();
      first.reset(make_constant(0, std::string()));
    }
    if (op.two_operands && !second)
      act_expression_t::warn(3, action, "Second operand missing for %s in : %s", op.text,
                             whole().c_str());

    bool first_constant = first->type == AEXP_VALUE;
    bool second_constant = second && second->type == AEXP_VALUE;

    // the constant operand decides, or leaves the other one as the result;
    // with two constants the first decides
    if ((op.code == AEXP_AND || op.code == AEXP_OR) && (first_constant || second_constant))
    {
      std::unique_ptr<act_expression_t>& decider = first_constant ? first : second;
      std::unique_ptr<act_expression_t>& survivor = first_constant ? second : first;
      bool truth = decider->ok();
      if (op.code == AEXP_AND && !truth)
        return constant(0, t, b, e);
      if (op.code == AEXP_OR && truth)
        return constant(1, t, b, e);
      return named(survivor.release(), t, b, e);
    }

    count_node();
    std::unique_ptr<act_expression_t> node(named(make_operator(op.code, std::string()), t, b, e));
    node->left = first.release();
    node->right = second.release();
    if (first_constant && (!op.two_operands || second_constant))
      return constant(node->evaluate(), t, b, e);
    return node.release();
  }

  // Whether the alias named `term` is already being expanded on the way
  // here.  The guards are compared as the text "*a**b*..." would be
  // searched, so a name holding a "*" matches as it always has.
  bool in_chain(const alias_frame_t* frame, const std::string& term) const
  {
    bool star = term.find('*') != std::string::npos || (frame && frame->star);
    if (!star && initial_chain.empty())
    {
      for (const alias_frame_t* f = frame; f; f = f->up)
        if (f->name == term)
          return true;
      return false;
    }
    std::vector<std::string_view> names;
    for (const alias_frame_t* f = frame; f; f = f->up)
      names.push_back(f->name);
    std::string chain = initial_chain;
    for (size_t i = names.size(); i-- > 0;)
      chain.append("*").append(names[i]).append("*");
    return chain.find("*" + term + "*") != std::string::npos;
  }

  act_expression_t* resolve_term(const std::string& text, const alias_frame_t* frame, int kind);
};

// Everything that is neither an operator expression nor a number: the term
// kinds in a fixed order, then the class hook, then the aliases.  Null, with
// a warning, when nobody knows the text.
act_expression_t* compiler_t::resolve_term(const std::string& text, const alias_frame_t* frame,
                                           int kind)
{
  std::vector<std::string> parts;
  util_t::string_split(parts, text, ".");
  if (parts.empty() || parts.size() > 3)
  {
    act_expression_t::warn(3, action, "Wrong number of parts(.) in : %s", text.c_str());
    return nullptr;
  }

  const prefix_def_t* prefix = nullptr;
  for (const prefix_def_t& p : prefixes)
    if (parts[0] == p.text)
    {
      prefix = &p;
      break;
    }
  int prefix_class = prefix ? prefix->prefix_class : parts.size() == 3 ? CLASS_OTHER : CLASS_NONE;

  std::string prefix_part, name, suffix;
  if (prefix_class == CLASS_NONE)
  {
    name = parts[0];
    suffix = parts.size() > 1 ? parts[1] : std::string();
  }
  else
  {
    prefix_part = prefix && prefix->hook_prefix ? prefix->hook_prefix : parts[0];
    name = parts.size() > 1 ? parts[1] : std::string();
    suffix = parts.size() > 2 ? parts[2] : std::string();
  }
  if (name.empty())
  {
    act_expression_t::warn(3, action, "Wrong prefix.sufix combination for : %s", text.c_str());
    return nullptr;
  }

  act_expression_t* node = nullptr;
  if (prefix_class == CLASS_BUFF || prefix_class == CLASS_NONE)
    node = buff_term(action, text, name, suffix, kind);

  if (!node && prefix_class == CLASS_DEBUFF && name == "isb" &&
      (suffix.empty() || wants_buff_value(suffix, kind)))
  {
    node = new act_expression_t(AEXP_INT_PTR, text);
    node->data = &action->sim->target->debuffs.improved_shadow_bolt;
  }

  if (!node &&
      (prefix_class == CLASS_ACTION || prefix_class == CLASS_THIS || prefix_class == CLASS_NONE))
  {
    action_t* target_action = action;
    std::string field = name;
    if (prefix_class == CLASS_ACTION)
    {
      field = suffix;
      target_action = find_named_action(action->player, name);
      if (!target_action)
      {
        act_expression_t::warn(3, action, "Could not find action (%s) for %s", name.c_str(),
                               text.c_str());
        return nullptr;
      }
    }
    int term = find_term(field);
    // a field of this action takes no suffix; a named action's is its field
    bool plain = prefix_class == CLASS_ACTION || suffix.empty();
    if (is_action_field(term) && plain)
      node = new global_expression_t(text, target_action, term);
    else if (prefix_class != CLASS_NONE && plain)
    {
      // the field that is missing, also under a named action
      act_expression_t::warn(3, action, "Could not find value/function (%s) for %s", field.c_str(),
                             text.c_str());
      return nullptr;
    }
  }

  if (!node && (prefix_class == CLASS_GLOBAL || prefix_class == CLASS_NONE) && suffix.empty())
  {
    if (name == "allow_early_recast")
    {
      // the term asks for early recasts and stands for "true" in the condition
      action->allow_early_recast = 1;
      node = make_constant(1, text);
    }
    else
    {
      int term = find_term(name);
      if (term != TERM_NONE && !is_action_field(term))
        node = new global_expression_t(text, action, term);
    }
  }

  double value;
  if (!node &&
      (prefix_class == CLASS_OPTION || prefix_class == CLASS_GLYPH || prefix_class == CLASS_ITEM ||
       prefix_class == CLASS_GEAR) &&
      constant_term(action, prefix_class, name, suffix, value))
    node = make_constant(value, text);

  if (!node)
    node = action->create_expression(name, prefix_part, suffix, kind);

  if (node)
  {
    std::unique_ptr<act_expression_t> made(node);
    count_node();
    return made.release();
  }

  std::string alias_text = action->sim->alias.find(text);
  if (alias_text.empty())
  {
    // a comparison or a sum without one of its operands would read a
    // number nobody typed ("x-1" as 0-1)
    if (operand_of)
      quit_run("quillbex: Player %s has '%s' action with if=%s; its term '%s' names nothing, "
               "and an operand of '%s' cannot be left out.\n",
               action->player->name(), action->name(), condition.c_str(), text.c_str(), operand_of);
    // without a node the condition goes on as if the term were not there
    // (the whole condition: the action has none), which the user is told
    act_expression_t::warn(1, action, "Unknown term (%s) is left out of the condition",
                           text.c_str());
    return nullptr;
  }
  if (in_chain(frame, text))
  {
    act_expression_t::warn(3, action, "Alias (%s) using same alias in infinite loop !",
                           text.c_str());
    return nullptr;
  }
  alias_frame_t expansion = { frame, text,
                              (frame && frame->star) || text.find('*') != std::string::npos };
  return compile_text(alias_text, &expansion, kind);
}
}  // namespace

// A class module's plain-buff terms follow the same rule as the player's.
bool wants_buff_value(const std::string& suffix, int kind)
{
  return suffix == "value" || suffix == "buff" || suffix == "stacks" ||
         (suffix.empty() && kind == EXP_RES_BOOL);
}

bool is_buff_suffix(const std::string& suffix)
{
  if (suffix.empty() || suffix == "remains" || wants_buff_value(suffix, EXP_RES_NUMBER))
    return true;
  for (const term_def_t& s : pbuff_suffixes)
    if (suffix == s.name)
      return true;
  return false;
}

// ---------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------

act_expression_t::~act_expression_t()
{
  delete left;
  delete right;
}

// The base class evaluates the operators, constants and pointer nodes; a
// term type without a subclass is 0.
double act_expression_t::evaluate() const
{
  switch (type)
  {
  case AEXP_AND:
    return left->ok() && right->ok() ? 1 : 0;
  case AEXP_OR:
    return left->ok() || right->ok() ? 1 : 0;
  case AEXP_NOT:
    return left->ok() ? 0 : 1;
  case AEXP_EQ:
    return left->evaluate() == right->evaluate() ? 1 : 0;
  case AEXP_NEQ:
    return left->evaluate() == right->evaluate() ? 0 : 1;
  case AEXP_GT:
    return left->evaluate() > right->evaluate() ? 1 : 0;
  case AEXP_LT:
    return left->evaluate() < right->evaluate() ? 1 : 0;
  case AEXP_GE:
    return left->evaluate() >= right->evaluate() ? 1 : 0;
  case AEXP_LE:
    return left->evaluate() <= right->evaluate() ? 1 : 0;
  case AEXP_PLUS:
    return left->evaluate() + right->evaluate();
  case AEXP_MINUS:
    return left->evaluate() - right->evaluate();
  case AEXP_MUL:
    return left->evaluate() * right->evaluate();
  case AEXP_DIV:
  {
    // a quotient by 0 is 0, never an infinity
    double divisor = right->evaluate();
    if (divisor == 0)
      return 0;
    return left->evaluate() / divisor;
  }
  case AEXP_VALUE:
    return value;
  case AEXP_INT_PTR:
    return *static_cast<const int*>(data);
  case AEXP_DOUBLE_PTR:
    return *static_cast<const double*>(data);
  default:
    return 0;
  }
}

double op_and_expression_t::evaluate() const
{
  return left->ok() && right->ok() ? 1 : 0;
}

double op_or_expression_t::evaluate() const
{
  return left->ok() || right->ok() ? 1 : 0;
}

double op_not_expression_t::evaluate() const
{
  return left->ok() ? 0 : 1;
}

double global_expression_t::evaluate() const
{
  sim_t* sim = action->sim;
  player_t* p = action->player;
  switch (term)
  {
  case TERM_GCD:
    return action->gcd();
  case TERM_TIME:
    return sim->current_time;
  case TERM_TIME_TO_DIE:
    return sim->target->time_to_die();
  case TERM_HEALTH_PERCENTAGE:
    return sim->target->health_percentage();
  case TERM_VULNERABLE:
    return sim->target->vulnerable;
  case TERM_INVULNERABLE:
    return sim->target->invulnerable;
  case TERM_TICKING:
    return action->ticking;
  case TERM_CURRENT_TICK:
    return action->current_tick;
  case TERM_NUM_TICKS:
    return action->num_ticks;
  case TERM_EXPIRE_TIME:
    return action->duration_ready;
  case TERM_REMAINS_TIME:
  {
    double remains = action->duration_ready - sim->current_time;
    return remains > 0 ? remains : 0;
  }
  case TERM_EXECUTE_TIME:
    return action->execute_time();
  case TERM_MOVING:
    return p->moving;
  case TERM_DISTANCE:
    return p->distance;
  case TERM_MANA_PERCENTAGE:
  {
    double maximum = p->resource_max[RESOURCE_MANA];
    return maximum > 0 ? 100.0 * p->resource_current[RESOURCE_MANA] / maximum : 0;
  }
  default:
    return 0;
  }
}

double pbuff_expression_t::evaluate() const
{
  switch (term)
  {
  case PBUFF_REMAINS:
    return buff->expiration_time();
  case PBUFF_MAY_REACT:
    return buff->may_react() ? 1 : 0;
  case PBUFF_LASTS_THROUGH:
    return buff->lasts_through(action->execute_time()) ? 1 : 0;
  case PBUFF_REACT_AND_LAST:
    return buff->may_react() && buff->lasts_through(action->execute_time()) ? 1 : 0;
  default:
    return buff->stacks;
  }
}

double oldbuff_expression_t::evaluate() const
{
  double v = int_value ? *int_value : double_value ? *double_value : 0;
  if (!expiration)
    return v;
  double left_time = expiration_t::remains(*expiration);
  if (left_time != 0)
    return left_time;
  // set but with nothing pending: a little time left, so it still reads as up
  return v != 0 ? 0.1 : 0;
}

// "NONE" up to 0, the first operator row's text for 1 to 13, then the term
// types.
const char* act_expression_t::op_name(int type)
{
  if (type <= AEXP_NONE)
    return "NONE";
  for (const operator_def_t* row = AEXP_operators; row->code; row++)
    if (row->code == type)
      return row->text;
  if (type >= AEXP_VALUE && type <= AEXP_FUNC)
    return term_type_names[type - AEXP_VALUE];
  return "Unknown operator!";
}

std::string act_expression_t::to_string(int level) const
{
  std::string s;
  append_string(s, level);
  return s;
}

void act_expression_t::append_string(std::string& out, int level) const
{
  out += "\n";
  out.append(2 * (size_t)(level > 0 ? level : 0), ' ');
  out += string_printf("[%d]:  %s", level, op_name(type));
  if (type == AEXP_VALUE)
    out += string_printf("(%1.2lf) ", value);
  out += "  : ";
  out += name;
  out += "\n";
  if (left)
    left->append_string(out, level + 1);
  if (right)
    right->append_string(out, level + 1);
}

// ---------------------------------------------------------------------------
// The parser
// ---------------------------------------------------------------------------

// The message goes to standard output (and the trace with "debug"); a
// breaking error then ends the run through quit_run, which keeps a worker's
// message for its parent.
void act_expression_t::warn(int level, action_t* action, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::string text = string_vprintf(format, args);
  va_end(args);

  std::string line =
    string_printf("%s(%s): %s", level <= 1 ? "Warning" : "Error", action->name(), text.c_str());
  sim_t* sim = action->sim;
  if (level >= 3)
  {
    if (sim->debug)
      log_t::output(sim, "Exp.parser warning: %s", line.c_str());
    quit_run("%s\nExpression parser breaking error\n", line.c_str());
  }
  if (is_derived(sim))
    return;
  printf("%s\n", line.c_str());
  fflush(stdout);
  if (sim->debug)
    log_t::output(sim, "Exp.parser warning: %s", line.c_str());
}

// The root keeps the texts its nodes are named from.
act_expression_t* act_expression_t::create(action_t* action, const std::string& source,
                                           std::string chain, int kind)
{
  compiler_t compiler(action, source, std::move(chain));
  act_expression_t* root = compiler.compile_text(source, nullptr, kind);
  if (root)
    root->texts = std::move(compiler.texts);
  return root;
}

// With "debug_exp" the fresh tree is printed, by the first simulation only.
int act_expression_t::compile(action_t* action)
{
  if (action->if_state >= 0)
    return action->if_state;
  action->if_expression = nullptr;
  if (!action->if_expr_str.empty())
    action->if_expression = create(action, action->if_expr_str, std::string(), EXP_RES_BOOL);
  action->if_state = action->if_expression ? 1 : 0;

  sim_t* sim = action->sim;
  if (sim->debug_exp && action->if_expression && !is_derived(sim))
  {
    printf("%s", action->if_expression->to_string(0).c_str());
    fflush(stdout);
  }
  return action->if_state;
}

// Every action of every player (pets included), in list order.
void act_expression_t::compile_conditions(sim_t* sim)
{
  for (player_t* p = sim->player_list; p; p = p->next)
    for (action_t* a = p->action_list; a; a = a->next)
      compile(a);
}

// ---------------------------------------------------------------------------
// The player's own terms
// ---------------------------------------------------------------------------

// The buffs kept in the player's fields, under the prefix "buff", and its
// distance under "player".  A buff term reads the time left until its
// expiration unless its value is asked for.
act_expression_t* player_t::create_expression(action_t*, const std::string& name,
                                              const std::string& prefix, const std::string& suffix,
                                              int kind)
{
  std::string full_name = name;
  if (!prefix.empty())
    full_name = prefix + "." + full_name;
  if (!suffix.empty())
    full_name += "." + suffix;

  if (prefix == "buff")
  {
    if (!is_buff_suffix(suffix))
      return nullptr;
    bool time_left = !wants_buff_value(suffix, kind);
    for (const old_buff_def_t& b : old_buffs)
    {
      if (name != b.name)
        continue;
      event_t** expiration = time_left && b.expiration ? &(expirations.*b.expiration) : nullptr;
      if (b.int_field)
        return new oldbuff_expression_t(full_name, &(buffs.*b.int_field).value, expiration);
      return new oldbuff_expression_t(full_name, &(buffs.*b.double_field).value, expiration);
    }
    return nullptr;
  }

  if (prefix == "player" && name == "distance" && suffix.empty())
  {
    act_expression_t* node = new act_expression_t(AEXP_DOUBLE_PTR, full_name);
    node->data = &distance;
    return node;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Aliases
// ---------------------------------------------------------------------------

// An alias name compares after trimming, as find trims its key, so a blank
// before "=" does not make an alias that can never be found.
void alias_t::init_parse(sim_t* s)
{
  sim = s;
  std::vector<std::string> pieces;
  util_t::string_split(pieces, alias_str, "/\\");
  for (const std::string& raw : pieces)
  {
    std::string piece = trim(raw);
    if (piece.empty())
      continue;
    size_t equals = piece.find('=');
    if (equals == std::string::npos)
      add(std::string(), std::string());
    else
      add(trim(tolower(piece.substr(0, equals))), piece.substr(equals + 1));
  }
  // every alias is known now, and no fight has begun
  act_expression_t::compile_conditions(s);
}

// A redefinition keeps the new text as given and says so, without a line
// end.
void alias_t::add(const std::string& name, const std::string& text)
{
  if (name.empty())
    quit_run("Alias definition must be in name=text  format\n");
  for (size_t i = 0; i < names.size(); i++)
    if (names[i] == name)
    {
      texts[i] = text;
      if (!is_derived(sim))
      {
        printf("Redefinition of alias (%s): %s", name.c_str(), text.c_str());
        fflush(stdout);
      }
      return;
    }
  names.push_back(name);
  texts.push_back(trim(text));
}

std::string alias_t::find(const std::string& key) const
{
  std::string wanted = tolower(trim(key));
  for (size_t i = 0; i < names.size(); i++)
    if (names[i] == wanted)
      return texts[i];
  return std::string();
}
