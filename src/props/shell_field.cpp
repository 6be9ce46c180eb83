/*
 * Spawns the collectable shells, counts them on screen and hangs a wind chime once all are taken.
 * Readying the node finds the terrain, fetches the chime clip and fills two parallel vectors,
 * shells and collected, which share one index. A pickup enters through collect_shell and a saved
 * game through apply_collected_mask; both update the flags and the counter, and both can lead to
 * build_reward_chime, which builds its node just once. From then on the per-frame step sways the
 * chime and rings it at random intervals.
 */
#include "props/shell_field.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/font.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "props/beach_shell.h"
#include "ui_styles.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

const float ShellField::SHELL_X[SHELL_COUNT] = { -16.2f, -14.4f, -12.7f, -11.0f, -9.3f, -7.3f, -4.2f, -1.0f, 2.6f, 6.0f };

namespace {

const Color SHELL_FIELD_PALETTE[5] = {
	Color(0.96f, 0.88f, 0.76f),
	Color(0.98f, 0.78f, 0.72f),
	Color(0.90f, 0.82f, 0.92f),
	Color(0.98f, 0.93f, 0.80f),
	Color(0.86f, 0.90f, 0.86f),
};

// The colour with its red, green and blue scaled, alpha kept.
Color darker(const Color &p_color, float p_factor) {
	return Color(p_color.r * p_factor, p_color.g * p_factor, p_color.b * p_factor, p_color.a);
}

MeshInstance3D *shell_field_add_mesh(Node *p_parent, const Ref<Mesh> &p_mesh, const Vector3 &p_position, const Vector3 &p_scale) {
	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_mesh(p_mesh);
	instance->set_position(p_position);
	instance->set_scale(p_scale);
	p_parent->add_child(instance);
	return instance;
}

} // namespace

void ShellField::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_collected_mask"), &ShellField::get_collected_mask);
	ClassDB::bind_method(D_METHOD("apply_collected_mask", "mask"), &ShellField::apply_collected_mask);
	ClassDB::bind_method(D_METHOD("get_collected_count"), &ShellField::get_collected_count);
	ClassDB::bind_method(D_METHOD("get_total"), &ShellField::get_total);
	ClassDB::bind_method(D_METHOD("get_has_reward"), &ShellField::get_has_reward);
}

void ShellField::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// The clip job starts on entering the tree, which comes before READY, where
				// take_clip_stream collects its result.
				chime_job.start(&ShellField::synth_chime);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			terrain = find_terrain(this, Lookup::SIBLING, true);
			// The stream has to exist before the voice is made from it, and build_reward_chime
			// later hands the same stream to the reward's own voice.
			chime_stream = take_clip_stream(chime_job, &ShellField::synth_chime, false);
			pickup_player = add_voice(this, "ShellChime", chime_stream, -8.0f, 22.0f);
			spawn_shells();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			advance(float(get_process_delta_time()));
		} break;
	}
}

void ShellField::spawn_shells() {
	const Ref<Shader> toon = load_toon_shader();
	const Ref<SphereMesh> body_mesh = make_sphere_mesh(0.18f, 0.36f, 14, 7);
	// A local generator with a fixed seed repeats the same layout each run. Every shell draws
	// three numbers in the order a, b, c, so adding or reordering draws turns all the later shells
	// differently.
	std::mt19937 layout(LAYOUT_SEED);
	const float water = terrain ? terrain->water_level : -0.55f;

	for (int i = 0; i < SHELL_COUNT; i++) {
		const float x = SHELL_X[i];
		Vector3 ground;
		if (terrain) {
			// Walk inland from the waterline until the sand is dry.
			float z = -11.6f;
			// The height is compared with the water plus a margin of 0.02, and the search ends
			// after 40 samples 0.22 apart, so a beach that stays wet cannot loop forever.
			float h = 0.0f;
			for (int sample = 0; sample < 40; sample++) {
				h = terrain->height_at(x, z);
				if (h > water + 0.02f) {
					break;
				}
				z -= 0.22f;
			}
			ground = Vector3(x, h + 0.035f, z);
		} else {
			// With no terrain and the fallback water level of -0.55, the shell ends up at a height
			// of -1.015.
			ground = Vector3(x, water - 0.5f + 0.035f, -11.6f);
		}

		BeachShell *shell = memnew(BeachShell);
		shell->set_name(vformat("Shell%d", i));
		// The index equals the shell's slot in shells and collected, because both vectors grow by
		// one at the end of each pass.
		shell->index = i;
		shell->owner_field = this;
		add_child(shell);
		// A global position needs the node inside the tree, so this follows add_child.
		shell->set_global_position(ground);
		// a and c are slight tilts, starting at -0.04 rad and staying below 0.11, while b spreads
		// over about a full turn of 6.28 rad.
		const float a = float(rand_mod(layout, 100)) * 0.0015f - 0.04f;
		const float b = float(rand_mod(layout, 628)) * 0.01f;
		const float c = float(rand_mod(layout, 100)) * 0.0015f - 0.04f;
		shell->set_rotation(Vector3(c, b, a));

		const Color colour = SHELL_FIELD_PALETTE[i % 5];
		MeshInstance3D *body = shell_field_add_mesh(shell, body_mesh, Vector3(), Vector3(1.0f, 0.26f, 0.9f));
		Ref<ShaderMaterial> body_material = make_toon_material(toon, colour, 0.55f);
		body->set_material_override(body_material);

		for (int j = 0; j < 7; j++) {
			// Seven ribs fan out from -0.95 to about 0.95 rad, the fourth pointing almost straight
			// ahead. Turning each rib by the same theta that places it lines its long z side up
			// with the fan.
			const float theta = 0.316f * float(j) - 0.95f;
			Ref<BoxMesh> rib;
			rib.instantiate();
			rib->set_size(Vector3(0.012f, 0.012f, 0.3f));
			rib->set_material(make_toon_material(toon, darker(colour, 0.86f), 0.2f));
			MeshInstance3D *piece = shell_field_add_mesh(shell, rib, Vector3(0.075f * std::sin(theta), 0.045f, 0.1f * std::cos(theta)), Vector3(1.0f, 1.0f, 1.0f));
			piece->set_rotation(Vector3(0.0f, theta, 0.0f));
		}

		Ref<SphereMesh> hinge = make_sphere_mesh(0.045f, 0.09f, 8, 5);
		hinge->set_material(make_toon_material(toon, darker(colour, 0.82f), 0.4f));
		shell_field_add_mesh(shell, hinge, Vector3(0.0f, 0.015f, -0.175f), Vector3(1.5f, 0.45f, 0.75f));

		shells.push_back(shell);
		collected.push_back(false);
	}
	// The first call builds the counter, after the loop so that the total already counts every
	// shell.
	update_hud();
}

void ShellField::collect_shell(int p_index, const Vector3 &p_player_pos) {
	// A bad index or a shell already taken is ignored, so one shell can neither count nor chime
	// twice.
	if (p_index < 0 || p_index >= int(shells.size()) || p_index >= int(collected.size()) || collected[size_t(p_index)]) {
		return;
	}
	// Set before counting, so that taken includes this shell and the tenth pickup gives taken
	// equal to total.
	collected[size_t(p_index)] = true;
	shells[size_t(p_index)]->set_collected(true);
	update_hud();
	const int taken = get_collected_count();
	const int total = get_total();

	if (pickup_player) {
		pickup_player->set_global_position(p_player_pos + Vector3(0.0f, 0.8f, 0.0f));
		// The last shell chimes a little higher and 3 dB louder than the others.
		const bool last = taken >= total;
		pickup_player->set_pitch_scale(last ? 1.12f : 1.0f);
		pickup_player->set_volume_db(last ? -5.0f : -8.0f);
		pickup_player->play(0.0);
	}

	Node *director = find_sibling<Node>(this, "GameDirector");
	// The hint and the reward below both depend on finding the director.
	if (!director) {
		return;
	}
	director->call("on_shell_collected");
	if (taken < total) {
		flash_hint(this, String::utf8("拾到一枚贝壳（") + itos(taken) + " / " + itos(total) + String::utf8("）"), 2.4f, Lookup::SIBLING);
	} else {
		build_reward_chime();
		flash_hint(this, String::utf8("十枚贝壳集齐了 · 长椅旁挂起一串贝壳风铃"), 5.0f, Lookup::SIBLING);
	}
}

void ShellField::update_hud() {
	// The panel is built on the first call only; later calls just rewrite the text.
	if (!counter_label) {
		hud_layer = memnew(CanvasLayer);
		hud_layer->set_name("ShellHUD");
		hud_layer->set_layer(6);
		add_child(hud_layer);

		PanelContainer *panel = memnew(PanelContainer);
		panel->set_name("ShellCounterPanel");
		panel->set_anchors_preset(Control::PRESET_BOTTOM_LEFT);
		// The offsets count from the bottom left corner, so the panel spans 12 to 140 across and
		// 14 to 46 above the lower edge.
		panel->set_offset(SIDE_LEFT, 12.0f);
		panel->set_offset(SIDE_RIGHT, 140.0f);
		panel->set_offset(SIDE_TOP, -46.0f);
		panel->set_offset(SIDE_BOTTOM, -14.0f);
		panel->set_custom_minimum_size(Vector2(118.0f, 0.0f));
		panel->add_theme_stylebox_override("panel", make_wood_panel_style(12.0f, 14.0f, Color(1.0f, 1.0f, 1.0f, 0.95f)));
		hud_layer->add_child(panel);

		counter_label = memnew(Label);
		counter_label->set_name("ShellCounter");
		counter_label->add_theme_font_size_override("font_size", 18);
		counter_label->add_theme_color_override("font_color", Color(1.0f, 0.95f, 0.8f, 1.0f));
		counter_label->add_theme_color_override("font_outline_color", Color(0.12f, 0.08f, 0.04f, 1.0f));
		counter_label->add_theme_constant_override("outline_size", 4);
		Ref<Font> font = load_game_font();
		if (font.is_valid()) {
			counter_label->add_theme_font_override("font", font);
		}
		panel->add_child(counter_label);
	}
	counter_label->set_text(String::utf8("贝壳  ") + itos(get_collected_count()) + " / " + itos(get_total()));
}

// Character i belongs to shell i: with ten shells, of which 0 and 2 are taken, the mask is
// "1010000000".
String ShellField::get_collected_mask() const {
	String mask;
	for (const bool taken : collected) {
		mask += taken ? "1" : "0";
	}
	return mask;
}

int ShellField::get_collected_count() const {
	int count = 0;
	for (const bool taken : collected) {
		count += taken ? 1 : 0;
	}
	return count;
}

void ShellField::apply_collected_mask(const String &p_mask) {
	// A mask of the wrong length changes nothing, which includes any non-empty mask that arrives
	// before the shells are spawned.
	if (p_mask.length() != int64_t(shells.size()) || shells.size() != collected.size()) {
		return;
	}
	for (size_t i = 0; i < shells.size(); i++) {
		// Any character other than 1 means not taken, so applying a mask can also put a shell
		// back.
		const bool taken = p_mask[int64_t(i)] == U'1';
		collected[i] = taken;
		shells[i]->set_collected(taken);
	}
	update_hud();
	// A restored full set hangs the reward without the pickup sound, the hint or the report to the
	// director.
	if (get_collected_count() == get_total()) {
		build_reward_chime();
	}
}

void ShellField::build_reward_chime() {
	// Both the pickup and the restore path come here, and this keeps a second chime from being
	// hung. If the bench is not found, chime stays null and a later call can try again.
	if (chime) {
		return;
	}
	Node3D *bench = find_sibling<Node3D>(this, "Bench");
	if (!bench) {
		return;
	}
	const Ref<Shader> toon = load_toon_shader();
	chime = memnew(Node3D);
	chime->set_name("ShellChime");
	bench->add_child(chime);
	// Set on a child of the bench, so the offset is in the bench's own space and follows it.
	chime->set_position(Vector3(0.55f, 1.12f, 1.02f));

	add_toon_box(chime, toon, Vector3(0.36f, 0.035f, 0.035f), Vector3(), Color(0.38f, 0.26f, 0.14f));
	for (int k = 0; k < 5; k++) {
		// The remainder (7 * k) % 5 runs 0, 2, 4, 1, 3, giving five different lengths: 0.22,
		// 0.276, 0.332, 0.248 and 0.304.
		const float length = 0.22f + 0.028f * float((7 * k) % 5);
		const float x = 0.07f * float(k) - 0.14f;
		// A box is centred on its position, so it is lowered by half its length to put the top of
		// every string at -0.02, whatever the length.
		add_toon_box(chime, toon, Vector3(0.008f, length, 0.008f), Vector3(x, -length / 2.0f - 0.02f, 0.0f), Color(0.72f, 0.66f, 0.52f));
		Ref<SphereMesh> shell = make_sphere_mesh(0.052f, 0.104f, 10, 5);
		shell->set_material(make_toon_material(toon, SHELL_FIELD_PALETTE[k], 0.5f));
		shell_field_add_mesh(chime, shell, Vector3(x, -length - 0.05f, 0.0f), Vector3(1.0f, 0.5f, 0.9f))->set_name(vformat("ChimeShell%d", k));
	}

	chime_voice = add_voice(chime, "ShellChimeVoice", chime_stream, -17.0f, 22.0f);
}

void ShellField::advance(float p_delta) {
	// Sway time runs even before the reward exists, but the ring timer does not, so the first ring
	// comes due 9 seconds after the chime is hung.
	sway_time += p_delta;
	if (!chime) {
		return;
	}
	const float s = sway_time;
	chime->set_rotation(Vector3(0.035f * std::sin(1.05f * s + 0.5f), 0.0f, 0.06f * std::sin(0.87f * s) + 0.015f * std::sin(2.3f * s)));

	ring_timer -= p_delta;
	if (ring_timer > 0.0f) {
		return;
	}
	Node3D *listener = find_sibling<Node3D>(this, "Player");
	// With no Player node to measure from, the chime counts as in range.
	const bool in_range = !listener || listener->get_global_position().distance_to(chime->get_global_position()) < RING_RANGE;
	if (in_range && chime_voice && !chime_voice->is_playing()) {
		chime_voice->set_global_position(chime->get_global_position());
		chime_voice->set_pitch_scale(0.86f + 0.0014f * float(rand_mod(rng, 100)));
		chime_voice->set_volume_db(-17.0f);
		chime_voice->play(0.0);
	}
	// Rearmed even when no ring was played, so a player who walks into range may wait up to about
	// 16 seconds.
	ring_timer = 8.0f + 0.009f * float(rand_mod(rng, 900));
}

ClipSamples ShellField::synth_chime() {
	return synth_samples(CHIME_FRAMES, [](int64_t p_i) {
		const float t = clip_time(p_i);
		const float e1 = std::exp(-5.5f * t);
		// The second note's envelope is zero until 0.13 s and then decays from its own start, not
		// from the clip's.
		const float e2 = t > 0.13f ? std::exp(-5.5f * (t - 0.13f)) : 0.0f;
		// A 6 ms fade-in keeps the sound from starting with a click. The three weights add up to
		// 0.98, so the mix stays within 1 before scaling.
		const float attack = std::clamp(t / 0.006f, 0.0f, 1.0f);
		// 1318.5 Hz and 2637 Hz from the start, 1975.5 Hz entering at 0.13 s.
		const float v = (0.5f * std::sin(8284.38f * t) * e1 + 0.38f * std::sin(12412.433f * t) * e2 + 0.1f * std::sin(16568.76f * t) * e1) * attack;
		return sample_scaled_clamp(v, 15000.0f);
	});
}

Ref<AudioStreamWAV> ShellField::make_chime_sound() {
	return make_clip_stream(synth_chime(), false);
}

} // namespace godot
