/*
 * Registers the core singletons, the input classes and the basic scene classes with ClassDB in a
 * single call. The order matters to whoever adds a class: bases stand ahead of the classes derived
 * from them, as with Node, Viewport and then Window, or MainLoop and then SceneTree.
 */
#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/class_db_singleton.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/light3d.hpp>
#include <godot_cpp/classes/main_loop.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/procedural_sky_material.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/sky.hpp>
#include <godot_cpp/classes/sub_viewport.hpp>
#include <godot_cpp/classes/time.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/classes/world_environment.hpp>

#include "core/register_engine_classes.hpp"

namespace standin {

using namespace godot;

void register_scene_classes() {
	ClassDB::register_class<ClassDBSingleton>();
	ClassDB::register_class<Engine>();
	ClassDB::register_class<OS>();
	ClassDB::register_class<Time>();
	register_input_classes();
	// From Node to Environment this is the same list, in the same order, as STAGE_TREE in
	// register_scene_types. The two are separate code, so a class added to one does not appear in
	// the other.
	ClassDB::register_class<Node>();
	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<SceneTree>();
	ClassDB::register_class<SceneTreeTimer>();
	ClassDB::register_class<Viewport>();
	ClassDB::register_class<Window>();
	ClassDB::register_class<SubViewport>();
	ClassDB::register_class<CanvasLayer>();
	// The 3D chain runs Node3D, VisualInstance3D, GeometryInstance3D, MeshInstance3D; a new link
	// belongs between its base and its first subclass.
	ClassDB::register_class<Node3D>();
	ClassDB::register_class<VisualInstance3D>();
	ClassDB::register_class<GeometryInstance3D>();
	ClassDB::register_class<MeshInstance3D>();
	ClassDB::register_class<Camera3D>();
	ClassDB::register_class<Light3D>();
	ClassDB::register_class<DirectionalLight3D>();
	ClassDB::register_class<AudioStreamPlayer>();
	ClassDB::register_class<AudioStreamPlayer3D>();
	ClassDB::register_class<WorldEnvironment>();
	ClassDB::register_class<Sky>();
	ClassDB::register_class<ProceduralSkyMaterial>();
	ClassDB::register_class<Environment>();
}

} // namespace standin
