#include "kit/background_job.h"

#include "kit/parallel_for.h"

#include <deque>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace godot {
namespace background {

bool Task::run_if_unclaimed() {
	{
		std::lock_guard<std::mutex> lock(mutex);
		if (claimed) {
			return false;
		}
		claimed = true;
	}
	execute();
	{
		std::lock_guard<std::mutex> lock(mutex);
		done = true;
	}
	finished.notify_all();
	return true;
}

void Task::run_or_wait() {
	if (run_if_unclaimed()) {
		return;
	}
	std::unique_lock<std::mutex> lock(mutex);
	finished.wait(lock, [this]() { return done; });
}

namespace {

// How much a worker gives way to the other threads. Its work is wanted only later, while the main thread
// and the loops it runs on all cores are wanted now: given way to, they keep the cores they ask for, and
// the workers take the cores nobody else wants.
constexpr int WORKER_NICENESS = 10;

// Lowers the calling thread's priority (on Linux the niceness is each thread's own; threads it starts
// inherit it).
void give_way() {
#ifdef __linux__
	setpriority(PRIO_PROCESS, 0, WORKER_NICENESS);
#endif
}

// The workers, started as tasks come and kept for the program's life. The queue holds tasks weakly: one
// its owner has dropped before a worker got to it is skipped.
class Workers {
	std::mutex mutex;
	std::condition_variable wake;
	std::deque<std::weak_ptr<Task>> queue;
	std::vector<std::thread> threads;
	bool stopping = false;

	void work() {
		give_way();
		for (;;) {
			std::shared_ptr<Task> task;
			{
				std::unique_lock<std::mutex> lock(mutex);
				wake.wait(lock, [this]() { return stopping || !queue.empty(); });
				if (stopping) {
					return;
				}
				task = queue.front().lock();
				queue.pop_front();
			}
			if (task) {
				task->run_if_unclaimed();
			}
		}
	}

public:
	~Workers() {
		{
			std::lock_guard<std::mutex> lock(mutex);
			stopping = true;
		}
		wake.notify_all();
		for (std::thread &thread : threads) {
			thread.join();
		}
	}

	void add(const std::shared_ptr<Task> &p_task) {
		const int wanted = usable_cores() - 1;
		if (wanted < 1) {
			return;
		}
		{
			std::lock_guard<std::mutex> lock(mutex);
			queue.push_back(p_task);
			if (int(threads.size()) < wanted) {
				threads.emplace_back([this]() { work(); });
			}
		}
		wake.notify_one();
	}
};

Workers &workers() {
	static Workers instance;
	return instance;
}

} // namespace

void submit(const std::shared_ptr<Task> &p_task) {
	workers().add(p_task);
}

} // namespace background
} // namespace godot
