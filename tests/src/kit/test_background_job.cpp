/*
 * Runs work on background workers and checks who gets the results and when. A job hands back a
 * value from take(), which falls back to the function it is given when no work is held, and it may
 * be forgotten unfinished. Spans write straight into storage the caller owns, so they have to be
 * finished by take(), by a new start or by their destructor before that storage can go.
 */
#include "test_support.h"

#include "kit/background_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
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
	// Atomic because several workers may count at the same time.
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
		// 29 shares no factor with 48, so k * 29 % 48 visits each job once: 0, 29, 10, 39 and so
		// on.
		const size_t i = (k * 29) % jobs.size();
		const int n = int(1000 + 37 * i);
		// The fallback's single -1 matches no job's values, so a take that used it instead of the
		// started work would show here.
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
		// After forget() the job counts as never started, so the fallback's two values come back
		// and not the 20000.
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

class BackgroundSpansTest : public GameTest {};

TEST_F(BackgroundSpansTest, EveryIndexIsWorkedOnceAndOnlyIntoItsOwnSlot) {
	struct Case {
		int64_t count;
		int64_t span;
	};
	// Covers no work, less than one span, exactly one span, one index over, many uneven spans and
	// a span larger than the count.
	const Case cases[] = { { 0, 4 }, { 1, 4 }, { 4, 4 }, { 4097, 4096 }, { 10000, 7 }, { 100, 1000 } };
	for (const Case &c : cases) {
		std::vector<std::atomic<int>> visits(size_t(c.count));
		// Plain values need no lock, since each index belongs to one span. They are read after
		// take(), when the workers are done with them.
		std::vector<int64_t> values(size_t(c.count), -1);
		std::atomic<int> spans{ 0 };
		BackgroundSpans work;
		work.start(c.count, c.span, [&visits, &values, &spans](int64_t p_begin, int64_t p_end) {
			spans++;
			for (int64_t i = p_begin; i < p_end; i++) {
				visits[size_t(i)]++;
				values[size_t(i)] = i * i;
			}
		});
		EXPECT_EQ(work.is_started(), c.count > 0) << c.count;
		work.take();
		EXPECT_FALSE(work.is_started());
		// Spans are the count divided by the span, rounded up: 4097 by 4096 gives 8192 / 4096 = 2,
		// and 0 by 4 gives 3 / 4 = 0.
		EXPECT_EQ(spans.load(), int((c.count + c.span - 1) / c.span)) << c.count << " by " << c.span;
		for (int64_t i = 0; i < c.count; i++) {
			ASSERT_EQ(visits[size_t(i)].load(), 1) << i << " of " << c.count << " by " << c.span;
			ASSERT_EQ(values[size_t(i)], i * i) << i << " of " << c.count << " by " << c.span;
		}
	}
}

TEST_F(BackgroundSpansTest, WorkStillOutIsFinishedBeforeItsResultsCanGo) {
	// The returned work keeps a reference to the vector, so the vector must outlive it. The
	// volatile counter keeps the delay loop from being optimized away, which makes it likely that
	// work is still running when the next step comes.
	auto slow_fill = [](std::vector<int> &r_out, int p_value) {
		return [&r_out, p_value](int64_t p_begin, int64_t p_end) {
			for (int64_t i = p_begin; i < p_end; i++) {
				volatile int spin = 0;
				for (int k = 0; k < 2000; k++) {
					spin = spin + k;
				}
				r_out[size_t(i)] = p_value;
			}
		};
	};
	// A new start finishes the work begun before it.
	std::vector<int> first(4000, 0);
	std::vector<int> second(4000, 0);
	BackgroundSpans work;
	work.start(int64_t(first.size()), 50, slow_fill(first, 1));
	work.start(int64_t(second.size()), 50, slow_fill(second, 2));
	// Read without a take() in between: the second start alone has to have waited for all 80 spans
	// of the first.
	EXPECT_EQ(std::count(first.begin(), first.end(), 1), 4000);
	work.take();
	EXPECT_EQ(std::count(second.begin(), second.end(), 2), 4000);

	// Work never taken is finished when its owner goes.
	std::vector<int> dropped(4000, 0);
	{
		BackgroundSpans owner;
		owner.start(int64_t(dropped.size()), 50, slow_fill(dropped, 3));
	}
	EXPECT_EQ(std::count(dropped.begin(), dropped.end(), 3), 4000);
}
