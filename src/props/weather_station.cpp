/*
 * Assembles a weather station from a list of decor pieces and animates it from the sky's rain and
 * snow. READY hands the list builder the addresses of the node members, and the set is built from
 * that list, so process_frame can move those nodes afterwards. Each frame wind follows the rain
 * directly, while rain_level and temp_level are eased toward their targets and lag behind. Without
 * a sky the method stops early and the moving pieces hold their pose.
 */
#include "props/weather_station.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

namespace {

// The pieces that move with the weather, kept as they are built.
struct StationParts {
	// Each field points at a node pointer owned by the station; kept_in ties a piece to it.
	Node3D **anemometer;
	Node3D **vane;
	Node3D **windsock;
	MeshInstance3D **rain_water;
	MeshInstance3D **thermo_column;
};

std::vector<DecorPiece> weather_station_pieces(const StationParts &p_parts) {
	const Vector3 straight;
	const Vector3 unit(1, 1, 1);
	const Color painted(0.92f, 0.9f, 0.84f);
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(0.09f, 1.8f, 0.09f), Color(0.52f, 0.38f, 0.24f), Vector3(0, 0.9f, 0)),
		decor_box(Vector3(0.5f, 0.03f, 0.3f), painted, Vector3(0.3f, 1.05f, 0)),
	};
	// decor_row gives back the row number that later pieces pass to on() as their parent, so a
	// pivot has to be listed before the pieces that hang from it.
	const int anemometer = decor_row(pieces, decor_pivot("Anemometer", Vector3(0, 1.92f, 0)).kept_in(p_parts.anemometer));
	for (int i = 0; i < 3; i++) {
		// Steps of 2.094 rad, a hair short of a third of a turn.
		const float a = 2.094f * static_cast<float>(i);
		// The turn of -a points the arm's x axis along (cos a, sin a) in the x-z plane. Centred at
		// 0.08, the 0.16 arm runs from the hub into the ball at 0.18.
		pieces.push_back(decor_box(Vector3(0.16f, 0.015f, 0.015f), Color(0.6f, 0.62f, 0.64f), Vector3(0.08f * std::cos(a), 0, 0.08f * std::sin(a)), Vector3(0, -a, 0)).on(anemometer));
		pieces.push_back(decor_ball(0.035f, Color(0.7f, 0.72f, 0.74f), Vector3(0.18f * std::cos(a), 0, 0.18f * std::sin(a))).on(anemometer));
	}
	const int vane = decor_row(pieces, decor_pivot("Vane", Vector3(0, 1.72f, 0)).kept_in(p_parts.vane));
	const Color iron(0.4f, 0.38f, 0.36f);
	pieces.push_back(decor_box(Vector3(0.3f, 0.02f, 0.02f), iron, Vector3()).on(vane));
	pieces.push_back(decor_box(Vector3(0.08f, 0.1f, 0.01f), iron, Vector3(-0.14f, 0.04f, 0), Vector3(0, 0, 0.6f)).on(vane));
	pieces.push_back(decor_cylinder(0.1f, 0.09f, 0.34f, 9, Color(0.72f, 0.78f, 0.8f, 0.9f), 0.2f, Vector3(0.55f, 0.17f, 0), straight, unit));
	pieces.push_back(decor_cylinder(0.085f, 0.085f, 0.01f, 9, Color(0.3f, 0.5f, 0.6f), 0.1f, Vector3(0.55f, 0.16f, 0), straight, unit).kept_in(p_parts.rain_water));
	pieces.push_back(decor_box(Vector3(0.1f, 0.5f, 0.03f), Color(0.94f, 0.92f, 0.86f), Vector3(0.3f, 1.3f, 0.1f)));
	pieces.push_back(decor_cylinder(0.012f, 0.012f, 0.4f, 6, Color(0.82f, 0.22f, 0.18f), 0.2f, Vector3(0.3f, 1.18f, 0.12f), straight, Vector3(1, 0.7f, 1)).kept_in(p_parts.thermo_column));
	pieces.push_back(decor_box(Vector3(0.05f, 0.05f, 0.05f), Color(0.44f, 0.32f, 0.2f), Vector3(-0.55f, 1.7f, 0)));
	const int windsock = decor_row(pieces, decor_pivot("Windsock", Vector3(-0.55f, 1.7f, 0), Vector3(0, 0.4f, -0.4f)).kept_in(p_parts.windsock));
	const Color stripe(0.86f, 0.46f, 0.22f);
	// Sections 0.14 long are set 0.13 apart, so neighbours overlap by 0.01 and leave no gap.
	for (int k = 0; k < 3; k++) {
		const float fk = static_cast<float>(k);
		// Laid along the pivot's +z, narrowing toward the tail.
		pieces.push_back(decor_cylinder(0.055f - 0.012f * fk, 0.045f - 0.012f * fk, 0.14f, 8, k == 1 ? painted : stripe, 0.2f, Vector3(0, 0, 0.2f + 0.13f * fk), Vector3(static_cast<float>(Math_PI) / 2.0f, 0, 0), unit).on(windsock));
	}
	return pieces;
}

} // namespace

void WeatherStation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &WeatherStation::get_item_types);
	ClassDB::bind_method(D_METHOD("get_wind"), &WeatherStation::get_wind);
	ClassDB::bind_method(D_METHOD("get_rain_level"), &WeatherStation::get_rain_level);
	ClassDB::bind_method(D_METHOD("get_temp_level"), &WeatherStation::get_temp_level);
}

void WeatherStation::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// The order must match the fields of StationParts, not the members in the header,
			// where windsock comes before vane. The first three share a type, so a swap would
			// compile and move the wrong piece.
			build_decor_set(this, weather_station_pieces({ &anemometer, &vane, &windsock, &rain_water, &thermo_column }), DecorStand::ON_GROUND);
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void WeatherStation::process_frame(float p_delta) {
	// Time runs on even while the sky is missing, so the swaying pieces resume at a later phase.
	elapsed += p_delta;
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	if (!cycle) {
		return;
	}
	wind = 0.6f + 3.4f * cycle->rain_amount;
	// The level follows the present rain and is not a running total, so it sinks again when the
	// rain stops.
	rain_level = ease_toward(rain_level, Math::clamp(cycle->rain_amount, 0.0f, 1.0f), 0.08f, p_delta);
	// The target is 0.72 without snow and 0.17 at a snow amount of 1; the clamp guards against
	// amounts beyond that range.
	temp_level = ease_toward(temp_level, Math::clamp(0.72f - 0.55f * cycle->snow_amount, 0.12f, 0.9f), 0.05f, p_delta);
	if (anemometer) {
		// Never wrapped: the angle keeps growing with the wind.
		anemometer->set_rotation(Vector3(0, anemometer->get_rotation().y + p_delta * wind * 2.2f, 0));
	}
	// The vane swings 0.9 rad either side of 0.4 on time alone, whatever the weather.
	if (vane) {
		vane->set_rotation(Vector3(0, 0.4f + 0.9f * std::sin(0.35f * elapsed), 0));
	}
	if (windsock) {
		windsock->set_rotation(Vector3(0, 0.4f, -1.2f + 0.9f * Math::clamp(0.25f * wind, 0.0f, 1.0f) + 0.05f * std::sin(2.2f * elapsed)));
	}
	if (rain_water) {
		rain_water->set_position(Vector3(0.55f, 0.16f + 0.3f * rain_level, 0));
	}
	if (thermo_column) {
		// With the column's range, a clear-weather level of 0.72 gives a height scale of 0.776 and
		// full snow's 0.17 gives 0.336.
		thermo_column->set_scale(Vector3(1, 0.2f + 0.8f * temp_level, 1));
	}
}

} // namespace godot
