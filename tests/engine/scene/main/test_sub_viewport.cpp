/*
 * Checks a SubViewport's defaults, the texture it hands out, and which viewport a child control
 * and the viewport itself report. A single test configures the viewport, adds it to a tree, and
 * fetches the texture once. The same texture object is then compared with the viewport before and
 * after a resize.
 */
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/sub_viewport.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/memory.hpp>
#include <standin/harness.hpp>

#include <gtest/gtest.h>

using namespace godot;

namespace {

class SubViewportTest : public ::testing::Test {
protected:
	void SetUp() override { standin::initialize_engine(); }
};

// The texture is the viewport's own, sized as the viewport, and follows a resize; the viewport's
// controls are theirs, not the window's.
TEST_F(SubViewportTest, TextureFollowsTheViewportSize) {
	standin::TestTree tree;
	SubViewport *viewport = memnew(SubViewport);
	EXPECT_EQ(viewport->get_size(), Vector2i(512, 512));
	EXPECT_EQ(viewport->get_update_mode(), SubViewport::UPDATE_WHEN_VISIBLE);
	EXPECT_FALSE(viewport->is_3d_disabled());
	viewport->set_size(Vector2i(1024, 768));
	viewport->set_disable_3d(true);
	viewport->set_update_mode(SubViewport::UPDATE_ALWAYS);
	ColorRect *rect = memnew(ColorRect);
	viewport->add_child(rect);
	// The viewport joins the tree only after its size, update mode and child are set, so the later
	// checks also show that these settings survive entering the tree.
	tree.add(viewport);

	Ref<ViewportTexture> texture = viewport->get_texture();
	ASSERT_TRUE(texture.is_valid());
	EXPECT_EQ(texture, viewport->get_texture());
	EXPECT_NE(texture, tree.root()->get_texture());
	EXPECT_EQ(texture->get_width(), 1024);
	EXPECT_EQ(texture->get_height(), 768);
	EXPECT_EQ(rect->get_viewport(), viewport);
	EXPECT_EQ(viewport->get_viewport(), viewport);
	// A viewport counts as its own viewport, so the window is reached one step up, through the
	// parent.
	EXPECT_EQ(viewport->get_parent()->get_viewport(), tree.root());

	viewport->set_size(Vector2i(64, 32));
	// The texture is deliberately not fetched again after the resize; the reference obtained at
	// 1024 by 768 must report the new width by itself.
	EXPECT_EQ(texture->get_width(), 64);
	Ref<Image> image = texture->get_image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), 64);
	EXPECT_EQ(image->get_height(), 32);

	// Read and written by name, as a scene file would.
	EXPECT_EQ(Vector2i(viewport->get("size")), Vector2i(64, 32));
	EXPECT_EQ(int(viewport->get("render_target_update_mode")), int(SubViewport::UPDATE_ALWAYS));
	EXPECT_TRUE(bool(viewport->get("disable_3d")));
}

} // namespace
