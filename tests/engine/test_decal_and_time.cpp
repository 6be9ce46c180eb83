/*
 * Checks a Decal's defaults, limits and texture slots through both by-name and typed access, and
 * then that the Time singleton agrees with the OS clock.
 */
#include <godot_cpp/classes/decal.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/time.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <standin/harness.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace godot;

class DecalTest : public ::testing::Test {
protected:
	// Starts the engine before a test asks ClassDB or a singleton for anything.
	void SetUp() override { standin::initialize_engine(); }
};

TEST_F(DecalTest, PropertiesKeepTheEnginesDefaultsAndLimits) {
	Decal *decal = Object::cast_to<Decal>(ClassDB::instantiate("Decal"));
	ASSERT_NE(decal, nullptr);
	EXPECT_EQ(Vector3(decal->get("size")), Vector3(2, 2, 2));
	EXPECT_FLOAT_EQ(float(decal->get("upper_fade")), 0.3f);
	EXPECT_FLOAT_EQ(float(decal->get("lower_fade")), 0.3f);
	EXPECT_FLOAT_EQ(float(decal->get("normal_fade")), 0.0f);
	EXPECT_FALSE(bool(decal->get("distance_fade_enabled")));
	EXPECT_EQ(Color(decal->get("modulate")), Color(1, 1, 1, 1));
	// The low 20 bits, all set.
	EXPECT_EQ(int64_t(decal->get("cull_mask")), 0xFFFFF);

	// Sizes and fades never go below the engine's limits.
	decal->set_size(Vector3(0.28f, 0, -1));
	// Components below the minimum are raised to 0.001, zero and negative alike; 0.28 passes
	// unchanged.
	EXPECT_EQ(decal->get_size(), Vector3(0.28f, 0.001f, 0.001f));
	decal->set("upper_fade", -2.0f);
	EXPECT_EQ(decal->get_upper_fade(), 0.0f);

	Ref<ImageTexture> texture = ImageTexture::create_from_image(Image::create_empty(4, 4, false, Image::FORMAT_RGBA8));
	decal->call("set_texture", int(Decal::TEXTURE_ALBEDO), texture);
	EXPECT_EQ(decal->get_texture(Decal::TEXTURE_ALBEDO), texture);
	EXPECT_TRUE(decal->get_texture(Decal::TEXTURE_NORMAL).is_null());
	// An index outside the texture slots yields a null texture.
	EXPECT_TRUE(decal->get_texture(Decal::DecalTexture(9)).is_null());
	// A Decal is a node, not reference-counted, and has no parent here, so the test frees it.
	memdelete(decal);
}

TEST_F(DecalTest, TimeTicksWithTheEnginesClock) {
	Time *time = Time::get_singleton();
	ASSERT_NE(time, nullptr);
	const uint64_t before = time->get_ticks_msec();
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	const uint64_t after = uint64_t(int64_t(time->call("get_ticks_msec")));
	// The sleep lasts at least 20 ms, and rounding both readings down to whole milliseconds cannot
	// make the difference smaller.
	EXPECT_GE(after - before, 20u);
	EXPECT_LE(OS::get_singleton()->get_ticks_msec() - after, 5u);
	EXPECT_GT(time->get_unix_time_from_system(), 1.7e9);
}
