/*
 * Sets the time and weather on a sky, steps a frame so the sundial picks them up, and then checks
 * the shadow strip, the snow cap and the reading given on use. The strip needs both daylight and
 * light rain, while the reading depends on the time alone. The last test starts without sky or
 * director and adds them later, to show that the dial finds each one when it appears.
 */
#include "props/garden_prop_fixture.h"
#include "props/scene_reach.h"
#include "props/sundial.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

using namespace godot;

TEST_F(GardenPropTest, TheSundialsStripAndReadingFollowTheTimeOfDay) {
	add_sky();
	add_director();
	Sundial *dial = add_prop<Sundial>("Sundial", Vector3());
	const float pi = static_cast<float>(Math_PI);
	struct Case {
		float time;
		float hour;
		bool day;
		const char *reading;
		float yaw, length;
	};
	const char *night = "天黑了 · 日晷只剩一圈石头的凉意";
	// The hour is time * 24 and the minutes are cut, not rounded: 0.32 gives 7.68 h, and 0.68 * 60
	// = 40.8 reads as 07:40. The yaw fits (0.5 - time) * 4 pi, a full turn in 12 hours, and the
	// length 0.9 + |12 - hour| / 12, so 09:00 gives pi / 2 and 1.15. Both 0.24 and 0.76 already
	// count as night.
	const Case cases[] = {
		{ 0.32f, 7.68f, true, "晷影指在 07:40 · 云影挪得很慢", 2.2619f, 1.26f },
		{ 0.5f, 12.0f, true, "晷影指在 12:00 · 云影挪得很慢", 0.0f, 0.9f },
		{ 0.375f, 9.0f, true, "晷影指在 09:00 · 云影挪得很慢", pi / 2.0f, 1.15f },
		{ 0.625f, 15.0f, true, "晷影指在 15:00 · 云影挪得很慢", -pi / 2.0f, 1.15f },
		{ 0.2401f, 5.7624f, true, "晷影指在 05:45 · 云影挪得很慢", 3.2660f, 1.4198f },
		{ 0.7599f, 18.2376f, true, "晷影指在 18:14 · 云影挪得很慢", -3.2660f, 1.4198f },
		{ 0.24f, 5.76f, false, night, 0, 0 },
		{ 0.76f, 18.24f, false, night, 0, 0 },
		{ 0.9f, 21.6f, false, night, 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.time);
		sky->time_of_day = c.time;
		step();
		EXPECT_NEAR(float(dial->call("get_hour")), c.hour, 1e-4f);
		EXPECT_EQ(bool(dial->call("is_daytime")), c.day);
		EXPECT_EQ(dial->shadow->is_visible(), c.day);
		// At night the strip is hidden and the table holds zeros for yaw and length, so they are
		// left unchecked.
		if (c.day) {
			EXPECT_NEAR(dial->shadow->get_rotation().y, c.yaw, 1e-4f);
			EXPECT_NEAR(dial->shadow->get_scale().z, c.length, 1e-4f);
			EXPECT_FLOAT_EQ(dial->shadow->get_scale().x, 1.0f);
		}
		dial->call("interact", Vector3());
		EXPECT_EQ(last_hint(), String::utf8(c.reading));
		EXPECT_FLOAT_EQ(last_seconds(), 2.8f);
	}
	EXPECT_EQ(int(dial->call("get_reads")), 9);

	// At 09:00 the strip lies toward +x, along hour mark 3.
	sky->time_of_day = 0.375f;
	step();
	MeshInstance3D *strip = Object::cast_to<MeshInstance3D>(dial->shadow->get_child(0));
	ASSERT_NE(strip, nullptr);
	// The point 0.34 along the strip is stretched by 1.15 to 0.391, which puts it beyond the hour
	// mark at 0.33.
	const Vector3 tip = dial->shadow->get_transform().xform(Vector3(0, 0, 0.34f));
	MultiMeshInstance3D *marks = Object::cast_to<MultiMeshInstance3D>(dial->get_node_or_null(NodePath("HourMarks")));
	ASSERT_NE(marks, nullptr);
	ASSERT_EQ(marks->get_multimesh()->get_instance_count(), 12);
	const Vector3 mark3 = marks->get_multimesh()->get_instance_transform(3).origin;
	EXPECT_NEAR(mark3.x, 0.33f, 1e-5f);
	EXPECT_NEAR(mark3.z, 0.0f, 1e-5f);
	EXPECT_GT(tip.x, 0.38f);
	EXPECT_NEAR(tip.z, 0.0f, 1e-4f);
}

TEST_F(GardenPropTest, HeavyRainHidesTheStripButNotTheHourAndSnowLiesAboveThreeFive) {
	add_sky();
	add_director();
	Sundial *dial = add_prop<Sundial>("Sundial", Vector3());
	struct Case {
		float rain, snow;
		bool strip, snow_cap;
	};
	// Rain hides the strip from 0.6 on, with 0.6 included, while snow must be above 0.35 before
	// the cap shows. The two don't affect each other.
	const Case cases[] = {
		{ 0.6f, 0.0f, false, false },
		{ 0.59f, 0.0f, true, false },
		{ 1.0f, 0.35f, false, false },
		{ 0.0f, 0.36f, true, true },
		{ 0.0f, 0.3501f, true, true },
		{ 0.0f, 0.35f, true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rain << " " << c.snow);
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		step();
		EXPECT_EQ(dial->shadow->is_visible(), c.strip);
		EXPECT_EQ(dial->snow_cap->is_visible(), c.snow_cap);
		dial->interact(Vector3());
		EXPECT_EQ(last_hint(), String::utf8("晷影指在 12:00 · 云影挪得很慢"));
	}
}

TEST_F(GardenPropTest, WithoutASkyTheSundialReadsNightAndLooksForItEveryFrame) {
	Sundial *dial = add_prop<Sundial>("Sundial", Vector3());
	step(3);
	EXPECT_EQ(dial->get_hour(), 0.0f);
	EXPECT_FALSE(dial->is_daytime());
	EXPECT_FALSE(dial->shadow->is_visible());
	EXPECT_FALSE(dial->snow_cap->is_visible());
	// Uses are counted even with no director to show a hint. Once one is added, the next use
	// reaches it without a frame in between.
	for (int k = 0; k < 10; k++) {
		dial->interact(Vector3());
	}
	EXPECT_EQ(dial->get_reads(), 10);
	add_director();
	dial->interact(Vector3());
	EXPECT_EQ(last_hint(), String::utf8("天黑了 · 日晷只剩一圈石头的凉意"));

	// One step is enough for the dial to find the new sky, and 0.5 is above the snow limit, so the
	// cap shows in that same frame.
	add_sky()->snow_amount = 0.5f;
	step();
	EXPECT_FLOAT_EQ(dial->get_hour(), 12.0f);
	EXPECT_TRUE(dial->shadow->is_visible());
	EXPECT_TRUE(dial->snow_cap->is_visible());
}
