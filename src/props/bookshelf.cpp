/*
 * Builds a shelf of randomly varied books with drifting dust, and shows a line of text each time
 * the player reads. Entering the tree starts the page sound's synthesis; READY takes the clip and
 * builds everything once. After that the class does no work per frame: the engine runs the
 * particles, and interact() drives the text and sound. The books are scenery and have no link to
 * the text, which is chosen by read_count alone.
 */
#include "props/bookshelf.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <random>

namespace godot {

namespace {

const Color SIDE_WOOD(0.42f, 0.28f, 0.16f);
const Color SHELF_WOOD(0.55f, 0.38f, 0.22f);
const Color BOOKSHELF_BAND(0.9f, 0.84f, 0.66f);
const Color PALETTE[8] = {
	Color(0.55f, 0.24f, 0.20f),
	Color(0.24f, 0.36f, 0.48f),
	Color(0.40f, 0.46f, 0.28f),
	Color(0.68f, 0.54f, 0.30f),
	Color(0.36f, 0.28f, 0.42f),
	Color(0.60f, 0.40f, 0.26f),
	Color(0.30f, 0.42f, 0.40f),
	Color(0.70f, 0.62f, 0.46f),
};
// Each base lies a few millimetres above the top of its board, at 0.06, 0.6175 and 1.1775. Moving
// a board in build() means moving its row here too.
const float ROW_BASES[3] = { 0.063f, 0.623f, 1.183f };
constexpr int BOOKS_PER_ROW = 9;

} // namespace

// interact() decodes these with String::utf8, so the source has to stay UTF-8. QUOTE_COUNT must
// not exceed the number of strings, or the remaining entries would be null pointers.
const char *const Bookshelf::QUOTES[QUOTE_COUNT] = {
	"「雨落在屋檐上，像有人在很远的地方翻书。」",
	"「湖面结冰的那几天，连时间也走得慢一些。」",
	"「火快熄的时候，添一根柴，屋子就又亮起来。」",
	"「猫总在同一个位置打盹，好像那里藏着太阳。」",
	"「远行的人寄来一张明信片，只写了：这里也很好。」",
	"「把今天过完，明天还会有新的风从湖上吹来。」",
};

void Bookshelf::_bind_methods() {
	bind_interactable_operations<Bookshelf>();
	ClassDB::bind_method(D_METHOD("get_book_count"), &Bookshelf::get_book_count);
	ClassDB::bind_method(D_METHOD("get_read_count"), &Bookshelf::get_read_count);
	ClassDB::bind_method(D_METHOD("get_last_index"), &Bookshelf::get_last_index);
}

void Bookshelf::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				page_job.start(&Bookshelf::synth_page);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
		} break;
		default:
			break;
	}
}

String Bookshelf::get_prompt() const {
	return String::utf8("按 E 抽一本书读读");
}

// Along the world axes: the shelf may be turned to its wall, the reading spot is not.
Vector3 Bookshelf::get_interact_pos() const {
	return get_global_position() + Vector3(0, 1.15f, 0.25f);
}

void Bookshelf::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// Taken before the increment, so the first read shows entry 0 and the texts come round in
	// order without a random repeat.
	last_index = read_count % QUOTE_COUNT;
	read_count++;
	flash_hint(this, String::utf8(QUOTES[last_index]), 4.2f, Lookup::FROM_ROOT);
	if (page_voice && page_sound.is_valid()) {
		// Uses the count after the increment, so successive reads play at 0.99, 1.02, 1.05 and
		// 0.96 before the cycle repeats.
		page_voice->set_pitch_scale(0.96f + 0.03f * static_cast<float>(read_count % 4));
		page_voice->play();
	}
}

int Bookshelf::get_book_count() const {
	// Returns a constant, not a tally from build(). It does not follow a change to ROW_BASES or
	// BOOKS_PER_ROW, which now give 3 × 9 = 27 books.
	return BOOK_COUNT;
}

int Bookshelf::get_read_count() const {
	return read_count;
}

int Bookshelf::get_last_index() const {
	return last_index;
}

ClipSamples Bookshelf::synth_page() {
	std::mt19937 rng(PAGE_SEED);
	float low = 0.0f;
	return synth_samples(PAGE_FRAMES, [&](int64_t p_index) {
		const float t = clip_time(p_index);
		const float n = rand_unit(rng) - 0.5f;
		// low follows the slow part of the noise, and subtracting it below leaves the papery hiss.
		// It carries over between samples, so they must be computed in order.
		low += (n - low) * 0.22f;
		// Two rustles, peaking at 0.10 s and more softly at 0.22 s. Each rises and falls
		// exponentially, and the first has dropped to about 0.01 when the second peaks.
		const float envelope = std::exp(-38.0f * std::fabs(t - 0.10f)) + 0.65f * std::exp(-46.0f * std::fabs(t - 0.22f));
		return sample_unit_clamp(envelope * (n - low) * 0.55f, 26000.0f);
	});
}

Ref<AudioStreamWAV> Bookshelf::make_page_sound() {
	return make_clip_stream(synth_page(), false);
}

void Bookshelf::build() {
	const Ref<Shader> shader = load_toon_shader();
	add_toon_box(this, shader, Vector3(0.06f, 1.72f, 0.34f), Vector3(-0.8f, 0.86f, 0), SIDE_WOOD);
	add_toon_box(this, shader, Vector3(0.06f, 1.72f, 0.34f), Vector3(0.8f, 0.86f, 0), SIDE_WOOD);
	add_toon_box(this, shader, Vector3(1.66f, 0.06f, 0.34f), Vector3(0, 1.72f, 0), SHELF_WOOD);
	add_toon_box(this, shader, Vector3(1.66f, 0.06f, 0.34f), Vector3(0, 0.03f, 0), SHELF_WOOD);
	add_toon_box(this, shader, Vector3(1.6f, 0.035f, 0.32f), Vector3(0, 1.16f, 0), SHELF_WOOD);
	add_toon_box(this, shader, Vector3(1.6f, 0.035f, 0.32f), Vector3(0, 0.60f, 0), SHELF_WOOD);
	add_toon_box(this, shader, Vector3(1.6f, 0.02f, 0.3f), Vector3(0, 0.88f, -0.1f), Color(0.30f, 0.20f, 0.12f));

	// Every row draws the same way in the same order, so the shelf looks the same on every run.
	std::mt19937 rng(LAYOUT_SEED);
	for (float base : ROW_BASES) {
		// x is the left edge of the next book, hence the w / 2 in the positions. Nine books at
		// their widest end near x = 0.06, short of the side panel's inner face at 0.77.
		float x = -0.7f;
		for (int book = 0; book < BOOKS_PER_ROW; book++) {
			const float w = 0.035f + 0.03f * rand_unit(rng);
			const float h = 0.26f + 0.12f * rand_unit(rng);
			// About a fifth of the books lean, by up to 0.1 rad either way. The second number is
			// drawn only for those, so changing the 0.22 shifts every later draw and with it the
			// rest of the layout.
			const float lean = rand_unit(rng) < 0.22f ? 0.2f * (rand_unit(rng) - 0.5f) : 0.0f;
			const Color color = PALETTE[rand_pick(rng, 8)];
			add_toon_box(this, shader, Vector3(w, h, 0.2f), Vector3(x + w / 2.0f, base + h / 2.0f, 0.01f), color, Vector3(0, 0, lean));
			if (rand_unit(rng) < 0.45f) {
				// The book's front face is at z = 0.11; the band is centred at 0.112 so that it
				// stands out slightly instead of flickering in the same plane.
				add_toon_box(this, shader, Vector3(0.8f * w, 0.012f, 0.005f), Vector3(x + w / 2.0f, base + 0.72f * h, 0.112f), BOOKSHELF_BAND);
			}
			// Drawn for the last book as well, although it has no successor. Skipping the draw
			// would change the following rows.
			const float gap = rand_unit(rng);
			if (book < BOOKS_PER_ROW - 1) {
				x += w + 0.012f + 0.01f * gap;
			}
		}
	}

	const Ref<SphereMesh> mote = make_sphere_mesh(0.008f, 0.016f, 4, 2);
	mote->set_material(make_fade_material(Color(1.0f, 0.92f, 0.7f, 0.3f)));
	dust_motes = add_particles(this, "DustMotes", mote, 12, 6.0, Vector3(0, 0.9f, 0.25f), true);
	dust_motes->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	// Extents are half sizes: the motes appear in a box 1.5 wide and 1.5 high, reaching from z =
	// 0.05 to 0.45 in front of the shelf.
	dust_motes->set_emission_box_extents(Vector3(0.75f, 0.75f, 0.2f));
	dust_motes->set_direction(Vector3(0, 1, 0));
	dust_motes->set_spread(60.0f);
	dust_motes->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.005f);
	dust_motes->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.025f);
	// A faint upward pull replaces the default downward gravity, which would make the motes drop
	// like stones.
	dust_motes->set_gravity(Vector3(0, 0.004f, 0));
	dust_motes->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);

	page_sound = take_clip_stream(page_job, &Bookshelf::synth_page, false);
	// A plain AudioStreamPlayer has no position, so the page sounds equally loud wherever the
	// listener stands. Once added as a child it is freed together with the shelf.
	page_voice = memnew(AudioStreamPlayer);
	page_voice->set_name("PageVoice");
	page_voice->set_stream(page_sound);
	page_voice->set_volume_db(-13.0f);
	add_child(page_voice);
}

} // namespace godot
