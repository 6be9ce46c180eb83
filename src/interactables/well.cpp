/*
 * Builds the well from toon meshes, synthesises its winch sound and moves the bucket between two
 * end positions. A press sets bucket_target, and _process then runs bucket_pos toward it and poses
 * rope, bucket and crank from the eased value. A new press is accepted only once the two are
 * equal. Raising emits the signal and plays the sound; lowering does neither.
 */
#include "interactables/well.h"

#include "kit/clips.h"
#include "kit/collision.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

constexpr float WELL_PI_F = static_cast<float>(Math_PI);

const Color WELL_WOOD(0.52f, 0.34f, 0.20f, 1.0f);
const Color WELL_DARK_WOOD(0.34f, 0.22f, 0.13f, 1.0f);
const Color WELL_ROPE(0.72f, 0.64f, 0.48f, 1.0f);

// The cylinder counterpart of add_toon_box: 10 radial segments, one ring.
MeshInstance3D *add_toon_cylinder(Node *p_parent, const Color &p_color, const Ref<Shader> &p_shader, const Vector3 &p_position, const Vector3 &p_rotation, float p_radius, float p_height) {
	Ref<CylinderMesh> mesh;
	mesh.instantiate();
	mesh->set_top_radius(p_radius);
	mesh->set_bottom_radius(p_radius);
	mesh->set_height(p_height);
	mesh->set_radial_segments(10);
	mesh->set_rings(1);
	mesh->set_material(make_toon_material(p_shader, p_color, TOON_MESH_RIM));
	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_mesh(mesh);
	instance->set_transform(Transform3D(Basis::from_euler(p_rotation), p_position));
	p_parent->add_child(instance);
	return instance;
}

// floor rounds down for negative values too, so the result is never negative: -0.25 gives 0.75.
float fract(float p_value) {
	return p_value - std::floor(p_value);
}

} // namespace

void Well::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_prompt"), &Well::get_prompt);
	ClassDB::bind_method(D_METHOD("get_interact_pos"), &Well::get_interact_pos);
	ClassDB::bind_method(D_METHOD("interact", "player_pos"), &Well::interact);
	ClassDB::bind_method(D_METHOD("is_up"), &Well::is_up);
	ADD_SIGNAL(MethodInfo("water_drawn"));
}

void Well::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
			add_to_group("interactables");
			set_process(true);
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (in_editor()) {
				return;
			}
			// The player lets go of the clip before the well drops its own reference, so neither
			// of them keeps it alive.
			if (audio) {
				audio->stop();
				audio->set_stream(Ref<AudioStream>());
			}
			winch_stream.unref();
		} break;
		default:
			break;
	}
}

// Computes the clip sample by sample: three falling creaks, then a splash of noise over a low
// tone. Nothing is random, so each call gives the same samples.
Ref<AudioStream> Well::make_winch_stream() {
	struct Creak {
		float start;
		float pitch;
	};
	const Creak creaks[3] = { { 0.02f, 330.0f }, { 0.32f, 285.0f }, { 0.60f, 245.0f } };
	const float tau = static_cast<float>(Math_TAU);
	PackedByteArray data = make_clip_data(WINCH_FRAMES);
	for (int i = 0; i < WINCH_FRAMES; i++) {
		const float t = static_cast<float>(i) / static_cast<float>(CLIP_MIX_RATE);
		float v = 0.0f;
		for (const Creak &creak : creaks) {
			const float x = t - creak.start;
			// Each creak lasts 0.26 s. The third runs from 0.60 to 0.86 s and so overlaps the
			// splash that starts at 0.82 s, which is why the layers are summed into v.
			if (x >= 0.0f && x <= 0.26f) {
				// The phase is the integral of a falling pitch, pitch - 430 * x: the first creak
				// slides from 330 Hz to about 218 Hz at its end.
				const float phase = tau * (creak.pitch * x - 215.0f * x * x);
				// The volume climbs from zero to full in about 0.011 s, which avoids a click at
				// the start, then decays exponentially; the second and third harmonics roughen the
				// tone.
				v += 0.3f * std::min(1.0f, 90.0f * x) * std::exp(-7.5f * x) * (std::sin(phase) + 0.42f * std::sin(2.0f * phase) + 0.22f * std::sin(3.0f * phase));
			}
		}
		if (t >= 0.82f) {
			const float u = t - 0.82f;
			// A hash of the sample index gives a repeatable noise value from 0 to 1, which the
			// next line spreads over -1 to 1.
			const float n = fract(43758.547f * std::sin(12.9898f * static_cast<float>(i)));
			v += 0.4f * (2.0f * n - 1.0f) * std::min(1.0f, 26.0f * u) * std::exp(-10.0f * u);
			// 816.8141 is 2 pi times 130, a 130 Hz tone under the noise.
			v += 0.26f * std::sin(816.8141f * u) * std::exp(-9.0f * u);
		}
		write_clip_sample(data, i, sample_full_scale(std::clamp(v, -0.85f, 0.85f)));
	}
	return make_clip_stream(data, false);
}

void Well::build() {
	const Ref<Shader> toon = load_toon_shader();

	StaticBody3D *ring = add_static_body(this, "Ring");
	for (int i = 0; i < 8; i++) {
		// Eight stones stand 45 degrees apart on a circle of radius 0.78. Turning each by -a about
		// y points its local x axis outward from the centre.
		const float a = static_cast<float>(i) * WELL_PI_F / 4.0f;
		const Color stone = i % 2 == 0 ? Color(0.60f, 0.59f, 0.55f, 1.0f) : Color(0.48f, 0.47f, 0.43f, 1.0f);
		add_toon_box(ring, toon, Vector3(0.52f, 0.55f, 0.3f), Vector3(0.78f * std::cos(a), 0.275f, 0.78f * std::sin(a)), stone, Vector3(0.0f, -a, 0.0f));
	}
	add_toon_cylinder(ring, Color(0.16f, 0.34f, 0.46f, 1.0f), toon, Vector3(0.0f, 0.32f, 0.0f), Vector3(), 0.62f, 0.02f);
	// A single solid cylinder covers the stones and the opening alike, so bodies cannot drop into
	// the well; centred at half its height, it stands on the ground.
	add_collision_shape(ring, "Collision", cylinder_shape(0.88f, 0.6f), Vector3(0.0f, 0.3f, 0.0f));

	StaticBody3D *frame = add_static_body(this, "Frame");
	add_toon_box(frame, toon, Vector3(0.14f, 1.9f, 0.14f), Vector3(-0.95f, 0.95f, 0.0f), WELL_WOOD);
	add_toon_box(frame, toon, Vector3(0.14f, 1.9f, 0.14f), Vector3(0.95f, 0.95f, 0.0f), WELL_WOOD);
	// A cylinder's axis is y, so a quarter turn about z lays this beam across the two posts.
	add_toon_cylinder(frame, WELL_DARK_WOOD, toon, Vector3(0.0f, 1.88f, 0.0f), Vector3(0.0f, 0.0f, WELL_PI_F / 2.0f), 0.055f, 2.1f);
	const Color roof(0.52f, 0.30f, 0.21f, 1.0f);
	// The two slabs tilt in opposite directions, and their inner edges rise to about y = 2.56,
	// where the ridge beam covers the joint.
	add_toon_box(frame, toon, Vector3(2.3f, 0.05f, 0.75f), Vector3(0.0f, 2.35f, 0.28f), roof, Vector3(0.6f, 0.0f, 0.0f));
	add_toon_box(frame, toon, Vector3(2.3f, 0.05f, 0.75f), Vector3(0.0f, 2.35f, -0.28f), roof, Vector3(-0.6f, 0.0f, 0.0f));
	add_toon_box(frame, toon, Vector3(2.34f, 0.06f, 0.1f), Vector3(0.0f, 2.58f, 0.0f), WELL_DARK_WOOD);
	// Both posts share this one shape, so resizing it changes both; it is slightly thicker than
	// the drawn posts.
	const Ref<BoxShape3D> post_shape = box_shape(Vector3(0.18f, 1.9f, 0.18f));
	add_collision_shape(frame, "ColPostL", post_shape, Vector3(-0.95f, 0.95f, 0.0f));
	add_collision_shape(frame, "ColPostR", post_shape, Vector3(0.95f, 0.95f, 0.0f));
	const Ref<BoxShape3D> roof_shape = box_shape(Vector3(2.3f, 0.1f, 0.8f));
	add_collision_shape(frame, "ColRoofFront", roof_shape, Vector3(0.0f, 2.35f, 0.28f), Vector3(0.6f, 0.0f, 0.0f));
	add_collision_shape(frame, "ColRoofBack", roof_shape, Vector3(0.0f, 2.35f, -0.28f), Vector3(-0.6f, 0.0f, 0.0f));

	crank = memnew(Node3D);
	crank->set_name("Crank");
	crank->set_position(Vector3(1.02f, 1.88f, 0.0f));
	add_child(crank);
	// The arm is 0.26 long and centred at 0.13, so it starts at the crank's origin and turns about
	// its end; the handle sits at the far end.
	add_toon_box(crank, toon, Vector3(0.05f, 0.05f, 0.26f), Vector3(0.0f, 0.0f, 0.13f), WELL_DARK_WOOD);
	add_toon_cylinder(crank, WELL_WOOD, toon, Vector3(0.08f, 0.0f, 0.26f), Vector3(0.0f, 0.0f, WELL_PI_F / 2.0f), 0.028f, 0.16f);

	winch = memnew(Node3D);
	winch->set_name("Winch");
	winch->set_position(Vector3(0.0f, 1.82f, 0.0f));
	add_child(winch);
	// The rope mesh is exactly 1 high, so pose_winch can use the rope's length directly as its y
	// scale.
	rope = add_toon_cylinder(winch, WELL_ROPE, toon, Vector3(0.0f, -0.5f, 0.0f), Vector3(), 0.012f, 1.0f);

	bucket = memnew(Node3D);
	bucket->set_name("Bucket");
	winch->add_child(bucket);
	add_toon_cylinder(bucket, WELL_WOOD, toon, Vector3(0.0f, -0.12f, 0.0f), Vector3(), 0.17f, 0.24f);
	add_toon_box(bucket, toon, Vector3(0.36f, 0.04f, 0.36f), Vector3(0.0f, -0.02f, 0.0f), WELL_DARK_WOOD);
	add_toon_box(bucket, toon, Vector3(0.03f, 0.03f, 0.3f), Vector3(0.0f, 0.02f, 0.0f), WELL_DARK_WOOD);
	add_toon_cylinder(bucket, WELL_ROPE, toon, Vector3(0.0f, 0.05f, 0.0f), Vector3(), 0.02f, 0.05f);

	// The bucket starts down in the water, so it hangs there from the start.
	pose_winch(0.0f);

	winch_stream = make_winch_stream();
	audio = add_sfx_player(this, "WellAudio", 6.0f, 25.0f);
}

void Well::pose_winch(float p_eased) {
	// The length runs from 1.3 when down to 0.14 when up. Down, the bucket's origin is at 1.82 -
	// 1.3 = 0.52 and its bottom at 0.28, just below the water surface at 0.33.
	const float length = ROPE_DOWN - ROPE_TRAVEL * p_eased;
	if (rope) {
		rope->set_scale(Vector3(1.0f, length, 1.0f));
		// Scaling works from the mesh centre, so the rope is lowered by half its length to keep
		// its top at the winch.
		rope->set_position(Vector3(0.0f, -length / 2.0f, 0.0f));
	}
	if (bucket) {
		bucket->set_position(Vector3(0.0f, -length, 0.0f));
	}
	if (crank) {
		crank->set_rotation(Vector3(-CRANK_TRAVEL * p_eased, 0.0f, 0.0f));
	}
}

String Well::get_prompt() const {
	return String::utf8(bucket_target > 0.5f ? "按 E 放下水桶" : "按 E 打水");
}

Vector3 Well::get_interact_pos() const {
	return get_global_position() + Vector3(0.0f, 1.2f, 0.0f);
}

void Well::interact(const Vector3 &) {
	// Presses during the travel are ignored. The exact comparison of floats works because _process
	// ends the travel on exactly 0 or 1.
	if (bucket_pos != bucket_target) {
		return;
	}
	if (bucket_target > 0.5f) {
		bucket_target = 0.0f;
		return;
	}
	bucket_target = 1.0f;
	// Water counts as drawn at the press, before the bucket has risen and whether or not a sound
	// can play.
	emit_signal("water_drawn");
	if (audio && winch_stream.is_valid()) {
		audio->set_stream(winch_stream);
		audio->set_volume_db(-4.0f);
		audio->play();
	}
}

// Follows the target, so it is already true while the bucket is still on its way up.
bool Well::is_up() const {
	return bucket_target > 0.5f;
}

void Well::_process(double p_delta) {
	if (bucket_pos == bucket_target || !bucket) {
		return;
	}
	// At 0.85 of the way per second a full travel takes about 1.18 s. A frame of 0.1 s moves
	// 0.085, so from 0.95 the bucket reaches 1.035 and is held at 1.
	const float step = static_cast<float>(p_delta) * BUCKET_RATE;
	const float moved = bucket_target > bucket_pos ? bucket_pos + step : bucket_pos - step;
	float eased = 0.0f;
	if (moved < 0.0f) {
		bucket_pos = 0.0f;
	} else {
		bucket_pos = std::min(moved, 1.0f);
		eased = smoothstep_unit(bucket_pos);
	}
	pose_winch(eased);
}

} // namespace godot
