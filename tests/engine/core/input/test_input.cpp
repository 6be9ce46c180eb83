/*
 * Tests Input, InputMap and the delivery of events to nodes by scripting input and stepping a
 * scene tree. Probe nodes write down what they see in each tick, frame or callback, and the tests
 * compare those records with exact sequences. Input and InputMap are singletons shared by the
 * tests, so the fixture reloads the project settings and resets the input before each one. The
 * usual order is to script an event, step the tree and then poll; push_input and action_press are
 * checked without a step in between.
 */
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_action.hpp>
#include <godot_cpp/classes/input_event_joypad_motion.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include "test_util.h"

#include <algorithm>

#include <string>
#include <vector>

using namespace godot;

namespace {

// Polls an action the way a game node does, once per physics tick and once per frame.
class ActionProbe : public Node {
	GDCLASS(ActionProbe, Node)

protected:
	static void _bind_methods() {}

public:
	// Can be changed before the node joins the tree, so that its records cover one action from the
	// first tick on.
	StringName action = "jump";
	// One entry per physics tick, so the index is the number of ticks since the node started
	// processing.
	std::vector<bool> physics_just_pressed;
	// One entry per frame, so this list is shorter than the physics ones when a frame holds
	// several ticks.
	std::vector<bool> process_just_pressed;
	std::vector<bool> physics_pressed;
	std::vector<bool> physics_just_released;

	// The three polls of a tick are pushed together, so index i means the same tick in each
	// physics list.
	void _physics_process(double) override {
		Input *input = Input::get_singleton();
		physics_just_pressed.push_back(input->is_action_just_pressed(action));
		physics_pressed.push_back(input->is_action_pressed(action));
		physics_just_released.push_back(input->is_action_just_released(action));
	}
	void _process(double) override {
		process_just_pressed.push_back(Input::get_singleton()->is_action_just_pressed(action));
	}
};

// Records what reaches _input and _unhandled_input, and optionally swallows it.
class InputRecorder : public Node {
	GDCLASS(InputRecorder, Node)

protected:
	static void _bind_methods() {}

public:
	// Borrowed from the test, and shared when there are several recorders, which gives one order
	// across nodes. It must be set before the node can receive an event, because both callbacks
	// write through it.
	std::vector<std::string> *log = nullptr;
	bool handle = false;

	void _input(const Ref<InputEvent> &p_event) override {
		// Logged before the event is marked handled, so the node that stops an event still appears
		// in the log.
		log->push_back(test_util::u8(String(get_name())) + ":input");
		if (handle) {
			get_viewport()->set_input_as_handled();
		}
		(void)p_event;
	}
	void _unhandled_input(const Ref<InputEvent> &) override {
		log->push_back(test_util::u8(String(get_name())) + ":unhandled");
	}
};

// Keeps the arguments of each connection signal in arrival order, so a test can compare the whole
// history at once.
class JoyListener : public Node {
	GDCLASS(JoyListener, Node)

protected:
	static void _bind_methods() {
		// The test builds its Callable from this name, so the bound string and the one used there
		// must stay the same.
		ClassDB::bind_method(D_METHOD("on_joy_connection_changed", "device", "connected"), &JoyListener::on_joy_connection_changed);
	}

public:
	std::vector<std::pair<int64_t, bool>> calls;
	void on_joy_connection_changed(int64_t p_device, bool p_connected) { calls.emplace_back(p_device, p_connected); }
};

// Gives each test the project's own actions and an input state with nothing held over from the
// test before.
class InputTest : public ::testing::Test {
protected:
	void SetUp() override {
		standin::initialize_engine();
		// SetUp runs for each test but the registration lasts for the whole process, so the static
		// flag limits it to one pass. It has to precede the first memnew of these node classes.
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<ActionProbe>();
			ClassDB::register_class<InputRecorder>();
			ClassDB::register_class<JoyListener>();
		}
		standin::reset_process_state();
		// Some tests add or erase actions, so the settings are loaded anew each time. A failure
		// here is fatal, and GoogleTest then skips the test body.
		ASSERT_TRUE(standin::load_project_settings(standin::default_project_dir()));
		standin::reset_input();
	}
	void TearDown() override {
		// Several tests end with a key or button still down, so the state is cleared here too.
		standin::reset_input();
	}
};

TEST_F(InputTest, ScriptedPressIsJustPressedForExactlyOnePhysicsTickAndOneFrame) {
	standin::TestTree tree;
	ActionProbe *probe = memnew(ActionProbe);
	tree.add(probe);
	tree.step(2);
	// Two idle steps have filled indices 0 and 1, so the press shows at index 2. Just-pressed is
	// true there alone, while pressed stays true through index 5.
	standin::input_key(KEY_SPACE, true);
	tree.step(4);
	EXPECT_EQ(probe->physics_just_pressed, (std::vector<bool>{ false, false, true, false, false, false }));
	EXPECT_EQ(probe->process_just_pressed, (std::vector<bool>{ false, false, true, false, false, false }));
	EXPECT_EQ(probe->physics_pressed, (std::vector<bool>{ false, false, true, true, true, true }));

	standin::input_key(KEY_SPACE, false);
	// These steps add indices 6 and 7: the release is reported at 6 and is over at 7.
	tree.step(2);
	EXPECT_FALSE(probe->physics_pressed.back());
	EXPECT_EQ(probe->physics_just_released, (std::vector<bool>{ false, false, false, false, false, false, true, false }));
}

TEST_F(InputTest, PressInAFrameWithTwoTicksCountsForTheFirstTickOnly) {
	standin::TestTree tree;
	ActionProbe *probe = memnew(ActionProbe);
	tree.add(probe);
	standin::input_key(KEY_SPACE, true);
	// One frame of 2/60 s runs two physics ticks, so the physics list gets two entries and the
	// frame list one.
	tree.step(1, 2.0 / 60.0, false);
	EXPECT_EQ(probe->physics_just_pressed, (std::vector<bool>{ true, false }));
	EXPECT_EQ(probe->process_just_pressed, (std::vector<bool>{ true }));
}

TEST_F(InputTest, HeldKeysArePolledByKeycodePhysicalKeycodeAndLabel) {
	standin::TestTree tree;
	Input *input = Input::get_singleton();
	standin::input_key(KEY_W, true);
	standin::input_key(KEY_SHIFT, true);
	tree.step(1);
	// No new event is sent during these steps, so the polls show that a key stays held until its
	// release arrives.
	for (int i = 0; i < 3; i++) {
		EXPECT_TRUE(input->is_key_pressed(KEY_W));
		EXPECT_TRUE(input->is_physical_key_pressed(KEY_W));
		EXPECT_TRUE(input->is_key_label_pressed(KEY_W));
		EXPECT_TRUE(input->is_physical_key_pressed(KEY_SHIFT));
		EXPECT_TRUE(input->is_action_pressed("move_forward"));
		EXPECT_FLOAT_EQ(input->get_action_strength("move_forward"), 1.0f);
		tree.step(1);
	}
	// The axis is the strength of the second action minus that of the first: 1.0 - 0.0 = 1.0.
	EXPECT_FLOAT_EQ(input->get_axis("move_back", "move_forward"), 1.0f);
	EXPECT_FALSE(input->is_key_pressed(KEY_S));
	standin::input_key(KEY_W, false);
	tree.step(1);
	EXPECT_FALSE(input->is_key_pressed(KEY_W));
	EXPECT_FALSE(input->is_action_pressed("move_forward"));
	// Shift was not released, so letting go of W must leave it held.
	EXPECT_TRUE(input->is_key_pressed(KEY_SHIFT));
}

TEST_F(InputTest, MissingActionPrintsTheEngineErrorAndTheFallbackKeyStillWorks) {
	InputMap *map = InputMap::get_singleton();
	// Removes the action but not the key, so R can still be polled directly below.
	map->erase_action("roll");
	ASSERT_FALSE(map->has_action("roll"));
	standin::TestTree tree;
	standin::input_key(KEY_R, true);
	tree.step(1);

	// Polling an unknown action returns false and also prints an error, so the output is captured
	// to check its text.
	standin::Captured out = test_util::capture([&] { EXPECT_FALSE(Input::get_singleton()->is_action_pressed("roll")); });
	EXPECT_TRUE(test_util::contains(out.err, "ERROR: The InputMap action \"roll\" doesn't exist.")) << out.err;
	// What the game does when the action is missing.
	const bool rolled = map->has_action("roll") ? Input::get_singleton()->is_action_pressed("roll") : Input::get_singleton()->is_key_pressed(KEY_R);
	EXPECT_TRUE(rolled);

	out = test_util::capture([&] {
		// One letter too many is close enough to an existing action for the error to suggest it.
		EXPECT_FALSE(Input::get_singleton()->is_action_just_pressed("jumpp"));
	});
	EXPECT_TRUE(test_util::contains(out.err, "Did you mean \"jump\"?")) << out.err;
}

TEST_F(InputTest, ProjectActionsLoadWithTheirKeys) {
	InputMap *map = InputMap::get_singleton();
	const struct {
		const char *action;
		Key key;
	} cases[] = {
		{ "move_forward", KEY_W },
		{ "move_back", KEY_S },
		{ "move_left", KEY_A },
		{ "move_right", KEY_D },
		{ "jump", KEY_SPACE },
		{ "interact", KEY_E },
		{ "roll", KEY_R },
		{ "firework", KEY_G },
		{ "camera_left", KEY_LEFT },
		{ "camera_right", KEY_RIGHT },
		{ "map_toggle", KEY_M },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.action);
		ASSERT_TRUE(map->has_action(c.action));
		TypedArray<InputEvent> events = map->action_get_events(c.action);
		// Exactly one event per action is expected, so a second binding added to the project
		// settings fails here.
		ASSERT_EQ(events.size(), 1);
		// The Ref is null if the event is of another type, so it is checked before use.
		Ref<InputEventKey> key = events[0];
		ASSERT_TRUE(key.is_valid());
		EXPECT_EQ(key->get_physical_keycode(), c.key);
		// Device -1 stands for all devices, so the binding is not tied to one keyboard.
		EXPECT_EQ(key->get_device(), -1);
		EXPECT_FLOAT_EQ(map->action_get_deadzone(c.action), 0.5f);

		Ref<InputEventKey> press;
		press.instantiate();
		press->set_physical_keycode(c.key);
		press->set_keycode(c.key);
		press->set_pressed(true);
		// The same match is asked from both sides, by the event for the action and by the map for
		// the event.
		EXPECT_TRUE(press->is_action_pressed(c.action));
		EXPECT_TRUE(map->event_is_action(press, c.action));
	}
	// The ui_ actions are built into Godot and must still be there beside the project's own.
	EXPECT_TRUE(map->has_action("ui_accept"));
	EXPECT_TRUE(map->has_action("ui_cancel"));
}

TEST_F(InputTest, InputMapEditing) {
	InputMap *map = InputMap::get_singleton();
	map->add_action("dive");
	// No deadzone was passed to add_action, so this is the default.
	EXPECT_FLOAT_EQ(map->action_get_deadzone("dive"), 0.5f);
	EXPECT_TRUE(map->get_actions().has(StringName("dive")));
	Ref<InputEventKey> c;
	c.instantiate();
	c->set_keycode(KEY_C);
	map->action_add_event("dive", c);
	// Adding the same event again must not create a second binding, hence the count of 1.
	map->action_add_event("dive", c);
	EXPECT_EQ(map->action_get_events("dive").size(), 1);

	standin::TestTree tree;
	standin::input_key(KEY_C, true);
	tree.step(1);
	EXPECT_TRUE(Input::get_singleton()->is_action_pressed("dive"));
	// Clearing the events keeps the action itself, now with an empty list; erase_action is what
	// removes it.
	map->action_erase_events("dive");
	EXPECT_EQ(map->action_get_events("dive").size(), 0);
	map->erase_action("dive");
	EXPECT_FALSE(map->has_action("dive"));
}

TEST_F(InputTest, EventsReachTheLastNodeFirstAndStopWhenHandled) {
	// Declared before the tree and so destroyed after it, which keeps the recorders' pointers
	// valid for as long as the tree exists.
	std::vector<std::string> log;
	standin::TestTree tree;
	const char *names[] = { "A", "B", "C" };
	std::vector<InputRecorder *> nodes;
	for (const char *name : names) {
		InputRecorder *r = memnew(InputRecorder);
		r->set_name(name);
		r->log = &log;
		tree.add(r);
		nodes.push_back(r);
	}
	standin::input_key(KEY_M, true);
	tree.step(1);
	// Delivery makes two passes, each from the last added node to the first: _input for all nodes,
	// then _unhandled_input because none of them handled the event.
	EXPECT_EQ(log, (std::vector<std::string>{ "C:input", "B:input", "A:input", "C:unhandled", "B:unhandled", "A:unhandled" }));

	log.clear();
	// B sits in the middle: C has already seen the event, A does not get it, and the unhandled
	// pass is dropped altogether.
	nodes[1]->handle = true;
	standin::input_key(KEY_M, false);
	tree.step(1);
	EXPECT_EQ(log, (std::vector<std::string>{ "C:input", "B:input" }));
	// A handled event still updates the polled state.
	EXPECT_FALSE(Input::get_singleton()->is_key_pressed(KEY_M));
}

// What a container does with the events of its sub-viewport: the nodes hear one at once, in the frame's
// order, and the polled state, which only Input's own events move, stays as it was.
TEST_F(InputTest, PushInputDeliversAtOnceAndLeavesThePolledStateAlone) {
	std::vector<std::string> log;
	standin::TestTree tree;
	for (const char *name : { "A", "B" }) {
		InputRecorder *r = memnew(InputRecorder);
		r->set_name(name);
		r->log = &log;
		tree.add(r);
	}
	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(KEY_M);
	key->set_pressed(true);
	tree.root()->push_input(key);
	EXPECT_EQ(log, (std::vector<std::string>{ "B:input", "A:input", "B:unhandled", "A:unhandled" }));
	EXPECT_FALSE(Input::get_singleton()->is_key_pressed(KEY_M));

	log.clear();
	// A step after the push must add nothing to the log; an entry here would mean the event was
	// delivered a second time.
	tree.step(1);
	EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, PausedNodesGetNoInput) {
	std::vector<std::string> log;
	standin::TestTree tree;
	InputRecorder *paused = memnew(InputRecorder);
	paused->set_name("Paused");
	paused->log = &log;
	tree.add(paused);
	InputRecorder *always = memnew(InputRecorder);
	always->set_name("Always");
	always->log = &log;
	// This mode exempts the node from the pause, while the first recorder keeps its default mode
	// and falls silent.
	always->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	tree.add(always);
	tree.tree()->set_pause(true);
	standin::input_key(KEY_ESCAPE, true);
	tree.step(1);
	EXPECT_EQ(log, (std::vector<std::string>{ "Always:input", "Always:unhandled" }));
	// The pause holds back delivery to nodes, but the polled state still follows the key.
	EXPECT_TRUE(Input::get_singleton()->is_key_pressed(KEY_ESCAPE));
}

TEST_F(InputTest, WheelNotchesArriveAsEventPairsButPollAsReleased) {
	std::vector<std::string> log;
	standin::TestTree tree;
	InputRecorder *r = memnew(InputRecorder);
	r->set_name("R");
	r->log = &log;
	tree.add(r);
	standin::input_wheel(MOUSE_BUTTON_WHEEL_UP, 2);
	standin::input_mouse_button(MOUSE_BUTTON_RIGHT, true);
	tree.step(1);
	// Two notches give a press and a release each, which makes four events, and the right button's
	// press is the fifth.
	EXPECT_EQ(std::count(log.begin(), log.end(), std::string("R:input")), 5);
	Input *input = Input::get_singleton();
	// Each notch brings its own release, so the wheel does not stay held and the mask contains the
	// right button alone.
	EXPECT_FALSE(input->is_mouse_button_pressed(MOUSE_BUTTON_WHEEL_UP));
	EXPECT_TRUE(input->is_mouse_button_pressed(MOUSE_BUTTON_RIGHT));
	EXPECT_EQ(int64_t(input->get_mouse_button_mask()), int64_t(MOUSE_BUTTON_MASK_RIGHT));
}

TEST_F(InputTest, MouseMotionGivesAVelocity) {
	standin::TestTree tree;
	for (int i = 0; i < 30; i++) {
		standin::input_mouse_motion(10.0f, -5.0f);
		tree.step(1);
	}
	// Estimated over windows of a tenth of a second: 10 px per 1/60 s is about 600 px/s.
	const Vector2 v = Input::get_singleton()->get_last_mouse_velocity();
	// The tolerance accepts 510 to 690 px/s, since the estimate depends on how the steps fall into
	// the windows.
	EXPECT_NEAR(v.x, 600.0f, 90.0f);
	// Both axes are measured over the same time, so their ratio is that of the motion, -5 / 10 =
	// -0.5, whatever the speed estimate is.
	EXPECT_FLOAT_EQ(v.y, -0.5f * v.x);
	// Half a second without motion must bring the velocity back to exactly zero.
	tree.step(30);
	EXPECT_EQ(Input::get_singleton()->get_last_mouse_velocity(), Vector2());
}

TEST_F(InputTest, JoypadsAxesButtonsAndVibration) {
	Input *input = Input::get_singleton();
	standin::TestTree tree;
	standin::input_joy_connect(0, "Pad");
	standin::input_joy_axis(0, JOY_AXIS_LEFT_Y, 0.75f);
	standin::input_joy_button(0, JOY_BUTTON_B, true);
	tree.step(1);
	ASSERT_EQ(input->get_connected_joypads().size(), 1);
	EXPECT_EQ(input->get_joy_name(0), String("Pad"));
	EXPECT_FLOAT_EQ(input->get_joy_axis(0, JOY_AXIS_LEFT_Y), 0.75f);
	EXPECT_FLOAT_EQ(input->get_joy_axis(0, JOY_AXIS_LEFT_X), 0.0f);
	EXPECT_TRUE(input->is_joy_button_pressed(0, JOY_BUTTON_B));
	EXPECT_FALSE(input->is_joy_button_pressed(0, JOY_BUTTON_A));
	// No pad is connected as device 1, and asking about it simply answers false.
	EXPECT_FALSE(input->is_joy_button_pressed(1, JOY_BUTTON_B));

	input->start_joy_vibration(0, 0.18f, 0.22f, 0.09f);
	standin::JoyVibration v = standin::joy_vibration(0);
	EXPECT_FLOAT_EQ(v.weak, 0.18f);
	EXPECT_FLOAT_EQ(v.strong, 0.22f);
	EXPECT_FLOAT_EQ(v.duration, 0.09f);
	EXPECT_TRUE(v.active);
	// Six steps of 1/60 s make 0.1 s, just past the 0.09 s asked for, so the vibration has run
	// out.
	tree.step(6);
	EXPECT_FALSE(standin::joy_vibration(0).active);
	// Without a duration the vibration goes on until it is stopped, so it is still active after 60
	// steps.
	input->start_joy_vibration(0, 0.5f, 0.5f);
	tree.step(60);
	EXPECT_TRUE(standin::joy_vibration(0).active);
	input->stop_joy_vibration(0);
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2());

	standin::input_joy_disconnect(0);
	tree.step(1);
	EXPECT_EQ(input->get_connected_joypads().size(), 0);
	// The button was not released and the axis not centred, so these checks show that
	// disconnecting clears the pad's state.
	EXPECT_FALSE(input->is_joy_button_pressed(0, JOY_BUTTON_B));
	EXPECT_FLOAT_EQ(input->get_joy_axis(0, JOY_AXIS_LEFT_Y), 0.0f);
}

TEST_F(InputTest, JoypadAxisDrivesActionStrengthThroughTheDeadzone) {
	InputMap *map = InputMap::get_singleton();
	Ref<InputEventJoypadMotion> down;
	down.instantiate();
	// As with the keys, -1 matches all devices, so pad 0 can trigger the action.
	down->set_device(-1);
	down->set_axis(JOY_AXIS_LEFT_Y);
	// The sign selects the half of the axis that is bound, here the positive one.
	down->set_axis_value(1.0f);
	map->action_add_event("move_back", down);
	standin::TestTree tree;
	standin::input_joy_connect(0);
	standin::input_joy_axis(0, JOY_AXIS_LEFT_Y, 0.75f);
	tree.step(1);
	Input *input = Input::get_singleton();
	EXPECT_TRUE(input->is_action_pressed("move_back"));
	// The strength is rescaled over the range above the 0.5 deadzone: (0.75 - 0.5) / (1 - 0.5) =
	// 0.5. The raw strength keeps the 0.75 of the axis.
	EXPECT_FLOAT_EQ(input->get_action_strength("move_back"), 0.5f);
	EXPECT_FLOAT_EQ(input->get_action_raw_strength("move_back"), 0.75f);
	EXPECT_FALSE(input->is_action_pressed("move_forward"));
}

TEST_F(InputTest, ConnectionSignalReportsDeviceAndState) {
	standin::TestTree tree;
	JoyListener *listener = memnew(JoyListener);
	tree.add(listener);
	Input *input = Input::get_singleton();
	Callable c(listener, "on_joy_connection_changed");
	ASSERT_EQ(input->connect("joy_connection_changed", c), OK);
	standin::input_joy_connect(2);
	tree.step(1);
	standin::input_joy_disconnect(2);
	tree.step(1);
	// Input outlives this test, so the connection is removed while the listener still exists.
	input->disconnect("joy_connection_changed", c);
	EXPECT_EQ(listener->calls, (std::vector<std::pair<int64_t, bool>>{ { 2, true }, { 2, false } }));
}

TEST_F(InputTest, MouseAndWindowModesReadBack) {
	Input *input = Input::get_singleton();
	DisplayServer *display = DisplayServer::get_singleton();
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_VISIBLE);
	input->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
	// Input, the harness and DisplayServer must agree on one mode, and a change made through
	// DisplayServer must read back through Input.
	EXPECT_EQ(standin::mouse_mode(), int(Input::MOUSE_MODE_CAPTURED));
	EXPECT_EQ(display->mouse_get_mode(), DisplayServer::MOUSE_MODE_CAPTURED);
	display->mouse_set_mode(DisplayServer::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_VISIBLE);

	EXPECT_EQ(display->window_get_mode(), DisplayServer::WINDOW_MODE_WINDOWED);
	EXPECT_EQ(display->window_get_size(), Vector2i(1280, 720));
	display->window_set_mode(DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN);
	// 4 is the numeric value of WINDOW_MODE_EXCLUSIVE_FULLSCREEN.
	EXPECT_EQ(standin::window_mode(), 4);
	EXPECT_EQ(display->window_get_size(), display->screen_get_size());
	display->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED);
	// Leaving fullscreen must bring back the earlier window size, not keep that of the screen.
	EXPECT_EQ(display->window_get_size(), Vector2i(1280, 720));
}

TEST_F(InputTest, EngineCountsFramesAsTheEngineDoes) {
	standin::TestTree tree;
	Engine *engine = Engine::get_singleton();
	// The counters may already have advanced before this test, so differences are compared and not
	// absolute values.
	const uint64_t physics_before = engine->get_physics_frames();
	const uint64_t process_before = engine->get_process_frames();
	EXPECT_FALSE(engine->is_in_physics_frame());
	// Three frames of 2/60 s with two ticks each give six physics frames and three process frames.
	tree.step(3, 2.0 / 60.0, false);
	EXPECT_EQ(engine->get_physics_frames() - physics_before, 6u);
	EXPECT_EQ(engine->get_process_frames() - process_before, 3u);
}

TEST_F(InputTest, ActionEventsAndApiPresses) {
	standin::TestTree tree;
	ActionProbe *probe = memnew(ActionProbe);
	probe->action = "interact";
	tree.add(probe);
	// The action is sent by name with no key involved, yet the probe sees the same single
	// just-pressed tick.
	standin::input_action("interact", true);
	tree.step(2);
	EXPECT_EQ(probe->physics_just_pressed, (std::vector<bool>{ true, false }));
	EXPECT_TRUE(Input::get_singleton()->is_action_pressed("interact"));
	standin::input_action("interact", false);
	tree.step(1);
	EXPECT_FALSE(Input::get_singleton()->is_action_pressed("interact"));

	// A press made through the API counts at once, and its strength of 0.4 is kept as given
	// although it is below the action's deadzone of 0.5.
	Input::get_singleton()->action_press("firework", 0.4f);
	EXPECT_TRUE(Input::get_singleton()->is_action_pressed("firework"));
	EXPECT_FLOAT_EQ(Input::get_singleton()->get_action_strength("firework"), 0.4f);
	Input::get_singleton()->action_release("firework");
	EXPECT_FALSE(Input::get_singleton()->is_action_pressed("firework"));
}

TEST_F(InputTest, EventTextAndModifiers) {
	Ref<InputEventKey> k;
	k.instantiate();
	k->set_keycode(KEY_S);
	k->set_ctrl_pressed(true);
	EXPECT_EQ(k->as_text(), String("Ctrl+S"));
	// The modifier is a separate bit from the key code, so both fit into one value by OR.
	EXPECT_EQ(int64_t(k->get_keycode_with_modifiers()), int64_t(KEY_S) | int64_t(KEY_MASK_CTRL));
	Ref<InputEventKey> p;
	p.instantiate();
	p->set_physical_keycode(KEY_F11);
	// Only the physical keycode is set, and the text says so with its suffix.
	EXPECT_EQ(p->as_text(), String("F11 (Physical)"));
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_button_index(MOUSE_BUTTON_WHEEL_UP);
	EXPECT_EQ(mb->as_text(), String("Mouse Wheel Up"));

	// An echo counts as pressed only when echoes are allowed.
	Ref<InputEventKey> echo;
	echo.instantiate();
	echo->set_physical_keycode(KEY_M);
	echo->set_pressed(true);
	echo->set_echo(true);
	EXPECT_FALSE(echo->is_action_pressed("map_toggle"));
	EXPECT_TRUE(echo->is_action_pressed("map_toggle", true));
}

} // namespace
