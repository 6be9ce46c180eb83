#include "entities/player/player.h"

#include "interactables/interactable.h"

#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/world3d.hpp>

#include <algorithm>

namespace godot {

namespace {

const Vector3 PROMPT_LIFT(0.0f, 0.85f, 0.0f);

} // namespace

Ref<PhysicsRayQueryParameters3D> Player::_ray_query(const Vector3 &p_from, const Vector3 &p_to) {
	if (ray_query.is_null()) {
		TypedArray<RID> exclude;
		exclude.push_back(get_rid());
		ray_query = PhysicsRayQueryParameters3D::create(p_from, p_to, 1, exclude);
	} else {
		ray_query->set_from(p_from);
		ray_query->set_to(p_to);
	}
	return ray_query;
}

// Whether p_a comes before p_b in the group "interactables", as a walk over the group meets them.
bool Player::_listed_before(const Interactable *p_a, const Interactable *p_b) const {
	const TypedArray<Node> listed = get_tree()->get_nodes_in_group("interactables");
	for (int64_t i = 0; i < listed.size(); i++) {
		const Object *node = listed[i];
		if (node == p_a || node == p_b) {
			return node == p_a;
		}
	}
	return false;
}

void Player::scan_interactables() {
	const Vector3 p = get_global_position();
	const Vector3 eye = p + Vector3(0.0f, 1.25f, 0.0f);
	Ref<World3D> world = get_world_3d();
	PhysicsDirectSpaceState3D *space = world.is_valid() ? world->get_direct_space_state() : nullptr;

	// The members of the group "interactables" in this tree, read from the list of Interactables inside
	// a tree rather than from a copy of the group. The nearest wins; of equally near ones, the one the
	// group lists first, as a walk over the group in its order would choose.
	static const StringName group("interactables");
	SceneTree *tree = get_tree();
	float best = 1e9f;
	Interactable *chosen = nullptr;
	const std::vector<Interactable *> &inside = Interactable::get_inside_list();
	for (size_t i = 0; i < inside.size(); i++) {
		Interactable *item = inside[i];
		if (item->get_tree() != tree) {
			continue;
		}
		// Reach before membership: both are plain queries, and most of the list is out of reach.
		const Vector3 ip = item->get_interact_pos();
		const float d2 = (ip - p).length_squared();
		const float reach = item->get_interact_distance();
		if (d2 > reach * reach || !item->is_in_group(group)) {
			continue;
		}
		if (item->requires_line_of_sight() && space) {
			const Dictionary hit = space->intersect_ray(_ray_query(eye, ip));
			// A hit within 0.28 m of the point is usually the object itself.
			if (!hit.is_empty() && (ip - eye).length() - 0.28f > (Vector3(hit["position"]) - eye).length()) {
				continue;
			}
		}
		if (d2 < best || (chosen && d2 == best && _listed_before(item, chosen))) {
			best = d2;
			chosen = item;
		}
	}

	if (chosen != interact_target && prompt_label) {
		interact_target = chosen;
		if (chosen) {
			const String prompt = chosen->get_prompt();
			prompt_label->set_text(prompt);
			prompt_label->set_global_position(chosen->get_interact_pos() + PROMPT_LIFT);
			prompt_label->set_visible(true);
			_hint_text(prompt);
			_hint_visible(true);
		} else {
			prompt_label->set_visible(false);
			_hint_visible(false);
		}
	}
	if (hud_hidden) {
		if (prompt_label) {
			prompt_label->set_visible(false);
		}
		_hint_visible(false);
	}
	if (interact_target && prompt_label && prompt_label->is_visible()) {
		const String prompt = interact_target->get_prompt();
		prompt_label->set_text(prompt);
		prompt_label->set_global_position(interact_target->get_interact_pos() + PROMPT_LIFT);
		_hint_text(prompt);
	}
	if (target_ring) {
		const bool ring = interact_target && !photo_mode && !hud_hidden && !is_sitting && !is_lying && !is_boating && !is_map_open;
		if (ring) {
			target_ring->set_global_position(interact_target->get_global_position() + Vector3(0.0f, 0.06f, 0.0f));
		}
		target_ring->set_visible(ring);
	}

	const bool pressed = interact_input();
	if (interact_cooldown > 0.0f) {
		interact_key_prev = pressed;
		interact_cooldown = std::max(0.0f, interact_cooldown - float(get_physics_process_delta_time()));
	} else if (pressed) {
		if (!interact_key_prev && interact_target) {
			interact_target->interact(p);
			interact_nod_time = 0.5;
			if (ui_voice) {
				play_ui_sound(0);
			}
			pad_rumble(0.18f, 0.22f, 0.09f);
		}
		interact_key_prev = true;
	} else {
		interact_key_prev = false;
	}
}

} // namespace godot
