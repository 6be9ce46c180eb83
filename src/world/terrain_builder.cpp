/*
 * Runs the terrain's life in the scene tree and answers point queries about the finished
 * landscape. Mesh preparation may begin on entering the tree, the world is built at ready, and
 * materials are refreshed each frame after that. Height, depth, slope and lake ice are worked out
 * afresh from height_at, so they follow the same ground; lake outline, flat ground and paths are
 * tested against simple shapes instead. Bush queries go through a grid that is filed lazily from
 * the bush list and refiled when that list changes.
 */
#include "world/terrain_builder.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "world/ice_surface.h"
#include "world/sky_cycle.h"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace godot {

// The height comes last, after x and z, so callers cannot pass a position's components in their
// usual order.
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
			// Returning here also skips set_process, so this handler does not switch on the
			// material updates in the editor.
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

// Positive under water and negative on dry ground, measured from the lake's level even beside the
// higher stream: a bed at -5.2 gives -0.55 + 5.2 = 4.65.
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
	// Without active ice only this test is skipped; the pool and the stream below depend on snow
	// alone. It takes any ground more than 0.12 under the water level, with the walker between
	// -0.95 and 0.10 at the default level.
	if (ice && ice->ice_active) {
		if (water_level - height_at(p_x, p_z) > 0.12f && p_y >= water_level - 0.4f && p_y <= water_level + 0.65f) {
			return true;
		}
	}
	// The plunge pool at the waterfall's foot, whose surface is at 3.0, has fixed height limits
	// and is wider than the stream's 1.75 reach.
	if (std::hypot(p_x - 92.0f, p_z - 92.0f) < 7.5f && p_y >= 2.6f && p_y <= 3.85f) {
		return true;
	}
	StreamSample stream = stream_distance(p_x, p_z);
	return stream.distance < 1.75f && stream.along >= 0.0f && stream.along <= 1.0f && p_y >= stream.surface - 0.4f && p_y <= stream.surface + 0.65f;
}

namespace {

// An upright cylinder with slack of 0.25 below and 0.35 above: base 1.0 and height 1.2 accept
// heights from 0.75 to 2.55.
bool inside_bush(const TerrainBuilder::BushVolume &p_bush, float p_x, float p_z, float p_y) {
	float dx = p_x - p_bush.x;
	float dz = p_z - p_bush.z;
	return dx * dx + dz * dz <= p_bush.radius * p_bush.radius && p_y >= p_bush.base_y - 0.25f && p_y <= p_bush.base_y + p_bush.height + 0.35f;
}

// How far past its radius a volume is filed. A point the test counts as inside lies within the radius
// and a few parts in ten million of it; a point filed under the cell next to its own lies within a few
// hundredths of a millimetre of that cell.
double bush_reach(float p_radius) {
	// The absolute value matches the test, which squares the radius and so ignores its sign. A
	// radius of 2 is filed out to 2.012.
	return std::fabs(double(p_radius)) * 1.001 + 0.01;
}

} // namespace

void TerrainBuilder::_file_bush_volumes() const {
	constexpr double CELL = 4.0;
	constexpr int64_t MOST_CELLS_A_SIDE = 256;
	BushCells &cells = bush_cells;
	// The copy is taken before the finiteness check can return, so a list with a non-finite volume
	// is not filed again on every query.
	cells.source = bush_volumes;
	cells.usable = false;
	cells.first.clear();
	cells.entries.clear();
	double lo_x = 0.0, lo_z = 0.0, hi_x = 0.0, hi_z = 0.0;
	for (size_t i = 0; i < bush_volumes.size(); i++) {
		const BushVolume &b = bush_volumes[i];
		if (!std::isfinite(b.x) || !std::isfinite(b.z) || !std::isfinite(b.radius) || !std::isfinite(b.base_y) || !std::isfinite(b.height)) {
			return;
		}
		const double reach = bush_reach(b.radius);
		// The first volume seeds the bounds; starting from zero would stretch the grid to the
		// origin.
		lo_x = i == 0 ? double(b.x) - reach : std::min(lo_x, double(b.x) - reach);
		lo_z = i == 0 ? double(b.z) - reach : std::min(lo_z, double(b.z) - reach);
		hi_x = i == 0 ? double(b.x) + reach : std::max(hi_x, double(b.x) + reach);
		hi_z = i == 0 ? double(b.z) + reach : std::max(hi_z, double(b.z) + reach);
	}
	cells.min_x = lo_x;
	cells.min_z = lo_z;
	// Cells are 4 m until the longer side passes 1024 m, then they grow to hold 256 a side: 2048 m
	// gives 8 m cells.
	cells.cell = std::max(CELL, std::max(hi_x - lo_x, hi_z - lo_z) / double(MOST_CELLS_A_SIDE));
	// At least one column and row keep the clamp below valid, even for a list emptied after it was
	// filed.
	cells.columns = std::max<int64_t>(1, int64_t(std::ceil((hi_x - lo_x) / cells.cell)));
	cells.rows = std::max<int64_t>(1, int64_t(std::ceil((hi_z - lo_z) / cells.cell)));
	auto span = [&](double p_from, double p_to, double p_min, int64_t p_count, int64_t &r_lo, int64_t &r_hi) {
		// An edge lying exactly on the grid's far side would fall one cell outside: 8 m of 4 m
		// cells gives index 2, clamped to 1.
		r_lo = std::clamp<int64_t>(int64_t(std::floor((p_from - p_min) / cells.cell)), 0, p_count - 1);
		r_hi = std::clamp<int64_t>(int64_t(std::floor((p_to - p_min) / cells.cell)), 0, p_count - 1);
	};
	// Counted first, then placed, so each cell's volumes lie together in list order.
	std::vector<uint32_t> counts(size_t(cells.columns * cells.rows) + 1, 0);
	for (int pass = 0; pass < 2; pass++) {
		if (pass == 1) {
			cells.first.assign(counts.size(), 0);
			for (size_t c = 1; c < counts.size(); c++) {
				// Running sums turn counts into start positions: 2, 0, 3 become 0, 2, 2, 5. The
				// extra last entry closes the final cell's range.
				cells.first[c] = cells.first[c - 1] + counts[c - 1];
			}
			cells.entries.resize(cells.first.back());
			// In the second pass the counts start again from zero as each cell's write position.
			std::fill(counts.begin(), counts.end(), 0);
		}
		for (size_t i = 0; i < bush_volumes.size(); i++) {
			const BushVolume &b = bush_volumes[i];
			const double reach = bush_reach(b.radius);
			int64_t x0, x1, z0, z1;
			span(double(b.x) - reach, double(b.x) + reach, cells.min_x, cells.columns, x0, x1);
			span(double(b.z) - reach, double(b.z) + reach, cells.min_z, cells.rows, z0, z1);
			for (int64_t cx = x0; cx <= x1; cx++) {
				for (int64_t cz = z0; cz <= z1; cz++) {
					// Cells of one column lie together; is_in_bush must use this same formula.
					const size_t c = size_t(cx * cells.rows + cz);
					if (pass == 1) {
						cells.entries[cells.first[c] + counts[c]] = uint32_t(i);
					}
					counts[c]++;
				}
			}
		}
	}
	cells.usable = true;
}

bool TerrainBuilder::is_in_bush(float p_x, float p_z, float p_y) const {
	const BushCells &cells = bush_cells;
	const size_t count = bush_volumes.size();
	// An empty list is never filed: walking it whole gives the same answer.
	if (cells.source.size() != count || (count != 0 && std::memcmp(cells.source.data(), bush_volumes.data(), count * sizeof(BushVolume)) != 0)) {
		_file_bush_volumes();
	}
	// Any volume that holds the point is in the point's cell, and which one holds it does not matter.
	if (cells.usable && std::isfinite(p_x) && std::isfinite(p_z)) {
		const double gx = std::floor((double(p_x) - cells.min_x) / cells.cell);
		const double gz = std::floor((double(p_z) - cells.min_z) / cells.cell);
		// Compared as doubles before the integer conversion, which a huge coordinate would
		// overflow. Outside the grid no volume reaches the point.
		if (gx < 0.0 || gz < 0.0 || gx >= double(cells.columns) || gz >= double(cells.rows)) {
			return false;
		}
		const size_t c = size_t(int64_t(gx) * cells.rows + int64_t(gz));
		for (uint32_t k = cells.first[c]; k < cells.first[c + 1]; k++) {
			if (inside_bush(bush_volumes[cells.entries[k]], p_x, p_z, p_y)) {
				return true;
			}
		}
		return false;
	}
	for (const BushVolume &b : bush_volumes) {
		if (inside_bush(b, p_x, p_z, p_y)) {
			return true;
		}
	}
	return false;
}

// The home lake's three discs and ellipse as the height field has them, but without its noise warp
// or soft edges, so the real shore wanders around this outline. A negative margin shrinks the
// shapes and must stay above -13, where the ellipse's half-axis reaches zero.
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

// The centre's y holds world z. By default this spans x 36 to 84 and z -55 to -25, edges excluded;
// the height field eases out up to 8 m beyond.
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
		// Ends within a centimetre of each other count as one point, which avoids dividing by
		// almost zero.
		if (len2 > 0.0001f) {
			// Clamping makes a point past an end measure to that end: (0, -30) is 2 from the
			// default pad centre on both paths.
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

// Rise over run from central differences 1.1 m apart, at the cost of four height evaluations.
// Gradients of 0.3 and 0.4 give 0.5, and 1.0 means 45 degrees.
float TerrainBuilder::slope_at(float p_x, float p_z) const {
	float gx = (height_at(p_x + 0.55f, p_z) - height_at(p_x - 0.55f, p_z)) / 1.1f;
	float gz = (height_at(p_x, p_z + 0.55f) - height_at(p_x, p_z - 0.55f)) / 1.1f;
	return std::sqrt(gx * gx + gz * gz);
}

} // namespace godot
