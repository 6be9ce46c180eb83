#include "core/engine_state.hpp"

#include <atomic>

namespace standin {

namespace {

// Read from worker threads too (HTTP, loaders), so it is atomic.
std::atomic<bool> editor_hint_enabled{ false };

} // namespace

bool editor_hint() {
	return editor_hint_enabled.load();
}

void set_editor_hint_flag(bool p_enabled) {
	editor_hint_enabled.store(p_enabled);
}

} // namespace standin

namespace standin {

namespace {

std::atomic<bool> debug_build_enabled{ true };
std::vector<std::string> shell_open_uris;

} // namespace

bool debug_build() {
	return debug_build_enabled.load();
}

void set_debug_build(bool p_enabled) {
	debug_build_enabled.store(p_enabled);
}

void record_shell_open(const std::string &p_uri) {
	shell_open_uris.push_back(p_uri);
}

const std::vector<std::string> &shell_open_log() {
	return shell_open_uris;
}

void clear_shell_open_log() {
	shell_open_uris.clear();
}

} // namespace standin
