/*
 * Turns requests for ground prints into decals taken from a ring of reused slots. At READY,
 * outside the editor, one texture per print kind is painted by evaluating a shape function at each
 * pixel, and the hidden decals are added as children. spawn_footprint takes the next slot, chooses
 * tint and lifetime from the surface and weather, and shows the decal; _process then ages, fades
 * and hides it. The textures carry only the shape in their alpha, so the colour comes from the
 * decal's modulate. A spawn before READY is dropped because its texture is still null.
 */
#include "world/footprint_manager.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/decal.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

FootprintManager *FootprintManager::instance = nullptr;

namespace {

struct PrintLook {
	Color color;
	float lifetime;
};

// Width, projection depth and length of each print kind at scale 1.
const Vector3 PRINT_SIZES[FootprintManager::PRINT_KINDS] = {
	Vector3(0.32f, 0.7f, 0.48f),
	Vector3(0.32f, 0.7f, 0.48f),
	Vector3(0.29f, 0.7f, 0.34f),
	Vector3(0.21f, 0.5f, 0.23f),
	Vector3(0.25f, 0.5f, 0.32f),
	Vector3(1.4f, 0.65f, 0.55f),
	Vector3(0.38f, 0.6f, 0.42f),
	Vector3(0.38f, 0.7f, 1.85f),
	Vector3(0.38f, 0.7f, 1.85f),
};

// Ice and skate marks first, then the hard grounds, then the weather.
PrintLook print_look(int p_type, int p_surface, float p_snow, float p_rain) {
	// The first match wins, so the order of these tests is part of the result. Kinds 7 and 8 get
	// this look on any surface.
	if (p_surface == 7 || p_type == 7 || p_type == 8) {
		return { Color(0.92f, 0.96f, 1.0f, 0.88f), 25.0f };
	}
	if (p_surface == 3 && p_snow > 0.15f) {
		return { Color(0.48f, 0.53f, 0.65f, 0.85f), 30.0f };
	}
	if (p_surface == 3) {
		return { Color(0.58f, 0.57f, 0.54f, 0.22f), 7.0f };
	}
	// Surfaces 4 and 5 return before the weather tests, so snow and rain leave their prints
	// unchanged.
	if (p_surface == 4) {
		return { Color(0.46f, 0.34f, 0.22f, 0.25f), 8.0f };
	}
	if (p_surface == 5) {
		return { Color(0.12f, 0.22f, 0.08f, 0.32f), 12.0f };
	}
	// Snow is tested before rain: with snow 0.2 and rain 0.5 the print gets the snow look and 35
	// s. The default surface of -1 ends up in these last three cases.
	if (p_snow > 0.15f) {
		return { Color(0.38f, 0.44f, 0.58f, 0.95f), 35.0f };
	}
	if (p_rain > 0.2f) {
		return { Color(0.16f, 0.12f, 0.08f, 0.70f), 22.0f };
	}
	return { Color(0.24f, 0.20f, 0.15f, 0.28f), 9.0f };
}

float footprint_manager_clampf(float p_v, float p_lo, float p_hi) {
	return std::min(std::max(p_v, p_lo), p_hi);
}

// Alpha of a right shoe, built from a sole, a heel and a strip joining them; p_v runs from the
// heel at negative values to the toe.
float shoe_alpha(float p_x, float p_v) {
	const float x = p_x;
	const float v = p_v;
	// The sole is an ellipse with q = 1 at its edge, and its half-width grows from 0.34 at v = 0.8
	// to 0.412 at v = -0.1.
	const float q = std::hypot((x - 0.03f) / (0.34f + 0.08f * (0.8f - v)), (v - 0.35f) / 0.48f);
	// A rounded box around v = -0.62, reaching 0.28 to each side and 0.22 forward and back.
	const bool heel_area = std::hypot(std::max(0.0f, std::fabs(x) / 0.28f - 0.35f), std::max(0.0f, std::fabs(v + 0.62f) / 0.22f - 0.35f)) <= 0.65f;
	const float ring_r = std::hypot(x / 0.22f, (v + 0.62f) / 0.16f);
	const bool heel_ring = ring_r > 0.35f && ring_r < 0.6f && v < -0.55f;
	const bool arch = v >= -0.42f && v <= -0.08f && x > 0.05f && x < 0.24f;
	if (q <= 1.0f) {
		// Tread bars repeat every 0.12 along the shoe, the first 0.035 of each being a faint
		// groove. Adding 1 keeps the fmod argument from going negative, which would make
		// everything behind the middle a groove.
		const bool groove = std::fmod(v + 1.0f, 0.12f) < 0.035f;
		float w = groove ? 0.1425f : 0.95f;
		if (std::fabs(x - 0.02f) < 0.03f && v > 0.05f && v < 0.65f) {
			w = groove ? 0.0285f : 0.19f;
		}
		if (heel_area && heel_ring) {
			w *= 0.25f;
		}
		// The edge softens over the last twelfth of the radius: q = 0.95 gives 0.6 of the weight.
		const float a = std::min(1.0f, 12.0f * (1.0f - q)) * w;
		return a > 0.001f ? a : 0.0f;
	}
	if (heel_area) {
		return heel_ring ? 0.2375f : 0.95f;
	}
	return arch ? 0.95f : 0.0f;
}

float hoof_alpha(float p_u, float p_v) {
	// Taking the absolute value of p_u draws both halves of the hoof with one ellipse centred at
	// 0.2.
	float r = std::hypot((std::fabs(p_u) - 0.2f) / 0.16f, p_v / 0.38f);
	if (p_v > 0.0f) {
		// Raising r in front shortens and narrows the tips: they end near v = 0.33 instead of
		// 0.38.
		r *= 1.0f + 0.42f * p_v;
	}
	// The minimum on p_u keeps a clear cleft between the halves.
	if (r <= 1.0f && std::fabs(p_u) >= 0.045f) {
		return footprint_manager_clampf(7.0f * (1.0f - r), 0.35f, 1.0f);
	}
	return 0.0f;
}

float paw_alpha(float p_u, float p_v) {
	const float toes[4][3] = { { -0.24f, 0.24f, 0.12f }, { -0.09f, 0.42f, 0.13f }, { 0.09f, 0.42f, 0.13f }, { 0.24f, 0.24f, 0.12f } };
	// Negative d means inside; the minimum over pad and toes joins them into one shape. The pad's
	// d is relative to its radii while a toe's is a plain distance, so a toe of radius 0.12 peaks
	// at 0.84 and the pad reaches 1.
	float d = std::hypot(p_u / 0.33f, (p_v + 0.16f) / 0.26f) - 1.0f;
	for (const auto &toe : toes) {
		d = std::min(d, std::hypot(p_u - toe[0], p_v - toe[1]) - toe[2]);
	}
	return d <= 0.0f ? footprint_manager_clampf(-7.0f * d, 0.35f, 1.0f) : 0.0f;
}

float rabbit_alpha(float p_u, float p_v) {
	// Two small round prints behind two long ones. The round ones peak at 6.5 * 0.09 = 0.585, so
	// they stay fainter than the long pair.
	float d = std::hypot(p_u + 0.12f, p_v + 0.42f) - 0.09f;
	d = std::min(d, std::hypot(p_u - 0.12f, p_v + 0.42f) - 0.09f);
	d = std::min(d, std::hypot((p_u + 0.2f) / 0.1f, (p_v - 0.18f) / 0.3f) - 1.0f);
	d = std::min(d, std::hypot((p_u - 0.2f) / 0.1f, (p_v - 0.18f) / 0.3f) - 1.0f);
	return d <= 0.0f ? footprint_manager_clampf(-6.5f * d, 0.35f, 1.0f) : 0.0f;
}

float roll_alpha(float p_u, float p_v) {
	const float r = std::hypot(std::max(0.0f, std::fabs(p_u) / 0.82f - 0.25f), std::max(0.0f, std::fabs(p_v) / 0.4f - 0.15f));
	if (r > 0.8f) {
		return 0.0f;
	}
	float a = std::min(1.0f, 4.0f * (0.8f - r)) * 0.92f;
	// Fades the two ends. The shape stops at |p_u| = 0.861, where the factor is still about 0.16,
	// so it cannot turn negative.
	if (std::fabs(p_u) > 0.65f) {
		a *= 1.0f - 4.0f * (std::fabs(p_u) - 0.65f);
	}
	return a > 0.001f ? a : 0.0f;
}

float step_alpha(float p_u, float p_v) {
	const float r = std::hypot(p_u / 0.38f, p_v / 0.38f);
	if (r > 1.0f) {
		return 0.0f;
	}
	const float a = 0.65f * std::cos(r * float(Math_PI) / 2.0f);
	return a > 0.001f ? a : 0.0f;
}

float skate_alpha(float p_sigma, float p_u, float p_v) {
	// The centre line of a curved cut. p_sigma flips both the curve and the side below, which
	// makes kinds 7 and 8 exact mirrors.
	const float c = p_sigma * (0.18f * (1.0f - p_v * p_v) + 0.12f * p_v);
	const float d = p_u - c;
	float a = 0.0f;
	if (std::fabs(d) < 0.052f && std::fabs(p_v) < 0.9f) {
		const float t = p_v / 0.9f;
		a = (1.0f - t * t * t * t) * (1.0f - std::fabs(d) / 0.052f) * 0.96f;
	}
	const float side = p_sigma * d;
	if (side > -0.04f && side < 0.18f && std::fabs(p_v) < 0.82f) {
		// A fainter scrape on one side of the cut, up to 0.18 wide. The larger alpha wins, so the
		// scrape never weakens the cut.
		a = std::max(a, (1.0f - std::max(side, 0.0f) / 0.18f) * 0.4f * (1.0f - std::fabs(p_v) / 0.82f));
	}
	return a > 0.001f ? a : 0.0f;
}

} // namespace

FootprintManager::FootprintManager() {
	if (!instance) {
		instance = this;
	}
}

FootprintManager::~FootprintManager() {
	// Only the registered manager clears the pointer, so freeing a second one leaves the first
	// reachable.
	if (instance == this) {
		instance = nullptr;
	}
}

float FootprintManager::print_alpha(int p_type, int p_j, int p_i) {
	// Samples pixel centres, mapping 0..127 to -0.992..0.992, so the grid is symmetric and
	// mirrored kinds match pixel for pixel.
	const float u = 2.0f * ((float(p_j) + 0.5f) / float(TEXTURE_SIZE) - 0.5f);
	const float v = 2.0f * ((float(p_i) + 0.5f) / float(TEXTURE_SIZE) - 0.5f);
	switch (p_type) {
		case TYPE_HUMAN_LEFT:
			return shoe_alpha(-u, v);
		case TYPE_HUMAN_RIGHT:
			return shoe_alpha(u, v);
		case TYPE_HOOF:
			return hoof_alpha(u, v);
		case TYPE_PAW:
			return paw_alpha(u, v);
		case TYPE_RABBIT:
			return rabbit_alpha(u, v);
		case TYPE_ROLL_TRACK:
			return roll_alpha(u, v);
		case TYPE_HUMAN_TRACK:
			return step_alpha(u, v);
		case 7:
			return skate_alpha(-1.0f, u, v);
		case 8:
			return skate_alpha(1.0f, u, v);
		default:
			return 0.0f;
	}
}

void FootprintManager::_build_textures() {
	for (int type = 0; type < PRINT_KINDS; type++) {
		Ref<Image> image = Image::create_empty(TEXTURE_SIZE, TEXTURE_SIZE, false, Image::FORMAT_RGBA8);
		// Transparent pixels are white as well, so texture filtering does not darken the edge of a
		// print.
		image->fill(Color(1.0f, 1.0f, 1.0f, 0.0f));
		for (int i = 0; i < TEXTURE_SIZE; i++) {
			for (int j = 0; j < TEXTURE_SIZE; j++) {
				const float a = print_alpha(type, j, i);
				if (a > 0.0f) {
					image->set_pixel(j, i, Color(1.0f, 1.0f, 1.0f, a));
				}
			}
		}
		textures[type] = ImageTexture::create_from_image(image);
	}
}

void FootprintManager::_build_pool() {
	for (int i = 0; i < POOL_SIZE; i++) {
		Decal *decal = memnew(Decal);
		decal->set_name(vformat("Footprint_%d", i));
		decal->set_cull_mask(1);
		decal->set_upper_fade(0.25f);
		decal->set_lower_fade(0.25f);
		decal->set_normal_fade(0.45f);
		decal->set_enable_distance_fade(true);
		// Prints start to fade 40 units from the camera and are gone at 55.
		decal->set_distance_fade_begin(40.0f);
		decal->set_distance_fade_length(15.0f);
		decal->set_size(Vector3(0.28f, 0.7f, 0.42f));
		decal->set_visible(false);
		add_child(decal);
		// The decal is owned by the node as its child; the slot only borrows the pointer.
		slots[i] = FootprintSlot();
		slots[i].decal = decal;
	}
}

void FootprintManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("spawn_footprint", "type", "pos", "yaw_rad", "scale", "surface"), &FootprintManager::spawn_footprint, DEFVAL(1.0f), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("get_active_count"), &FootprintManager::get_active_count);
	BIND_ENUM_CONSTANT(TYPE_HUMAN_LEFT);
	BIND_ENUM_CONSTANT(TYPE_HUMAN_RIGHT);
	BIND_ENUM_CONSTANT(TYPE_HOOF);
	BIND_ENUM_CONSTANT(TYPE_PAW);
	BIND_ENUM_CONSTANT(TYPE_RABBIT);
	BIND_ENUM_CONSTANT(TYPE_ROLL_TRACK);
	BIND_ENUM_CONSTANT(TYPE_HUMAN_TRACK);
	BIND_ENUM_CONSTANT(TYPE_MAX);
}

void FootprintManager::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			set_process(true);
			_build_textures();
			_build_pool();
		} break;
		default:
			break;
	}
}

void FootprintManager::_process(double p_delta) {
	SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::SIBLING);
	if (weather) {
		// Without a sky the last known snow stays in force.
		last_snow = weather->snow_amount;
	}
	// At full snow, 1.0, age runs 1.9 times as fast, so a 35 s print lasts about 18.4 s.
	const float rate = 1.0f + 0.9f * last_snow;
	const float step = float(p_delta) * rate;
	for (FootprintSlot &slot : slots) {
		if (!slot.active || !slot.decal) {
			continue;
		}
		slot.age += step;
		if (slot.age >= slot.lifetime) {
			slot.decal->set_visible(false);
			slot.active = false;
		} else if (slot.age > 0.6f * slot.lifetime) {
			// Full strength for the first 60 % of the lifetime, then linear to zero: with 35 s, k
			// is 1 at age 21 and 0.5 at 28. The alpha is scaled from the stored colour, since
			// scaling the current modulate would compound every frame.
			const float k = std::min(std::max(1.0f - (slot.age - 0.6f * slot.lifetime) / (0.4f * slot.lifetime), 0.0f), 1.0f);
			slot.decal->set_modulate(Color(slot.color.r, slot.color.g, slot.color.b, slot.color.a * k));
		}
	}
}

void FootprintManager::spawn_footprint(int p_type, const Vector3 &p_pos, float p_yaw_rad, float p_scale, int p_surface) {
	if (p_pos.y < -0.65f || p_type < 0 || p_type >= PRINT_KINDS || textures[p_type].is_null()) {
		return;
	}
	// The slot is taken even if its print is still showing, so the 181st print replaces the first.
	const int e = next_slot;
	next_slot = (e + 1) % POOL_SIZE;
	FootprintSlot &slot = slots[e];
	if (!slot.decal) {
		return;
	}
	float snow = 0.0f;
	float rain = 0.0f;
	if (SkyCycle *weather = find_sibling<SkyCycle>(this, "SkyCycle")) {
		snow = weather->snow_amount;
		rain = weather->rain_amount;
	}
	const PrintLook look = print_look(p_type, p_surface, snow, rain);
	const Vector3 size = PRINT_SIZES[p_type];
	slot.decal->set_texture(Decal::TEXTURE_ALBEDO, textures[p_type]);
	// The scale changes only the footprint's outline; the projection depth stays fixed.
	slot.decal->set_size(Vector3(p_scale * size.x, size.y, p_scale * size.z));
	// Lifts the box so that more of it is above the ground: a depth of 0.7 covers from 0.2 below
	// the point to 0.5 above it.
	slot.decal->set_global_position(Vector3(p_pos.x, p_pos.y + 0.15f, p_pos.z));
	slot.decal->set_global_rotation(Vector3(0.0f, p_yaw_rad, 0.0f));
	slot.decal->set_modulate(look.color);
	slot.decal->set_visible(true);
	slot.age = 0.0f;
	slot.lifetime = look.lifetime;
	slot.color = look.color;
	slot.active = true;
}

int FootprintManager::get_active_count() const {
	int count = 0;
	for (const FootprintSlot &slot : slots) {
		count += slot.active ? 1 : 0;
	}
	return count;
}

} // namespace godot
