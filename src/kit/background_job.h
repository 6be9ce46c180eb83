#pragma once

// Work a node starts before it needs the result: begun on one of a few worker threads (one fewer than
// the usable cores, so the main thread keeps one), taken later on the main thread. Taking a job no
// worker has begun yet runs it there and then, so nothing waits on a queue, and with one core every job
// simply runs when it is taken. The work must be a pure function of the values it captured: it may not
// call the engine, whose objects belong to the main thread.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace godot {

namespace background {

// One piece of work, run exactly once by whoever claims it first: a worker, or the thread taking it.
class Task {
	std::mutex mutex;
	std::condition_variable finished;
	bool claimed = false;
	bool done = false;

protected:
	virtual void execute() = 0;

public:
	virtual ~Task() = default;

	// Runs the work unless someone else has claimed it; returns whether it ran here.
	bool run_if_unclaimed();
	// Runs the work here if nobody has begun it, else waits until it is done.
	void run_or_wait();
};

// Hands a task to the workers; without workers it stays unclaimed until it is taken. Main thread.
void submit(const std::shared_ptr<Task> &p_task);

} // namespace background

template <class T>
class BackgroundJob {
	struct Work : background::Task {
		std::function<T()> recipe;
		T result{};
		void execute() override { result = recipe(); }
	};
	std::shared_ptr<Work> work;

public:
	// Starts the work on a worker; a job already started is left as it is.
	void start(std::function<T()> p_recipe) {
		if (work) {
			return;
		}
		work = std::make_shared<Work>();
		work->recipe = std::move(p_recipe);
		background::submit(work);
	}

	bool is_started() const { return bool(work); }

	// The result of the started work (waiting for it, or doing it here); p_recipe's result when the job
	// was never started. The job is empty again afterwards.
	T take(const std::function<T()> &p_recipe) {
		if (!work) {
			return p_recipe();
		}
		work->run_or_wait();
		T result = std::move(work->result);
		work.reset();
		return result;
	}

	// Drops the work; a worker that has begun it finishes it for nobody.
	void forget() { work.reset(); }
};

// Work over the indices [0, count) cut into spans, every span begun on a worker; taking the work runs
// here the spans no worker has begun and waits for the others. Each span must write only its
// own results, which nothing reads or writes until the work is taken: the outcome is then that of one
// loop over the indices. Work still out when its owner goes is taken then, so no worker is left writing
// into results that are gone.
class BackgroundSpans {
	struct Span : background::Task {
		std::function<void()> body;
		void execute() override { body(); }
	};
	std::vector<std::shared_ptr<Span>> spans;

public:
	BackgroundSpans() = default;
	BackgroundSpans(const BackgroundSpans &) = delete;
	BackgroundSpans &operator=(const BackgroundSpans &) = delete;
	~BackgroundSpans() { take(); }

	// p_body(begin, end) for each span of p_span indices (the last one shorter); work already started is
	// taken first.
	template <class F>
	void start(int64_t p_count, int64_t p_span, F p_body) {
		take();
		for (int64_t begin = 0; begin < p_count; begin += p_span) {
			auto span = std::make_shared<Span>();
			const int64_t end = std::min(p_count, begin + p_span);
			span->body = [p_body, begin, end]() { p_body(begin, end); };
			spans.push_back(span);
			background::submit(span);
		}
	}

	bool is_started() const { return !spans.empty(); }

	// The spans nobody has begun are run here first, so that this thread never waits while work is left.
	void take() {
		for (const std::shared_ptr<Span> &span : spans) {
			span->run_if_unclaimed();
		}
		for (const std::shared_ptr<Span> &span : spans) {
			span->run_or_wait();
		}
		spans.clear();
	}
};

} // namespace godot
