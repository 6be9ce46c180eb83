#pragma once

// Test and host facilities of the stand-in engine. The game library never includes this.

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>

#include <string>
#include <vector>

namespace standin {

struct EngineVersion {
	int major = 4;
	int minor = 3;
	int patch = 0;
};

// The version the host announces through the extension interface's version query.
void set_engine_version(const EngineVersion &p_version);
EngineVersion get_engine_version();

// Starts the engine's own class database and singletons (idempotent).
void initialize_engine();

struct ExtensionLoadResult {
	bool ok = false;
	// The library file is not a whole shared object (truncated, or no ELF library at all): refused before
	// it is mapped, as mapping it could fault.
	bool bad_library_file = false;
	std::string library_path;
	std::string error;
};

// Reads <project_dir>/*.gdextension, opens the library for this platform and build, resolves the entry
// symbol and runs the initialization levels in the engine's order. Loaded once per process; later calls
// return the first result.
ExtensionLoadResult load_game_extension(const std::string &p_project_dir);
// The entry symbol the project's .gdextension file names; empty, with r_error, when it cannot be read.
std::string extension_entry_symbol(const std::string &p_project_dir, std::string &r_error);
// Runs the deinitialization levels of the loaded extension (newest classes withdrawn first).
void unload_game_extension();
// Names and base classes registered by the extension, in registration order.
std::vector<std::pair<std::string, std::string>> extension_classes();

// The game folder this build was made for (the host's default project).
std::string default_project_dir();
// Resets ProjectSettings to the engine's defaults and reads <p_project_dir>/project.godot over them.
// False, with an error line, when the file is missing or malformed.
bool load_project_settings(const std::string &p_project_dir);

// The folder the game's project lives in (res://) and the user data folder (user://).
void set_res_root(const std::string &p_path);
std::string get_res_root();
void set_user_root(const std::string &p_path);
std::string get_user_root();

void set_editor_hint(bool p_enabled);
// What OS.is_debug_build() answers: true by default, as in the editor and in debug builds.
void set_debug_build(bool p_enabled);
// The URIs given to OS.shell_open since the last reset, in order; the stand-in never opens them.
const std::vector<std::string> &shell_open_log();
void clear_shell_open_log();

// The system clock and time zone that Time reports. Fixed, the clock stands still at p_unix_seconds (UTC)
// until set again, and local time is UTC shifted by p_bias_minutes (east positive) without summer time;
// released, both follow the machine.
void set_system_clock(double p_unix_seconds);
void release_system_clock();
void set_time_zone(int p_bias_minutes, const std::string &p_name = "UTC");
void release_time_zone();

// While false, ViewportTexture::get_image() returns null, as when the engine has no picture to give.
void set_viewport_images_available(bool p_available);

struct Warning {
	std::string text;
	std::string function;
};

// Output capture: while active, stdout and stderr lines of the engine are kept instead of printed.
void begin_capture();
struct Captured {
	std::string out;
	std::string err;
	std::vector<Warning> warnings;
};
Captured end_capture();
// Warnings pushed since the last clear (kept whether or not a capture runs).
const std::vector<Warning> &warnings();
void clear_warnings();

// How often a class's binding function has run in this process.
int bind_count(const std::string &p_class);

// Clears process-wide stand-in state between tests: resource cache, loaded packs, node-name counter, warnings,
// the fixed clock and time zone, the audio buses.
void reset_process_state();

// --- Input. Everything queued here reaches the game at the start of the next TestTree::step frame, in
// the order given: Input's polled state first, then the nodes' _input and unhandled input.

// A key of a US layout: keycode, physical keycode and key label are the same Key value (KEY_W, KEY_SPACE).
// While held it repeats as echo events, half a second after the press and then thirty a second.
void input_key(int64_t p_keycode, bool p_pressed);
// Queues the echoes of the held keys that are due after p_delta more seconds (TestTree::step does this
// every frame).
void input_repeat_held_keys(double p_delta);
// An InputEventAction, as a game pad mapper or a script would send it.
void input_action(const std::string &p_action, bool p_pressed, float p_strength = 1.0f);
// Relative motion in pixels; the pointer position follows unless the mouse is captured.
void input_mouse_motion(float p_dx, float p_dy);
// MOUSE_BUTTON_LEFT 1, RIGHT 2, MIDDLE 3.
void input_mouse_button(int p_button, bool p_pressed);
// Motion to a point of the window (a relative motion from the pointer's place); the pointer stays put while
// the mouse is captured.
void input_mouse_move_to(float p_x, float p_y);
// Motion to the point, then a press and a release there: a click as the GUI sees it.
void input_click(float p_x, float p_y, int p_button = 1);
// Notches of MOUSE_BUTTON_WHEEL_UP 4 … WHEEL_RIGHT 7, each a press and a release.
void input_wheel(int p_button, int p_notches = 1);
void input_joy_connect(int p_device, const std::string &p_name = "Xbox Series Controller");
void input_joy_disconnect(int p_device);
void input_joy_axis(int p_device, int p_axis, float p_value);
void input_joy_button(int p_device, int p_button, bool p_pressed);

struct JoyVibration {
	float weak = 0.0f;
	float strong = 0.0f;
	float duration = 0.0f;
	// Still running at the input clock (the frames stepped since it started), on a connected pad.
	bool active = false;
};
JoyVibration joy_vibration(int p_device);
// Input::MouseMode and DisplayServer::WindowMode values as the game last set them.
int mouse_mode();
int window_mode();
// No keys or buttons held, no joypads, nothing queued, visible mouse, windowed; the InputMap is read again
// from the current project settings.
void reset_input();

// A scene tree with its root window, for one test or one host run.
class TestTree {
public:
	TestTree();
	~TestTree();
	TestTree(const TestTree &) = delete;
	TestTree &operator=(const TestTree &) = delete;

	godot::SceneTree *tree() const { return _tree; }
	godot::Window *root() const;
	// Adds a node under the root window (entering the tree, READY).
	godot::Node *add(godot::Node *p_node);
	// Runs frames: input, physics ticks of 1/60 s as the accumulated time allows (exactly one per frame with
	// p_one_tick), process with p_delta, deferred calls and the delete queue.
	void step(int p_frames, double p_delta = 1.0 / 60.0, bool p_one_tick = true);

private:
	godot::SceneTree *_tree = nullptr;
	double _accumulated = 0.0;
};

} // namespace standin
