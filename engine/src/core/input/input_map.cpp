/*
 * Holds the table of input actions, each a name with a deadzone and an ordered list of events, and
 * answers which action an event belongs to. The table lives in one function-local state object
 * that the InputMap methods and the standin functions share. Entry points call ensure_loaded
 * first, directly or through input_map_match, so the table is rebuilt when the project settings
 * revision changes, and edits made at run time are lost then. A rebuild puts in the built-in
 * actions, then lays the project's own over them. Matching is left to the stored events, and an
 * event's position in its action's list is what input_map_match reports.
 */
#include <godot_cpp/classes/input_event_action.hpp>
#include <godot_cpp/classes/input_event_joypad_button.hpp>
#include <godot_cpp/classes/input_event_joypad_motion.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/classes/project_settings.hpp>

#include "core/input/input_internal.hpp"
#include "core/io/project_settings_loader.hpp"

#include <set>
#include <vector>

namespace godot {

namespace {

struct Action {
	StringName name;
	float deadzone = 0.5f;
	std::vector<Ref<InputEvent>> events;
};

// The starting revision is the largest 64-bit value, so a first call that sees any other revision
// loads the map.
struct MapState {
	std::vector<Action> actions;
	uint64_t loaded_revision = UINT64_MAX;
};

MapState &map_state() {
	static MapState s;
	return s;
}

// Linear search in map order, null when absent. The pointer goes into the vector, so adding or
// erasing an action, or a reload, can invalidate it; don't keep it across those.
Action *find_action(const StringName &p_action) {
	for (Action &a : map_state().actions) {
		if (a.name == p_action) {
			return &a;
		}
	}
	return nullptr;
}

// The map is read from the project settings the first time it is used after they were (re)loaded.
void ensure_loaded() {
	MapState &s = map_state();
	const uint64_t revision = standin::project_settings_revision();
	if (s.loaded_revision != revision) {
		// Recorded before the load, so a nested call during loading would find the revision
		// current and not start another load.
		s.loaded_revision = revision;
		InputMap::get_singleton()->load_from_project_settings();
	}
}

// Device -1 on the built-in events makes input_map_match accept them from whichever device sent
// the input.
Ref<InputEvent> key_event(Key p_keycode, bool p_shift = false) {
	Ref<InputEventKey> k;
	k.instantiate();
	k->set_device(-1);
	k->set_keycode(p_keycode);
	k->set_shift_pressed(p_shift);
	return k;
}

Ref<InputEvent> joy_button_event(JoyButton p_button) {
	Ref<InputEventJoypadButton> b;
	b.instantiate();
	b->set_device(-1);
	b->set_button_index(p_button);
	return b;
}

Ref<InputEvent> joy_axis_event(JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> m;
	m.instantiate();
	m->set_device(-1);
	m->set_axis(p_axis);
	m->set_axis_value(p_value);
	return m;
}

// The engine's own actions that every project has unless it overrides them.
void add_builtin_actions(std::vector<Action> &r_actions) {
	// The deadzone isn't set here, so the built-in actions keep the 0.5 default of Action.
	auto add = [&](const char *p_name, std::vector<Ref<InputEvent>> p_events) {
		Action a;
		a.name = StringName(p_name);
		a.events = std::move(p_events);
		r_actions.push_back(a);
	};
	// List order fixes the reported indices: Enter is 0, keypad Enter 1, Space 2 and the joypad
	// button 3.
	add("ui_accept", { key_event(KEY_ENTER), key_event(KEY_KP_ENTER), key_event(KEY_SPACE), joy_button_event(JOY_BUTTON_A) });
	add("ui_select", { key_event(KEY_SPACE), joy_button_event(JOY_BUTTON_Y) });
	add("ui_cancel", { key_event(KEY_ESCAPE), joy_button_event(JOY_BUTTON_B) });
	add("ui_focus_next", { key_event(KEY_TAB) });
	add("ui_focus_prev", { key_event(KEY_TAB, true) });
	// The sign of the axis value gives the direction: ui_left and ui_right share one axis and
	// differ in -1 and 1.
	add("ui_left", { key_event(KEY_LEFT), joy_button_event(JOY_BUTTON_DPAD_LEFT), joy_axis_event(JOY_AXIS_LEFT_X, -1.0f) });
	add("ui_right", { key_event(KEY_RIGHT), joy_button_event(JOY_BUTTON_DPAD_RIGHT), joy_axis_event(JOY_AXIS_LEFT_X, 1.0f) });
	add("ui_up", { key_event(KEY_UP), joy_button_event(JOY_BUTTON_DPAD_UP), joy_axis_event(JOY_AXIS_LEFT_Y, -1.0f) });
	add("ui_down", { key_event(KEY_DOWN), joy_button_event(JOY_BUTTON_DPAD_DOWN), joy_axis_event(JOY_AXIS_LEFT_Y, 1.0f) });
	add("ui_page_up", { key_event(KEY_PAGEUP) });
	add("ui_page_down", { key_event(KEY_PAGEDOWN) });
	add("ui_home", { key_event(KEY_HOME) });
	add("ui_end", { key_event(KEY_END) });
	add("ui_menu", { key_event(KEY_MENU) });
	add("ui_text_backspace", { key_event(KEY_BACKSPACE) });
	add("ui_text_delete", { key_event(KEY_DELETE) });
	add("ui_text_newline", { key_event(KEY_ENTER), key_event(KEY_KP_ENTER) });
}

// Dice coefficient over adjacent letter pairs, as the engine ranks names for its suggestions.
float similarity(const String &p_a, const String &p_b) {
	// Compared before lowering the case, so identical one-letter names score 1, while "a" and "A"
	// fall to the length check and score 0.
	if (p_a == p_b) {
		return 1.0f;
	}
	// Shorter names have no letter pairs; past this point both lists hold at least one, so the
	// division below never has a zero divisor.
	if (p_a.length() < 2 || p_b.length() < 2) {
		return 0.0f;
	}
	std::vector<std::pair<char32_t, char32_t>> pairs_a;
	std::vector<std::pair<char32_t, char32_t>> pairs_b;
	String a = p_a.to_lower();
	String b = p_b.to_lower();
	for (int64_t i = 0; i + 1 < a.length(); i++) {
		pairs_a.emplace_back(a[i], a[i + 1]);
	}
	for (int64_t i = 0; i + 1 < b.length(); i++) {
		pairs_b.emplace_back(b[i], b[i + 1]);
	}
	int common = 0;
	// Marks pairs already counted, so a repeated pair can't match the same partner twice: "aaa"
	// against "aa" has one pair in common, not two, and scores 2 * 1 / 3, about 0.67.
	std::vector<bool> used(pairs_b.size(), false);
	for (const auto &p : pairs_a) {
		for (size_t j = 0; j < pairs_b.size(); j++) {
			if (!used[j] && pairs_b[j] == p) {
				used[j] = true;
				common++;
				break;
			}
		}
	}
	return 2.0f * float(common) / float(pairs_a.size() + pairs_b.size());
}

} // namespace

InputMap *InputMap::get_singleton() {
	// Created on first use and shared from then on. The actions themselves are kept in map_state,
	// not in this object.
	static InputMap *singleton = memnew(InputMap);
	return singleton;
}

bool InputMap::has_action(const StringName &p_action) const {
	ensure_loaded();
	return find_action(p_action) != nullptr;
}

TypedArray<StringName> InputMap::get_actions() {
	ensure_loaded();
	TypedArray<StringName> result;
	for (const Action &a : map_state().actions) {
		result.push_back(a.name);
	}
	return result;
}

// A name already present is an error and leaves the existing action as it was. The new action goes
// last and has no events until action_add_event is called.
void InputMap::add_action(const StringName &p_action, double p_deadzone) {
	ensure_loaded();
	ERR_FAIL_COND_MSG(find_action(p_action) != nullptr, String("InputMap already has action \"") + String(p_action) + "\".");
	Action a;
	a.name = p_action;
	a.deadzone = p_deadzone;
	map_state().actions.push_back(a);
}

void InputMap::erase_action(const StringName &p_action) {
	ensure_loaded();
	std::vector<Action> &actions = map_state().actions;
	for (auto it = actions.begin(); it != actions.end(); ++it) {
		if (it->name == p_action) {
			actions.erase(it);
			// Returns at once because the erase invalidates the iterator. Names are unique in the
			// map, so there is no second entry to look for.
			return;
		}
	}
	ERR_FAIL_MSG(standin::input_map_missing_action_text(p_action));
}

void InputMap::action_set_deadzone(const StringName &p_action, double p_deadzone) {
	ensure_loaded();
	Action *a = find_action(p_action);
	ERR_FAIL_NULL_MSG(a, standin::input_map_missing_action_text(p_action));
	a->deadzone = p_deadzone;
}

double InputMap::action_get_deadzone(const StringName &p_action) {
	ensure_loaded();
	Action *a = find_action(p_action);
	ERR_FAIL_NULL_V_MSG(a, 0.0f, standin::input_map_missing_action_text(p_action));
	return a->deadzone;
}

// An event that an existing one matches exactly is dropped without an error, so the list keeps its
// order and indices. The stored Ref shares the caller's object, so later changes to that event
// also change the mapping.
void InputMap::action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ensure_loaded();
	ERR_FAIL_COND_MSG(p_event.is_null(), "It's not a reference to a valid InputEvent object.");
	Action *a = find_action(p_action);
	ERR_FAIL_NULL_MSG(a, standin::input_map_missing_action_text(p_action));
	for (const Ref<InputEvent> &e : a->events) {
		// Only the yes or no is wanted here, hence the null outputs.
		if (e->_standin_action_match(p_event.ptr(), true, a->deadzone, nullptr, nullptr, nullptr)) {
			return;
		}
	}
	a->events.push_back(p_event);
}

bool InputMap::action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ensure_loaded();
	Action *a = find_action(p_action);
	ERR_FAIL_NULL_V_MSG(a, false, standin::input_map_missing_action_text(p_action));
	if (p_event.is_null()) {
		return false;
	}
	// Compares by exact match rather than by object identity, so a separately created but
	// equivalent event counts as present.
	for (const Ref<InputEvent> &e : a->events) {
		if (e->_standin_action_match(p_event.ptr(), true, a->deadzone, nullptr, nullptr, nullptr)) {
			return true;
		}
	}
	return false;
}

// Removes the first exact match only, and later events move down one index. An event that isn't
// there is ignored, whereas a missing action is an error.
void InputMap::action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ensure_loaded();
	Action *a = find_action(p_action);
	ERR_FAIL_NULL_MSG(a, standin::input_map_missing_action_text(p_action));
	if (p_event.is_null()) {
		return;
	}
	for (auto it = a->events.begin(); it != a->events.end(); ++it) {
		if ((*it)->_standin_action_match(p_event.ptr(), true, a->deadzone, nullptr, nullptr, nullptr)) {
			a->events.erase(it);
			return;
		}
	}
}

// The action stays in the map with its deadzone, and an InputEventAction naming it still matches.
void InputMap::action_erase_events(const StringName &p_action) {
	ensure_loaded();
	Action *a = find_action(p_action);
	ERR_FAIL_NULL_MSG(a, standin::input_map_missing_action_text(p_action));
	a->events.clear();
}

// A missing action gives an empty array without an error, unlike the other action methods. The
// array is new, but its events are the mapped objects themselves.
TypedArray<InputEvent> InputMap::action_get_events(const StringName &p_action) {
	ensure_loaded();
	TypedArray<InputEvent> result;
	Action *a = find_action(p_action);
	if (a) {
		for (const Ref<InputEvent> &e : a->events) {
			result.push_back(e);
		}
	}
	return result;
}

bool InputMap::event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	ERR_FAIL_COND_V(p_event.is_null(), false);
	// Zero is a valid match, the first event, so the test is for not negative.
	return standin::input_map_match(p_event.ptr(), p_action, p_exact_match, nullptr, nullptr, nullptr) >= 0;
}

void InputMap::load_from_project_settings() {
	MapState &s = map_state();
	// Set here too, so that after a direct call the next ensure_loaded doesn't load the same
	// revision again.
	s.loaded_revision = standin::project_settings_revision();
	s.actions.clear();
	// Built-ins go in first so that project entries can find and replace them below.
	add_builtin_actions(s.actions);
	ProjectSettings *settings = ProjectSettings::get_singleton();
	for (const String &name : standin::project_setting_names()) {
		if (!name.begins_with("input/")) {
			continue;
		}
		// Drops the six characters of the prefix: "input/jump" becomes "jump".
		const StringName action_name(name.substr(6));
		Dictionary d = settings->get_setting(name);
		Action a;
		a.name = action_name;
		a.deadzone = d.has("deadzone") ? float(double(d["deadzone"])) : 0.5f;
		Array events = d.has("events") ? Array(d["events"]) : Array();
		for (int64_t i = 0; i < events.size(); i++) {
			Ref<InputEvent> e = events[i];
			// Entries that aren't valid input events are skipped, so the stored lists hold no null
			// references and the matching loops can call them unchecked.
			if (e.is_valid()) {
				a.events.push_back(e);
			}
		}
		Action *existing = find_action(action_name);
		// A project entry replaces the whole action, events and deadzone, without merging, but
		// keeps its place in the order. Overriding ui_accept with one key therefore drops its
		// other three events.
		if (existing) {
			*existing = a;
		} else {
			s.actions.push_back(a);
		}
	}
}

void InputMap::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_action", "action"), &InputMap::has_action);
	ClassDB::bind_method(D_METHOD("get_actions"), &InputMap::get_actions);
	ClassDB::bind_method(D_METHOD("add_action", "action", "deadzone"), &InputMap::add_action, DEFVAL(0.5f));
	ClassDB::bind_method(D_METHOD("erase_action", "action"), &InputMap::erase_action);
	ClassDB::bind_method(D_METHOD("action_set_deadzone", "action", "deadzone"), &InputMap::action_set_deadzone);
	ClassDB::bind_method(D_METHOD("action_get_deadzone", "action"), &InputMap::action_get_deadzone);
	ClassDB::bind_method(D_METHOD("action_add_event", "action", "event"), &InputMap::action_add_event);
	ClassDB::bind_method(D_METHOD("action_has_event", "action", "event"), &InputMap::action_has_event);
	ClassDB::bind_method(D_METHOD("action_erase_event", "action", "event"), &InputMap::action_erase_event);
	ClassDB::bind_method(D_METHOD("action_erase_events", "action"), &InputMap::action_erase_events);
	ClassDB::bind_method(D_METHOD("action_get_events", "action"), &InputMap::action_get_events);
	ClassDB::bind_method(D_METHOD("event_is_action", "event", "action", "exact_match"), &InputMap::event_is_action, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("load_from_project_settings"), &InputMap::load_from_project_settings);
}

} // namespace godot

namespace standin {

using namespace godot;

String input_map_missing_action_text(const StringName &p_action) {
	ensure_loaded();
	String text = String("The InputMap action \"") + String(p_action) + "\" doesn't exist.";
	float best = 0.0f;
	StringName closest;
	for (const Action &a : map_state().actions) {
		const float s = similarity(String(a.name), String(p_action));
		// Strictly greater, so the earliest action in the map wins a tie.
		if (s > best) {
			best = s;
			closest = a.name;
		}
	}
	// The limit is inclusive: "jmp" against "jump" shares one pair out of two and three, 2 * 1 / 5
	// = 0.4, and is still suggested.
	if (best >= 0.4f) {
		text += String(" Did you mean \"") + String(closest) + "\"?";
	}
	return text;
}

// The outputs are written only when the action exists; on false they keep the caller's values.
bool input_map_action_info(const StringName &p_action, int &r_event_count, float &r_deadzone) {
	ensure_loaded();
	Action *a = find_action(p_action);
	if (!a) {
		return false;
	}
	r_event_count = int(a->events.size());
	r_deadzone = a->deadzone;
	return true;
}

// The action is looked up before the event is checked, so an unknown name is reported even with a
// null event. The output pointers may each be null.
int input_map_match(const InputEvent *p_event, const StringName &p_action, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength) {
	ensure_loaded();
	Action *a = find_action(p_action);
	if (!a) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!E\" is true. Returning: false", input_map_missing_action_text(p_action));
		return -1;
	}
	if (!p_event) {
		return -1;
	}
	// An InputEventAction names its action directly, so neither the device nor the exact flag nor
	// the deadzone plays a part. A released one reports strength 0 whatever it carries.
	if (const InputEventAction *act = Object::cast_to<InputEventAction>(const_cast<InputEvent *>(p_event))) {
		if (act->get_action() != p_action) {
			return -1;
		}
		const float strength = act->is_pressed() ? act->get_strength() : 0.0f;
		if (r_pressed) {
			*r_pressed = act->is_pressed();
		}
		if (r_strength) {
			*r_strength = strength;
		}
		if (r_raw_strength) {
			*r_raw_strength = strength;
		}
		// One past the last real index, so it can't be mistaken for a mapped event: 4 for the
		// built-in ui_accept. Don't use it to index the event list.
		return int(a->events.size());
	}
	for (size_t i = 0; i < a->events.size(); i++) {
		const Ref<InputEvent> &e = a->events[i];
		// A mapped event with a specific device takes input from that device only: one set to 1
		// skips input from 0, while -1 takes both.
		if (e->get_device() != -1 && e->get_device() != p_event->get_device()) {
			continue;
		}
		if (e->_standin_action_match(p_event, p_exact_match, a->deadzone, r_pressed, r_strength, r_raw_strength)) {
			// The first match in list order wins, and the strengths come from that event alone.
			return int(i);
		}
	}
	return -1;
}

std::vector<StringName> input_map_action_names() {
	ensure_loaded();
	std::vector<StringName> names;
	for (const Action &a : map_state().actions) {
		names.push_back(a.name);
	}
	return names;
}

// Reloads even when the settings revision hasn't changed, which discards run-time edits.
void input_map_reload() {
	InputMap::get_singleton()->load_from_project_settings();
}

} // namespace standin
