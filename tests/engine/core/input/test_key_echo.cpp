#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <standin/harness.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace godot;

namespace {

// Keeps whether each key event reaching _input was pressed and an echo.
class KeyEchoRecorder : public Node {
	GDCLASS(KeyEchoRecorder, Node)

protected:
	static void _bind_methods() {}

public:
	struct Entry {
		bool pressed;
		bool echo;
	};
	std::vector<Entry> entries;

	void _input(const Ref<InputEvent> &p_event) override {
		if (const InputEventKey *key = Object::cast_to<InputEventKey>(p_event.ptr())) {
			entries.push_back({ key->is_pressed(), key->is_echo() });
		}
	}
};

} // namespace

// A held key repeats as pressed echo events from half a second on, thirty a second, and stops at the
// release; the polled state and the actions see only the real press.
TEST(KeyEcho, HeldKeysRepeatAsEchoesUntilReleased) {
	standin::initialize_engine();
	static bool registered = false;
	if (!registered) {
		registered = true;
		ClassDB::register_class<KeyEchoRecorder>();
	}
	standin::reset_process_state();
	ASSERT_TRUE(standin::load_project_settings(standin::default_project_dir()));
	standin::reset_input();
	{
		standin::TestTree tree;
		KeyEchoRecorder *recorder = memnew(KeyEchoRecorder);
		tree.add(recorder);
		standin::input_key(KEY_M, true);
		tree.step(29);
		ASSERT_EQ(recorder->entries.size(), 1u);
		EXPECT_FALSE(recorder->entries[0].echo);
		// At 0.5 s the first echo, then one every two frames of 1/60 s.
		tree.step(31);
		ASSERT_EQ(recorder->entries.size(), 1u + 16u);
		for (size_t i = 1; i < recorder->entries.size(); i++) {
			EXPECT_TRUE(recorder->entries[i].pressed && recorder->entries[i].echo) << i;
		}
		EXPECT_TRUE(Input::get_singleton()->is_key_pressed(KEY_M));
		standin::input_key(KEY_M, false);
		tree.step(60);
		ASSERT_EQ(recorder->entries.size(), 18u);
		EXPECT_FALSE(recorder->entries.back().pressed);
		EXPECT_FALSE(recorder->entries.back().echo);
		EXPECT_FALSE(Input::get_singleton()->is_key_pressed(KEY_M));
	}
	standin::reset_input();
}
