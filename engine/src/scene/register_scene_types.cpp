/*
 * Registers the scene, resource, physics and interface classes with ClassDB in stages, and
 * installs the PNG and scene file loaders along the way. Each call handles one stage, so the
 * caller sets the overall order. Later stages build on earlier ones: tree, mesh and detail classes
 * derive from bases in the resource stage, network and physics nodes from the tree stage, and
 * interface classes from both the media and the tree stage. Within a stage, bases are listed ahead
 * of the classes derived from them.
 */
#include <godot_cpp/classes/animatable_body3d.hpp>
#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_mp3.hpp>
#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/box_container.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/camera_attributes.hpp>
#include <godot_cpp/classes/camera_attributes_practical.hpp>
#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/capsule_mesh.hpp>
#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/classes/center_container.hpp>
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/concave_polygon_shape3d.hpp>
#include <godot_cpp/classes/container.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/csg_box3d.hpp>
#include <godot_cpp/classes/curve3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/cylinder_shape3d.hpp>
#include <godot_cpp/classes/decal.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/fast_noise_lite.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/font_file.hpp>
#include <godot_cpp/classes/font_variation.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/gpu_particles3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/gradient_texture1_d.hpp>
#include <godot_cpp/classes/gradient_texture2d.hpp>
#include <godot_cpp/classes/grid_container.hpp>
#include <godot_cpp/classes/h_box_container.hpp>
#include <godot_cpp/classes/h_slider.hpp>
#include <godot_cpp/classes/height_map_shape3d.hpp>
#include <godot_cpp/classes/http_request.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/immediate_mesh.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/light3d.hpp>
#include <godot_cpp/classes/main_loop.hpp>
#include <godot_cpp/classes/margin_container.hpp>
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/noise.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/panel.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/particle_process_material.hpp>
#include <godot_cpp/classes/physics_material.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/classes/procedural_sky_material.hpp>
#include <godot_cpp/classes/progress_bar.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/rigid_body3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/scene_tree_timer.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sky.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/style_box_empty.hpp>
#include <godot_cpp/classes/style_box_flat.hpp>
#include <godot_cpp/classes/style_box_texture.hpp>
#include <godot_cpp/classes/sub_viewport.hpp>
#include <godot_cpp/classes/surface_tool.hpp>
#include <godot_cpp/classes/system_font.hpp>
#include <godot_cpp/classes/texture.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/classes/theme.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/classes/v_box_container.hpp>
#include <godot_cpp/classes/v_slider.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/classes/world_boundary_shape3d.hpp>
#include <godot_cpp/classes/world_environment.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/io/resource_formats.hpp"
#include "core/register_engine_classes.hpp"
#include "scene/main/scene_loader.hpp"

namespace standin {

using namespace godot;

namespace {

// res:// PNG files load as ImageTextures, as the engine's imported textures do.
Ref<Resource> load_png_texture(const String &p_path, const std::string &) {
	Ref<Image> image;
	image.instantiate();
	// A file that cannot be loaded gives an empty Ref, so no texture is made from an image without
	// data. The second parameter is unnamed because the image is read through the path alone.
	if (image->load(p_path) != OK) {
		return Ref<Resource>();
	}
	return ImageTexture::create_from_image(image);
}

} // namespace

// Runs exactly one stage for each call. Abstract registration is for bases such as Material or
// Mesh that are known by name but cannot be created through ClassDB; their concrete subclasses use
// register_class.
void register_scene_types(RegistrationStage p_stage) {
	switch (p_stage) {
		// Comes ahead of the stages that extend its abstract bases: Material, Mesh, PrimitiveMesh
		// and Texture2D all gain further subclasses later on.
		case STAGE_RESOURCES: {
			ClassDB::register_class<Shader>();
			ClassDB::register_abstract_class<Material>();
			ClassDB::register_class<ShaderMaterial>();
			ClassDB::register_abstract_class<Mesh>();
			ClassDB::register_abstract_class<PrimitiveMesh>();
			ClassDB::register_class<BoxMesh>();
			ClassDB::register_class<PlaneMesh>();
			// QuadMesh derives from PlaneMesh, not directly from PrimitiveMesh, so it has to stay
			// below it.
			ClassDB::register_class<QuadMesh>();
			ClassDB::register_class<SurfaceTool>();
			ClassDB::register_class<SphereMesh>();
			ClassDB::register_abstract_class<Texture>();
			ClassDB::register_abstract_class<Texture2D>();
			ClassDB::register_class<ImageTexture>();
		} break;
		// Font is registered here, and SystemFont and FontVariation in STAGE_INTERFACE derive from
		// it, so this stage has to run before that one.
		case STAGE_MEDIA: {
			ClassDB::register_abstract_class<AudioStream>();
			ClassDB::register_class<AudioStreamWAV>();
			ClassDB::register_class<AudioStreamMP3>();
			ClassDB::register_abstract_class<Font>();
			ClassDB::register_class<FontFile>();
		} break;
		// Holds Node, Node3D and the other node bases that the network, physics, detail and
		// interface stages extend. ProceduralSkyMaterial derives from Material, so STAGE_RESOURCES
		// has to come first. The list matches the scene part of register_scene_classes; a change
		// to one usually needs the same change in the other.
		case STAGE_TREE: {
			ClassDB::register_class<Node>();
			ClassDB::register_class<MainLoop>();
			ClassDB::register_class<SceneTree>();
			ClassDB::register_class<SceneTreeTimer>();
			ClassDB::register_class<Viewport>();
			ClassDB::register_class<Window>();
			ClassDB::register_class<SubViewport>();
			ClassDB::register_class<CanvasLayer>();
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
		} break;
		// HTTPRequest is a Node, so this stage needs STAGE_TREE before it.
		case STAGE_NETWORK: {
			ClassDB::register_class<HTTPRequest>();
		} break;
		// Shapes are resources and come first, under the abstract Shape3D; the bodies are nodes
		// and need Node3D from STAGE_TREE.
		case STAGE_PHYSICS: {
			ClassDB::register_class<PhysicsMaterial>();
			ClassDB::register_abstract_class<Shape3D>();
			ClassDB::register_class<BoxShape3D>();
			ClassDB::register_class<SphereShape3D>();
			ClassDB::register_class<CapsuleShape3D>();
			ClassDB::register_class<CylinderShape3D>();
			ClassDB::register_class<ConcavePolygonShape3D>();
			ClassDB::register_class<HeightMapShape3D>();
			ClassDB::register_class<WorldBoundaryShape3D>();
			// The bodies form a chain: CollisionObject3D, PhysicsBody3D, then the concrete bodies.
			// AnimatableBody3D derives from StaticBody3D and so has to follow it, while
			// CharacterBody3D and RigidBody3D need only PhysicsBody3D.
			ClassDB::register_class<CollisionObject3D>();
			ClassDB::register_class<PhysicsBody3D>();
			ClassDB::register_class<StaticBody3D>();
			ClassDB::register_class<AnimatableBody3D>();
			ClassDB::register_class<CharacterBody3D>();
			ClassDB::register_class<RigidBody3D>();
			ClassDB::register_class<CollisionShape3D>();
			// PackedScene and the scene formats belong to this stage and not to STAGE_TREE, so
			// scene formats are not added by running the tree stage alone.
			ClassDB::register_class<PackedScene>();
			register_scene_formats();
		} break;
		// ArrayMesh and ImmediateMesh extend Mesh, and BaseMaterial3D extends Material, both from
		// STAGE_RESOURCES. The standard and ORM materials share BaseMaterial3D, which therefore
		// precedes them.
		case STAGE_MESHES: {
			ClassDB::register_class<ArrayMesh>();
			ClassDB::register_class<ImmediateMesh>();
			ClassDB::register_class<MultiMesh>();
			ClassDB::register_abstract_class<BaseMaterial3D>();
			ClassDB::register_class<StandardMaterial3D>();
			ClassDB::register_class<ORMMaterial3D>();
		} break;
		// Draws on two earlier stages: the gradient textures, primitive meshes and particle
		// material have their bases in STAGE_RESOURCES, while the multimesh, particle, light,
		// label, decal and CSG nodes have theirs in STAGE_TREE.
		case STAGE_DETAIL: {
			ClassDB::register_class<MultiMeshInstance3D>();
			// Ties the png extension to load_png_texture under the type name ImageTexture. That
			// class is registered in STAGE_RESOURCES, and until this line runs the function above
			// is not in use.
			add_resource_format("png", "ImageTexture", &load_png_texture);
			ClassDB::register_abstract_class<Noise>();
			ClassDB::register_class<FastNoiseLite>();
			ClassDB::register_class<Gradient>();
			ClassDB::register_class<GradientTexture1D>();
			ClassDB::register_class<CylinderMesh>();
			ClassDB::register_class<CapsuleMesh>();
			ClassDB::register_class<CameraAttributes>();
			ClassDB::register_class<CameraAttributesPractical>();
			ClassDB::register_class<TorusMesh>();
			ClassDB::register_class<GradientTexture2D>();
			ClassDB::register_class<ParticleProcessMaterial>();
			ClassDB::register_class<CPUParticles3D>();
			ClassDB::register_class<GPUParticles3D>();
			ClassDB::register_class<OmniLight3D>();
			ClassDB::register_class<Label3D>();
			ClassDB::register_class<Decal>();
			// Another chain whose order has to hold: CSGShape3D, CSGPrimitive3D, CSGBox3D.
			ClassDB::register_class<CSGShape3D>();
			ClassDB::register_class<CSGPrimitive3D>();
			ClassDB::register_class<CSGBox3D>();
			ClassDB::register_class<Curve3D>();
		} break;
		// Style boxes, the theme and the fonts are resources and come first; the controls follow,
		// from CanvasItem down.
		case STAGE_INTERFACE: {
			ClassDB::register_class<StyleBox>();
			ClassDB::register_class<StyleBoxEmpty>();
			ClassDB::register_class<StyleBoxFlat>();
			ClassDB::register_class<StyleBoxTexture>();
			ClassDB::register_class<Theme>();
			ClassDB::register_class<SystemFont>();
			ClassDB::register_class<FontVariation>();
			// CanvasItem derives from Node in STAGE_TREE and is the base of Control, which every
			// class after it in this stage extends directly or through another.
			ClassDB::register_abstract_class<CanvasItem>();
			ClassDB::register_class<Control>();
			ClassDB::register_class<Container>();
			// HBoxContainer and VBoxContainer derive from BoxContainer; the other containers below
			// derive from Container itself.
			ClassDB::register_class<BoxContainer>();
			ClassDB::register_class<HBoxContainer>();
			ClassDB::register_class<VBoxContainer>();
			ClassDB::register_class<GridContainer>();
			ClassDB::register_class<CenterContainer>();
			ClassDB::register_class<MarginContainer>();
			ClassDB::register_class<PanelContainer>();
			ClassDB::register_class<Panel>();
			ClassDB::register_class<ColorRect>();
			ClassDB::register_class<TextureRect>();
			ClassDB::register_class<Label>();
			ClassDB::register_abstract_class<BaseButton>();
			ClassDB::register_class<Button>();
			// Range is the base of both Slider and ProgressBar, so it precedes them even though
			// the progress bar is listed last, after the two concrete sliders.
			ClassDB::register_class<Range>();
			ClassDB::register_abstract_class<Slider>();
			ClassDB::register_class<HSlider>();
			ClassDB::register_class<VSlider>();
			ClassDB::register_class<ProgressBar>();
		} break;
		// A stage without a case here adds nothing and is not an error, so the function can be
		// called for stages that concern other modules.
		default:
			break;
	}
}

} // namespace standin
