/*
 * Runs one vegetable bed as a cycle from empty through growing to ripe and back to empty. interact
 * moves the cycle on by planting, watering or harvesting, while the process notification adds
 * growth over time and ripens the crop. A draw at the well reaches the bed by signal and opens a
 * limited time for watering. Code that changes state, crop or progress then calls update_visuals,
 * which derives the visible parts from those fields. The serial methods turn the same fields into
 * text and back, without the watering time.
 */
#include "interactables/farm_plot.h"

#include "interactables/well.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color SOIL_DRY(0.28f, 0.20f, 0.13f, 1.0f);
const Color SOIL_WET(0.17f, 0.12f, 0.085f, 1.0f);
const Color LEAF_GREEN(0.30f, 0.60f, 0.28f, 1.0f);

// Shared by the sprouts and by the fruits of crops 0 and 1, so each fruit sits right above its
// sprout.
const Vector3 SEED_SPOTS[3] = { Vector3(-0.3f, 0.14f, 0.0f), Vector3(0.02f, 0.14f, -0.18f), Vector3(0.3f, 0.14f, 0.16f) };

// A serial's numbers come from the save file: they are compared as read, in 64 bits, so a value beyond
// the 32-bit range never wraps into an accepted state or crop.
bool in_range(int64_t p_value, int64_t p_low, int64_t p_high) {
	return p_value >= p_low && p_value <= p_high;
}

MeshInstance3D *add_scaled_sphere(Node *p_parent, const Ref<Shader> &p_shader, const Vector3 &p_position, const Color &p_colour, float p_radius, const Vector3 &p_scale) {
	MeshInstance3D *sphere = add_toon_sphere(p_parent, p_shader, p_position, p_colour, p_radius);
	sphere->set_scale(p_scale);
	return sphere;
}

} // namespace

void FarmPlot::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_prompt"), &FarmPlot::get_prompt);
	ClassDB::bind_method(D_METHOD("get_interact_pos"), &FarmPlot::get_interact_pos);
	ClassDB::bind_method(D_METHOD("get_interact_distance"), &FarmPlot::get_interact_distance);
	ClassDB::bind_method(D_METHOD("interact", "player_pos"), &FarmPlot::interact);
	ClassDB::bind_method(D_METHOD("get_state"), &FarmPlot::get_state);
	ClassDB::bind_method(D_METHOD("get_crop"), &FarmPlot::get_crop);
	ClassDB::bind_method(D_METHOD("cycle_crop"), &FarmPlot::cycle_crop);
	ClassDB::bind_method(D_METHOD("set_state", "p_state", "p_progress"), &FarmPlot::set_state);
	ClassDB::bind_method(D_METHOD("set_watered", "p_watered"), &FarmPlot::set_watered);
	ClassDB::bind_method(D_METHOD("get_plot_serial"), &FarmPlot::get_plot_serial);
	ClassDB::bind_method(D_METHOD("apply_plot_serial", "p_serial"), &FarmPlot::apply_plot_serial);
	// This binding is needed for more than scripts: connect_well builds its Callable from the
	// method name, which resolves only for a bound method.
	ClassDB::bind_method(D_METHOD("_on_water_drawn"), &FarmPlot::_on_water_drawn);
	ClassDB::bind_method(D_METHOD("is_snow_covered"), &FarmPlot::is_snow_covered);
	ADD_SIGNAL(MethodInfo("berry_picked"));
	ADD_SIGNAL(MethodInfo("crop_harvested"));
}

void FarmPlot::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			// In the editor nothing is built and no group is joined, so the part pointers stay
			// null.
			if (in_editor()) {
				return;
			}
			build();
			add_to_group("interactables");
			add_to_group("farm_plots");
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			const float dt = static_cast<float>(get_process_delta_time());
			if (water_timer > 0.0f) {
				water_timer = std::max(water_timer - dt, 0.0f);
			}
			// Retried each frame until a well is held, so the bed may enter the tree before the
			// well does.
			if (!well.get()) {
				connect_well();
			}
			if (state == STATE_GROWING) {
				// Progress is a fraction of the crop's full time: 15 seconds of crop 1, which
				// takes 60, add 0.25. The cap at 1 absorbs the excess of the last frame.
				progress = std::min(progress + dt / grow_seconds(crop), 1.0f);
				if (progress >= 1.0f) {
					state = STATE_RIPE;
				}
				update_visuals();
			} else if (state == STATE_EMPTY) {
				// The key is read only while the bed is empty, so it can't swap a crop that is
				// already planted.
				poll_crop_key();
			}
			if (snow_cap) {
				update_snow_cap();
			}
		} break;
		default:
			break;
	}
}

// Crop 0 and any unknown index share the default case, here and in the two tables that follow.
String FarmPlot::crop_name(int32_t p_crop) {
	switch (p_crop) {
		case 1:
			return String::utf8("萝卜");
		case 2:
			return String::utf8("南瓜");
		default:
			return String::utf8("浆果");
	}
}

float FarmPlot::grow_seconds(int32_t p_crop) {
	switch (p_crop) {
		case 1:
			return 60.0f;
		case 2:
			return 150.0f;
		default:
			return 90.0f;
	}
}

int FarmPlot::yield_count(int32_t p_crop) {
	switch (p_crop) {
		case 1:
			return 3;
		case 2:
			return 5;
		default:
			return 2;
	}
}

// Creates the parts once, from the ready notification. They are added as children, so the scene
// tree frees them and the raw pointers own nothing. The index into fruits is the crop number.
void FarmPlot::build() {
	const Ref<Shader> toon = load_toon_shader();
	add_toon_box(this, toon, Vector3(1.3f, 0.1f, 0.9f), Vector3(0.0f, 0.05f, 0.0f), Color(0.45f, 0.33f, 0.20f, 1.0f));
	soil = add_toon_box(this, toon, Vector3(1.14f, 0.14f, 0.74f), Vector3(0.0f, 0.07f, 0.0f), SOIL_DRY);
	// The material is fetched back from the mesh so that set_soil_wet can recolour the soil later.
	// It stays null if the mesh is not a box.
	Ref<BoxMesh> soil_mesh = soil->get_mesh();
	soil_material = soil_mesh.is_valid() ? Ref<ShaderMaterial>(soil_mesh->get_material()) : Ref<ShaderMaterial>();

	sprouts = memnew(Node3D);
	sprouts->set_name("Sprouts");
	add_child(sprouts);
	for (const Vector3 &spot : SEED_SPOTS) {
		add_scaled_sphere(sprouts, toon, spot, Color(0.35f, 0.62f, 0.25f, 1.0f), 0.13f, Vector3(1.0f, 0.85f, 1.0f));
	}
	for (int i = 0; i < CROP_COUNT; i++) {
		fruits[i] = memnew(Node3D);
		fruits[i]->set_name("Fruits" + String::num_int64(i));
		add_child(fruits[i]);
	}
	for (const Vector3 &spot : SEED_SPOTS) {
		add_toon_sphere(fruits[0], toon, spot + Vector3(0.0f, 0.24f, 0.0f), Color(0.85f, 0.20f, 0.14f, 1.0f), 0.07f);
	}
	for (const Vector3 &spot : SEED_SPOTS) {
		add_toon_sphere(fruits[1], toon, spot + Vector3(0.0f, 0.1f, 0.0f), Color(0.93f, 0.90f, 0.84f, 1.0f), 0.11f);
		add_toon_sphere(fruits[1], toon, spot + Vector3(0.0f, 0.24f, 0.0f), LEAF_GREEN, 0.05f);
	}
	// Crop 2 is one large fruit in the middle of the bed instead of one per seed spot.
	add_scaled_sphere(fruits[2], toon, Vector3(0.0f, 0.3f, 0.0f), Color(0.86f, 0.46f, 0.14f, 1.0f), 0.26f, Vector3(1.0f, 0.78f, 1.0f));
	add_toon_sphere(fruits[2], toon, Vector3(0.0f, 0.52f, 0.0f), LEAF_GREEN, 0.045f);

	snow_material = make_toon_material(toon, Color(0.92f, 0.94f, 0.97f, 1.0f), 0.55f);
	Ref<BoxMesh> snow_mesh;
	snow_mesh.instantiate();
	snow_mesh->set_size(Vector3(1.14f, 0.05f, 0.74f));
	snow_mesh->set_material(snow_material);
	snow_cap = memnew(MeshInstance3D);
	snow_cap->set_name("SnowCap");
	snow_cap->set_mesh(snow_mesh);
	// The soil box reaches up to 0.07 + 0.07 = 0.14, and half the cap's thickness is 0.025, so at
	// 0.165 the snow lies exactly on the soil.
	snow_cap->set_position(Vector3(0.0f, 0.165f, 0.0f));
	snow_cap->set_visible(false);
	add_child(snow_cap);

	// Also shows any state or crop that was set before the parts existed.
	update_visuals();
}

// Safe to call at any time before build, since missing parts are skipped. It doesn't touch the
// soil colour, which set_soil_wet handles.
void FarmPlot::update_visuals() {
	if (sprouts) {
		sprouts->set_visible(state != STATE_EMPTY);
		// Sprouts start at a quarter of their size and are full size when ripe: progress 0.5 gives
		// 0.625.
		const float s = state != STATE_EMPTY ? 0.25f + 0.75f * progress : 0.0f;
		sprouts->set_scale(Vector3(s, s, s));
	}
	for (int i = 0; i < CROP_COUNT; i++) {
		if (!fruits[i]) {
			continue;
		}
		if (i == crop && state == STATE_RIPE) {
			fruits[i]->set_visible(true);
			fruits[i]->set_scale(Vector3(1.0f, 1.0f, 1.0f));
		} else if (i == crop && state == STATE_EMPTY) {
			// A small preview of the seed the empty bed will take.
			fruits[i]->set_visible(true);
			fruits[i]->set_scale(Vector3(0.45f, 0.45f, 0.45f));
		} else {
			fruits[i]->set_visible(false);
		}
	}
}

void FarmPlot::set_soil_wet(bool p_wet) {
	if (soil_material.is_valid()) {
		soil_material->set_shader_parameter("albedo", p_wet ? SOIL_WET : SOIL_DRY);
	}
}

// Takes the first Well in the group and leaves the reference empty if there is none.
void FarmPlot::connect_well() {
	SceneTree *tree = get_tree();
	if (!tree) {
		return;
	}
	TypedArray<Node> usables = tree->get_nodes_in_group("interactables");
	for (int64_t i = 0; i < usables.size(); i++) {
		Well *found = Object::cast_to<Well>(usables[i]);
		if (!found) {
			continue;
		}
		well.set(found);
		const Callable slot(this, "_on_water_drawn");
		// Connecting the same callable twice is an error in Godot, so an existing connection is
		// kept.
		if (!found->is_connected("water_drawn", slot)) {
			found->connect("water_drawn", slot);
		}
		return;
	}
}

void FarmPlot::poll_crop_key() {
	keep_neighbour(player, this, "Player", Lookup::CURRENT_SCENE);
	Input *input = Input::get_singleton();
	// A physical key is matched by its place on the keyboard, so the binding doesn't move with the
	// layout.
	if (!input || !input->is_physical_key_pressed(KEY_R)) {
		r_key_held = false;
		return;
	}
	if (r_key_held) {
		return;
	}
	// Set before the distance test, so a press that began out of reach doesn't take effect when
	// the player walks up with the key still down. Holding the key therefore changes the crop once
	// at most.
	r_key_held = true;
	Node3D *body = player.get();
	if (body && body->get_global_position().distance_to(get_global_position()) <= CROP_KEY_REACH) {
		cycle_crop();
	}
}

void FarmPlot::update_snow_cap() {
	const SkyCycle *current = keep_neighbour(sky, this, "SkyCycle", Lookup::SIBLING);
	// With no sky node found, the cap is hidden.
	snow_cap->set_visible(current && current->snow_amount > SNOW_COVER_ABOVE);
}

String FarmPlot::get_prompt() const {
	const String name = crop_name(crop);
	switch (state) {
		case STATE_EMPTY:
			return String::utf8("按 E 种") + name + String::utf8(" · 按 R 换种");
		case STATE_GROWING: {
			// The same condition under which interact accepts watering, so the prompt offers it
			// only when it will work. The two must change together.
			if (!watered && water_timer > 0.0f) {
				return String::utf8("按 E 浇灌（生长 +30%）");
			}
			const float left = (1.0f - progress) * grow_seconds(crop);
			// Whole seconds are cut, not rounded, and never fall below 1: crop 1 at progress 0.5
			// shows 30, and 0.4 seconds left shows 1.
			const int64_t seconds = std::max<int64_t>(static_cast<int64_t>(std::trunc(std::max(left, 0.0f))), 1);
			String text = name + String::utf8("生长中… 约 ") + String::num_int64(seconds) + String::utf8(" 秒");
			if (watered) {
				text += String::utf8("（已浇灌）");
			}
			return text;
		}
		default:
			return String::utf8("按 E 收获") + name + String::utf8("（+") + String::num_int64(yield_count(crop)) + String::utf8("）");
	}
}

Vector3 FarmPlot::get_interact_pos() const {
	return get_global_position() + Vector3(0.0f, 0.2f, 0.0f);
}

float FarmPlot::get_interact_distance() const {
	return 2.0f;
}

// The player's position is ignored; the result depends on the bed's state alone.
void FarmPlot::interact(const Vector3 &) {
	switch (state) {
		case STATE_EMPTY: {
			state = STATE_GROWING;
			progress = 0.0f;
			watered = false;
			set_soil_wet(false);
			update_visuals();
		} break;
		case STATE_GROWING: {
			if (watered || water_timer <= 0.0f) {
				return;
			}
			// Watering can finish the crop at once: 0.8 + 0.3 is capped at 1 and the bed turns
			// ripe. For crop 2, a full boost is worth 45 seconds.
			progress = std::min(progress + WATER_BOOST, 1.0f);
			watered = true;
			set_soil_wet(true);
			if (progress >= 1.0f) {
				state = STATE_RIPE;
			}
			update_visuals();
		} break;
		default: {
			// berry_picked is sent once per item, whichever crop it is, and crop_harvested once at
			// the end. Both go out before the bed is cleared, so directly connected handlers still
			// see it ripe.
			for (int i = yield_count(crop); i > 0; i--) {
				emit_signal("berry_picked");
			}
			emit_signal("crop_harvested");
			state = STATE_EMPTY;
			progress = 0.0f;
			watered = false;
			set_soil_wet(false);
			update_visuals();
		} break;
	}
}

int FarmPlot::get_state() const {
	return state;
}

int FarmPlot::get_crop() const {
	return crop;
}

// Wraps from 2 back to 0. The state is not checked here; poll_crop_key is reached only for an
// empty bed.
void FarmPlot::cycle_crop() {
	crop = (crop + 1) % CROP_COUNT;
	update_visuals();
}

// An unknown state is refused as a whole, while progress is clamped. The watered flag and soil
// colour are left as they were.
void FarmPlot::set_state(int p_state, float p_progress) {
	if (p_state < STATE_EMPTY || p_state > STATE_RIPE) {
		return;
	}
	state = p_state;
	progress = std::clamp(p_progress, 0.0f, 1.0f);
	update_visuals();
}

void FarmPlot::set_watered(bool p_watered) {
	watered = p_watered;
	// An empty bed looks dry even when the flag is set, so the state should be set before this
	// call.
	set_soil_wet(p_watered && state != STATE_EMPTY);
}

String FarmPlot::get_plot_serial() const {
	// Rounds to whole percent: progress 0.456 is stored as 46 and read back as 0.46.
	const int64_t percent = static_cast<int64_t>(std::trunc(100.0f * progress + 0.5f));
	return String::num_int64(state) + "," + String::num_int64(percent) + "," + (watered ? "1" : "0") + "," + String::num_int64(crop);
}

// Too few fields or a bad state return before anything is assigned, so the bed keeps its values.
// Empty fields are kept by the split, so the later ones don't shift.
void FarmPlot::apply_plot_serial(const String &p_serial) {
	const PackedStringArray fields = p_serial.split(",", true);
	if (fields.size() < 3) {
		return;
	}
	const int64_t new_state = fields[0].to_int();
	if (!in_range(new_state, STATE_EMPTY, STATE_RIPE)) {
		return;
	}
	state = static_cast<int32_t>(new_state);
	const int64_t percent = std::clamp<int64_t>(fields[1].to_int(), 0, 100);
	progress = static_cast<float>(percent) / 100.0f;
	watered = fields[2].to_int() != 0;
	// The crop field is optional: a serial of three fields, or one with a crop out of range, keeps
	// the current crop.
	if (fields.size() > 3) {
		const int64_t new_crop = fields[3].to_int();
		if (in_range(new_crop, 0, CROP_COUNT - 1)) {
			crop = static_cast<int32_t>(new_crop);
		}
	}
	// Ripe implies full progress, so "2,40,0,1" is loaded with progress 1 and full-size sprouts.
	if (state == STATE_RIPE) {
		progress = 1.0f;
	}
	set_soil_wet(state != STATE_EMPTY && watered);
	update_visuals();
}

void FarmPlot::_on_water_drawn() {
	// Another draw restarts the full time instead of adding to what is left.
	water_timer = WATER_WINDOW;
}

bool FarmPlot::is_snow_covered() const {
	return snow_cap && snow_cap->is_visible();
}

} // namespace godot
