/*
 * Brings the engine up inside a host process and drives a scene tree by hand, frame by frame.
 * Constructing a TestTree registers the engine types before its tree is made; step() then delivers
 * queued input, physics ticks and a process pass to that tree, in this order. Input, caches and
 * similar state belong to the process and outlive a TestTree, so reset_process_state() clears them
 * separately.
 */
#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <standin/harness.hpp>

#include "core/engine_state.hpp"
#include "core/input/input_internal.hpp"
#include "core/io/file_access_pack.hpp"
#include "core/io/project_settings_loader.hpp"
#include "core/io/resource_formats.hpp"
#include "core/message_queue.hpp"
#include "core/os/engine_frames.hpp"
#include "core/register_engine_classes.hpp"
#include "scene/main/viewport_gui.hpp"

namespace godot {
int _standin_bind_count(const StringName &p_class);
void _standin_reset_node_name_counter();
} // namespace godot

namespace standin {

void initialize_engine() {
	static bool initialized = false;
	if (initialized) {
		return;
	}
	// Set before the registration below, so a nested call returns at once instead of registering
	// twice.
	initialized = true;
	godot::ClassDB::_set_current_api(godot::ClassDB::API_CORE, -1);
	// The stage is the outer loop: core, server and scene types all finish one stage before the
	// next begins.
	for (int stage = 0; stage < STAGE_MAX; stage++) {
		register_core_types(RegistrationStage(stage));
		register_server_types(RegistrationStage(stage));
		register_scene_types(RegistrationStage(stage));
	}
}

int bind_count(const std::string &p_class) {
	return godot::_standin_bind_count(godot::StringName(p_class.c_str()));
}

void set_editor_hint(bool p_enabled) {
	set_editor_hint_flag(p_enabled);
}

void reset_process_state() {
	reset_resource_cache();
	reset_project_settings();
	reset_resource_packs();
	reset_input();
	godot::_standin_reset_node_name_counter();
	MessageQueue::get().clear();
	gui_reset();
	clear_warnings();
	clear_shell_open_log();
	set_editor_hint_flag(false);
	set_debug_build(true);
	release_system_clock();
	release_time_zone();
	godot::AudioServer::get_singleton()->_standin_reset();
}

TestTree::TestTree() {
	initialize_engine();
	_tree = memnew(godot::SceneTree);
}

TestTree::~TestTree() {
	godot::memdelete(_tree);
}

godot::Window *TestTree::root() const {
	return _tree->get_root();
}

godot::Node *TestTree::add(godot::Node *p_node) {
	_tree->get_root()->add_child(p_node);
	return p_node;
}

void TestTree::step(int p_frames, double p_delta, bool p_one_tick) {
	const double tick = 1.0 / godot::Engine::get_singleton()->get_physics_ticks_per_second();
	for (int i = 0; i < p_frames; i++) {
		input_advance_time(p_delta);
		input_repeat_held_keys(p_delta);
		input_flush_events([this](const godot::Ref<godot::InputEvent> &p_event) {
			if (godot::Window *root = _tree->get_root()) {
				root->push_input(p_event);
			}
		});
		if (p_one_tick) {
			set_in_physics_frame(true);
			_tree->_standin_physics_tick(tick);
			set_in_physics_frame(false);
		} else {
			// Time too short for a tick carries over to later frames. At 60 ticks a second a delta
			// of 0.04 runs two ticks and keeps about 0.0067; the 1e-9 lets 0.05 count as three
			// despite rounding.
			_accumulated += p_delta;
			int ticks = 0;
			while (_accumulated + 1e-9 >= tick && ticks < 8) {
				set_in_physics_frame(true);
				_tree->_standin_physics_tick(tick);
				set_in_physics_frame(false);
				_accumulated -= tick;
				ticks++;
			}
			// Once the cap of eight is reached, the time still owed is dropped, so one long delta
			// does not burden later frames.
			if (ticks == 8) {
				_accumulated = 0.0;
			}
		}
		set_in_process_frame(true);
		_tree->_standin_process(p_delta);
		set_in_process_frame(false);
	}
}

} // namespace standin
