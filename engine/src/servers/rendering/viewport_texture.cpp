/*
 * Keeps a viewport's instance id and answers size and image requests by asking that viewport
 * afresh each time, so nothing is cached here. An atomic switch shared by all these textures
 * decides whether get_image renders at all.
 */
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "servers/rendering/renderer.hpp"

#include <atomic>

namespace standin {

namespace {
std::atomic<bool> viewport_images_available{ true };
} // namespace

void set_viewport_images_available(bool p_available) {
	viewport_images_available.store(p_available);
}

} // namespace standin

namespace godot {

// Null is stored as id 0, which _viewport() reads as having no viewport.
void ViewportTexture::_standin_set_viewport(Viewport *p_viewport) {
	_viewport_id = p_viewport ? p_viewport->get_instance_id() : 0;
}

// Looking the id up again on each call gives null once the viewport is freed, where a stored
// pointer would dangle.
Viewport *ViewportTexture::_viewport() const {
	return _viewport_id ? Object::cast_to<Viewport>(ObjectDB::get_instance(_viewport_id)) : nullptr;
}

int32_t ViewportTexture::_get_width() const {
	Viewport *viewport = _viewport();
	return viewport ? viewport->_standin_size().x : 0;
}

int32_t ViewportTexture::_get_height() const {
	Viewport *viewport = _viewport();
	return viewport ? viewport->_standin_size().y : 0;
}

Ref<Image> ViewportTexture::get_image() const {
	// Tested before the lookup, so while images are switched off the caller gets an empty Ref and
	// no error, even if the viewport is gone.
	if (!standin::viewport_images_available.load()) {
		return Ref<Image>();
	}
	Viewport *viewport = _viewport();
	ERR_FAIL_NULL_V_MSG(viewport, Ref<Image>(), "The viewport of this ViewportTexture is gone.");
	return standin::render_viewport(viewport, viewport->_standin_size());
}

void ViewportTexture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_viewport_path_in_scene", "path"), &ViewportTexture::set_viewport_path_in_scene);
	ClassDB::bind_method(D_METHOD("get_viewport_path_in_scene"), &ViewportTexture::get_viewport_path_in_scene);
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "viewport_path"), "set_viewport_path_in_scene", "get_viewport_path_in_scene");
}

} // namespace godot
