#pragma once

// The fixture every game test uses: the game library loaded through its entry function, as the engine
// loads it, and a fresh scene tree per test.

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <gtest/gtest.h>
#include <standin/harness.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace godot {
class CharacterBody3D;
class CollisionShape3D;
} // namespace godot

std::string test_temp_root();

// The UTF-8 bytes of a string, to compare with the game's texts.
inline std::string u8(const godot::String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// A plain RIFF/WAVE file: PCM, 16-bit, mono, 22050 Hz.
std::string wav_file_bytes(const std::vector<int16_t> &p_samples);
// Writes p_bytes to p_path, making its folders first.
void write_file(const std::filesystem::path &p_path, const std::string &p_bytes);

// The 0.35 × 1.8 m capsule of a person, standing on p_body's origin.
godot::CollisionShape3D *add_person_capsule(godot::Node *p_body);

// A fresh T named p_name under p_parent at p_position, turned by the Euler angles p_rotation; its READY
// runs as it enters.
template <class T>
T *spawn_prop(godot::Node *p_parent, const godot::String &p_name, const godot::Vector3 &p_position, const godot::Vector3 &p_rotation = godot::Vector3()) {
	T *prop = memnew(T);
	prop->set_name(p_name);
	prop->set_position(p_position);
	prop->set_rotation(p_rotation);
	p_parent->add_child(prop);
	return prop;
}

class GameTest : public ::testing::Test {
protected:
	standin::TestTree *tree_ = nullptr;

	void SetUp() override;
	void TearDown() override;

	// A plain Node3D under the root window, for the nodes a test builds.
	godot::Node *scene_root() const { return _scene_root; }
	// Maps res:// to another folder for this test.
	void use_res_dir(const std::string &p_dir);
	// A fresh, empty folder for this test (the same one on every call within the test).
	std::string temp_dir();
	// The game's main scene under the root window as the current scene, as the host runs it; null (and a
	// failure) when it does not load.
	godot::Node *add_main_scene();

	// A node added as the editor adds it, under p_parent or else the scene root: its READY builds
	// nothing, so it serves as a plain data source (a terrain's height field, a sky's weather).
	template <class T>
	T *add_idle(const char *p_name, godot::Node *p_parent = nullptr) {
		standin::set_editor_hint(true);
		T *node = memnew(T);
		node->set_name(p_name);
		(p_parent ? p_parent : scene_root())->add_child(node);
		standin::set_editor_hint(false);
		return node;
	}

	// A fresh T named p_name under p_parent, else the scene root, placed and turned as spawn_prop places it.
	template <class T>
	T *add_prop(const char *p_name, const godot::Vector3 &p_position = godot::Vector3(), godot::Node *p_parent = nullptr) {
		return add_prop<T>(p_name, p_position, godot::Vector3(), p_parent);
	}
	template <class T>
	T *add_prop(const char *p_name, const godot::Vector3 &p_position, const godot::Vector3 &p_rotation, godot::Node *p_parent = nullptr) {
		return spawn_prop<T>(p_parent ? p_parent : scene_root(), p_name, p_position, p_rotation);
	}
	// The same for a class made by its registered name and named after it.
	godot::Node3D *add_prop(const char *p_class, const godot::Vector3 &p_position, const godot::Vector3 &p_rotation = godot::Vector3(), godot::Node *p_parent = nullptr);

	// Stops p_node's frame and physics processing, so a node that would move itself (the player) stays
	// where the test puts it and serves as plain data.
	static void hold_still(godot::Node *p_node) {
		p_node->set_process(false);
		p_node->set_physics_process(false);
	}

	// A character with a person's capsule, feet at p_feet, under the scene root.
	godot::CharacterBody3D *add_walker(const godot::Vector3 &p_feet);
	// Falls under 30 m/s² for p_frames physics frames, standing still once on the floor; returns the
	// lowest height reached.
	float fall(godot::CharacterBody3D *p_body, int p_frames);

private:
	godot::Node *_scene_root = nullptr;
	std::string _temp_dir;
};
