/*
 * Builds a name board and door knocker out of simple meshes and lets the player knock. The knock
 * sound is started on entering the tree and collected in build at ready. interact only sets
 * knock_timer, counts the knock, plays the sound and shows a hint; process_frame then runs the
 * timer down and derives the knocker's swing from it. The snow cap follows the sky's snow amount.
 * Nothing is built in the editor.
 */
#include "props/cabin_sign.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/font.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace godot {

void CabinSign::_bind_methods() {
	bind_interactable_operations<CabinSign>();
	ClassDB::bind_method(D_METHOD("get_knocks"), &CabinSign::get_knocks);
	ClassDB::bind_method(D_METHOD("is_knocking"), &CabinSign::is_knocking);
}

void CabinSign::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			// Entering the tree comes before ready, so the job has a head start by the time build
			// asks for its result.
			if (builds_on_entering(this)) {
				knock_job.start(&CabinSign::synth_knock);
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

void CabinSign::build() {
	const Ref<Shader> shader = load_toon_shader();
	add_toon_box(this, shader, Vector3(0.88f, 0.26f, 0.045f), Vector3(0, 1.07f, -0.05f), Color(0.58f, 0.42f, 0.26f));
	add_toon_box(this, shader, Vector3(0.8f, 0.2f, 0.01f), Vector3(0, 1.07f, -0.026f), Color(0.56f, 0.4f, 0.24f));
	const Color nail(0.32f, 0.3f, 0.26f);
	add_toon_box(this, shader, Vector3(0.02f, 0.02f, 0.02f), Vector3(-0.36f, 1.07f, -0.026f), nail);
	add_toon_box(this, shader, Vector3(0.02f, 0.02f, 0.02f), Vector3(0.36f, 1.07f, -0.026f), nail);

	Label3D *text = memnew(Label3D);
	text->set_name("SignText");
	text->set_billboard_mode(BaseMaterial3D::BILLBOARD_DISABLED);
	text->set_pixel_size(0.0032f);
	text->set_font_size(56);
	text->set_text(String::utf8("棠 溪"));
	text->set_modulate(Color(0.92f, 0.86f, 0.7f, 1));
	text->set_outline_modulate(Color(0.24f, 0.17f, 0.1f, 1));
	text->set_outline_size(6);
	// The face plate's front lies at z = -0.021, so the text floats 3 mm before it and does not
	// flicker against the wood.
	text->set_position(Vector3(0, 1.07f, -0.018f));
	const Ref<Font> font = load_game_font();
	if (font.is_valid()) {
		text->set_font(font);
	}
	add_child(text);

	add_toon_box(this, shader, Vector3(0.13f, 0.17f, 0.025f), Vector3(0.3f, -0.16f, 0.02f), Color(0.52f, 0.44f, 0.24f));
	// The pivot is the hinge: the ring hangs 0.06 below it, so turning the pivot about x swings
	// the ring.
	knocker = add_pivot(this, "Knocker", Vector3(0.3f, -0.18f, 0.05f));
	// Turned a quarter about x, the ring hangs flat against the door.
	add_material_mesh(knocker, make_torus_mesh(0.045f, 0.06f, 14, 4), make_toon_material(shader, Color(0.72f, 0.6f, 0.3f, 1), 0.15f), Vector3(0, -0.06f, 0), Vector3(1.570796f, 0, 0));

	// The board's top edge is at 1.07 + 0.13 = 1.20, which is also the underside of this cap.
	snow_cap = add_toon_box(this, shader, Vector3(0.9f, 0.03f, 0.08f), Vector3(0, 1.215f, -0.05f), Color(0.94f, 0.96f, 0.98f));
	snow_cap->set_visible(false);

	knock_sound = take_clip_stream(knock_job, &CabinSign::synth_knock, false);
	knock_player = add_voice(this, "KnockPlayer", knock_sound, 0.0f, 12.0f);
	knock_player->set_unit_size(3.0f);
	knock_player->set_position(Vector3(0, 0, 0.05f));
}

// Mixes both thumps into a float buffer, then converts it to clip samples. The generator has a
// fixed seed and runs on through both, so the noise differs between thumps but not between runs.
ClipSamples CabinSign::synth_knock() {
	std::vector<float> buffer(KNOCK_SAMPLES, 0.0f);
	std::mt19937 rng(KNOCK_SEED);
	// With 13230 samples lasting 0.6 s, this is 0.16 s, shorter than the 0.17 s between starts, so
	// the thumps do not overlap.
	constexpr int KNOCK_LENGTH = 3528;
	for (const float start : { 0.0f, 0.17f }) {
		const int offset = static_cast<int>(static_cast<float>(CLIP_MIX_RATE) * start);
		for (int j = 0; j < KNOCK_LENGTH && offset + j < KNOCK_SAMPLES; j++) {
			const float t = clip_time(j);
			// By the end of a thump this has dropped to about 0.016, so cutting it off there is
			// barely audible.
			const float envelope = std::exp(-26.0f * t);
			// A tone falling from 105 Hz.
			const float thump = std::sin((105.0f - 40.0f * t) * 6.28318f * t);
			// The extra, faster decay leaves the noise only at the very start, as the click of the
			// strike.
			const float noise = (rand_unit(rng) - 0.5f) * std::exp(-90.0f * t) * 0.35f;
			buffer[offset + j] += envelope * (noise + 0.55f * thump);
		}
	}
	return synth_samples(KNOCK_SAMPLES, [&buffer](int64_t p_index) { return sample_unit_clamp(buffer[p_index], 15000.0f); });
}

Ref<AudioStreamWAV> CabinSign::make_knock_sound() {
	return make_clip_stream(synth_knock(), false);
}

String CabinSign::get_prompt() const {
	return String::utf8("按 E 叩一叩门");
}

Vector3 CabinSign::get_interact_pos() const {
	return get_global_position();
}

void CabinSign::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// No cooldown: every press knocks again and restarts the swing.
	knock_timer = KNOCK_SWING;
	knocks++;
	// A knock without sound still counts and swings the ring.
	if (knock_player && knock_sound.is_valid()) {
		knock_player->play(0.0f);
	}
	flash_hint(this, String::utf8("笃、笃 · 门里像有人应了一声"), 2.6f, Lookup::FROM_ROOT);
}

int CabinSign::get_knocks() const {
	return knocks;
}

bool CabinSign::is_knocking() const {
	return knock_timer > 0.0f;
}

void CabinSign::process_frame(float p_delta) {
	time += p_delta;
	if (knock_timer > 0.0f) {
		knock_timer = std::max(0.0f, knock_timer - p_delta);
	}
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	if (knocker) {
		// The swing shrinks with the time left, from at most 0.35 × 0.7 = 0.245 rad down to zero,
		// so it ends without a jump after nearly four cycles. The small sine outside it keeps the
		// ring stirring at rest.
		const float swing = knock_timer > 0.0f ? 0.35f * knock_timer * std::sin(34.0f * knock_timer) : 0.0f;
		knocker->set_rotation(Vector3(0.01f * std::sin(0.9f * time) + swing, 0, 0));
	}
	if (snow_cap) {
		// Without a sky the cap stays hidden.
		snow_cap->set_visible(cycle && cycle->snow_amount > 0.35f);
	}
}

} // namespace godot
