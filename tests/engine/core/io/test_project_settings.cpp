/*
 * Checks how a project.godot file becomes ProjectSettings values, how single settings are set and
 * cleared, and how virtual paths map to absolute ones. The settings live in a singleton shared by
 * the tests, so the fixture resets process state before each test and the project settings after
 * it. A test that needs a file writes it to its own directory, loads that directory, and reads the
 * values back under the section name followed by the key.
 */
#include "core/io/project_settings_loader.hpp"

#include <godot_cpp/classes/project_settings.hpp>
#include <standin/harness.hpp>

#include <gtest/gtest.h>

#include "test_util.h"

#include <cstdlib>
#include <fstream>
#include <string>

using namespace godot;
using test_util::u8;

namespace {

class ProjectSettingsTest : public ::testing::Test {
protected:
	std::string _dir;
	ProjectSettings *_settings = nullptr;

	void SetUp() override {
		standin::initialize_engine();
		standin::reset_process_state();
		_dir = test_util::fresh_test_dir("project_settings");
		_settings = ProjectSettings::get_singleton();
	}

	// The singleton outlives the fixture, so values set here would otherwise carry over into the
	// next test.
	void TearDown() override { standin::reset_project_settings(); }

	void write_project(const std::string &p_text) {
		// Truncation replaces any earlier project file, and the stream closes on return, so a load
		// that follows reads the complete text.
		std::ofstream file(_dir + "/project.godot", std::ios::binary | std::ios::trunc);
		file << p_text;
	}
};

TEST_F(ProjectSettingsTest, SectionsBecomePrefixesOverTheEngineDefaults) {
	write_project(R"(; Engine configuration file.

config_version=5

[application]

config/name="Mirkel"
run/main_scene="res://main.tscn"
config/features=PackedStringArray("4.3")

[display]

window/size/viewport_width=1280

[input]

jump={
"deadzone": 0.5,
"events": []
}
)");
	ASSERT_TRUE(standin::load_project_settings(_dir));

	// This key stands before the first section, so it gets no prefix. The keys below it take their
	// section and a slash: config/name under [application] is read as application/config/name.
	EXPECT_EQ(int64_t(_settings->get_setting("config_version")), 5);
	EXPECT_EQ(u8(_settings->get_setting("application/config/name")), "Mirkel");
	EXPECT_EQ(u8(_settings->get_setting("application/run/main_scene")), "res://main.tscn");
	EXPECT_EQ(_settings->get_setting("application/config/features").get_type(), Variant::PACKED_STRING_ARRAY);
	Variant width = _settings->get_setting("display/window/size/viewport_width");
	EXPECT_EQ(width.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(width), 1280);
	// Input actions stay dictionaries for the InputMap to read.
	Variant jump = _settings->get_setting("input/jump");
	ASSERT_EQ(jump.get_type(), Variant::DICTIONARY);
	EXPECT_DOUBLE_EQ(double(Dictionary(jump)["deadzone"]), 0.5);

	// Settings the file leaves out keep the engine's defaults, with the engine's types.
	struct Default {
		const char *name;
		Variant value;
	};
	const Default defaults[] = {
		{ "display/window/size/viewport_height", 648 },
		{ "physics/3d/default_gravity", 9.8 },
		{ "physics/3d/default_linear_damp", 0.1 },
		{ "physics/3d/default_angular_damp", 0.1 },
		{ "physics/common/physics_ticks_per_second", 60 },
		{ "network/tls/certificate_bundle_override", String() },
	};
	for (const Default &d : defaults) {
		// Existence is asserted first because a missing setting would read as nil and give a less
		// useful mismatch below.
		ASSERT_TRUE(_settings->has_setting(d.name)) << d.name;
		EXPECT_EQ(_settings->get_setting(d.name), d.value) << d.name;
	}

	EXPECT_FALSE(_settings->has_setting("application/config/nope"));
	// The second argument is returned only because the setting is absent; without it the same
	// lookup gives nil.
	EXPECT_EQ(int64_t(_settings->get_setting("application/config/nope", 7)), 7);
	EXPECT_EQ(_settings->get_setting("application/config/nope").get_type(), Variant::NIL);
}

TEST_F(ProjectSettingsTest, SettingAndClearing) {
	_settings->set_setting("game/custom", Vector3(1, 2, 3));
	EXPECT_EQ(Vector3(_settings->get_setting("game/custom")), Vector3(1, 2, 3));
	// Setting a nil value removes the entry, so has_setting turns false instead of reporting a
	// setting that holds nil.
	_settings->set_setting("game/custom", Variant());
	EXPECT_FALSE(_settings->has_setting("game/custom"));
	_settings->set_setting("physics/common/physics_ticks_per_second", 120);
	// The reset has to put back the built-in value of 60, not just drop the 120 set above.
	standin::reset_project_settings();
	EXPECT_EQ(int64_t(_settings->get_setting("physics/common/physics_ticks_per_second")), 60);
}

TEST_F(ProjectSettingsTest, BrokenOrMissingFilesKeepWhatWasRead) {
	// The Vector3 is never closed, so reading stops there. The name read before it is kept, while
	// the viewport width after it never takes effect: the check finds the default 1152, not 99.
	write_project("[application]\nconfig/name=\"Before\"\nrun/main_scene=Vector3(1,\n[display]\nwindow/size/viewport_width=99\n");
	standin::begin_capture();
	bool loaded = standin::load_project_settings(_dir);
	standin::Captured captured = standin::end_capture();
	EXPECT_FALSE(loaded);
	EXPECT_NE(captured.err.find("project.godot"), std::string::npos) << captured.err;
	EXPECT_EQ(u8(_settings->get_setting("application/config/name")), "Before");
	EXPECT_EQ(int64_t(_settings->get_setting("display/window/size/viewport_width")), 1152);

	standin::begin_capture();
	loaded = standin::load_project_settings(_dir + "/no_such_folder");
	captured = standin::end_capture();
	EXPECT_FALSE(loaded);
	// A missing folder must be reported as well as returned as false, so the captured error text
	// can't be empty.
	EXPECT_FALSE(captured.err.empty());
	// A failed read starts from the defaults, not from the previous project.
	EXPECT_EQ(u8(_settings->get_setting("application/config/name")), "");
}

TEST_F(ProjectSettingsTest, PathsConvertBetweenVirtualAndAbsoluteForms) {
	// Both roots are set here because the fixture sets neither. The test creates none of the files
	// it names under them, so conversion can't depend on their existence.
	standin::set_res_root(_dir);
	standin::set_user_root(_dir + "/user");
	EXPECT_EQ(u8(_settings->globalize_path("res://assets/toon.gdshader")), _dir + "/assets/toon.gdshader");
	EXPECT_EQ(u8(_settings->globalize_path("user://settings.cfg")), _dir + "/user/settings.cfg");
	EXPECT_EQ(u8(_settings->globalize_path("/etc/hosts")), "/etc/hosts");
	EXPECT_EQ(u8(_settings->localize_path(String::utf8((_dir + "/assets/a.png").c_str()))), "res://assets/a.png");
	EXPECT_EQ(u8(_settings->localize_path(String::utf8((_dir + "/assets/../main.tscn").c_str()))), "res://main.tscn");
	EXPECT_EQ(u8(_settings->localize_path("res://main.tscn")), "res://main.tscn");
	// A relative path is taken as relative to the project, while an absolute path outside the
	// project root comes back unchanged.
	EXPECT_EQ(u8(_settings->localize_path("assets/a.png")), "res://assets/a.png");
	EXPECT_EQ(u8(_settings->localize_path("/elsewhere/file")), "/elsewhere/file");
}

} // namespace
