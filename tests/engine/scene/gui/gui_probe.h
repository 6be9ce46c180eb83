/*
 * Records what input and signals reach a scene, so that GUI tests can compare the order of
 * delivery with a list of strings. The node and control probes append to one process-wide log,
 * sorting events with kind_of, while SignalProbe mostly counts calls. register_probes has to run
 * before a probe is created, and the log keeps its entries until a test clears it.
 */
#pragma once

// Probes the GUI tests share: nodes and controls that log what reaches them, and a signal counter.

#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <standin/harness.hpp>

#include "test_util.h"

#include <string>
#include <vector>

namespace gui_probe {

// A static inside an inline function is one object for the whole program, so tests and probes in
// different source files share it. The reference lets callers clear it.
inline std::vector<std::string> &log() {
	static std::vector<std::string> entries;
	return entries;
}

// A null reference fails each cast and comes out as "other". Only mouse buttons tell press from
// release; a key gives "key" for both.
inline std::string kind_of(const godot::Ref<godot::InputEvent> &p_event) {
	using namespace godot;
	if (const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
		return mb->is_pressed() ? "press" : "release";
	}
	if (Object::cast_to<InputEventMouseMotion>(p_event.ptr())) {
		return "motion";
	}
	if (Object::cast_to<InputEventKey>(p_event.ptr())) {
		return "key";
	}
	return "other";
}

// Logs "<name>:input" and "<name>:unhandled" for every event (motion left out).
class NodeProbe : public godot::Node {
	GDCLASS(NodeProbe, godot::Node)

protected:
	static void _bind_methods() {}

public:
	// Neither handler marks the event as handled, so the probe watches the route without changing
	// it.
	void _input(const godot::Ref<godot::InputEvent> &p_event) override {
		if (kind_of(p_event) != "motion") {
			log().push_back(test_util::u8(godot::String(get_name())) + ":input");
		}
	}
	void _unhandled_input(const godot::Ref<godot::InputEvent> &p_event) override {
		if (kind_of(p_event) != "motion") {
			log().push_back(test_util::u8(godot::String(get_name())) + ":unhandled");
		}
	}
};

// Logs "<name>:gui:<kind>@x,y" (local position) for every event but motion, and accepts it on request.
class ControlProbe : public godot::ColorRect {
	GDCLASS(ControlProbe, godot::ColorRect)

protected:
	static void _bind_methods() {}

public:
	bool accept = false;
	// Motion is left out by default so that moving the pointer to a click does not add entries to
	// the expected list.
	bool log_motion = false;

	void _gui_input(const godot::Ref<godot::InputEvent> &p_event) override {
		using namespace godot;
		const std::string kind = kind_of(p_event);
		if (kind == "motion" && !log_motion) {
			return;
		}
		std::string entry = test_util::u8(String(get_name())) + ":gui:" + kind;
		if (const InputEventMouse *mouse = Object::cast_to<InputEventMouse>(p_event.ptr())) {
			// The casts drop the fraction, so 10.7 is logged as 10. Events without a position,
			// such as keys, get no "@" part.
			entry += "@" + std::to_string(int(mouse->get_position().x)) + "," + std::to_string(int(mouse->get_position().y));
		}
		log().push_back(entry);
		// Accepting comes after logging, so an accepted event still leaves its entry.
		if (accept) {
			accept_event();
		}
	}
};

// Counts signal emissions and keeps the last float argument.
class SignalProbe : public godot::Object {
	GDCLASS(SignalProbe, godot::Object)

protected:
	// Nothing is bound by name; the tests connect these methods with callable_mp, which takes the
	// member pointer.
	static void _bind_methods() {}

public:
	int count = 0;
	double last_value = 0.0;
	void note() { count++; }
	void note_value(double p_value) {
		count++;
		last_value = p_value;
	}
	// Leaves count alone and writes to the shared log, which places the signal in order among the
	// input entries.
	void note_tag(const godot::String &p_tag) { log().push_back(test_util::u8(p_tag)); }
};

// May be called from every SetUp: the flag limits registration to the first call, since a class
// can be registered with ClassDB once.
inline void register_probes() {
	standin::initialize_engine();
	static bool registered = false;
	if (!registered) {
		registered = true;
		godot::ClassDB::register_class<NodeProbe>();
		godot::ClassDB::register_class<ControlProbe>();
		godot::ClassDB::register_class<SignalProbe>();
	}
}

} // namespace gui_probe
