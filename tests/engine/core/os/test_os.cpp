/*
 * Checks the OS singleton's answers about the user folder, environment variables, build features
 * and opened links. The tests change process-wide state through the harness and through setenv,
 * then compare what the singleton reports. The fixture puts that state back after each test.
 */
#include <godot_cpp/classes/os.hpp>
#include <standin/harness.hpp>

#include "core/engine_state.hpp"

#include "test_util.h"
#include <gtest/gtest.h>

#include <cstdlib>

using namespace godot;
using namespace test_util;

namespace {

// Remembers the user folder found at the start, because two of its settings are replaced within a
// test and later tests must not inherit them.
class OSTest : public ::testing::Test {
protected:
	std::string _previous_user;

	void SetUp() override {
		standin::initialize_engine();
		_previous_user = standin::get_user_root();
	}
	void TearDown() override {
		standin::set_user_root(_previous_user);
		unsetenv("MIRKEL_OS_TEST");
		standin::reset_process_state();
	}
};

} // namespace

TEST_F(OSTest, UserDataDirIsTheUserFolderWithoutATrailingSlash) {
	standin::set_user_root("/tmp/mirkel_os_test/user/");
	EXPECT_EQ(u8(OS::get_singleton()->get_user_data_dir()), "/tmp/mirkel_os_test/user");
	// The path is also normalised: "." vanishes and "a/.." cancels out, which leaves the same
	// folder as above.
	standin::set_user_root("/tmp/mirkel_os_test/./a/../user");
	EXPECT_EQ(u8(OS::get_singleton()->get_user_data_dir()), "/tmp/mirkel_os_test/user");
}

TEST_F(OSTest, EnvironmentIsReadAtEveryCall) {
	OS *os = OS::get_singleton();
	EXPECT_FALSE(os->has_environment("MIRKEL_OS_TEST"));
	EXPECT_EQ(os->get_environment("MIRKEL_OS_TEST"), String());
	setenv("MIRKEL_OS_TEST", "1", 1);
	EXPECT_TRUE(os->has_environment("MIRKEL_OS_TEST"));
	EXPECT_EQ(u8(os->get_environment("MIRKEL_OS_TEST")), "1");
	// The other direction: a value set through the singleton must be visible to the C library,
	// with its UTF-8 bytes intact.
	os->set_environment("MIRKEL_OS_TEST", String::utf8("湖"));
	EXPECT_EQ(u8(String::utf8(std::getenv("MIRKEL_OS_TEST"))), "湖");
	os->unset_environment("MIRKEL_OS_TEST");
	EXPECT_FALSE(os->has_environment("MIRKEL_OS_TEST"));
	// Set but empty is still set.
	setenv("MIRKEL_OS_TEST", "", 1);
	EXPECT_TRUE(os->has_environment("MIRKEL_OS_TEST"));
}

// A release build, as the release template runs the game, answers "release" and not "debug".
TEST_F(OSTest, TheBuildFeaturesFollowTheDebugBuild) {
	const struct {
		bool debug;
		bool has_debug;
		bool has_release;
	} builds[] = { { true, true, false }, { false, false, true } };
	for (const auto &build : builds) {
		standin::set_debug_build(build.debug);
		EXPECT_EQ(OS::get_singleton()->is_debug_build(), build.debug);
		EXPECT_EQ(OS::get_singleton()->has_feature("debug"), build.has_debug) << build.debug;
		EXPECT_EQ(OS::get_singleton()->has_feature("release"), build.has_release) << build.debug;
		EXPECT_TRUE(OS::get_singleton()->has_feature("linux")) << build.debug;
	}
}

TEST_F(OSTest, ShellOpenIsRecordedNeverLaunched) {
	EXPECT_EQ(OS::get_singleton()->shell_open("https://example.invalid/#download"), OK);
	ASSERT_EQ(standin::shell_open_log().size(), 1u);
	// The logged text keeps the fragment after "#" unchanged.
	EXPECT_EQ(standin::shell_open_log()[0], "https://example.invalid/#download");
	EXPECT_TRUE(OS::get_singleton()->is_debug_build());
	standin::set_debug_build(false);
	EXPECT_FALSE(OS::get_singleton()->is_debug_build());
	EXPECT_FALSE(OS::get_singleton()->get_executable_path().is_empty());
}
