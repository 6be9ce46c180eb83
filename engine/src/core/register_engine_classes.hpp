#pragma once

// The engine's classes are registered by one table per folder, as the engine keeps them:
// core/register_core_types.cpp, servers/register_server_types.cpp and scene/register_scene_types.cpp. The
// start-up calls the tables stage by stage, in each stage the core's first, then the servers', then the
// scene's. The stages keep the order in which the class database has always listed the engine's classes
// (base classes always before the classes derived from them), so a class's stage tells when it comes,
// not what it is.

namespace standin {

enum RegistrationStage {
	// Object, RefCounted, Resource; shaders, materials, the first meshes, textures.
	STAGE_RESOURCES,
	// Image, the audio effects, audio streams and fonts.
	STAGE_MEDIA,
	// ResourceLoader with the formats of the resource classes, the ClassDB, Engine, OS and Time
	// singletons, the input events, Input, InputMap and DisplayServer; Node, the tree, viewports and
	// windows, the 3D nodes, audio players, environment and sky.
	STAGE_TREE,
	// HTTPClient's constants, the TLS certificate classes and HTTPRequest.
	STAGE_NETWORK,
	// PCKPacker; World3D with its ray queries, shapes, collision objects and bodies; PackedScene with the
	// scene and model formats.
	STAGE_PHYSICS,
	// ProjectSettings; the array, immediate and multi meshes and the 3D materials.
	STAGE_MESHES,
	// ViewportTexture, MultiMeshInstance3D, PNG textures, noise, gradients, the other primitive meshes,
	// camera attributes, particles, omni lights, 3D labels, decals, CSG shapes and curves.
	STAGE_DETAIL,
	// FileAccess, DirAccess, ConfigFile, HashingContext and JSON; the audio server with its buses and
	// TextServer's enums; the style boxes, Theme, SystemFont, FontVariation, CanvasItem and the GUI controls.
	STAGE_INTERFACE,
	STAGE_MAX,
};

void register_core_types(RegistrationStage p_stage);
void register_server_types(RegistrationStage p_stage);
void register_scene_types(RegistrationStage p_stage);

} // namespace standin
