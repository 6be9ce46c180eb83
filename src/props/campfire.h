#pragma once

#include "interactables/interactable.h"
#include "node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

namespace godot {

class AudioStreamPlayer3D;
class CPUParticles3D;
class MeshInstance3D;
class OmniLight3D;
class SkyCycle;

// The camp's fire: flames, embers and crackle that rain damps to steam and hiss, and the marshmallow
// roast the player starts and ends with E.
class Campfire : public Interactable {
	GDCLASS(Campfire, Interactable)

public:
	// A marshmallow is raw below this roast time, golden below BURNT_AFTER, burnt from then on.
	static constexpr float GOLDEN_AFTER = 3.0f;
	static constexpr float BURNT_AFTER = 6.5f;

	OmniLight3D *fire_light = nullptr;
	CPUParticles3D *flame = nullptr;
	CPUParticles3D *embers = nullptr;
	AudioStreamPlayer3D *crackle_player = nullptr;
	AudioStreamPlayer3D *hiss_player = nullptr;
	CPUParticles3D *steam = nullptr;
	Node3D *snow_drifts = nullptr;
	Ref<AudioStreamWAV> crackle_stream;
	Ref<AudioStreamWAV> hiss_stream;
	NodeRef<SkyCycle> sky;
	float time = 0.0f;
	// Flare-up left after a roast begins.
	float flare = 0.0f;
	// The sky's rain amount, eased.
	float rain_mix = 0.0f;
	Node3D *roast_rig = nullptr;
	MeshInstance3D *marshmallow = nullptr;
	MeshInstance3D *stick = nullptr;
	Ref<StandardMaterial3D> marshmallow_material;
	CPUParticles3D *roast_smoke = nullptr;
	AudioStreamPlayer3D *eat_player = nullptr;
	Ref<AudioStreamWAV> eat_stream;
	NodeRef<Node3D> player;
	// 0 idle, 1 roasting.
	int roast_state = 0;
	float roast_time = 0.0f;
	int golden_count = 0;
	int burnt_count = 0;

protected:
	static void _bind_methods();

public:
	int get_roast_state() const;
	float get_roast_time() const;
	int get_roast_stage() const;
	int get_golden_count() const;
	int get_burnt_count() const;
	bool get_roast_visible() const;
};

} // namespace godot
