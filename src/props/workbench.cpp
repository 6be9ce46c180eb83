/*
 * Builds a carpenter's bench whose hand plane slides for a moment when used, with a synthesized
 * scraping sound. The sound job starts on entering the tree, and build takes its result when the
 * node is ready, so that order matters. After that interact only sets the timer, counts the use
 * and plays the clip; process_frame turns the timer into movement and shows snow from the sky's
 * amount.
 */
#include "props/workbench.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <cmath>
#include <random>

namespace godot {

namespace {

const Color WORKBENCH_LEG_WOOD(0.46f, 0.32f, 0.20f);
const Color WORKBENCH_RAIL_WOOD(0.44f, 0.31f, 0.19f);

} // namespace

void Workbench::_bind_methods() {
	bind_interactable_operations<Workbench>();
	ClassDB::bind_method(D_METHOD("get_uses"), &Workbench::get_uses);
	ClassDB::bind_method(D_METHOD("is_working"), &Workbench::is_working);
}

String Workbench::get_prompt() const {
	return String::utf8("按 E 推两下刨子");
}

Vector3 Workbench::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.95f, 0);
}

// Touches no node, only its own fixed-seed generator, so each run gives the same samples. The
// lambda carries rng and low from one frame to the next, so the frames must be made in order.
ClipSamples Workbench::synth_plane() {
	std::mt19937 rng(PLANE_SEED);
	float low = 0.0f;
	return synth_samples(PLANE_FRAMES, [&rng, &low](int64_t p_frame) {
		const float w = rand_unit(rng) - 0.5f;
		// low trails the noise by 18% of the gap per sample. Taking 0.7 of it away thins the deep
		// part: from low = 0, w = 0.5 gives low = 0.09 and leaves 0.437.
		low += 0.18f * (w - low);
		const float t = clip_time(p_frame);
		// The last sine is 0 at t = 0, so the scrape opens from silence without a click. The
		// middle factor swings between 0.2 and 1.
		const float s = (w - 0.7f * low) * (0.6f + 0.4f * std::sin(21.99113f * t)) * std::sin(2.0f * 3.14159f * t) * 0.6f;
		return sample_unit_clamp(s, 13000.0f);
	});
}

// Makes the clip on the spot, without the job that the node itself uses.
Ref<AudioStreamWAV> Workbench::make_plane_sound() {
	return make_clip_stream(synth_plane(), false);
}

void Workbench::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// build hands this same function to take_clip_stream, so the two must be changed
				// together.
				plane_job.start(&Workbench::synth_plane);
			}
		} break;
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

void Workbench::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);
	set_rotation(Vector3(0, -0.7f, 0));

	// The slab's upper face is at 0.91 + 0.05 = 0.96, the height that the vice and the snow cap
	// rest on. The legs run from 0 to 0.88 and end inside the slab.
	add_toon_box(this, shader, Vector3(1.7f, 0.1f, 0.62f), Vector3(0, 0.91f, 0), Color(0.56f, 0.40f, 0.24f));
	for (const Vector3 &leg : { Vector3(-0.72f, 0.44f, -0.24f), Vector3(0.72f, 0.44f, -0.24f), Vector3(-0.72f, 0.44f, 0.24f), Vector3(0.72f, 0.44f, 0.24f) }) {
		add_toon_box(this, shader, Vector3(0.09f, 0.88f, 0.09f), leg, WORKBENCH_LEG_WOOD);
	}
	add_toon_box(this, shader, Vector3(1.52f, 0.06f, 0.06f), Vector3(0, 0.26f, -0.24f), WORKBENCH_RAIL_WOOD);
	add_toon_box(this, shader, Vector3(1.52f, 0.06f, 0.06f), Vector3(0, 0.26f, 0.24f), WORKBENCH_RAIL_WOOD);
	add_toon_box(this, shader, Vector3(0.26f, 0.12f, 0.18f), Vector3(-0.62f, 1.02f, 0.12f), Color(0.36f, 0.38f, 0.38f));
	add_toon_box(this, shader, Vector3(0.06f, 0.14f, 0.22f), Vector3(-0.47f, 1.02f, 0.12f), Color(0.30f, 0.32f, 0.32f));
	add_toon_box(this, shader, Vector3(0.16f, 0.02f, 0.02f), Vector3(-0.40f, 0.99f, 0.12f), Color(0.44f, 0.44f, 0.42f), Vector3(0, 0, 0.3f));

	// The plane's parts are children of this node, so a stroke moves just one transform.
	// process_frame writes the same height and depth again, so change them in both places.
	plane = memnew(Node3D);
	plane->set_name("Plane");
	plane->set_position(Vector3(PLANE_REST_X, 0.985f, 0.06f));
	add_child(plane);
	add_toon_box(plane, shader, Vector3(0.30f, 0.07f, 0.09f), Vector3(), Color(0.52f, 0.36f, 0.22f));
	add_toon_box(plane, shader, Vector3(0.03f, 0.10f, 0.02f), Vector3(0.03f, 0.06f, 0), Color(0.60f, 0.62f, 0.62f), Vector3(0, 0, -0.5f));
	add_toon_box(plane, shader, Vector3(0.05f, 0.07f, 0.025f), Vector3(-0.10f, 0.07f, 0), Color(0.34f, 0.26f, 0.18f));

	add_toon_box(this, shader, Vector3(0.02f, 0.62f, 0.11f), Vector3(0.60f, 0.55f, 0.36f), Color(0.66f, 0.68f, 0.68f), Vector3(0.14f, 0, 0.06f));
	add_toon_box(this, shader, Vector3(0.05f, 0.14f, 0.10f), Vector3(0.66f, 0.90f, 0.36f), Color(0.42f, 0.28f, 0.18f), Vector3(0.14f, 0, 0.06f));

	// A node of their own lets these shavings sway together; the ones on the ground below belong
	// to the bench and lie still.
	shavings = memnew(Node3D);
	shavings->set_name("Shavings");
	shavings->set_position(Vector3(0.10f, 0.97f, -0.02f));
	add_child(shavings);
	for (int i = 0; i < 5; i++) {
		const float a = 1.3f * static_cast<float>(i);
		add_toon_box(shavings, shader, Vector3(0.12f, 0.012f, 0.03f), Vector3(0.1f * std::cos(a), 0.01f * static_cast<float>(i % 2), 0.08f * std::sin(a)), Color(0.80f, 0.64f, 0.40f), Vector3(0, a, 0.12f));
	}
	for (int j = 0; j < 4; j++) {
		const float fj = static_cast<float>(j);
		add_toon_box(this, shader, Vector3(0.10f, 0.01f, 0.026f), Vector3(0.22f * fj - 0.5f, 0.03f, 0.48f + 0.06f * static_cast<float>(j % 2)), Color(0.76f, 0.60f, 0.38f), Vector3(0, 0.4f * fj, 0.1f));
	}

	// Slightly larger than the slab, by 0.01 on each side, so it covers the edges. It stays hidden
	// until process_frame finds enough snow.
	snow_cap = add_toon_box(this, shader, Vector3(1.72f, 0.03f, 0.64f), Vector3(0, 0.975f, 0), Color(0.94f, 0.96f, 0.98f));
	snow_cap->set_visible(false);

	plane_sound = take_clip_stream(plane_job, &Workbench::synth_plane, false);
	plane_player = memnew(AudioStreamPlayer3D);
	plane_player->set_stream(plane_sound);
	plane_player->set_unit_size(3.0f);
	plane_player->set_max_distance(12.0f);
	plane_player->set_position(Vector3(0, 0.9f, 0));
	add_child(plane_player);
}

void Workbench::process_frame(float p_delta) {
	clock += p_delta;
	if (work_timer > 0.0f) {
		work_timer = std::fmax(0.0f, work_timer - p_delta);
	}
	// Asked for again each frame and possibly null, which the snow test below allows for.
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	if (plane) {
		// The timer counts down, so the sine reaches 0 just as the stroke ends and the plane
		// settles at rest without a jump. One stroke there and back takes 2 pi / 20, about 0.31 s.
		const float x = work_timer > 0.0f ? PLANE_REST_X + 0.16f * std::sin(20.0f * work_timer) : PLANE_REST_X;
		plane->set_position(Vector3(x, 0.985f, 0.06f));
	}
	if (shavings) {
		shavings->set_rotation(Vector3(0, 0.05f * std::sin(1.4f * clock), 0));
	}
	if (snow_cap) {
		snow_cap->set_visible(cycle && cycle->snow_amount > 0.35f);
	}
}

void Workbench::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// Pressing again mid-stroke restarts the full time instead of adding to it, and each press
	// counts as a use even if there is no sound to play.
	work_timer = STROKE_TIME;
	uses++;
	if (plane_player && plane_sound.is_valid()) {
		plane_player->play(0.0f);
	}
	flash_hint(this, String::utf8("推了两下刨子 · 刨花打着卷落在脚边"), 2.8f, Lookup::FROM_ROOT);
}

} // namespace godot
