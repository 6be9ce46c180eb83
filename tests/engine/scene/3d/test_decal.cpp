/*
 * Creates a decal by class name, reads its defaults through the property names, then checks that
 * sizes and fades are clamped and that textures are kept per slot. The node never enters a tree,
 * so the test frees it.
 */
#include <godot_cpp/classes/decal.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <standin/harness.hpp>

#include <gtest/gtest.h>

using namespace godot;

class DecalTest : public ::testing::Test {
protected:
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
	EXPECT_EQ(int64_t(decal->get("cull_mask")), 0xFFFFF);

	// Sizes and fades never go below the engine's limits.
	decal->set_size(Vector3(0.28f, 0, -1));
	// Each axis is clamped separately: 0.28 stays, while 0 and -1 both become 0.001.
	EXPECT_EQ(decal->get_size(), Vector3(0.28f, 0.001f, 0.001f));
	decal->set("upper_fade", -2.0f);
	EXPECT_EQ(decal->get_upper_fade(), 0.0f);

	Ref<ImageTexture> texture = ImageTexture::create_from_image(Image::create_empty(4, 4, false, Image::FORMAT_RGBA8));
	decal->call("set_texture", int(Decal::TEXTURE_ALBEDO), texture);
	EXPECT_EQ(decal->get_texture(Decal::TEXTURE_ALBEDO), texture);
	EXPECT_TRUE(decal->get_texture(Decal::TEXTURE_NORMAL).is_null());
	// Index 9 lies outside the texture slots; the getter must answer with an empty reference, just
	// as it does for an unused slot.
	EXPECT_TRUE(decal->get_texture(Decal::DecalTexture(9)).is_null());
	memdelete(decal);
}
