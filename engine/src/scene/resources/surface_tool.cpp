/*
 * Builds mesh surfaces from a stream of vertices. The attribute setters change a pending vertex,
 * adding a position stores a copy of it, and the format bits gathered on the way decide which
 * arrays are written at commit. begin() has to come first, because it wipes earlier state and the
 * add calls refuse to work without it. Indexing and deindexing convert the stored data in place,
 * and the normal and tangent generators use both: they flatten the surface, work on triples of
 * vertices, then index it again if it had indices.
 */
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/surface_tool.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include "core/output.hpp"

#include <cstring>
#include <unordered_map>

namespace godot {

namespace {

// Vertices are matched for smoothing by their exact position and their smooth group.
struct SmoothKey {
	// Raw bit patterns of the x, y and z floats, so equality is exact with no tolerance: positions
	// that differ in the last bit are different keys.
	uint32_t bits[3];
	uint32_t group;
	bool operator==(const SmoothKey &p_other) const {
		return std::memcmp(bits, p_other.bits, sizeof(bits)) == 0 && group == p_other.group;
	}
};

// Mixes the four words one after another by xor and multiply, so order counts and (1, 2, 0)
// normally hashes differently from (2, 1, 0). It reads the same fields as operator==, which keeps
// equal keys on equal hashes.
struct SmoothKeyHash {
	size_t operator()(const SmoothKey &p_key) const {
		uint64_t h = 1469598103934665603ull;
		for (uint32_t v : { p_key.bits[0], p_key.bits[1], p_key.bits[2], p_key.group }) {
			h = (h ^ v) * 1099511628211ull;
		}
		return size_t(h);
	}
};

// Adding 0.0f turns -0 into +0 before the bits are taken. Without it the two zeros would compare
// equal as floats but give different keys.
SmoothKey smooth_key(const Vector3 &p_position, uint32_t p_group) {
	SmoothKey key;
	// +0 and -0 are the same place.
	float coords[3] = { p_position.x + 0.0f, p_position.y + 0.0f, p_position.z + 0.0f };
	std::memcpy(key.bits, coords, sizeof(key.bits));
	key.group = p_group;
	return key;
}

} // namespace

// clear() must run before the two assignments, since it resets both members. It also drops the
// material and the pending attributes, so anything set before begin() is lost.
void SurfaceTool::begin(Mesh::PrimitiveType p_primitive) {
	clear();
	_primitive = p_primitive;
	_begun = true;
}

// The value stays pending for all later vertices until it is set again. The format bit covers the
// whole surface, so vertices added before the first call are written with the color they were
// stored with. The other attribute setters work the same way.
void SurfaceTool::set_color(const Color &p_color) {
	_format |= Mesh::ARRAY_FORMAT_COLOR;
	_last.color = p_color;
}

void SurfaceTool::set_normal(const Vector3 &p_normal) {
	_format |= Mesh::ARRAY_FORMAT_NORMAL;
	_last.normal = p_normal;
}

void SurfaceTool::set_tangent(const Plane &p_tangent) {
	_format |= Mesh::ARRAY_FORMAT_TANGENT;
	_last.tangent = p_tangent;
}

void SurfaceTool::set_uv(const Vector2 &p_uv) {
	_format |= Mesh::ARRAY_FORMAT_TEX_UV;
	_last.uv = p_uv;
}

void SurfaceTool::set_uv2(const Vector2 &p_uv2) {
	_format |= Mesh::ARRAY_FORMAT_TEX_UV2;
	_last.uv2 = p_uv2;
}

// Sets no format bit because the group is never written to the arrays. It steers
// generate_normals(), where UINT32_MAX means flat shading, and keeps index() from merging vertices
// of different groups.
void SurfaceTool::set_smooth_group(uint32_t p_index) {
	_last.smooth_group = p_index;
}

void SurfaceTool::_add(const Vertex &p_vertex) {
	_format |= Mesh::ARRAY_FORMAT_VERTEX;
	_vertices.push_back(p_vertex);
}

// Takes a snapshot of the pending attributes, so they must be set before this call; later setter
// calls don't reach vertices already stored.
void SurfaceTool::add_vertex(const Vector3 &p_vertex) {
	ERR_FAIL_COND(!_begun);
	Vertex v = _last;
	v.position = p_vertex;
	_add(v);
}

// Only negative values are refused here, so an index may be added before its vertex. The upper
// bound is tested in deindex().
void SurfaceTool::add_index(int32_t p_index) {
	ERR_FAIL_COND(!_begun);
	ERR_FAIL_COND(p_index < 0);
	_format |= Mesh::ARRAY_FORMAT_INDEX;
	_indices.push_back(p_index);
}

// Expands a fan into separate triangles around vertex 0, without indices. Five vertices give
// (0,1,2), (0,2,3) and (0,3,4), so nine vertices are stored. Where an attribute array has no entry
// for a vertex, the pending value is used, and the values set here remain pending afterwards.
void SurfaceTool::add_triangle_fan(const PackedVector3Array &p_vertices, const PackedVector2Array &p_uvs, const PackedColorArray &p_colors, const PackedVector2Array &p_uv2s, const PackedVector3Array &p_normals, const TypedArray<Plane> &p_tangents) {
	ERR_FAIL_COND(!_begun);
	ERR_FAIL_COND(_primitive != Mesh::PRIMITIVE_TRIANGLES);
	ERR_FAIL_COND(p_vertices.size() < 3);
	auto emit = [&](int64_t i) {
		if (p_colors.size() > i) {
			set_color(p_colors[i]);
		}
		if (p_uvs.size() > i) {
			set_uv(p_uvs[i]);
		}
		if (p_uv2s.size() > i) {
			set_uv2(p_uv2s[i]);
		}
		if (p_normals.size() > i) {
			set_normal(p_normals[i]);
		}
		if (p_tangents.size() > i) {
			set_tangent(Plane(p_tangents[i]));
		}
		add_vertex(p_vertices[i]);
	};
	for (int64_t i = 0; i < p_vertices.size() - 2; i++) {
		emit(0);
		emit(i + 1);
		emit(i + 2);
	}
}

// Merges duplicate vertices and records where each one went, keeping the order of first
// appearance. Two triangles forming a quad with matching attributes go from six vertices to four,
// with indices such as 0,1,2,0,2,3. Data that already has indices is left as it is.
void SurfaceTool::index() {
	if (!_indices.empty()) {
		return;
	}
	std::vector<Vertex> unique;
	std::vector<int32_t> indices;
	indices.reserve(_vertices.size());
	// Vertices equal in every attribute share one entry.
	auto same = [](const Vertex &a, const Vertex &b) {
		return a.position == b.position && a.normal == b.normal && a.color == b.color && a.uv == b.uv && a.uv2 == b.uv2 && a.tangent == b.tangent && a.smooth_group == b.smooth_group;
	};
	std::unordered_map<SmoothKey, std::vector<int32_t>, SmoothKeyHash> buckets;
	for (const Vertex &v : _vertices) {
		// The bucket narrows the search to one position. The group is fixed at 0 here because
		// same() compares the real smooth group. A cube corner with three different normals ends
		// up as three candidates in one bucket.
		std::vector<int32_t> &bucket = buckets[smooth_key(v.position, 0)];
		int32_t found = -1;
		for (int32_t candidate : bucket) {
			if (same(unique[size_t(candidate)], v)) {
				found = candidate;
				break;
			}
		}
		if (found < 0) {
			found = int32_t(unique.size());
			unique.push_back(v);
			bucket.push_back(found);
		}
		indices.push_back(found);
	}
	_vertices.swap(unique);
	_indices.swap(indices);
	_format |= Mesh::ARRAY_FORMAT_INDEX;
}

// Writes one vertex per index, so four vertices with six indices become six vertices. Vertices
// that no index refers to disappear.
void SurfaceTool::deindex() {
	if (_indices.empty()) {
		return;
	}
	std::vector<Vertex> flat;
	flat.reserve(_indices.size());
	for (int32_t i : _indices) {
		// Returns before the swap below, so an out of range index leaves the stored vertices and
		// indices unchanged.
		ERR_FAIL_INDEX(i, int32_t(_vertices.size()));
		flat.push_back(_vertices[size_t(i)]);
	}
	_vertices.swap(flat);
	_indices.clear();
	_format &= ~uint64_t(Mesh::ARRAY_FORMAT_INDEX);
}

// Works in two passes: the first computes a normal per face and adds it to a sum per position and
// smooth group, the second assigns the results. Smoothing needs the complete sums, so the passes
// can't be joined.
void SurfaceTool::generate_normals(bool p_flip) {
	ERR_FAIL_COND_MSG(_primitive != Mesh::PRIMITIVE_TRIANGLES, "Only triangles are supported for normal generation.");
	bool was_indexed = !_indices.empty();
	deindex();
	ERR_FAIL_COND((_vertices.size() % 3) != 0);

	std::unordered_map<SmoothKey, Vector3, SmoothKeyHash> sums;
	std::vector<Vector3> face_normals(_vertices.size() / 3);
	for (size_t f = 0; f < face_normals.size(); f++) {
		const Vector3 &a = _vertices[f * 3].position;
		const Vector3 &b = _vertices[f * 3 + 1].position;
		const Vector3 &c = _vertices[f * 3 + 2].position;
		// The normal has unit length, so large and small faces weigh the same in the sums. For
		// (0,0,0), (1,0,0), (0,1,0) it is (0,0,-1), and p_flip turns it into (0,0,1).
		Vector3 normal = Plane(a, b, c).normal;
		if (p_flip) {
			normal = -normal;
		}
		face_normals[f] = normal;
		for (int k = 0; k < 3; k++) {
			const Vertex &v = _vertices[f * 3 + size_t(k)];
			if (v.smooth_group != UINT32_MAX) {
				sums[smooth_key(v.position, v.smooth_group)] += normal;
			}
		}
	}
	for (size_t i = 0; i < _vertices.size(); i++) {
		Vertex &v = _vertices[i];
		if (v.smooth_group == UINT32_MAX) {
			v.normal = face_normals[i / 3];
		} else {
			// Face normals (1,0,0) and (0,0,1) meeting in one group sum to (1,0,1), which
			// normalizes to about (0.707, 0, 0.707).
			v.normal = sums[smooth_key(v.position, v.smooth_group)].normalized();
		}
	}
	_format |= Mesh::ARRAY_FORMAT_NORMAL;
	// Indexing has to wait for the new normals, since they decide which vertices are still equal.
	// The vertex count can therefore differ from the one before.
	if (was_indexed) {
		index();
	}
}

// Derives a tangent per triangle from how its UVs run across its edges, then fits it to each
// corner's normal. Normals must exist already, for instance from generate_normals().
void SurfaceTool::generate_tangents() {
	ERR_FAIL_COND_MSG(!(_format & Mesh::ARRAY_FORMAT_TEX_UV), "UVs are required to generate tangents.");
	ERR_FAIL_COND_MSG(!(_format & Mesh::ARRAY_FORMAT_NORMAL), "Normals are required to generate tangents.");
	bool was_indexed = !_indices.empty();
	deindex();
	// Written as f + 2 because size() - 2 would wrap around for fewer than two vertices.
	for (size_t f = 0; f + 2 < _vertices.size(); f += 3) {
		Vertex &a = _vertices[f];
		Vertex &b = _vertices[f + 1];
		Vertex &c = _vertices[f + 2];
		Vector3 e1 = b.position - a.position;
		Vector3 e2 = c.position - a.position;
		Vector2 d1 = b.uv - a.uv;
		Vector2 d2 = c.uv - a.uv;
		float det = d1.x * d2.y - d2.x * d1.y;
		// Solves the two edge equations for the direction of growing u. Edges (2,0,0) and (0,2,0)
		// with UV steps (1,0) and (0,1) give det 1 and t (2,0,0). A zero det means the UVs span no
		// area, so the X axis is used instead of dividing by zero.
		Vector3 t = det != 0.0f ? (e1 * d2.y - e2 * d1.y) / det : Vector3(1, 0, 0);
		for (Vertex *v : { &a, &b, &c }) {
			// Removes the part of t that lies along the normal, which leaves the tangent
			// perpendicular to a unit normal.
			Vector3 ortho = (t - v->normal * v->normal.dot(t)).normalized();
			v->tangent = Plane(ortho, 1.0f);
		}
	}
	_format |= Mesh::ARRAY_FORMAT_TANGENT;
	if (was_indexed) {
		index();
	}
}

void SurfaceTool::clear() {
	_begun = false;
	_primitive = Mesh::PRIMITIVE_TRIANGLES;
	_format = 0;
	_vertices.clear();
	_indices.clear();
	_last = Vertex();
	_material.unref();
}

// Adds a transformed copy of a mesh surface behind the vertices already stored. If nothing was
// begun, it starts with the primitive type of that surface.
void SurfaceTool::append_from(const Ref<Mesh> &p_existing, int32_t p_surface, const Transform3D &p_transform) {
	ERR_FAIL_COND(p_existing.is_null());
	ERR_FAIL_INDEX(p_surface, p_existing->get_surface_count());
	if (!_begun) {
		begin(Mesh::PrimitiveType(p_existing->_surface_get_primitive_type(p_surface)));
	}
	Array arrays = p_existing->surface_get_arrays(p_surface);
	// Slots the surface doesn't use hold null and convert to empty arrays, which the size checks
	// in the loop then skip.
	PackedVector3Array positions = arrays[Mesh::ARRAY_VERTEX];
	PackedVector3Array normals = arrays[Mesh::ARRAY_NORMAL];
	PackedFloat32Array tangents = arrays[Mesh::ARRAY_TANGENT];
	PackedColorArray colors = arrays[Mesh::ARRAY_COLOR];
	PackedVector2Array uvs = arrays[Mesh::ARRAY_TEX_UV];
	PackedVector2Array uv2s = arrays[Mesh::ARRAY_TEX_UV2];
	PackedInt32Array indices = arrays[Mesh::ARRAY_INDEX];
	// Must be read before the loop adds vertices. With four vertices already stored, index 2 of
	// the appended surface becomes 6.
	int32_t base = int32_t(_vertices.size());
	for (int64_t i = 0; i < positions.size(); i++) {
		// Starts from a default vertex, not from the pending one, so the current setter values and
		// smooth group don't apply here.
		Vertex v;
		v.position = p_transform.xform(positions[i]);
		if (normals.size() > i) {
			// Directions use the basis alone, because the origin of the transform would shift
			// them.
			v.normal = p_transform.basis.xform(normals[i]).normalized();
			_format |= Mesh::ARRAY_FORMAT_NORMAL;
		}
		// Tangents take four floats per vertex, so vertex 2 needs an array of at least 12.
		if (tangents.size() >= (i + 1) * 4) {
			Vector3 t = p_transform.basis.xform(Vector3(tangents[i * 4], tangents[i * 4 + 1], tangents[i * 4 + 2])).normalized();
			v.tangent = Plane(t, tangents[i * 4 + 3]);
			_format |= Mesh::ARRAY_FORMAT_TANGENT;
		}
		if (colors.size() > i) {
			v.color = colors[i];
			_format |= Mesh::ARRAY_FORMAT_COLOR;
		}
		if (uvs.size() > i) {
			v.uv = uvs[i];
			_format |= Mesh::ARRAY_FORMAT_TEX_UV;
		}
		if (uv2s.size() > i) {
			v.uv2 = uv2s[i];
			_format |= Mesh::ARRAY_FORMAT_TEX_UV2;
		}
		_add(v);
	}
	if (indices.size() > 0) {
		if (_indices.empty() && base > 0) {
			// Earlier vertices were unindexed: give them their own indices first.
			for (int32_t i = 0; i < base; i++) {
				_indices.push_back(i);
			}
		}
		for (int64_t i = 0; i < indices.size(); i++) {
			_indices.push_back(base + indices[i]);
		}
		_format |= Mesh::ARRAY_FORMAT_INDEX;
	} else if (!_indices.empty()) {
		// Once the tool has indices, every new vertex needs one to be drawn. Three vertices
		// appended after four get 4, 5 and 6.
		for (int32_t i = base; i < int32_t(_vertices.size()); i++) {
			_indices.push_back(i);
		}
	}
}

// Slots for attributes without a format bit stay null. The stored data isn't changed, so this can
// be called repeatedly.
Array SurfaceTool::commit_to_arrays() {
	Array arrays;
	arrays.resize(Mesh::ARRAY_MAX);
	const size_t n = _vertices.size();
	PackedVector3Array positions;
	positions.resize(int64_t(n));
	for (size_t i = 0; i < n; i++) {
		positions.set(int64_t(i), _vertices[i].position);
	}
	arrays[Mesh::ARRAY_VERTEX] = positions;
	if (_format & Mesh::ARRAY_FORMAT_NORMAL) {
		PackedVector3Array normals;
		normals.resize(int64_t(n));
		for (size_t i = 0; i < n; i++) {
			normals.set(int64_t(i), _vertices[i].normal);
		}
		arrays[Mesh::ARRAY_NORMAL] = normals;
	}
	if (_format & Mesh::ARRAY_FORMAT_TANGENT) {
		PackedFloat32Array tangents;
		for (size_t i = 0; i < n; i++) {
			tangents.push_back(_vertices[i].tangent.normal.x);
			tangents.push_back(_vertices[i].tangent.normal.y);
			tangents.push_back(_vertices[i].tangent.normal.z);
			tangents.push_back(_vertices[i].tangent.d);
		}
		arrays[Mesh::ARRAY_TANGENT] = tangents;
	}
	if (_format & Mesh::ARRAY_FORMAT_COLOR) {
		PackedColorArray colors;
		colors.resize(int64_t(n));
		for (size_t i = 0; i < n; i++) {
			colors.set(int64_t(i), _vertices[i].color);
		}
		arrays[Mesh::ARRAY_COLOR] = colors;
	}
	if (_format & Mesh::ARRAY_FORMAT_TEX_UV) {
		PackedVector2Array uvs;
		uvs.resize(int64_t(n));
		for (size_t i = 0; i < n; i++) {
			uvs.set(int64_t(i), _vertices[i].uv);
		}
		arrays[Mesh::ARRAY_TEX_UV] = uvs;
	}
	if (_format & Mesh::ARRAY_FORMAT_TEX_UV2) {
		PackedVector2Array uv2s;
		uv2s.resize(int64_t(n));
		for (size_t i = 0; i < n; i++) {
			uv2s.set(int64_t(i), _vertices[i].uv2);
		}
		arrays[Mesh::ARRAY_TEX_UV2] = uv2s;
	}
	// Goes by the indices themselves and not by the format bit, so an empty index array is never
	// written.
	if (!_indices.empty()) {
		PackedInt32Array indices;
		indices.resize(int64_t(_indices.size()));
		for (size_t i = 0; i < _indices.size(); i++) {
			indices.set(int64_t(i), _indices[i]);
		}
		arrays[Mesh::ARRAY_INDEX] = indices;
	}
	return arrays;
}

// Adds one surface to the given mesh, or to a new one if null is passed. Without vertices the mesh
// is returned with no surface added. The tool keeps its data, so a further commit adds the same
// surface again until begin() or clear() is called.
Ref<ArrayMesh> SurfaceTool::commit(const Ref<ArrayMesh> &p_existing, uint64_t p_flags) {
	Ref<ArrayMesh> mesh = p_existing;
	if (mesh.is_null()) {
		mesh.instantiate();
	}
	if (_vertices.empty()) {
		return mesh;
	}
	mesh->add_surface_from_arrays(_primitive, commit_to_arrays(), TypedArray<Array>(), Dictionary(), p_flags);
	if (_material.is_valid()) {
		// The surface just added is the last one: in a mesh that had two, its index is 2.
		mesh->surface_set_material(mesh->get_surface_count() - 1, _material);
	}
	return mesh;
}

void SurfaceTool::_bind_methods() {
	ClassDB::bind_method(D_METHOD("begin", "primitive"), &SurfaceTool::begin);
	ClassDB::bind_method(D_METHOD("set_color", "color"), &SurfaceTool::set_color);
	ClassDB::bind_method(D_METHOD("set_normal", "normal"), &SurfaceTool::set_normal);
	ClassDB::bind_method(D_METHOD("set_tangent", "tangent"), &SurfaceTool::set_tangent);
	ClassDB::bind_method(D_METHOD("set_uv", "uv"), &SurfaceTool::set_uv);
	ClassDB::bind_method(D_METHOD("set_uv2", "uv2"), &SurfaceTool::set_uv2);
	ClassDB::bind_method(D_METHOD("set_smooth_group", "index"), &SurfaceTool::set_smooth_group);
	ClassDB::bind_method(D_METHOD("add_vertex", "vertex"), &SurfaceTool::add_vertex);
	ClassDB::bind_method(D_METHOD("add_index", "index"), &SurfaceTool::add_index);
	ClassDB::bind_method(D_METHOD("set_material", "material"), &SurfaceTool::set_material);
	ClassDB::bind_method(D_METHOD("index"), &SurfaceTool::index);
	ClassDB::bind_method(D_METHOD("deindex"), &SurfaceTool::deindex);
	ClassDB::bind_method(D_METHOD("generate_normals", "flip"), &SurfaceTool::generate_normals, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("generate_tangents"), &SurfaceTool::generate_tangents);
	ClassDB::bind_method(D_METHOD("clear"), &SurfaceTool::clear);
	ClassDB::bind_method(D_METHOD("commit_to_arrays"), &SurfaceTool::commit_to_arrays);
	ClassDB::bind_method(D_METHOD("commit", "existing", "flags"), &SurfaceTool::commit, DEFVAL(Ref<ArrayMesh>()), DEFVAL(0));
}

SurfaceTool::SurfaceTool() = default;

SurfaceTool::~SurfaceTool() = default;

// Applied at commit(). Call it after begin(), which releases the material.
void SurfaceTool::set_material(const Ref<Material> &p_material) {
	_material = p_material;
}

} // namespace godot
