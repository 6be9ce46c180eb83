#include "test_support.h"

#include "kit/background_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <vector>

using namespace godot;

namespace {

// A result that tells its job apart from every other: n values counting up from n.
std::vector<int> counted(int p_n) {
	std::vector<int> values(static_cast<size_t>(p_n));
	std::iota(values.begin(), values.end(), p_n);
	return values;
}

} // namespace

class BackgroundJobTest : public GameTest {};

TEST_F(BackgroundJobTest, EveryJobGivesItsOwnWorkOnce) {
	std::atomic<int> runs{ 0 };
	std::vector<BackgroundJob<std::vector<int>>> jobs(48);
	for (size_t i = 0; i < jobs.size(); i++) {
		const int n = int(1000 + 37 * i);
		jobs[i].start([n, &runs]() {
			runs++;
			return counted(n);
		});
		EXPECT_TRUE(jobs[i].is_started());
	}
	// Taken in another order than started: some are done by then, some running, some not begun.
	for (size_t k = 0; k < jobs.size(); k++) {
		const size_t i = (k * 29) % jobs.size();
		const int n = int(1000 + 37 * i);
		EXPECT_EQ(jobs[i].take([]() { return std::vector<int>{ -1 }; }), counted(n)) << i;
		EXPECT_FALSE(jobs[i].is_started());
	}
	EXPECT_EQ(runs.load(), int(jobs.size()));
}

TEST_F(BackgroundJobTest, TakingWhatWasNeverStartedOrIsTakenAlready) {
	BackgroundJob<std::vector<int>> job;
	EXPECT_FALSE(job.is_started());
	EXPECT_EQ(job.take([]() { return counted(3); }), counted(3));

	job.start([]() { return counted(5); });
	job.start([]() { return counted(9); });
	EXPECT_EQ(job.take([]() { return counted(7); }), counted(5)) << "a second start leaves the first work";
	EXPECT_EQ(job.take([]() { return counted(7); }), counted(7)) << "a taken job is empty";
}

TEST_F(BackgroundJobTest, ForgottenWorkIsNobodysAndNothingWaitsForIt) {
	std::vector<BackgroundJob<std::vector<int>>> jobs(32);
	for (size_t i = 0; i < jobs.size(); i++) {
		jobs[i].start([]() { return counted(20000); });
	}
	for (BackgroundJob<std::vector<int>> &job : jobs) {
		job.forget();
		EXPECT_FALSE(job.is_started());
		EXPECT_EQ(job.take([]() { return counted(2); }), counted(2));
	}
	// Jobs dropped with their owner, begun or not, leave the workers free for the next ones.
	{
		BackgroundJob<std::vector<int>> dropped;
		dropped.start([]() { return counted(20000); });
	}
	BackgroundJob<std::vector<int>> next;
	next.start([]() { return counted(4); });
	EXPECT_EQ(next.take([]() { return counted(1); }), counted(4));
}
