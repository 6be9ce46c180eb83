#include "test_support.h"

#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

void load_game_once() {
	static bool loaded = false;
	if (loaded) {
		return;
	}
	// Set before the load, so a failed load is reported by the first test and not tried again by
	// later ones.
	loaded = true;
	standin::initialize_engine();
	standin::ExtensionLoadResult result = standin::load_game_extension(MIRKEL_GAME_DIR);
	if (!result.ok) {
		ADD_FAILURE() << "the game library did not load: " << result.error;
	}
}

} // namespace

std::string test_temp_root() {
	const char *base = std::getenv("MIRKEL_TEST_TMP");
	std::string root = base && *base ? base : "/tmp/mirkel_tests";
	// The process id keeps test processes running side by side out of each other's folders.
	return root + "/" + std::to_string(getpid());
}

godot::CollisionShape3D *add_person_capsule(godot::Node *p_body) {
	godot::Ref<godot::CapsuleShape3D> capsule;
	capsule.instantiate();
	capsule->set_radius(0.35f);
	capsule->set_height(1.8f);
	godot::CollisionShape3D *shape = memnew(godot::CollisionShape3D);
	shape->set_shape(capsule);
	// The capsule's height includes its round ends, so a centre at half of 1.8 m puts its lowest
	// point on the body's origin.
	shape->set_position(godot::Vector3(0, 0.9f, 0));
	p_body->add_child(shape);
	return shape;
}

void GameTest::SetUp() {
	load_game_once();
	// State left by the previous test is cleared first; the roots are set after that and before
	// the tree exists, so nodes find their files from the start.
	standin::reset_process_state();
	standin::set_res_root(MIRKEL_GAME_DIR);
	standin::set_user_root(temp_dir() + "/user");
	std::filesystem::create_directories(temp_dir() + "/user");
	tree_ = new standin::TestTree();
	_scene_root = memnew(godot::Node3D);
	_scene_root->set_name("Main");
	tree_->add(_scene_root);
}

void GameTest::TearDown() {
	// The tree goes before the folder, so its nodes are gone when their files are deleted. The
	// error code keeps a failed removal from throwing.
	delete tree_;
	tree_ = nullptr;
	if (!_temp_dir.empty()) {
		std::error_code ec;
		std::filesystem::remove_all(_temp_dir, ec);
	}
}

void GameTest::use_res_dir(const std::string &p_dir) {
	standin::set_res_root(p_dir);
}

std::string GameTest::temp_dir() {
	if (_temp_dir.empty()) {
		const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
		std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
		_temp_dir = test_temp_root() + "/" + name;
		// Clears what an earlier process with the same id may have left. This happens on the first
		// call only, so files a test has written survive later calls.
		std::error_code ec;
		std::filesystem::remove_all(_temp_dir, ec);
		std::filesystem::create_directories(_temp_dir);
	}
	return _temp_dir;
}

godot::Node *GameTest::add_main_scene() {
	godot::Ref<godot::PackedScene> scene = godot::ResourceLoader::get_singleton()->load("res://main.tscn");
	godot::Node *main = scene.is_valid() ? scene->instantiate() : nullptr;
	if (!main) {
		ADD_FAILURE() << "res://main.tscn did not load";
		return nullptr;
	}
	// Made current before it is added, so code running at READY can already find it as the current
	// scene.
	tree_->tree()->set_current_scene(main);
	tree_->add(main);
	return main;
}

godot::Node3D *GameTest::add_prop(const char *p_class, const godot::Vector3 &p_position, const godot::Vector3 &p_rotation, godot::Node *p_parent) {
	godot::Node3D *prop = godot::Object::cast_to<godot::Node3D>(godot::ClassDB::instantiate(p_class));
	// Name and placement are set before add_child, because READY runs inside that call and may
	// read them.
	prop->set_name(p_class);
	prop->set_position(p_position);
	prop->set_rotation(p_rotation);
	(p_parent ? p_parent : scene_root())->add_child(prop);
	return prop;
}

godot::CharacterBody3D *GameTest::add_walker(const godot::Vector3 &p_feet) {
	godot::CharacterBody3D *body = memnew(godot::CharacterBody3D);
	body->set_position(p_feet);
	add_person_capsule(body);
	_scene_root->add_child(body);
	return body;
}

float GameTest::fall(godot::CharacterBody3D *p_body, int p_frames) {
	float lowest = p_body->get_global_position().y;
	for (int i = 0; i < p_frames; i++) {
		godot::Vector3 v = p_body->get_velocity();
		// Each frame adds 30 / 60 = 0.5 m/s of downward speed, so three frames from rest give -1.5
		// m/s. is_on_floor reports the last move_and_slide, so a body that has not moved yet gets
		// one step of gravity even when it stands on the ground.
		v.y = p_body->is_on_floor() ? 0.0f : v.y - 30.0f / 60.0f;
		p_body->set_velocity(v);
		p_body->move_and_slide();
		tree_->step(1);
		lowest = std::min(lowest, p_body->get_global_position().y);
	}
	return lowest;
}

namespace {

// Low byte first, as RIFF requires: 22050 is 0x5622 and is written as 22 56.
void put_u16(std::string &r_out, uint16_t p_value) {
	r_out.push_back(static_cast<char>(p_value & 0xFFu));
	r_out.push_back(static_cast<char>(p_value >> 8));
}

void put_u32(std::string &r_out, uint32_t p_value) {
	put_u16(r_out, static_cast<uint16_t>(p_value & 0xFFFFu));
	put_u16(r_out, static_cast<uint16_t>(p_value >> 16));
}

} // namespace

std::string wav_file_bytes(const std::vector<int16_t> &p_samples) {
	const uint32_t data_size = static_cast<uint32_t>(p_samples.size() * 2);
	std::string out = "RIFF";
	// The size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
	// data header make 36. Two samples give 40 here and a file of 48 bytes.
	put_u32(out, 36 + data_size);
	out += "WAVEfmt ";
	put_u32(out, 16);
	put_u16(out, 1); // PCM
	put_u16(out, 1); // channels
	put_u32(out, 22050);
	put_u32(out, 22050 * 2);
	put_u16(out, 2); // block align
	put_u16(out, 16); // bits per sample
	out += "data";
	put_u32(out, data_size);
	for (const int16_t s : p_samples) {
		// The cast keeps the two's complement bits, so -1 is written as FF FF.
		put_u16(out, static_cast<uint16_t>(s));
	}
	return out;
}

void write_file(const std::filesystem::path &p_path, const std::string &p_bytes) {
	std::filesystem::create_directories(p_path.parent_path());
	// The stream closes on return, so the bytes are in the file before the caller opens it.
	std::ofstream file(p_path, std::ios::binary | std::ios::trunc);
	file.write(p_bytes.data(), static_cast<std::streamsize>(p_bytes.size()));
}
