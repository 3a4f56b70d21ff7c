#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <xmmintrin.h>

#include "platform/checks.h"
#include "processing/worker_pool.h"
#include "sonalib/iir.h"

namespace {

// A broken threading rule ends the program in the build the tests run (assert would be off).
TEST(WorkerPoolDeathTest, BrokenRulesAbort)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* rule;
        std::function<void()> breakIt;
    } cases[] = {
        {"caller holds mutex", [] {
             CheckedMutex mutex;
             OB_CHECK_HELD(mutex);
         }},
        {"a job hands no job to its own pool", [] {
             WorkerPool pool(1);
             pool.submit([&pool] { pool.submit([] {}); });
         }},
    };
    for (const auto& c : cases)
        EXPECT_DEATH(c.breakIt(), c.rule);
    CheckedMutex held;
    std::lock_guard<CheckedMutex> lock(held);
    OB_CHECK_HELD(held);
}

// Jobs run in the order handed over, and a job's flush-to-zero does not reach the next job (the
// clips are encoded with the floating-point environment of a fresh thread).
TEST(WorkerPoolTest, JobsRunInOrderEachWithTheThreadsOwnEnvironment)
{
    std::vector<int> order;
    std::vector<unsigned> modes;
    {
        WorkerPool pool(1);
        for (int k = 0; k < 20; ++k)
            pool.submit([&order, &modes, k] {
                modes.push_back(_mm_getcsr() & 0x8040U);
                order.push_back(k);
                Sonalib::setFlushDenormals();
            });
    }
    ASSERT_EQ(order.size(), 20U);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(order[static_cast<size_t>(k)], k);
        EXPECT_EQ(modes[static_cast<size_t>(k)], 0U) << "job " << k;
    }
}

} // namespace
