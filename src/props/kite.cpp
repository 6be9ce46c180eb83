/*
 * This runs a kite that either rests at its anchor or flies above it. interact flips the flying
 * flag, and step reads it each frame and moves the body, tail and string and starts or stops the
 * sound, so a change shows on the next step. The flutter samples are begun as a job on entering
 * the tree and collected in build on READY. The path and the string come from static functions
 * that depend on their arguments alone.
 */
#include "props/kite.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/box_mesh.hpp>

#include <cmath>

namespace godot {

namespace {

const Color RED(0.86f, 0.30f, 0.22f);
const Color KITE_CREAM(0.94f, 0.88f, 0.70f);
const Color KITE_WOOD(0.55f, 0.42f, 0.24f);
// This is 45 degrees in radians, which stands a square panel on its corner as a diamond.
constexpr float QUARTER_TURN = 0.7853982f;

MeshInstance3D *add_panel(Node *p_parent, const Ref<Shader> &p_shader, const Vector3 &p_size, const Vector3 &p_position, const Vector3 &p_rotation, const Color &p_colour, float p_rim) {
	Ref<BoxMesh> box;
	box.instantiate();
	box->set_size(p_size);
	return add_toon_mesh(p_parent, box, p_shader, p_colour, p_position, p_rotation, Vector3(1, 1, 1), p_rim);
}

} // namespace

void Kite::_bind_methods() {
	bind_interactable_operations<Kite>();
	ClassDB::bind_method(D_METHOD("get_flying"), &Kite::get_flying);
	ClassDB::bind_method(D_METHOD("get_kite_pos"), &Kite::get_kite_pos);
	ClassDB::bind_method(D_METHOD("get_flutter_ready"), &Kite::get_flutter_ready);
}

String Kite::get_prompt() const {
	// The literals are UTF-8. A String made straight from the char pointer would read them as
	// Latin-1 and garble the text.
	return String::utf8(flying ? "按 E 收线" : "按 E 放风筝");
}

Vector3 Kite::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.8f, 0);
}

// Until build has made the body, the node's own position stands in for it.
Vector3 Kite::get_kite_pos() const {
	return kite_body ? kite_body->get_global_position() : get_global_position();
}

// Each axis swings at its own rate, so the path does not soon repeat. Relative to the anchor, x
// stays within 2.6 either way, y between 8.05 and 8.95, and z between -3.4 and 1.4. At time 0 the
// offset is (0, 8.5, 1.4).
Vector3 Kite::flight_point(const Vector3 &p_anchor, float p_time) {
	return p_anchor + Vector3(2.6f * std::sin(0.55f * p_time), 8.5f + 0.45f * std::sin(1.3f * p_time), 2.4f * std::cos(0.37f * p_time) - 1.0f);
}

// The origin is the midpoint because the box is centred on its own origin. For a hand at (0, 1.2,
// 0) and a kite at (0, 8.5, 1.4), the length is about 7.43 and the midpoint (0, 4.85, 0.7).
Transform3D Kite::string_transform(const Vector3 &p_hand, const Vector3 &p_kite) {
	const Vector3 span = p_kite - p_hand;
	const float length = span.length();
	const Vector3 middle = (p_kite + p_hand) * 0.5f;
	Basis basis;
	// Looking-at needs a direction that is neither zero nor parallel to up. The squared cross
	// product is the squared sine of the angle to the vertical, so this branch needs more than
	// about 0.001 radians of lean.
	if (length > 1e-4f && Vector3(0, 1, 0).cross(span / length).length_squared() > 1e-6f) {
		// The engine's look-at: -Z toward the kite.
		basis = Basis::looking_at(span, Vector3(0, 1, 0));
	} else {
		// Hand and kite together, or the kite straight above: any frame whose z lies along the string.
		const Vector3 z = length > 1e-4f ? -span / length : Vector3(0, 0, 1);
		// Crossing with an axis well away from z keeps the product from vanishing before it is
		// normalised. With the kite straight above, z is (0, -1, 0) and x becomes (0, 0, -1).
		const Vector3 x = std::fabs(z.x) < 0.9f ? Vector3(1, 0, 0).cross(z).normalized() : Vector3(0, 1, 0).cross(z).normalized();
		basis = Basis(x, z.cross(x), z);
	}
	// Scaling in local space stretches the string along its own z and leaves its thickness alone.
	return Transform3D(basis.scaled_local(Vector3(1, 1, length)), middle);
}

ClipSamples Kite::synth_flutter() {
	float low = 0.0f;
	ClipSamples data = make_clip_samples(FLUTTER_FRAMES);
	for (int n = 0; n < FLUTTER_FRAMES; n++) {
		const float t = clip_time(n);
		// A simple low-pass: low moves a twentieth of the way to each new noise value, which takes
		// off the hiss and leaves a soft rush.
		low += (index_noise(static_cast<uint32_t>(n)) - low) * 0.05f;
		const float swell = std::sin(2.0f * std::sin(0.8168141f * t) + 4.3982296f * t);
		// swell lies between -1 and 1, so the gain runs from 0.1 to 1 and the wind sinks without
		// dying out.
		const float gain = 0.55f + 0.45f * swell;
		// A fade of 2200 frames at each end keeps the clip from clicking where it starts and
		// stops. Frame 41901 gets 2199/2200 and the last frame 1/2200. The bound 41900 is
		// FLUTTER_FRAMES minus 2200 and has to change with it.
		float envelope = 1.0f;
		if (n <= 2199) {
			envelope = static_cast<float>(n) / 2200.0f;
		} else if (n > 41900) {
			envelope = static_cast<float>(FLUTTER_FRAMES - n) / 2200.0f;
		}
		set_clip_sample(data, n, sample_scaled_clamp(gain * low * envelope * 0.9f, 9000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> Kite::make_flutter_stream() {
	return make_clip_stream(synth_flutter(), true);
}

void Kite::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// The samples need no node, so the work can begin here, ahead of READY, where
				// build collects it.
				flutter_job.start(&Kite::synth_flutter);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			terrain.set(find_sibling<TerrainBuilder>(this, "Terrain"));
			player.set(find_sibling<Node3D>(this, "Player"));
			snap_to_terrain(this, terrain.get(), 0.01f);
			// Taken after the snap, so it holds the height on the ground. Rest, flight and leash
			// are all measured from it.
			anchor = get_global_position();
			add_to_group("interactables");
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void Kite::build() {
	const Ref<Shader> shader = load_toon_shader();
	add_toon_box(this, shader, Vector3(0.16f, 0.10f, 0.16f), Vector3(0, 0.05f, 0), KITE_WOOD);

	kite_body = memnew(Node3D);
	kite_body->set_name("KiteBody");
	add_child(kite_body);
	add_panel(kite_body, shader, Vector3(0.72f, 0.72f, 0.02f), Vector3(), Vector3(0, 0, QUARTER_TURN), RED, 0.4f);
	// The cream panel's front is at 0.002 + 0.0105 = 0.0125, ahead of the red one's at 0.010, so
	// the two faces do not flicker against each other.
	add_panel(kite_body, shader, Vector3(0.50f, 0.50f, 0.021f), Vector3(0, 0, 0.002f), Vector3(0, 0, QUARTER_TURN), KITE_CREAM, 0.3f);
	add_toon_box(kite_body, shader, Vector3(0.86f, 0.025f, 0.025f), Vector3(0, 0, 0.02f), KITE_WOOD);
	add_toon_box(kite_body, shader, Vector3(0.025f, 0.86f, 0.025f), Vector3(0, 0, 0.02f), KITE_WOOD);

	kite_tail = memnew(Node3D);
	kite_tail->set_name("KiteTail");
	kite_tail->set_position(Vector3(0, -0.42f, 0.02f));
	kite_body->add_child(kite_tail);
	for (int i = 0; i < 4; i++) {
		const float fi = static_cast<float>(i);
		// The strips are 0.22 tall but spaced 0.2 apart, so neighbours overlap by 0.02 and the
		// tail has no gaps.
		add_toon_box(kite_tail, shader, Vector3(0.10f, 0.22f, 0.015f), Vector3(0.04f * std::sin(fi), -0.13f - 0.2f * fi, 0), i % 2 == 0 ? RED : KITE_CREAM, Vector3(0, 0, 0.3f * std::sin(1.3f * fi)));
	}

	// The string must be exactly 1 long in z, since string_transform uses the distance as its
	// scale. It belongs to the node and not to the body, so the kite's tilting does not turn it.
	kite_string = add_panel(this, shader, Vector3(0.012f, 0.012f, 1.0f), Vector3(), Vector3(), Color(0.82f, 0.78f, 0.62f), 0.35f);
	kite_string->set_name("KiteString");
	kite_string->hide();

	flutter_stream = take_clip_stream(flutter_job, &Kite::synth_flutter, true);
	flutter_voice = add_voice(this, "KiteFlutter", flutter_stream, -24.0f, 22.0f);
}

void Kite::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// Flipped first, so the report and the hint below speak of the new state. Bringing the kite
	// down is not reported to the director.
	flying = !flying;
	Node *director = find_sibling<Node>(this, "GameDirector");
	if (flying) {
		call_if_present(director, "on_kite_launched");
	}
	flash_hint(this, String::utf8(flying ? "风筝升起来了 · 再按 E 收线" : "风筝收回草地"), 2.8f, Lookup::SIBLING);
}

void Kite::step(float p_delta) {
	// Time also runs while the kite rests, so a launch joins the flight path wherever the clock
	// has got to.
	anim_time += p_delta;
	if (!kite_body) {
		return;
	}
	if (!flying) {
		kite_body->set_global_position(anchor + Vector3(0, 0.25f, 0));
		// Tipped about 77 degrees, the kite lies almost flat on the grass.
		kite_body->set_rotation(Vector3(1.35f, 0, 0));
		if (kite_string) {
			kite_string->hide();
		}
		if (flutter_voice && flutter_voice->is_playing()) {
			flutter_voice->stop();
		}
		return;
	}

	const Node3D *flier = player.get();
	// The leash is measured from the anchor, not from the drifting kite. Crossing it just clears
	// the flag, and the next step lays the kite down, hides the string and stops the sound.
	// Without a player there is no leash.
	if (flier && anchor.distance_to(flier->get_global_position()) > LEASH) {
		flying = false;
		return;
	}
	const float t = anim_time;
	const Vector3 kite = flight_point(anchor, t);
	kite_body->set_global_position(kite);
	kite_body->set_rotation(Vector3(0.15f + 0.12f * std::sin(1.7f * t), 0.4f * std::sin(0.5f * t), 0.22f * std::sin(1.1f * t)));
	if (kite_tail) {
		kite_tail->set_rotation(Vector3(0.25f * std::sin(4.5f * t), 0, 0.35f * std::sin(3.2f * t)));
	}
	if (kite_string) {
		// The string starts 1.2 above the player's origin, or from a point over the anchor when
		// there is no player.
		const Vector3 hand = flier ? flier->get_global_position() + Vector3(0, 1.2f, 0) : anchor + Vector3(0, 1.1f, 0);
		kite_string->show();
		kite_string->set_global_transform(string_transform(hand, kite));
	}
	// Calling play on a sounding voice would start it again from the beginning, hence the check.
	if (flutter_voice && !flutter_voice->is_playing()) {
		flutter_voice->play(0.0f);
	}
}

} // namespace godot
