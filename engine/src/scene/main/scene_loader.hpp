#pragma once

// The engine's text scene format (.tscn, format=3): parsing and instancing.

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/ref.hpp>

#include <string>

namespace standin {

// Reads the scene at an absolute path and builds its nodes (outside any tree). Null with r_error set
// when the file is missing or malformed. Problems that still leave a scene, such as a node of an unknown
// class (replaced by a Node3D or Node placeholder), are printed as engine errors.
godot::Node *instantiate_scene_file(const std::string &p_absolute_path, std::string *r_error);

// Reads a scene file into a PackedScene; p_resource_path ("res://…") names it in messages and resolves
// relative external paths. Null with r_error set on failure.
godot::Ref<godot::PackedScene> load_scene_file(const std::string &p_absolute_path, const godot::String &p_resource_path, std::string *r_error);

// The stand-in for an imported model (.glb / .gltf): instantiates a Node3D named after the file.
godot::Ref<godot::PackedScene> make_model_placeholder_scene(const godot::String &p_resource_path);

// The resource formats of scenes: .tscn text scenes and .glb / .gltf models, as PackedScenes.
void register_scene_formats();

} // namespace standin
