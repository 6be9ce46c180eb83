#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class AudioStreamPlayer3D;
class MeshInstance3D;
class SkyCycle;

// An old bicycle parked on its kickstand, a basket of wild flowers at the front. E rings its bell, which
// chimes and shakes for a moment; in snow, caps settle on the saddle and in the basket.
class Bicycle : public Interactable {
	GDCLASS(Bicycle, Interactable)

public:
	static constexpr float RING_SECONDS = 1.1f;
	static constexpr float HINT_SECONDS = 2.6f;
	static constexpr float SNOW_CAPS_ABOVE = 0.35f;
	static constexpr int BELL_SAMPLES = 15435;

	Node3D *bell = nullptr;
	MeshInstance3D *saddle_snow = nullptr;
	MeshInstance3D *basket_snow = nullptr;
	AudioStreamPlayer3D *bell_player = nullptr;
	Ref<AudioStreamWAV> bell_stream;
	ClipJob bell_job;
	NodeRef<SkyCycle> sky;
	// Time left of the bell's shake.
	float ring_timer = 0.0f;
	float time = 0.0f;
	int rings = 0;

private:
	void _build();
	void _build_wheels(const Ref<Shader> &p_toon);
	void _build_frame(const Ref<Shader> &p_toon);
	void _build_basket(const Ref<Shader> &p_toon);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	bool requires_line_of_sight() const override;
	void interact(const Vector3 &p_player_pos) override;

	int get_rings() const;
	bool is_ringing() const;

	// One frame of the bicycle.
	void advance(float p_dt);
	// The bell's three partials under a quick swell and a ringing decay.
	static ClipSamples synth_bell();
	static Ref<AudioStreamWAV> make_bell_clip();
};

} // namespace godot
