#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class AudioStreamPlayer3D;
class MeshInstance3D;
class SkyCycle;

// A nest with three chicks. By day in dry weather two swallows circle in front of it and take turns
// coming to feed; each visit ends with a chirp. At night and in rain or snow they stay away.
class SwallowNest : public Node3D {
	GDCLASS(SwallowNest, Node3D)

public:
	static constexpr int CHICK_COUNT = 3;
	static constexpr int SWALLOW_COUNT = 2;
	static constexpr int CHIRP_FRAMES = 7717;
	static constexpr float VISIT_SECONDS = 1.4f;

	Node3D *chicks[CHICK_COUNT] = {};
	Node3D *swallows[SWALLOW_COUNT] = {};
	// Left and right wing of each swallow.
	MeshInstance3D *wings[SWALLOW_COUNT][2] = {};
	NodeRef<SkyCycle> sky;
	AudioStreamPlayer3D *chirp_player = nullptr;
	Ref<AudioStreamWAV> chirp_stream;
	ClipJob chirp_job;
	float clock = 0.0f;
	float visit_timer = 4.0f;
	float feed_timer = 0.0f;
	int feeding_swallow = -1;
	int visits = 0;
	int swallows_visible = 0;
	bool rain_hide = false;

	// The chirp, the same on every run.
	static ClipSamples synth_chirp();
	static Ref<AudioStreamWAV> make_chirp_clip();
	// Seconds from one visit's start to the next, 6 to 8.999, after p_visits completed visits.
	static float visit_interval(int p_visits);

	int get_chick_count() const { return CHICK_COUNT; }
	int get_swallows_visible() const { return swallows_visible; }
	int get_visits() const { return visits; }
	bool get_rain_hide() const { return rain_hide; }

	// One frame: the mood from the sky, the visit schedule, the swallows' flight and the chicks.
	void advance(float p_delta);

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
