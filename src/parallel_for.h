#pragma once

// Runs a pure function over [0, count) on the cores this process may use. For build-time work only: the
// body must not call the engine, and every index must write only its own results, so the outcome is the
// same as a plain loop.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace godot {

// The cores the process may run on (its CPU affinity, which a container or taskset narrows), not the
// machine's: more threads than that only queue behind each other.
inline int usable_cores() {
	static const int cores = []() {
#ifdef __linux__
		cpu_set_t set;
		CPU_ZERO(&set);
		if (sched_getaffinity(0, sizeof(set), &set) == 0) {
			return std::max(1, CPU_COUNT(&set));
		}
#endif
		return int(std::max(1u, std::thread::hardware_concurrency()));
	}();
	return cores;
}

template <class F>
void parallel_for(int p_count, F p_body) {
	const int workers = std::min({ usable_cores(), 16, p_count });
	if (workers < 2) {
		for (int i = 0; i < p_count; i++) {
			p_body(i);
		}
		return;
	}
	std::atomic<int> next{ 0 };
	auto run = [&]() {
		for (int i = next.fetch_add(1); i < p_count; i = next.fetch_add(1)) {
			p_body(i);
		}
	};
	std::vector<std::thread> threads;
	for (int t = 1; t < workers; t++) {
		threads.emplace_back(run);
	}
	run();
	for (std::thread &thread : threads) {
		thread.join();
	}
}

} // namespace godot
