#pragma once

// Engine-private: one job over an index range on a few short-lived threads, for the stand-in's own
// heavy loops (the renderer's chunks and bands, the PNG encoder's blocks).

#include <atomic>
#include <thread>
#include <vector>

namespace standin {

// Runs p_job(i) for i in [0, p_count) on up to p_threads threads (the calling one among them), taking
// indices in turn; returns when every job is done.
template <class F>
void parallel_for(int p_count, int p_threads, const F &p_job) {
	std::atomic<int> next{ 0 };
	auto worker = [&]() {
		for (int i = next.fetch_add(1); i < p_count; i = next.fetch_add(1)) {
			p_job(i);
		}
	};
	const int threads = p_threads < p_count ? p_threads : p_count;
	std::vector<std::thread> pool;
	for (int t = 1; t < threads; t++) {
		pool.emplace_back(worker);
	}
	worker();
	for (std::thread &thread : pool) {
		thread.join();
	}
}

} // namespace standin
