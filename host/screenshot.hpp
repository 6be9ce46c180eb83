#pragma once

// The host's pictures: the root window's size from the project, and --screenshot / --camera.

#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <string>

namespace host {

struct ScreenshotOptions {
	// Empty: no picture.
	std::string file;
	bool place_camera = false;
	godot::Vector3 camera_from;
	godot::Vector3 camera_target;
};

// Parses "X,Y,Z:TX,TY,TZ" into the camera position and the point it looks at.
bool parse_camera(const std::string &p_text, ScreenshotOptions &r_options);

// Gives the root window the project's display/window/size/viewport_width and _height.
void apply_window_size(godot::Window *p_root);

// At the end of the run: places the --camera camera when the viewport has no current camera, renders the
// root window and writes the PNG. True when nothing was asked for or the file was written; otherwise a line
// on stderr and false.
bool take_screenshot(godot::Window *p_root, const ScreenshotOptions &p_options);

} // namespace host
