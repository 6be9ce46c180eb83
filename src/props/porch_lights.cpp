/*
 * Strings a sagging wire of bulbs between four anchors and lights it at night while its switch is
 * on. Wire and bulb positions come from two helpers that share one sag curve, so the bulbs follow
 * the wire. interact flips the switch, enabled; process_frame works out lit from it and the sky's
 * time, then drives the bulb material, the two lamps and the bulb poses.
 */
#include "props/porch_lights.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <cmath>

namespace godot {

namespace {

// The three spans between the four anchors: start and length.
constexpr float SPAN_START[3] = { -2.35f, -0.78f, 0.78f };
constexpr float SPAN_LENGTH[3] = { 1.57f, 1.56f, 1.57f };
// Each end equals start plus length and is also the next start, so the three tables change
// together.
constexpr float SPAN_END[3] = { -0.78f, 0.78f, 2.35f };
constexpr float SAG = 0.56f;
constexpr float BULB_DROP = 0.085f;
constexpr float DARK_EMISSION = 0.06f;
constexpr float LIT_EMISSION = 2.4f;

float sag(float p_w) {
	// Zero at both ends and deepest at w = 0.5, where it is a quarter of SAG: -0.14.
	return -SAG * p_w * (1.0f - p_w);
}

} // namespace

void PorchLights::_bind_methods() {
	bind_interactable_operations<PorchLights>();
	ClassDB::bind_method(D_METHOD("is_lit"), &PorchLights::is_lit);
	ClassDB::bind_method(D_METHOD("is_enabled"), &PorchLights::is_enabled);
	ClassDB::bind_method(D_METHOD("get_bulb_count"), &PorchLights::get_bulb_count);
}

String PorchLights::get_prompt() const {
	// Follows the switch, not the glow, so by day it can offer to turn off a string that is dark.
	// The text needs String::utf8, since a plain char pointer is read as Latin-1.
	return String::utf8(enabled ? "按 E 关掉小灯串" : "按 E 点亮小灯串");
}

Vector3 PorchLights::get_interact_pos() const {
	return get_global_position() - Vector3(0, 1.0f, 0);
}

Vector3 PorchLights::wire_point(int p_index) {
	// Eight steps make a span: index 12 is span 1 at w = 0.5, the point (0, -0.14). The last index
	// is put in the third span by hand, because plain division starts a new span at each multiple
	// of 8.
	const int span = p_index >= WIRE_POINTS - 1 ? 2 : p_index / 8;
	const float w = static_cast<float>(p_index - 8 * span) / 8.0f;
	return Vector3(SPAN_START[span] + w * SPAN_LENGTH[span], sag(w), 0);
}

Vector3 PorchLights::bulb_rest_position(int p_index) {
	const float x = 0.3f * static_cast<float>(p_index) - 2.25f;
	for (int span = 0; span < 3; span++) {
		// Earlier spans are already ruled out, so the left limit can be the whole string's. Bulb 7
		// has x = -0.15, which is span 1 at w = 0.404, and hangs at y = -0.135 - 0.085 = -0.22.
		if (x >= -2.35f && x <= SPAN_END[span]) {
			const float w = (x - SPAN_START[span]) / SPAN_LENGTH[span];
			return Vector3(x, sag(w) - BULB_DROP, 0);
		}
	}
	return Vector3(x, -0.1f, 0);
}

void PorchLights::_notification(int p_what) {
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

void PorchLights::build() {
	Ref<MultiMesh> wire_multimesh;
	wire_multimesh.instantiate();
	wire_multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	wire_multimesh->set_mesh(make_cylinder_mesh(0.006f, 0.006f, 1.0f, 4, 1));
	wire_multimesh->set_instance_count(WIRE_POINTS - 1);
	for (int k = 0; k < WIRE_POINTS - 1; k++) {
		const Vector3 from = wire_point(k);
		const Vector3 to = wire_point(k + 1);
		// The cylinder is 1 long along y; scaling in local axes stretches it to the segment's
		// length and leaves its radius alone.
		const Basis basis = segment_basis(from, to).scaled_local(Vector3(1, (to - from).length(), 1));
		wire_multimesh->set_instance_transform(k, Transform3D(basis, (from + to) * 0.5f));
	}
	MultiMeshInstance3D *wire = memnew(MultiMeshInstance3D);
	wire->set_name("Wire");
	wire->set_multimesh(wire_multimesh);
	wire->set_material_override(make_toon_material(load_toon_shader(), Color(0.18f, 0.17f, 0.15f, 1.0f), 0.1f));
	wire->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	add_child(wire);

	bulb_material.instantiate();
	bulb_material->set_albedo(Color(1.0f, 0.8f, 0.46f, 1.0f));
	bulb_material->set_roughness(0.2f);
	bulb_material->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	bulb_material->set_emission(Color(1.0f, 0.72f, 0.36f, 1.0f));
	bulb_material->set_emission_energy_multiplier(DARK_EMISSION);
	const Ref<SphereMesh> bulb = make_sphere_mesh(0.032f, 0.052f, 8, 4);
	// The bulbs share one material, so process_frame brightens them with a single call.
	bulb->set_material(bulb_material);

	bulb_multimesh.instantiate();
	bulb_multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	bulb_multimesh->set_mesh(bulb);
	bulb_multimesh->set_instance_count(BULB_COUNT);
	for (int i = 0; i < BULB_COUNT; i++) {
		// Kept so that each frame's swing is added to a fixed point and can't drift.
		bulb_rest[i] = bulb_rest_position(i);
		bulb_multimesh->set_instance_transform(i, Transform3D(Basis(), bulb_rest[i]));
	}
	bulbs = memnew(MultiMeshInstance3D);
	bulbs->set_name("Bulbs");
	bulbs->set_multimesh(bulb_multimesh);
	bulbs->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	add_child(bulbs);

	const float sides[2] = { -1.4f, 1.4f };
	for (int k = 0; k < 2; k++) {
		OmniLight3D *light = memnew(OmniLight3D);
		light->set_position(Vector3(sides[k], -0.45f, 0.22f));
		light->set_color(Color(1.0f, 0.76f, 0.44f, 1.0f));
		light->set_param(Light3D::PARAM_ENERGY, 0.3f);
		light->set_param(Light3D::PARAM_RANGE, 2.4f);
		light->set_shadow(false);
		light->set_visible(false);
		add_child(light);
		lights[k] = light;
	}
}

void PorchLights::process_frame(float p_delta) {
	anim_time += p_delta;
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// Exactly 0.26 and 0.74 count as unlit, and without a sky the string stays dark.
	lit = enabled && cycle && (cycle->time_of_day < 0.26f || cycle->time_of_day > 0.74f);
	if (bulb_material.is_valid()) {
		bulb_material->set_emission_energy_multiplier(lit ? LIT_EMISSION : DARK_EMISSION);
	}
	for (int k = 0; k < 2; k++) {
		if (lights[k]) {
			lights[k]->set_visible(lit);
			lights[k]->set_param(Light3D::PARAM_ENERGY, 0.2f + 0.03f * std::sin(2.1f * anim_time + static_cast<float>(k)));
		}
	}
	if (bulbs) {
		bulbs->set_visible(true);
	}
	if (bulb_multimesh.is_null()) {
		return;
	}
	for (int i = 0; i < BULB_COUNT; i++) {
		const float fi = static_cast<float>(i);
		// Lit bulbs pulse between 0.82 and 1.02 of their size, each 1.7 radians out of step with
		// the next; dark ones keep full size but go on swinging.
		const float s = lit ? 0.92f + 0.1f * std::sin(3.1f * anim_time + 1.7f * fi) : 1.0f;
		const Vector3 at = bulb_rest[i] + Vector3(0.012f * std::sin(1.1f * anim_time + 0.4f * fi), 0, 0);
		bulb_multimesh->set_instance_transform(i, Transform3D(Basis::from_scale(Vector3(s, s, s)), at));
	}
}

void PorchLights::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// lit catches up in the next process_frame; the hint below already reads the new value.
	enabled = !enabled;
	const char *text = enabled ? "门廊的小灯串亮了 · 一串暖黄" : "小灯串歇下了 · 只剩瓦檐的风";
	flash_hint(this, String::utf8(text), 2.6f, Lookup::FROM_ROOT);
}

} // namespace godot
