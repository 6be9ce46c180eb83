#pragma once

#include "interactables/interactable.h"

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

// The homestead's well: a stone ring, a roofed frame, a winch whose rope lets a bucket down into the
// water and a crank that turns with it. Each raise draws water ("water_drawn"), which every farm plot
// hears and may then be watered for a while.
class Well : public Interactable {
	GDCLASS(Well, Interactable)

public:
	static constexpr int WINCH_FRAMES = 25357;
	static constexpr float BUCKET_RATE = 0.85f;
	static constexpr float ROPE_DOWN = 1.3f;
	static constexpr float ROPE_TRAVEL = 1.16f;
	// Two turns of the crank for a full travel.
	static constexpr float CRANK_TRAVEL = 12.566f;

	Node3D *crank = nullptr;
	Node3D *winch = nullptr;
	MeshInstance3D *rope = nullptr;
	Node3D *bucket = nullptr;
	// 0 down in the water, 1 up at the winch.
	float bucket_pos = 0.0f;
	float bucket_target = 0.0f;
	AudioStreamPlayer3D *audio = nullptr;
	Ref<AudioStream> winch_stream;

	static Ref<AudioStream> make_winch_stream();

private:
	void build();
	// Rope, bucket and crank for a travel of p_eased (0 down … 1 up).
	void pose_winch(float p_eased);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	void interact(const Vector3 &p_player_pos) override;

	bool is_up() const;

	void _process(double p_delta) override;
};

} // namespace godot
