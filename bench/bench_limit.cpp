// The engine's limit (bench::limit_t): fights whose events do nothing but
// one roll and one range before posting their successor, the floor that a
// fight's nanoseconds per event can approach.
//
//   bench_limit [iterations] [pending]
//
// The defaults, 10000 fights of 300 s with 11 events pending, take about as
// many events per fight as the example fire mage (some 1,800).
#include "bench_run.hpp"

#include <chrono>
#include <clocale>

int main(int argc, char** argv)
{
  setlocale(LC_NUMERIC, "C");
  const int iterations = bench::count_from(argc > 1 ? argv[1] : nullptr, 10000);
  const int pending = bench::count_from(argc > 2 ? argv[2] : nullptr, 11);
  const double max_time = 300;

  bench::limit_t limit(pending, max_time);
  auto start = std::chrono::steady_clock::now();
  int64_t events = limit.run(iterations);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  printf("iterations        %d\n", iterations);
  printf("pending           %d\n", pending);
  printf("events            %lld\n", (long long)events);
  printf("events/iteration  %.0f\n", (double)events / iterations);
  printf("wall seconds      %.3f\n", seconds);
  printf("events/s          %.0f\n", seconds > 0 ? events / seconds : 0);
  printf("ns/event          %.1f\n", events > 0 ? seconds * 1e9 / events : 0);
  return 0;
}
