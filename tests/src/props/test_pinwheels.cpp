/*
 * Checks how the three pinwheels are built and how their speed follows the weather. A test sets
 * rain or snow on the sky and steps frames, and the row eases its shared spin toward a target. The
 * real turning speed is measured from the wheels' angles by rates(), while get_spin() gives the
 * shared value behind it.
 */
#include "props/pinwheels.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <cmath>

using namespace godot;

class PinwheelsTest : public WildlifeTest {
protected:
	Pinwheels *row = nullptr;

	Pinwheels *add_row() {
		row = memnew(Pinwheels);
		row->set_name("Pinwheels");
		scene_root()->add_child(row);
		return row;
	}
	// Each wheel's turn over one frame of p_delta seconds, unwrapped, per second.
	std::vector<float> rates(double p_delta = 1.0 / 60.0) {
		// The angles are taken on both sides of a single step, so calling rates() also moves the
		// row on by one frame.
		float before[3];
		for (int i = 0; i < 3; i++) {
			before[i] = row->wheels[i]->get_rotation().z;
		}
		step(1, p_delta);
		std::vector<float> out;
		for (int i = 0; i < 3; i++) {
			// remainder() folds the difference into half a turn either way, so an angle that wraps
			// past a full turn does no harm. This holds only while a wheel makes less than half a
			// turn per frame; the fastest here, 8.32 rad/s, makes about 0.14 rad in 1/60 s.
			out.push_back(std::remainder(row->wheels[i]->get_rotation().z - before[i], 6.2831853f) / float(p_delta));
		}
		return out;
	}
};

TEST_F(PinwheelsTest, ThreeWheelsOfFourVanesStandOnTheirStakes) {
	add_row();
	const Vector3 bases[3] = { Vector3(-0.55f, 0, 0), Vector3(0, 0, 0.15f), Vector3(0.55f, 0, -0.05f) };
	const Color colours[3] = { Color(0.86f, 0.30f, 0.26f), Color(0.92f, 0.78f, 0.28f), Color(0.32f, 0.56f, 0.82f) };
	// Three wheels plus the Stakes and Hubs multimeshes.
	ASSERT_EQ(row->get_child_count(), 5);
	for (int i = 0; i < 3; i++) {
		Node3D *wheel = row->wheels[i];
		EXPECT_EQ(wheel, row->get_child(i));
		EXPECT_EQ(wheel->get_name(), StringName(String("Wheel") + String::num_int64(i)));
		EXPECT_TRUE(wheel->get_position().is_equal_approx(bases[i] + Vector3(0, 0.96f, 0.05f)));
		Ref<ArrayMesh> vanes = Object::cast_to<MeshInstance3D>(wheel->get_child(0))->get_mesh();
		ASSERT_TRUE(vanes.is_valid());
		EXPECT_EQ(vanes->get_surface_count(), 1);
		Ref<ShaderMaterial> toon = vanes->surface_get_material(0);
		EXPECT_EQ(Color(toon->get_shader_parameter("albedo")), colours[i]);
	}
	const struct {
		const char *name;
		Vector3 lift;
	} rows[] = { { "Stakes", Vector3(0, 0.475f, 0) }, { "Hubs", Vector3(0, 0.96f, 0.03f) } };
	for (const auto &r : rows) {
		MultiMeshInstance3D *many = Object::cast_to<MultiMeshInstance3D>(row->get_node_or_null(NodePath(r.name)));
		ASSERT_NE(many, nullptr) << r.name;
		ASSERT_EQ(many->get_multimesh()->get_instance_count(), 3);
		for (int i = 0; i < 3; i++) {
			EXPECT_TRUE(many->get_multimesh()->get_instance_transform(i).origin.is_equal_approx(bases[i] + r.lift)) << r.name << " " << i;
		}
	}
}

TEST_F(PinwheelsTest, RainSpinsThemFasterAndSnowWindsThemDown) {
	add_sky();
	add_row();
	EXPECT_FLOAT_EQ(row->get_spin(), 1.0f);
	struct Case {
		float rain, snow;
		float first, third;
		bool stopped;
	};
	const Case cases[] = {
		{ 0.0f, 0.0f, 1.4f, 1.4f * 1.3f, false },
		{ 1.0f, 0.0f, 6.4f, 8.32f, false },
		{ 1.0f, 0.45f, 6.4f, 8.32f, false },
		{ 1.0f, 0.4501f, 0.0f, 0.0f, true },
		{ 0.2f, 0.0f, 2.4f, 2.4f * 1.3f, false },
	};
	// The target is 1.4 plus 5 times the rain, so rain 0.2 gives 2.4, and snow above 0.45 makes it
	// 0. The wheels turn at 1, 1.15 and 1.3 times the spin. Spin carries over from row to row, so
	// the stopping row starts from 6.4.
	for (const Case &c : cases) {
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		const float spin_before = row->get_spin();
		step(1);
		// Stopped from the first frame, while the wheels still turn.
		EXPECT_EQ(row->get_snow_stopped(), c.stopped) << c.rain << " " << c.snow;
		// The flag flips at once but the spin eases down, so after one frame more than half of it
		// must be left.
		if (c.stopped) {
			EXPECT_GT(row->get_spin(), 0.5f * spin_before);
		}
		step(60 * 20);
		const std::vector<float> r = rates();
		EXPECT_NEAR(r[0], c.first, 2e-3f) << c.rain << " " << c.snow;
		EXPECT_NEAR(r[1], 1.15f * c.first, 2e-3f);
		EXPECT_NEAR(r[2], c.third, 2e-3f);
	}
}

TEST_F(PinwheelsTest, ALongFrameLandsTheSpinOnItsTarget) {
	add_sky()->rain_amount = 1.0f;
	add_row();
	// A single very long frame must bring the spin right onto its target, without shooting past
	// it.
	step(1, 1.25);
	EXPECT_FLOAT_EQ(row->get_spin(), 6.4f);
	sky->rain_amount = 0.0f;
	step(1, 3.0);
	EXPECT_FLOAT_EQ(row->get_spin(), 1.4f);
}

TEST_F(PinwheelsTest, WithoutASkyTheyTurnAtTheDryWeatherSpeed) {
	add_row();
	step(60 * 20);
	EXPECT_NEAR(row->get_spin(), 1.4f, 1e-4f);
	EXPECT_FALSE(row->get_snow_stopped());
}
