#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>

#include <cstdint>

namespace godot {

class AudioStreamPlayer3D;
class SkyCycle;

// A pendulum clock on the cabin wall. Its hands show the sky's time on a twelve-hour dial, it ticks every
// quarter of a game hour with alternating pitch, and the pendulum never stops.
class WallClock : public Node3D {
	GDCLASS(WallClock, Node3D)

public:
	static constexpr int TICK_FRAMES = 1984;
	static constexpr int QUARTERS_PER_DAY = 96;

	NodeRef<SkyCycle> sky;
	Node3D *hour_hand = nullptr;
	Node3D *minute_hand = nullptr;
	Node3D *pendulum = nullptr;
	AudioStreamPlayer3D *tick_voice = nullptr;
	Ref<AudioStreamWAV> tick_stream;
	float elapsed = 0.0f;
	// The quarter-hour slot of the previous frame; -1 until one was seen, so the first frame never ticks.
	int32_t last_tick = -1;

	// The tick, the same on every run.
	static Ref<AudioStreamWAV> make_tick_clip();

	float get_hour_angle() const;
	float get_minute_angle() const;
	float get_pendulum_angle() const;
	bool get_tick_ready() const { return tick_stream.is_valid(); }

	// One frame: hands, tick and pendulum.
	void advance(float p_delta);

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
