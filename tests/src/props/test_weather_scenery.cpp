/*
 * Adds five props to a homestead under the editor hint and checks that each stays childless and
 * idle.
 */
#include "props/sunflowers.h"
#include "props/swallow_nest.h"
#include "props/turtle_log.h"
#include "props/wall_clock.h"
#include "props/weather_scenery_fixture.h"
#include "props/wind_charms.h"
#include "wildlife_test_support.h"

using namespace godot;

// In the editor none of the five builds or processes; their getters still answer.
TEST_F(WeatherSceneryTest, InTheEditorNothingIsBuilt) {
	Node3D *homestead = add_prop<Node3D>("Homestead");
	add_sky();
	const char *classes[] = { "WallClock", "WindCharms", "Sunflowers", "SwallowNest", "TurtleLog" };
	for (const char *cls : classes) {
		SCOPED_TRACE(cls);
		Node3D *prop = Object::cast_to<Node3D>(ClassDB::instantiate(cls));
		standin::set_editor_hint(true);
		homestead->add_child(prop);
		standin::set_editor_hint(false);
		EXPECT_EQ(prop->get_child_count(), 0);
		EXPECT_FALSE(prop->is_processing());
	}
	EXPECT_EQ(homestead->get_child_count(), 5);
	// Nothing is asserted after these frames; they show that the unbuilt props can stay in a
	// running tree.
	step(5);
}
