#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "barcode/Thorough/Stages.h"
#include "picture/Picture.h"

using namespace barcode;

// Every job runs exactly once, however many threads share them.
TEST(RunJobs, EveryJobOnce) {
    for (int threads : {1, 2, 4, 64}) {
        std::vector<std::atomic<int>> runs(50);
        std::vector<std::function<void()>> jobs;
        for (size_t i = 0; i < runs.size(); ++i) jobs.emplace_back([&runs, i] { ++runs[i]; });
        runJobs(jobs, threads);
        for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], 1) << "job " << i << ", threads " << threads;
    }
    runJobs({}, 2); // nothing to do is no error
}

// A job's error reaches the caller once every thread is done; on one thread, later jobs are skipped.
TEST(RunJobs, FirstErrorIsRaisedAgain) {
    for (int threads : {1, 2}) {
        std::atomic<int> after{0};
        std::vector<std::function<void()>> jobs{[] {}, [] { throw std::runtime_error("bad part"); }};
        for (int i = 0; i < 20; ++i) jobs.emplace_back([&after] { ++after; });
        try {
            runJobs(jobs, threads);
            ADD_FAILURE() << "no error raised on " << threads << " threads";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "bad part");
        }
        if (threads == 1) {
            EXPECT_EQ(after, 0);
        }
    }
}

// The time limit holds when the stages share threads, as when they run one after the other.
TEST(RunJobs, TimeLimitOnSharedThreads) {
    const Image image = loadImage(std::string(TEST_DATA_DIR) + "/matrices/dm_pin_noisy.jpg");
    for (int threads : {1, 2}) {
        ScanOptions options;
        options.threads = threads;
        options.timeout = std::chrono::milliseconds(1);
        EXPECT_THROW(scan(image.view(), options), ScanTimeout) << threads << " threads";
    }
}
