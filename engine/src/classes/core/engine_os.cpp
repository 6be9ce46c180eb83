/*
 * Implements the Engine and OS singletons: frame counters, version data, lookup of singletons by
 * name, environment variables, paths, clocks and feature tags. Two flags local to this code say
 * whether a physics tick or a process frame is running. The standin setters at the end write them,
 * and the frame counters read them to correct the scene tree's count. The _bind_methods functions
 * expose a subset of the methods to ClassDB.
 */
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/classes/os.hpp>
#include <standin/harness.hpp>

#include "classes/core/engine_frames.hpp"
#include "classes/scene/scene_tree_internal.hpp"
#include "core/engine_state.hpp"
#include "core/paths.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace godot {

namespace {

// Zero point for both tick counters, taken during static initialization rather than at the first
// query. A steady clock keeps ticks from jumping when the system time is changed.
const std::chrono::steady_clock::time_point start_time = std::chrono::steady_clock::now();

bool in_physics_frame = false;
bool in_process_frame = false;

} // namespace

// Created on the first call and shared afterwards; nothing here deletes it.
Engine *Engine::get_singleton() {
	static Engine *singleton = memnew(Engine);
	return singleton;
}

bool Engine::is_editor_hint() const {
	return standin::editor_hint();
}

// The tree counts a tick or frame when it begins; the engine counts it when it ends.
uint64_t Engine::get_process_frames() const {
	const uint64_t n = standin::SceneTreeInternal::process_frames();
	// During the fifth frame the tree already reports 5 but only four have ended, so this returns
	// 4. The n > 0 test stops the unsigned value from wrapping if the flag is set before anything
	// is counted.
	return in_process_frame && n > 0 ? n - 1 : n;
}

uint64_t Engine::get_physics_frames() const {
	const uint64_t n = standin::SceneTreeInternal::physics_frames();
	return in_physics_frame && n > 0 ? n - 1 : n;
}

Dictionary Engine::get_version_info() const {
	standin::EngineVersion v = standin::get_engine_version();
	Dictionary d;
	d["major"] = v.major;
	d["minor"] = v.minor;
	d["patch"] = v.patch;
	// One byte each for minor and patch, so both must stay below 256 for versions to compare
	// correctly: 1, 2, 3 packs to 0x010203.
	d["hex"] = (v.major << 16) | (v.minor << 8) | v.patch;
	d["status"] = "stable";
	d["build"] = "official";
	// A zero patch is left out together with its dot, so 1, 2, 0 reads "v1.2.stable.official".
	d["string"] = String("Godot Engine v") + itos(v.major) + "." + itos(v.minor) + (v.patch ? String(".") + itos(v.patch) : String()) + ".stable.official";
	return d;
}

bool Engine::is_in_physics_frame() const {
	return in_physics_frame;
}

// Runs the real lookup, so asking about "Engine" or "OS" can create that singleton.
bool Engine::has_singleton(const StringName &p_name) const {
	return get_singleton(p_name) != nullptr;
}

// Names match exactly, and an unknown one gives nullptr. A new singleton needs its own branch here
// to be found.
Object *Engine::get_singleton(const StringName &p_name) const {
	String name = p_name;
	if (name == String("Engine")) {
		return Engine::get_singleton();
	}
	if (name == String("OS")) {
		return OS::get_singleton();
	}
	if (name == String("Input")) {
		return Input::get_singleton();
	}
	if (name == String("InputMap")) {
		return InputMap::get_singleton();
	}
	if (name == String("DisplayServer")) {
		return DisplayServer::get_singleton();
	}
	return nullptr;
}

void Engine::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_editor_hint"), &Engine::is_editor_hint);
	ClassDB::bind_method(D_METHOD("get_frames_per_second"), &Engine::get_frames_per_second);
	ClassDB::bind_method(D_METHOD("get_physics_ticks_per_second"), &Engine::get_physics_ticks_per_second);
	ClassDB::bind_method(D_METHOD("get_process_frames"), &Engine::get_process_frames);
	ClassDB::bind_method(D_METHOD("get_physics_frames"), &Engine::get_physics_frames);
	ClassDB::bind_method(D_METHOD("is_in_physics_frame"), &Engine::is_in_physics_frame);
	ClassDB::bind_method(D_METHOD("set_time_scale", "time_scale"), &Engine::set_time_scale);
	ClassDB::bind_method(D_METHOD("get_time_scale"), &Engine::get_time_scale);
	ClassDB::bind_method(D_METHOD("get_version_info"), &Engine::get_version_info);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "time_scale"), "set_time_scale", "get_time_scale");
}

OS *OS::get_singleton() {
	static OS *singleton = memnew(OS);
	return singleton;
}

// An unset variable and one set to an empty value both give an empty String; has_environment tells
// them apart.
String OS::get_environment(const String &p_variable) const {
	const char *value = std::getenv(p_variable.utf8().get_data());
	return value ? String::utf8(value) : String();
}

bool OS::has_environment(const String &p_variable) const {
	return std::getenv(p_variable.utf8().get_data()) != nullptr;
}

void OS::set_environment(const String &p_variable, const String &p_value) const {
	// The final 1 makes setenv replace an existing value.
	setenv(p_variable.utf8().get_data(), p_value.utf8().get_data(), 1);
}

void OS::unset_environment(const String &p_variable) const {
	unsetenv(p_variable.utf8().get_data());
}

bool OS::is_debug_build() const {
	return standin::debug_build();
}

// Passes the URI on to be recorded and launches nothing itself; the result is OK for any URI.
Error OS::shell_open(const String &p_uri) {
	standin::record_shell_open(p_uri.utf8().get_data());
	return OK;
}

String OS::get_user_data_dir() const {
	std::string root = standin::get_user_root();
	// Strips trailing slashes, so "/data/user//" becomes "/data/user". The size test keeps a bare
	// "/" intact.
	while (root.size() > 1 && root.back() == '/') {
		root.pop_back();
	}
	return String::utf8(root.c_str());
}

String OS::get_executable_path() const {
	char buffer[4096];
	// readlink writes no terminator, so one byte is held back for the zero added below. A result
	// of -1 means failure and yields an empty String.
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

// Blocks the calling thread for at least this long; zero or a negative value does not wait.
void OS::delay_msec(int32_t p_msec) const {
	std::this_thread::sleep_for(std::chrono::milliseconds(p_msec));
}

void OS::delay_usec(int32_t p_usec) const {
	std::this_thread::sleep_for(std::chrono::microseconds(p_usec));
}

// Partial milliseconds are dropped: 1999 microseconds read as 1.
uint64_t OS::get_ticks_msec() const {
	return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_time).count());
}

uint64_t OS::get_ticks_usec() const {
	return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_time).count());
}

// The standard library may report 0 when the count is unknown, and callers receive that 0.
int32_t OS::get_processor_count() const {
	return int32_t(std::thread::hardware_concurrency());
}

// Tags are compared exactly and unknown ones are false. "debug" and "release" test the same flag,
// so exactly one of them holds.
bool OS::has_feature(const String &p_feature) const {
	String f = p_feature;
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

namespace standin {

// Should be true from the moment the tree counts a tick until that tick ends, since
// get_physics_frames subtracts one while it is set.
void set_in_physics_frame(bool p_in_physics) {
	godot::in_physics_frame = p_in_physics;
}

// Does the same for get_process_frames; the two flags are independent.
void set_in_process_frame(bool p_in_process) {
	godot::in_process_frame = p_in_process;
}

} // namespace standin
