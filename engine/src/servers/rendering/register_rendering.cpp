/*
 * Registers the mesh, material and multimesh classes with ClassDB and hooks up PNG loading, so
 * that a path ending in png goes through an image to a texture.
 */
#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/immediate_mesh.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/io/resource_formats.hpp"
#include "core/register_engine_classes.hpp"

namespace standin {

namespace {

// res:// PNG files load as ImageTextures, as the engine's imported textures do.
godot::Ref<godot::Resource> load_png_texture(const godot::String &p_path, const std::string &) {
	godot::Ref<godot::Image> image;
	image.instantiate();
	// A file that cannot be read or decoded yields a null resource, so no texture is made from an
	// empty image.
	if (image->load(p_path) != godot::OK) {
		return godot::Ref<godot::Resource>();
	}
	return godot::ImageTexture::create_from_image(image);
}

} // namespace

void register_rendering_classes() {
	using namespace godot;
	ClassDB::register_class<ArrayMesh>();
	ClassDB::register_class<ImmediateMesh>();
	ClassDB::register_class<MultiMesh>();
	// Registered ahead of the two concrete materials that derive from it, and abstract so that
	// scripts instantiate one of those instead.
	ClassDB::register_abstract_class<BaseMaterial3D>();
	ClassDB::register_class<StandardMaterial3D>();
	ClassDB::register_class<ORMMaterial3D>();
	ClassDB::register_class<ViewportTexture>();
	ClassDB::register_class<MultiMeshInstance3D>();
	add_resource_format("png", "ImageTexture", &load_png_texture);
}

} // namespace standin
