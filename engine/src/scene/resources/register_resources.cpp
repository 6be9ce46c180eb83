/*
 * Registers the resource classes (shaders, materials, meshes, textures, audio, fonts) with
 * ClassDB, then makes sure a ResourceLoader singleton exists and adds the built-in file formats. A
 * static flag makes the whole sequence run once per process, and later calls return without doing
 * anything.
 */
#include <godot_cpp/classes/audio_effect_low_pass_filter.hpp>
#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_mp3.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/font_file.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/surface_tool.hpp>
#include <godot_cpp/classes/texture.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>

#include "core/io/resource_formats.hpp"
#include "core/register_engine_classes.hpp"

namespace standin {

void register_resource_classes() {
	using namespace godot;
	static bool registered = false;
	if (registered) {
		return;
	}
	// Set before the work starts, so a nested call made during registration would also return at
	// once.
	registered = true;

	// Every base comes ahead of the classes derived from it, and a new class has to keep to that:
	// Mesh, then PrimitiveMesh, then BoxMesh; AudioEffect, then AudioEffectFilter, then
	// AudioEffectLowPassFilter.
	ClassDB::register_class<Resource>();
	ClassDB::register_class<Shader>();
	ClassDB::register_abstract_class<Material>();
	ClassDB::register_class<ShaderMaterial>();
	ClassDB::register_abstract_class<Mesh>();
	ClassDB::register_abstract_class<PrimitiveMesh>();
	ClassDB::register_class<BoxMesh>();
	ClassDB::register_class<PlaneMesh>();
	ClassDB::register_class<QuadMesh>();
	ClassDB::register_class<SurfaceTool>();
	ClassDB::register_class<SphereMesh>();
	ClassDB::register_abstract_class<Texture>();
	ClassDB::register_abstract_class<Texture2D>();
	ClassDB::register_class<ImageTexture>();
	ClassDB::register_class<Image>();
	ClassDB::register_class<AudioEffect>();
	ClassDB::register_class<AudioEffectFilter>();
	ClassDB::register_class<AudioEffectLowPassFilter>();
	ClassDB::register_abstract_class<AudioStream>();
	ClassDB::register_class<AudioStreamWAV>();
	ClassDB::register_class<AudioStreamMP3>();
	ClassDB::register_abstract_class<Font>();
	ClassDB::register_class<FontFile>();

	// A singleton, not something to instantiate by name.
	ClassDB::register_abstract_class<ResourceLoader>();
	// A loader made earlier is kept. The new object's pointer is not stored here; it is reached
	// through get_singleton().
	if (ResourceLoader::get_singleton() == nullptr) {
		memnew(ResourceLoader);
	}

	// Last, so the resource classes and the loader are already in place when the formats are
	// added.
	register_builtin_resource_formats();
}

} // namespace standin
