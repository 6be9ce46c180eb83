/*
 * Checks anchor presets, the properties of a color rectangle and the visibility rules of canvas
 * nodes. SetUp resets the process state before it builds a fresh test tree, and TearDown drops
 * that tree. Nodes that stay outside the tree are freed by the test that made them, while the
 * layer in the visibility test is handed to the tree with its children.
 */
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <standin/harness.hpp>

#include <gtest/gtest.h>

#include <memory>

using namespace godot;

class CanvasItemsTest : public ::testing::Test {
protected:
	std::unique_ptr<standin::TestTree> tree;

	void SetUp() override {
		standin::initialize_engine();
		standin::reset_process_state();
		tree = std::make_unique<standin::TestTree>();
	}
	void TearDown() override { tree.reset(); }
};

// Each preset's anchors, left, top, right, bottom, as the engine lays them out.
TEST_F(CanvasItemsTest, LayoutPresetsSetTheEnginesAnchors) {
	struct Case {
		Control::LayoutPreset preset;
		float anchors[4];
	};
	const Case cases[] = {
		{ Control::PRESET_TOP_LEFT, { 0, 0, 0, 0 } },
		{ Control::PRESET_BOTTOM_RIGHT, { 1, 1, 1, 1 } },
		{ Control::PRESET_CENTER, { 0.5f, 0.5f, 0.5f, 0.5f } },
		{ Control::PRESET_TOP_WIDE, { 0, 0, 1, 0 } },
		{ Control::PRESET_VCENTER_WIDE, { 0.5f, 0, 0.5f, 1 } },
		{ Control::PRESET_HCENTER_WIDE, { 0, 0.5f, 1, 0.5f } },
		{ Control::PRESET_FULL_RECT, { 0, 0, 1, 1 } },
	};
	for (const Case &c : cases) {
		ColorRect *rect = memnew(ColorRect);
		// Set before the preset, so the later check can tell a preset that moves only anchors from
		// one that also clears offsets.
		rect->set_offset(SIDE_RIGHT, 12.0f);
		rect->set_anchors_preset(c.preset);
		for (int side = 0; side < 4; side++) {
			EXPECT_EQ(rect->get_anchor(Side(side)), c.anchors[side]) << int(c.preset) << " side " << side;
		}
		// There is no layout pass to keep the rectangle in place, so the offsets stay.
		EXPECT_EQ(rect->get_offset(SIDE_RIGHT), 12.0f);
		memdelete(rect);
	}
	// A near anchor pushed past its far one drags it along, unless told not to.
	Control *control = memnew(Control);
	// All anchors start at 0, so a left anchor of 0.7 passes the right one and takes it along to
	// 0.7.
	control->set_anchor(SIDE_LEFT, 0.7f);
	EXPECT_EQ(control->get_anchor(SIDE_RIGHT), 0.7f);
	control->set_anchor(SIDE_BOTTOM, 0.4f);
	// The last argument turns the push off, so the moving anchor is clamped instead: top asks for
	// 0.9 but stops at the bottom anchor's 0.4.
	control->set_anchor(SIDE_TOP, 0.9f, false, false);
	EXPECT_EQ(control->get_anchor(SIDE_TOP), 0.4f);
	memdelete(control);
}

TEST_F(CanvasItemsTest, ColorRectKeepsItsColorFilterAndMaterial) {
	ColorRect *rect = memnew(ColorRect);
	EXPECT_EQ(rect->get_color(), Color(1, 1, 1, 1));
	EXPECT_EQ(rect->get_mouse_filter(), Control::MOUSE_FILTER_STOP);
	// Written by property and method name, as a script would, then read back through the typed
	// getters.
	rect->set("color", Color(0.04f, 0.26f, 0.3f, 0.0f));
	rect->call("set_mouse_filter", int(Control::MOUSE_FILTER_IGNORE));
	Ref<ShaderMaterial> material;
	material.instantiate();
	rect->set_material(material);
	EXPECT_EQ(rect->get_color(), Color(0.04f, 0.26f, 0.3f, 0.0f));
	EXPECT_EQ(rect->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
	EXPECT_EQ(Ref<ShaderMaterial>(rect->get("material")), material);
	EXPECT_TRUE(ClassDB::is_parent_class("ColorRect", "CanvasItem"));
	memdelete(rect);
}

// A canvas item shows only while it, its canvas-item parents and the enclosing layer all do.
TEST_F(CanvasItemsTest, VisibilityFollowsParentsAndTheLayer) {
	CanvasLayer *layer = memnew(CanvasLayer);
	ColorRect *outer = memnew(ColorRect);
	ColorRect *inner = memnew(ColorRect);
	layer->add_child(outer);
	outer->add_child(inner);
	// Nothing is hidden here, but a node outside the tree doesn't count as visible in it.
	EXPECT_FALSE(inner->is_visible_in_tree());
	tree->add(layer);
	EXPECT_TRUE(inner->is_visible_in_tree());
	outer->hide();
	EXPECT_FALSE(inner->is_visible_in_tree());
	// The node's own flag is untouched when a parent hides, so showing the parent brings it back.
	EXPECT_TRUE(inner->is_visible());
	outer->show();
	layer->hide();
	EXPECT_FALSE(inner->is_visible_in_tree());
	layer->show();
	EXPECT_TRUE(inner->is_visible_in_tree());
}
