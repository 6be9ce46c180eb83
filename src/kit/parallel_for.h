#pragma once

// Runs a pure function over [0, count) on as many threads as the engine counts usable cores. For
// build-time work only: the body must not call the engine, and every index must write only its own
// results, so the outcome is the same as a plain loop.

#include <godot_cpp/classes/os.hpp>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace godot {

inline int usable_cores() {
	static const int cores = std::max(1, int(OS::get_singleton()->get_processor_count()));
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
