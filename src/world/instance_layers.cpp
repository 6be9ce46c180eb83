/*
 * Turns lists of placed instances into multimesh nodes. Callers fill an InstanceBatch through the
 * add functions, which append a transform and a colour together, and then hand it over either as
 * one node or split by ground cell. Both ways size a multimesh first, fill it by index and hang it
 * under the parent, which then owns the node.
 */
#include "world/instance_layers.h"

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/variant/basis.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

namespace godot {

namespace {

// Cells are packed into one sortable key, which holds -2048 ... 2047 per axis.
constexpr int LAYER_CELL_LIMIT = 2048;

int layer_cell(float p_coordinate) {
	// Rounds down rather than towards zero, so x = -0.5 falls in cell -1 and x = 0.5 in cell 0; a
	// plain cast would merge the two cells around the origin.
	const float cell = std::floor(p_coordinate / LAYER_CELL_SIZE);
	// Out-of-range or non-finite coordinates land in the edge cell instead of overflowing the key.
	if (!(cell >= float(-LAYER_CELL_LIMIT))) {
		// The negated test also catches NaN, for which a direct "less than" would be false.
		return -LAYER_CELL_LIMIT;
	}
	if (cell > float(LAYER_CELL_LIMIT - 1)) {
		return LAYER_CELL_LIMIT - 1;
	}
	return int(cell);
}

MultiMeshInstance3D *add_layer_node(Node *p_parent, const String &p_name, const Ref<MultiMesh> &p_multimesh) {
	MultiMeshInstance3D *node = memnew(MultiMeshInstance3D);
	node->set_name(p_name);
	node->set_multimesh(p_multimesh);
	p_parent->add_child(node);
	return node;
}

} // namespace

Ref<MultiMesh> make_layer_multimesh(const Ref<Mesh> &p_mesh, int32_t p_count) {
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	multimesh->set_use_colors(true);
	multimesh->set_mesh(p_mesh);
	multimesh->set_instance_count(p_count);
	return multimesh;
}

void add_instance(InstanceBatch &r_batch, const Vector3 &p_origin, const Color &p_color, float p_yaw, float p_scale) {
	const Basis basis = Basis::from_euler(Vector3(0.0f, p_yaw, 0.0f)).scaled(Vector3(p_scale, p_scale, p_scale));
	r_batch.transforms.push_back(Transform3D(basis, p_origin));
	r_batch.colors.push_back(p_color);
}

void add_instance_tilted(InstanceBatch &r_batch, const Vector3 &p_origin, const Color &p_color, float p_yaw, float p_tilt, float p_scale) {
	add_instance_transform(r_batch, tilted_instance_transform(p_origin, p_yaw, p_tilt, p_scale), p_color);
}

Transform3D tilted_instance_transform(const Vector3 &p_origin, float p_yaw, float p_tilt, float p_scale) {
	const Basis basis = Basis::from_euler(Vector3(p_tilt, p_yaw, p_tilt)).scaled(Vector3(p_scale, p_scale, p_scale));
	return Transform3D(basis, p_origin);
}

void add_instance_transform(InstanceBatch &r_batch, const Transform3D &p_transform, const Color &p_color) {
	r_batch.transforms.push_back(p_transform);
	r_batch.colors.push_back(p_color);
}

MultiMeshInstance3D *add_instance_layer(Node *p_parent, const String &p_name, const Ref<Mesh> &p_mesh, const InstanceBatch &p_batch) {
	// An empty batch makes no node at all, so callers must expect null.
	if (!p_parent || p_batch.empty()) {
		return nullptr;
	}
	// The count comes from the transforms alone, and the colours are read with the same index, so
	// both lists must have the same length.
	const int32_t count = int32_t(p_batch.size());
	Ref<MultiMesh> multimesh = make_layer_multimesh(p_mesh, count);
	for (int32_t i = 0; i < count; i++) {
		multimesh->set_instance_transform(i, p_batch.transforms[size_t(i)]);
		multimesh->set_instance_color(i, p_batch.colors[size_t(i)]);
	}
	return add_layer_node(p_parent, p_name, multimesh);
}

// Godot culls a multimesh as a whole, so splitting a wide layer lets the cells out of view be
// skipped. An empty batch has no cells and adds nothing.
void add_chunked_instance_layer(Node *p_parent, const String &p_base_name, const Ref<Mesh> &p_mesh, const InstanceBatch &p_batch, bool p_cast_shadows) {
	if (!p_parent) {
		return;
	}
	// Indices only, in batch order per cell; the map's key order is cx first, then cz.
	std::map<int32_t, std::vector<int32_t>> cells;
	const int32_t count = int32_t(p_batch.size());
	for (int32_t i = 0; i < count; i++) {
		const Vector3 &origin = p_batch.transforms[size_t(i)].origin;
		const int32_t cx = layer_cell(origin.x);
		const int32_t cz = layer_cell(origin.z);
		// The offset makes both parts non-negative, so division and remainder undo the packing
		// below. Cell (-1, 2) becomes 2047 * 4096 + 2050 = 8386562, which splits back into 2047
		// and 2050, hence -1 and 2. The largest key, 16777215, fits an int32_t.
		cells[(cx + LAYER_CELL_LIMIT) * 4096 + (cz + LAYER_CELL_LIMIT)].push_back(i);
	}
	const CharString base = p_base_name.utf8();
	for (const auto &cell : cells) {
		const std::vector<int32_t> &indices = cell.second;
		const int32_t cx = cell.first / 4096 - LAYER_CELL_LIMIT;
		const int32_t cz = cell.first % 4096 - LAYER_CELL_LIMIT;
		Ref<MultiMesh> multimesh = make_layer_multimesh(p_mesh, int32_t(indices.size()));
		for (size_t j = 0; j < indices.size(); j++) {
			multimesh->set_instance_transform(int32_t(j), p_batch.transforms[size_t(indices[j])]);
			multimesh->set_instance_color(int32_t(j), p_batch.colors[size_t(indices[j])]);
		}
		char name[96];
		std::snprintf(name, sizeof(name), "%s_c%d_%d", base.get_data(), cx, cz);
		MultiMeshInstance3D *node = add_layer_node(p_parent, String::utf8(name), multimesh);
		if (!p_cast_shadows) {
			node->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		}
	}
}

} // namespace godot
