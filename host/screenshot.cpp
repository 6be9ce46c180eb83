/*
 * Sizes the root window from the project settings, reads a camera placement from text and saves
 * the window's picture as a PNG. parse_camera fills the ScreenshotOptions that take_screenshot
 * later acts on. The window size has to be set before the frame that is to be saved is drawn.
 */
#include "screenshot.hpp"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/core/memory.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace godot;

namespace host {

namespace {

bool parse_vector(const std::string &p_text, Vector3 &r_vector) {
	float parts[3];
	size_t start = 0;
	for (int i = 0; i < 3; i++) {
		const size_t comma = p_text.find(',', start);
		const bool last = i == 2;
		// The first two numbers must be followed by a comma and the third must not: "1,2" fails at
		// the second, "1,2,3,4" at the third.
		if ((comma == std::string::npos) != last) {
			return false;
		}
		const std::string piece = p_text.substr(start, last ? std::string::npos : comma - start);
		if (piece.empty()) {
			return false;
		}
		// strtof sets errno on a range error but does not clear it on success, so an older error
		// would refuse a good number.
		errno = 0;
		char *end = nullptr;
		parts[i] = std::strtof(piece.c_str(), &end);
		if (errno != 0 || *end != '\0' || !std::isfinite(parts[i])) {
			return false;
		}
		start = comma + 1;
	}
	r_vector = Vector3(parts[0], parts[1], parts[2]);
	return true;
}

} // namespace

bool parse_camera(const std::string &p_text, ScreenshotOptions &r_options) {
	const size_t colon = p_text.find(':');
	if (colon == std::string::npos) {
		return false;
	}
	Vector3 from;
	Vector3 to;
	// Two equal points give no direction to look in. r_options is written only after this check,
	// so a refused text leaves it as it was.
	if (!parse_vector(p_text.substr(0, colon), from) || !parse_vector(p_text.substr(colon + 1), to) || from.is_equal_approx(to)) {
		return false;
	}
	r_options.place_camera = true;
	r_options.camera_from = from;
	r_options.camera_target = to;
	return true;
}

void apply_window_size(Window *p_root) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!p_root || !settings) {
		return;
	}
	const int64_t width = settings->get_setting("display/window/size/viewport_width", 1152);
	const int64_t height = settings->get_setting("display/window/size/viewport_height", 648);
	// A size outside 1 to 16384 leaves the window as it is, and the bound keeps the casts to
	// int32_t exact.
	if (width > 0 && height > 0 && width <= 16384 && height <= 16384) {
		p_root->set_size(Vector2i(int32_t(width), int32_t(height)));
	}
}

bool take_screenshot(Window *p_root, const ScreenshotOptions &p_options) {
	if (p_options.file.empty()) {
		return true;
	}
	// A camera that is already current wins over the requested one. The new one belongs to the
	// root, which frees it.
	if (p_options.place_camera && !p_root->get_camera_3d()) {
		Camera3D *camera = memnew(Camera3D);
		camera->set_name("HostCamera");
		p_root->add_child(camera);
		const Vector3 direction = (p_options.camera_target - p_options.camera_from).normalized();
		// Looking straight up or down, the view runs along the Y axis and that axis cannot serve
		// as up. From (0, 10, 0) to the origin direction.y is -1, so -Z is used.
		const Vector3 up = std::fabs(direction.y) > 0.999f ? Vector3(0, 0, -1) : Vector3(0, 1, 0);
		camera->look_at_from_position(p_options.camera_from, p_options.camera_target, up);
		camera->make_current();
	}
	Ref<Image> image = p_root->get_texture()->get_image();
	if (image.is_null() || image->is_empty()) {
		fprintf(stderr, "mirkel_host: no picture to save\n");
		return false;
	}
	const Error error = image->save_png(String::utf8(p_options.file.c_str()));
	if (error != OK) {
		fprintf(stderr, "mirkel_host: cannot write the screenshot %s (error %d)\n", p_options.file.c_str(), int(error));
		return false;
	}
	return true;
}

} // namespace host
