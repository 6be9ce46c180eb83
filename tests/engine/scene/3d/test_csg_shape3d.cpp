/*
 * Checks a CSG box by itself, without a scene tree: the defaults of a new node, then values
 * written by property name and read back through typed getters, and last that collision reports a
 * missing feature yet keeps its flag. Each test frees its own box, as no parent owns it.
 */
#include <godot_cpp/classes/csg_box3d.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

using namespace godot;

class CsgTest : public ::testing::Test {
protected:
	void SetUp() override {
		standin::initialize_engine();
		standin::reset_process_state();
	}
};

// A box of the scene carries its own material, which other nodes find and drive.
TEST_F(CsgTest, BoxKeepsSizeMaterialAndOperation) {
	CSGBox3D *box = memnew(CSGBox3D);
	EXPECT_EQ(box->get_size(), Vector3(1, 1, 1));
	EXPECT_EQ(box->get_operation(), CSGShape3D::OPERATION_UNION);
	EXPECT_TRUE(box->get_material().is_null());
	Ref<StandardMaterial3D> glow;
	glow.instantiate();
	// Object::set ignores an unknown name quietly, so a lost binding shows up only in the getters
	// below.
	box->set("size", Vector3(0.3f, 0.4f, 0.3f));
	box->set("material", glow);
	box->set("operation", int(CSGShape3D::OPERATION_SUBTRACTION));
	EXPECT_EQ(box->get_size(), Vector3(0.3f, 0.4f, 0.3f));
	EXPECT_EQ(Ref<StandardMaterial3D>(box->get_material()), glow);
	EXPECT_EQ(box->get_operation(), CSGShape3D::OPERATION_SUBTRACTION);
	EXPECT_TRUE(ClassDB::is_parent_class("CSGBox3D", "GeometryInstance3D"));
	memdelete(box);
}

TEST_F(CsgTest, CollisionIsMarkedAsMissing) {
	CSGBox3D *box = memnew(CSGBox3D);
	const standin::Captured out = test_util::capture([&] { box->set_use_collision(true); });
	// Both streams are joined, so the message may arrive on either.
	EXPECT_TRUE(test_util::contains(out.err + out.out, "not implemented in the stand-in: CSGShape3D collision"));
	EXPECT_TRUE(box->is_using_collision());
	memdelete(box);
}
