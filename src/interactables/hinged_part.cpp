/*
 * Swings a hinged part between closed and open: toggle sets the goal in open_amount, and repeated
 * swing calls bring open_progress towards it. The owner needs add_pivot first, as swing does
 * nothing without a pivot, and reads eased_progress for a softened position.
 */
#include "interactables/hinged_part.h"

#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/mesh.h"

#include <godot_cpp/core/memory.hpp>

namespace godot {

Node3D *HingedPart::add_pivot(Node3D *p_owner, const Vector3 &p_position) {
	// The godot:: prefix is required, because the plain name would find this member function
	// instead of the helper.
	pivot = godot::add_pivot(p_owner, "Pivot", p_position);
	return pivot;
}

void HingedPart::start(Node3D *p_owner, const char *p_open_clip, const char *p_audio_name, float p_unit_size, float p_max_distance) {
	open_sound = load_open_creak(p_open_clip);
	close_sound = load_close_creak();
	audio = add_sfx_player(p_owner, p_audio_name, p_unit_size, p_max_distance);
	p_owner->add_to_group("interactables");
	p_owner->set_process(true);
}

void HingedPart::toggle() {
	// Only the goal changes here, so toggling in mid-swing turns the part back from where it is.
	open_amount = is_open() ? 0.0f : 1.0f;
	if (audio) {
		const Ref<AudioStream> creak = open_sound.is_valid() ? open_sound : close_sound;
		if (creak.is_valid()) {
			audio->set_stream(creak);
			audio->play();
		}
	}
}

// Sets position and goal together, so the part jumps there without a swing or a sound.
void HingedPart::set_open(bool p_open) {
	open_progress = p_open ? 1.0f : 0.0f;
	open_amount = open_progress;
}

// Returns whether progress was advanced, so a caller can skip its update for a part at rest.
bool HingedPart::swing(float p_delta, float p_rate) {
	if (open_progress == open_amount || !pivot) {
		return false;
	}
	open_progress = hinge_step(open_progress, open_amount, p_delta * p_rate);
	return true;
}

float HingedPart::eased_progress() const {
	return smoothstep_unit(open_progress);
}

MeshInstance3D *add_hinged_panel(Node *p_parent, const char *p_name, const Ref<Shader> &p_shader, const Vector3 &p_size, const Vector3 &p_position, const Color &p_color) {
	const Ref<BoxMesh> mesh = make_box_mesh(p_size);
	mesh->set_material(make_toon_material(p_shader, p_color, TOON_MESH_RIM));
	// Named before it joins the tree: decorations find it by its path.
	MeshInstance3D *panel = memnew(MeshInstance3D);
	panel->set_name(p_name);
	panel->set_mesh(mesh);
	panel->set_position(p_position);
	p_parent->add_child(panel);
	return panel;
}

} // namespace godot
