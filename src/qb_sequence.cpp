// Action sequences: one action of the player's list that stands for an
// ordered list of other actions and runs the next of them each time the
// player's scan takes it.
//
// The sub-actions are background actions, so the scan never takes one
// directly.  A background action neither holds the player nor starts its
// global cooldown nor readies the player when it has executed, so the
// sequence lends the sub-action it runs to the foreground for that one
// execution: the player then acts on exactly as if it had chosen the
// sub-action itself.  The sub-action goes back to the background at the
// sequence's next readiness test or reset.
#include "quillbex.hpp"

#include <string>
#include <vector>

namespace
{
// The ":" pieces of the text, empty ones included, so the first piece is
// the one before the first ":" even when it is empty.
std::vector<std::string> colon_pieces(const std::string& text)
{
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
    pieces.push_back(text.substr(start, colon - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

// Returns a lent sub-action to the background.
void send_back(action_t*& running)
{
  if (running)
    running->background = true;
  running = nullptr;
}
}  // namespace

// Builds each sub-action through the player's own factory, so class
// actions, generic actions and consumables may all be steps.  The first
// piece holds no step; empty pieces are skipped like empty action-list
// entries.
sequence_t::sequence_t(const std::string& n, player_t* p, const std::string& sub_actions)
  : action_t(ACTION_SEQUENCE, n, p, RESOURCE_NONE, SCHOOL_NONE, TREE_NONE, false)
{
  trigger_gcd = 0;

  // a stop here, ours or a sub-action's, unwinds this constructor, and the
  // action base takes the half-built sequence out of its player's list
  std::vector<std::string> pieces = colon_pieces(sub_actions);
  for (size_t i = 1; i < pieces.size(); i++)
  {
    const std::string& piece = pieces[i];
    if (piece.empty())
      continue;
    size_t comma = piece.find(',');
    std::string sub_name = piece.substr(0, comma);
    std::string sub_options = comma == std::string::npos ? "" : piece.substr(comma + 1);

    action_t* a = player->build_action(sub_name, sub_options);
    if (!a)
      quit_unknown_action(player, sub_name, " in a sequence");
    a->background = true;
    sequence_actions.push_back(a);
  }
  if (sequence_actions.empty())
    quit_run("sequence_t: No sub-actions!\n");
}

// Ready when the next sub-action is.  One that is not ready is dropped from
// this pass, unless it waits ("wait_on_ready" 1): then the sequence waits
// too, and through its own "wait_on_ready" holds the player's scan.  The
// sequence's own conditions are not consulted.
bool sequence_t::ready()
{
  send_back(running);
  if (sequence_actions.empty() || current_action < 0)
    return false;

  wait_on_ready = 0;
  while (current_action < (int)sequence_actions.size())
  {
    action_t* a = sequence_actions[current_action];
    if (a->ready())
      return true;
    if (a->wait_on_ready == 1)
    {
      wait_on_ready = 1;
      return false;
    }
    current_action++;
  }
  return false;
}

// Runs the sub-action that ready() found.  The lag after it and the time
// until the next action are the sub-action's, as for a cycle.
void sequence_t::schedule_execute()
{
  assert(current_action >= 0 && current_action < (int)sequence_actions.size());
  send_back(running);

  action_t* a = sequence_actions[current_action++];
  running = a;
  player->lend_foreground(a);
  player->last_foreground_action = a;
  a->schedule_execute();
}

// At the first reset the sub-actions that left "wait_on_ready" unset take
// the sequence's own value; every reset starts from the first sub-action.
void sequence_t::reset()
{
  action_t::reset();
  send_back(running);
  if (current_action < 0)
    for (action_t* a : sequence_actions)
      if (a->wait_on_ready == -1)
        a->wait_on_ready = wait_on_ready;
  current_action = 0;
}

// Called by "restart_sequence"; a step passed over gets its turn again.
void sequence_t::restart()
{
  current_action = 0;
}
