#pragma once

// Registration of the engine's own classes, one function per area. Each area adds its
// register_*_classes function here; the engine's start-up calls them after Object and RefCounted are
// registered, base classes always before the classes derived from them.

namespace standin {

// Resource and the resource classes (shaders, materials, meshes, textures, images, audio streams,
// fonts), the ResourceLoader singleton and the resource formats it reads.
void register_resource_classes();

// Node and the scene classes: the tree, windows and offscreen viewports, 3D nodes, lights, bodies, players, environment; the
// Engine, OS, Time and ClassDB singletons.
void register_scene_classes();

// The InputEvent family and the Input, InputMap and DisplayServer singletons.
void register_input_classes();

// World3D with its physics space, the shapes, bodies, CollisionShape3D and the ray query classes.
void register_physics_classes();

// PackedScene with the .tscn and model formats, and the ProjectSettings singleton.
void register_scene_loader_classes();

// ArrayMesh, MultiMesh, the 3D materials, MultiMeshInstance3D and ViewportTexture with the renderer behind
// it; the PNG format for res:// textures.
void register_rendering_classes();

// Noise, FastNoiseLite, Gradient and GradientTexture1D.
void register_noise_classes();

// CylinderMesh, CapsuleMesh, TorusMesh, the camera attributes, GradientTexture2D, the particle emitters with ParticleProcessMaterial,
// OmniLight3D, Label3D, Decal, the CSG shapes and Curve3D.
void register_scenery_classes();

// HTTPClient's enums, X509Certificate, TLSOptions, HTTPRequest (after Node) and PCKPacker.
void register_network_classes();

// FileAccess, DirAccess, ConfigFile, JSON and HashingContext (after Resource).
void register_io_classes();

// The AudioServer singleton with its buses (after the audio effects).
void register_audio_server_classes();

// CanvasItem, Control and the GUI controls and containers, the style boxes, Theme, SystemFont,
// FontVariation and TextServer's enums.
void register_gui_classes();

} // namespace standin
