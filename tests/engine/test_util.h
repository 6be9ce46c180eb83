#pragma once

// Small helpers the engine tests share.

#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <standin/harness.hpp>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_util {

inline std::string u8(const godot::String &p_str) {
	return std::string(p_str.utf8().get_data());
}

// Runs p_fn with the engine's output captured and returns what it printed.
template <class F>
standin::Captured capture(F p_fn) {
	standin::begin_capture();
	p_fn();
	return standin::end_capture();
}

inline bool contains(const std::string &p_text, const std::string &p_part) {
	return p_text.find(p_part) != std::string::npos;
}

inline godot::PackedByteArray bytes_of(const std::string &p_text) {
	godot::PackedByteArray out;
	out.resize(int64_t(p_text.size()));
	for (size_t i = 0; i < p_text.size(); i++) {
		out.set(int64_t(i), uint8_t(p_text[i]));
	}
	return out;
}

// A property read by name at its default, then set to a new value by name and read back.
struct PropertyCase {
	const char *name;
	godot::Variant initial;
	godot::Variant changed;
};

inline void expect_properties(godot::Object *p_object, const std::vector<PropertyCase> &p_cases) {
	for (const PropertyCase &c : p_cases) {
		EXPECT_TRUE(p_object->get(c.name) == c.initial) << c.name << " starts at " << u8(p_object->get(c.name).stringify());
		p_object->set(c.name, c.changed);
		EXPECT_TRUE(p_object->get(c.name) == c.changed) << c.name << " reads back " << u8(p_object->get(c.name).stringify());
	}
}

// The arrays of a mesh's first surface that the mesh tests look into.
struct MeshArrays {
	godot::PackedVector3Array vertices;
	godot::PackedVector3Array normals;
	godot::PackedFloat32Array tangents;
	godot::PackedVector2Array uvs;
	godot::PackedInt32Array indices;
};

inline MeshArrays arrays_of(const godot::Ref<godot::Mesh> &p_mesh) {
	const godot::Array arrays = p_mesh->surface_get_arrays(0);
	MeshArrays result;
	if (arrays.size() != godot::Mesh::ARRAY_MAX) {
		ADD_FAILURE() << "surface arrays have " << arrays.size() << " entries";
		return result;
	}
	result.vertices = arrays[godot::Mesh::ARRAY_VERTEX];
	result.normals = arrays[godot::Mesh::ARRAY_NORMAL];
	result.tangents = arrays[godot::Mesh::ARRAY_TANGENT];
	result.uvs = arrays[godot::Mesh::ARRAY_TEX_UV];
	result.indices = arrays[godot::Mesh::ARRAY_INDEX];
	return result;
}

// The engine started with its process-wide state fresh, and reset again after each test.
class EngineTest : public ::testing::Test {
protected:
	void SetUp() override {
		standin::initialize_engine();
		standin::reset_process_state();
	}
	void TearDown() override {
		standin::reset_process_state();
	}
};

// A fresh folder for the running test, below MIRKEL_TEST_TMP (or /tmp) and p_group.
inline std::string fresh_test_dir(const std::string &p_group) {
	const char *base = std::getenv("MIRKEL_TEST_TMP");
	std::filesystem::path dir = std::filesystem::path(base && *base ? base : "/tmp") / p_group / ::testing::UnitTest::GetInstance()->current_test_info()->name();
	std::error_code ec;
	std::filesystem::remove_all(dir, ec);
	std::filesystem::create_directories(dir, ec);
	return dir.string();
}

} // namespace test_util
