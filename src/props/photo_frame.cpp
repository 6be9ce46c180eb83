/*
 * Hangs a framed picture on the Homestead node and fills it with the newest screenshot, or with a
 * gradient when none can be loaded. The bars and the canvas become children of Homestead, not of
 * this node. On ready the canvas material is made first and then given its texture; later calls to
 * refresh swap the texture on that same material. The getters read their answers back from the
 * material, so there is no separate flag to keep in step.
 */
#include "props/photo_frame.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "photo_files.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/gradient_texture2d.hpp>
#include <godot_cpp/classes/image_texture.hpp>

namespace godot {

namespace {

const Color FRAME_WOOD(0.38f, 0.25f, 0.13f);

} // namespace

void PhotoFrame::_bind_methods() {
	ClassDB::bind_method(D_METHOD("refresh"), &PhotoFrame::refresh);
	ClassDB::bind_method(D_METHOD("get_has_photo"), &PhotoFrame::get_has_photo);
	ClassDB::bind_method(D_METHOD("get_texture_width"), &PhotoFrame::get_texture_width);
}

void PhotoFrame::_notification(int p_what) {
	if (p_what != NOTIFICATION_READY || in_editor()) {
		return;
	}
	build();
	// Must follow build: refresh returns at once while canvas_material is null.
	refresh();
}

// Without a Homestead sibling nothing is made and canvas_material stays null, which refresh and
// the getters check for.
void PhotoFrame::build() {
	Node3D *homestead = find_sibling<Node3D>(this, "Homestead");
	if (!homestead) {
		return;
	}
	const Ref<Shader> shader = load_toon_shader();
	add_toon_box(homestead, shader, Vector3(0.92f, 0.06f, 0.06f), Vector3(-1.35f, 2.75f, 3.55f), FRAME_WOOD);
	add_toon_box(homestead, shader, Vector3(0.92f, 0.06f, 0.06f), Vector3(-1.35f, 2.15f, 3.55f), FRAME_WOOD);
	add_toon_box(homestead, shader, Vector3(0.06f, 0.66f, 0.06f), Vector3(-1.78f, 2.45f, 3.55f), FRAME_WOOD);
	add_toon_box(homestead, shader, Vector3(0.06f, 0.66f, 0.06f), Vector3(-0.92f, 2.45f, 3.55f), FRAME_WOOD);

	// The canvas matches the opening: the bars' inner edges lie at x -1.75 and -0.95 and at y 2.18
	// and 2.72, which leaves 0.8 by 0.54.
	Ref<BoxMesh> surface;
	surface.instantiate();
	surface->set_size(Vector3(0.8f, 0.54f, 0.02f));
	canvas_material.instantiate();
	canvas_material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	canvas_material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	surface->set_material(canvas_material);
	canvas = memnew(MeshInstance3D);
	canvas->set_name("Canvas");
	canvas->set_mesh(surface);
	canvas->set_position(Vector3(-1.35f, 2.45f, 3.61f));
	homestead->add_child(canvas);
}

void PhotoFrame::refresh() {
	if (canvas_material.is_null()) {
		return;
	}
	Ref<Texture2D> picture = load_latest_screenshot();
	if (picture.is_null()) {
		picture = make_placeholder();
	}
	canvas_material->set_texture(BaseMaterial3D::TEXTURE_ALBEDO, picture);
}

bool PhotoFrame::get_has_photo() const {
	if (canvas_material.is_null()) {
		return false;
	}
	const Ref<Texture2D> picture = canvas_material->get_texture(BaseMaterial3D::TEXTURE_ALBEDO);
	// Width alone tells the two apart: 128 means the placeholder, so make_placeholder has to keep
	// using the constant.
	return picture.is_valid() && picture->get_width() != PLACEHOLDER_WIDTH;
}

int PhotoFrame::get_texture_width() const {
	if (canvas_material.is_null()) {
		return 0;
	}
	const Ref<Texture2D> picture = canvas_material->get_texture(BaseMaterial3D::TEXTURE_ALBEDO);
	return picture.is_valid() ? picture->get_width() : 0;
}

Ref<Texture2D> PhotoFrame::load_latest_screenshot() {
	String best_path;
	uint64_t best_time = 0;
	for (const String &path : photo_paths_in(SCREENSHOT_DIR)) {
		const uint64_t time = FileAccess::get_modified_time(path);
		// The empty check accepts the first file even if its time reads 0. Equal times go to the
		// greater path, so the pick doesn't depend on listing order: of a.png and b.png saved in
		// the same second, b.png wins.
		if (best_path.is_empty() || time > best_time || (time == best_time && path > best_path)) {
			best_path = path;
			best_time = time;
		}
	}
	if (best_path.is_empty()) {
		return Ref<Texture2D>();
	}
	// The folder holds whatever was put there: an oversized or damaged newest file shows the placeholder.
	const Ref<Image> photo = load_photo(best_path);
	if (photo.is_null()) {
		return Ref<Texture2D>();
	}
	return ImageTexture::create_from_image(photo);
}

Ref<Texture2D> PhotoFrame::make_placeholder() {
	Ref<Gradient> ramp;
	ramp.instantiate();
	// Offsets and colours pair up by index, so the two arrays need equal lengths.
	PackedFloat32Array offsets;
	offsets.push_back(0.0f);
	offsets.push_back(0.55f);
	offsets.push_back(1.0f);
	PackedColorArray colours;
	colours.push_back(Color(0.66f, 0.84f, 0.95f, 1));
	colours.push_back(Color(0.52f, 0.74f, 0.78f, 1));
	colours.push_back(Color(0.24f, 0.46f, 0.34f, 1));
	ramp->set_offsets(offsets);
	ramp->set_colors(colours);
	Ref<GradientTexture2D> texture;
	texture.instantiate();
	texture->set_gradient(ramp);
	texture->set_width(PLACEHOLDER_WIDTH);
	texture->set_height(PLACEHOLDER_HEIGHT);
	return texture;
}

} // namespace godot
