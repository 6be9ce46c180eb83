/*
 * Checks where controls end up, by building small trees under a CanvasLayer and comparing their
 * rectangles with values worked out by hand for a 1152 × 648 window. Anchors, offsets and presets
 * are checked straight away, whereas minimum-size growth and container sorting are deferred and
 * need settle() first. The cases go from single controls through nested ones to box, grid, margin
 * and centring containers, then to label sizes taken from font metrics. The last one covers
 * visibility inherited from parents and from the layer.
 */
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/center_container.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/grid_container.hpp>
#include <godot_cpp/classes/h_box_container.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/margin_container.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/style_box_flat.hpp>
#include <godot_cpp/classes/style_box_texture.hpp>
#include <godot_cpp/classes/v_box_container.hpp>
#include <standin/harness.hpp>

#include "gui_probe.h"
#include "test_util.h"
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace godot;
using test_util::u8;

namespace {

class ControlLayout : public ::testing::Test {
protected:
	void SetUp() override {
		gui_probe::register_probes();
		standin::reset_process_state();
		// A CanvasLayer has no rectangle of its own, so the controls placed directly under it
		// anchor to the viewport.
		layer = memnew(CanvasLayer);
		tree.add(layer);
	}
	void TearDown() override { standin::reset_process_state(); }

	// Runs the deferred minimum-size updates and container sorts.
	void settle() { tree.step(1); }

	standin::TestTree tree;
	CanvasLayer *layer = nullptr;
};

// Positions are relative to the parent. The tolerance absorbs float rounding, as with an anchor of
// one third, and p_what names the failing case in the output.
void expect_rect(const Control *p_control, const Rect2 &p_expected, const std::string &p_what) {
	EXPECT_NEAR(p_control->get_position().x, p_expected.position.x, 1e-3) << p_what;
	EXPECT_NEAR(p_control->get_position().y, p_expected.position.y, 1e-3) << p_what;
	EXPECT_NEAR(p_control->get_size().x, p_expected.size.x, 1e-3) << p_what;
	EXPECT_NEAR(p_control->get_size().y, p_expected.size.y, 1e-3) << p_what;
}

// Hands back the same pointer so that a control can be created and sized in one expression;
// ownership does not change.
Control *sized(Control *p_control, const Vector2 &p_minimum) {
	p_control->set_custom_minimum_size(p_minimum);
	return p_control;
}

} // namespace

// Anchors and offsets set before the control enters the tree place it against the 1152 × 648 window.
TEST_F(ControlLayout, AnchorsAndOffsetsPlaceAControlAgainstTheWindow) {
	struct Case {
		const char *what;
		std::function<void(Control *)> setup;
		Rect2 expected;
	};
	// Each edge is its anchor times the window size plus its offset. For the top-right panel, left
	// is 1152 − 214 = 938 and right is 1152 − 16 = 1136, so the width is 198. The centre-top case
	// has no width from its anchors, so the 200-pixel minimum grows rightwards from 576, whereas
	// the last preset recentres the box: 576 − 50 = 526.
	const std::vector<Case> cases = {
		{ "top-right panel", [](Control *c) { c->set_anchors_preset(Control::PRESET_TOP_RIGHT); c->set_offset(SIDE_LEFT, -214); c->set_offset(SIDE_TOP, 16); c->set_offset(SIDE_RIGHT, -16); c->set_offset(SIDE_BOTTOM, 352); }, Rect2(938, 16, 198, 336) },
		{ "bottom-wide strip", [](Control *c) { c->set_anchors_preset(Control::PRESET_BOTTOM_WIDE); c->set_offset(SIDE_TOP, -86); c->set_offset(SIDE_BOTTOM, -50); }, Rect2(0, 562, 1152, 36) },
		{ "centred box", [](Control *c) { c->set_anchors_preset(Control::PRESET_CENTER); c->set_offset(SIDE_LEFT, -420); c->set_offset(SIDE_TOP, -240); c->set_offset(SIDE_RIGHT, 420); c->set_offset(SIDE_BOTTOM, 240); }, Rect2(156, 84, 840, 480) },
		{ "full rect", [](Control *c) { c->set_anchors_preset(Control::PRESET_FULL_RECT); }, Rect2(0, 0, 1152, 648) },
		{ "thirds line", [](Control *c) { c->set_anchor(SIDE_LEFT, 1.0f / 3.0f); c->set_anchor(SIDE_RIGHT, 1.0f / 3.0f); c->set_anchor(SIDE_BOTTOM, 1); c->set_offset(SIDE_LEFT, -0.5f); c->set_offset(SIDE_RIGHT, 0.5f); }, Rect2(383.5f, 0, 1, 648) },
		{ "centre-top preset with a top offset", [](Control *c) { c->set_custom_minimum_size(Vector2(200, 40)); c->set_anchors_preset(Control::PRESET_CENTER_TOP); c->set_offset(SIDE_TOP, 10); }, Rect2(576, 10, 200, 40) },
		{ "position and size", [](Control *c) { c->set_position(Vector2(494, 14)); c->set_size(Vector2(32, 32)); }, Rect2(494, 14, 32, 32) },
		{ "anchors and offsets preset with the minimum size", [](Control *c) { c->set_custom_minimum_size(Vector2(100, 50)); c->set_anchors_and_offsets_preset(Control::PRESET_CENTER); }, Rect2(526, 299, 100, 50) },
	};
	for (const Case &c : cases) {
		ColorRect *rect = memnew(ColorRect);
		c.setup(rect);
		// Added after setup, because a preset applied inside the tree would adjust the offsets to
		// keep the old rectangle.
		layer->add_child(rect);
		expect_rect(rect, c.expected, c.what);
		// The deletion waits for the frame that settle() runs after the loop; until then the rects
		// are independent siblings and do not affect each other.
		rect->queue_free();
	}
	settle();
}

// In the tree set_anchors_preset keeps the control where it is (the offsets follow), so a zero-size control
// stays zero-sized; set_anchors_and_offsets_preset moves it, and a minimum size grows the rect in the grow
// direction.
TEST_F(ControlLayout, PresetsInsideTheTreeKeepTheRectAndMinimumSizeGrowsByDirection) {
	ColorRect *kept = memnew(ColorRect);
	layer->add_child(kept);
	kept->set_anchors_preset(Control::PRESET_FULL_RECT);
	expect_rect(kept, Rect2(0, 0, 0, 0), "anchors only");
	// The right anchor now sits at 1152 while the edge is still at 0, so the offset has to be
	// −1152.
	EXPECT_FLOAT_EQ(kept->get_offset(SIDE_RIGHT), -1152);
	kept->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
	expect_rect(kept, Rect2(0, 0, 1152, 648), "anchors and offsets");
	kept->set_custom_minimum_size(Vector2(100, 50));
	kept->set_anchors_and_offsets_preset(Control::PRESET_BOTTOM_RIGHT, Control::PRESET_MODE_MINSIZE, 10);
	// The margin and the minimum size are taken off the corner: 1152 − 10 − 100 = 1042 and 648 −
	// 10 − 50 = 588.
	expect_rect(kept, Rect2(1042, 588, 100, 50), "bottom-right corner with a margin");
	kept->set_anchors_and_offsets_preset(Control::PRESET_HCENTER_WIDE, Control::PRESET_MODE_KEEP_SIZE);
	// The width comes from the anchors, while the kept height of 50 is centred: 324 − 25 = 299.
	expect_rect(kept, Rect2(0, 299, 1152, 50), "horizontal band keeping the height");

	struct Case {
		Control::GrowDirection grow;
		float x;
	};
	// All three start with zero width at x = 576. The 100-pixel minimum then extends to the right
	// (576), to the left (476) or half each way (526).
	for (const Case &c : { Case{ Control::GROW_DIRECTION_END, 576 }, Case{ Control::GROW_DIRECTION_BEGIN, 476 }, Case{ Control::GROW_DIRECTION_BOTH, 526 } }) {
		ColorRect *grown = memnew(ColorRect);
		grown->set_anchors_preset(Control::PRESET_CENTER);
		grown->set_h_grow_direction(c.grow);
		layer->add_child(grown);
		grown->set_custom_minimum_size(Vector2(100, 10));
		// The minimum size was set inside the tree, so the rectangle is read after a frame has
		// applied the deferred update.
		settle();
		expect_rect(grown, Rect2(c.x, 324, 100, 10), "grow " + std::to_string(int(c.grow)));
	}
}

TEST_F(ControlLayout, ChildrenFollowTheirParentsSize) {
	// The frame spans 576 ± 270 by 324 ± 310, which puts it at (306, 14) with a size of 540 × 620.
	Control *frame = memnew(Control);
	frame->set_anchors_preset(Control::PRESET_CENTER);
	frame->set_offset(SIDE_LEFT, -270);
	frame->set_offset(SIDE_RIGHT, 270);
	frame->set_offset(SIDE_TOP, -310);
	frame->set_offset(SIDE_BOTTOM, 310);
	ColorRect *sheet = memnew(ColorRect);
	sheet->set_anchors_preset(Control::PRESET_FULL_RECT);
	sheet->set_offset(SIDE_LEFT, 11);
	sheet->set_offset(SIDE_TOP, 11);
	sheet->set_offset(SIDE_RIGHT, -11);
	sheet->set_offset(SIDE_BOTTOM, -11);
	frame->add_child(sheet);
	layer->add_child(frame);
	// An inset of 11 on each side takes 22 from both dimensions: 540 − 22 = 518 and 620 − 22 =
	// 598.
	expect_rect(sheet, Rect2(11, 11, 518, 598), "inset sheet");
	// The global position adds the frame's origin: 306 + 11 = 317 and 14 + 11 = 25.
	EXPECT_TRUE(sheet->get_global_rect().is_equal_approx(Rect2(317, 25, 518, 598)));

	// Moving the right edge by 100 widens the frame to 640 and the sheet to 618. No settle() is
	// needed, because anchored children follow a resize at once.
	frame->set_offset(SIDE_RIGHT, 370);
	expect_rect(sheet, Rect2(11, 11, 618, 598), "after the frame widened");
}

TEST_F(ControlLayout, BoxesStackTheirChildrenWithSeparationAlignmentAndExpansion) {
	HBoxContainer *row = memnew(HBoxContainer);
	row->set_size(Vector2(400, 20));
	row->set_alignment(BoxContainer::ALIGNMENT_CENTER);
	row->add_theme_constant_override("separation", 6);
	Control *a = sized(memnew(ColorRect), Vector2(60, 2));
	Control *b = sized(memnew(ColorRect), Vector2(110, 2));
	Control *c = sized(memnew(ColorRect), Vector2(60, 2));
	// Keeps its height of 2 and is centred in the row, while its siblings fill the full height of
	// 20.
	c->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
	row->add_child(a);
	row->add_child(b);
	row->add_child(c);
	layer->add_child(row);

	HBoxContainer *spread = memnew(HBoxContainer);
	spread->set_size(Vector2(300, 10));
	Control *left = sized(memnew(ColorRect), Vector2(50, 10));
	Control *middle = memnew(ColorRect);
	// This child has no minimum of its own, so its whole width comes from the space left over.
	middle->set_h_size_flags(Control::SIZE_EXPAND_FILL);
	Control *right = sized(memnew(ColorRect), Vector2(50, 10));
	spread->add_child(left);
	spread->add_child(middle);
	spread->add_child(right);
	layer->add_child(spread);

	VBoxContainer *column = memnew(VBoxContainer);
	column->add_theme_constant_override("separation", 12);
	Control *rule = sized(memnew(ColorRect), Vector2(0, 3));
	Label *title = memnew(Label);
	title->set_text("Tovry");
	Control *tall = sized(memnew(ColorRect), Vector2(300, 40));
	column->add_child(rule);
	column->add_child(title);
	column->add_child(tall);
	layer->add_child(column);
	// Containers sort their children in a deferred step, so no position is meaningful before this
	// frame.
	settle();

	// The children need 60 + 110 + 60 plus two gaps of 6, which is 242 of 400; centring leaves 79
	// on the left. The second then starts at 79 + 60 + 6 = 145 and the third at 145 + 110 + 6 =
	// 261.
	expect_rect(a, Rect2(79, 0, 60, 20), "first of a centred row");
	expect_rect(b, Rect2(145, 0, 110, 20), "second");
	expect_rect(c, Rect2(261, 9, 60, 2), "shrink-centred third");
	expect_rect(left, Rect2(0, 0, 50, 10), "fixed left");
	// This row keeps the theme's separation of 4, which leaves 300 − 50 − 50 − 8 = 192 for the
	// expanding child.
	expect_rect(middle, Rect2(54, 0, 192, 10), "expanding middle");
	expect_rect(right, Rect2(250, 0, 50, 10), "fixed right");
	// The column was given no size, so it takes its minimum: the widest child across, and the
	// heights plus two gaps down.
	EXPECT_TRUE(column->get_size().is_equal_approx(Vector2(300, 3 + 12 + 22 + 12 + 40)));
	expect_rect(title, Rect2(0, 15, 300, 22), "label in a column");
	expect_rect(tall, Rect2(0, 49, 300, 40), "last in a column");

	// A hidden child leaves no gap.
	title->hide();
	settle();
	// The label and one of the gaps are gone: 3 + 12 = 15 for the last child, and 15 + 40 = 55 for
	// the column.
	expect_rect(tall, Rect2(0, 15, 300, 40), "after the label was hidden");
	EXPECT_TRUE(column->get_size().is_equal_approx(Vector2(300, 55)));
}

TEST_F(ControlLayout, PanelMarginGridAndCenterContainersPlaceTheirChildren) {
	Control *root = memnew(Control);
	root->set_anchors_preset(Control::PRESET_FULL_RECT);
	CenterContainer *center = memnew(CenterContainer);
	center->set_anchors_preset(Control::PRESET_FULL_RECT);
	PanelContainer *frame = memnew(PanelContainer);
	// A minimum of 560 wide exceeds what the content needs, while the height of 0 leaves that side
	// to the content.
	frame->set_custom_minimum_size(Vector2(560, 0));
	Ref<StyleBoxTexture> wood;
	wood.instantiate();
	wood->set_texture_margin_all(12);
	// The content margin takes precedence over the texture margin, so children are inset by 24 and
	// not by 12.
	wood->set_content_margin_all(24);
	frame->add_theme_stylebox_override("panel", wood);
	MarginContainer *margins = memnew(MarginContainer);
	margins->add_theme_constant_override("margin_left", 22);
	margins->add_theme_constant_override("margin_right", 22);
	margins->add_theme_constant_override("margin_top", 18);
	margins->add_theme_constant_override("margin_bottom", 16);
	GridContainer *grid = memnew(GridContainer);
	grid->set_columns(3);
	grid->add_theme_constant_override("h_separation", 10);
	grid->add_theme_constant_override("v_separation", 10);
	std::vector<Control *> thumbs;
	// Five cells in three columns fill one row and start a second, which is why two rows count
	// towards the height.
	for (int i = 0; i < 5; i++) {
		thumbs.push_back(sized(memnew(ColorRect), Vector2(100, 60)));
		grid->add_child(thumbs.back());
	}
	margins->add_child(grid);
	frame->add_child(margins);
	center->add_child(frame);
	root->add_child(center);
	layer->add_child(root);
	settle();

	// 3 columns of 100 and 2 rows of 60, with the separations.
	EXPECT_TRUE(grid->get_combined_minimum_size().is_equal_approx(Vector2(320, 130)));
	// The frame's minimum: the grid inside the margins and the panel's content margins, at least 560 wide.
	EXPECT_TRUE(frame->get_size().is_equal_approx(Vector2(560, 130 + 34 + 48)));
	// Centred in the window: (1152 − 560) / 2 = 296 and (648 − 212) / 2 = 218.
	expect_rect(frame, Rect2(296, 218, 560, 212), "centred frame");
	expect_rect(margins, Rect2(24, 24, 512, 164), "inside the panel's content margins");
	// The margin container takes 22 + 22 from 512 and 18 + 16 from 164, leaving 468 × 130.
	expect_rect(grid, Rect2(22, 18, 468, 130), "inside the margins");
	// The grid is wider than its columns: the empty columns count as expanding, the used ones keep 100.
	expect_rect(thumbs[0], Rect2(0, 0, 100, 60), "cell 0");
	// Index 4 is the second column of the second row, so it starts one cell and one gap in: 100 +
	// 10 and 60 + 10.
	expect_rect(thumbs[4], Rect2(110, 70, 100, 60), "cell 4");

	// A flat style's borders are its margins when no content margin is set.
	Ref<StyleBoxFlat> flat;
	flat.instantiate();
	flat->set_border_width_all(7);
	EXPECT_TRUE(flat->get_minimum_size().is_equal_approx(Vector2(14, 14)));
	flat->set_content_margin(SIDE_LEFT, 2);
	// A content margin replaces the border on its own side alone: 2 + 7 across, still 7 + 7 down.
	EXPECT_TRUE(flat->get_minimum_size().is_equal_approx(Vector2(9, 14)));
}

TEST_F(ControlLayout, LabelsTakeTheirMinimumSizeFromTheFontMetrics) {
	Label *latin = memnew(Label);
	latin->set_text("Tovry");
	Label *chinese = memnew(Label);
	// String::utf8 decodes the bytes as UTF-8; building the String from the plain literal would
	// read each byte as one character.
	chinese->set_text(String::utf8("湖畔手札"));
	chinese->add_theme_font_size_override("font_size", 20);
	Label *lines = memnew(Label);
	lines->set_text("ab\nabcd");
	Label *wrapped = memnew(Label);
	wrapped->set_autowrap_mode(TextServer::AUTOWRAP_WORD_SMART);
	wrapped->set_text(String::utf8("小更新，不影响你的存档与进度。"));
	wrapped->add_theme_font_size_override("font_size", 10);
	// Wrapping needs a width to wrap against, so it is set here; the height of 0 then grows to fit
	// the lines.
	wrapped->set_size(Vector2(60, 0));
	for (Label *label : { latin, chinese, lines, wrapped }) {
		layer->add_child(label);
	}
	settle();
	const Ref<Font> font = latin->get_theme_font("font");
	// A fatal check, since the next line dereferences the font.
	ASSERT_TRUE(font.is_valid());
	EXPECT_FLOAT_EQ(font->get_height(16), 22);
	// Five characters at 0.6 of the default size 16, which is 9.6 pixels each.
	EXPECT_TRUE(latin->get_size().is_equal_approx(Vector2(5 * 9.6f, 22)));
	EXPECT_TRUE(chinese->get_size().is_equal_approx(Vector2(80, 27)));
	// Two lines of 22 with the line spacing 3 between them.
	EXPECT_TRUE(lines->get_size().is_equal_approx(Vector2(4 * 9.6f, 47)));
	// Fifteen characters of 10 px in 60 px: three lines.
	EXPECT_EQ(wrapped->get_line_count(), 3);
	EXPECT_FLOAT_EQ(wrapped->get_size().y, 3 * 14 + 2 * 3);
	// Six characters of 10 pixels fill a line, so the first one ends after the sixth, with the
	// comma counted as a full character.
	EXPECT_EQ(u8(wrapped->_standin_lines()[0]), "小更新，不影");
}

TEST_F(ControlLayout, VisibilityInTheTreeCountsCanvasItemsAndTheLayer) {
	Control *outer = memnew(Control);
	Label *inner = memnew(Label);
	outer->add_child(inner);
	layer->add_child(outer);
	gui_probe::SignalProbe *changes = memnew(gui_probe::SignalProbe);
	inner->connect("visibility_changed", callable_mp(changes, &gui_probe::SignalProbe::note));
	EXPECT_TRUE(inner->is_visible_in_tree());
	layer->hide();
	// is_visible() reads the control's own flag, which nobody changed; is_visible_in_tree() also
	// takes in the parents and the layer.
	EXPECT_TRUE(inner->is_visible());
	EXPECT_FALSE(inner->is_visible_in_tree());
	layer->show();
	outer->hide();
	EXPECT_FALSE(inner->is_visible_in_tree());
	outer->show();
	EXPECT_TRUE(inner->is_visible_in_tree());
	// Hiding and showing the layer, then hiding and showing the parent, notify the label once
	// each, although its own flag stays set throughout.
	EXPECT_EQ(changes->count, 4);
	// SignalProbe is a plain Object outside the tree, so the test has to free it.
	memdelete(changes);
}
