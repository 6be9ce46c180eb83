/*
 * Builds three dewy spider webs with a spider on the first, then animates them each frame from the
 * sky and the player. The build makes each web a node with multimesh layers for spokes, rings and
 * drops, and stores where each drop belongs. The frame step eases one shared dew amount toward
 * dew_target, hides the webs in heavy rain, sways them, sizes the drops and moves the spider aside
 * when the player comes near. The getters report what the last completed frame decided.
 */
#include "props/dew_webs.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// position is the hub relative to the set, and radius is the length of a spoke as well as the size
// of the outermost ring.
struct WebLayout {
	Vector3 position;
	float radius;
	float yaw;
};

// The yaw is 0.35·w − 0.2.
const WebLayout WEB_TABLE[DewWebs::WEB_COUNT] = {
	{ Vector3(0, 1.05f, 0), 0.34f, -0.2f },
	{ Vector3(0.52f, 0.86f, 0.1f), 0.27f, 0.15f },
	{ Vector3(-0.48f, 1.16f, 0.06f), 0.24f, 0.5f },
};

const Vector3 SPIDER_REST(0, 0, 0.02f);
// A zero scale collapses a drop to a point, which hides single instances without changing the
// instance count.
const Transform3D HIDDEN_DROP(Basis::from_scale(Vector3()), Vector3());

Ref<MultiMesh> add_web_layer(Node *p_web, const Ref<Mesh> &p_mesh, int p_count) {
	Ref<MultiMesh> multi;
	multi.instantiate();
	// The format must be set while the instance count is still 0, because the engine refuses to
	// change it afterwards.
	multi->set_transform_format(MultiMesh::TRANSFORM_3D);
	multi->set_mesh(p_mesh);
	multi->set_instance_count(p_count);
	MultiMeshInstance3D *layer = memnew(MultiMeshInstance3D);
	layer->set_multimesh(multi);
	layer->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	p_web->add_child(layer);
	return multi;
}

} // namespace

int DewWebs::get_web_count() const {
	return WEB_COUNT;
}

int DewWebs::get_dew_visible() const {
	return dew_visible;
}

bool DewWebs::get_spider_out() const {
	return spider_out;
}

bool DewWebs::get_webs_visible() const {
	return webs_visible;
}

void DewWebs::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_web_count"), &DewWebs::get_web_count);
	ClassDB::bind_method(D_METHOD("get_dew_visible"), &DewWebs::get_dew_visible);
	ClassDB::bind_method(D_METHOD("get_spider_out"), &DewWebs::get_spider_out);
	ClassDB::bind_method(D_METHOD("get_webs_visible"), &DewWebs::get_webs_visible);
}

void DewWebs::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
			// Enabled only after build, so process_frame never runs in the editor, where nothing
			// was built.
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

// Half a sine wave over the morning: 0 at 0.22, full at 0.30 and 0 again at 0.38, scaled down by
// rain. At 0.26 with rain 0.5 it gives 0.5 · sin(π/4), about 0.35.
float DewWebs::dew_target(float p_time_of_day, float p_rain) {
	if (p_time_of_day <= 0.22f || p_time_of_day >= 0.38f) {
		return 0.0f;
	}
	return Math::clamp(1.0f - p_rain, 0.0f, 1.0f) * std::sin(static_cast<float>(Math_PI) * (p_time_of_day - 0.22f) / 0.16f);
}

void DewWebs::build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	Ref<StandardMaterial3D> silk = make_fade_material(Color(0.92f, 0.95f, 0.98f, 0.38f));
	silk->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
	// One unit long, so a spoke's y scale is directly its length.
	Ref<PrimitiveMesh> thread = make_cylinder_mesh(0.003f, 0.003f, 1.0f, 4, 1);
	thread->set_material(silk);
	Ref<PrimitiveMesh> drop = make_sphere_mesh(0.008f, 0.016f, 4, 2);
	drop->set_material(make_fade_material(Color(0.82f, 0.93f, 1.0f, 0.85f)));
	Ref<PrimitiveMesh> ring = make_torus_mesh(0.985f, 1.0f, 20, 3);
	ring->set_material(silk);

	for (int w = 0; w < WEB_COUNT; w++) {
		const WebLayout &layout = WEB_TABLE[w];
		const float radius = layout.radius;
		Node3D *web = memnew(Node3D);
		web->set_name(String("Web") + String::num_int64(w));
		web->set_position(layout.position);
		web->set_rotation(Vector3(0, layout.yaw, 0));
		add_child(web);
		webs[w] = web;

		Ref<MultiMesh> spokes = add_web_layer(web, thread, 8);
		for (int i = 0; i < 8; i++) {
			const float a = static_cast<float>(i) * 0.7854f;
			// The thread runs along y, so it turns by its angle less a quarter turn: spoke 0
			// points along x. Its centre lies half a radius out, so it reaches from hub to rim; on
			// web 0 that is 0.34 long, centred at 0.17.
			const Basis turn(Vector3(0, 0, 1), a - static_cast<float>(Math_PI) / 2);
			spokes->set_instance_transform(i, Transform3D(turn * Basis::from_scale(Vector3(1, radius, 1)), 0.5f * radius * Vector3(std::cos(a), std::sin(a), 0)));
		}
		Ref<MultiMesh> rings = add_web_layer(web, ring, 3);
		for (int k = 1; k <= 3; k++) {
			const float scale = static_cast<float>(k) * radius / 3.0f;
			// The torus lies flat in xz, so it is first stood up into the web's plane and then
			// scaled in x and y. Web 0 gets rings of about 0.11, 0.23 and 0.34.
			rings->set_instance_transform(k - 1, Transform3D(Basis::from_scale(Vector3(scale, scale, 1)) * Basis(Vector3(1, 0, 0), static_cast<float>(Math_PI) / 2), Vector3()));
		}
		dew_meshes[w] = add_web_layer(web, drop, DROPS_PER_WEB);
		for (int j = 0; j < DROPS_PER_WEB; j++) {
			const float phi = 0.9f * static_cast<float>(j) + 0.7f * static_cast<float>(w);
			// The drops cycle through 0.25, 0.6 and 0.95 of the radius, and adding w shifts the
			// cycle on each web. Web 1's drop 1 lands at 0.95 · 0.27, about 0.26 from the hub.
			const float r = (0.25f + 0.35f * static_cast<float>((j + w) % 3)) * radius;
			drop_pos[w][j] = Vector3(r * std::cos(phi), r * std::sin(phi), 0.006f);
			dew_meshes[w]->set_instance_transform(j, HIDDEN_DROP);
		}
	}

	spider = memnew(Node3D);
	spider->set_name("Spider");
	spider->set_position(SPIDER_REST);
	// The spider hangs from web 0, so it sways with it and its positions are relative to that hub.
	// The web must therefore exist first.
	webs[0]->add_child(spider);
	add_toon_sphere(spider, toon, Vector3(), Color(0.16f, 0.12f, 0.1f), 0.03f);
	add_toon_sphere(spider, toon, Vector3(0, -0.035f, 0), Color(0.22f, 0.15f, 0.11f), 0.042f);
	for (int k = 0; k < 8; k++) {
		// Legs k and k + 4 share an angle and mirror each other in x and in tilt.
		const float theta = static_cast<float>(k % 4) * 0.55f + static_cast<float>(Math_PI) / 2;
		const float side = k < 4 ? -1.0f : 1.0f;
		add_toon_box(spider, toon, Vector3(0.006f, 0.075f, 0.006f), Vector3(side * 0.045f * std::cos(theta), -0.01f, 0.045f * std::sin(theta)), Color(0.18f, 0.13f, 0.1f), Vector3(0, theta, 0.7f * side));
	}
}

void DewWebs::process_frame(float p_delta) {
	time += p_delta;
	if (!is_inside_tree() || !get_tree()->get_root()) {
		return;
	}
	const Node3D *visitor = keep_neighbour(player, this, "Player", Lookup::FROM_ROOT);
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);

	// Without a sky the webs stay visible but dry, since the dew target is then 0.
	const bool show = !cycle || cycle->rain_amount < 0.55f;
	const float target = cycle ? dew_target(cycle->time_of_day, cycle->rain_amount) : 0.0f;
	dew = ease_toward(dew, target, 0.5f, p_delta);
	if (show != webs_visible) {
		webs_visible = show;
		for (Node3D *web : webs) {
			if (web) {
				web->set_visible(show);
			}
		}
		if (spider) {
			spider->set_visible(show);
		}
	}

	for (int w = 0; w < WEB_COUNT; w++) {
		if (webs[w]) {
			const float fw = static_cast<float>(w);
			// The yaw from the table is written again each frame because set_rotation replaces all
			// three angles. Working from time rather than adding steps keeps the sway from
			// drifting, and the w terms put the webs out of step.
			webs[w]->set_rotation(Vector3(0.02f * std::sin(0.9f * time + fw), WEB_TABLE[w].yaw, 0.025f * std::sin(1.3f * time + 1.7f * fw)));
		}
	}

	dew_visible = 0;
	const bool beaded = webs_visible && dew > 0.08f;
	// Drops appear just above dew 0.08 at about 0.45 of their size and reach full size at dew 1.
	const float drop_scale = 0.4f + 0.6f * dew;
	for (int w = 0; w < WEB_COUNT; w++) {
		if (dew_meshes[w].is_null()) {
			continue;
		}
		for (int j = 0; j < DROPS_PER_WEB; j++) {
			if (beaded) {
				dew_meshes[w]->set_instance_transform(j, Transform3D(Basis::from_scale(Vector3(drop_scale, drop_scale, drop_scale)), drop_pos[w][j]));
				dew_visible++;
			} else {
				dew_meshes[w]->set_instance_transform(j, HIDDEN_DROP);
			}
		}
	}

	spider_out = false;
	if (spider && webs_visible) {
		// Distance is measured to the hub and not to the spider, so its own retreat cannot change
		// the answer and make it dart back and forth.
		const Vector3 anchor = webs[0] ? webs[0]->get_global_position() : get_global_position();
		const float d = visitor ? anchor.distance_to(visitor->get_global_position()) : 999.0f;
		const bool shy = d < SPIDER_SHY_DISTANCE;
		spider_out = !shy;
		// The hiding spot is about 0.36 from the hub, just past web 0's rim of 0.34.
		const float tx = shy ? 0.27f : 0.0f;
		const float ty = shy ? 0.24f : 0.0f;
		// The share of the remaining way covered this frame, about 0.067 at 60 frames a second.
		// The cap at 1 keeps a long frame from overshooting the target.
		const float v = std::min(1.0f, 4.0f * p_delta);
		Vector3 at = spider->get_position();
		at.x += (tx - at.x) * v;
		at.y += (ty - at.y) * v;
		at.z += (SPIDER_REST.z - at.z) * v;
		spider->set_position(at);
		spider->set_rotation(Vector3(0, 0, 0.05f * std::sin(0.8f * time) + (shy ? 0.3f : 0.0f)));
	}
}

} // namespace godot
