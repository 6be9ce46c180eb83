/*
 * Reads one signpost twice and checks the hints it sends to the director, the text and boards it
 * carries, its height on the terrain, and that it does no work per frame.
 */
#include "props/garden_prop_fixture.h"
#include "props/scene_reach.h"
#include "props/signpost.h"

#include <godot_cpp/classes/label3d.hpp>

using namespace godot;

TEST_F(GardenPropTest, ReadingTheSignpostShowsTheWayOnTwoLinesEveryTime) {
	add_director();
	add_terrain();
	Signpost *sign = add_prop<Signpost>("Signpost", Vector3(2, 5, -1));
	const String way = String::utf8("木屋在西北 · 湖边往南 · 树林往东\n旧船坞：沿湖岸一直往西，到河口就是");
	sign->call("interact", Vector3());
	sign->call("interact", Vector3());
	// Reading twice catches a sign that would count or speak only the first time.
	EXPECT_EQ(int(sign->call("get_reads")), 2);
	ASSERT_EQ(hint_count(), 2u);
	for (const auto &hint : director->hints) {
		EXPECT_EQ(hint, std::make_pair(way, 4.0f));
		// One line break splits into two pieces, so the hint stays at two lines.
		EXPECT_EQ(hint.first.split("\n").size(), 2);
	}
	EXPECT_EQ(String(sign->call("get_prompt")), String::utf8("按 E 看看路牌"));

	Label3D *label = Object::cast_to<Label3D>(sign->get_node_or_null(NodePath("SignText")));
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->get_text(), String::utf8("木屋\n湖边\n树林\n船坞"));
	EXPECT_FLOAT_EQ(label->get_pixel_size(), 0.0035f);
	EXPECT_EQ(label->get_font_size(), 36);
	EXPECT_EQ(label->get_billboard_mode(), BaseMaterial3D::BILLBOARD_DISABLED);
	EXPECT_EQ(label->get_modulate(), Color(0.24f, 0.18f, 0.12f, 1));
	EXPECT_TRUE(label->get_position().is_equal_approx(Vector3(0.18f, 0.98f, 0.05f)));
	// Four boards and their four tips; the post's foot is on the ground.
	ASSERT_NE(sign->arrows, nullptr);
	EXPECT_EQ(sign->arrows->get_child_count(), 8);
	// The sign was given y = 5 and has to settle at the terrain's height under x = 2, z = -1 by
	// itself.
	EXPECT_FLOAT_EQ(sign->get_global_position().y, terrain->height_at(2, -1));
	step(5);
	EXPECT_FALSE(sign->is_processing());
	EXPECT_FALSE(sign->is_physics_processing());
}
