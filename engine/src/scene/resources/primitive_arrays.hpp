#pragma once

#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

namespace standin {

// The arrays a primitive mesh generator fills: every vertex has a point, a normal, a tangent (its
// binormal sign always 1) and a UV.
struct PrimitiveArrays {
	godot::PackedVector3Array points;
	godot::PackedVector3Array normals;
	godot::PackedFloat32Array tangents;
	godot::PackedVector2Array uvs;
	godot::PackedInt32Array indices;

	void add(const godot::Vector3 &p_point, const godot::Vector3 &p_normal, const godot::Vector3 &p_tangent, const godot::Vector2 &p_uv) {
		points.push_back(p_point);
		normals.push_back(p_normal);
		tangents.push_back(p_tangent.x);
		tangents.push_back(p_tangent.y);
		tangents.push_back(p_tangent.z);
		tangents.push_back(1.0f);
		uvs.push_back(p_uv);
	}

	void triangle(int p_a, int p_b, int p_c) {
		indices.push_back(p_a);
		indices.push_back(p_b);
		indices.push_back(p_c);
	}

	// The Mesh::ARRAY_MAX entries of the surface, the ones not generated left empty.
	godot::Array to_mesh_arrays() const {
		godot::Array arrays;
		arrays.resize(godot::Mesh::ARRAY_MAX);
		arrays[godot::Mesh::ARRAY_VERTEX] = points;
		arrays[godot::Mesh::ARRAY_NORMAL] = normals;
		arrays[godot::Mesh::ARRAY_TANGENT] = tangents;
		arrays[godot::Mesh::ARRAY_TEX_UV] = uvs;
		arrays[godot::Mesh::ARRAY_INDEX] = indices;
		return arrays;
	}
};

} // namespace standin
