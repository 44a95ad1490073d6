// Spells and attacks against prepared random numbers: a level-80 player of
// no class in a simulation whose "global" stream hands out scripted draws,
// and streams that answer rolls without drawing, for the per-result streams
// of "smooth_rng".
#pragma once

#include "quillbex.hpp"
#include "test_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Hands out prepared uniform numbers in order and records the chance of
// every roll asked of it; drawing past the script fails the test.
struct scripted_rng_t : public rng_t
{
  std::vector<double> draws;
  size_t taken = 0;
  std::vector<double> chances;

  scripted_rng_t() : rng_t("scripted", nullptr, false, false) {}
  void script(std::vector<double> next)
  {
    draws = std::move(next);
    taken = 0;
    chances.clear();
  }
  double real() override
  {
    EXPECT_LT(taken, draws.size()) << "the stream drew more numbers than scripted";
    return taken < draws.size() ? draws[taken++] : 0.5;
  }
  bool roll(double chance) override
  {
    chances.push_back(chance);
    return rng_t::roll(chance);
  }
};

// Answers each roll with the next prepared outcome, draws nothing, and
// records the chances it was asked.
struct answering_rng_t : public rng_t
{
  std::vector<bool> answers;
  size_t given = 0;
  std::vector<double> chances;

  explicit answering_rng_t(std::vector<bool> answers = {})
    : rng_t("answering", nullptr, false, false), answers(std::move(answers))
  {
  }
  double real() override
  {
    ADD_FAILURE() << "an answering stream never draws";
    return 0.5;
  }
  bool roll(double chance) override
  {
    chances.push_back(chance);
    EXPECT_LT(given, answers.size()) << "the stream was rolled more often than prepared";
    return given < answers.size() ? (bool)answers[given++] : false;
  }
};

// One simulation with its target initialised (so its up-time records exist)
// and one player, level 80, ready to build actions.  The simulation owns the
// scripted global stream and the player; the player owns its actions.
struct result_fixture_t
{
  sim_t sim;
  scripted_rng_t* global;
  test_player_t* player;

  explicit result_fixture_t(int position = 2, int type = MAGE)
  {
    global = new scripted_rng_t();
    sim.rng = global;
    sim.target->init();
    player = new test_player_t(&sim, "tester", type);
    player->position = position;
    player->initialized = 1;
  }
};
