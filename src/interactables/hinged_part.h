#pragma once

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// The dark wood of the cabin's door and window frames.
const Color CABIN_FRAME_WOOD(0.38f, 0.25f, 0.14f, 1.0f);

// What the cabin's door and shutters share: a pivot "Pivot" that the owner turns by the eased progress
// of a swing between shut (0) and open (1), the swing running toward its target at the owner's rate,
// and a creak each time the part is worked. The owner builds the part under the pivot.
struct HingedPart {
	Node3D *pivot = nullptr;
	// How far open the part is drawn, running toward open_amount.
	float open_progress = 0.0f;
	// Where the part is swinging to; the save system reads it.
	float open_amount = 0.0f;
	AudioStreamPlayer3D *audio = nullptr;
	Ref<AudioStream> open_sound;
	Ref<AudioStream> close_sound;

	// Built once at READY, in this order: the pivot under p_owner at p_position, the part under it and the
	// owner's first pose (both the owner's), then start.
	Node3D *add_pivot(Node3D *p_owner, const Vector3 &p_position);
	// The creaks (p_open_clip is the part's own opening creak) and their player p_audio_name under
	// p_owner; the owner then joins the interactables and processes.
	void start(Node3D *p_owner, const char *p_open_clip, const char *p_audio_name, float p_unit_size, float p_max_distance);

	bool is_open() const { return open_amount > 0.5f; }
	// Turns the part toward the other state and creaks.
	void toggle();
	// A saved state restored at once, without a swing.
	void set_open(bool p_open);
	// One frame of the swing at p_rate of the whole way per second; false while at rest or not built.
	bool swing(float p_delta, float p_rate);
	// The eased progress the owner turns the pivot by.
	float eased_progress() const;
};

// A named toon box under p_parent at p_position: the leaf or board that hangs from a pivot.
MeshInstance3D *add_hinged_panel(Node *p_parent, const char *p_name, const Ref<Shader> &p_shader, const Vector3 &p_size, const Vector3 &p_position, const Color &p_color);

} // namespace godot
