/*
 * Stacks unlit lanterns at the dock and, on each accepted interaction, adds a floating one as a
 * child node with a record in lanterns. The per-frame step then ages, moves and lights the records
 * that still have life. A spent lantern is hidden but its record stays, so an index keeps meaning
 * the same lantern. Terrain and sky are looked up when the node is ready, before the first step
 * needs them.
 */
#include "props/wish_lantern_dock.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/box_mesh.hpp>

#include <cmath>

namespace godot {

namespace {

const Color FRAME(0.38f, 0.24f, 0.12f);

// Spent lanterns stay in the list, so its size is not the number on the water; this test is what
// the limit in interact counts by.
bool afloat(const WishLanternDock::Lantern &p_lantern) {
	const Node3D *node = p_lantern.node.get();
	return p_lantern.life > 0.0f && node && node->is_visible();
}

} // namespace

void WishLanternDock::_bind_methods() {
	bind_interactable_operations<WishLanternDock>();
	ClassDB::bind_method(D_METHOD("get_active_count"), &WishLanternDock::get_active_count);
	ClassDB::bind_method(D_METHOD("get_light_energy"), &WishLanternDock::get_light_energy);
	ClassDB::bind_method(D_METHOD("get_released_pos", "index"), &WishLanternDock::get_released_pos);
}

String WishLanternDock::get_prompt() const {
	return String::utf8("按 E 放一盏河灯");
}

Vector3 WishLanternDock::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.45f, 0);
}

int WishLanternDock::get_active_count() const {
	int count = 0;
	for (const Lantern &lantern : lanterns) {
		count += afloat(lantern) ? 1 : 0;
	}
	return count;
}

float WishLanternDock::get_light_energy() const {
	// The first lantern whose node is visible answers for all. Its light may itself be hidden by
	// day, and the energy is then still reported.
	for (const Lantern &lantern : lanterns) {
		const OmniLight3D *light = lantern.light.get();
		const Node3D *node = lantern.node.get();
		if (light && node && node->is_visible()) {
			return light->get_param(Light3D::PARAM_ENERGY);
		}
	}
	return 0.0f;
}

Vector3 WishLanternDock::get_released_pos(int p_index) const {
	// A bad index and a freed node both give the zero vector. A spent lantern still gives the
	// place where it stopped, as its node is only hidden.
	if (p_index < 0 || p_index >= static_cast<int>(lanterns.size())) {
		return Vector3();
	}
	const Node3D *node = lanterns[p_index].node.get();
	return node ? node->get_global_position() : Vector3();
}

void WishLanternDock::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			terrain.set(find_sibling<TerrainBuilder>(this, "Terrain"));
			sky.set(find_sibling<SkyCycle>(this, "SkyCycle"));
			// The level is read once here; without a terrain the default from the header stays in
			// use.
			if (const TerrainBuilder *ground = terrain.get()) {
				water_level = ground->water_level;
			}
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

void WishLanternDock::build() {
	const Ref<Shader> shader = load_toon_shader();
	for (int i = 0; i < 3; i++) {
		// Each lantern raises the next by 0.17, so the paper boxes centre at 0.09, 0.26 and 0.43.
		const float level = 0.17f * static_cast<float>(i);
		add_toon_box(this, shader, Vector3(0.22f, 0.17f, 0.22f), Vector3(0, 0.09f + level, 0), Color(0.94f, 0.86f, 0.66f));
		add_toon_box(this, shader, Vector3(0.25f, 0.025f, 0.25f), Vector3(0, 0.18f + level, 0), Color(0.40f, 0.27f, 0.14f));
	}
}

void WishLanternDock::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// The cooldown alone would let about nine lanterns overlap, 45 s of life at one per 5 s, so
	// the count is capped as well. A refused press changes nothing and is not reported to the
	// director.
	if (cooldown > 0.0f || get_active_count() >= MAX_AFLOAT) {
		return;
	}
	release();
	cooldown = COOLDOWN;
	call_if_present(find_sibling<Node>(this, "GameDirector"), "on_wish_lantern");
	flash_hint(this, String::utf8("放下一盏河灯 · 愿今夜好梦"), 3.2f, Lookup::SIBLING);
}

void WishLanternDock::release() {
	const Ref<Shader> shader = load_toon_shader();
	// The size before the push is the new lantern's index. As records are not removed, the names
	// do not repeat.
	const int n = static_cast<int>(lanterns.size());
	Node3D *node = memnew(Node3D);
	node->set_name(String("WishLantern") + String::num_int64(n));
	add_child(node);
	const Vector3 dock = get_global_position();
	// The node must already be in the tree for a global position to hold. The offset of 1 runs
	// along the world's z, however the dock is turned.
	node->set_global_position(Vector3(dock.x, water_level + 0.03f, dock.z + 1.0f));

	Lantern lantern;
	// A world direction, almost straight along z. At 0.22 per second for 45 s a lantern travels
	// about 9.9.
	lantern.drift_dir = Vector3(0.05f, 0, 1).normalized();
	lantern.life = LIFE;
	// Gives neighbours a different bob and turn. The values run from 0 to 5.94, just under a full
	// turn, before they repeat.
	lantern.phase = static_cast<float>(n % 100) * 0.06f;

	// Each lantern gets its own material because step changes the glow through the record's
	// reference; a shared one would light them all alike.
	lantern.material.instantiate();
	lantern.material->set_albedo(Color(0.98f, 0.88f, 0.66f));
	lantern.material->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	lantern.material->set_emission(Color(1, 0.72f, 0.35f));
	lantern.material->set_emission_energy_multiplier(0.18f);
	Ref<BoxMesh> paper;
	paper.instantiate();
	paper->set_size(Vector3(0.24f, 0.26f, 0.24f));
	paper->set_material(lantern.material);
	MeshInstance3D *body = memnew(MeshInstance3D);
	body->set_mesh(paper);
	body->set_position(Vector3(0, 0.16f, 0));
	node->add_child(body);

	add_toon_box(node, shader, Vector3(0.27f, 0.03f, 0.27f), Vector3(0, 0.30f, 0), FRAME);
	add_toon_box(node, shader, Vector3(0.27f, 0.03f, 0.27f), Vector3(0, 0.03f, 0), FRAME);

	Ref<StandardMaterial3D> flame_paint;
	flame_paint.instantiate();
	flame_paint->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	flame_paint->set_albedo(Color(1, 0.85f, 0.45f));
	const Ref<SphereMesh> flame_mesh = make_sphere_mesh(0.035f, 0.07f, 6, 4);
	flame_mesh->set_material(flame_paint);
	MeshInstance3D *flame = memnew(MeshInstance3D);
	flame->set_mesh(flame_mesh);
	flame->set_position(Vector3(0, 0.14f, 0));
	node->add_child(flame);

	OmniLight3D *light = memnew(OmniLight3D);
	light->set_name("WishLight");
	light->set_position(Vector3(0, 0.18f, 0));
	light->set_color(Color(1, 0.70f, 0.36f));
	light->set_param(Light3D::PARAM_RANGE, 3.4f);
	// Starts dark and hidden; the next step sets both from the night.
	light->set_param(Light3D::PARAM_ENERGY, 0.0f);
	light->hide();
	node->add_child(light);

	lantern.node.set(node);
	lantern.body.set(body);
	lantern.light.set(light);
	// The vector may move its contents here, so references to earlier records do not outlive a
	// release.
	lanterns.push_back(lantern);
}

void WishLanternDock::step(float p_delta) {
	clock += p_delta;
	if (cooldown > 0.0f) {
		cooldown = std::fmax(0.0f, cooldown - p_delta);
	}
	const SkyCycle *cycle = sky.get();
	// Glow climbs from 0 at a night factor of 0.25 through 0.5 at 0.45 to 1 at 0.65, and stays 0
	// without a sky.
	const float glow = cycle ? std::fmin(std::fmax((cycle->get_night_factor() - 0.25f) / 0.4f, 0.0f), 1.0f) : 0.0f;

	for (Lantern &lantern : lanterns) {
		Node3D *node = lantern.node.get();
		if (!node || lantern.life <= 0.0f) {
			continue;
		}
		lantern.life -= p_delta;
		Vector3 p = node->get_global_position();
		p.x += lantern.drift_dir.x * DRIFT_SPEED * p_delta;
		p.z += lantern.drift_dir.z * DRIFT_SPEED * p_delta;
		// Height comes from the clock rather than from the last height, so the bob cannot creep.
		// It stays 0.005 to 0.055 above the water level.
		p.y = water_level + 0.03f + 0.025f * std::sin(1.6f * clock + lantern.phase);
		node->set_global_position(p);
		node->set_rotation(Vector3(0.03f * std::sin(1.1f * clock + lantern.phase), 0.25f * clock + lantern.phase, 0.03f * std::sin(0.9f * clock + lantern.phase)));
		if (OmniLight3D *light = lantern.light.get()) {
			// At full glow the flicker keeps the energy between about 0.28 and 0.33.
			light->set_param(Light3D::PARAM_ENERGY, (0.9f + 0.08f * std::sin(6.5f * clock + lantern.phase)) * 0.34f * glow);
			light->set_visible(glow > 0.03f);
		}
		if (lantern.material.is_valid()) {
			lantern.material->set_emission_energy_multiplier(0.18f + 1.8f * glow);
		}
		// Runs once per lantern, since the check at the top of the loop skips it from the next
		// frame on.
		if (lantern.life <= 0.0f) {
			node->hide();
		}
	}
}

} // namespace godot
