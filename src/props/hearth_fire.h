#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// The fire in the cabin's hearth with a kettle over it: flickering flame, sparks, warm light, steam and
// a looping crackle. E adds a log and the fire flares up for a moment.
class HearthFire : public Interactable {
	GDCLASS(HearthFire, Interactable)

public:
	static constexpr int CRACKLE_FRAMES = 48510;
	static constexpr uint32_t CRACKLE_SEED = 55221u;
	static constexpr float FLARE_TIME = 1.3f;
	static constexpr float BASE_ENERGY = 0.38f;

	OmniLight3D *light = nullptr;
	CPUParticles3D *flame = nullptr;
	CPUParticles3D *sparks = nullptr;
	CPUParticles3D *steam = nullptr;
	AudioStreamPlayer3D *crackle = nullptr;
	Ref<AudioStreamWAV> crackle_stream;
	ClipJob crackle_job;
	float time = 0.0f;
	float boost = 0.0f;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.6f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	float get_light_energy() const { return light ? light->get_param(Light3D::PARAM_ENERGY) : 0.0f; }
	float get_boost() const { return boost; }
	bool get_flame_emitting() const { return flame && flame->is_emitting(); }
	bool get_steam_emitting() const { return steam && steam->is_emitting(); }

	static ClipSamples synth_crackle();
	static Ref<AudioStreamWAV> make_crackle();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void step(float p_delta);
};

} // namespace godot
