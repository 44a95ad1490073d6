// Scale factors against the simulations they are made of: the example fire
// mage with "calculate_scale_factors=1", its processor time from parsing to
// the end of the factors beside the processor time of its simulations, each
// from its split to its analysis: what they would cost run one after another.
//
//   bench_scaling [iterations] [threads] [name=value ...] [profile]
//
// The defaults are 1000 iterations on 1 thread.  Prints both times and their
// ratio: what the step adds to its simulations.
#include "bench_run.hpp"

#include <clocale>

int main(int argc, char** argv)
{
  setlocale(LC_NUMERIC, "C");
  bench::run_args_t args(argc, argv, 1000, 1);
  thread_t::init();

  bench::parsed_sim_t run(args.words({ "calculate_scale_factors=1" }));
  double whole = 0, alone = 0;
  int simulations = 0;
  try
  {
    double start = bench::cpu_seconds();
    if (!run.parse())
    {
      fprintf(stderr, "bench_scaling: the options do not parse\n");
      return 1;
    }
    run.sim->execute();
    // the factors' progress lines go to standard output as in `quillbex`
    run.sim->scaling->analyze();
    whole = bench::cpu_seconds() - start;
    simulations = 1 + run.sim->scaling->simulations_run;
    alone = run.sim->elapsed_cpu_seconds + run.sim->scaling->simulation_seconds;
  }
  catch (const run_stop_t& stop)
  {
    return stop.status;
  }

  printf("\nprofile              %s\n", args.profile.c_str());
  printf("iterations           %d\n", args.iterations);
  printf("threads              %d\n", args.threads);
  printf("simulations          %d\n", simulations);
  printf("one after another    %.3f cpu s\n", alone);
  printf("scale factors        %.3f cpu s\n", whole);
  printf("ratio                %.3f\n", alone > 0 ? whole / alone : 0);
  return 0;
}
