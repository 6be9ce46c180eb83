/*
 * Hangs icicles on a sibling Homestead node and makes them grow, shrink and drip with the weather.
 * Setup finds the sky, builds the hidden icicles and a drip emitter, then makes the drop sound.
 * From then on each frame turns snow into a shared growth value that sets the length of every
 * icicle, and a thaw test decides on drips and drop sounds. Layout and later sound variation draw
 * from the same random generator, so the order of draws affects both.
 */
#include "props/icicle_field.h"

#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

// No growth at snow 0.04 or less, half at 0.315, and full from 0.59 upwards.
float IcicleField::grow_target(float p_snow) {
	return Math::clamp((p_snow - 0.04f) / 0.55f, 0.0f, 1.0f);
}

// A thaw needs some snow left but not deep snow, and no heavy rain. All the limits are excluded.
bool IcicleField::is_thaw(float p_snow, float p_rain) {
	return p_snow > 0.03f && p_snow < 0.4f && p_rain < 0.45f;
}

Ref<AudioStreamWAV> IcicleField::make_drop_clip() {
	return make_synth_clip(DROP_FRAMES, [](int64_t p_i) {
		const float t = clip_time(p_i);
		const float frequency = 500.0f + 1450.0f * std::exp(-18.0f * t);
		// Rises over 2 ms to avoid a click, then dies away quickly, while the frequency term drops
		// from 1950 towards 500.
		const float value = std::min(1.0f, t / 0.002f) * std::exp(-22.0f * t) * std::sin(frequency * 6.2831853f * t) * 0.6f;
		return sample_scaled_clamp(value, 12000.0f);
	});
}

// The position is in the Homestead's space. Length and phase are only stored here; advance applies
// them by scaling the holder, whose origin is the icicle's root, so it lengthens downwards from
// the eave.
void IcicleField::_add_icicle(Node3D *p_homestead, const Ref<Mesh> &p_mesh, const Vector3 &p_position, float p_length, float p_phase) {
	Node3D *holder = memnew(Node3D);
	holder->set_name(String("Icicle") + String::num_int64(static_cast<int64_t>(icicles.size())));
	p_homestead->add_child(holder);
	holder->set_position(p_position);
	// Point down: the wide end at the holder, the tip 1 m below it at scale 1.
	MeshInstance3D *spike = memnew(MeshInstance3D);
	spike->set_mesh(p_mesh);
	spike->set_position(Vector3(0, -0.5f, 0));
	spike->set_rotation(Vector3(Math_PI, 0, 0));
	holder->add_child(spike);
	holder->set_visible(false);
	icicles.push_back({ holder, p_length, p_phase });
}

void IcicleField::_build_icicles() {
	Node3D *homestead = find_neighbour<Node3D>(this, "Homestead", Lookup::SIBLING);
	// Without a Homestead there are no icicles or drips, and advance copes with the empty list and
	// null emitter.
	if (!homestead) {
		return;
	}
	material = make_toon_material(load_toon_shader(), Color(0.8f, 0.9f, 0.98f, 1.0f), 0.7f);
	const Ref<CylinderMesh> mesh = make_cylinder_mesh(0.0f, 0.035f, 1.0f, 6, 1);
	// One mesh and material serve all the icicles; they differ only through their holders.
	mesh->set_material(material);

	for (int i = 0; i < FRONT_COUNT; i++) {
		// Two draws per front icicle and one per side icicle. Adding or removing a draw shifts all
		// later ones. A draw of 50 for both gives a length of 0.395 and moves the icicle 0.04
		// along z.
		const uint32_t r1 = rand_mod(rng, 100);
		const uint32_t r2 = rand_mod(rng, 100);
		const float fi = static_cast<float>(i);
		_add_icicle(homestead, mesh, Vector3(-1.85f + 0.37f * fi, 2.84f, 5.3f + 0.0008f * static_cast<float>(r2)), 0.22f + 0.0035f * static_cast<float>(r1), 0.7f * fi);
	}
	for (int i = 0; i < SIDE_COUNT; i++) {
		const uint32_t r = rand_mod(rng, 100);
		const float fi = static_cast<float>(i);
		_add_icicle(homestead, mesh, Vector3(-3.98f, 3.62f, -2.4f + 1.4f * fi), 0.25f + 0.003f * static_cast<float>(r), fi + 3.0f);
	}

	const Ref<SphereMesh> bead = make_sphere_mesh(0.022f, 0.055f, 6, 4);
	bead->set_material(make_fade_material(Color(0.78f, 0.9f, 1.0f, 0.75f)));
	drip = memnew(CPUParticles3D);
	drip->set_name("MeltDrip");
	drip->set_amount(16);
	drip->set_lifetime(1.1);
	drip->set_mesh(bead);
	drip->set_direction(Vector3(0, -1, 0));
	drip->set_spread(8.0f);
	drip->set_gravity(Vector3(0, -3.2f, 0));
	drip->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.0f);
	drip->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.2f);
	drip->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	// Half sizes, so drops start anywhere along a strip 3.6 wide at the front row.
	drip->set_emission_box_extents(Vector3(1.8f, 0.05f, 0.05f));
	drip->set_position(Vector3(0, 2.8f, 5.3f));
	drip->set_emitting(false);
	homestead->add_child(drip);
}

void IcicleField::advance(float p_dt) {
	time += p_dt;
	const SkyCycle *weather = sky.get();
	const float s = weather ? weather->snow_amount : 0.0f;
	const float w = weather ? weather->rain_amount : 0.0f;

	const float target = weather ? grow_target(s) : 0.0f;
	// Growth uses the slower rate and melting the faster one. With no sky the target is 0, so the
	// icicles shrink away.
	grow = ease_toward(grow, target, grow < target ? 0.1f : 0.22f, p_dt);
	const bool thaw = weather && is_thaw(s, w);

	for (const Icicle &icicle : icicles) {
		if (!icicle.holder) {
			continue;
		}
		// The sine adds a slow change of up to 5 percent: length 0.4 at half growth varies between
		// 0.19 and 0.21.
		const float scale = icicle.length * grow * (1.0f + 0.05f * std::sin(0.7f * time + icicle.phase));
		icicle.holder->set_visible(grow > 0.02f);
		icicle.holder->set_scale(Vector3(1, scale, 1));
	}

	if (drip) {
		// Drips also need icicles of some size, so a thaw over a bare eave stays dry.
		const bool emitting = thaw && grow > 0.08f;
		if (drip->is_emitting() != emitting) {
			drip->set_emitting(emitting);
		}
	}
	// Outside a thaw the drop timer stands still and keeps its remaining wait.
	if (!thaw) {
		return;
	}
	drop_timer -= p_dt;
	if (drop_timer > 0.0f) {
		return;
	}
	// Drawn before the player check, so the random sequence is the same with or without a player.
	const uint32_t pitch = rand_mod(rng, 100);
	if (drop_player) {
		drop_player->set_global_position(get_global_position() + Vector3(0, 2.6f, 0));
		drop_player->set_pitch_scale(0.9f + 0.003f * static_cast<float>(pitch));
		drop_player->set_volume_db(-20.0f);
		drop_player->play();
	}
	// The next wait is at least 3.5 s; a draw of 200 makes it 5.5 s.
	drop_timer = 3.5f + 0.01f * static_cast<float>(rand_mod(rng, 500));
}

int IcicleField::get_icicle_count() const {
	return static_cast<int>(icicles.size());
}

// Counts the holders' own flags, which advance sets, so a hidden Homestead does not lower the
// result.
int IcicleField::get_visible_count() const {
	int shown = 0;
	for (const Icicle &icicle : icicles) {
		shown += icicle.holder && icicle.holder->is_visible() ? 1 : 0;
	}
	return shown;
}

bool IcicleField::get_drip_emitting() const {
	return drip && drip->is_emitting();
}

bool IcicleField::get_drop_ready() const {
	return drop_stream.is_valid();
}

void IcicleField::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_icicle_count"), &IcicleField::get_icicle_count);
	ClassDB::bind_method(D_METHOD("get_visible_count"), &IcicleField::get_visible_count);
	ClassDB::bind_method(D_METHOD("get_drip_emitting"), &IcicleField::get_drip_emitting);
	ClassDB::bind_method(D_METHOD("get_drop_ready"), &IcicleField::get_drop_ready);
	ClassDB::bind_method(D_METHOD("get_grow"), &IcicleField::get_grow);
}

void IcicleField::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			sky.set(find_neighbour<SkyCycle>(this, "SkyCycle", Lookup::SIBLING));
			_build_icicles();
			// Made before the player, which is given the finished stream.
			drop_stream = make_drop_clip();
			drop_player = add_voice(this, "MeltDrop", drop_stream, -20.0f, 20.0f);
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			advance(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

} // namespace godot
