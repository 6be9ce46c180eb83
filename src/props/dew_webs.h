#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class SkyCycle;

// Three spider webs strung in the air. Dew beads on them in the early morning and fades again, rain
// washes it off and heavy rain takes the webs down; the spider in the first web runs to the rim when the
// player comes close.
class DewWebs : public Node3D {
	GDCLASS(DewWebs, Node3D)

public:
	static constexpr int WEB_COUNT = 3;
	static constexpr int DROPS_PER_WEB = 7;
	// Closer than this to the first web, the player sends the spider to the rim.
	static constexpr float SPIDER_SHY_DISTANCE = 2.2f;

	Node3D *webs[WEB_COUNT] = {};
	Node3D *spider = nullptr;
	Ref<MultiMesh> dew_meshes[WEB_COUNT];
	// Each drop's rest position in its web's frame.
	Vector3 drop_pos[WEB_COUNT][DROPS_PER_WEB];
	NodeRef<Node3D> player;
	NodeRef<SkyCycle> sky;
	float time = 0.0f;
	float dew = 0.0f;
	bool webs_visible = true;
	int dew_visible = 0;
	bool spider_out = false;

	// The dew the morning brings at p_time_of_day under p_rain: a bump from 0.22 to 0.38 peaking at 0.30,
	// thinned by the rain.
	static float dew_target(float p_time_of_day, float p_rain);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);

public:
	int get_web_count() const;
	int get_dew_visible() const;
	bool get_spider_out() const;
	bool get_webs_visible() const;
};

} // namespace godot
