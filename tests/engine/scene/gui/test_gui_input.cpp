/*
 * Sends simulated mouse and key input through a scene tree and checks who receives it, in what
 * order, and how buttons and sliders react. The fixture loads the project settings, clears the
 * input state and the shared log, and builds a new tree for each test. Tests place controls on
 * layers, inject input, step a frame, and then compare log entries or signal counts. Because the
 * log is shared by the whole process, a test clears it between phases when it wants to see one
 * phase alone.
 */
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/h_slider.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <standin/harness.hpp>

#include "gui_probe.h"
#include "test_util.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;
using gui_probe::log;

namespace {

class GuiInput : public ::testing::Test {
protected:
	void SetUp() override {
		gui_probe::register_probes();
		standin::reset_process_state();
		// On failure this leaves SetUp and gtest skips the test body, so no test runs with a null
		// tree; TearDown still runs, and resetting the empty pointer does nothing.
		ASSERT_TRUE(standin::load_project_settings(standin::default_project_dir()));
		standin::reset_input();
		tree = std::make_unique<standin::TestTree>();
		log().clear();
	}
	void TearDown() override {
		// The tree goes first, so that entries written while nodes are torn down are cleared along
		// with the rest.
		tree.reset();
		standin::reset_input();
		log().clear();
	}

	CanvasLayer *add_layer(int p_layer) {
		CanvasLayer *layer = memnew(CanvasLayer);
		layer->set_layer(p_layer);
		tree->add(layer);
		return layer;
	}

	// T must be a Control type. The rectangle is relative to p_parent, so nested controls add up:
	// Ghost at (0, 0) inside Panel at (100, 100) covers the window from 100 to 150.
	template <class T>
	T *add_control(Node *p_parent, const char *p_name, const Rect2 &p_rect) {
		T *control = memnew(T);
		control->set_name(p_name);
		control->set_position(p_rect.position);
		control->set_size(p_rect.size);
		p_parent->add_child(control);
		return control;
	}

	// A click is a press followed by a release, so a listening control logs two entries for it.
	void click(float p_x, float p_y) {
		standin::input_click(p_x, p_y);
		tree->step(1);
	}

	std::unique_ptr<standin::TestTree> tree;
};

} // namespace

// _input comes first, then the control under the pointer; a STOP control ends the event there, PASS lets it
// on to the parent control and then to unhandled input, IGNORE is looked through.
TEST_F(GuiInput, MouseFiltersDecideWhereAClickEnds) {
	gui_probe::NodeProbe *probe = memnew(gui_probe::NodeProbe);
	probe->set_name("Probe");
	tree->add(probe);
	CanvasLayer *layer = add_layer(1);
	gui_probe::ControlProbe *back = add_control<gui_probe::ControlProbe>(layer, "Back", Rect2(0, 0, 400, 400));
	// With PASS on the parent, whatever Panel lets through can travel on to unhandled input rather
	// than ending here.
	back->set_mouse_filter(Control::MOUSE_FILTER_PASS);
	gui_probe::ControlProbe *panel = add_control<gui_probe::ControlProbe>(back, "Panel", Rect2(100, 100, 200, 200));
	gui_probe::ControlProbe *ghost = add_control<gui_probe::ControlProbe>(panel, "Ghost", Rect2(0, 0, 50, 50));
	ghost->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	tree->step(1);

	struct Case {
		const char *what;
		Control::MouseFilter panel_filter;
		Vector2 point;
		std::vector<std::string> expected;
	};
	// The logged positions are local to each receiver: window point (150, 160) is (50, 60) in
	// Panel, which starts at (100, 100), and stays (150, 160) in Back at the origin. The third
	// point lies over Ghost, yet Panel logs it.
	const std::vector<Case> cases = {
		{ "stop", Control::MOUSE_FILTER_STOP, Vector2(150, 160), { "Probe:input", "Panel:gui:press@50,60", "Probe:input", "Panel:gui:release@50,60" } },
		{ "pass to the parent, then unhandled", Control::MOUSE_FILTER_PASS, Vector2(150, 160), { "Probe:input", "Panel:gui:press@50,60", "Back:gui:press@150,160", "Probe:unhandled", "Probe:input", "Panel:gui:release@50,60", "Back:gui:release@150,160", "Probe:unhandled" } },
		{ "ignored child looked through", Control::MOUSE_FILTER_STOP, Vector2(110, 110), { "Probe:input", "Panel:gui:press@10,10", "Probe:input", "Panel:gui:release@10,10" } },
		{ "outside every control", Control::MOUSE_FILTER_STOP, Vector2(600, 500), { "Probe:input", "Probe:unhandled", "Probe:input", "Probe:unhandled" } },
	};
	for (const Case &c : cases) {
		panel->set_mouse_filter(c.panel_filter);
		// The scene is reused for all cases, so the log is emptied to hold this click alone.
		log().clear();
		click(c.point.x, c.point.y);
		EXPECT_EQ(log(), c.expected) << c.what;
	}
}

TEST_F(GuiInput, TheTopmostControlTakesTheClick) {
	CanvasLayer *low = add_layer(1);
	CanvasLayer *high = add_layer(5);
	// The higher layer wins although it entered the tree first... and the last sibling wins within a layer.
	add_control<gui_probe::ControlProbe>(high, "High", Rect2(0, 0, 100, 100));
	add_control<gui_probe::ControlProbe>(low, "LowFirst", Rect2(0, 0, 300, 300));
	add_control<gui_probe::ControlProbe>(low, "LowSecond", Rect2(50, 50, 300, 300));
	tree->step(1);
	// The three points pick out one control each: (10, 10) lies under High; (60, 200) is below
	// High but inside both low siblings, so the later one takes it at (60 − 50, 200 − 50); (20,
	// 200) is left of LowSecond, which starts at 50.
	click(10, 10);
	click(60, 200);
	click(20, 200);
	EXPECT_EQ(log(), (std::vector<std::string>{ "High:gui:press@10,10", "High:gui:release@10,10", "LowSecond:gui:press@10,150", "LowSecond:gui:release@10,150", "LowFirst:gui:press@20,200", "LowFirst:gui:release@20,200" }));

	// A hidden layer takes nothing.
	high->hide();
	log().clear();
	click(10, 10);
	EXPECT_EQ(log(), (std::vector<std::string>{ "LowFirst:gui:press@10,10", "LowFirst:gui:release@10,10" }));
}

TEST_F(GuiInput, ButtonsPressOnAReleaseInsideWhileEnabled) {
	CanvasLayer *layer = add_layer(1);
	Button *button = add_control<Button>(layer, "Button", Rect2(100, 100, 120, 40));
	gui_probe::SignalProbe *pressed = memnew(gui_probe::SignalProbe);
	gui_probe::SignalProbe *downs = memnew(gui_probe::SignalProbe);
	button->connect("pressed", callable_mp(pressed, &gui_probe::SignalProbe::note));
	button->connect("button_down", callable_mp(downs, &gui_probe::SignalProbe::note));
	tree->step(1);

	click(150, 120);
	EXPECT_EQ(pressed->count, 1);
	// The click also moves the keyboard focus to the button.
	EXPECT_TRUE(button->has_focus());

	// Pressed inside, released outside: no press.
	standin::input_mouse_move_to(150, 120);
	standin::input_mouse_button(MOUSE_BUTTON_LEFT, true);
	standin::input_mouse_move_to(400, 400);
	standin::input_mouse_button(MOUSE_BUTTON_LEFT, false);
	tree->step(1);
	EXPECT_EQ(pressed->count, 1);
	// button_down fires on the press itself, so the cancelled press counts here although "pressed"
	// did not fire: one from the first click, one from this.
	EXPECT_EQ(downs->count, 2);

	// The right button is not in the button mask.
	standin::input_mouse_move_to(150, 120);
	standin::input_mouse_button(MOUSE_BUTTON_RIGHT, true);
	standin::input_mouse_button(MOUSE_BUTTON_RIGHT, false);
	tree->step(1);
	EXPECT_EQ(pressed->count, 1);

	button->set_disabled(true);
	click(150, 120);
	EXPECT_EQ(pressed->count, 1);

	button->set_disabled(false);
	// In this mode "pressed" fires when the button goes down, and the release afterwards must add
	// nothing.
	button->set_action_mode(BaseButton::ACTION_MODE_BUTTON_PRESS);
	// The pointer is still over the button from the click at (150, 120), so no move is needed.
	standin::input_mouse_button(MOUSE_BUTTON_LEFT, true);
	tree->step(1);
	EXPECT_EQ(pressed->count, 2);
	standin::input_mouse_button(MOUSE_BUTTON_LEFT, false);
	tree->step(1);
	EXPECT_EQ(pressed->count, 2);
	memdelete(pressed);
	memdelete(downs);
}

TEST_F(GuiInput, TheFocusedButtonPressesOnUiAcceptAndTheKeyGoesNoFurther) {
	gui_probe::NodeProbe *probe = memnew(gui_probe::NodeProbe);
	probe->set_name("Probe");
	tree->add(probe);
	CanvasLayer *layer = add_layer(1);
	Button *button = add_control<Button>(layer, "Resume", Rect2(0, 0, 100, 40));
	gui_probe::SignalProbe *pressed = memnew(gui_probe::SignalProbe);
	button->connect("pressed", callable_mp(pressed, &gui_probe::SignalProbe::note));
	tree->step(1);

	// Without the focus the key is unhandled input.
	standin::input_key(KEY_ENTER, true);
	standin::input_key(KEY_ENTER, false);
	tree->step(1);
	EXPECT_EQ(pressed->count, 0);
	EXPECT_EQ(log(), (std::vector<std::string>{ "Probe:input", "Probe:unhandled", "Probe:input", "Probe:unhandled" }));

	button->grab_focus();
	log().clear();
	standin::input_key(KEY_ENTER, true);
	tree->step(1);
	// By default a button acts on release, for keys as for the mouse, so holding Enter down does
	// not yet count.
	EXPECT_EQ(pressed->count, 0);
	standin::input_key(KEY_ENTER, false);
	tree->step(1);
	EXPECT_EQ(pressed->count, 1);
	// Both key events pass _input first, but the focused button consumes them, so neither shows up
	// as unhandled.
	EXPECT_EQ(log(), (std::vector<std::string>{ "Probe:input", "Probe:input" }));

	// A hidden control loses the focus.
	button->hide();
	EXPECT_FALSE(button->has_focus());
	memdelete(pressed);
}

TEST_F(GuiInput, SlidersFollowClicksAndDrags) {
	CanvasLayer *layer = add_layer(1);
	HSlider *slider = add_control<HSlider>(layer, "Volume", Rect2(100, 100, 200, 30));
	slider->set_min(0);
	slider->set_max(1);
	// Range and step are set before the value, because set_value clamps and snaps to those in
	// force at the time.
	slider->set_step(0.05);
	slider->set_value(0.8);
	gui_probe::SignalProbe *changes = memnew(gui_probe::SignalProbe);
	// Connected after the initial value is set, so that assignment is not counted among the
	// changes.
	slider->connect("value_changed", callable_mp(changes, &gui_probe::SignalProbe::note_value));
	tree->step(1);
	EXPECT_DOUBLE_EQ(slider->get_step(), 0.05);

	// The grabber is 16 wide: a press at 100 of 200 is (100 − 8) / 184 of the range, 0.5 after the step.
	standin::input_mouse_move_to(200, 115);
	standin::input_mouse_button(MOUSE_BUTTON_LEFT, true);
	tree->step(1);
	EXPECT_DOUBLE_EQ(slider->get_value(), 0.5);
	EXPECT_EQ(changes->count, 1);
	EXPECT_DOUBLE_EQ(changes->last_value, 0.5);

	// Dragging moves by the motion over the 184-pixel track, even past the slider's end.
	standin::input_mouse_move_to(246, 140);
	tree->step(1);
	// From 200 to 246 is 46 pixels, and 46 / 184 = 0.25 on top of 0.5. The pointer is at y = 140,
	// below the slider's lower edge at 130, and the drag still holds.
	EXPECT_DOUBLE_EQ(slider->get_value(), 0.75);
	standin::input_mouse_move_to(500, 140);
	standin::input_mouse_button(MOUSE_BUTTON_LEFT, false);
	tree->step(1);
	// The drag of 300 pixels from the press would go far beyond the range, so the value stops at
	// the maximum.
	EXPECT_DOUBLE_EQ(slider->get_value(), 1.0);
	// One change for the press and one for each of the two drag steps.
	EXPECT_EQ(changes->count, 3);

	// Motion after the release moves nothing.
	standin::input_mouse_move_to(150, 115);
	tree->step(1);
	EXPECT_DOUBLE_EQ(slider->get_value(), 1.0);
	memdelete(changes);
}

TEST_F(GuiInput, PausedControlsTakeNoInputUnlessTheyAlwaysProcess) {
	CanvasLayer *game = add_layer(1);
	CanvasLayer *menu = add_layer(100);
	// The button below inherits this mode from its layer, so it keeps working while the tree is
	// paused.
	menu->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	Button *game_button = add_control<Button>(game, "Game", Rect2(0, 0, 100, 100));
	Button *menu_button = add_control<Button>(menu, "Menu", Rect2(200, 0, 100, 100));
	gui_probe::SignalProbe *game_presses = memnew(gui_probe::SignalProbe);
	gui_probe::SignalProbe *menu_presses = memnew(gui_probe::SignalProbe);
	game_button->connect("pressed", callable_mp(game_presses, &gui_probe::SignalProbe::note));
	menu_button->connect("pressed", callable_mp(menu_presses, &gui_probe::SignalProbe::note));
	tree->tree()->set_pause(true);
	click(50, 50);
	click(250, 50);
	EXPECT_EQ(game_presses->count, 0);
	EXPECT_EQ(menu_presses->count, 1);
	tree->tree()->set_pause(false);
	click(50, 50);
	// Exactly one press: the click made during the pause was dropped, not kept for later.
	EXPECT_EQ(game_presses->count, 1);
	memdelete(game_presses);
	memdelete(menu_presses);
}

TEST_F(GuiInput, HoverAndGuiInputSignalsFollowThePointer) {
	CanvasLayer *layer = add_layer(1);
	gui_probe::ControlProbe *chart = add_control<gui_probe::ControlProbe>(layer, "Chart", Rect2(50, 92, 440, 440));
	// Motion entries are off by default and are the very thing being checked here.
	chart->log_motion = true;
	gui_probe::SignalProbe *entered = memnew(gui_probe::SignalProbe);
	gui_probe::SignalProbe *exited = memnew(gui_probe::SignalProbe);
	chart->connect("mouse_entered", callable_mp(entered, &gui_probe::SignalProbe::note));
	chart->connect("mouse_exited", callable_mp(exited, &gui_probe::SignalProbe::note));
	tree->step(1);
	// Motion within one frame is accumulated into one event, as the engine does.
	for (const Vector2 &point : { Vector2(60, 100), Vector2(270, 312), Vector2(700, 312) }) {
		standin::input_mouse_move_to(point.x, point.y);
		// A frame after every move keeps the three points from merging into a single motion event.
		tree->step(1);
	}
	EXPECT_EQ(entered->count, 1);
	EXPECT_EQ(exited->count, 1);
	// The chart starts at (50, 92), so the points become (10, 8) and (220, 220). The third lies
	// past its right edge at 490 and yields the exit signal but no entry.
	EXPECT_EQ(log(), (std::vector<std::string>{ "Chart:gui:motion@10,8", "Chart:gui:motion@220,220" }));
	memdelete(entered);
	memdelete(exited);
}
