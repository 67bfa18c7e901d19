#include "cli/crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace brenlo::cli {
namespace {

// Runs `passes` passes of `n` indices on `crew`; true when every index ran
// exactly once in every pass.
bool EachIndexOnce(Crew& crew, std::size_t n, int passes) {
  std::vector<std::atomic<int>> runs(n);
  for (int pass = 1; pass <= passes; ++pass) {
    crew.For(n, [&](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < n; ++i) {
      if (runs[i].load() != pass) return false;
    }
  }
  return true;
}

TEST(CrewTest, EveryIndexRunsOnceInEveryPassOfEveryCrew) {
  for (const std::size_t wanted : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{64}}) {
    for (int crews = 0; crews < 10; ++crews) {
      Crew crew(wanted);
      SCOPED_TRACE("wanted " + std::to_string(wanted) + ", got " + std::to_string(crew.size()));
      EXPECT_GE(crew.size(), 1u);
      EXPECT_LE(crew.size(), std::max<std::size_t>(wanted, 1));
      for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{500}}) {
        EXPECT_TRUE(EachIndexOnce(crew, n, 5)) << n << " indices";
      }
    }
  }
}

// Crews made at once on several threads (jobs of -j N) share the helpers:
// each finishes its passes, some perhaps on their calling thread alone.
TEST(CrewTest, CrewsAtOnceShareTheHelpers) {
  std::atomic<int> failed{0};
  std::vector<std::thread> jobs;
  for (int j = 0; j < 6; ++j) {
    jobs.emplace_back([&failed] {
      for (int k = 0; k < 20; ++k) {
        Crew crew(std::thread::hardware_concurrency());
        if (!EachIndexOnce(crew, 200, 3)) ++failed;
      }
    });
  }
  for (std::thread& job : jobs) job.join();
  EXPECT_EQ(failed.load(), 0);
}

}  // namespace
}  // namespace brenlo::cli
