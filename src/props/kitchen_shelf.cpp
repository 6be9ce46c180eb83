/*
 * This builds a dressed wall shelf on READY, outside the editor, and then animates three things on
 * it each frame. The piece list is given the addresses of the flame and dried_herbs members, which
 * is how the built nodes get back to advance. The steam emitter is made separately, after the set.
 * advance flickers the flame, sways the herbs and lets the sky's time of day switch the steam, and
 * it checks each node for null before use.
 */
#include "props/kitchen_shelf.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

constexpr float TOON_PIECE_RIM = 0.2f;

// Lists the pieces in shelf space. Some pieces refer to others by row number, so a row has to be
// added before the pieces that name it. The two out pointers lead to members of the shelf, so they
// stay valid while the list is turned into nodes.
std::vector<DecorPiece> kitchen_shelf_pieces(MeshInstance3D **r_flame, Node3D **r_herbs) {
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(1.0f, 0.05f, 0.28f), Color(0.60f, 0.44f, 0.26f), Vector3(0, 0, 0)),
		decor_box(Vector3(0.05f, 0.18f, 0.20f), Color(0.48f, 0.33f, 0.19f), Vector3(-0.38f, -0.10f, -0.06f)),
		decor_box(Vector3(0.05f, 0.18f, 0.20f), Color(0.48f, 0.33f, 0.19f), Vector3(0.38f, -0.10f, -0.06f)),
		decor_box(Vector3(1.0f, 0.03f, 0.30f), Color(0.70f, 0.62f, 0.46f), Vector3(0, 0.04f, 0)),
		decor_ball(0.085f, Color(0.56f, 0.66f, 0.62f), Vector3(-0.30f, 0.13f, 0), Vector3(1.1f, 0.9f, 1.0f)),
		decor_cylinder(0.015f, 0.03f, 0.12f, 6, Color(0.50f, 0.60f, 0.56f), TOON_PIECE_RIM, Vector3(-0.20f, 0.15f, 0), Vector3(0, 0, -0.9f)),
		decor_torus(0.05f, 0.062f, 14, 3, Color(0.50f, 0.60f, 0.56f), TOON_PIECE_RIM, Vector3(-0.38f, 0.15f, 0), Vector3(1.5707964f, 0, 0)),
		decor_ball(0.03f, Color(0.62f, 0.70f, 0.66f), Vector3(-0.30f, 0.215f, 0)),
	};
	// The two cups, each with its saucer, stand at x -0.08 and 0.06.
	for (int i = 0; i < 2; i++) {
		const float x = 0.14f * static_cast<float>(i) - 0.08f;
		pieces.push_back(decor_cylinder(0.036f, 0.028f, 0.05f, 9, Color(0.92f, 0.90f, 0.84f), TOON_PIECE_RIM, Vector3(x, 0.055f, 0.03f)));
		pieces.push_back(decor_cylinder(0.052f, 0.045f, 0.01f, 10, Color(0.94f, 0.92f, 0.86f), TOON_PIECE_RIM, Vector3(x, 0.025f, 0.03f)));
	}
	// Both jars are of one glass.
	int glass = -1;
	for (int i = 0; i < 2; i++) {
		const float x = 0.22f + 0.1f * static_cast<float>(i);
		DecorPiece jar = decor_jar(0.04f, 0.036f, 0.105f, 9, Color(0.72f, 0.20f, 0.16f, 0.82f), Vector3(x, 0.085f, -0.02f), 0.18f);
		// The first jar is added as a row of its own and its number is kept. The second jar then
		// names that row as the glass it wears, with -1 meaning no row yet.
		if (glass < 0) {
			glass = decor_row(pieces, jar);
		} else {
			pieces.push_back(jar.wearing(glass));
		}
		pieces.push_back(decor_box(Vector3(0.078f, 0.02f, 0.078f), Color(0.86f, 0.78f, 0.58f), Vector3(x, 0.145f, -0.02f)));
	}
	pieces.push_back(decor_box(Vector3(0.18f, 0.055f, 0.12f), Color(0.66f, 0.48f, 0.26f), Vector3(0.33f, 0.06f, 0.14f)));
	pieces.push_back(decor_ball(0.065f, Color(0.80f, 0.58f, 0.30f), Vector3(0.33f, 0.11f, 0.14f), Vector3(1.15f, 0.65f, 0.8f)));
	pieces.push_back(decor_cylinder(0.022f, 0.025f, 0.13f, 8, Color(0.94f, 0.90f, 0.78f), TOON_PIECE_RIM, Vector3(0.06f, 0.085f, -0.06f)));
	pieces.push_back(decor_cylinder(0.04f, 0.045f, 0.018f, 8, Color(0.62f, 0.52f, 0.28f), TOON_PIECE_RIM, Vector3(0.06f, 0.017f, -0.06f)));
	// The candle's top is at 0.085 + 0.065 = 0.15, so a flame at 0.172 sits on it. Candle and
	// flame have to be moved together.
	pieces.push_back(decor_candle(0.014f, 0.045f, Vector3(0.06f, 0.172f, -0.06f)).kept_in(r_flame));
	// The pivot's row number is needed by the sprigs and the tie below, so it goes into the list
	// first.
	const int herbs = decor_row(pieces, decor_pivot("DriedHerbs", Vector3(-0.44f, -0.02f, 0.06f)).kept_in(r_herbs));
	for (int j = -1; j <= 1; j++) {
		const float fj = static_cast<float>(j);
		// Each sprig is 0.22 long and centred 0.11 below the pivot, so its upper end lies about at
		// the pivot and the bunch swings from where it is tied. The outer two are set 0.035 to
		// either side and lean 0.12 radians opposite ways.
		pieces.push_back(decor_box(Vector3(0.03f, 0.22f, 0.03f), Color(0.34f, 0.42f, 0.24f), Vector3(0.035f * fj, -0.11f, 0), Vector3(0, 0, 0.12f * fj)).on(herbs));
	}
	pieces.push_back(decor_box(Vector3(0.12f, 0.015f, 0.015f), Color(0.60f, 0.50f, 0.32f), Vector3()).on(herbs));
	return pieces;
}

} // namespace

// Two sines of unrelated speed keep the flicker from looking regular. At time 0 the second gives
// 0.1 * sin(1.2) = 0.093, so the height is 0.943 and the width 0.8 of that, 0.754.
Vector3 KitchenShelf::flame_scale(float p_t) {
	const float d = 0.85f + 0.15f * std::sin(7.0f * p_t) + 0.1f * std::sin(13.0f * p_t + 1.2f);
	return Vector3(0.8f * d, d, 0.8f * d);
}

// Both bounds are excluded: at exactly 0.2 or 0.42 there is no steam.
bool KitchenShelf::steam_time(float p_time_of_day) {
	return p_time_of_day > 0.2f && p_time_of_day < 0.42f;
}

void KitchenShelf::add_tea_steam() {
	Ref<StandardMaterial3D> vapour = make_fade_material(Color(0.94f, 0.95f, 0.93f, 0.2f));
	const Ref<SphereMesh> puff = make_sphere_mesh(0.022f, 0.044f, 5, 3);
	puff->set_material(vapour);
	tea_steam = memnew(CPUParticles3D);
	tea_steam->set_name("TeaSteam");
	// Ten puffs over a life of 1.6 seconds means a new one about every 0.16 seconds.
	tea_steam->set_amount(10);
	tea_steam->set_lifetime(1.6);
	tea_steam->set_mesh(puff);
	tea_steam->set_direction(Vector3(0, 1, 0));
	tea_steam->set_spread(18.0f);
	// Gravity points up here, so the puffs gather speed as they rise and drift slightly along X.
	tea_steam->set_gravity(Vector3(0.02f, 0.12f, 0));
	tea_steam->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.04f);
	tea_steam->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.12f);
	// The spout, 0.12 long and tipped by 0.9 radians, has its tip near (-0.153, 0.187). The steam
	// starts just above it, so this point must follow if the teapot moves.
	tea_steam->set_position(Vector3(-0.16f, 0.21f, 0));
	tea_steam->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	// Particle nodes emit by default. Off until advance has seen the time of day.
	tea_steam->set_emitting(false);
	add_child(tea_steam);
}

void KitchenShelf::advance(float p_dt) {
	anim_time += p_dt;
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	if (flame) {
		flame->set_scale(flame_scale(anim_time));
	}
	// With no sky there is no steam, but the flame and the herbs still move.
	steam_on = weather && steam_time(weather->time_of_day);
	// Only on a change, so puffs already rising finish their life.
	if (tea_steam && tea_steam->is_emitting() != steam_on) {
		tea_steam->set_emitting(steam_on);
	}
	// The two sines add up to at most 0.08 radians, under five degrees. The value is kept in a
	// member because get_herbs_sway reports it.
	herbs_sway = 0.06f * std::sin(1.1f * anim_time) + 0.02f * std::sin(2.3f * anim_time);
	if (dried_herbs) {
		dried_herbs->set_rotation(Vector3(0, 0, herbs_sway));
	}
}

void KitchenShelf::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &KitchenShelf::get_item_types);
	ClassDB::bind_method(D_METHOD("get_flame_on"), &KitchenShelf::get_flame_on);
	ClassDB::bind_method(D_METHOD("get_steam_on"), &KitchenShelf::get_steam_on);
	ClassDB::bind_method(D_METHOD("get_herbs_sway"), &KitchenShelf::get_herbs_sway);
}

void KitchenShelf::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// The set has to be built before advance has a flame or herbs to move, as this call is
			// what fills both members.
			build_turned_decor_set(this, kitchen_shelf_pieces(&flame, &dried_herbs), WALL_YAW);
			add_tea_steam();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			advance(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

} // namespace godot
