#pragma once

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/node_path.hpp>

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <cstdint>
#include <random>

namespace godot {

class Node3D;
class SkyCycle;
class TerrainBuilder;

// The world's sound bed between the player's own sounds: six looping layers whose levels follow the hour,
// the weather, the cabin roof and where the player stands; a melody; and four animal calls on random
// timers. Every layer plays its sound file when there is one and a sound synthesised at READY otherwise.
class Ambience : public Node {
	GDCLASS(Ambience, Node)

public:
	// The loop layers, in the order their levels are applied.
	enum Layer {
		LAYER_WIND,
		LAYER_WIND_SNOW,
		LAYER_RAIN,
		LAYER_BIRDS,
		LAYER_WATER_LAP,
		LAYER_FIREPLACE,
		LAYER_COUNT,
	};

	// Synthesised clips: 16-bit mono at 22050 Hz. The loops come out the same on every run.
	static constexpr int WIND_FRAMES = 110250;
	static constexpr int RAIN_FRAMES = 88200;
	static constexpr int WATER_LAP_FRAMES = 121275;
	static constexpr int CRICKET_FRAMES = 6615;
	static constexpr int OWL_FRAMES = 24255;
	static constexpr int LOON_FRAMES = 44100;
	static constexpr int GULL_FRAMES = 29767;

	NodePath sky_cycle_path = NodePath("../SkyCycle");
	float master = 1.0f;

	// Found lazily, looked up again once freed.
	NodeRef<SkyCycle> sky;
	NodeRef<TerrainBuilder> terrain;
	NodeRef<Node3D> player;

	AudioStreamPlayer *wind_player = nullptr;
	AudioStreamPlayer *windsnow_player = nullptr;
	AudioStreamPlayer *rain_player = nullptr;
	AudioStreamPlayer *cricket_player = nullptr;
	AudioStreamPlayer *loon_player = nullptr;
	AudioStreamPlayer *owl_player = nullptr;
	AudioStreamPlayer *gull_player = nullptr;
	AudioStreamPlayer *birds_player = nullptr;
	AudioStreamPlayer *lap_player = nullptr;
	AudioStreamPlayer *fire_player = nullptr;
	AudioStreamPlayer *bgm_player = nullptr;

	Ref<AudioStream> wind_stream;
	Ref<AudioStream> windsnow_stream;
	Ref<AudioStream> rain_stream;
	Ref<AudioStream> cricket_stream;
	Ref<AudioStream> loon_stream;
	Ref<AudioStream> owl_stream;
	Ref<AudioStream> gull_stream;
	Ref<AudioStream> birds_stream;
	Ref<AudioStream> lap_stream;
	Ref<AudioStream> fire_stream;
	Ref<AudioStream> bgm_stream;

	// Smoothed linear levels of the loop layers.
	float wind_level = 0.0f;
	float windsnow_level = 0.0f;
	float rain_level = 0.0f;
	float birds_level = 0.0f;
	float lap_level = 0.0f;
	float fire_level = 0.0f;
	// The sky's precipitation, snow and rain, smoothed per frame.
	float wet_smooth = 0.0f;
	float snow_smooth = 0.0f;
	float rain_smooth = 0.0f;
	// Per layer, in Layer order: whether its stream is paused. A 5 dB gap between pausing below −55 dB and
	// resuming above −50 dB keeps a hovering layer from flapping.
	bool layer_paused[LAYER_COUNT] = { true, true, true, true, true, true };

	float cricket_timer = 3.0f;
	float loon_timer = 12.0f;
	float owl_timer = 8.0f;
	float gull_timer = 16.0f;
	// Call timing and pitches, and the dither of the synthesised calls (drawn first, at READY).
	std::mt19937 rng{ 2026 };

	// The three calls as READY makes them from rng, and rng after them.
	struct CallClips {
		ClipSamples loon;
		ClipSamples owl;
		ClipSamples gull;
		std::mt19937 rng;
	};
	// The synthesised sounds READY needs, begun as the node enters the tree (the loops only when their
	// files are not there).
	ClipJob wind_job;
	ClipJob windsnow_job;
	ClipJob rain_job;
	ClipJob cricket_job;
	ClipJob lap_job;
	BackgroundJob<CallClips> calls_job;

private:
	AudioStreamPlayer *_add_player(const char *p_name, const Ref<AudioStream> &p_stream, float p_volume_db);
	void _apply_layer(int p_layer, AudioStreamPlayer *p_player, float p_level);
	// Plays a call when its player exists and is not already playing; the pitch takes one draw then.
	void _play_call(AudioStreamPlayer *p_player, float p_pitch_base, float p_pitch_step, float p_volume_db);
	void _mix_calls(float p_delta, float p_night, float p_master, Node3D *p_listener);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Starts the synthesised sounds build will need, as the node enters the tree.
	void start_clips();
	// Built once at READY: the streams in a fixed order (the calls draw from rng), then the players.
	void build();
	// One frame of the mix.
	void mix(float p_delta);

	// The synthesised sounds (looping ones with forward loop points over the whole clip): their samples,
	// and their streams.
	static ClipSamples synth_wind(bool p_snowy);
	static ClipSamples synth_rain();
	static ClipSamples synth_water_lap();
	static ClipSamples synth_cricket();
	static ClipSamples synth_owl(std::mt19937 &r_rng);
	static ClipSamples synth_loon(std::mt19937 &r_rng);
	static ClipSamples synth_gull(std::mt19937 &r_rng);
	static CallClips synth_calls(std::mt19937 p_rng);
	static Ref<AudioStreamWAV> make_wind(bool p_snowy);
	static Ref<AudioStreamWAV> make_rain();
	static Ref<AudioStreamWAV> make_water_lap();
	static Ref<AudioStreamWAV> make_cricket();
	Ref<AudioStreamWAV> make_owl();
	Ref<AudioStreamWAV> make_loon();
	Ref<AudioStreamWAV> make_gull();

	void set_sky_cycle_path(const NodePath &p_path);
	NodePath get_sky_cycle_path() const { return sky_cycle_path; }
	void set_master(float p_value) { master = p_value; }
	float get_master() const { return master; }
};

} // namespace godot
