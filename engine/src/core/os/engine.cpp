/*
 * Answers questions about the running engine: frame counts, version, editor state and a lookup of
 * a fixed set of singletons by name. The frame loop drives it through the standin functions at the
 * end, which write file-local variables that the Engine getters read. For a tick or frame the loop
 * has to raise the flag and count the beginning together, then lower the flag at the end, or the
 * getters read one off.
 */
#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/time.hpp>
#include <standin/harness.hpp>

#include "core/engine_state.hpp"
#include "core/os/engine_frames.hpp"

namespace godot {

namespace {

bool in_physics_frame = false;
bool in_process_frame = false;
uint64_t physics_frames_begun = 0;
uint64_t process_frames_begun = 0;

} // namespace

Engine *Engine::get_singleton() {
	static Engine *singleton = memnew(Engine);
	return singleton;
}

bool Engine::is_editor_hint() const {
	return standin::editor_hint();
}

// The tree counts a tick or frame when it begins; the engine counts it when it ends.
uint64_t Engine::get_process_frames() const {
	const uint64_t n = process_frames_begun;
	// With three frames begun and the third still running this gives 2, and 3 once the flag is
	// lowered. The test for n > 0 keeps the unsigned result from wrapping when the flag is raised
	// before the first frame is counted.
	return in_process_frame && n > 0 ? n - 1 : n;
}

uint64_t Engine::get_physics_frames() const {
	const uint64_t n = physics_frames_begun;
	return in_physics_frame && n > 0 ? n - 1 : n;
}

Dictionary Engine::get_version_info() const {
	standin::EngineVersion v = standin::get_engine_version();
	Dictionary d;
	d["major"] = v.major;
	d["minor"] = v.minor;
	d["patch"] = v.patch;
	// Packs one byte per part, so 4.3.1 gives 0x040301; the order of versions holds while minor
	// and patch stay below 256.
	d["hex"] = (v.major << 16) | (v.minor << 8) | v.patch;
	d["status"] = "stable";
	d["build"] = "official";
	// A patch of zero is left out of the text, so 4.3.0 reads "v4.3.stable.official" while the
	// "patch" key still holds 0.
	d["string"] = String("Godot Engine v") + itos(v.major) + "." + itos(v.minor) + (v.patch ? String(".") + itos(v.patch) : String()) + ".stable.official";
	return d;
}

bool Engine::is_in_physics_frame() const {
	return in_physics_frame;
}

bool Engine::has_singleton(const StringName &p_name) const {
	// The lookup calls the real accessor, so asking whether "Engine" exists also creates it if
	// nothing has yet.
	return get_singleton(p_name) != nullptr;
}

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
	if (name == String("AudioServer")) {
		return AudioServer::get_singleton();
	}
	if (name == String("Time")) {
		return Time::get_singleton();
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

} // namespace godot

namespace standin {

void set_in_physics_frame(bool p_in_physics) {
	godot::in_physics_frame = p_in_physics;
}

void set_in_process_frame(bool p_in_process) {
	godot::in_process_frame = p_in_process;
}

void begin_physics_frame() {
	godot::physics_frames_begun++;
}

void begin_process_frame() {
	godot::process_frames_begun++;
}

uint64_t process_frames_begun() {
	// The godot:: prefix picks the counter; the bare name here would mean this function.
	return godot::process_frames_begun;
}

} // namespace standin
