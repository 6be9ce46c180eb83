/*
 * Draws a ring of mushrooms as four multimeshes and animates it by rewriting instance transforms.
 * READY settles the node on the ground and builds the layers; each PROCESS then advances the
 * clock, updates the glows and the spore emitter from the sky cycle's time of day, and runs the
 * regrow timer. The picked flags tie the two halves together: interact sets one and collapses that
 * mushroom, and process_frame later clears one and stands it up again. Without a SkyCycle there is
 * no glow and no spores, but regrowth goes on.
 */
#include "props/fairy_ring.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

// A zero scale shrinks the instance to a point, so one mushroom can vanish while the instance
// count and every other index stay as they are.
Transform3D hidden_at(const Vector3 &p_position) {
	return Transform3D(Basis::from_scale(Vector3()), p_position);
}

// The caller keeps the returned multimesh and writes the transforms into it afterwards; the node
// added here only displays it.
Ref<MultiMesh> add_ring_layer(Node *p_ring, const char *p_name, const Ref<Mesh> &p_mesh, int p_count, bool p_shadows) {
	const Ref<MultiMesh> multi = make_transform_multimesh(p_mesh, p_count);
	MultiMeshInstance3D *layer = add_multimesh_node(p_ring, p_name, multi);
	if (!p_shadows) {
		layer->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	}
	return multi;
}

} // namespace

void FairyRing::_bind_methods() {
	bind_interactable_operations<FairyRing>();
	ClassDB::bind_method(D_METHOD("get_mushroom_count"), &FairyRing::get_mushroom_count);
	ClassDB::bind_method(D_METHOD("get_picked_count"), &FairyRing::get_picked_count);
	ClassDB::bind_method(D_METHOD("get_glow_visible"), &FairyRing::get_glow_visible);
	ClassDB::bind_method(D_METHOD("get_spores_on"), &FairyRing::get_spores_on);
}

String FairyRing::get_prompt() const {
	return String::utf8("按 E 采一朵蘑菇");
}

Vector3 FairyRing::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.25f, 0);
}

bool FairyRing::glow_time(float p_time_of_day) {
	return p_time_of_day < 0.24f || p_time_of_day > 0.76f;
}

// The sine is one hump over 0.2 to 0.34 that peaks at 0.8 when the time is 0.27, and the spores
// need more than 0.2 of it. The two range tests are needed because the sine repeats: at 0.5 it
// gives about 0.35, which would pass on its own.
bool FairyRing::spore_time(float p_time_of_day) {
	return p_time_of_day > 0.2f && p_time_of_day < 0.34f && 0.8f * std::sin((p_time_of_day - 0.2f) * 3.14159f / 0.14f) > 0.2f;
}

void FairyRing::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void FairyRing::build() {
	const Ref<Shader> shader = load_toon_shader();
	// Everything below is placed in this node's own frame, so y = 0 in the layout is the height
	// the node settles at.
	snap_to_ground(this, Lookup::FROM_ROOT);

	const Ref<CylinderMesh> stem = make_cylinder_mesh(0.022f, 0.03f, 0.13f, 7, 1);
	stem->set_material(make_toon_material(shader, Color(0.9f, 0.84f, 0.68f), 0.2f));
	const Ref<SphereMesh> cap = make_sphere_mesh(0.115f, 0.23f, 12, 6);
	cap->set_material(make_toon_material(shader, Color(0.64f, 0.26f, 0.22f), 0.3f));
	const Ref<SphereMesh> glow = make_sphere_mesh(0.15f, 0.3f, 10, 5);
	Ref<StandardMaterial3D> glow_material = make_fade_material(Color(1.0f, 0.72f, 0.42f, 0.35f));
	glow_material->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	glow->set_material(glow_material);
	const Ref<SphereMesh> spot = make_sphere_mesh(0.018f, 0.036f, 6, 3);
	spot->set_material(make_toon_material(shader, Color(0.95f, 0.92f, 0.84f), 0.2f));

	stems = add_ring_layer(this, "Stems", stem, MUSHROOM_COUNT, true);
	caps = add_ring_layer(this, "Caps", cap, MUSHROOM_COUNT, true);
	spots = add_ring_layer(this, "Spots", spot, MUSHROOM_COUNT * SPOTS_PER_CAP, true);
	glows = add_ring_layer(this, "Glows", glow, MUSHROOM_COUNT, false);

	// 0.7854 is an eighth of a turn, so eight mushrooms close the circle, while the radius wavers
	// between 1.13 and 1.37. For i = 2 the radius is about 1.131 and the angle a quarter turn,
	// which gives roughly (0, 0, 1.131).
	for (int i = 0; i < MUSHROOM_COUNT; i++) {
		const float fi = static_cast<float>(i);
		const float r = 1.25f + 0.12f * std::sin(2.3f * fi);
		mushroom_pos[i] = Vector3(r * std::cos(0.7854f * fi), 0, r * std::sin(0.7854f * fi));
		// The two widths vary separately between 0.65 and 1.05, so the caps come out slightly
		// oval. Position and both scales must be stored before the two calls below, which read
		// them back.
		x_scale[i] = 0.85f + 0.2f * std::sin(fi);
		z_scale[i] = 0.85f + 0.2f * std::sin(1.7f * fi);
		place_standing(i);
		hide_glow(i);
	}

	const Ref<SphereMesh> mote = make_sphere_mesh(0.01f, 0.02f, 4, 2);
	mote->set_material(make_fade_material(Color(0.95f, 0.9f, 0.72f, 0.55f)));
	spore_emitter = add_particles(this, "Spores", mote, 26, 7.0, Vector3(0, 0.16f, 0), false);
	spore_emitter->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	// Extents are half sizes: the spores start in a box 2.6 wide and 0.2 high, about as wide as
	// the ring.
	spore_emitter->set_emission_box_extents(Vector3(1.3f, 0.1f, 1.3f));
	spore_emitter->set_direction(Vector3(0, 1, 0));
	spore_emitter->set_spread(55.0f);
	spore_emitter->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.02f);
	spore_emitter->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.09f);
	// This replaces the default downward pull with a faint lift and sideways drift, so the motes
	// float instead of falling.
	spore_emitter->set_gravity(Vector3(0.02f, 0.015f, 0.01f));
	spore_emitter->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
}

// Only the width is scaled. Height stays at 1, so the vertical offsets of stem, cap and spots hold
// for every mushroom.
Transform3D FairyRing::base_of(int p_index) const {
	return Transform3D(Basis::from_scale(Vector3(x_scale[p_index], 1, z_scale[p_index])), mushroom_pos[p_index]);
}

// Offsets are centres: the stem is 0.13 tall, so 0.065 puts its foot at y = 0. The flattened cap
// reaches from about 0.08 to 0.21 and so covers the stem's top. The glow is left alone; callers
// deal with it.
void FairyRing::place_standing(int p_index) {
	if (stems.is_null()) {
		return;
	}
	const Transform3D base = base_of(p_index);
	stems->set_instance_transform(p_index, base * Transform3D(Basis(), Vector3(0, 0.065f, 0)));
	caps->set_instance_transform(p_index, base * Transform3D(Basis::from_scale(Vector3(1, 0.55f, 1)), Vector3(0, 0.145f, 0)));
	for (int k = 0; k < SPOTS_PER_CAP; k++) {
		// Spots sit about a third of a turn apart, and adding the index turns the pattern from one
		// mushroom to the next. Mushroom 2 owns spot instances 6, 7 and 8; place_picked must use
		// the same numbering.
		const float a = 2.1f * static_cast<float>(k) + static_cast<float>(p_index);
		spots->set_instance_transform(SPOTS_PER_CAP * p_index + k, base * Transform3D(Basis(), Vector3(0.06f * std::cos(a), 0.165f, 0.06f * std::sin(a))));
	}
}

void FairyRing::place_picked(int p_index) {
	if (stems.is_null()) {
		return;
	}
	const Transform3D hidden = hidden_at(mushroom_pos[p_index]);
	stems->set_instance_transform(p_index, hidden);
	caps->set_instance_transform(p_index, hidden);
	for (int k = 0; k < SPOTS_PER_CAP; k++) {
		spots->set_instance_transform(SPOTS_PER_CAP * p_index + k, hidden);
	}
}

void FairyRing::hide_glow(int p_index) {
	if (glows.is_valid()) {
		glows->set_instance_transform(p_index, hidden_at(mushroom_pos[p_index]));
	}
}

void FairyRing::show_glow(int p_index) {
	if (glows.is_null()) {
		return;
	}
	// The pulse runs between 0.5 and 1 about every 3.9 seconds, and the index shifts its phase so
	// that the mushrooms don't brighten in step.
	const float s = 0.75f + 0.25f * std::sin(1.6f * clock + 1.1f * static_cast<float>(p_index));
	glows->set_instance_transform(p_index, base_of(p_index) * Transform3D(Basis::from_scale(Vector3(s, 0.6f * s, s)), Vector3(0, 0.17f, 0)));
}

void FairyRing::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	for (int i = 0; i < MUSHROOM_COUNT; i++) {
		if (!picked[i]) {
			picked[i] = true;
			place_picked(i);
			hide_glow(i);
			// Counts successful picks over the node's life. Regrowth doesn't lower it, so it can
			// exceed the size of the ring, and a press with nothing standing leaves it unchanged.
			picked_total++;
			break;
		}
	}
	flash_hint(this, String::utf8("采了一朵小蘑菇 · 过一会儿还会冒出来"), 2.8f, Lookup::FROM_ROOT);
}

void FairyRing::process_frame(float p_delta) {
	clock += p_delta;
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	bool spores = false;
	// Recounted from zero each frame, so by day or without a sky it reads 0.
	glowing = 0;
	if (cycle && glow_time(cycle->time_of_day)) {
		for (int i = 0; i < MUSHROOM_COUNT; i++) {
			if (picked[i]) {
				hide_glow(i);
			} else {
				show_glow(i);
				glowing++;
			}
		}
	} else {
		for (int i = 0; i < MUSHROOM_COUNT; i++) {
			hide_glow(i);
		}
	}
	if (cycle) {
		spores = spore_time(cycle->time_of_day);
	}

	spores_on = spores;
	if (spore_emitter && spore_emitter->is_emitting() != spores_on) {
		spore_emitter->set_emitting(spores_on);
	}

	// The timer runs on whether or not anything is picked, so a mushroom picked 20 seconds into a
	// tick can be back after about 5.
	regrow_timer += p_delta;
	if (regrow_timer > REGROW_SECONDS) {
		// Resetting to zero drops any overshoot, so even a very long frame regrows one mushroom at
		// most.
		regrow_timer = 0.0f;
		for (int i = 0; i < MUSHROOM_COUNT; i++) {
			if (picked[i]) {
				picked[i] = false;
				place_standing(i);
				// The glow pass has already run this frame, so at night the regrown mushroom
				// lights up on the next one.
				hide_glow(i);
				break;
			}
		}
	}
}

} // namespace godot
