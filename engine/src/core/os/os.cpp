/*
 * Gives scripts the process's view of its host: environment variables, paths, delays, monotonic
 * ticks, core count and feature tags. Most calls go straight to the C library or the standard
 * library, while build type, editor state, user directory and opened URIs come from or go to the
 * standin harness. The one piece of state kept here besides the singleton is the start time that
 * both tick getters subtract.
 */
#include <godot_cpp/classes/os.hpp>
#include <standin/harness.hpp>

#include "core/engine_state.hpp"
#include "core/io/paths.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

namespace godot {

namespace {

// Taken during static initialisation, so ticks count from about program start. The steady clock
// keeps them from jumping when the wall clock is changed.
const std::chrono::steady_clock::time_point start_time = std::chrono::steady_clock::now();

} // namespace

OS *OS::get_singleton() {
	static OS *singleton = memnew(OS);
	return singleton;
}

String OS::get_environment(const String &p_variable) const {
	const char *value = std::getenv(p_variable.utf8().get_data());
	// An unset variable and one set to nothing both come back as an empty String; has_environment
	// tells them apart.
	return value ? String::utf8(value) : String();
}

bool OS::has_environment(const String &p_variable) const {
	return std::getenv(p_variable.utf8().get_data()) != nullptr;
}

void OS::set_environment(const String &p_variable, const String &p_value) const {
	// The final 1 makes setenv replace a value that is already there.
	setenv(p_variable.utf8().get_data(), p_value.utf8().get_data(), 1);
}

void OS::unset_environment(const String &p_variable) const {
	unsetenv(p_variable.utf8().get_data());
}

bool OS::is_debug_build() const {
	return standin::debug_build();
}

Error OS::shell_open(const String &p_uri) {
	standin::record_shell_open(p_uri.utf8().get_data());
	return OK;
}

String OS::get_user_data_dir() const {
	std::string root = standin::get_user_root();
	// Strips trailing slashes so that callers can append "/name": "/tmp/u//" becomes "/tmp/u". The
	// size test leaves a bare "/" as it is.
	while (root.size() > 1 && root.back() == '/') {
		root.pop_back();
	}
	return String::utf8(root.c_str());
}

String OS::get_executable_path() const {
	char buffer[4096];
	// readlink writes no terminator, so one byte is held back for the zero added below. It returns
	// -1 on failure, for instance where /proc is not mounted, and the result is then empty.
	ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (n <= 0) {
		return String();
	}
	buffer[n] = 0;
	return String::utf8(buffer);
}

PackedStringArray OS::get_cmdline_args() {
	return PackedStringArray();
}

PackedStringArray OS::get_cmdline_user_args() {
	return PackedStringArray();
}

void OS::delay_msec(int32_t p_msec) const {
	std::this_thread::sleep_for(std::chrono::milliseconds(p_msec));
}

void OS::delay_usec(int32_t p_usec) const {
	std::this_thread::sleep_for(std::chrono::microseconds(p_usec));
}

uint64_t OS::get_ticks_msec() const {
	return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_time).count());
}

uint64_t OS::get_ticks_usec() const {
	return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_time).count());
}

// The cores the process may run on (its CPU affinity, which a container or taskset narrows), not the
// machine's: more threads than that only queue behind each other.
int32_t OS::get_processor_count() const {
#ifdef __linux__
	cpu_set_t set;
	CPU_ZERO(&set);
	// Pid 0 means the calling thread. If the call fails, control drops to the portable count
	// below.
	if (sched_getaffinity(0, sizeof(set), &set) == 0) {
		return std::max(1, CPU_COUNT(&set));
	}
#endif
	// hardware_concurrency may return 0 when the count is unknown, so the result is raised to at
	// least 1.
	return int32_t(std::max(1u, std::thread::hardware_concurrency()));
}

bool OS::has_feature(const String &p_feature) const {
	String f = p_feature;
	// These tags are fixed and matched by exact case; "debug" and "release" below are opposites,
	// so exactly one of them holds.
	if (f == String("linux") || f == String("x86_64") || f == String("pc") || f == String("64")) {
		return true;
	}
	if (f == String("debug")) {
		return standin::debug_build();
	}
	if (f == String("release")) {
		return !standin::debug_build();
	}
	if (f == String("editor")) {
		return standin::editor_hint();
	}
	return false;
}

int32_t OS::get_process_id() const {
	return int32_t(getpid());
}

void OS::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_environment", "variable"), &OS::get_environment);
	ClassDB::bind_method(D_METHOD("has_environment", "variable"), &OS::has_environment);
	ClassDB::bind_method(D_METHOD("is_debug_build"), &OS::is_debug_build);
	ClassDB::bind_method(D_METHOD("shell_open", "uri"), &OS::shell_open);
	ClassDB::bind_method(D_METHOD("get_user_data_dir"), &OS::get_user_data_dir);
	ClassDB::bind_method(D_METHOD("get_name"), &OS::get_name);
	ClassDB::bind_method(D_METHOD("get_ticks_msec"), &OS::get_ticks_msec);
	ClassDB::bind_method(D_METHOD("has_feature", "tag_name"), &OS::has_feature);
}

} // namespace godot
