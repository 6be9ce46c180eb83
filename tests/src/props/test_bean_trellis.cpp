/*
 * Tests the bean trellis from its build to its frame-by-frame motion. Entering the tree creates
 * three teepees, each with five multimesh children whose meshes and materials are shared, and
 * stands the whole on the terrain. Each step then moves the teepees and decides from the sky
 * whether the bees show. The tests read the trellis's own fields and recompute expected places
 * from the same formulas, so a changed constant has to be changed here too.
 */
#include "props/bean_trellis.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <cmath>

using namespace godot;

class BeanTrellisTest : public WildlifeTest {
protected:
	BeanTrellis *trellis = nullptr;

	BeanTrellis *add_trellis(const Vector3 &p_position, const Vector3 &p_rotation = Vector3()) {
		trellis = memnew(BeanTrellis);
		trellis->set_name("BeanTrellis");
		trellis->set_position(p_position);
		trellis->set_rotation(p_rotation);
		scene_root()->add_child(trellis);
		return trellis;
	}
	// Works only after add_trellis outside the editor, since the teepees it looks in are made when
	// the trellis enters the tree.
	MultiMeshInstance3D *part(int p_teepee, const char *p_name) const {
		return Object::cast_to<MultiMeshInstance3D>(trellis->teepees[p_teepee]->get_node_or_null(NodePath(p_name)));
	}
};

TEST_F(BeanTrellisTest, BuildsThreeTeepeesOfFiveSharedMultimeshes) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	trellis = memnew(BeanTrellis);
	// Both answers must already hold before the trellis enters the tree and has built anything.
	EXPECT_EQ(int(trellis->call("get_teepee_count")), 3);
	EXPECT_FALSE(bool(trellis->call("get_bees_visible")));
	memdelete(trellis);
	add_trellis(Vector3(13, 5, 20.5f), Vector3(0.3f, 1.0f, 0));
	EXPECT_FLOAT_EQ(trellis->get_global_position().y, terrain->height_at(13, 20.5f));
	// The trellis replaces the whole rotation it was given: the tilt of 0.3 about X is gone and
	// the turn of 1.0 has become 0.35.
	EXPECT_TRUE(trellis->get_rotation().is_equal_approx(Vector3(0, 0.35f, 0)));
	EXPECT_TRUE(trellis->is_processing());

	const struct {
		const char *name;
		int instances;
	} parts[] = { { "Poles", 3 }, { "Vines", 9 }, { "Leaves", 18 }, { "Beans", 9 }, { "Flowers", 6 } };
	for (int i = 0; i < 3; i++) {
		ASSERT_NE(trellis->teepees[i], nullptr);
		EXPECT_EQ(trellis->teepees[i]->get_name(), StringName(String("Teepee") + String::num_int64(i)));
		// The teepees stand in a row centred on the trellis, at x = -0.85, 0 and 0.85.
		EXPECT_NEAR(trellis->teepees[i]->get_position().x, 0.85f * i - 0.85f, 1e-6f);
		ASSERT_EQ(trellis->teepees[i]->get_child_count(), 5);
		for (int k = 0; k < 5; k++) {
			MultiMeshInstance3D *instance = Object::cast_to<MultiMeshInstance3D>(trellis->teepees[i]->get_child(k));
			ASSERT_NE(instance, nullptr);
			EXPECT_EQ(instance->get_name(), StringName(parts[k].name));
			EXPECT_EQ(instance->get_multimesh()->get_instance_count(), parts[k].instances);
			EXPECT_EQ(instance->get_multimesh()->get_transform_format(), MultiMesh::TRANSFORM_3D);
			// One mesh and one material per kind for all three teepees.
			EXPECT_EQ(instance->get_multimesh()->get_mesh(), part(0, parts[k].name)->get_multimesh()->get_mesh());
			// Comparing with teepee 0 tests identity, not likeness: equal copies made for each
			// teepee would fail.
			EXPECT_EQ(instance->get_material_override(), part(0, parts[k].name)->get_material_override());
		}
	}
}

// The engine's scaled() multiplies the basis rows: the pole's y column keeps its slant in x and takes
// the whole height in y.
TEST_F(BeanTrellisTest, ThePolesLeanToTheApexStretchedRowWise) {
	add_trellis(Vector3());
	const Transform3D pole = part(0, "Poles")->get_multimesh()->get_instance_transform(0);
	// The origin is the middle of the pole, halfway between a foot 0.3 out and an apex 1.34 up.
	EXPECT_TRUE(pole.origin.is_equal_approx(Vector3(0.15f, 0.67f, 0)));
	const Vector3 y = pole.basis.get_column(1);
	// The pole is √(0.3² + 1.34²) = 1.3732 long, so its unit direction has x = -0.3 / 1.3732 =
	// -0.2185. Scaling the rows leaves that x alone, whereas scaling along the pole's own axis
	// would have made it -0.3.
	EXPECT_NEAR(y.x, -0.2185f, 1e-4f);
	EXPECT_NEAR(y.y, 1.34f, 1e-5f);
	EXPECT_NEAR(y.z, 0.0f, 1e-6f);
	// Teepee 2's pole 1 at θ = 2.0944 + 0.42.
	const float theta = 2.0944f + 0.42f;
	// Here cos θ is about -0.810 and sin θ about 0.587, which puts the middle of the pole near
	// (-0.121, 0.67, 0.088).
	const Transform3D other = part(2, "Poles")->get_multimesh()->get_instance_transform(1);
	EXPECT_TRUE(other.origin.is_equal_approx(Vector3(0.15f * std::cos(theta), 0.67f, 0.15f * std::sin(theta))));
	// A flower is the identity scaled by 0.7, at P(0.68) pushed out by 0.05.
	const Transform3D flower = part(0, "Flowers")->get_multimesh()->get_instance_transform(0);
	EXPECT_TRUE(flower.basis.is_equal_approx(Basis().scaled(Vector3(0.7f, 0.7f, 0.7f))));
	// P(0.68) is (0.096, 0.911, 0), and the push at angle 2.2 moves it to about (0.067, 0.911,
	// 0.040).
	EXPECT_TRUE(flower.origin.is_equal_approx(Vector3(0.3f * 0.32f + 0.05f * std::cos(2.2f), 1.34f * 0.68f, 0.05f * std::sin(2.2f))));
}

TEST_F(BeanTrellisTest, BeesCircleOnlyOnCalmDaysAndTheTeepeesSway) {
	add_trellis(Vector3());
	step();
	// Without a sky to read, the bees stay hidden.
	EXPECT_FALSE(trellis->get_bees_visible());
	add_sky();
	// The rows sit on either side of each limit, and the limits themselves hide the bees: the time
	// must lie strictly between 0.3 and 0.7, with rain below 0.4 and snow below 0.1.
	const struct {
		float time_of_day;
		float rain;
		float snow;
		bool bees;
	} table[] = {
		{ 0.5f, 0.0f, 0.0f, true },
		{ 0.3f, 0.0f, 0.0f, false },
		{ 0.31f, 0.0f, 0.0f, true },
		{ 0.7f, 0.0f, 0.0f, false },
		{ 0.69f, 0.39f, 0.09f, true },
		{ 0.5f, 0.4f, 0.0f, false },
		{ 0.5f, 0.0f, 0.1f, false },
	};
	for (const auto &row : table) {
		sky->time_of_day = row.time_of_day;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		// Visibility is decided during a frame, so new sky values show only after a step.
		step();
		EXPECT_EQ(trellis->get_bees_visible(), row.bees) << row.time_of_day << " " << row.rain << " " << row.snow;
		EXPECT_EQ(trellis->bees[1]->is_visible(), row.bees);
	}
	// The last row left snow falling, so the sky is made calm again before the bees' flight is
	// checked.
	sky->time_of_day = 0.5f;
	sky->rain_amount = 0.0f;
	sky->snow_amount = 0.0f;
	step();
	// Read after the step, so that the formulas below use the same clock value as the frame that
	// placed the bees and teepees.
	const float t = trellis->elapsed;
	const float angle = 1.5f * t + 2.6f;
	// The bob follows 2.1 times the orbit angle, not the time, so it depends on the bee's phase
	// too.
	EXPECT_TRUE(trellis->bees[1]->get_position().is_equal_approx(Vector3(0.75f * std::cos(angle), 1.15f + 0.12f * std::sin(2.1f * angle), 0.42f * std::sin(angle))));
	EXPECT_TRUE(trellis->teepees[2]->get_rotation().is_equal_approx(Vector3(0.012f * std::sin(0.9f * t + 2), 0, 0.016f * std::cos(1.1f * t + 2))));
}

TEST_F(BeanTrellisTest, TheEditorBuildsNothing) {
	// The hint has to cover the moment the trellis enters the tree, which is when it would build
	// and start processing.
	standin::set_editor_hint(true);
	add_trellis(Vector3());
	standin::set_editor_hint(false);
	EXPECT_EQ(trellis->get_child_count(), 0);
	EXPECT_FALSE(trellis->get_bees_visible());
	EXPECT_FALSE(trellis->is_processing());
}
