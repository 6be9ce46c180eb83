#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <vector>

namespace godot {

class TerrainBuilder;

// Up to two grey herons wading in the home lake's shallows. A near player sends one off with a cry in a
// long arc; it stays away for a while and then stands on its spot again.
class HeronPond : public Node3D {
	GDCLASS(HeronPond, Node3D)

public:
	struct Heron {
		NodeRef<Node3D> node;
		NodeRef<Node3D> wing_l;
		NodeRef<Node3D> wing_r;
		NodeRef<Node3D> neck;
		Vector3 spot;
		bool away = false;
		bool flying = false;
		float flight_time = 0.0f;
		float flight_duration = 1.25f;
		Vector3 flight_from;
		Vector3 flight_to;
		float away_timer = 0.0f;
		float dip_timer = 0.0f;
	};

	static constexpr uint32_t SPOT_SEED = 838383u;
	static constexpr uint32_t CRY_SEED = 73737u;
	static constexpr int CRY_FRAMES = 9922;
	static constexpr int MAX_ATTEMPTS = 3000;
	static constexpr float MIN_DEPTH = 0.15f;
	static constexpr float MAX_DEPTH = 0.65f;
	static constexpr float SPOT_SPACING = 6.0f;
	static constexpr float FLEE_DISTANCE = 6.0f;

	std::vector<Heron> herons;
	float elapsed = 0.0f;
	NodeRef<TerrainBuilder> terrain;
	NodeRef<Node3D> player;
	AudioStreamPlayer3D *voice = nullptr;
	Ref<AudioStreamWAV> cry_stream;
	ClipJob cry_job;

	// The wading spots the search finds on p_terrain, in the order found.
	static std::vector<Vector3> find_spots(const TerrainBuilder &p_terrain);
	static ClipSamples synth_cry();
	static Ref<AudioStreamWAV> make_cry();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_heron(int p_index, const Vector3 &p_spot);
	void step(float p_delta);
	void step_heron(Heron &r_heron, Node3D *p_node, const Vector3 &p_player, float p_delta);
	void take_off(Heron &r_heron, Node3D *p_node, const Vector3 &p_player);
};

} // namespace godot
