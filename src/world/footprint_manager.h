#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class Decal;
class SkyCycle;

// Prints on the ground for the player and the animals: a fixed ring of 180 decals, tinted by the ground
// and the weather and fading out over a lifetime that falling snow shortens. One manager serves the
// game; walkers reach it through `instance` instead of a node lookup.
class FootprintManager : public Node3D {
	GDCLASS(FootprintManager, Node3D)

public:
	enum FootprintType {
		TYPE_HUMAN_LEFT = 0,
		TYPE_HUMAN_RIGHT = 1,
		TYPE_HOOF = 2,
		TYPE_PAW = 3,
		TYPE_RABBIT = 4,
		TYPE_ROLL_TRACK = 5,
		TYPE_HUMAN_TRACK = 6,
		// 7 and 8 are the mirrored skate marks; they have no bound names.
		TYPE_MAX = 9,
	};

	struct FootprintSlot {
		Decal *decal = nullptr;
		// Seconds since the print was placed, weighted by the snow.
		float age = 0.0f;
		float lifetime = 28.0f;
		Color color = Color(0.0f, 0.0f, 0.0f, 1.0f);
		bool active = false;
	};

	static constexpr int POOL_SIZE = 180;
	static constexpr int PRINT_KINDS = 9;
	static constexpr int TEXTURE_SIZE = 128;

	// The active manager, or null. Set by the first manager constructed while none is registered.
	static FootprintManager *instance;

	FootprintSlot slots[POOL_SIZE];
	int next_slot = 0;
	Ref<ImageTexture> textures[PRINT_KINDS];
	NodeRef<SkyCycle> sky;
	float last_snow = 0.0f;

	FootprintManager();
	~FootprintManager();

	// The alpha of one print texture at pixel column p_j, row p_i (0 outside the shape).
	static float print_alpha(int p_type, int p_j, int p_i);

private:
	void _build_textures();
	void _build_pool();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	void _process(double p_delta) override;

	void spawn_footprint(int p_type, const Vector3 &p_pos, float p_yaw_rad, float p_scale = 1.0f, int p_surface = -1);
	int get_active_count() const;
};

} // namespace godot

VARIANT_ENUM_CAST(godot::FootprintManager::FootprintType);
