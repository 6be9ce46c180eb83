#pragma once

// What the game benchmarks share: the library loaded once per process, as the host loads it.

#include <standin/harness.hpp>

namespace bench {

inline void load_game() {
	static bool loaded = false;
	if (!loaded) {
		loaded = true;
		standin::initialize_engine();
		standin::load_project_settings(MIRKEL_GAME_DIR);
		standin::load_game_extension(MIRKEL_GAME_DIR);
		standin::set_res_root(MIRKEL_GAME_DIR);
	}
}

} // namespace bench
