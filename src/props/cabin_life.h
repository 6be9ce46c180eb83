#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <random>
#include <vector>

namespace godot {

class CPUParticles3D;
class MeshInstance3D;
class OmniLight3D;
class SkyCycle;

// The lived-in look of the cabin: glowing windows and porch light by night, chimney smoke, wet glass in
// rain, and the winter dressing of roof snow, icicles, frost, a wreath and drifts. It dresses the scene's
// cabin from beside it: every piece is a child of the sibling "Homestead", in that node's frame.
class CabinLife : public Node3D {
	GDCLASS(CabinLife, Node3D)

public:
	static constexpr int WINDOW_COUNT = 4;
	static constexpr int ROOF_SNOW_COUNT = 5;
	// The particle amount the smoke starts with; the emitter is only given a new one when it changes.
	static constexpr int SMOKE_AMOUNT = 22;
	static constexpr int FROST_SIZE = 128;
	static constexpr uint32_t FROST_SEED = 20261101u;
	static constexpr uint32_t ICICLE_SEED = 20261102u;

	// The cabin's four windows in the Homestead frame: centre, pane extents and the way the glass faces.
	struct CabinWindow {
		Vector3 centre;
		Vector3 pane;
		Vector3 outward;
	};
	static const CabinWindow WINDOWS[WINDOW_COUNT];
	// Where the wreath hangs while the door leaf is missing (Homestead frame), and where on the leaf.
	static const Vector3 WREATH_FALLBACK;
	static const Vector3 WREATH_ON_DOOR;

	NodeRef<SkyCycle> sky;
	Ref<StandardMaterial3D> glow_materials[WINDOW_COUNT];
	OmniLight3D *window_light = nullptr;
	OmniLight3D *porch_light = nullptr;
	Ref<StandardMaterial3D> porch_glass_material;
	CPUParticles3D *smoke = nullptr;
	float time = 0.0f;
	// How much the weather dulls the window glow, 0 … 1.
	float weather_dim = 0.0f;
	MeshInstance3D *roof_snow_boxes[ROOF_SNOW_COUNT] = {};
	// Three parallel lists, one entry per icicle: the node, its (x girth, length, z girth) and the point
	// it hangs from.
	std::vector<MeshInstance3D *> icicles;
	std::vector<Vector3> icicle_shapes;
	std::vector<Vector3> icicle_anchors;
	MeshInstance3D *frost_panes[WINDOW_COUNT] = {};
	Ref<StandardMaterial3D> frost_material;
	Ref<ShaderMaterial> wreath_material;
	MeshInstance3D *rain_panes[WINDOW_COUNT] = {};
	Ref<ShaderMaterial> rain_material;
	float wetness = 0.0f;
	// Checked on every use: the wreath moves onto the door leaf and is freed with the door.
	NodeRef<Node3D> wreath;
	Node3D *snow_drifts = nullptr;
	float drift_level = 0.0f;
	float cold_level = 0.0f;
	float roof_snow_level = 0.0f;
	float frost_level = 0.0f;
	float icicle_level = 0.0f;
	float wreath_sway = 0.0f;
	int smoke_amount = SMOKE_AMOUNT;

	// The frost over a pane: ice streaks wandering in from the edges over a faint haze, the same picture
	// for the same seed.
	static Ref<Image> make_frost_image(uint32_t p_seed);
	static Ref<ImageTexture> make_frost_texture(uint32_t p_seed);

private:
	// The Homestead the pieces were built into. The plain pointers above point into it, so they are
	// only touched while it lives.
	NodeRef<Node3D> dressed;
	// Shared by every icicle.
	Ref<CylinderMesh> icicle_mesh;

	// Built once at READY, in this order.
	void build();
	void build_chimney(Node3D *p_home, const Ref<Shader> &p_shader);
	void build_windows(Node3D *p_home, const Ref<Shader> &p_shader);
	void build_porch_lamp(Node3D *p_home, const Ref<Shader> &p_shader);
	void build_frost(Node3D *p_home);
	void build_rain_panes(Node3D *p_home);
	void build_roof_snow_and_icicles(Node3D *p_home, const Ref<Shader> &p_shader);
	void add_icicle(Node3D *p_home, std::mt19937 &r_rng, const Vector3 &p_anchor, float p_length);
	void build_wreath(Node3D *p_home, const Ref<Shader> &p_shader);
	void build_indoor_touches(Node3D *p_home, const Ref<Shader> &p_shader);
	void build_snow_drifts(Node3D *p_home, const Ref<Shader> &p_shader);
	// Hangs the wreath on the door leaf once the door has built it; true when it hangs there.
	bool hang_wreath_on_door();

	// One frame of the cabin's life.
	void update(float p_delta);
	void update_winter_levels(float p_delta, float p_night, float p_snow);
	void update_winter_pieces(float p_delta, float p_snow);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	float get_window_glow_energy(int p_index) const;
	float get_porch_energy() const;
	bool get_smoke_enabled() const;
	int get_smoke_amount() const;
	float get_roof_snow_level() const;
	float get_frost_level() const;
	float get_icicle_level() const;
	int get_icicle_count() const;
	float get_wreath_sway() const;
};

} // namespace godot
