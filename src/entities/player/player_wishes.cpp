/*
 * Lets the player wish on a shooting star and answers with sparks, a chime and a line of text.
 * try_star_wish reads the sky's flash and meteor count and returns true only when a wish is taken,
 * so the caller can use the same key for something else. build_wish_effect makes the particle and
 * sound nodes; without them a wish still counts, just without sparks or sound.
 */
#include "entities/player/player.h"

#include "kit/clips.h"
#include "kit/lookup.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>

#include <cmath>

namespace godot {

namespace {

const char *const WISH_TEXTS[4] = {
	"愿明天也是好天气。",
	"愿猫今晚睡得暖。",
	"愿湖面早点解冻。",
	"愿远行的人平安。",
};

// The fading tail of a shooting star still takes a wish.
const float WISH_MIN_FLASH = 0.2f;
const int CHIME_FRAMES = 26460;

Ref<AudioStreamWAV> synthesize_chime() {
	const float two_pi = 6.2831853f;
	PackedByteArray data = make_clip_data(CHIME_FRAMES);
	for (int i = 0; i < CHIME_FRAMES; i++) {
		const float t = float(i) / float(CLIP_MIX_RATE);
		// The three strengths add up to 0.92, so with the final 0.5 the value stays within 0.46
		// either way. The attack takes 20 ms, and after one second the decay has brought the tone
		// down to about 7 percent.
		const float tone = 0.5f * std::sin(two_pi * 880.0f * t) + 0.3f * std::sin(two_pi * 1318.5f * t) + 0.12f * std::sin(two_pi * 1760.0f * t);
		const float attack = std::min(std::max(t / 0.02f, 0.0f), 1.0f);
		const float value = std::exp(-2.6f * t) * attack * tone * 0.5f;
		write_clip_sample(data, i, sample_unit_clamp(value, 9000.0f));
	}
	return make_clip_stream(data, false);
}

} // namespace

bool Player::try_star_wish() {
	if (!get_parent()) {
		return false;
	}
	SkyCycle *night_sky = keep_neighbour(sky, this, "SkyCycle", Lookup::SIBLING);
	if (!night_sky) {
		return false;
	}
	// wished_meteor_count allows one wish per meteor. The negated comparison also turns away a
	// flash that is NaN.
	if (!(night_sky->meteor_flash >= WISH_MIN_FLASH) || night_sky->meteor_count == wished_meteor_count) {
		return false;
	}
	star_wishes++;
	wished_meteor_count = night_sky->meteor_count;

	if (wish_sparks) {
		wish_sparks->set_global_position(get_global_position() + Vector3(0.0f, 0.25f, 0.0f));
		wish_sparks->restart();
	}
	if (wish_voice && wish_sound.is_valid()) {
		wish_voice->play(0.0f);
	}
	// The counter has already gone up, so a count of 1 picks the second text and a count of 4
	// wraps round to the first.
	const String text = String::utf8(WISH_TEXTS[star_wishes % 4]);
	if (flash_hint(this, text, 3.2f, Lookup::SIBLING)) {
		Node *director = find_sibling<Node>(this, "GameDirector");
		if (director->has_method("on_star_wish")) {
			director->call("on_star_wish");
		}
	}
	return true;
}

void Player::build_wish_effect() {
	// Keeps a second call from adding another pair of nodes.
	if (wish_sparks) {
		return;
	}
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	material->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	material->set_albedo(Color(1.0f, 0.94f, 0.68f, 0.95f));
	material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	Ref<SphereMesh> mesh;
	mesh.instantiate();
	mesh->set_radius(0.022f);
	mesh->set_height(0.044f);
	mesh->set_radial_segments(5);
	mesh->set_rings(3);
	mesh->set_material(material);

	wish_sparks = memnew(CPUParticles3D);
	wish_sparks->set_name("WishSparks");
	wish_sparks->set_amount(26);
	wish_sparks->set_lifetime(1.5);
	wish_sparks->set_one_shot(true);
	wish_sparks->set_explosiveness_ratio(0.85f);
	wish_sparks->set_mesh(mesh);
	wish_sparks->set_direction(Vector3(0.0f, 1.0f, 0.0f));
	wish_sparks->set_spread(55.0f);
	wish_sparks->set_gravity(Vector3(0.0f, 0.06f, 0.0f));
	wish_sparks->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.35f);
	wish_sparks->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.9f);
	wish_sparks->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	wish_sparks->set_emission_sphere_radius(0.35f);
	// Nothing shows until try_star_wish calls restart, which plays the one-shot burst from its
	// start.
	wish_sparks->set_emitting(false);
	add_child(wish_sparks);

	wish_sound = synthesize_chime();
	wish_voice = memnew(AudioStreamPlayer);
	wish_voice->set_name("WishVoice");
	wish_voice->set_stream(wish_sound);
	wish_voice->set_volume_db(-6.0f);
	add_child(wish_voice);
}

} // namespace godot
