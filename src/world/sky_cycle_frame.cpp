/*
 * Runs the sky's frame: the clock moves first, then the light shorthands are worked out once and
 * handed to one step each for sky, sun, fog, rain, stars, moon, lake, lamp and fireflies. Later
 * steps build on earlier ones, since lightning adds to the sun's energy and the underwater view
 * blends over the fog already set for this frame. Scene nodes and materials that belong to
 * siblings are looked up when first needed and then kept. Most steps return early when their node
 * or material is absent, so a partly built sky still runs.
 */
#include "kit/lookup.h"
#include "kit/transform.h"
#include "world/sky_cycle.h"
#include "world/sky_cycle_parts.h"

#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/csg_box3d.hpp>
#include <godot_cpp/classes/gpu_particles3d.hpp>
#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/classes/time.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/object.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// The roofed boxes of the cabin in its own frame: the house under its gable roof, then two lean-tos.
const SkyCycle::ShelterBox CABIN_SHELTER[3] = {
	{ Vector3(-4.4f, -0.6f, -3.8f), Vector3(4.4f, 5.8f, 3.8f), 2.0f / 4.4f, 0.0f, 0.0f, 0.0f },
	{ Vector3(4.0f, -0.6f, -3.4f), Vector3(7.46f, 3.2f, 0.6f), 0.0f, 0.0f, 0.0f, 0.0f },
	{ Vector3(-2.0f, -0.6f, 3.3f), Vector3(2.0f, 3.07f, 5.4f), 0.0f, 0.0f, 0.0f, 0.0f },
};

// Emitters are optional, so a null pointer is simply passed over.
void set_emitting_if(CPUParticles3D *p_particles, bool p_on) {
	if (p_particles) {
		p_particles->set_emitting(p_on);
	}
}

Color with_alpha(const Color &p_color, float p_alpha) {
	return Color(p_color.r, p_color.g, p_color.b, p_alpha);
}

} // namespace

// The raw pointer in r_cache is only as good as r_ref: once the reference yields null, the pointer
// is dropped and the sibling is searched for again. A failed search leaves null behind, so the
// next call tries again. The two arguments must stay a pair, as in player with player_ref.
Node3D *SkyCycle::_find_player(Node3D *&r_cache, NodeRef<Node3D> &r_ref) const {
	if (r_cache && !r_ref.get()) {
		r_cache = nullptr;
	}
	if (!r_cache) {
		r_cache = find_sibling<Node3D>(this, NodePath("Player"));
		r_ref.set(r_cache);
	}
	// Outside the tree a player has no global position to follow.
	return r_cache && r_cache->is_inside_tree() ? r_cache : nullptr;
}

// Callers must expect null: _update_lake then measures from the world origin, _update_underwater
// counts as above water, and _update_shooting_star puts its meteor off.
Camera3D *SkyCycle::_current_camera() const {
	Viewport *viewport = get_viewport();
	return viewport ? viewport->get_camera_3d() : nullptr;
}

// Copies the cabin's place and its roofed boxes into the rain and snow shaders. It takes effect
// once and needs the rain material first. When the cabin is not found shelter_built stays false,
// so a later call can still succeed.
void SkyCycle::build_precip_shelter() {
	if (shelter_built || rain_material.is_null()) {
		return;
	}
	Node3D *cabin = find_sibling<Node3D>(this, NodePath("Homestead/Cabin"));
	if (!cabin) {
		WARN_PRINT(String::utf8("SkyCycle: 找不到 Homestead/Cabin，屋檐遮蔽未启用（雨雪会落进屋里）"));
		return;
	}
	const Transform3D xf = cabin->get_global_transform();
	shelter_origin = xf.origin;
	// For a turn about Y the basis' X column is (cos, 0, -sin), so this recovers the yaw; a
	// quarter turn gives atan2(1, 0), or 90 degrees. Only the yaw is kept, so the shelter ignores
	// any tilt of the cabin, and the boxes are not moved if the cabin moves later.
	const float yaw = std::atan2(-xf.basis.rows[2].x, xf.basis.rows[0].x);
	shelter_cos = std::cos(yaw);
	shelter_sin = std::sin(yaw);
	for (int i = 0; i < 3; i++) {
		shelter_boxes[i] = CABIN_SHELTER[i];
	}
	shelter_count = 3;
	for (ShaderMaterial *material : { rain_material.ptr(), snow_material.ptr() }) {
		// Only the rain material was checked above; the snow material may be null.
		if (!material) {
			continue;
		}
		material->set_shader_parameter("shelter_count", shelter_count);
		material->set_shader_parameter("shelter_origin", shelter_origin);
		material->set_shader_parameter("shelter_cos", shelter_cos);
		material->set_shader_parameter("shelter_sin", shelter_sin);
		for (int i = 0; i < 3; i++) {
			const ShelterBox &b = shelter_boxes[i];
			const String n = String::num_int64(i);
			// The index completes the uniform's name: smin0 to smin2, and likewise for smax and
			// sslope. The shader must declare the same names.
			material->set_shader_parameter(StringName(String("smin") + n), b.min);
			material->set_shader_parameter(StringName(String("smax") + n), b.max);
			material->set_shader_parameter(StringName(String("sslope") + n), Vector4(b.slope_x, b.ridge_x, b.slope_z, b.ridge_z));
		}
	}
	shelter_built = true;
}

// The order matters. update_sky sets the sun's energy and the fog afresh, so _update_lightning and
// _update_underwater must come after it or their additions would be overwritten. update_rainbow
// also needs the sun_dir that _update_lake has just stored.
void SkyCycle::_process_frame(float p_dt) {
	_advance_clock(p_dt);
	update_sky();
	update_rainbow();
	if (aurora_root) {
		update_aurora();
	}
	_update_lightning(p_dt);
	// _update_underwater uses the tint without a check, so this test is its precondition.
	if (underwater_tint) {
		_update_underwater(p_dt);
	}
	// The star dome, with the constellations and the galaxy under it, wheels slowly.
	if (stars) {
		stars->rotate(Vector3(0, 1, 0), 0.01f * p_dt);
	}
	twinkle_clock += p_dt;
	// _update_shooting_star sets the flash to 1 later in the frame, so the stars first show it in
	// the next one; it then takes about 2.2 s to run out.
	if (meteor_flash > 0.0f) {
		meteor_flash = std::max(0.0f, meteor_flash - 0.45f * p_dt);
	}
	// constellation_twinkle must hold an entry for each star, as both are read by the same index.
	// The scale swings between 0.84 and 1.16, with the entry shifting each star's phase.
	for (size_t i = 0; i < constellation_stars.size(); i++) {
		const float k = 1.0f + 0.16f * std::sin(1.35f * twinkle_clock + constellation_twinkle[i]);
		constellation_stars[i]->set_scale(Vector3(k, k, k));
	}
	_update_shooting_star(p_dt);
	Node3D *body = _find_player(player, player_ref);
	if (rain_root && body) {
		rain_root->set_global_position(body->get_global_position() + Vector3(0, 12, 0));
	}
}

// What the steps of one frame update share: the light shorthands, the frame time, and the horizon colour
// that the sky colours make and the fog takes.
struct SkyCycle::SkyFrame {
	SkyLight light;
	float dt = 0.0f;
	Color horizon;
};

// _update_sky_colours goes first because it fills the horizon colour that the fog reads.
// _update_lake follows _update_sun and _update_moon because it reads where both now stand, whereas
// _update_moon_path still sees the moon's place from the frame before.
void SkyCycle::update_sky() {
	SkyFrame frame;
	frame.dt = float(get_process_delta_time());
	frame.light = sky_light(*this);

	_update_sky_colours(frame);
	_update_sun(frame);
	_update_environment(frame);
	_update_precipitation();
	_update_night_sky(frame);
	_update_moon_path(frame);
	_update_snow_glints(frame);
	_update_moon(frame);
	_update_lake(frame);
	_update_shore_spray();
	_update_bridge_lamp(frame);
	_update_fireflies(frame);
}

void SkyCycle::_update_sky_colours(SkyFrame &r_frame) {
	// The horizon then keeps its default colour, which is why _update_environment tests
	// sky_material again before using it.
	if (sky_material.is_null()) {
		return;
	}
	const float day = r_frame.light.day;
	const float overcast = r_frame.light.overcast;
	const float g = 0.8f * day + 0.2f;
	// Each colour is blended from night to day and then toward grey by the overcast. The grey is
	// scaled by g, from 0.2 at night to 1 in full day, so that a cloudy night stays dark.
	const Color top = Color(0.02f, 0.045f, 0.11f, 1).lerp(Color(0.32f, 0.54f, 0.88f, 1), day).lerp(Color(0.4f * g, 0.43f * g, 0.47f * g, g), overcast);
	// The dusk and dawn glow peaks at s = 0 with 0.75 under a clear sky, is 0.375 at s = 0.1 and
	// is gone from 0.2 on either side.
	const float glow = std::max(0.0f, 1.0f - 5.0f * std::fabs(r_frame.light.s)) * 0.75f * (1.0f - overcast);
	r_frame.horizon = Color(0.06f, 0.08f, 0.15f, 1).lerp(Color(0.66f, 0.76f, 0.90f, 1), day).lerp(Color(0.98f, 0.55f, 0.30f, 1), glow).lerp(Color(0.55f, 0.57f, 0.60f, 1), overcast);
	const Color ground = Color(0.02f, 0.03f, 0.06f, 1).lerp(Color(0.36f, 0.48f, 0.38f, 1), day).lerp(Color(0.30f, 0.31f, 0.33f, 1), overcast);
	sky_material->set_sky_top_color(top);
	sky_material->set_sky_horizon_color(r_frame.horizon);
	sky_material->set_ground_bottom_color(ground);
	// Sky and ground share one horizon colour, so no seam shows where they meet.
	sky_material->set_ground_horizon_color(r_frame.horizon);
	sky_material->set_sky_curve(0.15f);
}

void SkyCycle::_update_sun(const SkyFrame &p_frame) {
	if (!sun) {
		return;
	}
	const float s = p_frame.light.s;
	// In light-only mode the light still falls on the scene but is kept out of the sky, so no sun
	// is drawn there by night.
	sun->set_sky_mode(s < 0.0f ? DirectionalLight3D::SKY_MODE_LIGHT_ONLY : DirectionalLight3D::SKY_MODE_LIGHT_AND_SKY);
	if (s >= 0.0f) {
		const float day = p_frame.light.day;
		// The light is level at s = 0 and tips down by 1.15 rad, about 66 degrees, at s = 1.
		sun->set_rotation(Vector3(-1.15f * s, 0.35f, 0.0f));
		sun->set_color(Color(1, 0.62f, 0.35f, 1).lerp(Color(1, 0.96f, 0.87f, 1), day));
		// The energy is set outright, not adjusted, so what _update_lightning adds afterwards
		// lasts one frame and cannot pile up.
		sun->set_param(Light3D::PARAM_ENERGY, (1.0f - 0.6f * p_frame.light.overcast) * day * 1.08f);
	} else {
		// By night the sun becomes moonlight.
		sun->set_rotation(Vector3(1.15f * s, 2.2f, 0.0f));
		sun->set_color(Color(0.55f, 0.65f, 0.95f, 1));
		sun->set_param(Light3D::PARAM_ENERGY, (1.0f - 0.8f * cloud) * 0.15f);
	}
}

void SkyCycle::_update_environment(const SkyFrame &p_frame) {
	if (environment.is_null()) {
		return;
	}
	const float day = p_frame.light.day;
	environment->set_ambient_light_energy((0.78f * day + 0.22f) * 0.42f * (1.0f - 0.3f * p_frame.light.overcast));
	// Morning haze: rises after dawn and is gone in full daylight.
	float haze = 0.0f;
	// Two smoothsteps shape the haze by the day level alone: it rises from 0.02 to 0.18, holds
	// until 0.3 and is gone at 0.55. At day 0.1, a is 0.5 and the haze is 0.5.
	float a = (day - 0.02f) / 0.16f;
	if (a >= 0.0f) {
		a = std::min(a, 1.0f);
		const float h = a * a * (3.0f - 2.0f * a);
		float b = 4.0f * (day - 0.3f);
		if (b < 0.0f) {
			haze = h;
		} else {
			b = std::min(b, 1.0f);
			haze = h * (1.0f - b * b * (3.0f - 2.0f * b));
		}
	}
	// A clear full day gives 0.0032 and a clear night 0.0082; rain, snow and haze add to that.
	environment->set_fog_density(0.0032f + 0.014f * rain_amount + 0.012f * snow_amount + 0.005f * (1.0f - day) + 0.01f * haze);
	if (sky_material.is_valid()) {
		environment->set_fog_light_color(p_frame.horizon.lerp(Color(0.82f, 0.84f, 0.86f, 1), 0.45f * haze));
	}
}

void SkyCycle::_update_precipitation() {
	set_emitting_if(drizzle, rain_amount > 0.12f);
	// The downpour joins the drizzle, which keeps running above 0.7.
	set_emitting_if(downpour, rain_amount > 0.7f);
	set_emitting_if(snowflakes, snow_amount > 0.08f);
}

void SkyCycle::_update_night_sky(const SkyFrame &p_frame) {
	if (star_material.is_null()) {
		return;
	}
	const float night = p_frame.light.night;
	// Scaling by night keeps a meteor from lighting up stars by day.
	const float flash = meteor_flash * night;
	// Full cloud still leaves 8 percent of the stars. With full night, full cloud and a fresh
	// meteor, a is 0.08 + 0.15 = 0.23 and k below comes to about 0.51.
	const float a = Math::clamp((1.0f - 0.92f * cloud) * night + 0.15f * flash, 0.0f, 1.0f);
	star_material->set_albedo(Color(1, 1, 1, a));
	const float k = Math::clamp(1.15f * a + 0.25f * flash, 0.0f, 1.0f);
	if (constellation_star_material.is_valid()) {
		constellation_star_material->set_albedo(Color(1, 1, 1, 0.92f * k));
	}
	if (constellation_line_material.is_valid()) {
		constellation_line_material->set_albedo(Color(0.62f, 0.76f, 1, 0.5f * k));
	}
	if (galaxy_material.is_valid()) {
		galaxy_material->set_albedo(Color(1, 1, 1, 0.55f * k));
	}
	// Hiding the dome also hides the constellations and the galaxy beneath it.
	if (stars) {
		stars->set_visible(a > 0.004f);
	}
}

void SkyCycle::_update_moon_path(const SkyFrame &p_frame) {
	if (!moon_path || moon_path_material.is_null()) {
		return;
	}
	// Cloud wipes out the streak from about 0.91 upward, before the sky is fully covered.
	const float p = Math::clamp(1.0f - 1.1f * cloud, 0.0f, 1.0f) * p_frame.light.night;
	moon_path_material->set_albedo(Color(1, 1, 1, 0.7f * p));
	moon_path->set_visible(p > 0.02f);
	if (moon) {
		// The streak lies on a circle of 9 m about the lake point (-6, 26), on the moon's side.
		const Vector3 m = moon->get_position();
		const float ax = m.x + 6.0f;
		const float az = m.z - 26.0f;
		// With the moon straight above the lake point there is no direction to take, so the streak
		// keeps its last place.
		if (ax * ax + az * az > 0.01f) {
			// The angle is counted from +Z, hence the sine for x and the cosine for z. At angle 0
			// the streak lies at (-6, -0.52, 35).
			const float angle = std::atan2(ax, az);
			moon_path->set_position(Vector3(9.0f * std::sin(angle) - 6.0f, -0.52f, 9.0f * std::cos(angle) + 26.0f));
			moon_path->set_rotation(Vector3(0, angle, 0));
		}
	}
	moon_path_scroll += p_frame.dt;
	moon_path_material->set_uv1_offset(Vector3(0, -0.06f * moon_path_scroll, 0));
}

void SkyCycle::_update_snow_glints(const SkyFrame &p_frame) {
	if (!snow_glints || snow_glint_material.is_null()) {
		return;
	}
	// Glints need a night level above about 0.23, and reach 0.85 at full night.
	const float light = std::max(0.0f, 1.1f * p_frame.light.night - 0.25f);
	// The cover starts at a snow amount of 0.15 and is complete at 0.775.
	const float cover = Math::clamp(1.6f * (snow_amount - 0.15f), 0.0f, 1.0f);
	const float g = cover * light;
	Time *time = Time::get_singleton();
	const float ms = time ? float(time->get_ticks_msec()) : 0.0f;
	// One sparkle cycle lasts about 2 s and moves the alpha between half and all of its value.
	const float sparkle = std::sin(0.0031f * ms);
	snow_glint_material->set_albedo(Color(0.88f, 0.94f, 1, 0.34f * g * (0.75f + 0.25f * sparkle)));
	snow_glints->set_visible(g > 0.02f);
	// The glints follow the player only while they are visible.
	if (g > 0.02f) {
		if (Node3D *body = _find_player(player, player_ref)) {
			snow_glints->set_global_position(body->get_global_position() + Vector3(0, 0.1f, 0));
		}
	}
}

// By day the moon keeps its last place.
void SkyCycle::_update_moon(const SkyFrame &p_frame) {
	static const StringName alpha("alpha");
	if (!moon) {
		return;
	}
	const float s = p_frame.light.s;
	// The moon moves only once its angle passes 0.01 rad, just after s falls below zero.
	if (s <= 0.0f && -1.2f * s > 0.01f) {
		const float A = -1.2f * s;
		// The two horizontal factors form a unit vector, so the moon stays 240 from the origin
		// while A raises it, up to 1.2 rad at s = -1.
		moon->set_position(240.0f * Vector3(-0.5885012f * std::cos(A), std::sin(A), 0.8084964f * std::cos(A)));
		look_at_from_origin(moon, Vector3(0, 0, 0), Vector3(0, 1, 0));
		moon->rotate_object_local(Vector3(0, 1, 0), float(Math_PI));
	}
	const float moon_alpha = (1.0f - 0.92f * cloud) * p_frame.light.night;
	if (moon_material.is_valid()) {
		// The phase is sent only when the day count changes; the alpha has to follow cloud and
		// night every frame.
		if (day_count != moon_phase_day) {
			moon_phase_day = day_count;
			moon_material->set_shader_parameter("phase", get_moon_phase());
		}
		moon_material->set_shader_parameter(alpha, moon_alpha);
	} else if (moon_fallback_material.is_valid()) {
		moon_fallback_material->set_albedo(Color(0.93f, 0.94f, 1, moon_alpha));
	}
	moon->set_visible(moon_alpha > 0.004f);
}

// The water shader's uniforms; at night its glint follows the moon as the camera sees it.
void SkyCycle::_update_lake(const SkyFrame &p_frame) {
	// Static names are built once instead of on each frame's calls.
	static const StringName rain_amount_param("rain_amount");
	static const StringName freeze_amount("freeze_amount");
	static const StringName sun_dir_param("sun_dir");
	static const StringName sun_glint("sun_glint");
	static const StringName glint_color("glint_color");
	static const StringName night_glint("night_glint");
	// The search repeats every frame until the lake's mesh yields a material.
	if (lake_material.is_null()) {
		MeshInstance3D *lake = find_sibling<MeshInstance3D>(this, NodePath("Terrain/Lake"));
		Ref<PrimitiveMesh> mesh = lake ? Ref<PrimitiveMesh>(lake->get_mesh()) : Ref<PrimitiveMesh>();
		if (mesh.is_valid()) {
			lake_material = mesh->get_material();
		}
	}
	if (lake_material.is_null()) {
		return;
	}
	lake_material->set_shader_parameter(rain_amount_param, rain_amount);
	lake_material->set_shader_parameter(freeze_amount, snow_amount);
	if (!sun) {
		return;
	}
	const float s = p_frame.light.s;
	// A directional light shines along its -Z axis, so its +Z axis points to where the light comes
	// from.
	Vector3 dir = sun->get_global_transform().basis.xform(Vector3(0, 0, 1));
	const float len = dir.length();
	// A zero or non-finite length would spread NaN into the shader, so the direction becomes zero
	// instead.
	dir = std::isfinite(len) && len > 0.0f ? dir / len : Vector3();
	if (s < 0.0f && moon) {
		Camera3D *camera = _current_camera();
		const Vector3 c = camera ? camera->get_global_position() : Vector3();
		const Vector3 to_moon = moon->get_global_position() - c;
		// A camera almost at the moon's position gives no usable direction, and the light's own is
		// kept.
		if (to_moon.length_squared() > 0.001f) {
			dir = to_moon.normalized();
		}
	}
	// Shared state: update_rainbow later sets its arc opposite this direction.
	sun_dir = dir;
	lake_material->set_shader_parameter(sun_dir_param, dir);
	if (s >= 0.0f) {
		lake_material->set_shader_parameter(sun_glint, (1.0f - 0.6f * p_frame.light.overcast) * p_frame.light.day);
		lake_material->set_shader_parameter(glint_color, Color(1, 0.96f, 0.86f, 1));
		lake_material->set_shader_parameter(night_glint, 0.0f);
	} else {
		// This repeats the moonlight energy from _update_sun, so the two formulas should change
		// together.
		lake_material->set_shader_parameter(sun_glint, (1.0f - 0.8f * cloud) * 0.15f);
		lake_material->set_shader_parameter(glint_color, Color(0.72f, 0.82f, 1, 1));
		lake_material->set_shader_parameter(night_glint, (1.0f - 0.92f * cloud) * p_frame.light.night);
	}
}

// Spray dies away as the lake freezes.
void SkyCycle::_update_shore_spray() {
	if (!shore_spray) {
		shore_spray = find_sibling<Node3D>(this, NodePath("Terrain/ShoreSpray"));
	}
	if (!shore_spray) {
		return;
	}
	// The spray stops entirely from a snow amount of 0.625.
	const float r = Math::clamp(1.0f - 1.6f * snow_amount, 0.0f, 1.0f);
	// The comparison is with the ratio last written, not last frame's, so a slow drift adds up and
	// still gets through.
	if (std::fabs(r - shore_spray_ratio) > 0.01f) {
		shore_spray_ratio = r;
		for (int i = 0; i < shore_spray->get_child_count(); i++) {
			// Children that are not particle emitters are skipped.
			if (GPUParticles3D *spray = Object::cast_to<GPUParticles3D>(shore_spray->get_child(i))) {
				spray->set_amount_ratio(r);
			}
		}
	}
}

void SkyCycle::_update_bridge_lamp(const SkyFrame &p_frame) {
	if (bridge_lamp_material.is_null()) {
		if (CSGBox3D *glow = find_sibling<CSGBox3D>(this, NodePath("StoneBridge/LampW_Glow"))) {
			bridge_lamp_material = glow->get_material();
		}
	}
	if (bridge_lamp_material.is_valid()) {
		// At 2 units a second the lamp needs at most 0.8 s to go from dark to its full 1.6.
		bridge_lamp_energy = Math::move_toward(bridge_lamp_energy, 1.6f * (1.0f - p_frame.light.day), 2.0f * p_frame.dt);
		bridge_lamp_material->set_emission_energy_multiplier(bridge_lamp_energy);
	}
}

void SkyCycle::_update_fireflies(const SkyFrame &p_frame) {
	// Fireflies need a day level below 0.4 and little rain or snow.
	const bool fireflies_on = (1.0f - p_frame.light.day) > 0.6f && rain_amount < 0.25f && snow_amount < 0.25f;
	set_emitting_if(fireflies, fireflies_on);
	set_emitting_if(fireflies_b, fireflies_on);
	set_emitting_if(fireflies_c, fireflies_on);
}

void SkyCycle::_update_underwater(float p_dt) {
	static const StringName uw_amount("uw_amount");
	float target = 0.0f;
	Camera3D *camera = _current_camera();
	// Heights below -0.5 count as under water, and the depth below is measured from the same
	// level.
	const bool under = camera && camera->get_global_position().y < -0.5f;
	if (under) {
		const Vector3 eye = camera->get_global_position();
		// Darker the deeper.
		target = Math::clamp(0.34f + 0.032f * (-0.5f - eye.y), 0.34f, 0.55f);
		// The emitters move with the camera so that bubbles and specks surround the view.
		for (CPUParticles3D *particles : { underwater_bubbles, underwater_specks }) {
			if (particles) {
				particles->set_emitting(true);
				particles->set_global_position(eye);
			}
		}
	} else {
		set_emitting_if(underwater_bubbles, false);
		set_emitting_if(underwater_specks, false);
	}
	// The amount glides to its target, reaching 0.55 from zero in about 0.3 s. Tint, sound level,
	// fog and rays all follow this one value, so they change together.
	underwater_amount = Math::move_toward(underwater_amount, target, 1.8f * p_dt);
	underwater_tint->set_color(with_alpha(underwater_tint->get_color(), underwater_amount));
	if (underwater_ambience) {
		// An amount of 0 maps to -60 dB and 0.55 to -16 dB; just below the surface, 0.34 gives
		// -32.8 dB.
		const float level = (underwater_amount / 0.55f) * 44.0f - 60.0f;
		underwater_volume_db = Math::move_toward(underwater_volume_db, level, 45.0f * p_dt);
		underwater_ambience->set_volume_db(underwater_volume_db);
	}
	if (environment.is_valid() && underwater_amount > 0.001f) {
		const float k = underwater_amount / 0.55f;
		environment->set_fog_light_color(environment->get_fog_light_color().lerp(Color(0.045f, 0.27f, 0.31f, 1), 0.85f * k));
		const float d = environment->get_fog_density();
		// Taking the larger density means water never thins a fog that is already thicker. With d
		// = 0.0032 and k = 0.5 the result is about 0.039.
		environment->set_fog_density(d + (std::max(d, 0.075f) - d) * k);
	}
	if (underwater_rays && underwater_rays_material.is_valid()) {
		underwater_rays->set_visible(underwater_amount > 0.002f);
		underwater_rays_material->set_shader_parameter(uw_amount, underwater_amount / 0.55f);
	}
	// The filter goes by the target, not the gliding amount, so it starts to move as soon as the
	// camera crosses the surface.
	const float cutoff_target = target > 0.0f ? 700.0f : 20000.0f;
	// Each frame closes a share of the gap, about 1/15 at 60 Hz. The cap at 1 keeps a frame longer
	// than 0.25 s from overshooting the target.
	lowpass_cutoff += (cutoff_target - lowpass_cutoff) * std::min(4.0f * p_dt, 1.0f);
	if (underwater_lowpass.is_valid()) {
		underwater_lowpass->set_cutoff(lowpass_cutoff);
	}
}

} // namespace godot
