/*
 * Checks how set_costume turns an integer into one of four costumes and rebuilds the two node
 * groups that go with it, costume_root and body_stains. The tests add a player through the
 * fixture, call set_costume directly and read the resulting nodes. A player added without a figure
 * still changes its index but gets no costume_root.
 */
#include "entities/player_fixture.h"

#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>

using namespace godot;

class PlayerCostumeTest : public PlayerInWorldTest {};

TEST_F(PlayerCostumeTest, CostumesByRemainderWithTheirParts) {
	add_player(Vector3(0, 0, -28));
	hold_still(player);
	struct Case {
		int argument;
		int worn;
		int parts;
		const char *name;
	};
	// The worn index is the argument modulo 4, lifted into 0 to 3 when negative: -6 leaves -2 and
	// becomes 2. INT32_MIN divides evenly and gives 0, though it has no positive counterpart to
	// negate to.
	const Case cases[] = {
		{ 5, 1, 13, "ZabroQuimbo火腿肠" },
		{ 4, 0, 5, "经典探险便服" },
		{ 2, 2, 17, "Zabro甜玉米火腿肠" },
		{ 3, 3, 20, "Vorla黑椒牛肉肠" },
		{ -1, 3, 20, "Vorla黑椒牛肉肠" },
		{ -6, 2, 17, "Zabro甜玉米火腿肠" },
		{ INT32_MIN, 0, 5, "经典探险便服" },
	};
	for (const Case &c : cases) {
		player->set_costume(c.argument);
		EXPECT_EQ(player->get_costume(), c.worn) << c.argument;
		ASSERT_NE(player->costume_root, nullptr);
		EXPECT_EQ(player->costume_root->get_child_count(), c.parts) << c.argument;
		if (player->hint_label) {
			EXPECT_EQ(player->hint_label->get_text(), String::utf8("✨ 已换上：") + String::utf8(c.name)) << c.argument;
			EXPECT_TRUE(player->hint_label->is_visible());
		}
	}
}

TEST_F(PlayerCostumeTest, ChangingCostumeReplacesBothGroups) {
	add_player(Vector3(0, 0, -28));
	player->set_costume(1);
	Node3D *old_root = player->costume_root;
	Node3D *old_stains = player->body_stains;
	player->set_costume(0);
	// The replaced groups are queued, not freed at once, so the old pointers can still be read
	// here.
	EXPECT_TRUE(old_root->is_queued_for_deletion());
	EXPECT_TRUE(old_stains->is_queued_for_deletion());
	ASSERT_EQ(player->costume_root->get_child_count(), 5);
	const float eye_radius = Ref<SphereMesh>(Object::cast_to<MeshInstance3D>(player->costume_root->get_child(0))->get_mesh())->get_radius();
	EXPECT_FLOAT_EQ(eye_radius, 0.055f);
	EXPECT_EQ(Object::cast_to<Node3D>(player->costume_root->get_child(0))->get_position(), Vector3(-0.12f, 1.45f, 0.34f));

	Node3D *stains = player->body_stains;
	ASSERT_EQ(stains->get_child_count(), 24);
	// Snow spots sit at even child indices and mud spots at odd ones, which makes 12 pairs of the
	// 24 children.
	for (int i = 0; i < 12; i++) {
		MeshInstance3D *snow = Object::cast_to<MeshInstance3D>(stains->get_child(2 * i));
		MeshInstance3D *mud = Object::cast_to<MeshInstance3D>(stains->get_child(2 * i + 1));
		EXPECT_EQ(String(snow->get_name()), "Snow_" + String::num_int64(i));
		EXPECT_EQ(String(mud->get_name()), "Mud_" + String::num_int64(i));
		EXPECT_FALSE(snow->is_visible());
		EXPECT_FALSE(mud->is_visible());
		EXPECT_EQ(snow->get_material_override(), Ref<Material>(player->snow_stain_material));
	}
	const auto radius = [&](int p_child) { return Ref<SphereMesh>(Object::cast_to<MeshInstance3D>(stains->get_child(p_child))->get_mesh())->get_radius(); };
	// Children 8 and 9 are the snow and mud of spot 4, and child 0 is the snow of spot 0.
	EXPECT_FLOAT_EQ(radius(8), 0.045f);
	EXPECT_FLOAT_EQ(radius(9), 0.076f);
	EXPECT_FLOAT_EQ(radius(8), radius(0));
}

TEST_F(PlayerCostumeTest, WithoutAFigureOnlyTheIndexChanges) {
	add_player(Vector3(0, 0, -28), false);
	hold_still(player);
	player->set_costume(7);
	EXPECT_EQ(player->get_costume(), 3);
	EXPECT_EQ(player->costume_root, nullptr);
}
