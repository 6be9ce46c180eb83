#pragma once

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/rigid_body3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include "kit/node_ref.h"

namespace godot {

class Player;

// The ball on the soccer pitch. The player plays it by walking into it; a ball in either goal band emits
// "goal_scored"; a ball lying still outside the pitch, or fallen below the ground, goes back to the centre
// spot. It keeps its own copy of the pitch in world coordinates (the field stands at the origin).
class SoccerBall : public RigidBody3D {
	GDCLASS(SoccerBall, RigidBody3D)

public:
	static constexpr float RADIUS = 0.24f;
	static constexpr float MASS = 0.43f;
	// Beyond the lines by this much the ball counts as out of the pitch.
	static constexpr float OUT_MARGIN = 1.2f;
	static constexpr float REST_SPEED = 0.25f;
	static constexpr float OUT_RESET_TIME = 8.5f;
	static constexpr float FALLEN_Y = -0.2f;
	static constexpr float KICK_COOLDOWN = 0.22f;
	static constexpr float GOAL_COOLDOWN = 4.0f;
	static constexpr float KICK_REACH = 0.88f;

	Vector3 pitch_center = Vector3(60.0f, 0.35f, -40.0f);
	float pitch_half_x = 24.0f;
	float pitch_half_z = 15.0f;
	// Time spent lying still outside the pitch margin.
	float outside_time = 0.0f;
	float goal_cooldown = 0.0f;
	float kick_cooldown = 0.0f;
	AudioStreamPlayer3D *sfx = nullptr;
	Ref<AudioStream> kick_stream;
	Ref<AudioStream> bell_stream;

private:
	// Looked for in the current scene until found, then kept.
	NodeRef<Player> player;

	void _play(const Ref<AudioStream> &p_stream, float p_volume_db);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Either goal band: 0.2 m in front of its goal line to 2.2 m behind it, within 2.8 m of the centre
	// line and between 0.1 and 2.5 m high.
	bool in_goal_band(const Vector3 &p_position) const;
	bool is_outside_pitch(const Vector3 &p_position) const;

	void build_ball();
	void kick(const Vector3 &p_impulse);
	void reset_to_center();
	// Whether a player at p_player (velocity p_velocity, facing p_facing) walks into a ball at p_ball, and
	// the impulse it gives it then.
	static bool walk_in_impulse(const Vector3 &p_ball, const Vector3 &p_player, const Vector3 &p_velocity, const Vector3 &p_facing, Vector3 &r_impulse);

	// The whole step runs here, once per physics tick; the notification does not call it again.
	void _physics_process(double p_delta) override;
};

} // namespace godot
