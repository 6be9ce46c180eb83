#pragma once

// A fresh tree for the homestead's usable objects, with a log of the signals they send.

#include "test_support.h"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/callable.hpp>

#include <string>
#include <vector>

namespace godot {

// Keeps the name of every signal it was connected to, in the order they came.
class SignalLog : public Node {
	GDCLASS(SignalLog, Node)

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("note", "name"), &SignalLog::note); }

public:
	std::vector<std::string> events;
	void note(const String &p_name) { events.emplace_back(p_name.utf8().get_data()); }
	void listen(Object *p_source, const char *p_signal) { p_source->connect(p_signal, Callable(this, "note").bind(String(p_signal))); }
	int count(const std::string &p_name) const {
		int n = 0;
		for (const std::string &e : events) {
			n += e == p_name ? 1 : 0;
		}
		return n;
	}
};

} // namespace godot

class HomesteadTest : public GameTest {
protected:
	godot::SignalLog *log = nullptr;

	void SetUp() override {
		GameTest::SetUp();
		static bool registered = false;
		if (!registered) {
			registered = true;
			godot::ClassDB::register_class<godot::SignalLog>();
		}
		log = memnew(godot::SignalLog);
		log->set_name("SignalLog");
		scene_root()->add_child(log);
	}

	// A node of class T named p_name at p_position under p_parent (the scene root when null); its READY runs.
	template <class T>
	T *add(const char *p_name, const godot::Vector3 &p_position = godot::Vector3(), godot::Node *p_parent = nullptr) {
		T *node = memnew(T);
		node->set_name(p_name);
		node->set_position(p_position);
		(p_parent ? p_parent : scene_root())->add_child(node);
		return node;
	}

	void step(int p_frames = 1, double p_delta = 1.0 / 60.0) { tree_->step(p_frames, p_delta); }
};
