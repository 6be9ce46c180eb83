#include "world/terrain_builder.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "world/ice_surface.h"
#include "world/sky_cycle.h"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

void TerrainBuilder::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_on_frozen_lake", "x", "z", "y"), &TerrainBuilder::is_on_frozen_lake);
	ClassDB::bind_method(D_METHOD("is_in_bush", "x", "z", "y"), &TerrainBuilder::is_in_bush);
	ClassDB::bind_method(D_METHOD("get_terrain_height", "x", "z"), &TerrainBuilder::get_terrain_height);
	ClassDB::bind_method(D_METHOD("water_depth_at", "x", "z"), &TerrainBuilder::water_depth_at);
	ClassDB::bind_method(D_METHOD("get_water_level"), &TerrainBuilder::get_water_level);
}

void TerrainBuilder::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			// The mesh's corners need only the height field: the workers make them while the rest of the
			// scene enters and readies before the terrain.
			if (builds_on_entering(this)) {
				start_mesh_corners();
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_terrain();
			build_lake_surface();
			build_stream_and_waterfall();
			build_stream_bridge();
			scatter_vegetation();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			update_materials();
		} break;
		default:
			break;
	}
}

float TerrainBuilder::get_terrain_height(float p_x, float p_z) const {
	return height_at(p_x, p_z);
}

float TerrainBuilder::water_depth_at(float p_x, float p_z) const {
	return water_level - height_at(p_x, p_z);
}

float TerrainBuilder::get_water_level() const {
	return water_level;
}

bool TerrainBuilder::is_on_frozen_lake(float p_x, float p_z, float p_y) const {
	const SkyCycle *sky = keep_neighbour(sky_cycle, this, "SkyCycle", Lookup::SIBLING);
	if (!sky) {
		return false;
	}
	// Nothing freezes in light snow.
	if (sky->snow_amount < 0.2f) {
		return false;
	}
	IceSurface *ice = keep_or_find(ice_surface, [sky]() { return Object::cast_to<IceSurface>(sky->get_node_or_null(NodePath("IceSurface"))); });
	if (ice && ice->ice_active) {
		if (water_level - height_at(p_x, p_z) > 0.12f && p_y >= water_level - 0.4f && p_y <= water_level + 0.65f) {
			return true;
		}
	}
	if (std::hypot(p_x - 92.0f, p_z - 92.0f) < 7.5f && p_y >= 2.6f && p_y <= 3.85f) {
		return true;
	}
	StreamSample stream = stream_distance(p_x, p_z);
	return stream.distance < 1.75f && stream.along >= 0.0f && stream.along <= 1.0f && p_y >= stream.surface - 0.4f && p_y <= stream.surface + 0.65f;
}

bool TerrainBuilder::is_in_bush(float p_x, float p_z, float p_y) const {
	for (const BushVolume &b : bush_volumes) {
		float dx = p_x - b.x;
		float dz = p_z - b.z;
		if (dx * dx + dz * dz <= b.radius * b.radius && p_y >= b.base_y - 0.25f && p_y <= b.base_y + b.height + 0.35f) {
			return true;
		}
	}
	return false;
}

bool TerrainBuilder::is_in_lake(float p_x, float p_z, float p_margin) const {
	auto length = [](float dx, float dz) { return std::sqrt(dx * dx + dz * dz); };
	if (length(p_x + 14.0f, p_z - 66.0f) < 44.0f + p_margin) {
		return true;
	}
	if (length(p_x - 16.0f, p_z - 56.0f) < 32.0f + p_margin) {
		return true;
	}
	float ex = (p_x + 6.0f) / (13.0f + p_margin);
	float ez = (p_z - 26.0f) / (18.0f + p_margin);
	if (ex * ex + ez * ez < 1.0f) {
		return true;
	}
	return length(p_x + 15.0f, p_z - 8.0f) < 22.0f + p_margin;
}

bool TerrainBuilder::is_in_flat_rect(float p_x, float p_z) const {
	return std::fabs(p_x - flat_rect_center.x) < flat_rect_half.x && std::fabs(p_z - flat_rect_center.y) < flat_rect_half.y;
}

float TerrainBuilder::distance_to_path(float p_x, float p_z) const {
	// Both foot paths start at the spawn pad: one to the east, one to the lake bridge's west landing.
	auto segment = [p_x, p_z](float ax, float az, float bx, float bz) {
		float dx = bx - ax;
		float dz = bz - az;
		float len2 = dx * dx + dz * dz;
		float t = 0.0f;
		if (len2 > 0.0001f) {
			t = std::clamp(((p_x - ax) * dx + (p_z - az) * dz) / len2, 0.0f, 1.0f);
		}
		float ox = p_x - (ax + dx * t);
		float oz = p_z - (az + dz * t);
		return std::sqrt(ox * ox + oz * oz);
	};
	float east = segment(spawn_pad_center.x, spawn_pad_center.y, 15.5f, 11.5f);
	float west = segment(spawn_pad_center.x, spawn_pad_center.y, bridge_west_x, lake_center.y);
	return std::min(east, west);
}

bool TerrainBuilder::is_near_mushroom(const Vector3 &p_position, float p_radius) const {
	return mushroom_spots.any_near(p_position, p_radius);
}

float TerrainBuilder::slope_at(float p_x, float p_z) const {
	float gx = (height_at(p_x + 0.55f, p_z) - height_at(p_x - 0.55f, p_z)) / 1.1f;
	float gz = (height_at(p_x, p_z + 0.55f) - height_at(p_x, p_z - 0.55f)) / 1.1f;
	return std::sqrt(gx * gx + gz * gz);
}

} // namespace godot
